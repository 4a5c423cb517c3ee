/*
 * Tests for Dump against a test database server. backup writes a database to an SQL file, and
 * replay or replayText runs such a script into another database, reporting failure through a bool
 * and an error string. TestDb creates throwaway databases, and TestServer runs the command-line
 * client. The cases check that memory stays flat for a large dump, that data, views, routines and
 * triggers survive a round trip made as an ordinary user, that a failing script stops with the
 * server's message, and that a failed backup leaves no file behind or keeps an older one
 * unchanged.
 */
#include "platform/dump.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, so a missing file compares like an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed QVERIFY returns only from this helper; the test is still marked failed, but the
    // caller's remaining steps run.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The most memory this process has held so far, in KiB.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The peak only ever grows, so the difference between two readings is how far a step raised
    // it.
    return usage.ru_maxrss;
}
}

class DumpTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // First of the cases, while the process's peak is still low: the dump streams between the client and
    // the file, so backing up and restoring a company of 20 MB raises this process's peak by far less.
    void backupAndRestoreKeepMemoryFlat()
    {
        TestDb source(QStringLiteral("dumpbig"), TestDb::Content::Empty);
        TestDb target(QStringLiteral("dumpbigdst"), TestDb::Content::Empty);
        QVERIFY2(source.ok(), qPrintable(source.error()));
        QVERIFY2(target.ok(), qPrintable(target.error()));
        source.exec(QStringLiteral("create table satir (id int primary key, metin varchar(100)) "
                                   "default charset=utf8mb4 collate=utf8mb4_turkish_ci"));
        // Each row holds 100 copies of a character that takes two bytes in utf8mb4, so 100000 rows
        // give about 20,000,000 bytes of text.
        source.exec(QStringLiteral("insert into satir select seq, repeat('ş', 100) from seq_1_to_100000"));
        const QString file = dir_.filePath(QStringLiteral("buyuk.sql"));
        QString error;

        const long before = peakKiB();
        QVERIFY2(Dump::backup(source.rootLogin(), file, &error), qPrintable(error));
        const long afterBackup = peakKiB();
        // Confirms the dump really is far larger than the 8 MiB margin allowed below.
        QVERIFY(QFileInfo(file).size() > 20'000'000);
        QVERIFY2(Dump::replay(target.rootLogin(), file, &error), qPrintable(error));
        const long afterRestore = peakKiB();

        // 8 * 1024 KiB is 8 MiB, well under the 20 MB file, so holding the dump whole in memory
        // would fail this check.
        QVERIFY2(afterBackup - before < 8 * 1024, qPrintable(QStringLiteral("backup peak +%1 KiB").arg(afterBackup - before)));
        QVERIFY2(afterRestore - before < 8 * 1024, qPrintable(QStringLiteral("restore peak +%1 KiB").arg(afterRestore - before)));
        QCOMPARE(target.scalar(QStringLiteral("select count(*) from satir")).toInt(), 100000);
        // dir_ is shared by every case in this class, so the large file is removed once it has
        // served.
        QDir(dir_.path()).remove(QStringLiteral("buyuk.sql"));
    }

    // Backed up as a user whose password the options file must carry intact ("#" starts a comment
    // there, quotes and backslashes are escapes), then replayed into a second database.
    void backupThenReplayKeepsEverything()
    {
        TestDb source(QStringLiteral("dumpsrc"), TestDb::Content::Empty);
        TestDb target(QStringLiteral("dumpdst"), TestDb::Content::Empty);
        QVERIFY2(source.ok(), qPrintable(source.error()));
        QVERIFY2(target.ok(), qPrintable(target.error()));
        const QString turkish = QStringLiteral("Şişli Çiçekçi İğdır ığüöç ĞÜŞİÖÇ");
        source.exec(QStringLiteral("create table musteri (id int primary key, ad varchar(100)) "
                                   "default charset=utf8mb4 collate=utf8mb4_turkish_ci"));
        source.exec(QStringLiteral("insert into musteri values (1, :ad)"), {{QStringLiteral("ad"), turkish}});
        source.exec(QStringLiteral("create table sayac (n int)"));
        source.exec(QStringLiteral("insert into sayac values (0)"));
        source.exec(QStringLiteral("create view musteriler as select ad from musteri"));
        source.exec(QStringLiteral("create procedure sayi() select 42"));
        source.exec(QStringLiteral("create trigger musteri_sayac after insert on musteri for each row "
                                   "update sayac set n = n + 1"));

        // The process id in the user name keeps concurrent runs from colliding on one server.
        const QString user = QStringLiteral("dump_%1").arg(QCoreApplication::applicationPid());
        // The password mixes a hash sign, a double quote, a backslash, a space, a single quote, a
        // non-ASCII letter and a semicolon.
        const QString password = QStringLiteral("p#\"a\\ b'ş;x");
        // Routines of another definer are shown only to users who may read mysql.proc.
        const QString grant = QStringLiteral("grant all on `%1`.* to '%2'@'%'; grant select on mysql.proc to '%2'@'%'")
                                  .arg(source.name(), user);
        struct DropUser {
            QString user;
            // The destructor runs on every exit from the test, including an early return from a
            // failed QVERIFY, so the user is always dropped.
            ~DropUser() { TestServer::runClient({}, "drop user if exists '" + user.toUtf8() + "'@'%';"); }
        } dropUser{user};
        QString error;
        // Inside the SQL literal the backslash and single quote are escaped once more, so the
        // server stores the same password as the QString above.
        QVERIFY2(TestServer::runClient({}, "create user '" + user.toUtf8() + "'@'%' identified by 'p#\"a\\\\ b\\'ş;x';"
                                           + grant.toUtf8() + ";", &error), qPrintable(error));

        const QString file = dir_.filePath(QStringLiteral("yedek.sql"));
        const MysqlLogin asUser{TestServer::serverText(), source.name(), user, password};
        QVERIFY2(Dump::backup(asUser, file, &error), qPrintable(error));
        // The password must not end up inside the dump file.
        QVERIFY(!readAll(file).contains(password.toUtf8()));

        QVERIFY2(Dump::replay(target.rootLogin(), file, &error), qPrintable(error));
        QCOMPARE(target.scalar(QStringLiteral("select ad from musteri where id=1")).toString(), turkish);
        QCOMPARE(target.scalar(QStringLiteral("select ad from musteriler")).toString(), turkish);
        QCOMPARE(target.scalar(QStringLiteral("select count(*) from information_schema.routines "
                                              "where routine_schema=:db and routine_name='sayi'"),
                               {{QStringLiteral("db"), target.name()}}).toInt(), 1);
        target.exec(QStringLiteral("insert into musteri values (2, 'x')"));
        // Inserting row 2 fires the copied trigger, raising the counter from 0 to 1.
        QCOMPARE(target.scalar(QStringLiteral("select n from sayac")).toInt(), 1);   // the trigger came along
    }

    void aFailingScriptReportsTheServersMessage()
    {
        TestDb db(QStringLiteral("dumpfail"), TestDb::Content::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QString error;
        // The second of three statements fails, so only table a may exist afterwards.
        QVERIFY(!Dump::replayText(db.rootLogin(), "create table a (id int);\nselect * from yok_tablo;\n"
                                                  "create table b (id int);\n", &error));
        QVERIFY2(error.contains(QStringLiteral("yok_tablo' doesn't exist")), qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.tables "
                                          "where table_schema=:db"), {{QStringLiteral("db"), db.name()}}).toInt(),
                 1);   // stopped at the failing statement

        const QString missing = dir_.filePath(QStringLiteral("yok.sql"));
        // A script file that does not exist fails, and the error must name its path.
        QVERIFY(!Dump::replay(db.rootLogin(), missing, &error));
        QVERIFY2(error.contains(missing), qPrintable(error));
    }

    void aFailedBackupLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("older");
        QTest::newRow("no older backup") << QByteArray();
        QTest::newRow("older backup kept") << QByteArray("-- older backup\n");
    }

    void aFailedBackupLeavesNoFile()
    {
        QFETCH(QByteArray, older);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("yedek.sql"));
        if (!older.isEmpty())
            writeFile(file, older);
        // A database name that exists nowhere, made unique with the process id, so the server
        // refuses the backup with Unknown database.
        const MysqlLogin login{TestServer::serverText(), QStringLiteral("yok_veritabani_%1")
                                   .arg(QCoreApplication::applicationPid()), QStringLiteral("root"), QString()};
        QString error;
        QVERIFY(!Dump::backup(login, file, &error));
        QVERIFY2(error.contains(QStringLiteral("Unknown database")), qPrintable(error));
        // The older file must survive byte for byte when the backup fails.
        QCOMPARE(QFile::exists(file), !older.isEmpty());
        if (!older.isEmpty())
            QCOMPARE(readAll(file), older);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), older.isEmpty() ? 0 : 1);   // no temporary left
    }
};

QTEST_GUILESS_MAIN(DumpTest)
#include "tst_dump.moc"
