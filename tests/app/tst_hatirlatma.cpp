/*
 * Tests the reminder and warning pass (ReminderAlerts), the statistics and agenda pages, the
 * reminder form and their wiring into the main window. All tests share one CompanyFixture database
 * created for the whole run. init empties the tables the tests fill and makes a new host widget.
 * Each test inserts rows, builds a pass or page whose clock is fixed through setClock, runs it and
 * reads back alert messages, popup notes, list or table cells, or database columns. mesajlar()
 * reads through pass_, so yeniPass must run first. cleanup frees the pass before its host and
 * fails the test if an answer queued for a question box was never used.
 */
#include "app/agendapage.h"
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/hatirlatmaform.h"
#include "app/reminderalerts.h"
#include "app/statisticspage.h"
#include "app/tdm.h"
#include "platform/alertwindow.h"
#include "platform/datanavigator.h"
#include "platform/dayplanner.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/popupnotifier.h"
#include "platform/transaction.h"
#include "tests/support/companyfixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QWindow>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <memory>

// Reminders, the alert pass, the statistics and the agenda, with "today" given to each.
class HatirlatmaTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Parent widget for a pass's notes; tests that need windows on screen show it.
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<ReminderAlerts> pass_;
    // Counts calls of the current pass's sesCal; yeniPass resets it, so each count covers only
    // that pass.
    int sesler_ = 0;

    CompanyFixture& c() { return *company_; }

    // A pass of its own whose today is that date, and whose sound is counted.
    ReminderAlerts& yeniPass(const QDate& bugun, const QTime& saat = QTime(12, 0))
    {
        // Destroys any previous pass first, so a test that calls yeniPass again starts from a pass
        // with no notes of its own.
        pass_.reset();
        // The pass is built with host_ as parent, then detached so the unique_ptr is its only
        // owner. The pass's notes are still counted among host_'s children later on.
        pass_ = std::make_unique<ReminderAlerts>(host_.get());
        pass_->setParent(nullptr);
        pass_->setClock([bugun, saat] { return QDateTime(bugun, saat); });
        // A short retry interval lets a pass that was put off run again within QTRY's polling
        // time.
        pass_->setRetryInterval(10);
        sesler_ = 0;
        // Replaces the sound with a counter. The tests expect one call from the follow-up step,
        // plus one when the low-stock step has a message or a reminder note pops up.
        pass_->sesCal = [this] { ++sesler_; };
        return *pass_;
    }
    // The alert window keeps messages from earlier runs, so this list covers every run of the
    // current pass.
    QStringList mesajlar() { return pass_->uyariPenceresi()->messages(); }

    int takip(const QString& ad, const QDate& bitis, int ogiptal = 0)
    {
        // Inserts one urunhizmettakip row of type Hizmet and returns its id. The rows below treat
        // ogiptal 1 as cancelled.
        return c().insert(QStringLiteral("urunhizmettakip"), {{"urunhizmetadi", ad}, {"uruntur", "Hizmet"}, {"bitistarih", bitis},
                                                              {"ogiptal", ogiptal}});
    }
    int hatirlatma(const QString& baslik, const QDateTime& bas, const QDateTime& bit, int durum = 0)
    {
        // aciklama is always the title plus " notu", which the note text checks rely on. durum 0
        // is active and 1 passive, as the tests use it.
        return c().insert(QStringLiteral("hatirlatmalar"), {{"baslik", baslik}, {"aciklama", baslik + " notu"}, {"baslangic", bas},
                                                            {"bitis", bit}, {"hatirlatma", durum}});
    }
    static QStringList liste(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    static QStringList satirlar(const QTableWidget* t)
    {
        // Gives each row as its cells joined by '|', with a missing item as empty, so a whole row
        // compares as one string.
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList hucreler;
            for (int k = 0; k < t->columnCount(); ++k)
                hucreler << (t->item(r, k) ? t->item(r, k)->text() : QString());
            out << hucreler.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        // One database serves the whole run. init empties only the listed tables, so no test may
        // depend on the contents of any other table.
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("hatirlatma"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }

    void init()
    {
        Dialogs::reset();
        c().clear({"stokkartlar", "cari", "carihareketler", "urunhizmettakip", "teknikservis", "hatirlatmalar"});
        // A new host per test, so notes left by one test are not counted in the next.
        host_ = std::make_unique<QWidget>();
    }

    void cleanup()
    {
        pass_.reset();
        host_.reset();
        // A queued answer that no question used means a test expected a box that never came.
        QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered");
    }

    void lowStock_data()
    {
        QTest::addColumn<QVariant>("uyari");
        QTest::addColumn<QString>("adet");
        QTest::addColumn<QString>("minseviye");
        QTest::addColumn<QString>("mesaj");
        // adet and minseviye are passed as text. 4.5 is under 5 and is shown as 4,5; "2,5" reads
        // as 2.5, so 2.25 is under it. Equal values ("at its level") give no message.
        QTest::newRow("under its level") << QVariant(1) << "3" << "5" << "Vida Adlı Stok 3 Adet Kalmış ve Min. Seviye Altına Düşmüştür.";
        QTest::newRow("negative stock") << QVariant(1) << "-2" << "0" << "Vida Adlı Stok -2 Adet Kalmış ve Min. Seviye Altına Düşmüştür.";
        QTest::newRow("warning off") << QVariant(0) << "3" << "5" << "";
        // Warning off, given as 0 or as Null, suppresses the message even though the stock is
        // under its level.
        QTest::newRow("warning Null") << QVariant() << "3" << "5" << "";
        QTest::newRow("at its level") << QVariant(1) << "5" << "5" << "";
        // Quantities keep their decimals: half a unit short is short, and is told as it is.
        QTest::newRow("a fraction under its level") << QVariant(1) << "4.5" << "5" << "Vida Adlı Stok 4,5 Adet Kalmış ve Min. Seviye Altına Düşmüştür.";
        QTest::newRow("a fraction over its level") << QVariant(1) << "5.5" << "5" << "";
        QTest::newRow("a level with a decimal comma") << QVariant(1) << "2.25" << "2,5" << "Vida Adlı Stok 2,25 Adet Kalmış ve Min. Seviye Altına Düşmüştür.";
    }

    // Only stocks with the warning on and fewer than their level; the window and the sound come with them.
    void lowStock()
    {
        QFETCH(QVariant, uyari);
        QFETCH(QString, adet);
        QFETCH(QString, minseviye);
        QFETCH(QString, mesaj);
        c().insert(QStringLiteral("stokkartlar"),
                   {{"stok_kodu", "S1"}, {"stok_adi", "Vida"}, {"adet", adet}, {"minseviye", minseviye}, {"stokuyari", uyari}});
        ReminderAlerts& pass = yeniPass(QDate(2024, 3, 5));
        pass.hatirlatmakontrol();
        QCOMPARE(mesajlar(), mesaj.isEmpty() ? QStringList() : QStringList{mesaj});
        // The follow-up step sounds once, rows or not; the window shows only with something to say.
        QCOMPARE(sesler_, mesaj.isEmpty() ? 1 : 2);
        QCOMPARE(pass.uyariPenceresi()->isVisible(), !mesaj.isEmpty());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void birthdays_data()
    {
        QTest::addColumn<QDate>("dogum");
        QTest::addColumn<QDate>("bugun");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("listede");
        // alarm holds only when the month and day equal today's. listede holds when the birthday
        // falls today or up to four days later, with the year ignored and counting across month
        // and year ends: from the last day of April the fourth of May is listed and the fifth is
        // not, and from 30 December the second of January is listed.
        QTest::newRow("born 5 March, on 5 March") << QDate(1985, 3, 5) << QDate(2024, 3, 5) << true << true;
        QTest::newRow("born 5 March, another year") << QDate(1985, 3, 5) << QDate(2031, 3, 5) << true << true;
        QTest::newRow("born 5 March, on 1 March") << QDate(1985, 3, 5) << QDate(2024, 3, 1) << false << true;
        QTest::newRow("born 6 March, on 1 March") << QDate(1985, 3, 6) << QDate(2024, 3, 1) << false << false;
        QTest::newRow("born 5 March, on 6 March") << QDate(1985, 3, 5) << QDate(2024, 3, 6) << false << false;
        QTest::newRow("born in 2003, on 5 March") << QDate(2003, 5, 20) << QDate(2024, 3, 5) << false << false;
        QTest::newRow("born in 2003, on 1 March") << QDate(2003, 5, 20) << QDate(2024, 3, 1) << false << false;
        QTest::newRow("born 30 December, on 3 December") << QDate(1990, 12, 30) << QDate(2024, 12, 3) << false << false;
        QTest::newRow("born 5 October 2001, on 1 January") << QDate(2001, 10, 5) << QDate(2024, 1, 1) << false << false;
        QTest::newRow("born 30 April, on 30 April") << QDate(1975, 4, 30) << QDate(2024, 4, 30) << true << true;
        QTest::newRow("born 4 May, on 30 April") << QDate(1975, 5, 4) << QDate(2024, 4, 30) << false << true;
        QTest::newRow("born 5 May, on 30 April") << QDate(1975, 5, 5) << QDate(2024, 4, 30) << false << false;
        QTest::newRow("born 29 April, on 30 April") << QDate(1975, 4, 29) << QDate(2024, 4, 30) << false << false;
        QTest::newRow("born 2 January, on 30 December") << QDate(1990, 1, 2) << QDate(2024, 12, 30) << false << true;
        // A customer saved without a birth date is nobody's birthday, on no day of the year.
        QTest::newRow("no birth date, on 5 March") << QDate() << QDate(2024, 3, 5) << false << false;
        QTest::newRow("no birth date, on 1 January") << QDate() << QDate(2024, 1, 1) << false << false;
    }

    // Month and day of the birth date, never its year: the alert on the day, the statistics five days ahead.
    void birthdays()
    {
        QFETCH(QDate, dogum);
        QFETCH(QDate, bugun);
        QFETCH(bool, alarm);
        QFETCH(bool, listede);
        c().insert(QStringLiteral("cari"), {{"cari_kodu", "C1"}, {"cari_adi", "Ayşe"}, {"cari_soyadi", "Şahin"},
                                            {"dogumtarihi", dogum.isValid() ? QVariant(dogum) : QVariant(QMetaType::fromType<QDate>())}});
        yeniPass(bugun).hatirlatmakontrol();
        QCOMPARE(mesajlar(), alarm ? QStringList{"Ayşe Şahin isimli müşterimizin bugün doğum günü"} : QStringList());

        QWidget sayfa;
        StatisticsPage istatistik(&sayfa);
        istatistik.setClock([bugun] { return bugun; });
        istatistik.istatistikdoldur(1);
        // The list entry is the full name, '-', then the birth date with its year in dd.MM.yyyy.
        QCOMPARE(liste(istatistik.dogumGunleri()),
                 listede ? QStringList{QStringLiteral("Ayşe Şahin-") + dogum.toString("dd.MM.yyyy")} : QStringList());
    }

    void followUps_data()
    {
        // Across the rows, an alert comes for ends 0, 2 to 5, 13 and 62 days ahead and 2 days
        // past, but not for 6, 63 or 80 days ahead or 10 days past. The number shown has no sign,
        // and cancelled rows give neither alert nor list entry.
        QTest::addColumn<int>("gun");       // end date, days from today
        QTest::addColumn<int>("ogiptal");
        QTest::addColumn<QString>("sayi");  // the number in the alert; empty: no alert
        QTest::addColumn<bool>("listede");
        QTest::newRow("ends today") << 0 << 0 << "0" << true;
        QTest::newRow("ends in 2 days") << 2 << 0 << "2" << true;
        QTest::newRow("ends in 3 days") << 3 << 0 << "3" << true;
        // Inside the window of 3 to 5 days, whatever a loose reading of "between 2 and 3" might suggest.
        QTest::newRow("ends in 4 days") << 4 << 0 << "4" << true;
        QTest::newRow("ends in 5 days") << 5 << 0 << "5" << true;
        QTest::newRow("ends in 6 days") << 6 << 0 << "" << false;
        QTest::newRow("ends in 13 days") << 13 << 0 << "13" << true;
        QTest::newRow("ends in 62 days") << 62 << 0 << "62" << true;
        QTest::newRow("ends in 63 days") << 63 << 0 << "" << false;
        // 80 days ahead is listed without an alert, so the alert window and the list window
        // differ.
        QTest::newRow("ends in 80 days") << 80 << 0 << "" << true;
        QTest::newRow("ended 2 days ago") << -2 << 0 << "2" << true;
        QTest::newRow("ended 10 days ago") << -10 << 0 << "10" << false;
        QTest::newRow("cancelled, ends in 3 days") << 3 << 1 << "" << false;
        QTest::newRow("cancelled, ended 10 days ago") << -10 << 1 << "" << false;
    }

    // The day windows of the alert and of the statistics list, whose last column is today minus the end.
    void followUps()
    {
        QFETCH(int, gun);
        QFETCH(int, ogiptal);
        QFETCH(QString, sayi);
        QFETCH(bool, listede);
        const QDate bugun(2024, 3, 5);
        const QDate bitis = bugun.addDays(gun);
        const int id = takip(QStringLiteral("Bakım"), bitis, ogiptal);
        yeniPass(bugun).hatirlatmakontrol();
        // One sound whether or not this step's message appears, unlike the low-stock rows, where a
        // message adds a second.
        QCOMPARE(sesler_, 1);
        QCOMPARE(pass_->uyariPenceresi()->isVisible(), !sayi.isEmpty());   // no empty "0 / 0" window
        QCOMPARE(mesajlar(), sayi.isEmpty() ? QStringList()
                                           : QStringList{QStringLiteral("Bakım-Hizmet ait hizmet/ürünün süresi ") + sayi
                                                         + QStringLiteral(" Gün Sonra ") + bitis.toString("dd.MM.yyyy")
                                                         + QStringLiteral(" tarihinde sona erecektir.")});

        QWidget sayfa;
        StatisticsPage istatistik(&sayfa);
        istatistik.setClock([bugun] { return bugun; });
        istatistik.istatistikdoldur(2);
        // The last column is -gun, today minus the end: an end 2 days past shows 2, and one 62
        // days ahead shows -62.
        QCOMPARE(satirlar(istatistik.takipListesi()),
                 listede ? QStringList{QStringLiteral("%1|Bakım|Hizmet|%2").arg(id).arg(-gun)} : QStringList());
    }

    // Today's active reminder pops up at every pass of the day; made passive it stops; saved it is back.
    void reminderPopsUpUntilPassive()
    {
        const QDate bugun(2024, 3, 5);
        // Of these four reminders the host ends up holding one note at 08:00, so only this one,
        // active and starting today, pops up at that hour.
        const int id = hatirlatma(QStringLiteral("Toplantı"), QDateTime(bugun, QTime(9, 0)), QDateTime(bugun, QTime(10, 0)));
        hatirlatma(QStringLiteral("Yarın"), QDateTime(bugun.addDays(1), QTime(9, 0)), QDateTime(bugun.addDays(1), QTime(10, 0)));
        hatirlatma(QStringLiteral("Pasif"), QDateTime(bugun, QTime(11, 0)), QDateTime(bugun, QTime(12, 0)), 1);
        hatirlatma(QStringLiteral("Gece yarısını aşan"), QDateTime(bugun, QTime(23, 0)), QDateTime(bugun.addDays(1), QTime(1, 0)));

        // The pass's clock reads 08:00 of the reminder's day, an hour before the reminder starts.
        ReminderAlerts& pass = yeniPass(bugun, QTime(8, 0));
        pass.hatirlatmakontrol();
        PopupNotifier* bildirim = pass.bildirim(id);
        QVERIFY(bildirim && bildirim->isVisible());
        QCOMPARE(bildirim->title(), QStringLiteral("Toplantı"));
        QCOMPARE(bildirim->text(), QStringLiteral("Toplantı notu"));
        QCOMPARE(bildirim->link(), QStringLiteral("1-%1").arg(id));
        // The note height is a fixed 200 pixels; noteTitlesAreWhole relies on it too.
        QCOMPARE(bildirim->height(), 200);
        QCOMPARE(host_->findChildren<PopupNotifier*>().size(), 1);
        QCOMPARE(sesler_, 2);   // the reminder's and the follow-up step's

        bildirim->hide();
        pass.hatirlatmakontrol();   // a later pass the same day: again
        QVERIFY(bildirim->isVisible());
        QCOMPARE(host_->findChildren<PopupNotifier*>().size(), 1);   // the same note, not a second one

        yeniPass(bugun.addDays(1)).hatirlatmakontrol();   // not tomorrow
        // The next day's pass has no note for this reminder.
        QVERIFY(!pass_->bildirim(id));

        // "No" keeps it active.
        ReminderAlerts& bugunku = yeniPass(bugun);
        bugunku.hatirlatmakontrol();
        // answerNext queues the reply to the next question box, which clickLink raises. No leaves
        // hatirlatma at 0.
        Dialogs::answerNext(QMessageBox::No);
        bugunku.bildirim(id)->clickLink();
        QCOMPARE(c().scalar("select hatirlatma from hatirlatmalar where id=:id", {{"id", id}}).toInt(), 0);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("Hatırlatmayı pasife almak istediğinizden emin misiniz? "));
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("Hatırlatma Uyarı"));

        Dialogs::answerNext(QMessageBox::Yes);
        bugunku.bildirim(id)->clickLink();
        QCOMPARE(c().scalar("select hatirlatma from hatirlatmalar where id=:id", {{"id", id}}).toInt(), 1);
        // Yes writes hatirlatma 1 and hides the note, and a later pass that day does not show it
        // again.
        QVERIFY(!bugunku.bildirim(id)->isVisible());
        bugunku.hatirlatmakontrol();
        QVERIFY(!bugunku.bildirim(id)->isVisible());

        // Editing and saving it in the reminder form makes it active again.
        Thatirlatmaform form;
        form.show();
        // The form works on dm->hatirlatmaquery, so locating the id there selects the row to be
        // edited.
        QVERIFY(dm->hatirlatmaquery.locate(QStringLiteral("id"), id));
        retype(control<QLineEdit>(form, "baslikEdit"), QStringLiteral("Toplantı ertelendi"));
        control<DataNavigator>(form, "DBNavigator1")->press(DataNavigator::Post);
        // Posting the edit writes hatirlatma back to 0, and the next pass shows the note under its
        // new title.
        QCOMPARE(c().scalar("select hatirlatma from hatirlatmalar where id=:id", {{"id", id}}).toInt(), 0);
        bugunku.hatirlatmakontrol();
        QVERIFY(bugunku.bildirim(id)->isVisible());
        QCOMPARE(bugunku.bildirim(id)->title(), QStringLiteral("Toplantı ertelendi"));
    }

    // Messages of every pass stay; the window steps through them and hides by itself or when closed.
    void alertWindowAccumulates()
    {
        // adet 1 is under minseviye 4 with the warning on, so each pass adds one low-stock
        // message.
        c().insert(QStringLiteral("stokkartlar"), {{"stok_kodu", "S1"}, {"stok_adi", "Vida"}, {"adet", 1}, {"minseviye", "4"}, {"stokuyari", 1}});
        ReminderAlerts& pass = yeniPass(QDate(2024, 3, 5));
        AlertWindow* pencere = pass.uyariPenceresi();
        pass.hatirlatmakontrol();
        QCOMPARE(pencere->positionText(), QStringLiteral("1 / 1"));
        // Renaming the stock makes the second pass's message distinguishable from the first.
        c().exec("update stokkartlar set stok_adi='Somun'");
        pass.hatirlatmakontrol();
        QCOMPARE(pencere->messages().size(), 2);
        // The window moves to the newest message, position 2 of 2; prior steps back to the first.
        QCOMPARE(pencere->positionText(), QStringLiteral("2 / 2"));
        QVERIFY(pencere->currentText().startsWith(QStringLiteral("Somun Adlı Stok")));
        pencere->prior();
        QCOMPARE(pencere->positionText(), QStringLiteral("1 / 2"));
        QVERIFY(pencere->currentText().startsWith(QStringLiteral("Vida Adlı Stok")));

        // With a 20 ms hide delay the window hides by itself, which QTRY waits for, while the
        // message stays kept.
        pencere->setHideDelay(20);
        pass.hatirlatmakontrol();
        QVERIFY(pencere->isVisible());
        QTRY_VERIFY(!pencere->isVisible());
        QCOMPARE(pencere->messages().size(), 3);

        pass.hatirlatmakontrol();
        QVERIFY(pencere->isVisible());
        QTest::mouseClick(control<QPushButton>(*pencere, "alertClose"), Qt::LeftButton);
        QVERIFY(!pencere->isVisible());
    }

    // A note and the alert window shown at login close at once when asked while a form is open, whoever
    // owns the form and however many are open: under a modal form a window that does not belong to it
    // ignores the mouse, so the clicks go through the window system as a user's do.
    void notesCloseAtOnceUnderForms_data()
    {
        // kind 0 gives the outer form host_ as owner, kind 1 no owner, and kind 2 also opens a
        // modal form from the outer one.
        QTest::addColumn<int>("kind");
        QTest::newRow("a form of the main window") << 0;
        QTest::newRow("a form without an owner") << 1;
        QTest::newRow("a form opened from a form") << 2;
    }

    void notesCloseAtOnceUnderForms()
    {
        QFETCH(int, kind);
        const QDate bugun(2024, 3, 5);
        const int id = hatirlatma(QStringLiteral("Toplantı"), QDateTime(bugun, QTime(9, 0)), QDateTime(bugun, QTime(10, 0)));
        c().insert(QStringLiteral("stokkartlar"), {{"stok_kodu", "S1"}, {"stok_adi", "Vida"}, {"adet", 1}, {"minseviye", "4"}, {"stokuyari", 1}});
        host_->show();
        ReminderAlerts& pass = yeniPass(bugun, QTime(8, 0));
        // The start-up run shows both the reminder's note and the low-stock alert window here.
        pass.baslangictaCalistir();
        PopupNotifier* not_ = pass.bildirim(id);
        AlertWindow* pencere = pass.uyariPenceresi();
        QVERIFY(not_ && not_->isVisible() && pencere->isVisible());

        // Clicks at the button's centre through the window handle, so the press goes through the
        // window system and meets modal blocking as a user's click would.
        const auto kapat = [](QWidget* w, const char* dugme) {
            auto* b = control<QPushButton>(*w, dugme);
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, b->mapTo(w, b->rect().center()));
        };
        QStringList acikKalan;   // what a click left open, and when
        // Reopens both windows, clicks both close buttons and records, under the given name,
        // whichever stayed visible.
        const auto dene = [&](const QString& ne) {
            not_->popup();
            pencere->showAlert();
            kapat(not_, "popupClose");
            kapat(pencere, "alertClose");
            if (not_->isVisible())
                acikKalan << ne + QStringLiteral(": note");
            if (pencere->isVisible())
                acikKalan << ne + QStringLiteral(": alert window");
        };

        // The inner form is always a child of the outer one and is used only for kind 2.
        QDialog dis(kind == 1 ? nullptr : host_.get());
        dis.setModal(true);
        QDialog ic(&dis);
        ic.setModal(true);
        // exec() blocks, so the clicks run from a zero-delay timer inside the form's own event
        // loop. For kind 2 the timer nests a second modal exec and tries again once it has closed.
        QTimer::singleShot(0, &dis, [&] {
            if (kind == 2) {
                QTimer::singleShot(0, &ic, [&] {
                    dene(QStringLiteral("inner form"));
                    ic.accept();
                });
                ic.exec();
                QTest::qWait(1);   // the inner form has left
                dene(QStringLiteral("back in the outer form"));
            } else {
                dene(QStringLiteral("form"));
            }
            dis.accept();
        });
        dis.exec();
        // A last try after every form has closed.
        dene(QStringLiteral("no form"));
        QCOMPARE(acikKalan, QStringList());
    }

    // A note's title is read whole however long it is, and its text can be read to the end.
    void noteTitlesAreWhole_data()
    {
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QString>("aciklama");
        QTest::newRow("short") << "Toplantı" << "Saat 10'da";
        QTest::newRow("name in parentheses") << "Müşteri araması (Şükrü Öğütçüoğlu, 2. taksit günü)" << "Aranacak";
        // The longest title is 22 characters times 11, less the trailing space: 241, within the
        // 255 checked below.
        QTest::newRow("the longest title") << QStringLiteral("Çağrı İçin Hatırlatma ").repeated(11).trimmed()
                                         << QStringLiteral("Uzun açıklama satırı. ").repeated(40);
    }

    void noteTitlesAreWhole()
    {
        QFETCH(QString, baslik);
        QFETCH(QString, aciklama);
        QVERIFY(baslik.size() <= 255);
        const QDate bugun(2024, 3, 5);
        const int id = c().insert(QStringLiteral("hatirlatmalar"), {{"baslik", baslik}, {"aciklama", aciklama},
                                                                    {"baslangic", QDateTime(bugun, QTime(9, 0))},
                                                                    {"bitis", QDateTime(bugun, QTime(10, 0))}, {"hatirlatma", 0}});
        ReminderAlerts& pass = yeniPass(bugun, QTime(8, 0));
        pass.hatirlatmakontrol();
        PopupNotifier* not_ = pass.bildirim(id);
        QVERIFY(not_ && not_->isVisible());
        QCOMPARE(not_->height(), 200);
        QCOMPARE(not_->title(), baslik);

        // Lays the text out word-wrapped at the label's content width with unbounded height. The
        // label passes only if the needed box fits its content rect in both width and height.
        const auto sigar = [](const QLabel* l) {
            const QRect gereken = l->fontMetrics().boundingRect(QRect(0, 0, l->contentsRect().width(), 100000),
                                                                 Qt::TextWordWrap, l->text());
            return gereken.width() <= l->contentsRect().width() && gereken.height() <= l->contentsRect().height();
        };
        const auto* baslikEtiketi = control<QLabel>(*not_, "popupTitle");
        QVERIFY2(sigar(baslikEtiketi), qPrintable(QStringLiteral("title cut at %1x%2").arg(baslikEtiketi->width()).arg(baslikEtiketi->height())));
        // The title label ends inside the 200-pixel note.
        QVERIFY(baslikEtiketi->geometry().bottom() < not_->height());
        // The text's label is as tall as its text; what the note cannot hold scrolls.
        QVERIFY(sigar(control<QLabel>(*not_, "popupText")));
    }

    // A job without its customer link gets it from the code, or 0 when no customer has that code; once.
    void serviceJobsGetTheirCustomer()
    {
        // Both the customer code and the second job's cari contain quote characters. The expected
        // links show they are compared as whole values: the first job finds Ali, and the second
        // finds no customer and gets 0.
        const int ali = c().insert(QStringLiteral("cari"), {{"cari_kodu", "C'1"}, {"cari_adi", "Ali"}, {"cari_soyadi", "Veli"}});
        const int bilinen = c().insert(QStringLiteral("teknikservis"), {{"cari", "C'1"}});
        const int bilinmeyen = c().insert(QStringLiteral("teknikservis"), {{"cari", "\" or 1=1 or \""}});
        // bagli already has ckodu 77 and keeps it, so the message counts only two updated jobs.
        const int bagli = c().insert(QStringLiteral("teknikservis"), {{"cari", "C'1"}, {"ckodu", 77}});

        ReminderAlerts& pass = yeniPass(QDate(2024, 3, 5));
        pass.hatirlatmakontrol();
        const auto ckodu = [&](int id) { return c().scalar("select ckodu from teknikservis where id=:id", {{"id", id}}); };
        QCOMPARE(ckodu(bilinen).toInt(), ali);
        // A code with no customer stores 0, not null.
        QCOMPARE(ckodu(bilinmeyen).isNull(), false);
        QCOMPARE(ckodu(bilinmeyen).toInt(), 0);
        QCOMPARE(ckodu(bagli).toInt(), 77);
        QCOMPARE(mesajlar(), QStringList{"2 Adet Teknik Servis Kaydı Güncellendi"});
        // cariidbul matches the whole code, so "C" finds no customer and gives 0.
        QCOMPARE(pass.cariidbul(QStringLiteral("C'1")), qint64(ali));
        QCOMPARE(pass.cariidbul(QStringLiteral("C")), qint64(0));

        pass.hatirlatmakontrol();   // nothing left to link
        QCOMPARE(mesajlar(), QStringList{"2 Adet Teknik Servis Kaydı Güncellendi"});
    }

    // Balances of the customers with movements that are not deleted, newest customer first.
    void statisticsOfASmallShop()
    {
        const auto cari = [&](const char* kod, const char* ad, int silindi) {
            return c().insert(QStringLiteral("cari"), {{"cari_kodu", kod}, {"cari_adi", ad}, {"cari_soyadi", "Kaya"}, {"silindi", silindi}});
        };
        const auto hareket = [&](int cariId, const char* borc, const char* alacak) {
            c().insert(QStringLiteral("carihareketler"), {{"cari", cariId}, {"borc", borc}, {"alacak", alacak}});
        };
        // C3 is deleted and C4 has no movements, so neither is listed. The balance is borc minus
        // alacak: Ali 1250.50 - 250.25 = 1000.25 and Veli 0 - 1000 = -1000. Both are shown with
        // '.' for thousands and ',' for decimals.
        const int ali = cari("C1", "Ali", 0), veli = cari("C2", "Veli", 0), silinen = cari("C3", "Eski", 1);
        cari("C4", "Hareketsiz", 0);
        hareket(ali, "1250.50", "0");
        hareket(ali, "0", "250.25");
        hareket(veli, "0", "1000");
        hareket(silinen, "500", "0");

        QWidget sayfa;
        StatisticsPage istatistik(&sayfa);
        istatistik.istatistikdoldur(3);
        QCOMPARE(satirlar(istatistik.cariListesi()),
                 (QStringList{QStringLiteral("%1|Veli Kaya|-1.000,00").arg(veli), QStringLiteral("%1|Ali Kaya|1.000,25").arg(ali)}));
        QCOMPARE(istatistik.cariListesi()->horizontalHeaderItem(1)->text(), QStringLiteral("CARİ AD SOYAD"));
    }

    // Under an open form the pass runs at once, its windows answering over the form; it waits while a
    // transaction is open or a box waits for an answer, and runs once that is over.
    void runsUnderFormsWaitsForTransactionsAndBoxes()
    {
        c().insert(QStringLiteral("stokkartlar"), {{"stok_kodu", "S1"}, {"stok_adi", "Vida"}, {"adet", 1}, {"minseviye", "4"}, {"stokuyari", 1}});
        ReminderAlerts& pass = yeniPass(QDate(2024, 3, 5));
        host_->show();

        QDialog form(host_.get());
        form.setModal(true);
        bool formdaErtelendi = true;
        QStringList formdaMesajlar;
        QWindow* sahip = nullptr;
        QTimer::singleShot(0, &form, [&] {
            runGuarded([&] { pass.hatirlatmakontrol(); });   // Timer2's tick under the form
            formdaErtelendi = pass.ertelendi();
            formdaMesajlar = mesajlar();
            // The alert window's transient parent is the open form's window, which keeps it above
            // the modal form.
            sahip = pass.uyariPenceresi()->windowHandle()->transientParent();
            form.accept();
        });
        form.exec();
        QVERIFY(!formdaErtelendi);
        QCOMPARE(formdaMesajlar.size(), 1);
        QCOMPARE(sahip, form.windowHandle());

        {
            // While the Transaction on Tdm::MyConnection1 lives, the pass is put off and adds no
            // message. When the transaction ends at the close of the block, the retry runs the
            // pass within QTRY's wait.
            Transaction t(Tdm::MyConnection1);
            pass.hatirlatmakontrol();
            QVERIFY(pass.ertelendi());
            QCOMPARE(mesajlar().size(), 1);
        }
        QTRY_VERIFY(!pass.ertelendi());
        QCOMPARE(mesajlar().size(), 2);

        // A real box on the screen: the tick waits until it is answered.
        Dialogs::setTestMode(false);
        bool kutudaErtelendi = false;
        QTimer::singleShot(0, host_.get(), [&] {
            pass.hatirlatmakontrol();
            kutudaErtelendi = pass.ertelendi() && mesajlar().size() == 2;
            if (auto* kutu = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                kutu->button(QMessageBox::Ok)->click();
        });
        Dialogs::message(QStringLiteral("Kayıt Başarıyla Silindi."));
        // Test mode is switched back on for the remaining checks and for later tests.
        Dialogs::setTestMode(true);
        QVERIFY(kutudaErtelendi);
        QTRY_VERIFY(!pass.ertelendi());
        QCOMPARE(mesajlar().size(), 3);
    }

    // A failing statement ends its own step only and is reported once, not at every tick.
    void failingStatementReportedOnce()
    {
        c().insert(QStringLiteral("stokkartlar"), {{"stok_kodu", "S1"}, {"stok_adi", "Vida"}, {"adet", 1}, {"minseviye", "4"}, {"stokuyari", 1}});
        // With the table renamed, the follow-up step's statement fails. It is renamed away again
        // before the second pass, so both passes meet the same failure.
        c().exec("alter table urunhizmettakip rename to urunhizmettakip_yok");
        ReminderAlerts& pass = yeniPass(QDate(2024, 3, 5));
        pass.hatirlatmakontrol();
        c().exec("alter table urunhizmettakip_yok rename to urunhizmettakip");
        c().exec("alter table urunhizmettakip rename to urunhizmettakip_yok");   // still away at the next tick
        pass.hatirlatmakontrol();
        c().exec("alter table urunhizmettakip_yok rename to urunhizmettakip");

        QCOMPARE(mesajlar().size(), 2);   // the low-stock step ran both times
        // Two failing passes, one box.
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().first().text.startsWith(QStringLiteral("Hatırlatma ve uyarı kontrolü yapılamadı:")));
        // The failure does not leave the pass put off.
        QVERIFY(!pass.ertelendi());
    }

    // Start and end come from the pickers into their read-only boxes; a saved reminder is active.
    void reminderForm()
    {
        // The reminder form is registered under its class name.
        QVERIFY(FormRegistry::instance().has(QStringLiteral("Thatirlatmaform")));
        Thatirlatmaform form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Hatırlatma Modülü"));
        QCOMPARE(control<QTabWidget>(form, "cxPageControl1")->tabText(0), QStringLiteral("Hatırlatma Sistemi"));
        auto* grid = control<QTableView>(form, "DBGrid1");
        QStringList basliklar;
        for (int k = 0; k < grid->model()->columnCount(); ++k)
            basliklar << grid->model()->headerData(k, Qt::Horizontal).toString();
        QCOMPARE(basliklar, (QStringList{"BAŞLIK", "Başlangıç", "Bitiş", "Durum"}));
        // Both date pickers start at today's date, and setting them that way leaves the dataset
        // out of edit mode.
        for (const char* ad : {"baslangicTarih", "bitisTarih"})
            QCOMPARE(control<QDateEdit>(form, ad)->date(), QDate::currentDate());
        QVERIFY(!dm->hatirlatmaquery.isEditing());   // setting the pickers to now wrote nothing

        // Clicking the read-only start box only shows the hint to pick the date and time on the
        // right.
        QTest::mouseClick(control<QLineEdit>(form, "baslangicEdit"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"Lütfen Sağ Taraftan Tarih ve Saat Seçiniz"});

        auto* nav = control<DataNavigator>(form, "DBNavigator1");
        nav->press(DataNavigator::Insert);
        typeText(control<QLineEdit>(form, "baslikEdit"), QStringLiteral("Ödeme günü"));
        control<QDateEdit>(form, "baslangicTarih")->setDate(QDate(2024, 3, 5));
        control<QTimeEdit>(form, "baslangicSaat")->setTime(QTime(9, 30, 15));
        control<QDateEdit>(form, "bitisTarih")->setDate(QDate(2024, 3, 5));
        control<QTimeEdit>(form, "bitisSaat")->setTime(QTime(10, 0, 0));
        // The boxes show dd.MM.yyyy HH:mm:ss with the seconds kept. The row is stored as
        // yyyy-MM-dd HH:mm:ss with hatirlatma 0.
        QCOMPARE(control<QLineEdit>(form, "baslangicEdit")->text(), QStringLiteral("05.03.2024 09:30:15"));
        QCOMPARE(control<QLineEdit>(form, "bitisEdit")->text(), QStringLiteral("05.03.2024 10:00:00"));
        nav->press(DataNavigator::Post);
        QCOMPARE(c().scalar("select concat_ws('|', baslik, baslangic, bitis, hatirlatma) from hatirlatmalar").toString(),
                 QStringLiteral("Ödeme günü|2024-03-05 09:30:15|2024-03-05 10:00:00|0"));

        // Saved without touching the pickers: the dates they show, not empty ones.
        control<QDateEdit>(form, "bitisTarih")->setDate(QDate(2024, 3, 6));
        // Insert fills both boxes from what the pickers show: the start as before, and the end
        // with the new date and the earlier time.
        nav->press(DataNavigator::Insert);
        QCOMPARE(control<QLineEdit>(form, "baslangicEdit")->text(), QStringLiteral("05.03.2024 09:30:15"));
        QCOMPARE(control<QLineEdit>(form, "bitisEdit")->text(), QStringLiteral("06.03.2024 10:00:00"));
        typeText(control<QLineEdit>(form, "baslikEdit"), QStringLiteral("Kendiliğinden"));
        nav->press(DataNavigator::Post);
        QCOMPARE(c().scalar("select concat_ws('|', baslangic, bitis) from hatirlatmalar where baslik='Kendiliğinden'").toString(),
                 QStringLiteral("2024-03-05 09:30:15|2024-03-06 10:00:00"));

        // Escape in the title box closes the form.
        QTest::keyClick(control<QLineEdit>(form, "baslikEdit"), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    // Five days from the first day, hours of the items; next, previous and the calendar move the days.
    void agenda()
    {
        const QDate bugun(2024, 3, 5);
        // Tamir runs from 9 to 11, so it appears at hours 9 and 10 but not 11. An item occupies
        // each hour from its start up to the hour its end falls in, without including that hour.
        const int a = hatirlatma(QStringLiteral("Tamir"), QDateTime(bugun, QTime(9, 0)), QDateTime(bugun, QTime(11, 0)));
        hatirlatma(QStringLiteral("Teslim"), QDateTime(bugun.addDays(4), QTime(14, 0)), QDateTime(bugun.addDays(4), QTime(14, 30)));
        hatirlatma(QStringLiteral("Sonraki"), QDateTime(bugun.addDays(5), QTime(8, 0)), QDateTime(bugun.addDays(5), QTime(9, 0)));
        // Önceki is passive and dated the day before the first shown day; it appears once the days
        // move back.
        hatirlatma(QStringLiteral("Önceki"), QDateTime(bugun.addDays(-1), QTime(8, 0)), QDateTime(bugun.addDays(-1), QTime(9, 0)), 1);
        // Start and end the same minute, late in the day: its own hour, not the next day's first.
        hatirlatma(QStringLiteral("Gece"), QDateTime(bugun.addDays(1), QTime(23, 30)), QDateTime(bugun.addDays(1), QTime(23, 30)));

        QWidget sayfa;
        QCalendarWidget* takvim = new QCalendarWidget(&sayfa);
        AgendaPage ajanda(&sayfa, takvim);
        ajanda.setClock([bugun] { return bugun; });
        ajanda.goster();
        DayPlanner* p = ajanda.planlayici();
        // The first caption is empty, followed by the five days from today in dd/MM/yyyy.
        QCOMPARE(p->headerCaptions(),
                 (QStringList{"", "05/03/2024", "06/03/2024", "07/03/2024", "08/03/2024", "09/03/2024"}));
        QCOMPARE(takvim->selectedDate(), bugun);
        QCOMPARE(p->subjectsAt(0, 9), QStringList{"Tamir"});
        QCOMPARE(p->subjectsAt(0, 10), QStringList{"Tamir"});
        QCOMPARE(p->subjectsAt(0, 11), QStringList());
        QCOMPARE(p->subjectsAt(4, 14), QStringList{"Teslim"});
        QCOMPARE(p->subjectsAt(1, 23), QStringList{"Gece"});
        QCOMPARE(p->subjectsAt(2, 0), QStringList());
        QCOMPARE(p->subjectsAt(1, 22), QStringList());
        // Three items fall in the five days: Sonraki lies on the sixth day and Önceki before the
        // first.
        QCOMPARE(p->items().size(), 3);

        // Several reminders of one hour, and a long subject: each on its own line, the row as tall as they are.
        hatirlatma(QStringLiteral("Kargo teslimi (Yurtiçi, 3 koli)"), QDateTime(bugun, QTime(15, 30)), QDateTime(bugun, QTime(15, 45)));
        hatirlatma(QStringLiteral("Ahmet Bey'i ara"), QDateTime(bugun, QTime(15, 0)), QDateTime(bugun, QTime(15, 20)));
        hatirlatma(QStringLiteral("Tedarikçiyle fiyat görüşmesi ve sipariş listesinin son kez gözden geçirilmesi"),
                   QDateTime(bugun, QTime(15, 10)), QDateTime(bugun, QTime(15, 50)));
        ajanda.goster();
        // Items of one hour are ordered by start time (15:00, 15:10, 15:30), not by insertion
        // order.
        QCOMPARE(p->subjectsAt(0, 15), (QStringList{"Ahmet Bey'i ara", "Tedarikçiyle fiyat görüşmesi ve sipariş listesinin son kez gözden geçirilmesi",
                                                    "Kargo teslimi (Yurtiçi, 3 koli)"}));
        const auto* tablo = control<QTableWidget>(*p, "plannerGrid");
        // The cell puts each item on its own line as HH:mm followed by the subject.
        QCOMPARE(tablo->item(15, 0)->text().split(QLatin1Char('\n')),
                 (QStringList{"15:00 Ahmet Bey'i ara", "15:10 Tedarikçiyle fiyat görüşmesi ve sipariş listesinin son kez gözden geçirilmesi",
                              "15:30 Kargo teslimi (Yurtiçi, 3 koli)"}));
        // Collects every non-empty cell whose word-wrapped text, laid out in the column width less
        // 8 pixels, needs more than the row's height or more than that width. An empty result
        // means every cell reads whole.
        const auto okunur = [&] {
            QStringList kesik;
            for (int h = 0; h < tablo->rowCount(); ++h)
                for (int d = 0; d < tablo->columnCount(); ++d) {
                    const QTableWidgetItem* hucre = tablo->item(h, d);
                    if (!hucre || hucre->text().isEmpty())
                        continue;
                    const int en = tablo->columnWidth(d) - 8;   // the cell's text margins
                    const QRect gereken = tablo->fontMetrics().boundingRect(QRect(0, 0, en, 100000), Qt::TextWordWrap, hucre->text());
                    if (gereken.height() > tablo->rowHeight(h) || gereken.width() > en)
                        kesik << hucre->text();
                }
            return kesik;
        };
        QCOMPARE(okunur(), QStringList());

        QSignalSpy tiklanan(p, &DayPlanner::itemClicked);
        // Clicking Tamir's cell emits itemClicked with its id, and the clicked day's column widens
        // to zoomWidth.
        p->clickItem(0, 9);
        QCOMPARE(tiklanan.size(), 1);
        QCOMPARE(tiklanan.first().first().toInt(), a);
        QCOMPARE(p->columnWidth(0), p->zoomWidth());
        QCOMPARE(okunur(), QStringList());   // the wider column, rows fitted again

        // next moves five days ahead and takes the calendar with it; the two prior calls then go
        // back ten days, across the month end.
        p->next();
        QCOMPARE(p->headerCaptions().value(1), QStringLiteral("10/03/2024"));
        QCOMPARE(takvim->selectedDate(), QDate(2024, 3, 10));
        QCOMPARE(p->subjectsAt(0, 8), QStringList{"Sonraki"});
        p->prior();
        p->prior();
        QCOMPARE(p->headerCaptions().value(1), QStringLiteral("29/02/2024"));
        QCOMPARE(p->subjectsAt(0, 8), QStringList());
        QCOMPARE(p->subjectsAt(5 - 1, 8), QStringList{"Önceki"});   // 4 March, passive or not

        // A calendar click starts the five days at the clicked date.
        emit takvim->clicked(QDate(2024, 3, 9));
        QCOMPARE(p->headerCaptions().value(1), QStringLiteral("09/03/2024"));
        QCOMPARE(p->subjectsAt(0, 14), QStringList{"Teslim"});
        QCOMPARE(p->subjectsAt(1, 8), QStringList{"Sonraki"});
    }

    // The main window builds the pages, fills them when shown, runs the pass on its timer and opens the form.
    void mainWindowWiring()
    {
        // The customer is born exactly thirty years before today, so the alert and the birthday
        // list include them on whatever day the test runs.
        c().insert(QStringLiteral("cari"), {{"cari_kodu", "C1"}, {"cari_adi", "Ali"}, {"cari_soyadi", "Veli"}, {"dogumtarihi", QDate::currentDate().addYears(-30)}});
        Tanaekranform main;
        // Timer2 ticks only every 1000000 ms, so the test calls hatirlatmakontrol directly instead
        // of waiting.
        QCOMPARE(main.findChild<QTimer*>(QStringLiteral("Timer2"))->interval(), 1000000);
        auto* sayfalar = control<QTabWidget>(main, "anasayfalar");
        // Switching to a page fills it: the statistics page lists the birthday, and the agenda
        // starts at today.
        sayfalar->setCurrentWidget(control<QWidget>(main, "istatistiklerPage"));
        QCOMPARE(main.istatistikler()->dogumGunleri()->count(), 1);
        sayfalar->setCurrentWidget(control<QWidget>(main, "ajandaPage"));
        QCOMPARE(main.ajanda()->planlayici()->headerCaptions().value(1), QDate::currentDate().toString("dd/MM/yyyy"));

        // Silences the main window's own pass before running it.
        main.hatirlatma()->sesCal = [] {};
        main.hatirlatmakontrol();
        QCOMPARE(main.hatirlatma()->uyariPenceresi()->messages(), QStringList{"Ali Veli isimli müşterimizin bugün doğum günü"});

        QString acilan;
        // The modal handler stands in for showing the form: it records the title and rejects, so
        // the button press returns at once. The handler is cleared right after so it does not
        // reach later code.
        Dialogs::setModalHandler([&](QDialog& form) {
            acilan = form.windowTitle();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(control<QToolButton>(main, "hatirlaticiButton"), Qt::LeftButton);
        Dialogs::setModalHandler({});
        QCOMPARE(acilan, QStringLiteral("Hatırlatma Modülü"));
    }
};

QTEST_MAIN(HatirlatmaTest)
#include "tst_hatirlatma.moc"
