#include "postings/recordroutines.h"

#include "platform/dberror.h"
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

void RecordRoutines::yuruyenbakiye(const Statements& st, const QVariant& customerId)
{
    // One pass over the customer's movements compares each stored bakiye and ba with the running sum in
    // id order, and only the rows that differ are joined to the update. Every posting appends one
    // movement, so the common call writes that one row instead of rewriting all of them (several times
    // the cost); an edit or a delete of any movement (or a balance changed by hand) shows up in the same
    // comparison, so nothing depends on which change came before. The pass still reads every movement:
    // a stored balance can only be trusted by summing the rows before it, and summing is what costs
    // least. The rows are read under lock, as by any update, so a movement committed meanwhile by
    // another posting is summed. ba is compared byte for byte, so "borçlu" is rewritten as "Borçlu".
    st.exec({QStringLiteral("update carihareketler h"),
             QStringLiteral(" join (select id, yb, yba from ("),
             QStringLiteral("    select id, bakiye, ba, yb,"),
             QStringLiteral("     case when yb<0 then :alacakli when yb=0 then :sifir else :borclu end as yba"),
             QStringLiteral("    from (select id, bakiye, ba,"),
             QStringLiteral("      sum(coalesce(borc,0) - coalesce(alacak,0)) over (order by id rows between unbounded preceding and current row) as yb"),
             QStringLiteral("      from carihareketler where cari=:cid) s) w"),
             QStringLiteral("   where not (w.bakiye <=> w.yb and binary w.ba <=> binary w.yba)) r on r.id=h.id"),
             QStringLiteral(" set h.bakiye=r.yb, h.ba=r.yba")},
            {{QStringLiteral("cid"), customerId},
             {QStringLiteral("alacakli"), QStringLiteral("Alacaklı")},
             {QStringLiteral("sifir"), QStringLiteral("Sıfır")},
             {QStringLiteral("borclu"), QStringLiteral("Borçlu")}});
    // The date of the last movement in id order; a customer without movements joins nothing.
    st.exec({QStringLiteral("update cari c"),
             QStringLiteral(" join (select tarih from carihareketler where cari=:cid order by id desc limit 1) son"),
             QStringLiteral(" set c.sonislemtarihi=son.tarih"),
             QStringLiteral(" where c.id=:cari")},
            {{QStringLiteral("cid"), customerId}, {QStringLiteral("cari"), customerId}});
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
