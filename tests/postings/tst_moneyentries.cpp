/*
 * Checks the posting of cash rows (kasa) and bank rows (bankahareketleri) through postCashEntry,
 * postBankEntry and their edit calls, with no window, by reading every written column back as
 * text. initTestCase builds the test database once and snapshots its rows. init restores that
 * snapshot before each test, reconnects on Conn and makes a session for user 7 at a fixed time, so
 * each test starts from the same rows. The data-driven tests run once per direction or table.
 * cleanup drops the "ariza" fault trigger that failingStampLeavesNothing installs, so it cannot
 * fire in a later test.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/moneyentries.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using PostingFixture::Conn;
using PostingFixture::faultTrigger;
using PostingFixture::Null;
using PostingFixture::rowsOf;

namespace {
// The session time of init, 5 March 2024 09:05:07, in the text form the stamp columns are read
// back as; kayittarihi and degistirmetarihi are both compared to it.
const QString Stamp = QStringLiteral("05.03.2024 09:05:07");

// Fields in the order the expected rows list them: 2 lands in kasa or bankaid, then aciklama,
// evrakno, the amount, the date, ggtur and the direction, which becomes islem or islemturu.
MoneyEntry entry(const QString& direction, const QString& amount)
{
    // parseTurkish reads "." as the thousands mark and "," as the decimal mark, so "1.500,5" is
    // 1500.5 and "300" is 300.
    return {2, QStringLiteral("Kira ödemesi"), QStringLiteral("A-12"), Amount::parseTurkish(amount), QDate(2024, 2, 29),
            QStringLiteral("KİRA"), direction};
}
}

// The cash and bank entries of their forms, posted without a window: every column, the stamps, and a
// stamp that fails taking the row back with it.
class MoneyEntriesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    Session session_;

    // Each result row becomes a list of strings, with the fixture's Null marker where a column is
    // null, so a whole table compares in one QCOMPARE.
    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("moneyentries"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }

    void init()
    {
        db_->restoreRows();
        db_->connect(Conn);
        // User 7 is the one expected in kaydeden; the fixed time is the one expected in every
        // stamp.
        session_ = Session::at(Conn, 7, QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
    }
    // "if exists" lets this run after tests that made no trigger.
    void cleanup() { db_->exec(QStringLiteral("drop trigger if exists ariza")); }

    void cashEntryAndEdit_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::newRow("income") << "GELİR";
        QTest::newRow("expense") << "GİDER";
    }
    void cashEntryAndEdit()
    {
        QFETCH(QString, direction);
        // The amount 1500.5 reads back with four decimals as "1500.5000", and the editor columns
        // degistiren and degistirmetarihi stay null until an edit.
        const qint64 id = postCashEntry(session_, entry(direction, QStringLiteral("1.500,5")));
        const QString columns = QStringLiteral("select kasa, aciklama, evrakno, tutar, tarih, ggtur, islem, kaydeden, kayittarihi,"
                                               " degistiren, degistirmetarihi from kasa");
        QCOMPARE(rows(columns), (QList<QStringList>{{"2", "Kira ödemesi", "A-12", "1500.5000", "2024-02-29", "KİRA", direction, "7", Stamp,
                                                     Null, Null}}));
        // An invalid QVariant is passed for the first field, yet the expected row still has kasa
        // 2. The empty evrakno and ggtur read back as empty text, not as Null.
        MoneyEntry edit{QVariant(), QStringLiteral("Kira"), QString(), Amount::parseTurkish(QStringLiteral("10")), QDate(2024, 3, 1),
                        QString(), QStringLiteral("GİDER")};
        // The edit is made as user 8 at the same time, so kaydeden stays 7 while degistiren
        // becomes 8 and degistirmetarihi gets the stamp.
        postCashEdit(Session::at(Conn, 8, session_.now), id, edit);
        QCOMPARE(rows(columns), (QList<QStringList>{{"2", "Kira", "", "10.0000", "2024-03-01", "", "GİDER", "7", Stamp, "8", Stamp}}));
    }

    // A new bank row: the amount on the side of its direction and in toplam, no time of day. An edit
    // puts the amount on the side the drop-down names and leaves the other side as it was.
    void bankEntryAndEdit_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QStringList>("entered");   // borc, alacak, toplam
        QTest::addColumn<QStringList>("after");
        QTest::newRow("income") << "GELİR" << "GELİR" << QStringList{"300.0000", "0.0000", "300.0000"}
                                << QStringList{"250.0000", "0.0000", "250.0000"};
        QTest::newRow("expense") << "GİDER" << "GİDER" << QStringList{"0.0000", "300.0000", "300.0000"}
                                 << QStringList{"0.0000", "250.0000", "250.0000"};
        // An income row edited to expense keeps borc at the 300 it was entered with, puts 250 in
        // alacak and sets toplam to 250, so after the edit borc and alacak no longer sum to
        // toplam.
        QTest::newRow("income made expense keeps its borc") << "GELİR" << "GİDER" << QStringList{"300.0000", "0.0000", "300.0000"}
                                                            << QStringList{"300.0000", "250.0000", "250.0000"};
    }
    void bankEntryAndEdit()
    {
        QFETCH(QString, direction);
        QFETCH(QString, edited);
        QFETCH(QStringList, entered);
        QFETCH(QStringList, after);
        const qint64 id = postBankEntry(session_, entry(direction, QStringLiteral("300")));
        const QString columns = QStringLiteral("select bankaid, aciklama, evrakno, borc, alacak, toplam, bakiye, islemtarihi, islemsaati, ggtur,"
                                               " islemturu, silindi, kaydeden, kayittarihi, degistiren, degistirmetarihi from bankahareketleri");
        // bakiye and islemsaati stay null, silindi is 0, and the date goes to islemtarihi.
        QCOMPARE(rows(columns), (QList<QStringList>{QStringList{"2", "Kira ödemesi", "A-12"} + entered
                                                    + QStringList{Null, "2024-02-29", Null, "KİRA", direction, "0", "7", Stamp, Null, Null}}));
        // The edit uses the same session, so degistiren is 7, the same user as kaydeden.
        postBankEdit(session_, id, entry(edited, QStringLiteral("250")));
        QCOMPARE(rows(columns), (QList<QStringList>{QStringList{"2", "Kira ödemesi", "A-12"} + after
                                                    + QStringList{Null, "2024-02-29", Null, "KİRA", edited, "0", "7", Stamp, "7", Stamp}}));
    }

    // The stamp is refused: the row written before it is taken back with the transaction.
    void failingStampLeavesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("cash") << "kasa";
        QTest::newRow("bank") << "bankahareketleri";
    }
    void failingStampLeavesNothing()
    {
        QFETCH(QString, table);
        // The trigger fires before an update, not an insert. Posting raises its error only when
        // the new row is updated for its stamp, which means the row is already written when the
        // failure comes.
        db_->exec(faultTrigger(QStringLiteral("before update on ") + table));
        try {
            // The Transaction lives inside the try, so a throw leaves its scope before commit; the
            // count below checks that no row was left.
            Transaction t(Conn);
            if (table == QLatin1String("kasa"))
                postCashEntry(session_, entry(QStringLiteral("GELİR"), QStringLiteral("1")));
            else
                postBankEntry(session_, entry(QStringLiteral("GELİR"), QStringLiteral("1")));
            t.commit();
            // Reached only when posting and commit both went through, which this test counts as a
            // failure.
            QFAIL("posted");
        } catch (const DbError& e) {
            // The error text carries the trigger's name, which shows that this trigger refused the
            // statement and not some other fault.
            QVERIFY(e.text().contains(QStringLiteral("ariza")));
        }
        // Zero rows shows the earlier insert was undone together with the refused stamp.
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from ") + table).toInt(), 0);
    }
};

// Runs the test without a GUI application, since nothing here opens a window.
QTEST_GUILESS_MAIN(MoneyEntriesTest)
#include "tst_moneyentries.moc"
