/*
 * Drives the stock card form through its pages under Qt Test: the recount of the stored quantity
 * when a card is shown, the movements grid, units and the main unit, the multiplier checks, and
 * the price rows with their filter. Each test seeds cards, movements and price rows through the
 * StokOrtami fixture, opens a fresh Tstokekranform, and acts on it through buttons, navigator
 * buttons, typing and combo activations. It then compares the database, the form's datasets and
 * its widgets. The fixture is built once per run and cleared before every test and data row.
 */
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "platform/lednumber.h"
#include "platform/transaction.h"
#include "postings/ledgers.h"
#include "stock/stokekranform.h"
#include "tests/support/stokortami.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

// The pages of the stock card: the quantity rule, movements, units and prices.
namespace {
// Clicks the named push button, but first records a failure carrying the button's name if it is
// disabled, so a test cannot pass by pressing what a user could not. QVERIFY2 only returns from
// this helper, so the caller goes on after such a failure.
void bas(QWidget& form, const char* dugme)
{
    auto* b = bul<QPushButton>(form, dugme);
    QVERIFY2(b->isEnabled(), dugme);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Same as bas, but for one tool button (Insert, Post and so on) of the named DataNavigator.
void gezgin(QWidget& form, const char* ad, DataNavigator::Button dugme)
{
    QToolButton* b = bul<DataNavigator>(form, ad)->button(dugme);
    QVERIFY2(b->isEnabled(), ad);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The entered, exited and remaining labels, always in that order, which is the order the yazi
// lambda in quantityRule_data builds.
QStringList etiketler(QWidget& form)
{
    return {bul<QLabel>(form, "girenLabel")->text(), bul<QLabel>(form, "cikanLabel")->text(),
            bul<QLabel>(form, "kalanLabel")->text()};
}

// One string per record of the dataset, in record order, read from the named field; the list is
// empty when the dataset has no records.
QStringList satirlar(Dataset& ds, const char* alan)
{
    QStringList s;
    for (int r = 0; r < ds.recordCount(); ++r)
        s << ds.valueAt(r, ds.fieldIndex(QString::fromLatin1(alan))).toString();
    return s;
}

// setCurrentText does not emit activated, which Qt sends only for user choices, so the signal is
// raised by hand to run the form's filter handler. A text missing from a non-editable combo leaves
// the current index unchanged.
void filtre(QWidget& form, const QString& metin)
{
    auto* c = bul<QComboBox>(form, "fiyatFiltreCombo");
    c->setCurrentText(metin);
    emit c->activated(c->currentIndex());
}
}

// Owns the fixture through ortam_, created in initTestCase and released in cleanupTestCase; every
// test slot reaches it through o().
class StokKartSayfalariTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    // Dereferences ortam_, so it may only be called between initTestCase and cleanupTestCase.
    StokOrtami& o() { return *ortam_; }

    // Showing the form is what starts the recount and the page set-up these tests check. The form
    // lives until the returned pointer is reset or leaves scope.
    std::unique_ptr<Tstokekranform> ac()
    {
        auto form = std::make_unique<Tstokekranform>();
        form->show();
        return form;
    }

    // Reads the stored quantity straight from stokkartlar, bypassing the form's datasets, so a
    // check sees what was actually written.
    Amount adet(int id)
    {
        return Amount::fromVariant(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", id}}));
    }

private slots:
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        // hazir fills hata when the fixture cannot be used, and the whole run stops here.
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
    }
    // Runs before every test function and every data row, so rows of a data-driven test do not see
    // each other's cards or movements.
    void init() { o().temizle(); }
    // Fails the test when Dialogs still holds a question nobody answered.
    void cleanup() { QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered"); }
    void cleanupTestCase() { ortam_.reset(); }

    // Movements written behind the card's back (transfers, counts, imports) put the stored quantity right
    // as soon as the card is shown; fractions are kept, on the card and in its labels.
    void quantityRule_data()
    {
        // Each entry is split at its first colon. For example, "ÇIKIŞ:3" gives the kind ÇIKIŞ and
        // the amount "3", written with a decimal point.
        QTest::addColumn<QStringList>("hareketler");   // "islemturu:stokadet"
        // The quantity stored on the card beforehand, deliberately unlike the movement total, so
        // the check proves it is overwritten.
        QTest::addColumn<int>("kayitli");
        // Parsed with parseTurkish, so "1.499,75" means 1499.75.
        QTest::addColumn<QString>("beklenen");         // the stored quantity, as a Turkish number
        QTest::addColumn<QStringList>("yazilar");
        // Builds the three label texts in the order etiketler reads them.
        const auto yazi = [](const char* g, const char* c, const char* k) {
            return QStringList{QStringLiteral("Giren Miktar : %1 Adet").arg(QString::fromUtf8(g)),
                               QStringLiteral("Çıkan Miktar : %1 Adet").arg(QString::fromUtf8(c)),
                               QStringLiteral("Kalan Miktar : %1 Adet").arg(QString::fromUtf8(k))};
        };
        // Entries give 10 + 5 = 15 and the exit gives 3, leaving 12; the stored 20 is replaced.
        QTest::newRow("entries and an exit") << QStringList{"GİRİŞ:10", "GİRİŞ:5", "ÇIKIŞ:3"} << 20 << "12" << yazi("15", "3", "12");
        // With no movements the card goes to 0, whatever it held (here 7).
        QTest::newRow("no movements") << QStringList{} << 7 << "0" << yazi("0", "0", "0");
        // The remainder 2 − 5 = −3 is kept negative.
        QTest::newRow("more out than in") << QStringList{"GİRİŞ:2", "ÇIKIŞ:5"} << 0 << "-3" << yazi("2", "5", "-3");
        // Lower-case giriş and çıkış count as the upper-case kinds.
        QTest::newRow("lower case is the same word") << QStringList{"giriş:4", "çıkış:1"} << 0 << "3" << yazi("4", "1", "3");
        // GIRIS and CIKIS are not counted at all; only GİRİŞ:1 is, so 1 in, 0 out, and the stored
        // 9 becomes 1.
        QTest::newRow("ASCII look-alikes are other words")
            << QStringList{"GIRIS:4", "CIKIS:1", "GİRİŞ:1"} << 9 << "1" << yazi("1", "0", "1");
        // A movement of 2.5 is stored as 2,5 and shown with a decimal comma.
        QTest::newRow("a fraction is kept") << QStringList{"GİRİŞ:2.5"} << 3 << "2,5" << yazi("2,5", "0", "2,5");
        // The exits add up to 2.5 + 0.125 = 2.625, and 100 − 2.625 leaves 97.375.
        QTest::newRow("fractions on both sides")
            << QStringList{"GİRİŞ:100", "ÇIKIŞ:2.5", "ÇIKIŞ:0.125"} << 100 << "97,375" << yazi("100", "2,625", "97,375");
        // 1500 − 0.25 = 1499.75, shown with a thousands dot and a decimal comma.
        QTest::newRow("thousands") << QStringList{"GİRİŞ:1500", "ÇIKIŞ:0.25"} << 0 << "1.499,75" << yazi("1.500", "0,25", "1.499,75");
    }
    void quantityRule()
    {
        QFETCH(QStringList, hareketler);
        QFETCH(int, kayitli);
        QFETCH(QString, beklenen);
        QFETCH(QStringList, yazilar);
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Çay"}, {"adet", kayitli}});
        // The second card's movement must not reach the first card's count, and its own quantity
        // must still read 100 at the end.
        const int baska = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "Başka"}, {"adet", 100}});
        o().hareket(baska, QStringLiteral("GİRİŞ"), QStringLiteral("100"));
        for (const QString& h : hareketler)
            o().hareket(id, h.section(QLatin1Char(':'), 0, 0), h.section(QLatin1Char(':'), 1));

        // Opening the form performs the recount; nothing before this line touches the stored
        // quantity.
        auto form = ac();
        const Amount kalan = Amount::parseTurkish(beklenen);
        // The form must open with the card under test as its current record.
        QCOMPARE(dm->stokquery.value(QStringLiteral("id")).toInt(), id);
        QCOMPARE(adet(id), kalan);
        QCOMPARE(dm->stokquery.field(QStringLiteral("adet")).asAmount(), kalan);
        QCOMPARE(bul<QLCDNumber>(*form, "stokMiktariLcd")->value(), kalan.toDouble());
        QCOMPARE(bul<QLCDNumber>(*form, "stokMiktariLcd")->toolTip(), beklenen + QStringLiteral(" Adet"));
        // The display reads as the labels do: a decimal comma, never the point a Turkish reader takes for thousands.
        QCOMPARE(dynamic_cast<LedNumber*>(bul<QLCDNumber>(*form, "stokMiktariLcd"))->text(), beklenen);
        QCOMPARE(etiketler(*form), yazilar);
        // 100 stored and 100 entered, so any stray change to the other card shows here.
        QCOMPARE(adet(baska), Amount::parseTurkish(QStringLiteral("100")));
        // The recount must happen without showing any dialog.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Each card's labels are its own: a fractional stock after a whole one does not keep the first's.
    void eachCardIsPutRightWhenItIsShown()
    {
        // Both cards start at 5. Card a has 1 entered, and card b has 2.5 entered.
        const int a = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "a"}, {"adet", 5}});
        const int b = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "b"}, {"adet", 5}});
        o().hareket(a, QStringLiteral("GİRİŞ"), QStringLiteral("1"));
        o().hareket(b, QStringLiteral("GİRİŞ"), QStringLiteral("2.5"));
        auto form = ac();
        QCOMPARE(adet(a), Amount::parseTurkish(QStringLiteral("1")));
        // Card b still holds its old 5, because showing the form recounts only the current card.
        QCOMPARE(adet(b), Amount::parseTurkish(QStringLiteral("5")));
        QCOMPARE(etiketler(*form).last(), QStringLiteral("Kalan Miktar : 1 Adet"));
        // Moving to b recounts it, and its stored quantity becomes 2,5.
        QVERIFY(dm->stokquery.locate(QStringLiteral("id"), b));
        QCOMPARE(adet(b), Amount::parseTurkish(QStringLiteral("2,5")));
        // All three labels now show b's figures; none is left over from a's whole number.
        QCOMPARE(etiketler(*form), (QStringList{"Giren Miktar : 2,5 Adet", "Çıkan Miktar : 0 Adet", "Kalan Miktar : 2,5 Adet"}));
    }

    // Sold by weight: a sale of 2,5 of 100 leaves 97,5, which the card shows and keeps; a count written
    // behind its back (0,25 short) is taken in with its fraction at the next showing.
    void aFractionalSaleAndItsResync()
    {
        // The stored 100 equals the single entry of 100, so the first showing has nothing to
        // correct.
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Beyaz Peynir"}, {"birim", "KG"}, {"adet", 100}});
        o().hareket(id, QStringLiteral("GİRİŞ"), QStringLiteral("100"));
        {
            // The block ends the transaction before the form is opened, so the form reads
            // committed data.
            const Session s = currentSession();
            StockMovement m;
            m.stokId = id;
            m.aciklama = QStringLiteral("Satış");
            m.evrakno = QStringLiteral("1");
            m.side = StockSide::Out;
            m.miktar = m.stokadet = Amount::parseTurkish(QStringLiteral("2,5"));
            // The base quantity is 1, so the 2,5 sold is also the quantity taken from stock.
            m.temelmiktar = Amount::parseTurkish(QStringLiteral("1"));
            m.miktarbirim = QStringLiteral("KG");
            m.tarih = s.sqlToday();
            m.islem = QStringLiteral("FATURA");
            Transaction t(s.connectionName);
            // Posts the sale line with stokadet as the quantity, in the order quantity first, then
            // movement.
            Ledgers::postStockLine(s, m, m.stokadet, StockOrder::QuantityThenMovement);   // as the sale confirmation does
            t.commit();
        }
        // 100 − 2,5 = 97,5, compared as the database's own text: a point and three decimals.
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", id}}).toString(), QStringLiteral("97.500"));

        auto form = ac();
        // Showing the card leaves 97.500, because the sale also wrote an exit movement of 2,5 that
        // the recount finds.
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", id}}).toString(), QStringLiteral("97.500"));
        QCOMPARE(bul<QLCDNumber>(*form, "stokMiktariLcd")->value(), 97.5);
        QCOMPARE(dynamic_cast<LedNumber*>(bul<QLCDNumber>(*form, "stokMiktariLcd"))->text(), QStringLiteral("97,5"));
        QCOMPARE(etiketler(*form), (QStringList{"Giren Miktar : 100 Adet", "Çıkan Miktar : 2,5 Adet", "Kalan Miktar : 97,5 Adet"}));
        auto* grid = bul<DataGrid>(*form, "stokGrid");
        // The stock grid's column 7 shows the same 97,5 with a comma.
        QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("97,5"));
        // The form is destroyed before the count is written, so the next ac() is a fresh showing.
        form.reset();

        // A count written behind the card's back, 0.25 out, so the next showing should give 97,5 −
        // 0,25 = 97,25.
        o().hareket(id, QStringLiteral("ÇIKIŞ"), QStringLiteral("0.25"), {{"islem", "SAYIM"}});
        form = ac();
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:id"), {{"id", id}}).toString(), QStringLiteral("97.250"));
        QCOMPARE(etiketler(*form).last(), QStringLiteral("Kalan Miktar : 97,25 Adet"));
        QCOMPARE(bul<DataGrid>(*form, "stokGrid")->model()->index(0, 7).data().toString(), QStringLiteral("97,25"));
    }

    void theMovementsPage()
    {
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
        o().hareket(id, QStringLiteral("ÇIKIŞ"), QStringLiteral("1"), {{"aciklama", "ilk"}});
        o().hareket(id, QStringLiteral("GİRİŞ"), QStringLiteral("5"), {{"aciklama", "ikinci"}});
        o().hareket(id, QStringLiteral("GİRİŞ"), QStringLiteral("2"), {{"aciklama", "son"}});
        auto form = ac();
        // Made large, so the sampled rows below are laid out inside the viewport.
        form->resize(1400, 900);
        bul<QTabWidget>(*form, "sayfalar")->setCurrentWidget(bul<QWidget>(*form, "hareketSayfasi"));
        // The movements come newest first, the reverse of the order they were written.
        QCOMPARE(satirlar(dm->stokhareketquery, "aciklama"), (QStringList{"son", "ikinci", "ilk"}));
        auto* grid = bul<DataGrid>(*form, "hareketGrid");
        QStringList basliklar;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            basliklar << grid->model()->headerData(c, Qt::Horizontal).toString();
        // Nine columns with fixed Turkish headers, in this order.
        QCOMPARE(basliklar, (QStringList{"STBLKOD", "Açıklama", "İşlem", "Ürün Fiyatı", "Miktar", "Birim", "Tutar",
                                         "Stok Adet", "Tarih"}));
        // Entries green and everything else red (the first row shows the selection).
        const QImage resim = grid->viewport()->grab().toImage();
        // Samples a pixel 2 pixels inside the top-left corner of the row's column 1 cell, clear of
        // the grid lines.
        const auto zemin = [&](int satir) {
            const QRect r = grid->visualRect(grid->model()->index(satir, 1));
            return QColor(resim.pixel(r.left() + 2, r.top() + 2));
        };
        // Row 1 is the GİRİŞ "ikinci" and is green; row 2 is the ÇIKIŞ "ilk" and is red. Row 0 is
        // selected, so it is not sampled.
        QCOMPARE(zemin(1), QColor(Qt::darkGreen));
        QCOMPARE(zemin(2), QColor(Qt::red));
    }

    void deletingAMovement_data()
    {
        QTest::addColumn<QString>("evrakno");
        QTest::addColumn<int>("cevap");
        QTest::addColumn<QStringList>("gorulen");
        QTest::addColumn<int>("kalan");
        // A movement with a document number is refused with one message and no question, so no
        // answer is queued (NoButton) and both rows stay.
        QTest::newRow("from an invoice") << "42" << int(QMessageBox::NoButton)
                                         << QStringList{"Bu stok, Fatura ve Cari işlem ile entegrelidir. Lütfen cari hareket üzerinden siliniz"}
                                         << 2;
        // Confirming deletes the newest row, and a success message follows the question.
        QTest::newRow("manual, yes") << "" << int(QMessageBox::Yes)
                                     << QStringList{"İlgili Hareketi Silmek İstediğinize Emin Misiniz?", "Kayıt Başarıyla Silindi."}
                                     << 1;
        // Declining leaves both rows, and only the question is shown.
        QTest::newRow("manual, no") << "" << int(QMessageBox::No)
                                    << QStringList{"İlgili Hareketi Silmek İstediğinize Emin Misiniz?"} << 2;
    }
    void deletingAMovement()
    {
        QFETCH(QString, evrakno);
        QFETCH(int, cevap);
        QFETCH(QStringList, gorulen);
        QFETCH(int, kalan);
        // The stored 8 is the total of both entries, 5 + 3.
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}, {"adet", 8}});
        o().hareket(id, QStringLiteral("GİRİŞ"), QStringLiteral("5"));
        // Only the newest movement carries the row's document number; an empty one stands for a
        // manual entry.
        o().hareket(id, QStringLiteral("GİRİŞ"), QStringLiteral("3"), {{"evrakno", evrakno}, {"islem", "TRANSFER"}});
        auto form = ac();
        // The answer is queued before the click, because the question is asked during it.
        if (cevap != QMessageBox::NoButton)
            Dialogs::answerNext(QMessageBox::StandardButton(cevap));
        bas(*form, "stokSilButton");   // the newest movement is the current one
        QCOMPARE(mesajlar(), gorulen);
        // Checks the database table and the form's dataset alike.
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokhareketleri")).toInt(), kalan);
        QCOMPARE(dm->stokhareketquery.recordCount(), kalan);
        // The card's quantity follows at the next showing, not at once.
        QCOMPARE(adet(id), Amount::fromUnits(8 * Amount::Scale));
        auto sonra = ac();
        // After a deletion only the entry of 5 remains, so the recount gives 5; otherwise 5 + 3 =
        // 8.
        QCOMPARE(adet(id), Amount::fromUnits((kalan == 1 ? 5 : 8) * Amount::Scale));
    }

    // Units are typed on the page; each takes the current card, and "Ana Birim Yap" leaves exactly one
    // default unit, the card's main unit.
    void unitsAndTheMainUnit()
    {
        // A first card is created so that the card the units go to is not the one the form opens
        // on.
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "birinci"}});
        const int id = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "ikinci"}});
        auto form = ac();
        QVERIFY(dm->stokquery.locate(QStringLiteral("id"), id));
        bul<QTabWidget>(*form, "sayfalar")->setCurrentWidget(bul<QWidget>(*form, "birimSayfasi"));
        // Adds KOLİ ×12 and then PAKET ×6, each by Insert, typing, then Post.
        for (const auto& [ad, carpan] : {std::pair{"KOLİ", "12"}, std::pair{"PAKET", "6"}}) {
            gezgin(*form, "birimNavigator", DataNavigator::Insert);
            yaz(bul<QLineEdit>(*form, "birimAdiEdit"), QString::fromUtf8(ad));
            yaz(bul<QLineEdit>(*form, "carpanEdit"), QString::fromUtf8(carpan));
            gezgin(*form, "birimNavigator", DataNavigator::Post);
        }
        // Both rows take the located card's id, and their varsayilan stays Null, shown as "-".
        QCOMPARE(o().sutun(QStringLiteral("select concat_ws('|', stokid, birimadi, carpan, coalesce(varsayilan,'-'))"
                                          " from stokbirimler order by id")),
                 (QStringList{QStringLiteral("%1|KOLİ|12|-").arg(id), QStringLiteral("%1|PAKET|6|-").arg(id)}));

        Dataset& birimler = dm->stokbirimlerquery;
        auto* anaBirim = bul<QPushButton>(*form, "anaBirimYapButton");
        // Each unit is made the main unit in turn, so the second pass must also switch KOLİ off
        // again.
        for (const char* ad : {"KOLİ", "PAKET"}) {
            QVERIFY(birimler.locate(QStringLiteral("birimadi"), QString::fromUtf8(ad)));
            const int birimId = birimler.value(QStringLiteral("id")).toInt();
            bas(*form, "anaBirimYapButton");
            QCOMPARE(o().sutun(QStringLiteral("select birimadi from stokbirimler where varsayilan=1")), QStringList{QString::fromUtf8(ad)});
            // After the first pass PAKET has gone from Null to 0, and after the second pass KOLİ
            // has; either way exactly one row is 0.
            QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokbirimler where varsayilan=0")).toInt(), 1);
            // The card's anabirim follows the id of the unit just made default.
            QCOMPARE(o().scalar(QStringLiteral("select anabirim from stokkartlar where id=:id"), {{"id", id}}).toInt(), birimId);
            // Moves back to the unit, since the click may have moved the dataset's current row.
            QVERIFY(birimler.locate(QStringLiteral("id"), birimId));
            QVERIFY(!anaBirim->isEnabled());   // already the main unit
        }
    }

    // The strict server takes no '' for a number: an emptied multiplier is Null, a too large or wordy one
    // is refused naming its box, and the unit's name box takes no more than its column.
    void unitMultiplierAsTyped_data()
    {
        QTest::addColumn<QString>("carpan");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<QString>("yazilan");   // carpan afterwards, "-" for Null, "" for no row
        QTest::newRow("a number") << "12" << "" << "12";
        QTest::newRow("emptied") << "" << "" << "-";
        // 99999999999 is beyond the 32-bit integer range, and the refusal names the box and its
        // bounds in Turkish number format.
        QTest::newRow("past the column") << "99999999999"
                                         << "\"Çarpan\" alanına -2.147.483.648 ile 2.147.483.647 arasında bir değer giriniz." << "";
        QTest::newRow("not a number") << "on iki" << "\"Çarpan\" alanına bir tam sayı yazınız (örnek: 1 veya 12)." << "";
    }
    void unitMultiplierAsTyped()
    {
        QFETCH(QString, carpan);
        QFETCH(QString, mesaj);
        QFETCH(QString, yazilan);
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "birinci"}});
        auto form = ac();
        QVERIFY(dm->stokquery.locate(QStringLiteral("id"), id));
        bul<QTabWidget>(*form, "sayfalar")->setCurrentWidget(bul<QWidget>(*form, "birimSayfasi"));
        // The name box is capped at 50 characters.
        QCOMPARE(bul<QLineEdit>(*form, "birimAdiEdit")->maxLength(), 50);
        gezgin(*form, "birimNavigator", DataNavigator::Insert);
        yaz(bul<QLineEdit>(*form, "birimAdiEdit"), QStringLiteral("KOLİ"));
        // Typing "1" and erasing it makes even the "emptied" row post a box the user has changed,
        // not an untouched one.
        yaz(bul<QLineEdit>(*form, "carpanEdit"), QStringLiteral("1"));
        QTest::keyClick(bul<QLineEdit>(*form, "carpanEdit"), Qt::Key_Backspace);
        yaz(bul<QLineEdit>(*form, "carpanEdit"), carpan);
        // Clears earlier dialogs, so only the ones raised by Post are compared.
        Dialogs::clearShown();
        gezgin(*form, "birimNavigator", DataNavigator::Post);
        QStringList hatalar;
        for (const Dialogs::Shown& s : Dialogs::shown())
            hatalar << s.text;
        QCOMPARE(hatalar, mesaj.isEmpty() ? QStringList{} : QStringList{mesaj});
        // Null shows as "-"; a refused row is never written, so the column is empty.
        QCOMPARE(o().sutun(QStringLiteral("select coalesce(carpan, '-') from stokbirimler")),
                 yazilan.isEmpty() ? QStringList{} : QStringList{yazilan});
        if (!mesaj.isEmpty()) {
            QCOMPARE(dm->stokbirimlerquery.state(), Dataset::State::Insert);   // the typed row stays to be mended
            // Cancelled so the pending insert does not carry into the next data row.
            dm->stokbirimlerquery.cancel();
        }
    }

    void missingPriceRows_data()
    {
        QTest::addColumn<QStringList>("basliklar");   // stokfiyatturleri "title:kind"
        QTest::addColumn<QStringList>("mevcut");      // the card's price rows "title:kind"
        QTest::addColumn<QStringList>("sonuc");
        // With no titles defined, the card gets two defaults: ALIŞ FİYATI 1 of kind 1 and SATIŞ
        // FİYATI 1 of kind 2.
        QTest::newRow("no titles") << QStringList{} << QStringList{}
                                   << QStringList{"ALIŞ FİYATI 1:1", "SATIŞ FİYATI 1:2"};
        // One row per title, in the titles' insertion order and with their kinds.
        QTest::newRow("one row per title") << QStringList{"PERAKENDE:2", "MALİYET:1", "TOPTAN:2"} << QStringList{}
                                           << QStringList{"PERAKENDE:2", "MALİYET:1", "TOPTAN:2"};
        // A card that already has any price row gets nothing, even though PERAKENDE is not among
        // its titles.
        QTest::newRow("a card with prices gets nothing") << QStringList{"PERAKENDE:2"} << QStringList{"ÖZEL:2"}
                                                         << QStringList{"ÖZEL:2"};
    }
    void missingPriceRows()
    {
        QFETCH(QStringList, basliklar);
        QFETCH(QStringList, mevcut);
        QFETCH(QStringList, sonuc);
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
        const int baska = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "y"}});
        // The other card's PERAKENDE row must not count as this card's, and it must still be alone
        // at the end.
        o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, tur) values (:s, 'PERAKENDE', 2)"), {{"s", baska}});
        for (const QString& b : basliklar)
            o().exec(QStringLiteral("insert into stokfiyatturleri (fiyattanimi, tur) values (:f, :t)"),
                     {{"f", b.section(':', 0, 0)}, {"t", b.section(':', 1)}});
        for (const QString& m : mevcut)
            o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, tur) values (:s, :f, :t)"),
                     {{"s", id}, {"f", m.section(':', 0, 0)}, {"t", m.section(':', 1)}});
        auto form = ac();
        // Opening the form alone adds no rows.
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokfiyatlar where stokid=:s"), {{"s", id}}).toInt(),
                 mevcut.size());   // not before the page is shown
        bul<QTabWidget>(*form, "sayfalar")->setCurrentWidget(bul<QWidget>(*form, "fiyatSayfasi"));
        const QString sorgu = QStringLiteral("select concat(fiyatbaslik,':',tur) from stokfiyatlar where stokid=:s order by id");
        QCOMPARE(o().sutun(sorgu, {{"s", id}}), sonuc);
        QCOMPARE(satirlar(dm->stokfiyatlarquery, "fiyatbaslik").size(), sonuc.size());
        // The update button must also leave the third row without PERAKENDE.
        bas(*form, "fiyatTanimGuncelleButton");   // nothing more to add
        QCOMPARE(o().sutun(sorgu, {{"s", id}}), sonuc);
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokfiyatlar where stokid=:s"), {{"s", baska}}).toInt(), 1);
    }

    // The stock search opens the card on its prices page, which completes the rows at once.
    void openedOnThePricesPage()
    {
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
        // Made through the registry by class name, as the stock search does, and shown only after
        // the opening page is set.
        std::unique_ptr<QWidget> form(FormRegistry::instance().create(QStringLiteral("Tstokekranform")));
        form->setProperty("acilissayfasi", int(Tstokekranform::Sayfa::Fiyatlar));
        form->show();
        QCOMPARE(bul<QTabWidget>(*form, "sayfalar")->currentWidget(), bul<QWidget>(*form, "fiyatSayfasi"));
        // The default rows exist right after show, with no click on the tab.
        QCOMPARE(o().sutun(QStringLiteral("select fiyatbaslik from stokfiyatlar where stokid=:s order by id"), {{"s", id}}),
                 (QStringList{"ALIŞ FİYATI 1", "SATIŞ FİYATI 1"}));
    }

    void thePriceFilter()
    {
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
        // A is of kind 1, and B and C are of kind 2.
        o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, tur) values (:s,'A',1),(:s,'B',2),(:s,'C',2)"),
                 {{"s", id}});
        auto form = ac();
        bul<QTabWidget>(*form, "sayfalar")->setCurrentWidget(bul<QWidget>(*form, "fiyatSayfasi"));
        auto* kutu = bul<QGroupBox>(*form, "fiyatGroup");
        // Kind 1 shows only A, and the group box title follows the filter text.
        filtre(*form, QStringLiteral("ALIŞ FİYATLARI"));
        QCOMPARE(satirlar(dm->stokfiyatlarquery, "fiyatbaslik"), QStringList{"A"});
        QCOMPARE(kutu->title(), QStringLiteral("ALIŞ FİYATLARI"));
        filtre(*form, QStringLiteral("SATIŞ FİYATLARI"));
        QCOMPARE(satirlar(dm->stokfiyatlarquery, "fiyatbaslik"), (QStringList{"B", "C"}));
        filtre(*form, QStringLiteral("TÜM FİYATLAR"));
        QCOMPARE(satirlar(dm->stokfiyatlarquery, "fiyatbaslik"), (QStringList{"A", "B", "C"}));
        // The filters add no rows here, since the card has rows of both kinds already.
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokfiyatlar")).toInt(), 3);
    }

    // Under a filter that shows nothing, only the titles the card lacks are added: its sales price
    // is not written a second time.
    void anEmptyFilterAddsOnlyWhatIsMissing()
    {
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
        // The card has only its sales price, with fiyat 9.
        o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, tur, fiyat) values (:s,'SATIŞ FİYATI 1',2,9)"),
                 {{"s", id}});
        auto form = ac();
        bul<QTabWidget>(*form, "sayfalar")->setCurrentWidget(bul<QWidget>(*form, "fiyatSayfasi"));
        // The purchase filter finds nothing, so only ALIŞ FİYATI 1 of kind 1 is appended after the
        // existing row.
        filtre(*form, QStringLiteral("ALIŞ FİYATLARI"));
        QCOMPARE(o().sutun(QStringLiteral("select concat(fiyatbaslik,':',tur) from stokfiyatlar order by id")),
                 (QStringList{"SATIŞ FİYATI 1:2", "ALIŞ FİYATI 1:1"}));
        QCOMPARE(satirlar(dm->stokfiyatlarquery, "fiyatbaslik"), QStringList{"ALIŞ FİYATI 1"});
    }

    // A price typed on the page belongs to the current card and to the kind the filter shows; a row
    // still being entered when the filter changes is kept with the new kind.
    void enteringAPrice()
    {
        // A first card is created so that prices must go to the located second card.
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
        const int id = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "y"}});
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('KOLİ')"));
        // An existing row of kind 2 with no price and no unit.
        o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, tur) values (:s,'VAR',2)"), {{"s", id}});
        auto form = ac();
        QVERIFY(dm->stokquery.locate(QStringLiteral("id"), id));
        bul<QTabWidget>(*form, "sayfalar")->setCurrentWidget(bul<QWidget>(*form, "fiyatSayfasi"));
        filtre(*form, QStringLiteral("SATIŞ FİYATLARI"));
        // ADET is always the first choice of the unit combo.
        QCOMPARE(bul<QComboBox>(*form, "fiyatBirimCombo")->itemText(0), QStringLiteral("ADET"));

        gezgin(*form, "fiyatNavigator", DataNavigator::Insert);
        yaz(bul<QLineEdit>(*form, "fiyatTanimiEdit"), QStringLiteral("İNDİRİMLİ"));
        bul<QDoubleSpinBox>(*form, "fiyatEdit")->setValue(12.5);
        yaz(bul<QComboBox>(*form, "fiyatBirimCombo")->lineEdit(), QStringLiteral("KOLİ"));
        // Posted under the sales filter, so the row is written with kind 2 and the located card's
        // id.
        gezgin(*form, "fiyatNavigator", DataNavigator::Post);

        gezgin(*form, "fiyatNavigator", DataNavigator::Insert);
        yaz(bul<QLineEdit>(*form, "fiyatTanimiEdit"), QStringLiteral("MALİYET"));
        // The row is still being inserted when the filter changes; it is kept and written with
        // kind 1.
        filtre(*form, QStringLiteral("ALIŞ FİYATLARI"));
        // Prices come back with four decimals (12.5000); Null price or unit shows as "-".
        QCOMPARE(o().sutun(QStringLiteral("select concat_ws('|', stokid, fiyatbaslik, coalesce(fiyat,'-'), coalesce(birim,'-'), tur)"
                                          " from stokfiyatlar order by id")),
                 (QStringList{QStringLiteral("%1|VAR|-|-|2").arg(id), QStringLiteral("%1|İNDİRİMLİ|12.5000|KOLİ|2").arg(id),
                              QStringLiteral("%1|MALİYET|-|-|1").arg(id)}));
        // The dataset now shows only the kind-1 row just kept.
        QCOMPARE(satirlar(dm->stokfiyatlarquery, "fiyatbaslik"), QStringList{"MALİYET"});
    }
};

// Creates the application the widgets need and runs every private slot in declaration order.
QTEST_MAIN(StokKartSayfalariTest)
#include "tst_stokkartsayfalari.moc"
