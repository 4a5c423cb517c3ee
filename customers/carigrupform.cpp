#include "customers/carigrupform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/datanavigator.h"
#include "platform/guarded.h"

#include "ui_carigrupform.h"

#include <QShowEvent>

PELMORA_REGISTER_FORM(Tcarigrupform);

Tcarigrupform::Tcarigrupform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tcarigrupform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EscOnly);

    DataBinder binder([](const QString& name) { return dm ? dm->dataset(name) : nullptr; });
    binder.bind(this);

    navigator = new DataNavigator(this);
    navigator->useButtons({{DataNavigator::Prior, ui->DBNavigator1Prior},   {DataNavigator::Next, ui->DBNavigator1Next},
                           {DataNavigator::Insert, ui->DBNavigator1Insert}, {DataNavigator::Delete, ui->DBNavigator1Delete},
                           {DataNavigator::Edit, ui->DBNavigator1Edit},     {DataNavigator::Post, ui->DBNavigator1Post},
                           {DataNavigator::Cancel, ui->DBNavigator1Cancel}, {DataNavigator::Refresh, ui->DBNavigator1Refresh}});
    navigator->setStrictEditing(true);
    navigator->setConfirmDelete(false);
    navigator->setDataset(&dm->carigrupquery);
}

Tcarigrupform::~Tcarigrupform() = default;

void Tcarigrupform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tcarigrupform::FormShow()
{
    Dataset& ds = dm->carigrupquery;
    if (ds.isEditing())
        ds.cancel();
    ds.close();
    ds.clearParams();
    ds.setSql(QStringLiteral("select * from carigruplar"));
    ds.open();
}

void Tcarigrupform::FormClose()
{
    for (Dataset* ds : {&dm->carigrupquery, &dm->cariquery}) {
        try {
            if (ds->isEditing())
                ds->cancel();
            ds->close();
        } catch (...) {
            // nothing keeps the editor open
        }
    }
}

void Tcarigrupform::done(int result)
{
    FormClose();
    QDialog::done(result);
}
