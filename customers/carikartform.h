#pragma once

#include <QDialog>
#include <QString>
#include <QVariantMap>
#include <memory>

class Amount;
class QDate;
class QLineEdit;
namespace Ui {
class Tcarikartform;
}

// "CARİ KART": the customer list of `cariquery` with its filters, and the current customer on the
// information page in plain controls, created, edited and soft-deleted through bound statements.
// The movement tab and the balance group are filled here too; the side tabs live in cardtabs.cpp and
// caridosyalar.cpp, the printed reports, the Excel export and the SMS in cariciktilari.cpp.
class Tcarikartform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cariid MEMBER cariid)
public:
    explicit Tcarikartform(QWidget* parent = nullptr);
    ~Tcarikartform() override;

    int cariid = 0;   // the customer to open, set by the opener; 0 = none

    // Texts of the card's module: they keep their values from one showing to the next.
    static inline QString kartmodu;       // "Yeni Kayıt", "Düzenle", "İptal", "İşlem Bitir", "Kayıt Bitti", "Kaydedildi"
    static inline QString sonsorgu;       // the last list statement, re-run by the column sort
    static inline QVariantMap sonsorguparametreleri;   // its bound values
    static inline QString siralama;       // the ORDER BY of the last sort
    static inline QString dosyaklasoru;   // the customer-files folder
    static inline QString hareketsirasi = QStringLiteral("desc");   // order of the movement list

    // --- the record ---
    void bilgidoldur();         // the current customer into the controls
    void islemyap(int mod);     // 1 new, 2 edit
    void islembitir();          // back to browsing
    void carikodolustur();      // the next free customer code into the code box
    qint64 soncarikod();
    bool carikodkontrol();      // true when the code in the box is taken; a new one is then in the box
    bool zorunlu();             // true when a required box is empty
    bool kartkontrol();         // true when another customer holds the typed card number

    // --- the window ---
    void Grupgetir();
    void rootgetir();

    // --- handlers ---
    void FormShow();
    bool FormClose();   // false when the card stays open (a save the user asked for did not go through)
    void AdvGlowButton1Click();   // "Yeni Kayıt (F1)"
    void AdvGlowButton2Click();   // "Düzenle (F3)"
    void AdvGlowButton3Click();   // "Sil (F4)"
    void AdvGlowButton4Click();   // "Kaydet (F2)"
    void AdvGlowButton5Click();   // "İptal Et (F5)"
    void AdvGlowButton7Click();   // "Kapat (ESC)"
    void AdvGlowButton17Click();  // "Cari Hareketleri (F6)"
    void AdvGlowButton18Click();  // "Satış Yap (F7)"
    void XiButton1Click();        // "Carileri Sorgula"
    void XiButton3Click();        // "Grup Ekle"
    void XiButton4Click();        // "Hızlı Satış Carisi Yap"
    void XiButton5Click();        // "Root Tanımla"
    void suiEdit2Change();
    void suiEdit3Change();
    void suiEdit6Exit();
    void suiEdit14Exit();         // leaving any of the four query boxes
    void suiEdit36Exit();
    void DataSource1DataChange();
    void DBAdvGrid1CanSort(int column);
    void DBAdvGrid1DblClick();
    void DBAdvGrid1ClickCell();
    void AdvOfficePager11Show();

    // --- the movement tab ---
    static inline QString acikfaturaid;   // the customer's open sales invoice, found or created by "Faturalandır"
    void carihareketgetir();     // the list with the date range and the order
    void carisorgu();            // the list with the seven column filters
    void cariharekethesapla();   // the balance group
    void taksitgetir();          // installments of the selected movement
    void hareketislemi(int islemtipi);   // an account operation for the current customer
    void XiButton6Click();       // "Cariye Satış Yap"
    void XiButton9Click();       // "Hareketi Sil"
    void AdvGlowButton19Click(); // "Bakiye Güncelle (F8)"
    void AdvOfficePager12Show();
    void carihareketDataChange();   // row change of the movement list
    void taksitDataChange();        // row change of the installment list
    void Faturalandir1Click();
    void FaturayiGoster1Click();
    void TaksitOde1Click();

    // --- the side tabs (cardtabs.cpp, caridosyalar.cpp) ---
    void uygulamagetir();        // the application list of the current customer
    void hastagetir();           // the health rows of the current customer
    void dosyagetir();           // the file rows of the current customer
    void AdvOfficePage3Show();   // files
    void AdvOfficePage4Show();   // health
    void AdvOfficePage5Show();   // application
    void DataSource7DataChange(const QString& field);   // a field of the application row changed
    void suiListBox1DblClick();  // "EPİLASYON"
    void suiListBox2DblClick();  // "ZAYIFLAMA"
    void XiButton20Click();      // "DOSYA YÜKLE"
    void XiButton22Click();      // "Mail Gönder"

    // --- the outputs (cariciktilari.cpp) ---
    void XiButton15Click();      // "Cari Liste Raporu" of the report group
    void XiButton16Click();      // "Müşteri Listesi"
    void XiButton17Click();      // "Personel Listesi"
    void CariHareketRaporuClick();   // "Cari Hareket Raporu", the report group's and the print menu's
    void TelefonDefteriClick();      // "Telefon Defteri" / "Telefon Defteri Listesi"
    void XiButton13Click();      // "Tahsilat - Ödeme Makbuzu"
    void XiButton14Click();      // "Hareket Raporu Gönder"
    void CariListeRaporu1Click();
    void TahsilatTediyeMakbuzu1Click();
    void Sozlesme1Click();
    void UygulamaTakipFormu1Click();
    void ExceleAktar1Click();
    void CariyeSmsGonder1Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool kaydet();   // "Kaydet (F2)"; true when a statement was written
    QVariantMap kartdegerleri(const QDate& dogum, const Amount& iskonto) const;   // column → value
    QList<QPair<QString, QWidget*>> yaziKutulari() const;   // the boxes written to text columns of cari
    void yenicari(const QVariantMap& degerler);
    void cariguncelle(const QVariantMap& degerler);
    QString secilicari() const;   // id of the customer shown, empty when none
    void bilgiyukle(const QVariantMap& satir);
    void kayitdugmeleri(bool duzenleniyor);
    void sayfagoster(QWidget* sayfa, bool gorunur);
    void sayfaonegetir(QWidget* sayfa);
    bool optik() const;
    bool saglikmodulu() const;
    QList<QLineEdit*> bilgikutulari() const;   // the plain edit boxes of the information page
    QList<QLineEdit*> sorgukutulari() const;
    QList<QLineEdit*> hareketfiltreleri() const;   // the seven boxes above the movement list
    QVariant hareketcarisi() const;                // the customer of the movement tab; Null when none
    // " and  aciklama like :f1" ... for each filled box, with its bound "%text%".
    void hareketfiltresiekle(QStringList& sql, QVariantMap& degerler) const;
    void hareketlerisonrasi();                     // balance group and list again after a posting
    QVariant secilihareket() const;                // id of the selected movement; Null when none
    void yantablarikur();                          // the side tabs' grids, navigators and handlers
    void ciktilarikur();                           // the print menu, the report group, the SMS item
    void cariListesi(const QString& grup);         // "Müşteri Listesi" / "Personel Listesi"
    void raporla(const QString& sablon, const QStringList& konumlu = {});   // preview of raporlar/<sablon>.fr3
    bool raporlanacak(bool dolu);                  // false, with the message, when there is nothing to report
    // The SMS of the card: the customer's consent, the text (typed, or the balance), the question, then
    // the text to the customer's mobile.
    void cariyeSms(bool bakiyeBilgisi);

    std::unique_ptr<Ui::Tcarikartform> ui;
    QString duzenlenen;           // id of the customer in edit mode, kept while the list may be closed
    bool siralamaazalan = false;  // the grid's sort direction, flipped by every sort
    bool programla = false;       // set while the card itself changes pages or controls
    bool denetleniyor = false;    // set while a box-leaving check shows its message
};
