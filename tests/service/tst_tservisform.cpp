/*
 * Exercises the technical service job form and the device type and operation editors against a
 * fixture database: intake with a drawn code and priced operations, edit, delete, receipts,
 * customer search, counters, keys, and closing with its postings. Before every test, init
 * truncates the service-related tables and seeds two customers, two device types, four priced
 * operations, two cash boxes and two banks, so ids start from 1 again. Every modal dialog is
 * recorded in formlar_ by object name and rejected, so a receipt preview shows up as
 * "ReportPreview" without blocking. Message boxes are answered from a queue filled by
 * Dialogs::answerNext, and their texts are read through shownTexts. Jobs inserted directly through
 * `is` default to an open job of the first customer priced 100.
 */
#include "app/anaekranform.h"
#include "app/workstationsettings.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/renderedreport.h"
#include "platform/report/reportcomponent.h"
#include "platform/turkishformats.h"
#include "postings/servicecharge.h"
#include "service/cihazislemform.h"
#include "service/cihazturform.h"
#include "service/tservisform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <memory>

using namespace FormDriver;

namespace {
// User id put on the main window; jobs and postings are expected to carry it as receiver, closer
// and recorder.
const int Kullanici = 7;
// Text shown when a required field is empty; it is compared exactly.
const QString BosAlan = QStringLiteral("Lütfen Boş Alanları Doldurunuz");
// The save question, trailing space included; comparisons are exact, so the space matters.
const QString KayitSorusu = QStringLiteral("Bu Servis İşlemini Kaydetmek İstediğinizden Emin Misiniz? ");

// Texts of a combo box's items in index order.
QStringList ogeler(const QComboBox* c)
{
    QStringList s;
    for (int i = 0; i < c->count(); ++i)
        s << c->itemText(i);
    return s;
}

// Texts of a list widget's items in row order.
QStringList ogeler(const QListWidget* l)
{
    QStringList s;
    for (int i = 0; i < l->count(); ++i)
        s << l->item(i)->text();
    return s;
}

void tikla(QWidget& form, const char* ad)
{
    QPushButton* b = control<QPushButton>(form, ad);
    // A disabled QPushButton ignores click(), so this check turns a silent no-op into a failure
    // that names the button.
    QVERIFY2(b->isEnabled(), ad);
    b->click();
}

void sec(QListWidget* liste, const QString& islem)
{
    // Only exact matches count; for a name listed twice, such as "Ekran Değişimi", the first row
    // is picked.
    const QList<QListWidgetItem*> bulunan = liste->findItems(islem, Qt::MatchExactly);
    QVERIFY2(!bulunan.isEmpty(), qPrintable(islem));
    // Emitting the signal runs the form's double-click handler without needing mouse geometry.
    emit liste->itemDoubleClicked(bulunan.first());
}

void tusla(QWidget* hedef, int tus)
{
    // The int is cast to Qt::Key so that callers can pass the enum values directly.
    QTest::keyClick(hedef, Qt::Key(tus));
}
}

// Service jobs on the test server: intake with its code and priced operations, edit, delete, the
// refusals, the searches, the receipts, the counters; and the device type and operation editors.
class TservisformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    // Main window whose kullaniciid the form is expected to record.
    std::unique_ptr<Tanaekranform> ana_;
    // Ids of the two customers seeded by init, renewed before each test.
    int cari_ = 0, ikinciCari_ = 0;
    QStringList formlar_;   // modal forms shown, by object name

    TestDb& db() { return fx_->db(); }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }

    std::unique_ptr<Ttservisform> ac()
    {
        // Each test gets its own form, shown at once so that visibility checks on its pages hold.
        auto f = std::make_unique<Ttservisform>();
        f->show();
        return f;
    }

    // The job's columns as text, Null as "NULL".
    QStringList satir(const QString& sql, const QVariantMap& params = {})
    {
        // A separate named connection, so reading runs apart from the form's own queries.
        QSqlQuery q(db().connect(QStringLiteral("satir")));
        q.prepare(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        QStringList out;
        // Only the first row is read; an empty list means no row matched.
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        return out;
    }

    int is(const QVariantMap& sutunlar)
    {
        // Defaults: an open job of the first customer with type id 1 (TELEFON, seeded first), code
        // 111111, priced 100 with no discount and "Format(100TL)" done. Tests that add more than
        // one job give the others their own serviskodu.
        QVariantMap s{{"ckodu", cari_}, {"cihazturu", "1"}, {"cihazadi", "iPhone 11"}, {"islemdurumu", "AÇIK"},
                      {"cihazdurumu", "İşleme Alındı"}, {"teslimtarihi", "2024-03-05 10:00:00"}, {"serviskodu", "111111"},
                      {"islemfiyati", "100"}, {"iskonto", "0"}, {"ucret", "100"}, {"yapilanlar", "Format(100TL)"}};
        // Any given column replaces its default.
        for (auto it = sutunlar.cbegin(); it != sutunlar.cend(); ++it)
            s.insert(it.key(), it.value());
        return fx_->insert(QStringLiteral("teknikservis"), s);
    }

    // A new job for the current customer, typed as a user does: type, name and complaint.
    void yeniIs(Ttservisform& f, const QString& tur = QStringLiteral("TELEFON"),
                const QString& ad = QStringLiteral("Galaxy S9"))
    {
        // Starts the new job through the button, so the six-digit code is drawn here.
        tikla(f, "yeniServisButton");
        auto* turKutusu = control<QComboBox>(f, "cihazturuCombo");
        // findText returns -1 for a type that is not listed; the index is then cleared and the
        // name typed as edit text, as for TABLET.
        turKutusu->setCurrentIndex(turKutusu->findText(tur));
        if (turKutusu->currentIndex() < 0)
            turKutusu->setEditText(tur);
        typeText(control<QLineEdit>(f, "cihazadiEdit"), ad);
        // A complaint is typed so that tests can show it survives a refused save.
        typeText(control<QPlainTextEdit>(f, "sikayetMemo"), QStringLiteral("Ekran kırık"));
    }

    // Modal forms are recorded and closed at once.
    void kaydet()
    {
        // Every modal dialog, receipt previews included, is recorded by object name and rejected
        // at once, so no test blocks.
        Dialogs::setModalHandler([this](QDialog& d) {
            formlar_ << d.objectName();
            return int(QDialog::Rejected);
        });
    }

    void kaydet(Ttservisform& f, QMessageBox::StandardButton cevap = QMessageBox::Yes)
    {
        // The answer is queued before the click because the question is asked during the click.
        Dialogs::answerNext(cevap);
        tikla(f, "kaydetButton");
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("tservis"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        ana_ = std::make_unique<Tanaekranform>();
        ana_->kullaniciid = Kullanici;
        // The shipped receipts, in the test's program folder.
        QVERIFY(QDir().mkpath(ProgramFolder::file(QStringLiteral("raporlar"))));
        for (const char* ad : {"servisgirisfisi.fr3", "serviscikisfisi.fr3"}) {
            const QString hedef = ProgramFolder::file(QStringLiteral("raporlar/") + QString::fromLatin1(ad));
            // QFile::copy does not overwrite an existing file, so any old copy is removed first.
            QFile::remove(hedef);
            QVERIFY(QFile::copy(QStringLiteral(PELMORA_SOURCE_DIR "/resources/raporlar/") + QString::fromLatin1(ad), hedef));
        }
    }

    void cleanupTestCase()
    {
        // The main window is destroyed before the fixture it was created against.
        ana_.reset();
        fx_.reset();
    }

    void init()
    {
        // Forgets the shown messages and queued answers of the previous test.
        Dialogs::reset();
        formlar_.clear();
        // Restores the recording handler, which some tests replace.
        kaydet();
        // An empty ini resets workstation settings such as the receipt boxes, which receiptButtons
        // changes.
        fx_->writeIni(QString());
        // Truncation also restarts the ids, which the tests rely on: the first type is 1, and the
        // first cash box and bank are 1.
        for (const char* t : {"cari", "teknikservis", "cihazturleri", "cihazislemler", "bilgilendirmeler", "carihareketler",
                              "kasa", "kasalar", "bankalar", "bankahareketleri"})
            db().exec(QStringLiteral("truncate table ") + QString::fromLatin1(t));
        // The first customer has a gsm number and group MÜŞTERİ; the second is in group TEDARİKÇİ.
        cari_ = fx_->insert(QStringLiteral("cari"), {{"cari_kodu", "C1"}, {"cari_adi", "AHMET"}, {"cari_soyadi", "ŞAHİN"},
                                                     {"grup", "MÜŞTERİ"}, {"gsm", "5321112233"}});
        ikinciCari_ = fx_->insert(QStringLiteral("cari"), {{"cari_kodu", "C2"}, {"cari_adi", "İlker"},
                                                           {"cari_soyadi", "Işık"}, {"grup", "TEDARİKÇİ"}});
        db().exec(QStringLiteral("insert into cihazturleri (cihazturu) values ('TELEFON'), ('BİLGİSAYAR')"));
        // "Ekran Değişimi" is priced twice, at 150,50 for TELEFON and 300 for BİLGİSAYAR; only
        // TELEFON has "Batarya", at 80.
        db().exec(QStringLiteral("insert into cihazislemler (islem, islemturu, tutar) values "
                                 "('Ekran Değişimi', 'TELEFON', 150.50), ('Batarya', 'TELEFON', 80), "
                                 "('Format', 'BİLGİSAYAR', 100), ('Ekran Değişimi', 'BİLGİSAYAR', 300)"));
        db().exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez Kasa'), ('Şube Kasası')"));
        db().exec(QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat'), ('İş Bankası')"));
    }

    void cleanup()
    {
        // Drops the handler so dialogs outside a test are not recorded.
        Dialogs::setModalHandler({});
        // Every question shown must have had a queued answer.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    // --- intake ---

    // The main road: a new job for the current customer, priced from the price list, written with
    // every documented column, then listed first and shown, with the intake receipt.
    void receivesAPricedJob()
    {
        auto f = ac();
        // The new job is created for the customer that is current in the shared customer query.
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), cari_));
        yeniIs(*f);
        const QString kod = control<QLineEdit>(*f, "serviskoduEdit")->text();
        // The drawn code must be exactly six digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{6}$")).match(kod).hasMatch(), qPrintable(kod));
        QCOMPARE(control<QTabWidget>(*f, "cxPageControl1")->currentWidget()->objectName(), QStringLiteral("servisSayfasi"));
        // The customer tab is hidden while a job is being typed.
        QVERIFY(!control<QTabWidget>(*f, "cxPageControl1")->isTabVisible(0));
        QCOMPARE(control<QComboBox>(*f, "cihazDurumuCombo")->currentText(), QStringLiteral("İşleme Alındı"));

        // With the placeholder, every operation; a same-named one takes the first row's price.
        auto* liste = control<QListWidget>(*f, "islemListesi");
        // With the placeholder type chosen every operation is offered, both "Ekran Değişimi" rows
        // included.
        QCOMPARE(ogeler(liste), (QStringList{"Ekran Değişimi", "Batarya", "Format", "Ekran Değişimi"}));
        sec(liste, QStringLiteral("Ekran Değişimi"));
        sec(liste, QStringLiteral("Batarya"));
        // "Ekran Değişimi" takes the first row's 150,50; adding Batarya's 80 makes the price
        // 230,50.
        QCOMPARE(control<QLineEdit>(*f, "islemFiyatiEdit")->text(), QStringLiteral("230,50"));
        overwrite(control<QLineEdit>(*f, "iskontoEdit"), QStringLiteral("30,5"));
        // 230,50 less the 30,50 discount gives 200,00.
        QCOMPARE(control<QLineEdit>(*f, "toplamBedelEdit")->text(), QStringLiteral("200,00"));
        control<QLineEdit>(*f, "cihazkoduEdit")->setText(QStringLiteral("UK-1"));
        control<QLineEdit>(*f, "barkodnoEdit")->setText(QStringLiteral("869000"));
        // A serial number with a single and a double quote is stored exactly as typed.
        control<QLineEdit>(*f, "cihazserinoEdit")->setText(QStringLiteral("SN'9\"1"));
        control<QPlainTextEdit>(*f, "aksesuarMemo")->setPlainText(QStringLiteral("Şarj aleti"));
        control<QPlainTextEdit>(*f, "aciklamaMemo")->setPlainText(QStringLiteral("Acil"));
        control<QDateEdit>(*f, "tahminiTarihEdit")->setDate(QDate(2024, 3, 9));
        control<QTimeEdit>(*f, "tahminiSaatEdit")->setTime(QTime(17, 30, 0));

        kaydet(*f);
        // The save question is the only message.
        QCOMPARE(shownTexts(), QStringList{KayitSorusu});
        QCOMPARE(formlar_, QStringList{"ReportPreview"});   // "Giriş Formu Yazdır" is ticked by default
        // The preview was filled from the intake template.
        QCOMPARE(ana_->frxReport1->fileName().section(QLatin1Char('/'), -1), QStringLiteral("servisgirisfisi.fr3"));

        // Both the intake date and the warranty year are today.
        const QString bugun = QDate::currentDate().toString(Qt::ISODate);
        // The type is stored as id "1" and teslimalan as the user; yapilanlar keeps each pick as
        // name(price) on its own line; prices have four decimals and the charge two; cari, birimi
        // and the closing columns stay NULL.
        QCOMPARE(satir(QStringLiteral("select ckodu, cari, serviskodu, cihazkodu, cihazturu, cihazadi, barkodno, cihazserino,"
                                      " teslimalan, date(teslimtarihi), tahminiteslimtarihi, tahminiteslimsaati, sikayet,"
                                      " cihazaksesuar, yapilacakislemler, aciklama, garantidurumu, garantiay, date(garantiyil),"
                                      " cihazdurumu, yapilanlar, islemfiyati, iskonto, ucret, birimi, islemdurumu,"
                                      " sonlandirmatarihi, islemibitiren from teknikservis")),
                 (QStringList{QString::number(cari_), "NULL", kod, "UK-1", "1", "Galaxy S9", "869000", "SN'9\"1",
                              QString::number(Kullanici), bugun, "2024-03-09", "17:30:00", "Ekran kırık", "Şarj aleti", "",
                              "Acil", "Yok", "0", bugun, "İşleme Alındı", "Ekran Değişimi(150,5TL)\nBatarya(80TL)",
                              "230.5000", "30.5000", "200.00", "NULL", "AÇIK", "NULL", "NULL"}));

        // Back to browsing, the new job listed first and shown.
        QVERIFY(f->kayitmodu.isEmpty());
        QVERIFY(control<QPushButton>(*f, "yeniServisButton")->isEnabled());
        QVERIFY(!control<QPushButton>(*f, "kaydetButton")->isEnabled());
        QVERIFY(!control<QWidget>(*f, "urunBilgileriGroup")->isEnabled());
        // The saved job is now the only one listed, with its type name in cturu.
        QCOMPARE(dm->tservisquery.recordCount(), 1);
        QCOMPARE(dm->tservisquery.value(QStringLiteral("cturu")).toString(), QStringLiteral("TELEFON"));
        // An open job is labelled AKTİF.
        QCOMPARE(control<QLabel>(*f, "servisDurumuLabel")->text(), QStringLiteral("AKTİF"));
        QCOMPARE(control<QComboBox>(*f, "cihazturuCombo")->currentText(), QStringLiteral("TELEFON"));
    }

    // Only the customer's own jobs are listed, newest first, and only those whose type exists.
    void aJobOfNoKnownTypeIsStoredButNeverListed()
    {
        auto f = ac();
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), cari_));
        // TABLET is not a seeded type, so its name is typed into the combo.
        yeniIs(*f, QStringLiteral("TABLET"));
        QCOMPARE(control<QComboBox>(*f, "cihazturuCombo")->currentText(), QStringLiteral("TABLET"));
        kaydet(*f);
        // An unknown type name is stored as type id 0.
        QCOMPARE(scalar(QStringLiteral("select cihazturu from teknikservis")).toString(), QStringLiteral("0"));
        // The stored job is not listed for the customer.
        QCOMPARE(dm->tservisquery.recordCount(), 0);
    }

    void requiredFields_data()
    {
        QTest::addColumn<QString>("bos");
        QTest::newRow("Ürün Adı") << "cihazadi";
        QTest::newRow("Ürün  Türü") << "cihazturu";
    }

    // A missing required field refuses the save and keeps the input; filled in, the same job saves.
    void requiredFields()
    {
        QFETCH(QString, bos);
        auto f = ac();
        yeniIs(*f);
        const QString kod = control<QLineEdit>(*f, "serviskoduEdit")->text();
        auto* ad = control<QLineEdit>(*f, "cihazadiEdit");
        auto* tur = control<QComboBox>(*f, "cihazturuCombo");
        // Either the device name is cleared or the type's edit text is emptied.
        if (bos == QLatin1String("cihazadi"))
            ad->clear();
        else
            tur->setEditText(QString());
        // No answer is queued: the check refuses the save before any question.
        tikla(*f, "kaydetButton");
        QCOMPARE(shownTexts(), QStringList{BosAlan});
        // The form stays in new-record mode with the complaint still typed.
        QCOMPARE(f->kayitmodu, QStringLiteral("Yeni Kayıt"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from teknikservis")).toInt(), 0);
        QCOMPARE(control<QPlainTextEdit>(*f, "sikayetMemo")->toPlainText(), QStringLiteral("Ekran kırık"));

        // The missing field is filled and the same job saved, keeping the code drawn at the start.
        if (bos == QLatin1String("cihazadi"))
            typeText(ad, QStringLiteral("Galaxy S9"));
        else
            tur->setCurrentIndex(tur->findText(QStringLiteral("TELEFON")));
        kaydet(*f);
        QCOMPARE(satir(QStringLiteral("select serviskodu, cihazadi, cihazturu from teknikservis")),
                 (QStringList{kod, "Galaxy S9", "1"}));
    }

    // "No" to the save question writes nothing and leaves the job being typed.
    void answeringNoKeepsEditing()
    {
        auto f = ac();
        yeniIs(*f);
        kaydet(*f, QMessageBox::No);
        QCOMPARE(f->kayitmodu, QStringLiteral("Yeni Kayıt"));
        // Save stays available so the user can try again.
        QVERIFY(control<QPushButton>(*f, "kaydetButton")->isEnabled());
        QCOMPARE(scalar(QStringLiteral("select count(*) from teknikservis")).toInt(), 0);
        // No receipt preview is opened either.
        QVERIFY(formlar_.isEmpty());
    }

    void badDiscountIsRefused_data()
    {
        QTest::addColumn<QString>("iskonto");
        QTest::addColumn<QString>("toplam");   // "Toplam Bedel" meanwhile
        // The total 149,50 is 150,50 less 1, not less 1,5: the point in "1.5" is not read as a
        // decimal separator.
        QTest::newRow("point as decimal separator") << "1.5" << "149,5";
        // 150,50 - 9.999.999 = -9.999.848,50 is shown, but the discount is too large for its
        // column and the save refuses it.
        QTest::newRow("beyond the column") << "9999999" << "-9.999.848,5";
    }

    // A discount that is no amount, or too large for its column, is refused before anything is written;
    // while it is not an amount the total keeps its last value.
    void badDiscountIsRefused()
    {
        QFETCH(QString, iskonto);
        QFETCH(QString, toplam);
        auto f = ac();
        yeniIs(*f);
        sec(control<QListWidget>(*f, "islemListesi"), QStringLiteral("Ekran Değişimi"));
        overwrite(control<QLineEdit>(*f, "iskontoEdit"), iskonto);
        // The expected total goes through the Turkish parser and money format, so "149,5" compares
        // as "149,50".
        QCOMPARE(control<QLineEdit>(*f, "toplamBedelEdit")->text(), TurkishFormat::money(*Amount::tryParseTurkish(toplam)));
        tikla(*f, "kaydetButton");
        QCOMPARE(shownTexts().size(), 1);
        // The single message names the discount field.
        QVERIFY2(shownTexts().first().contains(QStringLiteral("İskonto")), qPrintable(shownTexts().first()));
        QCOMPARE(f->kayitmodu, QStringLiteral("Yeni Kayıt"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from teknikservis")).toInt(), 0);
    }

    // --- the service code ---

    void codeOfADrawnNumber_data()
    {
        QTest::addColumn<quint32>("sayi");
        QTest::addColumn<QString>("kod");
        // kodMetni pads a shorter number on the right with 4s up to six digits: 12345 gives 123454
        // and 7 gives 744444.
        QTest::newRow("five digits: one 4") << 12345u << "123454";
        QTest::newRow("four digits: two 4s") << 1234u << "123444";
        QTest::newRow("one digit") << 7u << "744444";
        QTest::newRow("six digits") << 654321u << "654321";
        // A longer number keeps its first six digits: 987654321 gives 987654.
        QTest::newRow("nine digits: the first six") << 987654321u << "987654";
        // Zero gives an empty code, which means another number has to be drawn.
        QTest::newRow("zero: drawn again") << 0u << "";
    }
    void codeOfADrawnNumber()
    {
        QFETCH(quint32, sayi);
        QFETCH(QString, kod);
        QCOMPARE(Ttservisform::kodMetni(sayi), kod);
    }

    // A code held by a stored job (of any customer) is drawn again; 0 is skipped.
    void theCodeIsUniqueAmongStoredJobs()
    {
        // A job of the second customer holds 123454, so the code must be unique across all
        // customers.
        is({{"serviskodu", "123454"}, {"ckodu", ikinciCari_}});
        auto f = ac();
        // 0 is skipped, 12345 and 123454000 both give the taken 123454, and 222222 is free.
        QList<quint32> cekilis{0, 12345, 123454000, 222222};
        // kodCek replaces the form's own draw with this list.
        f->kodCek = [&cekilis] { return cekilis.takeFirst(); };
        tikla(*f, "yeniServisButton");
        QCOMPARE(control<QLineEdit>(*f, "serviskoduEdit")->text(), QStringLiteral("222222"));
        // All four draws were used, none left over.
        QVERIFY(cekilis.isEmpty());
        // Leaves new-record mode before the form goes away.
        tikla(*f, "vazgecButton");
    }

    // --- edit, delete and their refusals ---

    // Editing writes the page back to the job; the prices, customer, receiver and state stay.
    void editsAJob()
    {
        // Receiver 3 differs from the user, so the save can be seen not to overwrite it.
        const int id = is({{"teslimalan", 3}, {"garantidurumu", "Yok"}, {"garantiay", "0"}});
        auto f = ac();
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), cari_));
        QCOMPARE(control<QLineEdit>(*f, "cihazadiEdit")->text(), QStringLiteral("iPhone 11"));
        // The form opens on the customer's job, with its price shown as 100,00.
        QCOMPARE(control<QLineEdit>(*f, "islemFiyatiEdit")->text(), QStringLiteral("100,00"));
        tikla(*f, "duzenleButton");
        // In edit mode the operation side panel is off, while delete and closing stay on.
        QVERIFY(!control<QWidget>(*f, "islemlerYanPanel")->isEnabled());
        QVERIFY(control<QPushButton>(*f, "silButton")->isEnabled());
        QVERIFY(control<QPushButton>(*f, "servisIslemleButton")->isEnabled());
        retype(control<QLineEdit>(*f, "cihazadiEdit"), QStringLiteral("iPhone 12"));
        auto* tur = control<QComboBox>(*f, "cihazturuCombo");
        // BİLGİSAYAR has id 2 after init.
        tur->setCurrentIndex(tur->findText(QStringLiteral("BİLGİSAYAR")));
        QVERIFY(choose(control<QComboBox>(*f, "cihazDurumuCombo"), QStringLiteral("Servis İşlemi Bitti")));
        QVERIFY(choose(control<QComboBox>(*f, "garantiDurumuCombo"), QStringLiteral("Var")));
        retype(control<QLineEdit>(*f, "garantiAyEdit"), QStringLiteral("24"));
        kaydet(*f);
        // Name, type, device state and warranty change; customer, receiver 3, prices, state, done
        // list and code keep their stored values.
        QCOMPARE(satir(QStringLiteral("select ckodu, teslimalan, cihazadi, cihazturu, cihazdurumu, garantidurumu, garantiay,"
                                      " islemfiyati, iskonto, ucret, islemdurumu, yapilanlar, serviskodu from teknikservis"
                                      " where id=:id"),
                       {{"id", id}}),
                 (QStringList{QString::number(cari_), "3", "iPhone 12", "2", "Servis İşlemi Bitti", "Var", "24",
                              "100.0000", "0.0000", "100.00", "AÇIK", "Format(100TL)", "111111"}));
    }

    void closedJobsAreRefused_data()
    {
        QTest::addColumn<QString>("buton");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("edit") << "duzenleButton" << "Durumu Kapatılmış olan bir servis kaydını düzenleyemezsiniz.";
        QTest::newRow("delete") << "silButton" << "Durumu Kapatılmış olan bir servis kaydını silemezsiniz.";
    }
    void closedJobsAreRefused()
    {
        QFETCH(QString, buton);
        QFETCH(QString, mesaj);
        // A closed job that has a closing date.
        is({{"islemdurumu", "KAPALI"}, {"sonlandirmatarihi", "2024-03-08"}});
        auto f = ac();
        QCOMPARE(control<QLabel>(*f, "servisDurumuLabel")->text(), QStringLiteral("KAPALI"));
        QVERIFY(!control<QPushButton>(*f, "servisIslemleButton")->isEnabled());
        // For a closed job the delivery date box shows the closing date as dd.MM.yyyy.
        QCOMPARE(control<QLineEdit>(*f, "teslimTarihiEdit")->text(), QStringLiteral("08.03.2024"));
        tikla(*f, buton.toLatin1().constData());
        // The refusal is the only message; the form enters no mode and the row stays.
        QCOMPARE(shownTexts(), QStringList{mesaj});
        QVERIFY(f->kayitmodu.isEmpty());
        QCOMPARE(scalar(QStringLiteral("select count(*) from teknikservis")).toInt(), 1);
    }

    void stateDisplay_data()
    {
        QTest::addColumn<QString>("durum");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("islemle");   // "Servis İşlemle"
        QTest::addColumn<bool>("kapali");    // "YAPILAN İŞLEMLER" and "Ücret Bilgileri" shown
        QTest::newRow("open") << "AÇIK" << "AKTİF" << true << false;
        QTest::newRow("closed") << "KAPALI" << "KAPALI" << false << true;
        // DIŞ SERVİS is shown on two lines and behaves like an open job.
        QTest::newRow("outside service: open") << "DIŞ SERVİS" << "DIŞ\nSERVİS" << true << false;
    }
    void stateDisplay()
    {
        QFETCH(QString, durum);
        QFETCH(QString, metin);
        QFETCH(bool, islemle);
        QFETCH(bool, kapali);
        is({{"islemdurumu", durum}, {"ucret", "150.5"}, {"birimi", "USD"}});
        auto f = ac();
        // Tab 1 is brought up so that the groups on it can be visible.
        control<QTabWidget>(*f, "cxPageControl1")->setCurrentIndex(1);
        QCOMPARE(control<QLabel>(*f, "servisDurumuLabel")->text(), metin);
        QCOMPARE(control<QPushButton>(*f, "servisIslemleButton")->isEnabled(), islemle);
        QCOMPARE(control<QWidget>(*f, "ucretBilgileriGroup")->isVisible(), kapali);
        QCOMPARE(control<QWidget>(*f, "yapilanIslemlerGroup")->isVisible(), kapali);
        // A charge of 150.5 is shown as 150,50 with its currency.
        QCOMPARE(control<QLineEdit>(*f, "ucretEdit")->text(), QStringLiteral("150,50"));
        QCOMPARE(control<QComboBox>(*f, "paraBirimiCombo")->currentText(), QStringLiteral("USD"));
        if (durum != QLatin1String("KAPALI")) {   // an outside-service job is edited like an open one
            tikla(*f, "duzenleButton");
            QCOMPARE(f->kayitmodu, QStringLiteral("Düzenle"));
            tikla(*f, "vazgecButton");
        }
    }

    void deletesAnOpenJobOnYes_data()
    {
        QTest::addColumn<bool>("evet");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deletesAnOpenJobOnYes()
    {
        QFETCH(bool, evet);
        const int eski = is({});
        const int yeni = is({{"serviskodu", "222222"}, {"cihazadi", "Laptop"}});
        auto f = ac();
        QCOMPARE(dm->tservisquery.value(QStringLiteral("id")).toInt(), yeni);   // newest first
        // The answer is queued before delete is clicked.
        Dialogs::answerNext(evet ? QMessageBox::Yes : QMessageBox::No);
        tikla(*f, "silButton");
        QCOMPARE(shownTexts(), QStringList{"Bu Servis İşlemini Silmek İstediğinizden Emin Misiniz?"});
        // The question's caption is checked as well as its text.
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Silme İşlemi"));
        // Yes removes only the current, newest job; No keeps both.
        QCOMPARE(scalar(QStringLiteral("select group_concat(id order by id) from teknikservis")).toString(),
                 evet ? QString::number(eski) : QStringLiteral("%1,%2").arg(eski).arg(yeni));
        // The listed jobs match the table after the answer.
        QCOMPARE(dm->tservisquery.recordCount(), evet ? 1 : 2);
    }

    // While a new job is typed the current job cannot be deleted from under it.
    void deleteIsOffWhileANewJobIsTyped()
    {
        is({});
        auto f = ac();
        QVERIFY(control<QPushButton>(*f, "silButton")->isEnabled());
        tikla(*f, "yeniServisButton");
        // Delete turns off as soon as new-record mode starts.
        QVERIFY(!control<QPushButton>(*f, "silButton")->isEnabled());
        // A function key pressed while delete is off shows no question.
        tusla(control<QLineEdit>(*f, "cihazadiEdit"), Qt::Key_F4);
        QVERIFY(Dialogs::shown().isEmpty());
        tikla(*f, "vazgecButton");
        // Cancelling turns delete back on.
        QVERIFY(control<QPushButton>(*f, "silButton")->isEnabled());
    }

    // Cancelling shows the stored job again and, with "Giriş Formu Yazdır" ticked, its intake receipt.
    void cancellingShowsTheStoredJobAndTheReceipt()
    {
        is({});
        auto f = ac();
        tikla(*f, "duzenleButton");
        // The name is changed in edit mode, then the edit is cancelled before saving.
        retype(control<QLineEdit>(*f, "cihazadiEdit"), QStringLiteral("başka"));
        tikla(*f, "vazgecButton");
        // The stored name returns to the page and the table is untouched.
        QCOMPARE(control<QLineEdit>(*f, "cihazadiEdit")->text(), QStringLiteral("iPhone 11"));
        // The empty ini leaves "Giriş Formu Yazdır" ticked, so cancelling opens the intake
        // preview.
        QCOMPARE(formlar_, QStringList{"ReportPreview"});
        QCOMPARE(scalar(QStringLiteral("select cihazadi from teknikservis")).toString(), QStringLiteral("iPhone 11"));
    }

    void receiptButtons_data()
    {
        QTest::addColumn<QString>("buton");
        QTest::addColumn<QString>("kutu");
        QTest::addColumn<QString>("sablon");
        // Each row names the print button, the box that gates it and the template it loads.
        QTest::newRow("intake") << "servisGirisFormuButton" << "girisFormuCheck" << "servisgirisfisi.fr3";
        QTest::newRow("exit") << "servisCikisFormuButton" << "cikisFormuCheck" << "serviscikisfisi.fr3";
    }
    // Each receipt prints the current job only while its box is ticked; a click on the box is kept.
    void receiptButtons()
    {
        QFETCH(QString, buton);
        QFETCH(QString, kutu);
        QFETCH(QString, sablon);
        is({});
        auto f = ac();
        auto* k = control<QCheckBox>(*f, kutu.toLatin1().constData());
        // The box starts unticked whatever its default, so the first button click must show no
        // preview.
        if (k->isChecked())
            k->click();
        tikla(*f, buton.toLatin1().constData());
        QVERIFY(formlar_.isEmpty());
        // A click on the box ticks it and, as checked at the end, is saved to the workstation ini.
        k->click();
        tikla(*f, buton.toLatin1().constData());
        QCOMPARE(formlar_, QStringList{"ReportPreview"});
        QCOMPARE(ana_->frxReport1->fileName().section(QLatin1Char('/'), -1), sablon);
        QStringList metinler;
        // The report is rendered and every item text gathered; the current job's device name must
        // appear on some page.
        for (const RenderedPage& sayfa : ana_->frxReport1->prepareReport())
            for (const RenderedItem& oge : sayfa.items)
                metinler << oge.text;
        QVERIFY2(metinler.join(' ').contains(QStringLiteral("iPhone 11")), qPrintable(metinler.join('|')));
        // The setting is stored under Program as girisformu or cikisformu with the value "1".
        const QString anahtar = kutu == QLatin1String("girisFormuCheck") ? QStringLiteral("girisformu") : QStringLiteral("cikisformu");
        QCOMPARE(WorkstationSettings().read(QStringLiteral("Program"), anahtar), QStringLiteral("1"));
    }

    // --- customers, searches and counters ---

    void noCustomerNoJob_data()
    {
        QTest::addColumn<QString>("buton");
        QTest::newRow("new") << "yeniServisButton";
        QTest::newRow("edit") << "duzenleButton";
    }
    void noCustomerNoJob()
    {
        QFETCH(QString, buton);
        // Removes the customers init seeded, leaving the customer query empty.
        db().exec(QStringLiteral("truncate table cari"));
        auto f = ac();
        tikla(*f, buton.toLatin1().constData());
        // The message holds a literal "\r" between its two sentences and is compared exactly.
        QCOMPARE(shownTexts(), QStringList{"Lütfen Bu işlemi yapabilmek için cari işlemler kısmından yeni bir cari "
                                           "ekleyiniz.\rDaha Sonra Aktif Cariyi Seçip Yeni Giriş Kaydı Tuşuna Basınız."});
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Teknik Servis Bilgi Mesajı"));
        // No mode is entered.
        QVERIFY(f->kayitmodu.isEmpty());
    }

    void customerSearch_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("kodlar");
        // The searches run over the two customers seeded by init, codes C1 and C2.
        QTest::newRow("lower case finds upper case") << "şahin" << QStringList{"C1"};
        QTest::newRow("dotted i upper-cased to İ") << "ilker" << QStringList{"C2"};
        QTest::newRow("dotless ı") << "ışık" << QStringList{"C2"};
        QTest::newRow("code as typed") << "c2" << QStringList{"C2"};
        // An empty search lists everyone, newest first.
        QTest::newRow("empty: everyone, newest first") << "" << QStringList{"C2", "C1"};
        // A quote finds nothing and causes no error.
        QTest::newRow("a quote is text") << "a'b" << QStringList{};
    }
    // Name columns match as typed, in lower and in upper case; the code only as typed.
    void customerSearch()
    {
        QFETCH(QString, metin);
        QFETCH(QStringList, kodlar);
        auto f = ac();
        auto* arama = control<QLineEdit>(*f, "aramaEdit");
        typeText(arama, metin);
        tikla(*f, "sorgulaButton");
        // The codes are read from the shared customer query after the search.
        QCOMPARE(dm->cariquery.columnTexts(QStringLiteral("cari_kodu")), kodlar);
    }

    // The jobs follow the current customer.
    void jobsFollowTheCustomer()
    {
        is({{"cihazadi", "birinci"}});
        // The second job belongs to the second customer and gets its own code.
        is({{"cihazadi", "ikinci"}, {"ckodu", ikinciCari_}, {"serviskodu", "222222"}});
        auto f = ac();
        // Moving the customer query refills the job query and the page.
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), ikinciCari_));
        QCOMPARE(dm->tservisquery.columnTexts(QStringLiteral("cihazadi")), QStringList{"ikinci"});
        QCOMPARE(control<QLineEdit>(*f, "cihazadiEdit")->text(), QStringLiteral("ikinci"));
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), cari_));
        QCOMPARE(dm->tservisquery.columnTexts(QStringLiteral("cihazadi")), QStringList{"birinci"});
        // The customer page follows as well, showing the first customer's surname.
        QCOMPARE(control<QLineEdit>(*f, "mCariSoyadiEdit")->text(), QStringLiteral("ŞAHİN"));
    }

    // Counters are bare numbers taken when the form opens.
    void statisticsAreCountedOnce()
    {
        // One open, one closed and one outside-service job, all of the first customer.
        is({});
        is({{"islemdurumu", "KAPALI"}, {"serviskodu", "2"}});
        is({{"islemdurumu", "DIŞ SERVİS"}, {"serviskodu", "3"}});
        // Four notifications: two SMS, one e-mail and one phone.
        db().exec(QStringLiteral("insert into bilgilendirmeler (cari, mesajsekli) values (1,'SMS'),(1,'SMS'),(1,'EMAIL'),"
                                 "(1,'TELEFON')"));
        auto f = ac();
        // toplamMusteriLabel reads 1 although cari holds two rows.
        const QList<std::pair<const char*, QString>> beklenen{
            {"aktifIsLabel", "1"}, {"bitmisIsLabel", "1"}, {"disServisLabel", "1"}, {"toplamIsLabel", "3"},
            {"toplamMusteriLabel", "1"}, {"smsLabel", "2"}, {"mailLabel", "1"}, {"telefonLabel", "1"},
            {"toplamBilgilendirmeLabel", "4"}};
        for (const auto& [ad, sayi] : beklenen)
            QCOMPARE(control<QLabel>(*f, ad)->text(), sayi);
        // A fourth job is saved, yet the total still reads 3: the counters are not refreshed after
        // the form opens.
        yeniIs(*f);
        kaydet(*f);
        QCOMPARE(control<QLabel>(*f, "toplamIsLabel")->text(), QStringLiteral("3"));
    }

    // --- keys and closing ---

    // F1 to F5 fire their item only while it is enabled.
    void functionKeysFireEnabledItems()
    {
        auto f = ac();
        auto* alan = control<QLineEdit>(*f, "aramaEdit");
        tusla(alan, Qt::Key_F2);   // "Servisi Kaydet" is off while browsing
        QVERIFY(Dialogs::shown().isEmpty());
        // F1 starts a new job.
        tusla(alan, Qt::Key_F1);
        QCOMPARE(f->kayitmodu, QStringLiteral("Yeni Kayıt"));
        // F2 now saves; with the name and type empty the required-field message shows.
        tusla(control<QLineEdit>(*f, "cihazadiEdit"), Qt::Key_F2);
        QCOMPARE(shownTexts(), QStringList{BosAlan});
        // F5 cancels the new job.
        tusla(control<QLineEdit>(*f, "cihazadiEdit"), Qt::Key_F5);
        QVERIFY(f->kayitmodu.isEmpty());
    }

    // Closing while typing asks; input that cannot be saved keeps the form open, "No" gives it up.
    void closingWhileTyping()
    {
        auto f = ac();
        tikla(*f, "yeniServisButton");
        Dialogs::answerNext(QMessageBox::Yes);   // "Değişiklikleri Kaydetmek İster Misiniz?"
        // Yes tries to save the empty new job, which fails the required-field check, so the close
        // is dropped and the form stays open.
        f->close();
        QCOMPARE(shownTexts(), (QStringList{"Değişiklikleri Kaydetmek İster Misiniz?", BosAlan}));
        QVERIFY(f->isVisible());
        QCOMPARE(f->kayitmodu, QStringLiteral("Yeni Kayıt"));

        Dialogs::clearShown();
        // No gives up the job and lets the form close with nothing written.
        Dialogs::answerNext(QMessageBox::No);
        f->close();
        QVERIFY(!f->isVisible());
        QVERIFY(f->kayitmodu.isEmpty());
        QCOMPARE(scalar(QStringLiteral("select count(*) from teknikservis")).toInt(), 0);
    }

    void closingSavesOnYes()
    {
        auto f = ac();
        yeniIs(*f);
        Dialogs::answerNext(QMessageBox::Yes);   // save the changes?
        Dialogs::answerNext(QMessageBox::Yes);   // save this job?
        // The two answers are used in order: the close question first, then the save question.
        f->close();
        QVERIFY(!f->isVisible());
        QCOMPARE(scalar(QStringLiteral("select cihazadi from teknikservis")).toString(), QStringLiteral("Galaxy S9"));
    }

    // An opener positions the form on a customer by id and one of their jobs.
    void openedOnACustomersJob()
    {
        // Three jobs of the second customer; the middle one is opened, not the newest.
        is({{"cihazadi", "birinci"}, {"ckodu", ikinciCari_}});
        const int id = is({{"cihazadi", "ikinci"}, {"ckodu", ikinciCari_}, {"serviskodu", "222222"}});
        is({{"cihazadi", "üçüncü"}, {"ckodu", ikinciCari_}, {"serviskodu", "333333"}});
        Ttservisform f;
        // Both ids are set before show so they apply when the form opens.
        f.ckodu = ikinciCari_;
        f.servisid = id;
        f.show();
        // The customer query is narrowed to that one customer.
        QCOMPARE(dm->cariquery.recordCount(), 1);
        QCOMPARE(dm->cariquery.value(QStringLiteral("id")).toInt(), ikinciCari_);
        QCOMPARE(control<QTabWidget>(f, "cxPageControl1")->currentWidget()->objectName(), QStringLiteral("servisSayfasi"));
        // The job page shows the chosen middle job.
        QCOMPARE(control<QLineEdit>(f, "cihazadiEdit")->text(), QStringLiteral("ikinci"));
    }

    // --- closing and charging ---

    // The panel as "Servis İşlemle" opens it on the current job, a pick and a discount, and the answer Yes.
    void kapat(Ttservisform& f, const QString& odeme, const QString& iskonto = QStringLiteral("30"))
    {
        tikla(f, "servisIslemleButton");
        QVERIFY(control<QWidget>(f, "kapatmaPaneli")->isVisible());
        QVERIFY(!control<QTabWidget>(f, "cxPageControl1")->isTabVisible(0));
        // The panel starts at the job's price, 100,00.
        QCOMPARE(control<QLineEdit>(f, "islemTutariEdit")->text(), QStringLiteral("100,00"));
        QVERIFY(choose(control<QComboBox>(f, "odemeTuruCombo"), odeme));
        // Batarya adds 80, giving 180,00.
        sec(control<QListWidget>(f, "kIslemListesi"), QStringLiteral("Batarya"));
        QCOMPARE(control<QLineEdit>(f, "islemTutariEdit")->text(), QStringLiteral("180,00"));
        overwrite(control<QLineEdit>(f, "iskontoTutariEdit"), iskonto);
        QVERIFY(choose(control<QComboBox>(f, "urunDurumuCombo"), QStringLiteral("Müşteriye Teslim Edildi")));
        // This Yes answers the closing question asked by the button.
        Dialogs::answerNext(QMessageBox::Yes);
        tikla(f, "servisiKapatButton");
    }

    // While the closing panel is shown Enter stays with the control (a new line in "Yapılan İşlemler", no
    // step past the discount); once it is gone Enter steps through the job page again.
    void enterStaysInTheClosingPanel()
    {
        is({{"cihazadi", "Laptop"}});
        auto f = ac();
        tikla(*f, "servisIslemleButton");
        auto* memo = control<QPlainTextEdit>(*f, "kYapilanIslemlerMemo");
        memo->setFocus();
        // The cursor is put at the end so Return appends a line break.
        memo->moveCursor(QTextCursor::End);
        const QString once = memo->toPlainText();
        QTest::keyClick(memo, Qt::Key_Return);
        // Return adds a line and focus stays in the memo.
        QCOMPARE(memo->toPlainText(), once + QLatin1Char('\n'));
        QCOMPARE(f->focusWidget(), memo);
        auto* iskonto = control<QLineEdit>(*f, "iskontoTutariEdit");
        iskonto->setFocus();
        // Return in the discount box moves focus nowhere while the panel is shown.
        QTest::keyClick(iskonto, Qt::Key_Return);
        QCOMPARE(f->focusWidget(), iskonto);
        tikla(*f, "islemdenVazgecButton");
        QVERIFY(!control<QWidget>(*f, "kapatmaPaneli")->isVisible());
        // Cancelling the panel writes nothing: the done list keeps its stored text.
        QCOMPARE(satir(QStringLiteral("select yapilanlar from teknikservis")), QStringList{once});   // nothing written
    }

    void closesAndCharges_data()
    {
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("alacak");
        QTest::addColumn<int>("kasa");
        QTest::addColumn<int>("banka");
        // 180 less 30,50 gives 149,50; a cash payment books it as paid too and makes a cash row.
        QTest::newRow("cash") << "Nakit" << "149.5000" << 1 << 0;
        // A card payment books it as paid with a bank row instead.
        QTest::newRow("card") << "Kredi Kartı" << "149.5000" << 0 << 1;
        // On open account the customer owes the charge: alacak is 0 and there is no cash or bank
        // row.
        QTest::newRow("open account") << "Açık Hesaptan" << "0.0000" << 0 << 0;
    }
    // The second of two jobs is closed and charged: its id and device name on the movement, the cash or
    // bank row linked, the panel gone and the customer page back.
    void closesAndCharges()
    {
        QFETCH(QString, odeme);
        QFETCH(QString, alacak);
        QFETCH(int, kasa);
        QFETCH(int, banka);
        // An earlier job gives the list a second row, so the closing has to act on the located
        // job.
        is({{"cihazadi", "Laptop"}, {"serviskodu", "1"}});
        const int id = is({});
        auto f = ac();
        // The second job is made current so the panel closes that one.
        QVERIFY(dm->tservisquery.locate(QStringLiteral("id"), id));
        if (odeme == QStringLiteral("Kredi Kartı"))
            QVERIFY(choose(control<QComboBox>(*f, "odemeTuruCombo"), odeme));   // shows the bank group
        // 30,5 is typed with a Turkish decimal comma.
        kapat(*f, odeme, QStringLiteral("30,5"));
        // The closing question is the only message.
        QCOMPARE(shownTexts(), QStringList{"Bu Servisi Kapatmak İstediğinizden Emin Misiniz? "});
        // Closing writes KAPALI, a charge of 149.50, the new pick appended to yapilanlar, currency
        // TL, the closer and today's date; islemfiyati keeps 100.0000.
        QCOMPARE(satir(QStringLiteral("select islemdurumu, ucret, yapilanlar, cihazdurumu, birimi, islemibitiren, date(sonlandirmatarihi),"
                                      " islemfiyati from teknikservis where id=:id"), {{"id", id}}),
                 (QStringList{"KAPALI", "149.50", "Format(100TL)\nBatarya(80TL)", "Müşteriye Teslim Edildi", "TL",
                              QString::number(Kullanici), QDate::currentDate().toString(Qt::ISODate), "100.0000"}));
        // One movement: the job id as document number, the device name in its text, the payment
        // type as chosen, 149,50 owed, and alacak as set by the row.
        QCOMPARE(satir(QStringLiteral("select cari, evrakno, aciklama, odemesekli, borc, alacak, kaydeden from carihareketler")),
                 (QStringList{QString::number(cari_), QString::number(id), "iPhone 11 Teknik Servis Ücreti", odeme, "149.5000",
                              alacak, QString::number(Kullanici)}));
        // The cash row is in box 1 for 149,5 and linked both ways: its evrakno is the movement's
        // id and the movement's kasaid is its id.
        QCOMPARE(scalar(QStringLiteral("select count(*) from kasa where kasa=1 and tutar=149.5 and evrakno=(select id from carihareketler)"
                                       " and id=(select kasaid from carihareketler)")).toInt(), kasa);
        // The bank row is in bank 1 and linked through the movement's bankaid.
        QCOMPARE(scalar(QStringLiteral("select count(*) from bankahareketleri where bankaid=1 and borc=149.5 and id=(select bankaid"
                                       " from carihareketler)")).toInt(), banka);
        // No other cash or bank row exists.
        QCOMPARE(scalar(QStringLiteral("select count(*) from kasa")).toInt() + scalar(QStringLiteral("select count(*) from bankahareketleri")).toInt(),
                 kasa + banka);
        // The panel is gone and the customer tab is current again.
        QVERIFY(!control<QWidget>(*f, "kapatmaPaneli")->isVisible());
        QCOMPARE(control<QTabWidget>(*f, "cxPageControl1")->currentIndex(), 0);
        QCOMPARE(formlar_, QStringList{"ReportPreview"});   // "Kaydet" shows the intake receipt while it is ticked
    }

    void refusedClosingWritesNothing_data()
    {
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("iskonto");
        QTest::addColumn<QString>("hazirlik");   // run before the panel opens
        QTest::addColumn<QString>("mesaj");      // contained in the one message shown after the question
        // With every cash box deleted, a cash closing cannot be booked.
        QTest::newRow("no cash box") << "Nakit" << "30" << "delete from kasalar" << "Lütfen Kasa Kaydı Yapınız";
        // Havale needs a bank, and none exists.
        QTest::newRow("no bank") << "Havale" << "30" << "delete from bankalar" << "Lütfen Banka Kaydı Yapınız";
        // "1.5" is not a Turkish amount.
        QTest::newRow("discount not an amount") << "Nakit" << "1.5" << "" << "İskonto Tutarı";
        // 180 less this discount gives a charge far too large for the movement's column.
        QTest::newRow("charge beyond the movement's column") << "Nakit" << "999.999.999.999" << "" << "Toplam Servis Tutarı";
        // The job is closed behind the form's back between opening the panel and answering.
        QTest::newRow("closed meanwhile") << "Nakit" << "30" << "" << "Bu servis kaydı daha önce kapatılmış.";
        // 180 charged less 200: a charge below zero, no negative cash row.
        QTest::newRow("discount above the price") << "Nakit" << "200" << ""
                                                  << "İskonto tutarı işlem tutarından büyük olamaz: \"Toplam Servis Tutarı\" sıfırdan küçük olamaz.";
        // 180 - 180,01 = -0,01 is refused even though open account books no cash row.
        QTest::newRow("discount above the price, open account") << "Açık Hesaptan" << "180,01" << "" << "sıfırdan küçük olamaz";
    }
    // A closing refused before or under its lock writes nothing; the job stays open.
    void refusedClosingWritesNothing()
    {
        QFETCH(QString, odeme);
        QFETCH(QString, iskonto);
        QFETCH(QString, hazirlik);
        QFETCH(QString, mesaj);
        // The preparation runs before the job and the form exist, so the form reads the changed
        // tables.
        if (!hazirlik.isEmpty())
            db().exec(hazirlik);
        const int id = is({});
        auto f = ac();
        // Only the "closed meanwhile" row takes this path: the panel is opened, the row closed
        // directly in the table, then Yes is answered.
        if (mesaj.startsWith(QStringLiteral("Bu servis"))) {
            tikla(*f, "servisIslemleButton");
            db().exec(QStringLiteral("update teknikservis set islemdurumu='KAPALI'"));
            Dialogs::answerNext(QMessageBox::Yes);
            tikla(*f, "servisiKapatButton");
        } else {
            kapat(*f, odeme, iskonto);
        }
        // Two messages: the closing question and the refusal.
        QCOMPARE(shownTexts().size(), 2);
        QVERIFY2(shownTexts().last().contains(mesaj), qPrintable(shownTexts().last()));
        // The charge stays at 100.00.
        QCOMPARE(scalar(QStringLiteral("select ucret from teknikservis where id=:id"), {{"id", id}}).toString(), QStringLiteral("100.00"));
        // No movement, cash or bank row was written.
        for (const char* t : {"carihareketler", "kasa", "bankahareketleri"})
            QCOMPARE(scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(t)).toInt(), 0);
    }

    // A closing broken midway leaves the job open and posts nothing.
    void closingBrokenMidwayLeavesNothing()
    {
        is({});
        // The trigger makes every insert into kasa fail with the text "ariza", breaking a cash
        // closing partway through.
        db().exec(QStringLiteral("create trigger ariza before insert on kasa for each row signal sqlstate '45000' set message_text='ariza'"));
        auto f = ac();
        kapat(*f, QStringLiteral("Nakit"));
        // Dropped at once, because the truncation in init would leave a trigger in place.
        db().exec(QStringLiteral("drop trigger ariza"));
        // The failure is shown as an error whose text carries the trigger's message.
        QCOMPARE(Dialogs::shown().last().kind, Dialogs::Kind::Error);
        QVERIFY2(shownTexts().last().contains(QStringLiteral("ariza")), qPrintable(shownTexts().last()));
        // No dialog was shown while the transaction was open.
        QVERIFY(Dialogs::takeShownInTransaction().isEmpty());
        // The job stays open and no movement remains, so the writes were undone together.
        QCOMPARE(scalar(QStringLiteral("select islemdurumu from teknikservis")).toString(), QStringLiteral("AÇIK"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from carihareketler")).toInt(), 0);
    }

    // "No" writes nothing and brings the customer page back.
    void answeringNoToTheClosing()
    {
        is({});
        auto f = ac();
        tikla(*f, "servisIslemleButton");
        // No is the answer to the closing question.
        Dialogs::answerNext(QMessageBox::No);
        tikla(*f, "servisiKapatButton");
        QVERIFY(!control<QWidget>(*f, "kapatmaPaneli")->isVisible());
        // The customer tab comes back.
        QVERIFY(control<QTabWidget>(*f, "cxPageControl1")->isTabVisible(0));
        QCOMPARE(scalar(QStringLiteral("select islemdurumu from teknikservis")).toString(), QStringLiteral("AÇIK"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from carihareketler")).toInt(), 0);
    }

    // "Servisi Açık Bırak" keeps the prices and leaves the job open, any number of times.
    void leavingTheJobOpen()
    {
        const int id = is({});
        auto f = ac();
        // Two passes, each adding Batarya and a discount of 100 through "Servisi Açık Bırak".
        for (int kez = 0; kez < 2; ++kez) {
            f->isGridDblClick();   // shown again: saving leaves the job page's buttons off
            tikla(*f, "servisIslemleButton");
            sec(control<QListWidget>(*f, "kIslemListesi"), QStringLiteral("Batarya"));
            overwrite(control<QLineEdit>(*f, "iskontoTutariEdit"), QStringLiteral("100"));
            Dialogs::answerNext(QMessageBox::Yes);
            tikla(*f, "servisiAcikBirakButton");
        }
        // The price grows from 100 to 180 to 260, the discount is the last one typed (100), the
        // charge is 260 - 100 = 160, and both picks are appended.
        QCOMPARE(satir(QStringLiteral("select islemdurumu, islemfiyati, iskonto, ucret, yapilanlar from teknikservis where id=:id"),
                       {{"id", id}}),
                 (QStringList{"AÇIK", "260.0000", "100.0000", "160.00", "Format(100TL)\nBatarya(80TL)\nBatarya(80TL)"}));
        // Leaving a job open books nothing.
        QCOMPARE(scalar(QStringLiteral("select count(*) from carihareketler")).toInt(), 0);
    }

    // The price and discount of a job through one of its three saves: the intake of a new job priced
    // 230,5 (two operations), or the closing panel of the listed job (100) with an operation of 80 added.
    void fiyatla(Ttservisform& f, const QString& kayit, const QString& iskonto)
    {
        if (kayit == QLatin1String("intake")) {
            yeniIs(f);
            // Intake: Ekran Değişimi at 150,50 plus Batarya at 80 gives 230,50.
            sec(control<QListWidget>(f, "islemListesi"), QStringLiteral("Ekran Değişimi"));
            sec(control<QListWidget>(f, "islemListesi"), QStringLiteral("Batarya"));
            overwrite(control<QLineEdit>(f, "iskontoEdit"), iskonto);
            return;
        }
        tikla(f, "servisIslemleButton");
        // The panel path always pays cash, so a closing also writes a cash row.
        QVERIFY(choose(control<QComboBox>(f, "odemeTuruCombo"), QStringLiteral("Nakit")));
        // Batarya raises the listed job's 100 to 180.
        sec(control<QListWidget>(f, "kIslemListesi"), QStringLiteral("Batarya"));
        overwrite(control<QLineEdit>(f, "iskontoTutariEdit"), iskonto);
    }
    // The intake asks once its checks pass; the panel's buttons ask first.
    void kaydetYoluyla(Ttservisform& f, const QString& kayit, bool sorulur)
    {
        if (kayit == QLatin1String("intake")) {
            // The intake asks only after its checks, so an answer is queued only when the save
            // should pass; a refused intake never asks.
            if (sorulur)
                Dialogs::answerNext(QMessageBox::Yes);
            tikla(f, "kaydetButton");
            return;
        }
        // The panel asks before it checks, so its answer is always queued.
        Dialogs::answerNext(QMessageBox::Yes);
        tikla(f, kayit == QLatin1String("left open") ? "servisiAcikBirakButton" : "servisiKapatButton");
    }
    QLineEdit* toplamKutusu(Ttservisform& f, const QString& kayit)
    {
        // The intake page and the closing panel each have their own total box.
        return control<QLineEdit>(f, kayit == QLatin1String("intake") ? "toplamBedelEdit" : "toplamServisTutariEdit");
    }

    void chargeBelowZero_data()
    {
        QTest::addColumn<QString>("kayit");
        QTest::addColumn<QString>("iskonto");
        QTest::addColumn<bool>("reddedilir");
        for (const char* kayit : {"intake", "left open", "closing"}) {
            // The intake price is 230,50 and the panel price 180.
            const bool giris = qstrcmp(kayit, "intake") == 0;
            // Above the price: 230,50 - 500 and 180 - 180,01 both go below zero.
            QTest::addRow("%s, discount above the price", kayit) << kayit << (giris ? "500" : "180,01") << true;
            // A discount equal to the price gives a charge of exactly 0.
            QTest::addRow("%s, discount equal to the price", kayit) << kayit << (giris ? "230,5" : "180") << false;
        }
    }
    // Every save of a job refuses a discount above its price with the closing's words and writes
    // nothing; a discount equal to the price saves a charge of 0.
    void chargeBelowZero()
    {
        QFETCH(QString, kayit);
        QFETCH(QString, iskonto);
        QFETCH(bool, reddedilir);
        const bool giris = kayit == QLatin1String("intake");
        // The panel paths need a stored open job to work on.
        if (!giris)
            is({});
        auto f = ac();
        fiyatla(*f, kayit, iskonto);
        // Only messages from the save are checked.
        Dialogs::clearShown();
        kaydetYoluyla(*f, kayit, !reddedilir);
        if (reddedilir) {
            // Every path uses the same wording as the closing refusal.
            QCOMPARE(shownTexts().last(), serviceChargeBelowZeroMessage());
            if (giris) {
                QCOMPARE(f->kayitmodu, QStringLiteral("Yeni Kayıt"));
                QCOMPARE(scalar(QStringLiteral("select count(*) from teknikservis")).toInt(), 0);
            } else {
                // The panel stays open with what was typed, and the stored 100, 0 and 100 are
                // unchanged.
                QVERIFY(control<QWidget>(*f, "kapatmaPaneli")->isVisible());   // with what was typed
                QCOMPARE(satir(QStringLiteral("select islemdurumu, islemfiyati, iskonto, ucret from teknikservis")),
                         (QStringList{"AÇIK", "100.0000", "0.0000", "100.00"}));
            }
            // Nothing was booked.
            QCOMPARE(scalar(QStringLiteral("select count(*) from carihareketler")).toInt(), 0);
            return;
        }
        // A charge of exactly 0 raises no refusal.
        QVERIFY2(!shownTexts().contains(serviceChargeBelowZeroMessage()), qPrintable(shownTexts().join(" | ")));
        // The charge is written as 0.00; only the closing sets KAPALI.
        QCOMPARE(satir(QStringLiteral("select ucret, islemdurumu from teknikservis")),
                 (QStringList{"0.00", kayit == QLatin1String("closing") ? "KAPALI" : "AÇIK"}));
    }

    void typedAmountsTakenToTheKurus_data()
    {
        QTest::addColumn<QString>("kayit");
        QTest::addColumn<QString>("iskonto");
        QTest::addColumn<QString>("toplam");   // shown before saving
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("yazilan");
        const QString fiyatlar = QStringLiteral("select iskonto, ucret from teknikservis");
        // 30,12345 is read as 30,12, so 230,50 - 30,12 = 200,38 is both shown and stored.
        QTest::newRow("intake") << "intake" << "30,12345" << "200,38" << fiyatlar << QStringList{"30.1200", "200.38"};
        // Half a kuruş rounds up: 30,125 becomes 30,13 and the total 200,37.
        QTest::newRow("intake, half a kuruş") << "intake" << "30,125" << "200,37" << fiyatlar << QStringList{"30.1300", "200.37"};
        // On the panel, 180 - 30,12 = 149,88.
        QTest::newRow("left open") << "left open" << "30,12345" << "149,88" << fiyatlar << QStringList{"30.1200", "149.88"};
        // A cash closing books 149,88 on the job, on both sides of the movement and in the cash
        // row.
        QTest::newRow("closing") << "closing" << "30,12345" << "149,88"
                                 << "select t.ucret, c.borc, c.alacak, k.tutar from teknikservis t, carihareketler c, kasa k"
                                 << QStringList{"149.88", "149.8800", "149.8800", "149.8800"};
    }
    // A discount typed with more decimals than kuruş is taken to the kuruş where it is read: the total
    // shown is what every row of the save books.
    void typedAmountsTakenToTheKurus()
    {
        QFETCH(QString, kayit);
        QFETCH(QString, iskonto);
        QFETCH(QString, toplam);
        QFETCH(QString, sql);
        QFETCH(QStringList, yazilan);
        if (kayit != QLatin1String("intake"))
            is({});
        auto f = ac();
        fiyatla(*f, kayit, iskonto);
        // The total shown is compared before saving.
        QCOMPARE(toplamKutusu(*f, kayit)->text(), toplam);
        kaydetYoluyla(*f, kayit, true);
        // The stored values must match that total.
        QCOMPARE(satir(sql), yazilan);
    }

    // --- device types and operations ---

    // With a type chosen only its operations are offered, and a pick takes that type's price.
    void operationTypeFiltersTheList()
    {
        auto f = ac();
        tikla(*f, "yeniServisButton");
        auto* tur = control<QComboBox>(*f, "islemTuruCombo");
        // The first item is a placeholder, not a type.
        QCOMPARE(tur->itemText(0), QStringLiteral("SERVİS İŞLEM TÜRÜ SEÇİNİZ"));
        const QStringList turler = ogeler(tur);
        // The remaining items are the two seeded types; their order is not asserted.
        QCOMPARE(QSet<QString>(turler.begin() + 1, turler.end()), (QSet<QString>{"TELEFON", "BİLGİSAYAR"}));
        // BİLGİSAYAR leaves only its own two operations.
        QVERIFY(choose(tur, QStringLiteral("BİLGİSAYAR")));
        auto* liste = control<QListWidget>(*f, "islemListesi");
        QStringList islemler = ogeler(liste);
        islemler.sort();
        QCOMPARE(islemler, (QStringList{"Ekran Değişimi", "Format"}));
        sec(liste, QStringLiteral("Ekran Değişimi"));
        sec(liste, QStringLiteral("Ekran Değişimi"));   // picked twice, added twice
        QCOMPARE(control<QPlainTextEdit>(*f, "yapilacaklarMemo")->toPlainText(),
                 QStringLiteral("Ekran Değişimi(300TL)\nEkran Değişimi(300TL)"));
        // Each pick takes BİLGİSAYAR's 300, so two lines and 300 + 300 = 600,00.
        QCOMPARE(control<QLineEdit>(*f, "islemFiyatiEdit")->text(), QStringLiteral("600,00"));
        // Back on the placeholder, all four operations are listed again.
        QVERIFY(choose(tur, QStringLiteral("SERVİS İŞLEM TÜRÜ SEÇİNİZ")));
        QCOMPARE(liste->count(), 4);
        // A name taken off the price list meanwhile adds nothing.
        db().exec(QStringLiteral("delete from cihazislemler where islem='Format'"));
        sec(liste, QStringLiteral("Format"));
        // The price stays 600,00.
        QCOMPARE(control<QLineEdit>(*f, "islemFiyatiEdit")->text(), QStringLiteral("600,00"));
        tikla(*f, "vazgecButton");
    }

    // Suggestions from stored device names start at the third character.
    void deviceNameSuggestions()
    {
        // Two stored names starting with "Galaxy", each job with its own code.
        is({{"cihazadi", "Galaxy S9"}});
        is({{"cihazadi", "Galaxy Tab"}, {"serviskodu", "2"}});
        auto f = ac();
        tikla(*f, "yeniServisButton");
        auto* ad = control<QLineEdit>(*f, "cihazadiEdit");
        auto* liste = control<QListWidget>(*f, "cihazadiListe");
        // Two characters show no list; the third shows both names.
        typeText(ad, QStringLiteral("ga"));
        QVERIFY(!liste->isVisible());
        typeText(ad, QStringLiteral("l"));
        QVERIFY(liste->isVisible());
        QCOMPARE(ogeler(liste), (QStringList{"Galaxy S9", "Galaxy Tab"}));
        // Double-clicking the second suggestion fills the name and hides the list.
        emit liste->itemDoubleClicked(liste->item(1));
        QCOMPARE(ad->text(), QStringLiteral("Galaxy Tab"));
        QVERIFY(!liste->isVisible());
        typeText(ad, QStringLiteral("%"));   // a typed "%" is no pattern of the statement's own
        // Return with no list shown steps to the barcode box.
        QTest::keyClick(ad, Qt::Key_Return);
        QVERIFY(!liste->isVisible());
        QCOMPARE(f->focusWidget(), control<QLineEdit>(*f, "barkodnoEdit"));
        tikla(*f, "vazgecButton");
    }

    // A type added from the job page is offered at once; the editor from the main window refreshes nothing.
    void typeAddedFromTheJobPage()
    {
        auto f = ac();
        tikla(*f, "yeniServisButton");
        // This handler acts as the user in the type editor: insert, type SAAT, post and accept.
        Dialogs::setModalHandler([](QDialog& d) {
            auto* nav = control<DataNavigator>(d, "DBNavigator1");
            nav->press(DataNavigator::Insert);
            typeText(control<QLineEdit>(d, "cihazturuEdit"), QStringLiteral("SAAT"));
            nav->press(DataNavigator::Post);
            d.done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
        tikla(*f, "urunTuruEkleButton");
        // Restores the recording handler.
        kaydet();
        // SAAT is offered after the two seeded types.
        QCOMPARE(ogeler(control<QComboBox>(*f, "cihazturuCombo")), (QStringList{"TELEFON", "BİLGİSAYAR", "SAAT"}));
        tikla(*f, "vazgecButton");

        // An editor opened on its own must not emit servisformuYenile when it closes.
        Tcihazturform ayri;
        int yenilendi = 0;
        connect(&ayri, &Tcihazturform::servisformuYenile, this, [&yenilendi] { ++yenilendi; });
        ayri.show();
        ayri.close();
        QCOMPARE(yenilendi, 0);
    }

    // A device type in use by a job is not deleted: its jobs would leave every list.
    void aTypeInUseIsNotDeleted()
    {
        // The job uses BİLGİSAYAR, id 2.
        is({{"cihazturu", "2"}});
        Tcihazturform f;
        f.show();
        auto* nav = control<DataNavigator>(f, "DBNavigator1");
        // The navigator's own delete confirmation is turned off so only the refusal shows.
        nav->setConfirmDelete(false);
        QVERIFY(dm->cihazturleriquery.locate(QStringLiteral("cihazturu"), QStringLiteral("BİLGİSAYAR")));
        QTest::mouseClick(nav->button(DataNavigator::Delete), Qt::LeftButton);
        // BİLGİSAYAR is in use, so its deletion is refused.
        QCOMPARE(shownTexts(), QStringList{"Bu cihaz türü servis kayıtlarında kullanıldığı için silinemez."});
        // No job uses TELEFON, so it is deleted.
        QVERIFY(dm->cihazturleriquery.locate(QStringLiteral("cihazturu"), QStringLiteral("TELEFON")));
        QTest::mouseClick(nav->button(DataNavigator::Delete), Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("select group_concat(cihazturu) from cihazturleri")).toString(),
                 QStringLiteral("BİLGİSAYAR"));
    }

    // Operations are priced in Turkish decimals, approved on every post and grouped by the types in use.
    void operationEditor()
    {
        Tcihazislemform f;
        f.show();
        // The four seeded operations are listed.
        QCOMPARE(dm->cihazislemlerquery.recordCount(), 4);
        auto* nav = control<DataNavigator>(f, "DBNavigator1");
        nav->press(DataNavigator::Insert);
        auto* tur = control<QComboBox>(f, "islemturuCombo");
        // The type combo offers each type in use once.
        QStringList turler = ogeler(tur);
        turler.sort();
        QCOMPARE(turler, (QStringList{"BİLGİSAYAR", "TELEFON"}));
        typeText(control<QLineEdit>(f, "islemEdit"), QStringLiteral("Kasa Değişimi"));
        // A new type is typed into the editable combo.
        typeText(tur->lineEdit(), QStringLiteral("TABLET"));
        auto* tutar = control<QLineEdit>(f, "tutarEdit");
        // A Turkish amount with a grouping point and a decimal comma.
        typeText(tutar, QStringLiteral("1.250,75"));
        // Leaving the box commits its text before the post.
        leave(tutar);
        nav->press(DataNavigator::Post);
        // 1.250,75 is stored as 1250.7500, and the post sets onay to 1.
        QCOMPARE(satir(QStringLiteral("select islem, islemturu, tutar, onay from cihazislemler where islem='Kasa Değişimi'")),
                 (QStringList{"Kasa Değişimi", "TABLET", "1250.7500", "1"}));
        nav->press(DataNavigator::Edit);
        turler = ogeler(tur);
        turler.sort();
        QCOMPARE(turler, (QStringList{"BİLGİSAYAR", "TABLET", "TELEFON"}));   // each type once
        // Cancels the edit.
        nav->press(DataNavigator::Cancel);
    }

    // Closing the operation editor opened from the service form refills the operation lists.
    void operationEditorRefreshesTheServiceForm()
    {
        auto f = ac();
        Tcihazislemform editor;
        editor.cagiran = 2;
        // The signal is wired to refill the list with the placeholder type chosen.
        connect(&editor, &Tcihazislemform::servisformuYenile, f.get(),
                [&f] { f->servisislemgetir(Ttservisform::IslemTuruSeciniz); });
        editor.show();
        // A fifth operation is added while the editor is open.
        db().exec(QStringLiteral("insert into cihazislemler (islem, islemturu, tutar) values ('Temizlik', 'TELEFON', 20)"));
        editor.close();
        // Closing emitted the signal, so the list shows all five.
        QCOMPARE(control<QListWidget>(*f, "islemListesi")->count(), 5);
    }
};

// Runs the private slots in order, with init and cleanup around each one.
QTEST_MAIN(TservisformTest)
#include "tst_tservisform.moc"
