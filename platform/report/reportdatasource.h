#pragma once

#include <QString>
#include <QVariant>

// A named report dataset as the engine reads it: a forward cursor over rows and fields by name. It keeps
// the report free of where the rows come from.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;

    // Before every run: stand on the row the screen positioned, so that fields printed outside a data
    // band (a receipt's title, say) show that row.
    virtual void reset() = 0;
    // The first row a data band prints (the positioned one when the binding starts there).
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual bool hasField(const QString& field) const = 0;   // without regard to case
    virtual QVariant value(const QString& field) const = 0;  // invalid past the end
};

// A source over rows held elsewhere and read by index. Which row a data band starts from is the
// binding's choice: the first row, or the row the screen positioned (a receipt for the current record,
// a list from the selected line on).
class RowReportSource : public ReportDataSource {
public:
    enum class Start { FirstRow, PositionedRow };
    explicit RowReportSource(Start start = Start::FirstRow) : start_(start) {}

    void reset() override { row_ = positionedRow(); }
    void first() override;
    void next() override { ++row_; }
    bool eof() const override { return row_ < 0 || row_ >= rowCount(); }
    bool hasField(const QString& field) const override { return fieldIndex(field) >= 0; }
    QVariant value(const QString& field) const override;

protected:
    virtual int rowCount() const = 0;
    virtual int positionedRow() const = 0;   // -1 when none
    virtual int fieldIndex(const QString& field) const = 0;   // -1 when absent
    virtual QVariant valueAt(int row, int field) const = 0;

private:
    Start start_;
    int row_ = -1;
};
