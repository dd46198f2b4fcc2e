#pragma once
// A restore gives back the business tables of a backup; what the exchange
// knows stays as it is now. The documents a site took in and where they came
// from (checkorigin), the documents its year ends closed (chainclosed) and
// the drafts deleted anywhere in the chain (chaindropped), and the chain
// key with the branches known to send it, are the chain's memory, not the
// set's business: a restore to an older backup never rewinds them. A restored set is, to the chain, the same site in a new
// incarnation: its ids and package numbers go on from where they were
// (ContinueCounters), its marks of what it holds of the others are the
// backup's, so its next packages tell them to offer again what the backup
// lacks, and they pass over what they hold; its own documents the backup
// lacks come back from head office as copies, known by where they came
// from; a draft deleted since the backup never comes back.
#include <QSqlDatabase>
#include <QStringList>

struct Session;

class KeptExchangeMemory {
public:
    // Inside the restore's transaction, before the tables are replaced: the
    // memory as it is now, set aside.
    explicit KeptExchangeMemory(QSqlDatabase& db);
    ~KeptExchangeMemory();
    KeptExchangeMemory(const KeptExchangeMemory&) = delete;
    KeptExchangeMemory& operator=(const KeptExchangeMemory&) = delete;
    // After the tables are replaced, in the same transaction: the memory is
    // what it was, with what the backup knew beside it. An origin stays as
    // the backup has it when the backup gives back its document, and as it
    // was otherwise.
    void Merge();

private:
    QSqlDatabase& m_db;
    QStringList m_kept;
};

// Inside the restore's whole transaction, before its commit: the drafts the
// backup gave back that were deleted since (here, or at their maker whose
// tombstone came here) go again, each through the document writer (a
// savepoint of that transaction). The set is never seen restored with them.
// The drafts that went (type【number】), for the reply to say.
QStringList DropRevivedDrafts(Session& s);
