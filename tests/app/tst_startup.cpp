/*
 * Drives the program's start (company list, database connection, login) through StartupRun against
 * a workstation folder that TestWorkstation rebuilds before each case. Dialogs are recorded
 * instead of shown. A case prepares the folder, runs the start once, then checks what StartupRun
 * counted: requests to end, the forms shown in order, and the users the main window opened for.
 * Dialogs::shown() is the list the checks read, and init clears it, so a case sees only its own
 * start. TestUser adds a server login for a case that must not connect as root.
 */
#include "app/formregistry.h"
#include "app/kulgiris.h"
#include "app/tdm.h"
#include "app/userkey.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "tests/support/testdb.h"
#include "tests/support/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using Button = QMessageBox::StandardButton;

namespace {
// True when any recorded dialog carries both this text and this caption; other dialogs from the
// same start do not matter.
bool wasShown(const QString& text, const QString& caption)
{
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.text == text && s.caption == caption)
            return true;
    return false;
}

// Whether a start may show the installation form depends on this name being registered in the
// build, so cases ask the registry rather than fix a count.
bool installationFormBuilt()
{
    return FormRegistry::instance().has(QStringLiteral("Tvtform"));
}

// Returns an empty string when the query fails or yields no row. MariaDB answers as user@host, so
// callers compare only the part before '@'.
QString currentUser()
{
    QSqlQuery q(dm->connection());
    return q.exec(QStringLiteral("select current_user()")) && q.next() ? q.value(0).toString() : QString();
}

// Types into the user and password fields by object name and clicks the button through QTest, so
// the form's own key and click handling runs.
void logIn(Tkulgiris& form, const QString& user, const QString& password)
{
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("suiEdit1")), user);
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("suiMaskEdit1")), password);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Xibutton1")), Qt::LeftButton);
}

// A MariaDB user of its own (users are server-wide), allowed on one database, dropped at the end.
class TestUser {
public:
    // The name joins the process id and a counter, e.g. process 4321 makes u4321_1 then u4321_2,
    // so runs sharing one server do not clash. The script runs with no database selected; its
    // outcome and error text are kept for ok() and error().
    TestUser(const QString& database, const QString& password)
        : name_(QStringLiteral("u%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter_))
    {
        const QString script = QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'; GRANT ALL ON `%3`.* TO '%1'@'%';")
                                   .arg(name_, password, database);
        ok_ = TestServer::runClient(QString(), script.toUtf8(), &error_);
    }
    // IF EXISTS lets the drop run the same way when the create failed; its result is not checked.
    ~TestUser() { TestServer::runClient(QString(), QStringLiteral("DROP USER IF EXISTS '%1'@'%';").arg(name_).toUtf8()); }
    const QString& name() const { return name_; }
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

private:
    static inline int counter_ = 0;
    QString name_;
    bool ok_ = false;
    QString error_;
};
}

class StartupTest : public QObject {
    Q_OBJECT
    TestWorkstation ws_;

private slots:
    void initTestCase() { Dialogs::setTestMode(true); }

    // Each case starts with no recorded dialogs, no recorded end and a fresh workstation pointed
    // at the test server.
    void init()
    {
        Dialogs::reset();
        ProgramEnd::reset();
        ws_.reset(TestServer::serverText());
    }

    void aMissingCompanyListEndsTheProgram()
    {
        // With the company list gone, the start must stop before any form; the last check proves
        // it does not make a new, empty list.
        QFile::remove(ws_.file(QStringLiteral("tervandel.mdb")));
        StartupRun run;
        run.run();
        QVERIFY(wasShown(QStringLiteral("Şirketlere ait veritabanına erişim sağlanamadı, lütfen satıcınız ile görüşünüz."),
                         QStringLiteral("Şirket Veritabanı hatası")));
        QVERIFY(run.ends > 0);
        QVERIFY(run.formsShown.isEmpty());
        QVERIFY2(!QFileInfo::exists(ws_.file(QStringLiteral("tervandel.mdb"))), "the list must not be created");
    }

    void anEmptyCompanyListEndsWhateverTheAnswer_data()
    {
        QTest::addColumn<Button>("answer");
        QTest::newRow("Evet") << QMessageBox::Yes;
        QTest::newRow("Hayır") << QMessageBox::No;
    }
    void anEmptyCompanyListEndsWhateverTheAnswer()
    {
        QFETCH(Button, answer);
        // After init the workstation has no company, so the start asks its question; answerNext
        // gives the reply the recorded dialog returns.
        Dialogs::answerNext(answer);
        StartupRun run;
        run.run();
        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Dialogs::Kind::Question);
        QCOMPARE(shown[0].text, QStringLiteral("Veritabanınızda Herhangi bir şirket kaydına ulaşılamadı."));
        QCOMPARE(shown[0].caption, QStringLiteral("HATALI!!"));
        QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(run.ends > 0);
        QVERIFY(run.formsShown.isEmpty());   // no login, and no installation form either
    }

    void aRefusedConnectionEndsTheProgram()
    {
        TestDb db(QStringLiteral("startfail"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ws_.addCompany(QStringLiteral("Deneme"), QStringLiteral("2024"), db.name(), QStringLiteral("root"),
                       QStringLiteral("yanlis-sifre"));
        StartupRun run;
        run.run();
        QVERIFY(wasShown(QStringLiteral("Veritabanı Erişim Hatası, Lütfen Kurulum Bilgilerinizi Kontrol Ediniz."),
                         QStringLiteral("Hata !")));
        QVERIFY(run.ends > 0);
        // The installation form is offered (once it is built); the login is not.
        QCOMPARE(run.formsShown.size(), installationFormBuilt() ? 1 : 0);
        QVERIFY(!run.formsShown.contains(QStringLiteral("Tkulgiris")));
    }

    // Null kul_adi means root; a Null password is empty. The server comes from Baglanti/ip.
    void aNullUserConnectsAsRoot()
    {
        TestDb db(QStringLiteral("startroot"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ws_.addCompany(QStringLiteral("Deneme"), QStringLiteral("2024"), db.name(), QVariant(), QVariant());
        QString userAtLogin;
        StartupRun run;
        // Runs while the login form is up: it records which server login the start used, then logs
        // in so the start goes on to the main form.
        run.login = [&](Tkulgiris& form) {
            userAtLogin = currentUser();
            logIn(form, QStringLiteral("admin"), QStringLiteral("admin"));
        };
        run.run();
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        QCOMPARE(userAtLogin.section(QLatin1Char('@'), 0, 0), QStringLiteral("root"));
        QCOMPARE(run.formsShown, QStringList({QStringLiteral("Tkulgiris"), QStringLiteral("Tanaekranform")}));
        QCOMPARE(run.mainWindowUsers, QList<int>{1});
    }

    void theFirstCompanysLoginIsUsed()
    {
        TestDb first(QStringLiteral("startfirst"));
        TestDb second(QStringLiteral("startsecond"));
        QVERIFY2(first.ok() && second.ok(), qPrintable(first.error() + second.error()));
        // The second company has no login and would connect as root, so only the first company's
        // own user can give the expected name.
        TestUser user(first.name(), QStringLiteral("Gizli-1"));
        QVERIFY2(user.ok(), qPrintable(user.error()));
        ws_.addCompany(QStringLiteral("Birinci"), QStringLiteral("2024"), first.name(), user.name(), QStringLiteral("Gizli-1"));
        ws_.addCompany(QStringLiteral("İkinci"), QStringLiteral("2024"), second.name(), QVariant(), QVariant());
        QString userAtLogin, databaseAtLogin, serverAtLogin;
        StartupRun run;
        run.login = [&](Tkulgiris&) {
            userAtLogin = currentUser();
            databaseAtLogin = dm->connection().databaseName();
            serverAtLogin = dm->myLogin.server;
        };
        run.run();
        QCOMPARE(userAtLogin.section(QLatin1Char('@'), 0, 0), user.name());
        QCOMPARE(databaseAtLogin, first.name());
        QCOMPARE(serverAtLogin, TestServer::serverText());
    }

    // The key cannot be written (a folder stands where its file goes): say so and go on to the login.
    void anUnwritableUserKeyIsReportedAndTheLoginFollows()
    {
        TestDb db(QStringLiteral("startkey"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ws_.addCompany(QStringLiteral("Deneme"), QStringLiteral("2024"), db.name(), QVariant(), QVariant());
        const QString keyFile = UserKey::open()->fileName();
        QFile::remove(keyFile);
        QVERIFY(QDir().mkpath(keyFile));
        StartupRun run;
        run.run();
        // The folder is removed before the checks, because a failing QVERIFY returns at once and
        // would leave it for later cases.
        QDir(keyFile).removeRecursively();
        QVERIFY(wasShown(QStringLiteral("Kurulum Bilgilerinize Ulaşılamıyor. Lütfen Şirket Kurulumunuzu Tamamlayınız "),
                         QStringLiteral("Hata !")));
        QCOMPARE(run.formsShown.size(), installationFormBuilt() ? 2 : 1);
        QCOMPARE(run.formsShown.last(), QStringLiteral("Tkulgiris"));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
