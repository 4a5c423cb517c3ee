#include "platform/dump.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {
// A value of an options file in double quotes; the clients read the backslash escapes back, and
// "#" or blanks inside the quotes stay part of the value.
QByteArray quoted(const QString& value)
{
    QByteArray out = "\"";
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + '"';
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The credentials of one client run, in a file only its owner can read, removed when done.
std::unique_ptr<QTemporaryFile> writeOptionsFile(const MysqlLogin& login, QString* error)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pelmora-XXXXXX.cnf"));
    if (!file->open() || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        setError(error, QStringLiteral("Geçici ayar dosyası oluşturulamadı: ") + file->errorString());
        return nullptr;
    }
    const MysqlConnection::HostPort hp = MysqlConnection::parseServer(login.server);
    const QByteArray text = "[client]\nuser=" + quoted(login.user) + "\npassword=" + quoted(login.password)
        + "\nhost=" + quoted(hp.host) + "\nport=" + QByteArray::number(hp.port) + "\n";
    if (file->write(text) != text.size() || !file->flush()) {
        setError(error, QStringLiteral("Geçici ayar dosyası yazılamadı: ") + file->errorString());
        return nullptr;
    }
    return file;
}

// The options file must come first: the clients read --defaults-extra-file only there.
QStringList clientArguments(const QTemporaryFile& options, const QStringList& rest)
{
    return QStringList{QStringLiteral("--defaults-extra-file=") + options.fileName()} + rest;
}

bool started(QProcess& p, const QString& program, QString* error)
{
    if (p.waitForStarted(-1))
        return true;
    setError(error, QStringLiteral("%1 çalıştırılamadı: %2").arg(program, p.errorString()));
    return false;
}

// The client's own message (the server's error) when it failed, else its exit status.
bool finishedWell(QProcess& p, const QString& program, QString* error)
{
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    QString text = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (text.isEmpty()) {
        text = p.exitStatus() == QProcess::NormalExit
            ? QStringLiteral("%1 hata ile sonlandı (çıkış kodu %2).").arg(program).arg(p.exitCode())
            : QStringLiteral("%1 beklenmedik şekilde sonlandı.").arg(program);
    }
    setError(error, text);
    return false;
}

bool runClient(const MysqlLogin& login, const QString& scriptFile, const QByteArray* scriptText, QString* error)
{
    const QString program = QStringLiteral("mariadb");
    const auto options = writeOptionsFile(login, error);
    if (!options)
        return false;
    QProcess p;
    if (scriptText == nullptr)
        p.setStandardInputFile(scriptFile);
    // Without utf8mb4 the client would double-encode "İ" and "Ş" on their way to the server.
    QStringList args{QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--batch")};
    if (!login.database.isEmpty())
        args << QStringLiteral("--database=") + login.database;
    p.start(program, clientArguments(*options, args));
    if (!started(p, program, error))
        return false;
    if (scriptText != nullptr) {
        p.write(*scriptText);
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
    return finishedWell(p, program, error);
}
}

bool Dump::backup(const MysqlLogin& login, const QString& file, QString* error)
{
    const QString program = QStringLiteral("mariadb-dump");
    const auto options = writeOptionsFile(login, error);
    if (!options)
        return false;
    // The client writes the dump straight into a temporary file beside `file`: none of it passes through
    // this process, so the memory it takes stays flat whatever the company's size. Renamed over `file`
    // only on success; removed otherwise.
    QTemporaryFile part(file + QStringLiteral(".XXXXXX.part"));
    if (!part.open()) {
        setError(error, QStringLiteral("Yedek dosyası yazılamadı: %1 (%2)").arg(file, part.errorString()));
        return false;
    }
    part.close();   // the name stays reserved; the client opens it itself
    QProcess p;
    p.setStandardOutputFile(part.fileName(), QIODevice::Truncate);
    p.start(program, clientArguments(*options, {QStringLiteral("--default-character-set=utf8mb4"),
                                               QStringLiteral("--single-transaction"), QStringLiteral("--routines"),
                                               QStringLiteral("--triggers"), QStringLiteral("--"),
                                               login.database}));
    if (!started(p, program, error))
        return false;
    p.waitForFinished(-1);
    if (!finishedWell(p, program, error))   // a full disk ends the client with its own message
        return false;
    std::error_code renamed;
    std::filesystem::rename(std::filesystem::path(part.fileName().toStdString()), std::filesystem::path(file.toStdString()),
                            renamed);   // replaces an older backup in one step
    if (renamed) {
        setError(error, QStringLiteral("Yedek dosyası yazılamadı: %1 (%2)").arg(file, QString::fromStdString(renamed.message())));
        return false;
    }
    part.setAutoRemove(false);   // it is `file` now
    return true;
}

bool Dump::replay(const MysqlLogin& login, const QString& scriptFile, QString* error)
{
    QFile f(scriptFile);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Betik dosyası okunamadı: %1 (%2)").arg(scriptFile, f.errorString()));
        return false;
    }
    f.close();
    return runClient(login, scriptFile, nullptr, error);
}

bool Dump::replayText(const MysqlLogin& login, const QByteArray& script, QString* error)
{
    return runClient(login, QString(), &script, error);
}
