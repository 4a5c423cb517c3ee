/*
 * Sets up the about box from its designer form. The version given through the property is stored
 * and shown on the LED display after "Versiyon ".
 */
#include "app/hakkindaform.h"

#include "app/formregistry.h"

#include "ui_hakkindaform.h"

PELMORA_REGISTER_FORM(Thakkindaform);

Thakkindaform::Thakkindaform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Thakkindaform>())
{
    ui->setupUi(this);
}

Thakkindaform::~Thakkindaform() = default;

void Thakkindaform::setProgramversiyon(const QString& versiyon)
{
    programversiyon_ = versiyon;
    ui->RzLEDDisplay1->setText(QStringLiteral("Versiyon ") + versiyon);
}
