#include "app/anaekranform.h"

#include "app/formregistry.h"
#include "platform/programend.h"

#include "ui_anaekranform.h"

#include <QKeyEvent>

PELMORA_REGISTER_FORM(Tanaekranform);

Tanaekranform::Tanaekranform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tanaekranform>())
{
    ui->setupUi(this);
}

Tanaekranform::~Tanaekranform() = default;

// Closing the window (its close box or Esc) ends the program.
void Tanaekranform::reject()
{
    QDialog::reject();
    ProgramEnd::request();
}

// Unlike most forms, the main window does not close on Esc.
void Tanaekranform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
