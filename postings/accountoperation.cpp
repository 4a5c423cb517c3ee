/*
 * Posts one customer account operation within the caller's session. kindOf turns the operation's
 * kind number into the customer movement's debit, credit and total, the cash amount and the income
 * or expense direction. postAccountOperation locks the customer and, for a collection, the
 * installment and its plan's open installments; it then writes the movement, updates installments
 * or writes a new plan, adds a cash or bank row, links it, and finally recomputes the customer's
 * balance through yuruyenbakiye. Every check that can refuse the operation runs before the first
 * insert.
 */
#include "postings/accountoperation.h"

#include "platform/turkishformats.h"
#include "postings/ledgers.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <stdexcept>

namespace {
const QString Nakit = QStringLiteral("Nakit");
const QString KrediKarti = QStringLiteral("Kredi Kartı");
const QString Havale = QStringLiteral("Havale");
const QString Gelir = QStringLiteral("GELİR");
const QString Gider = QStringLiteral("GİDER");

// The quotient as the DECIMAL(15,4) column stores the unrounded one: half away from zero at 4 places.
Amount share(const Amount& total, qint64 parts)
{
    // Integer division truncates toward zero, so the remainder carries the sign of the total and
    // rounding moves q away from zero: 5 units over 2 parts gives q = 2, r = 1, and 2 >= 2 rounds
    // to 3; -5 units gives -3.
    const qint64 q = total.units() / parts;
    const qint64 r = total.units() % parts;
    return Amount::fromUnits(2 * (r < 0 ? -r : r) >= parts ? q + (total.units() < 0 ? -1 : 1) : q);
}

// islem is the movement's operation text; cash is what a cash row would carry; movesCash false
// keeps even a "Nakit" payment from writing a cash row.
struct Kind {
    const char* islem;
    Amount borc, alacak, toplam, cash;
    bool income = true;   // "GELİR", else "GİDER"
    bool movesCash = true;
};

Kind kindOf(const AccountOperation& op)
{
    const Amount a = op.amount, b = op.collected, zero;
    switch (op.kind) {
    // Kind 1 debits the full amount and credits what was collected, the difference becoming the
    // total: 1000 with 200 collected gives a total of 800 and a cash row of 200. Kind 4 keeps the
    // full amount as its total; kinds 3 and 5 are expenses, and kind 5 never writes a cash row.
    // Any other number raises before anything is locked.
    case 1: return {"CARİ İSLEM", a, b, a - b, b};
    case 2: return {"CARİ İSLEM", zero, a, a, a};
    case 3: return {"CARİ İSLEM", a, zero, a, a, false};
    case 4: return {"TAKSİT", a, b, a, b};
    case 5: return {"CARİ İSLEM", zero, a, a, zero, false, false};
    case 6: return {"TAHSİLAT", zero, a, a, a};
    }
    throw std::invalid_argument(QStringLiteral("Geçersiz işlem türü: %1").arg(op.kind).toStdString());
}

// A plan's installments, by plan and state: what every locking statement of a collection goes through.
const QString PlanIndex = QStringLiteral("idx_taksithareketler_taksitid");

// Kind 6 before anything is written: the installment under its row lock, then the plan's open ones.
std::optional<Record> lockInstallment(const Statements& st, const AccountOperation& op)
{
    // The row lock holds the installment against a concurrent collection until the transaction
    // ends, and a locked row already marked paid is refused before anything is written.
    auto row = st.first({QStringLiteral("select * from taksithareketler where id is not null "),
                         QStringLiteral(" and id = :id for update")},
                        {{QStringLiteral("id"), op.installmentId}});
    if (!row)
        return row;   // gone: the collection step does nothing, as documented
    if (row->integer(QStringLiteral("odendi")) == 1)
        throw PostingRefused(installmentAlreadyCollectedMessage());
    // Through the plan's index: on a small table the server reads the whole of it instead, locking
    // every customer's installments, and two customers' collections deadlock.
    const Amount open = st.first({QStringLiteral(" Select sum(tutar) as katutar from taksithareketler force index (") + PlanIndex
                                      + QStringLiteral(") where id is not null "),
                                  QStringLiteral(" and odendi=0  and taksitid=:tid for update")},
                                 {{QStringLiteral("tid"), row->value(QStringLiteral("taksitid"))}})
                            ->amount(QStringLiteral("katutar"));
    // The open sum still includes this installment, so the plan's whole open balance can be paid
    // at once: open installments of 100, 100 and 100 accept up to 300.
    if (op.amount > open)
        throw InstallmentLimitExceeded(open);
    return row;
}

// The installment is paid; a shortfall or an excess is spread evenly over the plan's open ones.
void collectInstallment(const Statements& st, const AccountOperation& op, const Record& installment)
{
    const Amount tutar = installment.amount(QStringLiteral("tutar"));
    const QVariant id = op.installmentId;
    // An exact payment only marks the installment paid.
    if (op.amount == tutar) {
        st.exec({QStringLiteral("update taksithareketler set odendi=1 where id=:id")}, {{QStringLiteral("id"), id}});
        return;
    }
    // fark is positive for a shortfall and negative for an excess.
    const Amount fark = tutar - op.amount;
    st.exec({QStringLiteral("update taksithareketler set tutar=:tutar, odendi=1 where id=:id")},
            {{QStringLiteral("tutar"), bound(op.amount)}, {QStringLiteral("id"), id}});
    const QVariant plan = installment.value(QStringLiteral("taksitid"));
    // The open installments are counted after this one became paid, and each gets an equal share
    // of their sum plus fark: with two more of 100, paying 80 sets each to share(220, 2) = 110,
    // and paying 130 sets each to 85. When none is left, nothing is spread.
    const Record open = *st.first({QStringLiteral(" Select count(*) as kalan, sum(tutar) as katutar from taksithareketler where id is not null "),
                                   QStringLiteral(" and odendi=0  and taksitid=:tid")},
                                  {{QStringLiteral("tid"), plan}});
    const qint64 n = open.integer(QStringLiteral("kalan"));
    if (n > 0)
        st.exec({QStringLiteral(" update taksithareketler force index (") + PlanIndex + QStringLiteral(") set tutar=:tutar where id is not null "),
                 QStringLiteral(" and odendi=0  and taksitid=:tid")},
                {{QStringLiteral("tutar"), bound(share(open.amount(QStringLiteral("katutar")) + fark, n))},
                 {QStringLiteral("tid"), plan}});
}

// The plan of an installment sale and its installments, the first one period after "Tarih".
void writePlan(const Statements& st, const AccountOperation& op, qint64 movementId)
{
    const QString tarih = TurkishFormat::yearMonthDay(op.date);
    // The plan starts with the full amount as its total and remainder, the down payment under
    // pesinat, and zero under tahsilat.
    st.exec({QStringLiteral("insert into taksitler (cari,carihareketid,islemtarihi,toplamborc,taksittutari,pesinat,taksitsayisi,tahsilat,kalan) "),
             QStringLiteral(" values(:cari,:carihareketid,:islemtarihi,:toplamborc,:taksittutari,:pesinat,:taksitsayisi,:tahsilat,:kalan)")},
            {{QStringLiteral("cari"), op.customerId},
             {QStringLiteral("carihareketid"), movementId},
             {QStringLiteral("islemtarihi"), tarih},
             {QStringLiteral("toplamborc"), bound(op.amount)},
             {QStringLiteral("taksittutari"), bound(op.amount - op.collected)},
             {QStringLiteral("pesinat"), bound(op.collected)},
             {QStringLiteral("taksitsayisi"), op.installmentCount},
             {QStringLiteral("tahsilat"), 0},
             {QStringLiteral("kalan"), bound(op.amount)}});
    // The plan's own id, not the customer's newest plan, which another workstation may have just added.
    const qint64 planId = RecordRoutines::sonkayitid(st);
    // Each installment gets the same rounded share of the amount after the down payment: 1000 with
    // 100 down over 3 gives 300 each.
    const Amount taksit = share(op.amount - op.collected, op.installmentCount);
    // Installment k falls k × periodDays after the operation date: with a 30-day period, 30, 60
    // and 90 days after, described "1. Taksit", "2. Taksit", "3. Taksit".
    for (int k = 1; k <= op.installmentCount; ++k)
        st.exec({QStringLiteral("insert into taksithareketler (taksitid,tarih, aciklama, tutar, odendi) "),
                 QStringLiteral(" values(:taksitid,:tarih,:aciklama,:tutar,0)")},
                {{QStringLiteral("taksitid"), planId},
                 {QStringLiteral("tarih"), TurkishFormat::yearMonthDay(op.date.addDays(qint64(k) * op.periodDays))},
                 {QStringLiteral("aciklama"), QString::number(k) + QStringLiteral(". Taksit")},
                 {QStringLiteral("tutar"), bound(taksit)}});
}
}

// The open amount stays on the exception, so a caller can use it beyond the message that states
// it.
InstallmentLimitExceeded::InstallmentLimitExceeded(const Amount& o) : PostingRefused(installmentLimitMessage(o)), open(o) {}

QString installmentAlreadyCollectedMessage()
{
    return QStringLiteral("Bu taksit daha önce tahsil edilmiştir.");
}

QString installmentLimitMessage(const Amount& open)
{
    // plainDecimal gives the shortest text, so an open amount of 12.5 reads "12,5" and 1500 reads
    // "1500".
    return QStringLiteral("Kalan Taksit Tutarından Fazla Ödeme Alamazsınız. Alabileceğiniz Max. Tutar : ")
        + TurkishFormat::plainDecimal(open) + QStringLiteral(" dir.");
}

qint64 postAccountOperation(const Session& s, const AccountOperation& op)
{
    // kindOf runs first, so an unknown kind raises before any lock is taken.
    const Kind kind = kindOf(op);
    // A plan needs a positive count and period; this also keeps share() from dividing by zero in
    // writePlan.
    if (op.kind == 4 && (op.installmentCount < 1 || op.periodDays < 1))
        throw std::invalid_argument("installment sale without installments");
    const Statements st(s);
    // The customer is locked before the installment, so postings for one customer take their locks
    // in the same order.
    Ledgers::lockCustomer(s, op.customerId);
    const std::optional<Record> installment = op.kind == 6 ? lockInstallment(st, op) : std::nullopt;
    const QString yon = kind.income ? Gelir : Gider;

    CustomerMovement m;
    m.islem = QString::fromUtf8(kind.islem);
    m.cari = op.customerId;
    m.aciklama = op.description;
    m.tarih = TurkishFormat::yearMonthDay(op.date);
    m.vadetarihi = TurkishFormat::yearMonthDay(op.dueDate);
    // sonislemtarihi joins the session's date and time of day; evrakno is a fixed "-".
    m.sonislemtarihi = s.sqlToday() + QLatin1Char(' ') + s.timeOfDay();
    m.odemesekli = op.paymentKind;
    m.evrakno = QStringLiteral("-");
    m.borc = kind.borc;
    m.alacak = kind.alacak;
    m.toplam = kind.toplam;
    // The new id becomes the document number of the cash and bank rows and the movement link of a
    // new plan.
    const qint64 hareketId = Ledgers::insertCustomerMovement(s, m);

    // The collection runs after the movement exists, under the locks taken by lockInstallment.
    if (installment)
        collectInstallment(st, op, *installment);
    if (op.kind == 4)
        writePlan(st, op, hareketId);   // its "TAKSİT" movement is the one just written

    QVariant kasaSatiri = 0;   // a cash payment that moved nothing links 0
    // A cash row is written only for a "Nakit" payment of a kind that moves cash and whose cash
    // text is not zero; it carries kind.cash, so only the collected part for kinds 1 and 4.
    if (op.paymentKind == Nakit && kind.movesCash && !op.cashTextIsZero)
        kasaSatiri = Ledgers::insertCashRow(s, {op.cashBoxId, op.customerName + QLatin1Char(' ') + op.paymentKind + QStringLiteral(" Hareket"),
                                                kind.cash, s.sqlToday(), QStringLiteral("Satış"), QString::number(hareketId), yon});

    // The bank row carries the full amount, also when only part of it was collected.
    const bool banka = op.paymentKind == Havale || op.paymentKind == KrediKarti;
    qint64 bankaSatiri = 0;
    if (banka) {
        BankRow r;
        r.bankaid = op.bankId;
        r.aciklama = op.customerName + QLatin1Char(' ') + op.paymentKind + QStringLiteral(" Ödemesi");
        // Income goes to the bank row's debit and expense to its credit, so toplam is positive for
        // income and negative for expense.
        r.borc = kind.income ? op.amount : Amount();
        r.alacak = kind.income ? Amount() : op.amount;
        r.toplam = r.borc - r.alacak;
        r.islemtarihi = s.sqlToday();
        r.islemsaati = QStringLiteral("30.12.1899 ") + s.timeOfDay();   // the time of day on the zero date
        r.ggtur = QStringLiteral("Satış");
        r.evrakno = QString::number(hareketId);
        r.islemturu = yon;
        bankaSatiri = Ledgers::insertBankRow(s, r);
    }

    // The movement is stamped and linked to its bank or cash row only when
    // Ledgers::hasCustomerMovement reports true for the customer.
    if (Ledgers::hasCustomerMovement(s, op.customerId)) {
        Ledgers::stampCustomerMovement(s, hareketId);
        if (banka)
            Ledgers::linkBankRow(s, hareketId, bankaSatiri);
        else if (op.paymentKind == Nakit)
            Ledgers::linkCashRow(s, hareketId, kasaSatiri);
    }
    // The running balance is recomputed last, once every row of this posting is written.
    RecordRoutines::yuruyenbakiye(st, op.customerId);
    return hareketId;
}
