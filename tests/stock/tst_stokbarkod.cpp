/*
 * Checks the label form through Qt Test: its starting combos, how searched stocks are added to the
 * label list, and how a repeated stock rewrites its row. It also checks how printing turns the
 * list into stoketiketler rows and a report preview, and how bad copy counts and a new list are
 * handled. init gives every test three live cards, one deleted card, groups, units and prices. The
 * helpers read the list widget and the table back as "|"-joined strings. Each test installs its
 * Dialogs handler around one action only and removes it again.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "stock/stokbarkodform.h"
#include "stock/stokekranform.h"
#include "tests/support/stokortami.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>

// The label form: the label list, the rows of `stoketiketler` and the print through the main window's
// report component.
namespace {
// The label list without its empty last row, one "|"-joined line per label.
QStringList liste(TStokbarkodform& form)
{
    QTableWidget* t = form.etiketListesi();
    QStringList satirlar;
    // rowCount() - 1 leaves out the last row, which sonSatirBos expects to be blank; a missing
    // cell gives an empty field, so the columns stay aligned.
    for (int r = 0; r < t->rowCount() - 1; ++r) {
        QStringList h;
        for (int c = 0; c < t->columnCount(); ++c)
            h << (t->item(r, c) ? t->item(r, c)->text() : QString());
        satirlar << h.join(QLatin1Char('|'));
    }
    return satirlar;
}

// True when every cell of the last row is absent or empty; tests use it to show that adding or
// clearing keeps that row blank.
bool sonSatirBos(TStokbarkodform& form)
{
    QTableWidget* t = form.etiketListesi();
    for (int c = 0; c < t->columnCount(); ++c)
        if (t->item(t->rowCount() - 1, c) && !t->item(t->rowCount() - 1, c)->text().isEmpty())
            return false;
    return true;
}

void bas(QWidget& form, const char* dugme)
{
    QTest::mouseClick(bul<QPushButton>(form, dugme), Qt::LeftButton);
}
}

class StokbarkodTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    StokOrtami& o() { return *ortam_; }
    // Ids of the three live cards from init, used to bind their prices in the same slot.
    int cay_ = 0, seker_ = 0, kahve_ = 0;

    // The form is created without a parent and shown non-modally, so each test drives it directly.
    std::unique_ptr<TStokbarkodform> ac()
    {
        auto form = std::make_unique<TStokbarkodform>();
        form->show();
        return form;
    }
    // Fails the test at once if the combo has no such entry, because findText then gives -1 and
    // nothing would be selected.
    void sec(QWidget& form, const char* combo, const QString& metin)
    {
        auto* c = bul<QComboBox>(form, combo);
        c->setCurrentIndex(c->findText(metin));
        QCOMPARE(c->currentText(), metin);
    }
    // Double-clicks the grid row of the stock with that code.
    void ciftTikla(TStokbarkodform& form, const QString& kod)
    {
        // locate moves the current record to that code, and recNo is then used as the grid row, so
        // grid rows and dataset records must be in the same order.
        QVERIFY(dm->stokquery.locate(QStringLiteral("Stok_Kodu"), kod));
        auto* grid = bul<QTableView>(form, "stokGrid");
        emit grid->doubleClicked(grid->model()->index(dm->stokquery.recNo(), 0));
    }
    QStringList etiketSatirlari()
    {
        // concat_ws skips NULL arguments, so the barcode is coalesced to an empty string to keep
        // four fields even for rows without one; rows come back in insertion order.
        return o().sutun(QStringLiteral("select concat_ws('|', stokkodu, coalesce(barkod, ''), stokadi, fiyat) from stoketiketler order by id"));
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
        cay_ = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "Çay"}, {"barkodno", "8690001"}, {"grubu", "İÇECEK"}, {"birim", "ADET"}});
        seker_ = o().kart({{"stok_kodu", "STK2"}, {"stok_adi", "Şeker"}, {"barkodno", "8690002"}, {"grubu", "GIDA"}, {"birim", "KG"}});
        kahve_ = o().kart({{"stok_kodu", "STK3"}, {"stok_adi", "Kahve"}, {"barkodno", "8690003"}, {"grubu", "İÇECEK"}, {"birim", "ADET"}});
        // STK4 is deleted, so no search below may return it.
        o().kart({{"stok_kodu", "STK4"}, {"stok_adi", "Eski çay"}, {"grubu", "İÇECEK"}, {"silindi", 1}});
        // SICAK has ustgrup 1, so the group combo is expected to show only the other two.
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('İÇECEK',0),('GIDA',0),('SICAK',1)"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('ADET'),('KG')"));
        // STK1 gets a purchase price of 10 and a sales price of 12.5, and STK2 a sales price of 30
        // with a NULL purchase price; STK3 has no price at all.
        o().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values"
                                " (:c,'ALIŞ FİYATI 1',10,1),(:c,'SATIŞ FİYATI 1',12.5,2),(:s,'SATIŞ FİYATI 1',30,2),"
                                " (:s,'ALIŞ FİYATI 1',NULL,1)"),
                 {{"c", cay_}, {"s", seker_}});
    }
    void cleanup()
    {
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    void opensWithThePriceTitlesGroupsAndUnits()
    {
        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Stok Etiket Basımı"));
        auto* fiyat = bul<QComboBox>(*form, "fiyatCombo");
        // Two entries, matching the two distinct price titles from init, with the first one
        // chosen.
        QCOMPARE(fiyat->count(), 2);
        QCOMPARE(fiyat->currentIndex(), 0);
        QCOMPARE(bul<QComboBox>(*form, "sorguGrupCombo")->count(), 2);
        QCOMPARE(bul<QComboBox>(*form, "sorguGrupCombo")->currentText(), QString());
        QCOMPARE(bul<QComboBox>(*form, "sorguBirimCombo")->count(), 2);
        // A new form starts with a copy count of 1 and only the blank row in the list.
        QCOMPARE(bul<QLineEdit>(*form, "miktarEdit")->text(), QStringLiteral("1"));
        QCOMPARE(form->etiketListesi()->rowCount(), 1);
        QStringList basliklar;
        for (int c = 0; c < form->etiketListesi()->columnCount(); ++c)
            basliklar << form->etiketListesi()->horizontalHeaderItem(c)->text();
        QCOMPARE(basliklar, (QStringList{"NO", "STOK KODU", "BARKOD KODU", "STOK ADI ", "MİKTAR", "SATIS FIYATI"}));
    }

    // "Listeyi Ekle" takes exactly the stocks of the search, deleted cards left out.
    void addListTakesTheSearch_data()
    {
        QTest::addColumn<QString>("alan");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("kodlar");
        // İÇECEK returns STK1 and STK3 but not the deleted STK4; likewise the name search "çay"
        // leaves out "Eski çay".
        QTest::newRow("group") << "sorguGrupCombo" << "İÇECEK" << QStringList{"STK1", "STK3"};
        QTest::newRow("unit") << "sorguBirimCombo" << "KG" << QStringList{"STK2"};
        QTest::newRow("name") << "sorguAdEdit" << "çay" << QStringList{"STK1"};
        // "0002" is only the tail of 8690002, so barcodes are matched by fragment.
        QTest::newRow("barcode") << "sorguBarkodEdit" << "0002" << QStringList{"STK2"};
    }
    void addListTakesTheSearch()
    {
        QFETCH(QString, alan);
        QFETCH(QString, metin);
        QFETCH(QStringList, kodlar);
        auto form = ac();
        if (alan.endsWith(QLatin1String("Combo")))
            sec(*form, qPrintable(alan), metin);
        else
            yaz(bul<QLineEdit>(*form, qPrintable(alan)), metin);
        bas(*form, "stokSorgulaButton");
        bas(*form, "listeyiEkleButton");
        QStringList eklenen;
        // Only the code column is compared, after sorting, since the test does not fix the order
        // in which the list is built.
        for (const QString& satir : liste(*form))
            eklenen << satir.section(QLatin1Char('|'), 1, 1);
        eklenen.sort();
        QCOMPARE(eklenen, kodlar);
        QVERIFY(sonSatirBos(*form));
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void addingAStockTwiceRewritesItsRow()
    {
        auto form = ac();
        bas(*form, "stokSorgulaButton");
        // Trace: STK1 is added under the purchase title at 10 with count 1, and STK2 under the
        // same title, where its price is NULL.
        sec(*form, "fiyatCombo", QStringLiteral("ALIŞ FİYATI 1"));
        ciftTikla(*form, QStringLiteral("STK1"));
        ciftTikla(*form, QStringLiteral("STK2"));
        QVERIFY(Dialogs::shown().isEmpty());
        yaz(bul<QLineEdit>(*form, "miktarEdit"), QStringLiteral("4"));
        sec(*form, "fiyatCombo", QStringLiteral("SATIŞ FİYATI 1"));
        // Adding STK1 again with count 4 under the sales title shows one message and rewrites row
        // 1 in place to 4 and 12,5; STK2's row keeps 1 and 0.
        ciftTikla(*form, QStringLiteral("STK1"));
        QCOMPARE(mesajlar(), QStringList{"Bu Stok Daha Önce Eklenmiş. Stok Bilgileri Güncellendi"});
        QCOMPARE(liste(*form), (QStringList{"1|STK1|8690001|Çay|4|12,5", "2|STK2|8690002|Şeker|1|0"}));
        QVERIFY(sonSatirBos(*form));
    }

    void aStockWithoutAPriceUnderTheTitleLabelsAtZero()
    {
        auto form = ac();
        bas(*form, "stokSorgulaButton");
        sec(*form, "fiyatCombo", QStringLiteral("SATIŞ FİYATI 1"));
        ciftTikla(*form, QStringLiteral("STK3"));
        // STK3 has no price row, so its price shows 0.
        QCOMPARE(liste(*form), QStringList{"1|STK3|8690003|Kahve|1|0"});
    }

    // Copies 3 and 2 give five rows in list order, which the template prints through the main window.
    void printWritesOneRowPerLabelAndPreviews()
    {
        // A row from an earlier print, which must not survive the new one.
        o().exec(QStringLiteral("insert into stoketiketler (stokkodu, stokadi, fiyat) values ('ESKİ','başka bir basım',1)"));
        QVERIFY(QDir().mkpath(ProgramFolder::file(QStringLiteral("raporlar"))));
        // The old file is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(ProgramFolder::file(QStringLiteral("raporlar/stoketiket.fr3")));
        QVERIFY(QFile::copy(QStringLiteral(PELMORA_SOURCE_DIR "/resources/raporlar/stoketiket.fr3"),
                            ProgramFolder::file(QStringLiteral("raporlar/stoketiket.fr3"))));
        // The main window is constructed so that its report component exists when the form prints.
        Tanaekranform ana;
        auto form = ac();
        bas(*form, "stokSorgulaButton");
        sec(*form, "fiyatCombo", QStringLiteral("SATIŞ FİYATI 1"));
        yaz(bul<QLineEdit>(*form, "miktarEdit"), QStringLiteral("3"));
        // With 3 copies of STK2 at 30 and 2 copies of STK1 at 12.5, 3 + 2 = 5 rows are expected in
        // list order, with prices stored to four decimals.
        ciftTikla(*form, QStringLiteral("STK2"));
        yaz(bul<QLineEdit>(*form, "miktarEdit"), QStringLiteral("2"));
        ciftTikla(*form, QStringLiteral("STK1"));
        QStringList gosterilen;
        // Accepts every modal dialog and records its object name, so the check below proves the
        // report preview was the only one shown.
        Dialogs::setModalHandler([&](QDialog& d) {
            gosterilen << d.objectName();
            return int(QDialog::Accepted);
        });
        bas(*form, "barkodYazdirButton");
        Dialogs::setModalHandler({});
        QCOMPARE(etiketSatirlari(), (QStringList{"STK2|8690002|Şeker|30.0000", "STK2|8690002|Şeker|30.0000",
                                                 "STK2|8690002|Şeker|30.0000", "STK1|8690001|Çay|12.5000",
                                                 "STK1|8690001|Çay|12.5000"}));
        QCOMPARE(gosterilen, QStringList{"ReportPreview"});
        // Preparing the report again over the written table must give one page per row.
        QCOMPARE(ana.frxReport1->prepareReport().size(), 5);   // one label a page
    }

    // A copy count that is not a whole number stops before anything is written: the last print's labels stay.
    void aBadCopyCountWritesNothing_data()
    {
        QTest::addColumn<QString>("miktar");
        QTest::newRow("decimal") << "1,5";
        QTest::newRow("letters") << "iki";
        QTest::newRow("empty") << "";
        // Eleven digits, more than a 32-bit int can hold.
        QTest::newRow("past a whole number") << "99999999999";
    }
    void aBadCopyCountWritesNothing()
    {
        QFETCH(QString, miktar);
        o().exec(QStringLiteral("insert into stoketiketler (stokkodu, stokadi, fiyat) values ('ESKİ','önceki basım',1)"));
        auto form = ac();
        bas(*form, "stokSorgulaButton");
        // Row 1 is STK1 with the default count 1, and row 2 is STK2 with the bad count, so the
        // message names row 2.
        ciftTikla(*form, QStringLiteral("STK1"));
        yaz(bul<QLineEdit>(*form, "miktarEdit"), miktar);
        ciftTikla(*form, QStringLiteral("STK2"));
        // Clears earlier dialogs, so only the message from printing is counted.
        Dialogs::clearShown();
        bas(*form, "barkodYazdirButton");
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY2(Dialogs::shown().first().text.startsWith(QStringLiteral("2. satırdaki etiket miktarı")),
                 qPrintable(Dialogs::shown().first().text));
        // The earlier row is still the only one, so the count was checked before the table was
        // touched.
        QCOMPARE(etiketSatirlari(), QStringList{"ESKİ||önceki basım|1.0000"});
    }

    void anEmptyListEmptiesTheTableAndPrintsNothing()
    {
        o().exec(QStringLiteral("insert into stoketiketler (stokkodu, stokadi, fiyat) values ('ESKİ','önceki basım',1)"));
        Tanaekranform ana;
        auto form = ac();
        // With only the blank row in the list, printing removes the earlier row and shows no
        // dialog or preview.
        bas(*form, "barkodYazdirButton");
        QVERIFY(etiketSatirlari().isEmpty());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // The stock card's "Etiket Bas" opens the form over the card's own list, which it can take at once.
    void theCardOpensTheFormOnItsList()
    {
        Tstokekranform kart;
        kart.show();
        QStringList eklenen;
        QString baslik;
        // The label form is shown modally from the card; the handler presses listeyiEkleButton
        // inside it and reads the list before rejecting, and any other dialog is rejected
        // unchecked.
        Dialogs::setModalHandler([&](QDialog& d) {
            auto* f = qobject_cast<TStokbarkodform*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            baslik = f->windowTitle();
            bas(*f, "listeyiEkleButton");
            for (const QString& satir : liste(*f))
                eklenen << satir.section(QLatin1Char('|'), 1, 1);
            return int(QDialog::Rejected);
        });
        // The card's record is remembered, so the last check shows that the label form's list did
        // not move it.
        const int satir = dm->stokquery.recNo();
        QTest::mouseClick(bul<QPushButton>(kart, "etiketBasButton"), Qt::LeftButton);
        Dialogs::setModalHandler({});
        QCOMPARE(baslik, QStringLiteral("Stok Etiket Basımı"));
        eklenen.sort();
        // The three live cards are listed, and the deleted STK4 is left out.
        QCOMPARE(eklenen, (QStringList{"STK1", "STK2", "STK3"}));
        QCOMPARE(dm->stokquery.recNo(), satir);   // the card stays on its card
    }

    void newList_data()
    {
        QTest::addColumn<int>("cevap");
        QTest::addColumn<int>("kalan");
        QTest::addColumn<bool>("acik");
        // Yes keeps the form open and clears the list down to its blank row; No leaves the one row
        // and closes the form.
        QTest::newRow("Yes empties the list") << int(QMessageBox::Yes) << 0 << true;
        QTest::newRow("No closes the form") << int(QMessageBox::No) << 1 << false;
    }
    void newList()
    {
        QFETCH(int, cevap);
        QFETCH(int, kalan);
        QFETCH(bool, acik);
        auto form = ac();
        bas(*form, "stokSorgulaButton");
        ciftTikla(*form, QStringLiteral("STK1"));
        // The queued answer replies to the question that yeniListeButton asks, and that question
        // is then read back as the last shown dialog.
        Dialogs::answerNext(QMessageBox::StandardButton(cevap));
        bas(*form, "yeniListeButton");
        const Dialogs::Shown soru = Dialogs::shown().last();
        QCOMPARE(soru.text, QStringLiteral("Yeni bir etiket basım işlemi yapmak İster misiniz?"));
        QCOMPARE(soru.caption, QStringLiteral("Etiket İşlemi Başlat"));
        QCOMPARE(liste(*form).size(), kalan);
        QVERIFY(sonSatirBos(*form));
        QCOMPARE(form->isVisible(), acik);
    }
};

QTEST_MAIN(StokbarkodTest)
#include "tst_stokbarkod.moc"
