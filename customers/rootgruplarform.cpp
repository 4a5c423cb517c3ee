#include "customers/rootgruplarform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "customers/datasetnavigator.h"
#include "platform/databinder.h"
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

    const QList<QAbstractButton*> buttons = {ui->DBNavigator1Prior, ui->DBNavigator1Next, ui->DBNavigator1Insert,
                                             ui->DBNavigator1Delete, ui->DBNavigator1Edit, ui->DBNavigator1Post,
                                             ui->DBNavigator1Cancel, ui->DBNavigator1Refresh};
    navigator = new DatasetNavigator(dm->rootgruplarquery, buttons, this);
    for (int i = 0; i < buttons.size(); ++i) {
        const auto button = DatasetNavigator::Button(i);
        connect(buttons.at(i), &QAbstractButton::clicked, this, guarded([this, button] { navigator->press(button); }));
    }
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
