/*
 * Drives ReportDesigner through ReportComponent::designReport with Dialogs in test mode. The modal
 * handler receives the opened dialog, acts on it as a user would (dragging in the design view,
 * editing the panel, clicking buttons) and returns its result, after which the test reads the
 * saved template back. Before every test, init rewrites kInvoice to raporlar/fatura.fr3 under a
 * temporary program folder, so each test starts from the same unedited template. The tests cover
 * moving, resizing and retyping an object through to PDF output, adding and deleting objects as
 * seen in the source tab, the save question on closing, and a first save of a new report.
 */
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportxml.h"
#include "tests/support/reportfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
const char* const kInvoice = R"(<report version="1">
  <page paper="A4" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
    <band type="reportTitle" name="Baslik" height="30">
      <text name="Metin1" x="10" y="5" width="60" height="8" size="14">FATURA</text>
      <text name="Metin2" x="10" y="15" width="60" height="6">[faturalar."no"]</text>
    </band>
    <band type="masterData" name="Ana" height="6" dataset="faturalar">
      <text name="Metin3" x="0" y="0" width="40" height="6">[faturalar."tutar"]</text>
    </band>
  </page>
</report>
)";

// Scene pixels per millimetre; scene points here are template millimetres multiplied by k.
constexpr double k = DesignScene::kPixelsPerMm;

// Returns an empty array when the file can't be opened, so a missing file compares as empty
// content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drags with the left button from one point of the design view to another, as a user does.
void drag(QGraphicsView* view, const QPointF& fromScene, const QPointF& toScene)
{
    QWidget* viewport = view->viewport();
    const QPoint from = view->mapFromScene(fromScene);
    const QPoint to = view->mapFromScene(toScene);
    // Press, two moves and release. The intermediate move makes the drag pass through a midpoint
    // like a real mouse instead of jumping from press to release.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

ReportDesigner* designerOf(QDialog& d)
{
    // The modal handler sees every dialog the code opens. Anything that is not a ReportDesigner
    // gets a warning and a null result, so the handler can reject it.
    auto* designer = qobject_cast<ReportDesigner*>(&d);
    if (!designer)
        qWarning("an unexpected form: %s", qPrintable(d.objectName()));
    return designer;
}
}

class ReportDesignerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;

private slots:
    void init()
    {
        // Runs before every test. It points the program folder at the temporary directory and
        // gives Dialogs a fresh record in test mode. It then rewrites the template with Truncate
        // so earlier saves don't carry over.
        ProgramFolder::setForTests(dir_.path());
        Dialogs::setTestMode(true);
        Dialogs::reset();
        QDir().mkpath(ProgramFolder::file(QStringLiteral("raporlar")));
        path_ = ProgramFolder::file(QStringLiteral("raporlar/fatura.fr3"));
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kInvoice);
    }

    void aMovedAndRetypedObjectSurvivesSaveReloadAndPrint()
    {
        ReportComponent report;
        // The bare, differently cased name still reaches raporlar/fatura.fr3, since the save below
        // is read back from path_.
        report.loadFromFile(QStringLiteral("Fatura"));
        // One in-memory invoice row, "A-17" with amount 10, which Metin2 prints in the PDF checked
        // at the end.
        report.addDataset(QStringLiteral("faturalar"),
                          std::make_unique<ReportTable>(QStringList{QStringLiteral("no"), QStringLiteral("tutar")},
                                                        QVector<QVariantList>{{QStringLiteral("A-17"), 10}}));
        Dialogs::setModalHandler([&](QDialog& d) {
            ReportDesigner* designer = designerOf(d);
            if (!designer)
                return int(QDialog::Rejected);
            // QVERIFY and QCOMPARE return from the function they sit in, which must return void.
            // The inner lambda provides one, while the handler itself still returns a dialog
            // result.
            [&] {
                auto* view = d.findChild<QGraphicsView*>(QStringLiteral("designView"));
                // ObjectRef{0, 0} is the first object of the first band: Metin1, at (10, 5) and
                // sized 60 × 8 mm.
                QGraphicsItem* item = designer->scene()->objectItem(ObjectRef{0, 0});
                QVERIFY(view && item);
                // Move it 20 mm right and 3 mm down by its middle.
                const QPointF middle = item->mapToScene(QPointF(30 * k, 4 * k));
                drag(view, middle, middle + QPointF(20 * k, 3 * k));
                // Grabbing the middle moves the object instead of resizing it: (10, 5) + (20, 3) =
                // (30, 8), and the 60 × 8 size is kept.
                QCOMPARE(designer->document().bands[0].objects[0].geometry, QRectF(30, 8, 60, 8));
                // Widen it 10 mm by its bottom-right corner.
                const QPointF corner = item->mapToScene(QPointF(60 * k, 8 * k));
                // The corner is mapped from item coordinates after the move, so it follows the
                // object. Grabbing it resizes: 60 + 10 = 70 mm wide at the same origin.
                drag(view, corner, corner + QPointF(10 * k, 0));
                QCOMPARE(designer->document().bands[0].objects[0].geometry, QRectF(30, 8, 70, 8));

                // The panel shows the selected object; edit its text, font and alignment there.
                auto* text = d.findChild<QPlainTextEdit*>(QStringLiteral("textEdit"));
                QCOMPARE(text->toPlainText(), QStringLiteral("FATURA"));
                text->setPlainText(QStringLiteral("PROFORMA FATURA"));
                d.findChild<QCheckBox*>(QStringLiteral("boldCheck"))->click();
                // Index 1 of the alignment list is saved as HAlign::Center, as the reload below
                // checks.
                d.findChild<QComboBox*>(QStringLiteral("alignCombo"))->setCurrentIndex(1);
                QVERIFY(designer->isModified());
                QVERIFY(d.windowTitle().endsWith(QStringLiteral("*")));
                QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
                // Saving clears the modified flag.
                QVERIFY(!designer->isModified());
            }();
            // Returned to designReport as the dialog's result.
            return int(QDialog::Accepted);
        });
        report.designReport();

        const ReportDocument saved = ReportXml::readFile(path_);
        const ReportObject& title = saved.bands[0].objects[0];
        QCOMPARE(title.geometry, QRectF(30, 8, 70, 8));
        QCOMPARE(title.text, QStringLiteral("PROFORMA FATURA"));
        QVERIFY(title.font.bold);
        // The size comes from the template's size="14"; the edits left it alone, and bold was
        // added on top.
        QCOMPARE(title.font.size, 14.0);
        QCOMPARE(title.hAlign, HAlign::Center);
        // Metin2 equals its freshly parsed original, so saving changed only the edited object.
        QVERIFY(saved.bands[0].objects[1] == ReportXml::read(kInvoice, QStringLiteral("fatura")).bands[0].objects[1]);
        // The component's own document now matches what was written.
        QVERIFY(report.document() == saved);

        const QString pdf = dir_.filePath(QStringLiteral("fatura.pdf"));
        report.exportPdf(pdf);
        const QStringList pages = pdfPages(pdf);
        // One page carrying both the edited title and A-17, which Metin2 reads from the table.
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].contains(QStringLiteral("PROFORMA FATURA")), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(QStringLiteral("A-17")));
    }

    void objectsAreAddedAndDeletedAndTheSourceShowsThem()
    {
        ReportComponent report;
        report.loadFromFile(QStringLiteral("raporlar/fatura.fr3"));
        Dialogs::setModalHandler([&](QDialog& d) {
            ReportDesigner* designer = designerOf(d);
            if (!designer)
                return int(QDialog::Rejected);
            [&] {
                // New objects go to the band last clicked on: the data band.
                designer->scene()->select(ObjectRef{1, 0});
                // Each click adds one object to the data band, in the order text, line, barcode,
                // after Metin3.
                for (const char* button : {"addTextButton", "addLineButton", "addBarcodeButton"})
                    QTest::mouseClick(d.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
                // Selecting Metin1 and pressing delete removes it from the title band.
                designer->scene()->select(ObjectRef{0, 0});
                QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);

                auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("designerTabs"));
                // Tab 1 shows the XML source; its text is taken before saving.
                tabs->setCurrentIndex(1);
                const QString source = d.findChild<QPlainTextEdit*>(QStringLiteral("sourceEdit"))->toPlainText();
                // The new barcode is named Barkod1, and FATURA, Metin1's text, is gone.
                QVERIFY(source.contains(QStringLiteral("<barcode name=\"Barkod1\"")));
                QVERIFY(!source.contains(QStringLiteral(">FATURA<")));
                QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
                QCOMPARE(source.toUtf8(), fileBytes(path_));   // the source tab shows what is saved
            }();
            return int(QDialog::Accepted);
        });
        report.designReport();

        const ReportDocument saved = ReportXml::readFile(path_);
        QCOMPARE(saved.bands[0].objects.size(), 1);
        QCOMPARE(saved.bands[0].objects[0].name, QStringLiteral("Metin2"));
        const QVector<ReportObject>& data = saved.bands[1].objects;
        // Metin3 plus the three added objects.
        QCOMPARE(data.size(), 4);
        QCOMPARE(data[1].kind, ObjectKind::Text);
        QCOMPARE(data[1].name, QStringLiteral("Metin4"));   // the first name free when it was added
        QCOMPARE(data[2].kind, ObjectKind::Line);
        QCOMPARE(data[3].kind, ObjectKind::Barcode);
        QVERIFY(data[3].geometry.bottom() <= saved.bands[1].height);   // fitted into the 6 mm band
    }

    void closingWithUnsavedChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        // Yes saves and closes, No closes without writing, and Cancel keeps the designer open and
        // writes nothing.
        QTest::newRow("save") << int(QMessageBox::Yes) << true << true;
        QTest::newRow("discard") << int(QMessageBox::No) << true << false;
        QTest::newRow("stay") << int(QMessageBox::Cancel) << false << false;
    }

    void closingWithUnsavedChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        const QByteArray before = fileBytes(path_);
        ReportComponent report;
        report.loadFromFile(QStringLiteral("fatura"));
        bool stillOpen = false;
        Dialogs::setModalHandler([&](QDialog& d) {
            ReportDesigner* designer = designerOf(d);
            if (!designer)
                return int(QDialog::Rejected);
            // Adding an object marks the designer modified, which is what makes closing ask.
            designer->addObject(ObjectKind::Text);
            // Queues the button the next message box returns, so the question is answered without
            // a user.
            Dialogs::answerNext(QMessageBox::StandardButton(answer));
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
            // Read straight after the click: a Cancel answer leaves the dialog visible.
            stillOpen = d.isVisible();
            // The same result is returned in every row, so only the queued answer decides whether
            // anything was saved.
            return int(QDialog::Rejected);
        });
        report.designReport();
        QCOMPARE(Dialogs::shown().last().text,
                 QStringLiteral("Rapor şablonunda kaydedilmemiş değişiklikler var. Kaydedilsin mi?"));
        QCOMPARE(stillOpen, !closed);
        QCOMPARE(fileBytes(path_) != before, written);
        // The title band starts with Metin1 and Metin2. Only a save brings the added third object
        // into the component's document; discarding or staying leaves 2.
        QCOMPARE(report.document().bands[0].objects.size(), written ? 3 : 2);
    }

    void aNewReportAsksWhereToSave()
    {
        ReportComponent report;   // nothing loaded: the designer opens on an empty page
        // Given without an extension; the component adds .fr3, as the file name check shows.
        const QString target = ProgramFolder::file(QStringLiteral("raporlar/yeni"));
        Dialogs::setModalHandler([&](QDialog& d) {
            ReportDesigner* designer = designerOf(d);
            if (!designer)
                return int(QDialog::Rejected);
            designer->addObject(ObjectKind::Text);
            // Queues the path the save-file dialog returns. The designer asks for one because
            // nothing was loaded.
            Dialogs::answerNextFile(target);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        report.designReport();
        QCOMPARE(report.fileName(), target + QStringLiteral(".fr3"));
        QCOMPARE(ReportXml::readFile(target + QStringLiteral(".fr3")).bands[0].objects[0].text, QStringLiteral("Yeni metin"));
        // The last dialog recorded is the save-file question.
        QCOMPARE(Dialogs::shown().last().kind, Dialogs::Kind::SaveFile);
    }
};

QTEST_MAIN(ReportDesignerTest)
#include "tst_reportdesigner.moc"
