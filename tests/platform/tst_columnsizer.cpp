#include "platform/columnsizer.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QFontMetricsF>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {
// Names, a code and an amount, as most lists of the program have them.
QStandardItemModel* listModel(QObject* parent, int rows, const QString& name)
{
    auto* model = new QStandardItemModel(rows, 3, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Cari Kodu"), QStringLiteral("Ünvanı"), QStringLiteral("Bakiye")});
    for (int r = 0; r < rows; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("C%1").arg(r)));
        model->setItem(r, 1, new QStandardItem(name));
        auto* amount = new QStandardItem(QStringLiteral("1.234.567,89"));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->setItem(r, 2, amount);
    }
    return model;
}

// Counts how far down the view reads the rows.
class LongModel : public QAbstractTableModel {
public:
    mutable int deepestRow = -1;
    int rowCount(const QModelIndex& = {}) const override { return 1'000'000; }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        deepestRow = std::max(deepestRow, index.row());
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Satır %1").arg(index.row())) : QVariant();
    }
};

// A name and an amount per row, as a customer list or a till's lines; counts the rows whose texts were read.
class AmountsModel : public QAbstractTableModel {
public:
    QVector<QString> amounts;
    QSet<int> rowsRead;
    bool aligned = true;   // false: the amounts come as plain texts, as a screen's own figures do

    int rowCount(const QModelIndex& = {}) const override { return int(amounts.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && index.column() == 1 && aligned)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const_cast<AmountsModel*>(this)->rowsRead.insert(index.row());
        return index.column() == 0 ? QStringLiteral("Dizüstü bilgisayar çantası, 15,6 inç, su geçirmez, siyah")
                                   : amounts.at(index.row());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Ürün") : QStringLiteral("Tutar");
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    void append(const QString& amount)
    {
        beginInsertRows({}, rowCount(), rowCount());
        amounts.append(amount);
        endInsertRows();
    }
    void removeFirst(int count)
    {
        beginRemoveRows({}, 0, count - 1);
        amounts.remove(0, count);
        endRemoveRows();
    }
    void change(int row, const QString& amount)
    {
        amounts[row] = amount;
        emit dataChanged(index(row, 1), index(row, 1));
    }
};

// Whether the view shows the cell's text whole: the delegate leaves it its width less the margins.
bool showsWhole(const QTableView& view, int row, int column)
{
    const QModelIndex index = view.model()->index(row, column);
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const qreal text = QFontMetricsF(view.font()).horizontalAdvance(index.data().toString());
    return text <= view.columnWidth(column) - 2 * margin - (view.showGrid() ? 1 : 0);
}

int shownWidth(const QTableView& view)
{
    int sum = 0;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        if (!view.isColumnHidden(c))
            sum += view.columnWidth(c);
    return sum;
}

int textWidth(const QTableView& view, int row, int column)
{
    return view.sizeHintForIndex(view.model()->index(row, column)).width();
}
}

class ColumnSizerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTableView> view;

    void show(QAbstractItemModel* model, int width)
    {
        view = std::make_unique<QTableView>();
        model->setParent(view.get());
        view->setModel(model);
        ColumnSizer::attach(view.get());
        view->resize(width, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

private slots:
    void cleanup() { view.reset(); }

    // The grid's width is used whole, the spare room going to the text column with the most to show.
    void spareRoomGoesToTheWidestTextColumn()
    {
        show(listModel(nullptr, 3, QStringLiteral("Dizüstü Bilgisayar")), 700);
        const QHeaderView* header = view->horizontalHeader();
        QCOMPARE(shownWidth(*view), view->viewport()->width());
        QCOMPARE(view->columnWidth(0), std::max(header->sectionSizeHint(0), textWidth(*view, 0, 0) + 1));
        QCOMPARE(view->columnWidth(2), std::max(header->sectionSizeHint(2), textWidth(*view, 0, 2) + 1));
        QVERIFY(view->columnWidth(1) > textWidth(*view, 0, 1));
        QVERIFY(!view->horizontalScrollBar()->isVisible());
    }

    // Too narrow: the amount keeps its width, the long text gives up width down to its title, and what
    // still does not fit scrolls.
    void tooLittleRoomCutsTextNotNumbers_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fits");
        QTest::newRow("text cut") << 330 << true;
        QTest::newRow("nothing left to cut") << 150 << false;
    }
    void tooLittleRoomCutsTextNotNumbers()
    {
        QFETCH(int, width);
        QFETCH(bool, fits);
        show(listModel(nullptr, 3, QStringLiteral("Kurşun kalem, yumuşak uçlu, altıgen gövdeli, silgili, kutuda on iki")), width);
        const QHeaderView* header = view->horizontalHeader();
        QCOMPARE(view->columnWidth(2), std::max(header->sectionSizeHint(2), textWidth(*view, 0, 2) + 1));
        QVERIFY(view->columnWidth(1) < textWidth(*view, 0, 1));
        QVERIFY(view->columnWidth(1) >= header->sectionSizeHint(1));
        if (fits)
            QCOMPARE(shownWidth(*view), view->viewport()->width());
        else
            QVERIFY(shownWidth(*view) > view->viewport()->width());
    }

    // Too narrow, with serial numbers only in rows further down: the serial column, blank in every row
    // in view, gives its width down to its title before the device names in view are cut. Blank in view
    // or not, the amount stays whole and the grid's width is used whole.
    void aColumnBlankInViewGivesFirst_data()
    {
        QTest::addColumn<int>("blankRows");
        QTest::newRow("blank in view") << 20;
        QTest::newRow("serial in view") << 1;
    }
    void aColumnBlankInViewGivesFirst()
    {
        QFETCH(int, blankRows);
        auto* model = new QStandardItemModel(30, 3);
        model->setHorizontalHeaderLabels({QStringLiteral("Seri No"), QStringLiteral("Cihaz Adı"), QStringLiteral("Tutar")});
        for (int r = 0; r < model->rowCount(); ++r) {
            model->setItem(r, 0, new QStandardItem(r < blankRows ? QString() : QStringLiteral("SN-ÇKLMZ-ABCDEFGHİJ-%1").arg(r)));
            model->setItem(r, 1, new QStandardItem(QStringLiteral("SAMSUNG GALAXY S24 ULTRA 512 GB TİTANYUM SİYAH")));
            auto* amount = new QStandardItem(QStringLiteral("1.234.567,89"));
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model->setItem(r, 2, amount);
        }
        show(model, 30);
        const QHeaderView* header = view->horizontalHeader();
        const int serial = textWidth(*view, 25, 0) + 1, name = textWidth(*view, 0, 1) + 1;
        const int amount = view->columnWidth(2);
        // Room for the names and the amount, and for part of the serial numbers.
        view->resize(view->width() - view->viewport()->width() + name + amount + header->sectionSizeHint(0) + serial / 4, 300);
        QTRY_COMPARE(shownWidth(*view), view->viewport()->width());
        QVERIFY(showsWhole(*view, 0, 2));
        QVERIFY(view->columnWidth(0) >= header->sectionSizeHint(0));
        if (blankRows > 1) {
            QVERIFY(view->rowAt(view->viewport()->height() - 1) < blankRows);   // the blank rows fill the view
            QVERIFY(view->columnWidth(0) < serial);
            QCOMPARE(view->columnWidth(1), name);
        } else {
            QVERIFY(view->columnWidth(1) < name);   // the widest text in view gives first, as before
        }
    }

    // Rows that come widen their column; a reload measures afresh and may narrow it again.
    void dataChangesResizeWithinTheRule()
    {
        auto* model = listModel(nullptr, 2, QStringLiteral("Dizüstü Bilgisayar, ekran kartı ile birlikte"));
        show(model, 900);
        const int codeWidth = view->columnWidth(0);
        model->appendRow({new QStandardItem(QStringLiteral("CARİ-2024-0000123")), new QStandardItem(QStringLiteral("x")),
                          new QStandardItem(QStringLiteral("1"))});
        QTRY_VERIFY(view->columnWidth(0) > codeWidth);
        QCOMPARE(view->columnWidth(0), textWidth(*view, 2, 0) + 1);
        QCOMPARE(shownWidth(*view), view->viewport()->width());

        model->removeRow(2);
        QVERIFY(view->columnWidth(0) > codeWidth);   // no column shrinks under the user's eyes
        ColumnSizer::of(view.get())->fitNow();       // as a reload does
        QCOMPARE(view->columnWidth(0), codeWidth);
    }

    // A width the form sets or the user drags stays, also across a reload; the others take up the rest.
    void aWidthSetByTheFormStays()
    {
        auto* model = listModel(nullptr, 3, QStringLiteral("Dizüstü Bilgisayar"));
        show(model, 700);
        view->setColumnWidth(0, 150);
        QVERIFY(ColumnSizer::of(view.get())->isPinned(0));
        QCOMPARE(shownWidth(*view), view->viewport()->width());
        model->setRowCount(0);
        model->setRowCount(3);   // a reload
        ColumnSizer::of(view.get())->fitNow();
        QCOMPARE(view->columnWidth(0), 150);
        QCOMPARE(shownWidth(*view), view->viewport()->width());
    }

    // Hidden columns take no room; shown again, they get theirs back.
    void hiddenColumnsTakeNoRoom()
    {
        show(listModel(nullptr, 3, QStringLiteral("Dizüstü Bilgisayar")), 700);
        view->setColumnHidden(1, true);
        QTRY_COMPARE(shownWidth(*view), view->viewport()->width());
        QVERIFY(!ColumnSizer::of(view.get())->isPinned(1));
        view->setColumnHidden(1, false);
        QTRY_COMPARE(shownWidth(*view), view->viewport()->width());
        QVERIFY(view->columnWidth(1) > textWidth(*view, 0, 1));
    }

    // An amount is never cut, wherever in a long list it lies and however it came: loaded far below the
    // rows in view (measured after the list shows, also when rows above it go meanwhile), added after the
    // list was shown (far below, or while the list is scrolled to its end), or edited into a row out of
    // view. The text column gives up the width.
    void anAmountAnywhereInTheListIsWhole_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("aligned");
        QTest::newRow("loaded far down") << "loaded" << true;
        QTest::newRow("added later") << "appended" << true;
        QTest::newRow("added when scrolled to the end") << "scrolled" << true;
        QTest::newRow("edited out of view") << "edited" << true;
        QTest::newRow("rows removed above it while measuring") << "removed" << true;
        QTest::newRow("plain figures, loaded far down") << "loaded" << false;
        QTest::newRow("plain figures, edited out of view") << "edited" << false;
    }
    void anAmountAnywhereInTheListIsWhole()
    {
        QFETCH(QString, how);
        QFETCH(bool, aligned);
        const QString wide = QStringLiteral("1.191.234.567,56");
        auto* model = new AmountsModel;
        model->aligned = aligned;
        model->amounts.fill(QStringLiteral("1,00"), 5000);
        if (how == QLatin1String("loaded") || how == QLatin1String("removed"))
            model->amounts[4000] = wide;
        show(model, 400);
        if (how == QLatin1String("appended"))
            model->append(wide);
        if (how == QLatin1String("scrolled")) {
            view->scrollToBottom();
            QApplication::processEvents();
            model->append(wide);
        }
        if (how == QLatin1String("edited"))
            model->change(3000, wide);
        if (how == QLatin1String("removed")) {
            QVERIFY(ColumnSizer::of(view.get())->measuring());
            model->removeFirst(2500);
        }
        const int row = int(model->amounts.indexOf(wide));
        QTRY_VERIFY2(showsWhole(*view, row, 1), qPrintable(QString::number(view->columnWidth(1))));
        QVERIFY(ColumnSizer::of(view.get())->isNumberColumn(1));
        QVERIFY(!showsWhole(*view, 0, 0));   // the name gave up its width
        QCOMPARE(shownWidth(*view), view->viewport()->width());
    }

    // The first figures of an empty list make a number column; one letter-free text among names does not.
    void aColumnIsANumberColumnByItsTexts()
    {
        auto* model = new QStandardItemModel(0, 2);
        show(model, 600);
        const auto add = [&](const QString& name, const QString& figure) {
            model->appendRow({new QStandardItem(name), new QStandardItem(figure)});
            QApplication::processEvents();
        };
        add(QStringLiteral("Dizüstü bilgisayar"), QStringLiteral("12"));
        QVERIFY(ColumnSizer::of(view.get())->isNumberColumn(1));
        QVERIFY(!ColumnSizer::of(view.get())->isNumberColumn(0));
        add(QStringLiteral("2024"), QStringLiteral("1.191.234,56"));
        QVERIFY(!ColumnSizer::of(view.get())->isNumberColumn(0));
        QVERIFY(showsWhole(*view, 1, 1));
    }

    // A till adds a row per scan to a long list of lines: only the new row is read to size the columns.
    void anAddedRowIsMeasuredAlone()
    {
        auto* model = new AmountsModel;
        model->amounts.fill(QStringLiteral("12,35"), 3000);
        show(model, 600);
        QTRY_VERIFY(!ColumnSizer::of(view.get())->measuring());
        QApplication::processEvents();
        model->rowsRead.clear();
        model->append(QStringLiteral("1.234,50"));
        QTRY_VERIFY(model->rowsRead.contains(3000));
        QApplication::processEvents();
        model->rowsRead.remove(3000);
        // What the view paints (the rows in view) may be read; nothing below them.
        for (int row : std::as_const(model->rowsRead))
            QVERIFY2(row < 100, qPrintable(QString::number(row)));
        QVERIFY(showsWhole(*view, 3000, 1));
    }

    // A long list is measured on the rows in view, not row by row to its end.
    void aLongListIsSampled()
    {
        auto* model = new LongModel;
        show(model, 600);
        QVERIFY(model->deepestRow >= 0);
        QVERIFY2(model->deepestRow < 200, qPrintable(QString::number(model->deepestRow)));
        QCOMPARE(shownWidth(*view), view->viewport()->width());
    }
};

QTEST_MAIN(ColumnSizerTest)
#include "tst_columnsizer.moc"
