#pragma once

#include "platform/dataset.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

namespace Ui {
class Turunhizmetform;
}

// "Ürün Hizmet Takip Ekranı": the follow-ups that end first, searched by customer and description and
// by a range of end dates, each with the days left and a colour for how near its end is; an end date
// is extended and a follow-up deleted (softly) from the grid's popup menu.
class Turunhizmetform : public QDialog {
    Q_OBJECT
public:
    explicit Turunhizmetform(QWidget* parent = nullptr);
    ~Turunhizmetform() override;

    void FormShow();
    void XiButton1Click();        // "SORGULA"
    void AdvGlowButton1Click();   // "Yazdır"
    void AdvGlowButton2Click();   // "Excel Aktarım"
    void SureyiUzat1Click();      // popup "Süreyi Uzat"
    void UrunHizmetSil1Click();   // popup "Ürün / Hizmet Sil"
    void XiButton2Click();        // panel "Süreyi Uzat"
    void XiButton3Click();        // panel "İptal Et"

    // "Kalan" of an end date shown as a short date: the days left counting today and the end day,
    // 0 once it has passed; nothing when the text is not a date.
    static std::optional<int> kalan(const QString& bitisTarihi, const QDate& bugun = QDate::currentDate());

    struct RowColour {
        QColor zemin;
        QColor yazi;
    };
    // The colours of a row by the whole days between today and its end date, in either direction:
    // 0 red, 1-3 blue, 4-15 green (white text), 16-30 yellow, beyond the menu-bar colour (black text);
    // nothing when the text is not a date.
    static std::optional<RowColour> satirrengi(const QString& bitisTarihi);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void listele();
    void uzatmapaneli(bool goster);
    void calistir(const QString& sql, const QVariant& id, const QVariant& tarih = QVariant());
    bool satirVar() const;

    std::unique_ptr<Ui::Turunhizmetform> ui;
    Dataset::Hook veriModuluKurali;   // uhtakipquery's own before-post rule, given back when the window goes
};
