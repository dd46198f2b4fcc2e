#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows a client window stages for a report in a local table of its own
// (readtemp …), private to this client process. Both throw LocalDbError
// when a statement fails.

// Makes table anew with columns ("id INTEGER", "rq TEXT" …) and the rows,
// each with one value per column in that order.
void StageLocalTable(QSqlDatabase db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows);
// Drops the staged table; nothing when it is not there.
void DropLocalTable(QSqlDatabase db, const QString& table);
