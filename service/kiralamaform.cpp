/*
 * Opens the rental frame with today's date and runs the customer picker as caller 2. The picked id
 * comes back through hizlicari, which loads that customer into the data module's cariquery, shows
 * its company name and stores the id in the shared secilicari. Esc is swallowed, so only "Kapat"
 * closes the form.
 */
#include "service/kiralamaform.h"

#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"

#include "ui_kiralamaform.h"

#include <QDate>
#include <QKeyEvent>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tkiralamaform);

Tkiralamaform::Tkiralamaform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tkiralamaform>())
{
    ui->setupUi(this);
    ui->islemTarihiEdit->setDate(QDate::currentDate());
    connect(ui->kapatButton, &QAbstractButton::clicked, this, [this] { close(); });
    connect(ui->musteriSecButton, &QAbstractButton::clicked, this, guarded([this] { musteriSecButtonClick(); }));
}

Tkiralamaform::~Tkiralamaform() = default;

// Esc does not close this window; only "Kapat" does.
void Tkiralamaform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tkiralamaform::musteriSecButtonClick()
{
    // The picker is owned here and destroyed when this call returns, after its modal run ends.
    std::unique_ptr<QWidget> secici(FormRegistry::instance().create(QStringLiteral("Tcariaraform"), this));
    auto* dialog = qobject_cast<QDialog*>(secici.get());
    if (!dialog)
        return;
    dialog->setProperty("cagiran", 2);
    Dialogs::execModal(*dialog);
}

// Called through the meta-object system from the picker, so its failures end here, in the error box.
void Tkiralamaform::hizlicari(const QString& id)
{
    runGuarded([this, &id] {
        bool tamsayi = false;
        // Surrounding blanks are allowed; any other text that is not an integer, such as "12a", is
        // reported as an error.
        const int cari = id.trimmed().toInt(&tamsayi);
        if (!tamsayi)
            throw std::invalid_argument(QStringLiteral("'%1' geçerli bir tamsayı değil").arg(id).toStdString());
        Dataset& q = dm->cariquery;
        // A pending edit on the shared dataset is dropped before it is reopened.
        if (q.isEditing())
            q.cancel();
        q.reopen(QStringLiteral("Select * from cari where id=:id"), {{QStringLiteral("id"), cari}});
        // An id with no row leaves secilicari and the shown name as they were.
        if (q.isEmpty()) {
            Dialogs::message(QStringLiteral("Lütfen İşlem Yapacağınız Cariyi Seçiniz."));
            return;
        }
        ui->suiEdit14->setText(q.value(QStringLiteral("firma_adi")).toString());
        secilicari = cari;
    });
}
