#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QObject>
#include <functional>

class QListWidget;
class QTableWidget;
class QWidget;

// The main window's page "İstatistikler": customers whose birthday comes within five days, follow-ups
// that run out soon, and the balance of every customer with movements. Built into the page it is given;
// filled afresh each time the page is shown, on a dataset of its own.
class StatisticsPage : public QObject {
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget* sayfa);

    using Clock = std::function<QDate()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    void doldur();                    // lists 1, 2 and 3 in that order
    void istatistikdoldur(int liste); // 1 birthdays, 2 follow-ups, 3 balances; other numbers do nothing

    QListWidget* dogumGunleri() const { return dogumGunleri_; }
    QTableWidget* takipListesi() const { return takipListesi_; }
    QTableWidget* cariListesi() const { return cariListesi_; }

private:
    void dogumGunuListesi(const QDate& bugun);
    void takipListesiDoldur(const QDate& bugun);
    void cariListesiDoldur();

    Clock clock_;
    QListWidget* dogumGunleri_ = nullptr;
    QTableWidget* takipListesi_ = nullptr;
    QTableWidget* cariListesi_ = nullptr;
    Dataset sorgu_{QStringLiteral("istatistikquery")};
};
