#include "platform/dataset.h"

#include "platform/columnlimits.h"
#include "platform/commitmark.h"
#include "platform/dberror.h"
#include "platform/inputrefusal.h"
#include "platform/mysqlconnection.h"
#include "platform/preparedstatements.h"
#include "platform/sqlbinding.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {
using SqlBinding::bindable;
using SqlBinding::isAmount;
using SqlBinding::placeholderNames;

// The error box shows the server's own words (the driver's text only when the server gave none); the
// error number goes with them for callers that tell errors apart. A lost session is told in Turkish.
DbError statementError(const QSqlError& e, const QString& connection)
{
    if (MysqlConnection::isConnectionLost(e))
        return DbError(MysqlConnection::connectionLostMessage(Transaction::active(connection)), MysqlConnection::errorCode(e));
    return DbError(MysqlConnection::errorText(e), MysqlConnection::errorCode(e));
}

// A write on its own, outside any transaction, runs in a marked transaction of its own: when its answer
// is lost, whether the server ran it is looked up as a posting's commit is, instead of telling the user
// to do again what may already be written.
template <typename Write>
auto writeKnowingItsOutcome(const QString& connection, Write write)
{
    if (Transaction::active(connection) || !CommitMark::wanted(connection))
        return write();
    Transaction t(connection);
    auto result = write();
    t.commit();
    return result;
}

bool isWriteStatement(const QString& sql)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete|replace)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch();
}

// Every dataset of the program, to read the open ones again after their connection was opened again.
QMutex registryLock;
QSet<Dataset*>& registry()
{
    static QSet<Dataset*> all;
    return all;
}

// Compares as utf8mb4_turkish_ci does: I pairs with ı and İ with i.
QString turkishFold(const QString& s)
{
    QString t = s;
    t.replace(QChar(0x0130), QLatin1Char('i'));
    t.replace(QLatin1Char('I'), QChar(0x0131));
    return t.toLower();
}

bool isText(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// "2024-03-05", "10:00:00" or both, digits written by hand: a format string is parsed again on every
// call, which a list of thousands of rows pays for. Years outside 1-9999 and invalid values take Qt's way.
std::optional<QString> isoText(const QDate& date, const QTime& time, bool withDate, bool withTime)
{
    int y = 0, m = 0, d = 0;
    if (withDate) {
        if (!date.isValid())
            return std::nullopt;
        date.getDate(&y, &m, &d);
        if (y < 1 || y > 9999)
            return std::nullopt;
    }
    if (withTime && !time.isValid())
        return std::nullopt;
    char text[19];
    char* p = text;
    const auto put = [&p](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            p[i] = char('0' + value % 10);
        p += width;
    };
    if (withDate) {
        put(y, 4);
        *p++ = '-';
        put(m, 2);
        *p++ = '-';
        put(d, 2);
    }
    if (withDate && withTime)
        *p++ = ' ';
    if (withTime) {
        put(time.hour(), 2);
        *p++ = ':';
        put(time.minute(), 2);
        *p++ = ':';
        put(time.second(), 2);
    }
    return QString::fromLatin1(text, p - text);
}

// Machine text as the server writes these values (not QVariant's "2024-03-05T10:00:00").
QString machineText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return isoText(d, {}, true, false).value_or(d.toString(Qt::ISODate));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.isValid())
            if (auto t = isoText(dt.date(), dt.time(), true, true))
                return *t;
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return isoText({}, t, false, true).value_or(t.toString(QStringLiteral("HH:mm:ss")));
    }
    default:
        break;
    }
    return isAmount(v) ? v.value<Amount>().toSql() : v.toString();
}

// Equality for locate and for finding the current row again: text without regard to case.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isAmount(a) || isAmount(b)) {
        try {
            return Amount::fromVariant(a) == Amount::fromVariant(b);
        } catch (const std::exception&) {
            return false;
        }
    }
    if (isText(a) || isText(b))
        return turkishFold(machineText(a)) == turkishFold(machineText(b));
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

// Qt reads the first result only and drops the rest unseen; a later statement that failed must raise.
int drainResults(QSqlQuery& q, const QString& connection)
{
    if (PreparedStatements::isKept(q)) {
        q.finish();
        return 0;
    }
    int affected = 0;
    while (q.nextResult())
        affected += qMax(0, q.numRowsAffected());
    if (q.lastError().isValid())
        throw statementError(q.lastError(), connection);
    return affected;
}

DbError unknownField(const QString& dataset, const QString& field)
{
    return DbError(QStringLiteral("%1: '%2' alanı bulunamadı").arg(dataset, field));
}

DbError notANumber(const Field& f, const QVariant& v, const char* what)
{
    return DbError(QStringLiteral("'%1' alanındaki \"%2\" %3 değil").arg(f.name(), machineText(v), QString::fromUtf8(what)));
}
}

// --- Field ---

const QString& Field::name() const
{
    return ds_->fieldNames_.at(index_);
}

QVariant Field::value() const
{
    return ds_->fieldValue(index_);
}

QString Field::asString() const
{
    const QVariant v = value();
    return v.isNull() ? QString() : machineText(v);
}

qlonglong Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    const int id = v.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float)
        return qRound64(v.toDouble());
    bool ok = false;
    if (!isText(v) && !isAmount(v)) {
        const qlonglong n = v.toLongLong(&ok);
        if (ok)
            return n;
    }
    const QString t = machineText(v).trimmed();
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n;
    // DECIMAL columns arrive as "12.0000"; a fraction rounds half away from zero.
    if (const auto a = Amount::tryParseSql(t))
        return a->rounded(0).units() / Amount::Scale;
    throw notANumber(*this, v, "bir tam sayı");
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    if (!isText(v) && !isAmount(v)) {
        const double d = v.toDouble(&ok);
        if (ok)
            return d;
    }
    const double d = machineText(v).trimmed().toDouble(&ok);
    if (!ok)
        throw notANumber(*this, v, "bir sayı");
    return d;
}

Amount Field::asAmount() const
{
    const QVariant v = value();
    try {
        return Amount::fromVariant(v);
    } catch (const std::exception&) {
        throw notANumber(*this, v, "bir tutar");
    }
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text dates: "2024-03-05" from the server or "05.03.2024" in the VARCHAR stamps, time optional.
    const QString t = machineText(v).trimmed().left(10);
    if (t.isEmpty())
        return {};
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        throw notANumber(*this, v, "bir tarih");
    return d;
}

bool Field::isNull() const
{
    return value().isNull();
}

void Field::setValue(const QVariant& v)
{
    ds_->setFieldValue(index_, v);
}

// --- Dataset: design ---

Dataset::Dataset(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    setObjectName(name);
    static const bool listening = [] {
        MysqlConnection::addReopenListener([](const QString& c) {
            if (QCoreApplication::instance())
                QMetaObject::invokeMethod(QCoreApplication::instance(), [c] { reopenDatasets(c); }, Qt::QueuedConnection);
        });
        return true;
    }();
    Q_UNUSED(listening);
    QMutexLocker lock(&registryLock);
    registry().insert(this);
}

Dataset::~Dataset()
{
    QMutexLocker lock(&registryLock);
    registry().remove(this);
}

// Checked before a statement outside a transaction: a session the server dropped is opened again (and
// the open datasets over it are read again, see below).
void Dataset::ensureConnection() const
{
    const QString c = database().connectionName();
    if (!Transaction::active(c))
        MysqlConnection::ensureOpen(c);
}

// Read once the action in progress has finished: read now, their screens' handlers would run in the
// middle of the statement that found the session gone.
void Dataset::reopenDatasets(const QString& connectionName)
{
    QList<QPointer<Dataset>> open;
    {
        QMutexLocker lock(&registryLock);
        for (Dataset* ds : std::as_const(registry()))
            if (ds->thread() == QThread::currentThread() && ds->state() == State::Browse
                && ds->database().connectionName() == connectionName)
                open << ds;
    }
    for (const QPointer<Dataset>& ds : open) {
        if (!ds || ds->state() != State::Browse)
            continue;   // gone or put into edit by a handler of another one's refresh
        try {
            ds->refresh();
        } catch (const std::exception& e) {
            qWarning().noquote() << ds->name() << "yeniden okunamadı:" << e.what();
        }
    }
}

std::unique_ptr<Dataset> Dataset::statementCopy() const
{
    auto copy = std::make_unique<Dataset>(name_);
    copy->connection_ = connection_;
    copy->table_ = table_;
    copy->lines_ = lines_;
    copy->params_ = params_;
    copy->allText_ = allText_;
    copy->captions_ = captions_;
    return copy;
}

void Dataset::setConnectionName(const QString& connectionName)
{
    connection_ = connectionName;
    tableColumnsCache_.clear();
}

QSqlDatabase Dataset::database() const
{
    const QString c = connection_.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : connection_;
    return QSqlDatabase::contains(c) ? QSqlDatabase::database(c, false) : QSqlDatabase();
}

void Dataset::setUpdatingTable(const QString& table)
{
    table_ = table;
    tableColumnsCache_.clear();
}

void Dataset::setDesignSql(const QString& sql)
{
    designSql_ = sql;
    restoreDesignSql();
}

void Dataset::restoreDesignSql()
{
    lines_ = designSql_.isEmpty() ? QStringList() : designSql_.split(QLatin1Char('\n'));
}

// The text only takes effect at the next open, refresh or exec, as the rows shown stay until then.
void Dataset::setSql(const QStringList& lines)
{
    lines_ = lines;
}

void Dataset::clearSql()
{
    lines_.clear();
}

void Dataset::addSql(const QString& line)
{
    lines_.append(line);
}

QVariant& Dataset::param(const QString& name)
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    return params_[key.toLower()];
}

// --- running ---

void Dataset::ensureActive() const
{
    if (state_ == State::Inactive)
        throw DbError(QStringLiteral("%1: veri kümesi açık değil").arg(name_));
}

void Dataset::ensureBrowse(const char* action) const
{
    if (isEditing())
        throw DbError(QStringLiteral("%1: kayıt düzenlenirken %2 yapılamaz; önce kaydedin ya da vazgeçin")
                          .arg(name_, QString::fromUtf8(action)));
}

QSqlDatabase Dataset::openDatabase() const
{
    const QSqlDatabase db = database();
    if (!db.isValid())
        throw DbError(QStringLiteral("%1: '%2' bağlantısı tanımlı değil").arg(name_, connection_));
    if (!db.isOpen())
        throw DbError(QStringLiteral("%1: veritabanı bağlantısı açık değil").arg(name_));
    return db;
}

void Dataset::bindParams(QSqlQuery& q, const QString& sql) const
{
    for (const QString& holder : placeholderNames(sql)) {
        const auto it = params_.constFind(holder.toLower());
        // Unbound, Qt would send NULL without a word.
        if (it == params_.cend())
            throw DbError(QStringLiteral("%1: ':%2' parametresine değer verilmedi").arg(name_, holder));
        q.bindValue(QLatin1Char(':') + holder, bindable(*it));
    }
}

// Text without placeholders runs as it is, so QMYSQL can run several statements in one go;
// anything with values is prepared and bound.
QSqlQuery Dataset::run(const QString& sql, const QVariantList& positional) const
{
    ensureConnection();   // also opens again a connection whose reopen failed before
    QSqlQuery q(openDatabase());
    q.setForwardOnly(true);
    bool ok = false;
    if (positional.isEmpty() && placeholderNames(sql).isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = PreparedStatements::exec(q, openDatabase(), sql, [&](QSqlQuery& p) {
            if (positional.isEmpty())
                bindParams(p, sql);
            for (const QVariant& v : positional)
                p.addBindValue(bindable(v));
        });
    }
    if (!ok)
        throw statementError(q.lastError(), connection_);
    return q;
}

// With "SET ...; SELECT ..." the rows come in the first result that has columns.
QSqlQuery Dataset::runSelect()
{
    QSqlQuery q = run(sqlText());
    while (!q.isSelect()) {
        if (PreparedStatements::isKept(q) || !q.nextResult()) {
            if (q.lastError().isValid())
                throw statementError(q.lastError(), connection_);
            throw DbError(QStringLiteral("%1: sorgu kayıt döndürmedi").arg(name_));
        }
    }
    return q;
}

// Every row at once; the dataset changes only when all of them arrived.
void Dataset::fetch(QSqlQuery& q)
{
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QStringList names;
    QVector<QMetaType> types;
    QHash<QString, int> byName;
    for (int i = 0; i < n; ++i) {
        names << rec.fieldName(i);
        types << rec.field(i).metaType();
        if (!byName.contains(names.last().toLower()))   // joins: the first of two same names wins
            byName.insert(names.last().toLower(), i);
    }
    // The driver never gives an Amount, so only an all-text dataset has anything to convert; text and
    // Null (which keeps its type) stay as they came.
    QVector<Row> rows;
    if (q.size() > 0)
        rows.reserve(q.size());
    while (q.next()) {
        Row r;
        r.values.reserve(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (allText_ && !v.isNull() && v.metaType().id() != QMetaType::QString)
                v = QVariant(machineText(v));
            r.values.append(std::move(v));
        }
        rows.append(std::move(r));
    }
    if (q.lastError().isValid())
        throw statementError(q.lastError(), connection_);
    drainResults(q, connection_);
    emit aboutToResetRows();
    fieldNames_ = names;
    fieldTypes_ = types;
    fieldIndexByName_ = byName;
    rows_ = std::move(rows);
}

void Dataset::loadRows()
{
    QSqlQuery q = runSelect();
    try {
        fetch(q);
    } catch (const DbError&) {
        // A kept statement whose columns changed under it: read once more, prepared anew.
        if (!PreparedStatements::forget(q))
            throw;
        QSqlQuery again = runSelect();
        fetch(again);
    }
    tableColumnsCache_.clear();   // a reopen sees columns added since (schema upgrade)
}

void Dataset::open()
{
    ensureBrowse("yeniden açma");
    loadRows();
    standOnFirstRow();
}

bool Dataset::executeAsTyped(int* statementsRun)
{
    int run = 0;
    if (statementsRun)
        *statementsRun = 0;
    ensureBrowse("çalıştırma");
    close();
    ensureConnection();   // also opens again a connection whose reopen failed before
    QSqlQuery q(openDatabase());
    q.setForwardOnly(true);
    if (!q.exec(sqlText()))
        throw statementError(q.lastError(), connection_);
    // Each result is one statement the server has finished.
    if (statementsRun)
        *statementsRun = ++run;
    while (!q.isSelect()) {
        if (!q.nextResult()) {
            if (q.lastError().isValid())
                throw statementError(q.lastError(), connection_);
            return false;
        }
        if (statementsRun)
            *statementsRun = ++run;
    }
    fetch(q);
    tableColumnsCache_.clear();
    standOnFirstRow();
    return true;
}

void Dataset::standOnFirstRow()
{
    rebuildVisible();
    cur_ = visible_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.isEmpty();
    emit rowsReset();
    setState(State::Browse);
    emit afterScroll();
}

void Dataset::close()
{
    if (state_ == State::Inactive)
        return;
    emit aboutToResetRows();
    buffer_.clear();
    modified_.clear();
    rows_.clear();
    visible_.clear();
    fieldNames_.clear();
    fieldTypes_.clear();
    fieldIndexByName_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    emit rowsReset();
    setState(State::Inactive);
}

int Dataset::exec()
{
    const QString sql = sqlText();
    const auto runIt = [&] {
        QSqlQuery q = run(sql);
        return qMax(0, q.numRowsAffected()) + drainResults(q, connection_);
    };
    return isWriteStatement(sql) ? writeKnowingItsOutcome(database().connectionName(), runIt) : runIt();
}

void Dataset::refresh()
{
    ensureActive();
    ensureBrowse("yenileme");
    const int idField = idFieldIndex();
    const QVariant id = idField >= 0 ? currentStoredValue(idField) : QVariant();
    loadRows();
    rebuildVisible();
    const int newIdField = idFieldIndex();
    int target = visible_.isEmpty() ? -1 : 0;
    for (int v = 0; !id.isNull() && newIdField >= 0 && v < visible_.size(); ++v) {
        if (sameValue(rows_[visible_[v]].values[newIdField], id)) {
            target = v;
            break;
        }
    }
    cur_ = target;
    bof_ = target <= 0;
    eof_ = visible_.isEmpty();
    emit rowsReset();
    emit afterScroll();
}

void Dataset::reloadRow(const QVariant& id)
{
    ensureActive();
    ensureBrowse("yenileme");
    const int idField = idFieldIndex();
    const QString text = sqlText();
    if (idField < 0 || filter_ || text.contains(QLatin1Char(';'))) {
        refresh();
        return;
    }
    // The columns the dataset has, named, so the statement is kept for the next row (a till scan after scan).
    QStringList columns;
    for (const QString& f : std::as_const(fieldNames_))
        columns << QStringLiteral("bir_satir.") + identifier(f);
    const QString sql = QStringLiteral("select %1 from (%2) as bir_satir where bir_satir.%3 = :bir_satir_id")
                            .arg(columns.join(QStringLiteral(", ")), text, identifier(fieldNames_[idField]));
    ensureConnection();
    QSqlQuery q;
    const bool ok = PreparedStatements::exec(q, openDatabase(), sql, [&](QSqlQuery& p) {
        for (const QString& holder : placeholderNames(sql)) {
            if (holder == QLatin1String("bir_satir_id")) {
                p.bindValue(QStringLiteral(":bir_satir_id"), bindable(id));
                continue;
            }
            const auto it = params_.constFind(holder.toLower());
            if (it == params_.cend())
                throw DbError(QStringLiteral("%1: ':%2' parametresine değer verilmedi").arg(name_, holder));
            p.bindValue(QLatin1Char(':') + holder, bindable(*it));
        }
    }, true);
    if (!ok)
        throw statementError(q.lastError(), connection_);
    if (q.record().count() != fieldNames_.size()) {
        drainResults(q, connection_);
        refresh();
        return;
    }
    std::optional<Row> fresh;
    if (q.next()) {
        Row r;
        for (int i = 0; i < fieldNames_.size(); ++i) {
            QVariant v = q.value(i);
            if (allText_ && !v.isNull() && v.metaType().id() != QMetaType::QString)
                v = QVariant(machineText(v));
            r.values.append(std::move(v));
        }
        fresh = std::move(r);
    }
    if (q.lastError().isValid()) {
        if (PreparedStatements::forget(q)) {   // its columns changed under it: read everything again
            refresh();
            return;
        }
        throw statementError(q.lastError(), connection_);
    }
    drainResults(q, connection_);

    int visibleRow = -1;
    for (int v = 0; v < visible_.size(); ++v) {
        if (sameValue(rows_[visible_[v]].values[idField], id)) {
            visibleRow = v;
            break;
        }
    }
    if (!fresh && visibleRow < 0)
        return;   // neither there nor one of the dataset's rows
    if (fresh && visibleRow >= 0) {
        rows_[visible_[visibleRow]] = std::move(*fresh);
        emit rowChanged(visibleRow);
    } else if (fresh) {
        visibleRow = int(visible_.size());
        emit aboutToInsertRow(visibleRow);
        rows_.append(std::move(*fresh));
        visible_.append(int(rows_.size()) - 1);
        emit rowInserted(visibleRow);
    } else if (visibleRow >= 0) {
        emit aboutToRemoveRow(visibleRow);
        const int r = visible_[visibleRow];
        rows_.removeAt(r);
        visible_.removeAt(visibleRow);
        for (int& v : visible_)
            if (v > r)
                --v;
        emit rowRemoved(visibleRow);
        visibleRow = std::min(visibleRow, int(visible_.size()) - 1);
        cur_ = -2;   // so the scroll below is announced
    }
    bof_ = visibleRow <= 0;
    eof_ = visible_.isEmpty();
    setCurrent(visibleRow);
}

// --- navigation ---

int Dataset::recordCount() const
{
    return int(visible_.size());
}

int Dataset::currentRowIndex() const
{
    return cur_ >= 0 && cur_ < visible_.size() ? visible_[cur_] : -1;
}

QVariant Dataset::currentStoredValue(int fieldIndex) const
{
    const int r = currentRowIndex();
    return r < 0 ? QVariant() : rows_[r].values.value(fieldIndex);
}

void Dataset::setCurrent(int visibleRow, bool emitScroll)
{
    const bool moved = visibleRow != cur_;
    cur_ = visibleRow;
    if (moved && emitScroll)
        emit afterScroll();
}

void Dataset::first()
{
    ensureActive();
    ensureBrowse("başka kayda geçiş");
    bof_ = true;
    eof_ = visible_.isEmpty();
    setCurrent(visible_.isEmpty() ? -1 : 0);
}

// next() on the last row sets eof and stays there, so "while (!eof()) { ...; next(); }" ends;
// prior() on the first row sets bof.
void Dataset::next()
{
    ensureActive();
    ensureBrowse("başka kayda geçiş");
    if (eof_)
        return;
    bof_ = false;
    if (cur_ + 1 < visible_.size())
        setCurrent(cur_ + 1);
    else
        eof_ = true;
}

void Dataset::prior()
{
    ensureActive();
    ensureBrowse("başka kayda geçiş");
    if (bof_)
        return;
    eof_ = false;
    if (cur_ > 0)
        setCurrent(cur_ - 1);
    else
        bof_ = true;
}

void Dataset::last()
{
    ensureActive();
    ensureBrowse("başka kayda geçiş");
    eof_ = true;
    bof_ = visible_.isEmpty();
    setCurrent(int(visible_.size()) - 1);
}

void Dataset::moveTo(int visibleRow)
{
    if (visibleRow == cur_)   // grids re-select the row being edited
        return;
    ensureActive();
    ensureBrowse("başka kayda geçiş");
    if (visible_.isEmpty())
        return;
    eof_ = bof_ = false;
    setCurrent(qBound(0, visibleRow, int(visible_.size()) - 1));
}

bool Dataset::locate(const QString& field, const QVariant& value)
{
    ensureActive();
    ensureBrowse("arama");
    const int f = fieldIndex(field);
    if (f < 0)
        throw unknownField(name_, field);
    for (int v = 0; v < visible_.size(); ++v) {
        if (sameValue(rows_[visible_[v]].values[f], value)) {
            eof_ = bof_ = false;
            setCurrent(v);
            return true;
        }
    }
    return false;
}

void Dataset::rebuildVisible()
{
    visible_.clear();
    visible_.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        if (!filter_ || filter_(*this, i))
            visible_.append(i);
}

// The filter is applied when set; a row posted afterwards stays in view until it is set again.
void Dataset::setFilter(RowFilter filter)
{
    ensureBrowse("süzme");
    filter_ = std::move(filter);
    if (state_ == State::Inactive)
        return;
    emit aboutToResetRows();
    rebuildVisible();
    cur_ = visible_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.isEmpty();
    emit rowsReset();
    emit afterScroll();
}

QVariant Dataset::rawValue(int row, int fieldIndex) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].values.value(fieldIndex) : QVariant();
}

// --- fields ---

int Dataset::fieldIndex(const QString& name) const
{
    return fieldIndexByName_.value(name.toLower(), -1);
}

QMetaType Dataset::fieldType(int fieldIndex) const
{
    return fieldTypes_.value(fieldIndex);
}

Field Dataset::field(const QString& name)
{
    ensureActive();
    const int i = fieldIndex(name);
    if (i < 0)
        throw unknownField(name_, name);
    return Field(this, i);
}

QVariant Dataset::value(const QString& name) const
{
    ensureActive();
    const int i = fieldIndex(name);
    if (i < 0)
        throw unknownField(name_, name);
    return fieldValue(i);
}

void Dataset::setValue(const QString& name, const QVariant& v)
{
    field(name).setValue(v);
}

QVariant Dataset::valueAt(int visibleRow, int fieldIndex) const
{
    if (visibleRow < 0 || visibleRow >= visible_.size())
        return {};
    if (state_ == State::Edit && visibleRow == cur_)
        return buffer_.value(fieldIndex);
    return rows_[visible_[visibleRow]].values.value(fieldIndex);
}

QStringList Dataset::columnTexts(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw unknownField(name_, name);
    QStringList texts;
    texts.reserve(visible_.size());
    for (int row = 0; row < visible_.size(); ++row)
        texts << valueAt(row, index).toString();
    return texts;
}

QVariant Dataset::fieldValue(int fieldIndex) const
{
    ensureActive();
    return isEditing() ? buffer_.value(fieldIndex) : currentStoredValue(fieldIndex);
}

void Dataset::setFieldValue(int fieldIndex, const QVariant& v)
{
    if (!isEditing())
        throw DbError(QStringLiteral("%1: kayıt düzenleme ya da ekleme modunda değil").arg(name_));
    buffer_[fieldIndex] = convertValue(v);
    modified_[fieldIndex] = true;
    emit fieldChanged(fieldIndex);
}

// Amounts are kept as their exact text, like DECIMAL values read from the server.
QVariant Dataset::convertValue(const QVariant& v) const
{
    if (v.isNull())
        return v;
    if (allText_ || isAmount(v))
        return QVariant(machineText(v));
    return v;
}

int Dataset::idFieldIndex() const
{
    return fieldIndex(QStringLiteral("id"));
}

bool Dataset::isModified(const QString& field) const
{
    const int i = fieldIndex(field);
    return isEditing() && i >= 0 && modified_.value(i);
}

// --- editing ---

void Dataset::setState(State s)
{
    if (s == state_)
        return;
    state_ = s;
    emit stateChanged();
}

void Dataset::edit()
{
    ensureActive();
    if (isEditing())
        return;
    // Editing an empty dataset starts a new row: screens edit one-row tables that may still be empty.
    if (visible_.isEmpty()) {
        insert();
        return;
    }
    if (beforeEdit_)
        beforeEdit_(*this);
    buffer_ = rows_[currentRowIndex()].values;
    modified_.fill(false, fieldCount());
    setState(State::Edit);
}

void Dataset::insert()
{
    ensureActive();
    ensureBrowse("yeni kayıt ekleme");
    if (beforeInsert_)
        beforeInsert_(*this);
    buffer_ = QVector<QVariant>(fieldCount());
    modified_.fill(false, fieldCount());
    setState(State::Insert);
}

void Dataset::leaveEdit()
{
    buffer_.clear();
    modified_.clear();
    setState(State::Browse);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool wasEdit = state_ == State::Edit;
    leaveEdit();
    if (wasEdit && cur_ >= 0)
        emit rowChanged(cur_);   // the stored values show again
}

QStringList Dataset::tableColumns() const
{
    if (tableColumnsCache_.isEmpty()) {
        ensureConnection();
        const QSqlRecord rec = openDatabase().record(table_);
        if (rec.isEmpty())
            throw DbError(QStringLiteral("%1: '%2' tablosu bulunamadı").arg(name_, table_));
        for (int i = 0; i < rec.count(); ++i)
            tableColumnsCache_ << rec.fieldName(i);
    }
    return tableColumnsCache_;
}

// Only what was set and belongs to the updating table: alias and joined columns stay out, and
// columns nobody touched are never written over someone else's change.
QVector<Dataset::ColumnWrite> Dataset::columnsToWrite() const
{
    QHash<QString, QString> columns;
    for (const QString& c : tableColumns())
        columns.insert(c.toLower(), c);
    QVector<ColumnWrite> writes;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!modified_.value(i) || fieldIndex(fieldNames_[i]) != i)
            continue;
        const auto it = columns.constFind(fieldNames_[i].toLower());
        if (it != columns.cend())
            writes.append({*it, i});
    }
    return writes;
}

QString Dataset::identifier(const QString& name, bool table) const
{
    return openDatabase().driver()->escapeIdentifier(name, table ? QSqlDriver::TableName : QSqlDriver::FieldName);
}

void Dataset::post()
{
    if (!isEditing())
        throw DbError(QStringLiteral("%1: kayıt düzenleme ya da ekleme modunda değil").arg(name_));
    if (table_.isEmpty())
        throw DbError(QStringLiteral("%1: güncellenecek tablo tanımlı değil").arg(name_));
    flushEditors();
    QVariant newId;
    bool written = false;
    const PostWrite write = [&] {
        // The hook may set fields or refuse by throwing; a refusal leaves the row in edit, values kept.
        if (beforePost_)
            beforePost_(*this);
        checkWrites(columnsToWrite());
        writeKnowingItsOutcome(database().connectionName(), [&] {
            if (state_ == State::Insert)
                newId = insertRow();   // read before the commit: the driver reads the last id of the session
            else if (state_ == State::Edit)
                updateRow();
            return true;
        });
        written = true;
    };
    if (aroundPost_)
        aroundPost_(write);
    else
        write();
    // The rows and the signals only once the wrapper's transaction has ended.
    if (!written)
        cancel();
    else if (state_ == State::Insert)
        insertPosted(newId);
    else if (state_ == State::Edit)
        updatePosted();
}

void Dataset::addEditorFlush(QObject* owner, std::function<void()> flush)
{
    editorFlushes_.removeIf([](const EditorFlush& f) { return f.owner.isNull(); });
    editorFlushes_.append({owner, std::move(flush)});
}

// A flush that refuses its text throws, and the post stops with the row in edit.
void Dataset::flushEditors()
{
    const QVector<EditorFlush> flushes = editorFlushes_;   // a flush may bind or drop editors
    for (const EditorFlush& f : flushes)
        if (f.owner)
            f.flush();
}

// What the strict session would refuse is refused here first, in Turkish and naming the box; an emptied
// number becomes Null (0 where the column takes no Null), as a cleared edit means.
void Dataset::checkWrites(const QVector<ColumnWrite>& writes)
{
    const QSqlDatabase db = database();
    for (const ColumnWrite& w : writes) {
        const auto limit = ColumnLimits::find(db, table_, w.column);
        if (!limit)
            continue;
        QVariant& v = buffer_[w.field];
        if (v.isNull())
            continue;
        const QString box = fieldCaption(fieldNames_[w.field]);
        if (limit->kind == ColumnLimit::Kind::Text) {
            if (!limit->fitsText(machineText(v)))
                throw DbError(ColumnLimits::tooLongMessage(box, *limit));
            continue;
        }
        if (!limit->isNumeric())
            continue;
        if (isText(v) && v.toString().trimmed().isEmpty()) {
            v = limit->nullable ? QVariant() : QVariant(0);
            continue;
        }
        const int type = v.metaType().id();
        if (type == QMetaType::Bool)
            continue;
        std::optional<Amount> amount;
        try {
            amount = type == QMetaType::Double || type == QMetaType::Float
                ? Amount::fromDouble(v.toDouble())
                : Amount::fromVariant(isText(v) ? QVariant(v.toString().trimmed()) : v);
        } catch (const std::out_of_range&) {
            throw DbError(ColumnLimits::outOfRangeMessage(box, *limit));
        } catch (const std::exception&) {
            if (limit->kind == ColumnLimit::Kind::Float)
                continue;   // the server reads what an Amount cannot
            static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+(\\.\\d*)?$"));
            if (digits.match(v.toString().trimmed()).hasMatch())
                throw DbError(ColumnLimits::outOfRangeMessage(box, *limit));   // more digits than an Amount holds
            throw DbError(limit->kind == ColumnLimit::Kind::Integer ? InputRefusal::wholeNumber(box)
                                                                    : InputRefusal::quantity(box));
        }
        if (limit->kind == ColumnLimit::Kind::Integer && amount->rounded(0) != *amount)
            throw DbError(InputRefusal::wholeNumber(box));
        if (!limit->fits(*amount))
            throw DbError(ColumnLimits::outOfRangeMessage(box, *limit));
    }
}

void Dataset::setFieldCaption(const QString& field, const QString& caption)
{
    captions_.insert(field.toLower(), caption);
}

QString Dataset::fieldCaption(const QString& field) const
{
    return captions_.value(field.toLower(), field);
}

void Dataset::updateRow()
{
    const QVector<ColumnWrite> writes = columnsToWrite();
    if (writes.isEmpty())
        return;
    const int idField = idFieldIndex();
    const QVariant id = idField >= 0 ? currentStoredValue(idField) : QVariant();
    if (id.isNull())
        throw DbError(QStringLiteral("%1: kaydın id değeri yok; kayıt güncellenemez").arg(name_));
    QStringList sets;
    QVariantList values;
    for (const ColumnWrite& w : writes) {
        sets << identifier(w.column) + QStringLiteral("=?");
        values << buffer_[w.field];
    }
    values << id;
    run(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
            .arg(identifier(table_, true), sets.join(QStringLiteral(", ")), identifier(QStringLiteral("id"))),
        values);
}

void Dataset::updatePosted()
{
    rows_[currentRowIndex()].values = buffer_;
    leaveEdit();
    emit rowChanged(cur_);
}

QVariant Dataset::insertRow()
{
    const QVector<ColumnWrite> writes = columnsToWrite();
    QStringList columns, marks;
    QVariantList values;
    for (const ColumnWrite& w : writes) {
        columns << identifier(w.column);
        marks << QStringLiteral("?");
        values << buffer_[w.field];
    }
    const QString table = identifier(table_, true);
    QString sql;
    if (!writes.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    else if (database().driverName() == QLatin1String("QSQLITE"))
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    else
        sql = QStringLiteral("INSERT INTO %1 () VALUES ()").arg(table);
    return run(sql, values).lastInsertId();
}

void Dataset::insertPosted(const QVariant& newId)
{
    const int idField = idFieldIndex();
    if (idField >= 0 && !modified_[idField] && newId.isValid() && !newId.isNull())
        buffer_[idField] = convertValue(QVariant(newId.toLongLong()));
    Row written{buffer_};
    leaveEdit();
    const int row = int(visible_.size());
    emit aboutToInsertRow(row);
    rows_.append(std::move(written));
    visible_.append(int(rows_.size()) - 1);
    emit rowInserted(row);
    eof_ = bof_ = false;
    setCurrent(row);
}

void Dataset::remove()
{
    ensureActive();
    if (state_ == State::Insert) {   // the new row was never written
        cancel();
        return;
    }
    if (visible_.isEmpty())
        throw DbError(QStringLiteral("%1: silinecek kayıt yok").arg(name_));
    if (table_.isEmpty())
        throw DbError(QStringLiteral("%1: güncellenecek tablo tanımlı değil").arg(name_));
    const int idField = idFieldIndex();
    const QVariant id = idField >= 0 ? currentStoredValue(idField) : QVariant();
    if (id.isNull())
        throw DbError(QStringLiteral("%1: kaydın id değeri yok; kayıt silinemez").arg(name_));
    if (beforeDelete_)
        beforeDelete_(*this);
    writeKnowingItsOutcome(database().connectionName(), [&] {
        run(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(identifier(table_, true), identifier(QStringLiteral("id"))), {id});
        return true;
    });

    if (isEditing())
        leaveEdit();   // the row being edited is gone
    const int v = cur_;
    const int r = visible_[v];
    emit aboutToRemoveRow(v);
    rows_.removeAt(r);
    visible_.removeAt(v);
    for (int& i : visible_)
        if (i > r)
            --i;
    // Stand on the next row; past the last one, on the new last row with eof set, so a
    // "while not eof: delete or next" loop ends.
    eof_ = visible_.isEmpty() || v >= visible_.size();
    bof_ = visible_.isEmpty();
    cur_ = visible_.isEmpty() ? -1 : qMin(v, int(visible_.size()) - 1);
    emit rowRemoved(v);
    emit afterScroll();
}

Dataset& Dataset::reopen(const QStringList& lines, const QVariantMap& params)
{
    close();
    clearParams();
    setSql(lines);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        param(it.key()) = it.value();
    open();
    return *this;
}
