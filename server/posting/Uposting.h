#pragma once
#include "session/methods.h"
#include "records/Urecord.h"
#include "trail.h"
#include "storage/directrow.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

// The posting engine: shcheck hands every call to PostDocument, which checks
// the call and offers it to the chain of posting blocks. A block posts one
// document type and one action in one transaction of its own; it either
// commits or refuses with a text, and nothing of a refused block stays.

inline const QString AuditAction = QStringLiteral("审核");
inline const QString ReverseAction = QStringLiteral("反冲");
inline const QString FailedReply = QStringLiteral("操作失败。");

// Everything one posting call works with. The working state lives for one
// call only; nothing of it survives the call.
struct PostingContext {
    PostingContext(Session& s, QSqlDatabase& database) : session(s), db(database) { }

    Session& session;
    QSqlDatabase& db;
    QString djtype;
    qint64 id = 0;
    QString dotype;
    QString pstring;
    QString username;
    QString curdate;

    QString reply = QStringLiteral("true");
    bool AllowNegativeStock = false;
    bool AllowNegativeCost = true;
    // A document the server made with a move of its own (PostOwnDocument).
    bool ownDocument = false;

    // The document's header as the call read it.
    DirectRow header;
    bool headerLoaded = false;
    // Business settings by mkey, read once per call at their first use and
    // never kept beyond it (another counter may change them).
    QHash<QString, QList<DirectRow>> settings;             // by mkey
    QHash<QString, std::optional<DirectRow>> setting;      // by mkey + "\n" + name
    // The block's transaction while it is open.
    std::unique_ptr<WriteTransaction> tx;
    // Subject ids by name, found while the block's transaction is open.
    QHash<QString, qint64> subjectIds;
    // What the open block has moved.
    PostingTrail trail;

    bool Confirmed() const { return pstring == QLatin1String("yes"); }
};

// A block ends the call with a text: a refusal, a question or a problem list.
// The frame rolls the open transaction back and answers the text.
class PostingRefusal : public std::runtime_error {
public:
    explicit PostingRefusal(const QString& text) : std::runtime_error("posting refused"), m_text(text) { }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// One posting block of the chain: the types it posts (one or more), its
// action and its body. The body opens its transaction with BeginBlock and
// ends it with CommitBlock.
using PostingBlockFn = void (*)(PostingContext&);
struct PostingBlock {
    QStringList types;
    QString action;
    PostingBlockFn run = nullptr;
};

// The chain in its fixed order: the audit block of a type before its
// reversal block.
const QList<PostingBlock>& PostingChain();

// The only implementation behind shcheck; answers the PostingReply.
QString PostDocument(Session& session, const QString& djtype, qint64 id, const QString& dotype,
    const QString& pstring, const QString& username, const QString& curdate);

// Audits a document the server made itself with a move of its own (a card
// top-up taken outside any document, a reset of points), by the block that
// audits its type: the frame's checks of the date and the month, the
// block's refusals and its check of the books reach it as they reach any
// audit, and a refusal answers their words. It runs inside the caller's
// WholeTransaction, so the move and its document stand or fall together:
// the caller ends the whole transaction by the reply ("true" or the
// refusal). No question is asked (a block's question is answered as a
// refusal), and the opening stage neither asks about the document nor ends
// with it: the stage ends with the first audit a clerk confirms.
QString PostOwnDocument(Session& session, const QString& djtype, qint64 id);

// shcheck(djtype, key, dotype, pstring): the key as decimal text.
QString shcheck(Session& session, const QStringList& args);

// Starts the block's transaction (BEGIN IMMEDIATE). An audit refuses here a
// document that names rows that are not there or pays an amount its books
// cannot take (references.h).
void BeginBlock(PostingContext& ctx);
// Commits the block's transaction once the books agree with what the block
// did (books.h; a block they do not agree with is refused). When the commit
// fails it is rolled back and the reply becomes failureText; the call goes
// on to the end step.
void CommitBlock(PostingContext& ctx, const QString& failureText);
// Rolls back an open block transaction (nothing when none is open).
void RollbackBlock(PostingContext& ctx);
