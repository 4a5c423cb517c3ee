/*
 * Drives the customer card form's side tabs against a live company fixture database. Dialogs run
 * in test mode, so pickers and input boxes are answered from a script and every box shown is
 * recorded. initTestCase builds the fixture and a main form once, and init resets dialogs, static
 * card state, the ini, the listed tables and the files folder before each test row. Each test
 * inserts rows through the fixture, opens a card with openCard, makes a page current with showPage
 * and presses buttons or navigator actions. It then reads the database and files back and compares
 * them. Data-driven tests pair a _data function with a body that QFETCHes its columns.
 */
#include "app/anaekranform.h"
#include "customers/cardtabs.h"
#include "customers/carikartform.h"
#include "customers/customerfiles.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/datasetmodel.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "tests/support/companyfixture.h"
#include "tests/support/fakesmtpserver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// User id given to the main form; mailWithTheFile expects it back as the sender in the log row.
const int Kullanici = 7;

// Today shifted by n days as ISO text, e.g. gun(3) is three days after the run date; used both to
// insert and to build expected values, so results never depend on the calendar day.
QString gun(int n)
{
    return QDate::currentDate().addDays(n).toString(Qt::ISODate);
}

// Fails with the object name unless the button is enabled and visible within the form, because a
// click on a disabled or hidden button would do nothing and the test could pass vacuously;
// QVERIFY2 returns only from this helper, so the caller carries on after marking the failure.
void press(QWidget& form, const char* button)
{
    auto* b = control<QPushButton>(form, button);
    QVERIFY2(b->isEnabled() && b->isVisibleTo(&form), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Creates or truncates the file; a failed open is reported with the path, but as QVERIFY2 returns
// only from this helper, the write is skipped and the caller continues.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

// The texts of the boxes, questions and input boxes shown, without the pickers.
QStringList said()
{
    // OpenFile and SaveFile entries are dropped, so a test that answers a picker can still expect
    // an empty list when nothing else was said.
    QStringList texts;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind != Dialogs::Kind::OpenFile && s.kind != Dialogs::Kind::SaveFile)
            texts << s.text;
    return texts;
}

// An unopenable or missing file gives an empty array, so a copy that never happened fails the
// QCOMPARE instead of aborting the run.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

// The card's side tabs on the real server: follow-up colours, files, health and application records.
class CariTabsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Created once in initTestCase with the user id and released before the fixture in
    // cleanupTestCase.
    std::unique_ptr<Tanaekranform> main_;
    QTemporaryDir disari_;   // files the user picks, outside the program folder

    CompanyFixture& c() { return *company_; }

    // Inserts a cari row with the given first name and a fixed surname plus any extra columns; the
    // two name keys overwrite the same keys in more. Returns the id from the fixture, which
    // callers use as the customer id.
    int musteri(const QString& adi, QVariantMap more = {})
    {
        more.insert(QStringLiteral("cari_adi"), adi);
        more.insert(QStringLiteral("cari_soyadi"), QStringLiteral("Yılmaz"));
        return c().insert(QStringLiteral("cari"), more);
    }

    // The caller owns the shown card; it is destroyed when the returned pointer leaves the test
    // function's scope.
    std::unique_ptr<Tcarikartform> openCard(int cariid)
    {
        auto card = std::make_unique<Tcarikartform>();
        card->cariid = cariid;
        card->show();
        return card;
    }

    // Fails with the page name when its tab is hidden, e.g. the health pages with the module off,
    // and only then makes the page current; tests call it before touching controls on that page.
    void showPage(Tcarikartform& card, const char* page)
    {
        auto* tabs = control<QTabWidget>(card, "AdvOfficePager1");
        QWidget* p = control<QWidget>(card, page);
        QVERIFY2(tabs->isTabVisible(tabs->indexOf(p)), page);
        tabs->setCurrentWidget(p);
    }

    // Writes data into the temporary folder outside the program folder and returns the full path,
    // ready to be queued with Dialogs::answerNextFile.
    QString picked(const QString& name, const QByteArray& data = "içerik")
    {
        const QString path = QDir(disari_.path()).filePath(name);
        writeFile(path, data);
        return path;
    }

private slots:
    // Test mode is switched on before any form exists so that no real dialog can block; the main
    // form is made only after the fixture reports success.
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("caritabs"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
        main_ = std::make_unique<Tanaekranform>();
        main_->kullaniciid = Kullanici;
        QVERIFY(disari_.isValid());
    }

    // Runs before every data row. Clearing the static kartmodu and dosyaklasoru keeps state from
    // an earlier card out of the next one. An empty ini restores defaults, saglikmodulu=1 makes
    // the health tabs visible unless a test turns them off, and removing the files folder gives
    // fileUpload's "made when missing" row a real missing folder.
    void init()
    {
        Dialogs::reset();
        Tcarikartform::kartmodu.clear();
        CustomerFilesTab::dosyaklasoru.clear();
        c().writeIni(QString());
        c().clear({"cari", "carihareketler", "urunhizmettakip", "caridosyalar", "hastaislemler", "uygulamatakip",
                   "bilgilendirmeler"});
        c().exec(QStringLiteral("update ayarlar set optik=0, saglikmodulu=1"));
        QDir(ProgramFolder::file(QStringLiteral("dosyalar"))).removeRecursively();
    }

    void cleanup()
    {
        // A scripted answer left over means the form asked fewer questions than the test expected;
        // this fails that test rather than leaking the answer into the next one.
        QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered");
    }

    void cleanupTestCase()
    {
        // Reverse of creation: the main form goes before the fixture it was built on.
        main_.reset();
        company_.reset();
    }

    // The follow-up grid colours a row by the days to its end date, past or future.
    void followUpColours_data()
    {
        // The rows trace the bands by distance from today, past or future alike: 0 to 3 days is
        // blue on white, 4 to 15 green on white, 16 to 30 yellow on black, 31 and more grey on
        // black. No date gives an invalid QColor, which is what value<QColor>() yields when a role
        // returns no data.
        QTest::addColumn<QVariant>("bitis");
        QTest::addColumn<QColor>("zemin");   // invalid: the grid's own colours
        QTest::addColumn<QColor>("yazi");
        const QColor mavi(0, 0, 255), yesil(0, 128, 0), sari(255, 255, 0), gri(109, 109, 109);
        const QColor beyaz(Qt::white), siyah(Qt::black);
        QTest::newRow("today") << QVariant(gun(0)) << mavi << beyaz;
        QTest::newRow("3 days on") << QVariant(gun(3)) << mavi << beyaz;
        QTest::newRow("3 days ago") << QVariant(gun(-3)) << mavi << beyaz;
        QTest::newRow("4 days on") << QVariant(gun(4)) << yesil << beyaz;
        QTest::newRow("15 days ago") << QVariant(gun(-15)) << yesil << beyaz;
        QTest::newRow("16 days on") << QVariant(gun(16)) << sari << siyah;
        QTest::newRow("30 days on") << QVariant(gun(30)) << sari << siyah;
        QTest::newRow("31 days on") << QVariant(gun(31)) << gri << siyah;
        QTest::newRow("a year ago") << QVariant(gun(-365)) << gri << siyah;
        QTest::newRow("no date") << QVariant() << QColor() << QColor();
    }
    void followUpColours()
    {
        QFETCH(QVariant, bitis);
        QFETCH(QColor, zemin);
        QFETCH(QColor, yazi);
        const int cari = musteri(QStringLiteral("Ayşe"));
        // One follow-up row with only a service name and the end date under test.
        c().insert(QStringLiteral("urunhizmettakip"), {{"cari", cari}, {"urunhizmetadi", "Bakım"}, {"bitistarih", bitis}});
        auto card = openCard(cari);
        QAbstractItemModel* m = control<DataGrid>(*card, "DBAdvGrid3")->model();
        QCOMPARE(m->rowCount(), 1);
        // Each column is checked, so the colour must cover the whole row and not only the date
        // cell.
        for (int col = 0; col < m->columnCount(); ++col) {
            QCOMPARE(m->index(0, col).data(Qt::BackgroundRole).value<QColor>(), zemin);
            QCOMPARE(m->index(0, col).data(Qt::ForegroundRole).value<QColor>(), yazi);
        }
    }

    // Text that is not a date keeps the grid's colours; a short date text counts like a date.
    void followUpColourOfText_data()
    {
        QTest::addColumn<QString>("bitis");
        QTest::addColumn<bool>("renkli");
        // An unparsable word and a non-existent day both give no colour; an empty text is refused
        // too, while today in dd.MM.yyyy form is accepted like an ISO date.
        QTest::newRow("not a date") << "yarın" << false;
        QTest::newRow("impossible day") << "31.02.2030" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("short date") << QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) << true;
    }
    void followUpColourOfText()
    {
        QFETCH(QString, bitis);
        QFETCH(bool, renkli);
        // takiprengi returns an optional; has_value alone tells whether the text counted as a
        // date.
        QCOMPARE(takiprengi(bitis).has_value(), renkli);
    }

    // Only with the health module do the health and application tabs and their two print items exist.
    void healthTabsFollowTheSetting_data()
    {
        QTest::addColumn<int>("saglik");
        QTest::newRow("module on") << 1;
        QTest::newRow("module off") << 0;
    }
    void healthTabsFollowTheSetting()
    {
        QFETCH(int, saglik);
        // The setting is changed before the card opens; the pages AdvOfficePager13 and
        // AdvOfficePage3 stay visible either way, while pages 4 and 5 and the two print actions
        // follow it.
        c().exec(QStringLiteral("update ayarlar set saglikmodulu=:s"), {{"s", saglik}});
        auto card = openCard(musteri(QStringLiteral("Ayşe")));
        auto* tabs = control<QTabWidget>(*card, "AdvOfficePager1");
        for (const char* page : {"AdvOfficePager13", "AdvOfficePage3"})
            QVERIFY(tabs->isTabVisible(tabs->indexOf(control<QWidget>(*card, page))));
        for (const char* page : {"AdvOfficePage4", "AdvOfficePage5"})
            QCOMPARE(tabs->isTabVisible(tabs->indexOf(control<QWidget>(*card, page))), saglik == 1);
        for (const char* item : {"Sozlesme1", "UygulamaTakipFormu1"})
            QCOMPARE(control<QAction>(*card, item)->isVisible(), saglik == 1);
        // Column checks need the health pages, which showPage would refuse with the module off.
        if (saglik != 1)
            return;
        // Every column the tabs show is a column of their tables.
        for (const char* page : {"AdvOfficePage3", "AdvOfficePage4", "AdvOfficePage5"})
            showPage(*card, page);
        for (const char* grid : {"DBAdvGrid3", "DBAdvGrid4", "DBAdvGrid5", "DBAdvGrid6"})
            QCOMPARE(control<DataGrid>(*card, grid)->datasetModel()->missingFields(), QStringList());
    }

    // "DOSYA YÜKLE" copies the picked file into the files folder and names it on the selected row.
    void fileUpload_data()
    {
        // In both the ini and the folder column "@" becomes the program path. The setting's
        // trailing slash does not matter because the file path is built with QDir. Quote, double
        // quote and backslash each become "_", and a clash with an existing name gets " (2)"
        // before the extension while the old file keeps its contents.
        QTest::addColumn<QString>("ini");        // "@" stands for the program folder
        QTest::addColumn<QString>("name");       // the picked file's name
        QTest::addColumn<QString>("existing");   // a file of that name already in the folder
        QTest::addColumn<QString>("folder");     // where the copy lands
        QTest::addColumn<QString>("stored");     // the row's dosya
        QTest::newRow("default folder, made when missing") << "" << "teklif.pdf" << "" << "@dosyalar" << "teklif.pdf";
        QTest::newRow("folder of the setting") << "[Program]\ndosyalar=@ozel/musteri/\n" << "rapor.txt" << ""
                                               << "@ozel/musteri" << "rapor.txt";
        QTest::newRow("quote and backslash made safe") << "" << "O'Brien \"ön\" a\\b.txt" << "" << "@dosyalar"
                                                       << "O_Brien _ön_ a_b.txt";
        QTest::newRow("same name kept beside the old one") << "" << "teklif.pdf" << "teklif.pdf" << "@dosyalar"
                                                           << "teklif (2).pdf";
    }
    void fileUpload()
    {
        QFETCH(QString, ini);
        QFETCH(QString, name);
        QFETCH(QString, existing);
        QFETCH(QString, folder);
        QFETCH(QString, stored);
        const QString program = ProgramFolder::path();
        // The ini is written before the card opens, so the folder in effect is the one the card
        // sees.
        c().writeIni(QString(ini).replace(QLatin1Char('@'), program));
        folder.replace(QLatin1Char('@'), program);
        // For the clash row, the folder and an older file of the same name are made first.
        if (!existing.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            writeFile(QDir(folder).filePath(existing), "eski");
        }
        const int cari = musteri(QStringLiteral("Ayşe"));
        // The row has a description but no dosya; the upload fills dosya on this, the only and so
        // selected row.
        const int satir = c().insert(QStringLiteral("caridosyalar"), {{"cari", cari}, {"aciklama", "Teklif"}});
        auto card = openCard(cari);
        showPage(*card, "AdvOfficePage3");
        // The picker's answer must be queued before the press, since the picker opens inside the
        // click.
        Dialogs::answerNextFile(picked(name, "yeni"));
        press(*card, "XiButton20");
        // Success shows no message box.
        QCOMPARE(said(), QStringList());
        QCOMPARE(c().scalar(QStringLiteral("select dosya from caridosyalar where id=:id"), {{"id", satir}}).toString(), stored);
        QCOMPARE(readFile(QDir(folder).filePath(stored)), QByteArray("yeni"));
        if (!existing.isEmpty())
            QCOMPARE(readFile(QDir(folder).filePath(existing)), QByteArray("eski"));
        // The first recorded dialog is the picker, and its caption is checked as the form sets it.
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Personel Resim Seçimi"));
    }

    // A customer without file rows gets no picker; a failed copy says so and leaves the row as it was.
    void fileUploadRefusals_data()
    {
        QTest::addColumn<bool>("row");
        // "blocked" writes ini dosyalar=engel/dosyalar/, a folder under a regular file, so making
        // it and the copy fail.
        QTest::addColumn<bool>("blocked");   // a file stands where the folder should be made
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no file rows") << false << false << QStringList();
        QTest::newRow("copy fails") << true << true << QStringList{QStringLiteral("Kopyalama islemi basarisiz")};
    }
    void fileUploadRefusals()
    {
        QFETCH(bool, row);
        QFETCH(bool, blocked);
        QFETCH(QStringList, shown);
        // The file engel is written in both rows, but only the blocked row points the ini at it.
        const QString engel = ProgramFolder::file(QStringLiteral("engel"));
        writeFile(engel, "dosya");
        if (blocked)
            c().writeIni(QStringLiteral("[Program]\ndosyalar=%1/dosyalar/\n").arg(engel));
        const int cari = musteri(QStringLiteral("Ayşe"));
        // satir is 0 without a row and is not read in that case.
        const int satir = row ? c().insert(QStringLiteral("caridosyalar"), {{"cari", cari}, {"dosya", "eski.pdf"}}) : 0;
        auto card = openCard(cari);
        showPage(*card, "AdvOfficePage3");
        // Without a row no answer is queued, because no picker may open.
        if (row)
            Dialogs::answerNextFile(picked(QStringLiteral("yeni.pdf")));
        press(*card, "XiButton20");
        QCOMPARE(said(), shown);
        // With no file rows the press must show nothing at all and insert no row.
        if (!row) {
            QVERIFY(Dialogs::shown().isEmpty());   // not even the picker
            QCOMPARE(c().scalar(QStringLiteral("select count(*) from caridosyalar")).toInt(), 0);
            return;
        }
        // After the failed copy the row still names the old file and Dosyalarquery is back in
        // Browse.
        QCOMPARE(c().scalar(QStringLiteral("select dosya from caridosyalar where id=:id"), {{"id", satir}}).toString(),
                 QStringLiteral("eski.pdf"));
        QCOMPARE(dm->Dosyalarquery.state(), Dataset::State::Browse);
    }

    // guvenliAd turns separators, quotes, backticks and control characters into "_" and keeps
    // letters outside ASCII, digits, dots and spaces. "..\\..\\x/y.txt" keeps its dots and becomes
    // ".._.._x_y.txt"; a bare ".." or a blank name gives an empty string.
    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Sözleşme 2024.pdf" << "Sözleşme 2024.pdf";
        QTest::newRow("separators") << "..\\..\\x/y.txt" << ".._.._x_y.txt";
        QTest::newRow("quotes") << "a'b\"c`d" << "a_b_c_d";
        QTest::newRow("control character") << QStringLiteral("a\nb") << "a_b";
        QTest::newRow("dot dot refused") << ".." << "";
        QTest::newRow("blank refused") << "  " << "";
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(CustomerFiles::guvenliAd(name), safe);
    }

    // "Mail Gönder" sends the row's file from the company's address to the customer, and logs it.
    void mailWithTheFile()
    {
        // The fake server must be listening before its port is written into the settings.
        FakeSmtpServer server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        c().exec(QStringLiteral("update ayarlar set firmaismi='Öğüt Bilişim', mailserver='127.0.0.1', smtpport=:p,"
                                " mailadresi='servis@ogut.com.tr', sifre=''"),
                 {{"p", QString::number(server.port())}});
        // ayarlarquery is closed after the settings change; whoever uses it next must open it
        // again.
        dm->ayarlarquery.close();
        const int cari = musteri(QStringLiteral("Ayşe"), {{"email", "ayse@ornek.com.tr"}});
        // The row's aciklama is the mail body and its dosya names the attachment, looked up in the
        // default dosyalar folder created next.
        c().insert(QStringLiteral("caridosyalar"), {{"cari", cari}, {"aciklama", "Teklifiniz ektedir."}, {"dosya", "teklif.txt"}});
        const QString klasor = ProgramFolder::file(QStringLiteral("dosyalar"));
        QVERIFY(QDir().mkpath(klasor));
        writeFile(QDir(klasor).filePath(QStringLiteral("teklif.txt")), "Fiyat: 1.250,00 TL");

        auto card = openCard(cari);
        showPage(*card, "AdvOfficePage3");
        // The queued input answer becomes the subject; the input box's own text is "Açıklama",
        // which is why it heads the shown list.
        Dialogs::answerNextInput(QStringLiteral("Teklif Hakkında"));
        press(*card, "XiButton22");
        // Shown in order: the input prompt, then the confirmation with the customer's address.
        QCOMPARE(shownTexts(), (QStringList{QStringLiteral("Açıklama"), QStringLiteral("E-posta gönderildi: ayse@ornek.com.tr")}));
        const QList<FakeSmtpServer::Mail> mails = server.mails();
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails[0].rcptTos, QStringList{QStringLiteral("ayse@ornek.com.tr")});
        QCOMPARE(mails[0].subject, QStringLiteral("Teklif Hakkında"));
        QCOMPARE(mails[0].body.trimmed(), QStringLiteral("Teklifiniz ektedir."));
        QCOMPARE(mails[0].attachments.size(), 1);
        QCOMPARE(mails[0].attachments[0].fileName, QStringLiteral("teklif.txt"));
        QCOMPARE(mails[0].attachments[0].data, QByteArray("Fiyat: 1.250,00 TL"));
        // One log row: the customer, tservisid 0, the subject as mesaj, durum, the main form's
        // user id as gonderen and EMAIL as the channel.
        QCOMPARE(c().scalar(QStringLiteral("select concat_ws('|', cari, tservisid, mesaj, durum, gonderen, mesajsekli)"
                                           " from bilgilendirmeler"))
                     .toString(),
                 QStringLiteral("%1|0|Teklif Hakkında|Gönderildi|%2|EMAIL").arg(cari).arg(Kullanici));
    }

    // A customer without an address is told why and nothing is logged; an empty text sends nothing.
    void mailRefusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("shown");
        // Without an address the subject is still asked first and the refusal follows; with an
        // empty subject only the prompt appears and no mail or log row is made.
        QTest::newRow("no address") << "" << "Merhaba" << QStringList{QStringLiteral("Açıklama"), QStringLiteral("Alıcı e-posta adresi yok.")};
        QTest::newRow("empty text") << "a@ornek.com.tr" << "" << QStringList{QStringLiteral("Açıklama")};
    }
    void mailRefusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, metin);
        QFETCH(QStringList, shown);
        c().exec(QStringLiteral("update ayarlar set mailserver='127.0.0.1', smtpport='1', mailadresi='servis@ogut.com.tr'"));
        dm->ayarlarquery.close();
        const int cari = musteri(QStringLiteral("Ayşe"), {{"email", email}});
        c().insert(QStringLiteral("caridosyalar"), {{"cari", cari}, {"aciklama", "Not"}});
        auto card = openCard(cari);
        showPage(*card, "AdvOfficePage3");
        Dialogs::answerNextInput(metin);
        press(*card, "XiButton22");
        QCOMPARE(shownTexts(), shown);
        // Neither refusal writes a log row.
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from bilgilendirmeler")).toInt(), 0);
    }

    // A double-click on a body area adds ", " and the area to "Yapılacak İşlemler"; the row is the customer's.
    void bodyAreaAppendsToTheMemo()
    {
        const int cari = musteri(QStringLiteral("Ayşe"));
        auto card = openCard(cari);
        showPage(*card, "AdvOfficePage4");
        auto* liste = control<QListWidget>(*card, "suiListBox1");
        auto* memo = control<QPlainTextEdit>(*card, "DBMemo1");
        QCOMPARE(memo->toPlainText(), QString());
        // The item is scrolled into view before its rectangle is read so that the click point lies
        // inside the viewport; the single click selects it before the double click.
        const auto dblClick = [liste](const QString& text) {
            QListWidgetItem* item = liste->findItems(text, Qt::MatchExactly).value(0);
            QVERIFY(item);
            liste->scrollToItem(item);
            const QPoint at = liste->visualItemRect(item).center();
            QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, at);
        };
        dblClick(QStringLiteral("ENSE"));
        // Each double click appends ", " and the area, so the memo starts with ", " even when it
        // was empty.
        QCOMPARE(memo->toPlainText(), QStringLiteral(", ENSE"));
        dblClick(QStringLiteral("KOL ALTI"));
        QCOMPARE(memo->toPlainText(), QStringLiteral(", ENSE, KOL ALTI"));
        // The second list stays disabled while the first one is used.
        QVERIFY(!control<QListWidget>(*card, "suiListBox2")->isEnabled());
        // Posting through DBNavigator3 writes the memo into hastaislemler with the card's
        // customer.
        control<DataNavigator>(*card, "DBNavigator3")->press(DataNavigator::Post);
        QCOMPARE(c().scalar(QStringLiteral("select concat_ws('|', cari, yapilacaklar) from hastaislemler")).toString(),
                 QStringLiteral("%1|, ENSE, KOL ALTI").arg(cari));
    }

    // The application grid writes uygulamatakip's own row, whatever ids the customers have; an edited row
    // takes today's date.
    void applicationGridEditsItsOwnRow()
    {
        // Five customers, each with the note "cari notu"; the last one is the card's.
        QList<int> cariler;
        for (const char* adi : {"Bir", "İki", "Üç", "Dört", "Beş"})
            cariler << musteri(QString::fromUtf8(adi), {{"aciklama", "cari notu"}});
        const int cari = cariler.last();
        // Another customer's row bears the id of this customer.
        const int bizim = c().insert(QStringLiteral("uygulamatakip"), {{"id", cari + 100}, {"cari", cari}, {"uygulamaadi", "Lazer"},
                                                                       {"aciklama", "ilk seans"}, {"tarih", gun(-20)}});
        for (int id : {cari, cari + 1})
            c().insert(QStringLiteral("uygulamatakip"),
                       {{"id", id}, {"cari", cariler.first()}, {"uygulamaadi", "Başka"}, {"tarih", gun(-20)}});

        auto card = openCard(cari);
        showPage(*card, "AdvOfficePage5");
        auto* grid = control<DataGrid>(*card, "DBAdvGrid6");
        QAbstractItemModel* m = grid->model();
        // Only the row whose cari column matches is listed.
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(m->setData(m->index(0, 0), QStringLiteral("Lazer Epilasyon")));
        QVERIFY(m->setData(m->index(0, 1), QStringLiteral("ikinci seans")));
        control<DataNavigator>(*card, "DBNavigator4")->press(DataNavigator::Post);

        // The edited row keeps its customer, takes both new texts and is redated from 20 days ago
        // to today.
        QCOMPARE(c().scalar(QStringLiteral("select concat_ws('|', cari, uygulamaadi, aciklama, tarih) from uygulamatakip"
                                           " where id=:id"),
                            {{"id", bizim}})
                     .toString(),
                 QStringLiteral("%1|Lazer Epilasyon|ikinci seans|%2").arg(cari).arg(gun(0)));
        // The two other customer's rows keep their name and their date from 20 days ago.
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from uygulamatakip where uygulamaadi='Başka' and cari=:c"
                                           " and tarih=:t"),
                            {{"c", cariler.first()}, {"t", gun(-20)}})
                     .toInt(),
                 2);
        // All five customer notes are intact, so the post did not touch the cari table.
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari where aciklama='cari notu'")).toInt(), 5);
    }

    // A new application row belongs to the card's customer and is dated today.
    void newApplicationRow()
    {
        // Only the name is typed; Post must still fill the customer and today's date by itself.
        const int cari = musteri(QStringLiteral("Ayşe"));
        auto card = openCard(cari);
        showPage(*card, "AdvOfficePage5");
        auto* nav = control<DataNavigator>(*card, "DBNavigator4");
        nav->press(DataNavigator::Insert);
        retype(control<QLineEdit>(*card, "DBEdit10"), QStringLiteral("Cilt Bakımı"));
        nav->press(DataNavigator::Post);
        QCOMPARE(c().scalar(QStringLiteral("select concat_ws('|', cari, uygulamaadi, tarih) from uygulamatakip")).toString(),
                 QStringLiteral("%1|Cilt Bakımı|%2").arg(cari).arg(gun(0)));
    }
};

QTEST_MAIN(CariTabsTest)
#include "tst_caritabs.moc"
