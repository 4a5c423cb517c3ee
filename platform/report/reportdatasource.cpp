#include "platform/report/reportdatasource.h"

void RowReportSource::first()
{
    // With no positioned row (an empty or closed set) the band starts at the top, which is empty too.
    row_ = start_ == Start::PositionedRow ? qMax(0, positionedRow()) : 0;
}

QVariant RowReportSource::value(const QString& field) const
{
    const int index = fieldIndex(field);
    if (eof() || index < 0)
        return {};
    return valueAt(row_, index);
}
