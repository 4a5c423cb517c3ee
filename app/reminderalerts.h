#pragma once

#include "platform/dataset.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class AlertWindow;
class PopupNotifier;
class QWidget;

// The alert pass of the main window: low stock, today's birthdays, today's active reminders (as
// pop-ups), follow-ups that run out soon or ran out, and service jobs still without their customer
// link. Messages go to the alert window, which keeps them for the whole run.
//
// The pass runs on datasets of its own, so it never replaces the statement of a dataset another
// screen is reading, and it runs while forms are open (every form is modal, and a user may work in
// one all day). It waits only while a transaction is open (its statements would join a posting's),
// while a box or picker waits for an answer, while a menu is open or while a pass runs, and runs once
// that is over. A failing statement ends its step, not the pass, and is reported once.
class ReminderAlerts : public QObject {
    Q_OBJECT
public:
    // `host` is the window the alerts belong to; the alert window and the pop-ups are its children.
    explicit ReminderAlerts(QWidget* host);
    ~ReminderAlerts() override;

    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setRetryInterval(int ms) { retry_.setInterval(ms); }

    // Runs the pass now, or later when the program is busy (ertelendi() is then true).
    void hatirlatmakontrol();
    bool ertelendi() const { return ertelendi_; }
    // The start-up's pass: it runs at once, whatever is open.
    void baslangictaCalistir();

    // The id of the customer with that code, 0 when there is none.
    qint64 cariidbul(const QString& kod);

    // The pop-up's link "<kind>-<id>": kind 1 asks to make the reminder passive.
    void popupLinkClick(const QString& link);

    AlertWindow* uyariPenceresi() const { return uyari_; }
    PopupNotifier* bildirim(qint64 hatirlatmaId) const;   // nullptr when that reminder never popped up
    // Plays "ses.wav" from the program folder without waiting; replaceable so tests can count.
    std::function<void()> sesCal;

private:
    bool mesgul() const;
    void calistir();
    void dusukStok();
    void dogumGunleri(const QDate& bugun);
    void hatirlatmalar(const QDate& bugun);
    void takipler(const QDate& bugun);
    void servisler();
    void popupGoster(qint64 id, const QString& baslik, const QString& aciklama);

    QWidget* host_;
    Clock clock_;
    bool calisiyor_ = false;
    bool ertelendi_ = false;
    QString sonHata_;   // the failure reported last; the same one is not reported again
    QTimer retry_;
    AlertWindow* uyari_ = nullptr;
    QHash<qint64, QPointer<PopupNotifier>> bildirimler_;
    Dataset sorgu_{QStringLiteral("hatirlatmakontrolquery")};
    Dataset servis_{QStringLiteral("hatirlatmaservisquery")};
    Dataset cari_{QStringLiteral("hatirlatmacariquery")};
    Dataset islem_{QStringLiteral("hatirlatmaislemquery")};
};
