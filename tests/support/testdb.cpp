/*
 * Gives each test a MariaDB database of its own on the server that scripts/test started. The
 * server's address comes from environment variables, and creating, replaying the template into and
 * dropping a database go through the mariadb command-line client, while queries go through a Qt
 * connection named after the database. A program whose cases share one database calls
 * snapshotRows() once and restoreRows() after each case. The snapshot keeps a copied database, a
 * checksum per table and a schema text; a restore copies back only the tables whose checksum
 * moved, or rebuilds everything when the schema text differs.
 */
#include "tests/support/testdb.h"

#include "platform/columnlimits.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <stdexcept>

namespace {
QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

void bind(QSqlQuery& q, const QVariantMap& params)
{
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
}
}

QString TestServer::host() { return env("PELMORA_TEST_DB_HOST").isEmpty() ? QStringLiteral("127.0.0.1") : env("PELMORA_TEST_DB_HOST"); }
int TestServer::port() { return env("PELMORA_TEST_DB_PORT").toInt(); }
QString TestServer::socket() { return env("PELMORA_TEST_DB_SOCKET"); }
QString TestServer::serverText() { return host() + QLatin1Char(':') + QString::number(port()); }

bool TestServer::runClient(const QString& database, const QByteArray& script, QString* error)
{
    if (port() == 0) {
        if (error)
            *error = QStringLiteral("PELMORA_TEST_DB_PORT is not set: run the tests through scripts/test");
        return false;
    }
    QProcess p;
    // --no-defaults keeps the machine's option files out, and --protocol=tcp makes the client use
    // the host and port rather than a local socket.
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--protocol=tcp"),
                     QStringLiteral("--host=") + host(), QStringLiteral("--port=") + QString::number(port()),
                     QStringLiteral("--user=root"), QStringLiteral("--default-character-set=utf8mb4")};
    // An empty database name runs the script with no default database, which the create and drop
    // scripts need.
    if (!database.isEmpty())
        args << database;
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("mariadb client did not start");
        return false;
    }
    // The script goes to stdin, and closing the channel lets the client see the end of its input
    // and exit.
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A crash or a non-zero exit fails the run and hands back the client's stderr.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

QString TestDb::templatePath()
{
    return QStringLiteral(PELMORA_BUILT_PROGRAM_DIR) + QStringLiteral("/yedekler/tervandelyazilimvt.sql");
}

TestDb::TestDb(const QString& tag, Content content) : content_(content)
{
    static int counter = 0;
    // With tag "stok", process 4321 and the third database of the process, the name is
    // t_stok_4321_3 and the connection is testdb_t_stok_4321_3; the counter is shared by every
    // TestDb in the process.
    name_ = QStringLiteral("t_%1_%2_%3").arg(tag).arg(QCoreApplication::applicationPid()).arg(++counter);
    conn_ = QStringLiteral("testdb_") + name_;
    build();
}

void TestDb::build()
{
    QString err;
    // Dropping first lets build() run again on the same name, as restoreRows() does after a schema
    // change.
    const QByteArray create = "DROP DATABASE IF EXISTS `" + name_.toUtf8() + "`; CREATE DATABASE `" + name_.toUtf8()
        + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci;";
    if (!TestServer::runClient(QString(), create, &err)) {
        error_ = QStringLiteral("cannot create test database: ") + err;
        return;
    }
    // An Empty database stops here: created, but without tables.
    if (content_ == Content::Template) {
        QFile f(templatePath());
        if (!f.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("cannot read the template ") + templatePath();
            return;
        }
        if (!TestServer::runClient(name_, f.readAll(), &err))
            error_ = QStringLiteral("template replay failed: ") + err;
    }
}

void TestDb::closeConnections()
{
    // Only QMYSQL connections pointed at this database are closed; database(c, false) looks them
    // up without opening them.
    for (const QString& c : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(c, false);
        if (db.driverName() == QLatin1String("QMYSQL") && db.databaseName() == name_)
            db.close();
    }
}

TestDb::~TestDb()
{
    // This process's connections on the database are closed before the drop, and the snapshot
    // database is dropped in the same script.
    closeConnections();
    QByteArray drop = "DROP DATABASE IF EXISTS `" + name_.toUtf8() + "`;";
    if (!snapshot_.isEmpty())
        drop += " DROP DATABASE IF EXISTS `" + snapshot_.toUtf8() + "`;";
    TestServer::runClient(QString(), drop);
}

MysqlLogin TestDb::rootLogin() const
{
    return {TestServer::serverText(), name_, QStringLiteral("root"), QString()};
}

QSqlDatabase TestDb::connect(const QString& connectionName)
{
    QString err;
    // A failed open throws instead of returning a connection.
    if (!MysqlConnection::open(connectionName, rootLogin(), &err))
        throw std::runtime_error(("cannot connect to the test server: " + err).toStdString());
    return QSqlDatabase::database(connectionName, false);
}

QSqlQuery TestDb::run(const QString& sql, const QVariantMap& params)
{
    // The connection named conn_ is opened on first use and reused by every later statement.
    QSqlDatabase db = QSqlDatabase::contains(conn_) ? QSqlDatabase::database(conn_) : connect(conn_);
    QSqlQuery q(db);
    q.prepare(sql);
    bind(q, params);
    // A refused statement throws with the server's error text.
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

QVariant TestDb::scalar(const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = run(sql, params);
    // First column of the first row; a statement with no rows gives a null QVariant.
    return q.next() ? q.value(0) : QVariant();
}

void TestDb::exec(const QString& sql, const QVariantMap& params)
{
    run(sql, params);
}

QStringList TestDb::tables()
{
    // Only base tables count, so views are left out of the copy and the checksums.
    QSqlQuery q = run(QStringLiteral("select table_name from information_schema.tables where table_schema=database() "
                                     "and table_type='BASE TABLE' order by table_name"),
                      {});
    QStringList list;
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// The columns a row copy writes: a strict server refuses a value for a generated column.
QString TestDb::storedColumns(const QString& table)
{
    // ordinal_position fixes a single order, used for both the INSERT column list and its SELECT.
    QSqlQuery q = run(QStringLiteral("select column_name from information_schema.columns where table_schema=database() "
                                     "and table_name=:t and is_generated='NEVER' order by ordinal_position"),
                      {{QStringLiteral("t"), table}});
    QStringList names;
    while (q.next())
        names << QLatin1Char('`') + q.value(0).toString() + QLatin1Char('`');
    return names.join(QLatin1Char(','));
}

QHash<QString, QString> TestDb::checksums(const QStringList& tables)
{
    QHash<QString, QString> sums;
    if (tables.isEmpty())
        return sums;
    QStringList quoted;
    // Backticks keep table names valid when they are keywords or hold unusual characters.
    for (const QString& t : tables)
        quoted << QLatin1Char('`') + t + QLatin1Char('`');
    QSqlQuery q(QSqlDatabase::contains(conn_) ? QSqlDatabase::database(conn_) : connect(conn_));
    if (!q.exec(QStringLiteral("CHECKSUM TABLE ") + quoted.join(QLatin1Char(','))))
        throw std::runtime_error(q.lastError().text().toStdString());
    while (q.next())   // "database.table", checksum
        sums.insert(q.value(0).toString().section(QLatin1Char('.'), 1), q.value(1).toString());
    return sums;
}

QString TestDb::schema()
{
    QSqlQuery q = run(QStringLiteral("select table_name, column_name, column_type, column_default, is_nullable, "
                                     "collation_name from information_schema.columns where table_schema=database() "
                                     "order by table_name, ordinal_position"),
                      {});
    QStringList lines;
    // Each column becomes a line table|column|type|default|nullable|collation; a null default is
    // written NULL, so it differs from an empty-text default, which would also print as an empty
    // field.
    while (q.next())
        lines << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).isNull() ? QStringLiteral("NULL") : q.value(3).toString(),
                             q.value(4).toString(), q.value(5).toString()}
                     .join(QLatin1Char('|'));
    QSqlQuery t = run(QStringLiteral("select table_name, table_collation from information_schema.tables "
                                     "where table_schema=database() order by table_name"),
                      {});
    // Lines for the tables add each table's collation, so a changed table collation also counts as
    // a schema change.
    while (t.next())
        lines << t.value(0).toString() + QLatin1Char('|') + t.value(1).toString();
    return lines.join(QLatin1Char('\n'));
}

void TestDb::snapshotRows()
{
    snapshot_ = name_ + QStringLiteral("_rows");
    // An older snapshot of the same name is dropped, so snapshotRows() can run again.
    exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(snapshot_));
    exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci").arg(snapshot_));
    const QStringList all = tables();
    for (const QString& t : all) {
        // LIKE copies the table's columns and indexes; only the stored columns are then copied,
        // because the server computes the generated ones.
        exec(QStringLiteral("CREATE TABLE `%1`.`%2` LIKE `%3`.`%2`").arg(snapshot_, t, name_));
        exec(QStringLiteral("INSERT INTO `%1`.`%2` (%4) SELECT %4 FROM `%3`.`%2`").arg(snapshot_, t, name_, storedColumns(t)));
    }
    // Checksums and schema are taken from the original database after the copy, as the state
    // restoreRows() compares against.
    checksums_ = checksums(all);
    schema_ = schema();
}

void TestDb::restoreRows()
{
    if (snapshot_.isEmpty())
        throw std::logic_error("restoreRows() without snapshotRows()");
    if (schema() != schema_) {
        // A case changed tables or columns: the database is made again from the template.
        closeConnections();
        build();
        if (!ok())
            throw std::runtime_error(error_.toStdString());
        // The program's connections keep their names and database: what they read of the columns is old.
        for (const QString& c : QSqlDatabase::connectionNames())
            ColumnLimits::forget(QSqlDatabase::database(c, false));
        // A fresh snapshot of the rebuilt database replaces the old one, so later restores compare
        // against it.
        snapshotRows();
        return;
    }
    // Only tables in the snapshot are checked; a table added since then would have changed the
    // schema and taken the branch above.
    const QHash<QString, QString> now = checksums(checksums_.keys());
    // Foreign key checks stay off while tables are emptied and refilled, so the order of the
    // tables does not matter; they are turned back on at the end.
    exec(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    for (auto it = checksums_.cbegin(); it != checksums_.cend(); ++it) {
        // A table whose checksum matches is left alone; every other table has all its rows
        // replaced from the snapshot.
        if (now.value(it.key()) == it.value())
            continue;
        exec(QStringLiteral("DELETE FROM `%1`").arg(it.key()));
        exec(QStringLiteral("INSERT INTO `%1` (%3) SELECT %3 FROM `%2`.`%1`").arg(it.key(), snapshot_, storedColumns(it.key())));
    }
    exec(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
}
