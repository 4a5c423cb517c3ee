/*
 * Drives the invoice list form Tfaturaform against a company test database. init seeds two
 * customers and the six documents of Belgeler. Each test opens the form with presets or fills its
 * side-bar controls through the FormDriver helpers. It then compares the grid's columns, the total
 * labels, the messages Dialogs recorded and the stored rows. Dialogs runs in test mode: questions
 * take answers queued with answerNext, modal dialogs go to a handler, and cleanup fails if a
 * queued answer was left unused. Failing updates come from a database trigger named durdur,
 * dropped before and after each test so it never outlives the test that made it.
 */
#include "app/amountinput.h"
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/renderedreport.h"
#include "platform/report/reportcomponent.h"
#include "sales/faturaform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"
#include "tests/support/reportfixtures.h"

#include <optional>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <memory>

using namespace FormDriver;

// The sales screen as the list opens it: the fields it is given, nothing more.
class SalesScreenStandIn : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cariid MEMBER cariid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
    Q_PROPERTY(int faturaid MEMBER faturaid)
public:
    using QDialog::QDialog;
    // Q_PROPERTY with MEMBER lets the list set these fields by name. The -1 defaults make an unset
    // field show in the recorded "cariid/faturatur/faturaid" text.
    int cariid = -1;
    int faturatur = -1;
    int faturaid = -1;
};

namespace {
// The user id placed on the main-screen form before any list is opened.
const int Kullanici = 7;

// Reads one column by its header title, row by row, as display text.
QStringList column(const QTableView* grid, const QString& title)
{
    const QAbstractItemModel* m = grid->model();
    int c = 0;
    // An unknown title leaves c at columnCount. The index is then invalid and each row gives an
    // empty string, so the comparison fails instead of crashing.
    while (c < m->columnCount() && m->headerData(c, Qt::Horizontal).toString() != title)
        ++c;
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

// One seeded document. aratoplam is parsed as Turkish text and kdv as SQL text, so "1.8" is 1.8,
// and the grand total is stored as their sum.
struct Belge {
    const char* ad;   // the test's name of the document: its faturano
    const char* cari;
    const char* tur;
    const char* tarih;
    const char* aratoplam;
    const char* kdv;
    const char* odeme;
    // 1 marks the draft (TASLAK); every list in these tests leaves it out.
    int kapat;
    // 1 marks a deleted document (SILINMIS). It carries the same amounts as the draft, and any
    // total that counted either would rise by 1180.
    int silindi;
};

// Four listed documents, an open draft and a deleted one.
const Belge Belgeler[] = {
    {"S1", "ali", "Satış Faturası", "10.02.2026", "100", "18", "Nakit", 0, 0},
    {"A1", "ali", "Alış Faturası", "15.03.2025", "200", "36", "Kredi Kartı", 0, 0},
    {"I1", "veli", "İrsaliye", "20.02.2026", "50", "9", "Açık Hesaptan", 0, 0},
    {"H1", "veli", "HIZLI SATIŞ", "01.01.2026", "10", "1.8", "HIZLI SATIŞ", 0, 0},
    {"TASLAK", "ali", "Satış Faturası", "10.02.2026", "1000", "180", "Açık Hesaptan", 1, 0},
    {"SILINMIS", "veli", "Satış Faturası", "10.02.2026", "1000", "180", "Nakit", 0, 1},
};
}

// The invoice list on the test server: presets, side-bar filters with quotes, totals, the lines and
// the VAT breakdown of the selected document, delete, the delivery-note conversion, the way to the
// sales screen and printing.
class FaturaFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    // The main screen. Its frxReport1 is where printed pages are read back from in the printing
    // test.
    std::unique_ptr<Tanaekranform> ana_;
    // Test names ("ali", "S1", …) mapped to the ids inserted in init. Both maps are refilled for
    // each test.
    QHash<QString, int> cariler_, belgeler_;

    // The fixture's database; scalar forwards bound parameters so values are never spliced into
    // the SQL.
    TestDb& db() { return fx_->db(); }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }

    // Zero for any preset means none; the fields are set before show() because the form reads them
    // when it is shown.
    std::unique_ptr<Tfaturaform> open(int cariid = 0, int faturaid = 0, int faturatur = 0)
    {
        auto form = std::make_unique<Tfaturaform>();
        form->cariid = cariid;
        form->faturaid = faturaid;
        form->faturatur = faturatur;
        form->show();
        return form;
    }

    // The list grid, found by its object name.
    QTableView* liste(const QWidget& form) { return control<QTableView>(form, "faturaGrid"); }
    // Fatura No holds the test names, so lists compare directly with Belgeler's names.
    QStringList listed(const QWidget& form) { return column(liste(form), QStringLiteral("Fatura No")); }
    QString label(const QWidget& form, const char* name) { return control<QLabel>(form, name)->text(); }
    QStringList listedTotals(const QWidget& form)
    {
        return {label(form, "listeAraToplamLabel"), label(form, "listeKdvLabel"), label(form, "listeGenelToplamLabel")};
    }
    QStringList selectedTotals(const QWidget& form)
    {
        return {label(form, "seciliAraToplamLabel"), label(form, "seciliKdvLabel"), label(form, "seciliGenelToplamLabel")};
    }
    // Rows in the default list: 0 H1, 1 I1, 2 A1, 3 S1.
    void selectRow(const QWidget& form, int row, QItemSelectionModel::SelectionFlags how)
    {
        QTableView* grid = liste(form);
        // setCurrentIndex both moves the current row and applies the flags. Select therefore adds
        // a row while making it current, which deleteActsOnTheCurrentDocument relies on.
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0), how | QItemSelectionModel::Rows);
    }
    // Reads the deleted flag straight from the table, not from the form.
    int silindi(const char* ad) { return scalar(QStringLiteral("select silindi from fatura where faturano=:n"), {{"n", ad}}).toInt(); }
    void failUpdatesOf(const char* ad)
    {
        // A trigger that raises SQLSTATE 45000 with "durduruldu" for updates of that one document.
        // The error text is expected in the form's message.
        db().exec(QStringLiteral("create trigger durdur before update on fatura for each row begin "
                                 "if old.faturano = '%1' then signal sqlstate '45000' set message_text = 'durduruldu'; "
                                 "end if; end")
                      .arg(QString::fromLatin1(ad)));
    }

private slots:
    void initTestCase()
    {
        // Must be set before any form exists, so every message is recorded instead of shown.
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("fatura"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        ana_ = std::make_unique<Tanaekranform>();
        // Set once; the main screen lives for the whole run.
        ana_->kullaniciid = Kullanici;
    }

    void cleanupTestCase()
    {
        ana_.reset();
        fx_.reset();
    }

    void init()
    {
        Dialogs::reset();
        // A trigger left by a failed test would otherwise block updates in this one.
        db().exec(QStringLiteral("drop trigger if exists durdur"));
        // Only the three tables the list reads are emptied, so the ids differ between tests and
        // are looked up through the maps.
        fx_->clear({QStringLiteral("fatura"), QStringLiteral("faturadetay"), QStringLiteral("cari")});
        cariler_.clear();
        belgeler_.clear();
        cariler_["ali"] = fx_->insert(QStringLiteral("cari"), {{"cari_adi", "Ali'nin"}, {"cari_soyadi", "Usta"},
                                                               {"firma_adi", "Kaya \"Yapı\" Ltd"}, {"silindi", 0}});
        cariler_["veli"] = fx_->insert(QStringLiteral("cari"), {{"cari_adi", "Veli"}, {"cari_soyadi", "Demir"},
                                                                {"firma_adi", "Demir Ticaret"}, {"silindi", 0}});
        // Inserted in Belgeler order, so the ids rise from S1 to SILINMIS.
        for (const Belge& b : Belgeler) {
            const Amount ara = Amount::parseTurkish(QString::fromLatin1(b.aratoplam));
            const Amount kdv = Amount::tryParseSql(QString::fromLatin1(b.kdv)).value();
            belgeler_[QString::fromLatin1(b.ad)] = fx_->insert(
                QStringLiteral("fatura"),
                {{"cari_id", cariler_[QString::fromLatin1(b.cari)]}, {"fatura_turu", QString::fromUtf8(b.tur)},
                 {"faturano", QString::fromLatin1(b.ad)}, {"faturatarihi", QString::fromLatin1(b.tarih)},
                 {"sevktarihi", QString::fromLatin1(b.tarih)}, {"parabirimi", "TL"}, {"aratoplam", ara.toSql()},
                 {"kdv", kdv.toSql()}, {"geneltoplam", (ara + kdv).toSql()}, {"odemesekli", QString::fromUtf8(b.odeme)},
                 {"kapat", b.kapat}, {"silindi", b.silindi}});
        }
    }

    void cleanup()
    {
        // Any answer queued with answerNext but not consumed means a question the test expected
        // was never asked.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
        db().exec(QStringLiteral("drop trigger if exists durdur"));
    }

    // faturatur presets: 1 sales, 2 purchase, 3 delivery note, 4 quick sale.
    void presets_data()
    {
        QTest::addColumn<QString>("cari");      // the customer preset by its test name, "" for none
        QTest::addColumn<QString>("belge");     // the document preset, "" for none
        QTest::addColumn<int>("faturatur");
        QTest::addColumn<QStringList>("expected");
        // Newest first means highest id first. By date the order would be I1, S1, H1, A1, but the
        // list shows H1, I1, A1, S1, the reverse of insertion.
        QTest::newRow("all") << "" << "" << 0 << QStringList{"H1", "I1", "A1", "S1"};
        QTest::newRow("sales invoices") << "" << "" << 1 << QStringList{"S1"};
        QTest::newRow("purchase invoices") << "" << "" << 2 << QStringList{"A1"};
        QTest::newRow("delivery notes") << "" << "" << 3 << QStringList{"I1"};
        // H1's kind is stored as "HIZLI SATIŞ" in capitals, so the preset must match regardless of
        // case.
        QTest::newRow("paid quick sales, whatever the case") << "" << "" << 4 << QStringList{"H1"};
        // The customer preset and the kind preset combine.
        QTest::newRow("one customer") << "ali" << "" << 0 << QStringList{"A1", "S1"};
        QTest::newRow("one customer's sales invoices") << "ali" << "" << 1 << QStringList{"S1"};
        QTest::newRow("one document") << "" << "I1" << 0 << QStringList{"I1"};
        // Presetting the draft's own id still lists nothing.
        QTest::newRow("a draft is never listed") << "" << "TASLAK" << 0 << QStringList{};
    }

    // Openers' presets: drafts and deleted documents never show; newest first.
    void presets()
    {
        QFETCH(QString, cari);
        QFETCH(QString, belge);
        QFETCH(int, faturatur);
        QFETCH(QStringList, expected);
        // value() gives 0 for the "" key, which means no preset.
        auto form = open(cariler_.value(cari), belgeler_.value(belge), faturatur);
        QCOMPARE(form->windowTitle(), QStringLiteral("Fatura İşlemleri"));
        QCOMPARE(listed(*form), expected);
        // Column 10 stays visible in preset lists and is hidden after Faturaları Listele.
        QVERIFY(!liste(*form)->isColumnHidden(10));
        // Opening must show no message.
        QCOMPARE(shownTexts(), QStringList());
    }

    void sideBarFilters_data()
    {
        QTest::addColumn<QString>("musteri");
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<int>("tur");
        QTest::addColumn<QDate>("from");   // invalid: the date box stays unticked
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("toplam");
        QTest::addColumn<QString>("karsilastirma");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("totals");   // Ara Toplam, Kdv, G. Toplam of the listed documents
        // An invalid date leaves the date box unticked.
        const QDate none;
        // Totals of the four listed documents: 100+200+50+10 = 360, 18+36+9+1,8 = 64,80, and
        // 424,80 together.
        QTest::newRow("nothing") << "" << "" << 0 << none << none << "" << "=" << QStringList{"H1", "I1", "A1", "S1"}
                                 << QStringList{"360,00", "64,80", "424,80"};
        QTest::newRow("name with a quote") << "Ali'nin" << "" << 0 << none << none << "" << "="
                                           << QStringList{"A1", "S1"} << QStringList{"300,00", "54,00", "354,00"};
        QTest::newRow("company name with double quotes") << "\"Yapı\"" << "" << 0 << none << none << "" << "="
                                                         << QStringList{"A1", "S1"} << QStringList{"300,00", "54,00", "354,00"};
        // "demir" matches Veli's surname and company name in another case: I1 + H1 gives 60, 10,80
        // and 70,80.
        QTest::newRow("surname, other case") << "demir" << "" << 0 << none << none << "" << "="
                                             << QStringList{"H1", "I1"} << QStringList{"60,00", "10,80", "70,80"};
        // Text shaped like SQL lists nothing, which shows the name is bound as a value.
        QTest::newRow("no such customer") << "x' or '1'='1" << "" << 0 << none << none << "" << "=" << QStringList{}
                                          << QStringList{"0,00", "0,00", "0,00"};
        // "kart" finds A1's "Kredi Kartı": a part of the word, in another case.
        QTest::newRow("payment kind") << "" << "kart" << 0 << none << none << "" << "=" << QStringList{"A1"}
                                      << QStringList{"200,00", "36,00", "236,00"};
        QTest::newRow("kind from the list") << "" << "" << 3 << none << none << "" << "=" << QStringList{"I1"}
                                            << QStringList{"50,00", "9,00", "59,00"};
        QTest::newRow("quick sales from the list") << "" << "" << 4 << none << none << "" << "=" << QStringList{"H1"}
                                                   << QStringList{"10,00", "1,80", "11,80"};
        // The dates are stored as text. Compared as text, "15.03.2025" lies between "01.02.2026"
        // and "28.02.2026", so A1 would wrongly appear. Only S1 and I1 fall in February 2026.
        QTest::newRow("February 2026, not March of another year")
            << "" << "" << 0 << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "" << "=" << QStringList{"I1", "S1"}
            << QStringList{"150,00", "27,00", "177,00"};
        QTest::newRow("one day") << "" << "" << 0 << QDate(2025, 3, 15) << QDate(2025, 3, 15) << "" << "="
                                 << QStringList{"A1"} << QStringList{"200,00", "36,00", "236,00"};
        // "118,00" read with a decimal comma equals S1's grand total of 100 + 18.
        QTest::newRow("total equal, Turkish decimals") << "" << "" << 0 << none << none << "118,00" << "="
                                                       << QStringList{"S1"} << QStringList{"100,00", "18,00", "118,00"};
        // Above 100: A1 (236) and S1 (118). I1 (59) and H1 (11,8) fall out.
        QTest::newRow("total above") << "" << "" << 0 << none << none << "100" << ">" << QStringList{"A1", "S1"}
                                     << QStringList{"300,00", "54,00", "354,00"};
        // Below 59,5: I1 (59) and H1 (11,8).
        QTest::newRow("total below") << "" << "" << 0 << none << none << "59,5" << "<" << QStringList{"H1", "I1"}
                                     << QStringList{"60,00", "10,80", "70,80"};
        // "1.000" uses the Turkish thousands point: 1000. Every filter applies at once and leaves
        // S1 with 118.
        QTest::newRow("everything together") << "Ali" << "Nakit" << 1 << QDate(2026, 1, 1) << QDate(2026, 12, 31)
                                             << "1.000" << "<" << QStringList{"S1"}
                                             << QStringList{"100,00", "18,00", "118,00"};
    }

    // "Faturaları Listele": every filter is a bound value, the totals are those of the listed
    // documents, and the kind column is hidden.
    void sideBarFilters()
    {
        QFETCH(QString, musteri);
        QFETCH(QString, odeme);
        QFETCH(int, tur);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, toplam);
        QFETCH(QString, karsilastirma);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, totals);
        // Opened with no presets, so only the side-bar filters decide the list.
        auto form = open();
        typeText(control<QLineEdit>(*form, "musteriEdit"), musteri);
        typeText(control<QLineEdit>(*form, "odemeSekliEdit"), odeme);
        control<QComboBox>(*form, "faturaTurCombo")->setCurrentIndex(tur);
        // The box is ticked before the dates are set.
        if (from.isValid()) {
            control<QCheckBox>(*form, "tarihCheck")->setChecked(true);
            control<QDateEdit>(*form, "baslangicTarihiEdit")->setDate(from);
            control<QDateEdit>(*form, "bitisTarihiEdit")->setDate(to);
        }
        typeText(control<QLineEdit>(*form, "toplamEdit"), toplam);
        // A failed choose is accepted only for "=", the comparison expected to be current when the
        // form opens.
        QVERIFY(choose(control<QComboBox>(*form, "karsilastirmaCombo"), karsilastirma) || karsilastirma == "=");
        control<QPushButton>(*form, "listeleButton")->click();
        // A valid filter set shows no message.
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(listed(*form), expected);
        QCOMPARE(listedTotals(*form), totals);
        // After Listele column 10, the kind column, is hidden.
        QVERIFY(liste(*form)->isColumnHidden(10));
    }

    // On opening the date pickers show today; the list shows every kind; the preset and a different
    // list item together list nothing.
    void presetAndListItemTogether()
    {
        // Preset kind 1, sales invoices.
        auto form = open(0, 0, 1);
        QCOMPARE(control<QDateEdit>(*form, "baslangicTarihiEdit")->date(), QDate::currentDate());
        QCOMPARE(control<QDateEdit>(*form, "bitisTarihiEdit")->date(), QDate::currentDate());
        QCOMPARE(control<QComboBox>(*form, "faturaTurCombo")->currentText(), QStringLiteral("SEÇİNİZ"));
        // List item 2 (purchase) together with preset 1 (sales) can match nothing.
        control<QComboBox>(*form, "faturaTurCombo")->setCurrentIndex(2);
        control<QPushButton>(*form, "listeleButton")->click();
        QCOMPARE(listed(*form), QStringList());
        // With nothing listed the selected totals read zero in TL.
        QCOMPARE(selectedTotals(*form), (QStringList{"0,00 TL", "0,00 TL", "0,00 TL"}));
        // List item 1 agrees with the preset, so S1 is listed again.
        control<QComboBox>(*form, "faturaTurCombo")->setCurrentIndex(1);
        control<QPushButton>(*form, "listeleButton")->click();
        QCOMPARE(listed(*form), QStringList{"S1"});
    }

    void totalThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("toplam");
        QTest::newRow("letters") << "abc";
        QTest::newRow("SQL") << "0 or 1=1";
        QTest::newRow("negative") << "-5";
    }

    // A "TOPLAM" that is no amount is refused with a message and the list stays as it was.
    void totalThatIsNoNumber()
    {
        QFETCH(QString, toplam);
        // The preset list shows S1. Veli has no sales invoice, so an unchanged S1 proves no
        // filtered query ran.
        auto form = open(0, 0, 1);
        typeText(control<QLineEdit>(*form, "musteriEdit"), QStringLiteral("Veli"));
        typeText(control<QLineEdit>(*form, "toplamEdit"), toplam);
        control<QPushButton>(*form, "listeleButton")->click();
        // Exactly one message, the same text AmountInput gives for a bad TOPLAM, and no other.
        QCOMPARE(shownTexts(), QStringList{AmountInput::badAmountMessage(QStringLiteral("TOPLAM"))});
        // The list and its totals stay exactly those of the preset.
        QCOMPARE(listed(*form), QStringList{"S1"});
        QCOMPARE(listedTotals(*form), (QStringList{"100,00", "18,00", "118,00"}));
    }

    // "G. Toplam" is the documents' own total: with a discount or a withholding it is less than
    // Ara Toplam + Kdv.
    void grandTotalIsTheDocumentsOwn()
    {
        // 620,50 + 107,19 = 727,69, yet the stored grand total is 705,87. Both total displays must
        // show 705,87.
        db().exec(QStringLiteral("update fatura set aratoplam=620.50, kdv=107.19, geneltoplam=705.87 where faturano='S1'"));
        auto form = open(0, belgeler_["S1"], 0);
        QCOMPARE(listed(*form), QStringList{"S1"});
        QCOMPARE(selectedTotals(*form), (QStringList{"620,50 TL", "107,19 TL", "705,87 TL"}));
        // The list totals also use the stored grand totals, not a recomputed sum.
        QCOMPARE(listedTotals(*form), (QStringList{"620,50", "107,19", "705,87"}));
    }

    // Moving in the list shows the document's totals, its lines and its customer, and rewrites the VAT
    // breakdown of a document with two rates only.
    void selectedDocument()
    {
        // "eski" marks a breakdown that has not been rewritten.
        db().exec(QStringLiteral("update fatura set matrahlar='eski' where faturano in ('S1', 'A1')"));
        // S1 gets rates 8 and 18; A1 gets only 18.
        db().exec(QStringLiteral("insert into faturadetay (fatura_id, urun_adi, kdv, kdvtutari, aratoplam, miktar) values"
                                 " (:s, 'Vida', '18', 18, 100, 2.5), (:s, 'Kitap', '8', 0.8, 10, 8), (:s, 'Somun', '18', 1.5, 8.33, 1250),"
                                 " (:a, 'Çivi', '18', 36, 200, 1)"),
                  {{"s", belgeler_["S1"]}, {"a", belgeler_["A1"]}});
        auto form = open();
        // Row 2 is A1 in the default newest-first list.
        selectRow(*form, 2, QItemSelectionModel::ClearAndSelect);   // A1
        QCOMPARE(selectedTotals(*form), (QStringList{"200,00 TL", "36,00 TL", "236,00 TL"}));
        QCOMPARE(column(control<QTableView>(*form, "detayGrid"), QStringLiteral("Ürün Adı")), QStringList{"Çivi"});
        // Choosing a document also moves the shared customer dataset to its customer.
        QCOMPARE(dm->cariquery.value(QStringLiteral("cari_adi")).toString(), QStringLiteral("Ali'nin"));
        // A1 has a single rate, so its breakdown is left as "eski".
        QCOMPARE(scalar(QStringLiteral("select matrahlar from fatura where faturano='A1'")).toString(), QStringLiteral("eski"));

        selectRow(*form, 3, QItemSelectionModel::ClearAndSelect);   // S1
        QCOMPARE(selectedTotals(*form), (QStringList{"100,00 TL", "18,00 TL", "118,00 TL"}));
        QCOMPARE(column(control<QTableView>(*form, "detayGrid"), QStringLiteral("Ürün Adı")),
                 (QStringList{"Vida", "Kitap", "Somun"}));
        // Quantities in Turkish form: 2.5 as "2,5" and 1250 with a thousands point as "1.250".
        QCOMPARE(column(control<QTableView>(*form, "detayGrid"), QStringLiteral("Miktarı")), (QStringList{"2,5", "8", "1.250"}));
        // Rates in numeric order: 8 gives 0,8 TL; 18 gives 18 + 1,5 = 19,5 TL.
        QCOMPARE(scalar(QStringLiteral("select matrahlar from fatura where faturano='S1'")).toString(),
                 QStringLiteral("%8 KDV = 0,8 TL\n%18 KDV = 19,5 TL"));
        // None of the seeded documents is confirmed, so the edit action stays disabled.
        QVERIFY(!control<QAction>(*form, "duzeltAction")->isEnabled());   // confirmed documents only

        // The signal is emitted directly. A double-click in the list switches to the second page.
        emit liste(*form)->doubleClicked(liste(*form)->currentIndex());
        QCOMPARE(control<QTabWidget>(*form, "faturaSayfalar")->currentIndex(), 1);
    }

    void deleteAsks()
    {
        auto form = open();
        selectRow(*form, 1, QItemSelectionModel::ClearAndSelect);   // I1
        // A refused question must leave the document as it is.
        Dialogs::answerNext(QMessageBox::No);
        control<QPushButton>(*form, "silButton")->click();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Fatura Silme İşlemini Onaylıyor Musunuz ? "));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Fatura Sil"));
        // Only the confirmation was shown, and nothing was deleted.
        QCOMPARE(silindi("I1"), 0);

        Dialogs::clearShown();
        // Clears the record so the next check sees only this click's messages.
        Dialogs::answerNext(QMessageBox::Yes);
        control<QPushButton>(*form, "silButton")->click();
        QCOMPARE(shownTexts(), (QStringList{"Fatura Silme İşlemini Onaylıyor Musunuz ? ", "Fatura Başarıyla Silindi."}));
        QCOMPARE(silindi("I1"), 1);
        // The deleted I1 leaves the list at once.
        QCOMPARE(listed(*form), (QStringList{"H1", "A1", "S1"}));
        // 360 − 50 = 310, 64,80 − 9 = 55,80 and 424,80 − 59 = 365,80.
        QCOMPARE(listedTotals(*form), (QStringList{"310,00", "55,80", "365,80"}));
    }

    // The question names one document, so only the current one is deleted, however the rows were
    // clicked; a refused update deletes nothing and says why.
    void deleteActsOnTheCurrentDocument()
    {
        // Two rows are selected with S1 current; only S1 may be deleted.
        auto form = open();
        selectRow(*form, 1, QItemSelectionModel::ClearAndSelect);                  // I1
        // Select adds S1 to the selection and makes it current.
        selectRow(*form, 3, QItemSelectionModel::Select);                          // S1, now current
        // The first delete of S1 hits the trigger.
        failUpdatesOf("S1");
        Dialogs::answerNext(QMessageBox::Yes);
        control<QPushButton>(*form, "silButton")->click();
        // The failed update shows an error message with the database's text, and the flag stays 0.
        QVERIFY(Dialogs::shown().last().kind == Dialogs::Kind::Error);
        QVERIFY2(Dialogs::shown().last().text.contains(QStringLiteral("durduruldu")), qPrintable(Dialogs::shown().last().text));
        QCOMPARE(silindi("S1"), 0);

        // Without the trigger the same click deletes the current document.
        db().exec(QStringLiteral("drop trigger durdur"));
        Dialogs::clearShown();
        Dialogs::answerNext(QMessageBox::Yes);
        control<QPushButton>(*form, "silButton")->click();
        QCOMPARE(shownTexts().last(), QStringLiteral("Fatura Başarıyla Silindi."));
        QCOMPARE(silindi("S1"), 1);
        // I1, though selected, and A1 are untouched.
        QCOMPARE(silindi("I1"), 0);
        QCOMPARE(silindi("A1"), 0);
        QCOMPARE(listed(*form), (QStringList{"H1", "I1", "A1"}));
    }

    // The draft preset lists nothing, so there is no document to delete.
    void deleteWithNothingListed()
    {
        // The draft's id as the only preset: the list is empty.
        auto form = open(0, belgeler_["TASLAK"]);
        control<QPushButton>(*form, "silButton")->click();
        QCOMPARE(shownTexts(), QStringList{"Lütfen önce silinecek faturayı seçiniz."});
    }

    // row is the list row chosen (0 H1, 1 I1, 3 S1). fails makes I1's update raise an error.
    void conversion_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");   // of I1 afterwards
        QTest::newRow("delivery note") << 1 << false
                                       << "İrsaliye Başarı ile değiştirilmiştir. Satış faturasına dönüştürüldü. "
                                       << "Satış Faturası";
        QTest::newRow("sales invoice") << 3 << false
                                       << "Bu işlem irsaliye faturası değildir, lütfen irsaliye faturası seçiniz "
                                       << "İrsaliye";
        QTest::newRow("quick sale") << 0 << false
                                    << "Bu işlem irsaliye faturası değildir, lütfen irsaliye faturası seçiniz "
                                    << "İrsaliye";
        // The update fails and the general error text appears; I1 keeps its kind.
        QTest::newRow("failing update") << 1 << true << "Hatalı işlem gerçekleştirdiniz. " << "İrsaliye";
    }

    // "İrsaliyeyi Faturalandır" changes the kind of a delivery note only, and nothing else of it.
    void conversion()
    {
        QFETCH(int, row);
        QFETCH(bool, fails);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        // The trigger is created before opening, so it is already in place for the click.
        if (fails)
            failUpdatesOf("I1");
        auto form = open();
        // The chosen row must be current when the button is pressed.
        selectRow(*form, row, QItemSelectionModel::ClearAndSelect);
        control<QPushButton>(*form, "faturalandirButton")->click();
        QCOMPARE(shownTexts(), QStringList{message});
        QCOMPARE(scalar(QStringLiteral("select fatura_turu from fatura where faturano='I1'")).toString(), kind);
        // Other columns stay as they were: kapat 0, silindi 0, grand total 59.0000 and the payment
        // kind, joined by concat into one string.
        QCOMPARE(scalar(QStringLiteral("select concat(kapat, silindi, geneltoplam, odemesekli) from fatura where faturano='I1'"))
                     .toString(),
                 QStringLiteral("0059.0000Açık Hesaptan"));
        // Row 1 of the rebuilt list shows the kind as stored after the click.
        QCOMPARE(column(liste(*form), QStringLiteral("Fatura Türü")).value(1), kind);
    }

    // The new-document buttons open the sales screen with this list's customer and the kind; the
    // list is built again afterwards. Without a sales screen they do nothing.
    void newDocuments()
    {
        // A process-wide registry; the form to open is looked up by name when the button is
        // pressed.
        FormRegistry& registry = FormRegistry::instance();
        // With no form registered under this name, the click must show nothing and open nothing.
        registry.remove(QStringLiteral("Tsatisform"));
        auto form = open(cariler_["ali"]);
        control<QPushButton>(*form, "yeniSatisButton")->click();
        QCOMPARE(Dialogs::shown().size(), 0);

        // The factory builds the dialog the list opens. Its object name matches the registered
        // name.
        registry.add(QStringLiteral("Tsatisform"), [](QWidget* parent) {
            auto* d = new SalesScreenStandIn(parent);
            d->setObjectName(QStringLiteral("Tsatisform"));
            return d;
        });
        QStringList opened;
        // Runs in place of exec, records the three fields the list set, and reports Accepted.
        Dialogs::setModalHandler([&](QDialog& d) {
            auto& s = static_cast<SalesScreenStandIn&>(d);
            opened << QStringLiteral("%1/%2/%3").arg(s.cariid).arg(s.faturatur).arg(s.faturaid);
            // The screen works on the shared datasets; the list must not follow them.
            dm->faturaquery.close();
            // Points the shared fatura dataset at drafts only. The list must rebuild its own query
            // afterwards, not show this one.
            dm->faturaquery.setSql(QStringLiteral("select * from fatura where kapat=1"));
            dm->faturaquery.open();
            return int(QDialog::Accepted);
        });
        control<QPushButton>(*form, "yeniSatisButton")->click();
        control<QPushButton>(*form, "yeniAlisButton")->click();
        control<QPushButton>(*form, "yeniIrsaliyeButton")->click();
        const QString ali = QString::number(cariler_["ali"]);
        // Each button passes the list's customer and its kind: 1 sale, 2 purchase, 3 delivery
        // note. faturaid is not set and stays -1.
        QCOMPARE(opened, (QStringList{ali + "/1/-1", ali + "/2/-1", ali + "/3/-1"}));
        // After the modal closes the list is Ali's again, with Ali's totals: 300, 54, 354.
        QCOMPARE(listed(*form), (QStringList{"A1", "S1"}));
        QCOMPARE(listedTotals(*form), (QStringList{"300,00", "54,00", "354,00"}));

        // Without a customer preset the screen gets none.
        opened.clear();
        // Opened without a customer preset.
        auto all = open();
        control<QPushButton>(*all, "yeniSatisButton")->click();
        // A form with no customer preset passes -1 as the customer.
        QCOMPARE(opened, QStringList{"-1/1/-1"});
        // Removed so later tests open the list without this factory.
        registry.remove(QStringLiteral("Tsatisform"));
    }

    // The shipped report file and the texts that must appear in the printed pages.
    void printing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("printed");
        // The breakdown as choosing the document wrote it, rates in numeric order.
        QTest::newRow("document") << "yazdirButton" << "fatura.fr3"
                                  << QStringList{"Ali'nin Usta", "Alış Faturası", "A1", "Çivi", "%8 KDV = 4 TL\n%18 KDV = 36 TL"};
        // The list report prints the four listed documents.
        QTest::newRow("list") << "listeyiYazdirButton" << "faturalar.fr3" << QStringList{"H1", "I1", "A1", "S1"};
    }

    // The shipped templates print the selected document with its lines and customer, and the list.
    void printing()
    {
        QFETCH(QString, button);
        QFETCH(QString, templateName);
        QFETCH(QStringList, printed);
        // Two lines for A1 with rates 18 and 8. Printing the document expects "%8" before "%18",
        // numeric order, which text order would reverse.
        db().exec(QStringLiteral("insert into faturadetay (fatura_id, urun_adi, kdv, kdvtutari, aratoplam) values (:a, 'Çivi', '18', 36, 200),"
                                 " (:a, 'Ekmek', '8', 4, 50)"),
                  {{"a", belgeler_["A1"]}});
        // Built in place from the shipped report file and destroyed right after the click, so it
        // exists only while the print runs.
        std::optional<ShippedTemplate> sablon(std::in_place, templateName);
        QVERIFY(sablon->ok());
        QStringList shown;
        // Records each modal dialog's object name instead of showing it.
        Dialogs::setModalHandler([&](QDialog& d) {
            shown << d.objectName();
            return int(QDialog::Accepted);
        });
        auto form = open();
        selectRow(*form, 2, QItemSelectionModel::ClearAndSelect);   // A1
        control<QPushButton>(*form, button.toLatin1().constData())->click();
        // Destroyed before the checks, so the checks read only what was already printed.
        sablon.reset();
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(shown, QStringList{"ReportPreview"});
        // Every printed text of the main screen's report joined with "|", so each expected piece
        // is a substring check.
        const QString all = printedTexts(*ana_->frxReport1).join(QLatin1Char('|'));
        for (const QString& p : printed)
            QVERIFY2(all.contains(p), qPrintable(p + " not in " + all));
    }

    // Openers pass their fields by name, the customer router as text; the list shows what they ask for.
    void openedThroughTheRegistry_data()
    {
        // The fields as an opener passes them, by name.
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QStringList>("expected");
        // The customer id goes in as text, as the customer screen passes it.
        QTest::newRow("customer as text") << QVariantMap{{"cariid", "veli"}, {"faturatur", 0}} << QStringList{"H1", "I1"};
        QTest::newRow("confirmed document") << QVariantMap{{"cariid", "veli"}, {"faturaid", "I1"}, {"faturatur", 0}}
                                            << QStringList{"I1"};
        QTest::newRow("menu entry") << QVariantMap{{"faturatur", 4}} << QStringList{"H1"};
    }
    void openedThroughTheRegistry()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QStringList, expected);
        // Test names are swapped for ids here, since the ids change with each init.
        if (fields.contains("cariid"))
            fields["cariid"] = QString::number(cariler_[fields["cariid"].toString()]);
        // The document id is passed as a number, unlike the customer.
        if (fields.contains("faturaid"))
            fields["faturaid"] = belgeler_[fields["faturaid"].toString()];
        QStringList shown;
        // Reads the list while the modal is open, then rejects it so open() returns.
        Dialogs::setModalHandler([&](QDialog& d) {
            shown = listed(d);
            return int(QDialog::Rejected);
        });
        // No parent; the registry creates the form and runs it modally.
        FormRegistry::instance().open(QStringLiteral("Tfaturaform"), nullptr, fields);
        QCOMPARE(shown, expected);
    }

    // Closing leaves the shared datasets closed for the next screen.
    void closingClosesTheDatasets()
    {
        // The shared datasets are opened by the list.
        auto form = open();
        QVERIFY(dm->faturaquery.isOpen());
        control<QPushButton>(*form, "kapatButton")->click();
        // Closing must close all three shared datasets, not only the list's own.
        QVERIFY(!dm->faturaquery.isOpen());
        QVERIFY(!dm->faturadetayquery.isOpen());
        QVERIFY(!dm->cariquery.isOpen());
    }
};

// A full widget application, since the form and its dialogs are widgets.
QTEST_MAIN(FaturaFormTest)
#include "tst_faturaform.moc"
