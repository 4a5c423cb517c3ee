#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/postingretry.h"
#include "postings/refusal.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

// A form's posting step on the real server: a posting that meets a lock another workstation holds
// (a lock wait that runs out at once here) or is chosen as a deadlock's victim is rolled back and run
// once more; a second such failure is told in Turkish, and nothing of either try stays.
class PostingRetryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    Session session_;
    int tries_ = 0;

    // One try of the posting: a row of its own, then the customer's row under lock.
    void posting(const Session& s)
    {
        ++tries_;
        const Statements st(s);
        st.exec({QStringLiteral("insert into kasa (aciklama) values (:a)")}, {{QStringLiteral("a"), QStringLiteral("deneme %1").arg(tries_)}});
        st.select({QStringLiteral("select id from cari where id=1 for update")});
    }

    QStringList written()
    {
        QStringList out;
        for (const QStringList& r : rowsOf(QSqlDatabase::database(Conn), QStringLiteral("select aciklama from kasa order by id")))
            out << r.first();
        return out;
    }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("postingretry"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("insert into cari (id, cari_adi) values (1, 'Ali')"));
    }
    void cleanupTestCase() { db_.reset(); }
    void init()
    {
        db_->exec(QStringLiteral("delete from kasa"));
        db_->connect(Conn);
        // A lock held by another workstation fails the statement at once instead of after 50 seconds.
        Statements(QSqlDatabase::database(Conn)).exec({QStringLiteral("set session innodb_lock_wait_timeout=0")});
        session_ = Session::at(Conn, 7, Now);
        tries_ = 0;
    }

    void lockHeldElsewhere_data()
    {
        QTest::addColumn<int>("heldFor");      // tries that meet the other workstation's lock
        QTest::addColumn<bool>("inOuter");     // the posting runs inside a transaction already open
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("error");    // empty: committed
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("free") << 0 << false << 1 << QString() << QStringList{"deneme 1"};
        QTest::newRow("released before the second try") << 1 << false << 2 << QString() << QStringList{"deneme 2"};
        QTest::newRow("held for both tries") << 2 << false << 2 << lockConflictMessage() << QStringList{};
        // Only the outermost transaction can start again: the server's words go up to its owner.
        QTest::newRow("inside an open transaction") << 1 << true << 1 << QStringLiteral("Lock wait timeout exceeded; try restarting transaction")
                                                    << QStringList{};
    }
    void lockHeldElsewhere()
    {
        QFETCH(int, heldFor);
        QFETCH(bool, inOuter);
        QFETCH(int, tries);
        QFETCH(QString, error);
        QFETCH(QStringList, rows);
        QSqlDatabase other = db_->connect(QStringLiteral("other"));
        QVERIFY(other.transaction());
        if (heldFor > 0)
            Statements(other).select({QStringLiteral("select id from cari where id=1 for update")});
        QString raised;
        int code = 0;
        try {
            std::optional<Transaction> outer;
            if (inOuter)
                outer.emplace(Conn);
            postRetryingLockConflicts(session_, [&](const Session& s) {
                if (tries_ == heldFor)
                    other.rollback();   // the other workstation's posting ends
                posting(s);
            });
            if (outer)
                outer->commit();
        } catch (const DbError& e) {
            raised = e.text();
            code = e.code();
        }
        other.rollback();
        QCOMPARE(raised, error);
        QCOMPARE(code, error.isEmpty() ? 0 : 1205);
        QCOMPARE(tries_, tries);
        QCOMPARE(written(), rows);
        QVERIFY(!Transaction::active(Conn));
    }

    // What the server reports is told apart by its number: only a lock conflict starts the posting again.
    void otherFailuresGoUpAsTheyCame_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("error");
        QTest::newRow("deadlock twice") << 1213 << 2 << lockConflictMessage();
        QTest::newRow("duplicate key") << 1062 << 1 << QStringLiteral("sunucu");
        QTest::newRow("refused") << -1 << 1 << QStringLiteral("reddedildi");
    }
    void otherFailuresGoUpAsTheyCame()
    {
        QFETCH(int, code);
        QFETCH(int, tries);
        QFETCH(QString, error);
        QString raised;
        try {
            postRetryingLockConflicts(session_, [&](const Session& s) {
                posting(s);
                if (code < 0)
                    throw PostingRefused(QStringLiteral("reddedildi"));
                throw DbError(QStringLiteral("sunucu"), code);
            });
        } catch (const DbError& e) {
            raised = e.text();
        } catch (const PostingRefused& e) {
            raised = e.text();
        }
        QCOMPARE(raised, error);
        QCOMPARE(tries_, tries);
        QCOMPARE(written(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(PostingRetryTest)
#include "tst_postingretry.moc"
