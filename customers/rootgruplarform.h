#pragma once

#include "customers/grouplisteditor.h"

#include <memory>

namespace Ui {
class Trootgruplarform;
}

// Customer roots (`rootgruplar`), the list behind the customer's `root` text, kept row by row through the
// grid, two bound edits and the navigator.
class Trootgruplarform : public GroupListEditor {
    Q_OBJECT
public:
    explicit Trootgruplarform(QWidget* parent = nullptr);
    ~Trootgruplarform() override;

private:
    std::unique_ptr<Ui::Trootgruplarform> ui;
};
