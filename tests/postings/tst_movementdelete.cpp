/*
 * Checks postMovementDelete and postMovementInvoicing on the real test server, with no window.
 * init restores the snapshot and reconnects, then makes a session for user 7. It inserts customers
 * 1 and 2, stock cards A (100) and B (5), and another document's stock movement of A under number
 * 999. The invoice and movement helpers build the rows each case needs, and remove runs one delete
 * in its own committed transaction. Each test then compares counts and rows. The fault tests
 * install an "ariza" trigger so that a statement fails midway and everything must be taken back;
 * cleanup drops that trigger.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/movementdelete.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

namespace {

}

// The delete of a customer movement with its cash, bank, stock and invoice rows, and the invoicing of a
// movement into the open sales invoice, posted without a window on the real server.
class MovementDeleteTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    Session session_;
    // cari_ owns every movement deleted here; other_ owns the invoice in
    // keepsAnotherCustomersInvoiceRow.
    qint64 cari_ = 0, other_ = 0;

    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    // The argument is put after "from", so it may carry a where clause, as the document 999 check
    // does.
    int count(const QString& sql) { return db_->scalar(QStringLiteral("select count(*) from ") + sql).toInt(); }
    // max(id) is taken as the row just inserted, which holds as long as each helper reads it right
    // after its own insert.
    qint64 lastId(const QString& table) { return db_->scalar(QStringLiteral("select max(id) from ") + table).toLongLong(); }

    // An invoice of the kind with its lines: A two boxes of 12, B one piece, a service line without a
    // stock code and a line whose stock card is gone; its stock movements of A and B. Returns its id.
    qint64 invoice(const QString& kind, qint64 customer)
    {
        // kapat 0 is what invoicesAMovement uses for a confirmed invoice, against the 1 a new
        // draft gets.
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, kapat) values (:c, :k, 0)"), {{"c", customer}, {"k", kind}});
        const qint64 id = lastId(QStringLiteral("fatura"));
        // A gives sadet 2 × 12 = 24 and B gives 1. The service line has an empty code, and Z has
        // no stock card, so neither moves stock.
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, temelmiktar, sadet) values"
                                 " (:f, 'A', 2, 12, 24), (:f, 'B', 1, 1, 1), (:f, '', 1, 1, 1), (:f, 'Z', 3, 1, 3)"),
                  {{"f", id}});
        // stok_id 1 and 2 are the cards A and B made in init; evrakno is the invoice id as text,
        // which ties these movements to the invoice.
        db_->exec(QStringLiteral("insert into stokhareketleri (stok_id, evrakno, islemturu, miktar) values"
                                 " (1, :e, 'ÇIKIŞ', 2), (2, :e, 'ÇIKIŞ', 1)"),
                  {{"e", QString::number(id)}});
        return id;
    }

    qint64 movement(const QString& islem, const QString& borc, const QString& evrakno, bool cash, bool bank)
    {
        // 0 is the kasaid or bankaid of a movement without a cash or bank row.
        QVariant kasaid = 0, bankaid = 0;
        if (cash) {
            db_->exec(QStringLiteral("insert into kasa (kasa, tutar, islem) values (1, 100, 'GELİR')"));
            kasaid = lastId(QStringLiteral("kasa"));
        }
        if (bank) {
            db_->exec(QStringLiteral("insert into bankahareketleri (bankaid, borc, islemturu) values (1, 100, 'GELİR')"));
            bankaid = lastId(QStringLiteral("bankahareketleri"));
        }
        // borc and toplam both take the given borc, and alacak is always 100; aciklama 'Satış'
        // becomes the urun_adi of an invoiced line.
        db_->exec(QStringLiteral("insert into carihareketler (cari, islem, borc, alacak, toplam, evrakno, kasaid, bankaid, aciklama)"
                                 " values (:c, :i, :b, 100, :b, :e, :k, :bk, 'Satış')"),
                  {{"c", cari_}, {"i", islem}, {"b", borc}, {"e", evrakno}, {"k", kasaid}, {"bk", bankaid}});
        return lastId(QStringLiteral("carihareketler"));
    }

    // If postMovementDelete throws, the exception leaves before commit; the fault tests rely on
    // that for the rollback they check.
    MovementDeleteResult remove(qint64 id)
    {
        Transaction t(Conn);
        const MovementDeleteResult r = postMovementDelete(session_, id);
        t.commit();
        return r;
    }

    // The stored quantities in whole units; the cases here move whole quantities.
    QStringList stock() { return {db_->scalar("select round(adet) from stokkartlar where stok_kodu='A'").toString(),
                                  db_->scalar("select round(adet) from stokkartlar where stok_kodu='B'").toString()}; }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("movementdelete"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }

    void init()
    {
        db_->restoreRows();
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
        db_->exec(QStringLiteral("insert into cari (id, cari_adi, cari_soyadi) values (1, 'Ali', 'Veli'), (2, 'Ayşe', 'Kaya')"));
        cari_ = 1;
        other_ = 2;
        db_->exec(QStringLiteral("insert into stokkartlar (id, stok_kodu, adet) values (1, 'A', 100), (2, 'B', 5)"));
        // Another document's movement of A, which no delete may touch.
        db_->exec(QStringLiteral("insert into stokhareketleri (stok_id, evrakno, islemturu, miktar) values (1, '999', 'ÇIKIŞ', 7)"));
    }
    void cleanup() { db_->exec(QStringLiteral("drop trigger if exists ariza")); }

    // Each consequence row by row: the cash and bank rows, the stock of A and B, the invoice's stock
    // movements, the invoice row and its lines, and the movement itself.
    void deletesWithItsConsequences_data()
    {
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QString>("borc");
        QTest::addColumn<QString>("invoiceKind");   // empty: no invoice
        QTest::addColumn<QString>("evrakno");       // "#": the invoice's id
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("bank");
        QTest::addColumn<QStringList>("stock");     // adet of A, B afterwards
        QTest::addColumn<int>("invoiceRows");       // fatura rows left
        QTest::addColumn<int>("stockMovements");    // stokhareketleri rows left (the other document's included)

        const QString sale = QStringLiteral("Satış Faturası");
        // CARİ İSLEM removes only its cash row: the invoice and its two stock movements plus the
        // 999 one (3 rows) stay, and stock is untouched.
        QTest::newRow("collection in cash: its cash row only") << "CARİ İSLEM" << "0" << sale << "#" << true << false
                                                               << QStringList{"100", "5"} << 1 << 3;
        // TAHSİLAT has no invoice here, so the only stock movement left is the 999 one.
        QTest::newRow("collection by bank") << "TAHSİLAT" << "0" << "" << "" << false << true << QStringList{"100", "5"} << 0 << 1;
        // Deleting a sale invoice movement gives back base quantities: A 100 + 24 = 124, B 5 + 1 =
        // 6. The invoice row and its two movements go.
        QTest::newRow("sale invoice, base quantity back") << "FATURA" << "236" << sale << "#" << true << false
                                                          << QStringList{"124", "6"} << 0 << 1;
        QTest::newRow("sale invoice by card") << "FATURA" << "236" << sale << "#" << false << true
                                              << QStringList{"124", "6"} << 0 << 1;
        // A purchase invoice removes stock instead: A 100 − 24 = 76, B 5 − 1 = 4.
        QTest::newRow("purchase invoice takes stock away") << "FATURA" << "236" << "Alış Faturası" << "#" << false << false
                                                           << QStringList{"76", "4"} << 0 << 1;
        // A quick sale with borc 50 is treated like an invoice; with borc 0 the invoice and stock
        // stay as they were.
        QTest::newRow("quick sale") << "HIZLI SATIŞ" << "50" << "Hızlı Satış" << "#" << true << false
                                    << QStringList{"124", "6"} << 0 << 1;
        QTest::newRow("quick sale without debt keeps the invoice") << "HIZLI SATIŞ" << "0" << "Hızlı Satış" << "#" << true << false
                                                                   << QStringList{"100", "5"} << 1 << 3;
        // TAKSİT, and a document number that is letters or empty, leave the invoice, its movements
        // and the stock untouched.
        QTest::newRow("installment sale is no invoice") << "TAKSİT" << "236" << sale << "#" << false << false
                                                        << QStringList{"100", "5"} << 1 << 3;
        QTest::newRow("document number not a number") << "FATURA" << "236" << sale << "12a" << false << false
                                                       << QStringList{"100", "5"} << 1 << 3;
        QTest::newRow("empty document number") << "FATURA" << "236" << sale << "" << false << false
                                               << QStringList{"100", "5"} << 1 << 3;
    }
    void deletesWithItsConsequences()
    {
        QFETCH(QString, islem);
        QFETCH(QString, borc);
        QFETCH(QString, invoiceKind);
        QFETCH(QString, evrakno);
        QFETCH(bool, cash);
        QFETCH(bool, bank);
        QFETCH(QStringList, stock);
        QFETCH(int, invoiceRows);
        QFETCH(int, stockMovements);

        // 0 stands for no invoice when invoiceKind is empty.
        const qint64 fatura = invoiceKind.isEmpty() ? 0 : invoice(invoiceKind, cari_);
        // This movement has both a cash and a bank row, so each of those tables keeps exactly one
        // row after the delete.
        const qint64 keep = movement(QStringLiteral("CARİ İSLEM"), QStringLiteral("5"), QString(), true, true);
        // "#" becomes the invoice's id; any other evrakno goes in as given.
        const qint64 id = movement(islem, borc, evrakno == QLatin1String("#") ? QString::number(fatura) : evrakno, cash, bank);

        const MovementDeleteResult r = remove(id);
        // The result flags report exactly the cash and bank rows the deleted movement had.
        QCOMPARE(r.cashRowDeleted, cash);
        QCOMPARE(r.bankRowDeleted, bank);
        // The other movement and its cash and bank rows stay.
        QCOMPARE(rows(QStringLiteral("select id from carihareketler")), (QList<QStringList>{{QString::number(keep)}}));
        QCOMPARE(count(QStringLiteral("kasa")), 1);
        QCOMPARE(count(QStringLiteral("bankahareketleri")), 1);
        QCOMPARE(this->stock(), stock);
        QCOMPARE(count(QStringLiteral("fatura")), invoiceRows);
        QCOMPARE(count(QStringLiteral("stokhareketleri")), stockMovements);
        // The other document's movement of A survives in every case.
        QCOMPARE(count(QStringLiteral("stokhareketleri where evrakno='999' and miktar=7")), 1);
        // The invoice lines stay whatever happens to the invoice.
        QCOMPARE(count(QStringLiteral("faturadetay")), invoiceKind.isEmpty() ? 0 : 4);
    }

    // A card on two lines, listed apart by code, gets both lines back; its movements of the invoice go.
    void twoLinesOfOneCardBothGoBack()
    {
        const qint64 fatura = invoice(QStringLiteral("Satış Faturası"), cari_);
        // A second line of card A: 6 × 1.
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, temelmiktar, sadet) values (:f, 'A', 6, 1, 6)"),
                  {{"f", fatura}});
        const qint64 id = movement(QStringLiteral("FATURA"), QStringLiteral("236"), QString::number(fatura), false, false);
        // Three lines are reversed: two of A and one of B; the service line and Z are not counted.
        // Stock A becomes 100 + 24 + 6 = 130.
        QCOMPARE(remove(id).stockLinesReversed, 3);
        QCOMPARE(stock(), (QStringList{"130", "6"}));
        // Only the 999 movement is left, so both movements of the invoice went.
        QCOMPARE(rows(QStringLiteral("select evrakno from stokhareketleri")), (QList<QStringList>{{"999"}}));
    }

    // The invoice of another customer under the same number is not deleted by this customer's movement.
    void keepsAnotherCustomersInvoiceRow()
    {
        const qint64 fatura = invoice(QStringLiteral("Satış Faturası"), other_);
        // The movement of cari_ carries the number of other_'s invoice.
        const qint64 id = movement(QStringLiteral("FATURA"), QStringLiteral("10"), QString::number(fatura), false, false);
        QVERIFY(!remove(id).invoiceDeleted);
        QCOMPARE(count(QStringLiteral("fatura")), 1);
    }

    // A statement refused midway (the stock, the invoice's stock movements, the invoice, the movement
    // itself) takes back everything the delete did before it.
    void faultMidwayLeavesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        // The extra condition lets the update of A pass and refuses only B, so the rollback must
        // also undo A's stock already written.
        QTest::newRow("second stock card") << faultTrigger(QStringLiteral("before update on stokkartlar"), QStringLiteral("new.stok_kodu = 'B'"));
        QTest::newRow("stock movements") << faultTrigger(QStringLiteral("before delete on stokhareketleri"));
        QTest::newRow("invoice row") << faultTrigger(QStringLiteral("before delete on fatura"));
        QTest::newRow("the movement") << faultTrigger(QStringLiteral("before delete on carihareketler"));
    }
    void faultMidwayLeavesNothing()
    {
        QFETCH(QString, trigger);
        // The movement has an invoice, a cash row and a bank row, so every step of the delete has
        // something to do before the trigger refuses.
        const qint64 fatura = invoice(QStringLiteral("Satış Faturası"), cari_);
        const qint64 id = movement(QStringLiteral("FATURA"), QStringLiteral("236"), QString::number(fatura), true, true);
        db_->exec(trigger);
        try {
            remove(id);
            QFAIL("deleted");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("ariza")), qPrintable(e.text()));
        }
        // Everything matches its state before the delete: 1 movement, 1 cash row, 1 bank row, 1
        // invoice, 3 stock movements, and stock 100 and 5.
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("kasa")), 1);
        QCOMPARE(count(QStringLiteral("bankahareketleri")), 1);
        QCOMPARE(count(QStringLiteral("fatura")), 1);
        QCOMPARE(count(QStringLiteral("stokhareketleri")), 3);
        QCOMPARE(stock(), (QStringList{"100", "5"}));
    }

    void refusesAMovementAlreadyGone()
    {
        try {
            // No movement was inserted in this test, so id 4242 is not present.
            remove(4242);
            QFAIL("deleted");
        } catch (const PostingRefused& e) {
            QCOMPARE(e.text(), movementGoneMessage());
        }
    }

    void invoiceNumbers_data()
    {
        QTest::addColumn<QString>("evrakno");
        QTest::addColumn<bool>("number");
        QTest::newRow("number") << "12" << true;
        // Blanks around digits are allowed; empty, dash, zero, letters and negative numbers are
        // not invoice numbers.
        QTest::newRow("blanks around") << " 12 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dash") << "-" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("letters") << "12a" << false;
        QTest::newRow("negative") << "-3" << false;
    }
    void invoiceNumbers()
    {
        QFETCH(QString, evrakno);
        QFETCH(bool, number);
        QCOMPARE(isInvoiceNumber(evrakno), number);
    }

    void invoicingAmounts_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("excluded");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("vat");
        // Excluded: the net is the whole total and VAT is added on top, 118 × 18 / 100 = 21.24.
        QTest::newRow("118 at 18 excluded") << "118" << "18" << true << "118" << "21,24";
        // Included: the net is 118 / 1.18 = 100 and VAT is 118 − 100 = 18.
        QTest::newRow("118 at 18 included") << "118" << "18" << false << "100" << "18";
        // At 8 %, 100 / 1.08 is kept to four places as 92.5926, and VAT is 100 − 92.5926 = 7.4074.
        QTest::newRow("100 at 8 included") << "100" << "8" << false << "92,5926" << "7,4074";
        QTest::newRow("rate 0") << "50" << "0" << false << "50" << "0";
    }
    void invoicingAmounts()
    {
        QFETCH(QString, total);
        QFETCH(QString, rate);
        QFETCH(bool, excluded);
        QFETCH(QString, net);
        QFETCH(QString, vat);
        const InvoicingAmounts a = ::invoicingAmounts(Amount::parseTurkish(total), Amount::parseTurkish(rate), excluded);
        QCOMPARE(a.net, Amount::parseTurkish(net));
        QCOMPARE(a.vat, Amount::parseTurkish(vat));
    }

    // The draft is created when the customer has none and reused when he has; the line column by column;
    // with No to the delete question the movement stays.
    void invoicesAMovement_data()
    {
        QTest::addColumn<bool>("draftExists");
        QTest::addColumn<bool>("deleteMovement");
        QTest::newRow("new draft, movement deleted") << false << true;
        QTest::newRow("existing draft") << true << true;
        QTest::newRow("No to the delete question") << false << false;
    }
    void invoicesAMovement()
    {
        QFETCH(bool, draftExists);
        QFETCH(bool, deleteMovement);
        // A confirmed invoice and another customer's draft are never the open invoice.
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, kapat) values (1, 'Satış Faturası', 0), (2, 'Satış Faturası', 1)"));
        qint64 draft = 0;
        if (draftExists) {
            db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu) values (1, 'Satış Faturası')"));
            draft = lastId(QStringLiteral("fatura"));
        }
        const qint64 id = movement(QStringLiteral("CARİ İSLEM"), QStringLiteral("118"), QString(), true, false);
        MovementInvoicing v;
        v.movementId = id;
        v.customerId = cari_;
        v.rateText = QStringLiteral("18");
        // The rate is passed twice: as text, which becomes the line's kdv column, and as an Amount
        // for the split.
        v.rate = Amount::parseTurkish(v.rateText);
        // Included VAT: the 118 of the movement splits into 100 and 18, as in the invoicingAmounts
        // rows.
        v.vatExcluded = false;
        v.deleteMovement = deleteMovement;
        Transaction t(Conn);
        const qint64 invoiceId = postMovementInvoicing(session_, v);
        t.commit();

        // Three invoices either way: the two above plus a new draft, or the existing draft reused
        // with nothing new created.
        QCOMPARE(count(QStringLiteral("fatura")), 3);
        if (draftExists) {
            QCOMPARE(invoiceId, draft);
        } else {
            // A new draft has both dates on 5 March 2024, the currency TL, open-account payment
            // and zero totals, and kapat 1.
            QCOMPARE(rows(QStringLiteral("select cari_id, faturatarihi, sevktarihi, aciklama, parabirimi, aratoplam, kdv, geneltoplam,"
                                         " odemesekli, fatura_turu, kapat from fatura where id=%1").arg(invoiceId)).first(),
                     (QStringList{"1", "05.03.2024", "05.03.2024", "", "TL", "0.00", "0.0000", "0.0000", "Açık Hesaptan",
                                  "Satış Faturası", "1"}));
        }
        // A single line holds the net 100 as price and aratoplam, rate 18, VAT 18, quantities 1,
        // and hizmetbitis on the same day; urun_adi comes from the movement's aciklama.
        QCOMPARE(rows(QStringLiteral("select fatura_id, urun_kodu, urun_adi, fiyat, miktar, birim, kdv, uruntur, aratoplam, hizmetbitis,"
                                     " uhdet, iskonto, iskontotutari, stok_kodu, sadet, temelmiktar, kdvtutari from faturadetay")),
                 (QList<QStringList>{{QString::number(invoiceId), "", "Satış", "100.0000", "1.000", "ADET", "18", "", "100.0000",
                                      "2024-03-05", "0", "0.0000", "0.0000", "", "1.000", "1.000", "18.0000"}}));
        // With No, the movement and its cash row stay; otherwise both go, since the movement was
        // made with a cash row and no bank row.
        QCOMPARE(count(QStringLiteral("carihareketler")), deleteMovement ? 0 : 1);
        QCOMPARE(count(QStringLiteral("kasa")), deleteMovement ? 0 : 1);
    }

    // A fault in the movement delete takes back the draft and the line too.
    void invoicingFaultLeavesNothing()
    {
        const qint64 id = movement(QStringLiteral("CARİ İSLEM"), QStringLiteral("118"), QString(), true, false);
        // The trigger refuses only the movement delete, the last step after the draft and its line
        // are written.
        db_->exec(faultTrigger(QStringLiteral("before delete on carihareketler")));
        MovementInvoicing v;
        v.movementId = id;
        v.customerId = cari_;
        v.rateText = QStringLiteral("18");
        v.rate = Amount::parseTurkish(v.rateText);
        try {
            Transaction t(Conn);
            postMovementInvoicing(session_, v);
            t.commit();
            QFAIL("posted");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("ariza")), qPrintable(e.text()));
        }
        // No invoice was inserted before this test's call, so zero invoices and zero lines show
        // that the draft and line it made were taken back.
        QCOMPARE(count(QStringLiteral("fatura")), 0);
        QCOMPARE(count(QStringLiteral("faturadetay")), 0);
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("kasa")), 1);
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(MovementDeleteTest)
#include "tst_movementdelete.moc"
