#include "app/workstationsettings.h"

#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/turkishformats.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <stdexcept>

namespace {
using Fallback = QString (*)();

QString none() { return {}; }

struct Setting {
    const char* section;
    const char* key;
    Fallback fallback;
};

// Every workstation key. Folder fallbacks hang off the program folder; Windows defaults map as the
// design says ("c:\" for backups → yedekler/, "c:\pelmora\" for updates → the program folder).
const Setting Settings[] = {
    {"Baglanti", "ip", none},
    {"Baglanti", "db", none},
    {"Baglanti", "user", none},
    {"Baglanti", "pass", none},

    {"Program", "versiyon", WorkstationSettings::programVersion},
    {"Program", "style", [] { return QStringLiteral("0"); }},
    {"Program", "Font", [] { return QStringLiteral("0"); }},
    {"Program", "musteriresim", [] { return ProgramFolder::file(QStringLiteral("fotolar")); }},
    {"Program", "stokresim", [] { return ProgramFolder::file(QStringLiteral("stokresimler")); }},
    {"Program", "dosyalar", [] { return ProgramFolder::file(QStringLiteral("dosyalar")); }},
    {"Program", "guncelleklasor", [] { return ProgramFolder::path(); }},
    {"Program", "efaturaklasor", [] { return ProgramFolder::file(QStringLiteral("efaturalar")); }},
    {"Program", "yedekklasor", [] { return ProgramFolder::file(QStringLiteral("yedekler/")); }},
    {"Program", "yedekgun", none},
    {"Program", "sonyedektarih", [] { return TurkishFormat::shortDate(QDate::currentDate()); }},
    {"Program", "otomatikyedek", none},
    {"Program", "webyedek", none},
    {"Program", "carikod", [] { return QStringLiteral("PLM"); }},
    {"Program", "carikodbas", [] { return QStringLiteral("0001"); }},
    {"Program", "stokkod", [] { return QStringLiteral("STK"); }},
    {"Program", "stokkodbas", [] { return QStringLiteral("0001"); }},
    {"Program", "il", [] { return QStringLiteral("ERZİNCAN"); }},
    {"Program", "ilce", [] { return QStringLiteral("MERKEZ"); }},
    {"Program", "odemeturu", [] { return QStringLiteral("Nakit"); }},
    {"Program", "alisdepo", [] { return QStringLiteral("MERKEZ"); }},
    {"Program", "satisdepo", [] { return QStringLiteral("MERKEZ"); }},
    {"Program", "aktifkasa", none},
    {"Program", "aktifbanka", none},
    {"Program", "hizlisatisyazdir", none},
    // The till's own name, which keys its open draft: the host name, and a digest of the program folder
    // so that two workstations on one PC (each with a program folder of its own) are two tills.
    {"Program", "istasyon", [] {
         const QByteArray folder = QDir(ProgramFolder::path()).absolutePath().toUtf8();
         const QString digest = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(8));
         return QSysInfo::machineHostName().left(64 - 1 - digest.size()) + QLatin1Char('/') + digest;
     }},
    {"Program", "tservissms", none},
    {"Program", "smsfirmasi", [] { return QStringLiteral("1"); }},
    {"Program", "onlineodeme", [] { return QStringLiteral("0"); }},
    {"Program", "girisformu", [] { return QStringLiteral("1"); }},
    {"Program", "cikisformu", [] { return QStringLiteral("0"); }},
    {"Program", "makbuzyazdir", none},
    {"Program", "aktifdonem", none},
    {"Program", "bakiyeguncelle", none},
    {"Program", "kullanici", none},
    {"Program", "sifre", none},
    {"Program", "otomatikgiris", none},

    // The delivery-report login, entered in the file by hand.
    {"sms", "kullanici", none},
    {"sms", "sifre", none},

    // Outside hosts (scheme, host and port; the paths are fixed), so a site or a test points them elsewhere.
    {"Servisler", "kurlar", [] { return QStringLiteral("https://www.tcmb.gov.tr"); }},
    {"Servisler", "guncelleme", [] { return QStringLiteral("https://www.tervandel.com.tr"); }},
    // The whole address of the e-invoice provider's portal page, not only its host.
    {"Servisler", "efaturaportal", [] { return QStringLiteral("https://portal.edmbilisim.com.tr/"); }},
    {"Servisler", "destek", [] { return QStringLiteral("https://www.tervandel.com.tr"); }},
    // The two SMS gateways and the delivery-report service.
    {"Servisler", "sms1", [] { return QStringLiteral("https://sms.tervandel.com.tr"); }},
    {"Servisler", "sms2", [] { return QStringLiteral("https://toplusms.tervandel.com.tr"); }},
    {"Servisler", "smsrapor", [] { return QStringLiteral("https://smsrapor.tervandel.com.tr"); }},
};

const Setting& setting(const QString& section, const QString& key)
{
    for (const Setting& s : Settings)
        if (section.compare(QLatin1String(s.section), Qt::CaseInsensitive) == 0
            && key.compare(QString::fromUtf8(s.key), Qt::CaseInsensitive) == 0)
            return s;
    // A typo in a key would otherwise read as empty text without a word.
    throw std::invalid_argument(QStringLiteral("Tanımsız ayar: [%1] %2").arg(section, key).toStdString());
}

// A value read from the file never holds a line break, so this can only come back for an absent key.
const QString Absent = QStringLiteral("\n");
}

QString WorkstationSettings::defaultPath()
{
    return ProgramFolder::file(QStringLiteral("pelmora.ini"));
}

WorkstationSettings::WorkstationSettings(const QString& path) : ini_(path) {}

WorkstationSettings WorkstationSettings::open(const QString& path)
{
    WorkstationSettings settings(path);
    if (!settings.accessible())
        Dialogs::message(QStringLiteral("Sistem ayarlarına erişilemedi"), QStringLiteral("Hata !"),
                         QMessageBox::Critical);
    return settings;
}

bool WorkstationSettings::accessible() const
{
    const QFileInfo info(ini_.path());
    if (info.exists())
        return ini_.isReadable();
    return info.dir().exists();
}

QString WorkstationSettings::read(const QString& section, const QString& key) const
{
    const Setting& s = setting(section, key);
    const QString value = ini_.readString(section, key, Absent);
    return value == Absent ? s.fallback() : value;
}

bool WorkstationSettings::contains(const QString& section, const QString& key) const
{
    setting(section, key);
    return ini_.readString(section, key, Absent) != Absent;
}

bool WorkstationSettings::write(const QString& section, const QString& key, const QString& value)
{
    setting(section, key);
    return ini_.writeString(section, key, value);
}

QString WorkstationSettings::programVersion()
{
    return QStringLiteral("1.26");
}

bool WorkstationSettings::writeVersion()
{
    return write(QStringLiteral("Program"), QStringLiteral("versiyon"), programVersion());
}

bool WorkstationSettings::addVersionWhenAbsent()
{
    return contains(QStringLiteral("Program"), QStringLiteral("versiyon")) || writeVersion();
}

QString WorkstationSettings::fallback(const QString& section, const QString& key)
{
    return setting(section, key).fallback();
}

QString CompanySettings::text(const QString& column)
{
    Dataset& ayarlar = dm->ayarlarquery;
    if (!ayarlar.isOpen() || ayarlar.isEmpty())
        return {};
    return ayarlar.field(column).asString();
}
