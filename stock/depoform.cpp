/*
 * Keeps the depots in `depolar`, listed and edited through `depoquery` with its navigator, where
 * only Esc acts as a key.
 */
#include "stock/depoform.h"

#include "app/formregistry.h"
#include "app/tdm.h"

#include "ui_depoform.h"

PELMORA_REGISTER_FORM(TDepoform);

TDepoform::TDepoform(QWidget* parent) : DefinitionListForm(parent), ui(std::make_unique<Ui::TDepoform>())
{
    ui->setupUi(this);
    kur(dm->depoquery, QStringLiteral("select * from depolar"), ui->DBNavigator1, FormKeyHandler::Keys::EscOnly);
}

TDepoform::~TDepoform() = default;
