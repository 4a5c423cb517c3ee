#include "postings/movementdelete.h"

#include "postings/ledgers.h"
#include "postings/salesdocument.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "postings/stockcards.h"

#include <QRegularExpression>

namespace {
const QString Fatura = QStringLiteral("FATURA");
const QString HizliSatis = QStringLiteral("HIZLI SATIŞ");
const QString AlisFaturasi = QStringLiteral("Alış Faturası");
const QString SatisFaturasi = QStringLiteral("Satış Faturası");

// The invoice's stock lines given back, then the invoice row. A purchase brought its stock in, so its
// delete takes the stock out again; every other kind (sale, quick sale, a row already gone) gives it back.
int reverseInvoice(const Session& s, const Statements& st, const QString& evrakno, const QVariant& cari,
                   MovementDeleteResult& result)
{
    const auto invoice = st.first({QStringLiteral("select fatura_turu from fatura where id= :id for update")},
                                  {{QStringLiteral("id"), evrakno.toLongLong()}});
    const bool purchase = invoice && invoice->text(QStringLiteral("fatura_turu")) == AlisFaturasi;
    const StockSide side = purchase ? StockSide::Out : StockSide::In;

    // The lines come in the index's order, by code; the cards change in id order, as in every posting.
    QVector<Ledgers::ReversedLine> reversed;
    const Records lines = st.select({QStringLiteral(" select * from faturadetay where fatura_id= :id ")},
                                    {{QStringLiteral("id"), evrakno.toLongLong()}});
    for (const Record& line : lines) {
        const QString code = line.text(QStringLiteral("stok_kodu"));
        if (code.isEmpty())
            continue;
        const auto card = StockCards::movedBy(st, code, evrakno);
        if (!card)
            continue;
        reversed.append({card->integer(QStringLiteral("id")), line.amount(QStringLiteral("sadet"))});
    }
    Ledgers::reverseStockLines(s, reversed, side, evrakno);
    result.invoiceDeleted = st.exec({QStringLiteral(" Delete from fatura where id= :id and cari_id=:cid")},
                                    {{QStringLiteral("id"), evrakno.toLongLong()}, {QStringLiteral("cid"), cari}})
        > 0;
    return int(reversed.size());
}
}

bool isInvoiceNumber(const QString& evrakno)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString t = evrakno.trimmed();
    return digits.match(t).hasMatch() && t.toLongLong() > 0;
}

QString movementGoneMessage()
{
    return QStringLiteral("Bu hareket başka bir kullanıcı tarafından silinmiş.");
}

namespace {
// The movement under its row lock, its customer locked before it as every posting of a customer's
// movements locks them. Its customer is read first without a lock; one changed meanwhile is locked too.
std::optional<Record> lockMovement(const Session& s, const Statements& st, qint64 movementId)
{
    const QVariant id = movementId;
    const auto owner = st.first({QStringLiteral("select cari from carihareketler where id= :id")}, {{QStringLiteral("id"), id}});
    if (owner)
        Ledgers::lockCustomer(s, owner->value(QStringLiteral("cari")));
    auto m = st.first({QStringLiteral("select * from carihareketler where id= :id for update")}, {{QStringLiteral("id"), id}});
    if (m && owner && m->value(QStringLiteral("cari")) != owner->value(QStringLiteral("cari")))
        Ledgers::lockCustomer(s, m->value(QStringLiteral("cari")));
    return m;
}
}

MovementDeleteResult postMovementDelete(const Session& s, qint64 movementId)
{
    const Statements st(s);
    const auto m = lockMovement(s, st, movementId);
    if (!m)
        throw PostingRefused(movementGoneMessage());

    MovementDeleteResult result;
    if (m->integer(QStringLiteral("kasaid")) != 0)
        result.cashRowDeleted = st.exec({QStringLiteral(" Delete from kasa where id= :id ")},
                                        {{QStringLiteral("id"), m->value(QStringLiteral("kasaid"))}})
            > 0;
    if (m->integer(QStringLiteral("bankaid")) != 0)
        result.bankRowDeleted = st.exec({QStringLiteral(" Delete from bankahareketleri where id= :id ")},
                                        {{QStringLiteral("id"), m->value(QStringLiteral("bankaid"))}})
            > 0;
    const QString islem = m->text(QStringLiteral("islem"));
    const QString evrakno = m->text(QStringLiteral("evrakno")).trimmed();
    // A document number that is no number names no invoice: there is nothing of one to take back.
    if (!m->amount(QStringLiteral("borc")).isZero() && (islem == Fatura || islem == HizliSatis)
        && isInvoiceNumber(evrakno))
        result.stockLinesReversed = reverseInvoice(s, st, evrakno, m->value(QStringLiteral("cari")), result);
    st.exec({QStringLiteral(" Delete from carihareketler where id= :id ")}, {{QStringLiteral("id"), movementId}});
    return result;
}

InvoicingAmounts invoicingAmounts(const Amount& total, const Amount& rate, bool vatExcluded)
{
    // The documented unrounded arithmetic; the line's DECIMAL(10,4) columns keep four places of it.
    const double t = total.toDouble();
    const double r = rate.toDouble();
    if (vatExcluded)
        return {total, Amount::fromDouble(t * r / 100.0)};
    const double k = t - t / (1.0 + r / 100.0);
    return {Amount::fromDouble(t - k), Amount::fromDouble(k)};
}

qint64 postMovementInvoicing(const Session& s, const MovementInvoicing& v)
{
    const Statements st(s);
    Ledgers::lockCustomer(s, v.customerId);   // the open invoice's customer, before its draft
    const auto m = lockMovement(s, st, v.movementId);
    if (!m)
        throw PostingRefused(movementGoneMessage());

    SalesDocument::DraftRequest r;
    r.customerId = v.customerId;
    r.kind = SatisFaturasi;
    r.aciklama = QString();
    r.parabirimi = QStringLiteral("TL");
    r.zero = QStringLiteral("0");
    r.odemesekli = QStringLiteral("Açık Hesaptan");
    const qint64 invoiceId = SalesDocument::openDraft(s, r);
    if (invoiceId == 0)
        throw PostingRefused(QStringLiteral("Açık fatura oluşturulamadı. Lütfen fatura tablosunun kapat alanını kontrol ediniz."));

    const InvoicingAmounts a = invoicingAmounts(m->amount(QStringLiteral("toplam")), v.rate, v.vatExcluded);
    SalesDocument::addMovementLine(s, {invoiceId, m->text(QStringLiteral("aciklama")), v.rateText, a.net, a.vat});
    if (v.deleteMovement)
        postMovementDelete(s, v.movementId);
    return invoiceId;
}
