#pragma once

#include "stock/tanimlisteform.h"

#include <memory>

namespace Ui {
class Tmarkaform;
}

// "Marka": the brands (`markalar`) of the stock card.
class Tmarkaform : public TanimListeForm {
    Q_OBJECT
public:
    explicit Tmarkaform(QWidget* parent = nullptr);
    ~Tmarkaform() override;

private:
    std::unique_ptr<Ui::Tmarkaform> ui;
};
