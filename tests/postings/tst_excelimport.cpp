/*
 * Runs ExcelImport::run for each kind of workbook and checks the rows, counts and summary messages
 * it leaves. initTestCase snapshots the empty seeded database once. Before every case or data row,
 * init restores that snapshot, reconnects, clears cached column limits and seeds one customer, one
 * stock card, a bank and a cash box with fixed ids; cleanup drops the fault trigger. Most cases go
 * through import(), which commits only when run returns, so after a refusal the checks count what
 * stayed. The two race cases call run directly on two connections at once.
 */
#include "platform/columnlimits.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"
#include "postings/excelimport.h"
#include "postings/refusal.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <memory>

using namespace ExcelImport;

using PostingFixture::faultTrigger;
using PostingFixture::Null;
using PostingFixture::raceOnTwoConnections;
using PostingFixture::RaceOutcome;
using PostingFixture::RaceStep;
using PostingFixture::rowsOf;

namespace {
// Connection name every case uses; the session and the rows() reads both go through it.
const QString Conn = QStringLiteral("excelimport");
// Stamp time for the session; stored kayittarihi values show its date.
const QDateTime Now(QDate(2024, 3, 5), QTime(10, 0, 0));

// Builds a sheet row from caption/value pairs. Captions are read as UTF-8, so the Turkish captions
// match the import's field captions.
Row row(int number, std::initializer_list<std::pair<const char*, QVariant>> cells)
{
    Row r;
    r.number = number;
    for (const auto& [caption, value] : cells)
        r.cells.insert(QString::fromUtf8(caption), value);
    return r;
}
}

// Lets QTest data columns carry single rows and whole files.
Q_DECLARE_METATYPE(ExcelImport::Row)
Q_DECLARE_METATYPE(QVector<ExcelImport::Row>)

// The workbook import without a window: every kind's columns, matching, counts and stamps, the rows
// it skips, and a file with a bad cell or a server fault midway leaving nothing.
class ExcelImportTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    // Workstation 7, which is why stamp columns are expected as "7".
    Session session_;
    // Id of stock card S1, seeded in init.
    qint64 stok_ = 0;

    QList<QStringList> rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    int count(const QString& table) { return db_->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // A throw from run skips commit, so the caller can check that nothing from the file was kept.
    Counts import(Kind kind, const QVector<Row>& rs, const Options& o = {})
    {
        Transaction t(Conn);
        const Counts c = run(session_, kind, rs, o);
        t.commit();
        return c;
    }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("excelimport"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // Snapshot of the freshly created database, restored by init before each case.
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }

    // Bank id 3 and cash box id 2 are fixed because movement rows refer to them by those numbers.
    void init()
    {
        db_->restoreRows();
        db_->connect(Conn);
        // refusalsNameRowAndField alters kasa columns, so limits cached by an earlier case would
        // be out of date.
        ColumnLimits::forget(QSqlDatabase::database(Conn));   // a case may have changed a column
        session_ = Session::at(Conn, 7, Now);
        db_->exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, telefon) values ('C1', 'Eski', '555')"));
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, adet) values ('S1', 'Kalem', 4)"));
        stok_ = db_->scalar(QStringLiteral("select max(id) from stokkartlar")).toLongLong();
        db_->exec(QStringLiteral("insert into bankalar (id, bankaadi) values (3, 'Ziraat')"));
        db_->exec(QStringLiteral("insert into kasalar (id, kasaadi) values (2, 'Merkez')"));
    }
    // Removes a trigger named ariza if a fault case installed one, so it cannot refuse the next
    // case's inserts.
    void cleanup() { db_->exec(QStringLiteral("drop trigger if exists ariza")); }

    // Customer cards: new codes inserted, known ones updated in their mapped columns only, an empty
    // mapped cell emptying its column, a number key read as its digits, an empty key skipped.
    void customerCards()
    {
        // C1 is known and is updated. The number 1001.0 is read as the code "1001" and inserted. A
        // null key and a blank "  " key are both skipped as empty keys.
        const QVector<Row> rs{
            row(2, {{"Cari Kodu", "C1"}, {"Cari Adı", "Yeni"}, {"Doğum Tarihi", QDate(1980, 1, 2)}, {"Gsm", QVariant()}}),
            row(3, {{"Cari Kodu", 1001.0}, {"Cari Adı", "Ayşe & Co"}, {"Doğum Tarihi", "05.03.1990"}, {"Gsm", 5321234567.0}}),
            row(4, {{"Cari Kodu", QVariant()}, {"Cari Adı", "Kodsuz"}}),
            row(5, {{"Cari Kodu", "  "}, {"Cari Adı", "Boşluk"}}),
        };
        const Counts c = import(Kind::Customers, rs);
        QCOMPARE(c.inserted, 1);
        QCOMPARE(c.updated, 1);
        QCOMPARE(c.emptyKey, 2);
        // The new card is active, as the quick customer's are; the known one keeps its state.
        QCOMPARE(rows(QStringLiteral("select cari_kodu, cari_adi, dogumtarihi, gsm, telefon, durum from cari order by id")),
                 (QList<QStringList>{{"C1", "Yeni", "1980-01-02", Null, "555", Null}, {"1001", "Ayşe & Co", "1990-03-05", "5321234567", Null, "1"}}));
        QCOMPARE(resultMessage(Kind::Customers, c),
                 QStringLiteral("1 Adet yeni kayıt ve 1 adet kayıt güncellendi\n2 satır, anahtar hücresi boş olduğundan atlandı"));

        // Run again with "Hiçbir Değişiklik Yapma" for both: nothing changes.
        Options none;
        // Both switches off: known codes are not updated and unknown codes are not inserted.
        none.insertMissing = none.updateExisting = false;
        // C9 is unknown and C1 would be renamed; neither happens.
        const Counts again = import(Kind::Customers, {row(2, {{"Cari Kodu", "C1"}, {"Cari Adı", "Başka"}}),
                                                      row(3, {{"Cari Kodu", "C9"}})}, none);
        QCOMPARE(again.inserted + again.updated, 0);
        QCOMPARE(count(QStringLiteral("cari")), 2);
        QCOMPARE(db_->scalar(QStringLiteral("select cari_adi from cari where cari_kodu='C1'")).toString(), QStringLiteral("Yeni"));
    }

    // Telephone and mobile numbers are stored in the customer card's form of ten digits, whatever way the
    // cell writes them, on a new card and on a known one; a number not so written is stored as it is.
    void phoneNumbersInTheCardsForm_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("stored");   // Null for none
        QTest::newRow("leading 0") << QVariant("05329998877") << "5329998877";
        QTest::newRow("+90") << QVariant("+905321112244") << "5321112244";
        QTest::newRow("90") << QVariant("905321112244") << "5321112244";
        QTest::newRow("0090 and blanks") << QVariant("0090 532 111 22 44") << "5321112244";
        QTest::newRow("+90, blanks and brackets") << QVariant("+90 (532) 111 22 44") << "5321112244";
        QTest::newRow("leading 0, area code in brackets") << QVariant("0 (212) 444 55 66") << "2124445566";
        QTest::newRow("dashes") << QVariant("0532-111-22-44") << "5321112244";
        QTest::newRow("a no-break space between the groups") << QVariant(QStringLiteral("0532\u00A0111\u00A02244")) << "5321112244";
        QTest::newRow("ten digits") << QVariant("5321112244") << "5321112244";
        QTest::newRow("a number cell") << QVariant(5321112244.0) << "5321112244";
        QTest::newRow("a number cell with the country code") << QVariant(905321112244.0) << "5321112244";
        QTest::newRow("empty") << QVariant("") << Null;
        QTest::newRow("an empty cell") << QVariant() << Null;
        // The last three rows are numbers that are neither ten digits nor a recognised prefix
        // form, and they are expected back exactly as typed.
        QTest::newRow("a short number") << QVariant("444 1 444") << "444 1 444";
        QTest::newRow("abroad") << QVariant("+49 30 1234567") << "+49 30 1234567";
        QTest::newRow("eleven digits without a leading 0") << QVariant("53211122445") << "53211122445";
    }
    void phoneNumbersInTheCardsForm()
    {
        QFETCH(QVariant, cell);
        QFETCH(QString, stored);
        // The same cell goes to a known card (C1, updated) and a new one (K1, inserted), in both
        // columns.
        const Counts c = import(Kind::Customers, {row(2, {{"Cari Kodu", "C1"}, {"Telefon", cell}, {"Gsm", cell}}),
                                                  row(3, {{"Cari Kodu", "K1"}, {"Telefon", cell}, {"Gsm", cell}})});
        QCOMPARE(c.inserted, 1);
        QCOMPARE(c.updated, 1);
        QCOMPARE(rows(QStringLiteral("select cari_kodu, telefon, gsm from cari order by id")),
                 (QList<QStringList>{{"C1", stored, stored}, {"K1", stored, stored}}));
    }

    // A customer file run twice: inserted the first time, updated the second.
    void customerFileTwice()
    {
        // Two codes new to the seeded database, which already holds C1, so three cards exist after
        // both runs.
        const QVector<Row> rs{row(2, {{"Cari Kodu", "A"}}), row(3, {{"Cari Kodu", "B"}})};
        QCOMPARE(import(Kind::Customers, rs).inserted, 2);
        const Counts second = import(Kind::Customers, rs);
        QCOMPARE(second.inserted, 0);
        QCOMPARE(second.updated, 2);
        QCOMPARE(count(QStringLiteral("cari")), 3);
    }

    // A code given twice in one file: the second row finds the card the first inserted, also when it
    // differs only in case, as the server compares codes.
    void codeTwiceInOneFile()
    {
        // "k5" finds the K5 card that row 2 inserted under the server's case-insensitive
        // comparison, so it counts as an update. The stored code becomes "k5", as the expected
        // rows show. X has no name cell, so its name stays Null.
        const Counts c = import(Kind::Customers, {row(2, {{"Cari Kodu", "K5"}, {"Cari Adı", "İlk"}}),
                                                  row(3, {{"Cari Kodu", "X"}}),
                                                  row(4, {{"Cari Kodu", "k5"}, {"Cari Adı", "Son"}})});
        QCOMPARE(c.inserted, 2);
        QCOMPARE(c.updated, 1);
        QCOMPARE(rows(QStringLiteral("select cari_kodu, cari_adi from cari where cari_kodu in ('K5', 'X') order by id")),
                 (QList<QStringList>{{"k5", "Son"}, {"X", Null}}));
    }

    // A card the import makes is active, as the card forms make one; a card it updates keeps its state.
    void newCardsAreActive_data()
    {
        // The kind is held as an int because the QTest column is an int; state is the query that
        // lists codes with their state column.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("state");
        QTest::newRow("customer cards") << int(Kind::Customers) << "Cari Kodu" << "select cari_kodu, durum from cari order by id";
        QTest::newRow("stock cards") << int(Kind::StockCards) << "Stok Kodu" << "select stok_kodu, stokdurumu from stokkartlar order by id";
    }
    void newCardsAreActive()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(QString, state);
        // A code init has already seeded for this kind.
        const QString known = Kind(kind) == Kind::Customers ? QStringLiteral("C1") : QStringLiteral("S1");
        Row yeni, eski;
        yeni.number = 2;
        yeni.cells.insert(key, QStringLiteral("YENİ"));
        eski.number = 3;
        eski.cells.insert(key, known);
        const Counts c = import(Kind(kind), {yeni, eski});
        QCOMPARE(c.inserted, 1);
        QCOMPARE(c.updated, 1);
        // Ordered by id, so the seeded card comes first with a Null state, and the new card
        // follows with "1".
        QCOMPARE(rows(state), (QList<QStringList>{{known, Null}, {"YENİ", "1"}}));
    }

    // The summary keeps the documented counts and names every code that more than one row gave, as
    // its first row wrote it and as the server compares codes, in the order of those first rows.
    void repeatedCodesAreNamed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("codes");   // one row each; "" an empty key cell
        QTest::addColumn<QString>("message");
        const QString customers = QStringLiteral("%1 Adet yeni kayıt ve %2 adet kayıt güncellendi");
        const QString stock = QStringLiteral("%1 Adet yeni Stok kayıt edildi ve %2 adet stok kaydı güncellendi");
        const QString named = QStringLiteral("\nDosyada birden fazla satırda geçen kodlar: ");
        for (const int kind : {int(Kind::Customers), int(Kind::StockCards)}) {
            const bool c = kind == int(Kind::Customers);
            const QString counts = c ? customers : stock;
            const QString known = c ? QStringLiteral("C1") : QStringLiteral("S1");
            const char* name = c ? "customers" : "stock cards";
            // Two new codes give 2 inserts and no list of repeated codes.
            QTest::addRow("%s: every code once", name) << kind << QStringList{"A", "B"} << counts.arg(2).arg(0);
            QTest::addRow("%s: a new code twice", name) << kind << QStringList{"A", "A"} << counts.arg(1).arg(1) + named + "A";
            // The known code appears twice and B once: 1 insert and 2 updates, with the known code
            // named once.
            QTest::addRow("%s: a known code twice", name) << kind << QStringList{known, "B", known} << counts.arg(1).arg(2) + named + known;
            // The server treats the two spellings as one code. The first row's spelling is the one
            // named, and the second row is an update.
            QTest::addRow("%s: letter case differs", name) << kind << QStringList{"kalemİ", "KALEMİ"} << counts.arg(1).arg(1) + named + "kalemİ";
            QTest::addRow("%s: dotted and dotless i differ", name) << kind << QStringList{"KALEMI", "KALEMİ"} << counts.arg(2).arg(0);
            // B, A and C are inserted and the three repeats update them, giving 3 and 3. Only B
            // and A repeat, named in the order of their first rows.
            QTest::addRow("%s: in the order of their first rows", name)
                << kind << QStringList{"B", "A", "C", "A", "B", "B"} << counts.arg(3).arg(3) + named + "B, A";
            // The two empty keys are counted on the skipped line and are not named as a repeated
            // code.
            QTest::addRow("%s: empty keys are no code", name)
                << kind << QStringList{"", "A", ""} << counts.arg(1).arg(0) + "\n2 satır, anahtar hücresi boş olduğundan atlandı";
            // 22 codes, each given twice: 22 inserts and 22 updates. The list stops after the
            // first 20 codes and adds " ve 2 kod daha".
            QStringList many;
            QStringList first20;
            for (int i = 1; i <= 22; ++i) {
                many << QStringLiteral("K%1").arg(i) << QStringLiteral("K%1").arg(i);
                if (i <= 20)
                    first20 << QStringLiteral("K%1").arg(i);
            }
            QTest::addRow("%s: a long list is cut", name) << kind << many << counts.arg(22).arg(22) + named + first20.join(", ") + " ve 2 kod daha";
        }
    }
    void repeatedCodesAreNamed()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, codes);
        QFETCH(QString, message);
        const QString key = Kind(kind) == Kind::Customers ? QStringLiteral("Cari Kodu") : QStringLiteral("Stok Kodu");
        QVector<Row> rs;
        for (const QString& code : codes) {
            Row r;
            // Sheet rows are numbered from 2, so the n-th code sits on row n + 1.
            r.number = int(rs.size()) + 2;
            // An empty string stands for an empty cell, which is sent as a null variant.
            r.cells.insert(key, code.isEmpty() ? QVariant() : QVariant(code));
            rs << r;
        }
        QCOMPARE(resultMessage(Kind(kind), import(Kind(kind), rs)), message);
    }

    // A file longer than one batch: every row written once; a bad cell near its end leaves none.
    void longFile()
    {
        QVector<Row> rs;
        for (int i = 0; i < 1203; ++i)
            rs << row(i + 2, {{"Kasa Kodu", 2.0}, {"Tutar", double(i)}, {"Açıklama", QStringLiteral("satır %1").arg(i + 2)}});
        QVector<Row> bad = rs;
        // Index 1150 is sheet row 1152, after earlier rows could already have been sent.
        bad[1150].cells.insert(QStringLiteral("Tutar"), QStringLiteral("?"));
        QVERIFY_THROWS_EXCEPTION(PostingRefused, import(Kind::CashMovements, bad));
        // The refused run committed nothing, so no row sent before the bad cell stayed.
        QCOMPARE(count(QStringLiteral("kasa")), 0);
        QCOMPARE(import(Kind::CashMovements, rs).inserted, 1203);
        QCOMPARE(rows(QStringLiteral("select count(*), sum(tutar), count(distinct aciklama) from kasa")),
                 (QList<QStringList>{{"1203", "723003.0000", "1203"}}));
    }

    // Movements of every kind, column by column, with their stamps.
    void movements_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Row>("input");
        QTest::addColumn<QString>("sql");
        // An empty expected list means the row must be skipped.
        QTest::addColumn<QStringList>("expected");   // empty: skipped
        // The customer toplam is borc − alacak, so 0 − 150 = −150, which is also the bakiye of
        // this first movement and gives ba "Alacaklı". With no due date cell, vadetarihi takes the
        // Tarih.
        QTest::newRow("customer: Borç 0, Alacak 150 gives -150")
            << 2 << row(2, {{"Cari Kodu", "C1"}, {"Açıklama", "Devir"}, {"Borç", 0.0}, {"Alacak", "150"}, {"Tarih", QDate(2024, 1, 31)}, {"İşlem", "DEVİR"}})
            << "select aciklama, borc, alacak, toplam, tarih, vadetarihi, islem, bakiye, ba, kaydeden, kayittarihi from carihareketler"
            << QStringList{"Devir", "0.0000", "150.0000", "-150.0000", "2024-01-31", "2024-01-31", "DEVİR", "-150.0000", "Alacaklı", "7", "2024-3-5"};
        // An empty Borç is stored as Null but counts as 0, so toplam is −20.5. Without a Tarih
        // cell, both dates are Null.
        QTest::newRow("customer: empty Borç is Null, counted as 0")
            << 2 << row(2, {{"Cari Kodu", "C1"}, {"Borç", QVariant()}, {"Alacak", 20.5}})
            << "select borc, alacak, toplam, tarih, vadetarihi from carihareketler"
            << QStringList{Null, "20.5000", "-20.5000", Null, Null};
        QTest::newRow("customer: unknown code skipped") << 2 << row(2, {{"Cari Kodu", "YOK"}, {"Borç", 1.0}, {"Alacak", 0.0}})
                                                       << "select id from carihareketler" << QStringList();
        // Here the expected toplam is +150 for the same Borç 0 and Alacak 150, the opposite sign
        // of the customer row. The number 77.0 is stored as the text "77".
        QTest::newRow("bank: Borç 0, Alacak 150 gives 150")
            << 5 << row(2, {{"Banka Kodu", 3.0}, {"Açıklama", "Havale"}, {"Evrak Numarası", 77.0}, {"İşlem Türü", "GİRİŞ"},
                            {"Gelir Gider Türü", "Kira"}, {"Borç", 0.0}, {"Alacak", 150.0}, {"Tarih", "2024-02-01"}})
            << "select bankaid, aciklama, evrakno, islemturu, ggtur, borc, alacak, toplam, islemtarihi, kaydeden, kayittarihi from bankahareketleri"
            << QStringList{"3", "Havale", "77", "GİRİŞ", "Kira", "0.0000", "150.0000", "150.0000", "2024-02-01", "7", "2024-3-5"};
        QTest::newRow("bank: unknown id skipped") << 5 << row(2, {{"Banka Kodu", 9.0}, {"Borç", 1.0}, {"Alacak", 0.0}})
                                                  << "select id from bankahareketleri" << QStringList();
        // "1.234,5" is read in Turkish notation as 1234.5, and the string "2" finds cash box 2.
        QTest::newRow("cash")
            << 6 << row(2, {{"Kasa Kodu", "2"}, {"Açıklama", "Satış"}, {"İşlem Türü", "GELİR"}, {"Tutar", "1.234,5"}, {"Tarih", QDate(2024, 3, 1)}})
            << "select kasa, aciklama, evrakno, islem, ggtur, tutar, tarih, kaydeden, kayittarihi from kasa"
            << QStringList{"2", "Satış", Null, "GELİR", Null, "1234.5000", "2024-03-01", "7", "2024-3-5"};
        // islemtutari is 2.5 × 4 = 10, temelmiktar is 1 and stokadet is 2.5. S1 started at adet 4
        // but ends at 2.5, because its only movement is this entry. islem is "AKTARIM".
        QTest::newRow("stock movement: adet as its movements say")
            << 4 << row(2, {{"Stok Kodu", "S1"}, {"Açıklama", "Açılış"}, {"İşlem Türü", "GİRİŞ"}, {"Miktar", 2.5}, {"Birim", "Adet"},
                            {"Fiyat", 4.0}, {"Tarih", QDate(2024, 1, 2)}, {"Depo", "Ana"}})
            << "select m.aciklama, m.islemturu, m.miktar, m.miktarbirim, m.temelmiktar, m.stokadet, m.urunfiyati, m.islemtutari,"
               " m.tarih, m.depo, m.islem, m.evrakno, m.kaydeden, m.kayittarihi, s.adet from stokhareketleri m join stokkartlar s on s.id=m.stok_id"
            << QStringList{"Açılış", "GİRİŞ", "2.500", "Adet", "1.000", "2.500", "4.000", "10.0000", "2024-01-02", "Ana", "AKTARIM", Null, "7", "2024-3-5", "2.500"};
        QTest::newRow("stock movement: quantity 0 skipped") << 4 << row(2, {{"Stok Kodu", "S1"}, {"Miktar", 0.0}, {"Fiyat", 4.0}})
                                                            << "select id from stokhareketleri" << QStringList();
        QTest::newRow("stock movement: unknown code skipped") << 4 << row(2, {{"Stok Kodu", "S9"}, {"Miktar", 1.0}, {"Fiyat", 4.0}})
                                                              << "select id from stokhareketleri" << QStringList();
    }
    void movements()
    {
        QFETCH(int, kind);
        QFETCH(Row, input);
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        const Counts c = import(Kind(kind), {input});
        const QList<QStringList> got = rows(sql);
        // A skipped row writes nothing, counts once as skipped, and is reported with 0 inserted.
        if (expected.isEmpty()) {
            QCOMPARE(got.size(), 0);
            QCOMPARE(c.skipped, 1);
            QVERIFY(resultMessage(Kind(kind), c).startsWith(QStringLiteral("0 Adet yeni kayıt ve 1 adet kayıt")));
        } else {
            QCOMPARE(got, QList<QStringList>{expected});
            QCOMPARE(c.inserted, 1);
        }
    }

    // Stock cards: the quantity taken as it stands, its decimals included, no movement written.
    void stockCards()
    {
        // On the known S1, Stok Adı is not mapped, so the name "Kalem" stays, and the empty
        // Garanti cell leaves grnt_bas Null. The new S2 reads "2,5" as 2.5.
        const Counts c = import(Kind::StockCards, {row(2, {{"Stok Kodu", "S1"}, {"Stok Adeti", 9.0}, {"Garanti Başlangıcı", QVariant()}}),
                                                   row(3, {{"Stok Kodu", "S2"}, {"Stok Adı", "Silgi"}, {"KDV Oranı", 8.0}, {"Stok Adeti", "2,5"}})});
        QCOMPARE(c.inserted, 1);
        QCOMPARE(c.updated, 1);
        QCOMPARE(rows(QStringLiteral("select stok_kodu, stok_adi, kdvorani, adet, grnt_bas from stokkartlar order by id")),
                 (QList<QStringList>{{"S1", "Kalem", Null, "9.000", Null}, {"S2", "Silgi", "8", "2.500", Null}}));
        // Card quantities are set directly; no movement rows explain them.
        QCOMPARE(count(QStringLiteral("stokhareketleri")), 0);
        QCOMPARE(resultMessage(Kind::StockCards, c), QStringLiteral("1 Adet yeni Stok kayıt edildi ve 1 adet stok kaydı güncellendi"));
    }

    // Prices: a title the stock has is updated and stamped as a change; a new title inserted.
    void stockPrices()
    {
        // Existing 'Perakende' price of 5, tur 2, stamped by user 1.
        db_->exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur, kaydeden, kayittarihi) values (:s, 'Perakende', 5, 2, 1, '2020-1-1')"),
                  {{"s", stok_}});
        Options o;
        o.priceTitle = QStringLiteral("Perakende");
        // The unknown code YOK is skipped and S1's existing title is updated.
        Counts c = import(Kind::StockPrices, {row(2, {{"Stok Kodu", "S1"}, {"Fiyat", 7.25}, {"Birim", "Adet"}}),
                                              row(3, {{"Stok Kodu", "YOK"}, {"Fiyat", 1.0}})}, o);
        QCOMPARE(c.updated, 1);
        QCOMPARE(c.skipped, 1);
        o.priceTitle = QStringLiteral("Toptan");
        // The new 'Toptan' row is expected with tur 1, while the updated 'Perakende' row keeps its
        // tur 2.
        o.purchasePrice = true;
        c = import(Kind::StockPrices, {row(2, {{"Stok Kodu", "S1"}, {"Fiyat", "3,5"}})}, o);
        QCOMPARE(c.inserted, 1);
        QCOMPARE(resultMessage(Kind::StockPrices, c),
                 QStringLiteral("1 Adet yeni kayıt, 0 Adet Kayıt Düzenlendi ve 0 adet kayıt stok bulunamadığından islem yapılmadı"));
        // The updated row keeps its original creator and stamp and gains degistiren 7. The
        // inserted row is stamped by 7, has no change stamp, and has a Null birim because its cell
        // was not given.
        QCOMPARE(rows(QStringLiteral("select stokid, fiyatbaslik, fiyat, birim, tur, kaydeden, kayittarihi, degistiren, degistirmetarihi from stokfiyatlar order by id")),
                 (QList<QStringList>{{QString::number(stok_), "Perakende", "7.2500", "Adet", "2", "1", "2020-1-1", "7", "2024-3-5"},
                                     {QString::number(stok_), "Toptan", "3.5000", Null, "1", "7", "2024-3-5", Null, Null}}));
    }

    // A cell that is not the number or date its column wants stops the file, naming its row; the rows
    // before it are gone with the transaction.
    void badCellLeavesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Row>("bad");
        QTest::addColumn<QString>("message");
        QTest::newRow("text in a number") << 2 << row(7, {{"Cari Kodu", "C1"}, {"Borç", "on beş"}, {"Alacak", 0.0}})
                                          << "7. satırdaki \"Borç\" hücresi sayı değil: \"on beş\"";
        // There is no 31st of February, so the text is refused as a date.
        QTest::newRow("not a date") << 1 << row(7, {{"Cari Kodu", "X"}, {"Doğum Tarihi", "31.02.2020"}})
                                    << "7. satırdaki \"Doğum Tarihi\" hücresi tarih değil: \"31.02.2020\"";
        // A number in a date column is refused, not read as a day count.
        QTest::newRow("a number for a date") << 6 << row(7, {{"Kasa Kodu", 2.0}, {"Tarih", 45000.0}})
                                             << "7. satırdaki \"Tarih\" hücresi tarih değil: \"45000\"";
        // The bad cell is refused even though the unknown code YOK would have made the row a skip.
        QTest::newRow("bad cell on a row that would be skipped") << 4 << row(7, {{"Stok Kodu", "YOK"}, {"Miktar", "x"}, {"Fiyat", 1.0}})
                                                                 << "7. satırdaki \"Miktar\" hücresi sayı değil: \"x\"";
        QTest::newRow("text for a quantity") << 3 << row(7, {{"Stok Kodu", "S5"}, {"Stok Adeti", "bir buçuk"}})
                                             << "7. satırdaki \"Stok Adeti\" hücresi sayı değil: \"bir buçuk\"";
    }
    void badCellLeavesNothing()
    {
        QFETCH(int, kind);
        QFETCH(Row, bad);
        QFETCH(QString, message);
        const Kind k = Kind(kind);
        // The first field of each kind is its key column.
        const QString key = fields(k).first().caption;
        QVector<Row> rs;
        Row good = row(2, {});
        // Cash movements key on cash box 2 as a number and stock movements on S1. Every other kind
        // uses C1, which is a known customer and, for stock cards, simply a new code.
        good.cells.insert(key, k == Kind::CashMovements ? QVariant(2.0) : QVariant(k == Kind::StockMovements ? "S1" : "C1"));
        // Filling every required column with 1.0 lets the good row pass, so only the bad row
        // fails.
        for (const QString& c : requiredCaptions(k))
            good.cells.insert(c, 1.0);
        rs << good << bad;
        const int cari = count(QStringLiteral("cari")), ch = count(QStringLiteral("carihareketler")), sk = count(QStringLiteral("stokkartlar")),
                  sh = count(QStringLiteral("stokhareketleri")), ks = count(QStringLiteral("kasa"));
        try {
            import(k, rs);
            QFAIL("the bad cell was taken");
        } catch (const PostingRefused& e) {
            QVERIFY2(e.text().startsWith(message), qPrintable(e.text()));
            // The refusal also tells the user that nothing from the file was imported.
            QVERIFY(e.text().contains(QStringLiteral("hiçbir kayıt aktarılmadı")));
        }
        QCOMPARE(count(QStringLiteral("cari")), cari);
        QCOMPARE(count(QStringLiteral("carihareketler")), ch);
        QCOMPARE(count(QStringLiteral("stokkartlar")), sk);
        QCOMPARE(count(QStringLiteral("stokhareketleri")), sh);
        QCOMPARE(count(QStringLiteral("kasa")), ks);
        // The good row's changes to C1 were not committed either.
        QCOMPARE(db_->scalar(QStringLiteral("select cari_adi from cari where cari_kodu='C1'")).toString(), QStringLiteral("Eski"));
    }

    // Stock on hand and the customer's figures are what their movements say once the file is in: the
    // stock's "GİRİŞ" less its "ÇIKIŞ" (as the server compares the texts; other kinds move nothing), the
    // totals table and the running balance.
    void figuresInStepWithTheMovements()
    {
        // S1's movements give 10 − 3 = 7, matching the stored adet set next.
        db_->exec(QStringLiteral("insert into stokhareketleri (stok_id, islemturu, stokadet) values (:s, 'GİRİŞ', 10), (:s, 'ÇIKIŞ', 3)"), {{"s", stok_}});
        db_->exec(QStringLiteral("update stokkartlar set adet=7 where id=:s"), {{"s", stok_}});
        const qint64 cari = db_->scalar(QStringLiteral("select id from cari where cari_kodu='C1'")).toLongLong();
        // An existing movement of 40 owed by C1.
        db_->exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (:c, 40, 0)"), {{"c", cari}});

        import(Kind::StockMovements, {row(2, {{"Stok Kodu", "S1"}, {"İşlem Türü", "GİRİŞ"}, {"Miktar", 5.0}, {"Fiyat", 1.0}}),
                                      row(3, {{"Stok Kodu", "s1"}, {"İşlem Türü", "çıkış"}, {"Miktar", 2.0}, {"Fiyat", 1.0}}),
                                      row(4, {{"Stok Kodu", "S1"}, {"İşlem Türü", "SAYIM"}, {"Miktar", 100.0}, {"Fiyat", 1.0}})});
        // The card becomes 7 + 5 − 2 = 10. The lowercase "çıkış" counts as an exit, and "s1" finds
        // S1, both under the server's comparison; SAYIM 100 moves nothing.
        QCOMPARE(db_->scalar(QStringLiteral("select round(adet) from stokkartlar where id=:s"), {{"s", stok_}}).toString(), QStringLiteral("10"));

        import(Kind::CustomerMovements, {row(2, {{"Cari Kodu", "C1"}, {"Borç", 100.0}, {"Alacak", 0.0}}),
                                         row(3, {{"Cari Kodu", "c1"}, {"Borç", 0.0}, {"Alacak", 30.0}})});
        // Debits total 40 + 100 = 140, credits total 30, and there are three movements. The
        // running balances read 40, 140 and 140 − 30 = 110.
        QCOMPARE(rows(QStringLiteral("select b.borctoplami, b.alacaktoplami, b.hareketsayisi, (select group_concat(bakiye order by id)"
                                     " from carihareketler) from caribakiye b")),
                 (QList<QStringList>{{"140.0000", "30.0000", "3", "40.0000,140.0000,110.0000"}}));
    }

    // Two workstations importing overlapping card files at once, in opposite orders: every code stays
    // one live card, and between them the files insert each code once and update the rest.
    void twoImportsAtOnceKeepCodesUnique_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");
        QTest::newRow("customers") << 1 << "cari" << "cari_kodu";
        QTest::newRow("stock cards") << 3 << "stokkartlar" << "stok_kodu";
    }
    void twoImportsAtOnceKeepCodesUnique()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, code);
        // Per round, each workstation imports 300 codes, and the two files share 150 of them.
        const int rounds = 3, each = 300, overlap = 150;
        const QString key = fields(Kind(kind)).first().caption;
        const QString name = kind == 1 ? QStringLiteral("Cari Adı") : QStringLiteral("Stok Adı");
        std::atomic<int> inserted{0}, updated{0};
        const RaceOutcome race = raceOnTwoConnections(db_->rootLogin(), QStringLiteral("ws"), rounds, [&](const QString& conn, int n, int round) {
            QVector<Row> rs;
            for (int i = 0; i < each; ++i) {
                // The second file starts where the first ends, overlapping it, and runs backwards.
                const int number = n == 1 ? i : (each - overlap) + (each - 1 - i);
                Row r;
                r.number = i + 2;
                // The round prefix keeps each round's codes apart, and the number is zero-padded
                // to four digits.
                r.cells.insert(key, QStringLiteral("R%1-%2").arg(round).arg(number, 4, 10, QLatin1Char('0')));
                r.cells.insert(name, QStringLiteral("ws%1").arg(n));
                rs << r;
            }
            const Counts c = run(Session::at(conn, n, Now), Kind(kind), rs);
            // Atomics, because both workstations add their counts.
            inserted += c.inserted;
            updated += c.updated;
            return RaceStep::Posted;
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(race.errors.join(QLatin1Char('\n'))));
        QCOMPARE(race.posted, 2 * rounds);
        // 300 + 150 = 450 distinct codes per round.
        const int codes = each + (each - overlap);
        // 3 × 450 = 1350 rows in all, so no code was inserted twice.
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from %1 where %2 like 'R%'").arg(table, code)).toInt(), rounds * codes);
        // The same 1350 live, distinct codes.
        QCOMPARE(db_->scalar(QStringLiteral("select count(distinct %2) from %1 where %2 like 'R%' and silindi=0").arg(table, code)).toInt(), rounds * codes);
        QCOMPARE(inserted.load(), rounds * codes);
        // 600 rows per round less 450 inserts leaves 150 updates, or 450 over three rounds.
        QCOMPARE(updated.load(), rounds * (2 * each - codes));
    }

    // Every refusal names the sheet row and the field in Turkish, whether the import sees the fault
    // before sending (a text or figure its column cannot hold) or the server refuses the rows (the
    // column changed meanwhile, a value another card holds), and nothing of the file stays.
    void refusalsNameRowAndField_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("change");   // made after the column limits were read
        QTest::addColumn<QVector<Row>>("input");
        QTest::addColumn<QString>("message");
        const auto cash = [](int n, const QVariant& tutar, const QVariant& aciklama, const QVariant& evrak) {
            return row(n, {{"Kasa Kodu", 2.0}, {"Tutar", tutar}, {"Açıklama", aciklama}, {"Evrak Numarası", evrak}});
        };
        // Cinsiyet holds at most 10 characters, so the import refuses row 3 before sending it. Row
        // 2's K1 is not kept either.
        QTest::newRow("text too long for its column")
            << 1 << QString() << QVector<Row>{row(2, {{"Cari Kodu", "K1"}}), row(3, {{"Cari Kodu", "K2"}, {"Cinsiyet", "çok uzun bir metin"}})}
            << "3. satır aktarılamadı: \"Cinsiyet\" alanı en fazla 10 karakter olabilir.";
        // 12345678 lies outside the ±9,999,999.999 the quantity allows.
        QTest::newRow("quantity out of range")
            << 4 << QString() << QVector<Row>{row(5, {{"Stok Kodu", "S1"}, {"Miktar", 12345678.0}, {"Fiyat", 1.0}})}
            << "5. satır aktarılamadı: \"Miktar\" alanına -9.999.999,999 ile 9.999.999,999 arasında bir değer giriniz.";
        // The amount is worked out as 9,000,000 × 9,000,000 = 8.1 × 10^13, which is beyond
        // 99,999,999,999.99.
        QTest::newRow("worked-out amount out of range")
            << 4 << QString() << QVector<Row>{row(6, {{"Stok Kodu", "S1"}, {"Miktar", 9000000.0}, {"Fiyat", 9000000.0}})}
            << "6. satır aktarılamadı: \"İşlem Tutarı (Fiyat x Miktar)\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz.";
        // aciklama shrinks to 5 characters after the import read the limits. "ikinci satır"
        // therefore passes the import's own check and is refused by the server, while "bir" and
        // "üç" fit.
        QTest::newRow("text too long, refused by the server")
            << 6 << "alter table kasa modify aciklama varchar(5)"
            << QVector<Row>{cash(2, 1.0, "bir", QVariant()), cash(3, 1.0, "ikinci satır", QVariant()), cash(4, 1.0, "üç", QVariant())}
            << "3. satır aktarılamadı: \"Açıklama\" alanı en fazla 5 karakter olabilir.";
        // decimal(6,2) holds at most 9,999.99, so the 12345 on row 4 is refused.
        QTest::newRow("amount out of range, refused by the server")
            << 6 << "alter table kasa modify tutar decimal(6,2)"
            << QVector<Row>{cash(2, 1.0, "a", QVariant()), cash(3, 2.0, "b", QVariant()), cash(4, 12345.0, "c", QVariant())}
            << "4. satır aktarılamadı: \"Tutar\" alanına -9.999,99 ile 9.999,99 arasında bir değer giriniz.";
        // "e1" collides with row 2's "E1" under the server's case-insensitive comparison.
        QTest::newRow("value another row holds")
            << 6 << "alter table kasa add unique key ux_kasa_evrakno (evrakno)"
            << QVector<Row>{cash(2, 1.0, "a", "E1"), cash(3, 1.0, "b", "E2"), cash(4, 1.0, "c", "e1")}
            << "4. satır aktarılamadı: \"Evrak Numarası\" alanındaki \"e1\" değeri başka bir kayıtta zaten var.";
    }
    void refusalsNameRowAndField()
    {
        QFETCH(int, kind);
        QFETCH(QString, change);
        QFETCH(QVector<Row>, input);
        QFETCH(QString, message);
        // Reading the kasa limits now puts them in the cache, so the import works from the limits
        // as they were before the change.
        if (!change.isEmpty()) {
            QVERIFY(ColumnLimits::find(QSqlDatabase::database(Conn), QStringLiteral("kasa"), QStringLiteral("aciklama")));
            db_->exec(change);
        }
        const int before = count(QStringLiteral("cari")) + count(QStringLiteral("stokhareketleri")) + count(QStringLiteral("kasa"));
        try {
            import(Kind(kind), input);
            QFAIL("the file was taken");
        } catch (const PostingRefused& e) {
            // The whole text must match, including the closing line that says nothing was
            // imported.
            QCOMPARE(e.text(), message + QStringLiteral("\nBu dosyadan hiçbir kayıt aktarılmadı."));
        }
        QCOMPARE(count(QStringLiteral("cari")) + count(QStringLiteral("stokhareketleri")) + count(QStringLiteral("kasa")), before);
    }

    // The session lost halfway through a file: the server rolled it all back, and the import says so as
    // every posting does.
    void lostConnectionRollsBackWholeFile()
    {
        QSqlQuery id(QSqlDatabase::database(Conn));
        // The server's id for this connection, needed to kill it from the other connection.
        QVERIFY(id.exec(QStringLiteral("select connection_id()")) && id.next());
        const qint64 session = id.value(0).toLongLong();
        QVector<Row> rs;
        for (int i = 0; i < 1200; ++i)
            rs << row(i + 2, {{"Kasa Kodu", 2.0}, {"Tutar", 1.0}});
        Options o;
        // The kill goes through db_'s own connection once 700 rows are done, midway through the
        // file.
        o.progress = [&](int done) {
            if (done == 700)
                db_->exec(QStringLiteral("kill %1").arg(session));
        };
        try {
            import(Kind::CashMovements, rs, o);
            QFAIL("the import went on without its session");
        } catch (const DbError& e) {
            // The lost session reaches the caller as a DbError with the connection-lost text.
            QCOMPARE(e.text(), MysqlConnection::connectionLostMessage(true));
        }
        // Nothing is kept, since the server rolled back the uncommitted rows of the killed
        // session.
        QCOMPARE(count(QStringLiteral("kasa")), 0);
    }

    // A server fault on the third row: the first two are gone too, and the rows sent together are named.
    void faultMidwayLeavesNothing()
    {
        // The trigger refuses only the insert of K3, the third row.
        db_->exec(faultTrigger(QStringLiteral("before insert on cari"), QStringLiteral("new.cari_kodu = 'K3'")));
        try {
            import(Kind::Customers, {row(2, {{"Cari Kodu", "K1"}}), row(3, {{"Cari Kodu", "K2"}}), row(4, {{"Cari Kodu", "K3"}})});
            QFAIL("the fault was not raised");
        } catch (const PostingRefused& e) {
            // Rows 2 to 4 went to the server together, so the refusal names them as a range.
            QVERIFY2(e.text().startsWith(QStringLiteral("2-4. satırlar aktarılamadı: ariza")), qPrintable(e.text()));
        }
        // Only the C1 from init remains.
        QCOMPARE(count(QStringLiteral("cari")), 1);
    }

    // A text longer than its column is refused by the strict server with its row, nothing kept.
    void tooLongTextNamesItsRow()
    {
        try {
            import(Kind::Customers, {row(2, {{"Cari Kodu", "K1"}}), row(3, {{"Cari Kodu", "K2"}, {"Cinsiyet", "çok uzun bir metin"}})});
            QFAIL("the long text was taken");
        } catch (const PostingRefused& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("3. satır aktarılamadı")), qPrintable(e.text()));
        }
        // Row 2's K1 was not kept either, leaving only the seeded C1.
        QCOMPARE(count(QStringLiteral("cari")), 1);
    }
};

QTEST_GUILESS_MAIN(ExcelImportTest)
#include "tst_excelimport.moc"
