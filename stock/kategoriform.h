#pragma once

#include "stock/tanimlisteform.h"

#include <memory>

namespace Ui {
class Tkategoriform;
}

// "Ürün Kategori İşlemleri": the product and service categories (`kategoriler`) of the line editor.
class Tkategoriform : public TanimListeForm {
    Q_OBJECT
public:
    explicit Tkategoriform(QWidget* parent = nullptr);
    ~Tkategoriform() override;

private:
    std::unique_ptr<Ui::Tkategoriform> ui;
};
