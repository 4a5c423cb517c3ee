/*
 * Finds the ":name" placeholders in SQL text, binds values to them by name regardless of case, and
 * reads past the first result of a statement. bindAll uses placeholderNames to know which names to
 * bind and bindable to turn each Amount into its SQL text before it reaches the driver.
 * drainResults is meant for after exec, so a failure in a later statement of the same batch raises
 * DbError.
 */
#include "platform/sqlbinding.h"

#include "platform/amount.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/preparedstatements.h"

#include <QHash>
#include <QSqlError>

namespace {
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}
}

// One pass over the text: `closing` holds the quote awaited, and everything up to it is skipped.
// For "select ':a', :b, x::c" the result is just ["b"]. A name that appears twice is listed twice.
QStringList SqlBinding::placeholderNames(const QString& sql)
{
    QStringList names;
    QChar closing;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            closing = c;
        } else if (c == u'[') {
            closing = u']';
        } else if (c == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < n && isNameChar(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            names << sql.mid(i + 1, end - i - 1);
            // Ending on the last name character lets the loop's ++i resume right after the name.
            i = end - 1;
        }
    }
    return names;
}

bool SqlBinding::isAmount(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Amount>();
}

QVariant SqlBinding::bindable(const QVariant& v)
{
    return isAmount(v) ? QVariant(v.value<Amount>().toSql()) : v;
}

void SqlBinding::bindAll(QSqlQuery& q, const QString& sql, const QVariantMap& values, const QString& owner)
{
    // Keys are lowered so ":Id" finds "id"; of two keys that differ only in case, the later in the
    // map's key order wins.
    QHash<QString, QVariant> byName;
    for (auto it = values.begin(); it != values.end(); ++it)
        byName.insert(it.key().toLower(), it.value());
    for (const QString& holder : placeholderNames(sql)) {
        const auto it = byName.constFind(holder.toLower());
        if (it == byName.cend())
            throw DbError(QStringLiteral("%1: ':%2' parametresine değer verilmedi").arg(owner, holder));
        q.bindValue(QLatin1Char(':') + holder, bindable(*it));
    }
}

int SqlBinding::drainResults(QSqlQuery& q)
{
    // A statement PreparedStatements keeps is only finished and yields 0; its further results are
    // not walked.
    if (PreparedStatements::isKept(q)) {
        q.finish();
        return 0;
    }
    int affected = 0;
    // numRowsAffected gives -1 when the count is unknown, so it adds nothing.
    while (q.nextResult())
        affected += qMax(0, q.numRowsAffected());
    // When nextResult stops, a valid error means a later statement failed rather than the results
    // simply running out.
    if (q.lastError().isValid())
        throw DbError(MysqlConnection::errorText(q.lastError()), MysqlConnection::errorCode(q.lastError()));
    return affected;
}
