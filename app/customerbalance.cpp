/*
 * Sums a customer's debit and credit movements in one query, and turns a balance into the
 * sign-free texts and status words that notices and panels show.
 */
#include "app/customerbalance.h"

#include "platform/turkishformats.h"
#include "postings/statements.h"

namespace CustomerBalance {

Figures of(const Statements& st, const QVariant& customerId)
{
    const auto satir = st.first({QStringLiteral("select sum(borc) as borc, sum(alacak) as alacak from carihareketler"),
                                 QStringLiteral(" where cari= :cari")},
                                {{QStringLiteral("cari"), customerId}});
    // With no row returned, the default Figures are used.
    if (!satir)
        return {};
    return {satir->amount(QStringLiteral("borc")), satir->amount(QStringLiteral("alacak"))};
}

QString unsignedText(const Amount& balance)
{
    // Removing "-" drops the sign, and status() tells the direction instead.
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
