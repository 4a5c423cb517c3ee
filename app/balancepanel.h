#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QAction;
class ReportComponent;

namespace Ui {
class Tanaekranform;
}

// The main window's page "Müşteri Bakiye": the customer list behind "SORGULA (F2)" with its filters, the
// selected customer's movements, follow-ups and installments, the balances and the list's menus. The
// window's layout places this page; its filters, query button and balance groups stand in the window's
// left bar ("Sorgulama"), and setUp takes them over with the page's own controls.
class BalancePanel : public QWidget {
    Q_OBJECT
public:
    explicit BalancePanel(QWidget* parent = nullptr);

    // Binds the grids, colours them, fills the filters' fixed items and builds the list's menus.
    // `report` prints the list ("Raporla").
    void setUp(Ui::Tanaekranform& ui, ReportComponent& report);

    void AdvGlassButton1Click();   // "SORGULA (F2)": the list afresh from the filters
    void cariharekethesapla();     // the selected customer's balance and the totals of every movement
    void grupgetir();              // "GRUBU" from carigruplar
    void rootgetir();              // "ROOT": an empty item, then rootgruplar
    void cariListeDataChange();    // moving in the list
    void cariListeSort(int column);
    QString bakiyeSorgusuMetni() const;   // the last list statement with its values, for the memo
    void sqlMemoGosterGizle();     // Ctrl+Y: the memo with the statement, shown or hidden
    QVariantMap secilicari() const;   // cariid of the list's row, when there is one

private:
    void formac(const QString& sinif, const QVariantMap& alanlar = {}, const std::function<void(QWidget&)>& hazirla = {});
    void renkleriKur();
    void menuleriKur();
    void baglantilariKur();
    void cariHareketSayfasi(QWidget& kart);
    void cariListeDblClick();    // the card on its movements page
    void seciliCariyeSms();      // "Seçili Cariye Sms Gönder"
    void borcBilgilendirmesi();  // "Borç Bilgilendirmesi Yap"
    void onlineOdemeAl();        // "Online Ödeme Al"

    Ui::Tanaekranform* ui = nullptr;
    ReportComponent* rapor = nullptr;
    QList<QAction*> cariMenuGirisleri;   // the eleven entries, in the menu's order
    QAction* onlineOdemeAction = nullptr;
    QAction* faturayiGosterAction = nullptr;
    QAction* taksitleriGosterAction = nullptr;
    QStringList bakiyeSorgusu;     // the last list statement without its ordering
    QVariantMap bakiyeDegerleri;   // its bound values
    QString bakiyeSiralama;        // the ordering of the last sort
    bool bakiyeAzalan = true;      // so the first sort of a column is ascending
};
