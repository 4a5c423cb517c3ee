/*
 * Builds a MIME message and sends it over SMTP with libcurl. send first runs check, which returns
 * a Turkish message for the first problem found or an empty string. compose then writes the Date,
 * From, To, Subject and Message-ID headers, followed by either a single base64 body or a
 * multipart/mixed body with one base64 part per attachment. The payload is streamed to curl
 * through readUpload. Non-ASCII names and subjects go as encoded words, and curl failures become
 * Turkish messages naming the host and port.
 */
#include "platform/smtp.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace {
const QByteArray kCrlf = "\r\n";

void globalInit()
{
    // curl_global_init is not thread-safe; it must run once before any easy handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// local@domain with no blanks, controls or the characters that delimit addresses in headers.
bool validAddress(const QString& address)
{
    // The whole string must be exactly one local part and one domain, each non-empty and free of
    // the listed characters: "a@b" passes, while "a b@c" and "a@b@c" fail.
    static const QRegularExpression re(QStringLiteral(R"(^[^\s@<>()\[\],;:"\\]+@[^\s@<>()\[\],;:"\\]+$)"));
    return re.match(address).hasMatch();
}

bool plainAscii(const QString& text)
{
    // Checks UTF-16 units, so a letter such as "ş" (0x15F) or a tab (0x09) fails.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Base64 in lines of 76 characters, as MIME bodies want it.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Room for a CRLF after each full 76-character line, plus one for the last, shorter line.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    // For example, 100 base64 characters give one line of 76 and one of 24, each ending in CRLF.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + kCrlf;
    return out;
}

// RFC 2047 encoded words, each within 75 characters and never splitting a UTF-8 sequence, folded onto
// continuation lines.
QByteArray encodedWords(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    constexpr qsizetype kMaxBytes = 42;   // 56 base64 characters + "=?UTF-8?B?" + "?=": 68, "Subject: " fits
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = qMin(start + kMaxBytes, utf8.size());
        // Example: if byte 42 is a continuation byte (10xxxxxx) of a character whose lead byte is
        // byte 41, end steps back to 41, so this word holds 41 bytes and the character starts the
        // next word. The end > start guard prevents an empty word.
        while (end < utf8.size() && end > start && (uchar(utf8[end]) & 0xC0) == 0x80)
            --end;   // back to the start of a character
        words << "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    // CRLF plus a space folds the words onto continuation lines; decoders drop the whitespace
    // between adjacent encoded words.
    return words.join("\r\n ");
}

// Header text: plain when it is printable ASCII, encoded words otherwise.
QByteArray headerText(const QString& text)
{
    // Plain ASCII that contains "=?" is still encoded, so a reader cannot take it for an encoded
    // word.
    if (plainAscii(text) && !text.contains(QStringLiteral("=?")))
        return text.toLatin1();
    return encodedWords(text);
}

QByteArray quoted(const QString& ascii)
{
    QByteArray q = ascii.toLatin1();
    // Backslashes are doubled before quotes are escaped; in the other order, the backslashes added
    // for quotes would be doubled too.
    q.replace("\\", "\\\\").replace("\"", "\\\"");
    return '"' + q + '"';
}

QByteArray mailbox(const QString& name, const QString& address)
{
    if (name.trimmed().isEmpty())
        return address.toLatin1();
    if (plainAscii(name))
        return quoted(name) + " <" + address.toLatin1() + '>';
    return encodedWords(name) + "\r\n <" + address.toLatin1() + '>';   // folded: encoded words are long
}

// The Date header, in English whatever the machine's language: "Sat, 12 Dec 2026 14:50:06 +0300".
QByteArray dateHeader(const QDateTime& date)
{
    // Minutes east of UTC: +10800 s gives 180, written "+0300", and -12600 s gives -210, written
    // "-0330".
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // QLocale::c() keeps the day and month names in English whatever the system locale is.
    return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QLatin1Char(' ') + zone).toLatin1();
}

QByteArray randomHex()
{
    // 64 random bits in hex, at most 16 characters; leading zeros are not written.
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// Content-Type and Content-Disposition of an attachment; a non-ASCII name goes as RFC 2231 for the
// disposition and as encoded words for the legacy "name" parameter.
QByteArray attachmentHeaders(const Smtp::Attachment& a)
{
    QByteArray type = "Content-Type: " + a.contentType;
    QByteArray disposition = "Content-Disposition: attachment";
    if (plainAscii(a.fileName)) {
        type += "; name=" + quoted(a.fileName);
        disposition += "; filename=" + quoted(a.fileName);
    } else {
        type += ";\r\n name=\"" + encodedWords(a.fileName) + '"';
        // RFC 2231 continuations keep each line short; a %XX escape is never split.
        const QByteArray encoded = "UTF-8''" + QUrl::toPercentEncoding(a.fileName);
        int part = 0;
        for (qsizetype i = 0; i < encoded.size(); ++part) {
            qsizetype end = qMin(i + 60, encoded.size());
            // If a '%' lies within the last two characters before end, cutting there would split
            // its escape, so end moves back to that '%'.
            if (end < encoded.size() && encoded.lastIndexOf('%', end - 1) >= end - 2)
                end = encoded.lastIndexOf('%', end - 1);
            // Parts are numbered from 0 (filename*0*=UTF-8''…, filename*1*=…), each on its own
            // folded line.
            disposition += ";\r\n filename*" + QByteArray::number(part) + "*=" + encoded.mid(i, end - i);
            i = end;
        }
    }
    return type + kCrlf + disposition + kCrlf + "Content-Transfer-Encoding: base64" + kCrlf;
}

QByteArray bodyHeaders(const Smtp::Message& m)
{
    return QByteArray("Content-Type: ") + (m.html ? "text/html" : "text/plain") + "; charset=UTF-8" + kCrlf
        + "Content-Transfer-Encoding: base64" + kCrlf;
}

QByteArray bodyText(const Smtp::Message& m)
{
    QString body = m.body;
    // CRLF first becomes LF and then every LF becomes CRLF, so lone LFs and CRLFs both end up as
    // exactly one CRLF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return base64Lines(body.toUtf8());
}

struct Upload {
    // Points at the payload, which outlives curl_easy_perform; offset counts the bytes already
    // copied.
    const QByteArray* data;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* target)
{
    auto* upload = static_cast<Upload*>(target);
    const size_t left = size_t(upload->data->size() - upload->offset);
    // Copies no more than curl's buffer holds; once offset reaches the end this returns 0, which
    // tells curl the upload is over.
    const size_t n = qMin(size * count, left);
    memcpy(buffer, upload->data->constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}
}

QString Smtp::check(const Server& server, const Message& message)
{
    if (server.host.trimmed().isEmpty())
        return QStringLiteral("E-posta sunucusu tanımlı değil.");
    if (server.port <= 0 || server.port > 65535)
        return QStringLiteral("E-posta sunucusunun port numarası geçersiz: %1").arg(server.port);
    if (!validAddress(message.fromAddress))
        return QStringLiteral("Gönderen e-posta adresi geçersiz: \"%1\"").arg(message.fromAddress);
    if (message.to.isEmpty())
        return QStringLiteral("Alıcı e-posta adresi yok.");
    for (const QString& to : message.to)
        if (!validAddress(to))
            return QStringLiteral("Alıcı e-posta adresi geçersiz: \"%1\"").arg(to);
    return {};
}

QByteArray Smtp::compose(const Message& m, const QDateTime& date)
{
    QByteArray out;
    out += "Date: " + dateHeader(date) + kCrlf;
    out += "From: " + mailbox(m.fromName, m.fromAddress) + kCrlf;
    QByteArrayList to;
    for (const QString& t : m.to)
        to << t.toLatin1();
    // Each recipient goes on its own continuation line, separated by commas.
    out += "To: " + to.join(",\r\n ") + kCrlf;
    out += "Subject: " + headerText(m.subject) + kCrlf;
    // The text after '@'; "localhost" is used only when there is none.
    const QString domain = m.fromAddress.section(QLatin1Char('@'), 1);
    out += "Message-ID: <" + randomHex() + '.' + randomHex() + '@' + (domain.isEmpty() ? QByteArray("localhost") : domain.toLatin1())
        + '>' + kCrlf;
    out += "MIME-Version: 1.0" + kCrlf;
    if (m.attachments.isEmpty())
        return out + bodyHeaders(m) + kCrlf + bodyText(m);

    // '_' is not a base64 character, so this boundary cannot occur inside any base64 line of the
    // parts.
    const QByteArray boundary = "=_pelmora_" + randomHex() + randomHex();
    out += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + '"' + kCrlf + kCrlf;
    out += "This is a multi-part message in MIME format." + kCrlf;
    out += "--" + boundary + kCrlf + bodyHeaders(m) + kCrlf + bodyText(m);
    for (const Attachment& a : m.attachments)
        out += "--" + boundary + kCrlf + attachmentHeaders(a) + kCrlf + base64Lines(a.data);
    // The closing delimiter carries two trailing dashes, which end the multipart body.
    out += "--" + boundary + "--" + kCrlf;
    return out;
}

Smtp::Result Smtp::send(const Server& server, const Message& message)
{
    Result result;
    result.error = check(server, message);
    // A message from check is returned before curl is set up, so an invalid message never reaches
    // the network.
    if (!result.ok())
        return result;

    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("E-posta bağlantısı başlatılamadı.");
        return result;
    }
    const QByteArray payload = compose(message);
    Upload upload{&payload};
    // Port 465 is TLS from the start; anything else may be upgraded by STARTTLS.
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(server.port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                    server.host.trimmed())
                               .arg(server.port)
                               .toUtf8();
    const QByteArray from = '<' + message.fromAddress.toLatin1() + '>';
    curl_slist* recipients = nullptr;
    for (const QString& to : message.to)
        recipients = curl_slist_append(recipients, ('<' + to.toLatin1() + '>').constData());
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = server.caFile.toLocal8Bit();
    // Zeroed so that an empty first byte after a failure means curl wrote no detail and
    // curl_easy_strerror is used instead.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(server.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(server.totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);   // timeouts without SIGALRM, safe beside Qt
    // CURLUSESSL_TRY goes on in plain text when the server offers no STARTTLS, while
    // CURLUSESSL_ALL fails instead.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(server.port == 465 ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // Without a user name, no credentials are set and no login is attempted.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // The exact length of the payload, matching what readUpload delivers before it returns 0.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(payload.size()));

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed()
                                              : QString::fromUtf8(curl_easy_strerror(code));
        const QString where = QStringLiteral("%1:%2").arg(server.host.trimmed()).arg(server.port);
        result.error = code == CURLE_LOGIN_DENIED
            ? QStringLiteral("E-posta sunucusu (%1) kullanıcı adını veya şifreyi kabul etmedi: %2").arg(where, detail)
            : QStringLiteral("E-posta gönderilemedi (%1): %2").arg(where, detail);
    }
    // Freed after both success and failure, once perform no longer uses them.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result;
}
