#pragma once

#include "app/tdm.h"
#include "platform/dataset.h"

// A dataset of its own on the company connection, for the statements a form or helper runs for itself:
// nothing is left bound or open by another caller, and closing it closes no one else's rows.
class ScratchDataset : public Dataset {
public:
    explicit ScratchDataset(const QString& name = QStringLiteral("islem")) : Dataset(name)
    {
        setConnectionName(Tdm::MyConnection1);
    }
};
