#include "platform/datasetmodel.h"

#include "platform/amount.h"
#include "platform/dataset.h"
#include "platform/guarded.h"
#include "platform/inputrefusal.h"
#include "platform/turkishformats.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <optional>
#include <stdexcept>

namespace {
const QLocale& turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

struct NumberFormat {
    bool grouping = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Digit places of the whole part, ending in "0"s, with an optional grouping comma; after a point the
// "0" decimals, then the "#" ones. Amounts hold four decimals, so a format cannot ask for more.
std::optional<NumberFormat> parseNumberFormat(const QString& format)
{
    static const QRegularExpression re(QStringLiteral("^([#,]*0+)(?:\\.(0*)(#*))?$"));
    const QRegularExpressionMatch m = re.match(format);
    if (!m.hasMatch())
        return std::nullopt;
    NumberFormat f;
    f.grouping = m.captured(1).contains(QLatin1Char(','));
    f.minDecimals = int(m.capturedLength(2));
    f.maxDecimals = f.minDecimals + int(m.capturedLength(3));
    if ((format.contains(QLatin1Char('.')) && f.maxDecimals == 0) || f.maxDecimals > 4)
        return std::nullopt;
    return f;
}

// Every cell asks for its column's format: parsed once per format, as measuring a long list's number
// columns reads every cell.
template <typename T>
std::optional<T> parsedOnce(const QString& format, std::optional<T> (*parse)(const QString&))
{
    thread_local QHash<QString, std::optional<T>> parsed;
    auto it = parsed.constFind(format);
    if (it == parsed.cend())
        it = parsed.insert(format, parse(format));
    return *it;
}

std::optional<NumberFormat> numberFormat(const QString& format)
{
    return parsedOnce(format, &parseNumberFormat);
}

// "0=Ödenmedi;1=Ödendi": each stored code with the word a user reads for it.
using Words = QVector<QPair<QString, QString>>;
std::optional<Words> parseWordsFormat(const QString& format)
{
    static const QRegularExpression re(QStringLiteral("^[^=;]*=[^=;]+(?:;[^=;]*=[^=;]+)*$"));
    if (!re.match(format).hasMatch())
        return std::nullopt;
    Words words;
    for (const QString& pair : format.split(QLatin1Char(';'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        words.append({pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed()});
    }
    return words;
}

std::optional<Words> wordsFormat(const QString& format)
{
    return parsedOnce(format, &parseWordsFormat);
}

// A stored code matches its key as a number when both are numbers ("1" and "1.0000"), else as text.
bool isCode(const QString& stored, const QString& code)
{
    const auto a = Amount::tryParseSql(stored), b = Amount::tryParseSql(code);
    return a && b ? *a == *b : stored == code;
}

// Asked by every date cell, for its text and its alignment: matched once per format.
bool isDateFormat(const QString& format)
{
    static const QRegularExpression re(QStringLiteral("^(?=.*[dMyHhms])[dMyHhmsz .:/-]+$"));
    thread_local QHash<QString, bool> matched;
    auto it = matched.constFind(format);
    if (it == matched.cend())
        it = matched.insert(format, re.match(format).hasMatch());
    return *it;
}

bool hasTime(const QString& format)
{
    return format.contains(QLatin1Char('H')) || format.contains(QLatin1Char('h'))
        || format.contains(QLatin1Char('m')) || format.contains(QLatin1Char('s'));
}

// Dates arrive as QDate/QDateTime, or as text when a dataset delivers every field as text.
QDateTime toDateTime(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString text = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QString displayNumber(const QVariant& v, const NumberFormat& f)
{
    try {
        return TurkishFormat::number(Amount::fromVariant(v), f.maxDecimals, f.minDecimals, f.grouping);
    } catch (const std::exception&) {
        return v.toString();   // not a number: show what is there rather than nothing
    }
}

QString displayDate(const QVariant& v, const QString& format)
{
    const QDateTime dt = toDateTime(v);
    return dt.isValid() ? turkish().toString(dt, format) : v.toString();
}
}

GridColumn GridColumn::fromText(const QString& columnText)
{
    const QStringList parts = columnText.split(QLatin1Char('|'));
    GridColumn c;
    c.field = parts.value(0).trimmed();
    c.title = parts.size() > 1 ? parts.at(1) : c.field;
    c.format = parts.value(2).trimmed();
    return c;
}

QVector<GridColumn> GridColumn::fromTexts(const QStringList& texts)
{
    QVector<GridColumn> columns;
    for (const QString& columnText : texts)
        columns.append(fromText(columnText));
    return columns;
}

GridColumn::Kind GridColumn::kind() const
{
    if (format.isEmpty())
        return Kind::Text;
    if (numberFormat(format))
        return Kind::Number;
    if (wordsFormat(format))
        return Kind::Words;
    return isDateFormat(format) ? Kind::Date : Kind::Unknown;
}

QString GridColumn::display(const QVariant& value) const
{
    if (value.isNull())
        return {};
    if (const auto number = numberFormat(format))
        return displayNumber(value, *number);
    if (isDate())
        return displayDate(value, format);
    if (const auto words = wordsFormat(format)) {
        const QString stored = value.toString().trimmed();
        for (const auto& [code, word] : *words)
            if (isCode(stored, code))
                return word;
    }
    return value.toString();
}

QVariant GridColumn::valueFromText(const QString& text) const
{
    const QString t = text.trimmed();
    if (const auto number = numberFormat(format)) {
        if (t.isEmpty())
            return {};
        const std::optional<Amount> typed = Amount::tryParseTurkish(t);
        if (!typed)   // two fixed decimals mark an amount; other formats count or measure
            throw std::invalid_argument((number->minDecimals == 2 ? InputRefusal::amount(title) : InputRefusal::quantity(title)).toStdString());
        return typed->toSql();
    }
    if (const auto words = wordsFormat(format)) {
        QStringList offered;
        for (const auto& [code, word] : *words) {
            if (t.compare(word, Qt::CaseInsensitive) == 0 || t == code)
                return code;
            offered << word;
        }
        throw std::invalid_argument(QStringLiteral("\"%1\" alanına şunlardan birini yazınız: %2.")
                                        .arg(title, offered.join(QStringLiteral(", "))).toStdString());
    }
    if (!isDate())
        return text;
    if (t.isEmpty())
        return {};
    // The program's own short date also takes one-digit days and months ("5.3.2024").
    const QDateTime dt = format == QLatin1String("dd.MM.yyyy") ? TurkishFormat::parseShortDate(t).startOfDay()
                                                               : QDateTime::fromString(t, format);
    if (!dt.isValid())
        throw std::invalid_argument(InputRefusal::date(title).toStdString());
    return hasTime(format) ? QVariant(dt) : QVariant(dt.date());
}

DatasetModel::DatasetModel(Dataset* dataset, const QStringList& columnTexts, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(GridColumn::fromTexts(columnTexts))
{
    connectDataset();
}

void DatasetModel::connectDataset()
{
    if (!dataset_)
        return;
    // The dataset announces each change of its rows before making it, as views expect of a model.
    connect(dataset_, &Dataset::aboutToResetRows, this, [this] {
        fieldIndexes_.clear();
        if (!resetting_)
            beginResetModel();
        resetting_ = true;
    });
    connect(dataset_, &Dataset::rowsReset, this, [this] {
        fieldIndexes_.clear();
        if (!resetting_)
            beginResetModel();
        resetting_ = false;
        shownCurrentRow_ = -1;
        phantom_ = insertRowShown_ && dataset_->state() == Dataset::State::Insert;
        endResetModel();
    });
    connect(dataset_, &Dataset::rowChanged, this, &DatasetModel::refreshRow);
    connect(dataset_, &Dataset::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataset_, &Dataset::rowInserted, this, [this] { endInsertRows(); });
    connect(dataset_, &Dataset::aboutToRemoveRow, this, [this](int row) {
        beginRemoveRows({}, row, row);
        shownCurrentRow_ = -1;
    });
    connect(dataset_, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
    connect(dataset_, &Dataset::afterScroll, this, &DatasetModel::refreshCurrentRow);
    connect(dataset_, &Dataset::stateChanged, this, &DatasetModel::followInsert);
    connect(dataset_, &Dataset::stateChanged, this, &DatasetModel::refreshCurrentRow);
    connect(dataset_, &Dataset::fieldChanged, this, &DatasetModel::refreshCurrentRow);
    connect(dataset_, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

QStringList DatasetModel::missingFields() const
{
    QStringList missing;
    if (!dataset_ || !dataset_->isOpen())
        return missing;
    for (const GridColumn& c : columns_)
        if (!dataset_->hasField(c.field))
            missing << c.field;
    return missing;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // Not asked whether the dataset is open: an opening announces its rows before it counts as open, and
    // views and the column sizer count them when that reset ends. A closed dataset holds no rows.
    if (parent.isValid() || !dataset_)
        return 0;
    return dataset_->recordCount() + (phantom_ ? 1 : 0);
}

void DatasetModel::setInsertRowShown(bool on)
{
    insertRowShown_ = on;
    followInsert();
}

// The dataset leaves Insert before it appends the posted row, so the typed row goes first and the
// stored one is announced after it.
void DatasetModel::followInsert()
{
    const bool want = insertRowShown_ && dataset_ && dataset_->isOpen() && dataset_->state() == Dataset::State::Insert;
    if (want == phantom_ || resetting_)
        return;
    const int row = dataset_ ? dataset_->recordCount() : 0;
    if (want) {
        beginInsertRows({}, row, row);
        phantom_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        phantom_ = false;
        endRemoveRows();
    }
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// Kept per column until the dataset's fields may change (a reset), as every cell asks for it.
int DatasetModel::fieldIndexOf(int column) const
{
    if (!dataset_)
        return -1;
    if (fieldIndexes_.size() != columns_.size()) {
        fieldIndexes_.resize(columns_.size());
        for (int c = 0; c < columns_.size(); ++c)
            fieldIndexes_[c] = dataset_->fieldIndex(columns_.at(c).field);
    }
    return fieldIndexes_.at(column);
}

bool DatasetModel::showsEditBuffer(int row) const
{
    return dataset_ && dataset_->state() == Dataset::State::Edit && row == dataset_->recNo();
}

QVariant DatasetModel::cellValue(int row, int column) const
{
    const int field = fieldIndexOf(column);
    if (field < 0)
        return {};
    if (showsEditBuffer(row) || isInsertRow(row))
        return dataset_->value(columns_.at(column).field);
    return dataset_->valueAt(row, field);
}

void DatasetModel::setCellHook(CellHook hook)
{
    cellHook_ = std::move(hook);
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (cellHook_) {
        const QVariant own = cellHook_(index, role);
        if (own.isValid())
            return own;
    }
    const GridColumn& c = columns_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return c.display(cellValue(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return c.isNumeric() ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ToolTipRole: {
        // Rows keep one line, so a long text is cut in the cell and shown whole here.
        const QString shown = data(index, Qt::DisplayRole).toString();
        return shown.isEmpty() ? QVariant() : QVariant(shown);
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return columns_.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && fieldIndexOf(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the current row can be edited: the grid moves the dataset (posting) before a row is typed into.
    const bool typedRow = isInsertRow(index.row());
    if (role != Qt::EditRole || !index.isValid() || fieldIndexOf(index.column()) < 0
        || (!typedRow && (index.row() != dataset_->recNo() || dataset_->state() == Dataset::State::Insert)))
        return false;
    if (!runGuarded([&] { writeCell(index.column(), value); }))
        return false;
    refreshRow(index.row());
    return true;
}

void DatasetModel::writeCell(int column, const QVariant& typed)
{
    const GridColumn& c = columns_.at(column);
    const QVariant value = typed.metaType().id() == QMetaType::QString ? c.valueFromText(typed.toString()) : typed;
    if (!dataset_->isEditing())
        dataset_->edit();
    dataset_->setValue(c.field, value);
}

void DatasetModel::refreshRow(int row)
{
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Entering or leaving edit swaps the current row between stored values and the edit buffer.
void DatasetModel::refreshCurrentRow()
{
    const int previous = shownCurrentRow_;
    const int current = dataset_ ? dataset_->recNo() : -1;
    shownCurrentRow_ = showsEditBuffer(current) ? current : -1;
    if (previous != current)
        refreshRow(previous);
    refreshRow(current);
    if (phantom_)
        refreshRow(dataset_->recordCount());
}
