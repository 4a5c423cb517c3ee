/*
 * Tests IniFile by writing a fixture to a fresh path in a temporary directory, opening an IniFile
 * on it and checking read results or the exact bytes left after writes. The cases pin down several
 * lookup rules: section and key names match without regard to case, including the Turkish dotted
 * and dotless i; blanks around keys and values are dropped; and only the first copy of a section
 * or key is read. Edits must change only the lines they target. They must keep a byte-order mark
 * and CRLF line ends, and refuse any text that would break the file without touching the file.
 * After each call, ok() and lastError() reflect that call.
 */
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Blanks, a repeated key, a comment that looks like a key and a second copy of a section, as
// hand-edited workstation files have them.
const QByteArray Fixture =
    "; workstation settings\n"
    "[Baglanti]\n"
    "ip = 127.0.0.1:3307  \n"
    "bos=\n"
    "esit=a=b=c\n"
    " Boşluklu Anahtar  =  iki kelime  \n"
    "\n"
    "[AYARLAR]\n"
    "Yazıcı/Etiket=Zebra\n"
    "İl=İzmir\n"
    "tekrar=ilk\n"
    "tekrar=ikinci\n"
    ";yorum=gizli\n"
    "\n"
    "; closing notes\n"
    "[Baglanti]\n"
    "ikinci=gorunmez\n";

// QVERIFY in this helper returns from the helper only, so a failed open records a failure and the
// calling test carries on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray fileData(const QString& path)
{
    QFile f(path);
    // "<unreadable>" makes a comparison fail plainly when the file is missing or cannot be opened,
    // rather than matching an expected empty result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
}

class IniFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("pelmora.ini"));
        // Removing any leftover file makes each test start with no file at the path; QFile::remove
        // does not remove a directory.
        QFile::remove(path_);
    }

    void readsWithWindowsSemantics_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks around the value dropped") << "Baglanti" << "ip" << "127.0.0.1:3307";
        // "bos=" has a present but empty value, so the read must return "" and not the fallback
        // "yedek".
        QTest::newRow("empty value is not the fallback") << "Baglanti" << "bos" << "";
        QTest::newRow("absent key gives the fallback") << "Baglanti" << "yok" << "yedek";
        QTest::newRow("absent section gives the fallback") << "Yok" << "ip" << "yedek";
        // Only the first "=" separates key from value, so "esit=a=b=c" yields "a=b=c".
        QTest::newRow("everything after the first =") << "Baglanti" << "esit" << "a=b=c";
        // The blanks around " Boşluklu Anahtar  " are dropped, but the blank inside the key is
        // part of its name.
        QTest::newRow("blanks inside a key kept") << "Baglanti" << "Boşluklu Anahtar" << "iki kelime";
        QTest::newRow("section and key in other case") << "BAGLANTI" << "IP" << "127.0.0.1:3307";
        QTest::newRow("slash and Turkish letters in the key") << "Ayarlar" << "Yazıcı/Etiket" << "Zebra";
        // Taken together, these rows require "YAZICI/ETİKET" to find "Yazıcı/Etiket", and "il",
        // "İL" and "IL" all to find "İl".
        QTest::newRow("Turkish capitals of ı") << "ayarlar" << "YAZICI/ETİKET" << "Zebra";
        QTest::newRow("dotted capital İ as small i") << "AYARLAR" << "il" << "İzmir";
        QTest::newRow("Turkish capital İ") << "AYARLAR" << "İL" << "İzmir";
        QTest::newRow("English capital I") << "AYARLAR" << "IL" << "İzmir";
        QTest::newRow("first of repeated keys") << "Ayarlar" << "tekrar" << "ilk";
        // The line ";yorum=gizli" is a comment, so the key "yorum" is absent and the fallback
        // comes back.
        QTest::newRow("comment is not a key") << "Ayarlar" << "yorum" << "yedek";
        // "ikinci" appears only under the second [Baglanti] header, which lookups skip.
        QTest::newRow("only the first copy of a section is read") << "Baglanti" << "ikinci" << "yedek";
    }
    void readsWithWindowsSemantics()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        writeFile(path_, Fixture);
        const IniFile ini(path_);
        const QString value = ini.readString(section, key, QStringLiteral("yedek"));
        QTEST(value, "expected");
        // An empty result must still be a non-null QString.
        QVERIFY(!value.isNull());
        QVERIFY2(ini.ok(), qPrintable(ini.lastError()));
    }

    void readSectionListsKeyNamesInOrder()
    {
        writeFile(path_, Fixture);
        const IniFile ini(path_);
        // Key names come back as spelled in the file and in file order. The duplicate "tekrar"
        // appears once, and the comment line and the second copy's "ikinci" are not included.
        QCOMPARE(ini.readSection(QStringLiteral("baglanti")),
                 QStringList({"ip", "bos", "esit", "Boşluklu Anahtar"}));
        QCOMPARE(ini.readSection(QStringLiteral("AYARLAR")), QStringList({"Yazıcı/Etiket", "İl", "tekrar"}));
        QCOMPARE(ini.readSection(QStringLiteral("Yok")), QStringList());
    }

    void missingFileReadsAsEmptyAndIsCreatedByAWrite()
    {
        IniFile ini(path_);
        // A missing file is not an error: reads return the fallback and ok() stays true.
        QVERIFY(!ini.isReadable());
        QCOMPARE(ini.readString(QStringLiteral("Baglanti"), QStringLiteral("ip"), QStringLiteral("yedek")),
                 QStringLiteral("yedek"));
        QVERIFY(ini.ok());
        // Deleting a key or erasing a section in a missing file succeeds and must not create the
        // file.
        QVERIFY(ini.deleteKey(QStringLiteral("Baglanti"), QStringLiteral("ip")));
        QVERIFY(ini.eraseSection(QStringLiteral("Baglanti")));
        QVERIFY2(!QFile::exists(path_), "removing nothing must not create the file");
        QVERIFY(ini.writeString(QStringLiteral("Bağlantı"), QStringLiteral("Şube/Adı"), QStringLiteral("Çarşı")));
        QVERIFY(ini.isReadable());
        // The first write creates the file with a section header and a key line, LF line ends, no
        // byte-order mark and UTF-8 text.
        QCOMPARE(fileData(path_), QByteArray("[Bağlantı]\nŞube/Adı=Çarşı\n"));
    }

    // Both writes have the same length and land within one second: a cache keyed on size and
    // modification time would miss the second.
    void aSecondHandleSeesEveryWrite()
    {
        writeFile(path_, Fixture);
        IniFile writer(path_);
        const IniFile reader(path_);
        // Reading first makes the reader load the file before the writer changes it.
        QCOMPARE(reader.readString(QStringLiteral("Baglanti"), QStringLiteral("bos"), QStringLiteral("yedek")), QString(""));
        QVERIFY(writer.writeString(QStringLiteral("Baglanti"), QStringLiteral("bos"), QStringLiteral("x")));
        // The reader also sees the change when it asks with other-case names.
        QCOMPARE(reader.readString(QStringLiteral("baglanti"), QStringLiteral("BOS")), QStringLiteral("x"));
        QVERIFY(writer.writeString(QStringLiteral("Baglanti"), QStringLiteral("bos"), QStringLiteral("y")));
        QCOMPARE(reader.readString(QStringLiteral("baglanti"), QStringLiteral("BOS")), QStringLiteral("y"));
        QVERIFY(writer.deleteKey(QStringLiteral("Baglanti"), QStringLiteral("bos")));
        QCOMPARE(reader.readString(QStringLiteral("Baglanti"), QStringLiteral("bos"), QStringLiteral("yedek")),
                 QStringLiteral("yedek"));
    }

    void writesKeepEveryOtherLine()
    {
        writeFile(path_, Fixture);
        IniFile ini(path_);
        // "İL" under "ayarlar" rewrites the existing "İl" line in place; the file keeps its own
        // spellings of the key and the section header.
        QVERIFY(ini.writeString(QStringLiteral("ayarlar"), QStringLiteral("İL"), QStringLiteral("Ankara")));
        QVERIFY(ini.writeString(QStringLiteral("BAGLANTI"), QStringLiteral("port"), QStringLiteral(" 3306 ")));
        // An absent section is appended at the end after a blank line, and the value's "=" and "?"
        // are kept as written.
        QVERIFY(ini.writeString(QStringLiteral("Servisler"), QStringLiteral("kur/adres"), QStringLiteral("http://127.0.0.1:8080/?a=1")));
        QCOMPARE(QString::fromUtf8(fileData(path_)),
                 QString::fromUtf8("; workstation settings\n"
                                   "[Baglanti]\n"
                                   "ip = 127.0.0.1:3307  \n"
                                   "bos=\n"
                                   "esit=a=b=c\n"
                                   " Boşluklu Anahtar  =  iki kelime  \n"
                                   "port= 3306 \n"
                                   "\n"
                                   "[AYARLAR]\n"
                                   "Yazıcı/Etiket=Zebra\n"
                                   "İl=Ankara\n"
                                   "tekrar=ilk\n"
                                   "tekrar=ikinci\n"
                                   ";yorum=gizli\n"
                                   "\n"
                                   "; closing notes\n"
                                   "[Baglanti]\n"
                                   "ikinci=gorunmez\n"
                                   "\n"
                                   "[Servisler]\n"
                                   "kur/adres=http://127.0.0.1:8080/?a=1\n"));
        QCOMPARE(ini.readString(QStringLiteral("Baglanti"), QStringLiteral("port")), QStringLiteral("3306"));
    }

    // One rewrite for many keys gives the file that one write per key gives; a refused entry writes none.
    void severalKeysInOneWrite()
    {
        writeFile(path_, Fixture);
        IniFile single(path_);
        // "Yeni", "YENİ" and "yeni" name one section, and "a" and "A" name one key, so the batch
        // must match names entry by entry as the separate writes do.
        QVERIFY(single.writeString(QStringLiteral("ayarlar"), QStringLiteral("İL"), QStringLiteral("Ankara")));
        QVERIFY(single.writeString(QStringLiteral("Yeni"), QStringLiteral("a"), QStringLiteral("1")));
        QVERIFY(single.writeString(QStringLiteral("YENİ"), QStringLiteral("b"), QStringLiteral("2")));
        QVERIFY(single.writeString(QStringLiteral("yeni"), QStringLiteral("A"), QStringLiteral("3")));
        const QByteArray expected = fileData(path_);

        writeFile(path_, Fixture);
        IniFile batch(path_);
        QVERIFY(batch.writeStrings({{QStringLiteral("ayarlar"), QStringLiteral("İL"), QStringLiteral("Ankara")},
                                    {QStringLiteral("Yeni"), QStringLiteral("a"), QStringLiteral("1")},
                                    {QStringLiteral("YENİ"), QStringLiteral("b"), QStringLiteral("2")},
                                    {QStringLiteral("yeni"), QStringLiteral("A"), QStringLiteral("3")}}));
        QCOMPARE(QString::fromUtf8(fileData(path_)), QString::fromUtf8(expected));

        // The second entry's line break makes the whole batch fail, so the first entry is not
        // written either and the file stays byte-for-byte as before.
        QVERIFY(!batch.writeStrings({{QStringLiteral("Yeni"), QStringLiteral("c"), QStringLiteral("4")},
                                     {QStringLiteral("Yeni"), QStringLiteral("d"), QStringLiteral("x\ny")}}));
        QVERIFY(!batch.lastError().isEmpty());
        QCOMPARE(QString::fromUtf8(fileData(path_)), QString::fromUtf8(expected));
    }

    void eraseAndDeleteRemoveEveryCopy()
    {
        writeFile(path_, Fixture);
        IniFile ini(path_);
        // Both [Baglanti] copies are removed, each with every line up to the next header,
        // including the blank line. The comments that come before each copy remain.
        QVERIFY(ini.eraseSection(QStringLiteral("BAGLANTI")));
        // Both "tekrar" lines go, while the commented ";yorum" line stays.
        QVERIFY(ini.deleteKey(QStringLiteral("ayarlar"), QStringLiteral("TEKRAR")));
        QCOMPARE(QString::fromUtf8(fileData(path_)),
                 QString::fromUtf8("; workstation settings\n"
                                   "[AYARLAR]\n"
                                   "Yazıcı/Etiket=Zebra\n"
                                   "İl=İzmir\n"
                                   ";yorum=gizli\n"
                                   "\n"
                                   "; closing notes\n"));
        QCOMPARE(ini.readString(QStringLiteral("Baglanti"), QStringLiteral("ikinci"), QStringLiteral("yedek")),
                 QStringLiteral("yedek"));
    }

    void windowsFileKeepsItsMarkAndLineEnds()
    {
        // The file starts with the UTF-8 byte-order mark and uses CRLF line ends, and the appended
        // line must keep both.
        writeFile(path_, "\xEF\xBB\xBF[Baglanti]\r\nip=sunucu\r\n");
        IniFile ini(path_);
        QCOMPARE(ini.readString(QStringLiteral("Baglanti"), QStringLiteral("ip")), QStringLiteral("sunucu"));
        QVERIFY(ini.writeString(QStringLiteral("Baglanti"), QStringLiteral("kullanici"), QStringLiteral("Şükrü")));
        QCOMPARE(fileData(path_), QByteArray("\xEF\xBB\xBF[Baglanti]\r\nip=sunucu\r\nkullanici=Şükrü\r\n"));
    }

    void refusesTextThatWouldBreakTheFile_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A line break would let "b=c" be read back as a key of its own.
        QTest::newRow("line break in the value") << "Baglanti" << "ip" << "a\nb=c";
        QTest::newRow("= in the key") << "Baglanti" << "a=b" << "c";
        QTest::newRow("empty key") << "Baglanti" << " " << "c";
        // Keys starting with ";" would be read back as comment lines.
        QTest::newRow("key read as a comment") << "Baglanti" << ";ip" << "c";
        // A "]" would end the section header early.
        QTest::newRow("bracket in the section") << "Bag]lanti" << "ip" << "c";
        QTest::newRow("empty section") << "" << "ip" << "c";
    }
    void refusesTextThatWouldBreakTheFile()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeFile(path_, Fixture);
        IniFile ini(path_);
        QVERIFY(!ini.writeString(section, key, value));
        QVERIFY(!ini.ok());
        QVERIFY(!ini.lastError().isEmpty());
        // A refused write must leave the file untouched.
        QCOMPARE(fileData(path_), Fixture);
    }

    // CI runs as root, so a folder standing where the file should be is what cannot be written.
    void folderInPlaceOfTheFile()
    {
        // mkpath puts a directory where the file should be.
        QVERIFY(QDir().mkpath(path_));
        IniFile ini(path_);
        QVERIFY(!ini.isReadable());
        QCOMPARE(ini.readString(QStringLiteral("Baglanti"), QStringLiteral("ip"), QStringLiteral("yedek")),
                 QStringLiteral("yedek"));
        // Unlike a missing file, a path that cannot be read as a file sets ok() to false, even
        // though the read still returns the fallback.
        QVERIFY(!ini.ok());
        QVERIFY(!ini.writeString(QStringLiteral("Baglanti"), QStringLiteral("ip"), QStringLiteral("x")));
        QVERIFY(ini.lastError().contains(path_));
        QVERIFY(!ini.eraseSection(QStringLiteral("Baglanti")));
        QVERIFY(QFileInfo(path_).isDir());
        // The directory is removed here because init only removes files, and the next test uses
        // the same path.
        QVERIFY(QDir(path_).removeRecursively());
    }

    void folderThatDoesNotExist()
    {
        // The parent folder "yok" does not exist, so the write cannot create the file.
        IniFile ini(dir_.filePath(QStringLiteral("yok/pelmora.ini")));
        QVERIFY(!ini.writeString(QStringLiteral("Baglanti"), QStringLiteral("ip"), QStringLiteral("x")));
        QVERIFY(!ini.lastError().isEmpty());
        // A later successful call clears the error.
        QCOMPARE(ini.readString(QStringLiteral("Baglanti"), QStringLiteral("ip"), QStringLiteral("yedek")),
                 QStringLiteral("yedek"));
        QVERIFY(ini.ok());
    }
};

// QTEST_MAIN supplies main() and the application object for this test object.
QTEST_MAIN(IniFileTest)
#include "tst_inifile.moc"
