#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/serverwaitwindow.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Passes every call on to the window the program installs, and lets the test act at each one as the
// user would in front of the window.
struct Hand : MysqlConnection::WaitObserver {
    explicit Hand(MysqlConnection::WaitObserver* window) : window_(window) { MysqlConnection::setWaitObserver(this); }
    ~Hand() override { MysqlConnection::setWaitObserver(window_); }
    bool waiting(std::chrono::milliseconds elapsed) override
    {
        if (++calls > 1 && atCall)
            atCall(calls);   // the window is up from the first call on
        return window_->waiting(elapsed);
    }
    void finished() override { window_->finished(); }

    MysqlConnection::WaitObserver* window_;
    std::function<void(int)> atCall;
    int calls = 0;
};

// With PELMORA_LAYOUT_SHOTS set to a folder, the screen with the window on it is saved there to look at.
void saveShot(QWidget& window)
{
    const QString folder = qEnvironmentVariable("PELMORA_LAYOUT_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.screen()->grabWindow(0).save(QDir(folder).filePath(QStringLiteral("ServerWaitWindow.png")));
}

ServerWaitWindow* shownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ServerWaitWindow*>(w); window && window->isVisible())
            return window;
    return nullptr;
}
}

// The window a workstation shows while the server runs one of its statements past the bound.
class ServerWaitWindowTest : public QObject {
    Q_OBJECT
private slots:
    void elapsedText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("at once") << 0 << "0:00";
        QTest::newRow("seconds") << 25 << "0:25";
        QTest::newRow("minutes") << 12 * 60 + 3 << "12:03";
        QTest::newRow("hours") << 3600 + 2 * 60 + 3 << "1:02:03";
    }
    void elapsedText()
    {
        QFETCH(int, seconds);
        QTEST(ServerWaitWindow::elapsedText(std::chrono::seconds(seconds)), "text");
    }

    // Shown with the time so far once the bound has passed, modal over the program: other windows'
    // input and timers wait; "Durdur" ends the statement on the server, the user reads that it was
    // stopped, the window goes, what was held back goes on, and the next action works.
    void stopEndsTheStatementAndTheWindowGoes()
    {
        TestDb db(QStringLiteral("bekleme"), TestDb::Content::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        MysqlConnection::Timeouts t;
        t.readSeconds = 1;
        t.recheck = std::chrono::milliseconds(300);
        MysqlConnection::setTimeouts(t);
        const QString conn = QStringLiteral("program");
        QString error;
        QVERIFY2(MysqlConnection::open(conn, db.rootLogin(), &error), qPrintable(error));

        QWidget other;
        auto* typed = new QLineEdit(&other);
        other.show();
        QObject timerOwner;
        int ticks = 0;
        QTimer tick(&timerOwner);
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);

        ServerWait::install();
        Hand hand(MysqlConnection::waitObserver());
        QString label, modality;
        int ticksDuringWait = -1;
        hand.atCall = [&](int call) {
            ServerWaitWindow* window = shownWindow();
            if (!window)
                return;
            if (call == 2) {
                label = window->findChild<QLabel*>(QStringLiteral("beklemeyazisi"))->text();
                modality = window->windowModality() == Qt::ApplicationModal ? QStringLiteral("uygulama") : QString();
                ticks = 0;
                QTest::keyClicks(typed, QStringLiteral("abc"));
            }
            if (call == 5)
                saveShot(*window);   // a window manager has framed and shown it by now
            if (call == 6) {
                ticksDuringWait = ticks;
                QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("durdurButton")), Qt::LeftButton);
            }
        };

        Dataset slow(QStringLiteral("uzun"));
        slow.setConnectionName(conn);
        slow.setSql(QStringLiteral("select sleep(30) as s"));
        QString shown;
        try {
            slow.open();
        } catch (const DbError& e) {
            shown = e.text();
        }
        QCOMPARE(shown, MysqlConnection::stoppedMessage());
        QVERIFY2(label.startsWith(QStringLiteral("Sunucu işlemi sürdürüyor… 0:0")), qPrintable(label));
        QCOMPARE(modality, QStringLiteral("uygulama"));
        QCOMPARE(ticksDuringWait, 0);
        QCOMPARE(typed->text(), QString());
        QVERIFY(!shownWindow());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.processlist where info like 'select sleep(30)%'")).toInt(), 0);

        QTRY_VERIFY(ticks > 0);   // the timer goes on after the wait
        QTest::keyClicks(typed, QStringLiteral("abc"));
        QCOMPARE(typed->text(), QStringLiteral("abc"));
        Dataset next(QStringLiteral("sonraki"));
        next.setConnectionName(conn);
        next.setSql(QStringLiteral("select 1 as bir"));
        next.open();
        QCOMPARE(next.recordCount(), 1);
        MysqlConnection::close(conn);
        MysqlConnection::setTimeouts({});
    }
};

QTEST_MAIN(ServerWaitWindowTest)
#include "tst_serverwaitwindow.moc"
