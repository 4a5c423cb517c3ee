/*
 * Checks a value against the limit found for its table and column on dm's connection. On a misfit
 * it shows an error naming the box and returns false. The three public checks share one template
 * and differ only in the test they pass and the message kind.
 */
#include "app/columnfit.h"

#include "app/tdm.h"
#include "platform/columnlimits.h"
#include "platform/dialogs.h"

namespace ColumnFit {

namespace {
template <typename Fits>
bool checked(const QString& table, const QString& column, const QString& box, Fits fits, bool text)
{
    const auto limit = ColumnLimits::find(dm->connection(), table, column);
    // No limit found means the column is not checked, and nothing is shown.
    if (!limit || fits(*limit))
        return true;
    // Text gets the too-long message; numbers and amounts get the out-of-range one.
    Dialogs::error(text ? ColumnLimits::tooLongMessage(box, *limit) : ColumnLimits::outOfRangeMessage(box, *limit));
    return false;
}
}

bool fits(const QString& table, const QString& column, const Amount& value, const QString& box)
{
    return checked(table, column, box, [&](const ColumnLimit& l) { return l.fits(value); }, false);
}

bool fits(const QString& table, const QString& column, qint64 value, const QString& box)
{
    return checked(table, column, box, [&](const ColumnLimit& l) { return l.fits(value); }, false);
}

bool fitsText(const QString& table, const QString& column, const QString& text, const QString& box)
{
    return checked(table, column, box, [&](const ColumnLimit& l) { return l.fitsText(text); }, true);
}

}
