/*
 * Makes and opens the SQLite company list, tervandel.mdb in the program folder. create builds a
 * new file with its sirket table on a connection of its own, then closes and removes that
 * connection. open attaches an existing file under the caller's connection name.
 */
#include "app/companylist.h"

#include "platform/programfolder.h"
#include "platform/sqliteopener.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

QString CompanyList::path()
{
    return ProgramFolder::file(QStringLiteral("tervandel.mdb"));
}

bool CompanyList::create(const QString& path, QString* error)
{
    const QString conn = QStringLiteral("companylist_create");
    bool ok = SqliteOpener::createNew(conn, path, error);
    if (ok) {
        // The query lives only inside this block, so it is destroyed before the connection is
        // removed below.
        QSqlQuery q(QSqlDatabase::database(conn, false));
        // Every column is text, as the installation writes them; only the id is a number.
        ok = q.exec(QStringLiteral(
            "create table sirket (id integer primary key autoincrement, firma text, yetkili text,"
            " sirketkodu text, tarih text, donem text, vtadi text, kul_adi text, sifre text)"));
        // The error text is written only when the caller passed a place for it.
        if (!ok && error)
            *error = q.lastError().text();
    }
    // These run even when creation failed, so a later create can use the same connection name
    // again.
    SqliteOpener::close(conn);
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

bool CompanyList::open(const QString& connectionName, QString* error)
{
    return SqliteOpener::openExisting(connectionName, path(), error);
}
