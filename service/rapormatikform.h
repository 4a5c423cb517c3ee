#pragma once

#include <QDialog>
#include <memory>

class DbError;
class QueryResultModel;
namespace Ui {
class Trapormatikform;
}

// "Tervandel SQL EDİTÖR": free SQL typed by the user runs on the company database exactly as typed
// (this is the one screen where user text is SQL by design); the rows it returns show in a grid with
// all their columns and go to a workbook; statements are kept under a title in `sqller`. The main
// window offers it in the "Ayarlar" area only.
class Trapormatikform : public QDialog {
    Q_OBJECT
public:
    explicit Trapormatikform(QWidget* parent = nullptr);
    ~Trapormatikform() override;

    // --- documented methods and handlers ---
    void FormShow();                  // the saved titles into the title list
    void suiComboBox1Change();        // a title chosen: its statement into the editor
    void calistirButtonClick();       // "Çalıştır"
    void temizleButtonClick();        // "Temizle"
    void excelAktarButtonClick();     // "Excell Aktar"
    void sqlKaydetButtonClick();      // "SQL KAYDET"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString baslikSor();   // the prompt for a title; empty when cancelled
    void totalsAfter(const QString& sql);
    bool acikIslemiGeriAl(const DbError& hata);
    static QString yarimKalanMetin(const QString& metin, int calisan, const DbError& hata, bool geriAlindi);

    std::unique_ptr<Ui::Trapormatikform> ui;
    QueryResultModel* sonuc_;   // the grid's model over `sqlcalistir`, detached while a statement runs
};
