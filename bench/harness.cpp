/*
 * Implements the shared harness behind every benchmark program. CommandLine adds random
 * interleaving and lets Google Benchmark take its flags before the QCoreApplication is built from
 * what remains. settings parses the shop's options and --runs. timed wraps a call so that it
 * returns only the seconds of its measured part. run calls each figure twice untimed, registers it
 * as a manually timed benchmark, collects medians through MedianReporter and prints them beside a
 * target or a reference. A failure in a warm-up or in any repetition records its first reason in a
 * map, which keeps the figure out of the medians and makes run return false.
 */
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
    // Keyed by the benchmark's function name, which is the figure name passed to
    // RegisterBenchmark, so run can find each figure's median by its own name.
    std::map<std::string, double> medianMs;

    // With ReportAggregatesOnly each figure arrives as aggregate rows. Only the median row without
    // an error is kept. GetAdjustedRealTime gives it in the benchmark's unit, set to milliseconds,
    // and with manual time it is the time passed to SetIterationTime.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred)
                medianMs[r.run_name.function_name] = r.GetAdjustedRealTime();
        // Passing the runs on keeps the console table printed as usual.
        ConsoleReporter::ReportRuns(runs);
    }
};

QString ms(double v)
{
    // Width 8 with one decimal keeps the summary's column aligned, e.g. 12.345 becomes "    12.3
    // ms".
    return QStringLiteral("%1 ms").arg(v, 8, 'f', 1);
}

// A writable array, because args_ holds char* and this string is inserted into it; it lives as
// long as the program.
char interleave[] = "--benchmark_enable_random_interleaving=true";

QString shown(const QVariant& v)
{
    // Keeps a null apart from an empty string in NotDone messages, since both have empty text.
    return v.isNull() ? QStringLiteral("Null") : v.toString();
}
}

void expect(const QString& what, const QVariant& got, const QVariant& want)
{
    // Compared as text plus nullness, so values of different types pass when their text matches,
    // such as a qint64 1 from a query against an int 1; a null never equals an empty string.
    if (got.isNull() != want.isNull() || got.toString() != want.toString())
        throw NotDone(QStringLiteral("%1: %2 where %3 was expected").arg(what, shown(got), shown(want)).toStdString());
}

void out(const QString& line)
{
    // Qt::endl flushes, so each line shows before a long run follows.
    QTextStream(stdout) << line << Qt::endl;
}

QString usage(const char* program, int defaultRuns, bool benchmarkFlags)
{
    // Only programs passing benchmarkFlags advertise Google Benchmark's flags.
    return QStringLiteral("usage: %1 [options]%2\n").arg(QString::fromLatin1(program),
                                                        benchmarkFlags ? QStringLiteral(" [--benchmark_filter=REGEX and Google Benchmark's other flags]")
                                                                       : QString())
        + BenchShop::Options::usage()
        + QStringLiteral("  --runs N            calls measured for each figure, of which the median counts (default %1)\n").arg(defaultRuns);
}

CommandLine::CommandLine(int argc, char** argv, const char* program)
{
    // --help is caught before Google Benchmark sees the arguments; the printed default is always
    // 15 runs here, whatever the program later passes to settings.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--help") == 0) {
            QTextStream(stdout) << usage(program, 15, true);
            std::exit(0);
        }
    pinLocalTimeZone();   // as the program does
    // Copied so the interleaving flag can be inserted and Initialize can remove flags without
    // touching the caller's argv.
    args_.assign(argv, argv + argc);
    // 38 is the length of "--benchmark_enable_random_interleaving", so any value the user gives,
    // true or false, wins over the default.
    if (std::none_of(args_.begin(), args_.end(), [](const char* a) { return qstrncmp(a, "--benchmark_enable_random_interleaving", 38) == 0; }))
        args_.insert(args_.begin() + 1, interleave);
    // A member, so argc() can hand out a reference that Initialize has already lowered.
    count_ = int(args_.size());
    // Initialize removes the flags it recognises and lowers count_, leaving the rest for
    // QCoreApplication.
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
        // Only --runs followed by a positive integer is taken. For "--runs 0", --runs itself
        // becomes the unknown option; "0" is then skipped, because only the first unknown is kept.
        if (rest[i] == QLatin1String("--runs") && i + 1 < rest.size() && rest[i + 1].toInt() > 0)
            s.runs = rest[++i].toInt();
        else if (error.isEmpty())
            error = QStringLiteral("unknown option ") + rest[i];
    }
    // The shop parser's error wins, since the loop writes error only while it is empty.
    if (!shop || !error.isEmpty()) {
        QTextStream(stderr) << error << "\n" << usage(program, defaultRuns, benchmarkFlags);
        return std::nullopt;
    }
    s.shop = *shop;
    return s;
}

std::function<double()> timed(std::function<void()> prepare, std::function<void()> measure, std::function<void()> check)
{
    // Moved into the closure, which Figure::once keeps and calls for every warm-up and repetition.
    return [prepare = std::move(prepare), measure = std::move(measure), check = std::move(check)] {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        measure();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // check runs after the clock stops. A NotDone it raises leaves once, so no seconds come
        // back for a call that did not do its work.
        check();
        return seconds;
    };
}

bool run(const std::vector<Group>& groups, int runs, const QString& heading)
{
    // The first reason each figure failed for; such a figure has no median.
    std::map<std::string, std::string> failed;
    for (const Group& g : groups)
        for (const Figure& fig : g.figures) {
            try {
                // Two warm-ups; a failure here keeps the figure from being registered at all, so
                // it only shows as not measured.
                for (int i = 0; i < 2; ++i)
                    fig.once();
            } catch (const std::exception& e) {
                // emplace keeps the first reason when the name is already there.
                failed.emplace(fig.name, e.what());
                continue;
            }
            benchmark::RegisterBenchmark(fig.name.c_str(),
                                         [once = fig.once, name = fig.name, &failed](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 try {
                                                     // With UseManualTime the median is taken over these
                                                     // seconds, so prepare and check stay out of it.
                                                     state.SetIterationTime(once());
                                                 } catch (const std::exception& e) {
                                                     failed.emplace(name, e.what());
                                                     // Ends this repetition with an error, which the
                                                     // reporter ignores; the entry in failed also keeps
                                                     // the figure out of the summary if other repetitions
                                                     // succeeded.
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
    benchmark::ClearRegisteredBenchmarks();   // a later run() measures only its own groups
    benchmark::Shutdown();

    out(QString());
    out(heading);
    const auto median = [&](const Figure& fig) {
        const auto it = reporter.medianMs.find(fig.name);
        // -1 means no median: filtered out, or failed.
        return it == reporter.medianMs.end() || failed.count(fig.name) ? -1.0 : it->second;
    };
    // A figure neither measured nor failed was left out by --benchmark_filter.
    const auto shownAtAll = [&](const Figure& f) { return median(f) >= 0 || failed.count(f.name) > 0; };
    for (const Group& g : groups) {
        if (std::none_of(g.figures.begin(), g.figures.end(), shownAtAll))
            continue;   // filtered out
        out(g.title);
        // Only the first reference figure is the yardstick; later references print as references
        // without being compared with.
        const auto firstReference = std::find_if(g.figures.begin(), g.figures.end(), [](const Figure& f) { return f.reference; });
        // -1 when there is no reference or it has no median, which leaves other figures with only
        // the target's text.
        const double referenceMs = firstReference == g.figures.end() ? -1 : median(*firstReference);
        for (const Figure& fig : g.figures) {
            if (const auto f = failed.find(fig.name); f != failed.end()) {
                // Width -48 left-aligns the name in 48 columns, as in the measured lines.
                out(QStringLiteral("  %1  NOT MEASURED: %2").arg(QString::fromStdString(fig.name), -48).arg(QString::fromStdString(f->second)));
                continue;
            }
            const double m = median(fig);
            if (m < 0)
                continue;
            QString verdict = QStringLiteral("reference");
            if (!fig.reference) {
                verdict = QStringLiteral("target %1: ").arg(g.target);
                // A target in milliseconds takes precedence over the comparison with the
                // reference.
                if (g.targetMs > 0)
                    verdict += m < g.targetMs ? QStringLiteral("met") : QStringLiteral("MISSED");
                else if (referenceMs > 0) {
                    // For example, a 6 ms median against a 2 ms reference prints "3.00 × the
                    // reference".
                    verdict += QStringLiteral("%1 × the reference").arg(m / referenceMs, 0, 'f', 2);
                    // Two decimals hide a target such as 50× faster: the speed-up itself is printed too.
                    if (m > 0 && m < referenceMs)
                        verdict += QStringLiteral(" (%1× faster)").arg(referenceMs / m, 0, 'f', 0);
                }
            }
            out(QStringLiteral("  %1  %2   %3").arg(QString::fromStdString(fig.name), -48).arg(ms(m), verdict));
        }
    }
    if (failed.empty())
        return true;
    QTextStream err(stderr);
    // failed has one entry per figure, so this counts figures, not calls.
    err << failed.size() << " figure(s) not measured, as a call failed or did not do its work:\n";
    for (const auto& [name, why] : failed)
        err << "  " << QString::fromStdString(name) << ": " << QString::fromStdString(why) << "\n";
    err.flush();
    return false;
}
}
