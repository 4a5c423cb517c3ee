#include "platform/alertsound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

void AlertSound::play(const QString& path)
{
    if (!QFileInfo(path).isReadable() || !QCoreApplication::instance())
        return;
    // One effect for the whole run: a second alert while the first still sounds starts it again.
    static QPointer<QSoundEffect> effect;
    if (!effect)
        effect = new QSoundEffect(QCoreApplication::instance());
    const QUrl source = QUrl::fromLocalFile(path);
    if (effect->source() != source)
        effect->setSource(source);
    effect->play();
}
