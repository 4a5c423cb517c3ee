#pragma once

#include "app/definitionlistform.h"

#include <memory>

namespace Ui {
class Tgrupform;
}

// "Grup İşlemleri": the three-level stock group tree (`gruplar`; `ustgrup` 0 is a main group, otherwise
// the parent's `Id`). The stock card opens it to add a main group or a child of a chosen group.
class Tgrupform : public DefinitionListForm {
    Q_OBJECT
    Q_PROPERTY(int kayittipi MEMBER kayittipi)
    Q_PROPERTY(int ustgrupid MEMBER ustgrupid)
public:
    explicit Tgrupform(QWidget* parent = nullptr);
    ~Tgrupform() override;

    // 1: start a new main group; 2: start a new child of `ustgrupid`; anything else: only the list.
    int kayittipi = 0;
    int ustgrupid = 0;

    void FormShow() override;

private:
    std::unique_ptr<Ui::Tgrupform> ui;
};
