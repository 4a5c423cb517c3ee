/*
 * Prepares a temporary program folder as a workstation for start-up tests, and runs the start-up
 * with its modal forms answered by code. TestWorkstation points ProgramFolder at its folder once;
 * reset() rebuilds the company list and pelmora.ini, and addCompany() appends rows to that list.
 * StartupRun::run() hooks program end and modal forms, creates a data module whose creation runs
 * the start-up, and records what was shown.
 */
#include "tests/support/workstation.h"

#include "tests/support/fakehttpserver.h"

#include "app/companylist.h"
#include "app/kulgiris.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/programfolder.h"
#include "platform/sqliteopener.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>
#include <stdexcept>

TestWorkstation::TestWorkstation()
{
    ProgramFolder::setForTests(dir_.path());
}

QString TestWorkstation::file(const QString& name) const
{
    return dir_.filePath(name);
}

void TestWorkstation::reset(const QString& server)
{
    // The company list's SQLite connection is closed, so its file can be removed.
    SqliteOpener::close(Tdm::sirketconn);
    // A test may have left a folder in a file's place.
    for (const QString& path : {CompanyList::path(), file(QStringLiteral("pelmora.ini"))}) {
        QFile::remove(path);
        // Both removals are tried on each path: one clears a file, the other a folder in its
        // place.
        QDir(path).removeRecursively();
    }
    QString error;
    // A list that cannot be created throws and ends the test.
    if (!CompanyList::create(CompanyList::path(), &error))
        throw std::runtime_error(error.toStdString());
    ini().writeString(QStringLiteral("Baglanti"), QStringLiteral("ip"), server);
    // A main window shown by these tests starts quietly: its schema is current and the outside hosts,
    // which it asks, refuse at once.
    ini().writeString(QStringLiteral("Program"), QStringLiteral("versiyon"), QStringLiteral("1.26"));
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort());
    ini().writeString(QStringLiteral("Servisler"), QStringLiteral("kurlar"), nowhere);
    ini().writeString(QStringLiteral("Servisler"), QStringLiteral("guncelleme"), nowhere);
}

void TestWorkstation::addCompany(const QString& firma, const QString& donem, const QVariant& vtadi,
                                 const QVariant& kulAdi, const QVariant& sifre)
{
    const QString conn = QStringLiteral("test_companylist");
    {
        QString error;
        if (!CompanyList::open(conn, &error))
            throw std::runtime_error(error.toStdString());
        QSqlQuery q(QSqlDatabase::database(conn, false));
        q.prepare(QStringLiteral("insert into sirket (firma,donem,vtadi,kul_adi,sifre) values (?,?,?,?,?)"));
        // Values are bound in the order of the column list; vtadi, kulAdi and sifre come in as
        // QVariants and may be null.
        for (const QVariant& v : {QVariant(firma), QVariant(donem), vtadi, kulAdi, sifre})
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    SqliteOpener::close(conn);
    QSqlDatabase::removeDatabase(conn);
}

IniFile TestWorkstation::ini() const
{
    return IniFile(file(QStringLiteral("pelmora.ini")));
}

void StartupRun::run()
{
    ProgramEnd::reset();
    // Each end request only increments ends, so the run goes on past it.
    ProgramEnd::setHandler([this] { ++ends; });
    Dialogs::setModalHandler([this](QDialog& form) {
        formsShown << form.objectName();
        if (auto* kulgiris = qobject_cast<Tkulgiris*>(&form)) {
            // The login form is left to the test's callback, and its result is what the start-up
            // sees; without a callback the form's result is returned untouched.
            if (login)
                login(*kulgiris);
            return kulgiris->result();
        }
        if (form.objectName() == QLatin1String("Tanaekranform")) {
            mainWindowUsers << form.property("kullaniciid").toInt();
            form.done(QDialog::Rejected);   // closing would ask the exit question
        }
        // Every other modal form is rejected.
        return int(QDialog::Rejected);
    });
    const auto module = std::make_unique<Tdm>();
    // The module lives only for this call; dm points at it before DataModuleCreate() runs the
    // start-up.
    dm = module.get();
    dm->DataModuleCreate();
    // The handler is cleared afterwards, so later modal forms are no longer driven by this run.
    Dialogs::setModalHandler({});
}
