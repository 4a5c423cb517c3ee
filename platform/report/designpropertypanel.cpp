/*
 * Shows one ReportObject's properties in editors, writes each edit into a private copy, and emits
 * edited with the whole copy after every change. showObject() replaces the copy and fills the
 * editors while loading_ is set, so filling them emits nothing. enableFor() then enables only the
 * editors that apply to the object's kind. With no object, a default ReportObject is shown and
 * every editor is disabled.
 */
#include "platform/report/designpropertypanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// These names prefix the object's name in the panel title; a kind not listed gives an empty
// string.
QString kindTitle(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return QStringLiteral("Metin");
    case ObjectKind::Line: return QStringLiteral("Çizgi");
    case ObjectKind::Rectangle: return QStringLiteral("Dikdörtgen");
    case ObjectKind::Picture: return QStringLiteral("Resim");
    case ObjectKind::Barcode: return QStringLiteral("Barkod");
    }
    return {};
}

// Two decimals are shown, but the copy keeps any finer value until that very spin box is edited.
QDoubleSpinBox* spin(QWidget* parent, const QString& name, double min, double max, const QString& suffix)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setDecimals(2);
    s->setSuffix(suffix);
    return s;
}
}

DesignPropertyPanel::DesignPropertyPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("propertyPanel"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch();
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("objectTitle"));
    form->addRow(title_);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("textEdit"));
    text_->setPlaceholderText(QStringLiteral("Metin ya da [veri.\"alan\"]"));
    text_->setMaximumHeight(90);
    form->addRow(QStringLiteral("İçerik"), text_);

    font_ = new QFontComboBox(this);
    font_->setObjectName(QStringLiteral("fontCombo"));
    form->addRow(QStringLiteral("Yazı tipi"), font_);
    // A loaded size outside 4–96 pt is clamped on screen only, because loading_ keeps the copy's
    // value until the user edits the box.
    size_ = spin(this, QStringLiteral("fontSizeSpin"), 4, 96, QStringLiteral(" pt"));
    form->addRow(QStringLiteral("Boyut"), size_);

    auto* styles = new QHBoxLayout;
    bold_ = new QCheckBox(QStringLiteral("Kalın"), this);
    bold_->setObjectName(QStringLiteral("boldCheck"));
    italic_ = new QCheckBox(QStringLiteral("İtalik"), this);
    italic_->setObjectName(QStringLiteral("italicCheck"));
    underline_ = new QCheckBox(QStringLiteral("Altı çizili"), this);
    underline_->setObjectName(QStringLiteral("underlineCheck"));
    styles->addWidget(bold_);
    styles->addWidget(italic_);
    styles->addWidget(underline_);
    form->addRow(styles);

    align_ = new QComboBox(this);
    align_->setObjectName(QStringLiteral("alignCombo"));
    // The item order must follow HAlign's values, since the index is cast straight to and from the
    // enum.
    align_->addItems({QStringLiteral("Sola"), QStringLiteral("Ortaya"), QStringLiteral("Sağa")});
    form->addRow(QStringLiteral("Yatay hizalama"), align_);
    valign_ = new QComboBox(this);
    valign_->setObjectName(QStringLiteral("valignCombo"));
    // The item order must follow VAlign's values for the same reason.
    valign_->addItems({QStringLiteral("Üste"), QStringLiteral("Ortaya"), QStringLiteral("Alta")});
    form->addRow(QStringLiteral("Dikey hizalama"), valign_);
    wrap_ = new QCheckBox(QStringLiteral("Satır kaydır"), this);
    wrap_->setObjectName(QStringLiteral("wrapCheck"));
    form->addRow(wrap_);
    format_ = new QLineEdit(this);
    format_->setObjectName(QStringLiteral("formatEdit"));
    format_->setPlaceholderText(QStringLiteral("#,##0.00 ya da dd.MM.yyyy"));
    form->addRow(QStringLiteral("Biçim"), format_);

    barcode_ = new QComboBox(this);
    barcode_->setObjectName(QStringLiteral("barcodeTypeCombo"));
    // Index 0 means EAN-13 and any other index Code 128, and showObject() and the write lambda
    // both map it this way.
    barcode_->addItems({QStringLiteral("EAN-13"), QStringLiteral("Code 128")});
    form->addRow(QStringLiteral("Barkod türü"), barcode_);
    lineWidth_ = spin(this, QStringLiteral("lineWidthSpin"), 0.1, 10, QStringLiteral(" pt"));
    form->addRow(QStringLiteral("Çizgi kalınlığı"), lineWidth_);

    // Negative values are allowed because the scene lets a line be dragged to a negative width or
    // height.
    x_ = spin(this, QStringLiteral("xSpin"), -1000, 1000, QStringLiteral(" mm"));
    y_ = spin(this, QStringLiteral("ySpin"), -1000, 1000, QStringLiteral(" mm"));
    width_ = spin(this, QStringLiteral("widthSpin"), -1000, 1000, QStringLiteral(" mm"));
    height_ = spin(this, QStringLiteral("heightSpin"), -1000, 1000, QStringLiteral(" mm"));
    form->addRow(QStringLiteral("Sol"), x_);
    form->addRow(QStringLiteral("Üst"), y_);
    form->addRow(QStringLiteral("Genişlik"), width_);
    form->addRow(QStringLiteral("Yükseklik"), height_);

    // Each editor writes only its own property, so a family that is not installed here or a place finer
    // than the spin boxes show survives editing another property.
    const auto on = [this](auto* sender, auto signal, auto write) {
        connect(sender, signal, this, [this, write] {
            // This guard swallows the change signals that the setValue and setChecked calls in
            // showObject() fire.
            if (loading_)
                return;
            // The editor changes one field of the copy, and then the whole copy is emitted.
            write(object_);
            emit edited(object_);
        });
    };
    // textChanged fires on each keystroke, so edited is emitted once per character typed.
    on(text_, &QPlainTextEdit::textChanged, [this](ReportObject& o) { o.text = text_->toPlainText(); });
    // A family not installed is replaced by the combo's choice only when this combo itself is
    // changed.
    on(font_, &QFontComboBox::currentFontChanged, [this](ReportObject& o) { o.font.family = font_->currentFont().family(); });
    on(size_, &QDoubleSpinBox::valueChanged, [this](ReportObject& o) { o.font.size = size_->value(); });
    on(bold_, &QCheckBox::toggled, [this](ReportObject& o) { o.font.bold = bold_->isChecked(); });
    on(italic_, &QCheckBox::toggled, [this](ReportObject& o) { o.font.italic = italic_->isChecked(); });
    on(underline_, &QCheckBox::toggled, [this](ReportObject& o) { o.font.underline = underline_->isChecked(); });
    on(align_, &QComboBox::currentIndexChanged, [this](ReportObject& o) { o.hAlign = HAlign(align_->currentIndex()); });
    on(valign_, &QComboBox::currentIndexChanged, [this](ReportObject& o) { o.vAlign = VAlign(valign_->currentIndex()); });
    on(wrap_, &QCheckBox::toggled, [this](ReportObject& o) { o.wordWrap = wrap_->isChecked(); });
    on(format_, &QLineEdit::textChanged, [this](ReportObject& o) { o.format = format_->text(); });
    on(barcode_, &QComboBox::currentIndexChanged, [this](ReportObject& o) {
        o.barcode = barcode_->currentIndex() == 0 ? BarcodeType::Ean13 : BarcodeType::Code128;
    });
    on(lineWidth_, &QDoubleSpinBox::valueChanged, [this](ReportObject& o) { o.lineWidth = lineWidth_->value(); });
    // moveLeft() and moveTop() keep the size, and setWidth() and setHeight() keep the top-left, so
    // each box changes exactly one value.
    on(x_, &QDoubleSpinBox::valueChanged, [this](ReportObject& o) { o.geometry.moveLeft(x_->value()); });
    on(y_, &QDoubleSpinBox::valueChanged, [this](ReportObject& o) { o.geometry.moveTop(y_->value()); });
    on(width_, &QDoubleSpinBox::valueChanged, [this](ReportObject& o) { o.geometry.setWidth(width_->value()); });
    on(height_, &QDoubleSpinBox::valueChanged, [this](ReportObject& o) { o.geometry.setHeight(height_->value()); });
    // The panel starts in the nothing-selected state, with every editor disabled.
    showObject(nullptr);
}

void DesignPropertyPanel::showObject(const ReportObject* object)
{
    loading_ = true;
    // The copy is taken here, so edits never touch the caller's object.
    object_ = object ? *object : ReportObject();
    title_->setText(object ? QStringLiteral("%1 %2").arg(kindTitle(object_.kind), object_.name)
                           : QStringLiteral("Nesne seçilmedi"));
    // The text is replaced only when it differs, so reloading the object being typed into keeps
    // the cursor and undo history.
    if (text_->toPlainText() != object_.text)
        text_->setPlainText(object_.text);
    // An uninstalled family makes the combo show a near match, while the copy keeps the family as
    // loaded.
    font_->setCurrentFont(QFont(object_.font.family));
    size_->setValue(object_.font.size);
    bold_->setChecked(object_.font.bold);
    italic_->setChecked(object_.font.italic);
    underline_->setChecked(object_.font.underline);
    align_->setCurrentIndex(int(object_.hAlign));
    valign_->setCurrentIndex(int(object_.vAlign));
    wrap_->setChecked(object_.wordWrap);
    format_->setText(object_.format);
    barcode_->setCurrentIndex(object_.barcode == BarcodeType::Ean13 ? 0 : 1);
    lineWidth_->setValue(object_.lineWidth);
    x_->setValue(object_.geometry.x());
    y_->setValue(object_.geometry.y());
    width_->setValue(object_.geometry.width());
    height_->setValue(object_.geometry.height());
    enableFor(object_.kind, object != nullptr);
    // loading_ is cleared last, so no signal fired during loading reaches edited.
    loading_ = false;
}

void DesignPropertyPanel::enableFor(ObjectKind kind, bool any)
{
    // The content box also serves barcode data and picture files. Font, alignment, wrap and format
    // apply to text only, and line width applies to texts, lines and rectangles.
    const bool text = any && kind == ObjectKind::Text;
    text_->setEnabled(any && (text || kind == ObjectKind::Barcode || kind == ObjectKind::Picture));
    for (QWidget* w : std::initializer_list<QWidget*>{font_, size_, bold_, italic_, underline_, align_, valign_, wrap_, format_})
        w->setEnabled(text);
    barcode_->setEnabled(any && kind == ObjectKind::Barcode);
    lineWidth_->setEnabled(any && (text || kind == ObjectKind::Line || kind == ObjectKind::Rectangle));
    // Place and size are enabled for any selected object.
    for (QWidget* w : std::initializer_list<QWidget*>{x_, y_, width_, height_})
        w->setEnabled(any);
}
