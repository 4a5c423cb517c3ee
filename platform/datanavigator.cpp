#include "platform/datanavigator.h"

#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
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
        const auto which = Button(i);
        connect(b, &QToolButton::clicked, this, guarded([this, which] { press(which); }));
    }
    layout->addStretch();
    updateButtons();
}

void DataNavigator::setDataset(Dataset* dataset)
{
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
        buttons_[size_t(i)]->setVisible(buttons.contains(Button(i)));
}

void DataNavigator::setHints(const QStringList& hints)
{
    for (int i = 0; i < ButtonCount; ++i)
        buttons_[size_t(i)]->setToolTip(hints.value(i));
}

QStringList DataNavigator::hints() const
{
    QStringList h;
    for (const QToolButton* b : buttons_)
        h << b->toolTip();
    return h;
}

void DataNavigator::postPending()
{
    if (dataset_->isEditing())
        dataset_->post();
}

void DataNavigator::press(Button b)
{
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
        if (ds.state() != Dataset::State::Insert && ds.isEmpty())
            return;
        if (confirmDelete_
            && Dialogs::question(QStringLiteral("Kayıt silinsin mi?"), QString(), QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        ds.remove();
        break;
    case Edit: ds.edit(); break;
    case Post: if (ds.isEditing()) ds.post(); break;
    case Cancel: ds.cancel(); break;
    case Refresh: postPending(); ds.refresh(); break;
    }
    updateButtons();
    emit pressed(b);
}

void DataNavigator::updateButtons()
{
    const bool open = dataset_ && dataset_->isOpen();
    const bool editing = open && dataset_->isEditing();
    const bool browsing = open && !editing;
    const bool rows = open && !dataset_->isEmpty();
    const bool atStart = !rows || dataset_->recNo() <= 0;
    const bool atEnd = !rows || dataset_->recNo() >= dataset_->recordCount() - 1;
    buttons_[First]->setEnabled(open && !atStart);
    buttons_[Prior]->setEnabled(open && !atStart);
    buttons_[Next]->setEnabled(open && !atEnd);
    buttons_[Last]->setEnabled(open && !atEnd);
    buttons_[Insert]->setEnabled(open);
    buttons_[Delete]->setEnabled(rows || (open && dataset_->state() == Dataset::State::Insert));
    buttons_[Edit]->setEnabled(browsing && rows);
    buttons_[Post]->setEnabled(editing);
    buttons_[Cancel]->setEnabled(editing);
    buttons_[Refresh]->setEnabled(browsing);
}
