/*
 * Checks that a report fed by a Dataset through DatasetReportSource prints from the row the
 * binding chooses and prints only the rows the dataset's filter lets through. It also checks that
 * a closed dataset makes the run fail with a ReportError. initTestCase creates one in-memory
 * SQLite connection once, and each test opens its own Dataset on it, so every test sees the same
 * three customer rows. Each test parses kTemplate, runs ReportEngine with the source registered as
 * "musteriler", and compares the texts that texts() gathers.
 */
#include "platform/dataset.h"
#include "platform/report/datasetreportsource.h"
#include "platform/report/reportengine.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportxml.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
// A receipt-like template: the title reads the row the screen stands on, the data band lists rows.
const char* const kTemplate = R"(<report><page paper="A4">
    <band type="reportTitle" height="10"><text x="0" y="0" width="90" height="6">Seçili: [musteriler."adi"]</text></band>
    <band type="masterData" name="Ana" height="6" dataset="musteriler">
      <text x="0" y="0" width="60" height="6">[musteriler."ADI"]</text>
      <text x="60" y="0" width="30" height="6" format="#,##0.00">[musteriler."bakiye"]</text></band>
    <band type="summary" height="6"><text x="0" y="0" width="90" height="6" format="#,##0.00">[SUM(musteriler."bakiye")]</text></band>
  </page></report>)";

// Flattens the report into the text of every item, page by page, in the order the engine placed
// them, so one list comparison covers the whole printout.
QStringList texts(const RenderedReport& report)
{
    QStringList out;
    for (const RenderedPage& page : report)
        for (const RenderedItem& item : page.items)
            out << item.text;
    return out;
}
}

class ReportDatasetTest : public QObject {
    Q_OBJECT
    const QString conn_ = QStringLiteral("rapor");

private slots:
    void initTestCase()
    {
        // An in-memory SQLite database lives only while a connection to it stays open, so this
        // named connection is made once and each test reaches it through conn_.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn_);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table musteri (id integer primary key, adi text, sehir text, bakiye numeric)")));
        // Ids autoincrement 1 to 3 in insert order, so "order by id" yields Ahmet, Mehmet, Ayşe
        // with balances 10.5, 20 and 30, the numbers behind the expected sums.
        QVERIFY(q.exec(QStringLiteral("insert into musteri (adi, sehir, bakiye) values ('Ahmet', 'Ankara', 10.5), "
                                      "('Mehmet', 'İzmir', 20), ('Ayşe', 'İzmir', 30)")));
    }

    void aDatasetPrintsFromTheRowTheBindingSays_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("printed");
        // FirstRow prints all three rows, and the summary is 10.5 + 20 + 30 = 60,50. The title
        // still shows Mehmet, the row the dataset stands on.
        QTest::newRow("from the first row") << int(RowReportSource::Start::FirstRow)
                                            << QStringList{QStringLiteral("Seçili: Mehmet"), QStringLiteral("Ahmet"),
                                                           QStringLiteral("10,50"), QStringLiteral("Mehmet"), QStringLiteral("20,00"),
                                                           QStringLiteral("Ayşe"), QStringLiteral("30,00"), QStringLiteral("60,50")};
        // PositionedRow starts at the current row (Mehmet, index 1), so only Mehmet and Ayşe print
        // and the sum is 20 + 30 = 50,00.
        QTest::newRow("from the positioned row") << int(RowReportSource::Start::PositionedRow)
                                                 << QStringList{QStringLiteral("Seçili: Mehmet"), QStringLiteral("Mehmet"),
                                                                QStringLiteral("20,00"), QStringLiteral("Ayşe"),
                                                                QStringLiteral("30,00"), QStringLiteral("50,00")};
    }

    void aDatasetPrintsFromTheRowTheBindingSays()
    {
        QFETCH(int, start);
        QFETCH(QStringList, printed);
        Dataset ds(QStringLiteral("musteriquery"));
        ds.setConnectionName(conn_);
        ds.setSql(QStringLiteral("select * from musteri order by id"));
        ds.open();
        // Index 1 is Mehmet, the row the title band reads and PositionedRow starts from.
        ds.moveTo(1);
        // Created after the move so the positioning itself is not counted, only scrolls caused by
        // printing.
        QSignalSpy scrolled(&ds, &Dataset::afterScroll);

        DatasetReportSource source(ds, RowReportSource::Start(start));
        // The title reads "adi" and the data band reads "ADI". Both print the name, so field
        // lookup ignores case.
        const ReportDocument doc = ReportXml::read(kTemplate, QStringLiteral("musteri.fr3"));
        QCOMPARE(texts(ReportEngine(doc, {{QStringLiteral("musteriler"), &source}}).run()), printed);
        // Printing reads the rows without moving the screen's row or firing its scroll handlers.
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(scrolled.count(), 0);
    }

    void onlyTheRowsTheFilterShowsArePrinted()
    {
        Dataset ds(QStringLiteral("musteriquery"));
        ds.setConnectionName(conn_);
        ds.setSql(QStringLiteral("select * from musteri order by id"));
        ds.open();
        const int city = ds.fieldIndex(QStringLiteral("sehir"));
        // The predicate sees raw row values and keeps only Mehmet and Ayşe, the two İzmir rows.
        ds.setFilter([city](const Dataset& d, int row) { return d.rawValue(row, city).toString() == QStringLiteral("İzmir"); });
        DatasetReportSource source(ds);
        const QStringList out = texts(ReportEngine(ReportXml::read(kTemplate, QStringLiteral("musteri.fr3")),
                                                   {{QStringLiteral("musteriler"), &source}})
                                          .run());
        // With Ahmet hidden, the title reads Mehmet and the summary sums 20 + 30 = 50,00.
        QCOMPARE(out.first(), QStringLiteral("Seçili: Mehmet"));
        QVERIFY(!out.contains(QStringLiteral("Ahmet")));
        QCOMPARE(out.last(), QStringLiteral("50,00"));
    }

    void aClosedDatasetHasNoFieldsToPrint()
    {
        // The dataset is never opened, so it has no fields. The engine fails on the title's "adi",
        // the first field it meets, instead of printing empty values.
        Dataset ds(QStringLiteral("musteriquery"));
        ds.setConnectionName(conn_);
        DatasetReportSource source(ds);
        try {
            ReportEngine(ReportXml::read(kTemplate, QStringLiteral("musteri.fr3")), {{QStringLiteral("musteriler"), &source}}).run();
            QFAIL("a closed dataset printed");
        } catch (const ReportError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("\"adi\" alanı yok")), qPrintable(e.text()));
        }
    }
};

QTEST_MAIN(ReportDatasetTest)
#include "tst_reportdataset.moc"
