// The main window's service page: one quick search over customers, service jobs or stock cards, the
// lists' colours and double-clicks, and the quick customer pop-up for a customer search that finds nobody.
#include "app/servicepage.h"

#include "app/conversions.h"
#include "app/currentuser.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/datagrid.h"
#include "platform/datasetmodel.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/likepattern.h"
#include "platform/turkishformats.h"
#include "postings/statements.h"

#include "ui_anaekranform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

namespace {
// The values are used as the kind combo's indexes (0 customers, 1 service jobs, 2 stock cards), so
// the combo's item order must follow this enum.
enum Tur { Musteri, TeknikServis, StokKarti };

// Any role other than the background gives an empty QVariant, which leaves the model's own value
// for that role.
QVariant zemin(int role, const QColor& renk)
{
    return role == Qt::BackgroundRole ? QVariant(renk) : QVariant();
}

// All three grids show the one shared query, so a hook may ask for a column the open query lacks.
// That gives an empty string, not an error: "cihazdurumu" while stock cards are listed reads as
// "".
QString alan(const Dataset& q, int row, const QString& ad)
{
    const int i = q.fieldIndex(ad);
    return i < 0 ? QString() : q.valueAt(row, i).toString();
}
}

ServicePage::ServicePage(QWidget* parent) : QWidget(parent) {}

// The grids must exist before renkleriKur and baglantilariKur, which use their pointers. The
// closing hizliSorguTurChange sets the filter combos' visibility from the kind combo's starting
// index.
void ServicePage::setUp(Ui::Tanaekranform& ui)
{
    hizliSorguTurCombo = ui.hizliSorguTurCombo;
    yanMenu = ui.hizliMenu;
    auto* duzen = ui.teknikServisPageLayout;
    duzen->removeWidget(hizliSorguTurCombo);
    duzen->removeItem(ui.teknikServisSpacer);
    delete ui.teknikServisSpacer;
    // The spacer is deleted here, so the ui struct must not keep a pointer to it.
    ui.teknikServisSpacer = nullptr;

    auto* baslik = new QLabel(QStringLiteral("HIZLI SORGULAMA"), this);
    suiEdit4 = new QLineEdit(this);
    suiEdit4->setObjectName(QStringLiteral("suiEdit4"));
    servisDurumCombo = new QComboBox(this);
    servisDurumCombo->setObjectName(QStringLiteral("servisDurumCombo"));
    // Item 0 is only a heading: hizliAra treats index 0 as no filter and binds any other item's
    // text as the filter. Those texts must therefore match the values stored in teknikservis.
    servisDurumCombo->addItems({QStringLiteral("SERVİS DURUMU"), QStringLiteral("AÇIK"), QStringLiteral("KAPALI")});
    cihazDurumCombo = new QComboBox(this);
    cihazDurumCombo->setObjectName(QStringLiteral("cihazDurumCombo"));
    cihazDurumCombo->addItems({QStringLiteral("CİHAZ DURUMU"), QStringLiteral("İşleme Alındı"), QStringLiteral("Dış Servis"),
                               QStringLiteral("Malzeme Bekleniyor"), QStringLiteral("Garantiye Gönderildi"),
                               QStringLiteral("Servis İşlemi Bitti"), QStringLiteral("Müşteriden Yanıt Bekleniyor"),
                               QStringLiteral("Müşteriye Ulaşılamadı"), QStringLiteral("Geri İade Edildi"),
                               QStringLiteral("Müşteriye Teslim Edildi")});
    hizliSorgulaButton = new QPushButton(QStringLiteral("Sorgula"), this);
    hizliSorgulaButton->setObjectName(QStringLiteral("hizliSorgulaButton"));

    auto* satir = new QHBoxLayout;
    satir->addWidget(baslik);
    satir->addWidget(suiEdit4, 1);
    satir->addWidget(hizliSorguTurCombo);
    satir->addWidget(servisDurumCombo);
    satir->addWidget(cihazDurumCombo);
    satir->addWidget(hizliSorgulaButton);
    duzen->addLayout(satir);

    // Every grid binds the same dataset, read-only and by whole rows, and only one is visible at a
    // time. Each column text is the field, the title and a third part, which here holds a value
    // map, a date pattern or a number pattern.
    const auto liste = [&](const char* ad, const QStringList& sutunlar) {
        auto* g = new DataGrid(this);
        g->setObjectName(QLatin1String(ad));
        g->bind(&dm->hizliislemquery, sutunlar);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        duzen->addWidget(g, 1);
        return g;
    };
    hizliCariGrid = liste("hizliCariGrid", {QStringLiteral("cari_kodu|Cari Kodu|"), QStringLiteral("cari_adi|Cari Adı|"),
                                            QStringLiteral("cari_soyadi|Cari Soyadı|"), QStringLiteral("grup|Grup|"),
                                            QStringLiteral("firma_adi|Firma Adı|"), QStringLiteral("durum|Cari Durum|0=PASİF;1=AKTİF")});
    // Ten columns share the window's width: the titles of short values take two lines.
    hizliServisGrid = liste("hizliServisGrid",
                            {QStringLiteral("cihazkodu|Cihaz\nKodu|"), QStringLiteral("cari_adi|Cari Adı|"),
                             QStringLiteral("cari_soyadi|Soyadı|"), QStringLiteral("cihazserino|Cihaz\nSeri No|"),
                             QStringLiteral("cihazadi|Cihaz Adı|"), QStringLiteral("barkodno|Barkod\nNo|"),
                             QStringLiteral("cihazdurumu|Cihaz\nDurumu|"), QStringLiteral("teslimtarihi|Giriş Tarihi|dd.MM.yyyy"),
                             QStringLiteral("sonlandirmatarihi|Teslim Tarihi|dd.MM.yyyy"), QStringLiteral("islemdurumu|Servis\nDurumu|")});
    hizliStokGrid = liste("hizliStokGrid",
                          {QStringLiteral("stok_kodu|Stok Kodu|"), QStringLiteral("barkodno|Barkod Kodu|"),
                           QStringLiteral("stok_adi|Stok Adı|"), QStringLiteral("grubu|Grubu|"), QStringLiteral("birim|Birimi|"),
                           QStringLiteral("satisfiyati|Satiş Fiyatı|#,##0.00"), QStringLiteral("kdvorani|Kdv Oranı|"),
                           QStringLiteral("grnt_sur|Garanti Süresi|"), QStringLiteral("adet|Stok Adeti|#,##0.###")});
    // The customer grid is shown first, before any search has filled the query.
    hizliListeGoster(hizliCariGrid);
    renkleriKur();
    baglantilariKur(*ui.anasayfalar);
    hizliSorguTurChange();
}

// Colours by the row's states; the selection is drawn over them as usual.
void ServicePage::renkleriKur()
{
    // The hooks keep the dataset's address, not its rows, so each call reads the current row of
    // whatever query is open now.
    const Dataset* q = &dm->hizliislemquery;
    hizliServisGrid->datasetModel()->setCellHook([q](const QModelIndex& i, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return {};
        // The device state is checked first and wins over the service state. A KAPALI job whose
        // device is "Servis İşlemi Bitti" is green, not red; any other service state keeps the
        // default background.
        if (alan(*q, i.row(), QStringLiteral("cihazdurumu")) == QStringLiteral("Servis İşlemi Bitti"))
            return zemin(role, QColor(0, 128, 0));   // the grid's green, as the balance panel
        const QString durum = alan(*q, i.row(), QStringLiteral("islemdurumu"));
        if (durum == QLatin1String("KAPALI"))
            return zemin(role, Qt::red);
        if (durum == QStringLiteral("AÇIK"))
            return zemin(role, Qt::white);
        if (durum == QStringLiteral("DIŞ SERVİS"))
            return zemin(role, Qt::yellow);
        return {};
    });
    hizliStokGrid->datasetModel()->setCellHook([q](const QModelIndex& i, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return {};
        // A quantity keeps its decimals: 0,5 is below 5, not nothing.
        const Amount adet = Amount::tryParseSql(alan(*q, i.row(), QStringLiteral("adet"))).value_or(Amount());
        // Five whole units, counted in the Amount's smallest units.
        const Amount bes = Amount::fromUnits(5 * Amount::Scale);
        if (adet.isZero())
            return zemin(role, Qt::red);
        if (adet < bes)
            return zemin(role, Qt::yellow);
        if (adet > bes)
            return zemin(role, Qt::white);
        return {};
    });
}

void ServicePage::baglantilariKur(QTabWidget& sayfalar)
{
    connect(hizliSorguTurCombo, &QComboBox::currentIndexChanged, this, guarded([this] { hizliSorguTurChange(); }));
    connect(hizliSorgulaButton, &QPushButton::clicked, this, guarded([this] { hizlisorgula(); }));
    // editingFinished fires on Enter and on focus loss. Enter keeps the focus, so it searches even
    // in an unchanged box. Typing and then clicking "Sorgula" moves the focus to the button, so
    // only the button's click searches. hizliAra clears the modified flag, so a later focus loss
    // asks nothing.
    connect(suiEdit4, &QLineEdit::editingFinished, this, guarded([this] {
                // Leaving the box for "Sorgula" searches once, by the button (one question, not two); leaving a
                // box nobody typed in (the window losing the focus) asks nothing.
                if ((suiEdit4->isModified() || suiEdit4->hasFocus()) && QApplication::focusWidget() != hizliSorgulaButton)
                    hizlisorgula();
            }));
    // Coming to this page switches the kind to service jobs. If the index changes, the combo's
    // signal also shows the state filters.
    connect(&sayfalar, &QTabWidget::currentChanged, this, guarded([this, &sayfalar] {
                // The side bar's filters and totals are the balance page's; the job list's ten columns
                // take its room here, so a device name shows whole beside long codes and serials.
                yanMenu->setVisible(sayfalar.currentWidget() != this);
                if (sayfalar.currentWidget() == this)
                    hizliSorguTurCombo->setCurrentIndex(TeknikServis);
            }));
    // Each grid passes its own kind, not the combo's current one. A list still opens the right
    // form after the combo was changed without a new search.
    for (auto [grid, tur] : {std::pair{hizliCariGrid, int(Musteri)}, std::pair{hizliServisGrid, int(TeknikServis)},
                             std::pair{hizliStokGrid, int(StokKarti)}})
        connect(grid, &QAbstractItemView::doubleClicked, this,
                guarded([this, tur](const QModelIndex& i) { hizliListeAc(i.row(), tur); }));
}

// Only a service-job search reads the two state combos, so they are hidden for the other kinds.
void ServicePage::hizliSorguTurChange()
{
    const bool servis = hizliSorguTurCombo->currentIndex() == TeknikServis;
    servisDurumCombo->setVisible(servis);
    cihazDurumCombo->setVisible(servis);
}

// Exactly the given grid stays visible; a widget that is none of the three hides all of them.
void ServicePage::hizliListeGoster(QWidget* liste)
{
    for (QWidget* g : {static_cast<QWidget*>(hizliCariGrid), static_cast<QWidget*>(hizliServisGrid),
                       static_cast<QWidget*>(hizliStokGrid)})
        g->setVisible(g == liste);
}

void ServicePage::hizlisorgula()
{
    hizliAra();
}

void ServicePage::musteriSorgula()
{
    // The kind is set before hizliAra, which reads it from the combo; the change also hides the
    // state filters.
    hizliSorguTurCombo->setCurrentIndex(Musteri);
    hizliAra();
}

void ServicePage::hizliAra()
{
    // Clearing the flag pairs with the editingFinished check, so this search is not repeated when
    // the box loses the focus.
    suiEdit4->setModified(false);
    const QString T = suiEdit4->text();
    const QString L = harfcevir(T, 0), U = harfcevir(T, 1);
    Dataset& q = dm->hizliislemquery;
    // Closing and clearing first means a state filter bound by an earlier service search does not
    // stay on the next query.
    q.close();
    q.clearParams();
    // Every typed text is bound; the lower- and upper-case variants find "ŞAHİN" from "şahin".
    const auto desen = [&q](const QString& ad, const QString& metin) { q.param(ad) = LikePattern::contains(metin); };
    desen(QStringLiteral("t"), T);
    desen(QStringLiteral("l"), L);
    desen(QStringLiteral("u"), U);
    const int tur = hizliSorguTurCombo->currentIndex();
    if (tur == Musteri) {
        // Deleted customers are listed too; an empty text lists everyone.
        q.setSql({QStringLiteral("Select *  from cari where id is not null"), QStringLiteral("  and (cari_kodu like :t"),
                  QStringLiteral("  or cari_adi like :t or cari_adi like :l or cari_adi like :u"),
                  QStringLiteral("  or cari_soyadi like :t or cari_soyadi like :l or cari_soyadi like :u)"),
                  QStringLiteral(" Order by id desc")});
        q.open();
        // With rows, the customer grid is shown. With none, a new customer is offered, and the
        // grid that was showing stays with the reopened, empty query.
        if (!q.isEmpty()) {
            hizliListeGoster(hizliCariGrid);
            return;
        }
        if (Dialogs::question(QStringLiteral("Yeni Müşteri Kaydı Yapmak İster Misiniz?"), QStringLiteral("Yeni Müşteri"))
            == QMessageBox::Yes)
            hizliCariAc();
        return;
    }
    if (tur == TeknikServis) {
        // The job's own columns and only the customer's names, so that "id" is the job's id.
        QStringList sql{QStringLiteral("Select t.*, c.cari_kodu, c.cari_adi, c.cari_soyadi  from teknikservis t  INNER JOIN cari "
                                       "as c ON t.ckodu = c.Id where t.id is not null")};
        // An empty text adds no text condition, so every job is listed, narrowed only by the state
        // combos.
        if (!T.isEmpty())
            sql << QStringLiteral("  and (t.cihazkodu like :t  or t.cihazadi like :t  or t.barkodno like :t"
                                  "  or t.serviskodu like :t  or t.sikayet like :t  or t.yapilacakislemler like :t"
                                  "  or c.cari_adi like :t or c.cari_adi like :l or c.cari_adi like :u"
                                  "  or c.cari_soyadi like :t or c.cari_soyadi like :l or c.cari_soyadi like :u"
                                  " or t.cihazserino like :t or t.cihazserino like :l or t.cihazserino like :u)");
        // The combo's text is bound through LikePattern::contains, so the stored state only has to
        // contain it.
        if (cihazDurumCombo->currentIndex() > 0) {
            sql << QStringLiteral("  and t.cihazdurumu like :cihazdurumu");
            desen(QStringLiteral("cihazdurumu"), cihazDurumCombo->currentText());
        }
        if (servisDurumCombo->currentIndex() > 0) {
            sql << QStringLiteral("  and t.islemdurumu like :islemdurumu");
            desen(QStringLiteral("islemdurumu"), servisDurumCombo->currentText());
        }
        sql << QStringLiteral(" Order by t.id desc");
        q.setSql(sql);
    } else {
        // Stock cards are searched by the typed text only (:t), with no lower- or upper-case
        // variants.
        q.setSql({QStringLiteral("Select *  from stokkartlar where id is not null"),
                  QStringLiteral("  and (barkodno like :t  or stok_kodu like :t  or stok_adi like :t  or grubu like :t)"),
                  QStringLiteral(" Order by id desc")});
    }
    // An empty result shows a message and leaves the visible grid as it was.
    q.open();
    if (q.isEmpty()) {
        Dialogs::message(QStringLiteral("Sorgulama sonucu boş döndü"));
        return;
    }
    hizliListeGoster(tur == TeknikServis ? static_cast<QWidget*>(hizliServisGrid) : hizliStokGrid);
}

// Creates the form of that class over the window, presets its fields and shows it (FormRegistry::open).
void ServicePage::formac(const QString& sinif, const QVariantMap& alanlar)
{
    // The window, not this page, is the parent, so the form opens over the whole main window.
    FormRegistry::instance().open(sinif, window(), alanlar);
}

void ServicePage::hizliListeAc(int row, int tur)
{
    const Dataset& q = dm->hizliislemquery;
    // A row outside the open query is ignored: the query may have been reopened after the index
    // was taken.
    if (row < 0 || row >= q.recordCount())
        return;
    // A missing or non-numeric id reads as 0.
    const int id = alan(q, row, QStringLiteral("id")).toInt();
    if (tur == Musteri) {
        formac(QStringLiteral("Tcarikartform"), {{QStringLiteral("cariid"), id}});
    } else if (tur == TeknikServis) {
        // The job's customer by id, preset explicitly: the form never stands on customer 0 for a closing.
        const int cari = alan(q, row, QStringLiteral("ckodu")).toInt();
        // A ckodu that is missing, non-numeric or 0 converts to 0 and stops here.
        if (cari <= 0) {
            Dialogs::message(QStringLiteral("Bu servis kaydının carisi bulunamadı."));
            return;
        }
        formac(QStringLiteral("Ttservisform"), {{QStringLiteral("ckodu"), cari}, {QStringLiteral("servisid"), id}});
    } else {
        formac(QStringLiteral("Tstokekranform"), {{QStringLiteral("stokid"), id}});
    }
}

// Short numbers are padded on the right with '4' to six characters, and long ones cut to their
// first six. For example, 42 gives "424444" and 1234567 gives "123456".
QString ServicePage::hizliCariKodParcasi(quint32 sayi)
{
    QString s = QString::number(sayi);
    if (s.size() < 6)
        s += QString(6 - s.size(), QLatin1Char('4'));
    return s.left(6);
}

QString ServicePage::carikodolustur()
{
    const Statements st(dm->connection());
    for (;;) {
        // bounded excludes its bound, so the draw is 0 to 999999998; a zero is drawn again.
        const quint32 sayi = QRandomGenerator::global()->bounded(999999999u);
        if (sayi == 0)
            continue;
        // For example, 87654321 gives "2424876543".
        const QString kod = QStringLiteral("2424") + hizliCariKodParcasi(sayi);
        // The loop repeats until no customer has that code, with no limit on tries.
        if (!st.first({QStringLiteral("Select *  from cari where Id is not null"), QStringLiteral(" and  cari_kodu = :kod")},
                      {{QStringLiteral("kod"), kod}}))
            return kod;
    }
}

void ServicePage::hizliCariAc()
{
    // The code is drawn once, before the dialog opens: the label shows it and the save inserts it.
    const QString kod = carikodolustur();
    // The dialog lives on the stack and execModal blocks until it closes, so the save lambda's
    // references to its widgets and to kod stay valid.
    QDialog panel(window());
    panel.setObjectName(QStringLiteral("hizliCariPanel"));
    panel.setWindowTitle(QStringLiteral("Yeni Müşteri"));
    panel.resize(600, 300);
    auto* form = new QFormLayout(&panel);
    const auto kutu = [&](const char* ad, const QString& etiket) {
        auto* e = new QLineEdit(&panel);
        e->setObjectName(QLatin1String(ad));
        form->addRow(etiket, e);
        return e;
    };
    QLineEdit* adi = kutu("hcAdiEdit", QStringLiteral("Adı"));
    QLineEdit* soyadi = kutu("hcSoyadiEdit", QStringLiteral("Soyadı"));
    QLineEdit* gsm = kutu("hcGsmEdit", QStringLiteral("Gsm Numarası"));
    // Ten digits, with '_' for a blank. The save removes the blanks, so a half-typed number is
    // stored shorter.
    gsm->setInputMask(QStringLiteral("9999999999;_"));
    QLineEdit* sehir = kutu("hcSehirEdit", QStringLiteral("Şehir"));
    QLineEdit* ilce = kutu("hcIlceEdit", QStringLiteral("İlçe"));
    auto* kodLabel = new QLabel(kod, &panel);
    kodLabel->setObjectName(QStringLiteral("hcKodLabel"));
    form->addRow(QStringLiteral("Cari Kodu"), kodLabel);
    auto* secimler = new QHBoxLayout;
    const auto secim = [&](const char* ad, const QString& metin) {
        auto* c = new QCheckBox(metin, &panel);
        c->setObjectName(QLatin1String(ad));
        secimler->addWidget(c);
        return c;
    };
    QCheckBox* sms = secim("hcSmsCheck", QStringLiteral("SMS "));
    QCheckBox* mail = secim("hcMailCheck", QStringLiteral("MAİL"));
    QCheckBox* telefon = secim("hcTelefonCheck", QStringLiteral("TELEFON"));
    form->addRow(secimler);
    auto* kaydet = new QPushButton(QStringLiteral("KAYDET"), &panel);
    kaydet->setObjectName(QStringLiteral("hcKaydetButton"));
    auto* vazgec = new QPushButton(QStringLiteral("VAZGEÇ"), &panel);
    vazgec->setObjectName(QStringLiteral("hcVazgecButton"));
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addWidget(kaydet);
    dugmeler->addWidget(vazgec);
    form->addRow(dugmeler);

    connect(vazgec, &QPushButton::clicked, &panel, &QDialog::reject);
    connect(kaydet, &QPushButton::clicked, &panel, guarded([&] {
                const QString ad = adi->text().trimmed(), soyad = soyadi->text().trimmed();
                // Only the name and surname are required; the GSM number, city and district may be
                // left empty.
                if (ad.isEmpty() || soyad.isEmpty()) {
                    Dialogs::message(QStringLiteral("Lütfen Tüm Alanları Doldurunuz"));
                    return;
                }
                // The company name is the name and surname joined by a space: "Ali" and "Kaya"
                // give "Ali Kaya".
                const QString firma = ad + QLatin1Char(' ') + soyad;
                const QSqlDatabase db = dm->connection();
                ColumnLimits::checkText(db, QStringLiteral("cari"), QStringLiteral("cari_adi"), ad, QStringLiteral("Adı"));
                ColumnLimits::checkText(db, QStringLiteral("cari"), QStringLiteral("cari_soyadi"), soyad, QStringLiteral("Soyadı"));
                ColumnLimits::checkText(db, QStringLiteral("cari"), QStringLiteral("il"), sehir->text(), QStringLiteral("Şehir"));
                ColumnLimits::checkText(db, QStringLiteral("cari"), QStringLiteral("ilce"), ilce->text(), QStringLiteral("İlçe"));
                // The contact choices are stored as the texts "1" and "0".
                const auto bayrak = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
                // durum is stored as '1', which the customer grid's map shows as AKTİF. The date
                // is stored as short-date text, and the saving user's id goes with it.
                Statements(db).exec(
                    {QStringLiteral("insert into cari (cari_kodu,grup,cari_adi,cari_soyadi,firma_adi,gsm,"),
                     QStringLiteral(" il, ilce , durum, smsbilgi, emailbilgi, telefonbilgi, kayittarihi,kaydeden) Values("
                                    ":kod,:grup,:adi,:soyadi,:firma,:gsm,:il,:ilce,'1',:sms,:mail,:tel,:tarih,:kaydeden)")},
                    {{QStringLiteral("kod"), kod},
                     {QStringLiteral("grup"), QStringLiteral("MÜŞTERİ")},
                     {QStringLiteral("adi"), ad},
                     {QStringLiteral("soyadi"), soyad},
                     {QStringLiteral("firma"), firma},
                     {QStringLiteral("gsm"), gsm->text().remove(QLatin1Char('_')).trimmed()},
                     {QStringLiteral("il"), sehir->text()},
                     {QStringLiteral("ilce"), ilce->text()},
                     {QStringLiteral("sms"), bayrak(sms)},
                     {QStringLiteral("mail"), bayrak(mail)},
                     {QStringLiteral("tel"), bayrak(telefon)},
                     {QStringLiteral("tarih"), TurkishFormat::shortDate(QDate::currentDate())},
                     {QStringLiteral("kaydeden"), currentUserId()}});
                Dialogs::message(QStringLiteral("İşlem Başarı İle Gerçekleşmiştir"));
                // The dialog is accepted only after the insert and the message, so VAZGEÇ or
                // closing the window saves nothing.
                panel.accept();
            }));
    Dialogs::execModal(panel);
}
