/*
 * Opens QSQLITE connections by "file:" URI with an explicit mode, so SQLite itself refuses a
 * missing file. Mode "rw" never creates a file; createNew checks the path is free and then uses
 * "rwc". Both reuse or register the named connection, close it if open, and then run a probe query
 * so a file that is not a database fails at once.
 */
#include "platform/sqliteopener.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
// SQLite decodes %HH in a URI path; a raw '?' or '#' would start the query or the fragment.
QString uriFor(const QString& path, const char* mode)
{
    // The path is made absolute and percent-encoded with '/' kept, so "/tmp/a#b.db" becomes
    // "file:/tmp/a%23b.db?mode=rw".
    const QByteArray encoded = QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
    return QStringLiteral("file:%1?mode=%2").arg(QString::fromLatin1(encoded), QLatin1String(mode));
}

QSqlDatabase connectionNamed(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // Closed first so the new connect options and database name apply at the next open.
    if (db.isOpen())
        db.close();
    return db;
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

bool openUri(const QString& connectionName, const QString& path, const char* mode, QString* error)
{
    QSqlDatabase db = connectionNamed(connectionName);
    // Without this option the driver would not read the name as a URI, and the mode would not
    // apply.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(uriFor(path, mode));
    if (!db.open())
        return fail(error, QStringLiteral("%1 açılamadı: %2").arg(path, db.lastError().text()));
    // SQLite reads the file lazily; a file that is not a database is refused here, not at first use.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        const QString reason = probe.lastError().text();
        db.close();
        return fail(error, QStringLiteral("%1 açılamadı: %2").arg(path, reason));
    }
    return true;
}
}

bool SqliteOpener::openExisting(const QString& connectionName, const QString& path, QString* error)
{
    return openUri(connectionName, path, "rw", error);
}

bool SqliteOpener::createNew(const QString& connectionName, const QString& path, QString* error)
{
    // Mode "rwc" would open an existing file as well, so that case is refused here.
    if (QFileInfo::exists(path))
        return fail(error, QStringLiteral("%1 zaten var.").arg(path));
    return openUri(connectionName, path, "rwc", error);
}

void SqliteOpener::close(const QString& connectionName)
{
    // The connection stays registered under its name; only its session ends.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
}
