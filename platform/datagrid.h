#pragma once

#include <QAbstractItemDelegate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>

class Dataset;
class DatasetModel;

// Keeps a table view and a dataset in step: the view shows the dataset through a DatasetModel, the
// selected row is the dataset's current row both ways, and a pending edit posts when the row changes,
// on Enter in the last column or when the view loses focus. A refused post shows the default error box
// and keeps the row current and in edit. Works on any QTableView, so forms may use a plain one. The
// columns are sized by the grids' one rule (ColumnSizer).
class GridLink : public QObject {
    Q_OBJECT
public:
    // Replaces the view's model; the link lives as long as the view.
    static GridLink* attach(QTableView* view, Dataset* dataset, const QStringList& columnTexts);
    static GridLink* of(const QTableView* view);

    DatasetModel* model() const { return model_; }
    Dataset* dataset() const;
    bool postPendingEdit();   // true when nothing is left pending

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GridLink(QTableView* view, Dataset* dataset, const QStringList& columnTexts);
    void userMovedTo(const QModelIndex& current);
    void selectDatasetRow();
    void editorClosed(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    bool isLastColumn(int column) const;
    bool focusLeftView() const;

    QTableView* view_;
    DatasetModel* model_;
    bool selecting_ = false;   // set while the link itself moves the selection
};

// The grid of the forms: a table view tied to a dataset (see GridLink).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void bind(Dataset* dataset, const QStringList& columnTexts);
    Dataset* dataset() const;
    DatasetModel* datasetModel() const;
    bool postPendingEdit();
    // Keeps room for this many rows under the titles: a layout short of height then takes it from the
    // panels beside the list instead of squeezing the list to a strip.
    void keepRoomForRows(int rows);
    // What a form's main list keeps room for, a screen of 1366 × 768 still holding the form.
    static constexpr int MainListRows = 8;
    // What a list beside or under a form's main list keeps room for.
    static constexpr int SideListRows = 3;

private:
    QPointer<GridLink> link_;
};
