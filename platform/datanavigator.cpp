/*
 * Builds the navigator's row of buttons, sends each click through press to the bound dataset, and
 * keeps every button's enabled state matched to that dataset. Each click passes through guarded,
 * so an error thrown by the dataset ends the press before the buttons are updated and pressed is
 * emitted. updateButtons runs after each dataset signal connected in setDataset, after
 * setStrictEditing, useButtons and each completed press. Slots of buttons_ left null are skipped
 * everywhere, and every per-button array is indexed in Button enum order.
 */
#include "platform/datanavigator.h"

#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
// Looks is indexed by Button, so its entries must keep the enum's order.
struct ButtonLook {
    const char* name;
    const char* text;
};
// Object names as the component's own buttons are called.
constexpr ButtonLook Looks[DataNavigator::ButtonCount] = {
    {"nbFirst", "|◀"}, {"nbPrior", "◀"},  {"nbNext", "▶"}, {"nbLast", "▶|"}, {"nbInsert", "+"},
    {"nbDelete", "−"}, {"nbEdit", "▲"}, {"nbPost", "✔"}, {"nbCancel", "✘"}, {"nbRefresh", "↻"},
};
}

DataNavigator::DataNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Looks[i].name));
        b->setText(QString::fromUtf8(Looks[i].text));
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);   // the focused editor keeps its pending text
        layout->addWidget(b);
        buttons_[size_t(i)] = b;
        connectButton(b, Button(i));
    }
    // The trailing stretch packs the buttons against the left edge instead of spreading them over
    // the width.
    layout->addStretch();
    updateButtons();
}

void DataNavigator::connectButton(QAbstractButton* b, Button which)
{
    connect(b, &QAbstractButton::clicked, this, guarded([this, which] { press(which); }));
}

void DataNavigator::setStrictEditing(bool on)
{
    strictEditing_ = on;
    updateButtons();
}

void DataNavigator::useButtons(const QList<std::pair<Button, QAbstractButton*>>& buttons)
{
    // The own buttons are deleted and their slots nulled first, so any Button missing from the
    // given list stays null and is skipped from then on.
    for (QAbstractButton*& b : buttons_) {
        delete b;
        b = nullptr;
    }
    hide();
    for (const auto& [which, b] : buttons) {
        buttons_[size_t(which)] = b;
        connectButton(b, which);
    }
    updateButtons();
}

QToolButton* DataNavigator::button(Button b) const
{
    return qobject_cast<QToolButton*>(buttons_[size_t(b)]);
}

void DataNavigator::setDataset(Dataset* dataset)
{
    // Dropping every connection from the old dataset to this navigator keeps its signals from
    // updating the buttons after the switch.
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    if (dataset_) {
        connect(dataset_, &Dataset::stateChanged, this, &DataNavigator::updateButtons);
        connect(dataset_, &Dataset::afterScroll, this, &DataNavigator::updateButtons);
        connect(dataset_, &Dataset::rowsReset, this, &DataNavigator::updateButtons);
        connect(dataset_, &Dataset::rowInserted, this, &DataNavigator::updateButtons);
        connect(dataset_, &Dataset::rowRemoved, this, &DataNavigator::updateButtons);
    }
    updateButtons();
}

void DataNavigator::setVisibleButtons(const QList<Button>& buttons)
{
    for (int i = 0; i < ButtonCount; ++i)
        if (buttons_[size_t(i)])
            buttons_[size_t(i)]->setVisible(buttons.contains(Button(i)));
}

void DataNavigator::setHints(const QStringList& hints)
{
    // hints.value(i) yields an empty tooltip where the list is shorter than ButtonCount.
    for (int i = 0; i < ButtonCount; ++i)
        if (buttons_[size_t(i)])
            buttons_[size_t(i)]->setToolTip(hints.value(i));
}

QStringList DataNavigator::hints() const
{
    QStringList h;
    // Absent buttons add an empty string, so the list stays ButtonCount long and in button order
    // for setHints.
    for (const QAbstractButton* b : buttons_)
        h << (b ? b->toolTip() : QString());
    return h;
}

void DataNavigator::postPending()
{
    if (dataset_->isEditing())
        dataset_->post();
}

void DataNavigator::press(Button b)
{
    // Without a dataset or with a closed one the press does nothing, and pressed is not emitted.
    if (!dataset_ || !dataset_->isOpen())
        return;
    Dataset& ds = *dataset_;
    switch (b) {
    case First: postPending(); ds.first(); break;
    case Prior: postPending(); ds.prior(); break;
    case Next: postPending(); ds.next(); break;
    case Last: postPending(); ds.last(); break;
    case Insert: postPending(); ds.insert(); break;
    case Delete:
        // In Insert state remove only cancels the unwritten row, so that case goes ahead even on
        // an empty dataset.
        if (ds.state() != Dataset::State::Insert && ds.isEmpty())
            return;
        if (confirmDelete_
            && Dialogs::question(QStringLiteral("Kayıt silinsin mi?"), QString(), QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        ds.remove();
        break;
    case Edit: ds.edit(); break;
    // Post in browse state is ignored here rather than letting Dataset::post throw.
    case Post: if (ds.isEditing()) ds.post(); break;
    case Cancel: ds.cancel(); break;
    case Refresh: postPending(); ds.refresh(); break;
    }
    // Reached only when the dataset call did not throw, so pressed reports finished work.
    updateButtons();
    emit pressed(b);
}

void DataNavigator::updateButtons()
{
    const bool open = dataset_ && dataset_->isOpen();
    const bool editing = open && dataset_->isEditing();
    const bool browsing = open && !editing;
    const bool rows = open && !dataset_->isEmpty();
    // With recNo() 0 and recordCount() 5 in non-strict mode, atStart is true and atEnd false (0 >=
    // 4 fails), so First and Prior are disabled while Next and Last stay enabled.
    const bool atStart = !rows || (strictEditing_ ? dataset_->bof() : dataset_->recNo() <= 0);
    const bool atEnd = !rows || (strictEditing_ ? dataset_->eof() : dataset_->recNo() >= dataset_->recordCount() - 1);
    const bool moving = strictEditing_ ? browsing : open;   // strict: no leaving a row being edited
    // Lets delete stay enabled on an empty dataset while a new row is being inserted, since delete
    // then cancels it.
    const bool inserting = !strictEditing_ && open && dataset_->state() == Dataset::State::Insert;
    // In strict mode moving is false while editing, so only post and cancel are enabled; edit and
    // refresh always need browse state.
    const bool enabled[ButtonCount] = {
        moving && !atStart,             moving && !atStart, moving && !atEnd, moving && !atEnd,
        moving,                         (moving && rows) || inserting,
        browsing && rows,               editing,            editing,          browsing};
    for (int i = 0; i < ButtonCount; ++i)
        if (buttons_[size_t(i)])
            buttons_[size_t(i)]->setEnabled(enabled[i]);
}
