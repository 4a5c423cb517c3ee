#pragma once

#include "platform/mysqlconnection.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The throwaway test server that scripts/test started (host, port, socket from the environment).
namespace TestServer {
QString host();
int port();
QString socket();
QString serverText();   // "host:port", as the workstation settings write it
// Runs the `mariadb` client as root with a script on stdin; fails the test on error.
bool runClient(const QString& database, const QByteArray& script, QString* error = nullptr);
}

// A database of its own for one test, created from the company template (or empty) and dropped at
// the end. Names are unique per process and call, so tests never see each other's rows.
class TestDb {
public:
    enum class Content { Template, Empty };
    explicit TestDb(const QString& tag, Content content = Content::Template);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    const QString& name() const { return name_; }
    MysqlLogin rootLogin() const;
    // A connection of the given name on this database, with the program's session settings.
    QSqlDatabase connect(const QString& connectionName);

    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    void exec(const QString& sql, const QVariantMap& params = {});

    // For a test program whose cases share this database: keeps a copy of every table's rows in a
    // sibling database, and later puts back the rows of each table that changed since. When the
    // tables or columns changed, the database is made again instead.
    void snapshotRows();
    void restoreRows();

    static QString templatePath();

private:
    void build();
    void closeConnections();
    QSqlQuery run(const QString& sql, const QVariantMap& params);
    QString schema();   // every table and column with its type, default and collation
    QStringList tables();
    QString storedColumns(const QString& table);
    QHash<QString, QString> checksums(const QStringList& tables);

    Content content_;
    QString name_;
    QString snapshot_;                   // the sibling database, once snapshotRows() ran
    QHash<QString, QString> checksums_;  // each table's checksum when the rows were kept
    QString schema_;                     // schema() then
    QString conn_;
    QString error_;
};
