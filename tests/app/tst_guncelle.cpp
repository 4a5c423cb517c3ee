/*
 * Tests the main window's program update check against a FakeHttpServer that serves an XML feed of
 * versions and the archive downloads. init builds a fresh MainWindowFixture, silences it, replaces
 * the program-end handler with an empty one and points the fixture's services at the server. Each
 * test then publishes a feed, writes the guncelleklasor setting if it needs one, and only then
 * calls start(), because the window is built from both. Tests press programiGuncelleButton and
 * check either the up-to-date box, or the floating guncellemePaneli and what its indirButton
 * writes to disk and reports. cleanup drops the window before the server and the fixture it uses.
 */
#include "app/anaekranform.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/mainwindowfixture.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
const QString UpToDate = QStringLiteral("Kullanılan versiyon güncel versiyon olarak algılanmıştır.");
const QString Downloaded = QStringLiteral("Dosya Başarı ile Yüklenmiştir.");

// Finds a child by object name; a missing control aborts the run through qFatal instead of
// returning null.
template <typename T>
T* control(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Only the texts of the recorded boxes, in order, so comparing the whole list also proves that no
// other box appeared.
QStringList texts()
{
    QStringList list;
    for (const Dialogs::Shown& s : Dialogs::shown())
        list << s.text;
    return list;
}

QStringList archivesIn(const QString& folder)
{
    // Lists only .rar files lying directly in the folder; subfolders are not searched.
    return QDir(folder).entryList({QStringLiteral("*.rar")}, QDir::Files);
}

// A fixed seven-byte prefix followed by 200000 bytes cycling through 0..252, 200007 bytes in all.
// That total is the value the progress bar must end at.
QByteArray archive()
{
    QByteArray data("Rar!\x1a\x07\x00", 7);
    for (int i = 0; i < 200000; ++i)
        data += char(i % 253);
    return data;
}
}

class GuncelleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
    }

    void init()
    {
        Dialogs::reset();
        ProgramEnd::reset();
        ProgramEnd::setHandler([] {});
        fx_ = std::make_unique<MainWindowFixture>(QStringLiteral("guncelle"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        fx_->quiet();
        server_ = std::make_unique<FakeHttpServer>();
        fx_->pointServicesAt(server_->baseUrl());
    }

    void cleanup()
    {
        window_.reset();
        server_.reset();
        fx_.reset();
    }

    void upToDate_data()
    {
        QTest::addColumn<QStringList>("versions");   // empty: the feed was not read
        // Going by the row names, the last feed entry is the one compared: 1.26 counts as the
        // running version, and 1.100 reads as the number 1.1, which is below it.
        QTest::newRow("same version") << QStringList{"1.30", "1.26"};
        QTest::newRow("1.100 reads as older") << QStringList{"1.100"};
        // An empty list publishes nothing for the feed path, and the check must still end in the
        // same up-to-date box.
        QTest::newRow("feed not read") << QStringList();
    }

    void upToDate()
    {
        QFETCH(QStringList, versions);
        if (!versions.isEmpty())
            publish(versions);
        start();
        QTest::mouseClick(control<QToolButton>(*window_, "programiGuncelleButton"), Qt::LeftButton);
        QCOMPARE(texts(), QStringList{UpToDate});
        QVERIFY(!control<QFrame>(*window_, "guncellemePaneli")->isVisible());
    }

    void newerVersionPopsThePanel_data()
    {
        // "-" means the setting is left unwritten, which is a different case from writing a
        // folder.
        QTest::addColumn<QString>("folder");   // "-" absent
        QTest::newRow("update folder absent") << "-";
        QTest::newRow("update folder set") << "/srv/pelmora/guncel";
    }

    // The panel floats over the window, shows the folder as the settings name it, and closes again.
    void newerVersionPopsThePanel()
    {
        QFETCH(QString, folder);
        if (folder != QLatin1String("-"))
            fx_->ini().writeString(QStringLiteral("Program"), QStringLiteral("guncelleklasor"), folder);
        publish({QStringLiteral("1.27")});
        start();
        // start() already runs the check once and records its warning; clearing the record leaves
        // only what the button press shows.
        QCOMPARE(texts().size(), 1);   // the update check's warning at start
        Dialogs::clearShown();

        QTest::mouseClick(control<QToolButton>(*window_, "programiGuncelleButton"), Qt::LeftButton);

        QVERIFY(Dialogs::shown().isEmpty());
        auto* panel = control<QFrame>(*window_, "guncellemePaneli");
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->parentWidget(), window_.get());
        // An index of -1 means the panel is a direct child placed by hand, not an item of the
        // window's layout.
        QCOMPARE(window_->layout()->indexOf(panel), -1);   // floats over the window, not in its layout
        // QTRY_COMPARE polls the event loop, so the panel may reach 500x250 only after later
        // events.
        QTRY_COMPARE(panel->size(), QSize(500, 250));
        // Allows up to two pixels of rounding between the panel's centre and the window's centre.
        QVERIFY2((panel->geometry().center() - window_->rect().center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 in %3x%4").arg(panel->x()).arg(panel->y()).arg(window_->width()).arg(window_->height())));
        QCOMPARE(control<QLabel>(*panel, "guncellemeBaslikLabel")->text(), QStringLiteral("Versiyon Güncelleme"));
        QCOMPARE(control<QLabel>(*panel, "guncellemeGerekliLabel")->text(), QStringLiteral("Güncelleme Gerekli"));
        QCOMPARE(control<QLabel>(*panel, "guncellemeMetinLabel")->text(),
                 QStringLiteral("Lütfen Yeni Versiyon Güncellemesi\nYapınız"));
        QCOMPARE(control<QLineEdit>(*panel, "guncelleKlasorEdit")->text(),
                 folder == QLatin1String("-") ? QString() : folder);

        // Pressing klasorSecButton records no box. vazgecButton then hides the panel, and the loop
        // over the server's requests shows that no archive was requested.
        QTest::mouseClick(control<QPushButton>(*panel, "klasorSecButton"), Qt::LeftButton);
        QVERIFY(Dialogs::shown().isEmpty());
        QTest::mouseClick(control<QPushButton>(*panel, "vazgecButton"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        for (const FakeHttpServer::Request& r : server_->requests())
            QVERIFY2(!r.path.startsWith("/indir/"), r.path.constData());   // nothing downloaded
    }

    void downloadIntoTheUpdateFolder_data()
    {
        QTest::addColumn<QString>("setting");   // "-" absent; else a folder under the program folder
        QTest::newRow("absent: the program folder") << "-";
        QTest::newRow("empty: the program folder") << "";
        QTest::newRow("a folder of its own") << "guncel";
    }

    // The newest entry's archive lands whole as pelmora<number>.rar; the bar follows the download.
    void downloadIntoTheUpdateFolder()
    {
        QFETCH(QString, setting);
        // For an absent or empty setting the archive is expected in the program folder itself;
        // otherwise in the named folder under it. The setting written is the full path, or the
        // empty string as it is.
        const QString folder = setting.isEmpty() || setting == QLatin1String("-") ? fx_->file(QString()) : fx_->file(setting);
        if (setting != QLatin1String("-"))
            fx_->ini().writeString(QStringLiteral("Program"), QStringLiteral("guncelleklasor"),
                                   setting.isEmpty() ? setting : folder);
        // 1.30 is listed first and 1.27 last. Only 1.27 gets the real archive and 1.30 gets a
        // different body, so a download of the wrong entry fails the byte comparison.
        publish({QStringLiteral("1.30"), QStringLiteral("1.27")});
        const QByteArray rar = archive();
        server_->setReply("/indir/pelmora1.27.rar", {200, rar, "application/octet-stream", 0});
        server_->setReply("/indir/pelmora1.30.rar", {200, "wrong one", "application/octet-stream", 0});
        start();
        Dialogs::clearShown();
        QTest::mouseClick(control<QToolButton>(*window_, "programiGuncelleButton"), Qt::LeftButton);
        auto* panel = control<QFrame>(*window_, "guncellemePaneli");
        QTRY_COMPARE(panel->size(), QSize(500, 250));   // opened

        QTest::mouseClick(control<QPushButton>(*panel, "indirButton"), Qt::LeftButton);

        QCOMPARE(texts(), QStringList{Downloaded});
        const QStringList files = archivesIn(folder);
        QCOMPARE(files.size(), 1);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^pelmora(\\d{1,4})\\.rar$")).match(files.first());
        // The file name is pelmora followed by a number of one to four digits, at most 9998, and
        // not the version text with its dot.
        QVERIFY2(m.hasMatch() && m.captured(1).toInt() <= 9998, qPrintable(files.first()));
        QFile f(QDir(folder).filePath(files.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), rar);
        auto* bar = control<QProgressBar>(*panel, "indirmeBar");
        // The bar's maximum and value both equal the archive size, 200007, so the bar followed the
        // whole download.
        QCOMPARE(bar->maximum(), int(rar.size()));
        QCOMPARE(bar->value(), int(rar.size()));
        // The last request is the 1.27 archive of the last feed entry, not the 1.30 one.
        QCOMPARE(server_->requests().last().path, QByteArray("/indir/pelmora1.27.rar"));
    }

    void failedDownload_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("archive not found") << "404";
        QTest::newRow("host gone") << "refused";
        QTest::newRow("update folder missing") << "folder";
    }

    // The default error box, no success message and no file.
    void failedDownload()
    {
        QFETCH(QString, how);
        // In the "refused" row the archive link points at the local port given by closedLocalPort,
        // while the feed itself is still served by the fake server.
        const QString host = how == QLatin1String("refused") ? QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort())
                                                             : server_->baseUrl();
        publish({QStringLiteral("1.27")}, host);
        // Only the "404" row answers 404. The other rows get 200 with a short body, so their
        // failure has to come from the host or the folder.
        server_->setReply("/indir/pelmora1.27.rar", {how == QLatin1String("404") ? 404 : 200, "RAR", "application/octet-stream", 0});
        if (how == QLatin1String("folder"))
            fx_->ini().writeString(QStringLiteral("Program"), QStringLiteral("guncelleklasor"), fx_->file(QStringLiteral("yok")));
        start();
        // The start creates the update folder; one removed afterwards is what the download meets.
        if (how == QLatin1String("folder"))
            QVERIFY(QDir(fx_->file(QStringLiteral("yok"))).removeRecursively());
        Dialogs::clearShown();
        QTest::mouseClick(control<QToolButton>(*window_, "programiGuncelleButton"), Qt::LeftButton);
        auto* panel = control<QFrame>(*window_, "guncellemePaneli");
        QTRY_COMPARE(panel->size(), QSize(500, 250));
        QTest::mouseClick(control<QPushButton>(*panel, "indirButton"), Qt::LeftButton);

        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        // For every row, no .rar file is left in the program folder.
        QVERIFY(archivesIn(fx_->file(QString())).isEmpty());
    }

private:
    // The update feed with an archive link per version on `host` (the fake server by default).
    void publish(const QStringList& versions, const QString& host = QString())
    {
        // An empty host falls back to the fake server's base URL for the archive links.
        const QString base = host.isEmpty() ? server_->baseUrl() : host;
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><guncellemeler>";
        // Each version becomes one surum entry, kept in the given order, which matters because the
        // last entry is the one acted on.
        for (const QString& v : versions)
            xml += "<surum><versiyon>" + v.toUtf8() + "</versiyon><link>" + base.toUtf8() + "/indir/pelmora" + v.toUtf8()
                + ".rar</link></surum>";
        server_->setReply("/vidadiz/pelmora.xml", {200, xml + "</guncellemeler>", "text/xml", 0});
    }

    void start()
    {
        // Logs in as the fixture's admin. The window is kept in window_ so that cleanup can
        // destroy it before the server.
        window_ = fx_->start(fx_->adminId());
    }

    std::unique_ptr<MainWindowFixture> fx_;
    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<Tanaekranform> window_;
};

QTEST_MAIN(GuncelleTest)
#include "tst_guncelle.moc"
