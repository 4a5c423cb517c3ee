#pragma once

#include "platform/dataset.h"
#include "platform/mysqlconnection.h"

#include <QObject>
#include <QString>
#include <vector>

// The shared data module: the MySQL connection, the company-list connection and every named
// dataset with its designed SQL, updating table and before-post rule. Every form reads and writes
// the database through these datasets.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;

    // The whole run of the program: settings, company list, per-user key, connection, login form
    // (modal), main window (modal, from the login). Called by main() after construction.
    void DataModuleCreate();

    // --- MyConnection1: the company database ---
    static const QString MyConnection1;
    MysqlLogin myLogin;   // design values until start-up sets the server and the chosen company
    bool connectMysql(QString* error = nullptr);
    void disconnectMysql();
    bool mysqlConnected() const;
    QSqlDatabase connection() const;

    // --- sirketconn: the company list ---
    static const QString sirketconn;

    // Every dataset by its documented name, whatever the letter case; nullptr when unknown.
    Dataset* dataset(const QString& name) const;
    const std::vector<Dataset*>& datasets() const { return all_; }

    // Before-post rules of the invoice line grids.
    void satisqueryBeforePost(Dataset& line);
    void hizlisatisBeforePost(Dataset& line);

    // MySQL datasets, in the data module's order.
    Dataset usertable{QStringLiteral("usertable")};
    Dataset kullanicitable{QStringLiteral("kullanicitable")};
    Dataset gsmtemizle{QStringLiteral("gsmtemizle")};
    Dataset dovizquery{QStringLiteral("dovizquery")};
    Dataset hatirlatmaquery{QStringLiteral("hatirlatmaquery")};
    Dataset ayarlarquery{QStringLiteral("ayarlarquery")};
    Dataset SQLKAYDET{QStringLiteral("SQLKAYDET")};
    Dataset sqlcalistir{QStringLiteral("sqlcalistir")};
    Dataset islemquery{QStringLiteral("islemquery")};
    Dataset yuruyenbakiyequery{QStringLiteral("yuruyenbakiyequery")};
    Dataset raporsql{QStringLiteral("raporsql")};
    Dataset anacarihareket{QStringLiteral("anacarihareket")};
    Dataset anacariquery{QStringLiteral("anacariquery")};
    Dataset carihareketquery{QStringLiteral("carihareketquery")};
    Dataset cariquery{QStringLiteral("cariquery")};
    Dataset stokquery{QStringLiteral("stokquery")};
    Dataset stokhareketquery{QStringLiteral("stokhareketquery")};
    Dataset grupquery{QStringLiteral("grupquery")};
    Dataset Birimquery{QStringLiteral("Birimquery")};
    Dataset kategoriquery{QStringLiteral("kategoriquery")};
    Dataset markaquery{QStringLiteral("markaquery")};
    Dataset depoquery{QStringLiteral("depoquery")};
    Dataset kasaquery{QStringLiteral("kasaquery")};
    Dataset kasalarquery{QStringLiteral("kasalarquery")};
    Dataset bankalarquery{QStringLiteral("bankalarquery")};
    Dataset bankahareketquery{QStringLiteral("bankahareketquery")};
    Dataset ggturquery{QStringLiteral("ggturquery")};
    Dataset grafikquery{QStringLiteral("grafikquery")};
    Dataset satisquery{QStringLiteral("satisquery")};
    Dataset hizlisatis{QStringLiteral("hizlisatis")};
    Dataset faturaquery{QStringLiteral("faturaquery")};
    Dataset faturadetayquery{QStringLiteral("faturadetayquery")};
    Dataset carigrupquery{QStringLiteral("carigrupquery")};
    Dataset rootgruplarquery{QStringLiteral("rootgruplarquery")};
    Dataset anacariuhtquery{QStringLiteral("anacariuhtquery")};
    Dataset uhtakipquery{QStringLiteral("uhtakipquery")};
    Dataset stokbirimlerquery{QStringLiteral("stokbirimlerquery")};
    Dataset stokfiyatlarquery{QStringLiteral("stokfiyatlarquery")};
    Dataset Dosyalarquery{QStringLiteral("Dosyalarquery")};
    Dataset hastaquery{QStringLiteral("hastaquery")};
    Dataset Uygulamatakipquery{QStringLiteral("Uygulamatakipquery")};
    Dataset ceksenetquery{QStringLiteral("ceksenetquery")};
    Dataset taksitquery{QStringLiteral("taksitquery")};
    Dataset taksitlerquery{QStringLiteral("taksitlerquery")};
    Dataset anacaritaksitquery{QStringLiteral("anacaritaksitquery")};
    Dataset anacaritaksitlerquery{QStringLiteral("anacaritaksitlerquery")};
    Dataset mailsmsquery{QStringLiteral("mailsmsquery")};
    Dataset cihazislemlerquery{QStringLiteral("cihazislemlerquery")};
    Dataset cihazturleriquery{QStringLiteral("cihazturleriquery")};
    Dataset tservisquery{QStringLiteral("tservisquery")};
    Dataset bilgilendirmequery{QStringLiteral("bilgilendirmequery")};
    Dataset hizliislemquery{QStringLiteral("hizliislemquery")};
    Dataset hcari{QStringLiteral("hcari")};
    Dataset Stokkarzararquery{QStringLiteral("Stokkarzararquery")};
    Dataset Stoketiketquery{QStringLiteral("Stoketiketquery")};
    Dataset stoksayimquery{QStringLiteral("stoksayimquery")};

    // The company list, over sirketconn.
    Dataset sirketlerquery{QStringLiteral("sirketlerquery")};

private:
    void design(Dataset& ds, const QString& table, const QString& sql);
    void designRules();

    std::vector<Dataset*> all_;
};

// The one data module of the program (`dm`), created by main() before anything else.
extern Tdm* dm;
