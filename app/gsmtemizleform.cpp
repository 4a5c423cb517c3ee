#include "app/gsmtemizleform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/guarded.h"
#include "postings/phonenumber.h"

#include "ui_gsmtemizleform.h"

PELMORA_REGISTER_FORM(Tgsmtemizleform);

Tgsmtemizleform::Tgsmtemizleform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tgsmtemizleform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EscOnly);

    Dataset& cari = dm->gsmtemizle;
    cari.close();
    cari.restoreDesignSql();
    cari.open();
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    connect(ui->temizleButton, &QPushButton::clicked, this, guarded([this] { temizleButtonClick(); }));
}

Tgsmtemizleform::~Tgsmtemizleform() = default;

QString Tgsmtemizleform::telefontemizle(const QString& telefon)
{
    return PhoneNumber::withoutBlanks(telefon);
}

// One pass over every row for one column; only one character is ever cut from the front, so a
// number with a country code keeps it (the card shows such a number by its ten digits).
void Tgsmtemizleform::alanitemizle(const QString& alan)
{
    Dataset& cari = dm->gsmtemizle;
    for (cari.first(); !cari.eof(); cari.next()) {
        const QString telefon = cari.field(alan).asString();
        if (telefon.isEmpty())
            continue;
        cari.edit();
        cari.setValue(alan, PhoneNumber::cleanedUp(telefon));
        cari.post();
    }
}

void Tgsmtemizleform::temizleButtonClick()
{
    ui->RzLEDDisplay1->setText(QStringLiteral("Temizlik Basladi.."));
    Dataset& cari = dm->gsmtemizle;
    // The rows in memory hold the rolled-back texts after a failed pass.
    const auto sakliHalineDon = [&cari] {
        if (cari.isEditing())
            cari.cancel();
        cari.refresh();
    };
    try {
        // Every customer or none: a failing row leaves all numbers as they were.
        postInTransaction(
            [this](const Session&) {
                alanitemizle(QStringLiteral("TELEFON"));
                alanitemizle(QStringLiteral("gsm"));
            },
            sakliHalineDon);
    } catch (...) {
        sakliHalineDon();
        throw;
    }
    ui->RzLEDDisplay1->setText(QStringLiteral("Temizlik Bitti.."));
}
