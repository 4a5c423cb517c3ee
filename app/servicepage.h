#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace Ui {
class Tanaekranform;
}

// The main window's page "Teknik Servis": one quick search over customers, service jobs or stock cards,
// the lists' colours and double-clicks, and the quick customer pop-up for a customer search that finds
// nobody. The window's layout places this page with its kind combo; setUp builds the rest into it.
class ServicePage : public QWidget {
    Q_OBJECT
public:
    explicit ServicePage(QWidget* parent = nullptr);

    void setUp(Ui::Tanaekranform& ui);

    void hizlisorgula();           // the quick search
    void musteriSorgula();         // the quick search over customers, as "Satış Faturası Oluştur (F4)" asks
    void hizliSorguTurChange();    // the state filters only for "TEKNİK SERVİS"
    QString carikodolustur();      // a free quick-customer code: "2424" and six characters
    static QString hizliCariKodParcasi(quint32 sayi);   // the six characters of a drawn number
    void hizliCariAc();            // the quick customer pop-up, with a new code

private:
    void hizliListeGoster(QWidget* liste);
    void hizliAra();   // a customer search that finds nobody offers a new customer
    void hizliListeAc(int row, int tur);   // a double-click on one of the three lists
    void formac(const QString& sinif, const QVariantMap& alanlar);
    void renkleriKur();
    void baglantilariKur(QTabWidget& sayfalar);

    QWidget* yanMenu = nullptr;   // the window's side bar, hidden while this page shows
    QComboBox* hizliSorguTurCombo = nullptr;
    QLineEdit* suiEdit4 = nullptr;
    QComboBox* servisDurumCombo = nullptr;
    QComboBox* cihazDurumCombo = nullptr;
    QPushButton* hizliSorgulaButton = nullptr;
    DataGrid* hizliCariGrid = nullptr;
    DataGrid* hizliServisGrid = nullptr;
    DataGrid* hizliStokGrid = nullptr;
};
