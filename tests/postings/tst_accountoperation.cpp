/*
 * Posts AccountOperation values through postAccountOperation into a TestDb database and checks,
 * column by column, the customer movement in carihareketler and whatever it adds to kasa,
 * bankahareketleri, taksitler and taksithareketler. The rows present at initTestCase are restored
 * before each test, after which init adds one customer with an earlier 500 debit movement plus two
 * cash boxes and two banks. operation builds a fully filled operation and post runs one posting in
 * a committed Transaction, while plan and installments create and read back installment rows.
 * Other tests make the database fail midway through a trigger named ariza, which cleanup drops,
 * count the rows a posting reads, and race two connections on one installment.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/accountoperation.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace PostingFixture;

namespace {

}

// The account operation posted without a window: every column of every row it writes, the installment
// plans and collections, refusals under the row lock, a fault midway, and two workstations at once.
class AccountOperationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    // Built in init for Conn with user 7; every expected movement carries that 7 as kaydeden.
    Session session_;
    qint64 cari_ = 0;

    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    int count(const QString& table) { return db_->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // The amount texts go through a() and are written as the user types them, such as "1.500,50",
    // which the card row below expects stored as 1500.5000.
    AccountOperation operation(int kind, const QString& odeme, const QString& amount, const QString& collected = QStringLiteral("0"))
    {
        AccountOperation op;
        op.kind = kind;
        op.customerId = cari_;
        op.customerName = QStringLiteral("Ali Veli");
        op.paymentKind = odeme;
        op.cashBoxId = 2;
        op.bankId = 2;
        op.amount = a(amount);
        op.collected = a(collected);
        // For kinds 1 and 4 the collected text decides and for the others the amount text; this is
        // a text comparison, so "0,00" is not zero and still yields a cash row of 0.0000.
        op.cashTextIsZero = (kind == 1 || kind == 4 ? collected : amount) == QLatin1String("0");
        op.date = QDate(2024, 1, 31);
        op.dueDate = QDate(2024, 2, 29);
        op.description = QStringLiteral("Ali'nin hesabı");
        op.installmentCount = 2;
        op.periodDays = 30;
        return op;
    }

    qint64 post(const AccountOperation& op)
    {
        // commit is reached only when postAccountOperation returns; a throw leaves the Transaction
        // uncommitted.
        Transaction t(Conn);
        const qint64 id = postAccountOperation(session_, op);
        t.commit();
        return id;
    }

    // A plan of the customer with installments of these amounts, the paid ones marked; their ids.
    QList<qint64> plan(const QList<int>& amounts, const QList<bool>& paid = {})
    {
        // The plan header always starts at 300 owed and 300 remaining, whatever amounts the
        // installments get.
        db_->exec(QStringLiteral("insert into taksitler (cari, toplamborc, kalan) values (:c, 300, 300)"), {{"c", cari_}});
        const qint64 plan = db_->scalar(QStringLiteral("select max(id) from taksitler")).toLongLong();
        QList<qint64> ids;
        for (int i = 0; i < amounts.size(); ++i) {
            db_->exec(QStringLiteral("insert into taksithareketler (taksitid, tarih, aciklama, tutar, odendi) values (:p, '2024-3-1', :a, :t, :o)"),
                      {{"p", plan}, {"a", QStringLiteral("%1. Taksit").arg(i + 1)}, {"t", amounts[i]}, {"o", paid.value(i) ? 1 : 0}});
            ids << db_->scalar(QStringLiteral("select max(id) from taksithareketler")).toLongLong();
        }
        return ids;
    }

    QStringList installments()
    {
        QStringList out;
        // Each installment becomes "tutar:odendi", for example "125.0000:0", in insertion order,
        // the form the collection expectations use.
        for (const QStringList& r : rows(QStringLiteral("select tutar, odendi from taksithareketler order by id")))
            out << r.join(QLatin1Char(':'));
        return out;
    }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("accountop"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The rows present now are restored before every test, so each test starts from the same
        // data.
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }

    void init()
    {
        db_->restoreRows();
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi) values ('Ali', 'Veli')"));
        cari_ = db_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        // An earlier movement, so the running balance has something to run on.
        db_->exec(QStringLiteral("insert into carihareketler (cari, islem, tarih, borc, alacak) values (:c, 'FATURA', '2024-1-2', 500, 0)"),
                  {{"c", cari_}});
        db_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez'), ('Şube')"));
        db_->exec(QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat'), ('İş')"));
    }
    // Runs after each test whether it passed or failed, so a trigger made by
    // faultMidwayLeavesNothing cannot disturb the next test.
    void cleanup() { db_->exec(QStringLiteral("drop trigger if exists ariza")); }

    // Every kind with every way of paying: the movement column by column, its cash or bank row, the link.
    void postsEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QStringList>("movement");   // islem, borc, alacak, toplam, bakiye, ba, kasaid, bankaid
        QTest::addColumn<QStringList>("cash");       // tutar, islem; empty: no cash row
        QTest::addColumn<QStringList>("bank");       // borc, alacak, toplam, islemturu; empty: no bank row
        const QString ci = QStringLiteral("CARİ İSLEM");
        const QStringList none;
        // Balances run from the earlier 500 debit, so bakiye is 500 + borc - alacak: 1000 debit
        // with 400 collected gives 1100. ba follows the sign: Borçlu above zero, Sıfır at zero
        // (the 500 transfer), Alacaklı below (-500).
        QTest::newRow("1 cash") << 1 << "Nakit" << "1000" << "400"
                                << QStringList{ci, "1000.0000", "400.0000", "600.0000", "1100.0000", "Borçlu", "1", Null}
                                << QStringList{"400.0000", "GELİR"} << none;
        QTest::newRow("1 cash, nothing collected") << 1 << "Nakit" << "1000" << "0"
                                                   << QStringList{ci, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu", "0", Null}
                                                   << none << none;
        QTest::newRow("1 cash, 0,00 is not the text 0") << 1 << "Nakit" << "1000" << "0,00"
                                                        << QStringList{ci, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu", "1", Null}
                                                        << QStringList{"0.0000", "GELİR"} << none;
        // Both amounts are 1500.5 in different spellings, so toplam is 0, bakiye stays 500 and the
        // whole sum goes to the bank row.
        QTest::newRow("1 card, all collected") << 1 << "Kredi Kartı" << "1.500,50" << "1500,5"
                                               << QStringList{ci, "1500.5000", "1500.5000", "0.0000", "500.0000", "Borçlu", Null, "1"}
                                               << none << QStringList{"1500.5000", "0.0000", "1500.5000", "GELİR"};
        QTest::newRow("1 open account") << 1 << "Açık Hesaptan" << "1000" << "0"
                                        << QStringList{ci, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu", Null, Null}
                                        << none << none;
        QTest::newRow("2 transfer, settles") << 2 << "Havale" << "500" << "0"
                                             << QStringList{ci, "0.0000", "500.0000", "500.0000", "0.0000", "Sıfır", Null, "1"}
                                             << none << QStringList{"500.0000", "0.0000", "500.0000", "GELİR"};
        QTest::newRow("2 cheque") << 2 << "Çek" << "1000" << "0"
                                  << QStringList{ci, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı", Null, Null}
                                  << none << none;
        QTest::newRow("3 cash") << 3 << "Nakit" << "1000" << "0"
                                << QStringList{ci, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu", "1", Null}
                                << QStringList{"1000.0000", "GİDER"} << none;
        QTest::newRow("3 transfer") << 3 << "Havale" << "1000" << "0"
                                    << QStringList{ci, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu", Null, "1"}
                                    << none << QStringList{"0.0000", "1000.0000", "-1000.0000", "GİDER"};
        // Kind 4 records TAKSİT with toplam 1000 rather than the 600 that kind 1 gives, and its
        // bank row takes the full 1000, not the 400 down payment.
        QTest::newRow("4 transfer, down payment below") << 4 << "Havale" << "1000" << "400"
                                                        << QStringList{"TAKSİT", "1000.0000", "400.0000", "1000.0000", "1100.0000", "Borçlu", Null, "1"}
                                                        << none << QStringList{"1000.0000", "0.0000", "1000.0000", "GELİR"};
        // Kind 5 paid in cash credits the customer and stores kasaid 0, with no cash row.
        QTest::newRow("5 cash writes no cash row") << 5 << "Nakit" << "1000" << "0"
                                                   << QStringList{ci, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı", "0", Null}
                                                   << none << none;
        QTest::newRow("5 transfer") << 5 << "Havale" << "1000" << "0"
                                    << QStringList{ci, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı", Null, "1"}
                                    << none << QStringList{"0.0000", "1000.0000", "-1000.0000", "GİDER"};
    }
    void postsEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, odeme);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QStringList, movement);
        QFETCH(QStringList, cash);
        QFETCH(QStringList, bank);

        const qint64 id = post(operation(kind, odeme, a, b));
        // The invoice movement from init plus exactly one posted movement.
        QCOMPARE(count(QStringLiteral("carihareketler")), 2);
        const QStringList m = rows(QStringLiteral("select islem, borc, alacak, toplam, bakiye, ba, kasaid, bankaid, cari, aciklama, tarih,"
                                                  " vadetarihi, sonislemtarihi, odemesekli, evrakno, parabirimi, kaydeden, kayittarihi"
                                                  " from carihareketler where id=%1").arg(id)).first();
        // When a cash or bank row is expected, the movement's kasaid or bankaid must equal that
        // row's id, read back here; otherwise the expected list's value is compared as given.
        const QString kasaid = cash.isEmpty() ? movement[6] : QString::number(db_->scalar(QStringLiteral("select id from kasa")).toLongLong());
        const QString bankaid = bank.isEmpty() ? movement[7] : QString::number(db_->scalar(QStringLiteral("select id from bankahareketleri")).toLongLong());
        // The columns after the first six are the same for every kind: evrakno "-", kaydeden 7,
        // and a fixed sonislemtarihi that is neither the operation date nor the due date.
        QCOMPARE(m, (movement.mid(0, 6) + QStringList{kasaid, bankaid, QString::number(cari_), "Ali'nin hesabı", "2024-01-31", "2024-02-29",
                                                       "2024-03-05T23:59:58.000", odeme, "-", Null, "7", Stamp}));
        // The earlier movement's balance, and the customer's last movement date.
        QCOMPARE(rows(QStringLiteral("select bakiye, ba from carihareketler where id<%1").arg(id)).first(), (QStringList{"500.0000", "Borçlu"}));
        QCOMPARE(db_->scalar(QStringLiteral("select sonislemtarihi from cari")).toDate(), QDate(2024, 1, 31));

        const auto k = rows(QStringLiteral("select kasa, aciklama, tutar, tarih, ggtur, evrakno, islem, kaydeden, kayittarihi,"
                                           " degistiren, degistirmetarihi from kasa"));
        if (cash.isEmpty())
            QCOMPARE(k.size(), 0);
        else
            QCOMPARE(k, (QList<QStringList>{{"2", "Ali Veli Nakit Hareket", cash[0], "2024-03-05", "Satış", QString::number(id), cash[1],
                                             Null, Null, Null, Null}}));
        const auto r = rows(QStringLiteral("select bankaid, aciklama, evrakno, borc, alacak, toplam, bakiye, islemtarihi, islemsaati, ggtur,"
                                           " islemturu, silindi, kaydeden, kayittarihi, degistiren, degistirmetarihi from bankahareketleri"));
        if (bank.isEmpty())
            QCOMPARE(r.size(), 0);
        else
            QCOMPARE(r, (QList<QStringList>{{"2", "Ali Veli " + odeme + " Ödemesi", QString::number(id), bank[0], bank[1], bank[2], Null,
                                             "2024-03-05", "30.12.1899 23:59:58", "Satış", bank[3], "0", Null, Null, Null, Null}}));
    }

    // The documented plan: 1000 with 100 down in 3 installments of 30 days from 2024-01-31; and an
    // amount that does not divide, stored as the column rounds the unrounded quotient.
    void installmentPlan_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("due");
        QTest::addColumn<QString>("each");
        // The 900 left after the 100 down payment over 3 installments gives 300 each; the first is
        // due 30 days after 2024-01-31, which is 2024-03-01 in this leap year, then one every 30
        // days.
        QTest::newRow("3 of 300") << 3 << QStringList{"2024-03-01", "2024-03-31", "2024-04-30"} << "300.0000";
        QTest::newRow("7, not divisible") << 7 << QStringList{"2024-03-01", "2024-03-31", "2024-04-30", "2024-05-30", "2024-06-29",
                                                             "2024-07-29", "2024-08-28"}
                                          << "128.5714";
    }
    void installmentPlan()
    {
        QFETCH(int, count);
        QFETCH(QStringList, due);
        QFETCH(QString, each);
        AccountOperation op = operation(4, QStringLiteral("Nakit"), QStringLiteral("1000"), QStringLiteral("100"));
        op.installmentCount = count;
        const qint64 id = post(op);
        const auto p = rows(QStringLiteral("select id, cari, carihareketid, islemtarihi, toplamborc, taksittutari, pesinat, taksitsayisi,"
                                           " tahsilat, kalan from taksitler"));
        QCOMPARE(p.size(), 1);
        // toplamborc 1000, taksittutari 900 and pesinat 100, with tahsilat 0 and kalan 1000, the
        // full amount rather than the 900 spread over the installments.
        QCOMPARE(p[0].mid(1), (QStringList{QString::number(cari_), QString::number(id), "2024-01-31", "1000.0000", "900.0000", "100.0000",
                                           QString::number(count), "0.0000", "1000.0000"}));
        QList<QStringList> expected;
        for (int k = 0; k < count; ++k)
            expected << QStringList{p[0][0], due[k], QStringLiteral("%1. Taksit").arg(k + 1), each, "0"};
        QCOMPARE(rows(QStringLiteral("select taksitid, tarih, aciklama, tutar, odendi from taksithareketler order by id")), expected);
        // A cash kind-4 operation puts only the down payment into the cash box.
        QCOMPARE(rows(QStringLiteral("select tutar, islem from kasa")), (QList<QStringList>{{"100.0000", "GELİR"}}));
    }

    void installmentCollection_data()
    {
        QTest::addColumn<QList<int>>("amounts");
        QTest::addColumn<QList<bool>>("paid");
        QTest::addColumn<int>("collect");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QStringList>("after");   // tutar:odendi of each installment
        QTest::newRow("exact") << QList<int>{100, 100, 100} << QList<bool>{} << 0 << "100"
                               << QStringList{"100.0000:1", "100.0000:0", "100.0000:0"};
        // Collecting 50 on a 100 installment marks it paid at 50 and spreads the 50 shortfall over
        // the two still open, giving 125 each.
        QTest::newRow("50 of 100, two open") << QList<int>{100, 100, 100} << QList<bool>{} << 0 << "50"
                                             << QStringList{"50.0000:1", "125.0000:0", "125.0000:0"};
        // Collecting 150 on the second marks it paid at 150 and takes the 50 extra from the other
        // open installments, the earlier first one included, leaving 75 each.
        QTest::newRow("overpaid") << QList<int>{100, 100, 100} << QList<bool>{} << 1 << "150"
                                  << QStringList{"75.0000:0", "150.0000:1", "75.0000:0"};
        // With no other installment open, the 60 shortfall is carried nowhere.
        QTest::newRow("last open, less") << QList<int>{100, 100, 100} << QList<bool>{true, true, false} << 2 << "40"
                                         << QStringList{"100.0000:1", "100.0000:1", "40.0000:1"};
        QTest::newRow("unrounded share") << QList<int>{100, 100, 100, 100} << QList<bool>{} << 0 << "0,5"
                                         << QStringList{"0.5000:1", "133.1667:0", "133.1667:0", "133.1667:0"};
    }
    void installmentCollection()
    {
        QFETCH(QList<int>, amounts);
        QFETCH(QList<bool>, paid);
        QFETCH(int, collect);
        QFETCH(QString, a);
        QFETCH(QStringList, after);
        const QList<qint64> ids = plan(amounts, paid);
        AccountOperation op = operation(6, QStringLiteral("Nakit"), a);
        op.installmentId = ids[collect];
        const qint64 id = post(op);
        QCOMPARE(installments(), after);
        QCOMPARE(rows(QStringLiteral("select islem, alacak from carihareketler where id=%1").arg(id)).first(),
                 (QStringList{"TAHSİLAT", a == QLatin1String("0,5") ? "0.5000" : a + ".0000"}));
    }

    // Refused under the row lock, with nothing written: an installment already collected, and more
    // than the plan still has open (read again, as another workstation may have collected meanwhile).
    void installmentRefusals_data()
    {
        QTest::addColumn<QList<bool>>("paid");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("message");
        QTest::newRow("already collected") << QList<bool>{true, false} << "100" << "Bu taksit daha önce tahsil edilmiştir.";
        QTest::newRow("above what is open") << QList<bool>{false, false} << "200,01"
                                            << "Kalan Taksit Tutarından Fazla Ödeme Alamazsınız. Alabileceğiniz Max. Tutar : 200 dir.";
    }
    void installmentRefusals()
    {
        QFETCH(QList<bool>, paid);
        QFETCH(QString, a);
        QFETCH(QString, message);
        const QList<qint64> ids = plan({100, 100}, paid);
        AccountOperation op = operation(6, QStringLiteral("Havale"), a);
        op.installmentId = ids[0];
        const QStringList before = installments();
        try {
            post(op);
            QFAIL("posted");
        } catch (const PostingRefused& e) {
            QCOMPARE(e.text(), message);
        }
        QCOMPARE(installments(), before);
        // Only the earlier movement remains, and the Havale payment left no bank row.
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("bankahareketleri")), 0);
    }

    // A missing installment collects nothing but still posts the movement, as documented.
    void missingInstallment()
    {
        AccountOperation op = operation(6, QStringLiteral("Açık Hesaptan"), QStringLiteral("100"));
        op.installmentId = 999;
        post(op);
        QCOMPARE(count(QStringLiteral("carihareketler")), 2);
    }

    // A statement refused midway (the second installment, the bank row, the running balance) takes back
    // everything the posting wrote before it.
    void faultMidwayLeavesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("second installment") << 4 << "Nakit"
                                            << faultTrigger(QStringLiteral("before insert on taksithareketler"), QStringLiteral("new.aciklama = '2. Taksit'"));
        QTest::newRow("bank row") << 1 << "Havale"
                                  << faultTrigger(QStringLiteral("before insert on bankahareketleri"));
        QTest::newRow("running balance") << 4 << "Nakit"
                                         << faultTrigger(QStringLiteral("before update on cari"));
    }
    void faultMidwayLeavesNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, odeme);
        QFETCH(QString, trigger);
        db_->exec(trigger);
        try {
            post(operation(kind, odeme, QStringLiteral("1000"), QStringLiteral("100")));
            QFAIL("posted");
        } catch (const DbError& e) {
            // The error surfaces as DbError, and its text names the ariza trigger, which separates
            // it from any other failure.
            QVERIFY2(e.text().contains(QStringLiteral("ariza")), qPrintable(e.text()));
        }
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        for (const char* t : {"kasa", "bankahareketleri", "taksitler", "taksithareketler"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
        // The earlier movement's bakiye is still null, so the running-balance update is undone
        // along with the rest.
        QVERIFY(db_->scalar(QStringLiteral("select bakiye from carihareketler")).isNull());
    }

    // What the posting reads is one row per check: the customer's history does not grow what it loads.
    void readsNoMoreThanItChecks()
    {
        // seq_1_to_3000 is a MariaDB sequence table; this adds 3000 one-unit TAKSİT movements to
        // the customer's history.
        db_->exec(QStringLiteral("insert into carihareketler (cari, islem, borc) select :c, 'TAKSİT', 1 from seq_1_to_3000"), {{"c", cari_}});
        const auto rowsSent = [] {
            QSqlQuery q(QSqlDatabase::database(Conn));
            // Rows_sent counts the rows this session has sent to the client, and post uses the
            // same Conn connection, so the difference measures what the posting fetched.
            if (!q.exec(QStringLiteral("show session status like 'Rows_sent'")) || !q.next())
                qFatal("%s", qPrintable(q.lastError().text()));
            return q.value(1).toLongLong();
        };
        const qint64 before = rowsSent();
        post(operation(4, QStringLiteral("Nakit"), QStringLiteral("1000"), QStringLiteral("100")));
        const qint64 sent = rowsSent() - before;
        // With 3001 movements on the customer, fewer than 20 rows sent means the balances are not
        // worked out by fetching the history.
        QVERIFY2(sent < 20, qPrintable(QString::number(sent)));
    }

    // Two workstations collecting the same installment at the same moment: one collects, the other is
    // told it is collected. Twenty rounds, each over a fresh installment.
    void twoWorkstationsCollectOnce()
    {
        const int rounds = 20;
        QList<qint64> targets;
        for (int r = 0; r < rounds; ++r)
            targets << plan({100, 100}).first();

        const RaceOutcome race = raceOnTwoConnections<PostingRefused>(db_->rootLogin(), QStringLiteral("ws"), rounds,
                                                                      [&](const QString& name, int n, int round) {
            AccountOperation op = operation(6, QStringLiteral("Nakit"), QStringLiteral("100"));
            op.installmentId = targets[round];
            // Each side posts under its own session, named and numbered by the harness, collecting
            // the full 100.
            postAccountOperation(Session::at(name, n, Now), op);
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(race.posted, rounds);
        // Each round ended with exactly one posting and one PostingRefused, and no other error was
        // thrown.
        QCOMPARE(race.refused, rounds);
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from carihareketler where islem='TAHSİLAT'")).toInt(), rounds);
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from kasa")).toInt(), rounds);
        QCOMPARE(db_->scalar(QStringLiteral("select sum(odendi) from taksithareketler")).toInt(), rounds);
        // Every installment still reads 100: the winner collected it exactly and the refused side
        // changed nothing.
        QCOMPARE(db_->scalar(QStringLiteral("select count(distinct tutar) from taksithareketler")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(AccountOperationTest)
#include "tst_accountoperation.moc"
