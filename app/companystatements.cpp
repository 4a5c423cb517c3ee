/*
 * Builds statements on the company connection and turns one field of fetched rows into a text
 * list.
 */
#include "app/companystatements.h"

#include "app/tdm.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"

Statements companyStatements()
{
    // Only an idle connection is reopened; reopening inside a transaction would put a new session
    // under it.
    if (!Transaction::active(Tdm::MyConnection1))
        MysqlConnection::ensureOpen(Tdm::MyConnection1);
    return Statements(dm->connection());
}

QStringList columnTexts(const Records& rows, const QString& field)
{
    QStringList texts;
    texts.reserve(rows.size());
    for (const Record& r : rows)
        texts << r.text(field);
    return texts;
}
