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
