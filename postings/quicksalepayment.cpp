#include "postings/quicksalepayment.h"

#include "postings/ledgers.h"
#include "postings/moneyrules.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <stdexcept>

namespace {
const QString Islem = QStringLiteral("HIZLI SATIŞ");

// fiyat × miktar to two decimals, half away from zero, as the "0.00" text of the product reads back.
Amount lineAmount(const Amount& fiyat, const Amount& miktar)
{
    const __int128 p = __int128(fiyat.units()) * miktar.units();   // in 1/10^8
    const __int128 step = 1000000;                                  // 1/10^8 to 1/100
    __int128 q = p / step;
    const __int128 r = p % step;
    if (2 * (r < 0 ? -r : r) >= step)
        q += p < 0 ? -1 : 1;
    const __int128 units = q * 100;
    if (units > INT64_MAX || units < INT64_MIN)
        throw std::out_of_range("line amount out of range");
    return Amount::fromUnits(std::int64_t(units));
}

CustomerMovement movement(const Session& s, const QuickSaleSettlement& p)
{
    const QString f = QString::number(p.draftId);
    CustomerMovement m;
    m.islem = Islem;
    m.cari = p.customerId;
    m.aciklama = f + QStringLiteral(" Nolu Hızlı Satış");
    m.tarih = s.sqlToday();
    m.vadetarihi = s.sqlToday();
    m.sonislemtarihi = s.sqlToday() + QLatin1Char(' ') + s.timeOfDay();
    m.odemesekli = QStringLiteral("Açık Hesaptan");
    m.evrakno = f;
    m.borc = p.total;
    m.toplam = p.total;
    return m;
}

// The draft under its row lock: still open and still a quick sale, or nothing may be written.
void lockDraft(const Statements& st, const QuickSaleSettlement& p)
{
    const auto row = st.first({QStringLiteral("select id from fatura where id=:id and kapat=1 and fatura_turu=:ft for update")},
                              {{QStringLiteral("id"), p.draftId}, {QStringLiteral("ft"), QStringLiteral("Hızlı Satış")}});
    if (!row)
        throw PostingRefused(quickSaleAlreadyPostedMessage());
}

// Every line with a known stock code: adet falls by the base quantity, then one "ÇIKIŞ" movement.
void stokdus(const Session& s, const Statements& st, const QuickSaleSettlement& p)
{
    const QString f = QString::number(p.draftId);
    for (const QuickSaleLine& line : p.lines) {
        if (line.stokKodu.isEmpty())
            continue;
        const auto card = st.first({QStringLiteral("Select *  from stokkartlar where id is not null"), QStringLiteral(" and  stok_kodu=:kod")},
                                   {{QStringLiteral("kod"), line.stokKodu}});
        if (!card)
            continue;
        const Amount miktar = line.miktar.value_or(Amount());
        StockMovement m;
        m.stokId = card->value(QStringLiteral("id"));
        m.aciklama = f + QStringLiteral(" Nolu Hızlı Satış");
        m.evrakno = f;
        m.side = StockSide::Out;
        m.miktar = miktar;
        m.miktarbirim = line.birim.value_or(QStringLiteral("Adet"));
        m.temelmiktar = line.temelmiktar.value_or(Amount::fromUnits(Amount::Scale));
        m.stokadet = line.sadet.value_or(Amount::fromUnits(Amount::Scale));
        m.urunfiyati = line.fiyat.value_or(Amount());
        m.islemtutari = lineAmount(m.urunfiyati, miktar);
        m.tarih = s.sqlToday();
        m.depo = QStringLiteral("MERKEZ");
        m.islem = Islem;
        Ledgers::postStockLine(s, m, line.sadet.value_or(Amount()), StockOrder::QuantityThenMovement);
    }
}

void closeDraft(const Session& s, const QuickSaleSettlement& p, const QString& odemesekli)
{
    DocumentHeader h;
    h.id = p.draftId;
    h.cariId = p.customerId;
    h.faturatarihi = s.today();
    h.sevktarihi = s.today();
    h.aciklama = QStringLiteral("Hızlı Satış İşlemi");
    h.parabirimi = QStringLiteral("TL");
    h.aratoplam = p.araToplam;
    h.kdv = p.kdv;
    h.geneltoplam = p.total;
    h.odemesekli = odemesekli;
    h.faturaTuru = Islem;
    h.yaziTutari = p.total;
    Ledgers::closeDocument(s, h);
}
}

QString quickSaleAlreadyPostedMessage()
{
    return QStringLiteral("Bu hızlı satış daha önce tamamlanmıştır.");
}

void postQuickSalePayment(const Session& s, const QuickSaleSettlement& p)
{
    const Statements st(s);
    lockDraft(st, p);

    if (p.onAccount) {
        // The one movement of an open-account sale carries no stamp, as it always has.
        Ledgers::insertCustomerMovement(s, movement(s, p));
        closeDraft(s, p, QStringLiteral("Açık Hesaptan"));
        stokdus(s, st, p);
        return;
    }

    Ledgers::postCustomerMovement(s, movement(s, p));

    const MoneyRules::QuickSalePayment due =
        MoneyRules::quickSalePayment(p.total, p.cashGiven ? p.cash : Amount(), p.cardGiven ? p.card : Amount());
    const QString f = QString::number(p.draftId);
    Amount kept;   // N: the cash kept once the change is handed back
    if (p.cashGiven) {
        kept = due.cashKept;
        CustomerMovement m = movement(s, p);
        m.odemesekli = QStringLiteral("Nakit");
        m.borc = Amount();
        m.alacak = kept;
        m.toplam = p.total - kept;
        const qint64 id = Ledgers::postCustomerMovement(s, m);
        Ledgers::postCashRow(s, id,
                             {p.cashBoxId, p.customerName + QStringLiteral(" Nakit Ödemesi"), p.cash, s.sqlToday(), Islem, f,
                              QStringLiteral("GELİR")});
    }
    if (p.cardGiven) {
        CustomerMovement m = movement(s, p);
        m.odemesekli = QStringLiteral("KREDİ KARTI");
        m.borc = Amount();
        m.alacak = p.card;
        m.toplam = p.total - kept - p.card;
        const qint64 id = Ledgers::postCustomerMovement(s, m);
        BankRow r;
        r.bankaid = p.bankId;
        r.aciklama = p.customerName + QStringLiteral(" Kredi Kartı Ödemesi");
        r.evrakno = f;
        r.borc = p.card;
        r.islemtarihi = s.sqlToday();
        r.islemsaati = QStringLiteral("30.12.1899 ") + s.timeOfDay();   // the time of day on the zero date
        r.ggtur = Islem;
        r.islemturu = QStringLiteral("GELİR");
        Ledgers::postBankRow(s, id, r);
    }
    if (p.changeToAccount) {
        CustomerMovement m = movement(s, p);
        m.aciklama = f + QStringLiteral(" Nolu Hızlı Satış Para Üstü");
        m.odemesekli = QStringLiteral("NAKİT");
        m.borc = Amount();
        m.alacak = due.change;
        m.toplam = due.change;
        Ledgers::postCustomerMovement(s, m);
    }
    stokdus(s, st, p);
    closeDraft(s, p, Islem);
}
