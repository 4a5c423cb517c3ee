/*
 * Adds the customer's name and a debt phrase, passed through two conversion helpers and
 * percent-encoded, to the page as its aciklama parameter.
 */
#include "app/paymentlink.h"

#include "app/conversions.h"

#include <QUrl>

QString PaymentLink::address(const QString& page, const QString& name, const QString& surname)
{
    const QString aciklama = linkduzelt(uTurkceHarfYokEt(name + QLatin1Char(' ') + surname + QStringLiteral(" Borç Tutarı")));
    return page + QStringLiteral("?aciklama=") + QString::fromLatin1(QUrl::toPercentEncoding(aciklama));
}
