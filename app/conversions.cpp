/*
 * Small conversions used across the screens: most forward to TurkishFormat, Amount or MoneyRules,
 * while letter case, splitting and link text are handled here character by character. Two helpers
 * read the database: fiyatcek runs one query through companyStatements, and soncarikod scans
 * customer codes on a dataset, keeps the greatest numeric suffix found by codeNumber, and
 * otherwise falls back to a workstation setting. gunfarki and soncarikod report bad input by
 * throwing std::invalid_argument with a Turkish message rather than returning a sentinel.
 */
#include "app/conversions.h"

#include "app/companystatements.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/amount.h"
#include "platform/likepattern.h"
#include "platform/programfolder.h"
#include "platform/turkishformats.h"
#include "postings/moneyrules.h"

#include <QRandomGenerator>
#include <QTableWidget>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace {
// Shortest Turkish decimal text of an amount, as a price field reads as text: "12,5", "1500".
QString decimalText(const Amount& amount)
{
    return TurkishFormat::plainDecimal(amount);
}

// The number after the prefix when the code is the prefix (in any letter case, as the server's
// Turkish collation compares) followed by digits only, and the number fits in 64 bits.
std::optional<qint64> codeNumber(const QString& code, const QString& prefix)
{
    // At least one character must follow the prefix, and both sides are uppercased the Turkish
    // way, so "plm12" matches the prefix "PLM".
    if (code.size() <= prefix.size()
        || TurkishFormat::toUpper(code.left(prefix.size())) != TurkishFormat::toUpper(prefix))
        return std::nullopt;
    const QString digits = code.mid(prefix.size());
    // Each character is checked by hand because toLongLong alone would also accept a sign, so
    // "PLM-3" must not count as a code.
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // Here ok is false only when the digits overflow qint64, for example twenty nines; such a code
    // is ignored.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
}

QString uygulamayolu()
{
    return ProgramFolder::path();
}

QVariant bosisedeger(const QVariant& value, const QVariant& fallback)
{
    return value.isNull() ? fallback : value;
}

QString TarihSet(const QDate& date)
{
    return TurkishFormat::yearMonthDay(date);
}

QString parabicimle(const QString& amount)
{
    return Amount::parseTurkish(amount).toTurkish();
}

int kalangun(const QDate& a, const QDate& b)
{
    // Example: a on the 10th and b on the 8th gives 2 days plus 1, which is 3; a on the 7th gives
    // 0.
    return a < b ? 0 : int(b.daysTo(a)) + 1;
}

int gunfarki(const QString& shortDate)
{
    const QDate date = TurkishFormat::parseShortDate(shortDate);
    if (!date.isValid())
        throw std::invalid_argument(QStringLiteral("Geçersiz tarih: \"%1\"").arg(shortDate).toStdString());
    return gunfarki(date, QDate::currentDate());
}

int gunfarki(const QDate& date, const QDate& today)
{
    // The absolute value makes the result the same whichever date is later.
    return int(std::abs(today.daysTo(date)));
}

QString uTurkceHarfYokEt(const QString& text)
{
    return TurkishFormat::foldToAscii(text);
}

QString linkduzelt(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c == QLatin1Char(' ') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            c = QLatin1Char('-');
    return out;
}

QString harfcevir(const QString& text, int mode)
{
    // Position by position the same letter; Q, W and X take no part.
    static const QString upper = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ");
    static const QString lower = QStringLiteral("abcçdefgğhıijklmnoöprsştuüvyz");
    if (mode < 0 || mode > 3)
        return text;
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The two strings hold each letter's pair at the same index, so "I" maps to "ı" and "İ"
        // maps to "i". Characters in neither string are skipped unchanged.
        qsizetype at = upper.indexOf(text.at(i));
        if (at < 0)
            at = lower.indexOf(text.at(i));
        if (at < 0)
            continue;
        // Example in mode 3: "ali veli.can" becomes "Ali Veli.Can". A letter after a digit or any
        // other character is lowered.
        bool up = mode == 1;
        if (mode == 2)
            up = i == 0;
        else if (mode == 3)
            up = i == 0 || text.at(i - 1) == QLatin1Char(' ') || text.at(i - 1) == QLatin1Char('.');
        out[i] = up ? upper.at(at) : lower.at(at);
    }
    return out;
}

void Parse(const QString& text, const QString& separator, QStringList& list)
{
    QString rest = text;
    if (!separator.isEmpty()) {
        // Each pass cuts the text up to and including the separator. An empty separator skips the
        // loop, so the whole text is appended as one piece.
        for (qsizetype at = rest.indexOf(separator); at >= 0; at = rest.indexOf(separator)) {
            if (at > 0)
                list << rest.left(at);
            rest.remove(0, at + separator.size());
        }
    }
    list << rest;
}

QString fiyatcek(const QVariant& stockId)
{
    // first gives an empty result when the stock has no kind-2 price, and that yields "0".
    const auto q = companyStatements().first({QStringLiteral("select * from stokfiyatlar where stokid= :id and tur=2 order by id asc")},
                                             {{QStringLiteral("id"), stockId}});
    return q ? decimalText(q->amount(QStringLiteral("fiyat"))) : QStringLiteral("0");
}

qint64 soncarikod()
{
    // A throwaway dataset on the company connection, so no form's dataset is moved.
    Dataset q(QStringLiteral("soncarikod"));
    q.setConnectionName(Tdm::MyConnection1);
    return soncarikod(q);
}

qint64 soncarikod(Dataset& q)
{
    const WorkstationSettings ayar;
    const QString prefix = ayar.read(QStringLiteral("Program"), QStringLiteral("carikod"));

    // The greatest number, not the greatest text: "PLM9" and "PLM10" may both exist.
    q.reopen(QStringLiteral("Select cari_kodu from cari where cari_kodu like :kod"),
             {{QStringLiteral("kod"), LikePattern::literal(prefix) + QLatin1Char('%')}});
    // The LIKE only narrows the rows; codeNumber then drops codes such as "PLM9A" that have
    // anything but digits after the prefix.
    std::optional<qint64> newest;
    for (q.first(); !q.eof(); q.next()) {
        const auto n = codeNumber(q.field(QStringLiteral("cari_kodu")).asString(), prefix);
        if (n && (!newest || *n > *newest))
            newest = n;
    }
    if (newest)
        return *newest;

    // Reached when no code matches, as for the first customer under a prefix. The setting is
    // trimmed before it is parsed.
    const QString first = ayar.read(QStringLiteral("Program"), QStringLiteral("carikodbas"));
    bool ok = false;
    const qint64 n = first.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("Cari kod başlangıç numarası bir sayı değil: \"%1\". Lütfen ayarlardan düzeltiniz.")
                .arg(first)
                .toStdString());
    return n;
}

QColor rastgelerenk()
{
    auto* random = QRandomGenerator::global();
    // bounded(256) yields 0 to 255 for each part.
    return QColor(random->bounded(256), random->bounded(256), random->bounded(256));
}

void gridtemizle(QTableWidget& grid)
{
    // Row 0 is skipped. Cells that have no item stay without one rather than being created.
    for (int column = 0; column < grid.columnCount(); ++column)
        for (int row = 1; row < grid.rowCount(); ++row)
            if (QTableWidgetItem* cell = grid.item(row, column))
                cell->setText(QString());
}

double yuvarla(int decimals, double value)
{
    // On the exact decimal the double stands for: amounts come from 4-decimal columns.
    return MoneyRules::yuvarla(decimals, Amount::fromDouble(value)).toDouble();
}

QDate aysonu(const QDate& date)
{
    // daysInMonth covers leap years: any February day of a leap year gives the 29th.
    return QDate(date.year(), date.month(), date.daysInMonth());
}
