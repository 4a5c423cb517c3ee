#pragma once

#include <QString>
#include <QVariant>
#include <memory>

// Reads Excel workbooks for the imports: ".xlsx" through minizip and QXmlStreamReader, ".xls" through
// FreeXL; the kind is told by the file's content, not its name. Sheets, rows and columns count from 1.
// Failures raise std::runtime_error with a Turkish message fit for the error box.
class WorkbookReader {
public:
    static std::unique_ptr<WorkbookReader> open(const QString& path);
    virtual ~WorkbookReader() = default;

    virtual int sheetCount() const = 0;
    // Reads the sheet; a number past the last sheet raises.
    virtual void selectSheet(int number) = 0;
    // The last row and column holding a value on the selected sheet (0 for an empty sheet); formatted
    // but empty cells after the data do not count.
    int lastRow() const { return lastRow_; }
    int lastColumn() const { return lastColumn_; }
    // QString for text, double for a number, QDate (or QDateTime with a time of day) for a cell formatted
    // as a date, a null QVariant for an empty cell or one outside the sheet.
    virtual QVariant cell(int row, int column) const = 0;

protected:
    int lastRow_ = 0;
    int lastColumn_ = 0;
};
