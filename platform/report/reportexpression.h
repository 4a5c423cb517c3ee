#pragma once

#include <QString>
#include <QVector>

// One piece of a text object's content: literal text or one [..] expression.
struct TextSegment {
    enum class Kind { Literal, Field, Sum, Page, TotalPages, Date };
    Kind kind = Kind::Literal;
    QString text;      // literal text
    QString dataset;   // field and sum
    QString field;
    bool operator==(const TextSegment&) const = default;
};
using ParsedText = QVector<TextSegment>;

// Splits a text into literals and expressions: [dataset."field"], [SUM(dataset."field")], [Page],
// [TotalPages], [Date]. Brackets holding anything else stay literal text, so "[ÖNEMLİ]" prints as typed.
namespace ReportExpression {
ParsedText parse(const QString& text);
}
