/*
 * Drives the main window's service page through its widgets. sorgula sets the search kind, the two
 * state filters and the text box, then clicks the search button; liste reads the first column of a
 * grid, or a "<hidden>" marker when that grid is not on show. init rebuilds the same company
 * before every case: three customers, one of them deleted; three jobs; four stock cards, one
 * deleted; and one device type. Every expected list below counts on those rows and their insertion
 * order. Dialog answers are queued with Dialogs::answerNext, modal forms are caught by a modal
 * handler, and cleanup fails while unansweredQuestions is not empty.
 */
#include "app/anaekranform.h"
#include "app/servicepage.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

// The main window's service page: the three quick searches with their Turkish case variants and state
// filters, the quick customer pop-up, the row colours and the openers of the three lists.
class ServisSayfasiTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // One main window is shared by all cases. Its kullaniciid of 7 is what quickCustomerIsSaved
    // expects in kaydeden.
    std::unique_ptr<Tanaekranform> main_;
    // Ids of the customers Ali and ŞAHİN, set again in each init after the tables are cleared.
    int ali_ = 0, sahin_ = 0;

    CompanyFixture& c() { return *company_; }
    QWidget& w() { return *main_; }

    // tur 0 searches customers, 1 jobs and 2 stock, going by the grids the data rows expect. From
    // the rows: servisDurumu 1 lists the AÇIK job and 2 the KAPALI ones; cihazDurumu 5 lists only
    // the job in "Servis İşlemi Bitti". Both filters are set even when their combo is hidden.
    void sorgula(int tur, const QString& metin, int servisDurumu = 0, int cihazDurumu = 0)
    {
        control<QComboBox>(w(), "hizliSorguTurCombo")->setCurrentIndex(tur);
        control<QComboBox>(w(), "servisDurumCombo")->setCurrentIndex(servisDurumu);
        control<QComboBox>(w(), "cihazDurumCombo")->setCurrentIndex(cihazDurumu);
        control<QLineEdit>(w(), "suiEdit4")->setText(metin);
        QTest::mouseClick(control<QPushButton>(w(), "hizliSorgulaButton"), Qt::LeftButton);
    }
    // The first column of the list on show, top row first.
    QStringList liste(const char* grid)
    {
        auto* g = control<DataGrid>(w(), grid);
        // A hidden grid gives a marker instead of its rows, so a comparison against the wrong grid
        // fails visibly rather than reading stale rows.
        if (g->isHidden())
            return {QStringLiteral("<hidden>")};
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->model()->index(r, 0).data().toString();
        return out;
    }
    // Inserts a job for the given customer id, with device type 1 (the Telefon row made in init),
    // and returns the new job's id.
    int is(int cari, const QString& kod, const QString& seri, const QString& islem, const QString& cihaz)
    {
        return c().insert(QStringLiteral("teknikservis"), {{"ckodu", cari}, {"cihazkodu", kod}, {"cihazserino", seri},
                                                           {"islemdurumu", islem}, {"cihazdurumu", cihaz}, {"cihazturu", "1"}});
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("servissayfasi"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
        main_ = std::make_unique<Tanaekranform>();
        main_->kullaniciid = 7;
    }

    void init()
    {
        Dialogs::reset();
        // Tables are emptied and refilled each case, so searches and colours never see rows added
        // by an earlier case.
        c().clear({"cari", "teknikservis", "stokkartlar", "cihazturleri"});
        c().insert(QStringLiteral("cihazturleri"), {{"id", 1}, {"cihazturu", "Telefon"}});
        // The ampersand in Ali's surname checks that search text is used literally.
        ali_ = c().insert(QStringLiteral("cari"), {{"cari_kodu", "C1"}, {"cari_adi", "Ali"}, {"cari_soyadi", "Veli & Oğlu"}});
        sahin_ = c().insert(QStringLiteral("cari"), {{"cari_kodu", "C2"}, {"cari_adi", "ŞAHİN"}, {"cari_soyadi", "IŞIK"}});
        // A deleted customer, expected still in the empty customer search as C3.
        c().insert(QStringLiteral("cari"), {{"cari_kodu", "C3"}, {"cari_adi", "Silinmiş"}, {"cari_soyadi", "Kişi"}, {"silindi", 1}});
        // Three jobs, K1 to K3. They are listed newest first, so K3 comes before K1.
        is(ali_, "K1", "sn-ğ1", "KAPALI", "Müşteriye Teslim Edildi");
        is(sahin_, "K2", "SN-Ğ2", "AÇIK", "İşleme Alındı");
        is(sahin_, "K3", "X3", "KAPALI", "Servis İşlemi Bitti");
        // Counts 0, -3, 5 and 9 sit on each side of the stock colour thresholds checked in
        // rowColours. S9 is marked deleted and still expected in stock searches.
        for (auto [kod, adet] : {std::pair{"S0", 0}, std::pair{"S3", -3}, std::pair{"S5", 5}, std::pair{"S9", 9}})
            c().insert(QStringLiteral("stokkartlar"), {{"stok_kodu", kod}, {"stok_adi", QStringLiteral("Kablo ") + kod},
                                                       {"adet", adet}, {"silindi", kod == QLatin1String("S9") ? 1 : 0}});
        // Clears any modal handler an earlier case installed.
        Dialogs::setModalHandler({});
    }

    void cleanup() { QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered"); }

    void cleanupTestCase()
    {
        main_.reset();
        company_.reset();
    }

    // Index 0 is selected before switching to the service page, so the switch is a real page
    // change. After it, the kind reads TEKNİK SERVİS with both filters visible; the stock kind (2)
    // hides the device filter.
    void showingThePageSelectsServiceWithItsFilters()
    {
        auto* tur = control<QComboBox>(w(), "hizliSorguTurCombo");
        tur->setCurrentIndex(0);
        QVERIFY(control<QComboBox>(w(), "servisDurumCombo")->isHidden());
        auto* sayfalar = control<QTabWidget>(w(), "anasayfalar");
        sayfalar->setCurrentIndex(0);
        sayfalar->setCurrentWidget(control<QWidget>(w(), "teknikServisPage"));
        QCOMPARE(tur->currentText(), QStringLiteral("TEKNİK SERVİS"));
        QVERIFY(!control<QComboBox>(w(), "servisDurumCombo")->isHidden());
        QVERIFY(!control<QComboBox>(w(), "cihazDurumCombo")->isHidden());
        tur->setCurrentIndex(2);
        QVERIFY(control<QComboBox>(w(), "cihazDurumCombo")->isHidden());
    }

    // The customer list reads the state as the card shows it, not the stored 1 or 0.
    void customerStateReadsAsAWord()
    {
        // Every other customer gets durum 1 and ŞAHİN gets 0. The grid's last column must read
        // them as AKTİF and PASİF, newest row first.
        c().exec(QStringLiteral("update cari set durum=1 where id<>:id"), {{"id", sahin_}});
        c().exec(QStringLiteral("update cari set durum=0 where id=:id"), {{"id", sahin_}});
        sorgula(0, QString());
        auto* g = control<DataGrid>(w(), "hizliCariGrid");
        QStringList durumlar;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            durumlar << g->model()->index(r, 0).data().toString() + QLatin1Char('=')
                    + g->model()->index(r, g->model()->columnCount() - 1).data().toString();
        QCOMPARE(durumlar, (QStringList{"C3=AKTİF", "C2=PASİF", "C1=AKTİF"}));
    }

    // The job list's dates read as the job page shows them, not as the server stores them.
    void jobDatesReadAsTurkishDates()
    {
        // teslimtarihi is expected in column 7, titled "Giriş Tarihi", and sonlandirmatarihi in
        // column 8, titled "Teslim Tarihi". Both read day.month.year, with the stored time of day
        // dropped.
        c().exec(QStringLiteral("update teknikservis set teslimtarihi='2026-12-03 00:00:00',"
                                " sonlandirmatarihi='2026-12-13 17:45:10' where cihazkodu='K3'"));
        sorgula(1, QStringLiteral("X3"));
        auto* g = control<DataGrid>(w(), "hizliServisGrid");
        QCOMPARE(g->model()->rowCount(), 1);
        QStringList basliklar, tarihler;
        for (int k = 7; k <= 8; ++k) {
            basliklar << g->model()->headerData(k, Qt::Horizontal).toString();
            tarihler << g->model()->index(0, k).data().toString();
        }
        QCOMPARE(basliklar, (QStringList{"Giriş Tarihi", "Teslim Tarihi"}));
        QCOMPARE(tarihler, (QStringList{"03.12.2026", "13.12.2026"}));
    }

    void searches_data()
    {
        QTest::addColumn<int>("tur");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<int>("servisDurumu");
        QTest::addColumn<int>("cihazDurumu");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("rows");   // first column, newest first
        QTest::newRow("empty customer search lists everyone, deleted too")
            << 0 << "" << 0 << 0 << "hizliCariGrid" << QStringList{"C3", "C2", "C1"};
        QTest::newRow("lower-case Turkish name finds the upper-case one") << 0 << "şahin" << 0 << 0 << "hizliCariGrid"
                                                                          << QStringList{"C2"};
        QTest::newRow("surname, lower case") << 0 << "ışık" << 0 << 0 << "hizliCariGrid" << QStringList{"C2"};
        QTest::newRow("an ampersand and a quote are plain text") << 0 << "Veli & O" << 0 << 0 << "hizliCariGrid"
                                                                 << QStringList{"C1"};
        QTest::newRow("customer code") << 0 << "C1" << 0 << 0 << "hizliCariGrid" << QStringList{"C1"};
        // Closed filter only: K3 and K1, newest first.
        QTest::newRow("every closed job, newest first") << 1 << "" << 2 << 0 << "hizliServisGrid" << QStringList{"K3", "K1"};
        QTest::newRow("open jobs") << 1 << "" << 1 << 0 << "hizliServisGrid" << QStringList{"K2"};
        // Device-state index 5 matches only K3, whose state is "Servis İşlemi Bitti".
        QTest::newRow("device state") << 1 << "" << 0 << 5 << "hizliServisGrid" << QStringList{"K3"};
        // "sn-ğ" matches both "sn-ğ1" and "SN-Ğ2", so the lower-case Ğ must fold to match the
        // upper-case one.
        QTest::newRow("serial in lower case finds the upper-case one") << 1 << "sn-ğ" << 0 << 0 << "hizliServisGrid"
                                                                      << QStringList{"K2", "K1"};
        // Customer name plus the closed filter leaves only ŞAHİN's closed job, K3.
        QTest::newRow("by the customer's name") << 1 << "şahin" << 2 << 0 << "hizliServisGrid" << QStringList{"K3"};
        QTest::newRow("stock, deleted too") << 2 << "Kablo" << 0 << 0 << "hizliStokGrid"
                                            << QStringList{"S9", "S5", "S3", "S0"};
        QTest::newRow("stock code") << 2 << "S5" << 0 << 0 << "hizliStokGrid" << QStringList{"S5"};
    }
    void searches()
    {
        QFETCH(int, tur);
        QFETCH(QString, metin);
        QFETCH(int, servisDurumu);
        QFETCH(int, cihazDurumu);
        QFETCH(QString, grid);
        QFETCH(QStringList, rows);
        sorgula(tur, metin, servisDurumu, cihazDurumu);
        // A search that finds rows shows no message; any text shown is printed on failure.
        QVERIFY2(shownTexts().isEmpty(), qPrintable(shownTexts().join('|')));
        QCOMPARE(liste(grid.toLatin1().constData()), rows);
        // Only the grid of the chosen kind may be on show.
        for (const char* g : {"hizliCariGrid", "hizliServisGrid", "hizliStokGrid"})
            if (grid != QLatin1String(g))
                QVERIFY(control<DataGrid>(w(), g)->isHidden());
    }

    // Leaving the box after typing searches; leaving it untouched asks nothing.
    void leavingTheBoxSearches()
    {
        // Customer kind. With the box cleared, leaving it must show nothing; after typing "ışık",
        // leaving it runs the search and finds C2.
        control<QComboBox>(w(), "hizliSorguTurCombo")->setCurrentIndex(0);
        auto* kutu = control<QLineEdit>(w(), "suiEdit4");
        kutu->clear();
        FormDriver::leave(kutu);
        QVERIFY(shownTexts().isEmpty());
        typeText(kutu, QStringLiteral("ışık"));
        FormDriver::leave(kutu);
        QCOMPARE(liste("hizliCariGrid"), QStringList{QStringLiteral("C2")});
    }

    void emptyServiceOrStockResultSaysSoAndKeepsTheList_data()
    {
        QTest::addColumn<int>("tur");
        QTest::newRow("service") << 1;
        QTest::newRow("stock") << 2;
    }
    // The first customer search puts the customer grid on show, and clearShown drops anything it
    // showed. An empty service or stock result then gives exactly the empty-result message. Since
    // liste marks a hidden grid, the expected empty list means the customer grid is still on show,
    // with no rows.
    void emptyServiceOrStockResultSaysSoAndKeepsTheList()
    {
        QFETCH(int, tur);
        sorgula(0, QStringLiteral("Ali"));
        Dialogs::clearShown();
        sorgula(tur, QStringLiteral("yok böyle bir şey"));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Sorgulama sonucu boş döndü")});
        QCOMPARE(liste("hizliCariGrid"), QStringList{});
    }

    // After a stock search, a customer search finding nobody asks to create one. Answering No
    // leaves three customers, and the stock grid still on show with no rows.
    void unknownCustomerAnsweredNoWritesNothing()
    {
        sorgula(2, QStringLiteral("S5"));
        Dialogs::answerNext(QMessageBox::No);
        sorgula(0, QStringLiteral("Hiç Kimse"));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Yeni Müşteri Kaydı Yapmak İster Misiniz?")});
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 3);
        QCOMPARE(liste("hizliStokGrid"), QStringList{});
    }

    // "Satış Faturası Oluştur (F4)" searches customers as the page does: finding nobody offers a new
    // customer first, and the sales screen opens after either answer.
    void salesOpenerOffersANewCustomer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("yes") << true << QStringList{"hizliCariPanel", "Tsatisform"};
        QTest::newRow("no") << false << QStringList{"Tsatisform"};
    }
    void salesOpenerOffersANewCustomer()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, opened);
        // The stock kind is chosen first; the F4 action must switch it to MÜŞTERİ before
        // searching. Every modal form is recorded by object name and rejected. So Yes opens the
        // quick customer panel and then the sales form, No opens only the sales form, and the
        // customer count stays 3 either way.
        control<QComboBox>(w(), "hizliSorguTurCombo")->setCurrentIndex(2);
        control<QLineEdit>(w(), "suiEdit4")->setText(QStringLiteral("Hiç Kimse"));
        QStringList acilan;
        Dialogs::setModalHandler([&](QDialog& d) {
            acilan << d.objectName();
            return int(QDialog::Rejected);
        });
        Dialogs::answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        control<QAction>(w(), "satisFaturasiAction")->trigger();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Yeni Müşteri Kaydı Yapmak İster Misiniz?")});
        QCOMPARE(control<QComboBox>(w(), "hizliSorguTurCombo")->currentText(), QStringLiteral("MÜŞTERİ"));
        QCOMPARE(acilan, opened);
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 3);
    }

    void quickCustomerIsSaved()
    {
        QString kod;
        // The handler reads the offered code before filling the form. " Ayşe " is expected stored
        // trimmed, and the apostrophe in "O'Kaya" is expected stored as typed.
        Dialogs::setModalHandler([&](QDialog& d) {
            kod = d.findChild<QLabel*>(QStringLiteral("hcKodLabel"))->text();
            d.findChild<QLineEdit*>(QStringLiteral("hcAdiEdit"))->setText(QStringLiteral(" Ayşe "));
            d.findChild<QLineEdit*>(QStringLiteral("hcSoyadiEdit"))->setText(QStringLiteral("O'Kaya"));
            d.findChild<QLineEdit*>(QStringLiteral("hcGsmEdit"))->setText(QStringLiteral("5321234567"));
            d.findChild<QLineEdit*>(QStringLiteral("hcSehirEdit"))->setText(QStringLiteral("İzmir"));
            d.findChild<QLineEdit*>(QStringLiteral("hcIlceEdit"))->setText(QStringLiteral("Buca"));
            d.findChild<QCheckBox*>(QStringLiteral("hcSmsCheck"))->setChecked(true);
            d.findChild<QCheckBox*>(QStringLiteral("hcTelefonCheck"))->setChecked(true);
            d.findChild<QPushButton*>(QStringLiteral("hcKaydetButton"))->click();
            return d.result();
        });
        Dialogs::answerNext(QMessageBox::Yes);
        sorgula(0, QStringLiteral("Hiç Kimse"));
        // The code must be "2424" followed by six digits; how those digits are made is checked in
        // quickCodeDigits.
        QVERIFY2(QRegularExpression(QStringLiteral("^2424\\d{6}$")).match(kod).hasMatch(), qPrintable(kod));
        QCOMPARE(shownTexts().last(), QStringLiteral("İşlem Başarı İle Gerçekleşmiştir"));
        // Expected fields: group MÜŞTERİ, firma_adi as name, space, surname, and durum 1. The SMS
        // and phone boxes were ticked and read 1; the unticked e-mail box reads 0. kaydeden is 7,
        // the main window's user.
        QCOMPARE(c().scalar(QStringLiteral("select concat_ws('|', cari_kodu, grup, cari_adi, cari_soyadi, firma_adi, gsm, il, ilce,"
                                           " durum, smsbilgi, emailbilgi, telefonbilgi, kaydeden) from cari where cari_adi='Ayşe'"))
                     .toString(),
                 kod + QStringLiteral("|MÜŞTERİ|Ayşe|O'Kaya|Ayşe O'Kaya|5321234567|İzmir|Buca|1|1|0|1|7"));
        // kayittarihi must read as today's date in dd.MM.yyyy form.
        QCOMPARE(c().scalar(QStringLiteral("select kayittarihi from cari where cari_adi='Ayşe'")).toString(),
                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    }

    // A surname of spaces counts as empty. Save then shows the fill-all-fields message and the
    // dialog stays open. acik is taken before the cancel button is pressed, and the handler
    // returns Rejected while the dialog was still open. No customer is written.
    void quickCustomerNeedsNameAndSurname()
    {
        QStringList mesajlar;
        Dialogs::setModalHandler([&](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("hcAdiEdit"))->setText(QStringLiteral("Ayşe"));
            d.findChild<QLineEdit*>(QStringLiteral("hcSoyadiEdit"))->setText(QStringLiteral("   "));
            d.findChild<QPushButton*>(QStringLiteral("hcKaydetButton"))->click();
            mesajlar = shownTexts();
            const bool acik = d.result() != QDialog::Accepted;
            d.findChild<QPushButton*>(QStringLiteral("hcVazgecButton"))->click();
            return acik ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        Dialogs::answerNext(QMessageBox::Yes);
        sorgula(0, QStringLiteral("Hiç Kimse"));
        QCOMPARE(mesajlar.last(), QStringLiteral("Lütfen Tüm Alanları Doldurunuz"));
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 3);
    }

    // Expected rule: up to six digits are padded on the right with 4s, and longer numbers keep
    // their first six. So 7 gives "744444" and 123456789 gives "123456".
    void quickCodeDigits_data()
    {
        QTest::addColumn<uint>("sayi");
        QTest::addColumn<QString>("parca");
        QTest::newRow("four digits padded with two 4s") << 1234u << "123444";
        QTest::newRow("one digit") << 7u << "744444";
        QTest::newRow("six digits") << 987654u << "987654";
        QTest::newRow("nine digits keep the first six") << 123456789u << "123456";
    }
    void quickCodeDigits()
    {
        QFETCH(uint, sayi);
        QFETCH(QString, parca);
        QCOMPARE(ServicePage::hizliCariKodParcasi(sayi), parca);
    }

    // Jobs listed newest first: K4, out at an outside service, is yellow. K3 is closed but
    // finished, and green wins over red. K2 is open and white; K1 is closed and red. Stock rows
    // S9, S5, S3, S0 hold 9, 5, -3 and 0: white, no colour, yellow, red.
    void rowColours_data()
    {
        QTest::addColumn<int>("tur");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("colours");   // per row, as listed
        QTest::newRow("jobs: outside yellow, finished wins, open white, closed red")
            << 1 << "hizliServisGrid" << QStringList{"#ffff00", "#008000", "#ffffff", "#ff0000"};
        QTest::newRow("stock: above 5 white, exactly 5 default, below yellow, 0 red")
            << 2 << "hizliStokGrid" << QStringList{"#ffffff", "", "#ffff00", "#ff0000"};
    }
    void rowColours()
    {
        QFETCH(int, tur);
        QFETCH(QString, grid);
        QFETCH(QStringList, colours);
        // The outside-service job is added only for the job case, making it the newest row.
        if (tur == 1)
            is(ali_, QStringLiteral("K4"), QStringLiteral("Z"), QStringLiteral("DIŞ SERVİS"), QStringLiteral("Dış Servis"));
        sorgula(tur, tur == 1 ? QString() : QStringLiteral("Kablo"));
        QAbstractItemModel* m = control<DataGrid>(w(), grid.toLatin1().constData())->model();
        QStringList got;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QVariant v = m->index(r, 1).data(Qt::BackgroundRole);
            // Colours are compared as "#rrggbb". A row with no background role reads as an empty
            // string.
            got << (v.isValid() ? v.value<QColor>().name() : QString());
        }
        QCOMPARE(got, colours);
    }

    // A double-click opens the row's form; a job opens with its customer by id, never customer 0.
    void doubleClickOpensTheRowsForm_data()
    {
        QTest::addColumn<int>("tur");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("form");
        QTest::newRow("customer") << 0 << "C2" << "hizliCariGrid" << "Tcarikartform";
        QTest::newRow("job") << 1 << "K2" << "hizliServisGrid" << "Ttservisform";
        QTest::newRow("stock") << 2 << "S3" << "hizliStokGrid" << "Tstokekranform";
    }
    // The modal handler records the opened form's class, its id properties and the current row of
    // each shared dataset at the moment the form is shown. It then rejects the form.
    void doubleClickOpensTheRowsForm()
    {
        QFETCH(int, tur);
        QFETCH(QString, metin);
        QFETCH(QString, grid);
        QFETCH(QString, form);
        sorgula(tur, metin);
        auto* g = control<DataGrid>(w(), grid.toLatin1().constData());
        QCOMPARE(g->model()->rowCount(), 1);
        QVariantMap acilan;
        Dialogs::setModalHandler([&](QDialog& d) {
            acilan = {{"class", QString::fromLatin1(d.metaObject()->className())}, {"cariid", d.property("cariid")},
                      {"ckodu", d.property("ckodu")}, {"servisid", d.property("servisid")}, {"stokid", d.property("stokid")},
                      {"carino", dm->cariquery.isOpen() ? dm->cariquery.value(QStringLiteral("id")) : QVariant()},
                      {"tservis", dm->tservisquery.isOpen() ? dm->tservisquery.value(QStringLiteral("cihazkodu")) : QVariant()},
                      {"stok", dm->stokquery.isOpen() ? dm->stokquery.value(QStringLiteral("stok_kodu")) : QVariant()}};
            return int(QDialog::Rejected);
        });
        const QModelIndex i = g->model()->index(0, 0);
        // The current index is set before emitting doubleClicked, so code reading the grid's
        // current row sees row 0.
        g->setCurrentIndex(i);
        emit g->doubleClicked(i);
        QCOMPARE(acilan.value("class").toString(), form);
        // Id of the current row of the quick-search dataset, compared with the stock form's
        // stokid.
        const int id = dm->hizliislemquery.value(QStringLiteral("id")).toInt();
        // A customer opens its card with cariid set to ŞAHİN's id.
        if (tur == 0)
            QCOMPARE(acilan.value("cariid").toInt(), sahin_);
        if (tur == 1) {
            // The form has shown by now: it stands on the job's customer and the job.
            QCOMPARE(acilan.value("carino").toInt(), sahin_);
            QCOMPARE(acilan.value("tservis").toString(), QStringLiteral("K2"));
        }
        if (tur == 2) {
            QCOMPARE(acilan.value("stokid").toInt(), id);
            QCOMPARE(acilan.value("stok").toString(), QStringLiteral("S3"));
        }
    }
};

// Builds the application object and runs every private slot, each data-driven one once per row.
QTEST_MAIN(ServisSayfasiTest)
#include "tst_servissayfasi.moc"
