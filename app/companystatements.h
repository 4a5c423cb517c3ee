#pragma once

#include "postings/statements.h"

#include <QString>
#include <QStringList>

// The statements a form or helper runs for itself on the company connection, with nothing shared with
// the data module's datasets. As a dataset does before each statement, a session the server dropped
// while idle is opened again first (never inside a transaction, which must fail with its session).
Statements companyStatements();

// One field of every row as text (Null as ""), as a list filler takes it.
QStringList columnTexts(const Records& rows, const QString& field);
