/*
 * Drives postServiceCharge against a fresh test database for each test. init seeds a customer, two
 * cash boxes, two banks and one open job. charge() builds a request aimed at whichever job id is_
 * holds, and post() runs it inside a Transaction that commits only when the posting returns. Each
 * test reads the job, movement, cash and bank tables back as strings and compares them whole.
 * Refusals arrive as PostingRefused and database faults as DbError, and in both cases the
 * movement, cash and bank tables must stay empty.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/servicecharge.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

namespace {

}

// A service job closed and charged without a window: the job, the movement, the cash or bank row and
// the link column by column for every way of paying, the job charged being the one named, a job closed
// once, and faults midway that leave nothing.
class ServiceChargeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    // Set in init for user 7, the value expected back in kaydeden and islemibitiren.
    Session session_;
    // cari_ is the seeded customer; is_ is the job that charge() targets, so reassigning it
    // redirects every later charge.
    qint64 cari_ = 0, is_ = 0;

    // Reads the result on the posting connection as rows of strings, so expected values are
    // written as the server renders them (for example "150.5000" for a four-decimal column).
    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    // The table name is concatenated into the SQL, so this is only called with fixed literal
    // names.
    int count(const QString& table) { return db_->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // Inserts an open job with islemfiyati 160, iskonto 9.5 and ucret 150.50 and returns its id as
    // max(id). nothingWritten and postsEachPaymentKind expect exactly these values back.
    qint64 job(const QString& cihazadi)
    {
        db_->exec(QStringLiteral("insert into teknikservis (ckodu, cihazturu, cihazadi, islemdurumu, cihazdurumu, islemfiyati,"
                                 " iskonto, ucret, yapilanlar) values (:c, '1', :ad, 'AÇIK', 'İşleme Alındı', 160, 9.5,"
                                 " 150.50, 'Ekran(160TL)')"),
                  {{"c", cari_}, {"ad", cihazadi}});
        return db_->scalar(QStringLiteral("select max(id) from teknikservis")).toLongLong();
    }

    // The amount is in Turkish notation, where "150,50" means 150.50. The closing date 2024-03-05
    // is expected back as the job's closing date and as the movement's date and due date.
    ServiceCharge charge(const QString& odeme, const QString& tutar = QStringLiteral("150,50"))
    {
        ServiceCharge c;
        c.jobId = is_;
        c.deviceName = QStringLiteral("iPhone 11");
        c.customerId = cari_;
        c.customerName = QStringLiteral("Ali Veli");
        c.paymentKind = odeme;
        // Cash box 2 and bank 2 are the second rows seeded in init, so the expected "2" in the
        // kasa and bankaid columns can only come from these fields.
        c.cashBoxId = 2;
        c.bankId = 2;
        c.charge = Amount::parseTurkish(tutar);
        c.currency = QStringLiteral("TL");
        c.deviceState = QStringLiteral("Müşteriye Teslim Edildi");
        c.operations = QStringLiteral("Ekran(160TL)\nBatarya(80TL)");
        c.closingDate = QDate(2024, 3, 5);
        return c;
    }

    // If postServiceCharge throws, commit is skipped and the Transaction leaves scope uncommitted.
    // The fault tests rely on this to find nothing written.
    ServiceChargeRows post(const ServiceCharge& c)
    {
        Transaction t(Conn);
        const ServiceChargeRows r = postServiceCharge(session_, c);
        t.commit();
        return r;
    }

    // Nothing of a refused or broken charge remains: the job open as it was, no movement, cash or bank row.
    void nothingWritten()
    {
        // The job must still match what job() inserted: open, charge unchanged, and no closing
        // date or closer.
        QCOMPARE(rows(QStringLiteral("select islemdurumu, ucret, sonlandirmatarihi, islemibitiren from teknikservis where id=%1")
                          .arg(is_)),
                 (QList<QStringList>{{"AÇIK", "150.50", Null, Null}}));
        // A refused or failed charge may leave no movement, cash or bank row.
        for (const char* t : {"carihareketler", "kasa", "bankahareketleri"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
    }

private slots:
    void init()
    {
        // Each test gets its own database, so the tables start empty and the first rows inserted
        // are the only ones present.
        db_ = std::make_unique<TestDb>(QStringLiteral("servicecharge"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi) values ('Ali', 'Veli')"));
        cari_ = db_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        db_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez'), ('Şube')"));
        db_->exec(QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat'), ('İş')"));
        is_ = job(QStringLiteral("iPhone 11"));
    }
    // Dropping the TestDb after each test keeps init's fresh database from seeing earlier rows.
    void cleanup() { db_.reset(); }

    void postsEachPaymentKind_data()
    {
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("alacak");
        QTest::addColumn<bool>("kasa");
        QTest::addColumn<bool>("banka");
        // alacak is the movement's credit. On open account it stays 0 so the charge remains owed.
        // Every other kind credits the full 150.50. Only cash writes a cash-box row, and only card
        // and transfer write a bank row.
        QTest::newRow("open account") << "Açık Hesaptan" << "0.0000" << false << false;
        QTest::newRow("cash") << "Nakit" << "150.5000" << true << false;
        QTest::newRow("card") << "Kredi Kartı" << "150.5000" << false << true;
        QTest::newRow("transfer") << "Havale" << "150.5000" << false << true;
        QTest::newRow("cheque") << "Çek" << "150.5000" << false << false;
        QTest::newRow("note") << "Senet" << "150.5000" << false << false;
    }
    // A charge of 150,50 is stored as 150.50 everywhere; the cash or bank row carries the movement's id
    // and is linked back from it.
    void postsEachPaymentKind()
    {
        QFETCH(QString, odeme);
        QFETCH(QString, alacak);
        QFETCH(bool, kasa);
        QFETCH(bool, banka);
        const ServiceChargeRows r = post(charge(odeme));

        // The job closes with the charge as its new ucret, user 7 as its closer and the closing
        // date at midnight. islemfiyati and iskonto keep the values job() gave them.
        QCOMPARE(rows(QStringLiteral("select ucret, birimi, cihazdurumu, yapilanlar, sonlandirmatarihi, islemibitiren, islemdurumu,"
                                     " islemfiyati, iskonto from teknikservis where id=%1").arg(is_)),
                 (QList<QStringList>{{"150.50", "TL", "Müşteriye Teslim Edildi", "Ekran(160TL)\nBatarya(80TL)",
                                      "2024-03-05T00:00:00.000", "7", "KAPALI", "160.0000", "9.5000"}}));

        // The optionals are dereferenced only when the row is expected; otherwise the movement's
        // link column must be null.
        const QString kasaRow = kasa ? QString::number(*r.cashRowId) : Null;
        const QString bankaRow = banka ? QString::number(*r.bankRowId) : Null;
        QCOMPARE(r.cashRowId.has_value(), kasa);
        QCOMPARE(r.bankRowId.has_value(), banka);
        // Exactly one movement, debiting the charge against the customer. evrakno carries the job
        // id, and bakiye and ba stay null.
        QCOMPARE(rows(QStringLiteral("select id, cari, aciklama, tarih, vadetarihi, odemesekli, evrakno, borc, alacak, kaydeden,"
                                     " kayittarihi, kasaid, bankaid, bakiye, ba from carihareketler")),
                 (QList<QStringList>{{QString::number(r.movementId), QString::number(cari_), "iPhone 11 Teknik Servis Ücreti",
                                      "2024-03-05", "2024-03-05", odeme, QString::number(is_), "150.5000", alacak, "7", Stamp,
                                      kasaRow, bankaRow, Null, Null}}));

        // The cash row points back to the movement through evrakno. Its description is the
        // customer name, a hyphen and the device, with a trailing space.
        const auto k = rows(QStringLiteral("select kasa, aciklama, evrakno, tutar, tarih, ggtur, islem from kasa"));
        if (kasa)
            QCOMPARE(k, (QList<QStringList>{{"2", "Ali Veli-iPhone 11 Teknik Servis Ücreti ", QString::number(r.movementId),
                                             "150.5000", "2024-03-05", "Satış", "GELİR"}}));
        else
            QCOMPARE(k.size(), 0);
        // The bank row's description puts spaces around the hyphen and its ggtur is "Satis"
        // without the Turkish letter. The charge is in borc, alacak is zero, and toplam and
        // islemsaati are null.
        const auto b = rows(QStringLiteral("select bankaid, aciklama, evrakno, borc, alacak, islemtarihi, ggtur, islemturu, toplam,"
                                           " islemsaati from bankahareketleri"));
        if (banka)
            QCOMPARE(b, (QList<QStringList>{{"2", "Ali Veli - iPhone 11 Teknik Servis Ücreti ", QString::number(r.movementId),
                                             "150.5000", "0.0000", "2024-03-05", "Satis", "GELİR", Null, Null}}));
        else
            QCOMPARE(b.size(), 0);
    }

    // The job named is the job charged: its id in evrakno, the device name given in the description.
    void chargesTheJobNamed()
    {
        // The first job is kept so the test can check that it stays open while the second one
        // closes.
        const qint64 birinci = is_;
        is_ = job(QStringLiteral("Laptop"));
        ServiceCharge c = charge(QStringLiteral("Nakit"));
        // The description is taken from the request's device name, not from the job's stored
        // cihazadi.
        c.deviceName = QStringLiteral("Laptop");
        post(c);
        QCOMPARE(rows(QStringLiteral("select evrakno, aciklama from carihareketler")),
                 (QList<QStringList>{{QString::number(is_), "Laptop Teknik Servis Ücreti"}}));
        QCOMPARE(rows(QStringLiteral("select id, islemdurumu from teknikservis order by id")),
                 (QList<QStringList>{{QString::number(birinci), "AÇIK"}, {QString::number(is_), "KAPALI"}}));
    }

    void aJobIsClosedOnce_data()
    {
        // Each row sets up one refusal: the job closed, the job deleted, or the job open but
        // charged a negative amount.
        QTest::addColumn<QString>("durum");   // "-": the job is gone
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("closed") << "KAPALI" << serviceAlreadyClosedMessage();
        QTest::newRow("deleted") << "-" << serviceNotFoundMessage();
        QTest::newRow("charge below zero") << "AÇIK" << serviceChargeBelowZeroMessage();
    }
    // A job closed (or deleted) at another workstation since it was shown is refused with nothing written;
    // so is an open job charged below zero.
    void aJobIsClosedOnce()
    {
        QFETCH(QString, durum);
        QFETCH(QString, mesaj);
        if (durum == QLatin1String("-"))
            db_->exec(QStringLiteral("delete from teknikservis"));
        else
            db_->exec(QStringLiteral("update teknikservis set islemdurumu=:d"), {{"d", durum}});
        try {
            // Only the open-job row charges -0,01, so the other rows are refused for the job's
            // state alone.
            post(charge(QStringLiteral("Nakit"), durum == QStringLiteral("AÇIK") ? QStringLiteral("-0,01") : QStringLiteral("150,50")));
            QFAIL("posted");
        } catch (const PostingRefused& e) {
            // The refusal must carry the exact message of its case.
            QCOMPARE(e.text(), mesaj);
        }
        // The job row is not checked here because the deleted case has none.
        for (const char* t : {"carihareketler", "kasa", "bankahareketleri"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
    }

    // "DIŞ SERVİS" is an open state: such a job closes.
    void anOutsideServiceJobCloses()
    {
        db_->exec(QStringLiteral("update teknikservis set islemdurumu='DIŞ SERVİS'"));
        // Paid on open account, so closing is the only effect being tested.
        post(charge(QStringLiteral("Açık Hesaptan")));
        QCOMPARE(db_->scalar(QStringLiteral("select islemdurumu from teknikservis")).toString(), QStringLiteral("KAPALI"));
    }

    void faultMidwayLeavesNothing_data()
    {
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("trigger");
        // Each trigger breaks a later step, and each payment kind is chosen so the posting reaches
        // that step: the movement itself, the cash row, the bank row, or the update that stamps
        // and links the movement.
        QTest::newRow("movement") << "Açık Hesaptan"
                                  << faultTrigger(QStringLiteral("before insert on carihareketler"));
        QTest::newRow("cash row") << "Nakit"
                                  << faultTrigger(QStringLiteral("before insert on kasa"));
        QTest::newRow("bank row") << "Kredi Kartı"
                                  << faultTrigger(QStringLiteral("before insert on bankahareketleri"));
        QTest::newRow("stamp and link") << "Havale"
                                        << faultTrigger(QStringLiteral("before update on carihareketler"));
    }
    // The closing is part of the charge: broken anywhere, the job stays open and nothing is posted.
    void faultMidwayLeavesNothing()
    {
        QFETCH(QString, odeme);
        QFETCH(QString, trigger);
        db_->exec(trigger);
        try {
            post(charge(odeme));
            QFAIL("posted");
        } catch (const DbError& e) {
            // Checking for "ariza" ties the failure to the installed trigger rather than to some
            // other database error.
            QVERIFY2(e.text().contains(QStringLiteral("ariza")), qPrintable(e.text()));
        }
        nothingWritten();
    }

    // An amount the job takes but the movement cannot is refused by the strict session midway, leaving nothing.
    void aChargeBeyondItsColumnLeavesNothing()
    {
        try {
            // In Turkish notation this is 99,999,999,999,999, which the job accepts but the
            // movement's column cannot hold. The error comes partway through, after the job has
            // been touched.
            post(charge(QStringLiteral("Nakit"), QStringLiteral("99.999.999.999.999")));
            QFAIL("posted");
        } catch (const DbError&) {
        }
        nothingWritten();
    }
};

QTEST_MAIN(ServiceChargeTest)
#include "tst_servicecharge.moc"
