/*
 * Builds the root editor's form, then hands the root list dataset and the rootgruplar table to the
 * shared group-list editor.
 */
#include "customers/rootgruplarform.h"

#include "app/formregistry.h"
#include "app/tdm.h"

#include "ui_rootgruplarform.h"

PELMORA_REGISTER_FORM(Trootgruplarform);

Trootgruplarform::Trootgruplarform(QWidget* parent) : GroupListEditor(parent), ui(std::make_unique<Ui::Trootgruplarform>())
{
    ui->setupUi(this);
    setUp(dm->rootgruplarquery, QStringLiteral("rootgruplar"));
}

Trootgruplarform::~Trootgruplarform() = default;
