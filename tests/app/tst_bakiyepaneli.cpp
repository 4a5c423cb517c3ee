/*
 * Drives the main window's balance panel through its widgets and checks the results in the
 * customer list grid, the detail labels and the database. A CompanyFixture and one Tanaekranform
 * are built once and shared by every test, and init() resets both to the same five customers and
 * their movements before each test. Most tests set filters, press AdvGlassButton1, then read the
 * results through dm's datasets and the panel's named controls. Modal dialogs are caught by a
 * handler installed through Dialogs, which records what was opened and returns a result in place
 * of a user.
 */
#include "app/anaekranform.h"
#include "app/balancepanel.h"
#include "app/balancetotals.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/turkishformats.h"
#include "tests/support/companyfixture.h"
#include "tests/support/reportfixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

// The main window's balance panel: the filters behind "SORGULA (F2)" with their having clause, the
// refusal of a total that is no amount, the selected customer's balance and the totals, the sort.
class BakiyePaneliTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Created after the fixture in initTestCase and destroyed before it in cleanupTestCase, so the
    // window never outlives the data it reads.
    std::unique_ptr<Tanaekranform> main_;

    CompanyFixture& c() { return *company_; }
    QWidget& w() { return *main_; }

    // Inserts a customer whose cari_adi and firma_adi are both `firma` and returns the new id.
    // `son` fills sonislemtarihi, which sets the order the list shows its rows in.
    int musteri(const QString& firma, const QString& grup, const QString& root, const QString& son)
    {
        return c().insert(QStringLiteral("cari"), {{"cari_adi", firma}, {"cari_soyadi", "Soyadı"}, {"firma_adi", firma},
                                                   {"grup", grup}, {"root", root}, {"sonislemtarihi", son}});
    }
    // The movement's due date is set equal to its transaction date, so filters on either date
    // select the same movements.
    void hareket(int cari, const QString& borc, const QString& alacak, const QString& tarih)
    {
        c().insert(QStringLiteral("carihareketler"), {{"cari", cari}, {"borc", borc}, {"alacak", alacak}, {"tarih", tarih},
                                                      {"vadetarihi", tarih}});
    }

    // Renders the grid as "firma:toplam" strings from columns 0 and 3, such as "Ali:450,00", so a
    // whole listing compares in one QCOMPARE.
    QStringList liste()
    {
        QAbstractItemModel* m = control<DataGrid>(w(), "cariListeGrid")->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + QLatin1Char(':') + m->index(r, 3).data().toString();
        return out;
    }
    QString label(const char* name) { return control<QLabel>(w(), name)->text(); }

private slots:
    // Test mode is switched on before any window exists, so no dialog shown from then on blocks
    // the run.
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("bakiyepaneli"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
        main_ = std::make_unique<Tanaekranform>();
    }

    // Seeds the balances the tests rely on: Ali 550 debit and 100 credit gives 450, Ay'şe gives
    // 50, Can 100 − 300 gives −200, Deniz gives 0. The totals over all four are 800, 500 and 300.
    // Filters, combos and date checks go back to their first state, so no test sees an earlier
    // one's settings.
    void init()
    {
        Dialogs::reset();
        c().clear({"cari", "carihareketler", "rootgruplar", "carigruplar", "taksitler"});
        const int ali = musteri("Ali", "MÜŞTERİ", "Kuzey", "2024-01-01");
        const int ayse = musteri("Ay'şe \"Kaya\"", "PERSONEL", "Güney", "2024-01-02");
        const int can = musteri("Can", "MÜŞTERİ", "Güney", "2024-01-03");
        const int deniz = musteri("Deniz", "MÜŞTERİ", "", "2024-01-04");
        musteri("Ece", "MÜŞTERİ", "Kuzey", "2024-01-05");   // no movement: never listed
        hareket(ali, "500", "100", "2024-01-10");
        hareket(ali, "50", "0", "2024-03-10");
        hareket(ayse, "50", "0", "2024-01-10");
        hareket(can, "100", "300", "2024-01-10");
        hareket(deniz, "100", "100", "2024-01-10");
        // The root groups are written after the customers, and rootgetir and grupgetir run only
        // after this insert, so they read this test's rows.
        c().exec(QStringLiteral("insert into rootgruplar (rootadi) values ('Kuzey'), ('Güney')"));
        main_->bakiyePaneli()->rootgetir();
        main_->bakiyePaneli()->grupgetir();
        for (auto* e : {"adiEdit", "soyadiEdit", "firmaAdiEdit", "toplamEdit"})
            control<QLineEdit>(w(), e)->clear();
        control<QComboBox>(w(), "durumCombo")->setCurrentIndex(0);
        control<QComboBox>(w(), "toplamKosulCombo")->setCurrentIndex(0);
        control<QCheckBox>(w(), "islemTarihiCheck")->setChecked(false);
        control<QCheckBox>(w(), "vadeTarihiCheck")->setChecked(false);
    }

    // Fails any test that left a question from Dialogs without an answer, so a missing answer
    // cannot carry over into the next test.
    void cleanup() { QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered"); }

    void cleanupTestCase()
    {
        main_.reset();
        company_.reset();
    }

    // Rows are listed by ascending sonislemtarihi, so Ali (2024-01-01) comes before Ay'şe, Can and
    // Deniz. The amounts use a comma for decimals.
    void filters_data()
    {
        QTest::addColumn<QString>("durum");
        QTest::addColumn<QString>("kosul");
        QTest::addColumn<QString>("toplam");
        QTest::addColumn<QString>("adi");
        QTest::addColumn<QString>("grup");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("tarih");
        QTest::addColumn<QStringList>("rows");   // firma : toplam, oldest last movement first
        const QString ayse = QStringLiteral("Ay'şe \"Kaya\"");
        // The preset "=" with an empty total adds no total condition, and BORÇLULAR keeps only
        // positive balances: Ali 450 and Ay'şe 50.
        QTest::newRow("debtors, preset") << "BORÇLULAR" << "=" << "" << "" << "" << "" << false
                                         << QStringList{"Ali:450,00", ayse + ":50,00"};
        QTest::newRow("creditors") << "ALACAKLILAR" << "=" << "" << "" << "" << "" << false << QStringList{"Can:-200,00"};
        QTest::newRow("all, never the one without movements") << "TÜMÜ" << "=" << "" << "" << "" << "" << false
                                                              << QStringList{"Ali:450,00", ayse + ":50,00", "Can:-200,00", "Deniz:0,00"};
        // Ali's 450 passes "> 100" and Ay'şe's 50 does not, so the state condition and the total
        // condition apply together.
        QTest::newRow("debtors above 100, one having clause") << "BORÇLULAR" << ">" << "100" << "" << "" << "" << false
                                                              << QStringList{"Ali:450,00"};
        QTest::newRow("total equal to a Turkish decimal") << "TÜMÜ" << "=" << "0,00" << "" << "" << "" << false
                                                          << QStringList{"Deniz:0,00"};
        QTest::newRow("below") << "TÜMÜ" << "<" << "-100" << "" << "" << "" << false << QStringList{"Can:-200,00"};
        QTest::newRow("name with quotes") << "TÜMÜ" << "=" << "" << "'şe \"K" << "" << "" << false << QStringList{ayse + ":50,00"};
        // The % typed into the name is not escaped: "D%z" matches "Deniz" as a LIKE pattern.
        QTest::newRow("name with a percent sign matches as a wildcard") << "TÜMÜ" << "=" << "" << "D%z" << "" << "" << false
                                                                        << QStringList{"Deniz:0,00"};
        QTest::newRow("group") << "TÜMÜ" << "=" << "" << "" << "PERSONEL" << "" << false << QStringList{ayse + ":50,00"};
        QTest::newRow("root") << "TÜMÜ" << "=" << "" << "" << "" << "Güney" << false
                              << QStringList{ayse + ":50,00", "Can:-200,00"};
        // Only January movements are summed: Ali's 500 − 100 gives 400, and the 50 debit from
        // March drops out. Ece is in Kuzey too, but has no movements and so is not listed.
        QTest::newRow("date range sums only its movements") << "BORÇLULAR" << "=" << "" << "" << "" << "Kuzey" << true
                                                            << QStringList{"Ali:400,00"};
    }
    // Every filter is set before the single press, so each data row checks one query built from
    // all of its fields at once.
    void filters()
    {
        QFETCH(QString, durum);
        QFETCH(QString, kosul);
        QFETCH(QString, toplam);
        QFETCH(QString, adi);
        QFETCH(QString, grup);
        QFETCH(QString, root);
        QFETCH(bool, tarih);
        QFETCH(QStringList, rows);
        control<QComboBox>(w(), "durumCombo")->setCurrentText(durum);
        control<QComboBox>(w(), "toplamKosulCombo")->setCurrentText(kosul);
        control<QLineEdit>(w(), "toplamEdit")->setText(toplam);
        control<QLineEdit>(w(), "adiEdit")->setText(adi);
        // The group combo is set through its edit text, while the root combo is set through its
        // current text.
        control<QComboBox>(w(), "grupCombo")->setEditText(grup);
        control<QComboBox>(w(), "rootCombo")->setCurrentText(root);
        if (tarih) {
            control<QCheckBox>(w(), "islemTarihiCheck")->setChecked(true);
            control<QDateEdit>(w(), "islemTarihi1")->setDate(QDate(2024, 1, 1));
            control<QDateEdit>(w(), "islemTarihi2")->setDate(QDate(2024, 1, 31));
        }
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        QCOMPARE(liste(), rows);
        // A valid filter set shows no dialog, which separates these rows from the refusals tested
        // below.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // No button is pressed here: typing "Ca" into the name field is enough to run the query, and
    // only Can matches.
    void typingANameRunsTheList()
    {
        control<QComboBox>(w(), "durumCombo")->setCurrentText(QStringLiteral("TÜMÜ"));
        typeText(control<QLineEdit>(w(), "adiEdit"), QStringLiteral("Ca"));
        QCOMPARE(liste(), QStringList{"Can:-200,00"});
    }

    void aTotalThatIsNoAmountIsRefused_data()
    {
        QTest::addColumn<QString>("toplam");
        QTest::newRow("letters") << "yüz";
        QTest::newRow("SQL") << "0 or 1=1";
        QTest::newRow("two commas") << "1,2,3";
    }
    // The query is closed first, so finding it still closed afterwards proves the refused total
    // ran no query at all.
    void aTotalThatIsNoAmountIsRefused()
    {
        QFETCH(QString, toplam);
        dm->anacariquery.close();
        control<QLineEdit>(w(), "toplamEdit")->setText(toplam);
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("\"TOPLAM\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).")});
        QVERIFY(!dm->anacariquery.isOpen());
    }

    // The press alone shows the first listed customer's details: nothing needs to move in the list first.
    void aPressShowsTheFirstCustomersDetails()
    {
        // The movement dataset is closed and the labels are cleared first, so any value found
        // after the press was set by the press itself.
        control<QComboBox>(w(), "durumCombo")->setCurrentText(QStringLiteral("TÜMÜ"));
        dm->anacarihareket.close();
        for (const char* ad : {"cariFirmaLabel", "cariToplamLabel"})
            control<QLabel>(w(), ad)->clear();
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        const Dataset& liste = dm->anacariquery;
        QVERIFY(liste.recordCount() > 1);
        // The current record is still the first row, so the details shown come from that row with
        // no move in the list.
        QCOMPARE(liste.recNo(), 0);
        QVERIFY(!control<QGroupBox>(w(), "cariHareketBilgileriGroup")->isHidden());
        QCOMPARE(label("cariFirmaLabel"), liste.value(QStringLiteral("firma_adi")).toString());
        QCOMPARE(label("cariToplamLabel"), TurkishFormat::money(Amount::fromVariant(liste.value(QStringLiteral("toplam")))));
        QVERIFY(dm->anacarihareket.isOpen());
        QCOMPARE(dm->anacarihareket.value(QStringLiteral("cari")).toInt(), liste.value(QStringLiteral("id")).toInt());
    }

    // The selected customer's balance, its state and colour, and the totals over every customer.
    void balances_data()
    {
        QTest::addColumn<QString>("firma");
        QTest::addColumn<QStringList>("labels");   // borç, alacak, bakiye, durum
        QTest::addColumn<QColor>("colour");
        QTest::newRow("debtor") << "Ali" << QStringList{"550,00 TL", "100,00 TL", "450,00 TL", "Cari Borçlu"} << QColor(Qt::red);
        QTest::newRow("creditor") << "Can" << QStringList{"100,00 TL", "300,00 TL", "200,00 TL", "Cari Alacaklı"} << QColor(Qt::blue);
        QTest::newRow("even") << "Deniz" << QStringList{"100,00 TL", "100,00 TL", "0,00 TL", "Cari işlemi yok"} << QColor(Qt::green);
    }
    // locate() makes the named customer current, and the labels are read afterwards, so the labels
    // follow the list's current record.
    void balances()
    {
        QFETCH(QString, firma);
        QFETCH(QStringList, labels);
        QFETCH(QColor, colour);
        control<QComboBox>(w(), "durumCombo")->setCurrentText(QStringLiteral("TÜMÜ"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        QVERIFY(dm->anacariquery.locate(QStringLiteral("firma_adi"), firma));
        QCOMPARE((QStringList{label("cariBorcLabel"), label("cariAlacakLabel"), label("cariBakiyeLabel"), label("cariDurumLabel")}),
                 labels);
        QCOMPARE(label("cariFirmaLabel"), firma);
        // The list's row reads as the labels above it do.
        const QAbstractItemModel* m = control<DataGrid>(w(), "cariListeGrid")->model();
        // The grid row is found by the dataset's recNo, which ties the row checked below to the
        // located record.
        const int row = dm->anacariquery.recNo();
        QCOMPARE(m->index(row, 0).data().toString(), firma);
        // The grid shows borç and alacak without " TL", so the suffix is added here before
        // comparing with the first two labels.
        QCOMPARE((QStringList{m->index(row, 1).data().toString() + QStringLiteral(" TL"), m->index(row, 2).data().toString() + QStringLiteral(" TL")}),
                 labels.mid(0, 2));
        auto* grup = control<QGroupBox>(w(), "cariHareketBilgileriGroup");
        QVERIFY(!grup->isHidden());
        // The group's background colour follows the state: red for a debtor, blue for a creditor,
        // green for an even balance.
        QCOMPARE(grup->palette().color(QPalette::Window), colour);
        // Ali has two movements (January and March) and every other customer has one.
        QCOMPARE(dm->anacarihareket.recordCount(), firma == QLatin1String("Ali") ? 2 : 1);
        // The totals cover every customer, not just the selected one, so they read the same
        // whichever row is current.
        QCOMPARE((QStringList{label("toplamBorcLabel"), label("toplamAlacakLabel"), label("toplamBakiyeLabel")}),
                 (QStringList{"800,00", "500,00", "300,00"}));
    }

    // The list's menu: every entry needs a listed customer; the openers pass the selected customer.
    void menuOpensTheCustomersScreens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("islemtipi");   // -1: none passed
        QTest::newRow("Cari Kartı") << "Cari Kartı" << "Tcarikartform" << -1;
        QTest::newRow("Stoksuz Satışı") << "Stoksuz Satışı" << "Tcariislemform" << 1;
        QTest::newRow("Ödeme Al") << "Ödeme Al" << "Tcariislemform" << 2;
    }
    // The entry is checked twice: once disabled when the "yok" filter lists nothing, then enabled
    // once Ali is listed.
    void menuOpensTheCustomersScreens()
    {
        QFETCH(QString, entry);
        QFETCH(QString, form);
        QFETCH(int, islemtipi);
        auto* grid = control<DataGrid>(w(), "cariListeGrid");
        QAction* giris = nullptr;
        // When several actions share the text, the last match wins.
        const auto bul = [&] {
            for (QAction* a : grid->actions())
                if (a->text() == entry)
                    giris = a;
        };
        bul();
        QVERIFY(giris);
        control<QLineEdit>(w(), "adiEdit")->setText(QStringLiteral("yok"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        QVERIFY(!giris->isEnabled());

        control<QLineEdit>(w(), "adiEdit")->setText(QStringLiteral("Ali"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        QVERIFY(giris->isEnabled());
        QVariantMap acilan;
        // The handler copies the dialog's class name and its cariid and islemtipi properties. It
        // then returns Rejected, so the opened form saves nothing.
        Dialogs::setModalHandler([&](QDialog& d) {
            acilan = {{"class", QString::fromLatin1(d.metaObject()->className())}, {"cariid", d.property("cariid")},
                      {"islemtipi", d.property("islemtipi")}};
            return int(QDialog::Rejected);
        });
        giris->trigger();
        QCOMPARE(acilan.value("class").toString(), form);
        QCOMPARE(acilan.value("cariid").toInt(), dm->anacariquery.value(QStringLiteral("id")).toInt());
        // A -1 in the data row skips this check for entries that pass no islemtipi.
        if (islemtipi >= 0)
            QCOMPARE(acilan.value("islemtipi").toInt(), islemtipi);
    }

    // The list's balance entries compare every movement: a balance stored wrong behind the mark of the
    // movements known right (written past the triggers, as by hand) is put right, for the selected
    // customer or for every listed one.
    void balanceEntriesPutRightWhatTheMarkTrusts_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("ayse");   // the other listed customer's balance afterwards, left wrong or put right
        QTest::newRow("Bakiye Güncelle") << "Bakiye Güncelle" << "999.0000";
        QTest::newRow("Toplu Bakiye Güncelle") << "Toplu Bakiye Güncelle" << "50.0000";
    }
    // First run the entry so the balances and marks are right, then write 999 past the triggers
    // into each customer's last movement, then run the entry again. Ali's last movement must read
    // "450.0000 Borçlu" again in both cases. Ay'şe stays at 999.0000 after the single-customer
    // entry and returns to 50.0000 after the bulk one.
    void balanceEntriesPutRightWhatTheMarkTrusts()
    {
        QFETCH(QString, entry);
        QFETCH(QString, ayse);
        QAction* giris = nullptr;
        for (QAction* a : control<DataGrid>(w(), "cariListeGrid")->actions())
            if (a->text() == entry)
                giris = a;
        QVERIFY(giris);
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        // Written as a lambda because it runs both before the first trigger and before the second.
        const auto selectAli = [] { QVERIFY(dm->anacariquery.locate(QStringLiteral("cari_adi"), QStringLiteral("Ali"))); };
        selectAli();
        const QString ali = dm->anacariquery.value(QStringLiteral("id")).toString();
        const QString son = QStringLiteral("select concat(bakiye, ' ', ba) from carihareketler where cari=%1 order by id desc limit 1");
        giris->trigger();   // the balances right, the marks at their customers' last movements
        QCOMPARE(c().scalar(son.arg(ali)).toString(), QStringLiteral("450.0000 Borçlu"));
        // The join on max(id) per cari touches only each customer's newest movement. Ay'şe has
        // only one movement, so the check below reads a single row.
        c().exec(QStringLiteral("update carihareketler h join (select max(id) id from carihareketler group by cari) s on s.id=h.id"
                                " set h.bakiye=999"));

        selectAli();
        giris->trigger();
        QCOMPARE(c().scalar(son.arg(ali)).toString(), QStringLiteral("450.0000 Borçlu"));
        QCOMPARE(c().scalar(QStringLiteral("select bakiye from carihareketler where cari=(select id from cari where cari_adi like 'Ay%')")).toString(),
                 ayse);
        // Only the last shown message is compared, because running the entry twice can leave
        // earlier messages in the list.
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("Bakiye Güncelleme İşlemi Tamlanmıştır."));
    }

    // "Cari Hareketleri" opens the card on its movement page, listing the customer's movements.
    void movementsEntryOpensTheCardOnItsMovements()
    {
        control<QLineEdit>(w(), "adiEdit")->setText(QStringLiteral("Ali"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        QAction* giris = nullptr;
        for (QAction* a : control<DataGrid>(w(), "cariListeGrid")->actions())
            if (a->text() == QStringLiteral("Cari Hareketleri"))
                giris = a;
        QVERIFY(giris);
        QString sayfa;
        int hareketler = -1;
        // The handler reads the page and the row count while the card is open, because both are
        // only seen before the dialog returns.
        Dialogs::setModalHandler([&](QDialog& d) {
            // Runs pending events before the tab widget's current page is read.
            QCoreApplication::processEvents();
            auto* sayfalar = d.findChild<QTabWidget*>(QStringLiteral("AdvOfficePager1"));
            sayfa = sayfalar ? sayfalar->currentWidget()->objectName() : QString();
            hareketler = dm->carihareketquery.recordCount();
            return int(QDialog::Rejected);
        });
        giris->trigger();
        QCOMPARE(sayfa, QStringLiteral("AdvOfficePager12"));
        // Ali's two movements, so the card lists only the selected customer's rows.
        QCOMPARE(hareketler, 2);
    }

    // A double click whose card cannot be opened asks to try again and reads the list afresh.
    void doubleClickThatFailsRunsTheListAgain()
    {
        control<QLineEdit>(w(), "adiEdit")->setText(QStringLiteral("Ali"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        QCOMPARE(liste(), QStringList{"Ali:450,00"});
        // The company name is changed behind the list, so only a fresh query can show "Ali Usta".
        c().exec(QStringLiteral("update cari set firma_adi='Ali Usta' where cari_adi='Ali'"));
        int acilis = 0;
        // Throws from inside the card's opening to make it fail, and counts calls to check that
        // the card is not retried on its own.
        Dialogs::setModalHandler([&](QDialog&) -> int {
            ++acilis;
            throw std::runtime_error("kart açılamadı");
        });
        auto* grid = control<DataGrid>(w(), "cariListeGrid");
        emit grid->doubleClicked(grid->model()->index(0, 0));
        // The throwing handler is removed right away, so it cannot reach dialogs opened by later
        // steps or tests.
        Dialogs::setModalHandler({});
        QCOMPARE(acilis, 1);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Lütfen tekrar deneyiniz")});
        // The card's dataset is left closed after the failure.
        QVERIFY(!dm->cariquery.isOpen());
        QCOMPARE(liste(), QStringList{"Ali Usta:450,00"});
    }

    // With no rows, both the details group and the pager are hidden, not left showing a stale
    // customer.
    void noRowHidesTheDetails()
    {
        control<QLineEdit>(w(), "adiEdit")->setText(QStringLiteral("yok"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        QVERIFY(liste().isEmpty());
        QVERIFY(control<QGroupBox>(w(), "cariHareketBilgileriGroup")->isHidden());
        QVERIFY(control<QTabWidget>(w(), "cariPager")->isHidden());
    }

    // The memo shows the statement with its values where they are bound.
    void memoShowsTheStatement()
    {
        control<QLineEdit>(w(), "adiEdit")->setText(QStringLiteral("Ay'"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        const QString memo = control<QPlainTextEdit>(w(), "sqlMemo")->toPlainText();
        // The quote typed in "Ay'" shows doubled inside the LIKE pattern.
        QVERIFY2(memo.contains(QStringLiteral(" and cari_adi like '%Ay''%'")), qPrintable(memo));
        // With no date range, the balance condition goes into the where clause through
        // BalanceTotals::balance().
        QVERIFY2(memo.contains(QStringLiteral(" and ") + BalanceTotals::balance() + QStringLiteral(" >0")), qPrintable(memo));
        control<QCheckBox>(w(), "vadeTarihiCheck")->setChecked(true);   // a range sums its movements
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        const QString aralikli = control<QPlainTextEdit>(w(), "sqlMemo")->toPlainText();
        // With a date range, the total is computed per range and tested in a having clause.
        QVERIFY2(aralikli.contains(QStringLiteral(" having toplam >0")), qPrintable(aralikli));
    }

    // The list fetches only the customer columns it shows, but the balance report's template may print
    // any of them: the report reads the same rows, in the list's order, with every column; the screen's
    // list stays as it was.
    void theReportReadsEveryCustomerColumn()
    {
        // Every customer gets values in columns the list does not fetch, so the printed text can
        // only come from a query that reads them.
        c().exec(QStringLiteral("update cari set adres2=concat(cari_adi, ' Sok.'), meslek='Terzi'"));
        const QString path = ProgramFolder::file(QStringLiteral("raporlar/caribakiyeraporu.fr3"));
        QDir().mkpath(ProgramFolder::file(QStringLiteral("raporlar")));
        QFile sablon(path);
        QVERIFY(sablon.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The template prints adres2, meslek and the total with a "#,##0.00" format, so Ali prints
        // as "Ali Sok./Terzi/450,00".
        sablon.write(R"(<report><page paper="A4"><band type="masterData" height="6" dataset="carianarapor">)"
                     R"(<text x="0" y="0" width="190" height="5" format="#,##0.00">[carianarapor."adres2"]/[carianarapor."meslek"]/)"
                     R"([carianarapor."toplam"]</text></band></page></report>)");
        sablon.close();
        control<QComboBox>(w(), "durumCombo")->setCurrentText(QStringLiteral("BORÇLULAR"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        const Dataset& liste = dm->anacariquery;
        QVERIFY(!liste.hasField(QStringLiteral("adres2")));
        QVERIFY(dm->anacariquery.locate(QStringLiteral("firma_adi"), QStringLiteral("Ali")));
        QAction* raporla = nullptr;
        for (QAction* a : control<DataGrid>(w(), "cariListeGrid")->actions())
            if (a->text() == QStringLiteral("Raporla"))
                raporla = a;
        QVERIFY(raporla);
        QStringList basilan;
        // Captures the printed lines while the preview is modal, then accepts it.
        Dialogs::setModalHandler([&](QDialog&) {
            basilan = printedTexts(*main_->frxReport1);
            return int(QDialog::Accepted);
        });
        raporla->trigger();
        Dialogs::setModalHandler({});
        // The template and the handler are removed before the comparisons, so a failing compare
        // leaves neither behind.
        QFile::remove(path);
        QCOMPARE(basilan, (QStringList{"Ali Sok./Terzi/450,00", "Ay'şe \"Kaya\" Sok./Terzi/50,00"}));
        // The list dataset still lacks adres2 and keeps Ali as current, so the report ran a
        // separate query. The report's own dataset lacks adres2 afterwards too.
        QVERIFY(!liste.hasField(QStringLiteral("adres2")));
        QCOMPARE(liste.value(QStringLiteral("firma_adi")).toString(), QStringLiteral("Ali"));
        QVERIFY(!main_->frxReport1->dataset(QStringLiteral("carianarapor"))->hasField(QStringLiteral("adres2")));
    }

    // Sorting column 3 (toplam) twice: the first call puts Can's −200 first, and the second
    // reverses the order so Ali's 450 leads.
    void sortingFlipsTheDirection()
    {
        control<QComboBox>(w(), "durumCombo")->setCurrentText(QStringLiteral("TÜMÜ"));
        QTest::mouseClick(control<QPushButton>(w(), "AdvGlassButton1"), Qt::LeftButton);
        main_->bakiyePaneli()->cariListeSort(3);
        QCOMPARE(liste().first(), QStringLiteral("Can:-200,00"));
        main_->bakiyePaneli()->cariListeSort(3);
        QCOMPARE(liste().first(), QStringLiteral("Ali:450,00"));
    }
};

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(BakiyePaneliTest)
#include "tst_bakiyepaneli.moc"
