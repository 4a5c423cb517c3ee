/*
 * Exercises the customer operation dialog Tcariislemform end to end against the CompanyFixture
 * database. Each case opens a fresh form for the seeded customer through open() and sets its
 * inputs with the FormDriver helpers. Most cases then press confirm through post() and read the
 * written rows back as text with rows(), count() and scalar(). init empties and reseeds the
 * customer, its earlier 500 movement, the boxes and the banks before every case, so ids and
 * balances start the same each time. Refusals are checked through the texts Dialogs records in
 * test mode, and fault() changes the server from outside the form to break a posting midway.
 */
#include "app/anaekranform.h"
#include "customers/cariislemform.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

using namespace FormDriver;

namespace {
// The user id put on the main screen in initTestCase; postsEachKind expects each posted movement's
// kaydeden column to hold it.
const int Kullanici = 7;
// The closing message after a failed posting; the midway-failure and connection cases expect it
// after the server's own message.
const QString IslemHatasi = QStringLiteral("İşleminiz yapılırken hata ile karşılaşıldı.");

// Builds the over-limit warning around the limit as the form prints it, for example
// limitMesaji("300") when three unpaid installments of 100 are left.
QString limitMesaji(const QString& tutar)
{
    return QStringLiteral("Kalan Taksit Tutarından Fazla Ödeme Alamazsınız. Alabileceğiniz Max. Tutar : ") + tutar
        + QStringLiteral(" dir.");
}


// Today as yyyy-MM-dd, the same form rows() gives date columns in, so it compares directly with
// tarih, vadetarihi and the cash and bank dates.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}
}

// The account operations posted through the form on the test server: every row, link and running
// balance they write, the installment plans, the collection limit, refused input, and postings broken
// midway that leave nothing behind.
class CariIslemFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    // Created once for the whole run with kullaniciid set, and kept alive until cleanupTestCase
    // because posted movements are expected to carry that id.
    std::unique_ptr<Tanaekranform> ana_;
    // Set by init: cari_ is read back after its insert, while kasa_ and banka_ are 1 because the
    // truncated tables restart numbering and the first box and bank inserted get id 1.
    int cari_ = 0, kasa_ = 0, banka_ = 0;

    TestDb& db() { return fx_->db(); }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }
    // The table name is pasted into the SQL as text, so only the fixed names the cases pass belong
    // here.
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // Opens a new form for cari_: islemtipi is the kind 1 to 6 used throughout, and
    // taksithareketid names the installment row a kind 6 collection works on, 0 otherwise. The
    // properties are set before show(), and the returned pointer owns the form, so it is destroyed
    // when the case ends.
    std::unique_ptr<Tcariislemform> open(int tip, int taksit = 0)
    {
        auto form = std::make_unique<Tcariislemform>();
        form->setProperty("cariid", cari_);
        form->setProperty("islemtipi", tip);
        form->setProperty("taksithareketid", taksit);
        form->show();
        return form;
    }

    // A plan of the customer with installments of these amounts; paid ones marked. Returns the ids.
    QList<int> plan(const QList<int>& tutarlar, const QList<bool>& odendi = {})
    {
        // The plan's totals are fixed at 300 whatever amounts follow;
        // collectionLimitCheckedAgainAtPosting expects a limit of 100 with this 300 unchanged, so
        // the limit follows the unpaid installments rather than this row.
        db().exec(QStringLiteral("insert into taksitler (cari, toplamborc, kalan) values (:c, 300, 300)"), {{"c", cari_}});
        // max(id) right after the insert is the new plan, since nothing else writes these tables
        // during a case.
        const int plan = scalar(QStringLiteral("select max(id) from taksitler")).toInt();
        QList<int> ids;
        for (int i = 0; i < tutarlar.size(); ++i) {
            // Each installment is dated 2024-3-1 and named "1. Taksit", "2. Taksit" and so on;
            // odendi.value(i) yields false past the list's end, so an empty odendi leaves all
            // unpaid.
            db().exec(QStringLiteral("insert into taksithareketler (taksitid, tarih, aciklama, tutar, odendi)"
                                     " values (:p, '2024-3-1', :a, :t, :o)"),
                      {{"p", plan}, {"a", QStringLiteral("%1. Taksit").arg(i + 1)}, {"t", tutarlar[i]},
                       {"o", odendi.value(i) ? 1 : 0}});
            ids << scalar(QStringLiteral("select max(id) from taksithareketler")).toInt();
        }
        return ids;
    }

    // Chooses the payment kind first because whether the collected box is enabled depends on it;
    // an empty a or b leaves that box as the form filled it. A failing QVERIFY here returns from
    // fill only.
    void fill(Tcariislemform& form, const QString& odeme, const QString& a, const QString& b)
    {
        QVERIFY(choose(control<QComboBox>(form, "odemeSekliCombo"), odeme));
        if (!a.isEmpty())
            overwrite(control<QLineEdit>(form, "tutarEdit"), a);
        // b is skipped for a disabled box, so the same call works for every kind and payment.
        if (!b.isEmpty() && control<QLineEdit>(form, "tahsilEdilenEdit")->isEnabled())
            overwrite(control<QLineEdit>(form, "tahsilEdilenEdit"), b);
    }

    // When click() returns the posting has either finished or been refused, which the checks right
    // after each post() assume.
    void post(Tcariislemform& form) { control<QPushButton>(form, "onaylaButton")->click(); }

    // Rows as text, Null as "NULL".
    QList<QStringList> rows(const QString& sql)
    {
        QList<QStringList> out;
        const QString conn = QStringLiteral("rows");
        // Reads through the connection named "rows" from db().connect; decimals come back as text
        // like "1000.0000" and dates like "2024-03-01", which is why the expected lists are
        // written that way.
        QSqlQuery q(db().connect(conn));
        if (!q.exec(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out << row;
        }
        return out;
    }

    // The fault a posting meets midway; each is put in place before and taken away after the press.
    void fault(const QString& sql) { QVERIFY(TestServer::runClient(db().name(), sql.toUtf8())); }

private slots:
    void initTestCase()
    {
        // Set before the fixture and any form exist; the cases read the form's messages back
        // through Dialogs::shown and shownTexts.
        Dialogs::setTestMode(true);
        // One database, named "cariislem", serves all cases; init empties and reseeds its tables
        // before each.
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("cariislem"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        ana_ = std::make_unique<Tanaekranform>();
        ana_->kullaniciid = Kullanici;
    }

    void cleanupTestCase()
    {
        // The main screen goes before the fixture that holds its database.
        ana_.reset();
        fx_.reset();
    }

    void init()
    {
        // Clears what the previous case recorded, so each case's shownTexts starts empty.
        Dialogs::reset();
        // truncate also restarts each table's numbering, which kasa_ = 1 and banka_ = 1 below rely
        // on.
        for (const char* t : {"cari", "carihareketler", "kasa", "kasalar", "bankalar", "bankahareketleri", "taksitler",
                              "taksithareketler"})
            db().exec(QStringLiteral("truncate table ") + QString::fromLatin1(t));
        // The customer every form opens on; its first name and company name are what
        // setsItselfUpForTheKind expects in the name and company boxes.
        db().exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi, firma_adi) values ('Ali', 'Veli', 'Veli Ticaret')"));
        cari_ = scalar(QStringLiteral("select max(id) from cari")).toInt();
        // An earlier movement, so the running balance has something to run on.
        db().exec(QStringLiteral("insert into carihareketler (cari, islem, tarih, borc, alacak) values (:c, 'FATURA', '2024-1-2', 500, 0)"),
                  {{"c", cari_}});
        // Two boxes and two banks, so the combos have a first entry to default to and a count of 2
        // to check.
        db().exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez Kasa'), ('Şube Kasası')"));
        kasa_ = 1;
        db().exec(QStringLiteral("insert into bankalar (bankaadi) values ('Ziraat'), ('İş Bankası')"));
        banka_ = 1;
    }

    void cleanup()
    {
        // A question the form asked that no case answered fails the case here, after its own
        // checks.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    void setsItselfUpForTheKind_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QString>("aciklama");
        QTest::addColumn<bool>("tahsil");
        QTest::addColumn<bool>("taksit");
        // Only kinds 1 and 4 show the collected box, and only kind 4 shows the installment count
        // and period.
        QTest::newRow("1") << 1 << "Stoksuz Satış İşlemi" << "Stoksuz Satış İşlemi" << true << false;
        QTest::newRow("2") << 2 << "Cariden Tahsilat İşlemi" << "Cariden Tahsilat" << false << false;
        QTest::newRow("3") << 3 << "Cariye Ödeme İşlemi" << "Cariye Ödeme" << false << false;
        QTest::newRow("4") << 4 << "Cariye Taksitli Satış İşlemi" << "Cariye Taksitli Satış" << true << true;
        QTest::newRow("5") << 5 << "Cariyi Alacaklandırma" << "Cari Alacaklandırma" << false << false;
        QTest::newRow("6") << 6 << "Cari Taksit Ödeme" << "Taksit Tahsilatı" << false << false;
    }

    void setsItselfUpForTheKind()
    {
        QFETCH(int, tip);
        QFETCH(QString, baslik);
        QFETCH(QString, aciklama);
        QFETCH(bool, tahsil);
        QFETCH(bool, taksit);
        // Opened without an installment id even for kind 6, since only the widgets are checked.
        auto form = open(tip);
        QCOMPARE(form->windowTitle(), QStringLiteral("Cari İşlem Ekranı"));
        QCOMPARE(control<QGroupBox>(*form, "islemGroup")->title(), baslik);
        QCOMPARE(control<QLineEdit>(*form, "aciklamaEdit")->text(), aciklama);
        QCOMPARE(control<QLineEdit>(*form, "tahsilEdilenEdit")->isVisible(), tahsil);
        QCOMPARE(control<QLineEdit>(*form, "taksitSayisiEdit")->isVisible(), taksit);
        QCOMPARE(control<QComboBox>(*form, "taksitPeriyoduCombo")->isVisible(), taksit);
        QCOMPARE(control<QLineEdit>(*form, "cariAdiEdit")->text(), QStringLiteral("Ali"));
        QCOMPARE(control<QLineEdit>(*form, "firmaAdiEdit")->text(), QStringLiteral("Veli Ticaret"));
        QCOMPARE(control<QDateEdit>(*form, "tarihEdit")->date(), QDate::currentDate());
        // Every kind starts on open account, so neither the box group nor the bank group shows.
        QCOMPARE(control<QComboBox>(*form, "odemeSekliCombo")->currentText(), QStringLiteral("Açık Hesaptan"));
        QVERIFY(!control<QGroupBox>(*form, "kasaGroup")->isVisible());
        QVERIFY(!control<QGroupBox>(*form, "bankaGroup")->isVisible());
    }

    void paymentKindShowsItsGroup()
    {
        // Kind 1 is used because it shows the collected box, whose enabled state follows the
        // payment kind.
        auto form = open(1);
        auto* tahsil = control<QLineEdit>(*form, "tahsilEdilenEdit");
        QVERIFY(!tahsil->isEnabled());
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Nakit")));
        QVERIFY(tahsil->isEnabled());
        QVERIFY(control<QGroupBox>(*form, "kasaGroup")->isVisible());
        QVERIFY(!control<QGroupBox>(*form, "bankaGroup")->isVisible());
        // The first box inserted by init is preselected and both boxes are listed.
        QCOMPARE(control<QComboBox>(*form, "kasaCombo")->currentText(), QStringLiteral("Merkez Kasa"));
        QCOMPARE(control<QComboBox>(*form, "kasaCombo")->count(), 2);
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Kredi Kartı")));
        QVERIFY(!control<QGroupBox>(*form, "kasaGroup")->isVisible());
        QVERIFY(control<QGroupBox>(*form, "bankaGroup")->isVisible());
        QCOMPARE(control<QComboBox>(*form, "bankaCombo")->currentText(), QStringLiteral("Ziraat"));
        // Typed while on card so the next steps show that Senet keeps a typed value and only open
        // account resets it to "0" and disables the box.
        overwrite(tahsil, QStringLiteral("40"));
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Senet")));
        QVERIFY(!control<QGroupBox>(*form, "kasaGroup")->isVisible());
        QVERIFY(!control<QGroupBox>(*form, "bankaGroup")->isVisible());
        QCOMPARE(tahsil->text(), QStringLiteral("40"));
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Açık Hesaptan")));
        QCOMPARE(tahsil->text(), QStringLiteral("0"));
        QVERIFY(!tahsil->isEnabled());
    }

    // Each kind with cash, bank (transfer and card), cheque and open account: the movement, its cash or
    // bank row, the link between them, the audit stamp and the running balance over 500 owed before.
    void postsEachKind_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QStringList>("hareket");   // islem, borc, alacak, toplam, bakiye, ba
        QTest::addColumn<QStringList>("kasa");      // tutar, islem; empty: no cash row
        QTest::addColumn<QStringList>("banka");     // borc, alacak, toplam, islemturu; empty: no bank row

        // Kinds 1, 2, 3 and 5 book "CARİ İSLEM", kind 4 books "TAKSİT" and kind 6 books
        // "TAHSİLAT".
        const QString cari = QStringLiteral("CARİ İSLEM");
        const QStringList yok;
        // Worked: 1000 owed and 400 collected gives toplam 1000 − 400 = 600 and a balance of 500 +
        // 1000 − 400 = 1100 over the seeded 500, still Borçlu; the cash row holds the 400
        // collected.
        QTest::newRow("1 cash") << 1 << "Nakit" << "1000" << "400"
                                << QStringList{cari, "1000.0000", "400.0000", "600.0000", "1100.0000", "Borçlu"}
                                << QStringList{"400.0000", "GELİR"} << yok;
        QTest::newRow("1 cash, nothing collected") << 1 << "Nakit" << "1000" << "0"
                                                   << QStringList{cari, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu"}
                                                   << yok << yok;
        // The cash row hangs on the text "0", as documented: "0,00" writes a row of nothing.
        QTest::newRow("1 cash, 0,00 collected") << 1 << "Nakit" << "1000" << "0,00"
                                                << QStringList{cari, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu"}
                                                << QStringList{"0.0000", "GELİR"} << yok;
        // With a transfer the bank row takes the whole 1000 as borc while the movement still books
        // 400 collected; no cash row is written.
        QTest::newRow("1 transfer") << 1 << "Havale" << "1000" << "400"
                                    << QStringList{cari, "1000.0000", "400.0000", "600.0000", "1100.0000", "Borçlu"} << yok
                                    << QStringList{"1000.0000", "0.0000", "1000.0000", "GELİR"};
        // "1.500,50" with its thousands point is read as 1500.5; collected in full it nets to 0
        // and leaves the balance at the seeded 500.
        QTest::newRow("1 card, all collected") << 1 << "Kredi Kartı" << "1.500,50" << "1500,5"
                                               << QStringList{cari, "1500.5000", "1500.5000", "0.0000", "500.0000", "Borçlu"} << yok
                                               << QStringList{"1500.5000", "0.0000", "1500.5000", "GELİR"};
        QTest::newRow("1 cheque") << 1 << "Çek" << "1000" << "400"
                                  << QStringList{cari, "1000.0000", "400.0000", "600.0000", "1100.0000", "Borçlu"} << yok << yok;
        QTest::newRow("1 open account") << 1 << "Açık Hesaptan" << "1000" << ""
                                        << QStringList{cari, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu"} << yok << yok;

        // Kind 2 credits the customer: 500 − 1000 = −500, shown as Alacaklı, and the cash row is
        // income.
        QTest::newRow("2 cash") << 2 << "Nakit" << "1000" << ""
                                << QStringList{cari, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı"}
                                << QStringList{"1000.0000", "GELİR"} << yok;
        // 500 collected exactly clears the seeded 500, so the balance is 0 and ba reads Sıfır.
        QTest::newRow("2 transfer, settles") << 2 << "Havale" << "500" << ""
                                             << QStringList{cari, "0.0000", "500.0000", "500.0000", "0.0000", "Sıfır"} << yok
                                             << QStringList{"500.0000", "0.0000", "500.0000", "GELİR"};
        QTest::newRow("2 cheque") << 2 << "Çek" << "1000" << ""
                                  << QStringList{cari, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı"} << yok << yok;
        QTest::newRow("2 open account") << 2 << "Açık Hesaptan" << "1000" << ""
                                        << QStringList{cari, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı"} << yok << yok;

        // Kind 3 raises the balance like a sale, 500 + 1000 = 1500, but the money goes out: the
        // cash row is GİDER and a transfer's bank row has alacak 1000 and toplam −1000.
        QTest::newRow("3 cash") << 3 << "Nakit" << "1000" << ""
                                << QStringList{cari, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu"}
                                << QStringList{"1000.0000", "GİDER"} << yok;
        QTest::newRow("3 transfer") << 3 << "Havale" << "1000" << ""
                                    << QStringList{cari, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu"} << yok
                                    << QStringList{"0.0000", "1000.0000", "-1000.0000", "GİDER"};
        QTest::newRow("3 cheque") << 3 << "Çek" << "1000" << ""
                                  << QStringList{cari, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu"} << yok << yok;
        QTest::newRow("3 open account") << 3 << "Açık Hesaptan" << "1000" << ""
                                        << QStringList{cari, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu"} << yok << yok;

        const QString taksit = QStringLiteral("TAKSİT");
        // Kind 4 keeps toplam at the full 1000 where kind 1 nets 600, with the same 1100 balance;
        // the cash row gets the collected 400.
        QTest::newRow("4 cash") << 4 << "Nakit" << "1000" << "400"
                                << QStringList{taksit, "1000.0000", "400.0000", "1000.0000", "1100.0000", "Borçlu"}
                                << QStringList{"400.0000", "GELİR"} << yok;
        QTest::newRow("4 transfer, part collected") << 4 << "Havale" << "1000" << "400"
                                                    << QStringList{taksit, "1000.0000", "400.0000", "1000.0000", "1100.0000", "Borçlu"}
                                                    << yok << QStringList{"1000.0000", "0.0000", "1000.0000", "GELİR"};
        QTest::newRow("4 cheque") << 4 << "Çek" << "1000" << "400"
                                  << QStringList{taksit, "1000.0000", "400.0000", "1000.0000", "1100.0000", "Borçlu"} << yok << yok;
        // On open account nothing is collected, so alacak is 0 and the balance rises to 1500.
        QTest::newRow("4 open account") << 4 << "Açık Hesaptan" << "1000" << ""
                                        << QStringList{taksit, "1000.0000", "0.0000", "1000.0000", "1500.0000", "Borçlu"} << yok << yok;

        // Kind 5 credits 1000 like kind 2 but writes no cash row even with cash chosen; the
        // movement's kasaid is then 0.
        QTest::newRow("5 cash, no cash row") << 5 << "Nakit" << "1000" << ""
                                             << QStringList{cari, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı"}
                                             << yok << yok;
        QTest::newRow("5 transfer") << 5 << "Havale" << "1000" << ""
                                    << QStringList{cari, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı"} << yok
                                    << QStringList{"0.0000", "1000.0000", "-1000.0000", "GİDER"};
        QTest::newRow("5 cheque") << 5 << "Çek" << "1000" << ""
                                  << QStringList{cari, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı"} << yok << yok;
        QTest::newRow("5 open account") << 5 << "Açık Hesaptan" << "1000" << ""
                                        << QStringList{cari, "0.0000", "1000.0000", "1000.0000", "-500.0000", "Alacaklı"} << yok << yok;

        const QString tahsilat = QStringLiteral("TAHSİLAT");
        // "Tutar" stays as the form prefills it from the 300 installment, so 300 is credited: 500
        // − 300 = 200, still Borçlu.
        QTest::newRow("6 cash") << 6 << "Nakit" << "" << ""
                                << QStringList{tahsilat, "0.0000", "300.0000", "300.0000", "200.0000", "Borçlu"}
                                << QStringList{"300.0000", "GELİR"} << yok;
        QTest::newRow("6 transfer") << 6 << "Havale" << "" << ""
                                    << QStringList{tahsilat, "0.0000", "300.0000", "300.0000", "200.0000", "Borçlu"} << yok
                                    << QStringList{"300.0000", "0.0000", "300.0000", "GELİR"};
        QTest::newRow("6 cheque") << 6 << "Çek" << "" << ""
                                  << QStringList{tahsilat, "0.0000", "300.0000", "300.0000", "200.0000", "Borçlu"} << yok << yok;
        QTest::newRow("6 open account") << 6 << "Açık Hesaptan" << "" << ""
                                        << QStringList{tahsilat, "0.0000", "300.0000", "300.0000", "200.0000", "Borçlu"} << yok << yok;
    }

    void postsEachKind()
    {
        QFETCH(int, tip);
        QFETCH(QString, odeme);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QStringList, hareket);
        QFETCH(QStringList, kasa);
        QFETCH(QStringList, banka);

        // Only kind 6 needs a plan; it collects the first of three 300 installments.
        const int taksit = tip == 6 ? plan({300, 300, 300}).first() : 0;
        auto form = open(tip, taksit);
        fill(*form, odeme, a, b);
        // The apostrophe checks the description is stored as typed.
        retype(control<QLineEdit>(*form, "aciklamaEdit"), QStringLiteral("Ali'nin hesabı"));
        post(*form);
        // No message at all means the posting went through and the form closed.
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(!form->isVisible());

        // The new movement has the highest id; the seeded FATURA is the other of the two rows.
        const int id = scalar(QStringLiteral("select max(id) from carihareketler")).toInt();
        QCOMPARE(count(QStringLiteral("carihareketler")), 2);
        const QVariantMap h{{"id", id}};
        const auto m = rows(QStringLiteral("select islem, cari, aciklama, tarih, vadetarihi, odemesekli, evrakno, borc, alacak,"
                                           " toplam, bakiye, ba, kaydeden, kasaid, bankaid, kayittarihi, sonislemtarihi"
                                           " from carihareketler where id=%1").arg(id)).first();
        // Only islem is compared here; the amounts are compared as one block below.
        QCOMPARE(m.mid(0, 1), hareket.mid(0, 1));
        QCOMPARE(m[1].toInt(), cari_);
        QCOMPARE(m[2], QStringLiteral("Ali'nin hesabı"));
        QCOMPARE(m[3], today());
        QCOMPARE(m[4], today());
        QCOMPARE(m[5], odeme);
        // No document number is entered, and "-" is what gets stored.
        QCOMPARE(m[6], QStringLiteral("-"));
        QCOMPARE(m.mid(7, 5), hareket.mid(1, 5));
        QCOMPARE(m[12].toInt(), Kullanici);
        // kayittarihi is stored as dd.MM.yyyy hh:mm:ss text, so only its shape is checked;
        // sonislemtarihi must begin with today's ISO date.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(m[15]).hasMatch());
        QVERIFY(m[16].startsWith(today()));
        // The earlier movement's balance is written too, and the customer's last movement date.
        QCOMPARE(scalar(QStringLiteral("select bakiye from carihareketler where id<:id"), h).toString(), QStringLiteral("500.0000"));
        QCOMPARE(scalar(QStringLiteral("select date(sonislemtarihi) from cari")).toDate(), QDate::currentDate());

        // The cash row and its link; a cash payment without a row links 0.
        QCOMPARE(count(QStringLiteral("kasa")), kasa.isEmpty() ? 0 : 1);
        if (!kasa.isEmpty()) {
            // evrakno holds the movement id as text, tying the cash row to its movement alongside
            // the movement's kasaid.
            const auto k = rows(QStringLiteral("select id, kasa, aciklama, tutar, tarih, ggtur, evrakno, islem from kasa")).first();
            QCOMPARE(k[1].toInt(), kasa_);
            QCOMPARE(k[2], QStringLiteral("Ali Veli Nakit Hareket"));
            QCOMPARE(k[3], kasa[0]);
            QCOMPARE(k[4], today());
            QCOMPARE(k[5], QStringLiteral("Satış"));
            QCOMPARE(k[6], QString::number(id));
            QCOMPARE(k[7], kasa[1]);
            QCOMPARE(m[13], k[0]);
        } else {
            QCOMPARE(m[13], odeme == QLatin1String("Nakit") ? QStringLiteral("0") : QStringLiteral("NULL"));
        }

        QCOMPARE(count(QStringLiteral("bankahareketleri")), banka.isEmpty() ? 0 : 1);
        if (!banka.isEmpty()) {
            const auto r = rows(QStringLiteral("select id, bankaid, aciklama, borc, alacak, toplam, islemtarihi, islemsaati, ggtur,"
                                               " evrakno, islemturu from bankahareketleri")).first();
            QCOMPARE(r[1].toInt(), banka_);
            // The bank description joins the customer's name and surname with the payment kind and
            // " Ödemesi".
            QCOMPARE(r[2], QStringLiteral("Ali Veli ") + odeme + QStringLiteral(" Ödemesi"));
            QCOMPARE(r.mid(3, 3), banka.mid(0, 3));
            QCOMPARE(r[6], today());
            // islemsaati holds the clock time on the fixed date 30.12.1899; the row's text is
            // printed if the shape differs.
            QVERIFY2(QRegularExpression(QStringLiteral("^30\\.12\\.1899 \\d\\d:\\d\\d:\\d\\d$")).match(r[7]).hasMatch(), qPrintable(r[7]));
            QCOMPARE(r[8], QStringLiteral("Satış"));
            QCOMPARE(r[9], QString::number(id));
            QCOMPARE(r[10], banka[3]);
            QCOMPARE(m[14], r[0]);
        } else {
            QCOMPARE(m[14], QStringLiteral("NULL"));
        }

        // Only the installment sale makes a plan; the collection marks its installment paid.
        QCOMPARE(count(QStringLiteral("taksitler")), tip == 4 || tip == 6 ? 1 : 0);
        // For kind 6 the one plan counted is the one plan() set up, not a new one.
        if (tip == 4)
            QCOMPARE(count(QStringLiteral("taksithareketler")), 2);
        if (tip == 6)
            QCOMPARE(scalar(QStringLiteral("select odendi from taksithareketler where id=:id"), {{"id", taksit}}).toInt(), 1);
    }

    // The documented example, and the 60- and 90-day steps of "3 AYLIK" and "6 AYLIK".
    // A money box left with more decimals than kuruş shows the amount the movement books.
    void amountsShowWhatIsBooked_data()
    {
        QTest::addColumn<QString>("kutu");
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QString>("gosterilen");
        QTest::addColumn<QString>("sutun");
        QTest::addColumn<QString>("kayit");
        // Five decimals are cut to kuruş on leaving the box: 1000,12345 shows 1000,12 and books
        // 1000.1200.
        QTest::newRow("Tutar, five decimals") << "tutarEdit" << "1000,12345" << "1000,12" << "borc" << "1000.1200";
        // 999,995 rounds half up to 1000,00, carrying into the whole part.
        QTest::newRow("Tutar, half a kuruş carries") << "tutarEdit" << "999,995" << "1000,00" << "borc" << "1000.0000";
        QTest::newRow("Tahsil Edilen, half a kuruş") << "tahsilEdilenEdit" << "400,005" << "400,01" << "alacak" << "400.0100";
        // Two or fewer decimals stay exactly as typed.
        QTest::newRow("Tahsil Edilen, as typed") << "tahsilEdilenEdit" << "400,5" << "400,5" << "alacak" << "400.5000";
    }

    void amountsShowWhatIsBooked()
    {
        QFETCH(QString, kutu);
        QFETCH(QString, yazilan);
        QFETCH(QString, gosterilen);
        QFETCH(QString, sutun);
        QFETCH(QString, kayit);
        // Kind 1 with cash, so both amount boxes are enabled before the one under test is
        // overwritten.
        auto form = open(1, 0);
        fill(*form, QStringLiteral("Nakit"), QStringLiteral("1000"), QStringLiteral("400"));
        auto* box = control<QLineEdit>(*form, qPrintable(kutu));
        overwrite(box, yazilan);
        // The rounding is expected on leaving the box, before the press.
        leave(box);
        QCOMPARE(box->text(), gosterilen);
        post(*form);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(rows(QStringLiteral("select %1 from carihareketler where id=(select max(id) from carihareketler)").arg(sutun)),
                 (QList<QStringList>{{kayit}}));
    }

    void installmentPlan_data()
    {
        QTest::addColumn<QString>("periyot");
        QTest::addColumn<QString>("sayi");
        QTest::addColumn<QStringList>("tarihler");
        QTest::addColumn<QString>("tutar");
        // Posted on 2024-01-31 in a leap year; steps are fixed day counts, here 30, so the first
        // installment is 31.01 + 30 days = 2024-03-01.
        QTest::newRow("1 AYLIK") << "1 AYLIK" << "3" << QStringList{"2024-03-01", "2024-03-31", "2024-04-30"} << "300.0000";
        // 60-day steps: 2024-01-31 + 60 is 2024-03-31, then 2024-05-30 and 2024-07-29.
        QTest::newRow("3 AYLIK") << "3 AYLIK" << "3" << QStringList{"2024-03-31", "2024-05-30", "2024-07-29"} << "300.0000";
        QTest::newRow("6 AYLIK") << "6 AYLIK" << "3" << QStringList{"2024-04-30", "2024-07-29", "2024-10-27"} << "300.0000";
        QTest::newRow("7 GÜNLÜK") << "7 GÜNLÜK" << "3" << QStringList{"2024-02-07", "2024-02-14", "2024-02-21"} << "300.0000";
        QTest::newRow("15 GÜNLÜK") << "15 GÜNLÜK" << "3" << QStringList{"2024-02-15", "2024-03-01", "2024-03-16"} << "300.0000";
        // 365-day steps: 2024-01-31 + 365 lands on 2025-01-30 because 2024 has 366 days.
        QTest::newRow("1 YILLIK") << "1 YILLIK" << "3" << QStringList{"2025-01-30", "2026-01-30", "2027-01-30"} << "300.0000";
        // The 900 left after the down payment over 7 installments is 128.571428…, stored at four
        // decimals as 128.5714.
        QTest::newRow("not divisible") << "7 GÜNLÜK" << "7"
                                       << QStringList{"2024-02-07", "2024-02-14", "2024-02-21", "2024-02-28", "2024-03-06",
                                                      "2024-03-13", "2024-03-20"}
                                       << "128.5714";
    }

    void installmentPlan()
    {
        QFETCH(QString, periyot);
        QFETCH(QString, sayi);
        QFETCH(QStringList, tarihler);
        QFETCH(QString, tutar);
        auto form = open(4);
        // 1000 sold with 100 collected as down payment, leaving 900 to spread.
        fill(*form, QStringLiteral("Nakit"), QStringLiteral("1000"), QStringLiteral("100"));
        // Set after fill and before the count, so every installment date follows from 2024-01-31.
        control<QDateEdit>(*form, "tarihEdit")->setDate(QDate(2024, 1, 31));
        overwrite(control<QLineEdit>(*form, "taksitSayisiEdit"), sayi);
        QVERIFY(choose(control<QComboBox>(*form, "taksitPeriyoduCombo"), periyot));
        post(*form);
        QCOMPARE(shownTexts(), QStringList());

        const int hareket = scalar(QStringLiteral("select max(id) from carihareketler")).toInt();
        const auto p = rows(QStringLiteral("select id, cari, carihareketid, islemtarihi, toplamborc, taksittutari, pesinat,"
                                           " taksitsayisi, tahsilat, kalan from taksitler")).first();
        QCOMPARE(p[1].toInt(), cari_);
        QCOMPARE(p[2].toInt(), hareket);
        // From islemtarihi on: the date, 1000 in total, 900 = 1000 − 100 in installments, 100
        // down, the typed count, nothing collected yet and kalan 1000.
        QCOMPARE(p.mid(3), (QStringList{"2024-01-31", "1000.0000", "900.0000", "100.0000", sayi, "0.0000", "1000.0000"}));
        QCOMPARE(scalar(QStringLiteral("select tarih from carihareketler where id=:id"), {{"id", hareket}}).toDate(), QDate(2024, 1, 31));

        const auto taksitler = rows(QStringLiteral("select taksitid, tarih, aciklama, tutar, odendi from taksithareketler order by id"));
        QCOMPARE(taksitler.size(), tarihler.size());
        for (int k = 0; k < taksitler.size(); ++k)
            QCOMPARE(taksitler[k], (QStringList{p[0], tarihler[k], QStringLiteral("%1. Taksit").arg(k + 1), tutar, "0"}));
        // The cash row holds the down payment only.
        QCOMPARE(scalar(QStringLiteral("select tutar from kasa")).toString(), QStringLiteral("100.0000"));
    }

    // The collected installment is paid; what it differs by is spread over the plan's open ones.
    void installmentCollection_data()
    {
        QTest::addColumn<QList<int>>("tutarlar");
        QTest::addColumn<QList<bool>>("odendi");
        QTest::addColumn<int>("tahsil");   // index of the installment collected
        QTest::addColumn<QString>("a");
        QTest::addColumn<QStringList>("sonra");   // tutar:odendi of each installment afterwards
        // Collecting exactly the installment's amount changes none of the others.
        QTest::newRow("exact") << QList<int>{100, 100, 100} << QList<bool>{} << 0 << "100"
                               << QStringList{"100.0000:1", "100.0000:0", "100.0000:0"};
        // 50 short on the first of three 100s: the missing 50 goes to the two open ones, 25 each,
        // giving 125.
        QTest::newRow("partial") << QList<int>{100, 100, 100} << QList<bool>{} << 0 << "50"
                                 << QStringList{"50.0000:1", "125.0000:0", "125.0000:0"};
        // 150 on the second: the extra 50 is taken from the first and third, 25 each, leaving 75.
        QTest::newRow("overpaid") << QList<int>{100, 100, 100} << QList<bool>{} << 1 << "150"
                                  << QStringList{"75.0000:0", "150.0000:1", "75.0000:0"};
        // The last open installment collected at 40: no open one is left to take the other 60, so
        // it is simply paid at 40.
        QTest::newRow("last open, less") << QList<int>{100, 100, 100} << QList<bool>{true, true, false} << 2 << "40"
                                         << QStringList{"100.0000:1", "100.0000:1", "40.0000:1"};
        // 0,5 on the first of four 100s leaves 99.5 for three open ones, 33.1666… each, stored as
        // 133.1667.
        QTest::newRow("unrounded share") << QList<int>{100, 100, 100, 100} << QList<bool>{} << 0 << "0,5"
                                         << QStringList{"0.5000:1", "133.1667:0", "133.1667:0", "133.1667:0"};
    }

    void installmentCollection()
    {
        QFETCH(QList<int>, tutarlar);
        QFETCH(QList<bool>, odendi);
        QFETCH(int, tahsil);
        QFETCH(QString, a);
        QFETCH(QStringList, sonra);
        const QList<int> ids = plan(tutarlar, odendi);
        auto form = open(6, ids[tahsil]);
        // The box is prefilled with the installment's amount to the kuruş, e.g. "100,00".
        QCOMPARE(control<QLineEdit>(*form, "tutarEdit")->text(), QStringLiteral("%1,00").arg(tutarlar[tahsil]));
        overwrite(control<QLineEdit>(*form, "tutarEdit"), a);
        post(*form);
        QCOMPARE(shownTexts(), QStringList());
        QStringList got;
        for (const QStringList& r : rows(QStringLiteral("select tutar, odendi from taksithareketler order by id")))
            got << r.join(QLatin1Char(':'));
        QCOMPARE(got, sonra);
    }

    // A plan's share keeps four decimals: the box offers it as the tracker lists it, to the kuruş with
    // thousands points, and collecting it unchanged books that amount and pays the installment.
    void installmentOfferedAsMoney()
    {
        // Two installments created at 0 and then both set to the same four-decimal share.
        const QList<int> ids = plan({0, 0});
        db().exec(QStringLiteral("update taksithareketler set tutar=99269.5467"));
        auto form = open(6, ids[0]);
        // 99269.5467 is offered rounded to 99.269,55 with a thousands point.
        QCOMPARE(control<QLineEdit>(*form, "tutarEdit")->text(), QStringLiteral("99.269,55"));
        post(*form);
        QCOMPARE(shownTexts(), QStringList());
        // The unchanged offer books 99269.55, and the installment itself is rewritten to that
        // amount and marked paid.
        QCOMPARE(scalar(QStringLiteral("select alacak from carihareketler where id=(select max(id) from carihareketler)")).toString(),
                 QStringLiteral("99269.5500"));
        QCOMPARE(scalar(QStringLiteral("select concat(tutar, ':', odendi) from taksithareketler where id=:id"), {{"id", ids[0]}}).toString(),
                 QStringLiteral("99269.5500:1"));
    }

    // Leaving "Tutar" warns; the press refuses again; nothing is written and the form stays open.
    void collectionAboveWhatIsLeft()
    {
        const QList<int> ids = plan({100, 100, 100});
        auto form = open(6, ids[0]);
        // The form read 300 left on opening, the three unpaid installments of 100.
        QVERIFY(form->kalantaksit == Amount::fromUnits(300 * Amount::Scale));
        auto* tutar = control<QLineEdit>(*form, "tutarEdit");
        // 300,5 is half a lira over the 300 left.
        overwrite(tutar, QStringLiteral("300,5"));
        leave(tutar);
        QCOMPARE(shownTexts(), QStringList{limitMesaji(QStringLiteral("300"))});
        post(*form);
        // The press shows the same warning again, so two are now recorded.
        QCOMPARE(shownTexts(), (QStringList{limitMesaji(QStringLiteral("300")), limitMesaji(QStringLiteral("300"))}));
        QVERIFY(form->isVisible());
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(scalar(QStringLiteral("select sum(odendi) from taksithareketler")).toInt(), 0);

        // Up to what is left is taken.
        Dialogs::clearShown();
        // Exactly 300 equals the limit and is accepted.
        overwrite(tutar, QStringLiteral("300"));
        leave(tutar);
        post(*form);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(count(QStringLiteral("carihareketler")), 2);
    }

    // The limit read when the form opened may have shrunk since: the posting reads it again.
    void collectionLimitCheckedAgainAtPosting()
    {
        const QList<int> ids = plan({100, 100, 100});
        auto form = open(6, ids[0]);
        // Marked paid through the test's connection after opening, leaving only the 100 being
        // collected.
        db().exec(QStringLiteral("update taksithareketler set odendi=1 where id<>:id"), {{"id", ids[0]}});
        overwrite(control<QLineEdit>(*form, "tutarEdit"), QStringLiteral("150"));
        post(*form);
        // The warning names 100, the limit read at the press, not the 300 seen on opening.
        QCOMPARE(shownTexts(), QStringList{limitMesaji(QStringLiteral("100"))});
        QVERIFY(form->isVisible());
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        // The collected installment keeps its 100; nothing was spread.
        QCOMPARE(scalar(QStringLiteral("select tutar from taksithareketler where id=:id"), {{"id", ids[0]}}).toString(),
                 QStringLiteral("100.0000"));
    }

    // Collected meanwhile on another workstation: refused with its message, nothing written, form open.
    void collectionOfACollectedInstallment()
    {
        const QList<int> ids = plan({100, 100, 100});
        auto form = open(6, ids[0]);
        // Done after opening, so only the check at the press can catch it.
        db().exec(QStringLiteral("update taksithareketler set odendi=1 where id=:id"), {{"id", ids[0]}});
        post(*form);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Bu taksit daha önce tahsil edilmiştir.")});
        QVERIFY(form->isVisible());
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        // The 1 is the row this case marked, not one written by the form.
        QCOMPARE(scalar(QStringLiteral("select sum(odendi) from taksithareketler")).toInt(), 1);
    }

    void refusesInputBeforeWriting_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("kutu");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("mesaj");
        const QString tutar = QStringLiteral("\"Tutar\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).");
        const QString tahsil = QStringLiteral("\"Tahsil Edilen\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).");
        const QString sayi = QStringLiteral("\"Taksit Sayısı\" en az 1 olan bir tam sayı olmalıdır.");
        const QString sifir = QStringLiteral("\"Tutar\" alanına sıfırdan büyük bir tutar yazınız (örnek: 1.500,50).");
        QTest::newRow("empty amount") << 2 << "tutarEdit" << "" << tutar;
        // Zero parses as an amount but is refused with its own message.
        QTest::newRow("zero amount") << 2 << "tutarEdit" << "0" << sifir;
        // With kind 1's collected part filled, "0,00" for the amount is still zero and refused.
        QTest::newRow("zero amount, with collected part") << 1 << "tutarEdit" << "0,00" << sifir;
        QTest::newRow("two commas") << 1 << "tutarEdit" << "1,2,3" << tutar;
        QTest::newRow("empty collected part") << 4 << "tahsilEdilenEdit" << "" << tahsil;
        // Counts of 0, empty or with a fraction are all refused for the installment sale.
        QTest::newRow("no installments") << 4 << "taksitSayisiEdit" << "0" << sayi;
        QTest::newRow("empty installment count") << 4 << "taksitSayisiEdit" << "" << sayi;
        QTest::newRow("part installment") << 4 << "taksitSayisiEdit" << "2,5" << sayi;
        // Beyond the column: refused naming the box, not stored cut.
        const QString aralik = QStringLiteral("alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz.");
        QTest::newRow("amount beyond its column") << 2 << "tutarEdit" << "100000000000" << "\"Tutar\" " + aralik;
        QTest::newRow("collected part beyond its column") << 1 << "tahsilEdilenEdit" << "100000000000" << "\"Tahsil Edilen\" " + aralik;
        // 256 characters, one over the limit the message names.
        QTest::newRow("description longer than its column") << 3 << "aciklamaEdit" << QString(256, QLatin1Char('a'))
                                                             << "\"Açıklama\" alanı en fazla 255 karakter olabilir.";
    }

    void refusesInputBeforeWriting()
    {
        QFETCH(int, tip);
        QFETCH(QString, kutu);
        QFETCH(QString, metin);
        QFETCH(QString, mesaj);
        auto form = open(tip);
        // Every other box is first filled validly, so the one box overwritten next is the only
        // cause of refusal.
        fill(*form, QStringLiteral("Nakit"), QStringLiteral("1000"), QStringLiteral("100"));
        overwrite(control<QLineEdit>(*form, qPrintable(kutu)), metin);
        post(*form);
        QCOMPARE(shownTexts(), QStringList{mesaj});
        QVERIFY(form->isVisible());
        // Only the seeded movement remains, and neither a cash row nor a plan was written.
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("kasa")), 0);
        QCOMPARE(count(QStringLiteral("taksitler")), 0);
    }

    void missingBoxOrBank_data()
    {
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("tablo");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("cash") << "Nakit" << "kasalar" << "Lütfen Kasa Kaydı Yapınız";
        QTest::newRow("card") << "Kredi Kartı" << "bankalar" << "Lütfen Banka Kaydı Yapınız";
    }

    void missingBoxOrBank()
    {
        QFETCH(QString, odeme);
        QFETCH(QString, tablo);
        QFETCH(QString, mesaj);
        // Emptied before opening, so the form's list is empty from the start.
        db().exec(QStringLiteral("truncate table ") + tablo);
        auto form = open(2);
        fill(*form, odeme, QStringLiteral("1000"), QString());
        post(*form);
        QCOMPARE(shownTexts(), QStringList{mesaj});
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
    }

    // "KASA EKLE" opens the cash form; the list gets the new box only when the kind is chosen again.
    void addingABox()
    {
        auto form = open(2);
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Nakit")));
        QString opened;
        // Answers the modal dialog in place of a user: records its object name, adds a third box
        // while it is open, then accepts.
        Dialogs::setModalHandler([&](QDialog& d) {
            opened = d.objectName();
            db().exec(QStringLiteral("insert into kasalar (kasaadi) values ('Yeni Kasa')"));
            return int(QDialog::Accepted);
        });
        control<QPushButton>(*form, "kasaEkleButton")->click();
        QCOMPARE(opened, QStringLiteral("Tkasaform"));
        // Still two after the dialog closes: the list is not reloaded on return.
        QCOMPARE(control<QComboBox>(*form, "kasaCombo")->count(), 2);
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Çek")));
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Nakit")));
        // Choosing another kind and cash again reloads the list with the new box.
        QCOMPARE(control<QComboBox>(*form, "kasaCombo")->count(), 3);

        // The same handler answers the bank dialog; only its name is checked, not the box it adds
        // again.
        control<QPushButton>(*form, "bankaEkleButton")->click();
        QCOMPARE(opened, QStringLiteral("Tbankalarform"));
    }

    // A posting broken at any step leaves no row of it behind, shows the server's message and keeps
    // the form as it was; once the fault is gone, pressing again posts it once.
    void failureMidwayLeavesNothing_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("odeme");
        QTest::addColumn<QString>("bozan");
        QTest::addColumn<QString>("onaran");
        QTest::addColumn<QString>("sunucu");
        // Each row pairs a script that breaks one write with the script that undoes it, and the
        // text the server's error must carry.
        QTest::newRow("cash row") << 2 << "Nakit"
                                  << "create trigger ariza before insert on kasa for each row"
                                     " signal sqlstate '45000' set message_text='kasa kilitli';"
                                  << "drop trigger ariza;" << "kasa kilitli";
        QTest::newRow("installments") << 4 << "Nakit"
                                      << "create trigger ariza before insert on taksithareketler for each row"
                                         " signal sqlstate '45000' set message_text='taksit yazilamadi';"
                                      << "drop trigger ariza;" << "taksit yazilamadi";
        QTest::newRow("bank row") << 1 << "Havale"
                                  << "create trigger ariza before insert on bankahareketleri for each row"
                                     " signal sqlstate '45000' set message_text='banka kilitli';"
                                  << "drop trigger ariza;" << "banka kilitli";
        // Dropping kasaid breaks the write that links the movement to its cash row; the repair
        // puts the column back after ba.
        QTest::newRow("link column gone") << 4 << "Nakit" << "alter table carihareketler drop column kasaid;"
                                          << "alter table carihareketler add column kasaid int(11) default null after ba;"
                                          << "kasaid";
        // A before-update trigger on cari fails the step that updates the customer, which
        // postsEachKind shows sets sonislemtarihi.
        QTest::newRow("running balance") << 4 << "Havale"
                                         << "create trigger ariza before update on cari for each row"
                                            " signal sqlstate '45000' set message_text='bakiye yazilamadi';"
                                         << "drop trigger ariza;" << "bakiye yazilamadi";
    }

    void failureMidwayLeavesNothing()
    {
        QFETCH(int, tip);
        QFETCH(QString, odeme);
        QFETCH(QString, bozan);
        QFETCH(QString, onaran);
        QFETCH(QString, sunucu);
        auto form = open(tip);
        fill(*form, odeme, QStringLiteral("1000"), QStringLiteral("100"));
        // The fault goes in after filling and comes out right after the press, so the second press
        // meets a working server.
        fault(bozan);
        post(*form);
        fault(onaran);

        const QList<Dialogs::Shown> shown = Dialogs::shown();
        // The server's error comes first under the caption "Hata", then the general failure
        // message.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].text.contains(sunucu), qPrintable(shown[0].text));
        QCOMPARE(shown[0].caption, QStringLiteral("Hata"));
        QCOMPARE(shown[1].text, IslemHatasi);
        QVERIFY(form->isVisible());
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        for (const char* t : {"kasa", "bankahareketleri", "taksitler", "taksithareketler"})
            QCOMPARE(count(QString::fromLatin1(t)), 0);
        // The seeded movement's balance is still NULL, so the running balance written over earlier
        // rows was taken back too.
        QVERIFY(scalar(QStringLiteral("select bakiye from carihareketler")).isNull());
        // The inputs are kept for another try.
        QCOMPARE(control<QLineEdit>(*form, "tutarEdit")->text(), QStringLiteral("1000"));
        QCOMPARE(control<QComboBox>(*form, "odemeSekliCombo")->currentText(), odeme);

        Dialogs::clearShown();
        post(*form);
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(!form->isVisible());
        QCOMPARE(count(QStringLiteral("carihareketler")), 2);
        // Exactly one money row: cash for Nakit, bank for Havale.
        QCOMPARE(count(QStringLiteral("kasa")) + count(QStringLiteral("bankahareketleri")), 1);
        QCOMPARE(count(QStringLiteral("taksitler")), tip == 4 ? 1 : 0);
        QCOMPARE(count(QStringLiteral("taksithareketler")), tip == 4 ? 2 : 0);
        // The form is already closed by the successful press.
        post(*form);   // a press that comes late writes nothing more
        QCOMPARE(count(QStringLiteral("carihareketler")), 2);
    }

    // The connection dropped by the server in the middle of a posting: the server takes back what the
    // posting had written, and the form says so and stays.
    void connectionDroppedMidway()
    {
        // select connection_id() run through dm->islemquery gives the server session id that the
        // kill below targets.
        Dataset& q = dm->islemquery;
        q.close();
        q.setSql(QStringLiteral("select connection_id()"));
        q.open();
        const QString connection = q.field(q.fieldNames().first()).asString();
        q.close();
        // Each cash insert then sleeps 5 seconds, holding the posting inside that write.
        fault(QStringLiteral("create trigger yavas before insert on kasa for each row set @bekle = sleep(5);"));
        auto form = open(2);
        fill(*form, QStringLiteral("Nakit"), QStringLiteral("1000"), QString());

        // Another session ends this one while the cash row is being written.
        QProcess killer;
        // The mariadb client runs as a separate process with --no-defaults keeping local option
        // files out; its 1-second wait lets the press reach the slowed insert before the kill.
        killer.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=tcp"), QStringLiteral("--host=") + TestServer::host(),
                      QStringLiteral("--port=") + QString::number(TestServer::port()), QStringLiteral("--user=root"),
                      QStringLiteral("-e"), QStringLiteral("do sleep(1); kill %1;").arg(connection)});
        QVERIFY(killer.waitForStarted());
        post(*form);
        // Up to 20 seconds for the client; exit code 0 means its statements ran without error.
        QVERIFY(killer.waitForFinished(20000));
        QCOMPARE(killer.exitCode(), 0);
        fault(QStringLiteral("drop trigger yavas;"));

        QCOMPARE(shownTexts().size(), 2);
        QCOMPARE(shownTexts().last(), IslemHatasi);
        QVERIFY(form->isVisible());
        // Nothing of the posting survives the ended session: no movement beyond the seeded one and
        // no cash row.
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("kasa")), 0);

        QString error;
        QVERIFY2(dm->connectMysql(&error), qPrintable(error));   // for the cases after this one
    }

    // The customer locked at another workstation through both tries of the posting (its lock wait runs
    // out at once here): the cashier reads in Turkish that nothing was kept, the form stays as filled,
    // and a press once the other workstation is done posts.
    void aCustomerHeldElsewhereIsToldInTurkish()
    {
        // Set on the session of dm->connection() only, and put back to default right after the
        // second press.
        QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=0"));
        // The "kilit" connection's open transaction holds the customer row through select … for
        // update until its rollback.
        QSqlDatabase other = db().connect(QStringLiteral("kilit"));
        QVERIFY(other.transaction());
        QSqlQuery(other).exec(QStringLiteral("select id from cari where id=%1 for update").arg(cari_));
        auto form = open(2);
        fill(*form, QStringLiteral("Nakit"), QStringLiteral("1000"), QString());
        post(*form);
        QCOMPARE(shownTexts(), (QStringList{QStringLiteral("Aynı kayıtlar başka bir iş istasyonunda değiştirilirken işlem tamamlanamadı; "
                                                           "işlemin tamamı geri alındı. Lütfen yeniden deneyiniz."),
                                            IslemHatasi}));
        QVERIFY(form->isVisible());
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("kasa")), 0);

        // Rolling back releases the row lock, so the next press goes through.
        other.rollback();
        Dialogs::clearShown();
        post(*form);
        QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=default"));
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(count(QStringLiteral("carihareketler")), 2);
        QCOMPARE(count(QStringLiteral("kasa")), 1);
    }

    void escCloses()
    {
        auto form = open(1);
        // Escape is sent to a line edit inside the form; the dialog then closes as rejected.
        QTest::keyClick(control<QLineEdit>(*form, "aciklamaEdit"), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Rejected));
    }

    // Letters typed into the untouched "Tutar" are dropped and leave its "0": refused, not a 0,00 movement.
    void lettersTypedAsAmountAreRefused()
    {
        auto form = open(2);
        // Cash is chosen with both amount arguments empty, so fill writes no box.
        fill(*form, QStringLiteral("Nakit"), QString(), QString());
        auto* tutar = control<QLineEdit>(*form, "tutarEdit");
        // Typed key by key, so the box's own filter sees each letter.
        typeText(tutar, QStringLiteral("abc"));
        QCOMPARE(tutar->text(), QStringLiteral("0"));
        post(*form);
        QCOMPARE(shownTexts(), QStringList{"\"Tutar\" alanına sıfırdan büyük bir tutar yazınız (örnek: 1.500,50)."});
        QVERIFY(form->isVisible());
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(count(QStringLiteral("kasa")), 0);
    }

    void amountBoxesTakeDigitsAndCommaOnly()
    {
        // Kind 4 has all three boxes.
        auto form = open(4);
        for (const char* name : {"tutarEdit", "tahsilEdilenEdit", "taksitSayisiEdit"}) {
            auto* box = control<QLineEdit>(*form, name);
            // Enabled and cleared first because "Tahsil Edilen" starts disabled on open account
            // and the boxes start with text.
            box->setEnabled(true);
            box->clear();
            typeText(box, QStringLiteral("1a2.,5-"));
            // Letters, the point and the minus are dropped; digits and the comma stay, even in the
            // installment count box.
            QCOMPARE(box->text(), QStringLiteral("12,5"));
        }
    }
};

// QTEST_MAIN creates the application object and runs the cases; the .moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(CariIslemFormTest)
#include "tst_cariislemform.moc"
