#include "postings/excelimport.h"

#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/dberror.h"
#include "platform/turkishformats.h"
#include "postings/ledgers.h"
#include "postings/refusal.h"
#include "platform/mysqlconnection.h"
#include "platform/sqlbinding.h"
#include "postings/statements.h"

#include <QDateTime>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace ExcelImport {
namespace {

Field text(const char* caption, const char* column)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(column), Type::Text};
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

[[noreturn]] void badCell(int row, const QString& caption, Type type, const QVariant& cell)
{
    throw PostingRefused(QStringLiteral("%1. satırdaki \"%2\" hücresi %3 değil: \"%4\". Bu dosyadan hiçbir kayıt aktarılmadı.")
                             .arg(row).arg(caption, typeName(type), cellText(cell)));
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
        try {
            return Amount::fromDouble(cell.toDouble());
        } catch (const std::exception&) {
            badCell(row, caption, Type::Number, cell);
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

// Mapped fields with a column, as column/value pairs.
QList<std::pair<QString, QVariant>> mapped(const Row& r, const QVector<Field>& fs)
{
    QList<std::pair<QString, QVariant>> out;
    for (const Field& f : fs)
        if (!f.column.isEmpty() && r.cells.contains(f.caption))
            out.append({f.column, valueOf(r, f)});
    return out;
}

using Columns = QList<std::pair<QString, QVariant>>;

// The statements of one file, each prepared once and run for every row with its own values, and the
// inserts gathered into multi-row statements: a row costs no round trip of its own to the server.
class Runner {
public:
    explicit Runner(QSqlDatabase db) : db_(std::move(db)) {}
    ~Runner() = default;

    QSqlQuery& run(const QString& sql, const QVariantList& values)
    {
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            QSqlQuery q(db_);
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                throw DbError(MysqlConnection::errorText(q.lastError()));
            it = prepared_.insert(sql, q);
        }
        QSqlQuery& q = it.value();
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, SqlBinding::bindable(values[i]));
        if (!q.exec())
            throw DbError(MysqlConnection::errorText(q.lastError()));
        return q;
    }

    // The first id the statement returns, Null for none.
    QVariant firstId(const QString& sql, const QVariant& key)
    {
        QSqlQuery& q = run(sql, {key});
        const QVariant id = q.next() ? q.value(0) : QVariant();
        q.finish();
        return id;
    }

    void update(const QString& table, const Columns& cols, const QVariant& id)
    {
        if (cols.isEmpty())
            return;
        QStringList sets;
        QVariantList values;
        for (const auto& [column, value] : cols) {
            sets << column + QStringLiteral("=?");
            values << value;
        }
        values << id;
        run(QStringLiteral("update %1 set %2 where id=?").arg(table, sets.join(QLatin1Char(','))), values);
    }

    // Queues a row; rows of the same columns go out together, a few hundred at a time.
    void insert(const QString& table, const Columns& cols, int rowNumber)
    {
        QStringList names;
        for (const auto& c : cols)
            names << c.first;
        if (table != table_ || names != names_)
            flush();
        table_ = table;
        names_ = names;
        for (const auto& c : cols)
            values_ << c.second;
        if (rows_.isEmpty())
            first_ = rowNumber;
        rows_ << rowNumber;
        if (rows_.size() * names_.size() >= 6000 || rows_.size() >= 500)
            flush();
    }

    void flush()
    {
        if (rows_.isEmpty())
            return;
        const QString one = QStringLiteral("(") + QStringList(names_.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")");
        const QString sql = QStringLiteral("insert into %1 (%2) values %3")
                                .arg(table_, names_.join(QLatin1Char(',')), QStringList(rows_.size(), one).join(QLatin1Char(',')));
        const QList<int> rows = rows_;
        const QVariantList values = values_;
        rows_.clear();
        values_.clear();
        try {
            run(sql, values);
        } catch (const DbError& e) {
            throw PostingRefused(QStringLiteral("%1-%2. satırlar aktarılamadı: %3\nBu dosyadan hiçbir kayıt aktarılmadı.")
                                     .arg(rows.first()).arg(rows.last()).arg(e.text()));
        }
    }

    // Whether a row of this key waits in the batch (keys compared as the server's Turkish collation
    // would, near enough: a false match only sends the batch early).
    bool pending(const QString& key) const { return !rows_.isEmpty() && pendingKeys_.contains(fold(key)); }
    void remember(const QString& key) { pendingKeys_.insert(fold(key)); }
    void forgetPending() { pendingKeys_.clear(); }

private:
    static QString fold(const QString& key)
    {
        QString k = TurkishFormat::foldToAscii(TurkishFormat::toUpper(key));
        while (k.endsWith(QLatin1Char(' ')))
            k.chop(1);
        return k;
    }

    QSqlDatabase db_;
    QHash<QString, QSqlQuery> prepared_;
    QString table_;
    QStringList names_;
    QVariantList values_;
    QList<int> rows_;
    int first_ = 0;
    QSet<QString> pendingKeys_;
};

// Texts and figures against their columns before anything is sent, so a refusal names its row even
// when the row would go out in a batch.
void checkFits(const QSqlDatabase& db, const QString& table, const Row& r, const QVector<Field>& fs, const Columns& cols)
{
    for (const auto& [column, value] : cols) {
        if (value.isNull())
            continue;
        QString box = column;
        for (const Field& f : fs)
            if (f.column == column)
                box = f.caption;
        try {
            if (SqlBinding::isAmount(value))
                ColumnLimits::checkAmount(db, table, column, value.value<Amount>(), box);
            else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                ColumnLimits::checkInteger(db, table, column, value.toLongLong(), box);
            else if (value.typeId() == QMetaType::QString)
                ColumnLimits::checkText(db, table, column, value.toString(), box);
        } catch (const std::invalid_argument& e) {
            throw PostingRefused(QStringLiteral("%1. satır aktarılamadı: %2\nBu dosyadan hiçbir kayıt aktarılmadı.")
                                     .arg(r.number).arg(QString::fromStdString(e.what())));
        }
    }
}

void stamp(Columns& cols, const Session& s)
{
    cols.append({QStringLiteral("kaydeden"), s.userId});
    cols.append({QStringLiteral("kayittarihi"), s.sqlToday()});
}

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
                text("Vergi Dairesi", "vergidairesi"), text("Vergi Numarası", "verginumarasi"), text("Telefon", "telefon"),
                text("Gsm", "gsm"), text("E-Mail", "email"), text("Web Sitesi", "websitesi"), text("Not", "aciklama"),
                text("Cinsiyet", "cinsiyet"), text("Meslek", "meslek")};
    case Kind::CustomerMovements:
        return {text("Cari Kodu", ""), text("Açıklama", "aciklama"), text("Ödeme Şekli", "odemesekli"), number("Borç", "borc"),
                number("Alacak", "alacak"), date("Tarih", "tarih"), text("İşlem", "islem")};
    case Kind::StockCards:
        return {text("Stok Kodu", "stok_kodu"), text("Barkod No", "barkodno"), text("Stok Adı", "stok_adi"), text("Grubu", "grubu"),
                text("Ara Grubu", "aragrubu"), text("Alt Grubu", "altgrubu"), text("Birim", "birim"), text("KDV Oranı", "kdvorani"),
                {QStringLiteral("Stok Adeti"), QStringLiteral("adet"), Type::Integer}, date("Garanti Başlangıcı", "grnt_bas"),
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
    Runner db(s.database());
    const QVector<Field> fs = fields(kind);
    const QString keyCaption = fs.first().caption;
    // Movements look up keys the import does not change: each is asked once.
    QHash<QString, QVariant> known;
    const auto cached = [&](const QString& sql, const QString& key) {
        auto it = known.find(key);
        if (it == known.end())
            it = known.insert(key, db.firstId(sql, key));
        return it.value();
    };
    Counts c;
    int done = 0;
    for (const Row& r : rows) {
        if (options.progress)
            options.progress(done++);
        const QString key = cellText(r.cells.value(keyCaption));
        if (key.isEmpty()) {
            ++c.emptyKey;
            continue;
        }
        try {
            switch (kind) {
            case Kind::Customers:
            case Kind::StockCards: {
                const bool customers = kind == Kind::Customers;
                const QString table = customers ? QStringLiteral("cari") : QStringLiteral("stokkartlar");
                const auto cols = mapped(r, fs);   // every cell checked before anything of the row is written
                // A code that an earlier row of this file inserts must be found as that card.
                if (db.pending(key)) {
                    db.flush();
                    db.forgetPending();
                }
                const QVariant id = db.firstId(customers ? QStringLiteral("select id from cari where id is not null and cari_kodu=? limit 1")
                                                         : QStringLiteral("select id from stokkartlar where id is not null and stok_kodu=? limit 1"),
                                               key);
                checkFits(s.database(), table, r, fs, cols);
                if (id.isNull() && options.insertMissing) {
                    db.insert(table, cols, r.number);
                    db.remember(key);
                    ++c.inserted;
                } else if (!id.isNull() && options.updateExisting) {
                    db.update(table, cols, id);
                    ++c.updated;
                }
                break;
            }
            case Kind::CustomerMovements: {
                auto cols = mapped(r, fs);
                const Amount borc = figure(r, QStringLiteral("Borç"));
                const Amount alacak = figure(r, QStringLiteral("Alacak"));
                const QVariant cari = cached(QStringLiteral("select id from cari where id is not null and cari_kodu=? limit 1"), key);
                if (cari.isNull()) {
                    ++c.skipped;
                    break;
                }
                cols.prepend({QStringLiteral("cari"), cari});
                if (r.cells.contains(QStringLiteral("Tarih")))
                    cols.append({QStringLiteral("vadetarihi"), optionalValue(r, fs, QStringLiteral("Tarih"))});
                cols.append({QStringLiteral("toplam"), bound(borc - alacak)});
                stamp(cols, s);
                checkFits(s.database(), QStringLiteral("carihareketler"), r, fs, cols);
                db.insert(QStringLiteral("carihareketler"), cols, r.number);
                ++c.inserted;
                break;
            }
            case Kind::StockMovements: {
                const Amount miktar = figure(r, QStringLiteral("Miktar"));
                const Amount fiyat = figure(r, QStringLiteral("Fiyat"));
                // Every cell is checked before a row is skipped, so a bad cell stops the file wherever it is.
                mapped(r, fs);
                const QVariant stok = cached(QStringLiteral("select id from stokkartlar where id is not null and Stok_kodu=? limit 1"), key);
                if (stok.isNull() || miktar <= Amount()) {
                    ++c.skipped;
                    break;
                }
                StockMovement m;
                m.stokId = stok;
                m.aciklama = optionalValue(r, fs, QStringLiteral("Açıklama")).toString();
                m.islemturu = optionalValue(r, fs, QStringLiteral("İşlem Türü")).toString();
                m.miktar = miktar;
                m.miktarbirim = optionalValue(r, fs, QStringLiteral("Birim")).toString();
                m.temelmiktar = Amount::parseTurkish(QStringLiteral("1"));
                m.stokadet = miktar;
                m.urunfiyati = fiyat;
                m.islemtutari = Amount::fromDouble(fiyat.toDouble() * miktar.toDouble());
                m.tarih = optionalValue(r, fs, QStringLiteral("Tarih")).toString();
                if (r.cells.contains(QStringLiteral("Depo")))
                    m.depo = optionalValue(r, fs, QStringLiteral("Depo")).toString();
                m.islem = QStringLiteral("AKTARIM");
                m.kaydeden = s.userId;
                m.kayittarihi = s.sqlToday();
                Ledgers::insertStockMovement(s, m);
                ++c.inserted;
                break;
            }
            case Kind::BankMovements:
            case Kind::CashMovements: {
                const bool bank = kind == Kind::BankMovements;
                auto cols = mapped(r, fs);
                Amount toplam;
                if (bank) {
                    toplam = figure(r, QStringLiteral("Borç")) - figure(r, QStringLiteral("Alacak"));
                    if (toplam < Amount())
                        toplam = -toplam;
                }
                const QVariant box = bank ? cached(QStringLiteral("select id from bankalar where id is not null and id=? limit 1"), key)
                                          : cached(QStringLiteral("select id from kasalar where id is not null and id=? limit 1"), key);
                if (box.isNull()) {
                    ++c.skipped;
                    break;
                }
                cols.prepend({bank ? QStringLiteral("bankaid") : QStringLiteral("kasa"), box});
                if (bank)
                    cols.append({QStringLiteral("toplam"), bound(toplam)});
                stamp(cols, s);
                checkFits(s.database(), bank ? QStringLiteral("bankahareketleri") : QStringLiteral("kasa"), r, fs, cols);
                db.insert(bank ? QStringLiteral("bankahareketleri") : QStringLiteral("kasa"), cols, r.number);
                ++c.inserted;
                break;
            }
            case Kind::StockPrices: {
                auto cols = mapped(r, fs);
                const QVariant stok = cached(QStringLiteral("select id from stokkartlar where Id is not null and stok_kodu=? limit 1"), key);
                if (stok.isNull()) {
                    ++c.skipped;
                    break;
                }
                // A title this file gave the stock a moment ago is updated like one it had before.
                db.flush();
                QSqlQuery& q = db.run(QStringLiteral("select id from stokfiyatlar where Id is not null and stokid=? and fiyatbaslik=? limit 1"),
                                      {stok, options.priceTitle});
                const QVariant price = q.next() ? q.value(0) : QVariant();
                q.finish();
                cols.prepend({QStringLiteral("stokid"), stok});
                cols.append({QStringLiteral("fiyatbaslik"), options.priceTitle});
                cols.append({QStringLiteral("tur"), options.purchasePrice ? 1 : 2});
                checkFits(s.database(), QStringLiteral("stokfiyatlar"), r, fs, cols);
                if (!price.isNull()) {
                    cols.append({QStringLiteral("degistiren"), s.userId});
                    cols.append({QStringLiteral("degistirmetarihi"), s.sqlToday()});
                    db.update(QStringLiteral("stokfiyatlar"), cols, price);
                    ++c.updated;
                } else {
                    stamp(cols, s);
                    db.insert(QStringLiteral("stokfiyatlar"), cols, r.number);
                    ++c.inserted;
                }
                break;
            }
            }
        } catch (const DbError& e) {
            // The server's refusal (a text too long for its column, say) with the row it came from.
            throw PostingRefused(QStringLiteral("%1. satır aktarılamadı: %2\nBu dosyadan hiçbir kayıt aktarılmadı.")
                                     .arg(r.number).arg(e.text()));
        }
    }
    db.flush();
    if (options.progress)
        options.progress(done);
    return c;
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
    return text;
}

}
