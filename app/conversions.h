#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;
class QTableWidget;

// The small text, date and number conversions every screen uses, once for the whole program.

// The program folder with a trailing "/".
QString uygulamayolu();

// The value, or the fallback when it is Null. An empty text is not Null.
QVariant bosisedeger(const QVariant& value, const QVariant& fallback);

// "2018-3-5": year-month-day without leading zeros, for SQL.
QString TarihSet(const QDate& date);

// A Turkish amount text ("1234,5") shown as "#,##0.00" ("1.234,50"); std::invalid_argument with a
// Turkish message for text that is not an amount.
QString parabicimle(const QString& amount);

// Inclusive day count from b to a: 1 on the same day, 0 when a comes before b.
int kalangun(const QDate& a, const QDate& b);

// Whole days between today and a short date text ("dd.MM.yyyy"), whichever is later, so never
// negative; std::invalid_argument for text that is not a date.
int gunfarki(const QString& shortDate);
// The same against a given today.
int gunfarki(const QDate& date, const QDate& today);

// The twelve Turkish letters folded to ASCII.
QString uTurkceHarfYokEt(const QString& text);

// The online payment description: every blank, "*" and "?" becomes "-".
QString linkduzelt(const QString& text);

// Turkish-aware case over the 29 letters of the Turkish alphabet (Q, W, X and everything else stay):
// 0 lower, 1 upper, 2 first letter of the text upper, 3 first letter and every letter after a blank
// or a full stop upper; the rest lower. Other modes leave the text as it is.
QString harfcevir(const QString& text, int mode);

// Appends the pieces of the text cut at each separator: empty pieces before a separator are dropped,
// the rest after the last separator is appended even when empty ("A*B**" gives A, B, "").
void Parse(const QString& text, const QString& separator, QStringList& list);

// The stock's first sales price (kind 2, in id order) as Turkish decimal text ("12,5"), "0" when none.
QString fiyatcek(const QVariant& stockId);

// The number of the newest customer code: the greatest number among the codes that are the prefix
// `Program`/`carikod` followed by digits only; without one, `Program`/`carikodbas` as a number.
qint64 soncarikod();
qint64 soncarikod(Dataset& scratch);   // read on that dataset's connection

// A colour with random red, green and blue parts, each 0..255.
QColor rastgelerenk();

// Empties every cell below row 0: grids ported from string grids keep their title row there.
void gridtemizle(QTableWidget& grid);

// MoneyRules::yuvarla of the value taken to 4 decimals: an exact half goes down (yuvarla(1, 2.25) is
// 2.2), a negative value is cut (yuvarla(2, -1.239) is -1.23).
double yuvarla(int decimals, double value);

// The last day of the date's month.
QDate aysonu(const QDate& date);
