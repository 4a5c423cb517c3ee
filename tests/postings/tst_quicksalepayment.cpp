#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/quicksalepayment.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

namespace {

QuickSaleLine line(const QString& kod, const QString& miktar, const QString& sadet, const QString& fiyat,
                   const std::optional<QString>& birim = QStringLiteral("Adet"))
{
    QuickSaleLine l;
    l.stokKodu = kod;
    l.miktar = a(miktar);
    l.sadet = a(sadet);
    l.fiyat = a(fiyat);
    l.birim = birim;
    l.temelmiktar = a(QStringLiteral("1"));
    return l;
}
}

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

    QuickSaleSettlement settlement(qint64 draft, const QString& total)
    {
        QuickSaleSettlement p;
        p.draftId = draft;
        p.customerId = cari_;
        p.customerName = QStringLiteral("Ali Veli");
        p.total = a(total);
        p.araToplam = a(total);
        p.cashBoxId = 2;
        p.bankId = 2;
        p.lines = {line(QStringLiteral("S1"), QStringLiteral("2"), QStringLiteral("24"), QStringLiteral("45"), QStringLiteral("Koli"))};
        return p;
    }

    void post(const QuickSaleSettlement& p)
    {
        Transaction t(Conn);
        postQuickSalePayment(session_, p);
        t.commit();
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("quicksale"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi, hcari) values ('Ali', 'Veli', 1)"));
        cari_ = db_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        db_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez'), ('Şube')"));
        db_->exec(QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat'), ('İş')"));
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, adet) values ('S1', 'Çay', 100), ('S2', 'Şeker', 50)"));
    }
    void cleanup() { db_.reset(); }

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
        QTest::newRow("cash with change") << "100" << "" << false << false
                                          << QList<QStringList>{sale, {"", "Nakit", "0.0000", "90.0000", "0.0000", "kasa", "1"}}
                                          << QStringList{"100.0000"} << QStringList{};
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
        QTest::newRow("cash and card above the total: the change comes off the cash")
            << "60" << "40" << false << false
            << QList<QStringList>{sale, {"", "Nakit", "0.0000", "50.0000", "40.0000", "kasa", "1"},
                                  {"", "KREDİ KARTI", "0.0000", "40.0000", "0.0000", "banka", "1"}}
            << QStringList{"60.0000"} << QStringList{"40.0000"};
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

        const qint64 f = newDraft();
        QuickSaleSettlement p = settlement(f, QStringLiteral("90"));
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
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toInt(), 76);
    }

    // The stock falls by each line's base quantity with one movement per line; a line without a code or
    // with a code no card has moves nothing, and the rest goes on. The header is closed with its totals.
    void stockAndHeader()
    {
        const qint64 f = newDraft();
        QuickSaleSettlement p = settlement(f, QStringLiteral("1.234,5678"));
        p.araToplam = a(QStringLiteral("1.100,12"));
        p.kdv = a(QStringLiteral("134,45"));
        p.cashGiven = true;
        p.cash = p.total;
        QuickSaleLine nulls;   // every quantity column Null
        nulls.stokKodu = QStringLiteral("S2");
        p.lines = {line(QStringLiteral("S1"), QStringLiteral("3"), QStringLiteral("36"), QStringLiteral("10,125"), QStringLiteral("Koli")),
                   line(QStringLiteral(""), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5")),
                   line(QStringLiteral("YOK"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5")),
                   nulls};
        post(p);

        const QString fs = QString::number(f);
        QCOMPARE(rows(QStringLiteral("select stok_kodu, adet from stokkartlar order by id")),
                 (QList<QStringList>{{"S1", "64"}, {"S2", "50"}}));
        QCOMPARE(rows(QStringLiteral("select stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, temelmiktar, stokadet, urunfiyati,"
                                     " islemtutari, tarih, depo, islem, faturano, kaydeden, kayittarihi from stokhareketleri order by id")),
                 (QList<QStringList>{{"1", fs + " Nolu Hızlı Satış", fs, "ÇIKIŞ", "3.000", "Koli", "1.000", "36.000", "10.125", "30.3800",
                                      "2024-03-05", "MERKEZ", "HIZLI SATIŞ", Null, Null, Null},
                                     {"2", fs + " Nolu Hızlı Satış", fs, "ÇIKIŞ", "0.000", "Adet", "1.000", "1.000", "0.000", "0.0000",
                                      "2024-03-05", "MERKEZ", "HIZLI SATIŞ", Null, Null, Null}}));
        QCOMPARE(rows(QStringLiteral("select cari_id, faturatarihi, sevktarihi, aciklama, parabirimi, odemesekli, kapat, aratoplam, kdv,"
                                     " geneltoplam, fatura_turu, yazi, matrahlar from fatura")),
                 (QList<QStringList>{{QString::number(cari_), "05.03.2024", "05.03.2024", "Hızlı Satış İşlemi", "TL", "HIZLI SATIŞ", "0",
                                      "1100.12", "134.4500", "1234.5678", "HIZLI SATIŞ",
                                      "Yalnız BİNİKİ YÜZ OTUZ DÖRT  TL  ELLİ YEDİ  KR #", Null}}));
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
        const qint64 f = newDraft();
        db_->exec(trigger);
        QuickSaleSettlement p = settlement(f, QStringLiteral("90"));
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
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toInt(), 100);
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
        const qint64 f = newDraft();
        QuickSaleSettlement p = settlement(f, QStringLiteral("90"));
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
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toInt(), change.isEmpty() ? 76 : 100);
    }

    // Two tills paying the same draft at the same moment: it is paid once, the other till is told so.
    void twoTillsPayOnce()
    {
        const int rounds = 10;
        QList<qint64> drafts;
        for (int r = 0; r < rounds; ++r)
            drafts << newDraft();
        const RaceOutcome race = raceOnTwoConnections<PostingRefused>(db_->rootLogin(), QStringLiteral("till"), rounds,
                                                                      [&](const QString& name, int n, int round) {
            QuickSaleSettlement p = settlement(drafts[round], QStringLiteral("90"));
            p.cashGiven = true;
            p.cash = a(QStringLiteral("90"));
            postQuickSalePayment(Session::at(name, n, Now), p);
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(race.posted, rounds);
        QCOMPARE(race.refused, rounds);
        QCOMPARE(count(QStringLiteral("carihareketler")), 2 * rounds);
        QCOMPARE(count(QStringLiteral("kasa")), rounds);
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S1'")).toInt(), 100 - 24 * rounds);
    }
};

QTEST_GUILESS_MAIN(QuickSalePaymentTest)
#include "tst_quicksalepayment.moc"
