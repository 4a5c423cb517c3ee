#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class Dataset;

// A dataset's rows into a workbook the user names: a header row, then one row per record in field order.
// DECIMAL columns go in as exact amounts, so a sum taken in the sheet is the sum the screen shows.
namespace DatasetExport {

enum class Header { FieldNames, Captions };

struct Options {
    QString pickerTitle = QStringLiteral("Excel Aktarım");
    QString defaultName;                    // offered in the home folder
    Header header = Header::FieldNames;
    bool openAfterwards = true;             // shown in the spreadsheet program (never in test mode)
    std::function<QVariant(const Dataset&, int row, int column)> cell;   // empty: `cellValue`
};

// The value as stored, a DECIMAL column as an exact amount.
QVariant cellValue(const Dataset& rows, int row, int column);

// The path written, or empty when the picker was cancelled.
QString toWorkbook(const Dataset& rows, const Options& options);

}
