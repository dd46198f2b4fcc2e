/*
 * Records customer points adjustments as maincheck documents and applies them to the customer's
 * points. AdjustPoints inserts a draft under the session's date and user, then hands it to
 * PostOwnDocument to post. RecordPointsLeft inserts one already marked audited, and only while a
 * posting block is open. PointsAdjustmentAudit, inside its own block, adds the header's jfchange
 * to the customer's jf figure and marks the document audited.
 */
#include "points.h"

#include "finance_steps.h"
#include "primitives.h"

namespace {

const QString PointsAdjustment = QStringLiteral("积分调整");

// A points adjustment of the customer under a new id: a draft, or audited
// when made inside a block that covers it.
qint64 InsertAdjustment(QSqlDatabase& db, qint64 customerid, double points, const QString& date, const QString& user,
    const QString& note, bool audited)
{
    // The document number is built from the id, so id 42 is numbered JF42.
    const qint64 id = NextId(db, QStringLiteral("maincheck"));
    RunSql(db,
        QStringLiteral("insert into maincheck (id, djtype, number, rq, customerid, jfchange, ifcheck, ifrollback, runner, zy) "
                       "values (?, ?, ?, ?, ?, ?, ?, 'false', ?, ?)"),
        { id, PointsAdjustment, QStringLiteral("JF%1").arg(id), date, customerid, points,
            audited ? QStringLiteral("true") : QStringLiteral("false"), user, note });
    return id;
}

} // namespace

void PointsAdjustmentAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    BeginBlock(ctx);
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    if (customerid <= 0)
        throw PostingRefusal(MissingCounterpartText);
    // When AddToFigures reports failure for this customer id, the posting is refused rather than
    // adding nothing.
    if (!AddToFigures(ctx, QStringLiteral("customer"), customerid, { { QStringLiteral("jf"), Num(ctx.header, QStringLiteral("jfchange")) } }))
        throw PostingRefusal(CounterpartMissingText);
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

QString AdjustPoints(Session& s, qint64 customerid, double points, const QString& note)
{
    const qint64 id = InsertAdjustment(s.db, customerid, points, s.SessionDate, s.SessionUser, note, false);
    return PostOwnDocument(s, PointsAdjustment, id);
}

void RecordPointsLeft(PostingContext& ctx, qint64 customerid, double points, const QString& note)
{
    if (!ctx.tx)
        throw MethodError(QStringLiteral("points recorded outside a posting block"));
    InsertAdjustment(ctx.db, customerid, points, ctx.curdate, ctx.username, note, true);
}
