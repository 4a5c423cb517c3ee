/*
 * Builds the addresses of the outside services from the workstation settings' section "Servisler",
 * and the timeout options for calls to them. Each address getter reads its host by key through
 * host(), then adds a fixed path after a single slash. The e-invoice portal entry is read whole
 * and only trimmed, not stripped of slashes. online() asks the rate host with the short check
 * options.
 */
#include "app/services.h"

#include "app/workstationsettings.h"

namespace {
// Trailing slashes are stripped so a path appended with one slash never doubles it: "h//" gives
// "h". A missing key gives an empty host, so a getter then returns only its path.
QString host(const char* key)
{
    QString url = WorkstationSettings().read(QStringLiteral("Servisler"), QString::fromLatin1(key)).trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
}

QString Services::rateHostUrl()
{
    return host("kurlar") + QLatin1Char('/');
}

QString Services::rateFeedUrl()
{
    return host("kurlar") + QStringLiteral("/kurlar/today.xml");
}

QString Services::updateFeedUrl()
{
    return host("guncelleme") + QStringLiteral("/vidadiz/pelmora.xml");
}

QString Services::eInvoicePortalUrl()
{
    return WorkstationSettings().read(QStringLiteral("Servisler"), QStringLiteral("efaturaportal")).trimmed();
}

QString Services::supportServiceUrl()
{
    return host("destek") + QStringLiteral("/tervandel.asmx");
}

QString Services::smsGateway1Url()
{
    return host("sms1");
}

QString Services::smsGateway2Url()
{
    return host("sms2") + QStringLiteral("/toplusms.asp");
}

QString Services::smsReportUrl()
{
    return host("smsrapor") + QStringLiteral("/avrasyasmsapi.php");
}

Http::Options Services::smsOptions()
{
    Http::Options o;
    o.connectTimeoutMs = 3000;
    o.totalTimeoutMs = 8000;
    return o;
}

QString Services::supportNamespace()
{
    return QStringLiteral("http://www.tervandel.com.tr/");
}

Http::Options Services::feedOptions()
{
    Http::Options o;
    o.connectTimeoutMs = 3000;
    o.totalTimeoutMs = 10000;
    return o;
}

Http::Options Services::onlineCheckOptions()
{
    Http::Options o;
    o.connectTimeoutMs = 3000;
    o.totalTimeoutMs = 5000;
    return o;
}

Http::Options Services::supportOptions()
{
    Http::Options o;
    o.connectTimeoutMs = 5000;
    o.totalTimeoutMs = 20000;
    return o;
}

Http::Options Services::downloadOptions()
{
    Http::Options o;
    o.connectTimeoutMs = 5000;
    // An hour in all, but a download that receives nothing for 30 seconds ends.
    o.totalTimeoutMs = 60 * 60 * 1000;
    o.stallTimeoutMs = 30000;
    return o;
}

bool Services::online()
{
    return Http::get(rateHostUrl(), onlineCheckOptions()).answered();
}
