/*
 * Converts a report template (page setup, bands and their objects) to and from XML. Writing walks
 * the document with QXmlStreamWriter and leaves out attributes that equal a default-constructed
 * object's values. Afterwards it turns &quot; in element texts back into plain quotes. Reading
 * goes through Reader, which checks each element strictly. Unknown elements or attributes, missing
 * required attributes, and bad numbers, flags or names all throw ReportError with the source and
 * line. The finished document is passed to validate. Both directions share the name tables, using
 * an enum value as the index of its name.
 */
#include "platform/report/reportxml.h"

#include "platform/report/reporterror.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Index i is the name of BandType value i, both when writing (kBandTypes[int(type)]) and when
// reading (choice returns Enum(i)), so this order must follow the enum.
const char* const kBandTypes[] = {"reportTitle", "pageHeader", "masterData", "detailData",
                                  "groupHeader", "groupFooter", "pageFooter", "summary"};
// Indexed by ObjectKind in the same way, for writing the element name and for recognising it in
// readObject.
const char* const kObjectElements[] = {"text", "line", "rect", "picture", "barcode"};

QString number(double v)
{
    // Writes at most 12 significant digits with no trailing zeros: 12.5 becomes "12.5" and 1/3
    // becomes "0.333333333333".
    return QString::number(v, 'g', 12);
}

QString boolText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString alignText(HAlign a)
{
    switch (a) {
    case HAlign::Left: return QStringLiteral("left");
    case HAlign::Center: return QStringLiteral("center");
    case HAlign::Right: return QStringLiteral("right");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString valignText(VAlign a)
{
    switch (a) {
    case VAlign::Top: return QStringLiteral("top");
    case VAlign::Center: return QStringLiteral("center");
    case VAlign::Bottom: return QStringLiteral("bottom");
    }
    return {};
}

// All four sides collapse to "all"; otherwise the set sides are listed in a fixed order, separated
// by spaces. Both forms are what readFrame accepts.
QString frameText(const ReportFrame& f)
{
    if (f.left && f.top && f.right && f.bottom)
        return QStringLiteral("all");
    QStringList sides;
    if (f.left) sides << QStringLiteral("left");
    if (f.top) sides << QStringLiteral("top");
    if (f.right) sides << QStringLiteral("right");
    if (f.bottom) sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(' '));
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    // A default-constructed object gives the baseline values for leaving attributes out; the
    // reader fills the same values back in when they are absent.
    static const ReportObject defaults;
    // Geometry is always written, because the reader requires all four values.
    w.writeStartElement(QLatin1String(kObjectElements[int(o.kind)]));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), number(o.geometry.x()));
    w.writeAttribute(QStringLiteral("y"), number(o.geometry.y()));
    w.writeAttribute(QStringLiteral("width"), number(o.geometry.width()));
    w.writeAttribute(QStringLiteral("height"), number(o.geometry.height()));
    if (o.kind == ObjectKind::Text) {
        if (o.font.family != defaults.font.family)
            w.writeAttribute(QStringLiteral("font"), o.font.family);
        if (o.font.size != defaults.font.size)
            w.writeAttribute(QStringLiteral("size"), number(o.font.size));
        // Style flags appear only when set, since the reader treats an absent flag as false.
        if (o.font.bold)
            w.writeAttribute(QStringLiteral("bold"), boolText(true));
        if (o.font.italic)
            w.writeAttribute(QStringLiteral("italic"), boolText(true));
        if (o.font.underline)
            w.writeAttribute(QStringLiteral("underline"), boolText(true));
        if (o.hAlign != defaults.hAlign)
            w.writeAttribute(QStringLiteral("align"), alignText(o.hAlign));
        if (o.vAlign != defaults.vAlign)
            w.writeAttribute(QStringLiteral("valign"), valignText(o.vAlign));
        if (o.wordWrap)
            w.writeAttribute(QStringLiteral("wrap"), boolText(true));
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
        if (o.frame.any())
            w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
    }
    // Line width belongs to lines, rectangles and texts, the only kinds the reader allows it on.
    const bool hasLine = o.kind == ObjectKind::Line || o.kind == ObjectKind::Rectangle || o.kind == ObjectKind::Text;
    if (hasLine && o.lineWidth != defaults.lineWidth)
        w.writeAttribute(QStringLiteral("lineWidth"), number(o.lineWidth));
    if (o.kind == ObjectKind::Barcode) {
        // Any barcode type other than EAN-13 is written as code128.
        w.writeAttribute(QStringLiteral("type"), o.barcode == BarcodeType::Ean13 ? QStringLiteral("ean13")
                                                                                  : QStringLiteral("code128"));
        // The reader defaults showText to true, so only false is written.
        if (!o.showText)
            w.writeAttribute(QStringLiteral("showText"), boolText(false));
    }
    // For texts, pictures and barcodes, o.text becomes the element's character data.
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Picture || o.kind == ObjectKind::Barcode)
        w.writeCharacters(o.text);
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter& w, const ReportBand& b)
{
    w.writeStartElement(QStringLiteral("band"));
    w.writeAttribute(QStringLiteral("type"), QLatin1String(kBandTypes[int(b.type)]));
    if (!b.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), b.name);
    w.writeAttribute(QStringLiteral("height"), number(b.height));
    // Data bands carry their dataset and detail bands also name their master band. A group header
    // names its data band and field, and a group footer names its header. These are exactly the
    // attributes readBand requires for each type.
    if (b.isData())
        w.writeAttribute(QStringLiteral("dataset"), b.dataset);
    if (b.type == BandType::DetailData) {
        w.writeAttribute(QStringLiteral("master"), b.masterBand);
        // detailField is written only together with masterField.
        if (!b.masterField.isEmpty()) {
            w.writeAttribute(QStringLiteral("masterField"), b.masterField);
            w.writeAttribute(QStringLiteral("detailField"), b.detailField);
        }
    }
    if (b.type == BandType::GroupHeader) {
        w.writeAttribute(QStringLiteral("data"), b.dataBand);
        w.writeAttribute(QStringLiteral("field"), b.groupField);
    }
    if (b.type == BandType::GroupFooter)
        w.writeAttribute(QStringLiteral("group"), b.headerBand);
    for (const ReportObject& o : b.objects)
        writeObject(w, o);
    w.writeEndElement();
}

// QXmlStreamWriter escapes double quotes in texts too; a text needs no such escape, and expressions such as
// [stoklar."barkod"] should read as typed. A raw '>' only ever closes a tag (in attributes it is escaped),
// so the runs between '>' and '<' are exactly the texts.
QByteArray plainQuotesInTexts(const QByteArray& xml)
{
    QByteArray out;
    out.reserve(xml.size());
    bool inText = false;
    for (qsizetype i = 0; i < xml.size(); ++i) {
        const char c = xml.at(i);
        if (c == '>')
            inText = true;
        else if (c == '<')
            inText = false;
        // Attribute values keep their &quot; because inText is false inside a tag. An escaped
        // ampersand such as &amp;quot; is left alone, because the six characters starting at its
        // '&' do not match.
        if (inText && c == '&' && xml.mid(i, 6) == "&quot;") {
            out += '"';
            // Skips the rest of the entity; the loop's own increment passes the sixth character.
            i += 5;
            continue;
        }
        out += c;
    }
    return out;
}

// Reads one template; every method leaves the stream on the end of the element it read.
class Reader {
public:
    Reader(const QByteArray& xml, const QString& source) : xml_(xml), source_(source) {}

    // Expects one root <report> whose only attribute is an optional version, which must be "1",
    // and exactly one <page> inside it. A second page or any other child fails.
    ReportDocument read()
    {
        ReportDocument doc;
        if (!xml_.readNextStartElement())
            fail(QStringLiteral("dosya boş ya da XML değil"));
        if (xml_.name() != QLatin1String("report"))
            fail(QStringLiteral("kök öğe <report> olmalı, <%1> bulundu").arg(xml_.name()));
        allow({"version"});
        const QString version = xml_.attributes().value(QStringLiteral("version")).toString();
        if (!version.isEmpty() && version != QLatin1String("1"))
            fail(QStringLiteral("şablon sürümü %1 tanınmıyor").arg(version));
        bool havePage = false;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("page") || havePage)
                unexpected();
            readPage(doc);
            havePage = true;
        }
        // Stream errors such as malformed XML surface here, because readNextStartElement returns
        // false on them just as it does at a normal end.
        checkStream();
        if (!havePage)
            fail(QStringLiteral("<page> öğesi yok"));
        doc.validate();
        return doc;
    }

private:
    // Every reading error ends here, prefixed with the source name and the reader's current line.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("Rapor şablonu okunamadı: %1 (satır %2: %3)")
                              .arg(source_).arg(xml_.lineNumber()).arg(what));
    }

    [[noreturn]] void unexpected() const
    {
        fail(QStringLiteral("beklenmeyen öğe <%1>").arg(xml_.name()));
    }

    void checkStream() const
    {
        if (xml_.hasError())
            fail(xml_.errorString());
    }

    // Rejects any attribute of the current element that is not listed; names are compared exactly,
    // case included.
    void allow(std::initializer_list<const char*> names)
    {
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
            bool known = false;
            for (const char* n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fail(QStringLiteral("<%1> öğesinde bilinmeyen özellik \"%2\"").arg(xml_.name(), a.name()));
        }
    }

    bool has(const char* name) const { return xml_.attributes().hasAttribute(QLatin1String(name)); }
    QString text(const char* name) const { return xml_.attributes().value(QLatin1String(name)).toString(); }

    QString required(const char* name) const
    {
        if (!has(name))
            fail(QStringLiteral("<%1> öğesinde \"%2\" özelliği eksik").arg(xml_.name(), QLatin1String(name)));
        return text(name);
    }

    // An absent attribute gives the fallback. A present one must parse as a double with a dot
    // decimal point, so "12,5" fails.
    double number(const char* name, double fallback) const
    {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double v = text(name).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" özelliği sayı olmalı (nokta ile, ör. 12.5): \"%2\"")
                     .arg(QLatin1String(name), text(name)));
        return v;
    }

    // required only checks presence, so a missing attribute fails with the missing-attribute
    // message instead of returning 0.
    double requiredNumber(const char* name) const
    {
        required(name);
        return number(name, 0);
    }

    // Accepts exactly true, 1, false or 0; values such as "True" or "yes" fail.
    bool flag(const char* name, bool fallback) const
    {
        if (!has(name))
            return fallback;
        const QString v = text(name);
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        fail(QStringLiteral("\"%1\" özelliği true ya da false olmalı: \"%2\"").arg(QLatin1String(name), v));
    }

    // Returns the enum value whose index matches the name's position in values, so the names must
    // be listed in enum order. An unknown name fails with a message listing all allowed names.
    template <typename Enum, size_t N>
    Enum choice(const char* name, const char* const (&values)[N], Enum fallback) const
    {
        if (!has(name))
            return fallback;
        const QString v = text(name);
        for (size_t i = 0; i < N; ++i)
            if (v == QLatin1String(values[i]))
                return Enum(i);
        QStringList all;
        for (const char* s : values)
            all << QLatin1String(s);
        fail(QStringLiteral("\"%1\" özelliği şunlardan biri olmalı: %2; \"%3\" bulundu")
                 .arg(QLatin1String(name), all.join(QStringLiteral(", ")), v));
    }

    void readPage(ReportDocument& doc)
    {
        allow({"paper", "width", "height", "orientation", "marginLeft", "marginTop", "marginRight", "marginBottom"});
        static const char* const papers[] = {"A4", "A5", "custom"};
        static const char* const orientations[] = {"portrait", "landscape"};
        ReportPageSetup& p = doc.page;
        // The chosen size is passed to setPaper first. A custom size then requires both width and
        // height, and a standard size forbids them.
        p.setPaper(choice("paper", papers, PaperSize::A4));
        if (p.paper == PaperSize::Custom) {
            p.width = requiredNumber("width");
            p.height = requiredNumber("height");
        } else if (has("width") || has("height")) {
            fail(QStringLiteral("genişlik ve yükseklik yalnız paper=\"custom\" ile verilir"));
        }
        p.orientation = choice("orientation", orientations, PageOrientation::Portrait);
        // An absent margin keeps the value doc.page already holds.
        p.marginLeft = number("marginLeft", p.marginLeft);
        p.marginTop = number("marginTop", p.marginTop);
        p.marginRight = number("marginRight", p.marginRight);
        p.marginBottom = number("marginBottom", p.marginBottom);
        // Only <band> children are allowed, and bands keep their file order.
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("band"))
                unexpected();
            doc.bands.append(readBand());
        }
        checkStream();
    }

    ReportBand readBand()
    {
        ReportBand b;
        // The type is checked first, so choice's MasterData fallback is never used for a missing
        // type.
        required("type");
        b.type = choice("type", kBandTypes, BandType::MasterData);
        // Each band type allows only the attributes it uses.
        switch (b.type) {
        case BandType::MasterData: allow({"type", "name", "height", "dataset"}); break;
        case BandType::DetailData:
            allow({"type", "name", "height", "dataset", "master", "masterField", "detailField"});
            break;
        case BandType::GroupHeader: allow({"type", "name", "height", "data", "field"}); break;
        case BandType::GroupFooter: allow({"type", "name", "height", "group"}); break;
        default: allow({"type", "name", "height"}); break;
        }
        b.name = text("name");
        b.height = requiredNumber("height");
        if (b.isData())
            b.dataset = required("dataset");
        if (b.type == BandType::DetailData) {
            b.masterBand = required("master");
            // Both fields are optional. An empty masterField is also what makes the writer leave
            // both out.
            b.masterField = text("masterField");
            b.detailField = text("detailField");
        }
        if (b.type == BandType::GroupHeader) {
            b.dataBand = required("data");
            b.groupField = required("field");
        }
        if (b.type == BandType::GroupFooter)
            b.headerBand = required("group");
        // Every child element is treated as an object, and readObject rejects unknown names.
        while (xml_.readNextStartElement())
            b.objects.append(readObject());
        checkStream();
        return b;
    }

    ReportObject readObject()
    {
        ReportObject o;
        bool known = false;
        for (size_t i = 0; i < std::size(kObjectElements); ++i)
            if (xml_.name() == QLatin1String(kObjectElements[i])) {
                o.kind = ObjectKind(i);
                known = true;
            }
        // An element name outside kObjectElements fails here, before any attribute is checked.
        if (!known)
            unexpected();
        switch (o.kind) {
        case ObjectKind::Text:
            allow({"name", "x", "y", "width", "height", "font", "size", "bold", "italic", "underline", "align",
                   "valign", "wrap", "format", "frame", "lineWidth"});
            break;
        case ObjectKind::Line:
        case ObjectKind::Rectangle: allow({"name", "x", "y", "width", "height", "lineWidth"}); break;
        case ObjectKind::Picture: allow({"name", "x", "y", "width", "height"}); break;
        case ObjectKind::Barcode: allow({"name", "x", "y", "width", "height", "type", "showText"}); break;
        }
        o.name = text("name");
        o.geometry = QRectF(requiredNumber("x"), requiredNumber("y"), requiredNumber("width"),
                            requiredNumber("height"));
        if (o.kind == ObjectKind::Text) {
            static const char* const aligns[] = {"left", "center", "right"};
            static const char* const valigns[] = {"top", "center", "bottom"};
            if (has("font"))
                o.font.family = text("font");
            o.font.size = number("size", o.font.size);
            // Rejects a size of zero or below, whether it was read or came from the default.
            if (o.font.size <= 0)
                fail(QStringLiteral("yazı boyutu sıfırdan büyük olmalı"));
            o.font.bold = flag("bold", false);
            o.font.italic = flag("italic", false);
            o.font.underline = flag("underline", false);
            o.hAlign = choice("align", aligns, HAlign::Left);
            o.vAlign = choice("valign", valigns, VAlign::Top);
            o.wordWrap = flag("wrap", false);
            o.format = text("format");
            o.frame = readFrame();
        }
        // lineWidth is read for every kind, but allow has already rejected it on pictures and
        // barcodes, so those keep the default.
        o.lineWidth = number("lineWidth", o.lineWidth);
        if (o.kind == ObjectKind::Barcode) {
            static const char* const types[] = {"ean13", "code128"};
            // required turns a missing type into an error, so the Code128 fallback is never used.
            required("type");
            o.barcode = choice("type", types, BarcodeType::Code128);
            o.showText = flag("showText", true);
        }
        const bool hasContent = o.kind == ObjectKind::Text || o.kind == ObjectKind::Picture
            || o.kind == ObjectKind::Barcode;
        // The name is saved before readElementText moves the stream to the end element.
        const QString element = xml_.name().toString();
        // Reads all character data up to the end element and fails on any nested element. This
        // leaves the stream where the caller's next readNextStartElement expects it.
        const QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkStream();
        // Whitespace inside <line> or <rect> is allowed; any other text there fails.
        if (hasContent)
            o.text = content;
        else if (!content.trimmed().isEmpty())
            fail(QStringLiteral("<%1> öğesi metin taşımaz").arg(element));
        return o;
    }

    ReportFrame readFrame() const
    {
        ReportFrame f;
        const QString v = text("frame").trimmed();
        if (v.isEmpty())
            return f;
        // "all" must stand alone. The side names may come in any order and may repeat, and "left
        // top right bottom" gives the same frame as "all".
        if (v == QLatin1String("all"))
            return ReportFrame{true, true, true, true};
        // SkipEmptyParts tolerates several spaces between names.
        for (const QString& side : v.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (side == QLatin1String("left")) f.left = true;
            else if (side == QLatin1String("top")) f.top = true;
            else if (side == QLatin1String("right")) f.right = true;
            else if (side == QLatin1String("bottom")) f.bottom = true;
            else fail(QStringLiteral("\"frame\" özelliği all ya da left top right bottom olmalı: \"%1\"").arg(v));
        }
        return f;
    }

    QXmlStreamReader xml_;
    QString source_;
};

}

QByteArray ReportXml::write(const ReportDocument& document)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    // The reader accepts only version 1, or no version at all.
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    const ReportPageSetup& p = document.page;
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("paper"), p.paper == PaperSize::A4   ? QStringLiteral("A4")
                                              : p.paper == PaperSize::A5 ? QStringLiteral("A5")
                                                                          : QStringLiteral("custom"));
    if (p.paper == PaperSize::Custom) {
        w.writeAttribute(QStringLiteral("width"), number(p.width));
        w.writeAttribute(QStringLiteral("height"), number(p.height));
    }
    // Portrait is the reader's default, so only landscape is written.
    if (p.orientation == PageOrientation::Landscape)
        w.writeAttribute(QStringLiteral("orientation"), QStringLiteral("landscape"));
    // Margins are always written, so reading them back never depends on the defaults of doc.page.
    w.writeAttribute(QStringLiteral("marginLeft"), number(p.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), number(p.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), number(p.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), number(p.marginBottom));
    for (const ReportBand& b : document.bands)
        writeBand(w, b);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The quote unescaping runs on the finished bytes, after the writer has closed every element.
    return plainQuotesInTexts(out);
}

ReportDocument ReportXml::read(const QByteArray& xml, const QString& source)
{
    return Reader(xml, source).read();
}

ReportDocument ReportXml::readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Rapor şablonu açılamadı: %1 (%2)").arg(path, f.errorString()));
    // The path doubles as the source name in error messages.
    return read(f.readAll(), path);
}

void ReportXml::writeFile(const ReportDocument& document, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save keeps the old template and throws ReportError.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(write(document)) < 0 || !f.commit())
        throw ReportError(QStringLiteral("Rapor şablonu kaydedilemedi: %1 (%2)").arg(path, f.errorString()));
}
