#pragma once

#include "app/permissions.h"

#include <QDialog>
#include <QList>
#include <memory>

class QTreeWidgetItem;
namespace Ui {
class Tkullaniciform;
}

// "Kullanıcı İşlemleri": adds and edits users of `kullanicilar` and edits each user's permission
// string as a check tree. Permission changes take effect at the user's next login.
class Tkullaniciform : public QDialog {
    Q_OBJECT
public:
    explicit Tkullaniciform(QWidget* parent = nullptr);
    ~Tkullaniciform() override;

    // Handlers, named after their component and event.
    void DBAdvGrid1RowChanged();
    void XiButton1Click();   // "YENİ KULLANICI (F1) "
    void XiButton2Click();   // "KULLANICI DÜZENLE (F3)"
    void XiButton3Click();   // "KAYDET (F2)"
    void XiButton4Click();   // "Kullanıcı Sorgula"
    void XiButton5Click();   // "Yetkileri Kaydet"
    void cxPageControl1Change();

    // Loads the current user's permissions, writing the default string first when it is empty.
    void yetkiyukle();
    // Adds one permission to the tree: its group node the first time the group occurs, then the
    // permission node, ticked when its flag is "1".
    void yazdir(const Permissions::Permission& permission);

    enum Islem { Yok = 0, Yeni = 1, Duzenle = 2 };
    int islem = Yok;   // the pending action

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void bilgileriGoster();
    void duzenlemeAc(bool acik);
    void agaciKur();

    std::unique_ptr<Ui::Tkullaniciform> ui;
    QList<Permissions::Permission> yetkiler;   // the current user's permissions as loaded
};
