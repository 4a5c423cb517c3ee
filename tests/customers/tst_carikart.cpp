/*
 * Drives the customer card form (Tcarikartform) through Qt Test against a fixture company
 * database. The tests click its buttons and type into its boxes by object name, then check both
 * the widgets and the rows the card wrote. The fixture company and the main window are built once.
 * Before each test the dialog recorder, the card's static mode string, the workstation ini and the
 * four customer tables are reset, so each test starts with no customers and with the optical and
 * health settings off. Helpers seed customers and account movements straight through the fixture,
 * while the card is reached only through its widgets, its static fields and modal handlers that
 * take over the dialogs it opens. After each test, any answer queued for a question that was never
 * asked fails that test.
 */
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/workstationsettings.h"
#include "customers/carikartform.h"
#include "customers/customerfiles.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/turkishformats.h"
#include "tests/support/companyfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {
// A bare dialog carrying the two properties the sales router is expected to set. Registered under
// the name Tsatisform in salesKeyOpensTheSalesScreenAndCloses, so the modal handler there can read
// what the card passed.
class SalesScreen : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString cariid MEMBER cariid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
public:
    using QDialog::QDialog;
    // The non-empty default shows whether the router wrote the property at all: an untouched
    // dialog would be recorded as "unset/0" instead of the id.
    QString cariid = QStringLiteral("unset");
    // Stays 0 unless set. The sales-key test expects 1 after F7.
    int faturatur = 0;
};

// Compared as exact text. Any change to the card's wording for empty required boxes breaks
// requiredBoxes and closeQuestion.
const QString Zorunlu = QStringLiteral(
    "Lütfen Mavi Renkli Zorunlu Alanları Doldurunuz. Zorunlu Alanları Doldurmadan Kayıt Yapamazsınız");
// One copy is recorded per successful save. A test that saves twice without clearing the recorder
// therefore expects it twice, as quotedTurkishNameRoundTrips does.
const QString Basarili = QStringLiteral("İşleminiz Başarı İle Tamamlanmıştır.");
const QString Hatali = QStringLiteral("İşleminizde hata ile karşılaşıldı");
// The user id given to the main window. The card is expected to write it to kaydeden on insert and
// degistiren on update.
const int Kullanici = 7;

// Checks the button is enabled before clicking, and uses its object name as the failure message. A
// click on a disabled QPushButton would otherwise pass silently. A failed QVERIFY2 returns from
// press only, so the calling test keeps running after the failure is recorded.
void press(QWidget& form, const char* button)
{
    auto* b = control<QPushButton>(form, button);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Every line edit, including the masked ones, is looked up by its layout object name.
QLineEdit* box(QWidget& form, const char* name)
{
    return control<QLineEdit>(form, name);
}

// The texts of one grid column, top to bottom.
QStringList column(QWidget& form, int col)
{
    // Reads the grid's model rather than the view, so the list follows whatever order the model
    // holds after a header click. With no rows the result is an empty list.
    QAbstractItemModel* m = control<DataGrid>(form, "DBAdvGrid1")->model();
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, col).data().toString();
    return texts;
}
// Zero-based model column of the first name, as the tests use it. theListShowsTheStateAsAWord uses
// column 8 for the state.
const int AdiSutunu = 2;

// Clicks the middle of one header section, which is how the card's sort toggle is reached.
void clickHeader(QWidget& form, int col)
{
    QHeaderView* header = control<DataGrid>(form, "DBAdvGrid1")->horizontalHeader();
    // sectionViewportPosition gives the section's left edge in viewport coordinates. For a section
    // starting at 120 and 80 wide, the click lands at x 160, halfway down the header.
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    // The click goes to the header's viewport, because QHeaderView receives its mouse events
    // there.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}
}

// Per-test state lives in the database and in the card's static fields, not in this object. Each
// test opens its own card and closes it before returning.
class CarikartTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Created once with user id Kullanici. Only mainWindowOpensTheForms uses it directly.
    std::unique_ptr<Tanaekranform> main_;

    // Valid only between initTestCase and cleanupTestCase, since company_ is empty outside them.
    CompanyFixture& c() { return *company_; }

    // Inserts one cari row and returns what the fixture's insert returns; the tests use that value
    // as the row id. cari_adi is always set from adi, overriding any value in more. cari_soyadi
    // defaults to "Soyadı" only when more does not give one, which also lets a caller pass its own
    // surname.
    int musteri(const QString& adi, QVariantMap more = {})
    {
        more.insert(QStringLiteral("cari_adi"), adi);
        // Checked with contains, so an explicitly given surname is kept.
        if (!more.contains(QStringLiteral("cari_soyadi")))
            more.insert(QStringLiteral("cari_soyadi"), QStringLiteral("Soyadı"));
        return c().insert(QStringLiteral("cari"), more);
    }
    // One account movement for customer cari. Both vadetarihi and tarih get the same date, so a
    // due-date filter and a date filter see the row alike. Amounts go in as strings with dot
    // decimals, such as "50.25".
    void hareket(int cari, const QString& borc, const QString& alacak, const QString& vade = QStringLiteral("2024-01-10"))
    {
        c().insert(QStringLiteral("carihareketler"),
                   {{"cari", cari}, {"borc", borc}, {"alacak", alacak}, {"vadetarihi", vade}, {"tarih", vade}});
    }

    // cariid is set before show, so the card's opening code already sees it. 0 means no particular
    // customer. The caller owns the card, and it is deleted when the test function returns.
    std::unique_ptr<Tcarikartform> openCard(int cariid = 0)
    {
        auto card = std::make_unique<Tcarikartform>();
        card->cariid = cariid;
        card->show();
        return card;
    }

    // The card in new mode with the required boxes typed.
    void newCustomer(Tcarikartform& card, const QString& adi, const QString& soyadi, const QString& gsm)
    {
        // AdvGlowButton1 puts the card in new mode; the tests expect kartmodu "Yeni Kayıt" after
        // it.
        press(card, "AdvGlowButton1");
        typeText(box(card, "suiEdit2"), adi);
        typeText(box(card, "suiEdit3"), soyadi);
        // The masked GSM box is typed from its first slot. Otherwise digits would start wherever
        // the cursor sits inside the mask.
        box(card, "suiMaskEdit2")->setCursorPosition(0);
        typeText(box(card, "suiMaskEdit2"), gsm);
    }

    // Picks the balance filter by its text and runs the list with XiButton1. If findText fails it
    // returns -1, and setCurrentIndex(-1) clears the combo; the QCOMPARE catches that before the
    // list runs. An empty durum selects the combo's empty item, which balanceFilters relies on.
    void listAll(Tcarikartform& card, const QString& durum = QStringLiteral("TÜMÜ"))
    {
        auto* combo = control<QComboBox>(card, "suiComboBox7");
        combo->setCurrentIndex(combo->findText(durum));
        QCOMPARE(combo->currentText(), durum);
        press(card, "XiButton1");
    }

    // The column name is put into the statement text, and only the id is bound. Callers pass fixed
    // column names from this file.
    QVariant cari(const QString& column, int id)
    {
        return c().scalar(QStringLiteral("select %1 from cari where id=:id").arg(column), {{"id", id}});
    }

private slots:
    // Runs once before every test.
    void initTestCase()
    {
        // Test mode makes message boxes recorded and answerable through Dialogs instead of
        // blocking on screen.
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("carikart"));
        // Stops the whole run with the fixture's own error text if the company database could not
        // be prepared.
        QVERIFY2(c().ok(), qPrintable(c().error()));
        main_ = std::make_unique<Tanaekranform>();
        main_->kullaniciid = Kullanici;
    }

    // Runs before each test function and each data row.
    void init()
    {
        // Clears what the previous test left in the dialog recorder.
        Dialogs::reset();
        Tcarikartform::kartmodu.clear();   // the card's module keeps it from one showing to the next
        // An empty ini means the default code prefix and files-folder rules apply. numbering and
        // filesFolderWhenTheSettingIsEmpty write their own.
        c().writeIni(QString());
        // Customers, their movements, and the group and root tables are emptied, so code numbering
        // starts from the first code again.
        c().clear({"cari", "carihareketler", "carigruplar", "rootgruplar"});
        // With optik=0 the optical group is hidden unless a test turns it on.
        // newCustomerWritesEveryBox and opticalGroupFollowsTheCompanySetting do so.
        c().exec(QStringLiteral("update ayarlar set optik=0, saglikmodulu=0"));
    }

    void cleanup()
    {
        // An answer queued with Dialogs::answerNext that no question consumed means the card
        // skipped a question the test expected.
        QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered");
    }

    void cleanupTestCase()
    {
        // The main window goes first, in reverse order of creation, while the fixture's database
        // is still there.
        main_.reset();
        company_.reset();
    }

    // Each row gives an ini, the codes already stored, and the code the card must propose in new
    // mode.
    void numbering_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expected");
        // With no ini and no customers the proposal is PLM000002.
        QTest::newRow("first code") << "" << QStringList{} << "PLM000002";
        // The next number follows the highest stored code with the prefix: 41 + 1 = 42, six digits
        // padded with zeros.
        QTest::newRow("after PLM000041") << "" << QStringList{"PLM000007", "PLM000041"} << "PLM000042";
        // An empty carikod gives an empty prefix. Only the bare-number code 000005 counts, so the
        // result is 000006 and PLM000099 is ignored.
        QTest::newRow("prefix present but empty")
            << "[Program]\ncarikod=\n" << QStringList{"000005", "PLM000099"} << "000006";
        QTest::newRow("prefix present but empty, no code yet") << "[Program]\ncarikod=\n" << QStringList{} << "000002";
        // Without carikod the prefix is PLM. ABC000050 does not count, so PLM000010 + 1 gives
        // PLM000011.
        QTest::newRow("prefix absent, other prefixes ignored")
            << "[Program]\ncarikodbas=0001\n" << QStringList{"ABC000050", "PLM000010"} << "PLM000011";
        // With carikod=MÜŞ no stored code has that prefix, so the start carikodbas=0100 gives 100
        // + 1 = MÜŞ000101. The PLM code is ignored.
        QTest::newRow("own prefix and first number")
            << "[Program]\ncarikod=MÜŞ\ncarikodbas=0100\n" << QStringList{"PLM000500"} << "MÜŞ000101";
        // 999999 + 1 = 1000000 has seven digits. The expected code keeps six of them: 100000.
        QTest::newRow("six nines cut to six digits") << "" << QStringList{"PLM999999"} << "PLM100000";
        // After the cut, 100000 and 100001 are both taken, so the card steps on to 100002.
        QTest::newRow("cut code taken: steps to the next free one")
            << "" << QStringList{"PLM999999", "PLM100000", "PLM100001"} << "PLM100002";
    }

    // Only entering new mode and cancelling are exercised, so nothing is saved.
    void numbering()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, codes);
        QFETCH(QString, expected);
        c().writeIni(ini);
        for (const QString& code : codes)
            musteri(QStringLiteral("Var"), {{"cari_kodu", code}});

        auto card = openCard();
        press(*card, "AdvGlowButton1");
        QCOMPARE(Tcarikartform::kartmodu, QStringLiteral("Yeni Kayıt"));
        QCOMPARE(box(*card, "suiEdit1")->text(), expected);
        // The code box is filled by the card and not open to typing in new mode.
        QVERIFY(!box(*card, "suiEdit1")->isEnabled());
        // AdvGlowButton5 cancels new mode, the same action the F5 key reaches in
        // functionKeysPressEnabledButtonsOnly.
        press(*card, "AdvGlowButton5");
        card->close();
        // Neither proposing a code nor cancelling may show any message.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Fills every box of a new card, saves once, then checks each cari column against what was
    // typed.
    void newCustomerWritesEveryBox()
    {
        // The first group inserted is expected as the default group of a new card.
        c().insert(QStringLiteral("carigruplar"), {{"grupadi", QStringLiteral("MÜŞTERİ")}});
        c().insert(QStringLiteral("carigruplar"), {{"grupadi", QStringLiteral("PERSONEL")}});
        c().insert(QStringLiteral("rootgruplar"), {{"rootadi", QStringLiteral("İSTANBUL")}});
        // Turns the optical group on, so its boxes (suiEdit20 to suiEdit34) can be typed into.
        c().exec(QStringLiteral("update ayarlar set optik=1"));

        auto card = openCard();
        typeText(box(*card, "suiEdit8"), QStringLiteral("Eski Firma"));   // disabled while browsing
        QCOMPARE(box(*card, "suiEdit8")->text(), QString());

        press(*card, "AdvGlowButton1");
        // New-mode defaults: the first group, discount "0" and today's date as the registration
        // date.
        QCOMPARE(control<QComboBox>(*card, "suiComboBox1")->currentText(), QStringLiteral("MÜŞTERİ"));
        QCOMPARE(box(*card, "suiEdit19")->text(), QStringLiteral("0"));
        QCOMPARE(box(*card, "suiEdit35")->text(), TurkishFormat::shortDate(QDate::currentDate()));
        typeText(box(*card, "suiEdit8"), QStringLiteral("Önce Yazılan"));
        typeText(box(*card, "suiEdit2"), QStringLiteral("Şükrü"));
        typeText(box(*card, "suiEdit3"), QStringLiteral("Işıkçı"));
        QCOMPARE(box(*card, "suiEdit8")->text(), QStringLiteral("Şükrü Işıkçı"));   // the name rewrites it
        // Box object names paired with typed text. Mask boxes get digits only; the birth date
        // 03051980 is day, month, year.
        const std::pair<const char*, QString> boxes[] = {
            {"suiMaskEdit1", "2124445566"}, {"suiMaskEdit2", "5321112233"}, {"suiMaskEdit3", "03051980"},
            {"suiEdit4", "Kadıköy"},        {"suiEdit5", "1234567890"},     {"suiEdit6", "sukru@ornek.com.tr"},
            {"suiEdit7", "www.ornek.com"},  {"suiEdit9", "Adres bir"},      {"suiEdit10", "Adres iki"},
            {"suiEdit11", "Adres üç"},      {"suiEdit12", "İstanbul"},      {"suiEdit13", "Üsküdar"},
            {"suiEdit18", "Eczacı"},        {"suiEdit36", "KART-9"},        {"suiEdit20", "Füme"},
            {"suiEdit21", "Çerçeve"},       {"suiEdit22", "şifre"},         {"suiEdit23", "-1,25"},
            {"suiEdit27", "0,50"},          {"suiEdit34", "180"}};
        // The cursor is moved to the start of each box so masked boxes fill from their first slot;
        // plain boxes are empty, so nothing changes for them.
        for (const auto& [name, text] : boxes) {
            box(*card, name)->setCursorPosition(0);
            typeText(box(*card, name), text);
        }
        // The discount uses a decimal comma, 7,5, and is expected stored as 7.5000.
        retype(box(*card, "suiEdit19"), QStringLiteral("7,5"));
        // Changed after typing to check that the saved group is the one on screen, not the
        // default.
        control<QComboBox>(*card, "suiComboBox1")->setCurrentText(QStringLiteral("PERSONEL"));
        control<QComboBox>(*card, "suiComboBox2")->setCurrentText(QStringLiteral("PASİF"));
        control<QComboBox>(*card, "suiComboBox4")->setCurrentText(QStringLiteral("ERKEK"));
        control<QComboBox>(*card, "suiComboBox5")->setCurrentText(QStringLiteral("İSTANBUL"));
        control<QCheckBox>(*card, "suiCheckBox1")->setChecked(true);
        control<QPlainTextEdit>(*card, "suimemo")->setPlainText(QStringLiteral("Not: 'tek' ve \"çift\""));
        // AdvGlowButton4 saves; it is enabled only in new or edit mode.
        press(*card, "AdvGlowButton4");

        QCOMPARE(shownTexts(), QStringList{Basarili});
        QCOMPARE(Tcarikartform::kartmodu, QStringLiteral("Kaydedildi"));
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 1);
        const int id = c().scalar(QStringLiteral("select id from cari")).toInt();
        // Expected values as text. PASİF is stored as durum 0; suiCheckBox1 sets smsbilgi only;
        // the optical values are stored as typed, with commas; kayittarihi is compared in the
        // card's short date form.
        const std::pair<const char*, QVariant> expected[] = {
            {"cari_kodu", "PLM000002"}, {"grup", "PERSONEL"}, {"cari_adi", "Şükrü"}, {"cari_soyadi", "Işıkçı"},
            {"firma_adi", "Şükrü Işıkçı"}, {"telefon", "2124445566"}, {"gsm", "5321112233"},
            {"dogumtarihi", QDate(1980, 5, 3)}, {"vergidairesi", "Kadıköy"}, {"verginumarasi", "1234567890"},
            {"email", "sukru@ornek.com.tr"}, {"websitesi", "www.ornek.com"}, {"adres3", "Adres üç"}, {"il", "İstanbul"},
            {"ilce", "Üsküdar"}, {"durum", 0}, {"cinsiyet", "ERKEK"}, {"meslek", "Eczacı"}, {"iskonto", "7.5000"},
            {"smsbilgi", 1}, {"emailbilgi", 0}, {"telefonbilgi", 0}, {"aciklama", "Not: 'tek' ve \"çift\""},
            {"kartno", "KART-9"}, {"root", "İSTANBUL"}, {"camrengi", "Füme"}, {"cammodeli", "Çerçeve"},
            {"esifre", "şifre"}, {"sagdaimisph", "-1,25"}, {"soldaimicyl", "0,50"}, {"solyakax", "180"},
            {"kayittarihi", TurkishFormat::shortDate(QDate::currentDate())}, {"kaydeden", Kullanici}, {"hcari", 0},
            {"silindi", 0}};
        // Comparing through toString lets dates, numbers and strings share one table.
        for (const auto& [col, value] : expected)
            QCOMPARE(cari(QString::fromLatin1(col), id).toString(), value.toString());

        // The list shows the new customer alone, in the controls, browsing.
        QCOMPARE(column(*card, AdiSutunu), QStringList{"Şükrü"});
        // After a save the card is back to browsing: boxes locked, save off, edit on.
        QVERIFY(!box(*card, "suiEdit2")->isEnabled());
        QVERIFY(!control<QPushButton>(*card, "AdvGlowButton4")->isEnabled());
        QVERIFY(control<QPushButton>(*card, "AdvGlowButton2")->isEnabled());
        // The title carries the saved company name.
        QCOMPARE(card->windowTitle(), QStringLiteral("CARİ KART - Şükrü Işıkçı"));
        card->close();
    }

    // The birth-date box on a new card and on an edit: empty is no date (Null), never today's; a date is
    // stored; what is not a date is refused naming the box, nothing written and the mode kept.
    void birthDateBox_data()
    {
        QTest::addColumn<bool>("edit");      // an existing customer born 31.12.1975, else a new card
        QTest::addColumn<QString>("typed");  // digits typed into the emptied box; the mask keeps the dots
        QTest::addColumn<QDate>("stored");   // dogumtarihi after the save; invalid: Null
        QTest::addColumn<bool>("refused");
        // An empty birth-date box is stored as Null and shown empty again.
        QTest::newRow("new card, box empty") << false << "" << QDate() << false;
        QTest::newRow("new card, a date") << false << "17051980" << QDate(1980, 5, 17) << false;
        // 31.02.1980 passes the mask but is no calendar date, so it is refused.
        QTest::newRow("new card, 31 February") << false << "31021980" << QDate() << true;
        // Only day and month typed: the year slots stay blank, and the value is refused.
        QTest::newRow("new card, no year") << false << "1705" << QDate() << true;
        QTest::newRow("edit, box emptied") << true << "" << QDate() << false;
        QTest::newRow("edit, another date") << true << "01021990" << QDate(1990, 2, 1) << false;
        // Month 13 is refused on an edit. The stored date stays 31.12.1975.
        QTest::newRow("edit, month 13") << true << "01131990" << QDate(1975, 12, 31) << true;
    }

    // New and edit paths share one check, so a refusal must leave the mode, the save button and
    // the stored row as they were.
    void birthDateBox()
    {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        QFETCH(bool, refused);
        const QString refusal = QStringLiteral("Doğum Tarihi geçerli bir tarih değil. Gün.Ay.Yıl olarak yazınız (örneğin "
                                               "17.05.1980) ya da kutuyu boş bırakınız. Kayıt yapılmadı.");
        int id = 0;
        std::unique_ptr<Tcarikartform> card;
        // The edit path also changes il. If a refusal had written anything, il would no longer be
        // Null.
        if (edit) {
            id = musteri(QStringLiteral("Ali"), {{"cari_kodu", "PLM000010"}, {"firma_adi", "Ali Soyadı"},
                                                   {"gsm", "5321234567"}, {"dogumtarihi", "1975-12-31"}});
            card = openCard(id);
            QCOMPARE(box(*card, "suiMaskEdit3")->text(), QStringLiteral("31.12.1975"));
            press(*card, "AdvGlowButton2");
            retype(box(*card, "suiEdit12"), QStringLiteral("Bursa"));
        } else {
            card = openCard();
            newCustomer(*card, QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"), QStringLiteral("5550001122"));
        }
        // The birth box is emptied and the typed digits put in. An empty typed value leaves only
        // the mask's dots.
        retype(box(*card, "suiMaskEdit3"), typed);
        press(*card, "AdvGlowButton4");

        if (refused) {
            QCOMPARE(shownTexts(), QStringList{refusal});
            // The card stays in the mode it had, so the user can correct the date and save again.
            QCOMPARE(Tcarikartform::kartmodu, edit ? QStringLiteral("Düzenle") : QStringLiteral("Yeni Kayıt"));
            QVERIFY(control<QPushButton>(*card, "AdvGlowButton4")->isEnabled());
            QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), edit ? 1 : 0);
            if (edit) {
                // il was changed on screen, but the row still has Null, so nothing was written.
                QVERIFY(cari(QStringLiteral("il"), id).isNull());
                QCOMPARE(cari(QStringLiteral("dogumtarihi"), id).toDate(), stored);
            }
            // Cancelled so the close does not ask to save the unsaved change.
            press(*card, "AdvGlowButton5");
        } else {
            QCOMPARE(shownTexts(), QStringList{Basarili});
            const QVariant dogum = c().scalar(QStringLiteral("select dogumtarihi from cari"));
            // A Null column exactly when the row expects no date.
            QCOMPARE(dogum.isNull(), !stored.isValid());
            QCOMPARE(dogum.toDate(), stored);
            if (edit)
                QCOMPARE(cari(QStringLiteral("il"), id).toString(), QStringLiteral("Bursa"));
            // Shown again as saved: an empty box, not a date the user never typed.
            QCOMPARE(box(*card, "suiMaskEdit3")->text(), stored.isValid() ? TurkishFormat::shortDate(stored) : QStringLiteral(".."));
        }
        card->close();
    }

    // The object name of the box to empty. A trailing blank selects the variant that fills the box
    // with blanks instead of emptying it.
    void requiredBoxes_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::newRow("first name") << "suiEdit2";
        QTest::newRow("surname") << "suiEdit3";
        QTest::newRow("company name") << "suiEdit8";
        QTest::newRow("gsm") << "suiMaskEdit2";
        // Here suiEdit8 gets three spaces, which must count as empty.
        QTest::newRow("company name of blanks") << "suiEdit8 ";
    }

    void requiredBoxes()
    {
        QFETCH(QString, emptied);
        auto card = openCard();
        newCustomer(*card, QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("5321234567"));
        // The trailing blank is a flag only. It is trimmed off before the name is used.
        const bool blanks = emptied.endsWith(QLatin1Char(' '));
        // The company name box is filled from the names while typing, so it is emptied after
        // newCustomer has typed them.
        retype(box(*card, emptied.trimmed().toLatin1().constData()), blanks ? QStringLiteral("   ") : QString());
        press(*card, "AdvGlowButton4");
        QCOMPARE(shownTexts(), QStringList{Zorunlu});
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 0);
        // A refused save leaves new mode and the save button as they were.
        QCOMPARE(Tcarikartform::kartmodu, QStringLiteral("Yeni Kayıt"));
        QVERIFY(control<QPushButton>(*card, "AdvGlowButton4")->isEnabled());
        press(*card, "AdvGlowButton5");
        card->close();
    }

    void discountThatIsNoNumberWritesNothing()
    {
        auto card = openCard();
        newCustomer(*card, QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("5321234567"));
        // Text that is no number in the discount box.
        retype(box(*card, "suiEdit19"), QStringLiteral("yüzde on"));
        press(*card, "AdvGlowButton4");
        QCOMPARE(shownTexts().size(), 1);
        // Only the start of the message is pinned, which names the discount box.
        QVERIFY(shownTexts().first().startsWith(QStringLiteral("Cari İskonto")));
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 0);
        press(*card, "AdvGlowButton5");
        card->close();
    }

    // A box takes no more letters than its column; what gets past a box (a memo, a discount) is refused
    // naming the box, and nothing is written.
    void boxesHoldWhatTheirColumnsHold()
    {
        auto card = openCard();
        // Each box's maxLength equals its column's width.
        QCOMPARE(box(*card, "suiEdit2")->maxLength(), 100);     // cari_adi
        QCOMPARE(box(*card, "suiEdit9")->maxLength(), 255);     // adres1
        QCOMPARE(box(*card, "suiEdit23")->maxLength(), 10);     // sagdaimiSPH
        QCOMPARE(box(*card, "suiEdit1")->maxLength(), 10);      // the layout's own lower limit stays
        QCOMPARE(control<QComboBox>(*card, "suiComboBox4")->lineEdit()->maxLength(), 10);   // cinsiyet
        // 150 copies of U+015E, a letter outside Latin-1. QLineEdit counts UTF-16 units, and this
        // letter takes one, so the box keeps exactly 100.
        newCustomer(*card, QString(150, QChar(0x015e)), QStringLiteral("Veli"), QStringLiteral("5321234567"));
        QCOMPARE(box(*card, "suiEdit2")->text(), QString(100, QChar(0x015e)));
        press(*card, "AdvGlowButton5");
        card->close();
    }

    // Values that get past the boxes but not the columns. Each one must be refused with its exact
    // message.
    void overLargeInputWritesNothing_data()
    {
        QTest::addColumn<QString>("iskonto");
        QTest::addColumn<int>("memo");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("discount past its column") << "100.000.000.000" << 10
                                                  << "\"Cari İskonto (%)\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz.";
        // A 70000-character note is over the 65535 limit, while the discount 5 is valid.
        QTest::newRow("note past its column") << "5" << 70000 << "\"Cari Not, Açıklama\" alanı en fazla 65535 karakter olabilir.";
    }
    void overLargeInputWritesNothing()
    {
        QFETCH(QString, iskonto);
        QFETCH(int, memo);
        QFETCH(QString, refusal);
        auto card = openCard();
        newCustomer(*card, QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("5321234567"));
        retype(box(*card, "suiEdit19"), iskonto);
        // The note is set directly on the memo, since it has no length limit of its own.
        control<QPlainTextEdit>(*card, "suimemo")->setPlainText(QString(memo, QLatin1Char('a')));
        press(*card, "AdvGlowButton4");
        QCOMPARE(shownTexts(), QStringList{refusal});
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 0);
        press(*card, "AdvGlowButton5");
        card->close();
    }

    // The code is checked again at save time, not only when new mode proposes it.
    void codeTakenMeanwhileSavesUnderTheNextFreeCode()
    {
        auto card = openCard();
        newCustomer(*card, QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("5321234567"));
        QCOMPARE(box(*card, "suiEdit1")->text(), QStringLiteral("PLM000002"));
        // Another row takes the proposed PLM000002 after the card proposed it, so the save must
        // use PLM000003.
        musteri(QStringLiteral("Başka İstasyon"), {{"cari_kodu", "PLM000002"}});
        press(*card, "AdvGlowButton4");
        QCOMPARE(shownTexts(), QStringList{Basarili});
        QCOMPARE(c().scalar(QStringLiteral("select cari_kodu from cari where cari_adi='Ali'")).toString(),
                 QStringLiteral("PLM000003"));
        card->close();
    }

    // Single and double quotes, a backslash and a percent sign, characters that matter inside SQL
    // text and LIKE patterns, must survive insert, update and list filters unchanged.
    void quotedTurkishNameRoundTrips()
    {
        const QString adi = QStringLiteral("O'Nİl \"Koç\"");
        const QString soyadi = QStringLiteral("Şen'ol \"Ağa\" \\ %");
        auto card = openCard();
        // The surname is a placeholder here; the edit below replaces it.
        newCustomer(*card, adi, QStringLiteral("geçici"), QStringLiteral("5321234567"));
        press(*card, "AdvGlowButton4");
        QCOMPARE(shownTexts(), QStringList{Basarili});

        // Edited through the update statement as well.
        press(*card, "AdvGlowButton2");
        retype(box(*card, "suiEdit3"), soyadi);
        press(*card, "AdvGlowButton4");
        // The recorder was not cleared between the two saves, so both success messages are listed.
        QCOMPARE(shownTexts(), (QStringList{Basarili, Basarili}));
        const int id = c().scalar(QStringLiteral("select id from cari")).toInt();
        QCOMPARE(cari(QStringLiteral("cari_adi"), id).toString(), adi);
        QCOMPARE(cari(QStringLiteral("cari_soyadi"), id).toString(), soyadi);
        // The edit rewrites firma_adi from the new surname, as the insert did from the first one.
        QCOMPARE(cari(QStringLiteral("firma_adi"), id).toString(), adi + QLatin1Char(' ') + soyadi);
        card->close();

        // And found by the list filters exactly as typed.
        musteri(QStringLiteral("O'Nİl Koç"));
        auto again = openCard();
        // suiEdit15 filters by first name, with the full name typed.
        typeText(box(*again, "suiEdit15"), adi);
        // The surname filter gets only part of the surname, including the quotes and the
        // backslash, and must still match it.
        typeText(box(*again, "suiEdit16"), QStringLiteral("\"Ağa\" \\"));
        listAll(*again);
        QCOMPARE(column(*again, AdiSutunu), QStringList{adi});
        // Listing loads the first row into the boxes, so the surname box shows the full stored
        // surname.
        QCOMPARE(box(*again, "suiEdit3")->text(), soyadi);
        again->close();
    }

    void editWritesTheRowAndItsStamp()
    {
        // The seed sets durum 1, hcari 1 and emailbilgi 1. cinsiyet and kayittarihi are left Null
        // to check how the card shows Null.
        const int id = musteri(QStringLiteral("Ali"),
                               {{"cari_kodu", "PLM000010"}, {"cari_soyadi", "Veli"}, {"firma_adi", "Veli Ticaret"},
                                {"gsm", "5321234567"}, {"dogumtarihi", "1975-12-31"}, {"iskonto", "12.5"},
                                {"durum", 1}, {"hcari", 1}, {"emailbilgi", 1}});
        auto card = openCard(id);
        QCOMPARE(card->windowTitle(), QStringLiteral("CARİ KART - Ali Veli"));
        QCOMPARE(box(*card, "suiMaskEdit3")->text(), QStringLiteral("31.12.1975"));
        // 12.5 is shown with a Turkish decimal comma.
        QCOMPARE(box(*card, "suiEdit19")->text(), QStringLiteral("12,5"));
        QCOMPARE(box(*card, "suiEdit8")->text(), QStringLiteral("Veli Ticaret"));
        QCOMPARE(control<QComboBox>(*card, "suiComboBox2")->currentText(), QStringLiteral("AKTİF"));
        QCOMPARE(control<QComboBox>(*card, "suiComboBox4")->currentText(), QStringLiteral("KADIN"));   // Null
        QCOMPARE(box(*card, "suiEdit35")->text(), TurkishFormat::shortDate(QDate::currentDate()));      // Null
        // emailbilgi 1 ticks suiCheckBox2.
        QVERIFY(control<QCheckBox>(*card, "suiCheckBox2")->isChecked());

        press(*card, "AdvGlowButton2");
        QCOMPARE(Tcarikartform::kartmodu, QStringLiteral("Düzenle"));
        // In edit mode the list is locked, so the current row cannot change under the edit.
        QVERIFY(!control<DataGrid>(*card, "DBAdvGrid1")->isEnabled());
        QVERIFY(!control<QPushButton>(*card, "XiButton4")->isEnabled());   // already the walk-in customer
        // Only il and durum change on screen. Everything else must be written back as it was
        // loaded.
        retype(box(*card, "suiEdit12"), QStringLiteral("Eskişehir"));
        control<QComboBox>(*card, "suiComboBox2")->setCurrentText(QStringLiteral("PASİF"));
        press(*card, "AdvGlowButton4");

        QCOMPARE(shownTexts(), QStringList{Basarili});
        QCOMPARE(cari(QStringLiteral("il"), id).toString(), QStringLiteral("Eskişehir"));
        QCOMPARE(cari(QStringLiteral("durum"), id).toInt(), 0);
        // The names were not retyped, so the stored company name is not rebuilt from them.
        QCOMPARE(cari(QStringLiteral("firma_adi"), id).toString(), QStringLiteral("Veli Ticaret"));
        // Read back from the column as four decimals.
        QCOMPARE(cari(QStringLiteral("iskonto"), id).toString(), QStringLiteral("12.5000"));
        QCOMPARE(cari(QStringLiteral("dogumtarihi"), id).toDate(), QDate(1975, 12, 31));
        QCOMPARE(cari(QStringLiteral("hcari"), id).toInt(), 1);
        QCOMPARE(cari(QStringLiteral("degistiren"), id).toInt(), Kullanici);
        // Stored as the short date, a space and then more. Only the date part is pinned, so the
        // test does not depend on the clock time.
        QVERIFY(cari(QStringLiteral("degistirmetarihi"), id).toString().startsWith(
            TurkishFormat::shortDate(QDate::currentDate()) + QLatin1Char(' ')));
        QCOMPARE(Tcarikartform::kartmodu, QStringLiteral("Kaydedildi"));
        card->close();
    }

    // A stored number shows in its box by its ten digits, whatever way it was written, and a save from the
    // card keeps it so; one the box of ten digits cannot hold whole shows and saves as stored.
    void phoneNumbersKeepEveryDigit_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");   // and saved
        QTest::addColumn<bool>("masked");     // the box keeps its mask of ten digits
        // Rows give the column, the stored text, the box text (which is also what a save writes
        // back) and whether the ten-digit mask stays.
        QTest::newRow("mobile, leading 0") << "gsm" << "05329998877" << "5329998877" << true;
        QTest::newRow("mobile, +90") << "gsm" << "+905321112244" << "5321112244" << true;
        QTest::newRow("mobile, 90 as the clean-up leaves +90") << "gsm" << "905321112244" << "5321112244" << true;
        QTest::newRow("mobile, 0090 and blanks") << "gsm" << "0090 532 111 22 44" << "5321112244" << true;
        QTest::newRow("mobile, +90 and a leading 0") << "gsm" << "+90 0532 111 22 44" << "5321112244" << true;
        QTest::newRow("mobile, blanks and brackets") << "gsm" << "0 (532) 111 22 44" << "5321112244" << true;
        QTest::newRow("mobile, dashes and dots") << "gsm" << "0532-111.22.44" << "5321112244" << true;
        QTest::newRow("mobile, ten digits") << "gsm" << "5321112244" << "5321112244" << true;
        // Eleven digits that do not start with 0 cannot be cut to ten, so the box drops its mask
        // and keeps them all.
        QTest::newRow("mobile, eleven digits without a leading 0") << "gsm" << "53211122445" << "53211122445" << false;
        QTest::newRow("telephone, leading 0 and the area code in brackets") << "telefon" << "0 (212) 444 55 66" << "2124445566" << true;
        QTest::newRow("telephone, empty") << "telefon" << "" << "" << true;
        // Seven digits fit: each '0' in the mask allows a digit but does not require one, so the
        // mask stays.
        QTest::newRow("telephone, a short number") << "telefon" << "4441444" << "4441444" << true;
        // A foreign number cannot be cut to ten digits, so it is shown and saved as stored,
        // without a mask.
        QTest::newRow("telephone, abroad") << "telefon" << "+49 30 1234567" << "+49 30 1234567" << false;
        QTest::newRow("telephone, an extension") << "telefon" << "0212 444 55 66/12" << "0212 444 55 66/12" << false;
    }
    // Seeds one customer with the number under test in one column, opens its card and checks the
    // box. It then saves twice and checks both columns and the box.
    void phoneNumbersKeepEveryDigit()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, masked);
        // The number not under test must stay as seeded through both saves.
        const QString other = column == QLatin1String("gsm") ? QStringLiteral("telefon") : QStringLiteral("gsm");
        QVariantMap values{{"cari_kodu", "PLM000010"}, {"firma_adi", "Ak"}, {"telefon", "2124445566"}, {"gsm", "5321234567"}};
        // Overrides the default number in the column under test only.
        values[column] = stored;
        const QString otherNumber = values.value(other).toString();
        const int id = musteri(QStringLiteral("Ali"), values);
        auto card = openCard(id);
        QLineEdit* numara = box(*card, column == QLatin1String("gsm") ? "suiMaskEdit2" : "suiMaskEdit1");
        QCOMPARE(numara->text(), shown);
        // masked means the box still has an input mask.
        QCOMPARE(!numara->inputMask().isEmpty(), masked);

        // Saved with another box changed, and once more with nothing changed.
        for (const QString& firma : {QStringLiteral("Ak Ticaret"), QStringLiteral("Ak Ticaret")}) {
            // Cleared so each pass expects exactly one success message.
            Dialogs::clearShown();
            press(*card, "AdvGlowButton2");
            retype(box(*card, "suiEdit8"), firma);
            press(*card, "AdvGlowButton4");
            QCOMPARE(shownTexts(), QStringList{Basarili});
            QCOMPARE(cari(column, id).toString(), shown);
            QCOMPARE(cari(other, id).toString(), otherNumber);
            QCOMPARE(numara->text(), shown);
        }

        // A new card's boxes take ten digits again.
        press(*card, "AdvGlowButton1");
        // Ten optional digits with '_' as the blank. A new card gets the mask back even after a
        // stored number had removed it.
        QCOMPARE(numara->inputMask(), QStringLiteral("0000000000;_"));
        QVERIFY(numara->text().isEmpty());
        press(*card, "AdvGlowButton5");
        card->close();
    }

    // A number typed over one the mask could not hold is saved, and shown again, by its ten digits.
    void aNumberTypedWithoutTheMaskIsSavedByItsTenDigits()
    {
        const int id = musteri(QStringLiteral("Ali"), {{"cari_kodu", "PLM000010"}, {"firma_adi", "Ak"}, {"telefon", "+49 30 1234567"}, {"gsm", "5321234567"}});
        auto card = openCard(id);
        QLineEdit* telefon = box(*card, "suiMaskEdit1");
        // The foreign number loaded without a mask, so free text can be typed.
        QVERIFY(telefon->inputMask().isEmpty());
        press(*card, "AdvGlowButton2");
        // +90, brackets and blanks are reduced to the ten digits on save.
        retype(telefon, QStringLiteral("+90 (532) 111 22 44"));
        press(*card, "AdvGlowButton4");
        QCOMPARE(shownTexts(), QStringList{Basarili});
        QCOMPARE(cari(QStringLiteral("telefon"), id).toString(), QStringLiteral("5321112244"));
        QCOMPARE(telefon->text(), QStringLiteral("5321112244"));
        QCOMPARE(telefon->inputMask(), QStringLiteral("0000000000;_"));
        card->close();
    }

    // Addresses checked when focus leaves the e-mail box, with whether each is accepted.
    void emailRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two letters, @, two, dot, three") << "ab@cd.efg" << true;
        QTest::newRow("four characters after @") << "a@b.cc" << false;
        QTest::newRow("one character after the dot") << "abc@defg.h" << false;
        QTest::newRow("a blank") << "ab c@de.fgh" << false;
        QTest::newRow("no @") << "abcde.fgh" << false;
        QTest::newRow("nothing before @") << "@abcd.efg" << false;
        QTest::newRow("second @") << "ab@cd@ef.gh" << false;
        QTest::newRow("Turkish letter") << "çağrı@ornek.com" << false;
        QTest::newRow("dots, dashes, underscores") << "ali.veli_1-x@alan-adi.com.tr" << true;
        // An empty box is not checked, so no message appears.
        QTest::newRow("empty box is not tested") << "" << true;
    }

    // Types an address, moves focus to the next box and checks for the message and where focus
    // went.
    void emailRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        auto card = openCard();
        // Focus-out events are only delivered in an active window. Without activation the move to
        // suiEdit7 would not trigger the check.
        QApplication::setActiveWindow(card.get());
        QVERIFY(QTest::qWaitForWindowActive(card.get()));
        newCustomer(*card, QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("5321234567"));
        QLineEdit* mail = box(*card, "suiEdit6");
        mail->setFocus();
        typeText(mail, address);
        box(*card, "suiEdit7")->setFocus();   // leaving the box
        QCOMPARE(shownTexts(), accepted ? QStringList{} : QStringList{"Lütfen Doğru Bir E-Mail Adresi Tanımlayınız "});
        // A refused address keeps focus in the e-mail box.
        QCOMPARE(QApplication::focusWidget(), accepted ? box(*card, "suiEdit7") : mail);
        // The typed address is left as typed, even when refused.
        QCOMPARE(mail->text(), address);
        press(*card, "AdvGlowButton5");
        card->close();
    }

    // A card number may belong to one customer only.
    void cardNumberHeldByAnotherCustomer()
    {
        const int sahibi = musteri(QStringLiteral("Sahibi"), {{"kartno", "K-100"}, {"cari_kodu", "PLM000001"}});
        const int diger = musteri(QStringLiteral("Diğer"), {{"cari_kodu", "PLM000002"}});
        // The first pass is another customer taking K-100, which is refused. The second is the
        // owner re-entering its own number, which is accepted.
        for (const auto& [id, held] : {std::pair{diger, true}, std::pair{sahibi, false}}) {
            Dialogs::clearShown();
            auto card = openCard(id);
            QApplication::setActiveWindow(card.get());
            QVERIFY(QTest::qWaitForWindowActive(card.get()));
            press(*card, "AdvGlowButton2");
            QLineEdit* kart = box(*card, "suiEdit36");
            kart->setFocus();
            retype(kart, QStringLiteral("K-100"));
            // Moving focus away from the card number box runs the check.
            box(*card, "suiEdit35")->setFocus();
            if (held) {
                QCOMPARE(shownTexts(), QStringList{"Bu kart tanımlı lütfen başka kart no tanımlayınız"});
                // A refused number is cleared from the box, and focus goes back to it.
                QCOMPARE(kart->text(), QString());
                QCOMPARE(QApplication::focusWidget(), kart);
            } else {
                QCOMPARE(shownTexts(), QStringList{});   // its own number
                QCOMPARE(kart->text(), QStringLiteral("K-100"));
            }
            press(*card, "AdvGlowButton5");
            card->close();
        }
        // A new card may not take it either.
        Dialogs::clearShown();
        auto card = openCard();
        newCustomer(*card, QStringLiteral("Yeni"), QStringLiteral("Müşteri"), QStringLiteral("5321234567"));
        // setText does not move focus, so kartkontrol is called directly. Here it returns true for
        // a number held by another customer.
        box(*card, "suiEdit36")->setText(QStringLiteral("K-100"));
        QVERIFY(card->kartkontrol());
        press(*card, "AdvGlowButton5");
        card->close();
    }

    // Each row gives the balance filter, whether the March due-date window applies, and the sorted
    // names expected.
    void balanceFilters_data()
    {
        QTest::addColumn<QString>("durum");
        QTest::addColumn<bool>("dueDates");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("TÜMÜ: also customers without movements") << "TÜMÜ" << false
                                                                << QStringList{"Alacaklı", "Borçlu", "Hareketsiz", "Sıfır"};
        QTest::newRow("TÜMÜ ignores the due dates") << "TÜMÜ" << true
                                                    << QStringList{"Alacaklı", "Borçlu", "Hareketsiz", "Sıfır"};
        // Over all dates, Borçlu nets 100 - 30 = 70 owed, Alacaklı 10 - 50.25 = -40.25, and Sıfır
        // 40 - 40 = 0.
        QTest::newRow("BORÇLULAR") << "BORÇLULAR" << false << QStringList{"Borçlu"};
        QTest::newRow("ALACAKLILAR") << "ALACAKLILAR" << false << QStringList{"Alacaklı"};
        // The empty item lists any balance but needs movements, so Hareketsiz drops out.
        QTest::newRow("empty item: any balance, with movements") << "" << false
                                                                 << QStringList{"Alacaklı", "Borçlu", "Sıfır"};
        // In March only the debtor's credit of 30 falls due.
        QTest::newRow("ALACAKLILAR by due dates") << "ALACAKLILAR" << true << QStringList{"Alacaklı", "Borçlu"};
        // Within March, Borçlu has only the credit of 30, and Alacaklı nets 10 - 50.25 = -40.25,
        // so no one owes anything.
        QTest::newRow("BORÇLULAR by due dates") << "BORÇLULAR" << true << QStringList{};
    }

    // Seeds the same movements for each row, so the rows differ only in filter and window.
    void balanceFilters()
    {
        QFETCH(QString, durum);
        QFETCH(bool, dueDates);
        QFETCH(QStringList, listed);
        const int borclu = musteri(QStringLiteral("Borçlu"));
        hareket(borclu, "100", "0", "2024-01-10");
        hareket(borclu, "0", "30", "2024-03-10");
        const int alacakli = musteri(QStringLiteral("Alacaklı"));
        hareket(alacakli, "10", "0", "2024-03-05");
        hareket(alacakli, "0", "50.25", "2024-03-06");
        const int sifir = musteri(QStringLiteral("Sıfır"));
        hareket(sifir, "40", "40", "2024-01-01");
        musteri(QStringLiteral("Hareketsiz"));
        // A deleted customer with a large debt falling due in March must never be listed.
        const int silinmis = musteri(QStringLiteral("Silinmiş"), {{"silindi", 1}});
        hareket(silinmis, "500", "0", "2024-03-01");

        auto card = openCard();
        // CheckBox1 switches the due-date window on. The two date edits set the window, March 1 to
        // 31.
        control<QCheckBox>(*card, "CheckBox1")->setChecked(dueDates);
        control<QDateEdit>(*card, "RzDateTimeEdit1")->setDate(QDate(2024, 3, 1));
        control<QDateEdit>(*card, "RzDateTimeEdit2")->setDate(QDate(2024, 3, 31));
        listAll(*card, durum);
        QStringList names = column(*card, AdiSutunu);
        // The list order is not part of this check, so names are sorted before comparing.
        names.sort();
        QCOMPARE(names, listed);
        QCOMPARE(control<QPlainTextEdit>(*card, "Memo1")->toPlainText(), dm->cariquery.sqlText());   // the statement run
        card->close();
    }

    // The server dropped the program's session between two actions (a night's idle timeout): the next
    // list and the next save work on a session opened anew, with no error box.
    void aKilledSessionComesBack()
    {
        // One customer before the session is dropped and one after, so the second list shows rows
        // read on the new session.
        musteri(QStringLiteral("Ahmet"));
        auto card = openCard();
        listAll(*card);
        // Reads the server-side id of dm's connection, so it can be killed from the fixture's own
        // connection.
        QSqlQuery id(dm->connection());
        QVERIFY(id.exec(QStringLiteral("select connection_id()")) && id.next());
        c().exec(QStringLiteral("kill %1").arg(id.value(0).toLongLong()));

        musteri(QStringLiteral("Mehmet"));
        // The first action after the kill must list without an error box and see both customers.
        listAll(*card);
        QStringList names = column(*card, AdiSutunu);
        names.sort();
        QCOMPARE(names, (QStringList{"Ahmet", "Mehmet"}));

        QSqlQuery again(dm->connection());
        QVERIFY(again.exec(QStringLiteral("select connection_id()")) && again.next());
        // A different id shows the connection was opened again rather than kept.
        QVERIFY(again.value(0) != id.value(0));
        // The second kill is followed by a save instead of a list.
        c().exec(QStringLiteral("kill %1").arg(again.value(0).toLongLong()));
        newCustomer(*card, QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("5321234567"));
        press(*card, "AdvGlowButton4");
        QCOMPARE(shownTexts(), QStringList{Basarili});
        // The two seeded customers plus the saved one.
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 3);
        card->close();
    }

    // Name, group and root filters combine, and their text matches whatever its case, as the
    // expected rows show.
    void nameGroupAndRootFilters()
    {
        musteri(QStringLiteral("Ahmet"), {{"grup", "MÜŞTERİ"}, {"root", "KUZEY"}});
        musteri(QStringLiteral("Mehmet"), {{"grup", "PERSONEL"}, {"root", "GÜNEY"}});
        musteri(QStringLiteral("Ahmet Can"), {{"grup", "PERSONEL"}, {"root", "KUZEY"}});
        // Only KUZEY is entered as a root, so the root combo offers it.
        c().insert(QStringLiteral("rootgruplar"), {{"rootadi", QStringLiteral("KUZEY")}});
        auto card = openCard();
        // "ahmet" matches two customers, and the group filter "personel" narrows the list to one.
        typeText(box(*card, "suiEdit15"), QStringLiteral("ahmet"));
        control<QComboBox>(*card, "suiComboBox3")->setCurrentText(QStringLiteral("personel"));
        listAll(*card);
        QCOMPARE(column(*card, AdiSutunu), QStringList{"Ahmet Can"});
        // Both filters are cleared before the root filter is tried alone.
        retype(box(*card, "suiEdit15"), QString());
        control<QComboBox>(*card, "suiComboBox3")->setCurrentText(QString());
        auto* root = control<QComboBox>(*card, "suiComboBox6");
        // The root combo's first item is empty, meaning no root filter.
        QCOMPARE(root->itemText(0), QString());
        root->setCurrentIndex(root->findText(QStringLiteral("KUZEY")));
        listAll(*card);
        QStringList names = column(*card, AdiSutunu);
        names.sort();
        QCOMPARE(names, (QStringList{"Ahmet", "Ahmet Can"}));
        card->close();
    }

    // "Durumu" shows the word the card's "Cari İşlem Durumu" shows, not the stored number.
    void theListShowsTheStateAsAWord()
    {
        musteri(QStringLiteral("Ahmet"), {{"durum", 1}});
        musteri(QStringLiteral("Bora"), {{"durum", 0}});
        // A Null state shows the same word as 0.
        musteri(QStringLiteral("Cemil"), {{"durum", QVariant()}});
        auto card = openCard();
        listAll(*card);
        // Zero-based model column of the state, as the list lays it out.
        const int durumSutunu = 8;
        QCOMPARE(control<DataGrid>(*card, "DBAdvGrid1")->model()->headerData(durumSutunu, Qt::Horizontal).toString(),
                 QStringLiteral("Durumu"));
        const QStringList names = column(*card, AdiSutunu);
        const QStringList states = column(*card, durumSutunu);
        QStringList rows;
        for (int i = 0; i < names.size(); ++i)
            rows << names.at(i) + QLatin1Char('|') + states.value(i);
        rows.sort();
        QCOMPARE(rows, (QStringList{"Ahmet|AKTİF", "Bora|PASİF", "Cemil|PASİF"}));
        card->close();
    }

    void leavingAQueryBoxRunsTheList()
    {
        musteri(QStringLiteral("Zeynep"));
        musteri(QStringLiteral("Zehra"));
        musteri(QStringLiteral("Ali"));
        auto card = openCard();
        QApplication::setActiveWindow(card.get());
        QVERIFY(QTest::qWaitForWindowActive(card.get()));
        // Set by hand so the test can see the listing replace it with "İşlem Bitir".
        Tcarikartform::kartmodu = QStringLiteral("Kaydedildi");
        box(*card, "suiEdit15")->setFocus();
        typeText(box(*card, "suiEdit15"), QStringLiteral("Ze"));
        // Leaving the first-name box runs the list with "Ze", which leaves out the third customer.
        box(*card, "suiEdit16")->setFocus();
        QStringList names = column(*card, AdiSutunu);
        names.sort();
        QCOMPARE(names, (QStringList{"Zehra", "Zeynep"}));
        QCOMPARE(Tcarikartform::kartmodu, QStringLiteral("İşlem Bitir"));
        card->close();
    }

    // Each click on the name header flips the sort. The text for the ORDER BY is kept in the
    // static siralama.
    void sortingByAColumnFlipsTheDirection()
    {
        for (const char* adi : {"Cemil", "Ahmet", "Bora"})
            musteri(QString::fromLatin1(adi));
        auto card = openCard();
        listAll(*card);
        // The first click sorts descending.
        clickHeader(*card, AdiSutunu);
        QCOMPARE(column(*card, AdiSutunu), (QStringList{"Cemil", "Bora", "Ahmet"}));
        // The pinned text has two spaces before DESC, so a change in how the clause is built
        // breaks this check.
        QCOMPARE(Tcarikartform::siralama, QStringLiteral(" ORDER BY Cari_Adi  DESC"));
        // The second click on the same column sorts ascending.
        clickHeader(*card, AdiSutunu);
        QCOMPARE(column(*card, AdiSutunu), (QStringList{"Ahmet", "Bora", "Cemil"}));
        card->close();
    }

    void softDeleteHidesTheCustomer()
    {
        musteri(QStringLiteral("Kalan"));
        const int id = musteri(QStringLiteral("Giden"));
        auto card = openCard();
        listAll(*card);
        // Moves the list's current row to the customer to delete, and the boxes follow it.
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), id));
        QCOMPARE(box(*card, "suiEdit2")->text(), QStringLiteral("Giden"));

        // A No answer must leave silindi at 0.
        Dialogs::answerNext(QMessageBox::No);
        press(*card, "AdvGlowButton3");
        QCOMPARE(cari(QStringLiteral("silindi"), id).toInt(), 0);

        Dialogs::answerNext(QMessageBox::Yes);
        press(*card, "AdvGlowButton3");
        // The question is recorded for both presses, and the success message only after Yes.
        QCOMPARE(shownTexts(), (QStringList{"Seçili Kaydı Silmek İstediğinizden Emin misiniz?",
                                            "Seçili Kaydı Silmek İstediğinizden Emin misiniz?",
                                            "Kayıt Başarıyla Silindi."}));
        // Deleting sets silindi to 1; the row itself stays in the table.
        QCOMPARE(cari(QStringLiteral("silindi"), id).toInt(), 1);
        // The list is refreshed without the deleted customer.
        QCOMPARE(column(*card, AdiSutunu), QStringList{"Kalan"});
        card->close();

        // Opened by its id it is gone too, and the card opens empty.
        auto byId = openCard(id);
        QCOMPARE(byId->windowTitle(), QStringLiteral("CARİ KART - YENİ CARİ KART"));
        QCOMPARE(column(*byId, AdiSutunu), QStringList{});
        QVERIFY(!control<QPushButton>(*byId, "AdvGlowButton2")->isEnabled());
        byId->close();
    }

    void walkInCustomerIsOnlyOne()
    {
        // Eski holds the walk-in flag. Moving it to Yeni must clear it on Eski.
        const int eski = musteri(QStringLiteral("Eski"), {{"hcari", 1}});
        const int yeni = musteri(QStringLiteral("Yeni"));
        auto card = openCard(yeni);
        // XiButton4 is reached from edit mode.
        press(*card, "AdvGlowButton2");
        press(*card, "XiButton4");
        QCOMPARE(shownTexts(), QStringList{"Hızlı Satış Carisi Başarı İle Değiştirildi."});
        QCOMPARE(cari(QStringLiteral("hcari"), eski).toInt(), 0);
        QCOMPARE(cari(QStringLiteral("hcari"), yeni).toInt(), 1);
        press(*card, "AdvGlowButton5");
        card->close();
    }

    // Each row gives the queued answer to the save question on Esc, whether the required boxes are
    // full, the rows expected and whether the card closes.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("closed");
        QTest::newRow("No leaves no row") << int(QMessageBox::No) << true << 0 << true;
        QTest::newRow("Yes saves") << int(QMessageBox::Yes) << true << 1 << true;
        // Yes with the surname empty is refused with the required-fields message, and the card
        // stays open.
        QTest::newRow("Yes with a required box empty keeps the card") << int(QMessageBox::Yes) << false << 0 << false;
    }

    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, complete);
        QFETCH(int, rows);
        QFETCH(bool, closed);
        auto card = openCard();
        // An empty surname makes the card incomplete.
        newCustomer(*card, QStringLiteral("Ali"), complete ? QStringLiteral("Veli") : QString(),
                    QStringLiteral("5321234567"));
        QVERIFY(!control<QPushButton>(*card, "AdvGlowButton7")->isEnabled());   // "Kapat (ESC)" waits for the save
        // Queued before Esc, so the question raised by the key finds its answer.
        Dialogs::answerNext(QMessageBox::StandardButton(answer));
        // Esc in new mode asks whether to save instead of closing at once.
        QTest::keyClick(box(*card, "suiEdit2"), Qt::Key_Escape);
        QVERIFY(!Dialogs::shown().isEmpty());
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Değişiklikleri Kaydetmek İster Misiniz?"));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Değişiklik İşlemi"));
        // No writes nothing; Yes writes one row only when the boxes are full.
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), rows);
        QCOMPARE(card->isVisible(), !closed);
        if (!closed) {
            QCOMPARE(Dialogs::shown().last().text, Zorunlu);
            // The card that stayed open is cancelled first, so closing it asks nothing more.
            press(*card, "AdvGlowButton5");
            card->close();
        }
        // dm->cariquery is closed once the card is gone, whichever way it went.
        QVERIFY(!dm->cariquery.isOpen());
        // A card opened next does not ask again.
        Dialogs::clearShown();
        auto next = openCard();
        next->close();
        // Opening and closing a fresh card records no message, so the previous card's mode does
        // not carry over.
        QCOMPARE(shownTexts(), QStringList{});
    }

    // Function keys act only through the buttons they stand for, and only while those are enabled.
    void functionKeysPressEnabledButtonsOnly()
    {
        const int id = musteri(QStringLiteral("Tuş"), {{"cari_kodu", "PLM000005"}});
        auto card = openCard(id);
        // F2 while browsing records nothing, since save is off.
        QTest::keyClick(box(*card, "suiEdit14"), Qt::Key_F2);   // "Kaydet" is disabled while browsing
        QCOMPARE(shownTexts(), QStringList{});
        QTest::keyClick(box(*card, "suiEdit14"), Qt::Key_F1);
        QCOMPARE(Tcarikartform::kartmodu, QStringLiteral("Yeni Kayıt"));
        // F1 proposes the code after the stored PLM000005.
        QCOMPARE(box(*card, "suiEdit1")->text(), QStringLiteral("PLM000006"));
        QTest::keyClick(box(*card, "suiEdit2"), Qt::Key_F5);
        QCOMPARE(Tcarikartform::kartmodu, QStringLiteral("İptal"));
        // F5 cancels new mode and loads the customer into the boxes again.
        QCOMPARE(box(*card, "suiEdit2")->text(), QStringLiteral("Tuş"));
        QTest::keyClick(control<DataGrid>(*card, "DBAdvGrid1"), Qt::Key_F6);
        auto* pager = control<QTabWidget>(*card, "AdvOfficePager1");
        // F6 on the grid switches the pager to its AdvOfficePager12 page.
        QCOMPARE(pager->currentWidget()->objectName(), QStringLiteral("AdvOfficePager12"));
        QTest::keyClick(control<DataGrid>(*card, "DBAdvGrid1"), Qt::Key_Escape);
        // Esc while browsing closes the card without a question.
        QVERIFY(!card->isVisible());
    }

    // The group and root editors are opened from edit mode. After they return, the card's combos
    // are refilled and the edit still saves.
    void groupAndRootButtonsRefillTheBoxes()
    {
        const int id = musteri(QStringLiteral("Grup"), {{"cari_kodu", "PLM000005"}, {"grup", "ESKİ"},
                                                          {"firma_adi", "Grup Ltd."}, {"gsm", "5321234567"},
                                                          {"dogumtarihi", "1990-01-02"}});
        auto card = openCard(id);
        press(*card, "AdvGlowButton2");
        QStringList opened;
        // Drives each editor the card opens: insert, type a name, post, close, accept. The object
        // name tells the group editor from the root editor.
        Dialogs::setModalHandler([&](QDialog& form) {
            opened << form.objectName();
            const bool grup = form.objectName() == QLatin1String("Tcarigrupform");
            press(form, "DBNavigator1Insert");
            typeText(box(form, "DBEdit2"), grup ? QStringLiteral("TOPTANCI") : QStringLiteral("BATI"));
            press(form, "DBNavigator1Post");
            form.close();
            return int(QDialog::Accepted);
        });
        press(*card, "XiButton3");
        press(*card, "XiButton5");
        QCOMPARE(opened, (QStringList{"Tcarigrupform", "Trootgruplarform"}));
        // The group combo and the group filter combo both list the new group first.
        for (const char* combo : {"suiComboBox1", "suiComboBox3"})
            QCOMPARE(control<QComboBox>(*card, combo)->findText(QStringLiteral("TOPTANCI")), 0);
        QCOMPARE(control<QComboBox>(*card, "suiComboBox5")->findText(QStringLiteral("BATI")), 0);
        // The root filter combo starts with its empty item, so the new root is second there.
        QCOMPARE(control<QComboBox>(*card, "suiComboBox6")->findText(QStringLiteral("BATI")), 1);
        // Refilling does not change the group on screen, even though ESKİ is in no group table.
        QCOMPARE(control<QComboBox>(*card, "suiComboBox1")->currentText(), QStringLiteral("ESKİ"));

        // The group editor closed the customer list; the edit still reaches its customer.
        QVERIFY(!dm->cariquery.isOpen());
        control<QComboBox>(*card, "suiComboBox1")->setCurrentText(QStringLiteral("TOPTANCI"));
        press(*card, "AdvGlowButton4");
        QCOMPARE(shownTexts(), QStringList{Basarili});
        QCOMPARE(cari(QStringLiteral("grup"), id).toString(), QStringLiteral("TOPTANCI"));
        // After the save the list shows the edited customer again.
        QCOMPARE(column(*card, AdiSutunu), QStringList{"Grup"});
        card->close();
    }

    void opticalGroupFollowsTheCompanySetting()
    {
        const int id = musteri(QStringLiteral("Gözlük"), {{"camrengi", "Mavi"}});
        // The same customer is opened once with optik 0 and once with 1.
        for (int optik : {0, 1}) {
            c().exec(QStringLiteral("update ayarlar set optik=:o"), {{"o", optik}});
            auto card = openCard(id);
            // The optical group is visible only with optik=1. Its boxes are loaded either way.
            QCOMPARE(control<QWidget>(*card, "suiGroupBox1")->isVisible(), optik == 1);
            QCOMPARE(box(*card, "suiEdit20")->text(), QStringLiteral("Mavi"));
            card->close();
        }
    }

    void salesKeyOpensTheSalesScreenAndCloses()
    {
        // The sales screen as the router sees it: a form with the customer field. It stays registered for
        // the rest of this program, which opens no other sales screen.
        FormRegistry::instance().add(QStringLiteral("Tsatisform"), [](QWidget* parent) { return new SalesScreen(parent); });
        const int id = musteri(QStringLiteral("Alıcı"));
        QStringList cariids;
        // Records what the router put in cariid and faturatur, then rejects, so no sale goes on.
        Dialogs::setModalHandler([&](QDialog& form) {
            cariids << form.property("cariid").toString() + QLatin1Char('/') + form.property("faturatur").toString();
            return int(QDialog::Rejected);
        });
        auto card = openCard(id);
        QTest::keyClick(control<DataGrid>(*card, "DBAdvGrid1"), Qt::Key_F7);
        // F7 passes the customer's id and faturatur 1.
        QCOMPARE(cariids, QStringList{QString::number(id) + QStringLiteral("/1")});
        // The card closes after handing over to the sales screen.
        QVERIFY(!card->isVisible());
    }

    // Each row gives the workstation ini and the files folder the card must end up with.
    void filesFolderWhenTheSettingIsEmpty_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("folder");
        QTest::newRow("set") << "[Program]\ndosyalar=/srv/dosyalar/\n" << "/srv/dosyalar/";
        // An empty setting falls back to dosyalar/ under the program folder.
        QTest::newRow("present but empty: the program folder's, written back") << "[Program]\ndosyalar=\n"
                                                                                << ProgramFolder::file("dosyalar/");
    }

    void filesFolderWhenTheSettingIsEmpty()
    {
        QFETCH(QString, ini);
        QFETCH(QString, folder);
        c().writeIni(ini);
        auto card = openCard();
        // The card puts the folder in the static CustomerFilesTab::dosyaklasoru when it opens.
        QCOMPARE(CustomerFilesTab::dosyaklasoru, folder);
        // The folder used is also in the workstation settings, so an empty setting is written
        // back.
        QCOMPARE(WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("dosyalar")), folder);
        card->close();
    }

    // The main window opens the card from F1 and the three forms from its actions. Each one is
    // caught by the modal handler and rejected.
    void mainWindowOpensTheForms()
    {
        QStringList opened;
        Dialogs::setModalHandler([&](QDialog& form) {
            opened << form.objectName();
            return int(QDialog::Rejected);
        });
        // fonksiyontusu returns true for a key it handled.
        QVERIFY(main_->fonksiyontusu(Qt::Key_F1));
        for (const char* action : {"cariKartAction", "cariGrupAction", "rootTanimAction"})
            control<QAction>(*main_, action)->trigger();
        // Names in the order opened: the card from F1 and from its action, then the group and root
        // editors.
        QCOMPARE(opened, (QStringList{"Tcarikartform", "Tcarikartform", "Tcarigrupform", "Trootgruplarform"}));
    }
};

// With QtWidgets included, QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(CarikartTest)
#include "tst_carikart.moc"
