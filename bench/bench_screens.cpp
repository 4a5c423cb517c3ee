// Every screen on the synthetic shop: each form the main window can open, through the registry as its
// openers do, with the main window as parent, and the main window's "İstatistikler" page. A screen whose
// lists run past a workstation's statement bound is waited for as the server runs them. Each open is
// timed once (the figures are the wait a user meets, not medians) and checked: the form was shown and no
// error box came up while it opened. The reports and lists that read only when asked are asked too:
// the stock list and the profit report, the cash report, the customer search, the products and services.
// Forms that only open over a document of another form (the till's payment), start the program (the
// login, the installation) or hold an outside web page are left out. The till needs a quick-sale
// customer: the first customer is made one while it opens.
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "bench/harness.h"
#include "bench/shop.h"
#include "customers/cariaraform.h"
#include "sales/kasaraporform.h"
#include "service/urunhizmetform.h"
#include "stock/urunstokraporform.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QMap>
#include <QTextStream>
#include <functional>
#include <memory>

namespace {
const QString Connection = QStringLiteral("bench");

QString errorsShown()
{
    QStringList texts;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind == Dialogs::Kind::Error || s.icon == QMessageBox::Critical)
            texts << s.text;
    return texts.join(QStringLiteral(" | "));
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto settings = Bench::settings(app.arguments().mid(1), "bench_screens", 1, false);
    if (!settings)
        return 2;
    const BenchShop::Options& options = settings->shop;
    Dialogs::setTestMode(true);

    QStringList failed;
    try {
        const BenchShop::Facts facts = BenchShop::open(Connection, options, Bench::out);
        Tdm tdm;
        dm = &tdm;
        tdm.myLogin = {options.server, QSqlDatabase::database(Connection, false).databaseName(), QStringLiteral("root"), QString()};
        QString connectError;
        if (!tdm.connectMysql(&connectError))
            throw DbError(connectError);
        QSqlQuery first(dm->connection());
        if (!first.exec(QStringLiteral("select min(id) from cari where silindi=0")) || !first.next())
            throw DbError(first.lastError().text());
        const QString customer = first.value(0).toString();

        Bench::out(QStringLiteral("Every screen opened once on the shop of scale %1 (%L2 customers, %L3 movements):")
                       .arg(options.scale).arg(facts.customers).arg(facts.movements));
        const auto report = [&](const QString& name, qint64 ms, const QString& problem) {
            Bench::out(QStringLiteral("  %1 %2").arg(name, -40).arg(problem.isEmpty() ? QStringLiteral("%L1 ms").arg(ms) : problem));
            if (!problem.isEmpty())
                failed << name;
        };

        QElapsedTimer timer;
        Dialogs::clearShown();
        timer.start();
        auto window = std::make_unique<Tanaekranform>();
        window->show();
        QCoreApplication::processEvents();
        report(QStringLiteral("Tanaekranform"), timer.elapsed(), errorsShown());

        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("anasayfalar"));
        QWidget* statistics = window->findChild<QWidget*>(QStringLiteral("istatistiklerPage"));
        Dialogs::clearShown();
        timer.start();
        if (pages && statistics)
            pages->setCurrentWidget(statistics);
        const qint64 statisticsMs = timer.elapsed();
        report(QStringLiteral("İstatistikler"), statisticsMs,
               !pages || !statistics ? QStringLiteral("NOT FOUND") : errorsShown());

        // What a user presses first in the screens that list nothing until asked.
        const QMap<QString, std::function<void(QDialog&)>> asked{
            {QStringLiteral("Turunstokraporform"),
             [](QDialog& d) {
                 auto& f = static_cast<Turunstokraporform&>(d);
                 f.stokListesi();
                 f.karZararListesi();
             }},
            {QStringLiteral("Tkasaraporform"), [](QDialog& d) { static_cast<Tkasaraporform&>(d).raporlaButtonClick(); }},
            {QStringLiteral("Tcariaraform"), [](QDialog& d) { static_cast<Tcariaraform&>(d).XiButton1Click(); }},
            {QStringLiteral("Turunhizmetform"), [](QDialog& d) { static_cast<Turunhizmetform&>(d).XiButton1Click(); }},
        };
        const QStringList leftOut{QStringLiteral("Tanaekranform"), QStringLiteral("Tkulgiris"), QStringLiteral("Tvtform"),
                                  QStringLiteral("Thizlisatisodemeform"), QStringLiteral("Tpaypalform")};
        for (const QString& name : FormRegistry::instance().names()) {
            if (leftOut.contains(name))
                continue;
            QVariantMap fields;
            if (name == QLatin1String("Tsatisform"))
                fields = {{QStringLiteral("cariid"), customer}, {QStringLiteral("faturatur"), 1}};
            else if (name == QLatin1String("Tcarikartform"))
                fields = {{QStringLiteral("cariid"), customer}};
            QSqlQuery quickSale(dm->connection());
            const bool till = name == QLatin1String("Thizlisatisform")
                && quickSale.exec(QStringLiteral("update cari set hcari=1 where id=%1 and hcari=0").arg(customer.toLongLong()))
                && quickSale.numRowsAffected() == 1;
            bool shown = false;
            qint64 ms = 0;
            Dialogs::clearShown();
            Dialogs::setModalHandler([&](QDialog& d) {
                if (QString::fromLatin1(d.metaObject()->className()) == name && !shown) {
                    QCoreApplication::processEvents();   // what the form does once it is up
                    if (const auto action = asked.value(name))
                        runGuarded([&] { action(d); });
                    ms = timer.elapsed();
                    shown = d.isVisible();
                }
                return int(QDialog::Rejected);
            });
            timer.start();
            const bool opened = runGuarded([&] { FormRegistry::instance().open(name, window.get(), fields); });
            Dialogs::setModalHandler({});
            Dialogs::takeUnansweredQuestions();
            if (till)
                quickSale.exec(QStringLiteral("update cari set hcari=0 where id=%1").arg(customer.toLongLong()));
            QString problem = errorsShown();
            if (problem.isEmpty() && (!opened || !shown))
                problem = QStringLiteral("NOT SHOWN");
            report(name, ms, problem);
        }
        window.reset();
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
    if (!failed.isEmpty()) {
        QTextStream(stderr) << "screens that did not open: " << failed.join(QStringLiteral(", ")) << Qt::endl;
        return 3;
    }
    return 0;
}
