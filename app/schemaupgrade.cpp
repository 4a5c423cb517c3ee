/*
 * Holds the ordered list of schema changes and runs single statements against MySQL. Errors
 * meaning the change is already there pass quietly; any other failure is logged with a timestamp
 * to a file in the program folder. steps hands out the static table in order. Each entry carries a
 * kind, a table, a column for Modify and a definition, and Create entries have an empty
 * definition. Order matters: a Create precedes the Adds of its table, and a Modify follows the Add
 * of the same column, as with stokkartlar.adet and stokhareketleri.stokadet. run returns true only
 * when the statement succeeded; both "already there" and refusal give false.
 */
#include "app/schemaupgrade.h"

#include "platform/mysqlconnection.h"
#include "platform/programfolder.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QtDebug>

namespace {
using Step = SchemaUpgrade::Step;

// In this order; definitions as they stand, double blanks included. Table names in lower case, so the
// statements work on a server that tells table names apart by case.
const Step List[] = {
    {Step::Add, "ayarlar", "", "optik smallint(6) DEFAULT 0"},
    {Step::Add, "ayarlar", "", "saglikmodulu smallint(6) DEFAULT 0"},
    {Step::Add, "ayarlar", "", "firmaunvani varchar(200)"},
    {Step::Add, "ayarlar", "", "vergidairesi varchar(200)"},
    {Step::Add, "ayarlar", "", "vergino varchar(200)"},
    {Step::Add, "ayarlar", "", "mersisno varchar(200)"},
    {Step::Add, "ayarlar", "", "ticsicil varchar(200)"},
    {Step::Add, "ayarlar", "", "adres varchar(200)"},
    {Step::Add, "ayarlar", "", "ilce varchar(100)"},
    {Step::Add, "ayarlar", "", "il varchar(80)"},
    {Step::Add, "ayarlar", "", "efaturafirma varchar(100)"},
    {Step::Add, "ayarlar", "", "ekulad varchar(80)"},
    {Step::Add, "ayarlar", "", "esifre varchar(80)"},
    {Step::Add, "cari", "", "sonislemtarihi datetime"},
    {Step::Add, "cari", "", "camrengi varchar(150)"},
    {Step::Add, "cari", "", "Cammodeli varchar(150)"},
    {Step::Add, "cari", "", "esifre varchar(50)"},
    {Step::Add, "cari", "", "root varchar(150)"},
    {Step::Add, "cari", "", "sagdaimiSPH varchar(10)"},
    {Step::Add, "cari", "", "sagdaimiCYL varchar(10)"},
    {Step::Add, "cari", "", "sagdaimiAX varchar(10)"},
    {Step::Add, "cari", "", "soldaimiSPH varchar(10)"},
    {Step::Add, "cari", "", "soldaimiCYL varchar(10)"},
    {Step::Add, "cari", "", "soldaimiAX varchar(10)"},
    {Step::Add, "cari", "", "sagyakSPH varchar(10)"},
    {Step::Add, "cari", "", "sagyakCYL varchar(10)"},
    {Step::Add, "cari", "", "sagyakAX varchar(10)"},
    {Step::Add, "cari", "", "solyakSPH varchar(10)"},
    {Step::Add, "cari", "", "solyakCYL varchar(10)"},
    {Step::Add, "cari", "", "solyakAX varchar(10)"},
    {Step::Add, "cari", "", "kartno varchar(255)"},
    {Step::Add, "carihareketler", "", "kasaid smallint(6)"},
    {Step::Add, "carihareketler", "", "bankaid smallint(6)"},
    {Step::Add, "carihareketler", "", "sonislemtarihi datetime"},
    {Step::Add, "cihazislemler", "", "islemturu varchar(150)"},
    {Step::Modify, "cihazislemler", "onay", "smallint(1)"},
    {Step::Add, "stokkartlar", "", "stokresim VARCHAR(50)"},
    {Step::Add, "stokkartlar", "", "anabirim smallint(6) DEFAULT 0"},
    {Step::Add, "stokkartlar", "", "adet int(11) DEFAULT 0"},
    // The stored quantity keeps the decimals of the movements it sums, as the template has it.
    {Step::Modify, "stokkartlar", "adet", "DECIMAL(15,3) DEFAULT 0"},
    {Step::Add, "stokkartlar", "", "barkodno2 VARCHAR(50)"},
    {Step::Add, "stokkartlar", "", "barkodno3 VARCHAR(50)"},
    {Step::Add, "stokkartlar", "", "barkodno4 VARCHAR(50)"},
    {Step::Add, "stokkartlar", "", "barkodno5 VARCHAR(50)"},
    {Step::Add, "stokkartlar", "", "ortalamaalis decimal(10,4)"},
    {Step::Add, "stokhareketleri", "", "stokadet smallint(6)"},
    {Step::Add, "stokhareketleri", "", "evrakno VARCHAR(15)"},
    {Step::Modify, "stokhareketleri", "miktar", "numeric(10,3) default 1"},
    {Step::Modify, "stokhareketleri", "temelmiktar", "numeric(10,3) default 1"},
    {Step::Modify, "stokhareketleri", "urunfiyati", "numeric(10,3) default 0"},
    {Step::Modify, "stokhareketleri", "stokadet", "numeric(10,3) default 1"},
    {Step::Modify, "fatura", "aratoplam", "numeric(10,2) default 0"},
    {Step::Add, "fatura", "", "matrahlar varchar(255)"},
    {Step::Add, "faturadetay", "", "sadet smallint(6)"},
    {Step::Add, "faturadetay", "", "depo varchar(100)"},
    {Step::Modify, "faturadetay", "fiyat", "numeric(10,4) default 0"},
    {Step::Modify, "faturadetay", "miktar", "numeric(10,3) default 1"},
    {Step::Modify, "faturadetay", "temelmiktar", "numeric(10,3) default 1"},
    {Step::Modify, "faturadetay", "sadet", "numeric(10,3) default 1"},
    {Step::Modify, "faturadetay", "kdv", "varchar(100) default 18"},
    {Step::Modify, "faturadetay", "kdvtutari", "numeric(10,4) default 0"},
    {Step::Modify, "faturadetay", "aratoplam", "numeric(10,4) default 0"},
    {Step::Add, "hatirlatmalar", "", "baslangic datetime"},
    {Step::Add, "hatirlatmalar", "", "bitis datetime"},
    {Step::Add, "kullanicilar", "", "online smallint(1)"},
    {Step::Add, "kullanicilar", "", "songiris VARCHAR(50)"},
    {Step::Add, "kullanicilar", "", "yetkiler Text"},
    {Step::Add, "kullanicilar", "", "paragorme smallint(1) default 0"},
    {Step::Add, "teknikservis", "", "cari VARCHAR(255)"},
    {Step::Add, "teknikservis", "", "CihazKodu VARCHAR(50)"},
    {Step::Add, "teknikservis", "", "Cihazturu VARCHAR(100)"},
    {Step::Add, "teknikservis", "", "Cihazadi VARCHAR(255)"},
    {Step::Add, "teknikservis", "", "Barkodno VARCHAR(50)"},
    {Step::Add, "teknikservis", "", "CihazSeriNo VARCHAR(100)"},
    {Step::Add, "teknikservis", "", "TeslimAlan  smallint(6)"},
    {Step::Add, "teknikservis", "", "ckodu  int(6)"},
    {Step::Add, "teknikservis", "", "TeslimTarihi datetime"},
    {Step::Add, "teknikservis", "", "Sikayet VARCHAR(255)"},
    {Step::Add, "teknikservis", "", "Cihazaksesuar  VARCHAR(255)"},
    {Step::Add, "teknikservis", "", "Yapilacakislemler  VARCHAR(255)"},
    {Step::Add, "teknikservis", "", "Aciklama  VARCHAR(255)"},
    {Step::Add, "teknikservis", "", "islemfiyati  numeric(10,4)"},
    {Step::Add, "teknikservis", "", "iskonto  numeric(10,4)"},
    {Step::Add, "teknikservis", "", "Ucret numeric(19,2)"},
    {Step::Add, "teknikservis", "", "birimi  VARCHAR(10)"},
    {Step::Add, "teknikservis", "", "garantidurumu  VARCHAR(10)"},
    {Step::Add, "teknikservis", "", "garantiay  VARCHAR(2)"},
    {Step::Add, "teknikservis", "", "garantiyil datetime"},
    {Step::Add, "teknikservis", "", "Cihazdurumu  VARCHAR(100)"},
    {Step::Add, "teknikservis", "", "islemibitiren smallint(6)"},
    {Step::Add, "teknikservis", "", "Yapilanlar  Longtext"},
    {Step::Add, "teknikservis", "", "sonlandirmatarihi datetime"},
    {Step::Add, "teknikservis", "", "islemdurumu  VARCHAR(15)"},
    {Step::Add, "teknikservis", "", "serviskodu  VARCHAR(55)"},
    {Step::Add, "teknikservis", "", "tahminiteslimtarihi date"},
    {Step::Add, "teknikservis", "", "tahminiteslimsaati  time"},
    {Step::Create, "rootgruplar", "", ""},
    {Step::Add, "rootgruplar", "", "ID int(11) UNSIGNED AUTO_INCREMENT PRIMARY KEY"},
    {Step::Add, "rootgruplar", "", "rootadi VARCHAR(250)"},
    {Step::Add, "rootgruplar", "", "onay  smallint(6)"},
    {Step::Add, "rootgruplar", "", "kaydeden  smallint(6)"},
    {Step::Add, "rootgruplar", "", "kayittarihi date"},
    {Step::Add, "rootgruplar", "", "degistiren  smallint(6)"},
    {Step::Add, "rootgruplar", "", "degistirentarihi date"},
    {Step::Create, "stoketiketler", "", ""},
    {Step::Add, "stoketiketler", "", "Stokkodu VARCHAR(50)"},
    {Step::Add, "stoketiketler", "", "Barkod VARCHAR(50)"},
    {Step::Add, "stoketiketler", "", "Stokadi VARCHAR(255)"},
    {Step::Add, "stoketiketler", "", "Fiyat numeric(10,4)"},
    {Step::Create, "stoksayim", "", ""},
    {Step::Add, "stoksayim", "", "ID int(11) UNSIGNED AUTO_INCREMENT PRIMARY KEY"},
    {Step::Add, "stoksayim", "", "stokid int(11)"},
    {Step::Add, "stoksayim", "", "Barkodno VARCHAR(74)"},
    {Step::Add, "stoksayim", "", "Stokadi VARCHAR(255)"},
    {Step::Add, "stoksayim", "", "adet smallint(6)"},
    {Step::Add, "stoksayim", "", "kulid smallint(6)"},
    {Step::Create, "stokalislar", "", ""},
    {Step::Add, "stokalislar", "", "ID int(11) UNSIGNED AUTO_INCREMENT PRIMARY KEY"},
    {Step::Add, "stokalislar", "", "stok_id int(11)"},
    {Step::Add, "stokalislar", "", "alisfiyat numeric(10,4)"},
};

// The change is there already: a column, table or key of that name.
bool alreadyApplied(int code)
{
    // MySQL error codes: 1060 duplicate column, 1050 table exists, 1061 duplicate key name, 1068
    // multiple primary key. Rerunning the Add of rootgruplar.ID, for example, fails with 1060 and
    // counts as applied.
    return code == 1060 || code == 1050 || code == 1061 || code == 1068;
}

void writeLog(const QStringList& lines)
{
    QFile file(SchemaUpgrade::logPath());
    // Opened for appending, so each run adds to the same log. If it cannot be opened, the lines go
    // to qWarning instead of being dropped.
    if (!file.open(QIODevice::Append | QIODevice::Text)) {
        qWarning().noquote() << "şema güncelleme günlüğü yazılamadı:" << lines.join(QLatin1Char('\n'));
        return;
    }
    QTextStream out(&file);
    // One timestamp is taken for all lines of a call, so the lines of one failure share it.
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    for (const QString& line : lines)
        out << when << "  " << line << '\n';
}

// The rows that keep a unique key from being made, by the value they share.
QStringList sharedValues(const QSqlDatabase& db, const SchemaUpgrade::UniqueKey& key)
{
    QSqlQuery q(db);
    const QString column = QString::fromLatin1(key.column);
    // The column and table names are pasted into the statement text, and the table must have an id
    // column. Example: rows 3 and 7 sharing "X" give the line: t.c "X" birden çok kayıtta: id 3,
    // 7. Null values are never reported.
    if (!q.exec(QStringLiteral("select %1, group_concat(id order by id separator ', ') from %2 where %1 is not null "
                               "group by %1 having count(*) > 1 order by %1")
                    .arg(column, QString::fromLatin1(key.table))))
        return {QStringLiteral("Aynı değeri taşıyan kayıtlar okunamadı: ") + MysqlConnection::errorText(q.lastError())};
    QStringList lines;
    while (q.next())
        lines << QStringLiteral("%1.%2 \"%3\" birden çok kayıtta: id %4")
                     .arg(QString::fromLatin1(key.table), column, q.value(0).toString(), q.value(1).toString());
    return lines;
}
}

QString SchemaUpgrade::logPath()
{
    return ProgramFolder::file(QStringLiteral("semaguncelleme.log"));
}

bool SchemaUpgrade::run(const QSqlDatabase& db, const QString& sql, const UniqueKey* key, Refusal* refusal)
{
    // alter lives until run returns, covering both the statement and the duplicate lookup below.
    const MysqlConnection::LongStatements alter;   // a column added to a large table copies it
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    const int code = MysqlConnection::errorCode(q.lastError());
    // Already applied: false with nothing logged and refusal left as the caller passed it.
    if (alreadyApplied(code))
        return false;
    QStringList lines{QStringLiteral("Uygulanamadı: %1 — %2").arg(sql.trimmed(), MysqlConnection::errorText(q.lastError()))};
    // refusal is filled only for a real failure. This is how a caller tells a refusal apart from a
    // change that was already there.
    if (refusal)
        *refusal = {code, MysqlConnection::errorText(q.lastError())};
    // The duplicate rows are looked up only when a key was given and the server answered 1062, a
    // duplicate entry.
    if (key && code == 1062)
        lines += sharedValues(db, *key);
    writeLog(lines);
    return false;
}

std::span<const SchemaUpgrade::Step> SchemaUpgrade::steps()
{
    // A span over the static array, valid for the program's life, in the listed order.
    return List;
}

void SchemaUpgrade::log(const QStringList& lines)
{
    // Writes to the same log file as failures, with the same timestamp prefix.
    writeLog(lines);
}
