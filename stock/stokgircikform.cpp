#include "stock/stokgircikform.h"

#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/amount.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/transaction.h"
#include "stock/depoform.h"

#include "ui_stokgircikform.h"

#include <QFocusEvent>
#include <QShortcut>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tstokgircikform);

namespace {
Dataset& islem()
{
    Dataset& q = dm->islemquery;
    q.close();
    q.clearParams();
    return q;
}

// A count as typed; anything but a whole number is refused as the conversion would refuse it.
qint64 tamSayi(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("\"%1\" geçerli bir tam sayı değil").arg(text).toStdString());
    return n;
}

// The screen's decimal comma as the server's point.
QString sqlSayi(const QString& text)
{
    QString t = text.trimmed();
    return t.replace(QLatin1Char(','), QLatin1Char('.'));
}
}

Tstokgircikform::Tstokgircikform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tstokgircikform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, [this] { ui->kaydetButton->click(); });
    connect(ui->kaydetButton, &QPushButton::clicked, this, guarded([this] { kaydetButtonClick(); }));
    connect(ui->depoEkleButton, &QPushButton::clicked, this, guarded([this] { depoEkleButtonClick(); }));
    connect(ui->birimCombo, &QComboBox::activated, this, guarded([this] { miktarEditExit(); }));
    for (QLineEdit* e : {ui->miktarEdit, ui->urunFiyatiEdit, ui->temelMiktarEdit, ui->toplamAdetEdit})
        e->installEventFilter(this);
}

Tstokgircikform::~Tstokgircikform() = default;

void Tstokgircikform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

bool Tstokgircikform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == ui->miktarEdit)
                runGuarded([this] { miktarEditExit(); });
            else if (watched == ui->urunFiyatiEdit)
                runGuarded([this] { urunFiyatiEditExit(); });
            else
                runGuarded([this] { hesapla(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tstokgircikform::FormShow()
{
    ui->tarihEdit->setDate(QDate::currentDate());
    ui->urunAdiLabel->setText(QString::number(secilistok));
    ui->islemTuruCombo->setCurrentText(islemtipi == 1 ? QStringLiteral("GİRİŞ") : QStringLiteral("ÇIKIŞ"));
    depogetir();
    birimgetir();
    // The first unit is chosen, so the base quantity and the totals follow it from the start.
    temelMiktarGetir();
    hesapla();
}

// Active depots only; the workstation's purchase depot is chosen for entries and exits alike.
void Tstokgircikform::depogetir()
{
    Dataset& q = islem();
    q.setSql({QStringLiteral(" select * from depolar where id is not null "), QStringLiteral(" and durum= :durum")});
    q.param(QStringLiteral("durum")) = QStringLiteral("AKTİF");
    q.open();
    ui->depoCombo->clear();
    ui->depoCombo->addItems(q.columnTexts(QStringLiteral("depoadi")));
    q.close();
    const int alis = ui->depoCombo->findText(WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("alisdepo")));
    ui->depoCombo->setCurrentIndex(alis >= 0 ? alis : 0);
}

void Tstokgircikform::birimgetir()
{
    ui->birimCombo->clear();
    ui->birimCombo->addItem(QStringLiteral("ADET"));
    Dataset& q = islem();
    q.setSql(QStringLiteral("Select *  from birimler where id is not null"));
    q.open();
    ui->birimCombo->addItems(q.columnTexts(QStringLiteral("birimadi")));
    q.close();
    q.setSql({QStringLiteral("Select *  from stokbirimler where id is not null"), QStringLiteral(" and  stokid = :stid"),
              QStringLiteral(" order by id desc")});
    q.param(QStringLiteral("stid")) = secilistok;
    q.open();
    ui->birimCombo->addItems(q.columnTexts(QStringLiteral("birimadi")));
    q.close();
    ui->birimCombo->setCurrentIndex(0);
}

bool Tstokgircikform::miktarKontrol()
{
    const QString miktar = ui->miktarEdit->text().trimmed();
    if (!miktar.isEmpty() && tamSayi(miktar) >= 0)
        return true;
    Dialogs::message(QStringLiteral("Lütfen Stok Hareket Adeti Giriniz"));
    ui->miktarEdit->setText(QStringLiteral("0"));
    hesapla();
    return false;
}

// Base units per one of the chosen unit: the card's own multiplier for it, or 1.
void Tstokgircikform::temelMiktarGetir()
{
    Dataset& q = islem();
    q.setSql({QStringLiteral("Select *  from stokbirimler where id is not null"), QStringLiteral(" and  stokid = :stid"),
              QStringLiteral(" and  birimadi = :bad")});
    q.param(QStringLiteral("stid")) = secilistok;
    q.param(QStringLiteral("bad")) = ui->birimCombo->currentText();
    q.open();
    const qint64 carpan = q.isEmpty() ? 1 : q.field(QStringLiteral("carpan")).asInteger();
    q.close();
    ui->temelMiktarEdit->setText(QString::number(carpan));
}

void Tstokgircikform::miktarEditExit()
{
    miktarKontrol();
    temelMiktarGetir();
    hesapla();
}

void Tstokgircikform::urunFiyatiEditExit()
{
    ui->urunFiyatiEdit->setText(ui->urunFiyatiEdit->text().replace(QLatin1Char('.'), QLatin1Char(',')));
    hesapla();
}

// The price is per base unit.
void Tstokgircikform::hesapla()
{
    const qint64 toplam = tamSayi(ui->miktarEdit->text()) * tamSayi(ui->temelMiktarEdit->text());
    ui->toplamAdetEdit->setText(QString::number(toplam));
    const Amount fiyat = Amount::parseTurkish(ui->urunFiyatiEdit->text().trimmed());
    ui->islemTutariEdit->setText(fiyat.mul(toplam).toTurkish(2).remove(QLatin1Char('.')));
}

void Tstokgircikform::depoEkleButtonClick()
{
    TDepoform form(this);
    Dialogs::execModal(form);
    depogetir();
}

void Tstokgircikform::kaydetButtonClick()
{
    // What is written is what the screen computes from the typed values now, checked before writing.
    if (!miktarKontrol())
        return;
    temelMiktarGetir();
    hesapla();
    const qint64 toplamAdet = tamSayi(ui->toplamAdetEdit->text());

    Dataset& stok = dm->stokquery;
    {
        Transaction t(dm->connection());
        Dataset& q = islem();
        q.setSql({QStringLiteral("insert into stokhareketleri (stok_id, aciklama,  miktar, miktarbirim, temelmiktar,stokadet, "
                                 "urunfiyati,islemtutari,islemturu,tarih,depo,islem"),
                  QStringLiteral(" ) Values(:stok_id, :aciklama, :miktar, :miktarbirim, :temelmiktar, :stokadet, :urunfiyati,"
                                 " :islemtutari, :islemturu, :tarih, :depo, :islem)")});
        q.param(QStringLiteral("stok_id")) = QString::number(secilistok);
        q.param(QStringLiteral("aciklama")) = ui->aciklamaEdit->text();
        q.param(QStringLiteral("miktar")) = sqlSayi(ui->miktarEdit->text());
        q.param(QStringLiteral("miktarbirim")) = ui->birimCombo->currentText();
        q.param(QStringLiteral("temelmiktar")) = sqlSayi(ui->temelMiktarEdit->text());
        q.param(QStringLiteral("stokadet")) = sqlSayi(ui->toplamAdetEdit->text());
        q.param(QStringLiteral("urunfiyati")) = sqlSayi(ui->urunFiyatiEdit->text());
        q.param(QStringLiteral("islemtutari")) = sqlSayi(ui->islemTutariEdit->text());
        q.param(QStringLiteral("islemturu")) = ui->islemTuruCombo->currentText();
        q.param(QStringLiteral("tarih")) = TarihSet(ui->tarihEdit->date());
        q.param(QStringLiteral("depo")) = ui->depoCombo->currentText();
        q.param(QStringLiteral("islem")) = QStringLiteral("MANUEL");
        q.exec();

        // The quantity the card shows; read from the card itself when the list stands elsewhere.
        qint64 adet = 0;
        if (stok.isOpen() && !stok.isEmpty() && stok.value(QStringLiteral("Id")).toString() == QString::number(secilistok)) {
            adet = stok.field(QStringLiteral("adet")).asInteger();
        } else {
            Dataset& k = islem();
            k.setSql(QStringLiteral("select adet from stokkartlar where id=:id"));
            k.param(QStringLiteral("id")) = secilistok;
            k.open();
            adet = k.isEmpty() ? 0 : k.field(QStringLiteral("adet")).asInteger();
            k.close();
        }
        adet += islemtipi == 1 ? toplamAdet : -toplamAdet;
        Dataset& u = islem();
        u.setSql({QStringLiteral(" Update stokkartlar set "), QStringLiteral(" adet=:adet"), QStringLiteral(" Where id=:id")});
        u.param(QStringLiteral("adet")) = QString::number(adet);
        u.param(QStringLiteral("id")) = secilistok;
        u.exec();
        t.commit();
    }
    if (stok.isOpen() && !stok.isEditing())
        stok.refresh();
    Dataset& hareketler = dm->stokhareketquery;
    if (hareketler.isOpen() && !hareketler.isEditing())
        hareketler.refresh();
    accept();
}
