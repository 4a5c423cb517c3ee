/*
 * Turns a template and its datasets into rendered pages in two stages. run() first calls
 * prepare(), which validates the document, checks every dataset and field named in bands and
 * object texts, and parses each text, barcode and picture object once into parsed_. It also
 * collects the printed fields and the SUM references for each dataset. layout() then walks the
 * master data bands row by row, recursing into detail bands and opening and closing groups, and
 * calls place() for each band. place() breaks the page when needed and draws objects from row
 * snapshots and running sums. All of this shares y_, pageFresh_, the snapshots and the sum tables,
 * so layout() resets them at its start.
 */
#include "platform/report/reportengine.h"

#include "platform/report/reporterror.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportobjectitems.h"
#include "platform/report/templatelookup.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Tolerance for the fit test in place(), so a band ending exactly on the bottom limit still fits
// despite floating-point rounding.
constexpr double kEpsilon = 1e-6;

// Link and group values compared as text, numbers by their value, so an INT id meets a DECIMAL "5.0000".
QString compareKey(const QVariant& v)
{
    try {
        // A value that is not numeric either yields no number or throws; in both cases the plain
        // text comparison below is used.
        if (const auto a = ReportFormat::numberOf(v))
            return a->toSql();
    } catch (const std::exception&) {
    }
    return v.toString();
}

// A number for spreadsheets: numeric values, and text only where a number format says it is one (DECIMAL
// columns arrive as exact text), so a phone number stays text.
bool isNumber(const QVariant& v, const QString& format)
{
    // Only string and byte-array values need a number format; values that are already numeric go
    // straight to the parse check.
    const bool text = v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray;
    if (text && ReportFormat::kindOf(format) != ReportFormat::Kind::Number)
        return false;
    // A parse failure counts as "not a number" instead of aborting the export.
    try {
        return ReportFormat::numberOf(v).has_value();
    } catch (const std::exception&) {
        return false;
    }
}
}

// today_ starts as the current date; setToday() can replace it before run().
ReportEngine::ReportEngine(const ReportDocument& document, const QHash<QString, ReportDataSource*>& sources)
    : doc_(document), sources_(sources), today_(QDate::currentDate())
{
}

ReportDataSource* ReportEngine::source(const QString& dataset) const
{
    // Lookups lower-case the name, so the hash is only hit when the caller keyed it in lower case.
    return sources_.value(dataset.toLower());
}

// The dataset is checked before the field, so an unknown dataset is reported as such; `where`
// names the band or object for the message.
void ReportEngine::checkField(const QString& dataset, const QString& field, const QString& where) const
{
    ReportDataSource* s = source(dataset);
    if (!s)
        throw ReportError(QStringLiteral("Raporda kullanılan \"%1\" veri kümesi tanımlı değil (%2).").arg(dataset, where));
    if (!s->hasField(field))
        throw ReportError(QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok (%3).").arg(dataset, field, where));
}

void ReportEngine::prepare()
{
    // All prepared state is cleared first, so calling run() again rebuilds it from the current
    // document.
    doc_.validate();
    parsed_.clear();
    fieldsRead_.clear();
    sums_.clear();
    usesTotalPages_ = false;
    for (const ReportBand& band : doc_.bands) {
        const QString where = band.name.isEmpty() ? bandTypeTitle(band.type) : band.name;
        // Only data bands need a dataset; other band types are not checked here.
        if (band.isData() && !source(band.dataset))
            throw ReportError(QStringLiteral("Raporda kullanılan \"%1\" veri kümesi tanımlı değil (%2).")
                                  .arg(band.dataset, where));
        // A linked detail band compares a field of the master's row with its own field, so both
        // must exist.
        if (band.type == BandType::DetailData && !band.masterField.isEmpty()) {
            checkField(doc_.band(band.masterBand)->dataset, band.masterField, where);
            checkField(band.dataset, band.detailField, where);
        }
        if (band.type == BandType::GroupHeader)
            checkField(doc_.band(band.dataBand)->dataset, band.groupField, where);
        // Only these three kinds carry text with brackets; other objects never enter parsed_, so
        // evaluate() gives them an empty string.
        for (const ReportObject& o : band.objects) {
            if (o.kind != ObjectKind::Text && o.kind != ObjectKind::Barcode && o.kind != ObjectKind::Picture)
                continue;
            const ParsedText parsed = ReportExpression::parse(o.text);
            const QString objectWhere = o.name.isEmpty() ? where : o.name;
            for (const TextSegment& s : parsed) {
                if (s.kind == TextSegment::Kind::Field) {
                    checkField(s.dataset, s.field, objectWhere);
                    // Recording read fields in lower case lets takeSnapshot() copy just the fields
                    // that are printed.
                    fieldsRead_[s.dataset.toLower()].insert(s.field.toLower());
                }
                if (s.kind == TextSegment::Kind::Expression)
                    prepareExpression(*s.expression, objectWhere);
                usesTotalPages_ = usesTotalPages_ || s.kind == TextSegment::Kind::TotalPages;
            }
            // Keyed by the object's address inside doc_, the same instances draw() later walks, so
            // lookups match.
            parsed_.insert(&o, parsed);
        }
    }
}

void ReportEngine::prepareExpression(const ExpressionNode& expression, const QString& where)
{
    // Visits every Field and Sum node; a SUM's field must also be snapshotted because it can be
    // printed alone.
    ReportExpression::forEachReference(expression, [&](const ExpressionNode& ref) {
        checkField(ref.dataset, ref.field, where);
        fieldsRead_[ref.dataset.toLower()].insert(ref.field.toLower());
        // Plain field references are done; only SUM nodes also need a running total.
        if (ref.op != ExpressionNode::Op::Sum)
            return;
        if (!ref.whereField.isEmpty()) {
            checkField(ref.whereDataset, ref.whereField, where);
            // The condition is read from the row being summed.
            if (ref.whereDataset.compare(ref.dataset, Qt::CaseInsensitive) != 0)
                throw ReportError(QStringLiteral("SUM koşulundaki \"%1\" alanı toplanan \"%2\" veri kümesinden olmalı (%3).")
                                      .arg(ref.whereDataset + QLatin1Char('.') + ref.whereField, ref.dataset, where));
        }
        // Each dataset keeps a list of distinct sums; the same SUM used in two footers is added
        // once and then updated once per row.
        QVector<SumRef>& refs = sums_[ref.dataset.toLower()];
        const QString key = ReportExpression::sumKey(ref);
        if (std::none_of(refs.cbegin(), refs.cend(), [&](const SumRef& s) { return s.key == key; }))
            refs.append({key, ref.field.toLower(), ref.whereField.toLower(), ref.whereValue});
    });
}

RenderedReport ReportEngine::run()
{
    // Checking runs before any page exists, so an unknown name aborts before layout.
    prepare();
    // During the first pass [TotalPages] prints 0; that pass only counts pages.
    totalPages_ = 0;
    layout();
    if (usesTotalPages_) {
        // Objects have a fixed size, so the second pass lays out the same pages, now knowing their count.
        totalPages_ = int(pages_.size());
        layout();
    }
    return pages_;
}

void ReportEngine::layout()
{
    // Every pass starts from scratch: pages, snapshots, the picture cache, all sums and open
    // groups.
    pages_.clear();
    snapshot_.clear();
    pictures_.clear();
    reportSums_.clear();
    pageSums_.clear();
    groupSums_.clear();
    openGroups_.clear();
    // Each source is rewound and its current row captured, so fields printed outside data bands
    // read that row.
    for (auto it = sources_.cbegin(); it != sources_.cend(); ++it) {
        it.value()->reset();
        takeSnapshot(it.key());
    }
    startPage();
    // Only master bands start here; detail bands run from inside their master's rows.
    for (const ReportBand& band : doc_.bands)
        if (band.type == BandType::MasterData)
            runData(band);
    // Summary bands come after all data, and place() may move them to a new page.
    for (const ReportBand& band : doc_.bands)
        if (band.type == BandType::Summary)
            place(band);
    // Closes the last page with its footers.
    endPage();
}

void ReportEngine::runData(const ReportBand& band)
{
    ReportDataSource* src = source(band.dataset);
    // Only a detail band with a master field is filtered. masterKey is taken from the master
    // source's current row, which is the row just placed.
    const bool linked = band.type == BandType::DetailData && !band.masterField.isEmpty();
    const QString masterKey = linked ? compareKey(source(doc_.band(band.masterBand)->dataset)->value(band.masterField))
                                     : QString();
    // Group headers and detail bands attached to this band are gathered in document order,
    // matching names without regard to case.
    QVector<const ReportBand*> headers;
    QVector<const ReportBand*> details;
    for (const ReportBand& b : doc_.bands) {
        if (b.type == BandType::GroupHeader && b.dataBand.compare(band.name, Qt::CaseInsensitive) == 0)
            headers.append(&b);
        if (b.type == BandType::DetailData && b.masterBand.compare(band.name, Qt::CaseInsensitive) == 0)
            details.append(&b);
    }

    // groupValues holds the previous row's group keys; `any` is false until a row passes the
    // filter.
    QStringList groupValues;
    bool any = false;
    for (src->first(); !src->eof(); src->next()) {
        // Every pass over a linked detail scans the whole source and skips rows whose key differs
        // from the master's.
        if (linked && compareKey(src->value(band.detailField)) != masterKey)
            continue;
        QStringList values;
        for (const ReportBand* h : headers)
            values.append(compareKey(src->value(h->groupField)));
        // level becomes the first header whose value changed. For example, with headers [region,
        // city], a move from (N, A) to (N, B) gives level 1: only the city group closes and
        // reopens.
        qsizetype level = 0;
        if (any) {
            while (level < headers.size() && values[level] == groupValues[level])
                ++level;
            closeGroups(headers, level);   // footers still see the previous row
        }
        // The snapshot is taken after the old footers and before the new headers, so headers show
        // the new row's values.
        takeSnapshot(band.dataset);
        for (qsizetype i = level; i < headers.size(); ++i)
            openGroup(*headers[i]);
        groupValues = values;
        any = true;
        // The row is added to the sums inside place(), after any page break.
        place(band, [&] { accumulate(band.dataset); });
        // Detail bands print under each master row before the next master row is read.
        for (const ReportBand* d : details)
            runData(*d);
    }
    // After the last row every group is closed. With no matching rows, no group header or footer
    // is printed.
    if (any)
        closeGroups(headers, 0);
}

void ReportEngine::openGroup(const ReportBand& header)
{
    // The group's total is reset before its header is placed; the matching footer reads this same
    // entry.
    groupSums_[&header].clear();
    openGroups_.append(&header);
    place(header);
}

void ReportEngine::closeGroups(const QVector<const ReportBand*>& headers, qsizetype downTo)
{
    // Groups close from the innermost outward, and every footer naming the header is placed.
    for (qsizetype i = headers.size() - 1; i >= downTo; --i) {
        for (const ReportBand& b : doc_.bands)
            if (b.type == BandType::GroupFooter && b.headerBand.compare(headers[i]->name, Qt::CaseInsensitive) == 0)
                place(b);
        // The group is removed only after its footers are drawn; its total stays in groupSums_
        // until the group reopens.
        openGroups_.removeAll(headers[i]);
    }
}

double ReportEngine::footerHeight() const
{
    // The height of all page footers together is reserved at the bottom of every page.
    double h = 0;
    for (const ReportBand& b : doc_.bands)
        if (b.type == BandType::PageFooter)
            h += b.height;
    return h;
}

void ReportEngine::startPage()
{
    // Each new page resets y_ to the top margin and clears the page totals.
    pages_.append(RenderedPage{doc_.page.size(), {}});
    y_ = doc_.page.marginTop;
    pageSums_.clear();
    bool titled = false;
    // The report title is drawn only on the first page, above the page headers.
    if (pages_.size() == 1) {
        for (const ReportBand& b : doc_.bands) {
            if (b.type == BandType::ReportTitle) {
                draw(b, y_);
                y_ += b.height;
                // A non-empty title makes the page count as used, so a band too tall for the rest
                // of it moves to page two.
                titled = titled || b.height > 0;
            }
        }
    }
    for (const ReportBand& b : doc_.bands) {
        if (b.type == BandType::PageHeader) {
            draw(b, y_);
            y_ += b.height;
        }
    }
    pageFresh_ = !titled;
}

void ReportEngine::endPage()
{
    // Footers are stacked so that the last one ends on the bottom margin.
    double y = doc_.page.size().height() - doc_.page.marginBottom - footerHeight();
    for (const ReportBand& b : doc_.bands) {
        if (b.type == BandType::PageFooter) {
            draw(b, y);
            y += b.height;
        }
    }
}

void ReportEngine::place(const ReportBand& band, const std::function<void()>& beforeDraw)
{
    const double bottom = doc_.page.size().height() - doc_.page.marginBottom - footerHeight();
    // A band that does not fit moves to a new page unless the page holds only headers. This stops
    // a band taller than the page from producing endless empty pages.
    if (y_ + band.height > bottom + kEpsilon && !pageFresh_) {
        endPage();
        startPage();
    }
    if (beforeDraw)
        beforeDraw();   // after the break, so a row counts on the page it is printed on
    draw(band, y_);
    y_ += band.height;
    pageFresh_ = false;
}

const ReportEngine::Sums& ReportEngine::sumsFor(const ReportBand& band) const
{
    // Page footers total the current page. A group footer totals its group if that group was
    // opened. Every other band uses the running report total.
    if (band.type == BandType::PageFooter)
        return pageSums_;
    if (band.type == BandType::GroupFooter) {
        const ReportBand* header = doc_.band(band.headerBand);
        const auto it = groupSums_.constFind(header);
        if (it != groupSums_.cend())
            return it.value();
    }
    return reportSums_;
}

void ReportEngine::draw(const ReportBand& band, double top)
{
    const Sums& sums = sumsFor(band);
    // Object geometry is relative to the band, so it is shifted by the left margin and the band's
    // top.
    for (const ReportObject& o : band.objects)
        drawObject(o, o.geometry.translated(doc_.page.marginLeft, top), sums);
}

void ReportEngine::drawObject(const ReportObject& o, const QRectF& rect, const Sums& sums)
{
    // `number` receives the raw value only for objects made of a single segment (see evaluate()).
    QVariant number;
    const QString text = evaluate(o, sums, &number);
    const QImage image = o.kind == ObjectKind::Picture ? picture(o, text) : QImage();
    pages_.last().items += objectItems(o, rect, text, image, number);
}

QString ReportEngine::evaluate(const ReportObject& o, const Sums& sums, QVariant* number) const
{
    // Objects that were never parsed get an empty ParsedText here and print nothing.
    const ParsedText& parsed = parsed_[&o];
    QString out;
    QVariant single;
    for (const TextSegment& s : parsed) {
        switch (s.kind) {
        case TextSegment::Kind::Literal:
            out += s.text;
            break;
        case TextSegment::Kind::Field: {
            // Fields read the snapshot, not the live source, so group footers still show the
            // previous row.
            const QVariant v = snapshot_.value(s.dataset.toLower()).value(s.field.toLower());
            out += ReportFormat::display(v, o.format);
            single = v;
            break;
        }
        case TextSegment::Kind::Expression: {
            std::optional<Amount> result;
            try {
                result = ReportExpression::evaluate(*s.expression,
                                                    [&](const ExpressionNode& ref) { return numberOf(ref, sums); });
            } catch (const std::overflow_error&) {
                throw ReportError(QStringLiteral("\"%1\" metnindeki hesap sonucu çok büyük.").arg(o.text));
            }
            // A division by zero prints nothing, like an empty field.
            const QVariant v = result ? QVariant::fromValue(*result) : QVariant();
            out += ReportFormat::display(v, o.format);
            single = v;
            break;
        }
        case TextSegment::Kind::Page:
            // The current page's number equals the count of pages so far.
            out += QString::number(pages_.size());
            break;
        case TextSegment::Kind::TotalPages:
            out += QString::number(totalPages_);
            break;
        case TextSegment::Kind::Date:
            // The date uses the object's format only when that format is a date format.
            out += ReportFormat::display(today_, ReportFormat::kindOf(o.format) == ReportFormat::Kind::Date
                                                     ? o.format
                                                     : QString());
            break;
        }
    }
    // A single segment such as "[a.x]" passes its value on; "Total: [a.x]" does not.
    if (number && parsed.size() == 1 && isNumber(single, o.format))
        *number = single;
    return out;
}

Amount ReportEngine::numberOf(const ExpressionNode& ref, const Sums& sums) const
{
    // A SUM never accumulated gives a default-constructed Amount from value().
    if (ref.op == ExpressionNode::Op::Sum)
        return sums.value(ReportExpression::sumKey(ref));
    const QVariant v = snapshot_.value(ref.dataset.toLower()).value(ref.field.toLower());
    try {
        return Amount::fromVariant(v);   // an empty field counts as 0
    } catch (const std::exception&) {
        throw ReportError(QStringLiteral("%1.\"%2\" ile hesap yapılamadı: \"%3\" bir sayı değil.")
                              .arg(ref.dataset, ref.field, v.toString()));
    }
}

void ReportEngine::takeSnapshot(const QString& dataset)
{
    // The row is cleared even when the dataset is unknown, so stale values never carry over.
    const QString key = dataset.toLower();
    ReportDataSource* src = source(key);
    QHash<QString, QVariant>& row = snapshot_[key];
    row.clear();
    if (!src)
        return;
    for (const QString& field : fieldsRead_.value(key))
        row.insert(field, src->value(field));
}

void ReportEngine::accumulate(const QString& dataset)
{
    const QString key = dataset.toLower();
    ReportDataSource* src = source(key);
    // With a condition, both sides are compared through compareKey, so a condition value of 5
    // matches a DECIMAL "5.0000".
    for (const SumRef& sum : sums_.value(key)) {
        if (!sum.whereField.isEmpty() && compareKey(src->value(sum.whereField)) != compareKey(sum.whereValue))
            continue;
        Amount a;
        try {
            a = Amount::fromVariant(src->value(sum.field));
        } catch (const std::exception&) {
            throw ReportError(QStringLiteral("SUM(%1.\"%2\") toplanamadı: \"%3\" bir sayı değil.")
                                  .arg(dataset, sum.field, src->value(sum.field).toString()));
        }
        // Each row adds to the report total, the page total and every open group, including
        // enclosing groups.
        reportSums_[sum.key] += a;
        pageSums_[sum.key] += a;
        for (const ReportBand* g : std::as_const(openGroups_))
            groupSums_[g][sum.key] += a;
    }
}

QImage ReportEngine::picture(const ReportObject& o, const QString& path) const
{
    // A field holding the picture itself (a BLOB) rather than its file name.
    const ParsedText& parsed = parsed_[&o];
    // Only an object whose text is exactly one field can hold image bytes; anything else is taken
    // as a path.
    if (parsed.size() == 1 && parsed[0].kind == TextSegment::Kind::Field) {
        const QVariant v = snapshot_.value(parsed[0].dataset.toLower()).value(parsed[0].field.toLower());
        if (v.metaType().id() == QMetaType::QByteArray)
            return QImage::fromData(v.toByteArray());
    }
    // Read once per run: a logo on every label of a sheet is the same file.
    const auto cached = pictures_.constFind(path);
    if (cached != pictures_.cend())
        return cached.value();
    // A path that does not resolve gives a null image, which is cached too, so it is not searched
    // again.
    const QString file = TemplateLookup::resolve(path);
    const QImage image = file.isEmpty() ? QImage() : QImage(file);
    pictures_.insert(path, image);
    return image;
}
