/*
 * Drives Turunform against a real company database: a stock is picked on its search page or the
 * line is typed freely, values are typed and each box is left as a user tabs on. The tests then
 * read the totals the form shows and the faturadetay row it writes. init builds the same invoice,
 * depots, units, categories and one stock card with units, prices and movements before each test.
 * ac sets the invoice id, kind and caller on a fresh form before showing it; the kind (1, 2 or 3)
 * decides which price titles, depot and stock warning apply. Dialogs are recorded so error texts
 * can be compared, and cleanup fails a test that leaves a question unanswered.
 */
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "stock/urunform.h"
#include "tests/support/stokortami.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

// The product line editor over a real company database: the line as the screen computes it, and the
// faturadetay row it writes.
namespace {
// Returns the text of the named line edit as shown, with the screen's number formatting (comma
// decimals, point thousands).
QString metin(QWidget& form, const char* alan)
{
    return bul<QLineEdit>(form, alan)->text();
}

// Picks an item by its exact text; a text the combo doesn't offer fails the check, with that text
// as the message.
void sec(QWidget& form, const char* combo, const QString& text)
{
    auto* c = bul<QComboBox>(form, combo);
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
}

// Returns the items in the order the combo lists them, so tests check order as well as content.
QStringList ogeler(QWidget& form, const char* combo)
{
    auto* c = bul<QComboBox>(form, combo);
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t;
}

// Types into a field and leaves it, as the user tabs on.
void gir(QWidget& form, const char* alan, const QString& text)
{
    auto* e = bul<QLineEdit>(form, alan);
    yaz(e, text);
    ayril(e, bul<QPushButton>(form, "ekleButton"));
}

QStringList toplamlar(QWidget& form)
{
    // The order matches the ekran column of line_data: Ara Toplam, KDV, Genel Toplam.
    return {metin(form, "araToplamEdit"), metin(form, "kdvToplamEdit"), metin(form, "genelToplamEdit")};
}
}

// One environment serves the whole run; init rebuilds the invoice and card data before each test,
// and the forms are opened per test through ac.
class UrunformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    StokOrtami& o() { return *ortam_; }
    // Id of the invoice made in init; every form opened by ac writes its lines to it.
    int fatura_ = 0;
    // Id of the STK1 card built in init.
    int stok_ = 0;

    // Kind 1 is the sales invoice, 2 the purchase invoice and 3 the delivery note, as the data
    // rows name them.
    std::unique_ptr<Turunform> ac(int faturatur)
    {
        auto f = std::make_unique<Turunform>();
        // The invoice id is handed to the form as text.
        f->faturaid = QString::number(fatura_);
        f->faturatur = faturatur;
        f->cagiran = QStringLiteral("satisform");
        f->show();
        return f;
    }

    // The search page, a stock code typed, "ONAYLA (F4)".
    void stokSec(Turunform& f, const QString& kod)
    {
        QTest::mouseClick(bul<QPushButton>(f, "stoktanSecButton"), Qt::LeftButton);
        yaz(bul<QLineEdit>(f, "aramaStokKoduEdit"), kod);
        // Exactly one match is required, so the record confirmed below can only be the one for the
        // typed code.
        QCOMPARE(dm->stokquery.recordCount(), 1);
        QTest::mouseClick(bul<QPushButton>(f, "onaylaButton"), Qt::LeftButton);
        QVERIFY(bul<QWidget>(f, "eklemeSayfasi")->isVisible());
    }

    // Returns one string per faturadetay row, in id order, joining the given column expressions.
    QStringList satirlar(const QString& sutunlar)
    {
        // concat_ws joins with '|' and, as MySQL does, drops a NULL together with its separator;
        // columns whose NULL must show are therefore wrapped in coalesce.
        return o().sutun(QStringLiteral("select concat_ws('|', %1) from faturadetay order by id").arg(sutunlar));
    }

private slots:
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
        // The registry must know the form by name before any test runs.
        QVERIFY(FormRegistry::instance().has(QStringLiteral("Turunform")));
    }
    void init()
    {
        o().temizle();
        o().exec(QStringLiteral("truncate table faturadetay"));
        o().exec(QStringLiteral("truncate table fatura"));
        // One sales invoice for cari 7; its id is read back on the next line with max(id).
        o().exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi) values (7, 'Satış Faturası', '05.03.2024')"));
        fatura_ = o().scalar(QStringLiteral("select max(id) from fatura")).toInt();
        // ESKİ is PASİF, and the depot list is expected to leave it out.
        o().exec(QStringLiteral("insert into depolar (depoadi, durum) values ('ANA DEPO','AKTİF'),('ŞUBE','AKTİF'),"
                                "('ESKİ','PASİF')"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('PAKET'),('KG')"));
        o().exec(QStringLiteral("insert into kategoriler (kategoriadi) values ('Garanti'),('Bakım')"));
        stok_ = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Çay Makinesi"}, {"birim", "ADET"}, {"kdvorani", "18"},
                          {"kdvdurum", "DAHİL"}, {"adet", 10}, {"grubu", "MUTFAK"}, {"barkodno3", "869000111"}});
        o().exec(QStringLiteral("insert into stokbirimler (stokid, birimadi, carpan) values (:s, 'KOLİ', 12)"), {{"s", stok_}});
        // Titles of tur 2 are offered on sales invoices and titles of tur 1 on purchase invoices;
        // a delivery note lists all four (see titlesAndDepotByKind).
        o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values"
                                " (:s, 'Perakende', 118, 2), (:s, 'Alış', 80, 1), (:s, 'Toptan', 106.2, 2), (:s, 'İndirimli Alış', 75.5, 1)"),
                 {{"s", stok_}});
        // 12 in and 2 out give the Giren, Çıkan and Kalan labels 12, 2 and 10.
        o().hareket(stok_, QStringLiteral("GİRİŞ"), QStringLiteral("12"), {{"miktar", 12}});
        o().hareket(stok_, QStringLiteral("ÇIKIŞ"), QStringLiteral("2"), {{"miktar", 2}});
        // The default discount is static and outlives each form; theDefaultDiscount changes it, so
        // it is set back to 0 before every test.
        Turunform::varsayilaniskonto = 0;
    }
    void cleanup()
    {
        // Clears any modal handler a test installed, so the next test starts without one.
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    // A picked stock's line: the typed values, the totals shown and the row written.
    void line_data()
    {
        QTest::addColumn<QString>("fiyat");
        QTest::addColumn<QString>("kdv");
        QTest::addColumn<QString>("durum");
        QTest::addColumn<QString>("miktar");
        QTest::addColumn<QString>("birim");
        QTest::addColumn<QString>("iskonto");
        QTest::addColumn<QStringList>("ekran");   // Ara Toplam, KDV, Genel Toplam
        QTest::addColumn<QString>("satir");
        // fiyat|miktar|birim|kdv|aratoplam|iskonto|iskontotutari|sadet|temelmiktar|kdvtutari
        QTest::newRow("118 with VAT included, 2 pieces")
            << "118" << "18" << "DAHİL" << "2" << "ADET" << "0" << QStringList{"200,00", "36,00", "236,00"}
            << "100.0000|2.000|ADET|18|200.0000|0.0000|0.0000|2.000|1.000|36.0000";
        // The discount lowers only the VAT base: 200 − 20 = 180 gives VAT 32,40, and the Genel
        // Toplam is Ara Toplam plus VAT, 200 + 32,40.
        QTest::newRow("the same with 10 percent discount")
            << "118" << "18" << "DAHİL" << "2" << "ADET" << "10" << QStringList{"200,00", "32,40", "232,40"}
            << "100.0000|2.000|ADET|18|200.0000|10.0000|20.0000|2.000|1.000|32.4000";
        // Excluded VAT is added on top: 100 + 8 = 108. The rate 8 is written to kdv as "08".
        QTest::newRow("100 with 8 percent excluded, rate stored with two digits")
            << "100" << "8" << "HARİÇ" << "1" << "ADET" << "0" << QStringList{"100,00", "8,00", "108,00"}
            << "100.0000|1.000|ADET|08|100.0000|0.0000|0.0000|1.000|1.000|8.0000";
        // The price is per base unit: 10 × 3 boxes × 12 = 360, and the VAT is 64,80. sadet holds
        // the 36 base units and temelmiktar the multiplier 12.
        QTest::newRow("3 boxes of 12") << "10" << "18" << "HARİÇ" << "3" << "KOLİ" << "0"
                                       << QStringList{"360,00", "64,80", "424,80"}
                                       << "10.0000|3.000|KOLİ|18|360.0000|0.0000|0.0000|36.000|12.000|64.8000";
        // 10,5 % of 100 is 10,50; the remaining base of 89,50 gives VAT 16,11.
        QTest::newRow("a fractional discount is not cut")
            << "100" << "18" << "HARİÇ" << "1" << "ADET" << "10,5" << QStringList{"100,00", "16,11", "116,11"}
            << "100.0000|1.000|ADET|18|100.0000|10.5000|10.5000|1.000|1.000|16.1100";
        // Here the point in "12.5" is a decimal point, so the price is 12,5 and 12,5 × 2,4 = 30.
        QTest::newRow("a price typed with a point, a fractional quantity")
            << "12.5" << "18" << "HARİÇ" << "2,4" << "ADET" << "0" << QStringList{"30,00", "5,40", "35,40"}
            << "12.5000|2.400|ADET|18|30.0000|0.0000|0.0000|2.400|1.000|5.4000";
        // The rate shows as nothing between two bars; since concat_ws would drop a NULL and its
        // separator, it is stored as empty text.
        QTest::newRow("no rate is no VAT") << "1250" << "" << "HARİÇ" << "2" << "ADET" << "0"
                                           << QStringList{"2.500,00", "0,00", "2.500,00"}
                                           << "1250.0000|2.000|ADET||2500.0000|0.0000|0.0000|2.000|1.000|0.0000";
    }
    void line()
    {
        QFETCH(QString, fiyat);
        QFETCH(QString, kdv);
        QFETCH(QString, durum);
        QFETCH(QString, miktar);
        QFETCH(QString, birim);
        QFETCH(QString, iskonto);
        QFETCH(QStringList, ekran);
        QFETCH(QString, satir);
        auto f = ac(1);
        QCOMPARE(f->windowTitle(), QStringLiteral("Ürün İŞLEMLERİ"));
        stokSec(*f, QStringLiteral("STK1"));
        // Each box is left after typing, so the totals are recomputed step by step before the
        // comparison.
        gir(*f, "miktarEdit", miktar);
        sec(*f, "birimCombo", birim);
        gir(*f, "satisFiyatiEdit", fiyat);
        gir(*f, "kdvEdit", kdv);
        sec(*f, "kdvDurumCombo", durum);
        gir(*f, "iskontoEdit", iskonto);
        QCOMPARE(toplamlar(*f), ekran);
        QTest::mouseClick(bul<QPushButton>(*f, "ekleButton"), Qt::LeftButton);
        QCOMPARE(mesajlar(), QStringList());
        // Adding closes the dialog as accepted.
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(!f->isVisible());
        QCOMPARE(satirlar(QStringLiteral("fiyat, miktar, birim, kdv, aratoplam, iskonto, iskontotutari, sadet, temelmiktar, kdvtutari")),
                 QStringList{satir});
        // Worked: urun_kodu comes back empty rather than 'null', so a picked stock stores an empty
        // product code, while kdvdh is NULL. With no follow-up ticked, hizmetbitis is today's
        // date, uhdet is 0 and uruntur is the first category, Garanti.
        QCOMPARE(satirlar(QStringLiteral("fatura_id, coalesce(urun_kodu,'null'), urun_adi, stok_kodu, depo, uruntur,"
                                         " hizmetbitis = curdate(), uhdet, coalesce(kdvdh,'null')")),
                 QStringList{QStringLiteral("%1||Çay Makinesi|STK1|ANA DEPO|Garanti|1|0|null").arg(fatura_)});
        // The sales screen's lines were read again; the search list is closed with the form.
        QVERIFY(dm->satisquery.isOpen());
        QVERIFY(!dm->stokquery.isOpen());
    }

    // Picking a stock fills the line from the card: price by the first sales title, VAT, units with the
    // card's main unit chosen, depots, statistics.
    void pickingAStockFillsTheLine()
    {
        // KOLİ becomes the card's main unit, with rate '8' and kdvdurum NULL.
        const int koli = o().scalar(QStringLiteral("select id from stokbirimler where birimadi='KOLİ'")).toInt();
        o().exec(QStringLiteral("update stokkartlar set anabirim=:a, kdvorani='8', kdvdurum=null where id=:id"),
                 {{"a", koli}, {"id", stok_}});
        auto f = ac(1);
        // The price title combo stays hidden until a stock is picked.
        QVERIFY(!bul<QComboBox>(*f, "fiyatBaslikCombo")->isVisible());
        stokSec(*f, QStringLiteral("STK1"));
        QCOMPARE(metin(*f, "stokKoduEdit"), QStringLiteral("STK1"));
        // The stock code box is locked once it has been filled from a card.
        QVERIFY(!bul<QLineEdit>(*f, "stokKoduEdit")->isEnabled());
        QCOMPARE(metin(*f, "urunAdiEdit"), QStringLiteral("Çay Makinesi"));
        QCOMPARE(metin(*f, "miktarEdit"), QStringLiteral("1"));
        QCOMPARE(metin(*f, "satisFiyatiEdit"), QStringLiteral("118"));
        QCOMPARE(metin(*f, "kdvEdit"), QStringLiteral("08"));
        // A NULL kdvdurum on the card shows as DAHİL.
        QCOMPARE(bul<QComboBox>(*f, "kdvDurumCombo")->currentText(), QStringLiteral("DAHİL"));
        // The card's own unit comes first, then its KOLİ, then the general units; these are
        // expected as KG, PAKET, although init inserts them as PAKET, KG.
        QCOMPARE(ogeler(*f, "birimCombo"), (QStringList{"ADET", "KOLİ", "KG", "PAKET"}));
        QCOMPARE(bul<QComboBox>(*f, "birimCombo")->currentText(), QStringLiteral("KOLİ"));
        // With KOLİ as the main unit, the base quantity is its multiplier 12, so 1 box counts as
        // 12.
        QCOMPARE(metin(*f, "temelMiktarEdit"), QStringLiteral("12"));
        QCOMPARE(bul<QLabel>(*f, "toplamAdetLabel")->text(), QStringLiteral("Toplam Adet : 12"));
        // Only AKTİF depots are listed.
        QCOMPARE(ogeler(*f, "depoCombo"), (QStringList{"ANA DEPO", "ŞUBE"}));
        QVERIFY(bul<QComboBox>(*f, "fiyatBaslikCombo")->isVisible());
        QCOMPARE(ogeler(*f, "fiyatBaslikCombo"), (QStringList{"Perakende", "Toptan"}));
        QVERIFY(bul<QGroupBox>(*f, "stokBilgiBox")->isVisible());
        QCOMPARE(bul<QLabel>(*f, "girenLabel")->text(), QStringLiteral("Giren Miktar : 12 Adet"));
        QCOMPARE(bul<QLabel>(*f, "cikanLabel")->text(), QStringLiteral("Çıkan Miktar : 2 Adet"));
        QCOMPARE(bul<QLabel>(*f, "kalanLabel")->text(), QStringLiteral("Kalan Miktar : 10 Adet"));
        // 118 with 8 % included, 12 base units.
        QCOMPARE(toplamlar(*f), (QStringList{"1.311,11", "104,89", "1.416,00"}));
        // Worked: 118 / 1,08 = 109,26 per piece; 12 of them make 1.311,11 net, and 118 × 12 =
        // 1.416,00 gross leaves 104,89 VAT.
        QCOMPARE(bul<QLabel>(*f, "taneFiyatiLabel")->text(), QStringLiteral("Tane Fiyatı : 109,26 TL"));
    }

    // The search lists deleted cards too; picking one whose code a live card carries fills the line from
    // the live card, which the sale will take by that code: its name, price and stock on hand.
    void aDeletedCardsTwinFillsTheLine_data()
    {
        QTest::addColumn<bool>("deletedFirst");
        QTest::addColumn<bool>("pickDeleted");
        // Four rows: each creation order combined with each pick.
        for (const bool deletedFirst : {false, true})
            for (const bool pickDeleted : {false, true})
                QTest::addRow("%s, %s picked", deletedFirst ? "deleted card first" : "live card first",
                              pickDeleted ? "the deleted card" : "the live card")
                    << deletedFirst << pickDeleted;
    }
    void aDeletedCardsTwinFillsTheLine()
    {
        QFETCH(bool, deletedFirst);
        QFETCH(bool, pickDeleted);
        // Every card carries the code STK10 and its own Perakende price, so the name and price
        // filled in show which card the form read.
        const auto card = [this](const char* ad, int silindi, int adet, const char* fiyat) {
            const int id = o().kart({{"stok_kodu", "STK10"}, {"stok_adi", ad}, {"birim", "ADET"}, {"kdvorani", "0"},
                                     {"kdvdurum", "HARİÇ"}, {"adet", adet}, {"silindi", silindi}});
            o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (:s, 'Perakende', :f, 2)"),
                     {{"s", id}, {"f", fiyat}});
            return id;
        };
        int canli = 0, silinmis = 0;
        // Creates the two cards in the order the row asks, storing each id in canli or silinmis.
        for (const bool silindi : {deletedFirst, !deletedFirst})
            (silindi ? silinmis : canli) = silindi ? card("Silinmiş kalem", 1, 0, "55") : card("Kalem", 0, 7, "10");
        const int secilen = pickDeleted ? silinmis : canli;

        auto f = ac(1);
        QTest::mouseClick(bul<QPushButton>(*f, "stoktanSecButton"), Qt::LeftButton);
        yaz(bul<QLineEdit>(*f, "aramaStokKoduEdit"), QStringLiteral("STK10"));
        // Both cards are listed, the deleted one too.
        QCOMPARE(dm->stokquery.recordCount(), 2);
        // locate moves the search list onto the chosen record before it is confirmed.
        QVERIFY(dm->stokquery.locate(QStringLiteral("id"), secilen));
        QTest::mouseClick(bul<QPushButton>(*f, "onaylaButton"), Qt::LeftButton);
        // Whichever card was picked, the live card's name and price fill the line.
        QCOMPARE(metin(*f, "urunAdiEdit"), QStringLiteral("Kalem"));
        QCOMPARE(metin(*f, "satisFiyatiEdit"), QStringLiteral("10"));
        QTest::mouseClick(bul<QPushButton>(*f, "ekleButton"), Qt::LeftButton);
        QVERIFY2(Dialogs::shown().isEmpty(), "the live card has 7 on hand: no warning");
        QCOMPARE(satirlar(QStringLiteral("stok_kodu, urun_adi, fiyat, miktar")), QStringList{"STK10|Kalem|10.0000|1.000"});
    }

    // Each kind of document lists its own price titles and takes its own depot from the workstation.
    void titlesAndDepotByKind_data()
    {
        QTest::addColumn<int>("faturatur");
        QTest::addColumn<QStringList>("basliklar");
        QTest::addColumn<QString>("depo");
        QTest::addColumn<QString>("sonFiyat");   // after choosing the last title
        // Sales invoices and delivery notes take satisdepo; purchase invoices take alisdepo.
        QTest::newRow("sales invoice") << 1 << QStringList{"Perakende", "Toptan"} << "ŞUBE" << "106,2";
        QTest::newRow("purchase invoice") << 2 << QStringList{"Alış", "İndirimli Alış"} << "ANA DEPO" << "75,5";
        QTest::newRow("delivery note") << 3 << QStringList{"Perakende", "Alış", "Toptan", "İndirimli Alış"} << "ŞUBE"
                                       << "75,5";
    }
    void titlesAndDepotByKind()
    {
        QFETCH(int, faturatur);
        QFETCH(QStringList, basliklar);
        QFETCH(QString, depo);
        QFETCH(QString, sonFiyat);
        // Both depots are written under Program before the form opens.
        o().ini().writeString(QStringLiteral("Program"), QStringLiteral("satisdepo"), QStringLiteral("ŞUBE"));
        o().ini().writeString(QStringLiteral("Program"), QStringLiteral("alisdepo"), QStringLiteral("ANA DEPO"));
        auto f = ac(faturatur);
        stokSec(*f, QStringLiteral("STK1"));
        QCOMPARE(ogeler(*f, "fiyatBaslikCombo"), basliklar);
        // The first title is chosen without touching the sales price.
        QCOMPARE(metin(*f, "satisFiyatiEdit"), QStringLiteral("118"));
        QCOMPARE(bul<QComboBox>(*f, "depoCombo")->currentText(), depo);
        sec(*f, "fiyatBaslikCombo", basliklar.last());
        // Choosing a title replaces the price with that title's price, shown with a decimal comma.
        QCOMPARE(metin(*f, "satisFiyatiEdit"), sonFiyat);
        QTest::mouseClick(bul<QPushButton>(*f, "ekleButton"), Qt::LeftButton);
        // The depot written to the row is the one the form chose.
        QCOMPARE(satirlar(QStringLiteral("depo")), QStringList{depo});
    }

    // A free line: no stock, a depot left at "SEÇİNİZ", the follow-up ticked.
    void aFreeLine()
    {
        auto f = ac(1);
        // The follow-up box stays hidden until takipCheck is ticked.
        QVERIFY(!bul<QGroupBox>(*f, "takipBox")->isVisible());
        yaz(bul<QLineEdit>(*f, "urunKoduEdit"), QStringLiteral("HZM-01"));
        yaz(bul<QLineEdit>(*f, "urunAdiEdit"), QStringLiteral("Kombi bakımı"));
        gir(*f, "miktarEdit", QStringLiteral("1"));
        gir(*f, "satisFiyatiEdit", QStringLiteral("50"));
        gir(*f, "kdvEdit", QStringLiteral("20"));
        QCOMPARE(bul<QComboBox>(*f, "depoCombo")->currentText(), QStringLiteral("SEÇİNİZ"));
        QTest::mouseClick(bul<QCheckBox>(*f, "takipCheck"), Qt::LeftButton);
        QVERIFY(bul<QGroupBox>(*f, "takipBox")->isVisible());
        QCOMPARE(ogeler(*f, "kategoriCombo"), (QStringList{"Garanti", "Bakım"}));
        sec(*f, "kategoriCombo", QStringLiteral("Bakım"));
        bul<QDateEdit>(*f, "bitisTarihiEdit")->setDate(QDate(2026, 3, 5));
        // 50 with 20 % excluded: VAT 10, total 60.
        QCOMPARE(toplamlar(*f), (QStringList{"50,00", "10,00", "60,00"}));
        QTest::mouseClick(bul<QPushButton>(*f, "ekleButton"), Qt::LeftButton);
        // No stock, so no stock warning even on a sales invoice.
        QCOMPARE(mesajlar(), QStringList());
        // Worked: with the depot left at SEÇİNİZ the row stores MERKEZ, and with no unit chosen it
        // stores ADET. The ticked follow-up stores the category Bakım, the chosen end date and
        // uhdet 1.
        QCOMPARE(satirlar(QStringLiteral("urun_kodu, urun_adi, stok_kodu, depo, birim, uruntur, hizmetbitis, uhdet, fiyat,"
                                         " kdv, kdvtutari")),
                 QStringList{"HZM-01|Kombi bakımı||MERKEZ|ADET|Bakım|2026-03-05|1|50.0000|20|10.0000"});
    }

    void aStockNotOnHand_data()
    {
        QTest::addColumn<int>("faturatur");
        QTest::addColumn<int>("adet");
        QTest::addColumn<bool>("uyari");
        // The warning is expected only on a sales invoice, when the card's adet is 0 or below.
        QTest::newRow("sales invoice, none left") << 1 << 0 << true;
        QTest::newRow("sales invoice, below zero") << 1 << -3 << true;
        QTest::newRow("purchase invoice, none left") << 2 << 0 << false;
        QTest::newRow("delivery note, none left") << 3 << 0 << false;
        QTest::newRow("sales invoice, on hand") << 1 << 1 << false;
    }
    void aStockNotOnHand()
    {
        QFETCH(int, faturatur);
        QFETCH(int, adet);
        QFETCH(bool, uyari);
        // Only the card's adet column is set; the movements from init still leave 10, so the
        // warning follows the card's adet alone.
        o().exec(QStringLiteral("update stokkartlar set adet=:a where id=:id"), {{"a", adet}, {"id", stok_}});
        auto f = ac(faturatur);
        stokSec(*f, QStringLiteral("STK1"));
        QTest::mouseClick(bul<QPushButton>(*f, "ekleButton"), Qt::LeftButton);
        QCOMPARE(mesajlar(), uyari ? QStringList{"Ürün Stokta mevcut değildir. İşlem sonrası Eksi (-) stok adetine düşecektir."}
                                   : QStringList());
        // Only a warning: the line is written all the same.
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 1);
    }

    // A value that is not a number refuses the line, naming the box and what to type, and writes nothing:
    // pressed as F2 does without leaving the box, and clicked after leaving it, as a cashier does.
    void badInputWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("alan");
        QTest::addColumn<QString>("deger");
        QTest::addColumn<bool>("ayrilarak");
        QTest::addColumn<QString>("mesaj");
        const QString oran = QStringLiteral("\"KDV\" alanına KDV oranını tam sayı olarak yazınız (örnek: 20); KDV'siz satırda boş bırakınız.");
        const QString iskonto = QStringLiteral("\"İskonto\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5).");
        // Each bad value is tried both ways, giving two rows per case.
        for (const bool ayrilarak : {false, true}) {
            const char* yol = ayrilarak ? "left and clicked" : "F2";
            QTest::addRow("quantity, %s", yol) << QByteArray("miktarEdit") << "iki" << ayrilarak
                                               << "\"Miktar\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5).";
            QTest::addRow("price, %s", yol) << QByteArray("satisFiyatiEdit") << "12a" << ayrilarak
                                            << "\"Satış Fiyatı\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).";
            QTest::addRow("rate, %s", yol) << QByteArray("kdvEdit") << "on sekiz" << ayrilarak << oran;
            // A fraction is refused for the rate, which takes whole numbers only.
            QTest::addRow("rate with a fraction, %s", yol) << QByteArray("kdvEdit") << "18,5" << ayrilarak << oran;
            // "1,2,3" has two decimal commas and is refused just like letters.
            QTest::addRow("discount, %s", yol) << QByteArray("iskontoEdit") << "1,2,3" << ayrilarak << iskonto;
            QTest::addRow("discount in letters, %s", yol) << QByteArray("iskontoEdit") << "abc" << ayrilarak << iskonto;
        }
    }
    void badInputWritesNothing()
    {
        QFETCH(QByteArray, alan);
        QFETCH(QString, deger);
        QFETCH(bool, ayrilarak);
        QFETCH(QString, mesaj);
        auto f = ac(1);
        stokSec(*f, QStringLiteral("STK1"));
        auto* kutu = bul<QLineEdit>(*f, alan.constData());
        yaz(kutu, deger);
        auto* ekle = bul<QPushButton>(*f, "ekleButton");
        if (ayrilarak) {
            const QString yazilan = kutu->text();
            ayril(kutu, ekle);
            QCOMPARE(kutu->text(), yazilan);   // kept for the user to put right, not swapped for the last value
            QTest::mouseClick(ekle, Qt::LeftButton);
        } else {
            // click() presses the button without moving the focus, so the box is never left, as
            // when F2 is pressed.
            ekle->click();
        }
        // Exactly one dialog, an error with the expected text, and the form stays open with
        // nothing written.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QCOMPARE(Dialogs::shown().first().text, mesaj);
        QVERIFY(f->isVisible());
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
    }

    // A line past its columns is refused naming the box, never stored cut.
    void lineBeyondItsColumnsWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("alan");
        QTest::addColumn<QString>("deger");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("a price of two millions") << QByteArray("satisFiyatiEdit") << "2000000"
                                              << "\"Satış Fiyatı\" alanına -999.999,99 ile 999.999,99 arasında bir değer giriniz.";
        QTest::newRow("a quantity past the column") << QByteArray("miktarEdit") << "99999999999"
                                                    << "\"Miktar\" alanına -9.999.999,999 ile 9.999.999,999 arasında bir değer giriniz.";
        // Worked: the price of 500 with the card's 18 % included is 500 / 1,18 = 423,7288 net;
        // 5.000 pieces make 2.118.644,07, past 999.999,99.
        QTest::newRow("a line total past the column") << QByteArray("miktarEdit") << "5.000"
                                                      << "\"Miktar\" ile satırın ara toplamı 2.118.644,07 olur; bir satırın ara toplamı"
                                                         " en çok 999.999,99 olabilir. Lütfen daha küçük bir miktar yazınız.";
        // Worked: a 2.000.000 % discount makes the VAT base 423,7288 × (1 − 20.000), and 18 % of
        // that is about −1.525.347,46, below −999.999,99.
        QTest::newRow("a discount taking the VAT past its column") << QByteArray("iskontoEdit") << "2000000"
                                                                   << "\"İskonto\" ile satırın KDV tutarı -1.525.347,46 olur; bir satırın KDV"
                                                                      " tutarı en az -999.999,99 olabilir. Lütfen sıfıra daha yakın bir iskonto"
                                                                      " yazınız.";
    }
    void lineBeyondItsColumnsWritesNothing()
    {
        QFETCH(QByteArray, alan);
        QFETCH(QString, deger);
        QFETCH(QString, mesaj);
        auto f = ac(1);
        stokSec(*f, QStringLiteral("STK1"));
        // The price is set to 500 first, so the line totals in the last two rows are computed from
        // it.
        yaz(bul<QLineEdit>(*f, "satisFiyatiEdit"), QStringLiteral("500"));
        yaz(bul<QLineEdit>(*f, alan.constData()), deger);
        bul<QPushButton>(*f, "ekleButton")->click();
        QStringList hatalar;
        // Only error dialogs are collected, and they must be exactly the one expected message.
        for (const Dialogs::Shown& s : Dialogs::shown())
            if (s.kind == Dialogs::Kind::Error)
                hatalar << s.text;
        QCOMPARE(hatalar, QStringList{mesaj});
        QVERIFY(f->isVisible());
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
    }

    // Leaving a field with a value that is no number leaves the totals and the typed text, the discount's
    // too; a discount that is a number is taken back when the line cannot be computed for another box.
    void leavingABadValueKeepsTheTotals()
    {
        auto f = ac(1);
        stokSec(*f, QStringLiteral("STK1"));
        const QStringList once = toplamlar(*f);
        // The card's 118 with 18 % included, for one piece.
        QCOMPARE(once, (QStringList{"100,00", "18,00", "118,00"}));
        gir(*f, "satisFiyatiEdit", QStringLiteral("abc"));
        QCOMPARE(toplamlar(*f), once);
        gir(*f, "iskontoEdit", QStringLiteral("7"));
        // 7 is a number, but the price box still reads "abc", so the line can't be computed and
        // the discount goes back to its last value, 0.
        QCOMPARE(metin(*f, "iskontoEdit"), QStringLiteral("0"));
        gir(*f, "satisFiyatiEdit", QStringLiteral("118"));
        gir(*f, "iskontoEdit", QStringLiteral("5"));
        gir(*f, "iskontoEdit", QStringLiteral("yüzde on"));
        QCOMPARE(metin(*f, "iskontoEdit"), QStringLiteral("yüzde on"));
        // Worked: the price is 118 again and a discount of 5 is taken; "yüzde on" stays as typed
        // while the totals keep the 5, so the base of 95 gives VAT 17,10 and a total of 117,10.
        QCOMPARE(toplamlar(*f), (QStringList{"100,00", "17,10", "117,10"}));
        // None of these leavings shows a message.
        QCOMPARE(mesajlar(), QStringList());
    }

    // An emptied quantity becomes 0.
    void anEmptyQuantity()
    {
        auto f = ac(1);
        stokSec(*f, QStringLiteral("STK1"));
        auto* e = bul<QLineEdit>(*f, "miktarEdit");
        // setText alone, without leaving the box, turns an empty quantity into 0.
        e->setText(QString());
        QCOMPARE(e->text(), QStringLiteral("0"));
        QCOMPARE(bul<QLabel>(*f, "toplamAdetLabel")->text(), QStringLiteral("Toplam Adet : 0"));
    }

    // "-3" stays as typed (it is not turned into "03", a line of +3) and adding it is refused.
    void aNegativeQuantityIsRefused()
    {
        auto f = ac(1);
        stokSec(*f, QStringLiteral("STK1"));
        auto* e = bul<QLineEdit>(*f, "miktarEdit");
        // The whole text is selected and then typed over key by key, as a user does.
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("-3"));
        QCOMPARE(e->text(), QStringLiteral("-3"));
        bul<QPushButton>(*f, "ekleButton")->click();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Miktar eksi olamaz. Lütfen sıfır veya daha büyük bir miktar giriniz."));
        QVERIFY(f->isVisible());
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
    }

    // The discount of the unit is shown on opening and keeps the last one typed.
    void theDefaultDiscount()
    {
        Turunform::varsayilaniskonto = 5;
        {
            auto f = ac(1);
            QCOMPARE(metin(*f, "iskontoEdit"), QStringLiteral("5"));
            gir(*f, "iskontoEdit", QStringLiteral("7,5"));
            // Cancelling still keeps 7,5 as the new default: the static is updated even though the
            // dialog is rejected.
            QTest::mouseClick(bul<QPushButton>(*f, "iptalButton"), Qt::LeftButton);
            QCOMPARE(f->result(), int(QDialog::Rejected));
        }
        QCOMPARE(Turunform::varsayilaniskonto, 7.5);
        auto f = ac(1);
        QCOMPARE(metin(*f, "iskontoEdit"), QStringLiteral("7,5"));
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 0);
    }

    // The search page filters as the user types; deleted cards are offered too.
    void search_data()
    {
        QTest::addColumn<QByteArray>("alan");
        QTest::addColumn<QString>("deger");
        QTest::addColumn<QStringList>("kodlar");
        // "0001" is found inside STK1's third barcode, 869000111.
        QTest::newRow("barcode in the third column") << QByteArray("barkodEdit") << "0001" << QStringList{"STK1"};
        // Çaydanlık (STK3, deleted) is expected before Çay Makinesi (STK1).
        QTest::newRow("name, deleted card included") << QByteArray("stokAdiEdit") << "Çay" << QStringList{"STK3", "STK1"};
        QTest::newRow("group") << QByteArray("grubuEdit") << "TEMİZLİK" << QStringList{"STK2"};
        // The quoted text matches no code, and the list comes back empty.
        QTest::newRow("a quote is only text") << QByteArray("aramaStokKoduEdit") << "' or '1'='1" << QStringList();
    }
    void search()
    {
        QFETCH(QByteArray, alan);
        QFETCH(QString, deger);
        QFETCH(QStringList, kodlar);
        o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "Deterjan"}, {"grubu", "TEMİZLİK"}});
        o().kart({{"stok_kodu", "STK3"}, {"stok_adi", "Çaydanlık"}, {"grubu", "MUTFAK"}, {"silindi", 1}});
        auto f = ac(1);
        QTest::mouseClick(bul<QPushButton>(*f, "stoktanSecButton"), Qt::LeftButton);
        QVERIFY(bul<QWidget>(*f, "secimSayfasi")->isVisible());
        // With the two cards added, three are listed, the deleted one included.
        QCOMPARE(dm->stokquery.recordCount(), 3);
        yaz(bul<QLineEdit>(*f, alan.constData()), deger);
        QAbstractItemModel* m = bul<QTableView>(*f, "stokGrid")->model();
        QStringList gorulen;
        for (int r = 0; r < m->rowCount(); ++r)
            gorulen << m->index(r, 1).data().toString();
        QCOMPARE(gorulen, kodlar);
        // vazgec goes back to the adding page with no stock taken.
        QTest::mouseClick(bul<QPushButton>(*f, "vazgecButton"), Qt::LeftButton);
        QVERIFY(bul<QWidget>(*f, "eklemeSayfasi")->isVisible());
        QCOMPARE(metin(*f, "stokKoduEdit"), QString());
    }

    // A card gone between the search and the pick: the message, and the line as it was.
    void aStockThatCannotBeRead()
    {
        auto f = ac(1);
        yaz(bul<QLineEdit>(*f, "urunAdiEdit"), QStringLiteral("Elle yazılan"));
        QTest::mouseClick(bul<QPushButton>(*f, "stoktanSecButton"), Qt::LeftButton);
        yaz(bul<QLineEdit>(*f, "aramaStokKoduEdit"), QStringLiteral("STK1"));
        // The card is deleted after the search list was filled, so the pick finds no card to read.
        o().exec(QStringLiteral("delete from stokkartlar where id=:id"), {{"id", stok_}});
        QTest::mouseClick(bul<QPushButton>(*f, "onaylaButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Stok Bilgileri Yüklenemedi!!!"));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Hata"));
        // The stock code stays empty and the typed name is kept.
        QCOMPARE(metin(*f, "stokKoduEdit"), QString());
        QCOMPARE(metin(*f, "urunAdiEdit"), QStringLiteral("Elle yazılan"));
    }

    // F3 opens the search, F4 picks, F2 adds; Esc closes from the search page without writing.
    void theKeys()
    {
        {
            auto f = ac(1);
            QApplication::setActiveWindow(f.get());
            bul<QLineEdit>(*f, "miktarEdit")->setFocus();
            // The key is sent to the form while the focus is in the quantity box.
            QTest::keyClick(f.get(), Qt::Key_F3);
            QVERIFY(bul<QWidget>(*f, "secimSayfasi")->isVisible());
            yaz(bul<QLineEdit>(*f, "aramaStokKoduEdit"), QStringLiteral("STK1"));
            QTest::keyClick(f.get(), Qt::Key_F4);
            QCOMPARE(metin(*f, "stokKoduEdit"), QStringLiteral("STK1"));
            QTest::keyClick(f.get(), Qt::Key_F2);
            QCOMPARE(f->result(), int(QDialog::Accepted));
            QCOMPARE(satirlar(QStringLiteral("stok_kodu")), QStringList{"STK1"});
        }
        auto f = ac(1);
        QApplication::setActiveWindow(f.get());
        QTest::mouseClick(bul<QPushButton>(*f, "stoktanSecButton"), Qt::LeftButton);
        // Escape in a box on the search page closes the whole form as rejected.
        QTest::keyClick(bul<QLineEdit>(*f, "barkodEdit"), Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Rejected));
        // The one row is the first form's; the second form wrote nothing.
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from faturadetay")).toInt(), 1);
    }

    // A server error on the insert keeps the form open with what was typed.
    void aFailedInsertKeepsTheForm()
    {
        auto f = ac(1);
        yaz(bul<QLineEdit>(*f, "urunAdiEdit"), QStringLiteral("Hizmet"));
        // Renaming the table makes the insert fail on the server.
        o().exec(QStringLiteral("rename table faturadetay to faturadetay_gecici"));
        QTest::mouseClick(bul<QPushButton>(*f, "ekleButton"), Qt::LeftButton);
        // Renamed back before the checks, so a failing check can't leave the table renamed for
        // later tests.
        o().exec(QStringLiteral("rename table faturadetay_gecici to faturadetay"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QVERIFY(f->isVisible());
        QCOMPARE(metin(*f, "urunAdiEdit"), QStringLiteral("Hizmet"));
    }
};

// QTEST_MAIN builds the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(UrunformTest)
#include "tst_urunform.moc"
