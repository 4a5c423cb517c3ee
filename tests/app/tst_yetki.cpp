/*
 * Tests the permission store: the default list, its "group-name-flag*" string form and parser,
 * loading a user's string, and the start-up step that writes the string to kullanici.ini and
 * reports which screen areas are on. Each test gets a fresh start, because init points the program
 * folder at one temporary folder and removes any permission file left by an earlier test. Tests
 * that need the database call connectDb first, which builds a test database and a Tdm connected
 * with its root login. cleanup releases both after every test, so no test sees another test's
 * database objects.
 */
#include "app/tdm.h"
#include "app/permissions.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Permissions::Permission;
using Permissions::ViewState;

namespace {
// Takes the list by value, so the caller's list stays as it was; every entry with that name gets
// the flag, and an unknown name changes nothing.
QList<Permission> withFlag(QList<Permission> list, const QString& name, const QString& flag)
{
    for (Permission& p : list)
        if (p.name == name)
            p.flag = flag;
    return list;
}

// Returns a pointer into states, valid only while that list lives, or nullptr when no state has
// the area.
const ViewState* stateOf(const QList<ViewState>& states, const QString& area)
{
    for (const ViewState& s : states)
        if (s.permission.area == area)
            return &s;
    return nullptr;
}

// Areas come out in the order of states, so a comparison with a one-element list also checks that
// no other area is off.
QStringList areasOff(const QList<ViewState>& states)
{
    QStringList off;
    for (const ViewState& s : states)
        if (!s.on)
            off << s.permission.area;
    return off;
}
}

class YetkiTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<Tdm> tdm_;

    void connectDb()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("yetki"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        tdm_ = std::make_unique<Tdm>();
        dm = tdm_.get();
        tdm_->myLogin = db_->rootLogin();
        QString error;
        QVERIFY2(tdm_->connectMysql(&error), qPrintable(error));
    }

    // Inserts an active user with password '1'; a null QVariant stores NULL in yetkiler. The id is
    // read back as max(id), which is the new row when ids grow with each insert.
    int addUser(const QString& kulad, const QVariant& yetkiler)
    {
        db_->exec(QStringLiteral("insert into kullanicilar (adsoyad, kulad, sifre, aktif, yetki, paragorme, yetkiler)"
                                 " values (:a, :k, '1', 1, 0, 1, :y)"),
                  {{QStringLiteral("a"), kulad}, {QStringLiteral("k"), kulad}, {QStringLiteral("y"), yetkiler}});
        return db_->scalar(QStringLiteral("select max(id) from kullanicilar")).toInt();
    }

private slots:
    // Runs before every test; the temporary folder lives for the whole run, so removing the file
    // is what keeps one test's written permissions out of the next.
    void init()
    {
        QVERIFY(dir_.isValid());
        ProgramFolder::setForTests(dir_.path());
        QFile::remove(Permissions::filePath());
    }

    void cleanup()
    {
        // The Tdm is released before the test database it connected to.
        tdm_.reset();
        db_.reset();
    }

    // Indexes run from 0 to 100; the rows probe group borders, e.g. entry 13 ends CARİ KART and
    // entry 14 starts CARİ GRUP.
    void defaultEntriesInOrder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 0 << "CARİ KART" << "CARİ KART GÖRME";
        QTest::newRow("last customer card") << 13 << "CARİ KART" << "CARİ DOSYALAR İŞLEM";
        QTest::newRow("customer group") << 14 << "CARİ GRUP" << "CARİ GRUP İŞLEM";
        QTest::newRow("installments") << 15 << "CARİ TAKSİT" << "TAKSİT TAKİP İŞLEM";
        QTest::newRow("stock first") << 16 << "STOK KART" << "STOK KART GÖRME";
        QTest::newRow("stock last") << 32 << "STOK KART" << "STOK BİRİM DÜZENLEME";
        QTest::newRow("sales second") << 34 << "SATIŞ KART" << "SATIŞ KART EKLEME";
        QTest::newRow("invoice first") << 35 << "FATURA KART" << "FATURA KART GÖRME";
        QTest::newRow("cheque report") << 51 << "CEK/SENET KART" << "CEK/SENET KART RAPOR";
        QTest::newRow("cash print") << 58 << "KASA KART" << "KASA KART YAZDIRMA";
        QTest::newRow("last") << 100 << "EXCEL AKTARIM KART" << "EXCEL AKTARIM KART YAZDIRMA";
    }

    void defaultEntriesInOrder()
    {
        QFETCH(int, index);
        QFETCH(QString, group);
        QFETCH(QString, name);
        const QList<Permission>& all = Permissions::defaults();
        // Every entry starts on, and no name may hold '-' or '*', the separators of the string
        // form.
        QCOMPARE(all.size(), 101);
        QCOMPARE(all.at(index).group, group);
        QCOMPARE(all.at(index).name, name);
        for (const Permission& p : all) {
            QCOMPARE(p.flag, QStringLiteral("1"));
            QVERIFY(!p.name.contains(QLatin1Char('-')) && !p.name.contains(QLatin1Char('*')));
        }
    }

    void defaultString()
    {
        const QString s = Permissions::defaultString();
        QVERIFY(s.startsWith(QStringLiteral("CARİ KART-CARİ KART GÖRME-1*CARİ KART-CARİ KART EKLEME-1*")));
        QVERIFY(s.endsWith(QStringLiteral("*EXCEL AKTARIM KART-EXCEL AKTARIM KART YAZDIRMA-1*")));
        // Each of the 101 entries ends with '*', so the star count equals the entry count.
        QCOMPARE(s.count(QLatin1Char('*')), 101);
    }

    void fromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");   // "group|name|flag"
        // A missing final '*' still yields the entry, an empty piece between "**" is skipped, and
        // "bozuk", with no dashes, is dropped while the valid entry after it is kept.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one") << "STOK KART-STOK KART GÖRME-1*" << QStringList{"STOK KART|STOK KART GÖRME|1"};
        QTest::newRow("no closing star") << "KASA KART-KASA KART GÖRME-0" << QStringList{"KASA KART|KASA KART GÖRME|0"};
        QTest::newRow("empty entry skipped") << "A-B-1**C-D-0*" << QStringList{"A|B|1", "C|D|0"};
        QTest::newRow("broken entry skipped") << "bozuk*A-B-0*" << QStringList{"A|B|0"};
    }

    void fromString()
    {
        QFETCH(QString, text);
        QStringList got;
        for (const Permission& p : Permissions::fromString(text))
            got << p.group + QLatin1Char('|') + p.name + QLatin1Char('|') + p.flag;
        QTEST(got, "entries");
    }

    void roundTrip()
    {
        // Switching one flag to "0" makes the text differ from the default string, so the round
        // trip has to carry a real flag value.
        const QList<Permission> changed = withFlag(Permissions::defaults(), QStringLiteral("KASA KART GÖRME"), "0");
        const QString text = Permissions::toString(changed);
        QCOMPARE(Permissions::fromString(text), changed);
        // Serialising the parsed list must give back the same text, not just an equal list.
        QCOMPARE(Permissions::toString(Permissions::fromString(text)), text);
        QVERIFY(text.contains(QStringLiteral("*KASA KART-KASA KART GÖRME-0*")));
    }

    // A NULL column and an empty string must both count as a user with no permissions yet.
    void userWithoutPermissionsGetsAllOnes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty") << QVariant(QString(""));
    }

    void userWithoutPermissionsGetsAllOnes()
    {
        QFETCH(QVariant, stored);
        connectDb();
        const int id = addUser(QStringLiteral("yeni"), stored);
        Dataset& users = tdm_->kullanicitable;
        users.open();
        // loadCurrentUser reads the row the dataset stands on, so the new user has to be made
        // current first.
        QVERIFY(users.locate(QStringLiteral("id"), id));

        const QList<Permission> loaded = Permissions::loadCurrentUser(users);
        QCOMPARE(loaded, Permissions::defaults());
        // Loading also writes the default string back into that user's row.
        QCOMPARE(db_->scalar(QStringLiteral("select yetkiler from kullanicilar where id=:id"), {{"id", id}}).toString(),
                 Permissions::defaultString());
    }

    // The start-up step: the user's string goes to kullanici.ini, one section per group; keys the
    // string does not name stay; only a view permission switched off switches its area off.
    void startUpWritesTheFileAndReportsViewPermissions()
    {
        connectDb();
        QList<Permission> perms = withFlag(Permissions::defaults(), QStringLiteral("KASA KART GÖRME"), "0");
        perms = withFlag(perms, QStringLiteral("CARİ KART EKLEME"), "0");
        // The other user exists only so that usertable can stand on a row that is not the one
        // being loaded.
        const int other = addUser(QStringLiteral("diger"), QVariant());
        const int id = addUser(QStringLiteral("kasiyer"), Permissions::toString(perms));

        IniFile yetkiini(Permissions::filePath());
        // A stale key and an outdated "1" are seeded first: the step must overwrite the value and
        // keep the key the string does not name.
        QVERIFY(yetkiini.writeString(QStringLiteral("KASA KART"), QStringLiteral("ESKİ YETKİ"), QStringLiteral("1")));
        QVERIFY(yetkiini.writeString(QStringLiteral("KASA KART"), QStringLiteral("KASA KART GÖRME"), QStringLiteral("1")));

        // usertable stands on someone else: the step finds the user by id
        Dataset& usertable = tdm_->usertable;
        usertable.open();
        QVERIFY(usertable.locate(QStringLiteral("id"), other));

        QString fileError;
        const QList<ViewState> states = Permissions::yetkiyukle(usertable, id, yetkiini, &fileError);
        QVERIFY2(fileError.isEmpty(), qPrintable(fileError));
        // After the step the dataset is left on the loaded user, not on the row it stood on
        // before.
        QCOMPARE(usertable.value(QStringLiteral("id")).toInt(), id);

        QCOMPARE(yetkiini.readString(QStringLiteral("KASA KART"), QStringLiteral("KASA KART GÖRME")), QStringLiteral("0"));
        QCOMPARE(yetkiini.readString(QStringLiteral("CARİ KART"), QStringLiteral("CARİ KART EKLEME")), QStringLiteral("0"));
        QCOMPARE(yetkiini.readString(QStringLiteral("STOK KART"), QStringLiteral("STOK BİRİM SİLME")), QStringLiteral("1"));
        // The stale key keeps its place first, and the group's names follow in default order.
        QCOMPARE(yetkiini.readSection(QStringLiteral("KASA KART")),
                 (QStringList{"ESKİ YETKİ", "KASA KART GÖRME", "KASA KART EKLEME", "KASA KART SİLME", "KASA KART DÜZENLEME",
                              "KASA KART RAPOR", "KASA KART YAZDIRMA"}));
        QCOMPARE(yetkiini.readSection(QStringLiteral("CARİ GRUP")), QStringList{"CARİ GRUP İŞLEM"});

        // One state per area: CARİ KART EKLEME is also "0", but only Kasa goes off because that
        // entry is not a view permission.
        QCOMPARE(states.size(), 12);
        QCOMPARE(areasOff(states), QStringList{"Kasa (F8)"});
        // The area carries its shortcut key and the pages it opens.
        QVERIFY(stateOf(states, QStringLiteral("Kasa (F8)"))->permission.keys.contains(Qt::Key_F8));
        QCOMPARE(stateOf(states, QStringLiteral("Teknik Servis"))->permission.pages, QStringList{"Teknik Servis Ekranı"});
    }

    // Only "0" switches an area off; a view permission absent from the file counts as on.
    void viewStatesReadFromTheFile()
    {
        IniFile yetkiini(Permissions::filePath());
        // Section and key are written in lower case and still switch Cari off.
        QVERIFY(yetkiini.writeString(QStringLiteral("cari kart"), QStringLiteral("cari kart görme"), QStringLiteral("0")));
        // An empty value is not "0", so Stok stays on.
        QVERIFY(yetkiini.writeString(QStringLiteral("STOK KART"), QStringLiteral("STOK KART GÖRME"), QStringLiteral("")));
        QVERIFY(yetkiini.writeString(QStringLiteral("BANKA KART"), QStringLiteral("BANKA KART GÖRME"), QStringLiteral("1")));
        const QList<ViewState> states = Permissions::viewStates(yetkiini);
        QCOMPARE(areasOff(states), QStringList{"Cari - Müşteri"});
        const ViewState* cari = stateOf(states, QStringLiteral("Cari - Müşteri"));
        QCOMPARE(cari->permission.pages, (QStringList{"Müşteri Bakiye İşlemleri", "Sorgulama"}));
        // pagesWhenOff lists the pages tied to an area that is switched off.
        QCOMPARE(cari->permission.pagesWhenOff, (QStringList{"Döviz - Takvim", "İstatistikler"}));
    }

    // A permission file that cannot be written must not open an area the user may not see.
    void anUnwritableFileStillAppliesTheUsersString()
    {
        connectDb();
        const int id = addUser(QStringLiteral("kasiyer"),
                               Permissions::toString(withFlag(Permissions::defaults(), QStringLiteral("KASA KART GÖRME"), "0")));
        // A folder with the file's name sits where the file must be written, so writing fails.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("kullanici.ini")));   // a folder where the file goes
        IniFile yetkiini(Permissions::filePath());
        QString fileError;
        const QList<ViewState> states = Permissions::yetkiyukle(tdm_->usertable, id, yetkiini, &fileError);
        QVERIFY(!fileError.isEmpty());
        // Even so, the states come from the user's string, so Kasa is still off.
        QCOMPARE(areasOff(states), QStringList{"Kasa (F8)"});
        // init only removes files, so the folder has to go here or it would block later tests.
        QVERIFY(QDir(dir_.path()).rmdir(QStringLiteral("kullanici.ini")));
    }
};

QTEST_MAIN(YetkiTest)
#include "tst_yetki.moc"
