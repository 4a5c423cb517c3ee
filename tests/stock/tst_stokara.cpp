/*
 * Drives the stock search form through Qt Test against a database prepared by StokOrtami. It
 * checks the group combo, each search field, the quantity the form recomputes from movements, its
 * price list and what it hands to the window that opened it. Each test starts from cleared tables,
 * adds its own rows and opens the form through ac. It then reads back the shared dm->stokquery
 * dataset that the form fills. Modal dialogs are routed through Dialogs, whose handler is dropped
 * after every test and whose unanswered questions fail it.
 */
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "stock/stokekranform.h"
#include "stock/stoksorgulaform.h"
#include "tests/support/stokortami.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

// The opener that takes the chosen stock, as the quick sale does.
class SatisEkrani : public QWidget {
    Q_OBJECT
public:
    // Collects every id urunekle receives, in order, so a test can check both how many stocks were
    // handed over and which ones.
    QList<int> eklenen;
    // Q_INVOKABLE puts the method in Qt's meta-object system, so it can be called by name on the
    // opener without the caller knowing this class.
    Q_INVOKABLE void urunekle(int stokid) { eklenen << stokid; }
};

namespace {
// Reads the three quantity labels in a fixed order, so one comparison reports all of them
// together.
QStringList etiketler(QWidget& form)
{
    return {bul<QLabel>(form, "girenLabel")->text(), bul<QLabel>(form, "cikanLabel")->text(),
            bul<QLabel>(form, "kalanLabel")->text()};
}

// Collects Stok_Kodu from every record of dm->stokquery in dataset order; the field index is
// looked up once by name and then reused for each row.
QStringList kodlar()
{
    QStringList k;
    Dataset& s = dm->stokquery;
    const int i = s.fieldIndex(QStringLiteral("Stok_Kodu"));
    for (int r = 0; r < s.recordCount(); ++r)
        k << s.valueAt(r, i).toString();
    return k;
}
}

class StokaraTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    // Shorthand for the environment built in initTestCase; it is only valid after that slot has
    // run and before cleanupTestCase.
    StokOrtami& o() { return *ortam_; }

    // Sets cagiran before show, so the mode is in place before the form is displayed; the caller
    // owns the returned form, which is destroyed at the end of the test.
    std::unique_ptr<Tstoksorgulaform> ac(QWidget* acan = nullptr, int cagiran = 0)
    {
        auto form = std::make_unique<Tstoksorgulaform>(acan);
        form->cagiran = cagiran;
        form->show();
        return form;
    }

private slots:
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        // If the environment cannot be prepared, its reason becomes the failure message and Qt
        // Test runs none of the test functions.
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
    }
    // Empties the tables before every test, so rows from one case never reach the next.
    void init() { o().temizle(); }
    void cleanup()
    {
        // Drops any handler a test installed, since its lambda captures locals of that test that
        // no longer exist.
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    void opensWithTheMainGroupsAndNoChoice()
    {
        // Only the two rows with ustgrup 0 are expected in the combo; 'ÇAY' has ustgrup 1 and must
        // stay out.
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('İÇECEK',0),('GIDA',0),('ÇAY',1)"));
        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Stok Arama"));
        auto* grup = bul<QComboBox>(*form, "grubuCombo");
        QCOMPARE(grup->count(), 2);
        QCOMPARE(grup->itemText(0), QStringLiteral("İÇECEK"));
        QCOMPARE(grup->itemText(1), QStringLiteral("GIDA"));
        QCOMPARE(grup->currentText(), QString());
        // Filling the combo searched nothing.
        QVERIFY(!dm->stokquery.isOpen());
    }

    // Each row gives the field to fill, the text to enter and the codes expected in result order,
    // newest card first: STK12 is added after STK1, so it leads wherever both match.
    void search_data()
    {
        QTest::addColumn<QString>("alan");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("bulunan");
        QTest::newRow("code fragment") << "stokKoduEdit" << "K1" << QStringList{"STK12", "STK1"};
        QTest::newRow("name, Turkish letters") << "stokAdiEdit" << "çay" << QStringList{"STK12", "STK1"};
        QTest::newRow("a further barcode") << "barkoduEdit" << "7775" << QStringList{"STK2"};
        QTest::newRow("deleted cards are found") << "stokKoduEdit" << "SİL" << QStringList{"SİL1"};
        // Quote and comment characters must be taken as plain text; no card contains them, so the
        // result is empty rather than every card.
        QTest::newRow("a quote is only text") << "stokAdiEdit" << "a\"' or 1=1 -- " << QStringList{};
        QTest::newRow("the group combo") << "grubuCombo" << "İÇECEK" << QStringList{"STK12", "STK1"};
        // The C++ literal is r\k, which matches inside Şeker\Kesme only if the backslash is
        // compared as an ordinary character and case is ignored.
        QTest::newRow("a backslash finds itself") << "stokAdiEdit" << "r\\k" << QStringList{"STK2"};
    }
    void search()
    {
        QFETCH(QString, alan);
        QFETCH(QString, metin);
        QFETCH(QStringList, bulunan);
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Çay Rize"}, {"grubu", "İÇECEK"}, {"barkodno", "111"}});
        // STK2 keeps its barcode in barkodno5, so the row with 7775 shows that this further
        // barcode field is searched too.
        o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "Şeker\\Kesme"}, {"grubu", "GIDA"}, {"barkodno5", "77755"}});
        o().kart({{"stok_kodu", "SİL1"}, {"stok_adi", "Eski"}, {"silindi", 1}});
        o().kart({{"stok_kodu", "STK12"}, {"stok_adi", "ÇAY Filiz"}, {"grubu", "İÇECEK"}});
        // The group must exist in gruplar for the combo to list it; findText would otherwise
        // return -1 and select nothing.
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('İÇECEK',0)"));
        auto form = ac();
        if (alan == QLatin1String("grubuCombo")) {
            auto* c = bul<QComboBox>(*form, "grubuCombo");
            c->setCurrentIndex(c->findText(metin));
        } else {
            // Every key searches; the last one leaves the result of the whole text.
            yaz(bul<QLineEdit>(*form, qPrintable(alan)), metin);
        }
        // The search itself opens the dataset, even when it finds nothing.
        QVERIFY(dm->stokquery.isOpen());
        QCOMPARE(kodlar(), bulunan);
    }

    void searchKeepsTheNewestHundred()
    {
        // Inserts S1 to S105 from MariaDB's sequence table, five more cards than the search keeps.
        o().exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi) select concat('S', seq), 'x' from seq_1_to_105"));
        auto form = ac();
        QTest::mouseClick(bul<QPushButton>(*form, "sorgulaButton"), Qt::LeftButton);
        // All 105 cards match the empty search, but only 100 come back, and S105, the last
        // inserted, comes first: the newest are kept and the oldest five dropped.
        QCOMPARE(dm->stokquery.recordCount(), 100);
        QCOMPARE(kodlar().first(), QStringLiteral("S105"));
    }

    // Showing a stock writes the remaining quantity of its movements, whether it differs or not, and lists
    // its sales prices only.
    void showingAStockResyncsItsQuantity()
    {
        // STK1 stores 20 while its movements give 10 + 5 in and 3 out, that is 15 − 3 = 12;
        // showing it must replace 20 with 12.
        const int a = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "a"}, {"adet", 20}});
        o().hareket(a, QStringLiteral("GİRİŞ"), QStringLiteral("10"));
        o().hareket(a, QStringLiteral("GİRİŞ"), QStringLiteral("5"));
        o().hareket(a, QStringLiteral("ÇIKIŞ"), QStringLiteral("3"));
        const int b = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "b"}, {"adet", 7}});
        // One purchase price (tur 1) and two sales prices (tur 2), one with a NULL amount; only
        // the two tur 2 rows are listed, the NULL one with an empty amount.
        o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values"
                                " (:a,'ALIŞ FİYATI 1',8,1),(:a,'SATIŞ FİYATI 1',12.5,2),(:a,'TOPTAN',NULL,2)"),
                 {{"a", a}});
        auto form = ac();
        yaz(bul<QLineEdit>(*form, "stokKoduEdit"), QStringLiteral("STK1"));
        QCOMPARE(dm->stokquery.value(QStringLiteral("Id")).toInt(), a);
        // The stored quantity is now 12, not the 20 the card was created with.
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:i"), {{"i", a}}).toDouble(), 12.0);
        QCOMPARE(etiketler(*form), (QStringList{"Giren Miktar : 15 Adet", "Çıkan Miktar : 3 Adet", "Kalan Miktar : 12 Adet"}));
        auto* fiyatlar = bul<QListWidget>(*form, "fiyatList");
        QCOMPARE(fiyatlar->count(), 2);
        // 12.5 is shown with two decimals and a comma as the decimal separator.
        QCOMPARE(fiyatlar->item(0)->text(), QStringLiteral("SATIŞ FİYATI 1       : 12,50"));
        QCOMPARE(fiyatlar->item(1)->text(), QStringLiteral("TOPTAN       : "));
        // The grid keeps what it fetched.
        QCOMPARE(dm->stokquery.value(QStringLiteral("adet")).toDouble(), 20.0);

        // A stock without movements comes back to 0 when shown.
        yaz(bul<QLineEdit>(*form, "stokKoduEdit"), QStringLiteral("STK2"));
        // STK2 stored 7 but has no movements, so the rewrite stores 0 and its price list is empty.
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:i"), {{"i", b}}).toDouble(), 0.0);
        QCOMPARE(etiketler(*form), (QStringList{"Giren Miktar : 0 Adet", "Çıkan Miktar : 0 Adet", "Kalan Miktar : 0 Adet"}));
        QCOMPARE(fiyatlar->count(), 0);

        // A fraction is written and shown as it is.
        const int c = o().kart({{"stok_kodu", "STK3"}, {"stok_adi", "c"}, {"adet", 100}});
        o().hareket(c, QStringLiteral("GİRİŞ"), QStringLiteral("100"));
        o().hareket(c, QStringLiteral("ÇIKIŞ"), QStringLiteral("2.5"));
        yaz(bul<QLineEdit>(*form, "stokKoduEdit"), QStringLiteral("STK3"));
        // 100 in and 2.5 out leave 97.5, which the database returns as text with three decimals,
        // while the labels use a comma and drop trailing zeros.
        QCOMPARE(o().scalar(QStringLiteral("select adet from stokkartlar where id=:i"), {{"i", c}}).toString(), QStringLiteral("97.500"));
        QCOMPARE(etiketler(*form), (QStringList{"Giren Miktar : 100 Adet", "Çıkan Miktar : 2,5 Adet", "Kalan Miktar : 97,5 Adet"}));

        // A code with no card leaves the labels in another form, each with "= 0".
        yaz(bul<QLineEdit>(*form, "stokKoduEdit"), QStringLiteral("YOK"));
        QCOMPARE(etiketler(*form),
                 (QStringList{"Giren Miktar : = 0 Adet", "Çıkan Miktar : = 0 Adet", "Kalan Miktar : = 0 Adet"}));
    }

    // Three ways of closing the form, each of which must hand the current stock over exactly once.
    void closingHandsTheStockToTheQuickSale_data()
    {
        QTest::addColumn<QString>("nasil");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("double-click on the grid") << "cift";
        QTest::newRow("the window's close button") << "kapat";
    }
    void closingHandsTheStockToTheQuickSale()
    {
        QFETCH(QString, nasil);
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "a"}});
        const int b = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "b"}});
        o().kart({{"stok_kodu", "STK3"}, {"stok_adi", "c"}});
        SatisEkrani satis;
        // Mode 1 with the sale window as parent: closing should call urunekle on it.
        auto form = ac(&satis, 1);
        QTest::mouseClick(bul<QPushButton>(*form, "sorgulaButton"), Qt::LeftButton);
        auto* grid = bul<QTableView>(*form, "stokGrid");
        // Row 1 is STK2 because the search lists newest first.
        const QModelIndex hucre = grid->model()->index(1, 2);   // newest first: STK3, STK2, STK1
        grid->setCurrentIndex(hucre);
        // Moving the grid's current index also moves dm->stokquery, so its Id is b before the form
        // closes.
        QCOMPARE(dm->stokquery.value(QStringLiteral("Id")).toInt(), b);
        if (nasil == QLatin1String("esc"))
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else if (nasil == QLatin1String("cift"))
            emit grid->doubleClicked(hucre);
        else
            form->close();
        QVERIFY(!form->isVisible());
        // Exactly one id, b, reaches the opener, and the form closes the shared dataset on its way
        // out.
        QCOMPARE(satis.eklenen, QList<int>{b});
        QVERIFY(!dm->stokquery.isOpen());
    }

    void closingWithoutAStockOrAnOpenerHandsNothing()
    {
        SatisEkrani satis;
        auto bos = ac(&satis, 1);
        // 'YOK' matches no card, so there is no current stock to hand over.
        yaz(bul<QLineEdit>(*bos, "stokKoduEdit"), QStringLiteral("YOK"));
        bos->close();
        QVERIFY(satis.eklenen.isEmpty());

        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "a"}});
        // Mode 1 with no parent: closing with a stock selected must hand it nowhere and show no
        // message.
        auto sahipsiz = ac(nullptr, 1);
        QTest::mouseClick(bul<QPushButton>(*sahipsiz, "sorgulaButton"), Qt::LeftButton);
        sahipsiz->close();
        QVERIFY(!sahipsiz->isVisible());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void secondModeOpensTheCardOnItsPrices()
    {
        o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "a"}});
        auto form = ac(nullptr, 2);
        QTest::mouseClick(bul<QPushButton>(*form, "sorgulaButton"), Qt::LeftButton);
        QString sayfa;
        int kart = 0;
        // Escape shows the stock form modally; the handler records its current tab and rejects it
        // so the test can go on.
        Dialogs::setModalHandler([&](QDialog& d) {
            if (auto* k = qobject_cast<Tstokekranform*>(&d)) {
                ++kart;
                sayfa = bul<QTabWidget>(*k, "sayfalar")->currentWidget()->objectName();
            }
            return int(QDialog::Rejected);
        });
        QTest::keyClick(form.get(), Qt::Key_Escape);
        Dialogs::setModalHandler({});
        // The stock form opened exactly once, on its prices tab, and the search form still closed.
        QCOMPARE(kart, 1);
        QCOMPARE(sayfa, QStringLiteral("fiyatSayfasi"));
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(StokaraTest)
#include "tst_stokara.moc"
