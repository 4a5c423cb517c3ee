#include "platform/datagrid.h"

#include "platform/columnsizer.h"
#include "platform/dataset.h"
#include "platform/datasetmodel.h"
#include "platform/gridcelldelegate.h"
#include "platform/guarded.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>


GridLink* GridLink::attach(QTableView* view, Dataset* dataset, const QStringList& columnTexts)
{
    GridLink* previous = of(view);
    auto* link = new GridLink(view, dataset, columnTexts);
    delete previous;
    return link;
}

GridLink* GridLink::of(const QTableView* view)
{
    const auto links = view->findChildren<GridLink*>(QString(), Qt::FindDirectChildrenOnly);
    return links.isEmpty() ? nullptr : links.last();
}

GridLink::GridLink(QTableView* view, Dataset* dataset, const QStringList& columnTexts)
    : QObject(view), view_(view), model_(new DatasetModel(dataset, columnTexts, this))
{
    QItemSelectionModel* oldSelection = view->selectionModel();
    view->setModel(model_);
    if (oldSelection && oldSelection->parent() == view)
        delete oldSelection;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // One line per row: a long text is cut with an ellipsis, and its tooltip shows it whole.
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->installEventFilter(this);
    ColumnSizer::attach(view);

    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { userMovedTo(current); });
    if (QAbstractItemDelegate* delegate = view->itemDelegate())
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, &GridLink::editorClosed);
    if (dataset) {
        // Connected after the model, so the model has caught up when the selection follows.
        connect(dataset, &Dataset::afterScroll, this, &GridLink::selectDatasetRow);
        connect(dataset, &Dataset::rowsReset, this, &GridLink::selectDatasetRow);
        connect(dataset, &Dataset::rowInserted, this, &GridLink::selectDatasetRow);
        connect(dataset, &Dataset::rowRemoved, this, &GridLink::selectDatasetRow);
    }
    selectDatasetRow();
}

Dataset* GridLink::dataset() const
{
    return model_->dataset();
}

bool GridLink::postPendingEdit()
{
    Dataset* ds = dataset();
    if (!ds || !ds->isEditing())
        return true;
    return runGuarded([ds] { ds->post(); });
}

void GridLink::userMovedTo(const QModelIndex& current)
{
    Dataset* ds = dataset();
    if (selecting_ || !current.isValid() || !ds || model_->isInsertRow(current.row()))
        return;
    // Leaving a shown typed row for any stored row posts it, also for the row the dataset stands on.
    const bool leavesTypedRow = ds->state() == Dataset::State::Insert && model_->rowCount() > ds->recordCount();
    if (current.row() == ds->recNo() && !leavesTypedRow)
        return;
    if (!postPendingEdit()) {
        selectDatasetRow();
        // The view selects the row it moved to after changing the current one (mouse press, cursor keys):
        // select the dataset's row again once it is done.
        QTimer::singleShot(0, this, &GridLink::selectDatasetRow);
        return;
    }
    ds->moveTo(current.row());
}

void GridLink::selectDatasetRow()
{
    Dataset* ds = dataset();
    QItemSelectionModel* selection = view_->selectionModel();
    if (!ds || !selection)
        return;
    QScopedValueRollback guard(selecting_, true);
    const int row = ds->state() == Dataset::State::Insert && model_->isInsertRow(ds->recordCount()) ? ds->recordCount() : ds->recNo();
    if (row < 0 || row >= model_->rowCount()) {
        selection->clear();
        return;
    }
    const QModelIndex target = model_->index(row, std::max(0, view_->currentIndex().column()));
    if (view_->currentIndex() != target || !selection->isRowSelected(row, {}))
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridLink::editorClosed(QWidget*, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate closes with SubmitModelCache on Enter and with NoHint when the editor loses focus.
    const bool enterInLastColumn =
        hint == QAbstractItemDelegate::SubmitModelCache && isLastColumn(view_->currentIndex().column());
    if (enterInLastColumn || (hint == QAbstractItemDelegate::NoHint && focusLeftView()))
        postPendingEdit();
}

bool GridLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::FocusOut && focusLeftView()) {
        postPendingEdit();
    } else if (watched == view_ && event->type() == QEvent::KeyPress) {
        // Keys reach the view itself only when no cell editor has the focus.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isLastColumn(view_->currentIndex().column()))
            postPendingEdit();
    }
    return QObject::eventFilter(watched, event);
}

bool GridLink::isLastColumn(int column) const
{
    const QHeaderView* header = view_->horizontalHeader();
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return column >= 0 && logical == column;
    }
    return false;
}

// Focus moved to another widget of the same window; a message box or another window does not count.
bool GridLink::focusLeftView() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != view_ && !view_->isAncestorOf(focus) && focus->window() == view_->window();
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new GridCellDelegate(this));
}

void DataGrid::bind(Dataset* dataset, const QStringList& columnTexts)
{
    link_ = GridLink::attach(this, dataset, columnTexts);
}

Dataset* DataGrid::dataset() const
{
    return link_ ? link_->dataset() : nullptr;
}

DatasetModel* DataGrid::datasetModel() const
{
    return link_ ? link_->model() : nullptr;
}

bool DataGrid::postPendingEdit()
{
    return link_ ? link_->postPendingEdit() : true;
}

void DataGrid::keepRoomForRows(int rows)
{
    setMinimumHeight(2 * frameWidth() + horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize());
}
