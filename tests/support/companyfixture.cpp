/*
 * Test helpers for one company. The fixture points the program folder at a temporary directory
 * before its data module starts. It then writes the ini file, empties tables and inserts rows on
 * that module's database. The free functions drive widgets with synthetic key events and read back
 * the texts that the dialog layer recorded.
 */
#include "tests/support/companyfixture.h"

#include "platform/dialogs.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

CompanyFixture::Folder::Folder()
{
    ProgramFolder::setForTests(dir.path());
}

CompanyFixture::CompanyFixture(const QString& tag) : data_(tag) {}

void CompanyFixture::writeIni(const QString& text)
{
    QFile f(ProgramFolder::file(QStringLiteral("pelmora.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write pelmora.ini");
    f.write(text.toUtf8());
}

void CompanyFixture::clear(const QStringList& tables)
{
    for (const QString& t : tables)
        db().exec(QStringLiteral("delete from ") + t);
}

int CompanyFixture::insert(const QString& table, const QVariantMap& columns)
{
    QStringList names, holders;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        // Each column is bound to a placeholder of its own name. The map iterates keys in sorted
        // order, so {name, code} gives "(code,name) values (:code,:name)".
        holders << QLatin1Char(':') + it.key();
    }
    db().exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QLatin1Char(',')), holders.join(QLatin1Char(','))),
              columns);
    return db().scalar(QStringLiteral("select max(id) from ") + table).toInt();
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as text: the widget inserts the event's text, so letters
        // without a Qt key code still get through.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void retype(QWidget* lineEdit, const QString& text)
{
    QTest::keyClick(lineEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(lineEdit, Qt::Key_Delete);
    // A masked line edit keeps its mask characters after Delete, so Home makes typing start at the
    // first position.
    if (auto* e = qobject_cast<QLineEdit*>(lineEdit); e && !e->inputMask().isEmpty())
        QTest::keyClick(lineEdit, Qt::Key_Home);
    typeText(lineEdit, text);
}

QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown& s : Dialogs::shown())
        texts << s.text;
    return texts;
}
