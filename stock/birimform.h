#pragma once

#include "app/definitionlistform.h"

#include <memory>

namespace Ui {
class Tbirimform;
}

// "Birim İşlemleri": the units of measure (`birimler`) that stock cards, units and prices choose from.
class Tbirimform : public DefinitionListForm {
    Q_OBJECT
public:
    explicit Tbirimform(QWidget* parent = nullptr);
    ~Tbirimform() override;

private:
    std::unique_ptr<Ui::Tbirimform> ui;
};
