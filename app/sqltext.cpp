#include "app/sqltext.h"

bool SqlText::isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

bool SqlText::lineCommentAt(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    if (i >= n)
        return false;
    if (text[i] == QLatin1Char('#'))
        return true;
    if (text[i] != QLatin1Char('-') || i + 1 >= n || text[i + 1] != QLatin1Char('-'))
        return false;
    // The server looks at one byte after the dashes: a space or an ASCII control character (the end of
    // the text reads as one). A no-break or other Unicode space is the start of a name to it.
    if (i + 2 >= n)
        return true;
    const char16_t next = text[i + 2].unicode();
    return next <= 0x20 || next == 0x7f;
}

SqlText::Quoted SqlText::readQuoted(const QString& text, qsizetype start, bool backslashEscapes)
{
    Quoted out;
    const qsizetype n = text.size();
    const QChar quote = text[start];
    qsizetype j = start + 1;
    for (;; ++j) {
        if (j >= n) {
            out.closed = false;
            break;
        }
        if (text[j] == QLatin1Char('\\')) {
            out.sawBackslash = true;
            if (backslashEscapes) {
                if (++j < n)
                    out.content += text[j];
                continue;
            }
        }
        if (text[j] == quote) {
            if (j + 1 >= n || text[j + 1] != quote)
                break;
            ++j;
        }
        out.content += text[j];
    }
    out.end = j + 1;
    return out;
}

QStringList SqlText::statements(const QString& text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype start = 0;
    bool something = false;   // more than blanks and comments since the last cut
    const auto cut = [&](qsizetype end) {
        if (something)
            out << text.mid(start, end - start).trimmed();
        start = end + 1;
        something = false;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            i = readQuoted(text, i, c != QLatin1Char('`')).end;
            something = true;
        } else if (lineCommentAt(text, i)) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            // A comment the server runs ("/*! ... */") is part of its statement.
            if (i + 2 < n && (text[i + 2] == QLatin1Char('!') || text[i + 2] == QLatin1Char('M')))
                something = true;
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(';')) {
            cut(i);
            ++i;
        } else {
            something = something || !c.isSpace();
            ++i;
        }
    }
    cut(n);
    return out;
}
