/*
 * Reads and rewrites an INI-style file line by line, keeping every line it does not touch. Each
 * public call loads the whole file into an IniText holding the lines, the line ending and whether
 * a byte-order mark was present. Sections are found as spans between header lines and keys as
 * name=value lines inside them. Names are compared after folding case and the Turkish i letters,
 * and writes save the whole text back through QSaveFile. Reads use the first section of a name and
 * the first matching key in it, while erase and delete reach every duplicate. Every call clears
 * lastError_ and may set it.
 */
#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace {
// The UTF-8 byte-order mark; a file that starts with one gets it back on save.
const QByteArray Bom("\xEF\xBB\xBF");

// The file's lines as written, so a rewrite changes only the lines it means to.
struct IniText {
    QStringList lines;
    // Defaults to LF and becomes CRLF when any CRLF appears; the chosen ending is applied to every
    // line on save.
    QString eol = QStringLiteral("\n");
    bool bom = false;
};

// The four i letters count as one, so names match under Turkish and English case rules alike.
QString folded(const QString& name)
{
    QString s = name.trimmed();
    // "İSTANBUL", "ISTANBUL" and "ıstanbul" all fold to "istanbul".
    s.replace(QChar(0x0130), QLatin1Char('i')).replace(QChar(0x0131), QLatin1Char('i'));
    return s.toCaseFolded();
}

bool sameName(const QString& a, const QString& b)
{
    return folded(a) == folded(b);
}

std::optional<QString> sectionHeader(const QString& line)
{
    const QString t = line.trimmed();
    // Anything after the first ']' is ignored, so "[Genel] ; not" names "Genel".
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (!t.startsWith(QLatin1Char('[')) || close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QString& line)
{
    const QString t = line.trimmed();
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // eq <= 0 rejects lines without '=' and lines starting with it. The value keeps any later '=',
    // so "a=b=c" gives key "a" and value "b=c".
    if (eq <= 0 || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    return KeyLine{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

// A section's header line and the end of its body (the next header or the end of the file).
struct Span {
    // end is exclusive, and spansOf holds it at -1 while the span is still open.
    qsizetype header;
    qsizetype end;
};

QList<Span> spansOf(const QStringList& lines, const QString& section)
{
    QList<Span> spans;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionHeader(lines.at(i));
        if (!name)
            continue;
        // Any header closes the open span, whether or not it matches.
        if (!spans.isEmpty() && spans.last().end < 0)
            spans.last().end = i;
        if (sameName(*name, section))
            spans.append({i, -1});
    }
    // With lines "[A]", "x=1", "[B]", "[a]", "y=2" and section "A", the spans are {0,2} and {3,5}.
    if (!spans.isEmpty() && spans.last().end < 0)
        spans.last().end = lines.size();
    return spans;
}

std::optional<Span> firstSpan(const QStringList& lines, const QString& section)
{
    const QList<Span> spans = spansOf(lines, section);
    return spans.isEmpty() ? std::nullopt : std::optional<Span>(spans.first());
}

qsizetype findKey(const QStringList& lines, Span span, const QString& key)
{
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const auto kv = keyLine(lines.at(i));
        if (kv && sameName(kv->key, key))
            return i;
    }
    return -1;
}

qsizetype lastKeyLine(const QStringList& lines, Span span)
{
    // Starts at the header, so a section without keys gets new keys right after its header line.
    qsizetype last = span.header;
    for (qsizetype i = span.header + 1; i < span.end; ++i)
        if (keyLine(lines.at(i)))
            last = i;
    return last;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

bool isValidSection(const QString& section)
{
    // A ']' would end the header early, and a line break would split the written line in two.
    return !section.trimmed().isEmpty() && !section.contains(QLatin1Char(']')) && !hasLineBreak(section);
}

bool isValidKey(const QString& key)
{
    const QString k = key.trimmed();
    return !k.isEmpty() && !k.contains(QLatin1Char('=')) && !k.startsWith(QLatin1Char(';'))
        && !k.startsWith(QLatin1Char('[')) && !hasLineBreak(k);
}

IniText parse(QByteArray data)
{
    IniText text;
    text.bom = data.startsWith(Bom);
    if (text.bom)
        data.remove(0, Bom.size());
    const QString all = QString::fromUtf8(data);
    if (all.contains(QLatin1String("\r\n")))
        text.eol = QStringLiteral("\r\n");
    text.lines = all.split(QLatin1Char('\n'));
    for (QString& line : text.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // "a=1\n" splits into "a=1" and "". Dropping that last empty entry keeps save from adding a
    // blank line; an empty file ends with no lines.
    if (!text.lines.isEmpty() && text.lines.last().isEmpty())
        text.lines.removeLast();   // the newline that ends the last line
    return text;
}

QByteArray serialized(const IniText& text)
{
    QByteArray out = text.bom ? Bom : QByteArray();
    for (const QString& line : text.lines)
        out += (line + text.eol).toUtf8();
    return out;
}

// A missing file reads as empty; one that exists but cannot be read is an error, so a write
// never replaces content it could not see.
std::optional<IniText> load(const QString& path, QString& error)
{
    const QFileInfo info(path);
    // A missing file reads as empty text, so a write creates it.
    if (!info.exists())
        return IniText{};
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Ayar dosyası okunamadı: %1 (%2)")
                    .arg(path, info.isFile() ? file.errorString() : QStringLiteral("bir dosya değil"));
        return std::nullopt;
    }
    return parse(file.readAll());
}

bool save(const QString& path, const IniText& text, QString& error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit, so a failure leaves the old
    // file unchanged.
    if (file.open(QIODevice::WriteOnly) && file.write(serialized(text)) >= 0 && file.commit())
        return true;
    error = QStringLiteral("Ayar dosyası yazılamadı: %1 (%2)").arg(path, file.errorString());
    return false;
}
}

IniFile::IniFile(const QString& path) : path_(path) {}

// Checks the file without loading it and leaves lastError_ as it was.
bool IniFile::isReadable() const
{
    const QFileInfo info(path_);
    return info.isFile() && info.isReadable();
}
QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    lastError_.clear();
    const auto text = load(path_, lastError_);
    if (!text)
        return fallback;
    const auto span = firstSpan(text->lines, section);
    const qsizetype at = span ? findKey(text->lines, *span, key) : -1;
    // The found index is always a key line, because findKey returns only lines that keyLine
    // accepts.
    return at < 0 ? fallback : keyLine(text->lines.at(at))->value;
}

QStringList IniFile::readSection(const QString& section) const
{
    lastError_.clear();
    const auto text = load(path_, lastError_);
    const auto span = text ? firstSpan(text->lines, section) : std::nullopt;
    if (!span)
        return {};
    QStringList keys;
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        const auto kv = keyLine(text->lines.at(i));
        if (kv && findKey(text->lines, *span, kv->key) == i)   // a repeated key is hidden by the first
            keys << kv->key;
    }
    return keys;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return writeStrings({{section, key, value}});
}

bool IniFile::writeStrings(const QList<Entry>& entries)
{
    lastError_.clear();
    for (const Entry& e : entries) {
        // Every entry is checked before the file is loaded, so one invalid entry leaves the file
        // untouched.
        if (!isValidSection(e.section) || !isValidKey(e.key) || hasLineBreak(e.value)) {
            lastError_ = QStringLiteral("Geçersiz ayar: [%1] %2=%3").arg(e.section, e.key, e.value);
            return false;
        }
    }
    auto text = load(path_, lastError_);
    if (!text)
        return false;
    // Entries are applied in order to the same text, so a later entry finds a section that an
    // earlier one added.
    for (const Entry& e : entries) {
        const auto span = firstSpan(text->lines, e.section);
        const qsizetype at = span ? findKey(text->lines, *span, e.key) : -1;
        if (at >= 0) {
            // The key keeps its existing spelling on disk; only the value is replaced.
            text->lines[at] = keyLine(text->lines.at(at))->key + QLatin1Char('=') + e.value;
        } else if (span) {
            text->lines.insert(lastKeyLine(text->lines, *span) + 1, e.key.trimmed() + QLatin1Char('=') + e.value);
        } else {
            // A blank line separates a new section from a non-blank last line.
            if (!text->lines.isEmpty() && !text->lines.last().trimmed().isEmpty())
                text->lines << QString();
            text->lines << QLatin1Char('[') + e.section.trimmed() + QLatin1Char(']')
                        << e.key.trimmed() + QLatin1Char('=') + e.value;
        }
    }
    return save(path_, *text, lastError_);
}

bool IniFile::eraseSection(const QString& section)
{
    lastError_.clear();
    auto text = load(path_, lastError_);
    if (!text)
        return false;
    const QList<Span> spans = spansOf(text->lines, section);
    // An absent section counts as success and the file is not rewritten.
    if (spans.isEmpty())
        return true;
    // Every copy of the section goes, or a later duplicate would surface in its place.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it)
        text->lines.remove(it->header, it->end - it->header);
    return save(path_, *text, lastError_);
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    lastError_.clear();
    auto text = load(path_, lastError_);
    if (!text)
        return false;
    bool removed = false;
    const QList<Span> spans = spansOf(text->lines, section);
    // Both loops run backwards, so removing a line never shifts lines that are still to be
    // visited.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        for (qsizetype i = it->end - 1; i > it->header; --i) {
            const auto kv = keyLine(text->lines.at(i));
            if (kv && sameName(kv->key, key)) {
                text->lines.removeAt(i);
                removed = true;
            }
        }
    }
    // The file is saved only when a key was removed; an absent key returns true and the file is
    // left untouched.
    return !removed || save(path_, *text, lastError_);
}
