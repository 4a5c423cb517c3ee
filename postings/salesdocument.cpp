#include "postings/salesdocument.h"

#include "platform/columnlimits.h"
#include "platform/dberror.h"
#include "platform/inputrefusal.h"
#include "platform/turkishformats.h"
#include "postings/ledgers.h"
#include "postings/lineamounts.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "postings/stockcards.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace SalesDocument {

namespace {
const QString Detay = QStringLiteral("faturadetay");
const QString QuickSaleKind = QStringLiteral("Hızlı Satış");

void check(const Session& s, const QString& column, const Amount& value, const QString& box)
{
    ColumnLimits::checkAmount(s.database(), Detay, column, value, box);
}

// An amount the typed quantity led to, refused as the grids' line rule refuses it: naming the quantity's
// box and what the line would come to, not a column nobody typed in.
void checkLineAmount(const Session& s, const QString& column, double value, const QString& result, const QString& box)
{
    ColumnLimits::DerivedValue d;
    d.box = box;
    d.result = result;
    d.typed = QStringLiteral("miktar");
    d.value = value;
    if (const auto refusal = ColumnLimits::derivedRefusal(s.database(), Detay, column, d))
        throw std::invalid_argument(refusal->toStdString());
}

// The sales price of a card: its first sales price row, 0 when it has none.
Amount salesPrice(const Statements& st, const QVariant& stockId)
{
    const QVariant p = st.scalar({QStringLiteral("select fiyat from stokfiyatlar where stokid= :id and tur=2 order by id asc limit 1")},
                                 {{QStringLiteral("id"), stockId}});
    return Amount::fromVariant(p);
}

// The document's line of the stock, read plainly under the document's row lock that every adder takes
// first: two sessions adding the same stock merge one after the other. A locking read here would lock
// the index gap after the key, which reaches the next document's lines when the stock is new, and two
// tills inserting their first lines at once would wait for each other's gap.
std::optional<Record> lineOfStock(const Statements& st, qint64 documentId, const QString& stockCode)
{
    return st.first({QStringLiteral("select id, miktar, sadet, temelmiktar from faturadetay where fatura_id= :fid and stok_kodu= :stkod"
                                    " order by id limit 1")},
                    {{QStringLiteral("fid"), documentId}, {QStringLiteral("stkod"), stockCode}});
}

// The document's header under its row lock, taken by key before any line of it is read or written.
void lockDocument(const Statements& st, qint64 documentId)
{
    st.first({QStringLiteral("select id from fatura where id= :fid for update")}, {{QStringLiteral("fid"), documentId}});
}

// The grid's quantity: Null or an empty text is 1; a text is read as the server writes a number ("2.5000",
// as the grid's number columns keep what was typed) or else as a Turkish decimal ("2,5"); a number is
// taken as it is.
std::optional<Amount> typedQuantity(const QVariant& v)
{
    const Amount one = Amount::fromUnits(Amount::Scale);
    if (v.isNull() || !v.isValid())
        return one;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return one;
        if (const auto sql = Amount::tryParseSql(t))
            return sql;
        return Amount::tryParseTurkish(t);
    }
    return Amount::fromVariant(v);
}

// The till's draft under its row lock, while it is still an open quick-sale draft.
bool lockQuickSaleDraft(const Statements& st, qint64 draftId)
{
    return bool(st.first({QStringLiteral("select id from fatura where id= :fid and kapat=1 and fatura_turu= :ft for update")},
                         {{QStringLiteral("fid"), draftId}, {QStringLiteral("ft"), QuickSaleKind}}));
}
}


// ---- the open draft ----

qint64 openDraft(const Session& s, const DraftRequest& r)
{
    const Statements st(s);
    // Every opener of this customer's drafts queues here, so the search below sees the other's insert.
    Ledgers::lockCustomer(s, r.customerId);

    QStringList search{QStringLiteral("Select *  from fatura where id is not null"), QStringLiteral(" and cari_id= :id")};
    QVariantMap values{{QStringLiteral("id"), r.customerId}, {QStringLiteral("ft"), r.kind}};
    if (r.documentId > 0) {
        search << QStringLiteral(" and id= :fid");
        values.insert(QStringLiteral("fid"), r.documentId);
    }
    search << QStringLiteral(" and  Fatura_turu=:ft") << QStringLiteral(" and  kapat=1");
    if (!r.till.isEmpty()) {
        search << QStringLiteral(" and istasyon=:till");
        values.insert(QStringLiteral("till"), r.till);
    }
    search << QStringLiteral(" order by id limit 1 for update");
    const auto find = [&] {
        const auto row = st.first(search, values);
        return row ? row->integer(QStringLiteral("id")) : qint64(0);
    };
    if (const qint64 id = find(); id > 0 || !r.create)
        return id;
    if (!r.till.isEmpty()) {
        // A draft no till owns (the previous release's, or one from before tills had drafts of their
        // own) becomes this till's, lines and all, once nothing of it was written for a while: a till of
        // the previous release may still be selling on it, and only the server's stamps of its header and
        // lines tell, as that release writes no column of ours. A row without a stamp was last written
        // before the stamps came, by the previous release, and counts as idle. Found by a plain read, so
        // looking at its lines locks none of the lines' index (which runs on into the next document's),
        // then locked by key and checked again by locking reads, which see what was committed meanwhile
        // whatever this transaction's earlier reads saw.
        const QVariantMap idle{{QStringLiteral("id"), r.customerId}, {QStringLiteral("ft"), r.kind},
                               {QStringLiteral("m"), KeylessDraftIdleMinutes}};
        const auto keyless = st.first({QStringLiteral("select f.id from fatura f where f.cari_id= :id and f.Fatura_turu=:ft and f.kapat=1"
                                                      " and f.istasyon is null and (f.sonyazma is null or f.sonyazma < now() - interval :m minute)"),
                                       QStringLiteral(" and not exists (select 1 from faturadetay d where d.fatura_id=f.id"
                                                      " and d.sonyazma >= now() - interval :m minute)"),
                                       QStringLiteral(" order by f.id limit 1")},
                                      idle);
        const QVariantMap found{{QStringLiteral("fid"), keyless ? keyless->integer(QStringLiteral("id")) : 0},
                                {QStringLiteral("m"), KeylessDraftIdleMinutes}};
        const bool stillKeyless = keyless
            && st.first({QStringLiteral("select id from fatura where id=:fid and kapat=1 and istasyon is null"
                                        " and (sonyazma is null or sonyazma < now() - interval :m minute) for update")},
                        found)
            && !st.first({QStringLiteral("select id from faturadetay where fatura_id=:fid and sonyazma >= now() - interval :m minute"
                                         " limit 1 lock in share mode")},
                         found);
        if (stillKeyless) {
            st.exec({QStringLiteral("update fatura set istasyon=:till where id=:fid")},
                    {{QStringLiteral("till"), r.till}, {QStringLiteral("fid"), keyless->integer(QStringLiteral("id"))}});
            return find();
        }
    }

    QString columns = QStringLiteral("insert into fatura (cari_id,faturatarihi,sevktarihi,");
    QString placeholders = QStringLiteral(":cari,:tarih,:sevk,");
    const QString date = r.date.isEmpty() ? s.today() : r.date;
    QVariantMap insert{{QStringLiteral("cari"), r.customerId}, {QStringLiteral("tarih"), date}, {QStringLiteral("sevk"), date},
                       {QStringLiteral("sifir"), r.zero}, {QStringLiteral("odeme"), boundText(r.odemesekli)},
                       {QStringLiteral("tur"), r.kind}};
    if (r.aciklama) {
        columns += QStringLiteral("aciklama,");
        placeholders += QStringLiteral(":aciklama,");
        insert.insert(QStringLiteral("aciklama"), boundText(*r.aciklama));
    }
    if (r.parabirimi) {
        columns += QStringLiteral("parabirimi,");
        placeholders += QStringLiteral(":para,");
        insert.insert(QStringLiteral("para"), boundText(*r.parabirimi));
    }
    if (!r.till.isEmpty()) {
        columns += QStringLiteral("istasyon,");
        placeholders += QStringLiteral(":till,");
        insert.insert(QStringLiteral("till"), r.till);
    }
    st.exec({columns, QStringLiteral("aratoplam,kdv,geneltoplam,odemesekli,"),
             QStringLiteral("Fatura_Turu) Values(") + placeholders + QStringLiteral(":sifir,:sifir,:sifir,:odeme,:tur)")},
            insert);
    return find();
}

QString notATillDraftMessage()
{
    return QStringLiteral("Bu hızlı satış belgesi artık açık değil: başka bir kasada tamamlanmış ya da başka bir belgeye "
                          "dönüştürülmüş. Ekran yeni hızlı satış belgesine geçti; lütfen listeyi kontrol ediniz.");
}

Conversion convertDraft(const Session& s, qint64 draftId, qint64 customerId, const QString& kind)
{
    const Statements st(s);
    Ledgers::lockCustomer(s, customerId);
    // Locking reads: they see what another workstation committed while this one waited for the lock.
    if (!st.first({QStringLiteral("select id from fatura where id= :fid and cari_id= :id and kapat=1 and fatura_turu= :ft for update")},
                  {{QStringLiteral("fid"), draftId}, {QStringLiteral("id"), customerId}, {QStringLiteral("ft"), QuickSaleKind}}))
        return Conversion::NotATillDraft;
    if (st.first({QStringLiteral(" Select id from fatura where kapat=1 and fatura_turu=:tur and cari_id=:id for update")},
                 {{QStringLiteral("tur"), kind}, {QStringLiteral("id"), customerId}}))
        return Conversion::KindAlreadyOpen;
    st.exec({QStringLiteral("update fatura set fatura_turu= :tur where id= :fid")}, {{QStringLiteral("tur"), kind}, {QStringLiteral("fid"), draftId}});
    return Conversion::Converted;
}

// ---- the line rules ----

StockLineVat stockLineVat(double e, const QString& rate, const QString& kdvdurum)
{
    const double x = LineAmounts::vatFactor(LineAmounts::paddedRate(rate));
    StockLineVat v;
    if (kdvdurum == QStringLiteral("DAHİL")) {
        v.kdvtutari = e - e / x;
        v.aratoplam = e - v.kdvtutari;
    } else {
        v.kdvtutari = e * x - e;
        v.aratoplam = e;
    }
    v.kdvtutari = std::round(v.kdvtutari * 100) / 100;
    return v;
}

QString negativeQuantityMessage()
{
    return QStringLiteral("Miktar eksi olamaz. Lütfen sıfır veya daha büyük bir miktar giriniz.");
}

EditorAmounts editorLineAmounts(const Amount& price, const QString& rateText, bool vatIncluded, const Amount& discountPercent,
                                const Amount& quantity, qint64 multiplier)
{
    if (quantity < Amount())
        throw std::invalid_argument(negativeQuantityMessage().toStdString());
    const qint64 rate = LineAmounts::vatRate(rateText);
    EditorAmounts a;
    a.q = quantity.toDouble() * double(multiplier);
    a.p = price.toDouble();
    if (vatIncluded) {
        a.v = a.p - a.p / LineAmounts::vatFactor(rateText);
        a.p -= a.v;
    } else {
        a.v = double(rate) * a.p / 100;
    }
    a.d = discountPercent.toDouble() * a.p / 100;
    if (!discountPercent.isZero())
        a.v -= double(rate) * a.d / 100;   // the VAT of the discounted price
    return a;
}

// ---- adding lines ----

QString stockCardMissingMessage()
{
    return QStringLiteral("Bu ürüne ait stok kodu bulunamamıştır. Hızlı Satış Ekranında Stok için Stok Kodu Şarttır.");
}

namespace {
AddedLine addQuickSaleLineOf(const Session& s, qint64 documentId, const QString& cardIs, const QVariantMap& key, qint64 quantity);
}

AddedLine addQuickSaleLine(const Session& s, qint64 documentId, qint64 stockId, qint64 quantity)
{
    return addQuickSaleLineOf(s, documentId, QStringLiteral("b.id= :id"), {{QStringLiteral("id"), stockId}}, quantity);
}

AddedLine addQuickSaleLineByBarcode(const Session& s, qint64 documentId, const QString& barcode, qint64 quantity)
{
    // One indexed look-up per barcode column; a deleted card is found too, but a live card of the same
    // barcode comes first.
    return addQuickSaleLineOf(s, documentId,
                              QStringLiteral("(b.barkodno= :bno or b.barkodno2= :bno or b.barkodno3= :bno or b.barkodno4= :bno"
                                             " or b.barkodno5= :bno) order by b.silindi<>0, b.id limit 1"),
                              {{QStringLiteral("bno"), barcode}}, quantity);
}

namespace {
// A line of the till's draft as the scan reads it with the card.
struct DraftLine {
    qint64 id = 0;
    Amount miktar, sadet, kdvtutari;
    QString kdv;
    bool sameStock = false;   // of the scanned card's code, as the server compares codes
};

// The draft's lines as the card's read gives them: a JSON array of [id, miktar, sadet, kdv, kdvtutari,
// same code (true, false, or null for a line without a code)], the amounts as the server's exact texts;
// Null when the draft has none.
QVector<DraftLine> draftLines(const QVariant& json)
{
    QVector<DraftLine> lines;
    if (json.isNull())
        return lines;
    const auto amount = [](const QJsonValue& v) {
        return v.isString() ? Amount::tryParseSql(v.toString()).value_or(Amount()) : Amount();
    };
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toString().toUtf8()).array()) {
        const QJsonArray a = v.toArray();
        DraftLine l;
        l.id = qint64(a.at(0).toDouble());
        l.miktar = amount(a.at(1));
        l.sadet = amount(a.at(2));
        l.kdv = a.at(3).toString();
        l.kdvtutari = amount(a.at(4));
        l.sameStock = a.at(5).toBool();
        lines.append(l);
    }
    return lines;
}

// The draft's VAT breakdown with one line added or rewritten: the sums of the lines read under the
// draft's lock, the line written in place of what it was.
QVector<RateSum> ratesWith(const QVector<DraftLine>& lines, qint64 writtenLine, const QString& rate, const Amount& kdvtutari)
{
    QMap<QString, Amount> sums;
    for (const DraftLine& l : lines)
        if (l.id != writtenLine)
            sums[l.kdv] += l.kdvtutari;
    sums[rate] += kdvtutari;
    QVector<RateSum> rates;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        rates.append({it.key(), it.value()});
    return rates;
}

AddedLine addQuickSaleLineOf(const Session& s, qint64 documentId, const QString& cardIs, const QVariantMap& key, qint64 quantity)
{
    const Statements st(s);
    // The draft's row first: a payment or a conversion holds it while closing or converting the draft,
    // and a line written after that would sit in a closed document without its stock movement, or in an
    // invoice nobody scanned it for.
    const auto draft = st.first({QStringLiteral("select id, matrahlar from fatura where id= :fid and kapat=1 and fatura_turu= :ft for update")},
                                {{QStringLiteral("fid"), documentId}, {QStringLiteral("ft"), QuickSaleKind}});
    if (!draft) {
        AddedLine closed;
        closed.draftClosed = true;
        return closed;
    }
    // The card found (b) stands for the live card of its code (k): the line keeps only the code, and the
    // payment moves the stock of the live card, so price, unit and rate come from it too, whichever card's
    // barcode was scanned. Without a live card of the code (or without a code) the card found is its own.
    // The card with its sales price and the draft's lines (its own stock's line to merge into, the others
    // for the VAT breakdown) in one read and one row: the till waits for every round trip.
    QVariantMap values = key;
    values.insert(QStringLiteral("fid"), documentId);
    const auto card = st.first(
        {QStringLiteral("select k.stok_kodu, k.stok_adi, k.birim, k.anabirim, k.kdvorani, k.kdvdurum, k.grubu,"
                        " (select f.fiyat from stokfiyatlar f where f.stokid=k.id and f.tur=2 order by f.id asc limit 1) as satis_fiyati,"),
         QStringLiteral(" (select json_arrayagg(json_array(l.id, cast(l.miktar as char), cast(l.sadet as char), l.kdv,"
                        " cast(l.kdvtutari as char), l.stok_kodu = coalesce(k.stok_kodu, ''))) from faturadetay l where l.fatura_id= :fid) as satirlar"),
         QStringLiteral(" from stokkartlar k where k.id=(select coalesce(") + StockCards::liveIdOfCode(QStringLiteral("b.stok_kodu"))
             + QStringLiteral(", b.id) from stokkartlar b where ") + cardIs + QStringLiteral(")")},
        values);
    if (!card)
        return {};
    const QString stockCode = card->text(QStringLiteral("stok_kodu"));
    const QVector<DraftLine> lines = draftLines(card->value(QStringLiteral("satirlar")));
    const DraftLine* existing = nullptr;   // the stock's first line
    for (const DraftLine& l : lines)
        if (l.sameStock && (!existing || l.id < existing->id))
            existing = &l;

    // The base count: the quantity in the main unit's multiplier, when the card has a main unit.
    qint64 u = quantity;
    qint64 multiplier = 1;
    QString unit = card->text(QStringLiteral("birim"));
    const QString anabirim = card->isNull(QStringLiteral("anabirim")) ? QStringLiteral("0") : card->text(QStringLiteral("anabirim"));
    if (anabirim != QLatin1String("0")) {
        if (const auto b = st.first({QStringLiteral("Select * from stokbirimler where id=:id")}, {{QStringLiteral("id"), anabirim}})) {
            multiplier = b->isNull(QStringLiteral("carpan")) ? 1 : b->integer(QStringLiteral("carpan"));
            u = std::llround(double(multiplier) * double(quantity));
            if (!b->isNull(QStringLiteral("birimadi")))
                unit = b->text(QStringLiteral("birimadi"));
        }
    }
    const Amount price = card->amount(QStringLiteral("satis_fiyati"));
    const QString rate = LineAmounts::paddedRate(card->text(QStringLiteral("kdvorani")));
    const QString kdvdurum = card->text(QStringLiteral("kdvdurum"));

    const double baseQuantity = existing ? existing->sadet.toDouble() + double(u) : double(u);
    const StockLineVat vat = stockLineVat(baseQuantity * price.toDouble(), rate, kdvdurum);
    const Amount miktar = existing ? existing->miktar + Amount::fromUnits(quantity * Amount::Scale)
                                   : Amount::fromUnits(quantity * Amount::Scale);
    check(s, QStringLiteral("miktar"), miktar, QStringLiteral("Miktar"));
    const Amount sadet = Amount::fromDouble(baseQuantity);
    check(s, QStringLiteral("sadet"), sadet, QStringLiteral("Adet"));
    checkLineAmount(s, QStringLiteral("aratoplam"), vat.aratoplam, QStringLiteral("ara toplamı"), QStringLiteral("Miktar"));
    checkLineAmount(s, QStringLiteral("kdvtutari"), vat.kdvtutari, QStringLiteral("KDV tutarı"), QStringLiteral("Miktar"));
    const Amount kdvtutari = Amount::fromDouble(vat.kdvtutari);
    const Amount aratoplam = Amount::fromDouble(vat.aratoplam);

    AddedLine added;
    added.cardFound = true;
    if (existing) {
        added.merged = true;
        added.lineId = existing->id;
        st.exec({QStringLiteral("update faturadetay set "), QStringLiteral(" fiyat= :fiyat,"), QStringLiteral(" miktar= :miktar,"),
                 QStringLiteral(" kdvtutari= :kdvtutari,"), QStringLiteral(" kdv= :kdv,"), QStringLiteral(" aratoplam= :aratoplam,"),
                 QStringLiteral(" birim= :birim,"), QStringLiteral(" sadet= :sadet,"), QStringLiteral(" temelmiktar= :temel"),
                 QStringLiteral(" where id= :fdid")},
                {{QStringLiteral("fiyat"), bound(price)}, {QStringLiteral("miktar"), bound(miktar)},
                 {QStringLiteral("kdvtutari"), bound(kdvtutari)}, {QStringLiteral("kdv"), boundText(rate)},
                 {QStringLiteral("aratoplam"), bound(aratoplam)}, {QStringLiteral("birim"), boundText(unit)},
                 {QStringLiteral("sadet"), bound(sadet)}, {QStringLiteral("temel"), multiplier}, {QStringLiteral("fdid"), added.lineId}});
    } else {
        // temelmiktar carries the multiplier, so the line rule of a later grid edit keeps the base quantity.
        added.lineId = st.insert({QStringLiteral("insert into faturadetay (fatura_id,Urun_kodu,urun_adi,fiyat,miktar,sadet,birim,kdv,uruntur,aratoplam, hizmetbitis,"),
                 QStringLiteral("uhdet,kdvdh,kdvtutari,Stok_Kodu,temelmiktar) Values(:fid,'',:adi,:fiyat,:miktar,:sadet,:birim,:kdv,:tur,:ara,:bitis,"
                                "'0',:kdvdh,:kdvtutari,:kod,:temel)")},
                {{QStringLiteral("fid"), documentId}, {QStringLiteral("adi"), boundText(card->text(QStringLiteral("stok_adi")))},
                 {QStringLiteral("fiyat"), bound(price)}, {QStringLiteral("miktar"), QString::number(quantity)},
                 {QStringLiteral("sadet"), bound(sadet)}, {QStringLiteral("birim"), boundText(unit)}, {QStringLiteral("kdv"), boundText(rate)},
                 {QStringLiteral("tur"), boundText(card->text(QStringLiteral("grubu")))}, {QStringLiteral("ara"), bound(aratoplam)},
                 {QStringLiteral("bitis"), s.sqlToday()}, {QStringLiteral("kdvdh"), boundText(kdvdurum)},
                 {QStringLiteral("kdvtutari"), bound(kdvtutari)}, {QStringLiteral("kod"), boundText(stockCode)},
                 {QStringLiteral("temel"), multiplier}});
    }
    // The breakdown in the scan's own transaction: the header is locked already, and the till writes
    // nothing more once the line is shown. Rewritten only when it says something else.
    const QVector<RateSum> rates = ratesWith(lines, added.lineId, rate, kdvtutari);
    if (rates.size() > 1) {
        added.vatBreakdown = vatBreakdownText(rates, BreakdownStyle::Till);
        if (*added.vatBreakdown != draft->text(QStringLiteral("matrahlar")))
            writeVatBreakdown(s, documentId, rates, BreakdownStyle::Till);
    }
    return added;
}

}

AddedLine addSalesScreenLine(const Session& s, qint64 documentId, const QString& stockCode, const QVariant& quantity,
                             const QVariant& typedRowId)
{
    const Statements st(s);
    // The document first, so two workstations adding to it queue and the later one merges.
    if (documentId != 0)
        lockDocument(st, documentId);
    // The typed row never belonged to the document; it goes whatever the code turns out to be.
    if (!typedRowId.isNull())
        st.exec({QStringLiteral("delete from faturadetay where id=:id and fatura_id is null")}, {{QStringLiteral("id"), typedRowId}});
    const auto card = StockCards::byCode(st, stockCode);
    if (!card || documentId == 0)
        return {};

    const std::optional<Amount> typed = typedQuantity(quantity);
    if (!typed)
        throw std::invalid_argument(InputRefusal::quantity(QStringLiteral("Miktarı")).toStdString());

    const auto existing = lineOfStock(st, documentId, stockCode);
    // A merged line keeps its unit: its base quantity grows by the multiplier it carries.
    const Amount multiplier = existing && !existing->isNull(QStringLiteral("temelmiktar")) ? existing->amount(QStringLiteral("temelmiktar"))
                                                                                          : Amount::parseTurkish(QStringLiteral("1"));
    const Amount miktar = existing ? existing->amount(QStringLiteral("miktar")) + *typed : *typed;
    const Amount price = salesPrice(st, card->value(QStringLiteral("id")));
    const QString kdvorani = card->text(QStringLiteral("kdvorani"));
    const QString kdvdurum = card->text(QStringLiteral("kdvdurum"));
    const StockLineVat vat = stockLineVat(miktar.toDouble() * price.toDouble(), kdvorani, kdvdurum);
    check(s, QStringLiteral("miktar"), miktar, QStringLiteral("Miktarı"));
    const Amount sadet = Amount::fromDouble(miktar.toDouble() * multiplier.toDouble());
    check(s, QStringLiteral("sadet"), sadet, QStringLiteral("S. ADET"));
    checkLineAmount(s, QStringLiteral("aratoplam"), vat.aratoplam, QStringLiteral("ara toplamı"), QStringLiteral("Miktarı"));
    checkLineAmount(s, QStringLiteral("kdvtutari"), vat.kdvtutari, QStringLiteral("KDV tutarı"), QStringLiteral("Miktarı"));
    const Amount kdvtutari = Amount::fromDouble(vat.kdvtutari);
    const Amount aratoplam = Amount::fromDouble(vat.aratoplam);

    AddedLine added;
    added.cardFound = true;
    if (existing) {
        added.merged = true;
        added.lineId = existing->integer(QStringLiteral("id"));
        st.exec({QStringLiteral("update faturadetay set "), QStringLiteral(" fiyat= :fiyat,"), QStringLiteral(" miktar= :miktar,"),
                 QStringLiteral(" sadet= :sadet,"), QStringLiteral(" kdvtutari= :kdvtutari,"), QStringLiteral(" aratoplam= :aratoplam"),
                 QStringLiteral(" where id= :fdid")},
                {{QStringLiteral("fiyat"), bound(price)}, {QStringLiteral("miktar"), bound(miktar)}, {QStringLiteral("sadet"), bound(sadet)},
                 {QStringLiteral("kdvtutari"), bound(kdvtutari)}, {QStringLiteral("aratoplam"), bound(aratoplam)},
                 {QStringLiteral("fdid"), added.lineId}});
        return added;
    }
    // The stock moves by sadet at confirmation, so the new line carries its base quantity.
    added.lineId = st.insert({QStringLiteral("insert into faturadetay (fatura_id,Urun_kodu,urun_adi,fiyat,miktar,birim,kdv,uruntur,aratoplam, hizmetbitis,"),
             QStringLiteral("uhdet,kdvdh,kdvtutari,Stok_Kodu,temelmiktar,sadet) Values(:fid,'',:adi,:fiyat,:miktar,:birim,:kdv,:tur,:ara,:bitis,"
                            "'0',:kdvdh,:kdvtutari,:kod,1,:sadet)")},
            {{QStringLiteral("fid"), documentId}, {QStringLiteral("adi"), boundText(card->text(QStringLiteral("stok_adi")))},
             {QStringLiteral("fiyat"), bound(price)}, {QStringLiteral("miktar"), bound(miktar)},
             {QStringLiteral("birim"), boundText(card->text(QStringLiteral("birim")))}, {QStringLiteral("kdv"), boundText(kdvorani)},
             {QStringLiteral("tur"), boundText(card->text(QStringLiteral("grubu")))}, {QStringLiteral("ara"), bound(aratoplam)},
             {QStringLiteral("bitis"), s.sqlToday()}, {QStringLiteral("kdvdh"), boundText(kdvdurum)},
             {QStringLiteral("kdvtutari"), bound(kdvtutari)}, {QStringLiteral("kod"), boundText(stockCode)},
             {QStringLiteral("sadet"), bound(sadet)}});
    return added;
}

qint64 addEditorLine(const Session& s, const EditorLine& l)
{
    const EditorAmounts a = editorLineAmounts(l.price, l.kdv, l.vatIncluded, l.iskonto, l.miktar, l.carpan);
    const Statements st(s);
    return st.insert({QStringLiteral("insert into faturadetay (fatura_id,Urun_kodu,depo,urun_adi,fiyat,miktar,birim,kdv,uruntur,aratoplam, hizmetbitis,"),
             QStringLiteral("uhdet,iskonto,iskontotutari,Stok_Kodu,sadet,temelmiktar,kdvtutari) Values("),
             QStringLiteral(":fatura_id, :urun_kodu, :depo, :urun_adi, :fiyat, :miktar, :birim, :kdv, :uruntur, :aratoplam,"
                            " :hizmetbitis, :uhdet, :iskonto, :iskontotutari, :stok_kodu, :sadet, :temelmiktar, :kdvtutari)")},
            {{QStringLiteral("fatura_id"), l.documentId},
             {QStringLiteral("urun_kodu"), boundText(l.urunKodu)},
             {QStringLiteral("depo"), boundText(l.depo)},
             {QStringLiteral("urun_adi"), boundText(l.urunAdi)},
             {QStringLiteral("fiyat"), bound(Amount::fromDouble(a.p))},
             {QStringLiteral("miktar"), bound(l.miktar)},
             {QStringLiteral("birim"), boundText(l.birim)},
             {QStringLiteral("kdv"), boundText(l.kdv)},
             {QStringLiteral("uruntur"), boundText(l.uruntur)},
             {QStringLiteral("aratoplam"), bound(Amount::fromDouble(a.araToplam()))},
             {QStringLiteral("hizmetbitis"), TurkishFormat::yearMonthDay(l.hizmetbitis)},
             {QStringLiteral("uhdet"), l.uhdet ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("iskonto"), bound(l.iskonto)},
             {QStringLiteral("iskontotutari"), bound(Amount::fromDouble(a.iskontoTutari()))},
             {QStringLiteral("stok_kodu"), boundText(l.stokKodu)},
             {QStringLiteral("sadet"), bound(Amount::fromDouble(a.q))},
             {QStringLiteral("temelmiktar"), QString::number(l.carpan)},
             {QStringLiteral("kdvtutari"), bound(Amount::fromDouble(a.kdvTutari()))}});
}

qint64 addMovementLine(const Session& s, const MovementLine& l)
{
    const Statements st(s);
    return st.insert({QStringLiteral("insert into faturadetay (fatura_id,Urun_kodu,urun_adi,fiyat,miktar,birim,kdv,uruntur,aratoplam, hizmetbitis,"
                            "uhdet,iskonto,iskontotutari,Stok_Kodu,sadet,temelmiktar,kdvtutari) Values("
                            ":fid,'',:ad,:fiyat,'1','ADET',:kdv,'',:ara,:bitis,'0','0','0','','1','1',:kdvtutari)")},
            {{QStringLiteral("fid"), l.documentId},
             {QStringLiteral("ad"), boundText(l.urunAdi)},
             {QStringLiteral("fiyat"), bound(l.net)},
             {QStringLiteral("kdv"), boundText(l.rateText)},
             {QStringLiteral("ara"), bound(l.net)},
             {QStringLiteral("bitis"), s.sqlToday()},
             {QStringLiteral("kdvtutari"), bound(l.vat)}});
}

// ---- removing lines, withholding, VAT breakdown ----

void removeLine(const Session& s, qint64 documentId, const QVariant& lineId)
{
    Statements(s).exec({QStringLiteral("Delete from faturadetay "), QStringLiteral(" Where id=:id and fatura_id=:fid")},
                       {{QStringLiteral("id"), lineId}, {QStringLiteral("fid"), documentId}});
}

void removeAllLines(const Session& s, qint64 documentId)
{
    Statements(s).exec({QStringLiteral("Delete from faturadetay  where id is not null"), QStringLiteral(" and  fatura_id=:fid")},
                       {{QStringLiteral("fid"), documentId}});
}

bool lockOpenQuickSaleDraft(const Session& s, qint64 draftId)
{
    return lockQuickSaleDraft(Statements(s), draftId);
}

bool removeQuickSaleLine(const Session& s, qint64 draftId, const QVariant& lineId)
{
    if (!lockOpenQuickSaleDraft(s, draftId))
        return false;
    removeLine(s, draftId, lineId);
    return true;
}

bool removeAllQuickSaleLines(const Session& s, qint64 draftId)
{
    if (!lockOpenQuickSaleDraft(s, draftId))
        return false;
    removeAllLines(s, draftId);
    return true;
}

std::optional<QString> setWithholding(const Session& s, qint64 documentId, const QString& code)
{
    const Statements st(s);
    const auto row = st.first({QStringLiteral("select * from tevkifat where id is not null"), QStringLiteral(" and kodu= :kod")},
                              {{QStringLiteral("kod"), code}});
    if (!row || documentId == 0)
        return std::nullopt;
    st.exec({QStringLiteral("update fatura set tevkifatoran=:oran, tevkifat=:yuzde where id=:id")},
            {{QStringLiteral("oran"), row->text(QStringLiteral("kodu")) + QStringLiteral(" - ") + row->text(QStringLiteral("aciklama"))},
             {QStringLiteral("yuzde"), bound(row->amount(QStringLiteral("yuzde")))},
             {QStringLiteral("id"), documentId}});
    return row->text(QStringLiteral("oran"));
}

namespace {
// A rate as a number: "8" and "08" are one rate, and an empty rate is no VAT, as every line rule reads it.
// A fraction the rules refuse still sorts by its value; nothing for a text that is no number.
std::optional<double> rateValue(const QString& rate)
{
    try {
        return double(LineAmounts::vatRate(rate));
    } catch (const DbError&) {
    }
    bool ok = false;
    const double v = rate.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
}

QVector<RateSum> orderedRates(const QVector<RateSum>& rates)
{
    QVector<RateSum> out;
    QVector<std::optional<double>> values;
    for (const RateSum& r : rates) {
        const std::optional<double> v = rateValue(r.rate);
        const auto same = v ? std::find(values.cbegin(), values.cend(), v) : values.cend();
        if (same != values.cend()) {
            out[same - values.cbegin()].kdv += r.kdv;
            continue;
        }
        out.append({r.rate.trimmed().isEmpty() ? QStringLiteral("0") : r.rate, r.kdv});
        values.append(v);
    }
    QVector<int> order(out.size());
    std::iota(order.begin(), order.end(), 0);
    // Numbers first, smallest first; a text that is no number after them, as it came.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (values[a] && values[b])
            return *values[a] < *values[b];
        return values[a].has_value() && !values[b].has_value();
    });
    QVector<RateSum> sorted;
    for (int i : order)
        sorted.append(out[i]);
    return sorted;
}

QString vatBreakdownText(const QVector<RateSum>& rates, BreakdownStyle style)
{
    QStringList lines;
    for (const RateSum& r : orderedRates(rates)) {
        const QString sum = TurkishFormat::plainDecimal(r.kdv);
        lines << (style == BreakdownStyle::Invoice ? QStringLiteral("%") + r.rate + QStringLiteral(" KDV = ") + sum + QStringLiteral(" TL")
                                                   : r.rate + QStringLiteral(" KDV = ") + sum);
    }
    return lines.join(QLatin1Char('\n'));
}

bool writeVatBreakdown(const Session& s, qint64 documentId, const QVector<RateSum>& rates, BreakdownStyle style)
{
    if (rates.size() <= 1 || documentId == 0)
        return false;
    const QString text = vatBreakdownText(rates, style);
    const auto limit = ColumnLimits::find(s.database(), QStringLiteral("fatura"), QStringLiteral("matrahlar"));
    if (limit && !limit->fitsText(text))
        return false;
    Statements(s).exec({QStringLiteral("update fatura set "), QStringLiteral(" matrahlar= :matrah"), QStringLiteral(" where id= :fdid")},
                       {{QStringLiteral("matrah"), text}, {QStringLiteral("fdid"), documentId}});
    return true;
}

bool writeVatBreakdown(const Session& s, qint64 documentId, BreakdownStyle style)
{
    const Records rows = Statements(s).select({QStringLiteral("Select KDV,sum(KDVtutari) as kdvtutarim  from faturadetay where fatura_id=:fid"),
                                                QStringLiteral(" group by kdv")},
                                               {{QStringLiteral("fid"), documentId}});
    QVector<RateSum> rates;
    for (const Record& r : rows)
        rates.append({r.text(QStringLiteral("KDV")), r.amount(QStringLiteral("kdvtutarim"))});
    return writeVatBreakdown(s, documentId, rates, style);
}
}
