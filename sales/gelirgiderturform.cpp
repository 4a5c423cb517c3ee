#include "sales/gelirgiderturform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/guarded.h"

#include "ui_gelirgiderturform.h"

#include <QShowEvent>
#include <QToolButton>

PELMORA_REGISTER_FORM(Tgelirgiderturform);

Tgelirgiderturform::Tgelirgiderturform(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tgelirgiderturform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    const std::pair<QToolButton*, NavigatorButton> navigator[] = {
        {ui->DBNavigator1Prior, nbPrior},   {ui->DBNavigator1Next, nbNext}, {ui->DBNavigator1Insert, nbInsert},
        {ui->DBNavigator1Delete, nbDelete}, {ui->DBNavigator1Edit, nbEdit}, {ui->DBNavigator1Post, nbPost},
        {ui->DBNavigator1Cancel, nbCancel}, {ui->DBNavigator1Refresh, nbRefresh}};
    for (const auto& [button, which] : navigator)
        connect(button, &QAbstractButton::clicked, this, guarded([this, which = which] { DBNavigator1Click(which); }));
    connect(&dm->ggturquery, &Dataset::stateChanged, this, [this] { navigatorGuncelle(); });
    connect(&dm->ggturquery, &Dataset::rowsReset, this, [this] { navigatorGuncelle(); });
    connect(&dm->ggturquery, &Dataset::rowRemoved, this, [this] { navigatorGuncelle(); });
    connect(&dm->ggturquery, &Dataset::rowInserted, this, [this] { navigatorGuncelle(); });
    navigatorGuncelle();
}

Tgelirgiderturform::~Tgelirgiderturform() = default;

void Tgelirgiderturform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tgelirgiderturform::FormShow()
{
    Dataset& turler = dm->ggturquery;
    turler.close();
    turler.clearParams();
    turler.setSql(QStringLiteral("Select * From ggturleri order by id desc"));
    turler.open();
}

void Tgelirgiderturform::DBNavigator1Click(int button)
{
    Dataset& turler = dm->ggturquery;
    if (!turler.isOpen())
        return;
    switch (button) {
    case nbPrior: turler.prior(); break;
    case nbNext: turler.next(); break;
    case nbInsert: turler.insert(); break;
    case nbDelete:
        if (!turler.isEmpty())
            turler.remove();
        break;
    case nbEdit: turler.edit(); break;
    case nbPost: turler.post(); break;
    case nbCancel: turler.cancel(); break;
    case nbRefresh: turler.refresh(); break;
    }
}

void Tgelirgiderturform::navigatorGuncelle()
{
    const Dataset& turler = dm->ggturquery;
    const bool editing = turler.isEditing();
    const bool browsing = turler.isOpen() && !editing;
    for (QAbstractButton* b : {ui->DBNavigator1Prior, ui->DBNavigator1Next, ui->DBNavigator1Insert, ui->DBNavigator1Refresh})
        b->setEnabled(browsing);
    for (QAbstractButton* b : {ui->DBNavigator1Delete, ui->DBNavigator1Edit})
        b->setEnabled(browsing && !turler.isEmpty());
    ui->DBNavigator1Post->setEnabled(editing);
    ui->DBNavigator1Cancel->setEnabled(editing);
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
