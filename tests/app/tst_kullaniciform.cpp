/*
 * Drives the user-management form against a fresh test database for each test and checks both the
 * widgets and the rows it leaves in kullanicilar. Before each test, init builds a TestDb, makes a
 * Tdm for it, points the global dm at that Tdm and connects. After each test, cleanup destroys the
 * Tdm before the database. Controls are reached by object name through child, and text reaches
 * them as key events. Dialogs runs in test mode, and each test reads the messages it recorded
 * through Dialogs::shown.
 */
#include "app/kullaniciform.h"
#include "app/tdm.h"
#include "app/permissions.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {
// QTest::keyClicks cannot type Turkish letters: each key event carries its text instead.
void typeInto(QWidget* w, const QString& text)
{
    // Only a press is sent for each character, with key code 0 and the character as the event
    // text; QLineEdit inserts that text on the press.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void replaceText(QLineEdit* e, const QString& text)
{
    // The old text is cleared with keystrokes rather than setText, so the edit sees the same
    // editing a user would cause.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeInto(e, text);
}

QTreeWidgetItem* permissionItem(QTreeWidget* tree, const QString& name)
{
    // MatchRecursive also searches child items, so permissions nested under a group are found; a
    // missing name gives nullptr, which callers must check.
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The list is taken by value and the changed copy is returned. Every entry with the given name
// gets the flag, and a name that never matches returns the list unchanged.
QList<Permissions::Permission> withFlag(QList<Permissions::Permission> list, const QString& name, const QString& flag)
{
    for (auto& p : list)
        if (p.name == name)
            p.flag = flag;
    return list;
}
}

class KullaniciFormTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<TestDb> db_;
    // Tdm connects to the database held by db_, which is why cleanup resets tdm_ before db_.
    std::unique_ptr<Tdm> tdm_;

    template <typename T>
    static T* child(QWidget& form, const char* name)
    {
        // A missing control stops the whole run through qFatal instead of leaving a null pointer
        // for the test to dereference.
        T* w = form.findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    int addUser(const QString& adsoyad, const QString& kulad, const QVariant& yetkiler = {})
    {
        // Every user added here gets password 'x', aktif 1, yetki 0 and paragorme 1. The default
        // yetkiler is an empty QVariant, which binds as NULL and leaves the user with no stored
        // permissions.
        db_->exec(QStringLiteral("insert into kullanicilar (adsoyad, kulad, sifre, aktif, yetki, paragorme, yetkiler)"
                                 " values (:a, :k, 'x', 1, 0, 1, :y)"),
                  {{QStringLiteral("a"), adsoyad}, {QStringLiteral("k"), kulad}, {QStringLiteral("y"), yetkiler}});
        // The new id is read back as the largest id, which holds because only this test writes to
        // its own database.
        return db_->scalar(QStringLiteral("select max(id) from kullanicilar")).toInt();
    }

    QVariant column(int id, const QString& name)
    {
        // Only the column name is spliced into the query, and callers pass fixed literals; the id
        // is bound.
        return db_->scalar(QStringLiteral("select %1 from kullanicilar where id=:id").arg(name), {{"id", id}});
    }

    int adminId() { return db_->scalar(QStringLiteral("select id from kullanicilar where kulad='admin'")).toInt(); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // ProgramFolder is redirected and Dialogs is switched to test mode once, for every test in
        // the run.
        ProgramFolder::setForTests(dir_.path());
        Dialogs::setTestMode(true);
    }

    void init()
    {
        // Clears the messages recorded by the previous test, so a later Dialogs::shown check sees
        // only this test's messages.
        Dialogs::reset();
        db_ = std::make_unique<TestDb>(QStringLiteral("kulform"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        tdm_ = std::make_unique<Tdm>();
        // The tests reach kullanicitable through the global dm, so dm is set before the form is
        // built.
        dm = tdm_.get();
        tdm_->myLogin = db_->rootLogin();
        QString error;
        QVERIFY2(tdm_->connectMysql(&error), qPrintable(error));
    }

    void cleanup()
    {
        // A question that Dialogs still holds unanswered fails the test before anything is torn
        // down.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
        tdm_.reset();
        db_.reset();
    }

    // The grid's user fills the edits; reading the user writes the default permissions it lacked.
    void showsTheSelectedUser()
    {
        // On opening, the grid stands on the seeded admin row, whose aktif 1, yetki 0 and
        // paragorme 1 appear in the three combos as AKTİF, HAYIR and EVET.
        Tkullaniciform form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Kullanıcı İşlemleri"));
        QCOMPARE(child<QPushButton>(form, "XiButton1")->text(), QStringLiteral("YENİ KULLANICI (F1) "));
        QCOMPARE(child<QLineEdit>(form, "suiEdit1")->text(), QStringLiteral("Yönetici"));
        QCOMPARE(child<QLineEdit>(form, "suiEdit2")->text(), QStringLiteral("admin"));
        QCOMPARE(child<QLineEdit>(form, "suiEdit3")->text(), QStringLiteral("admin"));
        QCOMPARE(child<QComboBox>(form, "suiComboBox1")->currentText(), QStringLiteral("AKTİF"));
        QCOMPARE(child<QComboBox>(form, "suiComboBox2")->currentText(), QStringLiteral("HAYIR"));
        QCOMPARE(child<QComboBox>(form, "suiComboBox3")->currentText(), QStringLiteral("EVET"));
        // The edit group and the save button stay disabled until a new user or an edit is started.
        QVERIFY(!child<QGroupBox>(form, "GroupBox1")->isEnabled());
        QVERIFY(!child<QPushButton>(form, "XiButton3")->isEnabled());
        // Simply showing the form has already written the default permission string into the admin
        // row.
        QCOMPARE(column(adminId(), QStringLiteral("yetkiler")).toString(), Permissions::defaultString());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("part of a name") << "Yıl" << QStringList{"Ayşe Yıldız"};
        QTest::newRow("single quote") << "O'B" << QStringList{"Can O'Brien"};
        QTest::newRow("double quote") << "\"Nur\"" << QStringList{"Ayşe \"Nur\" Kaya\\Kat"};
        // Spliced into a double-quoted literal, this text would become an always-true condition
        // and list every user; bound as a value, it matches no name.
        QTest::newRow("statement text") << "\" or \"1\"=\"1" << QStringList();
        // The C++ literal is a\K, which has to match the literal backslash in Kaya\Kat rather than
        // act as an escape.
        QTest::newRow("backslash") << "a\\K" << QStringList{"Ayşe \"Nur\" Kaya\\Kat"};
        // Empty text lists all four users, including the seeded admin, in the order they were
        // inserted.
        QTest::newRow("empty lists all")
            << "" << QStringList{"Yönetici", "Ayşe Yıldız", "Can O'Brien", "Ayşe \"Nur\" Kaya\\Kat"};
    }

    // The search text is a bound value: quotes are searched for, never run.
    void search()
    {
        QFETCH(QString, text);
        addUser(QStringLiteral("Ayşe Yıldız"), QStringLiteral("ayse"));
        addUser(QStringLiteral("Can O'Brien"), QStringLiteral("can"));
        addUser(QStringLiteral("Ayşe \"Nur\" Kaya\\Kat"), QStringLiteral("nur"));
        Tkullaniciform form;
        form.show();
        // suiEdit4 holds the search text and XiButton4 runs the search.
        typeInto(child<QLineEdit>(form, "suiEdit4"), text);
        child<QPushButton>(form, "XiButton4")->click();

        // An empty message list means the search showed no error; on failure, the first message
        // becomes the report.
        QVERIFY2(Dialogs::shown().isEmpty(), Dialogs::shown().isEmpty() ? "" : qPrintable(Dialogs::shown().first().text));
        auto* grid = child<DataGrid>(form, "DBAdvGrid1");
        QStringList names;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            names << grid->model()->index(row, 1).data().toString();
        QTEST(names, "found");
        // The count stays at four, so the search text changed no rows.
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from kullanicilar")).toInt(), 4);
    }

    void addsAUser()
    {
        Tkullaniciform form;
        form.show();
        // F1 works like XiButton1: it enables the edit group and empties the edits.
        QTest::keyClick(&form, Qt::Key_F1);   // "YENİ KULLANICI (F1) "
        QVERIFY(child<QGroupBox>(form, "GroupBox1")->isEnabled());
        QVERIFY(child<QLineEdit>(form, "suiEdit1")->text().isEmpty());
        typeInto(child<QLineEdit>(form, "suiEdit1"), QStringLiteral("Şule Işık"));
        typeInto(child<QLineEdit>(form, "suiEdit2"), QStringLiteral("şule"));
        // The quote in the password must be stored as typed, as the sifre check below confirms.
        typeInto(child<QLineEdit>(form, "suiEdit3"), QStringLiteral("gizli'1"));
        child<QComboBox>(form, "suiComboBox1")->setCurrentText(QStringLiteral("PASİF"));
        child<QComboBox>(form, "suiComboBox2")->setCurrentText(QStringLiteral("EVET"));
        child<QComboBox>(form, "suiComboBox3")->setCurrentText(QStringLiteral("HAYIR"));
        child<QPushButton>(form, "XiButton3")->click();

        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Kullanıcı Bilgileri Kaydedildi"));
        const int id = db_->scalar(QStringLiteral("select id from kullanicilar where kulad='şule'")).toInt();
        QVERIFY(id > 0);
        QCOMPARE(column(id, QStringLiteral("adsoyad")).toString(), QStringLiteral("Şule Işık"));
        QCOMPARE(column(id, QStringLiteral("sifre")).toString(), QStringLiteral("gizli'1"));
        // Each combo maps to a 0/1 column: PASİF gives aktif 0, EVET gives yetki 1 and HAYIR gives
        // paragorme 0.
        QCOMPARE(column(id, QStringLiteral("aktif")).toInt(), 0);
        QCOMPARE(column(id, QStringLiteral("yetki")).toInt(), 1);
        QCOMPARE(column(id, QStringLiteral("paragorme")).toInt(), 0);
        // A new user gets the default permission string.
        QCOMPARE(column(id, QStringLiteral("yetkiler")).toString(), Permissions::defaultString());
        QVERIFY(!child<QGroupBox>(form, "GroupBox1")->isEnabled());
        QVERIFY(!child<QPushButton>(form, "XiButton3")->isEnabled());
    }

    void editsTheCurrentUser()
    {
        const int id = addUser(QStringLiteral("Veli Can"), QStringLiteral("veli"));
        Tkullaniciform form;
        form.show();
        // Moving the shared table's cursor is enough to refill the edits with that user.
        QVERIFY(dm->kullanicitable.locate(QStringLiteral("id"), id));
        QCOMPARE(child<QLineEdit>(form, "suiEdit1")->text(), QStringLiteral("Veli Can"));
        // XiButton2 starts editing the current row; F2 then saves it.
        child<QPushButton>(form, "XiButton2")->click();
        replaceText(child<QLineEdit>(form, "suiEdit1"), QStringLiteral("Veli Çelik"));
        child<QComboBox>(form, "suiComboBox3")->setCurrentText(QStringLiteral("HAYIR"));
        QTest::keyClick(&form, Qt::Key_F2);   // "KAYDET (F2)"

        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Kullanıcı Bilgileri Güncellendi"));
        QCOMPARE(column(id, QStringLiteral("adsoyad")).toString(), QStringLiteral("Veli Çelik"));
        // The user name was not typed over and keeps its value.
        QCOMPARE(column(id, QStringLiteral("kulad")).toString(), QStringLiteral("veli"));
        QCOMPARE(column(id, QStringLiteral("paragorme")).toInt(), 0);
        // The admin row is untouched and the count stays at two, so saving updated only the
        // current row and inserted nothing.
        QCOMPARE(column(adminId(), QStringLiteral("adsoyad")).toString(), QStringLiteral("Yönetici"));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from kullanicilar")).toInt(), 2);
    }

    // Unticking saves "0" for that permission only; saving again stores the same string, not a doubled one.
    void savesThePermissionTree()
    {
        Tkullaniciform form;
        form.show();
        auto* pages = child<QTabWidget>(form, "cxPageControl1");
        // The permission tree sits on TabSheet2, and switching to that page fills it.
        pages->setCurrentWidget(child<QWidget>(form, "TabSheet2"));
        auto* tree = child<QTreeWidget>(form, "CheckTree1");
        // Sixteen groups, the first of which holds fourteen permissions.
        QCOMPARE(tree->topLevelItemCount(), 16);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("CARİ KART"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 14);
        QTreeWidgetItem* kasa = permissionItem(tree, QStringLiteral("KASA KART GÖRME"));
        QVERIFY(kasa && kasa->checkState(0) == Qt::Checked);
        kasa->setCheckState(0, Qt::Unchecked);

        auto* save = child<QPushButton>(form, "XiButton5");
        save->click();
        // The expected string is the defaults with only KASA KART GÖRME set to "0".
        const QString expected = Permissions::toString(withFlag(Permissions::defaults(), QStringLiteral("KASA KART GÖRME"), "0"));
        QCOMPARE(column(adminId(), QStringLiteral("yetkiler")).toString(), expected);
        // A second save must store the same string, not one with the permissions appended again.
        save->click();
        QCOMPARE(column(adminId(), QStringLiteral("yetkiler")).toString(), expected);

        // shown again, the tree comes from the stored string
        pages->setCurrentIndex(0);
        // Leaving the page and coming back rebuilds the tree from the stored string.
        pages->setCurrentWidget(child<QWidget>(form, "TabSheet2"));
        QCOMPARE(permissionItem(tree, QStringLiteral("KASA KART GÖRME"))->checkState(0), Qt::Unchecked);
        // The sibling permission stays checked, so the untick affected only one entry.
        QCOMPARE(permissionItem(tree, QStringLiteral("KASA KART EKLEME"))->checkState(0), Qt::Checked);
    }

    // The tree always belongs to the user the grid stands on, also right after a new user is saved.
    void theTreeFollowsTheCurrentUser()
    {
        // This user starts with STOK KART GÖRME switched off in its stored permissions.
        addUser(QStringLiteral("Kasiyer"), QStringLiteral("kasa"),
                Permissions::toString(withFlag(Permissions::defaults(), QStringLiteral("STOK KART GÖRME"), "0")));
        Tkullaniciform form;
        form.show();
        auto* pages = child<QTabWidget>(form, "cxPageControl1");
        auto* tree = child<QTreeWidget>(form, "CheckTree1");
        QVERIFY(dm->kullanicitable.locate(QStringLiteral("kulad"), QStringLiteral("kasa")));
        pages->setCurrentWidget(child<QWidget>(form, "TabSheet2"));
        // The tree shows the located user's stored flags, not the admin's.
        QCOMPARE(permissionItem(tree, QStringLiteral("STOK KART GÖRME"))->checkState(0), Qt::Unchecked);

        pages->setCurrentIndex(0);
        // Only the user name is typed for the new user before saving.
        child<QPushButton>(form, "XiButton1")->click();
        typeInto(child<QLineEdit>(form, "suiEdit2"), QStringLiteral("yeni"));
        child<QPushButton>(form, "XiButton3")->click();
        pages->setCurrentWidget(child<QWidget>(form, "TabSheet2"));
        // After the save, the grid stands on the new user, so the tree shows the defaults.
        QCOMPARE(permissionItem(tree, QStringLiteral("STOK KART GÖRME"))->checkState(0), Qt::Checked);
        // Saving the tree writes to the new user, and the earlier user's string stays as it was.
        child<QPushButton>(form, "XiButton5")->click();
        QCOMPARE(db_->scalar(QStringLiteral("select yetkiler from kullanicilar where kulad='yeni'")).toString(),
                 Permissions::defaultString());
        QCOMPARE(db_->scalar(QStringLiteral("select yetkiler from kullanicilar where kulad='kasa'")).toString(),
                 Permissions::toString(withFlag(Permissions::defaults(), QStringLiteral("STOK KART GÖRME"), "0")));
    }
};

// QTEST_MAIN builds the QApplication the widgets need, and the moc include is required because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(KullaniciFormTest)
#include "tst_kullaniciform.moc"
