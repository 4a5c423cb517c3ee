/*
 * Tests the cash report form against a database from a company fixture. Each test empties the kasa
 * and kasalar tables, inserts boxes and cash movements, and opens the form with a report kind. It
 * then sets the date range, presses the report button and reads back the grid cells and any shown
 * messages. Kind 1 fills a grid with one row per box; kind 2 fills a grid with one row per month
 * name. Dialogs run in test mode, and every test must leave no question unanswered.
 */
#include "app/conversions.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/turkishformats.h"
#include "sales/kasaraporform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <QLineEdit>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <memory>

using namespace FormDriver;


// The day-end and period cash reports on the test server.
class KasaRaporFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;

    TestDb& db() { return fx_->db(); }

    // The report kind is set as a property before show(), so startsForItsKind can check the dates
    // and tab straight after opening.
    std::unique_ptr<Tkasaraporform> open(int raportur)
    {
        auto form = std::make_unique<Tkasaraporform>();
        form->setProperty("raportur", raportur);
        form->show();
        return form;
    }

    // Amounts go in as text so decimals such as "30.25" reach the database as written; islem is
    // read as UTF-8 because GELİR and GİDER hold Turkish letters.
    void movement(int kasa, const char* tutar, const char* islem, const QDate& tarih)
    {
        db().exec(QStringLiteral("insert into kasa (kasa, tutar, islem, tarih) values (:k, :t, :i, :d)"),
                  {{"k", kasa}, {"t", QString::fromLatin1(tutar)}, {"i", QString::fromUtf8(islem)}, {"d", tarih}});
    }

    // Sets both ends of the range before clicking, so the report runs over exactly that range.
    void report(QWidget& form, const QDate& from, const QDate& to)
    {
        control<QDateEdit>(form, "baslangicEdit")->setDate(from);
        control<QDateEdit>(form, "bitisEdit")->setDate(to);
        control<QPushButton>(form, "raporlaButton")->click();
    }

private slots:
    void initTestCase()
    {
        // Test mode is turned on before the fixture exists, so no dialog shown during setup can
        // block the run.
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("kasarapor"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
    }

    void cleanupTestCase() { fx_.reset(); }

    void init()
    {
        Dialogs::reset();
        // Truncating also restarts the kasalar ids, so the two boxes each test inserts are
        // numbered 1 and 2, as the movement() calls assume.
        db().exec(QStringLiteral("truncate table kasa"));
        db().exec(QStringLiteral("truncate table kasalar"));
    }

    // Fails a test that leaves a question from the form unanswered.
    void cleanup() { QVERIFY(Dialogs::unansweredQuestions().isEmpty()); }

    void startsForItsKind_data()
    {
        QTest::addColumn<int>("raportur");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate today = QDate::currentDate();
        QTest::newRow("daily") << 1 << today << today;
        // The periodic range runs from 1 January to the last day of the current month; for
        // example, on 15.03.2024 it is 01.01.2024 to 31.03.2024.
        QTest::newRow("periodic") << 2 << QDate(today.year(), 1, 1) << QDate(today.year(), today.month(), today.daysInMonth());
    }

    void startsForItsKind()
    {
        QFETCH(int, raportur);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        auto form = open(raportur);
        // Both kinds expect the same window title; only the visible tab tells them apart.
        QCOMPARE(form->windowTitle(), QStringLiteral("Gün Sonu Raporu"));
        QCOMPARE(control<QDateEdit>(*form, "baslangicEdit")->date(), from);
        QCOMPARE(control<QDateEdit>(*form, "bitisEdit")->date(), to);
        auto* pages = control<QTabWidget>(*form, "raporSayfalar");
        QCOMPARE(pages->isTabVisible(0), raportur == 1);
        QCOMPARE(pages->isTabVisible(1), raportur == 2);
        QCOMPARE(pages->tabText(pages->currentIndex()),
                 raportur == 1 ? QStringLiteral("Günlük Kasa Raporu") : QStringLiteral("DönemSel Kasa Raporu"));
        // Unlike most forms, Esc leaves it open.
        QTest::keyClick(control<QDateEdit>(*form, "bitisEdit"), Qt::Key_Escape);
        QVERIFY(form->isVisible());
    }

    // One row per box with its income, expense and difference over the range.
    void dailyReport()
    {
        db().exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez'), ('Şube')"));
        movement(1, "100", "GELİR", QDate(2024, 3, 1));
        movement(1, "30.25", "GİDER", QDate(2024, 3, 2));
        movement(1, "1000", "GELİR", QDate(2024, 2, 29));   // before the range
        movement(2, "50", "GİDER", QDate(2024, 3, 3));
        auto form = open(1);
        report(*form, QDate(2024, 3, 1), QDate(2024, 3, 31));
        // An empty list means the report ran without showing any message.
        QCOMPARE(shownTexts(), QStringList());
        auto* grid = control<QTableWidget>(*form, "gunlukGrid");
        // Three rows: a header row, then one row for each of the two boxes.
        QCOMPARE(grid->rowCount(), 3);
        QList<QStringList> rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            rows << row;
        }
        QCOMPARE(rows[0], (QStringList{"Kasa No", "Kasa Adı", "Gelir", "Gider", "Total", "Tarih"}));
        // Box 1 has 100 income and 30.25 expense, so 100 - 30.25 = 69.75; its 1000 on 29.02.2024
        // falls before the range. Box 2 has no income, so 0 - 50 = -50.
        QCOMPARE(rows[1], (QStringList{"1", "Merkez", "100,00", "30,25", "69,75", "01.03.2024 - 31.03.2024"}));
        QCOMPARE(rows[2], (QStringList{"2", "Şube", "0,00", "50,00", "-50,00", "01.03.2024 - 31.03.2024"}));
        // hesapla with "GELİR" and box 1 gives that box's income over the range as an Amount of
        // 100 whole units.
        QCOMPARE(form->hesapla(QStringLiteral("GELİR"), 1), Amount::fromUnits(100 * Amount::Scale));
    }

    void dailyReportWithoutBoxes()
    {
        auto form = open(1);
        control<QPushButton>(*form, "raporlaButton")->click();
        // No boxes exist, so the click with the default dates shows only the "no box found"
        // message.
        QCOMPARE(shownTexts(), QStringList{"Herhangi bir kasa bulunamadı"});
    }

    // One row per month name over every box, so the same month of two years shares a row; a month
    // only breaks even or loses shows "ZARAR".
    void periodicReport()
    {
        db().exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez'), ('Şube')"));
        movement(1, "100", "GELİR", QDate(2023, 1, 5));
        movement(2, "150", "GİDER", QDate(2024, 1, 9));
        movement(1, "70", "GELİR", QDate(2023, 2, 1));
        movement(1, "70", "GİDER", QDate(2023, 2, 2));
        movement(2, "80", "GELİR", QDate(2023, 8, 30));
        movement(1, "20.5", "GİDER", QDate(2023, 8, 31));
        movement(1, "999", "GELİR", QDate(2024, 3, 1));   // after the range
        auto form = open(2);
        report(*form, QDate(2023, 1, 1), QDate(2024, 2, 29));
        QCOMPARE(shownTexts(), QStringList());
        auto* grid = control<QTableView>(*form, "donemselGrid");
        QList<QStringList> rows;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                row << grid->model()->index(r, c).data().toString();
            rows << row;
        }
        // Rows are matched by month name, so January 2023 and January 2024 share a row: 100 - 150
        // = -50, which gives ZARAR. February gives 70 - 70 = 0, which is also ZARAR. August gives
        // 80 - 20.5 = 59.5, which is KAR. The 999 on 01.03.2024 falls after the range.
        QCOMPARE(rows, (QList<QStringList>{{"OCAK", "100,00", "150,00", "-50,00", "ZARAR"},
                                           {"ŞUBAT", "70,00", "70,00", "0,00", "ZARAR"},
                                           {"AĞUSTOS", "80,00", "20,50", "59,50", "KAR"}}));
    }
};

QTEST_MAIN(KasaRaporFormTest)
#include "tst_kasaraporform.moc"
