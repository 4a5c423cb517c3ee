/*
 * Runs the operation price list over the data module's cihazislemlerquery. While this form exists,
 * that dataset's before-insert and before-edit hooks refill the "İşlem Türü" list from the types
 * already stored. The global pointer is how the hooks reach the open form, and the destructor
 * removes the hooks only if this form still holds that pointer. Closing emits servisformuYenile
 * when cagiran is 2.
 */
#include "service/cihazislemform.h"

#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dberror.h"

#include "ui_cihazislemform.h"

#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>

PELMORA_REGISTER_FORM(Tcihazislemform);

Tcihazislemform* cihazislemform = nullptr;

Tcihazislemform::Tcihazislemform(QWidget* parent) : DefinitionListForm(parent), ui(std::make_unique<Ui::Tcihazislemform>())
{
    ui->setupUi(this);
    kur(dm->cihazislemlerquery, QStringLiteral("Select * from cihazislemler order by Id Desc limit 100"),
        ui->DBNavigator1, FormKeyHandler::Keys::EscOnly);
    // The hooks read this pointer each time they run, not when they are installed, so whichever
    // form holds it then is the one refilled.
    cihazislemform = this;
    const auto doldur = [](Dataset&) {
        if (cihazislemform)
            cihazislemform->islemturlerinidoldur();
    };
    dm->cihazislemlerquery.setBeforeInsert(doldur);
    dm->cihazislemlerquery.setBeforeEdit(doldur);
}

Tcihazislemform::~Tcihazislemform()
{
    // A later form may have taken over the pointer and the hooks; only the form that holds them
    // removes them.
    if (cihazislemform == this) {
        cihazislemform = nullptr;
        dm->cihazislemlerquery.setBeforeInsert({});
        dm->cihazislemlerquery.setBeforeEdit({});
    }
}

// The list is emptied before every refill, so a type is offered once however often rows are edited;
// the text in the box (the field of the row being edited) stays.
void Tcihazislemform::islemturlerinidoldur()
{
    QComboBox* tur = ui->islemturuCombo;
    const QString yazili = tur->currentText();
    QSqlQuery q(dm->cihazislemlerquery.database());
    if (!q.exec(QStringLiteral("Select DISTINCT(islemturu)  from cihazislemler where id is not null")))
        throw DbError(q.lastError().text());
    QStringList turler;
    while (q.next())
        turler << q.value(0).toString();
    const QSignalBlocker sessiz(tur);
    tur->clear();
    tur->addItems(turler);
    tur->setEditText(yazili);
}

void Tcihazislemform::done(int result)
{
    DefinitionListForm::done(result);
    if (cagiran == 2)
        emit servisformuYenile();
}
