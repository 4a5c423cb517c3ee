/*
 * Implements the page and document helpers: paper sizes, the printed page size, band lookup by
 * name, validation of band references and fresh object names. validate walks the bands in order
 * and uses band() to resolve each name. It throws ReportError through fail at the first problem,
 * so it reports one problem at a time, in Turkish, naming the band by label.
 */
#include "platform/report/reportmodel.h"

#include "platform/report/reporterror.h"

#include <QSet>

// Custom keeps whatever width and height are already set. Only A4 and A5 overwrite them with their
// portrait sizes.
void ReportPageSetup::setPaper(PaperSize size)
{
    paper = size;
    if (size == PaperSize::A4) {
        width = 210;
        height = 297;
    } else if (size == PaperSize::A5) {
        width = 148;
        height = 210;
    }
}

QSizeF ReportPageSetup::size() const
{
    // Landscape swaps the stored portrait sides, so A4 landscape is 297 by 210.
    return orientation == PageOrientation::Portrait ? QSizeF(width, height) : QSizeF(height, width);
}

const ReportBand* ReportDocument::band(const QString& name) const
{
    // The first band matching ignoring case is returned. An empty name never matches, not even an
    // unnamed band.
    for (const ReportBand& b : bands)
        if (!name.isEmpty() && b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

namespace {
QString label(const ReportBand& b)
{
    // An unnamed band is named in messages by its type title, e.g. "Ana Veri".
    return b.name.isEmpty() ? bandTypeTitle(b.type) : b.name;
}

[[noreturn]] void fail(const QString& message)
{
    throw ReportError(message);
}
}

void ReportDocument::validate() const
{
    // Checked before the margins, because the margin check below relies on the oriented size.
    if (page.width <= 0 || page.height <= 0)
        fail(QStringLiteral("Rapor sayfasının genişliği ve yüksekliği sıfırdan büyük olmalıdır."));
    // The printable height is the oriented height less the top and bottom margins: 277 mm for A4
    // portrait with 10 mm margins.
    if (page.printableWidth() <= 0 || page.size().height() - page.marginTop - page.marginBottom <= 0)
        fail(QStringLiteral("Rapor sayfasının kenar boşlukları sayfadan büyük."));

    QSet<QString> names;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const ReportBand& b = bands[i];
        if (!b.name.isEmpty()) {
            // Names are compared lowercased, in line with band()'s lookup, so "Ana" and "ana"
            // clash.
            if (names.contains(b.name.toLower()))
                fail(QStringLiteral("Raporda \"%1\" adlı iki bant var.").arg(b.name));
            names.insert(b.name.toLower());
        }
        if (b.height < 0)
            fail(QStringLiteral("\"%1\" bandının yüksekliği negatif olamaz.").arg(label(b)));
        if (b.isData() && b.dataset.trimmed().isEmpty())
            fail(QStringLiteral("\"%1\" bandına bir veri kümesi (dataset) verilmemiş.").arg(label(b)));
        if (b.type == BandType::DetailData) {
            // The master must come first, so a detail never runs before (or under) itself.
            const ReportBand* m = band(b.masterBand);
            // band() points into bands, so subtracting the start gives the master's index. A
            // detail naming itself gives mi == i and fails too.
            const qsizetype mi = m ? m - bands.constData() : -1;
            if (!m || !m->isData() || mi >= i)
                fail(QStringLiteral("\"%1\" detay bandının ana bandı \"%2\" bulunamadı; ana bant detaydan önce "
                                    "gelen bir veri bandı olmalıdır.").arg(label(b), b.masterBand));
            // The link fields come as a pair. With both empty, every detail row prints under each
            // master row; one alone is refused.
            if (b.masterField.isEmpty() != b.detailField.isEmpty())
                fail(QStringLiteral("\"%1\" detay bandının bağlantısı için masterField ve detailField birlikte "
                                    "verilmelidir.").arg(label(b)));
        }
        if (b.type == BandType::GroupHeader) {
            // The grouped band may stand anywhere in the order. Only its existence and data type
            // are checked.
            const ReportBand* d = band(b.dataBand);
            if (!d || !d->isData())
                fail(QStringLiteral("\"%1\" grup başlığının veri bandı \"%2\" bulunamadı.").arg(label(b), b.dataBand));
            if (b.groupField.trimmed().isEmpty())
                fail(QStringLiteral("\"%1\" grup başlığına bir alan (field) verilmemiş.").arg(label(b)));
        }
        if (b.type == BandType::GroupFooter) {
            const ReportBand* h = band(b.headerBand);
            // Only the footer's link is checked here; the named header gets its own checks in its
            // own turn.
            if (!h || h->type != BandType::GroupHeader)
                fail(QStringLiteral("\"%1\" grup altlığının grup başlığı \"%2\" bulunamadı.").arg(label(b), b.headerBand));
        }
        // Lines may have a negative width or height, since they run between two corners in any
        // direction. Other objects may not.
        for (const ReportObject& o : b.objects)
            if (o.kind != ObjectKind::Line && (o.geometry.width() < 0 || o.geometry.height() < 0))
                fail(QStringLiteral("\"%1\" bandındaki %2 nesnenin genişliği ve yüksekliği negatif olamaz.")
                         .arg(label(b), o.name.isEmpty() ? QStringLiteral("bir") : QStringLiteral("\"%1\"").arg(o.name)));
    }
}

QString ReportDocument::freeObjectName(const QString& prefix) const
{
    // Names are unique across the whole document, not per band, and compared without case.
    QSet<QString> used;
    for (const ReportBand& b : bands)
        for (const ReportObject& o : b.objects)
            used.insert(o.name.toLower());
    // Counting starts at 1 and takes the first free number: with Metin1 and Metin3 used, Metin2
    // comes back. The set is finite, so the loop ends.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name.toLower()))
            return name;
    }
}

QString bandTypeTitle(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return QStringLiteral("Rapor Başlığı");
    case BandType::PageHeader: return QStringLiteral("Sayfa Başlığı");
    case BandType::MasterData: return QStringLiteral("Ana Veri");
    case BandType::DetailData: return QStringLiteral("Detay Veri");
    case BandType::GroupHeader: return QStringLiteral("Grup Başlığı");
    case BandType::GroupFooter: return QStringLiteral("Grup Altlığı");
    case BandType::PageFooter: return QStringLiteral("Sayfa Altlığı");
    case BandType::Summary: return QStringLiteral("Rapor Sonu");
    }
    // Reached only for a value outside the enumerators.
    return {};
}
