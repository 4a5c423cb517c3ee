/*
 * Drives the depot transfer form through its widgets against a stock database that init refills
 * before each test: four depots (one passive), one group, two units, five stock cards and an entry
 * movement for each depot holding. The anonymous helpers read what the form shows: combo items,
 * the stock grid by column title, the transfer table, and the message boxes recorded by Dialogs.
 * Member helpers open the form, pick depots and double-click stocks. Answers to input boxes and
 * questions are queued on Dialogs before the click that asks them, and hareketler and adetler read
 * back what the finish button wrote.
 */
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "stock/depotransferform.h"
#include "tests/support/stokortami.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace {
using Rows = QList<QStringList>;

// Selects the item by its text, then emits activated by hand, because setCurrentIndex alone only
// emits currentIndexChanged and the form reacts to the user's choice. A text not in the list
// records a failure with that text as its message.
void sec(QWidget& form, const char* combo, const QString& text)
{
    auto* c = bul<QComboBox>(form, combo);
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Collects the item texts in display order, so an expected list also checks that SEÇİNİZ comes
// first and that no other entries are offered.
QStringList comboTexts(QWidget& form, const char* combo)
{
    auto* c = bul<QComboBox>(form, combo);
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t;
}

// The stock list as shown: one line per row, "code: title=value" for the columns asked for.
QStringList liste(QWidget& form, const QStringList& basliklar)
{
    auto* grid = bul<DataGrid>(form, "stokGrid");
    QAbstractItemModel* m = grid->model();
    QStringList satirlar;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList hucreler;
        for (int c = 0; c < m->columnCount(); ++c) {
            // Columns are picked by header title, not by position, because the depot columns
            // follow the active depots. The cells keep the model's column order, not the order of
            // basliklar.
            const QString baslik = m->headerData(c, Qt::Horizontal).toString();
            if (basliklar.contains(baslik))
                hucreler << baslik + QLatin1Char('=') + m->index(r, c).data().toString();
        }
        // A row with none of the asked columns still adds an empty string, so the count stays
        // equal to the grid's row count.
        satirlar << hucreler.join(QLatin1Char(' '));
    }
    return satirlar;
}

// The texts of the message boxes shown so far, without questions and input boxes.
QStringList kutular()
{
    QStringList t;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind == Dialogs::Kind::Message)
            t << s.text;
    return t;
}

// The transfer list's cells, row by row; the trailing empty row shows as an empty list.
Rows transferListesi(QWidget& form)
{
    auto* t = bul<QTableWidget>(form, "transferGrid");
    Rows rows;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t->columnCount(); ++c)
            row << (t->item(r, c) ? t->item(r, c)->text() : QString());
        // A row whose cells join to nothing becomes an empty list. This way a table holding one
        // stock compares as that row followed by {}.
        if (row.join(QString()).isEmpty())
            row.clear();
        rows << row;
    }
    return rows;
}
}

class DepotransferformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    StokOrtami& o() { return *ortam_; }
    // Ids of the A1, B1 and S1 cards created in init. The expected rows print them as the transfer
    // table's last column and as the movements' stok_id.
    int a_ = 0, b_ = 0, sifir_ = 0;

    // Each test opens its own form, and the unique_ptr destroys it when the test returns. show is
    // needed so the visibility, focus and key checks act on a shown window.
    std::unique_ptr<TDepotransferform> ac()
    {
        auto form = std::make_unique<TDepotransferform>();
        form->show();
        return form;
    }
    void filtrele(QWidget& form) { QTest::mouseClick(bul<QPushButton>(form, "filtreleButton"), Qt::LeftButton); }
    // Double-clicks the stock list's row of that code.
    void cift(QWidget& form, const QString& kod)
    {
        auto* grid = bul<DataGrid>(form, "stokGrid");
        // The record is located in dm->stokquery by code, and its recNo is used as the grid row. A
        // code that is not listed fails the test with the code as its message.
        Dataset& s = dm->stokquery;
        QVERIFY2(s.locate(QStringLiteral("Stok_kodu"), kod), qPrintable(kod));
        const QModelIndex i = grid->model()->index(s.recNo(), 3);
        grid->setCurrentIndex(i);
        // Emitting doubleClicked is what starts the add: the form asks for a quantity through
        // Dialogs, so any answer must be queued before this call.
        emit grid->doubleClicked(i);
    }
    void depolar(QWidget& form, const QString& ana, const QString& transfer)
    {
        sec(form, "anaDepoCombo", ana);
        sec(form, "transferDepoCombo", transfer);
    }
    Rows hareketler()
    {
        Rows rows;
        // Reads each TRANSFER movement in id order, one query per column, so the rows come out in
        // the order the finish button wrote them.
        const QStringList idler = o().sutun(QStringLiteral("select id from stokhareketleri where islem='TRANSFER' order by id"));
        for (const QString& id : idler) {
            QStringList row;
            for (const char* c : {"stok_id", "aciklama", "islemturu", "miktar", "miktarbirim", "temelmiktar", "stokadet", "urunfiyati",
                                  "islemtutari", "depo"})
                row << o().scalar(QStringLiteral("select %1 from stokhareketleri where id=:id").arg(QLatin1String(c)), {{"id", id}}).toString();
            // The date is reduced to today or another day, so the expected rows need no fixed
            // date.
            row << (o().scalar(QStringLiteral("select tarih from stokhareketleri where id=:id"), {{"id", id}}).toDate() == QDate::currentDate()
                        ? QStringLiteral("bugün")
                        : QStringLiteral("başka gün"));
            rows << row;
        }
        return rows;
    }
    // A1 from MERKEZ to ŞUBE, B1 from ŞUBE to the third depot, one each.
    void ikiSatir(QWidget& form)
    {
        filtrele(form);
        depolar(form, QStringLiteral("MERKEZ"), QStringLiteral("ŞUBE"));
        Dialogs::answerNextInput(QStringLiteral("1"));
        cift(form, QStringLiteral("A1"));
        // The target is moved off ŞUBE before the source is set to ŞUBE. The other order would
        // pick the same depot on both sides, and that choice is refused.
        sec(form, "transferDepoCombo", QStringLiteral("Ana \"Depo\" 2"));
        sec(form, "anaDepoCombo", QStringLiteral("ŞUBE"));
        Dialogs::answerNextInput(QStringLiteral("1"));
        cift(form, QStringLiteral("B1"));
        // Two stock rows plus the trailing blank row.
        QCOMPARE(transferListesi(form).size(), 3);
    }
    // The cards' stored totals in id order: A1, B1, S1, H1, D1.
    QStringList adetler() { return o().sutun(QStringLiteral("select adet from stokkartlar order by id")); }

private slots:
    void initTestCase()
    {
        // One environment serves all tests. hazir returns false and fills hata when the database
        // cannot be prepared, and a failure here skips the whole run.
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
    }
    void init()
    {
        // Every test starts from the same data. ESKİ is passive and must not be offered; H1 has no
        // movement and D1 is deleted, so neither may be listed. S1's card total is 0 while 4
        // entered MERKEZ, which lists it but refuses its transfer.
        o().temizle();
        o().exec(QStringLiteral("insert into depolar (depoadi, durum) values ('MERKEZ','AKTİF'),('ŞUBE','AKTİF'),"
                                "('ESKİ','PASİF'),('Ana \"Depo\" 2','AKTİF')"));
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('GIDA',0)"));
        o().exec(QStringLiteral("insert into birimler (birimadi) values ('ADET'),('KG')"));
        a_ = o().kart({{"stok_kodu", "A1"}, {"stok_adi", "Çay"}, {"barkodno", "111"}, {"birim", "KG"}, {"grubu", "GIDA"},
                       {"adet", 10}, {"minseviye", "2"}});
        b_ = o().kart({{"stok_kodu", "B1"}, {"stok_adi", "Şeker"}, {"barkodno", "222"}, {"birim", "ADET"}, {"adet", 5}});
        sifir_ = o().kart({{"stok_kodu", "S1"}, {"stok_adi", "Tuz"}, {"adet", 0}});
        o().kart({{"stok_kodu", "H1"}, {"stok_adi", "Hareketsiz"}, {"adet", 3}});
        const int silinmis = o().kart({{"stok_kodu", "D1"}, {"stok_adi", "Silinmiş"}, {"adet", 3}, {"silindi", 1}});
        // These entries put A1 and S1 in MERKEZ and B1 in ŞUBE; they are the per-depot amounts the
        // stock grid shows.
        o().hareket(a_, QStringLiteral("GİRİŞ"), QStringLiteral("10"), {{"depo", "MERKEZ"}});
        o().hareket(b_, QStringLiteral("GİRİŞ"), QStringLiteral("5"), {{"depo", "ŞUBE"}});
        o().hareket(sifir_, QStringLiteral("GİRİŞ"), QStringLiteral("4"), {{"depo", "MERKEZ"}});
        o().hareket(silinmis, QStringLiteral("GİRİŞ"), QStringLiteral("3"), {{"depo", "MERKEZ"}});
    }
    void cleanup()
    {
        // Fails the test when Dialogs reports questions that no queued answer met.
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    void opensWithTheListsAndNoQuery()
    {
        auto form = ac();
        QCOMPARE(form->windowTitle(), QStringLiteral("Depo Transfer İşlemi"));
        const QStringList depolar{"SEÇİNİZ", "MERKEZ", "ŞUBE", "Ana \"Depo\" 2"};
        QCOMPARE(comboTexts(*form, "anaDepoCombo"), depolar);
        QCOMPARE(comboTexts(*form, "transferDepoCombo"), depolar);
        QCOMPARE(comboTexts(*form, "grupCombo"), (QStringList{"SEÇİNİZ", "GIDA"}));
        QCOMPARE(comboTexts(*form, "birimCombo"), (QStringList{"SEÇİNİZ", "ADET", "KG"}));
        for (const char* c : {"anaDepoCombo", "transferDepoCombo", "grupCombo", "birimCombo"})
            QCOMPARE(bul<QComboBox>(*form, c)->currentText(), QStringLiteral("SEÇİNİZ"));
        QCOMPARE(transferListesi(*form), Rows{QStringList{}});
        // No query runs on opening; the stock list stays closed until the filter button is
        // pressed.
        QVERIFY(!dm->stokquery.isOpen());
    }

    // One column per active depot under its name, any name; stocks with movements only, never deleted
    // ones; a source depot keeps the stocks it holds.
    void listPerDepot()
    {
        auto form = ac();
        filtrele(*form);
        const QStringList sutunlar{"Stok Kodu", "MERKEZ", "ŞUBE", "Ana \"Depo\" 2"};
        QCOMPARE(liste(*form, sutunlar), (QStringList{"Stok Kodu=A1 MERKEZ=10 ŞUBE=0 Ana \"Depo\" 2=0",
                                                      "Stok Kodu=B1 MERKEZ=0 ŞUBE=5 Ana \"Depo\" 2=0",
                                                      "Stok Kodu=S1 MERKEZ=4 ŞUBE=0 Ana \"Depo\" 2=0"}));
        // The depot names are not written into the statement shown in sqlMemo, while its grouping
        // is.
        QVERIFY(!bul<QPlainTextEdit>(*form, "sqlMemo")->toPlainText().contains(QStringLiteral("MERKEZ")));
        QVERIFY(bul<QPlainTextEdit>(*form, "sqlMemo")->toPlainText().contains(QStringLiteral("group by")));
        // Choosing a source depot narrows the list at once to the stocks with an amount there. Ana
        // "Depo" 2 holds nothing, so its list is empty.
        sec(*form, "anaDepoCombo", QStringLiteral("ŞUBE"));
        QCOMPARE(liste(*form, {"Stok Kodu"}), QStringList{"Stok Kodu=B1"});
        sec(*form, "anaDepoCombo", QStringLiteral("Ana \"Depo\" 2"));
        QCOMPARE(liste(*form, {"Stok Kodu"}), QStringList{});
        sec(*form, "anaDepoCombo", QStringLiteral("MERKEZ"));
        QCOMPARE(liste(*form, {"Stok Kodu"}), (QStringList{"Stok Kodu=A1", "Stok Kodu=S1"}));
        // Leaving the barcode box filters; so does the group combo.
        yaz(bul<QLineEdit>(*form, "barkodEdit"), QStringLiteral("11"));
        ayril(bul<QLineEdit>(*form, "barkodEdit"), bul<QLineEdit>(*form, "stokKoduEdit"));
        // With MERKEZ as the source, barcode 11 leaves only A1, whose barcode is 111.
        QCOMPARE(liste(*form, {"Stok Kodu"}), QStringList{"Stok Kodu=A1"});
        bul<QLineEdit>(*form, "barkodEdit")->clear();
        // The two combos are compared as texts: "SEÇİNİZ" in both is refused too, and nothing is listed.
        sec(*form, "anaDepoCombo", QStringLiteral("SEÇİNİZ"));
        QCOMPARE(mesajlar(), QStringList{"Ana Depo, Transfer Depo ile aynı olamaz. Lütfen transfer için farklı bir depo seçiniz"});
        // The refused choice does not requery, so the earlier list stays as it was.
        QCOMPARE(liste(*form, {"Stok Kodu"}), QStringList{"Stok Kodu=A1"});
        sec(*form, "grupCombo", QStringLiteral("GIDA"));
        // S1 has no group, so under GIDA only A1 remains.
        QCOMPARE(liste(*form, {"Stok Kodu"}), QStringList{"Stok Kodu=A1"});
        sec(*form, "grupCombo", QStringLiteral("SEÇİNİZ"));
        // With the group back on SEÇİNİZ and the barcode box emptied, all three stocks with
        // movements return.
        QCOMPARE(liste(*form, {"Stok Kodu"}).size(), 3);
    }

    // Picking the depot already chosen on the other side resets the combo just picked to SEÇİNİZ
    // and shows that side's own message; the two messages come in the order the clashes happened.
    void sameDepotIsRefused()
    {
        auto form = ac();
        sec(*form, "anaDepoCombo", QStringLiteral("MERKEZ"));
        sec(*form, "transferDepoCombo", QStringLiteral("MERKEZ"));
        QCOMPARE(bul<QComboBox>(*form, "transferDepoCombo")->currentText(), QStringLiteral("SEÇİNİZ"));
        sec(*form, "transferDepoCombo", QStringLiteral("ŞUBE"));
        sec(*form, "anaDepoCombo", QStringLiteral("ŞUBE"));
        QCOMPARE(bul<QComboBox>(*form, "anaDepoCombo")->currentText(), QStringLiteral("SEÇİNİZ"));
        QCOMPARE(mesajlar(), (QStringList{"Transfer Depo, Ana Depo ile aynı olamaz. Lütfen transfer için farklı bir depo seçiniz",
                                          "Ana Depo, Transfer Depo ile aynı olamaz. Lütfen transfer için farklı bir depo seçiniz"}));
    }

    // By pick: the quantity asked for, the row written; the same stock again replaces its row.
    void addByPick()
    {
        auto form = ac();
        filtrele(*form);
        cift(*form, QStringLiteral("A1"));
        // Without both depots chosen, the double-click only shows a message and adds nothing.
        QCOMPARE(kutular(), QStringList{"Lütfen Ana ve Transfer Depo Seçimi Yapınız"});
        Dialogs::clearShown();
        depolar(*form, QStringLiteral("MERKEZ"), QStringLiteral("ŞUBE"));
        // A Turkish decimal comma is accepted and kept as written in the row.
        Dialogs::answerNextInput(QStringLiteral("2,5"));
        cift(*form, QStringLiteral("A1"));
        const Dialogs::Shown soru = Dialogs::shown().last();
        QCOMPARE(soru.kind, Dialogs::Kind::Input);
        QCOMPARE(soru.text, QStringLiteral("Lütfen Transfer Edeceğiniz Adeti Giriniz"));
        QCOMPARE(soru.caption, QStringLiteral("Stok Adeti"));
        // The row's columns are: order number, code, barcode, name, source, target, quantity, unit
        // and card id. The trailing blank row follows.
        QCOMPARE(transferListesi(*form),
                 (Rows{{"1", "A1", "111", "Çay", "MERKEZ", "ŞUBE", "2,5", "KG", QString::number(a_)}, {}}));

        // Changing the target and adding A1 again updates its one row in place, keeping order
        // number 1, instead of adding a second row.
        sec(*form, "transferDepoCombo", QStringLiteral("Ana \"Depo\" 2"));
        Dialogs::answerNextInput(QStringLiteral("3"));
        cift(*form, QStringLiteral("A1"));
        QCOMPARE(kutular(), QStringList{"Bu Stok Daha Önce Eklenmiş. Stok Bilgileri Güncellendi"});
        QCOMPARE(transferListesi(*form),
                 (Rows{{"1", "A1", "111", "Çay", "MERKEZ", "Ana \"Depo\" 2", "3", "KG", QString::number(a_)}, {}}));
    }

    void refusedAdds_data()
    {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QVariant>("cevap");   // invalid: no input box expected; null string: cancelled
        QTest::addColumn<QStringList>("mesajlar");
        // S1's card total is 0, so it is refused before any input box; that is why no answer is
        // queued for it.
        QTest::newRow("stored total 0") << "S1" << QVariant() << QStringList{"Tuz Stok 0 Altındadır. Bu Nedenle Transferi Mümkün Değildir."};
        QTest::newRow("not a number") << "A1" << QVariant("iki") << QStringList{"\"Stok Adeti\" alanına geçerli bir sayı yazınız (örnek: 2,5)."};
        // A point is not read as a decimal separator.
        QTest::newRow("a decimal point") << "A1" << QVariant("2.5") << QStringList{"\"Stok Adeti\" alanına geçerli bir sayı yazınız (örnek: 2,5)."};
        // The points are thousands separators, so this is 99999999, above the column's limit of
        // 9.999.999,999.
        QTest::newRow("beyond the column") << "A1" << QVariant("99.999.999")
                                           << QStringList{"\"Stok Adeti\" alanına -9.999.999,999 ile 9.999.999,999 arasında bir değer giriniz."};
        // Zero and negative quantities are refused without a message.
        QTest::newRow("zero") << "A1" << QVariant("0") << QStringList{};
        QTest::newRow("negative") << "A1" << QVariant("-1") << QStringList{};
        QTest::newRow("cancelled") << "A1" << QVariant(QString()) << QStringList{};
    }
    // A refused quantity says why (or nothing, as documented for 0 and less) and leaves the list alone.
    void refusedAdds()
    {
        QFETCH(QString, kod);
        QFETCH(QVariant, cevap);
        QFETCH(QStringList, mesajlar);
        auto form = ac();
        filtrele(*form);
        depolar(*form, QStringLiteral("MERKEZ"), QStringLiteral("ŞUBE"));
        Dialogs::clearShown();
        // Only a valid answer is queued. A null string queues std::nullopt, which plays a
        // cancelled input box.
        if (cevap.isValid())
            Dialogs::answerNextInput(cevap.toString().isNull() ? std::nullopt : std::optional<QString>(cevap.toString()));
        cift(*form, kod);
        QCOMPARE(kutular(), mesajlar);
        QCOMPARE(transferListesi(*form), Rows{QStringList{}});
    }

    // By barcode: the list narrowed to the scanned stock, then every listed stock added in turn.
    void addByBarcodeAndTheWholeList()
    {
        auto form = ac();
        // B1 is held in ŞUBE, so ŞUBE is the source here.
        depolar(*form, QStringLiteral("ŞUBE"), QStringLiteral("MERKEZ"));
        yaz(bul<QLineEdit>(*form, "barkodEdit"), QStringLiteral("222"));
        ayril(bul<QLineEdit>(*form, "barkodEdit"), bul<QLineEdit>(*form, "stokKoduEdit"));
        Dialogs::answerNextInput(QStringLiteral("4"));
        // The button adds every listed stock. The barcode leaves only B1, so one queued answer is
        // enough.
        QTest::mouseClick(bul<QPushButton>(*form, "listelenenleriAktarButton"), Qt::LeftButton);
        QCOMPARE(transferListesi(*form), (Rows{{"1", "B1", "222", "Şeker", "ŞUBE", "MERKEZ", "4", "ADET", QString::number(b_)}, {}}));

        // Everything the source depot holds: one question per stock, the stock without stored total refused.
        bul<QLineEdit>(*form, "barkodEdit")->clear();
        // The target is emptied first, so that picking MERKEZ as the source cannot clash with the
        // MERKEZ target.
        sec(*form, "transferDepoCombo", QStringLiteral("SEÇİNİZ"));
        sec(*form, "anaDepoCombo", QStringLiteral("MERKEZ"));
        sec(*form, "transferDepoCombo", QStringLiteral("ŞUBE"));
        // The reordering raised no refusal.
        QCOMPARE(kutular(), QStringList{});
        // MERKEZ lists A1 and S1. A1 takes the one queued answer, and S1 is refused for its 0
        // total without being asked.
        Dialogs::answerNextInput(QStringLiteral("1"));
        QTest::mouseClick(bul<QPushButton>(*form, "listelenenleriAktarButton"), Qt::LeftButton);
        QCOMPARE(kutular(), QStringList{"Tuz Stok 0 Altındadır. Bu Nedenle Transferi Mümkün Değildir."});
        // The earlier B1 row stays, and A1 is numbered 2 after it.
        QCOMPARE(transferListesi(*form), (Rows{{"1", "B1", "222", "Şeker", "ŞUBE", "MERKEZ", "4", "ADET", QString::number(b_)},
                                               {"2", "A1", "111", "Çay", "MERKEZ", "ŞUBE", "1", "KG", QString::number(a_)},
                                               {}}));

        // Cancelling one question ends the walk: the next stock is not asked for.
        o().exec(QStringLiteral("update stokkartlar set adet=4 where id=:s"), {{"s", sifir_}});
        // With S1's total raised to 4, both MERKEZ stocks would now be asked for; re-filtering
        // reloads the list.
        filtrele(*form);
        Dialogs::clearShown();
        Dialogs::answerNextInput(std::nullopt);
        QTest::mouseClick(bul<QPushButton>(*form, "listelenenleriAktarButton"), Qt::LeftButton);
        // Only the cancelled question was shown, and the table keeps its two rows and its blank
        // row.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(transferListesi(*form).size(), 3);
    }

    // Every row writes its exit and then its entry; the totals stay, the depot columns move, and "Yes"
    // starts a new list while "No" closes the form.
    void finish_data()
    {
        QTest::addColumn<bool>("yeni");
        QTest::newRow("a new transfer") << true;
        QTest::newRow("done") << false;
    }
    void finish()
    {
        QFETCH(bool, yeni);
        auto form = ac();
        filtrele(*form);
        depolar(*form, QStringLiteral("MERKEZ"), QStringLiteral("ŞUBE"));
        Dialogs::answerNextInput(QStringLiteral("2,5"));
        cift(*form, QStringLiteral("A1"));
        sec(*form, "transferDepoCombo", QStringLiteral("Ana \"Depo\" 2"));
        sec(*form, "anaDepoCombo", QStringLiteral("ŞUBE"));
        Dialogs::answerNextInput(QStringLiteral("1"));
        cift(*form, QStringLiteral("B1"));
        // A cell typed into the list counts as it stands.
        bul<QTableWidget>(*form, "transferGrid")->item(1, 6)->setText(QStringLiteral("1,25"));
        Dialogs::clearShown();
        // Two answers, in the order they are asked: confirm the transfer, then answer the
        // new-transfer question with the data row's choice.
        Dialogs::answerNext(QMessageBox::Yes);
        Dialogs::answerNext(yeni ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(bul<QPushButton>(*form, "transferiBitirButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("Transfer İşlemini Tamamlamak İstiyor Musunuz?"));
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("Depo Transfer İşlemi"));
        QCOMPARE(Dialogs::shown()[1].text, QStringLiteral("Transfer işleminiz tamamlandı. Yeni bir transfer yapmak İster misiniz?"));
        QCOMPARE(Dialogs::shown()[1].caption, QStringLiteral("Transfer İşlemi Bitti"));
        const QString a = QString::number(a_), b = QString::number(b_);
        // Each table row gives an exit from its source and then an entry to its target, in table
        // order, with zero price and amount. The typed 2,5 and the edited 1,25 are stored as 2.500
        // and 1.250.
        QCOMPARE(hareketler(),
                 (Rows{{a, "Transfer İşleminden Çıkış", "ÇIKIŞ", "2.500", "KG", "2.500", "2.500", "0.000", "0.0000", "MERKEZ", "bugün"},
                       {a, "Transfer İşleminden Giriş", "GİRİŞ", "2.500", "KG", "2.500", "2.500", "0.000", "0.0000", "ŞUBE", "bugün"},
                       {b, "Transfer İşleminden Çıkış", "ÇIKIŞ", "1.250", "ADET", "1.250", "1.250", "0.000", "0.0000", "ŞUBE", "bugün"},
                       {b, "Transfer İşleminden Giriş", "GİRİŞ", "1.250", "ADET", "1.250", "1.250", "0.000", "0.0000", "Ana \"Depo\" 2",
                        "bugün"}}));
        // Card totals are untouched, because a transfer only moves amounts between depots.
        QCOMPARE(adetler(), (QStringList{"10.000", "5.000", "0.000", "3.000", "3.000"}));
        if (yeni) {
            QVERIFY(form->isVisible());
            QCOMPARE(transferListesi(*form), Rows{QStringList{}});
            // The source is still ŞUBE, so S1, which has nothing there, drops out. A1 shows
            // 10-2,5=7,5 in MERKEZ and 2,5 in ŞUBE, and B1 shows 5-1,25=3,75 in ŞUBE and 1,25 in
            // Ana "Depo" 2.
            QCOMPARE(liste(*form, {"Stok Kodu", "MERKEZ", "ŞUBE", "Ana \"Depo\" 2"}),
                     (QStringList{"Stok Kodu=A1 MERKEZ=7,5 ŞUBE=2,5 Ana \"Depo\" 2=0",
                                  "Stok Kodu=B1 MERKEZ=0 ŞUBE=3,75 Ana \"Depo\" 2=1,25"}));
        } else {
            // Answering No closes the form and closes its stock query.
            QVERIFY(!form->isVisible());
            QVERIFY(!dm->stokquery.isOpen());
        }
    }

    void finishingAnEmptyListWritesNothing()
    {
        auto form = ac();
        Dialogs::answerNext(QMessageBox::Yes);
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::mouseClick(bul<QPushButton>(*form, "transferiBitirButton"), Qt::LeftButton);
        // Both questions are still asked for an empty list, yet no movement is written.
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(hareketler(), Rows{});
        // "No" to the first question writes nothing either.
        Dialogs::answerNext(QMessageBox::No);
        QTest::mouseClick(bul<QPushButton>(*form, "transferiBitirButton"), Qt::LeftButton);
        // The recorded dialogs are not cleared in between, so the count grows by one: only the
        // first question was asked.
        QCOMPARE(Dialogs::shown().size(), 3);
    }

    void badCellsAreRefused_data()
    {
        QTest::addColumn<int>("sutun");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("mesaj");
        // Row index 1 is reported as the 2nd row. Column 6 is the quantity, column 8 the card id
        // and column 5 the target depot.
        QTest::newRow("quantity not a number") << 6 << "iki" << "\"2. satırın MİKTAR\" alanına geçerli bir sayı yazınız (örnek: 2,5).";
        QTest::newRow("quantity emptied") << 6 << "" << "\"2. satırın MİKTAR\" alanına geçerli bir sayı yazınız (örnek: 2,5).";
        QTest::newRow("quantity zero") << 6 << "0" << "2. satırın \"MİKTAR\" hücresine sıfırdan büyük bir sayı yazınız.";
        QTest::newRow("stock id") << 8 << "x" << "2. satırın \"STOK ID\" hücresi geçerli bir stok numarası değil.";
        // 101 characters, one over the 100 allowed.
        QTest::newRow("a depot too long") << 5 << QString(101, QLatin1Char('D')) << "\"2. satırın TRANSFER DEPO\" alanı en fazla 100 karakter olabilir.";
    }
    // One bad cell anywhere refuses the whole list: no row is written, the list stays for correcting.
    void badCellsAreRefused()
    {
        QFETCH(int, sutun);
        QFETCH(QString, metin);
        QFETCH(QString, mesaj);
        auto form = ac();
        ikiSatir(*form);
        bul<QTableWidget>(*form, "transferGrid")->item(1, sutun)->setText(metin);
        Dialogs::clearShown();
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::mouseClick(bul<QPushButton>(*form, "transferiBitirButton"), Qt::LeftButton);
        // mesajlar also lists the confirmation question, ahead of the refusal.
        QCOMPARE(mesajlar(), (QStringList{"Transfer İşlemini Tamamlamak İstiyor Musunuz?", mesaj}));
        QCOMPARE(hareketler(), Rows{});
        QCOMPARE(transferListesi(*form).size(), 3);
    }

    // The server refusing the last row takes back the rows before it; the list stays as it was.
    void aFailingRowLeavesNothing()
    {
        // The trigger fails only B1's entry, the fourth and last of the four writes, so the three
        // writes before it must be taken back.
        o().exec(QStringLiteral("create trigger ariza before insert on stokhareketleri for each row"
                                " if new.stok_id = %1 and new.islemturu = 'GİRİŞ' then signal sqlstate '45000' set message_text='ariza'; end if")
                     .arg(b_));
        auto form = ac();
        ikiSatir(*form);
        Dialogs::clearShown();
        Dialogs::answerNext(QMessageBox::Yes);
        QTest::mouseClick(bul<QPushButton>(*form, "transferiBitirButton"), Qt::LeftButton);
        // The trigger is dropped before the checks, so a failing comparison cannot leave it in
        // place for later tests.
        o().exec(QStringLiteral("drop trigger ariza"));
        QCOMPARE(Dialogs::shown().size(), 2);
        // The server's refusal is shown as an error box that carries the server's text.
        QCOMPARE(Dialogs::shown().last().kind, Dialogs::Kind::Error);
        QVERIFY2(Dialogs::shown().last().text.contains(QStringLiteral("ariza")), qPrintable(Dialogs::shown().last().text));
        QCOMPARE(hareketler(), Rows{});
        QCOMPARE(transferListesi(*form).size(), 3);
    }

    void escDoesNotClose()
    {
        auto form = ac();
        // The window must be active for the key press to reach the focused edit.
        QApplication::setActiveWindow(form.get());
        bul<QLineEdit>(*form, "stokKoduEdit")->setFocus();
        QTest::keyClick(bul<QLineEdit>(*form, "stokKoduEdit"), Qt::Key_Escape);
        // Escape in a field leaves this form open.
        QVERIFY(form->isVisible());
    }
};

QTEST_MAIN(DepotransferformTest)
#include "tst_depotransferform.moc"
