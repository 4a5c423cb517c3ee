#include "customers/rootgruplarform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/datanavigator.h"
#include "platform/guarded.h"

#include "ui_rootgruplarform.h"

#include <QShowEvent>

PELMORA_REGISTER_FORM(Trootgruplarform);

Trootgruplarform::Trootgruplarform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Trootgruplarform>())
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
    navigator->setDataset(&dm->rootgruplarquery);
}

Trootgruplarform::~Trootgruplarform() = default;

void Trootgruplarform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Trootgruplarform::FormShow()
{
    Dataset& ds = dm->rootgruplarquery;
    if (ds.isEditing())
        ds.cancel();
    ds.close();
    ds.clearParams();
    ds.setSql(QStringLiteral("select * from rootgruplar"));
    ds.open();
}

void Trootgruplarform::FormClose()
{
    runGuarded([] {
        if (dm->rootgruplarquery.isEditing())
            dm->rootgruplarquery.cancel();   // an edit not posted through the navigator is dropped
    });
}

void Trootgruplarform::done(int result)
{
    FormClose();
    QDialog::done(result);
}
