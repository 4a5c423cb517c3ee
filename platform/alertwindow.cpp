/*
 * Builds a frameless, always-on-top tool window that holds a list of alert messages and an index
 * into that list. addMessage and the prior and next buttons move the index, and showCurrent
 * redraws the text, the position label and the arrow buttons from it. showAlert jumps to the
 * newest message, places the window at the bottom right of the primary screen and starts a
 * single-shot timer that hides it. Moving the mouse in stops that timer, and moving it out
 * restarts it.
 */
#include "platform/alertwindow.h"

#include "platform/modalfollower.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

AlertWindow::AlertWindow(QWidget* parent) : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("alertWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setFixedSize(340, 150);
    new ModalFollower(this);   // its buttons answer over an open form
    setStyleSheet(QStringLiteral("AlertWindow { background: #fffbe6; border: 1px solid #b08900; }"));

    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("alertText"));
    text_->setWordWrap(true);
    // Plain text, so a message containing markup characters is shown literally instead of as rich
    // text.
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("alertPosition"));
    prior_ = new QPushButton(this);
    prior_->setObjectName(QStringLiteral("alertPrior"));
    prior_->setText(QStringLiteral("◀"));
    prior_->setFlat(true);
    prior_->setFixedWidth(28);
    prior_->setToolTip(QStringLiteral("Önceki uyarı"));
    next_ = new QPushButton(this);
    next_->setObjectName(QStringLiteral("alertNext"));
    next_->setText(QStringLiteral("▶"));
    next_->setFlat(true);
    next_->setFixedWidth(28);
    next_->setToolTip(QStringLiteral("Sonraki uyarı"));
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("alertClose"));
    close->setText(QStringLiteral("×"));
    close->setFlat(true);
    close->setFixedWidth(24);
    close->setToolTip(QStringLiteral("Kapat"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(prior_);
    bar->addWidget(position_);
    bar->addWidget(next_);
    bar->addStretch();
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(text_, 1);

    connect(prior_, &QPushButton::clicked, this, &AlertWindow::prior);
    connect(next_, &QPushButton::clicked, this, &AlertWindow::next);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    // The default hide delay is 30 seconds; setHideDelay changes it.
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(30000);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    // At construction there are no messages, so current_ is -1: the text is empty, the label reads
    // "0 / 0" and both arrows are disabled.
    showCurrent();
}

void AlertWindow::addMessage(const QString& text)
{
    messages_.append(text);
    // A new message becomes the current one, even while the user is stepping through older ones.
    current_ = int(messages_.size()) - 1;
    showCurrent();
}

void AlertWindow::showAlert()
{
    // An empty window ("0 of 0") tells the user nothing.
    if (messages_.isEmpty())
        return;
    current_ = int(messages_.size()) - 1;
    showCurrent();
    placeAtBottomRight();
    show();
    raise();
    hideTimer_.start();
}

QString AlertWindow::currentText() const
{
    // current_ is -1 only while the list is empty, because addMessage and showAlert set it to the
    // last index and next and prior keep it within bounds.
    return current_ >= 0 ? messages_.at(current_) : QString();
}

QString AlertWindow::positionText() const
{
    return QStringLiteral("%1 / %2").arg(current_ + 1).arg(messages_.size());
}

void AlertWindow::next()
{
    if (current_ + 1 < messages_.size())
        ++current_;
    showCurrent();
}

void AlertWindow::prior()
{
    if (current_ > 0)
        --current_;
    showCurrent();
}

void AlertWindow::enterEvent(QEnterEvent* event)
{
    hideTimer_.stop();   // the user is reading
    QFrame::enterEvent(event);
}

void AlertWindow::leaveEvent(QEvent* event)
{
    // Restarted only while visible, so a window that is already hidden gets no countdown.
    if (isVisible())
        hideTimer_.start();
    QFrame::leaveEvent(event);
}

void AlertWindow::showCurrent()
{
    text_->setText(currentText());
    position_->setText(positionText());
    prior_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < messages_.size());
}

void AlertWindow::placeAtBottomRight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Keeps an 8-pixel margin from the right and bottom of the available geometry, which leaves
    // out taskbars and docks.
    move(area.right() - width() - 8, area.bottom() - height() - 8);
}
