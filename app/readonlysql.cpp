#include "app/readonlysql.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace {
struct Statement {
    QStringList words;   // in lower case, "(" kept so that a parenthesised SELECT shows its first word
};

struct Split {
    QList<Statement> statements;
    bool unsure = false;   // a comment the server runs, a backslash in a quoted text, an unclosed quote
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

// The statements of a text, cut at the semicolons outside quotes and comments, as the server cuts them.
Split split(const QString& text)
{
    Split out;
    out.statements.append(Statement{});
    const int n = int(text.size());
    int i = 0;
    const auto at = [&](int k) { return k < n ? text[k] : QChar(); };
    // A quoted text or name up to its closing quote, a doubled quote standing for one.
    const auto quoted = [&](QChar quote) {
        QString content;
        int j = i + 1;
        for (;; ++j) {
            if (j >= n) {
                out.unsure = true;
                break;
            }
            if (text[j] == QLatin1Char('\\') && quote != QLatin1Char('`'))
                out.unsure = true;
            if (text[j] == quote) {
                if (at(j + 1) != quote)
                    break;
                ++j;
            }
            content += text[j];
        }
        i = j + 1;
        return content;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            quoted(c);   // a text: nothing in it is a name
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A name, or a text that is a name under ANSI_QUOTES: taken as a name either way.
            out.statements.last().words << quoted(c).toLower();
        } else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-') && (i + 2 >= n || at(i + 2).isSpace()))) {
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
        } else if (isWordChar(c)) {
            const int start = i;
            while (i < n && isWordChar(text[i]))
                ++i;
            out.statements.last().words << text.mid(start, i - start).toLower();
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

const QString SystemSchemas = QStringLiteral("('sys', 'mysql', 'information_schema', 'performance_schema')");
}

ReadOnlySql::Shape ReadOnlySql::shape(const QString& text)
{
    const Split parts = split(text);
    Shape out;
    out.readingKinds = !parts.unsure && std::all_of(parts.statements.begin(), parts.statements.end(), reads);
    for (const Statement& s : parts.statements)
        for (const QString& w : s.words)
            if (w != QLatin1String("("))
                out.names.insert(w);
    return out;
}

std::optional<QSet<QString>> ReadOnlySql::writingNames(const QSqlDatabase& db)
{
    QSet<QString> names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Functions, and packages, whose functions are called by the package's name.
    if (!q.exec(QStringLiteral("select lower(routine_name) from information_schema.routines where routine_type<>'PROCEDURE' "
                               "and routine_schema not in ")
                + SystemSchemas))
        return std::nullopt;
    while (q.next())
        names.insert(q.value(0).toString());
    if (names.isEmpty())
        return names;
    if (!q.exec(QStringLiteral("select lower(table_name), view_definition from information_schema.views where table_schema not in ")
                + SystemSchemas))
        return std::nullopt;
    QList<std::pair<QString, QSet<QString>>> views;
    while (q.next())
        views.append({q.value(0).toString(), shape(q.value(1).toString()).names});
    // A view reaches a function through its own calls or through a view it reads.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [view, uses] : views)
            if (!names.contains(view) && (uses.isEmpty() || uses.intersects(names))) {
                names.insert(view);
                grew = true;
            }
    }
    return names;
}

bool ReadOnlySql::onlyReads(const QSqlDatabase& db, const QString& text)
{
    const Shape s = shape(text);
    if (!s.readingKinds)
        return false;
    if (s.names.isEmpty())
        return true;
    const std::optional<QSet<QString>> writing = writingNames(db);
    return writing && !s.names.intersects(*writing);
}
