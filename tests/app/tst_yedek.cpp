/*
 * Tests the backup form Tyedeklemeform and the automatic backup that runs at main window start.
 * Each test works against a MainWindowFixture that provides a test database, a program folder and
 * its ini file. A manual backup writes one dump file, named by date and time, into the chosen
 * folder, and records the folder, the day count and the date under the Program section. A restore
 * replays a chosen .sql script, then checks customer balances against the movements and removes
 * restored triggers that could change the totals. Each test opens a fresh form through open(), and
 * texts() reads back the messages in the order they were raised.
 */
#include "app/anaekranform.h"
#include "app/backupfile.h"
#include "app/balancetotals.h"
#include "app/tdm.h"
#include "app/yedeklemeform.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/turkishformats.h"
#include "tests/support/mainwindowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {
// The ini section that holds the backup keys.
const QString Program = QStringLiteral("Program");
const QString Done = QStringLiteral("Yedekleme Başarı İle Yapıldı.");
// The manual and automatic failure texts differ only in the case of one letter, and each test
// compares against its own exactly.
const QString ManualFailed = QStringLiteral("Yedekleme Yapılamadı");
const QString AutoFailed = QStringLiteral("Yedekleme yapılamadı");
const QString AutoCaption = QStringLiteral("Yedekleme İşlemi");
// The automatic-folder tests require that this text never appears, so a failed automatic backup is
// not reported as a failed start check.
const QString StartCheckFailed = QStringLiteral("Hatalı Bir İşlem Gerçekleştirildi, Yedekleme Yapılamadı");
const QString NoFolder = QStringLiteral("Lütfen yedekleme klasörünü seçiniz.");
const QString NoDayCount = QStringLiteral("Lütfen Gün alanına otomatik yedekleme için gün sayısını yazınız.");

// Finds a control of the given type by object name; a missing control aborts the run.
template <typename T>
T* control(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Texts of every dialog raised so far, in order; a file picker contributes an empty text.
QStringList texts()
{
    QStringList list;
    for (const Dialogs::Shown& s : Dialogs::shown())
        list << s.text;
    return list;
}

// Key events that carry their text, as a keyboard sends them.
void replaceText(QLineEdit* e, const QString& text)
{
    // Selecting everything and pressing Delete clears the box by key, so the box's editing
    // handling runs as it does for a user.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // Only press events are sent, one per character with key code 0 and the character as text. An
    // empty text leaves the box cleared.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
    }
}

// File names only, sorted by name, so a count of 1 means exactly one backup was written.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Today's date in the short Turkish format, which is the format the sonyedektarih key is compared
// in.
QString today()
{
    return TurkishFormat::shortDate(QDate::currentDate());
}
}

class YedekTest : public QObject {
    Q_OBJECT
    // Three customers who owe 100, 50 and 20, and the movements table's statement, for a script that makes
    // the table again.
    static QString threeDebtors(TestDb& db)
    {
        // Customers 1, 2 and 3 get single movements of 100, 50 and 20 debt below, so all three
        // start as debtors.
        db.exec(QStringLiteral("insert into cari (id, cari_kodu, cari_adi, silindi) values (1, 'PLM1', 'Ayşe', 0), "
                               "(2, 'PLM2', 'Can', 0), (3, 'PLM3', 'Işıl', 0)"));
        // The table statement is read on a connection of its own, before the movements are added.
        QSqlQuery show(db.connect(QStringLiteral("yedek_tablo")));
        // Column 1 of SHOW CREATE TABLE holds the statement. A failed read gives an empty string,
        // which each caller rejects with QVERIFY.
        const QString create = show.exec(QStringLiteral("show create table carihareketler")) && show.next() ? show.value(1).toString() : QString();
        db.exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (1, 100, 0), (2, 50, 0), (3, 20, 0)"));
        return create;
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
    }

    void init()
    {
        Dialogs::reset();
        ProgramEnd::reset();
        // A handler that does nothing, so a program end requested by the window or the form does
        // not stop the test run.
        ProgramEnd::setHandler([] {});
        fx_ = std::make_unique<MainWindowFixture>(QStringLiteral("yedek"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        fx_->quiet();
    }

    // The form is destroyed before the fixture, the reverse of the order they were made in.
    void cleanup()
    {
        form_.reset();
        fx_.reset();
        QVERIFY(Dialogs::takeUnansweredQuestions().isEmpty());
    }

    // A manual name is the date and time followed directly by pelmora.sql, and an automatic name
    // puts an underscore before pelmora. For 5 March 2024 at 14:07:09, the date is written as
    // 05-03-2024 and the time as 14-07-09.
    void fileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("manual") << "/srv/yedek" << int(BackupFile::Kind::Manual)
                                << "/srv/yedek/05-03-2024_14-07-09pelmora.sql";
        QTest::newRow("automatic") << "/srv/yedek" << int(BackupFile::Kind::Automatic)
                                   << "/srv/yedek/05-03-2024_14-07-09_pelmora.sql";
        // A trailing separator on the folder does not produce a doubled slash.
        QTest::newRow("folder with a trailing separator") << "/srv/yedek/" << int(BackupFile::Kind::Manual)
                                                          << "/srv/yedek/05-03-2024_14-07-09pelmora.sql";
    }

    void fileName()
    {
        QFETCH(QString, folder);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QCOMPARE(BackupFile::name(folder, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), BackupFile::Kind(kind)),
                 expected);
    }

    void formShowsTheSettings_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("keys absent") << false;
        QTest::newRow("keys present") << true;
    }

    // The boxes show what the file holds; an absent key shows nothing, not another reader's fallback.
    void formShowsTheSettings()
    {
        // Absent keys must leave the boxes empty and the check boxes clear, even though the form
        // might fill in a default elsewhere.
        QFETCH(bool, present);
        IniFile ini = fx_->ini();
        if (present) {
            ini.writeString(Program, QStringLiteral("otomatikyedek"), QStringLiteral("1"));
            ini.writeString(Program, QStringLiteral("webyedek"), QStringLiteral("0"));
            ini.writeString(Program, QStringLiteral("yedekklasor"), QStringLiteral("/srv/yedekler"));
            ini.writeString(Program, QStringLiteral("yedekgun"), QStringLiteral("7"));
            ini.writeString(Program, QStringLiteral("sonyedektarih"), QStringLiteral("01.02.2024"));
        }
        Tyedeklemeform& form = open();
        QCOMPARE(form.windowTitle(), QStringLiteral("YEDEKLEME "));
        auto* pager = control<QTabWidget>(form, "yedeklemePager");
        QCOMPARE(pager->tabText(0), QStringLiteral("YEDEKLEME SİSTEMİ"));
        QCOMPARE(control<QCheckBox>(form, "otomatikYedekCheck")->isChecked(), present);
        // webyedek is 0 in the present row, so this box is clear in both rows.
        QVERIFY(!control<QCheckBox>(form, "webYedekCheck")->isChecked());
        QCOMPARE(control<QLineEdit>(form, "klasorEdit")->text(), present ? QStringLiteral("/srv/yedekler") : QString());
        QCOMPARE(control<QLineEdit>(form, "gunEdit")->text(), present ? QStringLiteral("7") : QString());
        QCOMPARE(control<QLineEdit>(form, "sonYedekEdit")->text(), present ? QStringLiteral("01.02.2024") : QString());
    }

    void checkBoxesWriteAtOnce_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::newRow("Otomatik Yedekleme") << "otomatikYedekCheck" << "otomatikyedek";
        QTest::newRow("Web Yedekleme") << "webYedekCheck" << "webyedek";
    }

    void checkBoxesWriteAtOnce()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        Tyedeklemeform& form = open();
        auto* check = control<QCheckBox>(form, box.toLatin1().constData());
        // The click lands 5 pixels from the left at half height, where the indicator sits, so it
        // toggles the box. Each click writes the key at once: 1, then 0.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
        QCOMPARE(fx_->ini().readString(Program, key), QStringLiteral("1"));
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
        QCOMPARE(fx_->ini().readString(Program, key), QStringLiteral("0"));
    }

    // A chosen folder goes into the box and the settings at once; a cancelled picker changes nothing.
    void folderPicker()
    {
        // The folder picker reports kind Folder, with the caption and its prompt text recorded.
        Tyedeklemeform& form = open();
        const QString folder = fx_->file(QStringLiteral("yedek"));
        Dialogs::answerNextFile(folder);
        QTest::mouseClick(control<QPushButton>(form, "yuklemeSecButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().last().kind, Dialogs::Kind::Folder);
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("YEDEKLEME KLASÖRÜ"));
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("Tervandel Yedekleme Yöneticisi"));
        QCOMPARE(control<QLineEdit>(form, "klasorEdit")->text(), folder);
        QCOMPARE(fx_->ini().readString(Program, QStringLiteral("yedekklasor")), folder);

        // An empty answer is a cancelled picker, and the box and the ini key keep the earlier
        // folder.
        Dialogs::answerNextFile(QString());
        QTest::mouseClick(control<QPushButton>(form, "yuklemeSecButton"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(form, "klasorEdit")->text(), folder);
        QCOMPARE(fx_->ini().readString(Program, QStringLiteral("yedekklasor")), folder);
    }

    // A manual backup is one file named by the moment it was made; the schedule keys follow it. A
    // restore of an older file then brings the database back to that file's state.
    void manualBackupThenRestoreOfAnOlderFile()
    {
        TestDb& db = fx_->db();
        const QString folder = fx_->file(QStringLiteral("yedek"));
        QVERIFY(QDir().mkpath(folder));
        db.exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, firma_adi, silindi) values ('PLM0001', 'Şükrü', 'Çiçek Ltd', 0)"));
        Tyedeklemeform& form = open();
        replaceText(control<QLineEdit>(form, "klasorEdit"), folder);
        replaceText(control<QLineEdit>(form, "gunEdit"), QStringLiteral("7"));

        // File names carry whole seconds only. A backup made at 14:07:09.800 is named 14:07:09, so
        // the lower bound is taken one second early to keep it within the window.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
        QTest::mouseClick(control<QPushButton>(form, "yedekleButton"), Qt::LeftButton);
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(texts(), QStringList{Done});
        const QStringList files = filesIn(folder);
        QCOMPARE(files.size(), 1);
        // The captures are day, month, year, hour, minute and second, in that order, so the QDate
        // below takes capture 3 as the year.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d\\d)-(\\d\\d)-(\\d{4})_(\\d\\d)-(\\d\\d)-(\\d\\d)pelmora\\.sql$")).match(files.first());
        QVERIFY2(m.hasMatch(), qPrintable(files.first()));
        const QDateTime named(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
                              QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
        // Only a successful backup writes these values: the folder, the day count and today's
        // date, which the sonYedekEdit box also shows.
        QVERIFY2(named >= before && named <= after, qPrintable(files.first()));
        const IniFile ini = fx_->ini();
        QCOMPARE(ini.readString(Program, QStringLiteral("yedekklasor")), folder);
        QCOMPARE(ini.readString(Program, QStringLiteral("yedekgun")), QStringLiteral("7"));
        QCOMPARE(ini.readString(Program, QStringLiteral("sonyedektarih")), today());
        QCOMPARE(control<QLineEdit>(form, "sonYedekEdit")->text(), today());

        // The first file is moved out of the backup folder. The data is then changed and backed up
        // again, so the folder once more holds a single, newer file.
        const QString older = fx_->file(QStringLiteral("eski.sql"));
        QVERIFY(QFile::rename(QDir(folder).filePath(files.first()), older));
        db.exec(QStringLiteral("delete from cari"));
        db.exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, silindi) values ('PLM0002', 'Yeni', 0)"));
        QTest::mouseClick(control<QPushButton>(form, "yedekleButton"), Qt::LeftButton);
        QCOMPARE(filesIn(folder).size(), 1);

        Dialogs::clearShown();
        // The restore picks the older file, which holds only the Şükrü row.
        Dialogs::answerNextFile(older);
        QTest::mouseClick(control<QPushButton>(form, "geriYukleButton"), Qt::LeftButton);
        const Dialogs::Shown picker = Dialogs::shown().first();
        QCOMPARE(picker.kind, Dialogs::Kind::OpenFile);
        QCOMPARE(picker.caption, QStringLiteral("Tervandel Yedek Yükleme"));
        QCOMPARE(picker.filter, QStringLiteral("Tervandel Yedek Dosyası (*.sql)"));
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("Yedek Başarı İle Yüklendi."));
        // After the restore the database holds one customer again, with its Turkish letters intact
        // after the dump and the replay.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from cari")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select concat(cari_adi, '/', firma_adi) from cari")).toString(),
                 QStringLiteral("Şükrü/Çiçek Ltd"));
    }

    // A backup made before the customers' totals makes the movements again without their triggers and
    // leaves the totals of the movements before the restore. After the restore the totals are the
    // restored movements' and later movements move them again.
    void restoreOfAScriptWithoutTotals()
    {
        TestDb& db = fx_->db();
        const QString create = threeDebtors(db);
        QVERIFY(!create.isEmpty());
        // Lists the ids of customers whose balance, computed from the BalanceTotals clauses, is
        // above zero.
        const QString debtors = QStringLiteral("select group_concat(c.id order by c.id)") + BalanceTotals::fromClause()
            + QStringLiteral(" where ") + BalanceTotals::balance() + QStringLiteral(">0");
        QCOMPARE(db.scalar(debtors).toString(), QStringLiteral("1,2,3"));

        const QString script = fx_->file(QStringLiteral("eski.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script makes the movements table again from its bare CREATE statement, which carries
        // no triggers. Its rows leave customer 1 at 100, customer 2 at 50-50=0 and customer 3 at
        // 0-20=-20.
        f.write("DROP TABLE IF EXISTS carihareketler;\n" + create.toUtf8()
                + ";\nINSERT INTO carihareketler (cari, borc, alacak) VALUES (1, 100, 0), (2, 50, 50), (3, 0, 20);\n");
        f.close();
        Tyedeklemeform& form = open();
        Dialogs::answerNextFile(script);
        QTest::mouseClick(control<QPushButton>(form, "geriYukleButton"), Qt::LeftButton);

        // Only customer 1 is still a debtor, so the totals follow the restored movements.
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("Yedek Başarı İle Yüklendi."));
        QCOMPARE(db.scalar(debtors).toString(), QStringLiteral("1"));
        // A later movement of 30 on customer 3 moves the totals again: -20+30=10, which makes
        // customer 3 a debtor.
        db.exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (3, 30, 0)"));
        QCOMPARE(db.scalar(debtors).toString(), QStringLiteral("1,3"));
        // Per customer: movement count, debt total and credit total. Customer 3 has two movements,
        // 30 of debt and 20 of credit.
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(concat_ws('|', cari, hareketsayisi, borctoplami, alacaktoplami) "
                                          "order by cari separator ' ') from caribakiye where hareketsayisi>0")).toString(),
                 QStringLiteral("1|1|100.0000|0.0000 2|1|50.0000|50.0000 3|2|30.0000|20.0000"));
    }

    void aRestoreThatEndsTheSession_data()
    {
        QTest::addColumn<bool>("loginRefusedAfter");
        QTest::newRow("the session ended at the end") << false;
        QTest::newRow("the session ended and the login refused afterwards") << true;
    }
    // The restore outlives the program's session (ended at the end of the script, as a server restart or
    // a dropped link ends it): the check after it runs on a session that answers, and the balances are the
    // restored movements'; when no session can be had, the user is told the balances were not compared,
    // never that the restore went well.
    void aRestoreThatEndsTheSession()
    {
        // Each row makes the program's session disappear at the end of the restore script.
        QFETCH(bool, loginRefusedAfter);
        TestDb& db = fx_->db();
        const QString user = QStringLiteral("u%1_yedek").arg(QCoreApplication::applicationPid());
        const auto asRoot = [&](const QString& script) {
            QString error;
            QVERIFY2(TestServer::runClient(db.name(), script.toUtf8(), &error), qPrintable(error));
        };
        // The user is dropped before the test and again, through the scope guard, when the test
        // ends, whichever way it ends.
        asRoot(QStringLiteral("drop user if exists '%1'@'%';").arg(user));
        const auto dropped = qScopeGuard([&] { asRoot(QStringLiteral("drop user if exists '%1'@'%';").arg(user)); });
        // In the refused row the program is logged in as this user, so the script's password
        // change below locks that login out.
        if (loginRefusedAfter) {
            asRoot(QStringLiteral("create user '%1'@'%' identified by 'Gizli.1'; grant all on `%2`.* to '%1'@'%';").arg(user, db.name()));
            dm->disconnectMysql();
            dm->myLogin = {TestServer::serverText(), db.name(), user, QStringLiteral("Gizli.1")};
            QVERIFY(dm->connectMysql());
        }
        const QString create = threeDebtors(db);
        QVERIFY(!create.isEmpty());
        QSqlQuery session(dm->connection());
        QVERIFY(session.exec(QStringLiteral("select connection_id()")) && session.next());
        const QString sessionId = session.value(0).toString();

        const QString script = fx_->file(QStringLiteral("eski.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The last statement kills the session whose id the program's connection reported, so the
        // balance check after the restore needs a new session. In the refused row the password of
        // the user running the script is changed first.
        f.write("DROP TABLE IF EXISTS carihareketler;\n" + create.toUtf8()
                + ";\nINSERT INTO carihareketler (cari, borc, alacak) VALUES (1, 100, 0), (2, 50, 50), (3, 0, 20);\n"
                + (loginRefusedAfter ? "SET PASSWORD = PASSWORD('Baska.2');\n" : "") + "KILL CONNECTION " + sessionId.toUtf8() + ";\n");
        f.close();
        Tyedeklemeform& form = open();
        Dialogs::answerNextFile(script);
        QTest::mouseClick(control<QPushButton>(form, "geriYukleButton"), Qt::LeftButton);

        QStringList told = texts();
        QCOMPARE(told.takeFirst(), QString());   // the file picker
        const QString debtors = QStringLiteral("select group_concat(c.id order by c.id)") + BalanceTotals::fromClause()
            + QStringLiteral(" where ") + BalanceTotals::balance() + QStringLiteral(">0");
        // When a new session can be had, the success message is the only one shown and only
        // customer 1 is a debtor.
        if (!loginRefusedAfter) {
            QCOMPARE(told, QStringList{QStringLiteral("Yedek Başarı İle Yüklendi.")});
            QCOMPARE(db.scalar(debtors).toString(), QStringLiteral("1"));
        } else {
            // When no session can be had, a single warning says the balances were not compared,
            // and no success message is shown.
            QCOMPARE(told, QStringList{QStringLiteral(
                               "Yedek yüklendi, ancak ardından cari bakiyeleri hareketlerle karşılaştırılamadı (veritabanı "
                               "sunucusuyla bağlantı koptu ve yeniden kurulamadı). Müşterilerin bakiyeleri bu yüzden yanlış "
                               "görünebilir. Lütfen sunucuya ulaşılabildiğinde yedeği yeniden yükleyiniz.")});
            QCOMPARE(Dialogs::shown().last().icon, QMessageBox::Warning);
        }
    }

    // A restored script brings a trigger of the shop's on the movements: one that writes only a table of
    // the shop's own stays and fires; one that can change what the totals count goes, and the user is told
    // after the restore which it was and where its text is kept.
    void restoredShopTrigger_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("kept");
        // Each script makes the shop's own denetim table and a trigger named dukkan_tetik on the
        // movements.
        const QString table = QStringLiteral("DROP TABLE IF EXISTS denetim;\nCREATE TABLE denetim (hareket int);\n");
        const QString on = QStringLiteral("CREATE TRIGGER dukkan_tetik %1 ON carihareketler FOR EACH ROW ");
        QTest::newRow("writes only a table of the shop's own")
            << table + on.arg("AFTER INSERT") + "INSERT INTO denetim VALUES (NEW.id);\n" << true;
        // This trigger adds to the totals itself, so it would count each amount twice and must go.
        QTest::newRow("writes the totals")
            << table + on.arg("AFTER INSERT") + "UPDATE caribakiye SET borctoplami = borctoplami + NEW.borc WHERE cari = NEW.cari;\n"
            << false;
        // The DELIMITER lines let the trigger's BEGIN...END body pass as a single statement. The
        // body doubles each amount before the row is written, so the trigger goes.
        QTest::newRow("sets the amount before the row is written")
            << table + "DELIMITER ;;\n" + on.arg("BEFORE INSERT") + "BEGIN SET NEW.borc = NEW.borc * 2; END;;\nDELIMITER ;\n" << false;
        // The trigger only calls a procedure that writes denetim, and it is still removed.
        QTest::newRow("calls a procedure")
            << table + "CREATE PROCEDURE denetle(h int) INSERT INTO denetim VALUES (h);\n" + on.arg("AFTER INSERT")
                   + "CALL denetle(NEW.id);\n"
            << false;
    }
    void restoredShopTrigger()
    {
        QFETCH(QString, script);
        QFETCH(bool, kept);
        TestDb& db = fx_->db();
        db.exec(QStringLiteral("insert into cari (id, cari_kodu, cari_adi, silindi) values (1, 'PLM1', 'Ayşe', 0)"));
        const QString file = fx_->file(QStringLiteral("tetik.sql"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        const QString log = fx_->file(QStringLiteral("semaguncelleme.log"));
        // A log left by an earlier row must not satisfy the check on the log's content.
        QFile::remove(log);
        Tyedeklemeform& form = open();
        Dialogs::answerNextFile(file);
        QTest::mouseClick(control<QPushButton>(form, "geriYukleButton"), Qt::LeftButton);

        QStringList told = texts();
        QCOMPARE(told.takeFirst(), QString());   // the file picker
        QCOMPARE(told.takeFirst(), QStringLiteral("Yedek Başarı İle Yüklendi."));
        // After the success message the trigger either stays, with no further message, or is gone,
        // with one message that names it and the log file holding its text.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.triggers where trigger_schema=database() "
                                          "and trigger_name='dukkan_tetik'")).toInt(),
                 kept ? 1 : 0);
        if (kept) {
            QCOMPARE(told, QStringList());
        } else {
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(QStringLiteral("kaldırıldı: dukkan_tetik.")), qPrintable(told.first()));
            QVERIFY2(told.first().contains(log + QStringLiteral(" dosyasındadır")), qPrintable(told.first()));
            QFile logged(log);
            QVERIFY(logged.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(logged.readAll()).contains(QStringLiteral("TRIGGER dukkan_tetik"), Qt::CaseInsensitive));
        }
        // A new movement of 10 must show debt 10 and a total of 10 in every row. With the removed
        // trigger kept, the total would be 20, or the amount itself 20. denetim gets a row only
        // when the trigger stayed.
        db.exec(QStringLiteral("insert into carihareketler (cari, borc) values (1, 10)"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from denetim")).toInt(), kept ? 1 : 0);
        QCOMPARE(db.scalar(QStringLiteral("select concat(h.borc, ' ', b.borctoplami) from carihareketler h join caribakiye b "
                                          "on b.cari=h.cari")).toString(),
                 QStringLiteral("10.0000 10.0000"));
    }

    void backupRefused_data()
    {
        QTest::addColumn<QString>("folder");      // "ok" an existing folder, "missing" one that is not there
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("loginBroken");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("folderWritten");
        // An empty folder or a missing or non-numeric day count is refused before anything is
        // written.
        QTest::newRow("no folder") << "" << "7" << false << NoFolder << false;
        QTest::newRow("day count not a number") << "ok" << "bir hafta" << false << NoDayCount << false;
        QTest::newRow("no day count") << "ok" << "" << false << NoDayCount << false;
        // These rows pass the form's checks, so the folder is saved before the dump fails; the day
        // count and date are still not written.
        QTest::newRow("folder missing") << "missing" << "7" << false << ManualFailed << true;
        // The login is pointed at a database that does not exist, so the dump cannot reach its
        // data.
        QTest::newRow("database unreachable") << "ok" << "7" << true << ManualFailed << true;
    }

    // Nothing of the schedule changes and no file is left when the backup is refused or fails.
    void backupRefused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, days);
        QFETCH(bool, loginBroken);
        QFETCH(QString, message);
        QFETCH(bool, folderWritten);
        const QString ok = fx_->file(QStringLiteral("yedek"));
        QVERIFY(QDir().mkpath(ok));
        // Maps the row's folder word to a path: ok is a folder that exists, missing is one that
        // does not, and anything else gives an empty path.
        const QString path = folder == QLatin1String("ok") ? ok
            : folder == QLatin1String("missing")           ? fx_->file(QStringLiteral("yok"))
                                                           : QString();
        if (loginBroken)
            dm->myLogin.database = QStringLiteral("pelmora_yok_boyle_bir_vt");
        Tyedeklemeform& form = open();
        replaceText(control<QLineEdit>(form, "klasorEdit"), path);
        replaceText(control<QLineEdit>(form, "gunEdit"), days);

        QTest::mouseClick(control<QPushButton>(form, "yedekleButton"), Qt::LeftButton);

        QCOMPARE(texts(), QStringList{message});
        // No file is left in the existing folder, not even a partial dump from a failed run.
        QVERIFY(filesIn(ok).isEmpty());
        const IniFile ini = fx_->ini();
        // The "-" default tells an absent key apart from one written empty.
        QCOMPARE(ini.readString(Program, QStringLiteral("yedekklasor"), QStringLiteral("-")),
                 folderWritten ? path : QStringLiteral("-"));
        QCOMPARE(ini.readString(Program, QStringLiteral("yedekgun"), QStringLiteral("-")), QStringLiteral("-"));
        QCOMPARE(ini.readString(Program, QStringLiteral("sonyedektarih"), QStringLiteral("-")), QStringLiteral("-"));
    }

    void restoreFailureAndCancel()
    {
        fx_->db().exec(QStringLiteral("insert into cari (cari_kodu, silindi) values ('PLM0001', 0)"));
        const QString script = fx_->file(QStringLiteral("bozuk.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first statement succeeds and the second names a table that does not exist, so the
        // replay fails after data has already changed.
        f.write("delete from cari;\nselect * from olmayan_tablo;\n");
        f.close();
        Tyedeklemeform& form = open();

        // A cancelled picker raises no other dialog and starts no restore.
        Dialogs::answerNextFile(QString());
        QTest::mouseClick(control<QPushButton>(form, "geriYukleButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 1);   // the picker only

        Dialogs::clearShown();
        Dialogs::answerNextFile(script);
        QTest::mouseClick(control<QPushButton>(form, "geriYukleButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("Yedeğiniz yüklenemedi"));
        // The statements before the failing one stay run.
        QCOMPARE(fx_->db().scalar(QStringLiteral("select count(*) from cari")).toInt(), 0);
    }

    void escClosesTheForm()
    {
        Tyedeklemeform& form = open();
        // Escape in any box closes the form.
        QTest::keyClick(control<QLineEdit>(form, "gunEdit"), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    void automaticBackupSchedule_data()
    {
        QTest::addColumn<int>("lastBackupDaysAgo");
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("runs");
        // In these rows the backup runs when the days since the last one reach the day count minus
        // one. For 7 days, 6 days ago runs and 5 does not. A day count of 0 runs at every start,
        // and a last date 3 days ahead never reaches 1-1=0.
        QTest::newRow("7 days, last 6 days ago") << 6 << "7" << true;
        QTest::newRow("7 days, last 5 days ago") << 5 << "7" << false;
        QTest::newRow("1 day, last today") << 0 << "1" << true;
        QTest::newRow("2 days, last today") << 0 << "2" << false;
        QTest::newRow("0 backs up at every start") << 0 << "0" << true;
        QTest::newRow("last backup in the future") << -3 << "1" << false;
    }

    // At start the window backs up when the days have come, into the folder of the settings.
    void automaticBackupSchedule()
    {
        QFETCH(int, lastBackupDaysAgo);
        QFETCH(QString, days);
        QFETCH(bool, runs);
        const QString folder = fx_->file(QStringLiteral("oto"));
        QVERIFY(QDir().mkpath(folder));
        // The last backup date is written in the same short Turkish format that the program
        // stores.
        const QString last = TurkishFormat::shortDate(QDate::currentDate().addDays(-lastBackupDaysAgo));
        IniFile ini = fx_->ini();
        ini.writeString(Program, QStringLiteral("yedekklasor"), folder);
        ini.writeString(Program, QStringLiteral("yedekgun"), days);
        ini.writeString(Program, QStringLiteral("sonyedektarih"), last);

        // Starting the main window as the admin is what triggers the scheduled backup.
        auto window = fx_->start(fx_->adminId());

        const QStringList files = filesIn(folder);
        QCOMPARE(files.size(), runs ? 1 : 0);
        if (runs) {
            // Automatic files use the underscore form of the name, and the dump holds the cari
            // table's CREATE statement.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d_pelmora\\.sql$"))
                         .match(files.first()).hasMatch(),
                     qPrintable(files.first()));
            QFile dump(QDir(folder).filePath(files.first()));
            QVERIFY(dump.open(QIODevice::ReadOnly));
            QVERIFY(dump.readAll().contains("CREATE TABLE `cari`"));
        }
        // The last backup date moves to today only when the backup ran.
        QCOMPARE(ini.readString(Program, QStringLiteral("sonyedektarih")), runs ? today() : last);
        QList<Dialogs::Shown> reports;
        for (const Dialogs::Shown& s : Dialogs::shown())
            if (s.caption == AutoCaption)
                reports << s;
        // A run gives exactly one report under the automatic caption, with the same success text
        // as a manual backup. No run gives none.
        QCOMPARE(reports.size(), runs ? 1 : 0);
        if (runs)
            QCOMPARE(reports.first().text, Done);
    }

    void automaticBackupFolder_data()
    {
        QTest::addColumn<QString>("setting");   // "-" absent
        QTest::addColumn<bool>("ok");
        // With no folder set, or an empty one, the backup goes to yedekler in the program folder.
        QTest::newRow("absent: the program folder's yedekler") << "-" << true;
        QTest::newRow("empty: the program folder's yedekler") << "" << true;
        // A folder that does not exist is not replaced by yedekler. No file is written, no date is
        // recorded, and a failure report is shown.
        QTest::newRow("a folder that is not there") << "yok" << false;
    }

    void automaticBackupFolder()
    {
        QFETCH(QString, setting);
        QFETCH(bool, ok);
        const QString fallback = fx_->file(QStringLiteral("yedekler"));
        QVERIFY(QDir().mkpath(fallback));
        IniFile ini = fx_->ini();
        // An empty setting is written as it is; any other setting names a folder inside the
        // fixture's folder.
        if (setting != QLatin1String("-"))
            ini.writeString(Program, QStringLiteral("yedekklasor"), setting.isEmpty() ? setting : fx_->file(setting));
        ini.writeString(Program, QStringLiteral("yedekgun"), QStringLiteral("1"));

        auto window = fx_->start(fx_->adminId());

        // A day count of 1 with no last date means a backup is due at this start.
        QCOMPARE(filesIn(fallback).size(), ok ? 1 : 0);
        QCOMPARE(ini.readString(Program, QStringLiteral("sonyedektarih"), QStringLiteral("-")),
                 ok ? today() : QStringLiteral("-"));
        QList<Dialogs::Shown> reports;
        for (const Dialogs::Shown& s : Dialogs::shown())
            if (s.caption == AutoCaption)
                reports << s;
        // Success or failure, exactly one report is shown under the automatic caption.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().text, ok ? Done : AutoFailed);
        QVERIFY(!texts().contains(StartCheckFailed));
    }

private:
    // Builds and shows a fresh form, destroying any form an earlier call opened. The returned
    // reference stays valid until the next call or cleanup.
    Tyedeklemeform& open()
    {
        form_ = std::make_unique<Tyedeklemeform>();
        form_->show();
        return *form_;
    }

    std::unique_ptr<MainWindowFixture> fx_;
    std::unique_ptr<Tyedeklemeform> form_;
};

// QTEST_MAIN creates the QApplication the forms and key events need, and runs every private slot
// as a test.
QTEST_MAIN(YedekTest)
#include "tst_yedek.moc"
