/*
 * Qt Test cases for the installment tracking form, run against a fixture company database. `init`
 * seeds two customers and four plans, with installment due dates offset from the run's current
 * day, so days left and colours can be compared as fixed values. Helpers locate grid columns by
 * header text and rows by cell text, then read each cell's display text. Dialogs are in test mode:
 * answers are queued ahead of time, and modal handlers stand in for the report preview and the
 * account operation dialog. A main screen lives for the whole run because the print case exports
 * its report.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "customers/taksitform.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/turkishformats.h"
#include "platform/workbookreader.h"
#include "tests/support/companyfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

// The installment tracking view: the open plans and their installments, all installments by due date,
// days left and colours, the query conditions on either page, printing the selected plan and the export.
class TaksitformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // The print case exports this screen's `frxReport1` as text.
    std::unique_ptr<Tanaekranform> main_;
    CompanyFixture& c() { return *company_; }
    // This is fixed when the test object is built. Seeded due dates are offset from it, and the
    // form's opening date pickers are expected to equal it.
    const QDate bugun = QDate::currentDate();

    // Each call builds and shows a fresh form, which is destroyed at the end of the case.
    std::unique_ptr<Ttaksitform> ac()
    {
        auto form = std::make_unique<Ttaksitform>();
        form->show();
        return form;
    }

    // Index 0 is the plans page (DBAdvGrid1 plans, DBAdvGrid2 their installments); index 1 is the
    // list of all installments (DBAdvGrid3).
    static void sayfa(Ttaksitform& form, int index) { control<QTabWidget>(form, "PageControl1")->setCurrentIndex(index); }
    // XiButton1 runs the query for the page currently shown.
    static void sorgula(Ttaksitform& form) { QTest::mouseClick(control<QPushButton>(form, "XiButton1"), Qt::LeftButton); }

    // The first column whose horizontal header text matches exactly is returned.
    static int sutun(QAbstractItemModel* m, const QString& baslik)
    {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == baslik)
                return c;
        // An unknown title aborts the whole run rather than failing one case.
        qFatal("no column %s", qPrintable(baslik));
    }
    // One column of a grid as shown, top to bottom.
    static QStringList sutunMetni(const Ttaksitform& form, const char* grid, const QString& baslik)
    {
        // Cells are read through the default display role, so formatted text such as "1.500,50" is
        // what gets compared.
        QAbstractItemModel* m = control<DataGrid>(form, grid)->model();
        const int c = sutun(m, baslik);
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    static int satir(const Ttaksitform& form, const char* grid, const QString& baslik, const QString& metin)
    {
        // The result is the first row whose cell has exactly this text, or -1 when none does.
        return int(sutunMetni(form, grid, baslik).indexOf(metin));
    }
    static void planSec(Ttaksitform& form, const QString& firma)
    {
        const int r = satir(form, "DBAdvGrid1", QStringLiteral("Müşteri"), firma);
        QVERIFY(r >= 0);
        // Selecting the row makes that plan current, which is expected to refill DBAdvGrid2 with
        // its installments.
        control<DataGrid>(form, "DBAdvGrid1")->selectRow(r);
    }

    void taksit(int plan, const char* aciklama, const QVariant& tarih, const char* tutar, int odendi)
    {
        // A null QVariant `tarih` stores an installment with no due date.
        c().insert(QStringLiteral("taksithareketler"),
                   {{"taksitid", plan}, {"aciklama", aciklama}, {"tarih", tarih}, {"tutar", tutar}, {"odendi", odendi}});
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("taksitform"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
        main_ = std::make_unique<Tanaekranform>();
        QVERIFY(QDir().mkpath(ProgramFolder::file(QStringLiteral("raporlar"))));
        const QString sablon = ProgramFolder::file(QStringLiteral("raporlar/taksitformu.fr3"));
        // The old copy is removed first, because QFile::copy refuses to overwrite an existing
        // file.
        QFile::remove(sablon);
        QVERIFY(QFile::copy(QStringLiteral(PELMORA_BUILT_PROGRAM_DIR "/raporlar/taksitformu.fr3"), sablon));
    }

    // Two open plans, one of them fully paid (its `kalan` stays, so it is still open), a closed plan and
    // an open plan whose customer is gone.
    void init()
    {
        Dialogs::reset();
        c().clear({"cari", "taksitler", "taksithareketler"});
        const int ali = c().insert("cari", {{"cari_adi", "Ali"}, {"cari_soyadi", "O'Neil"}, {"firma_adi", "Işık Ltd"}});
        const int ayse = c().insert("cari", {{"cari_adi", "Ayşe"}, {"cari_soyadi", "Kaya"}, {"firma_adi", "Kaya AŞ"}});
        // Every plan has no down payment and nothing collected, `taksittutari` equal to its total,
        // and two installments. `kalan` is passed separately, so the closed plan can have "0".
        const auto plan = [this](int cari, const char* tarih, const char* borc, const char* kalan) {
            return c().insert("taksitler", {{"cari", cari}, {"islemtarihi", tarih}, {"toplamborc", borc}, {"pesinat", "0"},
                                            {"taksittutari", borc}, {"taksitsayisi", 2}, {"tahsilat", "0"}, {"kalan", kalan}});
        };
        const int p1 = plan(ali, "2024-01-10", "1500.50", "1500.50");
        const int p2 = plan(ayse, "2024-03-05", "900", "900");
        const int kapali = plan(ali, "2024-02-01", "400", "0");
        // Adding 100 to both customer ids gives an id that matches neither customer.
        const int sahipsiz = plan(ali + ayse + 100, "2024-06-01", "100", "100");
        // A1 and A2 are paid, B1 is three days overdue, B2 has no due date, B3 is paid, Z1 belongs
        // to the closed plan and C1 to the plan without a customer.
        taksit(p1, "A1", bugun, "750.25", 1);
        taksit(p1, "A2", bugun.addDays(10), "750.25", 1);
        taksit(p2, "B1", bugun.addDays(-3), "300", 0);
        taksit(p2, "B2", QVariant(), "300", 0);
        taksit(p2, "B3", bugun.addDays(1), "300", 1);
        taksit(kapali, "Z1", bugun, "400", 0);
        taksit(sahipsiz, "C1", bugun.addDays(20), "100", 0);
    }

    // A case fails if a queued answer was never used by a question.
    void cleanup() { QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered"); }
    void cleanupTestCase()
    {
        // The main screen is destroyed before the database fixture it may use.
        main_.reset();
        company_.reset();
    }

    void opensOnOpenPlansAndAllInstallmentsByDueDate()
    {
        auto form = ac();
        QCOMPARE(control<QDateEdit>(*form, "DateTimePicker1")->date(), bugun);
        QCOMPARE(control<QDateEdit>(*form, "DateTimePicker2")->date(), bugun);
        // The closed plan and the plan without a customer are both absent from the plan list.
        QCOMPARE(sutunMetni(*form, "DBAdvGrid1", QStringLiteral("Müşteri")), (QStringList{"Işık Ltd", "Kaya AŞ"}));
        QCOMPARE(sutunMetni(*form, "DBAdvGrid1", QStringLiteral("Borç")), (QStringList{"1.500,50", "900,00"}));
        // The first plan is current: its installments are below.
        QCOMPARE(sutunMetni(*form, "DBAdvGrid2", QStringLiteral("Açıklama")), (QStringList{"A1", "A2"}));
        planSec(*form, QStringLiteral("Kaya AŞ"));
        QCOMPARE(sutunMetni(*form, "DBAdvGrid2", QStringLiteral("Açıklama")), (QStringList{"B1", "B2", "B3"}));
        sayfa(*form, 1);
        // The all-installments list leaves out Z1 of the closed plan but keeps C1. It sorts by due
        // date with the dateless B2 first: B2, then −3, 0, +1, +10 and +20 days.
        QCOMPARE(sutunMetni(*form, "DBAdvGrid3", QStringLiteral("Açıklama")), (QStringList{"B2", "B1", "A1", "B3", "A2", "C1"}));
        // C1 shows its plan's total, 100 formatted as "100,00", even though the plan has no
        // customer.
        QCOMPARE(sutunMetni(*form, "DBAdvGrid3", QStringLiteral("Toplam Borç")).last(), QStringLiteral("100,00"));
    }

    void daysLeftAndColours_data()
    {
        QTest::addColumn<QString>("firma");
        QTest::addColumn<QString>("aciklama");
        QTest::addColumn<QString>("kalanGun");   // empty: the cell is left as it was
        QTest::addColumn<bool>("odendi");
        // Days left count the due day itself as 1, so today gives 1 and ten days ahead gives 11.
        // Overdue by three days gives 0, and no due date leaves the cell empty.
        QTest::newRow("due today, paid") << "Işık Ltd" << "A1" << "1" << true;
        QTest::newRow("due in 10 days, paid") << "Işık Ltd" << "A2" << "11" << true;
        QTest::newRow("overdue, open") << "Kaya AŞ" << "B1" << "0" << false;
        QTest::newRow("no due date, open") << "Kaya AŞ" << "B2" << "" << false;
        QTest::newRow("due tomorrow, paid") << "Kaya AŞ" << "B3" << "2" << true;
    }
    // Both installment grids, the plan's and the list of all.
    void daysLeftAndColours()
    {
        QFETCH(QString, firma);
        QFETCH(QString, aciklama);
        QFETCH(QString, kalanGun);
        QFETCH(bool, odendi);
        auto form = ac();
        planSec(*form, firma);
        sayfa(*form, 1);
        for (const char* grid : {"DBAdvGrid2", "DBAdvGrid3"}) {
            const int r = satir(*form, grid, QStringLiteral("Açıklama"), aciklama);
            QVERIFY2(r >= 0, grid);
            QAbstractItemModel* m = control<DataGrid>(*form, grid)->model();
            QCOMPARE(m->index(r, sutun(m, QStringLiteral("Kalan Gün"))).data().toString(), kalanGun);
            for (int col = 0; col < m->columnCount(); ++col) {
                const QModelIndex i = m->index(r, col);
                // Every column of the row is green (0,128,0) when paid or red when not, always
                // with white text.
                QCOMPARE(i.data(Qt::BackgroundRole).value<QColor>(), odendi ? QColor(0, 128, 0) : QColor(Qt::red));
                QCOMPARE(i.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
            }
        }
    }

    void daysLeftOfText_data()
    {
        QTest::addColumn<QString>("tarih");
        QTest::addColumn<int>("gun");   // -1: not a date
        // The reference day is 5 March 2024. For the year-end row, 2024 is a leap year, so 4 March
        // 2025 is 364 days later, giving 364 + 1 = 365.
        const QDate gun(2024, 3, 5);
        QTest::newRow("due today") << TurkishFormat::shortDate(gun) << 1;
        QTest::newRow("due in 10 days") << TurkishFormat::shortDate(gun.addDays(10)) << 11;
        QTest::newRow("due yesterday") << TurkishFormat::shortDate(gun.addDays(-1)) << 0;
        QTest::newRow("across a year end") << QStringLiteral("04.03.2025") << 365;
        QTest::newRow("empty") << QString() << -1;
        // A day that does not exist and text that is not a date both give no value, read here as
        // -1, just like empty text.
        QTest::newRow("no such day") << QStringLiteral("30.02.2024") << -1;
        QTest::newRow("text") << QStringLiteral("vade") << -1;
    }
    void daysLeftOfText()
    {
        QFETCH(QString, tarih);
        QFETCH(int, gun);
        const auto kalan = Ttaksitform::kalanGun(tarih, QDate(2024, 3, 5));
        QCOMPARE(kalan.value_or(-1), gun);
    }

    void paidState_data()
    {
        QTest::addColumn<QVariant>("odendi");
        QTest::addColumn<bool>("paid");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("Null") << QVariant() << false;
        // The dot is read as a thousands separator, so "1.000" is 1000, which is non-zero and
        // therefore paid; null and non-numbers are unpaid.
        QTest::newRow("1.000 reads as 1000") << QVariant(QStringLiteral("1.000")) << true;
        QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << false;
    }
    void paidState()
    {
        QFETCH(QVariant, odendi);
        QFETCH(bool, paid);
        QCOMPARE(Ttaksitform::odendiMi(odendi), paid);
    }

    void query_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("paidState");   // the radio button ticked
        QTest::addColumn<QStringList>("expected");   // plans by customer, or installments by description
        const QString hepsi = QStringLiteral("RadioButton1");
        const QStringList planlar{"Işık Ltd", "Kaya AŞ"};
        const QStringList taksitler{"B2", "B1", "A1", "B3", "A2", "C1"};
        // Edit1 to Edit4 hold name, surname, company and amount; ComboBox1 holds the operator;
        // RadioButton1 to RadioButton3 mean all, paid and unpaid.
        QTest::newRow("plans, no condition") << 0 << "" << "" << "=" << false << hepsi << planlar;
        // Name matching ignores case under Turkish letter rules: "AYŞE" finds Ayşe and "ışık"
        // finds "Işık Ltd".
        QTest::newRow("plans, name, Turkish letters") << 0 << "Edit1" << "AYŞE" << "=" << false << hepsi << QStringList{"Kaya AŞ"};
        QTest::newRow("plans, surname with a quote") << 0 << "Edit2" << "O'N" << "=" << false << hepsi << QStringList{"Işık Ltd"};
        QTest::newRow("plans, company") << 0 << "Edit3" << "ışık" << "=" << false << hepsi << QStringList{"Işık Ltd"};
        // A quote followed by % must match no name rather than everything.
        QTest::newRow("plans, name matching nothing") << 0 << "Edit1" << "\"%" << "=" << false << hepsi << QStringList{};
        QTest::newRow("plans, date range ends inclusive") << 0 << "" << "" << "=" << true << hepsi << QStringList{"Kaya AŞ"};
        QTest::newRow("plans, total = Turkish amount") << 0 << "Edit4" << "1.500,50" << "=" << false << hepsi << QStringList{"Işık Ltd"};
        QTest::newRow("plans, total >") << 0 << "Edit4" << "900" << ">" << false << hepsi << QStringList{"Işık Ltd"};
        QTest::newRow("plans, total <") << 0 << "Edit4" << "1000" << "<" << false << hepsi << QStringList{"Kaya AŞ"};
        // On the plans page the paid state does not filter plans.
        QTest::newRow("plans, unpaid leaves the plans") << 0 << "" << "" << "=" << false << "RadioButton3" << planlar;
        QTest::newRow("all, no condition") << 1 << "" << "" << "=" << false << hepsi << taksitler;
        QTest::newRow("all, surname with a quote") << 1 << "Edit2" << "o'n" << "=" << false << hepsi << QStringList{"A1", "A2"};
        QTest::newRow("all, company") << 1 << "Edit3" << "Kaya" << "=" << false << hepsi << QStringList{"B2", "B1", "B3"};
        // The date range on this page is applied to the plan date, not the due date, so all three
        // of Kaya's installments match.
        QTest::newRow("all, date range of the plan") << 1 << "" << "" << "=" << true << hepsi << QStringList{"B2", "B1", "B3"};
        // On this page the amount is compared with each installment's own amount, not with the
        // plan total.
        QTest::newRow("all, amount =") << 1 << "Edit4" << "750,25" << "=" << false << hepsi << QStringList{"A1", "A2"};
        QTest::newRow("all, amount >") << 1 << "Edit4" << "200" << ">" << false << hepsi << QStringList{"B2", "B1", "A1", "B3", "A2"};
        QTest::newRow("all, amount <") << 1 << "Edit4" << "200" << "<" << false << hepsi << QStringList{"C1"};
        QTest::newRow("all, paid") << 1 << "" << "" << "=" << false << "RadioButton2" << QStringList{"A1", "B3", "A2"};
        QTest::newRow("all, unpaid") << 1 << "" << "" << "=" << false << "RadioButton3" << QStringList{"B2", "B1", "C1"};
    }
    void query()
    {
        QFETCH(int, page);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, op);
        QFETCH(bool, range);
        QFETCH(QString, paidState);
        QFETCH(QStringList, expected);
        auto form = ac();
        sayfa(*form, page);
        if (!box.isEmpty())
            control<QLineEdit>(*form, box.toLatin1().constData())->setText(text);
        auto* islec = control<QComboBox>(*form, "ComboBox1");
        // The operator entry is chosen by its text.
        islec->setCurrentIndex(islec->findText(op));
        // With the box ticked, 1 to 5 March 2024 holds only the second plan's date (5 March).
        control<QDateEdit>(*form, "DateTimePicker1")->setDate(QDate(2024, 3, 1));
        control<QDateEdit>(*form, "DateTimePicker2")->setDate(QDate(2024, 3, 5));
        control<QCheckBox>(*form, "CheckBox1")->setChecked(range);
        control<QRadioButton>(*form, paidState.toLatin1().constData())->setChecked(true);
        sorgula(*form);
        // No dialog text was shown, so the query was accepted.
        QCOMPARE(shownTexts(), QStringList());
        if (page == 0)
            QCOMPARE(sutunMetni(*form, "DBAdvGrid1", QStringLiteral("Müşteri")), expected);
        else
            QCOMPARE(sutunMetni(*form, "DBAdvGrid3", QStringLiteral("Açıklama")), expected);
    }

    // A date range typed but not switched on filters nothing, on either page.
    void dateRangeOffFiltersNothing()
    {
        auto form = ac();
        // These dates would exclude every row, but CheckBox1 is left unticked, so all 2 plans and
        // 6 installments still show.
        control<QDateEdit>(*form, "DateTimePicker1")->setDate(QDate(2030, 1, 1));
        control<QDateEdit>(*form, "DateTimePicker2")->setDate(QDate(2030, 1, 2));
        sorgula(*form);
        QCOMPARE(sutunMetni(*form, "DBAdvGrid1", QStringLiteral("Müşteri")).size(), 2);
        sayfa(*form, 1);
        sorgula(*form);
        QCOMPARE(sutunMetni(*form, "DBAdvGrid3", QStringLiteral("Açıklama")).size(), 6);
    }

    void planInstallmentsByPaidState_data()
    {
        QTest::addColumn<QString>("paidState");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Hepsi") << "RadioButton1" << QStringList{"B1", "B2", "B3"};
        QTest::newRow("Ödenenler") << "RadioButton2" << QStringList{"B3"};
        QTest::newRow("Ödenmeyenler") << "RadioButton3" << QStringList{"B1", "B2"};
    }
    // On "Taksitler" the paid state picks the installments of the plan chosen next, not the plans.
    void planInstallmentsByPaidState()
    {
        QFETCH(QString, paidState);
        QFETCH(QStringList, expected);
        auto form = ac();
        // The paid state is set before the plan becomes current, so it filters that plan's
        // installments as they load.
        control<QRadioButton>(*form, paidState.toLatin1().constData())->setChecked(true);
        planSec(*form, QStringLiteral("Kaya AŞ"));
        QCOMPARE(sutunMetni(*form, "DBAdvGrid2", QStringLiteral("Açıklama")), expected);
        QCOMPARE(sutunMetni(*form, "DBAdvGrid1", QStringLiteral("Müşteri")).size(), 2);
    }

    // A query that lists no plan leaves no installments of a plan no longer shown.
    void noPlanNoInstallments()
    {
        auto form = ac();
        // At opening the first plan is current and its two installments are shown.
        QCOMPARE(sutunMetni(*form, "DBAdvGrid2", QStringLiteral("Açıklama")).size(), 2);
        control<QLineEdit>(*form, "Edit1")->setText(QStringLiteral("Kimse"));
        sorgula(*form);
        QCOMPARE(sutunMetni(*form, "DBAdvGrid1", QStringLiteral("Müşteri")), QStringList());
        QCOMPARE(sutunMetni(*form, "DBAdvGrid2", QStringLiteral("Açıklama")), QStringList());
    }

    void amountRefused_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        // The rows cover a dot as the decimal mark, words, two commas and SQL text, all expected
        // to be refused.
        QTest::newRow("plans, decimal point") << 0 << "1500.50";
        QTest::newRow("plans, words") << 0 << "bin";
        QTest::newRow("all, two commas") << 1 << "1,2,3";
        QTest::newRow("all, SQL") << 1 << "0 or 1=1";
    }
    // A total that is no amount is refused in Turkish and nothing runs: the list stays as it was.
    void amountRefused()
    {
        QFETCH(int, page);
        QFETCH(QString, text);
        auto form = ac();
        sayfa(*form, page);
        const char* grid = page == 0 ? "DBAdvGrid1" : "DBAdvGrid3";
        const QString baslik = page == 0 ? QStringLiteral("Müşteri") : QStringLiteral("Açıklama");
        const QStringList once = sutunMetni(*form, grid, baslik);
        // The page's query text is captured to show that the refused query leaves it untouched:
        // `taksitquery` for plans, `hizliislemquery` for all installments.
        const QStringList sqlOnce = (page == 0 ? dm->taksitquery : dm->hizliislemquery).sqlLines();
        // The valid company condition typed alongside must not be applied either.
        control<QLineEdit>(*form, "Edit3")->setText(QStringLiteral("Kaya"));
        control<QLineEdit>(*form, "Edit4")->setText(text);
        sorgula(*form);
        const auto hatalar = Dialogs::shown();
        QCOMPARE(hatalar.size(), 1);
        QCOMPARE(hatalar.first().kind, Dialogs::Kind::Error);
        QCOMPARE(hatalar.first().text, QStringLiteral("\"TOPLAM\" alanına geçerli bir tutar yazınız (örnek: 1.500,50)."));
        QCOMPARE(sutunMetni(*form, grid, baslik), once);
        QCOMPARE((page == 0 ? dm->taksitquery : dm->hizliislemquery).sqlLines(), sqlOnce);
    }

    // "Yazdır" prints the plan the grid stands on with its installments; with no plan it does nothing.
    void printsTheSelectedPlan()
    {
        auto form = ac();
        QStringList gosterilen;
        QString metin;
        // The handler stands in for showing the dialog. It records the dialog's name, exports the
        // main screen's report as text, reads that file and returns Accepted.
        Dialogs::setModalHandler([&](QDialog& d) {
            gosterilen << d.objectName();
            const QString yol = ProgramFolder::file(QStringLiteral("taksit.txt"));
            main_->frxReport1->exportText(yol);
            QFile f(yol);
            if (f.open(QIODevice::ReadOnly))
                metin = QString::fromUtf8(f.readAll());
            return int(QDialog::Accepted);
        });
        // Listing no plan first shows that Yazdır then opens nothing.
        control<QLineEdit>(*form, "Edit1")->setText(QStringLiteral("Kimse"));
        sorgula(*form);
        QTest::mouseClick(control<QPushButton>(*form, "AdvGlowButton1"), Qt::LeftButton);
        QCOMPARE(gosterilen, QStringList());

        control<QLineEdit>(*form, "Edit1")->clear();
        sorgula(*form);
        planSec(*form, QStringLiteral("Kaya AŞ"));
        QTest::mouseClick(control<QPushButton>(*form, "AdvGlowButton1"), Qt::LeftButton);
        QCOMPARE(gosterilen, QStringList{"ReportPreview"});
        QCOMPARE(shownTexts(), QStringList());
        // The text must hold the title, the company, name plus surname, the total and the three
        // installments of this plan only.
        for (const char* parca : {"TAKSİT ÖDEME PLANI", "Kaya AŞ", "Ayşe Kaya", "900,00", "B1", "B2", "B3"})
            QVERIFY2(metin.contains(QString::fromUtf8(parca)), qPrintable(QString::fromUtf8(parca) + QStringLiteral(" not in ") + metin));
        QVERIFY(!metin.contains(QStringLiteral("Işık Ltd")));
        QVERIFY(!metin.contains(QStringLiteral("A1")));
        // The handler is removed so later cases show dialogs normally.
        Dialogs::setModalHandler({});
    }

    void exportsTheShownList_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        // Row 1 of the sheet holds field names, so data starts at row 2; amounts come back as
        // numbers, not formatted text.
        QTest::addColumn<QVariantList>("values");   // that field, row 2 on
        QTest::addColumn<QString>("amountField");
        QTest::addColumn<QVariantList>("amounts");
        QTest::newRow("plans") << 0 << "firma_adi" << QVariantList{"Işık Ltd", "Kaya AŞ"} << "toplamborc"
                               << QVariantList{1500.5, 900.0};
        QTest::newRow("all installments") << 1 << "aciklama" << QVariantList{"B2", "B1", "A1", "B3", "A2", "C1"} << "tutar"
                                          << QVariantList{300.0, 300.0, 750.25, 300.0, 750.25, 100.0};
    }
    void exportsTheShownList()
    {
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QVariantList, values);
        QFETCH(QString, amountField);
        QFETCH(QVariantList, amounts);
        auto form = ac();
        sayfa(*form, page);
        const QString yol = ProgramFolder::file(QStringLiteral("taksit.xlsx"));
        QFile::remove(yol);
        // The queued file name answers the save-file picker.
        Dialogs::answerNextFile(yol);
        QTest::mouseClick(control<QPushButton>(*form, "AdvGlowButton2"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 1);   // the save-file picker alone
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::SaveFile);
        auto kitap = WorkbookReader::open(yol);
        kitap->selectSheet(1);
        // The sheet holds one header row plus one row per shown record.
        QCOMPARE(kitap->lastRow(), values.size() + 1);
        int alan = 0, tutar = 0;
        // Columns are 1-based, so 0 means a header was not found; matching ignores case and keeps
        // the first match.
        for (int col = 1; col <= kitap->lastColumn(); ++col) {
            const QString ad = kitap->cell(1, col).toString();
            if (!alan && ad.compare(field, Qt::CaseInsensitive) == 0)
                alan = col;
            if (!tutar && ad.compare(amountField, Qt::CaseInsensitive) == 0)
                tutar = col;
        }
        QVERIFY(alan && tutar);
        QVariantList okunan, okunanTutar;
        for (int r = 2; r <= kitap->lastRow(); ++r) {
            okunan << kitap->cell(r, alan);
            okunanTutar << kitap->cell(r, tutar);
        }
        QCOMPARE(okunan, values);
        QCOMPARE(okunanTutar, amounts);
    }

    // "Taksit Öde" collects the installment the shown page stands on through the account operations,
    // for the plan's customer; a paid one or a No opens nothing.
    void paysTheSelectedInstallment_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("installment");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("said");
        // An empty `said` means a Yes/No question is expected and answered; a non-empty one is the
        // message expected instead, with no answer queued.
        QTest::newRow("plan page") << 0 << "B1" << true << "";
        QTest::newRow("all installments") << 1 << "B1" << true << "";
        QTest::newRow("answered No") << 1 << "B2" << false << "";
        QTest::newRow("already paid") << 0 << "B3" << true << "Bu taksit daha önce tahsil edilmiştir.";
    }
    void paysTheSelectedInstallment()
    {
        QFETCH(int, page);
        QFETCH(QString, installment);
        QFETCH(bool, yes);
        QFETCH(QString, said);
        c().clear({"kasa", "kasalar", "carihareketler"});
        c().insert("kasalar", {{"kasaadi", "Merkez Kasa"}});
        // The installment id is looked up by its description, which is unique in the seeded data.
        const int taksit = c().scalar(QStringLiteral("select id from taksithareketler where aciklama=:a"), {{"a", installment}}).toInt();
        const int ayse = c().scalar(QStringLiteral("select id from cari where cari_adi='Ayşe'")).toInt();
        auto form = ac();
        const char* grid = page == 0 ? "DBAdvGrid2" : "DBAdvGrid3";
        if (page == 0)
            planSec(*form, QStringLiteral("Kaya AŞ"));
        else
            sayfa(*form, 1);
        const int r = satir(*form, grid, QStringLiteral("Açıklama"), installment);
        QVERIFY(r >= 0);
        control<DataGrid>(*form, grid)->selectRow(r);

        QStringList opened;
        // The handler records the dialog class and its `cariid`, `islemtipi` and `taksithareketid`
        // properties, confirms with `onaylaButton` and returns that result.
        Dialogs::setModalHandler([&](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className()) << d.property("cariid").toString()
                   << d.property("islemtipi").toString() << d.property("taksithareketid").toString();
            control<QPushButton>(d, "onaylaButton")->click();
            return d.result();
        });
        if (said.isEmpty())
            Dialogs::answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(control<QPushButton>(*form, "taksitOdeButton"), Qt::LeftButton);
        Dialogs::setModalHandler({});

        const bool pays = said.isEmpty() && yes;
        // A payment must open `Tcariislemform` for Ayşe, who owns plan B, with operation type "6"
        // and this installment's id.
        const QStringList expected{"Tcariislemform", QString::number(ayse), "6", QString::number(taksit)};
        QCOMPARE(opened, pays ? expected : QStringList());
        if (!said.isEmpty())
            QCOMPARE(shownTexts().value(0), said);
        // A payment adds exactly one account movement; No and the already-paid case add none.
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from carihareketler")).toInt(), pays ? 1 : 0);
        // B3 was seeded as paid, so it reads 1 even though no payment ran.
        QCOMPARE(c().scalar(QStringLiteral("select odendi from taksithareketler where id=:id"), {{"id", taksit}}).toInt(),
                 pays || installment == QLatin1String("B3") ? 1 : 0);
        // The list is read again: the collected installment shows paid, in words.
        const int sonra = satir(*form, grid, QStringLiteral("Açıklama"), installment);
        // If the row were missing, `value` would give empty text and the comparison would fail.
        QCOMPARE(sutunMetni(*form, grid, QStringLiteral("Ödeme Durumu")).value(sonra),
                 pays || installment == QLatin1String("B3") ? QStringLiteral("Ödendi") : QStringLiteral("Ödenmedi"));
    }

    void escClosesAndClosingClosesTheDatasets()
    {
        auto form = ac();
        sayfa(*form, 1);
        // All three datasets are open only after the second page has been shown.
        QVERIFY(dm->taksitquery.isOpen() && dm->taksitlerquery.isOpen() && dm->hizliislemquery.isOpen());
        // Escape pressed in an edit box closes the form, and closing it must close all three
        // datasets.
        QTest::keyClick(control<QLineEdit>(*form, "Edit1"), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QVERIFY(!dm->taksitquery.isOpen());
        QVERIFY(!dm->taksitlerquery.isOpen());
        QVERIFY(!dm->hizliislemquery.isOpen());
    }
};

QTEST_MAIN(TaksitformTest)
#include "tst_taksitform.moc"
