#pragma once
// Customers between the sites of a chain. The rules of a customer's identity
// live here.
//
// Identity. A customer is known across the chain by the site that made it
// (head office 0, a branch the store it named, chainidentity.h) and its id
// there, never by its number or name, which clerks change. Each account set
// keeps the customers it took from packages in customerorigin (site, id at
// that site -> id here); a customer without such a row is the set's own,
// known as (this site, its id). One identity is one customer here, and a
// customer here has one identity of its own: the table's key, and a
// customer's own identity never being a row of another identity's.
//
// Packages. Beside customer.db a package carries customerorigin.db: the
// sender's rows, so that a customer the sender took from a third site keeps
// that site's identity, and one it matched with another site's customer is
// known as that one too. A package without it
// (made before identities were kept) has its customers matched by number
// and name together, else taken as new customers.
//
// Receiving. A package customer is found by its identity; a customer coming
// back to its maker is the maker's own row. One not found is found by the
// identities the sender matched it with, else matched with a
// customer of this site's own of the same number and the same name that no
// customer of that site is matched with yet (how a running chain moves
// over: customers merged by number before stay one), the identity then
// being another name of it here (matched), else it is added under a new id.
// A number another customer holds here gives the added one the number
// followed by "-" and the maker's store number ("总部" for head office), as
// documents are renumbered, and the reply says so. A package is never
// refused for its customers.
//
// Changes. The details of a customer (everything but its balances, points
// and the counts its sales keep) follow its maker: a site takes them when a
// package brings them changed since the last it took, from the maker itself
// or from head office, which relays every branch's customers. A site's own
// correction of another site's customer stays until the maker's next
// change; a site never takes changes of the customers it made itself. A
// customer of a site's own matched with another site's has two makers:
// each takes, field by field, what the other changed since it last took
// its details, so a rename at either travels both ways; when both changed
// the same field, head office's value holds at both.
// At the first match the package's details are taken only when its last
// fitting date (pjrq) is the later one.
#include "exchange.h"

#include <QHash>

const QString kCustomerOrigins = QStringLiteral("customerorigin");

// Makes the table in an account set made before it.
void EnsureCustomerOrigins(QSqlDatabase& db);
// After customer.db is written to folder: the identities of the customers
// this set took from packages as customerorigin.db (also when there are
// none: the file says the package keeps identities).
void ExportCustomerOrigins(QSqlDatabase& db, const QString& folder);
// Inside the caller's transaction, after a restore: rows of customers the
// restore took away go.
void ForgetGoneCustomerOrigins(QSqlDatabase& db);
// Inside the caller's transaction, after an older installation's data
// replaced the customers: every row goes (its customers are this site's
// own until a package matches them by number and name).
void ResetCustomerOrigins(QSqlDatabase& db);

struct CustomerImport {
    // The site that sent the package and this one (-1: a branch that has
    // not named its store).
    qint64 sender = 0;
    qint64 here = -1;
    // The number a customer of an older package is renumbered with when its
    // number is held here (the sender's).
    QString suffix;
    // A branch reading head office's package: the package's opening
    // balances are the customer's here (new customers start at them, others
    // move by their change). Otherwise balances stay local and new customers
    // start at zero.
    bool openingBalances = false;
    // Only found or added: the details and balances of customers here stay
    // as they are (the customers of held documents, an older copy).
    bool mapOnly = false;
    // Package customer id -> customer id here, for every package customer.
    QHash<qint64, qint64> local;
    // The lines of the reply: customers given a number of their own.
    QStringList renumbered;
};
// The balances and points of a customer: each site keeps its own.
const QStringList& CustomerBalanceColumns();
// Every customer of the package, each in a transaction of its own.
void ImportCustomers(QSqlDatabase& db, PackageFile& customers, PackageFile& origins, CustomerImport& how);

// A branch's export, in a transaction of its own: once the branch has named
// its store, the customer prefixes that are still the shipped ones get the
// store's number after them, so that its new customers take numbers of its
// own.
void BranchNumbering(QSqlDatabase& db);
