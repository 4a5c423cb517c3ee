/*
 * Checks the program folder that the build lays out: every supplied file is there, the shipped
 * company list opens as a database with no companies, the placeholder picture decodes, and the
 * workstation settings file carries the program's version. The last test runs the installation
 * companion as a separate process on a temporary folder that already lists one company. It then
 * reads the settings back to confirm that the version is added only when absent and that the
 * user's keys survive. built() joins a relative path onto the built folder, so every test reads
 * the same layout.
 */
#include "app/companylist.h"
#include "app/workstationsettings.h"
#include "platform/sqliteopener.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The build lays out a complete, runnable program folder.
class ProgramFolderTest : public QObject {
    Q_OBJECT

    static QString built(const QString& relative) { return QStringLiteral(PELMORA_BUILT_PROGRAM_DIR "/") + relative; }

private slots:
    // Each row names one file by its path relative to the folder, and that path is also the row
    // name, so a failure points straight at the absent file.
    void holdsEverySuppliedFile_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* f : {"pelmora", "pelmora-kurulum", "tervandel.mdb", "pelmora.ini",
                              "yedekler/tervandelyazilimvt.sql", "images/resimyok.png", "ses.wav"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void holdsEverySuppliedFile()
    {
        QFETCH(QString, file);
        // isFile fails both for a missing path and for a directory of that name; the failure
        // message is the full built path.
        QVERIFY2(QFileInfo(built(file)).isFile(), qPrintable(built(file)));
    }

    void theShippedCompanyListIsEmpty()
    {
        QString error;
        // The connection is registered as "shipped" and looked up again by that name on the next
        // lines; a failed open stops the test with the opener's own error text.
        QVERIFY2(SqliteOpener::openExisting(QStringLiteral("shipped"), built(QStringLiteral("tervandel.mdb")), &error),
                 qPrintable(error));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("shipped")));
        QVERIFY(q.exec(QStringLiteral("select count(*) from sirket")));
        QVERIFY(q.next());
        // Zero rows in sirket: the folder ships with no company listed.
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void theMissingPicturePictureLoads()
    {
        // QImage is null when the file can't be read or decoded, so this checks the picture's
        // content, not only that the file exists.
        QVERIFY(!QImage(built(QStringLiteral("images/resimyok.png"))).isNull());
    }

    // A fresh install is not an upgrade: the laid-out workstation file carries the program's version.
    void theWorkstationFileCarriesTheVersion()
    {
        const WorkstationSettings laidOut(built(QStringLiteral("pelmora.ini")));
        // The key is checked for presence first, so a missing key fails here instead of as an
        // empty read compared against the version.
        QVERIFY(laidOut.contains(QStringLiteral("Program"), QStringLiteral("versiyon")));
        QCOMPARE(laidOut.read(QStringLiteral("Program"), QStringLiteral("versiyon")), WorkstationSettings::programVersion());
    }

    // The installation companion that scripts/run calls on the user's folder adds the version only when
    // the file has none: the user's keys stay, and an older version stays so its upgrade is announced.
    void theCompanionAddsTheVersionOnlyWhenAbsent_data()
    {
        QTest::addColumn<QByteArray>("before");   // the user's file; empty: no file
        QTest::addColumn<QString>("versiyon");
        QTest::addColumn<QString>("ip");
        // With no file and no supplied connection, the expected ip is an empty string.
        QTest::newRow("no file") << QByteArray() << WorkstationSettings::programVersion() << QString();
        QTest::newRow("file without a version") << QByteArray("[Baglanti]\nip=db.example:3307\n")
                                                << WorkstationSettings::programVersion() << "db.example:3307";
        // The expected version is the file's own 1.01, not programVersion().
        QTest::newRow("older version") << QByteArray("[Baglanti]\nip=db.example:3307\n[Program]\nversiyon=1.01\n")
                                       << "1.01" << "db.example:3307";
    }

    void theCompanionAddsTheVersionOnlyWhenAbsent()
    {
        QFETCH(QByteArray, before);
        // QTemporaryDir deletes the folder and its contents when the test returns.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A company is listed already, so the companion goes no further and needs no server.
        const QString list = folder.filePath(QStringLiteral("tervandel.mdb"));
        QString error;
        QVERIFY2(CompanyList::create(list, &error), qPrintable(error));
        QVERIFY2(SqliteOpener::openExisting(QStringLiteral("listed"), list, &error), qPrintable(error));
        QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("listed")))
                    .exec(QStringLiteral("insert into sirket (sirketkodu, donem) values ('DEMO', '2024')")));
        // The test's connection is closed before the companion process runs, so only that process
        // has the list open.
        SqliteOpener::close(QStringLiteral("listed"));
        const QString ini = folder.filePath(QStringLiteral("pelmora.ini"));
        // The user's file is written only when the row supplies bytes; write must return the full
        // size, so a short write fails the test.
        if (!before.isEmpty()) {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
        }

        QProcess companion;
        // The server address is one the companion should never need, because a company is already
        // listed; the test expects it to finish cleanly anyway.
        companion.start(built(QStringLiteral("pelmora-kurulum")),
                        {QStringLiteral("--server"), QStringLiteral("127.0.0.1:1"), QStringLiteral("--root-user"),
                         QStringLiteral("root"), QStringLiteral("--program-dir"), folder.path()});
        // The wait is capped at 60000 ms, so a hung companion fails the test instead of blocking
        // the run.
        QVERIFY(companion.waitForFinished(60000));
        // On a non-zero exit, the companion's standard error becomes the failure message.
        QVERIFY2(companion.exitCode() == 0, companion.readAllStandardError().constData());

        const WorkstationSettings settings(ini);
        QTEST(settings.read(QStringLiteral("Program"), QStringLiteral("versiyon")), "versiyon");
        QTEST(settings.read(QStringLiteral("Baglanti"), QStringLiteral("ip")), "ip");
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because a Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(ProgramFolderTest)
#include "tst_programfolder.moc"
