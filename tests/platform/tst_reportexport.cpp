/*
 * Renders the kList report through listReport and exports it with ReportOutput as plain text, RTF,
 * XLSX and JPEG, and prints it to a PDF printer. Each result is read back from disk to check its
 * content. XLSX members are read through an external Python process, and PDF pages through
 * pdfPages. A separate test builds a picture report to check how picture paths, field values and
 * missing files are resolved and how images are fitted into their boxes. The last test checks that
 * every exporter raises ReportError when its target cannot be written.
 */
#include "platform/programfolder.h"
#include "platform/report/reportengine.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportoutput.h"
#include "platform/report/reportxml.h"
#include "tests/support/reportfixtures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// An A5 list: a title, one row per customer with its balance, and a page footer; 30 rows fill 3 pages.
const char* const kList = R"(<report version="1">
  <page paper="A5" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
    <band type="reportTitle" height="12">
      <text x="0" y="0" width="128" height="8" size="14" bold="true" align="center">Cari Bakiye Listesi</text>
    </band>
    <band type="masterData" name="Ana" height="15" dataset="cariler">
      <text x="0" y="0" width="70" height="6">[cariler."ad"]</text>
      <text x="70" y="0" width="25" height="6">[cariler."tel"]</text>
      <text x="95" y="0" width="33" height="6" align="right" format="#,##0.00">[cariler."bakiye"]</text>
    </band>
    <band type="summary" height="8">
      <text x="60" y="0" width="35" height="6" align="right" bold="true">Toplam:</text>
      <text x="95" y="0" width="33" height="6" align="right" bold="true" format="#,##0.00">[SUM(cariler."bakiye")]</text>
    </band>
    <band type="pageFooter" height="6">
      <text x="0" y="0" width="128" height="5" align="center">Sayfa [Page]</text>
    </band>
  </page>
</report>)";

// Builds `rows` rows. Row 1 holds "Işıl Çağlar" with the balance "1234.5000" as DECIMAL text, and
// every other row holds 10. The total is therefore 1234.5 + 10 × (rows − 1): 1524.5 for 30 rows,
// 1254.5 for 3.
RenderedReport listReport(int rows)
{
    QVector<QVariantList> data;
    data.append({QStringLiteral("Işıl Çağlar"), QStringLiteral("05321234567"), QStringLiteral("1234.5000")});
    for (int i = 2; i <= rows; ++i)
        data.append({QStringLiteral("Müşteri %1").arg(i), QStringLiteral("0212%1").arg(i), 10});
    ReportTable table({QStringLiteral("ad"), QStringLiteral("tel"), QStringLiteral("bakiye")}, data);
    return ReportEngine(ReportXml::read(kList, QStringLiteral("liste.fr3")), {{QStringLiteral("cariler"), &table}}).run();
}

// Empty on open failure, so a missing output compares as empty bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A member of a zip file (an .xlsx), read with Debian's Python.
QString zipMember(const QString& zip, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"), zip,
             member});
    // Waits up to 30 s. On timeout or a non-zero exit it logs Python's stderr and returns an empty
    // string, which the empty-sheet check then reports.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}
}

class ReportExportTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Each test points the program folder at dir_, one temporary directory shared by all tests of
    // the object.
    void init() { ProgramFolder::setForTests(dir_.path()); }

    void plainTextKeepsRowsAndPages()
    {
        const RenderedReport report = listReport(30);
        QCOMPARE(report.size(), 3);
        const QString path = dir_.filePath(QStringLiteral("liste.txt"));
        ReportOutput::exportText(report, path);
        // Pages are separated by form feeds; three pages give three parts.
        const QStringList pages = QString::fromUtf8(readFile(path)).split(QLatin1Char('\f'));
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].contains(QStringLiteral("Cari Bakiye Listesi")));
        const QStringList lines = pages[0].split(QLatin1Char('\n'));
        const auto row = std::find_if(lines.begin(), lines.end(),
                                      [](const QString& l) { return l.contains(QStringLiteral("Işıl Çağlar")); });
        QVERIFY(row != lines.end());
        QVERIFY(row->contains(QStringLiteral("05321234567")));
        // The balance is right-aligned, so the trimmed line ends with it, written with . grouping
        // and a , decimal separator.
        QVERIFY(row->trimmed().endsWith(QStringLiteral("1.234,50")));
        QVERIFY(row->startsWith(QStringLiteral("Işıl")));   // the page margin is not printed as blanks
        // One or more spaces separate the label from the right-aligned total: 1234.5 + 29 × 10 =
        // 1524.5.
        QVERIFY(pages[2].contains(QRegularExpression(QStringLiteral("Toplam: +1.524,50"))));
        QVERIFY(pages[2].contains(QStringLiteral("Sayfa 3")));
    }

    void rtfCarriesTextsFontsAndPages()
    {
        const QString path = dir_.filePath(QStringLiteral("liste.rtf"));
        ReportOutput::exportRtf(listReport(30), path);
        const QByteArray rtf = readFile(path);
        // A well-formed RTF file opens with the rtf1 group, ends with a closing brace and has
        // balanced braces throughout.
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.trimmed().endsWith('}'));
        QCOMPARE(rtf.count('{'), rtf.count('}'));
        // "Işıl Çağlar": Turkish letters as \u escapes.
        QVERIFY2(rtf.contains("I\\u351?\\u305?l \\u199?a\\u287?lar"), rtf.left(2000).constData());
        // The \b control word comes before the bold title's text.
        QVERIFY(rtf.contains("\\b Cari Bakiye Listesi"));
        QVERIFY(rtf.contains("\\tqr\\tx"));   // the amounts stand on right tabs
        QCOMPARE(rtf.count("\\pagebb"), 2);   // three pages
        // Amounts are written as formatted text, the same as in the text export.
        QVERIFY(rtf.contains("1.234,50"));
    }

    void xlsxHasNumbersAsNumbers()
    {
        const QString path = dir_.filePath(QStringLiteral("liste.xlsx"));
        // Three rows, so the sum is 1234.5 + 10 + 10 = 1254.5.
        ReportOutput::exportXlsx(listReport(3), path);
        const QString sheet = zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString strings = zipMember(path, QStringLiteral("xl/sharedStrings.xml"));
        const QString styles = zipMember(path, QStringLiteral("xl/styles.xml"));
        QVERIFY2(!sheet.isEmpty(), "no sheet in the workbook");
        QVERIFY(strings.contains(QStringLiteral("Işıl Çağlar")));
        QVERIFY(strings.contains(QStringLiteral("05321234567")));   // a phone number stays text
        QVERIFY(sheet.contains(QStringLiteral("<v>1234.5</v>")));   // the DECIMAL text under a money format
        QVERIFY(sheet.contains(QStringLiteral("<v>1254.5</v>")));   // the sum
        // The money format of the objects is carried into the workbook's styles.
        QVERIFY(styles.contains(QStringLiteral("#,##0.00")));
    }

    void jpegWritesOneImageAPage()
    {
        const QString path = dir_.filePath(QStringLiteral("liste.jpg"));
        // With several pages, the page number is added to the base name: liste.jpg becomes
        // liste_1.jpg to liste_3.jpg.
        const QStringList files = ReportOutput::exportJpeg(listReport(30), path, 100);
        QCOMPARE(files, (QStringList{dir_.filePath(QStringLiteral("liste_1.jpg")), dir_.filePath(QStringLiteral("liste_2.jpg")),
                                     dir_.filePath(QStringLiteral("liste_3.jpg"))}));
        for (const QString& f : files) {
            const QImage image(f);
            // A5 is 148 × 210 mm: 148 / 25.4 × 100 ≈ 582.7 and 210 / 25.4 × 100 ≈ 826.8 pixels,
            // rounded to 583 × 827.
            QCOMPARE(image.size(), QSize(583, 827));   // A5 at 100 dpi
        }
        // Two rows fit on one page, so the single image is written to the given path unchanged.
        QCOMPARE(ReportOutput::exportJpeg(listReport(2), path, 100), QStringList{path});
    }

    void printingHonoursThePageRange()
    {
        const RenderedReport report = listReport(30);
        QPrinter printer(QPrinter::HighResolution);
        const QString path = dir_.filePath(QStringLiteral("yazici.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ReportOutput::setupPrinter(printer, report);
        // The range is in report page numbers, so only pages 2 and 3 are printed.
        printer.setFromTo(2, 3);
        ReportOutput::print(report, printer);
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("Sayfa 2")));
        // The title prints only on report page 1, which the range skips.
        QVERIFY(!pages[0].contains(QStringLiteral("Cari Bakiye Listesi")));
        QVERIFY(pages[1].contains(QStringLiteral("Sayfa 3")));
    }

    void picturesComeFromTheProgramFolderOrAField()
    {
        // The program folder is dir_, so this images folder is where the relative picture paths
        // below are looked up.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("images")));
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(dir_.filePath(QStringLiteral("images/Logo.png"))));
        // The same PNG as raw bytes, to be served from a field. The buffer is closed at the end of
        // the block, before the bytes are used.
        QByteArray stored;
        {
            QBuffer b(&stored);
            b.open(QIODevice::WriteOnly);
            logo.save(&b, "PNG");
        }
        // A Windows-style path in another case, a file named by a field, a picture held in a field, a missing file.
        const ReportDocument doc = ReportXml::read(R"(<report><page paper="A4">
            <band type="masterData" name="Ana" height="30" dataset="stoklar">
              <picture x="0" y="0" width="20" height="20">images\LOGO.PNG</picture>
              <picture x="30" y="0" width="20" height="20">images/[stoklar."resim"]</picture>
              <picture x="60" y="0" width="20" height="20">[stoklar."veri"]</picture>
              <picture x="90" y="0" width="20" height="20">images/yok.png</picture>
            </band></page></report>)",
                                                   QStringLiteral("resim.fr3"));
        // One row: resim names the file in lower case, while the file on disk is Logo.png; veri
        // holds the PNG bytes.
        ReportTable table({QStringLiteral("resim"), QStringLiteral("veri")}, {{QStringLiteral("logo.png"), stored}});
        const RenderedReport out = ReportEngine(doc, {{QStringLiteral("stoklar"), &table}}).run();
        QVector<QRectF> placed;
        for (const RenderedItem& item : out[0].items)
            if (item.kind == RenderedItem::Kind::Image) {
                // Each image keeps its source pixel size; its placement in millimetres is in rect.
                QCOMPARE(item.image.size(), QSize(40, 20));
                placed.append(item.rect);
            }
        // Three of the four pictures load, and the missing images/yok.png yields no image item.
        // The 2:1 image in the first 20 × 20 box at (0, 0) scales to 20 × 10 and is centred 5 mm
        // down. Together with the 10 mm offset both axes show, this gives (10, 15, 20, 10).
        QCOMPARE(placed.size(), 3);
        // Kept in proportion and centred in its box.
        QCOMPARE(placed[0], QRectF(10, 15, 20, 10));
    }

    void anUnwritableTargetRaises()
    {
        // A directory carries the target's name, so every exporter's attempt to write the file
        // fails.
        const QString folder = dir_.filePath(QStringLiteral("klasor.txt"));
        QVERIFY(QDir().mkpath(folder));   // a folder where the file should go
        QVERIFY_THROWS_EXCEPTION(ReportError, ReportOutput::exportText(listReport(2), folder));
        QVERIFY_THROWS_EXCEPTION(ReportError, ReportOutput::exportRtf(listReport(2), folder));
        QVERIFY_THROWS_EXCEPTION(ReportError, ReportOutput::exportXlsx(listReport(2), folder));
        QVERIFY_THROWS_EXCEPTION(ReportError, ReportOutput::exportPdf(listReport(2), folder));
        // Two rows make one page, so JPEG writes to the folder path itself as well.
        QVERIFY_THROWS_EXCEPTION(ReportError, ReportOutput::exportJpeg(listReport(2), folder));
    }
};

QTEST_MAIN(ReportExportTest)
#include "tst_reportexport.moc"
