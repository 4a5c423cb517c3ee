#pragma once

#include "app/tdm.h"
#include "tests/support/testdb.h"

#include <memory>

// The data module `dm`, connected to a database of its own made from the company template.
class TestDataModule {
public:
    explicit TestDataModule(const QString& tag);
    ~TestDataModule();

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    TestDb& db() { return *db_; }
    Tdm& tdm() { return *tdm_; }

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<Tdm> tdm_;
    QString error_;
};
