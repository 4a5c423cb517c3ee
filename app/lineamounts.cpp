#include "app/lineamounts.h"

#include "platform/dataset.h"
#include "platform/dberror.h"

#include <cmath>

namespace {

QString text(const Dataset& ds, const char* field)
{
    return ds.value(QString::fromLatin1(field)).toString().trimmed();
}

bool isNull(const Dataset& ds, const char* field)
{
    return ds.value(QString::fromLatin1(field)).isNull();
}

double number(const Dataset& ds, const char* field)
{
    if (isNull(ds, field))
        return 0;
    const QString t = text(ds, field);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' geçerli bir sayı değil").arg(t));
    return v;
}

// A whole number, as the rate and the unit multiplier must be; "12.0000" from a DECIMAL counts.
long long wholeNumber(const QString& t)
{
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.isEmpty() || v != std::floor(v))
        throw DbError(QStringLiteral("'%1' geçerli bir tamsayı değil").arg(t));
    return static_cast<long long>(v);
}

QString rateText(const Dataset& line)
{
    QString r = text(line, "kdv");
    if (wholeNumber(r) < 10 && r.size() < 2)
        r.prepend(QLatin1Char('0'));
    return r;
}
}

double LineAmounts::vatFactor(const QString& rateText)
{
    // The documented factor is the text "1," followed by the rate, read under the decimal comma.
    bool ok = false;
    const double x = (QStringLiteral("1.") + rateText).toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' geçerli bir KDV oranı değil").arg(rateText));
    return x;
}

LineAmounts::Result LineAmounts::compute(const Dataset& line, Rule rule)
{
    Result r;
    const double miktar = isNull(line, "miktar") ? 1 : number(line, "miktar");
    const double temel = isNull(line, "temelmiktar") ? 0 : double(wholeNumber(text(line, "temelmiktar")));
    r.sadet = miktar * temel;

    const QString rate = rateText(line);
    const double iskonto = number(line, "iskonto");
    const bool discounted = std::round(iskonto) != 0;
    const double fiyat = number(line, "fiyat");
    r.iskontotutari = fiyat / 100 * iskonto;   // per unit, not per line
    const double p = discounted ? fiyat - r.iskontotutari : fiyat;
    const double x = vatFactor(rate);
    const bool excluded = text(line, "kdvdh") == QStringLiteral("HARİÇ");

    const double n = p * r.sadet;        // after the discount
    const double g = fiyat * r.sadet;    // before the discount
    if (rule == Rule::QuickSale) {
        r.kdvtutari = excluded ? n * x - n : n - n / x;
        r.aratoplam = excluded ? n : n - r.kdvtutari;
    } else {
        // The sales screen keeps the subtotal before the discount; for included VAT the VAT
        // field also carries the discount.
        r.kdvtutari = excluded ? n * x - n : g - n / x;
        r.aratoplam = excluded ? g : g - r.kdvtutari;
    }
    return r;
}

void LineAmounts::apply(Dataset& line, Rule rule)
{
    const Result r = compute(line, rule);
    line.setValue(QStringLiteral("sadet"), r.sadet);
    line.setValue(QStringLiteral("iskontotutari"), r.iskontotutari);
    line.setValue(QStringLiteral("kdvtutari"), r.kdvtutari);
    line.setValue(QStringLiteral("aratoplam"), r.aratoplam);
}
