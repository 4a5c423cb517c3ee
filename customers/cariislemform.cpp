#include "customers/cariislemform.h"

#include "app/conversions.h"
#include "app/currentuser.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/recordhelpers.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/transaction.h"
#include "platform/turkishformats.h"
#include "sales/moneyforms.h"

#include "ui_cariislemform.h"

#include <QDateTime>
#include <QFocusEvent>
#include <QShowEvent>

PELMORA_REGISTER_FORM(Tcariislemform);

namespace {
const QString Nakit = QStringLiteral("Nakit");
const QString AcikHesap = QStringLiteral("Açık Hesaptan");
const QString KrediKarti = QStringLiteral("Kredi Kartı");
const QString Havale = QStringLiteral("Havale");
const QString Gelir = QStringLiteral("GELİR");
const QString Gider = QStringLiteral("GİDER");

// How each kind sets the form up.
struct Tur {
    const char* baslik;      // the group caption
    const char* aciklama;    // the initial "Açıklama"
    const char* islem;       // carihareketler.islem
};
const Tur Turler[] = {
    {"Stoksuz Satış İşlemi", "Stoksuz Satış İşlemi", "CARİ İSLEM"},
    {"Cariden Tahsilat İşlemi", "Cariden Tahsilat", "CARİ İSLEM"},
    {"Cariye Ödeme İşlemi", "Cariye Ödeme", "CARİ İSLEM"},
    {"Cariye Taksitli Satış İşlemi", "Cariye Taksitli Satış", "TAKSİT"},
    {"Cariyi Alacaklandırma", "Cari Alacaklandırma", "CARİ İSLEM"},
    {"Cari Taksit Ödeme", "Taksit Tahsilatı", "TAHSİLAT"},
};

// Days between installments: the "3 AYLIK" and "6 AYLIK" entries step 60 and 90 days.
int periyotGun(const QString& periyot)
{
    static const std::pair<const char*, int> gunler[] = {{"7 GÜNLÜK", 7}, {"15 GÜNLÜK", 15}, {"1 AYLIK", 30},
                                                         {"3 AYLIK", 60}, {"6 AYLIK", 90}, {"1 YILLIK", 365}};
    for (const auto& [ad, gun] : gunler)
        if (periyot == QString::fromUtf8(ad))
            return gun;
    return 0;
}

// Unrounded quotients go to the server with every digit the DECIMAL column can round from.
QString bolum(const Amount& pay, qint64 payda)
{
    return QString::number(pay.toDouble() / double(payda), 'f', 10);
}

// Refused at posting: the collection grew past what is left of the plan.
struct LimitAsildi {};

void calistir(const QStringList& sql, const QVariantMap& params)
{
    Dataset& q = dm->islemquery;
    q.close();
    q.clearParams();
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.param(it.key()) = it.value();
    q.exec();
}

Dataset& sorgula(const QStringList& sql, const QVariantMap& params)
{
    Dataset& q = dm->islemquery;
    q.close();
    q.clearParams();
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.param(it.key()) = it.value();
    q.open();
    return q;
}

QVariant tutar(const Amount& a)
{
    return QVariant::fromValue(a);
}
}

struct Tcariislemform::Girdi {
    Amount a;            // "Tutar"
    Amount b;            // "Tahsil Edilen"
    int taksitSayisi = 0;
    int periyot = 0;
    QString odeme;
    QVariant kasaId, bankaId;
};

Tcariislemform::Tcariislemform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tcariislemform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EscOnly);
    for (QLineEdit* e : {ui->tutarEdit, ui->tahsilEdilenEdit, ui->taksitSayisiEdit})
        NumericKeyFilter::install(e);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    ui->taksitPeriyoduCombo->setCurrentText(QStringLiteral("1 AYLIK"));
    ui->tutarEdit->installEventFilter(this);

    connect(ui->odemeSekliCombo, &QComboBox::activated, this, guarded([this] { odemeSekliComboChange(); }));
    connect(ui->onaylaButton, &QAbstractButton::clicked, this, guarded([this] { onaylaButtonClick(); }));
    connect(ui->vazgecButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->kasaEkleButton, &QAbstractButton::clicked, this, guarded([this] { kasaEkleButtonClick(); }));
    connect(ui->bankaEkleButton, &QAbstractButton::clicked, this, guarded([this] { bankaEkleButtonClick(); }));
}

Tcariislemform::~Tcariislemform() = default;

void Tcariislemform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tcariislemform::FormShow()
{
    ui->tarihEdit->setDate(QDate::currentDate());
    ui->vadeTarihiEdit->setDate(QDate::currentDate());

    Dataset& cari = dm->cariquery;
    cari.close();
    cari.clearParams();
    cari.setSql({QStringLiteral(" select * from cari where id is not null "), QStringLiteral(" and id= :cari")});
    cari.param(QStringLiteral("cari")) = cariid;
    cari.open();

    if (islemtipi >= 1 && islemtipi <= 6) {
        const Tur& tur = Turler[islemtipi - 1];
        ui->islemGroup->setTitle(QString::fromUtf8(tur.baslik));
        ui->aciklamaEdit->setText(QString::fromUtf8(tur.aciklama));
    }
    const bool tahsil = islemtipi == 1 || islemtipi == 4;
    ui->tahsilEdilenLabel->setVisible(tahsil);
    ui->tahsilEdilenEdit->setVisible(tahsil);
    const bool taksitli = islemtipi == 4;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->taksitSayisiLabel, ui->taksitSayisiEdit,
                                                      ui->taksitPeriyoduLabel, ui->taksitPeriyoduCombo})
        w->setVisible(taksitli);

    if (islemtipi == 6) {
        Dataset& q = sorgula({QStringLiteral("select * from taksithareketler where id is not null "),
                              QStringLiteral(" and id = :id")},
                             {{QStringLiteral("id"), taksithareketid}});
        taksitBulundu = !q.isEmpty();
        if (taksitBulundu) {
            ui->tutarEdit->setText(MoneyForms::plainText(q.field(QStringLiteral("tutar")).asAmount()));
            const QVariant plan = q.value(QStringLiteral("taksitid"));
            Dataset& kalan = sorgula({QStringLiteral(" Select count(*) as kalan, sum(tutar) as katutar from taksithareketler where id is not null "),
                                      QStringLiteral(" and odendi=0  and taksitid=:tid")},
                                     {{QStringLiteral("tid"), plan}});
            kalantaksit = kalan.field(QStringLiteral("katutar")).asAmount();
        }
        q.close();
    }

    ui->odemeSekliCombo->setCurrentText(AcikHesap);
    odemeSekliComboChange();
}

void Tcariislemform::listeDoldur(QComboBox* liste, const QString& tablo, const QString& alan)
{
    Dataset& q = sorgula({QStringLiteral("Select *  from ") + tablo + QStringLiteral(" where id is not null"),
                          QStringLiteral(" order by id asc")},
                         {});
    liste->clear();
    liste->addItems(q.columnTexts(alan));
    q.close();
    liste->setCurrentIndex(liste->count() > 0 ? 0 : -1);
}

void Tcariislemform::odemeSekliComboChange()
{
    const QString odeme = ui->odemeSekliCombo->currentText();
    if (odeme == AcikHesap) {
        ui->tahsilEdilenEdit->setText(QStringLiteral("0"));
        ui->tahsilEdilenEdit->setEnabled(false);
        ui->kasaGroup->hide();
        ui->bankaGroup->hide();
    } else {
        ui->tahsilEdilenEdit->setEnabled(true);
    }
    if (odeme == Nakit) {
        ui->kasaGroup->show();
        ui->bankaGroup->hide();
        listeDoldur(ui->kasaCombo, QStringLiteral("kasalar"), QStringLiteral("kasaadi"));
    } else if (odeme == Havale || odeme == KrediKarti) {
        ui->bankaGroup->show();
        ui->kasaGroup->hide();
        listeDoldur(ui->bankaCombo, QStringLiteral("bankalar"), QStringLiteral("bankaadi"));
    } else if (odeme != AcikHesap) {   // "Çek", "Senet"
        ui->kasaGroup->hide();
        ui->bankaGroup->hide();
    }
}

// The lists are not filled again here: a box or bank added there is listed once the payment kind is
// chosen again.
void Tcariislemform::kasaEkleButtonClick()
{
    MoneyForms::openForm(QStringLiteral("Tkasaform"), this);
}

void Tcariislemform::bankaEkleButtonClick()
{
    MoneyForms::openForm(QStringLiteral("Tbankalarform"), this);
}

QString Tcariislemform::limitMesaji() const
{
    return QStringLiteral("Kalan Taksit Tutarından Fazla Ödeme Alamazsınız. Alabileceğiniz Max. Tutar : ")
        + MoneyForms::plainText(kalantaksit) + QStringLiteral(" dir.");
}

void Tcariislemform::tutarEditExit()
{
    if (islemtipi != 6 || !taksitBulundu)
        return;
    const auto a = MoneyForms::readAmount(ui->tutarEdit->text());
    if (a && *a > kalantaksit) {
        Dialogs::message(limitMesaji());
        ui->tutarEdit->setFocus();
    }
}

bool Tcariislemform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->tutarEdit && event->type() == QEvent::FocusOut && isVisible()) {
        // Leaving the box for another control, not the window going away or a list opening.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            runGuarded([this] { tutarEditExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Everything the posting needs, read and checked before anything is written.
bool Tcariislemform::girdileriOku(Girdi& g)
{
    if (islemtipi < 1 || islemtipi > 6) {
        Dialogs::error(QStringLiteral("Geçersiz işlem türü: %1").arg(islemtipi));
        return false;
    }
    const auto a = MoneyForms::readAmount(ui->tutarEdit->text());
    if (!a) {
        Dialogs::error(MoneyForms::badAmountMessage(QStringLiteral("Tutar")));
        ui->tutarEdit->setFocus();
        return false;
    }
    g.a = *a;
    if (islemtipi == 1 || islemtipi == 4) {
        const auto b = MoneyForms::readAmount(ui->tahsilEdilenEdit->text());
        if (!b) {
            Dialogs::error(MoneyForms::badAmountMessage(QStringLiteral("Tahsil Edilen")));
            ui->tahsilEdilenEdit->setFocus();
            return false;
        }
        g.b = *b;
    }
    if (islemtipi == 4) {
        bool sayi = false;
        g.taksitSayisi = ui->taksitSayisiEdit->text().trimmed().toInt(&sayi);
        if (!sayi || g.taksitSayisi < 1) {
            Dialogs::error(QStringLiteral("\"Taksit Sayısı\" en az 1 olan bir tam sayı olmalıdır."));
            ui->taksitSayisiEdit->setFocus();
            return false;
        }
        g.periyot = periyotGun(ui->taksitPeriyoduCombo->currentText());
        if (g.periyot == 0) {
            Dialogs::error(QStringLiteral("Lütfen \"Taksit Periyodu\" seçiniz."));
            return false;
        }
    }
    if (islemtipi == 6 && taksitBulundu && g.a > kalantaksit) {
        Dialogs::message(limitMesaji());
        ui->tutarEdit->setFocus();
        return false;
    }

    g.odeme = ui->odemeSekliCombo->currentText();
    if (g.odeme == Nakit) {
        Dataset& q = sorgula({QStringLiteral(" select * from kasalar where id is not null "), QStringLiteral(" and kasaadi= :kasa")},
                             {{QStringLiteral("kasa"), ui->kasaCombo->currentText()}});
        if (q.isEmpty()) {
            q.close();
            Dialogs::message(QStringLiteral("Lütfen Kasa Kaydı Yapınız"));
            return false;
        }
        g.kasaId = q.value(QStringLiteral("id"));
        q.close();
    } else if (g.odeme == Havale || g.odeme == KrediKarti) {
        Dataset& q = sorgula({QStringLiteral(" select * from bankalar where id is not null "), QStringLiteral(" and bankaadi= :banka")},
                             {{QStringLiteral("banka"), ui->bankaCombo->currentText()}});
        if (q.isEmpty()) {
            q.close();
            Dialogs::message(QStringLiteral("Lütfen Banka Kaydı Yapınız"));
            return false;
        }
        g.bankaId = q.value(QStringLiteral("id"));
        q.close();
    }
    return true;
}

void Tcariislemform::onaylaButtonClick()
{
    if (islendi)
        return;
    Girdi g;
    if (!girdileriOku(g))
        return;
    try {
        Transaction t(dm->connection());
        islemyap(g);
        t.commit();
    } catch (const LimitAsildi&) {
        Dialogs::message(limitMesaji());
        ui->tutarEdit->setFocus();
        return;
    } catch (const DbError& e) {
        // The transaction is rolled back by now: nothing of the posting stays.
        Dialogs::error(e.text());
        Dialogs::message(QStringLiteral("İşleminiz yapılırken hata ile karşılaşıldı."));
        return;
    } catch (const std::exception& e) {
        Dialogs::error(QString::fromUtf8(e.what()));
        Dialogs::message(QStringLiteral("İşleminiz yapılırken hata ile karşılaşıldı."));
        return;
    }
    islendi = true;
    accept();
}

// The posting, statement by statement in the documented order, inside the caller's transaction.
void Tcariislemform::islemyap(const Girdi& g)
{
    const Tur& tur = Turler[islemtipi - 1];
    Amount borc, alacak, toplam, kasaTutari;
    QString yon = Gelir;
    switch (islemtipi) {
    case 1: borc = g.a; alacak = g.b; toplam = g.a - g.b; kasaTutari = g.b; break;
    case 2: alacak = g.a; toplam = g.a; kasaTutari = g.a; break;
    case 3: borc = g.a; toplam = g.a; kasaTutari = g.a; yon = Gider; break;
    case 4: borc = g.a; alacak = g.b; toplam = g.a; kasaTutari = g.b; break;
    case 5: alacak = g.a; toplam = g.a; yon = Gider; break;
    case 6: alacak = g.a; toplam = g.a; kasaTutari = g.a; break;
    }
    RecordHelpers kayit(*dm);
    const QDateTime simdi = QDateTime::currentDateTime();
    const QString bugun = TarihSet(simdi.date());
    const QString saat = TurkishFormat::longTime(simdi.time());
    const QString tarih = TarihSet(ui->tarihEdit->date());

    // Kind 6 takes no more than the plan still has open, read again under lock.
    QVariant taksit;   // the installment's row while it exists
    if (islemtipi == 6) {
        Dataset& q = sorgula({QStringLiteral("select * from taksithareketler where id is not null "),
                              QStringLiteral(" and id = :id for update")},
                             {{QStringLiteral("id"), taksithareketid}});
        if (!q.isEmpty()) {
            taksit = q.value(QStringLiteral("taksitid"));
            Dataset& kalan = sorgula({QStringLiteral(" Select sum(tutar) as katutar from taksithareketler where id is not null "),
                                      QStringLiteral(" and odendi=0  and taksitid=:tid for update")},
                                     {{QStringLiteral("tid"), taksit}});
            const Amount acik = kalan.field(QStringLiteral("katutar")).asAmount();
            if (g.a > acik) {
                kalantaksit = acik;
                throw LimitAsildi{};
            }
        }
    }

    // The movement.
    calistir({QStringLiteral("insert into carihareketler(islem,cari,aciklama,tarih,vadetarihi,sonislemtarihi,odemesekli,evrakno,borc,alacak,toplam ) "),
              QStringLiteral("values(:islem,:cari,:aciklama,:tarih,:vadetarihi,:sonislemtarihi,:odemesekli,:evrakno,:borc,:alacak,:toplam)")},
             {{QStringLiteral("islem"), QString::fromUtf8(tur.islem)},
              {QStringLiteral("cari"), cariid},
              {QStringLiteral("aciklama"), ui->aciklamaEdit->text()},
              {QStringLiteral("tarih"), tarih},
              {QStringLiteral("vadetarihi"), TarihSet(ui->vadeTarihiEdit->date())},
              {QStringLiteral("sonislemtarihi"), bugun + QLatin1Char(' ') + saat},
              {QStringLiteral("odemesekli"), g.odeme},
              {QStringLiteral("evrakno"), QStringLiteral("-")},
              {QStringLiteral("borc"), tutar(borc)},
              {QStringLiteral("alacak"), tutar(alacak)},
              {QStringLiteral("toplam"), tutar(toplam)}});
    const qint64 hareketId = kayit.sonkayitid(dm->islemquery);

    // The customer's newest installment-sale movement: for kind 4 the one just written.
    Dataset& taksitHareketi = sorgula({QStringLiteral("select * from carihareketler where id is not null "),
                                       QStringLiteral(" and cari = :ch"), QStringLiteral(" and islem =:islem"),
                                       QStringLiteral(" order by id desc")},
                                      {{QStringLiteral("ch"), cariid}, {QStringLiteral("islem"), QStringLiteral("TAKSİT")}});
    const qint64 taksitHareketId = taksitHareketi.isEmpty() ? 0 : taksitHareketi.field(QStringLiteral("id")).asInteger();

    // Kind 6: the installment is paid; a shortfall or an excess is spread over the plan's open ones.
    if (islemtipi == 6 && !taksit.isNull()) {
        Dataset& q = sorgula({QStringLiteral("select * from taksithareketler where id is not null "), QStringLiteral(" and id = :id")},
                             {{QStringLiteral("id"), taksithareketid}});
        const Amount taksitTutari = q.field(QStringLiteral("tutar")).asAmount();
        if (g.a == taksitTutari) {
            calistir({QStringLiteral("update taksithareketler set odendi=1 where id=:id")}, {{QStringLiteral("id"), taksithareketid}});
        } else {
            const Amount fark = taksitTutari - g.a;
            calistir({QStringLiteral("update taksithareketler set tutar=:tutar, odendi=1 where id=:id")},
                     {{QStringLiteral("tutar"), tutar(g.a)}, {QStringLiteral("id"), taksithareketid}});
            Dataset& kalan = sorgula({QStringLiteral(" Select count(*) as kalan, sum(tutar) as katutar from taksithareketler where id is not null "),
                                      QStringLiteral(" and odendi=0  and taksitid=:tid")},
                                     {{QStringLiteral("tid"), taksit}});
            const qint64 n = kalan.field(QStringLiteral("kalan")).asInteger();
            const Amount s = kalan.field(QStringLiteral("katutar")).asAmount();
            if (n > 0)
                calistir({QStringLiteral(" update taksithareketler set tutar=:tutar where id is not null "),
                          QStringLiteral(" and odendi=0  and taksitid=:tid")},
                         {{QStringLiteral("tutar"), bolum(s + fark, n)}, {QStringLiteral("tid"), taksit}});
        }
    }

    // Kind 4: the plan and its installments, the first one period after "Tarih".
    if (islemtipi == 4) {
        calistir({QStringLiteral("insert into taksitler (cari,carihareketid,islemtarihi,toplamborc,taksittutari,pesinat,taksitsayisi,tahsilat,kalan) "),
                  QStringLiteral(" values(:cari,:carihareketid,:islemtarihi,:toplamborc,:taksittutari,:pesinat,:taksitsayisi,:tahsilat,:kalan)")},
                 {{QStringLiteral("cari"), cariid},
                  {QStringLiteral("carihareketid"), taksitHareketId},
                  {QStringLiteral("islemtarihi"), tarih},
                  {QStringLiteral("toplamborc"), tutar(g.a)},
                  {QStringLiteral("taksittutari"), tutar(g.a - g.b)},
                  {QStringLiteral("pesinat"), tutar(g.b)},
                  {QStringLiteral("taksitsayisi"), ui->taksitSayisiEdit->text().trimmed()},
                  {QStringLiteral("tahsilat"), 0},
                  {QStringLiteral("kalan"), tutar(g.a)}});
        Dataset& plan = sorgula({QStringLiteral(" select * from taksitler where id is not null"), QStringLiteral(" and cari=:cari"),
                                 QStringLiteral(" order by id desc")},
                                {{QStringLiteral("cari"), cariid}});
        const qint64 planId = plan.field(QStringLiteral("id")).asInteger();
        const QString taksitTutari = bolum(g.a - g.b, g.taksitSayisi);
        for (int k = 1; k <= g.taksitSayisi; ++k)
            calistir({QStringLiteral("insert into taksithareketler (taksitid,tarih, aciklama, tutar, odendi) "),
                      QStringLiteral(" values(:taksitid,:tarih,:aciklama,:tutar,0)")},
                     {{QStringLiteral("taksitid"), planId},
                      {QStringLiteral("tarih"), TarihSet(ui->tarihEdit->date().addDays(qint64(k) * g.periyot))},
                      {QStringLiteral("aciklama"), QString::number(k) + QStringLiteral(". Taksit")},
                      {QStringLiteral("tutar"), taksitTutari}});
    }

    const QString adSoyad = dm->cariquery.value(QStringLiteral("cari_adi")).toString() + QLatin1Char(' ')
        + dm->cariquery.value(QStringLiteral("cari_soyadi")).toString();

    // The cash row, when cash changes hands.
    qint64 kasaSatiri = 0;
    if (g.odeme == Nakit && !kasaTutari.isZero()) {
        calistir({QStringLiteral("insert into kasa (kasa,aciklama,tutar,tarih,ggtur,evrakno,"),
                  QStringLiteral("islem) Values(:kasa,:aciklama,:tutar,:tarih,:ggtur,:evrakno,:islem)")},
                 {{QStringLiteral("kasa"), g.kasaId},
                  {QStringLiteral("aciklama"), adSoyad + QLatin1Char(' ') + g.odeme + QStringLiteral(" Hareket")},
                  {QStringLiteral("tutar"), tutar(kasaTutari)},
                  {QStringLiteral("tarih"), bugun},
                  {QStringLiteral("ggtur"), QStringLiteral("Satış")},
                  {QStringLiteral("evrakno"), QString::number(hareketId)},
                  {QStringLiteral("islem"), yon}});
        kasaSatiri = kayit.sonkayitid(dm->islemquery);
    }

    // The bank row carries the full amount, also when only part of it was collected.
    qint64 bankaSatiri = 0;
    const bool banka = g.odeme == Havale || g.odeme == KrediKarti;
    if (banka) {
        const Amount bankaBorc = yon == Gelir ? g.a : Amount();
        const Amount bankaAlacak = yon == Gider ? g.a : Amount();
        calistir({QStringLiteral("insert into bankahareketleri (bankaid,aciklama,borc,alacak,toplam,islemtarihi,islemsaati,ggtur,"),
                  QStringLiteral("evrakno, islemturu) Values(:bankaid,:aciklama,:borc,:alacak,:toplam,:islemtarihi,:islemsaati,:ggtur,:evrakno,:islemturu)")},
                 {{QStringLiteral("bankaid"), g.bankaId},
                  {QStringLiteral("aciklama"), adSoyad + QLatin1Char(' ') + g.odeme + QStringLiteral(" Ödemesi")},
                  {QStringLiteral("borc"), tutar(bankaBorc)},
                  {QStringLiteral("alacak"), tutar(bankaAlacak)},
                  {QStringLiteral("toplam"), tutar(bankaBorc - bankaAlacak)},
                  {QStringLiteral("islemtarihi"), bugun},
                  // The time of day as a date-and-time text on the zero date.
                  {QStringLiteral("islemsaati"), QStringLiteral("30.12.1899 ") + saat},
                  {QStringLiteral("ggtur"), QStringLiteral("Satış")},
                  {QStringLiteral("evrakno"), QString::number(hareketId)},
                  {QStringLiteral("islemturu"), yon}});
        bankaSatiri = kayit.sonkayitid(dm->islemquery);
    }

    // The stamp and the link; a cash payment that moved nothing links 0.
    Dataset& hareketler = sorgula({QStringLiteral(" Select * from carihareketler where id is not null "),
                                   QStringLiteral(" and cari=:cid"), QStringLiteral(" order by id desc")},
                                  {{QStringLiteral("cid"), cariid}});
    if (!hareketler.isEmpty()) {
        const QString tablo = QStringLiteral("carihareketler");
        kayit.kayitimzala(currentUserId(), tablo, QStringLiteral("Kayit"), hareketId);
        if (banka)
            kayit.kasabankabagla(bankaSatiri, tablo, QStringLiteral("Banka"), hareketId);
        else if (g.odeme == Nakit)
            kayit.kasabankabagla(kasaSatiri, tablo, QStringLiteral("Kasa"), hareketId);
    }

    kayit.yuruyenbakiye(cariid);
}
