/*
 * Checks that each report template the program ships prints the right document from a seeded test
 * database. initTestCase must run first: it points the program folder at a temporary directory,
 * copies the shipped templates there, builds and seeds one data module, and sets up one report
 * component that every test then shares. Each data row opens the datasets a screen would leave
 * open, exports the template to PDF and matches the page text against ordered and forbidden
 * snippets. Further tests check that the template lookup accepts names in the forms screens write
 * them, that an invoice with many VAT rates prints every rate without clipped text, and that a
 * designer edit of the invoice survives saving and reprinting, after which the shipped files are
 * copied back.
 */
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportxml.h"
#include "platform/report/templatelookup.h"
#include "postings/amountinwords.h"
#include "postings/salesdocument.h"
#include "tests/support/reportfixtures.h"
#include "tests/support/testdatamodule.h"

#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Templates come from the source directory named by a build-time macro. copyShippedTemplates
// copies them into the temporary program folder, and the coverage test compares its listing with
// the cases below.
const QString kShipped = QStringLiteral(PELMORA_SOURCE_DIR "/resources/raporlar");

// Every template the program ships, with the data its screen loads before printing, and what the
// printout must show: texts in the order they come on the pages, texts that must not be there.
struct Case {
    // Used as the QTest row name and also as the PDF file name in render, so each row writes its
    // own file.
    const char* tag;
    // Written in whatever form a screen uses (bare name, folder prefix, backslash, capitals), so
    // the rows also exercise the lookup.
    const char* name;     // as the screen names it
    // Must equal one of the branch strings in load exactly, or the row fails there with QFAIL.
    const char* screen;   // which screen's data: see TemplatesTest::load
    // Each text must start after the end of the previous one in the normalised text; a "\f" entry
    // matches a page break, because render joins the pages with form feeds.
    QStringList ordered;
    // Checked with contains over all pages together, so a forbidden text fails the row wherever it
    // appears.
    QStringList absent;
    // Exact page count of the exported PDF, compared before any text check.
    int pages;
};

// Ids are written out, so the queries in load (cari=1, fatura id=3, taksitid=1) and the expected
// texts refer to known rows. Customer 3 has no movements, so the balance report's inner join
// leaves it out while the statement lists it with zero totals.
void seed(TestDb& db)
{
    // Worked example for the quick-sale receipt: invoice 3's lines are 31.78 + 42.36 + 0 = 74.14
    // before VAT, and 5.72 + 3.39 = 9.11 VAT, giving 83.25. Invoice 3 has kapat=1, so the invoice
    // list query (kapat=0) leaves it out. The label table repeats the STK0001 row, which gives
    // three labels and three pages.
    const QStringList rows{
        "insert into cari (id, cari_kodu, grup, cari_adi, cari_soyadi, firma_adi, telefon, gsm, email, adres1, il, ilce,"
        " vergidairesi, verginumarasi, dogumtarihi) values"
        " (1, 'PLM0001', 'MÜŞTERİ', 'Şükrü', 'Öğüt', 'Öğüt Yapı Ltd. Şti.', '0212 555 11 22', '0532 111 22 33',"
        "  'sukru@ogut.com.tr', 'Çiçek Sok. No 5', 'İstanbul', 'Kadıköy', 'Kadıköy', '1234567890', '1980-05-17'),"
        " (2, 'PLM0002', 'MÜŞTERİ', 'Ayşe', 'Çelik', 'Çelik Gıda', '0232 444 00 11', '0533 444 55 66',"
        "  'ayse@celikgida.com', 'Gül Cad. 12', 'İzmir', 'Bornova', 'Bornova', '9876543210', null),"
        " (3, 'PLM0003', 'PERSONEL', 'İsmail', 'Işık', 'Işık Elektrik', null, '0544 777 88 99', null, null, 'Ankara',"
        "  'Çankaya', null, null, null)",
        "insert into carihareketler (id, cari, islem, aciklama, tarih, odemesekli, evrakno, borc, alacak, bakiye, ba) values"
        " (1, 1, 'SATIŞ', 'Mart satışı', '2024-03-01', 'Açık Hesap', '-', 1500.50, 0, 1500.50, 'Borçlu'),"
        " (2, 1, 'TAHSİLAT', 'Nakit tahsilat', '2024-03-05', 'Nakit', '-', 0, 250.25, 1250.25, 'Borçlu'),"
        " (3, 2, 'SATIŞ', 'Gıda malzemesi', '2024-03-02', 'Açık Hesap', '-', 800, 0, 800, 'Borçlu'),"
        " (4, 2, 'ÖDEME', 'İade ödemesi', '2024-03-09', 'Havale', '-', 0, 1000, 200, 'Alacaklı')",
        "insert into stokkartlar (id, stok_kodu, stok_adi, barkodno, grubu, birim, kdvorani, adet, minseviye, satisfiyati)"
        " values (1, 'STK0001', 'Çay Bardağı İnce Belli', '8690000000017', 'ZÜCCACİYE', 'ADET', '18', 40, '10', 12.50),"
        " (2, 'STK0002', 'Türk Kahvesi 100 gr', '8691234567892', 'GIDA', 'PAKET', '08', 25.5, '5', 45.75)",
        "insert into stokhareketleri (id, stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, stokadet,"
        " urunfiyati, islemtutari, tarih, depo) values"
        " (1, 1, 'Açılış girişi', 'A-1', 'GİRİŞ', 50, 'ADET', 50, 7.5, 375, '2024-02-01', 'MERKEZ'),"
        " (2, 1, 'Satış 12 Nolu', '12', 'ÇIKIŞ', 10, 'ADET', 10, 12.5, 125, '2024-02-10', 'MERKEZ'),"
        " (3, 2, 'Kahve alımı', 'A-2', 'GİRİŞ', 25, 'PAKET', 25, 30, 750, '2024-02-03', 'DEPO 2')",
        "insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, birim, tur) values"
        " (1, 'PERAKENDE', 12.50, 'ADET', 2), (1, 'TOPTAN', 10, 'ADET', 2), (1, 'ALIŞ', 7.50, 'ADET', 1),"
        " (2, 'PERAKENDE', 45.75, 'PAKET', 2)",
        "insert into stoketiketler (stokkodu, barkod, stokadi, fiyat) values"
        " ('STK0001', '8690000000017', 'Çay Bardağı İnce Belli', 12.5), ('STK0001', '8690000000017', 'Çay Bardağı İnce Belli', 12.5),"
        " ('STK0002', '8691234567892', 'Türk Kahvesi 100 gr', 45.75)",
        "insert into fatura (id, cari_id, fatura_turu, faturano, faturatarihi, sevktarihi, aciklama, parabirimi, aratoplam,"
        " kdv, geneltoplam, iskontotoplam, matrahlar, odemesekli, kapat, yazi) values"
        " (1, 1, 'Satış Faturası', 'A-000123', '05.03.2024', '06.03.2024', 'Mart siparişi', 'TL', 275, 34.50, 309.50, 0,"
        "  '%18 KDV = 22,50 TL\n%08 KDV = 12,00 TL', 'Açık Hesaptan', 0, 'Yalnız ÜÇYÜZDOKUZ TL ELLİ KR#'),"
        " (2, 2, 'Alış Faturası', 'B-77', '07.03.2024', '07.03.2024', null, 'TL', 1000, 180, 1180, 0, null, 'Nakit', 0, null),"
        " (3, 3, 'Hızlı Satış', null, '08.03.2024', '08.03.2024', null, null, 0, 0, 0, null, null, 'Nakit', 1, null)",
        "insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, iskonto, kdv, kdvtutari, aratoplam)"
        " values (1, 'STK0001', 'Çay Bardağı İnce Belli', 12.5, 10, 'ADET', 0, '18', 22.50, 125),"
        " (1, 'STK0002', 'Türk Kahvesi 100 gr', 75, 2, 'PAKET', 0, '08', 12, 150),"
        " (2, 'STK0002', 'Türk Kahvesi 100 gr', 40, 25, 'PAKET', 0, '18', 180, 1000),"
        " (3, 'STK0001', 'Çay Bardağı İnce Belli', 12.5, 3, 'ADET', 0, '18', 5.72, 31.78),"
        " (3, 'STK0002', 'Türk Kahvesi 100 gr', 45.75, 1, 'PAKET', 0, '08', 3.39, 42.36),"
        " (3, 'STK0009', 'Hediye Paketi', 0, 1, 'ADET', 0, '', 0, 0)",
        "insert into kasalar (id, kasaadi, yetkili, durum) values (1, 'MERKEZ KASA', 'Hasan Çınar', 'AKTİF')",
        "insert into kasa (kasa, aciklama, evrakno, tutar, tarih, ggtur, islem) values"
        " (1, 'Günlük satış hasılatı', null, 1250, '2024-03-01', 'SATIŞ', 'GELİR'),"
        " (1, 'Kira ödemesi', null, 4000, '2024-03-02', 'KİRA', 'GİDER')",
        "insert into bankalar (id, bankaadi, subesi, subekodu, hesapno, iban) values"
        " (1, 'Ziraat Bankası', 'Kadıköy Şubesi', '0123', '12345678', 'TR12 0001 0012 3456 7890 1234 56')",
        "insert into bankahareketleri (bankaid, aciklama, evrakno, borc, alacak, toplam, islemtarihi, ggtur, islemturu) values"
        " (1, 'Havale ile tahsilat', '5', 2000, 0, 2000, '2024-03-03', 'TAHSİLAT', 'GELİR'),"
        " (1, 'Elektrik faturası', null, 0, 345.60, 345.60, '2024-03-04', 'FATURA', 'GİDER')",
        "insert into cihazturleri (id, cihazturu) values (1, 'Dizüstü Bilgisayar'), (2, 'Yazıcı')",
        "insert into teknikservis (id, ckodu, serviskodu, cihazkodu, cihazturu, cihazadi, cihazserino, teslimtarihi,"
        " tahminiteslimtarihi, tahminiteslimsaati, sikayet, cihazaksesuar, aciklama, garantidurumu, garantiay, garantiyil, cihazdurumu,"
        " yapilanlar, islemfiyati, iskonto, ucret, birimi, islemdurumu, sonlandirmatarihi) values"
        " (1, 1, '482913', 'NB-15', '1', 'Lenovo IdeaPad 3', 'SN12345', '2024-03-05 14:30:00', '2024-03-12', '17:00:00',"
        "  'Ekran görüntü vermiyor, şarj olmuyor', 'Şarj adaptörü, çanta', 'Kasa çizik', 'Var', '6',"
        "  '2024-09-05 00:00:00', 'Müşteriye Teslim Edildi', 'Ekran kablosu değişimi(750TL)\nŞarj soketi onarımı(350TL)',"
        "  1100, 100, 1000, 'TL', 'KAPALI', '2024-03-11 10:15:00'),"
        " (2, 1, '771204', 'PR-2', '2', 'HP LaserJet', 'SN999', '2024-03-06 09:00:00', '2024-03-08', null, 'Kağıt sıkıştırıyor',"
        "  null, null, 'Yok', '0', null, 'İşleme Alındı', null, 300, 0, 300, null, 'AÇIK', null)",
        "insert into taksitler (id, cari, islemtarihi, toplamborc, taksittutari, pesinat, taksitsayisi, tahsilat, kalan)"
        " values (1, 2, '2024-03-01', 1200, 300, 0, 4, 0, 1200)",
        "insert into taksithareketler (taksitid, tarih, aciklama, tutar, odendi) values"
        " (1, '2024-04-01', '1. Taksit', 300, 1), (1, '2024-05-01', '2. Taksit', 300, 0),"
        " (1, '2024-06-01', '3. Taksit', 300, 0), (1, '2024-07-01', '4. Taksit', 300, 0)",
        "insert into urunhizmettakip (cari, urunhizmetadi, uruntur, islemtarih, bitistarih, birim, miktar, durum) values"
        " (1, 'Antivirüs Lisansı', 'YAZILIM', '2024-01-10', '2025-01-10', 'ADET', 1, 'Devam Ediyor'),"
        " (2, 'Yıllık Bakım Sözleşmesi', 'HİZMET', '2023-06-30', '2024-06-30', 'YIL', 1, 'Yakında Bitiyor')",
        "insert into hastaislemler (cari, teshis, kilsekli, kilyapisi, bhastalik, alerjisi, hormontedavisi, ilacdurumu,"
        " hassasiyet, alerjibilgisi, yapilacaklar, tavsiyeler, tutar, taksitsayisi) values"
        " (1, 'Hassas cilt', 'Folikül', 'İnce', 'YOK', 'VAR', 'HAYIR', 'HAYIR', 'VAR', 'Polen', ', KOL ALTI, BIYIK',"
        "  'Güneşten korunun', 2400, 3)",
        "insert into uygulamatakip (cari, uygulamaadi, aciklama, jul, atis, tarih) values"
        " (1, 'Lazer Epilasyon 1. Seans', 'Kol altı', '18', '350', '2024-03-10'),"
        " (1, 'Lazer Epilasyon 2. Seans', 'Kol altı, bıyık', '20', '360', '2024-04-10')",
    };
    // Runs the statements in list order; the cari rows come before the tables whose rows point at
    // them.
    for (const QString& sql : rows)
        db.exec(sql);
}

// A function-local static built on first call and read by both the data function and the coverage
// test, so adding a case both tests a template and counts it as covered.
const QList<Case>& cases()
{
    // Expected numbers follow from the seed rows. For the balance report, debits are 1500.50 + 800
    // = 2300.50, credits 250.25 + 1000 = 1250.25, and the balance is 2300.50 − 1250.25 = 1050.25.
    // For the invoice list, 1000 + 275 = 1275, 180 + 34.50 = 214.50 and 1180 + 309.50 = 1489.50.
    // The stock total is 40 + 25.5 = 65.5.
    static const QList<Case> list{
        {"customer list", "carilistesi", "customer card",
         {"CARİ LİSTESİ", "PLM0001", "Şükrü Öğüt", "Öğüt Yapı Ltd. Şti.", "0532 111 22 33", "sukru@ogut.com.tr",
          "PLM0002", "Ayşe Çelik", "PLM0003", "İsmail Işık", "PERSONEL", "Sayfa 1 / 1"},
         {},
         1},
        {"phone book", "caritelefondefteri", "customer card",
         {"TELEFON DEFTERİ", "Şükrü Öğüt", "0212 555 11 22", "0532 111 22 33", "Ayşe Çelik", "0533 444 55 66",
          "İsmail Işık", "0544 777 88 99"},
         {},
         1},
        {"balance report", "raporlar/caribakiyeraporu.fr3", "balance panel",
         {"CARİ BAKİYE RAPORU", "Öğüt Yapı Ltd. Şti.", "1.500,50", "250,25", "1.250,25", "Çelik Gıda", "800,00",
          "1.000,00", "-200,00", "GENEL TOPLAM", "2.300,50", "1.250,25", "1.050,25"},
         {"Işık Elektrik"},
         1},
        {"account statement", "carihareketraporu", "customer card, all statements",
         {"CARİ HESAP EKSTRESİ", "Öğüt Yapı Ltd. Şti.", "Cari Kodu: PLM0001", "Şükrü Öğüt", "Çiçek Sok. No 5 Kadıköy / İstanbul",
          "01.03.2024", "Mart satışı", "1.500,50", "1.500,50 Borçlu", "05.03.2024", "Nakit tahsilat", "250,25",
          "1.250,25 Borçlu", "Cari Toplamı: 1.500,50 250,25 1.250,25", "Çelik Gıda", "Gıda malzemesi", "800,00",
          "İade ödemesi", "1.000,00", "200,00 Alacaklı", "Cari Toplamı: 800,00 1.000,00 -200,00", "Işık Elektrik",
          "Cari Toplamı: 0,00 0,00 0,00", "GENEL TOPLAM: 2.300,50 1.250,25 1.050,25"},
         {},
         1},
        {"receipt of the selected movement", "carihareketmakbuzu", "customer card, movement",
         {"TAHSİLAT / TEDİYE MAKBUZU", "Makbuz No: 2", "Tarih: 05.03.2024", "Şükrü Öğüt", "Öğüt Yapı Ltd. Şti.",
          "PLM0001", "TAHSİLAT", "Nakit", "Nakit tahsilat", "Borç", "0,00 TL", "Alacak", "250,25 TL",
          "1.250,25 TL Borçlu", "Teslim Eden", "Teslim Alan"},
         {"Mart satışı", "1.500,50"},
         1},
        {"follow-ups", "uhtakip", "follow-up list",
         {"ÜRÜN / HİZMET TAKİP RAPORU", "Çelik Gıda", "Yıllık Bakım Sözleşmesi", "HİZMET", "30.06.2024",
          "Yakında Bitiyor", "Öğüt Yapı Ltd. Şti.", "Antivirüs Lisansı", "YAZILIM", "10.01.2025", "Devam Ediyor"},
         {},
         1},
        {"stock list from the stock card", "raporlar/stoklistesi.fr3", "stock card",
         {"STOK LİSTESİ", "STK0001", "8690000000017", "Çay Bardağı İnce Belli", "ZÜCCACİYE", "40", "12,50", "STK0002",
          "Türk Kahvesi 100 gr", "25,5", "45,75", "Toplam Stok Adedi:", "65,5"},
         {},
         1},
        {"stock list from the stock report", "stoklistesi", "stock report",
         {"STOK LİSTESİ", "STK0001", "Çay Bardağı İnce Belli", "40", "STK0002", "Türk Kahvesi 100 gr", "25,5",
          "Toplam Stok Adedi:", "65,5"},
         {},
         1},
        {"movements of the selected stock", "Stokhareketleri", "stock card, movements",
         {"STOK HAREKETLERİ", "STK0001 - Çay Bardağı İnce Belli", "Kayıtlı Stok Adedi: 40", "Satış Fiyatı: 12,50 TL",
          "01.02.2024", "GİRİŞ", "Açılış girişi", "A-1", "50 ADET", "7,50", "375,00", "MERKEZ", "10.02.2024", "ÇIKIŞ",
          "Satış 12 Nolu", "125,00"},
         {"Kahve alımı", "Türk Kahvesi"},
         1},
        {"movements from the stock report", "raporlar/stokhareketleri.fr3", "stock report, movements",
         {"STOK HAREKETLERİ", "STK0001 - Çay Bardağı İnce Belli", "Açılış girişi", "Satış 12 Nolu"},
         {"Kahve alımı"},
         1},
        {"every stock with its movements", "toplustokhareket", "stock card, all movements",
         {"TOPLU STOK HAREKETLERİ", "STK0001 - Çay Bardağı İnce Belli", "Adet: 40 ADET", "Açılış girişi", "375,00",
          "Satış 12 Nolu", "125,00", "STK0002 - Türk Kahvesi 100 gr", "Adet: 25,5 PAKET", "Kahve alımı", "750,00"},
         {},
         1},
        {"every stock with its prices", "raporlar/Stokfiyatlar.fr3", "price update",
         {"STOK FİYAT LİSTESİ", "STK0001", "Çay Bardağı İnce Belli", "PERAKENDE", "12,50", "TOPTAN", "10,00", "ALIŞ",
          "7,50", "STK0002", "Türk Kahvesi 100 gr", "PERAKENDE", "45,75"},
         {},
         1},
        {"labels, one a page", "stoketiket", "label form",
         {"Çay Bardağı İnce Belli", "8690000000017", "12,50 TL", "Stok Kodu: STK0001", "\f", "Çay Bardağı İnce Belli",
          "\f", "Türk Kahvesi 100 gr", "8691234567892", "45,75 TL", "Stok Kodu: STK0002"},
         {"Geçersiz barkod"},
         3},
        {"invoice of the selected document", "fatura", "invoice list",
         {"SAYIN Satış Faturası", "Öğüt Yapı Ltd. Şti.", "Şükrü Öğüt Fatura No A-000123", "Çiçek Sok. No 5",
          "Fatura Tarihi 05.03.2024", "Kadıköy / İstanbul Sevk Tarihi 06.03.2024", "Vergi No: 1234567890",
          "Ödeme Şekli Açık Hesaptan", "Mart siparişi", "Stok Kodu Ürün / Hizmet Adı Miktar Birim Birim Fiyat",
          "STK0001 Çay Bardağı İnce Belli 10 ADET 12,50 0 18 22,50 125,00",
          "STK0002 Türk Kahvesi 100 gr 2 PAKET 75,00 0 8 12,00 150,00", "Ara Toplam 275,00", "%18 KDV = 22,50 TL",
          "%08 KDV = 12,00 TL", "KDV Toplamı 34,50", "GENEL TOPLAM 309,50 TL", "Yalnız ÜÇYÜZDOKUZ TL ELLİ KR#",
          "Sayfa Toplamı 275,00", "Sayfa 1 / 1"},
         {"B-77", "Alış Faturası", "1.000,00"},
         1},
        {"invoice list", "faturalar", "invoice list",
         {"FATURA LİSTESİ", "B-77", "Ayşe Çelik", "07.03.2024", "Alış Faturası", "1.000,00", "180,00", "1.180,00",
          "A-000123", "Şükrü Öğüt", "Satış Faturası", "275,00", "34,50", "309,50", "TOPLAM:", "1.275,00", "214,50",
          "1.489,50"},
         {"Hızlı Satış"},
         1},
        {"order receipt of the quick sale", "siparisfisi", "quick sale",
         {"SİPARİŞ FİŞİ", "Fiş No: 3", "08.03.2024", "İsmail Işık", "Işık Elektrik", "Çay Bardağı İnce Belli",
          "3 ADET x 12,50 %18 31,78", "Türk Kahvesi 100 gr", "1 PAKET x 45,75 %8 42,36", "Hediye Paketi",
          "1 ADET x 0,00 %0 0,00", "Ara Toplam", "74,14 TL", "KDV Toplamı", "9,11 TL", "GENEL TOPLAM 83,25 TL"},
         {"% "},
         1},
        {"service intake slip", "raporlar\\servisgirisfisi.fr3", "service form",
         {"TEKNİK SERVİS GİRİŞ FİŞİ", "Servis No: 1", "Servis Kodu: 482913", "Alınma Tarihi: 05.03.2024 14:30",
          "Şükrü Öğüt", "Öğüt Yapı Ltd. Şti.", "0532 111 22 33", "Dizüstü Bilgisayar", "Lenovo IdeaPad 3", "NB-15",
          "SN12345", "Ekran görüntü vermiyor, şarj olmuyor", "Şarj adaptörü, çanta", "Kasa çizik", "Var",
          "Süresi: 6 Ay", "Bitiş: 05.09.2024", "Tahmini Teslim 12.03.2024 17:00:00", "Müşteriye Teslim Edildi", "Tahmini Ücret: 1.100,00 TL",
          "Teslim Eden (Müşteri)"},
         {"HP LaserJet", "771204"},
         1},
        {"service exit slip", "raporlar\\serviscikisfisi.fr3", "service form",
         {"TEKNİK SERVİS ÇIKIŞ FİŞİ", "Servis No: 1", "482913", "Alınma: 05.03.2024 14:30", "Teslim: 11.03.2024 10:15",
          "Şükrü Öğüt", "Dizüstü Bilgisayar - Lenovo IdeaPad 3", "Ekran görüntü vermiyor", "Ekran kablosu değişimi(750TL)",
          "Şarj soketi onarımı(350TL)", "Servis Durumu: KAPALI İşlem Fiyatı 1.100,00", "İskonto 100,00", "ÜCRET 1.000,00 TL",
          "Garanti Bitişi: 05.09.2024", "Teslim Alan (Müşteri)"},
         {"HP LaserJet"},
         1},
        {"cash movements", "kasahareketraporu", "cash form",
         {"KASA HAREKET RAPORU", "Kasa: MERKEZ KASA", "Yetkili: Hasan Çınar", "01.03.2024", "Günlük satış hasılatı",
          "SATIŞ", "GELİR", "1.250,00", "02.03.2024", "Kira ödemesi", "KİRA", "GİDER", "4.000,00", "Toplam Gelir: 1.250,00",
          "Toplam Gider: 4.000,00", "Bakiye (Gelir - Gider): -2.750,00"},
         {},
         1},
        {"bank movements", "bankahareketraporu", "bank form",
         {"BANKA HAREKET RAPORU", "Ziraat Bankası - Kadıköy Şubesi", "Şube Kodu: 0123", "Hesap No: 12345678",
          "TR12 0001 0012 3456 7890 1234 56", "03.03.2024", "Havale ile tahsilat", "TAHSİLAT", "GELİR", "2.000,00",
          "04.03.2024", "Elektrik faturası", "GİDER", "345,60", "TOPLAM: 2.000,00 345,60",
          "BAKİYE (Giren - Çıkan): 1.654,40"},
         {},
         1},
        {"installment plan", "taksitformu", "installments",
         {"TAKSİT ÖDEME PLANI", "İşlem Tarihi 01.03.2024", "Çelik Gıda Toplam Borç 1.200,00", "Ayşe Çelik",
          "Gül Cad. 12 Bornova / İzmir", "Taksit Sayısı 4", "Tel: 0533 444 55 66", "Taksit Tutarı 300,00",
          "Kalan 1.200,00", "1. Taksit 01.04.2024 300,00 1", "2. Taksit 01.05.2024 300,00 0",
          "3. Taksit 01.06.2024 300,00 0", "4. Taksit 01.07.2024 300,00 0", "Toplam: 1.200,00", "Ödenen: 300,00",
          "Ödenmeyen: 900,00", "Borçlu Alacaklı"},
         {},
         1},
        {"service contract", "sozlesme", "customer card, health",
         {"HİZMET SÖZLEŞMESİ", "Adı Soyadı Şükrü Öğüt", "Telefon 0532 111 22 33", "Doğum Tarihi 17.05.1980",
          "Teşhis Hassas cilt", "Kıl Şekli / Yapısı Folikül / İnce", "Alerji VAR Polen", "Hassasiyet VAR",
          "Yapılacak İşlemler , KOL ALTI, BIYIK", "Tavsiyeler Güneşten korunun", "Tutar 2.400,00 TL Taksit Sayısı 3",
          "Sözleşme Toplam Tutarı: 2.400,00 TL", "Sözleşme Maddeleri", "24 saat", "İşletme Yetkilisi"},
         {},
         1},
        {"application tracking", "uygulamatakip", "customer card, applications",
         {"UYGULAMA TAKİP FORMU", "Şükrü Öğüt", "Cari Kodu: PLM0001", "10.03.2024", "Lazer Epilasyon 1. Seans", "18",
          "350", "Kol altı", "10.04.2024", "Lazer Epilasyon 2. Seans", "20", "360"},
         {},
         1},
    };
    return list;
}

// Texts in the order given, each after the previous one.
QString missingInOrder(const QString& text, const QStringList& ordered)
{
    // Search start. It moves past the end of each match, so two equal texts must occur twice. For
    // example, text "a b a" with {"a","a"} matches at 0, then searches from 1 and matches at 4.
    qsizetype at = 0;
    for (const QString& s : ordered) {
        // Returns the first text not found after the previous one; an empty result means every
        // text was found in order.
        const qsizetype found = text.indexOf(s, at);
        if (found < 0)
            return s;
        // Adding the matched length rather than 1 keeps a later text from matching inside an
        // earlier one.
        at = found + s.size();
    }
    return {};
}

// Takes the text by value and collapses each run of spaces or tabs to one space. Newlines and form
// feeds are kept, so page breaks still separate pages. For example, "Ara Toplam      275,00"
// becomes "Ara Toplam 275,00", which is the form the expected texts are written in.
QString normalised(QString text)
{
    // pdftotext -layout pads columns with runs of blanks; one blank is enough to compare.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.replace(blanks, QStringLiteral(" "));
}
}

// Its members live for the whole run: the temporary folder holds the program folder and the PDFs,
// and the data module and report component set up in initTestCase are reused by every test
// function.
class TemplatesTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    // Created in initTestCase and never replaced, so the seeded database persists across all rows
    // and tests.
    std::unique_ptr<TestDataModule> data_;
    // One component bound once by Reports::setUp; render and the lookup test load different
    // templates into it in turn.
    ReportComponent report_;

    void copyShippedTemplates()
    {
        // Resolves inside the temporary folder, because initTestCase sets the program folder
        // before calling this.
        const QString target = ProgramFolder::file(QStringLiteral("raporlar"));
        QDir().mkpath(target);
        for (const QString& name : QDir(kShipped).entryList({QStringLiteral("*.fr3")}, QDir::Files)) {
            // QFile::copy does not overwrite an existing file, so the old copy is removed first.
            // That is what lets the last test restore the shipped invoice after editing it.
            QFile::remove(target + QLatin1Char('/') + name);
            // QVERIFY here returns only from this helper, but the failure is still recorded
            // against the calling test.
            QVERIFY(QFile::copy(kShipped + QLatin1Char('/') + name, target + QLatin1Char('/') + name));
        }
    }

    // Sets the dataset's statement, opens it and moves to the given row, so the template's
    // single-record fields print from that row. Row 0 is the first row.
    static void open(Dataset& ds, const QString& sql, int row = 0)
    {
        ds.setSql(sql);
        ds.open();
        ds.moveTo(row);
    }

    // The data module as each screen leaves it before it prints (the screens' own statements, bound values
    // written in).
    void load(const QString& screen)
    {
        // Deleted rows are filtered out with silindi=0, as the customer screens do.
        const QString allCustomers = QStringLiteral("select * from cari where id is not null and silindi=0 order by id");
        // Ordered newest first, so row 0 is job 2 and row 1 is job 1, whose data the service slips
        // expect.
        const QString jobs = QStringLiteral("Select *, c.cihazturu as cturu from teknikservis t inner join cihazturleri c"
                                           " on c.id=t.cihazturu where t.id is not null and t.ckodu=1 order by t.id desc");
        // kapat=0 drops invoice 3, and the descending order lists invoice 2 before invoice 1, so
        // row 1 is invoice 1.
        const QString invoiceList = QStringLiteral("select f.*, concat(c.cari_adi,\" \",c.cari_soyadi) as adsoyad from fatura f"
                                                   " inner join cari c on f.cari_id=c.id and f.kapat=0 and f.silindi=0"
                                                   " order by id desc");
        // One row per stock that has movements, with entries and exits summed from the movement
        // rows. The inner join would drop a stock without movements; both seeded stocks have some.
        const QString stockReport = QStringLiteral(
            "SELECT sh.stok_id, s.*, SUM(case when islemturu =\"GİRİŞ\" then stokadet else 0 end) as giren,"
            " SUM(case when islemturu =\"ÇIKIŞ\" then stokadet else 0 end) as cikan"
            " FROM stokkartlar s inner join stokhareketleri sh on sh.stok_id=s.id where s.Id is not null and silindi=0"
            " group by sh.stok_id");
        // Only the SQL and current row of the module's datasets are set here. Datasets a branch
        // does not touch keep whatever an earlier row left in them.
        Tdm& d = *dm;
        if (screen == QLatin1String("customer card")) {
            open(d.cariquery, allCustomers);
        } else if (screen == QLatin1String("balance panel")) {
            // Inner join with the movements, grouped per customer: customer 1 gets 1500.50 −
            // 250.25 = 1250.25 and customer 2 gets 800 − 1000 = −200, while customer 3, with no
            // movements, does not appear.
            open(d.anacariquery, QStringLiteral(" Select c.*,  sum(alacak) as alacak,sum(borc) as borc,sum(borc-alacak) as toplam,"
                                                 " c.sonislemtarihi as tarih  from carihareketler ch inner join cari c on"
                                                 " ch.cari=c.id where c.id is not null and silindi=0  group by c.id"
                                                 " order by c.id"));
        } else if (screen == QLatin1String("customer card, all statements")) {
            open(d.cariquery, allCustomers);
            open(d.carihareketquery, QStringLiteral("Select * from carihareketler where id is not null order by id asc"));
        } else if (screen == QLatin1String("customer card, movement")) {
            open(d.cariquery, allCustomers);
            // Customer 1's movements in id order are 1 and 2, so row 1 is movement 2. That gives
            // "Makbuz No: 2", and the case checks that movement 1's texts are absent.
            open(d.carihareketquery, QStringLiteral("Select * from carihareketler where cari=1 order by id asc"), 1);
        } else if (screen == QLatin1String("follow-up list")) {
            // Ordered by end date, so the 2024-06-30 contract prints before the 2025-01-10
            // licence, as the case expects.
            open(d.uhtakipquery, QStringLiteral("select c.firma_adi as carim ,ut.* from urunhizmettakip ut inner join cari c"
                                                " on ut.cari=c.id where ut.Id is not null and ut.silindi=0"
                                                " order by ut.bitistarih asc limit 100"));
        } else if (screen == QLatin1String("stock card")) {
            open(d.stokquery, QStringLiteral("select * from stokkartlar where Id is not null and silindi=0 order by id"));
        } else if (screen == QLatin1String("stock report")) {
            open(d.stokquery, stockReport);
        } else if (screen == QLatin1String("stock card, movements")) {
            open(d.stokquery, QStringLiteral("select * from stokkartlar where Id is not null and silindi=0 order by id"));
            // Only stock 1's movements, which is why the case forbids the coffee movement and
            // name.
            open(d.stokhareketquery, QStringLiteral("select * from stokhareketleri where stok_id=1 order by id"));
        } else if (screen == QLatin1String("stock report, movements")) {
            open(d.stokquery, stockReport);
            open(d.stokhareketquery, QStringLiteral(" select * from stokhareketleri where id is not null and stok_id=1 order by id"));
        } else if (screen == QLatin1String("stock card, all movements")) {
            open(d.stokquery, QStringLiteral("select * from stokkartlar where Id is not null and silindi=0 order by id"));
            // All movements of all stocks, for the report that prints each stock with its own
            // movements.
            open(d.stokhareketquery, QStringLiteral("select * from stokhareketleri order by id"));
        } else if (screen == QLatin1String("price update")) {
            open(d.stokquery, QStringLiteral("select * from stokkartlar where Id is not null and silindi=0 order by id"));
            open(d.stokfiyatlarquery, QStringLiteral("select * from stokfiyatlar order by id"));
        } else if (screen == QLatin1String("label form")) {
            // Three rows, two of them identical, so the template prints three labels on three
            // pages.
            open(d.Stoketiketquery, QStringLiteral("Select *  from stoketiketler"));
        } else if (screen == QLatin1String("invoice list")) {
            open(d.faturaquery, invoiceList, 1);   // the second listed: document 1
            // Detail lines of invoice 1 only, matching the row chosen above.
            open(d.faturadetayquery, QStringLiteral("select * from faturadetay where fatura_id='1'"));
            open(d.cariquery, QStringLiteral("select * from cari where id=1"));
        } else if (screen == QLatin1String("quick sale")) {
            open(d.cariquery, QStringLiteral(" Select * from cari where id=3"));
            open(d.faturaquery, QStringLiteral(" Select * from fatura where cari_id=3 and id=3"));
            // Lines of invoice 3, including a zero-price line with an empty rate, which the
            // receipt must print as %0.
            open(d.hizlisatis, QStringLiteral("Select *  from faturadetay where id is not null and  fatura_id=\"3\""));
        } else if (screen == QLatin1String("service form")) {
            open(d.cariquery, allCustomers);
            open(d.tservisquery, jobs, 1);   // the older job of the two
        } else if (screen == QLatin1String("cash form")) {
            open(d.kasalarquery, QStringLiteral(" select * from kasalar order by id asc limit 100 "));
            open(d.kasaquery, QStringLiteral(" Select *  from kasa where id is not null  and kasa=1 order by id asc"));
        } else if (screen == QLatin1String("bank form")) {
            open(d.bankalarquery, QStringLiteral(" select * from bankalar order by id asc limit 50"));
            open(d.bankahareketquery,
                 QStringLiteral(" Select *  from bankahareketleri where id is not null  and bankaid=1 order by id asc"));
        } else if (screen == QLatin1String("installments")) {
            // kalan > 0 keeps plan 1, whose remaining 1200 is the whole debt.
            open(d.taksitquery, QStringLiteral(" Select * from taksitler t inner join cari c on t.cari=c.id where t.id is"
                                               " not null and t.kalan > 0 "));
            // Four instalments of 300, one marked paid, which the plan sums to 300 paid and 900
            // unpaid.
            open(d.taksitlerquery, QStringLiteral(" Select * from taksithareketler where taksitid=1 and id is not null"));
        } else if (screen == QLatin1String("customer card, health")) {
            open(d.cariquery, allCustomers);
            open(d.hastaquery, QStringLiteral(" Select * from hastaislemler where id is not null  and cari=1"));
        } else if (screen == QLatin1String("customer card, applications")) {
            open(d.cariquery, allCustomers);
            // Both sessions of customer 1, joined with the customer for the name and code in the
            // header.
            open(d.Uygulamatakipquery, QStringLiteral("Select * from uygulamatakip ut inner join cari c on ut.cari=c.id"
                                                      " where ut.id is not null and cari= 1"));
        } else {
            // An unknown screen fails the row at once, rather than printing from whatever datasets
            // are already open.
            QFAIL(qPrintable(QStringLiteral("no such screen: ") + screen));
        }
    }

    // Loads the template through the lookup, exports it to a PDF in the temporary folder and reads
    // back one text per page. The page count is passed out when the caller asks for it, and the
    // joined text is normalised.
    QString render(const QString& name, const QString& file, int* pages = nullptr)
    {
        report_.loadFromFile(name);
        const QString pdf = folder_.filePath(file);
        report_.exportPdf(pdf);
        const QStringList text = pdfPages(pdf);
        if (pages)
            *pages = int(text.size());
        // Joined with form feeds, which normalised keeps, so "\f" entries in a case match page
        // breaks.
        return normalised(text.join(QLatin1Char('\f')));
    }

private slots:
    // The order matters: the program folder must point at the temporary directory before the
    // templates are copied there, and the data module must open before it is seeded.
    void initTestCase()
    {
        // Without a usable temporary directory the whole test case stops here.
        QVERIFY(folder_.isValid());
        ProgramFolder::setForTests(folder_.path());
        // Turns on the dialogs' test mode before any code that might show a dialog runs.
        Dialogs::setTestMode(true);
        copyShippedTemplates();
        data_ = std::make_unique<TestDataModule>(QStringLiteral("templates"));
        // Stops with the module's own error text if the database could not be set up.
        QVERIFY2(data_->ok(), qPrintable(data_->error()));
        seed(data_->db());
        // Binds the shared component once; the last test repeats this for a fresh component.
        Reports::setUp(report_);
    }

    void init()
    {
        // Runs before every test function and before every data row of
        // eachTemplatePrintsItsDocument.
        Dialogs::reset();
    }

    // Each shipped template prints, from the data its screen loads, a document with its headings, the
    // field values, master rows with their own detail rows, and the sums.
    void eachTemplatePrintsItsDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("ordered");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("pages");
        for (const Case& c : cases())
            QTest::newRow(c.tag) << QString::fromUtf8(c.name) << QString::fromUtf8(c.screen) << c.ordered << c.absent << c.pages;
    }

    // For each row it opens the screen's datasets, prints the template, then checks the page
    // count, the ordered texts and the forbidden texts, in that order.
    void eachTemplatePrintsItsDocument()
    {
        QFETCH(QString, name);
        QFETCH(QString, screen);
        QFETCH(QStringList, ordered);
        QFETCH(QStringList, absent);
        QFETCH(int, pages);
        load(screen);
        int printed = 0;
        // The PDF is named after the row tag, so each row leaves its own file in the temporary
        // folder.
        const QString text = render(name, QStringLiteral("%1.pdf").arg(QTest::currentDataTag()), &printed);
        QCOMPARE(printed, pages);
        const QString missing = missingInOrder(text, ordered);
        // The message carries the whole printed text, to show where the expected text was missing
        // or out of place.
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\"%1\" not found in its place in:\n%2").arg(missing, text)));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(QStringLiteral("\"%1\" printed in:\n%2").arg(s, text)));
    }

    // Nothing ships untested, and every template a screen or menu names is there.
    void everyNamedTemplateIsShippedAndTested()
    {
        // Maps each case name to the file the lookup resolves it to. Several cases print the same
        // file (for example, both stock list rows), hence the duplicate removal below.
        QStringList tested;
        for (const Case& c : cases())
            tested << QFileInfo(TemplateLookup::find(QString::fromUtf8(c.name))).fileName();
        QStringList shipped = QDir(kShipped).entryList({QStringLiteral("*.fr3")}, QDir::Files);
        tested.removeDuplicates();
        tested.sort();
        shipped.sort();
        // Equal sorted lists mean every shipped .fr3 file has at least one case and every case
        // resolves to a shipped file.
        QCOMPARE(tested, shipped);
        // Every template named by a design menu entry must resolve to a file.
        for (const Reports::DesignEntry& e : Reports::designEntries())
            QVERIFY2(!ReportComponent::findTemplate(e.templateName).isEmpty(), qPrintable(e.templateName));
        // Names that screens pass directly, each of which must resolve.
        for (const char* name : {"raporlar/taksitformu.fr3", "raporlar/bankahareketraporu.fr3", "sozlesme", "uygulamatakip",
                                 "raporlar/Stokfiyatlar.fr3", "raporlar/stokhareketleri.fr3"})
            QVERIFY2(!ReportComponent::findTemplate(QString::fromUtf8(name)).isEmpty(), name);
    }

    void theLookupFindsTemplatesAsScreensWriteThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // Each row pairs a name as a screen writes it with the lower-case file name it must
        // resolve to.
        QTest::newRow("capital, no folder, no extension") << "Stokhareketleri" << "stokhareketleri.fr3";
        QTest::newRow("backslash") << "raporlar\\servisgirisfisi.fr3" << "servisgirisfisi.fr3";
        QTest::newRow("backslash, capitals") << "RAPORLAR\\ServisCikisFisi.FR3" << "serviscikisfisi.fr3";
        QTest::newRow("capital in the folder name") << "raporlar/Stokfiyatlar.fr3" << "stokfiyatlar.fr3";
    }

    void theLookupFindsTemplatesAsScreensWriteThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        // Canonical paths are compared, so differences in separators or relative parts do not
        // count, only the file reached.
        const QString found = ReportComponent::findTemplate(name);
        QCOMPARE(QFileInfo(found).canonicalFilePath(),
                 QFileInfo(ProgramFolder::file(QStringLiteral("raporlar/") + file)).canonicalFilePath());
        // Loading by the same name must record the same file in the component.
        report_.loadFromFile(name);
        QCOMPARE(QFileInfo(report_.fileName()).fileName(), file);
    }

    // The printed invoice of a document with lines of five VAT rates and one without a rate, its breakdown as
    // the invoice list writes it: every rate on a line of its own in numeric order, the line without a rate
    // as no VAT, none of it under the amount in words, and no text on the page larger than its box.
    void invoiceWithManyRatesPrintsEveryRate()
    {
        TestDb& db = data_->db();
        // Amount in words for 1.383.999,99, the grand total of the invoice inserted below.
        const QString yazi = QStringLiteral("Yalnız ") + AmountInWords::tutariyaziyacevir(1, 1, Amount::parseTurkish(QStringLiteral("1.383.999,99")));
        QVERIFY2(yazi.contains(QStringLiteral("ÜÇ")), qPrintable(yazi));   // capitals with dots over them
        // Invoice 9 is inserted with silindi=1, so the invoice list query, which keeps only
        // silindi=0, does not show it. The words text is bound as a parameter.
        db.exec(QStringLiteral("insert into fatura (id, cari_id, fatura_turu, faturano, faturatarihi, parabirimi, aratoplam, kdv,"
                               " geneltoplam, iskontotoplam, kapat, silindi, yazi) values (9, 1, 'Satış Faturası', 'A-000200',"
                               " '05.03.2024', 'TL', 1200000, 183999.99, 1383999.99, 0, 0, 1, :yazi)"),
                {{"yazi", yazi}});
        // Seven lines, with rates 18, 20, 8, 1, 10, empty and a second 18 carrying no VAT. The VAT
        // amounts sum to 18 + 20 + 8 + 1 + 183952.99 = 183999.99, the invoice's kdv, and the two
        // 18% lines add up to 18.
        db.exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, iskonto, kdv, kdvtutari,"
                               " aratoplam) values (9, 'S18', 'Vida', 100, 1, 'ADET', 0, '18', 18, 100),"
                               " (9, 'S20', 'Somun', 100, 1, 'ADET', 0, '20', 20, 100), (9, 'S8', 'Ekmek', 100, 1, 'ADET', 0, '8', 8, 100),"
                               " (9, 'S1', 'Un', 100, 1, 'ADET', 0, '1', 1, 100), (9, 'S10', 'Kitap', 100, 1, 'ADET', 0, '10', 183952.99, 100),"
                               " (9, 'HZM', 'Hizmet', 100, 1, 'ADET', 0, '', 0, 100), (9, 'S18B', 'Pul', 50, 1, 'ADET', 0, '18', 0, 50)"));
        // Writes the breakdown for document 9 in invoice style, the way the invoice list does; a
        // false return fails the test.
        QVERIFY(SalesDocument::writeVatBreakdown(currentSession(), 9, SalesDocument::BreakdownStyle::Invoice));
        // Opens the invoice, its lines and its customer directly, as load does for the invoice
        // list.
        open(dm->faturaquery, QStringLiteral("select * from fatura where id=9"));
        open(dm->faturadetayquery, QStringLiteral("select * from faturadetay where fatura_id='9'"));
        open(dm->cariquery, QStringLiteral("select * from cari where id=1"));

        const QString text = render(QStringLiteral("fatura"), QStringLiteral("rates.pdf"));
        // Numeric order: a string sort would put 10 before 8. The line without a rate appears as
        // %0.
        const QStringList breakdown{"%0 KDV = 0 TL", "%1 KDV = 1 TL", "%8 KDV = 8 TL", "%10 KDV = 183952,99 TL", "%18 KDV = 18 TL",
                                    "%20 KDV = 20 TL"};
        const QString missing = missingInOrder(text, breakdown);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\"%1\" not found in its place in:\n%2").arg(missing, text)));
        // A line with an empty rate must not print as a rate-less "% KDV =" line.
        QVERIFY2(!text.contains(QStringLiteral("% KDV =")), qPrintable(text));
        // The rate column reads each line's rate as the breakdown does: no rate is 0.
        const QStringList lines{"S8 Ekmek 1 ADET 100,00 0 8 8,00 100,00", "HZM Hizmet 1 ADET 100,00 0 0 0,00 100,00"};
        const QString missingLine = missingInOrder(text, lines);
        QVERIFY2(missingLine.isEmpty(), qPrintable(QStringLiteral("\"%1\" not found in its place in:\n%2").arg(missingLine, text)));

        report_.loadFromFile(QStringLiteral("fatura"));
        // Lays out the pages without exporting, so each text item's box, font and wrap flag can be
        // inspected.
        const RenderedReport pages = report_.prepareReport();
        QCOMPARE(pages.size(), 1);
        QRectF breakdownBox, wordsBox;
        QStringList cut;
        // A small image is used only as the paint device. Its resolution is set to 300 dots per
        // inch (300 / 0.0254 dots per metre), so font metrics are measured at that resolution.
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(300 / 0.0254);
        device.setDotsPerMeterY(300 / 0.0254);
        // About 11.81 pixels per millimetre; item boxes are in millimetres and are converted with
        // this factor.
        const double pxPerMm = 300 / 25.4;
        for (const RenderedItem& item : pages.first().items) {
            if (item.kind != RenderedItem::Kind::Text || item.text.isEmpty())
                continue;
            // The breakdown is found by its first line, %0 KDV, which the numeric order puts
            // first.
            if (item.text.startsWith(QStringLiteral("%0 KDV")))
                breakdownBox = item.rect;
            if (item.text == yazi)
                wordsBox = item.rect;
            // Rebuilds the item's font, since its size and style decide how much room the text
            // needs.
            QFont font(item.font.family);
            font.setPointSizeF(item.font.size);
            font.setBold(item.font.bold);
            font.setItalic(item.font.italic);
            const QFontMetricsF metrics(font, &device);
            // One millimetre is taken off the box width for the painter's padding. For example, a
            // 40 mm box leaves 39 mm, about 460.6 px.
            const double width = (item.rect.width() - 1) * pxPerMm;   // the painter's text padding
            // A very tall rectangle lets the text wrap freely, so the result gives the height the
            // wrapped text really needs.
            const QRectF needs = metrics.boundingRect(QRectF(0, 0, width, 1e6), item.wordWrap ? Qt::TextWordWrap : 0, item.text);
            // Half a pixel of tolerance absorbs rounding. Text taller or wider than its box is
            // recorded with its needed size in millimetres.
            if (needs.height() > item.rect.height() * pxPerMm + 0.5 || needs.width() > width + 0.5)
                cut << QStringLiteral("%1 (%2 x %3 mm)").arg(item.text).arg(needs.width() / pxPerMm).arg(needs.height() / pxPerMm);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // A default QRectF is not valid, so this fails if either text was not found on the page.
        QVERIFY(breakdownBox.isValid() && wordsBox.isValid());
        QVERIFY2(!breakdownBox.intersects(wordsBox), "the breakdown runs under the amount in words");

        // Removes invoice 9 and its lines, so later tests see only the seeded invoices.
        db.exec(QStringLiteral("delete from faturadetay where fatura_id=9"));
        db.exec(QStringLiteral("delete from fatura where id=9"));
    }

    // "Fatura Dizaynı": the technician moves the document kind and retypes a heading on the shipped
    // invoice; the file keeps both, and the next invoice prints them with the data.
    void aDesignerEditOfTheShippedInvoiceSurvivesSaveAndReload()
    {
        // Opens the invoice list's datasets, so the reprint at the end shows invoice 1.
        load(QStringLiteral("invoice list"));
        const QString path = ProgramFolder::file(QStringLiteral("raporlar/fatura.fr3"));
        // The file as shipped, kept to check afterwards that only the two edited properties
        // changed.
        const ReportDocument before = ReportXml::readFile(path);
        // −1 marks not found; the loop below fills in the band and object indexes.
        ObjectRef kind{-1, -1};
        ObjectRef sayin{-1, -1};
        for (int b = 0; b < before.bands.size(); ++b)
            for (int o = 0; o < before.bands[b].objects.size(); ++o) {
                if (before.bands[b].objects[o].name == QLatin1String("FaturaTuru"))
                    kind = {b, o};
                if (before.bands[b].objects[o].text == QLatin1String("SAYIN"))
                    sayin = {b, o};
            }
        QVERIFY(kind.band >= 0 && sayin.band >= 0);
        // Object geometry is in millimetres, which is why the saved position is compared with a
        // translation of (−30, 5).
        const QRectF kindAt = before.bands[kind.band].objects[kind.object].geometry;

        bool designed = false;
        // The handler's return value stands for the dialog's result. Any dialog other than the
        // designer, or a designer whose view, objects or text panel cannot be found, is rejected,
        // which leaves designed false or the file unchanged.
        Dialogs::setModalHandler([&](QDialog& d) {
            auto* designer = qobject_cast<ReportDesigner*>(&d);
            if (!designer)
                return int(QDialog::Rejected);
            designed = true;
            // Scene pixels per millimetre, used to turn millimetre offsets into scene points.
            constexpr double k = DesignScene::kPixelsPerMm;
            auto* view = d.findChild<QGraphicsView*>(QStringLiteral("designView"));
            QGraphicsItem* item = designer->scene()->objectItem(kind);
            if (!view || !item)
                return int(QDialog::Rejected);
            // Drag the document kind 5 mm down and 30 mm left by its middle, as a user does.
            const QPointF from = item->mapToScene(QPointF(kindAt.width() / 2 * k, kindAt.height() / 2 * k));
            const QPointF to = from + QPointF(-30 * k, 5 * k);
            QWidget* viewport = view->viewport();
            QTest::mousePress(viewport, Qt::LeftButton, {}, view->mapFromScene(from));
            // Moves through the midpoint before the end point, so the view gets more than one move
            // event, as in a real drag.
            QTest::mouseMove(viewport, view->mapFromScene((from + to) / 2));
            QTest::mouseMove(viewport, view->mapFromScene(to));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, view->mapFromScene(to));
            // Select the heading by a click and retype it in the property panel.
            QGraphicsItem* heading = designer->scene()->objectItem(sayin);
            // A point 3 mm right of and 2 mm below the heading's corner, inside its box, so the
            // click selects it.
            const QPoint click = view->mapFromScene(heading->mapToScene(QPointF(3 * k, 2 * k)));
            QTest::mouseClick(viewport, Qt::LeftButton, {}, click);
            auto* text = d.findChild<QPlainTextEdit*>(QStringLiteral("textEdit"));
            // The panel must show "SAYIN", which confirms the click selected the heading and not
            // the moved object.
            if (!text || text->toPlainText() != QLatin1String("SAYIN"))
                return int(QDialog::Rejected);
            text->setPlainText(QStringLiteral("SAYIN MÜŞTERİMİZ"));
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        // Opens the designer on the invoice template; the handler above runs while it is open.
        Reports::raporduzenle(report_, QStringLiteral("raporlar/fatura.fr3"));
        // Removes the handler, so later modal dialogs are not answered by it.
        Dialogs::setModalHandler({});
        QVERIFY(designed);

        const ReportDocument saved = ReportXml::readFile(path);
        // Both edits must be in the file: the object moved exactly 30 mm left and 5 mm down, and
        // the heading carries the new text.
        QCOMPARE(saved.bands[kind.band].objects[kind.object].geometry, kindAt.translated(-30, 5));
        QCOMPARE(saved.bands[sayin.band].objects[sayin.object].text, QStringLiteral("SAYIN MÜŞTERİMİZ"));
        // Nothing else changed.
        ReportDocument expected = before;
        expected.bands[kind.band].objects[kind.object].geometry = kindAt.translated(-30, 5);
        expected.bands[sayin.band].objects[sayin.object].text = QStringLiteral("SAYIN MÜŞTERİMİZ");
        QVERIFY(saved == expected);

        // A new component, set up like the shared one, so the reprint comes from the saved file
        // and not from report_'s loaded state.
        ReportComponent fresh;
        Reports::setUp(fresh);
        fresh.loadFromFile(QStringLiteral("fatura"));
        const QString pdf = folder_.filePath(QStringLiteral("edited.pdf"));
        fresh.exportPdf(pdf);
        const QString text = normalised(pdfPages(pdf).join(QLatin1Char('\f')));
        // The new heading must come before the invoice's data, with the totals still in place
        // after the edit.
        const QString missing = missingInOrder(text, {"SAYIN MÜŞTERİMİZ", "Öğüt Yapı Ltd. Şti.", "A-000123",
                                                      "Çay Bardağı İnce Belli", "GENEL TOPLAM", "309,50 TL"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" in:\n") + text));
        // Copying removes the edited file first, so this puts the shipped invoice back.
        copyShippedTemplates();   // the other tests print the shipped invoice
    }
};

// Creates the application object and runs the test functions in declaration order.
QTEST_MAIN(TemplatesTest)
#include "tst_templates.moc"
