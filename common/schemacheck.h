#pragma once
#include <QSqlDatabase>
#include <QStringList>

// Consistency of an account set with the client's metadata. Answers one
// text per problem, none when all is well:
// - every row of the local databaseset (and of the business one) names an
//   existing column of an existing business table, once, with a field type
//   that matches the column's declared type ("整型"/"自动加一型" INTEGER,
//   "实型" REAL, "字符型"/"逻辑型" TEXT);
// - the local databaseset lists every column of every business table but
//   systemset (local.db has its own), databaseset, checkorigin,
//   customerorigin and redcopy;
// - every table named by a writeset "主表名"/"细表名" row exists in the
//   business database (local, and serverset when given);
// - every business table with an id column has its "标识" counter in
//   systemset, holding a whole number not below the table's highest id.
QStringList CheckSchemaAndSeeds(QSqlDatabase business, QSqlDatabase local,
                                QSqlDatabase serverset = QSqlDatabase());
