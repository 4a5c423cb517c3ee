/*
 * Builds the SQL that keeps each customer's sums over carihareketler in caribakiye: the table,
 * three triggers assembled from the added and takenAway fragments, name-holding triggers, and the
 * rebuild, distrust and comparison statements that callers run through Statements. The triggers
 * and the rebuild count the same things in the same way: borc, alacak and their difference, each
 * with a count of its non-Null values. Because of this, inStep can compare the two sides column by
 * column. The triggers and distrustBalances only ever lower the dogrubakiyeid mark.
 */
#include "postings/customertotals.h"

#include "postings/statements.h"

namespace {
// Shared by the CREATE and the ALTER, so a table made either way has the same mark column.
const QString MarkColumn = QStringLiteral("dogrubakiyeid INT(11) NOT NULL DEFAULT 0");

// One movement's share added to its customer's row (made when missing), and taken away again. A sum
// over no non-Null value is Null in SQL, so each sum has the count of the values it adds; farktoplami
// adds borc-alacak where both are given. Either way the running balances from that movement on are no
// longer known right, so the mark drops below it.
QString added(const char* row)
{
    // Example: borc 100 with alacak Null adds 1 to borcsayisi and 0 to alacaksayisi, and nothing
    // to farksayisi, since 100 - Null is Null. A new row takes the mark's default 0; on an
    // existing row a mark of 500 and a movement id of 120 give 119.
    return QStringLiteral(
               "INSERT INTO caribakiye (cari, hareketsayisi, borctoplami, borcsayisi, alacaktoplami, alacaksayisi, farktoplami, "
               "farksayisi) SELECT %1.cari, 1, IFNULL(%1.borc, 0), %1.borc IS NOT NULL, IFNULL(%1.alacak, 0), "
               "%1.alacak IS NOT NULL, IFNULL(%1.borc - %1.alacak, 0), %1.borc - %1.alacak IS NOT NULL FROM DUAL "
               "WHERE %1.cari IS NOT NULL ON DUPLICATE KEY UPDATE hareketsayisi = hareketsayisi + 1, "
               "borctoplami = borctoplami + VALUES(borctoplami), borcsayisi = borcsayisi + VALUES(borcsayisi), "
               "alacaktoplami = alacaktoplami + VALUES(alacaktoplami), alacaksayisi = alacaksayisi + VALUES(alacaksayisi), "
               "farktoplami = farktoplami + VALUES(farktoplami), farksayisi = farksayisi + VALUES(farksayisi), "
               "dogrubakiyeid = LEAST(dogrubakiyeid, %1.id - 1)")
        .arg(QLatin1String(row));
}

QString takenAway(const char* row)
{
    // A Null cari or a customer with no totals row matches nothing, so nothing changes.
    return QStringLiteral(
               "UPDATE caribakiye SET hareketsayisi = hareketsayisi - 1, borctoplami = borctoplami - IFNULL(%1.borc, 0), "
               "borcsayisi = borcsayisi - (%1.borc IS NOT NULL), alacaktoplami = alacaktoplami - IFNULL(%1.alacak, 0), "
               "alacaksayisi = alacaksayisi - (%1.alacak IS NOT NULL), farktoplami = farktoplami - IFNULL(%1.borc - %1.alacak, 0), "
               "farksayisi = farksayisi - (%1.borc - %1.alacak IS NOT NULL), dogrubakiyeid = LEAST(dogrubakiyeid, %1.id - 1) "
               "WHERE cari = %1.cari")
        .arg(QLatin1String(row));
}
}

QString CustomerTotals::tableStatement()
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS caribakiye (cari INT(11) NOT NULL PRIMARY KEY, hareketsayisi INT(11) NOT NULL DEFAULT 0, "
               "borctoplami DECIMAL(30,4) NOT NULL DEFAULT 0, borcsayisi INT(11) NOT NULL DEFAULT 0, "
               "alacaktoplami DECIMAL(30,4) NOT NULL DEFAULT 0, alacaksayisi INT(11) NOT NULL DEFAULT 0, "
               "farktoplami DECIMAL(30,4) NOT NULL DEFAULT 0, farksayisi INT(11) NOT NULL DEFAULT 0, ")
        + MarkColumn + QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci");
}

QList<CustomerTotals::Trigger> CustomerTotals::triggers()
{
    const QString head = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON carihareketler FOR EACH ROW ");
    return {
        {QStringLiteral("caribakiye_ekle"), head.arg(QStringLiteral("caribakiye_ekle"), QStringLiteral("INSERT")) + added("NEW")},
        {QStringLiteral("caribakiye_sil"), head.arg(QStringLiteral("caribakiye_sil"), QStringLiteral("DELETE")) + takenAway("OLD")},
        {QStringLiteral("caribakiye_degistir"),
         head.arg(QStringLiteral("caribakiye_degistir"), QStringLiteral("UPDATE"))
             + QStringLiteral("BEGIN IF NOT (NEW.cari <=> OLD.cari AND NEW.borc <=> OLD.borc AND NEW.alacak <=> OLD.alacak) THEN ")
             + takenAway("OLD") + QStringLiteral("; ") + added("NEW") + QStringLiteral("; END IF; END")},
    };
}

QStringList CustomerTotals::heldNames()
{
    return {QStringLiteral("caribakiye_degistir_eski"), QStringLiteral("caribakiye_degistir_yeni")};
}

QString CustomerTotals::heldNameStatement(const QString& name)
{
    // The empty body only occupies the name.
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE DELETE ON caribakiye FOR EACH ROW BEGIN END").arg(name);
}

void CustomerTotals::rebuild(const Statements& st)
{
    // The insert that follows leaves every mark at its default 0.
    st.exec({QStringLiteral("delete from caribakiye")});
    // count(borc) and count(borc - alacak) count non-Null values, matching the triggers' IS NOT
    // NULL terms.
    st.exec({QStringLiteral("insert into caribakiye (cari, hareketsayisi, borctoplami, borcsayisi, alacaktoplami, alacaksayisi,"),
             QStringLiteral(" farktoplami, farksayisi)"),
             QStringLiteral(" select cari, count(*), ifnull(sum(borc), 0), count(borc), ifnull(sum(alacak), 0), count(alacak),"),
             QStringLiteral(" ifnull(sum(borc - alacak), 0), count(borc - alacak) from carihareketler where cari is not null group by cari")});
}

QString CustomerTotals::currentTriggerCondition()
{
    return QStringLiteral("action_statement like '%dogrubakiyeid%'");
}

QString CustomerTotals::markColumnStatement()
{
    return QStringLiteral("ALTER TABLE caribakiye ADD COLUMN IF NOT EXISTS ") + MarkColumn;
}

void CustomerTotals::distrustBalances(const Statements& st)
{
    st.exec({QStringLiteral("update caribakiye set dogrubakiyeid=0 where dogrubakiyeid<>0")});
}

bool CustomerTotals::inStep(const Statements& st)
{
    // Per column x of the totals: the sum of x and of cari*x on both sides.
    const QStringList movements{
        QStringLiteral("1"), QStringLiteral("ifnull(borc, 0)"), QStringLiteral("borc is not null"),
        QStringLiteral("ifnull(alacak, 0)"), QStringLiteral("alacak is not null"), QStringLiteral("ifnull(borc - alacak, 0)"),
        QStringLiteral("borc - alacak is not null")};
    // Paired by index with movements: entry i on each side describes the same total.
    const QStringList totals{QStringLiteral("hareketsayisi"), QStringLiteral("borctoplami"), QStringLiteral("borcsayisi"),
                             QStringLiteral("alacaktoplami"), QStringLiteral("alacaksayisi"), QStringLiteral("farktoplami"),
                             QStringLiteral("farksayisi")};
    QStringList m, b, same;
    for (int i = 0; i < totals.size(); ++i) {
        // The parentheses are needed because cari * borc is not null would read as (cari * borc)
        // is not null. Example: borc 10 of customer 3 kept under customer 5 leaves s1 equal but
        // makes w1 differ by 20.
        m << QStringLiteral("ifnull(sum(%1), 0) s%2, ifnull(sum(cari * (%1)), 0) w%2").arg(movements[i]).arg(i);
        b << QStringLiteral("ifnull(sum(%1), 0) s%2, ifnull(sum(cari * %1), 0) w%2").arg(totals[i]).arg(i);
        same << QStringLiteral("m.s%1 = b.s%1 and m.w%1 = b.w%1").arg(i);
    }
    // The ifnull wrapping makes empty sides compare as zeros; the result is 1 only when all
    // fourteen pairs match.
    return st.scalar({QStringLiteral("select ") + same.join(QStringLiteral(" and ")),
                      QStringLiteral(" from (select ") + m.join(QStringLiteral(", "))
                          + QStringLiteral(" from carihareketler where cari is not null) m,"),
                      QStringLiteral(" (select ") + b.join(QStringLiteral(", ")) + QStringLiteral(" from caribakiye) b")})
               .toInt()
        == 1;
}
