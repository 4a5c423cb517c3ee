#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tcariaraform;
}

// The customer picker "Cari İşlem": filters over `islemquery` and a list of names. The choice goes back
// to the opener, which is created as the picker's parent, by calling its invokable
// `hizlicari(QString id)`: the quick sale `Thizlisatisform` for `cagiran` 1, the rental screen
// `Tkiralamaform` for `cagiran` 2. Any other caller, or an opener not built yet, gets nothing.
class Tcariaraform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cagiran MEMBER cagiran)
public:
    explicit Tcariaraform(QWidget* parent = nullptr);
    ~Tcariaraform() override;

    int cagiran = 0;

    void XiButton1Click();   // "Listele -F2"
    void XiButton2Click();   // "Onayla-F3", also a double click on a row
    void XiButton3Click();   // "Kapat - ESC"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::Tcariaraform> ui;
};
