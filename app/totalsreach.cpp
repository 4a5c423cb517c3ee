#include "app/totalsreach.h"

#include "app/sqltext.h"

#include <QSqlQuery>
#include <utility>

namespace {
// Case and accents folded, dotless ı as i: the server matches routine names without regard to either
// ("İDEGİŞ()" reaches idegis), and a looser match only counts more as a reach.
QString fold(const QString& s)
{
    QString out;
    const QString decomposed = s.normalized(QString::NormalizationForm_KD);
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c == QChar(0x0131) ? QLatin1Char('i') : c.toLower();
    }
    return out;
}

struct Token {
    enum Kind { Word, Name, Text, Symbol };
    Kind kind;
    QString text;   // words and names folded
    bool isName() const { return kind == Word || kind == Name; }
    bool is(const char* s) const { return kind != Text && kind != Name && text == QLatin1String(s); }
};

struct Lexed {
    QList<Token> tokens;
    bool unsure = false;   // a quote left open
};

// The tokens of a body as the server reads them: texts, quoted names, words, symbols; comments
// dropped, except those the server runs (/*! ... */), whose inside is read as code.
Lexed lex(const QString& text, bool backslashEscapes)
{
    Lexed out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool inRunComment = false;
    const auto at = [&](qsizetype k) { return k < n ? text[k] : QChar(); };
    const auto quoted = [&](bool escapes) {
        const SqlText::Quoted q = SqlText::readQuoted(text, i, escapes);
        out.unsure = out.unsure || !q.closed;
        i = q.end;
        return q.content;
    };
    const auto skipVersion = [&] {
        while (i < n && text[i].isDigit())
            ++i;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            out.tokens.append({Token::Text, quoted(backslashEscapes)});
        } else if (c == QLatin1Char('"')) {
            // A text, or a name under ANSI_QUOTES: a name either way, which can only match more.
            out.tokens.append({Token::Name, fold(quoted(backslashEscapes))});
        } else if (c == QLatin1Char('`')) {
            out.tokens.append({Token::Name, fold(quoted(false))});
        } else if (SqlText::lineCommentAt(text, i)) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            if (at(i + 2) == QLatin1Char('!')) {
                i += 3;
                skipVersion();
                inRunComment = true;
            } else if (at(i + 2) == QLatin1Char('M') && at(i + 3) == QLatin1Char('!')) {
                i += 4;
                skipVersion();
                inRunComment = true;
            } else {
                const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            }
        } else if (inRunComment && c == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')) {
            i += 2;
            inRunComment = false;
        } else if (c == QLatin1Char(':') && at(i + 1) == QLatin1Char('=')) {
            out.tokens.append({Token::Symbol, QStringLiteral(":=")});
            i += 2;
        } else if (SqlText::isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && SqlText::isWordChar(text[i]))
                ++i;
            out.tokens.append({Token::Word, fold(text.mid(start, i - start))});
        } else {
            out.tokens.append({Token::Symbol, QString(c)});
            ++i;
        }
    }
    return out;
}

// The dotted name that starts at k ("db.t", "t"), and the index after it.
struct Chain {
    QStringList parts;
    qsizetype end = 0;
};
Chain chainAt(const QList<Token>& t, qsizetype k)
{
    Chain c;
    c.end = k;
    while (c.end < t.size() && t[c.end].isName()) {
        c.parts << t[c.end].text;
        ++c.end;
        if (!(c.end + 1 < t.size() && t[c.end].is(".") && t[c.end + 1].isName()))
            break;
        ++c.end;
    }
    return c;
}

const QString Totals = QStringLiteral("caribakiye");
const QString Movements = QStringLiteral("carihareketler");

// Columns of a movement that the totals and the running balance read or keep: a trigger that sets
// them before the row is written changes what the posting wrote, and what it counted.
const QSet<QString> CountedColumns{QStringLiteral("id"),   QStringLiteral("cari"),   QStringLiteral("borc"),
                                   QStringLiteral("alacak"), QStringLiteral("bakiye"), QStringLiteral("ba")};

// Whether a statement can call a stored routine by a name followed by "(" at i: a qualified name
// (a function of some database or package) or a function of this database.
bool callsStored(const QList<Token>& t, qsizetype i, const QSet<QString>& functions)
{
    if (!(t[i].isName() && i + 1 < t.size() && t[i + 1].is("(")))
        return false;
    return (i > 0 && t[i - 1].is(".")) || functions.contains(t[i].text);
}

// SET NEW.borc = ..., SET @a = 1, NEW.cari = ..., and ":NEW.borc := ..." as the Oracle mode writes it;
// any column when `columns` is empty.
bool setsColumn(const QList<Token>& t, const QSet<QString>& columns)
{
    for (qsizetype i = 1; i + 3 < t.size(); ++i)
        if (t[i].isName() && t[i].text == QLatin1String("new") && t[i + 1].is(".") && t[i + 2].isName()
            && (columns.isEmpty() || columns.contains(t[i + 2].text))
            && (t[i + 3].is(":=") || (t[i + 3].is("=") && (t[i - 1].is("set") || t[i - 1].is(",")))))
            return true;
    return false;
}
}

const QStringList& TotalsReach::postedTables()
{
    static const QStringList tables{Movements,
                                    Totals,
                                    QStringLiteral("cari"),
                                    QStringLiteral("kasa"),
                                    QStringLiteral("bankahareketleri"),
                                    QStringLiteral("taksitler"),
                                    QStringLiteral("taksithareketler"),
                                    QStringLiteral("fatura"),
                                    QStringLiteral("faturadetay"),
                                    QStringLiteral("stokkartlar"),
                                    QStringLiteral("stokhareketleri"),
                                    QStringLiteral("stokfiyatlar"),
                                    QStringLiteral("stoksayim"),
                                    QStringLiteral("teknikservis"),
                                    QStringLiteral("urunhizmettakip")};
    return tables;
}

std::optional<TotalsReach::Catalogue> TotalsReach::read(const QSqlDatabase& db)
{
    Catalogue c;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select database()")) || !q.next())
        return std::nullopt;
    c.database = q.value(0).toString();
    if (!q.exec(QStringLiteral("select event_object_table, trigger_name, action_timing, action_statement, sql_mode "
                               "from information_schema.triggers where trigger_schema=database()")))
        return std::nullopt;
    while (q.next())
        c.triggers.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString().compare(QLatin1String("BEFORE"), Qt::CaseInsensitive) == 0,
                           q.value(3).toString(), !q.value(4).toString().contains(QLatin1String("NO_BACKSLASH_ESCAPES"), Qt::CaseInsensitive)});
    if (!q.exec(QStringLiteral("select table_name, view_definition from information_schema.views where table_schema=database()")))
        return std::nullopt;
    while (q.next())
        c.views.append({q.value(0).toString(), q.value(1).toString()});
    if (!q.exec(QStringLiteral("select routine_name from information_schema.routines where routine_schema=database() "
                               "and routine_type<>'PROCEDURE'")))
        return std::nullopt;
    while (q.next())
        c.functions << q.value(0).toString();
    if (!q.exec(QStringLiteral("select referenced_table_name, table_name from information_schema.referential_constraints "
                               "where constraint_schema=database() and unique_constraint_schema=database() "
                               "and (update_rule not in ('RESTRICT', 'NO ACTION') or delete_rule not in ('RESTRICT', 'NO ACTION'))")))
        return std::nullopt;
    while (q.next())
        c.cascades.append({q.value(0).toString(), q.value(1).toString()});
    return c;
}

TotalsReach::Reach::Reach(Catalogue catalogue)
    : catalogue_(std::move(catalogue))
{
    for (const QString& f : catalogue_.functions)
        functions_ << fold(f);

    // A view calls a function through its own text or through a view it reads; one that cannot be
    // read may do either, and may write anything.
    struct ViewNames {
        QString name;
        QSet<QString> uses;
        bool unknown = false;
        bool calls = false;
    };
    QList<ViewNames> views;
    for (const View& v : catalogue_.views) {
        const Lexed l = lex(v.definition, true);
        ViewNames names{fold(v.name), {}, v.definition.trimmed().isEmpty() || l.unsure, false};
        for (qsizetype i = 0; i < l.tokens.size(); ++i) {
            if (l.tokens[i].isName())
                names.uses << l.tokens[i].text;
            names.calls |= callsStored(l.tokens, i, functions_);
        }
        names.calls |= names.unknown;
        views.append(names);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const ViewNames& v : views)
            if (!calling_.contains(v.name) && (v.calls || v.uses.intersects(calling_))) {
                calling_ << v.name;
                grew = true;
            }
    }

    // What writes the totals or the movements, through views, triggers and cascading keys, until
    // nothing more is found.
    written_ = {Totals, Movements};
    for (bool grew = true; grew;) {
        grew = false;
        const auto add = [&](const QString& table) {
            if (!written_.contains(table)) {
                written_ << table;
                grew = true;
            }
        };
        for (const Trigger& t : catalogue_.triggers)
            if (!written_.contains(fold(t.table)) && reaches(t))
                add(fold(t.table));
        for (const ViewNames& v : views)
            if (v.unknown || v.uses.intersects(written_))
                add(v.name);
        for (const Cascade& c : catalogue_.cascades)
            if (written_.contains(fold(c.child)))
                add(fold(c.parent));
    }
}

bool TotalsReach::Reach::reaches(const Trigger& trigger) const
{
    const Lexed lexed = lex(trigger.body, trigger.backslashEscapes);
    if (lexed.unsure)
        return true;
    const QList<Token>& t = lexed.tokens;
    const QString database = fold(catalogue_.database);
    // A table named where it is written: one of another database may have triggers we cannot follow.
    const auto writes = [&](const QStringList& parts) {
        if (parts.isEmpty())
            return true;
        if (parts.size() > 1 && parts.first() != database)
            return true;
        return written_.contains(parts.last());
    };
    // The tables of a multi-table UPDATE or DELETE, up to the word that ends them; a name in a
    // subquery of a join's condition counts too, which only counts more.
    const auto writesTablesUpTo = [&](qsizetype from, const QSet<QString>& stops) {
        static const QSet<QString> places{QStringLiteral("from"),        QStringLiteral("join"),   QStringLiteral("using"),
                                          QStringLiteral("straight_join"), QStringLiteral("low_priority"), QStringLiteral("quick"),
                                          QStringLiteral("ignore")};
        bool place = true;
        int depth = 0;
        for (qsizetype k = from; k < t.size(); ++k) {
            const Token& x = t[k];
            if (x.is(";"))
                break;
            if (x.is("(")) {
                ++depth;
                continue;
            }
            if (x.is(")")) {
                --depth;
                continue;
            }
            if (depth <= 0 && x.kind == Token::Word && stops.contains(x.text))
                break;
            if (x.is(",") || (x.kind == Token::Word && places.contains(x.text))) {
                place = true;
                continue;
            }
            if (place && x.isName()) {
                const Chain c = chainAt(t, k);
                if (writes(c.parts))
                    return true;
                k = c.end - 1;
            }
            place = false;
        }
        return false;
    };
    static const QSet<QString> runs{QStringLiteral("call"), QStringLiteral("prepare"), QStringLiteral("execute")};
    static const QSet<QString> insertWords{QStringLiteral("low_priority"), QStringLiteral("delayed"), QStringLiteral("high_priority"),
                                           QStringLiteral("ignore"), QStringLiteral("into")};
    for (qsizetype i = 0; i < t.size(); ++i) {
        const Token& w = t[i];
        if (!w.isName() || (i > 0 && t[i - 1].is("@")))
            continue;
        const bool beforeParenthesis = i + 1 < t.size() && t[i + 1].is("(");
        if (beforeParenthesis) {
            if (callsStored(t, i, functions_))
                return true;
        } else if (calling_.contains(w.text)) {
            return true;
        }
        if (w.kind != Token::Word)
            continue;
        if (runs.contains(w.text))
            return true;
        if ((w.text == QLatin1String("insert") || w.text == QLatin1String("replace")) && !beforeParenthesis) {
            qsizetype k = i + 1;
            while (k < t.size() && t[k].kind == Token::Word && insertWords.contains(t[k].text))
                ++k;
            if (writes(chainAt(t, k).parts))
                return true;
        } else if (w.text == QLatin1String("update") && !(i > 0 && (t[i - 1].is("key") || t[i - 1].is("for")))) {
            if (writesTablesUpTo(i + 1, {QStringLiteral("set")}))
                return true;
        } else if (w.text == QLatin1String("delete")) {
            if (writesTablesUpTo(i + 1, {QStringLiteral("where"), QStringLiteral("order"), QStringLiteral("limit"), QStringLiteral("returning")}))
                return true;
        } else if (w.text == QLatin1String("truncate") && !beforeParenthesis) {
            qsizetype k = i + 1;
            if (k < t.size() && t[k].is("table"))
                ++k;
            if (writes(chainAt(t, k).parts))
                return true;
        }
    }
    return false;
}

bool TotalsReach::Reach::canChangeTotals(const Trigger& trigger) const
{
    if (reaches(trigger))
        return true;
    if (!trigger.before)
        return false;
    // Before the row is written: on the movements, what the totals count; on the totals, anything.
    const QString table = fold(trigger.table);
    if (table == Movements)
        return setsColumn(lex(trigger.body, trigger.backslashEscapes).tokens, CountedColumns);
    if (table == Totals)
        return setsColumn(lex(trigger.body, trigger.backslashEscapes).tokens, {});
    return false;
}

std::optional<TotalsReach::Trigger> TotalsReach::Reach::postedTrigger(const QString& name) const
{
    for (const Trigger& t : catalogue_.triggers)
        if (t.name == name && postedTables().contains(fold(t.table)))
            return t;
    return std::nullopt;
}
