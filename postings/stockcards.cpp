/*
 * Decides which stokkartlar row a stock code means. Live cards (silindi=0) come before deleted
 * ones, and the lowest id wins among equals. idOfCode and liveIdOfCode return SQL text into which
 * the caller's expression is spliced. byCode, movedBy and codeTaken bind the code as a value and
 * read one row through Statements::first. addMissingPrices makes sure a card has a price row for
 * each title.
 */
#include "postings/stockcards.h"

namespace StockCards {

QString idOfCode(const QString& code)
{
    // The argument is spliced in as SQL text, so it must be a column or a placeholder, never a raw
    // value. silindi<>0 sorts false before true: with deleted card 3 and live card 7 on the same
    // code, 7 is picked. stok_kodu<>'' makes an empty code name no card.
    return QStringLiteral("(select k.id from stokkartlar k where k.stok_kodu=%1 and k.stok_kodu<>'' order by k.silindi<>0, k.id limit 1)")
        .arg(code);
}

QString liveIdOfCode(const QString& code)
{
    return QStringLiteral("(select k.id from stokkartlar k where k.stok_kodu=%1 and k.stok_kodu<>'' and k.silindi=0 order by k.id limit 1)")
        .arg(code);
}

std::optional<Record> byCode(const Statements& st, const QString& code)
{
    // An empty code never reaches the database.
    if (code.isEmpty())
        return std::nullopt;
    return st.first({QStringLiteral("select * from stokkartlar where id=") + idOfCode(QStringLiteral(":kod"))},
                    {{QStringLiteral("kod"), code}});
}

std::optional<Record> movedBy(const Statements& st, const QString& code, const QString& evrakno)
{
    if (code.isEmpty())
        return std::nullopt;
    // exists(...) desc puts cards with a movement under this evrakno first. After them come live
    // cards and then the lowest id, as in idOfCode.
    return st.first({QStringLiteral("select k.* from stokkartlar k where k.stok_kodu=:kod"),
                     QStringLiteral(" order by exists (select 1 from stokhareketleri h where h.stok_id=k.id and h.evrakno=:eid) desc,"),
                     QStringLiteral(" k.silindi<>0, k.id limit 1")},
                    {{QStringLiteral("kod"), code}, {QStringLiteral("eid"), evrakno}});
}

bool codeTaken(const Statements& st, const QString& code, qint64 ownId)
{
    // Any other card that holds the code counts when it is live. A deleted holder counts only when
    // the own card does not already carry the code. Example: own card 5 and deleted card 2 both
    // carry "A", so the code is not taken. For ownId 0, no own card carries it, so deleted holders
    // count too.
    return st.first({QStringLiteral("select k.id from stokkartlar k where k.stok_kodu=:kod and k.id<>:id"),
                     QStringLiteral(" and (k.silindi=0 or not exists (select 1 from stokkartlar o where o.id=:own and o.stok_kodu=:kendi))"),
                     QStringLiteral(" limit 1")},
                    {{QStringLiteral("kod"), code}, {QStringLiteral("id"), ownId}, {QStringLiteral("own"), ownId},
                     {QStringLiteral("kendi"), code}})
        .has_value();
}

void addMissingPrices(const Statements& st, qint64 cardId)
{
    QList<std::pair<QString, qint64>> titles;
    // Titles and kinds are taken in the order the table returns them.
    for (const Record& r : st.select({QStringLiteral(" select * from stokfiyatturleri ")}))
        titles.append({r.text(QStringLiteral("fiyattanimi")), r.integer(QStringLiteral("tur"))});
    // With an empty title table, the two default titles are used instead.
    if (titles.isEmpty())
        titles = {{QStringLiteral("ALIŞ FİYATI 1"), 1}, {QStringLiteral("SATIŞ FİYATI 1"), 2}};
    for (const auto& [title, kind] : std::as_const(titles)) {
        // Titles compare as the column's collation compares them, the rows added just now included.
        if (st.first({QStringLiteral(" select * from stokfiyatlar where Id is not null"), QStringLiteral(" and stokid=:stid and fiyatbaslik=:baslik")},
                     {{QStringLiteral("stid"), cardId}, {QStringLiteral("baslik"), title}}))
            continue;
        // A row is added only when the card has no row under this title, whatever its kind.
        st.exec({QStringLiteral("insert into stokfiyatlar (fiyatbaslik, tur, stokid) values (:baslik, :tur, :stid)")},
                {{QStringLiteral("baslik"), title}, {QStringLiteral("tur"), kind}, {QStringLiteral("stid"), cardId}});
    }
}

}
