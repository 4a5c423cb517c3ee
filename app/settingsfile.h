#pragma once

#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QFileInfo>

// A handle on the workstation settings "pelmora.ini". A missing file is no failure (the first write
// creates it); one that is there but cannot be read is reported, and the caller goes on.
inline IniFile openWorkstationSettings()
{
    IniFile ini(ProgramFolder::file(QStringLiteral("pelmora.ini")));
    if (QFileInfo::exists(ini.path()) && !ini.isReadable())
        Dialogs::message(QStringLiteral("Sistem ayarlarına erişilemedi"), QStringLiteral("Hata !"),
                         QMessageBox::Critical);
    return ini;
}
