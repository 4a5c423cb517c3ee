// The workbook import of 10,000 new customers from one .xlsx on the synthetic shop: read and posted in
// one transaction, printed beside the same rows written as the import used to, one key lookup and one
// insert statement each. Every run is rolled back untimed, so the shop stays as generated.
#include "bench/harness.h"
#include "bench/shop.h"
#include "platform/dberror.h"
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
#include <optional>
#include <xlsxwriter.h>

namespace {
const QString Connection = QStringLiteral("bench");
constexpr int Rows = 10000;

// Codes the shop does not hold, so every row is a new card.
QString makeWorkbook(const QString& path)
{
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    const char* titles[] = {"Cari Kodu", "Cari Adı", "Cari Soyadı", "Doğum Tarihi", "İl", "Gsm"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, c, titles[c], nullptr);
    for (int r = 1; r <= Rows; ++r) {
        worksheet_write_string(ws, r, 0, QStringLiteral("XL%1").arg(r, 6, 10, QLatin1Char('0')).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 1, "Ayşe", nullptr);
        worksheet_write_string(ws, r, 2, QStringLiteral("Öztürk %1").arg(r).toUtf8().constData(), nullptr);
        lxw_datetime d{1970 + r % 40, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(ws, r, 3, &d, date);
        worksheet_write_string(ws, r, 4, "İstanbul", nullptr);
        worksheet_write_number(ws, r, 5, 5320000000.0 + r, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw DbError(QStringLiteral("cannot write ") + path);
    return path;
}

QVector<ExcelImport::Row> readRows(const QString& path)
{
    const auto wb = WorkbookReader::open(path);
    wb->selectSheet(1);
    const QVector<ExcelImport::Field> fs = ExcelImport::fields(ExcelImport::Kind::Customers);
    const QStringList mapped{"Cari Kodu", "Cari Adı", "Cari Soyadı", "Doğum Tarihi", "İl", "Gsm"};
    QVector<ExcelImport::Row> rows;
    for (int r = 2; r <= wb->lastRow(); ++r) {
        ExcelImport::Row row;
        row.number = r;
        for (int c = 0; c < mapped.size(); ++c)
            row.cells.insert(mapped[c], wb->cell(r, c + 1));
        rows << row;
    }
    return rows;
}

void importFile(const QString& path)
{
    const Session s = Session::at(Connection, 1);
    ExcelImport::run(s, ExcelImport::Kind::Customers, readRows(path));
}

// As the import was written: each row looked up and inserted with its values spliced into the text
// (the generated values hold no quote).
void oneStatementAtATime(const QString& path)
{
    const auto wb = WorkbookReader::open(path);
    wb->selectSheet(1);
    QSqlDatabase db = QSqlDatabase::database(Connection);
    for (int r = 2; r <= wb->lastRow(); ++r) {
        const QString code = wb->cell(r, 1).toString();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select * from cari where id is not null and cari_kodu='%1'").arg(code)))
            throw DbError(q.lastError().text());
        if (q.next())
            continue;
        QSqlQuery ins(db);
        if (!ins.exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, cari_soyadi, dogumtarihi, il, gsm) values ('%1','%2','%3','%4','%5','%6')")
                          .arg(code, wb->cell(r, 2).toString(), wb->cell(r, 3).toString(), wb->cell(r, 4).toDate().toString(Qt::ISODate),
                               wb->cell(r, 5).toString(), QString::number(qint64(wb->cell(r, 6).toDouble())))))
            throw DbError(ins.lastError().text());
    }
}

// `autocommit`: each statement commits on its own, as the import used to run, and the rows are
// deleted afterwards, untimed; otherwise the run is one transaction, rolled back.
double medianMs(const std::function<void()>& work, int runs, bool autocommit)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        std::optional<Transaction> t;
        if (!autocommit)
            t.emplace(Connection);
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (autocommit)
            QSqlQuery(QSqlDatabase::database(Connection)).exec(QStringLiteral("delete from cari where cari_kodu like 'XL%'"));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto settings = Bench::settings(app.arguments().mid(1), "bench_import", 5, false);
    if (!settings)
        return 2;
    const BenchShop::Options* options = &settings->shop;
    const int runs = settings->runs;
    try {
        BenchShop::open(Connection, *options, Bench::out);
        QTemporaryDir dir;
        const QString path = makeWorkbook(dir.filePath(QStringLiteral("cariler.xlsx")));
        const double figure = medianMs([&] { importFile(path); }, runs, false);
        const double reference = medianMs([&] { oneStatementAtATime(path); }, runs, true);
        Bench::out(QStringLiteral("Import of %L1 customers from one .xlsx (median of %2 runs, shop scale %3):").arg(Rows).arg(runs).arg(options->scale));
        Bench::out(QStringLiteral("  import/customers_xlsx                 %1 ms   target < 10000 ms  %2")
                .arg(figure, 9, 'f', 1).arg(figure < 10000 ? QStringLiteral("met") : QStringLiteral("MISSED")));
        Bench::out(QStringLiteral("  import/one_statement_at_a_time_before %1 ms").arg(reference, 9, 'f', 1));
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    return 0;
}
