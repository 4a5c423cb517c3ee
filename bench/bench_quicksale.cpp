// The till against a scanner, on a synthetic shop of 100,000 stock cards with five barcodes each:
// the real quick-sale form offscreen, a barcode typed into its box and Enter, until the totals label
// shows the new total and the lines grid has painted, with the statements each scan sent the server;
// side by side with it, call for call, the indexed barcode look-up alone, the floor (the same look-up
// and one line insert done raw through the driver) and the line's posting alone, without a window, on
// an open till draft as the till opens it. Then the payment posting of a 20-line sale in cash and card.
// Each figure is printed with its reference from the same run. Every timed call is checked untimed on
// what it left behind (the line on the draft, the row inserted, the sale booked); one that did not do its
// work ends the program with a failure instead of a figure.
//
// Needs the test server (PELMORA_TEST_DB_HOST, _PORT) and the laid-out program folder's template; it
// makes a company database of its own there and takes no options.
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "bench/harness.h"
#include "platform/dialogs.h"
#include "platform/transaction.h"
#include "postings/quicksalepayment.h"
#include "postings/salesdocument.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "sales/hizlisatisform.h"
#include "tests/support/companyfixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <iterator>

namespace {
const int Stocks = 100000;
const int Scans = 1000;
const int LinesPerSale = 20;   // the till starts a fresh sale every 20 scans, as a shop's sales are
const int Payments = 200;

struct Figures {
    double median = 0, p99 = 0;
};

Figures figures(QVector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min<int>(ms.size() - 1, int(ms.size() * 0.99))]};
}

void exec(QSqlDatabase db, const QString& sql, const QVariantMap& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QString barcode(int stock, int column)
{
    return QStringLiteral("869%1%2").arg(column).arg(stock, 8, 10, QLatin1Char('0'));
}

QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantMap& values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec() || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// The whole quantity on a draft's lines.
Amount quantityOn(QSqlDatabase db, qint64 draft)
{
    return Amount::fromVariant(scalar(db, QStringLiteral("select coalesce(sum(miktar), 0) from faturadetay where fatura_id=:f"),
                                      {{QStringLiteral("f"), draft}}));
}

// What a scan or an added stock must leave: one more on the draft, on a line of that card's code.
void expectOneMore(QSqlDatabase db, qint64 draft, const Amount& before, const QString& stockCode)
{
    Bench::expect(QStringLiteral("quantity added to draft %1 for %2").arg(draft).arg(stockCode), (quantityOn(db, draft) - before).toSql(),
                  Amount::fromUnits(Amount::Scale).toSql());
    Bench::expect(QStringLiteral("lines of %1 on draft %2").arg(stockCode).arg(draft),
                  scalar(db, QStringLiteral("select count(*) from faturadetay where fatura_id=:f and stok_kodu=:k"),
                         {{QStringLiteral("f"), draft}, {QStringLiteral("k"), stockCode}}),
                  1);
}

// A message box shown is a refusal (or an error) where a scan should simply add its line.
void expectNothingShown()
{
    const QList<Dialogs::Shown> shown = Dialogs::shown();
    Bench::expect(QStringLiteral("messages shown by the till (the first: %1)").arg(shown.isEmpty() ? QString() : shown.first().text),
                  shown.size(), 0);
}

// Counts the paints of one widget, so a scan is timed until its line is on screen, and the paints of
// every widget, to tell what else a scan redraws.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) : watched_(w) { qApp->installEventFilter(this); }
    int paints = 0;
    int allPaints = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++allPaints;
            if (o == watched_)
                ++paints;
        }
        return false;
    }

private:
    QObject* watched_;
};

using Bench::out;

int measure();
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return measure();
    } catch (const Bench::NotDone& e) {
        QTextStream(stderr) << "not measured, as a timed call did not do its work: " << e.what() << Qt::endl;
        return 4;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
}

namespace {
int measure()
{
    Dialogs::setTestMode(true);
    CompanyFixture fx(QStringLiteral("benchquick"));
    if (!fx.ok())
        qFatal("%s", qPrintable(fx.error()));
    QSqlDatabase db = fx.db().connect(QStringLiteral("bench"));

    out(QStringLiteral("building the shop: %1 stock cards with five barcodes").arg(Stocks));
    exec(db, QStringLiteral("insert into cari (cari_adi, cari_soyadi, firma_adi, hcari) values ('Perakende', 'Müşteri', 'Perakende', 1)"));
    exec(db, QStringLiteral("insert into kasalar (kasaadi) values ('Merkez')"));
    exec(db, QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat')"));
    exec(db, QStringLiteral("insert into stokkartlar (id, stok_kodu, stok_adi, barkodno, barkodno2, barkodno3, barkodno4, barkodno5,"
                            " birim, kdvorani, kdvdurum, adet, grubu)"
                            " select seq, concat('STK', seq), concat('Ürün ', seq), concat('8691', lpad(seq, 8, '0')),"
                            " concat('8692', lpad(seq, 8, '0')), concat('8693', lpad(seq, 8, '0')), concat('8694', lpad(seq, 8, '0')),"
                            " concat('8695', lpad(seq, 8, '0')), 'Adet', if(seq % 3 = 0, '8', '18'), if(seq % 2 = 0, 'DAHİL', 'HARİÇ'),"
                            " 1000000, concat('Grup ', seq % 50) from seq_1_to_%1").arg(Stocks));
    exec(db, QStringLiteral("insert into stokfiyatlar (stokid, tur, fiyat) select seq, 1, 5 + seq % 100 from seq_1_to_%1").arg(Stocks));
    exec(db, QStringLiteral("insert into stokfiyatlar (stokid, tur, fiyat) select seq, 2, 10 + seq % 100 from seq_1_to_%1").arg(Stocks));
    exec(db, QStringLiteral("analyze table stokkartlar, stokfiyatlar, faturadetay"));

    Tanaekranform ana;
    ana.kullaniciid = 1;
    QRandomGenerator rnd(1);

    // Four calls a round, side by side, each round starting with the next of them, so a busy moment of
    // the machine (the pages the shop's build left to write, another program) weighs on every figure
    // alike and the ratios compare calls made at the same time: the floor, the same look-up by barcode
    // and one line insert raw through the driver; the look-up alone; the line's posting alone, without a
    // window, a stock by its id added in a transaction to the open quick-sale draft of a till, opened as
    // the till opens its own; and the till, text into the barcode box then Enter, until the total shows
    // and the grid has painted.
    QVector<double> floor, lookup, adding, till, handled;
    int widgetsPainted = 0;
    qint64 statements = 0;
    QSqlQuery look(db), ins(db);
    look.prepare(QStringLiteral("select id from stokkartlar where barkodno= :bno or barkodno2= :bno or barkodno3= :bno"
                                " or barkodno4= :bno or barkodno5= :bno limit 1"));
    ins.prepare(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, sadet) values (0, :kod, 1, 1)"));
    const auto floorOnce = [&] {
        const int stock = 1 + rnd.bounded(Stocks);
        QElapsedTimer t;
        t.start();
        look.bindValue(QStringLiteral(":bno"), barcode(stock, 1 + rnd.bounded(5)));
        const bool found = look.exec() && look.next();
        const QVariant id = found ? look.value(0) : QVariant();
        ins.bindValue(QStringLiteral(":kod"), QStringLiteral("STK%1").arg(id.toInt()));
        const bool inserted = found && ins.exec();
        floor << t.nsecsElapsed() / 1e6;
        Bench::expect(QStringLiteral("the floor's card found by its barcode (%1)").arg(look.lastError().text()), id, stock);
        Bench::expect(QStringLiteral("the floor's lines inserted (%1)").arg(ins.lastError().text()), inserted ? ins.numRowsAffected() : 0, 1);
    };
    const auto lookupOnce = [&] {
        const int stock = 1 + rnd.bounded(Stocks);
        QElapsedTimer t;
        t.start();
        look.bindValue(QStringLiteral(":bno"), barcode(stock, 1 + rnd.bounded(5)));
        const QVariant id = look.exec() && look.next() ? look.value(0) : QVariant();
        lookup << t.nsecsElapsed() / 1e6;
        Bench::expect(QStringLiteral("the card found by its barcode (%1)").arg(look.lastError().text()), id, stock);
    };

    const Session alone = Session::at(QStringLiteral("bench"), 1);
    SalesDocument::DraftRequest r;
    r.customerId = 1;
    r.kind = QStringLiteral("Hızlı Satış");
    r.odemesekli = QStringLiteral("Nakit");
    r.till = QStringLiteral("BENCH-KASA");
    qint64 draft = 0;
    {
        Transaction tr(alone.connectionName);
        draft = SalesDocument::openDraft(alone, r);
        tr.commit();
    }
    Bench::expect(QStringLiteral("the till's open draft made"), draft > 0, true);
    const auto addingOnce = [&] {
        const qint64 stock = 1 + rnd.bounded(Stocks);
        const Amount before = quantityOn(db, draft);
        QElapsedTimer t;
        t.start();
        {
            Transaction tr(alone.connectionName);
            SalesDocument::addQuickSaleLine(alone, draft, stock, 1);
            tr.commit();
        }
        adding << t.nsecsElapsed() / 1e6;
        expectOneMore(db, draft, before, QStringLiteral("STK%1").arg(stock));
    };

    Thizlisatisform form;
    form.show();
    auto* box = form.findChild<QLineEdit*>(QStringLiteral("barkodEdit"));
    auto* total = form.findChild<QLabel*>(QStringLiteral("toplamLabel"));
    auto* grid = form.findChild<QAbstractScrollArea*>(QStringLiteral("hizlisatisGrid"));
    if (!grid)
        qFatal("the till has no lines grid");
    PaintCounter painted(grid->viewport());
    QApplication::processEvents();
    // What the till's session has sent the server: every statement of a scan, also one written once the
    // line is shown, is counted, the asking itself left out.
    QSqlDatabase tillDb = dm->connection();
    const auto sent = [&] {
        QSqlQuery q(tillDb);
        if (!q.exec(QStringLiteral("show session status like 'Questions'")) || !q.next())
            qFatal("statements sent: %s", qPrintable(q.lastError().text()));
        return q.value(1).toLongLong();
    };
    const auto tillOnce = [&] {
        const int stock = 1 + rnd.bounded(Stocks);
        const QString code = barcode(stock, 1 + rnd.bounded(5));
        const QString before = total->text();
        const Amount quantityBefore = quantityOn(db, form.acikfaturaid);
        box->setFocus();
        QApplication::processEvents();
        const qint64 sentBefore = sent();
        QElapsedTimer t;
        t.start();
        box->setText(code);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(box, &enter);
        // A scan refused leaves the total as it was: it is waited for no longer than a person would.
        while (total->text() == before && t.nsecsElapsed() < 15000000000LL)
            QApplication::processEvents();
        handled << t.nsecsElapsed() / 1e6;
        const int paints = painted.paints;
        const int allBefore = painted.allPaints;
        while (painted.paints == paints && t.nsecsElapsed() < 2000000000LL)
            QApplication::processEvents();
        till << t.nsecsElapsed() / 1e6;
        widgetsPainted += painted.allPaints - allBefore;
        for (int k = 0; k < 3; ++k) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        statements += sent() - sentBefore - 1;
        expectNothingShown();
        Bench::expect(QStringLiteral("the total changed by scanning %1").arg(code), total->text() != before, true);
        Bench::expect(QStringLiteral("grid paints after scanning %1").arg(code), painted.paints > paints, true);
        expectOneMore(db, form.acikfaturaid, quantityBefore, QStringLiteral("STK%1").arg(stock));
    };

    const std::function<void()> calls[] = {floorOnce, lookupOnce, addingOnce, tillOnce};
    const int kinds = int(std::size(calls));
    for (int i = 0; i < Scans; ++i) {
        if (i % LinesPerSale == 0) {
            exec(db, QStringLiteral("delete from faturadetay where fatura_id=:f"), {{QStringLiteral("f"), draft}});
            exec(db, QStringLiteral("delete from faturadetay where fatura_id=:f"), {{QStringLiteral("f"), form.acikfaturaid}});
            form.kontrol();
            Bench::expect(QStringLiteral("the till's open draft"), form.acikfaturaid > 0, true);
            QApplication::processEvents();
        }
        for (int k = 0; k < kinds; ++k)
            calls[(i + k) % kinds]();
    }
    exec(db, QStringLiteral("delete from faturadetay where fatura_id in (0, :f)"), {{QStringLiteral("f"), draft}});
    exec(db, QStringLiteral("delete from fatura where id=:f"), {{QStringLiteral("f"), draft}});
    form.close();

    // The payment posting of a 20-line sale, half in cash and half by card.
    QVector<double> posting;
    {
        const Session s = Session::at(Tdm::MyConnection1, 1);
        QSqlDatabase mdb = dm->connection();
        for (int n = 0; n < Payments; ++n) {
            exec(mdb, QStringLiteral("insert into fatura (cari_id, fatura_turu) values (1, 'Hızlı Satış')"));
            QSqlQuery id(mdb);
            id.exec(QStringLiteral("select max(id) from fatura"));
            id.next();
            // The draft's 20 lines, read by the posting itself under the draft's lock.
            QSqlQuery ins(mdb);
            ins.prepare(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, fiyat, miktar, birim, temelmiktar, sadet, aratoplam,"
                                       " kdvtutari) values (:f, :kod, 50, 1, 'Adet', 1, 1, 45, 5)"));
            for (int l = 0; l < LinesPerSale; ++l) {
                ins.bindValue(QStringLiteral(":f"), id.value(0));
                ins.bindValue(QStringLiteral(":kod"), QStringLiteral("STK%1").arg(1 + rnd.bounded(Stocks)));
                if (!ins.exec())
                    qFatal("draft line: %s", qPrintable(ins.lastError().text()));
            }
            QuickSaleSettlement p;
            p.draftId = id.value(0).toLongLong();
            p.customerId = 1;
            p.customerName = QStringLiteral("Perakende Müşteri");
            p.cashGiven = p.cardGiven = true;
            p.cash = Amount::parseTurkish(QStringLiteral("500"));
            p.card = Amount::parseTurkish(QStringLiteral("500"));
            p.cashBoxId = 1;
            p.bankId = 1;
            p.shownLines = quickSaleLinesOf(Statements(s), p.draftId);
            QElapsedTimer t;
            t.start();
            {
                Transaction tr(s.connectionName);
                postQuickSalePayment(s, p);
                tr.commit();
            }
            posting << t.nsecsElapsed() / 1e6;
            // Booked: the draft closed, its 20 pieces out of stock, one cash and one bank row.
            const QVariantMap e{{QStringLiteral("f"), p.draftId}, {QStringLiteral("e"), QString::number(p.draftId)}};
            Bench::expect(QStringLiteral("sale %1 closed (kapat)").arg(p.draftId),
                          scalar(mdb, QStringLiteral("select kapat from fatura where id=:f"), e), 0);
            Bench::expect(QStringLiteral("stock moved out by sale %1").arg(p.draftId),
                          Amount::fromVariant(scalar(mdb, QStringLiteral("select sum(stokadet) from stokhareketleri where evrakno=:e"), e)).toSql(),
                          Amount::fromUnits(LinesPerSale * Amount::Scale).toSql());
            Bench::expect(QStringLiteral("cash rows of sale %1").arg(p.draftId),
                          scalar(mdb, QStringLiteral("select count(*) from kasa where evrakno=:e"), e), 1);
            Bench::expect(QStringLiteral("bank rows of sale %1").arg(p.draftId),
                          scalar(mdb, QStringLiteral("select count(*) from bankahareketleri where evrakno=:e"), e), 1);
        }
    }

    const Figures f = figures(floor), q = figures(till), p = figures(posting), l = figures(lookup), a = figures(adding);
    out(QStringLiteral("scan to line until the grid painted, %1 scans: median %2 ms, p99 %3 ms (target median <= 5, p99 <= 20)")
            .arg(Scans).arg(q.median, 0, 'f', 2).arg(q.p99, 0, 'f', 2));
    const Figures h = figures(handled);
    out(QStringLiteral("  of which until the total label changed: median %1 ms, p99 %2 ms; widgets painted per scan %3")
            .arg(h.median, 0, 'f', 2).arg(h.p99, 0, 'f', 2).arg(double(widgetsPainted) / Scans, 0, 'f', 1));
    out(QStringLiteral("  statements a scan sent to the server: %1 (the floor's: 2)").arg(double(statements) / Scans, 0, 'f', 1));
    out(QStringLiteral("indexed barcode look-up alone: median %1 ms, p99 %2 ms")
            .arg(l.median, 0, 'f', 2).arg(l.p99, 0, 'f', 2));
    out(QStringLiteral("adding the line alone (the posting, no window): median %1 ms, p99 %2 ms; ratio to the floor %3x")
            .arg(a.median, 0, 'f', 2).arg(a.p99, 0, 'f', 2).arg(a.median / f.median, 0, 'f', 1));
    out(QStringLiteral("floor (indexed look-up + one insert, raw): median %1 ms, p99 %2 ms; ratio %3x")
            .arg(f.median, 0, 'f', 2).arg(f.p99, 0, 'f', 2).arg(q.median / f.median, 0, 'f', 1));
    out(QStringLiteral("payment posting, 20 lines in cash and card, %1 sales: median %2 ms, p99 %3 ms (target median <= 30)")
            .arg(Payments).arg(p.median, 0, 'f', 2).arg(p.p99, 0, 'f', 2));
    return 0;
}
}
