/*
 * Qt Test suite that drives the stock card form the way a user would and checks the list it shows,
 * the dialogs it raises and the rows it writes to the database. One StokOrtami environment is
 * built for the whole run; init clears it before each test, and each test seeds its own cards,
 * groups, units and movements through it. Each test opens a fresh form with ac(), types into
 * edits, picks combo entries and clicks buttons through the helpers below, then compares the codes
 * listed, the messages recorded by Dialogs and the database rows. Data-driven tests take their
 * rows from the matching _data function, and cleanup resets the shared barcode digit hook after
 * every test.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/renderedreport.h"
#include "platform/report/reportcomponent.h"
#include "platform/report/reportxml.h"
#include "stock/stocklistcolours.h"
#include "postings/postingretry.h"
#include "stock/stokekranform.h"
#include "tests/support/reportfixtures.h"
#include "tests/support/stokortami.h"

#include <optional>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {
// The text the search combos hold as their first entry; the search rows pass it to mean "any
// group" or "any unit", in contrast to an empty combo.
const QString Seciniz = QStringLiteral("SEÇİNİZ");

// Clicks a named push button, failing with the button's name when it is disabled, so a test never
// clicks a button the form has turned off.
void bas(QWidget& form, const char* dugme)
{
    auto* b = bul<QPushButton>(form, dugme);
    QVERIFY2(b->isEnabled(), dugme);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Text of a named line edit on the form.
QString metin(QWidget& form, const char* alan)
{
    return bul<QLineEdit>(form, alan)->text();
}

// The codes the list shows, in its order.
QStringList listedekiKodlar()
{
    // Reads stok_kodu from every record of stokquery, row by row, so the result follows the order
    // the list currently has (sorting or a new search changes it).
    QStringList kodlar;
    Dataset& stok = dm->stokquery;
    for (int r = 0; r < stok.recordCount(); ++r)
        kodlar << stok.valueAt(r, stok.fieldIndex(QStringLiteral("stok_kodu"))).toString();
    return kodlar;
}

// Picks an entry by its visible text and then emits activated by hand: setCurrentIndex alone does
// not emit activated, so without the emit any handler connected to it would not run.
void sec(QComboBox* combo, const QString& metin)
{
    const int i = combo->findText(metin);
    // An entry that is not in the combo fails the test with the missing text instead of choosing
    // index -1.
    QVERIFY2(i >= 0, qPrintable(metin));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// Twelve digits with their check digit.
QString ean(const QString& onIki)
{
    // Weights the twelve digits 1,3,1,3,… from the left and appends the digit that brings the sum
    // up to a multiple of ten. Example: "123456789012" sums to 92, so the check digit is (10 - 2)
    // % 10 = 8 and the result is "1234567890128".
    int toplam = 0;
    for (int i = 0; i < 12; ++i)
        toplam += onIki.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 handles a sum already divisible by ten: for "000000000000" the sum is 0 and
    // the check digit is 0, not 10.
    return onIki + QString::number((10 - toplam % 10) % 10);
}

// True when a thirteen-character barcode's weighted sum (1,3,… with the check digit at weight 1)
// is a multiple of ten. The text must hold at least thirteen characters, and each should be a
// digit.
bool ean13(const QString& barkod)
{
    int toplam = 0;
    for (int i = 0; i < 13; ++i)
        toplam += barkod.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return toplam % 10 == 0;
}
}

// Test class; each private slot is one test, and a slot with the _data suffix supplies the rows of
// the test of the same name.
class StokekranformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    // Shorthand for the environment; valid only between initTestCase and cleanupTestCase.
    StokOrtami& o() { return *ortam_; }

    // Builds and shows a new stock form; the caller owns it through the unique_ptr, so the form is
    // destroyed when the test function returns.
    std::unique_ptr<Tstokekranform> ac()
    {
        auto form = std::make_unique<Tstokekranform>();
        form->show();
        return form;
    }

private slots:
    // Runs once before all tests: creates the environment and stops the whole run, with its error
    // text, when it cannot be made ready.
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
    }
    // Runs before every test, so each one starts from the state temizle leaves, whatever the
    // previous test wrote.
    void init() { o().temizle(); }
    void cleanup()
    {
        // The digit generator is static, so a test that replaces it (aBarcodeInUseIsDrawnAgain)
        // would otherwise steer every later draw; an empty function puts it back to its default.
        Tstokekranform::rakamUret = {};
        // Fails the test when Dialogs still holds questions that were left unanswered, so a test
        // that expected a box that never appeared does not pass silently.
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    // Thirty live-or-deleted cards: every tenth one (STK10, STK20, STK30) is deleted, which leaves
    // 27 live cards, of which the form loads 25.
    void opensOnTwentyFiveCardsThatAreNotDeleted()
    {
        // i % 10 == 0 marks cards 10, 20 and 30 as deleted.
        for (int i = 1; i <= 30; ++i)
            o().kart({{"stok_kodu", QStringLiteral("STK%1").arg(i)}, {"stok_adi", QStringLiteral("Ürün %1").arg(i)},
                      {"silindi", i % 10 == 0 ? 1 : 0}});
        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Stok Kartı"));
        QCOMPARE(dm->stokquery.recordCount(), 25);
        for (const QString& kod : listedekiKodlar())
            QVERIFY2(!QSet<QString>({"STK10", "STK20", "STK30"}).contains(kod), qPrintable(kod));
        auto* sayfalar = bul<QTabWidget>(*form, "sayfalar");
        for (int i = 0; i < sayfalar->count(); ++i)
            QVERIFY(sayfalar->isTabVisible(i));
        QVERIFY(bul<QPushButton>(*form, "duzenleButton")->isEnabled());
        QVERIFY(!bul<QPushButton>(*form, "kaydetButton")->isEnabled());
    }

    // With no cards at all, only "new card" is enabled and the price tab is hidden.
    void anEmptyListOffersOnlyANewCard()
    {
        auto form = ac();
        QVERIFY(bul<QPushButton>(*form, "yeniKayitButton")->isEnabled());
        for (const char* b : {"duzenleButton", "silButton", "kaydetButton", "iptalButton", "yeniGirisButton",
                              "yeniCikisButton", "stokSilButton"})
            QVERIFY2(!bul<QPushButton>(*form, b)->isEnabled(), b);
        auto* sayfalar = bul<QTabWidget>(*form, "sayfalar");
        QCOMPARE(sayfalar->isTabVisible(sayfalar->indexOf(bul<QWidget>(*form, "fiyatSayfasi"))), false);
    }

    // Seeds come from search(): STK1 (MUTFAK, ADET, 10, barcode 8690001), STK2 (GIDA, KG, 25,
    // second barcode 8690002), STK3 (no group, ADET, 40, fifth barcode 8690001999), STK4 like STK1
    // but deleted, and STK5 (HIRDAVAT, no unit, 10.5). Each row lists the codes expected, sorted.
    void search_data()
    {
        QTest::addColumn<QString>("barkod");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("grup");   // "" leaves the combo as filled: empty
        QTest::addColumn<QString>("birim");
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("ust");
        QTest::addColumn<QStringList>("kodlar");
        const QString s = Seciniz;
        // With both combos left empty, cards whose group or unit is Null drop out: STK3 has no
        // group and STK5 no unit, leaving STK1 and STK2.
        QTest::newRow("nothing filled: Null group or unit left out") << "" << "" << "" << "" << "" << "" << ""
                                                                     << QStringList{"STK1", "STK2"};
        QTest::newRow("SEÇİNİZ: every card that is not deleted")
            << "" << "" << "" << s << s << "" << "" << QStringList{"STK1", "STK2", "STK3", "STK5"};
        // "8690001" matches STK1's first barcode and, as a fragment, STK3's fifth one; STK4
        // carries it too but is deleted.
        QTest::newRow("barcode fragment through any column")
            << "8690001" << "" << "" << s << s << "" << "" << QStringList{"STK1", "STK3"};
        QTest::newRow("barcode and group") << "8690001" << "" << "" << "MUTFAK" << s << "" << ""
                                           << QStringList{"STK1"};
        QTest::newRow("second barcode") << "0002" << "" << "" << s << s << "" << "" << QStringList{"STK2"};
        // Lower-case "çay" must match "Çay Bardağı" and "Çaydanlık", so the comparison folds
        // Turkish capitals.
        QTest::newRow("name in Turkish lower case") << "" << "" << "çay" << s << s << "" << ""
                                                    << QStringList{"STK1", "STK3"};
        QTest::newRow("name holding a double quote")
            << "" << "" << "Vida 5\"" << s << s << "" << "" << QStringList{"STK5"};
        // The quotes and comment marks are searched as plain name text, so they match no name
        // rather than every card.
        QTest::newRow("an injection attempt finds nothing")
            << "" << "" << "' or 1=1 --" << s << s << "" << "" << QStringList{};
        QTest::newRow("code fragment") << "" << "TK2" << "" << s << s << "" << "" << QStringList{"STK2"};
        QTest::newRow("group fragment") << "" << "" << "" << "MUT" << s << "" << "" << QStringList{"STK1"};
        QTest::newRow("unit") << "" << "" << "" << s << "KG" << "" << "" << QStringList{"STK2"};
        // Both ends are exclusive: 10 to 40 keeps STK2 (25) and STK5 (10.5) but not STK1 (10) or
        // STK3 (40). Amounts use a comma for decimals.
        QTest::newRow("price range, both ends open") << "" << "" << "" << s << s << "10" << "40"
                                                     << QStringList{"STK2", "STK5"};
        // From 10,25 only: STK2 (25), STK3 (40) and STK5 (10.5) are above it, STK1 (10) is not.
        QTest::newRow("price from with decimals") << "" << "" << "" << s << s << "10,25" << ""
                                                  << QStringList{"STK2", "STK3", "STK5"};
        // Up to 10,5 only: STK1 (10) is below it, while STK5 at exactly 10.5 is left out.
        QTest::newRow("price to only") << "" << "" << "" << s << s << "" << "10,5" << QStringList{"STK1"};
    }
    void search()
    {
        QFETCH(QString, barkod);
        QFETCH(QString, kod);
        QFETCH(QString, ad);
        QFETCH(QString, grup);
        QFETCH(QString, birim);
        QFETCH(QString, alt);
        QFETCH(QString, ust);
        QFETCH(QStringList, kodlar);
        // Groups with ustgrup 0 are main groups, so all three appear in the search group combo.
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('MUTFAK',0),('GIDA',0),('HIRDAVAT',0)"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('ADET'),('KG')"));
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Çay Bardağı"}, {"barkodno", "8690001"}, {"grubu", "MUTFAK"},
                  {"birim", "ADET"}, {"satisfiyati", "10"}});
        o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "Şeker"}, {"barkodno2", "8690002"}, {"grubu", "GIDA"},
                  {"birim", "KG"}, {"satisfiyati", "25"}});
        o().kart({{"stok_kodu", "STK3"}, {"stok_adi", "Çaydanlık"}, {"barkodno5", "8690001999"}, {"birim", "ADET"},
                  {"satisfiyati", "40"}});
        o().kart({{"stok_kodu", "STK4"}, {"stok_adi", "Çay Kaşığı"}, {"barkodno", "8690001"}, {"grubu", "MUTFAK"},
                  {"birim", "ADET"}, {"satisfiyati", "5"}, {"silindi", 1}});
        // The stored price "10.5" uses a point, while the form's range edits take a comma.
        o().kart({{"stok_kodu", "STK5"}, {"stok_adi", "Vida 5\" uzun"}, {"grubu", "HIRDAVAT"}, {"satisfiyati", "10.5"}});

        auto form = ac();
        yaz(bul<QLineEdit>(*form, "sorguBarkodEdit"), barkod);
        yaz(bul<QLineEdit>(*form, "sorguKodEdit"), kod);
        yaz(bul<QLineEdit>(*form, "sorguAdEdit"), ad);
        // An empty grup leaves the combo as the form filled it, which is empty text, not SEÇİNİZ.
        if (!grup.isEmpty())
            bul<QComboBox>(*form, "sorguGrupCombo")->setCurrentText(grup);
        if (!birim.isEmpty())
            bul<QComboBox>(*form, "sorguBirimCombo")->setCurrentText(birim);
        yaz(bul<QLineEdit>(*form, "fiyatAltEdit"), alt);
        yaz(bul<QLineEdit>(*form, "fiyatUstEdit"), ust);
        // The list order is not part of the rule, so the found codes are sorted before comparing;
        // no dialog may appear for any row.
        bas(*form, "stokSorgulaButton");

        QStringList bulunan = listedekiKodlar();
        bulunan.sort();
        QCOMPARE(bulunan, kodlar);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Checks how the search combos are filled: no entry selected, SEÇİNİZ first, then values from
    // the tables.
    void theSearchCombosStartEmptyWithSecinizFirst()
    {
        // BARDAK has ustgrup 1, so it is a subgroup and stays out of the combo; the count 2 is
        // SEÇİNİZ plus MUTFAK.
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('MUTFAK',0),('BARDAK',1)"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('ADET')"));
        auto form = ac();
        auto* grup = bul<QComboBox>(*form, "sorguGrupCombo");
        QCOMPARE(grup->currentText(), QString());
        QCOMPARE(grup->itemText(0), Seciniz);
        QCOMPARE(grup->count(), 2);   // main groups only
        QCOMPARE(bul<QComboBox>(*form, "sorguBirimCombo")->itemText(1), QStringLiteral("ADET"));
    }

    // Only the key filter's characters reach the price range; a text that is not an amount is refused.
    void aPriceRangeThatIsNotANumberIsRefused()
    {
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Çay"}});
        auto form = ac();
        auto* alt = bul<QLineEdit>(*form, "fiyatAltEdit");
        // The letter in "1a2,5" is dropped while typing, leaving "12,5".
        yaz(alt, QStringLiteral("1a2,5"));
        QCOMPARE(alt->text(), QStringLiteral("12,5"));
        // "1,2,3" gets past the key filter character by character but is no amount, so the search
        // shows one error box and the list keeps STK1.
        yaz(alt, QStringLiteral("1,2,3"));
        bas(*form, "stokSorgulaButton");
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QCOMPARE(listedekiKodlar(), QStringList{"STK1"});
    }

    // Leaving the name edit searches only when it holds text.
    void leavingASearchEditWithTextSearches()
    {
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Çay"}, {"grubu", "G"}, {"birim", "ADET"}});
        o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "Şeker"}, {"grubu", "G"}, {"birim", "ADET"}});
        auto form = ac();
        auto* ad = bul<QLineEdit>(*form, "sorguAdEdit");
        // Leaving the empty edit runs nothing, so both cards stay listed.
        ayril(ad, bul<QLineEdit>(*form, "fiyatAltEdit"));
        QCOMPARE(listedekiKodlar().size(), 2);   // empty: nothing ran
        yaz(ad, QStringLiteral("şek"));
        ayril(ad, bul<QLineEdit>(*form, "fiyatAltEdit"));
        QCOMPARE(listedekiKodlar(), QStringList{"STK2"});
    }

    // The server sorts the whole result; the form's own 25 lose their limit.
    void aColumnHeaderSortsTheWholeResult()
    {
        // Codes are zero-padded (K01…K30) so that text order and number order agree and the first
        // and last codes are easy to predict.
        for (int i = 1; i <= 30; ++i)
            o().kart({{"stok_kodu", QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'))}, {"stok_adi", "x"}});
        auto form = ac();
        auto* grid = bul<DataGrid>(*form, "stokGrid");
        // Column 2 is the code column; the header text confirms it before the clicks.
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Stok kodu"));
        // The first click sorts descending: the count rising from 25 to 30 shows the whole result
        // was sorted, not just the 25 loaded rows.
        emit grid->horizontalHeader()->sectionClicked(2);
        QCOMPARE(dm->stokquery.recordCount(), 30);
        QCOMPARE(listedekiKodlar().first(), QStringLiteral("K30"));
        // A second click on the same header reverses the order to ascending.
        emit grid->horizontalHeader()->sectionClicked(2);
        QCOMPARE(listedekiKodlar().first(), QStringLiteral("K01"));
        QCOMPARE(listedekiKodlar().last(), QStringLiteral("K30"));
    }

    // Rule rows: a quantity at or below the minimum gets a black background, one above it dark
    // green, and an empty or non-numeric minimum gives no colour. Both values use "." for
    // thousands and "," for decimals.
    void rowColours_data()
    {
        QTest::addColumn<QString>("adet");
        QTest::addColumn<QString>("kritik");
        QTest::addColumn<QString>("zemin");   // "" for the default colours
        QTest::newRow("negative, minimum 0") << "-3" << "0" << "black";
        QTest::newRow("at the minimum") << "5" << "5" << "black";
        QTest::newRow("above the minimum") << "6" << "5" << "green";
        // "1.200" reads as 1200, well above 5.
        QTest::newRow("thousands point") << "1.200" << "5" << "green";
        QTest::newRow("a fraction under the minimum") << "4,5" << "5" << "black";
        QTest::newRow("a fraction over the minimum") << "5,5" << "5" << "green";
        QTest::newRow("a fractional minimum") << "5" << "5,5" << "black";
        // "1.234,5" reads as 1234.5, above 999.
        QTest::newRow("grouped with a fraction") << "1.234,5" << "999" << "green";
        QTest::newRow("no minimum") << "6" << "" << "";
        // A minimum that is not a number gives no colour at all, not black.
        QTest::newRow("minimum not a number") << "6" << "beş" << "";
    }
    void rowColours()
    {
        QFETCH(QString, adet);
        QFETCH(QString, kritik);
        QFETCH(QString, zemin);
        // stoklisterengi returns nothing when the row keeps the default colours; otherwise its
        // text colour is always white and only the background varies.
        const std::optional<RowColour> renk = stoklisterengi(adet, kritik);
        QCOMPARE(renk.has_value(), !zemin.isEmpty());
        if (!renk)
            return;
        QCOMPARE(renk->yazi, QColor(Qt::white));
        QCOMPARE(renk->zemin, zemin == QLatin1String("black") ? QColor(Qt::black) : QColor(Qt::darkGreen));
    }

    // The list paints its rows by that rule (the current row shows the selection instead).
    void theCardListPaintsItsRows()
    {
        // STK0 is expected to be the current row, whose selection colour hides the rule, so it is
        // never sampled.
        o().kart({{"stok_kodu", "STK0"}, {"stok_adi", "seçili"}, {"adet", 1}, {"minseviye", "0"}});
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "az"}, {"adet", 2}, {"minseviye", "5"}});
        o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "çok"}, {"adet", 9}, {"minseviye", "5"}});
        o().kart({{"stok_kodu", "STK3"}, {"stok_adi", "sınırsız"}, {"adet", 9}});
        o().kart({{"stok_kodu", "STK4"}, {"stok_adi", "yarım az"}, {"adet", "4.5"}, {"minseviye", "5"}});
        o().kart({{"stok_kodu", "STK5"}, {"stok_adi", "yarım çok"}, {"adet", "5.5"}, {"minseviye", "5"}});
        auto form = ac();
        // The size and column width keep every row and column 0 visible, so each row has pixels to
        // grab.
        form->resize(1400, 900);
        auto* grid = bul<DataGrid>(*form, "stokGrid");
        grid->setColumnWidth(0, 80);
        const QImage resim = grid->viewport()->grab().toImage();
        // Samples the pixel two points inside the top-left corner of a row's column-0 cell, where
        // the background shows rather than the text.
        const auto zemin = [&](int satir) {
            const QRect r = grid->visualRect(grid->model()->index(satir, 0));
            return QColor(resim.pixel(r.left() + 2, r.top() + 2));
        };
        // Row indexes are taken from the list order, since the list may not hold the cards in
        // insertion order.
        QStringList sira = listedekiKodlar();
        QCOMPARE(zemin(int(sira.indexOf("STK1"))), QColor(Qt::black));
        QCOMPARE(zemin(int(sira.indexOf("STK2"))), QColor(Qt::darkGreen));
        // STK3 has no minimum, so it must have neither rule colour.
        QVERIFY(zemin(int(sira.indexOf("STK3"))) != QColor(Qt::darkGreen) && zemin(int(sira.indexOf("STK3"))) != QColor(Qt::black));
        // A quantity keeps its fraction on the screen and in the comparison.
        QCOMPARE(zemin(int(sira.indexOf("STK4"))), QColor(Qt::black));
        QCOMPARE(zemin(int(sira.indexOf("STK5"))), QColor(Qt::darkGreen));
        // Column 7 is the quantity column; the header check guards the hard-coded index.
        const int adetSutunu = 7;
        QCOMPARE(grid->model()->headerData(adetSutunu, Qt::Horizontal).toString(), QStringLiteral("Adet"));
        // Stored 4.5 is shown as "4,5" with its fraction, and a whole 9 without decimals.
        QCOMPARE(grid->model()->index(int(sira.indexOf("STK4")), adetSutunu).data().toString(), QStringLiteral("4,5"));
        QCOMPARE(grid->model()->index(int(sira.indexOf("STK2")), adetSutunu).data().toString(), QStringLiteral("9"));
    }

    // The prefix (key stokkod, default STK) and first number (key stokkodbas, default 0001) come
    // from the Program section of the ini file. The proposal is one past the highest number after
    // the prefix, compared in text order, with taken codes stepped over and the number cut to six
    // digits.
    void numbering_data()
    {
        QTest::addColumn<QString>("onek");      // "" leaves the key out: "STK"
        QTest::addColumn<QString>("ilkNumara"); // "" leaves the key out: "0001"
        QTest::addColumn<QStringList>("kodlar"); // a leading "-" marks a deleted card
        QTest::addColumn<QString>("oneri");
        // No card: 0001 plus one gives STK2.
        QTest::newRow("no card yet: the first number plus one") << "" << "" << QStringList{} << "STK2";
        QTest::newRow("first number with its zeros") << "" << "0041" << QStringList{} << "STK42";
        QTest::newRow("not padded") << "" << "" << QStringList{"STK41"} << "STK42";
        // As text, "STK9" sorts after "STK15", so 9 is the highest and the proposal is STK10.
        QTest::newRow("the highest in text order: 9 outranks 15") << "" << "" << QStringList{"STK9", "STK15"} << "STK10";
        QTest::newRow("9 and 10: the taken 10 is stepped over") << "" << "" << QStringList{"STK9", "STK10"} << "STK11";
        QTest::newRow("deleted cards count for the highest") << "" << "" << QStringList{"STK3", "-STK5"} << "STK6";
        // The code check refuses a deleted card's code, so the proposal never offers one.
        QTest::newRow("a code only a deleted card holds is stepped over") << "" << "" << QStringList{"STK9", "-STK10"} << "STK11";
        QTest::newRow("the prefix anywhere in the code") << "" << "" << QStringList{"STK4", "ESKİSTK80", "XSTK9"} << "STK5";
        QTest::newRow("codes that are not prefix and digits are ignored")
            << "" << "" << QStringList{"STK3", "STK12B", "XSTK99", "STKA12"} << "STK4";
        QTest::newRow("prefix in another letter case") << "" << "" << QStringList{"stk8"} << "STK9";
        QTest::newRow("a longer prefix") << "URUN-" << "" << QStringList{"URUN-7", "STK50"} << "URUN-8";
        QTest::newRow("a one-letter prefix") << "U" << "" << QStringList{"U19", "UX3"} << "U20";
        // The highest is 1234567; the next number, 1234568, is cut to its first six digits, giving
        // STK123456.
        QTest::newRow("seven digits are cut to six") << "" << "" << QStringList{"STK1234567"} << "STK123456";
        // STK123456 is already taken, so the proposal moves on to STK123457.
        QTest::newRow("a cut code that is taken is stepped over")
            << "" << "" << QStringList{"STK1234567", "STK123456"} << "STK123457";
        // A first number of -1 would give 0, and the row expects STK1 instead.
        QTest::newRow("a negative first number never proposes 0") << "" << "-1" << QStringList{} << "STK1";
        // 9223372036854775806 plus one still fits in 64 bits; cut to six digits it gives 922337.
        QTest::newRow("64-bit numbers") << "" << "" << QStringList{"STK9223372036854775806"} << "STK922337";
    }
    void numbering()
    {
        QFETCH(QString, onek);
        QFETCH(QString, ilkNumara);
        QFETCH(QStringList, kodlar);
        QFETCH(QString, oneri);
        // A key is written only when the row sets it, so empty rows test the defaults.
        if (!onek.isEmpty())
            o().ini().writeString(QStringLiteral("Program"), QStringLiteral("stokkod"), onek);
        if (!ilkNumara.isEmpty())
            o().ini().writeString(QStringLiteral("Program"), QStringLiteral("stokkodbas"), ilkNumara);
        // A leading "-" in a row's code stands for a deleted card and is stripped before the card
        // is stored.
        for (QString kod : kodlar) {
            const bool silindi = kod.startsWith(QLatin1Char('-'));
            o().kart({{"stok_kodu", silindi ? kod.mid(1) : kod}, {"stok_adi", "x"}, {"silindi", silindi ? 1 : 0}});
        }
        auto form = ac();
        bas(*form, "yeniKayitButton");
        QCOMPARE(metin(*form, "stokKoduEdit"), oneri);
        // A new card also starts with VAT 18, and numbering raises no dialog.
        QCOMPARE(metin(*form, "kdvEdit"), QStringLiteral("18"));
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void numberingStopsWhenNoNumberIsLeft()
    {
        // 9223372036854775807 is the largest signed 64-bit value, so no next number fits; the code
        // stays empty and exactly one message explains why.
        o().kart({{"stok_kodu", "STK9223372036854775807"}, {"stok_adi", "x"}});
        auto form = ac();
        bas(*form, "yeniKayitButton");
        QCOMPARE(metin(*form, "stokKoduEdit"), QString());
        QCOMPARE(mesajlar().size(), 1);
        QVERIFY(mesajlar().first().startsWith(QStringLiteral("Yeni stok kodu üretilemedi")));
    }

    // A first number that is not a number shows an error box and leaves the code empty.
    void aFirstNumberThatIsNotANumberShowsTheErrorBox()
    {
        o().ini().writeString(QStringLiteral("Program"), QStringLiteral("stokkodbas"), QStringLiteral("A1"));
        auto form = ac();
        bas(*form, "yeniKayitButton");
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QCOMPARE(metin(*form, "stokKoduEdit"), QString());
    }

    // Leaving the code edit with a code another card carries (a deleted one too) proposes a new one;
    // while editing, the card's own code is no clash.
    void aTakenCodeIsReplacedOnLeavingTheEdit()
    {
        // STK7 is live and ESKİ1 is deleted; a deleted card's code still counts as taken.
        const int id = o().kart({{"stok_kodu", "STK7"}, {"stok_adi", "var"}});
        o().kart({{"stok_kodu", "ESKİ1"}, {"stok_adi", "silinmiş"}, {"silindi", 1}});
        auto form = ac();
        auto* kod = bul<QLineEdit>(*form, "stokKoduEdit");
        bas(*form, "yeniKayitButton");
        QCOMPARE(kod->text(), QStringLiteral("STK8"));
        // Typing the deleted card's code and leaving the edit brings the documented message and
        // puts the proposal STK8 back.
        yaz(kod, QStringLiteral("ESKİ1"));
        ayril(kod, bul<QLineEdit>(*form, "stokAdiEdit"));
        QCOMPARE(mesajlar(), QStringList{"Bu Stok Kodu Sistemde Başka Bir Stokta Mevcuttur "});
        QCOMPARE(kod->text(), QStringLiteral("STK8"));

        Dialogs::clearShown();
        // Cancel returns to browsing; locate makes STK7 the current card before editing it.
        bas(*form, "iptalButton");
        QVERIFY(dm->stokquery.locate(QStringLiteral("id"), id));
        bas(*form, "duzenleButton");
        // Leaving the edit with the card's own unchanged code is no clash: no message, and the
        // code stays.
        ayril(kod, bul<QLineEdit>(*form, "stokAdiEdit"));
        QVERIFY(mesajlar().isEmpty());
        QCOMPARE(kod->text(), QStringLiteral("STK7"));
    }

    // The proposal, leaving the code edit and "Kaydet" follow one rule: a code another card holds, live or
    // deleted, is refused with the documented message and replaced by the proposal, which the same check
    // then accepts (no endless round of refusals); a card keeps a code it carries that a deleted card
    // shares. STK9 is the highest code, so STK10 comes next, but a deleted card holds it.
    void theCodeCheckIsOneRule_data()
    {
        QTest::addColumn<QString>("edited");   // the code of the live card being edited; empty: a new card
        QTest::addColumn<QString>("typed");    // empty: the proposal kept
        QTest::addColumn<bool>("onSave");      // checked by "Kaydet" alone, without leaving the edit
        QTest::addColumn<bool>("refused");
        // Each case runs twice: once checked by leaving the code edit, once by "Kaydet" alone.
        for (const bool onSave : {false, true}) {
            const char* how = onSave ? "Kaydet" : "leaving the edit";
            QTest::addRow("new card, the proposal, %s", how) << "" << "" << onSave << false;
            QTest::addRow("new card, a deleted card's code, %s", how) << "" << "STK10" << onSave << true;
            QTest::addRow("new card, a live card's code, %s", how) << "" << "STK9" << onSave << true;
            QTest::addRow("new card, letter case differs, %s", how) << "" << "stk9" << onSave << true;
            QTest::addRow("new card, a free code, %s", how) << "" << "YENİ1" << onSave << false;
            QTest::addRow("edited card, a deleted card's code, %s", how) << "STK9" << "STK10" << onSave << true;
            QTest::addRow("edited card, its own code, %s", how) << "STK9" << "STK9" << onSave << false;
            QTest::addRow("edited card, its own code a deleted card shares, %s", how) << "ESKİ" << "ESKİ" << onSave << false;
        }
    }
    void theCodeCheckIsOneRule()
    {
        QFETCH(QString, edited);
        QFETCH(QString, typed);
        QFETCH(bool, onSave);
        QFETCH(bool, refused);
        // A deleted ESKİ beside a live ESKİ lets the last case check that a live card keeps a code
        // it shares with a deleted one.
        o().kart({{"stok_kodu", "ESKİ"}, {"stok_adi", "silinmiş"}, {"silindi", 1}});
        const int dokuz = o().kart({{"stok_kodu", "STK9"}, {"stok_adi", "dokuz"}, {"kdvorani", "18"}});
        const int eski = o().kart({{"stok_kodu", "ESKİ"}, {"stok_adi", "eski"}, {"kdvorani", "18"}});
        // STK10 exists only as a deleted card, which is why the proposal is STK11 and not STK10.
        o().kart({{"stok_kodu", "STK10"}, {"stok_adi", "silinmiş"}, {"silindi", 1}});
        auto form = ac();
        auto* kod = bul<QLineEdit>(*form, "stokKoduEdit");
        auto* ad = bul<QLineEdit>(*form, "stokAdiEdit");
        if (edited.isEmpty()) {
            bas(*form, "yeniKayitButton");
            QCOMPARE(kod->text(), QStringLiteral("STK11"));
        } else {
            // For an edit, the live card is made current before "Düzenle"; the deleted ESKİ is not
            // the one chosen.
            QVERIFY(dm->stokquery.locate(QStringLiteral("id"), edited == QLatin1String("STK9") ? dokuz : eski));
            bas(*form, "duzenleButton");
        }
        yaz(ad, QStringLiteral("Kalem"));
        if (!typed.isEmpty())
            yaz(kod, typed);
        // The code as typed is captured before the check, which may replace it.
        const QString kept = kod->text();
        if (onSave)
            bas(*form, "kaydetButton");
        else
            ayril(kod, ad);

        // Each card as code|name|deleted flag, in insertion order.
        const auto kartlar = [this] {
            return o().sutun(QStringLiteral("select concat(stok_kodu, '|', stok_adi, '|', silindi) from stokkartlar order by id"));
        };
        // Accepted: after leaving the edit the test still has to press "Kaydet"; the save must
        // raise nothing, return to browsing and store the kept code with the new name, live.
        if (!refused) {
            if (!onSave)
                bas(*form, "kaydetButton");
            QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(mesajlar().join(QLatin1Char('\n'))));
            QVERIFY(!bul<QPushButton>(*form, "kaydetButton")->isEnabled());
            QVERIFY(kartlar().contains(kept + QStringLiteral("|Kalem|0")));
            return;
        }
        // Refused once, whichever way it was met; the card stays in edit with the proposal, which leaving
        // the edit again and "Kaydet" accept.
        QCOMPARE(mesajlar(), QStringList{"Bu Stok Kodu Sistemde Başka Bir Stokta Mevcuttur "});
        QCOMPARE(kod->text(), QStringLiteral("STK11"));
        QVERIFY(bul<QPushButton>(*form, "kaydetButton")->isEnabled());
        QVERIFY(!kartlar().join(QLatin1Char(',')).contains(QStringLiteral("Kalem")));
        Dialogs::clearShown();
        // The proposal must pass both checks, so a refusal cannot repeat forever.
        ayril(kod, ad);
        bas(*form, "kaydetButton");
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(mesajlar().join(QLatin1Char('\n'))));
        QVERIFY(kartlar().contains(QStringLiteral("STK11|Kalem|0")));
    }

    // Another workstation saves the proposed code between the check and the insert: the unique key of
    // live codes refuses it, and the card is refused as the check refuses it, never with the server's words.
    void aCodeSavedMeanwhileIsRefusedAsTheCheckRefusesIt()
    {
        // Empty table, so the proposal is STK2.
        auto form = ac();
        auto* kod = bul<QLineEdit>(*form, "stokKoduEdit");
        bas(*form, "yeniKayitButton");
        QCOMPARE(kod->text(), QStringLiteral("STK2"));
        yaz(bul<QLineEdit>(*form, "stokAdiEdit"), QStringLiteral("Kalem"));
        // The other workstation's card, saved after the check: a trigger refuses this insert as the unique
        // key refuses a second live STK2 (a trigger cannot write the table it stands on).
        o().exec(QStringLiteral("create trigger ariza before insert on stokkartlar for each row signal sqlstate '23000'"
                                " set mysql_errno = 1062, message_text = 'Duplicate entry ''STK2'' for key ''ux_stokkartlar_canli_stok_kodu'''"));
        // The scope guard drops the trigger even when a check fails early, so it cannot break
        // later tests.
        const auto baskaIstasyon = qScopeGuard([this] { o().exec(QStringLiteral("drop trigger if exists ariza")); });
        bas(*form, "kaydetButton");
        // The form turns the server error into the check's own message, not the server's text.
        QCOMPARE(mesajlar(), QStringList{"Bu Stok Kodu Sistemde Başka Bir Stokta Mevcuttur "});
        QCOMPARE(kod->text(), QStringLiteral("STK2"));   // the next free code: the trigger holds none
        QVERIFY(bul<QPushButton>(*form, "kaydetButton")->isEnabled());
        // Nothing was written.
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokkartlar")).toInt(), 0);
    }

    void generatedBarcodesAreEan13()
    {
        auto form = ac();
        bas(*form, "yeniKayitButton");
        auto* barkod = bul<QLineEdit>(*form, "barkodNoEdit");
        // Each draw is 869, nine digits from 0 to 8, then any check digit.
        static const QRegularExpression bicim(QStringLiteral("^869[0-8]{9}[0-9]$"));
        // Two hundred draws give the random generator room to produce a wrong pattern or checksum.
        for (int i = 0; i < 200; ++i) {
            bas(*form, "barkodOlusturButton");
            QVERIFY2(bicim.match(barkod->text()).hasMatch(), qPrintable(barkod->text()));
            QVERIFY2(ean13(barkod->text()), qPrintable(barkod->text()));
        }
    }

    // A drawn barcode that a card already carries is drawn again; a deleted card's does not count,
    // and nine zeros are never used.
    void aBarcodeInUseIsDrawnAgain()
    {
        o().kart({{"stok_kodu", "A"}, {"stok_adi", "a"}, {"barkodno", ean("869111111111")}});
        o().kart({{"stok_kodu", "B"}, {"stok_adi", "b"}, {"barkodno", ean("869222222222")}, {"silindi", 1}});
        // The hooked generator returns nine 0s, then nine 1s, then nine 2s, one digit per call,
        // wrapping round after 27.
        const QString rakamlar = QStringLiteral("000000000") + QStringLiteral("111111111") + QStringLiteral("222222222");
        int sira = 0;
        // Draw one gives nine zeros, which are never used; draw two gives 869111111111 plus its
        // check digit, which live card A carries; draw three gives 869222222222, whose only holder
        // B is deleted, so it is kept.
        Tstokekranform::rakamUret = [&] { return rakamlar.at(sira++ % rakamlar.size()).digitValue(); };
        auto form = ac();
        bas(*form, "yeniKayitButton");
        bas(*form, "barkodOlusturButton");
        QCOMPARE(metin(*form, "barkodNoEdit"), ean("869222222222"));
        // 27 calls is three draws of nine digits each.
        QCOMPARE(sira, 27);
    }

    void saveANewCard()
    {
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('GIDA',0)"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('KG')"));
        o().exec(QStringLiteral("insert into markalar (markaadi) values ('Çaykur')"));
        auto form = ac();
        bas(*form, "yeniKayitButton");
        yaz(bul<QLineEdit>(*form, "barkodNoEdit"), QStringLiteral("8690000000019"));
        // Pressed before the third barcode edit is filled.
        bas(*form, "cokluBarkodButton");
        yaz(bul<QLineEdit>(*form, "barkodNo3Edit"), QStringLiteral("ÇİFT-3"));
        yaz(bul<QLineEdit>(*form, "stokAdiEdit"), QStringLiteral("Rize Çayı 1\" paket"));
        sec(bul<QComboBox>(*form, "grubuCombo"), QStringLiteral("GIDA"));
        sec(bul<QComboBox>(*form, "birimCombo"), QStringLiteral("KG"));
        sec(bul<QComboBox>(*form, "markaCombo"), QStringLiteral("Çaykur"));
        yaz(bul<QLineEdit>(*form, "kdvEdit"), QStringLiteral("8"));
        yaz(bul<QLineEdit>(*form, "rafEdit"), QStringLiteral("A1"));
        yaz(bul<QLineEdit>(*form, "minSeviyeEdit"), QStringLiteral("3"));
        bul<QComboBox>(*form, "kdvDurumCombo")->setCurrentText(QStringLiteral("HARİÇ"));
        bul<QDateEdit>(*form, "grntBasDate")->setDate(QDate(2024, 3, 5));
        // aktif and eksiUyar are checked so the saved state and warning flags are 1.
        bul<QRadioButton>(*form, "aktifRadio")->setChecked(true);
        bul<QRadioButton>(*form, "eksiUyarRadio")->setChecked(true);
        bas(*form, "kaydetButton");

        QVERIFY(Dialogs::shown().isEmpty());
        const QVariantMap id{{"k", "STK2"}};
        // concat_ws drops NULLs, while coalesce turns a NULL feature text into "-"; the empty
        // field expected means the feature text was stored as an empty string. The last value
        // compares the creation date with today.
        QCOMPARE(o().sutun(QStringLiteral("select concat_ws('|', barkodno, barkodno3, stok_adi, grubu, birim, marka, kdvorani,"
                                          " kdvdurum, raf, minseviye, grnt_bas, grnt_sur, stokuyari, stokdurumu, hizliurun,"
                                          " webgorunum, coalesce(ozelliktanimi,'-'), adet, silindi, kayittarih = curdate())"
                                          " from stokkartlar where stok_kodu=:k"),
                           id),
                 QStringList{"8690000000019|ÇİFT-3|Rize Çayı 1\" paket|GIDA|KG|Çaykur|8|HARİÇ|A1|3|2024-03-05|1|1|1|0|0||0.000|0|1"});
        // The new card is the current one, browsing again, with its price rows.
        QCOMPARE(dm->stokquery.value(QStringLiteral("stok_kodu")).toString(), QStringLiteral("STK2"));
        // After saving, the form is browsing again and the search group is usable.
        QVERIFY(!bul<QPushButton>(*form, "kaydetButton")->isEnabled());
        QVERIFY(bul<QWidget>(*form, "sorgulamaGroup")->isEnabled());
        // The new card gets two price rows: purchase price 1 of type 1 and sale price 1 of type 2.
        QCOMPARE(o().sutun(QStringLiteral("select concat(fiyatbaslik,'/',tur) from stokfiyatlar order by id")),
                 (QStringList{"ALIŞ FİYATI 1/1", "SATIŞ FİYATI 1/2"}));
    }

    // Two ways for the price rows to fail: a trigger rejects them, or another connection holds
    // locks on their place.
    void aNewCardAndItsPricesAreOnePosting_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("a price row refused") << "trigger";
        QTest::newRow("the price rows' place held at another workstation") << "lock";
    }
    // A new card and its price rows are saved together or not at all: when a price row cannot be written
    // the card is not saved either, the error box says so, and the card stays open to be saved again.
    void aNewCardAndItsPricesAreOnePosting()
    {
        QFETCH(QString, fault);
        // A second connection plays the other workstation; its transaction holds the lock.
        QSqlDatabase other = o().db().connect(QStringLiteral("tutan"));
        QSqlQuery hold(other);
        // Cleanup runs however the test ends: it ends the holding transaction, drops the trigger
        // and resets the lock wait of the form's connection.
        const auto released = qScopeGuard([&] {
            hold.exec(QStringLiteral("rollback"));
            o().exec(QStringLiteral("drop trigger if exists fiyat_reddi"));
            QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=default"));
        });
        if (fault == QLatin1String("trigger")) {
            o().exec(QStringLiteral("create trigger fiyat_reddi before insert on stokfiyatlar for each row "
                                    "signal sqlstate '45000' set message_text='fiyat yazılamaz'"));
        } else {
            QVERIFY(hold.exec(QStringLiteral("start transaction")));
            // The locking read over stokid>=0 covers the range where the new price rows would go,
            // so their insert has to wait for the lock.
            QVERIFY(hold.exec(QStringLiteral("select * from stokfiyatlar where stokid>=0 for update")));
            // A one-second lock wait makes the blocked insert fail quickly instead of hanging the
            // test.
            QVERIFY(QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=1")));
        }
        auto form = ac();
        bas(*form, "yeniKayitButton");
        yaz(bul<QLineEdit>(*form, "stokAdiEdit"), QStringLiteral("Kurşun kalem"));
        bas(*form, "kaydetButton");

        // Exactly one error box, with the trigger's text or the shared lock-conflict text, and
        // neither the card nor a price row was written.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QCOMPARE(Dialogs::shown().first().text, fault == QLatin1String("trigger") ? QStringLiteral("fiyat yazılamaz") : lockConflictMessage());
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokkartlar")).toInt(), 0);
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokfiyatlar")).toInt(), 0);
        QVERIFY(bul<QPushButton>(*form, "kaydetButton")->isEnabled());   // still editing

        // Saved again once the fault is gone: the card with its prices, once.
        hold.exec(QStringLiteral("rollback"));
        o().exec(QStringLiteral("drop trigger if exists fiyat_reddi"));
        Dialogs::clearShown();
        bas(*form, "kaydetButton");
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(o().sutun(QStringLiteral("select stok_adi from stokkartlar")), QStringList{"Kurşun kalem"});
        QCOMPARE(o().sutun(QStringLiteral("select concat(k.stok_adi,'/',f.fiyatbaslik) from stokfiyatlar f join stokkartlar k "
                                          "on k.id=f.stokid order by f.id")),
                 (QStringList{"Kurşun kalem/ALIŞ FİYATI 1", "Kurşun kalem/SATIŞ FİYATI 1"}));
    }

    // With no card shown yet, nothing has set the state buttons: the layout's own choice holds.
    void theFirstCardOfAnEmptyListIsSavedActive()
    {
        // Both radio groups start on the choices made in the form layout.
        auto form = ac();
        QVERIFY(bul<QRadioButton>(*form, "aktifRadio")->isChecked());
        QVERIFY(bul<QRadioButton>(*form, "uyarmaRadio")->isChecked());
        bas(*form, "yeniKayitButton");
        yaz(bul<QLineEdit>(*form, "stokAdiEdit"), QStringLiteral("Kurşun kalem"));
        bas(*form, "kaydetButton");
        QVERIFY(Dialogs::shown().isEmpty());
        // The saved card is active (1) with no warning (0).
        QCOMPARE(o().sutun(QStringLiteral("select concat(stok_adi, '|', stokdurumu, '|', stokuyari) from stokkartlar")),
                 QStringList{"Kurşun kalem|1|0"});
    }

    // Each row clears one required field on a new card that has a name.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("bosAlan");
        QTest::newRow("code") << "stokKoduEdit";
        QTest::newRow("name") << "stokAdiEdit";
        QTest::newRow("VAT rate") << "kdvEdit";
    }
    void requiredFields()
    {
        QFETCH(QString, bosAlan);
        auto form = ac();
        bas(*form, "yeniKayitButton");
        yaz(bul<QLineEdit>(*form, "stokAdiEdit"), QStringLiteral("Ad"));
        // Clearing the name edit itself tests an empty name.
        bul<QLineEdit>(*form, qPrintable(bosAlan))->clear();
        bas(*form, "kaydetButton");
        // Saving shows the required-fields message, writes nothing and stays in edit mode.
        QCOMPARE(mesajlar(), QStringList{"Lütfen Zorunlu Alanları Doldurunuz"});
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokkartlar")).toInt(), 0);
        QVERIFY(bul<QPushButton>(*form, "kaydetButton")->isEnabled());   // still editing
    }

    // The update binds its values, so a double quote saves; quantity, main unit and creation date stay.
    void editAndSaveACard()
    {
        // Quantity 7, main unit 3 and a past creation date are set so that the update can be seen
        // to leave them as they were.
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Eski"}, {"kdvorani", "18"}, {"adet", 7},
                                 {"anabirim", 3}, {"kayittarih", "2020-01-02"}, {"grubu", "G"}});
        o().hareket(id, QStringLiteral("GİRİŞ"), QStringLiteral("7"));
        auto form = ac();
        bas(*form, "duzenleButton");
        // A name with a double quote, a backslash and apostrophes must be stored exactly as typed.
        yaz(bul<QLineEdit>(*form, "stokAdiEdit"), QStringLiteral("Cıvata 3\" \\ 'özel'"));
        // An emptied warranty edit is saved as 1.
        bul<QLineEdit>(*form, "grntSurEdit")->clear();
        bas(*form, "kaydetButton");
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(o().sutun(QStringLiteral("select concat_ws('|', stok_adi, grnt_sur, adet, anabirim, kayittarih, grubu)"
                                          " from stokkartlar where id=:id"),
                           {{"id", id}}),
                 QStringList{"Cıvata 3\" \\ 'özel'|1|7.000|3|2020-01-02|G"});
    }

    // Copying fills the form from the current card with a new proposed code; every barcode column,
    // the name and the VAT rate are copied.
    void copyACardKeepsItsBarcodesUnderANewCode()
    {
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Asıl"}, {"kdvorani", "8"}, {"barkodno", "8690000000019"},
                  {"barkodno4", "EK4"}});
        auto form = ac();
        bas(*form, "stokKopyalaButton");
        QCOMPARE(metin(*form, "stokKoduEdit"), QStringLiteral("STK2"));
        bas(*form, "kaydetButton");
        QCOMPARE(o().sutun(QStringLiteral("select concat_ws('|', stok_kodu, stok_adi, kdvorani, barkodno, barkodno4)"
                                          " from stokkartlar order by id")),
                 (QStringList{"STK1|Asıl|8|8690000000019|EK4", "STK2|Asıl|8|8690000000019|EK4"}));
    }

    // Cancel shows the stored values again and goes back to browsing, with the edits disabled.
    void cancelShowsTheStoredCardAgain()
    {
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Kayıtlı"}});
        auto form = ac();
        bas(*form, "duzenleButton");
        yaz(bul<QLineEdit>(*form, "stokAdiEdit"), QStringLiteral("Yazılan"));
        bas(*form, "iptalButton");
        QCOMPARE(metin(*form, "stokAdiEdit"), QStringLiteral("Kayıtlı"));
        QVERIFY(bul<QPushButton>(*form, "duzenleButton")->isEnabled());
        QVERIFY(!bul<QWidget>(*form, "stokAdiEdit")->isEnabled());
    }

    // The answer given to the confirmation decides the deleted flag: Yes marks it, No leaves it.
    void deleteMarksTheCard_data()
    {
        QTest::addColumn<int>("cevap");
        QTest::addColumn<int>("silindi");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
        QTest::newRow("no") << int(QMessageBox::No) << 0;
    }
    void deleteMarksTheCard()
    {
        QFETCH(int, cevap);
        QFETCH(int, silindi);
        const int id = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
        o().hareket(id, QStringLiteral("GİRİŞ"), QStringLiteral("3"));
        auto form = ac();
        // The next question is answered with the row's button, so the confirmation does not block.
        Dialogs::answerNext(QMessageBox::StandardButton(cevap));
        bas(*form, "silButton");
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Bu stoku silmek istediğinize emin misiniz ? "));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Silme İşlemi"));
        QCOMPARE(o().scalar(QStringLiteral("select silindi from stokkartlar where id=:id"), {{"id", id}}).toInt(), silindi);
        // The card's movement row survives either way: deleting only marks the card.
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from stokhareketleri")).toInt(), 1);
    }

    void showingACard()
    {
        // The card leaves VAT, warranty and its dates empty and has quantity 4 but no movements.
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Boş Alanlı"}, {"adet", 4}, {"stokdurumu", 1}, {"stokuyari", 0},
                  {"kdvdurum", "DAHİL"}, {"hizliurun", 1}});
        auto form = ac();
        // An empty VAT rate shows 0, an empty warranty 1 and an empty warranty start today.
        QCOMPARE(metin(*form, "kdvEdit"), QStringLiteral("0"));
        QCOMPARE(metin(*form, "grntSurEdit"), QStringLiteral("1"));
        QCOMPARE(bul<QDateEdit>(*form, "grntBasDate")->date(), QDate::currentDate());
        QCOMPARE(bul<QComboBox>(*form, "kdvDurumCombo")->currentText(), QStringLiteral("DAHİL"));
        QVERIFY(bul<QRadioButton>(*form, "aktifRadio")->isChecked());
        QVERIFY(bul<QRadioButton>(*form, "uyarmaRadio")->isChecked());
        // The LCD shows 0 rather than the stored 4, since there are no movements.
        QCOMPARE(bul<QLCDNumber>(*form, "stokMiktariLcd")->intValue(), 0);   // no movements: the resync sets 0
        // The e-commerce group is disabled while browsing.
        QVERIFY(!bul<QWidget>(*form, "eTicaretGroup")->isEnabled());
    }

    void aCardDeletedBehindTheListCannotBeShown()
    {
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Birinci"}});
        const int ikinci = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "İkinci"}});
        auto form = ac();
        // The second card is marked deleted in the database after the form loaded it.
        o().exec(QStringLiteral("update stokkartlar set silindi=1 where id=:id"), {{"id", ikinci}});
        const QString once = metin(*form, "stokAdiEdit");
        // Moving to it shows one error box, and the edits keep the previous card's name.
        dm->stokquery.locate(QStringLiteral("id"), ikinci);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Stok Bilgilerinde Hata"));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Hata"));
        QCOMPARE(metin(*form, "stokAdiEdit"), once);
    }

    // After a search only the cards it found get barcodes, every one new and different.
    void bulkBarcodesTouchOnlyTheSearch()
    {
        // A1 has no barcode, A2 has one, A3 has an empty one, and B1 does not match the search.
        o().kart({{"stok_kodu", "A1"}, {"stok_adi", "Çay"}, {"grubu", "G"}, {"birim", "B"}});
        o().kart({{"stok_kodu", "A2"}, {"stok_adi", "Çaydanlık"}, {"grubu", "G"}, {"birim", "B"}, {"barkodno", "VAR"}});
        o().kart({{"stok_kodu", "A3"}, {"stok_adi", "Çay Bardağı"}, {"grubu", "G"}, {"birim", "B"}, {"barkodno", ""}});
        o().kart({{"stok_kodu", "B1"}, {"stok_adi", "Şeker"}, {"grubu", "G"}, {"birim", "B"}});
        auto form = ac();
        // The search for "çay" leaves A1, A2 and A3 in the list.
        yaz(bul<QLineEdit>(*form, "sorguAdEdit"), QStringLiteral("çay"));
        bas(*form, "stokSorgulaButton");
        Dialogs::answerNext(QMessageBox::Yes);
        bas(*form, "topluBarkodButton");
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Barkodsuz Tüm Ürünlere Barkod Oluşturmak İstediğinize Emin Misiniz"));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Barkod Oluşturma"));
        // Two cards got barcodes: A1 and A3, the empty text counting as no barcode.
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("2 Adet Ürüne Barkod Başarı ile tamamlandı."));
        // Rows by id: A1, A2, A3, B1; coalesce shows B1's NULL as "-".
        const QStringList barkodlar = o().sutun(QStringLiteral("select coalesce(barkodno,'-') from stokkartlar order by id"));
        QCOMPARE(barkodlar.at(1), QStringLiteral("VAR"));
        QCOMPARE(barkodlar.at(3), QStringLiteral("-"));
        // A1 and A3 get valid barcodes that differ from each other; A2 keeps its own and B1 stays
        // without one.
        for (int i : {0, 2})
            QVERIFY2(barkodlar.at(i).startsWith(QStringLiteral("869")) && ean13(barkodlar.at(i)), qPrintable(barkodlar.at(i)));
        QVERIFY(barkodlar.at(0) != barkodlar.at(2));
    }

    // The report buttons load their template into the main window's report component and preview it;
    // "Stok Hareketleri" says first that only the chosen card is reported.
    void reportsPreviewThroughTheMainWindowsComponent()
    {
        // Builds a template with one band on the stokhareketler dataset whose only object prints
        // each movement's aciklama.
        ReportDocument sablon;
        ReportBand bant;
        bant.name = QStringLiteral("Hareketler");
        bant.dataset = QStringLiteral("stokhareketler");
        ReportObject yazi;
        yazi.name = QStringLiteral("Aciklama");
        yazi.geometry = QRectF(0, 0, 80, 6);
        yazi.text = QStringLiteral("[stokhareketler.\"aciklama\"]");
        bant.objects.append(yazi);
        sablon.bands.append(bant);
        // The template is written where the form looks for it: raporlar/stokhareketleri.fr3 in the
        // program folder.
        QVERIFY(QDir().mkpath(ProgramFolder::file(QStringLiteral("raporlar"))));
        ReportXml::writeFile(sablon, ProgramFolder::file(QStringLiteral("raporlar/stokhareketleri.fr3")));

        const int a = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "a"}});
        const int b = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "b"}});
        // One movement per card with different texts, so the output shows whose movements were
        // printed.
        o().hareket(a, QStringLiteral("GİRİŞ"), QStringLiteral("1"), {{"aciklama", "birinci kartın"}});
        o().hareket(b, QStringLiteral("GİRİŞ"), QStringLiteral("1"), {{"aciklama", "ikinci kartın"}});
        // The main window has to exist: its frxReport1 component is the one the buttons use.
        Tanaekranform ana;
        auto form = ac();
        QStringList gosterilen;
        // Instead of blocking, every modal dialog is recorded by object name and accepted; the
        // handler is cleared right after the click.
        Dialogs::setModalHandler([&](QDialog& d) {
            gosterilen << d.objectName();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(bul<QPushButton>(*form, "stokHareketleriButton"), Qt::LeftButton);
        Dialogs::setModalHandler({});
        QCOMPARE(mesajlar(), QStringList{"Bu rapor sadece seçili stok için çıkacaktır."});
        // The notice came first, then exactly one preview.
        QCOMPARE(gosterilen, QStringList{"ReportPreview"});
        // Only the current card's movement text (the first card's) is printed.
        const QStringList metinler = printedTexts(*ana.frxReport1);
        QVERIFY2(metinler.contains(QStringLiteral("birinci kartın")), qPrintable(metinler.join(',')));
        QVERIFY(!metinler.contains(QStringLiteral("ikinci kartın")));

        // A template that is not shipped prints nothing and says nothing.
        Dialogs::clearShown();
        // The price report has no template in the folder, so it shows nothing.
        QTest::mouseClick(bul<QPushButton>(*form, "stokFiyatlariButton"), Qt::LeftButton);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void reportsOfAnEmptyListDoNothing()
    {
        // With no card, the report button shows nothing; a form opened after a card exists shows
        // the notice.
        auto form = ac();
        QTest::mouseClick(bul<QPushButton>(*form, "stokHareketleriButton"), Qt::LeftButton);
        QVERIFY(Dialogs::shown().isEmpty());
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
        auto ikinci = ac();
        QTest::mouseClick(bul<QPushButton>(*ikinci, "stokHareketleriButton"), Qt::LeftButton);
        QCOMPARE(mesajlar(), QStringList{"Bu rapor sadece seçili stok için çıkacaktır."});
    }
};

// Creates the application object and runs every test slot in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(StokekranformTest)
#include "tst_stokekranform.moc"
