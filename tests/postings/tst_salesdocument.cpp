#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/lineamounts.h"
#include "postings/salesdocument.h"
#include "postings/statements.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QMap>
#include <QTest>
#include <atomic>
#include <memory>
#include <stdexcept>

using namespace PostingFixture;
using namespace SalesDocument;

// The document before its confirmation, built without a window: the draft opened once per customer and
// kind, lines added and merged by the till's, the sales grid's and the line editor's rules, every
// written column checked, and a fault midway leaving nothing.
class SalesDocumentTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    Session session_;
    qint64 cari_ = 0, fatura_ = 0;

    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    QVariant scalar(const QString& sql) { return db_->scalar(sql); }

    // A card priced `fiyat` (its first sales price row), with the rate and VAT status as stored (a Null
    // status for an empty one).
    qint64 card(const QString& kod, const QString& fiyat, const QString& kdvorani, const QString& kdvdurum, qint64 anabirim = 0)
    {
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, birim, grubu, kdvorani, kdvdurum, anabirim) values"
                                 " (:k, concat('Ürün ', :k), 'ADET', 'GIDA', :r, :d, :a)"),
                  {{"k", kod}, {"r", kdvorani}, {"d", kdvdurum.isEmpty() ? QVariant() : QVariant(kdvdurum)}, {"a", anabirim}});
        const qint64 id = scalar(QStringLiteral("select max(id) from stokkartlar")).toLongLong();
        db_->exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (:s, 'Alış', 1, 1), (:s, 'Perakende', :f, 2),"
                                 " (:s, 'Toptan', 1, 2)"),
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

    // kdv, kdvdh, fiyat, miktar, sadet, temelmiktar, birim, kdvtutari, aratoplam of the draft's lines
    QList<QStringList> lines()
    {
        return rows(QStringLiteral("select kdv, kdvdh, fiyat, miktar, sadet, temelmiktar, birim, kdvtutari, aratoplam from faturadetay"
                                   " where fatura_id=") + QString::number(fatura_) + QStringLiteral(" order by id"));
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("salesdoc"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi) values ('Ali', 'Veli')"));
        cari_ = scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi) values (:c, 'Hızlı Satış', '01.03.2024')"),
                  {{"c", cari_}});
        fatura_ = scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
    }
    void cleanup() { db_.reset(); }

    // Each rate and VAT status of a card, 2 × 100 added by the till and by the sales grid, beside the
    // grid's line rule over the same values: the adding rules count only "DAHİL" as VAT included, the
    // line rule everything but "HARİÇ".
    void rateAndStatus_data()
    {
        QTest::addColumn<QString>("kdvorani");
        QTest::addColumn<QString>("kdvdurum");
        QTest::addColumn<QString>("tillRate");       // the rate the till writes
        QTest::addColumn<QString>("kdvtutari");      // both adding rules
        QTest::addColumn<QString>("aratoplam");
        QTest::addColumn<QString>("ruleKdv");        // the grid's line rule; empty: the post is refused
        QTest::addColumn<QString>("ruleAra");
        struct Rate {
            const char* text;
            const char* padded;
            const char* in[2];     // DAHİL: VAT rounded, subtotal; unrounded line rule: VAT, subtotal
            const char* inRule[2];
            const char* out;       // HARİÇ: VAT
        };
        const Rate rates[] = {
            {"8", "08", {"14.8100", "185.1852"}, {"14.8148", "185.1852"}, "16.0000"},
            {"08", "08", {"14.8100", "185.1852"}, {"14.8148", "185.1852"}, "16.0000"},
            {"1", "01", {"1.9800", "198.0198"}, {"1.9802", "198.0198"}, "2.0000"},
            {"18", "18", {"30.5100", "169.4915"}, {"30.5085", "169.4915"}, "36.0000"},
            {"0", "00", {"0.0000", "200.0000"}, {"0.0000", "200.0000"}, "0.0000"},
            {"20", "20", {"33.3300", "166.6667"}, {"33.3333", "166.6667"}, "40.0000"},
            {"", "", {"0.0000", "200.0000"}, {"0.0000", "200.0000"}, "0.0000"},   // no rate: no VAT on every path
        };
        for (const Rate& r : rates) {
            const QString rate = QString::fromLatin1(r.text);
            const auto row = [&](const char* status) -> QTestData& {
                return QTest::addRow("rate '%s' %s", r.text, *status ? status : "empty") << rate << QString::fromUtf8(status)
                                                                                            << QString::fromLatin1(r.padded);
            };
            row("DAHİL") << r.in[0] << r.in[1] << r.inRule[0] << r.inRule[1];
            row("HARİÇ") << r.out << "200.0000" << r.out << "200.0000";
            row("") << r.out << "200.0000" << r.inRule[0] << r.inRule[1];
        }
    }
    void rateAndStatus()
    {
        QFETCH(QString, kdvorani);
        QFETCH(QString, kdvdurum);
        QFETCH(QString, tillRate);
        QFETCH(QString, kdvtutari);
        QFETCH(QString, aratoplam);
        QFETCH(QString, ruleKdv);
        QFETCH(QString, ruleAra);

        const qint64 stok = card(QStringLiteral("S1"), QStringLiteral("100"), kdvorani, kdvdurum);
        const QString status = kdvdurum;
        const AddedLine till = posted([&] { return addQuickSaleLine(session_, fatura_, stok, 2); });
        QVERIFY(till.cardFound && !till.merged);
        QCOMPARE(lines(), (QList<QStringList>{{tillRate, status, "100.0000", "2.000", "2.000", "1.000", "ADET", kdvtutari, aratoplam}}));

        db_->exec(QStringLiteral("delete from faturadetay"));
        posted([&] { return addSalesScreenLine(session_, fatura_, QStringLiteral("S1"), QStringLiteral("2"), QVariant()); });
        // The sales grid writes the card's rate as stored.
        QCOMPARE(lines(), (QList<QStringList>{{kdvorani, status, "100.0000", "2.000", "2.000", "1.000", "ADET", kdvtutari, aratoplam}}));

        try {
            const auto line = LineAmounts::read(2, 1, kdvorani, 0, 100, kdvdurum);
            const auto r = LineAmounts::compute(line, LineAmounts::Rule::QuickSale);
            QVERIFY2(!ruleKdv.isEmpty(), "the line rule took an empty rate");
            QCOMPARE(Amount::fromDouble(r.kdvtutari).toSql(), ruleKdv);
            QCOMPARE(Amount::fromDouble(r.aratoplam).toSql(), ruleAra);
        } catch (const DbError&) {
            QVERIFY2(ruleKdv.isEmpty(), "the line rule refused the line");
        }
    }

    // The till in the card's main unit: 2 boxes of 12, then one more box, make one line of 36 pieces
    // priced at today's price; the discount typed meanwhile stays.
    void tillMergesInTheMainUnit()
    {
        db_->exec(QStringLiteral("insert into stokbirimler (stokid, birimadi, carpan) values (0, 'KOLİ', 12)"));
        const qint64 birim = scalar(QStringLiteral("select max(id) from stokbirimler")).toLongLong();
        const qint64 stok = card(QStringLiteral("S1"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("DAHİL"), birim);
        const AddedLine first = posted([&] { return addQuickSaleLine(session_, fatura_, stok, 2); });
        QCOMPARE(lines(), (QList<QStringList>{{"18", "DAHİL", "10.0000", "2.000", "24.000", "12.000", "KOLİ", "36.6100", "203.3898"}}));

        db_->exec(QStringLiteral("update faturadetay set iskonto=5, iskontotutari=0.5"));
        db_->exec(QStringLiteral("update stokfiyatlar set fiyat=11 where fiyatbaslik='Perakende'"));
        const AddedLine second = posted([&] { return addQuickSaleLine(session_, fatura_, stok, 1); });
        QVERIFY(second.merged);
        QCOMPARE(second.lineId, first.lineId);
        // 36 × 11 = 396 with 18 % included.
        QCOMPARE(lines(), (QList<QStringList>{{"18", "DAHİL", "11.0000", "3.000", "36.000", "12.000", "KOLİ", "60.4100", "335.5932"}}));
        QCOMPARE(rows(QStringLiteral("select iskonto, iskontotutari from faturadetay")), (QList<QStringList>{{"5.0000", "0.5000"}}));
    }

    // A scan finds the card by any of its five barcodes and adds the line the card's id would add; a
    // barcode no card has writes nothing.
    void tillFindsTheCardByItsBarcode()
    {
        const qint64 stok = card(QStringLiteral("S1"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("DAHİL"));
        card(QStringLiteral("S2"), QStringLiteral("20"), QStringLiteral("8"), QStringLiteral("HARİÇ"));
        db_->exec(QStringLiteral("update stokkartlar set barkodno='8690001', barkodno3='8690003' where id=:id"), {{"id", stok}});
        const AddedLine first = posted([&] { return addQuickSaleLineByBarcode(session_, fatura_, QStringLiteral("8690003"), 2); });
        QVERIFY(first.cardFound);
        QVERIFY(posted([&] { return addQuickSaleLineByBarcode(session_, fatura_, QStringLiteral("8690001"), 1); }).merged);
        QCOMPARE(lines(), (QList<QStringList>{{"18", "DAHİL", "10.0000", "3.000", "3.000", "1.000", "ADET", "4.5800", "25.4237"}}));
        QVERIFY(!posted([&] { return addQuickSaleLineByBarcode(session_, fatura_, QStringLiteral("8690002"), 1); }).cardFound);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 1);
    }

    // A line of 2 boxes of 12 from the line editor takes one more box typed into the sales grid: the
    // quantity grows in boxes and the base quantity by the line's multiplier.
    void salesGridMergesInTheLinesUnit()
    {
        card(QStringLiteral("S1"), QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("HARİÇ"));
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, fiyat, miktar, birim, temelmiktar, sadet, kdv)"
                                 " values (:f, 'S1', 10, 2, 'KOLİ', 12, 24, '08')"),
                  {{"f", fatura_}});
        const AddedLine added = posted([&] { return addSalesScreenLine(session_, fatura_, QStringLiteral("S1"), QString(), QVariant()); });
        QVERIFY(added.merged);
        // 3 × 10 at 8 % excluded: VAT 2.40, not the 24.00 of a factor 1.8.
        QCOMPARE(lines(), (QList<QStringList>{{"08", Null, "10.0000", "3.000", "36.000", "12.000", "KOLİ", "2.4000", "30.0000"}}));
    }

    // 10 TL with 18 % included: the VAT is rounded to 1.53, the subtotal kept before that rounding.
    void includedVatThatIsNotRound()
    {
        const qint64 stok = card(QStringLiteral("S1"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("DAHİL"));
        posted([&] { return addQuickSaleLine(session_, fatura_, stok, 1); });
        QCOMPARE(lines(), (QList<QStringList>{{"18", "DAHİL", "10.0000", "1.000", "1.000", "1.000", "ADET", "1.5300", "8.4746"}}));
        const StockLineVat v = stockLineVat(10, QStringLiteral("18"), QStringLiteral("DAHİL"));
        QCOMPARE(v.kdvtutari, 1.53);
    }

    // Quantities typed the Turkish way into the sales grid, merged, and a text that is no number.
    void turkishDecimalQuantities()
    {
        card(QStringLiteral("S1"), QStringLiteral("100"), QStringLiteral("18"), QStringLiteral("HARİÇ"));
        const auto add = [&](const QVariant& q) {
            return posted([&] { return addSalesScreenLine(session_, fatura_, QStringLiteral("S1"), q, QVariant()); });
        };
        add(QStringLiteral("2,5"));
        QCOMPARE(lines(), (QList<QStringList>{{"18", "HARİÇ", "100.0000", "2.500", "2.500", "1.000", "ADET", "45.0000", "250.0000"}}));
        add(QStringLiteral("0,25"));
        add(QVariant(1.5));                  // a number
        add(QStringLiteral("1.2500"));       // as the grid's number column keeps "1,25"
        QCOMPARE(lines(), (QList<QStringList>{{"18", "HARİÇ", "100.0000", "5.500", "5.500", "1.000", "ADET", "99.0000", "550.0000"}}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, add(QStringLiteral("2,5,1")));
        QCOMPARE(lines().value(0).value(3), QStringLiteral("5.500"));
    }

    // A code no card has: the sales grid's typed row goes and nothing is added; the till writes nothing.
    void codeWithoutCard()
    {
        db_->exec(QStringLiteral("insert into faturadetay (stok_kodu, miktar) values ('YOK', 1)"));
        const QVariant typed = scalar(QStringLiteral("select max(id) from faturadetay"));
        const AddedLine added = posted([&] { return addSalesScreenLine(session_, fatura_, QStringLiteral("YOK"), QString(), typed); });
        QVERIFY(!added.cardFound);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
        QVERIFY(!posted([&] { return addQuickSaleLine(session_, fatura_, 999, 1); }).cardFound);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
        QCOMPARE(stockCardMissingMessage(),
                 QStringLiteral("Bu ürüne ait stok kodu bulunamamıştır. Hızlı Satış Ekranında Stok için Stok Kodu Şarttır."));
    }

    // A draft another till has closed (paid) takes no more lines: the till is told so and writes nothing.
    void closedDraftTakesNoLine()
    {
        const qint64 stok = card(QStringLiteral("S1"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("DAHİL"));
        db_->exec(QStringLiteral("update fatura set kapat=0 where id=:id"), {{"id", fatura_}});
        const AddedLine added = posted([&] { return addQuickSaleLine(session_, fatura_, stok, 1); });
        QVERIFY(added.draftClosed);
        QCOMPARE(added.lineId, qint64(0));
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
    }

    // The server refusing the line's insert or the merge's update: the typed row is back, the line as
    // it was.
    void faultMidwayLeavesNothing()
    {
        card(QStringLiteral("S1"), QStringLiteral("100"), QStringLiteral("18"), QStringLiteral("HARİÇ"));
        db_->exec(QStringLiteral("insert into faturadetay (stok_kodu, miktar) values ('S1', 1)"));
        const QVariant typed = scalar(QStringLiteral("select max(id) from faturadetay"));
        db_->exec(faultTrigger(QStringLiteral("before insert on faturadetay")));
        QVERIFY_THROWS_EXCEPTION(DbError, posted([&] { return addSalesScreenLine(session_, fatura_, QStringLiteral("S1"), QString(), typed); }));
        QCOMPARE(rows(QStringLiteral("select id, fatura_id from faturadetay")), (QList<QStringList>{{typed.toString(), Null}}));

        db_->exec(QStringLiteral("drop trigger ariza"));
        posted([&] { return addSalesScreenLine(session_, fatura_, QStringLiteral("S1"), QString(), typed); });
        const auto before = lines();
        db_->exec(faultTrigger(QStringLiteral("before update on faturadetay")));
        QVERIFY_THROWS_EXCEPTION(DbError, posted([&] { return addSalesScreenLine(session_, fatura_, QStringLiteral("S1"), QString(), QVariant()); }));
        QCOMPARE(lines(), before);
    }

    // The line editor's documented lines, each written column checked.
    void editorLines_data()
    {
        QTest::addColumn<QString>("fiyat");
        QTest::addColumn<QString>("kdv");
        QTest::addColumn<bool>("dahil");
        QTest::addColumn<QString>("iskonto");
        QTest::addColumn<QString>("miktar");
        QTest::addColumn<int>("carpan");
        QTest::addColumn<QStringList>("row");   // fiyat, miktar, sadet, temelmiktar, aratoplam, iskontotutari, kdvtutari
        QTest::newRow("118 included at 18") << "118" << "18" << true << "0" << "2" << 1
                                            << QStringList{"100.0000", "2.000", "2.000", "1.000", "200.0000", "0.0000", "36.0000"};
        QTest::newRow("with 10 percent off") << "118" << "18" << true << "10" << "2" << 1
                                             << QStringList{"100.0000", "2.000", "2.000", "1.000", "200.0000", "20.0000", "32.4000"};
        QTest::newRow("100 excluded at 08") << "100" << "08" << false << "0" << "1" << 1
                                            << QStringList{"100.0000", "1.000", "1.000", "1.000", "100.0000", "0.0000", "8.0000"};
        QTest::newRow("3 boxes of 12") << "10" << "18" << false << "0" << "3" << 12
                                       << QStringList{"10.0000", "3.000", "36.000", "12.000", "360.0000", "0.0000", "64.8000"};
        QTest::newRow("two and a half") << "118" << "18" << true << "0" << "2,5" << 1
                                        << QStringList{"100.0000", "2.500", "2.500", "1.000", "250.0000", "0.0000", "45.0000"};
        QTest::newRow("no rate, included") << "118" << "" << true << "10" << "2" << 1
                                           << QStringList{"118.0000", "2.000", "2.000", "1.000", "236.0000", "23.6000", "0.0000"};
        QTest::newRow("no rate, excluded") << "100" << "" << false << "0" << "1" << 1
                                           << QStringList{"100.0000", "1.000", "1.000", "1.000", "100.0000", "0.0000", "0.0000"};
    }
    void editorLines()
    {
        QFETCH(QString, fiyat);
        QFETCH(QString, kdv);
        QFETCH(bool, dahil);
        QFETCH(QString, iskonto);
        QFETCH(QString, miktar);
        QFETCH(int, carpan);
        QFETCH(QStringList, row);
        EditorLine l;
        l.documentId = fatura_;
        l.urunAdi = QStringLiteral("Vida");
        l.birim = QStringLiteral("ADET");
        l.depo = QStringLiteral("MERKEZ");
        l.kdv = kdv;
        l.price = a(fiyat);
        l.vatIncluded = dahil;
        l.iskonto = a(iskonto);
        l.miktar = a(miktar);
        l.carpan = carpan;
        l.hizmetbitis = QDate(2025, 3, 5);
        posted([&] { return addEditorLine(session_, l); });
        QCOMPARE(rows(QStringLiteral("select fiyat, miktar, sadet, temelmiktar, aratoplam, iskontotutari, kdvtutari from faturadetay")),
                 QList<QStringList>{row});
        QCOMPARE(rows(QStringLiteral("select kdv, kdvdh, depo, urun_kodu, stok_kodu, hizmetbitis, uhdet from faturadetay")),
                 (QList<QStringList>{{kdv, Null, "MERKEZ", "", "", "2025-03-05", "0"}}));
    }

    // "-3" is refused with a Turkish message, nothing written.
    void editorRefusesANegativeQuantity()
    {
        EditorLine l;
        l.documentId = fatura_;
        l.kdv = QStringLiteral("18");
        l.price = a(QStringLiteral("100"));
        l.miktar = a(QStringLiteral("-3"));
        try {
            posted([&] { return addEditorLine(session_, l); });
            QFAIL("a negative quantity was added");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Miktar eksi olamaz. Lütfen sıfır veya daha büyük bir miktar giriniz."));
        }
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
    }

    // The draft: found when open, made once when asked, with the documented header of each opener.
    void opensTheDraftOnce()
    {
        DraftRequest r;
        r.customerId = cari_;
        r.kind = QStringLiteral("Satış Faturası");
        r.create = false;
        QCOMPARE(posted([&] { return openDraft(session_, r); }), 0);
        r.create = true;
        r.aciklama = QString();
        r.parabirimi = QStringLiteral("TL");
        const qint64 id = posted([&] { return openDraft(session_, r); });
        QVERIFY(id > fatura_);
        QCOMPARE(posted([&] { return openDraft(session_, r); }), id);
        QCOMPARE(rows(QStringLiteral("select cari_id, faturatarihi, sevktarihi, aciklama, parabirimi, aratoplam, kdv, geneltoplam, odemesekli,"
                                     " fatura_turu, kapat from fatura where id=") + QString::number(id)),
                 (QList<QStringList>{{QString::number(cari_), "05.03.2024", "05.03.2024", "", "TL", "0.00", "0.0000", "0.0000", "",
                                      "Satış Faturası", "1"}}));
        // The till's open draft is the one already there.
        DraftRequest till;
        till.customerId = cari_;
        till.kind = QStringLiteral("Hızlı Satış");
        till.odemesekli = QStringLiteral("Nakit");
        QCOMPARE(posted([&] { return openDraft(session_, till); }), fatura_);
        // A confirmed document is no draft.
        db_->exec(QStringLiteral("update fatura set kapat=0 where id=:id"), {{"id", fatura_}});
        const qint64 next = posted([&] { return openDraft(session_, till); });
        QCOMPARE(rows(QStringLiteral("select aciklama, parabirimi, odemesekli, fatura_turu from fatura where id=") + QString::number(next)),
                 (QList<QStringList>{{Null, Null, "Nakit", "Hızlı Satış"}}));
    }

    // How a till finds its draft: its own, else one no till owns (the previous release's) that nothing was
    // written to for half an hour, else a new one; another till's draft, a paid or converted one, another
    // customer's and one the previous release may still be selling on are never taken.
    void tillFindsItsOwnDraft_data()
    {
        // istasyon ("-": Null), kind, kapat[, "other" for another customer's, "written" for one written a minute
        // ago, "line written" for one whose line was, "unstamped" for one whose header and line were written
        // before the database had the stamps, "unstamped, line written" for one whose line was written a
        // minute ago since]; the others were last written an hour ago.
        QTest::addColumn<QStringList>("drafts");
        QTest::addColumn<int>("found");            // the index of the draft found; -1: a new one
        QTest::addColumn<QStringList>("keysAfter");  // istasyon of each draft there was, afterwards
        QTest::newRow("none: a new one") << QStringList{} << -1 << QStringList{};
        QTest::newRow("its own") << QStringList{"KASA1|Hızlı Satış|1"} << 0 << QStringList{"KASA1"};
        QTest::newRow("another till's only: a new one, the other stays")
            << QStringList{"KASA2|Hızlı Satış|1"} << -1 << QStringList{"KASA2"};
        QTest::newRow("the previous release's is taken over") << QStringList{"-|Hızlı Satış|1"} << 0 << QStringList{"KASA1"};
        QTest::newRow("its own before one without a till") << QStringList{"-|Hızlı Satış|1", "KASA1|Hızlı Satış|1"} << 1
                                                           << QStringList{"NULL", "KASA1"};
        QTest::newRow("two without a till: the oldest") << QStringList{"-|Hızlı Satış|1", "-|Hızlı Satış|1"} << 0
                                                        << QStringList{"KASA1", "NULL"};
        QTest::newRow("another till's and one without a till") << QStringList{"KASA2|Hızlı Satış|1", "-|Hızlı Satış|1"} << 1
                                                                << QStringList{"KASA2", "KASA1"};
        QTest::newRow("its own paid: a new one") << QStringList{"KASA1|HIZLI SATIŞ|0"} << -1 << QStringList{"KASA1"};
        QTest::newRow("its own converted: a new one") << QStringList{"KASA1|Satış Faturası|1"} << -1 << QStringList{"KASA1"};
        QTest::newRow("a paid one without a till stays") << QStringList{"-|HIZLI SATIŞ|0"} << -1 << QStringList{"NULL"};
        QTest::newRow("another customer's without a till stays") << QStringList{"-|Hızlı Satış|1|other"} << -1 << QStringList{"NULL"};
        // A till of the previous release may still be selling on it.
        QTest::newRow("one without a till written lately stays") << QStringList{"-|Hızlı Satış|1|written"} << -1 << QStringList{"NULL"};
        QTest::newRow("one without a till whose line was written lately stays") << QStringList{"-|Hızlı Satış|1|line written"} << -1
                                                                                 << QStringList{"NULL"};
        QTest::newRow("the oldest idle one without a till, one written lately before it")
            << QStringList{"-|Hızlı Satış|1|line written", "-|Hızlı Satış|1"} << 1 << QStringList{"NULL", "KASA1"};
        // Written before the upgrade that brought the stamps: however lately, not since.
        QTest::newRow("one without a till written before the stamps is taken over") << QStringList{"-|Hızlı Satış|1|unstamped"} << 0
                                                                                     << QStringList{"KASA1"};
        QTest::newRow("one without a till written before the stamps, its line lately, stays")
            << QStringList{"-|Hızlı Satış|1|unstamped, line written"} << -1 << QStringList{"NULL"};
    }
    void tillFindsItsOwnDraft()
    {
        QFETCH(QStringList, drafts);
        QFETCH(int, found);
        QFETCH(QStringList, keysAfter);
        db_->exec(QStringLiteral("delete from fatura"));
        db_->exec(QStringLiteral("insert into cari (cari_adi) values ('Başka')"));
        const qint64 other = scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        QList<qint64> ids;
        for (const QString& d : drafts) {
            const QStringList f = d.split(QLatin1Char('|'));
            db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, kapat, istasyon) values (:c, :t, :k, :i)"),
                      {{"c", f.value(3) == QStringLiteral("other") ? other : cari_}, {"t", f[1]}, {"k", f[2].toInt()},
                       {"i", f[0] == QStringLiteral("-") ? QVariant() : QVariant(f[0])}});
            ids << scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
            const bool unstamped = f.value(3).startsWith(QStringLiteral("unstamped"));
            if (f.value(3) != QStringLiteral("written"))
                db_->exec(QStringLiteral("update fatura set sonyazma=if(:u, null, now() - interval 1 hour) where id=:f"),
                          {{"f", ids.last()}, {"u", unstamped}});
            db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, sonyazma) values (:f, 'S1', now() - interval :m minute)"),
                      {{"f", ids.last()}, {"m", f.value(3).endsWith(QStringLiteral("line written")) ? 1 : 60}});
            if (f.value(3) == QStringLiteral("unstamped"))
                db_->exec(QStringLiteral("update faturadetay set sonyazma=null where fatura_id=:f"), {{"f", ids.last()}});
        }
        DraftRequest r;
        r.customerId = cari_;
        r.kind = QStringLiteral("Hızlı Satış");
        r.odemesekli = QStringLiteral("Nakit");
        r.till = QStringLiteral("KASA1");
        const qint64 id = posted([&] { return openDraft(session_, r); });
        if (found >= 0) {
            QCOMPARE(id, ids[found]);
        } else {
            QVERIFY(!ids.contains(id));
            QCOMPARE(rows(QStringLiteral("select cari_id, fatura_turu, kapat, istasyon from fatura where id=%1").arg(id)),
                     (QList<QStringList>{{QString::number(cari_), "Hızlı Satış", "1", "KASA1"}}));
        }
        QStringList keys;
        for (qint64 d : ids)
            keys << rows(QStringLiteral("select istasyon from fatura where id=%1").arg(d)).first().first();
        QCOMPARE(keys, keysAfter);
        // Found again the next time, whatever else is open.
        QCOMPARE(posted([&] { return openDraft(session_, r); }), id);
    }

    // A draft without a till found idle is locked and checked again: one a till of the previous release
    // wrote to since the search (here: since this transaction's first read, which fixes what its plain
    // reads see) stays, and the till makes its own.
    void aTakeoverChecksUnderTheLockThatTheDraftIsStillIdle_data()
    {
        QTest::addColumn<QString>("meanwhile");   // written by another workstation, %1 the draft
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing written: taken over") << "" << true;
        QTest::newRow("a line scanned") << "insert into faturadetay (fatura_id, stok_kodu) values (%1, 'S2')" << false;
        QTest::newRow("a line changed") << "update faturadetay set miktar=miktar+1 where fatura_id=%1" << false;
        QTest::newRow("the header written") << "update fatura set matrahlar='18 KDV = 36' where id=%1" << false;
    }
    void aTakeoverChecksUnderTheLockThatTheDraftIsStillIdle()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, taken);
        db_->exec(QStringLiteral("delete from fatura"));
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, sonyazma) values (:c, 'Hızlı Satış', now() - interval 1 hour)"),
                  {{"c", cari_}});
        const qint64 keyless = scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, sonyazma) values (:f, 'S1', now() - interval 1 hour)"),
                  {{"f", keyless}});
        DraftRequest r;
        r.customerId = cari_;
        r.kind = QStringLiteral("Hızlı Satış");
        r.till = QStringLiteral("KASA1");
        qint64 id = 0;
        {
            Transaction t(Conn);
            QCOMPARE(Statements(session_).scalar({QStringLiteral("select count(*) from faturadetay")}).toInt(), 1);
            if (!meanwhile.isEmpty())
                db_->exec(meanwhile.arg(keyless));
            id = openDraft(session_, r);
            t.commit();
        }
        QCOMPARE(id == keyless, taken);
        QCOMPARE(rows(QStringLiteral("select istasyon from fatura where id=%1").arg(keyless)),
                 (QList<QStringList>{{taken ? "KASA1" : "NULL"}}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from fatura where istasyon='KASA1' and kapat=1")).toInt(), 1);
    }

    // Two tills opening the walk-in customer's drafts at once, a draft of the previous release there:
    // one takes it over, the other makes its own; each finds its own again.
    void twoTillsOpenDraftsOfTheirOwn()
    {
        const int rounds = 30;
        const qint64 firstCustomer = scalar(QStringLiteral("select max(id) from cari")).toLongLong() + 1;
        QVector<qint64> keyless;
        for (int i = 0; i < rounds; ++i) {
            db_->exec(QStringLiteral("insert into cari (cari_adi) values ('Yarış')"));
            db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, sonyazma) values (:c, 'Hızlı Satış', now() - interval 1 hour)"),
                      {{"c", firstCustomer + i}});
            keyless << scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        }
        QVector<qint64> ids[2] = {QVector<qint64>(rounds), QVector<qint64>(rounds)};
        const auto request = [&](int n, int round) {
            DraftRequest r;
            r.customerId = firstCustomer + round;
            r.kind = QStringLiteral("Hızlı Satış");
            r.odemesekli = QStringLiteral("Nakit");
            r.till = QStringLiteral("KASA%1").arg(n);
            return r;
        };
        const RaceOutcome race = raceOnTwoConnections<PostingRefused>(db_->rootLogin(), QStringLiteral("ws"), rounds,
                                                                      [&](const QString& name, int n, int round) {
            ids[n - 1][round] = openDraft(Session::at(name, n, Now), request(n, round));
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        for (int round = 0; round < rounds; ++round) {
            QVERIFY(ids[0][round] != ids[1][round]);
            QVERIFY(ids[0][round] == keyless[round] || ids[1][round] == keyless[round]);
            for (int n = 1; n <= 2; ++n)
                QCOMPARE(posted([&] { return openDraft(session_, request(n, round)); }), ids[n - 1][round]);
        }
        QCOMPARE(scalar(QStringLiteral("select count(*) from fatura where istasyon is null and cari_id >= %1").arg(firstCustomer)).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from fatura where cari_id >= %1").arg(firstCustomer)).toInt(), 2 * rounds);
    }

    // Two workstations opening one customer's draft at the same moment find one draft.
    void twoWorkstationsOpenOneDraft()
    {
        const int rounds = 30;
        for (int i = 0; i < rounds; ++i)
            db_->exec(QStringLiteral("insert into cari (cari_adi) values ('Yarış')"));
        const qint64 firstCustomer = cari_ + 1;
        QVector<qint64> ids[2] = {QVector<qint64>(rounds), QVector<qint64>(rounds)};
        const RaceOutcome race = raceOnTwoConnections<PostingRefused>(db_->rootLogin(), QStringLiteral("ws"), rounds,
                                                                      [&](const QString& name, int n, int round) {
            DraftRequest r;
            r.customerId = firstCustomer + round;
            r.kind = QStringLiteral("Satış Faturası");
            r.aciklama = QString();
            r.parabirimi = QStringLiteral("TL");
            ids[n - 1][round] = openDraft(Session::at(name, n, Now), r);
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(race.posted, 2 * rounds);
        QCOMPARE(scalar(QStringLiteral("select count(*) from fatura where kapat=1 and fatura_turu='Satış Faturası'")).toInt(), rounds);
        QCOMPARE(ids[0], ids[1]);
    }

    // The till's draft made into an invoice under the customer's lock: only while it is still an open till
    // draft of that customer, and not while the customer has an open invoice; a scan or a removal at the
    // till afterwards never touches the converted document.
    void convertsOnlyAnOpenTillDraft_data()
    {
        QTest::addColumn<QString>("before");        // run on the draft (:f) and customer (:c) first; empty: nothing
        QTest::addColumn<bool>("converted");
        QTest::addColumn<bool>("kindOpen");        // refused as the customer has an open invoice
        QTest::addColumn<QString>("kindAfter");    // the draft's kind at the end; empty: the row is gone
        QTest::newRow("an open till draft") << "" << true << false << "Satış Faturası";
        QTest::newRow("converted to a dispatch note already") << "update fatura set fatura_turu='İrsaliye' where id=:f" << false << false
                                                              << "İrsaliye";
        QTest::newRow("converted to an invoice already") << "update fatura set fatura_turu='Satış Faturası' where id=:f" << false << false
                                                         << "Satış Faturası";
        QTest::newRow("paid") << "update fatura set kapat=0, fatura_turu='HIZLI SATIŞ' where id=:f" << false << false << "HIZLI SATIŞ";
        QTest::newRow("gone") << "delete from fatura where id=:f" << false << false << "";
        QTest::newRow("another customer's draft") << "update fatura set cari_id=:c + 1 where id=:f" << false << false << "Hızlı Satış";
        QTest::newRow("an open invoice of the customer already")
            << "insert into fatura (cari_id, fatura_turu) values (:c, 'Satış Faturası')" << false << true << "Hızlı Satış";
    }
    void convertsOnlyAnOpenTillDraft()
    {
        QFETCH(QString, before);
        QFETCH(bool, converted);
        QFETCH(bool, kindOpen);
        QFETCH(QString, kindAfter);
        const qint64 stok = card(QStringLiteral("S1"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("HARİÇ"));
        posted([&] { return addQuickSaleLine(session_, fatura_, stok, 1); });
        if (!before.isEmpty())
            db_->exec(before, {{"f", fatura_}, {"c", cari_}});

        const Conversion outcome = posted([&] { return convertDraft(session_, fatura_, cari_, QStringLiteral("Satış Faturası")); });
        QCOMPARE(outcome, converted ? Conversion::Converted : kindOpen ? Conversion::KindAlreadyOpen : Conversion::NotATillDraft);
        QCOMPARE(scalar(QStringLiteral("select fatura_turu from fatura where id=%1").arg(fatura_)).toString(), kindAfter);

        // A scan at the till: onto its draft while it still is one, never into what it became.
        const AddedLine scanned = posted([&] { return addQuickSaleLine(session_, fatura_, stok, 1); });
        const bool stillADraft = kindAfter == QStringLiteral("Hızlı Satış");
        QCOMPARE(scanned.draftClosed, !stillADraft);
        QCOMPARE(rows(QStringLiteral("select sum(miktar) from faturadetay where fatura_id=%1").arg(fatura_)),
                 (QList<QStringList>{{stillADraft ? "2.000" : "1.000"}}));

        // The till's removals: from its draft, never from what it became.
        const QVariant line = scalar(QStringLiteral("select min(id) from faturadetay"));
        QCOMPARE(posted([&] { return removeQuickSaleLine(session_, fatura_, line); }), stillADraft);
        QCOMPARE(posted([&] { return removeAllQuickSaleLines(session_, fatura_); }), stillADraft);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where fatura_id=%1").arg(fatura_)).toInt(), stillADraft ? 0 : 1);
    }

    // Two workstations converting one till draft to two kinds at once: one converts, the other is refused,
    // and a scan each then makes onto that draft lands nowhere.
    void twoTillsConvertOneDraft()
    {
        const int rounds = 30;
        const qint64 stok = card(QStringLiteral("S1"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("HARİÇ"));
        const qint64 firstCustomer = scalar(QStringLiteral("select max(id) from cari")).toLongLong() + 1;
        QVector<qint64> drafts;
        for (int i = 0; i < rounds; ++i) {
            db_->exec(QStringLiteral("insert into cari (cari_adi) values ('Yarış')"));
            db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu) values (:c, 'Hızlı Satış')"), {{"c", firstCustomer + i}});
            drafts << scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        }
        const QString kinds[] = {QStringLiteral("Satış Faturası"), QStringLiteral("İrsaliye")};
        std::atomic<int> landed{0};
        const RaceOutcome race = raceOnTwoConnections(db_->rootLogin(), QStringLiteral("ws"), rounds,
                                                      [&](const QString& name, int n, int round) {
            const Session s = Session::at(name, n, Now);
            const Conversion c = convertDraft(s, drafts[round], firstCustomer + round, kinds[n - 1]);
            if (!addQuickSaleLine(s, drafts[round], stok, 1).draftClosed)
                ++landed;
            if (c == Conversion::Converted)
                return RaceStep::Posted;
            if (c != Conversion::NotATillDraft)
                throw std::runtime_error("refused for another reason");
            return RaceStep::Refused;
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(race.posted, rounds);
        QCOMPARE(race.refused, rounds);
        QCOMPARE(landed.load(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from fatura where fatura_turu='Hızlı Satış' and cari_id >= %1").arg(firstCustomer)).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
    }

    // A draft refused for one kind converts to another; a closed one converts to none.
    void convertsTheDraft()
    {
        const QString invoice = QStringLiteral("Satış Faturası");
        QCOMPARE(posted([&] { return convertDraft(session_, fatura_, cari_, invoice); }), Conversion::Converted);
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu) values (:c, 'Hızlı Satış')"), {{"c", cari_}});
        const qint64 next = scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        QCOMPARE(posted([&] { return convertDraft(session_, next, cari_, invoice); }), Conversion::KindAlreadyOpen);
        QCOMPARE(posted([&] { return convertDraft(session_, next, cari_, QStringLiteral("İrsaliye")); }), Conversion::Converted);
        db_->exec(QStringLiteral("update fatura set kapat=0"));
        QCOMPARE(posted([&] { return convertDraft(session_, next, cari_, invoice); }), Conversion::NotATillDraft);
    }

    // Two workstations converting their own drafts of one customer at once leave one open invoice.
    void twoDraftsOfOneCustomerConvertOnce()
    {
        const QString invoice = QStringLiteral("Satış Faturası");
        const int rounds = 30;
        const qint64 firstCustomer = scalar(QStringLiteral("select max(id) from cari")).toLongLong() + 1;
        for (int i = 0; i < rounds; ++i) {
            db_->exec(QStringLiteral("insert into cari (cari_adi) values ('Yarış')"));
            db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu) values (:c, 'Hızlı Satış'), (:c, 'Hızlı Satış')"),
                      {{"c", firstCustomer + i}});
        }
        const RaceOutcome race = raceOnTwoConnections<PostingRefused>(db_->rootLogin(), QStringLiteral("ws"), rounds,
                                                                      [&](const QString& name, int n, int round) {
            const Session s = Session::at(name, n, Now);
            const qint64 draft = Statements(s).scalar({QStringLiteral("select id from fatura where cari_id= :c order by id limit 1 offset :n")},
                                                      {{QStringLiteral("c"), firstCustomer + round}, {QStringLiteral("n"), n - 1}})
                                     .toLongLong();
            convertDraft(s, draft, firstCustomer + round, invoice);
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(scalar(QStringLiteral("select count(*) from fatura where kapat=1 and fatura_turu='Satış Faturası' and cari_id >= %1")
                            .arg(firstCustomer)).toInt(), rounds);
    }

    void removesLines()
    {
        const qint64 s1 = card(QStringLiteral("S1"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("HARİÇ"));
        const qint64 s2 = card(QStringLiteral("S2"), QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("HARİÇ"));
        const AddedLine first = posted([&] { return addQuickSaleLine(session_, fatura_, s1, 1); });
        posted([&] { return addQuickSaleLine(session_, fatura_, s2, 1); });
        removeLine(session_, fatura_ + 1, first.lineId);   // a line of another document stays
        QCOMPARE(lines().size(), 2);
        removeLine(session_, fatura_, first.lineId);
        QCOMPARE(lines().value(0).value(0), QStringLiteral("08"));
        removeAllLines(session_, fatura_);
        QCOMPARE(lines().size(), 0);
    }

    // The VAT breakdown: one rate keeps the old text, two rewrite it in the screen's own form.
    void vatBreakdown()
    {
        db_->exec(QStringLiteral("update fatura set matrahlar='eski'"));
        const qint64 s1 = card(QStringLiteral("S1"), QStringLiteral("100"), QStringLiteral("18"), QStringLiteral("HARİÇ"));
        const qint64 s2 = card(QStringLiteral("S2"), QStringLiteral("106.25"), QStringLiteral("8"), QStringLiteral("HARİÇ"));
        posted([&] { return addQuickSaleLine(session_, fatura_, s1, 2); });
        QVERIFY(!writeVatBreakdown(session_, fatura_, BreakdownStyle::Invoice));
        QCOMPARE(scalar(QStringLiteral("select matrahlar from fatura")).toString(), QStringLiteral("eski"));
        posted([&] { return addQuickSaleLine(session_, fatura_, s2, 1); });
        QVERIFY(writeVatBreakdown(session_, fatura_, BreakdownStyle::Invoice));
        QCOMPARE(scalar(QStringLiteral("select matrahlar from fatura")).toString(), QStringLiteral("%08 KDV = 8,5 TL\n%18 KDV = 36 TL"));
        QVERIFY(writeVatBreakdown(session_, fatura_, {{"18", a("36")}, {"08", a("8,5")}}, BreakdownStyle::Till));
        QCOMPARE(scalar(QStringLiteral("select matrahlar from fatura")).toString(), QStringLiteral("08 KDV = 8,5\n18 KDV = 36"));
    }

    // A till's line writes the draft's breakdown in its own transaction, from every line of the draft as
    // stored (one written by another path too): with one rate the old text stays; rolled back, the
    // breakdown goes with the line.
    void aTillLineWritesTheBreakdown_data()
    {
        QTest::addColumn<QStringList>("added");   // card:quantity, in order; the last one rolled back when not committed
        QTest::addColumn<bool>("committed");
        QTest::addColumn<QString>("matrahlar");
        QTest::addColumn<QString>("returned");    // the breakdown the last line came back with; "-": none
        QTest::newRow("one rate: the old text stays") << QStringList{"S1:2"} << true << "eski" << "-";
        QTest::newRow("a second rate") << QStringList{"S1:2", "S2:1"} << true << "08 KDV = 8,5\n18 KDV = 36" << "08 KDV = 8,5\n18 KDV = 36";
        QTest::newRow("a merged line's new sum") << QStringList{"S1:2", "S2:1", "S1:1"} << true << "08 KDV = 8,5\n18 KDV = 54"
                                                 << "08 KDV = 8,5\n18 KDV = 54";
        QTest::newRow("rate 0 is a rate") << QStringList{"S1:2", "S3:1"} << true << "00 KDV = 0\n18 KDV = 36" << "00 KDV = 0\n18 KDV = 36";
        QTest::newRow("a line written by another path counts") << QStringList{"other", "S1:2"} << true << "08 KDV = 1,25\n18 KDV = 36"
                                                               << "08 KDV = 1,25\n18 KDV = 36";
        QTest::newRow("rolled back with its line") << QStringList{"S1:2", "S2:1"} << false << "eski" << "08 KDV = 8,5\n18 KDV = 36";
    }
    void aTillLineWritesTheBreakdown()
    {
        QFETCH(QStringList, added);
        QFETCH(bool, committed);
        QFETCH(QString, matrahlar);
        QFETCH(QString, returned);
        db_->exec(QStringLiteral("update fatura set matrahlar='eski'"));
        const QMap<QString, qint64> cards{{QStringLiteral("S1"), card(QStringLiteral("S1"), QStringLiteral("100"), QStringLiteral("18"), QStringLiteral("HARİÇ"))},
                                          {QStringLiteral("S2"), card(QStringLiteral("S2"), QStringLiteral("106.25"), QStringLiteral("8"), QStringLiteral("HARİÇ"))},
                                          {QStringLiteral("S3"), card(QStringLiteral("S3"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("HARİÇ"))}};
        AddedLine last;
        for (int i = 0; i < added.size(); ++i) {
            if (added[i] == QLatin1String("other")) {
                db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, kdv, kdvtutari) values (:f, 'X', '08', 1.25)"),
                          {{"f", fatura_}});
                continue;
            }
            Transaction t(Conn);
            last = addQuickSaleLine(session_, fatura_, cards.value(added[i].section(QLatin1Char(':'), 0, 0)),
                                    added[i].section(QLatin1Char(':'), 1).toLongLong());
            if (committed || i + 1 < added.size())
                t.commit();
        }
        QCOMPARE(last.vatBreakdown.value_or(QStringLiteral("-")), returned);
        QCOMPARE(scalar(QStringLiteral("select matrahlar from fatura where id=%1").arg(fatura_)).toString(), matrahlar);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where fatura_id=%1").arg(fatura_)).toInt(),
                 int(added.size()) - (committed ? 0 : 1) - int(added.count(QStringLiteral("S1:1"))));
    }

    // The breakdown reads by rate as a number, one line a rate, an empty rate as no VAT ("0").
    void vatBreakdownOrder_data()
    {
        QTest::addColumn<QStringList>("rates");   // rate=sum, as the lines group them (text order)
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("till");
        QTest::newRow("text order") << QStringList{"18=36", "20=40", "8=8"} << "%8 KDV = 8 TL\n%18 KDV = 36 TL\n%20 KDV = 40 TL"
                                    << "8 KDV = 8\n18 KDV = 36\n20 KDV = 40";
        QTest::newRow("no rate") << QStringList{"=0", "18=36"} << "%0 KDV = 0 TL\n%18 KDV = 36 TL" << "0 KDV = 0\n18 KDV = 36";
        QTest::newRow("no rate and 0") << QStringList{"=0", "0=0", "10=1,5"} << "%0 KDV = 0 TL\n%10 KDV = 1,5 TL"
                                       << "0 KDV = 0\n10 KDV = 1,5";
        QTest::newRow("8 and 08 are one rate") << QStringList{"08=8,5", "1=1", "8=1,25"} << "%1 KDV = 1 TL\n%08 KDV = 9,75 TL"
                                               << "1 KDV = 1\n08 KDV = 9,75";
        QTest::newRow("a text that is no rate, last") << QStringList{"x=2", "20=4"} << "%20 KDV = 4 TL\n%x KDV = 2 TL"
                                                      << "20 KDV = 4\nx KDV = 2";
    }

    void vatBreakdownOrder()
    {
        QFETCH(QStringList, rates);
        QFETCH(QString, invoice);
        QFETCH(QString, till);
        QVector<RateSum> sums;
        for (const QString& r : rates)
            sums.append({r.section(QLatin1Char('='), 0, 0), a(r.section(QLatin1Char('='), 1))});
        QCOMPARE(vatBreakdownText(sums, BreakdownStyle::Invoice), invoice);
        QCOMPARE(vatBreakdownText(sums, BreakdownStyle::Till), till);
    }

    void withholding()
    {
        const QString kod = scalar(QStringLiteral("select kodu from tevkifat order by id limit 1")).toString();
        const auto oran = setWithholding(session_, fatura_, kod);
        QVERIFY(oran);
        QCOMPARE(*oran, scalar(QStringLiteral("select oran from tevkifat order by id limit 1")).toString());
        QCOMPARE(rows(QStringLiteral("select f.tevkifatoran = concat(t.kodu, ' - ', t.aciklama), f.tevkifat = t.yuzde from fatura f,"
                                     " tevkifat t where t.kodu=") + QStringLiteral("'") + kod + QStringLiteral("'")),
                 (QList<QStringList>{{"1", "1"}}));
        QVERIFY(!setWithholding(session_, fatura_, QStringLiteral("YOK")));
    }
};

QTEST_GUILESS_MAIN(SalesDocumentTest)
#include "tst_salesdocument.moc"
