/*
 * Drives the stock report form through Qt Test against a database prepared by StokOrtami. Each
 * test starts from the rows written in init, opens a fresh form and sets its filter widgets by
 * object name. It then clicks the filter button and reads back the stokquery, Stokkarzararquery
 * and stokhareketquery datasets, the total labels, the stokalislar table, messages, printed PDF
 * text or an exported workbook. Helpers flatten dataset rows into short strings, so a whole list
 * compares in one QCOMPARE. Dialogs are answered by a modal handler, which cleanup resets before
 * checking that no question went unanswered.
 */
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/workbookreader.h"
#include "stock/stockquantity.h"
#include "stock/urunstokraporform.h"
#include "tests/support/reportfixtures.h"
#include "tests/support/stokortami.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

// Stands in for the invoice list, keeping what it was opened with.
class FaturaListesi : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int faturaid MEMBER faturaid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
public:
    using QDialog::QDialog;
    // -1 marks a value never set, so an expected "0/12" only matches once the form has set both
    // properties.
    int faturaid = -1;
    int faturatur = -1;
};

namespace {
// A quantity formatted with sayiMetni; a null value gives an empty string, so a column the query
// left empty is told apart from a zero.
QString sayi(const QVariant& v)
{
    return v.isNull() ? QString() : sayiMetni(Amount::fromVariant(v));
}
// Money as Amount's Turkish text, e.g. 50 becomes "50,00"; null stays empty, which gives the
// double slashes in rows such as "STK-A:10/0/10/5,00//50,00//" where no sale fell in the date
// range.
QString para(const QVariant& v)
{
    return v.isNull() ? QString() : Amount::fromVariant(v).toTurkish();
}
}

// The stock report: the stock list with its depot quantities, the movements of the highlighted stock,
// the profit list with its totals and `stokalislar`, the resync, printing and the Excel export.
class UrunStokRaporTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    StokOrtami& o() { return *ortam_; }
    // Card ids of STK-A and STK-B, set again by every init because the tables are refilled.
    int a_ = 0, b_ = 0;

    // Shown so the grids lay out and paint, which the grid selections and rowColours' grab need;
    // the unique_ptr destroys the form when the test returns.
    std::unique_ptr<Turunstokraporform> ac()
    {
        auto form = std::make_unique<Turunstokraporform>();
        form->show();
        return form;
    }

    // Stock list rows as "code:giren/cikan/MERKEZ/ŞUBE".
    static QStringList stokSatirlari()
    {
        QStringList out;
        Dataset& s = dm->stokquery;
        // A closed list gives a marker row instead of an empty list, so a test expecting no rows
        // fails when the query was never opened.
        if (!s.isOpen())
            return {QStringLiteral("(kapalı)")};
        for (int r = 0; r < s.recordCount(); ++r) {
            // Looks the column up by name on each call, so the check does not depend on the
            // query's column order.
            const auto v = [&](const char* f) { return s.valueAt(r, s.fieldIndex(QString::fromLatin1(f))); };
            // depo0 and depo1 are the two pivoted depot columns, MERKEZ then ŞUBE with init's
            // data, since ESKİ is PASİF and gets no column.
            out << QStringLiteral("%1:%2/%3/%4/%5").arg(v("Stok_Kodu").toString(), sayi(v("giren")), sayi(v("cikan")), sayi(v("depo0")),
                                                        sayi(v("depo1")));
        }
        return out;
    }
    // Profit rows: "code:giren/cikan/kalan/alistutar/satistutar/alistoplam/satistoplam/kazanc".
    static QStringList karSatirlari()
    {
        QStringList out;
        Dataset& s = dm->Stokkarzararquery;
        if (!s.isOpen())
            return {QStringLiteral("(kapalı)")};
        for (int r = 0; r < s.recordCount(); ++r) {
            const auto v = [&](const char* f) { return s.valueAt(r, s.fieldIndex(QString::fromLatin1(f))); };
            // For STK-A in init's data: 10 in, 4 out, 6 left, average buy 5,00, average sale
            // 10,00, 50,00 bought, 40,00 sold and 20,00 gain, i.e. 40 - 4 x 5.
            out << QStringLiteral("%1:%2/%3/%4/%5/%6/%7/%8/%9")
                       .arg(v("Stok_Kodu").toString(), sayi(v("giren")), sayi(v("cikan")), sayi(v("kalan")), para(v("alistutar")),
                            para(v("satistutar")), para(v("alistoplam")), para(v("satistoplam")), para(v("kazanc")));
        }
        return out;
    }
    // The movement list's descriptions, sorted: the list has no order of its own.
    static QStringList aciklamalar()
    {
        QStringList a = dm->stokhareketquery.columnTexts(QStringLiteral("aciklama"));
        a.sort();
        return a;
    }
    // Sales, cost and profit labels in that order, matching the toplam column of profit_data.
    static QStringList toplamlar(QWidget& form)
    {
        return {bul<QLabel>(form, "toplamSatisLabel")->text(), bul<QLabel>(form, "toplamMaliyetLabel")->text(),
                bul<QLabel>(form, "toplamKazancLabel")->text()};
    }
    // The page is chosen first: the same button fills the stock list on page 0 and the profit list
    // on page 1.
    void filtrele(QWidget& form, int sayfa)
    {
        bul<QTabWidget>(form, "sayfalar")->setCurrentIndex(sayfa);
        QTest::mouseClick(bul<QPushButton>(form, "filtreleButton"), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        // hazir reports why the environment could not be prepared, and that reason becomes the
        // failure text.
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
    }

    // Two depots in use and one closed; a stock bought 10 at 5 and sold 4 for 40 in MERKEZ, one bought
    // 3 at 2,50 and sold 1 for 4 in ŞUBE, a deleted card with movements and a card without any.
    void init()
    {
        // Every test starts from the same rows; stokalislar is emptied here too, and tests that
        // need a leftover row insert it themselves.
        o().temizle();
        o().exec(QStringLiteral("delete from stokalislar"));
        // Insert order fixes the column order MERKEZ, ŞUBE; ESKİ is PASİF and must appear neither
        // in the combo nor as a column.
        o().exec(QStringLiteral("insert into depolar (depoadi, durum) values ('MERKEZ','AKTİF'),('ESKİ','PASİF'),('ŞUBE','AKTİF')"));
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('GIDA',0),('İÇECEK',0)"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('KG'),('ADET')"));
        // STK-A keeps its barcode in barkodno and STK-B in barkodno5, so the barcode filter must
        // look beyond the first column; adet starts at 0 so the resync's writes show.
        a_ = o().kart({{"stok_kodu", "STK-A"}, {"stok_adi", "Çay"}, {"grubu", "GIDA"}, {"birim", "KG"}, {"barkodno", "111"},
                       {"adet", 0}, {"minseviye", 2}, {"silindi", 0}});
        b_ = o().kart({{"stok_kodu", "STK-B"}, {"stok_adi", "Kola"}, {"grubu", "İÇECEK"}, {"birim", "ADET"}, {"barkodno5", "999"},
                       {"adet", 0}, {"minseviye", 1}, {"silindi", 0}});
        // STK-C has movements but silindi=1, and STK-D has none; neither may appear in any list.
        const int c = o().kart({{"stok_kodu", "STK-C"}, {"stok_adi", "Silinen"}, {"silindi", 1}});
        o().kart({{"stok_kodu", "STK-D"}, {"stok_adi", "Hareketsiz"}, {"silindi", 0}});
        const auto h = [this](int id, const char* tur, const char* adet, const char* fiyat, const char* tutar, const char* depo,
                              const char* tarih, const char* aciklama) {
            o().hareket(id, QString::fromUtf8(tur), QString::fromLatin1(adet),
                        {{"urunfiyati", fiyat}, {"islemtutari", tutar}, {"depo", QString::fromUtf8(depo)}, {"tarih", tarih},
                         {"aciklama", QString::fromUtf8(aciklama)}});
        };
        // From these four: STK-A buys at 5 and sells at 10, STK-B buys at 2,50 and sells at 4, so
        // the costs of the sales are 20 and 2,50.
        h(a_, "GİRİŞ", "10", "5", "50", "MERKEZ", "2024-01-10", "Alış Çay");
        h(a_, "ÇIKIŞ", "4", "10", "40", "MERKEZ", "2024-02-10", "Satış Çay");
        h(b_, "GİRİŞ", "3", "2.5", "7.5", "ŞUBE", "2024-03-01", "Alış Kola");
        h(b_, "ÇIKIŞ", "1", "4", "4", "ŞUBE", "2024-03-05", "Satış Kola");
        h(c, "GİRİŞ", "5", "1", "5", "MERKEZ", "2024-01-10", "Alış Silinen");
        h(c, "ÇIKIŞ", "1", "9", "9", "MERKEZ", "2024-01-11", "Satış Silinen");
    }
    void cleanup()
    {
        // Clearing the handler keeps a lambda holding a finished test's locals from answering the
        // next test's dialogs.
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    // Released after the last cleanup, once every form has been destroyed.
    void cleanupTestCase() { ortam_.reset(); }

    void opensWithItsChoicesAndNoList()
    {
        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Ürün Stok Raporu"));
        auto* depo = bul<QComboBox>(*form, "depoCombo");
        // SEÇİNİZ plus the two active depots; ESKİ is left out.
        QCOMPARE(depo->count(), 3);
        QCOMPARE(depo->currentText(), QStringLiteral("SEÇİNİZ"));
        QCOMPARE(depo->itemText(2), QStringLiteral("ŞUBE"));
        QCOMPARE(bul<QComboBox>(*form, "grupCombo")->count(), 2);
        // The group starts empty, unlike the depot, so no group filter applies on opening.
        QCOMPARE(bul<QComboBox>(*form, "grupCombo")->currentText(), QString());
        QCOMPARE(bul<QComboBox>(*form, "birimCombo")->count(), 2);
        QCOMPARE(bul<QDateEdit>(*form, "baslangicDate")->date(), QDate::currentDate());
        QCOMPARE(bul<QDateEdit>(*form, "bitisDate")->date(), QDate::currentDate());
        // Nothing is listed until the button is pressed.
        QVERIFY(!dm->stokquery.isOpen());
        QVERIFY(!dm->Stokkarzararquery.isOpen());
        // The depot columns follow the stock columns, in the depots' order.
        QTest::mouseClick(bul<QPushButton>(*form, "filtreleButton"), Qt::LeftButton);
        QAbstractItemModel* m = bul<QTableView>(*form, "stokGrid")->model();
        QStringList basliklar;
        for (int c = 0; c < m->columnCount(); ++c)
            basliklar << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(basliklar, (QStringList{"Stok Kodu", "Stok Adı", "Grubu", "Birimi", "Stok Adeti", "Kritik Adet", "MERKEZ", "ŞUBE"}));
    }

    void stockList_data()
    {
        QTest::addColumn<QString>("kutu");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("beklenen");
        // STK-C is left out for silindi and STK-D for having no movements; 10/4/6/0 reads 10 in, 4
        // out, 6 in MERKEZ, 0 in ŞUBE.
        QTest::newRow("only stocks with movements, no deleted card") << "" << "" << QStringList{"STK-A:10/4/6/0", "STK-B:3/1/0/2"};
        // "99" finds STK-B's "999" in barkodno5, so a part of the barcode is enough.
        QTest::newRow("barcode in the fifth column") << "barkodEdit" << "99" << QStringList{"STK-B:3/1/0/2"};
        QTest::newRow("code, any case") << "stokKoduEdit" << "stk-a" << QStringList{"STK-A:10/4/6/0"};
        // A single quote in the text must neither break the statement nor raise a message, since
        // stockList also expects no messages.
        QTest::newRow("name with a quote finds nothing") << "stokAdiEdit" << "Ça'y" << QStringList{};
        QTest::newRow("group") << "grupCombo" << "İÇECEK" << QStringList{"STK-B:3/1/0/2"};
        QTest::newRow("unit") << "birimCombo" << "KG" << QStringList{"STK-A:10/4/6/0"};
        // Only the sale at 10 passes a lower bound of 5,5, so STK-A sums 0 in and 4 out, leaving
        // -4 in MERKEZ; STK-B's prices 2,5 and 4 stay under it.
        QTest::newRow("price above 5,5 sums those movements") << "fiyatAltEdit" << "5,5" << QStringList{"STK-A:0/4/-4/0"};
        // Both of STK-B's movements are below 4,5, and neither of STK-A's at 5 and 10 is.
        QTest::newRow("price below 4,5") << "fiyatUstEdit" << "4,5" << QStringList{"STK-B:3/1/0/2"};
        // The depot filter picks stocks that moved there but still shows every depot column with
        // full sums.
        QTest::newRow("depot MERKEZ keeps what is left there") << "depoCombo" << "MERKEZ" << QStringList{"STK-A:10/4/6/0"};
        QTest::newRow("depot ŞUBE") << "depoCombo" << "ŞUBE" << QStringList{"STK-B:3/1/0/2"};
    }
    void stockList()
    {
        QFETCH(QString, kutu);
        QFETCH(QString, metin);
        QFETCH(QStringList, beklenen);
        auto form = ac();
        // kutu names the widget: a combo takes the text as its current item, a line edit has it
        // typed, and an empty name leaves every filter blank.
        if (kutu.endsWith(QLatin1String("Combo")))
            bul<QComboBox>(*form, kutu.toLatin1().constData())->setCurrentText(metin);
        else if (!kutu.isEmpty())
            yaz(bul<QLineEdit>(*form, kutu.toLatin1().constData()), metin);
        filtrele(*form, 0);
        QCOMPARE(stokSatirlari(), beklenen);
        QCOMPARE(mesajlar(), QStringList());
    }

    // Typing in the name box runs the filter without a button; the movements follow the highlighted
    // stock and the chosen depot.
    void movementsFollowTheStockAndTheDepot()
    {
        // A purchase of STK-A into ŞUBE at amount 0 gives it a ŞUBE balance of 1 and a movement
        // that the depot filter keeps.
        o().hareket(a_, QStringLiteral("GİRİŞ"), QStringLiteral("1"), {{"depo", "ŞUBE"}, {"aciklama", "Aktarım"}, {"islemtutari", 0}});
        auto form = ac();
        // Only Çay contains Ç, so the list holds STK-A alone with 11 in and 1 in ŞUBE.
        yaz(bul<QLineEdit>(*form, "stokAdiEdit"), QStringLiteral("Ç"));
        QCOMPARE(stokSatirlari(), QStringList{"STK-A:11/4/6/1"});
        QCOMPARE(aciklamalar(), (QStringList{"Aktarım", "Alış Çay", "Satış Çay"}));
        bul<QLineEdit>(*form, "stokAdiEdit")->clear();
        // With the name cleared and ŞUBE chosen, both stocks that moved there are listed, and the
        // first row's movements narrow to the one in ŞUBE.
        bul<QComboBox>(*form, "depoCombo")->setCurrentText(QStringLiteral("ŞUBE"));
        filtrele(*form, 0);
        QCOMPARE(stokSatirlari(), (QStringList{"STK-A:11/4/6/1", "STK-B:3/1/0/2"}));
        QCOMPARE(aciklamalar(), QStringList{"Aktarım"});
        // Highlighting STK-B reloads the movements without another filter run.
        bul<QTableView>(*form, "stokGrid")->selectRow(1);
        QCOMPARE(aciklamalar(), (QStringList{"Alış Kola", "Satış Kola"}));
        // A filter that finds nothing closes the movements.
        yaz(bul<QLineEdit>(*form, "stokKoduEdit"), QStringLiteral("YOK"));
        QVERIFY(dm->stokquery.isEmpty());
        QVERIFY(!dm->stokhareketquery.isOpen());
    }

    void profit_data()
    {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<bool>("aktarim");   // a transfer out of MERKEZ and into ŞUBE, both at amount 0
        QTest::addColumn<QDate>("bas");      // a date range when valid
        QTest::addColumn<QDate>("bit");
        QTest::addColumn<QString>("fiyatAlt");
        QTest::addColumn<QString>("depo");
        QTest::addColumn<QStringList>("beklenen");
        QTest::addColumn<QStringList>("toplam");   // sales, cost, profit
        QTest::addColumn<QStringList>("alislar");  // stokalislar: stock code = cost
        // Cost is the sold quantity times the average purchase price, 4 x 5 = 20, and gain is
        // sales minus cost, 40 - 20 = 20; stokalislar keeps that cost per stock.
        QTest::newRow("bought 10 at 5, sold 4 for 40") << "STK-A" << false << QDate() << QDate() << "" << ""
                                                     << QStringList{"STK-A:10/4/6/5,00/10,00/50,00/40,00/20,00"}
                                                     << QStringList{"40,00 TL", "20,00 TL", "20,00 TL"} << QStringList{"STK-A=20.0000"};
        // With no code both stocks are listed; STK-B's cost is 1 x 2,50, so the totals are 44,
        // 22,50 and 21,50.
        QTest::newRow("every stock; the depot is ignored") << "" << false << QDate() << QDate() << "" << "MERKEZ"
                                                         << QStringList{"STK-A:10/4/6/5,00/10,00/50,00/40,00/20,00",
                                                                        "STK-B:3/1/2/2,50/4,00/7,50/4,00/1,50"}
                                                         << QStringList{"44,00 TL", "22,50 TL", "21,50 TL"}
                                                         << QStringList{"STK-A=20.0000", "STK-B=2.5000"};
        // The zero-amount transfer adds 2 to both sides: average purchase 50/12 = 4,17, average
        // sale 40/6 = 6,67, cost 6 x 50/12 = 25 and gain 40 - 25 = 15.
        QTest::newRow("transfers at 0 lower the averages")
            << "STK-A" << true << QDate() << QDate() << "" << ""
            << QStringList{"STK-A:12/6/6/4,17/6,67/50,00/40,00/15,00"} << QStringList{"40,00 TL", "25,00 TL", "15,00 TL"}
            << QStringList{"STK-A=25.0000"};
        // No sale lies in the range, so the sales columns are null and print empty, and cost and
        // totals come out zero.
        QTest::newRow("range holding only the purchase day") << "STK-A" << false << QDate(2024, 1, 10) << QDate(2024, 1, 10) << "" << ""
                                                            << QStringList{"STK-A:10/0/10/5,00//50,00//"}
                                                            << QStringList{"0,00 TL", "0,00 TL", "0,00 TL"} << QStringList{"STK-A=0.0000"};
        // Only the sale lies in the range, yet its cost is still 4 x 5 = 20, priced from the
        // purchase outside it.
        QTest::newRow("range ending on the sale day; cost over all dates")
            << "STK-A" << false << QDate(2024, 1, 11) << QDate(2024, 2, 10) << "" << "" << QStringList{"STK-A:0/4/-4//10,00//40,00/"}
            << QStringList{"40,00 TL", "20,00 TL", "20,00 TL"} << QStringList{"STK-A=20.0000"};
        // The list keeps only STK-A's sale at 10 and its cost of 20, but the sales total still
        // holds STK-B's 4: 44 - 20 = 24.
        QTest::newRow("price range limits the list, not the sales total")
            << "" << false << QDate() << QDate() << "5,5" << "" << QStringList{"STK-A:0/4/-4//10,00//40,00/"}
            << QStringList{"44,00 TL", "20,00 TL", "24,00 TL"} << QStringList{"STK-A=20.0000"};
        // With nothing listed the labels keep "0 TL" rather than "0,00 TL", and the leftover row
        // in stokalislar survives.
        QTest::newRow("a deleted card is never listed") << "STK-C" << false << QDate() << QDate() << "" << "" << QStringList{}
                                                        << QStringList{"0 TL", "0 TL", "0 TL"} << QStringList{"STK-OLD=1.0000"};
    }
    void profit()
    {
        QFETCH(QString, kod);
        QFETCH(bool, aktarim);
        QFETCH(QDate, bas);
        QFETCH(QDate, bit);
        QFETCH(QString, fiyatAlt);
        QFETCH(QString, depo);
        QFETCH(QStringList, beklenen);
        QFETCH(QStringList, toplam);
        QFETCH(QStringList, alislar);
        if (aktarim) {
            // Both halves of a transfer dated after the sale, each at amount 0.
            o().hareket(a_, QStringLiteral("ÇIKIŞ"), QStringLiteral("2"), {{"depo", "MERKEZ"}, {"islemtutari", 0}, {"tarih", "2024-02-11"}});
            o().hareket(a_, QStringLiteral("GİRİŞ"), QStringLiteral("2"), {{"depo", "ŞUBE"}, {"islemtutari", 0}, {"tarih", "2024-02-11"}});
        }
        // A row left by an earlier run: emptied by any run that lists something.
        o().exec(QStringLiteral("insert into stokalislar (stok_id, alisfiyat) values (99, 1)"));
        auto form = ac();
        bul<QTabWidget>(*form, "sayfalar")->setCurrentIndex(1);
        {
            // Only the button's run: each keystroke would run the profit pass on its own.
            auto* kodKutusu = bul<QLineEdit>(*form, "stokKoduEdit");
            // Blocks textChanged only until the closing brace, where the blocker is released.
            const QSignalBlocker sessiz(kodKutusu);
            kodKutusu->setText(kod);
        }
        yaz(bul<QLineEdit>(*form, "fiyatAltEdit"), fiyatAlt);
        if (!depo.isEmpty())
            bul<QComboBox>(*form, "depoCombo")->setCurrentText(depo);
        // An invalid bas means the row has no date range, so tarihCheck stays off.
        if (bas.isValid()) {
            bul<QCheckBox>(*form, "tarihCheck")->setChecked(true);
            bul<QDateEdit>(*form, "baslangicDate")->setDate(bas);
            bul<QDateEdit>(*form, "bitisDate")->setDate(bit);
        }
        filtrele(*form, 1);
        QCOMPARE(mesajlar(), QStringList());
        QCOMPARE(karSatirlari(), beklenen);
        QCOMPARE(toplamlar(*form), toplam);
        // The left join with coalesce shows a row whose stok_id matches no card as "STK-OLD";
        // ordering by id keeps insertion order.
        QStringList satirlar = o().sutun(QStringLiteral("select concat(coalesce(s.stok_kodu, 'STK-OLD'), '=', a.alisfiyat) from stokalislar a"
                                                        " left join stokkartlar s on s.id=a.stok_id order by a.id"));
        QCOMPARE(satirlar, alislar);
        QCOMPARE(mesajlar(), QStringList());
    }

    // During the cost pass "Toplam Maliyet" shows the sum so far, one stock after the other.
    void costShowsTheRunningSum()
    {
        auto form = ac();
        auto* maliyet = bul<QLabel>(*form, "toplamMaliyetLabel");
        QStringList gorulen;   // its text each time the pass reads or closes a row set
        // rowsReset on islemquery fires as the pass moves from stock to stock; only changes of the
        // label are recorded, so repeats collapse.
        const auto baglanti = connect(&dm->islemquery, &Dataset::rowsReset, this, [&] {
            if (gorulen.isEmpty() || gorulen.last() != maliyet->text())
                gorulen << maliyet->text();
        });
        filtrele(*form, 1);
        disconnect(baglanti);
        // STK-A costs 20,00 and STK-B 2,50: the first of them alone shows before the whole.
        QVERIFY2(gorulen.contains(QStringLiteral("20,00 TL")) || gorulen.contains(QStringLiteral("2,50 TL")),
                 qPrintable(gorulen.join(QLatin1Char('|'))));
        // The final reading is the whole, 20,00 + 2,50.
        QCOMPARE(gorulen.last(), QStringLiteral("22,50 TL"));
        QCOMPARE(maliyet->text(), QStringLiteral("22,50 TL"));
    }

    // A price that is not a Turkish decimal is refused on either page and nothing changes.
    void badPriceIsRefused_data()
    {
        QTest::addColumn<int>("sayfa");
        QTest::addColumn<QString>("kutu");
        QTest::addColumn<QString>("metin");
        QTest::newRow("stock list, letters") << 0 << "fiyatAltEdit" << "abc";
        QTest::newRow("stock list, upper bound") << 0 << "fiyatUstEdit" << "12a";
        QTest::newRow("profit list") << 1 << "fiyatUstEdit" << "1,2,3";
    }
    void badPriceIsRefused()
    {
        QFETCH(int, sayfa);
        QFETCH(QString, kutu);
        QFETCH(QString, metin);
        // This row must still be there afterwards, showing that a refused price never reached the
        // rewrite of stokalislar.
        o().exec(QStringLiteral("insert into stokalislar (stok_id, alisfiyat) values (99, 1)"));
        auto form = ac();
        yaz(bul<QLineEdit>(*form, kutu.toLatin1().constData()), metin);
        filtrele(*form, sayfa);
        QCOMPARE(mesajlar(), QStringList{QStringLiteral("\"Fiyat Aralığı\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).")});
        QVERIFY(!dm->stokquery.isOpen());
        QVERIFY(!dm->Stokkarzararquery.isOpen());
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokalislar")).toInt(), 1);
    }

    // The resync writes each listed stock's full remaining quantity, whatever the price range summed.
    void resyncWritesTheFullRemainingQuantity()
    {
        auto form = ac();
        QTest::mouseClick(bul<QPushButton>(*form, "stoklariGuncelleButton"), Qt::LeftButton);   // no list: nothing
        QCOMPARE(mesajlar(), QStringList());
        // The price bound shrinks STK-A's listed sums to -4, yet the resync must write 10 - 4 = 6.
        yaz(bul<QLineEdit>(*form, "fiyatAltEdit"), QStringLiteral("5,5"));
        filtrele(*form, 0);
        QCOMPARE(stokSatirlari(), QStringList{"STK-A:0/4/-4/0"});
        QTest::mouseClick(bul<QPushButton>(*form, "stoklariGuncelleButton"), Qt::LeftButton);
        QCOMPARE(mesajlar(), QStringList{"Başarılı : 1 - Başarısız : 0 Adet Ürün Stok Bilgileri Güncellendi"});
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:i"), {{"i", a_}}).toDouble(), 6.0);
        // STK-B was not listed, so its adet stays at init's 0.
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:i"), {{"i", b_}}).toDouble(), 0.0);
        QCOMPARE(dm->stokquery.value(QStringLiteral("adet")).toDouble(), 6.0);   // the list was read again
    }

    // The shipped templates print the list with its total and the highlighted stock's movements.
    void printing_data()
    {
        QTest::addColumn<QString>("dugme");
        QTest::addColumn<QString>("sablonAdi");
        QTest::addColumn<QStringList>("basilan");
        QTest::addColumn<QStringList>("basilmayan");
        // adet is set to 6 and 2 in printing, so the total line reads 8; STK-C and STK-D are not
        // listed and must not print.
        QTest::newRow("stock list") << "stokListesiButton" << "stoklistesi.fr3"
                                    << QStringList{"STOK LİSTESİ", "STK-A", "STK-B", "Toplam Stok Adedi: 8"} << QStringList{"STK-C", "STK-D"};
        // Row 1 is STK-B, so its movements print with 7,50 as its purchase amount, and nothing of
        // Çay.
        QTest::newRow("movements of the highlighted stock") << "stokHareketRaporuButton" << "stokhareketleri.fr3"
                                                            << QStringList{"STK-B - Kola", "Alış Kola", "Satış Kola", "7,50"}
                                                            << QStringList{"Çay"};
    }
    void printing()
    {
        QFETCH(QString, dugme);
        QFETCH(QString, sablonAdi);
        QFETCH(QStringList, basilan);
        QFETCH(QStringList, basilmayan);
        o().exec(QStringLiteral("update stokkartlar set adet=6 where id=:i"), {{"i", a_}});
        o().exec(QStringLiteral("update stokkartlar set adet=2 where id=:i"), {{"i", b_}});
        const ShippedTemplate sablon(sablonAdi);
        // Stops the test when the template named in the row is not usable.
        QVERIFY(sablon.ok());
        // Constructed for its frxReport1, which the handler exports while the preview is open.
        Tanaekranform ana;
        auto form = ac();
        QStringList gosterilen;
        QString metin;
        const QString pdf = ProgramFolder::file(QStringLiteral("rapor.pdf"));
        // Records each shown dialog by object name and exports the open report to PDF so its text
        // can be searched.
        Dialogs::setModalHandler([&](QDialog& d) {
            gosterilen << d.objectName();
            ana.frxReport1->exportPdf(pdf);
            // Pages joined by form feeds with whitespace collapsed, so phrases split across lines
            // still match.
            metin = pdfPages(pdf).join(QLatin1Char('\f')).simplified();
            return int(QDialog::Accepted);
        });
        // An empty list prints nothing.
        QTest::mouseClick(bul<QPushButton>(*form, dugme.toLatin1().constData()), Qt::LeftButton);
        // Before filtering the list is empty and no preview may open.
        QVERIFY(gosterilen.isEmpty());
        filtrele(*form, 0);
        // Highlights STK-B, the second row, for the movement report.
        bul<QTableView>(*form, "stokGrid")->selectRow(1);
        QTest::mouseClick(bul<QPushButton>(*form, dugme.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(gosterilen, QStringList{"ReportPreview"});
        QCOMPARE(mesajlar(), QStringList());
        for (const QString& p : basilan)
            QVERIFY2(metin.contains(p), qPrintable(p + QStringLiteral(" not in ") + metin));
        for (const QString& p : basilmayan)
            QVERIFY2(!metin.contains(p), qPrintable(p + QStringLiteral(" in ") + metin));
    }

    // The active page's list goes to Excel as shown: headers, texts, and numbers as numbers.
    void excel_data()
    {
        QTest::addColumn<int>("sayfa");
        QTest::addColumn<QVariantList>("baslik");
        QTest::addColumn<QVariantList>("ilkSatir");
        QTest::newRow("stock list") << 0
                                    << QVariantList{"Stok Kodu", "Stok Adı", "Grubu", "Birimi", "Stok Adeti", "Kritik Adet", "MERKEZ", "ŞUBE"}
                                    << QVariantList{"STK-A", "Çay", "GIDA", "KG", 0.0, 2.0, 6.0, 0.0};
        QTest::newRow("profit list") << 1
                                     << QVariantList{"Stok Kodu", "Stok Adı", "Giren Miktar", "Çıkan Miktar", "Kalan", "Alış Tutarı",
                                                     "Satış Tutarı", "Maliyet", "Toplam Satış", "KAZANÇ"}
                                     << QVariantList{"STK-A", "Çay", 10.0, 4.0, 6.0, 5.0, 10.0, 50.0, 40.0, 20.0};
    }
    void excel()
    {
        QFETCH(int, sayfa);
        QFETCH(QVariantList, baslik);
        QFETCH(QVariantList, ilkSatir);
        auto form = ac();
        filtrele(*form, sayfa);
        const QString yol = ProgramFolder::file(QStringLiteral("stokrapor.xlsx"));
        // Removing the old file first means the workbook read below can only come from this
        // export.
        QFile::remove(yol);
        // Queues the path as the answer to the next file picker.
        Dialogs::answerNextFile(yol);
        QCOMPARE(mesajlar(), QStringList());
        QTest::mouseClick(bul<QPushButton>(*form, "excelButton"), Qt::LeftButton);
        QVERIFY(mesajlar().join(QString()).isEmpty());   // only the file picker, which has no text
        auto kitap = WorkbookReader::open(yol);
        // Sheets and cells count from 1, as the loop below shows; row 1 holds the headers.
        kitap->selectSheet(1);
        // The header row plus the two listed stocks, STK-A then STK-B.
        QCOMPARE(kitap->lastRow(), 3);
        QVariantList okunan, satir;
        for (int c = 1; c <= baslik.size(); ++c) {
            okunan << kitap->cell(1, c);
            satir << kitap->cell(2, c);
        }
        QCOMPARE(okunan, baslik);
        QCOMPARE(satir, ilkSatir);
        QCOMPARE(kitap->cell(3, 1).toString(), QStringLiteral("STK-B"));
    }

    // A movement of a sales confirmation or a quick-sale payment shows its document from the popup.
    void invoiceOfAMovement_data()
    {
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QString>("evrakno");
        QTest::addColumn<QString>("acilan");   // "faturatur/faturaid", or empty when the item is disabled
        // Only FATURA and quick-sale movements with a document number open the invoice form, with
        // type 0 and evrakno as the id.
        QTest::newRow("sales confirmation") << "FATURA" << "12" << "0/12";
        QTest::newRow("quick sale") << "HIZLI SATIŞ" << "7" << "0/7";
        // The quick-sale check does not depend on letter case.
        QTest::newRow("quick sale, as typed") << "Hızlı Satış" << "8" << "0/8";
        QTest::newRow("count movement") << "SAYIM" << "5" << "";
        QTest::newRow("invoice without a document number") << "FATURA" << "" << "";
    }
    void invoiceOfAMovement()
    {
        QFETCH(QString, islem);
        QFETCH(QString, evrakno);
        QFETCH(QString, acilan);
        // STK-B's movements are replaced by the one built from the row, so that is the movement
        // the popup acts on.
        o().exec(QStringLiteral("delete from stokhareketleri where stok_id=:i"), {{"i", b_}});
        o().hareket(b_, QStringLiteral("ÇIKIŞ"), QStringLiteral("1"), {{"islem", islem}, {"evrakno", evrakno}, {"depo", "ŞUBE"}});
        FormRegistry& kayit = FormRegistry::instance();
        // Any factory under Tfaturaform is swapped for one building FaturaListesi, so the dialog
        // the form opens can be read back.
        kayit.remove(QStringLiteral("Tfaturaform"));
        kayit.add(QStringLiteral("Tfaturaform"), [](QWidget* ust) { return new FaturaListesi(ust); });
        QStringList acilanlar;
        Dialogs::setModalHandler([&](QDialog& d) {
            // The cast holds only while the registry builds FaturaListesi under this name.
            auto& f = static_cast<FaturaListesi&>(d);
            acilanlar << QStringLiteral("%1/%2").arg(f.faturatur).arg(f.faturaid);
            return int(QDialog::Accepted);
        });
        auto form = ac();
        yaz(bul<QLineEdit>(*form, "stokKoduEdit"), QStringLiteral("STK-B"));
        auto* faturaGoster = form->findChild<QAction*>(QStringLiteral("faturaAction"));
        // The popup item is enabled exactly when a document should open.
        QCOMPARE(faturaGoster->isEnabled(), !acilan.isEmpty());
        faturaGoster->trigger();
        // Removed right after use, so no other test's invoice form is built as FaturaListesi.
        kayit.remove(QStringLiteral("Tfaturaform"));
        QCOMPARE(acilanlar, acilan.isEmpty() ? QStringList() : QStringList{acilan});
    }

    // A cost pass that fails midway leaves the scratch rows of the run before, and says why.
    void costPassBrokenMidwayLeavesTheRowsBefore()
    {
        o().exec(QStringLiteral("insert into stokalislar (stok_id, alisfiyat) values (99, 1)"));
        // The trigger fails any insert for STK-B's id, so the cost pass breaks on STK-B's row.
        o().exec(QStringLiteral("create trigger stokalislar_bozuk before insert on stokalislar for each row"
                                " if new.stok_id = %1 then signal sqlstate '45000' set message_text = 'bozuk maliyet'; end if")
                     .arg(b_));
        auto form = ac();
        filtrele(*form, 1);
        // Dropped before any check can return early, so the trigger does not outlive the test.
        o().exec(QStringLiteral("drop trigger stokalislar_bozuk"));
        QCOMPARE(mesajlar().size(), 1);
        QVERIFY2(mesajlar().first().contains(QStringLiteral("bozuk maliyet")), qPrintable(mesajlar().first()));
        // Only the leftover row remains: no row of this run was kept and the old one was not
        // removed.
        QCOMPARE(o().sutun(QStringLiteral("select concat(stok_id, '=', alisfiyat) from stokalislar")), QStringList{"99=1.0000"});
        // The labels keep their opening "0 TL" text.
        QCOMPARE(toplamlar(*form), (QStringList{"0 TL", "0 TL", "0 TL"}));
    }

    // Depot names reach the statement bound: quotes in a name neither break the pivot nor the filter.
    void depotNamesWithQuotes()
    {
        // A name holding both a single and a double quote.
        const QVariantMap ad{{"ad", QStringLiteral("Ali'nin \"Ön\" Deposu")}};
        o().exec(QStringLiteral("update depolar set depoadi=:ad where depoadi='MERKEZ'"), ad);
        o().exec(QStringLiteral("update stokhareketleri set depo=:ad where depo='MERKEZ'"), ad);
        auto form = ac();
        // Index 1 is the renamed depot, the first after SEÇİNİZ.
        bul<QComboBox>(*form, "depoCombo")->setCurrentIndex(1);
        filtrele(*form, 0);
        QCOMPARE(mesajlar(), QStringList());
        QCOMPARE(stokSatirlari(), QStringList{"STK-A:10/4/6/0"});
        QCOMPARE(aciklamalar(), (QStringList{"Alış Çay", "Satış Çay"}));
    }

    // Movements in green (purchases, black text) or maroon; profit rows green when the gain passes the
    // cost, red otherwise. Read from the painted grid, on the rows that are not selected.
    void rowColours()
    {
        // STK-E is bought twice at 1 and sold once for 100, so cost 1 and gain 99 make its profit
        // row green, while STK-A (20 against 20) and STK-B (1,50 against 2,50) are red.
        const int e = o().kart({{"stok_kodu", "STK-E"}, {"stok_adi", "Kazançlı"}, {"silindi", 0}});
        o().hareket(e, QStringLiteral("GİRİŞ"), QStringLiteral("1"), {{"islemtutari", 1}, {"aciklama", "Alış"}});
        o().hareket(e, QStringLiteral("ÇIKIŞ"), QStringLiteral("1"), {{"islemtutari", 100}, {"aciklama", "Satış"}});
        o().hareket(e, QStringLiteral("GİRİŞ"), QStringLiteral("1"), {{"islemtutari", 1}, {"aciklama", "Alış 2"}});
        auto form = ac();
        // Large enough for every column to be on screen when the viewport is grabbed.
        form->resize(1400, 800);
        const auto renkler = [](QTableView* g, int sutun) {
            const QImage resim = g->viewport()->grab().toImage();
            QStringList out;
            for (int r = 0; r < g->model()->rowCount(); ++r) {
                // Selected rows are skipped because the selection colour would hide the row's own.
                if (g->selectionModel()->isRowSelected(r, {}))
                    continue;
                const QRect alan = g->visualRect(g->model()->index(r, sutun));
                // The pixel is taken 3 px inside the cell's right edge at mid-height, away from
                // text drawn from the left.
                const QColor c = resim.pixelColor(alan.right() - 3, alan.center().y());
                out << g->model()->index(r, sutun).data().toString() + QLatin1Char('=') + c.name();
            }
            out.sort();
            return out;
        };
        // Set without blocking signals, so this runs the filter and loads STK-E's movements.
        bul<QLineEdit>(*form, "stokKoduEdit")->setText(QStringLiteral("STK-E"));
        QTableView* hareketler = bul<QTableView>(*form, "hareketGrid");
        hareketler->selectionModel()->clearSelection();
        // Column 1 holds the movement type: both purchases green, the sale maroon.
        QCOMPARE(renkler(hareketler, 1), (QStringList{"GİRİŞ=#008000", "GİRİŞ=#008000", "ÇIKIŞ=#800000"}));
        bul<QLineEdit>(*form, "stokKoduEdit")->clear();
        filtrele(*form, 1);
        QTableView* kar = bul<QTableView>(*form, "karGrid");
        kar->selectionModel()->clearSelection();
        QCOMPARE(renkler(kar, 0), (QStringList{"STK-A=#ff0000", "STK-B=#ff0000", "STK-E=#008000"}));
    }

    // The main window's "Ürün Stok Raporu" opens this form modally; closing it closes its lists.
    void openedFromTheMainWindowAndClosesItsLists()
    {
        QString acilan;
        Dialogs::setModalHandler([&](QDialog& d) {
            acilan = QString::fromLatin1(d.metaObject()->className());
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("filtreleButton")), Qt::LeftButton);
            bul<QTabWidget>(d, "sayfalar")->setCurrentIndex(1);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("filtreleButton")), Qt::LeftButton);
            // QVERIFY returns from its enclosing function, so it sits in a void lambda; a failure
            // is recorded and the handler still closes the dialog.
            [&] { QVERIFY(dm->stokquery.isOpen() && dm->Stokkarzararquery.isOpen()); }();
            // Rejecting closes the dialog as a user would, after which the form must have closed
            // its lists.
            d.reject();
            return int(QDialog::Rejected);
        });
        Tanaekranform ana;
        // Shows the form through the modal handler, which runs both lists before closing it.
        ana.findChild<QAction*>(QStringLiteral("urunStokRaporAction"))->trigger();
        QCOMPARE(acilan, QStringLiteral("Turunstokraporform"));
        QVERIFY(!dm->stokquery.isOpen());
        QVERIFY(!dm->stokhareketquery.isOpen());
        QVERIFY(!dm->Stokkarzararquery.isOpen());
    }
};

QTEST_MAIN(UrunStokRaporTest)
#include "tst_urunstokrapor.moc"
