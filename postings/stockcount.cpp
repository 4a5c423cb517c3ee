#include "postings/stockcount.h"

#include "platform/amount.h"
#include "postings/ledgers.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <QSet>

namespace {
const QString Giris = QStringLiteral("GİRİŞ");
const QString Cikis = QStringLiteral("ÇIKIŞ");

// What the stock's movements say it holds: Σ "GİRİŞ" − Σ "ÇIKIŞ" of stokadet, a missing sum as 0.
// Kept exact: a transfer of 2,5 leaves a fraction that the difference movement must take away too.
Amount kalan(const Statements& st, qint64 stokId)
{
    const auto toplam = [&](const QString& alias, const QString& tur) {
        const auto r = st.first({QStringLiteral(" select sum(stokadet) as ") + alias
                                     + QStringLiteral(" from stokhareketleri where islemturu= :itur"),
                                 QStringLiteral(" and stok_id= :sid ")},
                                {{QStringLiteral("itur"), tur}, {QStringLiteral("sid"), stokId}});
        return r ? r->amount(alias) : Amount();
    };
    return toplam(QStringLiteral("giren"), Giris) - toplam(QStringLiteral("cikan"), Cikis);
}

Amount adet(qint64 n)
{
    return Amount::fromUnits(n).mul(Amount::Scale);
}

// The difference movement that makes the movements say `hedef`; nothing when they already do.
void tamamla(const Session& s, qint64 stokId, const Amount& hedef, const Amount& simdi)
{
    const Amount fark = hedef - simdi;
    if (fark.isZero())
        return;
    const bool eksik = fark > Amount();
    const Amount d = eksik ? fark : -fark;
    StockMovement m;
    m.stokId = stokId;
    m.aciklama = QStringLiteral("SAYIM İŞLEMI");
    m.side = eksik ? StockSide::In : StockSide::Out;
    m.miktar = d;
    m.miktarbirim = QStringLiteral("ADET");
    m.temelmiktar = Amount::fromUnits(Amount::Scale);
    m.urunfiyati = Amount();
    m.stokadet = d;
    m.islemtutari = Amount();
    m.tarih = s.sqlToday();
    m.islem = QStringLiteral("SAYIM");
    m.kaydeden = s.userId;
    m.kayittarihi = s.today();
    Ledgers::insertStockMovement(s, m);
}
}

void postStockCount(const Session& s, const StockCount& count, const StockCountProgress& progress)
{
    const Statements st(s);
    QSet<qint64> sayilan;
    for (const StockCountRow& row : count.rows) {
        sayilan.insert(row.stockId);
        tamamla(s, row.stockId, adet(row.counted), kalan(st, row.stockId));
    }

    if (count.zeroTheRest) {
        // Every card nobody counted, with its sums read in one pass rather than two statements per card.
        const Records kartlar = st.select(
            {QStringLiteral(" Select sk.id, sk.stok_adi,"),
             QStringLiteral(" sum(case when h.islemturu= :giris then h.stokadet end) as giren,"),
             QStringLiteral(" sum(case when h.islemturu= :cikis then h.stokadet end) as cikan"),
             QStringLiteral(" from stokkartlar sk left join stokhareketleri h on h.stok_id=sk.id"),
             QStringLiteral(" where sk.id is not null"),
             QStringLiteral(" and not exists (select 1 from stoksayim ss where ss.stokid=sk.id)"),
             QStringLiteral(" group by sk.id, sk.stok_adi order by sk.id")},
            {{QStringLiteral("giris"), Giris}, {QStringLiteral("cikis"), Cikis}});
        for (const Record& kart : kartlar) {
            const qint64 id = kart.integer(QStringLiteral("id"));
            // A stock counted on this list is never zeroed, even if its count row went meanwhile.
            if (sayilan.contains(id))
                continue;
            if (progress)
                progress(kart.text(QStringLiteral("stok_adi")));
            tamamla(s, id, Amount(), kart.amount(QStringLiteral("giren")) - kart.amount(QStringLiteral("cikan")));
        }
    }

    st.exec({QStringLiteral(" delete from stoksayim")});
}
