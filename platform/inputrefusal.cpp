/*
 * Builds the Turkish messages shown when a field's input is refused. Each message quotes the
 * field's caption and gives a sample of valid input; these functions only format text and check
 * nothing.
 */
#include "platform/inputrefusal.h"

namespace InputRefusal {

QString amount(const QString& caption)
{
    return QStringLiteral("\"%1\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).").arg(caption);
}

QString quantity(const QString& caption)
{
    return QStringLiteral("\"%1\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5).").arg(caption);
}

QString wholeNumber(const QString& caption)
{
    return QStringLiteral("\"%1\" alanına bir tam sayı yazınız (örnek: 1 veya 12).").arg(caption);
}

QString vatRate(const QString& caption)
{
    return QStringLiteral("\"%1\" alanına KDV oranını tam sayı olarak yazınız (örnek: 20); KDV'siz satırda boş bırakınız.")
        .arg(caption);
}

QString date(const QString& caption)
{
    return QStringLiteral("\"%1\" alanına geçerli bir tarih yazınız (örnek: 05.03.2024).").arg(caption);
}

}
