/*
 * Opens workbooks with WorkbookReader::open and checks sheet counts, extents and typed cell values
 * for two generated .xlsx files and the committed .xls fixture, then the errors that open and
 * selectSheet raise. makeXlsx writes the same two-sheet workbook with libxlsxwriter, either with a
 * shared string table or in constant_memory mode, and readsXlsx runs one set of expectations on
 * both. libxlsxwriter counts rows and columns from 0 while cell, lastRow and lastColumn count from
 * 1, so the string written at (0, 0) is read at cell(1, 1). Each test picks a sheet with
 * selectSheet, numbered from 1, before reading cells.
 */
#include "platform/workbookreader.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {
QString xlsFixture()
{
    // The path is joined at compile time by string-literal concatenation with PELMORA_SOURCE_DIR,
    // so that macro must expand to a string literal.
    return QStringLiteral(PELMORA_SOURCE_DIR "/tests/data/excel/cariler.xls");
}
}

// Reading workbooks as the import does: .xlsx made here with libxlsxwriter (shared and inline strings,
// numbers, dates with built-in and own formats, a blank header cell, formatted blank rows after the
// data) and the committed .xls through FreeXL.
class WorkbookReaderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString makeXlsx(bool inlineStrings)
    {
        const QString path = dir_.filePath(inlineStrings ? QStringLiteral("inline.xlsx") : QStringLiteral("shared.xlsx"));
        lxw_workbook_options o{};
        // In constant_memory mode libxlsxwriter writes strings inline instead of into the shared
        // string table, which is the only difference between the two generated files.
        o.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &o);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Cariler");
        lxw_worksheet* second = workbook_add_worksheet(wb, "İkinci");
        lxw_format* own = workbook_add_format(wb);
        format_set_num_format(own, "dd.mm.yyyy");
        lxw_format* builtin = workbook_add_format(wb);
        // Built-in format 14 is Excel's standard short date, which carries no format string, so
        // the reader has to recognise dates by index as well as by format text.
        format_set_num_format_index(builtin, 14);
        lxw_format* stamp = workbook_add_format(wb);
        format_set_num_format(stamp, "dd.mm.yyyy hh:mm");
        lxw_format* money = workbook_add_format(wb);
        // Digits and quoted text but no date codes; the reader must return this cell as a plain
        // double, checked at cell(2, 5).
        format_set_num_format(money, "#,##0.00 \"TL\"");
        lxw_format* border = workbook_add_format(wb);
        format_set_border(border, LXW_BORDER_THIN);

        worksheet_write_string(ws, 0, 0, "Cari Kodu", nullptr);
        // Column B has no title.
        worksheet_write_string(ws, 0, 2, "Cari Adı", nullptr);
        worksheet_write_string(ws, 0, 3, "Doğum Tarihi", nullptr);
        worksheet_write_string(ws, 0, 4, "Bakiye", nullptr);
        worksheet_write_string(ws, 0, 5, "Kayıt", nullptr);

        worksheet_write_string(ws, 1, 0, "C100", nullptr);
        worksheet_write_string(ws, 1, 2, "Ali & Veli <Ltd>", nullptr);
        lxw_datetime d1{1985, 4, 7, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 3, &d1, own);
        worksheet_write_number(ws, 1, 4, 1234.5, money);
        lxw_datetime d2{2024, 3, 5, 14, 30, 0};
        worksheet_write_datetime(ws, 1, 5, &d2, stamp);

        worksheet_write_number(ws, 2, 0, 1001, nullptr);
        worksheet_write_string(ws, 2, 2, "Şule", nullptr);
        lxw_datetime d3{2000, 2, 29, 0, 0, 0};
        worksheet_write_datetime(ws, 2, 3, &d3, builtin);
        worksheet_write_number(ws, 2, 4, -0.25, nullptr);
        worksheet_write_boolean(ws, 2, 5, 1, nullptr);

        // Formatted but empty cells after the data.
        for (int r = 3; r < 9; ++r)
            worksheet_write_blank(ws, r, 0, border);
        // These blanks reach zero-based row 8 and column 9, yet lastRow stays 3 and lastColumn 6,
        // so only cells holding values count toward the extent.
        worksheet_write_blank(ws, 1, 9, border);

        worksheet_write_string(second, 4, 1, "ikinci sayfa", nullptr);
        // Without the file no test can proceed, so a write failure aborts the run.
        if (workbook_close(wb) != LXW_NO_ERROR)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void readsXlsx_data()
    {
        QTest::addColumn<bool>("inlineStrings");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }
    void readsXlsx()
    {
        QFETCH(bool, inlineStrings);
        const auto wb = WorkbookReader::open(makeXlsx(inlineStrings));
        QCOMPARE(wb->sheetCount(), 2);
        wb->selectSheet(1);
        QCOMPARE(wb->lastRow(), 3);
        QCOMPARE(wb->lastColumn(), 6);
        QCOMPARE(wb->cell(1, 1), QVariant(QStringLiteral("Cari Kodu")));
        // Column B's header was never written, so it reads as a null QVariant rather than an empty
        // string.
        QVERIFY(wb->cell(1, 2).isNull());
        QCOMPARE(wb->cell(1, 3), QVariant(QStringLiteral("Cari Adı")));
        QCOMPARE(wb->cell(2, 1), QVariant(QStringLiteral("C100")));
        // The & and < survive the XML escaping round trip.
        QCOMPARE(wb->cell(2, 3), QVariant(QStringLiteral("Ali & Veli <Ltd>")));
        QCOMPARE(wb->cell(2, 4), QVariant(QDate(1985, 4, 7)));
        QCOMPARE(wb->cell(2, 5), QVariant(1234.5));   // a money format is no date
        // A format with hours and minutes yields a QDateTime, while date-only formats yield a
        // QDate.
        QCOMPARE(wb->cell(2, 6), QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30))));
        QCOMPARE(wb->cell(3, 1), QVariant(1001.0));
        QCOMPARE(wb->cell(3, 4), QVariant(QDate(2000, 2, 29)));
        QCOMPARE(wb->cell(3, 5), QVariant(-0.25));
        // The boolean true written in makeXlsx comes back as the number 1.0.
        QCOMPARE(wb->cell(3, 6), QVariant(1.0));
        QVERIFY(wb->cell(4, 1).isNull());
        // Coordinates far beyond the used range return null instead of throwing.
        QVERIFY(wb->cell(500, 500).isNull());

        wb->selectSheet(2);
        // The extent counts from A1, so the single cell at zero-based (4, 1) gives lastRow 5 and
        // lastColumn 2.
        QCOMPARE(wb->lastRow(), 5);
        QCOMPARE(wb->lastColumn(), 2);
        QCOMPARE(wb->cell(5, 2), QVariant(QStringLiteral("ikinci sayfa")));
        QVERIFY(wb->cell(2, 1).isNull());
    }

    void readsXls()
    {
        const auto wb = WorkbookReader::open(xlsFixture());
        QCOMPARE(wb->sheetCount(), 2);
        wb->selectSheet(1);
        QCOMPARE(wb->lastRow(), 3);
        QCOMPARE(wb->lastColumn(), 5);
        QCOMPARE(wb->cell(1, 1), QVariant(QStringLiteral("Cari Kodu")));
        QVERIFY(wb->cell(1, 3).isNull());
        QCOMPARE(wb->cell(1, 4), QVariant(QStringLiteral("Doğum Tarihi")));
        QCOMPARE(wb->cell(2, 2), QVariant(QStringLiteral("Ahmet Öz")));
        QCOMPARE(wb->cell(2, 4), QVariant(QDate(1985, 4, 7)));
        QCOMPARE(wb->cell(2, 5), QVariant(12.5));
        QCOMPARE(wb->cell(3, 1), QVariant(1001.0));
        QCOMPARE(wb->cell(3, 2), QVariant(QStringLiteral("Şule & Ece")));
        wb->selectSheet(2);
        // An empty sheet reports 0 for both, so a loop from 1 to lastRow reads nothing.
        QCOMPARE(wb->lastRow(), 0);
        QCOMPARE(wb->lastColumn(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a workbook") << QByteArray("Cari Kodu;Cari Adı\n") << "Excel dosyası okunamadı";
        // The content starts with the zip local-file signature, so it looks like an archive but
        // holds no workbook.
        QTest::newRow("a zip without a workbook") << QByteArray("PK\x03\x04 broken", 12) << "Excel dosyası okunamadı";
    }
    void failures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = dir_.filePath(QStringLiteral("bozuk.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        try {
            WorkbookReader::open(path);
            QFAIL("a broken file was opened");
        } catch (const std::runtime_error& e) {
            // Only the leading text is compared, so whatever detail follows the fixed prefix does
            // not matter.
            QVERIFY2(QString::fromStdString(e.what()).startsWith(message), e.what());
        }
    }

    void missingFileAndSheet()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, WorkbookReader::open(dir_.filePath(QStringLiteral("yok.xlsx"))));
        const auto wb = WorkbookReader::open(xlsFixture());
        try {
            wb->selectSheet(3);
            QFAIL("a missing sheet was selected");
        } catch (const std::runtime_error& e) {
            // The message names both the requested sheet number and the count of sheets present.
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Excel dosyasında 3 numaralı sayfa yok (2 sayfa var)."));
        }
    }
};

QTEST_GUILESS_MAIN(WorkbookReaderTest)
#include "tst_workbookreader.moc"
