/*
 * Exercises the movement tab of the customer card against a fixture company database. Each test
 * seeds rows in carihareketler and related tables through movement() or the fixture, then opens
 * the card with openTab(). It drives the tab's buttons, actions and filter boxes, then checks the
 * grid, the balance labels and the tables. Forms the tab opens modally never run: the handler set
 * in init() records their class and properties in opened_ and rejects them. Questions and inputs
 * are queued ahead through Dialogs, and init() empties the tables and rebuilds two customers, so
 * no test sees another's rows.
 */
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "customers/carikartform.h"
#include "customers/customermovements.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "tests/support/companyfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {
// The invoice list as its opener sees it, since it is built elsewhere.
class InvoiceList : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cariid MEMBER cariid)
    Q_PROPERTY(int faturaid MEMBER faturaid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
public:
    using QDialog::QDialog;
    // Declared as MEMBER properties so that form.property() in the modal handler finds them valid
    // and copies them into opened_; -1 remains when the opener sets none of them.
    int cariid = -1, faturaid = -1, faturatur = -1;
};

// The exact delete question the tab must show, trailing space included; it is compared with the
// text of the last dialog shown.
const QString SilSorusu = QStringLiteral("Aktif Kaydı, Tüm Alt Hareketleri İle Silmek İstediğinize Emin Misiniz? ");

QString label(QWidget& form, const char* name)
{
    // Reads a label's current text by object name, as the balance group shows it.
    return control<QLabel>(form, name)->text();
}

QStringList column(QWidget& form, int col, int role = Qt::DisplayRole)
{
    // Reads the movement grid's model directly, so the rows come back in the order and text the
    // model holds.
    QAbstractItemModel* m = control<DataGrid>(form, "DBAdvGrid2")->model();
    QStringList texts;
    // With Qt::BackgroundRole the row colour comes back through toString(), which the first test
    // compares against QColor::name() values.
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, col).data(role).toString();
    return texts;
}
}

// The card's movement tab: the list, its filters and the balance group, the operations it opens, the
// invoice it shows, the installments and the movement delete.
class CarihareketTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    std::unique_ptr<Tanaekranform> main_;
    int cari_ = 0, other_ = 0;
    // Filled in opening order by the modal handler and cleared in init().
    QList<QVariantMap> opened_;   // the forms the tab opened, with their fields

    CompanyFixture& c() { return *company_; }

    // Inserts one carihareketler row and returns what insert() gives, which tests pass to select()
    // as the row's id. toplam copies borc and islem defaults to "CARİ İSLEM". Entries in more
    // override these, because QVariantMap::insert replaces an existing key; for example, {"islem",
    // "TAKSİT"} turns the row into an installment sale.
    int movement(int cari, const QString& aciklama, const QString& borc, const QString& alacak, const QString& tarih,
                 const QVariantMap& more = {})
    {
        QVariantMap m{{"cari", cari}, {"aciklama", aciklama}, {"borc", borc}, {"alacak", alacak}, {"tarih", tarih},
                      {"toplam", borc}, {"islem", "CARİ İSLEM"}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            m.insert(it.key(), it.value());
        return c().insert(QStringLiteral("carihareketler"), m);
    }

    // Shows a fresh card for cari_ and clicks AdvGlowButton17; tests read the tab only after this.
    // The caller owns the card, so it goes away at the end of each test.
    std::unique_ptr<Tcarikartform> openTab()
    {
        auto card = std::make_unique<Tcarikartform>();
        card->cariid = cari_;
        card->show();
        QTest::mouseClick(control<QPushButton>(*card, "AdvGlowButton17"), Qt::LeftButton);
        return card;
    }

    // Makes the given movement the current record of dm->carihareketquery; the tab's actions and
    // installment box follow that record, so tests call this before triggering them.
    void select(int movementId)
    {
        QVERIFY(dm->carihareketquery.locate(QStringLiteral("id"), movementId));
    }

private slots:
    void initTestCase()
    {
        // Switched on before the fixture and the main form are built.
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("carihareket"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
        main_ = std::make_unique<Tanaekranform>();
        // A registration already present is kept; otherwise Tfaturaform is created as the
        // InvoiceList above, whose properties the modal handler can read.
        if (!FormRegistry::instance().has(QStringLiteral("Tfaturaform")))
            FormRegistry::instance().add(QStringLiteral("Tfaturaform"), [](QWidget* p) { return new InvoiceList(p); });
    }

    void init()
    {
        Dialogs::reset();
        Tcarikartform::kartmodu.clear();
        c().writeIni(QString());
        // Every test starts from these tables empty; other_ owns rows that must never appear on
        // cari_'s card.
        c().clear({"cari", "carihareketler", "kasa", "bankahareketleri", "fatura", "faturadetay", "taksitler",
                   "taksithareketler", "stokkartlar", "stokhareketleri"});
        c().exec(QStringLiteral("update ayarlar set optik=0, saglikmodulu=0"));
        cari_ = c().insert(QStringLiteral("cari"), {{"cari_adi", "Ali"}, {"cari_soyadi", "Veli"}});
        other_ = c().insert(QStringLiteral("cari"), {{"cari_adi", "Ayşe"}, {"cari_soyadi", "Kaya"}});
        opened_.clear();
        // Each modal form is recorded with its class and whichever of the five properties it has,
        // then rejected at once so nothing waits for input; tests read opened_ to learn what the
        // tab opened and with which values.
        Dialogs::setModalHandler([this](QDialog& form) {
            QVariantMap fields{{"class", QString::fromLatin1(form.metaObject()->className())}};
            for (const char* f : {"cariid", "islemtipi", "taksithareketid", "faturaid", "faturatur"})
                if (form.property(f).isValid())
                    fields.insert(QString::fromLatin1(f), form.property(f));
            opened_ << fields;
            return int(QDialog::Rejected);
        });
    }

    // Fails the test when Dialogs::unansweredQuestions() is not empty after it ran.
    void cleanup() { QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered"); }

    void cleanupTestCase()
    {
        // The main form is released before the company fixture, the reverse of their creation in
        // initTestCase.
        main_.reset();
        company_.reset();
    }

    // The customer's movements newest first, the balance group beside them; the date range narrows both
    // only while its box is ticked.
    void listsTheCustomersMovementsWithTheirBalance()
    {
        // Worked balance: debts 1500.5 + 100 = 1600.50 (Label49), credit 2000 (Label51),
        // difference 399.50 (Label53); credit is the larger, so Label55 reads "Cari Alacaklı". The
        // 999 row of other_ enters no total.
        movement(cari_, "Satış", "1500.5", "0", "2024-01-10");
        movement(cari_, "Tahsilat", "0", "2000", "2024-02-10");
        movement(cari_, "Mart", "100", "0", "2024-03-10");
        movement(other_, "Başkası", "999", "0", "2024-01-10");
        auto card = openTab();
        // Newest first by date: March, February, then January.
        QCOMPARE(column(*card, 0), (QStringList{"Mart", "Tahsilat", "Satış"}));
        QCOMPARE(label(*card, "Label47"), QStringLiteral("Ali Veli"));
        QCOMPARE(label(*card, "Label49"), QStringLiteral("1.600,50 TL"));
        QCOMPARE(label(*card, "Label51"), QStringLiteral("2.000,00 TL"));
        QCOMPARE(label(*card, "Label53"), QStringLiteral("399,50 TL"));
        QCOMPARE(label(*card, "Label55"), QStringLiteral("Cari Alacaklı"));
        // Owing rows red, the others green.
        QCOMPARE(column(*card, 0, Qt::BackgroundRole),
                 (QStringList{QColor(Qt::red).name(), QColor(Qt::darkGreen).name(), QColor(Qt::red).name()}));

        // With CheckBox1 ticked and the range set to January, both the list and the balance are
        // recomputed directly; only the 1500.50 debt remains, so debt now exceeds credit and the
        // status turns to "Cari Borçlu".
        control<QCheckBox>(*card, "CheckBox1")->setChecked(true);
        control<QDateEdit>(*card, "RzDateTimeEdit1")->setDate(QDate(2024, 1, 1));
        control<QDateEdit>(*card, "RzDateTimeEdit2")->setDate(QDate(2024, 1, 31));
        card->movementsTab().carihareketgetir();
        card->movementsTab().cariharekethesapla();
        QCOMPARE(column(*card, 0), (QStringList{"Satış"}));
        QCOMPARE(label(*card, "Label53"), QStringLiteral("1.500,50 TL"));
        QCOMPARE(label(*card, "Label55"), QStringLiteral("Cari Borçlu"));
    }

    // Each box filters its column as typed text, quotes included; the balance follows the same filters.
    void columnFilters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("durum");
        // The two quote rows check that ' and " in typed text are matched as plain characters.
        QTest::newRow("description with a quote") << "suiEdit37" << "Ali'nin" << QStringList{"Ali'nin borcu"} << "Cari Borçlu";
        QTest::newRow("double quote") << "suiEdit37" << "\"" << QStringList{"\"Kaparo\""} << "Cari Alacaklı";
        QTest::newRow("date") << "suiEdit38" << "2024-02" << QStringList{"\"Kaparo\""} << "Cari Alacaklı";
        // "250" matches only the debt row, as does the payment kind Nakit.
        QTest::newRow("debt") << "suiEdit39" << "250" << QStringList{"Ali'nin borcu"} << "Cari Borçlu";
        QTest::newRow("payment kind") << "suiEdit43" << "Nakit" << QStringList{"Ali'nin borcu"} << "Cari Borçlu";
        // With no row left, the status reads "Cari işlemi yok" instead of a side.
        QTest::newRow("nothing matches") << "suiEdit37" << "yok" << QStringList{} << "Cari işlemi yok";
    }
    void columnFilters()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(QString, durum);
        movement(cari_, "Ali'nin borcu", "250", "0", "2024-01-10", {{"odemesekli", "Nakit"}});
        movement(cari_, "\"Kaparo\"", "0", "300", "2024-02-10", {{"odemesekli", "Havale"}});
        // The identical row of other_ shows that no filter ever widens the list past cari_.
        movement(other_, "Ali'nin borcu", "250", "0", "2024-01-10", {{"odemesekli", "Nakit"}});
        auto card = openTab();
        // The list and the status are read right after typing with no refresh call, so typing
        // alone applies the filter.
        typeText(control<QLineEdit>(*card, box.toLatin1().constData()), text);
        QCOMPARE(column(*card, 0), rows);
        QCOMPARE(label(*card, "Label55"), durum);
    }

    // The operation buttons open the account operation for this customer with their kind.
    void operationButtonsOpenTheAccountOperation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        // Each button maps to one islemtipi, 1 to 5, as listed here.
        QTest::newRow("Cariyi Borçlandır") << "XiButton10" << 1;
        QTest::newRow("Cariden Tahsilat Yap") << "XiButton7" << 2;
        QTest::newRow("Cariye Ödeme Yap") << "XiButton11" << 3;
        QTest::newRow("Cariye Taksitli Satış") << "XiButton12" << 4;
        QTest::newRow("Cariyi Alacaklandır") << "XiButton8" << 5;
    }
    void operationButtonsOpenTheAccountOperation()
    {
        QFETCH(QString, button);
        QFETCH(int, kind);
        auto card = openTab();
        QTest::mouseClick(control<QPushButton>(*card, button.toLatin1().constData()), Qt::LeftButton);
        // Exactly one form opens per click: Tcariislemform for cari_.
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].value("class").toString(), QStringLiteral("Tcariislemform"));
        QCOMPARE(opened_[0].value("cariid").toInt(), cari_);
        QCOMPARE(opened_[0].value("islemtipi").toInt(), kind);
    }

    // An installment sale shows its installments; an open one is collected through kind 6 after the question.
    void installmentsAndTheirCollection()
    {
        // One installment sale with a plan linked through carihareketid: the first installment
        // open (odendi 0), the second paid; a plain sale beside it.
        const int sale = movement(cari_, "Taksitli", "1000", "0", "2024-01-10", {{"islem", "TAKSİT"}});
        const int other = movement(cari_, "Nakit satış", "50", "0", "2024-01-11");
        const int plan = c().insert(QStringLiteral("taksitler"), {{"cari", cari_}, {"carihareketid", sale}});
        const int open = c().insert(QStringLiteral("taksithareketler"),
                                    {{"taksitid", plan}, {"aciklama", "1. Taksit"}, {"tutar", "500"}, {"odendi", 0}});
        c().insert(QStringLiteral("taksithareketler"), {{"taksitid", plan}, {"aciklama", "2. Taksit"}, {"tutar", "500"}, {"odendi", 1}});
        auto card = openTab();
        auto* box = control<QGroupBox>(*card, "AdvGroupBox5");
        // The installment box stays hidden while the plain sale is current and appears for the
        // installment sale.
        select(other);
        QVERIFY(box->isHidden());
        select(sale);
        QVERIFY(!box->isHidden());
        // taksitquery holds both installments of the sale's plan.
        QCOMPARE(dm->taksitquery.recordCount(), 2);
        // An installment sale cannot be invoiced.
        QVERIFY(!control<QAction>(*card, "Faturalandir1")->isEnabled());

        // Paying is disabled on the paid installment and enabled on the open one.
        QVERIFY(dm->taksitquery.locate(QStringLiteral("aciklama"), QStringLiteral("2. Taksit")));
        QVERIFY(!control<QAction>(*card, "TaksitOde1")->isEnabled());
        QVERIFY(dm->taksitquery.locate(QStringLiteral("aciklama"), QStringLiteral("1. Taksit")));
        auto* ode = control<QAction>(*card, "TaksitOde1");
        QVERIFY(ode->isEnabled());
        // A No to the question opens nothing; after Yes one form opens with kind 6, the open
        // installment's id and the customer.
        Dialogs::answerNext(QMessageBox::No);
        ode->trigger();
        QVERIFY(opened_.isEmpty());
        Dialogs::answerNext(QMessageBox::Yes);
        ode->trigger();
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].value("islemtipi").toInt(), 6);
        QCOMPARE(opened_[0].value("taksithareketid").toInt(), open);
        QCOMPARE(opened_[0].value("cariid").toInt(), cari_);
    }

    // The invoice behind a movement opens by its number; a number that is none shows a message instead.
    void showsTheInvoice_data()
    {
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QString>("evrakno");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("faturaid");   // -1: a message, nothing opened
        // The document number is read as the invoice id: "42" opens invoice 42, "7" a quick sale's
        // invoice 7. An empty or non-numeric number shows a message, and an account operation row
        // disables the action.
        QTest::newRow("invoice") << "FATURA" << "42" << true << 42;
        QTest::newRow("quick sale") << "HIZLI SATIŞ" << "7" << true << 7;
        QTest::newRow("empty number") << "FATURA" << "" << true << -1;
        QTest::newRow("not a number") << "FATURA" << "A-12" << true << -1;
        QTest::newRow("account operation") << "CARİ İSLEM" << "-" << false << -1;
    }
    void showsTheInvoice()
    {
        QFETCH(QString, islem);
        QFETCH(QString, evrakno);
        QFETCH(bool, enabled);
        QFETCH(int, faturaid);
        movement(cari_, "Fatura", "100", "0", "2024-01-10", {{"islem", islem}, {"evrakno", evrakno}});
        auto card = openTab();
        auto* goster = control<QAction>(*card, "FaturayiGoster1");
        QCOMPARE(goster->isEnabled(), enabled);
        // A disabled action is not triggered, so the row ends here.
        if (!enabled)
            return;
        goster->trigger();
        if (faturaid < 0) {
            QVERIFY(opened_.isEmpty());
            QCOMPARE(shownTexts(), QStringList{QStringLiteral("Bu hareketin evrak numarası bir fatura numarası değildir.")});
            return;
        }
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].value("faturaid").toInt(), faturaid);
        // faturatur is 0 for both the invoice and the quick sale rows.
        QCOMPARE(opened_[0].value("faturatur").toInt(), 0);
        QCOMPARE(opened_[0].value("cariid").toInt(), cari_);
    }

    // "Faturalandır" asks everything first; a refusal at any question or a bad rate writes nothing.
    void invoicesAMovement_data()
    {
        // Answers are queued in the order the action asks: confirmation, then the rate input only
        // when confirmed, then VAT excluded and delete.
        QTest::addColumn<QList<int>>("answers");   // confirm, VAT excluded, delete: 1 Yes, 0 No
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");      // empty: none
        QTest::addColumn<QStringList>("line");     // fiyat, kdv, kdvtutari; empty: nothing written
        QTest::addColumn<int>("movements");
        // Worked numbers: an empty rate gives 18; VAT excluded keeps fiyat 118 with kdvtutari 118
        // × 0.18 = 21.24. Included at 8: 118 / 1.08 = 109.2593 and VAT 118 − 109.2593 = 8.7407.
        QTest::newRow("excluded at 18, deleted") << QList<int>{1, 1, 1} << "" << "" << QStringList{"118.0000", "18", "21.2400"} << 1;
        QTest::newRow("included at 8, kept") << QList<int>{1, 0, 0} << "8" << "" << QStringList{"109.2593", "8", "8.7407"} << 2;
        // A refusal or a bad rate ends the action, so only the first answer is queued and nothing
        // else is asked.
        QTest::newRow("No to the first question") << QList<int>{0} << "" << "" << QStringList{} << 2;
        QTest::newRow("a rate that is no number") << QList<int>{1} << "on sekiz" << "\"Kdv Oranı\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5)."
                                                  << QStringList{} << 2;
        QTest::newRow("a negative rate") << QList<int>{1} << "-1" << "\"Kdv Oranı\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5)." << QStringList{} << 2;
    }
    void invoicesAMovement()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        QFETCH(QStringList, line);
        QFETCH(int, movements);
        // The older row stays in every case, so the count is 1 when the invoiced movement is
        // deleted and 2 otherwise.
        movement(cari_, "Eski", "10", "0", "2024-01-09");
        const int id = movement(cari_, "Hizmet", "118", "0", "2024-01-10");
        auto card = openTab();
        select(id);
        auto* fatura = control<QAction>(*card, "Faturalandir1");
        QVERIFY(fatura->isEnabled());
        Dialogs::answerNext(answers[0] ? QMessageBox::Yes : QMessageBox::No);
        if (answers[0])
            Dialogs::answerNextInput(rate);
        for (int i = 1; i < answers.size(); ++i)
            Dialogs::answerNext(answers[i] ? QMessageBox::Yes : QMessageBox::No);
        fatura->trigger();
        // The expected message must appear exactly when one is given.
        QCOMPARE(shownTexts().contains(message), !message.isEmpty());
        QCOMPARE(c().scalar("select count(*) from carihareketler").toInt(), movements);
        if (line.isEmpty()) {
            QCOMPARE(c().scalar("select count(*) from fatura").toInt(), 0);
            QCOMPARE(c().scalar("select count(*) from faturadetay").toInt(), 0);
            return;
        }
        // Exactly one closed sales invoice is written, carrying the computed line.
        QCOMPARE(c().scalar("select count(*) from fatura where kapat=1 and fatura_turu='Satış Faturası'").toInt(), 1);
        QCOMPARE(c().scalar("select concat_ws('|', fiyat, kdv, kdvtutari) from faturadetay").toString(), line.join(QLatin1Char('|')));
        // acikfaturaid holds the new invoice's id as text.
        QCOMPARE(CustomerMovementsTab::acikfaturaid, c().scalar("select id from fatura").toString());
    }

    // "Bakiye Güncelle (F8)" compares every movement: a balance stored wrong behind the mark of the
    // movements known right (written past the triggers, as by hand) is put right, not kept.
    void balanceButtonPutsRightWhatTheMarkTrusts()
    {
        const int first = movement(cari_, "Satış", "150", "0", "2024-01-10");
        movement(cari_, "Tahsilat", "0", "10", "2024-01-11");
        auto card = openTab();
        // AdvGlowButton19 writes running balances: 150 Borçlu, then 150 − 10 = 140 Borçlu.
        QTest::mouseClick(control<QPushButton>(*card, "AdvGlowButton19"), Qt::LeftButton);
        QCOMPARE(c().scalar("select group_concat(concat(bakiye, ' ', ba) order by id) from carihareketler").toString(),
                 QStringLiteral("150.0000 Borçlu,140.0000 Borçlu"));
        // A wrong balance is written straight into the first row; F8 on the card must bring both
        // rows back to the values above.
        c().exec(QStringLiteral("update carihareketler set bakiye=999, ba='Alacaklı' where id=%1").arg(first));
        QTest::keyClick(card.get(), Qt::Key_F8);
        QCOMPARE(c().scalar("select group_concat(concat(bakiye, ' ', ba) order by id) from carihareketler").toString(),
                 QStringLiteral("150.0000 Borçlu,140.0000 Borçlu"));
    }

    // The delete asks first; on Yes the sale goes with its cash row, stock and invoice, and the list and
    // the balance show what is left.
    void deletesAMovementWithEverythingPostedWithIt()
    {
        // Seeds a cash row, an open sales invoice with one line of 12 on stock card A (adet 10),
        // and a sale pointing to the invoice by evrakno and to the cash row by kasaid.
        const int kasa = c().insert(QStringLiteral("kasa"), {{"tutar", "236"}, {"islem", "GELİR"}});
        const int fatura = c().insert(QStringLiteral("fatura"), {{"cari_id", cari_}, {"fatura_turu", "Satış Faturası"}, {"kapat", 0}});
        c().insert(QStringLiteral("stokkartlar"), {{"stok_kodu", "A"}, {"adet", 10}});
        c().insert(QStringLiteral("faturadetay"), {{"fatura_id", fatura}, {"stok_kodu", "A"}, {"miktar", 1}, {"sadet", 12}});
        const int sale = movement(cari_, "Fatura", "236", "0", "2024-01-10",
                                  {{"islem", "FATURA"}, {"evrakno", QString::number(fatura)}, {"kasaid", kasa}});
        movement(cari_, "Kalan", "100", "0", "2024-01-11");
        auto card = openTab();
        select(sale);
        // A No leaves both movements in place.
        Dialogs::answerNext(QMessageBox::No);
        QTest::mouseClick(control<QPushButton>(*card, "XiButton9"), Qt::LeftButton);
        QCOMPARE(c().scalar("select count(*) from carihareketler").toInt(), 2);

        // Selected again before the second click so the delete acts on the sale.
        select(sale);
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::mouseClick(control<QPushButton>(*card, "XiButton9"), Qt::LeftButton);
        const QList<Dialogs::Shown> shown = Dialogs::shown();
        QCOMPARE(shown.last().text, SilSorusu);
        QCOMPARE(shown.last().caption, QStringLiteral("Silme İşlemi"));
        QCOMPARE(c().scalar("select count(*) from carihareketler").toInt(), 1);
        QCOMPARE(c().scalar("select count(*) from kasa").toInt(), 0);
        QCOMPARE(c().scalar("select count(*) from fatura").toInt(), 0);
        // Deleting the invoice line puts its 12 back on stock: 10 + 12 = 22.
        QCOMPARE(c().scalar("select adet from stokkartlar").toDouble(), 22.0);
        QCOMPARE(column(*card, 0), QStringList{"Kalan"});
        // Only Kalan's debt of 100 remains in the debt total.
        QCOMPARE(label(*card, "Label49"), QStringLiteral("100,00 TL"));
    }
};

QTEST_MAIN(CarihareketTest)
#include "tst_carihareket.moc"
