/*
 * Exercises Dataset on MariaDB and SQLite. The tests cover opening and navigating results, editing
 * rows and posting them to the updating table, hooks around posts and deletes, parameter binding,
 * value checks against columns, and text conversion. Each test builds a Fixture that opens two
 * connections to a fresh database; the dataset works on one and the checks read through the other,
 * so a change counts only once it is stored. Data-driven tests take their backend from backends()
 * or from their own rows; tests that build their Fixture with "mariadb" directly run on that
 * server only. Dataset errors arrive as DbError, which raised() turns into text for comparison.
 */
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "tests/support/testdb.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The DbError text an action raised, or "" when it raised nothing.
template <typename Action>
QString raised(Action&& action)
{
    // Only DbError is caught; any other exception from the action propagates to the test.
    try {
        action();
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

// One database for one test: a MariaDB database of its own, or a SQLite file in a temporary folder.
// The dataset works over `conn`; checks go through a second connection, as another user sees the data.
class Fixture {
public:
    explicit Fixture(const QString& backend)
    {
        // The counter gives every Fixture fresh connection names, such as "ds1" and "ds1_check"
        // for the first one, so a test never picks up a connection registered by an earlier one.
        static int counter = 0;
        conn = u"ds%1"_s.arg(++counter);
        check_ = conn + u"_check"_s;
        if (backend == "sqlite"_L1)
            openSqlite();
        else
            openMariadb();
    }
    // Passing false to database() fetches each connection without reopening it; both names stay
    // registered after being closed.
    ~Fixture()
    {
        for (const QString& c : {conn, check_})
            if (QSqlDatabase::contains(c))
                QSqlDatabase::database(c, false).close();
    }

    bool ok() const { return error.isEmpty(); }

    // Runs on the check connection. Parameter keys are given without the colon and prefixed here.
    // A failing statement is logged and thrown, so a broken setup stops the test instead of
    // leaving it to run over missing data.
    QSqlQuery exec(const QString& sql, const QVariantMap& params = {})
    {
        QSqlQuery q(QSqlDatabase::database(check_, false));
        q.prepare(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        if (!q.exec()) {
            qWarning().noquote() << sql << q.lastError().text();
            throw std::runtime_error(q.lastError().text().toStdString());
        }
        return q;
    }
    QVariant scalar(const QString& sql, const QVariantMap& params = {})
    {
        QSqlQuery q = exec(sql, params);
        // Returns the first column of the first row, or a null QVariant when the query returns no
        // rows.
        return q.next() ? q.value(0) : QVariant();
    }

    // Ahmet/Ankara (1), Mehmet/İzmir (2), Ayşe/İzmir (3).
    void createMusteri()
    {
        // autoId supplies each backend's own auto-increment syntax, so the three rows get ids 1, 2
        // and 3 in insertion order; bakiye is decimal(15,4) and degistiren starts null for the
        // hook tests.
        exec(u"create table musteri (%1, adi varchar(60), sehir varchar(40), bakiye decimal(15,4), degistiren varchar(20))"_s.arg(autoId));
        const struct { QString adi, sehir; int bakiye; } rows[] = {
            {u"Ahmet"_s, u"Ankara"_s, 10}, {u"Mehmet"_s, u"İzmir"_s, 20}, {u"Ayşe"_s, u"İzmir"_s, 30}};
        for (const auto& r : rows)
            exec(u"insert into musteri (adi, sehir, bakiye) values (:a, :s, :b)"_s,
                 {{u"a"_s, r.adi}, {u"s"_s, r.sehir}, {u"b"_s, r.bakiye}});
    }
    // Points the dataset at this fixture's connection with musteri as the table posts write to;
    // tests may pass their own design SQL.
    void design(Dataset& ds, const QString& sql = u"select * from musteri order by id"_s)
    {
        ds.setConnectionName(conn);
        ds.setUpdatingTable(u"musteri"_s);
        ds.setDesignSql(sql);
    }

    // The connection the dataset uses; checks use check_ instead.
    QString conn;
    // Column definition for an auto-increment integer id, filled by openSqlite or openMariadb.
    QString autoId;
    // Open failure text; empty means both connections are usable.
    QString error;

private:
    // Both connections open the same file in the temporary folder, so the check connection sees
    // what conn has written; a failure on either one leaves error non-empty.
    void openSqlite()
    {
        autoId = u"id integer primary key autoincrement"_s;
        for (const QString& c : {conn, check_}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, c);
            db.setDatabaseName(dir_.filePath(u"liste.db"_s));
            if (!db.open())
                error = db.lastError().text();
        }
    }
    void openMariadb()
    {
        autoId = u"id int auto_increment primary key"_s;
        // The TestDb is kept in mysql_ for the fixture's lifetime; its error() decides whether
        // both connection names get connected.
        mysql_ = std::make_unique<TestDb>(u"ds"_s, TestDb::Content::Empty);
        error = mysql_->error();
        if (ok()) {
            mysql_->connect(conn);
            mysql_->connect(check_);
        }
    }

    QString check_;
    // The destructor body closes the connections before members are destroyed, so the SQLite file
    // is no longer open when this folder is removed.
    QTemporaryDir dir_;
    // Stays null for SQLite.
    std::unique_ptr<TestDb> mysql_;
};

// Adds the backend column with one row per server, for tests whose _data slot simply calls this.
void backends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("mariadb") << u"mariadb"_s;
    QTest::newRow("sqlite") << u"sqlite"_s;
}
}

class DatasetTest : public QObject {
    Q_OBJECT
private slots:
    void insertWritesTheRowAndTakesItsId_data() { backends(); }
    void insertWritesTheRowAndTakesItsId()
    {
        QFETCH(QString, backend);
        Fixture f(backend);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.open();
        QSignalSpy inserted(&ds, &Dataset::rowInserted);

        // A new row starts with every value null.
        ds.insert();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        QVERIFY(ds.value(u"adi"_s).isNull());
        ds[u"adi"_s] = u"Çağrı Işıkoğlu"_s;
        // Parsed with a dot for thousands and a comma for decimals, giving 1500.55.
        ds[u"bakiye"_s] = QVariant::fromValue(Amount::parseTurkish(u"1.500,55"_s));
        ds.post();

        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.recordCount(), 4);
        // Rows are counted from zero, so the row appended after three others is at 3, the same
        // index rowInserted reports.
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(0).toInt(), 3);
        const QVariant id = f.scalar(u"select id from musteri where adi = :a"_s, {{u"a"_s, u"Çağrı Işıkoğlu"_s}});
        // The dataset takes the generated id of the inserted row into its id field.
        QCOMPARE(ds.field(u"id"_s).asInteger(), id.toLongLong());
        QCOMPARE(Amount::fromVariant(f.scalar(u"select bakiye from musteri where id = :id"_s, {{u"id"_s, id}})),
                 Amount::parseTurkish(u"1.500,55"_s));
        // A column left unset stays null in storage.
        QVERIFY(f.scalar(u"select sehir from musteri where id = :id"_s, {{u"id"_s, id}}).isNull());
    }

    // Editing an empty dataset starts a new row, as screens do with one-row tables.
    void newRowWithNothingSetTakesTheDefaults_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("byEdit");
        for (const QString& b : {u"mariadb"_s, u"sqlite"_s}) {
            QTest::addRow("%s insert", qPrintable(b)) << b << false;
            QTest::addRow("%s edit on an empty dataset", qPrintable(b)) << b << true;
        }
    }
    void newRowWithNothingSetTakesTheDefaults()
    {
        QFETCH(QString, backend);
        QFETCH(bool, byEdit);
        Fixture f(backend);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        // With "id > 3" no row matches, so edit() meets an empty dataset and, as the state check
        // below shows, starts an insert.
        f.design(ds, byEdit ? u"select * from musteri where id > 3"_s : u"select * from musteri"_s);
        ds.open();
        byEdit ? ds.edit() : ds.insert();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.post();
        // Posting with nothing set still inserts a row, here with adi null.
        QCOMPARE(f.scalar(u"select count(*) from musteri where adi is null"_s).toInt(), 1);
        // Three rows already exist, so the new one gets id 4.
        QCOMPARE(ds.field(u"id"_s).asInteger(), 4);
    }

    void editPostsAndCancelDrops_data() { backends(); }
    void editPostsAndCancelDrops()
    {
        QFETCH(QString, backend);
        Fixture f(backend);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.open();
        // Lowercase "mehmet" finds "Mehmet", so locate ignores case.
        QVERIFY(ds.locate(u"adi"_s, u"mehmet"_s));
        QSignalSpy changed(&ds, &Dataset::rowChanged);

        ds.edit();
        ds[u"sehir"_s] = u"Muğla"_s;
        ds.post();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ds.value(u"sehir"_s).toString(), u"Muğla"_s);
        QCOMPARE(f.scalar(u"select sehir from musteri where id = 2"_s).toString(), u"Muğla"_s);
        QCOMPARE(f.scalar(u"select sehir from musteri where id = 3"_s).toString(), u"İzmir"_s);

        ds.edit();
        ds[u"sehir"_s] = u"Van"_s;
        // Cancelling an edit puts back the last posted value, Muğla, not the value from the first
        // open.
        ds.cancel();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.value(u"sehir"_s).toString(), u"Muğla"_s);

        ds.insert();
        ds[u"adi"_s] = u"Geçici"_s;
        // Cancelling an insert drops the pending row from the dataset and writes nothing.
        ds.cancel();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(f.scalar(u"select count(*) from musteri"_s).toInt(), 3);
        QCOMPARE(f.scalar(u"select sehir from musteri where id = 2"_s).toString(), u"Muğla"_s);
    }

    void removeDeletesAndMovesOn_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("eof");
        for (const QString& b : {u"mariadb"_s, u"sqlite"_s}) {
            // Removing id 2 leaves id 3 current; removing the last row, id 3, steps back to id 2
            // and sets eof.
            QTest::addRow("%s middle row: the next one", qPrintable(b)) << b << 2 << 3 << false;
            QTest::addRow("%s last row: the previous one", qPrintable(b)) << b << 3 << 2 << true;
        }
    }
    void removeDeletesAndMovesOn()
    {
        QFETCH(QString, backend);
        QFETCH(int, removed);
        Fixture f(backend);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.open();
        QVERIFY(ds.locate(u"id"_s, removed));
        QSignalSpy gone(&ds, &Dataset::rowRemoved);

        ds.remove();
        QCOMPARE(f.scalar(u"select count(*) from musteri where id = :id"_s, {{u"id"_s, removed}}).toInt(), 0);
        QCOMPARE(f.scalar(u"select count(*) from musteri"_s).toInt(), 2);
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(gone.count(), 1);
        // QTEST compares against the "current" column of the data row.
        QTEST(int(ds.field(u"id"_s).asInteger()), "current");
        QTEST(ds.eof(), "eof");
    }

    void refreshKeepsTheCurrentRow_data()
    {
        QTest::addColumn<bool>("deleteCurrent");
        QTest::addColumn<QString>("standsOn");
        QTest::newRow("row still there") << false << u"Mehmet Can"_s;
        QTest::newRow("row gone: the first") << true << u"Aaron"_s;
    }
    void refreshKeepsTheCurrentRow()
    {
        QFETCH(bool, deleteCurrent);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        // Sorted by adi, the rows are Ahmet, Ayşe, Mehmet, so id 2 sits at position 2 when
        // located.
        f.design(ds, u"select * from musteri order by adi"_s);
        ds.open();
        QVERIFY(ds.locate(u"id"_s, 2));

        // Aaron sorts first and pushes id 2 to position 3, so keeping the current row must go by
        // the row's key, not its position.
        f.exec(u"insert into musteri (adi) values ('Aaron')"_s);
        f.exec(deleteCurrent ? u"delete from musteri where id = 2"_s : u"update musteri set adi = 'Mehmet Can' where id = 2"_s);
        ds.refresh();

        // Updated: four rows, still on id 2 under its new name. Deleted: three rows, and the
        // dataset falls back to the first one, Aaron.
        QCOMPARE(ds.recordCount(), deleteCurrent ? 3 : 4);
        QTEST(ds.value(u"adi"_s).toString(), "standsOn");
    }

    // One row read again: changed in place, a new one appended, a gone one dropped; the others stay as
    // they were read (another user's change of them shows only at the next refresh) and no reset is
    // announced.
    void reloadRowTouchesOneRow()
    {
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        // With the parameter set to İzmir only ids 2 and 3 are loaded.
        f.design(ds, u"select * from musteri where sehir = :sehir order by id"_s);
        ds.param(u"sehir"_s) = u"İzmir"_s;
        ds.open();
        QSignalSpy resets(&ds, &Dataset::rowsReset), changed(&ds, &Dataset::rowChanged), inserted(&ds, &Dataset::rowInserted),
            removed(&ds, &Dataset::rowRemoved);
        const auto names = [&] {
            QStringList n;
            for (int i = 0; i < ds.recordCount(); ++i)
                n << ds.valueAt(i, ds.fieldIndex(u"adi"_s)).toString();
            return n;
        };

        f.exec(u"update musteri set adi = 'Mehmet Can' where id = 2"_s);
        f.exec(u"update musteri set adi = 'Ayşe Nur' where id = 3"_s);
        // The argument is the id of the row to read again; row 3 keeps its old name even though
        // storage changed it too.
        ds.reloadRow(2);
        QCOMPARE(names(), (QStringList{u"Mehmet Can"_s, u"Ayşe"_s}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ds.value(u"id"_s).toInt(), 2);

        f.exec(u"insert into musteri (adi, sehir) values ('Zeynep', 'İzmir'), ('Ali', 'Ankara')"_s);
        // Id 4 matches the parameter and is appended, and it becomes the current row, as the
        // checks below show.
        ds.reloadRow(4);
        ds.reloadRow(5);   // not one of the dataset's rows
        QCOMPARE(names(), (QStringList{u"Mehmet Can"_s, u"Ayşe"_s, u"Zeynep"_s}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Zeynep"_s);

        f.exec(u"delete from musteri where id = 2"_s);
        // Id 2 is gone from storage, so reading it again removes it from the dataset, with
        // rowRemoved rather than a reset.
        ds.reloadRow(2);
        QCOMPARE(names(), (QStringList{u"Ayşe"_s, u"Zeynep"_s}));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(resets.count(), 0);
        ds.refresh();
        QCOMPARE(names(), (QStringList{u"Ayşe Nur"_s, u"Zeynep"_s}));
    }

    // The SQL is replaced by a join; the post writes only what was set and exists in `musteri`,
    // by the musteri id (the first of two `id` columns), over another user's change of other columns.
    void postWritesOnlyChangedColumnsOfTheTable_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("adi");
        QTest::newRow("name and alias columns")
            << QVariantMap{{u"adi"_s, u"Mehmet Ali"_s}, {u"etiket"_s, u"yazılmaz"_s}, {u"grupadi"_s, u"yazılmaz"_s}}
            << u"Mehmet Ali"_s;
        QTest::newRow("nothing changed") << QVariantMap{} << u"Mehmet"_s;
    }
    void postWritesOnlyChangedColumnsOfTheTable()
    {
        QFETCH(QVariantMap, changes);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        f.exec(u"create table grup (id int primary key, musteri_id int, adi varchar(40))"_s);
        f.exec(u"insert into grup values (100, 2, 'Toptan'), (101, 1, 'Perakende')"_s);
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        // The join brings a second id column from grup; lookup by name takes the first, so "id"
        // still means the musteri id, 2 for Mehmet.
        ds.setSql({u"select m.*, g.id, g.adi as grupadi, concat(m.adi, ' / ', m.sehir) as etiket"_s,
                   u"from musteri m left join grup g on g.musteri_id = m.id"_s, u"order by m.id"_s});
        ds.open();
        QVERIFY(ds.locate(u"adi"_s, u"Mehmet"_s));
        QCOMPARE(ds.value(u"id"_s).toInt(), 2);

        // Another user changes other columns after the dataset read the row; the post must leave
        // them as they are.
        f.exec(u"update musteri set sehir = 'Bursa', bakiye = 99 where id = 2"_s);
        ds.edit();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            ds.setValue(it.key(), it.value());
        ds.post();

        QTEST(f.scalar(u"select adi from musteri where id = 2"_s).toString(), "adi");
        QCOMPARE(f.scalar(u"select sehir from musteri where id = 2"_s).toString(), u"Bursa"_s);
        // Amounts count ten-thousandths, so 99 is 990000 units; bakiye still holds the other
        // user's value.
        QCOMPARE(Amount::fromVariant(f.scalar(u"select bakiye from musteri where id = 2"_s)), Amount::fromUnits(990000));
        QCOMPARE(f.scalar(u"select adi from musteri where id = 1"_s).toString(), u"Ahmet"_s);
        QCOMPARE(f.scalar(u"select count(*) from musteri"_s).toInt(), 3);
        // The grup row is untouched, so the grupadi alias led to no write on grup.
        QCOMPARE(f.scalar(u"select adi from grup where id = 100"_s).toString(), u"Toptan"_s);
    }

    void beforePostRunsOnEveryPost()
    {
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        int calls = 0;
        // The hook runs for the insert and for the edit; calls reaches 2 and both rows carry its
        // value.
        ds.setBeforePost([&calls](Dataset& d) {
            ++calls;
            d.setValue(u"degistiren"_s, u"kural"_s);
        });
        ds.open();

        ds.insert();
        ds[u"adi"_s] = u"Yeni"_s;
        ds.post();
        // first() goes back to Ahmet, id 1, for the edit.
        ds.first();
        ds.edit();
        ds[u"sehir"_s] = u"Rize"_s;
        ds.post();

        QCOMPARE(calls, 2);
        QCOMPARE(f.scalar(u"select group_concat(adi order by id) from musteri where degistiren = 'kural'"_s).toString(),
                 u"Ahmet,Yeni"_s);
    }

    void refusedPostKeepsTheRowInEdit_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("edit") << false;
        QTest::newRow("insert") << true;
    }
    void refusedPostKeepsTheRowInEdit()
    {
        QFETCH(bool, inserting);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.setBeforePost([](Dataset& d) {
            // An inserted row never set adi, and the edit sets it to a null string; both trim to
            // empty and are refused.
            if (d.field(u"adi"_s).asString().trimmed().isEmpty())
                throw DbError(u"Adı boş olamaz."_s);
        });
        ds.open();
        QVERIFY(ds.locate(u"adi"_s, u"Ayşe"_s));
        if (inserting) {
            ds.insert();
        } else {
            ds.edit();
            ds[u"adi"_s] = QString();
        }
        ds[u"sehir"_s] = u"Sinop"_s;

        // The hook's DbError reaches the caller with its own text.
        QCOMPARE(raised([&] { ds.post(); }), u"Adı boş olamaz."_s);
        QCOMPARE(ds.state(), inserting ? Dataset::State::Insert : Dataset::State::Edit);
        QCOMPARE(ds.value(u"sehir"_s).toString(), u"Sinop"_s);
        // The row keeps its change marks, so fixing adi and posting again still writes sehir.
        QVERIFY(ds.isModified(u"sehir"_s));
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(f.scalar(u"select count(*) from musteri where sehir = 'Sinop'"_s).toInt(), 0);
        QCOMPARE(f.scalar(u"select count(*) from musteri"_s).toInt(), 3);

        ds[u"adi"_s] = u"Veli"_s;
        ds.post();
        QCOMPARE(f.scalar(u"select count(*) from musteri where adi = 'Veli' and sehir = 'Sinop'"_s).toInt(), 1);
        // In the edit case Ayşe's row is updated, so the count stays 3; in the insert case a
        // fourth row is added.
        QCOMPARE(f.scalar(u"select count(*) from musteri"_s).toInt(), inserting ? 4 : 3);
    }

    // A wrapper around the post runs the hook and the statement in its own transaction: what it commits is
    // posted, the dataset's signals coming only after it returned; declining writes nothing and shows the
    // row as stored; a refusal after the statement rolls it back and keeps the row in edit.
    void aroundPostHoldsTheWrite_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("wrapper");   // "commit", "decline" or "refuse"
        // Six rows: every wrapper outcome for both an edit and an insert.
        for (const bool inserting : {false, true})
            for (const char* w : {"commit", "decline", "refuse"})
                QTest::newRow(qPrintable(u"%1, %2"_s.arg(inserting ? u"insert"_s : u"edit"_s, QString::fromLatin1(w))))
                    << inserting << QString::fromLatin1(w);
    }
    void aroundPostHoldsTheWrite()
    {
        QFETCH(bool, inserting);
        QFETCH(QString, wrapper);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.setBeforePost([](Dataset& d) { d.setValue(u"degistiren"_s, u"kural"_s); });
        bool insideWrapper = false;
        int signalsInside = 0;
        // Counts signals that arrive while the wrapper is still running; the checks expect none.
        const auto seen = [&] { signalsInside += insideWrapper ? 1 : 0; };
        connect(&ds, &Dataset::rowChanged, this, seen);
        connect(&ds, &Dataset::rowInserted, this, seen);
        connect(&ds, &Dataset::stateChanged, this, seen);
        ds.setAroundPost([&](const Dataset::PostWrite& write) {
            // Returning without calling write() is the decline case, so nothing is written.
            if (wrapper == "decline"_L1)
                return;
            insideWrapper = true;
            // The scope guard clears the flag even when the refusal throws.
            const auto leave = qScopeGuard([&] { insideWrapper = false; });
            // The transaction is on the dataset's own connection, so the statement run by write()
            // falls inside it.
            Transaction t(f.conn);
            write();
            if (wrapper == "refuse"_L1)
                throw DbError(u"Belge kapanmış."_s);
            t.commit();
        });
        ds.open();
        QVERIFY(ds.locate(u"adi"_s, u"Ayşe"_s));
        if (inserting)
            ds.insert();
        else
            ds.edit();
        ds[u"adi"_s] = u"Veli"_s;

        const QString refusal = raised([&] { ds.post(); });
        QCOMPARE(signalsInside, 0);
        // A row counts only with both the typed name and the hook's value, which shows the hook
        // ran inside write().
        const int veli = f.scalar(u"select count(*) from musteri where adi = 'Veli' and degistiren = 'kural'"_s).toInt();
        // Only an insert under a wrapper that commits adds a row.
        QCOMPARE(f.scalar(u"select count(*) from musteri"_s).toInt(), inserting && wrapper == "commit"_L1 ? 4 : 3);
        if (wrapper == "commit"_L1) {
            QCOMPARE(refusal, QString());
            QCOMPARE(veli, 1);
            QCOMPARE(ds.state(), Dataset::State::Browse);
            QCOMPARE(ds.value(u"adi"_s).toString(), u"Veli"_s);
            QCOMPARE(ds.recordCount(), inserting ? 4 : 3);
        } else if (wrapper == "decline"_L1) {
            QCOMPARE(refusal, QString());
            QCOMPARE(veli, 0);
            QCOMPARE(ds.state(), Dataset::State::Browse);
            QCOMPARE(ds.recordCount(), 3);
            QCOMPARE(f.scalar(u"select adi from musteri where id = 3"_s).toString(), u"Ayşe"_s);
            // In the edit case the dataset shows Ayşe again, the stored value, rather than the
            // typed name.
            if (!inserting)
                QCOMPARE(ds.value(u"adi"_s).toString(), u"Ayşe"_s);
        } else {
            QCOMPARE(refusal, u"Belge kapanmış."_s);
            QCOMPARE(veli, 0);
            QCOMPARE(ds.state(), inserting ? Dataset::State::Insert : Dataset::State::Edit);
            QCOMPARE(ds.value(u"adi"_s).toString(), u"Veli"_s);
        }
    }

    // Checked against the column before the statement: a refusal names the box, writes nothing and keeps
    // the row in edit; an emptied number is written as Null, or 0 where the column takes no Null.
    void postChecksValuesAgainstTheirColumns_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");   // the column as text afterwards, "NULL" for Null
        // Sixty copies of one non-ASCII character fit varchar(60), so the limit is counted in
        // characters.
        QTest::newRow("text fits") << "adi" << QVariant(QString(60, QChar(0x015e))) << "" << QString(60, QChar(0x015e));
        // The message uses the caption "Adı" although it was set under "ADI", so captions are
        // matched without regard to case.
        QTest::newRow("text one too long") << "adi" << QVariant(QString(61, u'a')) << "\"Adı\" alanı en fazla 60 karakter olabilir." << "";
        // decimal(15,4) holds eleven digits before the point, so 99999999999.9999 is the largest
        // value that fits.
        QTest::newRow("amount fits") << "bakiye" << QVariant::fromValue(Amount::parseTurkish(u"99.999.999.999,9999"_s)) << ""
                                     << "99999999999.9999";
        QTest::newRow("amount past the column") << "bakiye" << QVariant::fromValue(Amount::parseTurkish(u"100.000.000.000"_s))
                                                << "\"Bakiye\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz."
                                                << "";
        QTest::newRow("amount text past an Amount") << "bakiye" << QVariant(u"99999999999999999999"_s)
                                                    << "\"Bakiye\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz."
                                                    << "";
        // adet has no caption, so the message names the column as is; the value exceeds the int
        // range.
        QTest::newRow("quantity past int") << "adet" << QVariant(u"99999999999"_s)
                                           << "\"adet\" alanına -2.147.483.648 ile 2.147.483.647 arasında bir değer giriniz." << "";
        QTest::newRow("quantity not a number") << "adet" << QVariant(u"12a"_s) << "\"adet\" alanına bir tam sayı yazınız (örnek: 1 veya 12)." << "";
        QTest::newRow("quantity with a fraction") << "adet" << QVariant(u"1.5"_s) << "\"adet\" alanına bir tam sayı yazınız (örnek: 1 veya 12)." << "";
        // Surrounding spaces are trimmed before checking.
        QTest::newRow("quantity fits") << "adet" << QVariant(u" 2147483647 "_s) << "" << "2147483647";
        QTest::newRow("amount not a number") << "bakiye" << QVariant(u"1,5"_s) << "\"Bakiye\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5)." << "";
        // A nullable int column that is cleared gets NULL, not its default of 3.
        QTest::newRow("cleared int becomes Null") << "ustgrup" << QVariant(u""_s) << "" << "NULL";
        // A cleared NOT NULL int gets 0, not the column default of 7.
        QTest::newRow("cleared not-null int becomes 0") << "adet" << QVariant(u"  "_s) << "" << "0";
        QTest::newRow("cleared decimal becomes Null") << "bakiye" << QVariant(u""_s) << "" << "NULL";
    }
    void postChecksValuesAgainstTheirColumns()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        // adet is NOT NULL with default 7 and ustgrup is nullable with default 3, so the row with
        // id 1 starts with 7 and 3.
        f.exec(u"alter table musteri add column adet int not null default 7, add column ustgrup int default 3"_s);
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.setFieldCaption(u"ADI"_s, u"Adı"_s);
        ds.setFieldCaption(u"bakiye"_s, u"Bakiye"_s);
        ds.open();
        ds.edit();
        ds[field] = value;

        QCOMPARE(raised([&] { ds.post(); }), refusal);
        // coalesce turns a stored NULL into the text "NULL"; the field name comes from the data
        // rows and is spliced into the SQL.
        const QString column = f.scalar(u"select coalesce(%1, 'NULL') from musteri where id = 1"_s.arg(field)).toString();
        if (refusal.isEmpty()) {
            QCOMPARE(column, stored);
            QCOMPARE(ds.state(), Dataset::State::Browse);
            QCOMPARE(ds.value(field).isNull(), stored == "NULL"_L1);
        } else {
            QCOMPARE(ds.state(), Dataset::State::Edit);
            QVERIFY(ds.isModified(field));   // the typed value stays for the user to mend
            // The row with id 1 is exactly as created; bakiye 10 reads back as "10.0000" at four
            // decimal places.
            QCOMPARE(f.scalar(u"select concat(adi, '|', coalesce(bakiye, ''), '|', adet, '|', ustgrup) from musteri where id = 1"_s)
                         .toString(),
                     u"Ahmet|10.0000|7|3"_s);
        }
    }

    // A refusing before-delete hook keeps the row, stored and listed; an accepting one lets it go.
    void refusedDeleteKeepsTheRow()
    {
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.setBeforeDelete([](Dataset& d) {
            if (d.value(u"adi"_s).toString() == u"Ayşe"_s)
                throw DbError(u"Kullanımda; silinemez."_s);
        });
        ds.open();
        QVERIFY(ds.locate(u"adi"_s, u"Ayşe"_s));
        // The hook refuses only Ayşe, so the refusal keeps her row; the accepted delete below
        // removes Ahmet.
        QCOMPARE(raised([&] { ds.remove(); }), u"Kullanımda; silinemez."_s);
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Ayşe"_s);
        QCOMPARE(f.scalar(u"select count(*) from musteri"_s).toInt(), 3);
        QVERIFY(ds.locate(u"adi"_s, u"Ahmet"_s));
        ds.remove();
        QCOMPARE(f.scalar(u"select count(*) from musteri"_s).toInt(), 2);
    }

    void duplicateColumnNamesFirstWins_data() { backends(); }
    void duplicateColumnNamesFirstWins()
    {
        QFETCH(QString, backend);
        Fixture f(backend);
        QVERIFY2(f.ok(), qPrintable(f.error));
        Dataset ds(u"q"_s);
        ds.setConnectionName(f.conn);
        // Two columns differ only in case; both are kept as fields, but lookup ignores case and
        // finds the first.
        ds.setSql(u"select 1 as kod, 2 as KOD, 'x' as Ad"_s);
        ds.open();
        QCOMPARE(ds.fieldCount(), 3);
        // The second column keeps the name as written, KOD.
        QCOMPARE(ds.fieldNames().at(1), u"KOD"_s);
        QCOMPARE(ds.value(u"Kod"_s).toInt(), 1);
        QCOMPARE(ds.value(u"KOD"_s).toInt(), 1);
        QCOMPARE(ds.value(u"aD"_s).toString(), u"x"_s);
        // An unknown field raises an error that names it.
        QVERIFY(raised([&] { ds.value(u"yok"_s); }).contains(u"yok"_s));
    }

    // List fillers read one column of the visible rows; the current row stays where the screen put it.
    void columnTextsKeepTheCurrentRow_data() { backends(); }
    void columnTextsKeepTheCurrentRow()
    {
        QFETCH(QString, backend);
        Fixture f(backend);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.exec(u"create table depo (id integer primary key, adi varchar(20), durum varchar(10))"_s);
        f.exec(u"insert into depo values (1, 'MERKEZ', 'AKTİF'), (2, null, 'PASİF'), (3, 'Şube', 'AKTİF')"_s);
        Dataset ds(u"q"_s);
        ds.setConnectionName(f.conn);
        ds.setSql(u"select * from depo order by id"_s);
        ds.open();
        // Moves to row 1 so the check below can show the current row does not move.
        ds.next();
        // The null adi of row 2 comes back as a null QString in its place.
        QCOMPARE(ds.columnTexts(u"ADI"_s), QStringList({u"MERKEZ"_s, QString(), u"Şube"_s}));
        QCOMPARE(ds.recNo(), 1);
        // rawValue reads by underlying row index, so the filter sees every row, including those it
        // hides.
        ds.setFilter([](const Dataset& d, int row) { return d.rawValue(row, d.fieldIndex(u"durum"_s)) == u"AKTİF"_s; });
        // Only the rows passing the filter are read; row 2, PASİF, is left out.
        QCOMPARE(ds.columnTexts(u"adi"_s), QStringList({u"MERKEZ"_s, u"Şube"_s}));
        QVERIFY(raised([&] { ds.columnTexts(u"yok"_s); }).contains(u"yok"_s));
    }

    void allFieldsAsText_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("text");
        QTest::newRow("int") << u"sayi"_s << QVariant(u"42"_s);
        QTest::newRow("decimal") << u"tutar"_s << QVariant(u"12.5000"_s);
        QTest::newRow("date") << u"tarih"_s << QVariant(u"2024-03-05"_s);
        QTest::newRow("datetime") << u"zaman"_s << QVariant(u"2024-03-05 14:30:00"_s);
        // The stored value ends in .250; that fraction is dropped, and the year keeps four digits.
        QTest::newRow("datetime at midnight, fraction dropped") << u"gece"_s << QVariant(u"0987-12-31 00:00:09"_s);
        QTest::newRow("early date") << u"eski"_s << QVariant(u"0099-01-02"_s);
        QTest::newRow("time") << u"saat"_s << QVariant(u"07:05:09"_s);
        QTest::newRow("varchar") << u"ad"_s << QVariant(u"Şule"_s);
        // A NULL stays null rather than becoming an empty string.
        QTest::newRow("null stays null") << u"bos"_s << QVariant();
    }
    void allFieldsAsText()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, text);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.exec(u"create table deger (sayi int, tutar decimal(15,4), tarih date, zaman datetime, ad varchar(20), bos int, "
               "gece datetime(3), eski date, saat time)"_s);
        f.exec(u"insert into deger values (42, 12.5, '2024-03-05', '2024-03-05 14:30:00', 'Şule', null, "
               "'0987-12-31 00:00:09.250', '0099-01-02', '07:05:09')"_s);
        Dataset ds(u"cariquery"_s);
        ds.setConnectionName(f.conn);
        ds.setAllFieldsAsText(true);
        ds.setSql(u"select * from deger"_s);
        ds.open();

        const QVariant v = ds.value(column);
        QCOMPARE(v.isNull(), text.isNull());
        if (!text.isNull()) {
            // Every non-null value comes back as a QString, whatever the column type.
            QCOMPARE(v.metaType(), QMetaType::fromType<QString>());
            QCOMPARE(v.toString(), text.toString());
        }
    }

    void clientSideFilter()
    {
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.open();
        QSignalSpy reset(&ds, &Dataset::rowsReset);
        // The index is taken once and captured by the filter, which then reads rows by position.
        const int sehir = ds.fieldIndex(u"sehir"_s);

        // Setting a filter announces one reset and moves to the first visible row, Mehmet.
        ds.setFilter([sehir](const Dataset& d, int row) { return d.rawValue(row, sehir).toString() == u"İzmir"_s; });
        QCOMPARE(reset.count(), 1);
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Mehmet"_s);
        ds.next();
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Ayşe"_s);
        // Stepping past the last visible row sets eof but leaves Ayşe current.
        ds.next();
        QVERIFY(ds.eof());
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Ayşe"_s);
        // locate searches only the visible rows.
        QVERIFY(!ds.locate(u"adi"_s, u"Ahmet"_s));

        ds.clearFilter();
        QCOMPARE(reset.count(), 2);
        QCOMPARE(ds.recordCount(), 3);
        QVERIFY(ds.locate(u"adi"_s, u"Ahmet"_s));
    }

    void navigationSetsEofAndBof()
    {
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"musteriquery"_s);
        f.design(ds, u"select * from musteri where id > :ilk order by id"_s);
        QSignalSpy scrolled(&ds, &Dataset::afterScroll);
        // No row has an id above 3, so the dataset opens empty.
        ds.param(u"ilk"_s) = 3;
        ds.open();
        QCOMPARE(scrolled.count(), 1);
        QVERIFY(ds.eof() && ds.bof());
        // An empty dataset is at both eof and bof, has no current row (recNo -1), and reads null
        // values.
        QCOMPARE(ds.recNo(), -1);
        QVERIFY(ds.value(u"adi"_s).isNull());
        ds.next();
        QVERIFY(ds.eof() && ds.bof());

        ds.param(u"ilk"_s) = 0;
        // Reopening with the new parameter value loads all three rows.
        ds.open();
        QVERIFY(ds.bof() && !ds.eof());
        ds.next();
        ds.next();
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Ayşe"_s);
        QVERIFY(!ds.eof() && !ds.bof());
        ds.next();
        QVERIFY(ds.eof());
        // At eof the current row is still the last one, index 2.
        QCOMPARE(ds.recNo(), 2);
        ds.prior();
        QVERIFY(!ds.eof());
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Mehmet"_s);
        ds.first();
        ds.prior();
        QVERIFY(ds.bof());
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Ahmet"_s);
        ds.last();
        QVERIFY(ds.eof());
        QCOMPARE(ds.value(u"adi"_s).toString(), u"Ayşe"_s);
        // Seven is consistent with one signal per open and per step that changes the row: two
        // opens plus next, next, prior, first and last. The steps that stay at eof or bof, and the
        // next on the empty dataset, add none.
        QCOMPARE(scrolled.count(), 7);
    }

    // Values go in bound, never spliced: quotes, backslashes and ":name" inside a literal stay as they are.
    void parametersRoundTrip_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("value");
        for (const QString& b : {u"mariadb"_s, u"sqlite"_s}) {
            QTest::addRow("%s quotes", qPrintable(b)) << b << u"Ali'nin \"dükkan\""_s;
            QTest::addRow("%s backslash", qPrintable(b)) << b << u"C:\\yedek\\'"_s;
            QTest::addRow("%s placeholder text", qPrintable(b)) << b << u":ad"_s;
            QTest::addRow("%s turkish", qPrintable(b)) << b << u"ĞÜŞİÖÇ ğüşıöç"_s;
        }
    }
    void parametersRoundTrip()
    {
        QFETCH(QString, backend);
        QFETCH(QString, value);
        Fixture f(backend);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.exec(u"create table kayit (%1, ad varchar(60))"_s.arg(f.autoId));
        Dataset ds(u"islemquery"_s);
        ds.setConnectionName(f.conn);
        ds.setSql(u"insert into kayit (ad) values (:ad)"_s);
        ds.param(u"ad"_s) = value;
        // exec() returns the number of rows the statement affected.
        QCOMPARE(ds.exec(), 1);
        QCOMPARE(f.scalar(u"select ad from kayit"_s).toString(), value);

        // ":ad" inside quotes is literal text, while :AD and :ad are both bound from the one
        // parameter "ad", so parameter names ignore case.
        ds.setSql({u"select ad, ':ad' as tek, \":ad\" as cift from kayit"_s, u"where ad = :AD and :ad = ad"_s});
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(u"ad"_s).toString(), value);
        QCOMPARE(ds.value(u"tek"_s).toString(), u":ad"_s);
        QCOMPARE(ds.value(u"cift"_s).toString(), u":ad"_s);

        // Closing and reopening keeps the parameter values.
        ds.close();
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        ds.clearParams();
        // With the parameters cleared, opening raises an error that names the unbound placeholder
        // as written.
        QVERIFY(raised([&] { ds.open(); }).contains(u":AD"_s));
    }

    void multiStatementsDeliverTheirRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("b");
        // Whichever position the SELECT takes among the statements, its row is the one the dataset
        // delivers.
        QTest::newRow("set, then select") << u"SET @a:=1; SELECT @a + 1 AS b"_s << 2;
        QTest::newRow("select, then set") << u"SELECT 5 AS b; SET @a:=1"_s << 5;
    }
    void multiStatementsDeliverTheirRows()
    {
        QFETCH(QString, sql);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        Dataset ds(u"q"_s);
        ds.setConnectionName(f.conn);
        ds.setSql(sql);
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        QTEST(ds.value(u"b"_s).toInt(), "b");
    }

    // Each failure raises with the server's words, and the connection stays usable afterwards.
    void failingStatementsRaise_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing table") << true << u"select * from yok_tablo"_s << u"yok_tablo"_s;
        QTest::newRow("syntax") << true << u"select from where"_s << u"syntax"_s;
        QTest::newRow("no result set") << true << u"SET @a:=1"_s << u"kayıt döndürmedi"_s;
        QTest::newRow("later statement") << true << u"SELECT 1 AS b; SELECT * FROM yok_tablo"_s << u"yok_tablo"_s;
        QTest::newRow("unset parameter") << true << u"select :hic as b"_s << u":hic"_s;
        QTest::newRow("exec missing table") << false << u"update yok_tablo set a = 1"_s << u"yok_tablo"_s;
        QTest::newRow("exec later statement") << false << u"SET @a:=1; UPDATE yok_tablo SET a = 1"_s << u"yok_tablo"_s;
        QTest::newRow("exec duplicate key") << false << u"insert into kayit (id) values (1)"_s << u"Duplicate"_s;
    }
    void failingStatementsRaise()
    {
        QFETCH(bool, open);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.exec(u"create table kayit (id int primary key)"_s);
        f.exec(u"insert into kayit values (1)"_s);
        Dataset ds(u"q"_s);
        ds.setConnectionName(f.conn);
        ds.setSql(sql);

        // Each data row chooses between open() and exec(); void() makes both branches of the
        // conditional the same type.
        const QString error = raised([&] { open ? ds.open() : void(ds.exec()); });
        QVERIFY2(error.contains(message), qPrintable(error));
        // A failed open or exec leaves the dataset closed.
        QVERIFY(!ds.isOpen());
        // The same dataset and connection run a new statement at once.
        ds.setSql(u"select 7 as b"_s);
        ds.open();
        QCOMPARE(ds.value(u"b"_s).toInt(), 7);
    }

    void decimalIsExact_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("text protocol") << u"select * from hesap where id = 1"_s;
        QTest::newRow("prepared") << u"select * from hesap where id = :id"_s;
    }
    void decimalIsExact()
    {
        QFETCH(QString, sql);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.exec(u"create table hesap (id int primary key, tutar decimal(15,4))"_s);
        f.exec(u"insert into hesap values (1, 99999999999.9999)"_s);
        Dataset ds(u"hesapquery"_s);
        ds.setConnectionName(f.conn);
        ds.setUpdatingTable(u"hesap"_s);
        ds.setSql(sql);
        // The text-protocol row has no placeholder, yet setting id is accepted.
        ds.param(u"id"_s) = 1;
        ds.open();

        QCOMPARE(ds.value(u"tutar"_s).toString(), u"99999999999.9999"_s);
        // Units are ten-thousandths, so 99999999999.9999 is 999999999999999 units, held exactly.
        QCOMPARE(ds.field(u"tutar"_s).asAmount().units(), Q_INT64_C(999999999999999));
        // QCOMPARE on doubles is fuzzy, so the nearest double is accepted for the float reading.
        QCOMPARE(ds.field(u"tutar"_s).asFloat(), 99999999999.9999);

        ds.edit();
        ds[u"tutar"_s] = QVariant::fromValue(Amount::parseTurkish(u"12.345.678.901,2345"_s));
        ds.post();
        // Cast to char, the stored decimal is read as text, with no double conversion on the way.
        QCOMPARE(f.scalar(u"select cast(tutar as char) from hesap"_s).toString(), u"12345678901.2345"_s);
        QCOMPARE(ds.field(u"tutar"_s).asAmount().toSql(), u"12345678901.2345"_s);

        ds.setSql(u"update hesap set tutar = tutar + :ek where id = :id"_s);
        // Adding one ten-thousandth, bound as an Amount, moves .2345 exactly to .2346.
        ds.param(u"ek"_s) = QVariant::fromValue(Amount::parseTurkish(u"0,0001"_s));
        QCOMPARE(ds.exec(), 1);
        QCOMPARE(f.scalar(u"select cast(tutar as char) from hesap"_s).toString(), u"12345678901.2346"_s);
    }

    // Text compares as the Turkish collation does: I/ı and İ/i are pairs.
    void locateIgnoresTurkishCase_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("found");
        QTest::newRow("upper dotless") << u"HIZLI SATIŞ"_s << u"Hızlı Satış"_s;
        QTest::newRow("dotted capital") << u"istanbul"_s << u"İSTANBUL"_s;
        QTest::newRow("dotless small") << u"ısparta"_s << u"Isparta"_s;
        QTest::newRow("I is not İ") << u"ISTANBUL"_s << QString();
        QTest::newRow("i is not I") << u"isparta"_s << QString();
    }
    void locateIgnoresTurkishCase()
    {
        QFETCH(QString, search);
        QFETCH(QString, found);
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        // These rows get ids 4 to 6 after the three customers; the dataset still opens on Ahmet.
        for (const QString& adi : {u"Hızlı Satış"_s, u"İSTANBUL"_s, u"Isparta"_s})
            f.exec(u"insert into musteri (adi) values (:a)"_s, {{u"a"_s, adi}});
        Dataset ds(u"musteriquery"_s);
        f.design(ds);
        ds.open();

        QCOMPARE(ds.locate(u"adi"_s, search), !found.isEmpty());
        // A failed locate leaves the current row on Ahmet.
        QCOMPARE(ds.value(u"adi"_s).toString(), found.isEmpty() ? u"Ahmet"_s : found);
    }

    void refusesWhatItCannotDo()
    {
        Fixture f(u"mariadb"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        f.createMusteri();
        Dataset ds(u"raporquery"_s);
        // Only SQL is set later and no updating table, so the dataset can read but cannot write.
        ds.setConnectionName(f.conn);
        QVERIFY(raised([&] { ds.value(u"adi"_s); }).contains(u"açık değil"_s));
        ds.setSql(u"select * from musteri order by id"_s);
        ds.open();

        // A browsing dataset refuses setValue.
        QVERIFY(raised([&] { ds.setValue(u"adi"_s, u"x"_s); }).contains(u"düzenleme ya da ekleme modunda değil"_s));
        QVERIFY(raised([&] { ds.remove(); }).contains(u"güncellenecek tablo"_s));
        ds.edit();
        ds[u"adi"_s] = u"Yazılmaz"_s;
        // Moving away from an edit with unposted changes is refused.
        QVERIFY(raised([&] { ds.next(); }).contains(u"önce kaydedin"_s));
        // The post is refused for lack of an updating table, and the row stays in Edit.
        QVERIFY(raised([&] { ds.post(); }).contains(u"güncellenecek tablo"_s));
        QCOMPARE(ds.state(), Dataset::State::Edit);
        // Closing drops the pending edit, so the typed value is never written.
        ds.close();
        QCOMPARE(ds.state(), Dataset::State::Inactive);
        QCOMPARE(f.scalar(u"select count(*) from musteri where adi = 'Yazılmaz'"_s).toInt(), 0);
    }
};

QTEST_MAIN(DatasetTest)
#include "tst_dataset.moc"
