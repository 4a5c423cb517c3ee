#pragma once

#include "platform/inifile.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>

class Tkulgiris;

// A program folder of the test's own, with a company list and a "pelmora.ini" naming the test server.
class TestWorkstation {
public:
    TestWorkstation();   // points ProgramFolder at it
    QString file(const QString& name) const;
    // Starts over: a new, empty company list and a "pelmora.ini" holding only Baglanti/ip.
    void reset(const QString& server);
    void addCompany(const QString& firma, const QString& donem, const QVariant& vtadi, const QVariant& kulAdi,
                    const QVariant& sifre);
    IniFile ini() const;

private:
    QTemporaryDir dir_;
};

// Runs the start-up as main() does, with a fresh data module, the program end recorded instead of
// lived through, and the modal forms driven by the test: `login` acts on the login form while it is
// shown; a main window records the user it was given and is closed.
struct StartupRun {
    std::function<void(Tkulgiris&)> login;
    QStringList formsShown;      // object names, in order
    QList<int> mainWindowUsers;  // kullaniciid of each main window shown
    int ends = 0;                // program end requests

    void run();
};
