/*
 * Tests Reports over a TestDataModule with three seeded customers. The shipped .fr3 templates are
 * copied into a temporary program folder before the suite and again before every test, so a test
 * that deletes one doesn't affect the next. The tests cover which data-module dataset each report
 * dataset reads, the design menu's entries and what "Rapor Düzenle" opens or reports when a
 * template is gone, previewing from the current row, and mailing the preview as a PDF through a
 * FakeSmtpServer. One ReportComponent is set up once and shared by all tests. Dialogs are answered
 * by handlers passed to Dialogs::setModalHandler, which each test clears afterwards.
 */
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reporterror.h"
#include "tests/support/fakesmtpserver.h"
#include "tests/support/reportfixtures.h"
#include "tests/support/testdatamodule.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// The folder holding the shipped templates, fixed at build time.
const QString kShipped = QStringLiteral(PELMORA_SOURCE_DIR "/resources/raporlar");
const QString kSender = QStringLiteral("satis@ogutbilisim.com.tr");
// The password the fake server accepts; the wrong-password row stores a different one in the
// settings.
const QString kPassword = QStringLiteral("Şifre-123");

// Returns an empty string when the file can't be opened, so a later contains() fails instead of
// the test crashing.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}

class ReportsTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    std::unique_ptr<TestDataModule> data_;
    ReportComponent report_;

    void copyShippedTemplates()
    {
        const QString target = ProgramFolder::file(QStringLiteral("raporlar"));
        QDir().mkpath(target);
        for (const QString& name : QDir(kShipped).entryList({QStringLiteral("*.fr3")}, QDir::Files)) {
            // The old copy is removed first because QFile::copy does not overwrite an existing
            // file.
            QFile::remove(target + QLatin1Char('/') + name);
            QVERIFY(QFile::copy(kShipped + QLatin1Char('/') + name, target + QLatin1Char('/') + name));
        }
    }

    void mailSettings(const QString& server, int port, const QString& password)
    {
        // Writes the company name, mail server, port as text, sender address and password into
        // ayarlar, then reopens ayarlarquery so the module sees the new values.
        data_->db().exec(QStringLiteral("update ayarlar set firmaismi='Öğüt Bilişim', mailserver=:s, smtpport=:p,"
                                        " mailadresi=:a, sifre=:w"),
                         {{"s", server}, {"p", QString::number(port)}, {"a", kSender}, {"w", password}});
        dm->ayarlarquery.open();
    }

    // Opens the preview of the customer list and, inside it, the mail form; `mailForm` works the form.
    void mailFromThePreview(const std::function<int(QDialog&)>& mailForm, bool* mailOffered = nullptr)
    {
        // The mail form goes to mailForm. Any other dialog is the preview: the handler records
        // whether its mail action is visible and triggers it, which opens the mail form through
        // this same handler.
        Dialogs::setModalHandler([&](QDialog& d) {
            if (d.objectName() == QLatin1String("ReportMailForm"))
                return mailForm(d);
            auto* mail = d.findChild<QAction*>(QStringLiteral("exportMailAction"));
            if (mailOffered)
                *mailOffered = mail && mail->isVisible();
            if (mail)
                mail->trigger();
            return int(QDialog::Accepted);
        });
        Reports::raporla(report_, QStringLiteral("carilistesi"));
        // Cleared so that later dialogs aren't sent to lambdas that capture this call's locals.
        Dialogs::setModalHandler({});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        ProgramFolder::setForTests(folder_.path());
        Dialogs::setTestMode(true);
        copyShippedTemplates();
        data_ = std::make_unique<TestDataModule>(QStringLiteral("reports"));
        QVERIFY2(data_->ok(), qPrintable(data_->error()));
        // The names carry Turkish letters, so the exports must keep them intact.
        data_->db().exec(QStringLiteral(
            "insert into cari (id, cari_kodu, cari_adi, cari_soyadi, firma_adi) values"
            " (1, 'PLM0001', 'Şükrü', 'Öğüt', 'Öğüt Yapı'), (2, 'PLM0002', 'Ayşe', 'Çelik', 'Çelik Gıda'),"
            " (3, 'PLM0003', 'İsmail', 'Işık', 'Işık Elektrik')"));
        Reports::setUp(report_);
    }

    void init()
    {
        Dialogs::reset();
        copyShippedTemplates();
        // Ordering by id makes row 0 the first customer and row 1 the second.
        dm->cariquery.setSql(QStringLiteral("select * from cari order by id"));
        dm->cariquery.open();
    }

    void eachReportDatasetReadsItsDataModuleDataset_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dataset");
        // Report dataset name, then the data-module dataset it must read; some differ only in
        // case, such as uygulamatakip and Uygulamatakipquery.
        const char* const table[][2] = {
            {"cariler", "cariquery"},         {"carihareketler", "carihareketquery"}, {"stoklar", "stokquery"},
            {"stokhareketler", "stokhareketquery"}, {"faturalar", "faturaquery"},   {"faturadetay", "faturadetayquery"},
            {"kasalar", "kasalarquery"},      {"kasahareketler", "kasaquery"},       {"stokfiyatlar", "stokfiyatlarquery"},
            {"taksitler", "taksitquery"},     {"hastahareketler", "hastaquery"},     {"uygulamatakip", "Uygulamatakipquery"},
            {"frxteknikservis", "tservisquery"}, {"bankahareketler", "bankahareketquery"},
            {"bankalarquery", "bankalarquery"}, {"uhtakip", "uhtakipquery"},       {"hizlisiparis", "hizlisatis"},
            {"carianarapor", "anacariquery"}, {"stoketiketler", "Stoketiketquery"}, {"taksitdetay", "taksitlerquery"},
        };
        for (const auto& row : table)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }

    // Each report dataset reads the live rows of its data-module dataset, on the row the screen stands on.
    void eachReportDatasetReadsItsDataModuleDataset()
    {
        QFETCH(QString, name);
        QFETCH(QString, dataset);
        Dataset* live = dm->dataset(dataset);
        QVERIFY(live);
        // The first row names the dataset itself, so reading any other dataset would give a
        // different value.
        live->setSql(QStringLiteral("select '%1' as okunan union all select 'ikinci'").arg(dataset));
        live->open();
        ReportDataSource* source = report_.dataset(name);
        QVERIFY(source);
        // After reset the source reads the live dataset's current row: row 0 gives the dataset
        // name, and after moveTo(1) it gives "ikinci".
        source->reset();
        QCOMPARE(source->value(QStringLiteral("okunan")).toString(), dataset);
        live->moveTo(1);
        source->reset();
        QCOMPARE(source->value(QStringLiteral("okunan")).toString(), QStringLiteral("ikinci"));
        live->close();
    }

    void noOtherReportDatasets()
    {
        // Sorted before comparing, so only the set of names counts; it must be exactly these 20.
        QStringList names = report_.datasetNames();
        names.sort();
        QCOMPARE(names,
                 (QStringList{"bankahareketler", "bankalarquery", "carianarapor", "carihareketler", "cariler", "faturadetay",
                              "faturalar", "frxteknikservis", "hastahareketler", "hizlisiparis", "kasahareketler", "kasalar",
                              "stoketiketler", "stokfiyatlar", "stokhareketler", "stoklar", "taksitdetay", "taksitler",
                              "uhtakip", "uygulamatakip"}));
    }

    void theDesignEntries_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("error");       // the load error shown (%1: the program folder), or empty
        QTest::addColumn<QString>("designed");    // the file the designer opens, or the one held before
        QTest::newRow("a shipped template") << "Stok Hareketleri" << true << "" << "stokhareketleri.fr3";
        QTest::newRow("a missing template is the load error")
            << "Cari Listesi" << false << "Rapor şablonu bulunamadı: %1raporlar/carilistesi.fr3" << "";
        QTest::newRow("a service slip, written with a backslash") << "Servis Giriş Fişi" << true << "" << "servisgirisfisi.fr3";
        // When the service slip's file is missing, no error is shown and the designer opens the
        // template the component already holds.
        QTest::newRow("a missing service slip designs what the component holds")
            << "Servis Çıkış Fişi" << false << "" << "caritelefondefteri.fr3";
    }

    // "Rapor Düzenle": the entry's template in the designer; the service entries check for the file first.
    void theDesignEntries()
    {
        QFETCH(QString, caption);
        QFETCH(bool, fileThere);
        QFETCH(QString, error);
        QFETCH(QString, designed);
        const Reports::DesignEntry* entry = Reports::designEntry(caption);
        QVERIFY(entry);
        // Deletes the entry's template so that loading it fails.
        if (!fileThere)
            QVERIFY(QFile::remove(ReportComponent::findTemplate(entry->templateName)));
        // A known template is loaded first, so the last row can show the designer opened the held
        // template.
        report_.loadFromFile(QStringLiteral("caritelefondefteri"));   // what the component holds before

        QStringList opened;
        // Records the file each designer opened and rejects it, so nothing is saved.
        Dialogs::setModalHandler([&](QDialog& d) {
            if (auto* designer = qobject_cast<ReportDesigner*>(&d))
                opened << QFileInfo(designer->fileName()).fileName();
            return int(QDialog::Rejected);
        });
        QString shown;
        try {
            Reports::raporduzenle(report_, entry->templateName);
        } catch (const ReportError& e) {
            shown = e.text();
        }
        Dialogs::setModalHandler({});
        // The expected error fills %1 with ProgramFolder::path(); rows with no error expect an
        // empty text.
        QCOMPARE(shown, error.isEmpty() ? error : error.arg(ProgramFolder::path()));
        QCOMPARE(opened, designed.isEmpty() ? QStringList() : QStringList{designed});
    }

    void theMenuHasItsSeventeenEntries()
    {
        QStringList captions;
        // Builds "menu › caption" for each entry, so both the entries and their order are
        // compared.
        for (const Reports::DesignEntry& e : Reports::designEntries())
            captions << e.menu + QStringLiteral(" › ") + e.caption;
        QCOMPARE(captions, (QStringList{"Cari Raporlar › Cari Listesi", "Cari Raporlar › Cari Bakiye Raporu",
                                        "Cari Raporlar › Cari Hareket Raporu", "Cari Raporlar › Cari Hareket Makbuzu",
                                        "Cari Raporlar › Cari Telefon Defteri", "Cari Raporlar › Ürün Hizmet Raporu",
                                        "Stok Raporları › Stok Listesi", "Stok Raporları › Toplu Stok Hareketleri",
                                        "Stok Raporları › Stok Hareketleri", "Stok Raporları › Stok Fiyatları",
                                        "Stok Raporları › Barkod Dizayn", "Faturalar › Fatura Dizaynı",
                                        "Faturalar › Fatura listesi", "Faturalar › Sipariş Fişi",
                                        "Teknik Servisi › Servis Giriş Fişi", "Teknik Servisi › Servis Çıkış Fişi",
                                        "Kasa Raporlar › Kasa Hareket Raporu"}));
    }

    void raporlaStartsWhereTheScreenStandsWhenAsked_data()
    {
        QTest::addColumn<QStringList>("positioned");
        QTest::addColumn<bool>("firstPrinted");
        // With no positioned dataset the preview starts at the first customer; with cariler
        // positioned it starts at row 1 and leaves the first customer out.
        QTest::newRow("from the first row") << QStringList() << true;
        QTest::newRow("from the positioned row") << QStringList{QStringLiteral("cariler")} << false;
    }

    // The preview shows the list from the row the screen stands on only when the screen says so, and the
    // next print starts from the first row again.
    void raporlaStartsWhereTheScreenStandsWhenAsked()
    {
        QFETCH(QStringList, positioned);
        QFETCH(bool, firstPrinted);
        // The screen stands on the second customer.
        dm->cariquery.moveTo(1);
        const QString previewed = folder_.filePath(QStringLiteral("onizleme.txt"));
        QFile::remove(previewed);
        Dialogs::setModalHandler([&](QDialog& d) {
            // The text export's file question is answered in advance with the preview path.
            Dialogs::answerNextFile(previewed);
            if (auto* asText = d.findChild<QAction*>(QStringLiteral("exportTextAction")))
                asText->trigger();
            return int(QDialog::Accepted);
        });
        Reports::raporla(report_, QStringLiteral("raporlar/carilistesi.fr3"), positioned);
        Dialogs::setModalHandler({});
        const QString text = fileText(previewed);
        QVERIFY2(text.contains(QStringLiteral("Ayşe Çelik")) && text.contains(QStringLiteral("İsmail Işık")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("Şükrü Öğüt")), firstPrinted);

        const QString next = folder_.filePath(QStringLiteral("sonraki.txt"));
        // A direct export afterwards starts from the first row again, and cariquery is still on
        // row 1.
        report_.exportText(next);
        QVERIFY(fileText(next).contains(QStringLiteral("Şükrü Öğüt")));
        QCOMPARE(dm->cariquery.recNo(), 1);
    }

    void raporlaRefusesANameThatIsNoReportDataset()
    {
        try {
            // A name that isn't a report dataset throws ReportError, and no dialog is shown.
            Reports::raporla(report_, QStringLiteral("carilistesi"), {QStringLiteral("musteriler")});
            QFAIL("no error");
        } catch (const ReportError& e) {
            QCOMPARE(e.text(), QStringLiteral("\"musteriler\" bir rapor veri kümesi değil."));
        }
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // "E-posta ile Gönder" in the preview: the report as a PDF attachment through the company's mail settings.
    void thePreviewMailsThePdf()
    {
        FakeSmtpServer server({kSender, kPassword, false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        mailSettings(QStringLiteral("127.0.0.1"), server.port(), kPassword);
        bool offered = false;
        QString subject;
        mailFromThePreview(
            [&](QDialog& form) {
                subject = form.findChild<QLineEdit*>(QStringLiteral("konuEdit"))->text();
                // Two addresses separated by "; "; the confirmation lists them joined by ", ".
                form.findChild<QLineEdit*>(QStringLiteral("kimeEdit"))->setText(QStringLiteral("sukru@ogut.com.tr; muhasebe@ogut.com.tr"));
                QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("gonderButton")), Qt::LeftButton);
                // The form's result after the click becomes the dialog's return value.
                return form.result();
            },
            &offered);
        QVERIFY(offered);
        QCOMPARE(subject, QStringLiteral("Öğüt Bilişim - carilistesi"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("E-posta gönderildi: sukru@ogut.com.tr, muhasebe@ogut.com.tr"));

        const QList<FakeSmtpServer::Mail> mails = server.mails();
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails[0].login, kSender);
        QCOMPARE(mails[0].rcptTos, (QStringList{"sukru@ogut.com.tr", "muhasebe@ogut.com.tr"}));
        // The From header pairs the company name with the sender address.
        QCOMPARE(mails[0].from, QStringLiteral("Öğüt Bilişim <%1>").arg(kSender));
        QCOMPARE(mails[0].subject, subject);
        QCOMPARE(mails[0].attachments.size(), 1);
        QCOMPARE(mails[0].attachments[0].fileName, QStringLiteral("carilistesi.pdf"));
        QCOMPARE(mails[0].attachments[0].contentType, QStringLiteral("application/pdf"));
        const QString pdf = folder_.filePath(QStringLiteral("ek.pdf"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(mails[0].attachments[0].data);
        f.close();
        // The attachment is written to disk and its page texts are joined with form feeds for one
        // search.
        const QString text = pdfPages(pdf).join(QLatin1Char('\f'));
        QVERIFY2(text.contains(QStringLiteral("CARİ LİSTESİ")) && text.contains(QStringLiteral("Şükrü Öğüt")), qPrintable(text));
    }

    void aRefusedMailKeepsTheFormOpen_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a bad address") << "sukru.ogut.com.tr" << kPassword << int(Dialogs::Kind::Message)
                                       << "Alıcı e-posta adresi geçersiz: \"sukru.ogut.com.tr\"";
        // Only separators and blanks count as no address at all.
        QTest::newRow("no address") << " ; " << kPassword << int(Dialogs::Kind::Message) << "Alıcı e-posta adresi yok.";
        QTest::newRow("a wrong password") << "sukru@ogut.com.tr" << "yanlis" << int(Dialogs::Kind::Error)
                                          << "kullanıcı adını veya şifreyi kabul etmedi";
    }

    // What the user typed stays in the form; nothing is sent until it goes through.
    void aRefusedMailKeepsTheFormOpen()
    {
        QFETCH(QString, to);
        QFETCH(QString, password);
        QFETCH(int, kind);
        QFETCH(QString, said);
        FakeSmtpServer server({kSender, kPassword, false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        // For the wrong-password row, the stored password differs from the one the server expects.
        mailSettings(QStringLiteral("127.0.0.1"), server.port(), password);
        bool stayed = false;
        QString kept;
        mailFromThePreview([&](QDialog& form) {
            auto* kime = form.findChild<QLineEdit*>(QStringLiteral("kimeEdit"));
            kime->setText(to);
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("gonderButton")), Qt::LeftButton);
            // After the refused send the form must still be visible and not accepted.
            stayed = form.isVisible() && form.result() != QDialog::Accepted;
            kept = kime->text();
            // Vazgeç closes the form, so the preview and raporla can return.
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("vazgecButton")), Qt::LeftButton);
            return form.result();
        });
        QVERIFY(stayed);
        QCOMPARE(kept, to);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(int(Dialogs::shown().first().kind), kind);
        QVERIFY2(Dialogs::shown().first().text.contains(said), qPrintable(Dialogs::shown().first().text));
        QVERIFY(server.mails().isEmpty());
    }

    void withoutMailSettingsTheUserIsTold()
    {
        // With no server or address, the mail form never opens and a single message tells the user
        // what to fill in.
        mailSettings(QString(), 587, QString());
        bool formShown = false;
        mailFromThePreview([&](QDialog&) {
            formShown = true;
            return int(QDialog::Rejected);
        });
        QVERIFY(!formShown);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text,
                 QStringLiteral("E-posta gönderebilmek için Tanımlamalar ekranında Mail Server ve Mail Adresi bilgilerini giriniz."));
    }
};

QTEST_MAIN(ReportsTest)
#include "tst_reports.moc"
