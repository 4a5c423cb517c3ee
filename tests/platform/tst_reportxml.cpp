/*
 * Checks ReportXml, which writes report templates to XML and reads them back into a
 * ReportDocument. A document built in code, with every setting changed, goes through write, read
 * and write again and must compare equal both as a value and as bytes; the same holds for a file
 * on disk. A hand-written template checks what the reader fills in for attributes left out. Broken
 * XML, impossible band layouts and a save that cannot complete must each raise a ReportError whose
 * text names the problem.
 */
#include "platform/report/reporterror.h"
#include "platform/report/reportxml.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Sets only the kind, name, geometry and content; every other field keeps ReportObject's default.
ReportObject text(const QString& name, const QRectF& g, const QString& content)
{
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = name;
    o.geometry = g;
    o.text = content;
    return o;
}

// Every band type, every object kind and every property away from its default at least once.
ReportDocument richDocument()
{
    ReportDocument d;
    // A custom size with a fractional width, a fractional top margin and a zero bottom margin
    // checks that numbers are written and read without rounding or dropping.
    d.page.setPaper(PaperSize::Custom);
    d.page.width = 100.5;
    d.page.height = 60;
    d.page.orientation = PageOrientation::Landscape;
    d.page.marginLeft = 3;
    d.page.marginTop = 2.25;
    d.page.marginRight = 4;
    d.page.marginBottom = 0;

    ReportBand title{BandType::ReportTitle, QStringLiteral("Baslik"), 12.5};
    // The leading and trailing spaces, the quotes, the <, the & and the newline must all come back
    // unchanged. The writer has to escape them, and the reader has to keep the whitespace.
    ReportObject t = text(QStringLiteral("Metin1"), QRectF(0, 0, 80, 8), QStringLiteral("  Stok \"Listesi\" <&>\n ikinci satır  "));
    t.font = ReportFont{QStringLiteral("DejaVu Serif"), 14, true, true, true};
    t.hAlign = HAlign::Center;
    t.vAlign = VAlign::Bottom;
    t.wordWrap = true;
    t.format = QStringLiteral("#,##0.00");
    t.frame = ReportFrame{true, false, true, true};
    t.lineWidth = 1.5;
    title.objects << t;
    ReportObject frame = text(QStringLiteral("Metin2"), QRectF(1, 1, 2, 3), QString());
    frame.frame = ReportFrame{true, true, true, true};
    frame.format = QStringLiteral("0.00 \"TL\" <>");   // quotes in an attribute must stay escaped
    title.objects << frame;
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Cizgi1");
    // The negative height must round-trip rather than being normalised.
    line.geometry = QRectF(0, 10, 90, -5);   // a line may run upwards
    line.lineWidth = 2;
    title.objects << line;
    ReportObject rect;
    rect.kind = ObjectKind::Rectangle;
    // This object has no name, so an empty name must survive as well.
    rect.geometry = QRectF(5, 5, 20, 3);
    title.objects << rect;

    ReportBand header{BandType::PageHeader, QStringLiteral("SayfaBasi"), 6};
    ReportBand master{BandType::MasterData, QStringLiteral("Ana"), 5, QStringLiteral("stoklar")};
    ReportObject pic;
    pic.kind = ObjectKind::Picture;
    pic.name = QStringLiteral("Resim1");
    pic.geometry = QRectF(0, 0, 10, 10);
    // Picture text mixes a literal path with an expression and must be stored exactly as typed.
    pic.text = QStringLiteral("images/[stoklar.\"stokresim\"]");
    master.objects << pic;
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.name = QStringLiteral("Barkod1");
    code.geometry = QRectF(10, 0, 40, 12);
    code.text = QStringLiteral("[stoklar.\"barkod\"]");
    code.barcode = BarcodeType::Ean13;
    code.showText = false;
    master.objects << code;
    // The group header comes before its data band Ana in the band list, and validate accepts this,
    // unlike a detail band placed before its master.
    ReportBand group{BandType::GroupHeader, QStringLiteral("GrupBasi"), 7};
    group.dataBand = QStringLiteral("Ana");
    group.groupField = QStringLiteral("grup");
    ReportBand detail{BandType::DetailData, QStringLiteral("Detay"), 4, QStringLiteral("stokhareketler")};
    detail.masterBand = QStringLiteral("Ana");
    detail.masterField = QStringLiteral("id");
    detail.detailField = QStringLiteral("stok_id");
    // A detail band with a master but neither link field is accepted. The "half a link" case below
    // refuses one field without the other.
    ReportBand unlinked{BandType::DetailData, QStringLiteral("Fiyatlar"), 4, QStringLiteral("stokfiyatlar")};
    unlinked.masterBand = QStringLiteral("Ana");
    ReportBand footer{BandType::GroupFooter, QStringLiteral("GrupSonu"), 7};
    footer.headerBand = QStringLiteral("GrupBasi");
    footer.objects << text(QStringLiteral("Metin3"), QRectF(0, 0, 30, 5), QStringLiteral("[SUM(stoklar.\"fiyat\")]"));
    // The summary band has an empty name, which must also round-trip.
    ReportBand summary{BandType::Summary, QString(), 9};
    ReportBand pageFooter{BandType::PageFooter, QStringLiteral("SayfaSonu"), 8};
    pageFooter.objects << text(QStringLiteral("Metin4"), QRectF(0, 0, 30, 5), QStringLiteral("Sayfa [Page] / [TotalPages]"));
    // This order is the order compared index by index after reading.
    d.bands << title << header << group << master << detail << unlinked << footer << summary << pageFooter;
    return d;
}

const char* const kMinimal = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page paper="A4" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
    <band type="reportTitle" height="10">%1</band>
  </page>
</report>
)";
}

class ReportXmlTest : public QObject {
    Q_OBJECT
private slots:
    void everyPropertySurvivesWriteAndRead()
    {
        const ReportDocument d = richDocument();
        // validate throws on a document that breaks a band rule, which ends the test before
        // anything is written.
        d.validate();
        const QByteArray xml = ReportXml::write(d);
        const ReportDocument back = ReportXml::read(xml, QStringLiteral("bellek"));
        QCOMPARE(back.page, d.page);
        QCOMPARE(back.bands.size(), d.bands.size());
        // Comparing band by band before the whole document shows which band differs.
        for (qsizetype i = 0; i < d.bands.size(); ++i)
            QVERIFY2(back.bands[i] == d.bands[i], qPrintable(QStringLiteral("band %1").arg(i)));
        QVERIFY(back == d);
        QCOMPARE(ReportXml::write(back), xml);   // the writer is canonical
    }

    void aFileOnDiskRoundTripsByteForByte()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deneme.fr3"));
        ReportXml::writeFile(richDocument(), path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Writing what readFile returns must reproduce the file, so writeFile and write produce
        // the same bytes.
        QCOMPARE(ReportXml::write(ReportXml::readFile(path)), bytes);
        QVERIFY(bytes.contains("ikinci satır"));   // UTF-8, not escaped
        QVERIFY(bytes.contains("[SUM(stoklar.\"fiyat\")]"));   // expressions read as typed
    }

    void aHandWrittenTemplateReads()
    {
        // Single quotes, comments, a paper name with its own size, defaults left out.
        const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- servis fişi -->
<report>
  <page paper="A5" orientation="landscape">
    <band type="reportTitle" name="Baslik" height="20">
      <text x="0" y="0" width="100" height="8" size="12" bold="1" align="right">Servis Fişi [frxteknikservis."id"]</text>
      <barcode x="0" y="10" width="40" height="10" type="code128">[frxteknikservis."barkod"]</barcode>
    </band>
    <band type="masterData" name='Ana' height="5" dataset="stoklar"/>
  </page>
</report>)";
        const ReportDocument d = ReportXml::read(xml, QStringLiteral("el.fr3"));
        // A5 is 148 x 210; landscape swaps it to 210 x 148. The omitted margins default to 10.
        QCOMPARE(d.page.size(), QSizeF(210, 148));
        QCOMPARE(d.page.marginLeft, 10.0);
        // The comment is skipped and the self-closing band with a single-quoted name still counts,
        // giving two bands.
        QCOMPARE(d.bands.size(), 2);
        const ReportObject& t = d.bands[0].objects[0];
        QCOMPARE(t.text, QStringLiteral("Servis Fişi [frxteknikservis.\"id\"]"));
        // bold="1" is read as true.
        QVERIFY(t.font.bold);
        QCOMPARE(t.font.size, 12.0);
        QCOMPARE(t.hAlign, HAlign::Right);
        // With no font attribute, the family stays at ReportFont's default.
        QCOMPARE(t.font.family, ReportFont().family);
        QCOMPARE(d.bands[0].objects[1].kind, ObjectKind::Barcode);
        QCOMPARE(d.bands[1].dataset, QStringLiteral("stoklar"));
    }

    void mistakesAreRefusedWithTheLine_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown element") << R"(<texx x="0" y="0" width="1" height="1"/>)" << "<texx>";
        QTest::newRow("unknown attribute") << R"(<text x="0" y="0" width="1" height="1" colour="red"/>)" << "colour";
        QTest::newRow("bad number") << R"(<text x="1,5" y="0" width="1" height="1"/>)" << "1,5";
        QTest::newRow("missing size") << R"(<text x="0" y="0" width="1"/>)" << "height";
        QTest::newRow("bad alignment") << R"(<text x="0" y="0" width="1" height="1" align="middle"/>)" << "middle";
        QTest::newRow("bad barcode type") << R"(<barcode x="0" y="0" width="1" height="1" type="qr"/>)" << "qr";
        QTest::newRow("text in a line") << R"(<line x="0" y="0" width="1" height="0">yazı</line>)" << "<line>";
        QTest::newRow("broken xml") << R"(<text x="0" y="0" width="1" height="1">)" << "satır";
    }

    void mistakesAreRefusedWithTheLine()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const QByteArray xml = QString::fromUtf8(kMinimal).arg(body).toUtf8();
        try {
            ReportXml::read(xml, QStringLiteral("bozuk.fr3"));
            QFAIL("a broken template was accepted");
        } catch (const ReportError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("bozuk.fr3")), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("satır 4")) || expected == QLatin1String("satır"), qPrintable(e.text()));
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        }
    }

    void bandsThatCannotWorkAreRefused_data()
    {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QString>("expected");
        // Each row breaks a rule between bands rather than XML syntax, and the expected text is a
        // fragment of the resulting message.
        QTest::newRow("data band without dataset") << R"(<band type="masterData" name="A" height="5" dataset=""/>)" << "veri kümesi";
        QTest::newRow("detail before its master")
            << R"(<band type="detailData" name="D" height="5" dataset="d" master="A"/><band type="masterData" name="A" height="5" dataset="a"/>)"
            << "ana bandı";
        QTest::newRow("half a link")
            << R"(<band type="masterData" name="A" height="5" dataset="a"/><band type="detailData" name="D" height="5" dataset="d" master="A" masterField="id"/>)"
            << "masterField";
        QTest::newRow("group of nothing") << R"(<band type="groupHeader" name="G" height="5" data="X" field="f"/>)" << "veri bandı";
        QTest::newRow("footer of nothing") << R"(<band type="groupFooter" height="5" group="G"/>)" << "grup başlığı";
        // "A" and "a" clash, so band names are compared without regard to case.
        QTest::newRow("same name twice")
            << R"(<band type="masterData" name="A" height="5" dataset="a"/><band type="summary" name="a" height="5"/>)" << "iki bant";
    }

    void bandsThatCannotWorkAreRefused()
    {
        QFETCH(QString, bands);
        QFETCH(QString, expected);
        const QByteArray xml = QStringLiteral(R"(<report><page paper="A4">%1</page></report>)").arg(bands).toUtf8();
        try {
            ReportXml::read(xml, QStringLiteral("bant.fr3"));
            QFAIL("a template with broken bands was accepted");
        } catch (const ReportError& e) {
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        }
    }

    void aSaveThatCannotBeWrittenLeavesTheOldFile()
    {
        QTemporaryDir dir;
        // A folder in the file's place cannot be replaced by a file.
        const QString path = dir.filePath(QStringLiteral("kilitli.fr3"));
        // A folder at the target path makes the save fail. writeFile must throw ReportError and
        // leave the folder where it was.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kilitli.fr3")));
        QVERIFY_THROWS_EXCEPTION(ReportError, ReportXml::writeFile(richDocument(), path));
        QVERIFY(QFileInfo(path).isDir());
    }
};

QTEST_MAIN(ReportXmlTest)
#include "tst_reportxml.moc"
