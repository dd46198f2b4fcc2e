#include "Uposting.h"

#include "books.h"
#include "postingreply.h"
#include "primitives.h"
#include "references.h"
#include "users/rights.h"

#include "records/datecheck.h"
#include "storage/statementcache.h"
#include "records/wholetransaction.h"

#include <exception>

namespace {

const QString StageKey = QStringLiteral("期初建帐");
const QString StageName = QStringLiteral("是否为期初建帐阶段");

void AppendFirstMonth(PostingContext& ctx)
{
    // After a year end the first month is already there: it starts the day
    // after the closing day.
    if (PostingRow(ctx, QStringLiteral("select id from monthtable where yf='本月'")))
        return;
    const qint64 id = NextId(ctx.db, QStringLiteral("monthtable"));
    PostingExec(ctx, QStringLiteral("insert into monthtable (id, yf, qsdate) values (?, '本月', ?)"), { id, ctx.curdate });
}

// The end step: the first posting confirmed in the opening stage ends the
// stage and opens the first month at the session date. The stage row is
// read inside the writing transaction, so of two clients that confirm at the
// same moment only the first finds it on and opens a month.
void EndOpeningStage(PostingContext& ctx)
{
    // The stage never comes back: over when the call began, it is over now.
    const auto seen = SettingRow(ctx, StageKey, StageName);
    if (seen && Txt(*seen, QStringLiteral("f_value")) != QLatin1String("true"))
        return;
    WriteTransaction tx(ctx.db);
    const auto row = StoredSettingRow(ctx, StageKey, StageName);
    if (row && Txt(*row, QStringLiteral("f_value")) == QLatin1String("true")) {
        try {
            PostingExec(ctx, QStringLiteral("update systemset set f_value='false' where id=?"), { Int(*row, QStringLiteral("id")) });
            AppendFirstMonth(ctx);
            tx.Commit();
        } catch (const std::exception&) {
            tx.Rollback();
        }
        return;
    }
    if (row)
        return; // the stage is over; the transaction rolls back empty
    try {
        const qint64 id = NewSystemsetId(ctx.db);
        PostingExec(ctx, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?,?,?,'false')"),
            { id, StageKey, StageName });
        AppendFirstMonth(ctx);
        tx.Commit();
    } catch (const std::exception&) {
        tx.Rollback();
        ctx.reply = FailedReply;
    }
}

// True when a block of the chain posts this type with this action.
bool Posted(const QString& djtype, const QString& dotype)
{
    for (const PostingBlock& block : PostingChain())
        if (block.action == dotype && block.types.contains(djtype))
            return true;
    return false;
}

bool InOpeningStage(PostingContext& ctx)
{
    const auto row = SettingRow(ctx, StageKey, StageName);
    return !row || Txt(*row, QStringLiteral("f_value")) == QLatin1String("true");
}

// Steps of the frame before the chain. Answers false when the call ends here
// with ctx.reply.
bool CheckCall(PostingContext& ctx)
{
    if (!ctx.ownDocument && InOpeningStage(ctx) && !ctx.Confirmed()) {
        ctx.reply = QStringLiteral("本单据审核后，就意味着您已经进入了正轨，当前日期：【") + ctx.curdate
            + QStringLiteral("】将作为开帐日期，以后单据的日期必须大于开帐日期，是否真的审核？");
        return false;
    }

    const QString other = QStringLiteral("其它配置");
    ctx.AllowNegativeStock = SettingOn(ctx, other, QStringLiteral("允许负库存"));
    ctx.AllowNegativeCost = !SettingOn(ctx, other, QStringLiteral("不允许成本单价为负数"));

    const bool found = LoadHeader(ctx);
    // The stored document decides what it is: a call naming another type
    // would post it by the wrong block.
    if (found && Txt(ctx.header, QStringLiteral("djtype")) != ctx.djtype) {
        ctx.reply = FailedReply;
        return false;
    }
    if (!found) {
        ctx.reply = PostingReplyText::MissingDocument;
        return false;
    }
    const bool audited = Txt(ctx.header, QStringLiteral("ifcheck")) == QLatin1String("true");
    if (audited && ctx.dotype == AuditAction) {
        ctx.reply = QStringLiteral("此单据已经审核，请审核别的单据。");
        return false;
    }
    // A draft has moved nothing, so there is nothing to move back.
    if (!audited && ctx.dotype == ReverseAction) {
        ctx.reply = QStringLiteral("此单据尚未审核，不能反冲。");
        return false;
    }

    if (ctx.dotype == AuditAction) {
        // Booked without a date, the document would be in no month's
        // figures and no report of a range of dates.
        const QString rq = Txt(ctx.header, QStringLiteral("rq"));
        if (rq.isEmpty() || !IsAcceptableDate(QStringLiteral("rq"), rq)) {
            ctx.reply = QStringLiteral("本单据没有有效的日期，不能进行审核，请录入单据的日期后再审核。");
            return false;
        }
        const auto month = PostingRow(ctx, QStringLiteral("select qsdate from monthtable where yf='本月' order by id"));
        if (month) {
            const QString qsdate = Txt(*month, QStringLiteral("qsdate"));
            if (Txt(ctx.header, QStringLiteral("rq")) < qsdate) {
                ctx.reply = QStringLiteral("本单据的日期小于本月的起始日期，不能进行审核，请调整单据的日期后再审核。本月的起始日期是：")
                    + qsdate;
                return false;
            }
        }
    }
    return true;
}

} // namespace

void BeginBlock(PostingContext& ctx)
{
    ctx.tx = std::make_unique<WriteTransaction>(ctx.db);
    ctx.subjectIds.clear();
    StartTrail(ctx);
    // The header guard, met before anything moves: a document that another
    // call audited (or reversed) since the frame looked at it fails here.
    CheckHeaderGuard(ctx);
    if (ctx.dotype == AuditAction)
        RefuseUnbookableDocument(ctx);
}

void CommitBlock(PostingContext& ctx, const QString& failureText)
{
    if (!ctx.tx)
        return;
    BookEmptiedRows(ctx);
    SettleJournalCounter(ctx);
    CheckBooks(ctx); // refuses, and the frame rolls back
    try {
        ctx.tx->Commit();
    } catch (const CommitOutcomeUnknown&) {
        // The log may hold the audit whole: the clerk looks before auditing again.
        ctx.reply = CommitUnknownText(ctx.dotype == AuditAction
                ? QStringLiteral("不能确定此单据是否已经审核，请先在【业务草稿】中查找此单据：仍在草稿中时此单据没有审核")
                : QStringLiteral("不能确定此单据是否已经反冲，请先在【经营历程】中查看此单据"));
    } catch (const std::exception&) {
        ctx.tx->Rollback();
        ctx.reply = failureText;
    }
    ctx.tx.reset();
}

void RollbackBlock(PostingContext& ctx)
{
    if (ctx.tx)
        ctx.tx->Rollback();
    ctx.tx.reset();
}

namespace {

// The frame around the chain: the call's checks, then the blocks of the
// document's type and action, then the end step of the opening stage.
QString Post(PostingContext& ctx)
{
    ctx.session.PostingAction = ctx.dotype;

    // Only audits and reversals of the types the chain posts exist; anything
    // else posts nothing and says so.
    if (!Posted(ctx.djtype, ctx.dotype))
        return QStringLiteral("false");

    try {
        // What the call reads before its first write is read in one snapshot.
        ReadSnapshot snapshot(ctx.db);
        if (!CheckCall(ctx))
            return ctx.reply;
        for (const PostingBlock& block : PostingChain()) {
            if (block.action != ctx.dotype || !block.types.contains(ctx.djtype))
                continue;
            block.run(ctx);
            RollbackBlock(ctx); // a block that ended without its commit leaves nothing
        }
        if (!ctx.ownDocument)
            EndOpeningStage(ctx);
    } catch (const PostingRefusal& refusal) {
        RollbackBlock(ctx);
        return refusal.text();
    } catch (const FigureRangeError& e) {
        RollbackBlock(ctx); // a figure or running balance beyond what the books hold
        return e.text();
    } catch (const std::exception&) {
        RollbackBlock(ctx);
        return FailedReply;
    }
    return ctx.reply;
}

} // namespace

QString PostDocument(Session& session, const QString& djtype, qint64 id, const QString& dotype,
    const QString& pstring, const QString& username, const QString& curdate)
{
    PostingContext ctx(session, session.db);
    ctx.djtype = djtype;
    ctx.id = id;
    ctx.dotype = dotype;
    ctx.pstring = pstring;
    ctx.username = username;
    ctx.curdate = curdate;
    return Post(ctx);
}

QString PostOwnDocument(Session& session, const QString& djtype, qint64 id)
{
    // Outside a whole transaction the block would commit the document
    // while the caller's move could still roll back.
    if (!WholeTransaction::Holds(session.db))
        return FailedReply;
    PostingContext ctx(session, session.db);
    ctx.djtype = djtype;
    ctx.id = id;
    ctx.dotype = AuditAction;
    ctx.username = session.SessionUser;
    ctx.curdate = session.SessionDate;
    ctx.ownDocument = true;
    return Post(ctx);
}

QString shcheck(Session& session, const QStringList& args)
{
    try {
        bool ok = false;
        const qint64 id = Arg(args, 1).trimmed().toLongLong(&ok);
        if (!ok)
            return FailedReply;
        // The rights of the windows that audit and reverse, whoever calls.
        if (const QString refusal = PostingRightRefusal(session, Arg(args, 0), Arg(args, 2)); !refusal.isEmpty())
            return refusal;
        return PostDocument(session, Arg(args, 0), id, Arg(args, 2), Arg(args, 3), session.SessionUser, session.SessionDate);
    } catch (...) {
        return FailedReply;
    }
}
