#include "stock/stockquantity.h"

#include "platform/turkishformats.h"

#include "app/scratchdataset.h"
#include "app/tdm.h"
#include "platform/dataset.h"

StockQuantity stokmiktari(const QVariant& stokid)
{
    const auto toplam = [&stokid](const QString& tur) {
        ScratchDataset q;
        q.setSql({QStringLiteral("select sum(stokadet) as toplam from stokhareketleri where islemturu= :itur"),
                  QStringLiteral(" and stok_id= :sid ")});
        q.param(QStringLiteral("itur")) = tur;
        q.param(QStringLiteral("sid")) = stokid.toString();
        q.open();
        const Amount a = q.field(QStringLiteral("toplam")).asAmount();
        q.close();
        return a;
    };
    return {toplam(QStringLiteral("GİRİŞ")), toplam(QStringLiteral("ÇIKIŞ"))};
}

void stokadetyaz(const QVariant& stokid, const Amount& adet)
{
    ScratchDataset q;
    q.setSql(QStringLiteral("Update stokkartlar set adet= :adet where id= :id"));
    q.param(QStringLiteral("adet")) = QVariant::fromValue(adet);
    q.param(QStringLiteral("id")) = stokid;
    q.exec();
}

QString sayiMetni(const Amount& a)
{
    return TurkishFormat::plainDecimal(a);
}

std::optional<Amount> sayiOku(const QString& metin)
{
    QString t = metin.trimmed();
    t.remove(QLatin1Char('.'));
    return Amount::tryParseTurkish(t);
}
