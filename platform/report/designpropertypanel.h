#pragma once

#include "platform/report/reportmodel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The designer's property panel for the selected object: its text or expression, font, alignment, display
// format, barcode type, line width and place in millimetres. It edits a copy and hands every change back.
class DesignPropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignPropertyPanel(QWidget* parent = nullptr);

    // nullptr when nothing (or more than one object) is selected.
    void showObject(const ReportObject* object);

signals:
    void edited(const ReportObject& object);

private:
    void enableFor(ObjectKind kind, bool any);

    ReportObject object_;
    bool loading_ = false;
    QLabel* title_;
    QPlainTextEdit* text_;
    QFontComboBox* font_;
    QDoubleSpinBox* size_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QComboBox* align_;
    QComboBox* valign_;
    QCheckBox* wrap_;
    QLineEdit* format_;
    QComboBox* barcode_;
    QDoubleSpinBox* lineWidth_;
    QDoubleSpinBox* x_;
    QDoubleSpinBox* y_;
    QDoubleSpinBox* width_;
    QDoubleSpinBox* height_;
};
