#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

// A money amount in fixed point: 1/10000 units in an int64. Parsed and shown in Turkish notation
// ("1.500,50", "#,##0.00") independent of the machine's locale; rounding is half away from zero.
class Amount {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Amount() = default;
    static constexpr Amount fromUnits(std::int64_t units) { Amount a; a.units_ = units; return a; }
    static Amount fromDouble(double v);   // rounded to 4 decimals; out of range raises std::out_of_range

    // Turkish input: "1.500,50", "1500,5", "-3", "0,0001". Thousands points are optional but must
    // group by three; at most 4 decimals are kept (rounded). Returns nothing for bad or out-of-range text.
    static std::optional<Amount> tryParseTurkish(const QString& text);
    // As tryParseTurkish, but raises std::invalid_argument with a Turkish message.
    static Amount parseTurkish(const QString& text);
    // Machine text from the database: "1500.5000", "-3", "1e2" is refused. Nothing for bad text.
    static std::optional<Amount> tryParseSql(const QString& text);
    // A DECIMAL value as read from the database (exact text under HighPrecision, or a number).
    static Amount fromVariant(const QVariant& v);   // Null reads as 0

    constexpr std::int64_t units() const { return units_; }
    double toDouble() const { return double(units_) / Scale; }
    QString toSql() const;          // "1500.5000": for bound parameters and DECIMAL columns
    QString toTurkish() const;      // "#,##0.00": "1.500,50"
    QString toTurkish(int decimals) const;
    Amount rounded(int decimals) const;   // half away from zero

    constexpr bool isZero() const { return units_ == 0; }
    constexpr auto operator<=>(const Amount&) const = default;
    Amount operator+(Amount o) const;   // overflow raises std::overflow_error
    Amount operator-(Amount o) const;
    Amount operator-() const;
    Amount& operator+=(Amount o) { return *this = *this + o; }
    Amount& operator-=(Amount o) { return *this = *this - o; }
    Amount mul(qint64 n) const;

private:
    std::int64_t units_ = 0;
};

Q_DECLARE_METATYPE(Amount)
