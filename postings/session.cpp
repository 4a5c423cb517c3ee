/*
 * A Session carries a connection name, a user id and one fixed moment. Its date and time texts all
 * derive from that moment, so the rows of one posting share one day and time.
 */
#include "postings/session.h"

#include "platform/dberror.h"
#include "platform/turkishformats.h"

Session Session::at(const QString& connectionName, const QVariant& userId, const QDateTime& now)
{
    return Session{connectionName, userId, now};
}

QSqlDatabase Session::database() const
{
    // The connection is never opened here. An unknown name gives an invalid database, which is not
    // open, so it throws DbError just as a closed connection does.
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                            : QSqlDatabase();
    if (!db.isOpen())
        throw DbError(QStringLiteral("'%1' bağlantısı açık değil").arg(connectionName));
    return db;
}

QString Session::today() const
{
    return TurkishFormat::shortDate(now.date());
}

QString Session::sqlToday() const
{
    return TurkishFormat::yearMonthDay(now.date());
}

QString Session::timeOfDay() const
{
    return TurkishFormat::longTime(now.time());
}

QString Session::stamp() const
{
    return today() + QLatin1Char(' ') + timeOfDay();
}
