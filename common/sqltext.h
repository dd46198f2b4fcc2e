#pragma once
#include <QString>
#include <QVariant>

// Every typed value that goes into SQL text passes through here.

// 'value' with every ' doubled: O'Brien -> 'O''Brien'.
QString SqlQuote(const QString& value);
// An identifier made from a name (a store or account as a column name):
// "name" with every " doubled.
QString SqlIdent(const QString& name);
// A number as an SQL literal, by the shortest text that reads back the same.
QString SqlNumber(double value);
// Account-set database names: letters, digits and "_" only, not empty.
bool IsSafeDbName(const QString& name);
