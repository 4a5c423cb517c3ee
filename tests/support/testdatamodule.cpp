/*
 * Builds a test database and a data module, points the global dm at the module, and connects it
 * with the database's root login unless the database failed.
 */
#include "tests/support/testdatamodule.h"

TestDataModule::TestDataModule(const QString& tag)
    : db_(std::make_unique<TestDb>(tag))
    , tdm_(std::make_unique<Tdm>())
{
    dm = tdm_.get();
    if (!db_->ok()) {
        error_ = db_->error();
        return;
    }
    tdm_->myLogin = db_->rootLogin();
    tdm_->connectMysql(&error_);
}

TestDataModule::~TestDataModule()
{
    tdm_.reset();   // closes the connection before the database is dropped
    db_.reset();
}
