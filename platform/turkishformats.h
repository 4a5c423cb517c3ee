#pragma once

#include "platform/amount.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// Turkish dates, times, numbers, names and letter case, fixed in code so the machine's locale never
// changes what the program writes or accepts.
namespace TurkishFormat {

QString shortDate(const QDate& date);        // "05.03.2024"; empty for an invalid date
QString longTime(const QTime& time);         // "09:05:07"; empty for an invalid time
// "dd.MM.yyyy", one-digit day and month allowed ("5.3.2024"); an invalid QDate for anything else.
QDate parseShortDate(const QString& text);
QString yearMonthDay(const QDate& date);     // "2024-3-5", no leading zeros; empty for an invalid date

QString money(double value);                 // "#,##0.00": "-1.234.567,89", half away from zero
QString money(const Amount& amount);
QString plainDecimal(const Amount& amount);   // shortest Turkish decimal text: "12,5", "1500", "-0,25"
// A quantity as a user reads it ("#,##0.###"): up to three decimals, trailing zeros dropped, thousands
// points: 2.5 gives "2,5", 1234 gives "1.234", 1.75 gives "1,75". The double form takes the shortest
// text that reads back as the value, as money(double) does.
QString quantity(const Amount& amount);
QString quantity(double value);
// An amount rounded to `maxDecimals` places (half away from zero), trailing zeros dropped down to
// `minDecimals`, thousands points when `grouping`: (1234.5, 3, 0, true) gives "1.234,5".
QString number(const Amount& amount, int maxDecimals, int minDecimals, bool grouping);
// A number as shown on screen ("1.234,50"): thousands points are dropped and the decimal comma
// becomes a point before reading. Nothing for empty or non-numeric text.
std::optional<double> parseDecimal(const QString& text);

QString dayName(int dayOfWeek);              // 1 = "Pazartesi" ... 7 = "Pazar", as QDate::dayOfWeek
QString dayName(const QDate& date);
QString monthName(int month);                // 1 = "Ocak" ... 12 = "Aralık"; empty outside 1..12

QString toUpper(const QString& text);        // i → İ, ı → I
QString toLower(const QString& text);        // I → ı, İ → i
// ç ğ ı İ ö ş ü and their capitals to c g i I o s u; everything else unchanged.
QString foldToAscii(const QString& text);

}
