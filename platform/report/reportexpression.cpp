#include "platform/report/reportexpression.h"

#include <QRegularExpression>

namespace {
// dataset."field" or dataset.field; quotes allow blanks and other signs in the field name.
const QString kFieldRef = QStringLiteral(R"re((\w+)\s*\.\s*(?:"([^"]*)"|(\w+)))re");

TextSegment literal(const QString& text)
{
    TextSegment s;
    s.text = text;
    return s;
}

void appendLiteral(ParsedText& out, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!out.isEmpty() && out.last().kind == TextSegment::Kind::Literal)
        out.last().text += text;
    else
        out.append(literal(text));
}

// The position of the "]" closing the "[" at `open`; a "]" inside double quotes does not close.
qsizetype closingBracket(const QString& text, qsizetype open)
{
    bool quoted = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(']') && !quoted)
            return i;
    }
    return -1;
}

bool expression(const QString& inner, TextSegment* out)
{
    static const QRegularExpression field(QStringLiteral("^") + kFieldRef + QStringLiteral("$"));
    static const QRegularExpression sum(QStringLiteral(R"re(^SUM\s*\(\s*)re") + kFieldRef + QStringLiteral(R"re(\s*\)$)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString e = inner.trimmed();
    if (e.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0) {
        out->kind = TextSegment::Kind::Page;
        return true;
    }
    if (e.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0) {
        out->kind = TextSegment::Kind::TotalPages;
        return true;
    }
    if (e.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) {
        out->kind = TextSegment::Kind::Date;
        return true;
    }
    QRegularExpressionMatch m = field.match(e);
    TextSegment::Kind kind = TextSegment::Kind::Field;
    if (!m.hasMatch()) {
        m = sum.match(e);
        kind = TextSegment::Kind::Sum;
    }
    if (!m.hasMatch())
        return false;
    out->kind = kind;
    out->dataset = m.captured(1);
    out->field = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
    return true;
}
}

ParsedText ReportExpression::parse(const QString& text)
{
    ParsedText out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        const qsizetype close = closingBracket(text, open);
        if (close < 0)
            break;
        appendLiteral(out, text.mid(pos, open - pos));
        TextSegment e;
        if (expression(text.mid(open + 1, close - open - 1), &e))
            out.append(e);
        else
            appendLiteral(out, text.mid(open, close - open + 1));
        pos = close + 1;
    }
    appendLiteral(out, text.mid(pos));
    return out;
}
