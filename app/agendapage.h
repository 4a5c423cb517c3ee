#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QObject>
#include <functional>

class DayPlanner;
class QCalendarWidget;
class QWidget;

// The main window's page "Pelmora Ajanda": a five-day planner over the reminders beside a month
// calendar. Items are the reminders starting within the shown days, read on a dataset of its own;
// clicking a date in the calendar moves the days there, and the planner's next and previous move the
// calendar with them.
class AgendaPage : public QObject {
    Q_OBJECT
public:
    AgendaPage(QWidget* sayfa, QCalendarWidget* takvim);

    using Clock = std::function<QDate()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    void goster();                          // the page was shown: today's days
    void gunlereGit(const QDate& ilkGun);   // the days from that date, items read again
    void UpdateHeaders();
    void takvimTiklandi(const QDate& tarih);

    DayPlanner* planlayici() const { return planlayici_; }

private:
    void yukle();
    void planlayiciKaydi(const QDate& ilkGun);   // next or previous in the planner

    Clock clock_;
    QCalendarWidget* takvim_;
    DayPlanner* planlayici_ = nullptr;
    Dataset sorgu_{QStringLiteral("ajandaquery")};
};
