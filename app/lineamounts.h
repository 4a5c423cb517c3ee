#pragma once

#include <QString>

class Dataset;

// The amounts of one invoice line, computed when a line is posted through the sales screen's or
// the quick sale's line grid. Unrounded floating point, as the line rules have always been; the
// column types decide the stored precision.
namespace LineAmounts {

enum class Rule { QuickSale, SalesScreen };

struct Result {
    double sadet = 0;
    double iskontotutari = 0;
    double kdvtutari = 0;
    double aratoplam = 0;
};

// Reads `miktar`, `temelmiktar`, `kdv`, `iskonto`, `fiyat`, `kdvdh` of the row being posted.
// A `kdv` or `temelmiktar` that is not a whole number (or empty `kdv`), or a non-numeric `fiyat`
// or `iskonto`, raises DbError: the post is refused and the row stays in edit.
Result compute(const Dataset& line, Rule rule);

// Writes the four results into the row being posted.
void apply(Dataset& line, Rule rule);

// "8" and "08" give 1.08; "0" gives 1.00.
double vatFactor(const QString& rateText);
}
