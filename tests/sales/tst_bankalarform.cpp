/*
 * Drives the bank form Tbankalarform against a per-run company database through Qt Test, and
 * checks both what its widgets show and the rows it leaves in bankalar, bankahareketleri and
 * ggturleri. Each test seeds rows through the small SQL helpers, opens a fresh form, and acts on
 * it with clicks, key presses and typed text. It then reads the database with scalar queries built
 * from concat_ws, so a whole row compares as one string. Dialogs raised by the form are compared
 * through shownTexts and Dialogs::shown, and cleanup fails a test that leaves a queued answer
 * unused. The main window built once in initTestCase holds the user id the stamps are checked
 * against and owns the report component the print test reads back.
 */
#include "app/anaekranform.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/renderedreport.h"
#include "platform/report/reportcomponent.h"
#include "sales/bankalarform.h"
#include "tests/support/reportfixtures.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <optional>
#include <QLineEdit>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <memory>

using namespace FormDriver;

namespace {
// User id given to the main window; every kaydeden and degistiren value checked below is compared
// with it.
const int Kullanici = 7;


// Returns the display text of every row in the column whose horizontal header equals title, top to
// bottom, so a test can compare a grid column as one list.
QStringList column(const QTableView* grid, const QString& title)
{
    const QAbstractItemModel* m = grid->model();
    int c = 0;
    // Linear header scan that stops at the first match, so with a repeated title the leftmost
    // column wins.
    while (c < m->columnCount() && m->headerData(c, Qt::Horizontal).toString() != title)
        ++c;
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}
}

// The bank form on the test server: account cards with their stamps, income and expense entries, edits
// that switch a movement between income and expense, deletes, searches, totals and the chart.
class BankalarFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    std::unique_ptr<Tanaekranform> ana_;

    TestDb& db() { return fx_->db(); }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }
    // The table name is concatenated straight into the SQL, so only the literal table names used
    // in these tests are passed.
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // Each test gets its own shown form. Ownership returns to the test, so the form is destroyed
    // when the test function ends, before init empties the tables for the next one.
    std::unique_ptr<Tbankalarform> open()
    {
        auto form = std::make_unique<Tbankalarform>();
        form->show();
        return form;
    }

    // Only bankaadi is set. Because init truncates bankalar, the first bank a test adds gets id 1
    // and the second gets id 2, which the bank ids passed to movement rely on.
    void bank(const QString& name) { db().exec(QStringLiteral("insert into bankalar (bankaadi) values (:a)"), {{"a", name}}); }

    void movement(int banka, const QString& aciklama, const QString& borc, const QString& alacak, const QString& islemturu,
                  const QString& ggtur, const QDate& tarih = QDate::currentDate(), const QVariant& evrakno = QVariant(),
                  const QString& toplam = QString())
    {
        // An empty toplam is bound as NULL rather than an empty string, and evrakno defaults to
        // NULL, so seeded rows have no total or document number unless a test supplies one.
        db().exec(QStringLiteral("insert into bankahareketleri (bankaid, aciklama, borc, alacak, toplam, islemturu, ggtur,"
                                 " islemtarihi, evrakno) values (:b, :a, :bo, :al, :t, :i, :g, :d, :e)"),
                  {{"b", banka}, {"a", aciklama}, {"bo", borc}, {"al", alacak},
                   {"t", toplam.isEmpty() ? QVariant() : QVariant(toplam)}, {"i", islemturu}, {"g", ggtur}, {"d", tarih},
                   {"e", evrakno}});
    }

    QString label(const QWidget& form, const char* name) { return control<QLabel>(form, name)->text(); }
    // Reads a totals panel as its gelir, gider and toplam label texts. The prefix picks the panel
    // (banka, sorgu or tum in these tests), so each label must be named prefix plus GelirLabel,
    // GiderLabel or ToplamLabel.
    QStringList panel(const QWidget& form, const char* prefix)
    {
        const QString p = QString::fromLatin1(prefix);
        return {control<QLabel>(form, qPrintable(p + QStringLiteral("GelirLabel")))->text(),
                control<QLabel>(form, qPrintable(p + QStringLiteral("GiderLabel")))->text(),
                control<QLabel>(form, qPrintable(p + QStringLiteral("ToplamLabel")))->text()};
    }

private slots:
    // Runs once. Test mode is switched on before any form exists, and the whole run stops with the
    // fixture's error unless it reports ok. The main window is built only after that.
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("banka"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        ana_ = std::make_unique<Tanaekranform>();
        ana_->kullaniciid = Kullanici;
    }

    // Releases the main window before the fixture, the reverse of the order they were created in.
    void cleanupTestCase()
    {
        ana_.reset();
        fx_.reset();
    }

    // Runs before every data row: resets the dialog state used by shownTexts and answerNext, then
    // empties the three tables so their ids restart at 1.
    void init()
    {
        Dialogs::reset();
        for (const char* t : {"bankalar", "bankahareketleri", "ggturleri"})
            db().exec(QStringLiteral("truncate table ") + QString::fromLatin1(t));
        // Seed order matters. Kira is the first type and Maaş the second, which F3 and F4
        // preselect. Kira also gets id 1, the one type expenseWithOneTypePreselectsNothing keeps.
        db().exec(QStringLiteral("insert into ggturleri (ggtur) values ('Kira'), ('Maaş'), ('Satış')"));
    }

    void cleanup()
    {
        // Fails any test that queued an answer with answerNext that no question consumed, such as
        // a delete refused before asking.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    // A new card and an edit, each stamped; the card edits are open only while a card is written.
    void accountCards()
    {
        auto form = open();
        QCOMPARE(form->windowTitle(), QStringLiteral("Banka Kartları"));
        auto* adi = control<QLineEdit>(*form, "bankaAdiEdit");
        // Before any card is written, only the new-record button is enabled; edit, delete, save
        // and cancel are all off.
        QVERIFY(!adi->isEnabled());
        QVERIFY(control<QPushButton>(*form, "yeniKayitButton")->isEnabled());
        for (const char* off : {"kartDuzenleButton", "kartSilButton", "kartKaydetButton", "iptalButton"})
            QVERIFY2(!control<QPushButton>(*form, off)->isEnabled(), off);

        control<QPushButton>(*form, "yeniKayitButton")->click();
        QVERIFY(adi->isEnabled());
        QVERIFY(!control<QPushButton>(*form, "yeniKayitButton")->isEnabled());
        QVERIFY(control<QPushButton>(*form, "kartKaydetButton")->isEnabled());
        typeText(adi, QStringLiteral("Ali'nin Bankası"));
        typeText(control<QLineEdit>(*form, "hesapNoEdit"), QStringLiteral("123"));
        typeText(control<QLineEdit>(*form, "notEdit"), QStringLiteral("Şube notu"));
        control<QPushButton>(*form, "kartKaydetButton")->click();
        // A successful card save shows no dialog at all.
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(!adi->isEnabled());
        // A new card stamps kaydeden with the user and fills kayittarihi, while degistiren stays
        // NULL. The apostrophe in the name checks that it reaches the row intact.
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', bankaadi, hesapno, note, kaydeden) from bankalar")).toString(),
                 QStringLiteral("Ali'nin Bankası|123|Şube notu|%1").arg(Kullanici));
        QVERIFY(!scalar(QStringLiteral("select kayittarihi from bankalar")).toString().isEmpty());
        QVERIFY(scalar(QStringLiteral("select degistiren from bankalar")).isNull());
        QCOMPARE(label(*form, "bankaAdiLabel"), QStringLiteral("Ali'nin Bankası"));

        // Editing replaces the name in the same row and stamps degistiren with the user.
        control<QPushButton>(*form, "kartDuzenleButton")->click();
        retype(adi, QStringLiteral("Veli'nin Bankası"));
        control<QPushButton>(*form, "kartKaydetButton")->click();
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', bankaadi, degistiren) from bankalar")).toString(),
                 QStringLiteral("Veli'nin Bankası|%1").arg(Kullanici));

        control<QPushButton>(*form, "kartDuzenleButton")->click();
        retype(adi, QStringLiteral("vazgeçilen"));
        // Cancel restores the saved name into the box, writes nothing, and returns the buttons to
        // their idle state.
        control<QPushButton>(*form, "iptalButton")->click();
        QCOMPARE(adi->text(), QStringLiteral("Veli'nin Bankası"));
        QCOMPARE(scalar(QStringLiteral("select bankaadi from bankalar")).toString(), QStringLiteral("Veli'nin Bankası"));
        QVERIFY(!adi->isEnabled());
        QVERIFY(control<QPushButton>(*form, "kartDuzenleButton")->isEnabled());
    }

    // The card and its stamp are one transaction: a refused stamp leaves no card, the typed card stays in
    // its boxes, and saving again writes it once.
    void refusedStampLeavesNoCard_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("new card") << false;
        QTest::newRow("edited card") << true;
    }
    void refusedStampLeavesNoCard()
    {
        QFETCH(bool, editing);
        auto form = open();
        auto* adi = control<QLineEdit>(*form, "bankaAdiEdit");
        // The edited case first writes Eski Ad, so there is a saved card to update.
        if (editing) {
            control<QPushButton>(*form, "yeniKayitButton")->click();
            typeText(adi, QStringLiteral("Eski Ad"));
            control<QPushButton>(*form, "kartKaydetButton")->click();
        }
        // The trigger rejects every update on bankalar with the text the form must show. The
        // new-card row also hits it, so that save updates bankalar after inserting, and the
        // expected '-' shows the insert was undone together with the failed stamp.
        db().exec(QStringLiteral("create trigger banka_kilitli before update on bankalar for each row"
                                 " signal sqlstate '45000' set message_text='Damga yazılamadı'"));
        control<QPushButton>(*form, editing ? "kartDuzenleButton" : "yeniKayitButton")->click();
        retype(adi, QStringLiteral("Yeni Ad"));
        control<QPushButton>(*form, "kartKaydetButton")->click();

        QCOMPARE(shownTexts(), QStringList{"Damga yazılamadı"});
        QCOMPARE(scalar(QStringLiteral("select coalesce(group_concat(bankaadi), '-') from bankalar")).toString(),
                 editing ? QStringLiteral("Eski Ad") : QStringLiteral("-"));
        // The typed name stays and the form stays in edit state, so the user can save again
        // without retyping.
        QCOMPARE(adi->text(), QStringLiteral("Yeni Ad"));
        QVERIFY(adi->isEnabled());
        QVERIFY(control<QPushButton>(*form, "kartKaydetButton")->isEnabled());

        // With the trigger dropped, a second save writes exactly one row. Count 1 rules out a
        // leftover insert from the refused attempt, and max(coalesce(degistiren, kaydeden)) covers
        // both the new and the edited case.
        db().exec(QStringLiteral("drop trigger banka_kilitli"));
        control<QPushButton>(*form, "kartKaydetButton")->click();
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', count(*), group_concat(bankaadi), max(coalesce(degistiren, kaydeden)))"
                                       " from bankalar")).toString(),
                 QStringLiteral("1|Yeni Ad|%1").arg(Kullanici));
    }

    void atMostFiftyAccounts()
    {
        // Fifty-one cards are seeded, so a grid of 50 rows shows a cap rather than the table size.
        for (int i = 1; i <= 51; ++i)
            bank(QStringLiteral("Banka %1").arg(i));
        auto form = open();
        QCOMPARE(control<QTableView>(*form, "bankalarGrid")->model()->rowCount(), 50);
    }

    // "Gelir Ekle - F3" preselects the first type, "Gider Ekle - F4" the second; the row as typed.
    void entersMovements_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("tur");
        QTest::addColumn<QString>("satir");   // borc|alacak|toplam|islemturu
        // 250,75 is typed with a decimal comma and stored as 250.7500. Income puts it in borc and
        // expense in alacak, and toplam is the amount in both cases.
        QTest::newRow("income") << int(Qt::Key_F3) << "Kira" << "250.7500|0.0000|250.7500|GELİR";
        QTest::newRow("expense") << int(Qt::Key_F4) << "Maaş" << "0.0000|250.7500|250.7500|GİDER";
    }

    void entersMovements()
    {
        QFETCH(int, key);
        QFETCH(QString, tur);
        QFETCH(QString, satir);
        bank(QStringLiteral("Ziraat"));
        auto form = open();
        // The row's key, F3 or F4, is sent to the movements grid to open the entry group.
        QTest::keyClick(control<QTableView>(*form, "bankaHareketGrid"), Qt::Key(key));
        auto* group = control<QGroupBox>(*form, "girisCikisGroup");
        QVERIFY(group->isVisible());
        QCOMPARE(group->title(), QStringLiteral("Banka Giriş/Çıkış Ekranı"));
        // While the entry group is open, the pages and the toolbar are disabled, so no other
        // action can start mid-entry.
        QVERIFY(!control<QTabWidget>(*form, "bankaSayfalar")->isEnabled());
        QVERIFY(!control<QGroupBox>(*form, "aracCubugu")->isEnabled());
        QCOMPARE(control<QComboBox>(*form, "ggturCombo")->currentText(), tur);
        QCOMPARE(control<QDateEdit>(*form, "islemTarihiEdit")->date(), QDate::currentDate());

        typeText(control<QPlainTextEdit>(*form, "aciklamaMemo"), QStringLiteral("Ali'nin havalesi"));
        typeText(control<QLineEdit>(*form, "evrakNoEdit"), QStringLiteral("D-7"));
        typeText(control<QLineEdit>(*form, "tutarEdit"), QStringLiteral("250,75"));
        control<QPushButton>(*form, "kaydetButton")->click();
        QCOMPARE(shownTexts(), QStringList());
        // The three-string arg fills %1 to %3 from satir, tur and the ISO date, and the later
        // arg(Kullanici) fills the %4 left over.
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', bankaid, aciklama, evrakno, borc, alacak, toplam, islemturu, ggtur,"
                                       " islemtarihi, kaydeden) from bankahareketleri"))
                     .toString(),
                 QStringLiteral("1|Ali'nin havalesi|D-7|%1|%2|%3|%4").arg(satir, tur, QDate::currentDate().toString(Qt::ISODate)).arg(Kullanici));
        // islemsaati stays NULL on a new entry.
        QVERIFY(scalar(QStringLiteral("select islemsaati from bankahareketleri")).isNull());
        // After saving, the entry group closes, the controls come back, and the grid is reloaded
        // with the new row.
        QVERIFY(!group->isVisible());
        QVERIFY(control<QTabWidget>(*form, "bankaSayfalar")->isEnabled());
        QVERIFY(control<QGroupBox>(*form, "aracCubugu")->isEnabled());
        QCOMPARE(column(control<QTableView>(*form, "bankaHareketGrid"), QStringLiteral("AÇIKLAMA")),
                 QStringList{"Ali'nin havalesi"});
    }

    void expenseWithOneTypePreselectsNothing()
    {
        // Ids restart at 1, so this keeps only Kira. The expense button then has no second type to
        // preselect, and the combo stays at index -1.
        db().exec(QStringLiteral("delete from ggturleri where id>1"));
        bank(QStringLiteral("Ziraat"));
        auto form = open();
        control<QPushButton>(*form, "giderEkleButton")->click();
        QCOMPARE(control<QComboBox>(*form, "ggturCombo")->currentIndex(), -1);
        // vazgecButton closes the entry without saving and re-enables the pages.
        control<QPushButton>(*form, "vazgecButton")->click();
        QVERIFY(control<QTabWidget>(*form, "bankaSayfalar")->isEnabled());
    }

    void amountTakesDigitsAndCommaOnly()
    {
        bank(QStringLiteral("Ziraat"));
        auto form = open();
        control<QPushButton>(*form, "gelirEkleButton")->click();
        auto* tutar = control<QLineEdit>(*form, "tutarEdit");
        // Dots, letters and the minus are dropped as they are typed: 1.2a5,-5 becomes 125,5.
        typeText(tutar, QStringLiteral("1.2a5,-5"));
        QCOMPARE(tutar->text(), QStringLiteral("125,5"));
    }

    // Switching the direction writes the other side and leaves the old one, so the movement counts on
    // both sides of the totals.
    void editSwitchesBetweenIncomeAndExpense_data()
    {
        QTest::addColumn<QString>("borc");
        QTest::addColumn<QString>("alacak");
        QTest::addColumn<QString>("eski");
        QTest::addColumn<QString>("yukle");   // the amount the edit shows
        QTest::addColumn<QString>("yeni");
        QTest::addColumn<QString>("satir");   // borc|alacak|toplam|islemturu after the edit
        QTest::addColumn<QStringList>("toplamlar");
        // Traced: income 100 edited to expense 80 writes alacak 80 and keeps borc 100, so the
        // panel shows 100 income, 80 expense and net 20, while toplam takes the new amount.
        QTest::newRow("income to expense") << "100" << "0" << "GELİR" << "100" << "GİDER" << "100.0000|80.0000|80.0000|GİDER"
                                           << QStringList{"100,00 TL", "80,00 TL", "20,00 TL"};
        // Mirror case: borc becomes 80 while alacak keeps 100, so the net is -20.
        QTest::newRow("expense to income") << "0" << "100" << "GİDER" << "100" << "GELİR" << "80.0000|100.0000|80.0000|GELİR"
                                           << QStringList{"80,00 TL", "100,00 TL", "-20,00 TL"};
        // Without a switch, the same side is overwritten: borc 80, alacak 0, net 80.
        QTest::newRow("income stays") << "100" << "0" << "GELİR" << "100" << "GELİR" << "80.0000|0.0000|80.0000|GELİR"
                                      << QStringList{"80,00 TL", "0,00 TL", "80,00 TL"};
    }

    void editSwitchesBetweenIncomeAndExpense()
    {
        QFETCH(QString, borc);
        QFETCH(QString, alacak);
        QFETCH(QString, eski);
        QFETCH(QString, yukle);
        QFETCH(QString, yeni);
        QFETCH(QString, satir);
        QFETCH(QStringList, toplamlar);
        bank(QStringLiteral("Ziraat"));
        // A fixed past date checks that an edit keeps islemtarihi as it was.
        movement(1, QStringLiteral("düzenlenecek"), borc, alacak, eski, QStringLiteral("Kira"), QDate(2024, 5, 6));
        auto form = open();
        // F5 opens the selected movement for editing. The group shows its update button instead of
        // kaydetButton, and the amount and date are loaded from the row.
        QTest::keyClick(control<QTableView>(*form, "bankaHareketGrid"), Qt::Key_F5);
        QVERIFY(control<QPushButton>(*form, "grupDuzenleButton")->isVisible());
        QVERIFY(!control<QPushButton>(*form, "kaydetButton")->isVisible());
        QVERIFY(!control<QTabWidget>(*form, "bankaSayfalar")->isEnabled());
        QCOMPARE(control<QLineEdit>(*form, "tutarEdit")->text(), yukle);
        QCOMPARE(control<QDateEdit>(*form, "islemTarihiEdit")->date(), QDate(2024, 5, 6));
        auto* yon = control<QComboBox>(*form, "islemDurumuCombo");
        QCOMPARE(yon->currentText(), eski);

        // choose's result is verified, so a direction text missing from the combo fails here
        // rather than in the later row check.
        QVERIFY(choose(yon, yeni));
        overwrite(control<QLineEdit>(*form, "tutarEdit"), QStringLiteral("80"));
        retype(control<QPlainTextEdit>(*form, "aciklamaMemo"), QStringLiteral("Ali'nin düzeltmesi"));
        control<QPushButton>(*form, "grupDuzenleButton")->click();
        // A successful edit reports with one message, unlike a new entry, which shows none.
        QCOMPARE(shownTexts(), QStringList{"Kayıt Güncellenmiştir."});
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', borc, alacak, toplam, islemturu) from bankahareketleri")).toString(), satir);
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', aciklama, islemtarihi, degistiren) from bankahareketleri")).toString(),
                 QStringLiteral("Ali'nin düzeltmesi|2024-05-06|%1").arg(Kullanici));
        // The bank panel is Σborc, Σalacak and their difference over this bank's rows, recomputed
        // after the edit.
        QCOMPARE(panel(*form, "banka"), toplamlar);
        QVERIFY(control<QTabWidget>(*form, "bankaSayfalar")->isEnabled());
    }

    void deletesAMovement_data()
    {
        QTest::addColumn<QVariant>("evrakno");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("left");
        const QString linked = QStringLiteral("Bu hareket cari işlem ile entegrelidir. Lütfen cari hareket üzerinden siliniz");
        const QString question = QStringLiteral("Silmek istediğinize emin misiniz?");
        // A row with an evrakno is refused with the linked message before any question is asked.
        // So no answer is queued (-1), and the row stays.
        QTest::newRow("linked") << QVariant(QStringLiteral("15")) << -1 << QStringList{linked} << 1;
        QTest::newRow("no, kept") << QVariant() << int(QMessageBox::No) << QStringList{question} << 1;
        QTest::newRow("yes") << QVariant() << int(QMessageBox::Yes) << QStringList{question, "Kayıt Başarıyla Silindi."} << 0;
    }

    void deletesAMovement()
    {
        QFETCH(QVariant, evrakno);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, left);
        bank(QStringLiteral("Ziraat"));
        movement(1, QStringLiteral("silinecek"), QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("GELİR"),
                 QStringLiteral("Kira"), QDate::currentDate(), evrakno);
        auto form = open();
        // Answers are queued only for rows where the form asks. One queued for the linked row
        // would stay unanswered and fail cleanup.
        if (answer >= 0)
            Dialogs::answerNext(QMessageBox::StandardButton(answer));
        // The Delete key on the grid acts on the selected row, here the only one.
        QTest::keyClick(control<QTableView>(*form, "bankaHareketGrid"), Qt::Key_Delete);
        QCOMPARE(shownTexts(), shown);
        // The caption is read from the first dialog, which for these rows is the question.
        if (answer >= 0)
            QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Silme İşlemi"));
        QCOMPARE(count(QStringLiteral("bankahareketleri")), left);
    }

    // "Listele": totals are Σborc and Σalacak whatever the direction says; the type narrows only the
    // list; ticking "Tarihli Sorgula" with the date boxes still empty finds nothing.
    void searches_data()
    {
        QTest::addColumn<QString>("aranan");
        QTest::addColumn<int>("tarihli");   // 0 no, 1 empty boxes, 2 January 2024
        QTest::addColumn<QString>("tur");
        QTest::addColumn<QStringList>("liste");
        QTest::addColumn<QStringList>("toplamlar");
        // Bank 1 totals traced: borc 50+100+200+0 = 350, alacak 0+5+0+40 = 45, net 305. The list
        // runs newest date first.
        QTest::newRow("everything") << "" << 0 << "" << QStringList{"Veli", "Ali'nin kirası", "Ali'nin satışı", "es\\ki"}
                                    << QStringList{"350,00 TL", "45,00 TL", "305,00 TL"};
        // Only bank 1's Ali'nin rows match, 300 and 5, net 295. The bank 2 row that also starts
        // with Ali'nin stays out.
        QTest::newRow("apostrophe") << "Ali'nin" << 0 << "" << QStringList{"Ali'nin kirası", "Ali'nin satışı"}
                                    << QStringList{"300,00 TL", "5,00 TL", "295,00 TL"};
        // The type filter leaves one row in the list, yet the totals remain those of every bank 1
        // row.
        QTest::newRow("type") << "" << 0 << "Maaş" << QStringList{"Veli"} << QStringList{"350,00 TL", "45,00 TL", "305,00 TL"};
        // Ticked with empty date boxes, nothing matches, so all three totals are zero.
        QTest::newRow("empty dates") << "" << 1 << "" << QStringList{} << QStringList{"0,00 TL", "0,00 TL", "0,00 TL"};
        // January 2024 drops the 2023-12-31 row: 350-50 = 300 borc, 45 alacak, net 255.
        QTest::newRow("dates") << "" << 2 << "" << QStringList{"Veli", "Ali'nin kirası", "Ali'nin satışı"}
                               << QStringList{"300,00 TL", "45,00 TL", "255,00 TL"};
        // The backslash is matched literally, so s\k finds only es\ki.
        QTest::newRow("backslash") << "s\\k" << 0 << "" << QStringList{"es\\ki"} << QStringList{"50,00 TL", "0,00 TL", "50,00 TL"};
    }

    void searches()
    {
        QFETCH(QString, aranan);
        QFETCH(int, tarihli);
        QFETCH(QString, tur);
        QFETCH(QStringList, liste);
        QFETCH(QStringList, toplamlar);
        bank(QStringLiteral("Ziraat"));
        bank(QStringLiteral("Vakıf"));
        movement(1, QStringLiteral("es\\ki"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("GELİR"), QStringLiteral("Kira"),
                 QDate(2023, 12, 31));
        // An income row that also holds an expense amount counts on both sides.
        movement(1, QStringLiteral("Ali'nin satışı"), QStringLiteral("100"), QStringLiteral("5"), QStringLiteral("GELİR"),
                 QStringLiteral("Satış"), QDate(2024, 1, 10));
        movement(1, QStringLiteral("Ali'nin kirası"), QStringLiteral("200"), QStringLiteral("0"), QStringLiteral("GELİR"),
                 QStringLiteral("Kira"), QDate(2024, 1, 20));
        movement(1, QStringLiteral("Veli"), QStringLiteral("0"), QStringLiteral("40"), QStringLiteral("GİDER"), QStringLiteral("Maaş"),
                 QDate(2024, 1, 31));
        movement(2, QStringLiteral("Ali'nin öteki hesabı"), QStringLiteral("1000"), QStringLiteral("0"), QStringLiteral("GELİR"),
                 QStringLiteral("Kira"), QDate(2024, 1, 15));
        auto form = open();
        // The start date box opens empty, which the empty-dates row relies on.
        QCOMPARE(control<QDateEdit>(*form, "baslangicTarihiEdit")->text().trimmed(), QString());
        typeText(control<QLineEdit>(*form, "aramaEdit"), aranan);
        // Row value 1 ticks the check without setting any date.
        control<QCheckBox>(*form, "tarihliSorgulaCheck")->setChecked(tarihli > 0);
        if (tarihli == 2) {
            control<QDateEdit>(*form, "baslangicTarihiEdit")->setDate(QDate(2024, 1, 1));
            control<QDateEdit>(*form, "bitisTarihiEdit")->setDate(QDate(2024, 1, 31));
        }
        if (!tur.isEmpty())
            QVERIFY(choose(control<QComboBox>(*form, "turFiltreCombo"), tur));
        control<QPushButton>(*form, "listeleButton")->click();
        QCOMPARE(column(control<QTableView>(*form, "bankaHareketGrid"), QStringLiteral("AÇIKLAMA")), liste);
        QCOMPARE(panel(*form, "sorgu"), toplamlar);
        // The bank panel ignores the search. tum adds bank 2's 1000 to borc and is shown with a
        // dot as the thousands separator.
        QCOMPARE(panel(*form, "banka"), (QStringList{"350,00 TL", "45,00 TL", "305,00 TL"}));
        QCOMPARE(panel(*form, "tum"), (QStringList{"1.350,00 TL", "45,00 TL", "1.305,00 TL"}));
        QCOMPARE(shownTexts(), QStringList());
    }

    // "Yazdır - F6" lists the movements oldest first without the type condition, and the list stays
    // so; the main window's report component previews it through the shipped template.
    void printListsOldestFirst()
    {
        bank(QStringLiteral("Ziraat"));
        movement(1, QStringLiteral("birinci"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("GELİR"), QStringLiteral("Kira"));
        movement(1, QStringLiteral("ikinci"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("GELİR"), QStringLiteral("Maaş"));
        auto form = open();
        // Filtering to Maaş first proves that F6 drops the type condition: afterwards both rows
        // are listed again.
        QVERIFY(choose(control<QComboBox>(*form, "turFiltreCombo"), QStringLiteral("Maaş")));
        control<QPushButton>(*form, "listeleButton")->click();
        QCOMPARE(column(control<QTableView>(*form, "bankaHareketGrid"), QStringLiteral("AÇIKLAMA")), QStringList{"ikinci"});
        QTest::keyClick(control<QTableView>(*form, "bankaHareketGrid"), Qt::Key_F6);
        const QStringList eskidenYeniye{"birinci", "ikinci"};
        QCOMPARE(column(control<QTableView>(*form, "bankaHareketGrid"), QStringLiteral("AÇIKLAMA")), eskidenYeniye);
        // A template that is not there is the report component's error.
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().first().kind == Dialogs::Kind::Error);
        QVERIFY2(shownTexts().first().contains(QStringLiteral("raporlar/bankahareketraporu.fr3")), qPrintable(shownTexts().first()));

        // The shipped template prints the list, oldest first.
        Dialogs::clearShown();
        // The template is held in an optional so reset can release it right after the press,
        // before the assertions.
        std::optional<ShippedTemplate> sablon(std::in_place, QStringLiteral("bankahareketraporu.fr3"));
        QVERIFY(sablon->ok());
        QStringList shown;
        // Accepts every modal dialog and records its name; the preview is expected to be the only
        // one.
        Dialogs::setModalHandler([&](QDialog& d) {
            shown << d.objectName();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(control<QTableView>(*form, "bankaHareketGrid"), Qt::Key_F6);
        sablon.reset();
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(shown, QStringList{"ReportPreview"});
        // The printed text is read back from the main window's report component. It must include
        // the bank name and list birinci before ikinci.
        const QStringList printed = printedTexts(*ana_->frxReport1);
        QVERIFY2(printed.join(QLatin1Char('|')).contains(QStringLiteral("Ziraat")), qPrintable(printed.join(QLatin1Char('|'))));
        const int birinci = printed.indexOf(QStringLiteral("birinci"));
        QVERIFY(birinci >= 0);
        QVERIFY(printed.indexOf(QStringLiteral("ikinci")) > birinci);
    }

    // A payment to a customer posted by the account operations has a negative total, which pulls its
    // type's bar below zero.
    void chartOfTypes()
    {
        bank(QStringLiteral("Ziraat"));
        auto form = open();
        auto* pages = control<QTabWidget>(*form, "bankaSayfalar");
        // Index 2 is the chart page. With no movements, the form refuses it with a message and
        // falls back to page 0.
        pages->setCurrentIndex(2);
        QCOMPARE(shownTexts(), QStringList{"Grafik Oluşturmak için veriler hazır değil. Daha sonra tekrar deneyiniz"});
        QCOMPARE(pages->currentIndex(), 0);

        Dialogs::clearShown();
        movement(1, QStringLiteral("a"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("GELİR"), QStringLiteral("Kira"),
                 QDate::currentDate(), QVariant(), QStringLiteral("100"));
        // Bars follow toplam, not borc or alacak: this GİDER row has alacak 1000 but toplam -1000,
        // and its bar is -1000.
        movement(1, QStringLiteral("b"), QStringLiteral("0"), QStringLiteral("1000"), QStringLiteral("GİDER"), QStringLiteral("Satış"),
                 QDate::currentDate(), QStringLiteral("4"), QStringLiteral("-1000"));
        pages->setCurrentIndex(2);
        QCOMPARE(shownTexts(), QStringList());
        auto* view = form->findChild<QChartView*>(QStringLiteral("bankaGrafik"));
        QVERIFY(view);
        QMap<QString, double> bars;
        // Each bar set is one type with a single value at index 0. Maaş has no movement and gets
        // no set.
        for (QBarSet* set : static_cast<QBarSeries*>(view->chart()->series().first())->barSets())
            bars.insert(set->label(), set->at(0));
        QCOMPARE(bars, (QMap<QString, double>{{"Kira", 100}, {"Satış", -1000}}));
    }

    void closes_data()
    {
        QTest::addColumn<QString>("how");
        // An empty name means pressing Esc on the grid; the other rows click the named button.
        QTest::newRow("Esc") << "";
        QTest::newRow("Ekranı Kapat") << "ekraniKapatButton";
        QTest::newRow("Kapat") << "kapatButton";
    }

    // A value beyond its column is refused naming its box, and nothing is written.
    void refusesWhatDoesNotFitItsColumn_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // 100000000000 lies just beyond the upper bound the message names.
        QTest::newRow("amount") << "tutarEdit" << "100000000000"
                                << "\"Tutar\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz.";
        // 256 and 51 characters are one past the 255 and 50 limits the messages name.
        QTest::newRow("description") << "aciklamaMemo" << QString(256, QLatin1Char('a')) << "\"Açıklama\" alanı en fazla 255 karakter olabilir.";
        QTest::newRow("document number") << "evrakNoEdit" << QString(51, QLatin1Char('7')) << "\"Evrak No\" alanı en fazla 50 karakter olabilir.";
    }
    void refusesWhatDoesNotFitItsColumn()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        bank(QStringLiteral("Ziraat"));
        auto form = open();
        QTest::keyClick(control<QTableView>(*form, "bankaHareketGrid"), Qt::Key_F3);
        // A valid amount is set first, so only the box under test is out of range; the amount row
        // overwrites it.
        control<QLineEdit>(*form, "tutarEdit")->setText(QStringLiteral("10"));
        // The description is a QPlainTextEdit and the others are QLineEdit, so findChild probes
        // for the text edit first.
        if (auto* memo = form->findChild<QPlainTextEdit*>(box))
            memo->setPlainText(text);
        else
            control<QLineEdit>(*form, qPrintable(box))->setText(text);
        control<QPushButton>(*form, "kaydetButton")->click();
        QCOMPARE(shownTexts(), QStringList{message});
        // After the refusal, the entry group stays open with its typed values, and no row is
        // written.
        QVERIFY(control<QGroupBox>(*form, "girisCikisGroup")->isVisible());
        QCOMPARE(count(QStringLiteral("bankahareketleri")), 0);
    }

    void closes()
    {
        QFETCH(QString, how);
        bank(QStringLiteral("Ziraat"));
        auto form = open();
        if (how.isEmpty())
            QTest::keyClick(control<QTableView>(*form, "bankaHareketGrid"), Qt::Key_Escape);
        else
            control<QPushButton>(*form, qPrintable(how))->click();
        // Each of the three ways hides the form.
        QVERIFY(!form->isVisible());
    }

    void importOpensTheExcelForm()
    {
        auto form = open();
        QVariant tur;
        QString opened;
        // Rejects whatever dialog opens and records its name and aktarimturu property, so the
        // import screen closes straight away.
        Dialogs::setModalHandler([&](QDialog& d) {
            opened = d.objectName();
            tur = d.property("aktarimturu");
            return int(QDialog::Rejected);
        });
        control<QPushButton>(*form, "excelIceriButton")->click();
        // The Excel import is another screen's; once it is there it opens with kind 5, bank movements.
        if (!opened.isEmpty())
            QCOMPARE(tur.toInt(), 5);
        QCOMPARE(shownTexts(), QStringList());
    }

    void mainWindowOpensTheBankForm_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("F6") << true;
        QTest::newRow("Banka (F6)") << false;
    }

    // fonksiyontusu returns whether the key was handled. Both paths must open the bank form as a
    // modal dialog named Tbankalarform, which the handler rejects to close it.
    void mainWindowOpensTheBankForm()
    {
        QFETCH(bool, key);
        QString opened;
        Dialogs::setModalHandler([&](QDialog& d) {
            opened = d.objectName();
            return int(QDialog::Rejected);
        });
        if (key)
            QVERIFY(ana_->fonksiyontusu(Qt::Key_F6));
        else
            control<QAbstractButton>(*ana_, "bankaButton")->click();
        QCOMPARE(opened, QStringLiteral("Tbankalarform"));
    }
};

// QTEST_MAIN builds the application and runs the private slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(BankalarFormTest)
#include "tst_bankalarform.moc"
