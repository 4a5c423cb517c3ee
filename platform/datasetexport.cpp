/*
 * Asks the user for a save path, then writes one sheet where row 0 holds field names or captions
 * and each record r follows on row r + 1 in field order. Every cell is produced by the options'
 * cell function, or by cellValue when none is set. Cancelling the picker returns before any file
 * is created. The workbook is closed before it is handed to the desktop to open.
 */
#include "platform/datasetexport.h"

#include "platform/amount.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/workbook.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

QVariant DatasetExport::cellValue(const Dataset& rows, int row, int column)
{
    const QVariant v = rows.valueAt(row, column);
    // Only non-null values of columns whose field type reports Double become Amounts; other
    // values, and nulls, pass through as stored.
    if (!v.isNull() && rows.fieldType(column).id() == QMetaType::Double)
        return QVariant::fromValue(Amount::fromVariant(v));
    return v;
}

QString DatasetExport::toWorkbook(const Dataset& rows, const Options& options)
{
    const QString path = Dialogs::saveFile(options.pickerTitle, QDir::home().filePath(options.defaultName),
                                           QStringLiteral("Excel Dosyası (*.xlsx)"));
    if (path.isEmpty())
        return {};
    // An empty std::function tests false, so Options without a cell use the default conversion.
    const auto cell = options.cell ? options.cell : cellValue;
    WorkbookWriter book(path);
    const int sheet = book.addSheet(QStringLiteral("Sayfa1"));
    const QStringList fields = rows.fieldNames();
    for (int c = 0; c < fields.size(); ++c)
        book.write(sheet, 0, c, options.header == Header::Captions ? rows.fieldCaption(fields[c]) : fields[c]);
    for (int r = 0; r < rows.recordCount(); ++r)
        for (int c = 0; c < fields.size(); ++c)
            book.write(sheet, r + 1, c, cell(rows, r, c));
    book.close();
    if (options.openAfterwards && !Dialogs::testMode())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}
