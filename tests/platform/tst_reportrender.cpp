/*
 * Runs report templates end to end: ReportXml::read turns template XML into a ReportDocument,
 * ReportEngine binds the template's dataset names to ReportTable objects, and run() lays the bands
 * out into a RenderedReport. In some cases ReportOutput::exportPdf writes that report to a file
 * whose page texts are read back and searched. The stock template prints a title once, a header
 * and a footer on each page, a group header and footer around each run of equal "grup" values,
 * each stock as a master row followed by its movements as detail rows, and a closing summary.
 * Other cases inspect the rendered items directly or call ReportFormat::display alone.
 */
#include "platform/report/reportengine.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportoutput.h"
#include "platform/report/reportxml.h"
#include "platform/turkishformats.h"
#include "tests/support/reportfixtures.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Stocks grouped by "grup", each with its movements; sums over the group, the page and the report.
const char* const kStockReport = R"(<report version="1">
  <page paper="A4" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
    <band type="reportTitle" height="15">
      <text x="0" y="0" width="190" height="8" size="14" bold="true" align="center">Stok Hareket Raporu</text>
      <text x="120" y="8" width="70" height="6" align="right">Tarih: [Date]</text>
    </band>
    <band type="pageHeader" height="8">
      <text x="0" y="0" width="30" height="6" bold="true">Kod</text>
      <text x="30" y="0" width="80" height="6" bold="true">Stok Adı</text>
      <text x="150" y="0" width="40" height="6" bold="true" align="right">Fiyat</text>
    </band>
    <band type="groupHeader" name="GrupBasi" height="7" data="Ana" field="grup">
      <text x="0" y="0" width="100" height="6" bold="true">Grup: [stoklar."grup"]</text>
    </band>
    <band type="masterData" name="Ana" height="6" dataset="stoklar">
      <text x="0" y="0" width="30" height="6">[stoklar."kod"]</text>
      <text x="30" y="0" width="80" height="6">[stoklar."ad"]</text>
      <text x="150" y="0" width="40" height="6" align="right" format="#,##0.00">[stoklar."fiyat"]</text>
    </band>
    <band type="detailData" name="Hareket" height="5" dataset="stokhareketler" master="Ana" masterField="id" detailField="stok_id">
      <text x="40" y="0" width="40" height="5" format="dd.MM.yyyy">[stokhareketler."tarih"]</text>
      <text x="80" y="0" width="30" height="5" align="right">[stokhareketler."miktar"] adet</text>
    </band>
    <band type="groupFooter" height="7" group="GrupBasi">
      <text x="60" y="0" width="130" height="6" align="right" format="#,##0.00">[stoklar."grup"] toplamı: [SUM(stoklar."fiyat")]</text>
    </band>
    <band type="summary" height="14">
      <text x="60" y="0" width="130" height="6" align="right" format="#,##0.00">Genel toplam: [SUM(stoklar."fiyat")]</text>
      <text x="60" y="7" width="130" height="6" align="right">Hareket toplamı: [SUM(stokhareketler."miktar")]</text>
    </band>
    <band type="pageFooter" height="8">
      <text x="0" y="0" width="90" height="6" format="#,##0.00">Sayfa toplamı: [SUM(stoklar."fiyat")]</text>
      <text x="100" y="0" width="90" height="6" align="right">Sayfa [Page] / [TotalPages]</text>
    </band>
  </page>
</report>)";

// Column order matches each row of stocks() and of the long table built for paging: id, kod, ad,
// grup, fiyat.
const QStringList kStockFields{QStringLiteral("id"), QStringLiteral("kod"), QStringLiteral("ad"), QStringLiteral("grup"),
                               QStringLiteral("fiyat")};

// Rows are already ordered by group, so the first two form MUTFAK and the third opens GİYİM. The
// expected sums are MUTFAK 1234.5 + 15.25 = 1249.75, shown as "1.249,75", and all three 1249.75 +
// 250 = 1499.75.
QVector<QVariantList> stocks()
{
    // fiyat as a double, as exact DECIMAL text, and as an integer
    return {{1, QStringLiteral("S001"), QStringLiteral("Çay Bardağı"), QStringLiteral("MUTFAK"), 1234.5},
            {2, QStringLiteral("S002"), QStringLiteral("Kaşık"), QStringLiteral("MUTFAK"), QStringLiteral("15.2500")},
            {3, QStringLiteral("S003"), QStringLiteral("Şemsiye"), QStringLiteral("GİYİM"), 250}};
}

// Rows join to stoklar through the detail band's masterField="id" and detailField="stok_id": stock
// 1 gets two movements, stock 3 gets one and stock 2 gets none. The summary's movement sum is 10 +
// 7 + 5 = 22. The third date is ISO text, so the detail band's dd.MM.yyyy format must also accept
// strings.
std::unique_ptr<ReportTable> movements()
{
    return std::make_unique<ReportTable>(
        QStringList{QStringLiteral("stok_id"), QStringLiteral("tarih"), QStringLiteral("miktar")},
        QVector<QVariantList>{{1, QDate(2024, 3, 5), 10}, {3, QDate(2024, 1, 2), 7}, {1, QStringLiteral("2024-03-06"), 5}});
}

// The line of `page` holding `text`; -1 when none.
int lineOf(const QStringList& lines, const QString& text)
{
    // Returns the first match, so text that also occurs on an earlier line is found there instead.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

// Collects the string of every Text item, page by page in item order, and leaves out bars and
// other non-text items. Tests can then compare the printed words in order without a PDF.
QStringList texts(const RenderedReport& report)
{
    QStringList out;
    for (const RenderedPage& page : report)
        for (const RenderedItem& item : page.items)
            if (item.kind == RenderedItem::Kind::Text)
                out << item.text;
    return out;
}
}

// dir_ lives as long as the test object, so each PDF written into it stays in place while its slot
// reads it back.
class ReportRenderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void aGroupedMasterDetailReportPrintsToPdf()
    {
        // The second argument names the template in error texts, as the XML tests check. The
        // template itself comes from the string, not from disk.
        const ReportDocument doc = ReportXml::read(kStockReport, QStringLiteral("stok.fr3"));
        ReportTable stockTable(kStockFields, stocks());
        const auto movementTable = movements();
        const QString pdf = dir_.filePath(QStringLiteral("stok.pdf"));
        // The engine is a temporary that is built and run inside this one expression, so the stack
        // table and the movement table it points to outlive the run.
        ReportOutput::exportPdf(ReportEngine(doc, {{QStringLiteral("stoklar"), &stockTable},
                                                   {QStringLiteral("stokhareketler"), movementTable.get()}})
                                    .run(),
                                pdf);

        // pdfPages is used here as one string per PDF page, with lines separated by '\n' as split
        // below.
        const QStringList pages = pdfPages(pdf);
        // Three stocks with three movements fit on a single A4 page, so [TotalPages] must print 1.
        QCOMPARE(pages.size(), 1);
        const QString& page = pages[0];
        // Each value pairs with its display form: 1234.5 becomes "1.234,50", the DECIMAL text
        // "15.2500" becomes "15,25" and the integer 250 becomes "250,00". The page total equals
        // the grand total because everything is on one page. The date line uses today's date
        // because [Date] is filled in when the report runs.
        for (const QString& expected :
             {QStringLiteral("Stok Hareket Raporu"), QStringLiteral("Tarih: ") + TurkishFormat::shortDate(QDate::currentDate()),
              QStringLiteral("Çay Bardağı"), QStringLiteral("1.234,50"), QStringLiteral("15,25"), QStringLiteral("250,00"),
              QStringLiteral("Grup: MUTFAK"), QStringLiteral("Grup: GİYİM"), QStringLiteral("MUTFAK toplamı: 1.249,75"),
              QStringLiteral("GİYİM toplamı: 250,00"), QStringLiteral("Genel toplam: 1.499,75"),
              QStringLiteral("Hareket toplamı: 22"), QStringLiteral("Sayfa toplamı: 1.499,75"), QStringLiteral("Sayfa 1 / 1")})
            QVERIFY2(page.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + page));

        // Each movement prints under its own stock, in the stock's group.
        const QStringList lines = page.split(QLatin1Char('\n'));
        // These positions assume each printed band row comes back as its own line of text.
        const int tea = lineOf(lines, QStringLiteral("Çay Bardağı"));
        const int spoon = lineOf(lines, QStringLiteral("Kaşık"));
        const int umbrella = lineOf(lines, QStringLiteral("Şemsiye"));
        QVERIFY(tea >= 0 && spoon > tea && umbrella > spoon);
        // The line right after a stock holds its first movement. "10 adet" shows that the literal
        // after the expression is kept.
        QVERIFY(lines[tea + 1].contains(QStringLiteral("05.03.2024")) && lines[tea + 1].contains(QStringLiteral("10 adet")));
        // The second movement was given as ISO text and still prints as a dd.MM.yyyy date.
        QVERIFY(lines[tea + 2].contains(QStringLiteral("06.03.2024")));
        // Stock 3's only movement must sit directly under Şemsiye.
        QCOMPARE(lineOf(lines, QStringLiteral("02.01.2024")), umbrella + 1);
        // The MUTFAK footer must close its group before the next group's header opens, and that
        // header must come before the group's first row.
        QVERIFY(lineOf(lines, QStringLiteral("MUTFAK toplamı")) < lineOf(lines, QStringLiteral("Grup: GİYİM")));
        QVERIFY(lineOf(lines, QStringLiteral("Grup: GİYİM")) < umbrella);
    }

    void pagesBreakWithTheirHeadersFootersAndTotals()
    {
        // There are 120 rows at price 1, all in group TEK, so each page's SUM equals the number of
        // rows on that page. The zero padding makes "Ürün 001" unique, whereas "Ürün 1" would also
        // match "Ürün 10" and others in the contains checks below.
        QVector<QVariantList> rows;
        for (int i = 1; i <= 120; ++i)
            rows.append({i, QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')),
                         QStringLiteral("Ürün %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("TEK"), 1});
        const ReportDocument doc = ReportXml::read(kStockReport, QStringLiteral("stok.fr3"));
        ReportTable stockTable(kStockFields, rows);
        const auto movementTable = movements();
        const QString pdf = dir_.filePath(QStringLiteral("uzun.pdf"));
        ReportOutput::exportPdf(ReportEngine(doc, {{QStringLiteral("stoklar"), &stockTable},
                                                   {QStringLiteral("stokhareketler"), movementTable.get()}})
                                    .run(),
                                pdf);

        const QStringList pages = pdfPages(pdf);
        // The long table must spill over exactly three pages, and each page repeats its own
        // header, footer and page number.
        QCOMPARE(pages.size(), 3);
        int printed = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QString& page = pages[p];
            // Comparing with p == 0 checks that the title is on page 1 and absent from pages 2 and
            // 3.
            QCOMPARE(page.contains(QStringLiteral("Stok Hareket Raporu")), p == 0);   // the title only once
            QVERIFY2(page.contains(QStringLiteral("Stok Adı")), qPrintable(page));     // the header on every page
            QVERIFY2(page.contains(QStringLiteral("Sayfa %1 / 3").arg(p + 1)), qPrintable(page));
            // Counting "Ürün " counts data rows only, because no other band prints that word.
            const int rowsHere = int(page.count(QStringLiteral("Ürün ")));
            // More than 30 rows per page rules out pages that break after a few rows.
            QVERIFY(rowsHere > 30);
            // The page total counts exactly the rows printed on that page (each costs 1).
            QVERIFY2(page.contains(QStringLiteral("Sayfa toplamı: %1,00").arg(rowsHere)), qPrintable(page));
            // Rows run on without a gap or a repeat.
            QVERIFY(page.contains(QStringLiteral("Ürün %1").arg(printed + 1, 3, 10, QLatin1Char('0'))));
            // If page 1 holds 40 rows, printed becomes 40 and page 2 must then contain "Ürün 041".
            printed += rowsHere;
        }
        // Together with the per-page checks, this shows that every row printed exactly once.
        QCOMPARE(printed, 120);
        // The summary prints after the last row, and its SUM covers all 120 rows rather than only
        // the last page.
        QVERIFY(pages.last().contains(QStringLiteral("Genel toplam: 120,00")));
    }

    // The start mode travels through the data table as an int and is cast back to
    // RowReportSource::Start in the test.
    void dataBandsStartWhereTheBindingSays_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("from the first row") << int(RowReportSource::Start::FirstRow)
                                            << QStringList{QStringLiteral("Çay Bardağı"), QStringLiteral("Kaşık"), QStringLiteral("Şemsiye")};
        QTest::newRow("from the positioned row") << int(RowReportSource::Start::PositionedRow)
                                                 << QStringList{QStringLiteral("Kaşık"), QStringLiteral("Şemsiye")};
    }

    void dataBandsStartWhereTheBindingSays()
    {
        QFETCH(int, start);
        QFETCH(QStringList, printed);
        // The title reads the positioned row whatever the binding: a receipt for the current record.
        const ReportDocument doc = ReportXml::read(R"(<report><page paper="A4">
            <band type="reportTitle" height="10"><text x="0" y="0" width="80" height="6">Seçili: [stoklar."ad"]</text></band>
            <band type="masterData" name="Ana" height="6" dataset="stoklar">
              <text x="0" y="0" width="80" height="6">[stoklar."ad"]</text></band>
          </page></report>)",
                                                   QStringLiteral("secili.fr3"));
        // The last argument positions the table on row 1, Kaşık. With FirstRow the master band
        // still begins at Çay Bardağı; with PositionedRow it begins at Kaşık and runs to the end.
        ReportTable table(kStockFields, stocks(), RowReportSource::Start(start), 1);
        const RenderedReport out = ReportEngine(doc, {{QStringLiteral("stoklar"), &table}}).run();
        QStringList all = texts(out);
        // The title shows the positioned row, Kaşık, in both modes. What remains must be exactly
        // the master rows.
        QCOMPARE(all.takeFirst(), QStringLiteral("Seçili: Kaşık"));
        QCOMPARE(all, printed);
    }

    // Each row pairs a band snippet with a fragment of the error it must raise. Only "stoklar" is
    // bound, with the kStockFields columns, so "carilerr", "faturalar", "adi", "tutar" and
    // "kategori" are all unknown. ReportXml::read accepts these templates; the names are caught by
    // run().
    void unknownNamesRaiseBeforeAnythingPrints_data()
    {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field of an unknown dataset")
            << R"(<band type="reportTitle" height="5"><text x="0" y="0" width="9" height="5">[carilerr."ad"]</text></band>)"
            << "\"carilerr\" veri kümesi tanımlı değil";
        QTest::newRow("unknown field")
            << R"(<band type="reportTitle" height="5"><text x="0" y="0" width="9" height="5">[stoklar."adi"]</text></band>)"
            << "\"stoklar\" veri kümesinde \"adi\" alanı yok";
        QTest::newRow("sum of an unknown field")
            << R"(<band type="summary" height="5"><text x="0" y="0" width="9" height="5">[SUM(stoklar."tutar")]</text></band>)"
            << "\"tutar\" alanı yok";
        QTest::newRow("data band over an unknown dataset")
            << R"(<band type="masterData" name="A" height="5" dataset="faturalar"/>)" << "\"faturalar\" veri kümesi tanımlı değil";
        QTest::newRow("group on an unknown field")
            << R"(<band type="masterData" name="A" height="5" dataset="stoklar"/><band type="groupHeader" height="5" data="A" field="kategori"/>)"
            << "\"kategori\" alanı yok";
    }

    void unknownNamesRaiseBeforeAnythingPrints()
    {
        QFETCH(QString, bands);
        QFETCH(QString, expected);
        const ReportDocument doc = ReportXml::read(
            QStringLiteral(R"(<report><page paper="A4">%1</page></report>)").arg(bands).toUtf8(), QStringLiteral("hata.fr3"));
        ReportTable table(kStockFields, stocks());
        // run() must throw before it returns. A returned report means the unknown name reached the
        // output.
        try {
            ReportEngine(doc, {{QStringLiteral("stoklar"), &table}}).run();
            QFAIL("an unknown name was printed");
        } catch (const ReportError& e) {
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        }
    }

    void textsMixLiteralsAndExpressions()
    {
        const ReportDocument doc = ReportXml::read(R"(<report><page paper="A4">
            <band type="masterData" name="Ana" height="6" dataset="stoklar">
              <text x="0" y="0" width="190" height="6">[ÖNEMLİ] [stoklar."ad"]/[STOKLAR.kod] [ stoklar . "grup" ][Page]</text></band>
          </page></report>)",
                                                   QStringLiteral("karisik.fr3"));
        ReportTable table(kStockFields, stocks());
        const QStringList all = texts(ReportEngine(doc, {{QStringLiteral("stoklar"), &table}}).run());
        // "[ÖNEMLİ]" is not an expression the engine resolves, so it prints as typed. The dataset
        // name is matched regardless of case, the field may be unquoted, and spaces inside the
        // brackets are ignored. [Page] prints 1 directly after MUTFAK, with no space between them.
        QCOMPARE(all.first(), QStringLiteral("[ÖNEMLİ] Çay Bardağı/S001 MUTFAK1"));
    }

    void displayFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // Numbers use '.' between thousands and ',' before decimals. The format sets the number of
        // decimals, so 1234567.891 becomes "1.234.567,89".
        QTest::newRow("money from double") << QVariant(1234567.891) << "#,##0.00" << "1.234.567,89";
        // The halfway case rounds away from zero, to -2,35 rather than -2,34.
        QTest::newRow("money rounds half away") << QVariant(-2.345) << "#,##0.00" << "-2,35";
        QTest::newRow("money from DECIMAL text") << QVariant(QStringLiteral("1500.5000")) << "#,##0.00" << "1.500,50";
        QTest::newRow("money from integer") << QVariant(7) << "#,##0.00" << "7,00";
        QTest::newRow("money with a unit") << QVariant(99.5) << "#,##0.00 TL" << "99,50 TL";
        QTest::newRow("no grouping") << QVariant(1234.5) << "0.00" << "1234,50";
        // With no decimals, 1234.5 rounds up to 1.235.
        QTest::newRow("whole number") << QVariant(1234.5) << "#,##0" << "1.235";
        QTest::newRow("optional decimals") << QVariant(2.5) << "#,##0.##" << "2,5";
        // With no format, a double keeps its digits but still uses the decimal comma.
        QTest::newRow("double unformatted") << QVariant(1234.5) << "" << "1234,5";
        QTest::newRow("integer unformatted") << QVariant(42) << "" << "42";
        // Digit-only text keeps its leading zero because it is never turned into a number.
        QTest::newRow("text stays text") << QVariant(QStringLiteral("05321234567")) << "" << "05321234567";
        QTest::newRow("text under a number format") << QVariant(QStringLiteral("yok")) << "#,##0.00" << "yok";
        QTest::newRow("null is empty") << QVariant() << "#,##0.00" << "";
        QTest::newRow("date unformatted") << QVariant(QDate(2024, 3, 5)) << "" << "05.03.2024";
        // Month and weekday names come out in Turkish; 5 March 2024 is a Tuesday.
        QTest::newRow("date with names") << QVariant(QDate(2024, 3, 5)) << "d MMMM yyyy dddd" << "5 Mart 2024 Salı";
        QTest::newRow("date from ISO text") << QVariant(QStringLiteral("2024-03-05")) << "dd.MM.yyyy" << "05.03.2024";
        QTest::newRow("date time text") << QVariant(QStringLiteral("2024-03-05 14:07:09")) << "dd.MM.yyyy HH:mm" << "05.03.2024 14:07";
        QTest::newRow("date time unformatted") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))) << ""
                                               << "05.03.2024 09:05:07";
        // A format made of date letters leaves a number as plain digits.
        QTest::newRow("number ignores a date format") << QVariant(3) << "dd.MM.yyyy" << "3";
    }

    void displayFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(ReportFormat::display(value, format), shown);
    }

    void barcodesDrawBarsOrSayWhatIsWrong_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("drawn");
        // The check digit follows from the first twelve digits. The odd places sum to 5+0+2+4+2+4
        // = 17, and the even places to 9+1+3+1+3+5 = 22, weighted 3 to give 66. The total is 83,
        // so the check digit is 7.
        QTest::newRow("EAN-13") << "ean13" << "5901234123457" << true;
        // Twelve digits with no check digit are still drawn.
        QTest::newRow("EAN-13 without its check digit") << "ean13" << "590123412345" << true;
        // The same digits with 8 in place of the correct 7 are refused.
        QTest::newRow("EAN-13 with a wrong check digit") << "ean13" << "5901234123458" << false;
        QTest::newRow("EAN-13 with letters") << "ean13" << "59012341234AB" << false;
        // Code 128 takes letters, a dash, a space and Ç.
        QTest::newRow("Code 128") << "code128" << "STK-0042 Çay" << true;
    }

    void barcodesDrawBarsOrSayWhatIsWrong()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(bool, drawn);
        // Custom 60 x 40 paper with 2 mm margins places the band, and the barcode at its origin,
        // at page point (2, 2). Every bar of the 50 x 25 barcode must stay inside that rectangle,
        // within 0.01.
        const ReportDocument doc = ReportXml::read(QStringLiteral(R"(<report><page paper="custom" width="60" height="40" marginLeft="2" marginTop="2" marginRight="2" marginBottom="2">
            <band type="masterData" name="Etiket" height="30" dataset="stoklar">
              <barcode x="0" y="0" width="50" height="25" type="%1">[stoklar."barkod"]</barcode></band>
          </page></report>)").arg(type).toUtf8(), QStringLiteral("etiket.fr3"));
        // One row in a single "barkod" column gives one label, so one page.
        ReportTable table({QStringLiteral("barkod")}, {{data}});
        const RenderedReport out = ReportEngine(doc, {{QStringLiteral("stoklar"), &table}}).run();
        QCOMPARE(out.size(), 1);
        int bars = 0;
        QStringList words;
        for (const RenderedItem& item : out[0].items) {
            if (item.kind == RenderedItem::Kind::Fill) {
                ++bars;
                QVERIFY(QRectF(2, 2, 50, 25).adjusted(-0.01, -0.01, 0.01, 0.01).contains(item.rect));
            }
            if (item.kind == RenderedItem::Kind::Text)
                words << item.text;
        }
        // A drawn code has more than 15 bars. For EAN-13 the human-readable digits are joined
        // first, since they may be split across several text items.
        if (drawn) {
            QVERIFY2(bars > 15, qPrintable(QString::number(bars)));
            if (type == QLatin1String("ean13"))
                QVERIFY2(words.join(QString()).startsWith(QStringLiteral("590123412345")), qPrintable(words.join(',')));
        } else {
            QCOMPARE(bars, 0);
            QCOMPARE(words, QStringList{QStringLiteral("Geçersiz barkod: ") + data});
        }
    }
};

QTEST_MAIN(ReportRenderTest)
#include "tst_reportrender.moc"
