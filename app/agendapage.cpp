/*
 * Puts a day planner beside the month calendar on the agenda tab and fills the planner with
 * reminders read through the page's own dataset. Every move of the shown days goes through the
 * same steps: set the first day, reload the items, then rebuild the headers. A calendar click
 * drives the planner through gunlereGit. A range change from the planner reloads the items and
 * moves the calendar selection to the new first day.
 */
#include "app/agendapage.h"

#include "app/tdm.h"
#include "platform/dayplanner.h"
#include "platform/guarded.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QHBoxLayout>

AgendaPage::AgendaPage(QWidget* sayfa, QCalendarWidget* takvim) : QObject(sayfa), takvim_(takvim)
{
    sorgu_.setParent(this);
    sorgu_.setConnectionName(Tdm::MyConnection1);
    // Default clock for goster; setClock replaces it, so "today" can be pinned to a fixed date.
    clock_ = [] { return QDate::currentDate(); };

    planlayici_ = new DayPlanner(sayfa, 5);
    planlayici_->setObjectName(QStringLiteral("ajandaPlanlayici"));
    planlayici_->setTitle(QStringLiteral("Pelmora AJANDA"));
    planlayici_->setActiveHours(8, 20);

    // The page's own box layout is reused when it has one, and any other layout is left in place.
    // Deleting the taken items frees spacers, while widgets they held stay alive outside the
    // layout.
    auto* layout = qobject_cast<QBoxLayout*>(sayfa->layout());
    if (!layout)
        layout = new QVBoxLayout(sayfa);
    // Planner and calendar side by side, in place of the page's spacer.
    while (layout->count() > 0)
        delete layout->takeAt(0);
    auto* yanyana = new QHBoxLayout;
    // Stretch 1 against 0 gives all spare width to the planner, and the calendar keeps its size at
    // the top.
    yanyana->addWidget(planlayici_, 1);
    yanyana->addWidget(takvim_, 0, Qt::AlignTop);
    layout->addLayout(yanyana, 1);

    connect(takvim_, &QCalendarWidget::clicked, this, guarded([this](const QDate& tarih) { takvimTiklandi(tarih); }));
    connect(planlayici_, &DayPlanner::rangeChanged, this, guarded([this](const QDate& ilkGun) { planlayiciKaydi(ilkGun); }));
}

void AgendaPage::goster()
{
    const QDate bugun = clock_();
    // setSelectedDate emits no clicked signal, so this does not re-enter takvimTiklandi and load
    // twice.
    takvim_->setSelectedDate(bugun);
    gunlereGit(bugun);
}

void AgendaPage::gunlereGit(const QDate& ilkGun)
{
    // The first day must be set before yukle and UpdateHeaders, since both read firstDay and
    // dayCount.
    planlayici_->setFirstDay(ilkGun);
    yukle();
    UpdateHeaders();
}

void AgendaPage::UpdateHeaders()
{
    // One empty caption comes ahead of the dates, so a dayCount of 5 gives six captions.
    QStringList basliklar{QString()};
    for (int k = 1; k <= planlayici_->dayCount(); ++k)
        basliklar << planlayici_->firstDay().addDays(k - 1).toString(QStringLiteral("dd/MM/yyyy"));
    planlayici_->setHeaderCaptions(basliklar);
}

void AgendaPage::takvimTiklandi(const QDate& tarih)
{
    gunlereGit(tarih);
}

void AgendaPage::planlayiciKaydi(const QDate& ilkGun)
{
    // The planner has already moved its days, so only the items, the headers and the calendar need
    // to follow.
    yukle();
    UpdateHeaders();
    takvim_->setSelectedDate(ilkGun);
}

// The reminders that start within the shown days; the bounds are bound values.
void AgendaPage::yukle()
{
    const QDate ilk = planlayici_->firstDay();
    // Half-open range from midnight of the first day to midnight after the last: with 5 days, a
    // reminder starting exactly at midnight after day five is left out.
    sorgu_.reopen({QStringLiteral(" Select * from hatirlatmalar"), QStringLiteral(" where baslangic >= :ilk and baslangic < :son"),
                   QStringLiteral(" order by baslangic, id")},
                  {{QStringLiteral("ilk"), ilk.startOfDay()},
                   {QStringLiteral("son"), ilk.addDays(planlayici_->dayCount()).startOfDay()}});
    QList<PlannerItem> kayitlar;
    for (sorgu_.first(); !sorgu_.eof(); sorgu_.next())
        kayitlar << PlannerItem{sorgu_.value(QStringLiteral("Id")), sorgu_.value(QStringLiteral("baslangic")).toDateTime(),
                                sorgu_.value(QStringLiteral("bitis")).toDateTime(), sorgu_.field(QStringLiteral("baslik")).asString(),
                                sorgu_.field(QStringLiteral("aciklama")).asString()};
    // Closed once the rows are copied, so the dataset holds nothing between loads.
    sorgu_.close();
    planlayici_->setItems(kayitlar);
}
