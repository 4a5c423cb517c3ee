#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

// A synthetic shop for the benchmarks: at scale 1, 20,000 customers, 2,000,000 account movements,
// 100,000 stock cards with five barcode columns (every card has the first, fewer the later ones) and
// their two prices, and 500,000 invoice lines on 100,000 invoices. Everything follows from the seed,
// so the same scale and seed give the same rows and the same figures.
//
// The movements are spread over ten years in id order and interleaved across the customers, as a
// shop's are. Two customers keep their size at every scale: customer 1 has about 10,800 movements
// (every 185th at scale 1) and customer 2 about 10,000 (every 200th), so their figures compare across
// scales; the others share the rest evenly. Every movement carries the running balance the program
// would have written.
namespace BenchShop {

struct Options {
    QString server;     // "host:port"
    QString database;   // by default pelmora_bench_SCALE_SEED, so shops of several scales stay side by side
    double scale = 1.0;
    quint32 seed = 1;
    bool fresh = false;   // generate again even when the database holds this shop

    // Defaults from PELMORA_TEST_DB_HOST/PORT (the tests' server), then the options
    // --server HOST:PORT, --database NAME, --scale X, --seed N and --fresh. Options it does not know
    // are left in `rest`; an error text for a bad value.
    static std::optional<Options> parse(const QStringList& args, QStringList* rest, QString* error);
    static QString usage();
};

struct Facts {
    qint64 customers = 0, movements = 0, stocks = 0, invoiceLines = 0;
    int largeCustomer = 1;    // about 10,800 movements
    int mediumCustomer = 2;   // about 10,000 movements
    qint64 largeMovements = 0, mediumMovements = 0;
};

// Opens the connection of that name on the shop's database, generating the shop first when the
// database does not hold one of this scale and seed. Progress lines go to `progress`. Raises DbError.
Facts open(const QString& connectionName, const Options& options, const std::function<void(const QString&)>& progress);
}
