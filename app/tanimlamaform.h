#pragma once

#include "app/workstationsettings.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>

class QAbstractButton;
class QComboBox;
class QLineEdit;
namespace Ui {
class Ttanimlamaform;
}

// "TANIMLAMALAR": the company settings row of `ayarlar` through data-aware edits and a navigator
// (edit, post, cancel), and the workstation keys of section "Program", each written as soon as its
// control changes or is left.
class Ttanimlamaform : public QDialog {
    Q_OBJECT
public:
    explicit Ttanimlamaform(QWidget* parent = nullptr);
    ~Ttanimlamaform() override;

    void FormShow();
    void suiComboBox7Change();   // "Program Style"
    void DBNavigatorClick(int button);

    enum NavigatorButton { nbEdit, nbPost, nbCancel };

    void done(int result) override;

signals:
    // The user chose the style of this index (into Styles::names()); the main window applies it.
    void styleChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void yaz(const QString& key, const QString& value);
    void yazControl(QObject* control);
    void klasorSec(QLineEdit* box);
    void listeDoldur(QComboBox* list, const QStringList& lines, bool activeOnly, const QString& column,
                     const QString& selected);
    void navigatorGuncelle();

    std::unique_ptr<Ui::Ttanimlamaform> ui;
    WorkstationSettings ayarini;   // no cache: the same file the main window's handle sees
    QHash<QObject*, QString> anahtarlar;   // the workstation key of each "Modül Tanımları" control
    bool yukleniyor = false;   // set while the form fills its controls, which writes nothing
};
