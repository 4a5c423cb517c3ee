/*
 * Lists and edits the category table through the data module's category dataset, which kur binds
 * to the navigator; only Esc is handled as a form key.
 */
#include "stock/kategoriform.h"

#include "app/formregistry.h"
#include "app/tdm.h"

#include "ui_kategoriform.h"

PELMORA_REGISTER_FORM(Tkategoriform);

Tkategoriform::Tkategoriform(QWidget* parent) : DefinitionListForm(parent), ui(std::make_unique<Ui::Tkategoriform>())
{
    ui->setupUi(this);
    kur(dm->kategoriquery, QStringLiteral("select * from kategoriler"), ui->DBNavigator1, FormKeyHandler::Keys::EscOnly);
}

Tkategoriform::~Tkategoriform() = default;
