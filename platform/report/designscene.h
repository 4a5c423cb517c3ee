#pragma once

#include "platform/report/reportmodel.h"

#include <QGraphicsScene>
#include <QVector>

class QGraphicsItem;
class QGraphicsRectItem;

// Where an object sits in the template: band index and object index within it.
struct ObjectRef {
    int band = -1;
    int object = -1;
    bool valid() const { return band >= 0 && object >= 0; }
    bool operator==(const ObjectRef&) const = default;
};

// The designer's drawing of a template: the bands stacked down the page, each with a caption strip, and
// their objects, which the user selects, moves (on a 0.5 mm grid, inside their band) and resizes by the
// bottom-right corner. Edits go straight into the document the designer holds.
class DesignScene : public QGraphicsScene {
    Q_OBJECT
public:
    static constexpr double kPixelsPerMm = 96.0 / 25.4;
    static constexpr double kGrid = 0.5;   // mm

    explicit DesignScene(ReportDocument* document, QObject* parent = nullptr);
    ~DesignScene() override;

    void rebuild();                        // after objects were added or deleted
    void refreshObject(ObjectRef ref);     // after a property edit
    QGraphicsItem* objectItem(ObjectRef ref) const;
    QVector<ObjectRef> selectedObjects() const;
    void select(ObjectRef ref);
    int currentBand() const { return currentBand_; }   // where new objects go
    void setCurrentBand(int band);

    const ReportObject& object(ObjectRef ref) const;
    // Called by the object items as the user drags them.
    void setObjectGeometry(ObjectRef ref, const QRectF& mm);
    QSizeF bandSize(int band) const;       // mm

signals:
    void objectGeometryChanged(ObjectRef ref);
    void currentBandChanged(int band);

private:
    ReportDocument* doc_;
    QVector<QVector<QGraphicsItem*>> items_;
    QVector<QGraphicsRectItem*> captions_;
    int currentBand_ = 0;
};
