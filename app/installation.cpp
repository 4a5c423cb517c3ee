/*
 * Carries out a company installation against the database server and the company list, without
 * touching widgets. install and registerExisting first run checkBeforeWriting, then store the
 * per-user key and the workstation file. They then connect as root to the server address read back
 * from that file, create or renew the database user and add the company list row. install also
 * creates the database and replays the template into it, recording each creation so undo can take
 * it back on failure. connectWorkstation skips those checks and only records an existing database.
 * Each instance numbers its two connection names, and the destructor closes and removes both.
 */
#include "app/installation.h"

#include "app/companylist.h"
#include "app/conversions.h"
#include "app/userkey.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/dump.h"
#include "platform/mysqlconnection.h"
#include "platform/programend.h"
#include "platform/programfolder.h"
#include "platform/turkishformats.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace {
// Section of the workstation file that holds the connection values written and read below.
const QString kIniSection = QStringLiteral("Baglanti");
const QString kFailed = QStringLiteral("İşleminizde bir hata oluştu. Lütfen Tervandel Yazılım ile irtibata geçiniz");

QString serverMessage(const QSqlError& e)
{
    return MysqlConnection::errorText(e);
}


// Counts instances in this process so each gets its own connection names; the first instance gets
// 1.
int nextInstance()
{
    static int n = 0;
    return ++n;
}
}

Installation::Installation()
    : Installation(Notifier{})
{
}

Installation::Installation(Notifier notifier)
    : notifier_(std::move(notifier))
{
    const int n = nextInstance();
    // Example: the second Installation uses vtform_MyConnection1_2 and vtform_sirket_2.
    mysqlConn_ = QStringLiteral("vtform_MyConnection1_%1").arg(n);
    listConn_ = QStringLiteral("vtform_sirket_%1").arg(n);
}

Installation::~Installation()
{
    // database(c, false) fetches the handle without opening it; it is closed before removeDatabase
    // drops the name.
    for (const QString& c : {mysqlConn_, listConn_}) {
        if (QSqlDatabase::contains(c)) {
            QSqlDatabase::database(c, false).close();
            QSqlDatabase::removeDatabase(c);
        }
    }
}

// --- pure helpers ---

QString Installation::foldCompanyCode(const QString& code)
{
    return uTurkceHarfYokEt(code);
}

QString Installation::databaseName(const QString& companyCode, const QString& period)
{
    return foldCompanyCode(companyCode) + QLatin1Char('_') + period;
}

QString Installation::randomPassword()
{
    // Each of the eight characters is drawn by the global generator from these 52 letters.
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString out;
    for (int i = 0; i < 8; ++i)
        out += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
    return out;
}

QString Installation::md5Hex(const QString& text)
{
    // Hashes the UTF-8 bytes of the text; toHex turns the 16 digest bytes into 32 lower-case
    // characters.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool Installation::isIdentifier(const QString& name)
{
    // 59 + "_" + a four-digit period fills MariaDB's 64 characters of a database name.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,59}$"));
    // The pattern is anchored, so an empty name, a name with any other character or a name of 60
    // characters fails.
    return re.match(name).hasMatch();
}

// --- notifier ---

void Installation::progress(const QString& line)
{
    // Without a progress callback the line is dropped.
    if (notifier_.progress)
        notifier_.progress(line);
}

void Installation::message(const QString& text, const QString& caption)
{
    // Without a message callback, messages go to the dialog layer; the last argument tells the
    // callback whether it got an error.
    if (notifier_.message)
        notifier_.message(text, caption, false);
    else
        Dialogs::message(text, caption);
}

void Installation::error(const QString& text, const QString& caption)
{
    if (notifier_.message)
        notifier_.message(text, caption, true);
    else
        Dialogs::error(text, caption);
}

// --- the company list and the server ---

bool Installation::openCompanyList()
{
    // Reuses the list connection when it is already open; otherwise CompanyList::open opens it
    // under this instance's name.
    if (QSqlDatabase::contains(listConn_) && QSqlDatabase::database(listConn_, false).isOpen())
        return true;
    QString why;
    if (CompanyList::open(listConn_, &why))
        return true;
    error(QStringLiteral("Şirketlere ait veritabanına erişim sağlanamadı, lütfen satıcınız ile görüşünüz.") + "\n" + why,
          QStringLiteral("Şirket Veritabanı hatası"));
    return false;
}

std::optional<int> Installation::companyCount()
{
    if (!openCompanyList())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(listConn_, false));
    // A query that runs but yields no row is treated as a failure, like a query that does not run.
    if (!q.exec(QStringLiteral("select count(*) from sirket")) || !q.next()) {
        error(serverMessage(q.lastError()));
        return std::nullopt;
    }
    return q.value(0).toInt();
}

void Installation::connectRoot(const QString& database, const InstallationInput& in)
{
    QString why;
    // Failure is thrown rather than shown, so each caller chooses whether to report it or run
    // undo.
    if (!MysqlConnection::open(mysqlConn_, {in.server, database, in.rootUser, in.rootPassword}, &why))
        throw Failure{why, QStringLiteral("Hata !")};
}

void Installation::exec(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(mysqlConn_, false));
    // Throwing lets install gather every failing step into one catch that runs undo.
    if (!q.exec(sql))
        throw Failure{serverMessage(q.lastError()), QStringLiteral("Hata !")};
}

bool Installation::serverHas(const QString& sql, const QString& name)
{
    QSqlQuery q(QSqlDatabase::database(mysqlConn_, false));
    // The name is bound as a parameter, so its text never becomes part of the SQL.
    q.prepare(sql);
    q.bindValue(QStringLiteral(":name"), name);
    if (!q.exec() || !q.next())
        throw Failure{serverMessage(q.lastError()), QStringLiteral("Hata !")};
    // Callers pass count(*) queries; any count above zero means present.
    return q.value(0).toInt() > 0;
}

std::optional<bool> Installation::databaseExists(const InstallationInput& in)
{
    try {
        // Connects to the system database, because the company database may not exist yet.
        connectRoot(QStringLiteral("mysql"), in);
        // Lower case on both sides: a server with lower_case_table_names=1 keeps the names in lower case.
        return serverHas(QStringLiteral("select count(*) from information_schema.schemata"
                                        " where lower(schema_name) = lower(:name)"),
                         databaseName(in.companyCode.trimmed(), in.period));
    } catch (const Failure& f) {
        // Any Failure, whether from the login or from the query, is reported as a connection
        // failure.
        error(QStringLiteral("Veritabanı sunucusuna bağlanılamadı.\n") + f.text);
        return std::nullopt;
    }
}

// The password is the one value of these statements that the server cannot take as a parameter.
QString Installation::passwordLiteral(const QString& password) const
{
    // formatValue quotes and escapes the text through the open root connection's driver, so a
    // quote inside the password stays inside the literal. connectRoot must have run first.
    QSqlField field(QStringLiteral("sifre"), QMetaType(QMetaType::QString));
    field.setValue(password);
    return QSqlDatabase::database(mysqlConn_, false).driver()->formatValue(field);
}

void Installation::createUser(const InstallationInput& in, const QString& host, bool renew)
{
    // Example: user "ali" on host "%" gives the account "ali"@"%". The user name is trimmed; the
    // password is not.
    const QString account = QStringLiteral("\"%1\"@\"%2\"").arg(in.dbUser.trimmed(), host);
    const QString password = passwordLiteral(in.dbPassword);
    // One statement per exec: an error in a later statement of a multi-statement text would be lost.
    if (renew) {
        // With renew, CREATE USER IF NOT EXISTS leaves an existing account as it is, and ALTER
        // USER then sets the new password either way.
        exec(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(account, password));
        exec(QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(account, password));
    } else {
        exec(QStringLiteral("CREATE USER %1IDENTIFIED BY %2;").arg(account, password));
    }
    // The grant covers every database. FLUSH PRIVILEGES follows so the privilege tables are
    // reloaded.
    exec(QStringLiteral("GRANT ALL  ON *.* TO %1;").arg(account));
    exec(QStringLiteral("FLUSH PRIVILEGES;"));
}

qlonglong Installation::insertSirket(const QString& firma, const QString& yetkili, const QString& sirketkodu,
                                     const QString& donem, const QString& vtadi, const QString& kulAdi,
                                     const QString& sifre)
{
    // Runs on the company list connection rather than the root connection, so openCompanyList must
    // have succeeded.
    QSqlQuery q(QSqlDatabase::database(listConn_, false));
    q.prepare(QStringLiteral("insert into sirket (firma,yetkili,sirketkodu,tarih,donem,vtadi,\n"
                             " kul_adi, sifre ) Values(:firma,:yetkili,:sirketkodu,:tarih,:donem,:vtadi,:kul_adi,:sifre)"));
    q.bindValue(QStringLiteral(":firma"), firma);
    q.bindValue(QStringLiteral(":yetkili"), yetkili);
    q.bindValue(QStringLiteral(":sirketkodu"), sirketkodu);
    // The row's date is today's, formatted by the Turkish short-date helper.
    q.bindValue(QStringLiteral(":tarih"), TurkishFormat::shortDate(QDate::currentDate()));
    q.bindValue(QStringLiteral(":donem"), donem);
    q.bindValue(QStringLiteral(":vtadi"), vtadi);
    q.bindValue(QStringLiteral(":kul_adi"), kulAdi);
    q.bindValue(QStringLiteral(":sifre"), sifre);
    if (!q.exec())
        throw Failure{serverMessage(q.lastError()), QStringLiteral("Hata !")};
    // The new row's id lets undo delete exactly this row.
    return q.lastInsertId().toLongLong();
}

// --- the server page ---

bool Installation::checkBeforeWriting(const InstallationInput& in, bool databaseMustExist)
{
    // The list row and the database name both use the folded, trimmed code, so duplicates are
    // looked up by that form.
    const QString code = foldCompanyCode(in.companyCode.trimmed());
    if (!openCompanyList())
        return false;
    {
        QSqlQuery q(QSqlDatabase::database(listConn_, false));
        // A list row with the same code and period refuses the request before any other check.
        q.prepare(QStringLiteral(" Select * from sirket where sirketkodu=:skod and donem=:donem"));
        q.bindValue(QStringLiteral(":skod"), code);
        q.bindValue(QStringLiteral(":donem"), in.period);
        if (!q.exec()) {
            error(serverMessage(q.lastError()));
            return false;
        }
        if (q.next()) {
            message(QStringLiteral("Şirket kodu ve dönem başka bir firma ile eşleşmiştir. Lütfen Şirket kodunuzu değiştiriniz."));
            return false;
        }
    }
    if (code.isEmpty()) {
        error(QStringLiteral("Lütfen Şirket Kodunu giriniz."));
        return false;
    }
    if (!isIdentifier(code)) {
        error(QStringLiteral("Şirket kodu yalnızca harf, rakam ve alt çizgiden oluşabilir ve en fazla 59 karakter olabilir."));
        return false;
    }
    // Exactly four digits, as in "2018".
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    if (!year.match(in.period).hasMatch()) {
        error(QStringLiteral("Lütfen geçerli bir dönem seçiniz."));
        return false;
    }
    if (!isIdentifier(in.dbUser.trimmed())) {
        error(QStringLiteral("Veritabanı kullanıcı adı yalnızca İngilizce harf, rakam ve alt çizgiden oluşabilir "
                             "ve en fazla 59 karakter olabilir."));
        return false;
    }
    if (!databaseMustExist) {
        // For a new database the template must open now, so an unreadable file is found before
        // anything is written.
        QFile script(in.templatePath);
        if (!script.open(QIODevice::ReadOnly)) {
            error(QStringLiteral("Veritabanı şablonu okunamadı: %1\n%2").arg(in.templatePath, script.errorString()));
            return false;
        }
    }
    const std::optional<bool> exists = databaseExists(in);
    if (!exists)
        return false;
    const QString dbName = databaseName(code, in.period);
    // install needs the database to be absent and registerExisting needs it present; a mismatch
    // either way refuses the request.
    if (*exists != databaseMustExist) {
        error(databaseMustExist
                  ? QStringLiteral("%1 veritabanı sunucuda bulunamadı.").arg(dbName)
                  : QStringLiteral("%1 veritabanı sunucuda zaten var. Lütfen Şirket kodunu veya dönemi değiştiriniz.")
                        .arg(dbName));
        return false;
    }
    if (!databaseMustExist) {
        try {
            // Only the '%' and 'localhost' hosts are checked, the two that createUser makes.
            if (serverHas(QStringLiteral("select count(*) from mysql.user where User = :name"
                                         " and Host in ('%', 'localhost')"),
                          in.dbUser.trimmed())) {
                error(QStringLiteral("%1 veritabanı kullanıcısı sunucuda zaten tanımlı. Lütfen başka bir kullanıcı adı giriniz.")
                          .arg(in.dbUser.trimmed()));
                return false;
            }
        } catch (const Failure& f) {
            error(f.text);
            return false;
        }
    }
    return true;
}

// The per-user key, then the workstation file, before anything reaches the server.
bool Installation::writeWorkstationValues(const InstallationInput& in)
{
    // The && chain stops at the first refused write, and the keys written before it stay written.
    const bool keyWritten = UserKey::write(QStringLiteral("Program"), QStringLiteral("Pelmora Cari"))
        && UserKey::write(QStringLiteral("User"), in.dbUser.trimmed())
        && UserKey::write(QStringLiteral("Pass"), in.dbPassword)
        && UserKey::write(QStringLiteral("kurulum"), QDateTime::currentDateTime());
    if (!keyWritten) {
        error(QStringLiteral("Kurulum Bilgilerinize Ulaşılamıyor. Lütfen Şirket Kurulumunuzu Tamamlayınız "));
        return false;
    }
    progress(QStringLiteral("Verileriniz Sisteme Kaydediliyor"));
    // The file gets the server, the database name and MD5 digests of the user and password. The
    // plain password goes only into the per-user key.
    WorkstationSettings ini;
    // The typed address is stored first: the connection below is made to the server named in the file.
    const bool iniWritten = ini.write(kIniSection, QStringLiteral("ip"), in.server.trimmed())
        && ini.write(kIniSection, QStringLiteral("db"), databaseName(in.companyCode.trimmed(), in.period))
        && ini.write(kIniSection, QStringLiteral("user"), md5Hex(in.dbUser.trimmed()))
        && ini.write(kIniSection, QStringLiteral("pass"), md5Hex(in.dbPassword));
    if (!iniWritten) {
        error(QStringLiteral("Sistem ayarlarına erişilemedi") + "\n" + ini.lastError());
        return false;
    }
    return true;
}

Installation::Result Installation::install(const InstallationInput& in)
{
    // Refused means nothing was written; from here on any failure returns Failed.
    if (!checkBeforeWriting(in, false))
        return Result::Refused;
    if (!writeWorkstationValues(in))
        return Result::Failed;

    InstallationInput fromFile = in;
    // Only the server comes from the file; the root login and every other value stay as typed.
    fromFile.server = WorkstationSettings().read(kIniSection, QStringLiteral("ip"));
    const QString code = foldCompanyCode(in.companyCode.trimmed());
    const QString dbName = databaseName(code, in.period);
    // Created starts empty and is filled step by step, so undo reverses only what was done.
    Created created;
    try {
        connectRoot(QStringLiteral("mysql"), fromFile);
        progress(QStringLiteral("Veriler Sisteme kaydedildi."));
        progress(QStringLiteral("Veritabanı Oluşturuluyor"));
        // The new database uses utf8mb4 with Turkish collation. If this statement fails, nothing
        // was created and undo does not run.
        exec(QStringLiteral(" CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci").arg(dbName));
    } catch (const Failure& f) {
        error(f.text, f.caption);
        return Result::Failed;
    }
    // Set only after CREATE DATABASE succeeded; from here on every Failure goes through undo.
    created.database = true;

    try {
        progress(QStringLiteral("Veritabanı Oluşturuldu."));
        progress(QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlanıyor."));
        for (const QString& host : {QStringLiteral("%"), QStringLiteral("localhost")}) {
            // Counted before its statements: a refused GRANT leaves the user made by CREATE USER. The
            // check above found no such user, so taking it back drops nothing that was there before.
            created.userHosts << host;
            createUser(in, host, false);
        }
        progress(QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlandı.."));
        // sirketId is set only when the insert returns, so a refused insert leaves it at -1 and
        // undo skips the list.
        created.sirketId = insertSirket(in.companyName, in.contact, code, in.period, dbName, in.dbUser.trimmed(),
                                        in.dbPassword);
        // Reconnects as root to the new database before the template is replayed into it.
        connectRoot(dbName, fromFile);
        QString why;
        if (!Dump::replay({fromFile.server, dbName, in.rootUser, in.rootPassword}, in.templatePath, &why))
            throw Failure{why, QStringLiteral("Yedeğiniz yüklenemedi")};
    } catch (const Failure& f) {
        // undo runs before the message, and whatever it could not take back is added under the
        // server's text.
        const QString notUndone = undo(fromFile, created);
        error(notUndone.isEmpty() ? f.text : f.text + "\n\n" + notUndone, f.caption);
        error(kFailed);
        return Result::Failed;
    }
    // On success only the root connection is closed; the list connection stays open until
    // destruction.
    MysqlConnection::close(mysqlConn_);
    message(QStringLiteral("İşleminiz başarı ile gerçekleştirildi. Programı yeniden başlatmanız gereklidir"));
    message(QStringLiteral("Yedek Başarı İle Yüklendi."));
    return Result::Installed;
}

// Takes back what this installation gave the server and the company list; returns what could not be.
QString Installation::undo(const InstallationInput& in, const Created& created)
{
    QStringList failures;
    // attempt turns a Failure into a recorded line, so one failing step does not stop the next.
    const auto attempt = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const Failure& f) {
            failures << f.text;
        }
    };
    // The outer attempt covers the root login. The inner attempts keep a failed DROP DATABASE from
    // skipping the DROP USER steps.
    attempt([&] {
        connectRoot(QStringLiteral("mysql"), in);
        if (created.database)
            attempt([&] { exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`")
                                   .arg(databaseName(in.companyCode.trimmed(), in.period))); });
        for (const QString& host : created.userHosts)
            attempt([&] { exec(QStringLiteral("DROP USER IF EXISTS \"%1\"@\"%2\"").arg(in.dbUser.trimmed(), host)); });
        // Reached even when an inner step failed, since those are caught; it is skipped only when
        // the login fails.
        MysqlConnection::close(mysqlConn_);
    });
    // The list row is removed over its own connection, so this is tried even when the server login
    // failed.
    if (created.sirketId >= 0) {
        QSqlQuery q(QSqlDatabase::database(listConn_, false));
        q.prepare(QStringLiteral("delete from sirket where id=:id"));
        q.bindValue(QStringLiteral(":id"), created.sirketId);
        if (!q.exec())
            failures << serverMessage(q.lastError());
    }
    if (failures.isEmpty())
        return QString();
    // An empty result means everything was taken back; otherwise there is one line per failure
    // under a heading.
    return QStringLiteral("Geri alınamayan işlemler:\n") + failures.join(QLatin1Char('\n'));
}

bool Installation::registerExisting(const InstallationInput& in)
{
    // Both calls require the database to exist. A refusal or a write failure returns false with
    // its message already shown.
    if (!checkBeforeWriting(in, true) || !writeWorkstationValues(in))
        return false;
    InstallationInput fromFile = in;
    fromFile.server = WorkstationSettings().read(kIniSection, QStringLiteral("ip"));
    const QString code = foldCompanyCode(in.companyCode.trimmed());
    try {
        connectRoot(QStringLiteral("mysql"), fromFile);
        progress(QStringLiteral("Veriler Sisteme kaydedildi."));
        progress(QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlanıyor."));
        // The old password is recorded nowhere that can be trusted, so the user gets the new one.
        for (const QString& host : {QStringLiteral("%"), QStringLiteral("localhost")})
            createUser(in, host, true);
        progress(QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlandı.."));
        // No undo runs here: a renewed password stays even if this list insert fails.
        insertSirket(in.companyName, in.contact, code, in.period, databaseName(code, in.period), in.dbUser.trimmed(),
                     in.dbPassword);
    } catch (const Failure& f) {
        // The root connection is closed on the failure path as well as on success.
        MysqlConnection::close(mysqlConn_);
        error(f.text, f.caption);
        return false;
    }
    MysqlConnection::close(mysqlConn_);
    message(QStringLiteral("İşleminiz başarı ile gerçekleştirildi. Programı yeniden başlatmanız gereklidir"));
    return true;
}

// --- the further-workstation page ---

bool Installation::connectWorkstation(const WorkstationInput& in)
{
    // Only the database name is required; the other fields are taken as given.
    if (in.database.trimmed().isEmpty()) {
        error(QStringLiteral("Lütfen Veritabanı Adını giriniz."));
        return false;
    }
    // Here the per-user key gets the root login itself, untrimmed, instead of a database user.
    const bool keyWritten = UserKey::write(QStringLiteral("Program"), QStringLiteral("Pelmora Cari"))
        && UserKey::write(QStringLiteral("User"), in.rootUser)
        && UserKey::write(QStringLiteral("Pass"), in.rootPassword)
        && UserKey::write(QStringLiteral("kurulum"), QDate::currentDate());
    if (!keyWritten) {
        error(QStringLiteral("Kurulum Bilgilerinize Ulaşılamıyor. Lütfen Şirket Kurulumunuzu Tamamlayınız "));
        return false;
    }
    progress(QStringLiteral("Verileriniz Sisteme Kaydediliyor"));
    WorkstationSettings ini;
    // The database name is stored as typed and trimmed, not built from a code and a period.
    const bool iniWritten = ini.write(kIniSection, QStringLiteral("db"), in.database.trimmed())
        && ini.write(kIniSection, QStringLiteral("ip"), in.server.trimmed())
        && ini.write(kIniSection, QStringLiteral("user"), md5Hex(in.rootUser))
        && ini.write(kIniSection, QStringLiteral("pass"), md5Hex(in.rootPassword));
    if (!iniWritten) {
        error(QStringLiteral("Sistem ayarlarına erişilemedi") + "\n" + ini.lastError());
        return false;
    }
    try {
        InstallationInput root;
        root.server = ini.read(kIniSection, QStringLiteral("ip"));
        root.rootUser = in.rootUser;
        root.rootPassword = in.rootPassword;
        // The login only proves the root credentials; the connection is closed straight away.
        connectRoot(QStringLiteral("mysql"), root);
        MysqlConnection::close(mysqlConn_);
        if (!openCompanyList())
            throw Failure{};
        // The company code column and the database column both get the database name, and the
        // company name is folded like a code.
        insertSirket(foldCompanyCode(in.companyName), in.contact, in.database.trimmed(), in.period,
                     in.database.trimmed(), in.rootUser, in.rootPassword);
    } catch (const Failure&) {
        error(QStringLiteral("Veriler Sisteme kaydedilirken hata ile karşılaşıldı. tekrar deneyiniz."));
        // Any failure in this block shows the message and then asks the program to end.
        ProgramEnd::request();
        return false;
    }
    message(QStringLiteral("Veriler Sisteme kaydedildi."));
    return true;
}
