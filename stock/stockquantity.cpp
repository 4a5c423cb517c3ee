/*
 * Quantity helpers for stocks. stokmiktari sums the movement quantities in each direction, and
 * stokadetyaz stores a remainder on the card. sayiMetni and sayiOku turn amounts into and out of
 * the Turkish display text.
 */
#include "stock/stockquantity.h"

#include "app/companystatements.h"
#include "platform/turkishformats.h"

StockQuantity stokmiktari(const QVariant& stokid)
{
    const auto toplam = [&stokid](const QString& tur) {
        const auto q = companyStatements().first({QStringLiteral("select sum(stokadet) as toplam from stokhareketleri where islemturu= :itur"),
                                                  QStringLiteral(" and stok_id= :sid ")},
                                                 {{QStringLiteral("itur"), tur}, {QStringLiteral("sid"), stokid.toString()}});
        // When the query gives no row, a default Amount stands for the sum.
        return q ? q->amount(QStringLiteral("toplam")) : Amount();
    };
    return {toplam(QStringLiteral("GİRİŞ")), toplam(QStringLiteral("ÇIKIŞ"))};
}

void stokadetyaz(const QVariant& stokid, const Amount& adet)
{
    companyStatements().exec({QStringLiteral("Update stokkartlar set adet= :adet where id= :id")},
                             {{QStringLiteral("adet"), bound(adet)}, {QStringLiteral("id"), stokid}});
}

QString sayiMetni(const Amount& a)
{
    return TurkishFormat::plainDecimal(a);
}

std::optional<Amount> sayiOku(const QString& metin)
{
    QString t = metin.trimmed();
    // Every point is dropped, so "1.234,5" reads as 1234,5.
    t.remove(QLatin1Char('.'));
    return Amount::tryParseTurkish(t);
}
