/*
 * Exercises the sequence the main window runs after a login: the schema upgrade list and its log,
 * the customers' totals table and its triggers, the workstation settings file, the rate and update
 * feeds, the backup check and the user's permissions. One MainWindowFixture holds a database for
 * the whole class, and init gives it back its template rows. Each case then damages the schema or
 * seeds rows or settings, starts the window for a user, and reads the result from
 * information_schema, the settings files, the window's fields and controls, and the recorded
 * dialogs. FakeHttpServer serves the feeds, and NoNetwork cuts every outside call off.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/turkishformats.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/mainwindowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <memory>

namespace {
// Dialog texts counted through texts(); a count compares whole strings, so each must match the
// program's text word for word.
const QString UpgradeMessage =
    QStringLiteral("Kullanıdığınız Pelmora Sürümü Güncelleştirilmiştir. Lütfen Ayarlarınızı Kontrol Ediniz");
const QString NoWalkInCustomer =
    QStringLiteral("Bu ekranı kullanabilmek için Lütfen bir Hızlı Satış carisi belirleyiniz");
const QString BackupFailed = QStringLiteral("Hatalı Bir İşlem Gerçekleştirildi, Yedekleme Yapılamadı");

// Texts of all dialogs recorded since the last Dialogs::reset(), in the order shown, with captions
// left out.
QStringList texts()
{
    QStringList list;
    for (const Dialogs::Shown& s : Dialogs::shown())
        list << s.text;
    return list;
}

// Finds a child by object name and type. qFatal aborts the whole test run when the child is
// missing, so a renamed control fails loudly rather than through a null pointer.
template <typename T>
T* control(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Builds a rate feed with one Currency element per tuple of name, buying rate and selling rate,
// each for one unit. The banknote rates are 1 in every entry and appear in no expected value, so
// only the Forex values can reach the checks.
QByteArray rateFeedXml(const QList<std::tuple<const char*, const char*, const char*>>& currencies)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tarih_Date Tarih=\"05.03.2025\">";
    for (const auto& [isim, alis, satis] : currencies)
        xml += QByteArray("<Currency CrossOrder=\"0\"><Unit>1</Unit><Isim>") + isim + "</Isim><ForexBuying>" + alis
            + "</ForexBuying><ForexSelling>" + satis + "</ForexSelling><BanknoteBuying>1</BanknoteBuying>"
            "<BanknoteSelling>1</BanknoteSelling><CrossRateEuro/></Currency>";
    return xml + "</Tarih_Date>";
}

// Builds an update feed with one surum entry per version, in the given order, each with a link
// ending in the version and .rar; updateCheck expects the last entry to be the one read.
QByteArray updateFeedXml(const QStringList& versions)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><guncellemeler>";
    for (const QString& v : versions)
        xml += "<surum><versiyon>" + v.toUtf8() + "</versiyon><link>http://example.invalid/pelmora" + v.toUtf8()
            + ".rar</link></surum>";
    return xml + "</guncellemeler>";
}

// What the previous version's upgrade ran for the customers' totals when a workstation's INI version
// differed, word for word: the table, its four triggers (the update trigger as two halves, neither
// looking at which columns changed) and the fill of an empty table, each statement on its own, each
// error ignored.
const QString PreviousAdded = QStringLiteral(
    "INSERT INTO caribakiye (cari, hareketsayisi, borctoplami, borcsayisi, alacaktoplami, alacaksayisi, farktoplami, "
    "farksayisi) SELECT NEW.cari, 1, IFNULL(NEW.borc, 0), NEW.borc IS NOT NULL, IFNULL(NEW.alacak, 0), "
    "NEW.alacak IS NOT NULL, IFNULL(NEW.borc - NEW.alacak, 0), NEW.borc - NEW.alacak IS NOT NULL FROM DUAL "
    "WHERE NEW.cari IS NOT NULL ON DUPLICATE KEY UPDATE hareketsayisi = hareketsayisi + 1, "
    "borctoplami = borctoplami + VALUES(borctoplami), borcsayisi = borcsayisi + VALUES(borcsayisi), "
    "alacaktoplami = alacaktoplami + VALUES(alacaktoplami), alacaksayisi = alacaksayisi + VALUES(alacaksayisi), "
    "farktoplami = farktoplami + VALUES(farktoplami), farksayisi = farksayisi + VALUES(farksayisi)");
// Undoes one movement: it subtracts OLD's amounts, and through the 0 or 1 of each IS NOT NULL
// test, its counts. For borc 100 and alacak NULL, hareketsayisi and borcsayisi drop by 1,
// borctoplami drops by 100, and the alacak and fark figures drop by 0. The insert half above adds
// the same figures with ON DUPLICATE KEY UPDATE and skips rows whose cari is NULL.
const QString PreviousTakenAway = QStringLiteral(
    "UPDATE caribakiye SET hareketsayisi = hareketsayisi - 1, borctoplami = borctoplami - IFNULL(OLD.borc, 0), "
    "borcsayisi = borcsayisi - (OLD.borc IS NOT NULL), alacaktoplami = alacaktoplami - IFNULL(OLD.alacak, 0), "
    "alacaksayisi = alacaksayisi - (OLD.alacak IS NOT NULL), "
    "farktoplami = farktoplami - IFNULL(OLD.borc - OLD.alacak, 0), "
    "farksayisi = farksayisi - (OLD.borc - OLD.alacak IS NOT NULL) WHERE cari = OLD.cari");
// Each CREATE uses IF NOT EXISTS, so a name already taken makes nothing. The last statement fills
// caribakiye only while the table is empty: one row per non-NULL cari, with COUNT of the non-NULL
// amounts as the counts.
const QStringList PreviousVersionTotals{
    QStringLiteral("CREATE TABLE IF NOT EXISTS caribakiye (cari INT(11) NOT NULL PRIMARY KEY, hareketsayisi INT(11) NOT NULL DEFAULT 0, "
                   "borctoplami DECIMAL(30,4) NOT NULL DEFAULT 0, borcsayisi INT(11) NOT NULL DEFAULT 0, "
                   "alacaktoplami DECIMAL(30,4) NOT NULL DEFAULT 0, alacaksayisi INT(11) NOT NULL DEFAULT 0, "
                   "farktoplami DECIMAL(30,4) NOT NULL DEFAULT 0, farksayisi INT(11) NOT NULL DEFAULT 0) "
                   "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS caribakiye_ekle AFTER INSERT ON carihareketler FOR EACH ROW ") + PreviousAdded,
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS caribakiye_sil AFTER DELETE ON carihareketler FOR EACH ROW ") + PreviousTakenAway,
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS caribakiye_degistir_eski AFTER UPDATE ON carihareketler FOR EACH ROW ")
        + PreviousTakenAway,
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS caribakiye_degistir_yeni AFTER UPDATE ON carihareketler FOR EACH ROW ")
        + PreviousAdded,
    QStringLiteral("INSERT INTO caribakiye (cari, hareketsayisi, borctoplami, borcsayisi, alacaktoplami, alacaksayisi, farktoplami, "
                   "farksayisi) SELECT cari, COUNT(*), IFNULL(SUM(borc), 0), COUNT(borc), IFNULL(SUM(alacak), 0), COUNT(alacak), "
                   "IFNULL(SUM(borc - alacak), 0), COUNT(borc - alacak) FROM carihareketler "
                   "WHERE cari IS NOT NULL AND NOT EXISTS (SELECT 1 FROM caribakiye) GROUP BY cari"),
};

// The proxies of libcurl, pointed where nothing listens: no outside host can answer, whatever the
// settings name, as on a workstation without a network.
class NoNetwork {
public:
    // Every proxy variable points at a local port from closedLocalPort(), and no_proxy is removed,
    // so no host name bypasses the proxy.
    NoNetwork()
    {
        const QByteArray nowhere = "http://127.0.0.1:" + QByteArray::number(closedLocalPort());
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            qputenv(name, nowhere);
        for (const char* name : {"no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
    // Removes the proxy variables so later cases in the process connect to FakeHttpServer without
    // them.
    ~NoNetwork()
    {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            qunsetenv(name);
    }
};
}

// Each slot is one case; a _data slot feeds its rows to the case of the same name, which runs once
// per row with init before it.
class StartupSequenceTest : public QObject {
    Q_OBJECT
private slots:
    // One database for the program; a case gets the template's rows back, or a new database after it
    // dropped columns or tables.
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        // SharedByCases keeps one database for the class; a failed setup here stops every case of
        // the class.
        fx_ = std::make_unique<MainWindowFixture>(QStringLiteral("startup"), MainWindowFixture::Use::SharedByCases);
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
    }

    void init()
    {
        Dialogs::reset();
        ProgramEnd::reset();
        // The end handler does nothing, so a request to end inside a start returns to the case and
        // the checks after it still run.
        ProgramEnd::setHandler([] {});
        // Fails the coming case with the fixture's error when the database cannot be brought back
        // to its template.
        QVERIFY2(fx_->reset(), qPrintable(fx_->error()));
    }

    void cleanupTestCase()
    {
        fx_.reset();
    }

    // Columns and tables the upgrade owns come back on a database that lost them, with the types the
    // list leaves, and tables it creates take the Turkish collation.
    void missingUpgradeColumnsAreRestored()
    {
        TestDb& db = fx_->db();
        // Each statement removes or narrows something the list is expected to bring back: four
        // columns, the type of miktar, a whole table and an index.
        db.exec(QStringLiteral("alter table ayarlar drop column efaturafirma"));
        db.exec(QStringLiteral("alter table cari drop column kartno"));
        db.exec(QStringLiteral("alter table carihareketler drop column sonislemtarihi"));
        db.exec(QStringLiteral("alter table teknikservis drop column tahminiteslimsaati"));
        db.exec(QStringLiteral("alter table stokhareketleri modify miktar int"));
        db.exec(QStringLiteral("drop table stokalislar"));
        db.exec(QStringLiteral("drop index idx_stokkartlar_barkodno3 on stokkartlar"));
        fx_->quiet();
        // Without a stored version the start treats this as an upgrade (the absent row of
        // storedVersionDecidesTheUpgrade), so the list runs.
        fx_->ini().deleteKey(QStringLiteral("Program"), QStringLiteral("versiyon"));

        auto window = fx_->start(fx_->adminId());

        // Reads a column's type as the server spells it, e.g. decimal(10,3), for a table of the
        // current database.
        const auto columnType = [&](const char* table, const char* column) {
            return db.scalar(QStringLiteral("select column_type from information_schema.columns where table_schema=database() "
                                            "and table_name=:t and column_name=:c"),
                             {{QStringLiteral("t"), QString::fromLatin1(table)}, {QStringLiteral("c"), QString::fromLatin1(column)}})
                .toString();
        };
        QCOMPARE(columnType("ayarlar", "efaturafirma"), QStringLiteral("varchar(100)"));
        QCOMPARE(columnType("cari", "kartno"), QStringLiteral("varchar(255)"));
        QCOMPARE(columnType("carihareketler", "sonislemtarihi"), QStringLiteral("datetime"));
        QCOMPARE(columnType("teknikservis", "tahminiteslimsaati"), QStringLiteral("time"));
        // The int set by the test must come back as decimal(10,3) with default 1.000, which is how
        // a default of 1 reads on three decimals.
        QCOMPARE(columnType("stokhareketleri", "miktar"), QStringLiteral("decimal(10,3)"));
        QCOMPARE(db.scalar(QStringLiteral("select column_default from information_schema.columns where table_schema=database() "
                                          "and table_name='stokhareketleri' and column_name='miktar'")).toString(),
                 QStringLiteral("1.000"));
        // stokalislar was dropped whole, so its columns prove it was created again; its collation
        // is checked next.
        QCOMPARE(columnType("stokalislar", "stok_id"), QStringLiteral("int(11)"));
        QCOMPARE(columnType("stokalislar", "alisfiyat"), QStringLiteral("decimal(10,4)"));
        QCOMPARE(db.scalar(QStringLiteral("select table_collation from information_schema.tables where table_schema=database() "
                                          "and table_name='stokalislar'")).toString(),
                 QStringLiteral("utf8mb4_turkish_ci"));
        // group_concat over the index's rows lists its columns, so the index must come back on
        // barkodno3 alone.
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(column_name) from information_schema.statistics where table_schema=database() "
                                          "and table_name='stokkartlar' and index_name='idx_stokkartlar_barkodno3'")).toString(),
                 QStringLiteral("barkodno3"));
        // Exactly one upgrade notice is shown, and the stored version moves to 1.26.
        QCOMPARE(texts().count(UpgradeMessage), 1);
        QCOMPARE(fx_->ini().readString(QStringLiteral("Program"), QStringLiteral("versiyon")), QStringLiteral("1.26"));
        QVERIFY(window->isVisible());
    }

    // A step the strict server refuses on old rows, and a unique code key over live customers that share
    // a code, are written to the upgrade's log with the server's words; the steps that are only there
    // already are not. The rest of the list still runs.
    void refusedStepsAreLogged_data()
    {
        QTest::addColumn<bool>("oldRows");
        QTest::addColumn<QStringList>("logged");   // the parts of the log after the time, in order
        // With no old rows every step succeeds. The log stays empty or absent, and either reads as
        // no lines.
        QTest::newRow("nothing refused") << false << QStringList{};
        // Under the case-insensitive Turkish collation, ids 2 and 3 share a code while deleted id
        // 1 is left out; likewise 5, 6 and 8 share one against deleted 7. The miktar value
        // 99999999999 has eleven integer digits, and numeric(10,3) holds seven, so that step is
        // refused as out of range.
        QTest::newRow("old rows past a column, codes shared")
            << true
            << QStringList{
                   "Uygulanamadı: ALTER TABLE stokhareketleri MODIFY  miktar numeric(10,3) default 1 — Out of range value for "
                   "column 'miktar' at row 1",
                   "Uygulanamadı: ALTER TABLE cari ADD UNIQUE KEY IF NOT EXISTS ux_cari_canli_cari_kodu (canli_cari_kodu) — "
                   "Duplicate entry 'PLM000005' for key 'ux_cari_canli_cari_kodu'",
                   "cari.canli_cari_kodu \"PLM000005\" birden çok kayıtta: id 2, 3",
                   "Uygulanamadı: ALTER TABLE stokkartlar ADD UNIQUE KEY IF NOT EXISTS ux_stokkartlar_canli_stok_kodu "
                   "(canli_stok_kodu) — Duplicate entry 'STK1' for key 'ux_stokkartlar_canli_stok_kodu'",
                   "stokkartlar.canli_stok_kodu \"STK1\" birden çok kayıtta: id 5, 6, 8"};
    }
    void refusedStepsAreLogged()
    {
        QFETCH(bool, oldRows);
        QFETCH(QStringList, logged);
        TestDb& db = fx_->db();
        // The log is removed first, so only this start's lines are read.
        const QString log = fx_->file(QStringLiteral("semaguncelleme.log"));
        QFile::remove(log);
        // Both unique keys are dropped so the list tries to add them again. kartno is dropped so a
        // later step has work, showing the list went on after a refusal.
        db.exec(QStringLiteral("alter table cari drop key ux_cari_canli_cari_kodu"));
        db.exec(QStringLiteral("alter table stokkartlar drop key ux_stokkartlar_canli_stok_kodu"));
        db.exec(QStringLiteral("alter table cari drop column kartno"));
        if (oldRows) {
            db.exec(QStringLiteral("insert into stokkartlar (id, stok_kodu, silindi) values (5, 'STK1', 0), (6, 'stk1', 0), "
                                   "(7, 'STK1', 1), (8, 'STK1', 0), (9, 'STK2', 0)"));
            // miktar is widened first, so a value the narrower type cannot hold can be stored.
            db.exec(QStringLiteral("alter table stokhareketleri modify miktar decimal(20,3)"));
            db.exec(QStringLiteral("insert into stokhareketleri (miktar) values (99999999999)"));
            db.exec(QStringLiteral("insert into cari (id, cari_kodu, silindi) values (1, 'PLM000005', 1), (2, 'PLM000005', 0),"
                                   " (3, 'plm000005', 0), (4, 'PLM000006', 0)"));
        }
        fx_->quiet();
        fx_->ini().deleteKey(QStringLiteral("Program"), QStringLiteral("versiyon"));

        auto window = fx_->start(fx_->adminId());

        QStringList lines;
        QFile file(log);
        // A log that cannot be opened gives no lines, which the no-refusal row expects.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                lines << line.section(QStringLiteral("  "), 1);
        QCOMPARE(lines, logged);
        for (const char* index : {"ux_cari_canli_cari_kodu", "ux_stokkartlar_canli_stok_kodu"}) {
            const int key = db.scalar(QStringLiteral("select count(*) from information_schema.statistics where table_schema=database() "
                                                     "and index_name=:i"),
                                      {{QStringLiteral("i"), QString::fromLatin1(index)}})
                                .toInt();
            // A refused key leaves no index of that name, while an added single-column key has one
            // row in statistics.
            QCOMPARE(key, oldRows ? 0 : 1);
        }
        // The user is told which cards share a code, in Turkish, and the start goes on.
        const QStringList told = texts().filter(QStringLiteral("birden çok kayıtta kullanılıyor"));
        QCOMPARE(told.size(), oldRows ? 1 : 0);
        if (oldRows)
            QCOMPARE(told.first().section(QStringLiteral("\n\n"), 1),
                     QStringLiteral("Cari kodu \"PLM000005\": kayıt no 2, 3\nStok kodu \"STK1\": kayıt no 5, 6, 8"));
        QVERIFY(window->isVisible());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.columns where table_schema=database() "
                                          "and table_name='cari' and column_name='kartno'")).toInt(), 1);   // later steps ran
        QCOMPARE(texts().count(UpgradeMessage), 1);
    }

    // A login that may only read and write rows cannot add the program's own columns and indexes: the
    // start names them to the user in Turkish with what to do, and goes on; a start by a login that may
    // makes them, and says nothing.
    void whatTheLoginMayNotMakeIsTold()
    {
        TestDb& db = fx_->db();
        // Two columns of fatura, one of faturadetay and an index are removed, so the start has
        // four structures to make.
        db.exec(QStringLiteral("alter table fatura drop column istasyon, drop column sonyazma"));
        db.exec(QStringLiteral("alter table faturadetay drop column sonyazma"));
        db.exec(QStringLiteral("drop index idx_taksithareketler_taksitid on taksithareketler"));
        // The process id in the name keeps test processes on one server apart.
        const QString user = QStringLiteral("u%1_satir").arg(QCoreApplication::applicationPid());
        const auto asRoot = [&](const QString& script) {
            QString error;
            QVERIFY2(TestServer::runClient(db.name(), script.toUtf8(), &error), qPrintable(error));
        };
        // A user left by an earlier run is dropped first so CREATE USER cannot fail on it; the
        // scope guard drops the user again however the case returns.
        asRoot(QStringLiteral("drop user if exists '%1'@'%';").arg(user));
        const auto dropped = qScopeGuard([&] { asRoot(QStringLiteral("drop user if exists '%1'@'%';").arg(user)); });
        // Only row rights on this one database, so the ALTER statements of the start are refused.
        asRoot(QStringLiteral("create user '%1'@'%' identified by 'Gizli.1'; grant select, insert, update, delete on `%2`.* to '%1'@'%';")
                   .arg(user, db.name()));
        dm->disconnectMysql();
        // The first start runs on a connection made with the limited user's password.
        dm->myLogin = {TestServer::serverText(), db.name(), user, QStringLiteral("Gizli.1")};
        QVERIFY(dm->connectMysql());
        fx_->quiet();

        {
            auto window = fx_->start(fx_->adminId());
            // The single message, split at blank lines, has four parts: a heading, one line per
            // structure not made, the server's refusal, and what to do together with the log's
            // path.
            const QStringList told = texts().filter(QStringLiteral("oluşturulamadı"));
            QCOMPARE(told.size(), 1);
            const QStringList parts = told.first().split(QStringLiteral("\n\n"));
            QCOMPARE(parts.size(), 4);
            QCOMPARE(parts[0], QStringLiteral("Programın veritabanında kullandığı aşağıdaki yapılar oluşturulamadı:"));
            QCOMPARE(parts[1], QStringLiteral("fatura.istasyon sütunu\nfatura.sonyazma sütunu\nfaturadetay.sonyazma sütunu\n"
                                              "idx_taksithareketler_taksitid dizini"));
            QVERIFY2(parts[2].startsWith(QStringLiteral("Sunucunun yanıtı: ALTER command denied to user '%1'").arg(user)), qPrintable(parts[2]));
            QVERIFY2(parts[3].contains(QStringLiteral("\"%1\" kullanıcısına bu veritabanında tablo değiştirme").arg(user)), qPrintable(parts[3]));
            QVERIFY2(parts[3].contains(fx_->file(QStringLiteral("semaguncelleme.log")) + QStringLiteral(" dosyasındadır")), qPrintable(parts[3]));
            QVERIFY(window->isVisible());
        }

        // Back on the root login, the second start must make what the first could not, and say
        // nothing.
        dm->disconnectMysql();
        dm->myLogin = db.rootLogin();
        QVERIFY(dm->connectMysql());
        Dialogs::reset();
        auto window = fx_->start(fx_->adminId());
        QCOMPARE(texts().filter(QStringLiteral("oluşturulamadı")), QStringList());
        // 3 counts fatura.istasyon, fatura.sonyazma and faturadetay.sonyazma, across all tables of
        // the database.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.columns where table_schema=database() "
                                          "and column_name in ('istasyon', 'sonyazma')")).toInt(),
                 3);
        // statistics has one row per column of an index, so this counts index columns, not
        // indexes.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.statistics where table_schema=database() "
                                          "and index_name='idx_taksithareketler_taksitid'")).toInt(),
                 2);
    }

    // A company database made before the customers' totals, started with the workstation already on
    // this version: what the program needs is made without a word, the totals are those of the
    // movements, and the start runs to its end.
    void databaseFromBeforeTheTotals()
    {
        TestDb& db = fx_->db();
        // Removes this version's totals: its three trigger names, the table, and the stock code
        // key with its column.
        for (const char* name : {"caribakiye_ekle", "caribakiye_sil", "caribakiye_degistir"})
            db.exec(QStringLiteral("drop trigger ") + QString::fromLatin1(name));
        db.exec(QStringLiteral("drop table caribakiye"));
        db.exec(QStringLiteral("alter table stokkartlar drop key ux_stokkartlar_canli_stok_kodu, drop column canli_stok_kodu"));
        db.exec(QStringLiteral("insert into cari (id, cari_kodu, cari_adi, silindi) values (1, 'PLM1', 'Ayşe', 0), (2, 'PLM2', 'Can', 0)"));
        // Worked totals: cari 1 has two movements, borc 100 and alacak 40.5, giving 2, 100.0000
        // and 40.5000. Each of its rows has one NULL side, so borc - alacak is NULL and
        // farktoplami is 0. Cari 2 gives 10 - 10 = 0. The movement without a cari is counted
        // nowhere.
        db.exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (1, 100, null), (1, null, 40.5), "
                               "(2, 10, 10), (null, 5, null)"));
        fx_->quiet();

        auto window = fx_->start(fx_->adminId());

        // No dialog at all, although a table, triggers and a key were made.
        QCOMPARE(texts(), QStringList());
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(concat_ws('|', cari, hareketsayisi, borctoplami, alacaktoplami, "
                                          "farktoplami) order by cari separator ' ') from caribakiye")).toString(),
                 QStringLiteral("1|2|100.0000|40.5000|0.0000 2|1|10.0000|10.0000|0.0000"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.statistics where table_schema=database() "
                                          "and index_name='ux_stokkartlar_canli_stok_kodu'")).toInt(),
                 1);
        // An active Timer2 and a visible balance group show that the sequence ran to its end.
        QVERIFY(window->findChild<QTimer*>(QStringLiteral("Timer2"))->isActive());
        QVERIFY(control<QGroupBox>(*window, "cariBakiyeGroup")->isVisible());
        // A movement of 7 on cari 2 must raise borctoplami from 10 to 17, which only a live insert
        // trigger does.
        db.exec(QStringLiteral("insert into carihareketler (cari, borc) values (2, 7)"));   // the triggers are there
        QCOMPARE(db.scalar(QStringLiteral("select borctoplami from caribakiye where cari=2")).toString(), QStringLiteral("17.0000"));
    }

    // A workstation still on the previous version runs its upgrade against a database this version
    // keeps: it must make no second update trigger, and where an older database lets it (the names were
    // not held yet), this version's next start removes what it made and puts the totals right.
    void previousVersionUpgradeCountsNoEditTwice_data()
    {
        QTest::addColumn<bool>("namesHeld");
        QTest::addColumn<QString>("beforeTheStart");   // borctoplami after the movement of 100 became 150
        // When this version's update triggers hold their names, the previous CREATE TRIGGER IF NOT
        // EXISTS makes nothing, and 100 edited to 150 reads 150. Without them the previous pair is
        // added and the edit of 50 counts twice: 100 + 50 + 50 = 200.
        QTest::newRow("database of this version") << true << "150.0000";
        QTest::newRow("database from before the names were held") << false << "200.0000";
    }
    void previousVersionUpgradeCountsNoEditTwice()
    {
        QFETCH(bool, namesHeld);
        QFETCH(QString, beforeTheStart);
        TestDb& db = fx_->db();
        const auto triggers = [&] {
            return db.scalar(QStringLiteral("select group_concat(concat(trigger_name, ' ', event_object_table) order by 1) "
                                            "from information_schema.triggers where trigger_schema=database()"))
                .toString();
        };
        // Trigger names with their tables before anything runs; the start must leave exactly this
        // list.
        const QString ours = triggers();
        // The older database lacks the two names the previous version uses, so its statements can
        // create them.
        if (!namesHeld)
            for (const char* name : {"caribakiye_degistir_eski", "caribakiye_degistir_yeni"})
                db.exec(QStringLiteral("drop trigger ") + QString::fromLatin1(name));
        db.exec(QStringLiteral("insert into cari (id, cari_kodu, cari_adi, silindi) values (1, 'PLM1', 'Ayşe', 0)"));
        db.exec(QStringLiteral("insert into carihareketler (id, cari, borc) values (1, 1, 100)"));
        fx_->quiet();
        const auto borc = [&] { return db.scalar(QStringLiteral("select borctoplami from caribakiye where cari=1")).toString(); };

        // A separate query whose results are never checked, so each failing statement is dropped
        // and the next one still runs.
        QSqlQuery previous(db.connect(db.name()));
        for (const QString& statement : PreviousVersionTotals)
            previous.exec(statement);   // as the previous version ran them, errors ignored
        db.exec(QStringLiteral("update carihareketler set borc=150 where id=1"));
        QCOMPARE(borc(), beforeTheStart);

        // The start must remove the previous pair and rebuild the totals from the movements,
        // giving 150.
        auto window = fx_->start(fx_->adminId());
        QCOMPARE(texts(), QStringList());
        QCOMPARE(borc(), QStringLiteral("150.0000"));
        QCOMPARE(triggers(), ours);
        // An edit after the start counts once: 150 to 120 gives 120.
        db.exec(QStringLiteral("update carihareketler set borc=120 where id=1"));
        QCOMPARE(borc(), QStringLiteral("120.0000"));
        // A later run of the previous version's upgrade finds the names taken.
        for (const QString& statement : PreviousVersionTotals)
            previous.exec(statement);
        QCOMPARE(triggers(), ours);
        // A later edit back to 150 also counts once, since the second run made no pair.
        db.exec(QStringLiteral("update carihareketler set borc=150 where id=1"));
        QCOMPARE(borc(), QStringLiteral("150.0000"));

        QFile log(fx_->file(QStringLiteral("semaguncelleme.log")));
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        // The removed trigger's text reaches the log only when the previous upgrade was able to
        // make it.
        QCOMPARE(logged.contains(QStringLiteral("caribakiye_degistir_yeni AFTER UPDATE ON carihareketler")), !namesHeld);
    }

    // A trigger the shop made on the movements: one that cannot change what the totals count stays and
    // still fires after the start, without a word; one that can goes, its text in the upgrade's log, and
    // the user is told its name and where the log is. The totals count each movement once either way.
    void shopTriggerOnTheMovements_data()
    {
        // The statements that make the shop's trigger and, in one row, a procedure it calls; in
        // every row the trigger is the last entry.
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("amounts");   // of a movement of 5 written before the start and one of 10 after
        // %1 takes the timing, so every row's trigger has the same name and table.
        const QString on = QStringLiteral("create trigger dukkan_tetik %1 on carihareketler for each row ");
        QTest::newRow("writes only a table of the shop's own")
            << QStringList{on.arg("after insert") + "insert into denetim (hareket, tutar) values (NEW.id, NEW.borc)"} << true
            << "5.0000,10.0000";
        QTest::newRow("writes the totals")
            << QStringList{on.arg("after insert") + "update caribakiye set borctoplami = borctoplami + NEW.borc where cari = NEW.cari"}
            << false << "5.0000,10.0000";
        // The before-insert trigger doubles 5 to 10 before the start; once it is removed, the
        // later 10 stays as written, hence 10.0000,10.0000.
        QTest::newRow("sets the amount before the row is written")
            << QStringList{on.arg("before insert") + "set NEW.borc = NEW.borc * 2"} << false << "10.0000,10.0000";
        QTest::newRow("calls a procedure")
            << QStringList{"create procedure denetle(h int) insert into denetim (hareket) values (h)",
                           on.arg("after insert") + "call denetle(NEW.id)"}
            << false << "5.0000,10.0000";
    }
    void shopTriggerOnTheMovements()
    {
        QFETCH(QStringList, made);
        QFETCH(bool, kept);
        QFETCH(QString, amounts);
        TestDb& db = fx_->db();
        // denetim is the shop's own table, written by the harmless trigger and by the procedure.
        db.exec(QStringLiteral("create table denetim (hareket int, tutar decimal(15,4))"));
        for (const QString& sql : made)
            db.exec(sql);
        db.exec(QStringLiteral("insert into cari (id, cari_kodu, cari_adi, silindi) values (1, 'PLM1', 'Ayşe', 0)"));
        // A movement of 5, written while the shop's trigger is present.
        db.exec(QStringLiteral("insert into carihareketler (cari, borc) values (1, 5)"));
        const QString log = fx_->file(QStringLiteral("semaguncelleme.log"));
        QFile::remove(log);
        fx_->quiet();

        auto window = fx_->start(fx_->adminId());

        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.triggers where trigger_schema=database() "
                                          "and trigger_name='dukkan_tetik'")).toInt(),
                 kept ? 1 : 0);
        const QStringList told = texts();
        if (kept) {
            QCOMPARE(told, QStringList());
        } else {
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(QStringLiteral("kaldırıldı: dukkan_tetik.")), qPrintable(told.first()));
            QVERIFY2(told.first().contains(log + QStringLiteral(" dosyasındadır")), qPrintable(told.first()));
            QFile file(log);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // mid(15) drops 'create trigger ', which is 15 characters, so the log must hold the
            // trigger's text from its name on, in any letter case.
            QVERIFY(QString::fromUtf8(file.readAll()).contains(made.last().mid(15), Qt::CaseInsensitive));
        }
        QVERIFY(window->isVisible());
        // Audit rows before the new movement, so the difference shows whether the trigger still
        // fired.
        const int audited = db.scalar(QStringLiteral("select count(*) from denetim")).toInt();
        db.exec(QStringLiteral("insert into carihareketler (cari, borc) values (1, 10)"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from denetim")).toInt() - audited, kept ? 1 : 0);
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(borc order by id) from carihareketler")).toString(), amounts);
        // Whatever the trigger did, the totals must equal the sum of the movements, e.g. 5 + 10 =
        // 15 on the rows that keep their amounts.
        QCOMPARE(db.scalar(QStringLiteral("select borctoplami from caribakiye where cari=1")).toString(),
                 db.scalar(QStringLiteral("select sum(borc) from carihareketler where cari=1")).toString());
    }

    void storedVersionDecidesTheUpgrade_data()
    {
        QTest::addColumn<QString>("stored");   // "-" for an absent key
        QTest::addColumn<bool>("listRuns");
        QTest::addColumn<int>("messagesOverTwoStarts");
        QTest::addColumn<QString>("kept");
        // An absent or older version runs the list once and stores 1.26. 1.9 compares as newer
        // than 1.26, so the list runs on both starts and 1.9 stays. 1.26 runs nothing.
        QTest::newRow("absent") << "-" << true << 1 << "1.26";
        QTest::newRow("older") << "1.01" << true << 1 << "1.26";
        QTest::newRow("1.9 reads as newer") << "1.9" << true << 2 << "1.9";
        QTest::newRow("current") << "1.26" << false << 0 << "1.26";
    }

    void storedVersionDecidesTheUpgrade()
    {
        QFETCH(QString, stored);
        QFETCH(bool, listRuns);
        QFETCH(int, messagesOverTwoStarts);
        QFETCH(QString, kept);
        fx_->quiet();
        IniFile ini = fx_->ini();
        if (stored == QLatin1String("-"))
            ini.deleteKey(QStringLiteral("Program"), QStringLiteral("versiyon"));
        else
            ini.writeString(QStringLiteral("Program"), QStringLiteral("versiyon"), stored);
        // kartno is dropped, so a run of the list shows as the column coming back.
        fx_->db().exec(QStringLiteral("alter table cari drop column kartno"));

        // The returned window is released at once; only what the start left in the database and
        // settings is checked.
        fx_->start(fx_->adminId()).reset();
        const bool restored = fx_->db().scalar(QStringLiteral("select count(*) from information_schema.columns where "
                                                              "table_schema=database() and table_name='cari' and column_name='kartno'")).toInt() == 1;
        QCOMPARE(restored, listRuns);
        // A second start shows whether the version the first one stored stops the list.
        fx_->start(fx_->adminId()).reset();

        QCOMPARE(texts().count(UpgradeMessage), messagesOverTwoStarts);
        QCOMPARE(ini.readString(QStringLiteral("Program"), QStringLiteral("versiyon")), kept);
    }

    // A fresh workstation without pelmora.ini, and without a network: the file gets the start's keys,
    // the folders are made, the list runs once and the rates are zero.
    void firstStartOfAWorkstationWithoutNetwork()
    {
        // Held to the end of the case, so every outside call of the start meets the dead proxy.
        NoNetwork offline;
        // The fixture begins with no settings file, which makes this a first start.
        QVERIFY(!QFile::exists(fx_->file(QStringLiteral("pelmora.ini"))));
        // Customer 1 has no firma_adi and customer 2 has one; the start is expected to fill the
        // first from name and surname and keep the second.
        fx_->db().exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, cari_soyadi, firma_adi, silindi) "
                                      "values ('PLM0001', 'Ayşe', 'Işık', NULL, 0), ('PLM0002', 'Can', 'Öz', 'Öz Ltd', 0)"));

        auto window = fx_->start(fx_->adminId());

        const IniFile ini = fx_->ini();
        const QString P = QStringLiteral("Program");
        QCOMPARE(ini.readString(P, QStringLiteral("versiyon")), QStringLiteral("1.26"));
        QCOMPARE(ini.readString(P, QStringLiteral("carikodbas")), QStringLiteral("0001"));
        QCOMPARE(ini.readString(P, QStringLiteral("stokkodbas")), QStringLiteral("0001"));
        QCOMPARE(ini.readString(P, QStringLiteral("tservissms")), QStringLiteral("0"));
        QCOMPARE(texts().count(UpgradeMessage), 1);
        // Folders the start must create under the fixture's directory.
        for (const char* folder : {"fotolar", "stokresimler", "dosyalar", "efaturalar"})
            QVERIFY2(QDir(fx_->file(QString::fromLatin1(folder))).exists(), folder);
        QCOMPARE(fx_->db().scalar(QStringLiteral("select firma_adi from cari where cari_kodu='PLM0001'")).toString(),
                 QStringLiteral("Ayşe Işık"));
        QCOMPARE(fx_->db().scalar(QStringLiteral("select firma_adi from cari where cari_kodu='PLM0002'")).toString(),
                 QStringLiteral("Öz Ltd"));
        // With no network every rate is 0.0, as the dollar selling rate shows.
        QCOMPARE(window->dolarsatis, QStringLiteral("0.0"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Pelmora - Müşteri Takip Sistemi - Kullanıcı: Yönetici"));
        QCOMPARE(control<QLabel>(*window, "statusPanel1")->text(), QStringLiteral("Versiyon : 1.26"));
        QCOMPARE(window->programversiyon, QStringLiteral("1.26"));
        QVERIFY(!control<QWidget>(*window, "progresswheel")->isVisible());
    }

    // Installed from the folder the build lays out, whose workstation file carries the program's
    // version: the first start is not taken for an upgrade.
    void firstStartOfAnInstalledFolderIsNoUpgrade()
    {
        // The settings file laid out by the build already holds 1.26, so the start sees no version
        // change.
        QVERIFY(QFile::copy(QStringLiteral(PELMORA_BUILT_PROGRAM_DIR "/pelmora.ini"), fx_->file(QStringLiteral("pelmora.ini"))));
        // Services point at a closed local port, so every outside call fails.
        fx_->pointServicesAt(QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()));
        fx_->db().exec(QStringLiteral("alter table cari drop column kartno"));   // would come back if the upgrade ran

        auto window = fx_->start(fx_->adminId());

        QCOMPARE(texts().count(UpgradeMessage), 0);
        QCOMPARE(fx_->ini().readString(QStringLiteral("Program"), QStringLiteral("versiyon")), QStringLiteral("1.26"));
        // kartno is still missing, so the list did not run.
        QCOMPARE(fx_->db().scalar(QStringLiteral("select count(*) from information_schema.columns where table_schema=database()"
                                                 " and table_name='cari' and column_name='kartno'")).toInt(), 0);
        QVERIFY(window->isVisible());
    }

    // Values already set stay; only empty ones are filled.
    void presetFirstNumbersStay()
    {
        fx_->quiet();
        IniFile ini = fx_->ini();
        ini.writeString(QStringLiteral("Program"), QStringLiteral("carikodbas"), QStringLiteral("0500"));
        // An empty value counts as unset and gets 0001; the two non-empty values stay.
        ini.writeString(QStringLiteral("Program"), QStringLiteral("stokkodbas"), QString());
        ini.writeString(QStringLiteral("Program"), QStringLiteral("tservissms"), QStringLiteral("1"));
        fx_->start(fx_->adminId());
        QCOMPARE(ini.readString(QStringLiteral("Program"), QStringLiteral("carikodbas")), QStringLiteral("0500"));
        QCOMPARE(ini.readString(QStringLiteral("Program"), QStringLiteral("stokkodbas")), QStringLiteral("0001"));
        QCOMPARE(ini.readString(QStringLiteral("Program"), QStringLiteral("tservissms")), QStringLiteral("1"));
    }

    void offlineStartWritesZeroRates()
    {
        fx_->quiet();
        // Two rows, one with old rates and one half empty; the start must leave a single row.
        fx_->db().exec(QStringLiteral("insert into doviz (dolar_alis, dolar_satis, euro_alis, euro_satis, guncel, saat) "
                                      "values ('30', '31', '32', '33', '01.01.2024', '10:00:00'), ('1', '1', '1', '1', '', '')"));
        // Taken before the start, so the stored saat must lie within 5 seconds of it either way.
        const QDateTime before = QDateTime::currentDateTime();
        auto window = fx_->start(fx_->adminId());

        QCOMPARE(fx_->db().scalar(QStringLiteral("select count(*) from doviz")).toInt(), 1);
        for (const char* column : {"Dolar_Alis", "Dolar_Satis", "Euro_Alis", "Euro_Satis"})
            QCOMPARE(fx_->db().scalar(QStringLiteral("select %1 from doviz").arg(QLatin1String(column))).toString(),
                     QStringLiteral("0.0"));
        // guncel must be today's date in the Turkish short form of TurkishFormat.
        QCOMPARE(fx_->db().scalar(QStringLiteral("select guncel from doviz")).toString(),
                 TurkishFormat::shortDate(QDate::currentDate()));
        const QTime saat = QTime::fromString(fx_->db().scalar(QStringLiteral("select saat from doviz")).toString(),
                                             QStringLiteral("HH:mm:ss"));
        QVERIFY(saat.isValid());
        QVERIFY(qAbs(saat.secsTo(before.time())) <= 5);
        for (const QString& rate : {window->dolaralis, window->dolarsatis, window->euroalis, window->euroalis})
            QCOMPARE(rate, QStringLiteral("0.0"));
        for (const char* label : {"dolarAlisLabel", "dolarSatisLabel", "euroAlisLabel", "euroSatisLabel"})
            QCOMPARE(control<QLabel>(*window, label)->text(), QStringLiteral("0.0 TL"));
        // No dialog mentions GUNCEL, so no update warning was shown.
        QVERIFY(!texts().join(QLatin1Char('|')).contains(QStringLiteral("GUNCEL")));
    }

    void rateFeed_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QStringList>("rates");   // dolar alış, satış, euro alış, satış
        QTest::addColumn<bool>("dovizRewritten");
        // Only ABD DOLARI and EURO are read by name; the currencies around them are passed over.
        QTest::newRow("dollar, then euro")
            << rateFeedXml({{"AVUSTRALYA DOLARI", "20.1", "20.2"}, {"ABD DOLARI", "34.5012", "34.5634"}, {"EURO", "37.1", "37.2"},
                         {"İSVİÇRE FRANGI", "39", "40"}})
            << QStringList{"34.5012", "34.5634", "37.1", "37.2"} << true;
        // With EURO first the reading stops there, so the dollar after it stays 0.
        QTest::newRow("euro first stops the walk")
            << rateFeedXml({{"EURO", "37.1", "37.2"}, {"ABD DOLARI", "34.5", "34.6"}})
            << QStringList{"0", "0", "37.1", "37.2"} << true;
        QTest::newRow("no euro") << rateFeedXml({{"ABD DOLARI", "34.5", "34.6"}}) << QStringList{"34.5", "34.6", "0", "0"}
                                 << true;
        // A feed that cannot be parsed leaves every field at 0 and the seeded doviz row untouched.
        QTest::newRow("not XML") << QByteArray("<Tarih_Date><Currency>") << QStringList{"0", "0", "0", "0"} << false;
    }

    // Online: the rates of the feed reach the public fields, the labels and the one `doviz` row. A feed
    // that cannot be read leaves the fields at "0" and the row of an earlier start.
    void rateFeed()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QStringList, rates);
        QFETCH(bool, dovizRewritten);
        FakeHttpServer server;
        // The feed is served at the rate service's path, and pointServicesAt sends the start's
        // calls to this server.
        server.setReply("/kurlar/today.xml", {200, feed, "text/xml", 0});
        fx_->quiet();
        fx_->pointServicesAt(server.baseUrl());
        fx_->db().exec(QStringLiteral("insert into doviz (dolar_alis, dolar_satis, euro_alis, euro_satis, guncel, saat) "
                                      "values ('1', '2', '3', '4', '01.01.2024', '10:00:00')"));

        auto window = fx_->start(fx_->adminId());

        QCOMPARE((QStringList{window->dolaralis, window->dolarsatis, window->euroalis, window->eurosatis}), rates);
        QCOMPARE(fx_->db().scalar(QStringLiteral("select count(*) from doviz")).toInt(), 1);
        const QStringList stored{fx_->db().scalar(QStringLiteral("select Dolar_Alis from doviz")).toString(),
                                 fx_->db().scalar(QStringLiteral("select Dolar_Satis from doviz")).toString(),
                                 fx_->db().scalar(QStringLiteral("select Euro_Alis from doviz")).toString(),
                                 fx_->db().scalar(QStringLiteral("select Euro_Satis from doviz")).toString()};
        // A rewritten row holds exactly the feed's strings; otherwise the seeded 1, 2, 3, 4
        // remain.
        QCOMPARE(stored, dovizRewritten ? rates : QStringList({"1", "2", "3", "4"}));
        // The label is checked only when a euro selling rate was read.
        if (dovizRewritten && rates.at(3) != QLatin1String("0"))
            QCOMPARE(control<QLabel>(*window, "euroSatisLabel")->text(), rates.at(3) + QStringLiteral(" TL"));
    }

    void updateCheck_data()
    {
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<bool>("warned");
        // The rows expect versions to compare as decimal numbers against 1.26: 1.3 is above it,
        // 1.100 reads as 1.1 below it, 1.27 is above and 1.25 below.
        QTest::newRow("1.3 is newer") << QStringList{"1.3"} << true;
        QTest::newRow("the last entry counts") << QStringList{"1.30", "1.27"} << true;
        QTest::newRow("the last entry counts, older") << QStringList{"1.30", "1.25"} << false;
        QTest::newRow("1.100 reads as older") << QStringList{"1.100"} << false;
        QTest::newRow("same version") << QStringList{"1.26"} << false;
    }

    void updateCheck()
    {
        QFETCH(QStringList, versions);
        QFETCH(bool, warned);
        FakeHttpServer server;
        // A rate feed is served too, so the last check shows the update call did not keep the
        // rates away.
        server.setReply("/kurlar/today.xml", {200, rateFeedXml({{"ABD DOLARI", "34.5", "34.6"}, {"EURO", "37", "38"}}), "text/xml", 0});
        server.setReply("/vidadiz/pelmora.xml", {200, updateFeedXml(versions), "text/xml", 0});
        fx_->quiet();
        fx_->pointServicesAt(server.baseUrl());

        auto window = fx_->start(fx_->adminId());

        // The last surum entry is the one kept, whatever the entries before it say.
        QCOMPARE(window->yeniversiyon, versions.last());
        QCOMPARE(window->yenilink, QStringLiteral("http://example.invalid/pelmora%1.rar").arg(versions.last()));
        QList<Dialogs::Shown> warnings;
        for (const Dialogs::Shown& s : Dialogs::shown())
            if (s.caption == QStringLiteral("Versiyon Güncellemesi"))
                warnings << s;
        // Only dialogs with the update caption count; a warned row expects exactly one.
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        if (warned)
            QVERIFY(warnings.first().text.startsWith(QStringLiteral("PROGRAM GUNCEL DEGIL. LUTFEN GUNCELLEYINIZ. ")));
        QCOMPARE(window->dolarsatis, QStringLiteral("34.6"));
    }

    // Each outside call stands alone: a dead update host does not keep the rates away.
    void deadUpdateHostLeavesTheRates()
    {
        FakeHttpServer rates;
        rates.setReply("/kurlar/today.xml", {200, rateFeedXml({{"ABD DOLARI", "34.5", "34.6"}, {"EURO", "37", "38"}}), "text/xml", 0});
        fx_->quiet();
        // Only the rate service's address is written, under Servisler/kurlar; the update service
        // is not pointed at this server.
        fx_->ini().writeString(QStringLiteral("Servisler"), QStringLiteral("kurlar"), rates.baseUrl());

        auto window = fx_->start(fx_->adminId());

        // The rate is read and stored although the update call gets no feed.
        QCOMPARE(window->eurosatis, QStringLiteral("38"));
        QCOMPARE(fx_->db().scalar(QStringLiteral("select Euro_Satis from doviz")).toString(), QStringLiteral("38"));
        QVERIFY(window->yeniversiyon.isEmpty());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void backupCheck_data()
    {
        QTest::addColumn<QString>("sonyedektarih");   // "-" for absent
        QTest::addColumn<QString>("yedekgun");        // "-" for absent
        QTest::addColumn<bool>("failure");
        // Dates are written in the Turkish short form of TurkishFormat.
        const QString today = TurkishFormat::shortDate(QDate::currentDate());
        // Absent keys and a numeric day count pass without a word; a non-numeric or empty day
        // count, or a date that cannot exist, each give one failure notice.
        QTest::newRow("due today") << today << "1" << false;
        QTest::newRow("not yet due") << today << "2" << false;
        QTest::newRow("no day count") << today << "-" << false;
        QTest::newRow("no date, no day count") << "-" << "-" << false;
        QTest::newRow("day count not a number") << today << "iki" << true;
        QTest::newRow("empty day count") << today << "" << true;
        QTest::newRow("date unreadable") << "32.13.2024" << "1" << true;
    }

    // Whatever the backup check meets, the sequence goes on to the permissions and the rest.
    void backupCheck()
    {
        QFETCH(QString, sonyedektarih);
        QFETCH(QString, yedekgun);
        QFETCH(bool, failure);
        fx_->quiet();
        IniFile ini = fx_->ini();
        // Writes a key only when the row gives a value; '-' keeps the key out of the file.
        const auto put = [&](const char* key, const QString& value) {
            if (value != QLatin1String("-"))
                ini.writeString(QStringLiteral("Program"), QString::fromLatin1(key), value);
        };
        put("sonyedektarih", sonyedektarih);
        put("yedekgun", yedekgun);

        auto window = fx_->start(fx_->adminId());

        QCOMPARE(texts().count(BackupFailed), failure ? 1 : 0);
        // A permission written at a later step shows the sequence went past the backup check in
        // every row.
        QCOMPARE(IniFile(fx_->file(QStringLiteral("kullanici.ini"))).readString(QStringLiteral("KASA KART"),
                                                                               QStringLiteral("KASA KART GÖRME")),
                 QStringLiteral("1"));
        QVERIFY(window->findChild<QTimer*>(QStringLiteral("Timer2"))->isActive());
    }

    void balanceVisibility_data()
    {
        QTest::addColumn<QVariant>("paragorme");
        QTest::addColumn<bool>("shown");
        // paragorme 0 hides both balance groups; 1 and NULL show them.
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("Null") << QVariant() << true;
    }

    void balanceVisibility()
    {
        QFETCH(QVariant, paragorme);
        QFETCH(bool, shown);
        fx_->quiet();
        const int user = fx_->addUser(QStringLiteral("Kasiyer"), 0, paragorme);
        auto window = fx_->start(user);
        QCOMPARE(control<QGroupBox>(*window, "cariBakiyeGroup")->isVisible(), shown);
        QCOMPARE(control<QGroupBox>(*window, "toplamBakiyeGroup")->isVisible(), shown);
    }

    void quickSaleUser_data()
    {
        QTest::addColumn<int>("yetki");
        QTest::addColumn<bool>("walkInCustomer");
        QTest::addColumn<bool>("refused");
        // yetki 1 makes a quick-sale user; the row with hcari 1 is the walk-in customer.
        QTest::newRow("quick-sale user, no walk-in customer") << 1 << false << true;
        QTest::newRow("quick-sale user with a walk-in customer") << 1 << true << false;
        QTest::newRow("ordinary user") << 0 << false << false;
    }

    // A quick-sale user lands in the quick sale, which wants a walk-in customer first.
    void quickSaleUser()
    {
        QFETCH(int, yetki);
        QFETCH(bool, walkInCustomer);
        QFETCH(bool, refused);
        fx_->quiet();
        if (walkInCustomer)
            fx_->db().exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, firma_adi, hcari, silindi) "
                                          "values ('PLM0001', 'Perakende', 'Perakende', 1, 0)"));
        const int user = fx_->addUser(QStringLiteral("Kasiyer"), yetki, 1);
        QStringList opened;
        // Every modal form the start opens is recorded by object name and rejected at once, so the
        // start goes on without a user.
        Dialogs::setModalHandler([&](QDialog& form) {
            opened << form.objectName();
            return int(QDialog::Rejected);
        });
        fx_->start(user);
        QCOMPARE(texts().count(NoWalkInCustomer), refused ? 1 : 0);
        // The card, to make one; or the quick sale itself.
        QCOMPARE(opened, refused ? QStringList{"Tcarikartform"} : walkInCustomer ? QStringList{"Thizlisatisform"} : QStringList{});
    }

    // View permissions switched off in the user's string close their areas, pages and keys at login.
    void viewPermissionsOffCloseTheirAreas()
    {
        fx_->quiet();
        // Entries end in '*', each joining section, key and 0 or 1 with '-'. Here customer, cash
        // and service viewing are off, and stock viewing is on.
        const int user = fx_->addUser(QStringLiteral("Sınırlı"), 0, 1,
                                      QStringLiteral("CARİ KART-CARİ KART GÖRME-0*KASA KART-KASA KART GÖRME-0*"
                                                     "TEKNİK SERVİS KART-TEKNİK SERVİS KART GÖRME-0*STOK KART-STOK KART GÖRME-1*"));
        auto window = fx_->start(user);

        QVERIFY(!control<QToolButton>(*window, "cariButton")->isEnabled());
        QVERIFY(!control<QToolButton>(*window, "kasaButton")->isEnabled());
        QVERIFY(!control<QToolButton>(*window, "teknikServisButton")->isEnabled());
        QVERIFY(control<QToolButton>(*window, "stokButton")->isEnabled());
        QVERIFY(control<QToolButton>(*window, "faturaButton")->isEnabled());
        auto* solbar = control<QTabWidget>(*window, "solbar");
        auto* anasayfalar = control<QTabWidget>(*window, "anasayfalar");
        // With its first page hidden, each tab widget must show a visible page instead.
        QVERIFY(!solbar->isTabVisible(0));             // "Sorgulama"
        QCOMPARE(solbar->tabText(solbar->currentIndex()), QStringLiteral("Döviz - Takvim"));
        QVERIFY(!anasayfalar->isTabVisible(0));        // "Müşteri Bakiye İşlemleri"
        QVERIFY(!anasayfalar->isTabVisible(1));        // "Teknik Servis Ekranı"
        QCOMPARE(anasayfalar->tabText(anasayfalar->currentIndex()), QStringLiteral("İstatistikler"));
        // fonksiyontusu returns false for the keys of closed areas.
        QVERIFY(!window->fonksiyontusu(Qt::Key_F1));
        QVERIFY(!window->fonksiyontusu(Qt::Key_F2));   // its query button is on the hidden "Sorgulama"
        QVERIFY(!window->fonksiyontusu(Qt::Key_F8));
        QVERIFY(!window->fonksiyontusu(Qt::Key_F11));
        QStringList acilan;
        Dialogs::setModalHandler([&acilan](QDialog& form) {
            acilan << form.objectName();
            return int(QDialog::Rejected);
        });
        // F3 stays on and opens the stock form, which the handler records and rejects.
        QVERIFY(window->fonksiyontusu(Qt::Key_F3));
        Dialogs::setModalHandler({});
        QCOMPARE(acilan, QStringList{"Tstokekranform"});
        // The permission string is also written to kullanici.ini at login, with cash viewing at 0.
        const IniFile yetkiini(fx_->file(QStringLiteral("kullanici.ini")));
        QCOMPARE(yetkiini.readString(QStringLiteral("KASA KART"), QStringLiteral("KASA KART GÖRME")), QStringLiteral("0"));
    }

    // A view permission unticked in the users form, opened from the menu, changes nothing for whoever
    // is logged in; the user finds the area and its key off at the next login.
    void permissionFromTheUsersFormTakesEffectAtTheNextLogin()
    {
        fx_->quiet();
        const int user = fx_->addUser(QStringLiteral("Kasiyer"), 0, 1);
        auto admin = fx_->start(fx_->adminId());
        // Acts as the user in the users form: it selects the Kasiyer row, goes to the permissions
        // page, unticks the cash view item and clicks the button whose effect the check after it
        // reads. It returns Rejected when the row is not found.
        Dialogs::setModalHandler([](QDialog& form) {
            if (!dm->kullanicitable.locate(QStringLiteral("kulad"), QStringLiteral("Kasiyer")))
                return int(QDialog::Rejected);
            control<QTabWidget>(form, "cxPageControl1")->setCurrentWidget(control<QWidget>(form, "TabSheet2"));
            const auto items = control<QTreeWidget>(form, "CheckTree1")
                                   ->findItems(QStringLiteral("KASA KART GÖRME"), Qt::MatchExactly | Qt::MatchRecursive);
            if (items.size() == 1)
                items.first()->setCheckState(0, Qt::Unchecked);
            control<QPushButton>(form, "XiButton5")->click();
            return int(QDialog::Accepted);
        });
        control<QAction>(*admin, "kullaniciIslemleriAction")->trigger();
        QVERIFY(fx_->db().scalar(QStringLiteral("select yetkiler from kullanicilar where id=:id"), {{"id", user}})
                    .toString().contains(QStringLiteral("*KASA KART-KASA KART GÖRME-0*")));
        // The logged-in admin keeps the cash area until a new login.
        QVERIFY(control<QToolButton>(*admin, "kasaButton")->isEnabled());
        // The admin window goes before the user's start.
        admin.reset();

        auto window = fx_->start(user);
        QVERIFY(!control<QToolButton>(*window, "kasaButton")->isEnabled());
        QVERIFY(!window->fonksiyontusu(Qt::Key_F8));
        QVERIFY(control<QToolButton>(*window, "cariButton")->isEnabled());
    }

    // Settings that cannot be used are reported at creation; the start goes on with the fallbacks.
    void unusableSettingsFileIsReported()
    {
        NoNetwork offline;
        // A folder where the settings file goes makes the settings unusable.
        QVERIFY(QDir().mkpath(fx_->file(QStringLiteral("pelmora.ini"))));
        auto window = fx_->start(fx_->adminId());
        QVERIFY(!Dialogs::shown().isEmpty());
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Sistem ayarlarına erişilemedi"));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Hata !"));
        QVERIFY(window->isVisible());
        // The fallbacks still give version 1.26 to the status label.
        QCOMPARE(control<QLabel>(*window, "statusPanel1")->text(), QStringLiteral("Versiyon : 1.26"));
        // kullanici.ini is written although the settings file could not be used.
        QVERIFY(QFileInfo::exists(fx_->file(QStringLiteral("kullanici.ini"))));
    }

    // A failing step ends the sequence in the default error box; the window stays open.
    void aFailingStepEndsTheSequence()
    {
        fx_->quiet();
        // Without cari, a step of the sequence fails.
        fx_->db().exec(QStringLiteral("drop table cari"));
        auto window = fx_->start(fx_->adminId());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QVERIFY(window->isVisible());
        // The status label has no version, so the failure ended the sequence before the label got
        // one.
        QCOMPARE(control<QLabel>(*window, "statusPanel1")->text(), QStringLiteral("Versiyon : "));
        // The failure must not ask for the program to end.
        QVERIFY(!ProgramEnd::ended());
    }

private:
    // Made in initTestCase and released in cleanupTestCase; every case works on it.
    std::unique_ptr<MainWindowFixture> fx_;
};

QTEST_MAIN(StartupSequenceTest)
#include "tst_startupsequence.moc"
