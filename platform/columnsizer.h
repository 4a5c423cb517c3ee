#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <utility>

class QTableView;

// The one rule for a grid's column widths. Each column wants the width of its title or of its widest
// cell, whichever is more. A number column (right-aligned cells, or texts without letters: amounts,
// quantities, dates, phone numbers) is measured over every row of the model, by the font's advance of
// its shown texts, so no value is cut wherever it lies in the list; a text column is measured on the rows
// in view (at least the first rows), as a cut text keeps its tooltip. The grid's width is then used whole:
// - room to spare goes to the widest text column (the last column when there is no text column);
// - too little room takes width first from text columns blank in every row in view (down to their
//   title: their texts lie further down), then from the widest text columns, never below their title
//   (or a readable minimum); number columns are never cut, and what still does not fit scrolls.
// A reload measures afresh: the rows in view and the first RowsPerTurn rows at once, the rest of a long
// list's number columns RowsPerTurn rows per turn of the event loop, so the list shows at once and a
// column widens a moment later if a wider number lies further down. Changed or added rows are measured
// alone and only widen, so a till that adds a row per scan pays for that row. A width set by the form or dragged by the user is kept, also across
// reloads. Sections that the form gave another resize mode are left alone.
class ColumnSizer : public QObject {
    Q_OBJECT
public:
    // One per view; attaching again returns the one there is, following the view's current model.
    static ColumnSizer* attach(QTableView* view);
    static ColumnSizer* of(const QTableView* view);

    // Keeps this width for the column, as a width the form sets.
    void pin(int column, int width);
    bool isPinned(int column) const { return pinned_.contains(column); }
    bool isNumberColumn(int column) const { return numeric_.value(column); }
    // Measures and lays out now instead of at the next turn of the event loop.
    void fitNow();
    // True while rows of a long list are still to be measured.
    bool measuring() const { return scanned_ < scanEnd_; }

    static constexpr int SampledRows = 40;        // rows measured at least, from the first row in view
    static constexpr int MinimumTextWidth = 80;   // a text column is not cut below this (or its title)
    static constexpr int RowsPerTurn = 2000;      // rows of number columns measured per turn of the loop

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ColumnSizer(QTableView* view);
    void connectModel();
    std::pair<int, int> sampledRows() const;
    void measure(bool afresh);
    void widen(int firstRow, int lastRow);
    void widenChanged();
    void measureMore();
    void measureMoreLater();
    bool widenNumbers(int firstRow, int lastRow);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void distribute();
    int contentWidth(int column, int firstRow, int lastRow) const;
    int numberWidth(int column, int firstRow, int lastRow) const;
    bool isNumeric(int column, int firstRow, int lastRow) const;
    bool sizesItself(int column) const;
    bool emptyInView(int column) const;
    void sectionResized(int column, int oldSize, int newSize);
    bool viewWhole() const;

    QTableView* view_;
    // The view as the QObject it stays while its destructors run: its model, header and viewport still
    // signal then, but it is no longer a table view and none of its view members may be called.
    QObject* viewObject_;
    QPointer<QAbstractItemModel> model_;
    QObject* modelConnections_ = nullptr;   // parent of the model's connections, replaced with the model
    QVector<int> wanted_;                   // per column: max(title, cells)
    QVector<int> titles_;                   // per column: the title's width
    QVector<bool> numeric_;
    QHash<int, int> pinned_;
    std::pair<int, int> changed_{-1, -1};   // rows changed since the last measuring
    int scanned_ = 0;                       // number columns are measured on the rows before this one
    int scanEnd_ = 0;                       // ... up to this one, since the last reload
    bool moreQueued_ = false;
    mutable QHash<char16_t, qreal> advances_;   // per character, in advancesFont_
    mutable QString advancesFont_;
    bool applying_ = false;   // set while the sizer itself resizes sections
};
