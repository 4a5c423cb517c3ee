#pragma once

#include <QString>
#include <QtGlobal>
#include <QVariant>

// The amounts of one invoice line, computed when a line is posted through the sales screen's or the
// quick sale's line grid. Unrounded floating point, as the line rules have always been; the column
// types decide the stored precision.
namespace LineAmounts {

enum class Rule { QuickSale, SalesScreen };

// The line's values as the rules read them, already converted.
struct Line {
    double miktar = 1;          // Null counts as 1
    long long temelmiktar = 0;  // Null counts as 0, so a line without a multiplier moves nothing
    QString kdv;                // the rate text, "18" or "08"
    double iskonto = 0;         // percent
    double fiyat = 0;
    bool kdvHaric = false;      // kdvdh "HARİÇ"; anything else, Null too, includes VAT
};

struct Result {
    double sadet = 0;
    double iskontotutari = 0;
    double kdvtutari = 0;
    double aratoplam = 0;
};

// The row's stored values (`miktar`, `temelmiktar`, `kdv`, `iskonto`, `fiyat`, `kdvdh`) as the rules read
// them. A `kdv` that vatRate refuses, a `temelmiktar` that is not a whole number, or a `miktar`, `fiyat` or
// `iskonto` that is not a number raises DbError naming the box and what to type there.
Line read(const QVariant& miktar, const QVariant& temelmiktar, const QVariant& kdv, const QVariant& iskonto,
          const QVariant& fiyat, const QVariant& kdvdh);

Result compute(const Line& line, Rule rule);

// The VAT rate of a line or a card, read alike by every path that adds, edits or files a line: an empty
// rate is no VAT (0), as the document has always taken a card without one; anything else must be a whole
// number from 0 to 999 ("18", "08", "18.0000" from a DECIMAL), or DbError says what to type in "KDV".
qint64 vatRate(const QString& text);

// "8" and "08" give 1.08; "0" gives 1.00; an empty rate 1.00. A rate vatRate refuses raises its DbError.
double vatFactor(const QString& rateText);

// The rate as every line rule reads it: a whole number below 10 written with one character gets a
// leading zero ("8" gives "08", "0" gives "00"); anything else, an empty rate too, stays as it is.
QString paddedRate(const QString& rate);
}
