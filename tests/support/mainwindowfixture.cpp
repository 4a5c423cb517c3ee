#include "tests/support/mainwindowfixture.h"

#include "app/tdm.h"
#include "platform/programfolder.h"
#include "tests/support/fakehttpserver.h"

MainWindowFixture::MainWindowFixture(const QString& tag)
{
    ProgramFolder::setForTests(dir_.path());
    db_ = std::make_unique<TestDb>(tag);
    if (!db_->ok()) {
        error_ = db_->error();
        return;
    }
    dm_ = std::make_unique<Tdm>();
    dm = dm_.get();
    dm->myLogin = db_->rootLogin();
    QString error;
    if (!dm->connectMysql(&error))
        error_ = QStringLiteral("cannot connect the data module: ") + error;
}

MainWindowFixture::~MainWindowFixture()
{
    if (dm_) {
        dm_->disconnectMysql();
        if (dm == dm_.get())
            dm = nullptr;
    }
    dm_.reset();
    db_.reset();
    ProgramFolder::setForTests(QString());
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
    window->setProperty("kullaniciid", kullaniciid);
    window->show();
    return window;
}
