#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QAbstractItemView;
class Dataset;
class DataNavigator;
namespace Ui {
class Tcarikartform;
}

// What the card's tabs and outputs ask of the card: the customer they work for.
struct CardCustomer {
    std::function<QString()> listed;    // id of the customer the list stands on (or in edit); empty when none
    std::function<QVariant()> current;  // the listed one, else the customer the card was opened for; Null when none

    QVariant currentOrZero() const   // the bound value of a "cari" condition: no customer matches nothing
    {
        const QVariant c = current();
        return c.isNull() ? QVariant(0) : c;
    }
};

// The side tabs' navigators: previous, next, insert, delete, edit, post, cancel and refresh over the dataset.
void navigatorOver(DataNavigator* navigator, Dataset* dataset);

// The first column of a side tab's grid is the row's key: shown, never typed into.
void keyColumnReadOnly(QAbstractItemView* grid);

// The colours of a follow-up row by the days between today and its end date, in either direction:
// 0 to 3 days blue and 4 to 15 green, both with white text; 16 to 30 yellow and beyond that grey, both
// with black text. A value that is no date gives nothing: the row keeps the grid's colours.
struct FollowUpColour {
    QColor zemin;
    QColor yazi;
};
std::optional<FollowUpColour> takiprengi(const QVariant& bitistarih);

// "Cari Ürün Hizmet Takip": the customer's follow-ups of `uhtakipquery`, coloured by their end date.
class FollowUpTab : public QObject {
public:
    FollowUpTab(Ui::Tcarikartform& ui, QObject* parent);

    void takipgetir(const QString& cari);   // newest end date first

private:
    Ui::Tcarikartform& ui_;
};

// "Cari Hastalık - Güzellik": the customer's health rows of `hastaquery`, and the body-area lists that
// add to its "Yapılacak İşlemler".
class HealthTab : public QObject {
public:
    HealthTab(Ui::Tcarikartform& ui, CardCustomer customer, QObject* parent);

    void hastagetir();
    void close();   // no customer: no row may be posted
    void AdvOfficePage4Show();
    void suiListBox1DblClick();   // "EPİLASYON"
    void suiListBox2DblClick();   // "ZAYIFLAMA"

private:
    Ui::Tcarikartform& ui_;
    CardCustomer customer_;
};

// "Uygulama Takip Formu": the customer's application rows of `Uygulamatakipquery`, dated today while
// one is typed.
class ApplicationTab : public QObject {
public:
    ApplicationTab(Ui::Tcarikartform& ui, CardCustomer customer, QObject* parent);

    void uygulamagetir();
    void close();   // no customer: no row may be posted
    void AdvOfficePage5Show();
    void DataSource7DataChange(const QString& field);   // a field of the application row changed

private:
    Ui::Tcarikartform& ui_;
    CardCustomer customer_;
};
