#include "app/readonlysql.h"

#include "app/sqltext.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace {
struct Statement {
    QStringList words;   // in lower case, "(" kept so that a parenthesised SELECT shows its first word
    QStringList names;   // the words and quoted names as typed, for the server to fold
};

struct Split {
    QList<Statement> statements;
    bool unsure = false;   // a comment the server runs, a backslash in a quoted text, an unclosed quote
};

// The statements of a text, cut at the semicolons outside quotes and comments, as the server cuts them.
Split split(const QString& text)
{
    Split out;
    out.statements.append(Statement{});
    const int n = int(text.size());
    int i = 0;
    const auto at = [&](int k) { return k < n ? text[k] : QChar(); };
    // A quoted text or name; a backslash in a text or a double-quoted name may escape, which the check
    // does not follow.
    const auto quoted = [&](QChar quote) {
        const SqlText::Quoted q = SqlText::readQuoted(text, i, false);
        out.unsure = out.unsure || !q.closed || (q.sawBackslash && quote != QLatin1Char('`'));
        i = int(q.end);
        return q.content;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            quoted(c);   // a text: nothing in it is a name
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A name, or a text that is a name under ANSI_QUOTES: taken as a name either way.
            const QString name = quoted(c);
            out.statements.last().words << name.toLower();
            out.statements.last().names << name;
        } else if (SqlText::lineCommentAt(text, i)) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            if (at(i + 2) == QLatin1Char('!') || (at(i + 2) == QLatin1Char('M') && at(i + 3) == QLatin1Char('!')))
                out.unsure = true;
            const int end = int(text.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(';')) {
            out.statements.append(Statement{});
            ++i;
        } else if (c == QLatin1Char('(')) {
            out.statements.last().words << QStringLiteral("(");
            ++i;
        } else if (SqlText::isWordChar(c)) {
            const int start = i;
            while (i < n && SqlText::isWordChar(text[i]))
                ++i;
            const QString word = text.mid(start, i - start);
            out.statements.last().words << word.toLower();
            out.statements.last().names << word;
        } else {
            ++i;
        }
    }
    return out;
}

bool reads(const Statement& s)
{
    static const QSet<QString> readingKinds{QStringLiteral("select"), QStringLiteral("show"), QStringLiteral("describe"),
                                            QStringLiteral("desc"), QStringLiteral("explain")};
    // SELECT ... INTO, FOR UPDATE, LOCK IN SHARE MODE; ANALYZE, which runs what it explains.
    static const QSet<QString> writingWords{QStringLiteral("into"), QStringLiteral("update"), QStringLiteral("lock"),
                                            QStringLiteral("analyze")};
    const auto first = std::find_if(s.words.begin(), s.words.end(), [](const QString& w) { return w != QLatin1String("("); });
    if (first == s.words.end())
        return true;   // nothing but comments
    if (!readingKinds.contains(*first))
        return false;
    return std::none_of(s.words.begin(), s.words.end(), [](const QString& w) { return writingWords.contains(w); });
}
}

ReadOnlySql::Shape ReadOnlySql::shape(const QString& text)
{
    const Split parts = split(text);
    Shape out;
    out.readingKinds = !parts.unsure && std::all_of(parts.statements.begin(), parts.statements.end(), reads);
    for (const Statement& s : parts.statements)
        for (const QString& name : s.names)
            out.names.insert(name);
    return out;
}


namespace {
// The names a view's text quotes. The server stores it with every name in backquotes and every text in
// single quotes; a backquote inside a text would pair the others wrongly, so the names are read once
// past the texts and once by plain pairs, and both count: a name too many only asks once more.
QStringList quotedNames(const QString& definition)
{
    QStringList out;
    const qsizetype n = definition.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = definition[i];
        if (c == QLatin1Char('\'')) {
            i = SqlText::readQuoted(definition, i, true).end;
        } else if (c == QLatin1Char('`')) {
            const SqlText::Quoted q = SqlText::readQuoted(definition, i, false);
            out << q.content;
            i = q.end;
        } else {
            ++i;
        }
    }
    for (qsizetype i = definition.indexOf(QLatin1Char('`')); i >= 0;) {
        const SqlText::Quoted q = SqlText::readQuoted(definition, i, false);
        out << q.content;
        i = q.end < n ? definition.indexOf(QLatin1Char('`'), q.end) : -1;
    }
    return out;
}
}

std::optional<bool> ReadOnlySql::reachesStoredFunction(const QSqlDatabase& db, const QSet<QString>& names)
{
    QStringList next;
    for (const QString& name : names)
        if (name.size() <= 64)   // longer is no name of a routine or view
            next << name;
    // The server matches here as it resolves: routine and view names compare under the catalogue's own
    // collation (utf8mb3_general_ci, where "İDEGİS" and "IDEGIS" are "idegis"), in every schema the login
    // sees, qualifier or not. Those in sys and mysql count too, whatever their definer: a login allowed to
    // name another definer can make one there under the server's own. A name reaches when it is a stored
    // function's, or a view's whose text (stored with every name quoted) names one that reaches; a view
    // whose text cannot be read reaches, and so does one that calls any stored function when the login
    // cannot see every routine. The walk goes from the names down, one round trip a level, and names the
    // views it wants in a condition the server applies before it opens a view, so the views of the
    // system schemas are not read for a text that names none of them.
    QSet<QString> asked;
    std::optional<bool> seesEveryRoutine;
    while (!next.isEmpty()) {
        for (const QString& name : std::as_const(next))
            asked.insert(name);
        const QString list = QStringList(next.size(), QStringLiteral("convert(? using utf8mb3) collate utf8mb3_general_ci"))
                                 .join(QLatin1Char(','));
        QString sql = QStringLiteral("select 'f', routine_name from information_schema.routines"
                                     " where routine_type<>'PROCEDURE' and routine_name in (%1)"
                                     " union all select 'v', view_definition from information_schema.views where table_name in (%1)")
                          .arg(list);
        if (!seesEveryRoutine)
            sql += QStringLiteral(" union all select 'p', count(*) from information_schema.user_privileges where privilege_type='SELECT'");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return std::nullopt;
        for (int round = 0; round < 2; ++round)
            for (const QString& name : std::as_const(next))
                q.addBindValue(name);
        if (!q.exec())
            return std::nullopt;
        QStringList definitions;
        while (q.next()) {
            const QString kind = q.value(0).toString();
            if (kind == QLatin1String("f"))
                return true;
            if (kind == QLatin1String("p"))
                seesEveryRoutine = q.value(1).toLongLong() > 0;
            else
                definitions << q.value(1).toString();
        }
        next.clear();
        for (const QString& definition : std::as_const(definitions)) {
            if (definition.trimmed().isEmpty())
                return true;
            if (!seesEveryRoutine.value_or(false) && definition.contains(QLatin1String("`(")))
                return true;
            for (const QString& name : quotedNames(definition))
                if (name.size() <= 64 && !asked.contains(name) && !next.contains(name))
                    next << name;
        }
    }
    return false;
}

bool ReadOnlySql::onlyReads(const QSqlDatabase& db, const QString& text)
{
    const Shape s = shape(text);
    if (!s.readingKinds)
        return false;
    const std::optional<bool> reaches = reachesStoredFunction(db, s.names);
    return reaches && !*reaches;
}
