#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
namespace Ui {
class Tyedeklemeform;
}

// "Yedek Merkezi": backs the company database up by hand into the chosen folder, keeps the schedule of
// the automatic backup, and restores a chosen backup file. The settings are the workstation's.
class Tyedeklemeform : public QDialog {
    Q_OBJECT
public:
    explicit Tyedeklemeform(QWidget* parent = nullptr);
    ~Tyedeklemeform() override;

    void FormShow();
    void yuklemeSecButtonClick();   // "YÜKLEME SEÇ"
    void yedekleButtonClick();      // "YEDEKLE"
    void geriYukleButtonClick();    // "GERİ YÜKLE"
    void secenekClick(QCheckBox* kutu);   // "Otomatik Yedekleme", "Web Yedekleme"

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tyedeklemeform> ui;
};
