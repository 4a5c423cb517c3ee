#pragma once

#include "platform/report/renderedreport.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

// The preview window: one page at a time at the chosen zoom, paging, printing through the system's
// printer dialog and the file exports. Shown modally through Dialogs::execModal.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const RenderedReport& report, const QString& title, QWidget* parent = nullptr);

    int currentPage() const { return page_; }   // 0-based
    void showPage(int page);
    int zoom() const { return zoom_; }           // percent
    void setZoom(int percent);

    // Adds "E-posta ile Gönder" to the export menu; an empty mailer leaves it out.
    void setMailer(ReportMailer mailer);

    // The printer dialog, then the chosen pages; false when the dialog was cancelled.
    static bool printWithDialog(const RenderedReport& report, QWidget* parent);

private:
    enum class Export { Pdf, Jpeg, Text, Xlsx, Rtf };
    void exportAs(Export kind);
    void refresh();

    RenderedReport report_;
    QString title_;
    int page_ = 0;
    int zoom_ = 100;
    ReportMailer mailer_;
    QAction* mailAction_;
    QPushButton* firstButton_;
    QPushButton* priorButton_;
    QPushButton* nextButton_;
    QPushButton* lastButton_;
    QLabel* pageLabel_;
    QComboBox* zoomCombo_;
    QScrollArea* scroll_;
    QLabel* pageView_;
};
