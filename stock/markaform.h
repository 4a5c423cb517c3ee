#pragma once

#include "app/definitionlistform.h"

#include <memory>

namespace Ui {
class Tmarkaform;
}

// "Marka": the brands (`markalar`) of the stock card.
class Tmarkaform : public DefinitionListForm {
    Q_OBJECT
public:
    explicit Tmarkaform(QWidget* parent = nullptr);
    ~Tmarkaform() override;

private:
    std::unique_ptr<Ui::Tmarkaform> ui;
};
