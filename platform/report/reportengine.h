#pragma once

#include "platform/amount.h"
#include "platform/report/renderedreport.h"
#include "platform/report/reportdatasource.h"
#include "platform/report/reportexpression.h"
#include "platform/report/reportmodel.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QSet>
#include <functional>

// Lays a template's bands out over its report datasets and returns the pages.
//
// Page one starts with the report title, then every page with its page header; master data bands run in
// page order, each row followed by its detail bands; group headers open when their field changes and
// footers close the group with the previous row's values; the summary follows the data and every page ends
// with its page footer. A band that does not fit goes to a new page. Fields outside a data band read the
// row the screen positioned. SUM adds the printed rows: over the group in a group footer, over the page
// in a page footer, and over the report so far anywhere else.
class ReportEngine {
public:
    // `sources` by lower-case report dataset name; not owned.
    ReportEngine(const ReportDocument& document, const QHash<QString, ReportDataSource*>& sources);
    void setToday(const QDate& today) { today_ = today; }   // the [Date] printed
    // Raises ReportError (Turkish) for an unknown dataset or field before anything is laid out.
    RenderedReport run();

private:
    using Sums = QHash<QString, Amount>;   // ReportExpression::sumKey → total
    struct SumRef {
        QString key;
        QString field;
        QString whereField;   // empty: every row counts
        QVariant whereValue;
    };

    void prepare();
    void checkField(const QString& dataset, const QString& field, const QString& where) const;
    void prepareExpression(const ExpressionNode& expression, const QString& where);
    Amount numberOf(const ExpressionNode& reference, const Sums& sums) const;
    ReportDataSource* source(const QString& dataset) const;
    void layout();
    void runData(const ReportBand& band);
    void closeGroups(const QVector<const ReportBand*>& headers, qsizetype downTo);
    void openGroup(const ReportBand& header);
    void startPage();
    void endPage();
    void place(const ReportBand& band, const std::function<void()>& beforeDraw = {});
    void draw(const ReportBand& band, double top);
    void drawObject(const ReportObject& object, const QRectF& rect, const Sums& sums);
    const Sums& sumsFor(const ReportBand& band) const;
    QString evaluate(const ReportObject& object, const Sums& sums, QVariant* number) const;
    void takeSnapshot(const QString& dataset);
    void accumulate(const QString& dataset);
    QImage picture(const ReportObject& object, const QString& path) const;
    double footerHeight() const;

    const ReportDocument& doc_;
    QHash<QString, ReportDataSource*> sources_;
    QDate today_;

    QHash<const ReportObject*, ParsedText> parsed_;
    QHash<QString, QSet<QString>> fieldsRead_;    // dataset → fields printed (lower case)
    QHash<QString, QVector<SumRef>> sums_;       // dataset → the sums taken over its rows
    QHash<QString, QHash<QString, QVariant>> snapshot_;   // the row each dataset last stood on
    bool usesTotalPages_ = false;
    mutable QHash<QString, QImage> pictures_;   // by path as written

    RenderedReport pages_;
    int totalPages_ = 0;
    double y_ = 0;
    bool pageFresh_ = true;   // nothing but headers yet: a band goes here even when it is too tall
    Sums reportSums_;
    Sums pageSums_;
    QHash<const ReportBand*, Sums> groupSums_;
    QVector<const ReportBand*> openGroups_;
};
