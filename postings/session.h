#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Where, as whom and when a posting writes: the connection, the user id for the audit stamps and one
// clock reading, so the dates and stamps of one posting never straddle midnight.
struct Session {
    QString connectionName;
    QVariant userId;
    QDateTime now;

    static Session at(const QString& connectionName, const QVariant& userId,
                      const QDateTime& now = QDateTime::currentDateTime());
    QSqlDatabase database() const;   // raises DbError when the connection is not open

    QString today() const;      // "dd.MM.yyyy"
    QString sqlToday() const;   // "2024-3-5": year-month-day without leading zeros, as the date columns take it
    QString timeOfDay() const;  // "HH:mm:ss"
    QString stamp() const;      // "dd.MM.yyyy HH:mm:ss", as the audit columns hold it
};
