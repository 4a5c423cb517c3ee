/*
 * Tests the five stock definition lists and the two stock screens that the form registry opens by
 * class name, driving them as a user would: through navigator buttons, the name editor and keys. A
 * shared table of per-list facts feeds the data-driven tests, which carry only a row index and
 * fetch that list's entry again by it. The StokOrtami environment is built once for the run and
 * emptied before each test. After each test the modal handler is cleared and no queued dialog
 * answer may be left unused. Rows go in through the environment with SQL and results are read back
 * with queries, so each test checks what the form shows against what the database holds.
 */
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "stock/stokekranform.h"
#include "tests/support/stokortami.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

// The definition lists of the stock screens, as the main window and the stock card open them.
namespace {
// One entry per list: the registered class name, the expected window title and first tab text, the
// table and name column it edits, the object name of its name editor, and the grid's expected
// column headers.
struct Liste {
    const char* sinif;
    const char* baslik;
    const char* sayfa;
    const char* tablo;
    const char* adAlani;   // column of the name
    const char* adEdit;
    QStringList sutunlar;
    bool enterIleri;   // Enter moves to the next control
};

const QList<Liste>& listeler()
{
    // The marka entry expects its first tab to read "Grup İşlemleri", the same as the group list;
    // only the unit and marka lists move focus on Enter.
    static const QList<Liste> l = {
        {"Tbirimform", "Birim İşlemleri", "Birim İşlemleri", "birimler", "birimadi", "birimadiEdit", {"ID", "Birim Adı"}, true},
        {"Tkategoriform", "Ürün Kategori İşlemleri", "Ürün Kategori İşlemleri", "kategoriler", "kategoriadi",
         "kategoriadiEdit", {"ID", "KATEGORİ ADI"}, false},
        {"TDepoform", "Depo Tanımları", "Depo Tanımları", "depolar", "depoadi", "depoadiEdit", {"ID", "DEPO ADI", "DURUM"}, false},
        {"Tgrupform", "Grup İşlemleri", "Grup İşlemleri", "gruplar", "grupadi", "grupadiEdit", {"ID", "GRUP ADI"}, false},
        {"Tmarkaform", "Marka", "Grup İşlemleri", "markalar", "markaadi", "markaadiEdit", {"ID", "Marka Adı"}, true},
    };
    return l;
}

// Adds one data row per list, named by its class and carrying its index into listeler().
void listeSatirlari()
{
    QTest::addColumn<int>("sira");
    for (int i = 0; i < listeler().size(); ++i)
        QTest::newRow(listeler().at(i).sinif) << i;
}

// Creates the form through the registry by class name and shows it; the result is null when
// nothing is created or the widget is not a QDialog, so callers verify it before use.
std::unique_ptr<QDialog> ac(const Liste& l)
{
    std::unique_ptr<QDialog> form(qobject_cast<QDialog*>(FormRegistry::instance().create(QString::fromLatin1(l.sinif))));
    if (form)
        form->show();
    return form;
}

// Clicks the navigator button only after checking it is visible and enabled; a failed check
// returns from this helper, not from the calling test, though the test is still marked failed.
void gezgin(QWidget& form, DataNavigator::Button dugme)
{
    QToolButton* b = bul<DataNavigator>(form, "DBNavigator1")->button(dugme);
    QVERIFY(b->isVisible() && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}
}

class BirimformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    StokOrtami& o() { return *ortam_; }

private slots:
    // The environment is built once; if it reports it is not ready, its error text fails the run.
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
    }
    void init() { o().temizle(); }
    void cleanup()
    {
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    void everyStockFormOpensByItsClassName_data()
    {
        QTest::addColumn<QString>("sinif");
        QTest::addColumn<QString>("baslik");
        for (const Liste& l : listeler())
            QTest::newRow(l.sinif) << l.sinif << l.baslik;
        // The stock card and the entry/exit form are not in the list table, so their names and
        // titles are added here.
        QTest::newRow("Tstokekranform") << "Tstokekranform" << "Stok Kartı";
        QTest::newRow("Tstokgircikform") << "Tstokgircikform" << "Stok Giriş - Çıkış İşlemleri";
    }
    void everyStockFormOpensByItsClassName()
    {
        QFETCH(QString, sinif);
        QFETCH(QString, baslik);
        // Each form must carry its class name both as meta class name and object name, the
        // expected title, and be a QDialog.
        std::unique_ptr<QWidget> form(FormRegistry::instance().create(sinif));
        QVERIFY(form);
        QCOMPARE(QString::fromLatin1(form->metaObject()->className()), sinif);
        QCOMPARE(form->objectName(), sinif);
        QCOMPARE(form->windowTitle(), baslik);
        QVERIFY(qobject_cast<QDialog*>(form.get()));
    }

    // The whole table, with no limit (the data module's designed text stops at 100 rows).
    void theListAsShown_data() { listeSatirlari(); }
    void theListAsShown()
    {
        QFETCH(int, sira);
        const Liste& l = listeler().at(sira);
        QStringList satirlar;
        // 120 rows, more than the 100 the designed text allows, so a row count of 120 shows the
        // grid is not limited.
        for (int i = 0; i < 120; ++i)
            satirlar << QStringLiteral("('Ad %1')").arg(i);
        // Inserts all rows in one statement, e.g. "insert into birimler (birimadi) values ('Ad
        // 0'),('Ad 1'),…".
        o().exec(QStringLiteral("insert into %1 (%2) values %3")
                     .arg(QLatin1String(l.tablo), QLatin1String(l.adAlani), satirlar.join(QLatin1Char(','))));
        auto form = ac(l);
        QVERIFY(form);
        QCOMPARE(bul<QTabWidget>(*form, "cxPageControl1")->tabText(0), QString::fromUtf8(l.sayfa));
        auto* grid = bul<DataGrid>(*form, "DBAdvGrid1");
        QCOMPARE(grid->model()->rowCount(), 120);
        QStringList basliklar;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            basliklar << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(basliklar, l.sutunlar);
        auto* gezginler = bul<DataNavigator>(*form, "DBNavigator1");
        // Every list expects the same ten hints in navigator order, with First and Last hidden and
        // Refresh shown.
        QCOMPARE(gezginler->hints(), (QStringList{"İLK KAYIT", "ÖNCEKİ KAYIT", "SONRAKİ KAYIT", "SON KAYIT", "YENİ KAYIT",
                                                 "KAYIT SİL", "DÜZENLE", "KAYDET", "İPTAL ET", "YENİLE"}));
        QVERIFY(gezginler->button(DataNavigator::First)->isHidden());
        QVERIFY(gezginler->button(DataNavigator::Last)->isHidden());
        QVERIFY(!gezginler->button(DataNavigator::Refresh)->isHidden());
        // Opening the form must not leave the Birimquery dataset in insert state.
        QCOMPARE(dm->dataset(QStringLiteral("Birimquery"))->state() == Dataset::State::Insert, false);
    }

    // No validation: an empty or a repeated name is stored as typed.
    void addChangeAndDelete_data() { listeSatirlari(); }
    void addChangeAndDelete()
    {
        QFETCH(int, sira);
        const Liste& l = listeler().at(sira);
        // Reads the names in id order, with a null name shown as "-", so the empty third entry can
        // be compared.
        const QString adlar = QStringLiteral("select coalesce(%1,'-') from %2 order by id").arg(QLatin1String(l.adAlani), QLatin1String(l.tablo));
        auto form = ac(l);
        auto* ad = bul<QLineEdit>(*form, l.adEdit);
        // Two identical names and an empty one, each added with Insert, typing, then Post.
        for (const QString& metin : {QStringLiteral("ŞİŞE"), QStringLiteral("ŞİŞE"), QString()}) {
            gezgin(*form, DataNavigator::Insert);
            yaz(ad, metin);
            gezgin(*form, DataNavigator::Post);
        }
        QCOMPARE(o().sutun(adlar), (QStringList{"ŞİŞE", "ŞİŞE", "-"}));

        // Moves the grid's dataset to id 2; the expected result below shows this is the second
        // insert.
        QVERIFY(form->findChild<DataGrid*>(QStringLiteral("DBAdvGrid1"))->dataset()->locate(QStringLiteral("id"), 2));
        gezgin(*form, DataNavigator::Edit);
        yaz(ad, QStringLiteral("ıslak mendil"));
        gezgin(*form, DataNavigator::Post);
        QCOMPARE(o().sutun(adlar), (QStringList{"ŞİŞE", "ıslak mendil", "-"}));

        // Queues Yes for the delete confirmation; the current record, the edited one, is the one
        // removed.
        Dialogs::answerNext(QMessageBox::Yes);
        gezgin(*form, DataNavigator::Delete);
        QCOMPARE(o().sutun(adlar), (QStringList{"ŞİŞE", "-"}));
    }

    void keys_data() { listeSatirlari(); }
    void keys()
    {
        QFETCH(int, sira);
        const Liste& l = listeler().at(sira);
        // One row so the form opens on a record.
        o().exec(QStringLiteral("insert into %1 (%2) values ('x')").arg(QLatin1String(l.tablo), QLatin1String(l.adAlani)));
        auto form = ac(l);
        // The form is made the active window so key presses change keyboard focus and focusWidget
        // reports it.
        QApplication::setActiveWindow(form.get());
        auto* ad = bul<QLineEdit>(*form, l.adEdit);
        ad->setFocus();
        QTest::keyClick(ad, Qt::Key_Return);
        // Enter moves focus off the name editor only for lists with enterIleri set; Escape then
        // must close the form whichever widget holds focus.
        QCOMPARE(QApplication::focusWidget() != ad, l.enterIleri);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    // The card's "Birim Ekle" and "Marka Ekle" open the lists; what was added is offered at once.
    void addingFromTheStockCard_data()
    {
        QTest::addColumn<QString>("dugme");
        QTest::addColumn<QString>("sinif");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("combo");
        QTest::newRow("unit") << "birimEkleButton" << "Tbirimform" << "birimadiEdit" << "birimCombo";
        QTest::newRow("brand") << "markaEkleButton" << "Tmarkaform" << "markaadiEdit" << "markaCombo";
    }
    void addingFromTheStockCard()
    {
        QFETCH(QString, dugme);
        QFETCH(QString, sinif);
        QFETCH(QString, edit);
        QFETCH(QString, combo);
        // The card is built directly rather than through the registry.
        Tstokekranform kart;
        kart.show();
        QString gosterilen;
        // Stands in for the modal run of the list the button opens: records its object name, adds
        // "KOLİ" and returns Accepted as the dialog result.
        Dialogs::setModalHandler([&](QDialog& form) {
            gosterilen = form.objectName();
            gezgin(form, DataNavigator::Insert);
            yaz(bul<QLineEdit>(form, qPrintable(edit)), QStringLiteral("KOLİ"));
            gezgin(form, DataNavigator::Post);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(bul<QPushButton>(kart, qPrintable(dugme)), Qt::LeftButton);
        QCOMPARE(gosterilen, sinif);
        // The combo must offer "KOLİ" as soon as the list closes, without reopening the card.
        QVERIFY(bul<QComboBox>(kart, qPrintable(combo))->findText(QStringLiteral("KOLİ")) >= 0);
    }
};

QTEST_MAIN(BirimformTest)
#include "tst_birimform.moc"
