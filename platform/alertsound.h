#pragma once

#include <QString>

// Plays a sound file without waiting for it. A missing or unreadable file, or a machine without an
// audio device, plays nothing and reports nothing.
namespace AlertSound {
void play(const QString& path);
}
