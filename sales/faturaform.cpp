#include "sales/faturaform.h"

#include "app/amountinput.h"
#include "app/anaekranform.h"
#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/turkishformats.h"
#include "postings/salesdocument.h"

#include "ui_faturaform.h"

#include <QMenu>
#include <QShowEvent>
#include <optional>

PELMORA_REGISTER_FORM(Tfaturaform);

namespace {
// The template previewed on the main window's report component; without a main window nothing is shown.
void onizle(const QString& sablon)
{
    if (anaekranform && anaekranform->frxReport1)
        Reports::raporla(*anaekranform->frxReport1, sablon);
}

// The kinds by the list's `faturatur` and the "Fatura Tür" item index.
const QString Turler[] = {QString(), QStringLiteral("Satış Faturası"), QStringLiteral("Alış Faturası"),
                          QStringLiteral("İrsaliye"), QStringLiteral("Hızlı Satış")};
const QString Irsaliye = QStringLiteral("İrsaliye");

enum Sayfa { ListeSayfasi = 0, DetaySayfasi = 1 };
const int FaturaTuruSutunu = 10;

QVariant deger(const Dataset& q, const char* alan)
{
    return q.value(QString::fromLatin1(alan));
}

// The totals' own failures are not the user's business: the displays show zero instead.
template <typename F>
bool sessizce(F&& is)
{
    try {
        is();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
}

Tfaturaform::Tfaturaform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfaturaform>())
{
    ui->setupUi(this);
    AmountInput::showBookedWhenLeft(ui->toplamEdit);   // the list is filtered by the amount shown
    new FormKeyHandler(this);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    ui->baslangicTarihiEdit->setDate(QDate::currentDate());
    ui->bitisTarihiEdit->setDate(QDate::currentDate());

    const auto tikla = [this](QAbstractButton* button, std::function<void()> is) {
        connect(button, &QAbstractButton::clicked, this, guarded(std::move(is)));
    };
    tikla(ui->listeleButton, [this] { listeleButtonClick(); });
    tikla(ui->silButton, [this] { silButtonClick(); });
    tikla(ui->faturalandirButton, [this] { faturalandirButtonClick(); });
    tikla(ui->yeniSatisButton, [this] { yeniFaturaClick(1); });
    tikla(ui->yeniAlisButton, [this] { yeniFaturaClick(2); });
    tikla(ui->yeniIrsaliyeButton, [this] { yeniFaturaClick(3); });
    tikla(ui->yazdirButton, [this] { yazdirClick(); });
    tikla(ui->listeyiYazdirButton, [this] { listeyiYazdirClick(); });
    connect(ui->kapatButton, &QAbstractButton::clicked, this, &QDialog::close);
    connect(ui->duzeltAction, &QAction::triggered, this, guarded([this] { duzeltClick(); }));
    connect(ui->faturaGrid, &QAbstractItemView::doubleClicked, this,
            guarded([this] { ui->faturaSayfalar->setCurrentIndex(DetaySayfasi); }));
    connect(ui->faturaGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(ui->duzeltAction);
        menu.exec(ui->faturaGrid->viewport()->mapToGlobal(at));
    });
    connect(&dm->faturaquery, &Dataset::afterScroll, this, guarded([this] { faturaSec(); }));
}

Tfaturaform::~Tfaturaform() = default;

void Tfaturaform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tfaturaform::FormShow()
{
    ui->baslangicTarihiEdit->setDate(QDate::currentDate());
    ui->bitisTarihiEdit->setDate(QDate::currentDate());
    faturagetir(false);
    tumfaturalar();
}

bool Tfaturaform::faturagetir(bool filtreli)
{
    // The amount is read before anything runs, so a refused filter leaves the list as it was.
    std::optional<Amount> toplam;
    const QString toplamYazisi = ui->toplamEdit->text().trimmed();
    if (filtreli && !toplamYazisi.isEmpty()) {
        toplam = AmountInput::amountOrRefuse(toplamYazisi, QStringLiteral("TOPLAM"));
        if (!toplam)
            return false;
    }

    // Documents are read in id order from their own table, so the newest-first list needs no sort of
    // every row; only a search by name starts from the customers, of whom it keeps few.
    const QString musteri = filtreli ? ui->musteriEdit->text() : QString();
    Dataset& q = dm->faturaquery;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("select f.*, concat(c.cari_adi,\" \",c.cari_soyadi) as adsoyad from fatura f ")
             + (musteri.isEmpty() ? QStringLiteral("straight_join") : QStringLiteral("inner join"))
             + QStringLiteral(" cari c on f.cari_id=c.id "));
    if (cariid > 0) {
        q.addSql(QStringLiteral(" and f.cari_id= :cid"));
        q.param(QStringLiteral("cid")) = cariid;
    }
    // The preset and the list item each bring their own condition, so two different kinds list nothing.
    for (int k = 1; k <= 4; ++k) {
        if (faturatur != k && ui->faturaTurCombo->currentIndex() != k)
            continue;
        const QString ad = QStringLiteral("fattur%1").arg(k);
        q.addSql(QStringLiteral("  and f.Fatura_Turu= :") + ad);
        q.param(ad) = Turler[k];
    }
    if (faturaid > 0) {
        q.addSql(QStringLiteral("  and f.iD= :fatid"));
        q.param(QStringLiteral("fatid")) = faturaid;
    }
    if (filtreli) {
        if (!musteri.isEmpty()) {
            q.addSql(QStringLiteral(" and (  c.cari_adi like :musteri1 or  c.firma_adi like :musteri2"
                                    " or  c.cari_soyadi like :musteri3)"));
            for (const char* ad : {"musteri1", "musteri2", "musteri3"})
                q.param(QString::fromLatin1(ad)) = QLatin1Char('%') + musteri + QLatin1Char('%');
        }
        const QString odeme = ui->odemeSekliEdit->text();
        if (!odeme.isEmpty()) {
            q.addSql(QStringLiteral(" and  odemesekli like :odeme"));
            q.param(QStringLiteral("odeme")) = QLatin1Char('%') + odeme + QLatin1Char('%');
        }
        // The stored dates are day-first texts: compared as texts, 15.03 of any year would lie between
        // 01.02 and 28.02, so the range compares the dates they stand for.
        if (ui->tarihCheck->isChecked()) {
            q.addSql(QStringLiteral(" and str_to_date(f.faturatarihi, '%d.%m.%Y') between :tarih1 and :tarih2"));
            q.param(QStringLiteral("tarih1")) = ui->baslangicTarihiEdit->date();
            q.param(QStringLiteral("tarih2")) = ui->bitisTarihiEdit->date();
        }
        if (toplam) {
            // The comparison comes from the fixed list only.
            static const QStringList karsilastirmalar{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};
            const QString k = karsilastirmalar.value(ui->karsilastirmaCombo->currentIndex(), QStringLiteral("="));
            q.addSql(QStringLiteral(" and geneltoplam ") + k + QStringLiteral(" :toplam"));
            q.param(QStringLiteral("toplam")) = toplam->toSql();
        }
    }
    q.addSql(QStringLiteral(" and f.kapat=0 "));
    q.addSql(QStringLiteral(" and f.silindi=0 "));
    q.addSql(QStringLiteral(" order by f.id desc"));
    q.open();
    if (q.isEmpty())
        secilifatura();   // no row to scroll to: the selected totals go back to zero
    return true;
}

void Tfaturaform::listeleButtonClick()
{
    if (!faturagetir(true))
        return;
    tumfaturalar();
    ui->faturaGrid->setColumnHidden(FaturaTuruSutunu, true);
}

// The totals of exactly the documents listed, read from the list's own rows.
void Tfaturaform::tumfaturalar()
{
    Amount aratoplam, kdv, genel;
    const bool ok = sessizce([&] {
        const Dataset& q = dm->faturaquery;
        if (!q.isOpen())
            return;
        const int a = q.fieldIndex(QStringLiteral("aratoplam"));
        const int k = q.fieldIndex(QStringLiteral("kdv"));
        const int g = q.fieldIndex(QStringLiteral("geneltoplam"));
        for (int r = 0; r < q.recordCount(); ++r) {
            aratoplam += Amount::fromVariant(q.valueAt(r, a));
            kdv += Amount::fromVariant(q.valueAt(r, k));
            genel += Amount::fromVariant(q.valueAt(r, g));
        }
    });
    if (!ok) {
        for (QLabel* l : {ui->listeAraToplamLabel, ui->listeKdvLabel, ui->listeGenelToplamLabel})
            l->setText(QStringLiteral("0"));
    } else {
        ui->listeAraToplamLabel->setText(TurkishFormat::money(aratoplam));
        ui->listeKdvLabel->setText(TurkishFormat::money(kdv));
        // The documents' own totals: Ara Toplam + Kdv leaves out discounts and withholdings.
        ui->listeGenelToplamLabel->setText(TurkishFormat::money(genel));
    }
    secilifatura();
}

void Tfaturaform::secilifatura()
{
    const Dataset& q = dm->faturaquery;
    Amount aratoplam, kdv, genel;
    const bool ok = sessizce([&] {
        if (!q.isOpen() || q.isEmpty())
            return;
        aratoplam = Amount::fromVariant(deger(q, "aratoplam"));
        kdv = Amount::fromVariant(deger(q, "kdv"));
        genel = Amount::fromVariant(deger(q, "geneltoplam"));
    });
    if (!ok) {
        for (QLabel* l : {ui->seciliAraToplamLabel, ui->seciliKdvLabel, ui->seciliGenelToplamLabel})
            l->setText(QStringLiteral("0 TL"));
        return;
    }
    ui->seciliAraToplamLabel->setText(AmountInput::panelText(aratoplam));
    ui->seciliKdvLabel->setText(AmountInput::panelText(kdv));
    ui->seciliGenelToplamLabel->setText(AmountInput::panelText(genel));
}

void Tfaturaform::faturaSec()
{
    Dataset& q = dm->faturaquery;
    if (!baglantiAcik || !q.isOpen() || q.isEmpty())
        return;
    const QVariant id = deger(q, "Id");
    ui->duzeltAction->setEnabled(deger(q, "kapat").toInt() == 1);

    Dataset& satirlar = dm->faturadetayquery;
    satirlar.reopen(QStringLiteral("select * from faturadetay where fatura_id= :fid"), {{QStringLiteral("fid"), id}});

    matrahlariYaz(id);

    Dataset& cari = dm->cariquery;
    cari.reopen(QStringLiteral("select * from cari where id= :id"), {{QStringLiteral("id"), deger(q, "cari_id")}});

    secilifatura();
}

// The VAT breakdown of the document, rewritten only when its lines carry more than one rate.
void Tfaturaform::matrahlariYaz(const QVariant& faturaId)
{
    SalesDocument::writeVatBreakdown(currentSession(), faturaId.toLongLong(), SalesDocument::BreakdownStyle::Invoice);
}

void Tfaturaform::silButtonClick()
{
    Dataset& q = dm->faturaquery;
    if (!q.isOpen() || q.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen önce silinecek faturayı seçiniz."));
        return;
    }
    if (Dialogs::question(QStringLiteral("Fatura Silme İşlemini Onaylıyor Musunuz ? "), QStringLiteral("Fatura Sil"))
        != QMessageBox::Yes)
        return;
    // The current document only: the question names one document.
    companyStatements().exec({QStringLiteral(" update fatura  set silindi=1"), QStringLiteral(" Where id= :id")},
                             {{QStringLiteral("id"), deger(q, "Id")}});
    Dialogs::message(QStringLiteral("Fatura Başarıyla Silindi."));
    q.refresh();
    tumfaturalar();
}

void Tfaturaform::faturalandirButtonClick()
{
    Dataset& q = dm->faturaquery;
    if (!q.isOpen() || q.isEmpty() || deger(q, "fatura_turu").toString() != Irsaliye) {
        Dialogs::message(QStringLiteral("Bu işlem irsaliye faturası değildir, lütfen irsaliye faturası seçiniz "));
        return;
    }
    try {
        companyStatements().exec({QStringLiteral(" update fatura set fatura_turu= :tur"), QStringLiteral(" where id= :id")},
                                 {{QStringLiteral("tur"), Turler[1]}, {QStringLiteral("id"), deger(q, "Id")}});
    } catch (const DbError&) {
        Dialogs::message(QStringLiteral("Hatalı işlem gerçekleştirdiniz. "));
        return;
    }
    Dialogs::message(QStringLiteral("İrsaliye Başarı ile değiştirilmiştir. Satış faturasına dönüştürüldü. "));
    q.refresh();
    tumfaturalar();
}

// The sales screen reloads the shared datasets: the list stops following them while it is open and is
// built again afterwards, so neither grid shows the screen's rows.
void Tfaturaform::satisEkrani(const QVariantMap& alanlar)
{
    baglantiAcik = false;
    {
        struct Yeniden {
            Tfaturaform& form;
            ~Yeniden() { form.baglantiAcik = true; }
        } yeniden{*this};
        FormRegistry::instance().open(QStringLiteral("Tsatisform"), this, alanlar);
    }
    if (faturagetir(false))
        tumfaturalar();
}

void Tfaturaform::yeniFaturaClick(int tur)
{
    QVariantMap alanlar{{QStringLiteral("faturatur"), tur}};
    if (cariid > 0)
        alanlar.insert(QStringLiteral("cariid"), cariid);
    satisEkrani(alanlar);
}

void Tfaturaform::duzeltClick()
{
    const Dataset& q = dm->faturaquery;
    if (!ui->duzeltAction->isEnabled() || !q.isOpen() || q.isEmpty())
        return;
    QVariantMap alanlar{{QStringLiteral("cariid"), deger(q, "cari_id")}, {QStringLiteral("faturaid"), deger(q, "Id")}};
    const QString tur = deger(q, "fatura_turu").toString();
    for (int k = 1; k <= 3; ++k)
        if (tur == Turler[k])
            alanlar.insert(QStringLiteral("faturatur"), k);
    satisEkrani(alanlar);
}

void Tfaturaform::yazdirClick()
{
    if (dm->faturaquery.isOpen() && !dm->faturaquery.isEmpty()) {
        // Choosing the document rewrote its VAT breakdown after the list was read: print the row as it is now.
        dm->faturaquery.refresh();
        onizle(QStringLiteral("raporlar/fatura.fr3"));
    }
}

void Tfaturaform::listeyiYazdirClick()
{
    if (dm->faturaquery.isOpen() && !dm->faturaquery.isEmpty())
        onizle(QStringLiteral("raporlar/faturalar.fr3"));
}

void Tfaturaform::done(int result)
{
    runGuarded([] {
        for (Dataset* q : {&dm->faturaquery, &dm->cariquery, &dm->islemquery, &dm->faturadetayquery})
            q->close();
    });
    QDialog::done(result);
}
