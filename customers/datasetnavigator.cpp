/*
 * Keeps eight record buttons in step with one dataset. press() runs the dataset operation behind a
 * button, and update() re-enables the buttons from the dataset's open, editing, empty and end
 * states.
 */
#include "customers/datasetnavigator.h"

#include "platform/dataset.h"

#include <QAbstractButton>

DatasetNavigator::DatasetNavigator(Dataset& dataset, const QList<QAbstractButton*>& buttons, QObject* parent)
    : QObject(parent), dataset_(dataset), buttons_(buttons)
{
    // update() indexes the list by Button, so it must hold one button per enum value, in enum
    // order.
    Q_ASSERT(buttons_.size() == ButtonCount);
    for (auto signal : {&Dataset::stateChanged, &Dataset::rowsReset, &Dataset::afterScroll})
        connect(&dataset_, signal, this, &DatasetNavigator::update);
    update();
}

void DatasetNavigator::press(Button button)
{
    switch (button) {
    case Prior: dataset_.prior(); break;
    case Next: dataset_.next(); break;
    case Insert: dataset_.insert(); break;
    case Delete: dataset_.remove(); break;
    case Edit: dataset_.edit(); break;
    case Post: dataset_.post(); break;
    case Cancel: dataset_.cancel(); break;
    case Refresh: dataset_.refresh(); break;
    case ButtonCount: break;
    }
    // press refreshes the buttons itself, as well as through the dataset's signals.
    update();
}

void DatasetNavigator::update()
{
    const bool open = dataset_.isOpen();
    const bool editing = dataset_.isEditing();
    const bool browsing = open && !editing;
    const bool hasRow = browsing && !dataset_.isEmpty();
    // Prior needs a row and not bof, Next a row and not eof; Insert and Refresh need an open list
    // not being edited; Delete and Edit need a row; Post and Cancel need an edit in progress.
    const bool enabled[ButtonCount] = {
        hasRow && !dataset_.bof(), hasRow && !dataset_.eof(), browsing, hasRow, hasRow, editing, editing, browsing};
    for (int i = 0; i < ButtonCount; ++i)
        buttons_.at(i)->setEnabled(enabled[i]);
}
