#include "postings/lineamounts.h"

#include "platform/dberror.h"

#include <cmath>

namespace {

double number(const QVariant& v)
{
    if (v.isNull())
        return 0;
    const QString t = v.toString().trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' geçerli bir sayı değil").arg(t));
    return d;
}

// A whole number, as the rate and the unit multiplier must be; "12.0000" from a DECIMAL counts.
long long wholeNumber(const QString& t)
{
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.isEmpty() || v != std::floor(v) || std::fabs(v) > 9.0e15)
        throw DbError(QStringLiteral("'%1' geçerli bir tamsayı değil").arg(t));
    return static_cast<long long>(v);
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

QString LineAmounts::paddedRate(const QString& rate)
{
    bool whole = false;
    const int n = rate.toInt(&whole);
    if (whole && n < 10 && rate.size() < 2)
        return QLatin1Char('0') + rate;
    return rate;
}

LineAmounts::Line LineAmounts::read(const QVariant& miktar, const QVariant& temelmiktar, const QVariant& kdv,
                                    const QVariant& iskonto, const QVariant& fiyat, const QVariant& kdvdh)
{
    Line l;
    l.miktar = miktar.isNull() ? 1 : number(miktar);
    l.temelmiktar = temelmiktar.isNull() ? 0 : wholeNumber(temelmiktar.toString().trimmed());
    l.kdv = kdv.toString().trimmed();
    wholeNumber(l.kdv);   // an empty or fractional rate refuses the post
    l.kdv = paddedRate(l.kdv);
    l.iskonto = number(iskonto);
    l.fiyat = number(fiyat);
    l.kdvHaric = kdvdh.toString().trimmed() == QStringLiteral("HARİÇ");
    return l;
}

LineAmounts::Result LineAmounts::compute(const Line& line, Rule rule)
{
    Result r;
    r.sadet = line.miktar * double(line.temelmiktar);
    const bool discounted = std::round(line.iskonto) != 0;
    r.iskontotutari = line.fiyat / 100 * line.iskonto;   // per unit, not per line
    const double p = discounted ? line.fiyat - r.iskontotutari : line.fiyat;
    const double x = vatFactor(line.kdv);

    const double n = p * r.sadet;            // after the discount
    const double g = line.fiyat * r.sadet;   // before the discount
    if (rule == Rule::QuickSale) {
        r.kdvtutari = line.kdvHaric ? n * x - n : n - n / x;
        r.aratoplam = line.kdvHaric ? n : n - r.kdvtutari;
    } else {
        // The sales screen keeps the subtotal before the discount; for included VAT the VAT field
        // also carries the discount.
        r.kdvtutari = line.kdvHaric ? n * x - n : g - n / x;
        r.aratoplam = line.kdvHaric ? g : g - r.kdvtutari;
    }
    return r;
}
