#pragma once

#include "platform/inifile.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class AgendaPage;
class BalancePanel;
class Dataset;
class UpdatePanel;
class ReminderAlerts;
class StatisticsPage;
class QAction;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QWebEngineView;
class ReportComponent;
class ServicePage;

namespace Ui {
class Tanaekranform;
}

// The main window. The login creates it, sets `kullaniciid` and shows it modally; the program lives
// inside that modal run. It opens every other screen from its toolbar, menus and function keys, and
// its public members tell the other screens who works, where the settings are and the day's rates.
class Tanaekranform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int kullaniciid MEMBER kullaniciid)
public:
    explicit Tanaekranform(QWidget* parent = nullptr);
    ~Tanaekranform() override;

    // --- read by every other screen ---
    int kullaniciid = 0;         // id in kullanicilar of the logged-in user, set by the login
    QString programversiyon;     // "1.26", set by the start-up
    IniFile ayarini;             // pelmora.ini
    IniFile yetkiini;            // kullanici.ini
    QString dolaralis, dolarsatis, euroalis, eurosatis;   // the day's rates, "0.0" when offline
    // The shared report component with the report datasets the templates name; owned by the window.
    ReportComponent* frxReport1 = nullptr;
    QString yeniversiyon, yenilink;   // the last entry of the update feed; empty when it was not read

    // --- record helpers, by their documented names ---
    qint64 sonkayitid(Dataset& ds);
    void kayitimzala(const QVariant& kullanici, const QString& tablo, const QString& islem, const QVariant& id);
    void kasabankabagla(const QVariant& bagliid, const QString& tablo, const QString& tur, const QVariant& id);
    void yuruyenbakiye(const QVariant& cariid);
    double stokfiyatgetir(const QVariant& stokid, const QString& baslik);
    void formyonlendir(const QString& mod, const QString& cariid);
    int gunfarki(const QString& tarih);
    QString harfcevir(const QString& metin, int mod);
    // Sends an SMS through the workstation's gateway and logs it (Sms::gonder) for the logged-in user;
    // goster 1 shows the outcome, 0 is silent.
    void smsgonder(const QString& numaralar, const QString& metin, int goster);
    QString mailgonder(const QString& konu, const QString& adres, const QString& metin = {}, qint64 cari = 0);   // see ::mailgonder

    // --- start-up sequence ---
    void FormShow();   // runs once, on the first showing
    void fieldekle(const QString& tablo, const QString& tanim);
    void fieldduzenle(const QString& tablo, const QString& alan, const QString& tur);
    void tabloekle(const QString& tablo);
    void semaguncelle();   // the whole upgrade list, in order
    void klasorolustur(const QString& klasor);
    bool internetvarmi();
    void versiyonkontrol();
    void kural();
    void dovizyaz();
    void yedekkontrol();
    void yetkiyukle();
    void bakiyegorunurlugu();

    // --- places the later screens fill; the start-up and the keys already call them ---
    void hatirlatmakontrol();
    void yedekal();
    void AdvGlassButton1Click();   // "SORGULA (F2)", which other screens press after a change
    void guncellemepaneli();       // "Programı Güncelle"

    // --- frame ---
    void suiComboBox7Change();     // applies and remembers the chosen style
    void Timer3Timer();            // the clock
    void FormClose();              // the exit question
    bool fonksiyontusu(int key);   // F1..F12; false when the key did nothing
    void hizlisatisClick();        // "Hızlı Satış (F12)"
    void satisfaturasiClick();     // "Satış Faturası Oluştur (F4)"
    void efaturaportali();         // "E-Fatura Portalı"

    // The balance panel, the service page, the alert pass and the statistics and agenda pages, each in a
    // class of its own.
    BalancePanel* bakiyePaneli() const;
    ServicePage* servisSayfasi() const;
    ReminderAlerts* hatirlatma() const { return hatirlatma_; }
    StatisticsPage* istatistikler() const { return istatistik_; }
    AgendaPage* ajanda() const { return ajanda_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Hazirla = std::function<void(QWidget&)>;
    void formac(const QString& sinif, const QVariantMap& alanlar = {}, const Hazirla& hazirla = {});
    void raporduzenle(const QString& sablon);
    void menuleriKur();
    void baglantilariKur();
    void stiluygula(int index);
    bool alanacik(const QToolButton* alan, const QAction* giris = nullptr) const;
    QString programayari(const QString& anahtar) const;   // "Program" key with its documented fallback
    void kullanicisatiri();   // usertable stands on the logged-in user
    void calistir(const QString& sql);

    std::unique_ptr<Ui::Tanaekranform> ui;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;   // the portal page's browser, made when first asked for
    UpdatePanel* guncelleme_ = nullptr;   // made at the first "Programı Güncelle"
    ReminderAlerts* hatirlatma_ = nullptr;
    StatisticsPage* istatistik_ = nullptr;
    AgendaPage* ajanda_ = nullptr;
    bool gosterildi_ = false;
};

// The one main window while the program runs (`anaekranform`); nullptr before the login and after.
extern Tanaekranform* anaekranform;
