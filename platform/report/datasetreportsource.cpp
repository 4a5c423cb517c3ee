/*
 * Adapts a Dataset to RowReportSource by reading its rows by index. A closed dataset reports zero
 * rows and a positioned row of -1.
 */
#include "platform/report/datasetreportsource.h"

#include "platform/dataset.h"

DatasetReportSource::DatasetReportSource(const Dataset& dataset, Start start) : RowReportSource(start), dataset_(dataset)
{
}

int DatasetReportSource::rowCount() const
{
    return dataset_.isOpen() ? dataset_.recordCount() : 0;
}

int DatasetReportSource::positionedRow() const
{
    return dataset_.isOpen() ? dataset_.recNo() : -1;
}

int DatasetReportSource::fieldIndex(const QString& field) const
{
    return dataset_.fieldIndex(field);
}

QVariant DatasetReportSource::valueAt(int row, int field) const
{
    return dataset_.valueAt(row, field);
}
