/*
 * Drives the cash form end to end against a company test database. Each test seeds boxes and
 * movements straight into the tables, opens a fresh form, acts through its widgets and function
 * keys with the FormDriver helpers, and then checks both the widgets and the rows actually
 * written. Dialogs runs in test mode, so messages are recorded rather than shown, answers are
 * queued ahead of time, and modal dialogs go to a handler the test installs. Every test starts
 * from truncated kasa, kasalar and ggturleri tables with three seeded types, and the expectations
 * count on ids restarting at 1, so box 1, box 2 and movement id 3 are fixed points. One main
 * window is built for the whole run; the user id set on it is what the form writes as kaydeden and
 * degistiren, and it also hosts the report component and the menu actions.
 */
#include "app/anaekranform.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/renderedreport.h"
#include "platform/report/reportcomponent.h"
#include "sales/kasaform.h"
#include "tests/support/reportfixtures.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <optional>
#include <QLineEdit>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <memory>

using namespace FormDriver;

namespace {
// User id given to the main window; the insert and edit tests expect exactly this number in the
// kaydeden and degistiren columns.
const int Kullanici = 7;


// One column of a grid as it shows it.
QStringList column(const QTableView* grid, const QString& title)
{
    // Tests name columns by their header text rather than their position, so the lookup does not
    // depend on the order in which the grid lays out its fields.
    const QAbstractItemModel* m = grid->model();
    // If no header matches, c stops at columnCount(), every index below is invalid, and each row
    // then reads as an empty string.
    int c = 0;
    while (c < m->columnCount() && m->headerData(c, Qt::Horizontal).toString() != title)
        ++c;
    QStringList out;
    // One entry per model row in display order, so a comparison checks both which rows the grid
    // lists and their order.
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}
}

// The cash form on the test server: boxes, entries in and out, edits, deletes, searches and totals,
// the type chart, the grid colours, the Excel export and the main window's ways in.
class KasaFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    // Created once in initTestCase and destroyed before the fixture, so it outlives every test
    // that reads its report component or triggers its actions.
    std::unique_ptr<Tanaekranform> ana_;

    TestDb& db() { return fx_->db(); }
    // Returns the first column of the first row; the queries below use concat or concat_ws to fold
    // a whole row into one comparable string.
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }
    // The table name is pasted into the SQL text as is; it is only ever called with the literal
    // "kasa".
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // The form is shown so that isVisible checks and key clicks reach real widgets; the caller
    // owns it, so it is destroyed when the test ends.
    std::unique_ptr<Tkasaform> open()
    {
        auto form = std::make_unique<Tkasaform>();
        form->show();
        return form;
    }

    // Every box is inserted as AKTİF. After the truncate in init, the first call gets id 1 and the
    // second id 2, which the movement rows and the expected strings refer to.
    void box(const QString& name)
    {
        db().exec(QStringLiteral("insert into kasalar (kasaadi, durum) values (:a, 'AKTİF')"), {{"a", name}});
    }

    // Seeds a movement without going through the form. The amount uses a dot as the decimal mark,
    // the date defaults to today, and evrakno defaults to an empty QVariant, which
    // deletesAMovement sets apart from an empty string.
    void movement(int kasa, const QString& aciklama, const QString& tutar, const QString& islem, const QString& ggtur,
                  const QDate& tarih = QDate::currentDate(), const QVariant& evrakno = QVariant())
    {
        db().exec(QStringLiteral("insert into kasa (kasa, aciklama, tutar, islem, ggtur, tarih, evrakno)"
                                 " values (:k, :a, :t, :i, :g, :d, :e)"),
                  {{"k", kasa}, {"a", aciklama}, {"t", tutar}, {"i", islem}, {"g", ggtur}, {"d", tarih}, {"e", evrakno}});
    }

    // Reads the text of a named label; the totals are checked as formatted strings such as
    // "1.500,50 TL".
    QString label(const QWidget& form, const char* name) { return control<QLabel>(form, name)->text(); }

private slots:
    void initTestCase()
    {
        // Switched on before any form exists, so no message box ever blocks the run.
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("kasa"));
        // If the company database could not be prepared, the whole suite stops here and prints the
        // fixture's error.
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        ana_ = std::make_unique<Tanaekranform>();
        // Set before any test runs, so every write the form makes is stamped with this user.
        ana_->kullaniciid = Kullanici;
    }

    void cleanupTestCase()
    {
        // The main window goes before the fixture that owns the database connection.
        ana_.reset();
        fx_.reset();
    }

    void init()
    {
        // Clears the messages, queued answers and handlers left over from the previous test.
        Dialogs::reset();
        for (const char* t : {"kasa", "kasalar", "ggturleri"})
            db().exec(QStringLiteral("truncate table ") + QString::fromLatin1(t));
        // The three types in this order: the chart, search and edit tests choose them by text, and
        // the type editor test expects a new one to land after them.
        db().exec(QStringLiteral("insert into ggturleri (ggtur) values ('Kira'), ('Satış'), ('Maaş')"));
    }

    void cleanup()
    {
        // An answer queued with answerNext that no question consumed fails the test, so every data
        // row that queues an answer must actually trigger a question.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    // Without a box the movements tab is hidden; a box made through the form brings it back.
    void newBoxThroughTheForm()
    {
        // With kasalar empty the movements tab (index 1) starts hidden and the boxes tab is
        // current.
        auto form = open();
        auto* pages = control<QTabWidget>(*form, "kasaSayfalar");
        QCOMPARE(form->windowTitle(), QStringLiteral("Kasa Ekranı"));
        QVERIFY(!pages->isTabVisible(1));
        QCOMPARE(pages->currentIndex(), 0);

        // F2 on the boxes grid starts a new record, so the navigator's Post below inserts rather
        // than updates.
        QTest::keyClick(control<QTableView>(*form, "kasalarGrid"), Qt::Key_F2);   // "Yeni Kasa Tanımla"
        QVERIFY(dm->kasalarquery.state() == Dataset::State::Insert);
        typeText(control<QLineEdit>(*form, "kasaAdiEdit"), QStringLiteral("Ali'nin Kasası"));
        typeText(control<QLineEdit>(*form, "yetkiliEdit"), QStringLiteral("Şükrü"));
        QVERIFY(choose(control<QComboBox>(*form, "durumCombo"), QStringLiteral("PASİF")));
        control<DataNavigator>(*form, "DBNavigator1")->button(DataNavigator::Post)->click();
        // A successful post shows no message at all.
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(scalar(QStringLiteral("select concat(kasaadi, '|', yetkili, '|', durum) from kasalar")).toString(),
                 QStringLiteral("Ali'nin Kasası|Şükrü|PASİF"));
        // The name label follows the current box straight after the post.
        QCOMPARE(label(*form, "kasaAdiLabel"), QStringLiteral("Ali'nin Kasası"));

        // The double click carries an invalid index, so revealing and selecting tab 1 must not
        // depend on which cell was clicked.
        emit control<QTableView>(*form, "kasalarGrid")->doubleClicked(QModelIndex());
        QVERIFY(pages->isTabVisible(1));
        QCOMPARE(pages->currentIndex(), 1);

        // An edit through the navigator saves the name with its apostrophe.
        control<DataNavigator>(*form, "DBNavigator1")->button(DataNavigator::Edit)->click();
        // retype replaces the whole text instead of appending to it.
        retype(control<QLineEdit>(*form, "kasaAdiEdit"), QStringLiteral("Ali'nin Yeni Kasası"));
        control<DataNavigator>(*form, "DBNavigator1")->button(DataNavigator::Post)->click();
        QCOMPARE(scalar(QStringLiteral("select kasaadi from kasalar")).toString(), QStringLiteral("Ali'nin Yeni Kasası"));
    }

    // "Kasaya Giriş Yap - F3" and "Kasadan Çıkış Yap - F4": the row as typed, stamped, and the list
    // showing today's movements of every box afterwards.
    void entersMovements_data()
    {
        // The key is stored as an int so that Qt::Key_F3 and Qt::Key_F4 can share one column.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QString>("ggtur");
        QTest::newRow("in") << int(Qt::Key_F3) << "GELİR" << "Kira";
        // No type is chosen here, so an empty ggtur is expected in the stored row.
        QTest::newRow("out, no type") << int(Qt::Key_F4) << "GİDER" << "";
    }

    void entersMovements()
    {
        QFETCH(int, key);
        QFETCH(QString, islem);
        QFETCH(QString, ggtur);
        // Box 1 is the form's current box and receives the new movement; box 2 only feeds the
        // all-box total.
        box(QStringLiteral("Merkez"));
        box(QStringLiteral("Şube"));
        // Today's movement in box 2 is the only row today's list shows; yesterday's 7 in box 1
        // still counts in box 1's totals.
        movement(2, QStringLiteral("şubede bugün"), QStringLiteral("5"), QStringLiteral("GELİR"), QStringLiteral("Kira"));
        movement(1, QStringLiteral("dün"), QStringLiteral("7"), QStringLiteral("GELİR"), QStringLiteral("Kira"),
                 QDate::currentDate().addDays(-1));
        auto form = open();
        auto* group = control<QGroupBox>(*form, "girisCikisGroup");
        // The entry group stays hidden until F3 or F4 opens it.
        QVERIFY(!group->isVisible());
        QTest::keyClick(control<QTableView>(*form, "kasaHareketGrid"), Qt::Key(key));
        QVERIFY(group->isVisible());
        QCOMPARE(group->title(), QStringLiteral("Kasa Giriş/Çıkış Ekranı"));
        QCOMPARE(label(*form, "islemDurumuLabel"), islem);
        QVERIFY(!control<QComboBox>(*form, "islemDurumuCombo")->isVisible());
        QVERIFY(!control<QPushButton>(*form, "duzeltButton")->isVisible());
        // The tabs are disabled while an entry is open, so the user cannot switch boxes halfway
        // through typing one.
        QVERIFY(!control<QTabWidget>(*form, "kasaSayfalar")->isEnabled());
        QCOMPARE(control<QComboBox>(*form, "ggturCombo")->currentText(), QString());

        typeText(control<QPlainTextEdit>(*form, "aciklamaMemo"), QStringLiteral("Ali'nin ödemesi"));
        typeText(control<QLineEdit>(*form, "evrakNoEdit"), QStringLiteral("A-12"));
        // Turkish format: dot for thousands and comma for decimals, so "1.500,5" is 1500.5 and is
        // read back below as 1500.5000.
        typeText(control<QLineEdit>(*form, "tutarEdit"), QStringLiteral("1.500,5"));
        // A leap day that is not today, so the new row drops out of today's list.
        control<QDateEdit>(*form, "islemTarihiEdit")->setDate(QDate(2024, 2, 29));
        if (!ggtur.isEmpty())
            QVERIFY(choose(control<QComboBox>(*form, "ggturCombo"), ggtur));
        control<QPushButton>(*form, "kaydetButton")->click();
        QCOMPARE(shownTexts(), QStringList());

        // Two movements were seeded, so the typed one is id 3. concat_ws skips NULLs, so the "||"
        // in the out row shows ggtur stored as an empty string.
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', kasa, aciklama, evrakno, tutar, tarih, ggtur, islem, kaydeden)"
                                       " from kasa where id=3")).toString(),
                 QStringLiteral("1|Ali'nin ödemesi|A-12|1500.5000|2024-02-29|%1|%2|%3").arg(ggtur, islem).arg(Kullanici));
        QVERIFY(!scalar(QStringLiteral("select kayittarihi from kasa where id=3")).toString().isEmpty());
        QVERIFY(!group->isVisible());
        QVERIFY(control<QTabWidget>(*form, "kasaSayfalar")->isEnabled());
        // After a save the fields are cleared for the next entry.
        QCOMPARE(control<QLineEdit>(*form, "tutarEdit")->text(), QString());
        // Today's movements of every box: the new one is not among them, as it is dated 29.02.2024.
        QCOMPARE(column(control<QTableView>(*form, "kasaHareketGrid"), QStringLiteral("Açıklama")),
                 QStringList{"şubede bugün"});
        const bool gelir = islem == QStringLiteral("GELİR");
        // Box 1 income: 7 from yesterday + 1500.5 = 1.507,50 when the entry is GELİR; otherwise
        // income stays 7,00 and expense becomes 1.500,50.
        QCOMPARE(label(*form, "kasaGelirLabel"), gelir ? QStringLiteral("1.507,50 TL") : QStringLiteral("7,00 TL"));
        QCOMPARE(label(*form, "kasaGiderLabel"), gelir ? QStringLiteral("0,00 TL") : QStringLiteral("1.500,50 TL"));
        // All boxes: 5 + 7 + 1500.5 = 1.512,50 for income, or 5 + 7 − 1500.5 = −1.488,50 for an
        // expense.
        QCOMPARE(label(*form, "tumToplamLabel"), gelir ? QStringLiteral("1.512,50 TL") : QStringLiteral("-1.488,50 TL"));
    }

    void refusesAnAmountThatIsNotOne()
    {
        box(QStringLiteral("Merkez"));
        auto form = open();
        control<QPushButton>(*form, "kasaGirisButton")->click();
        // Two decimal commas do not make an amount, so the save is refused before anything reaches
        // the table.
        typeText(control<QLineEdit>(*form, "tutarEdit"), QStringLiteral("12,5,0"));
        control<QPushButton>(*form, "kaydetButton")->click();
        QCOMPARE(shownTexts(), QStringList{"\"Tutar\" alanına geçerli bir tutar yazınız (örnek: 1.500,50)."});
        // The group stays open with what was typed, so the user can correct it.
        QVERIFY(control<QGroupBox>(*form, "girisCikisGroup")->isVisible());
        QCOMPARE(count(QStringLiteral("kasa")), 0);
    }

    // A movement needs a box to belong to.
    void refusesAnEntryWithoutABox()
    {
        auto form = open();
        control<QPushButton>(*form, "kasaGirisButton")->click();
        typeText(control<QLineEdit>(*form, "tutarEdit"), QStringLiteral("10"));
        control<QPushButton>(*form, "kaydetButton")->click();
        // With no box in kasalar, the save is refused with this message even though the amount is
        // valid.
        QCOMPARE(shownTexts(), QStringList{"Lütfen Kasa Kaydı Yapınız"});
        QCOMPARE(count(QStringLiteral("kasa")), 0);
    }

    // "Düzenle - F5" loads the movement, "Düzelt" writes it back with the edit stamp; the row written is
    // the one loaded, even when the list moved on meanwhile.
    void editsAMovement()
    {
        box(QStringLiteral("Merkez"));
        // The first row is given an explicit date and an empty string as its document number, so
        // that the edit can be checked to keep the date.
        movement(1, QStringLiteral("ilk"), QStringLiteral("1500.5"), QStringLiteral("GELİR"), QStringLiteral("Kira"),
                 QDate(2024, 3, 5), QString());
        movement(1, QStringLiteral("ikinci"), QStringLiteral("10"), QStringLiteral("GELİR"), QStringLiteral("Kira"));
        auto form = open();
        // Makes "ilk" the current row, which is the one F5 loads.
        dm->kasaquery.locate(QStringLiteral("aciklama"), QStringLiteral("ilk"));
        QTest::keyClick(control<QTableView>(*form, "kasaHareketGrid"), Qt::Key_F5);
        QVERIFY(control<QGroupBox>(*form, "girisCikisGroup")->isVisible());
        QVERIFY(control<QPushButton>(*form, "duzeltButton")->isVisible());
        QVERIFY(!control<QPushButton>(*form, "kaydetButton")->isVisible());
        QCOMPARE(control<QPlainTextEdit>(*form, "aciklamaMemo")->toPlainText(), QStringLiteral("ilk"));
        // The loaded amount is shown with a decimal comma and no thousands separator.
        QCOMPARE(control<QLineEdit>(*form, "tutarEdit")->text(), QStringLiteral("1500,5"));
        QCOMPARE(control<QDateEdit>(*form, "islemTarihiEdit")->date(), QDate(2024, 3, 5));
        QCOMPARE(control<QComboBox>(*form, "ggturCombo")->currentText(), QStringLiteral("Kira"));
        auto* yon = control<QComboBox>(*form, "islemDurumuCombo");
        // The direction combo is shown only when editing and starts at the stored islem.
        QCOMPARE(yon->currentText(), QStringLiteral("GELİR"));

        // Moving the list to another row after loading must not change which row Düzelt writes.
        dm->kasaquery.locate(QStringLiteral("aciklama"), QStringLiteral("ikinci"));
        retype(control<QPlainTextEdit>(*form, "aciklamaMemo"), QStringLiteral("Ali'nin düzeltmesi"));
        retype(control<QLineEdit>(*form, "tutarEdit"), QStringLiteral("99,9"));
        QVERIFY(choose(yon, QStringLiteral("GİDER")));
        QVERIFY(choose(control<QComboBox>(*form, "ggturCombo"), QStringLiteral("Maaş")));
        control<QPushButton>(*form, "duzeltButton")->click();
        QCOMPARE(shownTexts(), QStringList{"Kayıt Güncellenmiştir."});
        // Row 1 receives the new values and the editing user. The date stays 2024-03-05 because
        // the date box was not touched.
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', aciklama, tutar, islem, ggtur, tarih, degistiren) from kasa where id=1"))
                     .toString(),
                 QStringLiteral("Ali'nin düzeltmesi|99.9000|GİDER|Maaş|2024-03-05|%1").arg(Kullanici));
        QVERIFY(!scalar(QStringLiteral("select degistirmetarihi from kasa where id=1")).toString().isEmpty());
        // The row the list moved to is left as it was.
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', aciklama, tutar) from kasa where id=2")).toString(),
                 QStringLiteral("ikinci|10.0000"));
        QVERIFY(!control<QGroupBox>(*form, "girisCikisGroup")->isVisible());
    }

    // A movement with a document number belongs to its origin; others go after a Yes.
    void deletesAMovement_data()
    {
        QTest::addColumn<QVariant>("evrakno");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("left");
        const QString linked = QStringLiteral("Bu hareket cari işlem ile entegrelidir. Lütfen cari hareket üzerinden siliniz");
        const QString question = QStringLiteral("İlgili Hareketi Silmek İstediğinize Emin Misiniz?");
        // −1 means no question is expected, so no answer is queued; queueing one would make
        // cleanup fail because it would go unconsumed.
        QTest::newRow("linked") << QVariant(QStringLiteral("15")) << -1 << QStringList{linked} << 1;
        // Any document number blocks the delete, whether it is a plain number or typed text.
        QTest::newRow("typed number") << QVariant(QStringLiteral("A-12")) << -1 << QStringList{linked} << 1;
        QTest::newRow("no, kept") << QVariant() << int(QMessageBox::No) << QStringList{question} << 1;
        // An empty string and a missing number are both treated as having no number; the delete
        // goes ahead after Yes.
        QTest::newRow("yes, empty number") << QVariant(QStringLiteral("")) << int(QMessageBox::Yes)
                                           << QStringList{question, "Kayıt Başarıyla Silindi."} << 0;
        QTest::newRow("yes, no number") << QVariant() << int(QMessageBox::Yes)
                                        << QStringList{question, "Kayıt Başarıyla Silindi."} << 0;
    }

    void deletesAMovement()
    {
        QFETCH(QVariant, evrakno);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, left);
        box(QStringLiteral("Merkez"));
        movement(1, QStringLiteral("silinecek"), QStringLiteral("10"), QStringLiteral("GELİR"), QStringLiteral("Kira"),
                 QDate::currentDate(), evrakno);
        auto form = open();
        if (answer >= 0)
            Dialogs::answerNext(QMessageBox::StandardButton(answer));
        // Delete pressed on the movements grid itself, as opposed to the text box case below.
        QTest::keyClick(control<QTableView>(*form, "kasaHareketGrid"), Qt::Key_Delete);
        QCOMPARE(shownTexts(), shown);
        if (answer >= 0)
            QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Silme İşlemi"));
        QCOMPARE(count(QStringLiteral("kasa")), left);
    }

    // Delete typed into a box edits the text; it never deletes a movement.
    void deleteKeyInATextBoxStaysThere()
    {
        box(QStringLiteral("Merkez"));
        movement(1, QStringLiteral("kalır"), QStringLiteral("10"), QStringLiteral("GELİR"), QStringLiteral("Kira"));
        auto form = open();
        auto* arama = control<QLineEdit>(*form, "aramaEdit");
        typeText(arama, QStringLiteral("ab"));
        // Cursor at the start, so Delete removes the "a" and leaves "b".
        arama->setCursorPosition(0);
        QTest::keyClick(arama, Qt::Key_Delete);
        QCOMPARE(arama->text(), QStringLiteral("b"));
        QCOMPARE(shownTexts(), QStringList());
        // The movement is still there and no confirmation was asked.
        QCOMPARE(count(QStringLiteral("kasa")), 1);
    }

    // "Sorgula": description, dates and type narrow the list; the type leaves the query totals alone.
    void searches_data()
    {
        QTest::addColumn<QString>("aranan");
        QTest::addColumn<bool>("tarihli");
        QTest::addColumn<QString>("tur");
        QTest::addColumn<QStringList>("liste");
        QTest::addColumn<QStringList>("toplamlar");   // gelir, gider, toplam
        // The list runs newest first. Totals over box 1: income 50 + 100 + 200 = 350, expense 40,
        // net 310; box 2's 1000 never shows here.
        QTest::newRow("everything") << "" << false << "" << QStringList{"Veli gider", "Ali'nin kirası", "Ali'nin satışı", "es\\ki"}
                                    << QStringList{"350,00 TL", "40,00 TL", "310,00 TL"};
        // The apostrophe in the search text matches literally: satışı 100 + kirası 200 = 300.
        QTest::newRow("apostrophe") << "Ali'nin" << false << "" << QStringList{"Ali'nin kirası", "Ali'nin satışı"}
                                    << QStringList{"300,00 TL", "0,00 TL", "300,00 TL"};
        // The type filter narrows the list to the Kira row, yet the query totals stay 300 as in
        // the apostrophe row.
        QTest::newRow("type") << "Ali'nin" << false << "Kira" << QStringList{"Ali'nin kirası"}
                              << QStringList{"300,00 TL", "0,00 TL", "300,00 TL"};
        // The date range is inclusive: Veli gider on 31.01.2024 is kept, es\ki on 31.12.2023 is
        // dropped, giving 300 − 40 = 260.
        QTest::newRow("dates") << "" << true << "" << QStringList{"Veli gider", "Ali'nin kirası", "Ali'nin satışı"}
                               << QStringList{"300,00 TL", "40,00 TL", "260,00 TL"};
        // The backslash is matched as a plain character, so "s\k" finds only es\ki, with a total
        // of 50.
        QTest::newRow("backslash") << "s\\k" << false << "" << QStringList{"es\\ki"}
                                   << QStringList{"50,00 TL", "0,00 TL", "50,00 TL"};
    }

    void searches()
    {
        QFETCH(QString, aranan);
        QFETCH(bool, tarihli);
        QFETCH(QString, tur);
        QFETCH(QStringList, liste);
        QFETCH(QStringList, toplamlar);
        box(QStringLiteral("Merkez"));
        box(QStringLiteral("Şube"));
        // Box 1 gets four movements spread around January 2024; box 2 gets one large income that
        // only the all-box total may include.
        movement(1, QStringLiteral("es\\ki"), QStringLiteral("50"), QStringLiteral("GELİR"), QStringLiteral("Kira"), QDate(2023, 12, 31));
        movement(1, QStringLiteral("Ali'nin satışı"), QStringLiteral("100"), QStringLiteral("GELİR"), QStringLiteral("Satış"),
                 QDate(2024, 1, 10));
        movement(1, QStringLiteral("Ali'nin kirası"), QStringLiteral("200"), QStringLiteral("GELİR"), QStringLiteral("Kira"),
                 QDate(2024, 1, 20));
        movement(1, QStringLiteral("Veli gider"), QStringLiteral("40"), QStringLiteral("GİDER"), QStringLiteral("Maaş"),
                 QDate(2024, 1, 31));
        movement(2, QStringLiteral("Ali'nin başka kasası"), QStringLiteral("1000"), QStringLiteral("GELİR"), QStringLiteral("Kira"),
                 QDate(2024, 1, 15));
        auto form = open();
        typeText(control<QLineEdit>(*form, "aramaEdit"), aranan);
        // The dates below are always set, but they only narrow the search when this box is
        // checked.
        control<QCheckBox>(*form, "tarihliSorgulaCheck")->setChecked(tarihli);
        control<QDateEdit>(*form, "baslangicTarihiEdit")->setDate(QDate(2024, 1, 1));
        control<QDateEdit>(*form, "bitisTarihiEdit")->setDate(QDate(2024, 1, 31));
        if (!tur.isEmpty())
            QVERIFY(choose(control<QComboBox>(*form, "turFiltreCombo"), tur));
        control<QPushButton>(*form, "sorgulaButton")->click();
        QCOMPARE(column(control<QTableView>(*form, "kasaHareketGrid"), QStringLiteral("Açıklama")), liste);
        QCOMPARE((QStringList{label(*form, "sorguGelirLabel"), label(*form, "sorguGiderLabel"), label(*form, "sorguToplamLabel")}),
                 toplamlar);
        // The box total ignores the search: it stays 350 − 40 = 310.
        QCOMPARE(label(*form, "kasaToplamLabel"), QStringLiteral("310,00 TL"));
        // The total of all boxes adds box 2's 1000: 1.310,00 TL.
        QCOMPARE(label(*form, "tumToplamLabel"), QStringLiteral("1.310,00 TL"));
        QCOMPARE(shownTexts(), QStringList());
    }

    // "Yazdır - F6" lists the movements oldest first without the type condition, and the list stays
    // so; the main window's report component previews it through the shipped template.
    void printListsOldestFirst()
    {
        box(QStringLiteral("Merkez"));
        movement(1, QStringLiteral("birinci"), QStringLiteral("1"), QStringLiteral("GELİR"), QStringLiteral("Kira"));
        movement(1, QStringLiteral("ikinci"), QStringLiteral("1"), QStringLiteral("GELİR"), QStringLiteral("Maaş"));
        auto form = open();
        // With the type filter the list first shows only the Kira row.
        QVERIFY(choose(control<QComboBox>(*form, "turFiltreCombo"), QStringLiteral("Kira")));
        control<QPushButton>(*form, "sorgulaButton")->click();
        QCOMPARE(column(control<QTableView>(*form, "kasaHareketGrid"), QStringLiteral("Açıklama")), QStringList{"birinci"});
        QTest::keyClick(control<QTableView>(*form, "kasaHareketGrid"), Qt::Key_F6);
        const QStringList eskidenYeniye{"birinci", "ikinci"};
        // F6 brings the Maaş row back and puts the older row first, and the grid keeps that order
        // after printing.
        QCOMPARE(column(control<QTableView>(*form, "kasaHareketGrid"), QStringLiteral("Açıklama")), eskidenYeniye);
        // A template that is not there is the report component's error.
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().first().kind == Dialogs::Kind::Error);
        // Before the template exists, F6 produces a single error naming the template path.
        QVERIFY2(shownTexts().first().contains(QStringLiteral("raporlar/kasahareketraporu.fr3")), qPrintable(shownTexts().first()));

        // The shipped template prints the list, oldest first.
        Dialogs::clearShown();
        // Held in an optional so the template can be removed right after the print, at a point the
        // test chooses.
        std::optional<ShippedTemplate> sablon(std::in_place, QStringLiteral("kasahareketraporu.fr3"));
        QVERIFY(sablon->ok());
        QStringList shown;
        // Accepting every modal lets the preview close at once and records which dialog opened.
        Dialogs::setModalHandler([&](QDialog& d) {
            shown << d.objectName();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(control<QTableView>(*form, "kasaHareketGrid"), Qt::Key_F6);
        sablon.reset();
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(shown, QStringList{"ReportPreview"});
        // Text printed by the main window's report component: it must contain the box header, and
        // birinci must come before ikinci.
        const QStringList printed = printedTexts(*ana_->frxReport1);
        QVERIFY2(printed.join(QLatin1Char('|')).contains(QStringLiteral("Kasa: Merkez")), qPrintable(printed.join(QLatin1Char('|'))));
        const int birinci = printed.indexOf(QStringLiteral("birinci"));
        QVERIFY(birinci >= 0);
        QVERIFY(printed.indexOf(QStringLiteral("ikinci")) > birinci);
    }

    // Income rows light ivory with black text, every other row grey with white text.
    void rowColours()
    {
        box(QStringLiteral("Merkez"));
        movement(1, QStringLiteral("üçüncü"), QStringLiteral("1"), QStringLiteral("GİDER"), QStringLiteral("Kira"));
        movement(1, QStringLiteral("ikinci"), QStringLiteral("1"), QStringLiteral("GELİR"), QStringLiteral("Kira"));
        // Two expenses around one income, so rows 1 and 2 below sample one GELİR row and one GİDER
        // row.
        movement(1, QStringLiteral("seçili"), QStringLiteral("1"), QStringLiteral("GİDER"), QStringLiteral("Kira"));
        auto form = open();
        auto* grid = control<QTableView>(*form, "kasaHareketGrid");
        // Lets the grid lay itself out and paint before its viewport is grabbed.
        QCoreApplication::processEvents();
        const QImage image = grid->viewport()->grab().toImage();
        const auto colourOf = [&](int row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 3));
            // Samples two pixels inside the left edge of column 3, at mid height, to get the
            // background colour rather than the text.
            return image.pixelColor(cell.left() + 2, cell.center().y());
        };
        // Row 0 is not sampled; row 1 should show the ivory income colour and row 2 the grey of
        // every other row.
        QCOMPARE(colourOf(1), QColor(255, 251, 240));
        QCOMPARE(colourOf(2), QColor(128, 128, 128));
    }

    void chartOfTypes()
    {
        box(QStringLiteral("Merkez"));
        auto form = open();
        auto* pages = control<QTabWidget>(*form, "kasaSayfalar");
        // Asking for the chart tab with no movements shows a message and falls back to tab 0.
        pages->setCurrentIndex(2);
        QCOMPARE(shownTexts(), QStringList{"Grafik Oluşturmak için veriler hazır değil. Daha sonra tekrar deneyiniz"});
        QCOMPARE(pages->currentIndex(), 0);

        Dialogs::clearShown();
        box(QStringLiteral("Şube"));
        // Kira gets 100 GELİR in box 1 and 50 GİDER in box 2, so its bar is 150: amounts are
        // summed across boxes and across both directions.
        movement(1, QStringLiteral("a"), QStringLiteral("100"), QStringLiteral("GELİR"), QStringLiteral("Kira"));
        movement(2, QStringLiteral("b"), QStringLiteral("50"), QStringLiteral("GİDER"), QStringLiteral("Kira"));
        movement(1, QStringLiteral("c"), QStringLiteral("25.5"), QStringLiteral("GELİR"), QStringLiteral("Satış"));
        pages->setCurrentIndex(2);
        QCOMPARE(shownTexts(), QStringList());
        auto* view = form->findChild<QChartView*>(QStringLiteral("kasaGrafik"));
        QVERIFY(view);
        // One bar series, with one bar set per type, each holding its sum at index 0.
        QCOMPARE(view->chart()->series().size(), 1);
        QMap<QString, double> bars;
        for (QBarSet* set : static_cast<QBarSeries*>(view->chart()->series().first())->barSets())
            bars.insert(set->label(), set->at(0));
        QCOMPARE(bars, (QMap<QString, double>{{"Kira", 150}, {"Satış", 25.5}}));
    }

    // Every field of the listed movements, names in row 1, amounts as numbers.
    void exportsToExcel()
    {
        box(QStringLiteral("Merkez"));
        movement(1, QStringLiteral("Ali'nin satışı"), QStringLiteral("1500.5"), QStringLiteral("GELİR"), QStringLiteral("Satış"));
        auto form = open();
        const QString path = ProgramFolder::file(QStringLiteral("kasa.xlsx"));
        // The queued path answers the form's save dialog, so the export writes straight to this
        // file.
        Dialogs::answerNextFile(path);
        control<QPushButton>(*form, "excelButton")->click();
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().first().kind == Dialogs::Kind::SaveFile);
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Excel Aktarım"));
        QProcess unzip;
        // An xlsx file is a zip archive; Python's zipfile module prints the shared-strings part
        // and the first sheet so the test can search the XML.
        unzip.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]);"
                                    " sys.stdout.buffer.write(z.read('xl/sharedStrings.xml')+b'\\n'+z.read('xl/worksheets/sheet1.xml'))"),
                     path});
        QVERIFY(unzip.waitForFinished(20000));
        QCOMPARE(unzip.exitCode(), 0);
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        // The field names land in row 1 as shared strings, and text values such as the type do
        // too.
        for (const char* name : {"id", "kasa", "aciklama", "evrakno", "tutar", "tarih", "ggtur", "islem", "Satış"})
            QVERIFY2(xml.contains(QStringLiteral(">%1<").arg(QString::fromUtf8(name))), name);
        // The amount is written as a numeric cell value, not as text.
        QVERIFY(xml.contains(QStringLiteral("<v>1500.5</v>")));
    }

    void typeEditorRefillsTheLists()
    {
        box(QStringLiteral("Merkez"));
        auto form = open();
        control<QPushButton>(*form, "kasaGirisButton")->click();
        QString opened;
        // Stands in for the type editor: it adds a type, escaping the apostrophe in SQL by
        // doubling it, and then accepts.
        Dialogs::setModalHandler([&](QDialog& d) {
            opened = d.objectName();
            db().exec(QStringLiteral("insert into ggturleri (ggtur) values ('Ali''nin Türü')"));
            return int(QDialog::Accepted);
        });
        control<QPushButton>(*form, "turEkleButton")->click();
        QCOMPARE(opened, QStringLiteral("Tgelirgiderturform"));
        // Three seeded types plus the new one: both the entry combo and the filter combo are
        // refilled once the editor closes.
        QCOMPARE(control<QComboBox>(*form, "ggturCombo")->count(), 4);
        QCOMPARE(control<QComboBox>(*form, "turFiltreCombo")->itemText(3), QStringLiteral("Ali'nin Türü"));
    }

    // A value beyond its column is refused naming its box, and nothing is written.
    void refusesWhatDoesNotFitItsColumn_data()
    {
        QTest::addColumn<QString>("kutu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount") << "tutarEdit" << "100000000000"
                                << "\"Tutar\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz.";
        // One character over each text column's limit: 256 against 255, and 51 against 50.
        QTest::newRow("description") << "aciklamaMemo" << QString(256, QLatin1Char('a')) << "\"Açıklama\" alanı en fazla 255 karakter olabilir.";
        QTest::newRow("document number") << "evrakNoEdit" << QString(51, QLatin1Char('7')) << "\"Evrak No\" alanı en fazla 50 karakter olabilir.";
    }
    void refusesWhatDoesNotFitItsColumn()
    {
        QFETCH(QString, kutu);
        QFETCH(QString, text);
        QFETCH(QString, message);
        box(QStringLiteral("Merkez"));
        auto form = open();
        control<QPushButton>(*form, "kasaGirisButton")->click();
        // A valid amount, so that only the field under test can cause the refusal.
        control<QLineEdit>(*form, "tutarEdit")->setText(QStringLiteral("10"));
        // Only the description is a multi-line box; every other name is looked up as a line edit.
        if (auto* memo = form->findChild<QPlainTextEdit*>(kutu))
            memo->setPlainText(text);
        else
            control<QLineEdit>(*form, qPrintable(kutu))->setText(text);
        control<QPushButton>(*form, "kaydetButton")->click();
        QCOMPARE(shownTexts(), QStringList{message});
        QVERIFY(control<QGroupBox>(*form, "girisCikisGroup")->isVisible());
        // Nothing is written and the group stays open for correction.
        QCOMPARE(count(QStringLiteral("kasa")), 0);
    }

    void escCloses()
    {
        auto form = open();
        // Esc on a grid hides the whole form.
        QTest::keyClick(control<QTableView>(*form, "kasalarGrid"), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    // "Kasa (F8)" and its menu entries open the cash forms by their class names.
    void mainWindowOpensTheCashForms_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("raportur");
        // raportur 0 means the property is not checked; the two report entries open the same form
        // with 1 and 2.
        QTest::newRow("F8") << "" << "Tkasaform" << 0;
        QTest::newRow("Kasa İşlemleri") << "kasaIslemleriAction" << "Tkasaform" << 0;
        QTest::newRow("Gelir - Gider Türleri") << "gelirGiderTurAction" << "Tgelirgiderturform" << 0;
        QTest::newRow("Gün Sonu Raporu") << "gunSonuRaporAction" << "Tkasaraporform" << 1;
        QTest::newRow("Dönemsel Kasa Raporu") << "donemselKasaRaporAction" << "Tkasaraporform" << 2;
    }

    void mainWindowOpensTheCashForms()
    {
        QFETCH(QString, entry);
        QFETCH(QString, form);
        QFETCH(int, raportur);
        QString opened;
        QVariant tur;
        // Rejecting makes each opened form return at once, after recording its class name and its
        // raportur property.
        Dialogs::setModalHandler([&](QDialog& d) {
            opened = d.objectName();
            tur = d.property("raportur");
            return int(QDialog::Rejected);
        });
        if (entry.isEmpty())
            QVERIFY(ana_->fonksiyontusu(Qt::Key_F8));
        else
            control<QAction>(*ana_, qPrintable(entry))->trigger();
        QCOMPARE(opened, form);
        if (raportur)
            QCOMPARE(tur.toInt(), raportur);
    }
};

// Creates the application object that the widgets need and runs every private slot as a test.
QTEST_MAIN(KasaFormTest)
#include "tst_kasaform.moc"
