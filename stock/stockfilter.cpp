/*
 * Turns the search boxes of the stock screens into SQL lines and bound values. statement reads
 * both price bounds first, so an unreadable bound throws before anything is built. It then adds
 * one condition for each filled field, and apply loads the result into a dataset.
 */
#include "stock/stockfilter.h"

#include "platform/amount.h"
#include "platform/dataset.h"
#include "platform/inputrefusal.h"
#include "platform/likepattern.h"

#include <stdexcept>

std::optional<Amount> StockFilter::readPrice(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto a = Amount::tryParseTurkish(text.trimmed());
    if (!a)
        throw std::invalid_argument(
            InputRefusal::amount(QStringLiteral("Fiyat Aralığı")).toStdString());
    return a;
}

StockFilter::Statement StockFilter::statement(const QStringList& satirlar) const
{
    const std::optional<Amount> alt = readPrice(fiyatAlt);
    const std::optional<Amount> ust = readPrice(fiyatUst);
    const QString onek = tablo.isEmpty() ? QString() : tablo + QLatin1Char('.');
    Statement st{satirlar, {}};
    if (!barkod.isEmpty()) {
        // One bound pattern serves all five barcode columns, so a fragment that matches any of
        // them keeps the row.
        st.lines << QStringLiteral(" and (%1BarkodNo like :barkod or %1barkodno2 like :barkod or %1barkodno3 like :barkod"
                                   " or %1barkodno4 like :barkod or %1barkodno5 like :barkod)")
                        .arg(onek);
        st.values.insert(QStringLiteral("barkod"), LikePattern::contains(barkod));
    }
    const auto kosul = [&st, &onek](const char* sutun, const QString& metin) {
        // The parameter name is the column name in lower case: Stok_Kodu binds as :stok_kodu.
        const QString ad = QString::fromLatin1(sutun).toLower();
        st.lines << QStringLiteral(" and %1%2 like :%3").arg(onek, QString::fromLatin1(sutun), ad);
        st.values.insert(ad, LikePattern::contains(metin));
    };
    if (!kod.isEmpty())
        kosul("Stok_Kodu", kod);
    if (!ad.isEmpty())
        kosul("Stok_Adi", ad);
    // Group and unit count even when empty: their pattern "%%" still leaves out Null columns.
    if (grup)
        kosul("Grubu", *grup);
    if (birim)
        kosul("Birim", *birim);
    if (alt) {
        // Both bounds are strict: with 10 and 20 typed, rows priced exactly 10 or 20 are left out.
        st.lines << QStringLiteral(" and %1satisfiyati > :fiyatalt").arg(onek);
        st.values.insert(QStringLiteral("fiyatalt"), alt->toSql());
    }
    if (ust) {
        st.lines << QStringLiteral(" and %1satisfiyati < :fiyatust").arg(onek);
        st.values.insert(QStringLiteral("fiyatust"), ust->toSql());
    }
    return st;
}

void StockFilter::apply(Dataset& ds, const QStringList& satirlar) const
{
    const Statement st = statement(satirlar);
    // The dataset is closed and its old parameters cleared, so no value from an earlier filter
    // stays bound.
    ds.close();
    ds.clearParams();
    ds.setSql(st.lines);
    for (auto it = st.values.cbegin(); it != st.values.cend(); ++it)
        ds.param(it.key()) = it.value();
}
