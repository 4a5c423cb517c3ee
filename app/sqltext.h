#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// What the SQL editor's check and the start's trigger check both need of an SQL text, read as the server
// reads it.
namespace SqlText {

// A character of an unquoted name or keyword (letters of any script included).
bool isWordChar(QChar c);

// A comment to the end of the line at `i`: "#", or "--" followed by an ASCII space or control character
// or the end of the text.
bool lineCommentAt(const QString& text, qsizetype i);

// A quoted text or name whose opening quote stands at `start`, up to its closing quote; a doubled quote
// stands for one. With `backslashEscapes` a backslash takes the next character as it is; without, it
// stays in the content and is only noted.
struct Quoted {
    QString content;
    qsizetype end = 0;           // just past the closing quote (the text's size when none came)
    bool closed = true;
    bool sawBackslash = false;
};
Quoted readQuoted(const QString& text, qsizetype start, bool backslashEscapes);

// The statements of a text as the program's session cuts them (at semicolons outside quoted texts, names
// and comments; a backslash escapes in a quoted text), each as typed without the blanks around it. A
// piece with nothing but blanks and comments is no statement.
QStringList statements(const QString& text);
}
