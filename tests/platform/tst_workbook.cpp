/*
 * Writes small .xlsx workbooks through WorkbookWriter and exportTable, then checks the archive's
 * XML parts, read back by a separate Python zipfile process, against expected cell lists. part
 * extracts one archive member as text, cells reduces a sheet to reference=kind:value strings, and
 * sharedStrings lists the shared string table in order, so each expectation is a plain string
 * list. The tests also check that writing goes through a .part work file that is gone after close,
 * that a failed close keeps the earlier file, and that invalid sheet names throw at addSheet.
 */
#include "platform/amount.h"
#include "platform/workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One part of the .xlsx archive, read with Debian's Python (its zipfile module), so the check does not
// lean on the library that wrote the file.
QString part(const QString& xlsx, const QString& name)
{
    QProcess p;
    // Python receives the archive path and part name as its own arguments, so neither is spliced
    // into the script text.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
             xlsx, name});
    // After 20 seconds without finishing, or on a nonzero exit, a marker string with Python's
    // error text is returned, so the comparing test fails and shows the reason.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cells of a sheet as "A1=s:0" (shared string index), "B2=n:12.5", in file order.
QStringList cells(const QString& sheetXml)
{
    QStringList out;
    // Only t="s" marks a shared-string index and every other cell is reported as n; a cell element
    // with no <v> child still yields an entry with an empty value, such as "B2=n:".
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+\\d+)\"([^>]*)>(?:<v>([^<]*)</v>)?"));
    for (auto it = cell.globalMatch(sheetXml); it.hasNext();) {
        const auto m = it.next();
        const bool shared = m.captured(2).contains(QStringLiteral("t=\"s\""));
        out << QStringLiteral("%1=%2:%3").arg(m.captured(1), shared ? QStringLiteral("s") : QStringLiteral("n"), m.captured(3));
    }
    return out;
}

QStringList sharedStrings(const QString& xml)
{
    QStringList out;
    // Text is taken as it stands in the XML, with no entity decoding, so expected strings here
    // must avoid &, < and >.
    static const QRegularExpression t(QStringLiteral("<t[^>]*>([^<]*)</t>"));
    for (auto it = t.globalMatch(xml); it.hasNext();)
        out << it.next().captured(1);
    return out;
}
}

class WorkbookTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void valuesKeepTheirKind()
    {
        const QString path = dir_.filePath(QStringLiteral("değerler.xlsx"));
        WorkbookWriter book(path);
        const int sheet = book.addSheet(QStringLiteral("Stok Listesi"));
        book.write(sheet, 0, 0, QStringLiteral("ŞEKER İĞNE"));
        book.write(sheet, 0, 1, 12.5);
        book.write(sheet, 0, 2, QVariant::fromValue(Amount::fromUnits(15005)));   // 1,5005
        book.write(sheet, 1, 0, QDate(2024, 3, 5));
        // Given how cells reports an empty element, B2's absence from the expected list means a
        // null value writes no cell element at all.
        book.write(sheet, 1, 1, QVariant());
        book.write(sheet, 1, 2, qlonglong(36));
        book.close();

        QVERIFY(QFile::exists(path));
        // close must leave no work file, the target path with .part appended, beside the finished
        // workbook.
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        QCOMPARE(part(path, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("name=\"Stok Listesi\"")), true);
        // 5 March 2024 is serial day 45356 in Excel's 1900 date system.
        QCOMPARE(cells(part(path, QStringLiteral("xl/worksheets/sheet1.xml"))),
                 (QStringList{"A1=s:0", "B1=n:12.5", "C1=n:1.5005", "A2=n:45356", "C2=n:36"}));
        QCOMPARE(sharedStrings(part(path, QStringLiteral("xl/sharedStrings.xml"))), QStringList{"ŞEKER İĞNE"});
    }

    void aTableAsShown()
    {
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Stok Adı"), QStringLiteral("Adet")});
        model.setData(model.index(0, 0), QStringLiteral("Çay"));
        model.setData(model.index(0, 1), QStringLiteral("1.234,50"));
        model.setData(model.index(0, 1), int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        model.setData(model.index(1, 0), QStringLiteral("0012"));   // a left-aligned code stays text
        model.setData(model.index(1, 1), QStringLiteral("-3"));
        model.setData(model.index(1, 1), int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        const QString path = dir_.filePath(QStringLiteral("tablo.xlsx"));
        exportTable(model, path, QStringLiteral("Stoklar"));

        QCOMPARE(cells(part(path, QStringLiteral("xl/worksheets/sheet1.xml"))),
                 (QStringList{"A1=s:0", "B1=s:1", "A2=s:2", "B2=n:1234.5", "A3=s:3", "B3=n:-3"}));
        QCOMPARE(sharedStrings(part(path, QStringLiteral("xl/sharedStrings.xml"))),
                 (QStringList{"Stok Adı", "Adet", "Çay", "0012"}));
    }

    // A file that cannot be written leaves whatever was there before, and nothing half-written.
    void aFailedWriteLeavesNoFile()
    {
        const QString path = dir_.filePath(QStringLiteral("eski.xlsx"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("eski");
        }
        QVERIFY(QDir().mkpath(path + QStringLiteral(".part/engel")));   // a folder where the work file goes
        WorkbookWriter book(path);
        book.write(book.addSheet(QStringLiteral("A")), 0, 0, QStringLiteral("x"));
        // close must report the failure as std::runtime_error, and the old four bytes are then
        // read back unchanged.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, book.close());
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("eski"));
    }

    void badSheetNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // 32 characters, one more than the 31 Excel allows in a sheet name.
        QTest::newRow("too long") << QString(32, QLatin1Char('a'));
        QTest::newRow("slash") << QStringLiteral("Stok/Fiyat");
        QTest::newRow("bracket") << QStringLiteral("[Stok]");
    }
    void badSheetNamesAreRefused()
    {
        QFETCH(QString, name);
        WorkbookWriter book(dir_.filePath(QStringLiteral("ad.xlsx")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, book.addSheet(name));
    }
};

QTEST_MAIN(WorkbookTest)
#include "tst_workbook.moc"
