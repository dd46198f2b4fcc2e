/*
 * Answers refusal texts for deleting a counterpart, for moving it between customer and supplier
 * kinds, and for a class outside the known roots. Each check is an existence query, and the first
 * one that matches decides the message. An empty text means nothing holds the change back.
 */
#include "writers/counterpartinuse.h"

#include "records/Urecord.h"
#include "posting/primitives.h"

namespace {

bool Any(QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    return RunSql(db, sql, binds).next();
}

} // namespace

QString CounterpartDeleteRefusal(QSqlDatabase& db, qint64 customerId)
{
    // Both columns are checked, so a counterpart named only as a sale's introducer is kept too.
    if (Any(db, QStringLiteral("select 1 from maincheck where customerid=? or jsrid=? limit 1"), { customerId, customerId }))
        return QStringLiteral("此往来客商已有单据或业务草稿，不允许删除。");
    // Null points count as zero and do not block the delete.
    if (Any(db, QStringLiteral("select 1 from customer where id=? and ifnull(jf,0)<>0"), { customerId }))
        return QStringLiteral("此客户还有积分，不允许删除。");
    if (Any(db, QStringLiteral("select 1 from card where customerid=? limit 1"), { customerId }))
        return QStringLiteral("此客户还有储值卡，不允许删除。");
    if (Any(db, QStringLiteral("select 1 from customerbl where customerid=? limit 1"), { customerId }))
        return QStringLiteral("此客户还有配镜记录，不允许删除。");
    return QString();
}

QString CounterpartClassChangeRefusal(QSqlDatabase& db, qint64 customerId, const QString& oldClass, const QString& newClass)
{
    const CounterpartKind from = KindOfClass(oldClass);
    const CounterpartKind to = KindOfClass(newClass);
    // When both classes map to the same kind, no query runs.
    if (from == to)
        return QString();
    if (Any(db, QStringLiteral("select 1 from customer where id=? and (ifnull(ysmoney,0)<>0 or ifnull(yfmoney,0)<>0)"), { customerId }))
        return QStringLiteral("此往来客商的应收应付款不为零，不能在客户与供货商之间改变类别。");
    if (Any(db,
            QStringLiteral("select 1 from maincheck where customerid=? and ifcheck='true' and ifrollback='false' limit 1"), { customerId }))
        return QStringLiteral("此往来客商已有审核的单据，不能在客户与供货商之间改变类别。");
    return QString();
}

QString CounterpartRootRefusal(const QString& wname, const QString& newClass)
{
    // Only classes of the Other kind are refused. The editor's kind picks between the supplier
    // wording and the customer wording.
    if (newClass.isEmpty() || KindOfClass(newClass) != CounterpartKind::Other)
        return QString();
    if (wname == QStringLiteral("供货商录入"))
        return QStringLiteral("类别必需包含[/供货商]");
    return QStringLiteral("类别必需包含[/零售客户]或[/批发客户]");
}
