#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows a client window stages for a report (readtemp, temptable, spxscx …)
// in tables private to this client process: TEMP tables of the local.db
// connection "health", which a second client on the same machine neither
// sees nor replaces. Every window that stages or reads staged rows goes
// through LocalStageDb(). Both functions throw LocalDbError when a
// statement fails.

// The connection that holds the staged tables (the data module's health).
QSqlDatabase LocalStageDb();

// Makes table anew (DROP, then CREATE TEMP) with columns ("id INTEGER",
// "rq TEXT" …) and the rows, each with one value per column in that order.
void StageLocalTable(QSqlDatabase db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows);
// Makes table anew, empty.
inline void CreateLocalTable(QSqlDatabase db, const QString& table, const QStringList& columns)
{
    StageLocalTable(db, table, columns, {});
}
// Appends rows to a staged table (one transaction).
void AppendLocalRows(QSqlDatabase db, const QString& table, int columnCount, const QList<QVariantList>& rows);
// Drops the staged table; nothing when it is not there.
void DropLocalTable(QSqlDatabase db, const QString& table);
