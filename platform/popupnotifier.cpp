/*
 * Builds a frameless, always-on-top note with a bold wrapping title and a close button, a
 * scrolling plain-text body and one rich-text link, and places it near the bottom right of the
 * primary screen's available area. The setters only write into the labels, and popup() positions
 * and shows the note, so the content is set before popping it up. A click on the link goes through
 * clickLink(), which emits linkClicked with the stored link text rather than the anchor's href.
 * The shown link text is HTML-escaped, while the reported text stays as it was given.
 */
#include "platform/popupnotifier.h"

#include "platform/modalfollower.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

PopupNotifier::PopupNotifier(QWidget* parent) : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("popupNotifier"));
    // Together with the Qt::Tool flag, this lets show() put the note up without taking the focus
    // from the window being worked in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The fixed size matters to popup(): it stacks notes by height(), so each note in the stack
    // takes the same step.
    setFixedSize(300, 200);
    new ModalFollower(this);   // its close button and link answer over an open form

    // The title wraps, so a long one is read whole; the text scrolls when it is longer than the note.
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("popupTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);   // never shorter than its lines
    // It is created without a parent because the scroll area's setWidget() below reparents it and
    // then owns it.
    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("popupText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* textArea = new QScrollArea(this);
    textArea->setObjectName(QStringLiteral("popupTextArea"));
    // A resizable widget makes the label take the viewport's width, so its word wrap breaks at
    // that width and only vertical scrolling remains.
    textArea->setWidgetResizable(true);
    textArea->setFrameShape(QFrame::NoFrame);
    textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea->setWidget(text_);
    textArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);   // a long title takes the room first
    textArea->viewport()->setAutoFillBackground(false);   // the note's gradient shows through
    text_->setAutoFillBackground(false);
    linkLabel_ = new QLabel(this);
    linkLabel_->setObjectName(QStringLiteral("popupLink"));
    // Rich text is needed for the anchor; setLink() escapes the link text, so its own markup is
    // shown literally.
    linkLabel_->setTextFormat(Qt::RichText);
    linkLabel_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("popupClose"));
    close->setText(QStringLiteral("×"));
    close->setFlat(true);
    close->setFixedWidth(24);
    close->setToolTip(QStringLiteral("Kapat"));

    auto* top = new QHBoxLayout;
    top->addWidget(title_, 1);
    top->addWidget(close, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(textArea, 1);
    layout->addWidget(linkLabel_);

    // Close only hides the note, so the object survives and can be popped up again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    // The href is always "#", and clickLink() reports link_ instead.
    connect(linkLabel_, &QLabel::linkActivated, this, [this] { clickLink(); });
    setGradient(Qt::green, QColor(Qt::gray));
}

void PopupNotifier::setTitle(const QString& title)
{
    title_->setText(title);
}

void PopupNotifier::setText(const QString& text)
{
    text_->setText(text);
}

void PopupNotifier::setLink(const QString& link)
{
    link_ = link;
    // Example: setLink("a<b") shows "a&lt;b" inside the anchor, yet linkClicked still carries
    // "a<b".
    linkLabel_->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(link.toHtmlEscaped()));
}

void PopupNotifier::setGradient(const QColor& from, const QColor& to)
{
    // QColor::name() gives "#rrggbb", so any alpha in the colours is dropped from the gradient.
    setStyleSheet(QStringLiteral("PopupNotifier { border: 1px solid #404040; background: qlineargradient(x1:0, y1:0, "
                                 "x2:0, y2:1, stop:0 %1, stop:1 %2); }")
                      .arg(from.name(), to.name()));
}

void PopupNotifier::popup(int stackIndex)
{
    // Without a primary screen the note is not moved and shows where it last was.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Above the alert window's corner, one note over the other.
        const int bottom = area.bottom() - 170 - stackIndex * (height() + 6);
        // The note sits 8 px in from the right edge, and qMax keeps its top on screen, so deep
        // stacks pile up at the top of the area.
        move(area.right() - width() - 8, qMax(area.top(), bottom - height()));
    }
    show();
    // raise() puts a note shown again above the other notes.
    raise();
}

QString PopupNotifier::title() const
{
    return title_->text();
}

QString PopupNotifier::text() const
{
    return text_->text();
}

void PopupNotifier::clickLink()
{
    emit linkClicked(link_);
}
