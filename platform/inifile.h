#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A settings file with Windows INI semantics: sections and keys match without regard to case (Turkish
// letters included), an absent key differs from an empty value, every write reaches the disk at once
// and every read sees the file as it is on disk now, so two handles on one path never disagree.
// UTF-8; keys may hold "/" and Turkish letters. (QSettings caches, escapes and splits keys on "/".)
class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }
    bool isReadable() const;                                   // the file exists and can be read
    bool ok() const { return lastError_.isEmpty(); }           // the last call succeeded
    const QString& lastError() const { return lastError_; }    // Turkish, fit to show the user

    // The text after the first "=", without surrounding blanks; `fallback` only when the key is absent.
    QString readString(const QString& section, const QString& key, const QString& fallback = QString()) const;
    QStringList readSection(const QString& section) const;     // key names in file order
    // Each rewrites the file atomically, keeping every other line (comments too) in its place.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Several keys in one rewrite, in their order: all of them, or none when one is refused.
    struct Entry {
        QString section, key, value;
    };
    bool writeStrings(const QList<Entry>& entries);
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

private:
    QString path_;
    mutable QString lastError_;
};
