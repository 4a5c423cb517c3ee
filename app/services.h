#pragma once

#include "platform/http.h"

#include <QString>

// The outside services the program calls, at the hosts named in pelmora.ini, section "Servisler".
namespace Services {
QString rateFeedUrl();     // the central bank's daily rates: host + "/kurlar/today.xml"
QString updateFeedUrl();   // the maker's update feed: host + "/vidadiz/pelmora.xml"
QString rateHostUrl();     // the rate host itself, asked to decide whether the workstation is online
QString eInvoicePortalUrl();   // the e-invoice provider's portal page, shown inside the main window
QString supportServiceUrl();   // the maker's support web service (SOAP 1.1): host + "/tervandel.asmx"
// The namespace of the support service's operations; an operation's SOAP action is it + the name.
QString supportNamespace();

QString smsGateway1Url();   // the first SMS gateway's host, without a path
QString smsGateway2Url();   // the second SMS gateway's host + "/toplusms.asp"
QString smsReportUrl();     // the delivery-report service: host + "/avrasyasmsapi.php"

// Calls run on the user-interface thread: short enough that a dead host costs seconds, not minutes.
Http::Options feedOptions();
Http::Options onlineCheckOptions();
Http::Options supportOptions();
Http::Options smsOptions();   // a dead gateway ends the send in seconds
// An update archive may take minutes on a slow line: a stalled download ends, a slow one goes on.
Http::Options downloadOptions();

// True when the rate host answers (with any status) within its timeout.
bool online();
}
