#pragma once

#include "platform/report/reportdatasource.h"

class Dataset;

// A report dataset over one of the data module's live datasets. It reads the fetched rows by index and
// never moves the dataset's own current row, so printing fires no scroll handlers of the screen.
class DatasetReportSource : public RowReportSource {
public:
    explicit DatasetReportSource(const Dataset& dataset, Start start = Start::FirstRow);

protected:
    int rowCount() const override;
    int positionedRow() const override;
    int fieldIndex(const QString& field) const override;
    QVariant valueAt(int row, int field) const override;

private:
    const Dataset& dataset_;
};
