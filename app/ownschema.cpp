#include "app/ownschema.h"

#include "app/schemaupgrade.h"
#include "app/totalsreach.h"
#include "platform/columnlimits.h"
#include "platform/commitmark.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"
#include "postings/customertotals.h"
#include "postings/recordroutines.h"
#include "postings/statements.h"

#include <QDir>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace {
// A live code of a card, Null for a deleted one (MariaDB has no partial index), under a unique key, so
// two workstations or two imports saving at once cannot give two live cards one code.
struct LiveCode {
    const char* table;
    const char* column;
    const char* definition;
    const char* key;
    const char* label;   // how the user calls the code
};
const LiveCode LiveCodes[] = {
    {"cari", "canli_cari_kodu", "canli_cari_kodu VARCHAR(50) AS (IF(silindi = 0, NULLIF(cari_kodu, ''), NULL)) PERSISTENT",
     "ux_cari_canli_cari_kodu", "Cari kodu"},
    {"stokkartlar", "canli_stok_kodu", "canli_stok_kodu VARCHAR(50) AS (IF(silindi = 0, NULLIF(stok_kodu, ''), NULL)) PERSISTENT",
     "ux_stokkartlar_canli_stok_kodu", "Stok kodu"},
};

// Columns of our own beside the documented ones; the previous release leaves them Null.
struct OwnColumn {
    const char* table;
    const char* column;
    const char* definition;
};
const OwnColumn OwnColumns[] = {
    // The workstation whose till made the document, so each till keeps an open draft of its own.
    {"fatura", "istasyon", "istasyon VARCHAR(64) DEFAULT NULL"},
};

// When a document's header and each of its lines were last written, kept by the server whoever writes,
// so a till knows a draft without a till that is still being sold on. Added empty, and only then given
// its default: a row written before is not stamped with the time of the upgrade, which would keep a
// draft the previous release left open from any till for half an hour; without a stamp it counts as
// long written. A column of the earlier definition (stamped, never empty) takes the current one.
const char* const StampTables[] = {"fatura", "faturadetay"};
const QString StampColumn = QStringLiteral("sonyazma");
const QString StampAdded = QStringLiteral("sonyazma DATETIME NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP");
const QString StampDefinition = QStringLiteral("sonyazma DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP");

// The hot paths' look-ups: the till's (a card by any of its barcodes), the invoice list's (customer and
// kind, kind alone, a document's lines), the running balance's (a customer's movements), an installment
// collection's (a plan's open installments).
struct Index {
    const char* table;
    const char* name;
    const char* columns;
};
const Index Indexes[] = {
    {"stokkartlar", "idx_stokkartlar_barkodno", "barkodno"},
    {"stokkartlar", "idx_stokkartlar_barkodno2", "barkodno2"},
    {"stokkartlar", "idx_stokkartlar_barkodno3", "barkodno3"},
    {"stokkartlar", "idx_stokkartlar_barkodno4", "barkodno4"},
    {"stokkartlar", "idx_stokkartlar_barkodno5", "barkodno5"},
    {"fatura", "idx_fatura_cari_tur_kapat", "cari_id, fatura_turu, kapat"},
    {"fatura", "idx_fatura_tur_kapat_silindi", "fatura_turu, kapat, silindi"},
    {"faturadetay", "idx_faturadetay_fatura_id", "fatura_id, stok_kodu"},
    {RecordRoutines::BalanceIndexTable, RecordRoutines::BalanceIndexName, RecordRoutines::BalanceIndexColumns},
    // An installment collection locks its plan's open installments through it, by name.
    {"taksithareketler", "idx_taksithareketler_taksitid", "taksitid, odendi"},
};

// Columns whose type the program's figures need whatever the workstation's version says: stock on hand
// keeps the three decimals of the movements it sums, or a sale of 2,5 would round on an older database.
struct ColumnType {
    const char* table;
    const char* column;
    const char* dataType;   // as information_schema names it
    int scale;
    const char* definition;
};
const ColumnType ColumnTypes[] = {
    {"stokkartlar", "adet", "decimal", 3, "DECIMAL(15,3) DEFAULT 0"},
};

const QString TotalsTable = QStringLiteral("caribakiye");
const QString MovementsTable = QStringLiteral("carihareketler");
const QString MarkColumn = QStringLiteral("dogrubakiyeid");
const QString CommitMarkTable = QString::fromLatin1(CommitMark::Table);
// A commit's mark is read back within seconds, or when the server answers again; one not written for
// this long belongs to a program run long ended.
constexpr int CommitMarkDays = 7;

QString quoted(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names)
        q << QLatin1Char('\'') + n + QLatin1Char('\'');
    return q.join(QLatin1Char(','));
}

// What of the list is there: "c|table|column", "i|table|index", "t|table|table", "g|table|trigger" for
// every trigger on a table the postings write and for the held names wherever they are, "u|table|trigger"
// for a trigger of the current text, "d|table|column" for a column of its type, "h|trigger|trigger" when
// the texts of the movements' triggers are hidden from the login, all in lower case, from one statement
// over the catalogue of this database only; and the triggers on the tables the postings write with their
// names as they are written, for the server tells trigger names apart by case.
struct PostedTrigger {
    QString table;   // in lower case
    QString name;
};
struct Catalogue {
    QSet<QString> found;
    QList<PostedTrigger> postedTriggers;   // by table, then name
    QString unread;   // why the catalogue could not be read; empty when it was
};

// Why a step of the check failed, as the user reads it: a lost session in Turkish, else the server's words.
QString failureReason(int serverCode, const QString& text)
{
    return MysqlConnection::isConnectionLostCode(serverCode) ? QStringLiteral("veritabanı sunucusuyla bağlantı koptu") : text;
}

// How the user names what a statement of the check makes or removes.
QString userName(const QString& what, const QString& sql)
{
    const QString name = what.startsWith(QLatin1Char('-')) ? what.mid(1) : what;
    const QString upper = sql.simplified().toUpper();
    if (upper.startsWith(QLatin1String("DROP TRIGGER")))
        return QStringLiteral("%1 tetikleyicisinin kaldırılması").arg(name);
    if (upper.startsWith(QLatin1String("DROP INDEX")))
        return QStringLiteral("%1 dizininin kaldırılması").arg(name);
    if (upper.startsWith(QLatin1String("CREATE TRIGGER")))
        return QStringLiteral("%1 tetikleyicisi").arg(name);
    if (upper.startsWith(QLatin1String("CREATE TABLE")))
        return QStringLiteral("%1 tablosu").arg(name);
    if (upper.startsWith(QLatin1String("CREATE INDEX")) || upper.contains(QLatin1String(" ADD UNIQUE KEY ")))
        return QStringLiteral("%1 dizini").arg(name);
    if (upper.contains(QLatin1String(" MODIFY ")))
        return QStringLiteral("%1 sütununun türü").arg(name);
    if (upper.contains(QLatin1String(" ADD COLUMN ")))
        return QStringLiteral("%1 sütunu").arg(name);
    return name;
}

Catalogue present(const QSqlDatabase& db)
{
    QStringList codeTables, codeColumns, indexTables, indexNames;
    for (const LiveCode& c : LiveCodes) {
        codeTables << QString::fromLatin1(c.table);
        codeColumns << QString::fromLatin1(c.column);
        indexTables << QString::fromLatin1(c.table);
        indexNames << QString::fromLatin1(c.key);
    }
    for (const OwnColumn& c : OwnColumns) {
        codeTables << QString::fromLatin1(c.table);
        codeColumns << QString::fromLatin1(c.column);
    }
    QStringList stampTables;
    for (const char* t : StampTables)
        stampTables << QString::fromLatin1(t);
    codeTables += stampTables;
    codeColumns << StampColumn;
    for (const Index& i : Indexes) {
        indexTables << QString::fromLatin1(i.table);
        indexNames << QString::fromLatin1(i.name);
    }
    indexNames << QString::fromLatin1(RecordRoutines::StaleBalanceIndexName);
    codeTables << TotalsTable;
    codeColumns << MarkColumn;
    QString sql =
        QStringLiteral(
            "select 'c', table_name, column_name from information_schema.columns where table_schema=database() "
            "and table_name in (%1) and column_name in (%2) "
            "union all select distinct 'i', table_name, index_name from information_schema.statistics "
            "where table_schema=database() and table_name in (%3) and index_name in (%4) "
            "union all select 't', table_name, table_name from information_schema.tables where table_schema=database() "
            "and table_name in ('%5','%8') "
            "union all select 'g', event_object_table, trigger_name from information_schema.triggers "
            "where trigger_schema=database() and (event_object_table in (%6) or trigger_name in (%7))")
            .arg(quoted(codeTables), quoted(codeColumns), quoted(indexTables), quoted(indexNames), TotalsTable,
                 quoted(TotalsReach::postedTables()), quoted(CustomerTotals::heldNames()), CommitMarkTable);
    sql += QStringLiteral(" union all select 'u', event_object_table, trigger_name from information_schema.triggers "
                          "where trigger_schema=database() and event_object_table='%1' and ")
               .arg(MovementsTable)
        + CustomerTotals::currentTriggerCondition();
    sql += QStringLiteral(" union all select 's', table_name, column_name from information_schema.columns "
                          "where table_schema=database() and table_name in (%1) and column_name='%2' and is_nullable='YES' "
                          "and column_default like 'current_timestamp%' and extra like '%on update%'")
               .arg(quoted(stampTables), StampColumn);
    // A login without the TRIGGER privilege sees the triggers' names but not their texts.
    sql += QStringLiteral(" union all select 'h', 'trigger', 'trigger' from dual where exists (select 1 from "
                          "information_schema.triggers where trigger_schema=database() and event_object_table='%1' "
                          "and action_statement is null)")
               .arg(MovementsTable);
    for (const ColumnType& t : ColumnTypes)
        sql += QStringLiteral(" union all select 'd', table_name, column_name from information_schema.columns "
                              "where table_schema=database() and table_name='%1' and column_name='%2' and data_type='%3' "
                              "and numeric_scale=%4")
                   .arg(QLatin1String(t.table), QLatin1String(t.column), QLatin1String(t.dataType))
                   .arg(t.scale);
    Catalogue out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        SchemaUpgrade::log({QStringLiteral("Şema denetlenemedi: ") + q.lastError().text()});
        out.unread = failureReason(MysqlConnection::errorCode(q.lastError()), MysqlConnection::errorText(q.lastError()));
        return out;
    }
    while (q.next()) {
        const QString kind = q.value(0).toString(), table = q.value(1).toString(), name = q.value(2).toString();
        out.found << QStringLiteral("%1|%2|%3").arg(kind, table, name).toLower();
        if (kind == QLatin1String("g") && TotalsReach::postedTables().contains(table.toLower()))
            out.postedTriggers.append({table.toLower(), name});
    }
    std::sort(out.postedTriggers.begin(), out.postedTriggers.end(), [](const PostedTrigger& a, const PostedTrigger& b) {
        return std::pair(a.table, a.name) < std::pair(b.table, b.name);
    });
    return out;
}

QString entry(const char* kind, const QString& table, const QString& name)
{
    return QStringLiteral("%1|%2|%3").arg(QLatin1String(kind), table, name).toLower();
}

// The live cards that share a code, one Turkish line per code.
QStringList sharedCodes(const QSqlDatabase& db, const LiveCode& c)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select %1, group_concat(id order by id separator ', ') from %2 where %1 is not null "
                               "group by %1 having count(*) > 1 order by %1")
                    .arg(QLatin1String(c.column), QLatin1String(c.table))))
        return {};
    QStringList lines;
    while (q.next())
        lines << QStringLiteral("%1 \"%2\": kayıt no %3").arg(QLatin1String(c.label), q.value(0).toString(), q.value(1).toString());
    return lines;
}

// A trigger that is not this version's, dropped with its text kept in the upgrade's log after the line
// that says what it was.
bool dropForeignTrigger(const QSqlDatabase& db, const QString& name, const QString& what)
{
    const QString quotedName = QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
    QSqlQuery q(db);
    const QString text = q.exec(QStringLiteral("SHOW CREATE TRIGGER ") + quotedName) && q.next() ? q.value(2).toString() : name;
    if (!SchemaUpgrade::run(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + quotedName))
        return false;
    SchemaUpgrade::log({what + text});
    return true;
}

void rebuildTotals(const QSqlDatabase& db, OwnSchema::Outcome& out)
{
    try {
        Transaction t(db);
        CustomerTotals::rebuild(Statements(db));
        t.commit();
        out.totalsRebuilt = true;
    } catch (const DbError& e) {
        SchemaUpgrade::log({QStringLiteral("Cari bakiyeleri yeniden hesaplanamadı: ") + e.text()});
        out.unchecked = failureReason(e.code(), e.text());
    }
}
}

OwnSchema::Outcome OwnSchema::ensure(const QSqlDatabase& db)
{
    Outcome out;
    const Catalogue catalogue = present(db);
    // Without the catalogue nothing is known to be missing: nothing is made on a guess.
    if (!catalogue.unread.isEmpty()) {
        out.unchecked = catalogue.unread;
        return out;
    }
    const QSet<QString>& there = catalogue.found;
    const auto make = [&](const QString& what, const QString& sql, const SchemaUpgrade::UniqueKey* key = nullptr) {
        SchemaUpgrade::Refusal refusal;
        const bool made = SchemaUpgrade::run(db, sql, key, &refusal);
        if (made)
            out.made << what;
        else if (MysqlConnection::isConnectionLostCode(refusal.code))
            out.unchecked = failureReason(refusal.code, refusal.text);   // nothing is known to be refused
        // Empty: it was there already. Cards that share a code are named in `shared`.
        else if (!refusal.text.isEmpty() && !(key && refusal.code == 1062)) {
            out.notMade << userName(what, sql);
            if (out.notMadeReason.isEmpty()) {
                out.notMadeReason = refusal.text;
                out.notMadeLogin = db.userName();
                // access denied: to the database, to a table, for a privilege
                out.notMadeForRights = refusal.code == 1044 || refusal.code == 1142 || refusal.code == 1227;
            }
        }
        return made;
    };

    bool columnsChanged = false;
    for (const LiveCode& c : LiveCodes) {
        const QString table = QString::fromLatin1(c.table);
        if (!there.contains(entry("c", table, QString::fromLatin1(c.column))))
            columnsChanged |= make(table + QLatin1Char('.') + QLatin1String(c.column),
                                   QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(table, QLatin1String(c.definition)));
        if (there.contains(entry("i", table, QString::fromLatin1(c.key))))
            continue;
        const SchemaUpgrade::UniqueKey key{c.table, c.column};
        if (!make(QString::fromLatin1(c.key),
                  QStringLiteral("ALTER TABLE %1 ADD UNIQUE KEY IF NOT EXISTS %2 (%3)").arg(table, QLatin1String(c.key), QLatin1String(c.column)),
                  &key))
            out.shared += sharedCodes(db, c);
    }
    for (const OwnColumn& c : OwnColumns) {
        const QString table = QString::fromLatin1(c.table);
        if (!there.contains(entry("c", table, QString::fromLatin1(c.column))))
            columnsChanged |= make(table + QLatin1Char('.') + QLatin1String(c.column),
                                   QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(table, QLatin1String(c.definition)));
    }
    for (const char* t : StampTables) {
        const QString table = QString::fromLatin1(t);
        const QString what = table + QLatin1Char('.') + StampColumn;
        bool added = false;
        if (!there.contains(entry("c", table, StampColumn))) {
            added = make(what, QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(table, StampAdded));
            if (!added)
                continue;
        }
        const bool modified = !there.contains(entry("s", table, StampColumn))
            && make(what, QStringLiteral("ALTER TABLE %1 MODIFY %2").arg(table, StampDefinition));
        if (added && modified)
            out.made.removeLast();   // one column, made in two statements
        columnsChanged |= added || modified;
    }
    for (const ColumnType& t : ColumnTypes) {
        const QString table = QString::fromLatin1(t.table);
        if (!there.contains(entry("d", table, QString::fromLatin1(t.column))))
            columnsChanged |= make(table + QLatin1Char('.') + QLatin1String(t.column),
                                   QStringLiteral("ALTER TABLE %1 MODIFY %2 %3").arg(table, QLatin1String(t.column), QLatin1String(t.definition)));
    }
    for (const Index& i : Indexes)
        if (!there.contains(entry("i", QString::fromLatin1(i.table), QString::fromLatin1(i.name))))
            make(QString::fromLatin1(i.name), QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                                  .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns)));

    if (there.contains(entry("t", CommitMarkTable, CommitMarkTable)) || make(CommitMarkTable, CommitMark::tableStatement())) {
        QSqlQuery old(db);
        old.prepare(QStringLiteral("delete from islemisaret where zaman < now() - interval ? day"));
        old.addBindValue(CommitMarkDays);
        if (!old.exec())
            SchemaUpgrade::log({QStringLiteral("Eski işlem işaretleri silinemedi: ") + old.lastError().text()});
    }

    if (there.contains(entry("i", MovementsTable, QString::fromLatin1(RecordRoutines::StaleBalanceIndexName))))
        make(QStringLiteral("-") + QLatin1String(RecordRoutines::StaleBalanceIndexName),
             QStringLiteral("DROP INDEX IF EXISTS %1 ON %2").arg(QLatin1String(RecordRoutines::StaleBalanceIndexName), MovementsTable));

    // Another trigger of the movements that can change what the totals count goes before ours come: the
    // previous version's halves of the update trigger, or one of the shop's that writes the totals, would
    // count a movement a second time. So does one of the shop's on another table the postings write (a
    // cash row's trigger that writes the totals changes them inside the posting). One that only writes
    // tables of the shop's own (an audit) stays. The totals are rebuilt after any change here, so a
    // movement written meanwhile, or counted twice, is put right.
    // No trigger without the table and the column it writes: every movement write would fail.
    const bool tableThere = there.contains(entry("t", TotalsTable, TotalsTable));
    const bool tableMade = !tableThere && make(TotalsTable, CustomerTotals::tableStatement());
    const bool markThere = tableMade
        || (tableThere
            && (there.contains(entry("c", TotalsTable, MarkColumn))
                || make(TotalsTable + QLatin1Char('.') + MarkColumn, CustomerTotals::markColumnStatement())));
    // Triggers whose texts cannot be read are neither replaced nor told as missing.
    const bool triggersRead = !there.contains(entry("h", QStringLiteral("trigger"), QStringLiteral("trigger")));
    if (!triggersRead)
        SchemaUpgrade::log({QStringLiteral("Cari hareketlerinin tetikleyicileri denetlenemedi: oturumun kullanıcısı "
                                           "tetikleyicilerin metnini okuyamıyor (TRIGGER yetkisi yok).")});
    if (markThere && triggersRead) {
        bool triggersChanged = false;
        const QList<CustomerTotals::Trigger> own = CustomerTotals::triggers();
        const QStringList held = CustomerTotals::heldNames();
        bool reachRead = false;   // the catalogue is read once, and only when a trigger of the shop's is there
        std::optional<TotalsReach::Reach> reach;
        for (const auto& [table, name] : catalogue.postedTriggers) {
            const bool onMovements = table == MovementsTable;
            if (onMovements && std::any_of(own.begin(), own.end(), [&](const CustomerTotals::Trigger& t) { return t.name == name; }))
                continue;
            // Held names elsewhere are the program's own, which do nothing.
            if (!onMovements && held.contains(name, Qt::CaseInsensitive))
                continue;
            // The previous release's halves of the update trigger go without a word: the program made them.
            if (held.contains(name, Qt::CaseInsensitive)) {
                if (dropForeignTrigger(db, name, QStringLiteral("Önceki sürümün cari hareketlerine eklediği tetikleyici kaldırıldı "
                                                             "(bakiyeleri ikinci kez sayabilirdi): "))) {
                    out.made << QStringLiteral("-") + name;
                    triggersChanged = true;
                }
                continue;
            }
            // One of the shop's own stays unless it can change what the totals count; when that cannot
            // be told (the catalogue unread), it goes as before.
            if (!reachRead) {
                reachRead = true;
                if (std::optional<TotalsReach::Catalogue> c = TotalsReach::read(db))
                    reach.emplace(std::move(*c));
                else
                    SchemaUpgrade::log({QStringLiteral("Tetikleyicilerin ne yazdığı okunamadı; programın kayıt yazdığı tabloların "
                                                       "programa ait olmayan tetikleyicileri kaldırılıyor.")});
            }
            const std::optional<TotalsReach::Trigger> trigger = reach ? reach->postedTrigger(name) : std::nullopt;
            if (trigger && !reach->canChangeTotals(*trigger))
                continue;
            if (dropForeignTrigger(db, name, QStringLiteral("%1 tablosunun programa ait olmayan, cari bakiyelerini "
                                                         "değiştirebilen tetikleyicisi kaldırıldı: ").arg(table))) {
                out.made << QStringLiteral("-") + name;
                out.removedTriggers << name;
                triggersChanged = true;
            }
        }
        for (const CustomerTotals::Trigger& t : own) {
            if (there.contains(entry("u", MovementsTable, t.name)))
                continue;
            if (there.contains(entry("g", MovementsTable, t.name)))   // an earlier text under the name
                triggersChanged |= make(QStringLiteral("-") + t.name, QStringLiteral("DROP TRIGGER IF EXISTS ") + t.name);
            triggersChanged |= make(t.name, t.statement);
        }
        // A held name is free when it is nowhere, or was on the movements and has just gone.
        for (const QString& name : CustomerTotals::heldNames()) {
            const bool held = std::any_of(there.begin(), there.end(), [&](const QString& e) {
                return e.startsWith(QStringLiteral("g|")) && e.endsWith(QLatin1Char('|') + name)
                    && e != entry("g", MovementsTable, name);
            });
            if (!held)
                make(name, CustomerTotals::heldNameStatement(name));
        }
        if (tableMade || triggersChanged)
            rebuildTotals(db, out);
    }
    if (columnsChanged)
        ColumnLimits::forget(db);   // the limits are read again with the new columns
    return out;
}

OwnSchema::Outcome OwnSchema::repair(const QSqlDatabase& db)
{
    Outcome out = ensure(db);
    if (out.totalsRebuilt || !out.unchecked.isEmpty())
        return out;
    try {
        if (CustomerTotals::inStep(Statements(db))) {
            // A restored script or a statement typed in the SQL editor may have written balances by
            // hand; a rebuild below trusts none either.
            CustomerTotals::distrustBalances(Statements(db));
            return out;
        }
    } catch (const DbError& e) {
        SchemaUpgrade::log({QStringLiteral("Cari bakiyeleri denetlenemedi: ") + e.text()});
        out.unchecked = failureReason(e.code(), e.text());
        return out;
    }
    rebuildTotals(db, out);
    return out;
}

OwnSchema::Outcome OwnSchema::repairOn(const QString& connectionName)
{
    Outcome out;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            MysqlConnection::ensureOpen(connectionName);
        } catch (const DbError&) {
            out = Outcome{};
            out.unchecked = QStringLiteral("veritabanı sunucusuyla bağlantı koptu ve yeniden kurulamadı");
            continue;
        }
        out = repair(QSqlDatabase::database(connectionName, false));
        if (out.unchecked.isEmpty())
            break;
    }
    return out;
}

QString OwnSchema::sharedCodesMessage(const Outcome& outcome)
{
    if (outcome.shared.isEmpty())
        return {};
    constexpr int Shown = 20;
    QStringList lines = outcome.shared.mid(0, Shown);
    if (outcome.shared.size() > Shown)
        lines << QStringLiteral("ve %1 kod daha (tamamı semaguncelleme.log dosyasında)").arg(outcome.shared.size() - Shown);
    return QStringLiteral("Aşağıdaki kodlar birden çok kayıtta kullanılıyor. Kodlar tekleşinceye kadar aynı kodun iki "
                          "kayda verilmesi engellenemez; lütfen kayıtların kodlarını değiştiriniz.\n\n")
        + lines.join(QLatin1Char('\n'));
}

QString OwnSchema::removedTriggersMessage(const Outcome& outcome)
{
    if (outcome.removedTriggers.isEmpty())
        return {};
    return QStringLiteral("Programın kayıt yazdığı tablolarda programa ait olmayan ve cari bakiyelerini değiştirebilen tetikleyiciler "
                          "kaldırıldı: %1. Böyle bir tetikleyici bakiyeleri ikinci kez sayabilir ya da tutarları değiştirebilir; "
                          "bakiyelere dokunmayan tetikleyiciler yerinde bırakılır. Kaldırılan tetikleyicilerin metni %2 "
                          "dosyasındadır.")
        .arg(outcome.removedTriggers.join(QStringLiteral(", ")), QDir::toNativeSeparators(SchemaUpgrade::logPath()));
}

QString OwnSchema::notMadeMessage(const Outcome& outcome)
{
    if (outcome.notMade.isEmpty())
        return {};
    if (outcome.notMadeForRights)
        return QStringLiteral("Programın veritabanında kullandığı aşağıdaki yapılar oluşturulamadı:\n\n%1\n\n"
                              "Sunucunun yanıtı: %2\n\n"
                              "Bunlar olmadan bazı işlemler (örneğin hızlı satışta fiş açmak, taksit tahsil etmek) hata verebilir "
                              "ya da yavaş çalışabilir. Lütfen sunucunun yöneticisinden \"%3\" kullanıcısına bu veritabanında "
                              "tablo değiştirme ve dizin oluşturma yetkilerini (ALTER, INDEX, CREATE, TRIGGER) vermesini "
                              "isteyiniz; ardından programı yeniden açtığınızda bunlar oluşturulur. Ayrıntılar %4 dosyasındadır.")
            .arg(outcome.notMade.join(QLatin1Char('\n')), outcome.notMadeReason, outcome.notMadeLogin,
                 QDir::toNativeSeparators(SchemaUpgrade::logPath()));
    return QStringLiteral("Programın veritabanında kullandığı aşağıdaki yapılar oluşturulamadı:\n\n%1\n\n"
                          "Sunucunun yanıtı: %2\n\n"
                          "Bunlar olmadan bazı işlemler (örneğin hızlı satışta fiş açmak, taksit tahsil etmek) hata verebilir "
                          "ya da yavaş çalışabilir. Program her açılışta bunları yeniden dener. Lütfen bu iletiyi ve %3 "
                          "dosyasını satıcınıza ya da sunucunun yöneticisine iletiniz.")
        .arg(outcome.notMade.join(QLatin1Char('\n')), outcome.notMadeReason, QDir::toNativeSeparators(SchemaUpgrade::logPath()));
}

QStringList OwnSchema::messages(const Outcome& outcome)
{
    QStringList out;
    for (const QString& m : {notMadeMessage(outcome), removedTriggersMessage(outcome), sharedCodesMessage(outcome)})
        if (!m.isEmpty())
            out << m;
    return out;
}
