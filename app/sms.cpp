/*
 * Sends SMS messages through one of two HTTP gateways, logs each sent message in the company table
 * bilgilendirmeler, and later updates those log rows from a delivery report service. The request
 * builders and reply readers are pure: they turn a login, numbers and text into a URL and a form
 * body, or turn a reply body into an id or report records. They touch neither the network nor the
 * database. gonder ties them together: it reads the login from the settings dataset and the
 * gateway number from the workstation settings, posts the request, and writes the log row. raporla
 * posts a report request for one id and rewrites the matching rows.
 */
#include "app/sms.h"

#include "app/companystatements.h"
#include "app/conversions.h"
#include "app/services.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/turkishformats.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <stdexcept>

namespace {
// The one message the user sees for every failure caught in gonder, whatever its cause.
const QString Basarisiz = QStringLiteral("Sms Gönderilemedi. Lütfen sistem yöneticiniz ile görüşünüz");
// The gateways are known to tell their clients apart by these agent texts.
const QByteArray Gateway1UserAgent("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)");
const QByteArray Gateway2UserAgent("Mozilla/3.0 (compatible; Indy Library)");

// Escapes text for an XML element body. toHtmlEscaped turns <, >, & and the double quote into
// entities but leaves the apostrophe, which is replaced here as well, so "a<b's" becomes
// "a&lt;b&apos;s".
QString xml(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

// Keeps only unreserved characters (letters, digits, '-', '.', '_', '~') and turns everything else
// into %XX of its UTF-8 bytes, so "a b&c" gives "a%20b%26c" and cannot split a query or form
// field.
QByteArray pct(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

// Joins the fields in their given order as name=value pairs separated by '&'. Only values are
// encoded; names are used as they stand. An empty list gives an empty body.
QByteArray form(const QList<std::pair<const char*, QString>>& fields)
{
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QByteArray(name) + '=' + pct(value);
    }
    return out;
}

// A parsed element: its name, its own text and its child elements.
struct Node {
    QString name, text;
    QList<Node> children;
};

// Called with the reader on a start element. It collects text and, recursively, child elements
// until the matching end element; the break consumes that end element, so the caller continues
// after it. Comments and processing instructions are skipped.
Node readNode(QXmlStreamReader& r)
{
    Node n{r.name().toString(), {}, {}};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            n.children.append(readNode(r));
        else if (r.isCharacters())
            n.text += r.text();
        else if (r.isEndElement())
            break;
    }
    return n;
}

// Skips the prolog to the first start element and reads that element as the tree. If there is no
// element at all, or any parse error is met while reading (a truncated reply, an unclosed tag),
// the result is nullopt instead of a partial tree.
std::optional<Node> readRoot(const QByteArray& data)
{
    QXmlStreamReader r(data);
    while (!r.atEnd() && !r.isStartElement())
        r.readNext();
    if (!r.isStartElement())
        return std::nullopt;
    Node root = readNode(r);
    if (r.hasError())
        return std::nullopt;
    return root;
}

// Returns the element's own text first, then each child's text depth-first. In mixed content this
// is not document order, so <a>x<b>y</b>z</a> gives "xzy".
QString allText(const Node& n)
{
    QString t = n.text;
    for (const Node& c : n.children)
        t += allText(c);
    return t;
}

// Returns the trimmed text of the first child with that name, or an empty string when no child has
// it; parseReport then fails to read that empty text as a number.
QString childText(const Node& n, const QString& name)
{
    for (const Node& c : n.children)
        if (c.name == name)
            return allText(c).trimmed();
    return {};
}

// A closed or empty dataset gives an invalid QVariant, which toLongLong reads as 0 for the log
// row.
QVariant currentId(const Dataset& ds)
{
    return ds.isOpen() && !ds.isEmpty() ? ds.value(QStringLiteral("id")) : QVariant();
}
}

// Each line break becomes one blank before trimming, so "a\r\nb\n" gives "a  b" with two blanks in
// the middle.
QString Sms::cleanText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t.trimmed();
}

Sms::Request Sms::gateway1Request(const QString& host, const Login& login, const QString& numbers,
                                  const QString& foldedText)
{
    // The whole XML goes into the form field data, so it is escaped for XML here and then
    // percent-encoded by form. numbers goes into a single number element exactly as passed.
    const QString data = QStringLiteral("<?xml version='1.0' encoding='utf-8'?> <message><numbers><number>") + xml(numbers)
        + QStringLiteral("</number></numbers>") + QStringLiteral(" <text>") + xml(foldedText) + QStringLiteral("</text>")
        + QStringLiteral(" <originator>") + xml(login.originator) + QStringLiteral("</originator>")
        + QStringLiteral(" <time>now</time>") + QStringLiteral(" <turkish_character>1</turkish_character> </message>");
    // key and secret travel percent-encoded in the query string, while the message travels in the
    // body.
    return {host + QStringLiteral("/sms/send/single?key=") + QString::fromLatin1(pct(login.user))
                + QStringLiteral("&secret=") + QString::fromLatin1(pct(login.secret)) + QStringLiteral("&type=xml"),
            form({{"data", data}})};
}

Sms::Request Sms::gateway2Request(const QString& url, const Login& login, const QString& numbers, const QString& foldedText)
{
    return {url, form({{"kullanici", login.user}, {"parola", login.secret}, {"telefonlar", numbers},
                       {"mesaj", QLatin1Char(' ') + foldedText}, {"gonderen", login.originator}})};
}

std::optional<QString> Sms::gateway1MessageId(const QByteArray& reply)
{
    QString text = QString::fromUtf8(reply);
    // An element named 0 is not well-formed XML, because a name cannot start with a digit, and the
    // reader would stop with an error. Rewriting the pair leaves the value directly inside its
    // element.
    text.replace(QStringLiteral("<element><0>"), QStringLiteral("<element>"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("</0></element>"), QStringLiteral("</element>"), Qt::CaseInsensitive);
    const std::optional<Node> root = readRoot(text.toUtf8());
    // The message counts as accepted only when the root has at least two children and the first
    // one's text is exactly 1; the second child's text is then the id. Anything else, unreadable
    // XML included, gives nullopt.
    if (!root || root->children.size() < 2 || allText(root->children[0]).trimmed() != QLatin1String("1"))
        return std::nullopt;
    return allText(root->children[1]).trimmed();
}

Sms::Request Sms::reportRequest(const QString& url, const QString& user, const QString& pass, const QString& messageId)
{
    const QString root = QStringLiteral("<root><username>") + xml(user) + QStringLiteral("</username>")
        + QStringLiteral("<pass>") + xml(pass) + QStringLiteral("</pass>") + QStringLiteral("<islem>rapor</islem>")
        + QStringLiteral("<smsId>") + xml(messageId) + QStringLiteral("</smsId>") + QStringLiteral("<tip>detay</tip>")
        + QStringLiteral("</root>");
    // The service reads the one line as the name of a form field.
    return {url, pct(root)};
}

QList<Sms::ReportRecord> Sms::parseReport(const QByteArray& reply)
{
    const std::optional<Node> root = readRoot(reply);
    if (!root)
        throw std::runtime_error("SMS rapor yanıtı okunamadı.");
    QList<ReportRecord> out;
    // Index 0 is skipped because records start at the root's second child. A root with one child
    // or none yields an empty list.
    for (qsizetype i = 1; i < root->children.size(); ++i) {
        const Node& kayit = root->children[i];
        bool sayi = false;
        // A record without a drm child, or with a non-number in it, stops the whole parse, and
        // earlier records are not returned.
        const int drm = childText(kayit, QStringLiteral("drm")).toInt(&sayi);
        if (!sayi)
            throw std::runtime_error("SMS rapor yanıtında durum kodu okunamadı.");
        out.append({childText(kayit, QStringLiteral("no")), drm, childText(kayit, QStringLiteral("aTime"))});
    }
    return out;
}

QString Sms::smsdurumu(int drm)
{
    // Codes 0 to 5 have their own texts; any other code, negative ones included, gets the general
    // error text.
    switch (drm) {
    case 0: return QStringLiteral("Gönderilmedi");
    case 1: return QStringLiteral("Bekliyor");
    case 2: return QStringLiteral("İletildi");
    case 3: return QStringLiteral("Süresi geçti");
    case 4: return QStringLiteral("Silindi");
    case 5: return QStringLiteral("Teslim edilemedi");
    default: return QStringLiteral("Hatalı işlem");
    }
}

QString Sms::deliveryTime(const QString& aTime)
{
    if (aTime.isEmpty())
        return TurkishFormat::shortDate(QDate::currentDate());
    // Cuts fixed positions without checking the format. A shorter text yields empty parts, so
    // "2024-03-05" gives "05.03.2024 " with a trailing blank.
    return aTime.mid(8, 2) + QLatin1Char('.') + aTime.mid(5, 2) + QLatin1Char('.') + aTime.mid(0, 4) + QLatin1Char(' ')
        + aTime.mid(11, 8);
}

bool Sms::gonder(const QString& numbers, const QString& text, bool show, int userId,
                 const std::optional<Recipient>& recipient)
{
    const QString temiz = cleanText(text);
    qint64 cari = 0, is = 0;
    // An explicit recipient wins. Otherwise the ids come from the data module's current rows, and
    // cariquery's id is used over anacariquery's whenever cariquery is open and not empty.
    if (recipient) {
        cari = recipient->cari;
        is = recipient->tservisid;
    } else {
        is = currentId(dm->tservisquery).toLongLong();
        const QVariant c = currentId(dm->cariquery);
        cari = (c.isValid() ? c : currentId(dm->anacariquery)).toLongLong();
    }
    try {
        Dataset& ayar = dm->ayarlarquery;
        // Opened here when needed because the login is read from its current row.
        if (!ayar.isOpen())
            ayar.open();
        const Login login{ayar.value(QStringLiteral("smsuser")).toString(), ayar.value(QStringLiteral("smssifre")).toString(),
                          ayar.value(QStringLiteral("orginator")).toString()};
        bool sayi = false;
        // A missing or non-numeric smsfirmasi throws, and the catch below turns that into false
        // and the failure message. A number other than 1 or 2 returns false at once, with no
        // message even when show is set.
        const int firma = WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("smsfirmasi")).trimmed().toInt(&sayi);
        if (!sayi)
            throw std::runtime_error("smsfirmasi");
        if (firma != 1 && firma != 2)
            return false;
        // The gateways get the folded text, while temiz is kept for the log.
        const QString katlanmis = uTurkceHarfYokEt(temiz);
        QString mesajid, panel;
        if (firma == 1) {
            const Request r = gateway1Request(Services::smsGateway1Url(), login, numbers, katlanmis);
            Http::Options o = Services::smsOptions();
            o.headers.append(qMakePair(QByteArray("User-Agent"), Gateway1UserAgent));
            const Http::Response cevap = Http::post(r.url, r.body, "application/x-www-form-urlencoded", o);
            // A failed HTTP answer and a refused message both end in the catch, so no log row is
            // written.
            const std::optional<QString> id = cevap.ok() ? gateway1MessageId(cevap.body) : std::nullopt;
            if (!id)
                throw std::runtime_error("refused");
            mesajid = *id;
            panel = QStringLiteral("SMS-1");
        } else {
            const Request r = gateway2Request(Services::smsGateway2Url(), login, numbers, katlanmis);
            Http::Options o = Services::smsOptions();
            o.headers.append(qMakePair(QByteArray("User-Agent"), Gateway2UserAgent));
            o.headers.append(qMakePair(QByteArray("Accept"), QByteArray("text/html, */*")));
            const Http::Response cevap = Http::post(r.url, r.body, "application/x-www-form-urlencoded", o);
            // The second gateway is judged only by a successful HTTP answer. Its reply is not
            // read, so mesajid stays empty in its log rows.
            if (!cevap.ok())
                throw std::runtime_error("unanswered");
            panel = QStringLiteral("SMS-2");
        }
        // The log keeps the text with its Turkish letters; every value is bound.
        const QDate bugun = QDate::currentDate();
        // The insert runs inside the try, so when it fails the message has already gone out but
        // gonder still returns false. The date is built without zero padding: month 3 and day 5
        // give "-3-5 " after the year, followed by the time.
        companyStatements().exec(
            {QStringLiteral("insert into bilgilendirmeler (cari, tservisid, mesaj, tarih,"),
             QStringLiteral(" durum, mesajid, gonderen, mesajsekli ) Values(:cari,:is,:mesaj,:tarih,'Sms Gönderimi',"
                            ":mesajid,:gonderen,'SMS')")},
            {{QStringLiteral("cari"), cari},
             {QStringLiteral("is"), is},
             {QStringLiteral("mesaj"), temiz},
             {QStringLiteral("tarih"), QStringLiteral("%1-%2-%3 ").arg(bugun.year()).arg(bugun.month()).arg(bugun.day())
                                           + TurkishFormat::longTime(QTime::currentTime())},
             {QStringLiteral("mesajid"), boundText(mesajid)},   // empty, not Null
             {QStringLiteral("gonderen"), userId}});
        // Success is reported only when show is set, and the text names the panel of the gateway
        // that was used.
        if (show)
            Dialogs::message(QStringLiteral("Sms Gönderildi. ") + panel + QStringLiteral(" Panelinizden Durumu Takip Edebilirsiniz"));
        return true;
    } catch (const std::exception&) {
        if (show)
            Dialogs::message(Basarisiz);
        return false;
    }
}

void Sms::raporla(const QString& messageId)
{
    // Rows of the second gateway carry no id: an empty id would rewrite every one of them.
    if (messageId.trimmed().isEmpty())
        return;
    WorkstationSettings ayarlar;
    // The report login comes from the workstation settings group sms, not from the settings
    // dataset that gonder uses.
    const Request r = reportRequest(Services::smsReportUrl(), ayarlar.read(QStringLiteral("sms"), QStringLiteral("kullanici")),
                                    ayarlar.read(QStringLiteral("sms"), QStringLiteral("sifre")), messageId);
    const Http::Response cevap = Http::post(r.url, r.body, "application/x-www-form-urlencoded", Services::smsOptions());
    // Unlike gonder, raporla does not catch. An unanswered request or an unreadable reply reaches
    // the caller as std::runtime_error, and rows already updated stay updated.
    if (!cevap.ok())
        throw std::runtime_error("SMS rapor servisine ulaşılamadı.");
    // Every record updates the same rows, selected by the id asked about, so with several records
    // the rows end with the last record's status and time.
    for (const ReportRecord& kayit : parseReport(cevap.body)) {
        companyStatements().exec({QStringLiteral("Update bilgilendirmeler set   mesajid=:id  , durum=:durum  , iletimtarih=:zaman"
                                                 "  where mesajid=:id")},
                                 {{QStringLiteral("id"), messageId},
                                  {QStringLiteral("durum"), smsdurumu(kayit.drm)},
                                  {QStringLiteral("zaman"), deliveryTime(kayit.aTime)}});
        // Lets the event loop run between updates so the window keeps responding while many
        // records are written.
        QCoreApplication::processEvents();
    }
}
