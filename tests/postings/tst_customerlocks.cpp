/*
 * Checks that two connections posting to the same customer at once both succeed, and that every
 * running balance they write is right. The helpers build drafts in fatura/faturadetay and post
 * each of four kinds of posting for the one customer. The data-driven slot chooses what
 * workstation 1 posts, while workstation 2 always posts a collection. initTestCase seeds one
 * customer, one cash box and one stock card and snapshots those rows. init restores the snapshot
 * before each data row, so the final counts see only that row's postings.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/accountoperation.h"
#include "postings/excelimport.h"
#include "postings/quicksalepayment.h"
#include "postings/saleconfirmation.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

// Two workstations posting to one customer's account at the same moment: the postings queue on the
// customer's row, so both are booked, neither is chosen as a deadlock victim, and the running balance
// each one leaves is right on top of the other's movements.
class CustomerLocksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    // Id of the only customer every posting targets, set in initTestCase from the largest cari id.
    qint64 cari_ = 0;

    // Quick-sale draft whose header totals are written as zero and whose single line is 2 × 45 =
    // 90. Its id is read back as the largest fatura id, so it must run before the race, while only
    // this connection inserts drafts.
    qint64 draftOf90()
    {
        db_->exec(QStringLiteral("insert into fatura (cari_id, faturatarihi, sevktarihi, aratoplam, kdv, geneltoplam, odemesekli, fatura_turu)"
                                 " values (:c, '05.03.2024', '05.03.2024', '0.00', '0.00', '0.00', 'Nakit', 'Hızlı Satış')"),
                  {{"c", cari_}});
        const qint64 f = db_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, sadet, temelmiktar, fiyat, birim, aratoplam, kdvtutari)"
                                 " values (:f, 'S1', 2, 2, 1, 45, 'Adet', 90, 0)"),
                  {{"f", f}});
        return f;
    }

    // Settles one draft as a till sale paid with 100 in cash into cash box 1.
    void tillSale(const Session& s, qint64 draft)
    {
        QuickSaleSettlement p;
        p.draftId = draft;
        p.customerId = cari_;
        p.customerName = QStringLiteral("Ali Veli");
        p.cashGiven = true;
        p.cash = a(QStringLiteral("100"));
        p.cashBoxId = 1;
        // The shown lines are read from the stored draft, so what the till displayed agrees with
        // what is stored.
        p.shownLines = quickSaleLinesOf(Statements(s), draft);   // the till showed the draft as it stands
        postQuickSalePayment(s, p);
    }

    // A sales-screen draft of one line of 90, on account.
    qint64 saleDraft()
    {
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi, sevktarihi, aciklama, parabirimi, tevkifat)"
                                 " values (:c, 'Satış Faturası', '05.03.2024', '05.03.2024', '', 'TL', '0')"),
                  {{"c", cari_}});
        // Same largest-id read as draftOf90, so this also must run before the race starts.
        const qint64 f = db_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, temelmiktar, sadet, kdv,"
                                 " kdvtutari, aratoplam) values (:f, 'S1', 'Çay', 45, 2, 'Adet', 1, 2, '0', 0, 90)"),
                  {{"f", f}});
        return f;
    }

    // Confirms one sales-screen draft with payment kind "Açık Hesaptan", due the same day it is
    // dated.
    void saleConfirmation(const Session& s, qint64 draft)
    {
        SaleConfirmation c;
        c.documentId = draft;
        c.customerId = cari_;
        c.customerName = QStringLiteral("Ali Veli");
        c.paymentKind = QStringLiteral("Açık Hesaptan");
        c.date = QDate(2024, 3, 5);
        c.dueDate = QDate(2024, 3, 5);
        c.parabirimi = QStringLiteral("TL");
        postSaleConfirmation(s, c);
    }

    // Account operation of kind 2 for this customer: an amount of 10, paid as "Nakit" into cash
    // box 1.
    void collection(const Session& s)
    {
        AccountOperation op;
        op.kind = 2;
        op.customerId = cari_;
        op.customerName = QStringLiteral("Ali Veli");
        op.paymentKind = QStringLiteral("Nakit");
        op.cashBoxId = 1;
        op.amount = a(QStringLiteral("10"));
        op.date = QDate(2024, 3, 5);
        op.dueDate = QDate(2024, 3, 5);
        postAccountOperation(s, op);
    }

    // One row of a workbook of customer movements: 5 owed by the customer of code C1.
    void importedMovement(const Session& s)
    {
        // The customer is matched by the code C1 that initTestCase gives it, not by id.
        ExcelImport::Row r;
        r.number = 2;
        r.cells = {{QStringLiteral("Cari Kodu"), QStringLiteral("C1")}, {QStringLiteral("Borç"), 5.0}, {QStringLiteral("Alacak"), 0.0}};
        ExcelImport::run(s, ExcelImport::Kind::CustomerMovements, {r});
    }

private slots:
    // Runs once; the snapshot taken at its end is what init restores before every data row.
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("customerlocks"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi, hcari) values ('Ali', 'Veli', 1)"));
        // Sets the code on every cari row, and only the one just inserted exists; importedMovement
        // finds the customer through this code.
        db_->exec(QStringLiteral("update cari set cari_kodu='C1'"));
        cari_ = db_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        db_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez')"));
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, adet) values ('S1', 'Çay', 1000)"));
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }
    // Clears the previous data row's movements and drafts, so the counts below start from nothing.
    void init() { db_->restoreRows(); }

    // Each pair started together, round after round: both post every time, and every running balance
    // a collection wrote sums every movement before it, the other workstation's included.
    void pairsWaitForEachOther_data()
    {
        // Workstation 2 always posts a collection, so only workstation 1's posting varies between
        // rows.
        QTest::addColumn<QString>("first");   // what workstation 1 posts; workstation 2 collects
        QTest::newRow("till sale and collection") << "till";
        QTest::newRow("two collections") << "collection";
        QTest::newRow("workbook of movements and collection") << "import";
        QTest::newRow("sale confirmation and collection") << "sale";
    }
    void pairsWaitForEachOther()
    {
        QFETCH(QString, first);
        // Each round is one posting per workstation, so a clean run books 2 × 100 = 200 postings.
        const int rounds = 100;
        QList<qint64> drafts;
        // Drafts are made up front on the test's own connection; round r on workstation 1 then
        // settles drafts[r], so no draft is settled twice.
        if (first == QLatin1String("till"))
            for (int r = 0; r < rounds; ++r)
                drafts << draftOf90();
        if (first == QLatin1String("sale"))
            for (int r = 0; r < rounds; ++r)
                drafts << saleDraft();
        // The lambda receives the connection name, the workstation number n (1 or 2) and the
        // round, and builds its session from them.
        const RaceOutcome race = raceOnTwoConnections(db_->rootLogin(), QStringLiteral("ws"), rounds,
                                                      [&](const QString& name, int n, int round) {
            const Session s = Session::at(name, n, Now);
            // In the "collection" row both workstations collect; in every other row only
            // workstation 2 does.
            if (n == 2 || first == QLatin1String("collection"))
                collection(s);
            else if (first == QLatin1String("till"))
                tillSale(s, drafts[round]);
            else if (first == QLatin1String("sale"))
                saleConfirmation(s, drafts[round]);
            else
                importedMovement(s);
            // The count check below expects race.posted to rise once for each Posted returned.
            return RaceStep::Posted;
        });
        // Any failed post, including one the server aborted as a deadlock victim, lands in
        // race.errors; the message gives the count out of 200 and the first text.
        QVERIFY2(race.errors.isEmpty(), qPrintable(QStringLiteral("%1 of %2 posts failed, first: %3")
                                                       .arg(race.errors.size()).arg(2 * rounds).arg(race.errors.value(0))));
        QCOMPARE(race.posted, 2 * rounds);
        // Rows marked 'CARİ İSLEM' come only from the collections: 2 × 100 = 200 in the
        // "collection" row, 100 in the others.
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from carihareketler where islem='CARİ İSLEM'")).toInt(),
                 first == QLatin1String("collection") ? 2 * rounds : rounds);
        // For each such row, its bakiye must equal the sum of borc − alacak over that customer's
        // rows up to its own id, the other workstation's rows included. For example, borc 90
        // followed by alacak 10 must leave 80. The <=> comparison also counts a null bakiye as a
        // mismatch.
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from carihareketler h where islem='CARİ İSLEM' and not h.bakiye <=>"
                                            " (select sum(coalesce(borc,0) - coalesce(alacak,0)) from carihareketler p"
                                            "  where p.cari=h.cari and p.id<=h.id)"))
                     .toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(CustomerLocksTest)
#include "tst_customerlocks.moc"
