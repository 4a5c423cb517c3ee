#include "postings/lineamounts.h"

#include "platform/dberror.h"
#include "platform/inputrefusal.h"

#include <cmath>
#include <optional>

namespace {

// `refusal` names the box the value comes from and what to type there.
double number(const QVariant& v, const QString& refusal)
{
    if (v.isNull())
        return 0;
    const QString t = v.toString().trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw DbError(refusal);
    return d;
}

// A whole number, as the unit multiplier must be; "12.0000" from a DECIMAL counts.
std::optional<long long> wholeNumber(const QString& t)
{
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.isEmpty() || v != std::floor(v) || std::fabs(v) > 9.0e15)
        return std::nullopt;
    return static_cast<long long>(v);
}
}

qint64 LineAmounts::vatRate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    const std::optional<long long> rate = wholeNumber(t);
    if (!rate || *rate < 0 || *rate > 999)
        throw DbError(InputRefusal::vatRate(QStringLiteral("KDV")));
    return *rate;
}

double LineAmounts::vatFactor(const QString& rateText)
{
    if (vatRate(rateText) == 0 && rateText.trimmed().isEmpty())
        return 1;
    // The documented factor is the text "1," followed by the rate, read under the decimal comma.
    bool ok = false;
    const double x = (QStringLiteral("1.") + rateText.trimmed()).toDouble(&ok);
    if (!ok)
        throw DbError(InputRefusal::vatRate(QStringLiteral("KDV")));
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
    l.miktar = miktar.isNull() ? 1 : number(miktar, InputRefusal::quantity(QStringLiteral("Miktar")));
    if (!temelmiktar.isNull()) {
        const auto carpan = wholeNumber(temelmiktar.toString().trimmed());
        if (!carpan)
            throw DbError(InputRefusal::wholeNumber(QStringLiteral("Temel Miktar")));
        l.temelmiktar = *carpan;
    }
    l.kdv = kdv.toString().trimmed();
    vatRate(l.kdv);   // a fractional rate or one that is no number refuses the post; an empty one is no VAT
    l.kdv = paddedRate(l.kdv);
    l.iskonto = number(iskonto, InputRefusal::quantity(QStringLiteral("İskonto")));
    l.fiyat = number(fiyat, InputRefusal::amount(QStringLiteral("Fiyat")));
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
