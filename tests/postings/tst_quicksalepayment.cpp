#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/quicksalepayment.h"
#include "postings/salesdocument.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

// The quick-sale payment posted without a window: the movements, cash and bank rows with their links,
// the stock decrease and the closed header, row by row; a fault midway; a second payment of one draft.
class QuickSalePaymentTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    Session session_;
    qint64 cari_ = 0;

    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    int count(const QString& table) { return db_->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    qint64 newDraft()
    {
        db_->exec(QStringLiteral("insert into fatura (cari_id, faturatarihi, sevktarihi, aratoplam, kdv, geneltoplam, odemesekli, fatura_turu)"
                                 " values (:c, '05.03.2024', '05.03.2024', '0.00', '0.00', '0.00', 'Nakit', 'Hızlı Satış')"),
                  {{"c", cari_}});
        return db_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
    }

    // A line of the draft as the till wrote it; a Null text leaves the column Null.
    void addLine(qint64 draft, const QString& kod, const QString& miktar, const QString& sadet, const QString& fiyat,
                 const QString& birim, const QString& aratoplam, const QString& kdvtutari = QStringLiteral("0"))
    {
        const auto orNull = [](const QString& v) { return v.isNull() ? QVariant() : QVariant(v); };
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, sadet, temelmiktar, fiyat, birim, aratoplam, kdvtutari)"
                                 " values (:f, :kod, :miktar, :sadet, if(:n is null, null, 1), :fiyat, :birim, :ara, :kdv)"),
                  {{"f", draft}, {"kod", kod}, {"miktar", orNull(miktar)}, {"sadet", orNull(sadet)}, {"n", orNull(sadet)},
                   {"fiyat", orNull(fiyat)}, {"birim", orNull(birim)}, {"ara", aratoplam}, {"kdv", kdvtutari}});
    }

    // A draft of one line: 2 boxes of 12 of S1 at 45, 90 in all.
    qint64 draftOf90()
    {
        const qint64 f = newDraft();
        addLine(f, QStringLiteral("S1"), QStringLiteral("2"), QStringLiteral("24"), QStringLiteral("45"), QStringLiteral("Koli"),
                QStringLiteral("90"));
        return f;
    }

    // The settlement of a till that shows the draft's lines as they stand now (read on `s`'s connection).
    QuickSaleSettlement settlement(qint64 draft, const Session* s = nullptr)
    {
        QuickSaleSettlement p;
        p.draftId = draft;
        p.shownLines = quickSaleLinesOf(Statements(s ? *s : session_), draft);
        p.customerId = cari_;
        p.customerName = QStringLiteral("Ali Veli");
        p.cashBoxId = 2;
        p.bankId = 2;
        return p;
    }

    QuickSalePosted post(const QuickSaleSettlement& p)
    {
        Transaction t(Conn);
        const QuickSalePosted posted = postQuickSalePayment(session_, p);
        t.commit();
        return posted;
    }

private slots:
    // One database for the whole program, its seed rows kept: each case starts from them again.
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("quicksale"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi, hcari) values ('Ali', 'Veli', 1)"));
        cari_ = db_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        db_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez'), ('Şube')"));
        db_->exec(QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat'), ('İş')"));
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, adet) values ('S1', 'Çay', 100), ('S2', 'Şeker', 50)"));
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }
    void init()
    {
        db_->restoreRows();
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
    }
    void cleanup() { db_->exec(QStringLiteral("drop trigger if exists ariza")); }

    // Each way of paying 90: the movements in order, column by column, and the cash and bank rows.
    void paysEachWay_data()
    {
        QTest::addColumn<QString>("cash");   // empty: the box is empty or "0"
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("onAccount");
        // aciklama suffix, odemesekli, borc, alacak, toplam, link ("kasa", "banka" or ""), stamped
        QTest::addColumn<QList<QStringList>>("movements");
        QTest::addColumn<QStringList>("cashRows");   // tutar
        QTest::addColumn<QStringList>("bankRows");   // borc
        const QStringList sale{"", "Açık Hesaptan", "90.0000", "0.0000", "90.0000", "", "1"};
        // The cash row holds the cash the drawer keeps: a change handed back left it, a change credited
        // to the customer's account did not.
        QTest::newRow("cash with change") << "100" << "" << false << false
                                          << QList<QStringList>{sale, {"", "Nakit", "0.0000", "90.0000", "0.0000", "kasa", "1"}}
                                          << QStringList{"90.0000"} << QStringList{};
        QTest::newRow("cash with change, to the account")
            << "100" << "" << true << false
            << QList<QStringList>{sale, {"", "Nakit", "0.0000", "90.0000", "0.0000", "kasa", "1"},
                                  {" Para Üstü", "NAKİT", "0.0000", "10.0000", "10.0000", "", "1"}}
            << QStringList{"100.0000"} << QStringList{};
        QTest::newRow("exact cash, to the account: a change of 0")
            << "90" << "" << true << false
            << QList<QStringList>{sale, {"", "Nakit", "0.0000", "90.0000", "0.0000", "kasa", "1"},
                                  {" Para Üstü", "NAKİT", "0.0000", "0.0000", "0.0000", "", "1"}}
            << QStringList{"90.0000"} << QStringList{};
        QTest::newRow("mixed") << "50" << "40" << false << false
                               << QList<QStringList>{sale, {"", "Nakit", "0.0000", "50.0000", "40.0000", "kasa", "1"},
                                                     {"", "KREDİ KARTI", "0.0000", "40.0000", "0.0000", "banka", "1"}}
                               << QStringList{"50.0000"} << QStringList{"40.0000"};
        QTest::newRow("card only") << "" << "90" << false << false
                                   << QList<QStringList>{sale, {"", "KREDİ KARTI", "0.0000", "90.0000", "0.0000", "banka", "1"}}
                                   << QStringList{} << QStringList{"90.0000"};
        QTest::newRow("part in cash, the rest on account")
            << "30" << "" << false << false
            << QList<QStringList>{sale, {"", "Nakit", "0.0000", "30.0000", "60.0000", "kasa", "1"}} << QStringList{"30.0000"}
            << QStringList{};
        QTest::newRow("open account") << "" << "" << false << true
                                      << QList<QStringList>{{"", "Açık Hesaptan", "90.0000", "0.0000", "90.0000", "", "0"}}
                                      << QStringList{} << QStringList{};
    }
    void paysEachWay()
    {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(bool, ticked);
        QFETCH(bool, onAccount);
        QFETCH(QList<QStringList>, movements);
        QFETCH(QStringList, cashRows);
        QFETCH(QStringList, bankRows);

        const qint64 f = draftOf90();
        QuickSaleSettlement p = settlement(f);
        p.onAccount = onAccount;
        p.cashGiven = !cash.isEmpty();
        p.cash = cash.isEmpty() ? Amount() : a(cash);
        p.cardGiven = !card.isEmpty();
        p.card = card.isEmpty() ? Amount() : a(card);
        p.changeToAccount = ticked;
        post(p);

        const QString fs = QString::number(f);
        const QString kasaId = db_->scalar(QStringLiteral("select max(id) from kasa")).toString();
        const QString bankaId = db_->scalar(QStringLiteral("select max(id) from bankahareketleri")).toString();
        QList<QStringList> expected;
        for (const QStringList& m : movements)
            expected << QStringList{"HIZLI SATIŞ", QString::number(cari_), fs + " Nolu Hızlı Satış" + m[0], "2024-03-05", "2024-03-05",
                                    "2024-03-05T23:59:58.000", m[1], fs, m[2], m[3], m[4],
                                    m[5] == "kasa" ? kasaId : Null, m[5] == "banka" ? bankaId : Null,
                                    m[6] == "1" ? "7" : Null, m[6] == "1" ? Stamp : Null};
        QCOMPARE(rows(QStringLiteral("select islem, cari, aciklama, tarih, vadetarihi, sonislemtarihi, odemesekli, evrakno, borc, alacak,"
                                     " toplam, kasaid, bankaid, kaydeden, kayittarihi from carihareketler order by id")),
                 expected);

        QList<QStringList> k;
        for (const QString& t : cashRows)
            k << QStringList{"2", fs, "Ali Veli Nakit Ödemesi", t, "2024-03-05", "HIZLI SATIŞ", "GELİR", Null, Null};
        QCOMPARE(rows(QStringLiteral("select kasa, evrakno, aciklama, tutar, tarih, ggtur, islem, kaydeden, degistiren from kasa")), k);
        QList<QStringList> b;
        for (const QString& t : bankRows)
            b << QStringList{"2", fs, "Ali Veli Kredi Kartı Ödemesi", t, "0.0000", Null, "2024-03-05", "30.12.1899 23:59:58",
                             "HIZLI SATIŞ", "GELİR", "0", Null};
        QCOMPARE(rows(QStringLiteral("select bankaid, evrakno, aciklama, borc, alacak, toplam, islemtarihi, islemsaati, ggtur, islemturu,"
                                     " silindi, kaydeden from bankahareketleri")),
                 b);

        QCOMPARE(rows(QStringLiteral("select odemesekli, kapat, fatura_turu from fatura")),
                 (QList<QStringList>{{onAccount ? "Açık Hesaptan" : "HIZLI SATIŞ", "0", "HIZLI SATIŞ"}}));
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toDouble(), 76.0);
    }

    // Paying 90 in cash, by card or both, exactly, above or below the total, the change handed back or
    // credited to the account: what the customer is credited is what the drawer and the bank keep. A card
    // above the total would hand change out of the drawer for the card's money and credit the customer
    // twice for it: refused, with nothing written.
    void cardTakesAtMostTheTotal_data()
    {
        QTest::addColumn<QString>("cash");   // empty: not paid in cash
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("refusal");   // empty: posted
        const QString cardAbove = QStringLiteral("Kredi Kartı tutarı satış toplamını (%1 TL) aşamaz; para üstü yalnızca nakitten "
                                                 "verilir. Lütfen Kredi Kartı kutusuna en çok %1 yazınız.");
        const QString above = cardAbove.arg(QStringLiteral("90,00"));
        QTest::newRow("cash, exact") << "90" << "" << "";
        QTest::newRow("cash, over") << "100" << "" << "";
        QTest::newRow("cash, under") << "30" << "" << "";
        QTest::newRow("cash and card, exact") << "50" << "40" << "";
        QTest::newRow("cash and card, change out of the cash") << "60" << "40" << "";
        QTest::newRow("cash and card, the cash alone covers") << "100" << "10" << "";
        QTest::newRow("cash and card, the card all of the total") << "20" << "90" << "";
        QTest::newRow("cash and card, the card above the total") << "20" << "100" << above;
        QTest::newRow("cash and card, under") << "30" << "40" << "";
        QTest::newRow("cash of 0,00 and card, exact") << "0" << "90" << "";
        QTest::newRow("card, exact") << "" << "90" << "";
        QTest::newRow("card, over") << "" << "100" << above;
        QTest::newRow("card, over by a kuruş") << "" << "90,01" << above;
        QTest::newRow("card, under") << "" << "50" << "";
    }
    void cardTakesAtMostTheTotal()
    {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QString, refusal);
        for (const bool ticked : {false, true}) {
            db_->restoreRows();
            const qint64 f = draftOf90();
            QuickSaleSettlement p = settlement(f);
            p.cashGiven = !cash.isEmpty();
            p.cash = cash.isEmpty() ? Amount() : a(cash);
            p.cardGiven = !card.isEmpty();
            p.card = card.isEmpty() ? Amount() : a(card);
            p.changeToAccount = ticked;
            QCOMPARE(quickSaleCardRefusal(a(QStringLiteral("90")), p).value_or(QString()), refusal);
            if (!refusal.isEmpty()) {
                try {
                    post(p);
                    QFAIL("posted");
                } catch (const PostingRefused& e) {
                    QCOMPARE(e.text(), refusal);
                }
                for (const char* t : {"carihareketler", "kasa", "bankahareketleri", "stokhareketleri"})
                    QCOMPARE(count(QString::fromLatin1(t)), 0);
                QCOMPARE(rows(QStringLiteral("select kapat, fatura_turu from fatura")), (QList<QStringList>{{"1", "Hızlı Satış"}}));
                QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toDouble(), 100.0);
                continue;
            }
            post(p);
            const Amount credited = Amount::fromVariant(db_->scalar(QStringLiteral("select coalesce(sum(alacak), 0) from carihareketler")));
            const Amount drawer = Amount::fromVariant(db_->scalar(QStringLiteral("select coalesce(sum(tutar), 0) from kasa")));
            const Amount bank = Amount::fromVariant(db_->scalar(QStringLiteral("select coalesce(sum(borc), 0) from bankahareketleri")));
            QCOMPARE(credited.toTurkish(), (drawer + bank).toTurkish());
            QCOMPARE(bank, p.card);
            QCOMPARE(rows(QStringLiteral("select kapat from fatura")), (QList<QStringList>{{"0"}}));
        }
    }

    // The stock falls by each line's base quantity with one movement per line; a line without a code or
    // with a code no card has moves nothing, and the rest goes on. The header is closed with its totals.
    void stockAndHeader()
    {
        const qint64 f = newDraft();
        const QString none;   // Null
        addLine(f, QStringLiteral("S1"), QStringLiteral("3"), QStringLiteral("36"), QStringLiteral("10.125"), QStringLiteral("Koli"),
                QStringLiteral("1100.1249"), QStringLiteral("134.44"));
        addLine(f, QStringLiteral(""), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("Adet"),
                QStringLiteral("0.0001"), QStringLiteral("0.0028"));
        addLine(f, QStringLiteral("YOK"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("Adet"),
                QStringLiteral("0"));
        addLine(f, QStringLiteral("S2"), none, none, none, none, QStringLiteral("0"));   // every quantity column Null
        QuickSaleSettlement p = settlement(f);
        p.cashGiven = true;
        p.cash = a(QStringLiteral("1234,57"));
        const QuickSalePosted posted = post(p);
        QCOMPARE(posted.totals.toplam, a(QStringLiteral("1234,57")));

        const QString fs = QString::number(f);
        QCOMPARE(rows(QStringLiteral("select stok_kodu, adet from stokkartlar order by id")),
                 (QList<QStringList>{{"S1", "64.000"}, {"S2", "50.000"}}));
        QCOMPARE(rows(QStringLiteral("select stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, temelmiktar, stokadet, urunfiyati,"
                                     " islemtutari, tarih, depo, islem, faturano, kaydeden, kayittarihi from stokhareketleri order by id")),
                 (QList<QStringList>{{"1", fs + " Nolu Hızlı Satış", fs, "ÇIKIŞ", "3.000", "Koli", "1.000", "36.000", "10.125", "30.3800",
                                      "2024-03-05", "MERKEZ", "HIZLI SATIŞ", Null, Null, Null},
                                     {"2", fs + " Nolu Hızlı Satış", fs, "ÇIKIŞ", "0.000", "Adet", "1.000", "1.000", "0.000", "0.0000",
                                      "2024-03-05", "MERKEZ", "HIZLI SATIŞ", Null, Null, Null}}));
        QCOMPARE(rows(QStringLiteral("select cari_id, faturatarihi, sevktarihi, aciklama, parabirimi, odemesekli, kapat, aratoplam, kdv,"
                                     " geneltoplam, fatura_turu, yazi, matrahlar from fatura")),
                 (QList<QStringList>{{QString::number(cari_), "05.03.2024", "05.03.2024", "Hızlı Satış İşlemi", "TL", "HIZLI SATIŞ", "0",
                                      "1100.13", "134.4400", "1234.5700", "HIZLI SATIŞ",
                                      "Yalnız BİNİKİ YÜZ OTUZ DÖRT  TL  ELLİ YEDİ  KR #", Null}}));
    }

    // What is booked is what the till shows and prints: every total to two decimals by the one rule,
    // from the exact sums of the lines; the cash row and its movement hold the cash kept.
    void booksTheAmountsShown_data()
    {
        QTest::addColumn<QList<QStringList>>("lines");   // aratoplam, kdvtutari
        QTest::addColumn<QString>("cash");               // empty: not paid in cash
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("header");         // aratoplam, kdv, geneltoplam
        QTest::addColumn<QStringList>("sale");           // the sale movement's borc
        QTest::addColumn<QStringList>("paid");           // alacak and toplam of the payment movement
        QTest::addColumn<QString>("row");                // the cash row's tutar or the bank row's borc
        QTest::newRow("1.746,70 paid with 2.000 in cash: change 253,30")
            << QList<QStringList>{{"1480.2539", "266.4457"}} << "2000" << "" << QStringList{"1480.25", "266.4500", "1746.7000"}
            << QStringList{"1746.7000"} << QStringList{"1746.7000", "0.0000"} << "1746.7000";
        QTest::newRow("91,00 from 90.999 over two lines")
            << QList<QStringList>{{"45.4995", "0"}, {"45.4995", "0"}} << "100" << "" << QStringList{"91.00", "0.0000", "91.0000"}
            << QStringList{"91.0000"} << QStringList{"91.0000", "0.0000"} << "91.0000";
        QTest::newRow("540,90 from 540.9018 by card")
            << QList<QStringList>{{"458.3914", "82.5104"}} << "" << "540,90" << QStringList{"458.39", "82.5100", "540.9000"}
            << QStringList{"540.9000"} << QStringList{"540.9000", "0.0000"} << "540.9000";
        QTest::newRow("an exact half goes up, as the label shows it")
            << QList<QStringList>{{"10.0050", "0"}} << "10,01" << "" << QStringList{"10.01", "0.0000", "10.0100"}
            << QStringList{"10.0100"} << QStringList{"10.0100", "0.0000"} << "10.0100";
    }
    void booksTheAmountsShown()
    {
        QFETCH(QList<QStringList>, lines);
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QStringList, header);
        QFETCH(QStringList, sale);
        QFETCH(QStringList, paid);
        QFETCH(QString, row);
        const qint64 f = newDraft();
        for (const QStringList& l : lines)
            addLine(f, QStringLiteral("S1"), QStringLiteral("1"), QStringLiteral("1"), l[0], QStringLiteral("Adet"), l[0], l[1]);
        QuickSaleSettlement p = settlement(f);
        p.cashGiven = !cash.isEmpty();
        p.cash = cash.isEmpty() ? Amount() : a(cash);
        p.cardGiven = !card.isEmpty();
        p.card = card.isEmpty() ? Amount() : a(card);
        post(p);

        QCOMPARE(rows(QStringLiteral("select aratoplam, kdv, geneltoplam from fatura")), QList<QStringList>{header});
        QCOMPARE(rows(QStringLiteral("select borc from carihareketler order by id limit 1")), QList<QStringList>{sale});
        QCOMPARE(rows(QStringLiteral("select alacak, toplam from carihareketler order by id limit 1 offset 1")), QList<QStringList>{paid});
        QCOMPARE(rows(cash.isEmpty() ? QStringLiteral("select borc from bankahareketleri") : QStringLiteral("select tutar from kasa")),
                 QList<QStringList>{{row}});
    }

    // The payment books the lines the till showed and nothing else: a line added, removed or changed on
    // the draft after the till showed it (another workstation on the same draft) refuses the payment with
    // nothing written, and the draft stays open with its lines for the till to show again.
    void booksOnlyTheLinesShown_data()
    {
        QTest::addColumn<QString>("meanwhile");   // run on the draft (:f) after the till showed it; empty: nothing
        QTest::addColumn<QString>("way");         // "cash", "card" or "account"
        const QString added = QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, sadet, temelmiktar, fiyat, birim,"
                                             " aratoplam, kdvtutari) values (:f, 'S2', 3, 3, 1, 10, 'Adet', 25.4237, 4.5763)");
        QTest::newRow("nothing changed") << "" << "cash";
        QTest::newRow("a line added at another workstation") << added << "cash";
        QTest::newRow("a line added, paid by card") << added << "card";
        QTest::newRow("a line added, all on account") << added << "account";
        QTest::newRow("the shown line removed") << "delete from faturadetay where fatura_id=:f" << "cash";
        QTest::newRow("the shown line merged up by a scan")
            << "update faturadetay set miktar=3, sadet=36, aratoplam=135 where fatura_id=:f" << "cash";
        QTest::newRow("the shown line's price changed, its total not") << "update faturadetay set fiyat=44 where fatura_id=:f" << "cash";
        QTest::newRow("the shown line's VAT changed") << "update faturadetay set kdvtutari=0.01 where fatura_id=:f" << "cash";
    }
    void booksOnlyTheLinesShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, way);
        const qint64 f = draftOf90();
        QuickSaleSettlement p = settlement(f);   // the till showed the one line of 90
        p.onAccount = way == QLatin1String("account");
        p.cashGiven = way == QLatin1String("cash");
        p.cash = p.cashGiven ? a(QStringLiteral("90")) : Amount();
        p.cardGiven = way == QLatin1String("card");
        p.card = p.cardGiven ? a(QStringLiteral("90")) : Amount();
        if (!meanwhile.isEmpty())
            db_->exec(meanwhile, {{"f", f}});
        const QList<QStringList> linesBefore = rows(QStringLiteral("select id, miktar, sadet, fiyat, aratoplam, kdvtutari from faturadetay order by id"));
        if (meanwhile.isEmpty()) {
            post(p);
            QCOMPARE(rows(QStringLiteral("select odemesekli, borc, alacak, toplam from carihareketler order by id")),
                     (QList<QStringList>{{"Açık Hesaptan", "90.0000", "0.0000", "90.0000"}, {"Nakit", "0.0000", "90.0000", "0.0000"}}));
            QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toDouble(), 76.0);
            return;
        }
        try {
            post(p);
            QFAIL("posted");
        } catch (const PostingRefused& e) {
            QCOMPARE(e.text(), QStringLiteral("Bu satışın ürün listesi ekranda görünenden farklı; liste başka bir yerden değiştirilmiş. Ödeme "
                                              "kaydedilmedi. Liste yenilendi, lütfen ürünleri ve toplamı kontrol edip ödemeyi yeniden alınız."));
        }
        for (const char* t : {"carihareketler", "kasa", "bankahareketleri", "stokhareketleri"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
        QCOMPARE(rows(QStringLiteral("select stok_kodu, adet from stokkartlar order by id")),
                 (QList<QStringList>{{"S1", "100.000"}, {"S2", "50.000"}}));
        QCOMPARE(rows(QStringLiteral("select kapat, fatura_turu from fatura")), (QList<QStringList>{{"1", "Hızlı Satış"}}));
        QCOMPARE(rows(QStringLiteral("select id, miktar, sadet, fiyat, aratoplam, kdvtutari from faturadetay order by id")), linesBefore);

        // Shown again as they now are, the lines are paid.
        p = settlement(f);
        post(p);
        QCOMPARE(rows(QStringLiteral("select kapat from fatura")), (QList<QStringList>{{"0"}}));
    }

    // Two tills selling to the walk-in customer at once, each on a draft of its own: scans and payments
    // interleave, and each till books exactly the lines it scanned and showed, for its own total, with
    // its cash row of that total; neither is refused.
    void twoTillsSellToOneCustomer()
    {
        const int sales = 12;
        const int rounds = 3 * sales + 2;   // each till: open and scan, scan again, pay; shifted by one step
        struct Till {
            qint64 draft = 0;
            QList<qint64> scanned;   // line ids of the current sale
            QStringList paid;        // "<draft>:<line ids>" of each sale paid
        };
        Till tills[2];
        const qint64 s1 = db_->scalar(QStringLiteral("select id from stokkartlar where stok_kodu='S1'")).toLongLong();
        const qint64 s2 = db_->scalar(QStringLiteral("select id from stokkartlar where stok_kodu='S2'")).toLongLong();
        db_->exec(QStringLiteral("insert into stokfiyatlar (stokid, tur, fiyat) values (:a, 2, 10), (:b, 2, 5)"), {{"a", s1}, {"b", s2}});
        db_->exec(QStringLiteral("update stokkartlar set kdvorani='0', kdvdurum='HARİÇ', birim='Adet', adet=1000"));
        const RaceOutcome race = raceOnTwoConnections(db_->rootLogin(), QStringLiteral("till"), rounds,
                                                      [&](const QString& name, int n, int round) {
            Till& t = tills[n - 1];
            const int step = round - (n - 1);   // the second till runs one step behind the first
            if (step < 0 || step >= 3 * sales)
                return RaceStep::Refused;       // nothing to do this round
            const Session s = Session::at(name, n, Now);
            switch (step % 3) {
            case 0: {
                SalesDocument::DraftRequest r;
                r.customerId = cari_;
                r.kind = QStringLiteral("Hızlı Satış");
                r.odemesekli = QStringLiteral("Nakit");
                r.till = QStringLiteral("KASA%1").arg(n);
                t.draft = SalesDocument::openDraft(s, r);
                t.scanned = {SalesDocument::addQuickSaleLine(s, t.draft, s1, 1).lineId};
                return RaceStep::Posted;
            }
            case 1: {
                const SalesDocument::AddedLine l = SalesDocument::addQuickSaleLine(s, t.draft, s2, n);   // 5 × n
                if (l.draftClosed)
                    throw std::runtime_error("a till's own draft was closed under it");
                t.scanned << l.lineId;
                return RaceStep::Posted;
            }
            default: {
                QuickSaleSettlement p = settlement(t.draft, &s);
                QList<qint64> shownIds;
                for (const QuickSaleShownLine& l : p.shownLines)
                    shownIds << l.id;
                if (shownIds != t.scanned)
                    throw std::runtime_error("a till shows a line it did not scan");
                p.cashGiven = true;
                p.cash = Amount::fromUnits((10 + 5 * n) * Amount::Scale);
                const QuickSalePosted posted = postQuickSalePayment(s, p);
                if (posted.totals.toplam != p.cash)
                    throw std::runtime_error("a till booked another total than it showed");
                QStringList ids;
                for (qint64 id : t.scanned)
                    ids << QString::number(id);
                t.paid << QString::number(t.draft) + QLatin1Char(':') + ids.join(QLatin1Char(','));
                return RaceStep::Posted;
            }
            }
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(race.posted, 2 * 3 * sales);
        for (int n = 1; n <= 2; ++n) {
            const Till& t = tills[n - 1];
            QCOMPARE(t.paid.size(), sales);
            QStringList booked;
            for (const QString& sale : t.paid) {
                const QString draft = sale.section(QLatin1Char(':'), 0, 0);
                // The document holds the till's lines, closed at its total; its cash row is that total.
                booked << draft + QLatin1Char(':')
                              + rows(QStringLiteral("select group_concat(id order by id) from faturadetay where fatura_id=") + draft).first().first();
                QCOMPARE(rows(QStringLiteral("select kapat, geneltoplam, istasyon from fatura where id=") + draft),
                         (QList<QStringList>{{"0", QStringLiteral("%1.0000").arg(10 + 5 * n), QStringLiteral("KASA%1").arg(n)}}));
                QCOMPARE(rows(QStringLiteral("select tutar from kasa where evrakno=") + draft),
                         (QList<QStringList>{{QStringLiteral("%1.0000").arg(10 + 5 * n)}}));
            }
            QCOMPARE(booked, t.paid);
        }
        // Nothing left owing: every sale was paid in full; the stock fell by exactly what was sold.
        QCOMPARE(rows(QStringLiteral("select sum(borc) - sum(alacak) from carihareketler")), (QList<QStringList>{{"0.0000"}}));
        QCOMPARE(rows(QStringLiteral("select stok_kodu, adet from stokkartlar order by id")),
                 (QList<QStringList>{{"S1", QStringLiteral("%1.000").arg(1000 - 2 * sales)}, {"S2", QStringLiteral("%1.000").arg(1000 - 3 * sales)}}));
    }

    // A statement refused midway takes back everything: movements, cash and bank rows, stock, header.
    void faultMidwayLeavesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("bank row") << faultTrigger(QStringLiteral("before insert on bankahareketleri"));
        QTest::newRow("stock movement") << faultTrigger(QStringLiteral("before insert on stokhareketleri"));
        QTest::newRow("closing the header") << faultTrigger(QStringLiteral("before update on fatura"));
    }
    void faultMidwayLeavesNothing()
    {
        QFETCH(QString, trigger);
        const qint64 f = draftOf90();
        db_->exec(trigger);
        QuickSaleSettlement p = settlement(f);
        p.cashGiven = p.cardGiven = true;
        p.cash = a(QStringLiteral("50"));
        p.card = a(QStringLiteral("40"));
        try {
            post(p);
            QFAIL("posted");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("ariza")), qPrintable(e.text()));
        }
        for (const char* t : {"carihareketler", "kasa", "bankahareketleri", "stokhareketleri"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toDouble(), 100.0);
        QCOMPARE(rows(QStringLiteral("select kapat, fatura_turu from fatura")), (QList<QStringList>{{"1", "Hızlı Satış"}}));
        // Paid again once the fault is gone, it posts once.
        db_->exec(QStringLiteral("drop trigger ariza"));
        post(p);
        QCOMPARE(count(QStringLiteral("carihareketler")), 3);
    }

    // A second press, or a draft turned into another document meanwhile, is refused with nothing written.
    void paysADraftOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("already paid") << "";
        QTest::newRow("converted to an invoice") << "update fatura set fatura_turu='Satış Faturası'";
        QTest::newRow("gone") << "delete from fatura";
    }
    void paysADraftOnce()
    {
        QFETCH(QString, change);
        const qint64 f = draftOf90();
        QuickSaleSettlement p = settlement(f);
        p.cashGiven = true;
        p.cash = a(QStringLiteral("90"));
        if (change.isEmpty())
            post(p);
        else
            db_->exec(change);
        const int movements = count(QStringLiteral("carihareketler"));
        try {
            post(p);
            QFAIL("posted");
        } catch (const PostingRefused& e) {
            QCOMPARE(e.text(), QStringLiteral("Bu hızlı satış daha önce tamamlanmıştır."));
        }
        QCOMPARE(count(QStringLiteral("carihareketler")), movements);
        QCOMPARE(count(QStringLiteral("kasa")), change.isEmpty() ? 1 : 0);
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toDouble(), double(change.isEmpty() ? 76 : 100));
    }

    // Two tills paying the same draft at the same moment: it is paid once, the other till is told so.
    void twoTillsPayOnce()
    {
        const int rounds = 10;
        QList<qint64> drafts;
        for (int r = 0; r < rounds; ++r)
            drafts << draftOf90();
        const RaceOutcome race = raceOnTwoConnections<PostingRefused>(db_->rootLogin(), QStringLiteral("till"), rounds,
                                                                      [&](const QString& name, int n, int round) {
            const Session till = Session::at(name, n, Now);
            QuickSaleSettlement p = settlement(drafts[round], &till);
            p.cashGiven = true;
            p.cash = a(QStringLiteral("90"));
            postQuickSalePayment(till, p);
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(race.posted, rounds);
        QCOMPARE(race.refused, rounds);
        QCOMPARE(count(QStringLiteral("carihareketler")), 2 * rounds);
        QCOMPARE(count(QStringLiteral("kasa")), rounds);
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toDouble(), double(100 - 24 * rounds));
    }
};

QTEST_GUILESS_MAIN(QuickSalePaymentTest)
#include "tst_quicksalepayment.moc"
