/*
 * Registers the customer-group editor and binds it to the shared group query over `carigruplar`.
 */
#include "customers/carigrupform.h"

#include "app/formregistry.h"
#include "app/tdm.h"

#include "ui_carigrupform.h"

PELMORA_REGISTER_FORM(Tcarigrupform);

Tcarigrupform::Tcarigrupform(QWidget* parent) : GroupListEditor(parent), ui(std::make_unique<Ui::Tcarigrupform>())
{
    ui->setupUi(this);
    setUp(dm->carigrupquery, QStringLiteral("carigruplar"));
}

Tcarigrupform::~Tcarigrupform() = default;

void Tcarigrupform::FormClose()
{
    // Each of the two lists is cancelled out of a pending edit and closed on its own, so a failure
    // on the first still lets the second close.
    for (Dataset* ds : {&list(), &dm->cariquery}) {
        try {
            if (ds->isEditing())
                ds->cancel();
            ds->close();
        } catch (...) {
            // nothing keeps the editor open
        }
    }
}
