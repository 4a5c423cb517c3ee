#pragma once

#include <QObject>

class Dataset;
class QAbstractButton;

// The record navigator of the small editors: previous, next, insert, delete, edit, post, cancel and
// refresh over one dataset, each button enabled only when the dataset's state allows it. The editors
// connect their buttons' clicks through guarded(...) to press().
class DatasetNavigator : public QObject {
    Q_OBJECT
public:
    enum Button { Prior, Next, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    DatasetNavigator(Dataset& dataset, const QList<QAbstractButton*>& buttons, QObject* parent);

    void press(Button button);
    void update();   // enables the buttons for the dataset's state

private:
    Dataset& dataset_;
    QList<QAbstractButton*> buttons_;   // in the order of Button
};
