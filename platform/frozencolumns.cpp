/*
 * Lays a second QTableView over the table's left edge and keeps it in step with the table. The
 * overlay shares the table's model and selection model and shows only the first `count` columns.
 * When the model gains columns or is reset, the overlay hides the others again. Header resizes
 * copy widths and row heights, the two vertical scroll bars drive each other, and resize or layout
 * events on the table or its viewport move the overlay. Both the object and the overlay are
 * children of the table, and tableWhole() stops any late step once the table is being destroyed.
 */
#include "platform/frozencolumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

FrozenColumns* FrozenColumns::attach(QTableView* table, int count)
{
    return new FrozenColumns(table, count);
}

FrozenColumns::FrozenColumns(QTableView* table, int count)
    : QObject(table), table_(table), tableObject_(table), overlay_(new QTableView(table)), count_(count)
{
    overlay_->setObjectName(table->objectName() + QStringLiteral("Sabit"));
    overlay_->setProperty("frozenColumnsOverlay", true);
    overlay_->setModel(table->model());
    // A shared selection model means a selection made in either view shows in both.
    overlay_->setSelectionModel(table->selectionModel());
    overlay_->setSelectionBehavior(table->selectionBehavior());
    overlay_->setSelectionMode(table->selectionMode());
    overlay_->setEditTriggers(table->editTriggers());
    // NoFocus keeps keyboard focus on the table itself.
    overlay_->setFocusPolicy(Qt::NoFocus);
    overlay_->setFrameShape(QFrame::NoFrame);
    overlay_->verticalHeader()->hide();
    // Fixed sizing means the overlay's widths come only from the table, through sectionResized.
    overlay_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    overlay_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay_->setVerticalScrollMode(table->verticalScrollMode());
    overlay_->setContextMenuPolicy(Qt::NoContextMenu);   // the table's own menu stays the one offered
    // Pixel steps, so the scrolled columns slide under the fixed ones rather than jump past them.
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Keeps the overlay above the table's viewport, so scrolled cells pass beneath it.
    table->viewport()->stackUnder(overlay_);

    // Bounded by both `count` and the model's column count, so a `count` larger than the model is
    // harmless.
    for (int c = 0; c < count_ && c < table->model()->columnCount(); ++c)
        overlay_->setColumnWidth(c, table->columnWidth(c));
    hideOtherColumns();

    connect(table->model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumns::hideOtherColumns);
    connect(table->model(), &QAbstractItemModel::modelReset, this, &FrozenColumns::hideOtherColumns);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Only frozen columns are copied, since the others are hidden. placeOverlay() then matches
        // the new total width.
        if (column < count_) {
            overlay_->setColumnWidth(column, size);
            placeOverlay();
        }
    });
    connect(table->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { overlay_->setRowHeight(row, size); });
    // The link runs both ways without looping, because setValue emits valueChanged only when the
    // value actually changes.
    connect(overlay_->verticalScrollBar(), &QAbstractSlider::valueChanged, table->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(table->verticalScrollBar(), &QAbstractSlider::valueChanged, overlay_->verticalScrollBar(), &QAbstractSlider::setValue);
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);   // it shrinks when the horizontal scroll bar comes
    placeOverlay();
    overlay_->show();
}

bool FrozenColumns::isOverlay(const QTableView* view)
{
    return view->property("frozenColumnsOverlay").toBool();
}

bool FrozenColumns::tableWhole() const
{
    // qobject_cast fails once the table's QTableView part has been destroyed, while its QObject
    // part still receives signals.
    return qobject_cast<const QTableView*>(tableObject_) != nullptr;
}

void FrozenColumns::hideOtherColumns()
{
    if (!tableWhole())
        return;
    const int columns = table_->model()->columnCount();
    for (int c = 0; c < columns; ++c)
        overlay_->setColumnHidden(c, c >= count_);
    placeOverlay();
}

void FrozenColumns::placeOverlay()
{
    if (!tableWhole())
        return;
    int width = 0;
    // For example, with count 2 and widths 80 and 120, the overlay is 200 wide. With a frame of 1
    // and a 30-pixel row header, it sits at x 31. Its height covers the header and the viewport,
    // so its own header lines up with the table's.
    for (int c = 0; c < count_ && c < table_->model()->columnCount(); ++c)
        width += table_->columnWidth(c);
    const int frame = table_->frameWidth();
    const int left = table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0;
    overlay_->setGeometry(frame + left, frame, width, table_->viewport()->height() + table_->horizontalHeader()->height());
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
    // table_->viewport() is touched only while the table is whole. Events always pass on
    // unchanged.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        && (watched == tableObject_ || (tableWhole() && watched == table_->viewport())))
        placeOverlay();
    return QObject::eventFilter(watched, event);
}
