#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class Amount;
class ApplicationTab;
class CustomerFilesTab;
class CustomerMovementsTab;
class CustomerOutputs;
class FollowUpTab;
class HealthTab;
class QDate;
class QLineEdit;
class Record;
namespace Ui {
class Tcarikartform;
}

// "CARİ KART": the customer list of `cariquery` with its filters, and the current customer on the
// information page in plain controls, created, edited and soft-deleted through bound statements. The
// card creates its tabs and outputs over its controls and tells them when their page comes to the front
// and which customer they serve: the movement tab with the balance group, the follow-up, files, health
// and application tabs, and the printed reports, the Excel export and the SMS.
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

    CustomerMovementsTab& movementsTab() { return *movements_; }   // the movement tab with the balance group

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool kaydet();   // "Kaydet (F2)"; true when a statement was written
    QVariantMap kartdegerleri(const QDate& dogum, const Amount& iskonto) const;   // column → value; no date: Null
    std::optional<QDate> dogumtarihi() const;   // the birth-date box; an invalid QDate when empty
    QList<QPair<QString, QWidget*>> yaziKutulari() const;   // the boxes written to text columns of cari
    void yenicari(const QVariantMap& degerler);
    void cariguncelle(const QVariantMap& degerler);
    QString secilicari() const;   // id of the customer shown, empty when none
    void bilgiyukle(const Record& satir);
    // A stored telephone or mobile number into its box: by its ten digits when it has them; a number the
    // box of ten digits cannot hold whole is shown as stored, without the box's mask, so a save keeps it.
    void telefonkutusu(QLineEdit* kutu, const QString& sutun, const QString& numara);
    void kayitdugmeleri(bool duzenleniyor);
    void sayfagoster(QWidget* sayfa, bool gorunur);
    void sayfaonegetir(QWidget* sayfa);
    bool optik() const;
    bool saglikmodulu() const;
    QList<QLineEdit*> bilgikutulari() const;   // the plain edit boxes of the information page
    QList<QLineEdit*> sorgukutulari() const;
    QVariant hareketcarisi() const;   // the customer of the tabs: the listed one, else `cariid`; Null when none
    void sayfagosterildi(QWidget* sayfa);   // a page came to the front by the user's hand

    std::unique_ptr<Ui::Tcarikartform> ui;
    CustomerMovementsTab* movements_ = nullptr;
    FollowUpTab* followUps_ = nullptr;
    CustomerFilesTab* files_ = nullptr;
    HealthTab* health_ = nullptr;
    ApplicationTab* application_ = nullptr;
    CustomerOutputs* outputs_ = nullptr;
    QString duzenlenen;           // id of the customer in edit mode, kept while the list may be closed
    bool siralamaazalan = false;  // the grid's sort direction, flipped by every sort
    bool programla = false;       // set while the card itself changes pages or controls
    bool denetleniyor = false;    // set while a box-leaving check shows its message
    QString telefonmaskesi;       // the telephone and mobile boxes' mask of ten digits, from the layout
};
