#pragma once

#include "platform/report/designscene.h"
#include "platform/report/reportmodel.h"

#include <QDialog>

class DesignPropertyPanel;
class QGraphicsView;
class QPlainTextEdit;
class QTabWidget;

// The report designer, shown modally: the page with its bands and objects, a property panel for the
// selected object, adding and deleting text, line and barcode objects, saving to the template file, and a
// source tab with the XML that will be saved. Closing with unsaved changes asks first.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(const ReportDocument& document, const QString& fileName, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    const ReportDocument& document() const { return doc_; }
    const QString& fileName() const { return fileName_; }
    bool isModified() const { return modified_; }
    bool hasSaved() const { return hasSaved_; }
    const ReportDocument& savedDocument() const { return saved_; }
    DesignScene* scene() const { return scene_; }

    // Adds to the current band (the band of the selected object or the one last clicked) and selects it.
    void addObject(ObjectKind kind);
    void deleteSelected();
    // Writes the template; asks for a file name when it has none. False when that question was cancelled.
    bool save();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void selectionChanged();
    void objectEdited(const ReportObject& object);
    void markModified();
    void refreshSource();
    void updateTitle();

    ReportDocument doc_;
    ReportDocument saved_;
    QString fileName_;
    bool modified_ = false;
    bool hasSaved_ = false;
    ObjectRef selected_;
    DesignScene* scene_;
    QGraphicsView* view_;
    DesignPropertyPanel* panel_;
    QTabWidget* tabs_;
    QPlainTextEdit* source_;
};
