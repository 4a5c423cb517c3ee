#include "bench/harness.h"

#include "platform/localtimezone.h"

#include <QTextStream>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

namespace Bench {
namespace {
// Keeps the median of every benchmark for the summary, and prints the usual table meanwhile.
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

char interleave[] = "--benchmark_enable_random_interleaving=true";
}

void out(const QString& line)
{
    QTextStream(stdout) << line << Qt::endl;
}

QString usage(const char* program, int defaultRuns, bool benchmarkFlags)
{
    return QStringLiteral("usage: %1 [options]%2\n").arg(QString::fromLatin1(program),
                                                        benchmarkFlags ? QStringLiteral(" [--benchmark_filter=REGEX and Google Benchmark's other flags]")
                                                                       : QString())
        + BenchShop::Options::usage()
        + QStringLiteral("  --runs N            calls measured for each figure, of which the median counts (default %1)\n").arg(defaultRuns);
}

CommandLine::CommandLine(int argc, char** argv, const char* program)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--help") == 0) {
            QTextStream(stdout) << usage(program, 15, true);
            std::exit(0);
        }
    pinLocalTimeZone();   // as the program does
    args_.assign(argv, argv + argc);
    if (std::none_of(args_.begin(), args_.end(), [](const char* a) { return qstrncmp(a, "--benchmark_enable_random_interleaving", 38) == 0; }))
        args_.insert(args_.begin() + 1, interleave);
    count_ = int(args_.size());
    benchmark::Initialize(&count_, args_.data());
}

std::optional<Settings> settings(const QStringList& arguments, const char* program, int defaultRuns, bool benchmarkFlags)
{
    QStringList rest;
    QString error;
    const auto shop = BenchShop::Options::parse(arguments, &rest, &error);
    Settings s;
    s.runs = defaultRuns;
    for (int i = 0; i < rest.size(); ++i) {
        if (rest[i] == QLatin1String("--runs") && i + 1 < rest.size() && rest[i + 1].toInt() > 0)
            s.runs = rest[++i].toInt();
        else if (error.isEmpty())
            error = QStringLiteral("unknown option ") + rest[i];
    }
    if (!shop || !error.isEmpty()) {
        QTextStream(stderr) << error << "\n" << usage(program, defaultRuns, benchmarkFlags);
        return std::nullopt;
    }
    s.shop = *shop;
    return s;
}

std::function<double()> timed(std::function<void()> prepare, std::function<void()> measure)
{
    return [prepare = std::move(prepare), measure = std::move(measure)] {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        measure();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}

void run(const std::vector<Group>& groups, int runs, const QString& heading)
{
    for (const Group& g : groups)
        for (const Figure& fig : g.figures) {
            for (int i = 0; i < 2; ++i)
                fig.once();
            benchmark::RegisterBenchmark(fig.name.c_str(),
                                         [once = fig.once](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 try {
                                                     state.SetIterationTime(once());
                                                 } catch (const std::exception& e) {
                                                     state.SkipWithError(e.what());
                                                     return;
                                                 }
                                             }
                                         })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(runs)
                ->ReportAggregatesOnly(true);
        }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    out(QString());
    out(heading);
    const auto median = [&](const Figure& fig) {
        const auto it = reporter.medianMs.find(fig.name);
        return it == reporter.medianMs.end() ? -1.0 : it->second;
    };
    for (const Group& g : groups) {
        if (std::none_of(g.figures.begin(), g.figures.end(), [&](const Figure& f) { return median(f) >= 0; }))
            continue;   // filtered out
        out(g.title);
        const auto firstReference = std::find_if(g.figures.begin(), g.figures.end(), [](const Figure& f) { return f.reference; });
        const double referenceMs = firstReference == g.figures.end() ? -1 : median(*firstReference);
        for (const Figure& fig : g.figures) {
            const double m = median(fig);
            if (m < 0)
                continue;
            QString verdict = QStringLiteral("reference");
            if (!fig.reference) {
                verdict = QStringLiteral("target %1: ").arg(g.target);
                if (g.targetMs > 0)
                    verdict += m < g.targetMs ? QStringLiteral("met") : QStringLiteral("MISSED");
                else if (referenceMs > 0) {
                    verdict += QStringLiteral("%1 × the reference").arg(m / referenceMs, 0, 'f', 2);
                    // Two decimals hide a target such as 50× faster: the speed-up itself is printed too.
                    if (m > 0 && m < referenceMs)
                        verdict += QStringLiteral(" (%1× faster)").arg(referenceMs / m, 0, 'f', 0);
                }
            }
            out(QStringLiteral("  %1  %2   %3").arg(QString::fromStdString(fig.name), -48).arg(ms(m), verdict));
        }
    }
}
}
