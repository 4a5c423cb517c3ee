#pragma once

#include "customers/grouplisteditor.h"

#include <memory>

namespace Ui {
class Tcarigrupform;
}

// Customer groups (`carigruplar`), the list behind the customer's `grup` text, kept row by row through the
// grid, two bound edits and the navigator. Closing also closes the shared customer list, which the
// customer card queries again.
class Tcarigrupform : public GroupListEditor {
    Q_OBJECT
public:
    explicit Tcarigrupform(QWidget* parent = nullptr);
    ~Tcarigrupform() override;

    void FormClose() override;

private:
    std::unique_ptr<Ui::Tcarigrupform> ui;
};
