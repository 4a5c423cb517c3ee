/*
 * Shows the device types from the data module's cihazturleriquery, newest hundred first, and on
 * closing asks the service form to refill its type box when cagiran is 2.
 */
#include "service/cihazturform.h"

#include "app/formregistry.h"
#include "app/tdm.h"

#include "ui_cihazturform.h"

PELMORA_REGISTER_FORM(Tcihazturform);

Tcihazturform::Tcihazturform(QWidget* parent) : DefinitionListForm(parent), ui(std::make_unique<Ui::Tcihazturform>())
{
    ui->setupUi(this);
    kur(dm->cihazturleriquery, QStringLiteral("Select * from cihazturleri order by Id Desc limit 100"),
        ui->DBNavigator1, FormKeyHandler::Keys::EscOnly);
}

Tcihazturform::~Tcihazturform() = default;

void Tcihazturform::done(int result)
{
    DefinitionListForm::done(result);
    if (cagiran == 2)
        emit servisformuYenile();
}
