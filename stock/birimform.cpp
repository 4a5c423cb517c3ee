/*
 * Keeps the units of measure in `birimler`, listed and edited through `Birimquery` with its
 * navigator, where Enter and Esc act as keys.
 */
#include "stock/birimform.h"

#include "app/formregistry.h"
#include "app/tdm.h"

#include "ui_birimform.h"

PELMORA_REGISTER_FORM(Tbirimform);

Tbirimform::Tbirimform(QWidget* parent) : DefinitionListForm(parent), ui(std::make_unique<Ui::Tbirimform>())
{
    ui->setupUi(this);
    kur(dm->Birimquery, QStringLiteral("select * from birimler"), ui->DBNavigator1, FormKeyHandler::Keys::EnterAndEsc);
}

Tbirimform::~Tbirimform() = default;
