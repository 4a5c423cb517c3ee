#pragma once

#include <QObject>

class QTableView;

// Keeps the first columns of a table view in place while the others scroll sideways. A second view over
// the same model and selection lies over the left edge and shows only those columns; it follows the
// table's column widths, row heights and vertical scrolling, and its cells take clicks as the table's do.
class FrozenColumns : public QObject {
public:
    // The overlay lives as long as the table; `count` columns from the left stay put.
    static FrozenColumns* attach(QTableView* table, int count);

    QTableView* overlay() const { return overlay_; }
    // The overlay takes its column widths from its table rather than sizing them itself.
    static bool isOverlay(const QTableView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrozenColumns(QTableView* table, int count);
    void hideOtherColumns();
    void placeOverlay();
    bool tableWhole() const;

    QTableView* table_;
    // The table as the QObject it stays while its destructors run: its model still resets then (a
    // QTableWidget's own model goes with its children), but it is no longer a table view.
    QObject* tableObject_;
    QTableView* overlay_;
    int count_;
};
