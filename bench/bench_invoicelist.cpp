// The invoice list on the synthetic shop: opening it and its filters by customer, kind and date range,
// each figure printed beside its reference measured in the same run: the same statement sent through
// the raw driver with every value read, without the data module, the grid or the totals (and, for the
// opening, the list's dataset opened alone, without the form).
#include "app/tdm.h"
#include "bench/shop.h"
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "sales/faturaform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {
const QString Connection = QStringLiteral("bench");

void out(const QString& line)
{
    QTextStream(stdout) << line << Qt::endl;
}

// The statement the list ran last, with the values it was given, through the raw driver: every row
// fetched and every value read, as the list does.
struct RawStatement {
    QString sql;
    QVariantMap params;

    static RawStatement lastOfTheList()
    {
        RawStatement r{dm->faturaquery.sqlText(), {}};
        static const QRegularExpression holder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        for (auto it = holder.globalMatch(r.sql); it.hasNext();) {
            const QString name = it.next().captured(1);
            r.params.insert(name, dm->faturaquery.param(name));
        }
        return r;
    }

    int run() const
    {
        QSqlQuery q(QSqlDatabase::database(Connection, false));
        q.setForwardOnly(true);
        q.prepare(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec())
            throw DbError(q.lastError().text());
        const int columns = q.record().count();
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        return rows;
    }
};

struct Figure {
    std::string name;
    std::function<void()> prepare, measure;
};

struct Group {
    QString title;
    QString target;
    double targetMs;
    std::vector<Figure> figures;   // the figure first, then its reference
};

void measured(benchmark::State& state, const Figure& fig)
{
    for (auto _ : state) {
        try {
            fig.prepare();
            const auto start = std::chrono::steady_clock::now();
            fig.measure();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianMs;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred)
                medianMs[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

QString ms(double v)
{
    return QStringLiteral("%1 ms").arg(v, 8, 'f', 1);
}

void usage(QTextStream& to)
{
    to << "usage: bench_invoicelist [options] [--benchmark_filter=REGEX and Google Benchmark's other flags]\n"
       << BenchShop::Options::usage()
       << "  --runs N            calls measured for each figure, of which the median counts (default 15)\n";
}
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--help") == 0) {
            QTextStream to(stdout);
            usage(to);
            return 0;
        }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(), [](const char* a) { return qstrncmp(a, "--benchmark_enable_random_interleaving", 38) == 0; }))
        args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    QApplication app(count, args.data());
    QStringList rest;
    QString error;
    const auto options = BenchShop::Options::parse(app.arguments().mid(1), &rest, &error);
    int runs = 15;
    for (int i = 0; i < rest.size(); ++i) {
        if (rest[i] == QLatin1String("--runs") && i + 1 < rest.size() && rest[i + 1].toInt() > 0)
            runs = rest[++i].toInt();
        else if (error.isEmpty())
            error = QStringLiteral("unknown option ") + rest[i];
    }
    if (!options || !error.isEmpty()) {
        QTextStream to(stderr);
        to << error << "\n";
        usage(to);
        return 2;
    }

    try {
        const BenchShop::Facts facts = BenchShop::open(Connection, *options, out);
        // The data module on the shop, as the program has it after logging in.
        Tdm tdm;
        dm = &tdm;
        tdm.myLogin = {options->server, QSqlDatabase::database(Connection, false).databaseName(), QStringLiteral("root"), QString()};
        QString connectError;
        if (!tdm.connectMysql(&connectError))
            throw DbError(connectError);
        QSqlQuery facts2(QSqlDatabase::database(Connection, false));
        facts2.exec(QStringLiteral("select count(*), (select count(*) from faturadetay) from fatura"));
        facts2.next();
        const qint64 documents = facts2.value(0).toLongLong(), lines = facts2.value(1).toLongLong();

        // One list stays open for the filters, as the user works in it.
        auto list = std::make_unique<Tfaturaform>();
        list->show();
        Tfaturaform* form = list.get();
        auto* turler = list->findChild<QComboBox*>(QStringLiteral("faturaTurCombo"));
        auto* tarihli = list->findChild<QCheckBox*>(QStringLiteral("tarihCheck"));
        auto* bas = list->findChild<QDateEdit*>(QStringLiteral("baslangicTarihiEdit"));
        auto* bit = list->findChild<QDateEdit*>(QStringLiteral("bitisTarihiEdit"));
        auto* musteri = list->findChild<QLineEdit*>(QStringLiteral("musteriEdit"));
        const auto sideBar = [=](int customerId, const QString& name, int kind, bool dated) {
            form->cariid = customerId;
            musteri->setText(name);
            turler->setCurrentIndex(kind);
            tarihli->setChecked(dated);
            bas->setDate(QDate(2021, 3, 1));
            bit->setDate(QDate(2021, 3, 31));
        };
        QSqlQuery nameQuery(QSqlDatabase::database(Connection, false));
        nameQuery.prepare(QStringLiteral("select cari_adi from cari where id=:id"));
        nameQuery.bindValue(QStringLiteral(":id"), facts.largeCustomer);
        nameQuery.exec();
        nameQuery.next();
        const QString customerName = nameQuery.value(0).toString().trimmed();

        const auto filter = [&](const char* name, const QString& title, std::function<void()> set) {
            auto reference = std::make_shared<RawStatement>();
            set();
            form->listeleButtonClick();
            *reference = RawStatement::lastOfTheList();
            const int listed = dm->faturaquery.recordCount();
            return Group{QStringLiteral("%1 (%L2 documents listed)").arg(title).arg(listed), QStringLiteral("< 300 ms"), 300,
                         {{std::string("invoice_list/filter/") + name, set, [form] { form->listeleButtonClick(); }},
                          {std::string("invoice_list/filter/") + name + "/raw_statement", [] {}, [reference] { reference->run(); }}}};
        };

        auto opened = std::make_shared<std::unique_ptr<Tfaturaform>>();
        auto openReference = std::make_shared<RawStatement>();
        {
            Tfaturaform warm;
            warm.show();
            *openReference = RawStatement::lastOfTheList();
            warm.close();
        }
        std::vector<Group> all;
        all.push_back({QStringLiteral("Opening the invoice list on %L1 documents with %L2 lines").arg(documents).arg(lines),
                       QStringLiteral("< 1 s"), 1000,
                       {{"invoice_list/open", [opened] { opened->reset(); },
                         [opened] {
                             *opened = std::make_unique<Tfaturaform>();
                             (*opened)->show();
                         }},
                        {"invoice_list/open/raw_statement", [] {}, [openReference] { openReference->run(); }},
                        {"invoice_list/open/dataset_alone", [opened] { opened->reset(); },
                         [openReference] {
                             Dataset& q = dm->faturaquery;
                             q.close();
                             q.clearParams();
                             q.setSql(openReference->sql);
                             q.open();
                         }}}});
        all.push_back(filter("customer_id", QStringLiteral("Filter by customer %1, as the customer's openers list").arg(facts.largeCustomer),
                             [=] { sideBar(facts.largeCustomer, QString(), 0, false); }));
        all.push_back(filter("customer_name", QStringLiteral("Filter by the name \"%1\" in the side bar").arg(customerName),
                             [=] { sideBar(0, customerName, 0, false); }));
        all.push_back(filter("kind", QStringLiteral("Filter by kind \"Alış Faturası\""), [=] { sideBar(0, QString(), 2, false); }));
        all.push_back(filter("date_range", QStringLiteral("Filter by date range 01.03.2021 - 31.03.2021"),
                             [=] { sideBar(0, QString(), 0, true); }));

        for (const Group& g : all)
            for (const Figure& fig : g.figures) {
                for (int i = 0; i < 2; ++i) {
                    fig.prepare();
                    fig.measure();
                }
                benchmark::RegisterBenchmark(fig.name.c_str(), [fig](benchmark::State& s) { measured(s, fig); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->Repetitions(runs)
                    ->ReportAggregatesOnly(true);
            }
        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        opened->reset();
        list.reset();

        out(QString());
        out(QStringLiteral("Medians of %1 calls on the shop of scale %2:").arg(runs).arg(options->scale));
        for (const Group& g : all) {
            const auto median = [&](const Figure& fig) {
                const auto it = reporter.medianMs.find(fig.name);
                return it == reporter.medianMs.end() ? -1.0 : it->second;
            };
            const double figure = median(g.figures.front());
            if (figure < 0)
                continue;
            out(g.title);
            out(QStringLiteral("  %1  %2   target %3: %4")
                    .arg(QString::fromStdString(g.figures.front().name), -48)
                    .arg(ms(figure), g.target, figure < g.targetMs ? QStringLiteral("met") : QStringLiteral("MISSED")));
            for (size_t i = 1; i < g.figures.size(); ++i)
                if (median(g.figures[i]) >= 0)
                    out(QStringLiteral("  %1  %2   reference").arg(QString::fromStdString(g.figures[i].name), -48).arg(ms(median(g.figures[i]))));
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
