#include "customers/ceksenetform.h"

#include "app/currentuser.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/recordhelpers.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/databinder.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputlimits.h"
#include "platform/inputrefusal.h"
#include "platform/likepattern.h"

#include "ui_ceksenetform.h"

#include <QDate>
#include <QLineEdit>
#include <QShowEvent>
#include <optional>
#include <stdexcept>
#include <tuple>

PELMORA_REGISTER_FORM(Tceksenetform);

namespace {
const QString Tutar = QStringLiteral("tutar");
}

Tceksenetform::Tceksenetform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tceksenetform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EscOnly);

    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    const std::pair<QAbstractButton*, void (Tceksenetform::*)()> dugmeler[] = {
        {ui->AdvGlowButton1, &Tceksenetform::AdvGlowButton1Click}, {ui->AdvGlowButton2, &Tceksenetform::AdvGlowButton2Click},
        {ui->AdvGlowButton3, &Tceksenetform::AdvGlowButton3Click}, {ui->AdvGlowButton8, &Tceksenetform::AdvGlowButton8Click},
        {ui->XiButton1, &Tceksenetform::XiButton1Click},           {ui->XiButton2, &Tceksenetform::XiButton2Click},
        {ui->XiButton3, &Tceksenetform::XiButton3Click},           {ui->XiButton4, &Tceksenetform::XiButton4Click},
    };
    for (const auto& [dugme, isleyici] : dugmeler)
        connect(dugme, &QAbstractButton::clicked, this, guarded([this, isleyici = isleyici] { (this->*isleyici)(); }));
    for (QLineEdit* kutu : {ui->suiEdit10, ui->suiEdit11, ui->suiEdit12})
        connect(kutu, &QLineEdit::textChanged, this, guarded([this] { XiButton2Click(); }));
    connect(ui->DBAdvGrid2, &QAbstractItemView::doubleClicked, this, guarded([this](const QModelIndex& satir) {
        if (satir.isValid())
            XiButton3Click();
    }));
}

// A window taken down without closing (the program ending) leaves nothing half-entered behind.
Tceksenetform::~Tceksenetform()
{
    runGuarded([] { dm->ceksenetquery.cancel(); });
}

void Tceksenetform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

QList<QLineEdit*> Tceksenetform::kayitkutulari() const
{
    return {ui->suiEdit1, ui->suiEdit2, ui->suiEdit3, ui->suiEdit4, ui->suiEdit5,
            ui->suiEdit6, ui->suiEdit7, ui->suiEdit8, ui->suiEdit9};
}

void Tceksenetform::sayfagoster(bool cariSecme)
{
    ui->cxPageControl1->setTabVisible(ui->cxPageControl1->indexOf(ui->TabSheet1), !cariSecme);
    ui->cxPageControl1->setTabVisible(ui->cxPageControl1->indexOf(ui->TabSheet2), cariSecme);
    ui->cxPageControl1->setCurrentWidget(cariSecme ? ui->TabSheet2 : ui->TabSheet1);
}

void Tceksenetform::FormShow()
{
    sayfagoster(false);
    Dataset& q = dm->ceksenetquery;
    q.clearParams();
    q.setSql({QStringLiteral("Select * from ceksenetler where id is not null"), QStringLiteral(" order by id desc")});
    q.open();
    duzenlememodu(false);
}

// The dates and lists stay open in both modes; the grid is locked while an entry is open, so the row
// cannot be left (and posted) past "KAYDET" and its audit stamp.
void Tceksenetform::duzenlememodu(bool acik)
{
    for (QLineEdit* kutu : kayitkutulari())
        kutu->setEnabled(acik);
    ui->AdvGlowButton1->setEnabled(!acik);
    ui->AdvGlowButton2->setEnabled(!acik);
    ui->AdvGlowButton3->setEnabled(acik);
    ui->DBAdvGrid1->setEnabled(!acik);
}

// A date or a list changed while browsing put the row in edit; it is kept as leaving the row keeps it.
// On an empty register such a change started a row of its own, which is dropped.
void Tceksenetform::bekleyendegisiklik()
{
    Dataset& q = dm->ceksenetquery;
    if (q.state() == Dataset::State::Edit)
        q.post();
    else if (q.state() == Dataset::State::Insert)
        q.cancel();
}

void Tceksenetform::AdvGlowButton1Click()
{
    Dataset& q = dm->ceksenetquery;
    bekleyendegisiklik();
    q.insert();
    islemmodu = Yeni;
    q.setValue(Tutar, QStringLiteral("0"));
    q.setValue(QStringLiteral("islemtarihi"), QDate::currentDate());
    q.setValue(QStringLiteral("vadetarihi"), QDate::currentDate());
    q.setValue(QStringLiteral("ceksenetturu"), QStringLiteral("MÜŞTERİ ÇEKİ"));
    q.setValue(QStringLiteral("ceksenetdurumu"), QStringLiteral("BEKLEMEDE"));
    duzenlememodu(true);
}

void Tceksenetform::AdvGlowButton2Click()
{
    dm->ceksenetquery.edit();
    islemmodu = Duzenle;
    duzenlememodu(true);
}

// The amount box is taken when it is left; "KAYDET" takes what it holds now, refusing text that is
// not an amount before anything is written.
void Tceksenetform::tutaral()
{
    QLineEdit* kutu = ui->suiEdit3;
    if (!kutu->isModified())
        return;
    const QString metin = kutu->text().trimmed();
    std::optional<Amount> tutar;
    if (!metin.isEmpty() && !(tutar = Amount::tryParseTurkish(metin)))
        throw std::invalid_argument(InputRefusal::amount(InputLimits::caption(kutu)).toStdString());
    dm->ceksenetquery.setValue(Tutar, tutar ? QVariant(tutar->toSql()) : QVariant());
    kutu->setModified(false);
}

// The row and its audit stamp are written together. Should the stamp fail after the row was posted,
// the rollback takes the row back too, and the entry is put back on screen as it was typed.
void Tceksenetform::AdvGlowButton3Click()
{
    Dataset& q = dm->ceksenetquery;
    if (!q.isEditing())
        return;
    tutaral();
    RecordHelpers(*dm).kaydetveimzala(q, currentUserId(), QStringLiteral("ceksenetler"));
    islemmodu = Gezinme;
    duzenlememodu(false);
    q.refresh();
}

void Tceksenetform::AdvGlowButton8Click()
{
    close();
}

void Tceksenetform::XiButton1Click()
{
    sayfagoster(true);
}

void Tceksenetform::XiButton2Click()
{
    Dataset& c = dm->cariquery;
    c.clearParams();
    QStringList sql{QStringLiteral("select * from cari where Id is not null ")};
    const std::tuple<QLineEdit*, const char*, const char*> kutular[] = {
        {ui->suiEdit10, " and  Cari_Kodu like :kod", "kod"},
        {ui->suiEdit11, " and  Cari_Adi like :adi", "adi"},
        {ui->suiEdit12, " and  Cari_Soyadi like :soyadi", "soyadi"},
    };
    for (const auto& [kutu, kosul, ad] : kutular) {
        if (kutu->text().isEmpty())
            continue;
        sql << QString::fromLatin1(kosul);
        c.param(QString::fromLatin1(ad)) = LikePattern::contains(kutu->text());
    }
    sql << QStringLiteral(" and  silindi=0");
    c.setSql(sql);
    c.open();
}

// The customer reaches the register only when a cheque is being entered or edited at that moment.
void Tceksenetform::XiButton3Click()
{
    Dataset& c = dm->cariquery;
    if (!c.isOpen() || c.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Bir Cari Seçiniz"));
        return;
    }
    sayfagoster(false);
    Dataset& q = dm->ceksenetquery;
    if (q.isEditing())
        q.setValue(QStringLiteral("carikodu"), c.field(QStringLiteral("id")).asInteger());
}

void Tceksenetform::XiButton4Click()
{
    sayfagoster(false);
}

// Closing drops an entry that was not saved with "KAYDET", as before; a change made while browsing
// is kept, as leaving the row keeps it (a refused one keeps the window open).
void Tceksenetform::done(int result)
{
    Dataset& q = dm->ceksenetquery;
    if (q.isEditing()) {
        if (islemmodu == Gezinme) {
            if (!runGuarded([this] { bekleyendegisiklik(); }))
                return;
        } else {
            q.cancel();
        }
    }
    islemmodu = Gezinme;
    QDialog::done(result);
}
