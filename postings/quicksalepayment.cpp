#include "postings/quicksalepayment.h"

#include "postings/ledgers.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <algorithm>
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

// A quantity column of a line, `ifNull` when the column is Null.
Amount orIfNull(const Record& line, const QString& field, const Amount& ifNull)
{
    return line.isNull(field) ? ifNull : line.amount(field);
}

CustomerMovement movement(const Session& s, const QuickSaleSettlement& p, const Amount& total)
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
    m.borc = total;
    m.toplam = total;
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

QVector<QuickSaleShownLine> shown(const Records& lines)
{
    QVector<QuickSaleShownLine> out;
    out.reserve(lines.size());
    for (const Record& l : lines)
        out.append(QuickSaleShownLine::of([&l](const QString& c) { return l.value(c); }));
    return out;
}

// Compared in id order: the grid keeps the order the server gave, the payment reads by id.
QVector<QuickSaleShownLine> byId(QVector<QuickSaleShownLine> lines)
{
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return lines;
}

MoneyRules::QuickSaleTotals totalsOf(const Records& lines)
{
    QVector<MoneyRules::TotalsLine> t;
    t.reserve(lines.size());
    for (const Record& l : lines)
        t.append({l.amount(QStringLiteral("aratoplam")), Amount(), l.amount(QStringLiteral("kdvtutari"))});
    return MoneyRules::quickSaleTotals(t);
}

// Every line with a known stock code: adet falls by the base quantity, and one "ÇIKIŞ" movement.
void stokdus(const Session& s, const QuickSaleSettlement& p, const Records& lines)
{
    const QString f = QString::number(p.draftId);
    const Amount one = Amount::fromUnits(Amount::Scale);
    QVector<StockLine> out;
    out.reserve(lines.size());
    for (const Record& line : lines) {
        if (line.text(QStringLiteral("stok_kodu")).isEmpty() || line.isNull(QStringLiteral("stokkart_id")))
            continue;   // no code, or a code no card has: the line moves nothing
        StockMovement m;
        m.stokId = line.value(QStringLiteral("stokkart_id"));
        m.aciklama = f + QStringLiteral(" Nolu Hızlı Satış");
        m.evrakno = f;
        m.side = StockSide::Out;
        m.miktar = line.amount(QStringLiteral("miktar"));
        m.miktarbirim = line.isNull(QStringLiteral("birim")) ? QStringLiteral("Adet") : line.text(QStringLiteral("birim"));
        m.temelmiktar = orIfNull(line, QStringLiteral("temelmiktar"), one);
        m.stokadet = orIfNull(line, QStringLiteral("sadet"), one);
        m.urunfiyati = line.amount(QStringLiteral("fiyat"));
        m.islemtutari = lineAmount(m.urunfiyati, m.miktar);
        m.tarih = s.sqlToday();
        m.depo = QStringLiteral("MERKEZ");
        m.islem = Islem;
        out.append({m, line.amount(QStringLiteral("sadet"))});   // a Null sadet changes adet by 0
    }
    Ledgers::postStockLines(s, out, StockOrder::QuantityThenMovement);
}

void closeDraft(const Session& s, const QuickSaleSettlement& p, const MoneyRules::QuickSaleTotals& t, const QString& odemesekli)
{
    DocumentHeader h;
    h.id = p.draftId;
    h.cariId = p.customerId;
    h.faturatarihi = s.today();
    h.sevktarihi = s.today();
    h.aciklama = QStringLiteral("Hızlı Satış İşlemi");
    h.parabirimi = QStringLiteral("TL");
    h.aratoplam = t.araToplam;
    h.kdv = t.kdv;
    h.geneltoplam = t.toplam;
    h.odemesekli = odemesekli;
    h.faturaTuru = Islem;
    h.yaziTutari = t.toplam;
    Ledgers::closeDocument(s, h);
}
}

QString quickSaleAlreadyPostedMessage()
{
    return QStringLiteral("Bu hızlı satış daha önce tamamlanmıştır.");
}

QString quickSaleLinesChangedMessage()
{
    return QStringLiteral("Bu satışın ürün listesi ekranda görünenden farklı; liste başka bir yerden değiştirilmiş. Ödeme "
                          "kaydedilmedi. Liste yenilendi, lütfen ürünleri ve toplamı kontrol edip ödemeyi yeniden alınız.");
}

std::optional<QString> quickSaleCardRefusal(const Amount& total, const QuickSaleSettlement& p)
{
    if (p.onAccount || !p.cardGiven || p.card <= total)
        return std::nullopt;
    return QStringLiteral("Kredi Kartı tutarı satış toplamını (%1 TL) aşamaz; para üstü yalnızca nakitten verilir. "
                          "Lütfen Kredi Kartı kutusuna en çok %1 yazınız.")
        .arg(total.toTurkish());
}

QuickSaleShownLine QuickSaleShownLine::of(const std::function<QVariant(const QString&)>& column)
{
    const auto amount = [&](const char* name) -> std::optional<Amount> {
        const QVariant v = column(QString::fromLatin1(name));
        if (v.isNull())
            return std::nullopt;
        return Amount::fromVariant(v);
    };
    QuickSaleShownLine l;
    l.id = column(QStringLiteral("id")).toLongLong();
    l.stokKodu = column(QStringLiteral("stok_kodu")).toString();
    l.miktar = amount("miktar");
    l.sadet = amount("sadet");
    l.fiyat = amount("fiyat");
    l.aratoplam = amount("aratoplam");
    l.kdvtutari = amount("kdvtutari");
    return l;
}

QVector<QuickSaleShownLine> quickSaleLinesOf(const Statements& st, qint64 draftId)
{
    return shown(Ledgers::documentLines(st, draftId));
}

QuickSalePosted postQuickSalePayment(const Session& s, const QuickSaleSettlement& p)
{
    const Statements st(s);
    Ledgers::lockCustomer(s, p.customerId);
    lockDraft(st, p);
    const Records lines = Ledgers::documentLines(st, p.draftId);
    // Only what the cashier saw and took payment for: a line added, removed or changed since (at
    // another workstation on this draft) refuses the payment rather than booking what nobody showed.
    if (byId(shown(lines)) != byId(p.shownLines))
        throw PostingRefused(quickSaleLinesChangedMessage());
    QuickSalePosted posted;
    posted.totals = totalsOf(lines);
    const Amount total = posted.totals.toplam;   // T
    if (const auto refused = quickSaleCardRefusal(total, p))
        throw PostingRefused(*refused);

    if (p.onAccount) {
        // The one movement of an open-account sale carries no stamp, as it always has.
        Ledgers::insertCustomerMovement(s, movement(s, p, total));
        closeDraft(s, p, posted.totals, QStringLiteral("Açık Hesaptan"));
        stokdus(s, p, lines);
        return posted;
    }

    Ledgers::postCustomerMovement(s, movement(s, p, total));

    const MoneyRules::QuickSalePayment due =
        MoneyRules::quickSalePayment(total, p.cashGiven ? p.cash : Amount(), p.cardGiven ? p.card : Amount());
    posted.payment = due;
    const QString f = QString::number(p.draftId);
    Amount kept;   // N: the cash kept once the change is handed back
    if (p.cashGiven) {
        kept = due.cashKept;
        CustomerMovement m = movement(s, p, total);
        m.odemesekli = QStringLiteral("Nakit");
        m.borc = Amount();
        m.alacak = kept;
        m.toplam = total - kept;
        const qint64 id = Ledgers::postCustomerMovement(s, m);
        // The cash the drawer keeps: less the change handed back, all of it when the change is credited
        // to the customer's account instead.
        const Amount inDrawer = p.changeToAccount ? p.cash : kept;
        Ledgers::postCashRow(s, id,
                             {p.cashBoxId, p.customerName + QStringLiteral(" Nakit Ödemesi"), inDrawer, s.sqlToday(), Islem, f,
                              QStringLiteral("GELİR")});
    }
    if (p.cardGiven) {
        CustomerMovement m = movement(s, p, total);
        m.odemesekli = QStringLiteral("KREDİ KARTI");
        m.borc = Amount();
        m.alacak = p.card;
        m.toplam = total - kept - p.card;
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
        CustomerMovement m = movement(s, p, total);
        m.aciklama = f + QStringLiteral(" Nolu Hızlı Satış Para Üstü");
        m.odemesekli = QStringLiteral("NAKİT");
        m.borc = Amount();
        m.alacak = due.change;
        m.toplam = due.change;
        Ledgers::postCustomerMovement(s, m);
    }
    stokdus(s, p, lines);
    closeDraft(s, p, posted.totals, Islem);
    return posted;
}
