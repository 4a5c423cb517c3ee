/*
 * Tests ReportComponent end to end: finding a template under the program folder whatever its case,
 * separator, extension or leading folder path, then loading it, binding datasets by name,
 * rendering, and driving the preview dialog. initTestCase points ProgramFolder at a temporary
 * directory and writes three templates from one XML text. Before each test, init sets Dialogs into
 * test mode, so every modal dialog goes to a handler the test installs and shown messages are
 * recorded rather than blocking. Failures surface as ReportError, which runGuarded turns into an
 * error box.
 */
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportpreview.h"
#include "tests/support/reportfixtures.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One A5 template shared by all three files, with %1 filled by the title so a loaded file can be
// identified by its first band's first text; the master band repeats per row of the "Cariler"
// dataset and prints its "ad" column, and the footer prints page numbers.
const char* const kList = R"(<report version="1">
  <page paper="A5" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
    <band type="reportTitle" height="12">
      <text x="0" y="0" width="128" height="8" size="14" bold="true" align="center">%1</text>
    </band>
    <band type="masterData" name="Ana" height="15" dataset="Cariler">
      <text x="0" y="0" width="70" height="6">[cariler."ad"]</text>
    </band>
    <band type="pageFooter" height="6">
      <text x="0" y="0" width="128" height="5" align="center">Sayfa [Page] / [TotalPages]</text>
    </band>
  </page>
</report>)";

// The parent folders are created first because opening a QFile does not create directories; a
// failed open is recorded as a test failure and returns from this helper only.
void writeTemplate(const QString& relative, const QString& title)
{
    const QString path = ProgramFolder::file(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QString::fromUtf8(kList).arg(title).toUtf8());
}

// Builds a one-column table named "ad" whose rows read "Müşteri 1" up to "Müşteri rows"; zero rows
// gives an empty table.
std::unique_ptr<ReportTable> customers(int rows)
{
    QVector<QVariantList> data;
    for (int i = 1; i <= rows; ++i)
        data.append({QStringLiteral("Müşteri %1").arg(i)});
    return std::make_unique<ReportTable>(QStringList{QStringLiteral("ad")}, data);
}
}

class ReportComponentTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Runs once per run, so every test reads the same three files and none writes them.
    void initTestCase()
    {
        ProgramFolder::setForTests(dir_.path());
        writeTemplate(QStringLiteral("raporlar/stokhareketleri.fr3"), QStringLiteral("Stok Hareketleri"));
        writeTemplate(QStringLiteral("raporlar/servisgirisfisi.fr3"), QStringLiteral("Servis Giriş Fişi"));
        // The capital S on disk lets a lowercase request check that the match is made against the
        // real file name, not only against the request.
        writeTemplate(QStringLiteral("raporlar/Stokfiyatlar.fr3"), QStringLiteral("Stok Fiyatları"));
    }

    void init()
    {
        // Runs before every test function, so each test starts with dialogs routed away from the
        // screen.
        Dialogs::setTestMode(true);
        Dialogs::reset();
    }

    void templatesAreFoundWhateverTheirCaseAndSeparator_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // Each row pairs a requested name with the expected path relative to the program folder;
        // an empty expected path means no file is found.
        QTest::newRow("bare name, other case") << "Stokhareketleri" << "raporlar/stokhareketleri.fr3";
        QTest::newRow("folder and capital") << "raporlar/Stokhareketleri.fr3" << "raporlar/stokhareketleri.fr3";
        QTest::newRow("backslash") << "raporlar\\servisgirisfisi.fr3" << "raporlar/servisgirisfisi.fr3";
        // Dotted capital İ and Ş must fold to their lowercase Turkish letters for this row to
        // match.
        QTest::newRow("Turkish capitals") << "RAPORLAR\\SERVİSGİRİŞFİŞİ.FR3" << "raporlar/servisgirisfisi.fr3";
        QTest::newRow("bare name with extension") << "servisgirisfisi.fr3" << "raporlar/servisgirisfisi.fr3";
        QTest::newRow("capital on disk") << "raporlar/stokfiyatlar.fr3" << "raporlar/Stokfiyatlar.fr3";
        // The placeholder is swapped for the real folder at run time, because the temporary path
        // is unknown when the data rows are built.
        QTest::newRow("program folder in front") << "<folder>raporlar\\servisgirisfisi.fr3" << "raporlar/servisgirisfisi.fr3";
        QTest::newRow("missing") << "raporlar/serviscikisfisi.fr3" << "";
        QTest::newRow("empty") << "" << "";
    }

    void templatesAreFoundWhateverTheirCaseAndSeparator()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        name.replace(QStringLiteral("<folder>"), ProgramFolder::path());
        // The expected value is either a null QString or the absolute path in its on-disk
        // spelling, e.g. "Stokfiyatlar.fr3" for a lowercase request.
        QCOMPARE(ReportComponent::findTemplate(name), file.isEmpty() ? QString() : ProgramFolder::file(file));
    }

    void loadingReadsTheTemplateFound()
    {
        ReportComponent report;
        report.loadFromFile(QStringLiteral("raporlar\\servisgirisfisi.fr3"));
        QCOMPARE(report.fileName(), ProgramFolder::file(QStringLiteral("raporlar/servisgirisfisi.fr3")));
        // The title is the first object of the first band, so its text tells which of the three
        // files was read.
        QCOMPARE(report.document().bands.first().objects.first().text, QStringLiteral("Servis Giriş Fişi"));
    }

    void aMissingTemplateRaisesAndChangesNothing()
    {
        ReportComponent report;
        report.loadFromFile(QStringLiteral("Stokhareketleri"));
        // Copied before the failing load so the document can be compared afterwards.
        const ReportDocument before = report.document();
        try {
            report.loadFromFile(QStringLiteral("raporlar\\serviscikisfisi.fr3"));
            QFAIL("a missing template loaded");
        } catch (const ReportError& e) {
            // The message path is the requested name with forward slashes under the program
            // folder, not the backslash spelling passed in.
            QCOMPARE(e.text(), QStringLiteral("Rapor şablonu bulunamadı: ")
                                   + ProgramFolder::file(QStringLiteral("raporlar/serviscikisfisi.fr3")));
        }
        QVERIFY(report.document() == before);
        QCOMPARE(report.fileName(), ProgramFolder::file(QStringLiteral("raporlar/stokhareketleri.fr3")));

        // Through a handler, it ends in the default error box.
        QVERIFY(!runGuarded([&] { report.loadFromFile(QStringLiteral("yok")); }));
        QCOMPARE(Dialogs::shown().last().kind, Dialogs::Kind::Error);
        QVERIFY(Dialogs::shown().last().text.startsWith(QStringLiteral("Rapor şablonu bulunamadı: ")));
    }

    void datasetsAreBoundByNameWithoutCase()
    {
        ReportComponent report;
        report.loadFromFile(QStringLiteral("stokhareketleri"));   // its band reads "Cariler"
        report.addDataset(QStringLiteral("cariler"), customers(1));
        // A second dataset whose name differs only in case replaces the first, and the later
        // spelling is the one kept.
        report.addDataset(QStringLiteral("CARILER"), customers(2));   // the same name replaces
        QCOMPARE(report.datasetNames(), QStringList{QStringLiteral("CARILER")});
        // Only the two rows of the replacing table should render, in order.
        const RenderedReport out = report.prepareReport();
        QStringList names;
        for (const RenderedItem& item : out.first().items)
            if (item.text.startsWith(QStringLiteral("Müşteri")))
                names << item.text;
        QCOMPARE(names, (QStringList{QStringLiteral("Müşteri 1"), QStringLiteral("Müşteri 2")}));
    }

    void thePreviewPagesZoomsPrintsAndExports()
    {
        ReportComponent report;
        report.loadFromFile(QStringLiteral("Stokhareketleri"));
        // Thirty rows are expected to fill exactly three pages.
        report.addDataset(QStringLiteral("cariler"), customers(30));
        const QString exported = dir_.filePath(QStringLiteral("onizleme"));
        bool previewSeen = false;
        bool printerAsked = false;
        // Every modal dialog passes through here; the print dialog is refused after being noted,
        // and any other non-preview dialog is refused too.
        Dialogs::setModalHandler([&](QDialog& d) {
            if (qobject_cast<QPrintDialog*>(&d)) {
                printerAsked = true;
                return int(QDialog::Rejected);
            }
            auto* preview = qobject_cast<ReportPreview*>(&d);
            if (!preview)
                return int(QDialog::Rejected);
            previewSeen = true;
            auto* label = d.findChild<QLabel*>(QStringLiteral("pageLabel"));
            auto* view = d.findChild<QLabel*>(QStringLiteral("pageView"));
            auto* next = d.findChild<QPushButton*>(QStringLiteral("nextPageButton"));
            auto* last = d.findChild<QPushButton*>(QStringLiteral("lastPageButton"));
            auto* zoom = d.findChild<QComboBox*>(QStringLiteral("zoomCombo"));
            // The QCOMPARE and QVERIFY macros return with no value when they fail, which cannot
            // compile inside this int-returning handler, so they run in a void lambda.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Önizleme - stokhareketleri"));
                QCOMPARE(label->text(), QStringLiteral("Sayfa 1 / 3"));
                QTest::mouseClick(next, Qt::LeftButton);
                QCOMPARE(label->text(), QStringLiteral("Sayfa 2 / 3"));
                QTest::mouseClick(last, Qt::LeftButton);
                QCOMPARE(label->text(), QStringLiteral("Sayfa 3 / 3"));
                QVERIFY(!next->isEnabled());
                const int width100 = view->pixmap().width();
                zoom->setCurrentIndex(zoom->findData(200));
                // Choosing 200 should double the rendered page width, allowing two pixels for
                // rounding.
                QVERIFY(qAbs(view->pixmap().width() - 2 * width100) <= 2);

                QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
                QVERIFY(printerAsked);

                // Queued answer for the next save-file dialog; the exported file is expected with
                // ".pdf" appended.
                Dialogs::answerNextFile(exported);   // typed without an extension
                d.findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
            }();
            return int(QDialog::Accepted);
        });
        report.showReport();
        QVERIFY(previewSeen);
        const QStringList pages = pdfPages(exported + QStringLiteral(".pdf"));
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[2].contains(QStringLiteral("Sayfa 3 / 3")));
        // Confirms that every queued answer was consumed.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    void printingCanBeCancelled()
    {
        ReportComponent report;
        report.loadFromFile(QStringLiteral("Stokhareketleri"));
        report.addDataset(QStringLiteral("cariler"), customers(3));
        // Refusing the print dialog makes print() report false.
        Dialogs::setModalHandler([](QDialog&) { return int(QDialog::Rejected); });
        QVERIFY(!report.print());
    }

    void aRenderingErrorRaisesBeforeThePreviewOpens()
    {
        ReportComponent report;
        // Rendering fails without the dataset, and the exception must come before any modal dialog
        // opens.
        report.loadFromFile(QStringLiteral("Stokhareketleri"));   // no "cariler" bound
        bool opened = false;
        Dialogs::setModalHandler([&](QDialog&) {
            opened = true;
            return int(QDialog::Accepted);
        });
        QVERIFY_THROWS_EXCEPTION(ReportError, report.showReport());
        QVERIFY(!opened);
    }
};

// QTEST_MAIN creates the application object that widgets need; the moc include supplies the
// meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(ReportComponentTest)
#include "tst_reportcomponent.moc"
