#pragma once

#include "app/definitionlistform.h"

#include <memory>

namespace Ui {
class TDepoform;
}

// "Depo Tanımları": the depots (`depolar`); only "AKTİF" ones are offered by the depot choosers.
class TDepoform : public DefinitionListForm {
    Q_OBJECT
public:
    explicit TDepoform(QWidget* parent = nullptr);
    ~TDepoform() override;

private:
    std::unique_ptr<Ui::TDepoform> ui;
};
