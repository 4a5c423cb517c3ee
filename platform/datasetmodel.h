#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "platform/dataset.h"   // QPointer needs the complete type

// One grid column written as "field|title|format". The format is empty for plain text, a number format
// shown in Turkish ("#,##0.00", "0.00", "0.0000", "#,##0.###": a grouping comma gives thousands points,
// "0" decimals always show, "#" decimals only when not trailing zeros; at most four), or a date format
// ("dd.MM.yyyy", "dd.MM.yyyy HH:mm"), or words for stored codes ("0=Ödenmedi;1=Ödendi": a code without a
// word shows as it is). Any other format is unknown: its values show as they are, and the binder reports it.
struct GridColumn {
    QString field;
    QString title;
    QString format;

    static GridColumn fromText(const QString& columnText);
    static QVector<GridColumn> fromTexts(const QStringList& texts);

    enum class Kind { Text, Number, Date, Words, Unknown };
    Kind kind() const;
    bool isNumeric() const { return kind() == Kind::Number; }
    bool isDate() const { return kind() == Kind::Date; }
    QString display(const QVariant& value) const;
    // The value to store for text the user typed; raises std::invalid_argument with a Turkish message.
    QVariant valueFromText(const QString& text) const;
};

// A table model over a dataset for grids. Rows are the dataset's visible rows; the current row shows the
// edit buffer while the dataset is in edit. Editing a cell of the current row puts the dataset into edit
// and writes the buffer; posting is the grid's business. A refused value shows the default error box.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DatasetModel(Dataset* dataset, const QStringList& columnTexts, QObject* parent = nullptr);

    Dataset* dataset() const { return dataset_; }
    const QVector<GridColumn>& columns() const { return columns_; }
    QStringList missingFields() const;   // columns the open dataset does not have

    // What a screen works out itself for a cell (a computed column, row colours): asked first for every
    // role; an invalid answer leaves the cell to the dataset. A column whose field the dataset lacks
    // shows only what the hook gives and cannot be edited.
    using CellHook = std::function<QVariant(const QModelIndex& index, int role)>;
    void setCellHook(CellHook hook);

    // While the dataset inserts, a grid that opts in shows the row being typed below the stored rows, and
    // its cells take the typing; the row leaves when the insert is posted (it comes back as a stored row)
    // or cancelled. Off by default: other grids keep showing only stored rows.
    void setInsertRowShown(bool on);
    bool isInsertRow(int row) const { return phantom_ && dataset_ && row == dataset_->recordCount(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void connectDataset();
    int fieldIndexOf(int column) const;
    QVariant cellValue(int row, int column) const;
    bool showsEditBuffer(int row) const;
    void refreshRow(int row);
    void refreshCurrentRow();
    void writeCell(int column, const QVariant& typed);

    QPointer<Dataset> dataset_;
    QVector<GridColumn> columns_;
    CellHook cellHook_;
    mutable QVector<int> fieldIndexes_;   // per column, until the dataset resets
    int shownCurrentRow_ = -1;   // the row last drawn from the edit buffer, redrawn when that changes
    bool resetting_ = false;     // between the dataset's announcement of a reset and the reset
    bool insertRowShown_ = false;
    bool phantom_ = false;       // the row being inserted is shown after the stored rows
    void followInsert();
};
