#pragma once
// Documents between sites name other documents: a receipt or payment the
// document it settles (ysdjid), a processing record the sale it belongs to
// (pjdid), a sale or purchase the order it executes (ddbh, by number). Ids
// and numbers are the sender's; an import translates them to the documents
// here, or holds the document while the one it names is not here (an order
// the package lacks included: the link is never emptied). A
// package also carries the originals of the red-letter copies it holds with
// the copies' ties (documents/redcopies.h), so that a document the sender
// reversed is never booked here, however its copy was renumbered.
#include "exchange.h"

#include <QHash>
#include <QPair>

#include <optional>

struct DocumentImport;
struct Session;

// The where of a document selection (bound values in binds) widened by the
// documents its documents name and by the originals of its red-letter
// copies: the receiving site finds them in the same package.
QString WithLinkedDocuments(const QString& where, QVariantList* binds);

// The ties of the red-letter copies among the documents of where (every
// copy when where is empty), written as "redcopy.db" when there are any.
void ExportRedCopies(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds);

// The documents of a package in the order an import takes them: every
// document after the package's documents it names.
class PackageLinks {
public:
    PackageLinks(QSqlDatabase& db, PackageFile& headers, PackageFile& origins, const DocumentImport& how);

    const QList<QSqlRecord>& Ordered() const { return m_ordered; }

    // Empty when the document's links all lead to documents here (the
    // translated values are then set by Translate), else the line of the
    // reply that says why it is not taken.
    QString Held(const QSqlRecord& header);
    void Translate(RecordRow& row, const QSqlRecord& header);
    // Once the lines of the document taken in as id are written: an order
    // arrives with nothing executed, since the sales that execute it
    // execute it here again when they are audited here.
    void LinesTaken(qint64 id, const QSqlRecord& header);

    // A document the sender reversed (not a red-letter copy): its copy here,
    // if any, is dropped while it is a draft and reversed once audited; the
    // line of the reply that says so (empty when there is no copy here).
    QString Reversed(Session* session, const QSqlRecord& header);

private:
    struct Target {
        qint64 local = 0;     // the document here, 0 when it is not here
        QString number;       // its number here
        QString label;        // how the reply names it
    };
    struct Links {
        std::optional<Target> settled, sale, order;
    };
    bool IsRedCopy(const QSqlRecord& header) const;
    QPair<qint64, qint64> OriginOf(qint64 packageId) const;
    qint64 LocalId(qint64 packageId) const;
    Target TargetOf(qint64 packageId) const;
    qint64 OrderIn(const QSqlRecord& header) const;
    Target OrderTakenBefore(const QString& ddbh) const;
    Links LinksOf(const QSqlRecord& header) const;
    QString SiteName() const;
    void TieCopyToSendersCopy(qint64 packageId, qint64 local);

    QSqlDatabase& m_db;
    qint64 m_sender;
    qint64 m_here;
    QHash<qint64, QSqlRecord> m_byId;
    QHash<qint64, QPair<qint64, qint64>> m_carried;
    bool m_tiesKnown = false;
    QHash<qint64, qint64> m_copyOf; // package copy id -> its original's
    QMultiHash<QString, qint64> m_orders; // package orders by number
    QHash<qint64, QString> m_waitingFor;
    QList<QSqlRecord> m_ordered;
};

// The label of a document in a reply: its number and type.
QString DocumentLabel(const QVariant& number, const QVariant& djtype);
