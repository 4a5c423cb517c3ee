#include "app/readonlysql.h"

#include "app/sqltext.h"

#include <QJsonArray>
#include <QJsonDocument>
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


std::optional<bool> ReadOnlySql::reachesStoredFunction(const QSqlDatabase& db, const QSet<QString>& names)
{
    QJsonArray candidates;
    for (const QString& name : names)
        if (name.size() <= 64)   // longer is no name of a routine or view
            candidates.append(name);
    if (candidates.isEmpty())
        return false;
    // The server matches here as it resolves: routine and view names compare under the catalogue's own
    // collation (utf8mb3_general_ci, where "İDEGİS" and "IDEGIS" are "idegis"), in every schema the login
    // sees, qualifier or not. Those in sys and mysql count too, whatever their definer: a login allowed to
    // name another definer can make one there under the server's own. A view reaches a function when its
    // text (stored with every name quoted) names one or a view that does; one whose text cannot be read
    // counts as reaching. The views are read only when there is something to reach, or when the login
    // cannot see every routine (then a view calling any stored function counts).
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "with recursive\n"
            " own as (select routine_name as name from information_schema.routines\n"
            "          where routine_type<>'PROCEDURE'),\n"
            " reaching (name) as (\n"
            "  select name from own\n"
            "  union\n"
            "  select v.table_name from information_schema.views v\n"
            "   where not exists (select 1 from information_schema.user_privileges where privilege_type='SELECT')\n"
            "     and (coalesce(v.view_definition, '')='' or v.view_definition like '%`(%')\n"
            "  union\n"
            "  select v.table_name from reaching r join information_schema.views v\n"
            "    on coalesce(v.view_definition, '')='' or locate(concat('`', replace(r.name, '`', '``'), '`'), v.view_definition)>0\n"
            "   where (select count(*) from own)>0)\n"
            "select count(*) from reaching r\n"
            " join json_table(:names, '$[*]' columns (name varchar(64) path '$')) t\n"
            "   on r.name=convert(t.name using utf8mb3) collate utf8mb3_general_ci")))
        return std::nullopt;
    q.bindValue(QStringLiteral(":names"), QString::fromUtf8(QJsonDocument(candidates).toJson(QJsonDocument::Compact)));
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong() > 0;
}

bool ReadOnlySql::onlyReads(const QSqlDatabase& db, const QString& text)
{
    const Shape s = shape(text);
    if (!s.readingKinds)
        return false;
    const std::optional<bool> reaches = reachesStoredFunction(db, s.names);
    return reaches && !*reaches;
}
