// The SQL editor's check whether a text only reads, as it runs after every statement: the usual server,
// whose only stored functions are its own in sys, and one where a login made a writing function and a
// view over it in sys, with a text that names neither and one that names the view (which is then read).
// Each beside what the check cost before it followed the system schemas, one look at the routines
// elsewhere, and one round trip, measured in the same run.
#include "app/readonlysql.h"
#include "bench/harness.h"
#include "bench/shop.h"
#include "platform/dberror.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
const QString Connection = QStringLiteral("bench");
const QString Read = QStringLiteral("select c.cari_kodu, sum(h.borc) from cari c inner join carihareketler h on h.cari=c.id\n"
                                    "where c.silindi=0 group by c.id");

// The first column of the first row, so a call's check can see what it read.
QVariant exec(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(Connection, false));
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
    return q.next() ? q.value(0) : QVariant();
}

// The login's function and view in sys are made or dropped untimed before a call that needs them so,
// since the figures run interleaved.
struct SysObjects {
    QString database;
    bool present = false;
    void set(bool wanted)
    {
        if (wanted == present)
            return;
        if (wanted) {
            exec(QStringLiteral("create function sys.f_bench_sqlcheck() returns int modifies sql data begin "
                                "update %2.carihareketler set bakiye=bakiye where id=0; return 1; end").arg(database));
            exec(QStringLiteral("create view sys.v_bench_sqlcheck as select sys.f_bench_sqlcheck() x"));
        } else {
            exec(QStringLiteral("drop view if exists sys.v_bench_sqlcheck"));
            exec(QStringLiteral("drop function if exists sys.f_bench_sqlcheck"));
        }
        present = wanted;
    }
};

std::vector<Bench::Figure> figures(const char* name, SysObjects* sys, bool present)
{
    const auto prepare = [sys, present] { sys->set(present); };
    auto got = std::make_shared<QVariant>();
    const auto check = [&](const std::string& figure, const QString& text, bool reads) {
        return Bench::Figure{figure, Bench::timed(
                                         prepare, [got, text] { *got = ReadOnlySql::onlyReads(QSqlDatabase::database(Connection, false), text); },
                                         [got, reads] {
                                             Bench::expect(reads ? QStringLiteral("the read taken for a read")
                                                                 : QStringLiteral("the view over a writing function followed"),
                                                           *got, reads);
                                         })};
    };
    std::vector<Bench::Figure> out{check(std::string("sqlcheck/") + name, Read, true)};
    if (present)
        out.push_back(check(std::string("sqlcheck/naming_the_view/") + name, QStringLiteral("select * from sys.v_bench_sqlcheck"), false));
    // What the check cost before it looked into the system schemas: one look at the other schemas' routines.
    out.push_back({std::string("routines_outside_system_schemas/") + name, Bench::timed(prepare, [got] {
                       *got = exec(QStringLiteral("select count(*) from information_schema.routines where routine_type<>'PROCEDURE' "
                                                  "and routine_schema not in ('sys', 'mysql', 'information_schema', 'performance_schema')"));
                   }, [got] { Bench::expect(QStringLiteral("the routines counted"), got->isValid(), true); }),
                   true});
    out.push_back({std::string("one_round_trip/") + name,
                   Bench::timed(prepare, [got] { *got = exec(QStringLiteral("select 1")); },
                                [got] { Bench::expect(QStringLiteral("the round trip's answer"), got->toInt(), 1); }),
                   true});
    return out;
}
}

int main(int argc, char** argv)
{
    Bench::CommandLine line(argc, argv, "bench_sqlcheck");
    QCoreApplication app(line.argc(), line.argv());
    const auto settings = Bench::settings(app.arguments().mid(1), "bench_sqlcheck", 15, true);
    if (!settings)
        return 2;
    try {
        BenchShop::open(Connection, settings->shop, Bench::out);
        SysObjects sys{QSqlDatabase::database(Connection, false).databaseName()};
        sys.present = true;
        sys.set(false);   // also what an interrupted run left
        const auto dropped = qScopeGuard([&] { sys.set(false); });
        // One look at the catalogue by name, and one more for each level of views a text names, against what one
        // look at the routines costs in the same run.
        const QString target = QStringLiteral("≤ 3 × one look at the routines, one more for each view named");
        const bool measured = Bench::run({{QStringLiteral("The SQL editor's check after a read, no stored function but the server's own"), target, 0,
                     figures("usual", &sys, false)},
                    {QStringLiteral("The same with a writing function and a view over it in sys"), target, 0,
                     figures("with_views", &sys, true)}},
                   settings->runs, QStringLiteral("Medians of %1 calls:").arg(settings->runs));
        if (!measured)
            return 4;
    } catch (const DbError& e) {
        QTextStream(stderr) << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}
