/*
 * Qt Test cases that drive the manual stock entry and exit dialog, Tstokgircikform, against a
 * database prepared by StokOrtami. Before each test, init calls temizle and then seeds two depots,
 * a PAKET unit, card STK1 with quantity 10, one GİRİŞ movement of 10 and a KOLİ unit of 12 pieces,
 * so every test starts from one movement row and a stock of 10. Some tests open the dialog through
 * the stock card's buttons and catch it with a modal handler; others build it directly, setting
 * secilistok and islemtipi before show. Each test compares the values shown, the messages recorded
 * by Dialogs and the rows written to stokhareketleri and stokkartlar, and cleanup fails any test
 * that leaves a question unanswered.
 */
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "stock/stokekranform.h"
#include "stock/stokgircikform.h"
#include "tests/support/stokortami.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

// Manual stock entry and exit, driven from the stock card as a user does it.
namespace {
// Picks a unit the way a user would; the check fails the test if the combo does not offer the
// unit.
void secBirim(QWidget& form, const QString& birim)
{
    auto* c = bul<QComboBox>(form, "birimCombo");
    const int i = c->findText(birim);
    QVERIFY2(i >= 0, qPrintable(birim));
    c->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it
    // is emitted by hand to make the form react as if the unit had been clicked.
    emit c->activated(i);
}

// Reads a line edit's text by object name, so expected values can be compared as the user sees
// them, with comma decimals and point thousands.
QString metin(QWidget& form, const char* alan)
{
    return bul<QLineEdit>(form, alan)->text();
}
}

// Each test reuses one StokOrtami that is created once and reset only at the end; init reseeds its
// data so the tests do not depend on their order.
class StokgircikformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    // Valid only between initTestCase and cleanupTestCase, while ortam_ holds an environment.
    StokOrtami& o() { return *ortam_; }
    // Id of the STK1 card created in init; tests use it as secilistok and in their queries.
    int stok_ = 0;

    // Presses the card's entry or exit button; `doldur` acts on the form while it is shown.
    void kartUzerinden(Tstokekranform& kart, int islemtipi, const std::function<void(Tstokgircikform&)>& doldur)
    {
        bool gosterildi = false;
        // The handler captures gosterildi and doldur by reference, so it must not outlive this
        // call.
        Dialogs::setModalHandler([&](QDialog& form) {
            auto* g = qobject_cast<Tstokgircikform*>(&form);
            // Any other modal dialog is rejected at once, so it cannot block the click.
            if (!g)
                return int(QDialog::Rejected);
            gosterildi = true;
            doldur(*g);
            // Returns the dialog's own result, so closing it by saving counts as Accepted for the
            // card.
            return g->result();
        });
        QTest::mouseClick(bul<QPushButton>(kart, islemtipi == 1 ? "yeniGirisButton" : "yeniCikisButton"), Qt::LeftButton);
        // Cleared before QVERIFY, because a failing QVERIFY returns at once and would otherwise
        // leave a handler that refers to this frame's locals.
        Dialogs::setModalHandler({});
        QVERIFY(gosterildi);
    }

private slots:
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
    }
    void init()
    {
        o().temizle();
        o().exec(QStringLiteral("insert into depolar (depoadi, durum) values ('ANA DEPO','AKTİF'),('MERKEZ','AKTİF')"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('PAKET')"));
        stok_ = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Çay"}, {"adet", 10}});
        o().hareket(stok_, QStringLiteral("GİRİŞ"), QStringLiteral("10"));
        // Gives the card a KOLİ unit with multiplier 12, so one KOLİ counts as 12 pieces; PAKET
        // gets no such row.
        o().exec(QStringLiteral("insert into stokbirimler (stokid, birimadi, carpan) values (:s, 'KOLİ', 12)"), {{"s", stok_}});
    }
    void cleanup()
    {
        Dialogs::setModalHandler({});
        // Any question a test raised and never answered fails that test here.
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    void movement_data()
    {
        QTest::addColumn<int>("islemtipi");
        QTest::addColumn<QString>("miktar");
        QTest::addColumn<QString>("birim");
        QTest::addColumn<QString>("fiyat");
        QTest::addColumn<QStringList>("ekran");   // Temel Miktar, Toplam Adet, Ürün Fiyatı, İşlem Tutarı
        QTest::addColumn<QString>("satir");
        QTest::addColumn<int>("adet");
        // 2 KOLİ × 12 = 24 pieces; 24 × 1,50 = 36,00; stock 10 + 24 = 34.
        QTest::newRow("entry of 2 boxes of 12 at 1,50")
            << 1 << "2" << "KOLİ" << "1,50" << QStringList{"12", "24", "1,50", "36,00"}
            << "2.000|KOLİ|12.000|24.000|1.500|36.0000|GİRİŞ|MANUEL" << 34;
        // An exit of 3 × 12 = 36 pieces takes stock from 10 to -26, so going below zero is not
        // refused.
        QTest::newRow("exit of 3 boxes of 12") << 2 << "3" << "KOLİ" << "0" << QStringList{"12", "36", "0", "0,00"}
                                               << "3.000|KOLİ|12.000|36.000|0.000|0.0000|ÇIKIŞ|MANUEL" << -26;
        QTest::newRow("pieces") << 1 << "5" << "ADET" << "2" << QStringList{"1", "5", "2", "10,00"}
                                << "5.000|ADET|1.000|5.000|2.000|10.0000|GİRİŞ|MANUEL" << 15;
        // PAKET has no row for this card, so its multiplier falls back to 1: 4 pieces at 1,5 make
        // 6,00 and stock becomes 14. The point in 1.5 is read as a decimal.
        QTest::newRow("a unit the card has no row for, price typed with a point")
            << 1 << "4" << "PAKET" << "1.5" << QStringList{"1", "4", "1,5", "6,00"}
            << "4.000|PAKET|1.000|4.000|1.500|6.0000|GİRİŞ|MANUEL" << 14;
        // Thousands points stay thousands points when the price is left with Tab.
        QTest::newRow("a price with a thousands point")
            << 1 << "2" << "ADET" << "1.500,50" << QStringList{"1", "2", "1.500,50", "3.001,00"}
            << "2.000|ADET|1.000|2.000|1500.500|3001.0000|GİRİŞ|MANUEL" << 12;
        // The total reads as money, with its thousands points, however long it is.
        QTest::newRow("a total of millions")
            << 1 << "1" << "KOLİ" << "99.999,99" << QStringList{"12", "12", "99.999,99", "1.199.999,88"}
            << "1.000|KOLİ|12.000|12.000|99999.990|1199999.8800|GİRİŞ|MANUEL" << 22;
    }
    void movement()
    {
        QFETCH(int, islemtipi);
        QFETCH(QString, miktar);
        QFETCH(QString, birim);
        QFETCH(QString, fiyat);
        QFETCH(QStringList, ekran);
        QFETCH(QString, satir);
        QFETCH(int, adet);
        Tstokekranform kart;
        kart.show();
        QStringList gorulen;
        QString baslik, urun, tur;
        // Starts as true so the later check fails if the filler never ran.
        bool turAcik = true;
        kartUzerinden(kart, islemtipi, [&](Tstokgircikform& f) {
            baslik = f.windowTitle();
            urun = bul<QLabel>(f, "urunAdiLabel")->text();
            tur = bul<QComboBox>(f, "islemTuruCombo")->currentText();
            turAcik = bul<QComboBox>(f, "islemTuruCombo")->isEnabled();
            yaz(bul<QLineEdit>(f, "aciklamaEdit"), QStringLiteral("Sayım farkı düzeltme"));
            yaz(bul<QLineEdit>(f, "miktarEdit"), miktar);
            ayril(bul<QLineEdit>(f, "miktarEdit"), bul<QComboBox>(f, "birimCombo"));
            secBirim(f, birim);
            yaz(bul<QLineEdit>(f, "urunFiyatiEdit"), fiyat);
            ayril(bul<QLineEdit>(f, "urunFiyatiEdit"), bul<QPushButton>(f, "kaydetButton"));
            // Captured before saving, because the fields can no longer be read once the dialog
            // closes.
            gorulen = {metin(f, "temelMiktarEdit"), metin(f, "toplamAdetEdit"), metin(f, "urunFiyatiEdit"),
                       metin(f, "islemTutariEdit")};
            QTest::mouseClick(bul<QPushButton>(f, "kaydetButton"), Qt::LeftButton);
        });
        QCOMPARE(baslik, QStringLiteral("Stok Giriş - Çıkış İşlemleri"));
        QCOMPARE(urun, QString::number(stok_));
        // islemtipi 1 means entry (GİRİŞ) and 2 means exit (ÇIKIŞ); the combo must show the
        // matching type and stay disabled.
        QCOMPARE(tur, islemtipi == 1 ? QStringLiteral("GİRİŞ") : QStringLiteral("ÇIKIŞ"));
        QVERIFY(!turAcik);
        QCOMPARE(gorulen, ekran);
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(o().sutun(QStringLiteral("select concat_ws('|', miktar, miktarbirim, temelmiktar, stokadet, urunfiyati,"
                                          " islemtutari, islemturu, islem) from stokhareketleri where islem='MANUEL'")),
                 QStringList{satir});
        // Checks that the row has today's date, the MERKEZ depot and no document number (evrakno
        // shown as -).
        QCOMPARE(o().sutun(QStringLiteral("select concat_ws('|', stok_id, aciklama, tarih = curdate(), depo, coalesce(evrakno,'-'))"
                                          " from stokhareketleri where islem='MANUEL'")),
                 QStringList{QStringLiteral("%1|Sayım farkı düzeltme|1|MERKEZ|-").arg(stok_)});
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toDouble(), double(adet));
        // The card shows the new quantity and the movement at once; the rule agrees with what was stored.
        QCOMPARE(bul<QLCDNumber>(kart, "stokMiktariLcd")->intValue(), adet);
        // Two rows: the seeded entry of 10 and the one just saved.
        QCOMPARE(dm->stokhareketquery.recordCount(), 2);
        QCOMPARE(bul<QLabel>(kart, "kalanLabel")->text(), QStringLiteral("Kalan Miktar : %1 Adet").arg(adet));
    }

    // The units offered: "ADET", the unit list, then the card's own units; the first is chosen.
    void theUnitsOffered()
    {
        Tstokgircikform f;
        f.secilistok = stok_;
        f.show();
        auto* c = bul<QComboBox>(f, "birimCombo");
        QStringList birimler;
        for (int i = 0; i < c->count(); ++i)
            birimler << c->itemText(i);
        // ADET comes first, then the shared unit list (PAKET), then units from this card's
        // stokbirimler (KOLİ).
        QCOMPARE(birimler, (QStringList{"ADET", "PAKET", "KOLİ"}));
        QCOMPARE(c->currentText(), QStringLiteral("ADET"));
        QCOMPARE(metin(f, "miktarEdit"), QStringLiteral("1"));
        QCOMPARE(metin(f, "urunFiyatiEdit"), QStringLiteral("0"));
        QCOMPARE(bul<QDateEdit>(f, "tarihEdit")->date(), QDate::currentDate());
    }

    void aQuantityThatIsNotAWholeNumber_data()
    {
        QTest::addColumn<QString>("miktar");
        QTest::addColumn<bool>("mesaj");   // the documented message, else a refusal naming the box
        QTest::newRow("empty") << "" << true;
        QTest::newRow("negative") << "-2" << true;
        // Fractions and letters trigger an error naming the Miktar box, while empty and negative
        // input gets the stock message and resets the fields to 0.
        QTest::newRow("a fraction") << "1,5" << false;
        QTest::newRow("letters") << "on" << false;
    }
    void aQuantityThatIsNotAWholeNumber()
    {
        QFETCH(QString, miktar);
        QFETCH(bool, mesaj);
        Tstokgircikform f;
        f.secilistok = stok_;
        f.islemtipi = 1;
        f.show();
        yaz(bul<QLineEdit>(f, "miktarEdit"), miktar);
        ayril(bul<QLineEdit>(f, "miktarEdit"), bul<QComboBox>(f, "birimCombo"));
        // Leaving the box produces exactly one dialog, whatever the input.
        QCOMPARE(Dialogs::shown().size(), 1);
        if (mesaj) {
            QCOMPARE(mesajlar(), QStringList{"Lütfen Stok Hareket Adeti Giriniz"});
            QCOMPARE(metin(f, "miktarEdit"), QStringLiteral("0"));
            QCOMPARE(metin(f, "toplamAdetEdit"), QStringLiteral("0"));
        } else {
            QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
            QCOMPARE(Dialogs::shown().first().text, QStringLiteral("\"Miktar\" alanına bir tam sayı yazınız (örnek: 1 veya 12)."));
        }
        // Saving refuses it as well, and writes nothing.
        Dialogs::clearShown();
        // Text is typed again because the empty and negative cases reset it to 0.
        yaz(bul<QLineEdit>(f, "miktarEdit"), miktar);
        QTest::mouseClick(bul<QPushButton>(f, "kaydetButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 1);
        // The count stays at 1, the seeded movement, so nothing was written.
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokhareketleri")).toInt(), 1);
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toDouble(), 10.0);
        QVERIFY(f.isVisible());
    }

    // Movement and quantity are one posting: when the quantity cannot be written, the movement is not
    // kept either, the server's message is shown and the form stays open.
    void theMovementAndTheQuantityGoTogether()
    {
        // The trigger makes every update of stokkartlar fail, so the exit of 3 can insert its
        // movement but cannot change the quantity.
        QVERIFY(TestServer::runClient(o().db().name(),
                                      "CREATE TRIGGER adet_kilidi BEFORE UPDATE ON stokkartlar FOR EACH ROW "
                                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stok kilitli';"));
        Tstokgircikform f;
        f.secilistok = stok_;
        f.islemtipi = 2;
        f.show();
        yaz(bul<QLineEdit>(f, "miktarEdit"), QStringLiteral("3"));
        QTest::mouseClick(bul<QPushButton>(f, "kaydetButton"), Qt::LeftButton);
        // Dropped straight after the click, before any check that could return early and leave the
        // lock in place for later tests.
        QVERIFY(TestServer::runClient(o().db().name(), "DROP TRIGGER adet_kilidi;"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QVERIFY(Dialogs::shown().first().text.contains(QStringLiteral("stok kilitli")));
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokhareketleri")).toInt(), 1);
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toDouble(), 10.0);
        QVERIFY(f.isVisible());
        // Rejected shows the failed save did not close the dialog as accepted.
        QCOMPARE(f.result(), int(QDialog::Rejected));
    }

    // F4 while still in "Ürün Fiyatı" reads the price as leaving it would: 1.500,50 is 1500,50.
    void f4SavesThePriceAsTyped_data()
    {
        QTest::addColumn<QString>("fiyat");
        QTest::addColumn<QString>("satir");
        QTest::newRow("thousands point") << "1.500,50" << "1500.500|3001.0000";
        // With only a point and no comma, the point is read as a decimal: 2 × 1,5 = 3.
        QTest::newRow("decimal point") << "1.5" << "1.500|3.0000";
    }
    void f4SavesThePriceAsTyped()
    {
        QFETCH(QString, fiyat);
        QFETCH(QString, satir);
        Tstokgircikform f;
        f.secilistok = stok_;
        f.islemtipi = 1;
        f.show();
        // Qt shortcuts fire only in the active window, so F4 would not reach the form without
        // this.
        QApplication::setActiveWindow(&f);
        yaz(bul<QLineEdit>(f, "miktarEdit"), QStringLiteral("2"));
        ayril(bul<QLineEdit>(f, "miktarEdit"), bul<QLineEdit>(f, "urunFiyatiEdit"));
        yaz(bul<QLineEdit>(f, "urunFiyatiEdit"), fiyat);
        // F4 is pressed while the price box still has focus, so the price is read without leaving
        // the box.
        QTest::keyClick(&f, Qt::Key_F4);
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(o().sutun(QStringLiteral("select concat_ws('|', urunfiyati, islemtutari) from stokhareketleri where islem='MANUEL'")),
                 QStringList{satir});
    }

    // A value beyond the column it is written to is refused naming its box; nothing is written.
    void refusesWhatDoesNotFitItsColumn_data()
    {
        QTest::addColumn<QString>("miktar");
        QTest::addColumn<QString>("birim");
        QTest::addColumn<QString>("fiyat");
        QTest::addColumn<QString>("aciklama");
        QTest::addColumn<QString>("mesaj");
        // The quantity, base quantity and price limits share this tail; the amount has a wider
        // range and the description a length limit.
        const QString uc = QStringLiteral(" alanına -9.999.999,999 ile 9.999.999,999 arasında bir değer giriniz.");
        QTest::newRow("quantity") << "99999999999" << "ADET" << "0" << "" << "\"Miktar\"" + uc;
        // 5000000 is inside the Miktar range, but 5000000 KOLİ × 12 = 60000000 pieces is not, so
        // the Toplam Adet box is named.
        QTest::newRow("base quantity") << "5000000" << "KOLİ" << "0" << "" << "\"Toplam Adet\"" + uc;
        QTest::newRow("price") << "1" << "ADET" << "10000000" << "" << "\"Ürün Fiyatı\"" + uc;
        QTest::newRow("amount") << "1000000" << "ADET" << "9999999" << ""
                                << "\"İşlem Tutarı\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz.";
        QTest::newRow("description") << "1" << "ADET" << "0" << QString(256, QLatin1Char('a'))
                                     << "\"Açıklama\" alanı en fazla 255 karakter olabilir.";
        // The quantity is outside the Miktar range itself, yet the expected message names Toplam
        // Adet, whose value, about 1.2 × 10^19, is the one reported.
        QTest::newRow("beyond a whole number") << "999999999999999999" << "KOLİ" << "0" << ""
                                               << "\"Toplam Adet\" çok büyük: \"Miktar\" alanını küçültünüz.";
    }
    void refusesWhatDoesNotFitItsColumn()
    {
        QFETCH(QString, miktar);
        QFETCH(QString, birim);
        QFETCH(QString, fiyat);
        QFETCH(QString, aciklama);
        QFETCH(QString, mesaj);
        Tstokgircikform f;
        f.secilistok = stok_;
        f.islemtipi = 1;
        f.show();
        secBirim(f, birim);
        // setText changes the boxes without the typing helpers, so validation can only run when
        // saving.
        bul<QLineEdit>(f, "miktarEdit")->setText(miktar);
        bul<QLineEdit>(f, "urunFiyatiEdit")->setText(fiyat);
        bul<QLineEdit>(f, "aciklamaEdit")->setText(aciklama);
        QTest::mouseClick(bul<QPushButton>(f, "kaydetButton"), Qt::LeftButton);
        QCOMPARE(mesajlar(), QStringList{mesaj});
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokhareketleri")).toInt(), 1);
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toDouble(), 10.0);
        QVERIFY(f.isVisible());
    }

    void f4Saves()
    {
        Tstokgircikform f;
        f.secilistok = stok_;
        f.islemtipi = 1;
        f.show();
        QApplication::setActiveWindow(&f);
        yaz(bul<QLineEdit>(f, "miktarEdit"), QStringLiteral("2"));
        // Focus is left in the description box, so F4 has to save from a box other than the price.
        bul<QLineEdit>(f, "aciklamaEdit")->setFocus();
        QTest::keyClick(&f, Qt::Key_F4);
        // 2 pieces at multiplier 1 are stored as stokadet 2, and the card goes from 10 to 12.
        QCOMPARE(o().scalar(QStringLiteral("select stokadet from stokhareketleri where islem='MANUEL'")).toDouble(), 2.0);
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", stok_}}).toDouble(), 12.0);
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
};

// Creates the QApplication the widgets need and runs the private slots in order, with init and
// cleanup around each test.
QTEST_MAIN(StokgircikformTest)
#include "tst_stokgircikform.moc"
