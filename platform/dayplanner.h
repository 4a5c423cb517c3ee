#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QLabel;
class QTableWidget;
class QPushButton;

// One appointment of the planner.
struct PlannerItem {
    QVariant key;
    QDateTime start;
    QDateTime end;
    QString subject;
    QString notes;
};

// A read-only planner: a few days side by side from a first day, one row per hour of the day, the
// active hours lighter than the rest. Items fill the hours they cover in their day's column, their
// subject written in the first hour; the notes show as a tool tip. Next and previous move the days by
// the number of days shown; clicking an item widens its day's column.
class DayPlanner : public QWidget {
    Q_OBJECT
public:
    explicit DayPlanner(QWidget* parent = nullptr, int dayCount = 5);

    void setTitle(const QString& title);
    void setFirstDay(const QDate& day);   // no rangeChanged: the caller asked for it
    QDate firstDay() const { return firstDay_; }
    int dayCount() const { return dayCount_; }
    void setActiveHours(int from, int to);   // [from, to)
    void setItems(const QList<PlannerItem>& items);
    const QList<PlannerItem>& items() const { return items_; }

    // The captions above the hour column and the day columns, the first one for the hour column.
    void setHeaderCaptions(const QStringList& captions);
    QStringList headerCaptions() const;

    // What the cell of that day (0-based) and hour holds: the subjects of the items covering it.
    QStringList subjectsAt(int day, int hour) const;
    void clickItem(int day, int hour);   // what a click on that cell does
    void next();
    void prior();
    int zoomWidth() const { return zoomWidth_; }
    int columnWidth(int day) const;

signals:
    void rangeChanged(const QDate& firstDay);   // by next or previous
    void itemClicked(const QVariant& key);

private:
    void fill();

    QLabel* title_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* prior_ = nullptr;
    QPushButton* next_ = nullptr;
    QDate firstDay_;
    int dayCount_;
    int activeFrom_ = 8;
    int activeTo_ = 20;
    int zoomWidth_ = 320;
    QString hourCaption_;
    QList<PlannerItem> items_;
};
