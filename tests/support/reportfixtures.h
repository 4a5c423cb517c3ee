#pragma once

#include "platform/report/reportdatasource.h"

#include <QString>

#include <QStringList>
#include <QVariantList>
#include <QVector>

class ReportComponent;

// Rows held in memory and read as a report dataset, with a row the "screen" positioned.
class ReportTable : public RowReportSource {
public:
    ReportTable(const QStringList& fields, const QVector<QVariantList>& rows, Start start = Start::FirstRow,
                int positioned = 0)
        : RowReportSource(start), fields_(fields), rows_(rows), positioned_(rows.isEmpty() ? -1 : positioned)
    {
    }

protected:
    int rowCount() const override { return int(rows_.size()); }
    int positionedRow() const override { return positioned_; }
    int fieldIndex(const QString& field) const override
    {
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant valueAt(int row, int field) const override { return rows_[row].value(field); }

private:
    QStringList fields_;
    QVector<QVariantList> rows_;
    int positioned_;
};

// The pages of a PDF as pdftotext lays them out (-layout keeps a row's texts on one line).
QStringList pdfPages(const QString& pdfPath);

// The texts a report prints, page after page, in the order they stand.
QStringList printedTexts(ReportComponent& report);

// A template the build ships, copied into the program folder the test runs in and removed again when
// the object goes; `ok()` says whether the copy is there.
class ShippedTemplate {
public:
    explicit ShippedTemplate(const QString& name);
    ~ShippedTemplate();
    ShippedTemplate(const ShippedTemplate&) = delete;
    ShippedTemplate& operator=(const ShippedTemplate&) = delete;
    bool ok() const { return ok_; }

private:
    QString path_;
    bool ok_ = false;
};
