/*
 * Keeps the permission lists: a fixed default list, a text form of it stored in the user's
 * yetkiler column, and the ini file it is copied into. yetkiyukle ties these together. It moves
 * the user dataset onto the wanted row, loads that row's list (filling in the defaults when the
 * column is empty) and writes the list to the file. It then reads the on/off state of each view
 * permission back from the file. When the file cannot be written, the states come from the list
 * held in memory and the file's error is passed back.
 */
#include "app/permissions.h"

#include "app/conversions.h"
#include "platform/dataset.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QHash>

namespace Permissions {

namespace {
// The default flag for every permission, and the value used when a key is absent; statesFrom
// counts only "0" as off.
const QString One = QStringLiteral("1");

// Gives 101 permissions, all flagged "1", in a fixed order: 14 CARİ KART, 1 CARİ GRUP, 1 CARİ
// TAKSİT, 17 STOK KART, 2 SATIŞ KART, then 66 from the loop below.
QList<Permission> buildDefaults()
{
    QList<Permission> list;
    const auto add = [&list](const QString& group, const QStringList& names) {
        for (const QString& name : names)
            list.append({group, name, One});
    };
    add(QStringLiteral("CARİ KART"),
        {QStringLiteral("CARİ KART GÖRME"), QStringLiteral("CARİ KART EKLEME"), QStringLiteral("CARİ KART SİLME"),
         QStringLiteral("CARİ KART DÜZENLEME"), QStringLiteral("CARİ KART RAPOR"), QStringLiteral("CARİ HAREKET GÖRME"),
         QStringLiteral("CARİ HAREKET EKLEME"), QStringLiteral("CARİ HAREKET SİLME"),
         QStringLiteral("CARİ HAREKET DÜZENLEME"), QStringLiteral("CARİ HAREKET SMS GÖNDERME"),
         QStringLiteral("CARİ ÜRÜN TAKİP GÖRME"), QStringLiteral("CARİ ÜRÜN TAKİP İŞLEM"),
         QStringLiteral("CARİ DOSYALAR GÖRME"), QStringLiteral("CARİ DOSYALAR İŞLEM")});
    add(QStringLiteral("CARİ GRUP"), {QStringLiteral("CARİ GRUP İŞLEM")});
    add(QStringLiteral("CARİ TAKSİT"), {QStringLiteral("TAKSİT TAKİP İŞLEM")});
    add(QStringLiteral("STOK KART"),
        {QStringLiteral("STOK KART GÖRME"), QStringLiteral("STOK KART EKLEME"), QStringLiteral("STOK KART SİLME"),
         QStringLiteral("STOK KART DÜZENLEME"), QStringLiteral("STOK KART RAPOR"), QStringLiteral("STOK HAREKET GÖRME"),
         QStringLiteral("STOK HAREKET EKLEME"), QStringLiteral("STOK HAREKET SİLME"),
         QStringLiteral("STOK HAREKET DÜZENLEME"), QStringLiteral("STOK FİYAT GÖRME"), QStringLiteral("STOK FİYAT EKLEME"),
         QStringLiteral("STOK FİYAT SİLME"), QStringLiteral("STOK FİYAT DÜZENLEME"), QStringLiteral("STOK BİRİM GÖRME"),
         QStringLiteral("STOK BİRİM EKLEME"), QStringLiteral("STOK BİRİM SİLME"), QStringLiteral("STOK BİRİM DÜZENLEME")});
    add(QStringLiteral("SATIŞ KART"), {QStringLiteral("SATIŞ KART GÖRME"), QStringLiteral("SATIŞ KART EKLEME")});
    // Despite its name, sixGroups holds eleven groups. Each of them gets all six actions, so there
    // are 66 entries.
    const QStringList sixGroups{
        QStringLiteral("FATURA KART"), QStringLiteral("BANKA KART"), QStringLiteral("CEK/SENET KART"),
        QStringLiteral("KASA KART"), QStringLiteral("HIZLI SATIŞ KART"), QStringLiteral("TEKNİK SERVİS KART"),
        QStringLiteral("AYARLAR KART"), QStringLiteral("KULLANICI KART"), QStringLiteral("TANIMLAMALAR KART"),
        QStringLiteral("YEDEKLEME KART"), QStringLiteral("EXCEL AKTARIM KART")};
    // The leading space makes group + action a full name, e.g. "KASA KART" + " SİLME" gives "KASA
    // KART SİLME".
    const QStringList sixActions{QStringLiteral(" GÖRME"), QStringLiteral(" EKLEME"), QStringLiteral(" SİLME"),
                                 QStringLiteral(" DÜZENLEME"), QStringLiteral(" RAPOR"), QStringLiteral(" YAZDIRMA")};
    for (const QString& group : sixGroups) {
        QStringList names;
        for (const QString& action : sixActions)
            names << group + action;
        add(group, names);
    }
    return list;
}

// Each view permission's name is its group plus " GÖRME", the same name defaults() gives it, so
// its flag can be looked up by group and name. The last three have no keys.
QList<ViewPermission> buildViewPermissions()
{
    const auto view = [](const QString& group, const QString& area, QList<int> keys, QStringList pages = {},
                         QStringList pagesWhenOff = {}) {
        return ViewPermission{group, group + QStringLiteral(" GÖRME"), area, pages, pagesWhenOff, keys};
    };
    return {
        view(QStringLiteral("CARİ KART"), QStringLiteral("Cari - Müşteri"), {Qt::Key_F1},
             {QStringLiteral("Müşteri Bakiye İşlemleri"), QStringLiteral("Sorgulama")},
             {QStringLiteral("Döviz - Takvim"), QStringLiteral("İstatistikler")}),
        view(QStringLiteral("STOK KART"), QStringLiteral("Stok"), {Qt::Key_F3}),
        view(QStringLiteral("SATIŞ KART"), QStringLiteral("Alış Satış İşlemleri"), {Qt::Key_F4}),
        view(QStringLiteral("FATURA KART"), QStringLiteral("Fatura"), {Qt::Key_F5}),
        view(QStringLiteral("BANKA KART"), QStringLiteral("Banka (F6)"), {Qt::Key_F6}),
        view(QStringLiteral("CEK/SENET KART"), QStringLiteral("Çek / Senet"), {Qt::Key_F7}),
        view(QStringLiteral("KASA KART"), QStringLiteral("Kasa (F8)"), {Qt::Key_F8}),
        view(QStringLiteral("HIZLI SATIŞ KART"), QStringLiteral("Hızlı Satış (F12)"), {Qt::Key_F12, Qt::Key_F10}),
        view(QStringLiteral("TEKNİK SERVİS KART"), QStringLiteral("Teknik Servis"), {Qt::Key_F11},
             {QStringLiteral("Teknik Servis Ekranı")}),
        view(QStringLiteral("AYARLAR KART"), QStringLiteral("Ayarlar"), {}),
        view(QStringLiteral("YEDEKLEME KART"), QStringLiteral("Yedek Merkezi"), {}),
        view(QStringLiteral("EXCEL AKTARIM KART"), QStringLiteral("Excel ile veri aktarım"), {}),
    };
}

// Keeps the order of viewPermissions(). A view is on unless its flag text is exactly "0", so "1",
// an empty value or any other text all count as on.
template <typename Lookup>
QList<ViewState> statesFrom(Lookup flagOf)
{
    QList<ViewState> states;
    for (const ViewPermission& v : viewPermissions())
        states.append({v, flagOf(v) != QLatin1String("0")});
    return states;
}
}

// Built on the first call only; later calls return the same list.
const QList<Permission>& defaults()
{
    static const QList<Permission> list = buildDefaults();
    return list;
}

QString defaultString()
{
    return toString(defaults());
}

// Splits on "*" into entries and each entry on "-" into group, name and flag. An entry with fewer
// than three parts is dropped, and parts after the third are ignored. For example, "KASA KART-KASA
// KART SİLME-0*" gives one permission whose flag is "0".
QList<Permission> fromString(const QString& text)
{
    QList<Permission> list;
    QStringList entries;
    Parse(text, QStringLiteral("*"), entries);
    for (const QString& entry : std::as_const(entries)) {
        QStringList parts;
        Parse(entry, QStringLiteral("-"), parts);
        if (parts.size() >= 3)
            list.append({parts.at(0), parts.at(1), parts.at(2)});
    }
    return list;
}

// Every permission is followed by "*", so a non-empty result ends with "*". fromString reads it
// back as long as no group, name or flag holds "-" or "*".
QString toString(const QList<Permission>& permissions)
{
    QString text;
    for (const Permission& p : permissions)
        text += p.group + QLatin1Char('-') + p.name + QLatin1Char('-') + p.flag + QLatin1Char('*');
    return text;
}

// Reads the dataset's current row, so the caller must have it on the user. An empty column is
// filled with the default text and posted, so that row holds the full list from then on.
QList<Permission> loadCurrentUser(Dataset& users)
{
    QString text = users.value(QStringLiteral("yetkiler")).toString();
    if (text.isEmpty()) {
        text = defaultString();
        users.edit();
        users.setValue(QStringLiteral("yetkiler"), text);
        users.post();
    }
    return fromString(text);
}

QString filePath()
{
    return ProgramFolder::file(QStringLiteral("kullanici.ini"));
}

// The entries carry each permission's group, name and flag. error may be null; on failure it
// receives the file's lastError.
bool writeFile(IniFile& yetkiini, const QList<Permission>& permissions, QString* error)
{
    // One rewrite of the file for the hundred-odd keys, not one each at every login.
    QList<IniFile::Entry> entries;
    for (const Permission& p : permissions)
        entries.append({p.group, p.name, p.flag});
    if (yetkiini.writeStrings(entries))
        return true;
    if (error)
        *error = yetkiini.lastError();
    return false;
}

const QList<ViewPermission>& viewPermissions()
{
    static const QList<ViewPermission> list = buildViewPermissions();
    return list;
}

// A key missing from the file reads as "1", so that view counts as on.
QList<ViewState> viewStates(const IniFile& yetkiini)
{
    return statesFrom([&](const ViewPermission& v) { return yetkiini.readString(v.group, v.name, One); });
}

QList<ViewState> yetkiyukle(Dataset& usertable, int kullaniciid, IniFile& yetkiini, QString* fileError)
{
    const QString id = QStringLiteral("id");
    // Uses the current row when it is already this user. Otherwise it tries locate in the open
    // dataset, and only when that fails reopens the dataset with a query for this id alone.
    const bool onUser = usertable.isOpen() && !usertable.isEmpty() && usertable.value(id).toInt() == kullaniciid;
    if (!onUser && !(usertable.isOpen() && usertable.locate(id, kullaniciid))) {
        usertable.close();
        usertable.setSql({QStringLiteral("Select * from kullanicilar where id= :id")});
        usertable.param(id) = kullaniciid;
        usertable.open();
    }
    if (usertable.isEmpty())
        return viewStates(yetkiini);   // no such user: nothing to write, the file decides as it stands

    const QList<Permission> permissions = loadCurrentUser(usertable);
    QString error;
    // Reading the states back from the file just written keeps the file and the returned states in
    // agreement.
    if (writeFile(yetkiini, permissions, &error))
        return viewStates(yetkiini);
    if (fileError)
        *fileError = error;
    // With the file unwritten, the flags come from the loaded list, keyed by group and name joined
    // with '\n'. A view missing from the list again reads as "1".
    QHash<QString, QString> flags;
    for (const Permission& p : permissions)
        flags.insert(p.group + QLatin1Char('\n') + p.name, p.flag);
    return statesFrom([&](const ViewPermission& v) { return flags.value(v.group + QLatin1Char('\n') + v.name, One); });
}

}
