#include "app/userkey.h"

#include <QDir>
#include <QFileInfo>

std::unique_ptr<QSettings> UserKey::open()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Pelmora"), QStringLiteral("Tervandel"));
}

bool UserKey::openOrCreate()
{
    auto key = open();
    // A key that does not exist yet is created by its first write; make sure its folder can hold it.
    const QFileInfo file(key->fileName());
    if (key->format() == QSettings::NativeFormat && !file.fileName().isEmpty() && !file.isFile()
        && !QDir().mkpath(file.absolutePath()))
        return false;
    if (!key->isWritable())
        return false;
    key->sync();
    return key->status() == QSettings::NoError;
}

bool UserKey::write(const QString& name, const QVariant& value)
{
    auto key = open();
    key->setValue(name, value);
    key->sync();
    return key->status() == QSettings::NoError;
}

QVariant UserKey::read(const QString& name)
{
    return open()->value(name);
}
