#pragma once

#include "postings/excelimport.h"

#include <QDialog>
#include <QList>
#include <memory>

class QComboBox;
class WorkbookReader;

namespace Ui {
class Texcelform;
}

// "Excel Aktarım ": rows of a workbook (.xls or .xlsx) imported as customer cards, customer movements,
// stock cards, stock movements, bank movements, cash movements or stock prices. The opener sets
// `aktarimturu` to the page it wants first; every page stays reachable.
class Texcelform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QVariant aktarimturu MEMBER aktarimturu)
public:
    explicit Texcelform(QWidget* parent = nullptr);
    ~Texcelform() override;

    QVariant aktarimturu;   // unset (the menu's own entry) opens the customer cards

    void FormShow();
    void DosyaSecClick(int page);      // page 1..7, as the kinds are numbered
    void AktarimaBaslaClick(int page);
    void fiyatbasliklariyukle();

    // The mapping list of a field on a page, by its caption.
    QComboBox* mapping(int page, const QString& caption) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void release();
    int firstDataRow(int page) const;
    QVector<ExcelImport::Row> readRows(int page, ExcelImport::Kind kind);
    void keylessCardRun(int page, ExcelImport::Kind kind);

    std::unique_ptr<Ui::Texcelform> ui;
    std::unique_ptr<WorkbookReader> workbook_;
    QList<QList<QComboBox*>> mappings_;   // per page, in the order of ExcelImport::fields
};
