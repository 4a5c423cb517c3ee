/*
 * Drives the cheque and note form end to end against a company database, pressing buttons and
 * typing into boxes as a user would, then checking both the screen and the stored rows. A fixture
 * built once in initTestCase supplies the database. Before each test, init empties the ceksenetler
 * and cari tables and the dialog record. After each test, cleanup drops the cek_kilitli trigger
 * that some tests create and fails if a question was left unanswered. Helpers insert customers and
 * cheques directly with SQL and read single columns back, so each test seeds rows, opens a fresh
 * form, acts, and compares.
 */
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "customers/ceksenetform.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/mysqlconnection.h"
#include "platform/turkishformats.h"
#include "tests/support/companyfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QThread>
#include <QTest>
#include <memory>

namespace {
// User id given to the main window; saves are expected to stamp it into kaydeden or degistiren,
// and it differs from the 1 that cek seeds, so a form-made stamp can be told apart.
const int Kullanici = 5;
// The entry record's boxes; checkMode expects all of them enabled while an entry is added or
// edited and disabled while browsing.
const char* const KayitKutulari[] = {"suiEdit1", "suiEdit2", "suiEdit3", "suiEdit4", "suiEdit5",
                                     "suiEdit6", "suiEdit7", "suiEdit8", "suiEdit9"};

// A disabled button records a test failure and is not clicked, so no test presses what a user
// could not; the button name is the failure text.
void press(const QWidget& form, const char* button)
{
    auto* b = control<QPushButton>(form, button);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Shorthand for the QLineEdit lookup used for every text box in these tests.
QLineEdit* kutu(const QWidget& form, const char* name)
{
    return control<QLineEdit>(form, name);
}

// Chooses a list entry as a user does, so the list reports the choice.
void choose(QComboBox* c, const QString& text)
{
    // findText gives -1 when no entry matches; the check stops before that value reaches
    // setCurrentIndex.
    const int index = c->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    c->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is sent by hand for the form's handlers that
    // listen to a user's pick.
    emit c->activated(index);
}

// Reads one grid column as model data text, top row first, so comparisons see the grid's
// formatting, e.g. 100,00 for a stored 100.
QStringList column(const QWidget& form, const char* grid, int col)
{
    const QAbstractItemModel* m = control<DataGrid>(form, grid)->model();
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, col).data().toString();
    return texts;
}

// True only when the page's tab is both visible and current; a page hidden with setTabVisible
// keeps its index, so indexOf alone proves nothing.
bool tabShown(const QWidget& form, const char* page)
{
    auto* tabs = control<QTabWidget>(form, "cxPageControl1");
    QWidget* p = control<QWidget>(form, page);
    return tabs->isTabVisible(tabs->indexOf(p)) && tabs->currentWidget() == p;
}

// Texts of the recorded dialogs of one kind, in the order Dialogs::shown lists them; init resets
// the record between tests.
QStringList texts(Dialogs::Kind kind)
{
    QStringList list;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind == kind)
            list << s.text;
    return list;
}
}

// Another client that ends a session after a moment, as the server's idle timeout or an administrator would.
class Killer : public QThread {
public:
    // Holds the login to connect with and the session id to end.
    Killer(const MysqlLogin& login, qlonglong session) : login_(login), session_(session) {}

protected:
    // Opens its own connection named killer on this thread, waits half a second, then sends KILL
    // for the form's session.
    void run() override
    {
        {
            if (!MysqlConnection::open(QStringLiteral("killer"), login_))
                return;
            // The query must be destroyed with the inner block before removeDatabase, since Qt
            // keeps a connection that a query still uses.
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("killer"), false));
            // 500 ms gives the main thread time to press save and reach the trigger's five-second
            // sleep, so the kill lands mid-save.
            QThread::msleep(500);
            q.exec(QStringLiteral("kill %1").arg(session_));
            MysqlConnection::close(QStringLiteral("killer"));
        }
        // The named connection is removed on the same thread that opened it.
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
    }

private:
    MysqlLogin login_;
    qlonglong session_;
};

// Test class; company_ and main_ live for the whole run and are destroyed in cleanupTestCase, the
// window first.
class CeksenetTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Main window kept for the menu test; its kullaniciid is the user the tests expect saves to
    // stamp.
    std::unique_ptr<Tanaekranform> main_;

    TestDb& db() { return company_->db(); }

    // Inserts a customer in the MÜŞTERİ group with firma_adi built from first name and surname,
    // e.g. Mehmet Kaya; silindi 1 marks it deleted. The new id comes from max(id), which holds
    // because init empties cari and inserts run one at a time.
    int musteri(const QString& kodu, const QString& adi, const QString& soyadi, int silindi = 0)
    {
        db().exec(QStringLiteral("insert into cari (cari_kodu, grup, cari_adi, cari_soyadi, firma_adi, silindi)"
                                 " values (:k, 'MÜŞTERİ', :a, :s, concat(:a, ' ', :s), :d)"),
                  {{"k", kodu}, {"a", adi}, {"s", soyadi}, {"d", silindi}});
        return db().scalar(QStringLiteral("select max(id) from cari")).toInt();
    }

    // Inserts a cheque with fixed dates, number NO-1, type KENDİ ÇEKİMİZ, state TAKASTA and
    // kaydeden 1. A default carikodu is a null QVariant, so the row has no customer. The id is
    // returned the same way as in musteri.
    int cek(const QString& aciklama, const QVariant& carikodu = QVariant(), const QString& tutar = QStringLiteral("100"))
    {
        db().exec(QStringLiteral("insert into ceksenetler (aciklama, islemtarihi, vadetarihi, tutar, ceksenetno,"
                                 " ceksenetturu, ceksenetdurumu, carikodu, bankaadi, kaydeden, kayittarihi)"
                                 " values (:a, '2024-03-01', '2024-06-01', :t, 'NO-1', 'KENDİ ÇEKİMİZ', 'TAKASTA', :c,"
                                 " 'Ziraat', 1, '01.03.2024 10:00:00')"),
                  {{"a", aciklama}, {"t", tutar}, {"c", carikodu}});
        return db().scalar(QStringLiteral("select max(id) from ceksenetler")).toInt();
    }

    // Reads one column of one cheque; the column name is spliced into the SQL text with arg while
    // the id is bound as a parameter.
    QVariant alan(const QString& column, int id)
    {
        return db().scalar(QStringLiteral("select %1 from ceksenetler where id=:id").arg(column), {{"id", id}});
    }

    int cekSayisi() { return db().scalar(QStringLiteral("select count(*) from ceksenetler")).toInt(); }

    // Each test opens its own shown form, so enabled states, focus and tab visibility can be
    // checked; the unique_ptr deletes it when it leaves scope.
    std::unique_ptr<Tceksenetform> ac()
    {
        auto form = std::make_unique<Tceksenetform>();
        form->show();
        return form;
    }

    // Customer chosen on the picker page by first name.
    void cariSec(Tceksenetform& form, const QString& adi)
    {
        // XiButton1 opens the picker, the name goes into suiEdit11, which is the Adı box, and
        // XiButton3 confirms the narrowed list without pressing the search button.
        press(form, "XiButton1");
        typeText(kutu(form, "suiEdit11"), adi);
        press(form, "XiButton3");
    }

    // In entry mode, every record box and the save button are enabled and new and edit are
    // disabled; in browse mode it is the reverse. The two dates, two lists and the close button
    // stay enabled in both modes.
    void checkMode(const Tceksenetform& form, bool editing)
    {
        for (const char* name : KayitKutulari)
            QVERIFY2(kutu(form, name)->isEnabled() == editing, name);
        QCOMPARE(control<QPushButton>(form, "AdvGlowButton1")->isEnabled(), !editing);
        QCOMPARE(control<QPushButton>(form, "AdvGlowButton2")->isEnabled(), !editing);
        QCOMPARE(control<QPushButton>(form, "AdvGlowButton3")->isEnabled(), editing);
        for (const char* open : {"RzDateTimeEdit1", "RzDateTimeEdit2", "suiComboBox1", "suiComboBox2", "AdvGlowButton8"})
            QVERIFY2(control<QWidget>(form, open)->isEnabled(), open);
    }

private slots:
    void initTestCase()
    {
        // Must be set before anything opens a dialog, so dialogs are recorded for Dialogs::shown
        // instead of being shown.
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("ceksenet"));
        // A failure in initTestCase stops the whole run, so no test runs without a working company
        // database.
        QVERIFY2(company_->ok(), qPrintable(company_->error()));
        // The window is created after the fixture and given the user id that saves stamp.
        main_ = std::make_unique<Tanaekranform>();
        main_->kullaniciid = Kullanici;
    }

    void init()
    {
        Dialogs::reset();
        // Both tables start empty, so ids and counts are fresh; for example, cekSayisi starts at
        // 0.
        company_->clear({"ceksenetler", "cari"});
        // Closes the shared customer query so no rows loaded by a previous test stay open.
        dm->cariquery.close();
    }

    void cleanup()
    {
        // Dropped here too, so a test that fails before its own drop does not leave the trigger to
        // refuse the next test's writes; if exists keeps this harmless when the trigger is already
        // gone.
        db().exec(QStringLiteral("drop trigger if exists cek_kilitli"));
        QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered");
    }

    void cleanupTestCase()
    {
        // Destroyed in the reverse order of creation, the window before the fixture that owns the
        // database.
        main_.reset();
        company_.reset();
    }

    // The register lists the newest row first and selects it, shows tutar 100 as 100,00, keeps the
    // picker page hidden and opens in browse mode.
    void opensOnTheRegisterBrowsing()
    {
        const int eski = cek(QStringLiteral("Eski çek"));
        const int yeni = cek(QStringLiteral("Yeni senet"));
        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Çek & Senet İşlemleri Ekranı"));
        QVERIFY(tabShown(*form, "TabSheet1"));
        auto* tabs = control<QTabWidget>(*form, "cxPageControl1");
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(control<QWidget>(*form, "TabSheet2"))));
        QCOMPARE(column(*form, "DBAdvGrid1", 0), (QStringList{QString::number(yeni), QString::number(eski)}));
        QCOMPARE(column(*form, "DBAdvGrid1", 4), (QStringList{"100,00", "100,00"}));
        QCOMPARE(kutu(*form, "suiEdit2")->text(), QStringLiteral("Yeni senet"));
        QCOMPARE(control<QComboBox>(*form, "suiComboBox2")->currentText(), QStringLiteral("TAKASTA"));
        QCOMPARE(control<QDateEdit>(*form, "RzDateTimeEdit2")->date(), QDate(2024, 6, 1));
        checkMode(*form, false);
    }

    // A new entry starts empty with its defaults, and is written with the chosen customer and stamped.
    void newEntry()
    {
        const int ayse = musteri(QStringLiteral("PLM000001"), QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"));
        cek(QStringLiteral("Önceki"));
        auto form = ac();
        // AdvGlowButton1 starts a new entry: islemmodu becomes 1, the register grid is disabled,
        // and the boxes take their defaults.
        press(*form, "AdvGlowButton1");
        QCOMPARE(form->islemmodu, 1);
        checkMode(*form, true);
        QVERIFY(!control<QWidget>(*form, "DBAdvGrid1")->isEnabled());
        for (const char* name : {"suiEdit1", "suiEdit2", "suiEdit4", "suiEdit5", "suiEdit6"})
            QVERIFY2(kutu(*form, name)->text().isEmpty(), name);
        // The amount box starts at 0,00, so it is cleared before the new amount is typed.
        QCOMPARE(kutu(*form, "suiEdit3")->text(), QStringLiteral("0,00"));
        QCOMPARE(control<QDateEdit>(*form, "RzDateTimeEdit1")->date(), QDate::currentDate());
        QCOMPARE(control<QDateEdit>(*form, "RzDateTimeEdit2")->date(), QDate::currentDate());
        QCOMPARE(control<QComboBox>(*form, "suiComboBox1")->currentText(), QStringLiteral("MÜŞTERİ ÇEKİ"));
        QCOMPARE(control<QComboBox>(*form, "suiComboBox2")->currentText(), QStringLiteral("BEKLEMEDE"));

        typeText(kutu(*form, "suiEdit2"), QStringLiteral("Kira çeki"));
        kutu(*form, "suiEdit3")->clear();
        // A point groups thousands and a comma marks decimals; 1.500,50 is stored as 1500.5000.
        typeText(kutu(*form, "suiEdit3"), QStringLiteral("1.500,50"));
        typeText(kutu(*form, "suiEdit4"), QStringLiteral("ÇK-778"));
        typeText(kutu(*form, "suiEdit6"), QStringLiteral("İş Bankası"));
        typeText(kutu(*form, "suiEdit9"), QStringLiteral("TR12 0006 4000"));
        control<QDateEdit>(*form, "RzDateTimeEdit2")->setDate(QDate(2025, 12, 31));
        choose(control<QComboBox>(*form, "suiComboBox1"), QStringLiteral("MÜŞTERİ SENETİ"));
        // Lower-case ayş finds Ayşe, so the picker's match ignores case.
        cariSec(*form, QStringLiteral("ayş"));
        QCOMPARE(kutu(*form, "suiEdit5")->text(), QString::number(ayse));
        press(*form, "AdvGlowButton3");

        // No dialog of any kind may appear; if one does, its text becomes the failure message.
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        const int id = db().scalar(QStringLiteral("select max(id) from ceksenetler")).toInt();
        QCOMPARE(alan("aciklama", id).toString(), QStringLiteral("Kira çeki"));
        QCOMPARE(alan("tutar", id).toString(), QStringLiteral("1500.5000"));
        QCOMPARE(alan("ceksenetno", id).toString(), QStringLiteral("ÇK-778"));
        QCOMPARE(alan("ceksenetturu", id).toString(), QStringLiteral("MÜŞTERİ SENETİ"));
        QCOMPARE(alan("ceksenetdurumu", id).toString(), QStringLiteral("BEKLEMEDE"));
        QCOMPARE(alan("islemtarihi", id).toDate(), QDate::currentDate());
        QCOMPARE(alan("vadetarihi", id).toDate(), QDate(2025, 12, 31));
        QCOMPARE(alan("carikodu", id).toInt(), ayse);
        QCOMPARE(alan("bankaadi", id).toString(), QStringLiteral("İş Bankası"));
        QCOMPARE(alan("iban", id).toString(), QStringLiteral("TR12 0006 4000"));
        QCOMPARE(alan("kaydeden", id).toInt(), Kullanici);
        // kayittarihi is text in dd.MM.yyyy hh:mm:ss form, like the 01.03.2024 10:00:00 that cek
        // seeds, so only its shape is matched.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(alan("kayittarihi", id).toString()).hasMatch());
        // A new entry carries only the creation stamp.
        QVERIFY(alan("degistiren", id).isNull());

        // After saving, the form is back in browse mode on the new row, whose id the first box
        // shows and which heads the grid.
        QCOMPARE(form->islemmodu, 0);
        checkMode(*form, false);
        QCOMPARE(dm->ceksenetquery.value(QStringLiteral("id")).toInt(), id);
        QCOMPARE(kutu(*form, "suiEdit1")->text(), QString::number(id));
        QCOMPARE(column(*form, "DBAdvGrid1", 1).first(), QStringLiteral("Kira çeki"));
    }

    void editEntry()
    {
        const int id = cek(QStringLiteral("Düzenlenecek"));
        auto form = ac();
        // AdvGlowButton2 edits the current row: islemmodu becomes 2 and the boxes keep their
        // stored values.
        press(*form, "AdvGlowButton2");
        QCOMPARE(form->islemmodu, 2);
        checkMode(*form, true);
        QCOMPARE(kutu(*form, "suiEdit2")->text(), QStringLiteral("Düzenlenecek"));   // nothing emptied
        QCOMPARE(kutu(*form, "suiEdit3")->text(), QStringLiteral("100,00"));
        // Selecting all makes the typing replace the old description instead of adding to it.
        kutu(*form, "suiEdit2")->selectAll();
        typeText(kutu(*form, "suiEdit2"), QStringLiteral("Düzenlendi"));
        choose(control<QComboBox>(*form, "suiComboBox2"), QStringLiteral("TAHSİL EDİLDİ"));
        press(*form, "AdvGlowButton3");

        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        QCOMPARE(alan("aciklama", id).toString(), QStringLiteral("Düzenlendi"));
        QCOMPARE(alan("ceksenetdurumu", id).toString(), QStringLiteral("TAHSİL EDİLDİ"));
        // The untouched amount keeps its value: 100 is still stored as 100.0000.
        QCOMPARE(alan("tutar", id).toString(), QStringLiteral("100.0000"));
        // Editing adds the change stamp with the current user and a time.
        QCOMPARE(alan("degistiren", id).toInt(), Kullanici);
        QVERIFY(!alan("degistirmetarihi", id).toString().isEmpty());
        QCOMPARE(alan("kaydeden", id).toInt(), 1);   // the creation stamp stays
        // The edit updated the row in place rather than adding a second one.
        QCOMPARE(cekSayisi(), 1);
        checkMode(*form, false);
    }

    void amountIsCheckedBeforeWriting_data()
    {
        // Each row pairs text typed into TUTAR with the expected start of the error. The first
        // three rows are not in the 1.500,50 form; for example, 1.50 puts a thousands point before
        // only two digits. The last row is well formed but beyond the range that its message
        // names.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("letters") << "on bin" << "\"TUTAR\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).";
        QTest::newRow("two decimal commas") << "12,5,3" << "\"TUTAR\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).";
        QTest::newRow("thousands point misplaced") << "1.50" << "\"TUTAR\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).";
        QTest::newRow("past the column") << "100.000.000.000"
                                         << "\"TUTAR\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz.";
    }

    // Text that is not an amount is refused with a message; nothing is written and the entry stays open.
    void amountIsCheckedBeforeWriting()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        auto form = ac();
        press(*form, "AdvGlowButton1");
        typeText(kutu(*form, "suiEdit2"), QStringLiteral("Hatalı tutar"));
        kutu(*form, "suiEdit3")->clear();
        typeText(kutu(*form, "suiEdit3"), typed);
        // The first save is refused; the second, after the amount is put right, must succeed on
        // the same open entry.
        press(*form, "AdvGlowButton3");

        const QStringList errors = texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // Only the start is compared, so the message may go on after the given text.
        QVERIFY2(errors.first().startsWith(refusal), qPrintable(errors.first()));
        QCOMPARE(cekSayisi(), 0);
        // A refused amount leaves the form in new-entry mode, the dataset in Insert and the typed
        // description in place.
        QCOMPARE(form->islemmodu, 1);
        QCOMPARE(dm->ceksenetquery.state(), Dataset::State::Insert);
        QCOMPARE(kutu(*form, "suiEdit2")->text(), QStringLiteral("Hatalı tutar"));

        // Put right, it goes through.
        kutu(*form, "suiEdit3")->clear();
        // 250 without separators is accepted and stored as 250.0000.
        typeText(kutu(*form, "suiEdit3"), QStringLiteral("250"));
        press(*form, "AdvGlowButton3");
        QCOMPARE(cekSayisi(), 1);
        QCOMPARE(db().scalar(QStringLiteral("select tutar from ceksenetler")).toString(), QStringLiteral("250.0000"));
    }

    void failedSaveKeepsTheEntry_data()
    {
        // A before insert trigger refuses the row itself; a before update trigger fires on the
        // stamp written after the row, so that case shows the row is undone when the stamp fails.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("row refused") << "before insert";
        QTest::newRow("stamp refused after the row") << "before update";
    }

    // Row and stamp go together: when either is refused nothing stays written and the typed entry is
    // still on screen to be saved again.
    void failedSaveKeepsTheEntry()
    {
        QFETCH(QString, trigger);
        cek(QStringLiteral("Var olan"));
        // SIGNAL SQLSTATE '45000' makes MySQL fail the statement with the given message_text, and
        // the form must show that text unchanged as its only error.
        db().exec(QStringLiteral("create trigger cek_kilitli %1 on ceksenetler for each row"
                                 " signal sqlstate '45000' set message_text='Kayit kilitli'").arg(trigger));
        auto form = ac();
        press(*form, "AdvGlowButton1");
        typeText(kutu(*form, "suiEdit2"), QStringLiteral("Yeni çek"));
        typeText(kutu(*form, "suiEdit4"), QStringLiteral("N-9"));
        press(*form, "AdvGlowButton3");

        QCOMPARE(texts(Dialogs::Kind::Error), QStringList{QStringLiteral("Kayit kilitli")});
        // Only the seeded row remains, so no new row survives a refused stamp.
        QCOMPARE(cekSayisi(), 1);
        QCOMPARE(dm->ceksenetquery.state(), Dataset::State::Insert);
        QCOMPARE(form->islemmodu, 1);
        QCOMPARE(kutu(*form, "suiEdit2")->text(), QStringLiteral("Yeni çek"));
        QCOMPARE(kutu(*form, "suiEdit4")->text(), QStringLiteral("N-9"));
        // The defaults set when the entry started also survive the failed save.
        QCOMPARE(control<QComboBox>(*form, "suiComboBox2")->currentText(), QStringLiteral("BEKLEMEDE"));
        QCOMPARE(column(*form, "DBAdvGrid1", 1), QStringList{"Var olan"});

        // With the trigger gone, the same entry saves without being retyped and carries the user's
        // stamp.
        db().exec(QStringLiteral("drop trigger cek_kilitli"));
        press(*form, "AdvGlowButton3");
        QCOMPARE(cekSayisi(), 2);
        QCOMPARE(db().scalar(QStringLiteral("select kaydeden from ceksenetler where ceksenetno='N-9'")).toInt(), Kullanici);
    }

    // The session dropped while the entry is being saved (here killed by another client while the stamp
    // waits): the server rolls back the row, the user reads why, and the typed entry stays to be saved
    // again on a session opened anew.
    void saveThatLostItsSessionKeepsTheEntry()
    {
        // The five-second sleep in the update trigger holds the save mid-way, so the kill lands
        // after the row is written but before it is committed.
        db().exec(QStringLiteral("create trigger cek_kilitli before update on ceksenetler for each row do sleep(5)"));
        auto form = ac();
        press(*form, "AdvGlowButton1");
        typeText(kutu(*form, "suiEdit2"), QStringLiteral("Yarıda kalan"));
        typeText(kutu(*form, "suiEdit4"), QStringLiteral("N-7"));
        // connection_id() reads the MySQL session id of the form's own connection, which Killer
        // then ends.
        QSqlQuery id(dm->connection());
        QVERIFY(id.exec(QStringLiteral("select connection_id()")) && id.next());
        // Killer connects with the root login and is started before the press; its half-second
        // wait lets the press reach the trigger.
        Killer killer(db().rootLogin(), id.value(0).toLongLong());
        killer.start();
        press(*form, "AdvGlowButton3");
        // The thread must finish within ten seconds, which also makes sure its connection is
        // removed before the next test.
        QVERIFY(killer.wait(10000));

        // The error shown is the text MysqlConnection gives for a lost connection, not a raw
        // server message.
        QCOMPARE(texts(Dialogs::Kind::Error), QStringList{MysqlConnection::connectionLostMessage(true)});
        // No row is left, so the server dropped the uncommitted row along with the killed session.
        QCOMPARE(cekSayisi(), 0);
        QCOMPARE(dm->ceksenetquery.state(), Dataset::State::Insert);
        QCOMPARE(kutu(*form, "suiEdit2")->text(), QStringLiteral("Yarıda kalan"));
        QCOMPARE(kutu(*form, "suiEdit4")->text(), QStringLiteral("N-7"));

        db().exec(QStringLiteral("drop trigger cek_kilitli"));
        // The second press saves on a new session and stores the whole entry with the user stamp.
        press(*form, "AdvGlowButton3");
        QCOMPARE(cekSayisi(), 1);
        QCOMPARE(db().scalar(QStringLiteral("select concat(aciklama, '|', ceksenetno, '|', kaydeden) from ceksenetler")).toString(),
                 QStringLiteral("Yarıda kalan|N-7|%1").arg(Kullanici));
    }

    void picker_data()
    {
        QTest::addColumn<QStringList>("boxes");   // "Cari Kodu", "Adı", "Soyadı"
        QTest::addColumn<QStringList>("expected");
        // Expected values are first names from grid column 2, in insert order. The deleted
        // customer Silinen never appears, even where its surname Kaya matches.
        QTest::newRow("nothing typed") << QStringList{"", "", ""} << QStringList{"Ayşe", "Mehmet", "İsmail"};
        QTest::newRow("code") << QStringList{"0002", "", ""} << QStringList{"Mehmet"};
        // İSM finds İsmail, so case matching follows Turkish letters, where İ pairs with i.
        QTest::newRow("first name, Turkish capitals") << QStringList{"", "İSM", ""} << QStringList{"İsmail"};
        QTest::newRow("surname") << QStringList{"", "", "yıl"} << QStringList{"Ayşe"};
        QTest::newRow("two boxes") << QStringList{"PLM", "", "kaya"} << QStringList{"Mehmet"};
        // Quote characters are searched as literal text, so they match nobody rather than widening
        // the search.
        QTest::newRow("quotes stay text") << QStringList{"", "\" or \"\"=\"", ""} << QStringList{};
    }

    // The picker lists customers not deleted, narrowed by each box as it is typed into.
    void picker()
    {
        QFETCH(QStringList, boxes);
        musteri(QStringLiteral("PLM000001"), QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"));
        musteri(QStringLiteral("PLM000002"), QStringLiteral("Mehmet"), QStringLiteral("Kaya"));
        musteri(QStringLiteral("PLM000003"), QStringLiteral("İsmail"), QStringLiteral("Demir"));
        musteri(QStringLiteral("PLM000004"), QStringLiteral("Silinen"), QStringLiteral("Kaya"), 1);
        auto form = ac();
        // XiButton1 swaps the register page for the picker page.
        press(*form, "XiButton1");
        QVERIFY(tabShown(*form, "TabSheet2"));
        auto* tabs = control<QTabWidget>(*form, "cxPageControl1");
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(control<QWidget>(*form, "TabSheet1"))));
        const char* names[] = {"suiEdit10", "suiEdit11", "suiEdit12"};
        // Empty strings type nothing, so those boxes place no limit on the list.
        for (int i = 0; i < 3; ++i)
            typeText(kutu(*form, names[i]), boxes.at(i));
        // XiButton2 runs the search on what the boxes hold.
        press(*form, "XiButton2");
        QTEST(column(*form, "DBAdvGrid2", 2), "expected");
        // No row, including the quotes row, may raise an error.
        QVERIFY(texts(Dialogs::Kind::Error).isEmpty());
    }

    void confirmWithEmptyList()
    {
        auto form = ac();
        press(*form, "AdvGlowButton1");
        press(*form, "XiButton1");
        typeText(kutu(*form, "suiEdit11"), QStringLiteral("Yok"));
        press(*form, "XiButton3");
        // Confirming with an empty list gives a message, stays on the picker page and leaves the
        // customer box empty.
        QCOMPARE(texts(Dialogs::Kind::Message), QStringList{QStringLiteral("Lütfen Bir Cari Seçiniz")});
        QVERIFY(tabShown(*form, "TabSheet2"));
        QVERIFY(kutu(*form, "suiEdit5")->text().isEmpty());
    }

    void doubleClickChoosesAndCancelChoosesNothing()
    {
        musteri(QStringLiteral("PLM000001"), QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"));
        const int mehmet = musteri(QStringLiteral("PLM000002"), QStringLiteral("Mehmet"), QStringLiteral("Kaya"));
        auto form = ac();
        press(*form, "AdvGlowButton1");

        // Cancelling after listing everyone goes back to the register with no customer filled in.
        press(*form, "XiButton1");
        press(*form, "XiButton2");
        press(*form, "XiButton4");   // "VAZGEÇ"
        QVERIFY(tabShown(*form, "TabSheet1"));
        QVERIFY(kutu(*form, "suiEdit5")->text().isEmpty());

        press(*form, "XiButton1");
        auto* list = control<DataGrid>(*form, "DBAdvGrid2");
        // Row 1 is Mehmet because the unfiltered list is in insert order, as in picker's
        // nothing-typed row.
        const QModelIndex row = list->model()->index(1, 2);
        QCOMPARE(row.data().toString(), QStringLiteral("Mehmet"));
        // The row is made current before the signal is sent by hand, as a real double click would
        // do both.
        list->setCurrentIndex(row);
        emit list->doubleClicked(row);
        QVERIFY(tabShown(*form, "TabSheet1"));
        // suiEdit5 gets the customer id and suiEdit13 the firma_adi built from name and surname.
        QCOMPARE(kutu(*form, "suiEdit5")->text(), QString::number(mehmet));
        QCOMPARE(kutu(*form, "suiEdit13")->text(), QStringLiteral("Mehmet Kaya"));
    }

    // While no cheque is entered or edited the choice changes nothing stored, and the customer group
    // shows the picker's customer, not the one the current cheque holds.
    void choosingWhileBrowsingLeavesTheRegister()
    {
        const int ayse = musteri(QStringLiteral("PLM000001"), QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"));
        musteri(QStringLiteral("PLM000002"), QStringLiteral("Mehmet"), QStringLiteral("Kaya"));
        const int id = cek(QStringLiteral("Ayşe'nin çeki"), ayse);
        auto form = ac();
        cariSec(*form, QStringLiteral("Mehmet"));
        QVERIFY(tabShown(*form, "TabSheet1"));
        // Browsing stays in Browse and suiEdit5 keeps the cheque's customer, while boxes 13 to 16
        // show the picked customer's name, code, first name and surname.
        QCOMPARE(dm->ceksenetquery.state(), Dataset::State::Browse);
        QCOMPARE(kutu(*form, "suiEdit5")->text(), QString::number(ayse));
        QCOMPARE(kutu(*form, "suiEdit13")->text(), QStringLiteral("Mehmet Kaya"));
        QCOMPARE(kutu(*form, "suiEdit14")->text(), QStringLiteral("PLM000002"));
        QCOMPARE(kutu(*form, "suiEdit15")->text(), QStringLiteral("Mehmet"));
        QCOMPARE(kutu(*form, "suiEdit16")->text(), QStringLiteral("Kaya"));
        // Closing after the choice writes nothing either: carikodu is still ayse and no change
        // stamp appears.
        form->close();
        QCOMPARE(alan("carikodu", id).toInt(), ayse);
        QVERIFY(alan("degistiren", id).isNull());
    }

    void browsingChangeOfDateOrListIsKept_data()
    {
        // The three ways of leaving a changed row; each must write the pending change.
        QTest::addColumn<QString>("how");   // how the row is left
        QTest::newRow("another row chosen") << "row";
        QTest::newRow("window closed") << "close";
        QTest::newRow("new entry started") << "new";
    }

    // Dates and lists stay open while browsing: a change puts the row in edit and is written when the
    // row is left, without an audit stamp.
    void browsingChangeOfDateOrListIsKept()
    {
        QFETCH(QString, how);
        const int ilk = cek(QStringLiteral("İlk"));
        const int son = cek(QStringLiteral("Son"));
        auto form = ac();
        // The form opens on the newest row, son.
        QCOMPARE(dm->ceksenetquery.value(QStringLiteral("id")).toInt(), son);
        // Changing a date and a list while browsing puts the dataset in Edit, yet checkMode still
        // finds browse mode.
        control<QDateEdit>(*form, "RzDateTimeEdit2")->setDate(QDate(2026, 2, 3));
        choose(control<QComboBox>(*form, "suiComboBox2"), QStringLiteral("CİRO EDİLDİ"));
        QCOMPARE(dm->ceksenetquery.state(), Dataset::State::Edit);
        checkMode(*form, false);
        // The grid's second row is ilk, since newest comes first, so moving there leaves son.
        if (how == QLatin1String("row")) {
            auto* grid = control<DataGrid>(*form, "DBAdvGrid1");
            grid->setCurrentIndex(grid->model()->index(1, 0));
            QCOMPARE(dm->ceksenetquery.value(QStringLiteral("id")).toInt(), ilk);
        } else if (how == QLatin1String("close")) {
            QTest::keyClick(kutu(*form, "suiEdit2"), Qt::Key_Escape);
            QVERIFY(form->isHidden());
        } else {
            press(*form, "AdvGlowButton1");
            QCOMPARE(dm->ceksenetquery.state(), Dataset::State::Insert);
        }
        QVERIFY(texts(Dialogs::Kind::Error).isEmpty());
        // Each way writes the change to son alone with no degistiren stamp; ilk keeps the seeded
        // TAKASTA.
        QCOMPARE(alan("vadetarihi", son).toDate(), QDate(2026, 2, 3));
        QCOMPARE(alan("ceksenetdurumu", son).toString(), QStringLiteral("CİRO EDİLDİ"));
        QVERIFY(alan("degistiren", son).isNull());
        QCOMPARE(alan("ceksenetdurumu", ilk).toString(), QStringLiteral("TAKASTA"));
    }

    // An entry not saved is dropped on closing; nothing here removes a stored row.
    void closingDropsAnUnsavedEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("new") << "AdvGlowButton1";
        QTest::newRow("edit") << "AdvGlowButton2";
    }

    void closingDropsAnUnsavedEntry()
    {
        QFETCH(QString, entry);
        const int id = cek(QStringLiteral("Saklanan"));
        {
            // The inner scope destroys the form after it closes, so the checks below see only what
            // closing left behind.
            auto form = ac();
            // Pressed while browsing, before the entry starts; the row count after closing shows
            // it removed nothing.
            QTest::keyClick(control<DataGrid>(*form, "DBAdvGrid1"), Qt::Key_Delete);
            // Either entry mode is started, the description changed, and the form closed without
            // saving.
            press(*form, qPrintable(entry));
            kutu(*form, "suiEdit2")->selectAll();
            typeText(kutu(*form, "suiEdit2"), QStringLiteral("Kaydedilmeyen"));
            press(*form, "AdvGlowButton8");   // "KAPAT"
            QVERIFY(form->isHidden());
        }
        QCOMPARE(cekSayisi(), 1);
        QCOMPARE(alan("aciklama", id).toString(), QStringLiteral("Saklanan"));
        // Closing cancels the open insert or edit, leaving the shared dataset in Browse.
        QCOMPARE(dm->ceksenetquery.state(), Dataset::State::Browse);

        auto again = ac();   // opens cleanly on the stored rows
        QVERIFY(texts(Dialogs::Kind::Error).isEmpty());
        QCOMPARE(column(*again, "DBAdvGrid1", 1), QStringList{"Saklanan"});
        QCOMPARE(again->islemmodu, 0);
        checkMode(*again, false);
    }

    // The smaller forms' keys: Esc closes, Enter stays with the control.
    void escClosesEnterStays()
    {
        auto form = ac();
        // The form must be the active window for setFocus to take effect and for the focus widget
        // to be read.
        QApplication::setActiveWindow(form.get());
        press(*form, "AdvGlowButton1");
        QLineEdit* aciklama = kutu(*form, "suiEdit2");
        aciklama->setFocus();
        QTest::keyClick(aciklama, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), aciklama);
        // Esc closes even during a new entry, and that entry is not saved.
        QTest::keyClick(aciklama, Qt::Key_Escape);
        QVERIFY(form->isHidden());
        QCOMPARE(cekSayisi(), 0);
    }

    void openedFromTheMainWindowMenu()
    {
        // The form is registered under its class name.
        QVERIFY(FormRegistry::instance().has(QStringLiteral("Tceksenetform")));
        QStringList opened;
        // Each modal dialog's title is recorded and the dialog is rejected at once, so opening the
        // form modally does not block the test.
        Dialogs::setModalHandler([&opened](QDialog& d) {
            opened << d.windowTitle();
            return int(QDialog::Rejected);
        });
        // Triggering the menu action must open exactly one dialog, titled as the form.
        control<QAction>(*main_, "cekSenetIslemleriAction")->trigger();
        QCOMPARE(opened, QStringList{QStringLiteral("Çek & Senet İşlemleri Ekranı")});
    }
};

// Creates the QApplication that the widgets need and runs each private slot as a test, once per
// data row.
QTEST_MAIN(CeksenetTest)
#include "tst_ceksenet.moc"
