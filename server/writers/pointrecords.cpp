/*
 * Zeroes customers' points. resetpoints first reads the matching customers into memory. For each
 * customer with current points, it posts a negative adjustment through AdjustPoints and then
 * clears both point columns. Everything runs in one WholeTransaction that commits only after every
 * customer succeeds.
 */
#include "writers/pointrecords.h"

#include "records/Urecord.h"
#include "records/wholetransaction.h"
#include "posting/points.h"

#include <QSqlQuery>

QString resetpoints(Session& s, const QStringList& args)
{
    if (s.SessionUser != QStringLiteral("超级用户"))
        return QStringLiteral("只有超级用户才有此项操作的权限。");
    const QString where = Arg(args, 0).trimmed();
    // The where text must be empty, which selects every customer, or begin with "where". Anything
    // else answers "false" before a transaction opens. The text itself is appended to the SQL as
    // given.
    if (!where.isEmpty() && !where.startsWith(QStringLiteral("where"), Qt::CaseInsensitive))
        return QStringLiteral("false");
    try {
        // Whole: each reset is audited by posting inside it.
        WholeTransaction tx(s.db);
        struct Held {
            qint64 id;
            double jf, qcjf;
        };
        // The rows are read in full and the query finished before any update. The select is then
        // no longer open while AdjustPoints and the updates run on the same connection.
        QList<Held> held;
        QSqlQuery q = RunSql(s.db, QStringLiteral("select customer.id, customer.jf, customer.qcjf from customer ") + where);
        while (q.next())
            held.append({ q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble() });
        q.finish();
        for (const Held& h : held) {
            // A customer with no points at all gets neither a posting nor an update.
            if (h.jf == 0 && h.qcjf == 0)
                continue;
            // Only the current points go through posting. Opening points (qcjf) are cleared by the
            // update alone, with no adjustment for them.
            if (h.jf != 0)
                if (const QString reply = AdjustPoints(s, h.id, -h.jf, QStringLiteral("积分清零")); !reply.startsWith(QLatin1String("true")))
                    return reply; // rolled back with the transaction
            RunSql(s.db, QStringLiteral("update customer set qcjf=0, jf=0 where id=?"), { h.id });
        }
        tx.Commit();
        return QStringLiteral("true");
    } catch (const std::exception&) {
        // Any exception thrown along the way, from posting or from SQL, is reported only as
        // "false".
        return QStringLiteral("false");
    }
}
