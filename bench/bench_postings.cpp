// The running balance and the account-operation posting on the synthetic shop, each figure printed
// beside its reference measured in the same run. Every measured call runs in a transaction that is
// rolled back untimed, so the shop stays as generated and runs repeat.
#include "bench/shop.h"
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"
#if __has_include("postings/accountoperation.h")
#include "postings/accountoperation.h"
#define PELMORA_HAS_ACCOUNT_OPERATION 1
#endif

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

namespace {
const QString Connection = QStringLiteral("bench");

Statements statements()
{
    return Statements(QSqlDatabase::database(Connection, false));
}

void out(const QString& line)
{
    QTextStream(stdout) << line << Qt::endl;
}

// A movement as a posting writes it, before its balance.
void appendMovement(const Statements& st, int customer)
{
    st.exec({QStringLiteral("insert into carihareketler(islem,cari,aciklama,tarih,vadetarihi,sonislemtarihi,odemesekli,evrakno,borc,alacak,toplam)"),
             QStringLiteral("values('CARİ İSLEM',:cari,'Stoksuz Satış İşlemi','2026-01-02','2026-02-01','2026-01-02 10:00:00','Nakit','-',:borc,0,:borc2)")},
            {{QStringLiteral("cari"), customer},
             {QStringLiteral("borc"), bound(Amount::fromUnits(125000))},
             {QStringLiteral("borc2"), bound(Amount::fromUnits(125000))}});
}

// The one statement every posting ran before: it rewrites every movement of the customer.
void fullRewrite(const Statements& st, int customer)
{
    st.exec({QStringLiteral("update carihareketler h"),
             QStringLiteral(" join (select id, cari, tarih,"),
             QStringLiteral("   sum(coalesce(borc,0) - coalesce(alacak,0)) over (order by id rows between unbounded preceding and current row) as yb,"),
             QStringLiteral("   row_number() over (order by id desc) as sondan"),
             QStringLiteral("   from carihareketler where cari=:cid) r on r.id=h.id"),
             QStringLiteral(" left join cari c on c.id=r.cari and r.sondan=1"),
             QStringLiteral(" set h.bakiye=r.yb,"),
             QStringLiteral("  h.ba=case when r.yb<0 then :alacakli when r.yb=0 then :sifir else :borclu end,"),
             QStringLiteral("  c.sonislemtarihi=r.tarih")},
            {{QStringLiteral("cid"), customer},
             {QStringLiteral("alacakli"), QStringLiteral("Alacaklı")},
             {QStringLiteral("sifir"), QStringLiteral("Sıfır")},
             {QStringLiteral("borclu"), QStringLiteral("Borçlu")}});
}

// The least an update of the same rows costs: every one written, nothing computed.
void plainUpdate(const Statements& st, int customer)
{
    st.exec({QStringLiteral("update carihareketler set bakiye=coalesce(bakiye,0)+1 where cari=:cid")},
            {{QStringLiteral("cid"), customer}});
}

// A collection of 250 in cash on the account: movement, cash row, stamp, link and running balance.
// `asBefore` runs the statements the account operation form ran: its installment-sale lookup and its
// check that the customer has a movement each read every matching movement, and the balance is the
// full rewrite. Otherwise the statements are the posting's own, each check reading one row.
void composedCollection(const Session& s, int customer, const QVariant& cashBox, bool asBefore)
{
    const Statements st(s);
    const Amount tutar = Amount::fromUnits(2500000);
    st.exec({QStringLiteral("insert into carihareketler(islem,cari,aciklama,tarih,vadetarihi,sonislemtarihi,odemesekli,evrakno,borc,alacak,toplam ) "),
             QStringLiteral("values(:islem,:cari,:aciklama,:tarih,:vadetarihi,:sonislemtarihi,:odemesekli,:evrakno,:borc,:alacak,:toplam)")},
            {{QStringLiteral("islem"), QStringLiteral("CARİ İSLEM")},
             {QStringLiteral("cari"), customer},
             {QStringLiteral("aciklama"), QStringLiteral("Tahsilat")},
             {QStringLiteral("tarih"), QStringLiteral("2026-01-02")},
             {QStringLiteral("vadetarihi"), QStringLiteral("2026-01-02")},
             {QStringLiteral("sonislemtarihi"), QStringLiteral("2026-01-02 10:00:00")},
             {QStringLiteral("odemesekli"), QStringLiteral("Nakit")},
             {QStringLiteral("evrakno"), QStringLiteral("-")},
             {QStringLiteral("borc"), bound(Amount())},
             {QStringLiteral("alacak"), bound(tutar)},
             {QStringLiteral("toplam"), bound(tutar)}});
    const qint64 hareketId = RecordRoutines::sonkayitid(st);
    if (asBefore)
        st.select({QStringLiteral("select * from carihareketler where id is not null "), QStringLiteral(" and cari = :ch"),
                   QStringLiteral(" and islem =:islem"), QStringLiteral(" order by id desc")},
                  {{QStringLiteral("ch"), customer}, {QStringLiteral("islem"), QStringLiteral("TAKSİT")}});
    st.exec({QStringLiteral("insert into kasa (kasa,aciklama,tutar,tarih,ggtur,evrakno,"),
             QStringLiteral("islem) Values(:kasa,:aciklama,:tutar,:tarih,:ggtur,:evrakno,:islem)")},
            {{QStringLiteral("kasa"), cashBox},
             {QStringLiteral("aciklama"), QStringLiteral("Ayşe Yılmaz Nakit Hareket")},
             {QStringLiteral("tutar"), bound(tutar)},
             {QStringLiteral("tarih"), QStringLiteral("2026-01-02")},
             {QStringLiteral("ggtur"), QStringLiteral("Satış")},
             {QStringLiteral("evrakno"), QString::number(hareketId)},
             {QStringLiteral("islem"), QStringLiteral("GELİR")}});
    const qint64 kasaSatiri = RecordRoutines::sonkayitid(st);
    const bool hasMovement = asBefore
        ? !st.select({QStringLiteral(" Select * from carihareketler where id is not null "), QStringLiteral(" and cari=:cid"),
                      QStringLiteral(" order by id desc")},
                     {{QStringLiteral("cid"), customer}})
               .isEmpty()
        : st.first({QStringLiteral("select id from carihareketler where cari=:cid limit 1")}, {{QStringLiteral("cid"), customer}})
              .has_value();
    if (hasMovement) {
        RecordRoutines::kayitimzala(s, QStringLiteral("carihareketler"), QStringLiteral("Kayit"), hareketId);
        RecordRoutines::kasabankabagla(st, kasaSatiri, QStringLiteral("carihareketler"), QStringLiteral("Kasa"), hareketId);
    }
    if (asBefore)
        fullRewrite(st, customer);
    else
        RecordRoutines::yuruyenbakiye(st, customer);
}

// The posting itself where the library has it, else its statements composed as above.
void collection(const Session& s, int customer, const QVariant& cashBox)
{
#ifdef PELMORA_HAS_ACCOUNT_OPERATION
    AccountOperation op;
    op.kind = 2;
    op.customerId = customer;
    op.customerName = QStringLiteral("Ayşe Yılmaz");
    op.paymentKind = QStringLiteral("Nakit");
    op.cashBoxId = cashBox;
    op.amount = Amount::fromUnits(2500000);
    op.date = op.dueDate = QDate(2026, 1, 2);
    op.description = QStringLiteral("Tahsilat");
    postAccountOperation(s, op);
#else
    composedCollection(s, customer, cashBox, false);
#endif
}

using Step = std::function<void(const Statements&)>;

// One call per iteration: `prepare` untimed, `measure` timed, then everything rolled back.
void measured(benchmark::State& state, const Step& prepare, const Step& measure)
{
    const Statements st = statements();
    for (auto _ : state) {
        try {
            Transaction t(Connection);
            prepare(st);
            const auto start = std::chrono::steady_clock::now();
            measure(st);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        } catch (const DbError& e) {
            state.SkipWithError(e.text().toStdString().c_str());
            return;
        }
    }
}

struct Figure {
    const char* name;
    Step prepare, measure;
};

struct Group {
    QString title;
    QString target;
    double targetMs = 0;   // 0: compared with the first reference instead
    std::vector<Figure> figures;   // the figure first, then its references
};

std::vector<Group> groups(const BenchShop::Facts& f)
{
    const int large = f.largeCustomer;
    const qint64 firstOfLarge = statements()
                                    .scalar({QStringLiteral("select min(id) from carihareketler where cari=:c")},
                                            {{QStringLiteral("c"), large}})
                                    .toLongLong();
    const Step append = [=](const Statements& st) { appendMovement(st, large); };
    const Step editFirst = [=](const Statements& st) {
        st.exec({QStringLiteral("update carihareketler set borc=coalesce(borc,0)+1 where id=:id")},
                {{QStringLiteral("id"), firstOfLarge}});
    };
    const Step incremental = [=](const Statements& st) { RecordRoutines::yuruyenbakiye(st, large); };
    const Step rewrite = [=](const Statements& st) { fullRewrite(st, large); };
    const int medium = f.mediumCustomer;
    const QVariant cashBox = statements().scalar({QStringLiteral("select id from kasalar order by id limit 1")});
    const Session session = Session::at(Connection, 1, QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
    const Step nothing = [](const Statements&) {};
#ifdef PELMORA_HAS_ACCOUNT_OPERATION
    const QString posting = QStringLiteral("postAccountOperation");
#else
    const QString posting = QStringLiteral("its statements composed in the benchmark, as the posting runs them");
#endif

    return {
        {QStringLiteral("Running balance after one appended movement (customer %1, %L2 movements)").arg(large).arg(f.largeMovements + 1),
         QStringLiteral("< 50 ms"), 50,
         {{"balance/append/incremental", append, incremental},
          {"balance/append/plain_update_of_the_same_rows", append, [=](const Statements& st) { plainUpdate(st, large); }},
          {"balance/append/full_rewrite_as_before", append, rewrite}}},
        {QStringLiteral("Running balance after a change to the customer's first movement"),
         QStringLiteral("no slower than the full rewrite"), 0,
         {{"balance/early_change/incremental", editFirst, incremental},
          {"balance/early_change/full_rewrite_as_before", editFirst, rewrite}}},
        {QStringLiteral("Account operation: a collection in cash from customer %1 (%L2 movements); the posting is %3")
             .arg(medium).arg(f.mediumMovements).arg(posting),
         QStringLiteral("< 60 ms"), 60,
         {{"posting/account_operation", nothing, [=](const Statements&) { collection(session, medium, cashBox); }},
          {"posting/account_operation_as_before", nothing,
           [=](const Statements&) { composedCollection(session, medium, cashBox, true); }}}},
    };
}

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

void usage(QTextStream& to)
{
    to << "usage: bench_postings [options] [--benchmark_filter=REGEX and Google Benchmark's other flags]\n"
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
    // The figures and their references take turns, so a busy moment of the machine does not fall on
    // one of them alone.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(), [](const char* a) { return qstrncmp(a, "--benchmark_enable_random_interleaving", 38) == 0; }))
        args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    QCoreApplication app(count, args.data());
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
        const std::vector<Group> all = groups(facts);
        for (const Group& g : all) {
            for (const Figure& fig : g.figures) {
                // Two calls first, untimed, so every figure starts from pages in memory.
                for (int i = 0; i < 2; ++i) {
                    Transaction t(Connection);
                    fig.prepare(statements());
                    fig.measure(statements());
                }
                benchmark::RegisterBenchmark(fig.name, [fig](benchmark::State& s) { measured(s, fig.prepare, fig.measure); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->Repetitions(runs)
                    ->ReportAggregatesOnly(true);
            }
        }
        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        out(QString());
        out(QStringLiteral("Medians of %1 calls on the shop of scale %2:").arg(runs).arg(options->scale));
        for (const Group& g : all) {
            const auto median = [&](const Figure& fig) {
                const auto it = reporter.medianMs.find(fig.name);
                return it == reporter.medianMs.end() ? -1.0 : it->second;
            };
            const double figure = median(g.figures.front());
            if (figure < 0)
                continue;   // filtered out
            out(g.title);
            QString verdict;
            if (g.targetMs > 0) {
                verdict = figure < g.targetMs ? QStringLiteral("met") : QStringLiteral("MISSED");
            } else if (g.figures.size() > 1 && median(g.figures[1]) > 0) {
                verdict = QStringLiteral("%1 × the reference").arg(figure / median(g.figures[1]), 0, 'f', 2);
            }
            out(QStringLiteral("  %1  %2   target %3: %4").arg(QString::fromLatin1(g.figures.front().name), -48).arg(ms(figure), g.target, verdict));
            for (size_t i = 1; i < g.figures.size(); ++i)
                if (median(g.figures[i]) >= 0)
                    out(QStringLiteral("  %1  %2   reference").arg(QString::fromLatin1(g.figures[i].name), -48).arg(ms(median(g.figures[i]))));
        }
    } catch (const DbError& e) {
        QTextStream(stderr) << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}
