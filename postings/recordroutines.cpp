#include "postings/recordroutines.h"

#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {
// Table names go into the statement text, so only plain identifiers pass.
const QString& checkedTable(const QString& table)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!identifier.match(table).hasMatch())
        throw DbError(QStringLiteral("Geçersiz tablo adı: \"%1\"").arg(table));
    return table;
}
}

qint64 RecordRoutines::sonkayitid(const Statements& st)
{
    return st.lastInsertId();
}

void RecordRoutines::kayitimzala(const Session& s, const QString& table, const QString& mode, const QVariant& rowId)
{
    QString userColumn, stampColumn;
    if (mode == QLatin1String("Kayit")) {
        userColumn = QStringLiteral("kaydeden");
        stampColumn = QStringLiteral("kayittarihi");
    } else if (mode == QLatin1String("Duzenle")) {
        userColumn = QStringLiteral("degistiren");
        stampColumn = QStringLiteral("degistirmetarihi");
    } else {
        return;
    }
    Statements(s).exec({QStringLiteral("Update ") + checkedTable(table) + QStringLiteral(" set "),
                        QStringLiteral("  ") + userColumn + QStringLiteral("=:kullanici,"),
                        QStringLiteral("  ") + stampColumn + QStringLiteral("=:tarih"),
                        QStringLiteral(" Where id=:id")},
                       {{QStringLiteral("kullanici"), s.userId},
                        {QStringLiteral("tarih"), s.stamp()},
                        {QStringLiteral("id"), rowId}});
}

void RecordRoutines::kasabankabagla(const Statements& st, const QVariant& linkedId, const QString& table,
                                    const QString& kind, const QVariant& rowId)
{
    QString column;
    if (kind == QLatin1String("Banka"))
        column = QStringLiteral("bankaid");
    else if (kind == QLatin1String("Kasa"))
        column = QStringLiteral("kasaid");
    else
        throw std::invalid_argument(QStringLiteral("Bilinmeyen bağlantı türü: \"%1\"").arg(kind).toStdString());

    st.exec({QStringLiteral("Update ") + checkedTable(table) + QStringLiteral(" set "),
             QStringLiteral("  ") + column + QStringLiteral("=:bagli"),
             QStringLiteral(" Where id=:id")},
            {{QStringLiteral("bagli"), linkedId}, {QStringLiteral("id"), rowId}});
}

namespace {
// Past any count of rows: a derived table keeps its order only under a LIMIT.
const QString AllRows = QStringLiteral(" limit 18446744073709551615");

// The running sums of the movements `rows` reads (id, borc, alacak of one customer, in any order),
// added in id order on top of `base`, written where bakiye or ba differ. The rows are read through
// the customer's own index and each written by its primary key, so the statement locks no movement of
// another customer: every other access would range over the ids, which the customers share. ba is
// compared byte for byte, so "borçlu" is rewritten as "Borçlu".
void writeRunningSums(const Statements& st, const QString& rows, QVariantMap values)
{
    const QString ba = QStringLiteral("case when r.yb<0 then :alacakli%1 when r.yb=0 then :sifir%1 else :borclu%1 end");
    st.exec({QStringLiteral("update (select x.id, :base"),
             QStringLiteral("    + sum(coalesce(x.borc,0) - coalesce(x.alacak,0)) over (order by x.id rows between unbounded preceding and current row) as yb"),
             QStringLiteral("  from (") + rows + QStringLiteral(") x) r"),
             QStringLiteral(" straight_join carihareketler h on h.id=r.id"),
             QStringLiteral(" set h.bakiye=r.yb, h.ba=") + ba.arg(1),
             QStringLiteral(" where not (h.bakiye <=> r.yb and binary h.ba <=> binary ") + ba.arg(2) + QStringLiteral(")")},
            values);
}
}

void RecordRoutines::yuruyenbakiye(const Statements& st, const QVariant& customerId, BalanceFrom from)
{
    // One transaction whoever calls: a posting's, joined, or one of its own for the user's buttons.
    // Between the statements below a movement of another workstation would otherwise lower the mark and
    // then see it raised past itself.
    Transaction t(st.database());
    // The customer first and then its totals row, the order every posting of its movements takes them
    // in (the totals row through the movements' triggers), so a posting waits here instead of each
    // holding a lock the other needs. The mark is read under that lock: a movement written meanwhile
    // lowers it only after this pass commits.
    const auto mark = st.first({QStringLiteral("select b.dogrubakiyeid from cari c left join caribakiye b on b.cari=c.id"),
                                QStringLiteral(" where c.id=:cid for update")},
                               {{QStringLiteral("cid"), customerId}});
    // The last movement, read under lock too (a plain read would give this transaction's snapshot), is
    // the last this pass covers and where the mark goes: one committed after it stays after the mark,
    // for the next pass. Read downwards, it locks only the gap above it, never the next customer's row.
    const auto son = mark ? st.first({QStringLiteral("select id from carihareketler force index (") + QLatin1String(BalanceIndexName)
                                          + QStringLiteral(") where cari=:cid order by id desc limit 1 for update")},
                                     {{QStringLiteral("cid"), customerId}})
                          : std::nullopt;
    if (!son) {
        t.commit();
        return;   // no such customer, or no movement to balance
    }
    const qint64 last = son->integer(QStringLiteral("id"));
    const qint64 after = from == BalanceFrom::KnownRight ? mark->integer(QStringLiteral("dogrubakiyeid")) : 0;
    if (after < last) {
        QVariantMap values{{QStringLiteral("cid"), customerId},
                           {QStringLiteral("alacakli1"), QStringLiteral("Alacaklı")}, {QStringLiteral("alacakli2"), QStringLiteral("Alacaklı")},
                           {QStringLiteral("sifir1"), QStringLiteral("Sıfır")}, {QStringLiteral("sifir2"), QStringLiteral("Sıfır")},
                           {QStringLiteral("borclu1"), QStringLiteral("Borçlu")}, {QStringLiteral("borclu2"), QStringLiteral("Borçlu")}};
        const QString index = QStringLiteral("carihareketler force index (") + QLatin1String(BalanceIndexName) + QLatin1Char(')');
        // The sum starts on the customer's last movement at or below the mark, whose stored balance is
        // right. Whether there is one is asked without a lock first: a locking read that finds none goes
        // on to lock the movement below, another customer's. Every movement up to the mark is unchanged
        // since any snapshot (each change lowers the mark below itself), so one seen is there still,
        // unless a change and a later pass both committed since: then the locking read finds none.
        std::optional<Record> base;
        if (after > 0) {
            const auto seen = st.first({QStringLiteral("select id from ") + index,
                                        QStringLiteral(" where cari=:cid and id<=:after order by id desc limit 1")},
                                       {{QStringLiteral("cid"), customerId}, {QStringLiteral("after"), after}});
            if (seen)
                base = st.first({QStringLiteral("select id, bakiye from ") + index,
                                 QStringLiteral(" where cari=:cid and id>=:seen and id<=:after order by id desc limit 1 for update")},
                                {{QStringLiteral("cid"), customerId}, {QStringLiteral("seen"), seen->value(QStringLiteral("id"))},
                                 {QStringLiteral("after"), after}});
        }
        if (base) {
            // The movements after it up to the last, read downwards: the read starts on the last and
            // stops on the base, both the customer's own, so it locks no other customer's index entry.
            values.insert(QStringLiteral("base"), bound(base->amount(QStringLiteral("bakiye"))));
            values.insert(QStringLiteral("from"), base->value(QStringLiteral("id")));
            values.insert(QStringLiteral("last"), last);
            writeRunningSums(st, QStringLiteral("select id, borc, alacak from ") + index
                                     + QStringLiteral(" where cari=:cid and id>:from and id<=:last order by id desc") + AllRows,
                             values);
        } else {
            // Every movement from the first, read as the customer's whole part of its index: a read of
            // one key locks only the gap after its last entry, where a range would lock the next entry,
            // another customer's. Nothing lies above the last, whose gap is locked already.
            values.insert(QStringLiteral("base"), bound(Amount()));
            writeRunningSums(st, QStringLiteral("select id, borc, alacak from ") + index
                                     + QStringLiteral(" where cari=:cid order by id") + AllRows,
                             values);
        }
    }
    // Every movement up to the last one is right now: the mark moves to it, and its date is the
    // customer's last. One without a totals row (the totals out of step) keeps no mark and is compared
    // whole the next time.
    st.exec({QStringLiteral("update cari c join carihareketler son on son.id=:son"),
             QStringLiteral(" left join caribakiye b on b.cari=c.id"),
             QStringLiteral(" set c.sonislemtarihi=son.tarih, b.dogrubakiyeid=son.id"),
             QStringLiteral(" where c.id=:cari")},
            {{QStringLiteral("son"), last}, {QStringLiteral("cari"), customerId}});
    t.commit();
}

double RecordRoutines::stokfiyatgetir(const Statements& st, const QVariant& stockId, const QString& title)
{
    QStringList sql{QStringLiteral(" Select * from stokfiyatlar where id is not null"), QStringLiteral(" and stokid= :stid")};
    QVariantMap values{{QStringLiteral("stid"), stockId}};
    // A title finds its price of either kind, so a purchase title on a purchase invoice gives the purchase price.
    if (!title.isEmpty()) {
        sql << QStringLiteral(" and fiyatbaslik= :fbaslik");
        values.insert(QStringLiteral("fbaslik"), title);
    } else {
        sql << QStringLiteral(" and tur=2");
    }
    sql << QStringLiteral(" order by id limit 1");
    const auto row = st.first(sql, values);
    if (!row)
        return 0.0;
    return row->value(QStringLiteral("fiyat")).toDouble();
}
