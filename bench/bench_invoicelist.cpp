// The invoice list on the synthetic shop: opening it and its filters by customer, kind and date range,
// each figure printed beside its reference measured in the same run: the same statement sent through
// the raw driver with every value read, without the data module, the grid or the totals (and, for the
// opening, the list's dataset opened alone, without the form). Every call is checked to have listed the
// rows the list's statement gives, so a list left empty or stale is never timed as a listing.
#include "app/tdm.h"
#include "bench/harness.h"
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
#include <functional>
#include <memory>

namespace {
// The named connection that BenchShop::open sets up; every query here looks it up by name, and
// passing false to QSqlDatabase::database returns it without opening it, so it must already be
// open.
const QString Connection = QStringLiteral("bench");

// The statement the list ran last, with the values it was given, through the raw driver: every row
// fetched and every value read, as the list does.
struct RawStatement {
    // The statement text as the dataset holds it, placeholders included.
    QString sql;
    // Each placeholder's value keyed by its name without the leading colon; a name used twice in
    // the text is inserted twice and keeps one entry, so it is bound once.
    QVariantMap params;

    // Copies the dataset's text, then asks the dataset for the value of every :name the pattern
    // finds in it. The name must start with a letter or underscore, so a time such as '10:00'
    // inside the text is not taken for a placeholder.
    static RawStatement lastOfTheList()
    {
        RawStatement r{dm->faturaquery.sqlText(), {}};
        // Static so the pattern is compiled once, not on every call.
        static const QRegularExpression holder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        for (auto it = holder.globalMatch(r.sql); it.hasNext();) {
            const QString name = it.next().captured(1);
            r.params.insert(name, dm->faturaquery.param(name));
        }
        return r;
    }

    // Runs the copied statement apart from the dataset and returns the rows it gave; a failing
    // exec throws DbError, so a statement that no longer runs ends the figure instead of timing
    // nothing.
    int run() const
    {
        QSqlQuery q(QSqlDatabase::database(Connection, false));
        // Forward-only lets the driver drop each row once it is read, as a list that only walks
        // forward needs.
        q.setForwardOnly(true);
        q.prepare(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec())
            throw DbError(q.lastError().text());
        // The column count is read once; each row's values then go through DoNotOptimize so the
        // reads are not optimised away.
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

}

int main(int argc, char** argv)
{
    Bench::CommandLine line(argc, argv, "bench_invoicelist");
    // Offscreen unless the caller chose a platform, so the form can be shown without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(line.argc(), line.argv());
    const auto settings = Bench::settings(app.arguments().mid(1), "bench_invoicelist", 15, true);
    // Settings that could not be read end the program with 2, before any connection is made.
    if (!settings)
        return 2;
    const BenchShop::Options* options = &settings->shop;
    const int runs = settings->runs;

    try {
        // Opens the shop on the bench connection; its facts give the large customer the filters
        // use.
        const BenchShop::Facts facts = BenchShop::open(Connection, *options, Bench::out);
        // The data module on the shop, as the program has it after logging in.
        Tdm tdm;
        // The global module points at this stack object, so every form and dataset use must end
        // before the try block does; both forms are reset explicitly below for that reason.
        dm = &tdm;
        // The module logs in with the bench database's name on the given server, user root and an
        // empty password.
        tdm.myLogin = {options->server, QSqlDatabase::database(Connection, false).databaseName(), QStringLiteral("root"), QString()};
        QString connectError;
        if (!tdm.connectMysql(&connectError))
            throw DbError(connectError);
        QSqlQuery facts2(QSqlDatabase::database(Connection, false));
        // Both counts come back in one row: the documents, and from the subquery the detail lines;
        // they only feed the opening title.
        facts2.exec(QStringLiteral("select count(*), (select count(*) from faturadetay) from fatura"));
        facts2.next();
        const qint64 documents = facts2.value(0).toLongLong(), lines = facts2.value(1).toLongLong();

        // One list stays open for the filters, as the user works in it.
        auto list = std::make_unique<Tfaturaform>();
        list->show();
        Tfaturaform* form = list.get();
        // The side bar's controls are found by object name, so renaming one in the form changes
        // what this lookup returns.
        auto* turler = list->findChild<QComboBox*>(QStringLiteral("faturaTurCombo"));
        auto* tarihli = list->findChild<QCheckBox*>(QStringLiteral("tarihCheck"));
        auto* bas = list->findChild<QDateEdit*>(QStringLiteral("baslangicTarihiEdit"));
        auto* bit = list->findChild<QDateEdit*>(QStringLiteral("bitisTarihiEdit"));
        auto* musteri = list->findChild<QLineEdit*>(QStringLiteral("musteriEdit"));
        // Puts the side bar into one state: the customer id field, the name text, the kind index
        // and the date check. The March 2021 range is set on every call, dated or not, so only the
        // check decides whether it applies.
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
        // The large customer's name, trimmed, for the filter that searches by name alone.
        const QString customerName = nameQuery.value(0).toString().trimmed();

        // What every call of a figure must list: the rows of the list's statement, which must list some.
        const auto listedRows = [](const QString& what, int rows) {
            Bench::expect(what + QStringLiteral(" lists any rows"), rows > 0, true);
            return [what, rows] { Bench::expect(what + QStringLiteral(": documents in the list"), dm->faturaquery.recordCount(), rows); };
        };
        // Gives the raw run and its check one shared counter, so the check sees the rows of the
        // run just before it; the statement is shared so it stays alive inside both closures.
        const auto rawRows = [](const QString& what, int rows, std::shared_ptr<RawStatement> statement) {
            auto got = std::make_shared<int>(0);
            return std::pair{std::function<void()>([statement, got] { *got = statement->run(); }),
                             std::function<void()>([what, rows, got] { Bench::expect(what + QStringLiteral(": rows read"), *got, rows); })};
        };

        // Sets the filter and lists once untimed, which makes the dataset hold this filter's
        // statement and values and gives the row count every later call must match. Only then is
        // the reference copied and the group built.
        const auto filter = [&](const char* name, const QString& title, std::function<void()> set) {
            auto reference = std::make_shared<RawStatement>();
            set();
            // Without this listing, lastOfTheList would copy the statement of the previous filter.
            form->listeleButtonClick();
            *reference = RawStatement::lastOfTheList();
            const int listed = dm->faturaquery.recordCount();
            const auto [rawRun, rawCheck] = rawRows(title, listed, reference);
            // The title carries the listed count; "< 300 ms" is printed as the target and 300 is
            // passed with it.
            return Bench::Group{QStringLiteral("%1 (%L2 documents listed)").arg(title).arg(listed), QStringLiteral("< 300 ms"), 300,
                                {{std::string("invoice_list/filter/") + name,
                                  Bench::timed(set, [form] { form->listeleButtonClick(); }, listedRows(title, listed))},
                                 {std::string("invoice_list/filter/") + name + "/raw_statement", Bench::timed([] {}, rawRun, rawCheck), true}}};
        };

        // Holds the form each opening call creates; the reset and create closures share it so the
        // next call's reset destroys the previous form.
        auto opened = std::make_shared<std::unique_ptr<Tfaturaform>>();
        auto openReference = std::make_shared<RawStatement>();
        {
            // A form shown and closed once so the dataset holds the statement the list runs on
            // opening, before any filter is set; that statement becomes the reference for all
            // three opening figures.
            Tfaturaform warm;
            warm.show();
            *openReference = RawStatement::lastOfTheList();
            warm.close();
        }
        const QString opening = QStringLiteral("The opened list");
        // The raw statement's row count is the number every opening figure is checked against.
        const int openRows = openReference->run();
        const auto openedListed = listedRows(opening, openRows);
        const auto [openRaw, openRawCheck] = rawRows(opening, openRows, openReference);
        std::vector<Bench::Group> all;
        all.push_back({QStringLiteral("Opening the invoice list on %L1 documents with %L2 lines (%L3 listed)").arg(documents).arg(lines).arg(openRows),
                       QStringLiteral("< 1 s"), 1000,
                       {{"invoice_list/open", Bench::timed([opened] { opened->reset(); },
                                                           [opened] {
                                                               *opened = std::make_unique<Tfaturaform>();
                                                               (*opened)->show();
                                                           },
                                                           openedListed)},
                        {"invoice_list/open/raw_statement", Bench::timed([] {}, openRaw, openRawCheck), true},
                        {"invoice_list/open/dataset_alone", Bench::timed([opened] { opened->reset(); },
                                                                         [openReference] {
                                                                             // The dataset run alone: closed, its values cleared,
                                                                             // given the opening text and opened, so only the
                                                                             // text runs, with no values bound.
                                                                             Dataset& q = dm->faturaquery;
                                                                             q.close();
                                                                             q.clearParams();
                                                                             q.setSql(openReference->sql);
                                                                             q.open();
                                                                         },
                                                                         openedListed),
                         true}}});
        // Customer id set, name empty, first kind, no dates.
        all.push_back(filter("customer_id", QStringLiteral("Filter by customer %1, as the customer's openers list").arg(facts.largeCustomer),
                             [=] { sideBar(facts.largeCustomer, QString(), 0, false); }));
        // Id 0 and the name text, so the list filters by the name alone.
        all.push_back(filter("customer_name", QStringLiteral("Filter by the name \"%1\" in the side bar").arg(customerName),
                             [=] { sideBar(0, customerName, 0, false); }));
        // Kind index 2 with no customer or dates; the index is the combo's third entry.
        all.push_back(filter("kind", QStringLiteral("Filter by kind \"Alış Faturası\""), [=] { sideBar(0, QString(), 2, false); }));
        // No customer, first kind, dates checked, so the fixed March range applies.
        all.push_back(filter("date_range", QStringLiteral("Filter by date range 01.03.2021 - 31.03.2021"),
                             [=] { sideBar(0, QString(), 0, true); }));

        // Runs every group for the given number of calls; false when a figure could not be
        // measured.
        const bool measured = Bench::run(all, runs, QStringLiteral("Medians of %1 calls on the shop of scale %2:").arg(runs).arg(options->scale));
        // Both forms are destroyed here, while the data module they use is still alive.
        opened->reset();
        list.reset();
        // The forms are released before the failure code, so ending with 4 leaves nothing open on
        // the module.
        if (!measured)
            return 4;
    } catch (const std::exception& e) {
        // Any standard exception is printed and ends the program with 1.
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
