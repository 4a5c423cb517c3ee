/*
 * Drives the product and service follow-up window as a user would, against a fixture company
 * database. Each test inserts customers and follow-ups by SQL, opens the window, works its
 * controls by object name, and checks grid cells by column title next to the stored fields.
 * Dialogs runs in test mode: it records every dialog shown and replays answers queued before the
 * action that asks. Cleanup fails any test that leaves a question unanswered. The global dm
 * queries, the main window and the report template file in the program folder are shared across
 * tests, so init resets the ones a test can change.
 */
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/datasetmodel.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/turkishformats.h"
#include "service/urunhizmetform.h"
#include "tests/support/companyfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// Compared exactly, trailing space included, with the delete question's text.
const QString SilmeSorusu = QStringLiteral("Bu İşlemi Silmek İstediğinize Emin Misiniz ? ");
// User id given to the main window before any form opens.
const int Kullanici = 3;

// Fails when the button is disabled, so a click that the widget would ignore does not pass
// unnoticed.
void press(const QWidget& form, const char* button)
{
    auto* b = control<QAbstractButton>(form, button);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// One of the navigator's buttons, pressed as a user does.
QToolButton* dugme(const QWidget& form, DataNavigator::Button which)
{
    return control<DataNavigator>(form, "DBNavigator1")->button(which);
}

// Also requires the button not to be hidden within the navigator, since a hidden button can still
// report itself enabled.
void press(const QWidget& form, DataNavigator::Button which)
{
    QToolButton* b = dugme(form, which);
    QVERIFY(b->isEnabled() && b->isVisibleTo(b->parentWidget()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Every date is relative to the day the test runs, so days-left and range results do not depend on
// the calendar.
QDate gun(int offset)
{
    return QDate::currentDate().addDays(offset);
}

QAbstractItemModel* liste(const QWidget& form)
{
    return control<DataGrid>(form, "DBAdvGrid1")->model();
}

// Looks the column up by its header text, so tests survive column reordering. An unknown title
// aborts the whole run through qFatal.
int sutun(const QWidget& form, const QString& baslik)
{
    const QAbstractItemModel* m = liste(form);
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == baslik)
            return c;
    qFatal("no column %s", qPrintable(baslik));
}

// The displayed text of one column, top to bottom, which also gives the list's order and row
// count.
QStringList hucreler(const QWidget& form, const QString& baslik)
{
    const QAbstractItemModel* m = liste(form);
    const int c = sutun(form, baslik);
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, c).data().toString();
    return texts;
}

QModelIndex hucre(const QWidget& form, int row, const QString& baslik)
{
    return liste(form)->index(row, sutun(form, baslik));
}

// Filters the recorded dialogs by kind, in the order they were shown.
QList<Dialogs::Shown> shownOf(Dialogs::Kind kind)
{
    QList<Dialogs::Shown> list;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind == kind)
            list << s;
    return list;
}
}

class UhtakipTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Needed for the menu action that opens the form and for the report component used by the
    // print test.
    std::unique_ptr<Tanaekranform> main_;

    TestDb& db() { return company_->db(); }

    // Returns the new row's id as max(id), which holds because the cari table is emptied before
    // each test.
    int musteri(const QString& adi, const QString& soyadi, const QString& firma)
    {
        db().exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi, firma_adi) values (:a, :s, :f)"),
                  {{"a", adi}, {"s", soyadi}, {"f", firma}});
        return db().scalar(QStringLiteral("select max(id) from cari")).toInt();
    }

    // Fills the columns the form shows with fixed values, with the start date a year back. A null
    // bitis gives a row with no end date, and silindi 1 makes a soft-deleted row.
    int takip(int cari, const QString& adi, const QVariant& bitis, int silindi = 0)
    {
        db().exec(QStringLiteral("insert into urunhizmettakip (cari, urunhizmetadi, uruntur, islemtarih, bitistarih,"
                                 " birim, miktar, durum, silindi) values (:c, :a, 'GARANTİ', :i, :b, 'YIL', 1, 'AKTİF', :s)"),
                  {{"c", cari}, {"a", adi}, {"i", gun(-365)}, {"b", bitis}, {"s", silindi}});
        return db().scalar(QStringLiteral("select max(id) from urunhizmettakip")).toInt();
    }

    QVariant takipAlani(const QString& column, int id)
    {
        // The column name is pasted into the SQL, so callers pass only literal column names.
        return db().scalar(QStringLiteral("select %1 from urunhizmettakip where id=:id").arg(column), {{"id", id}});
    }

    std::unique_ptr<Turunhizmetform> ac()
    {
        auto form = std::make_unique<Turunhizmetform>();
        // Shown, because the checks use visibility, enabled state and mouse clicks.
        form->show();
        return form;
    }

    static QString sablon() { return ProgramFolder::file(QStringLiteral("raporlar/uhtakip.fr3")); }

private slots:
    void initTestCase()
    {
        // Set before the fixture and the main window exist, so no real dialog can block the run.
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("uhtakip"));
        QVERIFY2(company_->ok(), qPrintable(company_->error()));
        main_ = std::make_unique<Tanaekranform>();
        main_->kullaniciid = Kullanici;
    }

    void init()
    {
        Dialogs::reset();
        // Emptied before every test so that ids, ordering and the max(id) lookups start fresh.
        company_->clear({"urunhizmettakip", "cari"});
        // No template exists unless a print row writes or copies one.
        QFile::remove(sablon());
        // No customer is current unless a test opens the customer query itself.
        dm->cariquery.close();
    }

    void cleanup()
    {
        // Removes the lock trigger created by the failed-extension test so later updates can
        // succeed; this runs after every test, whether it passed or not.
        db().exec(QStringLiteral("drop trigger if exists takip_kilitli"));
        QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered");
    }

    void cleanupTestCase()
    {
        // Destroyed in reverse order of creation: the window goes before the fixture that holds
        // the database.
        main_.reset();
        company_.reset();
    }

    void daysLeftAndRowColours_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("kalan");
        QTest::addColumn<QColor>("zemin");
        QTest::addColumn<QColor>("yazi");
        // Going by the rows: red for the end day itself, blue within 3 days, green up to 15,
        // yellow with black text up to 30, and the menu bar's window colour beyond that. Past
        // dates use the same distances, so 1 day ago is blue and 5 days ago is green.
        const QColor kirmizi(255, 0, 0), mavi(0, 0, 255), yesil(0, 128, 0), sari(255, 255, 0);
        const QColor menu = QApplication::palette("QMenuBar").color(QPalette::Window);
        const QColor beyaz(Qt::white), siyah(Qt::black);
        // Kalan is offset + 1 for today and later dates, so ending in 3 days shows "4"; any past
        // date shows "0".
        QTest::newRow("ends today") << 0 << "1" << kirmizi << beyaz;
        QTest::newRow("tomorrow") << 1 << "2" << mavi << beyaz;
        QTest::newRow("in 3 days") << 3 << "4" << mavi << beyaz;
        QTest::newRow("in 4 days") << 4 << "5" << yesil << beyaz;
        QTest::newRow("in 10 days") << 10 << "11" << yesil << beyaz;
        QTest::newRow("in 15 days") << 15 << "16" << yesil << beyaz;
        QTest::newRow("in 16 days") << 16 << "17" << sari << siyah;
        QTest::newRow("in 20 days") << 20 << "21" << sari << siyah;
        QTest::newRow("in 30 days") << 30 << "31" << sari << siyah;
        QTest::newRow("in 40 days") << 40 << "41" << menu << siyah;
        QTest::newRow("ended yesterday") << -1 << "0" << mavi << beyaz;
        QTest::newRow("ended 5 days ago") << -5 << "0" << yesil << beyaz;
        QTest::newRow("ended 40 days ago") << -40 << "0" << menu << siyah;
    }

    // "Kalan" counts today and the end day; the colour goes by the distance either way.
    void daysLeftAndRowColours()
    {
        QFETCH(int, offset);
        QFETCH(QString, kalan);
        takip(musteri("Ali", "Veli", "Veli Ticaret"), QStringLiteral("Garanti"), gun(offset));
        auto form = ac();
        QCOMPARE(hucreler(*form, "Kalan"), QStringList{kalan});
        // Both the description and Kalan cells carry the row colours.
        for (const char* baslik : {"Açıklama", "Kalan"}) {
            const QModelIndex i = hucre(*form, 0, QString::fromUtf8(baslik));
            QTEST(i.data(Qt::BackgroundRole).value<QColor>(), "zemin");
            QTEST(i.data(Qt::ForegroundRole).value<QColor>(), "yazi");
        }
    }

    void rowWithoutEndDateKeepsGridColours()
    {
        // With a null end date the Kalan cell is empty and no colour roles are set, so the grid's
        // own palette applies.
        takip(musteri("Ali", "Veli", "Veli Ticaret"), QStringLiteral("Süresiz"), QVariant());
        auto form = ac();
        QCOMPARE(hucreler(*form, "Kalan"), QStringList{QString()});
        QVERIFY(!hucre(*form, 0, "Açıklama").data(Qt::BackgroundRole).isValid());
        QVERIFY(!hucre(*form, 0, "Açıklama").data(Qt::ForegroundRole).isValid());
    }

    // The follow-ups that end first, with the customer's company name; deleted ones and those whose
    // customer is gone are left out.
    void listOnOpening()
    {
        const int ayse = musteri("Ayşe", "Yılmaz", "Yılmaz Optik");
        const int mehmet = musteri("Mehmet", "Kaya", "Kaya Ltd");
        takip(mehmet, QStringLiteral("Yıllık Bakım"), gun(30));
        takip(ayse, QStringLiteral("Garanti"), gun(-2));
        // Soft-deleted, so it must not be listed.
        takip(ayse, QStringLiteral("Silinmiş"), gun(1), 1);
        // Points at a customer id that does not exist; the join drops it.
        takip(mehmet + 100, QStringLiteral("Sahipsiz"), gun(2));
        takip(ayse, QStringLiteral("Abonelik"), gun(5));

        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Ürün Hizmet Takip Ekranı"));
        // Ordered by end date: -2, +5, +30.
        QCOMPARE(hucreler(*form, "Açıklama"), (QStringList{"Garanti", "Abonelik", "Yıllık Bakım"}));
        QCOMPARE(hucreler(*form, "Müşteri Bilgisi"), (QStringList{"Yılmaz Optik", "Yılmaz Optik", "Kaya Ltd"}));
        QCOMPARE(hucreler(*form, "Bitiş Tarihi").first(), TurkishFormat::shortDate(gun(-2)));
        // Both range dates start at today, and the extension panel starts hidden.
        QCOMPARE(control<QDateEdit>(*form, "RzDateTimeEdit1")->date(), QDate::currentDate());
        QCOMPARE(control<QDateEdit>(*form, "RzDateTimeEdit2")->date(), QDate::currentDate());
        QVERIFY(control<QGroupBox>(*form, "AdvPanel1")->isHidden());
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("boxes");   // ADI, SOYADI, FİRMA ADI, AÇIKLAMA
        QTest::addColumn<QStringList>("expected");
        // Matching ignores case with Turkish letters and finds substrings. The soft-deleted
        // "Abonelik Eski" never appears, and the +400 row sorts last.
        QTest::newRow("nothing typed") << QStringList{"", "", "", ""}
                                       << QStringList{"Garanti Uzatma", "Yıllık Bakım", "Abonelik", "Yedek \\ Parça"};
        QTest::newRow("first name, other case") << QStringList{"AYŞ", "", "", ""}
                                                << QStringList{"Garanti Uzatma", "Abonelik"};
        QTest::newRow("surname") << QStringList{"", "kaya", "", ""} << QStringList{"Yıllık Bakım"};
        QTest::newRow("company") << QStringList{"", "", "optik", ""} << QStringList{"Garanti Uzatma", "Abonelik"};
        QTest::newRow("description, dotted capital") << QStringList{"", "", "", "YILLIK"} << QStringList{"Yıllık Bakım"};
        // Filled boxes combine, so a row must match every one of them.
        QTest::newRow("two boxes") << QStringList{"Ayşe", "", "", "abone"} << QStringList{"Abonelik"};
        // Quote characters are matched as plain text, so this finds no row and raises no error.
        QTest::newRow("quotes stay text") << QStringList{"", "", "", "x\" or \"1\"=\"1"} << QStringList{};
        QTest::newRow("a backslash finds itself") << QStringList{"", "", "", "\\"} << QStringList{"Yedek \\ Parça"};
    }

    void search()
    {
        QFETCH(QStringList, boxes);
        const int ayse = musteri("Ayşe", "Yılmaz", "Yılmaz Optik");
        const int mehmet = musteri("Mehmet", "Kaya", "Kaya Ltd");
        takip(ayse, QStringLiteral("Garanti Uzatma"), gun(1));
        takip(mehmet, QStringLiteral("Yıllık Bakım"), gun(2));
        takip(ayse, QStringLiteral("Abonelik"), gun(3));
        takip(musteri("Can", "Demir", "Demir A.Ş."), QStringLiteral("Yedek \\ Parça"), gun(400));
        takip(mehmet, QStringLiteral("Abonelik Eski"), gun(4), 1);
        auto form = ac();

        const char* kutular[] = {"suiEdit1", "suiEdit2", "suiEdit3", "suiEdit4"};
        for (int i = 0; i < 4; ++i)
            typeText(control<QLineEdit>(*form, kutular[i]), boxes.at(i));
        press(*form, "XiButton1");
        // A search that runs without trouble shows no dialog.
        QVERIFY(Dialogs::shown().isEmpty());
        QTEST(hucreler(*form, "Açıklama"), "expected");
    }

    void dateRange_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        // With the box ticked, end dates between the two dates match, and both ends are included.
        QTest::newRow("same day") << true << 0 << 0 << QStringList{"Bugün"};
        QTest::newRow("both ends included") << true << -1 << 1 << QStringList{"Dün", "Bugün", "Yarın"};
        QTest::newRow("range with nothing in it") << true << 2 << 4 << QStringList{};
        // Unticked, the dates are ignored even when they would exclude rows.
        QTest::newRow("box not ticked") << false << 0 << 0 << QStringList{"Dün", "Bugün", "Yarın", "Haftaya"};
    }

    void dateRange()
    {
        QFETCH(bool, checked);
        QFETCH(int, from);
        QFETCH(int, to);
        const int cari = musteri("Ali", "Veli", "Veli Ticaret");
        takip(cari, QStringLiteral("Haftaya"), gun(7));
        takip(cari, QStringLiteral("Yarın"), gun(1));
        takip(cari, QStringLiteral("Dün"), gun(-1));
        takip(cari, QStringLiteral("Bugün"), gun(0));
        auto form = ac();
        control<QCheckBox>(*form, "suiCheckBox1")->setChecked(checked);
        control<QDateEdit>(*form, "RzDateTimeEdit1")->setDate(gun(from));
        control<QDateEdit>(*form, "RzDateTimeEdit2")->setDate(gun(to));
        press(*form, "XiButton1");
        QTEST(hucreler(*form, "Açıklama"), "expected");
    }

    void onlyTheHundredThatEndFirst()
    {
        const int cari = musteri("Ali", "Veli", "Veli Ticaret");
        QStringList rows;
        for (int i = 104; i >= 0; --i)   // inserted latest first, so the order is the list's own
            rows << QStringLiteral("(%1, 'T%2', '%3')").arg(cari).arg(i).arg(gun(i).toString(Qt::ISODate));
        // Only name, customer and end date are given; the other columns take their defaults. 105
        // rows are inserted; the list keeps T0 to T99 by end date, and T100 to T104 are left out.
        db().exec(QStringLiteral("insert into urunhizmettakip (cari, urunhizmetadi, bitistarih) values ") + rows.join(','));
        auto form = ac();
        const QStringList names = hucreler(*form, "Açıklama");
        QCOMPARE(names.size(), 100);
        QCOMPARE(names.first(), QStringLiteral("T0"));
        QCOMPARE(names.last(), QStringLiteral("T99"));
    }

    void extendEndDate_data()
    {
        QTest::addColumn<int>("chosen");
        // An earlier date than the current end is written too; the form does not require an
        // extension.
        QTest::newRow("later") << 400;
        QTest::newRow("earlier, also taken") << -3;
    }

    // The panel takes the row's end date, locks the rest of the window and writes the chosen date.
    void extendEndDate()
    {
        QFETCH(int, chosen);
        const int cari = musteri("Ali", "Veli", "Veli Ticaret");
        takip(cari, QStringLiteral("Önce"), gun(1));
        const int id = takip(cari, QStringLiteral("Uzatılacak"), gun(2));
        auto form = ac();
        // Moves to the second row, "Uzatılacak", since the list sorts the +1 row first.
        dm->uhtakipquery.next();
        control<QAction>(*form, "SureyiUzat1")->trigger();

        auto* tarih = control<QDateEdit>(*form, "RzDateTimeEdit3");
        QVERIFY(!control<QGroupBox>(*form, "AdvPanel1")->isHidden());
        QCOMPARE(tarih->date(), gun(2));
        for (const char* locked : {"AdvGroupBox1", "DBAdvGrid1", "DBNavigator1"})
            QVERIFY2(!control<QWidget>(*form, locked)->isEnabled(), locked);

        tarih->setDate(gun(chosen));
        press(*form, "XiButton2");
        QVERIFY(Dialogs::shown().isEmpty());
        // The chosen date is stored on the current row only.
        QCOMPARE(takipAlani("bitistarih", id).toDate(), gun(chosen));
        QVERIFY(control<QGroupBox>(*form, "AdvPanel1")->isHidden());
        for (const char* unlocked : {"AdvGroupBox1", "DBAdvGrid1", "DBNavigator1"})
            QVERIFY2(control<QWidget>(*form, unlocked)->isEnabled(), unlocked);
        // The list is read again: the row shows its new date and days left.
        QCOMPARE(dm->uhtakipquery.value("id").toInt(), id);
        const int row = dm->uhtakipquery.recNo();
        QCOMPARE(hucre(*form, row, "Bitiş Tarihi").data().toString(), TurkishFormat::shortDate(gun(chosen)));
        // Days left follow the same rule as the listing: 400 gives "401", and -3 gives "0".
        QCOMPARE(hucre(*form, row, "Kalan").data().toString(), QString::number(qMax(0, chosen + 1)));
    }

    void cancelExtensionAndToday()
    {
        const int id = takip(musteri("Ali", "Veli", "Veli Ticaret"), QStringLiteral("Uzatılacak"), gun(9));
        auto form = ac();
        control<QAction>(*form, "SureyiUzat1")->trigger();
        auto* tarih = control<QDateEdit>(*form, "RzDateTimeEdit3");
        // The today button only sets the editor's date; cancelling then discards it.
        press(*form, "bugunButton");
        QCOMPARE(tarih->date(), QDate::currentDate());
        press(*form, "XiButton3");
        QVERIFY(control<QGroupBox>(*form, "AdvPanel1")->isHidden());
        QVERIFY(control<QWidget>(*form, "DBAdvGrid1")->isEnabled());
        // Cancelling writes nothing, so the end date stays at +9.
        QCOMPARE(takipAlani("bitistarih", id).toDate(), gun(9));
    }

    void failedExtensionKeepsThePanel()
    {
        const int id = takip(musteri("Ali", "Veli", "Veli Ticaret"), QStringLiteral("Kilitli"), gun(9));
        // Any update on the table raises a database error whose message the form is expected to
        // show. Uses MySQL/MariaDB trigger syntax.
        db().exec(QStringLiteral("create trigger takip_kilitli before update on urunhizmettakip for each row"
                                 " signal sqlstate '45000' set message_text='Takip kilitli'"));
        auto form = ac();
        control<QAction>(*form, "SureyiUzat1")->trigger();
        control<QDateEdit>(*form, "RzDateTimeEdit3")->setDate(gun(30));
        press(*form, "XiButton2");
        const auto errors = shownOf(Dialogs::Kind::Error);
        // One error dialog, carrying the database's own message.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().text, QStringLiteral("Takip kilitli"));
        // On failure the panel stays open with the chosen date, and the window stays locked so the
        // user can retry or cancel.
        QVERIFY(!control<QGroupBox>(*form, "AdvPanel1")->isHidden());
        QCOMPARE(control<QDateEdit>(*form, "RzDateTimeEdit3")->date(), gun(30));
        QVERIFY(!control<QWidget>(*form, "DBAdvGrid1")->isEnabled());
        QCOMPARE(takipAlani("bitistarih", id).toDate(), gun(9));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    // Deleted softly and cancelled for the alerts; the list no longer shows it.
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        const int cari = musteri("Ali", "Veli", "Veli Ticaret");
        const int id = takip(cari, QStringLiteral("Silinecek"), gun(1));
        takip(cari, QStringLiteral("Kalacak"), gun(2));
        auto form = ac();
        // Queued before the trigger, because the question is asked during it.
        Dialogs::answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        control<QAction>(*form, "UrunHizmetSil1")->trigger();

        const auto questions = shownOf(Dialogs::Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().text, SilmeSorusu);
        QCOMPARE(questions.first().caption, QStringLiteral("Silme İşlemi"));
        // Yes sets both flags on the row and removes it from the list; No changes nothing.
        QCOMPARE(takipAlani("silindi", id).toInt(), yes ? 1 : 0);
        QCOMPARE(takipAlani("ogiptal", id).toInt(), yes ? 1 : 0);
        QCOMPARE(hucreler(*form, "Açıklama"),
                 yes ? QStringList{"Kalacak"} : (QStringList{"Silinecek", "Kalacak"}));
        // Still deleted after a new search.
        press(*form, "XiButton1");
        QCOMPARE(hucreler(*form, "Açıklama").contains("Silinecek"), !yes);
    }

    void popupOnEmptyListDoesNothing()
    {
        // With no rows, neither action opens the panel nor asks anything.
        auto form = ac();
        control<QAction>(*form, "UrunHizmetSil1")->trigger();
        control<QAction>(*form, "SureyiUzat1")->trigger();
        QVERIFY(control<QGroupBox>(*form, "AdvPanel1")->isHidden());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void print_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("sablonu");   // "own", "shipped" (the program's) or "" for none
        QTest::addColumn<QString>("shown");     // the preview's title, or the error
        QTest::newRow("list with rows") << true << "own" << "Önizleme - uhtakip";
        QTest::newRow("the program's template") << true << "shipped" << "Önizleme - uhtakip";
        QTest::newRow("empty list prints nothing") << false << "own" << "";
        QTest::newRow("template missing") << true << "" << "error";
    }

    // The list goes to the shared report component through the "uhtakip" report dataset.
    void print()
    {
        QFETCH(bool, rows);
        QFETCH(QString, sablonu);
        QFETCH(QString, shown);
        if (rows) {
            const int cari = musteri("Ayşe", "Yılmaz", "Yılmaz Optik");
            takip(cari, QStringLiteral("Garanti Uzatma"), gun(3));
            takip(cari, QStringLiteral("Silinmiş Takip"), gun(4), 1);
        }
        if (!sablonu.isEmpty())
            QVERIFY(QDir(ProgramFolder::path()).mkpath(QStringLiteral("raporlar")));
        if (sablonu == QLatin1String("shipped")) {
            // Copies the template from the source tree into the program folder's raporlar
            // directory.
            QVERIFY(QFile::copy(QStringLiteral(PELMORA_SOURCE_DIR "/resources/raporlar/uhtakip.fr3"), sablon()));
        } else if (sablonu == QLatin1String("own")) {
            QFile f(sablon());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A minimal template: one data band over the "uhtakip" dataset with the name and carim
            // fields.
            f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page paper="A4">
    <band type="masterData" name="Ana" height="6" dataset="uhtakip">
      <text x="0" y="0" width="90" height="6">[uhtakip."urunhizmetadi"]</text>
      <text x="90" y="0" width="90" height="6">[uhtakip."carim"]</text>
    </band>
  </page>
</report>
)");
        }
        QStringList previews;
        // Records each modal dialog's title and accepts it, so the preview closes at once.
        Dialogs::setModalHandler([&previews](QDialog& d) {
            previews << d.windowTitle();
            return int(QDialog::Accepted);
        });
        auto form = ac();
        press(*form, "AdvGlowButton1");

        const auto errors = shownOf(Dialogs::Kind::Error);
        // A missing template gives one error whose text starts with this phrase, and no preview
        // opens.
        if (shown == QLatin1String("error")) {
            QCOMPARE(previews, QStringList());
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().text.startsWith(QStringLiteral("Rapor şablonu bulunamadı")), qPrintable(errors.first().text));
            return;
        }
        QCOMPARE(errors.size(), 0);
        // An empty list opens no preview and shows no error.
        QCOMPARE(previews, shown.isEmpty() ? QStringList() : QStringList{shown});
        if (shown.isEmpty())
            return;
        const QString text = ProgramFolder::file(QStringLiteral("uhtakip.txt"));
        // Exports the report just built to plain text, so the printed rows can be checked.
        main_->frxReport1->exportText(text);
        QFile out(text);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QString printed = QString::fromUtf8(out.readAll());
        QVERIFY2(printed.contains(QStringLiteral("Garanti Uzatma")) && printed.contains(QStringLiteral("Yılmaz Optik")),
                 qPrintable(printed));
        // Soft-deleted rows are not listed, so they are not printed either.
        QVERIFY(!printed.contains(QStringLiteral("Silinmiş Takip")));
    }

    // "Excel Aktarım" writes the listed follow-ups as the cash form writes its movements: every field's
    // name in row 1, a row each, amounts as numbers; a cancelled picker writes nothing.
    void exportsToExcel_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("saved") << false;
        QTest::newRow("picker cancelled") << true;
    }
    void exportsToExcel()
    {
        QFETCH(bool, cancelled);
        const int cari = musteri("Ayşe", "Yılmaz", "Yılmaz Optik");
        takip(cari, QStringLiteral("Garanti Uzatma"), gun(3));
        takip(cari, QStringLiteral("Silinmiş Takip"), gun(4), 1);
        auto form = ac();
        const QString path = ProgramFolder::file(QStringLiteral("takip.xlsx"));
        QFile::remove(path);
        // An empty file name makes the save picker count as cancelled.
        Dialogs::answerNextFile(cancelled ? QString() : path);
        press(*form, "AdvGlowButton2");
        // The save picker is the only dialog, whether or not it is cancelled.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::SaveFile);
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Excel Aktarım"));
        QCOMPARE(QFile::exists(path), !cancelled);
        if (cancelled)
            return;
        QProcess unzip;
        // The file is an xlsx zip; python3 extracts the shared strings and the first sheet so the
        // test can search the XML.
        unzip.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]);"
                                    " sys.stdout.buffer.write(z.read('xl/sharedStrings.xml')+b'\\n'+z.read('xl/worksheets/sheet1.xml'))"),
                     path});
        QVERIFY(unzip.waitForFinished(20000));
        QCOMPARE(unzip.exitCode(), 0);
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char* text : {"carim", "urunhizmetadi", "bitistarih", "miktar", "Garanti Uzatma", "Yılmaz Optik"})
            QVERIFY2(xml.contains(QStringLiteral(">%1<").arg(QString::fromUtf8(text))), text);
        QVERIFY(!xml.contains(QStringLiteral("Silinmiş Takip")));   // only what the list shows
        QVERIFY(xml.contains(QStringLiteral("<v>1</v>")));          // the quantity as a number
    }

    void gridEditKeepsItsCustomer_data()
    {
        QTest::addColumn<bool>("otherCustomerCurrent");
        QTest::newRow("customer list closed") << false;
        QTest::newRow("another customer current") << true;
    }

    // An edit here never moves a follow-up to the customer another screen left current; once the
    // window is gone a new row of the customer card takes the card's customer again.
    void gridEditKeepsItsCustomer()
    {
        QFETCH(bool, otherCustomerCurrent);
        const int sahibi = musteri("Ali", "Veli", "Veli Ticaret");
        const int baska = musteri("Can", "Demir", "Demir A.Ş.");
        const int id = takip(sahibi, QStringLiteral("Garanti"), gun(3));
        if (otherCustomerCurrent) {
            // Makes another customer current through the customer query, which the follow-up
            // insert reads.
            dm->cariquery.setSql({QStringLiteral("select * from cari where id=:id")});
            dm->cariquery.param(QStringLiteral("id")) = baska;
            dm->cariquery.open();
        }
        {
            auto form = ac();
            press(*form, DataNavigator::Edit);
            QVERIFY(liste(*form)->setData(hucre(*form, 0, "Açıklama"), QStringLiteral("Garanti (2 yıl)")));
            QVERIFY(liste(*form)->setData(hucre(*form, 0, "Bitiş Tarihi"), TurkishFormat::shortDate(gun(700))));
            press(*form, DataNavigator::Post);
            QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
            QCOMPARE(takipAlani("urunhizmetadi", id).toString(), QStringLiteral("Garanti (2 yıl)"));
            QCOMPARE(takipAlani("bitistarih", id).toDate(), gun(700));
            // The edited row keeps its original customer, even with another one current.
            QCOMPARE(takipAlani("cari", id).toInt(), sahibi);
            // 700 days ahead gives a Kalan of 701, the new date counted as in the listing.
            QCOMPARE(hucreler(*form, "Kalan"), QStringList{QString::number(701)});
        }
        if (!otherCustomerCurrent)
            return;
        Dataset& kart = dm->uhtakipquery;
        kart.insert();
        kart.setValue(QStringLiteral("urunhizmetadi"), QStringLiteral("Karttan"));
        kart.post();
        QCOMPARE(db().scalar(QStringLiteral("select cari from urunhizmettakip where urunhizmetadi='Karttan'")).toInt(), baska);
    }

    void navigator()
    {
        const int cari = musteri("Ali", "Veli", "Veli Ticaret");
        takip(cari, QStringLiteral("Birinci"), gun(1));
        const int ikinci = takip(cari, QStringLiteral("İkinci"), gun(2));
        auto form = ac();
        // A fresh list sits on the first row in browse state, so Prior and Post are disabled.
        QVERIFY(!dugme(*form, DataNavigator::Prior)->isEnabled());
        QVERIFY(!dugme(*form, DataNavigator::Post)->isEnabled());
        press(*form, DataNavigator::Next);
        QCOMPARE(dm->uhtakipquery.value("id").toInt(), ikinci);
        press(*form, DataNavigator::Edit);
        QVERIFY(liste(*form)->setData(hucre(*form, 1, "Durum"), QStringLiteral("PASİF")));
        // Cancel drops the typed change in both the grid and the database.
        press(*form, DataNavigator::Cancel);
        QCOMPARE(takipAlani("durum", ikinci).toString(), QStringLiteral("AKTİF"));
        QCOMPARE(hucre(*form, 1, "Durum").data().toString(), QStringLiteral("AKTİF"));

        // The navigator's delete removes the row itself, once confirmed.
        Dialogs::answerNext(QMessageBox::Yes);
        // Unlike the popup's soft delete, the navigator removes the row from the table.
        press(*form, DataNavigator::Delete);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Kayıt silinsin mi?")});
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from urunhizmettakip where id=:id"), {{"id", ikinci}}).toInt(), 0);
        QCOMPARE(hucreler(*form, "Açıklama"), QStringList{"Birinci"});

        takip(cari, QStringLiteral("Yeni Gelen"), gun(5));
        // Refresh rereads the list, so a row added behind the form's back appears.
        press(*form, DataNavigator::Refresh);
        QCOMPARE(hucreler(*form, "Açıklama"), (QStringList{"Birinci", "Yeni Gelen"}));
    }

    // Insert types a new row below the listed ones; posted, it belongs to the customer list's current customer.
    void navigatorInsertsAFollowUp()
    {
        const int cari = musteri("Ali", "Veli", "Veli Ticaret");
        takip(cari, QStringLiteral("Birinci"), gun(1));
        // The current customer in the customer query is the one a new row is given.
        dm->cariquery.setSql({QStringLiteral("select * from cari where id=:id")});
        dm->cariquery.param(QStringLiteral("id")) = cari;
        dm->cariquery.open();
        auto form = ac();
        press(*form, DataNavigator::Insert);
        // Insert adds an empty row below the existing one.
        QCOMPARE(liste(*form)->rowCount(), 2);
        QVERIFY(liste(*form)->setData(hucre(*form, 1, "Açıklama"), QStringLiteral("Yıllık Bakım")));
        QVERIFY(liste(*form)->setData(hucre(*form, 1, "Bitiş Tarihi"), TurkishFormat::shortDate(gun(30))));
        press(*form, DataNavigator::Post);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        // The posted row has the highest id, since the table was emptied before the test.
        const int id = db().scalar(QStringLiteral("select max(id) from urunhizmettakip")).toInt();
        QCOMPARE(takipAlani("urunhizmetadi", id).toString(), QStringLiteral("Yıllık Bakım"));
        QCOMPARE(takipAlani("cari", id).toInt(), cari);
        QCOMPARE(takipAlani("bitistarih", id).toDate(), gun(30));
        press(*form, DataNavigator::Refresh);
        QCOMPARE(hucreler(*form, "Açıklama"), (QStringList{"Birinci", "Yıllık Bakım"}));
        QCOMPARE(hucreler(*form, "Müşteri Bilgisi"), (QStringList{"Veli Ticaret", "Veli Ticaret"}));
        // Closed so the current customer does not leak into the next test.
        dm->cariquery.close();
    }

    // The key and the customer's name come from the join: shown, never typed into.
    void keyAndCustomerAreReadOnly()
    {
        takip(musteri("Ali", "Veli", "Veli Ticaret"), QStringLiteral("Garanti"), gun(1));
        auto form = ac();
        auto* grid = control<DataGrid>(*form, "DBAdvGrid1");
        for (const char* baslik : {"Id", "Müşteri Bilgisi", "Kalan"}) {
            const QModelIndex i = hucre(*form, 0, QString::fromUtf8(baslik));
            grid->setCurrentIndex(i);
            // Editing a read-only cell opens no line edit, and the dataset never leaves browse
            // state.
            grid->edit(i);
            QVERIFY2(!grid->findChild<QLineEdit*>(), baslik);
        }
        QCOMPARE(dm->uhtakipquery.state(), Dataset::State::Browse);
    }

    // Esc leaves the row: a cell typed into is kept.
    void escPostsTheTypedCell()
    {
        const int id = takip(musteri("Ali", "Veli", "Veli Ticaret"), QStringLiteral("Garanti"), gun(1));
        auto form = ac();
        // Typing into a cell starts editing without pressing the navigator's Edit.
        QVERIFY(liste(*form)->setData(hucre(*form, 0, "Birim"), QStringLiteral("AY")));
        QTest::keyClick(control<DataGrid>(*form, "DBAdvGrid1"), Qt::Key_Escape);
        // Esc closes the window and posts the pending edit before it goes.
        QVERIFY(form->isHidden());
        QCOMPARE(takipAlani("birim", id).toString(), QStringLiteral("AY"));
        QCOMPARE(dm->uhtakipquery.state(), Dataset::State::Browse);
    }

    void openedFromTheMainWindowMenu()
    {
        // The form is registered under its class name, which the menu looks it up by.
        QVERIFY(FormRegistry::instance().has(QStringLiteral("Turunhizmetform")));
        QStringList opened;
        // Records the title and rejects, so a form opened modally returns straight away.
        Dialogs::setModalHandler([&opened](QDialog& d) {
            opened << d.windowTitle();
            return int(QDialog::Rejected);
        });
        control<QAction>(*main_, "urunHizmetTakipAction")->trigger();
        QCOMPARE(opened, QStringList{QStringLiteral("Ürün Hizmet Takip Ekranı")});
    }
};

// Widgets are needed, so a full QApplication is created.
QTEST_MAIN(UhtakipTest)
#include "tst_uhtakip.moc"
