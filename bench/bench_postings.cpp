// The running balance, the account-operation posting and the sale confirmation on the synthetic shop,
// each figure printed beside its reference measured in the same run. Every measured call runs in a
// transaction that is rolled back untimed, or, where the commit is part of the figure, is undone
// untimed afterwards, so the shop stays as generated and runs repeat. Before either, every call's
// result is checked untimed (the balances right, the rows written, the stock moved), so a call that was
// refused or wrote nothing fails the program instead of giving a figure.
#include "bench/harness.h"
#include "bench/shop.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"
#include "platform/turkishformats.h"
#include "postings/amountinwords.h"
#include "postings/customertotals.h"
#include "postings/moneyrules.h"
#include "postings/quicksalepayment.h"
#include "postings/recordroutines.h"
#include "postings/saleconfirmation.h"
#include "postings/session.h"
#include "postings/statements.h"
#if __has_include("postings/accountoperation.h")
#include "postings/accountoperation.h"
// Defined only when the header exists; collection and groups choose between the library's posting
// and the composed statements on it.
#define PELMORA_HAS_ACCOUNT_OPERATION 1
#endif

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {
// The named connection BenchShop::open sets up; every helper looks it up by name without opening
// it.
const QString Connection = QStringLiteral("bench");

// A fresh Statements on the bench connection for each caller.
Statements statements()
{
    return Statements(QSqlDatabase::database(Connection, false));
}

// A movement as a posting writes it, before its balance.
void appendMovement(const Statements& st, int customer)
{
    // The movement leaves bakiye unset for the balance to fill. The debit of 125,000 units is
    // bound under two names, one for each place it appears, and the credit is 0.
    st.exec({QStringLiteral("insert into carihareketler(islem,cari,aciklama,tarih,vadetarihi,sonislemtarihi,odemesekli,evrakno,borc,alacak,toplam)"),
             QStringLiteral("values('CARİ İSLEM',:cari,'Stoksuz Satış İşlemi','2026-01-02','2026-02-01','2026-01-02 10:00:00','Nakit','-',:borc,0,:borc2)")},
            {{QStringLiteral("cari"), customer},
             {QStringLiteral("borc"), bound(Amount::fromUnits(125000))},
             {QStringLiteral("borc2"), bound(Amount::fromUnits(125000))}});
}

// The one statement every posting ran before: it rewrites every movement of the customer.
void fullRewrite(const Statements& st, int customer)
{
    // The window sum in id order gives each row its running balance yb, nulls taken as 0; debits
    // 100 and 50 then a credit of 30 give 100, 150 and 120. row_number in descending id marks the
    // last row with sondan=1, and only that row joins the card, so the card's last date is the
    // last movement's.
    st.exec({QStringLiteral("update carihareketler h"),
             QStringLiteral(" join (select id, cari, tarih,"),
             QStringLiteral("   sum(coalesce(borc,0) - coalesce(alacak,0)) over (order by id rows between unbounded preceding and current row) as yb,"),
             QStringLiteral("   row_number() over (order by id desc) as sondan"),
             QStringLiteral("   from carihareketler where cari=:cid) r on r.id=h.id"),
             QStringLiteral(" left join cari c on c.id=r.cari and r.sondan=1"),
             QStringLiteral(" set h.bakiye=r.yb,"),
             QStringLiteral("  h.ba=case when r.yb<0 then :alacakli when r.yb=0 then :sifir else :borclu end,"),
             QStringLiteral("  c.sonislemtarihi=r.tarih")},
            {{QStringLiteral("cid"), customer},
             {QStringLiteral("alacakli"), QStringLiteral("Alacaklı")},
             {QStringLiteral("sifir"), QStringLiteral("Sıfır")},
             {QStringLiteral("borclu"), QStringLiteral("Borçlu")}});
}

// The least an update of the same rows costs: every one written, nothing computed. The rows it changed.
int plainUpdate(const Statements& st, int customer)
{
    // Adding 1 makes every row's value differ from what it was, so each row is written; the count
    // is what the check compares with the customer's movements.
    return st.exec({QStringLiteral("update carihareketler set bakiye=coalesce(bakiye,0)+1 where cari=:cid")},
                   {{QStringLiteral("cid"), customer}});
}

// The first value as a 64-bit integer; a Null result converts to 0, so an empty table gives 0.
qint64 count(const Statements& st, const QString& sql, const QVariantMap& values = {})
{
    return st.scalar({sql}, values).toLongLong();
}

// What the plain update must have done: every movement of the customer written.
void expectEveryMovementWritten(const Statements& st, int customer, int written)
{
    // The rows the update reported must equal the customer's whole count of movements.
    Bench::expect(QStringLiteral("movements of customer %1 updated").arg(customer), written,
                  count(st, QStringLiteral("select count(*) from carihareketler where cari=:c"), {{QStringLiteral("c"), customer}}));
}

// What a running balance must leave, however it gets there: the customer's last movement carries the sum
// of all its movements. The shop's movements are dated in id order and the benchmark's own are dated
// after them, so the last by id is the last in any order the balance may run in.
void expectBalanceRight(const Statements& st, int customer)
{
    // Both values come from one query: son is the balance on the last movement by id, toplam the
    // sum of every debit less credit with nulls taken as 0.
    const auto row = st.first({QStringLiteral("select (select bakiye from carihareketler where cari=:c order by id desc limit 1) as son,"),
                               QStringLiteral(" sum(coalesce(borc,0) - coalesce(alacak,0)) as toplam from carihareketler where cari=:c2")},
                              {{QStringLiteral("c"), customer}, {QStringLiteral("c2"), customer}});
    // A Null last balance is compared as an empty QVariant, not passed through amount(), so it is
    // not taken for zero.
    Bench::expect(QStringLiteral("customer %1's last balance").arg(customer),
                  row->isNull(QStringLiteral("son")) ? QVariant() : QVariant(row->amount(QStringLiteral("son")).toSql()),
                  row->amount(QStringLiteral("toplam")).toSql());
}

// The customer's last balance put wrong untimed, so a balance written over every row shows that it wrote.
void spoilLastBalance(const Statements& st, int customer)
{
    // Only the last movement is changed, by 1, so a balance that reaches the last row has to write
    // it back.
    st.exec({QStringLiteral("update carihareketler set bakiye=coalesce(bakiye,0)+1 where id=(select max(id) from carihareketler where cari=:c)")},
            {{QStringLiteral("c"), customer}});
}

// The same update with the table's triggers set aside for the timed part: what the rows alone cost.
// The triggers are made again untimed, from the program's own text, before the call returns.
double plainUpdateWithoutTriggers(int customer)
{
    // The drops and re-creations run as plain statements outside the transaction, since MySQL
    // commits DDL implicitly.
    QSqlDatabase db = QSqlDatabase::database(Connection, false);
    // Any failing statement throws with its own text appended, so a failed re-creation names the
    // trigger statement.
    const auto direct = [&](const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw DbError(q.lastError().text() + QStringLiteral(" in ") + sql);
    };
    // Every trigger the program defines is dropped before the timed part.
    for (const CustomerTotals::Trigger& t : CustomerTotals::triggers())
        direct(QStringLiteral("drop trigger if exists ") + t.name);
    double seconds = 0;
    try {
        // Never committed: the update is taken back when the transaction ends, once the time and
        // the check are taken.
        Transaction t(Connection);
        const auto start = std::chrono::steady_clock::now();
        const int written = plainUpdate(statements(), customer);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        expectEveryMovementWritten(statements(), customer, written);
    } catch (...) {
        for (const CustomerTotals::Trigger& t : CustomerTotals::triggers())
            direct(t.statement);
        throw;
    }
    // The same re-creation on success; the time is returned only after it.
    for (const CustomerTotals::Trigger& t : CustomerTotals::triggers())
        direct(t.statement);
    return seconds;
}

// The documented running balance: the customer's movements with the balance of a user variable, then
// for each of them its own update of the movement and of the customer's last date, each set on the
// dataset and run, that is prepared and executed, as the program ran it. The movements it wrote. (Its
// balances are not the sums: a Null debit or credit makes the variable Null, and every balance after it 0.)
int rowLoop(int customer)
{
    QSqlDatabase db = QSqlDatabase::database(Connection, false);
    // The user variable lives on the connection, so the reset and the select must share it.
    QSqlQuery reset(db);
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!reset.exec(QStringLiteral("SET @result=0"))
        || !rows.exec(QStringLiteral(" SELECT  id,tarih,borc,alacak,@result := (@result + borc)- alacak  AS bakiye  "
                                     " FROM carihareketler pb where cari=%1 order by id asc").arg(customer)))
        throw DbError(rows.lastError().text());
    int written = 0;
    while (rows.next()) {
        const QString bakiye = rows.value(4).isNull() ? QStringLiteral("0") : rows.value(4).toString().replace(QLatin1Char(','), QLatin1Char('.'));
        const double b = bakiye.toDouble();
        // Two queries made and prepared anew on every row, as the program ran them.
        QSqlQuery movement(db), card(db);
        movement.prepare(QStringLiteral("update carihareketler  set bakiye=:bakiye, ba= :ba where id= :id"));
        movement.bindValue(QStringLiteral(":bakiye"), bakiye);
        // The side from the sign of the parsed balance: below zero creditor, zero, else debtor.
        movement.bindValue(QStringLiteral(":ba"), b < 0 ? QStringLiteral("Alacaklı") : b == 0 ? QStringLiteral("Sıfır") : QStringLiteral("Borçlu"));
        movement.bindValue(QStringLiteral(":id"), rows.value(0));
        if (!movement.exec())
            throw DbError(movement.lastError().text());
        card.prepare(QStringLiteral("update cari  set sonislemtarihi=:tarih where id= :id"));
        // The date written as yyyy-M-d, so 2 January 2026 becomes 2026-1-2.
        card.bindValue(QStringLiteral(":tarih"), rows.value(1).toDate().toString(QStringLiteral("yyyy-M-d")));
        card.bindValue(QStringLiteral(":id"), customer);
        if (!card.exec())
            throw DbError(card.lastError().text());
        // Counts one per movement; the check compares this with the customer's count of movements.
        ++written;
    }
    return written;
}

// A collection of 250 in cash on the account: movement, cash row, stamp, link and running balance.
// `asBefore` runs the statements the account operation form ran: its installment-sale lookup and its
// check that the customer has a movement each read every matching movement, and the balance is the
// full rewrite. Otherwise the statements are the posting's own, each check reading one row.
void composedCollection(const Session& s, int customer, const QVariant& cashBox, bool asBefore)
{
    const Statements st(s);
    // 2,500,000 units, which the collection check reads as alacak=250.
    const Amount tutar = Amount::fromUnits(2500000);
    st.exec({QStringLiteral("insert into carihareketler(islem,cari,aciklama,tarih,vadetarihi,sonislemtarihi,odemesekli,evrakno,borc,alacak,toplam ) "),
             QStringLiteral("values(:islem,:cari,:aciklama,:tarih,:vadetarihi,:sonislemtarihi,:odemesekli,:evrakno,:borc,:alacak,:toplam)")},
            {{QStringLiteral("islem"), QStringLiteral("CARİ İSLEM")},
             {QStringLiteral("cari"), customer},
             {QStringLiteral("aciklama"), QStringLiteral("Tahsilat")},
             {QStringLiteral("tarih"), QStringLiteral("2026-01-02")},
             {QStringLiteral("vadetarihi"), QStringLiteral("2026-01-02")},
             {QStringLiteral("sonislemtarihi"), QStringLiteral("2026-01-02 10:00:00")},
             {QStringLiteral("odemesekli"), QStringLiteral("Nakit")},
             {QStringLiteral("evrakno"), QStringLiteral("-")},
             {QStringLiteral("borc"), bound(Amount())},
             {QStringLiteral("alacak"), bound(tutar)},
             {QStringLiteral("toplam"), bound(tutar)}});
    // Taken as the new movement's id; it becomes the cash row's evrakno and the target of the
    // stamp and the link.
    const qint64 hareketId = RecordRoutines::sonkayitid(st);
    // The lookup's result is discarded; only the cost of reading every matching movement is
    // measured.
    if (asBefore)
        st.select({QStringLiteral("select * from carihareketler where id is not null "), QStringLiteral(" and cari = :ch"),
                   QStringLiteral(" and islem =:islem"), QStringLiteral(" order by id desc")},
                  {{QStringLiteral("ch"), customer}, {QStringLiteral("islem"), QStringLiteral("TAKSİT")}});
    st.exec({QStringLiteral("insert into kasa (kasa,aciklama,tutar,tarih,ggtur,evrakno,"),
             QStringLiteral("islem) Values(:kasa,:aciklama,:tutar,:tarih,:ggtur,:evrakno,:islem)")},
            {{QStringLiteral("kasa"), cashBox},
             {QStringLiteral("aciklama"), QStringLiteral("Ayşe Yılmaz Nakit Hareket")},
             {QStringLiteral("tutar"), bound(tutar)},
             {QStringLiteral("tarih"), QStringLiteral("2026-01-02")},
             {QStringLiteral("ggtur"), QStringLiteral("Satış")},
             {QStringLiteral("evrakno"), QString::number(hareketId)},
             {QStringLiteral("islem"), QStringLiteral("GELİR")}});
    // The cash row's id, for the link from the movement.
    const qint64 kasaSatiri = RecordRoutines::sonkayitid(st);
    // The old path reads every movement of the customer and tests for any; the new one reads at
    // most one id. Both see the movement inserted above, so the stamp and link below run.
    const bool hasMovement = asBefore
        ? !st.select({QStringLiteral(" Select * from carihareketler where id is not null "), QStringLiteral(" and cari=:cid"),
                      QStringLiteral(" order by id desc")},
                     {{QStringLiteral("cid"), customer}})
               .isEmpty()
        : st.first({QStringLiteral("select id from carihareketler where cari=:cid limit 1")}, {{QStringLiteral("cid"), customer}})
              .has_value();
    if (hasMovement) {
        RecordRoutines::kayitimzala(s, QStringLiteral("carihareketler"), QStringLiteral("Kayit"), hareketId);
        RecordRoutines::kasabankabagla(st, kasaSatiri, QStringLiteral("carihareketler"), QStringLiteral("Kasa"), hareketId);
    }
    // The old path rewrites every balance; the new one hands the customer to
    // RecordRoutines::yuruyenbakiye.
    if (asBefore)
        fullRewrite(st, customer);
    else
        RecordRoutines::yuruyenbakiye(st, customer);
}

// The posting itself where the library has it, else its statements composed as above.
void collection(const Session& s, int customer, const QVariant& cashBox)
{
#ifdef PELMORA_HAS_ACCOUNT_OPERATION
    // The same collection as the composed path: 250 in cash into the given box from the same
    // customer on the same date.
    AccountOperation op;
    op.kind = 2;
    op.customerId = customer;
    op.customerName = QStringLiteral("Ayşe Yılmaz");
    op.paymentKind = QStringLiteral("Nakit");
    op.cashBoxId = cashBox;
    op.amount = Amount::fromUnits(2500000);
    op.date = op.dueDate = QDate(2026, 1, 2);
    op.description = QStringLiteral("Tahsilat");
    postAccountOperation(s, op);
#else
    composedCollection(s, customer, cashBox, false);
#endif
}

using Step = std::function<void(const Statements&)>;

// The sale confirmation of a 50-line invoice paid partly in cash: the posting, and beside it the same
// statements sent one by one through the raw driver, each prepared, bound and run as the posting's
// statement runner does, with nothing of the program's layers around them.
const int ConfirmationLines = 50;

// One confirmation's draft and the ids noted around it; reused for every call, reseeded each time.
struct Draft {
    // The draft's fatura id, also written as evrakno on the rows the confirmation makes.
    qint64 id = 0;
    qint64 movementId = 0;   // what the confirmation wrote, for the untimed undo
    qint64 lastMovement = 0, lastCash = 0, lastStockMovement = 0;   // before the confirmation, for the check
};

// The last ids of the tables a posting writes, before it runs.
qint64 lastId(const Statements& st, const char* table)
{
    // 0 for an empty table, so "after the last id" then covers every row.
    return count(st, QStringLiteral("select coalesce(max(id), 0) from ") + QLatin1String(table));
}

// What a posting of a draft must leave: the draft closed, and its lines' whole quantity moved out of
// stock by movements of this document (`islem`) written after `lastStockMovement`.
void expectDraftBooked(const Statements& st, qint64 draft, const QString& islem, qint64 lastStockMovement)
{
    // kapat is 1 while the draft is open, as seedDraft writes it, and must be 0 once booked.
    Bench::expect(QStringLiteral("document %1 closed (kapat)").arg(draft),
                  count(st, QStringLiteral("select kapat from fatura where id=:f"), {{QStringLiteral("f"), draft}}), 0);
    // Sums the stock moved by movements of this document and kind written after the noted id; with
    // none the sum is Null and is compared as an empty QVariant, so it cannot match the lines'
    // quantity.
    const auto moved = st.scalar({QStringLiteral("select sum(stokadet) from stokhareketleri where id>:id and evrakno=:e and islem=:i")},
                                 {{QStringLiteral("id"), lastStockMovement}, {QStringLiteral("e"), QString::number(draft)},
                                  {QStringLiteral("i"), islem}});
    // The lines' whole quantity, which the stock movements must add up to.
    const auto sold = st.scalar({QStringLiteral("select sum(sadet) from faturadetay where fatura_id=:f")}, {{QStringLiteral("f"), draft}});
    Bench::expect(QStringLiteral("stock moved out by document %1").arg(draft), moved.isNull() ? QVariant() : QVariant(Amount::fromVariant(moved).toSql()),
                  Amount::fromVariant(sold).toSql());
}

// Rows of `table` after `last` that belong to the document.
qint64 rowsOfDocument(const Statements& st, const char* table, qint64 last, qint64 draft, const QString& more = {},
                      QVariantMap values = {})
{
    // The range and document names are added to the caller's, so `more` can add conditions with
    // names of its own.
    values.insert(QStringLiteral("id"), last);
    values.insert(QStringLiteral("e"), QString::number(draft));
    return count(st, QStringLiteral("select count(*) from ") + QLatin1String(table) + QStringLiteral(" where id>:id and evrakno=:e") + more,
                 values);
}

// A fresh open draft of the sales screen with 50 stock lines of the shop, committed before the clock starts.
void seedDraft(const Statements& st, Draft& d, qint64 stocks, QRandomGenerator& rnd, qint64 customer)
{
    // kapat 1 marks the draft open; the dates are text in the day.month.year form.
    st.exec({QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi, sevktarihi, aciklama, parabirimi, tevkifat, kapat)"),
             QStringLiteral(" values (:c, 'Satış Faturası', '02.01.2026', '02.01.2026', '', 'TL', 0, 1)")},
            {{QStringLiteral("c"), customer}});
    d.id = st.lastInsertId();
    d.movementId = 0;
    // The last ids are noted before any line is inserted; the lines only touch faturadetay, so the
    // noted ids still hold when the confirmation runs.
    d.lastMovement = lastId(st, "carihareketler");
    d.lastCash = lastId(st, "kasa");
    d.lastStockMovement = lastId(st, "stokhareketleri");
    for (int i = 0; i < ConfirmationLines; ++i) {
        // A card id from 1 to `stocks`; an id with no card makes the insert-select write no line.
        const qint64 stock = 1 + qint64(rnd.bounded(quint64(stocks)));
        // Quantities cycle 1 to 5, bound under four names, one for each place. kdvtutari is the
        // tax inside a tax-included price: price 120, quantity 2 and rate 20 give 240 × 20 / 120 =
        // 40.
        st.exec({QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_kodu, urun_adi, fiyat, miktar, birim, temelmiktar,"),
                 QStringLiteral("  sadet, iskonto, iskontotutari, kdv, kdvdh, kdvtutari, aratoplam, uruntur, depo)"),
                 QStringLiteral("select :f, stok_kodu, barkodno, stok_adi, satisfiyati, :q, 'ADET', 1, :q2, 0, 0, kdvorani, 'Dahil',"),
                 QStringLiteral("  round(satisfiyati * :q3 * kdvorani / (100 + kdvorani), 4), satisfiyati * :q4, 'ÜRÜN', 'MERKEZ'"),
                 QStringLiteral(" from stokkartlar where id=:s")},
                {{QStringLiteral("f"), d.id}, {QStringLiteral("s"), stock}, {QStringLiteral("q"), 1 + i % 5},
                 {QStringLiteral("q2"), 1 + i % 5}, {QStringLiteral("q3"), 1 + i % 5}, {QStringLiteral("q4"), 1 + i % 5}});
    }
}

// Everything the confirmation wrote taken back, and the draft with it, so the shop stays as generated.
// The stock is given back from the stock movements written, so a confirmation that failed gives back nothing.
void undoConfirmation(const Statements& st, const Draft& d)
{
    // The draft id as text, the evrakno the confirmation writes.
    const QString evrakno = QString::number(d.id);
    // The stock is given back from the movements before they are deleted; deleting first would
    // leave nothing to sum.
    st.exec({QStringLiteral("update stokkartlar s join (select stok_id, sum(stokadet) as a from stokhareketleri"),
             QStringLiteral("  where evrakno=:e and islem='FATURA' group by stok_id) h on h.stok_id=s.id"),
             QStringLiteral(" set s.adet=s.adet+h.a")},
            {{QStringLiteral("e"), evrakno}});
    st.exec({QStringLiteral("delete from stokhareketleri where evrakno=:e and islem='FATURA'")}, {{QStringLiteral("e"), evrakno}});
    st.exec({QStringLiteral("delete from kasa where evrakno=:e and ggtur='Satış'")}, {{QStringLiteral("e"), evrakno}});
    // Only the movement the call reported is deleted; 0 when it reported none.
    st.exec({QStringLiteral("delete from carihareketler where id=:id")}, {{QStringLiteral("id"), d.movementId}});
    st.exec({QStringLiteral("delete from faturadetay where fatura_id=:f")}, {{QStringLiteral("f"), d.id}});
    st.exec({QStringLiteral("delete from fatura where id=:f")}, {{QStringLiteral("f"), d.id}});
}

// The confirmation's rows: the draft closed with its stock moved, the one new customer movement, whose id
// the posting (or its reference) reported, and the down payment's cash row.
void expectConfirmed(const Statements& st, const Draft& d, qint64 customer)
{
    // Stock is checked under the kind FATURA, the islem the confirmation writes.
    expectDraftBooked(st, d.id, QStringLiteral("FATURA"), d.lastStockMovement);
    Bench::expect(QStringLiteral("new movements of document %1 for customer %2").arg(d.id).arg(customer),
                  rowsOfDocument(st, "carihareketler", d.lastMovement, d.id, QStringLiteral(" and cari=:c"), {{QStringLiteral("c"), customer}}), 1);
    // The reported id must be one of the new movements of this document, so a wrong id from the
    // posting or its reference fails here.
    Bench::expect(QStringLiteral("the reported movement %1 is the new one").arg(d.movementId),
                  rowsOfDocument(st, "carihareketler", d.lastMovement, d.id, QStringLiteral(" and id=:m"), {{QStringLiteral("m"), d.movementId}}),
                  1);
    // Exactly one cash row for the down payment.
    Bench::expect(QStringLiteral("cash rows of document %1").arg(d.id), rowsOfDocument(st, "kasa", d.lastCash, d.id), 1);
}

SaleConfirmation confirmationOf(const Draft& d, qint64 customer, const QVariant& cashBox)
{
    // A confirmation of the draft: 1,000,000 units down in cash, 100 at the scale the collection
    // check shows, due one month after the date.
    SaleConfirmation c;
    c.kind = 1;
    c.documentId = d.id;
    c.customerId = customer;
    c.customerName = QStringLiteral("Ayşe Yılmaz");
    c.paymentKind = QStringLiteral("Nakit");
    c.cashBoxId = cashBox;
    c.downPayment = Amount::fromUnits(1000000);
    c.downPaymentTextIsZero = false;
    c.date = QDate(2026, 1, 2);
    c.dueDate = QDate(2026, 2, 1);
    c.aciklama = QStringLiteral("Toplu satış");
    c.parabirimi = QStringLiteral("TL");
    c.faturano = QStringLiteral("B-1");
    return c;
}

// Prepares, binds each name with the colon put back, and runs; a failure at either step throws
// DbError with the driver's error text.
QSqlQuery raw(const QString& sql, const std::initializer_list<std::pair<const char*, QVariant>>& values)
{
    QSqlQuery q(QSqlDatabase::database(Connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(MysqlConnection::errorText(q.lastError()));
    for (const auto& [name, value] : values)
        q.bindValue(QLatin1Char(':') + QLatin1String(name), value);
    if (!q.exec())
        throw DbError(MysqlConnection::errorText(q.lastError()));
    return q;
}

// @@IDENTITY is MySQL's last auto-increment id on this connection, so it must be read right after
// the insert it belongs to.
qint64 rawIdentity()
{
    QSqlQuery q = raw(QStringLiteral("SELECT @@IDENTITY"), {});
    q.next();
    return q.value(0).toLongLong();
}

// The posting's statements in its order, with its texts and values, sent through QSqlQuery alone.
void rawConfirmation(const SaleConfirmation& c, const Session& s, Draft& d)
{
    // The transaction is on the connection itself; any exception rolls it back and goes on.
    QSqlDatabase db = QSqlDatabase::database(Connection, false);
    if (!db.transaction())
        throw DbError(MysqlConnection::errorText(db.lastError()));
    try {
        const QString evrakno = QString::number(c.documentId);
        // The draft row is locked for the transaction; a missing draft or one whose kapat is not 1
        // stops the confirmation before anything is written.
        QSqlQuery header = raw(QStringLiteral("select * from fatura where id=:id for update"), {{"id", c.documentId}});
        if (!header.next() || header.value(QStringLiteral("kapat")).toInt() != 1)
            throw DbError(QStringLiteral("the draft is not open"));
        const Amount tevkifat = Amount::fromVariant(header.value(QStringLiteral("tevkifat")));
        // The header's result is released before the next statement runs on the connection.
        header.finish();

        // Each line is kept whole for the stock loop, and its subtotal, discount and tax go into
        // the totals.
        QVector<QSqlRecord> lines;
        QVector<MoneyRules::TotalsLine> t;
        QSqlQuery l = raw(QStringLiteral("Select *  from faturadetay where id is not null\n and  fatura_id=:fid\n order by id asc"),
                          {{"fid", c.documentId}});
        while (l.next()) {
            lines.append(l.record());
            t.append({Amount::fromVariant(l.value(QStringLiteral("aratoplam"))), Amount::fromVariant(l.value(QStringLiteral("iskontotutari"))),
                      Amount::fromVariant(l.value(QStringLiteral("kdvtutari")))});
        }
        // Totals from every line, cards or not, with the header's withholding.
        const MoneyRules::DocumentTotals totals = MoneyRules::documentTotals(t, tevkifat);
        const Amount gt = totals.genelToplam, dp = c.downPayment;
        const QString tarih = TurkishFormat::yearMonthDay(c.date);

        // The movement debits the grand total and credits the down payment, toplam the rest: a
        // total of 1,500 with 100 down gives 1,400.
        raw(QStringLiteral("insert into carihareketler(islem,cari,aciklama,tarih,vadetarihi,sonislemtarihi,odemesekli,evrakno,borc,alacak,toplam ) \n"
                           "values(:islem,:cari,:aciklama,:tarih,:vadetarihi,:sonislemtarihi,:odemesekli,:evrakno,:borc,:alacak,:toplam)"),
            {{"islem", QStringLiteral("FATURA")}, {"cari", c.customerId}, {"aciklama", evrakno + QStringLiteral(" Nolu Faturalı Satış")},
             {"tarih", tarih}, {"vadetarihi", TurkishFormat::yearMonthDay(c.dueDate)},
             {"sonislemtarihi", tarih + QLatin1Char(' ') + s.timeOfDay()}, {"odemesekli", c.paymentKind}, {"evrakno", evrakno},
             {"borc", gt.toSql()}, {"alacak", dp.toSql()}, {"toplam", (gt - dp).toSql()}});
        // Read before the cash insert, which would move @@IDENTITY on.
        d.movementId = rawIdentity();
        raw(QStringLiteral("Update carihareketler set \n  kaydeden=:kullanici,\n  kayittarihi=:tarih\n Where id=:id"),
            {{"kullanici", s.userId}, {"tarih", s.stamp()}, {"id", d.movementId}});
        raw(QStringLiteral("insert into kasa (kasa,aciklama,tutar,tarih,ggtur,evrakno,\nislem) Values(:kasa,:aciklama,:tutar,:tarih,:ggtur,:evrakno,:islem)"),
            {{"kasa", c.cashBoxId}, {"aciklama", c.customerName + QLatin1Char(' ') + c.paymentKind + QStringLiteral(" Ödemesi")},
             {"tutar", dp.toSql()}, {"tarih", s.sqlToday()}, {"ggtur", QStringLiteral("Satış")}, {"evrakno", evrakno},
             {"islem", QStringLiteral("GELİR")}});
        // The cash row's id, read before the next insert, for the movement's link.
        const qint64 kasaSatiri = rawIdentity();
        raw(QStringLiteral("Update carihareketler set \n  kasaid=:bagli\n Where id=:id"), {{"bagli", kasaSatiri}, {"id", d.movementId}});

        const QString lineText = evrakno + QStringLiteral(" Nolu Faturalı Satış");
        // Each line's card is looked up by code; a line with no card is skipped and moves no
        // stock.
        for (const QSqlRecord& line : lines) {
            QSqlQuery stock = raw(QStringLiteral("Select *  from stokkartlar where id is not null\n and  stok_kodu=:kod"),
                                  {{"kod", line.value(QStringLiteral("stok_kodu"))}});
            if (!stock.next())
                continue;
            const QVariant stokId = stock.value(QStringLiteral("id"));
            // The card's result is released before the updates below.
            stock.finish();
            const Amount miktar = Amount::fromVariant(line.value(QStringLiteral("miktar")));
            const Amount fiyat = Amount::fromVariant(line.value(QStringLiteral("fiyat")));
            const Amount sadet = Amount::fromVariant(line.value(QStringLiteral("sadet")));
            // miktar × fiyat to two places, half away from zero
            const __int128 p = __int128(miktar.units()) * fiyat.units(), step = Amount::Scale * 100;
            __int128 q = p / step;
            // The remainder is taken as a magnitude, so a negative product rounds away from zero
            // as well.
            if (2 * (p % step < 0 ? -(p % step) : p % step) >= step)
                q += p < 0 ? -1 : 1;
            // Hundredths back to units by × 100.
            const Amount tutar = Amount::fromUnits(std::int64_t(q * 100));
            // The card's stock goes down by the line's stock quantity, sadet, not by miktar.
            raw(QStringLiteral(" Update stokkartlar set \n adet= adet- :adet\n where id=:sid"), {{"adet", sadet.toSql()}, {"sid", stokId}});
            raw(QStringLiteral("insert into stokhareketleri (stok_id,aciklama,evrakno,islemturu,miktar,miktarbirim,temelmiktar,stokadet,"
                               "urunfiyati,islemtutari,tarih,depo,islem)\n Values(:stok_id,:aciklama,:evrakno,:islemturu,:miktar,:miktarbirim,"
                               ":temelmiktar,:stokadet,:urunfiyati,:islemtutari,:tarih,:depo,:islem)"),
                {{"stok_id", stokId}, {"aciklama", lineText}, {"evrakno", evrakno}, {"islemturu", QStringLiteral("ÇIKIŞ")},
                 {"miktar", miktar.toSql()}, {"miktarbirim", line.value(QStringLiteral("birim")).toString()},
                 {"temelmiktar", Amount::fromVariant(line.value(QStringLiteral("temelmiktar"))).toSql()}, {"stokadet", sadet.toSql()},
                 {"urunfiyati", fiyat.toSql()}, {"islemtutari", tutar.toSql()}, {"tarih", s.sqlToday()},
                 {"depo", line.value(QStringLiteral("depo")).toString()}, {"islem", QStringLiteral("FATURA")}});
        }

        // Writes the totals, sets kapat to 0, which closes the draft, and puts the total in words
        // between "Yalnız " and '#'.
        raw(QStringLiteral("Update fatura set \n  cari_id=:cari_id,\n  faturatarihi=:faturatarihi,\n  sevktarihi=:sevktarihi,\n"
                           "  aciklama=:aciklama,\n  parabirimi=:parabirimi,\n  aratoplam=:aratoplam,\n  kdv=:kdv,\n  geneltoplam=:geneltoplam,\n"
                           "  tevkifedilen=:tevkifedilen,\n  beyanedilen=:beyanedilen,\n  iskontotoplam=:iskontotoplam,\n"
                           "  odemesekli=:odemesekli,\n  kapat=0,\n  faturano=:faturano,\n  Fatura_Turu=:fatura_turu,\n  yazi=:yazi\n Where id=:id"),
            {{"cari_id", c.customerId}, {"faturatarihi", TurkishFormat::shortDate(c.date)}, {"sevktarihi", TurkishFormat::shortDate(c.dueDate)},
             {"aciklama", c.aciklama}, {"parabirimi", c.parabirimi}, {"aratoplam", totals.araToplam.toSql()}, {"kdv", totals.kdv.toSql()},
             {"geneltoplam", gt.toSql()}, {"tevkifedilen", totals.tevkifEdilen.toSql()}, {"beyanedilen", totals.beyanEdilen.toSql()},
             {"iskontotoplam", totals.iskontoTutari.toSql()}, {"odemesekli", c.paymentKind}, {"faturano", c.faturano},
             {"fatura_turu", QStringLiteral("Satış Faturası")},
             {"yazi", QStringLiteral("Yalnız ") + AmountInWords::tutariyaziyacevir(1, 1, gt) + QLatin1Char('#')}, {"id", c.documentId}});
        // A failed commit also throws, so the catch below rolls back.
        if (!db.commit())
            throw DbError(MysqlConnection::errorText(db.lastError()));
    } catch (...) {
        db.rollback();
        throw;
    }
}

// The floor: the same rows written with the fewest statements through the raw driver. Movements carry
// their stamp in the insert, links use the id the insert reports, the lines come with their cards in one
// read, and the stock is one UPDATE … CASE and one multi-row INSERT.
QSqlQuery rawMap(const QString& sql, const QVariantMap& values)
{
    QSqlQuery q(QSqlDatabase::database(Connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(MysqlConnection::errorText(q.lastError()));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw DbError(MysqlConnection::errorText(q.lastError()));
    return q;
}

// One draft line with the card its code found, the only fields the floor's stock statements need.
struct FloorLine {
    QVariant stokId;
    Amount miktar, temelmiktar, sadet, fiyat;
    QString birim, depo;
};

// The draft locked, then its lines with the card of each code.
QVector<FloorLine> floorLines(qint64 draft, QVector<MoneyRules::TotalsLine>& totals)
{
    // The same lock and open check as the line-by-line path.
    QSqlQuery header = rawMap(QStringLiteral("select * from fatura where id=:id for update"), {{QStringLiteral("id"), draft}});
    if (!header.next() || header.value(QStringLiteral("kapat")).toInt() != 1)
        throw DbError(QStringLiteral("the draft is not open"));
    header.finish();
    QVector<FloorLine> lines;
    // The card comes in the same read as its line, the lowest id among cards with that code.
    QSqlQuery l = rawMap(QStringLiteral("select l.*, (select min(k.id) from stokkartlar k where k.stok_kodu=l.stok_kodu) as kart"
                                        " from faturadetay l where l.fatura_id=:f order by l.id"),
                         {{QStringLiteral("f"), draft}});
    while (l.next()) {
        // Every line enters the totals; only lines with a card go on to stock.
        totals.append({Amount::fromVariant(l.value(QStringLiteral("aratoplam"))), Amount::fromVariant(l.value(QStringLiteral("iskontotutari"))),
                       Amount::fromVariant(l.value(QStringLiteral("kdvtutari")))});
        if (l.value(QStringLiteral("kart")).isNull())
            continue;
        lines.append({l.value(QStringLiteral("kart")), Amount::fromVariant(l.value(QStringLiteral("miktar"))),
                      Amount::fromVariant(l.value(QStringLiteral("temelmiktar"))), Amount::fromVariant(l.value(QStringLiteral("sadet"))),
                      Amount::fromVariant(l.value(QStringLiteral("fiyat"))), l.value(QStringLiteral("birim")).toString(),
                      l.value(QStringLiteral("depo")).toString()});
    }
    return lines;
}

// One stamped customer movement; its id as the insert reports it.
QVariant floorMovement(const Session& s, const QVariantMap& values)
{
    // The stamp is part of the insert, so no separate update is needed.
    QVariantMap v = values;
    v.insert(QStringLiteral("kaydeden"), s.userId);
    v.insert(QStringLiteral("kayittarihi"), s.stamp());
    // The id comes from the insert's own result instead of a second query.
    return rawMap(QStringLiteral("insert into carihareketler(islem,cari,aciklama,tarih,vadetarihi,sonislemtarihi,odemesekli,evrakno,borc,"
                                 "alacak,toplam,kaydeden,kayittarihi) values(:islem,:cari,:aciklama,:tarih,:vadetarihi,:sonislemtarihi,"
                                 ":odemesekli,:evrakno,:borc,:alacak,:toplam,:kaydeden,:kayittarihi)"),
                  v)
        .lastInsertId();
}

void floorStock(const Session& s, const QVector<FloorLine>& lines, const QString& aciklama, const QString& evrakno, const QString& islem)
{
    // Quantities summed per card, so a card on two lines gets one branch: card 7 on lines of 2 and
    // 3 loses 5.
    std::map<qint64, Amount> perCard;
    for (const FloorLine& l : lines)
        perCard[l.stokId.toLongLong()] += l.sadet;
    QStringList cases, ids, rows;
    QVariantMap v;
    int n = 0;
    // The map walks cards in id order; each card gets an index used in three names, its id bound
    // twice, once for CASE and once for IN.
    for (const auto& [id, q] : perCard) {
        const QString i = QString::number(n++);
        cases << QStringLiteral(" when :s") + i + QStringLiteral(" then :q") + i;
        ids << QStringLiteral(":i") + i;
        v.insert(QStringLiteral("s") + i, id);
        v.insert(QStringLiteral("i") + i, id);
        v.insert(QStringLiteral("q") + i, q.toSql());
    }
    // One UPDATE for every card: CASE picks each card's quantity, cast to decimal(24,4) before it
    // is subtracted.
    rawMap(QStringLiteral("update stokkartlar set adet=adet-cast(case id") + cases.join(QString())
               + QStringLiteral(" end as decimal(24,4)) where id in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')'),
           v);
    // The map is emptied so the insert binds only its own names.
    v.clear();
    // One row per line, not per card, so each line keeps its own stock movement; names are a
    // letter and the row number.
    for (int r = 0; r < lines.size(); ++r) {
        const FloorLine& l = lines[r];
        const QString i = QString::number(r);
        QStringList p;
        for (const auto& [name, value] :
             std::initializer_list<std::pair<const char*, QVariant>>{{"a", l.stokId}, {"b", aciklama}, {"c", evrakno}, {"d", QStringLiteral("ÇIKIŞ")},
                                                                    {"e", l.miktar.toSql()}, {"f", l.birim}, {"g", l.temelmiktar.toSql()},
                                                                    {"h", l.sadet.toSql()}, {"j", l.fiyat.toSql()},
                                                                    {"k", (l.fiyat.toDouble() * l.miktar.toDouble())},
                                                                    {"m", s.sqlToday()}, {"n", l.depo}, {"o", islem}}) {
            p << QLatin1Char(':') + QLatin1String(name) + i;
            v.insert(QLatin1String(name) + i, value);
        }
        rows << QLatin1Char('(') + p.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // All stock movements in one multi-row INSERT.
    rawMap(QStringLiteral("insert into stokhareketleri (stok_id,aciklama,evrakno,islemturu,miktar,miktarbirim,temelmiktar,stokadet,"
                          "urunfiyati,islemtutari,tarih,depo,islem) values")
               + rows.join(QLatin1Char(',')),
           v);
}

// Sets the header's totals, kapat 0 and the words of the total in one statement.
void floorHeader(const QVariantMap& values)
{
    rawMap(QStringLiteral("update fatura set cari_id=:cari_id, faturatarihi=:faturatarihi, sevktarihi=:sevktarihi, aciklama=:aciklama,"
                          " parabirimi=:parabirimi, aratoplam=:aratoplam, kdv=:kdv, geneltoplam=:geneltoplam, odemesekli=:odemesekli,"
                          " kapat=0, fatura_turu=:fatura_turu, yazi=:yazi where id=:id"),
           values);
}

// Runs `write` in a transaction on the connection: committed on success, rolled back and rethrown
// on any failure, including a failed commit.
template <class Write>
void floorTransaction(Write write)
{
    QSqlDatabase db = QSqlDatabase::database(Connection, false);
    if (!db.transaction())
        throw DbError(MysqlConnection::errorText(db.lastError()));
    try {
        write();
        if (!db.commit())
            throw DbError(MysqlConnection::errorText(db.lastError()));
    } catch (...) {
        db.rollback();
        throw;
    }
}

// The confirmation's rows with the fewest statements.
void floorConfirmation(const SaleConfirmation& c, const Session& s, Draft& d)
{
    floorTransaction([&] {
        QVector<MoneyRules::TotalsLine> t;
        const QVector<FloorLine> lines = floorLines(c.documentId, t);
        // Withholding is taken as zero; the seeded drafts are written with tevkifat 0.
        const MoneyRules::DocumentTotals totals = MoneyRules::documentTotals(t, Amount());
        const Amount gt = totals.genelToplam, dp = c.downPayment;
        const QString evrakno = QString::number(c.documentId), tarih = TurkishFormat::yearMonthDay(c.date);
        const QVariant m = floorMovement(s, {{QStringLiteral("islem"), QStringLiteral("FATURA")}, {QStringLiteral("cari"), c.customerId},
                                             {QStringLiteral("aciklama"), evrakno + QStringLiteral(" Nolu Faturalı Satış")},
                                             {QStringLiteral("tarih"), tarih}, {QStringLiteral("vadetarihi"), TurkishFormat::yearMonthDay(c.dueDate)},
                                             {QStringLiteral("sonislemtarihi"), tarih + QLatin1Char(' ') + s.timeOfDay()},
                                             {QStringLiteral("odemesekli"), c.paymentKind}, {QStringLiteral("evrakno"), evrakno},
                                             {QStringLiteral("borc"), gt.toSql()}, {QStringLiteral("alacak"), dp.toSql()},
                                             {QStringLiteral("toplam"), (gt - dp).toSql()}});
        // The movement id reported by its insert, kept for the check and the undo.
        d.movementId = m.toLongLong();
        const QVariant k = rawMap(QStringLiteral("insert into kasa (kasa,aciklama,tutar,tarih,ggtur,evrakno,islem)"
                                                 " values(:kasa,:aciklama,:tutar,:tarih,:ggtur,:evrakno,:islem)"),
                                  {{QStringLiteral("kasa"), c.cashBoxId}, {QStringLiteral("aciklama"), c.customerName + QStringLiteral(" Nakit Ödemesi")},
                                   {QStringLiteral("tutar"), dp.toSql()}, {QStringLiteral("tarih"), s.sqlToday()},
                                   {QStringLiteral("ggtur"), QStringLiteral("Satış")}, {QStringLiteral("evrakno"), evrakno},
                                   {QStringLiteral("islem"), QStringLiteral("GELİR")}})
                               .lastInsertId();
        // Links the movement to its cash row by the id the insert reported.
        rawMap(QStringLiteral("update carihareketler set kasaid=:k where id=:id"), {{QStringLiteral("k"), k}, {QStringLiteral("id"), m}});
        floorStock(s, lines, evrakno + QStringLiteral(" Nolu Faturalı Satış"), evrakno, QStringLiteral("FATURA"));
        floorHeader({{QStringLiteral("cari_id"), c.customerId}, {QStringLiteral("faturatarihi"), TurkishFormat::shortDate(c.date)},
                     {QStringLiteral("sevktarihi"), TurkishFormat::shortDate(c.dueDate)}, {QStringLiteral("aciklama"), c.aciklama},
                     {QStringLiteral("parabirimi"), c.parabirimi}, {QStringLiteral("aratoplam"), totals.araToplam.toSql()},
                     {QStringLiteral("kdv"), totals.kdv.toSql()}, {QStringLiteral("geneltoplam"), gt.toSql()},
                     {QStringLiteral("odemesekli"), c.paymentKind}, {QStringLiteral("fatura_turu"), QStringLiteral("Satış Faturası")},
                     {QStringLiteral("yazi"), QStringLiteral("Yalnız ") + AmountInWords::tutariyaziyacevir(1, 1, gt) + QLatin1Char('#')},
                     {QStringLiteral("id"), c.documentId}});
    });
}

// The quick-sale payment of a 20-line draft, part in cash and part by card (the rest on account).
const int QuickSaleLines = 20;

// One quick sale's draft, the ids noted before the payment, and the lines as shown.
struct QuickDraft {
    qint64 id = 0;
    qint64 lastMovement = 0, lastCash = 0, lastBank = 0, lastStockMovement = 0;   // before the payment, for the undo and the check
    QVector<QuickSaleShownLine> shown;                       // the lines as the till showed them
};

void seedQuickDraft(const Statements& st, QuickDraft& d, qint64 stocks, QRandomGenerator& rnd, qint64 customer)
{
    // A quick-sale header with zero totals and cash as the payment, as the till starts it.
    st.exec({QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi, sevktarihi, aratoplam, kdv, geneltoplam, odemesekli)"),
             QStringLiteral(" values (:c, 'Hızlı Satış', '02.01.2026', '02.01.2026', 0, 0, 0, 'Nakit')")},
            {{QStringLiteral("c"), customer}});
    d.id = st.lastInsertId();
    // Twenty lines of quantity 1 with tax included: price 118 at rate 18 gives a subtotal of 100
    // and tax of 18.
    for (int i = 0; i < QuickSaleLines; ++i)
        st.exec({QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, sadet, kdv, kdvdh, kdvtutari,"),
                 QStringLiteral("  aratoplam, uruntur)"),
                 QStringLiteral("select :f, stok_kodu, stok_adi, satisfiyati, 1, 'Adet', 1, kdvorani, 'DAHİL',"),
                 QStringLiteral("  round(satisfiyati - satisfiyati / (1 + kdvorani / 100), 2), satisfiyati / (1 + kdvorani / 100), grubu"),
                 QStringLiteral(" from stokkartlar where id=:s")},
                {{QStringLiteral("f"), d.id}, {QStringLiteral("s"), 1 + qint64(rnd.bounded(quint64(stocks)))}});
    // Noted after the lines, before the payment, so every row after them belongs to this payment.
    d.lastMovement = lastId(st, "carihareketler");
    d.lastCash = lastId(st, "kasa");
    d.lastBank = lastId(st, "bankahareketleri");
    d.lastStockMovement = lastId(st, "stokhareketleri");
    // The lines read back through quickSaleLinesOf, as the till shows them; they go into the
    // settlement.
    d.shown = quickSaleLinesOf(st, d.id);
}

// The payment's rows: the draft closed with its stock moved, the sale with its cash and its card movement
// (the cash is below the total: no change), one cash row and one bank row.
void expectQuickSalePaid(const Statements& st, const QuickDraft& d)
{
    // Stock is checked under the kind HIZLI SATIŞ.
    expectDraftBooked(st, d.id, QStringLiteral("HIZLI SATIŞ"), d.lastStockMovement);
    // Three movements: the sale on account, the cash and the card.
    Bench::expect(QStringLiteral("new movements of quick sale %1").arg(d.id), rowsOfDocument(st, "carihareketler", d.lastMovement, d.id), 3);
    Bench::expect(QStringLiteral("cash rows of quick sale %1").arg(d.id), rowsOfDocument(st, "kasa", d.lastCash, d.id), 1);
    Bench::expect(QStringLiteral("bank rows of quick sale %1").arg(d.id), rowsOfDocument(st, "bankahareketleri", d.lastBank, d.id), 1);
}

// Gives the stock back first, then deletes only rows written after the noted ids with this
// evrakno, then the draft.
void undoQuickSale(const Statements& st, const QuickDraft& d)
{
    const QString evrakno = QString::number(d.id);
    st.exec({QStringLiteral("update stokkartlar s join (select stok_id, sum(stokadet) as a from stokhareketleri"),
             QStringLiteral("  where evrakno=:e and islem='HIZLI SATIŞ' group by stok_id) h on h.stok_id=s.id"),
             QStringLiteral(" set s.adet=s.adet+h.a")},
            {{QStringLiteral("e"), evrakno}});
    st.exec({QStringLiteral("delete from stokhareketleri where evrakno=:e and islem='HIZLI SATIŞ'")}, {{QStringLiteral("e"), evrakno}});
    st.exec({QStringLiteral("delete from kasa where id>:id and evrakno=:e")}, {{QStringLiteral("id"), d.lastCash}, {QStringLiteral("e"), evrakno}});
    st.exec({QStringLiteral("delete from bankahareketleri where id>:id and evrakno=:e")},
            {{QStringLiteral("id"), d.lastBank}, {QStringLiteral("e"), evrakno}});
    st.exec({QStringLiteral("delete from carihareketler where id>:id and evrakno=:e")},
            {{QStringLiteral("id"), d.lastMovement}, {QStringLiteral("e"), evrakno}});
    st.exec({QStringLiteral("delete from faturadetay where fatura_id=:f")}, {{QStringLiteral("f"), d.id}});
    st.exec({QStringLiteral("delete from fatura where id=:f")}, {{QStringLiteral("f"), d.id}});
}

QuickSaleSettlement settlementOf(const QuickDraft& d, qint64 customer, const QVariant& cashBox, const QVariant& bank)
{
    // 100 in cash and 50 by card, both marked as given.
    QuickSaleSettlement p;
    p.draftId = d.id;
    p.customerId = customer;
    p.customerName = QStringLiteral("Ayşe Yılmaz");
    p.cashGiven = p.cardGiven = true;
    p.cash = Amount::fromUnits(1000000);   // 100
    p.cashBoxId = cashBox;
    p.card = Amount::fromUnits(500000);    // 50
    p.bankId = bank;
    p.shownLines = d.shown;
    return p;
}

// The payment's rows with the fewest statements.
void floorQuickSale(const QuickSaleSettlement& p, const Session& s)
{
    floorTransaction([&] {
        QVector<MoneyRules::TotalsLine> t;
        const QVector<FloorLine> lines = floorLines(p.draftId, t);
        // The quick sale's own totals from every line, then the split of the payment from the cash
        // and card given.
        const MoneyRules::QuickSaleTotals totals = MoneyRules::quickSaleTotals(t);
        const Amount total = totals.toplam;
        const MoneyRules::QuickSalePayment due = MoneyRules::quickSalePayment(total, p.cash, p.card);
        const QString f = QString::number(p.draftId), islem = QStringLiteral("HIZLI SATIŞ");
        // The sale on account debits the whole total; the cash and card movements below are copies
        // of it.
        const QVariantMap sale{{QStringLiteral("islem"), islem}, {QStringLiteral("cari"), p.customerId},
                               {QStringLiteral("aciklama"), f + QStringLiteral(" Nolu Hızlı Satış")}, {QStringLiteral("tarih"), s.sqlToday()},
                               {QStringLiteral("vadetarihi"), s.sqlToday()},
                               {QStringLiteral("sonislemtarihi"), s.sqlToday() + QLatin1Char(' ') + s.timeOfDay()},
                               {QStringLiteral("odemesekli"), QStringLiteral("Açık Hesaptan")}, {QStringLiteral("evrakno"), f},
                               {QStringLiteral("borc"), total.toSql()}, {QStringLiteral("alacak"), Amount().toSql()},
                               {QStringLiteral("toplam"), total.toSql()}};
        floorMovement(s, sale);
        // The cash movement credits the cash kept; toplam is what is left: a total of 400 with 100
        // kept leaves 300.
        QVariantMap cash = sale;
        cash[QStringLiteral("odemesekli")] = QStringLiteral("Nakit");
        cash[QStringLiteral("borc")] = Amount().toSql();
        cash[QStringLiteral("alacak")] = due.cashKept.toSql();
        cash[QStringLiteral("toplam")] = (total - due.cashKept).toSql();
        const QVariant m = floorMovement(s, cash);
        const QVariant k = rawMap(QStringLiteral("insert into kasa (kasa,aciklama,tutar,tarih,ggtur,evrakno,islem)"
                                                 " values(:kasa,:aciklama,:tutar,:tarih,:ggtur,:evrakno,:islem)"),
                                  {{QStringLiteral("kasa"), p.cashBoxId}, {QStringLiteral("aciklama"), p.customerName + QStringLiteral(" Nakit Ödemesi")},
                                   {QStringLiteral("tutar"), due.cashKept.toSql()}, {QStringLiteral("tarih"), s.sqlToday()},
                                   {QStringLiteral("ggtur"), islem}, {QStringLiteral("evrakno"), f}, {QStringLiteral("islem"), QStringLiteral("GELİR")}})
                               .lastInsertId();
        rawMap(QStringLiteral("update carihareketler set kasaid=:k where id=:id"), {{QStringLiteral("k"), k}, {QStringLiteral("id"), m}});
        // The card movement credits the card amount, leaving 400 − 100 − 50 = 250 on account in
        // that example.
        QVariantMap card = cash;
        card[QStringLiteral("odemesekli")] = QStringLiteral("KREDİ KARTI");
        card[QStringLiteral("alacak")] = p.card.toSql();
        card[QStringLiteral("toplam")] = (total - due.cashKept - p.card).toSql();
        const QVariant c = floorMovement(s, card);
        // The card's bank row debits the card amount; its time is given on the fixed date
        // 30.12.1899 with the session's time of day.
        const QVariant b = rawMap(QStringLiteral("insert into bankahareketleri (bankaid,aciklama,borc,alacak,islemtarihi,islemsaati,ggtur,evrakno,"
                                                 "islemturu) values(:bankaid,:aciklama,:borc,:alacak,:islemtarihi,:islemsaati,:ggtur,:evrakno,:islemturu)"),
                                  {{QStringLiteral("bankaid"), p.bankId}, {QStringLiteral("aciklama"), p.customerName + QStringLiteral(" Kredi Kartı Ödemesi")},
                                   {QStringLiteral("borc"), p.card.toSql()}, {QStringLiteral("alacak"), Amount().toSql()},
                                   {QStringLiteral("islemtarihi"), s.sqlToday()}, {QStringLiteral("islemsaati"), QStringLiteral("30.12.1899 ") + s.timeOfDay()},
                                   {QStringLiteral("ggtur"), islem}, {QStringLiteral("evrakno"), f}, {QStringLiteral("islemturu"), QStringLiteral("GELİR")}})
                               .lastInsertId();
        // Links the card movement to its bank row by the id the insert reported.
        rawMap(QStringLiteral("update carihareketler set bankaid=:b where id=:id"), {{QStringLiteral("b"), b}, {QStringLiteral("id"), c}});
        // Every line's stock is moved out of MERKEZ; the seeded quick lines carry no depot.
        QVector<FloorLine> merkez = lines;
        for (FloorLine& l : merkez)
            l.depo = QStringLiteral("MERKEZ");
        floorStock(s, merkez, f + QStringLiteral(" Nolu Hızlı Satış"), f, islem);
        floorHeader({{QStringLiteral("cari_id"), p.customerId}, {QStringLiteral("faturatarihi"), s.today()}, {QStringLiteral("sevktarihi"), s.today()},
                     {QStringLiteral("aciklama"), QStringLiteral("Hızlı Satış İşlemi")}, {QStringLiteral("parabirimi"), QStringLiteral("TL")},
                     {QStringLiteral("aratoplam"), totals.araToplam.toSql()}, {QStringLiteral("kdv"), totals.kdv.toSql()},
                     {QStringLiteral("geneltoplam"), total.toSql()}, {QStringLiteral("odemesekli"), islem}, {QStringLiteral("fatura_turu"), islem},
                     {QStringLiteral("yazi"), QStringLiteral("Yalnız ") + AmountInWords::tutariyaziyacevir(1, 1, total) + QLatin1Char('#')},
                     {QStringLiteral("id"), p.draftId}});
    });
}

// What one figure does per call; the steps share state through the pointers their closures
// capture.
struct Posting {
    Step prepare, measure;
    // A check that throws stops the figure instead of giving a time.
    Step check;   // untimed after `measure`, on what it wrote; raises Bench::NotDone
    // Set where the commit is part of the figure: `prepare` is committed first, `measure` opens and
    // commits its own transaction, and `undo` takes back what both wrote, all but `measure` untimed.
    Step undo = {};
};

// One call of the posting; the seconds it took.
double once(const Posting& fig)
{
    // Without undo, all of prepare, the timed measure and the check run in one transaction that is
    // never committed, so the whole call is taken back. With undo, prepare is committed first, the
    // measure runs on its own, and undo is committed after, on failure too.
    const Statements st = statements();
    if (!fig.undo) {
        Transaction t(Connection);
        fig.prepare(st);
        const auto start = std::chrono::steady_clock::now();
        fig.measure(st);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fig.check(st);
        return seconds;
    }
    {
        Transaction t(Connection);
        fig.prepare(st);
        // Committed so that the measure's own transaction sees the seeded draft.
        t.commit();
    }
    double seconds = 0;
    try {
        const auto start = std::chrono::steady_clock::now();
        fig.measure(st);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fig.check(st);
    } catch (...) {
        Transaction t(Connection);
        fig.undo(st);
        t.commit();
        throw;
    }
    Transaction t(Connection);
    fig.undo(st);
    t.commit();
    return seconds;
}

Bench::Figure figure(const char* name, Step prepare, Step measure, Step check, Step undo = {}, bool reference = false)
{
    // The posting is copied into the figure's closure; each call runs once on that copy.
    const Posting p{std::move(prepare), std::move(measure), std::move(check), std::move(undo)};
    return {name, [p] { return once(p); }, reference};
}

// The same figure flagged as a reference.
Bench::Figure reference(const char* name, Step prepare, Step measure, Step check, Step undo = {})
{
    return figure(name, std::move(prepare), std::move(measure), std::move(check), std::move(undo), true);
}

std::vector<Bench::Group> groups(const BenchShop::Facts& f)
{
    const int large = f.largeCustomer;
    // The large customer's first movement; a change to it moves every balance after it.
    const qint64 firstOfLarge = statements()
                                    .scalar({QStringLiteral("select min(id) from carihareketler where cari=:c")},
                                            {{QStringLiteral("c"), large}})
                                    .toLongLong();
    const Step append = [=](const Statements& st) { appendMovement(st, large); };
    // Adds 1 to the first debit, so every later balance changes by 1 and has to be written.
    const Step editFirst = [=](const Statements& st) {
        st.exec({QStringLiteral("update carihareketler set borc=coalesce(borc,0)+1 where id=:id")},
                {{QStringLiteral("id"), firstOfLarge}});
    };
    const Step spoilLast = [=](const Statements& st) { spoilLastBalance(st, large); };
    // The routine's default call; the variant below passes FirstMovement so it compares from the
    // first movement.
    const Step incremental = [=](const Statements& st) { RecordRoutines::yuruyenbakiye(st, large); };
    const Step everyMovement = [=](const Statements& st) {
        RecordRoutines::yuruyenbakiye(st, large, RecordRoutines::BalanceFrom::FirstMovement);
    };
    const Step rewrite = [=](const Statements& st) { fullRewrite(st, large); };
    const Step nothing = [](const Statements&) {};
    const Step balanceRight = [=](const Statements& st) { expectBalanceRight(st, large); };
    // The plain update's rows changed, kept from the timed call for its check.
    const auto written = std::make_shared<int>(0);
    const Step update = [=](const Statements& st) { *written = plainUpdate(st, large); };
    const Step everyRowWritten = [=](const Statements& st) { expectEveryMovementWritten(st, large, *written); };
    const int medium = f.mediumCustomer;
    // The cash box and the bank are the first of their tables.
    const QVariant cashBox = statements().scalar({QStringLiteral("select id from kasalar order by id limit 1")});
    // User 1 at 10:00 on 2 January 2026, the same date the composed statements write.
    const Session session = Session::at(Connection, 1, QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
    // The collection's rows: one movement of 250 on the customer, one cash row of 250, the balance right.
    const auto before = std::make_shared<std::pair<qint64, qint64>>();
    // Runs as the untimed prepare step, before every collection.
    const Step noteLastIds = [=](const Statements& st) { *before = {lastId(st, "carihareketler"), lastId(st, "kasa")}; };
    const Step collected = [=](const Statements& st) {
        // Only new movements of the medium customer with a credit of exactly 250 count.
        Bench::expect(QStringLiteral("new movements of 250 collected from customer %1").arg(medium),
                      count(st, QStringLiteral("select count(*) from carihareketler where id>:id and cari=:c and alacak=250"),
                            {{QStringLiteral("id"), before->first}, {QStringLiteral("c"), medium}}),
                      1);
        Bench::expect(QStringLiteral("new cash rows of 250"),
                      count(st, QStringLiteral("select count(*) from kasa where id>:id and tutar=250"), {{QStringLiteral("id"), before->second}}), 1);
        expectBalanceRight(st, medium);
    };
    // Any customer but the two large ones; the confirmation keeps no running balance.
    const qint64 buyer = f.customers >= 3 ? 3 : 1;
    const auto draft = std::make_shared<Draft>();
    // One seeded generator shared by both seeds, so each run draws the same lines in the same
    // order.
    const auto rnd = std::make_shared<QRandomGenerator>(1u);
    const Step seed = [=](const Statements& st) { seedDraft(st, *draft, f.stocks, *rnd, buyer); };
    const Step confirmed = [=](const Statements& st) { expectConfirmed(st, *draft, buyer); };
    const Step undo = [=](const Statements& st) { undoConfirmation(st, *draft); };
    const QVariant bank = statements().scalar({QStringLiteral("select id from bankalar order by id limit 1")});
    const auto quick = std::make_shared<QuickDraft>();
    const Step seedQuick = [=](const Statements& st) { seedQuickDraft(st, *quick, f.stocks, *rnd, buyer); };
    const Step paid = [=](const Statements& st) { expectQuickSalePaid(st, *quick); };
    const Step undoQuick = [=](const Statements& st) { undoQuickSale(st, *quick); };
#ifdef PELMORA_HAS_ACCOUNT_OPERATION
    // Named in the group title, so the printout says which collection was timed.
    const QString posting = QStringLiteral("postAccountOperation");
#else
    const QString posting = QStringLiteral("its statements composed in the benchmark, as the posting runs them");
#endif

    // Groups of figures, each with its title, printed target and number; the figure listed first
    // in each is the posting measured, the others are references.
    return {
        {QStringLiteral("Running balance after one appended movement (customer %1, %L2 movements)").arg(large).arg(f.largeMovements + 1),
         QStringLiteral("< 50 ms"), 50,
         {figure("balance/append/incremental", append, incremental, balanceRight),
          reference("balance/append/plain_update_of_the_same_rows", append, update, everyRowWritten),
          reference("balance/append/full_rewrite_as_before", append, rewrite, balanceRight)}},
        {QStringLiteral("Running balance after a change to the customer's first movement (all %L1 rewritten), beside a plain "
                        "UPDATE of the same rows with no triggers on the table")
             .arg(f.largeMovements),
         QStringLiteral("a small multiple of the plain UPDATE"), 0,
         {figure("balance/early_change/incremental", editFirst, incremental, balanceRight),
          {"balance/early_change/plain_update_without_triggers", [=] { return plainUpdateWithoutTriggers(large); }, true},
          reference("balance/early_change/plain_update_with_the_triggers", nothing, update, everyRowWritten),
          reference("balance/early_change/full_rewrite_as_before", editFirst, rewrite, balanceRight)}},
        // Every movement of the customer through the running balance: after a change to the first
        // movement, which moves every balance, so every row is written, which no statement does for
        // less than the plain UPDATEs above; and every movement compared though all but the last are
        // right, as the user's "Bakiye Güncelle" asks (the loop's own state: it rewrites them all the
        // same). The last balance is put wrong untimed where nothing else would show that the call
        // reached the last movement; the row loop shows it by the movements it wrote.
        {QStringLiteral("Full rewrite of the running balance of customer %1's %L2 movements, beside the documented row loop, "
                        "which writes every row")
             .arg(large).arg(f.largeMovements),
         QStringLiteral("≥ 50× faster (≤ 0.02 × the row loop)"), 0,
         {figure("balance/all_rows/yuruyenbakiye_after_the_first_changed", editFirst, incremental, balanceRight),
          figure("balance/all_rows/yuruyenbakiye_every_movement_compared", spoilLast, everyMovement, balanceRight),
          reference("balance/all_rows/documented_row_loop", nothing, [=](const Statements&) { *written = rowLoop(large); }, everyRowWritten),
          reference("balance/all_rows/full_rewrite_as_before", spoilLast, rewrite, balanceRight),
          reference("balance/all_rows/plain_update_with_the_triggers", nothing, update, everyRowWritten),
          {"balance/all_rows/plain_update_without_triggers", [=] { return plainUpdateWithoutTriggers(large); }, true}}},
        {QStringLiteral("Account operation: a collection in cash from customer %1 (%L2 movements); the posting is %3")
             .arg(medium).arg(f.mediumMovements).arg(posting),
         QStringLiteral("< 60 ms"), 60,
         {figure("posting/account_operation", noteLastIds, [=](const Statements&) { collection(session, medium, cashBox); }, collected),
          reference("posting/account_operation_as_before", noteLastIds,
                    [=](const Statements&) { composedCollection(session, medium, cashBox, true); }, collected)}},
        {QStringLiteral("Sale confirmation: a %1-line invoice of customer %2, %3 down in cash, commit included")
             .arg(ConfirmationLines).arg(buyer).arg(confirmationOf({}, buyer, cashBox).downPayment.toTurkish()),
         QStringLiteral("≤ 2 × the fewest-statements floor"), 0,
         {figure("posting/sale_confirmation", seed,
                 [=](const Statements&) {
                     // The posting's transaction is committed inside the timed part, since the
                     // commit is part of the figure.
                     Transaction t(Connection);
                     // The id the posting reports is kept for the check and the undo.
                     draft->movementId = postSaleConfirmation(session, confirmationOf(*draft, buyer, cashBox)).movementId;
                     t.commit();
                 },
                 confirmed, undo),
          reference("posting/sale_confirmation_floor_fewest_statements", seed,
                    [=](const Statements&) { floorConfirmation(confirmationOf(*draft, buyer, cashBox), session, *draft); }, confirmed, undo),
          reference("posting/sale_confirmation_raw_driver_line_by_line", seed,
                    [=](const Statements&) { rawConfirmation(confirmationOf(*draft, buyer, cashBox), session, *draft); }, confirmed, undo)}},
        {QStringLiteral("Quick-sale payment: a %1-line draft of customer %2, 100 in cash and 50 by card, commit included")
             .arg(QuickSaleLines).arg(buyer),
         QStringLiteral("≤ 2 × the fewest-statements floor"), 0,
         {figure("posting/quick_sale_payment", seedQuick,
                 [=](const Statements&) {
                     // The same for the quick sale: the payment and its commit timed together.
                     Transaction t(Connection);
                     postQuickSalePayment(session, settlementOf(*quick, buyer, cashBox, bank));
                     t.commit();
                 },
                 paid, undoQuick),
          reference("posting/quick_sale_payment_floor_fewest_statements", seedQuick,
                    [=](const Statements&) { floorQuickSale(settlementOf(*quick, buyer, cashBox, bank), session); }, paid, undoQuick)}},
    };
}

}

int main(int argc, char** argv)
{
    Bench::CommandLine line(argc, argv, "bench_postings");
    QCoreApplication app(line.argc(), line.argv());
    // Unreadable settings end the program with 2, before the shop is opened.
    const auto settings = Bench::settings(app.arguments().mid(1), "bench_postings", 15, true);
    if (!settings)
        return 2;

    try {
        const BenchShop::Facts facts = BenchShop::open(Connection, settings->shop, Bench::out);
        // Returns 4 when a figure could not be measured.
        if (!Bench::run(groups(facts), settings->runs,
                        QStringLiteral("Medians of %1 calls on the shop of scale %2:").arg(settings->runs).arg(settings->shop.scale)))
            return 4;
    } catch (const DbError& e) {
        QTextStream(stderr) << e.text() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
