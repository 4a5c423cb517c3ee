#pragma once

#include "bench/shop.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What the benchmark programs share: their command line, the timing of one call, Google Benchmark's
// repetitions and the summary that prints every figure's median beside its target and references.
namespace Bench {

void out(const QString& line);

// The usage lines every program prints: the shop's options and --runs.
QString usage(const char* program, int defaultRuns, bool benchmarkFlags);

// The command line of a program measured through Google Benchmark: --help prints the usage and ends the
// program; Google Benchmark takes its own flags, with random interleaving on unless given, so a busy
// moment of the machine does not fall on one figure alone; the application is made from what is left.
class CommandLine {
public:
    CommandLine(int argc, char** argv, const char* program);
    int& argc() { return count_; }
    char** argv() { return args_.data(); }

private:
    std::vector<char*> args_;
    int count_ = 0;
};

struct Settings {
    BenchShop::Options shop;
    int runs = 15;
};

// The shop's options and --runs N from the application's arguments (without the program); on anything
// else, what was wrong and the usage go to stderr and nothing comes back.
std::optional<Settings> settings(const QStringList& arguments, const char* program, int defaultRuns, bool benchmarkFlags);

// A timed call that did not do its work: a refusal, a statement that wrote nothing, a list that read other
// rows. Its time is no figure of what it was meant to do, so it is never printed as one.
class NotDone : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The check every benchmark makes untimed after each timed call, on what the call left behind (rows
// written, a quantity added, rows listed), never on how it got there: raises NotDone naming `what` and
// both values unless `got` is `want`.
void expect(const QString& what, const QVariant& got, const QVariant& want);

// One measured call: it returns the seconds timed, what it does untimed around them staying out.
struct Figure {
    std::string name;
    std::function<double()> once;
    bool reference = false;
};

// `prepare` untimed, then `measure` timed, then `check` untimed (it raises NotDone through expect).
std::function<double()> timed(std::function<void()> prepare, std::function<void()> measure, std::function<void()> check);

struct Group {
    QString title;
    QString target;          // as printed
    double targetMs = 0;     // 0: each figure is compared with the group's first reference instead
    std::vector<Figure> figures;
};

// Two untimed calls of every figure first, so each starts from pages in memory, then `runs` repetitions
// of one call; the medians are printed under `heading`, group by group, leaving out what the filter left
// out. A figure any of whose calls failed or did not do its work gets no median: it is printed as not
// measured, with the reason, and the result is false, for the program to end with a failure. A program
// may call it again for groups measured with fewer repetitions.
[[nodiscard]] bool run(const std::vector<Group>& groups, int runs, const QString& heading);
}
