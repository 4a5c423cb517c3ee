// The balance lists on the synthetic shop: the customer card list's "Carileri Sorgula" and the main
// window's "SORGULA (F2)" by balance state, name, code, group, root and a one-month due-date range. Each
// figure is printed beside the documented statement (every movement summed per customer on each press)
// sent through the raw driver in the same run, and the rows each form listed are compared with that
// statement's: id, alacak, borc and toplam of every row, in any order; every timed call is checked to
// have listed as many rows. The card list's own statement through the raw driver is printed too, for
// what the dataset and the grid add. Then the bulk movement report opened with every movement, beside its
// own statement through the raw driver.
#include "app/anaekranform.h"
#include "app/ownschema.h"
#include "app/tdm.h"
#include "bench/harness.h"
#include "bench/shop.h"
#include "customers/carihareketraporform.h"
#include "customers/carikartform.h"
#include "platform/dataset.h"
#include "platform/dberror.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// BenchShop::open registers this connection name. Passing false to QSqlDatabase::database makes
// the lookups below skip any open attempt.
const QString Connection = QStringLiteral("bench");

QString number(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("Null") : QString::number(v.toString().toDouble(), 'f', 4);
}

// A filter as both lists take it; what a list has no box for stays empty there.
struct Filter {
    // Every filter starts as "BORÇLULAR" with empty text boxes.
    QString durum = QStringLiteral("BORÇLULAR");
    // The panel has no code box (panelSet never reads kod), so the code case runs on the card list
    // only.
    QString kod, adi, grup, root;
    // With vade off, vade1 and vade2 stay default-constructed, but they are still set into the
    // date edits.
    bool vade = false;
    QDate vade1, vade2;
};

// The documented statement of the card list, every movement summed on each press.
struct Documented {
    QString sql;
    QVariantMap params;

    // The statement is built one line at a time. Each non-empty text filter adds a LIKE whose
    // value is wrapped in %, so adi "Ayşe" adds the Cari_Adi line bound to "%Ayşe%". Empty filters
    // add neither a line nor a parameter.
    explicit Documented(const Filter& f)
    {
        QStringList s{QStringLiteral(" Select c.*,  sum(alacak) as alacak,sum(borc) as borc,sum(borc-alacak) as toplam, c.sonislemtarihi as tarih "),
                      QStringLiteral(" from cari c inner join carihareketler ch on c.id=ch.cari"), QStringLiteral(" where c.id is not null")};
        const auto like = [&](const QString& value, const QString& name, const QString& line) {
            if (value.isEmpty())
                return;
            s << line;
            params.insert(name, QStringLiteral("%") + value + QStringLiteral("%"));
        };
        like(f.kod, QStringLiteral("kod"), QStringLiteral(" and  Cari_Kodu like :kod"));
        like(f.adi, QStringLiteral("adi"), QStringLiteral(" and  Cari_Adi like :adi"));
        like(f.grup, QStringLiteral("grup"), QStringLiteral(" and  Grup like :grup"));
        like(f.root, QStringLiteral("root"), QStringLiteral(" and  root like :root"));
        // Deleted customers are excluded in every case.
        s << QStringLiteral(" and c.silindi=0");
        // The range is inclusive at both ends and filters movements, so the sums cover only the
        // movements due in the range.
        if (f.vade) {
            s << QStringLiteral(" and ch.vadetarihi>=:vade1") << QStringLiteral(" and  ch.vadetarihi<=:vade2");
            params.insert(QStringLiteral("vade1"), f.vade1);
            params.insert(QStringLiteral("vade2"), f.vade2);
        }
        s << QStringLiteral("  group by c.id desc ");
        // BORÇLULAR keeps customers whose borc minus alacak is above zero, and ALACAKLILAR keeps
        // those below zero. A customer at exactly zero falls in neither. Any other state adds no
        // having clause.
        if (f.durum == QStringLiteral("BORÇLULAR"))
            s << QStringLiteral(" having toplam >0");
        else if (f.durum == QStringLiteral("ALACAKLILAR"))
            s << QStringLiteral(" having toplam <0");
        sql = s.join(QLatin1Char('\n'));
    }

    // Every row fetched and every value read; the rows' keys for the comparison when asked.
    int run(QStringList* keys = nullptr) const
    {
        // The statement is prepared on each call. Forward-only reading keeps the driver from
        // holding rows the loop has passed.
        QSqlQuery q(QSqlDatabase::database(Connection, false));
        q.setForwardOnly(true);
        q.prepare(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec())
            throw DbError(q.lastError().text());
        const QSqlRecord rec = q.record();
        const int columns = rec.count();
        const int id = rec.indexOf(QStringLiteral("id")), alacak = rec.indexOf(QStringLiteral("alacak")),
                  borc = rec.indexOf(QStringLiteral("borc")), toplam = rec.indexOf(QStringLiteral("toplam"));
        int rows = 0;
        while (q.next()) {
            // Every column is read, so the timed figure covers reading the values as well as
            // fetching the rows.
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            // Keys are built only when asked. The timed calls pass none, so building the keys
            // stays out of the measured figure.
            if (keys)
                *keys << QStringLiteral("%1|%2|%3|%4").arg(q.value(id).toString(), number(q.value(alacak)), number(q.value(borc)),
                                                          number(q.value(toplam)));
            ++rows;
        }
        return rows;
    }
};

// Builds the same key shape as Documented::run, sorted, so the comparison with the sorted expected
// list ignores row order.
QStringList listed(const Dataset& d)
{
    QStringList keys;
    const int id = d.fieldIndex(QStringLiteral("id")), alacak = d.fieldIndex(QStringLiteral("alacak")),
              borc = d.fieldIndex(QStringLiteral("borc")), toplam = d.fieldIndex(QStringLiteral("toplam"));
    for (int r = 0; r < d.recordCount(); ++r)
        keys << QStringLiteral("%1|%2|%3|%4").arg(d.valueAt(r, id).toString(), number(d.valueAt(r, alacak)),
                                                  number(d.valueAt(r, borc)), number(d.valueAt(r, toplam)));
    keys.sort();
    return keys;
}

}

int main(int argc, char** argv)
{
    Bench::CommandLine line(argc, argv, "bench_balancelists");
    // Without a platform set, the offscreen one lets the forms be created with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(line.argc(), line.argv());
    // Runs default to 15. An empty result, from bad arguments, exits with 2.
    const auto settings = Bench::settings(app.arguments().mid(1), "bench_balancelists", 15, true);
    if (!settings)
        return 2;
    const BenchShop::Options* options = &settings->shop;
    const int runs = settings->runs;

    int differing = 0;
    try {
        const BenchShop::Facts facts = BenchShop::open(Connection, *options, Bench::out);
        Tdm tdm;
        // The forms reach the database through dm, so it must point at this Tdm before either form
        // is created.
        dm = &tdm;
        // The login reuses the database name that the bench connection opened.
        tdm.myLogin = {options->server, QSqlDatabase::database(Connection, false).databaseName(), QStringLiteral("root"), QString()};
        QString connectError;
        if (!tdm.connectMysql(&connectError))
            throw DbError(connectError);

        // Both screens stay open, as the user works in them.
        auto card = std::make_unique<Tcarikartform>();
        card->show();
        auto panel = std::make_unique<Tanaekranform>();
        Tcarikartform* k = card.get();
        Tanaekranform* p = panel.get();
        // Writes each filter field into the card list's widgets, found by object name. The root
        // value is added as an item before it is selected, since setCurrentText on a combo that is
        // not editable selects only an existing item.
        const auto cardSet = [k](const Filter& f) {
            auto* durum = k->findChild<QComboBox*>(QStringLiteral("suiComboBox7"));
            durum->setCurrentIndex(durum->findText(f.durum));
            k->findChild<QLineEdit*>(QStringLiteral("suiEdit14"))->setText(f.kod);
            k->findChild<QLineEdit*>(QStringLiteral("suiEdit15"))->setText(f.adi);
            k->findChild<QComboBox*>(QStringLiteral("suiComboBox3"))->setEditText(f.grup);
            auto* root = k->findChild<QComboBox*>(QStringLiteral("suiComboBox6"));
            root->addItem(f.root);
            root->setCurrentText(f.root);
            k->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(f.vade);
            k->findChild<QDateEdit*>(QStringLiteral("RzDateTimeEdit1"))->setDate(f.vade1);
            k->findChild<QDateEdit*>(QStringLiteral("RzDateTimeEdit2"))->setDate(f.vade2);
        };
        // Clears toplamEdit and unchecks the transaction-date filter, so that only the filters
        // shared with the card list apply on the panel.
        const auto panelSet = [p](const Filter& f) {
            auto* durum = p->findChild<QComboBox*>(QStringLiteral("durumCombo"));
            durum->setCurrentIndex(durum->findText(f.durum));
            p->findChild<QLineEdit*>(QStringLiteral("adiEdit"))->setText(f.adi);
            p->findChild<QLineEdit*>(QStringLiteral("toplamEdit"))->clear();
            p->findChild<QComboBox*>(QStringLiteral("grupCombo"))->setEditText(f.grup);
            auto* root = p->findChild<QComboBox*>(QStringLiteral("rootCombo"));
            root->addItem(f.root);
            root->setCurrentText(f.root);
            p->findChild<QCheckBox*>(QStringLiteral("islemTarihiCheck"))->setChecked(false);
            p->findChild<QCheckBox*>(QStringLiteral("vadeTarihiCheck"))->setChecked(f.vade);
            p->findChild<QDateEdit*>(QStringLiteral("vadeTarihi1"))->setDate(f.vade1);
            p->findChild<QDateEdit*>(QStringLiteral("vadeTarihi2"))->setDate(f.vade2);
        };

        std::vector<Bench::Group> all;
        // For each case, runs the documented statement once untimed to get the expected keys and
        // row count. It then presses each list once untimed for the comparison, and only then
        // builds the timed figures.
        const auto filter = [&](const char* name, const QString& title, const Filter& f, bool onPanel) {
            auto reference = std::make_shared<Documented>(f);
            QStringList expected;
            const int documentedRows = reference->run(&expected);
            expected.sort();
            // Due-date cases get 1 s, every other case 300 ms.
            const double targetMs = f.vade ? 1000 : 300;
            const QString target = f.vade ? QStringLiteral("< 1 s") : QStringLiteral("< 300 ms");
            // A mismatch only counts in differing, and differing decides exit code 3 at the end;
            // the run goes on.
            const auto check = [&](const char* list, const Dataset& d) {
                const bool same = listed(d) == expected;
                differing += same ? 0 : 1;
                return QStringLiteral("%1: %L2 rows, %3").arg(QString::fromLatin1(list)).arg(d.recordCount())
                    .arg(same ? QStringLiteral("the documented statement's rows and sums") : QStringLiteral("ROWS OR SUMS DIFFER"));
            };
            cardSet(f);
            k->XiButton1Click();
            QString note = check("card list", dm->cariquery);
            // The card list's own statement through the raw driver: what the server and the driver take of
            // the figure, the rest being the dataset and the grid.
            auto own = std::make_shared<Documented>(*reference);
            own->sql = dm->cariquery.sqlText();
            if (onPanel) {
                panelSet(f);
                p->AdvGlassButton1Click();
                // The section call drops the list name from check's text, so "panel: 42 rows, …"
                // becomes "42 rows, …".
                note += QStringLiteral("; panel: ") + check("panel", dm->anacariquery).section(QStringLiteral(": "), 1);
            }
            // Requires at least one row, so that an empty list cannot pass the comparison
            // trivially.
            Bench::expect(title + QStringLiteral(": the documented statement lists any rows"), documentedRows > 0, true);
            const auto lists = [=](const char* list, const Dataset* d) {
                return [=] { Bench::expect(title + QLatin1String(": rows in the ") + QLatin1String(list), d->recordCount(), documentedRows); };
            };
            // The row count sits behind a shared pointer, so the timed lambda and the check lambda
            // see the same count through their copies.
            const auto reads = [=](const std::shared_ptr<Documented>& statement, const char* which) {
                auto rows = std::make_shared<int>(0);
                return Bench::timed([] {}, [=] { *rows = statement->run(); },
                                    [=] { Bench::expect(title + QLatin1String(": rows read by ") + QLatin1String(which), *rows, documentedRows); });
            };
            // Each figure's setup lambda reapplies the filter before each timed press.
            std::vector<Bench::Figure> figures{{std::string("card_list/") + name,
                                                Bench::timed([=] { cardSet(f); }, [k] { k->XiButton1Click(); }, lists("card list", &dm->cariquery))}};
            if (onPanel)
                figures.push_back({std::string("balance_panel/") + name,
                                   Bench::timed([=] { panelSet(f); }, [p] { p->AdvGlassButton1Click(); }, lists("panel", &dm->anacariquery))});
            figures.push_back({std::string("card_list_statement_alone/") + name, reads(own, "the card list's statement"), true});
            figures.push_back({std::string("documented_statement/") + name, reads(reference, "the documented statement"), true});
            all.push_back({QStringLiteral("%1 (%L2 rows by the documented statement; %3)").arg(title).arg(documentedRows).arg(note),
                           target, targetMs, figures});
        };
        Filter f;
        filter("debtors", QStringLiteral("\"BORÇLULAR\""), f, true);
        // The creditors case keeps the debtors filter and changes only the state. Every later case
        // starts again from Filter{}.
        f.durum = QStringLiteral("ALACAKLILAR");
        filter("creditors", QStringLiteral("\"ALACAKLILAR\""), f, true);
        f = Filter{};
        f.adi = QStringLiteral("Ayşe");
        filter("name", QStringLiteral("\"BORÇLULAR\" by the name \"Ayşe\""), f, true);
        f = Filter{};
        f.kod = QStringLiteral("C0001");
        filter("code", QStringLiteral("\"BORÇLULAR\" by the code \"C0001\""), f, false);
        f = Filter{};
        f.grup = QStringLiteral("TOPTAN");
        filter("group", QStringLiteral("\"BORÇLULAR\" in the group \"TOPTAN\""), f, true);
        f = Filter{};
        f.root = QStringLiteral("KUZEY");
        filter("root", QStringLiteral("\"BORÇLULAR\" under the root \"KUZEY\""), f, true);
        f = Filter{};
        f.vade = true;
        // A one-month due range, March 2021, with both ends inclusive.
        f.vade1 = QDate(2021, 3, 1);
        f.vade2 = QDate(2021, 3, 31);
        filter("due_month", QStringLiteral("\"BORÇLULAR\" due 01.03.2021 - 31.03.2021"), f, true);

        // What every start now does whatever the workstation's version: one look at the catalogue.
        // Its check: it found everything there, so it made and rebuilt nothing.
        auto outcome = std::make_shared<OwnSchema::Outcome>();
        auto answer = std::make_shared<QVariant>();
        all.push_back({QStringLiteral("The start's check of what the program needs of the schema (all there)"), QStringLiteral("< 10 ms"), 10,
                       {{"start_check/own_schema", Bench::timed([] {}, [outcome] { *outcome = OwnSchema::ensure(dm->connection()); },
                                                                [outcome] {
                                                                    // Collects every object made, every trigger removed
                                                                    // and, if the totals were rebuilt, "the totals". The
                                                                    // expectation demands none.
                                                                    const QStringList changed = outcome->made + outcome->removedTriggers
                                                                        + (outcome->totalsRebuilt ? QStringList{QStringLiteral("the totals")}
                                                                                                  : QStringList{});
                                                                    Bench::expect(QStringLiteral("made again by the start's check: ")
                                                                                      + changed.join(QStringLiteral(", ")),
                                                                                  changed.size(), 0);
                                                                })},
                        {"start_check/one_round_trip",
                         Bench::timed([] {}, [answer] {
                             QSqlQuery q(dm->connection());
                             *answer = q.exec(QStringLiteral("select 1")) && q.next() ? q.value(0) : QVariant();
                         }, [answer] { Bench::expect(QStringLiteral("the answer to select 1"), *answer, 1); }),
                         true}}});

        // A false result is kept until the forms are released, and then gives exit code 4.
        const bool measured = Bench::run(all, runs,
                                         QStringLiteral("Medians of %1 calls on the shop of scale %2 (%L3 customers, %L4 movements):")
                                             .arg(runs).arg(options->scale).arg(facts.customers).arg(facts.movements));
        // Both list forms are released before the report form is opened.
        panel.reset();
        card.reset();

        // "Toplu Cari Hareket Raporu" with no filter lists every movement of the shop: at full scale its
        // statement runs past the workstation's bound, and the form waits for it as the server runs it.
        // Beside it, its own statement through the raw driver, every value read. Few calls: each reads it all.
        auto report = std::make_unique<TCarihareketraporform>();
        TCarihareketraporform* r = report.get();
        QSqlQuery counted(dm->connection());
        // The expected row count: movements of customers that are not deleted.
        if (!counted.exec(QStringLiteral("select count(*) from carihareketler ch join cari c on ch.cari=c.id where silindi=0")) || !counted.next())
            throw DbError(counted.lastError().text());
        const int listedMovements = counted.value(0).toInt();
        // One untimed open captures the report's statement text from dm->cariquery.
        r->XiButton1Click();
        auto reportStatement = std::make_shared<Documented>(Filter{});
        reportStatement->sql = dm->cariquery.sqlText();
        // The report's statement is run with no bound values, so the copied parameters are
        // dropped.
        reportStatement->params.clear();
        // Closing here matches each timed run's setup, which also starts from a closed dataset.
        dm->cariquery.close();
        const QString reportTitle = QStringLiteral("\"Toplu Cari Hareket Raporu\" with every movement (%L1 rows)").arg(listedMovements);
        auto rawRows = std::make_shared<int>(0);
        const bool reportMeasured = Bench::run(
            {{reportTitle, QStringLiteral("every row listed, beside its statement"), 0,
              {{"movement_report/open", Bench::timed([] { dm->cariquery.close(); }, [r] { r->XiButton1Click(); },
                                                     [=] { Bench::expect(reportTitle + QStringLiteral(": rows listed"), dm->cariquery.recordCount(), listedMovements); })},
               {"movement_report_statement_alone/open",
                Bench::timed([] {}, [=] { *rawRows = reportStatement->run(); },
                             [=] { Bench::expect(reportTitle + QStringLiteral(": rows read by its statement"), *rawRows, listedMovements); }),
                true}}}},
            std::min(runs, 3), QStringLiteral("Medians of %1 calls on the same shop:").arg(std::min(runs, 3)));
        dm->cariquery.close();
        report.reset();
        // The forms are released before a failed measurement returns 4.
        if (!measured || !reportMeasured)
            return 4;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        // Any exception, including DbError, prints its text and exits with 1.
        return 1;
    }
    // Exit 3 if any list's rows or sums differed from the documented statement's.
    return differing == 0 ? 0 : 3;
}
