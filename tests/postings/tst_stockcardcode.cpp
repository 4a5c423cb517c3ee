#include "platform/transaction.h"
#include "postings/ledgers.h"
#include "postings/movementdelete.h"
#include "postings/quicksalepayment.h"
#include "postings/saleconfirmation.h"
#include "postings/salesdocument.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "postings/stockcards.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <tuple>
#include <memory>

using namespace PostingFixture;
using namespace SalesDocument;

// A live card sharing its code with a deleted one: every path that finds a card by the code of a line
// sells, prices and gives back the live card, whichever of the two was made first.
class StockCardCodeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    Session session_;
    qint64 cari_ = 0, live_ = 0, deleted_ = 0;

    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }

    // A card of STK10 with 100 on hand and a sales price, sharing its barcode with its twin.
    qint64 card(const QString& fiyat, int silindi)
    {
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, barkodno, birim, kdvorani, kdvdurum, adet, silindi)"
                                 " values ('STK10', 'Kalem', '8690000000017', 'ADET', '0', 'DAHİL', 100, :s)"),
                  {{"s", silindi}});
        const qint64 id = db_->scalar(QStringLiteral("select max(id) from stokkartlar")).toLongLong();
        db_->exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (:s, 'Perakende', :f, 2)"),
                  {{"s", id}, {"f", fiyat}});
        return id;
    }

    template <class F>
    auto posted(F f)
    {
        Transaction t(Conn);
        auto r = f();
        t.commit();
        return r;
    }

    qint64 draft(const QString& kind)
    {
        DraftRequest r;
        r.customerId = cari_;
        r.kind = kind;
        return posted([&] { return openDraft(session_, r); });
    }

    SaleConfirmationResult confirm(qint64 document)
    {
        SaleConfirmation c;
        c.kind = 1;
        c.documentId = document;
        c.customerId = cari_;
        c.customerName = QStringLiteral("Ali Veli");
        c.paymentKind = QStringLiteral("Açık Hesaptan");
        c.date = c.dueDate = QDate(2024, 3, 5);
        return posted([&] { return postSaleConfirmation(session_, c); });
    }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("stockcardcode"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi, hcari) values ('Ali', 'Veli', 1)"));
        cari_ = db_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        db_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez')"));
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }
    void init()
    {
        db_->restoreRows();
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
    }

    // Each path over 3 of STK10: the line's price is the live card's (10, not 55), the stock leaves the
    // live card only, and a deleted sale gives it back to the live card.
    void linesTakeTheLiveCard_data()
    {
        QTest::addColumn<bool>("deletedFirst");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("linePrice");   // as the path wrote it; empty: the line is written by hand
        QTest::addColumn<QString>("liveLeft");
        for (const bool deletedFirst : {false, true}) {
            const char* order = deletedFirst ? "deleted card first" : "live card first";
            QTest::addRow("%s, till payment", order) << deletedFirst << "till" << "10.0000" << "97.000";
            QTest::addRow("%s, sale confirmation", order) << deletedFirst << "confirmation" << "" << "97.000";
            QTest::addRow("%s, typed code in the sales grid", order) << deletedFirst << "typed" << "10.0000" << "97.000";
            QTest::addRow("%s, line editor", order) << deletedFirst << "editor" << "10.0000" << "97.000";
            QTest::addRow("%s, sale deleted again", order) << deletedFirst << "delete" << "" << "100.000";
        }
    }
    void linesTakeTheLiveCard()
    {
        QFETCH(bool, deletedFirst);
        QFETCH(QString, path);
        QFETCH(QString, linePrice);
        QFETCH(QString, liveLeft);
        if (deletedFirst) {
            deleted_ = card(QStringLiteral("55"), 1);
            live_ = card(QStringLiteral("10"), 0);
        } else {
            live_ = card(QStringLiteral("10"), 0);
            deleted_ = card(QStringLiteral("55"), 1);
        }

        qint64 document = 0;
        if (path == QLatin1String("till")) {
            document = draft(QStringLiteral("Hızlı Satış"));
            QVERIFY(posted([&] { return addQuickSaleLineByBarcode(session_, document, QStringLiteral("8690000000017"), 3); }).cardFound);
        } else {
            document = draft(QStringLiteral("Satış Faturası"));
            if (path == QLatin1String("typed")) {
                QVERIFY(posted([&] { return addSalesScreenLine(session_, document, QStringLiteral("STK10"), QStringLiteral("3"), {}); }).cardFound);
            } else if (path == QLatin1String("editor")) {
                EditorLine l;
                l.documentId = document;
                l.stokKodu = QStringLiteral("STK10");
                l.urunAdi = QStringLiteral("Kalem");
                l.birim = QStringLiteral("ADET");
                l.kdv = QStringLiteral("00");
                l.price = a(QStringLiteral("10"));
                l.miktar = a(QStringLiteral("3"));
                l.hizmetbitis = QDate(2024, 3, 5);
                posted([&] { return addEditorLine(session_, l); });
            } else {
                db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, sadet, temelmiktar, birim,"
                                         " kdv, aratoplam) values (:f, 'STK10', 'Kalem', 10, 3, 3, 1, 'ADET', '0', 30)"),
                          {{"f", document}});
            }
        }
        if (!linePrice.isEmpty())
            QCOMPARE(rows(QStringLiteral("select fiyat from faturadetay where fatura_id=%1").arg(document)), (QList<QStringList>{{linePrice}}));
        if (path == QLatin1String("till")) {
            QuickSaleSettlement p;
            p.draftId = document;
            p.customerId = cari_;
            p.customerName = QStringLiteral("Ali Veli");
            p.cashGiven = true;
            p.cash = a(QStringLiteral("30"));
            p.cashBoxId = 1;
            p.shownLines = quickSaleLinesOf(Statements(session_), document);   // the till showed the draft as it stands
            posted([&] { return postQuickSalePayment(session_, p); });
        } else {
            const SaleConfirmationResult r = confirm(document);
            if (path == QLatin1String("delete"))
                posted([&] { return postMovementDelete(session_, r.movementId); });
        }

        const auto adet = [this](qint64 id) { return db_->scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", id}}).toString(); };
        QCOMPARE(adet(live_), liveLeft);
        QCOMPARE(adet(deleted_), QStringLiteral("100.000"));
        const QList<QStringList> moves = path == QLatin1String("delete") ? QList<QStringList>{}
                                                                         : QList<QStringList>{{QString::number(live_), "3.000"}};
        QCOMPARE(rows(QStringLiteral("select stok_id, stokadet from stokhareketleri order by id")), moves);
    }

    // A sale booked before the live card came first may have moved the deleted card: deleting it gives
    // the stock back to the card its movements name, and takes those movements away.
    void anOlderSaleOfTheDeletedCardIsGivenBackToIt_data()
    {
        QTest::addColumn<bool>("deletedFirst");
        QTest::newRow("live card first") << false;
        QTest::newRow("deleted card first") << true;
    }
    void anOlderSaleOfTheDeletedCardIsGivenBackToIt()
    {
        QFETCH(bool, deletedFirst);
        if (deletedFirst) {
            deleted_ = card(QStringLiteral("55"), 1);
            live_ = card(QStringLiteral("10"), 0);
        } else {
            live_ = card(QStringLiteral("10"), 0);
            deleted_ = card(QStringLiteral("55"), 1);
        }
        const qint64 document = draft(QStringLiteral("Satış Faturası"));
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, sadet, temelmiktar, birim,"
                                 " kdv, aratoplam) values (:f, 'STK10', 'Kalem', 55, 3, 3, 1, 'ADET', '0', 165)"),
                  {{"f", document}});
        const SaleConfirmationResult r = confirm(document);
        // As the sale was booked then: off the deleted card.
        db_->exec(QStringLiteral("update stokhareketleri set stok_id=:d"), {{"d", deleted_}});
        db_->exec(QStringLiteral("update stokkartlar set adet = if(id=:d, 97, 100)"), {{"d", deleted_}});

        posted([&] { return postMovementDelete(session_, r.movementId); });
        QCOMPARE(rows(QStringLiteral("select id, adet from stokkartlar order by silindi")),
                 (QList<QStringList>{{QString::number(live_), "100.000"}, {QString::number(deleted_), "100.000"}}));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from stokhareketleri")).toInt(), 0);
    }

    // Only deleted cards carry a code (or none carries one): the till adds the card whose barcode it read,
    // or whose button was pressed, with that card's name and price, not another deleted card of the code.
    void aCardNoLiveCardSharesACodeWithIsAddedAsItIs_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("scanned");   // the card of the two, by its barcode; as a button (by its id) when negative
        QTest::addColumn<QString>("line");  // stok_kodu|urun_adi|fiyat
        QTest::newRow("the later card's barcode") << "ESKİ" << 1 << "ESKİ|Yeni kalem|12.0000";
        QTest::newRow("the earlier card's barcode") << "ESKİ" << 0 << "ESKİ|Kalem|55.0000";
        QTest::newRow("the later card's button") << "ESKİ" << -2 << "ESKİ|Yeni kalem|12.0000";
        QTest::newRow("no code, the later card's barcode") << "" << 1 << "|Yeni kalem|12.0000";
    }
    void aCardNoLiveCardSharesACodeWithIsAddedAsItIs()
    {
        QFETCH(QString, code);
        QFETCH(int, scanned);
        QFETCH(QString, line);
        QList<qint64> ids;
        for (const auto& [name, barcode, price] : {std::tuple{"Kalem", "8690000000017", "55"}, std::tuple{"Yeni kalem", "8690000000024", "12"}}) {
            db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, barkodno, birim, kdvorani, kdvdurum, adet, silindi)"
                                     " values (:k, :a, :b, 'ADET', '0', 'DAHİL', 100, 1)"),
                      {{"k", code}, {"a", QString::fromUtf8(name)}, {"b", QString::fromLatin1(barcode)}});
            ids << db_->scalar(QStringLiteral("select max(id) from stokkartlar")).toLongLong();
            db_->exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (:s, 'Perakende', :f, 2)"),
                      {{"s", ids.last()}, {"f", QString::fromLatin1(price)}});
        }
        const qint64 document = draft(QStringLiteral("Hızlı Satış"));
        const AddedLine added = posted([&] {
            if (scanned < 0)
                return addQuickSaleLine(session_, document, ids[-scanned - 1], 1);
            const QString barcode = db_->scalar(QStringLiteral("select barkodno from stokkartlar where id=:id"), {{"id", ids[scanned]}}).toString();
            return addQuickSaleLineByBarcode(session_, document, barcode, 1);
        });
        QVERIFY(added.cardFound);
        QCOMPARE(rows(QStringLiteral("select concat_ws('|', stok_kodu, urun_adi, fiyat) from faturadetay where fatura_id=%1").arg(document)),
                 (QList<QStringList>{{line}}));
    }

    // Several deleted cards and no live one: the lowest id still names the code, as before; a code no
    // card has, or an empty one, names none.
    void codeWithoutLiveCard_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("card");   // 0: none; else the n-th card made
        QTest::newRow("only deleted cards") << "ESKİ" << 1;
        QTest::newRow("letter case as the server compares") << "eski" << 1;
        QTest::newRow("no card") << "YOK" << 0;
        QTest::newRow("empty code") << "" << 0;
    }
    void codeWithoutLiveCard()
    {
        QFETCH(QString, code);
        QFETCH(int, card);
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, silindi) values ('ESKİ', 1), ('ESKİ', 1), ('', 0)"));
        const qint64 first = db_->scalar(QStringLiteral("select min(id) from stokkartlar")).toLongLong();
        const auto found = StockCards::byCode(Statements(session_), code);
        QCOMPARE(found.has_value(), card != 0);
        if (found)
            QCOMPARE(found->integer(QStringLiteral("id")), first + card - 1);
    }

    // When a code is free for a card: another card's code is taken, live or deleted; a card keeps the code
    // it carries even when a deleted card shares it.
    void codeTaken_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("own");   // the card being edited by its code; empty: a new card
        QTest::addColumn<bool>("taken");
        QTest::newRow("new card, free code") << "STK3" << "" << false;
        QTest::newRow("new card, a live card's code") << "STK1" << "" << true;
        QTest::newRow("new card, letter case differs") << "stk1" << "" << true;
        QTest::newRow("new card, a deleted card's code") << "STK2" << "" << true;
        QTest::newRow("edited card, its own code") << "STK1" << "STK1" << false;
        QTest::newRow("edited card, another live card's code") << "STK1" << "STK4" << true;
        QTest::newRow("edited card, a deleted card's code") << "STK2" << "STK1" << true;
        QTest::newRow("edited card, its own code a deleted card shares") << "STK4" << "STK4" << false;
    }
    void codeTaken()
    {
        QFETCH(QString, code);
        QFETCH(QString, own);
        QFETCH(bool, taken);
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, silindi) values ('STK1', 0), ('STK2', 1), ('STK4', 1), ('STK4', 0)"));
        const qint64 ownId = own.isEmpty() ? 0
                                           : db_->scalar(QStringLiteral("select id from stokkartlar where stok_kodu=:k and silindi=0"),
                                                         {{"k", own}})
                                                 .toLongLong();
        QCOMPARE(StockCards::codeTaken(Statements(session_), code, ownId), taken);
    }
};

QTEST_MAIN(StockCardCodeTest)
#include "tst_stockcardcode.moc"
