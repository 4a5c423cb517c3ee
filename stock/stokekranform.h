#pragma once

#include "platform/dataset.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Amount;
class Dataset;
class QComboBox;
class QLineEdit;
namespace Ui {
class Tstokekranform;
}

// "Stok Kartı": finds, creates, changes, copies and deletes stock cards (`stokkartlar`), with the pages of
// the current card: its movements, its units with their multipliers and its prices. The list is the data
// module's `stokquery`; its current row is the card shown, and showing a card brings the stored quantity
// back in line with the card's movements.
class Tstokekranform : public QDialog {
    Q_OBJECT
    // For openers that create the form by its class name: the number of a Sayfa.
    Q_PROPERTY(int acilissayfasi READ acilisSayfasiNo WRITE setAcilisSayfasiNo)
    // A card to show alone (the main window's quick search); 0: the usual first cards.
    Q_PROPERTY(int stokid MEMBER stokid)
public:
    explicit Tstokekranform(QWidget* parent = nullptr);
    ~Tstokekranform() override;

    // The page shown first; openers choose it before showing the form (the stock search opens the prices).
    enum class Sayfa { Kart, Hareketler, Birimler, Fiyatlar };
    void acilisSayfasi(Sayfa sayfa) { acilisSayfasi_ = sayfa; }
    int acilisSayfasiNo() const { return int(acilisSayfasi_); }
    void setAcilisSayfasiNo(int sayfa) { acilisSayfasi_ = Sayfa(qBound(0, sayfa, int(Sayfa::Fiyatlar))); }

    // --- documented methods ---
    void FormShow();
    void stokqueryAfterScroll();   // loads the pages of the list's current card
    void kartgoster();             // the current card into the card page's controls
    void istatistikal(const QString& stokid);   // statistics and quantity resync of one stock
    void stokfiyatislem();         // the current card's missing price rows
    void stokkodolustur();         // proposes a free stock code into "Stok Kodu"
    qint64 sonstokkod();           // the number of the highest code with the prefix, or the first number
    void stokkodkontrol();         // leaving "Stok Kodu" while editing: a taken code is replaced
    QString barkodolustur();       // a new EAN-13 barcode that no card carries
    QString toplubarkodolustur() { return barkodolustur(); }
    void grupbirimgetir();         // main groups and units into the card, search and price combos
    void ggrupgetir(QComboBox* hedef, const QString& ustgrupadi);   // the children of a group
    void markagetir();
    void sorgula();                // "Stok Sorgula"

    // --- handlers, named after their controls ---
    void yeniKayitButtonClick();
    void duzenleButtonClick();
    void silButtonClick();
    void kaydetButtonClick();
    void iptalButtonClick();
    void stokKopyalaButtonClick();
    void topluBarkodButtonClick();
    void etiketBasButtonClick();
    void barkodOlusturButtonClick();
    void grupEkleButtonClick();
    void araGrupEkleButtonClick();
    void altGrupEkleButtonClick();
    void markaEkleButtonClick();
    void birimEkleButtonClick();
    void stokGridTitleClick(int column);
    void raporla(const QString& sablon);
    void yeniGirisButtonClick();
    void yeniCikisButtonClick();
    void stokSilButtonClick();
    void anaBirimYapButtonClick();
    void fiyatFiltreComboChange();
    void fiyatTanimGuncelleButtonClick();
    void sayfalarChange();

    // Draws one digit of a new barcode, 0 to 8; tests script it to reach a barcode in use.
    static std::function<int()> rakamUret;

    QString kayitmodu;   // "Yeni Kayıt" or "Düzenle": insert or update on saving
    QStringList anasql;  // the last list or search without ORDER BY and LIMIT, reused by the column sort

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<std::pair<const char*, QWidget*>> kartKutulari() const;   // the card's boxes by column
    void baglantilariKur();
    void islemmodu(bool duzenleniyor);   // editing a card or browsing the list
    void dugmeleriAyarla();
    bool duzenleniyor() const { return duzenleniyor_; }
    void sayfalariGoster(bool goster);
    void kartAlanlariniBosalt();
    void stokMiktariGoster(const Amount& adet);
    void fiyatlariAc();
    void anaBirimDugmesi();
    void listeyiAc(const QStringList& satirlar);
    void gircikAc(int islemtipi);
    int grupid(const QString& grupadi);
    bool kodBosMu();      // the code check: true when "Stok Kodu" may be saved as typed
    void kodAlinmis();    // a taken code: the message, the box emptied and a free code proposed
    QVariant kartId() const;

    std::unique_ptr<Ui::Tstokekranform> ui;
    Dataset kart_{QStringLiteral("stokkart")};   // the card kartgoster shows, on the company connection
    Sayfa acilisSayfasi_ = Sayfa::Kart;
    int stokid = 0;
    bool duzenleniyor_ = false;
    bool azalan_ = false;    // the list's sort direction; the first header click sorts descending
    bool topluIslem_ = false;   // a bulk walk over the list: the pages do not follow each row
    int esitleme_ = 0;       // depth of the quantity resync's own list refresh
};
