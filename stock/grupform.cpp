/*
 * Group list bound by kur to the data module's group dataset; FormShow can then start a new row
 * with its parent already set, ready for the name.
 */
#include "stock/grupform.h"

#include "app/formregistry.h"
#include "app/tdm.h"

#include "ui_grupform.h"

PELMORA_REGISTER_FORM(Tgrupform);

Tgrupform::Tgrupform(QWidget* parent) : DefinitionListForm(parent), ui(std::make_unique<Ui::Tgrupform>())
{
    ui->setupUi(this);
    kur(dm->grupquery, QStringLiteral("select * from gruplar"), ui->DBNavigator1, FormKeyHandler::Keys::EscOnly);
}

Tgrupform::~Tgrupform() = default;

void Tgrupform::FormShow()
{
    DefinitionListForm::FormShow();
    if (kayittipi != 1 && kayittipi != 2)
        return;
    // Example: kayittipi 2 with ustgrupid 14 starts a row whose ustgrup is 14, and the parent box
    // shows 14.
    const QString ust = kayittipi == 1 ? QStringLiteral("0") : QString::number(ustgrupid);
    liste().insert();
    liste().setValue(QStringLiteral("ustgrup"), ust);
    ui->ustgrupEdit->setText(ust);
    ui->grupadiEdit->setFocus();
}
