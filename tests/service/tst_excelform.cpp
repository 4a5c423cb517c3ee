/*
 * Drives the Texcelform import screen, shown offscreen, against a company database fixture. It
 * builds .xlsx workbooks on the fly with libxlsxwriter in a temporary directory. A typical test
 * opens a form of one kind, queues a file answer with Dialogs and clicks the page's file button,
 * picks mapping combo entries by caption and column index, and clicks the page's start button. It
 * then compares and clears the texts of the message boxes that were shown. init empties every
 * table the pages write to, and cleanup fails on an unanswered question or an unread box, so each
 * test must consume what it caused.
 */
#include "app/formregistry.h"
#include "platform/dialogs.h"
#include "service/excelform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <xlsxwriter.h>

using namespace FormDriver;

namespace {
// The boxes shown, without the file pickers the tests answered.
QList<Dialogs::Shown> boxes()
{
    // OpenFile entries are dropped because choose answers a file picker on every pick, so keeping
    // them would add the picker to each comparison.
    QList<Dialogs::Shown> out;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind != Dialogs::Kind::OpenFile)
            out << s;
    return out;
}

// Returns the texts of the non-picker boxes and then clears the record, so each call sees only
// what was shown since the previous call. cleanup expects this to come back empty.
QStringList shown()
{
    QStringList out;
    for (const Dialogs::Shown& s : boxes())
        out << s.text;
    Dialogs::clearShown();
    return out;
}

// A cell to write: text, number, date, or nothing (a formatted blank).
using Cell = QVariant;
}

// The Excel import screen offscreen on the test server: the page of the opener's kind, file choice and
// mapping lists from the header row, whole imports from .xlsx and .xls, and a bad cell leaving nothing.
class ExcelFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    // Holds every workbook a test writes. A name reused across data rows of one test overwrites
    // the earlier file.
    QTemporaryDir dir_;

    TestDb& db() { return fx_->db(); }
    // Row count of a table, read through the fixture's database. The table name is concatenated
    // into the SQL, so only fixed names are passed.
    int count(const QString& table) { return db().scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // A workbook of these rows on its first sheet (row 1 first), with formatted blank rows after them.
    QString workbook(const QString& name, const QList<QList<Cell>>& rows, int trailingBlanks = 3)
    {
        // The path is turned to UTF-8 because libxlsxwriter takes a C string, and Turkish letters
        // in names must survive that conversion.
        const QString path = dir_.filePath(name);
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* date = workbook_add_format(wb);
        // Dates get a date number format. Without one, Excel would show the cell as a bare serial
        // number.
        format_set_num_format(date, "dd.mm.yyyy");
        lxw_format* border = workbook_add_format(wb);
        // The trailing blanks need a format because libxlsxwriter skips a blank cell that has
        // none. These rows exist in the sheet but hold no value.
        format_set_border(border, LXW_BORDER_THIN);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                // The cell type follows the QVariant. QString is written as text, and a null
                // QString becomes an empty-text cell. Int and Double are written as numbers, and
                // QDate as a date-time. An invalid QVariant writes nothing, so that cell is
                // absent.
                if (v.typeId() == QMetaType::QString)
                    worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr);
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                    worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
                else if (v.typeId() == QMetaType::QDate) {
                    const QDate d = v.toDate();
                    // The time part is zero, so QDate(1980, 5, 6) is stored as midnight of
                    // 06.05.1980.
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(ws, r, c, &dt, date);
                }
            }
        // Blanks go in column A of the rows right after the data. For example, four rows with the
        // default 3 put blanks at indices 4 to 6, which are sheet rows 5 to 7.
        for (int r = 0; r < trailingBlanks; ++r)
            worksheet_write_blank(ws, rows.size() + r, 0, border);
        // The file is written only on close. A failure aborts the whole run, since every later
        // check would read a file that does not exist.
        if (workbook_close(wb) != LXW_NO_ERROR)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // aktarimturu is assigned before show(). The caller owns the form, so it is destroyed when the
    // test returns.
    std::unique_ptr<Texcelform> open(int kind)
    {
        auto form = std::make_unique<Texcelform>();
        form->aktarimturu = kind;
        form->show();
        return form;
    }

    void choose(Texcelform& form, int page, const QString& path)
    {
        // The answer must be queued before the click, because the click is what asks for a file.
        // The button name is the page number appended, as in dosyaSecButton1.
        Dialogs::answerNextFile(path);
        control<QPushButton>(form, QStringLiteral("dosyaSecButton%1").arg(page).toUtf8().constData())->click();
    }

    void map(Texcelform& form, int page, const QString& caption, int column)
    {
        // Index 0 is the "< lütfen seçiniz >" placeholder, so index n selects sheet column n. For
        // example, 1 selects column A.
        QComboBox* list = form.mapping(page, caption);
        // A failing QVERIFY2 returns only from this helper, so the caller goes on and the test is
        // still marked failed.
        QVERIFY2(list, qPrintable(caption));
        list->setCurrentIndex(column);
    }

    void start(Texcelform& form, int page)
    {
        control<QPushButton>(form, QStringLiteral("baslaButton%1").arg(page).toUtf8().constData())->click();
    }

private slots:
    void initTestCase()
    {
        // Dialogs is switched to test mode before the fixture or any form exists.
        Dialogs::setTestMode(true);
        QVERIFY(dir_.isValid());
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("excelform"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
    }
    void cleanupTestCase() { fx_.reset(); }

    void init()
    {
        Dialogs::reset();
        // Every table the pages write to is emptied, so counts and group_concat results hold only
        // the current test's rows.
        fx_->clear({QStringLiteral("cari"), QStringLiteral("stokkartlar"), QStringLiteral("stokhareketleri"), QStringLiteral("stokfiyatlar"),
                    QStringLiteral("stokfiyatturleri"), QStringLiteral("carihareketler"), QStringLiteral("kasalar"), QStringLiteral("kasa")});
    }
    void cleanup()
    {
        // A test that leaves a question unanswered or a box unread fails here, after its own
        // checks.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
        QCOMPARE(shown(), QStringList());
    }

    // The opener's kind picks the page; anything else is the customer cards.
    void opensOnThePageOfTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        // Kinds 2 to 7 give page kind minus one, so kind 5 opens page 4. Kinds 0, 1, 8 and -1 all
        // expect page 0.
        for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1})
            QTest::newRow(qPrintable(QString::number(k))) << k << (k >= 2 && k <= 7 ? k - 1 : 0);
    }
    void opensOnThePageOfTheKind()
    {
        QFETCH(int, kind);
        QFETCH(int, page);
        int shownPage = -1;
        // The registry shows the form modally, so the tab index can only be read inside this
        // handler. The handler then rejects the dialog so that open returns.
        Dialogs::setModalHandler([&](QDialog& d) {
            shownPage = control<QTabWidget>(d, "sayfalar")->currentIndex();
            return int(QDialog::Rejected);
        });
        FormRegistry::instance().open(QStringLiteral("Texcelform"), nullptr, {{QStringLiteral("aktarimturu"), kind}});
        // The handler captures a local by reference, so it is removed before this function ends.
        Dialogs::setModalHandler({});
        QCOMPARE(shownPage, page);
    }

    // Customers from an .xlsx: lists from the header row (a blank title included), trailing blank rows
    // ignored, an empty key skipped and counted, dates written as dates; run again, all updated.
    void importsCustomersFromXlsx()
    {
        // The second header is a null QString, which gives an empty item at list index 2. The
        // second data row holds a numeric key and a date written as text. The last data row has no
        // key.
        const QString path = workbook(QStringLiteral("cariler.xlsx"),
                                      {{QStringLiteral("Kod"), QString(), QStringLiteral("Ad"), QStringLiteral("Doğum")},
                                       {QStringLiteral("C1"), QStringLiteral("not"), QStringLiteral("Ali & Veli"), QDate(1980, 5, 6)},
                                       {1002.0, QVariant(), QStringLiteral("Ayşe"), QStringLiteral("07.08.1990")},
                                       {QVariant(), QVariant(), QStringLiteral("Kodsuz"), QVariant()}});
        auto form = open(1);
        choose(*form, 1, path);
        QCOMPARE(control<QLineEdit>(*form, "dosyaEdit1")->text(), QDir::toNativeSeparators(path));
        QComboBox* kod = form->mapping(1, QStringLiteral("Cari Kodu"));
        QStringList items;
        for (int i = 0; i < kod->count(); ++i)
            items << kod->itemText(i);
        // Captions follow the placeholder in column order, so indices 1 to 4 are columns A to D.
        QCOMPARE(items, (QStringList{"< lütfen seçiniz >", "Kod", "", "Ad", "Doğum"}));
        // Every page's lists are rebuilt, not only this one's.
        QCOMPARE(form->mapping(6, QStringLiteral("Tutar"))->count(), 5);

        // Cari Kodu takes A, Cari Adı takes C and Doğum Tarihi takes D. Column B stays unmapped.
        map(*form, 1, QStringLiteral("Cari Kodu"), 1);
        map(*form, 1, QStringLiteral("Cari Adı"), 3);
        map(*form, 1, QStringLiteral("Doğum Tarihi"), 4);
        start(*form, 1);
        // The two new rows are C1 and 1002. The Kodsuz row is the one skipped for its empty key,
        // and the trailing formatted blanks appear in neither count.
        QCOMPARE(shown(), QStringList{QStringLiteral("2 Adet yeni kayıt ve 0 adet kayıt güncellendi\n1 satır, anahtar hücresi boş olduğundan atlandı")});
        // The number 1002.0 is stored as "1002". Both the real date cell and the text "07.08.1990"
        // end up as ISO dates.
        QCOMPARE(db().scalar(QStringLiteral("select group_concat(concat_ws('|', cari_kodu, cari_adi, dogumtarihi) order by id separator ';') from cari")).toString(),
                 QStringLiteral("C1|Ali & Veli|1980-05-06;1002|Ayşe|1990-08-07"));
        // A finished run leaves the progress bar at its maximum.
        QCOMPARE(control<QProgressBar>(*form, "progressBar1")->value(), control<QProgressBar>(*form, "progressBar1")->maximum());

        // The workbook was released: a second run starts by choosing the file again.
        start(*form, 1);
        QCOMPARE(shown(), QStringList{QStringLiteral("Lütfen önce aktarılacak Excel dosyasını seçiniz.")});
        choose(*form, 1, path);
        // A new file puts every list back to "< lütfen seçiniz >".
        QCOMPARE(form->mapping(1, QStringLiteral("Cari Kodu"))->currentIndex(), 0);
        map(*form, 1, QStringLiteral("Cari Kodu"), 1);
        start(*form, 1);
        // Both keys now exist, so the same rows count as updated and the table still holds two.
        QCOMPARE(shown(), QStringList{QStringLiteral("0 Adet yeni kayıt ve 2 adet kayıt güncellendi\n1 satır, anahtar hücresi boş olduğundan atlandı")});
        QCOMPARE(count(QStringLiteral("cari")), 2);
    }

    // Header row 3: data from row 4. Unticked: from row 1, the header itself imported as a row.
    void headerRowChoice_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("codes");
        // Ticked: captions come from row 3 and data from row 4, so only S1 is imported. Unticked:
        // rows are read from row 1 with column A as the key, and the empty row 2 yields no card.
        QTest::newRow("ticked") << true << "S1";
        QTest::newRow("unticked") << false << "başlık,Kod,S1";
    }
    void headerRowChoice()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, codes);
        const QString path = workbook(QStringLiteral("stok.xlsx"), {{QStringLiteral("başlık")}, {QVariant()},
                                                                    {QStringLiteral("Kod"), QStringLiteral("Ad")},
                                                                    {QStringLiteral("S1"), QStringLiteral("Kalem")}});
        auto form = open(3);
        // The header row and the tick are set before the file is chosen. In both cases the test
        // expects the lists to come from row 3.
        control<QSpinBox>(*form, "baslikSpin3")->setValue(3);
        control<QCheckBox>(*form, "baslikCheck3")->setChecked(ticked);
        choose(*form, 3, path);
        QCOMPARE(form->mapping(3, QStringLiteral("Stok Kodu"))->itemText(1), QStringLiteral("Kod"));
        map(*form, 3, QStringLiteral("Stok Kodu"), 1);
        start(*form, 3);
        // The result box is the only one, so the empty row 2 produces no separate message.
        QCOMPARE(shown().size(), 1);
        QCOMPARE(db().scalar(QStringLiteral("select group_concat(stok_kodu order by id) from stokkartlar")).toString(), codes);
    }

    // The committed .xls read through FreeXL, customers with "Hiçbir Değişiklik Yapma" for the known one.
    void importsCustomersFromXls()
    {
        // C100 exists beforehand so that the no-change option has a known row to leave as it is.
        db().exec(QStringLiteral("insert into cari (cari_kodu, cari_adi) values ('C100', 'Eski')"));
        auto form = open(1);
        choose(*form, 1, QStringLiteral(PELMORA_SOURCE_DIR "/tests/data/excel/cariler.xls"));
        // In this .xls the caption "Cari Adı" is the second column, so it is index 2.
        QCOMPARE(form->mapping(1, QStringLiteral("Cari Adı"))->itemText(2), QStringLiteral("Cari Adı"));
        map(*form, 1, QStringLiteral("Cari Kodu"), 1);
        map(*form, 1, QStringLiteral("Cari Adı"), 2);
        map(*form, 1, QStringLiteral("Doğum Tarihi"), 4);
        control<QRadioButton>(*form, "cariDegistirmeRadio")->setChecked(true);
        start(*form, 1);
        // C100 counts as neither new nor updated, and the file adds one new row.
        QCOMPARE(shown(), QStringList{QStringLiteral("1 Adet yeni kayıt ve 0 adet kayıt güncellendi")});
        // ifnull turns a missing birth date into "-". Neither row gets one.
        QCOMPARE(db().scalar(QStringLiteral("select group_concat(concat_ws('|', cari_kodu, cari_adi, ifnull(dogumtarihi, '-')) order by id separator ';') from cari")).toString(),
                 QStringLiteral("C100|Eski|-;1001|Şule & Ece|-"));
    }

    // A cell that is no number halfway down: an error naming the row, nothing of the file written.
    void badCellLeavesNothing()
    {
        // Kasa row id 2 exists so that every row's Kasa Kodu of 2 resolves.
        db().exec(QStringLiteral("insert into kasalar (id, kasaadi) values (2, 'Merkez')"));
        // Sheet rows 2 and 3 are valid, row 4 holds the text "yirmi" under Tutar, and row 5 is
        // valid again.
        const QString path = workbook(QStringLiteral("kasa.xlsx"), {{QStringLiteral("Kasa"), QStringLiteral("Tutar")},
                                                                    {2.0, 10.0}, {2.0, 20.0}, {2.0, QStringLiteral("yirmi")}, {2.0, 5.0}});
        auto form = open(6);
        choose(*form, 6, path);
        map(*form, 6, QStringLiteral("Kasa Kodu"), 1);
        map(*form, 6, QStringLiteral("Tutar"), 2);
        start(*form, 6);
        const QList<Dialogs::Shown> s = boxes();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].kind, Dialogs::Kind::Error);
        // The row number counts the header, so the third data row is reported as row 4.
        QVERIFY2(s[0].text.startsWith(QStringLiteral("4. satırdaki \"Tutar\" hücresi sayı değil: \"yirmi\"")), qPrintable(s[0].text));
        Dialogs::clearShown();
        QVERIFY(Dialogs::takeShownInTransaction().isEmpty());
        // The rows before the bad one are not kept either, so the table stays empty.
        QCOMPARE(count(QStringLiteral("kasa")), 0);
        // The form is usable again after the error.
        QVERIFY(form->isEnabled());
    }

    // The key unmapped: its message and nothing written; a required mapping unset: an error.
    void mappingsMissing()
    {
        const QString path = workbook(QStringLiteral("hareket.xlsx"), {{QStringLiteral("Kod"), QStringLiteral("Miktar")}, {QStringLiteral("S1"), 1.0}});
        auto form = open(4);
        choose(*form, 4, path);
        start(*form, 4);
        // With nothing mapped, only the key message appears, and no required-field check is
        // reported.
        QCOMPARE(shown(), QStringList{QStringLiteral("Stok Hareket Kayıtları Stok kodu Field na Göre işlem yapar. Lütfen Seçiniz. ( Yeni kayıtta işleme alınmaz) ")});
        map(*form, 4, QStringLiteral("Stok Kodu"), 1);
        map(*form, 4, QStringLiteral("Miktar"), 2);
        start(*form, 4);
        // Fiyat is required on this page, so Stok Kodu and Miktar alone still stop the run.
        QCOMPARE(shown(), QStringList{QStringLiteral("\"Fiyat\" alanı için bir sütun seçiniz.")});
        QCOMPARE(count(QStringLiteral("stokhareketleri")), 0);
    }

    // A card page without its code column: the page's message for every row, then the counts, and the
    // workbook released.
    void cardPageWithoutKey_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        QTest::newRow("customers") << 1 << "Cari Kart Bilgileri Cari kodu Field na Göre işlem yapar. Lütfen Seçiniz. ( Yeni kayıtta işleme alınmaz) "
                                   << "0 Adet yeni kayıt ve 0 adet kayıt güncellendi";
        QTest::newRow("stock cards") << 3 << "Stok Kart Bilgileri Stok kodu Field na Göre işlem yapar. Lütfen Seçiniz. ( Yeni kayıtta işleme alınmaz) "
                                     << "0 Adet yeni Stok kayıt edildi ve 0 adet stok kaydı güncellendi";
    }
    void cardPageWithoutKey()
    {
        QFETCH(int, page);
        QFETCH(QString, key);
        QFETCH(QString, result);
        const QString path = workbook(QStringLiteral("kodsuz.xlsx"), {{QStringLiteral("Kod"), QStringLiteral("Ad")},
                                                                      {QStringLiteral("K1"), QStringLiteral("Bir")},
                                                                      {QStringLiteral("K2"), QStringLiteral("İki")}},
                                      0);
        auto form = open(page);
        choose(*form, page, path);
        // Only the name column is mapped, leaving the code column unset.
        map(*form, page, page == 1 ? QStringLiteral("Cari Adı") : QStringLiteral("Stok Adı"), 2);
        start(*form, page);
        // One key message per data row comes first, then the result box with both counts at zero.
        QCOMPARE(shown(), (QStringList{key, key, result}));
        QCOMPARE(count(QStringLiteral("cari")) + count(QStringLiteral("stokkartlar")), 0);
        // The run released the workbook, so a second start asks for a file again.
        start(*form, page);
        QCOMPARE(shown(), QStringList{QStringLiteral("Lütfen önce aktarılacak Excel dosyasını seçiniz.")});
    }

    // The price page lists the price titles; the workbook stays open for another title.
    void importsPrices()
    {
        db().exec(QStringLiteral("insert into stokfiyatturleri (fiyattanimi) values ('Perakende'), ('Toptan')"));
        db().exec(QStringLiteral("insert into stokkartlar (stok_kodu) values ('S1')"));
        // S9 has no stock card, so it is the row reported as not found.
        const QString path = workbook(QStringLiteral("fiyat.xlsx"), {{QStringLiteral("Kod"), QStringLiteral("Fiyat")}, {QStringLiteral("S1"), 12.5}, {QStringLiteral("S9"), 1.0}});
        auto form = open(7);
        QComboBox* titles = control<QComboBox>(*form, "fiyatBaslikCombo");
        QCOMPARE(titles->count(), 2);
        // The titles come from stokfiyatturleri in insertion order, and the first one is selected.
        QCOMPARE(titles->currentText(), QStringLiteral("Perakende"));
        choose(*form, 7, path);
        map(*form, 7, QStringLiteral("Stok Kodu"), 1);
        map(*form, 7, QStringLiteral("Fiyat"), 2);
        start(*form, 7);
        // The title and turCombo are changed without picking the file again, which works because
        // the workbook stayed loaded after the first run.
        titles->setCurrentIndex(1);
        control<QComboBox>(*form, "turCombo")->setCurrentIndex(1);
        start(*form, 7);
        QCOMPARE(shown(), (QStringList{"1 Adet yeni kayıt, 0 Adet Kayıt Düzenlendi ve 1 adet kayıt stok bulunamadığından islem yapılmadı",
                                       "1 Adet yeni kayıt, 0 Adet Kayıt Düzenlendi ve 1 adet kayıt stok bulunamadığından islem yapılmadı"}));
        // Each run adds a new S1 row under the title and tur chosen at that run. The price is
        // stored with four decimals.
        QCOMPARE(db().scalar(QStringLiteral("select group_concat(concat_ws('|', fiyatbaslik, fiyat, tur) order by id separator ';') from stokfiyatlar")).toString(),
                 QStringLiteral("Perakende|12.5000|2;Toptan|12.5000|1"));
    }

    // A file that is no workbook: the error box, and no workbook kept.
    void unreadableFile()
    {
        const QString path = dir_.filePath(QStringLiteral("metin.xlsx"));
        // Plain text is saved under an .xlsx name, so only the content makes it unreadable.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Kod;Ad\n");
        f.close();
        auto form = open(1);
        choose(*form, 1, path);
        const QList<Dialogs::Shown> s = boxes();
        QCOMPARE(s.size(), 1);
        QVERIFY2(s[0].text.startsWith(QStringLiteral("Excel dosyası okunamadı")), qPrintable(s[0].text));
        Dialogs::clearShown();
        // A failed read leaves no workbook, so start asks for a file.
        start(*form, 1);
        QCOMPARE(shown(), QStringList{QStringLiteral("Lütfen önce aktarılacak Excel dosyasını seçiniz.")});
    }
};

QTEST_MAIN(ExcelFormTest)
#include "tst_excelform.moc"
