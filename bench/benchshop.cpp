// Generates the synthetic shop the benchmarks run on (they generate it themselves when it is missing).
#include "bench/shop.h"
#include "platform/dberror.h"

#include <QCoreApplication>
#include <QTextStream>

// Opens the shop named by the options, generating it when needed, and prints one line of what it
// holds. Exits with 2 for a bad command line, 1 for a database error and 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList rest;
    QString error;
    const auto options = BenchShop::Options::parse(app.arguments().mid(1), &rest, &error);
    // Arguments the shop's parser does not know are left in rest; the first is reported as unknown
    // unless the parser set its own error.
    if (!options || !rest.isEmpty()) {
        QTextStream(stderr) << (error.isEmpty() ? QStringLiteral("unknown option ") + rest.value(0) : error)
                            << "\nusage: pelmora-benchshop [options]\n" << BenchShop::Options::usage();
        return 2;
    }
    try {
        const auto say = [](const QString& line) { QTextStream(stdout) << line << Qt::endl; };
        const BenchShop::Facts f = BenchShop::open(QStringLiteral("shop"), *options, say);
        // Customers, movements, stocks and lines come from the scale; only the two large
        // customers' movement counts are read back from the database.
        say(QStringLiteral("%1 on %2: %3 customers (customer %4 with %5 movements, customer %6 with %7), %8 movements,"
                           " %9 stock cards, %10 invoice lines")
                .arg(options->database, options->server)
                .arg(f.customers)
                .arg(f.largeCustomer)
                .arg(f.largeMovements)
                .arg(f.mediumCustomer)
                .arg(f.mediumMovements)
                .arg(f.movements)
                .arg(f.stocks)
                .arg(f.invoiceLines));
    } catch (const DbError& e) {
        QTextStream(stderr) << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}
