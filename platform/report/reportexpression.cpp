/*
 * Splits an object's text into literal pieces and bracketed segments, and evaluates the arithmetic
 * those brackets may contain. parse() finds each bracket and hands its content to expression().
 * That function accepts the Page, TotalPages and Date keywords, or tokenizes the content and runs
 * the recursive-descent Parser into a tree of shared, immutable ExpressionNodes. A bracket that
 * fails, or names no dataset field, stays as literal text. forEachReference and sumKey let the
 * engine find and identify field and SUM references. evaluate() computes in Amount units with
 * 128-bit intermediates, so a division by zero yields an empty result.
 */
#include "platform/report/reportexpression.h"

#include <limits>
#include <stdexcept>

namespace {
using Node = ExpressionNode;
using NodePtr = std::shared_ptr<const Node>;

TextSegment literal(const QString& text)
{
    TextSegment s;
    s.text = text;
    return s;
}

void appendLiteral(ParsedText& out, const QString& text)
{
    // Empty text adds nothing, and adjacent literal text is merged into the previous literal
    // segment.
    if (text.isEmpty())
        return;
    if (!out.isEmpty() && out.last().kind == TextSegment::Kind::Literal)
        out.last().text += text;
    else
        out.append(literal(text));
}

// The position of the "]" closing the "[" at `open`; a "]" inside double quotes (and, when asked, single
// quotes) does not close.
qsizetype closingBracket(const QString& text, qsizetype open, bool singleQuotes)
{
    // `quote` holds the open quote character; only the same character closes it. Without a closing
    // "]" the result is -1.
    QChar quote;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || (singleQuotes && c == QLatin1Char('\''))) {
            quote = c;
        } else if (c == QLatin1Char(']')) {
            return i;
        }
    }
    return -1;
}

struct Token {
    enum class Type { Number, Name, Quoted, Text, Symbol, End };
    Type type = Type::End;
    QString text;
};

// Tokens of a bracket's content; nothing when a character fits no token or a quote is not closed.
std::optional<QVector<Token>> tokenize(const QString& e)
{
    QVector<Token> out;
    qsizetype i = 0;
    const auto word = [&](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < e.size()) {
        const QChar c = e.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isDigit()) {
            // Digits and dots are taken without checking, so "1.2.3" becomes one token that
            // tryParseSql later rejects.
            const qsizetype start = i;
            while (i < e.size() && (e.at(i).isDigit() || e.at(i) == QLatin1Char('.')))
                ++i;
            out.append({Token::Type::Number, e.mid(start, i - start)});
        } else if (word(c)) {
            // Names cannot start with a digit because digits are handled above; non-ASCII letters
            // are accepted.
            const qsizetype start = i;
            while (i < e.size() && word(e.at(i)))
                ++i;
            out.append({Token::Type::Name, e.mid(start, i - start)});
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quotes have no escape: double quotes give a field name, single quotes a condition
            // value, and an unclosed quote fails the whole bracket.
            const qsizetype end = e.indexOf(c, i + 1);
            if (end < 0)
                return std::nullopt;
            out.append({c == QLatin1Char('"') ? Token::Type::Quoted : Token::Type::Text, e.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (QStringLiteral("+-*/(),=.").contains(c)) {
            out.append({Token::Type::Symbol, QString(c)});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Recursive descent over the usual precedence: * and / before + and -, parentheses first.
class Parser {
public:
    explicit Parser(QVector<Token> tokens) : tokens_(std::move(tokens)) {}

    // Leftover tokens fail the parse, so "a.x b" is rejected.
    NodePtr parseAll()
    {
        NodePtr n = expression();
        return n && at(Token::Type::End) ? n : nullptr;
    }

private:
    // Past the last token an End token is returned, so lookahead never reads out of range.
    const Token& peek() const
    {
        static const Token end;
        return pos_ < tokens_.size() ? tokens_[pos_] : end;
    }
    bool at(Token::Type type) const { return peek().type == type; }
    bool symbol(char c) const { return at(Token::Type::Symbol) && peek().text == QLatin1Char(c); }
    bool take(char c)
    {
        if (!symbol(c))
            return false;
        ++pos_;
        return true;
    }

    // A failed operand anywhere makes the whole expression fail.
    static NodePtr binary(Node::Op op, NodePtr l, NodePtr r)
    {
        if (!l || !r)
            return nullptr;
        auto n = std::make_shared<Node>();
        n->op = op;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    NodePtr expression()
    {
        NodePtr n = term();
        // The loop makes operators associate to the left: "a.x - b.y - 1" is (a.x - b.y) - 1.
        while (n && (symbol('+') || symbol('-'))) {
            const Node::Op op = symbol('+') ? Node::Op::Add : Node::Op::Subtract;
            ++pos_;
            n = binary(op, n, term());
        }
        return n;
    }

    NodePtr term()
    {
        NodePtr n = factor();
        while (n && (symbol('*') || symbol('/'))) {
            const Node::Op op = symbol('*') ? Node::Op::Multiply : Node::Op::Divide;
            ++pos_;
            n = binary(op, n, factor());
        }
        return n;
    }

    NodePtr factor()
    {
        // Unary minus recurses, so "--a.x" is accepted.
        if (take('-')) {
            NodePtr inner = factor();
            if (!inner)
                return nullptr;
            auto n = std::make_shared<Node>();
            n->op = Node::Op::Negate;
            n->left = std::move(inner);
            return n;
        }
        if (take('(')) {
            NodePtr n = expression();
            return n && take(')') ? n : nullptr;
        }
        if (at(Token::Type::Number)) {
            const auto value = Amount::tryParseSql(tokens_[pos_++].text);
            if (!value)
                return nullptr;
            auto n = std::make_shared<Node>();
            n->number = *value;
            return n;
        }
        // SUM is recognised only when "(" follows, so a dataset called "sum" still works in
        // "sum.x".
        if (at(Token::Type::Name) && peek().text.compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0
            && pos_ + 1 < tokens_.size() && tokens_[pos_ + 1].text == QLatin1Char('(')) {
            pos_ += 2;
            return sum();
        }
        auto n = std::make_shared<Node>();
        n->op = Node::Op::Field;
        return fieldRef(&n->dataset, &n->field) ? n : nullptr;
    }

    // dataset."field" or dataset.field; quotes allow blanks and other signs in the field name.
    bool fieldRef(QString* dataset, QString* field)
    {
        // The dataset must be a bare name; the field may be bare or double-quoted.
        if (!at(Token::Type::Name))
            return false;
        *dataset = tokens_[pos_++].text;
        if (!take('.') || !(at(Token::Type::Name) || at(Token::Type::Quoted)))
            return false;
        *field = tokens_[pos_++].text;
        return true;
    }

    // After "SUM(": the summed field, optionally ", dataset."field" = 'value'", then ")".
    NodePtr sum()
    {
        auto n = std::make_shared<Node>();
        n->op = Node::Op::Sum;
        if (!fieldRef(&n->dataset, &n->field))
            return nullptr;
        if (take(',')) {
            if (!fieldRef(&n->whereDataset, &n->whereField) || !take('='))
                return nullptr;
            // A minus is allowed only before a number; "-'x'" is rejected. The value is stored as
            // written.
            const bool negative = take('-');
            if (at(Token::Type::Text) && !negative)
                n->whereValue = tokens_[pos_++].text;
            else if (at(Token::Type::Number))
                n->whereValue = (negative ? QStringLiteral("-") : QString()) + tokens_[pos_++].text;
            else
                return nullptr;
        }
        return take(')') ? n : nullptr;
    }

    QVector<Token> tokens_;
    qsizetype pos_ = 0;
};

bool namesData(const Node& node)
{
    // Expressions with no field or SUM, such as "[1+2]", are rejected and stay literal.
    bool any = false;
    ReportExpression::forEachReference(node, [&](const Node&) { any = true; });
    return any;
}

bool expression(const QString& inner, TextSegment* out)
{
    const QString e = inner.trimmed();
    // Keywords must be the whole trimmed content and match without regard to case.
    for (const auto& [name, kind] : {std::pair{"Page", TextSegment::Kind::Page},
                                     std::pair{"TotalPages", TextSegment::Kind::TotalPages},
                                     std::pair{"Date", TextSegment::Kind::Date}}) {
        if (e.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            out->kind = kind;
            return true;
        }
    }
    const auto tokens = tokenize(e);
    if (!tokens)
        return false;
    const NodePtr node = Parser(*tokens).parseAll();
    if (!node || !namesData(*node))
        return false;
    // A bare field becomes a Field segment but keeps its node as well.
    if (node->op == Node::Op::Field) {
        out->kind = TextSegment::Kind::Field;
        out->dataset = node->dataset;
        out->field = node->field;
    } else {
        out->kind = TextSegment::Kind::Expression;
    }
    out->expression = node;
    return true;
}

// n / d rounded half away from zero.
__int128 roundedQuotient(__int128 n, __int128 d)
{
    // C++ truncates toward zero and the remainder takes the numerator's sign. Examples: 7/2 gives
    // q=3, r=1, and 2 ≥ 2 rounds to 4; -7/2 gives -3 with r=-1, which rounds to -4.
    __int128 q = n / d;
    const __int128 r = n % d;
    const __int128 absR = r < 0 ? -r : r;
    const __int128 absD = d < 0 ? -d : d;
    if (2 * absR >= absD)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

Amount fromWide(__int128 units)
{
    // The engine turns this exception into a ReportError.
    if (units > std::numeric_limits<std::int64_t>::max() || units < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("amount overflow");
    return Amount::fromUnits(std::int64_t(units));
}
}

ParsedText ReportExpression::parse(const QString& text)
{
    ParsedText out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // When no "[" remains, the rest of the text is literal.
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        // An unclosed bracket leaves everything from "[" on as literal text.
        qsizetype close = closingBracket(text, open, false);
        if (close < 0)
            break;
        appendLiteral(out, text.mid(pos, open - pos));
        TextSegment e;
        bool parsed = expression(text.mid(open + 1, close - open - 1), &e);
        if (!parsed) {
            // A "]" inside a quoted value ("= 'a]b'"); an apostrophe ("[Ali'nin]") must not swallow the rest.
            const qsizetype quoted = closingBracket(text, open, true);
            if (quoted > close && expression(text.mid(open + 1, quoted - open - 1), &e)) {
                close = quoted;
                parsed = true;
            }
        }
        if (parsed)
            out.append(e);
        else
            appendLiteral(out, text.mid(open, close - open + 1));
        pos = close + 1;
    }
    appendLiteral(out, text.mid(pos));
    return out;
}

void ReportExpression::forEachReference(const ExpressionNode& node, const std::function<void(const ExpressionNode&)>& visit)
{
    // SUM nodes have no children, so only arithmetic nodes are descended, left before right.
    if (node.op == Node::Op::Field || node.op == Node::Op::Sum)
        visit(node);
    if (node.left)
        forEachReference(*node.left, visit);
    if (node.right)
        forEachReference(*node.right, visit);
}

QString ReportExpression::sumKey(const ExpressionNode& sum)
{
    // Dataset and field are lower case, and the condition value is kept as written. The
    // condition's dataset is not part of the key; the engine requires it to be the summed dataset.
    QString key = sum.dataset.toLower() + QLatin1Char('.') + sum.field.toLower();
    if (!sum.whereField.isEmpty())
        key += QLatin1Char('\x1f') + sum.whereField.toLower() + QLatin1Char('\x1f') + sum.whereValue.toString();
    return key;
}

std::optional<Amount> ReportExpression::evaluate(const ExpressionNode& node,
                                                 const std::function<Amount(const ExpressionNode&)>& value)
{
    if (node.op == Node::Op::Number)
        return node.number;
    if (node.op == Node::Op::Field || node.op == Node::Op::Sum)
        return value(node);
    // An empty result, such as a division by zero anywhere below, empties the whole expression.
    const std::optional<Amount> l = evaluate(*node.left, value);
    if (!l)
        return std::nullopt;
    if (node.op == Node::Op::Negate)
        return -*l;
    const std::optional<Amount> r = evaluate(*node.right, value);
    if (!r)
        return std::nullopt;
    switch (node.op) {
    case Node::Op::Add:
        return *l + *r;
    case Node::Op::Subtract:
        return *l - *r;
    case Node::Op::Multiply:
        // Units are multiplied at 128 bits and divided by Scale with rounding: 1.5 × 1.5 is
        // (1.5·Scale)² / Scale = 2.25·Scale.
        return fromWide(roundedQuotient(__int128(l->units()) * r->units(), Amount::Scale));
    case Node::Op::Divide:
        if (r->isZero())
            return std::nullopt;
        // The numerator is scaled up before dividing, so the quotient keeps Scale's precision.
        return fromWide(roundedQuotient(__int128(l->units()) * Amount::Scale, r->units()));
    default:
        return std::nullopt;
    }
}
