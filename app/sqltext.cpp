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
    return text[i] == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-') && (i + 2 >= n || text[i + 2].isSpace());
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
