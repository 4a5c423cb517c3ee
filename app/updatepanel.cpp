/*
 * Floats the update panel over the main window and downloads an update archive into it. The
 * constructor lifts the frame out of the window's layout and watches the parent window for
 * resizes. goster stores the link, then grows the panel from a 1×1 point to a centred 500×250 box.
 * indirButtonClick downloads that link, so goster must run first.
 */
#include "app/updatepanel.h"

#include "app/services.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/http.h"

#include "ui_updatepanel.h"

#include <QDir>
#include <QEvent>
#include <QLayout>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <climits>
#include <stdexcept>

namespace {
const QString Program = QStringLiteral("Program");
const QString Anahtar = QStringLiteral("guncelleklasor");
}

UpdatePanel::UpdatePanel(QFrame* frame, QLayout* windowLayout)
    : QObject(frame), frame_(frame), ui(std::make_unique<Ui::UpdatePanel>())
{
    // Out of the layout, the frame is placed only by setGeometry below and can sit over the other
    // widgets.
    windowLayout->removeWidget(frame_);
    ui->setupUi(frame_);
    frame_->hide();
    acilis_ = new QPropertyAnimation(frame_, "geometry", this);
    acilis_->setDuration(250);
    acilis_->setEasingCurve(QEasingCurve::OutCubic);
    // The parent's resize events drive the re-centring in eventFilter.
    frame_->parentWidget()->installEventFilter(this);

    // "KLASÖR SEÇ" has never done anything: downloads always go to the folder of the settings.
    connect(ui->vazgecButton, &QPushButton::clicked, this, guarded([this] { vazgecButtonClick(); }));
    connect(ui->indirButton, &QPushButton::clicked, this, guarded([this] { indirButtonClick(); }));
}

UpdatePanel::~UpdatePanel() = default;

void UpdatePanel::goster(const QString& link)
{
    link_ = link;
    const WorkstationSettings ayarlar;
    // read would return the program-folder fallback for an absent key; contains keeps the box
    // empty in that case.
    ui->guncelleKlasorEdit->setText(ayarlar.contains(Program, Anahtar) ? ayarlar.read(Program, Anahtar) : QString());
    ui->indirmeBar->setRange(0, 100);
    ui->indirmeBar->setValue(0);

    const QRect hedef = ortadaki();
    frame_->setGeometry(QRect(hedef.center(), QSize(1, 1)));
    frame_->raise();
    frame_->show();
    // Stopping first lets a second goster restart from the fresh 1×1 start rather than from a
    // half-grown box.
    acilis_->stop();
    acilis_->setStartValue(frame_->geometry());
    acilis_->setEndValue(hedef);
    acilis_->start();
}

QRect UpdatePanel::ortadaki() const
{
    const QSize boyut(500, 250);
    const QWidget* pencere = frame_->parentWidget();
    // Example: an 800×600 window gives the box (150,175) 500×250; a window narrower than 500 gives
    // a negative x.
    return QRect(QPoint((pencere->width() - boyut.width()) / 2, (pencere->height() - boyut.height()) / 2), boyut);
}

bool UpdatePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && frame_->isVisible()) {
        // A running animation keeps going toward the new centre; setting the geometry directly
        // would be overwritten by its next frame.
        if (acilis_->state() == QAbstractAnimation::Running)
            acilis_->setEndValue(ortadaki());
        else
            frame_->setGeometry(ortadaki());
    }
    return QObject::eventFilter(watched, event);
}

void UpdatePanel::vazgecButtonClick()
{
    acilis_->stop();
    frame_->hide();
}

QString UpdatePanel::hedefDosya()
{
    // An empty setting falls back like an absent one rather than aiming at the root of the disk.
    QString klasor = WorkstationSettings().read(Program, Anahtar);
    if (klasor.trimmed().isEmpty())
        klasor = WorkstationSettings::fallback(Program, Anahtar);
    // bounded(9999) yields 0 to 9998; cleanPath folds a folder ending in "/" such as "C:/up/" into
    // "C:/up/pelmora42.rar".
    return QDir::cleanPath(klasor + QStringLiteral("/pelmora") + QString::number(QRandomGenerator::global()->bounded(9999))
                           + QStringLiteral(".rar"));
}

void UpdatePanel::indirButtonClick()
{
    QProgressBar* bar = ui->indirmeBar;
    const auto ilerleme = [bar](qint64 alinan, qint64 toplam) {
        // Example: 3,221,225,472 bytes exceeds INT_MAX, so both values are divided by 1024 and the
        // maximum becomes 3,145,728.
        const qint64 olcek = toplam > INT_MAX ? 1024 : 1;   // the bar counts in int
        bar->setMaximum(int(toplam / olcek));
        bar->setValue(int(alinan / olcek));
        bar->repaint();
    };
    const Http::Response cevap = Http::download(link_, hedefDosya(), ilerleme, Services::downloadOptions());
    // No answer reports the transport's error text; an answer that is not ok reports its HTTP
    // status.
    if (!cevap.answered())
        throw std::runtime_error(cevap.error.toStdString());
    if (!cevap.ok())
        throw std::runtime_error(QStringLiteral("Güncelleme dosyası indirilemedi (HTTP %1).").arg(cevap.status).toStdString());
    Dialogs::message(QStringLiteral("Dosya Başarı ile Yüklenmiştir."));
}
