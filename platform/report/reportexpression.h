#pragma once

#include "platform/amount.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

// A calculation inside brackets: numbers, fields, sums (optionally of the rows where another field of the
// same dataset equals a literal) joined by + - * / and parentheses.
struct ExpressionNode {
    enum class Op { Number, Field, Sum, Add, Subtract, Multiply, Divide, Negate };
    Op op = Op::Number;
    Amount number;
    QString dataset;      // field and sum
    QString field;
    QString whereDataset;   // conditional sum: empty when every row counts
    QString whereField;
    QVariant whereValue;
    std::shared_ptr<const ExpressionNode> left, right;   // right only for the binary operators
};

// One piece of a text object's content: literal text or one [..] expression.
struct TextSegment {
    enum class Kind { Literal, Field, Expression, Page, TotalPages, Date };
    Kind kind = Kind::Literal;
    QString text;      // literal text
    QString dataset;   // a lone field
    QString field;
    std::shared_ptr<const ExpressionNode> expression;   // sums and calculations
};
using ParsedText = QVector<TextSegment>;

// Splits a text into literals and expressions: [dataset."field"], [SUM(dataset."field")],
// [SUM(dataset."field", dataset."other" = 'value')], calculations over those such as
// [SUM(a."x") + SUM(a."y")], [Page], [TotalPages], [Date]. Brackets holding anything else, or a
// calculation naming no field, stay literal text, so "[ÖNEMLİ]" and "[1/2]" print as typed.
namespace ReportExpression {
ParsedText parse(const QString& text);

// Calls `visit` for every field and sum in the tree.
void forEachReference(const ExpressionNode& node, const std::function<void(const ExpressionNode&)>& visit);
// The key a sum node's total is kept under: same dataset, field and condition, same key.
QString sumKey(const ExpressionNode& sum);
// The value of the tree given the value of each field and sum. Products and quotients keep four decimals,
// rounded half away from zero; nothing for a division by zero. Raises std::overflow_error beyond the range.
std::optional<Amount> evaluate(const ExpressionNode& node, const std::function<Amount(const ExpressionNode&)>& value);
}
