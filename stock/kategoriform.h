#pragma once

#include "app/definitionlistform.h"

#include <memory>

namespace Ui {
class Tkategoriform;
}

// "Ürün Kategori İşlemleri": the product and service categories (`kategoriler`) of the line editor.
class Tkategoriform : public DefinitionListForm {
    Q_OBJECT
public:
    explicit Tkategoriform(QWidget* parent = nullptr);
    ~Tkategoriform() override;

private:
    std::unique_ptr<Ui::Tkategoriform> ui;
};
