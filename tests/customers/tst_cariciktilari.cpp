/*
 * Drives the customer card's output commands and checks what they leave behind: the preview
 * dialogs opened, the messages shown, the texts printed through the main form's frxReport1, the
 * workbook written and the requests a fake SMS gateway received. Preview dialogs never block,
 * because init() installs a modal handler that records each dialog's title and accepts it. Answers
 * to questions, inputs and file pickers are queued on Dialogs before a command is triggered.
 * initTestCase() installs the report templates once, and init() clears the tables, the ini and the
 * shared dm datasets and starts a new gateway for each test.
 */
#include "app/anaekranform.h"
#include "customers/carikartform.h"
#include "customers/customermovements.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/workbookreader.h"
#include "tests/support/companyfixture.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/reportfixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <memory>
#include <vector>

namespace {
// Set as the main form's kullaniciid; a sent SMS must store it as gonderen.
const int Kullanici = 7;
// The message expected from a report command that finds no rows to print.
const QString Bos = QStringLiteral("Raporlanacak Herhangi bir işlem yok. Raporlanamadı");
// The question every SMS send asks before sending; a No answer stops the send.
const QString Soru = QStringLiteral("Cariye Bakiye Bilgilendirmesi Yapmak İstediğinize Emin Misiniz?");
// Shown once the gateway has taken the message.
const QString Gonderildi = QStringLiteral("Sms Gönderildi. SMS-2 Panelinizden Durumu Takip Edebilirsiniz");
}

// The card's outputs: the printed reports through the shared report component, the Excel export and
// the SMS to the customer through a fake gateway.
class CariCiktilariTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Owns frxReport1, which the card's report commands print through and printed() reads.
    std::unique_ptr<Tanaekranform> main_;
    // Replaced in every init(); the SMS tests point the sms2 service at its baseUrl().
    std::unique_ptr<FakeHttpServer> gateway_;
    // Kept for the whole run so the installed .fr3 templates stay in place.
    std::vector<std::unique_ptr<ShippedTemplate>> templates_;
    // Window titles of the modal dialogs opened during a test, in order.
    QStringList previews_;

    CompanyFixture& c() { return *company_; }

    // cari_soyadi defaults to Yılmaz unless given, and firma_adi is always the name plus Ticaret,
    // which is why Ayşe's card prints as Ayşe Ticaret.
    int musteri(const QString& adi, QVariantMap more = {})
    {
        more.insert(QStringLiteral("cari_adi"), adi);
        if (!more.contains(QStringLiteral("cari_soyadi")))
            more.insert(QStringLiteral("cari_soyadi"), QStringLiteral("Yılmaz"));
        more.insert(QStringLiteral("firma_adi"), adi + QStringLiteral(" Ticaret"));
        return c().insert(QStringLiteral("cari"), more);
    }
    // Inserts one movement with a fixed tarih; borc and alacak are passed as text for the database
    // to convert.
    void hareket(int cari, const QString& aciklama, const QString& borc, const QString& alacak)
    {
        c().insert(QStringLiteral("carihareketler"), {{"cari", cari}, {"aciklama", aciklama}, {"borc", borc}, {"alacak", alacak},
                                                      {"tarih", "2024-01-10"}});
    }

    // cariid is assigned before show(); 0 opens the card on no customer, as listAll() and the
    // no-customer rows do.
    std::unique_ptr<Tcarikartform> openCard(int cariid)
    {
        auto card = std::make_unique<Tcarikartform>();
        card->cariid = cariid;
        card->show();
        return card;
    }

    // The card opened without a customer, listing every customer, standing on the given one.
    std::unique_ptr<Tcarikartform> listAll(int standOn)
    {
        // XiButton1 with TÜMÜ fills dm->cariquery with every card, and locate() then makes standOn
        // its current record.
        auto card = openCard(0);
        auto* combo = control<QComboBox>(*card, "suiComboBox7");
        combo->setCurrentIndex(combo->findText(QStringLiteral("TÜMÜ")));
        QTest::mouseClick(control<QPushButton>(*card, "XiButton1"), Qt::LeftButton);
        dm->cariquery.locate(QStringLiteral("id"), standOn);
        return card;
    }

    // All printed texts joined by newlines, so a test can search the whole report with contains().
    QString printed() { return printedTexts(*main_->frxReport1).join(QLatin1Char('\n')); }

    // A command is looked up first as a QAction, which must be enabled and visible, then as a push
    // button, which must be enabled; a failed check here returns from this helper only, with the
    // test already marked failed.
    void trigger(Tcarikartform& card, const char* name)
    {
        if (QAction* a = card.findChild<QAction*>(QString::fromLatin1(name))) {
            QVERIFY2(a->isEnabled() && a->isVisible(), name);
            a->trigger();
            return;
        }
        auto* b = control<QPushButton>(card, name);
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    // Each template the tests preview is installed as a .fr3 file, and one that fails to install
    // fails the run under its name.
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("cariciktilari"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
        main_ = std::make_unique<Tanaekranform>();
        main_->kullaniciid = Kullanici;
        for (const char* name : {"carilistesi", "caritelefondefteri", "carihareketmakbuzu", "sozlesme", "uygulamatakip",
                                 "carihareketraporu"}) {
            templates_.push_back(std::make_unique<ShippedTemplate>(QString::fromLatin1(name) + QStringLiteral(".fr3")));
            QVERIFY2(templates_.back()->ok(), name);
        }
    }

    void init()
    {
        Dialogs::reset();
        previews_.clear();
        // Every modal dialog, such as a report preview, is recorded by title and accepted at once,
        // so it neither blocks nor needs a queued answer.
        Dialogs::setModalHandler([this](QDialog& d) {
            previews_ << d.windowTitle();
            return int(QDialog::Accepted);
        });
        // kartmodu is static, so it is cleared here to keep one test's card mode out of the next.
        Tcarikartform::kartmodu.clear();
        c().writeIni(QString());
        // bilgilendirmeler holds the sent messages the SMS tests check, so it starts empty too.
        c().clear({"cari", "carihareketler", "hastaislemler", "uygulamatakip", "bilgilendirmeler"});
        c().exec(QStringLiteral("update ayarlar set optik=0, saglikmodulu=1"));
        // A fresh gateway per test, so requests() counts only this test's requests.
        gateway_ = std::make_unique<FakeHttpServer>();
        // A card closed by the test's end leaves the shared lists as they were.
        for (Dataset* ds : {&dm->cariquery, &dm->carihareketquery, &dm->hastaquery, &dm->Uygulamatakipquery})
            ds->close();
    }

    void cleanup()
    {
        QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered");
    }

    void cleanupTestCase()
    {
        gateway_.reset();
        templates_.clear();
        main_.reset();
        company_.reset();
    }

    // Each report command previews its template when it has data; some say why they print nothing.
    void reports_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("data");
        QTest::addColumn<QString>("preview");   // empty: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shows");     // a text the printed report holds
        QTest::newRow("Cari Liste Raporu, menu") << "CariListeRaporu1" << true << "carilistesi" << "" << "Ayşe Ticaret";
        QTest::newRow("Cari Liste Raporu, menu, no customer") << "CariListeRaporu1" << false << "" << Bos << "";
        // Unlike the menu command, XiButton15 with no customer neither previews nor says anything.
        QTest::newRow("Cari Liste Raporu, group, no customer") << "XiButton15" << false << "" << "" << "";
        QTest::newRow("Telefon Defteri") << "TelefonDefteri1" << true << "caritelefondefteri" << "" << "5321112233";
        QTest::newRow("Telefon Defteri Listesi") << "XiButton19" << true << "caritelefondefteri" << "" << "5321112233";
        QTest::newRow("Tahsilat - Ödeme Makbuzu") << "XiButton13" << true << "carihareketmakbuzu" << "" << "Peşinat";
        QTest::newRow("Tahsilat / Tediye Makbuzu") << "TahsilatTediyeMakbuzu1" << true << "carihareketmakbuzu" << "" << "Peşinat";
        QTest::newRow("Sözleşme") << "Sozlesme1" << true << "sozlesme" << "" << "Lazer epilasyon";
        QTest::newRow("Sözleşme without health rows") << "Sozlesme1" << false << "" << Bos << "";
        QTest::newRow("Uygulama Takip Formu") << "UygulamaTakipFormu1" << true << "uygulamatakip" << "" << "Jul 12";
        QTest::newRow("Uygulama Takip Formu without rows") << "UygulamaTakipFormu1" << false << "" << Bos << "";
    }
    void reports()
    {
        QFETCH(QString, command);
        QFETCH(bool, data);
        QFETCH(QString, preview);
        QFETCH(QString, message);
        QFETCH(QString, shows);
        // Every Sozlesme and Uygulama row gets a customer with a movement, so their no-data rows
        // fail for lack of hastaislemler or uygulamatakip rows and not of a customer; the other
        // no-data rows open the card on cari 0.
        const bool listed = data || command.startsWith(QLatin1String("Sozlesme")) || command.startsWith(QLatin1String("Uygulama"));
        int cari = 0;
        if (listed) {
            cari = musteri(QStringLiteral("Ayşe"), {{"gsm", "5321112233"}});
            hareket(cari, QStringLiteral("Peşinat"), QStringLiteral("0"), QStringLiteral("250"));
        }
        if (data) {
            // Sozlesme1 prints this teshis and UygulamaTakipFormu1 the jul text, which the rows
            // look for in the printed report.
            c().insert(QStringLiteral("hastaislemler"), {{"cari", cari}, {"teshis", "Lazer epilasyon"}, {"yapilacaklar", ", ENSE"}});
            c().insert(QStringLiteral("uygulamatakip"), {{"cari", cari}, {"uygulamaadi", "Lazer"}, {"jul", "Jul 12"}, {"tarih", "2024-01-10"}});
        }
        auto card = openCard(cari);
        // Messages shown while opening the card are dropped, so only those of the command are
        // compared.
        Dialogs::clearShown();
        trigger(*card, qPrintable(command));
        QCOMPARE(shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A preview shows as a dialog titled Önizleme - plus the template name; a command that
        // prints nothing opens none.
        QCOMPARE(previews_, preview.isEmpty() ? QStringList() : QStringList{QStringLiteral("Önizleme - ") + preview});
        // Only rows naming a text search the print; the Telefon Defteri rows look for the gsm
        // given above.
        if (!shows.isEmpty()) {
            const QString text = printed();
            QVERIFY2(text.contains(shows), qPrintable(text));
        }
    }

    // "Müşteri Listesi" and "Personel Listesi" list the group's customers that are not deleted, then print.
    void groupLists_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("Müşteri Listesi") << "XiButton16" << QStringList{"Ayşe", "Can"};
        QTest::newRow("Personel Listesi") << "XiButton17" << QStringList{"Deniz"};
    }
    void groupLists()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, listed);
        // Can's group ESKİ MÜŞTERİ contains MÜŞTERİ and is listed, Ece is MÜŞTERİ but deleted and
        // left out, and Deniz alone is PERSONEL.
        musteri(QStringLiteral("Ayşe"), {{"grup", "MÜŞTERİ"}});
        musteri(QStringLiteral("Can"), {{"grup", "ESKİ MÜŞTERİ"}});
        musteri(QStringLiteral("Ece"), {{"grup", "MÜŞTERİ"}, {"silindi", 1}});
        const int deniz = musteri(QStringLiteral("Deniz"), {{"grup", "PERSONEL"}});
        // The card stands on Deniz, so the group listed comes from the command and not from the
        // card's customer.
        auto card = openCard(deniz);
        trigger(*card, qPrintable(command));
        QCOMPARE(previews_, QStringList{QStringLiteral("Önizleme - carilistesi")});
        // Sorted, so only which cards are listed is checked, not their order.
        QStringList names = dm->cariquery.columnTexts(QStringLiteral("cari_adi"));
        names.sort();
        QCOMPARE(names, listed);
    }

    // "Cari Hareket Raporu": Yes prints the lists as they are; No narrows both to the current customer,
    // its movements in id order.
    void movementReport_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("answered No") << false;
        QTest::newRow("answered Yes") << true;
    }
    void movementReport()
    {
        QFETCH(bool, all);
        const int ali = musteri(QStringLiteral("Ali"));
        const int can = musteri(QStringLiteral("Can"));
        hareket(ali, QStringLiteral("Ali borç"), QStringLiteral("100"), QStringLiteral("0"));
        hareket(can, QStringLiteral("Can ilk"), QStringLiteral("40"), QStringLiteral("0"));
        hareket(can, QStringLiteral("Can ikinci"), QStringLiteral("0"), QStringLiteral("15"));
        // The card stands on Can among both customers, so a No answer has a customer to narrow to.
        auto card = listAll(can);
        QCOMPARE(dm->cariquery.recordCount(), 2);
        QCOMPARE(dm->cariquery.value(QStringLiteral("id")).toInt(), can);
        QCOMPARE(shownTexts(), QStringList());
        // The answer is queued before the command asks for it; Yes leaves both customers in
        // dm->cariquery.
        Dialogs::answerNext(all ? QMessageBox::Yes : QMessageBox::No);
        trigger(*card, "XiButton18");
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Tüm Cari Raporu"));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Tüm Cari Ekstralarını Listelemek ister misiniz?")});
        QCOMPARE(previews_, QStringList{QStringLiteral("Önizleme - carihareketraporu")});
        // The command leaves CustomerMovementsTab::hareketsirasi at asc after either answer.
        QCOMPARE(CustomerMovementsTab::hareketsirasi, QStringLiteral("asc"));
        if (all) {
            QCOMPARE(dm->cariquery.recordCount(), 2);
            return;
        }
        QCOMPARE(dm->cariquery.recordCount(), 1);
        QCOMPARE(dm->cariquery.value(QStringLiteral("id")).toInt(), can);
        QCOMPARE(dm->carihareketquery.columnTexts(QStringLiteral("aciklama")), (QStringList{"Can ilk", "Can ikinci"}));
        const QString text = printed();
        // Ali's movement must be missing from the print as well as from the narrowed list.
        QVERIFY2(text.contains(QStringLiteral("Can ikinci")) && !text.contains(QStringLiteral("Ali borç")), qPrintable(text));
    }

    // "Excele Aktar": the field labels in row 1, then a row per listed customer in field order.
    void excelExport_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("saved") << false;
        QTest::newRow("picker cancelled") << true;
    }
    void excelExport()
    {
        QFETCH(bool, cancelled);
        const int ayse = musteri(QStringLiteral("Ayşe"), {{"gsm", "5321112233"}});
        const int can = musteri(QStringLiteral("Can"), {{"cari_soyadi", "Öz"}});
        auto card = listAll(ayse);
        // A fixed file in the program folder, removed first so that its existence shows whether
        // the export wrote it.
        const QString path = ProgramFolder::file(QStringLiteral("cariler.xlsx"));
        QFile::remove(path);
        // The cancelled row queues no path, as a picker closed without a file, and nothing may be
        // written then.
        Dialogs::answerNextFile(cancelled ? QString() : path);
        trigger(*card, "ExceleAktar1");
        QCOMPARE(QFile::exists(path), !cancelled);
        if (cancelled)
            return;
        const auto book = WorkbookReader::open(path);
        book->selectSheet(1);
        const Dataset& q = dm->cariquery;
        const QStringList fields = q.fieldNames();
        // One column per field of dm->cariquery and three rows: the captions, then the two
        // customers.
        QCOMPARE(book->lastColumn(), fields.size());
        QCOMPARE(book->lastRow(), 3);
        for (int col = 0; col < fields.size(); ++col)
            QCOMPARE(book->cell(1, col + 1).toString(), q.fieldCaption(fields[col]));
        // Workbook columns count from 1, so a field missing from the list gives 0 and fails the
        // check below.
        const int id = fields.indexOf(QStringLiteral("id")) + 1, adi = fields.indexOf(QStringLiteral("cari_adi")) + 1,
                  soyadi = fields.indexOf(QStringLiteral("cari_soyadi")) + 1, gsm = fields.indexOf(QStringLiteral("gsm")) + 1;
        QVERIFY(id > 0 && adi > 0 && soyadi > 0 && gsm > 0);
        // The list is newest first.
        QCOMPARE(book->cell(2, id).toString(), QString::number(can));
        QCOMPARE(book->cell(2, soyadi).toString(), QStringLiteral("Öz"));
        QCOMPARE(book->cell(3, adi).toString(), QStringLiteral("Ayşe"));
        QCOMPARE(book->cell(3, gsm).toString(), QStringLiteral("5321112233"));
    }

    // A debtors' list fetches only the customer columns it shows; what prints or exports it reads every
    // column of the same customers in the list's order, and the screen's list stays as it was.
    void debtorsListPrintsAndExportsEveryColumn()
    {
        // Ayşe sums to 300 - 100 = 200 and Can to 50, both debtors, while Ece's -20 keeps her out
        // of the debtors' list.
        const int ayse = musteri(QStringLiteral("Ayşe"), {{"adres2", "Çarşı Cad. 7"}, {"meslek", "Terzi"}});
        const int can = musteri(QStringLiteral("Can"), {{"adres2", "Liman Sok. 3"}});
        const int ece = musteri(QStringLiteral("Ece"), {{"adres2", "Bağ Yolu 1"}});
        hareket(ayse, QStringLiteral("Satış"), QStringLiteral("300"), QStringLiteral("100"));
        hareket(can, QStringLiteral("Satış"), QStringLiteral("50"), QStringLiteral("0"));
        hareket(ece, QStringLiteral("Ödeme"), QStringLiteral("0"), QStringLiteral("20"));
        auto card = openCard(0);
        auto* durum = control<QComboBox>(*card, "suiComboBox7");
        durum->setCurrentIndex(durum->findText(QStringLiteral("BORÇLULAR")));
        QTest::mouseClick(control<QPushButton>(*card, "XiButton1"), Qt::LeftButton);
        const Dataset& q = dm->cariquery;
        QCOMPARE(q.columnTexts(QStringLiteral("id")), (QStringList{QString::number(can), QString::number(ayse)}));
        QVERIFY(!q.hasField(QStringLiteral("adres2")));
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), ayse));

        // The shipped carilistesi.fr3 is replaced by a one-band template printing cari_adi, adres2
        // and meslek of the cariler dataset, so the printed lines show which columns the report
        // read.
        const QString sablon = ProgramFolder::file(QStringLiteral("raporlar/carilistesi.fr3"));
        QFile::remove(sablon);
        QFile yazilan(sablon);
        QVERIFY(yazilan.open(QIODevice::WriteOnly));
        yazilan.write(R"(<report><page paper="A4"><band type="masterData" height="6" dataset="cariler">)"
                      R"(<text x="0" y="0" width="190" height="5">[cariler."cari_adi"]/[cariler."adres2"]/[cariler."meslek"]</text>)"
                      R"(</band></page></report>)");
        yazilan.close();
        QStringList basilan;
        // The printed texts are captured when the preview dialog opens.
        Dialogs::setModalHandler([&](QDialog&) {
            basilan = printedTexts(*main_->frxReport1);
            return int(QDialog::Accepted);
        });
        trigger(*card, "CariListeRaporu1");
        // The shipped template is put back before the comparison, so a failing check does not
        // leave the test template for later tests.
        QFile::remove(sablon);
        QVERIFY(QFile::copy(QStringLiteral(PELMORA_BUILT_PROGRAM_DIR "/raporlar/carilistesi.fr3"), sablon));
        // Can has no meslek, so his line ends with an empty field.
        QCOMPARE(basilan, (QStringList{"Can/Liman Sok. 3/", "Ayşe/Çarşı Cad. 7/Terzi"}));

        const QString path = ProgramFolder::file(QStringLiteral("cariler.xlsx"));
        QFile::remove(path);
        Dialogs::answerNextFile(path);
        trigger(*card, "ExceleAktar1");
        const auto book = WorkbookReader::open(path);
        book->selectSheet(1);
        QStringList basliklar;
        for (int col = 1; col <= book->lastColumn(); ++col)
            basliklar << book->cell(1, col).toString();
        // Columns are found here by their header text; toplam holds the debtors' sums, 200 for
        // Ayşe in row 3.
        const int adres2 = basliklar.indexOf(QStringLiteral("adres2")) + 1, meslek = basliklar.indexOf(QStringLiteral("meslek")) + 1,
                  toplam = basliklar.indexOf(QStringLiteral("toplam")) + 1;
        QVERIFY2(adres2 > 0 && meslek > 0 && toplam > 0, qPrintable(basliklar.join(QLatin1Char(','))));
        QCOMPARE(book->lastRow(), 3);
        QCOMPARE(book->cell(2, adres2).toString(), QStringLiteral("Liman Sok. 3"));
        QCOMPARE(book->cell(3, adres2).toString(), QStringLiteral("Çarşı Cad. 7"));
        QCOMPARE(book->cell(3, meslek).toString(), QStringLiteral("Terzi"));
        QCOMPARE(book->cell(3, toplam).toString().toDouble(), 200.0);

        QVERIFY(!q.hasField(QStringLiteral("adres2")));
        QCOMPARE(q.value(QStringLiteral("id")).toInt(), ayse);
    }

    // "Cariye Sms Gönder": consent, text and question each stop the send; an empty mobile sends nothing
    // and says nothing after the question.
    void smsFromTheCard_data()
    {
        QTest::addColumn<int>("smsbilgi");
        QTest::addColumn<QString>("gsm");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("evet");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("sent");
        // The input prompt, shown whenever the card asks for the message text.
        const QString yaz = QStringLiteral("Lütfen Sms Metni Yazınız");
        QTest::newRow("no consent") << 0 << "5321112233" << "x" << true
                                    << QStringList{QStringLiteral("Bu cariye sms gönderim izni aktif değil")} << false;
        QTest::newRow("empty text") << 1 << "5321112233" << "" << true
                                    << QStringList{yaz, QStringLiteral("Mesajınız Gönderilemedi. Lütfen Mesaj Metni Yazınız")} << false;
        QTest::newRow("answered no") << 1 << "5321112233" << "Merhaba" << false << QStringList{yaz, Soru} << false;
        // An empty gsm gets past the question answered Yes, yet no request is made, no
        // bilgilendirmeler row is written and no message follows Soru.
        QTest::newRow("empty mobile") << 1 << "" << "Merhaba" << true << QStringList{yaz, Soru} << false;
        QTest::newRow("sent") << 1 << "5321112233" << "Randevunuz yarın 10:00" << true << QStringList{yaz, Soru, Gonderildi} << true;
    }
    void smsFromTheCard()
    {
        QFETCH(int, smsbilgi);
        QFETCH(QString, gsm);
        QFETCH(QString, metin);
        QFETCH(bool, evet);
        QFETCH(QStringList, shown);
        QFETCH(bool, sent);
        // The ini selects smsfirmasi 2 and points its sms2 service at the fake gateway, which
        // answers /toplusms.asp with 200 OK.
        c().writeIni(QStringLiteral("[Program]\nsmsfirmasi=2\n[Servisler]\nsms2=%1\n").arg(gateway_->baseUrl()));
        gateway_->setReply("/toplusms.asp", {200, "OK", "text/html"});
        const int cari = musteri(QStringLiteral("Ayşe"), {{"smsbilgi", smsbilgi}, {"gsm", gsm}});
        auto card = openCard(cari);
        // Answers are queued only for the dialogs the row reaches: the text when consent is on,
        // and Yes or No only after a non-empty text.
        if (smsbilgi == 1) {
            Dialogs::answerNextInput(metin);
            if (!metin.isEmpty())
                Dialogs::answerNext(evet ? QMessageBox::Yes : QMessageBox::No);
        }
        Dialogs::clearShown();
        trigger(*card, "CariyeSmsGonder1");
        QCOMPARE(shownTexts(), shown);
        // A sent row makes exactly one gateway request and one bilgilendirmeler row holding cari,
        // 0, the text, Kullanici and SMS.
        QCOMPARE(gateway_->requests().size(), sent ? 1 : 0);
        QCOMPARE(c().scalar(QStringLiteral("select concat_ws('|', cari, tservisid, mesaj, gonderen, mesajsekli) from bilgilendirmeler"))
                     .toString(),
                 sent ? QStringLiteral("%1|0|%2|%3|SMS").arg(cari).arg(metin).arg(Kullanici) : QString());
        // The request body is form-encoded, and its telefonlar field must carry the card's gsm.
        if (sent)
            QCOMPARE(QUrlQuery(QString::fromLatin1(gateway_->requests().first().body)).queryItemValue(QStringLiteral("telefonlar")),
                     gsm);
    }

    // "Hareket Raporu Gönder" sends the customer's own balance without asking for a text, also while the
    // card's balance group shows only a date range of the movements.
    void balanceSms_data()
    {
        QTest::addColumn<bool>("aralik");
        QTest::addColumn<QString>("gorunen");   // the balance group's "BAKİYE"
        QTest::newRow("all movements") << false << "1.250,50 TL";
        QTest::newRow("a date range on the card") << true << "249,50 TL";
    }
    void balanceSms()
    {
        QFETCH(bool, aralik);
        QFETCH(QString, gorunen);
        c().writeIni(QStringLiteral("[Program]\nsmsfirmasi=2\n[Servisler]\nsms2=%1\n").arg(gateway_->baseUrl()));
        gateway_->setReply("/toplusms.asp", {200, "OK", "text/html"});
        const int cari = musteri(QStringLiteral("Ayşe"), {{"smsbilgi", 1}, {"gsm", "5321112233"}, {"cari_soyadi", "Şahin"}});
        // Together with the next movement: 1500 - 249.5 = 1250.5, shown as 1.250,50 TL.
        hareket(cari, QStringLiteral("Satış"), QStringLiteral("1500"), QStringLiteral("0"));
        // Only this movement falls in the date range set below, so that row's balance group shows
        // 249,50 TL.
        c().insert(QStringLiteral("carihareketler"), {{"cari", cari}, {"aciklama", "Tahsilat"}, {"borc", "0"}, {"alacak", "249.5"},
                                                      {"tarih", "2024-02-10"}});
        auto card = openCard(cari);
        if (aralik) {
            control<QCheckBox>(*card, "CheckBox1")->setChecked(true);
            control<QDateTimeEdit>(*card, "RzDateTimeEdit1")->setDate(QDate(2024, 2, 1));
            control<QDateTimeEdit>(*card, "RzDateTimeEdit2")->setDate(QDate(2024, 2, 29));
            // Recomputed after the range is set, so Label53 shows the range's balance.
            card->movementsTab().cariharekethesapla();
        }
        QCOMPARE(control<QLabel>(*card, "Label53")->text(), gorunen);
        // Only the Yes for Soru is queued; the command asks for no text, as the shown messages
        // confirm.
        Dialogs::answerNext(QMessageBox::Yes);
        Dialogs::clearShown();
        trigger(*card, "XiButton14");
        QCOMPARE(shownTexts(), (QStringList{Soru, Gonderildi}));
        // The message carries the full 1.250,50 TL even in the range row, with the card's name and
        // surname.
        QCOMPARE(c().scalar(QStringLiteral("select mesaj from bilgilendirmeler where cari=:c"), {{"c", cari}}).toString(),
                 QStringLiteral("SAYIN : Ayşe Şahin, Firmamıza toplam bakiyeniz 1.250,50 TL dir. Bilginize."));
    }
};

QTEST_MAIN(CariCiktilariTest)
#include "tst_cariciktilari.moc"
