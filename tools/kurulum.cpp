// Creates the demo company on first use, through the very installation the installation form runs:
//   pelmora-kurulum --server host:port --root-user root [--root-password-stdin] [--join-existing]
//                   [--program-dir DIR]
// The administrator's password is never an argument, which every user of the machine could read for
// the whole run: it is the first line of standard input with --root-password-stdin, else the
// environment variable PELMORA_ROOT_PASSWORD, else empty.
// Nothing happens when the company list already has a row. A DEMO database that exists on the server
// is only registered again; with --join-existing (a shop's server that other workstations use) this
// workstation joins it with the administrator's login, as the installation form's page for a further
// workstation does, so the database user's password the others hold stays as it is. With
// --join-existing a company list made for another server is refused rather than used. Either way the workstation file gets the program's version when it has
// none, so the first start of an installed folder is not taken for an upgrade.
//   pelmora-kurulum --write-version [--program-dir DIR]
// only writes the program's version into the workstation file: the build lays out its folder so.
#include "app/installation.h"
#include "app/workstationsettings.h"
#include "platform/programfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <cstdio>

namespace {
void print(FILE* to, const QString& text)
{
    std::fprintf(to, "%s\n", qPrintable(text));
    std::fflush(to);
}

// The first line of standard input, without its line end.
QString passwordLine()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pelmora demo company set-up"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Database server, host:port."),
                                    QStringLiteral("host:port"));
    const QCommandLineOption rootUser(QStringLiteral("root-user"), QStringLiteral("Server administrator."),
                                      QStringLiteral("user"), QStringLiteral("root"));
    const QCommandLineOption passwordFromStdin(
        QStringLiteral("root-password-stdin"),
        QStringLiteral("Read the administrator password from the first line of standard input (otherwise "
                       "PELMORA_ROOT_PASSWORD, otherwise empty)."));
    const QCommandLineOption programDir(QStringLiteral("program-dir"),
                                        QStringLiteral("Program folder (default: this executable's folder)."),
                                        QStringLiteral("dir"));
    const QCommandLineOption writeVersion(QStringLiteral("write-version"),
                                          QStringLiteral("Only write the program's version into pelmora.ini."));
    const QCommandLineOption joinExisting(
        QStringLiteral("join-existing"),
        QStringLiteral("The server is shared: join an existing DEMO database with the administrator's login."));
    parser.addOptions({server, rootUser, passwordFromStdin, joinExisting, programDir, writeVersion});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty() || parser.isSet(server) == parser.isSet(writeVersion)) {
        print(stderr, parser.helpText());
        return 2;
    }
    if (parser.isSet(programDir))
        ProgramFolder::setForTests(parser.value(programDir));

    WorkstationSettings workstation;
    if (parser.isSet(writeVersion)) {
        if (workstation.writeVersion())
            return 0;
        print(stderr, workstation.lastError());
        return 1;
    }
    if (!workstation.addVersionWhenAbsent())   // the installation below reports an unwritable file itself
        print(stderr, workstation.lastError());

    Installation installation({
        [](const QString& line) { print(stdout, line); },
        [](const QString& text, const QString& caption, bool isError) {
            print(isError ? stderr : stdout, caption.isEmpty() ? text : caption + ": " + text);
        },
    });
    const std::optional<int> companies = installation.companyCount();
    if (!companies)
        return 1;
    if (*companies > 0) {
        const QString kayitli = workstation.read(QStringLiteral("Baglanti"), QStringLiteral("ip")).trimmed();
        if (parser.isSet(joinExisting) && kayitli != parser.value(server).trimmed()) {
            print(stderr, QStringLiteral("Bu iş istasyonunun şirket listesi başka bir sunucu (%1) için kurulmuş. Dükkânın sunucusu "
                                         "için ayrı bir program klasörü (PELMORA_HOME) kullanınız.")
                              .arg(kayitli));
            return 1;
        }
        print(stdout, QStringLiteral("Şirket listesinde kayıt var; demo şirketi kurulmadı."));
        return 0;
    }

    InstallationInput demo;
    demo.server = parser.value(server);
    demo.rootUser = parser.value(rootUser);
    demo.rootPassword = parser.isSet(passwordFromStdin) ? passwordLine() : qEnvironmentVariable("PELMORA_ROOT_PASSWORD");
    demo.templatePath = ProgramFolder::file(QStringLiteral("yedekler/tervandelyazilimvt.sql"));
    demo.companyCode = QStringLiteral("DEMO");
    demo.period = QString::number(QDate::currentDate().year());
    demo.dbUser = QStringLiteral("pelmora_demo");
    demo.dbPassword = Installation::randomPassword();
    demo.companyName = QStringLiteral("Demo Şirketi");

    const std::optional<bool> exists = installation.databaseExists(demo);
    if (!exists)
        return 1;
    if (*exists && parser.isSet(joinExisting)) {
        WorkstationInput katil;
        katil.server = demo.server;
        katil.database = Installation::databaseName(demo.companyCode, demo.period);
        katil.rootUser = demo.rootUser;
        katil.rootPassword = demo.rootPassword;
        katil.companyName = demo.companyName;
        katil.period = demo.period;
        print(stdout, QStringLiteral("%1 veritabanı sunucuda var; bu iş istasyonu ona bağlanıyor.").arg(katil.database));
        return installation.connectWorkstation(katil) ? 0 : 1;
    }
    if (*exists) {
        print(stdout, QStringLiteral("%1 veritabanı sunucuda var; yeniden kaydediliyor.")
                          .arg(Installation::databaseName(demo.companyCode, demo.period)));
        return installation.registerExisting(demo) ? 0 : 1;
    }
    print(stdout, QStringLiteral("Demo şirketi kuruluyor: %1")
                      .arg(Installation::databaseName(demo.companyCode, demo.period)));
    return installation.install(demo) == Installation::Result::Installed ? 0 : 1;
}
