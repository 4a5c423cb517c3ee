#pragma once

#include "platform/http.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// SMS through the workstation's gateway (`Program`/`smsfirmasi`), the notification log `bilgilendirmeler`
// and the delivery report. Requests are built and replies read in memory; every text is escaped for the
// XML it goes into and percent-encoded for the form or query it travels in.
namespace Sms {

struct Login {
    QString user, secret, originator;
};

struct Request {
    QString url;
    QByteArray body;   // application/x-www-form-urlencoded
};

// Line feeds and carriage returns become blanks; trimmed.
QString cleanText(const QString& text);

// The first gateway: the XML message as the one form field "data"; `text` is folded by the caller.
Request gateway1Request(const QString& host, const Login& login, const QString& numbers, const QString& foldedText);
// The second gateway: five form fields in their order, the message with a blank before it.
Request gateway2Request(const QString& url, const Login& login, const QString& numbers, const QString& foldedText);
// The message id when the first gateway accepted the message (the root's first child "1").
std::optional<QString> gateway1MessageId(const QByteArray& reply);

struct ReportRecord {
    QString no;
    int drm = 0;
    QString aTime;
};
Request reportRequest(const QString& url, const QString& user, const QString& pass, const QString& messageId);
// The records from the root's second child on; std::runtime_error (Turkish) for a reply that cannot be read.
QList<ReportRecord> parseReport(const QByteArray& reply);
QString smsdurumu(int drm);
// "2024-03-05 14:02:09" as "05.03.2024 14:02:09"; an empty time gives today's short date.
QString deliveryTime(const QString& aTime);

// Who a message is about, for its log row. Unset: the current rows of the data module's `cariquery`
// (else `anacariquery`) and `tservisquery`, for the callers that stand on the recipient.
struct Recipient {
    qint64 cari = 0;
    qint64 tservisid = 0;
};

// Sends the text to the numbers and logs it. `show`: messages to the user (success and failure); silent
// otherwise. Returns whether the gateway took the message and its log row was written.
bool gonder(const QString& numbers, const QString& text, bool show, int userId,
            const std::optional<Recipient>& recipient = std::nullopt);

// Asks the report service about one message id and writes the status and delivery time into the log rows
// of that id. An empty id matches nothing and asks nothing.
void raporla(const QString& messageId);

}
