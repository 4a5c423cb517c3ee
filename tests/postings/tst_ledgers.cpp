/*
 * Checks the shared posting ledgers and the manual stock movement against a real test database by
 * posting through Ledgers or postManualStockMovement and reading the tables back as rows of
 * strings, with Null for SQL NULL. Every case starts from init: restoreRows returns the tables to
 * the snapshot taken in initTestCase, Conn is reconnected, a Session for user 7 at the fixed
 * moment Now is built, and a card 'STK1' holding 100 units is inserted. The trigger sira then logs
 * into gorulen how many movements of a card exist each time its quantity is updated, which is how
 * the cases see whether the movement or the quantity change came first. cleanup drops the triggers
 * a case may leave behind.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/ledgers.h"
#include "postings/manualstockmovement.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using PostingFixture::a;
using PostingFixture::Conn;
using PostingFixture::faultTrigger;
using PostingFixture::Null;
using PostingFixture::RaceOutcome;
using PostingFixture::RaceStep;
using PostingFixture::raceOnTwoConnections;
using PostingFixture::rowsOf;

namespace {
// The fixed moment every Session here is built at, so stamps come out predictable: the customer
// movement's kayittarihi reads "05.03.2024 09:05:07", the bank row's time of day "09:05:07" and
// sqlToday "2024-03-05".
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 5, 7));
}

// The shared ledgers and the manual stock movement on the real server, without a window.
class LedgersTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    // Rebuilt in init for each case, so no state carries over between cases.
    Session session_;
    // Id of the 'STK1' card inserted in init; the helper movements and adet() all refer to it.
    qint64 stok_ = 0;

    // Reads through Conn, the connection init opens, so it sees what the Ledgers calls wrote on
    // the same session connection.
    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    // The stored quantity in whole units; the cases here move whole quantities.
    int adet() { return db_->scalar(QStringLiteral("select round(adet) from stokkartlar where id=:id"), {{"id", stok_}}).toInt(); }

    // A fixed invoice movement on stok_, with amounts in the comma-decimal form a() parses:
    // a("1,5") is read back as "1.500" in urunfiyati.
    StockMovement movement(StockSide side, const QString& islem)
    {
        StockMovement m;
        m.stokId = stok_;
        m.aciklama = QStringLiteral("7 Nolu Faturalı Satış");
        m.evrakno = QStringLiteral("7");
        m.side = side;
        m.miktar = a("2");
        m.miktarbirim = QStringLiteral("KOLİ");
        m.temelmiktar = a("12");
        // stockLine passes this value as the quantity change, so the card goes from 100 to 124 on
        // entry and to 76 on exit.
        m.stokadet = a("24");
        m.urunfiyati = a("1,5");
        m.islemtutari = a("3");
        m.tarih = QStringLiteral("2024-3-5");
        m.depo = QStringLiteral("MERKEZ");
        m.islem = islem;
        return m;
    }

    // A manual count-difference movement: a("1.500,5") is 1500.5 (dot groups thousands), and the
    // total is price times quantity, e.g. 30 units give 45015.0. With multiplier 1, manualMovement
    // expects "1.000" in temelmiktar and the base quantity in stokadet.
    ManualStockMovement manual(StockSide side, qint64 quantity)
    {
        ManualStockMovement m;
        m.stockId = stok_;
        m.side = side;
        m.description = QStringLiteral("Sayım farkı");
        m.quantity = quantity;
        m.unit = QStringLiteral("ADET");
        m.multiplier = 1;
        m.baseQuantity = quantity;
        m.price = a("1.500,5");
        m.total = a("1.500,5").mul(quantity);
        m.date = QDate(2024, 3, 5);
        m.depot = QStringLiteral("MERKEZ");
        return m;
    }

private slots:
    // gorulen is created before snapshotRows, so it belongs to what each case's restoreRows
    // returns to; a failed database start stops the run with its error text.
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("ledgers"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("create table gorulen (hareket int)"));
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }

    // The rows are restored before the card is inserted, so stok_, the max id, is always this
    // case's fresh card.
    void init()
    {
        db_->restoreRows();
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, adet) values ('STK1', 100)"));
        stok_ = db_->scalar(QStringLiteral("select max(id) from stokkartlar")).toLongLong();
        // What the stock card holds when its quantity changes: the movements written by then.
        db_->exec(QStringLiteral("create trigger sira before update on stokkartlar for each row"
                                 " insert into gorulen select count(*) from stokhareketleri where stok_id=new.id"));
    }
    // Both drops use "if exists" because several cases drop sira themselves and only the fault
    // case creates ariza.
    void cleanup()
    {
        db_->exec(QStringLiteral("drop trigger if exists sira"));
        db_->exec(QStringLiteral("drop trigger if exists ariza"));
    }

    // The fields are positional; dates given as "2024-3-5" are read back normalised, and kaydeden
    // and kayittarihi come from the session (user 7 at Now), while ba, kasaid and bankaid stay
    // NULL. hasCustomerMovement answers for cari 3, which was just written, and not for 4.
    void customerMovementIsStamped()
    {
        CustomerMovement m{QStringLiteral("FATURA"), 3, QStringLiteral("7 Nolu Faturalı Satış"), QStringLiteral("2024-3-5"),
                           QStringLiteral("2024-4-4"), QStringLiteral("2024-3-5 09:05:07"), QStringLiteral("Nakit"), QStringLiteral("7"),
                           a("1000"), a("300"), a("700")};
        const qint64 id = Ledgers::postCustomerMovement(session_, m);
        QCOMPARE(rows(QStringLiteral("select islem, cari, aciklama, tarih, vadetarihi, sonislemtarihi, odemesekli, evrakno, borc, alacak,"
                                     " toplam, bakiye, ba, kasaid, bankaid, kaydeden, kayittarihi from carihareketler where id=%1").arg(id)),
                 (QList<QStringList>{{"FATURA", "3", "7 Nolu Faturalı Satış", "2024-03-05", "2024-04-04", "2024-03-05T09:05:07.000", "Nakit",
                                      "7", "1000.0000", "300.0000", "700.0000", Null, Null, Null, Null, "7", "05.03.2024 09:05:07"}}));
        QVERIFY(Ledgers::hasCustomerMovement(session_, 3));
        QVERIFY(!Ledgers::hasCustomerMovement(session_, 4));
    }

    // A bank row of the sale confirmation writes no toplam, one of the bank form no time of day.
    void bankRowWritesOnlyItsColumns_data()
    {
        // When a flag is false the field is left unset on the BankRow and the column must come
        // back NULL.
        QTest::addColumn<bool>("toplam");
        QTest::addColumn<bool>("saat");
        QTest::addColumn<QStringList>("expected");   // toplam, islemsaati
        QTest::newRow("account operation") << true << true << QStringList{"-300.0000", "30.12.1899 09:05:07"};
        QTest::newRow("sale confirmation") << false << true << QStringList{Null, "30.12.1899 09:05:07"};
        QTest::newRow("bank form") << true << false << QStringList{"-300.0000", Null};
    }
    void bankRowWritesOnlyItsColumns()
    {
        QFETCH(bool, toplam);
        QFETCH(bool, saat);
        QFETCH(QStringList, expected);
        // A bare customer movement for the bank row to link to; after posting, its bankaid must
        // hold the new bank row id and kasaid stay NULL.
        db_->exec(QStringLiteral("insert into carihareketler (cari) values (3)"));
        const qint64 hareket = db_->scalar(QStringLiteral("select max(id) from carihareketler")).toLongLong();
        BankRow r;
        r.bankaid = 2;
        r.aciklama = QStringLiteral("Ali Veli Havale Ödemesi");
        r.evrakno = QStringLiteral("1");
        r.alacak = a("300");
        if (toplam)
            r.toplam = r.borc - r.alacak;
        r.islemtarihi = session_.sqlToday();
        if (saat)
            r.islemsaati = QStringLiteral("30.12.1899 ") + session_.timeOfDay();
        r.ggtur = QStringLiteral("Satış");
        r.islemturu = QStringLiteral("GİDER");
        const qint64 id = Ledgers::postBankRow(session_, hareket, r);
        QCOMPARE(rows(QStringLiteral("select bankaid, aciklama, evrakno, borc, alacak, toplam, islemtarihi, islemsaati, ggtur, islemturu"
                                     " from bankahareketleri")),
                 (QList<QStringList>{{"2", "Ali Veli Havale Ödemesi", "1", "0.0000", "300.0000", expected[0], "2024-03-05", expected[1],
                                      "Satış", "GİDER"}}));
        QCOMPARE(rows(QStringLiteral("select kasaid, bankaid from carihareketler")), (QList<QStringList>{{Null, QString::number(id)}}));
    }

    void cashRowIsLinked()
    {
        db_->exec(QStringLiteral("insert into carihareketler (cari) values (3)"));
        const qint64 hareket = db_->scalar(QStringLiteral("select max(id) from carihareketler")).toLongLong();
        // The cash row writes no kaydeden, and the customer movement's kasaid takes the new cash
        // row's id while bankaid stays NULL.
        const qint64 id = Ledgers::postCashRow(session_, hareket, {2, QStringLiteral("Ali Veli Nakit Ödemesi"), a("300"), QStringLiteral("2024-3-5"),
                                                             QStringLiteral("Satış"), QStringLiteral("7"), QStringLiteral("GELİR")});
        QCOMPARE(rows(QStringLiteral("select kasa, aciklama, tutar, tarih, ggtur, evrakno, islem, kaydeden from kasa")),
                 (QList<QStringList>{{"2", "Ali Veli Nakit Ödemesi", "300.0000", "2024-03-05", "Satış", "7", "GELİR", Null}}));
        QCOMPARE(rows(QStringLiteral("select kasaid, bankaid from carihareketler")), (QList<QStringList>{{QString::number(id), Null}}));
    }

    // Each calling action's order, the relative change, and the movement-only call that leaves adet.
    void stockLine_data()
    {
        QTest::addColumn<int>("order");   // 0 movement first, 1 quantity first, 2 movement only
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("adet");
        QTest::addColumn<QStringList>("seen");   // movements written when adet changed
        // Entry of 24 on 100 gives 124; the movement is written first, so the trigger counts "1"
        // when adet changes. An exit with quantity first gives 76 and counts "0"; movement only
        // leaves 100 and fires no update, so gorulen stays empty.
        QTest::newRow("manual entry: movement, then quantity") << 0 << int(StockSide::In) << 124 << QStringList{"1"};
        QTest::newRow("sale: quantity, then movement") << 1 << int(StockSide::Out) << 76 << QStringList{"0"};
        QTest::newRow("transfer: movement only") << 2 << int(StockSide::Out) << 100 << QStringList{};
    }
    void stockLine()
    {
        QFETCH(int, order);
        QFETCH(int, side);
        QFETCH(int, adet);
        QFETCH(QStringList, seen);
        const StockMovement m = movement(StockSide(side), QStringLiteral("FATURA"));
        if (order == 2)
            Ledgers::insertStockMovement(session_, m);
        else
            Ledgers::postStockLine(session_, m, m.stokadet, order == 0 ? StockOrder::MovementThenQuantity : StockOrder::QuantityThenMovement);
        QCOMPARE(this->adet(), adet);
        // value(0, {}) yields the first logged row, or an empty list when the quantity was never
        // updated.
        QCOMPARE(rows(QStringLiteral("select hareket from gorulen")).value(0, {}), seen.isEmpty() ? QStringList{} : seen);
        // The plain stock line stamps neither faturano nor kaydeden nor kayittarihi; those stay
        // NULL.
        QCOMPARE(rows(QStringLiteral("select stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, temelmiktar, stokadet, urunfiyati,"
                                     " islemtutari, tarih, depo, islem, faturano, kaydeden, kayittarihi from stokhareketleri")),
                 (QList<QStringList>{{QString::number(stok_), "7 Nolu Faturalı Satış", "7",
                                      side == int(StockSide::In) ? "GİRİŞ" : "ÇIKIŞ", "2.000", "KOLİ", "12.000", "24.000", "1.500",
                                      "3.0000", "2024-03-05", "MERKEZ", "FATURA", Null, Null, Null}}));
    }

    // A document's stock lines as two statements end as the line-by-line calls would: the quantity of a
    // card that several lines name falls by their sum, decimals kept; one movement per line in line order;
    // the calling action's order between the change and the movements.
    void stockLines_data()
    {
        QTest::addColumn<int>("order");   // 0 movement first, 1 quantity first
        QTest::addColumn<int>("side");
        QTest::addColumn<QStringList>("adet");   // the two cards after, three decimals
        QTest::addColumn<QStringList>("seen");   // movements of the card written when its adet changed
        // Exit: card STK1 is named on lines of 1,5 and 2,5, so it drops by 4 from 100 to 96, and
        // STK2 by 3 from 50 to 47.
        QTest::newRow("sale: quantity first, one card on two lines") << 1 << int(StockSide::Out) << QStringList{"96.000", "47.000"}
                                                                     << QStringList{"0", "0"};
        // Entry with movements first: STK1 already has its two movements when updated, STK2 its
        // one, hence "2" and "1".
        QTest::newRow("purchase: movements first") << 0 << int(StockSide::In) << QStringList{"104.000", "53.000"}
                                                   << QStringList{"2", "1"};
    }
    void stockLines()
    {
        QFETCH(int, order);
        QFETCH(int, side);
        QFETCH(QStringList, adet);
        QFETCH(QStringList, seen);
        // A second card so that one card appears on two lines and another on one.
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, adet) values ('STK2', 50)"));
        const qint64 other = db_->scalar(QStringLiteral("select max(id) from stokkartlar")).toLongLong();
        // Builds one line for the given card, with the same amount as both the movement's quantity
        // and the card's change.
        const auto line = [&](qint64 stok, const char* miktar, const char* sadet) {
            StockMovement m = movement(StockSide(side), QStringLiteral("FATURA"));
            m.stokId = stok;
            m.miktar = a(QString::fromLatin1(miktar));
            m.stokadet = a(QString::fromLatin1(sadet));
            return StockLine{m, m.stokadet};
        };
        Ledgers::postStockLines(session_, {line(stok_, "1,5", "1,5"), line(other, "3", "3"), line(stok_, "2,5", "2,5")},
                                order == 0 ? StockOrder::MovementThenQuantity : StockOrder::QuantityThenMovement);
        QCOMPARE(rows(QStringLiteral("select cast(adet as decimal(15,3)) from stokkartlar order by id")),
                 (QList<QStringList>{{adet[0]}, {adet[1]}}));
        // Two gorulen rows for three lines show that each card's quantity is updated once, not
        // once per line.
        QCOMPARE(rows(QStringLiteral("select hareket from gorulen")), (QList<QStringList>{{seen[0]}, {seen[1]}}));
        const QString io = side == int(StockSide::In) ? "GİRİŞ" : "ÇIKIŞ";
        const QString a1 = QString::number(stok_), a2 = QString::number(other);
        QCOMPARE(rows(QStringLiteral("select stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, temelmiktar, stokadet, urunfiyati,"
                                     " islemtutari, tarih, depo, islem, faturano, kaydeden, kayittarihi from stokhareketleri order by id")),
                 (QList<QStringList>{{a1, "7 Nolu Faturalı Satış", "7", io, "1.500", "KOLİ", "12.000", "1.500", "1.500", "3.0000",
                                      "2024-03-05", "MERKEZ", "FATURA", Null, Null, Null},
                                     {a2, "7 Nolu Faturalı Satış", "7", io, "3.000", "KOLİ", "12.000", "3.000", "1.500", "3.0000",
                                      "2024-03-05", "MERKEZ", "FATURA", Null, Null, Null},
                                     {a1, "7 Nolu Faturalı Satış", "7", io, "2.500", "KOLİ", "12.000", "2.500", "1.500", "3.0000",
                                      "2024-03-05", "MERKEZ", "FATURA", Null, Null, Null}}));
    }

    // More lines and cards than one statement takes: every card and every movement still written once.
    void stockLinesBeyondOneStatement()
    {
        // The update trigger is not wanted here; only counts and sums are checked.
        db_->exec(QStringLiteral("drop trigger sira"));
        // seq_1_to_1100 is MariaDB's sequence table, giving 1100 cards K1 to K1100, each holding
        // 100.
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, adet) select concat('K', seq), 100 from seq_1_to_1100"));
        const Records cards = Statements(session_).select({QStringLiteral("select id from stokkartlar where stok_kodu like 'K%' order by id")});
        QVector<StockLine> lines;
        for (const Record& c : cards) {
            StockMovement m = movement(StockSide::Out, QStringLiteral("FATURA"));
            m.stokId = c.value(QStringLiteral("id"));
            lines.append({m, a("1")});
        }
        Ledgers::postStockLines(session_, lines, StockOrder::QuantityThenMovement);
        // 1100 cards each lowered by exactly 1 sum to 1100 × 99 = 108900; the comparison yields
        // "1" when that holds.
        QCOMPARE(rows(QStringLiteral("select count(*), sum(adet)=108900 from stokkartlar where stok_kodu like 'K%'")),
                 (QList<QStringList>{{"1100", "1"}}));
        QCOMPARE(rows(QStringLiteral("select count(*), count(distinct stok_id) from stokhareketleri")), (QList<QStringList>{{"1100", "1100"}}));
        // stok_ is named by no line, so it must stay at 100.
        QCOMPARE(adet(), 100);
    }

    // The count writes no depot but its own stamp.
    void countMovementStampsItself()
    {
        // evrakno and depo are reset to unset, so they are written as NULL, while kaydeden and
        // kayittarihi set here are written as given; insertStockMovement leaves the card's
        // quantity at 100.
        StockMovement m = movement(StockSide::In, QStringLiteral("SAYIM"));
        m.evrakno.reset();
        m.depo.reset();
        m.kaydeden = 7;
        m.kayittarihi = session_.today();
        Ledgers::insertStockMovement(session_, m);
        QCOMPARE(rows(QStringLiteral("select evrakno, depo, islem, kaydeden, kayittarihi from stokhareketleri")),
                 (QList<QStringList>{{Null, Null, "SAYIM", "7", "05.03.2024"}}));
        QCOMPARE(adet(), 100);
    }

    // Deleting a document's customer movement puts the quantity back and removes that document's
    // movements of that stock only.
    void reverseStockLine()
    {
        // The exit of 24 lowers the card to 76 and writes a movement with evrakno 7; the second
        // movement has evrakno 8 and does not touch adet.
        Ledgers::postStockLine(session_, movement(StockSide::Out, QStringLiteral("FATURA")), a("24"), StockOrder::QuantityThenMovement);
        StockMovement other = movement(StockSide::Out, QStringLiteral("FATURA"));
        other.evrakno = QStringLiteral("8");
        Ledgers::insertStockMovement(session_, other);
        // The reversal adds back the 2 passed here, not the 24 moved, so 76 becomes 78, and only
        // the evrakno 7 movement is deleted.
        Ledgers::reverseStockLine(session_, stok_, StockSide::In, a("2"), QStringLiteral("7"));
        QCOMPARE(adet(), 78);
        QCOMPARE(rows(QStringLiteral("select evrakno from stokhareketleri")), (QList<QStringList>{{"8"}}));
    }

    void followUp()
    {
        // Only the given fields are written; durum stays NULL and silindi and ogiptal read 0.
        Ledgers::insertFollowUp(session_, {3, QStringLiteral("Antivirüs"), QStringLiteral("YAZILIM"), QStringLiteral("2024-3-5"),
                                           QStringLiteral("2025-3-5"), QStringLiteral("YIL"), a("1")});
        QCOMPARE(rows(QStringLiteral("select cari, urunhizmetadi, uruntur, islemtarih, bitistarih, birim, miktar, durum, silindi, ogiptal"
                                     " from urunhizmettakip")),
                 (QList<QStringList>{{"3", "Antivirüs", "YAZILIM", "2024-03-05", "2025-03-05", "YIL", "1.0000", Null, "0", "0"}}));
    }

    // The closing update of the sale confirmation and of the quick sale (which writes four fields less).
    void closeDocument_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QStringList>("expected");   // tevkifedilen, beyanedilen, iskontotoplam, faturano
        QTest::newRow("sale confirmation") << true << QStringList{"50.0000", "50.0000", "10.0000", "A-1"};
        // The quick sale leaves the four optional fields unset: they stay NULL and faturano keeps
        // the 'ESKİ' the insert put there.
        QTest::newRow("quick sale") << false << QStringList{Null, Null, Null, "ESKİ"};
    }
    void closeDocument()
    {
        QFETCH(bool, sale);
        QFETCH(QStringList, expected);
        // An existing invoice for cari 3 that closeDocument updates by its id.
        db_->exec(QStringLiteral("insert into fatura (cari_id, faturano) values (3, 'ESKİ')"));
        DocumentHeader h;
        h.id = db_->scalar(QStringLiteral("select max(id) from fatura"));
        h.cariId = 3;
        h.faturatarihi = session_.today();
        h.sevktarihi = QStringLiteral("04.04.2024");
        h.aciklama = QStringLiteral("Hızlı Satış İşlemi");
        h.parabirimi = QStringLiteral("TL");
        h.aratoplam = a("1000");
        h.kdv = a("100");
        h.geneltoplam = a("1.050,5");
        if (sale) {
            h.tevkifedilen = a("50");
            h.beyanedilen = a("50");
            h.iskontotoplam = a("10");
            h.faturano = QStringLiteral("A-1");
        }
        h.odemesekli = QStringLiteral("Nakit");
        h.faturaTuru = QStringLiteral("Satış Faturası");
        // The total in words: 1050,5 is written to yazi as the text shown in the expected row.
        h.yaziTutari = h.geneltoplam;
        Ledgers::closeDocument(session_, h);
        QCOMPARE(rows(QStringLiteral("select cari_id, faturatarihi, sevktarihi, aciklama, parabirimi, aratoplam, kdv, geneltoplam,"
                                     " tevkifedilen, beyanedilen, iskontotoplam, odemesekli, kapat, faturano, fatura_turu, yazi from fatura")),
                 (QList<QStringList>{{"3", "05.03.2024", "04.04.2024", "Hızlı Satış İşlemi", "TL", "1000.00", "100.0000", "1050.5000",
                                      expected[0], expected[1], expected[2], "Nakit", "0", expected[3], "Satış Faturası",
                                      "Yalnız BİNELLİ  TL  ELLİ  KR #"}}));
    }

    // The manual in/out: the movement column by column, then the relative quantity; an exit larger
    // than what is on hand is booked and adet goes below zero, as documented.
    void manualMovement_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("adet");
        // Entry of 5 on 100 gives 105, exit of 30 gives 70, and exit of 130 gives -30, since no
        // check stops it.
        QTest::newRow("entry") << int(StockSide::In) << 5 << 105;
        QTest::newRow("exit") << int(StockSide::Out) << 30 << 70;
        QTest::newRow("exit beyond what is on hand") << int(StockSide::Out) << 130 << -30;
    }
    void manualMovement()
    {
        QFETCH(int, side);
        QFETCH(int, quantity);
        QFETCH(int, adet);
        postManualStockMovement(session_, manual(StockSide(side), quantity));
        QCOMPARE(this->adet(), adet);
        // One movement counted when adet changed: the movement is written before the quantity.
        QCOMPARE(rows(QStringLiteral("select hareket from gorulen")), (QList<QStringList>{{"1"}}));
        const QString q = QString::number(quantity) + QStringLiteral(".000");
        // The manual movement writes no evrakno or kaydeden, marks islem "MANUEL", and its
        // islemtutari must equal the price times quantity in SQL form.
        QCOMPARE(rows(QStringLiteral("select stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, temelmiktar, stokadet, urunfiyati,"
                                     " islemtutari, tarih, depo, islem, kaydeden from stokhareketleri")),
                 (QList<QStringList>{{QString::number(stok_), "Sayım farkı", Null, side == int(StockSide::In) ? "GİRİŞ" : "ÇIKIŞ", q, "ADET",
                                      "1.000", q, "1500.500", (a("1.500,5").mul(quantity)).toSql(), "2024-03-05", "MERKEZ", "MANUEL", Null}}));
    }

    // The quantity cannot be written: the movement written before it goes too.
    void manualMovementFaultLeavesNothing()
    {
        // With sira gone, the only update trigger is the one that raises the ariza error.
        db_->exec(QStringLiteral("drop trigger sira"));
        db_->exec(faultTrigger(QStringLiteral("before update on stokkartlar")));
        // The movement insert succeeds and the quantity update fails inside the transaction;
        // reaching QFAIL means no error was thrown.
        try {
            Transaction t(Conn);
            postManualStockMovement(session_, manual(StockSide::Out, 3));
            t.commit();
            QFAIL("posted");
        } catch (const DbError& e) {
            QVERIFY(e.text().contains(QStringLiteral("ariza")));
        }
        // Neither the quantity nor the movement survives: leaving t's scope uncommitted must undo
        // the insert as well.
        QCOMPARE(adet(), 100);
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from stokhareketleri")).toInt(), 0);
    }

    // Two workstations taking 20 exits of 1 each from the same card at once: no exit is lost.
    void twoWorkstationsLoseNoExit()
    {
        // Without sira, gorulen takes no rows from the concurrent updates.
        db_->exec(QStringLiteral("drop trigger sira"));
        const int exits = 20;
        // Each of two connections posts 20 exits of 1 on the same card through its own Session, so
        // 100 - 2 × 20 = 60 must remain with 40 movements; a lost update would leave more.
        const RaceOutcome race = raceOnTwoConnections(db_->rootLogin(), QStringLiteral("ws"), exits,
                                                      [&](const QString& name, int n, int) {
            postManualStockMovement(Session::at(name, n, Now), manual(StockSide::Out, 1));
            return RaceStep::Posted;
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(adet(), 100 - 2 * exits);
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from stokhareketleri")).toInt(), 2 * exits);
    }
};

// Builds a main that runs the test with a core application and no GUI.
QTEST_GUILESS_MAIN(LedgersTest)
#include "tst_ledgers.moc"
