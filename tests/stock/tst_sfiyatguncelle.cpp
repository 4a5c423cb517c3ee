/*
 * Tests the stock price update form, which changes one price title across the filtered,
 * non-deleted stocks by a percentage or by a fixed amount, up or down. stok writes a card together
 * with its price rows; degistir fills the title, the rate and the radio buttons and presses the
 * change button; fiyat reads a price back by stock, title and kind. init empties the data and puts
 * the session in strict mode. The tests check the arithmetic, each filter, the refusals, that a
 * failure changes nothing, the list with its price grid, the report preview and the Escape key.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/renderedreport.h"
#include "platform/report/reportcomponent.h"
#include "stock/sfiyatguncelleform.h"
#include "tests/support/reportfixtures.h"
#include "tests/support/stokortami.h"

#include <optional>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {
// What a test sets on the form before it presses a button: the filter boxes by name, and the update.
using Girdiler = QMap<QString, QString>;

// Reads each record's code from dm->stokquery by row index, in the order the form's query returned
// them.
QStringList kodlar()
{
    QStringList k;
    Dataset& s = dm->stokquery;
    const int i = s.fieldIndex(QStringLiteral("Stok_Kodu"));
    for (int r = 0; r < s.recordCount(); ++r)
        k << s.valueAt(r, i).toString();
    return k;
}

// A name that matches a combo sets that combo's text; any other name is taken as a line edit and
// typed into. QMap iterates by key, so the boxes are filled in object-name order.
void doldur(QWidget& form, const Girdiler& girdiler)
{
    for (auto it = girdiler.begin(); it != girdiler.end(); ++it) {
        const QByteArray ad = it.key().toLatin1();
        if (auto* c = form.findChild<QComboBox*>(it.key()))
            c->setCurrentText(it.value());
        else
            yaz(bul<QLineEdit>(form, ad.constData()), it.value());
    }
}
}

class SfiyatguncelleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    StokOrtami& o() { return *ortam_; }

    std::unique_ptr<Tsfiyatguncelleform> ac()
    {
        auto form = std::make_unique<Tsfiyatguncelleform>();
        form->show();
        return form;
    }

    // A stock card with one price row of each given title (kind 2, a sales price, unless told).
    int stok(const QString& kod, const QVariantMap& alanlar, const QList<std::tuple<QString, QVariant, int>>& fiyatlar)
    {
        QVariantMap a = alanlar;
        a.insert(QStringLiteral("stok_kodu"), kod);
        // stok_adi defaults to the code when the caller gives none.
        a.insert(QStringLiteral("stok_adi"), a.value(QStringLiteral("stok_adi"), kod));
        const int id = o().kart(a);
        // Each tuple is a title, a price and a kind; a null QVariant price writes a NULL price.
        for (const auto& [baslik, fiyat, tur] : fiyatlar)
            o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (:s, :b, :f, :t)"),
                     {{"s", id}, {"b", baslik}, {"f", fiyat}, {"t", tur}});
        return id;
    }

    // The kind defaults to 2, the sales kind most rows here use.
    QString fiyat(int stokid, const QString& baslik, int tur = 2)
    {
        return o().scalar(QStringLiteral("select fiyat from stokfiyatlar where stokid=:s and fiyatbaslik=:b and tur=:t"),
                          {{"s", stokid}, {"b", baslik}, {"t", tur}})
            .toString();
    }

    void degistir(QWidget& form, const QString& baslik, const QString& oran, bool yuzde = true, bool arttir = true)
    {
        // A null title chooses nothing; an empty one chooses the entry of a price row without a title.
        auto* tur = bul<QComboBox>(form, "fiyatTuruCombo");
        tur->setCurrentIndex(baslik.isNull() ? -1 : tur->findText(baslik));
        yaz(bul<QLineEdit>(form, "oranEdit"), oran);
        // The radio buttons choose percentage or fixed amount, and raising or lowering.
        bul<QRadioButton>(form, yuzde ? "yuzdeRadio" : "fiyatRadio")->setChecked(true);
        bul<QRadioButton>(form, arttir ? "arttirRadio" : "azaltRadio")->setChecked(true);
        QTest::mouseClick(bul<QPushButton>(form, "fiyatlariDegistirButton"), Qt::LeftButton);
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
        // As the session will run: an amount beyond its column fails instead of being cut.
        QSqlQuery q(dm->connection());
        QVERIFY(q.exec(QStringLiteral("SET SESSION sql_mode='STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'")));
    }
    void cleanup()
    {
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    void opensWithTheListsAndNoQuery()
    {
        // ÇAY is a sub-group of İÇECEK and must still be offered.
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('İÇECEK',0),('ÇAY',1)"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('ADET'),('KG')"));
        // ALIŞ FİYATI 1 is kind 1 and TOPTAN is used only by B; both must appear in the title
        // combo.
        stok(QStringLiteral("A"), {}, {{"SATIŞ FİYATI 1", 10, 2}, {"ALIŞ FİYATI 1", 8, 1}});
        stok(QStringLiteral("B"), {}, {{"SATIŞ FİYATI 1", 12, 2}, {"TOPTAN", 9, 2}});
        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Stok Fiyat Güncelleme"));
        // The items are sorted before comparing, since the form's order is not part of what is
        // tested.
        const auto metinler = [&](const char* ad) {
            auto* c = bul<QComboBox>(*form, ad);
            QStringList t;
            for (int i = 0; i < c->count(); ++i)
                t << c->itemText(i);
            t.sort();
            return t;
        };
        // Subgroups too, and no "SEÇİNİZ" entry.
        QCOMPARE(metinler("grupCombo"), (QStringList{"ÇAY", "İÇECEK"}));
        QCOMPARE(metinler("birimCombo"), (QStringList{"ADET", "KG"}));
        // Every title in use, purchase and sales alike, each once.
        QCOMPARE(metinler("fiyatTuruCombo"), (QStringList{"ALIŞ FİYATI 1", "SATIŞ FİYATI 1", "TOPTAN"}));
        for (const char* ad : {"grupCombo", "birimCombo", "fiyatTuruCombo"})
            QCOMPARE(bul<QComboBox>(*form, ad)->currentText(), QString());
        // Rate 0, percentage and raise are the defaults.
        QCOMPARE(bul<QLineEdit>(*form, "oranEdit")->text(), QStringLiteral("0"));
        QVERIFY(bul<QRadioButton>(*form, "yuzdeRadio")->isChecked());
        QVERIFY(bul<QRadioButton>(*form, "arttirRadio")->isChecked());
        QVERIFY(!dm->stokquery.isOpen());
    }

    void priceChange_data()
    {
        QTest::addColumn<bool>("yuzde");
        QTest::addColumn<bool>("arttir");
        QTest::addColumn<QString>("oran");
        QTest::addColumn<QString>("once");
        QTest::addColumn<QString>("sonra");
        QTest::newRow("+10 % on 20") << true << true << "10" << "20.0000" << "22.0000";
        QTest::newRow("-10 % on 20") << true << false << "10" << "20.0000" << "18.0000";
        // 2,5 is 2.5, so 200 rises by 5.
        QTest::newRow("+2,5 % is a Turkish decimal") << true << true << "2,5" << "200.0000" << "205.0000";
        // 3.3333 × 1.1 = 3.66663, which is stored with four decimals as 3.6666.
        QTest::newRow("+10 % on 3,3333 keeps four decimals") << true << true << "10" << "3.3333" << "3.6666";
        QTest::newRow("fixed +2,5") << false << true << "2,5" << "20.0000" << "22.5000";
        // A fixed decrease is not stopped at zero: 3 - 5 = -2.
        QTest::newRow("fixed -5 on 3 goes negative") << false << false << "5" << "3.0000" << "-2.0000";
        // The point is a thousands separator, so 1.000 is 1000, giving 1020.
        QTest::newRow("fixed +1.000 with thousands point") << false << true << "1.000" << "20.0000" << "1020.0000";
        QTest::newRow("rate 0 changes nothing") << true << true << "0" << "20.0000" << "20.0000";
    }

    // The chosen title changes on every non-deleted stock; other titles and deleted stocks keep theirs.
    void priceChange()
    {
        QFETCH(bool, yuzde);
        QFETCH(bool, arttir);
        QFETCH(QString, oran);
        QFETCH(QString, once);
        QFETCH(QString, sonra);
        const QString baslik = QStringLiteral("SATIŞ FİYATI 1");
        // A's TOPTAN row has the same price under another title and must keep it.
        const int a = stok(QStringLiteral("A"), {}, {{baslik, once, 2}, {"TOPTAN", once, 2}});
        const int b = stok(QStringLiteral("B"), {}, {{baslik, once, 2}});
        const int silinmis = stok(QStringLiteral("SİL"), {{"silindi", 1}}, {{baslik, once, 2}});
        // A NULL price stays NULL after the change.
        const int bos = stok(QStringLiteral("BOŞ"), {}, {{baslik, QVariant(), 2}});
        auto form = ac();
        degistir(*form, baslik, oran, yuzde, arttir);
        QCOMPARE(mesajlar(), QStringList{"İşlem başarı ile tamamlandı."});
        QCOMPARE(fiyat(a, baslik), sonra);
        QCOMPARE(fiyat(b, baslik), sonra);
        QCOMPARE(fiyat(a, QStringLiteral("TOPTAN")), once);
        QCOMPARE(fiyat(silinmis, baslik), once);
        QVERIFY(o().scalar(QStringLiteral("select fiyat from stokfiyatlar where stokid=:s"), {{"s", bos}}).isNull());
    }

    // The rows are not told apart by kind: a title used for purchase and sales rows changes both.
    void aTitleOfBothKindsChangesBoth()
    {
        const QString baslik = QStringLiteral("ORTAK");
        // Both rows carry ORTAK: kind 1 at 20 becomes 22, and kind 2 at 30 becomes 33.
        const int a = stok(QStringLiteral("A"), {}, {{baslik, 20, 1}, {baslik, 30, 2}});
        auto form = ac();
        degistir(*form, baslik, QStringLiteral("10"));
        QCOMPARE(fiyat(a, baslik, 1), QStringLiteral("22.0000"));
        QCOMPARE(fiyat(a, baslik, 2), QStringLiteral("33.0000"));
    }

    void filter_data()
    {
        QTest::addColumn<Girdiler>("filtre");
        QTest::addColumn<QStringList>("degisen");
        QTest::newRow("no filter: every stock") << Girdiler{} << QStringList{"A1", "A2", "B1"};
        QTest::newRow("code") << Girdiler{{"stokKoduEdit", "A"}} << QStringList{"A1", "A2"};
        // çay matches Çay Rize without regard to case, Turkish letters included.
        QTest::newRow("name, Turkish letters") << Girdiler{{"stokAdiEdit", "çay"}} << QStringList{"A1"};
        // 9988 is part of A2's fifth barcode, 99887, so a partial barcode matches.
        QTest::newRow("fifth barcode") << Girdiler{{"barkodEdit", "9988"}} << QStringList{"A2"};
        QTest::newRow("group") << Girdiler{{"grupCombo", "GIDA"}} << QStringList{"B1"};
        // Price rows carry a unit of their own; the filter is the stock card's unit.
        QTest::newRow("unit of the card") << Girdiler{{"birimCombo", "KG"}} << QStringList{"B1"};
        // The bounds apply to the cards' satisfiyati of 10, 20 and 30; excluding 10 and 30 leaves
        // A2.
        QTest::newRow("price range, bounds excluded") << Girdiler{{"fiyatAltEdit", "10"}, {"fiyatUstEdit", "30"}}
                                                      << QStringList{"A2"};
        // An upper bound of 20,5 keeps 10 and 20.
        QTest::newRow("price range in Turkish decimals") << Girdiler{{"fiyatUstEdit", "20,5"}} << QStringList{"A1", "A2"};
        // Quote characters only narrow the name search, so nothing matches.
        QTest::newRow("a quote is only text") << Girdiler{{"stokAdiEdit", "x\" or 1=1 -- '"}} << QStringList{};
    }

    // The filter is read when the button is pressed, whatever the list was last filtered with.
    void filter()
    {
        QFETCH(Girdiler, filtre);
        QFETCH(QStringList, degisen);
        const QString baslik = QStringLiteral("SATIŞ FİYATI 1");
        QMap<QString, int> idler;
        // Every card starts at 100 under the title, so a 10 % change reads 110.0000 on exactly the
        // stocks it reached.
        idler[QStringLiteral("A1")] = stok(QStringLiteral("A1"), {{"stok_adi", "Çay Rize"}, {"grubu", "İÇECEK"}, {"birim", "ADET"},
                                                                  {"satisfiyati", 10}, {"barkodno", "111"}},
                                           {{baslik, 100, 2}});
        idler[QStringLiteral("A2")] = stok(QStringLiteral("A2"), {{"stok_adi", "Kahve"}, {"grubu", "İÇECEK"}, {"birim", "ADET"},
                                                                  {"satisfiyati", 20}, {"barkodno5", "99887"}},
                                           {{baslik, 100, 2}});
        idler[QStringLiteral("B1")] = stok(QStringLiteral("B1"), {{"stok_adi", "Şeker"}, {"grubu", "GIDA"}, {"birim", "KG"},
                                                                  {"satisfiyati", 30}},
                                           {{baslik, 100, 2}});
        // A1's price row gets unit KG while its card stays ADET, so filtering by KG must still
        // leave A1 out.
        o().exec(QStringLiteral("update stokfiyatlar set birim='KG' where stokid=:s"), {{"s", idler.value("A1")}});
        auto form = ac();
        // The list was filtered with something else before the boxes were filled.
        yaz(bul<QLineEdit>(*form, "stokKoduEdit"), QStringLiteral("B"));
        QTest::mouseClick(bul<QPushButton>(*form, "filtreleButton"), Qt::LeftButton);
        QCOMPARE(kodlar(), QStringList{"B1"});
        // Clearing the code box does not refilter; the change must still use what the boxes hold
        // when the button is pressed.
        bul<QLineEdit>(*form, "stokKoduEdit")->clear();
        doldur(*form, filtre);
        degistir(*form, baslik, QStringLiteral("10"));
        QCOMPARE(mesajlar(), QStringList{"İşlem başarı ile tamamlandı."});
        // idler iterates in key order, so changed is built in the order A1, A2, B1.
        QStringList changed;
        for (auto it = idler.begin(); it != idler.end(); ++it)
            if (fiyat(it.value(), baslik) == QLatin1String("110.0000"))
                changed << it.key();
        QCOMPARE(changed, degisen);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QString>("oran");
        QTest::addColumn<Girdiler>("filtre");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("no title") << "<yok>" << "10" << Girdiler{} << "Lütfen Fiyat Türü Seçiniz";
        QTest::newRow("an empty title") << "<bos>" << "10" << Girdiler{} << "Lütfen Fiyat Türü Seçiniz";
        QTest::newRow("rate not a number") << "SATIŞ FİYATI 1" << "10a" << Girdiler{}
                                           << "\"Oran\" alanına geçerli bir sayı yazınız (örnek: 2,5).";
        QTest::newRow("empty rate") << "SATIŞ FİYATI 1" << "" << Girdiler{}
                                    << "\"Oran\" alanına geçerli bir sayı yazınız (örnek: 2,5).";
        QTest::newRow("rate with a decimal point") << "SATIŞ FİYATI 1" << "2.5" << Girdiler{}
                                                   << "\"Oran\" alanına geçerli bir sayı yazınız (örnek: 2,5).";
        QTest::newRow("bad price bound") << "SATIŞ FİYATI 1" << "10" << Girdiler{{"fiyatUstEdit", "on"}}
                                         << "\"Fiyat Aralığı\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).";
        QTest::newRow("a price beyond its column")
            << "SATIŞ FİYATI 1" << "999.999.999.999" << Girdiler{}
            << "Yeni fiyatlardan en az biri fiyat alanına sığmıyor (en çok 99.999.999.999,9999). Hiçbir fiyat değiştirilmedi.";
    }

    // A refusal says why and changes no price.
    void refusals()
    {
        QFETCH(QString, baslik);
        QFETCH(QString, oran);
        QFETCH(Girdiler, filtre);
        QFETCH(QString, mesaj);
        // A's untitled price row is the one the empty title entry picks.
        const int a = stok(QStringLiteral("A"), {{"satisfiyati", 5}}, {{"SATIŞ FİYATI 1", 20, 2}, {QString(), 20, 2}});
        const int b = stok(QStringLiteral("B"), {{"satisfiyati", 5}}, {{"SATIŞ FİYATI 1", 3, 2}});
        auto form = ac();
        doldur(*form, filtre);
        // <yok> leads to choosing no entry and <bos> to choosing the untitled entry.
        const QString secilen = baslik == QLatin1String("<yok>")   ? QString()
                                : baslik == QLatin1String("<bos>") ? QStringLiteral("")
                                                                   : baslik;
        degistir(*form, secilen, oran);
        if (baslik == QLatin1String("<bos>"))
            QVERIFY(bul<QComboBox>(*form, "fiyatTuruCombo")->currentIndex() >= 0);
        QCOMPARE(mesajlar(), QStringList{mesaj});
        QCOMPARE(fiyat(a, QStringLiteral("SATIŞ FİYATI 1")), QStringLiteral("20.0000"));
        QCOMPARE(fiyat(b, QStringLiteral("SATIŞ FİYATI 1")), QStringLiteral("3.0000"));
    }

    // A server error midway leaves every price as it was.
    void aFailingStatementChangesNothing()
    {
        const QString baslik = QStringLiteral("SATIŞ FİYATI 1");
        const int a = stok(QStringLiteral("A"), {}, {{baslik, 20, 2}});
        const int b = stok(QStringLiteral("B"), {}, {{baslik, 30, 2}});
        // The trigger refuses any update of B's rows. A's change, wherever it falls in the run,
        // must be undone with it.
        o().exec(QStringLiteral("create trigger fiyat_kilitli before update on stokfiyatlar for each row"
                                " begin if new.stokid=%1 then signal sqlstate '45000' set message_text='kilitli'; end if; end")
                     .arg(b));
        auto form = ac();
        degistir(*form, baslik, QStringLiteral("10"));
        // The trigger is dropped before the checks, so a failing comparison leaves no trigger
        // behind.
        o().exec(QStringLiteral("drop trigger fiyat_kilitli"));
        QCOMPARE(mesajlar(), QStringList{"İşlem sırasında hata ile karşılaşıldı."});
        QCOMPARE(fiyat(a, baslik), QStringLiteral("20.0000"));
        QCOMPARE(fiyat(b, baslik), QStringLiteral("30.0000"));
    }

    // The list shows the filtered, non-deleted stocks, newest first; the prices follow the highlighted
    // stock, and a change shows the new price at once.
    void listAndPricesOfTheHighlightedStock()
    {
        const int a = stok(QStringLiteral("A1"), {}, {{"SATIŞ FİYATI 1", 20, 2}, {"ALIŞ FİYATI 1", 15, 1}});
        const int b = stok(QStringLiteral("A2"), {}, {{"SATIŞ FİYATI 1", 40, 2}});
        stok(QStringLiteral("A3"), {{"silindi", 1}}, {});
        auto form = ac();
        auto* kod = bul<QLineEdit>(*form, "stokKoduEdit");
        yaz(kod, QStringLiteral("A"));
        QVERIFY(!dm->stokquery.isOpen());   // typing alone does not list
        // Leaving the code box runs the filter.
        ayril(kod, bul<QLineEdit>(*form, "stokAdiEdit"));
        // Newest first, so A2 comes before A1; the deleted A3 is not listed.
        QCOMPARE(kodlar(), (QStringList{"A2", "A1"}));
        auto* fiyatlar = bul<QTableView>(*form, "fiyatGrid");
        const auto satirlar = [fiyatlar] {
            QStringList t;
            for (int r = 0; r < fiyatlar->model()->rowCount(); ++r)
                t << fiyatlar->model()->index(r, 0).data().toString() + QLatin1Char('=') +
                         fiyatlar->model()->index(r, 1).data().toString();
            t.sort();   // the statement gives no order
            return t;
        };
        // The price list follows the current stock, which starts on the first row, A2.
        QCOMPARE(dm->stokfiyatlarquery.value(QStringLiteral("stokid")).toInt(), b);
        // Prices are shown with a decimal comma and two places.
        QCOMPARE(satirlar(), QStringList{"SATIŞ FİYATI 1=40,00"});
        // Moving the stock cursor reloads the price list for A1.
        dm->stokquery.next();
        QCOMPARE(satirlar(), (QStringList{"ALIŞ FİYATI 1=15,00", "SATIŞ FİYATI 1=20,00"}));

        degistir(*form, QStringLiteral("SATIŞ FİYATI 1"), QStringLiteral("10"));
        // After the change the cursor stays on A1, and its price grid shows the new 22,00 at once.
        QCOMPARE(dm->stokquery.value(QStringLiteral("id")).toInt(), a);
        QCOMPARE(satirlar(), (QStringList{"ALIŞ FİYATI 1=15,00", "SATIŞ FİYATI 1=22,00"}));

        // A filter that finds nothing closes the price list.
        yaz(kod, QStringLiteral("YOK"));
        QTest::mouseClick(bul<QPushButton>(*form, "filtreleButton"), Qt::LeftButton);
        QVERIFY(dm->stokquery.isEmpty());
        // An empty stock list leaves the price query closed and the grid empty.
        QVERIFY(!dm->stokfiyatlarquery.isOpen());
        QCOMPARE(fiyatlar->model()->rowCount(), 0);
    }

    void reportPreviewsTheListWithItsPrices()
    {
        stok(QStringLiteral("STK-RAPOR"), {{"stok_adi", "Raporlanan"}}, {{"SATIŞ FİYATI 1", 20, 2}});
        // The report template must be present; without it the test fails here.
        ShippedTemplate sablon(QStringLiteral("stokfiyatlar.fr3"));
        QVERIFY(sablon.ok());
        // The main form is created because the report is read back from its frxReport1.
        Tanaekranform ana;
        auto form = ac();
        QStringList gosterilen;
        // Each modal dialog is recorded by object name and accepted without waiting for a user.
        Dialogs::setModalHandler([&](QDialog& d) {
            gosterilen << d.objectName();
            return int(QDialog::Accepted);
        });
        // An empty list prints nothing.
        QTest::mouseClick(bul<QPushButton>(*form, "raporlaButton"), Qt::LeftButton);
        // No list has been filtered yet, so no preview opens.
        QVERIFY(gosterilen.isEmpty());
        QTest::mouseClick(bul<QPushButton>(*form, "filtreleButton"), Qt::LeftButton);
        QTest::mouseClick(bul<QPushButton>(*form, "raporlaButton"), Qt::LeftButton);
        Dialogs::setModalHandler({});
        QCOMPARE(gosterilen, QStringList{"ReportPreview"});
        // The printed texts must include the stock code and its price title.
        const QStringList metinler = printedTexts(*ana.frxReport1);
        QVERIFY2(metinler.contains(QStringLiteral("STK-RAPOR")), qPrintable(metinler.join(',')));
        QVERIFY2(metinler.contains(QStringLiteral("SATIŞ FİYATI 1")), qPrintable(metinler.join(',')));
    }

    void escCloses()
    {
        auto form = ac();
        QApplication::setActiveWindow(form.get());
        bul<QLineEdit>(*form, "oranEdit")->setFocus();
        QTest::keyClick(bul<QLineEdit>(*form, "oranEdit"), Qt::Key_Escape);
        // Unlike the transfer form, Escape closes this one.
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(SfiyatguncelleTest)
#include "tst_sfiyatguncelle.moc"
