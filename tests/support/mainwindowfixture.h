#pragma once

#include "app/anaekranform.h"
#include "platform/inifile.h"
#include "tests/support/testdb.h"

#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class Tdm;

// What the login leaves behind for the main window: a data module connected to a company database
// made from the template, and a program folder of the test's own. The window is then built and shown
// as the login does, so its start-up runs.
class MainWindowFixture {
public:
    // OneCase: made and dropped around each test case. SharedByCases: made once per test program, with
    // reset() between the cases.
    enum class Use { OneCase, SharedByCases };
    explicit MainWindowFixture(const QString& tag, Use use = Use::OneCase);
    ~MainWindowFixture();

    // Between cases: a new data module, an empty program folder and the database as the fixture found
    // it (only the changed tables' rows put back, or the whole database made again after a case that
    // changed tables or columns).
    bool reset();

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    TestDb& db() { return *db_; }
    QString file(const QString& name) const;   // in the program folder
    IniFile ini() const;                        // pelmora.ini

    // A workstation already on this version whose outside hosts refuse at once: a start without
    // upgrade message or waiting.
    void quiet();
    void pointServicesAt(const QString& baseUrl);

    int adminId();   // the template's one user
    int addUser(const QString& adsoyad, const QVariant& yetki, const QVariant& paragorme,
                const QVariant& yetkiler = QVariant());

    // Built, given the user and shown: the start-up sequence has run when this returns.
    std::unique_ptr<Tanaekranform> start(int kullaniciid);

private:
    bool connectDataModule();
    void dropDataModule();

    QTemporaryDir dir_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<TestDb> db_;
    QString error_;
};
