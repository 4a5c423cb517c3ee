/*
 * Builds an .xlsx through libxlsxwriter into a sibling "<path>.part" file and moves it over the
 * target only after the library has written it completely. The constructor opens the workbook and
 * creates the date, date-time and bold formats used by the write methods. addSheet hands out sheet
 * numbers that index Impl::sheets, and each write method resolves its number through Impl::sheet
 * and turns a library error into std::runtime_error through check. close must come last: it clears
 * the book pointer, after which every other call raises and the destructor does nothing.
 * exportTable drives this sequence for one table model.
 */
#include "platform/workbook.h"

#include "platform/amount.h"
#include "platform/turkishformats.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <stdexcept>
#include <vector>

#include <xlsxwriter.h>

namespace {
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

lxw_datetime toLxw(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second()) + t.msec() / 1000.0};
}
}

struct WorkbookWriter::Impl {
    QString path;
    QString partPath;   // written here, renamed to path on success
    lxw_workbook* book = nullptr;
    // Index i is the number addSheet returned for the sheet it added i-th, counting from 0.
    std::vector<lxw_worksheet*> sheets;
    // Created once in the constructor and attached to cells by write() and writeBold().
    lxw_format* dateFormat = nullptr;
    lxw_format* dateTimeFormat = nullptr;
    lxw_format* boldFormat = nullptr;

    // Raises first when close() has already run, then when the number was never handed out by
    // addSheet.
    lxw_worksheet* sheet(int index) const
    {
        if (!book)
            fail(QStringLiteral("Excel dosyası kapatılmış: %1").arg(path));
        if (index < 0 || index >= int(sheets.size()))
            fail(QStringLiteral("Excel dosyasında %1 numaralı sayfa yok").arg(index + 1));
        return sheets[size_t(index)];
    }

    // Turns any libxlsxwriter error code into a raised message naming what was being written and
    // giving the library's own error text.
    void check(lxw_error e, const char* what) const
    {
        if (e != LXW_NO_ERROR)
            fail(QStringLiteral("Excel dosyasına %1 yazılamadı: %2").arg(QString::fromUtf8(what), QString::fromUtf8(lxw_strerror(e))));
    }
};

WorkbookWriter::WorkbookWriter(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->partPath = path + QStringLiteral(".part");
    // Clears a leftover partial file from an earlier run, so the new workbook starts from nothing.
    QFile::remove(d->partPath);
    // QFile::encodeName gives the path in the file-system encoding that the C library expects.
    d->book = workbook_new(QFile::encodeName(d->partPath).constData());
    if (!d->book)
        fail(QStringLiteral("Excel dosyası oluşturulamadı: %1").arg(path));
    d->dateFormat = workbook_add_format(d->book);
    format_set_num_format(d->dateFormat, "dd.mm.yyyy");
    d->dateTimeFormat = workbook_add_format(d->book);
    format_set_num_format(d->dateTimeFormat, "dd.mm.yyyy hh:mm:ss");
    d->boldFormat = workbook_add_format(d->book);
    format_set_bold(d->boldFormat);
}

WorkbookWriter::~WorkbookWriter()
{
    // close() sets book to null, so a closed workbook is left alone here.
    if (!d->book)
        return;
    // libxlsxwriter frees a workbook only by writing it; the partial file is then removed.
    workbook_close(d->book);
    QFile::remove(d->partPath);
}

int WorkbookWriter::addSheet(const QString& name)
{
    if (!d->book)
        fail(QStringLiteral("Excel dosyası kapatılmış: %1").arg(d->path));
    const QByteArray utf8 = name.toUtf8();
    // Validating first gives a message carrying the library's reason for rejecting the name, not
    // only a failed add.
    const lxw_error valid = workbook_validate_sheet_name(d->book, utf8.constData());
    if (valid != LXW_NO_ERROR)
        fail(QStringLiteral("Geçersiz Excel sayfa adı \"%1\": %2").arg(name, QString::fromUtf8(lxw_strerror(valid))));
    lxw_worksheet* sheet = workbook_add_worksheet(d->book, utf8.constData());
    if (!sheet)
        fail(QStringLiteral("Excel sayfası eklenemedi: %1").arg(name));
    d->sheets.push_back(sheet);
    // The first sheet gets 0, the second 1, matching its index in sheets.
    return int(d->sheets.size()) - 1;
}

void WorkbookWriter::write(int sheet, int row, int column, const QVariant& value)
{
    // The sheet is resolved before the null check, so even a null value raises on a closed
    // workbook or an unknown sheet number.
    lxw_worksheet* ws = d->sheet(sheet);
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(column);
    if (value.isNull())
        return;
    // Every integer and floating-point type goes out as a double cell with the default number
    // format.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        d->check(worksheet_write_number(ws, r, c, value.toDouble(), nullptr), "sayı");
        return;
    case QMetaType::QDate: {
        // A date becomes midnight of its day and takes the "dd.mm.yyyy" format, so Excel shows no
        // time.
        lxw_datetime dt = toLxw(value.toDate().startOfDay());
        d->check(worksheet_write_datetime(ws, r, c, &dt, d->dateFormat), "tarih");
        return;
    }
    case QMetaType::QDateTime: {
        lxw_datetime dt = toLxw(value.toDateTime());
        d->check(worksheet_write_datetime(ws, r, c, &dt, d->dateTimeFormat), "tarih");
        return;
    }
    default:
        break;
    }
    // Amount is a user type, so it cannot be a case label and is tested after the switch; it is
    // written as its double value.
    if (value.metaType() == QMetaType::fromType<Amount>()) {
        d->check(worksheet_write_number(ws, r, c, value.value<Amount>().toDouble(), nullptr), "tutar");
        return;
    }
    // Anything else, bool included, goes out as its QVariant text.
    const QString text = value.toString();
    if (text.isEmpty())
        return;   // an empty shared string would only make the file larger
    d->check(worksheet_write_string(ws, r, c, text.toUtf8().constData(), nullptr), "metin");
}

void WorkbookWriter::writeBold(int sheet, int row, int column, const QString& text)
{
    d->check(worksheet_write_string(d->sheet(sheet), lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(),
                                    d->boldFormat),
             "başlık");
}

void WorkbookWriter::setColumnWidth(int sheet, int column, double characters)
{
    d->check(worksheet_set_column(d->sheet(sheet), lxw_col_t(column), lxw_col_t(column), characters, nullptr),
             "sütun genişliği");
}

void WorkbookWriter::close()
{
    if (!d->book)
        fail(QStringLiteral("Excel dosyası zaten kapatılmış: %1").arg(d->path));
    // The pointer is cleared before closing, so whatever workbook_close returns, neither a second
    // close() nor the destructor touches the closed workbook.
    lxw_workbook* book = d->book;
    d->book = nullptr;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        QFile::remove(d->partPath);
        fail(QStringLiteral("Excel dosyası yazılamadı: %1 (%2)").arg(d->path, QString::fromUtf8(lxw_strerror(e))));
    }
    // Only now the old file gives way to the complete new one.
    if (QFileInfo(d->path).isFile() && !QFile::remove(d->path)) {
        QFile::remove(d->partPath);
        fail(QStringLiteral("Var olan dosya değiştirilemedi: %1").arg(d->path));
    }
    // QFile::rename does not replace an existing file, which is why the old one was removed just
    // before.
    if (!QFile::rename(d->partPath, d->path)) {
        QFile::remove(d->partPath);
        fail(QStringLiteral("Excel dosyası kaydedilemedi: %1").arg(d->path));
    }
}

void exportTable(const QAbstractItemModel& model, const QString& path, const QString& sheetName)
{
    // If any step below raises before close(), the writer's destructor drops the partial file.
    WorkbookWriter book(path);
    const int sheet = book.addSheet(sheetName);
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c) {
        book.writeBold(sheet, 0, c, model.headerData(c, Qt::Horizontal).toString());
        // Every column gets a fixed width of 16 characters; widths are not fitted to the content.
        book.setColumnWidth(sheet, c, 16);
    }
    // Model row r lands on sheet row r + 1, under the header row.
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model.index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            // Only right-aligned cells are tried as numbers: "1.234,50" becomes the number 1234.5,
            // while text that does not parse stays text, and an empty cell parses to nothing and
            // stays blank.
            const bool numeric = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
            const std::optional<double> number = numeric ? TurkishFormat::parseDecimal(text) : std::nullopt;
            book.write(sheet, r + 1, c, number ? QVariant(*number) : QVariant(text));
        }
    }
    book.close();
}
