/*
 * Rebuilds a stock list query from its filter fields. uygula replaces the dataset's SQL with the
 * given lines, then appends one "and" condition with its bound parameter for each filled field.
 * Text fields match anywhere through LikePattern::contains, and the price bounds are strict
 * comparisons on satisfiyati. Both price boxes are parsed before the dataset is touched, so a bad
 * amount throws and leaves the dataset as it was.
 */
#include "stock/stokfiltresi.h"

#include "platform/amount.h"
#include "platform/dataset.h"
#include "platform/likepattern.h"

#include <stdexcept>

namespace {
// A blank box means no bound. Any other text must parse as a Turkish amount, or the whole filter
// is refused with a message quoting that text.
std::optional<Amount> fiyat(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto a = Amount::tryParseTurkish(text.trimmed());
    if (!a)
        throw std::invalid_argument(
            QStringLiteral("Fiyat aralığına geçerli bir tutar giriniz: \"%1\"").arg(text).toStdString());
    return a;
}
}

void StokFiltresi::uygula(Dataset& ds, const QStringList& satirlar) const
{
    const std::optional<Amount> alt = fiyat(fiyatAlt);
    const std::optional<Amount> ust = fiyat(fiyatUst);
    // With a table name each column is qualified, e.g. tablo "s" gives s.Stok_Kodu; an empty tablo
    // leaves bare column names.
    const QString onek = tablo.isEmpty() ? QString() : tablo + QLatin1Char('.');
    ds.close();
    ds.clearParams();
    ds.setSql(satirlar);
    if (!barkod.isEmpty()) {
        // One parameter is matched against all five barcode columns, so a hit in any of them keeps
        // the row.
        ds.addSql(QStringLiteral(" and (%1BarkodNo like :barkod or %1barkodno2 like :barkod or %1barkodno3 like :barkod"
                                 " or %1barkodno4 like :barkod or %1barkodno5 like :barkod)")
                      .arg(onek));
        ds.param(QStringLiteral("barkod")) = LikePattern::contains(barkod);
    }
    const auto kosul = [&ds, &onek](const char* sutun, const QString& metin) {
        // The parameter takes the lowercased column name, e.g. Stok_Kodu binds :stok_kodu.
        const QString ad = QString::fromLatin1(sutun).toLower();
        ds.addSql(QStringLiteral(" and %1%2 like :%3").arg(onek, QString::fromLatin1(sutun), ad));
        ds.param(ad) = LikePattern::contains(metin);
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
        ds.addSql(QStringLiteral(" and %1satisfiyati > :fiyatalt").arg(onek));
        ds.param(QStringLiteral("fiyatalt")) = alt->toSql();
    }
    if (ust) {
        ds.addSql(QStringLiteral(" and %1satisfiyati < :fiyatust").arg(onek));
        ds.param(QStringLiteral("fiyatust")) = ust->toSql();
    }
}
