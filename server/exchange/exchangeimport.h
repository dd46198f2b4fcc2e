#pragma once
// Records and documents taken in from a package: medical records by their
// customer, documents by where they were made (checkorigin).
#include "exchange.h"
#include "checkorigins.h"

#include <QSet>

// An import that stops with a reply of its own (the rows committed before
// it stay).
struct ImportStop {
    QString reply;
};

// Medical records of the package's customers (package id -> id here,
// exchangecustomers.h), a record known here by its customer and examination
// date passed over, as is one of a customer the package does not carry. One
// transaction each.
void ImportRecords(QSqlDatabase& db, PackageFile& records, const QHash<qint64, qint64>& customers);

struct DocumentImport {
    // The text the import stops with when a document's customer or lines
    // cannot be found in the package.
    QString packageFault;
    // The site that sent the package, and this one (-1 for a branch that has
    // not named its store).
    qint64 sender = kHeadOfficeSite;
    qint64 here = -1;
    // A number that another document holds here is taken as number + "-" +
    // suffix; every such renumbering is listed.
    QString suffix;
    QStringList renumbered;
    // Documents the method holds back before the import (by package id,
    // with the reason), and every document not taken with why.
    QHash<qint64, QString> held;
    QStringList notTaken;
    // The documents not taken because a document they name is not here (by
    // package id): they wait (heldback.h).
    QSet<qint64> linkHeld;
    // The session a copy here of a document the sender reversed is reversed
    // in (none: such a copy is only listed).
    Session* session = nullptr;
    // Documents the package's documents name that it does not carry, with
    // how the reply names them (documents held here before: what they
    // waited for): a link to one holds the document while it is not here.
    QHash<qint64, QString> waitingFor;
    // The sender's stores as they are here (a branch's own stores at head
    // office), by the sender's id; a store not in it has one id everywhere.
    QHash<qint64, qint64> stores;
    // The package's ties of its red-letter copies (none or not open: a
    // package made before copies were tied).
    PackageFile* redCopies = nullptr;
    // The package's customers as they are here, by the sender's id
    // (exchangecustomers.h); a document naming one not in it stops the
    // import with packageFault.
    QHash<qint64, qint64> customers;
};
// Documents with their lines, as drafts (orders keep their flag), under new
// ids and with their customer as it is here (how.customers). A document that came before
// (or this site's own) is passed over. One transaction each.
void ImportDocuments(QSqlDatabase& db, PackageFile& headers, PackageFile& lines, PackageFile& origins, DocumentImport& how);
