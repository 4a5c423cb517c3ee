/*
 * Tests the bulk movement report form over several customers. init() seeds three customers, one
 * marked silindi, each with movements. Each filters row sets one box, the group combo or the date
 * range, clicks XiButton1 and compares the grid with the expected rows. rows() builds those rows
 * by joining grid columns 2 and 3 with a slash. exportsToExcel answers the file dialog with a
 * path, clicks XiButton2, then reads the written workbook's XML through python3's zipfile module
 * to find headers and values.
 */
#include "app/tdm.h"
#include "customers/carihareketraporform.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "tests/support/companyfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>

// The bulk movement report: its filters over the movements of many customers, and the Excel export.
class CarihareketRaporTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    CompanyFixture& c() { return *company_; }

    // Gives one "name/description" string per grid row, in grid order, matching the expected
    // lists.
    QStringList rows(QWidget& form)
    {
        QAbstractItemModel* m = control<DataGrid>(form, "DBAdvGrid1")->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 2).data().toString() + QLatin1Char('/') + m->index(r, 3).data().toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("carihareketrapor"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }

    void init()
    {
        Dialogs::reset();
        c().clear({"cari", "carihareketler"});
        // Ali's surname has a quote and his company Turkish letters; the movement of the silindi
        // customer must appear in no filter row.
        const int ali = c().insert("cari", {{"cari_kodu", "PLM1"}, {"cari_adi", "Ali"}, {"cari_soyadi", "O'Neil"}, {"firma_adi", "Işık Ltd"},
                                            {"grup", "MÜŞTERİ"}});
        const int ayse = c().insert("cari", {{"cari_kodu", "PLM2"}, {"cari_adi", "Ayşe"}, {"cari_soyadi", "Kaya"}, {"firma_adi", "Kaya AŞ"},
                                             {"grup", "PERSONEL"}});
        const int silinen = c().insert("cari", {{"cari_kodu", "PLM3"}, {"cari_adi", "Eski"}, {"cari_soyadi", "Cari"}, {"silindi", 1}});
        c().insert("carihareketler", {{"cari", ali}, {"aciklama", "Ocak"}, {"tarih", "2024-01-10"}, {"borc", "1500.5"}});
        c().insert("carihareketler", {{"cari", ali}, {"aciklama", "Mart"}, {"tarih", "2024-03-10"}, {"alacak", "100"}});
        c().insert("carihareketler", {{"cari", ayse}, {"aciklama", "Şubat"}, {"tarih", "2024-02-10"}, {"borc", "50"}});
        c().insert("carihareketler", {{"cari", silinen}, {"aciklama", "Silinmiş"}, {"tarih", "2024-02-11"}, {"borc", "5"}});
    }

    void cleanup() { QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered"); }
    void cleanupTestCase() { company_.reset(); }

    void filters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QStringList>("expected");   // ad soyad / açıklama, newest first
        // With no filter, every movement except the deleted customer's shows, newest first.
        QTest::newRow("opening: every customer not deleted") << "" << "" << false
                                                             << QStringList{"Ali O'Neil/Mart", "Ayşe Kaya/Şubat", "Ali O'Neil/Ocak"};
        // "M2" matches PLM2 as part of the code.
        QTest::newRow("code") << "Edit1" << "M2" << false << QStringList{"Ayşe Kaya/Şubat"};
        QTest::newRow("surname with a quote") << "Edit3" << "O'N" << false << QStringList{"Ali O'Neil/Mart", "Ali O'Neil/Ocak"};
        // Upper-case "IŞIK" must match "Işık Ltd".
        QTest::newRow("company, Turkish letters") << "Edit4" << "IŞIK" << false << QStringList{"Ali O'Neil/Mart", "Ali O'Neil/Ocak"};
        QTest::newRow("group") << "ComboBox1" << "PERSONEL" << false << QStringList{"Ayşe Kaya/Şubat"};
        // January 1 to February 29, 2024 keeps Ocak and Şubat and drops Mart.
        QTest::newRow("date range") << "" << "" << true << QStringList{"Ayşe Kaya/Şubat", "Ali O'Neil/Ocak"};
    }
    void filters()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(bool, range);
        QFETCH(QStringList, expected);
        TCarihareketraporform form;
        form.show();
        // Before any change, the first date picker holds today.
        QCOMPARE(control<QDateEdit>(form, "DateTimePicker1")->date(), QDate::currentDate());
        // The group is typed into the combo's edit text; every other box is a line edit.
        if (box == QLatin1String("ComboBox1"))
            control<QComboBox>(form, "ComboBox1")->setEditText(text);
        else if (!box.isEmpty())
            control<QLineEdit>(form, box.toLatin1().constData())->setText(text);
        if (range) {
            control<QCheckBox>(form, "CheckBox1")->setChecked(true);
            control<QDateEdit>(form, "DateTimePicker1")->setDate(QDate(2024, 1, 1));
            control<QDateEdit>(form, "DateTimePicker2")->setDate(QDate(2024, 2, 29));
        }
        QTest::mouseClick(control<QPushButton>(form, "XiButton1"), Qt::LeftButton);
        QCOMPARE(rows(form), expected);
        form.close();
        // After closing, the form leaves dm->cariquery closed.
        QVERIFY(!dm->cariquery.isOpen());
    }

    void exportsToExcel()
    {
        TCarihareketraporform form;
        form.show();
        const QString path = ProgramFolder::file(QStringLiteral("hareketler.xlsx"));
        // The next file dialog returns this path, so the export writes there.
        Dialogs::answerNextFile(path);
        QTest::mouseClick(control<QPushButton>(form, "XiButton2"), Qt::LeftButton);
        QProcess unzip;
        // Prints the shared strings and the first sheet's XML as one stream, so both text and
        // numeric cells can be searched.
        unzip.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]);"
                                    " sys.stdout.buffer.write(z.read('xl/sharedStrings.xml')+b'\\n'+z.read('xl/worksheets/sheet1.xml'))"),
                     path});
        // Waits up to 20000 ms for the script.
        QVERIFY(unzip.waitForFinished(20000));
        QCOMPARE(unzip.exitCode(), 0);
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        // Headers and text values appear as >text< nodes in the shared strings; 1500.5 must be
        // stored as a numeric cell value.
        for (const char* name : {"adsoyad", "cari_kodu", "Firma_Adi", "grup", "aciklama", "borc", "Ali O'Neil", "Şubat"})
            QVERIFY2(xml.contains(QStringLiteral(">%1<").arg(QString::fromUtf8(name))), name);
        QVERIFY(xml.contains(QStringLiteral("<v>1500.5</v>")));
    }
};

QTEST_MAIN(CarihareketRaporTest)
#include "tst_carihareketrapor.moc"
