/*
 * Checks the main window's reminder alert pass against one stock card that sits below its minimum
 * level. The start-up pass shows one message. A hand-fired Timer2 tick adds a second. A tick fired
 * while the reminder form is open adds a third at once. The sound hook and the retry interval are
 * replaced so that the manual ticks finish quickly and quietly.
 */
#include "app/anaekranform.h"
#include "app/reminderalerts.h"
#include "platform/alertwindow.h"
#include "platform/dialogs.h"
#include "tests/support/mainwindowfixture.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

// The main window's alert pass: once in the start-up, then on Timer2, also while a form is open.
class HatirlatmaBaslangicTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx_;

private slots:
    void initTestCase()
    {
        // Test mode goes on before the fixture builds the window, so the modal reminder form
        // opened later reaches the handler set with setModalHandler.
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<MainWindowFixture>(QStringLiteral("hatirlatmabaslangic"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
    }

    void startUpAndTimer()
    {
        fx_->quiet();
        // The count of 2 is under the minimum of 5 and stokuyari is set, so the pass reports this
        // card. The name and count appear in the expected message below.
        fx_->db().exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, adet, minseviye, stokuyari) "
                                      "values ('S1', 'Vida', 2, '5', 1)"));
        auto window = fx_->start(fx_->adminId());
        ReminderAlerts* pass = window->hatirlatma();
        AlertWindow* uyari = pass->uyariPenceresi();
        const QString mesaj = QStringLiteral("Vida Adlı Stok 2 Adet Kalmış ve Min. Seviye Altına Düşmüştür.");
        QCOMPARE(uyari->messages(), QStringList{mesaj});
        QVERIFY(uyari->isVisible());

        auto* timer2 = window->findChild<QTimer*>(QStringLiteral("Timer2"));
        QVERIFY(timer2->isActive());
        // An interval of 1000000 ms is about 16.7 minutes, so the real timer never fires during
        // the test and every tick is emitted by hand.
        QCOMPARE(timer2->interval(), 1000000);
        pass->sesCal = [] {};
        pass->setRetryInterval(10);
        // A direct connection runs the pass before the next line. The card is still below its
        // minimum, so the same message is appended again.
        QMetaObject::invokeMethod(timer2, "timeout", Qt::DirectConnection);
        QCOMPARE(uyari->messages(), (QStringList{mesaj, mesaj}));

        // A tick while the reminder form is open runs at once: forms are modal, alerts must not wait for them.
        bool calisti = false;
        Dialogs::setModalHandler([&](QDialog& form) {
            QMetaObject::invokeMethod(timer2, "timeout", Qt::DirectConnection);
            // The check runs inside the handler because the form is open only there. Three
            // messages means the start-up pass, the first tick and this tick, with nothing
            // postponed.
            calisti = !pass->ertelendi() && uyari->messages().size() == 3;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("hatirlaticiButton")), Qt::LeftButton);
        // Clearing the handler keeps later modal forms from calling a lambda that holds references
        // to this function's locals.
        Dialogs::setModalHandler({});
        QVERIFY(calisti);
    }
};

QTEST_MAIN(HatirlatmaBaslangicTest)
#include "tst_hatirlatmabaslangic.moc"
