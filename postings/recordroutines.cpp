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
    // for the next pass.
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
        // The movements after the mark, up to the last one, summed in id order on top of the balance
        // stored at the mark, joined to the rows in the order the customer's index gives them, so each
        // row is written as it is read. The sum is held to its own index: the optimizer's row estimates
        // of the two indexes on cari differ from one shop to the next, and the other one costs a visit
        // to every row (a third of the time). The start's check makes the index, as it makes the totals
        // table read above. Only a row whose bakiye or ba differs is written; ba is compared byte for
        // byte, so "borçlu" is rewritten as "Borçlu".
        const QString ba = QStringLiteral("case when r.yb<0 then :alacakli%1 when r.yb=0 then :sifir%1 else :borclu%1 end");
        st.exec({QStringLiteral("update carihareketler h straight_join ("),
                 QStringLiteral("  select id, (select coalesce((select bakiye from carihareketler"),
                 QStringLiteral("      where cari=:cid1 and id<=:after1 order by id desc limit 1), 0))"),
                 QStringLiteral("    + sum(coalesce(borc,0) - coalesce(alacak,0)) over (order by id rows between unbounded preceding and current row) as yb"),
                 QStringLiteral("  from carihareketler force index (") + QLatin1String(BalanceIndexName)
                     + QStringLiteral(") where cari=:cid2 and id>:after2 and id<=:last2) r on r.id=h.id"),
                 QStringLiteral(" set h.bakiye=r.yb, h.ba=") + ba.arg(1),
                 QStringLiteral(" where h.cari=:cid3 and h.id>:after3 and h.id<=:last3"),
                 QStringLiteral("  and not (h.bakiye <=> r.yb and binary h.ba <=> binary ") + ba.arg(2) + QStringLiteral(")")},
                {{QStringLiteral("cid1"), customerId}, {QStringLiteral("cid2"), customerId}, {QStringLiteral("cid3"), customerId},
                 {QStringLiteral("after1"), after}, {QStringLiteral("after2"), after}, {QStringLiteral("after3"), after},
                 {QStringLiteral("last2"), last}, {QStringLiteral("last3"), last},
                 {QStringLiteral("alacakli1"), QStringLiteral("Alacaklı")}, {QStringLiteral("alacakli2"), QStringLiteral("Alacaklı")},
                 {QStringLiteral("sifir1"), QStringLiteral("Sıfır")}, {QStringLiteral("sifir2"), QStringLiteral("Sıfır")},
                 {QStringLiteral("borclu1"), QStringLiteral("Borçlu")}, {QStringLiteral("borclu2"), QStringLiteral("Borçlu")}});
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
