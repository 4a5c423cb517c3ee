/*
 * Checks that EArsivFile::write turns a stored document into a UBL 2.1 invoice file. Each test
 * seeds the settings, exchange-rate, customer, document and line tables on the "earsiv" test
 * connection. It then writes into a temporary folder with a fixed clock and reads the result back.
 * Some tests run xmllint against the bundled UBL schemas; others find elements by namespace and
 * local name with the helpers below. They also cover the warnings returned for missing parts and
 * the errors that stop the file being written. The namespace constants are read from the schema
 * files when the program starts, so a missing schema copy stops the run before any test.
 */
#include "postings/amountinwords.h"
#include "sales/earsivfile.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Name of the database connection opened in init and passed to EArsivFile::write through conn().
const QString Conn = QStringLiteral("earsiv");
// The fixed clock handed to every write; it is why IssueTime is expected to be 14:07:09.
const QDateTime Now(QDate(2024, 3, 5), QTime(14, 7, 9));

QString schema()
{
    // PELMORA_SOURCE_DIR is a compile-time string literal, so the path is built by literal
    // concatenation. xmllint loads the imported common schemas relative to this file.
    return QStringLiteral(PELMORA_SOURCE_DIR "/tests/data/ubl-2.1/xsd/maindoc/UBL-Invoice-2.1.xsd");
}

// The namespace a schema of the UBL copy defines, so the file is checked against the schemas themselves.
QString targetNamespace(const QString& xsd)
{
    // A file that cannot be read or parsed ends the whole program through qFatal rather than
    // failing one test. This runs during static initialisation of the constants below.
    QFile f(QStringLiteral(PELMORA_SOURCE_DIR "/tests/data/ubl-2.1/xsd/") + xsd);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    return doc.documentElement().attribute(QStringLiteral("targetNamespace"));
}
// Expected namespaces come from the schemas' own targetNamespace attributes, so a wrong namespace
// in the written file fails the comparisons.
const QString InvoiceNs = targetNamespace(QStringLiteral("maindoc/UBL-Invoice-2.1.xsd"));
const QString Cbc = targetNamespace(QStringLiteral("common/UBL-CommonBasicComponents-2.1.xsd"));
const QString Cac = targetNamespace(QStringLiteral("common/UBL-CommonAggregateComponents-2.1.xsd"));

// The texts of every element of that name in document order.
QStringList texts(QDomDocument doc, const QString& ns, const QString& name)
{
    QStringList out;
    // elementsByTagNameNS searches every descendant, not only children. That is why IssueDate is
    // found three times and Percent covers both the document subtotals and the line subtotals.
    const QDomNodeList l = doc.elementsByTagNameNS(ns, name);
    for (int i = 0; i < l.size(); ++i)
        out << l.at(i).toElement().text();
    return out;
}

// The first child element of that local name.
QDomElement child(const QDomElement& e, const QString& local)
{
    // Matches on local name only and ignores the namespace. Only direct children are searched.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.localName() == local)
            return c;
    // A null element for no match. The child of a null element is again null, so a lookup chain
    // through a missing step ends as null instead of crashing.
    return {};
}

// Percent, taxable amount and tax of each subtotal of the document's tax total, in document order.
QList<QStringList> subtotals(const QDomDocument& doc)
{
    QList<QStringList> out;
    const QDomElement total = child(doc.documentElement(), QStringLiteral("TaxTotal"));
    // Only the root's own TaxTotal is read, so the TaxTotal inside each InvoiceLine never enters
    // this list.
    for (QDomElement e = total.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == QLatin1String("TaxSubtotal"))
            out << QStringList{child(e, QStringLiteral("Percent")).text(), child(e, QStringLiteral("TaxableAmount")).text(),
                               child(e, QStringLiteral("TaxAmount")).text()};
    return out;
}

// The text of the first element on a path of local names under the root, e.g. {"AccountingCustomerParty", "Party", ...}.
QString at(const QDomDocument& doc, const QStringList& path)
{
    QDomElement e = doc.documentElement();
    for (const QString& n : path)
        e = child(e, n);
    return e.isNull() ? QStringLiteral("<none>") : e.text();
}
}

// The e-Arşiv file of a document on the test server: schema-valid UBL, the values where they belong,
// names with XML's own characters, and every way it can fail to be written.
class EArsivFileTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    // Removed with the test object. Every written file lands here, and the file name is built from
    // the document id.
    QTemporaryDir dir_;
    // Id of the customer inserted by init; document() uses it when no other customer is given.
    qint64 cari_ = 0;

    QSqlDatabase conn() { return QSqlDatabase::database(Conn); }

    // A cari of -1 means the customer seeded in init. The description always holds "&" and "<", so
    // every file also carries them in its second Note.
    qint64 document(const QString& tur, const QString& tarih = QStringLiteral("05.03.2024"), qint64 cari = -1,
                    const QString& tevkifat = QStringLiteral("0"))
    {
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi, aciklama, tevkifat)"
                                 " values (:c, :t, :d, 'Mart & Nisan <teslim>', :tv)"),
                  {{"c", cari < 0 ? cari_ : cari}, {"t", tur}, {"d", tarih}, {"tv", tevkifat}});
        // The new id is taken as the highest id. This holds only while nothing else inserts into
        // fatura on this connection at the same time.
        return db_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
    }

    void line(qint64 fatura, const QString& name, const QString& fiyat, const QString& sadet, const QString& kdv,
              const QString& iskonto, const QString& aratoplam, const QString& kdvtutari)
    {
        // A null name is bound as an empty QVariant so the column holds NULL. The writer is
        // expected to substitute "Ürün Adı Yok" for it.
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, urun_adi, fiyat, sadet, kdv, iskontotutari, aratoplam, kdvtutari)"
                                 " values (:f, :n, :p, :s, :k, :i, :a, :t)"),
                  {{"f", fatura}, {"n", name.isNull() ? QVariant() : QVariant(name)}, {"p", fiyat}, {"s", sadet}, {"k", kdv},
                   {"i", iskonto}, {"a", aratoplam}, {"t", kdvtutari}});
    }

    // The seeded three-line invoice: oldest line first in the table.
    qint64 threeLines(const QString& tur = QStringLiteral("Satış Faturası"))
    {
        // Rates "18", "08" and "0", one discount of 20 on the second line, and no name on the
        // second line. Inserted in this order, the writer lists them in reverse: Defter gets ID 1.
        const qint64 f = document(tur);
        line(f, QStringLiteral("Kalem & Silgi"), QStringLiteral("10.5"), QStringLiteral("1.5"), QStringLiteral("18"),
             QStringLiteral("0"), QStringLiteral("15.75"), QStringLiteral("2.835"));
        line(f, QString(), QStringLiteral("100"), QStringLiteral("2"), QStringLiteral("08"), QStringLiteral("20"),
             QStringLiteral("200"), QStringLiteral("14.4"));
        line(f, QStringLiteral("Defter"), QStringLiteral("3.3333"), QStringLiteral("3"), QStringLiteral("0"),
             QStringLiteral("0"), QStringLiteral("9.9999"), QStringLiteral("0"));
        return f;
    }

    QDomDocument parse(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        QDomDocument doc;
        QString error;
        // Namespace processing is turned on (second argument) so that localName() and
        // namespaceURI() are filled for the lookups. A file that does not parse stops the program.
        if (!doc.setContent(&f, true, &error))
            qFatal("%s: %s", qPrintable(path), qPrintable(error));
        return doc;
    }

    // Every write in the tests uses the temporary folder and the fixed clock, except the
    // unwritable-folder case, which calls EArsivFile::write directly.
    EArsivFile::Result write(qint64 f) { return EArsivFile::write(conn(), f, dir_.path(), Now); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        db_ = std::make_unique<TestDb>(QStringLiteral("earsiv"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The rows as they stand now are kept, and init restores them before each test, so data a
        // test writes does not reach the next one.
        db_->snapshotRows();
    }
    void cleanupTestCase() { db_.reset(); }

    void init()
    {
        // Restore first, then reconnect: the connection must see the restored rows before the
        // settings, rate and customer are seeded again.
        db_->restoreRows();
        db_->connect(Conn);
        // Exactly one settings row, with "&" and "<" in the company title. The single row is what
        // the escaping checks and the supplier values rely on.
        db_->exec(QStringLiteral("delete from ayarlar"));
        db_->exec(QStringLiteral("insert into ayarlar (firmaunvani, vergidairesi, vergino, mersisno, ticsicil, adres, ilce, il)"
                                 " values ('Öz & Kardeşler <Ltd>', 'Kadıköy', '1234567890', '0123456789012345', '98765',"
                                 " 'Moda Cad. No:1', 'Kadıköy', 'İstanbul')"));
        // A single rate row; its "32.4500" is expected back as CalculationRate "32.45".
        db_->exec(QStringLiteral("delete from doviz"));
        db_->exec(QStringLiteral("insert into doviz (dolar_satis) values ('32.4500')"));
        // adres2 is NULL and the name holds "&" and quotes. The address is expected as "A1  A3",
        // with two spaces.
        db_->exec(QStringLiteral("insert into cari (firma_adi, vergidairesi, verginumarasi, adres1, adres2, adres3, ilce, il)"
                                 " values ('Ali & Veli \"AŞ\"', 'Üsküdar', '11111111111', 'A1', NULL, 'A3', 'Üsküdar', 'İstanbul')"));
        cari_ = db_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        // Called before each test so the words compared against AmountInWords::tutariyaziyacevir
        // are built from the same currency state in every test.
        AmountInWords::resetCurrency();
    }

    // The three-line invoice passes the UBL 2.1 schema with xmllint, names with "&" and "<" included.
    void threeLineInvoiceIsValidUbl()
    {
        const qint64 f = threeLines();
        const EArsivFile::Result r = write(f);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(r.warnings.isEmpty());
        // The file is named from the document id ("EFatura" + id + ".xml") in the folder given to
        // write.
        QCOMPARE(r.path, QDir(dir_.path()).filePath(QStringLiteral("EFatura%1.xml").arg(f)));
        QProcess lint;
        // xmllint validates against the schema and prints nothing for the document itself with
        // --noout. Exit code 0 means valid, and stderr carries the reasons otherwise. Sixty
        // seconds allows for loading the imported schemas.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema(), r.path});
        QVERIFY(lint.waitForFinished(60000));
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());

        QFile raw(r.path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // The declaration is checked on the raw bytes because QDomDocument does not return it as
        // text.
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // The title must be escaped in the bytes, not only read back equal after parsing. The
        // literal is UTF-8, as is the file.
        QVERIFY(bytes.contains("Öz &amp; Kardeşler &lt;Ltd&gt;"));
    }

    // An invoice of 1 %, 10 % and 20 % lines: one subtotal per rate with its own amounts, every total
    // with two decimals rounded the screen's way (705.875 shows as 705.87), and still valid UBL.
    void threeRatesGiveThreeSubtotals()
    {
        const qint64 f = document(QStringLiteral("Satış Faturası"));
        // Amounts with three or four decimals, so the rounding of each total shows.
        line(f, QStringLiteral("Kitap"), QStringLiteral("0.953"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
             QStringLiteral("0.953"), QStringLiteral("0.0095"));
        line(f, QStringLiteral("Ekmek"), QStringLiteral("95.375"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"),
             QStringLiteral("95.375"), QStringLiteral("9.5375"));
        line(f, QStringLiteral("Telefon"), QStringLiteral("250"), QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("0"),
             QStringLiteral("500"), QStringLiteral("100"));
        const EArsivFile::Result r = write(f);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema(), r.path});
        QVERIFY(lint.waitForFinished(60000));
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());

        QDomDocument doc = parse(r.path);
        // Worked rounding: 0.953 → 0.95 with tax 0.0095 → 0.01, 95.375 → 95.37 with 9.5375 → 9.54,
        // and 500 with 100 unchanged. The subtotals come out in ascending rate order.
        QCOMPARE(subtotals(doc), (QList<QStringList>{{"1", "0.95", "0.01"}, {"10", "95.37", "9.54"}, {"20", "500.00", "100.00"}}));
        // 109.547 in all: the invoice's KDV, as the subtotals add up.
        QCOMPARE(at(doc, {"TaxTotal", "TaxAmount"}), QStringLiteral("109.55"));
        // 0.953 + 95.375 + 500 = 596.328, which shows as 596.33.
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "TaxExclusiveAmount"}), QStringLiteral("596.33"));
        // 596.328 + 109.547 = 705.875. It is expected as 705.87, not 705.88, matching the screen's
        // rounding.
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "PayableAmount"}), QStringLiteral("705.87"));
        // The lines keep their stored amounts and their own rates.
        QCOMPARE(texts(doc, Cbc, QStringLiteral("Percent")).mid(3), (QStringList{"20", "10", "1"}));
    }

    // A rate that is no number cannot be totalled: nothing is written, and the reason names the line as the
    // sales grid lists it (newest first) and says what to type.
    void aRateThatIsNoNumberIsRefused()
    {
        // Kalem is inserted first with the rate "%18", so it is the second line in newest-first
        // order. The message must say "2.", not "1.".
        const qint64 f = document(QStringLiteral("Satış Faturası"));
        line(f, QStringLiteral("Kalem"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("%18"), QStringLiteral("0"),
             QStringLiteral("10"), QStringLiteral("1.8"));
        line(f, QStringLiteral("Silgi"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("0"),
             QStringLiteral("5"), QStringLiteral("1"));
        const EArsivFile::Result r = write(f);
        QVERIFY(!r.ok());
        QCOMPARE(r.error, QStringLiteral("E-Arşiv faturası yazılamadı: 2. satırın (\"Kalem\") KDV oranı (\"%18\") okunamadı. "
                                         "\"KDV\" alanına KDV oranını tam sayı olarak yazınız (örnek: 20); KDV'siz satırda boş bırakınız."));
        // The refusal must leave no file behind. The check is on the path EArsivFile::fileName
        // gives for the document.
        QVERIFY(!QFile::exists(QDir(dir_.path()).filePath(EArsivFile::fileName(f))));
    }

    // A line without a rate carries no VAT, as the sale's own document takes it: the file is written with
    // that line at 0 percent, in a subtotal of its own, and is valid UBL.
    void aLineWithoutARateIsNoVat()
    {
        const qint64 f = document(QStringLiteral("Satış Faturası"));
        // The rate passed here is a null string, as opposed to "%18" above. The expected outcome
        // is a 0 percent subtotal, not a refusal.
        line(f, QStringLiteral("Hizmet"), QStringLiteral("50"), QStringLiteral("1"), QString(), QStringLiteral("0"),
             QStringLiteral("50"), QStringLiteral("0"));
        line(f, QStringLiteral("Telefon"), QStringLiteral("250"), QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("0"),
             QStringLiteral("500"), QStringLiteral("100"));
        const EArsivFile::Result r = write(f);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema(), r.path});
        QVERIFY(lint.waitForFinished(60000));
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
        QDomDocument doc = parse(r.path);
        // The 0 percent subtotal, 50.00 with tax 0.00, sorts before 20. The two rates are not
        // merged.
        QCOMPARE(subtotals(doc), (QList<QStringList>{{"0", "50.00", "0.00"}, {"20", "500.00", "100.00"}}));
        // mid(2) skips the two document subtotals; the line Percents follow newest first: Telefon
        // 20, then Hizmet 0.
        QCOMPARE(texts(doc, Cbc, QStringLiteral("Percent")).mid(2), (QStringList{"20", "0"}));
    }

    // Every value where the layout puts it.
    void valuesWhereTheyBelong()
    {
        // Uses the three-line invoice; the worked totals are in the comments below.
        const qint64 f = threeLines();
        const EArsivFile::Result r = write(f);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QDomDocument doc = parse(r.path);
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.localName(), QStringLiteral("Invoice"));
        QCOMPARE(root.namespaceURI(), InvoiceNs);
        // schemaLocation pairs the namespace with the bare schema file name, separated by one
        // space.
        QCOMPARE(root.attributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("schemaLocation")),
                 InvoiceNs + QStringLiteral(" UBL-Invoice-2.1.xsd"));

        QCOMPARE(at(doc, {"UBLVersionID"}), QStringLiteral("2.1"));
        QCOMPARE(at(doc, {"CustomizationID"}), QStringLiteral("TR1.2"));
        QCOMPARE(at(doc, {"ProfileID"}), QStringLiteral("TICARIFATURA"));
        QCOMPARE(at(doc, {"ID"}), QString());
        // Upper-case hexadecimal in 8-4-4-4-12 groups; the value changes with every write.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(at(doc, {"UUID"})).hasMatch());
        // One date in three places, as year-month-day.
        QCOMPARE(texts(doc, Cbc, QStringLiteral("IssueDate")), QStringList(3, QStringLiteral("2024-03-05")));
        // Taken from Now, not from the document, which stores only a date.
        QCOMPARE(at(doc, {"IssueTime"}), QStringLiteral("14:07:09"));
        QCOMPARE(at(doc, {"InvoiceTypeCode"}), QStringLiteral("SATIS"));
        // 15.75 + 200 + 9.9999 − 20 + 2.835 + 14.4 = 222.9849, shown as 222,98.
        const QStringList notes = texts(doc, Cbc, QStringLiteral("Note"));
        // Exactly two notes: the amount in words, then the document's description.
        QCOMPARE(notes.size(), 2);
        // The words come from 222,98, the rounded grand total. Parsing it as Turkish text makes
        // the comma the decimal mark.
        QCOMPARE(notes[0], QStringLiteral("Yalnız ") + AmountInWords::tutariyaziyacevir(1, 1, Amount::parseTurkish(QStringLiteral("222,98")))
                               + QStringLiteral("#"));
        // A plain check that the words really spell the amount, independent of the call above.
        QVERIFY2(notes[0].contains(QStringLiteral("YİRMİ")), qPrintable(notes[0]));
        QCOMPARE(notes[1], QStringLiteral("Mart & Nisan <teslim>"));
        QCOMPARE(at(doc, {"DocumentCurrencyCode"}), QStringLiteral("TRY"));
        QCOMPARE(at(doc, {"LineCountNumeric"}), QStringLiteral("3"));
        // Both references carry the document's own id, not a document number.
        QCOMPARE(at(doc, {"OrderReference", "ID"}), QString::number(f));
        QCOMPARE(at(doc, {"DespatchDocumentReference", "ID"}), QString::number(f));

        const QStringList supplier{"AccountingSupplierParty", "Party"};
        // Searching all descendants of the supplier element finds its three identification IDs,
        // and they must be the only cbc:ID elements below it.
        const QDomNodeList ids = child(root, QStringLiteral("AccountingSupplierParty"))
                                     .elementsByTagNameNS(Cbc, QStringLiteral("ID"));
        QCOMPARE(ids.size(), 3);
        // The IDs come in the order VKN, MERSISNO, TICARETSICILNO, and each value sits under the
        // scheme its settings column belongs to.
        const QStringList schemes{"VKN", "MERSISNO", "TICARETSICILNO"};
        const QStringList values{"1234567890", "0123456789012345", "98765"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ids.at(i).toElement().attribute(QStringLiteral("schemeID")), schemes[i]);
            QCOMPARE(ids.at(i).toElement().text(), values[i]);
        }
        // Escaped in the file, the title must read back unchanged after parsing.
        QCOMPARE(at(doc, supplier + QStringList{"PartyName", "Name"}), QStringLiteral("Öz & Kardeşler <Ltd>"));
        QCOMPARE(at(doc, supplier + QStringList{"PostalAddress", "BuildingName"}), QStringLiteral("Moda Cad. No:1"));
        QCOMPARE(at(doc, supplier + QStringList{"PostalAddress", "CitySubdivisionName"}), QStringLiteral("Kadıköy"));
        QCOMPARE(at(doc, supplier + QStringList{"PostalAddress", "CityName"}), QStringLiteral("İstanbul"));
        QCOMPARE(at(doc, supplier + QStringList{"PostalAddress", "Country", "IdentificationCode"}), QStringLiteral("TR"));
        QCOMPARE(at(doc, supplier + QStringList{"PostalAddress", "Country", "Name"}), QStringLiteral("Türkiye"));
        QCOMPARE(at(doc, supplier + QStringList{"PartyTaxScheme", "TaxScheme", "Name"}), QStringLiteral("Kadıköy"));

        const QStringList customer{"AccountingCustomerParty", "Party"};
        // The customer's verginumarasi becomes its only PartyIdentification ID; the first such
        // element is read.
        QCOMPARE(at(doc, customer + QStringList{"PartyIdentification", "ID"}), QStringLiteral("11111111111"));
        QCOMPARE(at(doc, customer + QStringList{"PartyName", "Name"}), QStringLiteral("Ali & Veli \"AŞ\""));
        // adres1 + " " + adres2 + " " + adres3, a Null part empty.
        QCOMPARE(at(doc, customer + QStringList{"PostalAddress", "BuildingName"}), QStringLiteral("A1  A3"));
        QCOMPARE(at(doc, customer + QStringList{"PostalAddress", "CitySubdivisionName"}), QStringLiteral("Üsküdar"));
        QCOMPARE(at(doc, customer + QStringList{"PartyTaxScheme", "TaxScheme", "Name"}), QStringLiteral("Üsküdar"));

        QCOMPARE(at(doc, {"PricingExchangeRate", "SourceCurrencyCode"}), QStringLiteral("TRY"));
        // The stored "32.4500" is written without trailing zeros.
        QCOMPARE(at(doc, {"PricingExchangeRate", "CalculationRate"}), QStringLiteral("32.45"));
        // The document's totals as the invoice shows them: two decimals, one subtotal per rate, lowest first.
        QCOMPARE(at(doc, {"TaxTotal", "TaxAmount"}), QStringLiteral("17.23"));
        // Worked totals: rates 0, 8 and 18 ascending. 9.9999 → 10.00; 200 and 14.4 → 200.00 and
        // 14.40; 15.75 and 2.835 → 15.75 and 2.83. The document tax is 2.835 + 14.4 + 0 = 17.235,
        // which shows as 17.23.
        QCOMPARE(subtotals(doc), (QList<QStringList>{{"0", "10.00", "0.00"}, {"8", "200.00", "14.40"}, {"18", "15.75", "2.83"}}));
        // at() follows the first TaxSubtotal. The text here differs from the line-level scheme
        // name checked at the end.
        QCOMPARE(at(doc, {"TaxTotal", "TaxSubtotal", "TaxCategory", "TaxScheme", "Name"}), QStringLiteral("KDV GERCEK"));
        QCOMPARE(at(doc, {"TaxTotal", "TaxSubtotal", "TaxCategory", "TaxScheme", "TaxTypeCode"}), QStringLiteral("0015"));
        // Line subtotals 15.75 + 200 + 9.9999 = 225.7499, minus the 20 discount, plus 17.235 tax,
        // gives 222.9849, which shows as 222.98. The same figure appears as the inclusive and
        // payable amounts.
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "LineExtensionAmount"}), QStringLiteral("222.98"));
        // The sum of the stored line subtotals before the discount: 225.7499 → 225.75.
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "TaxExclusiveAmount"}), QStringLiteral("225.75"));
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "TaxInclusiveAmount"}), QStringLiteral("222.98"));
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "AllowanceTotalAmount"}), QStringLiteral("20.00"));
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "PayableAmount"}), QStringLiteral("222.98"));

        // Newest line first, numbered from 1; shortest decimals with a point.
        QList<QStringList> lines;
        // Lines are collected in document order, so the row order below is the order in the file.
        const QDomNodeList ls = doc.elementsByTagNameNS(Cac, QStringLiteral("InvoiceLine"));
        for (int i = 0; i < ls.size(); ++i) {
            const QDomElement l = ls.at(i).toElement();
            const QDomElement q = child(l, QStringLiteral("InvoicedQuantity"));
            const QDomElement sub = child(child(l, QStringLiteral("TaxTotal")), QStringLiteral("TaxSubtotal"));
            // Each row holds ID, unitCode, quantity, line amount, line tax, line percent, item
            // name and unit price, read straight from the line's own elements.
            lines << QStringList{child(l, QStringLiteral("ID")).text(), q.attribute(QStringLiteral("unitCode")), q.text(),
                                 child(l, QStringLiteral("LineExtensionAmount")).text(),
                                 child(sub, QStringLiteral("TaxAmount")).text(),
                                 child(sub, QStringLiteral("Percent")).text(),
                                 child(child(l, QStringLiteral("Item")), QStringLiteral("Name")).text(),
                                 child(child(l, QStringLiteral("Price")), QStringLiteral("PriceAmount")).text()};
        }
        // Line values keep their stored text: "08" stays "08", 9.9999 is not rounded, and 2.835
        // stays 2.835. The nameless line reads "Ürün Adı Yok", and the unit code is C62 for every
        // line.
        const QList<QStringList> expected{
            {"1", "C62", "3", "9.9999", "0", "0", "Defter", "3.3333"},
            {"2", "C62", "2", "200", "14.4", "08", "Ürün Adı Yok", "100"},
            {"3", "C62", "1.5", "15.75", "2.835", "18", "Kalem & Silgi", "10.5"},
        };
        QCOMPARE(lines, expected);
        // The first line in the file (Defter, 0 percent) is the one whose category is read.
        const QDomElement cat = child(child(child(ls.at(0).toElement(), QStringLiteral("TaxTotal")), QStringLiteral("TaxSubtotal")),
                                      QStringLiteral("TaxCategory"));
        // The literal text "undefined" is what the writer puts here for this line.
        QCOMPARE(child(cat, QStringLiteral("TaxExemptionReason")).text(), QStringLiteral("undefined"));
        QCOMPARE(child(child(cat, QStringLiteral("TaxScheme")), QStringLiteral("Name")).text(),
                 QStringLiteral("GERÇEK USULDE KATMA DEĞER VERGİSİ"));
    }

    // Every kind of document is written as a sale; the stored date may be in either form.
    void everyKindIsASale_data()
    {
        QTest::addColumn<QString>("tur");
        QTest::addColumn<QString>("tarih");
        // Purchase invoices, delivery notes and quick sales must all come out as SATIS. The date
        // is written as "05.03.2024", "5.3.2024" or "2024-03-05" and is always read back as
        // 2024-03-05.
        QTest::newRow("purchase invoice") << "Alış Faturası" << "05.03.2024";
        QTest::newRow("delivery note") << "İrsaliye" << "5.3.2024";
        QTest::newRow("quick sale, SQL date") << "Hızlı Satış" << "2024-03-05";
    }
    void everyKindIsASale()
    {
        QFETCH(QString, tur);
        QFETCH(QString, tarih);
        // No lines are added, so these documents also cover the empty invoice.
        const qint64 f = document(tur, tarih);
        const EArsivFile::Result r = write(f);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QDomDocument doc = parse(r.path);
        QCOMPARE(at(doc, {"InvoiceTypeCode"}), QStringLiteral("SATIS"));
        QCOMPARE(texts(doc, Cbc, QStringLiteral("IssueDate")), QStringList(3, QStringLiteral("2024-03-05")));
        // No lines: a count of 0 and zero totals, still a valid invoice for the schema.
        QCOMPARE(at(doc, {"LineCountNumeric"}), QStringLiteral("0"));
        // With no lines every total is still written, as 0.00, and there is no TaxSubtotal at all.
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "PayableAmount"}), QStringLiteral("0.00"));
        QVERIFY(subtotals(doc).isEmpty());
    }

    // Written again, the file is replaced whole: one set of lines, a fresh UUID.
    void writingAgainReplacesTheFile()
    {
        // The same document written twice into the same folder.
        const qint64 f = threeLines();
        const EArsivFile::Result first = write(f);
        QVERIFY2(first.ok(), qPrintable(first.error));
        const QString uuid = at(parse(first.path), {"UUID"});
        const EArsivFile::Result second = write(f);
        QVERIFY2(second.ok(), qPrintable(second.error));
        // The second write goes to the same path; three InvoiceLines, not six, show the old
        // content was not appended to.
        QCOMPARE(second.path, first.path);
        QDomDocument doc = parse(second.path);
        QCOMPARE(doc.elementsByTagNameNS(Cac, QStringLiteral("InvoiceLine")).size(), 3);
        // A new UUID is made for each write, not stored with the document.
        QVERIFY(at(doc, {"UUID"}) != uuid);
    }

    // The words follow the "Genel Toplam" display: rounded, with the withholding taken off.
    void wordsFollowTheDisplayedTotal()
    {
        // A withholding of 50 on a line of 100 with 20 VAT: the total 120, less half of the 20
        // VAT, is 110, and 110 is what the words must spell.
        const qint64 f = document(QStringLiteral("Satış Faturası"), QStringLiteral("05.03.2024"), -1, QStringLiteral("50"));
        line(f, QStringLiteral("Hizmet"), QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("0"),
             QStringLiteral("100"), QStringLiteral("20"));
        // The words use the total after withholding; PayableAmount below keeps 120.00.
        const EArsivFile::Result r = write(f);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QDomDocument doc = parse(r.path);
        QCOMPARE(texts(doc, Cbc, QStringLiteral("Note")).first(),
                 QStringLiteral("Yalnız ") + AmountInWords::tutariyaziyacevir(1, 1, Amount::parseTurkish(QStringLiteral("110"))) + QStringLiteral("#"));
        // The amounts stay without withholding.
        QCOMPARE(at(doc, {"LegalMonetaryTotal", "PayableAmount"}), QStringLiteral("120.00"));
    }

    // Missing company settings, customer or rate: the file is still written, the gaps reported.
    void missingPartsAreReported_data()
    {
        // Each row changes one table after threeLines and gives the expected warnings, the two
        // party names and the exchange rate written.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("supplierName");
        QTest::addColumn<QString>("customerName");
        QTest::addColumn<QString>("rate");
        // With no settings row the supplier name is written empty (not left out) and CompanyFault
        // is the only warning.
        QTest::newRow("no settings row") << "delete from ayarlar" << QStringList{EArsivFile::CompanyFault} << "" << "Ali & Veli \"AŞ\"" << "32.45";
        QTest::newRow("seller's title and tax number Null") << "update ayarlar set firmaunvani=null, vergino=null"
                                                            << QStringList{EArsivFile::CompanyFault} << "" << "Ali & Veli \"AŞ\"" << "32.45";
        // An address holding only a space counts as missing, yet the title is still written.
        QTest::newRow("address blank") << "update ayarlar set adres=' '" << QStringList{EArsivFile::CompanyFault}
                                       << "Öz & Kardeşler <Ltd>" << "Ali & Veli \"AŞ\"" << "32.45";
        // MERSİS and trade-register numbers are optional: empty or NULL raises no warning.
        QTest::newRow("no MERSİS or trade-register number") << "update ayarlar set mersisno='', ticsicil=null" << QStringList()
                                                            << "Öz & Kardeşler <Ltd>" << "Ali & Veli \"AŞ\"" << "32.45";
        // Deleting every customer leaves the document pointing at none; CustomerFault is reported
        // and the name is empty.
        QTest::newRow("customer gone") << "delete from cari" << QStringList{EArsivFile::CustomerFault} << "Öz & Kardeşler <Ltd>" << "" << "32.45";
        // A missing or empty rate is written as "0" with no warning.
        QTest::newRow("no rate row") << "delete from doviz" << QStringList() << "Öz & Kardeşler <Ltd>" << "Ali & Veli \"AŞ\"" << "0";
        QTest::newRow("empty rate") << "update doviz set dolar_satis=''" << QStringList() << "Öz & Kardeşler <Ltd>" << "Ali & Veli \"AŞ\"" << "0";
        // A comma as decimal mark is read as a point: "32,5" becomes 32.5.
        QTest::newRow("rate with a comma") << "update doviz set dolar_satis='32,5'" << QStringList() << "Öz & Kardeşler <Ltd>" << "Ali & Veli \"AŞ\"" << "32.5";
    }
    void missingPartsAreReported()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, warnings);
        QFETCH(QString, supplierName);
        QFETCH(QString, customerName);
        QFETCH(QString, rate);
        // The document is built before the change, so only the edited table differs from the
        // normal case.
        const qint64 f = threeLines();
        // The changes made by the data row are undone by restoreRows in the next init.
        db_->exec(sql);
        const EArsivFile::Result r = write(f);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.warnings, warnings);
        QDomDocument doc = parse(r.path);
        QCOMPARE(at(doc, {"AccountingSupplierParty", "Party", "PartyName", "Name"}), supplierName);
        QCOMPARE(at(doc, {"AccountingCustomerParty", "Party", "PartyName", "Name"}), customerName);
        QCOMPARE(at(doc, {"PricingExchangeRate", "CalculationRate"}), rate);
    }

    // Nothing written, and the reason given, when the file cannot be made.
    void failuresAreReported()
    {
        const qint64 f = threeLines();
        // An unknown document.
        EArsivFile::Result r = write(f + 100);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("bulunamadı")), qPrintable(r.error));
        QVERIFY(r.path.isEmpty());

        // A date that is no date.
        db_->exec(QStringLiteral("update fatura set faturatarihi='yarın' where id=:id"), {{"id", f}});
        // The stored date "yarın" cannot be read, so the error names the date, and no file may
        // exist for this id.
        r = write(f);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("tarih")), qPrintable(r.error));
        QVERIFY(!QFile::exists(QDir(dir_.path()).filePath(EArsivFile::fileName(f))));
        // The date is set back so that the folder case below fails only because of the folder.
        db_->exec(QStringLiteral("update fatura set faturatarihi='05.03.2024' where id=:id"), {{"id", f}});

        // A folder that cannot be written into.
        const QString missing = dir_.filePath(QStringLiteral("yok/olmayan"));
        // A folder two levels deep that does not exist; write gets it directly instead of dir_.
        r = EArsivFile::write(conn(), f, missing, Now);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("E-Arşiv fatura dosyası yazılamadı")), qPrintable(r.error));
        // The error quotes the full target path in the platform's separators.
        QVERIFY(r.error.contains(QDir::toNativeSeparators(QDir(missing).filePath(EArsivFile::fileName(f)))));
        QVERIFY(r.path.isEmpty());
    }

    // A control character pasted into a name cannot break the file.
    void controlCharactersAreDropped()
    {
        const qint64 f = threeLines();
        // A \x01 byte inside the customer's name; it is removed, not escaped, leaving "Ali Veli".
        db_->exec(QStringLiteral("update cari set firma_adi=:n"), {{"n", QStringLiteral("Ali\x01 Veli")}});
        const EArsivFile::Result r = write(f);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(at(parse(r.path), {"AccountingCustomerParty", "Party", "PartyName", "Name"}), QStringLiteral("Ali Veli"));
    }
};

// Runs without a GUI application; only Qt Core, SQL and XML are needed.
QTEST_GUILESS_MAIN(EArsivFileTest)
#include "tst_earsivfile.moc"
