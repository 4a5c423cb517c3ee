#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the server page of the installation form holds.
struct InstallationInput {
    QString server;         // "Veritabanı Adresi": "host" or "host:port"
    QString rootUser;
    QString rootPassword;
    QString templatePath;   // the script replayed into the new database
    QString companyCode;    // as typed; folded before use
    QString period;         // "2018"
    QString dbUser;
    QString dbPassword;
    QString companyName;
    QString contact;
};

// What the further-workstation page holds (the period comes from the server page).
struct WorkstationInput {
    QString server;
    QString database;
    QString rootUser;
    QString rootPassword;
    QString companyName;
    QString contact;
    QString period;
};

// The work of the installation form, without its widgets: creating a company database with its user,
// recording it in the company list, the workstation file and the per-user key, and filling it from
// the template; or connecting a further workstation to a database that exists. Progress lines and
// messages go through the notifier (by default to nowhere and to the dialog layer).
class Installation {
public:
    enum class Result { Refused, Failed, Installed };

    struct Notifier {
        std::function<void(const QString& line)> progress;
        std::function<void(const QString& text, const QString& caption, bool isError)> message;
    };

    Installation();
    explicit Installation(Notifier notifier);
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // "Veritabanı Kurulumuna Başla". Refused: a check failed and nothing was written. Failed: the
    // server's message was shown; what the server got is undone, the workstation values stay.
    Result install(const InstallationInput& in);
    // "Bağlantı Kur". When the server refuses, the program ends.
    bool connectWorkstation(const WorkstationInput& in);
    // Records a company whose database already exists on the server (the template is not replayed):
    // the per-user key, the workstation file, the database user with a new password, the list row.
    bool registerExisting(const InstallationInput& in);

    // Rows in the company list; nothing when it cannot be opened (the message was shown).
    std::optional<int> companyCount();
    // Whether the database of `in` exists; nothing when the root login fails (the message was shown).
    std::optional<bool> databaseExists(const InstallationInput& in);

    static QString foldCompanyCode(const QString& code);   // "Şirket" → "Sirket"
    static QString databaseName(const QString& companyCode, const QString& period);   // "Cicek_2018"
    static QString randomPassword();                        // eight letters a-z A-Z
    static QString md5Hex(const QString& text);             // 32 lower-case hexadecimal digits
    static bool isIdentifier(const QString& name);          // [A-Za-z0-9_], 1 to 59 characters

private:
    struct Failure {
        QString text;
        QString caption;
    };
    struct Created {
        bool database = false;
        QStringList userHosts;
        qlonglong sirketId = -1;
    };

    bool checkBeforeWriting(const InstallationInput& in, bool databaseMustExist);
    bool writeWorkstationValues(const InstallationInput& in);
    void connectRoot(const QString& database, const InstallationInput& in);
    void exec(const QString& sql);
    bool serverHas(const QString& sql, const QString& name);
    void createUser(const InstallationInput& in, const QString& host, bool renew);
    qlonglong insertSirket(const QString& firma, const QString& yetkili, const QString& sirketkodu,
                           const QString& donem, const QString& vtadi, const QString& kulAdi, const QString& sifre);
    QString undo(const InstallationInput& in, const Created& created);
    bool openCompanyList();
    QString passwordLiteral(const QString& password) const;

    void progress(const QString& line);
    void message(const QString& text, const QString& caption = QString());
    void error(const QString& text, const QString& caption = QStringLiteral("Hata !"));

    Notifier notifier_;
    QString mysqlConn_;   // the form's own MyConnection1
    QString listConn_;    // its handle on the company list
};
