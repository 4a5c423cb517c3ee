/*
 * Prepares what the main window needs: a temporary program folder, a TestDb made from the template
 * under the given tag, and a data module logged in with the database's root login and published
 * through the global dm pointer. Each failure stores a message in error_ and stops, so check ok()
 * before use. In shared use the rows are kept once. reset() then drops the module, empties the
 * folder, restores the rows and connects again, in that order.
 */
#include "tests/support/mainwindowfixture.h"

#include "app/tdm.h"
#include "platform/programfolder.h"
#include "platform/screenfit.h"
#include "tests/support/fakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

MainWindowFixture::MainWindowFixture(const QString& tag, Use use)
{
    ProgramFolder::setForTests(dir_.path());
    db_ = std::make_unique<TestDb>(tag);
    if (!db_->ok()) {
        error_ = db_->error();
        return;
    }
    try {
        // Only shared use keeps the rows, because restoreRows() in reset() needs what is kept
        // here.
        if (use == Use::SharedByCases)
            db_->snapshotRows();
    } catch (const std::exception& e) {
        error_ = QStringLiteral("cannot keep the template's rows: ") + QString::fromUtf8(e.what());
        return;
    }
    connectDataModule();
}

MainWindowFixture::~MainWindowFixture()
{
    // The module disconnects before its database goes, and the folder override is cleared last.
    dropDataModule();
    db_.reset();
    ProgramFolder::setForTests(QString());
}

bool MainWindowFixture::connectDataModule()
{
    dm_ = std::make_unique<Tdm>();
    dm = dm_.get();
    dm->myLogin = db_->rootLogin();
    QString error;
    if (!dm->connectMysql(&error))
        error_ = QStringLiteral("cannot connect the data module: ") + error;
    return error_.isEmpty();
}

void MainWindowFixture::dropDataModule()
{
    if (dm_) {
        dm_->disconnectMysql();
        // The global is cleared only if it still points at this module, so a pointer set elsewhere
        // is left alone.
        if (dm == dm_.get())
            dm = nullptr;
    }
    dm_.reset();
}

bool MainWindowFixture::reset()
{
    if (!ok())
        return false;
    // Dropping the module first closes its connection before the rows are restored.
    dropDataModule();
    const QDir folder(dir_.path());
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Real directories are removed with their contents. Files and symbolic links, even links
        // to directories, are removed as single entries, so nothing outside the folder is touched.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                  : QFile::remove(entry.filePath());
        if (!removed) {
            error_ = QStringLiteral("cannot empty the program folder: ") + entry.filePath();
            return false;
        }
    }
    try {
        db_->restoreRows();
    } catch (const std::exception& e) {
        error_ = QStringLiteral("cannot put the rows back: ") + QString::fromUtf8(e.what());
        return false;
    }
    return connectDataModule();
}

QString MainWindowFixture::file(const QString& name) const
{
    return dir_.filePath(name);
}

IniFile MainWindowFixture::ini() const
{
    return IniFile(file(QStringLiteral("pelmora.ini")));
}

void MainWindowFixture::quiet()
{
    ini().writeString(QStringLiteral("Program"), QStringLiteral("versiyon"), QStringLiteral("1.26"));
    // A port freed a moment ago makes each service call fail at once instead of waiting for a
    // timeout.
    pointServicesAt(QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()));
}

void MainWindowFixture::pointServicesAt(const QString& baseUrl)
{
    ini().writeString(QStringLiteral("Servisler"), QStringLiteral("kurlar"), baseUrl);
    ini().writeString(QStringLiteral("Servisler"), QStringLiteral("guncelleme"), baseUrl);
    ini().writeString(QStringLiteral("Servisler"), QStringLiteral("destek"), baseUrl);
}

int MainWindowFixture::adminId()
{
    return db_->scalar(QStringLiteral("select id from kullanicilar where kulad='admin'")).toInt();
}

int MainWindowFixture::addUser(const QString& adsoyad, const QVariant& yetki, const QVariant& paragorme,
                               const QVariant& yetkiler)
{
    db_->exec(QStringLiteral("insert into kullanicilar (adsoyad, kulad, sifre, aktif, yetki, paragorme, yetkiler) "
                             "values (:ad, :kulad, 'x', 1, :yetki, :paragorme, :yetkiler)"),
              {{QStringLiteral("ad"), adsoyad}, {QStringLiteral("kulad"), adsoyad}, {QStringLiteral("yetki"), yetki},
               {QStringLiteral("paragorme"), paragorme}, {QStringLiteral("yetkiler"), yetkiler}});
    return db_->scalar(QStringLiteral("select max(id) from kullanicilar")).toInt();
}

std::unique_ptr<Tanaekranform> MainWindowFixture::start(int kullaniciid)
{
    auto window = std::make_unique<Tanaekranform>();
    // Set before show(), so the start-up that showing runs already sees the user.
    window->setProperty("kullaniciid", kullaniciid);
    ScreenFit::fit(*window);   // as the registry's opening does
    window->show();
    return window;
}
