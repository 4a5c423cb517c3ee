#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

// The per-user key "Software\Pelmora\Tervandel\": a QSettings store (on Windows that very registry
// key, elsewhere a file under XDG_CONFIG_HOME). Opened, and created when missing, at every start;
// the installation writes "Program", "User", "Pass" and "kurulum".
namespace UserKey {
std::unique_ptr<QSettings> open();
// Opens the key, creating it when missing, and closes it again; false when it cannot be written.
bool openOrCreate();
bool write(const QString& name, const QVariant& value);
QVariant read(const QString& name);
}
