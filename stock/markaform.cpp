/*
 * Lists and edits the brand table through the data module's brand dataset; unlike the category
 * form, both Enter and Esc are handled as form keys.
 */
#include "stock/markaform.h"

#include "app/formregistry.h"
#include "app/tdm.h"

#include "ui_markaform.h"

PELMORA_REGISTER_FORM(Tmarkaform);

Tmarkaform::Tmarkaform(QWidget* parent) : DefinitionListForm(parent), ui(std::make_unique<Ui::Tmarkaform>())
{
    ui->setupUi(this);
    kur(dm->markaquery, QStringLiteral("select * from markalar"), ui->DBNavigator1, FormKeyHandler::Keys::EnterAndEsc);
}

Tmarkaform::~Tmarkaform() = default;
