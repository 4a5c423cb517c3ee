/*
 * Drives the login form Tkulgiris through StartupRun. Each test sets run.login to act on the shown
 * form, then checks the form's state, the dialogs shown, any program end, the users the main
 * window opened for (mainWindowUsers) and the user rows in the database. init() rebuilds the
 * workstation for the test server, makes a fresh database and registers it as the first company.
 * Timer1's countdown is moved on by calling Timer1Timer directly. The last two tests build the
 * form without StartupRun, set up the data module themselves and show it through
 * Dialogs::execModal.
 */
#include "app/companylist.h"
#include "app/kulgiris.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/turkishformats.h"
#include "tests/support/testdb.h"
#include "tests/support/workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
const QString WrongLogin = QStringLiteral("Kullanıcı adı ve Şifre Hatası");

template <typename T>
T* control(QWidget& form, const char* name)
{
    // qFatal stops the whole run when a control is missing, so a renamed widget fails plainly
    // instead of through a null pointer.
    T* w = form.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

void type(QWidget& form, const char* name, const QString& text)
{
    auto* edit = control<QLineEdit>(form, name);
    // Clearing first means typing into the same form again replaces the earlier text instead of
    // appending to it.
    edit->clear();
    // Key events that carry their text: QTest::keyClicks cannot type "İ".
    for (const QChar c : text) {
        // Key code 0 with the character as event text makes the line edit insert exactly that
        // character.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

void pressGiris(QWidget& form)
{
    QTest::mouseClick(control<QPushButton>(form, "Xibutton1"), Qt::LeftButton);
}

void logIn(QWidget& form, const QString& user, const QString& password)
{
    // The name, then the password, then the Giriş press, in the order a user would go.
    type(form, "suiEdit1", user);
    type(form, "suiMaskEdit1", password);
    pressGiris(form);
}

void tick(Tkulgiris& form, int times)
{
    // The slot is called directly, so each call is one tick whatever the timer's interval.
    for (int i = 0; i < times; ++i)
        form.Timer1Timer();
}

QString indicator(QWidget& form)
{
    return control<QLabel>(form, "AdvSmoothStatusIndicator1")->text();
}

QStringList texts()
{
    QStringList t;
    for (const Dialogs::Shown& s : Dialogs::shown())
        t << s.text;
    return t;
}
}

class KulgirisTest : public QObject {
    Q_OBJECT
    TestWorkstation ws_;
    // Held by pointer so cleanup() drops it and init() makes a fresh one for each test function
    // and data row.
    std::unique_ptr<TestDb> db_;

private slots:
    void initTestCase() { Dialogs::setTestMode(true); }

    void init()
    {
        Dialogs::reset();
        ProgramEnd::reset();
        ws_.reset(TestServer::serverText());
        db_ = std::make_unique<TestDb>(QStringLiteral("kulgiris"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // Row 0 of the company grid, with null values for the last two fields.
        ws_.addCompany(QStringLiteral("Deneme Ticaret"), QStringLiteral("2024"), db_->name(), QVariant(), QVariant());
    }

    void cleanup() { db_.reset(); }

    void theFormAsShown()
    {
        // A second company gives the grid two rows to show in order.
        ws_.addCompany(QStringLiteral("Çiçek Ltd."), QStringLiteral("2025"), QStringLiteral("cicek_2025"), QVariant(), QVariant());
        bool girisDisabledInLayout = false;
        bool girisEnabled = false, timerRunning = false, boxTicked = true;
        QString caption, exitText, count, passwordShown;
        QStringList gridTexts;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            Tkulgiris notShown;
            // A form that is built but never shown gives the layout's state of Giriş before
            // start-up enables it.
            girisDisabledInLayout = !control<QPushButton>(notShown, "Xibutton1")->isEnabled();
            caption = form.windowTitle();
            girisEnabled = control<QPushButton>(form, "Xibutton1")->isEnabled();
            exitText = control<QPushButton>(form, "Xibutton2")->text();
            count = indicator(form);
            timerRunning = form.Timer1->isActive() && form.Timer1->interval() == 1000;
            boxTicked = control<QCheckBox>(form, "CheckBox1")->isChecked();
            auto* password = control<QLineEdit>(form, "suiMaskEdit1");
            // Setting text and reading displayText shows the masking. The field is then cleared so
            // no text is left behind.
            password->setText(QStringLiteral("gizli"));
            passwordShown = password->displayText();
            password->clear();
            auto* grid = control<DataGrid>(form, "DBAdvGrid1");
            QAbstractItemModel* m = grid->model();
            for (int c = 0; c < m->columnCount(); ++c)
                gridTexts << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    gridTexts << m->index(r, c).data().toString();
        };
        run.run();
        QVERIFY(girisDisabledInLayout);
        QCOMPARE(caption, QStringLiteral("Pelmora Kullanıcı Girişi"));
        QVERIFY(girisEnabled);
        QCOMPARE(exitText, QStringLiteral("Çıkış"));
        QCOMPARE(count, QStringLiteral("50"));
        QVERIFY(timerRunning);
        QVERIFY(!boxTicked);
        QCOMPARE(passwordShown, QStringLiteral("*****"));
        // Header texts first, then each row's cells in grid order.
        QCOMPARE(gridTexts, QStringList({"Firma", "Dönem", "Deneme Ticaret", "2024", "Çiçek Ltd.", "2025"}));
    }

    // aktif is not consulted: a PASİF user logs in as well.
    void aGoodLoginStampsTheUserAndOpensTheMainWindow_data()
    {
        QTest::addColumn<int>("aktif");
        QTest::addColumn<QString>("user");
        QTest::newRow("AKTİF") << 1 << "kasiyer";
        QTest::newRow("PASİF") << 0 << "kasiyer";
        QTest::newRow("the name in capitals") << 1 << "KASİYER";
    }
    void aGoodLoginStampsTheUserAndOpensTheMainWindow()
    {
        QFETCH(int, aktif);
        QFETCH(QString, user);
        // The :a placeholder takes the row's aktif value. The user has id 7, so the main window
        // must open for 7.
        db_->exec(QStringLiteral("insert into kullanicilar (id, adsoyad, kulad, sifre, aktif, yetki) values (7, 'Deneme', 'kasiyer', 'k123', :a, 0)"),
                  {{QStringLiteral("a"), aktif}});
        // Taken before the run, so a run that passes midnight still matches one of the two dates.
        const QDate before = QDate::currentDate();
        bool closedAfterMainWindow = false;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            logIn(form, user, QStringLiteral("k123"));
            // Read after the press: the form must be hidden and its countdown stopped once the
            // main window opened.
            closedAfterMainWindow = !form.isVisible() && !form.Timer1->isActive();
        };
        run.run();
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(texts().join(" | ")));
        QCOMPARE(run.mainWindowUsers, QList<int>{7});
        QVERIFY(closedAfterMainWindow);

        const QString songiris = db_->scalar(QStringLiteral("select songiris from kullanicilar where id=7")).toString();
        // songiris must look like dd.MM.yyyy hh:mm:ss; only its date part is compared below.
        const auto match = QRegularExpression(QStringLiteral("^(\\d\\d\\.\\d\\d\\.\\d{4}) \\d\\d:\\d\\d:\\d\\d$")).match(songiris);
        QVERIFY2(match.hasMatch(), qPrintable(songiris));
        QVERIFY(match.captured(1) == TurkishFormat::shortDate(before)
                || match.captured(1) == TurkishFormat::shortDate(QDate::currentDate()));
        QCOMPARE(db_->scalar(QStringLiteral("select online from kullanicilar where id=7")).toInt(), 1);
        // The admin row, id 1, must be left unstamped.
        QVERIFY(db_->scalar(QStringLiteral("select songiris from kullanicilar where id=1")).isNull());
    }

    // A refused attempt also stops the countdown for good: the form stays open without a time limit.
    void refusedLogins_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "admin" << "yanlis";
        QTest::newRow("unknown user") << "yok" << "admin";
        // Quote characters in the name and password are refused like any other wrong login.
        QTest::newRow("quotes in the name") << "\" or \"1\"=\"1" << "\" or \"1\"=\"1";
        QTest::newRow("quotes in the password") << "admin" << "\" or \"1\"=\"1";
        QTest::newRow("empty") << "" << "";
        // The password is compared exactly, not by the table's collation.
        QTest::newRow("password in capitals") << "admin" << "ADMİN";
        QTest::newRow("password in Latin capitals") << "admin" << "ADMIN";
        QTest::newRow("password with a trailing blank") << "admin" << "admin ";
    }
    void refusedLogins()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        bool stillOpen = false, timerStopped = false, ended = true;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            logIn(form, user, password);
            stillOpen = form.isVisible();
            timerStopped = !form.Timer1->isActive();
            ended = ProgramEnd::ended();
        };
        run.run();
        QCOMPARE(texts(), QStringList{WrongLogin});
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Hata"));
        QVERIFY(run.mainWindowUsers.isEmpty());
        QVERIFY(stillOpen);
        QVERIFY(timerStopped);
        QVERIFY(!ended);
        // Neither songiris nor online is set on any user after a refusal.
        QVERIFY(db_->scalar(QStringLiteral("select count(*) from kullanicilar where songiris is not null or online=1")).toInt() == 0);
    }

    void theThirdPressEndsTheProgram_data()
    {
        QTest::addColumn<QString>("thirdPassword");
        QTest::newRow("right the third time") << "admin";
        QTest::newRow("wrong the third time") << "yine-yanlis";
    }
    void theThirdPressEndsTheProgram()
    {
        QFETCH(QString, thirdPassword);
        bool endedAfterTwo = true, endedAfterThird = false;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            // The first two wrong presses leave the program running. The third press ends it even
            // when its password is right.
            logIn(form, QStringLiteral("admin"), QStringLiteral("x1"));
            logIn(form, QStringLiteral("admin"), QStringLiteral("x2"));
            endedAfterTwo = ProgramEnd::ended();
            logIn(form, QStringLiteral("admin"), thirdPassword);
            endedAfterThird = ProgramEnd::ended();
        };
        run.run();
        QVERIFY(!endedAfterTwo);
        QVERIFY(endedAfterThird);
        QCOMPARE(texts(), QStringList({WrongLogin, WrongLogin,
                                       "Kullanıcı adı ve Şifrenizi 3 kere yanlış girdiniz. Program Kapatılacaktır."}));
        // The final message has a caption of its own, unlike the "Hata" caption of a single
        // refusal.
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("Giriş Hatası"));
        QVERIFY(run.mainWindowUsers.isEmpty());
        QVERIFY(db_->scalar(QStringLiteral("select songiris from kullanicilar where id=1")).isNull());
    }

    void theRememberBoxStoresTheLogin_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("clear") << false;
    }
    void theRememberBoxStoresTheLogin()
    {
        QFETCH(bool, ticked);
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            if (ticked)
                QTest::keyClick(control<QCheckBox>(form, "CheckBox1"), Qt::Key_Space);
            logIn(form, QStringLiteral("admin"), QStringLiteral("admin"));
        };
        run.run();
        QCOMPARE(run.mainWindowUsers, QList<int>{1});
        const IniFile ini = ws_.ini();
        // A default that no real value equals, so an absent key can be told apart from an empty
        // one.
        const QString absent = QStringLiteral("<yok>");
        QCOMPARE(ini.readString("Program", "kullanici", absent), ticked ? QStringLiteral("admin") : absent);
        QCOMPARE(ini.readString("Program", "sifre", absent), ticked ? QStringLiteral("admin") : absent);
        QCOMPARE(ini.readString("Program", "otomatikgiris", absent), ticked ? QStringLiteral("1") : absent);
    }

    // Nothing writes "0": a box cleared at a later login leaves the remembered login for the next start.
    void aClearedBoxKeepsTheRememberedLogin()
    {
        IniFile ini = ws_.ini();
        ini.writeString("Program", "otomatikgiris", "1");
        ini.writeString("Program", "kullanici", "eski");
        ini.writeString("Program", "sifre", "eski-sifre");
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            // The box starts ticked because otomatikgiris is 1 in the INI, so this space clears
            // it.
            QTest::keyClick(control<QCheckBox>(form, "CheckBox1"), Qt::Key_Space);
            logIn(form, QStringLiteral("admin"), QStringLiteral("admin"));
        };
        run.run();
        QCOMPARE(run.mainWindowUsers, QList<int>{1});
        // All three stored values stay as they were before the run.
        QCOMPARE(ini.readString("Program", "otomatikgiris"), QStringLiteral("1"));
        QCOMPARE(ini.readString("Program", "kullanici"), QStringLiteral("eski"));
        QCOMPARE(ini.readString("Program", "sifre"), QStringLiteral("eski-sifre"));
    }

    // With a remembered login the sixth tick presses "Giriş", unless the box was cleared by then.
    void theRememberedLoginRunsOnTheSixthTick_data()
    {
        QTest::addColumn<bool>("clearTheBox");
        QTest::newRow("box kept") << false;
        QTest::newRow("box cleared") << true;
    }
    void theRememberedLoginRunsOnTheSixthTick()
    {
        QFETCH(bool, clearTheBox);
        IniFile ini = ws_.ini();
        ini.writeString("Program", "otomatikgiris", "1");
        ini.writeString("Program", "kullanici", "admin");
        ini.writeString("Program", "sifre", "admin");
        bool filledIn = false;
        // Starts at -1, so the compare fails if the lambda never runs.
        qsizetype afterFive = -1;
        QString countAfterSix;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            filledIn = control<QCheckBox>(form, "CheckBox1")->isChecked()
                && control<QLineEdit>(form, "suiEdit1")->text() == QLatin1String("admin")
                && control<QLineEdit>(form, "suiMaskEdit1")->text() == QLatin1String("admin");
            if (clearTheBox)
                QTest::keyClick(control<QCheckBox>(form, "CheckBox1"), Qt::Key_Space);
            // After five ticks no login has happened yet.
            tick(form, 5);
            afterFive = run.mainWindowUsers.size();
            tick(form, 1);
            countAfterSix = indicator(form);
        };
        run.run();
        QVERIFY(filledIn);
        QCOMPARE(afterFive, 0);
        QCOMPARE(run.mainWindowUsers, clearTheBox ? QList<int>{} : QList<int>{1});
        // 50 minus six ticks gives 44 in both cases, so the sixth tick still counts down whether
        // or not it logs in.
        QCOMPARE(countAfterSix, QStringLiteral("44"));
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void theCountdownEndsTheProgramOnThe51stTick()
    {
        bool endedAfter50 = true, endedAfter51 = false, timerStopped = false;
        QString countAfter50;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            // Fifty ticks take the count from 50 to 0 without an end; the next tick ends the
            // program.
            tick(form, 50);
            endedAfter50 = ProgramEnd::ended();
            countAfter50 = indicator(form);
            tick(form, 1);
            endedAfter51 = ProgramEnd::ended();
            timerStopped = !form.Timer1->isActive();
        };
        run.run();
        QVERIFY(!endedAfter50);
        QCOMPARE(countAfter50, QStringLiteral("0"));
        QVERIFY(endedAfter51);
        QVERIFY(timerStopped);
        QCOMPARE(texts(), QStringList{"50 saniye içinde giriş yapmadınız. Program kapatılacaktır."});
    }

    // The login reconnects with the company picked in the grid; the server stays the start-up's.
    void theChosenCompanyIsConnected()
    {
        TestDb second(QStringLiteral("kulgiris2"));
        QVERIFY2(second.ok(), qPrintable(second.error()));
        second.exec(QStringLiteral("insert into kullanicilar (id, adsoyad, kulad, sifre, aktif, yetki) values (42, 'İkinci', 'ikinci', 'ik2', 1, 0)"));
        ws_.addCompany(QStringLiteral("İkinci Şirket"), QStringLiteral("2025"), second.name(), QVariant(), QVariant());
        QString database;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            auto* grid = control<DataGrid>(form, "DBAdvGrid1");
            // Row 1 is the company added here, since row 0 is the one from init().
            grid->setCurrentIndex(grid->model()->index(1, 0));
            logIn(form, QStringLiteral("ikinci"), QStringLiteral("ik2"));
            // Read inside the login, while the global data module is still connected to the chosen
            // company.
            database = dm->connection().databaseName();
        };
        run.run();
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(texts().join(" | ")));
        QCOMPARE(run.mainWindowUsers, QList<int>{42});
        QCOMPARE(database, second.name());
        QCOMPARE(second.scalar(QStringLiteral("select online from kullanicilar where id=42")).toInt(), 1);
    }

    void aFailedReconnectClosesTheForm()
    {
        // Same database as row 0, but with a root password the server refuses, so the reconnect
        // after the login fails.
        ws_.addCompany(QStringLiteral("Bozuk"), QStringLiteral("2025"), db_->name(), QStringLiteral("root"), QStringLiteral("yanlis-sifre"));
        bool closed = false, timerStopped = false;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            auto* grid = control<DataGrid>(form, "DBAdvGrid1");
            grid->setCurrentIndex(grid->model()->index(1, 0));
            logIn(form, QStringLiteral("admin"), QStringLiteral("admin"));
            closed = !form.isVisible();
            timerStopped = !form.Timer1->isActive();
        };
        run.run();
        QCOMPARE(texts(), QStringList({"Veritabanı Erişim sorunu",
                                       "Hata ile karşılaşıldı. Tervandel Bayiimiz İle Görüşünüz veya destek alınız"}));
        QVERIFY(closed);
        QVERIFY(timerStopped);
        QVERIFY(run.mainWindowUsers.isEmpty());
        // StartupRun counted at least one program end.
        QVERIFY(run.ends > 0);
    }

    void leavingTheForm_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("exit button") << "Xibutton2";
        QTest::newRow("picture") << "Image2";
        QTest::newRow("Esc") << "Esc";
    }
    void leavingTheForm()
    {
        QFETCH(QString, how);
        bool endedOrClosed = false;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            if (how == QLatin1String("Esc"))
                QTest::keyClick(control<QLineEdit>(form, "suiEdit1"), Qt::Key_Escape);
            else
                QTest::mouseClick(form.findChild<QWidget*>(how), Qt::LeftButton);
            // The buttons end the program at once; Esc closes the form, which ends the run.
            endedOrClosed = how == QLatin1String("Esc") ? !form.isVisible() : ProgramEnd::ended();
        };
        run.run();
        QVERIFY(endedOrClosed);
        QVERIFY(run.ends > 0);
        QVERIFY(run.mainWindowUsers.isEmpty());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void enterMovesToTheNextControl()
    {
        QStringList path;
        StartupRun run;
        run.login = [&](Tkulgiris& form) {
            control<QLineEdit>(form, "suiEdit1")->setFocus();
            for (int i = 0; i < 2; ++i) {
                // Each Return moves focus on, and the name of the control that gets it is
                // recorded.
                QTest::keyClick(form.focusWidget(), Qt::Key_Return);
                path << form.focusWidget()->objectName();
            }
        };
        run.run();
        QCOMPARE(path, QStringList({"suiMaskEdit1", "CheckBox1"}));
        QVERIFY(run.mainWindowUsers.isEmpty());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Shown over a company list that has emptied since the start: no countdown, and it says so.
    void showingWithoutCompanies()
    {
        // A second reset after init() empties the company list that init() filled.
        ws_.reset(TestServer::serverText());
        // The data module is made and put in the global dm by hand, since StartupRun is not used
        // here.
        const auto module = std::make_unique<Tdm>();
        dm = module.get();
        QVERIFY(CompanyList::open(Tdm::sirketconn));
        bool timerStopped = false;
        // The timer is read inside the handler because the form is shown only there. Rejected
        // closes the form.
        Dialogs::setModalHandler([&](QDialog& form) {
            timerStopped = !static_cast<Tkulgiris&>(form).Timer1->isActive();
            return int(QDialog::Rejected);
        });
        Tkulgiris form;
        Dialogs::execModal(form);
        QVERIFY(timerStopped);
        QCOMPARE(texts(), QStringList{"Tanımlı bir şirket bulunamadı. Bu nedenle Sistem oluşturulan veritabanı üzerinden çalışacaktır."});
    }

    // A folder where the settings file should be: the form says so and still shows.
    void unreadableSettingsAreReported()
    {
        QFile::remove(ws_.file(QStringLiteral("pelmora.ini")));
        // A folder at the INI file's path keeps the settings from being read as a file.
        QVERIFY(QDir().mkpath(ws_.file(QStringLiteral("pelmora.ini"))));
        const auto module = std::make_unique<Tdm>();
        dm = module.get();
        QVERIFY(CompanyList::open(Tdm::sirketconn));
        bool girisEnabled = false;
        Dialogs::setModalHandler([&](QDialog& form) {
            girisEnabled = control<QPushButton>(form, "Xibutton1")->isEnabled();
            return int(QDialog::Rejected);
        });
        Tkulgiris form;
        Dialogs::execModal(form);
        // The folder is removed after the form closes, so later tests get a normal INI path again.
        QDir(ws_.file(QStringLiteral("pelmora.ini"))).removeRecursively();
        QCOMPARE(texts(), QStringList{"Sistem ayarlarına erişilemedi"});
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Hata !"));
        QVERIFY(girisEnabled);
    }
};

QTEST_MAIN(KulgirisTest)
#include "tst_kulgiris.moc"
