#pragma once

#include "platform/inifile.h"

#include <QString>

// The workstation settings file "pelmora.ini" in the program folder. Every key of the sections
// "Baglanti", "Program" and "sms" is listed once, with its fallback, in workstationsettings.cpp; a key
// absent from the file reads as that fallback, a key present with an empty value reads as empty text.
// No cache: every read sees the file and every write reaches it at once, so handles never disagree.
class WorkstationSettings {
public:
    static QString defaultPath();   // ProgramFolder::file("pelmora.ini")

    // A handle without the opener's check: for helpers that only read a key or two.
    explicit WorkstationSettings(const QString& path = defaultPath());

    // The opener's handle (data module, login form, installation form, main window). When the file
    // cannot be opened it shows "Sistem ayarlarına erişilemedi" with the caption "Hata !" and goes on:
    // reads then give the fallbacks and writes fail.
    static WorkstationSettings open(const QString& path = defaultPath());

    // False when the path is taken by something that is not a readable file (a folder, an unreadable
    // file) or its folder does not exist. A missing file is fine: the first write creates it.
    bool accessible() const;

    // The listed key's text, or its fallback when absent. An unlisted key raises std::invalid_argument.
    QString read(const QString& section, const QString& key) const;
    // Whether the key is in the file at all (the start-up tells a missing version from an old one).
    bool contains(const QString& section, const QString& key) const;
    // Replaces the line in the file at once; false with lastError() when the file cannot be written.
    bool write(const QString& section, const QString& key, const QString& value);
    QString lastError() const { return ini_.lastError(); }

    // The fallback of a listed key (empty when it names none); std::invalid_argument when unlisted.
    static QString fallback(const QString& section, const QString& key);

    // The program's version. The start-up takes another "Program"/"versiyon" in the file for an
    // upgrade, and a missing one for the oldest version, so an installed folder carries the version it
    // was installed with: the build writes it into the folder it lays out (writeVersion), and installing
    // into a user's folder adds it only when absent (addVersionWhenAbsent), so an older one stays.
    static QString programVersion();
    bool writeVersion();
    bool addVersionWhenAbsent();

    const QString& path() const { return ini_.path(); }

private:
    IniFile ini_;
};

// Company settings: the one `ayarlar` row, as `dm->ayarlarquery`'s current row. A Null column, a
// closed dataset or a missing row read as empty text.
namespace CompanySettings {
QString text(const QString& column);
}
