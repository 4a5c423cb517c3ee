/*
 * Tests the customer picker Tcariaraform against a company database built once for the whole run,
 * with the cari table and recorded dialogs cleared before each test. The picker first lists thirty
 * rows, deleted ones included, and its search button and F2 in a filter box then show only rows
 * that are not deleted. Confirming with F3 or a double click calls hizlicari with the current
 * row's id on the opener. Which opener gets the call depends on cagiran together with the opener's
 * class. Dialogs runs in test mode, so a test reads any error the picker raised from
 * Dialogs::shown().
 */
#include "customers/cariaraform.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "tests/support/companyfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// The two openers of the picker, as far as the picker sees them: a form of that class with the
// call-back. Their names are what the picker looks for.
class Thizlisatisform : public QDialog {
    Q_OBJECT
public:
    // Holds each id passed in, in call order.
    QStringList chosen;
    // Q_INVOKABLE makes the call reachable by name through Qt's meta-object system.
    Q_INVOKABLE void hizlicari(const QString& id) { chosen << id; }
};

class Tkiralamaform : public QDialog {
    Q_OBJECT
public:
    QStringList chosen;
    Q_INVOKABLE void hizlicari(const QString& id) { chosen << id; }
};

// Reads column 0 of grid DBAdvGrid1 and sorts it, so a comparison does not depend on the grid's
// row order.
QStringList names(QWidget& picker)
{
    QAbstractItemModel* m = control<DataGrid>(picker, "DBAdvGrid1")->model();
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, 0).data().toString();
    texts.sort();
    return texts;
}
}

class CariaraTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;

    CompanyFixture& c() { return *company_; }
    // The name goes into cari_adi over any value passed in more; the returned value is used later
    // as the customer id.
    int musteri(const QString& adi, QVariantMap more = {})
    {
        more.insert(QStringLiteral("cari_adi"), adi);
        return c().insert(QStringLiteral("cari"), more);
    }

private slots:
    void initTestCase()
    {
        // Test mode is switched on before the fixture and any picker exist.
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("cariara"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }
    void init()
    {
        Dialogs::reset();
        c().clear({"cari"});
    }
    void cleanupTestCase() { company_.reset(); }

    // One deleted plus 34 live customers make 35 rows; zero padding gives names "Müşteri 01" to
    // "Müşteri 34".
    void beforeSearchingTheFirstThirtyRowsIncludingDeleted()
    {
        musteri(QStringLiteral("Silinmiş"), {{"silindi", 1}});
        for (int i = 1; i <= 34; ++i)
            musteri(QStringLiteral("Müşteri %1").arg(i, 2, 10, QLatin1Char('0')));
        Tcariaraform picker;
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("Cari İşlem"));
        const QStringList shown = names(picker);
        QCOMPARE(shown.size(), 30);
        QVERIFY(shown.contains(QStringLiteral("Silinmiş")));

        // A search drops the deleted customer.
        QTest::mouseClick(control<QPushButton>(picker, "XiButton1"), Qt::LeftButton);
        // After a search all 34 live customers show, more than the first thirty.
        QCOMPARE(names(picker).size(), 34);
        QVERIFY(!names(picker).contains(QStringLiteral("Silinmiş")));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Rows: "0007" matches inside PLM000007; İSMAİL matches İsmail across Turkish case; both
        // quote kinds pass through; "ticaret" finds Ticaret and TİCARET; "55" finds 5500 and A-155
        // but not 1200. The deleted row matching several boxes is never found.
        QTest::newRow("Cari Kodu") << "suiEdit1" << "0007" << QStringList{"Ahmet"};
        QTest::newRow("Adı, Turkish case") << "suiEdit2" << "İSMAİL" << QStringList{"İsmail"};
        QTest::newRow("Soyadı with quotes") << "suiEdit3" << "O'Brien \"Jr\"" << QStringList{"Ahmet"};
        QTest::newRow("Firma Adı") << "suiEdit4" << "ticaret" << QStringList{"Ahmet", "İsmail"};
        QTest::newRow("Cari Kart No only") << "suiEdit5" << "55" << QStringList{"Ayşe", "İsmail"};
        QTest::newRow("nothing matches") << "suiEdit2" << "Zerrin" << QStringList{};
    }

    void filters()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        musteri(QStringLiteral("Ahmet"), {{"cari_kodu", "PLM000007"}, {"cari_soyadi", "O'Brien \"Jr\""},
                                          {"firma_adi", "Ahmet Ticaret"}, {"kartno", "1200"}});
        musteri(QStringLiteral("İsmail"), {{"cari_kodu", "PLM000008"}, {"firma_adi", "İsmail TİCARET"}, {"kartno", "5500"}});
        musteri(QStringLiteral("Ayşe"), {{"cari_kodu", "PLM000009"}, {"kartno", "A-155"}});
        musteri(QStringLiteral("Silinen İsmail"), {{"cari_kodu", "PLM000017"}, {"firma_adi", "Ticaret"},
                                                   {"kartno", "55"}, {"silindi", 1}});
        Tcariaraform picker;
        picker.show();
        // The box's object name is turned into a C string for the control lookup.
        typeText(control<QLineEdit>(picker, box.toLatin1().constData()), text);
        QTest::keyClick(control<QLineEdit>(picker, box.toLatin1().constData()), Qt::Key_F2);
        QCOMPARE(names(picker), found);
    }

    void confirmHandsTheChoiceToTheOpener_data()
    {
        // cagiran 1 with a quick-sale opener calls the quick sale, 2 with the rental opener calls
        // the rental screen, and 1 under the rental screen or 0 calls nobody. The picker closes in
        // every row.
        QTest::addColumn<int>("cagiran");
        QTest::addColumn<bool>("quickSaleOpened");
        QTest::addColumn<bool>("toQuickSale");
        QTest::addColumn<bool>("toRental");
        QTest::newRow("quick sale") << 1 << true << true << false;
        QTest::newRow("rental screen") << 2 << false << false << true;
        QTest::newRow("caller 1 opened by the rental screen") << 1 << false << false << false;
        QTest::newRow("other caller") << 0 << true << false << false;
    }

    void confirmHandsTheChoiceToTheOpener()
    {
        QFETCH(int, cagiran);
        QFETCH(bool, quickSaleOpened);
        QFETCH(bool, toQuickSale);
        QFETCH(bool, toRental);
        musteri(QStringLiteral("Birinci"));
        const int ikinci = musteri(QStringLiteral("İkinci"));
        Thizlisatisform hizlisatis;
        Tkiralamaform kiralama;
        QWidget* opener = quickSaleOpened ? static_cast<QWidget*>(&hizlisatis) : &kiralama;
        auto* picker = new Tcariaraform(opener);
        picker->setProperty("cagiran", cagiran);
        picker->show();
        // The second customer is made current so the test shows that the current row, not the
        // first, is handed over.
        QVERIFY(dm->islemquery.locate(QStringLiteral("id"), ikinci));
        QTest::keyClick(control<DataGrid>(*picker, "DBAdvGrid1"), Qt::Key_F3);
        QCOMPARE(hizlisatis.chosen, toQuickSale ? QStringList{QString::number(ikinci)} : QStringList{});
        QCOMPARE(kiralama.chosen, toRental ? QStringList{QString::number(ikinci)} : QStringList{});
        // The picker hides even when no opener was called.
        QVERIFY(!picker->isVisible());
        delete picker;
    }

    void doubleClickChoosesTheRow()
    {
        const int id = musteri(QStringLiteral("Tek"));
        Thizlisatisform hizlisatis;
        Tcariaraform picker(&hizlisatis);
        picker.cagiran = 1;
        picker.show();
        auto* grid = control<DataGrid>(picker, "DBAdvGrid1");
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());   // the press a double click starts with
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The double click hands over the row's id, as F3 does.
        QCOMPARE(hizlisatis.chosen, QStringList{QString::number(id)});
        QVERIFY(!picker.isVisible());
    }

    void confirmingAnEmptyListShowsAnErrorAndStays()
    {
        Thizlisatisform hizlisatis;
        Tcariaraform picker(&hizlisatis);
        picker.cagiran = 1;
        picker.show();
        // Confirming with no rows raises exactly one error dialog, hands nothing over and keeps
        // the picker open.
        QTest::mouseClick(control<QPushButton>(picker, "XiButton2"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QVERIFY(picker.isVisible());
        QCOMPARE(hizlisatis.chosen, QStringList{});
        // XiButton3 closes the picker without a choice.
        QTest::mouseClick(control<QPushButton>(picker, "XiButton3"), Qt::LeftButton);
        QVERIFY(!picker.isVisible());
    }
};

QTEST_MAIN(CariaraTest)
#include "tst_cariara.moc"
