/*
 * Runs the program's Statements and Dataset code against a TestDb created fresh for each test
 * function. init builds table t with three names under Turkish collation and opens the connection
 * "program" with the root login; cleanup closes it and drops the database. The helpers wrap the
 * named connection in a new Statements object on each call and send the same SQL text with
 * different values. Changes made behind the program's back, such as killing the session or
 * altering the table, go through db_.
 */
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"
#include "postings/statements.h"
#include "tests/support/testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

// A statement with values is prepared once per session and run again with new values: every run must
// read its own rows, a reconnect under a kept statement must not fail the next action, and a column
// added under a "select *" must be read, not written into the driver's old buffers.
class PreparedStatementsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    const QString conn_ = QStringLiteral("program");

    // Passing false to QSqlDatabase::database returns the named connection without opening it.
    Statements statements() const { return Statements(QSqlDatabase::database(conn_, false)); }
    qlonglong sessionId()
    {
        // connection_id() identifies the server session, so a new value shows the session was
        // replaced.
        return statements().scalar({QStringLiteral("select connection_id()")}).toLongLong();
    }
    QStringList names(const QString& from)
    {
        QStringList out;
        // Every call sends the same text and changes only :ad, so rows at or after "from" come
        // back in collation order.
        for (const Record& r : statements().select({QStringLiteral("select ad from t where ad >= :ad order by ad")},
                                                    {{QStringLiteral("ad"), from}}))
            out << r.text(QStringLiteral("ad"));
        return out;
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("prepared"), TestDb::Content::Empty);
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("create table t (id int auto_increment primary key, ad varchar(10) unique) "
                                 "default charset=utf8mb4 collate=utf8mb4_turkish_ci"));
        db_->exec(QStringLiteral("insert into t (ad) values ('ayva'), ('elma'), ('şeftali')"));
        QString error;
        QVERIFY2(MysqlConnection::open(conn_, db_->rootLogin(), &error), qPrintable(error));
    }
    void cleanup()
    {
        MysqlConnection::close(conn_);
        db_.reset();
    }

    void eachRunReadsItsOwnRows()
    {
        // "b" skips "ayva" and keeps "elma" and "şeftali"; "a" keeps all three.
        QCOMPARE(names(QStringLiteral("b")), (QStringList{QStringLiteral("elma"), QStringLiteral("şeftali")}));
        QCOMPARE(names(QStringLiteral("a")).size(), 3);
        // The two updates have the same text with different values; after them the names are
        // "armut", "şeftali" and "zeytin".
        statements().exec({QStringLiteral("update t set ad = :yeni where ad = :eski")},
                          {{QStringLiteral("yeni"), QStringLiteral("zeytin")}, {QStringLiteral("eski"), QStringLiteral("ayva")}});
        statements().exec({QStringLiteral("update t set ad = :yeni where ad = :eski")},
                          {{QStringLiteral("yeni"), QStringLiteral("armut")}, {QStringLiteral("eski"), QStringLiteral("elma")}});
        QCOMPARE(names(QStringLiteral("a")),
                 (QStringList{QStringLiteral("armut"), QStringLiteral("şeftali"), QStringLiteral("zeytin")}));
        QCOMPARE(names(QStringLiteral("z")), QStringList{QStringLiteral("zeytin")});

        // The same text through a dataset, opened again and again with other values.
        Dataset ds(QStringLiteral("liste"));
        ds.setConnectionName(conn_);
        // Under Turkish order "ş" sorts after "s" and before "t". On armut, şeftali and zeytin,
        // "a" gives 3, "t" gives zeytin alone, and "ş" gives şeftali and zeytin.
        for (const auto& [from, count] : {std::pair{"a", 3}, std::pair{"t", 1}, std::pair{"ş", 2}}) {
            ds.reopen(QStringLiteral("select ad from t where ad >= :ad order by ad"), {{QStringLiteral("ad"), QString::fromUtf8(from)}});
            QCOMPARE(ds.recordCount(), count);
        }
    }

    void aRefusedRunLeavesTheNextOneWorking()
    {
        const QStringList insert{QStringLiteral("insert into t (ad) values (:ad)")};
        statements().insert(insert, {{QStringLiteral("ad"), QStringLiteral("kiraz")}});
        // The unique index on ad refuses the second "kiraz" with a DbError, yet the next run of
        // the same insert must work: 3 rows + kiraz + muz = 5.
        QVERIFY_THROWS_EXCEPTION(DbError, statements().insert(insert, {{QStringLiteral("ad"), QStringLiteral("kiraz")}}));
        statements().insert(insert, {{QStringLiteral("ad"), QStringLiteral("muz")}});
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 5);
    }

    // The session is dropped, or closed and opened again, under the kept statements.
    void theKeptStatementsOutliveTheSession_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("dropped by the server") << true;
        QTest::newRow("closed and opened again") << false;
    }
    void theKeptStatementsOutliveTheSession()
    {
        QFETCH(bool, killed);
        // Running names first means a statement exists before the session changes.
        QCOMPARE(names(QStringLiteral("e")).size(), 2);
        const qlonglong before = sessionId();
        if (killed) {
            // The kill is sent through db_'s own session, so the program's session is dropped from
            // outside.
            db_->exec(QStringLiteral("kill %1").arg(before));
            QVERIFY(MysqlConnection::ensureOpen(conn_));
        } else {
            QSqlDatabase db = QSqlDatabase::database(conn_, false);
            db.close();
            QVERIFY(db.open());
        }
        QVERIFY(sessionId() != before);
        QCOMPARE(names(QStringLiteral("e")).size(), 2);
        // The insert inside a committed Transaction adds "nar", so rows from "e" go from elma and
        // şeftali (2) to 3.
        Transaction t(conn_);
        statements().insert({QStringLiteral("insert into t (ad) values (:ad)")}, {{QStringLiteral("ad"), QStringLiteral("nar")}});
        t.commit();
        QCOMPARE(names(QStringLiteral("e")).size(), 3);
    }

    void aColumnAddedUnderAStarStatementIsRead()
    {
        const QStringList star{QStringLiteral("select * from t where ad = :ad")};
        const QStringList listed{QStringLiteral("select id, ad from t where ad = :ad")};
        const QVariantMap elma{{QStringLiteral("ad"), QStringLiteral("elma")}};
        // Before the change "select *" has no fiyat column.
        QVERIFY(!statements().first(star, elma)->has(QStringLiteral("fiyat")));
        QCOMPARE(statements().first(listed, elma)->text(QStringLiteral("ad")), QStringLiteral("elma"));
        db_->exec(QStringLiteral("alter table t add column fiyat decimal(10,2) not null default 2.50, add column not_ varchar(40)"));
        const auto row = statements().first(star, elma);
        QVERIFY(row->has(QStringLiteral("not_")));
        // The new column's default 2.50 must be read and shown with four decimals, as "2.5000".
        QCOMPARE(row->amount(QStringLiteral("fiyat")).toSql(), QStringLiteral("2.5000"));
        QCOMPARE(statements().first(listed, elma)->text(QStringLiteral("ad")), QStringLiteral("elma"));
    }

    // Another workstation's upgrade widens a column a kept statement names: its rows are read again,
    // prepared anew, instead of failing from then on.
    void aColumnChangedUnderAKeptStatementIsReadAgain()
    {
        const QStringList byId{QStringLiteral("select id, ad from t where id = :id")};
        const QVariantMap first{{QStringLiteral("id"), 1}};
        // Row id 1 is "ayva" from init.
        QCOMPARE(statements().first(byId, first)->text(QStringLiteral("ad")), QStringLiteral("ayva"));
        QCOMPARE(names(QStringLiteral("a")).size(), 3);
        Dataset ds(QStringLiteral("liste"));
        ds.setConnectionName(conn_);
        ds.reopen(QStringLiteral("select id, ad from t where id = :id"), first);

        const QString uzun(150, QLatin1Char('x'));
        // ad grows from 10 to 200 characters, and the 150-character value must come back whole
        // through both Statements and the dataset.
        db_->exec(QStringLiteral("alter table t modify ad varchar(200)"));
        db_->exec(QStringLiteral("update t set ad = :ad where id = 1"), {{"ad", uzun}});
        QCOMPARE(statements().first(byId, first)->text(QStringLiteral("ad")), uzun);
        QCOMPARE(names(QStringLiteral("a")).size(), 3);
        ds.reopen(QStringLiteral("select id, ad from t where id = :id"), first);
        QCOMPARE(ds.value(QStringLiteral("ad")).toString(), uzun);
    }
};

QTEST_MAIN(PreparedStatementsTest)
#include "tst_preparedstatements.moc"
