#pragma once

#include "tests/support/testdatamodule.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

// One company for a whole test program: a program folder of its own and the data module on a
// database made from the template once (a replay costs about half a second). Cases empty the tables
// they use instead of making a database each.
class CompanyFixture {
public:
    explicit CompanyFixture(const QString& tag);

    bool ok() const { return data_.ok(); }
    const QString& error() const { return data_.error(); }
    TestDb& db() { return data_.db(); }

    // Replaces "pelmora.ini" in the program folder with this text.
    void writeIni(const QString& text);
    // Empties the tables.
    void clear(const QStringList& tables);

    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }
    void exec(const QString& sql, const QVariantMap& params = {}) { db().exec(sql, params); }
    // Inserts one row of these columns and returns its id.
    int insert(const QString& table, const QVariantMap& columns);

private:
    struct Folder {
        Folder();
        QTemporaryDir dir;
    };
    Folder folder_;   // before the data module, so nothing of it sees another program folder
    TestDataModule data_;
};

// Finds a control of the form by its object name; the test fails hard when it is missing.
template <typename T>
T* control(const QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s of type %s", name, T::staticMetaObject.className());
    return w;
}

// Types the text into the widget as key events that carry it, one character each, so Turkish letters
// work (QTest::keyClicks refuses some of them).
void typeText(QWidget* widget, const QString& text);
// Empties a line edit as a user would (select all, delete) and types the text.
void retype(QWidget* lineEdit, const QString& text);
// The texts of the message boxes and questions shown since the last Dialogs::clearShown().
QStringList shownTexts();
