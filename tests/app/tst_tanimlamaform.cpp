/*
 * Drives a Ttanimlamaform with simulated keystrokes, focus loss and clicks, then checks where each
 * change lands: the ayarlar table, read directly through TestDb, or the WorkstationSettings file
 * under the Program group. For each test, init builds a fresh TestDb and a connected Tdm with
 * ayarlarquery already open, and deletes the settings file at its default path. Cleanup fails the
 * test if Dialogs still reports unanswered questions. Database-bound boxes commit only through
 * their navigator's Edit, Post and Cancel buttons. Module controls write their own key as soon as
 * they are left, chosen or clicked.
 */
#include "app/tanimlamaform.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// Group name used for every settings read and write in these tests.
const QString Program = QStringLiteral("Program");

// Sends one KeyPress per character, with key code 0 and the character as its text, so a QLineEdit
// inserts it as typed text. No KeyRelease is sent. Because each character passes through the
// widget's own event handling, typing alone is enough to put the bound dataset into editing, as
// closingWithoutPostChangesNothing relies on.
void typeInto(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Clears the box with a real Delete key event rather than clear(), so the form sees the removal as
// user editing. An empty text leaves the box empty.
void replaceText(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeInto(e, text);
}

// The control loses the focus to the next one, as Tab or Enter does.
void leave(QWidget* w)
{
    // The event is sent straight to the widget, so focus does not actually move. Only the widget's
    // focus-out handling runs, and it sees TabFocusReason.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Steps a closed list to an entry with the keyboard, as a user does, so the list reports the choice.
void choose(QComboBox* c, int index)
{
    // The starting entry is set programmatically, and only the final arrow key counts as user
    // input. For example, choose(c, 12) sets 11 and presses Down, while choose(c, 0) sets 1 and
    // presses Up, so the list needs at least two entries. A failed QCOMPARE here returns only from
    // this helper, but the failure is still recorded for the test.
    if (index == 0) {
        c->setCurrentIndex(1);
        QTest::keyClick(c, Qt::Key_Up);
    } else {
        c->setCurrentIndex(index - 1);
        QTest::keyClick(c, Qt::Key_Down);
    }
    QCOMPARE(c->currentIndex(), index);
}

// Collects every entry text in order, so a whole list can be compared in one QCOMPARE.
QStringList items(const QComboBox* c)
{
    QStringList list;
    for (int i = 0; i < c->count(); ++i)
        list << c->itemText(i);
    return list;
}
}

// The temporary directory lives for the whole run and serves as the program folder. The database
// and Tdm are rebuilt for each test.
class TanimlamaFormTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Created in init and released in cleanup after tdm_, so the Tdm never outlives the database
    // it connects to.
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<Tdm> tdm_;

    // Looks a control up by object name, searching recursively. qFatal aborts the whole run rather
    // than failing one test, so a renamed control stops everything.
    template <typename T>
    static T* child(QWidget& form, const QString& name)
    {
        T* w = form.findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    // Builds a new WorkstationSettings object for every check instead of keeping one across a
    // test.
    WorkstationSettings settings() { return WorkstationSettings(); }
    // Reads the column through the TestDb connection, not through ayarlarquery, so it shows what
    // was actually committed. The select has no where clause, so the checks assume ayarlar holds a
    // single row.
    QString ayarlar(const QString& column)
    {
        return db_->scalar(QStringLiteral("select %1 from ayarlar").arg(column)).toString();
    }

private slots:
    // Runs once per run: settings files go under the temporary directory, and Dialogs works from
    // scripted answers whose uses are recorded in shown().
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ProgramFolder::setForTests(dir_.path());
        Dialogs::setTestMode(true);
    }

    void init()
    {
        Dialogs::reset();
        // Removing the file before each test lets the contains checks prove that a key was written
        // by the current test.
        QFile::remove(WorkstationSettings::defaultPath());
        db_ = std::make_unique<TestDb>(QStringLiteral("tanim"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        tdm_ = std::make_unique<Tdm>();
        dm = tdm_.get();
        // The Tdm logs in with the test database's root login before connecting, and a connection
        // error fails init with its message.
        tdm_->myLogin = db_->rootLogin();
        QString error;
        QVERIFY2(tdm_->connectMysql(&error), qPrintable(error));
        tdm_->ayarlarquery.open();   // as the main window's start-up does
    }

    void cleanup()
    {
        // Checked before teardown, so a test cannot pass while Dialogs still lists unanswered
        // questions.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
        tdm_.reset();
        db_.reset();
    }

    // Each row names an edit box, the navigator whose Edit, Cancel and Post buttons drive its
    // dataset, and the ayarlar column the box is bound to.
    void settingsRowEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("navigator");
        QTest::addColumn<QString>("column");
        QTest::newRow("mail server") << "DBEdit2" << "DBNavigator1" << "mailserver";
        QTest::newRow("sms sender") << "DBEdit7" << "DBNavigator1" << "orginator";
        QTest::newRow("tax office") << "DBEdit10" << "DBNavigator2" << "vergidairesi";
    }

    // Edit, type, post stores the column; edit, type, cancel leaves the row and the box as they were.
    void settingsRowEdit()
    {
        QFETCH(QString, edit);
        QFETCH(QString, navigator);
        QFETCH(QString, column);
        // The database is seeded directly, then refreshed into ayarlarquery so that the bound box
        // shows the seeded value.
        db_->exec(QStringLiteral("update ayarlar set %1='eski'").arg(column));
        tdm_->ayarlarquery.refresh();
        Ttanimlamaform form;
        form.show();
        auto* box = child<QLineEdit>(form, edit);
        QCOMPARE(box->text(), QStringLiteral("eski"));

        // Navigator buttons are found as the navigator name plus the button's role.
        child<QToolButton>(form, navigator + QStringLiteral("Edit"))->click();
        // Non-ASCII text checks that the characters survive the round trip to the table.
        replaceText(box, QStringLiteral("İğdır Şubesi"));
        child<QToolButton>(form, navigator + QStringLiteral("Cancel"))->click();
        QCOMPARE(ayarlar(column), QStringLiteral("eski"));
        QCOMPARE(box->text(), QStringLiteral("eski"));

        child<QToolButton>(form, navigator + QStringLiteral("Edit"))->click();
        replaceText(box, QStringLiteral("İğdır Şubesi"));
        // Typed text is not in the table until Post.
        QCOMPARE(ayarlar(column), QStringLiteral("eski"));
        child<QToolButton>(form, navigator + QStringLiteral("Post"))->click();
        QCOMPARE(ayarlar(column), QStringLiteral("İğdır Şubesi"));
        // After Post the dataset must leave editing, and no dialog may have been shown.
        QVERIFY(!tdm_->ayarlarquery.isEditing());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Closing without post drops the typed change, also from the shared dataset other screens read.
    void closingWithoutPostChangesNothing()
    {
        // No Edit button is pressed here; typing into DBEdit2 alone must start editing.
        Ttanimlamaform form;
        form.show();
        typeInto(child<QLineEdit>(form, QStringLiteral("DBEdit2")), QStringLiteral("smtp.ornek.com"));
        QVERIFY(tdm_->ayarlarquery.isEditing());
        // Escape in the box closes the form, and both the dataset's value and the table column
        // must be back to empty.
        QTest::keyClick(child<QLineEdit>(form, QStringLiteral("DBEdit2")), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(!tdm_->ayarlarquery.isEditing());
        QCOMPARE(tdm_->ayarlarquery.value(QStringLiteral("mailserver")).toString(), QString());
        QCOMPARE(ayarlar(QStringLiteral("mailserver")), QString());
    }

    // The e-invoice list offers exactly one entry. The selection is cleared to -1 so that Down
    // picks that entry as a user choice, and Post stores its text in efaturafirma.
    void eInvoiceProvider()
    {
        Ttanimlamaform form;
        form.show();
        auto* list = child<QComboBox>(form, QStringLiteral("DBComboBox1"));
        QCOMPARE(items(list), QStringList{"EDM BİLİŞİM"});
        child<QToolButton>(form, QStringLiteral("DBNavigator2Edit"))->click();
        list->setCurrentIndex(-1);
        QTest::keyClick(list, Qt::Key_Down);
        child<QToolButton>(form, QStringLiteral("DBNavigator2Post"))->click();
        QCOMPARE(ayarlar(QStringLiteral("efaturafirma")), QStringLiteral("EDM BİLİŞİM"));
    }

    // First with no settings file, every control shows its fallback. The form sits in an inner
    // scope so it is destroyed before the file check. Then stored keys are written and a second
    // form must show them, for example style 12 selecting Terminal among 19 entries.
    void showsTheStoredKeysOrTheirFallbacks()
    {
        {
            Ttanimlamaform form;
            form.show();
            QCOMPARE(form.windowTitle(), QStringLiteral("TANIMLAMALAR"));
            QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit5"))->text(), QString());   // no "PLM" here
            QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit1"))->text(), QString());
            QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit7"))->text(), QStringLiteral("1"));
            QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit8"))->text(), QStringLiteral("ERZİNCAN"));
            QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit9"))->text(), QStringLiteral("MERKEZ"));
            QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit10"))->text(), QStringLiteral("0001"));
            QCOMPARE(child<QComboBox>(form, QStringLiteral("suiComboBox2"))->currentText(), QStringLiteral("Nakit"));
            QCOMPARE(child<QComboBox>(form, QStringLiteral("suiComboBox7"))->currentText(), QStringLiteral("Office2003Blue"));
            QCOMPARE(child<QComboBox>(form, QStringLiteral("suiComboBox7"))->count(), 19);
            QCOMPARE(child<QComboBox>(form, QStringLiteral("suiComboBox1"))->currentText(), QStringLiteral("0"));
            QVERIFY(!child<QCheckBox>(form, QStringLiteral("suiCheckBox1"))->isChecked());
        }
        QVERIFY(!QFile::exists(WorkstationSettings::defaultPath()));   // showing writes nothing

        WorkstationSettings ini = settings();
        // Values are stored as text: "1" for checked boxes, and an index for style.
        const std::pair<const char*, const char*> stored[] = {
            {"carikod", "CR"}, {"onlineodeme", "1"}, {"tservissms", "1"}, {"style", "12"},
            {"odemeturu", "Havale"}, {"Font", "swiscon-webfont.ttf"}, {"yedekklasor", "/yedek"}};
        // write reports success, and a failed write fails the test here rather than in a later
        // comparison.
        for (const auto& [key, value] : stored)
            QVERIFY(ini.write(Program, QString::fromLatin1(key), QString::fromLatin1(value)));
        Ttanimlamaform form;
        form.show();
        QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit5"))->text(), QStringLiteral("CR"));
        QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit1"))->text(), QStringLiteral("/yedek"));
        QVERIFY(child<QCheckBox>(form, QStringLiteral("suiCheckBox1"))->isChecked());
        QVERIFY(child<QCheckBox>(form, QStringLiteral("suiCheckBox6"))->isChecked());
        QVERIFY(!child<QCheckBox>(form, QStringLiteral("suiCheckBox5"))->isChecked());
        QCOMPARE(child<QComboBox>(form, QStringLiteral("suiComboBox7"))->currentText(), QStringLiteral("Terminal"));
        QCOMPARE(child<QComboBox>(form, QStringLiteral("suiComboBox2"))->currentText(), QStringLiteral("Havale"));
        QCOMPARE(child<QComboBox>(form, QStringLiteral("suiComboBox1"))->currentText(), QStringLiteral("swiscon-webfont.ttf"));
    }

    // The expected values include fallbacks written on a bare leave, such as an empty prefix, 0001
    // for the first number and Nakit for the payment kind. Choices are given by index, for example
    // index 2 gives Kredi Kartı.
    void moduleControlWritesItsKeyAtOnce_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");   // type-and-leave, leave, choose:<index>, click
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("customer prefix") << "RzEdit5" << "type:MŞT" << "carikod" << "MŞT";
        QTest::newRow("empty prefix left") << "RzEdit5" << "leave" << "carikod" << "";
        QTest::newRow("first number left") << "RzEdit10" << "leave" << "carikodbas" << "0001";
        QTest::newRow("city") << "RzEdit8" << "type:İZMİR" << "il" << "İZMİR";
        QTest::newRow("folder box") << "RzEdit3" << "type:/resim/stok" << "stokresim" << "/resim/stok";
        QTest::newRow("payment kind") << "suiComboBox2" << "choose:2" << "odemeturu" << "Kredi Kartı";
        QTest::newRow("payment kind left") << "suiComboBox2" << "leave" << "odemeturu" << "Nakit";
        QTest::newRow("font") << "suiComboBox1" << "choose:11" << "Font" << "swiscon-webfont.ttf";
        QTest::newRow("online payment") << "suiCheckBox1" << "click" << "onlineodeme" << "1";
        QTest::newRow("receipt print") << "suiCheckBox2" << "click" << "makbuzyazdir" << "1";
        QTest::newRow("service sms") << "suiCheckBox6" << "click" << "tservissms" << "1";
    }

    void moduleControlWritesItsKeyAtOnce()
    {
        QFETCH(QString, control);
        QFETCH(QString, action);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Ttanimlamaform form;
        form.show();
        // The key must be absent at first, so the write is proven to come from this action.
        QVERIFY(!settings().contains(Program, key));
        QWidget* w = child<QWidget>(form, control);
        if (action.startsWith(QLatin1String("type:"))) {
            // qobject_cast yields null for a different widget type, so each row's action must
            // match its control's class.
            auto* e = qobject_cast<QLineEdit*>(w);
            replaceText(e, action.mid(5));
            QVERIFY(!settings().contains(Program, key));   // boxes write when left
            leave(e);
        } else if (action == QLatin1String("leave")) {
            leave(w);
        } else if (action.startsWith(QLatin1String("choose:"))) {
            choose(qobject_cast<QComboBox*>(w), action.mid(7).toInt());
        } else {
            qobject_cast<QCheckBox*>(w)->click();
        }
        // contains is checked separately from read, so an empty expected value is told apart from
        // a key that was never written.
        QVERIFY(settings().contains(Program, key));
        QCOMPARE(settings().read(Program, key), expected);
    }

    // Choosing a style writes its index and tells the main window, which applies it.
    void styleChoice()
    {
        // The spy is attached after show, so only the choice below is counted. It expects exactly
        // one emission, carrying 12 as its first argument.
        Ttanimlamaform form;
        form.show();
        QSignalSpy applied(&form, &Ttanimlamaform::styleChanged);
        choose(child<QComboBox>(form, QStringLiteral("suiComboBox7")), 12);
        QCOMPARE(settings().read(Program, QStringLiteral("style")), QStringLiteral("12"));
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first().first().toInt(), 12);
    }

    // A queued answer stands in for the folder dialog. The chosen path must reach RzEdit1 and the
    // yedekklasor key at once, without leaving the box. An empty answer counts as cancelled, and
    // RzButton5 must then leave RzEdit12 and efaturaklasor untouched.
    void folderPicker()
    {
        Ttanimlamaform form;
        form.show();
        Dialogs::answerNextFile(QStringLiteral("/srv/yedekler"));
        child<QPushButton>(form, QStringLiteral("RzButton1"))->click();
        QCOMPARE(Dialogs::shown().last().kind, Dialogs::Kind::Folder);
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("YEDEKLEME KLASÖRÜ"));
        QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit1"))->text(), QStringLiteral("/srv/yedekler"));
        QCOMPARE(settings().read(Program, QStringLiteral("yedekklasor")), QStringLiteral("/srv/yedekler"));

        Dialogs::answerNextFile(QString());   // cancelled: nothing changes
        child<QPushButton>(form, QStringLiteral("RzButton5"))->click();
        QCOMPARE(child<QLineEdit>(form, QStringLiteral("RzEdit12"))->text(), QString());
        QVERIFY(!settings().contains(Program, QStringLiteral("efaturaklasor")));
    }

    // Active depots and cash boxes, every bank; the stored name is selected, else the first entry. A
    // stored depot that became passive keeps its key until a list is changed or left.
    void listsFromTheirTables()
    {
        // Passive rows are mixed among active ones. The stored alisdepo value names a passive
        // depot, so the form shows the first active entry while the key keeps ŞUBE until the list
        // is left.
        db_->exec(QStringLiteral("insert into depolar (depoadi, durum) values ('MERKEZ','AKTİF'), ('ŞUBE','PASİF'),"
                                 " ('DEPO 2','AKTİF')"));
        db_->exec(QStringLiteral("insert into kasalar (kasaadi, durum) values ('ANA KASA','AKTİF'), ('ESKİ KASA','PASİF'),"
                                 " ('İKİNCİ KASA','AKTİF')"));
        db_->exec(QStringLiteral("insert into bankalar (bankaadi) values ('ZİRAAT'), ('HALK')"));
        WorkstationSettings ini = settings();
        QVERIFY(ini.write(Program, QStringLiteral("alisdepo"), QStringLiteral("ŞUBE")));
        QVERIFY(ini.write(Program, QStringLiteral("satisdepo"), QStringLiteral("DEPO 2")));
        QVERIFY(ini.write(Program, QStringLiteral("aktifkasa"), QStringLiteral("İKİNCİ KASA")));
        QVERIFY(ini.write(Program, QStringLiteral("aktifbanka"), QStringLiteral("HALK")));

        Ttanimlamaform form;
        form.show();
        auto* alis = child<QComboBox>(form, QStringLiteral("alisdepocombo"));
        auto* satis = child<QComboBox>(form, QStringLiteral("satisdepocombo"));
        auto* kasa = child<QComboBox>(form, QStringLiteral("suiComboBox3"));
        auto* banka = child<QComboBox>(form, QStringLiteral("suiComboBox4"));
        QCOMPARE(items(alis), (QStringList{"MERKEZ", "DEPO 2"}));
        QCOMPARE(items(satis), (QStringList{"MERKEZ", "DEPO 2"}));
        QCOMPARE(items(kasa), (QStringList{"ANA KASA", "İKİNCİ KASA"}));
        QCOMPARE(items(banka), (QStringList{"ZİRAAT", "HALK"}));
        QCOMPARE(alis->currentText(), QStringLiteral("MERKEZ"));
        QCOMPARE(satis->currentText(), QStringLiteral("DEPO 2"));
        QCOMPARE(kasa->currentText(), QStringLiteral("İKİNCİ KASA"));
        QCOMPARE(banka->currentText(), QStringLiteral("HALK"));

        QCOMPARE(settings().read(Program, QStringLiteral("alisdepo")), QStringLiteral("ŞUBE"));
        leave(alis);
        QCOMPARE(settings().read(Program, QStringLiteral("alisdepo")), QStringLiteral("MERKEZ"));
        // choose with index 0 starts at index 1 and presses Up, so ANA KASA is written as a user
        // choice.
        choose(kasa, 0);
        QCOMPARE(settings().read(Program, QStringLiteral("aktifkasa")), QStringLiteral("ANA KASA"));
    }

    void noActiveDepotLeavesTheListsEmpty()
    {
        // With only a passive depot, both lists must stay empty with no current index, rather than
        // showing an entry.
        db_->exec(QStringLiteral("insert into depolar (depoadi, durum) values ('ŞUBE','PASİF')"));
        Ttanimlamaform form;
        form.show();
        for (const char* name : {"alisdepocombo", "satisdepocombo"}) {
            auto* list = child<QComboBox>(form, QString::fromLatin1(name));
            QCOMPARE(list->count(), 0);
            QCOMPARE(list->currentIndex(), -1);
        }
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. The moc include
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TanimlamaFormTest)
#include "tst_tanimlamaform.moc"
