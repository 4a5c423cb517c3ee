#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "postings/postingretry.h"
#include "sales/earsivfile.h"
#include "sales/satisform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace FormDriver;

namespace {
const int Kullanici = 7;
const QString Null = QStringLiteral("NULL");
}

// Stands in for the invoice list, with the fields its opener sets.
class FaturaListesi : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int faturaid MEMBER faturaid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
public:
    using QDialog::QDialog;
    int faturaid = 0;
    int faturatur = -1;
};

// The sales screen on the test server: a draft per customer and kind, typed stock codes, the totals
// and the VAT breakdown, the confirmation page and a confirmation broken midway.
class SatisFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    std::unique_ptr<Tanaekranform> ana_;
    int cari_ = 0, stok_ = 0;

    TestDb& db() { return fx_->db(); }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    std::unique_ptr<Tsatisform> open(int tur, int cari)
    {
        auto form = std::make_unique<Tsatisform>();
        form->setProperty("cariid", cari);
        form->setProperty("faturatur", tur);
        form->show();
        return form;
    }

    QList<QStringList> rows(const QString& sql)
    {
        QList<QStringList> out;
        QSqlQuery q(db().connect(QStringLiteral("rows")));
        if (!q.exec(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.isNull(i) ? Null : q.value(i).toString());
            out << row;
        }
        return out;
    }

    // The product line editor stands in as a user who adds one line of this stock code, rate and amounts.
    void lineEditorAdds(const QString& kod, const QString& kdv, const QString& kdvtutari, const QString& aratoplam)
    {
        Dialogs::setModalHandler([=, this](QDialog& d) {
            if (d.objectName() != QLatin1String("Turunform"))
                return int(QDialog::Rejected);
            db().exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, temelmiktar, sadet, kdv,"
                                     " kdvtutari, aratoplam) values (:f, :k, 'Satır', :a, 1, 'ADET', 1, 1, :kdv, :kt, :a)"),
                      {{"f", d.property("faturaid")}, {"k", kod}, {"kdv", kdv}, {"kt", kdvtutari}, {"a", aratoplam}});
            return int(QDialog::Accepted);
        });
    }

    // A line typed into the grid: the stock code and the quantity, with the rate and price the line
    // rule needs.
    void typeCode(const QString& kod, const QString& miktar)
    {
        Dataset& satis = dm->satisquery;
        satis.insert();
        satis.setValue(QStringLiteral("stok_kodu"), kod);
        satis.setValue(QStringLiteral("miktar"), miktar.isEmpty() ? QVariant() : QVariant(miktar));   // an empty cell is Null
        satis.setValue(QStringLiteral("kdv"), QStringLiteral("18"));
        satis.setValue(QStringLiteral("fiyat"), QStringLiteral("0"));
        satis.post();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The seller's details the e-Arşiv file needs, all given or with the title and tax number left empty.
    void sellerDetails(bool complete)
    {
        db().exec(QStringLiteral("update ayarlar set firmaunvani=:u, vergidairesi='Kadıköy', vergino=:v, adres='Moda Cad. 1',"
                                 " ilce='Kadıköy', il='İstanbul'"),
                  {{"u", complete ? QVariant(QStringLiteral("Öz Ticaret")) : QVariant()},
                   {"v", complete ? QStringLiteral("1234567890") : QString()}});
    }

    QString label(const Tsatisform& form, const char* name) { return control<QLabel>(form, name)->text(); }
    void fault(const QString& sql) { QVERIFY(TestServer::runClient(db().name(), sql.toUtf8())); }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("satis"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        ana_ = std::make_unique<Tanaekranform>();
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
        for (const char* t : {"cari", "carihareketler", "caribakiye", "kasa", "kasalar", "bankalar", "bankahareketleri", "fatura", "faturadetay",
                              "stokkartlar", "stokfiyatlar", "stokhareketleri", "urunhizmettakip"})
            db().exec(QStringLiteral("truncate table ") + QString::fromLatin1(t));
        db().exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, cari_soyadi, firma_adi) values ('C1', 'Ali', 'Veli', 'Veli Ticaret'),"
                                 " ('C2', 'Ayşe', 'Kaya', '')"));
        cari_ = 1;
        db().exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez Kasa'), ('Şube Kasası')"));
        db().exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, birim, kdvorani, kdvdurum, grubu, adet) values"
                                 " ('S-1', 'Vida', 'ADET', '18', 'HARİÇ', 'HIRDAVAT', 20), ('S-2', '', 'ADET', '18', 'DAHİL', '', 20)"));
        stok_ = 1;
        db().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (1, 'Alış', 60, 1), (1, 'Satış', 100, 2),"
                                 " (2, 'Satış', 100, 2)"));
    }

    void cleanup()
    {
        Dialogs::setModalHandler({});
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
        QVERIFY(Dialogs::takeShownInTransaction().isEmpty());
    }

    // Opening never makes a draft; the first F4 makes the customer's draft of that kind, and further
    // lines go on the same one.
    void draftPerKind_data()
    {
        QTest::addColumn<int>("tur");
        QTest::addColumn<QString>("baslik");
        QTest::newRow("sales invoice") << 1 << "Satış Faturası";
        QTest::newRow("purchase invoice") << 2 << "Alış Faturası";
        QTest::newRow("delivery note") << 3 << "İrsaliye";
    }
    void draftPerKind()
    {
        QFETCH(int, tur);
        QFETCH(QString, baslik);
        // An open draft of another kind and a confirmed one of this kind are not this draft.
        db().exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, kapat) values (1, :o, 1), (1, :t, 0)"),
                  {{"o", tur == 1 ? QStringLiteral("İrsaliye") : QStringLiteral("Satış Faturası")}, {"t", baslik}});
        auto form = open(tur, cari_);
        QCOMPARE(label(*form, "turLabel"), baslik);
        QCOMPARE(control<QLineEdit>(*form, "cariAdiEdit")->text(), QStringLiteral("Ali"));
        QCOMPARE(control<QLineEdit>(*form, "cariKoduEdit")->text(), QStringLiteral("C1"));
        QCOMPARE(count(QStringLiteral("fatura")), 2);
        QVERIFY(!control<QPushButton>(*form, "kaydetButton")->isEnabled());
        QVERIFY(control<QPushButton>(*form, "ekleButton")->isEnabled());

        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("18"), QStringLiteral("100"));
        QTest::keyClick(control<QLineEdit>(*form, "cariAdiEdit"), Qt::Key_F4);
        QTest::keyClick(control<QLineEdit>(*form, "cariAdiEdit"), Qt::Key_F4);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(rows(QStringLiteral("select cari_id, fatura_turu, faturatarihi, sevktarihi, aciklama, parabirimi, aratoplam, kdv,"
                                     " geneltoplam, odemesekli, kapat from fatura where id > 2")),
                 (QList<QStringList>{{"1", baslik, today, today, "", "TL", "0.00", "0.0000", "0.0000", "", "1"}}));
        QCOMPARE(count(QStringLiteral("faturadetay")), 2);
        QCOMPARE(dm->satisquery.recordCount(), 2);
        QCOMPARE(label(*form, "genelToplamLabel"), QStringLiteral("236,00"));
        QVERIFY(control<QPushButton>(*form, "kaydetButton")->isEnabled());

        // Opened again, the screen finds the same draft.
        form.reset();
        form = open(tur, cari_);
        QCOMPARE(form->taslakId(), 3);
        QCOMPARE(label(*form, "araToplamLabel"), QStringLiteral("200,00"));
    }

    // Without a customer the screen opens on its customer page; the chosen customer gets the draft.
    void customerPageChoosesTheCustomer()
    {
        auto form = open(1, 0);
        QCOMPARE(control<QTabWidget>(*form, "sayfalar")->currentWidget()->objectName(), QStringLiteral("cariSayfasi"));
        QVERIFY(!control<QPushButton>(*form, "ekleButton")->isEnabled());
        retype(control<QLineEdit>(*form, "araAdiEdit"), QStringLiteral("Ayş'e"));
        QCOMPARE(dm->cariquery.recordCount(), 0);
        control<QPushButton>(*form, "cariOnaylaButton")->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Lütfen Bir Cari Seçiniz")});
        retype(control<QLineEdit>(*form, "araAdiEdit"), QStringLiteral("Ayş"));
        QCOMPARE(dm->cariquery.recordCount(), 1);
        control<QPushButton>(*form, "cariOnaylaButton")->click();
        QCOMPARE(control<QTabWidget>(*form, "sayfalar")->currentWidget()->objectName(), QStringLiteral("satisSayfasi"));
        QCOMPARE(control<QLineEdit>(*form, "cariSoyadiEdit")->text(), QStringLiteral("Kaya"));
        QVERIFY(control<QPushButton>(*form, "ekleButton")->isEnabled());
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("10"));
        control<QPushButton>(*form, "ekleButton")->click();
        QCOMPARE(scalar(QStringLiteral("select cari_id from fatura")).toInt(), 2);
    }

    // A typed code becomes a line of the stock at its sales price; typed again it adds to that line,
    // with the base quantity the stock moves by. The typed rows do not stay behind.
    void typedCodeTwice()
    {
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("10"));
        control<QPushButton>(*form, "ekleButton")->click();
        typeCode(QStringLiteral("S-1"), QStringLiteral("2"));
        const QString sql = QStringLiteral("select urun_adi, urun_kodu, fiyat, miktar, sadet, temelmiktar, birim, kdv, kdvdh, uruntur, uhdet,"
                                           " kdvtutari, aratoplam from faturadetay where stok_kodu='S-1'");
        QCOMPARE(rows(sql), (QList<QStringList>{{"Vida", "", "100.0000", "2.000", "2.000", "1.000", "ADET", "18", "HARİÇ", "HIRDAVAT", "0",
                                                 "36.0000", "200.0000"}}));
        typeCode(QStringLiteral("S-1"), QStringLiteral("3"));
        QCOMPARE(rows(sql), (QList<QStringList>{{"Vida", "", "100.0000", "5.000", "5.000", "1.000", "ADET", "18", "HARİÇ", "HIRDAVAT", "0",
                                                 "90.0000", "500.0000"}}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where fatura_id is null")).toInt(), 0);
        QCOMPARE(dm->satisquery.recordCount(), 2);
        QCOMPARE(label(*form, "genelToplamLabel"), QStringLiteral("600,00"));

        // A stock without a name makes one line and stops; VAT included comes out of the price.
        typeCode(QStringLiteral("S-2"), QString());
        QCOMPARE(rows(QStringLiteral("select urun_adi, miktar, kdvtutari, aratoplam from faturadetay where stok_kodu='S-2'")),
                 (QList<QStringList>{{"", "1.000", "15.2500", "84.7458"}}));
        QCOMPARE(count(QStringLiteral("faturadetay")), 3);

        typeCode(QStringLiteral("YOK"), QStringLiteral("1"));
        QCOMPARE(shownTexts().last(),
                 QStringLiteral("Bu ürüne ait stok kodu bulunamamıştır. Hızlı Satış Ekranında Stok için Stok Kodu Şarttır."));
        QCOMPARE(count(QStringLiteral("faturadetay")), 3);
    }

    // A typed code whose quantity takes the line past its amounts is refused as an edited line is.
    void typedCodeBeyondTheLineAmount()
    {
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("10"));
        control<QPushButton>(*form, "ekleButton")->click();
        typeCode(QStringLiteral("S-1"), QStringLiteral("12345"));
        QCOMPARE(shownTexts().last(), QStringLiteral("\"Miktarı\" ile satırın ara toplamı 1.234.500,00 olur; bir satırın ara toplamı en"
                                                     " çok 999.999,99 olabilir. Lütfen daha küçük bir miktar yazınız."));
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where stok_kodu='S-1' and fatura_id is not null")).toInt(), 0);
    }

    // The document held at another workstation through both tries of a typed code: the user reads in
    // Turkish that nothing was kept, and the code typed again once the other is done becomes the line.
    void typedCodeHeldElsewhereIsToldInTurkish()
    {
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("10"));
        control<QPushButton>(*form, "ekleButton")->click();
        const qint64 taslak = form->taslakId();
        // A lock held elsewhere fails the statement at once instead of after 50 seconds.
        QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=0"));
        const auto waitAgain = qScopeGuard([] { QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=default")); });
        QSqlDatabase other = db().connect(QStringLiteral("kilit"));
        QVERIFY(other.transaction());
        const auto release = qScopeGuard([&] { other.rollback(); });
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("select id from fatura where id=%1 for update").arg(taslak)));
        Dialogs::clearShown();
        typeCode(QStringLiteral("S-1"), QStringLiteral("2"));
        QCOMPARE(shownTexts(), QStringList{lockConflictMessage()});
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where fatura_id=:f"), {{"f", taslak}}).toInt(), 1);

        other.rollback();
        Dialogs::clearShown();
        typeCode(QStringLiteral("S-1"), QStringLiteral("2"));
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(rows(QStringLiteral("select miktar from faturadetay where fatura_id=%1 and stok_kodu='S-1'").arg(taslak)),
                 (QList<QStringList>{{"2.000"}}));
    }

    // A code a live card shares with a deleted one is the live card's, whichever was made first.
    void aTypedCodeTakesTheLiveCard_data()
    {
        QTest::addColumn<bool>("deletedFirst");
        QTest::newRow("live card first") << false;
        QTest::newRow("deleted card first") << true;
    }
    void aTypedCodeTakesTheLiveCard()
    {
        QFETCH(bool, deletedFirst);
        const auto card = [this](const QString& ad, int silindi, const QString& fiyat) {
            db().exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, birim, kdvorani, kdvdurum, silindi) values"
                                     " ('STK10', :ad, 'ADET', '0', 'HARİÇ', :s)"),
                      {{"ad", ad}, {"s", silindi}});
            db().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) select max(id), 'Satış', :f, 2 from stokkartlar"),
                      {{"f", fiyat}});
        };
        if (deletedFirst)
            card(QStringLiteral("Silinmiş kalem"), 1, QStringLiteral("55"));
        card(QStringLiteral("Kalem"), 0, QStringLiteral("10"));
        if (!deletedFirst)
            card(QStringLiteral("Silinmiş kalem"), 1, QStringLiteral("55"));
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("10"));
        control<QPushButton>(*form, "ekleButton")->click();
        typeCode(QStringLiteral("STK10"), QStringLiteral("3"));
        QCOMPARE(rows(QStringLiteral("select urun_adi, fiyat, miktar, aratoplam from faturadetay where stok_kodu='STK10'")),
                 (QList<QStringList>{{"Kalem", "10.0000", "3.000", "30.0000"}}));
    }

    // Down on the last line opens a row below it; the code, quantity, rate and price typed there post
    // when the user leaves the row and become the stock's line.
    void typedCodeInTheGrid()
    {
        auto form = open(1, cari_);
        QCOMPARE(label(*form, "araToplamLabel"), QStringLiteral("0,00"));   // a draft without lines, in Turkish form
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("10"));
        control<QPushButton>(*form, "ekleButton")->click();
        auto* grid = control<DataGrid>(*form, "satisGrid");
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(dm->satisquery.state(), Dataset::State::Insert);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->currentIndex().row(), 1);
        QAbstractItemModel* m = grid->model();
        QVERIFY(m->setData(m->index(1, 0), QStringLiteral("S-1")));   // "Stok Kodu"
        QVERIFY(m->setData(m->index(1, 2), QStringLiteral("0")));     // "Fiyatı"
        QVERIFY(m->setData(m->index(1, 3), QStringLiteral("2,5")));   // "Miktarı"
        QVERIFY(m->setData(m->index(1, 8), QStringLiteral("18")));    // "Kdv"
        QCOMPARE(m->data(m->index(1, 0)).toString(), QStringLiteral("S-1"));
        QVERIFY(grid->postPendingEdit());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(rows(QStringLiteral("select urun_adi, miktar, sadet, aratoplam from faturadetay where stok_kodu='S-1'")),
                 (QList<QStringList>{{"Vida", "2.500", "2.500", "250.0000"}}));
        QCOMPARE(count(QStringLiteral("faturadetay")), 2);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(label(*form, "araToplamLabel"), QStringLiteral("260,00"));
        // Quantities read as Turkish numbers, not as thousands.
        QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("2,5"));   // "Miktarı"
        QCOMPARE(m->data(m->index(0, 4)).toString(), QStringLiteral("2,5"));   // "S. ADET"
        QCOMPARE(m->data(m->index(0, 6)).toString(), QStringLiteral("0"));     // "İskonto"
    }

    // As a cashier types a line: only the code and the quantity. A card without a VAT rate makes a line
    // without VAT; a quantity in letters is refused naming the column and saying what to type.
    void typedCodeOfACardWithoutARate()
    {
        db().exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, birim, kdvorani, kdvdurum, adet) values"
                                 " ('S-9', 'Montaj', 'ADET', '', 'HARİÇ', 0)"));
        const int id = scalar(QStringLiteral("select max(id) from stokkartlar")).toInt();
        db().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (:s, 'Satış', 1250.5, 2)"), {{"s", id}});
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("10"));
        control<QPushButton>(*form, "ekleButton")->click();
        auto* grid = control<DataGrid>(*form, "satisGrid");
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Down);
        QAbstractItemModel* m = grid->model();
        QVERIFY(m->setData(m->index(1, 0), QStringLiteral("S-9")));   // "Stok Kodu"
        Dialogs::clearShown();
        QVERIFY(!m->setData(m->index(1, 3), QStringLiteral("abc")));  // "Miktarı"
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("\"Miktarı\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5).")});
        QVERIFY(m->setData(m->index(1, 3), QStringLiteral("2")));
        QVERIFY(grid->postPendingEdit());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(shownTexts().size(), 1);
        QCOMPARE(rows(QStringLiteral("select urun_adi, miktar, kdv, kdvtutari, aratoplam from faturadetay where stok_kodu='S-9'")),
                 (QList<QStringList>{{"Montaj", "2.000", "", "0.0000", "2501.0000"}}));
        QCOMPARE(label(*form, "araToplamLabel"), QStringLiteral("2.511,00"));
        // The line shows its amounts in Turkish money form.
        const int satir = m->data(m->index(0, 0)).toString() == QLatin1String("S-9") ? 0 : 1;
        QCOMPARE(m->data(m->index(satir, 2)).toString(), QStringLiteral("1.250,50"));    // "Fiyatı"
        QCOMPARE(m->data(m->index(satir, 10)).toString(), QStringLiteral("2.501,00"));   // "Ara Toplam"
    }

    // A quantity or price that takes the line past what its amounts hold is refused naming the cell the
    // user typed in, with what the line would come to and the limit in money form; nothing is stored,
    // the row keeps what was typed and saving it again refuses again.
    void lineAmountBeyondItsColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity") << 3 << "1234,5"
                                  << "\"Miktarı\" ile satırın ara toplamı 2.654.668,80 olur; bir satırın ara toplamı en çok 999.999,99"
                                     " olabilir. Lütfen daha küçük bir miktar yazınız.";
        QTest::newRow("negative quantity") << 3 << "-1234,5"
                                           << "\"Miktarı\" ile satırın ara toplamı -2.654.668,80 olur; bir satırın ara toplamı en az"
                                              " -999.999,99 olabilir. Lütfen sıfıra daha yakın bir miktar yazınız.";
        QTest::newRow("price") << 2 << "999.999,99"
                               << "\"Fiyatı\" ile satırın ara toplamı 1.999.999,98 olur; bir satırın ara toplamı en çok 999.999,99"
                                  " olabilir. Lütfen daha küçük bir fiyat yazınız.";
        QTest::newRow("discount") << 6 << "1000000"
                                  << "\"İskonto\" ile satırın KDV tutarı -7.740.665,86 olur; bir satırın KDV tutarı en az -999.999,99"
                                     " olabilir. Lütfen sıfıra daha yakın bir iskonto yazınız.";
    }
    void lineAmountBeyondItsColumn()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto form = open(1, cari_);
        Dialogs::setModalHandler([this](QDialog& d) {
            if (d.objectName() != QLatin1String("Turunform"))
                return int(QDialog::Rejected);
            db().exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, temelmiktar, sadet, kdv,"
                                     " kdvdh, kdvtutari, aratoplam) values (:f, 'S-1', 'Vida', 2150.40, 2, 'ADET', 1, 2, '18', 'HARİÇ',"
                                     " 774.14, 4300.80)"),
                      {{"f", d.property("faturaid")}});
            return int(QDialog::Accepted);
        });
        control<QPushButton>(*form, "ekleButton")->click();
        auto* grid = control<DataGrid>(*form, "satisGrid");
        QAbstractItemModel* m = grid->model();
        QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("2.150,40"));
        Dialogs::clearShown();
        QVERIFY(m->setData(m->index(0, column), typed));
        QVERIFY(!grid->postPendingEdit());
        QCOMPARE(shownTexts(), QStringList{message});
        QCOMPARE(dm->satisquery.state(), Dataset::State::Edit);
        QVERIFY(!grid->postPendingEdit());
        QCOMPARE(shownTexts(), (QStringList{message, message}));
        QCOMPARE(rows(QStringLiteral("select fiyat, miktar, aratoplam from faturadetay")),
                 (QList<QStringList>{{"2150.4000", "2.000", "4300.8000"}}));
        dm->satisquery.cancel();
    }

    // Two VAT rates write the breakdown; one rate leaves what was there. Withholding halves the VAT.
    void vatBreakdownAndWithholding()
    {
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("36"), QStringLiteral("200"));
        control<QPushButton>(*form, "ekleButton")->click();
        QVERIFY(scalar(QStringLiteral("select matrahlar from fatura")).isNull());
        lineEditorAdds(QStringLiteral(""), QStringLiteral("8"), QStringLiteral("8.5"), QStringLiteral("100"));
        db().exec(QStringLiteral("update fatura set tevkifat=50"));
        control<QPushButton>(*form, "ekleButton")->click();
        QCOMPARE(scalar(QStringLiteral("select matrahlar from fatura")).toString(), QStringLiteral("%8 KDV = 8,5 TL\n%18 KDV = 36 TL"));
        QCOMPARE(label(*form, "araToplamLabel"), QStringLiteral("300,00"));
        QCOMPARE(label(*form, "kdvLabel"), QStringLiteral("44,50"));
        QCOMPARE(label(*form, "tevkifEdilenLabel"), QStringLiteral("22,25"));
        QCOMPARE(label(*form, "beyanEdilenLabel"), QStringLiteral("22,25"));
        QCOMPARE(label(*form, "genelToplamLabel"), QStringLiteral("322,25"));
        QCOMPARE(label(*form, "yaziLabel"), QStringLiteral("Yalnız : ÜÇ YÜZ YİRMİ İKİ  TL  YİRMİ BEŞ  KR "));
    }

    // The page opens on the open account; a cash sale with a down payment posts, the list opener is
    // called and the screen closes.
    void confirmsInCash()
    {
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral("S-1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1000"));
        control<QPushButton>(*form, "ekleButton")->click();
        QTest::keyClick(control<QLineEdit>(*form, "cariAdiEdit"), Qt::Key_F2);
        QCOMPARE(control<QTabWidget>(*form, "sayfalar")->currentWidget()->objectName(), QStringLiteral("onaySayfasi"));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Açık Hesaptan Satışlarda Peşinat alınamaz")});
        QVERIFY(!control<QLineEdit>(*form, "pesinatEdit")->isEnabled());
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Nakit")));
        QVERIFY(control<QGroupBox>(*form, "kasaGroup")->isVisible());
        QVERIFY(choose(control<QComboBox>(*form, "kasaCombo"), QStringLiteral("Şube Kasası")));
        overwrite(control<QLineEdit>(*form, "pesinatEdit"), QStringLiteral("300"));
        leave(control<QLineEdit>(*form, "pesinatEdit"));
        QCOMPARE(control<QLineEdit>(*form, "kalanTutarEdit")->text(), QStringLiteral("700,00"));
        QCOMPARE(control<QComboBox>(*form, "kasaCombo")->currentText(), QStringLiteral("Şube Kasası"));

        QVariantMap listeye;
        FormRegistry::instance().add(QStringLiteral("Tfaturaform"), [](QWidget* p) { return new FaturaListesi(p); });
        Dialogs::setModalHandler([&](QDialog& d) {
            listeye = {{"faturaid", d.property("faturaid")}, {"faturatur", d.property("faturatur")}};
            return int(QDialog::Accepted);
        });
        Dialogs::clearShown();
        control<QPushButton>(*form, "onaylaButton")->click();
        FormRegistry::instance().remove(QStringLiteral("Tfaturaform"));
        QCOMPARE(listeye, (QVariantMap{{"faturaid", 1}, {"faturatur", 0}}));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Satış İşlemi Faturaya Dönüştürülmüştür. Faturalar Menüsünden Diğer İşlemleri Yapabilirsiniz.")});
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(rows(QStringLiteral("select borc, alacak, toplam, odemesekli from carihareketler")),
                 (QList<QStringList>{{"1000.0000", "300.0000", "700.0000", "Nakit"}}));
        QCOMPARE(rows(QStringLiteral("select kasa, tutar, islem from kasa")), (QList<QStringList>{{"2", "300.0000", "GELİR"}}));
        QCOMPARE(scalar(QStringLiteral("select adet from stokkartlar where id=1")).toDouble(), 19.0);
        QCOMPARE(scalar(QStringLiteral("select kapat from fatura")).toInt(), 0);
    }

    void downPaymentAsShown_data()
    {
        QTest::addColumn<QString>("pesinat");
        QTest::addColumn<QString>("gosterilen");   // the box once it is left
        QTest::addColumn<QString>("kalan");
        QTest::addColumn<QString>("yazilan");
        QTest::newRow("five decimals") << "10,12345" << "10,12" << "133,88" << "10.1200";
        QTest::newRow("half a kuruş, away from zero") << "10,125" << "10,13" << "133,87" << "10.1300";
        QTest::newRow("a fourth decimal does not carry") << "0,12499" << "0,12" << "143,88" << "0.1200";
        QTest::newRow("kuruş as typed") << "10,5" << "10,5" << "133,50" << "10.5000";
        QTest::newRow("zero with decimals stays a cash row") << "0,00" << "0,00" << "144,00" << "0.0000";
    }
    // A down payment typed with more decimals than kuruş is taken to the kuruş: the box shows it once
    // left, "Kalan" shows what stays owed, and the movement and the cash row book that amount.
    void downPaymentAsShown()
    {
        QFETCH(QString, pesinat);
        QFETCH(QString, gosterilen);
        QFETCH(QString, kalan);
        QFETCH(QString, yazilan);
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral("S-1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("144"));
        control<QPushButton>(*form, "ekleButton")->click();
        control<QPushButton>(*form, "kaydetButton")->click();
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Nakit")));
        overwrite(control<QLineEdit>(*form, "pesinatEdit"), pesinat);
        leave(control<QLineEdit>(*form, "pesinatEdit"));
        QCOMPARE(control<QLineEdit>(*form, "pesinatEdit")->text(), gosterilen);
        QCOMPARE(control<QLineEdit>(*form, "kalanTutarEdit")->text(), kalan);
        Dialogs::setModalHandler([](QDialog&) { return int(QDialog::Accepted); });   // the invoice list opened after
        control<QPushButton>(*form, "onaylaButton")->click();
        QCOMPARE(rows(QStringLiteral("select borc, alacak from carihareketler")), (QList<QStringList>{{"144.0000", yazilan}}));
        QCOMPARE(rows(QStringLiteral("select tutar from kasa")), (QList<QStringList>{{yazilan}}));
    }

    // Above 4900 the confirmation page warns about e-Arşiv when it opens and again whenever "Peşinat" is
    // left; 4900 itself does not.
    void eArsivWarning_data()
    {
        QTest::addColumn<QString>("toplam");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("onLeaving");
        const QString acik = QStringLiteral("Açık Hesaptan Satışlarda Peşinat alınamaz");
        const QString uyari = QStringLiteral("İşleminiz 5000 TL üzerindedir. 5000 TL ve üstü tüm satışlarınız E-Arşiv "
                                             "veya E-Fatura İle Kesmeniz gerekmektedir. ");
        QTest::newRow("4950") << "4950" << QStringList{uyari, acik} << QStringList{uyari};
        QTest::newRow("4900") << "4900" << QStringList{acik} << QStringList{};
    }
    void eArsivWarning()
    {
        QFETCH(QString, toplam);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, onLeaving);
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"), toplam);
        control<QPushButton>(*form, "ekleButton")->click();
        control<QPushButton>(*form, "kaydetButton")->click();
        QCOMPARE(shownTexts(), shown);
        QVERIFY(control<QCheckBox>(*form, "eArsivCheck")->isVisible());

        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Nakit")));
        Dialogs::clearShown();
        overwrite(control<QLineEdit>(*form, "pesinatEdit"), QStringLiteral("100"));
        leave(control<QLineEdit>(*form, "pesinatEdit"));
        QCOMPARE(shownTexts(), onLeaving);
    }

    // Every click of "E-Arşiv Fatura Olarak İşle", ticking or unticking, writes the open document's file in
    // the program folder; ticking first says it may take a while and makes the text afresh, unticking
    // writes the text already made, with its UUID and time.
    void eArsivCheckWritesTheFile()
    {
        sellerDetails(true);
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral("S-1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1000"));
        control<QPushButton>(*form, "ekleButton")->click();
        control<QPushButton>(*form, "kaydetButton")->click();
        const QString path = ProgramFolder::file(EArsivFile::fileName(form->taslakId()));
        const auto icerik = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QFile::remove(path);
        Dialogs::clearShown();
        auto* box = control<QCheckBox>(*form, "eArsivCheck");
        box->click();
        QVERIFY(box->isChecked());
        QCOMPARE(shownTexts(), QStringList{EArsivFile::PleaseWait});
        const QByteArray isaretlenince = icerik();
        QVERIFY(isaretlenince.contains("<cbc:UUID>"));
        QFile::remove(path);
        Dialogs::clearShown();
        QTest::qWait(1100);   // a text made again now would carry another issue time
        box->click();
        QVERIFY(!box->isChecked());
        QCOMPARE(icerik(), isaretlenince);
        QVERIFY(shownTexts().isEmpty());
        box->click();
        QVERIFY(icerik().contains("<cbc:UUID>"));
        QVERIFY(icerik() != isaretlenince);
        QCOMPARE(scalar(QStringLiteral("select kapat from fatura")).toInt(), 1);   // the file posts nothing
    }

    // A line whose rate no rule can read: the file is refused naming the line and what to type, nothing
    // is written and the box is unticked again.
    void eArsivRefusalUnticksTheBox()
    {
        sellerDetails(true);
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral("S-1"), QStringLiteral("on sekiz"), QStringLiteral("0"), QStringLiteral("1000"));
        control<QPushButton>(*form, "ekleButton")->click();
        control<QPushButton>(*form, "kaydetButton")->click();
        const QString path = ProgramFolder::file(EArsivFile::fileName(form->taslakId()));
        QFile::remove(path);
        Dialogs::clearShown();
        auto* box = control<QCheckBox>(*form, "eArsivCheck");
        box->click();
        QVERIFY(!box->isChecked());
        QCOMPARE(shownTexts(), (QStringList{EArsivFile::PleaseWait,
                                            QStringLiteral("E-Arşiv faturası yazılamadı: 1. satırın (\"Satır\") KDV oranı (\"on sekiz\") okunamadı. "
                                                           "\"KDV\" alanına KDV oranını tam sayı olarak yazınız (örnek: 20); KDV'siz satırda boş bırakınız.")}));
        QVERIFY(!QFile::exists(path));
    }

    // Company settings without the seller's details: the warning comes with the file, which is still written.
    void eArsivWarnsOfEmptyCompanyFields()
    {
        sellerDetails(false);
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral("S-1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1000"));
        control<QPushButton>(*form, "ekleButton")->click();
        control<QPushButton>(*form, "kaydetButton")->click();
        const QString path = ProgramFolder::file(EArsivFile::fileName(form->taslakId()));
        QFile::remove(path);
        Dialogs::clearShown();
        control<QCheckBox>(*form, "eArsivCheck")->click();
        QCOMPARE(shownTexts(), (QStringList{EArsivFile::PleaseWait, EArsivFile::CompanyFault}));
        QVERIFY(QFile::exists(path));
    }

    // A confirmation broken midway leaves the draft open and the user on the page; pressing again
    // once the fault is gone posts once.
    void brokenConfirmationStaysOnThePage()
    {
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral("S-1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1000"));
        control<QPushButton>(*form, "ekleButton")->click();
        control<QPushButton>(*form, "kaydetButton")->click();
        QVERIFY(choose(control<QComboBox>(*form, "odemeSekliCombo"), QStringLiteral("Nakit")));
        overwrite(control<QLineEdit>(*form, "pesinatEdit"), QStringLiteral("0,00"));
        fault(QStringLiteral("create trigger ariza before insert on stokhareketleri for each row signal sqlstate '45000' set message_text='ariza';"));
        Dialogs::clearShown();
        control<QPushButton>(*form, "onaylaButton")->click();
        fault(QStringLiteral("drop trigger ariza;"));
        QVERIFY(Dialogs::shown().last().text.contains(QStringLiteral("ariza")));
        QVERIFY(form->isVisible());
        QCOMPARE(control<QTabWidget>(*form, "sayfalar")->currentWidget()->objectName(), QStringLiteral("onaySayfasi"));
        QCOMPARE(count(QStringLiteral("carihareketler")), 0);
        QCOMPARE(count(QStringLiteral("kasa")), 0);
        QCOMPARE(scalar(QStringLiteral("select kapat from fatura")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("select adet from stokkartlar where id=1")).toDouble(), 20.0);

        control<QPushButton>(*form, "onaylaButton")->click();
        QCOMPARE(count(QStringLiteral("carihareketler")), 1);
        QCOMPARE(rows(QStringLiteral("select tutar from kasa")), (QList<QStringList>{{"0.0000"}}));
        QCOMPARE(count(QStringLiteral("stokhareketleri")), 1);
        QCOMPARE(scalar(QStringLiteral("select kapat from fatura")).toInt(), 0);
    }

    // Deleting the last line shows zero totals and turns F2 and F5 off.
    void deletingTheLastLine()
    {
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("18"), QStringLiteral("100"));
        control<QPushButton>(*form, "ekleButton")->click();
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::keyClick(control<QLineEdit>(*form, "cariAdiEdit"), Qt::Key_F5);
        QCOMPARE(shownTexts(), (QStringList{QStringLiteral("Bu Kaydı Silmek İstediğinize Emin Misiniz? "), QStringLiteral("Kayıt Başarıyla Silindi.")}));
        QCOMPARE(count(QStringLiteral("faturadetay")), 0);
        QCOMPARE(label(*form, "genelToplamLabel"), QStringLiteral("0,00"));
        QVERIFY(!control<QPushButton>(*form, "kaydetButton")->isEnabled());
        QVERIFY(!control<QPushButton>(*form, "silButton")->isEnabled());
        QTest::keyClick(control<QLineEdit>(*form, "cariAdiEdit"), Qt::Key_F2);   // disabled: nothing
        QCOMPARE(control<QTabWidget>(*form, "sayfalar")->currentWidget()->objectName(), QStringLiteral("satisSayfasi"));
    }

    // Ctrl+Del asks once and deletes every line of the draft, and only of the draft; Esc closes and
    // leaves the draft open.
    void ctrlDelDeletesAllLines()
    {
        db().exec(QStringLiteral("insert into faturadetay (fatura_id, urun_adi) values (99, 'Başkasının')"));
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("18"), QStringLiteral("100"));
        control<QPushButton>(*form, "ekleButton")->click();
        control<QPushButton>(*form, "ekleButton")->click();
        QCOMPARE(dm->satisquery.recordCount(), 2);
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::keyClick(control<QLineEdit>(*form, "aciklamaEdit"), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(rows(QStringLiteral("select fatura_id, urun_adi from faturadetay")), (QList<QStringList>{{"99", "Başkasının"}}));
        QVERIFY(!control<QPushButton>(*form, "silButton")->isEnabled());
        QTest::keyClick(control<QLineEdit>(*form, "aciklamaEdit"), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(scalar(QStringLiteral("select kapat from fatura")).toInt(), 1);
    }

    // Header texts with quotes are written as typed.
    void headerTextsAreBound()
    {
        auto form = open(1, cari_);
        lineEditorAdds(QStringLiteral(""), QStringLiteral("18"), QStringLiteral("18"), QStringLiteral("100"));
        control<QPushButton>(*form, "ekleButton")->click();
        auto* aciklama = control<QLineEdit>(*form, "aciklamaEdit");
        retype(aciklama, QStringLiteral("Ali'nin \"özel\" işi"));
        emit aciklama->editingFinished();
        QCOMPARE(scalar(QStringLiteral("select aciklama from fatura")).toString(), QStringLiteral("Ali'nin \"özel\" işi"));
        auto* soyad = control<QLineEdit>(*form, "cariSoyadiEdit");
        retype(soyad, QStringLiteral("O'Brien"));
        emit soyad->editingFinished();
        QCOMPARE(scalar(QStringLiteral("select cari_soyadi from cari where id=1")).toString(), QStringLiteral("O'Brien"));
    }
};

QTEST_MAIN(SatisFormTest)
#include "tst_satisform.moc"
