#include "platform/sqliteopener.h"

#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// The build lays out a complete, runnable program folder.
class ProgramFolderTest : public QObject {
    Q_OBJECT

    static QString built(const QString& relative) { return QStringLiteral(PELMORA_BUILT_PROGRAM_DIR "/") + relative; }

private slots:
    void holdsEverySuppliedFile_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* f : {"pelmora", "pelmora-kurulum", "tervandel.mdb", "yedekler/tervandelyazilimvt.sql",
                              "images/resimyok.png", "ses.wav"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void holdsEverySuppliedFile()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo(built(file)).isFile(), qPrintable(built(file)));
    }

    void theShippedCompanyListIsEmpty()
    {
        QString error;
        QVERIFY2(SqliteOpener::openExisting(QStringLiteral("shipped"), built(QStringLiteral("tervandel.mdb")), &error),
                 qPrintable(error));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("shipped")));
        QVERIFY(q.exec(QStringLiteral("select count(*) from sirket")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void theMissingPicturePictureLoads()
    {
        QVERIFY(!QImage(built(QStringLiteral("images/resimyok.png"))).isNull());
    }
};

QTEST_MAIN(ProgramFolderTest)
#include "tst_programfolder.moc"
