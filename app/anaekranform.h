#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tanaekranform;
}

// The main window. The login creates it, sets `kullaniciid` and shows it modally; the program lives
// inside that modal run, and closing the window ends the program.
class Tanaekranform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int kullaniciid MEMBER kullaniciid)
public:
    explicit Tanaekranform(QWidget* parent = nullptr);
    ~Tanaekranform() override;

    int kullaniciid = 0;   // id in kullanicilar of the logged-in user

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::Tanaekranform> ui;
};
