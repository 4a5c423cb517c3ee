/*
 * Builds the one shared data module: the constructor gives each named dataset its connection,
 * updating table and design SQL through design(), collects it in all_, then attaches the row rules
 * in designRules(). Every company dataset goes over MyConnection1; only sirketlerquery uses
 * sirketconn. The connection methods all act on MyConnection1 with the login held in myLogin at
 * call time. The before-post rules read whatever row cariquery or stokquery stands on when another
 * dataset posts, so those must be positioned first.
 */
#include "app/tdm.h"

#include "app/lineamounts.h"

#include "platform/dberror.h"
#include "platform/guarded.h"
#include "postings/postingretry.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

// Cleared by the destructor only while it still points at that instance.
Tdm* dm = nullptr;

const QString Tdm::MyConnection1 = QStringLiteral("MyConnection1");
const QString Tdm::sirketconn = QStringLiteral("sirketconn");

namespace {
// For example, newest100("kasa") gives "Select * from kasa order by Id Desc limit 100", so the
// grid opens on the 100 highest ids.
QString newest100(const QString& table)
{
    return QStringLiteral("Select * from %1 order by Id Desc limit 100").arg(table);
}
}

Tdm::Tdm(QObject* parent)
    : QObject(parent)
{
    myLogin = {QStringLiteral("localhost"), QStringLiteral("tervandelyazilimvt"), QStringLiteral("pelmorauser"), QString()};

    // Scratch datasets carry no designed text: every user loads its own.
    design(usertable, "kullanicilar", "Select * from kullanicilar");
    design(kullanicitable, "kullanicilar", "Select * from kullanicilar");
    design(gsmtemizle, "cari", "Select * from cari");
    design(dovizquery, "doviz", "Select * from doviz");
    design(hatirlatmaquery, "hatirlatmalar", "Select * from hatirlatmalar");
    design(ayarlarquery, "ayarlar", "Select * from ayarlar");
    design(SQLKAYDET, "sqller", "select * from sqller");
    // Empty table and SQL skip both setters, so these datasets have neither; what they run comes
    // from whoever uses them.
    design(sqlcalistir, {}, {});
    design(islemquery, {}, {});
    design(yuruyenbakiyequery, {}, {});
    design(raporsql, {}, {});
    design(anacarihareket, "carihareketler", "Select * from carihareketler");
    design(anacariquery, "cari", "select * from cari");
    design(carihareketquery, "carihareketler", newest100("carihareketler"));
    design(cariquery, "cari", newest100("cari"));
    cariquery.setAllFieldsAsText(true);
    design(stokquery, "stokkartlar", newest100("stokkartlar"));
    design(stokhareketquery, "stokhareketleri", newest100("stokhareketleri"));
    design(grupquery, "gruplar", newest100("gruplar"));
    design(Birimquery, "birimler", newest100("birimler"));
    design(kategoriquery, "kategoriler", newest100("kategoriler"));
    design(markaquery, "markalar", newest100("markalar"));
    design(depoquery, "depolar", newest100("depolar"));
    design(kasaquery, "kasa", newest100("kasa"));
    design(kasalarquery, "kasalar", newest100("kasalar"));
    design(bankalarquery, "bankalar", newest100("bankalar"));
    design(bankahareketquery, "bankahareketleri", newest100("bankahareketleri"));
    // An updating table but no design SQL, so this dataset can post rows yet opens nothing by
    // itself.
    design(ggturquery, "ggturleri", {});
    design(grafikquery, {}, {});
    design(satisquery, "faturadetay", newest100("faturadetay"));
    design(hizlisatis, "faturadetay", newest100("faturadetay"));
    design(faturaquery, "fatura", "select * from fatura order by Id Desc limit 100");
    design(faturadetayquery, "faturadetay", "select * from faturadetay order by Id Desc limit 100");
    design(carigrupquery, "carigruplar", newest100("carigruplar"));
    design(rootgruplarquery, "rootgruplar", newest100("rootgruplar"));
    design(anacariuhtquery, "urunhizmettakip", "Select * from urunhizmettakip");
    design(uhtakipquery, "urunhizmettakip", newest100("urunhizmettakip"));
    design(stokbirimlerquery, "stokbirimler", newest100("stokbirimler"));
    design(stokfiyatlarquery, "stokfiyatlar", newest100("stokfiyatlar"));
    design(Dosyalarquery, "caridosyalar", newest100("caridosyalar"));
    design(hastaquery, "hastaislemler", newest100("hastaislemler"));
    design(Uygulamatakipquery, "uygulamatakip", newest100("uygulamatakip"));
    design(ceksenetquery, "ceksenetler", newest100("ceksenetler"));
    design(taksitquery, "taksitler", newest100("taksitler"));
    design(taksitlerquery, "taksithareketler", newest100("taksithareketler"));
    design(anacaritaksitquery, "taksitler", "Select * from taksitler");
    design(anacaritaksitlerquery, "taksithareketler", "Select * from taksithareketler");
    design(mailsmsquery, "cari", "select * from cari");
    design(cihazislemlerquery, "cihazislemler", newest100("cihazislemler"));
    design(cihazturleriquery, "cihazturleri", newest100("cihazturleri"));
    // The join is inner, so a job whose type id has no row in cihazturleri drops out of this list;
    // the before-delete rule on cihazturleriquery keeps that from happening.
    design(tservisquery, "teknikservis",
           "Select *, c.cihazturu as cturu  from teknikservis t inner join cihazturleri c on t.cihazturu=c.id "
           "order by t.id Desc limit 100");
    design(bilgilendirmequery, "bilgilendirmeler", newest100("bilgilendirmeler"));
    design(hizliislemquery, {}, {});
    design(hcari, {}, {});
    design(Stokkarzararquery, "stokkarzarar", newest100("stokkarzarar"));
    design(Stoketiketquery, "stoketiketler", newest100("stoketiketler"));
    design(stoksayimquery, "stoksayim", newest100("stoksayim"));

    // Set up by hand rather than through design(), because design() always assigns MyConnection1;
    // it still joins all_ so dataset("sirketlerquery") finds it.
    sirketlerquery.setConnectionName(sirketconn);
    sirketlerquery.setUpdatingTable(QStringLiteral("sirket"));
    sirketlerquery.setDesignSql(QStringLiteral("Select * from sirket where id is not null "));
    all_.push_back(&sirketlerquery);

    designRules();
    // A lock conflict that reaches the error box from any path (a grid's post, a statement inside another
    // action's transaction) reads as the runner tells its second one, never in the server's English.
    setLockConflictText(lockConflictMessage());
}

Tdm::~Tdm()
{
    if (dm == this)
        dm = nullptr;
}

// Empty strings leave the matching setting unset. all_ keeps the order of these calls, which is
// the order dataset() searches and datasets() returns.
void Tdm::design(Dataset& ds, const QString& table, const QString& sql)
{
    ds.setParent(this);
    ds.setConnectionName(MyConnection1);
    if (!table.isEmpty())
        ds.setUpdatingTable(table);
    if (!sql.isEmpty())
        ds.setDesignSql(sql);
    all_.push_back(&ds);
}

// Each rule runs just before its dataset posts a row, whoever posts it. The owning customer or
// stock is whatever row cariquery or stokquery stands on at that moment.
void Tdm::designRules()
{
    // Every post forces hatirlatma to 0, whatever the form entered.
    hatirlatmaquery.setBeforePost([](Dataset& d) { d.setValue(QStringLiteral("hatirlatma"), 0); });

    // The inner lambda holds a reference to the owner member and a pointer to a string literal,
    // both living as long as the module. For example, posting on uhtakipquery sets its cari field
    // to cariquery's current id.
    const auto ownedBy = [](Dataset& owner, const char* field) {
        return [&owner, field](Dataset& d) {
            d.setValue(QString::fromLatin1(field), owner.value(QStringLiteral("id")));
        };
    };
    uhtakipquery.setBeforePost(ownedBy(cariquery, "cari"));
    Dosyalarquery.setBeforePost(ownedBy(cariquery, "cari"));
    hastaquery.setBeforePost(ownedBy(cariquery, "cari"));
    Uygulamatakipquery.setBeforePost(ownedBy(cariquery, "cari"));
    stokbirimlerquery.setBeforePost(ownedBy(stokquery, "stokid"));
    stokfiyatlarquery.setBeforePost(ownedBy(stokquery, "stokid"));

    // Every posted row gets onay = 1.
    cihazislemlerquery.setBeforePost([](Dataset& d) { d.setValue(QStringLiteral("onay"), 1); });
    // Jobs name their type by id and are listed through an inner join: deleting a type in use would
    // make its jobs vanish from every list.
    cihazturleriquery.setBeforeDelete([](Dataset& d) {
        // Uses the dataset's own connection, so the count sees the same database the delete would
        // touch.
        QSqlQuery q(d.database());
        q.prepare(QStringLiteral("select count(*) from teknikservis where cihazturu=:tur"));
        q.bindValue(QStringLiteral(":tur"), d.value(QStringLiteral("id")).toString());
        // A failed or empty count throws DbError with the server's text instead of letting the
        // delete go on unchecked.
        if (!q.exec() || !q.next())
            throw DbError(q.lastError().text());
        // Even one job using this type id throws invalid_argument carrying the Turkish message,
        // before the row is removed.
        if (q.value(0).toLongLong() > 0)
            throw std::invalid_argument(
                QStringLiteral("Bu cihaz türü servis kayıtlarında kullanıldığı için silinemez.").toStdString());
    });

    // The lambdas capture this; the datasets holding them are members, so they cannot outlive the
    // module.
    satisquery.setBeforePost([this](Dataset& d) { satisqueryBeforePost(d); });
    hizlisatis.setBeforePost([this](Dataset& d) { hizlisatisBeforePost(d); });
}

void Tdm::satisqueryBeforePost(Dataset& line)
{
    // Line grids differ only in the LineAmounts rule they pass.
    LineAmounts::apply(line, LineAmounts::Rule::SalesScreen);
}

void Tdm::hizlisatisBeforePost(Dataset& line)
{
    LineAmounts::apply(line, LineAmounts::Rule::QuickSale);
}

Dataset* Tdm::dataset(const QString& name) const
{
    // Linear scan that returns the first case-insensitive match, so dataset("CARIQUERY") returns
    // &cariquery; any name not registered returns nullptr.
    for (Dataset* ds : all_)
        if (ds->name().compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

bool Tdm::connectMysql(QString* error)
{
    return MysqlConnection::open(MyConnection1, myLogin, error);
}

void Tdm::disconnectMysql()
{
    MysqlConnection::close(MyConnection1);
}

bool Tdm::mysqlConnected() const
{
    // contains() comes first so a name never added reads false; the false argument checks the
    // handle without trying to open it.
    return QSqlDatabase::contains(MyConnection1) && QSqlDatabase::database(MyConnection1, false).isOpen();
}

QSqlDatabase Tdm::connection() const
{
    // Hands back the handle without opening it, so it may be closed or invalid before connectMysql
    // succeeds.
    return QSqlDatabase::database(MyConnection1, false);
}
