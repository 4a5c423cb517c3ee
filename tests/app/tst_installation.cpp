/*
 * Checks the installer against a live database server. The tests fold company codes into database
 * names, check the shape of the random password, and run a full installation that writes the
 * settings file, the per-user key, the company list row, the database and an account on two hosts.
 * They also run refusals that must leave all of these untouched, a refused GRANT that must take
 * back the new user, a failed workstation connection that must end the program, and the separate
 * command-line tool for the demo company. init() gives each test a fresh temporary program folder,
 * an empty company list and an empty per-user key. freshInput() makes tagged names and records
 * them, so cleanup() can drop them from the shared server. The helpers open their own named
 * connections, so they read server state apart from the code under test.
 */
#include "app/companylist.h"
#include "app/installation.h"
#include "app/userkey.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/mysqlconnection.h"
#include "platform/programend.h"
#include "platform/programfolder.h"
#include "platform/turkishformats.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString kFailed = QStringLiteral("İşleminizde bir hata oluştu. Lütfen Tervandel Yazılım ile irtibata geçiniz");
const QString kSuccess = QStringLiteral("İşleminiz başarı ile gerçekleştirildi. Programı yeniden başlatmanız gereklidir");

QString md5(const QString& s)
{
    // toHex gives lower-case hex of the UTF-8 bytes, which is the form the tests expect in the INI
    // user and pass values.
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A query on the server as root, outside any company database.
QVariant serverScalar(const QString& sql, const QVariantMap& params = {})
{
    // The connection named "probe" is left open after each call. anInstallationWritesEveryValue
    // later reads grants through it by name, and cleanup() removes it with all the others.
    const QString conn = QStringLiteral("probe");
    QString error;
    if (!MysqlConnection::open(conn, {TestServer::serverText(), QStringLiteral("mysql"), QStringLiteral("root"), {}}, &error))
        throw std::runtime_error(error.toStdString());
    // Passing false means the connection is not reopened here; the open above has already made it.
    QSqlQuery q(QSqlDatabase::database(conn, false));
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    // Only the first column of the first row is returned. An empty result gives an invalid
    // QVariant, which toInt() turns into 0.
    return q.next() ? q.value(0) : QVariant();
}

bool databaseExists(const QString& name)
{
    // A schema name is unique on the server, so the count is 0 or 1.
    return serverScalar(QStringLiteral("select count(*) from information_schema.schemata where schema_name=:n"),
                        {{QStringLiteral("n"), name}}).toInt() == 1;
}

int userCount(const QString& user)
{
    // Every host row counts, so a user defined at both '%' and 'localhost' gives 2.
    return serverScalar(QStringLiteral("select count(*) from mysql.user where User=:u"), {{QStringLiteral("u"), user}})
        .toInt();
}

bool canLogIn(const QString& user, const QString& password, const QString& database)
{
    // One connection name per user keeps checks for different users apart. It is closed whether or
    // not the open succeeded, and only the result of the open is returned.
    const QString conn = QStringLiteral("login_") + user;
    const bool ok = MysqlConnection::open(conn, {TestServer::serverText(), database, user, password});
    MysqlConnection::close(conn);
    return ok;
}

QList<QVariantMap> sirketRows()
{
    QList<QVariantMap> rows;
    QString error;
    const QString conn = QStringLiteral("list_probe");
    if (!CompanyList::open(conn, &error))
        throw std::runtime_error(error.toStdString());
    {
        QSqlQuery q(QSqlDatabase::database(conn, false));
        q.exec(QStringLiteral("select * from sirket order by id"));
        while (q.next()) {
            QVariantMap row;
            // Each row is keyed by column name, so tests read fields such as "firma" without
            // depending on column order.
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
            rows << row;
        }
    }
    // The connection is removed on every call, so the next call reopens the list file of whatever
    // folder ProgramFolder points at by then.
    QSqlDatabase::removeDatabase(conn);
    return rows;
}

QString ini(const QString& key)
{
    // The file is read from the folder ProgramFolder currently points at, and several tests move
    // that folder to a temporary directory.
    return IniFile(ProgramFolder::file(QStringLiteral("pelmora.ini"))).readString(QStringLiteral("Baglanti"), key);
}

QStringList texts(const QList<Dialogs::Shown>& shown)
{
    QStringList out;
    for (const Dialogs::Shown& s : shown)
        out << s.text;
    return out;
}

// There is one value per data row of aRefusedInstallationWritesNothing. The metatype declaration
// below lets a QTest column carry it.
enum class Refusal { Duplicate, BadCode, LongCode, BadUser, DatabaseExists, UserExists, RootRefused, NoTemplate };
}
Q_DECLARE_METATYPE(Refusal)

class InstallationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder_;
    // Progress lines collected by notifier(), in the order the installer reports them; cleared in
    // init().
    QStringList progress_;
    QStringList databases_;   // server-wide names this test made, dropped in cleanup()
    // Database users made by this test; cleanup() drops each one at both '%' and 'localhost'.
    QStringList users_;
    // Counts calls to the ProgramEnd handler set in init(), which replaces a real end of the
    // program.
    int ended_ = 0;
    // This counter is never reset, so names stay distinct across test functions and data rows
    // within one process.
    int serial_ = 0;

    Installation::Notifier notifier()
    {
        // Only the first callback is given and records each progress line; the second is left
        // empty.
        return {[this](const QString& line) { progress_ << line; }, {}};
    }

    // Names unique to this process and call: databases and users are server-wide.
    InstallationInput freshInput()
    {
        // For example, with pid 4321 on the third call the tag is "4321x3", which gives company
        // code "Kur4321x3" and database user "ku4321x3".
        const QString tag = QStringLiteral("%1x%2").arg(QCoreApplication::applicationPid()).arg(++serial_);
        InstallationInput in;
        in.server = TestServer::serverText();
        in.rootUser = QStringLiteral("root");
        in.templatePath = TestDb::templatePath();
        in.companyCode = QStringLiteral("Kur") + tag;
        in.period = QStringLiteral("2019");
        in.dbUser = QStringLiteral("ku") + tag;
        in.dbPassword = QStringLiteral("admin");
        in.companyName = QStringLiteral("Çiçek Ltd. Şti.");
        in.contact = QStringLiteral("Ayşe Işık");
        // The names are recorded before any installation runs, so cleanup() drops them even when a
        // check fails midway.
        databases_ << Installation::databaseName(in.companyCode, in.period);
        users_ << in.dbUser;
        return in;
    }

private slots:
    void init()
    {
        Dialogs::setTestMode(true);
        Dialogs::reset();
        ProgramEnd::reset();
        // The program end is counted here instead of happening, so a test can see that an end was
        // asked for and still go on checking.
        ProgramEnd::setHandler([this] { ++ended_; });
        ended_ = 0;
        progress_.clear();
        // Replacing the pointer deletes the previous test's temporary folder, and ProgramFolder is
        // then pointed at the new one.
        folder_ = std::make_unique<QTemporaryDir>();
        ProgramFolder::setForTests(folder_->path());
        QString error;
        // An empty company list means sirketRows() counts only the rows this test writes.
        QVERIFY2(CompanyList::create(CompanyList::path(), &error), qPrintable(error));
        UserKey::open()->clear();
    }

    void cleanup()
    {
        // One batch for all names; IF EXISTS keeps names from refused installations, which created
        // nothing, from failing the batch.
        QByteArray sql;
        for (const QString& db : std::as_const(databases_))
            sql += "DROP DATABASE IF EXISTS `" + db.toUtf8() + "`;";
        for (const QString& u : std::as_const(users_))
            sql += "DROP USER IF EXISTS '" + u.toUtf8() + "'@'%'; DROP USER IF EXISTS '" + u.toUtf8() + "'@'localhost';";
        if (!sql.isEmpty())
            TestServer::runClient({}, sql);
        databases_.clear();
        users_.clear();
        // Every named connection, "probe" included, is removed, so the next test opens against its
        // own folder and server state.
        for (const QString& c : QSqlDatabase::connectionNames())
            QSqlDatabase::removeDatabase(c);
    }

    void databaseNameFoldsTheCompanyCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("name");
        QTest::newRow("Şirket") << QStringLiteral("Şirket") << QStringLiteral("2018") << QStringLiteral("Sirket_2018");
        QTest::newRow("Çiçek") << QStringLiteral("Çiçek") << QStringLiteral("2018") << QStringLiteral("Cicek_2018");
        // Each Turkish letter, lower and upper case, maps to its plain Latin letter, and "_" plus
        // the period follows.
        QTest::newRow("all twelve") << QStringLiteral("ÇĞÖÜİŞçğöüış") << QStringLiteral("2023")
                                    << QStringLiteral("CGOUIScgouis_2023");
    }

    void databaseNameFoldsTheCompanyCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, period);
        QTEST(Installation::databaseName(code, period), "name");
    }

    void theRandomPasswordIsEightLetters()
    {
        // The expression is static, so it is compiled once for all fifty draws.
        static const QRegularExpression eightLetters(QStringLiteral("^[A-Za-z]{8}$"));
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString p = Installation::randomPassword();
            QVERIFY2(eightLetters.match(p).hasMatch(), qPrintable(p));
            seen.insert(p);
        }
        // More than 40 distinct values in 50 draws allows a few repeats but fails a generator that
        // returns one value or only a few.
        QVERIFY(seen.size() > 40);
    }

    void anInstallationWritesEveryValue()
    {
        const InstallationInput in = freshInput();
        const QString code = in.companyCode;
        const QString dbName = Installation::databaseName(code, in.period);
        // Taking the start a second early keeps the range check below passing when the stored time
        // has been rounded down to whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        Installation installation(notifier());
        QCOMPARE(installation.install(in), Installation::Result::Installed);

        // The list is compared in full, so a reordered, missing or extra progress step fails:
        // company data first, then the database, then the database user.
        QCOMPARE(progress_, (QStringList{QStringLiteral("Verileriniz Sisteme Kaydediliyor"),
                                         QStringLiteral("Veriler Sisteme kaydedildi."),
                                         QStringLiteral("Veritabanı Oluşturuluyor"),
                                         QStringLiteral("Veritabanı Oluşturuldu."),
                                         QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlanıyor."),
                                         QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlandı..")}));
        // The success message comes first, then the message that the template was loaded.
        QCOMPARE(texts(Dialogs::shown()), (QStringList{kSuccess, QStringLiteral("Yedek Başarı İle Yüklendi.")}));

        QCOMPARE(ini(QStringLiteral("ip")), TestServer::serverText());
        QCOMPARE(ini(QStringLiteral("db")), dbName);
        // The INI keeps the database user as its MD5 hex, while the per-user key below keeps it in
        // plain text.
        QCOMPARE(ini(QStringLiteral("user")), md5(in.dbUser));
        QCOMPARE(ini(QStringLiteral("pass")), QStringLiteral("21232f297a57a5a743894a0e4a801fc3"));   // MD5 of "admin"

        QCOMPARE(UserKey::read(QStringLiteral("Program")).toString(), QStringLiteral("Pelmora Cari"));
        QCOMPARE(UserKey::read(QStringLiteral("User")).toString(), in.dbUser);
        QCOMPARE(UserKey::read(QStringLiteral("Pass")).toString(), QStringLiteral("admin"));
        const QDateTime kurulum = UserKey::read(QStringLiteral("kurulum")).toDateTime();
        QVERIFY(kurulum >= before && kurulum <= QDateTime::currentDateTime());

        const QList<QVariantMap> rows = sirketRows();
        QCOMPARE(rows.size(), 1);
        const QVariantMap& row = rows.first();
        QCOMPARE(row.value("firma").toString(), QStringLiteral("Çiçek Ltd. Şti."));
        QCOMPARE(row.value("yetkili").toString(), QStringLiteral("Ayşe Işık"));
        QCOMPARE(row.value("sirketkodu").toString(), code);
        QCOMPARE(row.value("tarih").toString(), TurkishFormat::shortDate(QDate::currentDate()));
        QCOMPARE(row.value("donem").toString(), QStringLiteral("2019"));
        QCOMPARE(row.value("vtadi").toString(), dbName);
        QCOMPARE(row.value("kul_adi").toString(), in.dbUser);
        QCOMPARE(row.value("sifre").toString(), QStringLiteral("admin"));

        // The database must be created with the Turkish collation named here.
        QCOMPARE(serverScalar(QStringLiteral("select default_collation_name from information_schema.schemata"
                                             " where schema_name=:n"), {{QStringLiteral("n"), dbName}}).toString(),
                 QStringLiteral("utf8mb4_turkish_ci"));
        // More than 30 tables shows that the template was loaded into the database, not just that
        // an empty database was created.
        QVERIFY(serverScalar(QStringLiteral("select count(*) from information_schema.tables where table_schema=:n"),
                             {{QStringLiteral("n"), dbName}}).toInt() > 30);
        // The template brings exactly one 'admin' row in kullanicilar.
        QCOMPARE(serverScalar(QStringLiteral("select count(*) from `%1`.kullanicilar where kulad='admin'").arg(dbName))
                     .toInt(), 1);

        // Both accounts, with every privilege; "%" over TCP, "localhost" over the socket.
        for (const QString& host : {QStringLiteral("%"), QStringLiteral("localhost")}) {
            // With the default open=true this reuses the "probe" connection left open by
            // serverScalar().
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("probe")));
            QVERIFY(q.exec(QStringLiteral("show grants for '%1'@'%2'").arg(in.dbUser, host)));
            QVERIFY(q.next());
            // Only the first grant line is read, and it must grant every privilege on every
            // database.
            QVERIFY2(q.value(0).toString().startsWith(QStringLiteral("GRANT ALL PRIVILEGES ON *.*")),
                     qPrintable(q.value(0).toString()));
        }
        // This login goes over TCP and so matches the '%' account. The client process below uses
        // the socket, which matches 'localhost'.
        QVERIFY(canLogIn(in.dbUser, QStringLiteral("admin"), dbName));
        QProcess socketLogin;
        socketLogin.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"),
                                                      QStringLiteral("--socket=") + TestServer::socket(),
                                                      QStringLiteral("--user=") + in.dbUser, QStringLiteral("--password=admin"),
                                                      QStringLiteral("--execute=select 1"), dbName});
        // A 30-second limit for the client process. Its standard error is shown if the login or
        // the query fails.
        QVERIFY(socketLogin.waitForFinished(30000));
        QVERIFY2(socketLogin.exitCode() == 0, socketLogin.readAllStandardError().constData());
    }

    // Each check runs before anything is written: no INI values, no per-user key, no list row, nothing
    // new on the server.
    void aRefusedInstallationWritesNothing_data()
    {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("shownText");
        QTest::newRow("same code and period")
            << Refusal::Duplicate
            << QStringLiteral("Şirket kodu ve dönem başka bir firma ile eşleşmiştir. Lütfen Şirket kodunuzu değiştiriniz.");
        QTest::newRow("code with a dash") << Refusal::BadCode << QStringLiteral("Şirket kodu yalnızca");
        QTest::newRow("code of 60 letters") << Refusal::LongCode << QStringLiteral("en fazla 59 karakter");
        QTest::newRow("user with a blank") << Refusal::BadUser << QStringLiteral("Veritabanı kullanıcı adı yalnızca");
        QTest::newRow("database exists") << Refusal::DatabaseExists << QStringLiteral("veritabanı sunucuda zaten var");
        QTest::newRow("user exists") << Refusal::UserExists << QStringLiteral("veritabanı kullanıcısı sunucuda zaten tanımlı");
        QTest::newRow("wrong root password") << Refusal::RootRefused << QStringLiteral("Access denied");
        QTest::newRow("template missing") << Refusal::NoTemplate << QStringLiteral("Veritabanı şablonu okunamadı");
    }

    void aRefusedInstallationWritesNothing()
    {
        QFETCH(Refusal, refusal);
        QFETCH(QString, shownText);
        // Every case starts from valid input and changes one thing, so exactly one check refuses.
        InstallationInput in = freshInput();
        int rowsBefore = 0;
        switch (refusal) {
        case Refusal::Duplicate: {
            Installation other;
            // A workstation connection registers a company with the same folded code and period.
            // The settings, key, dialogs and progress it produced are then wiped, so only the
            // refused installation's effects are checked.
            WorkstationInput earlier{TestServer::serverText(), Installation::foldCompanyCode(in.companyCode),
                                     QStringLiteral("root"), {}, QStringLiteral("Eski Firma"), {}, in.period};
            QVERIFY(other.connectWorkstation(earlier));
            QFile::remove(ProgramFolder::file(QStringLiteral("pelmora.ini")));
            UserKey::open()->clear();
            Dialogs::clearShown();
            progress_.clear();
            // The earlier company's row stays in the list, so one row is expected afterwards.
            rowsBefore = 1;
            break;
        }
        case Refusal::BadCode: in.companyCode += QStringLiteral("-b"); break;
        // 60 letters is one more than the limit of 59 that the message names.
        case Refusal::LongCode: in.companyCode = QString(60, QLatin1Char('a')); break;
        case Refusal::BadUser: in.dbUser += QStringLiteral(" x"); break;
        case Refusal::DatabaseExists:
            // The database is made in advance under the name the installation would use. cleanup()
            // drops it because freshInput() recorded the name.
            QVERIFY(TestServer::runClient({}, "CREATE DATABASE `" + Installation::databaseName(in.companyCode, in.period).toUtf8() + "`;"));
            break;
        case Refusal::UserExists:
            // An account at 'localhost' alone is enough for the installation to find the user
            // already defined.
            QVERIFY(TestServer::runClient({}, "CREATE USER '" + in.dbUser.toUtf8() + "'@'localhost';"));
            break;
        case Refusal::RootRefused: in.rootPassword = QStringLiteral("yanlis"); break;
        // This path is inside the temporary folder but is never created.
        case Refusal::NoTemplate: in.templatePath = folder_->filePath(QStringLiteral("yok.sql")); break;
        }

        Installation installation(notifier());
        QCOMPARE(installation.install(in), Installation::Result::Refused);
        const QList<Dialogs::Shown> shown = Dialogs::shown();
        // Exactly one message is shown, the refusal itself, with no success or failure message
        // after it.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(shownText), qPrintable(shown.first().text));
        QVERIFY(progress_.isEmpty());
        QVERIFY(!QFile::exists(ProgramFolder::file(QStringLiteral("pelmora.ini"))));
        QVERIFY(UserKey::open()->allKeys().isEmpty());
        QCOMPARE(sirketRows().size(), rowsBefore);
        // The database exists afterwards only in the case where the test made it.
        QCOMPARE(databaseExists(Installation::databaseName(in.companyCode, in.period)),
                 refusal == Refusal::DatabaseExists);
        // The one account in the UserExists case is the one made at 'localhost' above.
        QCOMPARE(userCount(in.dbUser), refusal == Refusal::UserExists ? 1 : 0);
    }

    // An administrator that may create databases and users but not grant: the database user is made,
    // its GRANT is refused, and the user goes with the database, so a second try is not refused for it.
    void aRefusedGrantTakesBackTheNewUser()
    {
        const QString admin = QStringLiteral("kurucu%1").arg(QCoreApplication::applicationPid());
        users_ << admin;
        // The account may create databases and users but lacks GRANT OPTION. The installation
        // therefore gets as far as creating the user and then fails at the grant.
        QVERIFY(TestServer::runClient({}, QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'kur-1';"
                                                         " GRANT CREATE, DROP, SELECT, CREATE USER ON *.* TO '%1'@'%';")
                                              .arg(admin).toUtf8()));
        InstallationInput in = freshInput();
        in.rootUser = admin;
        in.rootPassword = QStringLiteral("kur-1");

        Installation installation(notifier());
        // The result is Failed, not Refused: the checks before writing pass, and the error comes
        // while writing.
        QCOMPARE(installation.install(in), Installation::Result::Failed);
        const QStringList shown = texts(Dialogs::shown());
        // Two messages are expected: the server's denial text, then the general failure message.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.first().contains(QStringLiteral("denied")), qPrintable(shown.first()));
        QCOMPARE(shown.last(), kFailed);
        // The database, the new user and the company list row must all be gone afterwards.
        QVERIFY(!databaseExists(Installation::databaseName(in.companyCode, in.period)));
        QCOMPARE(userCount(in.dbUser), 0);
        QVERIFY(sirketRows().isEmpty());
    }

    void aRefusedWorkstationConnectionEndsTheProgram()
    {
        Installation installation(notifier());
        // Root with a wrong password, so the workstation connection cannot reach the server.
        const WorkstationInput in{TestServer::serverText(), QStringLiteral("Bir_2018"), QStringLiteral("root"),
                                  QStringLiteral("yanlis"), QStringLiteral("Firma"), {}, QStringLiteral("2018")};
        QVERIFY(!installation.connectWorkstation(in));
        QCOMPARE(texts(Dialogs::shown()),
                 QStringList{QStringLiteral("Veriler Sisteme kaydedilirken hata ile karşılaşıldı. tekrar deneyiniz.")});
        // The handler from init() counted exactly one program end.
        QCOMPARE(ended_, 1);
        QVERIFY(sirketRows().isEmpty());
        QCOMPARE(ini(QStringLiteral("db")), QStringLiteral("Bir_2018"));   // written before the connection is tried
    }

    // The companion that scripts/run calls: installs the demo company once, does nothing while the list
    // has a row, and only registers a DEMO database that is already on the server.
    void theDemoToolInstallsOnceAndRegistersAgain()
    {
        // The demo names do not carry the process tag, only the current year, so runs of the tool
        // share them.
        const QString demo = QStringLiteral("DEMO_%1").arg(QDate::currentDate().year());
        databases_ << demo;
        users_ << QStringLiteral("pelmora_demo");
        // The names are dropped first, in case an earlier run left them. They are added again
        // because cleanup() empties the lists, and the end-of-test cleanup needs them.
        cleanup();
        databases_ << demo;
        users_ << QStringLiteral("pelmora_demo");

        // Runs the built tool with a two-minute limit. Its standard error is logged when the exit
        // code is not 0.
        const auto run = [](const QString& programDir) {
            QProcess p;
            p.start(QStringLiteral(PELMORA_BUILT_PROGRAM_DIR) + QStringLiteral("/pelmora-kurulum"),
                    {QStringLiteral("--server"), TestServer::serverText(), QStringLiteral("--root-user"),
                     QStringLiteral("root"), QStringLiteral("--program-dir"), programDir});
            p.waitForFinished(120000);
            if (p.exitCode() != 0)
                qWarning("%s", p.readAllStandardError().constData());
            return p.exitCode();
        };
        // Sets up a program folder in the layout the tool expects: the template under yedekler and
        // an empty company list file.
        const auto prepare = [](const QString& dir) {
            QDir().mkpath(dir + QStringLiteral("/yedekler"));
            QFile::copy(TestDb::templatePath(), dir + QStringLiteral("/yedekler/tervandelyazilimvt.sql"));
            return CompanyList::create(dir + QStringLiteral("/tervandel.mdb"));
        };
        QTemporaryDir first;
        QVERIFY(prepare(first.path()));
        // Pointing ProgramFolder here makes sirketRows() and ini() read this folder's files.
        ProgramFolder::setForTests(first.path());

        QCOMPARE(run(first.path()), 0);
        QList<QVariantMap> rows = sirketRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("sirketkodu").toString(), QStringLiteral("DEMO"));
        QCOMPARE(rows.first().value("firma").toString(), QStringLiteral("Demo Şirketi"));
        QCOMPARE(rows.first().value("donem").toString(), QString::number(QDate::currentDate().year()));
        QCOMPARE(rows.first().value("kul_adi").toString(), QStringLiteral("pelmora_demo"));
        // The tool makes the demo password itself, so it is read back from the row and used for
        // the login check.
        const QString firstPassword = rows.first().value("sifre").toString();
        QVERIFY(canLogIn(QStringLiteral("pelmora_demo"), firstPassword, demo));
        QCOMPARE(ini(QStringLiteral("ip")), TestServer::serverText());
        QCOMPARE(ini(QStringLiteral("db")), demo);
        // A marker row that the second registration must keep, which shows whether the template
        // was loaded again.
        serverScalar(QStringLiteral("insert into `%1`.kullanicilar (kulad) values ('isaret')").arg(demo));

        QCOMPARE(run(first.path()), 0);   // the list has a row: nothing happens
        QCOMPARE(sirketRows().size(), 1);

        QTemporaryDir second;
        QVERIFY(prepare(second.path()));
        ProgramFolder::setForTests(second.path());
        // A new folder with an empty list while the demo database is still on the server: the tool
        // only adds the row.
        QCOMPARE(run(second.path()), 0);
        rows = sirketRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("vtadi").toString(), demo);
        QVERIFY(canLogIn(QStringLiteral("pelmora_demo"), rows.first().value("sifre").toString(), demo));
        QCOMPARE(serverScalar(QStringLiteral("select count(*) from `%1`.kullanicilar where kulad='isaret'").arg(demo))
                     .toInt(), 1);   // registered again, not replayed
        QCOMPARE(ini(QStringLiteral("db")), demo);
        // ProgramFolder goes back to init()'s folder, because both temporary folders are deleted
        // when this function returns.
        ProgramFolder::setForTests(folder_->path());
    }

    // The administrator's password reaches the tool on standard input or in the environment, never as an
    // argument every user of the machine could read; the test server's root has none.
    void theDemoToolTakesNoPasswordArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("environment");   // PELMORA_ROOT_PASSWORD, "-" for unset
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("companies");
        // Given as an argument, even the empty root password is refused with exit code 1.
        QTest::newRow("as an argument: refused") << QStringList{"--root-password", ""} << QByteArray() << "-" << 1 << 0;
        QTest::newRow("wrong, on standard input") << QStringList{"--root-password-stdin"} << QByteArray("yanlis\n") << "-" << 1 << 0;
        QTest::newRow("wrong, in the environment") << QStringList{} << QByteArray() << "yanlis" << 1 << 0;
        // The empty line on standard input is the right password and wins over the wrong value in
        // the environment.
        QTest::newRow("standard input before the environment") << QStringList{"--root-password-stdin"} << QByteArray("\n")
                                                              << "yanlis" << 0 << 1;
        // Set but empty, the environment value is the right password.
        QTest::newRow("right, in the environment") << QStringList{} << QByteArray() << "" << 0 << 1;
    }
    void theDemoToolTakesNoPasswordArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, environment);
        QFETCH(int, exitCode);
        QFETCH(int, companies);
        const QString demo = QStringLiteral("DEMO_%1").arg(QDate::currentDate().year());
        databases_ << demo;
        users_ << QStringLiteral("pelmora_demo");
        // As in the previous test, leftovers of the shared demo names are dropped and the names
        // are then recorded again for the final cleanup.
        cleanup();
        databases_ << demo;
        users_ << QStringLiteral("pelmora_demo");

        QTemporaryDir dir;
        QDir().mkpath(dir.path() + QStringLiteral("/yedekler"));
        QVERIFY(QFile::copy(TestDb::templatePath(), dir.path() + QStringLiteral("/yedekler/tervandelyazilimvt.sql")));
        QVERIFY(CompanyList::create(dir.path() + QStringLiteral("/tervandel.mdb")));
        ProgramFolder::setForTests(dir.path());

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The inherited value is removed, so a password set outside the test cannot change the
        // outcome; "-" rows leave it unset.
        env.remove(QStringLiteral("PELMORA_ROOT_PASSWORD"));
        if (environment != QLatin1String("-"))
            env.insert(QStringLiteral("PELMORA_ROOT_PASSWORD"), environment);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PELMORA_BUILT_PROGRAM_DIR) + QStringLiteral("/pelmora-kurulum"),
                QStringList{QStringLiteral("--server"), TestServer::serverText(), QStringLiteral("--root-user"), QStringLiteral("root"),
                            QStringLiteral("--program-dir"), dir.path()}
                    + arguments);
        QVERIFY(p.waitForStarted());
        p.write(input);
        // Closing the write channel gives the tool end of input after the data, so a read from
        // standard input does not wait.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), exitCode);
        // No row for a refused run shows that a refused password wrote nothing to the company
        // list.
        QCOMPARE(sirketRows().size(), companies);
        ProgramFolder::setForTests(folder_->path());
    }
};

QTEST_GUILESS_MAIN(InstallationTest)
#include "tst_installation.moc"
