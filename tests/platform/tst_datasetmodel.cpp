/*
 * Tests how a DataGrid shows and edits a Dataset through its item model. It checks that GridColumn
 * specs turn values into Turkish-style text and turn typed text back into values, and that grid
 * edits get posted to the database. init() builds a fresh three-row table, opens a Dataset on it,
 * and binds a DataGrid in a shown window next to a spare line edit used to take focus away;
 * cleanup() tears all of it down before the next test. The column tests call GridColumn directly.
 * The other tests drive the grid with keys, clicks and dataset calls, then check the dataset's row
 * and state, the model's cells, and the stored values read back by stored(). Error boxes are
 * checked through the list that Dialogs keeps in test mode.
 */
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/datasetmodel.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "tests/support/testdb.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
// Each spec is "field|title|format": the middle part becomes the header text, and an empty format
// leaves the value as plain text.
const QStringList Columns{QStringLiteral("kodu|Kodu|"), QStringLiteral("fiyat|Fiyat|#,##0.00"),
                          QStringLiteral("tarih|Tarih|dd.MM.yyyy"), QStringLiteral("adi|Adı|")};
// Display positions of the four Columns specs, in their order; these are grid columns, not the
// field order of the query.
enum Column { Kodu, Fiyat, Tarih, Adi };

// The texts of the error boxes shown so far.
QStringList errorsShown()
{
    // Only boxes of the Error kind are collected, so other dialogs recorded during a test never
    // fail the checks on it.
    QStringList texts;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind == Dialogs::Kind::Error)
            texts << s.text;
    return texts;
}
}

class DatasetModelTest : public QObject {
    Q_OBJECT
private slots:
    // Set once for the whole run; errorsShown() reads the boxes that Dialogs lists from then on.
    void initTestCase() { Dialogs::setTestMode(true); }
    void init();
    void cleanup();

    void displaysValues_data();
    void displaysValues();
    void parsesTypedText_data();
    void parsesTypedText();

    void formatKinds_data();
    void formatKinds();
    void showsTitlesAndFormattedCells();
    void quantitiesShowAsTurkishNumbersOnOneLine();
    void editThenChangeRowPosts_data();
    void editThenChangeRowPosts();
    void refusedPostKeepsRowAndEdit_data();
    void refusedPostKeepsRowAndEdit();
    void postsOnEnterInLastColumnAndFocusLoss_data();
    void postsOnEnterInLastColumnAndFocusLoss();
    void selectionFollowsDatasetBothWays();
    void followsInsertedAndRemovedRows();
    void keepsTheItemModelContract();
    void countsTheRowsWhenTheResetEnds();
    void screenSuppliesItsOwnCells();
    void showsTheTypedRowWhenAsked();

private:
    // Index into the grid's model, so the column counts by position in the bound specs.
    QModelIndex cell(int row, int column) const { return grid->model()->index(row, column); }
    QLineEdit* openEditor(int row, int column);
    void typeInto(QWidget* w, const QString& text);
    void moveToRow(const QString& how, int row);
    QString stored(const QString& column, int row);

    // Every member is rebuilt by init() and released by cleanup(), so each test function starts on
    // the same three rows.
    std::unique_ptr<TestDb> db;
    std::unique_ptr<Dataset> ds;
    std::unique_ptr<QWidget> window;
    DataGrid* grid = nullptr;
    // A second focus target in the same window; moving focus here is how the tests make the grid
    // or its editor lose focus.
    QLineEdit* otherEdit = nullptr;
    // Database ids in display order, so a grid row number maps to the id that stored() reads.
    QList<int> ids;
};

void DatasetModelTest::init()
{
    // The table is created here rather than taken from the fixture, so columns and rows are
    // exactly those the tests expect.
    db = std::make_unique<TestDb>(QStringLiteral("dsmodel"), TestDb::Content::Empty);
    QVERIFY2(db->ok(), qPrintable(db->error()));
    db->exec(QStringLiteral("create table urun (id int auto_increment primary key, kodu varchar(20), adi varchar(100),"
                            " fiyat decimal(15,4), tarih date, miktar decimal(15,3))"));
    // Row 2 has a null tarih and a negative fiyat with a third decimal, used by the empty-cell and
    // rounding checks.
    db->exec(QStringLiteral("insert into urun (kodu, adi, fiyat, tarih, miktar) values"
                            " ('A1', 'Kalem', 1500.5, '2024-03-05', 5), ('B2', 'Silgi', 2.25, '2024-03-06', 1234.5),"
                            " ('C3', 'Defter', -1234567.125, null, 24)"));
    // The dataset below opens through this connection name, so the connection must exist first.
    db->connect(QStringLiteral("grid"));
    ds = std::make_unique<Dataset>(QStringLiteral("urunquery"));
    ds->setConnectionName(QStringLiteral("grid"));
    ds->setUpdatingTable(QStringLiteral("urun"));
    ds->setDesignSql(QStringLiteral("select id, kodu, adi, fiyat, tarih, miktar from urun order by id"));
    ds->open();
    ids.clear();
    // Walks the open dataset once to record ids; the walk ends at eof, so first() then puts the
    // dataset back on row 0, where every test starts.
    for (ds->first(); !ds->eof(); ds->next())
        ids << int(ds->field(QStringLiteral("id")).asInteger());
    ds->first();

    // Cleared after setup so only dialogs raised by the test itself are counted.
    Dialogs::reset();

    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    grid = new DataGrid;
    otherEdit = new QLineEdit;
    layout->addWidget(grid);
    layout->addWidget(otherEdit);
    grid->bind(ds.get(), Columns);
    window->resize(600, 300);
    window->show();
    // Key clicks and focus moves only reach widgets in an active window, so init fails here rather
    // than in a confusing later check.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    grid->setFocus();
}

void DatasetModelTest::cleanup()
{
    // The window owns the grid, which is bound to the dataset, and the dataset uses the database's
    // connection, so they are released in that order.
    window.reset();
    ds.reset();
    db.reset();
}

void DatasetModelTest::displaysValues_data()
{
    QTest::addColumn<QString>("columnText");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    // Text values such as "1500.5000" are read exactly; the decimal comma and the point as
    // thousands separator are the Turkish layout.
    QTest::newRow("money from exact text") << "f|F|#,##0.00" << QVariant("1500.5000") << "1.500,50";
    // Rounds half away from zero: -1234567.125 to two places gives -1234567.13, grouped as
    // -1.234.567,13.
    QTest::newRow("money rounds half away") << "f|F|#,##0.00" << QVariant(-1234567.125) << "-1.234.567,13";
    QTest::newRow("money from integer") << "f|F|#,##0.00" << QVariant(7) << "7,00";
    QTest::newRow("no grouping") << "f|F|0.00" << QVariant("1500.5") << "1500,50";
    QTest::newRow("whole numbers") << "f|F|#,##0" << QVariant("25000.4900") << "25.000";
    QTest::newRow("money null") << "f|F|#,##0.00" << QVariant() << "";
    // A quantity of 5 read as "5.000" would say five thousand to a Turkish reader.
    QTest::newRow("quantity, whole") << "m|M|#,##0.###" << QVariant("5.000") << "5";
    QTest::newRow("quantity, one decimal") << "m|M|#,##0.###" << QVariant("1234.5000") << "1.234,5";
    QTest::newRow("quantity, rounded to three") << "m|M|#,##0.###" << QVariant("0.1234") << "0,123";
    QTest::newRow("quantity, rounds half away") << "m|M|#,##0.###" << QVariant("-2.0005") << "-2,001";
    // -0.0004 rounds to zero at three places and is shown as "0", without a minus sign.
    QTest::newRow("quantity, below its places") << "m|M|#,##0.###" << QVariant("-0.0004") << "0";
    QTest::newRow("quantity, integer") << "m|M|#,##0.###" << QVariant(24) << "24";
    QTest::newRow("four places") << "f|F|0.0000" << QVariant("12.5") << "12,5000";
    QTest::newRow("four places, no grouping") << "f|F|0.0000" << QVariant("-1234.56789") << "-1234,5679";
    // ".0#" means at least one place and at most two: 2500 keeps one zero, while 2.125 rounds up
    // to 2,13.
    QTest::newRow("one to two places") << "f|F|#,##0.0#" << QVariant("2500") << "2.500,0";
    QTest::newRow("one to two places, two") << "f|F|#,##0.0#" << QVariant("2.125") << "2,13";
    // A value that does not read as a number is shown unchanged rather than blanked.
    QTest::newRow("number in a text field") << "f|F|#,##0.00" << QVariant("abc") << "abc";
    // A format the column does not recognise shows the raw value as it came.
    QTest::newRow("unknown format shows the value") << "f|F|#.##0,00" << QVariant("1500.5000") << "1500.5000";
    QTest::newRow("month name in Turkish") << "d|D|dd MMMM yyyy" << QVariant(QDate(2024, 12, 5)) << "05 Aralık 2024";
    QTest::newRow("date") << "d|D|dd.MM.yyyy" << QVariant(QDate(2024, 3, 5)) << "05.03.2024";
    QTest::newRow("date as text") << "d|D|dd.MM.yyyy" << QVariant("2024-03-05") << "05.03.2024";
    QTest::newRow("date and time as text") << "d|D|dd.MM.yyyy HH:mm" << QVariant("2024-03-05 14:07:00") << "05.03.2024 14:07";
    // What the till, the balance panel and the stock screens show for the values a shop owner reads.
    QTest::newRow("price of four places as money") << "f|F|#,##0.00" << QVariant("12.3500") << "12,35";
    QTest::newRow("subtotal as money") << "f|F|#,##0.00" << QVariant("501.5000") << "501,50";
    QTest::newRow("balance with thousands") << "f|F|#,##0.00" << QVariant("14351.1000") << "14.351,10";
    QTest::newRow("quantity of three quarters") << "m|M|#,##0.###" << QVariant("1.750") << "1,75";
    QTest::newRow("quantity of a half") << "m|M|#,##0.###" << QVariant(93.5) << "93,5";
    // A words format maps stored codes to texts; a code with no entry falls back to the value
    // itself, and a null value shows as empty.
    const QString paid = QStringLiteral("o|Ödeme Durumu|0=Ödenmedi;1=Ödendi");
    QTest::newRow("status paid") << paid << QVariant(1) << "Ödendi";
    QTest::newRow("status open") << paid << QVariant(0) << "Ödenmedi";
    QTest::newRow("status as text") << paid << QVariant("1") << "Ödendi";
    // "0.0000" is matched to code 0, so a decimal column can still carry a status.
    QTest::newRow("status as a decimal") << paid << QVariant("0.0000") << "Ödenmedi";
    QTest::newRow("status without a word") << paid << QVariant(2) << "2";
    QTest::newRow("status null") << paid << QVariant() << "";
    QTest::newRow("plain text") << "t|T|" << QVariant("Kalem") << "Kalem";
    QTest::newRow("no format part") << "t|T" << QVariant(12) << "12";
}

void DatasetModelTest::displaysValues()
{
    QFETCH(QString, columnText);
    QFETCH(QVariant, value);
    // Only the spec and the value decide the text; no grid or dataset is involved.
    QTEST(GridColumn::fromText(columnText).display(value), "shown");
}

void DatasetModelTest::parsesTypedText_data()
{
    QTest::addColumn<QString>("columnText");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");   // empty: taken
    // The refusal text names the column's title, so a different title changes the expected
    // message.
    const QString money = QStringLiteral("\"Fiyat\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).");
    const QString quantity = QStringLiteral("\"Miktarı\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5).");
    QTest::newRow("money") << "f|Fiyat|#,##0.00" << "1.500,50" << QVariant("1500.5000") << "";
    QTest::newRow("money without points") << "f|Fiyat|#,##0.00" << "12,5" << QVariant("12.5000") << "";
    // A blank entry clears the field to null instead of being refused.
    QTest::newRow("money empty is Null") << "f|Fiyat|#,##0.00" << " " << QVariant() << "";
    QTest::newRow("money not a number") << "f|Fiyat|#,##0.00" << "12a" << QVariant() << money;
    // Grouping points must fall every three digits; "1.50,5" breaks that and is refused as a
    // whole.
    QTest::newRow("money bad grouping") << "f|Fiyat|#,##0.00" << "1.50,5" << QVariant() << money;
    QTest::newRow("quantity") << "m|Miktarı|#,##0.###" << "2,5" << QVariant("2.5000") << "";
    QTest::newRow("quantity in letters") << "m|Miktarı|#,##0.###" << "abc" << QVariant() << quantity;
    QTest::newRow("discount in letters") << "i|İskonto|#,##0.##" << "on" << QVariant()
                                         << "\"İskonto\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5).";
    QTest::newRow("date") << "d|Tarih|dd.MM.yyyy" << "07.03.2024" << QVariant(QDate(2024, 3, 7)) << "";
    QTest::newRow("date impossible") << "d|Tarih|dd.MM.yyyy" << "32.01.2024" << QVariant()
                                     << "\"Tarih\" alanına geçerli bir tarih yazınız (örnek: 05.03.2024).";
    const QString paid = QStringLiteral("o|Ödeme Durumu|0=Ödenmedi;1=Ödendi");
    // The word is matched without regard to case and yields its code as text, here "1".
    QTest::newRow("status by its word") << paid << "ödendi" << QVariant("1") << "";
    QTest::newRow("status by its code") << paid << "0" << QVariant("0") << "";
    QTest::newRow("status unknown") << paid << "belki" << QVariant()
                                    << "\"Ödeme Durumu\" alanına şunlardan birini yazınız: Ödenmedi, Ödendi.";
    // Text columns keep surrounding spaces and do not try to read numbers.
    QTest::newRow("text kept as typed") << "t|T|" << " 1.500,50 " << QVariant(" 1.500,50 ") << "";
}

void DatasetModelTest::parsesTypedText()
{
    QFETCH(QString, columnText);
    QFETCH(QString, typed);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    const GridColumn column = GridColumn::fromText(columnText);
    // An empty refusal means the text must be taken, and the parsed value is compared exactly,
    // including its four-place text form.
    if (refusal.isEmpty()) {
        QCOMPARE(column.valueFromText(typed), value);
        return;
    }
    // A refused text must throw std::invalid_argument carrying the message for the user; returning
    // normally fails the row.
    try {
        column.valueFromText(typed);
        QFAIL("the text was taken");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromUtf8(e.what()), refusal);
    }
}

void DatasetModelTest::formatKinds_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<GridColumn::Kind>("kind");
    // The format string doubles as the row name, so each row reports the format it checks.
    for (const char* f : {"#,##0.00", "0.00", "0.0000", "#,##0.###", "#,##0", "0", "0.0#", "#,###,##0.0###"})
        QTest::newRow(f) << QString::fromLatin1(f) << GridColumn::Kind::Number;
    for (const char* f : {"dd.MM.yyyy", "dd.MM.yyyy HH:mm", "HH:mm:ss", "dd/MM/yy", "dd MMMM yyyy dddd"})
        QTest::newRow(f) << QString::fromLatin1(f) << GridColumn::Kind::Date;
    // No format at all is plain text.
    QTest::newRow("empty") << QString() << GridColumn::Kind::Text;
    for (const char* f : {"0=Ödenmedi;1=Ödendi", "1=Aktif", "=Yok;1=Var"})
        QTest::newRow(f) << QString::fromUtf8(f) << GridColumn::Kind::Words;
    // Written the Turkish way round, more places than an amount holds, a point with no places, a typo.
    for (const char* f : {"#.##0,00", "0.00000", "0.", "#,##0.#0", "#,##0.00 TL", "##", "yyyy-MM-ddx", "para", "0=;1=Ödendi", "0=Ödenmedi;"})
        QTest::newRow(f) << QString::fromLatin1(f) << GridColumn::Kind::Unknown;
}

void DatasetModelTest::formatKinds()
{
    QFETCH(QString, format);
    // The "f|F|" prefix is fixed; only the format part decides the kind.
    QTEST(GridColumn::fromText(QStringLiteral("f|F|") + format).kind(), "kind");
}

void DatasetModelTest::showsTitlesAndFormattedCells()
{
    const QAbstractItemModel* m = grid->model();
    QCOMPARE(m->columnCount(), 4);
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->headerData(Adi, Qt::Horizontal).toString(), QStringLiteral("Adı"));
    QCOMPARE(cell(0, Fiyat).data().toString(), QStringLiteral("1.500,50"));
    QCOMPARE(cell(2, Fiyat).data().toString(), QStringLiteral("-1.234.567,13"));
    QCOMPARE(cell(0, Tarih).data().toString(), QStringLiteral("05.03.2024"));
    QCOMPARE(cell(2, Tarih).data().toString(), QString());
    QCOMPARE(cell(1, Adi).data().toString(), QStringLiteral("Silgi"));
    // Numeric columns right-align their text and centre it vertically.
    QCOMPARE(cell(0, Fiyat).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void DatasetModelTest::quantitiesShowAsTurkishNumbersOnOneLine()
{
    // Row 0 gets a long name first, so the narrow column further down has something to cut short.
    ds->edit();
    ds->setValue(QStringLiteral("adi"), QStringLiteral("Kurşun kalem, yumuşak uçlu, altıgen gövdeli, silgili, kutuda on iki"));
    ds->post();
    // Rebinding with an extra spec adds a column at the end; the four Columns specs keep their
    // positions.
    grid->bind(ds.get(), Columns + QStringList{QStringLiteral("miktar|Miktar|#,##0.###")});
    // The new column follows the four Columns specs, so its index is their count, 4.
    const int Miktar = int(Columns.size());
    QCOMPARE(cell(0, Miktar).data().toString(), QStringLiteral("5"));
    QCOMPARE(cell(1, Miktar).data().toString(), QStringLiteral("1.234,5"));
    QCOMPARE(cell(2, Miktar).data().toString(), QStringLiteral("24"));
    QCOMPARE(cell(0, Miktar).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    // Cells stay on one line and cut long text at the right instead of wrapping.
    QVERIFY(!grid->wordWrap());
    QCOMPARE(grid->textElideMode(), Qt::ElideRight);
    grid->setColumnWidth(Adi, 60);
    // The tooltip carries the full text, so a cell narrowed to 60 pixels still shows its whole
    // value on hover.
    QCOMPARE(cell(0, Adi).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Kurşun kalem, yumuşak uçlu, altıgen gövdeli, silgili, kutuda on iki"));
    // The tooltip of a number is its formatted text, not the stored value.
    QCOMPARE(cell(1, Miktar).data(Qt::ToolTipRole).toString(), QStringLiteral("1.234,5"));
    QVERIFY(!cell(2, Tarih).data(Qt::ToolTipRole).isValid());   // nothing to show
}

// Makes the cell current before editing it, then takes the editor from whichever widget has focus;
// callers check for null, which means no line editor opened.
QLineEdit* DatasetModelTest::openEditor(int row, int column)
{
    grid->setFocus();
    grid->setCurrentIndex(cell(row, column));
    grid->edit(cell(row, column));
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

void DatasetModelTest::typeInto(QWidget* w, const QString& text)
{
    // Ctrl+A selects the cell's current text, so the typed text replaces it instead of being added
    // to it.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
}

// As the user does it: a key press where the focus is (an open editor passes Down on to the grid),
// or a click on the row.
void DatasetModelTest::moveToRow(const QString& how, int row)
{
    if (how == QLatin1String("key down"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    else
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell(row, Kodu)).center());
    QTest::qWait(20);   // a refused move re-selects the dataset's row once the click is done
}

QString DatasetModelTest::stored(const QString& column, int row)
{
    // Reads the database directly by id, bypassing the dataset, so it shows only what was actually
    // written.
    return db->scalar(QStringLiteral("select %1 from urun where id=:id").arg(column), {{"id", ids.at(row)}}).toString();
}

void DatasetModelTest::editThenChangeRowPosts_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("dbColumn");
    QTest::addColumn<QString>("stored");
    QTest::newRow("text, key down") << "key down" << int(Adi) << "Kursun kalem" << "adi" << "Kursun kalem";
    // Typed Turkish money is written with the column's four places: 2.750,75 is stored as
    // 2750.7500.
    QTest::newRow("money, click") << "click" << int(Fiyat) << "2.750,75" << "fiyat" << "2750.7500";
    // The typed date is stored in the database's year-first form.
    QTest::newRow("date, click") << "click" << int(Tarih) << "07.03.2024" << "tarih" << "2024-03-07";
}

void DatasetModelTest::editThenChangeRowPosts()
{
    QFETCH(QString, how);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, dbColumn);

    // Every case edits row 0 and then leaves for row 1, which should post the edit on the way.
    QLineEdit* editor = openEditor(0, column);
    QVERIFY(editor);
    typeInto(editor, typed);
    moveToRow(how, 1);

    QVERIFY2(errorsShown().isEmpty(), qPrintable(errorsShown().join('\n')));
    // After a successful post the move goes through, so the dataset and the grid both stand on row
    // 1.
    QCOMPARE(ds->recNo(), 1);
    QCOMPARE(ds->state(), Dataset::State::Browse);
    QTEST(stored(dbColumn, 0), "stored");
    QCOMPARE(grid->currentIndex().row(), 1);
}

void DatasetModelTest::refusedPostKeepsRowAndEdit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("key down") << "key down";
    QTest::newRow("click") << "click";
}

void DatasetModelTest::refusedPostKeepsRowAndEdit()
{
    QFETCH(QString, how);
    // Every post is refused by this hook, with a DbError whose text should reach an error box.
    ds->setBeforePost([](Dataset&) { throw DbError(QStringLiteral("Ürün adı boş geçilemez")); });

    QLineEdit* editor = openEditor(0, Adi);
    QVERIFY(editor);
    typeInto(editor, QStringLiteral("Yeni ad"));
    moveToRow(how, 1);

    // Exactly one box is expected, so the refused move raises the error once.
    QCOMPARE(errorsShown(), QStringList{QStringLiteral("Ürün adı boş geçilemez")});
    // A refused post keeps the dataset on its row in Edit state with the typed value, and the
    // grid's selection snaps back to row 0.
    QCOMPARE(ds->recNo(), 0);
    QCOMPARE(ds->state(), Dataset::State::Edit);
    QCOMPARE(ds->value(QStringLiteral("adi")).toString(), QStringLiteral("Yeni ad"));
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->selectionModel()->selectedRows(), QModelIndexList{cell(0, Kodu)});
    QCOMPARE(cell(0, Adi).data().toString(), QStringLiteral("Yeni ad"));
    // The database still holds the old name, so nothing was written.
    QCOMPARE(stored(QStringLiteral("adi"), 0), QStringLiteral("Kalem"));

    // Once the rule lets it through, the kept edit is what gets written.
    ds->setBeforePost({});
    grid->setFocus();
    moveToRow(how, 1);
    QCOMPARE(ds->recNo(), 1);
    QCOMPARE(stored(QStringLiteral("adi"), 0), QStringLiteral("Yeni ad"));
}

void DatasetModelTest::postsOnEnterInLastColumnAndFocusLoss_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("posted");
    // Adi is the last of the four columns, so only Enter there posts the row; Enter in another
    // column leaves it in Edit.
    QTest::newRow("Enter in the last column's editor") << "editor enter" << int(Adi) << true;
    QTest::newRow("Enter in another column's editor") << "editor enter" << int(Kodu) << false;
    QTest::newRow("Enter on the grid in the last column") << "grid enter" << int(Adi) << true;
    QTest::newRow("Enter on the grid in another column") << "grid enter" << int(Kodu) << false;
    // Losing focus to another widget posts the row from any column.
    QTest::newRow("editor loses focus to another widget") << "editor focus out" << int(Kodu) << true;
    QTest::newRow("grid loses focus to another widget") << "grid focus out" << int(Kodu) << true;
}

void DatasetModelTest::postsOnEnterInLastColumnAndFocusLoss()
{
    QFETCH(QString, action);
    QFETCH(int, column);
    QFETCH(bool, posted);
    // Picks the database field that matches the edited column, so stored() checks the right value
    // before and after.
    const QString field = column == Adi ? QStringLiteral("adi") : QStringLiteral("kodu");
    const QString before = stored(field, 0);

    if (action.startsWith(QLatin1String("editor"))) {
        QLineEdit* editor = openEditor(0, column);
        QVERIFY(editor);
        typeInto(editor, QStringLiteral("X1"));
        if (action.endsWith(QLatin1String("enter")))
            QTest::keyClick(editor, Qt::Key_Return);
        else
            otherEdit->setFocus();
        QCoreApplication::processEvents();   // the delegate commits an Enter through a queued call
    } else {
        grid->setFocus();
        grid->setCurrentIndex(cell(0, column));
        // This path sets the value through the model without an editor, and the model must accept
        // it on a stored row.
        QVERIFY(grid->model()->setData(cell(0, column), QStringLiteral("X1")));
        if (action.endsWith(QLatin1String("enter")))
            QTest::keyClick(grid, Qt::Key_Return);
        else
            otherEdit->setFocus();
    }

    QVERIFY2(errorsShown().isEmpty(), qPrintable(errorsShown().join('\n')));
    // Neither Enter nor a focus change moves off row 0, whether or not it posts.
    QCOMPARE(ds->recNo(), 0);
    QCOMPARE(ds->state(), posted ? Dataset::State::Browse : Dataset::State::Edit);
    QCOMPARE(stored(field, 0), posted ? QStringLiteral("X1") : before);
}

void DatasetModelTest::selectionFollowsDatasetBothWays()
{
    // The dataset moving drives the grid's current row and its single selected row.
    ds->moveTo(2);
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(grid->selectionModel()->selectedRows(), QModelIndexList{cell(2, Kodu)});
    ds->first();
    QCOMPARE(grid->currentIndex().row(), 0);

    // Setting the grid's current cell moves the dataset the other way, to the row that holds B2.
    grid->setCurrentIndex(cell(1, Adi));
    QCOMPARE(ds->recNo(), 1);
    QCOMPARE(ds->value(QStringLiteral("kodu")).toString(), QStringLiteral("B2"));

    ds->refresh();   // stands on the same id again, and so does the grid
    QCOMPARE(ds->recNo(), 1);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->selectionModel()->selectedRows(), QModelIndexList{cell(1, Kodu)});
}

void DatasetModelTest::followsInsertedAndRemovedRows()
{
    // After the post the new row's place comes from the dataset, so the checks use recNo() rather
    // than a fixed row.
    ds->insert();
    ds->setValue(QStringLiteral("kodu"), QStringLiteral("D4"));
    ds->setValue(QStringLiteral("fiyat"), QStringLiteral("10"));
    ds->post();
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(cell(ds->recNo(), Kodu).data().toString(), QStringLiteral("D4"));
    // The "10" stored as fiyat is shown with the money format as 10,00.
    QCOMPARE(cell(ds->recNo(), Fiyat).data().toString(), QStringLiteral("10,00"));
    QCOMPARE(grid->currentIndex().row(), ds->recNo());

    ds->first();
    // Removing row 0 moves the rows up, so B2 becomes the first row and the grid follows the
    // dataset's new row.
    ds->remove();
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(cell(0, Kodu).data().toString(), QStringLiteral("B2"));
    QCOMPARE(grid->currentIndex().row(), ds->recNo());

    // Closing the dataset empties the model.
    ds->close();
    QCOMPARE(grid->model()->rowCount(), 0);
}

// Qt's model tester (fatal on a breach) watches every change of the rows; the counts a view sees when a
// reset is announced, and the rows its header keeps, show that each change is announced before it is made.
// A grid that opts in shows the row being inserted below the stored ones and takes typing into it;
// posting turns it into a stored row, cancelling takes it away, and the model keeps its contract.
void DatasetModelTest::showsTheTypedRowWhenAsked()
{
    // The insert row is a feature of DatasetModel, so the test needs that type and fails if the
    // grid holds another model.
    auto* model = qobject_cast<DatasetModel*>(grid->model());
    QVERIFY(model);
    // The tester checks every change the model announces from here on, and a breach stops the
    // test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ds->insert();
    QCOMPARE(model->rowCount(), 3);   // not asked for: stored rows only, and no typing into a new row
    // Row 3 does not exist while the typed row is hidden, so setData there is refused.
    QVERIFY(!model->setData(cell(3, Kodu), QStringLiteral("X")));
    ds->cancel();

    // Turned on before the insert, so the typed row appears below the three stored rows as row 3.
    model->setInsertRowShown(true);
    ds->insert();
    QCOMPARE(model->rowCount(), 4);
    QVERIFY(model->isInsertRow(3));
    QVERIFY(model->setData(cell(3, Kodu), QStringLiteral("D4")));
    QCOMPARE(cell(3, Kodu).data().toString(), QStringLiteral("D4"));
    // While a row is being inserted, stored rows refuse edits.
    QVERIFY(!model->setData(cell(0, Kodu), QStringLiteral("Z")));   // stored rows wait for the post
    ds->post();
    // The posted row stays at row 3 as an ordinary stored row, so the count stays at 4.
    QCOMPARE(model->rowCount(), 4);
    QVERIFY(!model->isInsertRow(3));
    QCOMPARE(cell(3, Kodu).data().toString(), QStringLiteral("D4"));
    // Reads the newest id from the database, to show that the typed row was written and not just
    // shown.
    QCOMPARE(db->scalar(QStringLiteral("select kodu from urun order by id desc limit 1")).toString(), QStringLiteral("D4"));

    ds->insert();
    // A second insert adds row 4 below the four stored rows, and cancelling it brings the count
    // back to 4.
    QCOMPARE(model->rowCount(), 5);
    ds->cancel();
    QCOMPARE(model->rowCount(), 4);
}

// A reopening's rows are there when its reset ends, where views and the column sizer count them.
void DatasetModelTest::countsTheRowsWhenTheResetEnds()
{
    QAbstractItemModel* model = grid->model();
    QList<int> rowsAtReset;
    // Records the row count at the moment each reset ends.
    connect(model, &QAbstractItemModel::modelReset, this, [&] { rowsAtReset << model->rowCount(); });
    ds->close();
    ds->open();
    // Closing ends its reset with 0 rows and opening ends its reset with all 3 rows.
    QCOMPARE(rowsAtReset, (QList<int>{0, 3}));
    // A refresh also ends with the rows in place.
    ds->refresh();
    QCOMPARE(rowsAtReset.last(), 3);
}

void DatasetModelTest::keepsTheItemModelContract()
{
    QAbstractItemModel* model = grid->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QList<int> rowsWhenResetAnnounced;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [&] { rowsWhenResetAnnounced << model->rowCount(); });
    // The vertical header's count is the number of rows the view has taken in, which checks the
    // view's side of each change.
    const auto viewRows = [this] { return grid->verticalHeader()->count(); };

    ds->close();
    QCOMPARE(viewRows(), 0);
    ds->open();
    QCOMPARE(viewRows(), 3);

    // Insert, edit and remove add no entry to the reset list, so they must reach the view as
    // row-level changes that keep its count right.
    ds->insert();
    ds->setValue(QStringLiteral("kodu"), QStringLiteral("D4"));
    ds->post();
    QCOMPARE(viewRows(), 4);
    ds->edit();
    ds->setValue(QStringLiteral("adi"), QStringLiteral("Cetvel"));
    ds->post();

    ds->first();
    ds->remove();   // A1, from the top
    ds->last();
    ds->remove();   // D4, from the bottom
    QCOMPARE(viewRows(), 2);
    QCOMPARE(cell(0, Kodu).data().toString(), QStringLiteral("B2"));

    const int kodu = ds->fieldIndex(QStringLiteral("kodu"));
    // The filter keeps only rows whose raw kodu is C3, reading by field index so it does not
    // depend on column order.
    ds->setFilter([kodu](const Dataset& d, int row) { return d.rawValue(row, kodu).toString() == QLatin1String("C3"); });
    QCOMPARE(viewRows(), 1);
    ds->refresh();
    ds->clearFilter();
    QCOMPARE(viewRows(), 2);
    QCOMPARE(cell(1, Kodu).data().toString(), QStringLiteral("C3"));

    // Resets are announced by close with 3 rows, open with 0, setFilter with 2, refresh under the
    // filter with 1, and clearFilter with 1. Each count is taken before the change is made.
    QCOMPARE(rowsWhenResetAnnounced, QList<int>({3, 0, 2, 1, 1}));
}

// A computed column and row colours from the screen; everything it does not answer stays the dataset's.
void DatasetModelTest::screenSuppliesItsOwnCells()
{
    // uzunluk is not a field of the query, so without a hook its cells are empty and not editable.
    grid->bind(ds.get(), Columns + QStringList{QStringLiteral("uzunluk|Uzunluk|")});
    const int Uzunluk = int(Columns.size());
    auto* model = grid->datasetModel();
    QCOMPARE(cell(0, Uzunluk).data().toString(), QString());
    QVERIFY(!(model->flags(cell(0, Uzunluk)) & Qt::ItemIsEditable));

    // The hook answers only the roles and cells it knows; returning an empty QVariant leaves the
    // dataset's own display, format and alignment in place.
    model->setCellHook([=](const QModelIndex& i, int role) -> QVariant {
        if (role == Qt::DisplayRole && i.column() == Uzunluk)
            return QString::number(i.sibling(i.row(), Adi).data().toString().size());
        // Colours the whole row whose kodu is B2, which is row 1, in every column.
        if (role == Qt::BackgroundRole && i.sibling(i.row(), Kodu).data().toString() == QLatin1String("B2"))
            return QColor(Qt::red);
        return {};
    });
    QCOMPARE(cell(0, Uzunluk).data().toString(), QStringLiteral("5"));   // "Kalem"
    QCOMPARE(cell(2, Uzunluk).data().toString(), QStringLiteral("6"));   // "Defter"
    QCOMPARE(cell(1, Fiyat).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // Row 0 holds A1, so the hook gives no colour and the dataset supplies none.
    QVERIFY(!cell(0, Fiyat).data(Qt::BackgroundRole).isValid());
    QCOMPARE(cell(1, Fiyat).data().toString(), QStringLiteral("2,25"));
    QCOMPARE(cell(1, Fiyat).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    // The computed cell follows an edit of the row it is worked out from.
    ds->edit();
    ds->setValue(QStringLiteral("adi"), QStringLiteral("Kurşun kalem"));
    // The unposted edit is already visible to the hook: the 12 characters of "Kurşun kalem",
    // counting ş as one.
    QCOMPARE(cell(0, Uzunluk).data().toString(), QStringLiteral("12"));
    // Cancelling drops the edit, so row 0 keeps its stored name.
    ds->cancel();
}

QTEST_MAIN(DatasetModelTest)
#include "tst_datasetmodel.moc"
