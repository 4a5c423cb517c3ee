#include "postings/excelimport.h"

#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/sqlbinding.h"
#include "platform/transaction.h"
#include "platform/turkishformats.h"
#include "postings/ledgers.h"
#include "postings/phonenumber.h"
#include "postings/postingretry.h"
#include "postings/recordroutines.h"
#include "postings/refusal.h"
#include "postings/statements.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>

namespace ExcelImport {
namespace {

const QString NothingImported = QStringLiteral("\nBu dosyadan hiçbir kayıt aktarılmadı.");

Field text(const char* caption, const char* column)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(column), Type::Text};
}
Field phone(const char* caption, const char* column)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(column), Type::Phone};
}
Field number(const char* caption, const char* column)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(column), Type::Number};
}
Field date(const char* caption, const char* column)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(column), Type::Date};
}

QString typeName(Type t)
{
    return t == Type::Date ? QStringLiteral("tarih") : QStringLiteral("sayı");
}

[[noreturn]] void refuse(int row, const QString& why)
{
    throw PostingRefused(QStringLiteral("%1. satır aktarılamadı: %2").arg(row).arg(why) + NothingImported);
}

[[noreturn]] void badCell(int row, const QString& caption, Type type, const QVariant& cell)
{
    throw PostingRefused(QStringLiteral("%1. satırdaki \"%2\" hücresi %3 değil: \"%4\". Bu dosyadan hiçbir kayıt aktarılmadı.")
                             .arg(row).arg(caption, typeName(type), cellText(cell)));
}

[[noreturn]] void tooLargeCell(int row, const QString& caption, const QVariant& cell)
{
    throw PostingRefused(QStringLiteral("%1. satırdaki \"%2\" hücresindeki sayı çok büyük: \"%3\". Bu dosyadan hiçbir kayıt aktarılmadı.")
                             .arg(row).arg(caption, cellText(cell)));
}

bool empty(const QVariant& cell)
{
    return cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty());
}

// A number cell; an empty one is nothing, read as 0 where a figure is computed from it.
std::optional<Amount> amountOf(int row, const QString& caption, const QVariant& cell)
{
    if (empty(cell))
        return std::nullopt;
    if (cell.typeId() == QMetaType::Double) {
        if (!std::isfinite(cell.toDouble()))
            badCell(row, caption, Type::Number, cell);
        try {
            return Amount::fromDouble(cell.toDouble());
        } catch (const std::exception&) {
            tooLargeCell(row, caption, cell);
        }
    }
    if (cell.typeId() == QMetaType::QString) {
        if (const auto a = Amount::tryParseTurkish(cell.toString().trimmed()))
            return a;
    }
    badCell(row, caption, Type::Number, cell);
}

// A date cell as the date columns take it: year-month-day without leading zeros.
std::optional<QString> dateOf(int row, const QString& caption, const QVariant& cell)
{
    if (empty(cell))
        return std::nullopt;
    QDate d;
    if (cell.typeId() == QMetaType::QDate)
        d = cell.toDate();
    else if (cell.typeId() == QMetaType::QDateTime)
        d = cell.toDateTime().date();
    else if (cell.typeId() == QMetaType::QString) {
        const QString t = cell.toString().trimmed();
        d = TurkishFormat::parseShortDate(t);
        if (!d.isValid())
            d = QDate::fromString(t, Qt::ISODate);
    }
    if (!d.isValid())
        badCell(row, caption, Type::Date, cell);
    return TurkishFormat::yearMonthDay(d);
}

// The bound value of a mapped cell for its column: an empty cell gives Null.
QVariant valueOf(const Row& r, const Field& f)
{
    const QVariant cell = r.cells.value(f.caption);
    switch (f.type) {
    case Type::Text:
        return empty(cell) ? QVariant() : QVariant(cellText(cell));
    case Type::Phone:
        // In the customer card's form, so that a save from the card keeps the whole number.
        return empty(cell) ? QVariant() : QVariant(PhoneNumber::cardForm(cellText(cell)));
    case Type::Date: {
        const auto d = dateOf(r.number, f.caption, cell);
        return d ? QVariant(*d) : QVariant();
    }
    case Type::Integer: {
        const auto a = amountOf(r.number, f.caption, cell);
        if (!a)
            return {};
        if (a->units() % 10000 != 0)
            badCell(r.number, f.caption, Type::Number, cell);
        return qint64(a->units() / 10000);
    }
    case Type::Number: {
        const auto a = amountOf(r.number, f.caption, cell);
        return a ? bound(*a) : QVariant();
    }
    }
    return {};
}

// A figure the import computes from a cell: empty is 0.
Amount figure(const Row& r, const QString& caption)
{
    return amountOf(r.number, caption, r.cells.value(caption)).value_or(Amount());
}

QVariant optionalValue(const Row& r, const QVector<Field>& fs, const QString& caption)
{
    for (const Field& f : fs)
        if (f.caption == caption)
            return valueOf(r, f);
    return {};
}

using Columns = QList<std::pair<QString, QVariant>>;

// Mapped fields with a column, as column/value pairs.
Columns mapped(const Row& r, const QVector<Field>& fs)
{
    Columns out;
    for (const Field& f : fs)
        if (!f.column.isEmpty() && r.cells.contains(f.caption))
            out.append({f.column, valueOf(r, f)});
    return out;
}

QString tableOf(Kind kind)
{
    switch (kind) {
    case Kind::Customers: return QStringLiteral("cari");
    case Kind::CustomerMovements: return QStringLiteral("carihareketler");
    case Kind::StockCards: return QStringLiteral("stokkartlar");
    case Kind::StockMovements: return QStringLiteral("stokhareketleri");
    case Kind::BankMovements: return QStringLiteral("bankahareketleri");
    case Kind::CashMovements: return QStringLiteral("kasa");
    case Kind::StockPrices: return QStringLiteral("stokfiyatlar");
    }
    return {};
}

// The name a user knows a written column by: its field's caption, or for a figure the import works out,
// what it is made of.
QString captionOf(const QVector<Field>& fs, const QString& column)
{
    for (const Field& f : fs)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return f.caption;
    const QString c = column.toLower();
    if (c == QLatin1String("toplam"))
        return QStringLiteral("Toplam (Borç - Alacak)");
    if (c == QLatin1String("islemtutari"))
        return QStringLiteral("İşlem Tutarı (Fiyat x Miktar)");
    if (c == QLatin1String("stokadet") || c == QLatin1String("temelmiktar"))
        return QStringLiteral("Miktar");
    if (c == QLatin1String("vadetarihi"))
        return QStringLiteral("Tarih");
    if (c == QLatin1String("cari") || c == QLatin1String("stok_id") || c == QLatin1String("stokid") || c == QLatin1String("bankaid")
        || c == QLatin1String("kasa"))
        return fs.first().caption;
    if (c == QLatin1String("fiyatbaslik"))
        return QStringLiteral("Fiyat Başlık");
    if (c == QLatin1String("tur"))
        return QStringLiteral("Tür");
    return column;
}

QString captionOf(Kind kind, const QString& column)
{
    return captionOf(fields(kind), column);
}

QString shownValue(const QVariant& v)
{
    return SqlBinding::isAmount(v) ? TurkishFormat::plainDecimal(v.value<Amount>()) : v.toString();
}

// A row as it goes to the server: its sheet row and its column values.
struct SheetRow {
    int number = 0;
    Columns columns;
};

// What the user reads when a statement for these rows fails: the rolled-back notice for a lost session,
// otherwise the sheet row and the field at fault, as far as the server's message tells them.
[[noreturn]] void raiseFailure(const QSqlDatabase& db, const QSqlError& e, Kind kind, const QString& table, const QList<SheetRow>& rows)
{
    if (MysqlConnection::isConnectionLost(e))
        throw DbError(MysqlConnection::connectionLostMessage(Transaction::active(db.connectionName())), MysqlConnection::errorCode(e));
    const int code = MysqlConnection::errorCode(e);
    const QString server = MysqlConnection::errorText(e);
    // Raised with its number, so the runner starts the whole import once more; in Turkish for a caller
    // that joined it to a transaction of its own.
    if (isLockConflictCode(code))
        throw DbError(QStringLiteral("Aynı kayıtlar başka bir iş istasyonunda değiştirilirken aktarım tamamlanamadı; işlemin "
                                     "tamamı geri alındı. Lütfen yeniden deneyiniz."),
                      code);
    const QString range = rows.isEmpty() ? QStringLiteral("Dosya")
                          : rows.size() == 1 ? QStringLiteral("%1. satır").arg(rows.first().number)
                                             : QStringLiteral("%1-%2. satırlar").arg(rows.first().number).arg(rows.last().number);

    // "... for column 'x' at row n": n counts the rows of the statement.
    static const QRegularExpression atRow(QStringLiteral("column '([^']+)' at row (\\d+)"));
    if (const auto m = atRow.match(server); m.hasMatch() && !rows.isEmpty()) {
        const QString column = m.captured(1);
        const int n = m.captured(2).toInt();
        const SheetRow& r = n >= 1 && n <= rows.size() ? rows[n - 1] : rows.first();
        const QString caption = captionOf(kind, column);
        ColumnLimits::forget(db);   // the column may have changed since its limits were read
        const auto limit = ColumnLimits::find(db, table, column);
        if (code == 1406 && limit)
            refuse(r.number, ColumnLimits::tooLongMessage(caption, *limit));
        if (code == 1264 && limit)
            refuse(r.number, ColumnLimits::outOfRangeMessage(caption, *limit));
        QString value;
        for (const auto& [c, v] : r.columns)
            if (c.compare(column, Qt::CaseInsensitive) == 0)
                value = shownValue(v);
        refuse(r.number, QStringLiteral("\"%1\" alanına \"%2\" değeri yazılamadı.").arg(caption, value));
    }

    // "Duplicate entry 'v' for key 'k'": the row whose value of the key's column is v.
    static const QRegularExpression duplicate(QStringLiteral("Duplicate entry '(.*)' for key '([^']+)'"));
    if (const auto m = duplicate.match(server); code == 1062 && m.hasMatch()) {
        const QString value = m.captured(1);
        QString key = m.captured(2);
        key = key.mid(key.lastIndexOf(QLatin1Char('.')) + 1);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select column_name from information_schema.statistics where table_schema=database()"
                                 " and table_name=? and index_name=? order by seq_in_index limit 1"));
        q.addBindValue(table);
        q.addBindValue(key);
        QString column = q.exec() && q.next() ? q.value(0).toString() : QString();
        if (column.startsWith(QLatin1String("canli_")))   // the live-code key stands over the code itself
            column = column.mid(6);
        // The row at fault repeats a value an earlier row of the statement gave; failing that, it is the
        // first to give the value a card already holds.
        const QString folded = TurkishFormat::toUpper(value.trimmed());
        const SheetRow* first = nullptr;
        const SheetRow* again = nullptr;
        for (const SheetRow& r : rows)
            for (const auto& [c, v] : r.columns)
                if (!again && !column.isEmpty() && c.compare(column, Qt::CaseInsensitive) == 0
                    && TurkishFormat::toUpper(shownValue(v).trimmed()) == folded)
                    (first ? again : first) = &r;
        if (const SheetRow* r = again ? again : first)
            refuse(r->number, QStringLiteral("\"%1\" alanındaki \"%2\" değeri başka bir kayıtta zaten var.").arg(captionOf(kind, column), value));
        throw PostingRefused(QStringLiteral("%1 aktarılamadı: \"%2\" değeri başka bir kayıtta zaten var.").arg(range, value) + NothingImported);
    }
    throw PostingRefused(QStringLiteral("%1 aktarılamadı: %2").arg(range, server) + NothingImported);
}

// The import of one file: every statement prepared once and run with its own values; new rows gathered
// into multi-row statements, and keys looked up a chunk of rows at a time, so a row costs no round trip
// of its own.
class FileImport {
public:
    FileImport(const Session& s, Kind kind, const Options& o)
        : session_(s), db_(s.database()), kind_(kind), table_(tableOf(kind)), options_(o), fields_(fields(kind))
    {
    }

    Counts run(const QVector<Row>& rows)
    {
        const bool cards = kind_ == Kind::Customers || kind_ == Kind::StockCards;
        if (cards)
            serializeCardImports();
        for (qsizetype i = 0; i < rows.size(); i += ChunkRows)
            chunk(rows.constData() + i, rows.constData() + std::min<qsizetype>(rows.size(), i + ChunkRows));
        flush();
        if (cards)
            findRepeatedCodes();
        if (kind_ == Kind::StockMovements)
            resyncStock();
        if (kind_ == Kind::CustomerMovements)
            for (const qint64 id : std::as_const(customers_))
                RecordRoutines::yuruyenbakiye(Statements(session_), id);
        if (options_.progress)
            options_.progress(done_);
        return counts_;
    }

private:
    static constexpr qsizetype ChunkRows = 500;
    static constexpr qsizetype MaxRows = 500, MaxValues = 6000;   // of one insert statement

    struct Keyed {
        const Row* row;
        QString key;
        Columns columns;
    };

    QSqlQuery& prepared(const QString& sql)
    {
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            QSqlQuery q(db_);
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                raiseFailure(db_, q.lastError(), kind_, table_, {});
            it = prepared_.emplace(sql, q).first;
        }
        return it->second;
    }

    // Runs a statement for these sheet rows, which a refusal then names.
    QSqlQuery& exec(const QString& sql, const QVariantList& values, const QList<SheetRow>& rows, const QString& table = {})
    {
        QSqlQuery& q = prepared(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, SqlBinding::bindable(values[i]));
        if (!q.exec())
            raiseFailure(db_, q.lastError(), kind_, table.isEmpty() ? table_ : table, rows);
        return q;
    }

    // Two imports of cards at once would each look up a code the other is inserting and insert it again:
    // they take turns, on the one settings row, until the first commits.
    void serializeCardImports()
    {
        QSqlQuery& q = exec(QStringLiteral("select id from ayarlar order by id limit 1 for update"), {}, {});
        q.finish();
    }

    // The codes given by more than one row of the file, as the server compares codes (letter case does
    // not tell two apart), each as its first row wrote it, in the order of those rows. Every row of such
    // a code went to one card, so the summary names them.
    void findRepeatedCodes()
    {
        if (codes_.size() < 2)
            return;
        QJsonArray keys;
        for (const QString& k : std::as_const(codes_))
            keys.append(k);
        QSqlQuery& q = exec(QStringLiteral("select min(j.n) as ilk from json_table(?, '$[*]' columns(n for ordinality, k varchar(255)"
                                           " character set utf8mb4 collate utf8mb4_turkish_ci path '$')) j group by j.k"
                                           " having count(*) > 1 order by ilk"),
                            {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))}, {});
        while (q.next())
            counts_.repeatedCodes << codes_.at(q.value(0).toInt() - 1);
        q.finish();
    }

    // Reads a chunk's rows: its cells checked first, so a bad cell stops the file wherever it is.
    QList<Keyed> keyedRows(const Row* begin, const Row* end)
    {
        const QString keyCaption = fields_.first().caption;
        QList<Keyed> out;
        for (const Row* r = begin; r != end; ++r) {
            if (options_.progress)
                options_.progress(done_);
            ++done_;
            const QString key = cellText(r->cells.value(keyCaption));
            if (key.isEmpty()) {
                ++counts_.emptyKey;
                continue;
            }
            out.append({r, key, mapped(*r, fields_)});
            if (kind_ == Kind::Customers || kind_ == Kind::StockCards)
                codes_.append(key);
        }
        return out;
    }

    void chunk(const Row* begin, const Row* end)
    {
        QList<Keyed> rows = keyedRows(begin, end);
        switch (kind_) {
        case Kind::Customers:
        case Kind::StockCards:
            return cards(rows);
        case Kind::StockPrices:
            return prices(rows);
        default:
            return movements(rows);
        }
    }

    static QString keysJson(const QList<Keyed>& rows)
    {
        QJsonArray keys;
        for (const Keyed& k : rows)
            keys.append(k.key);
        return QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
    }

    static QList<SheetRow> sheetRows(const QList<Keyed>& rows)
    {
        QList<SheetRow> out;
        for (const Keyed& k : rows)
            out.append({k.row->number, k.columns});
        return out;
    }

    // Cards: the live card of each code, looked up and locked for the chunk in one statement, with the
    // first row of the chunk that gives the same code (as the server compares codes). A known card is
    // updated in its mapped columns; a new code is inserted, and a later row of it updates that card.
    void cards(QList<Keyed>& rows)
    {
        for (const Keyed& k : rows)
            checkFits(table_, k.row->number, k.columns);
        if (rows.isEmpty() || (!options_.insertMissing && !options_.updateExisting))
            return;
        const bool customers = kind_ == Kind::Customers;
        const QString code = customers ? QStringLiteral("cari_kodu") : QStringLiteral("stok_kodu");
        QSqlQuery& q = exec(QStringLiteral("select straight_join j.n, j.ilk, c.id from (select n, k, min(n) over (partition by k) as ilk"
                                           " from json_table(?, '$[*]' columns(n for ordinality, k varchar(255) character set utf8mb4"
                                           " collate utf8mb4_turkish_ci path '$')) t) j"
                                           " left join %1 c on c.%2 = j.k and c.silindi = 0 order by j.n, c.id for update")
                                .arg(table_, code),
                            {keysJson(rows)}, sheetRows(rows));
        QVector<QVariant> found(rows.size());
        QVector<int> first(rows.size());
        for (int last = 0; q.next();) {
            const int n = q.value(0).toInt();
            if (n == last)
                continue;   // a second live card of one code, left from before codes were unique
            last = n;
            first[n - 1] = q.value(1).toInt() - 1;
            found[n - 1] = q.value(2);
        }
        q.finish();

        QVector<bool> inserted(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            Keyed& k = rows[i];
            const bool again = first[i] != i && inserted[first[i]];
            if (!found[i].isNull() || again) {
                if (!options_.updateExisting)
                    continue;
                QVariant id = found[i];
                if (id.isNull()) {   // the card an earlier row of this chunk inserts
                    flush();
                    QSqlQuery& l = exec(QStringLiteral("select id from %1 where %2 = ? and silindi = 0 order by id desc limit 1").arg(table_, code),
                                        {k.key}, {{k.row->number, k.columns}});
                    id = l.next() ? l.value(0) : QVariant();
                    l.finish();
                }
                update(table_, k.columns, id, k.row->number);
                ++counts_.updated;
            } else if (options_.insertMissing) {
                Columns cols = k.columns;
                // Active, as the quick customer makes a customer and the card form a stock card.
                cols.append({customers ? QStringLiteral("durum") : QStringLiteral("stokdurumu"), 1});
                // Should a card of this code appear all the same, the unique key of live codes makes the
                // row update it instead of giving the code twice.
                QStringList sets;
                for (const auto& c : std::as_const(k.columns))
                    sets << c.first + QStringLiteral("=values(") + c.first + QLatin1Char(')');
                insert(table_, cols, k.row->number,
                       QStringLiteral(" on duplicate key update ") + (options_.updateExisting ? sets.join(QLatin1Char(',')) : QStringLiteral("id=id")));
                inserted[i] = true;
                ++counts_.inserted;
            }
        }
    }

    // The id each key names, looked up for the keys not met before in one statement per chunk; a key
    // longer than any code matches nothing.
    void lookUpKeys(const QList<Keyed>& rows)
    {
        QList<Keyed> unknown;
        QSet<QString> asked;
        for (const Keyed& k : rows) {
            if (ids_.contains(k.key) || asked.contains(k.key))
                continue;
            asked.insert(k.key);
            if (k.key.size() > 255)
                ids_.insert(k.key, QVariant());
            else
                unknown.append(k);
        }
        if (unknown.isEmpty())
            return;
        QString join;
        switch (kind_) {
        case Kind::CustomerMovements:
            // The customers under lock before any of their movements is written (the triggers then lock
            // their totals rows), the order every posting of a customer's movements keeps.
            join = QStringLiteral("join cari c on c.cari_kodu = j.k order by j.n, c.silindi <> 0, c.id for update");
            break;
        case Kind::StockMovements:
        case Kind::StockPrices:
            join = QStringLiteral("join stokkartlar c on c.stok_kodu = j.k order by j.n, c.silindi <> 0, c.id");
            break;
        case Kind::BankMovements:
            join = QStringLiteral("join bankalar c on c.id = j.k order by j.n, c.id");
            break;
        case Kind::CashMovements:
            join = QStringLiteral("join kasalar c on c.id = j.k order by j.n, c.id");
            break;
        default:
            return;
        }
        QSqlQuery& q = exec(QStringLiteral("select j.n, c.id from json_table(?, '$[*]' columns(n for ordinality, k varchar(255) character set"
                                           " utf8mb4 collate utf8mb4_turkish_ci path '$')) j ")
                                + join,
                            {keysJson(unknown)}, sheetRows(unknown));
        for (const Keyed& k : unknown)
            ids_.insert(k.key, QVariant());
        for (int last = 0; q.next();) {
            const int n = q.value(0).toInt();
            if (n != last)   // the live card first, then the lowest id
                ids_.insert(unknown[n - 1].key, q.value(1));
            last = n;
        }
        q.finish();
    }

    void movements(QList<Keyed>& rows)
    {
        // Figures and every cell are read before a row is skipped, so a bad cell stops the file wherever it is.
        QVector<Amount> first(rows.size()), second(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const Row& r = *rows[i].row;
            if (kind_ == Kind::CustomerMovements || kind_ == Kind::BankMovements) {
                first[i] = figure(r, QStringLiteral("Borç"));
                second[i] = figure(r, QStringLiteral("Alacak"));
            } else if (kind_ == Kind::StockMovements) {
                first[i] = figure(r, QStringLiteral("Miktar"));
                second[i] = figure(r, QStringLiteral("Fiyat"));
            }
        }
        lookUpKeys(rows);
        for (int i = 0; i < rows.size(); ++i) {
            Keyed& k = rows[i];
            const Row& r = *k.row;
            const QVariant id = ids_.value(k.key);
            if (id.isNull() || (kind_ == Kind::StockMovements && first[i] <= Amount())) {
                ++counts_.skipped;
                continue;
            }
            Columns cols = k.columns;
            switch (kind_) {
            case Kind::CustomerMovements:
                cols.prepend({QStringLiteral("cari"), id});
                if (r.cells.contains(QStringLiteral("Tarih")))
                    cols.append({QStringLiteral("vadetarihi"), optionalValue(r, fields_, QStringLiteral("Tarih"))});
                cols.append({QStringLiteral("toplam"), bound(first[i] - second[i])});
                stamp(cols);
                customers_.insert(id.toLongLong());
                break;
            case Kind::BankMovements: {
                Amount toplam = first[i] - second[i];
                if (toplam < Amount())
                    toplam = -toplam;
                cols.prepend({QStringLiteral("bankaid"), id});
                cols.append({QStringLiteral("toplam"), bound(toplam)});
                stamp(cols);
                break;
            }
            case Kind::CashMovements:
                cols.prepend({QStringLiteral("kasa"), id});
                stamp(cols);
                break;
            case Kind::StockMovements:
                cols = stockMovement(r, k.columns, id, first[i], second[i]);
                stocks_.insert(id.toLongLong());
                break;
            default:
                break;
            }
            checkFits(table_, r.number, cols);
            insert(table_, cols, r.number);
            ++counts_.inserted;
        }
    }

    // The row's mapped columns as the stock-movement ledger writes them.
    Columns stockMovement(const Row& r, const Columns& mapped, const QVariant& stok, const Amount& miktar, const Amount& fiyat)
    {
        const auto value = [&mapped](const char* column) {
            for (const auto& [c, v] : mapped)
                if (c == QLatin1String(column))
                    return v;
            return QVariant();
        };
        StockMovement m;
        m.stokId = stok;
        m.aciklama = value("aciklama").toString();
        m.islemturu = value("islemturu").toString();
        m.miktar = miktar;
        m.miktarbirim = value("miktarbirim").toString();
        m.temelmiktar = Amount::fromUnits(Amount::Scale);
        m.stokadet = miktar;
        m.urunfiyati = fiyat;
        try {
            m.islemtutari = Amount::fromDouble(fiyat.toDouble() * miktar.toDouble());
        } catch (const std::exception&) {
            const auto limit = ColumnLimits::find(db_, table_, QStringLiteral("islemtutari"));
            refuse(r.number, limit ? ColumnLimits::outOfRangeMessage(captionOf(kind_, QStringLiteral("islemtutari")), *limit)
                                   : QStringLiteral("\"%1\" çok büyük.").arg(captionOf(kind_, QStringLiteral("islemtutari"))));
        }
        m.tarih = value("tarih").toString();
        if (r.cells.contains(QStringLiteral("Depo")))
            m.depo = value("depo").toString();
        m.islem = QStringLiteral("AKTARIM");
        m.kaydeden = session_.userId;
        m.kayittarihi = session_.sqlToday();
        return Ledgers::stockMovementColumns(m);
    }

    // Prices: a title this file gave the stock a moment ago is updated like one it had before.
    void prices(QList<Keyed>& rows)
    {
        lookUpKeys(rows);
        for (Keyed& k : rows) {
            const Row& r = *k.row;
            const QVariant stok = ids_.value(k.key);
            if (stok.isNull()) {
                ++counts_.skipped;
                continue;
            }
            flush();
            QSqlQuery& q = exec(QStringLiteral("select id from stokfiyatlar where Id is not null and stokid=? and fiyatbaslik=? limit 1"),
                                {stok, options_.priceTitle}, {{r.number, k.columns}});
            const QVariant price = q.next() ? q.value(0) : QVariant();
            q.finish();
            Columns cols = k.columns;
            cols.prepend({QStringLiteral("stokid"), stok});
            cols.append({QStringLiteral("fiyatbaslik"), options_.priceTitle});
            cols.append({QStringLiteral("tur"), options_.purchasePrice ? 1 : 2});
            checkFits(table_, r.number, cols);
            if (!price.isNull()) {
                cols.append({QStringLiteral("degistiren"), session_.userId});
                cols.append({QStringLiteral("degistirmetarihi"), session_.sqlToday()});
                update(table_, cols, price, r.number);
                ++counts_.updated;
            } else {
                stamp(cols);
                insert(table_, cols, r.number);
                ++counts_.inserted;
            }
        }
    }

    // Texts and figures against their columns before anything is sent, so a refusal names its row even
    // when the row would go out in a batch. The limits are read once per column.
    void checkFits(const QString& table, int row, const Columns& cols)
    {
        for (const auto& [column, value] : cols) {
            if (value.isNull())
                continue;
            const QString id = table + QLatin1Char('.') + column;
            auto it = limits_.find(id);
            if (it == limits_.end())
                it = limits_.insert(id, ColumnLimits::find(db_, table, column));
            if (!it.value())
                continue;
            const ColumnLimit& limit = *it.value();
            if (SqlBinding::isAmount(value)) {
                if (!limit.fits(value.value<Amount>()))
                    refuse(row, ColumnLimits::outOfRangeMessage(captionOf(fields_, column), limit));
            } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                if (!limit.fits(qint64(value.toLongLong())))
                    refuse(row, ColumnLimits::outOfRangeMessage(captionOf(fields_, column), limit));
            } else if (value.typeId() == QMetaType::QString) {
                if (!limit.fitsText(value.toString()))
                    refuse(row, ColumnLimits::tooLongMessage(captionOf(fields_, column), limit));
            }
        }
    }

    void stamp(Columns& cols) const
    {
        cols.append({QStringLiteral("kaydeden"), session_.userId});
        cols.append({QStringLiteral("kayittarihi"), session_.sqlToday()});
    }

    void update(const QString& table, const Columns& cols, const QVariant& id, int rowNumber)
    {
        if (cols.isEmpty() || id.isNull())
            return;
        QStringList sets;
        QVariantList values;
        for (const auto& [column, value] : cols) {
            sets << column + QStringLiteral("=?");
            values << value;
        }
        values << id;
        exec(QStringLiteral("update %1 set %2 where id=?").arg(table, sets.join(QLatin1Char(','))), values, {{rowNumber, cols}}, table);
    }

    // Queues a row; rows of the same columns go out together, a few hundred at a time.
    void insert(const QString& table, const Columns& cols, int rowNumber, const QString& tail = {})
    {
        bool same = table == pendingTable_ && tail == pendingTail_ && cols.size() == pendingNames_.size();
        for (qsizetype i = 0; same && i < cols.size(); ++i)
            same = cols[i].first == pendingNames_[i];
        if (!same) {
            flush();
            pendingTable_ = table;
            pendingTail_ = tail;
            pendingNames_.clear();
            for (const auto& c : cols)
                pendingNames_ << c.first;
        }
        pending_.append({rowNumber, cols});
        if (pending_.size() >= MaxRows || pending_.size() * pendingNames_.size() >= MaxValues)
            flush();
    }

    void flush()
    {
        if (pending_.isEmpty())
            return;
        const QString one = QStringLiteral("(") + QStringList(pendingNames_.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")");
        const QString sql = QStringLiteral("insert into %1 (%2) values %3")
                                .arg(pendingTable_, pendingNames_.join(QLatin1Char(',')), QStringList(pending_.size(), one).join(QLatin1Char(',')))
                            + pendingTail_;
        QVariantList values;
        values.reserve(pending_.size() * pendingNames_.size());
        for (const SheetRow& r : std::as_const(pending_))
            for (const auto& c : r.columns)
                values << c.second;
        const QList<SheetRow> rows = std::move(pending_);
        pending_.clear();
        exec(sql, values, rows, pendingTable_).finish();
    }

    // Stock on hand is what the stock's movements say (Σ "GİRİŞ" − Σ "ÇIKIŞ"), as the card's resync
    // makes it: written now for every stock the file moved, so the card and the lists agree at once.
    void resyncStock()
    {
        QList<qint64> ids(stocks_.begin(), stocks_.end());
        std::sort(ids.begin(), ids.end());
        for (qsizetype i = 0; i < ids.size(); i += 1000) {
            QJsonArray part;
            for (qsizetype j = i; j < std::min<qsizetype>(ids.size(), i + 1000); ++j)
                part.append(ids[j]);
            const QString json = QString::fromUtf8(QJsonDocument(part).toJson(QJsonDocument::Compact));
            // The cards are locked first by key, in the sorted list's order, as every posting takes cards in
            // id order: the update's own join order is the optimizer's to choose.
            exec(QStringLiteral("select s.id from json_table(?, '$[*]' columns(id int path '$')) j"
                                " straight_join stokkartlar s on s.id = j.id for update"),
                 {json}, {}, QStringLiteral("stokkartlar"));
            exec(QStringLiteral("update stokkartlar s join (select h.stok_id,"
                                " coalesce(sum(case when h.islemturu = ? then h.stokadet end), 0)"
                                " - coalesce(sum(case when h.islemturu = ? then h.stokadet end), 0) as kalan"
                                " from json_table(?, '$[*]' columns(id int path '$')) j join stokhareketleri h on h.stok_id = j.id"
                                " group by h.stok_id) m on m.stok_id = s.id set s.adet = m.kalan"),
                 {QStringLiteral("GİRİŞ"), QStringLiteral("ÇIKIŞ"), json}, {}, QStringLiteral("stokkartlar"));
        }
    }

    const Session& session_;
    QSqlDatabase db_;
    Kind kind_;
    QString table_;
    const Options& options_;
    QVector<Field> fields_;
    Counts counts_;
    int done_ = 0;
    std::map<QString, QSqlQuery> prepared_;   // nodes stay put, so a query in hand outlives a later prepare
    QHash<QString, std::optional<ColumnLimit>> limits_;   // by "table.column"
    QHash<QString, QVariant> ids_;   // key → id of the movement kinds' lookups, Null for none
    QStringList codes_;   // the card kinds' keys, one per row with a key, in sheet order
    QSet<qint64> customers_, stocks_;   // whose figures the file changed
    QString pendingTable_, pendingTail_;
    QStringList pendingNames_;
    QList<SheetRow> pending_;
};

}

Kind kindOf(int aktarimturu)
{
    return aktarimturu >= 2 && aktarimturu <= 7 ? Kind(aktarimturu) : Kind::Customers;
}

QVector<Field> fields(Kind kind)
{
    switch (kind) {
    case Kind::Customers:
        return {text("Cari Kodu", "cari_kodu"), text("Cari Adı", "cari_adi"), text("Cari Soyadı", "cari_soyadi"),
                date("Doğum Tarihi", "dogumtarihi"), text("Firma Adı", "firma_adi"), text("Adres 1", "adres1"),
                text("Adres 2", "adres2"), text("Adres 3", "adres3"), text("İl", "il"), text("İlçe", "ilce"),
                text("Vergi Dairesi", "vergidairesi"), text("Vergi Numarası", "verginumarasi"), phone("Telefon", "telefon"),
                phone("Gsm", "gsm"), text("E-Mail", "email"), text("Web Sitesi", "websitesi"), text("Not", "aciklama"),
                text("Cinsiyet", "cinsiyet"), text("Meslek", "meslek")};
    case Kind::CustomerMovements:
        return {text("Cari Kodu", ""), text("Açıklama", "aciklama"), text("Ödeme Şekli", "odemesekli"), number("Borç", "borc"),
                number("Alacak", "alacak"), date("Tarih", "tarih"), text("İşlem", "islem")};
    case Kind::StockCards:
        return {text("Stok Kodu", "stok_kodu"), text("Barkod No", "barkodno"), text("Stok Adı", "stok_adi"), text("Grubu", "grubu"),
                text("Ara Grubu", "aragrubu"), text("Alt Grubu", "altgrubu"), text("Birim", "birim"), text("KDV Oranı", "kdvorani"),
                number("Stok Adeti", "adet"), date("Garanti Başlangıcı", "grnt_bas"),
                text("Raf", "raf"), text("Göz", "goz"), text("Minimum Seviye", "minseviye"), text("Garanti Süresi", "grnt_sur")};
    case Kind::StockMovements:
        return {text("Stok Kodu", ""), text("Açıklama", "aciklama"), text("İşlem Türü", "islemturu"), number("Miktar", "miktar"),
                text("Birim", "miktarbirim"), number("Fiyat", "urunfiyati"), date("Tarih", "tarih"), text("Depo", "depo")};
    case Kind::BankMovements:
        return {text("Banka Kodu", ""), text("Açıklama", "aciklama"), text("Evrak Numarası", "evrakno"),
                text("İşlem Türü", "islemturu"), text("Gelir Gider Türü", "ggtur"), number("Borç", "borc"),
                number("Alacak", "alacak"), date("Tarih", "islemtarihi")};
    case Kind::CashMovements:
        return {text("Kasa Kodu", ""), text("Açıklama", "aciklama"), text("Evrak Numarası", "evrakno"), text("İşlem Türü", "islem"),
                text("Gelir Gider Türü", "ggtur"), number("Tutar", "tutar"), date("Tarih", "tarih")};
    case Kind::StockPrices:
        return {text("Stok Kodu", ""), number("Fiyat", "fiyat"), text("Birim", "birim")};
    }
    return {};
}

QStringList requiredCaptions(Kind kind)
{
    switch (kind) {
    case Kind::CustomerMovements:
    case Kind::BankMovements:
        return {QStringLiteral("Borç"), QStringLiteral("Alacak")};
    case Kind::StockMovements:
        return {QStringLiteral("Miktar"), QStringLiteral("Fiyat")};
    default:
        return {};
    }
}

QString cellText(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        const double d = cell.toDouble();
        if (std::abs(d) < 1e15 && d == std::floor(d))
            return QString::number(qint64(d));
        try {
            return TurkishFormat::plainDecimal(Amount::fromDouble(d));
        } catch (const std::exception&) {
            return QString::number(d);
        }
    }
    case QMetaType::QDate:
        return TurkishFormat::shortDate(cell.toDate());
    case QMetaType::QDateTime:
        return cell.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default:
        return cell.toString().trimmed();
    }
}

Counts run(const Session& s, Kind kind, const QVector<Row>& rows, const Options& options)
{
    const MysqlConnection::LongStatements file;   // a whole file's rows in one transaction
    return FileImport(s, kind, options).run(rows);
}

QString keyMessage(Kind kind)
{
    const QString tail = QStringLiteral(" Field na Göre işlem yapar. Lütfen Seçiniz. ( Yeni kayıtta işleme alınmaz) ");
    switch (kind) {
    case Kind::Customers: return QStringLiteral("Cari Kart Bilgileri Cari kodu") + tail;
    case Kind::CustomerMovements: return QStringLiteral("Cari Hareket Kayıtları Cari kodu") + tail;
    case Kind::StockCards: return QStringLiteral("Stok Kart Bilgileri Stok kodu") + tail;
    case Kind::StockMovements: return QStringLiteral("Stok Hareket Kayıtları Stok kodu") + tail;
    case Kind::BankMovements: return QStringLiteral("Banka Hareket Kayıtları Banka kodu") + tail;
    case Kind::CashMovements: return QStringLiteral("Kasa Hareket Kayıtları Kasa kodu") + tail;
    case Kind::StockPrices: return QStringLiteral("Stok Fiyat Kayıtları Stok kodu") + tail;
    }
    return {};
}

QString resultMessage(Kind kind, const Counts& c)
{
    const QString n = QString::number(c.inserted), m = QString::number(c.updated), k = QString::number(c.skipped);
    QString text;
    switch (kind) {
    case Kind::Customers: text = n + " Adet yeni kayıt ve " + m + " adet kayıt güncellendi"; break;
    case Kind::CustomerMovements: text = n + " Adet yeni kayıt ve " + k + " adet kayıt cari bulunamadığından islem yapılmadı"; break;
    case Kind::StockCards: text = n + " Adet yeni Stok kayıt edildi ve " + m + " adet stok kaydı güncellendi"; break;
    case Kind::StockMovements: text = n + " Adet yeni kayıt ve " + k + " adet kayıt stok bulunamadığından islem yapılmadı"; break;
    case Kind::BankMovements: text = n + " Adet yeni kayıt ve " + k + " adet kayıt banka bulunamadığından islem yapılmadı"; break;
    case Kind::CashMovements: text = n + " Adet yeni kayıt ve " + k + " adet kayıt kasa bulunamadığından islem yapılmadı"; break;
    case Kind::StockPrices:
        text = n + " Adet yeni kayıt, " + m + " Adet Kayıt Düzenlendi ve " + k + " adet kayıt stok bulunamadığından islem yapılmadı";
        break;
    }
    if (c.emptyKey > 0)
        text += QStringLiteral("\n%1 satır, anahtar hücresi boş olduğundan atlandı").arg(c.emptyKey);
    if (!c.repeatedCodes.isEmpty()) {
        // A long list would outgrow the message box: the first codes, then how many more.
        constexpr qsizetype Shown = 20;
        QString codes = c.repeatedCodes.mid(0, Shown).join(QStringLiteral(", "));
        if (c.repeatedCodes.size() > Shown)
            codes += QStringLiteral(" ve %1 kod daha").arg(c.repeatedCodes.size() - Shown);
        text += QStringLiteral("\nDosyada birden fazla satırda geçen kodlar: ") + codes;
    }
    return text;
}

}
