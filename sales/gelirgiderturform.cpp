/*
 * Lets the user edit the income and expense types held in the shared `ggturquery` dataset through
 * bound controls and a navigator. Each show raised by the program reloads the types, highest id
 * first. Closing drops any change that was never posted.
 */
#include "sales/gelirgiderturform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/datanavigator.h"
#include "platform/guarded.h"

#include "ui_gelirgiderturform.h"

#include <QShowEvent>

PELMORA_REGISTER_FORM(Tgelirgiderturform);

Tgelirgiderturform::Tgelirgiderturform(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tgelirgiderturform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    // The navigator works on the same shared dataset the bound controls read, so its buttons move
    // and edit the rows they show.
    ui->DBNavigator1->setDataset(&dm->ggturquery);
    ui->DBNavigator1->setVisibleButtons({DataNavigator::Prior, DataNavigator::Next, DataNavigator::Insert, DataNavigator::Delete,
                                         DataNavigator::Edit, DataNavigator::Post, DataNavigator::Cancel, DataNavigator::Refresh});
}

Tgelirgiderturform::~Tgelirgiderturform() = default;

void Tgelirgiderturform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program itself causes reloads the list; one from the window system, such as
    // restoring a minimized window, does not.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tgelirgiderturform::FormShow()
{
    Dataset& turler = dm->ggturquery;
    turler.reopen(QStringLiteral("Select * From ggturleri order by id desc"));
}

// A type left in edit would hold the shared dataset for the next screen: unposted changes are dropped.
void Tgelirgiderturform::done(int result)
{
    runGuarded([] {
        if (dm->ggturquery.isEditing())
            dm->ggturquery.cancel();
    });
    QDialog::done(result);
}
