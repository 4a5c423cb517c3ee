#pragma once

#include "app/definitionlistform.h"

#include <memory>

namespace Ui {
class Tcihazturform;
}

// "Cihaz Türleri": the device types (`cihazturleri`) a service job names in "Ürün  Türü".
class Tcihazturform : public DefinitionListForm {
    Q_OBJECT
    Q_PROPERTY(int cagiran MEMBER cagiran)
public:
    explicit Tcihazturform(QWidget* parent = nullptr);
    ~Tcihazturform() override;

    int cagiran = 0;   // 2: opened from the service form, whose type box is refilled on closing

    void done(int result) override;

signals:
    void servisformuYenile();   // closing with cagiran = 2

private:
    std::unique_ptr<Ui::Tcihazturform> ui;
};
