#pragma once
// The indexes the reports rely on, kept as their own block of the business
// schema script; an account set made before them gets them when it is opened.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The block's statements, read from the business schema script.
QStringList ReportIndexStatements(QString* error = nullptr);

// Creates the missing ones in db. Answers false with error when one fails.
bool EnsureReportIndexes(QSqlDatabase db, QString* error = nullptr);

// The template ships no planner statistics, and without them the planner
// sorts whole periods instead of walking them by date. A set that has none
// and holds at least minimumLines document lines is analysed once, each index
// from a sample of its rows (PlannerSampleRows), so that the first login to
// a large set does not wait for every row to be read; answers whether it was.
bool EnsurePlannerStatistics(QSqlDatabase db, int minimumLines = 20000);

// Rows of each index that an analysis reads: on a set of a million lines the
// reports are planned from them as from every row, and the analysis takes a
// few tens of milliseconds instead of seconds.
inline constexpr int PlannerSampleRows = 10000;

// Brings the statistics up to date where the connection's own statements
// relied on them and the tables have grown far past them since (SQLite's
// PRAGMA optimize), from samples of PlannerSampleRows rows. Run when a
// connection closes; usually it reads a few pages and writes nothing.
void RefreshPlannerStatistics(QSqlDatabase db);

// Lets the connection read the file through a memory map of up to
// bytes: the reports' large reads then copy no pages through the file
// calls. Answers whether SQLite took it.
bool MapForReading(QSqlDatabase db, qint64 bytes = qint64(1) << 30);
