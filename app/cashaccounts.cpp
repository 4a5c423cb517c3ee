/*
 * Reads the cash box and bank names from the company's database and turns a chosen name back into
 * its id. When no id is found, the refusal for that kind is shown. Both kinds go through the same
 * two helpers and differ only in table, name column and message.
 */
#include "app/cashaccounts.h"

#include "app/companystatements.h"
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"

namespace CashAccounts {

namespace {
// The statement goes in two pieces, the query and its ordering, and only the named column's texts
// come back; rows with a Null id are left out.
QStringList names(const QString& table, const QString& column)
{
    return columnTexts(companyStatements().select({QStringLiteral("Select *  from ") + table + QStringLiteral(" where id is not null"),
                                                   QStringLiteral(" order by id asc")}),
                       column);
}

// The name is bound as :ad, not spliced into the text. When two records share a name, the first
// row returned gives the id.
std::optional<QVariant> idOrRefuse(const QString& table, const QString& column, const QString& name, const QString& refusal)
{
    const auto q = companyStatements().first({QStringLiteral(" select * from ") + table + QStringLiteral(" where id is not null "),
                                              QStringLiteral(" and ") + column + QStringLiteral("= :ad")},
                                             {{QStringLiteral("ad"), name}});
    const QVariant id = q ? q->value(QStringLiteral("id")) : QVariant();
    // A missing row and a row with a Null id both end in the refusal.
    if (id.isNull()) {
        Dialogs::message(refusal);
        return std::nullopt;
    }
    return id;
}
}

QStringList cashBoxNames()
{
    return names(QStringLiteral("kasalar"), QStringLiteral("kasaadi"));
}

QStringList bankNames()
{
    return names(QStringLiteral("bankalar"), QStringLiteral("bankaadi"));
}

std::optional<QVariant> cashBoxIdOrRefuse(const QString& name)
{
    return idOrRefuse(QStringLiteral("kasalar"), QStringLiteral("kasaadi"), name, QStringLiteral("Lütfen Kasa Kaydı Yapınız"));
}

std::optional<QVariant> bankIdOrRefuse(const QString& name)
{
    return idOrRefuse(QStringLiteral("bankalar"), QStringLiteral("bankaadi"), name, QStringLiteral("Lütfen Banka Kaydı Yapınız"));
}

}
