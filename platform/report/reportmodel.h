#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

// A report template in memory: one page setup and the bands in page order, each holding its objects.
// Every length is in millimetres, relative to the band's top-left corner; font sizes and line widths
// are in points.

enum class PaperSize { A4, A5, Custom };
enum class PageOrientation { Portrait, Landscape };

struct ReportPageSetup {
    PaperSize paper = PaperSize::A4;
    double width = 210;    // of the portrait sheet; fixed by A4 and A5
    double height = 297;
    PageOrientation orientation = PageOrientation::Portrait;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;

    void setPaper(PaperSize size);   // A4 and A5 set their own width and height
    QSizeF size() const;             // as printed, after the orientation
    double printableWidth() const { return size().width() - marginLeft - marginRight; }
    bool operator==(const ReportPageSetup&) const = default;
};

enum class ObjectKind { Text, Line, Rectangle, Picture, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class BarcodeType { Ean13, Code128 };

struct ReportFont {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

// Sides of a text object's frame.
struct ReportFrame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const ReportFrame&) const = default;
};

// One object on a band. Which members count depends on the kind: `text` is the content of a text object
// (literal text mixed with [..] expressions), the data of a barcode and the file of a picture (relative to
// the program folder; may hold expressions, so a field can name the file).
struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry;          // mm; a line runs from the top-left to the bottom-right corner
    QString text;
    ReportFont font;          // text
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;
    QString format;           // text: display format of numbers ("#,##0.00") or dates ("dd.MM.yyyy")
    ReportFrame frame;        // text
    double lineWidth = 0.5;   // line, rectangle, text frame
    BarcodeType barcode = BarcodeType::Code128;
    bool showText = true;     // barcode: the human-readable line under the bars

    bool operator==(const ReportObject&) const = default;
};

enum class BandType { ReportTitle, PageHeader, MasterData, DetailData, GroupHeader, GroupFooter, PageFooter, Summary };

// A horizontal strip of the page. Data bands repeat for every row of their report dataset; a detail band
// prints, under each row of its master band, the rows whose `detailField` equals the master's
// `masterField` (all rows when no link is given). A group header belongs to a data band and starts a new
// group whenever `groupField` changes; its footer names the header it closes.
struct ReportBand {
    BandType type = BandType::MasterData;
    QString name;
    double height = 10;
    QString dataset;          // master and detail data
    QString masterBand;       // detail data
    QString masterField;
    QString detailField;
    QString dataBand;         // group header: the data band it groups
    QString groupField;
    QString headerBand;       // group footer: the header it closes
    QVector<ReportObject> objects;

    bool isData() const { return type == BandType::MasterData || type == BandType::DetailData; }
    bool operator==(const ReportBand&) const = default;
};

struct ReportDocument {
    ReportPageSetup page;
    QVector<ReportBand> bands;

    const ReportBand* band(const QString& name) const;   // nullptr when absent; names compare without case
    // Raises ReportError (Turkish) when a band names a band, dataset or field that cannot work.
    void validate() const;
    // A name of the form prefix + number not yet used by any object ("Metin3").
    QString freeObjectName(const QString& prefix) const;
    bool operator==(const ReportDocument&) const = default;
};

// Turkish band titles for the designer and messages ("Ana Veri").
QString bandTypeTitle(BandType type);
