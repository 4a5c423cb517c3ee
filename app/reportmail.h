#pragma once

#include "platform/report/renderedreport.h"
#include "platform/smtp.h"

// E-mailing a report as a PDF through the company's mail settings (`ayarlar`: `mailserver`, `mailadresi`,
// `sifre`, `smtpport`, and `firmaismi` as the sender's name). The preview of the shared report component
// calls `send` from its export menu.
namespace ReportMail {

// The server and login of the company's settings row; port 587 when `smtpport` is empty or not a number.
Smtp::Server companyServer();

// Asks for the recipients, subject and message in the form "E-posta ile Gönder", writes the pages to a
// PDF named after the report and sends it as an attachment. Missing mail settings and a refusal by the
// server are said in Turkish; on a bad address the form stays open, so nothing typed is lost.
void send(const RenderedReport& report, const QString& title);

}
