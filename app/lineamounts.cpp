#include "app/lineamounts.h"

#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/dataset.h"
#include "platform/dberror.h"

#include <stdexcept>
#include <utility>

namespace {

// What the user types on a line, in the order a refusal looks for the box just edited, and what that
// box takes in the refusal's advice.
struct Input {
    const char* field;
    const char* typed;
};
const Input Inputs[] = {{"miktar", "miktar"}, {"fiyat", "fiyat"}, {"iskonto", "iskonto"},
                        {"temelmiktar", "temel miktar"}, {"kdv", "KDV oranı"}, {"kdvdh", "KDV durumu"}};

const Input& editedInput(const Dataset& line)
{
    for (const Input& in : Inputs)
        if (line.isModified(QString::fromLatin1(in.field)))
            return in;
    return Inputs[0];   // a row posted as it was: the quantity is what sizes the line
}

bool fits(const ColumnLimit& limit, double value)
{
    try {
        return limit.fits(Amount::fromDouble(value));
    } catch (const std::exception&) {
        return false;   // past what an Amount holds
    }
}

// The rule's results are refused here, before the row's own column check would name a box the user
// never typed in: the refusal names the edited box and says what its value led to.
void checkResults(const Dataset& line, const LineAmounts::Line& typed, const LineAmounts::Result& r)
{
    const QSqlDatabase db = line.database();
    // A typed value past its own column is refused by the row's check, naming its box with its range.
    const std::pair<const char*, double> inputs[] = {{"miktar", typed.miktar}, {"fiyat", typed.fiyat}, {"iskonto", typed.iskonto},
                                                     {"temelmiktar", double(typed.temelmiktar)}};
    for (const auto& [column, value] : inputs) {
        const auto limit = ColumnLimits::find(db, line.updatingTable(), QString::fromLatin1(column));
        if (limit && limit->isNumeric() && !fits(*limit, value))
            return;
    }

    struct Derived {
        const char* column;
        const char* result;
        double value;
        bool money;
    };
    const Derived derived[] = {{"aratoplam", "ara toplamı", r.aratoplam, true},
                               {"kdvtutari", "KDV tutarı", r.kdvtutari, true},
                               {"iskontotutari", "iskonto tutarı", r.iskontotutari, true},
                               {"sadet", "adedi", r.sadet, false}};
    for (const Derived& d : derived) {
        const Input& in = editedInput(line);
        ColumnLimits::DerivedValue v;
        v.box = line.fieldCaption(QString::fromLatin1(in.field));
        v.result = QString::fromUtf8(d.result);
        v.typed = QString::fromUtf8(in.typed);
        v.value = d.value;
        v.money = d.money;
        if (const auto refusal = ColumnLimits::derivedRefusal(db, line.updatingTable(), QString::fromLatin1(d.column), v))
            throw DbError(*refusal);
    }
}
}

namespace {
LineAmounts::Line typedLine(const Dataset& line)
{
    const auto v = [&line](const char* field) { return line.value(QString::fromLatin1(field)); };
    return LineAmounts::read(v("miktar"), v("temelmiktar"), v("kdv"), v("iskonto"), v("fiyat"), v("kdvdh"));
}
}

LineAmounts::Result LineAmounts::compute(const Dataset& line, Rule rule)
{
    return compute(typedLine(line), rule);
}

void LineAmounts::apply(Dataset& line, Rule rule)
{
    const Line typed = typedLine(line);
    const Result r = compute(typed, rule);
    checkResults(line, typed, r);
    line.setValue(QStringLiteral("sadet"), r.sadet);
    line.setValue(QStringLiteral("iskontotutari"), r.iskontotutari);
    line.setValue(QStringLiteral("kdvtutari"), r.kdvtutari);
    line.setValue(QStringLiteral("aratoplam"), r.aratoplam);
}
