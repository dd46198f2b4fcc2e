#pragma once
// Head office moves a branch it took in under the wrong store to the store
// that branch should have had (records/siteranges.h states who may be moved
// and how the branch learns it).
//
// What moves at head office: every row it keeps of the branch under the old
// store (the set's key, its site number, the order of its packages, how far
// each side holds the other's documents, its back rooms), the origins of its
// documents and customers, its deleted and closed documents' memory, the
// documents it sent (their stores, and the stock they moved in and out of
// the old store, which moves with them to the new one) and the documents
// held back waiting for others. What head office made itself naming the old
// store stays there. All of it but the held documents' folder moves in one
// transaction; the folder follows right after the commit, and again at the
// next import of a branch package when the server stopped in between.
//
// What moves at the branch: head office's next package keeps the branch's
// key under its new store; on applying it the branch names that store and
// its own documents, with the stock they moved, go from the old store to
// the new one, inside the import's transaction.
#include "exchange.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// Inside the caller's transaction: the documents of maincheck m matching
// where that name store from name store to instead, and the stock their
// audited lines moved in and out of from, as posting moved it, moves from
// from to to.
void MoveDocumentsToStore(QSqlDatabase& db, const QString& where, qint64 from, qint64 to);

// Head office, before anything is written: why what it took in under store
// from may not move to store to, in words; empty when it may.
QString BranchMoveRefusal(QSqlDatabase& db, qint64 from, qint64 to);
// Head office: the move, in one transaction, then the held documents'
// folder. The reply's line.
QString MoveBranch(QSqlDatabase& db, qint64 from, qint64 to);
// Head office: the held documents' folder of a move whose transaction was
// committed follows it (nothing when none is pending).
void FinishHeldMove(QSqlDatabase& db);

// A branch applying a head-office package, inside the caller's transaction,
// once the package's keys (rows "分店N的标识码") were read: when they keep
// this set's key under a store other than the one it named, it names that
// store and its own documents and their stock follow.
void FollowStoreMove(QSqlDatabase& db, const QList<QSqlRecord>& keys);
