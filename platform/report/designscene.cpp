/*
 * Draws a report template as a graphics scene. Each band gets a caption strip across the page,
 * then a white body at the left margin that holds one ObjectItem per object, and the bands are
 * stacked downwards. Items hold no object data: each one reads and writes through the scene by
 * ObjectRef, and the scene writes geometry straight into the ReportDocument and emits
 * objectGeometryChanged. Dragging snaps to the grid and stays inside the band, while the
 * bottom-right handle resizes. items_ is indexed like the document, so adding or removing bands or
 * objects calls for rebuild() before refs are used again.
 */
#include "platform/report/designscene.h"

#include "platform/report/reportobjectitems.h"
#include "platform/report/reportpainter.h"
#include "platform/report/templatelookup.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <cmath>

namespace {
// k turns millimetres into scene pixels; all document geometry is in mm.
constexpr double k = DesignScene::kPixelsPerMm;
constexpr double kCaptionHeight = 16;   // px
constexpr double kBandGap = 4;          // px
constexpr double kHandle = 6;           // px of the resize corner

// Rounds to the nearest multiple of kGrid, with halfway values going away from zero as std::round
// does.
double snapped(double mm)
{
    return std::round(mm / DesignScene::kGrid) * DesignScene::kGrid;
}

// Any "[" counts as an expression, in line with the [data."field"] form the property panel
// suggests.
bool hasExpression(const QString& text)
{
    return text.contains(QLatin1Char('['));
}

// The object as the designer shows it: texts as typed, expressions included; a barcode whose data is an
// expression shows a sample code; a picture shows its file when it names a fixed one.
QVector<RenderedItem> designItems(const ReportObject& o)
{
    // The rect starts at the origin because the item's position carries the place.
    const QRectF rect(0, 0, o.geometry.width(), o.geometry.height());
    if (o.kind == ObjectKind::Barcode) {
        const QString sample = o.barcode == BarcodeType::Ean13 ? QStringLiteral("5901234123457") : QStringLiteral("PELMORA");
        QVector<RenderedItem> items = objectItems(o, rect, hasExpression(o.text) ? sample : o.text);
        if (items.size() == 1 && items.first().kind == RenderedItem::Kind::Text)   // bad fixed data: show the sample
            items = objectItems(o, rect, sample);
        return items;
    }
    if (o.kind == ObjectKind::Picture) {
        // An expression, or a name that does not resolve, gives a null image, and paint() then
        // writes a caption over it.
        const QString file = hasExpression(o.text) ? QString() : TemplateLookup::resolve(o.text);
        return objectItems(o, rect, o.text, file.isEmpty() ? QImage() : QImage(file));
    }
    return objectItems(o, rect, o.text);
}

class ObjectItem : public QGraphicsItem {
public:
    ObjectItem(DesignScene* scene, ObjectRef ref) : scene_(scene), ref_(ref)
    {
        const ReportObject& o = scene_->object(ref_);
        setPos(o.geometry.x() * k, o.geometry.y() * k);
        // Flags after the first position, so placing an item never rewrites the template.
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        setToolTip(o.name);
    }

    // The document changed under the item (a property edit): take the new place and size.
    void refresh()
    {
        const QRectF g = scene_->object(ref_).geometry;
        setFlag(ItemSendsGeometryChanges, false);   // the document already holds the place
        // boundingRect() reads the size from the document, which has already changed, so the scene
        // is told before the repaint.
        prepareGeometryChange();
        setPos(g.x() * k, g.y() * k);
        setFlag(ItemSendsGeometryChanges, true);
        update();
    }

    QRectF boundingRect() const override
    {
        // The rect is grown by kHandle so the corner square, drawn half outside the object, is
        // repainted and can be hit.
        return localRect().adjusted(-kHandle, -kHandle, kHandle, kHandle);
    }

    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(localRect().adjusted(-3, -3, 3, 3));   // thin lines stay easy to grab
        return path;
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const ReportObject& o = scene_->object(ref_);
        ReportPainter::paintItems(*painter, designItems(o), k);
        // A fixed picture name that does not resolve shows "Resim". Any other picture, an
        // expression or a found file, has its text written over it in gray.
        if (o.kind == ObjectKind::Picture && !hasExpression(o.text) && TemplateLookup::resolve(o.text).isEmpty()) {
            painter->setPen(Qt::gray);
            painter->drawText(localRect(), Qt::AlignCenter, QStringLiteral("Resim"));
        } else if (o.kind == ObjectKind::Picture) {
            painter->setPen(Qt::gray);
            painter->drawText(localRect(), Qt::AlignCenter | Qt::TextWordWrap, o.text);
        }
        painter->setBrush(Qt::NoBrush);
        if (isSelected()) {
            painter->setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
            painter->drawRect(localRect());
            const QPointF c = localRect().bottomRight();
            painter->fillRect(QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle), QColor(0, 90, 200));
        } else if (o.kind != ObjectKind::Line) {
            painter->setPen(QPen(QColor(190, 190, 190), 0, Qt::DotLine));
            painter->drawRect(localRect());
        }
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemPositionChange) {
            // Keep the object on the grid and inside its band.
            const QRectF r = scene_->object(ref_).geometry.normalized().translated(-scene_->object(ref_).geometry.topLeft());
            const QSizeF band = scene_->bandSize(ref_.band);
            QPointF p = value.toPointF() / k;
            // The bounds keep the whole box inside the band, and qMax stops the upper bound from
            // falling below the lower. Example: a 200 mm object in a 190 mm band gets bounds 0 and
            // max(0, -10) = 0, so it is pinned at x = 0.
            p.setX(qBound(-r.left(), snapped(p.x()), qMax(-r.left(), band.width() - r.right())));
            p.setY(qBound(-r.top(), snapped(p.y()), qMax(-r.top(), band.height() - r.bottom())));
            return p * k;
        }
        if (change == ItemPositionHasChanged) {
            QRectF g = scene_->object(ref_).geometry;
            // The snapped top-left goes back to the document; the size is kept.
            g.moveTopLeft(pos() / k);
            scene_->setObjectGeometry(ref_, g);
        }
        return QGraphicsItem::itemChange(change, value);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        scene_->setCurrentBand(ref_.band);
        const QPointF corner = localRect().bottomRight();
        // A left press within kHandle px of the bottom-right corner on both axes starts a resize
        // instead of a move.
        resizing_ = event->button() == Qt::LeftButton && qAbs(event->pos().x() - corner.x()) <= kHandle
            && qAbs(event->pos().y() - corner.y()) <= kHandle;
        if (resizing_) {
            // Resizing selects only this object.
            scene_->select(ref_);
            event->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (!resizing_) {
            QGraphicsItem::mouseMoveEvent(event);
            return;
        }
        QRectF g = scene_->object(ref_).geometry;
        const bool line = scene_->object(ref_).kind == ObjectKind::Line;
        const double minimum = line ? 0 : 1;
        const QSizeF band = scene_->bandSize(ref_.band);
        // The event position is local to the item, so it gives the new width and height in px from
        // the top-left.
        double w = snapped(event->pos().x() / k);
        double h = snapped(event->pos().y() / k);
        // Lines skip the bounds, so they may become 0 or negative. Other objects stay at least 1
        // mm and end inside the band.
        if (!line) {
            w = qBound(minimum, w, qMax(minimum, band.width() - g.x()));
            h = qBound(minimum, h, qMax(minimum, band.height() - g.y()));
        }
        prepareGeometryChange();
        g.setSize(QSizeF(w, h));
        scene_->setObjectGeometry(ref_, g);
        update();
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (resizing_) {
            resizing_ = false;
            event->accept();
            return;
        }
        QGraphicsItem::mouseReleaseEvent(event);
    }

private:
    QRectF localRect() const
    {
        const QRectF g = scene_->object(ref_).geometry;
        // The rect is normalized so a negative width or height still draws and hit-tests as a
        // positive box.
        return QRectF(0, 0, g.width() * k, g.height() * k).normalized();
    }

    DesignScene* scene_;
    ObjectRef ref_;
    bool resizing_ = false;
};

class BandItem : public QGraphicsRectItem {
public:
    BandItem(DesignScene* scene, int band, const QRectF& rect) : QGraphicsRectItem(rect), scene_(scene), band_(band)
    {
        setBrush(Qt::white);
        setPen(QPen(QColor(150, 150, 150), 0, Qt::DashLine));
    }

protected:
    // Clicking empty band space makes that band current and deselects everything.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        scene_->setCurrentBand(band_);
        scene_->clearSelection();
        event->accept();
    }

private:
    DesignScene* scene_;
    int band_;
};

QColor captionColor(bool current)
{
    return current ? QColor(170, 200, 235) : QColor(205, 215, 228);
}

QString caption(const ReportBand& b)
{
    QString text = bandTypeTitle(b.type);
    if (!b.name.isEmpty())
        text += QStringLiteral(": ") + b.name;
    if (b.isData())
        text += QStringLiteral(" (%1)").arg(b.dataset);
    if (b.type == BandType::GroupHeader)
        text += QStringLiteral(" (%1)").arg(b.groupField);
    return text;
}
}

DesignScene::DesignScene(ReportDocument* document, QObject* parent) : QGraphicsScene(parent), doc_(document)
{
    setBackgroundBrush(QColor(225, 225, 225));
    rebuild();
}

DesignScene::~DesignScene()
{
    // These lists are emptied before the base destructor deletes the items, since selection
    // signals may fire while that happens.
    items_.clear();
    captions_.clear();
}

void DesignScene::rebuild()
{
    // Forget the items first: clearing emits selectionChanged while they are being deleted.
    items_.clear();
    captions_.clear();
    clear();
    // Caption strips span the whole page width, while band bodies span the printable width, offset
    // by the left margin.
    const double pageWidth = doc_->page.size().width() * k;
    double y = 0;
    for (int b = 0; b < doc_->bands.size(); ++b) {
        const ReportBand& band = doc_->bands[b];
        auto* strip = addRect(QRectF(0, y, pageWidth, kCaptionHeight), Qt::NoPen, captionColor(b == currentBand_));
        captions_.append(strip);
        auto* label = new QGraphicsSimpleTextItem(caption(band), strip);
        // The strip's rect sits at y but its position is 0, so the child label needs y added as
        // well.
        label->setPos(4, y + 1);
        y += kCaptionHeight;
        auto* body = new BandItem(this, b, QRectF(0, 0, doc_->page.printableWidth() * k, band.height * k));
        body->setPos(doc_->page.marginLeft * k, y);
        addItem(body);
        QVector<QGraphicsItem*> objects;
        for (int o = 0; o < band.objects.size(); ++o) {
            auto* item = new ObjectItem(this, ObjectRef{b, o});
            // As a child of the body, the item's position is relative to the band's top-left,
            // which is how the document's geometry is measured.
            item->setParentItem(body);
            objects.append(item);
        }
        items_.append(objects);
        // The next caption starts below this body plus a kBandGap of 4 px.
        y += band.height * k + kBandGap;
    }
    // The scene rect leaves a 10 px border around the page.
    setSceneRect(QRectF(-10, -10, pageWidth + 20, y + 20));
}

void DesignScene::refreshObject(ObjectRef ref)
{
    // The cast holds because items_ holds only ObjectItems.
    if (QGraphicsItem* item = objectItem(ref))
        static_cast<ObjectItem*>(item)->refresh();
}

QGraphicsItem* DesignScene::objectItem(ObjectRef ref) const
{
    // A ref outside the current items, for example one from before a rebuild, gives nullptr.
    if (ref.band < 0 || ref.band >= items_.size() || ref.object < 0 || ref.object >= items_[ref.band].size())
        return nullptr;
    return items_[ref.band][ref.object];
}

QVector<ObjectRef> DesignScene::selectedObjects() const
{
    QVector<ObjectRef> refs;
    // Items are walked band by band and then object by object, so the refs come out in document
    // order.
    for (int b = 0; b < items_.size(); ++b)
        for (int o = 0; o < items_[b].size(); ++o)
            if (items_[b][o]->isSelected())
                refs.append(ObjectRef{b, o});
    return refs;
}

void DesignScene::select(ObjectRef ref)
{
    // The selection is cleared even when ref matches no item.
    clearSelection();
    if (QGraphicsItem* item = objectItem(ref)) {
        item->setSelected(true);
        setCurrentBand(ref.band);
    }
}

void DesignScene::setCurrentBand(int band)
{
    // The current band, an out-of-range index, or a negative one changes nothing and emits
    // nothing.
    if (band == currentBand_ || band < 0 || band >= doc_->bands.size())
        return;
    for (int b = 0; b < captions_.size(); ++b)
        captions_[b]->setBrush(captionColor(b == band));
    currentBand_ = band;
    emit currentBandChanged(band);
}

const ReportObject& DesignScene::object(ObjectRef ref) const
{
    // std::as_const selects the containers' const index operators. The reference is valid until
    // the document's bands or objects change.
    return std::as_const(*doc_).bands[ref.band].objects[ref.object];
}

void DesignScene::setObjectGeometry(ObjectRef ref, const QRectF& mm)
{
    // Unchanged geometry writes nothing and emits no signal.
    if (object(ref).geometry == mm)
        return;
    doc_->bands[ref.band].objects[ref.object].geometry = mm;
    emit objectGeometryChanged(ref);
}

QSizeF DesignScene::bandSize(int band) const
{
    // This is the band's size in millimetres: the printable page width by the band's height.
    return QSizeF(doc_->page.printableWidth(), doc_->bands[band].height);
}
