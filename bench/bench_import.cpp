// The workbook import on the synthetic shop: 10,000 new customers and 100,000 stock movements (over the
// shop's stock cards), each read from one .xlsx and posted in one transaction, printed beside its floor:
// the same workbook read by the same reader and the same rows written by plain multi-row INSERTs, with
// nothing looked up or checked. Every run is checked untimed to have written every row, then rolled back
// untimed, so the shop stays as generated.
#include "bench/harness.h"
#include "bench/shop.h"
#include "platform/amount.h"
#include "platform/dberror.h"
#include "platform/sqlbinding.h"
#include "platform/transaction.h"
#include "platform/workbookreader.h"
#include "postings/excelimport.h"
#include "postings/session.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <functional>
#include <xlsxwriter.h>

namespace {
const QString Connection = QStringLiteral("bench");
// These counts both size the workbooks and set the rows each run must add.
constexpr int Customers = 10000;
constexpr int Movements = 100000;
// Caps how many stock cards the movements cycle through.
constexpr int MovedStocks = 5000;
// For example, a floor of 2,000 ms means the import meets its target below 6,000 ms.
constexpr double Within = 3.0;   // the target: at most this many times the floor

using Cells = QList<QVariant>;

// Dates are written as Excel datetimes with the date format, doubles as numbers, and everything
// else as UTF-8 strings, so the reader sees typed cells.
void writeRow(lxw_worksheet* ws, int r, const Cells& cells, lxw_format* date)
{
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant& v = cells[c];
        if (v.typeId() == QMetaType::QDate) {
            const QDate d = v.toDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(ws, r, c, &dt, date);
        } else if (v.typeId() == QMetaType::Double) {
            worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
        } else {
            worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr);
        }
    }
}

// Writes titles in sheet row 0 and data in rows 1 to rows, calling row(r) with r counting from 1.
// A failed close throws.
QString makeWorkbook(const QString& path, const QStringList& titles, int rows, const std::function<Cells(int)>& row)
{
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(ws, 0, c, titles[c].toUtf8().constData(), nullptr);
    for (int r = 1; r <= rows; ++r)
        writeRow(ws, r, row(r), date);
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw DbError(QStringLiteral("cannot write ") + path);
    return path;
}

// New codes, so every row is a new card.
Cells customerRow(int r)
{
    // Codes are "XL" plus r padded to six digits, so r=42 gives "XL000042". The day stays at 28 or
    // below, so every date is valid. The GSM is a double, 5320000000 plus r.
    return {QStringLiteral("XL%1").arg(r, 6, 10, QLatin1Char('0')), QStringLiteral("Ayşe"), QStringLiteral("Öztürk %1").arg(r),
            QDate(1970 + r % 40, 1 + r % 12, 1 + r % 28), QStringLiteral("İstanbul"), 5320000000.0 + r};
}
const QStringList CustomerTitles{"Cari Kodu", "Cari Adı", "Cari Soyadı", "Doğum Tarihi", "İl", "Gsm"};

// Entries and exits of the first stock cards, some with fractions.
Cells movementRow(int r, const QStringList& codes)
{
    // For r=5: codes[5 % n], "GİRİŞ", amount 1+5+0.5=6.5 and price 10+5*0.25=11.25. Every fourth
    // row is "ÇIKIŞ".
    return {codes[r % codes.size()], QStringLiteral("Açılış %1").arg(r), r % 4 == 0 ? QStringLiteral("ÇIKIŞ") : QStringLiteral("GİRİŞ"),
            1.0 + r % 9 + (r % 5 == 0 ? 0.5 : 0.0), QStringLiteral("ADET"), 10.0 + r % 100 * 0.25,
            QDate(2024, 1 + r % 12, 1 + r % 28), QStringLiteral("Merkez")};
}
const QStringList MovementTitles{"Stok Kodu", "Açıklama", "İşlem Türü", "Miktar", "Birim", "Fiyat", "Tarih", "Depo"};

// The reader counts from 1. Rows start at 2 to skip the title row, and every column up to
// lastColumn is read.
QList<Cells> readCells(const QString& path)
{
    const auto wb = WorkbookReader::open(path);
    wb->selectSheet(1);
    QList<Cells> rows;
    rows.reserve(wb->lastRow());
    for (int r = 2; r <= wb->lastRow(); ++r) {
        Cells cells;
        for (int c = 1; c <= wb->lastColumn(); ++c)
            cells << wb->cell(r, c);
        rows << cells;
    }
    return rows;
}

// As the screen hands them over: the mapped cells of every row by caption.
QVector<ExcelImport::Row> importRows(const QString& path, const QStringList& titles)
{
    QVector<ExcelImport::Row> rows;
    // Numbering starts at 2, the sheet row of the first data row.
    int number = 2;
    for (const Cells& cells : readCells(path)) {
        ExcelImport::Row row;
        row.number = number++;
        for (int c = 0; c < titles.size(); ++c)
            row.cells.insert(titles[c], cells.value(c));
        rows << row;
    }
    return rows;
}

void importFile(const QString& path, const QStringList& titles, ExcelImport::Kind kind)
{
    // Reading and mapping the workbook fall inside the timed work, just as readCells does in the
    // floors.
    ExcelImport::run(Session::at(Connection, 1), kind, importRows(path, titles));
}

// Plain multi-row INSERTs of these rows, 500 to a statement.
void insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    QSqlDatabase db = QSqlDatabase::database(Connection);
    const QString one = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    for (qsizetype i = 0; i < rows.size(); i += 500) {
        // The last batch takes whatever remains.
        const qsizetype n = std::min<qsizetype>(500, rows.size() - i);
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("insert into %1 (%2) values %3").arg(table, columns.join(QLatin1Char(',')), QStringList(n, one).join(QLatin1Char(',')))))
            throw DbError(q.lastError().text());
        int p = 0;
        for (qsizetype r = i; r < i + n; ++r)
            for (const QVariant& v : rows[r])
                q.bindValue(p++, SqlBinding::bindable(v));
        if (!q.exec())
            throw DbError(q.lastError().text());
    }
}

// The parts are not zero-padded, so 7 March 2024 gives "2024-3-7".
QString ymd(const QVariant& cell)
{
    const QDate d = cell.toDate();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// The GSM becomes integer text, so 5320000042.0 gives "5320000042". Every row is written with
// durum 1.
void customerFloor(const QString& path)
{
    QList<QVariantList> rows;
    for (const Cells& c : readCells(path))
        rows << QVariantList{c[0].toString(), c[1].toString(), c[2].toString(), ymd(c[3]), c[4].toString(),
                             QString::number(qint64(c[5].toDouble())), 1};
    insertRows(QStringLiteral("cari"), {"cari_kodu", "cari_adi", "cari_soyadi", "dogumtarihi", "il", "gsm", "durum"}, rows);
}

void movementFloor(const QString& path, const QHash<QString, qint64>& stockIds)
{
    // Reads the current date three times and uses it as the recording date for every row.
    const QString today = QStringLiteral("%1-%2-%3").arg(QDate::currentDate().year()).arg(QDate::currentDate().month()).arg(QDate::currentDate().day());
    QList<QVariantList> rows;
    for (const Cells& c : readCells(path)) {
        // The total is multiplied in double before conversion, so 6.5 × 11.25 gives 73.125 as a
        // double first. A code missing from stockIds gives stok_id 0.
        const Amount miktar = Amount::fromDouble(c[3].toDouble()), fiyat = Amount::fromDouble(c[5].toDouble());
        rows << QVariantList{stockIds.value(c[0].toString()), c[1].toString(), c[2].toString(), QVariant::fromValue(miktar), c[4].toString(),
                             QVariant::fromValue(Amount::fromUnits(Amount::Scale)), QVariant::fromValue(miktar), QVariant::fromValue(fiyat),
                             QVariant::fromValue(Amount::fromDouble(c[3].toDouble() * c[5].toDouble())), ymd(c[6]), c[7].toString(),
                             QStringLiteral("AKTARIM"), 1, today};
    }
    insertRows(QStringLiteral("stokhareketleri"),
               {"stok_id", "aciklama", "islemturu", "miktar", "miktarbirim", "temelmiktar", "stokadet", "urunfiyati", "islemtutari", "tarih",
                "depo", "islem", "kaydeden", "kayittarihi"},
               rows);
}

qint64 rowsOf(const char* table)
{
    // Counts inside the open transaction, so the count sees that run's uncommitted rows.
    QSqlQuery q(QSqlDatabase::database(Connection));
    if (!q.exec(QStringLiteral("select count(*) from ") + QLatin1String(table)) || !q.next())
        throw DbError(q.lastError().text());
    return q.value(0).toLongLong();
}

// Each run in a transaction rolled back afterwards, untimed; two untimed runs first. Every run must have
// added `rows` rows to `table`, or it raises Bench::NotDone.
double medianMs(const std::function<void()>& work, const char* table, qint64 rows, int runs)
{
    std::vector<double> ms;
    // Starting at -2 gives two unrecorded runs. The row check runs on every run, outside the
    // timing.
    for (int i = -2; i < runs; ++i) {
        Transaction t(Connection);
        const qint64 before = rowsOf(table);
        const auto start = std::chrono::steady_clock::now();
        work();
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        Bench::expect(QStringLiteral("rows added to ") + QLatin1String(table), rowsOf(table) - before, rows);
        if (i >= 0)
            ms.push_back(took);
    }
    std::sort(ms.begin(), ms.end());
    // With 5 runs this is index 2 of the sorted list, the middle; with 4 it is index 2, the upper
    // of the two middle runs.
    return ms[ms.size() / 2];
}

void report(const QString& title, double figure, double floor)
{
    Bench::out(title);
    // The ratio is figure over floor. "met" requires it to be strictly below Within.
    Bench::out(QStringLiteral("  %1 ms   target < %2 × the floor: %3 × the floor, %4")
                   .arg(figure, 9, 'f', 1)
                   .arg(Within)
                   .arg(figure / floor, 0, 'f', 2)
                   .arg(figure < Within * floor ? QStringLiteral("met") : QStringLiteral("MISSED")));
    Bench::out(QStringLiteral("  %1 ms   floor: the same workbook read, the same rows in multi-row INSERTs").arg(floor, 9, 'f', 1));
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Runs default to 5.
    const auto settings = Bench::settings(app.arguments().mid(1), "bench_import", 5, false);
    if (!settings)
        return 2;
    const BenchShop::Options* options = &settings->shop;
    const int runs = settings->runs;
    try {
        BenchShop::open(Connection, *options, Bench::out);
        // The workbooks live in this directory, which QTemporaryDir removes when it is destroyed.
        QTemporaryDir dir;
        QSqlQuery q(QSqlDatabase::database(Connection));
        QStringList codes;
        QHash<QString, qint64> stockIds;
        // Takes the first MovedStocks undeleted cards by id. The codes feed the workbook, and the
        // ids feed the floor.
        if (!q.exec(QStringLiteral("select id, stok_kodu from stokkartlar where silindi=0 order by id limit %1").arg(MovedStocks)))
            throw DbError(q.lastError().text());
        while (q.next()) {
            codes << q.value(1).toString();
            stockIds.insert(q.value(1).toString(), q.value(0).toLongLong());
        }
        const QString customers = makeWorkbook(dir.filePath(QStringLiteral("cariler.xlsx")), CustomerTitles, Customers, customerRow);
        const QString movements = makeWorkbook(dir.filePath(QStringLiteral("hareketler.xlsx")), MovementTitles, Movements,
                                               [&](int r) { return movementRow(r, codes); });

        // Each import is measured before its floor, on the same workbook file.
        const double customerImport =
            medianMs([&] { importFile(customers, CustomerTitles, ExcelImport::Kind::Customers); }, "cari", Customers, runs);
        const double customerFloorMs = medianMs([&] { customerFloor(customers); }, "cari", Customers, runs);
        const double movementImport =
            medianMs([&] { importFile(movements, MovementTitles, ExcelImport::Kind::StockMovements); }, "stokhareketleri", Movements, runs);
        const double movementFloorMs = medianMs([&] { movementFloor(movements, stockIds); }, "stokhareketleri", Movements, runs);

        Bench::out(QStringLiteral("Workbook import, median of %1 runs, shop scale %2:").arg(runs).arg(options->scale));
        report(QStringLiteral("import/customers_xlsx: %L1 new customers").arg(Customers), customerImport, customerFloorMs);
        report(QStringLiteral("import/stock_movements_xlsx: %L1 movements of %L2 stock cards").arg(Movements).arg(codes.size()), movementImport,
               movementFloorMs);
    } catch (const Bench::NotDone& e) {
        // A run whose row check failed gives exit 4 instead of a figure.
        QTextStream(stderr) << "not measured, as a run did not do its work: " << e.what() << "\n";
        return 4;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    return 0;
}
