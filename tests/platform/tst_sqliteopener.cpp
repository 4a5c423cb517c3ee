/*
 * Tests SqliteOpener against real files in a temporary directory. openExisting must refuse a
 * missing or non-database file without creating anything, and createNew must refuse a file that
 * already exists. A database made by createNew must reopen writable. A successful opener call
 * registers a named Qt SQL connection, which the test reaches through QSqlDatabase::database and
 * releases with SqliteOpener::close. File names with blanks, Turkish letters and URI-special
 * characters must map to exactly the file asked for.
 */
#include "platform/sqliteopener.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Lists everything in the folder, hidden entries and subfolders included, so any file an open
// creates on the side is caught.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}
}

class SqliteOpenerTest : public QObject {
    Q_OBJECT
private slots:
    // Shared rows: the other _data functions call this, so both tests run over the same names.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("liste.mdb");
        QTest::newRow("blanks and Turkish letters") << QStringLiteral("Şirket Listesi ığüşöçİĞÜŞÖÇ.mdb");
        // Unencoded, '?' would cut the path and open "a" with a query SQLite ignores; '%' would decode.
        QTest::newRow("URI characters") << QStringLiteral("a?b#c %20&d=e.mdb");
    }

    void missingFileIsRefusedAndNotCreated_data() { names_data(); }
    void missingFileIsRefusedAndNotCreated()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QString error;
        QVERIFY(!SqliteOpener::openExisting(QStringLiteral("missing"), dir.filePath(name), &error));
        QVERIFY2(error.contains(name), qPrintable(error));
        // An empty directory proves the failed open left no empty database file behind.
        QCOMPARE(filesIn(dir.path()), QStringList());
    }

    void existingFileOpensWritable_data() { names_data(); }
    void existingFileOpensWritable()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QString error;
        QVERIFY2(SqliteOpener::createNew(QStringLiteral("make"), path, &error), qPrintable(error));
        // A table made through the new connection gives the file real content before it is
        // reopened.
        QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("make")))
                    .exec(QStringLiteral("create table sirket (id integer primary key, adi text)")));
        SqliteOpener::close(QStringLiteral("make"));

        QVERIFY2(SqliteOpener::openExisting(QStringLiteral("rw"), path, &error), qPrintable(error));
        QSqlQuery write(QSqlDatabase::database(QStringLiteral("rw")));
        // The insert succeeding proves openExisting did not open the file read-only.
        QVERIFY(write.exec(QStringLiteral("insert into sirket (adi) values ('Işık Ltd.')")));
        SqliteOpener::close(QStringLiteral("rw"));

        // Read back through a plain connection to the very path: the URI named no other file.
        QCOMPARE(filesIn(dir.path()), QStringList{name});
        {
            // Scoped so the database and query objects are gone before removeDatabase, which Qt
            // warns about while a connection is still in use.
            QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
            plain.setDatabaseName(path);
            QVERIFY(plain.open());
            QSqlQuery read(plain);
            QVERIFY(read.exec(QStringLiteral("select adi from sirket")));
            QVERIFY(read.next());
            QCOMPARE(read.value(0).toString(), QStringLiteral("Işık Ltd."));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    }

    void fileThatIsNotADatabaseIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.mdb"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' lack the SQLite file header, so the open must fail with a message
        // rather than succeed on junk.
        f.write(QByteArray(4096, 'x'));
        f.close();
        QString error;
        QVERIFY(!SqliteOpener::openExisting(QStringLiteral("junk"), path, &error));
        QVERIFY(!error.isEmpty());
    }

    void createNewRefusesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.mdb"));
        QVERIFY(SqliteOpener::createNew(QStringLiteral("first"), path));
        QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("first"))).exec(QStringLiteral("create table t (x)")));
        SqliteOpener::close(QStringLiteral("first"));

        QString error;
        // The second createNew must fail and name the path. The open and select that follow show
        // the first file's table was left intact, not overwritten.
        QVERIFY(!SqliteOpener::createNew(QStringLiteral("second"), path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(SqliteOpener::openExisting(QStringLiteral("check"), path));
        QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("check"))).exec(QStringLiteral("select x from t")));
    }
};

QTEST_MAIN(SqliteOpenerTest)
#include "tst_sqliteopener.moc"
