/*
 * Exercises the quick-sale till form and its payment dialog against a company database. Each test
 * starts from emptied tables holding one walk-in customer, one cash box, one bank, a "Koli" unit
 * of 12 and four stock cards. Tests drive the till through its named widgets: barcodes typed and
 * confirmed with Enter, buttons, and grid keys. The payment dialog is worked by a modal handler
 * that fills its boxes and presses save. Results are checked by querying the tables directly, and
 * competing tills are simulated with extra connections, row locks and direct updates. A
 * main-screen object holds the user id and zero exchange rates for the whole run.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/transaction.h"
#include "postings/postingretry.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "sales/hizlisatisform.h"
#include "sales/hizlisatisodemeform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace FormDriver;

namespace {
// User id set on the main screen and also used for the second till's session in
// editingALineOfAClosedDraft.
const int Kullanici = 7;
using Scan = std::pair<QString, QString>;   // barcode, quantity
}
// Registration lets a list of barcode and quantity pairs be a QTest data column.
Q_DECLARE_METATYPE(QList<Scan>)

// The till on the test server: lines from barcodes and buttons, the totals, and the payment screen
// posting the draft (cash, card, mixed, on account), a payment broken midway, and a second press.
class HizliSatisFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    // Created once for the whole run, with the user id and "0.0" dollar and euro rates set on it.
    std::unique_ptr<Tanaekranform> ana_;
    // The walk-in customer's id. It is read again in every init because the customer table is
    // emptied and refilled there.
    int cari_ = 0;

    TestDb& db() { return fx_->db(); }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // Returns every row as strings, writing SQL NULL as "NULL". This lets expectations tell NULL
    // (kaydeden in immediateModes) from an empty string (kdv in aCardWithoutARate). A query that
    // fails stops the whole run through qFatal rather than failing one comparison.
    QList<QStringList> rows(const QString& sql)
    {
        QList<QStringList> out;
        QSqlQuery q(db().connect(QStringLiteral("rows")));
        if (!q.exec(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out << row;
        }
        return out;
    }

    // The returned pointer destroys the form when it goes out of scope. draftStaysOpen and
    // linesInTheOrderScanned rely on this to close the till and open it anew.
    std::unique_ptr<Thizlisatisform> open()
    {
        auto form = std::make_unique<Thizlisatisform>();
        form->show();
        return form;
    }

    // As a scanner does: the code typed into the box, then Enter.
    void scan(Thizlisatisform& form, const QString& barcode, const QString& quantity = QStringLiteral("1"))
    {
        auto* miktar = control<QLineEdit>(form, "miktarEdit");
        miktar->setText(quantity);
        auto* barkod = control<QLineEdit>(form, "barkodEdit");
        barkod->setFocus();
        typeText(barkod, barcode);
        QTest::keyClick(barkod, Qt::Key_Return);
    }

    // Card S5 at 1.250,35 without a VAT rate, scanned once; the till's grid comes back with the line's
    // "Miktarı" cell current, for a case to type into.
    DataGrid* scanACardWithoutARate(Thizlisatisform& form)
    {
        // An empty kdvorani string stands for the missing rate. The card gets only a price of type
        // 2, the type whose prices the seeded cards' expected amounts use.
        const int id = fx_->insert(QStringLiteral("stokkartlar"), {{"stok_kodu", "S5"}, {"stok_adi", "Montaj"}, {"barkodno", "8690005"},
                                                                  {"kdvorani", ""}, {"kdvdurum", "HARİÇ"}, {"birim", "Adet"}, {"adet", 10}});
        fx_->exec(QStringLiteral("insert into stokfiyatlar (stokid, tur, fiyat) values (:s, 2, 1250.35)"), {{"s", id}});
        scan(form, QStringLiteral("8690005"));
        auto* grid = control<DataGrid>(form, "hizlisatisGrid");
        // Column 3 is "Miktarı", the cell the callers edit.
        grid->setCurrentIndex(grid->model()->index(0, 3));
        return grid;
    }

    // The payment screen as the user works it: these texts in the boxes, then "Kaydet - F2".
    void payWith(const QString& cash, const QString& card, bool ticked = false)
    {
        Dialogs::setModalHandler([=](QDialog& d) {
            auto* odeme = qobject_cast<Thizlisatisodemeform*>(&d);
            if (!odeme)
                return int(QDialog::Rejected);
            control<QLineEdit>(d, "nakitEdit")->setText(cash);
            control<QLineEdit>(d, "kartEdit")->setText(card);
            control<QCheckBox>(d, "paraUstuCheck")->setChecked(ticked);
            control<QPushButton>(d, "kaydetButton")->click();
            return d.result();
        });
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("hizlisatis"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        ana_ = std::make_unique<Tanaekranform>();
        ana_->kullaniciid = Kullanici;
        ana_->dolarsatis = ana_->eurosatis = QStringLiteral("0.0");   // offline: no rates
    }

    void cleanupTestCase()
    {
        ana_.reset();
        fx_.reset();
    }

    // Truncation restarts the tables' ids, so the single cash box is id 1, which the payment
    // checks expect in kasa.kasa. Each card gets a type 1 price of 1 and a type 2 price of the
    // given amount, and the expected totals follow the type 2 price. The barcodes sit in different
    // barcode columns (barkodno, barkodno3, barkodno5, barkodno2), so a scan must look in all of
    // them. S2's main unit is the Koli of 12, and S3 is marked deleted.
    void init()
    {
        Dialogs::reset();
        for (const char* t : {"cari", "carihareketler", "kasa", "kasalar", "bankalar", "bankahareketleri", "fatura", "faturadetay",
                              "stokkartlar", "stokbirimler", "stokfiyatlar", "stokhareketleri", "gruplar"})
            fx_->exec(QStringLiteral("truncate table ") + QString::fromLatin1(t));
        // hcari=1 marks this customer as the one the till opens with, as scanning's check of the
        // draft's cari_id shows.
        fx_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi, firma_adi, hcari) values ('Ali', 'Veli', 'Perakende', 1)"));
        cari_ = scalar(QStringLiteral("select max(id) from cari")).toInt();
        fx_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez')"));
        fx_->exec(QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat')"));
        const int koli = fx_->insert(QStringLiteral("stokbirimler"), {{"birimadi", "Koli"}, {"carpan", 12}});
        const auto stok = [&](const QVariantMap& c, const QString& fiyat) {
            const int id = fx_->insert(QStringLiteral("stokkartlar"), c);
            fx_->exec(QStringLiteral("insert into stokfiyatlar (stokid, tur, fiyat) values (:s, 1, 1), (:s, 2, :f)"), {{"s", id}, {"f", fiyat}});
        };
        stok({{"stok_kodu", "S1"}, {"stok_adi", "Çay"}, {"barkodno", "8690001"}, {"kdvorani", "8"}, {"kdvdurum", "DAHİL"},
              {"birim", "Adet"}, {"adet", 100}, {"grubu", "İçecek"}, {"hizliurun", 1}},
             "108");
        stok({{"stok_kodu", "S2"}, {"stok_adi", "Su"}, {"barkodno3", "8690002"}, {"kdvorani", "18"}, {"kdvdurum", "HARİÇ"},
              {"birim", "Adet"}, {"anabirim", koli}, {"adet", 100}},
             "5");
        stok({{"stok_kodu", "S3"}, {"stok_adi", "Eski"}, {"barkodno5", "8690003"}, {"kdvorani", "0"}, {"kdvdurum", "DAHİL"},
              {"birim", "Adet"}, {"silindi", 1}, {"adet", 100}},
             "10");
        stok({{"stok_kodu", "S4"}, {"stok_adi", "Kahve"}, {"barkodno2", "8690004"}, {"kdvorani", "8"}, {"kdvdurum", "HARİÇ"},
              {"birim", "Adet"}, {"adet", 100}, {"grubu", "İçecek"}, {"hizliurun", 1}},
             "100");
    }

    // Shown messages are taken here through the transaction-aware call and must be empty. A test
    // that expects messages checks and clears them itself.
    void cleanup()
    {
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
        QVERIFY(Dialogs::takeShownInTransaction().isEmpty());
    }

    // Scans and the lines they leave: stok_kodu, miktar, sadet, temelmiktar, birim, kdv, kdvtutari, aratoplam.
    void scanning_data()
    {
        QTest::addColumn<QList<Scan>>("scans");
        QTest::addColumn<QList<QStringList>>("lines");
        QTest::addColumn<QString>("toplam");
        QTest::newRow("the same barcode twice: one line of 2")
            << QList<Scan>{{"8690001", "1"}, {"8690001", "1"}}
            << QList<QStringList>{{"S1", "2.000", "2.000", "1.000", "Adet", "08", "16.0000", "200.0000"}} << "216,00TL";
        QTest::newRow("a unit of 12 scanned 2") << QList<Scan>{{"8690002", "2"}}
                                                << QList<QStringList>{{"S2", "2.000", "24.000", "12.000", "Koli", "18", "21.6000", "120.0000"}}
                                                << "141,60TL";
        QTest::newRow("a unit of 12 scanned 2 then 1")
            << QList<Scan>{{"8690002", "2"}, {"8690002", "1"}}
            << QList<QStringList>{{"S2", "3.000", "36.000", "12.000", "Koli", "18", "32.4000", "180.0000"}} << "212,40TL";
        QTest::newRow("108 with 8 % included") << QList<Scan>{{"8690001", "1"}}
                                               << QList<QStringList>{{"S1", "1.000", "1.000", "1.000", "Adet", "08", "8.0000", "100.0000"}}
                                               << "108,00TL";
        QTest::newRow("100 with 8 % excluded, second barcode column")
            << QList<Scan>{{"8690004", "1"}} << QList<QStringList>{{"S4", "1.000", "1.000", "1.000", "Adet", "08", "8.0000", "100.0000"}}
            << "108,00TL";
        QTest::newRow("a deleted card's barcode, rate 0")
            << QList<Scan>{{"8690003", "1"}} << QList<QStringList>{{"S3", "1.000", "1.000", "1.000", "Adet", "00", "0.0000", "10.0000"}}
            << "10,00TL";
        QTest::newRow("two cards, two lines")
            << QList<Scan>{{"8690001", "1"}, {"8690004", "3"}}
            << QList<QStringList>{{"S1", "1.000", "1.000", "1.000", "Adet", "08", "8.0000", "100.0000"},
                                  {"S4", "3.000", "3.000", "1.000", "Adet", "08", "24.0000", "300.0000"}}
            << "432,00TL";
    }
    // After each case: no dialog, the expected lines in id order, the total label in Turkish form
    // with "TL", one dataset record per line, payment enabled, the barcode box emptied and the
    // quantity back at 1.
    void scanning()
    {
        QFETCH(QList<Scan>, scans);
        QFETCH(QList<QStringList>, lines);
        QFETCH(QString, toplam);
        auto form = open();
        for (const Scan& s : scans)
            scan(*form, s.first, s.second);
        QCOMPARE(Dialogs::shown().size(), 0);
        QCOMPARE(rows(QStringLiteral("select stok_kodu, miktar, sadet, temelmiktar, birim, kdv, kdvtutari, aratoplam from faturadetay order by id")),
                 lines);
        QCOMPARE(control<QLabel>(*form, "toplamLabel")->text(), toplam);
        QCOMPARE(dm->hizlisatis.recordCount(), int(lines.size()));
        QVERIFY(control<QPushButton>(*form, "nakitButton")->isEnabled());
        QCOMPARE(control<QLineEdit>(*form, "barkodEdit")->text(), QString());
        QCOMPARE(control<QLineEdit>(*form, "miktarEdit")->text(), QStringLiteral("1"));
        // One open draft of the walk-in customer holds them.
        QCOMPARE(rows(QStringLiteral("select cari_id, fatura_turu, kapat from fatura")),
                 (QList<QStringList>{{QString::number(cari_), "Hızlı Satış", "1"}}));
    }

    // A line's price and the stock its sale moves come from one card, the one the line's code names: STK6
    // deleted (barcode 8690006, 3,95) and a live STK6 made with another barcode (8690007, 7,77). A barcode
    // only deleted cards hold (S3's) still adds that card.
    void aLineIsPricedByTheCardItsCodeNames_data()
    {
        QTest::addColumn<QStringList>("barcodes");
        QTest::addColumn<QString>("line");        // stok_kodu, urun_adi, fiyat, miktar
        QTest::addColumn<QString>("booked");      // the sale's amount on the customer's account
        QTest::addColumn<QString>("stock");       // on hand of the live STK6, the deleted STK6 and S3 after the sale
        QTest::newRow("live card's barcode") << QStringList{"8690007"} << "STK6|Silgi|7.7700|1.000" << "7.7700" << "99.000|100.000|100.000";
        QTest::newRow("deleted card's barcode, the code shared")
            << QStringList{"8690006"} << "STK6|Silgi|7.7700|1.000" << "7.7700" << "99.000|100.000|100.000";
        QTest::newRow("live card's barcode, then the deleted one's")
            << QStringList{"8690007", "8690006"} << "STK6|Silgi|7.7700|2.000" << "15.5400" << "98.000|100.000|100.000";
        QTest::newRow("barcode of deleted cards only") << QStringList{"8690003"} << "S3|Eski|10.0000|1.000" << "10.0000"
                                                       << "100.000|100.000|99.000";
    }
    void aLineIsPricedByTheCardItsCodeNames()
    {
        QFETCH(QStringList, barcodes);
        QFETCH(QString, line);
        QFETCH(QString, booked);
        QFETCH(QString, stock);
        // Unlike init's helper, this one adds only a type 2 price and returns the card id, so
        // stock can be read per card.
        const auto stok = [&](const QVariantMap& c, const QString& fiyat) {
            const int id = fx_->insert(QStringLiteral("stokkartlar"), c);
            fx_->exec(QStringLiteral("insert into stokfiyatlar (stokid, tur, fiyat) values (:s, 2, :f)"), {{"s", id}, {"f", fiyat}});
            return id;
        };
        const int silinmis = stok({{"stok_kodu", "STK6"}, {"stok_adi", "Eski silgi"}, {"barkodno", "8690006"}, {"kdvorani", "0"},
                                   {"kdvdurum", "DAHİL"}, {"birim", "Adet"}, {"adet", 100}, {"silindi", 1}},
                                  "3.95");
        const int canli = stok({{"stok_kodu", "STK6"}, {"stok_adi", "Silgi"}, {"barkodno", "8690007"}, {"kdvorani", "0"},
                                {"kdvdurum", "DAHİL"}, {"birim", "Adet"}, {"adet", 100}},
                               "7.77");
        auto form = open();
        for (const QString& b : barcodes)
            scan(*form, b);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(rows(QStringLiteral("select concat_ws('|', stok_kodu, urun_adi, fiyat, miktar) from faturadetay")), (QList<QStringList>{{line}}));
        // Cash of 100 covers any of these totals. The paid draft is the one row left with kapat=0,
        // and its geneltoplam must equal the amount booked on the account.
        payWith(QStringLiteral("100"), QStringLiteral("0"));
        control<QPushButton>(*form, "satisTamamlaButton")->click();
        QCOMPARE(rows(QStringLiteral("select borc from carihareketler where odemesekli='Açık Hesaptan'")), (QList<QStringList>{{booked}}));
        QCOMPARE(rows(QStringLiteral("select geneltoplam from fatura where kapat=0")), (QList<QStringList>{{booked}}));
        // Reads the three stock counts in a single row: the live STK6, the deleted STK6 and S3.
        QCOMPARE(rows(QStringLiteral("select concat_ws('|', (select adet from stokkartlar where id=%1), (select adet from stokkartlar where id=%2),"
                                     " (select adet from stokkartlar where stok_kodu='S3'))").arg(canli).arg(silinmis)),
                 (QList<QStringList>{{stock}}));
    }

    // A card without a VAT rate: its line is scanned and then edited like any other, without VAT; the grid
    // shows its money in Turkish form.
    void aCardWithoutARate()
    {
        auto form = open();
        auto* grid = scanACardWithoutARate(*form);
        QAbstractItemModel* m = grid->model();
        // setData only stages the edit. postPendingEdit writes it, and processEvents lets any
        // queued follow-up work run before the checks.
        QVERIFY(m->setData(m->index(0, 3), QStringLiteral("2")));   // "Miktarı"
        QVERIFY(grid->postPendingEdit());
        QCoreApplication::processEvents();
        QCOMPARE(Dialogs::shown().size(), 0);
        QCOMPARE(rows(QStringLiteral("select stok_kodu, miktar, kdv, kdvtutari, aratoplam from faturadetay")),
                 (QList<QStringList>{{"S5", "2.000", "", "0.0000", "2500.7000"}}));
        QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("1.250,35"));   // "Fiyat"
        QCOMPARE(m->data(m->index(0, 7)).toString(), QStringLiteral("2.500,70"));   // "Ara Toplam"
        QCOMPARE(m->data(m->index(0, 9)).toString(), QStringLiteral("0,00"));       // "Kdv Tutarı"
        QCOMPARE(control<QLabel>(*form, "toplamLabel")->text(), QStringLiteral("2.500,70TL"));
    }

    // A quantity that takes the till's line past its amounts is refused naming the cell typed in, with
    // what the line would come to in money form; the stored line stays as it was.
    void aQuantityBeyondTheLineAmount()
    {
        auto form = open();
        auto* grid = scanACardWithoutARate(*form);
        QAbstractItemModel* m = grid->model();
        QVERIFY(m->setData(m->index(0, 3), QStringLiteral("1000")));   // "Miktarı"
        QVERIFY(!grid->postPendingEdit());
        QCoreApplication::processEvents();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text,
                 QStringLiteral("\"Miktarı\" ile satırın ara toplamı 1.250.350,00 olur; bir satırın ara toplamı en çok 999.999,99"
                                " olabilir. Lütfen daha küçük bir miktar yazınız."));
        QCOMPARE(rows(QStringLiteral("select miktar, aratoplam from faturadetay")), (QList<QStringList>{{"1.000", "1250.3500"}}));
        // Drops the refused edit so the dataset is not left in edit state for the next test.
        dm->hizlisatis.cancel();
    }

    // A scan with the quantity box emptied says which box wants what, and adds nothing.
    void anEmptiedQuantityIsRefusedByName()
    {
        auto form = open();
        scan(*form, QStringLiteral("8690001"), QString());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("\"MİKTAR\" alanına bir tam sayı yazınız (örnek: 1 veya 12)."));
        QCOMPARE(count(QStringLiteral("faturadetay")), 0);
    }

    // The grid's quantities read as Turkish numbers: "24", not "24.000".
    void quantitiesShowAsTurkishNumbers()
    {
        // Quantities are stored with three decimals ("24.000") but the grid shows whole numbers: 2
        // Koli scanned shows 2 in Miktarı and 24 in Adet.
        auto form = open();
        scan(*form, QStringLiteral("8690002"), QStringLiteral("2"));
        const QAbstractItemModel* m = control<QAbstractItemView>(*form, "hizlisatisGrid")->model();
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Miktarı"));
        QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("2"));
        QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Adet"));
        QCOMPARE(m->data(m->index(0, 5)).toString(), QStringLiteral("24"));
        QCOMPARE(m->headerData(6, Qt::Horizontal).toString(), QStringLiteral("İskonto"));
        QCOMPARE(m->data(m->index(0, 6)).toString(), QStringLiteral("0"));

        // The merged line is redrawn alone: the draft is not read again.
        QSignalSpy resets(&dm->hizlisatis, &Dataset::rowsReset);
        scan(*form, QStringLiteral("8690002"), QStringLiteral("1"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("3"));
        QCOMPARE(m->data(m->index(0, 5)).toString(), QStringLiteral("36"));
        QCOMPARE(control<QLabel>(*form, "toplamLabel")->text(), QStringLiteral("212,40TL"));
    }

    void unknownBarcode()
    {
        auto form = open();
        scan(*form, QStringLiteral("0000"));
        // An unknown barcode shows one message, adds no line, leaves payment disabled and still
        // empties the barcode box.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Tanımsız Barkod Numarası")});
        QCOMPARE(count(QStringLiteral("faturadetay")), 0);
        QVERIFY(!control<QPushButton>(*form, "satisTamamlaButton")->isEnabled());
        QCOMPARE(control<QLineEdit>(*form, "barkodEdit")->text(), QString());
    }

    // The draft is found again when the screen opens the next time; a letter in the quantity is refused.
    void draftStaysOpen()
    {
        {
            auto form = open();
            scan(*form, QStringLiteral("8690001"));
        }
        auto form = open();
        QCOMPARE(count(QStringLiteral("fatura")), 1);
        QCOMPARE(dm->hizlisatis.recordCount(), 1);
        auto* miktar = control<QLineEdit>(*form, "miktarEdit");
        miktar->setFocus();
        // Both keystrokes are refused with the same message, and the box keeps its "1".
        QTest::keyClick(miktar, Qt::Key_A);
        QTest::keyClick(miktar, Qt::Key_Backspace);
        QCOMPARE(miktar->text(), QStringLiteral("1"));
        QCOMPARE(shownTexts(), (QStringList{QStringLiteral("Lütfen Sayı Giriniz"), QStringLiteral("Lütfen Sayı Giriniz")}));
    }

    // Group buttons, newest first, then the group's product buttons adding a line.
    void buttons()
    {
        // Three groups: 'Alt' has a non-zero ustgrup and gets no button, so only two group buttons
        // exist. Newest first, İçecek is grupbtn1 and there is no grupbtn3.
        fx_->exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('Yiyecek', 0), ('İçecek', 0), ('Alt', 5)"));
        auto form = open();
        auto* grup1 = form->findChild<QPushButton*>(QStringLiteral("grupbtn1"));
        QVERIFY(grup1);
        QCOMPARE(grup1->text(), QStringLiteral("İçecek"));
        QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("grupbtn3")));
        grup1->click();
        QVERIFY(control<QTabWidget>(*form, "butonSayfalari")->isTabVisible(1));
        // İçecek holds both quick products, S1 (Çay) and S4 (Kahve). The first product button is
        // Kahve, the newer card.
        auto* urun1 = form->findChild<QPushButton*>(QStringLiteral("stokbtn1"));
        QVERIFY(urun1);
        QCOMPARE(urun1->text(), QStringLiteral("Kahve"));
        urun1->click();
        QCOMPARE(rows(QStringLiteral("select stok_kodu, sadet from faturadetay")), (QList<QStringList>{{"S4", "1.000"}}));
    }

    // Conversion to another document kind: refused while the customer has such an open draft, else the
    // draft takes the kind with its lines and the till opens a fresh quick-sale draft.
    void conversion_data()
    {
        QTest::addColumn<bool>("alreadyOpen");
        QTest::addColumn<bool>("convertedElsewhere");   // another till converted the draft to a dispatch note first
        QTest::newRow("converted") << false << false;
        QTest::newRow("an open sales invoice already") << true << false;
        QTest::newRow("converted at another till meanwhile") << false << true;
    }
    // Three outcomes. If the customer already has an open sales invoice, the conversion is refused
    // and the draft stays a quick sale. If another till already changed the draft's type, the till
    // says the draft is no longer open and moves on. Otherwise the draft becomes a sales invoice
    // with its line and a fresh, empty quick-sale draft is opened. In every case the confirmation
    // question is recorded first with its caption.
    void conversion()
    {
        QFETCH(bool, alreadyOpen);
        QFETCH(bool, convertedElsewhere);
        if (alreadyOpen)
            fx_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu) values (:c, 'Satış Faturası')"), {{"c", cari_}});
        auto form = open();
        scan(*form, QStringLiteral("8690001"));
        const qint64 draft = form->acikfaturaid;
        // Plays the other till by rewriting the draft's type directly, between the scan and the
        // button press.
        if (convertedElsewhere)
            fx_->exec(QStringLiteral("update fatura set fatura_turu='İrsaliye' where id=:id"), {{"id", draft}});
        Dialogs::clearShown();
        Dialogs::answerNext(QMessageBox::Yes);
        control<QPushButton>(*form, "satisFaturasiButton")->click();
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Satış Faturasına Dönüştür"));
        if (convertedElsewhere) {
            QCOMPARE(shownTexts().last(), QStringLiteral("Bu hızlı satış belgesi artık açık değil: başka bir kasada tamamlanmış ya da "
                                                         "başka bir belgeye dönüştürülmüş. Ekran yeni hızlı satış belgesine geçti; "
                                                         "lütfen listeyi kontrol ediniz."));
            // The draft already converted elsewhere keeps its one line as a dispatch note, and the
            // till's new quick-sale draft has none.
            QCOMPARE(rows(QStringLiteral("select fatura_turu, kapat, (select count(*) from faturadetay d where d.fatura_id=f.id) from fatura f order by id")),
                     (QList<QStringList>{{"İrsaliye", "1", "1"}, {"Hızlı Satış", "1", "0"}}));
            QVERIFY(form->acikfaturaid != draft);
            // The next scan goes onto the fresh draft, not into the dispatch note.
            scan(*form, QStringLiteral("8690001"));
            QCOMPARE(rows(QStringLiteral("select fatura_id from faturadetay order by id")),
                     (QList<QStringList>{{QString::number(draft)}, {QString::number(form->acikfaturaid)}}));
            return;
        }
        if (alreadyOpen) {
            QCOMPARE(shownTexts().last(), QStringLiteral(" Bu müşteriye ait daha önceden kapatılmmamış Satış Faturası vardır. Lütfen farklı bir işlem deneyiniz"));
            QCOMPARE(form->acikfaturaid, draft);
            QCOMPARE(scalar(QStringLiteral("select fatura_turu from fatura where id=:id"), {{"id", draft}}).toString(), QStringLiteral("Hızlı Satış"));
            return;
        }
        QCOMPARE(shownTexts().last(), QStringLiteral("İşleminiz başarı ile gerçekleşmiştir."));
        QCOMPARE(rows(QStringLiteral("select fatura_turu, kapat, (select count(*) from faturadetay d where d.fatura_id=f.id) from fatura f order by id")),
                 (QList<QStringList>{{"Satış Faturası", "1", "1"}, {"Hızlı Satış", "1", "0"}}));
        QVERIFY(form->acikfaturaid != draft);
        QVERIFY(!control<QPushButton>(*form, "nakitButton")->isEnabled());
    }

    // Another workstation holding the draft (for a draft to open, the customer) through both tries of the
    // till's action: the cashier reads in Turkish that nothing was kept, and once the other is done the
    // same action goes through.
    void heldElsewhereIsToldInTurkish_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("a scan") << "scan";
        QTest::newRow("a conversion") << "conversion";
        QTest::newRow("the draft opened again") << "open";
    }
    // The till's connection is set to give up at once on a lock wait. A second connection,
    // "kilit", opens a transaction and locks one row with select ... for update: the customer row
    // for "open", the draft row otherwise. The first attempt must show the lock-conflict message
    // exactly once and leave every document and line as `before` read them. After the rollback the
    // same action must succeed. Both scope guards restore the timeout and release the lock even
    // when a check returns early.
    void heldElsewhereIsToldInTurkish()
    {
        QFETCH(QString, action);
        auto form = open();
        scan(*form, QStringLiteral("8690001"));
        const qint64 draft = form->acikfaturaid;
        const QString before = QStringLiteral("select id, fatura_turu, kapat, (select group_concat(concat(stok_kodu, ' ', miktar) order by id)"
                                              " from faturadetay d where d.fatura_id=f.id) from fatura f order by id");
        const QList<QStringList> unchanged = rows(before);
        // A lock held elsewhere fails the statement at once instead of after 50 seconds.
        QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=0"));
        const auto waitAgain = qScopeGuard([] { QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=default")); });
        QSqlDatabase other = db().connect(QStringLiteral("kilit"));
        QVERIFY(other.transaction());
        const auto release = qScopeGuard([&] { other.rollback(); });
        QVERIFY(QSqlQuery(other).exec(action == QLatin1String("open") ? QStringLiteral("select id from cari where id=%1 for update").arg(cari_)
                                                                      : QStringLiteral("select id from fatura where id=%1 for update").arg(draft)));
        // One action per data row: another scan, a confirmed conversion, or opening the customer's
        // draft again through hizlicari.
        const auto act = [&] {
            if (action == QLatin1String("scan")) {
                scan(*form, QStringLiteral("8690004"));
            } else if (action == QLatin1String("conversion")) {
                Dialogs::answerNext(QMessageBox::Yes);
                control<QPushButton>(*form, "satisFaturasiButton")->click();
            } else {
                runGuarded([&] { form->hizlicari(QString::number(cari_)); });
            }
        };
        Dialogs::clearShown();
        act();
        QCOMPARE(shownTexts().last(), lockConflictMessage());   // after the conversion's question
        QCOMPARE(shownTexts().count(lockConflictMessage()), 1);
        QCOMPARE(rows(before), unchanged);

        other.rollback();
        Dialogs::clearShown();
        act();
        QVERIFY(!shownTexts().contains(lockConflictMessage()));
        if (action == QLatin1String("scan"))
            QCOMPARE(rows(QStringLiteral("select stok_kodu from faturadetay where fatura_id=%1 order by id").arg(draft)),
                     (QList<QStringList>{{"S1"}, {"S4"}}));
        else if (action == QLatin1String("conversion"))
            QCOMPARE(scalar(QStringLiteral("select fatura_turu from fatura where id=%1").arg(draft)).toString(), QStringLiteral("Satış Faturası"));
        else
            QCOMPARE(form->acikfaturaid, draft);
    }

    // The grid's menu: removing the last line disables the payment buttons, and F1 then does nothing;
    // clearing the list empties the draft.
    void removingLines()
    {
        auto form = open();
        scan(*form, QStringLiteral("8690001"));
        auto* grid = control<QWidget>(*form, "hizlisatisGrid");
        grid->setFocus();
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(count(QStringLiteral("faturadetay")), 0);
        QVERIFY(!control<QPushButton>(*form, "satisTamamlaButton")->isEnabled());
        QTest::keyClick(grid, Qt::Key_F1);
        QCOMPARE(count(QStringLiteral("carihareketler")), 0);

        scan(*form, QStringLiteral("8690001"));
        scan(*form, QStringLiteral("8690004"));
        grid->setFocus();
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(count(QStringLiteral("faturadetay")), 0);
        QCOMPARE(count(QStringLiteral("fatura")), 1);
        QCOMPARE(control<QLabel>(*form, "toplamLabel")->text(), QStringLiteral("0,00TL"));
    }

    // Another customer from the picker gets a draft of their own; the walk-in customer's stays open.
    void anotherCustomer()
    {
        // The second customer is credited 250 and debited 100, so the till must show a balance of
        // 150 with the customer's side in credit. Its firm name is upper-cased the Turkish way,
        // with a dotted İ.
        fx_->exec(QStringLiteral("insert into cari (cari_adi, firma_adi) values ('Ayşe', 'Kırtasiye')"));
        const int ikinci = scalar(QStringLiteral("select max(id) from cari")).toInt();
        fx_->exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (:c, 100, 250)"), {{"c", ikinci}});
        auto form = open();
        scan(*form, QStringLiteral("8690001"));
        form->hizlicari(QString::number(ikinci));
        QCOMPARE(control<QLineEdit>(*form, "cariEdit")->text(), QStringLiteral("KIRTASİYE"));
        QCOMPARE(dm->hizlisatis.recordCount(), 0);
        QCOMPARE(control<QLabel>(*form, "bakiyeLabel")->text(), QStringLiteral("150,00 TL"));
        QCOMPARE(control<QLabel>(*form, "durumLabel")->text(), QStringLiteral("Cari Alacaklı"));
        QCOMPARE(rows(QStringLiteral("select cari_id, fatura_turu, kapat from fatura order by id")),
                 (QList<QStringList>{{QString::number(cari_), "Hızlı Satış", "1"}, {QString::number(ikinci), "Hızlı Satış", "1"}}));
        // An id that matches no customer is refused with a message, and the current customer stays
        // selected.
        form->hizlicari(QStringLiteral("999"));
        QCOMPARE(shownTexts().last(), QStringLiteral("Lütfen İşlem Yapacağınız Cariyi Seçiniz."));
        QCOMPARE(form->cariid, ikinci);
    }

    // The payment screen posts the draft and the till moves on to a fresh, empty draft.
    void payment_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QList<QStringList>>("movements");   // odemesekli, borc, alacak, toplam
        QTest::addColumn<QStringList>("kasa");
        QTest::addColumn<QStringList>("banka");
        const QStringList sale{"Açık Hesaptan", "108.0000", "0.0000", "108.0000"};
        QTest::newRow("cash with change") << "120" << "0" << false
                                          << QList<QStringList>{sale, {"Nakit", "0.0000", "108.0000", "0.0000"}} << QStringList{"108.0000"}
                                          << QStringList{};
        QTest::newRow("change to the account") << "120" << "0" << true
                                               << QList<QStringList>{sale, {"Nakit", "0.0000", "108.0000", "0.0000"},
                                                                     {"NAKİT", "0.0000", "12.0000", "12.0000"}}
                                               << QStringList{"120.0000"} << QStringList{};
        QTest::newRow("mixed") << "58" << "50" << false
                               << QList<QStringList>{sale, {"Nakit", "0.0000", "58.0000", "50.0000"}, {"KREDİ KARTI", "0.0000", "50.0000", "0.0000"}}
                               << QStringList{"58.0000"} << QStringList{"50.0000"};
        QTest::newRow("card only") << "0" << "108" << false
                                   << QList<QStringList>{sale, {"KREDİ KARTI", "0.0000", "108.0000", "0.0000"}} << QStringList{}
                                   << QStringList{"108.0000"};
        QTest::newRow("part in cash") << "8" << "" << false
                                      << QList<QStringList>{sale, {"Nakit", "0.0000", "8.0000", "100.0000"}} << QStringList{"8.0000"}
                                      << QStringList{};
    }
    // After payment the draft is closed (kapat=0), retyped to HIZLI SATIŞ and carries its totals.
    // The till's new draft is open (kapat=1) with zero amounts, and the till shows no lines.
    void payment()
    {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(bool, ticked);
        QFETCH(QList<QStringList>, movements);
        QFETCH(QStringList, kasa);
        QFETCH(QStringList, banka);
        auto form = open();
        scan(*form, QStringLiteral("8690004"));
        const int draft = int(form->acikfaturaid);
        payWith(cash, card, ticked);
        control<QPushButton>(*form, "satisTamamlaButton")->click();

        QCOMPARE(rows(QStringLiteral("select odemesekli, borc, alacak, toplam from carihareketler order by id")), movements);
        QCOMPARE(rows(QStringLiteral("select tutar from kasa")).size(), kasa.size());
        // Each data row has at most one drawer entry, so comparing the first row for each expected
        // amount suffices.
        for (const QString& t : kasa)
            QCOMPARE(rows(QStringLiteral("select tutar, kasa from kasa")).first(), (QStringList{t, "1"}));
        QCOMPARE(rows(QStringLiteral("select borc from bankahareketleri")), banka.isEmpty() ? QList<QStringList>{} : QList<QStringList>{banka});
        QCOMPARE(scalar(QStringLiteral("select adet from stokkartlar where stok_kodu='S4'")).toDouble(), 99.0);
        QCOMPARE(rows(QStringLiteral("select id, kapat, fatura_turu, geneltoplam, aratoplam, kdv from fatura order by id")),
                 (QList<QStringList>{{QString::number(draft), "0", "HIZLI SATIŞ", "108.0000", "100.00", "8.0000"},
                                     {QString::number(form->acikfaturaid), "1", "Hızlı Satış", "0.0000", "0.00", "0.0000"}}));
        QVERIFY(form->acikfaturaid != draft);
        QCOMPARE(dm->hizlisatis.recordCount(), 0);
        QVERIFY(!control<QPushButton>(*form, "satisTamamlaButton")->isEnabled());
        QCOMPARE(control<QLabel>(*form, "toplamLabel")->text(), QStringLiteral("0,00TL"));
    }

    // The lines stay in the order scanned when the till reads its draft again (a till opened anew, a
    // payment refused), not in stock-code order.
    void linesInTheOrderScanned()
    {
        // Lines of other documents, so the server reads the draft's lines through the index on the document.
        for (int i = 0; i < 200; ++i)
            fx_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu) values (999999, 'X%1')").arg(i));
        fx_->exec(QStringLiteral("analyze table faturadetay"));
        {
            auto form = open();
            scan(*form, QStringLiteral("8690004"));   // S4
            scan(*form, QStringLiteral("8690001"));   // S1
            scan(*form, QStringLiteral("8690002"));   // S2
        }
        // The reopened till must list the lines in scan order, S4, S1, S2, although by stock code
        // S1 would come first.
        auto form = open();
        QStringList codes;
        for (dm->hizlisatis.first(); !dm->hizlisatis.eof(); dm->hizlisatis.next())
            codes << dm->hizlisatis.value(QStringLiteral("stok_kodu")).toString();
        QCOMPARE(codes, (QStringList{"S4", "S1", "S2"}));
    }

    // A card amount above the total is refused on the payment screen with nothing
    // written; the screen stays open, and once the box is corrected the sale is paid.
    void cardAboveTheTotal_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("correctedCash");
        QTest::addColumn<QString>("correctedCard");
        const QString above = QStringLiteral("Kredi Kartı tutarı satış toplamını (108,00 TL) aşamaz; para üstü yalnızca nakitten "
                                             "verilir. Lütfen Kredi Kartı kutusuna en çok 108,00 yazınız.");
        QTest::newRow("card alone above the total") << "0" << "120" << above << "0" << "108";
        QTest::newRow("cash and a card above the total") << "58" << "110" << above << "58" << "50";
    }
    // The handler saves twice within one showing of the dialog. After the first, refused save it
    // records the last message, how many rows were written and whether the dialog is still open
    // and rejected. It then enters the corrected boxes and saves again. It captures by reference
    // because these locals are checked after the click returns.
    void cardAboveTheTotal()
    {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QString, refusal);
        QFETCH(QString, correctedCash);
        QFETCH(QString, correctedCard);
        auto form = open();
        scan(*form, QStringLiteral("8690004"));
        QString shownOnRefusal;
        int writtenOnRefusal = -1;
        bool openAfterRefusal = false;
        Dialogs::setModalHandler([&](QDialog& d) {
            if (!qobject_cast<Thizlisatisodemeform*>(&d))
                return int(QDialog::Rejected);
            control<QLineEdit>(d, "nakitEdit")->setText(cash);
            control<QLineEdit>(d, "kartEdit")->setText(card);
            control<QPushButton>(d, "kaydetButton")->click();
            QCoreApplication::processEvents();
            shownOnRefusal = shownTexts().value(shownTexts().size() - 1);
            writtenOnRefusal = count(QStringLiteral("carihareketler")) + count(QStringLiteral("kasa")) + count(QStringLiteral("bankahareketleri"));
            openAfterRefusal = d.isVisible() && d.result() == QDialog::Rejected;
            control<QLineEdit>(d, "nakitEdit")->setText(correctedCash);
            control<QLineEdit>(d, "kartEdit")->setText(correctedCard);
            control<QPushButton>(d, "kaydetButton")->click();
            return d.result();
        });
        control<QPushButton>(*form, "satisTamamlaButton")->click();
        QCOMPARE(shownOnRefusal, refusal);
        QCOMPARE(writtenOnRefusal, 0);
        QVERIFY(openAfterRefusal);
        // Paid as corrected: the customer is credited what the drawer and the bank keep.
        const QString cashKept = correctedCash == QLatin1String("0") ? QString() : QStringLiteral("58.0000");
        QCOMPARE(rows(QStringLiteral("select tutar from kasa")), cashKept.isEmpty() ? QList<QStringList>{} : QList<QStringList>{{cashKept}});
        QCOMPARE(rows(QStringLiteral("select borc from bankahareketleri")),
                 (QList<QStringList>{{correctedCard == QLatin1String("108") ? "108.0000" : "50.0000"}}));
        QCOMPARE(scalar(QStringLiteral("select sum(alacak) from carihareketler")).toString(), QStringLiteral("108.0000"));
    }

    // F1 pays all in cash at once; "Cariye Veresiye" puts it all on the account with one movement.
    void immediateModes()
    {
        auto form = open();
        // Shown modally as the program shows it: the screen closes itself, without waiting for input.
        int stuck = 0;
        Dialogs::setModalHandler([&stuck](QDialog& d) {
            QTimer::singleShot(5000, &d, [&] {
                ++stuck;
                d.reject();
            });
            return d.exec();
        });
        scan(*form, QStringLiteral("8690004"));
        QTest::keyClick(control<QLineEdit>(*form, "barkodEdit"), Qt::Key_F1);
        QCOMPARE(rows(QStringLiteral("select odemesekli, alacak from carihareketler order by id")),
                 (QList<QStringList>{{"Açık Hesaptan", "0.0000"}, {"Nakit", "108.0000"}}));
        QCOMPARE(rows(QStringLiteral("select tutar from kasa")), (QList<QStringList>{{"108.0000"}}));

        scan(*form, QStringLiteral("8690001"));
        control<QPushButton>(*form, "veresiyeButton")->click();
        QCOMPARE(rows(QStringLiteral("select odemesekli, borc, kaydeden from carihareketler where id=3")),
                 (QList<QStringList>{{"Açık Hesaptan", "108.0000", "NULL"}}));
        QCOMPARE(count(QStringLiteral("carihareketler")), 3);
        QVERIFY(shownTexts().contains(QStringLiteral("Cari Başarıyla Borçlandırılmıştır. İşlem Veresiye olarak işlenmiştir.")));
        QCOMPARE(rows(QStringLiteral("select odemesekli, kapat from fatura where id<3 order by id")),
                 (QList<QStringList>{{"HIZLI SATIŞ", "0"}, {"Açık Hesaptan", "0"}}));
        QCOMPARE(stuck, 0);
    }

    // A payment broken midway shows the server's words and leaves the draft as it was; paid again, once.
    void faultMidwayLeavesTheDraft()
    {
        auto form = open();
        scan(*form, QStringLiteral("8690004"));
        const qint64 draft = form->acikfaturaid;
        QVERIFY(TestServer::runClient(db().name(), "create trigger ariza before insert on stokhareketleri for each row"
                                                   " signal sqlstate '45000' set message_text='ariza';"));
        payWith(QStringLiteral("50"), QStringLiteral("58"));
        control<QPushButton>(*form, "satisTamamlaButton")->click();
        QVERIFY(shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("ariza")));
        for (const char* t : {"carihareketler", "kasa", "bankahareketleri", "stokhareketleri"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
        QCOMPARE(rows(QStringLiteral("select kapat from fatura")), (QList<QStringList>{{"1"}}));
        QCOMPARE(form->acikfaturaid, draft);
        QCOMPARE(dm->hizlisatis.recordCount(), 1);

        QVERIFY(TestServer::runClient(db().name(), "drop trigger ariza;"));
        control<QPushButton>(*form, "satisTamamlaButton")->click();
        QCOMPARE(count(QStringLiteral("carihareketler")), 3);
        QCOMPARE(count(QStringLiteral("stokhareketleri")), 1);
    }

    // Each till sells on a draft of its own: another till's open draft is left to it, a draft the
    // previous release left open (no till named) is taken over with its lines once nothing was written to
    // it for half an hour, and left to the till of the previous release still selling on it before that.
    void tillsKeepDraftsOfTheirOwn_data()
    {
        QTest::addColumn<QString>("openBefore");   // istasyon of an open draft with one line of S1 there before
        QTest::addColumn<int>("writtenAgo");       // minutes since its header and line were written
        QTest::addColumn<int>("linesShown");
        QTest::addColumn<QString>("paid");
        QTest::newRow("another till's draft") << "KASA2" << 60 << 0 << "108.0000";
        QTest::newRow("a draft of the previous release, left an hour ago") << "" << 60 << 1 << "216.0000";
        QTest::newRow("a draft of the previous release still sold on") << "" << 1 << 0 << "108.0000";
    }
    void tillsKeepDraftsOfTheirOwn()
    {
        QFETCH(QString, openBefore);
        QFETCH(int, writtenAgo);
        QFETCH(int, linesShown);
        QFETCH(QString, paid);
        // The station name KASA1 is written to the workstation settings, and the guard clears it
        // however the test ends.
        QVERIFY(WorkstationSettings().write(QStringLiteral("Program"), QStringLiteral("istasyon"), QStringLiteral("KASA1")));
        const auto keepKey = qScopeGuard([] { WorkstationSettings().write(QStringLiteral("Program"), QStringLiteral("istasyon"), QString()); });
        // A NULL istasyon stands for a draft from the previous release. Both header and line are
        // dated back by the given minutes, compared against the half-hour limit: 60 is over it, 1
        // is under it.
        fx_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, istasyon, sonyazma) values (:c, 'Hızlı Satış', :i, now() - interval :m minute)"),
                  {{"c", cari_}, {"i", openBefore.isEmpty() ? QVariant() : QVariant(openBefore)}, {"m", writtenAgo}});
        const int before = scalar(QStringLiteral("select max(id) from fatura")).toInt();
        fx_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, sadet, fiyat, aratoplam, kdvtutari, kdv, sonyazma)"
                                 " values (:f, 'S1', 1, 1, 108, 100, 8, '08', now() - interval :m minute)"),
                  {{"f", before}, {"m", writtenAgo}});
        auto form = open();
        QCOMPARE(dm->hizlisatis.recordCount(), linesShown);
        // The till took the old draft over exactly when it shows that draft's line.
        QCOMPARE(form->acikfaturaid == before, linesShown == 1);
        scan(*form, QStringLiteral("8690004"));
        const qint64 draft = form->acikfaturaid;
        payWith(QStringLiteral("300"), QStringLiteral("0"));
        control<QPushButton>(*form, "satisTamamlaButton")->click();
        // A taken-over draft pays its old S1 line with the new S4 one, 108 + 108 = 216. A draft
        // left to its owner pays only the new 108.
        QCOMPARE(rows(QStringLiteral("select borc from carihareketler where odemesekli='Açık Hesaptan'")), (QList<QStringList>{{paid}}));
        QCOMPARE(rows(QStringLiteral("select kapat, istasyon, geneltoplam from fatura where id=%1").arg(draft)),
                 (QList<QStringList>{{"0", "KASA1", paid}}));
        if (linesShown == 0)   // the other till's draft is still open, with its line, for that till
            QCOMPARE(rows(QStringLiteral("select kapat, istasyon, (select count(*) from faturadetay where fatura_id=%1) from fatura where id=%1")
                              .arg(before)),
                     (QList<QStringList>{{"1", openBefore.isEmpty() ? QStringLiteral("NULL") : openBefore, "1"}}));
        // The till's next draft is its own again.
        QCOMPARE(rows(QStringLiteral("select istasyon, kapat from fatura where id=%1").arg(form->acikfaturaid)),
                 (QList<QStringList>{{"KASA1", "1"}}));
    }

    // A line put on the till's draft from elsewhere while the payment screen was open is not paid for:
    // the payment is refused with nothing written, and the till then shows the lines and total as they are.
    void paysOnlyTheLinesShown()
    {
        auto form = open();
        scan(*form, QStringLiteral("8690004"));
        const qint64 draft = form->acikfaturaid;
        Dialogs::setModalHandler([&](QDialog& d) {
            if (!qobject_cast<Thizlisatisodemeform*>(&d))
                return int(QDialog::Rejected);
            fx_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, sadet, fiyat, aratoplam, kdvtutari, kdv)"
                                     " values (:f, 'S1', 1, 1, 108, 100, 8, '08')"),
                      {{"f", draft}});
            control<QLineEdit>(d, "nakitEdit")->setText(QStringLiteral("108"));
            control<QPushButton>(d, "kaydetButton")->click();
            return d.result();
        });
        control<QPushButton>(*form, "satisTamamlaButton")->click();
        QVERIFY(shownTexts().contains(QStringLiteral("Bu satışın ürün listesi ekranda görünenden farklı; liste başka bir yerden değiştirilmiş. "
                                                     "Ödeme kaydedilmedi. Liste yenilendi, lütfen ürünleri ve toplamı kontrol edip ödemeyi "
                                                     "yeniden alınız.")));
        for (const char* t : {"carihareketler", "kasa", "stokhareketleri"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
        QCOMPARE(form->acikfaturaid, draft);
        QCOMPARE(dm->hizlisatis.recordCount(), 2);
        QCOMPARE(control<QLabel>(*form, "toplamLabel")->text(), QStringLiteral("216,00TL"));

        payWith(QStringLiteral("216"), QStringLiteral("0"));
        control<QPushButton>(*form, "satisTamamlaButton")->click();
        QCOMPARE(rows(QStringLiteral("select tutar from kasa")), (QList<QStringList>{{"216.0000"}}));
    }

    // A draft paid at another till meanwhile is not paid again here.
    void paidElsewhereIsRefused()
    {
        auto form = open();
        scan(*form, QStringLiteral("8690004"));
        // Closes and retypes every draft directly, the way a completed payment leaves it in
        // payment's expectations.
        fx_->exec(QStringLiteral("update fatura set kapat=0, fatura_turu='HIZLI SATIŞ'"));
        payWith(QStringLiteral("108"), QStringLiteral("0"));
        control<QPushButton>(*form, "satisTamamlaButton")->click();
        QVERIFY(shownTexts().contains(QStringLiteral("Bu hızlı satış daha önce tamamlanmıştır.")));
        QCOMPARE(count(QStringLiteral("carihareketler")), 0);
        QCOMPARE(count(QStringLiteral("fatura")), 2);   // the till moved on to a fresh draft
    }

    // Removing lines at the till after its draft was paid or converted elsewhere leaves that document's
    // lines alone; the till says so and moves on to a fresh draft.
    void removingFromAClosedDraft_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("key");   // Delete: "Listeden Ürünü Çıkar"; Ctrl+Delete: "Tüm Listeyi Temizle"
        QTest::addColumn<int>("modifiers");
        const QString paid = QStringLiteral("update fatura set kapat=0, fatura_turu='HIZLI SATIŞ'");
        const QString converted = QStringLiteral("update fatura set fatura_turu='Satış Faturası'");
        QTest::newRow("one line, paid") << paid << int(Qt::Key_Delete) << int(Qt::NoModifier);
        QTest::newRow("one line, converted") << converted << int(Qt::Key_Delete) << int(Qt::NoModifier);
        QTest::newRow("all lines, paid") << paid << int(Qt::Key_Delete) << int(Qt::ControlModifier);
        QTest::newRow("all lines, converted") << converted << int(Qt::Key_Delete) << int(Qt::ControlModifier);
    }
    // The draft is closed elsewhere after the scan. Either delete key is then answered Yes, yet
    // the closed document keeps its one line, the till moves to a fresh draft and shows no lines.
    void removingFromAClosedDraft()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto form = open();
        scan(*form, QStringLiteral("8690004"));
        const qint64 draft = form->acikfaturaid;
        fx_->exec(meanwhile);
        auto* grid = control<QWidget>(*form, "hizlisatisGrid");
        grid->setFocus();
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(shownTexts().last(), QStringLiteral("Bu hızlı satış belgesi artık açık değil: başka bir kasada tamamlanmış ya da "
                                                     "başka bir belgeye dönüştürülmüş. Ekran yeni hızlı satış belgesine geçti; "
                                                     "lütfen listeyi kontrol ediniz."));
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where fatura_id=:f"), {{"f", draft}}).toInt(), 1);
        QVERIFY(form->acikfaturaid != draft);
        QCOMPARE(dm->hizlisatis.recordCount(), 0);
    }

    // A quantity typed into the till's grid after its draft was paid or converted at another workstation
    // writes nothing into that document: the till says so and moves on to a fresh draft. Still open, the
    // edit is written with its line's amounts.
    void editingALineOfAClosedDraft_data()
    {
        QTest::addColumn<QString>("meanwhile");   // "paid", "converted" or "" (nothing)
        QTest::newRow("paid at another till") << "paid";
        QTest::newRow("converted at another workstation") << "converted";
        QTest::newRow("still open") << "";
    }
    // A second connection, "otherTill", with its own session plays the other workstation. It
    // either pays the draft in cash, 108 into box 1 for the lines it reads itself, or converts it
    // to a sales invoice, and commits in its own transaction. Account bookings are read before the
    // till's edit so they can be compared after it.
    void editingALineOfAClosedDraft()
    {
        QFETCH(QString, meanwhile);
        auto form = open();
        scan(*form, QStringLiteral("8690004"));
        const qint64 draft = form->acikfaturaid;
        QSqlDatabase other = db().connect(QStringLiteral("otherTill"));
        const Session elsewhere = Session::at(other.connectionName(), Kullanici);
        if (!meanwhile.isEmpty()) {
            Transaction t(other);
            if (meanwhile == QLatin1String("paid")) {
                QuickSaleSettlement p;
                p.draftId = draft;
                p.customerId = cari_;
                p.customerName = QStringLiteral("Ali Veli");
                p.cashGiven = true;
                p.cash = Amount::parseTurkish(QStringLiteral("108"));
                p.cashBoxId = 1;
                p.shownLines = quickSaleLinesOf(Statements(elsewhere), draft);
                postQuickSalePayment(elsewhere, p);
            } else {
                QVERIFY(SalesDocument::convertDraft(elsewhere, draft, cari_, QStringLiteral("Satış Faturası"))
                        == SalesDocument::Conversion::Converted);
            }
            t.commit();
        }
        const QList<QStringList> booked = rows(QStringLiteral("select count(*), sum(alacak) from carihareketler"));
        auto* grid = control<DataGrid>(*form, "hizlisatisGrid");
        QAbstractItemModel* m = grid->model();
        grid->setCurrentIndex(m->index(0, 3));
        // Quantity 3 of S4 at 100 gives 300 net and 24 VAT, so the total is 324 if the draft is
        // still open.
        QVERIFY(m->setData(m->index(0, 3), QStringLiteral("3")));   // "Miktarı"
        QVERIFY(grid->postPendingEdit());
        QCoreApplication::processEvents();

        const QString line = QStringLiteral("select miktar, aratoplam, kdvtutari from faturadetay where fatura_id=%1").arg(draft);
        if (meanwhile.isEmpty()) {
            QCOMPARE(rows(line), (QList<QStringList>{{"3.000", "300.0000", "24.0000"}}));
            QVERIFY(shownTexts().isEmpty());
            QCOMPARE(form->acikfaturaid, draft);
            QCOMPARE(control<QLabel>(*form, "toplamLabel")->text(), QStringLiteral("324,00TL"));
            return;
        }
        // For a closed draft the line keeps its 1, 100 and 8, nothing more is booked, and only the
        // not-a-till-draft message is shown.
        QCOMPARE(rows(line), (QList<QStringList>{{"1.000", "100.0000", "8.0000"}}));
        QCOMPARE(rows(QStringLiteral("select count(*), sum(alacak) from carihareketler")), booked);
        QCOMPARE(shownTexts(), QStringList{SalesDocument::notATillDraftMessage()});
        QVERIFY(form->acikfaturaid != draft);
        QCOMPARE(dm->hizlisatis.recordCount(), 0);
        QVERIFY(!dm->hizlisatis.isEditing());
        QCOMPARE(control<QLabel>(*form, "toplamLabel")->text(), QStringLiteral("0,00TL"));
    }

    // The VAT breakdown of a draft of two rates: a scan's posting writes it with its line, so once the line
    // is shown the till sends the server nothing more; a line removed has it written once the screen
    // shows the rest.
    void vatBreakdownWithTheScan()
    {
        QSqlDatabase till = dm->connection();
        // The counter includes the show statement that reads it, which is why each check subtracts
        // one for the second reading.
        const auto sent = [&] {   // the statements the till's session sent, this asking included
            QSqlQuery q(till);
            if (!q.exec(QStringLiteral("show session status like 'Questions'")) || !q.next())
                qFatal("%s", qPrintable(q.lastError().text()));
            return q.value(1).toLongLong();
        };
        // Posted events are delivered and processed five times, so deferred work has run before
        // statements are counted.
        const auto settle = [] {
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
        };
        const auto matrahlar = [&] { return scalar(QStringLiteral("select matrahlar from fatura")).toString(); };
        auto form = open();
        settle();
        scan(*form, QStringLiteral("8690001"));   // 108 with 8 % included: 8
        scan(*form, QStringLiteral("8690002"));   // a unit of 12 at 5 with 18 % excluded: 10,80
        // S1 adds 8 at the 8 % rate. S2, one Koli of 12 at 5, is 60 net and 10,80 at 18 %.
        QCOMPARE(matrahlar(), QStringLiteral("08 KDV = 8\n18 KDV = 10,8"));
        qint64 before = sent();
        settle();
        QCOMPARE(sent() - before - 1, 0);
        scan(*form, QStringLiteral("8690004"));   // 100 with 8 % excluded: 8
        // S4 adds another 8 at 8 %, giving 16.
        QCOMPARE(matrahlar(), QStringLiteral("08 KDV = 16\n18 KDV = 10,8"));
        before = sent();
        settle();
        QCOMPARE(sent() - before - 1, 0);

        auto* grid = control<DataGrid>(*form, "hizlisatisGrid");
        // Row 2 is the third line, S4. Removing it must bring the 8 % figure back to 8.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        grid->setFocus();
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(rows(QStringLiteral("select stok_kodu from faturadetay order by id")), (QList<QStringList>{{"S1"}, {"S2"}}));
        settle();
        QCOMPARE(matrahlar(), QStringLiteral("08 KDV = 8\n18 KDV = 10,8"));
    }

    // Offline rates of 0 show the zero texts, never inf; the change still follows the boxes.
    void zeroRates()
    {
        // The payment screen is shown here directly rather than through the till, with its
        // customer, draft, total and rates set by hand.
        auto form = open();
        scan(*form, QStringLiteral("8690004"));
        Thizlisatisodemeform odeme;
        odeme.cariid = QString::number(cari_);
        odeme.faturaid = QString::number(form->acikfaturaid);
        odeme.toplamtutar = form->hizlitoplam;
        odeme.dolarKuru = odeme.euroKuru = QStringLiteral("0.0");
        odeme.show();
        QCOMPARE(control<QLabel>(odeme, "toplamLabel")->text(), QStringLiteral("108,00 TL"));
        QCOMPARE(control<QLineEdit>(odeme, "nakitEdit")->text(), QStringLiteral("108,00"));
        // With rates of "0.0" the currency labels show zero texts instead of dividing by zero.
        QCOMPARE(control<QLabel>(odeme, "dolarToplamLabel")->text(), QStringLiteral("Dolar :0 TL"));
        QCOMPARE(control<QLabel>(odeme, "euroToplamLabel")->text(), QStringLiteral("Euro : 0 TL"));
        control<QLineEdit>(odeme, "nakitEdit")->setText(QStringLiteral("120"));
        // 120 given against 108 leaves change of 12,00. 100 given leaves 8,00 outstanding and no
        // change.
        QCOMPARE(control<QLabel>(odeme, "paraUstuLabel")->text(), QStringLiteral("12,00"));
        QCOMPARE(control<QLabel>(odeme, "dolarParaUstuLabel")->text(), QStringLiteral("Dolar : 0 "));
        control<QLineEdit>(odeme, "nakitEdit")->setText(QStringLiteral("100"));
        QCOMPARE(control<QLabel>(odeme, "kalanLabel")->text(), QStringLiteral("8,00 TL"));
        QCOMPARE(control<QLabel>(odeme, "paraUstuLabel")->text(), QStringLiteral("0 "));
        odeme.dolarKuru = QStringLiteral("32.5");
        odeme.euroKuru = QStringLiteral("35,1");
        // With 43 given, 65 TL remains, and 65 / 32,5 is 2,00 dollars. The euro rate uses a
        // decimal comma.
        control<QLineEdit>(odeme, "nakitEdit")->setText(QStringLiteral("43"));
        QCOMPARE(control<QLabel>(odeme, "dolarKalanLabel")->text(), QStringLiteral("Dolar : 2,00"));
        // Rejecting the screen writes no account movement.
        odeme.reject();
        QCOMPARE(count(QStringLiteral("carihareketler")), 0);
    }
};

QTEST_MAIN(HizliSatisFormTest)
#include "tst_hizlisatisform.moc"
