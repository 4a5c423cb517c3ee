/*
 * Drives a DataNavigator bound to one Dataset over an in-memory SQLite table on the connection
 * "nav", rebuilt with rows a, b, c before each test. Buttons are pressed either through press() or
 * by mouse clicks on the button widgets. The enabled buttons are then compared with the dataset
 * state, and the table is read back with a plain query. Dialogs is put in test mode, so a
 * confirmation takes its answer from answerNext() and every shown message can be inspected through
 * shown().
 */
#include "platform/datanavigator.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

// The navigator over a small SQLite table: which buttons a state allows, and what a press writes.
class DataNavigatorTest : public QObject {
    Q_OBJECT
    Dataset ds_{QStringLiteral("urunler")};
    // Declared after ds_, so it is destroyed first and never outlives the dataset it is given in
    // initTestCase.
    DataNavigator nav_;

    // Returns the names of the enabled buttons in enum order, so each expected list in the tests
    // must follow that order.
    QStringList acik() const
    {
        // Indexed by the Button value, so its order must match the enum, and ButtonCount must not
        // exceed these ten entries.
        static const char* adlar[] = {"first", "prior", "next", "last", "insert", "delete", "edit", "post", "cancel", "refresh"};
        QStringList s;
        for (int b = 0; b < DataNavigator::ButtonCount; ++b)
            if (nav_.button(DataNavigator::Button(b))->isEnabled())
                s << QString::fromLatin1(adlar[b]);
        return s;
    }
    // Reads the stored column straight from the database in id order, so it shows what was written
    // rather than what the dataset holds in memory.
    QStringList adlar()
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("nav")));
        q.exec(QStringLiteral("select ad from urun order by id"));
        QStringList s;
        while (q.next())
            s << q.value(0).toString();
        return s;
    }

private slots:
    void initTestCase()
    {
        // Switched on once, before any dialog can be raised.
        Dialogs::setTestMode(true);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nav"));
        // An in-memory SQLite database exists only while this connection stays open, so every
        // query here must go through "nav".
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        ds_.setConnectionName(QStringLiteral("nav"));
        ds_.setUpdatingTable(QStringLiteral("urun"));
        ds_.setDesignSql(QStringLiteral("select * from urun order by id"));
        // The dataset is attached once and reused by every test; init() only reloads it.
        nav_.setDataset(&ds_);
    }
    void init()
    {
        Dialogs::reset();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("nav")));
        // Dropping and recreating the table restarts autoincrement, so the rows a, b, c always get
        // ids 1 to 3.
        q.exec(QStringLiteral("drop table if exists urun"));
        QVERIFY(q.exec(QStringLiteral("create table urun (id integer primary key autoincrement, ad text)")));
        QVERIFY(q.exec(QStringLiteral("insert into urun (ad) values ('a'),('b'),('c')")));
        // The dataset is closed and reopened after the table is rebuilt; without this it would
        // still hold the rows of the previous test.
        ds_.close();
        ds_.open();
    }

    void buttonsFollowTheState()
    {
        // On the first row of a browsing dataset, first and prior are off because it is at bof,
        // and post and cancel are off because nothing is pending.
        QCOMPARE(acik(), (QStringList{"next", "last", "insert", "delete", "edit", "refresh"}));
        nav_.press(DataNavigator::Last);
        QCOMPARE(acik(), (QStringList{"first", "prior", "insert", "delete", "edit", "refresh"}));
        nav_.press(DataNavigator::Edit);
        // While editing, post and cancel come on and edit and refresh go off; next and last stay
        // off because the row is still the last.
        QCOMPARE(acik(), (QStringList{"first", "prior", "insert", "delete", "post", "cancel"}));
        nav_.press(DataNavigator::Cancel);
        ds_.close();
        // A closed dataset disables every button.
        QCOMPARE(acik(), QStringList{});
    }

    // Moving on, inserting or refreshing keeps what was typed: the pending row is posted first.
    void aPendingEditIsPostedBeforeMoving_data()
    {
        // The button travels as an int and is cast back to DataNavigator::Button when pressed.
        QTest::addColumn<int>("dugme");
        QTest::newRow("next") << int(DataNavigator::Next);
        QTest::newRow("insert") << int(DataNavigator::Insert);
        QTest::newRow("refresh") << int(DataNavigator::Refresh);
    }
    void aPendingEditIsPostedBeforeMoving()
    {
        QFETCH(int, dugme);
        nav_.press(DataNavigator::Edit);
        ds_.setValue(QStringLiteral("ad"), QStringLiteral("değişti"));
        nav_.press(DataNavigator::Button(dugme));
        // Only the first row changes in storage, which shows the edit was posted before the move.
        QCOMPARE(adlar(), (QStringList{"değişti", "b", "c"}));
        // After Insert the dataset is editing a new blank row; it is cancelled so that row is
        // never written.
        if (ds_.isEditing())
            ds_.cancel();
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("cevap");
        QTest::addColumn<QStringList>("kalan");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{"b", "c"};
        QTest::newRow("no") << int(QMessageBox::No) << QStringList{"a", "b", "c"};
    }
    void deleteAsksFirst()
    {
        QFETCH(int, cevap);
        QFETCH(QStringList, kalan);
        // The answer must be queued before the click, because the click raises the confirmation.
        Dialogs::answerNext(QMessageBox::StandardButton(cevap));
        QTest::mouseClick(nav_.button(DataNavigator::Delete), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Kayıt silinsin mi?"));
        QCOMPARE(adlar(), kalan);
    }

    void aRefusedPostShowsTheErrorAndStaysInEdit()
    {
        ds_.setBeforePost([](Dataset&) { throw std::runtime_error("reddedildi"); });
        nav_.press(DataNavigator::Edit);
        ds_.setValue(QStringLiteral("ad"), QStringLiteral("x"));
        QTest::mouseClick(nav_.button(DataNavigator::Post), Qt::LeftButton);
        // The hook is cleared right after the click, before any check can fail and end the test
        // with a hook that refuses every later post.
        ds_.setBeforePost({});
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QVERIFY(ds_.isEditing());
        // The typed value survives the refused post, and cancelling below leaves the stored rows
        // untouched.
        QCOMPARE(ds_.value(QStringLiteral("ad")).toString(), QStringLiteral("x"));
        ds_.cancel();
        QCOMPARE(adlar(), (QStringList{"a", "b", "c"}));
    }
};

QTEST_MAIN(DataNavigatorTest)
#include "tst_datanavigator.moc"
