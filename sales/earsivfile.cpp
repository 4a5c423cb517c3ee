/*
 * Builds the e-Arşiv invoice XML of one sales document and writes it to disk. build reads the
 * header, the lines, the settings row, the customer and the dollar rate through Statements. It
 * sums each line's taxable and tax amounts per VAT rate in an ordered map, takes the document
 * totals from MoneyRules, then streams the UBL document through Writer, a thin wrapper over
 * QXmlStreamWriter whose helpers drop characters XML cannot carry. Failures inside build are
 * thrown, either through refuse as std::runtime_error or as DbError from the database layer. make
 * catches both into a Made, save writes the bytes through QSaveFile, and write runs make and then
 * save.
 */
#include "sales/earsivfile.h"

#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/dberror.h"
#include "platform/programfolder.h"
#include "postings/amountinwords.h"
#include "postings/lineamounts.h"
#include "postings/moneyrules.h"
#include "postings/statements.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>
#include <QXmlStreamWriter>
#include <map>
#include <stdexcept>

namespace EArsivFile {
namespace {

// UBL 2.1's own namespace names, which the schemas require as they stand; they share one stem.
const QString UblStem = QStringLiteral(PELMORA_UBL_STEM);
const QString InvoiceNs = UblStem + QStringLiteral("Invoice-2");
const QString Cbc = UblStem + QStringLiteral("CommonBasicComponents-2");
const QString Cac = UblStem + QStringLiteral("CommonAggregateComponents-2");
const QString Ext = UblStem + QStringLiteral("CommonExtensionComponents-2");
const QString Xades = QStringLiteral("http://uri.etsi.org/01903/v1.3.2#");
const QString Xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString Ds = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString Try = QStringLiteral("TRY");

// Every refusal becomes a std::runtime_error carrying the Turkish text; make turns that text back
// into its error, so a direct caller of build must catch it.
[[noreturn]] void refuse(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The stored value in its shortest decimal text with a point: 100.0000 gives "100", 1.500 gives "1.5".
QString shortest(const Amount& a)
{
    // Zeros are trimmed only when a point is present, so an integer text such as "100" keeps its
    // zeros instead of shrinking to "1".
    QString s = a.toSql();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // Trimming "-0.0000" leaves "-0", which is mapped to "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// A document total as the invoice shows it: rounded the screen's way to two decimals, "705.87", "100.00".
QString shown(const Amount& a)
{
    // Rounds with the same MoneyRules rule the screens use, then cuts after two decimals:
    // "705.8700" has its point at 3, and left(6) gives "705.87". A text without a point gets ".00"
    // appended.
    const QString s = MoneyRules::yuvarla(2, a).toSql();
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    return point < 0 ? s + QStringLiteral(".00") : s.left(point + 3);
}

// A rate kept as text ("32,5" or "32.5000"); "0" when empty. A text that is no number stays as it is.
QString rateText(const QString& stored)
{
    const QString t = stored.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    QString dotted = t;
    // Commas become points first because tryParseSql reads the point form: "32,5" gives "32.5" and
    // parses, and "32.5000" shortens to "32.5".
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    if (auto a = Amount::tryParseSql(dotted))
        return shortest(*a);
    return dotted;
}

// The document date is kept as short date text; older rows may hold the SQL form.
QDate documentDate(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in order, and the first valid parse wins. A day or month written with
    // one digit matches only the d.M and M-d forms.
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "yyyy-M-d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // As a last resort a full ISO date-time is accepted and only its date is kept. Anything else
    // returns an invalid QDate, which build refuses.
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    return dt.isValid() ? dt.date() : QDate();
}

// Characters XML 1.0 cannot carry even escaped (control characters pasted into a name) are dropped.
QString xmlSafe(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const ushort u = c.unicode();
        // Keeps tab, line feed, carriage return and every code unit from space upward; the other
        // C0 control characters are dropped.
        if (u >= 0x20 || u == 0x9 || u == 0xA || u == 0xD)
            out += c;
    }
    return out;
}

// The customer's mersno and ticaretsicilno are never filled, and only the seller's are written to
// the file.
struct Party {
    QString vergidairesi, vergino, mersno, ticaretsicilno, unvan, adres, ilce, il;
};

// Running sums for one VAT rate, kept as the values of byRate.
struct RateTotal {
    Amount taxable, tax;
};

// The `n`th line's VAT rate ("18", "08", and an empty one 0, as every line rule reads it): the number the
// tax subtotals are grouped by. A rate no rule can read is refused naming the line as the grid lists it.
Amount vatRate(const Record& line, int n)
{
    const QString text = line.text(QStringLiteral("kdv"));
    try {
        // The rule's rate is stored as units scaled by Amount::Scale, so rates that read as the
        // same number share one byRate key.
        return Amount::fromUnits(LineAmounts::vatRate(text) * Amount::Scale);
    } catch (const DbError& e) {
        refuse(QStringLiteral("E-Arşiv faturası yazılamadı: %1. satırın (\"%2\") KDV oranı (\"%3\") okunamadı. %4")
                   .arg(QString::number(n), line.text(QStringLiteral("urun_adi")), text, e.text()));
    }
}

// The rate as the line's "Percent": as stored ("08"), 0 for a line without one.
QString percentText(const QString& stored)
{
    const QString t = stored.trimmed();
    // Unlike rateText, a non-empty text is not reformatted, so a line's Percent keeps "08". The
    // document subtotals write the parsed rate through shortest instead.
    return t.isEmpty() ? QStringLiteral("0") : t;
}

class Writer {
public:
    // Output is indented by two spaces and appended into *out, which must outlive the Writer.
    explicit Writer(QByteArray* out) : w_(out)
    {
        w_.setAutoFormatting(true);
        w_.setAutoFormattingIndent(2);
    }
    // Raw access for what the helpers do not cover, such as the schemaLocation attribute and
    // InvoicedQuantity's unitCode.
    QXmlStreamWriter& xml() { return w_; }

    // currencyID is added only when currency is non-empty. The comment is written after the end
    // tag, so in the file it follows the element it describes.
    void leaf(const QString& ns, const QString& name, const QString& text, const QString& comment = QString(),
              const QString& currency = QString())
    {
        w_.writeStartElement(ns, name);
        if (!currency.isEmpty())
            w_.writeAttribute(QStringLiteral("currencyID"), currency);
        w_.writeCharacters(xmlSafe(text));
        w_.writeEndElement();
        if (!comment.isEmpty())
            w_.writeComment(comment);
    }
    // Writes an element with no content, always followed by its comment.
    void empty(const QString& ns, const QString& name, const QString& comment)
    {
        w_.writeEmptyElement(ns, name);
        w_.writeComment(comment);
    }
    // Leaves the element open. Every open needs a matching close, or the following elements nest
    // under the wrong parent.
    void open(const QString& ns, const QString& name, const QString& comment = QString())
    {
        w_.writeStartElement(ns, name);
        if (!comment.isEmpty())
            w_.writeComment(comment);
    }
    void close() { w_.writeEndElement(); }

    // The ID is written even when the value is empty, so a seller without a MERSİS number still
    // gets an empty identification element.
    void id(const QString& scheme, const QString& value)
    {
        open(Cac, QStringLiteral("PartyIdentification"));
        w_.writeStartElement(Cbc, QStringLiteral("ID"));
        w_.writeAttribute(QStringLiteral("schemeID"), scheme);
        w_.writeCharacters(xmlSafe(value));
        w_.writeEndElement();
        close();
    }

    // The country is always written as TR, whatever the city.
    void address(const QString& building, const QString& district, const QString& city)
    {
        open(Cac, QStringLiteral("PostalAddress"));
        leaf(Cbc, QStringLiteral("BuildingName"), building);
        leaf(Cbc, QStringLiteral("CitySubdivisionName"), district);
        leaf(Cbc, QStringLiteral("CityName"), city);
        open(Cac, QStringLiteral("Country"));
        leaf(Cbc, QStringLiteral("IdentificationCode"), QStringLiteral("TR"));
        leaf(Cbc, QStringLiteral("Name"), QStringLiteral("Türkiye"));
        close();
        close();
    }

    void taxOffice(const QString& name)
    {
        open(Cac, QStringLiteral("PartyTaxScheme"));
        open(Cac, QStringLiteral("TaxScheme"));
        leaf(Cbc, QStringLiteral("Name"), name);
        close();
        close();
    }

private:
    QXmlStreamWriter w_;
};

}

QString fileName(qint64 faturaId)
{
    // The id in plain decimal with no padding: id 12 gives "EFatura12.xml".
    return QStringLiteral("EFatura%1.xml").arg(faturaId);
}

QByteArray build(const QSqlDatabase& db, qint64 faturaId, const QDateTime& now, QStringList* warnings)
{
    const Statements st(db);
    // A missing header is the only database miss that stops the build; a missing settings row or
    // customer becomes a warning further down.
    const auto header = st.first({QStringLiteral("select * from fatura where id=:id")}, {{"id", faturaId}});
    if (!header)
        refuse(QStringLiteral("E-Arşiv faturası yazılamadı: %1 numaralı fatura bulunamadı.").arg(faturaId));
    const QDate date = documentDate(header->text(QStringLiteral("faturatarihi")));
    if (!date.isValid())
        refuse(QStringLiteral("E-Arşiv faturası yazılamadı: faturanın tarihi (\"%1\") okunamadı.")
                   .arg(header->text(QStringLiteral("faturatarihi"))));
    // This ISO form is used for IssueDate and for the order and despatch reference dates.
    const QString issueDate = date.toString(QStringLiteral("yyyy-MM-dd"));

    // The lines as the sales screen lists them: newest first.
    const Records lines = st.select({QStringLiteral("select * from faturadetay where fatura_id=:id order by id desc")},
                                    {{"id", faturaId}});

    QVector<MoneyRules::TotalsLine> totalsLines;
    std::map<Amount, RateTotal> byRate;   // ordered by the rate
    // A 1-based counter in the order the lines were read, newest first, so an error names the line
    // where the grid lists it.
    int row = 0;
    for (const Record& l : lines) {
        const MoneyRules::TotalsLine t{l.amount(QStringLiteral("aratoplam")), l.amount(QStringLiteral("iskontotutari")),
                                       l.amount(QStringLiteral("kdvtutari"))};
        totalsLines << t;
        // The first sight of a rate inserts a zero RateTotal. vatRate may throw here, which
        // abandons the whole build. Lines at 18, 8 and 18 give two keys, iterated 8 first and then
        // 18.
        RateTotal& r = byRate[vatRate(l, ++row)];
        r.taxable += t.aratoplam;
        r.tax += t.kdvtutari;
    }
    // The totals as the invoice shows them, without withholding: "Genel Toplam" is KDV + "İskonto Sonrası".
    const MoneyRules::DocumentTotals totals = MoneyRules::documentTotals(totalsLines, Amount());
    // The words follow the "Genel Toplam" display, which takes the withholding off.
    const Amount display = MoneyRules::documentTotals(totalsLines, header->amount(QStringLiteral("tevkifat"))).genelToplam;
    // The amount in words, after the withholding is taken off, is wrapped as "Yalnız …#" and
    // becomes the first Note.
    const QString words = QStringLiteral("Yalnız ") + AmountInWords::tutariyaziyacevir(1, 1, display) + QStringLiteral("#");

    // Null columns give empty texts. A missing settings row or customer is reported and its parts
    // stay empty: placeholder texts in an invoice would be taken for data.
    Party company, customer;
    // Only the lowest-id settings row is read.
    if (const auto a = st.first({QStringLiteral("select * from ayarlar order by id limit 1")})) {
        company = {a->text(QStringLiteral("vergidairesi")), a->text(QStringLiteral("vergino")), a->text(QStringLiteral("mersisno")),
                   a->text(QStringLiteral("ticsicil")), a->text(QStringLiteral("firmaunvani")), a->text(QStringLiteral("adres")),
                   a->text(QStringLiteral("ilce")), a->text(QStringLiteral("il"))};
    }
    // An invoice without its seller's title, tax office, tax number or address is no invoice. MERSİS and
    // trade-register numbers are left out of the test: sole traders have none.
    const bool companyIncomplete = company.unvan.trimmed().isEmpty() || company.vergidairesi.trimmed().isEmpty()
                                   || company.vergino.trimmed().isEmpty() || company.adres.trimmed().isEmpty()
                                   || company.ilce.trimmed().isEmpty() || company.il.trimmed().isEmpty();
    // warnings is optional: with a null pointer the completeness test still runs, but nothing is
    // reported.
    if (companyIncomplete && warnings)
        *warnings << CompanyFault;

    // The header's cari_id is passed as stored; a null id and an id with no customer row both end
    // in CustomerFault.
    if (const auto c = st.first({QStringLiteral("select * from cari where id=:id")}, {{"id", header->value(QStringLiteral("cari_id"))}})) {
        customer.vergidairesi = c->text(QStringLiteral("vergidairesi"));
        customer.vergino = c->text(QStringLiteral("verginumarasi"));
        customer.unvan = c->text(QStringLiteral("firma_adi"));
        // The three address lines are joined with single spaces, so empty parts leave extra
        // spaces, which are written as they are.
        customer.adres = c->text(QStringLiteral("adres1")) + QLatin1Char(' ') + c->text(QStringLiteral("adres2")) + QLatin1Char(' ')
                         + c->text(QStringLiteral("adres3"));
        customer.ilce = c->text(QStringLiteral("ilce"));
        customer.il = c->text(QStringLiteral("il"));
    } else if (warnings) {
        *warnings << CustomerFault;
    }

    QString rate = QStringLiteral("0");
    // Without a doviz row the rate stays "0". Otherwise the first row the query returns is used;
    // the query has no ordering.
    if (const auto d = st.first({QStringLiteral("Select * from doviz where id is not null")}))
        rate = rateText(d->text(QStringLiteral("dolar_satis")));

    // The document id is reused as both the order number and the despatch note number.
    const QString id = header->text(QStringLiteral("id"));
    const QString same = QStringLiteral("Hep aynı olacak ");

    QByteArray out;
    Writer x(&out);
    QXmlStreamWriter& w = x.xml();
    w.writeStartDocument();
    // Namespaces declared before writeStartElement attach to the root Invoice, so the cbc, cac and
    // other prefixes apply throughout the document.
    w.writeDefaultNamespace(InvoiceNs);
    w.writeNamespace(Cbc, QStringLiteral("cbc"));
    w.writeNamespace(Cac, QStringLiteral("cac"));
    w.writeNamespace(Ext, QStringLiteral("ext"));
    w.writeNamespace(Xades, QStringLiteral("xades"));
    w.writeNamespace(Xsi, QStringLiteral("xsi"));
    w.writeNamespace(Ds, QStringLiteral("ds"));
    w.writeStartElement(InvoiceNs, QStringLiteral("Invoice"));
    w.writeAttribute(Xsi, QStringLiteral("schemaLocation"),
                     InvoiceNs + QStringLiteral(" UBL-Invoice-2.1.xsd"));

    x.leaf(Cbc, QStringLiteral("UBLVersionID"), QStringLiteral("2.1"), same);
    x.leaf(Cbc, QStringLiteral("CustomizationID"), QStringLiteral("TR1.2"), same);
    x.leaf(Cbc, QStringLiteral("ProfileID"), QStringLiteral("TICARIFATURA"), QStringLiteral("Ticari veya Temel olabilir "));
    // The invoice number element is left empty and carries only its comment.
    x.empty(Cbc, QStringLiteral("ID"), QStringLiteral("Fatura numarası yazacak "));
    x.leaf(Cbc, QStringLiteral("CopyIndicator"), QStringLiteral("false"), same);
    // A fresh uppercase UUID is made on each build, so two builds of one document differ even with
    // the same now.
    x.leaf(Cbc, QStringLiteral("UUID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
           QStringLiteral("Microsoft GUUID fonksiyonu ile UUID oluşturulup yazılacak "));
    x.leaf(Cbc, QStringLiteral("IssueDate"), issueDate, QStringLiteral("Fatura tarihi "));
    // The issue time comes from now, not from the document; the date comes from the document.
    x.leaf(Cbc, QStringLiteral("IssueTime"), now.time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("Fatura saati"));
    // Every document kind is written as a sale.
    x.leaf(Cbc, QStringLiteral("InvoiceTypeCode"), QStringLiteral("SATIS"), QStringLiteral("Fatura tipi (SATIS, IADE, TEVKIFAT)"));
    const QString noteComment = QStringLiteral("Not alanıdır, her bir not satırı için yenisi açılır ");
    x.leaf(Cbc, QStringLiteral("Note"), words, noteComment);
    // The document's description is written as a second Note even when it is empty.
    x.leaf(Cbc, QStringLiteral("Note"), header->text(QStringLiteral("aciklama")), noteComment);
    x.leaf(Cbc, QStringLiteral("DocumentCurrencyCode"), Try, QStringLiteral("Para birimi"));
    // The number of lines read, which matches the InvoiceLine elements written below.
    x.leaf(Cbc, QStringLiteral("LineCountNumeric"), QString::number(lines.size()), QStringLiteral("Faturadaki satır sayısı"));

    x.open(Cac, QStringLiteral("OrderReference"), QStringLiteral("Sipariş bilgileri"));
    x.leaf(Cbc, QStringLiteral("ID"), id, QStringLiteral("Sipariş numarası"));
    x.leaf(Cbc, QStringLiteral("IssueDate"), issueDate, QStringLiteral("Sipariş tarihi"));
    x.close();
    x.open(Cac, QStringLiteral("DespatchDocumentReference"), QStringLiteral("İrsaliye bilgileri"));
    x.leaf(Cbc, QStringLiteral("ID"), id, QStringLiteral("İrsaliye numarası"));
    x.leaf(Cbc, QStringLiteral("IssueDate"), issueDate, QStringLiteral("İrsaliye tarihi"));
    x.close();

    x.open(Cac, QStringLiteral("AccountingSupplierParty"), QStringLiteral("Gönderici firma bilgileri"));
    x.open(Cac, QStringLiteral("Party"));
    // All three seller IDs are always written, filled or empty.
    x.id(QStringLiteral("VKN"), company.vergino);
    x.id(QStringLiteral("MERSISNO"), company.mersno);
    x.id(QStringLiteral("TICARETSICILNO"), company.ticaretsicilno);
    x.open(Cac, QStringLiteral("PartyName"));
    x.leaf(Cbc, QStringLiteral("Name"), company.unvan);
    x.close();
    x.address(company.adres, company.ilce, company.il);
    x.taxOffice(company.vergidairesi);
    x.close();
    x.close();

    x.open(Cac, QStringLiteral("AccountingCustomerParty"), QStringLiteral("Alıcı firma bilgileri"));
    x.open(Cac, QStringLiteral("Party"));
    x.id(QStringLiteral("VKN"), customer.vergino);
    x.open(Cac, QStringLiteral("PartyName"));
    x.leaf(Cbc, QStringLiteral("Name"), customer.unvan);
    x.close();
    x.address(customer.adres, customer.ilce, customer.il);
    x.taxOffice(customer.vergidairesi);
    x.close();
    x.close();

    // Both currency codes are TRY; CalculationRate carries the stored dollar selling rate,
    // normalised by rateText.
    x.open(Cac, QStringLiteral("PricingExchangeRate"), QStringLiteral("Dövizli fatura kur bilgisi"));
    x.leaf(Cbc, QStringLiteral("SourceCurrencyCode"), Try);
    x.leaf(Cbc, QStringLiteral("TargetCurrencyCode"), Try);
    x.leaf(Cbc, QStringLiteral("CalculationRate"), rate);
    x.close();

    // One subtotal per VAT rate: a single one at a fixed rate misstates every invoice of other rates.
    x.open(Cac, QStringLiteral("TaxTotal"), QStringLiteral("Vergi toplamları"));
    // The document TaxAmount is MoneyRules' kdv, while each subtotal is the plain sum of its
    // rate's kdvtutari; shown rounds each of them separately.
    x.leaf(Cbc, QStringLiteral("TaxAmount"), shown(totals.kdv), QString(), Try);
    // Inside this loop the binding named rate hides the exchange-rate text of the same name; here
    // it is the Amount key.
    for (const auto& [rate, sub] : byRate) {
        x.open(Cac, QStringLiteral("TaxSubtotal"));
        x.leaf(Cbc, QStringLiteral("TaxableAmount"), shown(sub.taxable), QString(), Try);
        x.leaf(Cbc, QStringLiteral("TaxAmount"), shown(sub.tax), QString(), Try);
        x.leaf(Cbc, QStringLiteral("CalculationSequenceNumeric"), QStringLiteral("1"));
        x.leaf(Cbc, QStringLiteral("Percent"), shortest(rate));
        x.open(Cac, QStringLiteral("TaxCategory"));
        x.open(Cac, QStringLiteral("TaxScheme"));
        x.leaf(Cbc, QStringLiteral("Name"), QStringLiteral("KDV GERCEK"));
        x.leaf(Cbc, QStringLiteral("TaxTypeCode"), QStringLiteral("0015"));
        x.close();
        x.close();
        x.close();
    }
    x.close();

    x.open(Cac, QStringLiteral("LegalMonetaryTotal"), QStringLiteral("Fatura toplam tutarları"));
    // These figures come from the totals computed with an empty withholding amount, so the
    // withholding is left out of all of them.
    x.leaf(Cbc, QStringLiteral("LineExtensionAmount"), shown(totals.genelToplam), QString(), Try);
    x.leaf(Cbc, QStringLiteral("TaxExclusiveAmount"), shown(totals.araToplam), QString(), Try);
    x.leaf(Cbc, QStringLiteral("TaxInclusiveAmount"), shown(totals.genelToplam), QString(), Try);
    x.leaf(Cbc, QStringLiteral("AllowanceTotalAmount"), shown(totals.iskontoTutari), QString(), Try);
    x.leaf(Cbc, QStringLiteral("PayableAmount"), shown(totals.genelToplam), QString(), Try);
    x.close();

    const QString taxComment = QStringLiteral("Vergi tutarı");
    int n = 0;
    // A second pass over the same records in the same order, so the line IDs 1…n match the row
    // numbers vatRate reports.
    for (const Record& l : lines) {
        // Line amounts are written unrounded through shortest, unlike the document totals, which
        // go through shown.
        const QString lineTotal = shortest(l.amount(QStringLiteral("aratoplam")));
        const QString lineTax = shortest(l.amount(QStringLiteral("kdvtutari")));
        x.open(Cac, QStringLiteral("InvoiceLine"), QStringLiteral("Fatura satırı"));
        x.leaf(Cbc, QStringLiteral("ID"), QString::number(++n), QStringLiteral("Satır numarası(her satırda 1 artar)"));
        // Written by hand because leaf has no unitCode option; the quantity is the line's sadet.
        w.writeStartElement(Cbc, QStringLiteral("InvoicedQuantity"));
        w.writeAttribute(QStringLiteral("unitCode"), QStringLiteral("C62"));
        w.writeCharacters(shortest(l.amount(QStringLiteral("sadet"))));
        w.writeEndElement();
        w.writeComment(QStringLiteral("Satır birimi (C62 Adet biriminin UBL kodudur. Her birim farklı isimlere sahiptir. 100 ise miktarıdır. "));
        x.leaf(Cbc, QStringLiteral("LineExtensionAmount"), lineTotal, QStringLiteral("Satır toplam tutarı"), Try);
        x.open(Cac, QStringLiteral("TaxTotal"));
        x.leaf(Cbc, QStringLiteral("TaxAmount"), lineTax, taxComment, Try);
        x.open(Cac, QStringLiteral("TaxSubtotal"));
        x.leaf(Cbc, QStringLiteral("TaxableAmount"), lineTotal, QStringLiteral("Vergiye tabi tutar"), Try);
        x.leaf(Cbc, QStringLiteral("TaxAmount"), lineTax, taxComment, Try);
        x.leaf(Cbc, QStringLiteral("CalculationSequenceNumeric"), QStringLiteral("1"), QStringLiteral("Hep aynı olacak"));
        // The raw stored rate text, with an empty rate written as "0".
        x.leaf(Cbc, QStringLiteral("Percent"), percentText(l.text(QStringLiteral("kdv"))), QStringLiteral("Vergi oranı"));
        x.open(Cac, QStringLiteral("TaxCategory"));
        // The exemption code and reason elements are written for every line, whatever its tax
        // amount.
        x.empty(Cbc, QStringLiteral("TaxExemptionReasonCode"),
                QStringLiteral("KDV tutarı \"0\" olması durumunda vergi muafiyet sebebi"));
        x.leaf(Cbc, QStringLiteral("TaxExemptionReason"), QStringLiteral("undefined"),
               QStringLiteral("KDV tutarı \"0\" olması durumunda vergi muafiyet kodu"));
        x.open(Cac, QStringLiteral("TaxScheme"));
        x.leaf(Cbc, QStringLiteral("Name"), QStringLiteral("GERÇEK USULDE KATMA DEĞER VERGİSİ"), QStringLiteral("Vergi adı"));
        x.leaf(Cbc, QStringLiteral("TaxTypeCode"), QStringLiteral("0015"), QStringLiteral("Vergi kodu"));
        x.close();
        x.close();
        x.close();
        x.close();
        x.open(Cac, QStringLiteral("Item"));
        const QString name = l.text(QStringLiteral("urun_adi"));
        // A line with no product name gets a fixed placeholder name, so Item/Name is never empty.
        x.leaf(Cbc, QStringLiteral("Name"), name.isEmpty() ? QStringLiteral("Ürün Adı Yok") : name, QStringLiteral("ürün adı"));
        x.close();
        x.open(Cac, QStringLiteral("Price"));
        x.leaf(Cbc, QStringLiteral("PriceAmount"), shortest(l.amount(QStringLiteral("fiyat"))), QStringLiteral("ürün birim fiyatı"), Try);
        x.close();
        x.close();
    }
    // Closes Invoice, the only element opened directly on w rather than through the helpers.
    w.writeEndElement();
    w.writeEndDocument();
    // The writer's error flag is checked once at the end, and any error discards the output
    // through refuse.
    if (w.hasError())
        refuse(QStringLiteral("E-Arşiv faturası yazılamadı: XML metni oluşturulamadı."));
    return out;
}

Made make(const QSqlDatabase& db, qint64 faturaId, const QDateTime& now)
{
    // On failure both the XML and the warnings are cleared, so a Made is either complete or empty
    // apart from its error.
    Made m;
    try {
        m.xml = build(db, faturaId, now, &m.warnings);
    } catch (const DbError& e) {
        m.error = QStringLiteral("E-Arşiv faturası yazılamadı: ") + e.text();
    } catch (const std::exception& e) {
        m.error = QString::fromStdString(e.what());
    }
    if (!m.ok()) {
        m.xml.clear();
        m.warnings.clear();
    }
    return m;
}

Made make(qint64 faturaId)
{
    // Uses the data module's connection and the current clock.
    return make(dm->connection(), faturaId, QDateTime::currentDateTime());
}

Result save(const QByteArray& xml, qint64 faturaId, const QString& folder)
{
    Result r;
    const QString path = QDir(folder).filePath(fileName(faturaId));
    // Written beside and renamed over the old file, so a failure never leaves half a file.
    QSaveFile f(path);
    // Checks short-circuit: if open fails nothing is written. If write or commit fails the
    // temporary file is not renamed, and errorString supplies the reason.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit())
        r.error = QStringLiteral("E-Arşiv fatura dosyası yazılamadı:\n%1\n%2").arg(QDir::toNativeSeparators(path), f.errorString());
    else
        r.path = path;
    return r;
}

Result save(const QByteArray& xml, qint64 faturaId)
{
    return save(xml, faturaId, ProgramFolder::path());
}

Result write(const QSqlDatabase& db, qint64 faturaId, const QString& folder, const QDateTime& now)
{
    const Made m = make(db, faturaId, now);
    // A failed make returns before the folder is touched, with an empty path and no warnings.
    if (!m.ok())
        return {QString(), m.error, {}};
    Result r = save(m.xml, faturaId, folder);
    // Warnings are passed on only when the file was actually saved.
    if (r.ok())
        r.warnings = m.warnings;
    return r;
}

}
