/*
 * Shows a RenderedReport one page at a time in a dialog, with paging, zoom, printing, file exports
 * and an optional mail action. The constructor builds the toolbar, connects each control to
 * showPage, setZoom, printWithDialog or exportAs, and finishes with refresh. Paging and zoom both
 * end in refresh, which reads page_ and zoom_ and redraws the page label, the button states and
 * the page image. printWithDialog is static, so a report can be printed without opening a preview.
 * exportAs asks for a file name and hands it to the matching ReportOutput writer.
 */
#include "platform/report/reportpreview.h"

#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/report/reportoutput.h"
#include "platform/report/reportpainter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {
// Entries of the zoom box, in percent. The starting zoom_ of 100 is one of them, so findData in
// the constructor finds an entry to select.
const int kZooms[] = {50, 75, 100, 125, 150, 200};
constexpr double kScreenDpi = 96;

// A file name with the export's extension added when the user typed none.
QString withSuffix(const QString& path, const QString& suffix)
{
    // An empty path means the save dialog was cancelled, and it stays empty. A path that already
    // has any suffix is kept as typed. For example, "ocak" with "pdf" gives "ocak.pdf", while
    // "ocak.txt" stays "ocak.txt".
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}
}

ReportPreview::ReportPreview(const RenderedReport& report, const QString& title, QWidget* parent)
    : QDialog(parent), report_(report), title_(title)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Önizleme") : QStringLiteral("Önizleme - %1").arg(title));
    resize(900, 760);

    auto* bar = new QHBoxLayout;
    // Every toolbar push button is made here. setAutoDefault(false) keeps a focused toolbar button
    // from becoming the dialog's default for the Enter key.
    const auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    firstButton_ = button(QStringLiteral("firstPageButton"), QStringLiteral("İlk Sayfa"));
    priorButton_ = button(QStringLiteral("priorPageButton"), QStringLiteral("Önceki"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(pageLabel_);
    nextButton_ = button(QStringLiteral("nextPageButton"), QStringLiteral("Sonraki"));
    lastButton_ = button(QStringLiteral("lastPageButton"), QStringLiteral("Son Sayfa"));
    zoomCombo_ = new QComboBox(this);
    zoomCombo_->setObjectName(QStringLiteral("zoomCombo"));
    for (int z : kZooms)
        zoomCombo_->addItem(QStringLiteral("%%1").arg(z), z);
    // The starting zoom is selected before the combo's signal is connected below, so building the
    // dialog does not call setZoom.
    zoomCombo_->setCurrentIndex(zoomCombo_->findData(zoom_));
    bar->addWidget(zoomCombo_);
    QPushButton* printButton = button(QStringLiteral("printButton"), QStringLiteral("Yazdır"));
    auto* exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setText(QStringLiteral("Dışa Aktar"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(exportButton);
    // Each export entry calls exportAs with its own kind when triggered.
    const auto exportAction = [&](const QString& name, const QString& text, Export kind) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, guarded([this, kind] { exportAs(kind); }));
    };
    exportAction(QStringLiteral("exportPdfAction"), QStringLiteral("PDF"), Export::Pdf);
    exportAction(QStringLiteral("exportJpegAction"), QStringLiteral("JPEG (her sayfa bir resim)"), Export::Jpeg);
    exportAction(QStringLiteral("exportTextAction"), QStringLiteral("Düz Metin"), Export::Text);
    exportAction(QStringLiteral("exportXlsxAction"), QStringLiteral("Excel (XLSX)"), Export::Xlsx);
    exportAction(QStringLiteral("exportRtfAction"), QStringLiteral("RTF"), Export::Rtf);
    mailAction_ = menu->addAction(QStringLiteral("E-posta ile Gönder (PDF)"));
    mailAction_->setObjectName(QStringLiteral("exportMailAction"));
    // The mail entry stays hidden until setMailer receives a non-empty mailer.
    mailAction_->setVisible(false);
    connect(mailAction_, &QAction::triggered, this, guarded([this] {
                // Does nothing when no mailer is set.
                if (mailer_)
                    mailer_(report_, title_);
            }));
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    bar->addStretch();
    QPushButton* closeButton = button(QStringLiteral("closeButton"), QStringLiteral("Kapat"));

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("pageView"));
    scroll_->setWidget(pageView_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(firstButton_, &QPushButton::clicked, this, [this] { showPage(0); });
    // Targets such as -1 on the first page or count on the last page fall out of range; showPage
    // clamps them.
    connect(priorButton_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(lastButton_, &QPushButton::clicked, this, [this] { showPage(int(report_.size()) - 1); });
    // The zoom is taken from the item's data (the percent number), not from its "%…" text.
    connect(zoomCombo_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomCombo_->itemData(i).toInt()); });
    // Prints through the same static path used without a preview, with this dialog as the parent.
    // Whether the user cancelled is ignored here.
    connect(printButton, &QPushButton::clicked, this, guarded([this] { printWithDialog(report_, this); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Fills in the page label, the button states and the first page before the dialog is shown.
    refresh();
}

void ReportPreview::setMailer(ReportMailer mailer)
{
    mailer_ = std::move(mailer);
    // Visibility follows whether the callable is set, so passing an empty ReportMailer hides the
    // entry again.
    mailAction_->setVisible(bool(mailer_));
}

void ReportPreview::showPage(int page)
{
    // Clamps the page to 0..count-1. With no pages the upper bound becomes 0, so page_ stays 0.
    // Example with 5 pages: showPage(7) gives 4 and showPage(-1) gives 0.
    page_ = qBound(0, page, qMax(0, int(report_.size()) - 1));
    refresh();
}

void ReportPreview::setZoom(int percent)
{
    // The zoom is limited to 10..400 percent. Only values listed in kZooms move the combo; a value
    // such as 300 is rendered while the combo keeps its previous entry. Changing the index emits
    // currentIndexChanged, which calls setZoom again with the same value; by then the index
    // matches, so the recursion stops.
    zoom_ = qBound(10, percent, 400);
    const int index = zoomCombo_->findData(zoom_);
    if (index >= 0 && index != zoomCombo_->currentIndex())
        zoomCombo_->setCurrentIndex(index);
    refresh();
}

void ReportPreview::refresh()
{
    const int count = int(report_.size());
    // The page number is shown 1-based.
    pageLabel_->setText(count == 0 ? QStringLiteral("Sayfa yok") : QStringLiteral("Sayfa %1 / %2").arg(page_ + 1).arg(count));
    // With no pages, every navigation button ends up disabled, because page_ is 0 and 1 < 0 is
    // false.
    firstButton_->setEnabled(page_ > 0);
    priorButton_->setEnabled(page_ > 0);
    nextButton_->setEnabled(page_ + 1 < count);
    lastButton_->setEnabled(page_ + 1 < count);
    if (count == 0) {
        pageView_->clear();
        return;
    }
    // Renders in physical pixels: 96 dpi times the zoom times the screen's device pixel ratio. For
    // example, 150% on a ratio-2 screen renders at 288 dpi. Setting the ratio back on the image
    // makes it display at 144 logical dpi, with full detail on high-density screens.
    const double ratio = devicePixelRatioF();
    QImage image = ReportPainter::image(report_[page_], kScreenDpi * zoom_ / 100.0 * ratio);
    image.setDevicePixelRatio(ratio);
    pageView_->setPixmap(QPixmap::fromImage(image));
    // Resizes the label to the pixmap so the scroll area can scroll over the whole page.
    pageView_->adjustSize();
}

bool ReportPreview::printWithDialog(const RenderedReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportOutput::setupPrinter(printer, report);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPrintDialog"));
    // The dialog's page fields are limited to 1..page count, with a minimum of 1 so an empty
    // report still gives a valid range.
    dialog.setMinMax(1, qMax(1, int(report.size())));
    // On cancel, returns false without printing.
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return false;
    // Unless the user chose an explicit page range, from and to are cleared to 0 before
    // ReportOutput::print sees the printer.
    if (printer.printRange() != QPrinter::PageRange)
        printer.setFromTo(0, 0);
    ReportOutput::print(report, printer);
    return true;
}

void ReportPreview::exportAs(Export kind)
{
    // Holds the file dialog caption, the default extension, the filter and the writer for one
    // export kind.
    struct Target {
        QString caption;
        QString suffix;
        QString filter;
        std::function<void(const QString&)> write;
    };
    const RenderedReport& r = report_;
    // Rtf breaks out of the switch into the final return, which also gives the lambda a return on
    // every path.
    const Target t = [&]() -> Target {
        switch (kind) {
        case Export::Pdf:
            return {QStringLiteral("PDF olarak kaydet"), QStringLiteral("pdf"), QStringLiteral("PDF dosyası (*.pdf)"),
                    [&](const QString& p) { ReportOutput::exportPdf(r, p, title_); }};
        case Export::Jpeg:
            return {QStringLiteral("JPEG olarak kaydet"), QStringLiteral("jpg"), QStringLiteral("JPEG resmi (*.jpg)"),
                    [&](const QString& p) { ReportOutput::exportJpeg(r, p); }};
        case Export::Text:
            return {QStringLiteral("Metin olarak kaydet"), QStringLiteral("txt"), QStringLiteral("Metin dosyası (*.txt)"),
                    [&](const QString& p) { ReportOutput::exportText(r, p); }};
        case Export::Xlsx:
            return {QStringLiteral("Excel olarak kaydet"), QStringLiteral("xlsx"),
                    QStringLiteral("Excel çalışma kitabı (*.xlsx)"), [&](const QString& p) { ReportOutput::exportXlsx(r, p); }};
        case Export::Rtf:
            break;
        }
        return {QStringLiteral("RTF olarak kaydet"), QStringLiteral("rtf"), QStringLiteral("RTF belgesi (*.rtf)"),
                [&](const QString& p) { ReportOutput::exportRtf(r, p); }};
    }();
    // The suggested file name is the report title, or "rapor" when there is none, plus the
    // export's extension.
    const QString base = title_.isEmpty() ? QStringLiteral("rapor") : title_;
    // withSuffix adds the extension when the user typed a name without one. A cancelled dialog
    // yields an empty path, and nothing is written. A ReportError thrown by the writer leaves
    // exportAs uncaught.
    const QString path = withSuffix(Dialogs::saveFile(t.caption, base + QLatin1Char('.') + t.suffix, t.filter), t.suffix);
    if (!path.isEmpty())
        t.write(path);
}
