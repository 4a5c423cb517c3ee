/*
 * Writes the rows that postings are built from: customer movements, cash and bank rows, stock
 * movements with their adet changes, follow-ups and the closing update of a document header, each
 * as bound values through Statements on the session. Small helpers turn a column list into an
 * INSERT, batch stock movements into multi-row INSERTs of at most 500 rows, and fold summed
 * quantities into one CASE update per chunk of cards. The post functions pair an insert with the
 * stamp or link that needs its new id. postStockLines and reverseStockLines are the batched forms
 * of postStockLine and reverseStockLine.
 */
#include "postings/ledgers.h"

#include "postings/amountinwords.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "postings/stockcards.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {
using Columns = QList<std::pair<QString, QVariant>>;

// A date or datetime as a bound value: a strict session takes no '' there, so a row without one has Null.
QVariant dateOrNull(const QString& text)
{
    // An empty text binds as a null QVariant and any other text is bound as given; nothing here
    // checks that it is a date.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// "insert into <table> (<first line>" + "<second line>) Values(...)" over a fixed list of columns, for
// the rows whose writers leave some columns out.
qint64 insertRow(const Statements& st, const QString& table, const Columns& columns)
{
    // Each placeholder is the column name in lower case, so the column names of one list must
    // differ by more than case, or a later value would replace an earlier one in `values`.
    QStringList names, params;
    QVariantMap values;
    for (const auto& [name, value] : columns) {
        const QString param = name.toLower();
        names << name;
        params << QLatin1Char(':') + param;
        values.insert(param, value);
    }
    // The text reaches Statements as two pieces, the column list and the Values list. The result
    // is the id that insert returns.
    return st.insert({QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QLatin1Char(',')) + QLatin1Char(')'),
                      QStringLiteral(" Values(") + params.join(QLatin1Char(',')) + QLatin1Char(')')},
                     values);
}

// Rows of one multi-row statement: far below the server's 65,535 placeholders at 16 values a row.
constexpr int RowsPerStatement = 500;

// One multi-row INSERT of the movements [from, to).
void insertMovements(const Statements& st, const QVector<StockLine>& lines, int from, int to)
{
    QStringList names, rows;
    QVariantMap values;
    for (int i = from; i < to; ++i) {
        const Columns c = Ledgers::stockMovementColumns(lines[i].movement);
        QStringList rowNames, params;
        for (const auto& [name, value] : c) {
            const QString param = name.toLower() + QLatin1Char('_') + QString::number(i);
            rowNames << name;
            params << QLatin1Char(':') + param;
            values.insert(param, value);
        }
        // The first row fixes the column list. A later row with a different list, such as one with
        // an evrakno or a depo the first lacks, throws invalid_argument before anything is sent,
        // because one VALUES list needs the same columns in every row.
        if (i == from)
            names = rowNames;
        else if (rowNames != names)
            throw std::invalid_argument("the movements of one statement write different columns");
        rows << QLatin1Char('(') + params.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The whole range goes out as one statement, insert into stokhareketleri (…) Values(…),(…),
    // and no id is read back.
    st.exec({QStringLiteral("insert into stokhareketleri (") + names.join(QLatin1Char(',')) + QLatin1Char(')'),
             QStringLiteral(" Values") + rows.join(QLatin1Char(','))},
            values);
}

// adet of every card changed by its summed quantity on `side`, by one "UPDATE … CASE id" per chunk of
// cards. The sum goes in as an exact decimal, never through a floating-point string conversion.
void changeQuantities(const Statements& st, StockSide side, const std::map<qint64, Amount>& perCard)
{
    // The map yields cards in ascending id order. Each pass of the outer loop takes up to 500 of
    // them, so 1,200 cards make three statements of 500, 500 and 200.
    auto it = perCard.cbegin();
    while (it != perCard.cend()) {
        QStringList cases, ids;
        QVariantMap values;
        for (int n = 0; n < RowsPerStatement && it != perCard.cend(); ++n, ++it) {
            // n restarts at 0 in every chunk, so the names s0, q0, i0 and the rest are unique only
            // within one statement.
            const QString i = QString::number(n);
            cases << QStringLiteral(" when :s") + i + QStringLiteral(" then :q") + i;
            ids << QStringLiteral(":i") + i;
            // Each card binds its id twice: as :sN inside the CASE and as :iN in the IN list.
            values.insert(QStringLiteral("s") + i, it->first);
            values.insert(QStringLiteral("q") + i, bound(it->second));
            values.insert(QStringLiteral("i") + i, it->first);
        }
        // For cards 7 and 9 on In this reads adet= adet+ cast(case id when :s0 then :q0 when :s1
        // then :q1 end as decimal(24,4)) where id in (:i0,:i1). The IN list keeps any row the CASE
        // does not name, which would get a null there, out of the update.
        st.exec({QStringLiteral(" Update stokkartlar set "),
                 (side == StockSide::In ? QStringLiteral(" adet= adet+ cast(case id") : QStringLiteral(" adet= adet- cast(case id"))
                     + cases.join(QString()) + QStringLiteral(" end as decimal(24,4))"),
                 QStringLiteral(" where id in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')')},
                values);
    }
}
}

QString Ledgers::sideText(StockSide side)
{
    return side == StockSide::In ? QStringLiteral("GİRİŞ") : QStringLiteral("ÇIKIŞ");
}

qint64 Ledgers::insertCustomerMovement(const Session& s, const CustomerMovement& m)
{
    const Statements st(s);
    // Only sonislemtarihi goes through dateOrNull; tarih and vadetarihi are bound with boundText
    // however they are filled.
    return st.insert({QStringLiteral("insert into carihareketler(islem,cari,aciklama,tarih,vadetarihi,sonislemtarihi,odemesekli,evrakno,borc,alacak,toplam ) "),
                      QStringLiteral("values(:islem,:cari,:aciklama,:tarih,:vadetarihi,:sonislemtarihi,:odemesekli,:evrakno,:borc,:alacak,:toplam)")},
                     {{QStringLiteral("islem"), boundText(m.islem)},
                      {QStringLiteral("cari"), m.cari},
                      {QStringLiteral("aciklama"), boundText(m.aciklama)},
                      {QStringLiteral("tarih"), boundText(m.tarih)},
                      {QStringLiteral("vadetarihi"), boundText(m.vadetarihi)},
                      {QStringLiteral("sonislemtarihi"), dateOrNull(m.sonislemtarihi)},
                      {QStringLiteral("odemesekli"), boundText(m.odemesekli)},
                      {QStringLiteral("evrakno"), boundText(m.evrakno)},
                      {QStringLiteral("borc"), bound(m.borc)},
                      {QStringLiteral("alacak"), bound(m.alacak)},
                      {QStringLiteral("toplam"), bound(m.toplam)}});
}

void Ledgers::stampCustomerMovement(const Session& s, qint64 movementId)
{
    RecordRoutines::kayitimzala(s, QStringLiteral("carihareketler"), QStringLiteral("Kayit"), movementId);
}

qint64 Ledgers::postCustomerMovement(const Session& s, const CustomerMovement& m)
{
    // The stamp needs the id that the insert has just read back, so these two steps keep this
    // order.
    const qint64 id = insertCustomerMovement(s, m);
    stampCustomerMovement(s, id);
    return id;
}

void Ledgers::lockCustomer(const Session& s, const QVariant& customerId)
{
    // A null customer id sends no statement and takes no lock.
    if (customerId.isNull())
        return;
    // The select runs only for the row lock that "for update" takes; its rows are discarded.
    Statements(s).select({QStringLiteral("select id from cari where id=:id for update")}, {{QStringLiteral("id"), customerId}});
}

bool Ledgers::hasCustomerMovement(const Session& s, const QVariant& customerId)
{
    // limit 1 keeps the read to one row at most; the result is true when any movement names this
    // customer.
    return Statements(s)
        .first({QStringLiteral(" Select id from carihareketler where id is not null "), QStringLiteral(" and cari=:cid"),
                QStringLiteral(" order by id desc limit 1")},
               {{QStringLiteral("cid"), customerId}})
        .has_value();
}

qint64 Ledgers::insertCashRow(const Session& s, const CashRow& row)
{
    const Statements st(s);
    return st.insert({QStringLiteral("insert into kasa (kasa,aciklama,tutar,tarih,ggtur,evrakno,"),
                      QStringLiteral("islem) Values(:kasa,:aciklama,:tutar,:tarih,:ggtur,:evrakno,:islem)")},
                     {{QStringLiteral("kasa"), row.kasa},
                      {QStringLiteral("aciklama"), boundText(row.aciklama)},
                      {QStringLiteral("tutar"), bound(row.tutar)},
                      {QStringLiteral("tarih"), boundText(row.tarih)},
                      {QStringLiteral("ggtur"), boundText(row.ggtur)},
                      {QStringLiteral("evrakno"), boundText(row.evrakno)},
                      {QStringLiteral("islem"), boundText(row.islem)}});
}

qint64 Ledgers::insertBankRow(const Session& s, const BankRow& row)
{
    // The columns are collected in a fixed order. toplam and islemsaati join the list only when
    // they are set, so a row without them leaves those columns out of the insert.
    Columns c{{QStringLiteral("bankaid"), row.bankaid},
              {QStringLiteral("aciklama"), boundText(row.aciklama)},
              {QStringLiteral("borc"), bound(row.borc)},
              {QStringLiteral("alacak"), bound(row.alacak)}};
    if (row.toplam)
        c.append({QStringLiteral("toplam"), bound(*row.toplam)});
    c.append({QStringLiteral("islemtarihi"), boundText(row.islemtarihi)});
    if (row.islemsaati)
        c.append({QStringLiteral("islemsaati"), boundText(*row.islemsaati)});
    c.append({QStringLiteral("ggtur"), boundText(row.ggtur)});
    c.append({QStringLiteral("evrakno"), boundText(row.evrakno)});
    c.append({QStringLiteral("islemturu"), boundText(row.islemturu)});
    const Statements st(s);
    // The column list varies from row to row, so the statement is built by insertRow and not
    // written out.
    return insertRow(st, QStringLiteral("bankahareketleri"), c);
}

void Ledgers::linkCashRow(const Session& s, qint64 movementId, const QVariant& cashRowId)
{
    // The cash and bank links differ only in the row id and the "Kasa" or "Banka" text passed to
    // kasabankabagla.
    RecordRoutines::kasabankabagla(Statements(s), cashRowId, QStringLiteral("carihareketler"), QStringLiteral("Kasa"), movementId);
}

void Ledgers::linkBankRow(const Session& s, qint64 movementId, const QVariant& bankRowId)
{
    RecordRoutines::kasabankabagla(Statements(s), bankRowId, QStringLiteral("carihareketler"), QStringLiteral("Banka"), movementId);
}

qint64 Ledgers::postCashRow(const Session& s, qint64 movementId, const CashRow& row)
{
    // The link needs the id of the new cash row, so the insert runs first.
    const qint64 id = insertCashRow(s, row);
    linkCashRow(s, movementId, id);
    return id;
}

qint64 Ledgers::postBankRow(const Session& s, qint64 movementId, const BankRow& row)
{
    const qint64 id = insertBankRow(s, row);
    linkBankRow(s, movementId, id);
    return id;
}

void Ledgers::changeStockQuantity(const Session& s, const QVariant& stokId, StockSide side, const Amount& quantity)
{
    // adet changes relative to its stored value in the statement itself; it is never read first.
    Statements(s).exec({QStringLiteral(" Update stokkartlar set "),
                        side == StockSide::In ? QStringLiteral(" adet= adet+ :adet") : QStringLiteral(" adet= adet- :adet"),
                        QStringLiteral(" where id=:sid")},
                       {{QStringLiteral("adet"), bound(quantity)}, {QStringLiteral("sid"), stokId}});
}

QList<std::pair<QString, QVariant>> Ledgers::stockMovementColumns(const StockMovement& m)
{
    // Optional fields join the list only when set, so two movements write the same columns only
    // when they agree on evrakno, depo, kaydeden and kayittarihi. insertMovements depends on this.
    Columns c{{QStringLiteral("stok_id"), m.stokId}, {QStringLiteral("aciklama"), boundText(m.aciklama)}};
    if (m.evrakno)
        c.append({QStringLiteral("evrakno"), boundText(*m.evrakno)});
    // Without an islemturu of its own, the row takes the side's text, "GİRİŞ" or "ÇIKIŞ".
    c.append({QStringLiteral("islemturu"), m.islemturu ? boundText(*m.islemturu) : sideText(m.side)});
    c.append({QStringLiteral("miktar"), bound(m.miktar)});
    c.append({QStringLiteral("miktarbirim"), boundText(m.miktarbirim)});
    c.append({QStringLiteral("temelmiktar"), bound(m.temelmiktar)});
    c.append({QStringLiteral("stokadet"), bound(m.stokadet)});
    c.append({QStringLiteral("urunfiyati"), bound(m.urunfiyati)});
    c.append({QStringLiteral("islemtutari"), bound(m.islemtutari)});
    c.append({QStringLiteral("tarih"), dateOrNull(m.tarih)});
    if (m.depo)
        c.append({QStringLiteral("depo"), boundText(*m.depo)});
    c.append({QStringLiteral("islem"), boundText(m.islem)});
    if (m.kaydeden)
        c.append({QStringLiteral("kaydeden"), *m.kaydeden});
    if (m.kayittarihi)
        c.append({QStringLiteral("kayittarihi"), *m.kayittarihi});
    return c;
}

void Ledgers::insertStockMovement(const Session& s, const StockMovement& m)
{
    // The id that insertRow returns is dropped.
    insertRow(Statements(s), QStringLiteral("stokhareketleri"), stockMovementColumns(m));
}

void Ledgers::postStockLine(const Session& s, const StockMovement& m, const Amount& baseQuantity, StockOrder order)
{
    // The order alone decides whether adet changes before or after the movement is written; the
    // statements are the same either way.
    if (order == StockOrder::QuantityThenMovement)
        changeStockQuantity(s, m.stokId, m.side, baseQuantity);
    insertStockMovement(s, m);
    if (order == StockOrder::MovementThenQuantity)
        changeStockQuantity(s, m.stokId, m.side, baseQuantity);
}

void Ledgers::postStockLines(const Session& s, const QVector<StockLine>& lines, StockOrder order)
{
    // An empty list sends no statement.
    if (lines.isEmpty())
        return;
    const Statements st(s);
    // The sums are kept per side, not netted. A card with an In line of 3 and an Out line of 1
    // gets adet+3 in the In statement and adet-1 in the Out statement.
    const auto quantities = [&] {
        std::map<qint64, Amount> in, out;
        for (const StockLine& l : lines)
            (l.movement.side == StockSide::In ? in : out)[l.movement.stokId.toLongLong()] += l.baseQuantity;
        // The In statement always runs before the Out statement, whatever order the lines come in.
        if (!in.empty())
            changeQuantities(st, StockSide::In, in);
        if (!out.empty())
            changeQuantities(st, StockSide::Out, out);
    };
    if (order == StockOrder::QuantityThenMovement)
        quantities();
    // The movements keep the caller's order in chunks of 500: 1,203 lines go out as [0,500),
    // [500,1000) and [1000,1203).
    for (int from = 0; from < lines.size(); from += RowsPerStatement)
        insertMovements(st, lines, from, std::min<int>(from + RowsPerStatement, lines.size()));
    if (order == StockOrder::MovementThenQuantity)
        quantities();
}

void Ledgers::reverseStockLine(const Session& s, const QVariant& stokId, StockSide side, const Amount& quantity,
                               const QString& evrakno)
{
    // `side` is applied as given; it is not inverted here.
    changeStockQuantity(s, stokId, side, quantity);
    // This deletes every movement of this stock under this evrakno, however many there are.
    Statements(s).exec({QStringLiteral(" Delete from stokhareketleri where evrakno= :eid and stok_id=:sid ")},
                       {{QStringLiteral("eid"), boundText(evrakno)}, {QStringLiteral("sid"), stokId}});
}

void Ledgers::reverseStockLines(const Session& s, const QVector<ReversedLine>& lines, StockSide side, const QString& evrakno)
{
    if (lines.isEmpty())
        return;
    // Repeated cards merge into one sum, so each card gets one change and one entry in the
    // delete's id list.
    std::map<qint64, Amount> perCard;
    for (const ReversedLine& l : lines)
        perCard[l.stokId] += l.quantity;
    const Statements st(s);
    // All adet changes run before any delete, in card id order.
    changeQuantities(st, side, perCard);
    auto it = perCard.cbegin();
    // The deletes go out in chunks of 500 ids, and every chunk binds the same :eid.
    while (it != perCard.cend()) {
        QStringList ids;
        QVariantMap values{{QStringLiteral("eid"), boundText(evrakno)}};
        for (int n = 0; n < RowsPerStatement && it != perCard.cend(); ++n, ++it) {
            const QString p = QStringLiteral("s") + QString::number(n);
            ids << QLatin1Char(':') + p;
            values.insert(p, it->first);
        }
        st.exec({QStringLiteral(" Delete from stokhareketleri where evrakno= :eid and stok_id in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')')},
                values);
    }
}

qint64 Ledgers::insertFollowUp(const Session& s, const FollowUp& f)
{
    const Statements st(s);
    // Only bitistarih goes through dateOrNull; the other texts are bound with boundText.
    return st.insert({QStringLiteral(" insert into urunhizmettakip (cari,urunhizmetadi,uruntur,islemtarih,bitistarih,birim,miktar )"),
                      QStringLiteral(" values(:cari,:urunhizmetadi,:uruntur,:islemtarih,:bitistarih,:birim,:miktar)")},
                     {{QStringLiteral("cari"), f.cari},
                      {QStringLiteral("urunhizmetadi"), boundText(f.urunhizmetadi)},
                      {QStringLiteral("uruntur"), boundText(f.uruntur)},
                      {QStringLiteral("islemtarih"), boundText(f.islemtarih)},
                      {QStringLiteral("bitistarih"), dateOrNull(f.bitistarih)},
                      {QStringLiteral("birim"), boundText(f.birim)},
                      {QStringLiteral("miktar"), bound(f.miktar)}});
}

Records Ledgers::documentLines(const Statements& st, qint64 documentId)
{
    // The card lookup is an expression from StockCards built into the select, so every line gets
    // its stokkart_id in this one statement.
    return st.select({QStringLiteral("Select l.*, ") + StockCards::idOfCode(QStringLiteral("l.stok_kodu")),
                      QStringLiteral("   as stokkart_id"),
                      QStringLiteral(" from faturadetay l where l.fatura_id=:fid"),
                      QStringLiteral(" order by l.id asc")},
                     {{QStringLiteral("fid"), documentId}});
}

void Ledgers::closeDocument(const Session& s, const DocumentHeader& h)
{
    // Every SET piece ends with a comma until yazi, which closes the list just before the Where
    // clause.
    QStringList sql{QStringLiteral("Update fatura set "),
                    QStringLiteral("  cari_id=:cari_id,"),
                    QStringLiteral("  faturatarihi=:faturatarihi,"),
                    QStringLiteral("  sevktarihi=:sevktarihi,"),
                    QStringLiteral("  aciklama=:aciklama,"),
                    QStringLiteral("  parabirimi=:parabirimi,"),
                    QStringLiteral("  aratoplam=:aratoplam,"),
                    QStringLiteral("  kdv=:kdv,"),
                    QStringLiteral("  geneltoplam=:geneltoplam,")};
    // yazi is "Yalnız ", then the words that tutariyaziyacevir gives for yaziTutari with the
    // arguments 1 and 1, then "#".
    QVariantMap v{{QStringLiteral("cari_id"), h.cariId},
                  {QStringLiteral("faturatarihi"), boundText(h.faturatarihi)},
                  {QStringLiteral("sevktarihi"), boundText(h.sevktarihi)},
                  {QStringLiteral("aciklama"), boundText(h.aciklama)},
                  {QStringLiteral("parabirimi"), boundText(h.parabirimi)},
                  {QStringLiteral("aratoplam"), bound(h.aratoplam)},
                  {QStringLiteral("kdv"), bound(h.kdv)},
                  {QStringLiteral("geneltoplam"), bound(h.geneltoplam)},
                  {QStringLiteral("odemesekli"), boundText(h.odemesekli)},
                  {QStringLiteral("fatura_turu"), boundText(h.faturaTuru)},
                  {QStringLiteral("yazi"), QStringLiteral("Yalnız ")
                                               + AmountInWords::tutariyaziyacevir(1, 1, h.yaziTutari) + QLatin1Char('#')},
                  {QStringLiteral("id"), h.id}};
    // An optional amount that is not set is left out of the SET list and keeps its stored value;
    // one that is set adds "  c=:c," and its bound value.
    const auto optional = [&](const char* column, const std::optional<Amount>& a) {
        if (!a)
            return;
        const QString c = QString::fromLatin1(column);
        sql << QStringLiteral("  ") + c + QStringLiteral("=:") + c + QLatin1Char(',');
        v.insert(c, bound(*a));
    };
    optional("tevkifedilen", h.tevkifedilen);
    optional("beyanedilen", h.beyanedilen);
    optional("iskontotoplam", h.iskontotoplam);
    // kapat=0 is written on every call, together with odemesekli.
    sql << QStringLiteral("  odemesekli=:odemesekli,") << QStringLiteral("  kapat=0,");
    if (h.faturano) {
        sql << QStringLiteral("  faturano=:faturano,");
        v.insert(QStringLiteral("faturano"), boundText(*h.faturano));
    }
    // Fatura_Turu binds as :fatura_turu, the lower-case key inserted into v above.
    sql << QStringLiteral("  Fatura_Turu=:fatura_turu,") << QStringLiteral("  yazi=:yazi") << QStringLiteral(" Where id=:id");
    Statements(s).exec(sql, v);
}
