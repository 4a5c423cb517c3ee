/*
 * Opens an Excel workbook of either kind behind the WorkbookReader interface, the kind chosen by
 * the file's first bytes in open(). For .xlsx, a minizip-backed Zip class hands out the parts: the
 * constructor reads the sheet list, the shared strings and the cell styles once, and selectSheet
 * then parses one sheet's XML into a hash of non-empty cells keyed by row and column, turning
 * date-styled numbers into QDate or QDateTime. For .xls, FreeXL keeps the file open and cell()
 * asks it for each value on demand. Both selectSheet implementations reset and recompute lastRow_
 * and lastColumn_, so these describe only the selected sheet.
 */
#include "platform/workbookreader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>
#include <freexl.h>
#include <minizip/unzip.h>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Every read failure after the file has opened reports this one message, with the path in native
// separators.
QString cannotRead(const QString& path)
{
    return QStringLiteral("Excel dosyası okunamadı: %1").arg(QDir::toNativeSeparators(path));
}

// A day number of the 1900 date system (or 1904) with its fraction of a day.
QVariant serialDate(double serial, bool base1904)
{
    // Day 0 is 30 December 1899 in the 1900 system and 1 January 1904 in the 1904 one.
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // floor keeps the fraction in [0, 1) also for negative serials: -0.25 gives day -1 at 18:00.
    const double days = std::floor(serial);
    // The fraction is rounded to whole milliseconds: 45000.5 gives 43200000 ms, so noon on day
    // 45000.
    const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    const QDate d = base.addDays(qint64(days));
    // A serial with no time of day comes back as a plain QDate rather than a midnight QDateTime.
    if (ms == 0)
        return d;
    return QDateTime(d, QTime(0, 0)).addMSecs(ms);
}

// Whether a number format shows a date or time: day, month, year, hour or second letters outside quoted
// text, escapes and [colour] brackets.
bool isDateFormat(const QString& code)
{
    // Walks the code once, tracking whether it is inside quoted text or a [...] bracket:
    // "[Red]0.00" and "0 \"days\"" give false, "dd.mm.yyyy" gives true at its first d, and
    // "[h]:mm" gives true through its m.
    bool quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (bracket) {
            bracket = c != QLatin1Char(']');
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (QStringLiteral("dmyhsDMYHS").contains(c))
            return true;
    }
    return false;
}

// --- .xlsx -------------------------------------------------------------------------------------------

class Zip {
public:
    // unzOpen64 yields null when the file cannot be opened as a zip; ok() reports that, and the
    // destructor closes only an opened archive.
    explicit Zip(const QString& path) : path_(path), zip_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Zip()
    {
        if (zip_)
            unzClose(zip_);
    }
    bool ok() const { return zip_ != nullptr; }

    // An entry's bytes; nothing when the workbook has no such part.
    std::optional<QByteArray> read(const QString& name) const
    {
        // Case sensitivity 2 asks minizip for a case-insensitive match on the entry name.
        if (unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK)
            return std::nullopt;
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            fail(cannotRead(path_));
        QByteArray out;
        // Reads in 64 KiB chunks; unzReadCurrentFile returns 0 at the end and a negative code on a
        // damaged entry, which raises, as does a failed close of the entry.
        char buf[65536];
        int n;
        while ((n = unzReadCurrentFile(zip_, buf, sizeof buf)) > 0)
            out.append(buf, n);
        const int closed = unzCloseCurrentFile(zip_);
        if (n < 0 || closed != UNZ_OK)
            fail(cannotRead(path_));
        return out;
    }

private:
    QString path_;
    unzFile zip_;
};

// Splits a cell reference into column letters and row digits: "AB7" gives column 1 × 26 + 2 = 28
// and row 7; letters are taken case-insensitively.
int columnNumber(QStringView ref, int* row)
{
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    *row = ref.mid(i).toInt();
    return col;
}

class XlsxReader : public WorkbookReader {
public:
    explicit XlsxReader(const QString& path) : path_(path), zip_(path)
    {
        if (!zip_.ok())
            fail(cannotRead(path));
        // The three parts are read once per file in this order; readWorkbook raises when the
        // relationship or workbook part is missing, while shared strings and styles are optional.
        readWorkbook();
        readSharedStrings();
        readStyles();
    }

    int sheetCount() const override { return int(sheets_.size()); }

    void selectSheet(int number) override
    {
        // Sheet numbers count from 1 and index the part names gathered by readWorkbook in workbook
        // order.
        if (number < 1 || number > sheets_.size())
            fail(QStringLiteral("Excel dosyasında %1 numaralı sayfa yok (%2 sayfa var).").arg(number).arg(sheets_.size()));
        // Starts from empty so cells never carry over from a previously selected sheet.
        cells_.clear();
        lastRow_ = lastColumn_ = 0;
        const auto bytes = zip_.read(sheets_[number - 1]);
        if (!bytes)
            fail(cannotRead(path_));
        QXmlStreamReader x(*bytes);
        // row and col follow the r attributes when present; a row without one continues from the
        // previous row plus one, and a cell without one takes the column after the previous cell,
        // starting at 1 in each row.
        int row = 0, col = 0, nextCol = 1;
        QString type, value, inlineText;
        int style = 0;
        bool inValue = false, inInline = false, hasValue = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                if (n == QLatin1String("row")) {
                    const auto r = x.attributes().value(QLatin1String("r"));
                    row = r.isEmpty() ? row + 1 : r.toInt();
                    nextCol = 1;
                } else if (n == QLatin1String("c")) {
                    const auto r = x.attributes().value(QLatin1String("r"));
                    int refRow = row;
                    // A cell's own reference sets the row too, so the cell is stored where its
                    // reference puts it.
                    col = r.isEmpty() ? nextCol : columnNumber(r, &refRow);
                    row = refRow;
                    nextCol = col + 1;
                    type = x.attributes().value(QLatin1String("t")).toString();
                    style = x.attributes().value(QLatin1String("s")).toInt();
                    value.clear();
                    inlineText.clear();
                    // hasValue stays false for a cell that only carries a style, so formatted
                    // empty cells never reach store() and do not extend the sheet.
                    hasValue = false;
                } else if (n == QLatin1String("v")) {
                    inValue = true;
                    hasValue = true;
                } else if (n == QLatin1String("is")) {
                    inInline = true;
                    hasValue = true;
                } else if (n == QLatin1String("rPh")) {
                    x.skipCurrentElement();
                } else if (n == QLatin1String("t") && inInline) {
                    // The runs of an inline string are concatenated, the text of nested elements
                    // included.
                    inlineText += x.readElementText(QXmlStreamReader::IncludeChildElements);
                }
            } else if (x.isCharacters() && inValue) {
                // The value may arrive in several character events, so it is appended.
                value += x.text();
            } else if (x.isEndElement()) {
                const auto n = x.name();
                if (n == QLatin1String("v"))
                    inValue = false;
                else if (n == QLatin1String("is"))
                    inInline = false;
                else if (n == QLatin1String("c") && hasValue)
                    store(row, col, type == QLatin1String("inlineStr") ? inlineText : value, type, style);
            }
        }
        // A malformed sheet raises after parsing, with the cells read so far already stored.
        if (x.hasError())
            fail(cannotRead(path_));
    }

    QVariant cell(int row, int column) const override { return cells_.value(key(row, column)); }

private:
    // The row fills the high 32 bits and the column the low 32, so (2, 3) and (3, 2) never share a
    // key.
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    // Converts raw text by its t attribute: a shared-string index (one past the list yields null
    // and is dropped), literal text for inline, formula and error strings, 0 or 1 as a double for
    // booleans, ISO text for d, and otherwise a number that raises when it does not parse. Numbers
    // whose style is in dateStyles_ go through serialDate with the workbook's date system; null
    // results and empty text are not stored, so the extents grow only for cells that hold
    // something.
    void store(int row, int col, const QString& raw, const QString& type, int style)
    {
        QVariant v;
        if (type == QLatin1String("s")) {
            v = shared_.value(raw.toInt());
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str") || type == QLatin1String("e")) {
            v = raw;
        } else if (type == QLatin1String("b")) {
            v = raw.toDouble();
        } else if (type == QLatin1String("d")) {
            const QDateTime dt = QDateTime::fromString(raw, Qt::ISODate);
            // A midnight time is dropped, leaving a QDate.
            v = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        } else {
            bool ok = false;
            const double d = raw.toDouble(&ok);
            if (!ok)
                fail(cannotRead(path_));
            v = dateStyles_.contains(style) ? serialDate(d, date1904_) : QVariant(d);
        }
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            return;
        cells_.insert(key(row, col), v);
        lastRow_ = std::max(lastRow_, row);
        lastColumn_ = std::max(lastColumn_, col);
    }

    // A missing required part raises; a missing optional one reads as empty bytes, which the XML
    // loops below treat as a document without elements.
    QByteArray part(const QString& name, bool required)
    {
        const auto b = zip_.read(name);
        if (!b && required)
            fail(cannotRead(path_));
        return b.value_or(QByteArray());
    }

    void readWorkbook()
    {
        // Maps each relationship Id to the path of its part inside the zip.
        QHash<QString, QString> targets;
        QXmlStreamReader rels(part(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")) {
                QString t = rels.attributes().value(QLatin1String("Target")).toString();
                // Relative targets resolve against xl/: "worksheets/sheet1.xml" becomes
                // "xl/worksheets/sheet1.xml", and an absolute "/xl/worksheets/sheet1.xml" loses
                // its leading slash.
                t = t.startsWith(QLatin1Char('/')) ? t.mid(1) : QStringLiteral("xl/") + t;
                targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), t);
            }
        }
        QXmlStreamReader wb(part(QStringLiteral("xl/workbook.xml"), true));
        while (!wb.atEnd()) {
            wb.readNext();
            if (!wb.isStartElement())
                continue;
            if (wb.name() == QLatin1String("workbookPr")) {
                const auto v = wb.attributes().value(QLatin1String("date1904"));
                // Only "1" or "true" select the 1904 system; any other value, or no workbookPr,
                // keeps 1900.
                date1904_ = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (wb.name() == QLatin1String("sheet")) {
                // The relationship attribute is matched by its local name id, whatever namespace
                // prefix it carries; sheets are appended in the order the workbook lists them, and
                // an id without a relationship yields an empty part name.
                for (const QXmlStreamAttribute& a : wb.attributes())
                    if (a.name() == QLatin1String("id"))
                        sheets_ << targets.value(a.value().toString());
            }
        }
        // A workbook listing no sheets raises here, so sheetCount() is at least 1 afterwards.
        if (wb.hasError() || sheets_.isEmpty())
            fail(cannotRead(path_));
    }

    void readSharedStrings()
    {
        // Index i of shared_ is the i-th si element, as s cells number them; the rich-text runs of
        // one si are joined.
        QXmlStreamReader x(part(QStringLiteral("xl/sharedStrings.xml"), false));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("si")) {
                    inSi = true;
                    current.clear();
                } else if (x.name() == QLatin1String("rPh")) {
                    x.skipCurrentElement();
                } else if (x.name() == QLatin1String("t") && inSi) {
                    current += x.readElementText();
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared_ << current;
                inSi = false;
            }
        }
    }

    void readStyles()
    {
        // Built-in number format ids treated as dates; a custom numFmt with the same id overrides
        // this list.
        static const QSet<int> builtInDates{14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 30, 36, 45, 46, 47, 50, 57};
        QHash<int, bool> custom;
        QXmlStreamReader x(part(QStringLiteral("xl/styles.xml"), false));
        bool inCellXfs = false;
        int index = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt")) {
                    // Custom formats are classified by isDateFormat; this relies on numFmts
                    // preceding cellXfs in the styles part, as its schema orders them.
                    custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  isDateFormat(x.attributes().value(QLatin1String("formatCode")).toString()));
                } else if (x.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (x.name() == QLatin1String("xf") && inCellXfs) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    if (custom.contains(id) ? custom.value(id) : builtInDates.contains(id))
                        dateStyles_.insert(index);
                    ++index;
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    QString path_;
    Zip zip_;
    QStringList sheets_;
    QStringList shared_;
    QSet<int> dateStyles_;
    bool date1904_ = false;
    QHash<quint64, QVariant> cells_;
};

// --- .xls --------------------------------------------------------------------------------------------

class XlsReader : public WorkbookReader {
public:
    // FreeXL holds the open file through handle_, which the destructor closes.
    explicit XlsReader(const QString& path) : path_(path)
    {
        if (freexl_open(QFile::encodeName(path).constData(), &handle_) != FREEXL_OK)
            fail(cannotRead(path));
        unsigned int count = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            fail(cannotRead(path));
        count_ = int(count);
    }
    ~XlsReader() override { freexl_close(handle_); }

    int sheetCount() const override { return count_; }

    void selectSheet(int number) override
    {
        if (number < 1 || number > count_)
            fail(QStringLiteral("Excel dosyasında %1 numaralı sayfa yok (%2 sayfa var).").arg(number).arg(count_));
        unsigned int rows = 0;
        unsigned short cols = 0;
        // FreeXL selects sheets by zero-based index, so sheet 1 is index 0.
        if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(number - 1)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK)
            fail(cannotRead(path_));
        rows_ = rows;
        cols_ = cols;
        lastRow_ = lastColumn_ = 0;
        // The dimensions may cover formatted but empty cells, so every cell is read once to find
        // the last row and column that hold a value, at one FreeXL lookup per cell.
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c)
                if (!cell(int(r) + 1, c + 1).isNull()) {
                    // Rows are scanned in order, so the last non-empty row wins, while the column
                    // keeps the maximum over all rows.
                    lastRow_ = int(r) + 1;
                    lastColumn_ = std::max(lastColumn_, c + 1);
                }
    }

    QVariant cell(int row, int column) const override
    {
        // Requests outside the sheet, row or column 0 included, return null without asking FreeXL.
        if (row < 1 || column < 1 || unsigned(row) > rows_ || unsigned(column) > cols_)
            return {};
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_, unsigned(row - 1), static_cast<unsigned short>(column - 1), &v) != FREEXL_OK)
            fail(cannotRead(path_));
        switch (v.type) {
        case FREEXL_CELL_INT:
            // Integers come back as double, like every other number.
            return double(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return v.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: {
            const QString s = QString::fromUtf8(v.value.text_value);
            // Empty text reads as an empty cell, as in the .xlsx reader.
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        case FREEXL_CELL_DATE:
            // FreeXL hands dates over as text, which is parsed back here, e.g. "2024-03-05".
            return QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
        case FREEXL_CELL_DATETIME: {
            const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        }
        case FREEXL_CELL_TIME:
            // A time-only cell stays as its text.
            return QString::fromLatin1(v.value.text_value);
        default:
            return {};
        }
    }

private:
    QString path_;
    const void* handle_ = nullptr;
    int count_ = 0;
    unsigned int rows_ = 0;
    unsigned short cols_ = 0;
};

}

// Only the first bytes decide: every .xlsx is a zip, which starts with "PK"; anything else, an
// empty file included, goes to FreeXL, whose open then raises if the file is no .xls either.
std::unique_ptr<WorkbookReader> WorkbookReader::open(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Excel dosyası açılamadı: %1\n%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray head = f.read(4);
    f.close();
    if (head.startsWith("PK"))
        return std::make_unique<XlsxReader>(path);
    return std::make_unique<XlsReader>(path);
}
