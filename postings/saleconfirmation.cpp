/*
 * Confirms a sales, purchase or delivery-note draft inside the caller's transaction, and gives the
 * totals the screen shows for a document. postSaleConfirmation locks the customer and then the
 * header, and refuses with PostingRefused unless the header is still an open draft. It then reads
 * the lines under that lock and writes, in order, the customer movement with its cash or bank row,
 * the stock of the lines, the follow-up rows and the closed header. saleDocumentTotals and the
 * posting both derive totals through totalsOf, so what is shown and what is written come from one
 * rule.
 */
#include "postings/saleconfirmation.h"

#include "platform/turkishformats.h"
#include "postings/ledgers.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <limits>
#include <stdexcept>

namespace {
const QString Nakit = QStringLiteral("Nakit");
const QString KrediKarti = QStringLiteral("Kredi Kartı");
const QString Havale = QStringLiteral("Havale");

// Passes each line's subtotal, discount and VAT, together with the withholding percent, to
// MoneyRules::documentTotals. An empty document passes an empty list.
MoneyRules::DocumentTotals totalsOf(const Records& lines, const Amount& tevkifat)
{
    QVector<MoneyRules::TotalsLine> t;
    t.reserve(lines.size());
    for (const Record& l : lines)
        t.append({l.amount(QStringLiteral("aratoplam")), l.amount(QStringLiteral("iskontotutari")), l.amount(QStringLiteral("kdvtutari"))});
    return MoneyRules::documentTotals(t, tevkifat);
}

// miktar × fiyat shown with "0.00" and read back: exact product, half away from zero to two places.
Amount lineValue(const Amount& miktar, const Amount& fiyat)
{
    // The product of two amounts is in 10^-8, and __int128 keeps it from overflowing. For example,
    // 2.5 × 1.333 gives p = 333,250,000, so q = 333 and r = 250,000; 2r < 1,000,000, so the result
    // is 3.33.
    const __int128 p = __int128(miktar.units()) * fiyat.units();   // in 10^-8
    const __int128 step = Amount::Scale * 100;                     // 10^-8 to 10^-2
    __int128 q = p / step;
    const __int128 r = p % step;
    // Compares the absolute remainder, so a half rounds away from zero on either sign: 3.335 gives
    // 2r = 1,000,000 ≥ step, so 3.34.
    if (2 * (r < 0 ? -r : r) >= step)
        q += p < 0 ? -1 : 1;
    const __int128 units = q * 100;
    // Returns to two places in the amount's own units; a result beyond int64 is refused rather
    // than wrapped.
    if (units > std::numeric_limits<std::int64_t>::max() || units < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("amount out of range");
    return Amount::fromUnits(static_cast<std::int64_t>(units));
}

QString dateText(const QVariant& v)
{
    // A Null date becomes empty text rather than the formatting of an invalid date.
    return v.isNull() ? QString() : TurkishFormat::yearMonthDay(v.toDate());
}
}

QString saleKindCaption(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Satış Faturası");
    case 2: return QStringLiteral("Alış Faturası");
    case 3: return QStringLiteral("İrsaliye");
    }
    return QStringLiteral("Hızlı Satış");
}

QString saleAlreadyConfirmedMessage()
{
    return QStringLiteral("Bu belge daha önce onaylanmıştır.");
}

MoneyRules::DocumentTotals saleDocumentTotals(const Session& s, qint64 documentId)
{
    const Statements st(s);
    // Read without a lock, for display only; a missing header counts as no withholding.
    const auto header = st.first({QStringLiteral("select tevkifat from fatura where id=:id")}, {{QStringLiteral("id"), documentId}});
    return totalsOf(Ledgers::documentLines(st, documentId), header ? header->amount(QStringLiteral("tevkifat")) : Amount());
}

SaleConfirmationResult postSaleConfirmation(const Session& s, const SaleConfirmation& c)
{
    // Only kinds 1 to 3 can be confirmed, even though saleKindCaption has a caption for other
    // values.
    if (c.kind < 1 || c.kind > 3)
        throw std::invalid_argument(QStringLiteral("Geçersiz belge türü: %1").arg(c.kind).toStdString());
    const Statements st(s);

    // The customer before the header, as every posting of the customer's movements and drafts locks them.
    Ledgers::lockCustomer(s, c.customerId);
    // The header under its row lock: a second press, or another workstation, finds it closed.
    const auto header = st.first({QStringLiteral("select * from fatura where id=:id for update")}, {{QStringLiteral("id"), c.documentId}});
    // kapat 1 marks an open draft. A missing row or any other value is refused before the postings
    // begin.
    if (!header || header->integer(QStringLiteral("kapat")) != 1)
        throw PostingRefused(saleAlreadyConfirmedMessage());

    const Records lines = Ledgers::documentLines(st, c.documentId);
    SaleConfirmationResult result;
    result.totals = totalsOf(lines, header->amount(QStringLiteral("tevkifat")));
    const Amount gt = result.totals.genelToplam;
    const Amount dp = c.downPayment;
    const QString evrakno = QString::number(c.documentId);
    // A purchase swaps the debit and credit sides throughout and books the cash or bank row as
    // GİDER.
    const bool purchase = c.kind == 2;
    const QString side = purchase ? QStringLiteral("GİDER") : QStringLiteral("GELİR");

    // A delivery note writes no customer movement and no payment row, so movementId stays 0.
    if (c.kind != 3) {
        CustomerMovement m;
        m.islem = QStringLiteral("FATURA");
        m.cari = c.customerId;
        m.aciklama = evrakno + QStringLiteral(" Nolu Faturalı Satış");   // for both kinds, as documented
        m.tarih = TurkishFormat::yearMonthDay(c.date);
        m.vadetarihi = TurkishFormat::yearMonthDay(c.dueDate);
        m.sonislemtarihi = m.tarih + QLatin1Char(' ') + s.timeOfDay();
        m.odemesekli = c.paymentKind;
        m.evrakno = evrakno;
        // For a sale with a total of 1000 and 200 paid, borc is 1000, alacak 200 and toplam 800; a
        // purchase gives borc 200, alacak 1000 and toplam 800.
        m.borc = purchase ? dp : gt;
        m.alacak = purchase ? gt : dp;
        m.toplam = gt - dp;
        result.movementId = Ledgers::postCustomerMovement(s, m);

        const QString aciklama = c.customerName + QLatin1Char(' ') + c.paymentKind + QStringLiteral(" Ödemesi");
        // The cash and bank rows are linked to the movement just posted. Any payment kind other
        // than cash, transfer or card writes neither.
        if (!c.downPaymentTextIsZero && c.paymentKind == Nakit) {
            Ledgers::postCashRow(s, result.movementId,
                                 {c.cashBoxId, aciklama, dp, s.sqlToday(), QStringLiteral("Satış"), evrakno, side});
        } else if (!c.downPaymentTextIsZero && (c.paymentKind == Havale || c.paymentKind == KrediKarti)) {
            BankRow r;
            r.bankaid = c.bankId;
            r.aciklama = aciklama;
            r.evrakno = evrakno;
            // The bank row holds only the down payment: in borc for a sale, in alacak for a
            // purchase.
            r.borc = purchase ? Amount() : dp;
            r.alacak = purchase ? dp : Amount();
            r.islemtarihi = s.sqlToday();
            r.islemsaati = QStringLiteral("30.12.1899 ") + s.timeOfDay();   // the time of day on the zero date
            r.ggtur = QStringLiteral("Satış");
            r.islemturu = side;
            Ledgers::postBankRow(s, result.movementId, r);
        }
    }

    // The stock of every line with a card first, as two statements, then the follow-ups: the rows end as
    // the line-by-line order leaves them.
    const StockSide stockSide = purchase ? StockSide::In : StockSide::Out;
    const QString lineText = evrakno + (purchase ? QStringLiteral(" Nolu Faturalı Alış") : QStringLiteral(" Nolu Faturalı Satış"));
    QVector<StockLine> stock;
    stock.reserve(lines.size());
    for (const Record& line : lines) {
        if (line.text(QStringLiteral("stok_kodu")).isEmpty() || line.isNull(QStringLiteral("stokkart_id")))
            continue;   // a code without a stock card moves no stock
        StockMovement mv;
        mv.stokId = line.value(QStringLiteral("stokkart_id"));
        mv.aciklama = lineText;
        mv.evrakno = evrakno;
        mv.side = stockSide;
        mv.miktar = line.amount(QStringLiteral("miktar"));
        mv.miktarbirim = line.text(QStringLiteral("birim"));
        mv.temelmiktar = line.amount(QStringLiteral("temelmiktar"));
        mv.stokadet = line.amount(QStringLiteral("sadet"));
        mv.urunfiyati = line.amount(QStringLiteral("fiyat"));
        mv.islemtutari = lineValue(mv.miktar, mv.urunfiyati);
        mv.tarih = s.sqlToday();
        mv.depo = line.text(QStringLiteral("depo"));
        mv.islem = QStringLiteral("FATURA");
        // The stock moves by sadet, the line's base count, not by the quantity as typed.
        stock.append({mv, mv.stokadet});
    }
    // Every stock line is posted in one call, after the customer movement and before the
    // follow-ups.
    Ledgers::postStockLines(s, stock, StockOrder::QuantityThenMovement);
    for (const Record& line : lines) {
        // Only lines whose uhdet is the text "1" get a follow-up row.
        if (line.text(QStringLiteral("uhdet")) == QLatin1String("1")) {
            const QString birim = line.text(QStringLiteral("birim"));
            // The follow-up's end date may be empty text, and a line without a unit is given
            // "YIL".
            Ledgers::insertFollowUp(s, {c.customerId, line.text(QStringLiteral("urun_adi")), line.text(QStringLiteral("uruntur")), s.sqlToday(),
                                        dateText(line.value(QStringLiteral("hizmetbitis"))),
                                        birim.isEmpty() ? QStringLiteral("YIL") : birim, line.amount(QStringLiteral("miktar"))});
        }
    }

    DocumentHeader h;
    h.id = c.documentId;
    h.cariId = c.customerId;
    // The header stores its dates in shortDate form, while the movement uses year-month-day.
    h.faturatarihi = TurkishFormat::shortDate(c.date);
    h.sevktarihi = TurkishFormat::shortDate(c.dueDate);
    h.aciklama = c.aciklama;
    h.parabirimi = c.parabirimi;
    h.aratoplam = result.totals.araToplam;
    h.kdv = result.totals.kdv;
    h.geneltoplam = gt;
    h.tevkifedilen = result.totals.tevkifEdilen;
    h.beyanedilen = result.totals.beyanEdilen;
    h.iskontotoplam = result.totals.iskontoTutari;
    h.odemesekli = c.paymentKind;
    h.faturano = c.faturano;
    h.faturaTuru = saleKindCaption(c.kind);
    // The amount in words is derived from the same grand total that is written to geneltoplam.
    h.yaziTutari = gt;
    Ledgers::closeDocument(s, h);
    return result;
}
