#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;
class IniFile;

// The permission string of `kullanicilar.yetkiler`: entries "group-permission-flag*", flag "1" allowed,
// "0" not. Only the twelve view permissions below are enforced (by the main window); the rest are
// stored and edited.
namespace Permissions {

struct Permission {
    QString group;
    QString name;
    QString flag;   // as stored: "1" or "0"

    bool allowed() const { return flag == QLatin1String("1"); }
    bool operator==(const Permission&) const = default;
};

// The 101 entries a user without permissions gets, in their order, each with the flag "1".
const QList<Permission>& defaults();
QString defaultString();

// Entries that do not split into group, permission and flag (the empty piece after the last "*")
// are skipped.
QList<Permission> fromString(const QString& text);
QString toString(const QList<Permission>& permissions);

// The permissions of the dataset's current user row. An empty or Null `yetkiler` gets the default
// string written into the row (edit, post) first.
QList<Permission> loadCurrentUser(Dataset& users);

// "kullanici.ini" in the program folder.
QString filePath();
// One section per group, one key per permission, the flag as value; keys already in the file that
// these permissions do not name stay. All or nothing: false when the file cannot be written, with
// the INI file's own message in `error`.
bool writeFile(IniFile& yetkiini, const QList<Permission>& permissions, QString* error = nullptr);

// A view permission and what it switches on the main window, by the captions there.
struct ViewPermission {
    QString group;
    QString name;
    QString area;            // the toolbar button disabled when the permission is off
    QStringList pages;       // pages hidden when off; shown (and, for customers, selected) when on
    QStringList pagesWhenOff;   // pages selected instead when off
    QList<int> keys;         // function keys (Qt::Key) that act only while the area is enabled
};
const QList<ViewPermission>& viewPermissions();

struct ViewState {
    ViewPermission permission;
    bool on = true;
};
// Each view permission as read from the permission file, absent ones counting as on; only "0" is off.
QList<ViewState> viewStates(const IniFile& yetkiini);

// The start-up step: reads the logged-in user's string from `usertable` (writing the default when
// empty), writes it to `yetkiini` and returns the view permissions to apply. `usertable` is moved to
// the user's row, reloaded by id when it does not hold it. When the file cannot be written, its
// message goes to `fileError` and the states come from the user's string itself, so a broken file
// never opens an area the user may not see.
QList<ViewState> yetkiyukle(Dataset& usertable, int kullaniciid, IniFile& yetkiini, QString* fileError = nullptr);

}
