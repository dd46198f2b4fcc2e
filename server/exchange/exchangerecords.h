#pragma once
// What a site made itself among goods, employees, subjects and stores, and
// the marks that tell it (the rules are at the head of exchangerecords.cpp).
#include "exchange.h"

// Goods, employees, subjects and stores of a head-office package (table
// and file) against the branch's own, before anything is written: empty when
// the package may be merged by id, else the refusal naming the records the
// branch added itself that package rows of other records would take over.
QString RecordsOfTheBranch(QSqlDatabase& db, const QList<QPair<QString, PackageFile*>>& packages);
// At a branch: the ids of the records of a table (goods, employee, subject,
// store) it made itself: those of its own range (records/siteranges.h), and
// among the shared ids those above its mark or listed under it (none when it
// keeps no mark).
QList<qint64> OwnRecordIds(QSqlDatabase& db, const QString& table);
// Inside the caller's transaction: the rows of a table of a package,
// attached under alias, counted as taken in from head office (the mark
// rises over shared ids only).
void MarkRecordsTakenIn(QSqlDatabase& db, const QString& alias, const QString& table);
// At the head office, in a transaction of its own: every record of those
// tables is head office's, so a branch made from its backup knows them.
void MarkHeadOfficeRecords(QSqlDatabase& db, const QStringList& tables);
// In a transaction of its own: a branch (a set that named its store or
// applied a head-office package) takes its site number, drawn when it has
// none, and its counters move into that number's range for the goods,
// stock rows, employees and stores it adds (records/siteranges.h); nothing
// for a set that is no branch.
void TakeOwnSite(QSqlDatabase& db);
