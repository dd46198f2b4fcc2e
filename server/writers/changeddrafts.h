#pragma once
// A draft that another site already holds and that its maker changes
// afterwards goes again with the maker's next packages of new documents,
// as the changed draft, until it is audited here and has gone once more as
// audited. The ids wait in a settings row of the export group (the one whose
// packages start past them); the receiver renews its draft copy, never an
// audited one (maintenance/exchangeimport.cpp).
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

// Inside the save's transaction: the document id, one of this site's own,
// waits to go again once this site has sent a package of documents (the
// packages of new documents may start past it by then). True when it
// waits from now on.
bool KeepChangedDocument(QSqlDatabase& db, qint64 id);
// The ids waiting to go again.
QList<qint64> ChangedDocuments(QSqlDatabase& db);
// After a package of documents, in a transaction of its own: those it
// carried audited (and those gone) wait no more; a draft waits until it
// goes as audited.
void ForgetSentChanges(QSqlDatabase& db, const QSet<qint64>& carried);
