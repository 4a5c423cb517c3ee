#pragma once

#include "app/definitionlistform.h"

#include <memory>

namespace Ui {
class Tcihazislemform;
}

// "İşlem Ekle": the price list of service operations (`cihazislemler`), grouped by a free operation type.
class Tcihazislemform : public DefinitionListForm {
    Q_OBJECT
    Q_PROPERTY(int cagiran MEMBER cagiran)
public:
    explicit Tcihazislemform(QWidget* parent = nullptr);
    ~Tcihazislemform() override;

    int cagiran = 0;   // 2: opened from the service form, whose operation lists are refilled on closing

    // "İşlem Türü" offers the types already in use; run when a row is inserted or edited.
    void islemturlerinidoldur();

    void done(int result) override;

signals:
    void servisformuYenile();   // closing with cagiran = 2

private:
    std::unique_ptr<Ui::Tcihazislemform> ui;
};

// The one open operation editor, through which the data module's dataset refills its type list.
extern Tcihazislemform* cihazislemform;
