#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>

class QFrame;
class QLayout;
class QPropertyAnimation;
namespace Ui {
class UpdatePanel;
}

// The main window's "Versiyon Güncelleme" panel: it pops up over the window when the update feed names
// a newer version, and downloads that version's archive into the update folder. Nothing is unpacked
// or run.
class UpdatePanel : public QObject {
    Q_OBJECT
public:
    // Lays the panel out in the window's frame, which leaves the window's layout to float over it.
    UpdatePanel(QFrame* frame, QLayout* windowLayout);
    ~UpdatePanel() override;

    // Shows the update folder as the settings name it (empty when absent) and pops up, centred.
    void goster(const QString& link);
    void vazgecButtonClick();   // "Vazgeç ve Kapat"
    void indirButtonClick();    // "Güncellemeyi İndir"

    // Where the next download goes: the update folder, "pelmora", a random number below 9999, ".rar".
    static QString hedefDosya();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;   // stays centred as the window resizes

private:
    QRect ortadaki() const;

    QFrame* frame_;
    std::unique_ptr<Ui::UpdatePanel> ui;
    QPropertyAnimation* acilis_;
    QString link_;
};
