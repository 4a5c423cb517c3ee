/*
 * Tests posting a sale confirmation straight against a fresh test database, comparing the exact
 * text of every column it writes. Each test gets a new database from init, seeded with one
 * customer, two cash boxes, two banks and two stock cards. draft() then writes a document with
 * three lines, confirmation() builds the request, and post() runs postSaleConfirmation inside a
 * transaction that is committed only when posting returns. The data-driven case covers kinds 1, 2
 * and 3 with each way of paying. Other tests cover rollback on a refused statement, fractional
 * stock, a second press and totals recomputed from changed lines.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/saleconfirmation.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

namespace {

}

// The sale confirmation posted without a window: each documented kind and way of paying with every
// column of every row it writes, a fault midway leaving nothing, and a second press posting nothing.
class SaleConfirmationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    // Built per test in init on the Conn connection with user 7; the movement row's kaydeden is
    // expected to be "7".
    Session session_;
    // Ids of the seeded customer, the S-1 card and the latest draft; draft() and
    // aFractionalSaleKeepsItsFraction overwrite fatura_.
    qint64 cari_ = 0, stok_ = 0, fatura_ = 0;

    // Each row comes back as strings, so expected values carry the database's own formatting, e.g.
    // "1000.0000" and Null for SQL NULL.
    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    // The table name is concatenated into the SQL, so only the literal names used in this file are
    // passed.
    int count(const QString& table) { return db_->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // The draft: a line of 2 boxes of 6 of the stock, a service with a follow-up and no stock, and a
    // line whose code no stock card has, followed up without an end date.
    void draft(int kind, const QString& fiyat, const QString& kdv, const QString& tevkifat)
    {
        // The header gets no total or text in words, so verifyNothingPosted can expect it
        // unchanged. tevkifatoran is NULL unless a withholding percent is given.
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi, sevktarihi, aciklama, parabirimi, tevkifat,"
                                 " tevkifatoran) values (:c, :t, '01.01.2024', '01.01.2024', '', 'TL', :tev, :oran)"),
                  {{"c", cari_}, {"t", saleKindCaption(kind)}, {"tev", tevkifat},
                   {"oran", tevkifat == "0" ? QVariant() : QVariant(QStringLiteral("601 - Yapım işleri"))}});
        // max(id) picks up the row just inserted because each test starts on an empty database.
        fatura_ = db_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        // Stock line: 2 boxes of 6 gives a base quantity (sadet) of 12, and aratoplam is twice the
        // price. With a price of 400 that is 800, and with 150 it is 300. uhdet '0' means no
        // follow-up row is written.
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, temelmiktar, sadet, kdv,"
                                 " kdvtutari, aratoplam, uruntur, uhdet, depo) values"
                                 " (:f, 'S-1', 'Vida', :fiyat, 2, 'KOLİ', 6, 12, '18', :kdv, :fiyat * 2, 'HIRDAVAT', '0', 'Ana Depo')"),
                  {{"f", fatura_}, {"fiyat", fiyat}, {"kdv", kdv}});
        // Service line with no stock code and a subtotal of 200. It is the source of the expected
        // follow-up row with its one-year end date and unit YIL.
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, kdv, kdvtutari, aratoplam,"
                                 " uruntur, hizmetbitis, uhdet) values (:f, '', 'Antivirüs', 200, 1, '', '0', 0, 200, 'YAZILIM',"
                                 " '2025-3-5', '1')"),
                  {{"f", fatura_}});
        // Zero-priced line whose code YOK-1 has no card. It moves no stock but is followed up in
        // unit AY with no end date.
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, kdv, kdvtutari, aratoplam,"
                                 " uhdet) values (:f, 'YOK-1', 'Bakım', 0, 3, 'AY', '0', 0, 0, '1')"),
                  {{"f", fatura_}});
    }

    // The confirmation carries no totals; the posting derives them from the lines, as
    // totalsComeFromTheLines shows.
    SaleConfirmation confirmation(int kind, const QString& odeme, const QString& dp)
    {
        SaleConfirmation c;
        c.kind = kind;
        c.documentId = fatura_;
        c.customerId = cari_;
        c.customerName = QStringLiteral("Ali Veli");
        c.paymentKind = odeme;
        // Id 2 is the second seeded cash box and bank, so the expected cash and bank rows show "2"
        // rather than a default 1.
        c.cashBoxId = 2;
        c.bankId = 2;
        c.downPayment = Amount::parseTurkish(dp);
        // The raw text decides "nothing down" separately from the parsed amount. "0" writes no
        // cash row, while "0,00" parses to zero yet still writes one.
        c.downPaymentTextIsZero = dp == QLatin1String("0");
        // The movement row is dated with this date and due date, but the cash, bank, stock and
        // follow-up rows are expected at 2024-03-05.
        c.date = QDate(2024, 1, 31);
        c.dueDate = QDate(2024, 2, 29);
        // Quotes in the description and in the document number must come back verbatim in the
        // header comparison.
        c.aciklama = QStringLiteral("Ali'nin \"özel\" faturası");
        c.parabirimi = QStringLiteral("TL");
        c.faturano = QStringLiteral("A-\"7'");
        return c;
    }

    SaleConfirmationResult post(const SaleConfirmation& c)
    {
        // If postSaleConfirmation throws, commit is never reached. The fault tests then expect
        // nothing from the attempt to remain.
        Transaction t(Conn);
        const SaleConfirmationResult r = postSaleConfirmation(session_, c);
        t.commit();
        return r;
    }

    // Nothing of a confirmation: no movement, cash, bank, stock or follow-up row; the stock and the
    // draft as they were.
    void verifyNothingPosted()
    {
        // Every table a confirmation can write to must be empty.
        for (const char* t : {"carihareketler", "kasa", "bankahareketleri", "stokhareketleri", "urunhizmettakip"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
        // 20 is the quantity S-1 was seeded with in init.
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toDouble(), 20.0);
        // The draft's header as inserted: still open (kapat 1), with zero subtotal and NULL grand
        // total and text in words.
        QCOMPARE(rows(QStringLiteral("select kapat, aratoplam, geneltoplam, yazi from fatura")),
                 (QList<QStringList>{{"1", "0.00", Null, Null}}));
    }

private slots:
    void init()
    {
        // A new database per test, so ids and counts start from scratch.
        db_ = std::make_unique<TestDb>(QStringLiteral("saleconf"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(Conn);
        // Now is the fixture's clock, and 7 is the user id expected in kaydeden.
        session_ = Session::at(Conn, 7, Now);
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi) values ('Ali', 'Veli')"));
        cari_ = db_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        db_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez'), ('Şube')"));
        db_->exec(QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat'), ('İş')"));
        // S-0 is never on a line. postsEachCase checks it stays at 5 so that only S-1's stock
        // moves.
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, adet) values ('S-0', 'Somun', 5), ('S-1', 'Vida', 20)"));
        stok_ = db_->scalar(QStringLiteral("select id from stokkartlar where stok_kodu='S-1'")).toLongLong();
    }
    // Dropping the database after each test keeps rows from leaking into the next one.
    void cleanup() { db_.reset(); }

    void postsEachCase_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("dp");        // "Peşinat" as typed
        QTest::addColumn<QString>("fiyat");     // the stock line's price per box
        QTest::addColumn<QString>("kdv");       // the stock line's VAT
        QTest::addColumn<QString>("tevkifat");  // the header's withholding percent
        QTest::addColumn<QStringList>("movement");   // borc, alacak, toplam; empty: no movement
        QTest::addColumn<QStringList>("cash");       // tutar, islem; empty: no cash row
        QTest::addColumn<QStringList>("bank");       // borc, alacak, islemturu; empty: no bank row
        QTest::addColumn<int>("adet");               // the stock's quantity after
        QTest::addColumn<QStringList>("header");     // aratoplam, kdv, geneltoplam, iskontotoplam, tevkifedilen, beyanedilen, yazi
        const QStringList none;
        // Expected text in words for a total of 1000, shared by every row whose grand total is
        // 1000.
        const QString bin = QStringLiteral("Yalnız BİN TL #");
        // Subtotal 800 + 200 = 1000. The down payment text "0" means no cash row, so alacak is 0
        // and toplam is 1000. S-1 goes from 20 to 8.
        QTest::newRow("sale of 1000, nothing down in cash")
            << 1 << "Nakit" << "0" << "400" << "0" << "0" << QStringList{"1000.0000", "0.0000", "1000.0000"} << none << none << 8
            << QStringList{"1000.00", "0.0000", "1000.0000", "0.0000", "0.0000", "0.0000", bin};
        // A card payment of 300 goes to the bank as borc with GELİR. The movement keeps 1000 − 300
        // = 700 open.
        QTest::newRow("sale of 1000, 300 by card")
            << 1 << "Kredi Kartı" << "300" << "400" << "0" << "0" << QStringList{"1000.0000", "300.0000", "700.0000"} << none
            << QStringList{"300.0000", "0.0000", "GELİR"} << 8
            << QStringList{"1000.00", "0.0000", "1000.0000", "0.0000", "0.0000", "0.0000", bin};
        // For kind 2 the movement is mirrored: borc is the amount paid and alacak the total of
        // 500. The cash row is GİDER, and stock rises from 20 to 32.
        QTest::newRow("purchase of 500 paid in full in cash")
            << 2 << "Nakit" << "500" << "150" << "0" << "0" << QStringList{"500.0000", "500.0000", "0.0000"}
            << QStringList{"500.0000", "GİDER"} << none << 32
            << QStringList{"500.00", "0.0000", "500.0000", "0.0000", "0.0000", "0.0000", "Yalnız BEŞ YÜZ  TL #"};
        // A purchase by transfer of 100 is written as bank alacak with GİDER, leaving toplam 500 −
        // 100 = 400.
        QTest::newRow("purchase by transfer") << 2 << "Havale" << "100" << "150" << "0" << "0"
                                              << QStringList{"100.0000", "500.0000", "400.0000"} << none
                                              << QStringList{"0.0000", "100.0000", "GİDER"} << 32
                                              << QStringList{"500.00", "0.0000", "500.0000", "0.0000", "0.0000", "0.0000",
                                                             "Yalnız BEŞ YÜZ  TL #"};
        // Kind 3 writes no movement, cash or bank row even with a down payment, yet the stock
        // still moves and the header is still totalled.
        QTest::newRow("delivery note") << 3 << "Nakit" << "100" << "400" << "0" << "0" << none << none << none << 8
                                       << QStringList{"1000.00", "0.0000", "1000.0000", "0.0000", "0.0000", "0.0000", bin};
        QTest::newRow("0,00 down is not the text 0") << 1 << "Nakit" << "0,00" << "400" << "0" << "0"
                                                     << QStringList{"1000.0000", "0.0000", "1000.0000"} << QStringList{"0.0000", "GELİR"}
                                                     << none << 8
                                                     << QStringList{"1000.00", "0.0000", "1000.0000", "0.0000", "0.0000", "0.0000", bin};
        // An open-account sale writes the movement only, with nothing paid.
        QTest::newRow("open account") << 1 << "Açık Hesaptan" << "0" << "400" << "0" << "0"
                                      << QStringList{"1000.0000", "0.0000", "1000.0000"} << none << none << 8
                                      << QStringList{"1000.00", "0.0000", "1000.0000", "0.0000", "0.0000", "0.0000", bin};
        // A cheque records its 250 in the movement's alacak but writes no cash or bank row.
        QTest::newRow("cheque with a down payment moves no money") << 1 << "Çek" << "250" << "400" << "0" << "0"
                                                                   << QStringList{"1000.0000", "250.0000", "750.0000"} << none << none
                                                                   << 8
                                                                   << QStringList{"1000.00", "0.0000", "1000.0000", "0.0000", "0.0000",
                                                                                  "0.0000", bin};
        // VAT 100 half withheld: the grand total is the subtotal and the declared half.
        QTest::newRow("withholding of 50 percent") << 1 << "Havale" << "1.050" << "400" << "100" << "50"
                                                   << QStringList{"1050.0000", "1050.0000", "0.0000"} << none
                                                   << QStringList{"1050.0000", "0.0000", "GELİR"} << 8
                                                   << QStringList{"1000.00", "100.0000", "1050.0000", "0.0000", "50.0000", "50.0000",
                                                                  "Yalnız BİNELLİ  TL #"};
    }
    void postsEachCase()
    {
        QFETCH(int, kind);
        QFETCH(QString, odeme);
        QFETCH(QString, dp);
        QFETCH(QString, fiyat);
        QFETCH(QString, kdv);
        QFETCH(QString, tevkifat);
        QFETCH(QStringList, movement);
        QFETCH(QStringList, cash);
        QFETCH(QStringList, bank);
        QFETCH(int, adet);
        QFETCH(QStringList, header);

        // The draft must exist before the confirmation points at it through fatura_.
        draft(kind, fiyat, kdv, tevkifat);
        const SaleConfirmationResult r = post(confirmation(kind, odeme, dp));
        const QString id = QString::number(fatura_);
        const QString cari = QString::number(cari_);

        const auto m = rows(QStringLiteral("select id, islem, cari, aciklama, tarih, vadetarihi, sonislemtarihi, odemesekli, evrakno, borc,"
                                           " alacak, toplam, bakiye, ba, kasaid, bankaid, parabirimi, kaydeden, kayittarihi from carihareketler"));
        const auto k = rows(QStringLiteral("select id, kasa, aciklama, evrakno, tutar, tarih, ggtur, islem, kaydeden, kayittarihi from kasa"));
        const auto b = rows(QStringLiteral("select id, bankaid, aciklama, evrakno, borc, alacak, toplam, bakiye, islemtarihi, islemsaati,"
                                           " ggtur, islemturu, silindi, kaydeden, kayittarihi from bankahareketleri"));
        const QString description = QStringLiteral("Ali Veli ") + odeme + QStringLiteral(" Ödemesi");
        if (cash.isEmpty())
            QCOMPARE(k.size(), 0);
        else
            QCOMPARE(k, (QList<QStringList>{{k.value(0).value(0), "2", description, id, cash[0], "2024-03-05", "Satış", cash[1], Null, Null}}));
        if (bank.isEmpty())
            QCOMPARE(b.size(), 0);
        else
            QCOMPARE(b, (QList<QStringList>{{b.value(0).value(0), "2", description, id, bank[0], bank[1], Null, Null, "2024-03-05",
                                             "30.12.1899 23:59:58", "Satış", bank[2], "0", Null, Null}}));
        if (movement.isEmpty()) {
            QCOMPARE(m.size(), 0);
            // With no movement written, the result reports movement id 0.
            QCOMPARE(r.movementId, 0);
        } else {
            // sonislemtarihi joins the confirmation date with 23:59:58, and evrakno is the
            // document id. kasaid and bankaid point at the rows checked above, or are NULL when
            // none was written.
            QCOMPARE(m, (QList<QStringList>{{QString::number(r.movementId), "FATURA", cari, id + " Nolu Faturalı Satış", "2024-01-31",
                                             "2024-02-29", "2024-01-31T23:59:58.000", odeme, id, movement[0], movement[1], movement[2], Null,
                                             Null, cash.isEmpty() ? Null : k[0][0], bank.isEmpty() ? Null : b[0][0], Null, "7", Stamp}}));
        }

        // Stock by the base quantity; the service and the code without a card move none.
        const bool purchase = kind == 2;
        // adet is stored with three decimals. 8 becomes "8.000", and S-0 keeps "5.000".
        QCOMPARE(rows(QStringLiteral("select stok_kodu, adet from stokkartlar order by id")),
                 (QList<QStringList>{{"S-0", "5.000"}, {"S-1", QString::number(adet) + QStringLiteral(".000")}}));
        const auto sh = rows(QStringLiteral("select stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, temelmiktar, stokadet,"
                                            " urunfiyati, islemtutari, tarih, depo, islem, faturano, kaydeden, kayittarihi from stokhareketleri"));
        // One stock row only, for the line with a card. miktar 2 in KOLİ with base quantity 12,
        // and islemtutari is price × 2, e.g. 400 gives "800.0000".
        QCOMPARE(sh, (QList<QStringList>{{QString::number(stok_), id + (purchase ? " Nolu Faturalı Alış" : " Nolu Faturalı Satış"), id,
                                          purchase ? "GİRİŞ" : "ÇIKIŞ", "2.000", "KOLİ", "6.000", "12.000", fiyat + ".000",
                                          QString::number(fiyat.toInt() * 2) + ".0000", "2024-03-05", "Ana Depo", "FATURA", Null, Null, Null}}));

        // One follow-up row per line with uhdet '1', in line order. The stock line with uhdet '0'
        // adds none.
        QCOMPARE(rows(QStringLiteral("select cari, urunhizmetadi, uruntur, islemtarih, bitistarih, birim, miktar, durum, silindi, ogiptal"
                                     " from urunhizmettakip order by id")),
                 (QList<QStringList>{{cari, "Antivirüs", "YAZILIM", "2024-03-05", "2025-03-05", "YIL", "1.0000", Null, "0", "0"},
                                     {cari, "Bakım", "", "2024-03-05", Null, "AY", "3.0000", Null, "0", "0"}}));

        // The header takes the number, dates and description from the confirmation instead of the
        // draft's 01.01.2024. kapat drops to 0, and the tevkifat percent is reformatted with four
        // decimals.
        QCOMPARE(rows(QStringLiteral("select cari_id, fatura_turu, faturano, faturatarihi, sevktarihi, aciklama, parabirimi, aratoplam, kdv,"
                                     " geneltoplam, iskontotoplam, tevkifat, tevkifedilen, beyanedilen, matrahlar, odemesekli, kapat,"
                                     " silindi, yazi from fatura")),
                 (QList<QStringList>{{cari, saleKindCaption(kind), "A-\"7'", "31.01.2024", "29.02.2024", "Ali'nin \"özel\" faturası", "TL",
                                      header[0], header[1], header[2], header[3], tevkifat + ".0000", header[4], header[5], Null, odeme,
                                      "0", "0", header[6]}}));
    }

    // A statement refused midway takes back everything written before it; pressing again once the
    // fault is gone posts the document once.
    void faultMidwayLeavesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        // Each row installs a trigger named ariza that refuses one statement of the posting.
        QTest::newRow("cash row") << faultTrigger(QStringLiteral("before insert on kasa"));
        QTest::newRow("stock movement")
            << faultTrigger(QStringLiteral("before insert on stokhareketleri"));
        // The extra condition fires only on the Bakım row, after the Antivirüs follow-up was
        // already inserted, so that earlier row must be rolled back too.
        QTest::newRow("second follow-up") << faultTrigger(QStringLiteral("before insert on urunhizmettakip"), QStringLiteral("new.urunhizmetadi = 'Bakım'"));
        QTest::newRow("header") << faultTrigger(QStringLiteral("before update on fatura"));
    }
    void faultMidwayLeavesNothing()
    {
        QFETCH(QString, trigger);
        draft(1, QStringLiteral("400"), QStringLiteral("0"), QStringLiteral("0"));
        db_->exec(trigger);
        const SaleConfirmation c = confirmation(1, QStringLiteral("Nakit"), QStringLiteral("300"));
        try {
            post(c);
            QFAIL("posted");
        } catch (const DbError& e) {
            // The refusal text is expected to mention the trigger's name, ariza.
            QVERIFY2(e.text().contains(QStringLiteral("ariza")), qPrintable(e.text()));
        }
        verifyNothingPosted();

        // Dropping ariza by name lets the same confirmation be posted again.
        db_->exec(QStringLiteral("drop trigger ariza"));
        // The retry posts exactly once: one movement, one cash row, one stock row and stock at 8.
        post(c);
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("kasa")), 1);
        QCOMPARE(count(QStringLiteral("stokhareketleri")), 1);
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toDouble(), 8.0);
    }

    // Sold by weight: a line of 2,5 KG of a stock holding 100 leaves 97,5, not 98.
    void aFractionalSaleKeepsItsFraction()
    {
        // Raising S-1 to 100 makes room for the 2.5 taken by this test's draft.
        db_->exec(QStringLiteral("update stokkartlar set adet=100 where id=:id"), {{"id", stok_}});
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi, sevktarihi, aciklama, parabirimi, tevkifat)"
                                 " values (:c, :t, '01.01.2024', '01.01.2024', '', 'TL', '0')"),
                  {{"c", cari_}, {"t", saleKindCaption(1)}});
        fatura_ = db_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        // Base quantity 1 per KG, so sadet equals miktar at 2.5. The subtotal is 40 × 2.5 = 100.
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, temelmiktar, sadet, kdv,"
                                 " kdvtutari, aratoplam, uhdet) values (:f, 'S-1', 'Beyaz Peynir', 40, 2.5, 'KG', 1, 2.5, '0', 0, 100, '0')"),
                  {{"f", fatura_}});
        post(confirmation(1, QStringLiteral("Nakit"), QStringLiteral("0")));
        // Compared as text so that 97.5 cannot pass as a rounded 98: "97.500".
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toString(),
                 QStringLiteral("97.500"));
        QCOMPARE(rows(QStringLiteral("select islemturu, miktar, temelmiktar, stokadet from stokhareketleri")),
                 (QList<QStringList>{{"ÇIKIŞ", "2.500", "1.000", "2.500"}}));
    }

    // A second press (or another workstation) after the document was confirmed posts nothing more.
    void confirmedDocumentIsRefused()
    {
        draft(1, QStringLiteral("400"), QStringLiteral("0"), QStringLiteral("0"));
        const SaleConfirmation c = confirmation(1, QStringLiteral("Nakit"), QStringLiteral("300"));
        post(c);
        try {
            // The document is already closed by the first post, so the same confirmation must be
            // refused with the fixed message.
            post(c);
            QFAIL("posted twice");
        } catch (const PostingRefused& e) {
            QCOMPARE(e.text(), saleAlreadyConfirmedMessage());
        }
        // The counts match a single posting, and the stock is 20 − 12 = 8 only once.
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("kasa")), 1);
        QCOMPARE(count(QStringLiteral("stokhareketleri")), 1);
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toDouble(), 8.0);
    }

    // The totals come from the lines as they stand, whatever a screen showed before a line changed.
    void totalsComeFromTheLines()
    {
        draft(1, QStringLiteral("400"), QStringLiteral("0"), QStringLiteral("0"));
        // Totals read from the draft: 800 + 200 = 1000.
        QCOMPARE(saleDocumentTotals(session_, fatura_).genelToplam, Amount::parseTurkish("1000"));
        // Changing the stock line to 900 makes the lines total 900 + 200 = 1100, which the posting
        // must use instead of the earlier 1000.
        db_->exec(QStringLiteral("update faturadetay set aratoplam=900 where stok_kodu='S-1'"));
        const SaleConfirmationResult r = post(confirmation(1, QStringLiteral("Açık Hesaptan"), QStringLiteral("0")));
        QCOMPARE(r.totals.genelToplam, Amount::parseTurkish("1100"));
        // The open-account movement's borc carries the recomputed 1100.
        QCOMPARE(db_->scalar(QStringLiteral("select borc from carihareketler")).toString(), QStringLiteral("1100.0000"));
    }
};

// Runs the tests without a GUI application, since nothing here opens a window.
QTEST_GUILESS_MAIN(SaleConfirmationTest)
#include "tst_saleconfirmation.moc"
