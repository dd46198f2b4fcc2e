#pragma once
// The tombstone a draft's delete leaves (chaindropped: the site that made
// the draft and its id there), so that no later import takes the document
// again (maintenance/exchangedropped.h carries the tombstones between sites).
#include <QSqlDatabase>
#include <QString>

const QString kDroppedDocuments = QStringLiteral("chaindropped");

// Makes the table when the set has none.
void EnsureDroppedDocuments(QSqlDatabase& db);
// Inside the delete's transaction, before the draft id goes: its tombstone.
void KeepDroppedDocument(QSqlDatabase& db, qint64 id);
