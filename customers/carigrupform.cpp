#include "customers/carigrupform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "customers/datasetnavigator.h"
#include "platform/databinder.h"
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

    const QList<QAbstractButton*> buttons = {ui->DBNavigator1Prior, ui->DBNavigator1Next, ui->DBNavigator1Insert,
                                             ui->DBNavigator1Delete, ui->DBNavigator1Edit, ui->DBNavigator1Post,
                                             ui->DBNavigator1Cancel, ui->DBNavigator1Refresh};
    navigator = new DatasetNavigator(dm->carigrupquery, buttons, this);
    for (int i = 0; i < buttons.size(); ++i) {
        const auto button = DatasetNavigator::Button(i);
        connect(buttons.at(i), &QAbstractButton::clicked, this, guarded([this, button] { navigator->press(button); }));
    }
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
