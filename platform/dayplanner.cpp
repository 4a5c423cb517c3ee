/*
 * Shows dayCount_ consecutive days as columns of 24 hour rows, starting at firstDay_, and marks
 * the hours each item occupies. Every setter and both paging buttons rebuild the whole grid
 * through fill(). fill() makes fresh cells, shades the active hours, then lays the items in start
 * order over every shown day they touch. Each busy cell keeps its items' keys under Qt::UserRole
 * and their subjects under Qt::UserRole + 1, which clicks and subjectsAt read back.
 */
#include "platform/dayplanner.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int Hours = 24;
const QColor ActiveHour(Qt::white);
const QColor QuietHour(235, 235, 235);
const QColor Busy(198, 224, 255);
}

// At least one day column is kept, so a zero or negative count still builds a one-column grid.
DayPlanner::DayPlanner(QWidget* parent, int dayCount) : QWidget(parent), dayCount_(qMax(1, dayCount))
{
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("plannerTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    prior_ = new QPushButton(this);
    prior_->setObjectName(QStringLiteral("plannerPrior"));
    prior_->setText(QStringLiteral("◀"));
    prior_->setFlat(true);
    prior_->setFixedWidth(28);
    next_ = new QPushButton(this);
    next_->setObjectName(QStringLiteral("plannerNext"));
    next_->setText(QStringLiteral("▶"));
    next_->setFlat(true);
    next_->setFixedWidth(28);
    grid_ = new QTableWidget(Hours, dayCount_, this);
    grid_->setObjectName(QStringLiteral("plannerGrid"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setDefaultSectionSize(150);
    // Every item of an hour on its own line, long subjects wrapped: the row grows to show them all.
    grid_->setWordWrap(true);
    grid_->setTextElideMode(Qt::ElideNone);
    QStringList hours;
    for (int h = 0; h < Hours; ++h)
        hours << QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
    grid_->setVerticalHeaderLabels(hours);

    auto* bar = new QHBoxLayout;
    bar->addWidget(prior_);
    bar->addWidget(title_, 1, Qt::AlignCenter);
    bar->addWidget(next_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);

    connect(prior_, &QPushButton::clicked, this, &DayPlanner::prior);
    connect(next_, &QPushButton::clicked, this, &DayPlanner::next);
    connect(grid_, &QTableWidget::cellClicked, this, &DayPlanner::clickItem);
    // Resizing a day column changes how its wrapped lines fit, so row heights are measured again
    // after each resize.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, grid_, &QTableWidget::resizeRowsToContents);
    firstDay_ = QDate::currentDate();
    fill();
}

void DayPlanner::setTitle(const QString& title)
{
    title_->setText(title);
}

void DayPlanner::setFirstDay(const QDate& day)
{
    firstDay_ = day;
    fill();
}

void DayPlanner::setActiveHours(int from, int to)
{
    activeFrom_ = from;
    activeTo_ = to;
    fill();
}

void DayPlanner::setItems(const QList<PlannerItem>& items)
{
    items_ = items;
    fill();
}

void DayPlanner::setHeaderCaptions(const QStringList& captions)
{
    // The first caption names the hour column and is only stored. The rest are day titles, padded
    // with empty ones or cut to dayCount_: with three days, {"Hour", "Mon"} gives the titles
    // "Mon", "", "".
    hourCaption_ = captions.value(0);
    grid_->setCornerButtonEnabled(false);
    QStringList days = captions.mid(1);
    while (days.size() < dayCount_)
        days << QString();
    grid_->setHorizontalHeaderLabels(days.mid(0, dayCount_));
}

QStringList DayPlanner::headerCaptions() const
{
    QStringList captions{hourCaption_};
    for (int d = 0; d < dayCount_; ++d) {
        const QTableWidgetItem* header = grid_->horizontalHeaderItem(d);
        captions << (header ? header->text() : QString());
    }
    return captions;
}

QStringList DayPlanner::subjectsAt(int day, int hour) const
{
    const QTableWidgetItem* cell = grid_->item(hour, day);
    return cell ? cell->data(Qt::UserRole + 1).toStringList() : QStringList();
}

void DayPlanner::clickItem(int day, int hour)
{
    const QTableWidgetItem* cell = grid_->item(hour, day);
    const QVariantList keys = cell ? cell->data(Qt::UserRole).toList() : QVariantList();
    if (keys.isEmpty())
        return;
    grid_->setColumnWidth(day, zoomWidth_);
    emit itemClicked(keys.first());
}

int DayPlanner::columnWidth(int day) const
{
    return grid_->columnWidth(day);
}

void DayPlanner::next()
{
    firstDay_ = firstDay_.addDays(dayCount_);
    fill();
    emit rangeChanged(firstDay_);
}

void DayPlanner::prior()
{
    firstDay_ = firstDay_.addDays(-dayCount_);
    fill();
    emit rangeChanged(firstDay_);
}

void DayPlanner::fill()
{
    // clearContents drops every item, so each cell is made anew below, and the item loop relies on
    // grid_->item(h, d) existing for every hour and day. Column widths also go back to the
    // default, undoing the widening from a click.
    grid_->clearContents();
    for (int d = 0; d < dayCount_; ++d) {
        grid_->setColumnWidth(d, grid_->horizontalHeader()->defaultSectionSize());
        for (int h = 0; h < Hours; ++h) {
            auto* cell = new QTableWidgetItem;
            // Active hours form a half-open range: setActiveHours(8, 18) shades rows 8 through 17
            // as active.
            cell->setBackground(h >= activeFrom_ && h < activeTo_ ? ActiveHour : QuietHour);
            grid_->setItem(h, d, cell);
        }
    }
    // Within an hour the items read in the order they start.
    QList<PlannerItem> ordered = items_;
    std::stable_sort(ordered.begin(), ordered.end(), [](const PlannerItem& a, const PlannerItem& b) { return a.start < b.start; });
    for (const PlannerItem& item : std::as_const(ordered)) {
        if (!item.start.isValid())
            continue;
        // An item without a usable end (none, or not after its start) takes the hour it starts in, so a
        // late one does not spill into the next day.
        const QDateTime end = item.end.isValid() && item.end > item.start
            ? item.end
            : QDateTime(item.start.date(), QTime(item.start.time().hour(), 0)).addSecs(3600);
        // Each item is clipped to each shown day. An item from 22:00 to 02:00 the next day fills
        // rows 22–23 of the first day and rows 0–1 of the second. Days it does not touch give from
        // >= to and are skipped.
        for (int d = 0; d < dayCount_; ++d) {
            const QDateTime dayStart = firstDay_.addDays(d).startOfDay();
            const QDateTime dayEnd = firstDay_.addDays(d + 1).startOfDay();
            const QDateTime from = qMax(item.start, dayStart);
            const QDateTime to = qMin(end, dayEnd);
            if (from >= to)
                continue;
            const int firstHour = from.time().hour();
            // One second is taken off the end so an item ending on the hour does not claim that
            // hour: 09:30–11:00 covers rows 9 and 10. A part clipped at midnight ends at row 23,
            // since midnight itself would read as hour 0.
            const int lastHour = to == dayEnd ? Hours - 1 : to.addSecs(-1).time().hour();
            for (int h = firstHour; h <= lastHour; ++h) {
                QTableWidgetItem* cell = grid_->item(h, d);
                cell->setBackground(Busy);
                // Keys and subjects are appended in the sorted order, so the first key in a cell
                // belongs to the earliest-starting item there.
                QVariantList keys = cell->data(Qt::UserRole).toList();
                keys << item.key;
                cell->setData(Qt::UserRole, keys);
                QStringList subjects = cell->data(Qt::UserRole + 1).toStringList();
                subjects << item.subject;
                cell->setData(Qt::UserRole + 1, subjects);
                // The visible line goes only into the first hour the item covers on each day; the
                // later hours are just coloured and listed in the tooltip.
                if (h == firstHour) {
                    const QString line = item.start.time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + item.subject;
                    cell->setText(cell->text().isEmpty() ? line : cell->text() + QLatin1Char('\n') + line);
                }
                const QString tip = item.subject + (item.notes.isEmpty() ? QString() : QStringLiteral("\n") + item.notes);
                cell->setToolTip(cell->toolTip().isEmpty() ? tip : cell->toolTip() + QStringLiteral("\n\n") + tip);
            }
        }
    }
    // Rows are sized once all text is in, so each hour grows to fit its wrapped lines.
    grid_->resizeRowsToContents();
}
