/*
 * Tests for guarded and runGuarded, which wrap a handler so that an exception ends it and shows
 * exactly one error box captioned Hata through Dialogs; test mode records the box. The cases check
 * which text each kind of failure yields: a DbError's message, a std::exception's what(), a fixed
 * text for Amount overflow and for an out-of-range conversion, and a generic text for anything
 * else. A lock conflict text set with setLockConflictText replaces the message for server codes
 * 1213 and 1205. Guarded lambdas may take fewer arguments than the signal carries.
 */
#include "platform/amount.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"

#include <QPushButton>
#include <QTest>
#include <functional>
#include <limits>
#include <stdexcept>

using Thrower = std::function<void()>;
// Lets QTest data rows carry the throwing function as a column.
Q_DECLARE_METATYPE(Thrower)

namespace {
class Sender : public QObject {
    Q_OBJECT
signals:
    void fired(int number, const QString& text);
};
}

class GuardedTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Dialogs::setTestMode(true);
        Dialogs::reset();
    }

    void failureBecomesOneErrorBoxAndStopsTheHandler_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << Thrower([] { throw DbError(QStringLiteral("Duplicate entry 'ŞÜKRÜ' for key 'kod'")); })
                                      << QStringLiteral("Duplicate entry 'ŞÜKRÜ' for key 'kod'");
        QTest::newRow("std exception") << Thrower([] { throw std::runtime_error("disk dolu"); })
                                       << QStringLiteral("disk dolu");
        const QString tooLarge =
            QStringLiteral("Girilen tutar veya miktarla yapılan hesap çok büyük. Lütfen daha küçük bir değer yazınız.");
        QTest::newRow("arithmetic overflow") << Thrower([] {
                                                 // The largest int64 unit count added to itself
                                                 // cannot be held; the test expects this sum to
                                                 // throw, and the throw is shown with the too-large
                                                 // text.
                                                 const Amount most = Amount::fromUnits(std::numeric_limits<std::int64_t>::max());
                                                 (void)(most + most);
                                             })
                                             << tooLarge;
        // 1e300 lies far outside what int64 units can hold.
        QTest::newRow("conversion out of range") << Thrower([] { (void)Amount::fromDouble(1e300); }) << tooLarge;
        // A thrown QString is not a std::exception, so only the generic text is expected.
        QTest::newRow("anything else") << Thrower([] { throw QStringLiteral("not an exception class"); })
                                       << QStringLiteral("Beklenmeyen bir hata oluştu.");
    }
    void failureBecomesOneErrorBoxAndStopsTheHandler()
    {
        QFETCH(Thrower, thrower);
        QPushButton button;
        bool reachedAfterThrow = false;
        QObject::connect(&button, &QPushButton::clicked, &button, guarded([&] {
            thrower();
            reachedAfterThrow = true;
        }));
        // The click emits clicked synchronously, so the handler has already run, and stopped, when
        // the checks below run.
        QTest::mouseClick(&button, Qt::LeftButton);

        QVERIFY(!reachedAfterThrow);
        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Dialogs::Kind::Error);
        QCOMPARE(shown[0].caption, QStringLiteral("Hata"));
        QTEST(shown[0].text, "message");
    }

    void runGuardedTellsWhetherItCaught()
    {
        int runs = 0;
        QVERIFY(runGuarded([&] { ++runs; }));
        QVERIFY(Dialogs::shown().isEmpty());
        // runGuarded returns false when it caught an exception and true when the callable
        // finished.
        QVERIFY(!runGuarded([&] { ++runs; throw DbError(QStringLiteral("Lock wait timeout exceeded")); }));
        QCOMPARE(runs, 2);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("Lock wait timeout exceeded"));
    }

    // A lock conflict that reaches the boundary is told in the words the program gives, never in the
    // server's English; other server errors keep their own text, and without words given nothing changes.
    void lockConflictIsToldInTheGivenWords_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        const QString server = QStringLiteral("Deadlock found when trying to get lock; try restarting transaction");
        const QString ours = QStringLiteral("Başka bir iş istasyonu aynı kayıtları değiştiriyordu; işlem geri alındı.");
        QTest::newRow("deadlock") << 1213 << ours << ours;
        QTest::newRow("lock wait timeout") << 1205 << ours << ours;
        // Only codes 1213 and 1205 take the given words; 1062, code 0, and an empty given text all
        // keep the server message.
        QTest::newRow("duplicate key") << 1062 << ours << server;
        QTest::newRow("our own refusal") << 0 << ours << server;
        QTest::newRow("no words given") << 1213 << QString() << server;
    }
    void lockConflictIsToldInTheGivenWords()
    {
        QFETCH(int, code);
        QFETCH(QString, given);
        setLockConflictText(given);
        QVERIFY(!runGuarded([&] {
            throw DbError(QStringLiteral("Deadlock found when trying to get lock; try restarting transaction"), code);
        }));
        // Cleared before the checks, so a failing QCOMPARE cannot leave the text set for later
        // tests.
        setLockConflictText(QString());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("Hata"));
        QTEST(Dialogs::shown()[0].text, "shown");
    }

    void handlersReceiveTheSignalsArguments()
    {
        Sender sender;
        int firstOnly = 0;
        QString both;
        // A handler taking only the int gets the first argument; the second handler throws after
        // recording both, and only its throw produces a box.
        QObject::connect(&sender, &Sender::fired, &sender, guarded([&](int n) { firstOnly = n; }));
        QObject::connect(&sender, &Sender::fired, &sender, guarded([&](int n, const QString& text) {
            both = QStringLiteral("%1 %2").arg(n).arg(text);
            throw DbError(text);
        }));
        emit sender.fired(7, QStringLiteral("kayıt kilitli"));

        QCOMPARE(firstOnly, 7);
        QCOMPARE(both, QStringLiteral("7 kayıt kilitli"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("kayıt kilitli"));
    }
};

QTEST_MAIN(GuardedTest)
#include "tst_guarded.moc"
