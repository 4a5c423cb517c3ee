#include "app/amountinput.h"

#include "platform/dialogs.h"
#include "platform/turkishformats.h"

namespace AmountInput {

std::optional<Amount> readAmount(const QString& text)
{
    const auto amount = Amount::tryParseTurkish(text.trimmed());
    if (!amount || *amount < Amount())
        return std::nullopt;
    return amount;
}

QString badAmountMessage(const QString& caption)
{
    return QStringLiteral("\"%1\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).").arg(caption);
}

std::optional<Amount> amountOrRefuse(const QString& text, const QString& caption)
{
    const auto amount = readAmount(text);
    if (!amount)
        Dialogs::error(badAmountMessage(caption));
    return amount;
}

QString plainText(const Amount& amount)
{
    return TurkishFormat::plainDecimal(amount);
}

QString panelText(const Amount& amount)
{
    return TurkishFormat::money(amount) + QStringLiteral(" TL");
}

}
