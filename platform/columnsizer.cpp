#include "platform/columnsizer.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QStyle>
#include <algorithm>
#include <cmath>

ColumnSizer* ColumnSizer::attach(QTableView* view)
{
    ColumnSizer* sizer = of(view);
    if (!sizer)
        sizer = new ColumnSizer(view);
    sizer->connectModel();
    return sizer;
}

bool ColumnSizer::viewWhole() const
{
    return qobject_cast<const QTableView*>(viewObject_) != nullptr;
}

ColumnSizer* ColumnSizer::of(const QTableView* view)
{
    return view->findChild<ColumnSizer*>(QString(), Qt::FindDirectChildrenOnly);
}

ColumnSizer::ColumnSizer(QTableView* view) : QObject(view), view_(view), viewObject_(view)
{
    view->viewport()->installEventFilter(this);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, &ColumnSizer::sectionResized);
}

void ColumnSizer::connectModel()
{
    QAbstractItemModel* model = view_->model();
    if (modelConnections_ && model_ == model)
        return;
    model_ = model;
    delete modelConnections_;
    modelConnections_ = new QObject(this);
    pinned_.clear();   // another model: the numbers name other columns
    wanted_.clear();
    if (model) {
        QObject* c = modelConnections_;
        const auto afresh = [this] { measure(true); };
        connect(model, &QAbstractItemModel::modelReset, c, afresh);
        connect(model, &QAbstractItemModel::layoutChanged, c, afresh);
        connect(model, &QAbstractItemModel::columnsInserted, c, afresh);
        connect(model, &QAbstractItemModel::columnsRemoved, c, afresh);
        connect(model, &QAbstractItemModel::headerDataChanged, c, afresh);
        connect(model, &QAbstractItemModel::rowsInserted, c, [this](const QModelIndex&, int first, int last) {
            rowsInserted(first, last);
            widen(first, last);
        });
        connect(model, &QAbstractItemModel::rowsRemoved, c,
                [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
        connect(model, &QAbstractItemModel::dataChanged, c,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { widen(topLeft.row(), bottomRight.row()); });
    }
    measure(true);
}

void ColumnSizer::pin(int column, int width)
{
    pinned_[column] = width;
    distribute();
}

void ColumnSizer::fitNow()
{
    measure(true);
}

bool ColumnSizer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && viewWhole() && watched == view_->viewport())
        distribute();
    return QObject::eventFilter(watched, event);
}

// The first row in view and as many rows as the view shows, at least SampledRows of them.
std::pair<int, int> ColumnSizer::sampledRows() const
{
    const int rows = view_->model() ? view_->model()->rowCount() : 0;
    if (rows == 0)
        return {0, -1};
    const int first = std::max(0, view_->rowAt(0));
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    const int shown = view_->viewport()->height() / rowHeight + 1;
    return {first, std::min(rows - 1, first + std::max(shown, int(SampledRows)) - 1)};
}

void ColumnSizer::measure(bool afresh)
{
    if (!viewWhole())
        return;   // the view is being taken down: its model resets while its header is gone
    changed_ = {-1, -1};   // measured now
    QAbstractItemModel* model = view_->model();
    const int columns = model ? model->columnCount() : 0;
    if (afresh || wanted_.size() != columns) {
        wanted_.fill(0, columns);
        titles_.fill(0, columns);
        numeric_.fill(false, columns);
    }
    const auto [first, last] = sampledRows();
    const int rows = model ? model->rowCount() : 0;
    const int atOnce = std::min(rows, int(RowsPerTurn));
    const QHeaderView* header = view_->horizontalHeader();
    for (int c = 0; c < columns; ++c) {
        titles_[c] = std::max(0, header->sectionSizeHint(c));
        numeric_[c] = isNumeric(c, first, last);
        int cells = contentWidth(c, first, last);
        if (numeric_[c])
            cells = std::max(cells, numberWidth(c, 0, atOnce - 1));
        wanted_[c] = std::max({wanted_[c], titles_[c], cells});
    }
    scanned_ = atOnce;
    scanEnd_ = rows;
    measureMoreLater();
    distribute();
}

// The next rows of a long list, one turn of the event loop at a time.
void ColumnSizer::measureMoreLater()
{
    if (measuring() && !moreQueued_) {
        moreQueued_ = true;
        QMetaObject::invokeMethod(this, &ColumnSizer::measureMore, Qt::QueuedConnection);
    }
}

void ColumnSizer::measureMore()
{
    moreQueued_ = false;
    QAbstractItemModel* model = viewWhole() ? view_->model() : nullptr;
    if (!measuring() || !model || wanted_.size() != model->columnCount())
        return;
    scanEnd_ = std::min(scanEnd_, model->rowCount());
    const int first = scanned_;
    const int last = std::min(scanEnd_, first + int(RowsPerTurn)) - 1;
    scanned_ = last + 1;
    measureMoreLater();
    if (first <= last && widenNumbers(first, last))
        distribute();
}

// Rows that come or go before the ones still to measure move those; rows that come are measured anyway.
void ColumnSizer::rowsInserted(int first, int last)
{
    if (!measuring())
        return;
    const int added = last - first + 1;
    if (first < scanned_)
        scanned_ += added;
    if (first <= scanEnd_)
        scanEnd_ += added;
}

void ColumnSizer::rowsRemoved(int first, int last)
{
    if (!measuring())
        return;
    const int removed = last - first + 1;
    if (first < scanned_)
        scanned_ -= std::min(removed, scanned_ - first);
    if (first < scanEnd_)
        scanEnd_ -= std::min(removed, scanEnd_ - first);
}

bool ColumnSizer::widenNumbers(int firstRow, int lastRow)
{
    bool grew = false;
    for (int c = 0; c < wanted_.size(); ++c) {
        if (!numeric_[c])
            continue;
        const int width = numberWidth(c, firstRow, lastRow);
        if (width > wanted_[c]) {
            wanted_[c] = width;
            grew = true;
        }
    }
    return grew;
}

// Rows that changed or came: a column may grow to show them, none shrinks under the user's eyes. Taken
// at the next turn of the event loop, when a model that fills a new row after announcing it is done, and
// once for a burst of changes.
void ColumnSizer::widen(int first, int last)
{
    if (changed_.first < 0) {
        changed_ = {first, last};
        QMetaObject::invokeMethod(this, &ColumnSizer::widenChanged, Qt::QueuedConnection);
    } else {
        changed_ = {std::min(changed_.first, first), std::max(changed_.second, last)};
    }
}

// Number columns take every changed row, wherever it lies; text columns only those in view.
void ColumnSizer::widenChanged()
{
    const auto [changedFirst, changedLast] = std::exchange(changed_, {-1, -1});
    QAbstractItemModel* model = viewWhole() ? view_->model() : nullptr;
    if (changedFirst < 0 || !model)
        return;
    if (wanted_.size() != model->columnCount()) {
        measure(true);
        return;
    }
    const int rows = model->rowCount();
    const int first = std::max(changedFirst, 0);
    const int last = std::min(changedLast, rows - 1);
    if (first > last)
        return;
    const auto [sampleFirst, sampleLast] = sampledRows();
    const int shownFirst = std::max(first, sampleFirst);
    const int shownLast = std::min(last, sampleLast);
    bool grew = false;
    for (int c = 0; c < wanted_.size(); ++c) {
        int width = 0;
        if (numeric_[c]) {
            width = numberWidth(c, first, last);
        } else if (isNumeric(c, first, std::min(last, first + int(SampledRows) - 1))
                   && isNumeric(c, sampleFirst, sampleLast)) {
            // The first numbers of a column that showed none (a list that was empty): every row counts,
            // the measured ones at once, the rest with the others still to measure.
            // A text column with one letter-free text among its texts stays a text column.
            numeric_[c] = true;
            width = std::max(numberWidth(c, first, last), numberWidth(c, 0, std::min(scanned_, rows) - 1));
        } else if (shownFirst <= shownLast) {
            width = contentWidth(c, shownFirst, shownLast);
        }
        if (width > wanted_[c]) {
            wanted_[c] = width;
            grew = true;
        }
    }
    if (grew)
        distribute();
}

int ColumnSizer::contentWidth(int column, int firstRow, int lastRow) const
{
    const QAbstractItemModel* model = view_->model();
    int width = 0;
    for (int r = firstRow; r <= lastRow; ++r)
        width = std::max(width, view_->sizeHintForIndex(model->index(r, column)).width());
    return width > 0 && view_->showGrid() ? width + 1 : width;
}

// The widest shown text, each text taken as the sum of its characters' advances: shaping every text of a
// long list would make its reload slow, and figures, separators and signs are not kerned. The widest row
// is measured by the delegate as well, so the column is never narrower than the view itself would ask.
int ColumnSizer::numberWidth(int column, int firstRow, int lastRow) const
{
    const QAbstractItemModel* model = view_->model();
    const QFont font = view_->font();
    if (advancesFont_ != font.key()) {
        advances_.clear();
        advancesFont_ = font.key();
    }
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    int widestRow = -1;
    for (int r = firstRow; r <= lastRow; ++r) {
        const QString text = model->index(r, column).data(Qt::DisplayRole).toString();
        qreal advance = 0;
        for (const QChar ch : text) {
            auto kept = advances_.constFind(ch.unicode());
            if (kept == advances_.cend())
                kept = advances_.insert(ch.unicode(), metrics.horizontalAdvance(ch));
            advance += *kept;
        }
        if (advance > widest) {
            widest = advance;
            widestRow = r;
        }
    }
    if (widestRow < 0)
        return 0;
    const QWidget* widget = view_;
    const int margin = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int grid = view_->showGrid() ? 1 : 0;
    const int byFont = int(std::ceil(widest)) + 2 * margin + grid;
    return std::max(byFont, view_->sizeHintForIndex(model->index(widestRow, column)).width() + grid);
}

// Right-aligned cells are numbers; so are texts without a letter that hold a digit (a date, a phone
// number, a figure a screen works out itself), which are as unreadable cut as an amount.
bool ColumnSizer::isNumeric(int column, int firstRow, int lastRow) const
{
    const QAbstractItemModel* model = view_->model();
    bool digits = false;
    for (int r = firstRow; r <= lastRow; ++r) {
        const QModelIndex index = model->index(r, column);
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        if (alignment.isValid() && (alignment.toInt() & Qt::AlignRight))
            return true;
        const QString text = index.data(Qt::DisplayRole).toString();
        for (const QChar ch : text) {
            if (ch.isLetter())
                return false;
            digits = digits || ch.isDigit();
        }
    }
    return digits;
}

// Whether the column's cells in the rows the view shows now are all blank.
bool ColumnSizer::emptyInView(int column) const
{
    const QAbstractItemModel* model = view_->model();
    const int rows = model ? model->rowCount() : 0;
    if (rows == 0)
        return false;   // nothing to show: the title is all there is, and it has its width
    const int first = std::max(0, view_->rowAt(0));
    int last = view_->rowAt(view_->viewport()->height() - 1);
    if (last < 0)   // the rows end above the viewport's bottom, or it has no height yet
        last = std::min(rows - 1, first + view_->viewport()->height() / std::max(1, view_->verticalHeader()->defaultSectionSize()));
    for (int r = first; r <= last; ++r)
        if (!model->index(r, column).data(Qt::DisplayRole).toString().trimmed().isEmpty())
            return false;
    return true;
}

bool ColumnSizer::sizesItself(int column) const
{
    return view_->horizontalHeader()->sectionResizeMode(column) != QHeaderView::Interactive;
}

void ColumnSizer::distribute()
{
    if (applying_ || wanted_.isEmpty() || !viewWhole())
        return;
    const int available = view_->viewport()->width();
    if (available <= 0)
        return;
    QHeaderView* header = view_->horizontalHeader();

    struct Column {
        int index;
        int width;
        int floor;       // the narrowest it may become
        bool shrinks;    // a text column that may give or take width
    };
    QVector<Column> columns;
    int total = 0;
    for (int c = 0; c < wanted_.size(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        if (sizesItself(c)) {
            total += header->sectionSize(c);
            continue;
        }
        Column col{c, wanted_[c], wanted_[c], false};
        if (pinned_.contains(c)) {
            col.width = col.floor = pinned_.value(c);
        } else if (!numeric_[c]) {
            col.shrinks = true;
            col.floor = std::min(col.width, std::max(titles_[c], int(MinimumTextWidth)));
        }
        total += col.width;
        columns.append(col);
    }
    if (columns.isEmpty())
        return;

    if (total < available) {
        // The spare room goes to the widest text column, else to the last column that is not pinned.
        Column* stretch = nullptr;
        for (Column& col : columns)
            if (col.shrinks && (!stretch || col.width >= stretch->width))
                stretch = &col;
        for (auto it = columns.rbegin(); !stretch && it != columns.rend(); ++it)
            if (!pinned_.contains(it->index))
                stretch = &*it;
        if (stretch)
            stretch->width += available - total;
    } else if (total > available) {
        // A text column that shows nothing in the rows in view (its texts lie further down) gives its
        // width first, down to its title, before any text in view is cut.
        for (Column& col : columns) {
            if (total <= available)
                break;
            if (!col.shrinks || !emptyInView(col.index))
                continue;
            const int title = std::min(col.width, titles_[col.index]);
            const int given = std::min(total - available, col.width - title);
            col.width -= given;
            col.floor = std::min(col.floor, col.width);
            total -= given;
        }
    }
    if (total > available) {
        // The widest text columns give first: the largest common cap that fits, none below its floor.
        const auto widthUnder = [&](int cap) {
            int sum = total;
            for (const Column& col : columns)
                if (col.shrinks)
                    sum -= col.width - std::min(col.width, std::max(cap, col.floor));
            return sum;
        };
        int low = 0, high = 0;
        for (const Column& col : columns)
            high = std::max(high, col.width);
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            if (widthUnder(mid) <= available)
                low = mid;
            else
                high = mid - 1;
        }
        int spare = available - widthUnder(low);
        for (Column& col : columns) {
            if (!col.shrinks)
                continue;
            const int capped = std::min(col.width, std::max(low, col.floor));
            // The pixels left by the whole-pixel cap go to the columns that were cut.
            const int extra = capped < col.width && spare > 0 ? std::min(spare, col.width - capped) : 0;
            spare -= extra;
            col.width = capped + extra;
        }
    }

    QScopedValueRollback guard(applying_, true);
    for (const Column& col : columns)
        if (header->sectionSize(col.index) != col.width)
            header->resizeSection(col.index, col.width);
}

// A width that the sizer did not set was set by the form or dragged by the user: it stays. Hiding and
// showing a section pass through zero and are not such a width; the others share the room anew.
void ColumnSizer::sectionResized(int column, int oldSize, int newSize)
{
    if (applying_ || !viewWhole())
        return;
    if (oldSize > 0 && newSize > 0 && !view_->horizontalHeader()->isSectionHidden(column)) {
        pinned_[column] = newSize;
        distribute();
    } else {
        // The header tells of hiding before the section counts as hidden.
        QMetaObject::invokeMethod(this, &ColumnSizer::distribute, Qt::QueuedConnection);
    }
}
