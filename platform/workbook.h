#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class QAbstractItemModel;

// Writes an Excel workbook (.xlsx): sheets of cells holding text, numbers or dates. The file appears
// under its name only when close() succeeds, so a failed export never leaves half a workbook behind.
// Failures raise std::runtime_error with a Turkish message fit for the error box.
class WorkbookWriter {
public:
    explicit WorkbookWriter(const QString& path);
    ~WorkbookWriter();   // an unclosed workbook is dropped
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // A new sheet at the end; returns its number, counted from 0. Excel's rules for names apply
    // (at most 31 characters, none of []:*?/\, unique).
    int addSheet(const QString& name);
    // Text stays text; integers, floating-point numbers and Amounts become numbers; QDate and QDateTime
    // become dates shown as "dd.mm.yyyy" (with the time when it has one); Null leaves the cell empty.
    // Rows and columns count from 0.
    void write(int sheet, int row, int column, const QVariant& value);
    void writeBold(int sheet, int row, int column, const QString& text);
    void setColumnWidth(int sheet, int column, double characters);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One sheet with a table as it is shown: the header titles in bold in the first row, then every row's
// display text. Right-aligned cells (the numeric columns) that read as Turkish numbers are written as
// numbers, so Excel can sum them.
void exportTable(const QAbstractItemModel& model, const QString& path, const QString& sheetName);
