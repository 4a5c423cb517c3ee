/*
 * Sets TZ to the system zone file only when TZ is unset and that file exists.
 */
#include "platform/localtimezone.h"

#include <QFileInfo>
#include <QtGlobal>

void pinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    // The leading colon makes the C library read the zone from the named file.
    qputenv("TZ", ":/etc/localtime");
}
