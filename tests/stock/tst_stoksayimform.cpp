/*
 * Drives the stock count screen TStoksayimform against a real database through StokOrtami.
 * Barcodes are scanned the way a reader does, and each test reads back both the stoksayim rows and
 * the grid the form shows. init empties the data before every test and builds three cards (a_, b_,
 * c_), so each test starts from the same stock. initTestCase prepares the environment once and
 * gives a Tanaekranform the user id that the expected kulid and kaydeden values carry. Answers to
 * dialogs are queued with answerNext before the click that asks, and cleanup fails any test that
 * leaves a question unanswered.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "stock/stoksayimform.h"
#include "tests/support/stokortami.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
using Rows = QList<QStringList>;
// User id handed to the main screen; every count row and movement the form writes is expected to
// carry it, and Kullanici + 1 stands for another user.
const int Kullanici = 5;
}

// The environment and the main screen live for the whole run, while each test opens its own form
// through ac and the stock is rebuilt by init.
class StoksayimformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    // Kept alive for the whole run and given Kullanici in initTestCase, so the rows the form
    // writes can be compared with that id.
    std::unique_ptr<Tanaekranform> ana_;
    StokOrtami& o() { return *ortam_; }
    // Ids of the three cards built in init, refreshed before each test.
    int a_ = 0, b_ = 0, c_ = 0;

    // Each test opens a fresh form; the unique_ptr closes it when the test returns.
    std::unique_ptr<TStoksayimform> ac()
    {
        auto form = std::make_unique<TStoksayimform>();
        form->show();
        return form;
    }
    // Scans as a reader does: the barcode, Enter.
    void okut(QWidget& form, const QString& barkod, const QString& adet = QStringLiteral("1"))
    {
        // The count box is filled before the barcode, because the Enter on the barcode box is what
        // takes the scan with the count standing at that moment.
        bul<QLineEdit>(form, "adetEdit")->setText(adet);
        auto* e = bul<QLineEdit>(form, "barkodEdit");
        yaz(e, barkod);
        QTest::keyClick(e, Qt::Key_Return);
    }
    Rows sayim()
    {
        Rows rows;
        // Each column is read with its own query per id, in id order, so rows compare as plain
        // strings in the order they were written.
        for (const QString& id : o().sutun(QStringLiteral("select id from stoksayim order by id")))
            rows << QStringList{o().scalar(QStringLiteral("select stokid from stoksayim where id=:id"), {{"id", id}}).toString(),
                                o().scalar(QStringLiteral("select barkodno from stoksayim where id=:id"), {{"id", id}}).toString(),
                                o().scalar(QStringLiteral("select stokadi from stoksayim where id=:id"), {{"id", id}}).toString(),
                                o().scalar(QStringLiteral("select adet from stoksayim where id=:id"), {{"id", id}}).toString(),
                                o().scalar(QStringLiteral("select kulid from stoksayim where id=:id"), {{"id", id}}).toString()};
        return rows;
    }
    // The grid as shown: stock, barcode, name, count.
    Rows grid(QWidget& form)
    {
        // Cells are read through data(), so the comparison is with the text the grid shows rather
        // than with the stored values.
        QAbstractItemModel* m = bul<DataGrid>(form, "sayimGrid")->model();
        Rows rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c)
                row << m->index(r, c).data().toString();
            rows << row;
        }
        return rows;
    }
    Rows farklar()
    {
        Rows rows;
        // Only movements with islem 'SAYIM' are listed, in id order, as stock, islemturu, stokadet
        // and kaydeden.
        for (const QString& id : o().sutun(QStringLiteral("select id from stokhareketleri where islem='SAYIM' order by id")))
            rows << QStringList{o().scalar(QStringLiteral("select stok_id from stokhareketleri where id=:id"), {{"id", id}}).toString(),
                                o().scalar(QStringLiteral("select islemturu from stokhareketleri where id=:id"), {{"id", id}}).toString(),
                                o().scalar(QStringLiteral("select stokadet from stokhareketleri where id=:id"), {{"id", id}}).toString(),
                                o().scalar(QStringLiteral("select kaydeden from stokhareketleri where id=:id"), {{"id", id}}).toString()};
        return rows;
    }

private slots:
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        // hata carries the reason when the environment can't be prepared, and the whole run stops
        // there.
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
        ana_ = std::make_unique<Tanaekranform>();
        ana_->kullaniciid = Kullanici;
    }
    void init()
    {
        // stoksayim is emptied on its own line after temizle, so no count row from an earlier test
        // is listed again.
        o().temizle();
        o().exec(QStringLiteral("truncate table stoksayim"));
        // A: counted by the piece; B: its main unit is a box of 12; C: never counted.
        a_ = o().kart({{"stok_kodu", "A1"}, {"stok_adi", "Çay"}, {"barkodno", "111"}, {"adet", 8}});
        // B has no piece count of its own; its second barcode 333 sits in barkodno3, which
        // countByBarcode scans to find the card.
        b_ = o().kart({{"stok_kodu", "B1"}, {"stok_adi", "Şeker"}, {"barkodno", "222"}, {"barkodno3", "333"}});
        o().exec(QStringLiteral("insert into stokbirimler (stokid, birimadi, carpan) values (:s, 'KOLİ', 12)"), {{"s", b_}});
        o().exec(QStringLiteral("update stokkartlar set anabirim=1 where id=:s"), {{"s", b_}});
        c_ = o().kart({{"stok_kodu", "C1"}, {"stok_adi", "Tuz"}});
        // A is given an entry of 8 and C an exit of 4; equalise expects C's −4 to be zeroed with
        // an entry of 4.
        o().hareket(a_, QStringLiteral("GİRİŞ"), QStringLiteral("8"));
        o().hareket(c_, QStringLiteral("ÇIKIŞ"), QStringLiteral("4"));
    }
    void cleanup()
    {
        // A question the form asks with no queued answer is recorded; any left over here fails the
        // test.
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase()
    {
        // Released in the reverse of their creation order.
        ana_.reset();
        ortam_.reset();
    }

    // Counting by barcode: one row per stock, a second scan adds to it; a main unit counts by its
    // multiplier, any of the five barcodes finds the card.
    void countByBarcode()
    {
        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Stok Sayım Ekranı"));
        // Worked: 111 twice gives A one row with 2; 333 finds B and counts 1 box as 12, then 222
        // with 2,5 adds 30, so B's single row holds 42. That row keeps the card's barcode 222 even
        // though 333 was scanned first.
        okut(*form, QStringLiteral("111"));
        okut(*form, QStringLiteral("111"));
        okut(*form, QStringLiteral("333"));
        okut(*form, QStringLiteral("222"), QStringLiteral("2,5"));
        const QString a = QString::number(a_), b = QString::number(b_), k = QString::number(Kullanici);
        QCOMPARE(sayim(), (Rows{{a, "111", "Çay", "2", k}, {b, "222", "Şeker", "42", k}}));
        QCOMPARE(grid(*form), (Rows{{a, "111", "Çay", "2"}, {b, "222", "Şeker", "42"}}));
        // After a scan that succeeds, the barcode box is emptied and the count box goes back to 1,
        // ready for the next scan.
        QCOMPARE(bul<QLineEdit>(*form, "barkodEdit")->text(), QString());
        QCOMPARE(bul<QLineEdit>(*form, "adetEdit")->text(), QStringLiteral("1"));
        // "Stok Sayıma Ekle" scans what the box holds.
        yaz(bul<QLineEdit>(*form, "barkodEdit"), QStringLiteral("111"));
        // With the count box at 1 again, the click adds one more to A: 2 becomes 3.
        QTest::mouseClick(bul<QPushButton>(*form, "stokSayimaEkleButton"), Qt::LeftButton);
        QCOMPARE(sayim().first().at(3), QStringLiteral("3"));
        QCOMPARE(mesajlar(), QStringList{});
    }

    void refusedScans_data()
    {
        QTest::addColumn<QString>("barkod");
        QTest::addColumn<QString>("adet");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("temizlenir");   // the boxes are reset, as after a scan
        // Only the unknown barcode resets the boxes; the other refusals keep what was typed so it
        // can be corrected.
        QTest::newRow("unknown barcode") << "999" << "1" << "Tanımsız Barkod Numarası" << true;
        QTest::newRow("count not a number") << "111" << "bir" << "\"Adet\" alanına geçerli bir sayı yazınız (örnek: 2,5)." << false;
        // A has no main unit, so only whole pieces are accepted for it.
        QTest::newRow("a fraction of a piece") << "111" << "2,5"
                                               << "\"Adet\" alanına tam sayı giriniz: bu ürün ana birimsiz sayılır." << false;
        // "3.000" is read with the point as a thousands separator: 3000 boxes of 12 make 36000,
        // which is past 32767, although 3000 alone would fit.
        QTest::newRow("beyond the column") << "222" << "3.000" << "\"Adet\" alanına -32.768 ile 32.767 arasında bir değer giriniz."
                                           << false;
    }
    // Nothing is counted, and a refused count keeps the boxes for correcting.
    void refusedScans()
    {
        QFETCH(QString, barkod);
        QFETCH(QString, adet);
        QFETCH(QString, mesaj);
        QFETCH(bool, temizlenir);
        auto form = ac();
        okut(*form, barkod, adet);
        QCOMPARE(mesajlar(), QStringList{mesaj});
        QCOMPARE(sayim(), Rows{});
        // The expected box contents depend on the row: emptied and reset to 1 like a scan, or left
        // as typed.
        QCOMPARE(bul<QLineEdit>(*form, "barkodEdit")->text(), temizlenir ? QString() : barkod);
        QCOMPARE(bul<QLineEdit>(*form, "adetEdit")->text(), temizlenir ? QStringLiteral("1") : adet);
    }

    // An interrupted count is listed again for its user only.
    void listsTheUsersOpenCount()
    {
        // Two open count rows, the second belonging to Kullanici + 1; only the first is expected
        // on the grid.
        o().exec(QStringLiteral("insert into stoksayim (stokid, barkodno, stokadi, adet, kulid) values (:a, '111', 'Çay', 4, :k),"
                                " (:b, '222', 'Şeker', 7, :k2)"),
                 {{"a", a_}, {"b", b_}, {"k", Kullanici}, {"k2", Kullanici + 1}});
        auto form = ac();
        QCOMPARE(grid(*form), (Rows{{QString::number(a_), "111", "Çay", "4"}}));
    }

    // The zeroing question comes first; then the differences, the zeroing on Yes, and the count rows of
    // every user gone; the list is empty afterwards.
    void equalise_data()
    {
        QTest::addColumn<bool>("sifirla");
        QTest::addColumn<Rows>("expected");   // stock, direction, quantity, recorder
        const QString k = QString::number(Kullanici);
        // A: counted 5 of 8; B: counted 24 of nothing; C: never counted, −4.
        QTest::newRow("yes") << true << Rows{{"1", "ÇIKIŞ", "3.000", k}, {"2", "GİRİŞ", "24.000", k}, {"3", "GİRİŞ", "4.000", k}};
        QTest::newRow("no") << false << Rows{{"1", "ÇIKIŞ", "3.000", k}, {"2", "GİRİŞ", "24.000", k}};
    }
    void equalise()
    {
        QFETCH(bool, sifirla);
        QFETCH(Rows, expected);
        // A count row of another user, for a stock id 99 that no card has, must be gone after
        // equalising as well.
        o().exec(QStringLiteral("insert into stoksayim (stokid, barkodno, stokadi, adet, kulid) values (:c, '', 'Tuz', 1, :k2)"),
                 {{"c", 99}, {"k2", Kullanici + 1}});
        auto form = ac();
        okut(*form, QStringLiteral("111"), QStringLiteral("5"));
        okut(*form, QStringLiteral("222"), QStringLiteral("2"));
        // The answer is queued before the click, so the zeroing question finds it waiting.
        Dialogs::answerNext(sifirla ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(bul<QPushButton>(*form, "stokEsitleButton"), Qt::LeftButton);
        // Exactly one dialog is shown: the zeroing question, asked before any difference is
        // written.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("Kalan Ürünler için Stok Sıfırlaması Yapılsın mı?"));
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("Stok Sıfırlama"));
        QCOMPARE(farklar(), expected);
        QCOMPARE(sayim(), Rows{});
        QCOMPARE(grid(*form), Rows{});
        // The card's adet column is expected to be the same for both answers (8 for A, 0 for the
        // others), so the count shows up only in the SAYIM movements.
        QCOMPARE(o().sutun(QStringLiteral("select adet from stokkartlar order by id")), (QStringList{"8.000", "0.000", "0.000"}));
    }

    // A refused row takes back the rows before it; the count stays listed to be equalised again.
    void aFailingRowLeavesNothing()
    {
        // The trigger refuses any movement for C, which only the zeroing on Yes writes, after A's
        // difference row.
        o().exec(QStringLiteral("create trigger ariza before insert on stokhareketleri for each row"
                                " if new.stok_id = %1 then signal sqlstate '45000' set message_text='ariza'; end if")
                     .arg(c_));
        auto form = ac();
        okut(*form, QStringLiteral("111"), QStringLiteral("5"));
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::mouseClick(bul<QPushButton>(*form, "stokEsitleButton"), Qt::LeftButton);
        // The trigger is dropped before the checks, so a failing check can't leave it in place for
        // later tests.
        o().exec(QStringLiteral("drop trigger ariza"));
        QCOMPARE(Dialogs::shown().last().kind, Dialogs::Kind::Error);
        QVERIFY2(Dialogs::shown().last().text.contains(QStringLiteral("ariza")), qPrintable(Dialogs::shown().last().text));
        // A's exit, written before C's refused row, is not there either.
        QCOMPARE(farklar(), Rows{});
        QCOMPARE(sayim().size(), 1);
        QCOMPARE(grid(*form).size(), 1);
    }

    void escDoesNotCloseButTheButtonDoes()
    {
        auto form = ac();
        // The form must be the active window for the key events to reach it.
        QApplication::setActiveWindow(form.get());
        bul<QLineEdit>(*form, "adetEdit")->setFocus();
        QTest::keyClick(bul<QLineEdit>(*form, "adetEdit"), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QTest::mouseClick(bul<QPushButton>(*form, "ekraniKapatButton"), Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }
};

// QTEST_MAIN builds the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(StoksayimformTest)
#include "tst_stoksayimform.moc"
