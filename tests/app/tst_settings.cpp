/*
 * Checks how WorkstationSettings reads and writes the ini file in the program folder, and how
 * CompanySettings reads the settings row. A key missing from the file reads its built-in fallback,
 * while a key present with an empty value reads as empty. Section and key names match in any case,
 * and unknown keys throw. A write through one handle is seen at once by another. Every test gets a
 * new temporary directory as the program folder in init(), so the ini file is absent at the start
 * of each test and no test sees another's file.
 */
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "tests/support/testdb.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Resolved through ProgramFolder on every call, so it follows whichever folder setForTests last
// installed; twoProgramFoldersOnOnePcAreTwoTills relies on this after switching folders back.
QString iniPath()
{
    return ProgramFolder::file(QStringLiteral("pelmora.ini"));
}

// Replaces the whole file. QVERIFY inside a void helper returns only from the helper, so a failed
// open leaves the calling test running with no file written.
void writeIni(const QByteArray& text)
{
    QFile f(iniPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// An unopenable or missing file gives an empty array, the same as an empty file.
QByteArray iniText()
{
    QFile f(iniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A hand-edited workstation file: keys present with values, present but empty, and in other case.
const QByteArray Fixture =
    "[Baglanti]\n"
    "ip=10.0.0.5:3307\n"
    "[Program]\n"
    "carikod=\n"
    "STOKKOD=ÜRN\n"
    "girisformu=0\n"
    "il=\n"
    "[sms]\n"
    "kullanici=bayi\n";
}

// Holding the directory in a unique_ptr lets init() swap in a new one per test; reassigning the
// pointer destroys, and so removes, the previous directory.
class SettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home_;

private slots:
    // Set once for the run, so dialogs are recorded for Dialogs::shown() rather than shown on
    // screen.
    void initTestCase() { Dialogs::setTestMode(true); }

    void init()
    {
        // A new folder per test keeps the ini file absent until a test writes it, and reset()
        // drops the dialogs recorded by the previous test.
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        ProgramFolder::setForTests(home_->path());
        Dialogs::reset();
    }

    // An empty value written in the file beats the fallback: carikod reads "" here but "PLM" on a
    // fresh workstation. A written value also beats its fallback, as girisformu 0 does over 1. A
    // key missing from Fixture reads its fallback, or empty when it has none.
    void readsAbsentAsFallbackAndEmptyAsEmpty_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("carikod present but empty") << "Program" << "carikod" << "";
        QTest::newRow("il present but empty") << "Program" << "il" << "";
        QTest::newRow("present value") << "Baglanti" << "ip" << "10.0.0.5:3307";
        // The section "program" and key "stokkod" find "[Program]" and "STOKKOD" in Fixture, so
        // case is ignored in both names.
        QTest::newRow("key written in other case") << "program" << "stokkod" << "ÜRN";
        QTest::newRow("fallback 1 overridden by 0") << "Program" << "girisformu" << "0";
        QTest::newRow("carikodbas absent") << "Program" << "carikodbas" << "0001";
        QTest::newRow("ilce absent") << "Program" << "ilce" << "MERKEZ";
        QTest::newRow("odemeturu absent") << "Program" << "odemeturu" << "Nakit";
        QTest::newRow("smsfirmasi absent") << "Program" << "smsfirmasi" << "1";
        QTest::newRow("onlineodeme absent") << "Program" << "onlineodeme" << "0";
        QTest::newRow("versiyon absent") << "Program" << "versiyon" << "1.26";
        QTest::newRow("absent without fallback") << "Program" << "aktifkasa" << "";
        QTest::newRow("sms section present") << "sms" << "kullanici" << "bayi";
        // The section is asked for as "SMS" while the file has "[sms]"; sifre is absent there and
        // has no fallback, so the read is empty.
        QTest::newRow("sms section absent key") << "SMS" << "sifre" << "";
    }
    void readsAbsentAsFallbackAndEmptyAsEmpty()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeIni(Fixture);
        // A default-constructed handle, not made through open(), still sees the file written just
        // before.
        QCOMPARE(WorkstationSettings().read(section, key), expected);
    }

    // Every row is read from a folder with no ini file. sonyedektarih falls back to today's date,
    // so its expected text is built when the data function runs.
    void aFreshWorkstationReadsTheFallbacks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("carikod") << "carikod" << "PLM";
        QTest::newRow("stokkod") << "stokkod" << "STK";
        QTest::newRow("il") << "il" << "ERZİNCAN";
        QTest::newRow("style") << "style" << "0";
        QTest::newRow("girisformu") << "girisformu" << "1";
        QTest::newRow("cikisformu") << "cikisformu" << "0";
        QTest::newRow("musteriresim") << "musteriresim" << "<folder>fotolar";
        QTest::newRow("yedekklasor") << "yedekklasor" << "<folder>yedekler/";
        QTest::newRow("guncelleklasor") << "guncelleklasor" << "<folder>";
        QTest::newRow("sonyedektarih") << "sonyedektarih" << QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    void aFreshWorkstationReadsTheFallbacks()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // absolutePath() ends without a slash, hence the appended '/'. With the folder /tmp/x,
        // "<folder>fotolar" becomes "/tmp/x/fotolar", and "<folder>" alone becomes "/tmp/x/".
        expected.replace(QStringLiteral("<folder>"), QDir(home_->path()).absolutePath() + QLatin1Char('/'));
        const WorkstationSettings settings;
        QCOMPARE(settings.read(QStringLiteral("Program"), key), expected);
        QVERIFY(!QFile::exists(iniPath()));   // reading creates nothing
    }

    // Two workstations on one PC, each with a program folder of its own, are two tills: they must not
    // share the walk-in customer's open draft. Each keeps its name from one start to the next.
    void twoProgramFoldersOnOnePcAreTwoTills()
    {
        // The file has no istasyon key, so the name comes from the host name and the folder. A
        // fresh handle on every call makes each comparison below a new read rather than a value
        // kept in one object.
        const auto name = [] { return WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("istasyon")); };
        const QString first = name();
        QTemporaryDir other;
        QVERIFY(other.isValid());
        ProgramFolder::setForTests(other.path());
        const QString second = name();
        // The first name is printed on failure to show what both folders produced.
        QVERIFY2(first != second, qPrintable(first));
        QCOMPARE(name(), second);
        ProgramFolder::setForTests(home_->path());
        // Switching back to the first folder gives the first name again, so the name depends on
        // the folder and not on the order of reads.
        QCOMPARE(name(), first);
        for (const QString& n : {first, second}) {
            // Only the first 55 characters of the host name must form the prefix, which leaves
            // room for the rest within the 64-character limit checked next.
            QVERIFY2(n.startsWith(QSysInfo::machineHostName().left(55)), qPrintable(n));
            QVERIFY(n.size() <= 64);   // the width of the draft's column
        }
        // Making both names wrote nothing, so they are derived on each read rather than stored.
        QVERIFY(!QFile::exists(iniPath()));

        // A name written in the file is the till's name wherever the folder is.
        writeIni("[Program]\nistasyon=KASA1\n");
        QCOMPARE(name(), QStringLiteral("KASA1"));
    }

    void containsTellsAbsentFromEmpty()
    {
        writeIni(Fixture);
        const WorkstationSettings settings;
        // contains() is true for carikod, present with an empty value, and false for versiyon,
        // which has the fallback "1.26" but is absent. It therefore reports presence in the file,
        // not whether a read gives a value.
        QVERIFY(settings.contains(QStringLiteral("Program"), QStringLiteral("carikod")));
        QVERIFY(!settings.contains(QStringLiteral("Program"), QStringLiteral("versiyon")));
    }

    void anUnlistedKeyIsRefused()
    {
        const WorkstationSettings settings;
        // carikodu is not a listed key. carikod is listed, but under Program and not Baglanti, so
        // the list is kept per section. Both calls throw std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, settings.read(QStringLiteral("Program"), QStringLiteral("carikodu")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WorkstationSettings().write(QStringLiteral("Baglanti"), QStringLiteral("carikod"), QStringLiteral("x")));
        QVERIFY(!QFile::exists(iniPath()));
    }

    // Both handles come from open() on the same file. A write through one must show through the
    // other without reopening, including versiyon, which the file did not yet hold.
    void aWriteIsSeenAtOnceThroughAnotherHandle()
    {
        writeIni(Fixture);
        WorkstationSettings settingsForm = WorkstationSettings::open();
        const WorkstationSettings mainWindow = WorkstationSettings::open();
        // This reads the empty value through mainWindow before the write, so the later read proves
        // it was not served from an earlier copy.
        QCOMPARE(mainWindow.read(QStringLiteral("Program"), QStringLiteral("carikod")), QString());

        QVERIFY(settingsForm.write(QStringLiteral("Program"), QStringLiteral("carikod"), QStringLiteral("CR")));
        QCOMPARE(mainWindow.read(QStringLiteral("Program"), QStringLiteral("carikod")), QStringLiteral("CR"));
        QVERIFY(settingsForm.write(QStringLiteral("Program"), QStringLiteral("versiyon"), QStringLiteral("1.01")));
        QCOMPARE(mainWindow.read(QStringLiteral("Program"), QStringLiteral("versiyon")), QStringLiteral("1.01"));

        // On disk, with every other line where it was.
        const QByteArray text = iniText();
        // The checks match substrings, so line order does not matter, but each untouched line and
        // the [sms] section must come through byte for byte.
        QVERIFY(text.contains("carikod=CR\n"));
        QVERIFY(text.contains("versiyon=1.01\n"));
        QVERIFY(text.contains("ip=10.0.0.5:3307\n"));
        QVERIFY(text.contains("[sms]\nkullanici=bayi\n"));
        // No dialog was recorded, so neither open() nor the writes reported an error.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void theFirstWriteCreatesTheFile()
    {
        WorkstationSettings settings = WorkstationSettings::open();
        QVERIFY(Dialogs::shown().isEmpty());   // a missing file is no failure
        QVERIFY(settings.write(QStringLiteral("Program"), QStringLiteral("carikodbas"), QStringLiteral("0001")));
        // The new file is exactly a section header and the one key line, with no blank line or
        // other keys added.
        QCOMPARE(iniText(), QByteArray("[Program]\ncarikodbas=0001\n"));
    }

    // These are two paths open() cannot use: a directory stands where the file should be, or the
    // parent directory does not exist.
    void anUnopenableFileIsReportedAndTheProgramGoesOn_data()
    {
        QTest::addColumn<bool>("folderInPlace");
        QTest::newRow("a folder where the file should be") << true;
        QTest::newRow("the program folder is gone") << false;
    }
    void anUnopenableFileIsReportedAndTheProgramGoesOn()
    {
        QFETCH(bool, folderInPlace);
        QString path = iniPath();
        // mkpath turns the ini path itself into a directory.
        if (folderInPlace)
            QVERIFY(QDir().mkpath(path));
        else
            path = home_->filePath(QStringLiteral("yok/pelmora.ini"));

        // open(path) uses the given path instead of the program folder's default.
        WorkstationSettings settings = WorkstationSettings::open(path);

        // open() records exactly one error dialog.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Sistem ayarlarına erişilemedi"));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Hata !"));
        // After the failure the handle still reads fallbacks (carikod gives "PLM"), while write()
        // returns false and leaves a message in lastError().
        QCOMPARE(settings.read(QStringLiteral("Program"), QStringLiteral("carikod")), QStringLiteral("PLM"));
        QVERIFY(!settings.write(QStringLiteral("Program"), QStringLiteral("carikod"), QStringLiteral("CR")));
        QVERIFY(!settings.lastError().isEmpty());
    }

    void companySettingsReadNullAsEmpty()
    {
        TestDb db(QStringLiteral("settings"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Tdm data;
        // dm is set to a Tdm that lives only until this test returns.
        dm = &data;
        data.myLogin = db.rootLogin();
        QString error;
        QVERIFY2(data.connectMysql(&error), qPrintable(error));
        QCOMPARE(CompanySettings::text(QStringLiteral("firmaismi")), QString());   // not opened yet

        // This sets two columns to SQL null, puts Turkish letters in the company name and sets
        // optik to 1; the values are checked after ayarlarquery is opened.
        db.exec(QStringLiteral("update ayarlar set firmaismi=:f, smsuser=null, onlineodeme1=null, optik=1"),
                {{"f", QStringLiteral("Çiçek Optik")}});
        data.ayarlarquery.open();
        QCOMPARE(CompanySettings::text(QStringLiteral("firmaismi")), QStringLiteral("Çiçek Optik"));
        // Field names match in any case.
        QCOMPARE(CompanySettings::text(QStringLiteral("FirmaIsmi")), QStringLiteral("Çiçek Optik"));
        // Null columns read as empty strings, and the value 1 reads as the text "1".
        QCOMPARE(CompanySettings::text(QStringLiteral("smsuser")), QString());
        QCOMPARE(CompanySettings::text(QStringLiteral("onlineodeme1")), QString());
        QCOMPARE(CompanySettings::text(QStringLiteral("optik")), QStringLiteral("1"));
    }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
