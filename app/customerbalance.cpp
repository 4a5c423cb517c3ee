#include "app/customerbalance.h"

#include "platform/amount.h"
#include "platform/turkishformats.h"

namespace CustomerBalance {

QString unsignedText(const Amount& balance)
{
    return TurkishFormat::money(balance).remove(QLatin1Char('-'));
}

QString amountText(const Amount& balance)
{
    return unsignedText(balance) + QStringLiteral(" TL");
}

QString status(const Amount& balance)
{
    if (balance > Amount())
        return QStringLiteral("Cari Borçlu");
    if (balance < Amount())
        return QStringLiteral("Cari Alacaklı");
    return QStringLiteral("Cari işlemi yok");
}

}
