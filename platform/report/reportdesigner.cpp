/*
 * Implements a modal template editor over its own copy, doc_, which the scene edits in place;
 * saved_ holds the last written copy for the caller. One tab holds the toolbar, the scene view and
 * the property panel, and the other holds a read-only XML source regenerated from doc_. Selection
 * flows from the scene through selectionChanged to the panel, and panel edits flow back through
 * objectEdited into doc_ and refreshObject. Every change goes through markModified, and closing
 * with unsaved changes asks whether to save.
 */
#include "platform/report/reportdesigner.h"

#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/programfolder.h"
#include "platform/report/designpropertypanel.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportxml.h"

#include <QFileInfo>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

// saved_ starts as the incoming document, but hasSaved_ stays false until a save succeeds.
ReportDesigner::ReportDesigner(const ReportDocument& document, const QString& fileName, QWidget* parent)
    : QDialog(parent), doc_(document), saved_(document), fileName_(fileName)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    resize(1100, 800);

    auto* bar = new QHBoxLayout;
    const auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // With autoDefault off, pressing Enter in the dialog does not click a toolbar button.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* addText = button(QStringLiteral("addTextButton"), QStringLiteral("Metin Ekle"));
    QPushButton* addLine = button(QStringLiteral("addLineButton"), QStringLiteral("Çizgi Ekle"));
    QPushButton* addBarcode = button(QStringLiteral("addBarcodeButton"), QStringLiteral("Barkod Ekle"));
    QPushButton* remove = button(QStringLiteral("deleteButton"), QStringLiteral("Sil"));
    bar->addStretch();
    QPushButton* saveButton = button(QStringLiteral("saveButton"), QStringLiteral("Kaydet"));
    QPushButton* closeButton = button(QStringLiteral("closeButton"), QStringLiteral("Kapat"));

    // The scene keeps a pointer to doc_ and writes drags straight into it.
    scene_ = new DesignScene(&doc_, this);
    view_ = new QGraphicsView(scene_);
    view_->setObjectName(QStringLiteral("designView"));
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    panel_ = new DesignPropertyPanel;
    auto* splitter = new QSplitter;
    splitter->addWidget(view_);
    splitter->addWidget(panel_);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({800, 300});

    auto* designPage = new QWidget;
    auto* designLayout = new QVBoxLayout(designPage);
    designLayout->addLayout(bar);
    designLayout->addWidget(splitter, 1);

    source_ = new QPlainTextEdit;
    source_->setObjectName(QStringLiteral("sourceEdit"));
    source_->setReadOnly(true);
    source_->setLineWrapMode(QPlainTextEdit::NoWrap);
    source_->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("designerTabs"));
    tabs_->addTab(designPage, QStringLiteral("Tasarım"));
    tabs_->addTab(source_, QStringLiteral("Kaynak"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);

    connect(addText, &QPushButton::clicked, this, guarded([this] { addObject(ObjectKind::Text); }));
    connect(addLine, &QPushButton::clicked, this, guarded([this] { addObject(ObjectKind::Line); }));
    connect(addBarcode, &QPushButton::clicked, this, guarded([this] { addObject(ObjectKind::Barcode); }));
    connect(remove, &QPushButton::clicked, this, guarded([this] { deleteSelected(); }));
    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(closeButton, &QPushButton::clicked, this, &ReportDesigner::reject);
    connect(scene_, &QGraphicsScene::selectionChanged, this, &ReportDesigner::selectionChanged);
    // A drag marks the template modified. When the dragged object is the single selected one, the
    // panel is refreshed so its geometry fields follow.
    connect(scene_, &DesignScene::objectGeometryChanged, this, [this](ObjectRef ref) {
        markModified();
        if (ref == selected_)
            panel_->showObject(&scene_->object(ref));
    });
    connect(panel_, &DesignPropertyPanel::edited, this, &ReportDesigner::objectEdited);
    // Switching tabs regenerates the source, because markModified rebuilds it only while the
    // source tab is showing.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { refreshSource(); });
    refreshSource();
    updateTitle();
}

ReportDesigner::~ReportDesigner()
{
    // The scene outlives this part of the designer and reports its last selection change as it empties.
    scene_->disconnect(this);
}

void ReportDesigner::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Start at the page's top-left corner, where the report begins.
    view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->minimum());
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->minimum());
}

void ReportDesigner::selectionChanged()
{
    const QVector<ObjectRef> refs = scene_->selectedObjects();
    // With zero or several objects selected, selected_ becomes invalid and the panel is cleared.
    selected_ = refs.size() == 1 ? refs.first() : ObjectRef();
    panel_->showObject(selected_.valid() ? &scene_->object(selected_) : nullptr);
}

void ReportDesigner::objectEdited(const ReportObject& object)
{
    if (!selected_.valid())
        return;
    // The panel's edited object replaces the whole stored object at the selected indexes.
    doc_.bands[selected_.band].objects[selected_.object] = object;
    scene_->refreshObject(selected_);
    markModified();
}

void ReportDesigner::addObject(ObjectKind kind)
{
    if (doc_.bands.isEmpty())
        throw ReportError(QStringLiteral("Şablonda nesne eklenecek bir bant yok."));
    // Clamps a stale current band into range: with 3 bands, a current band of 5 becomes 2.
    const int band = qBound(0, scene_->currentBand(), int(doc_.bands.size()) - 1);
    ReportObject o;
    o.kind = kind;
    const double height = doc_.bands[band].height;
    switch (kind) {
    case ObjectKind::Line:
        o.name = doc_.freeObjectName(QStringLiteral("Cizgi"));
        // A zero-height rectangle makes a horizontal 50 mm line, 2 mm down, or at the band's
        // bottom in a band lower than 2 mm.
        o.geometry = QRectF(0, qMin(2.0, height), 50, 0);
        break;
    case ObjectKind::Barcode:
        o.name = doc_.freeObjectName(QStringLiteral("Barkod"));
        // The height is 15 mm, but never more than the band and never under 1 mm.
        o.geometry = QRectF(0, 0, 40, qMin(15.0, qMax(1.0, height)));
        o.text = QStringLiteral("PELMORA");
        break;
    // Any other kind is created as a text object.
    default:
        o.kind = ObjectKind::Text;
        o.name = doc_.freeObjectName(QStringLiteral("Metin"));
        o.geometry = QRectF(0, 0, 40, qMin(6.0, qMax(1.0, height)));
        o.text = QStringLiteral("Yeni metin");
        break;
    }
    doc_.bands[band].objects.append(o);
    // The new item exists only after the rebuild, so selecting must come after it. The new object
    // is the band's last.
    scene_->rebuild();
    scene_->select(ObjectRef{band, int(doc_.bands[band].objects.size()) - 1});
    markModified();
}

void ReportDesigner::deleteSelected()
{
    QVector<ObjectRef> refs = scene_->selectedObjects();
    if (refs.isEmpty())
        return;
    // From the last, so the indexes still to delete stay right.
    std::sort(refs.begin(), refs.end(), [](const ObjectRef& a, const ObjectRef& b) {
        // Sorts descending by band and then by object. With objects 1 and 3 of one band, removing
        // 3 first keeps 1 valid; removing 1 first would shift 3 to index 2.
        return a.band != b.band ? a.band > b.band : a.object > b.object;
    });
    for (const ObjectRef& r : refs)
        doc_.bands[r.band].objects.removeAt(r.object);
    selected_ = ObjectRef();
    scene_->rebuild();
    panel_->showObject(nullptr);
    markModified();
}

bool ReportDesigner::save()
{
    // Without a file name the user picks one, and cancelling returns false without writing
    // anything.
    if (fileName_.isEmpty()) {
        QString path = Dialogs::saveFile(QStringLiteral("Rapor Şablonunu Kaydet"), ProgramFolder::file(QStringLiteral("raporlar/")),
                                         QStringLiteral("Rapor şablonu (*.fr3)"));
        if (path.isEmpty())
            return false;
        // Adds the template suffix when none was typed: "fis" becomes "fis.fr3".
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".fr3");
        fileName_ = path;
    }
    // The saved state changes only after the write, so a write that throws leaves the template
    // marked as modified and unsaved.
    ReportXml::writeFile(doc_, fileName_);
    saved_ = doc_;
    hasSaved_ = true;
    modified_ = false;
    updateTitle();
    return true;
}

void ReportDesigner::reject()
{
    if (modified_) {
        const auto answer = Dialogs::question(
            QStringLiteral("Rapor şablonunda kaydedilmemiş değişiklikler var. Kaydedilsin mi?"),
            QStringLiteral("Rapor Tasarımı"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            bool saved = false;
            // When runGuarded reports failure or the save returns false (for example, the file
            // dialog was cancelled), the dialog stays open.
            if (!runGuarded([&] { saved = save(); }) || !saved)
                return;
        }
    }
    QDialog::reject();
}

void ReportDesigner::markModified()
{
    modified_ = true;
    updateTitle();
    if (tabs_->currentWidget() == source_)
        refreshSource();
}

void ReportDesigner::refreshSource()
{
    source_->setPlainText(QString::fromUtf8(ReportXml::write(doc_)));
}

void ReportDesigner::updateTitle()
{
    const QString name = fileName_.isEmpty() ? QStringLiteral("Yeni rapor") : QFileInfo(fileName_).fileName();
    // A trailing " *" marks unsaved changes, and a template without a file shows as a new report.
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1%2").arg(name, modified_ ? QStringLiteral(" *") : QString()));
}
