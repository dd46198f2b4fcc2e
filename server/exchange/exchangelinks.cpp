#include "exchangelinks.h"
#include "exchangeimport.h"

#include "writers/Uwriters.h"
#include "session/methods.h"
#include "documents/redcopies.h"
#include "maintenance/tablefiles.h"
#include "posting/Uposting.h"

#include <QSet>
#include <QSqlQuery>

#include <functional>

namespace {
// How a red-letter copy's note begins, for packages made before copies
// were tied to their originals.
const QString kRedLetter = QStringLiteral("红字反冲");

bool IsOrder(const QString& djtype) { return djtype.contains(QStringLiteral("订单")); }

qint64 IdOf(const QVariant& value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}
} // namespace

QString DocumentLabel(const QVariant& number, const QVariant& djtype)
{
    return QStringLiteral("“%1”（%2）").arg(number.toString(), djtype.toString());
}

QString WithLinkedDocuments(const QString& where, QVariantList* binds)
{
    const QString chosen = QStringLiteral("select id from maincheck where ") + where;
    const QStringList parts {
        chosen,
        QStringLiteral("select ysdjid from maincheck where ") + where,
        QStringLiteral("select pjdid from maincheck where ") + where,
        QStringLiteral("select o.id from maincheck o where o.djtype like '%订单%' and o.number in (select ddbh from maincheck where %1)").arg(where),
        // The original of a red-letter copy, by the copy's tie.
        OriginalsOf(chosen),
    };
    const QVariantList once = *binds;
    for (int i = 1; i < parts.size(); ++i)
        *binds << once;
    return QStringLiteral("id in (") + parts.join(QStringLiteral(" union ")) + QStringLiteral(")");
}

void ExportRedCopies(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds)
{
    QString rows = QStringLiteral("originalid is not null");
    if (!where.isEmpty())
        rows = QStringLiteral("checkid in (select id from maincheck where ") + where + QStringLiteral(")");
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from redcopy where ") + rows, binds);
    const bool any = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (any)
        WriteTableFile(db, kRedCopies, folder, rows, binds);
}

PackageLinks::PackageLinks(QSqlDatabase& db, PackageFile& headers, PackageFile& origins, const DocumentImport& how)
    : m_db(db), m_sender(how.sender), m_here(how.here), m_waitingFor(how.waitingFor)
{
    // A package made before copies were tied knows them by their notes.
    m_tiesKnown = how.redCopies && how.redCopies->IsOpen();
    if (m_tiesKnown)
        for (const QSqlRecord& tie : how.redCopies->Rows())
            m_copyOf.insert(tie.value(QStringLiteral("checkid")).toLongLong(), tie.value(QStringLiteral("originalid")).toLongLong());
    const QList<QSqlRecord> rows = headers.Rows();
    QList<qint64> order;
    for (const QSqlRecord& header : rows) {
        const qint64 id = header.value(QStringLiteral("id")).toLongLong();
        m_byId.insert(id, header);
        order << id;
        const QString djtype = header.value(QStringLiteral("djtype")).toString();
        if (IsOrder(djtype) && !IsRedCopy(header))
            m_orders.insert(header.value(QStringLiteral("number")).toString(), id);
    }
    if (origins.IsOpen())
        for (const QSqlRecord& o : origins.Rows(QStringLiteral("storeid>=0")))
            m_carried.insert(o.value(QStringLiteral("checkid")).toLongLong(),
                             { o.value(QStringLiteral("storeid")).toLongLong(), o.value(QStringLiteral("sourceid")).toLongLong() });
    // Each document after the package's documents it names; a document
    // met again while its own links are being placed is placed as it
    // stands (two documents naming each other cannot both come first).
    QSet<qint64> placed;
    QSet<qint64> placing;
    std::function<void(qint64)> place = [&](qint64 id) {
        if (placed.contains(id) || placing.contains(id))
            return;
        placing.insert(id);
        const QSqlRecord& header = m_byId[id];
        for (const qint64 linked : { IdOf(header.value(QStringLiteral("ysdjid"))), IdOf(header.value(QStringLiteral("pjdid"))), OrderIn(header) })
            if (linked != 0 && linked != id && m_byId.contains(linked))
                place(linked);
        placing.remove(id);
        placed.insert(id);
        m_ordered << header;
    };
    for (const qint64 id : order)
        place(id);
}

bool PackageLinks::IsRedCopy(const QSqlRecord& header) const
{
    if (m_tiesKnown)
        return m_copyOf.contains(header.value(QStringLiteral("id")).toLongLong());
    return header.value(QStringLiteral("description")).toString().startsWith(kRedLetter);
}

QPair<qint64, qint64> PackageLinks::OriginOf(qint64 packageId) const
{
    return m_carried.value(packageId, { m_sender, packageId });
}

qint64 PackageLinks::LocalId(qint64 packageId) const
{
    const auto [site, source] = OriginOf(packageId);
    if (site == m_here) {
        QSqlQuery q = RunSql(m_db, QStringLiteral("select id from maincheck where id=?"), { source });
        if (q.next())
            return q.value(0).toLongLong();
        // One of this site's own that a restore took away and a package
        // brought back: its copy.
    }
    QSqlQuery q = RunSql(m_db, QStringLiteral("select m.id from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=? and o.sourceid=?"),
                         { site, source });
    return q.next() ? q.value(0).toLongLong() : 0;
}

PackageLinks::Target PackageLinks::TargetOf(qint64 packageId) const
{
    Target target;
    target.local = LocalId(packageId);
    if (target.local != 0) {
        QSqlQuery q = RunSql(m_db, QStringLiteral("select number from maincheck where id=?"), { target.local });
        if (q.next())
            target.number = q.value(0).toString();
    }
    const auto header = m_byId.constFind(packageId);
    if (header != m_byId.constEnd())
        target.label = DocumentLabel(header->value(QStringLiteral("number")), header->value(QStringLiteral("djtype")));
    else
        target.label = m_waitingFor.value(packageId);
    return target;
}

qint64 PackageLinks::OrderIn(const QSqlRecord& header) const
{
    const QString ddbh = header.value(QStringLiteral("ddbh")).toString();
    if (ddbh.isEmpty())
        return 0;
    const qint64 self = header.value(QStringLiteral("id")).toLongLong();
    // The first order of that number, as the posting finds it.
    qint64 found = 0;
    for (auto it = m_orders.constFind(ddbh); it != m_orders.constEnd() && it.key() == ddbh; ++it)
        if (*it != self && (found == 0 || *it < found))
            found = *it;
    return found;
}

PackageLinks::Target PackageLinks::OrderTakenBefore(const QString& ddbh) const
{
    // The sender's order of that number that an earlier package brought;
    // while it is not here the document waits for it.
    Target target;
    target.label = QStringLiteral("“%1”（订单）").arg(ddbh);
    QSqlQuery q = RunSql(m_db, QStringLiteral("select m.id, m.number from maincheck m join checkorigin o on o.checkid=m.id and o.storeid=? "
                                              "where m.djtype like '%订单%' and m.number=? order by m.id limit 1"),
                         { m_sender, ddbh });
    if (q.next()) {
        target.local = q.value(0).toLongLong();
        target.number = q.value(1).toString();
    }
    return target;
}

PackageLinks::Links PackageLinks::LinksOf(const QSqlRecord& header) const
{
    Links links;
    // A document named by id that the package does not carry is not there
    // where the package was made either: the link names nothing, unless an
    // earlier package brought it.
    if (const qint64 settled = IdOf(header.value(QStringLiteral("ysdjid"))); settled != 0)
        links.settled = TargetOf(settled);
    if (const qint64 sale = IdOf(header.value(QStringLiteral("pjdid"))); sale != 0)
        links.sale = TargetOf(sale);
    if (const QString ddbh = header.value(QStringLiteral("ddbh")).toString(); !ddbh.isEmpty()) {
        const qint64 order = OrderIn(header);
        links.order = order != 0 ? TargetOf(order) : OrderTakenBefore(ddbh);
    }
    return links;
}

QString PackageLinks::Held(const QSqlRecord& header)
{
    const Links links = LinksOf(header);
    QStringList missing;
    for (const auto& target : { links.settled, links.sale, links.order })
        if (target && target->local == 0 && !target->label.isEmpty())
            missing << target->label;
    if (missing.isEmpty()) {
        // A document this site made that a restore took away and a package
        // brought back is here as a draft: what settles it waits until it is
        // audited again.
        const qint64 settled = IdOf(header.value(QStringLiteral("ysdjid")));
        if (!links.settled || links.settled->local == 0 || OriginOf(settled).first != m_here)
            return QString();
        QSqlQuery q = RunSql(m_db, QStringLiteral("select number, djtype from maincheck where id=? and id<>? and ifnull(ifcheck, '')<>'true'"),
                             { links.settled->local, OriginOf(settled).second });
        if (!q.next())
            return QString();
        return QStringLiteral("单据%1没有导入：它关联的单据%2在本处是草稿（本处恢复数据后由数据包带回），请先审核该单据，再导入此数据包。")
            .arg(DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))), DocumentLabel(q.value(0), q.value(1)));
    }
    return QStringLiteral("单据%1没有导入：它关联的单据%2不在本处，请先导入该单据。")
        .arg(DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))), missing.join(QStringLiteral("、")));
}

void PackageLinks::Translate(RecordRow& row, const QSqlRecord& header)
{
    const Links links = LinksOf(header);
    if (links.settled)
        row.Set(QStringLiteral("ysdjid"), links.settled->local);
    if (links.sale)
        row.Set(QStringLiteral("pjdid"), links.sale->local);
    if (links.order) {
        row.Set(QStringLiteral("ddbh"), links.order->number);
        // The order by its id here (0: not here); the lines' order-line
        // identities travel with the order's lines unchanged.
        if (row.HasColumn(QStringLiteral("ddid")))
            row.Set(QStringLiteral("ddid"), links.order->local);
    } else if (row.HasColumn(QStringLiteral("ddid"))) {
        row.Set(QStringLiteral("ddid"), QVariant()); // the sender's id names nothing here
    }
}

void PackageLinks::LinesTaken(qint64 id, const QSqlRecord& header)
{
    if (IsOrder(header.value(QStringLiteral("djtype")).toString()))
        RunSql(m_db, QStringLiteral("update detailcheck set sfnumberhj=0 where checkid=?"), { id });
}

QString PackageLinks::SiteName() const { return m_sender == kHeadOfficeSite ? QStringLiteral("总部") : QStringLiteral("分店"); }

QString PackageLinks::Reversed(Session* session, const QSqlRecord& header)
{
    // Only the sender's own documents: a copy it took in from elsewhere and
    // reversed there undoes its own booking, not the original's.
    const qint64 packageId = header.value(QStringLiteral("id")).toLongLong();
    if (IsRedCopy(header) || m_carried.contains(packageId))
        return QString();
    const qint64 local = LocalId(packageId);
    if (local == 0)
        return QString();
    QSqlQuery q = RunSql(m_db, QStringLiteral("select number, djtype, ifcheck, ifrollback from maincheck where id=?"), { local });
    if (!q.next())
        return QString();
    const QString number = q.value(0).toString();
    const QString djtype = q.value(1).toString();
    const bool audited = q.value(2).toString() == QLatin1String("true");
    const bool reversed = q.value(3).toString() == QLatin1String("true");
    q.finish();
    if (reversed)
        return QString();
    const QString what = QStringLiteral("单据%1已在%2反冲，")
                             .arg(DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))), SiteName());
    // An order is taken in with the flag it has there; one that was never
    // audited here has booked nothing either. It goes as a draft goes, by
    // the document writer's delete; while documents here settle it or
    // belong to it, it stays, marked reversed as its original is, so that
    // they name a document that is there and none of them settles it.
    if (!audited) {
        if (!session)
            return what + QStringLiteral("本处未审核的“%1”请在本处删除。").arg(number);
        QStringList naming;
        QSqlQuery n = RunSql(m_db, QStringLiteral("select number, djtype from maincheck where (ysdjid=? or pjdid=?) and id<>? order by id"),
                             { local, local, local });
        while (n.next())
            naming << DocumentLabel(n.value(0), n.value(1));
        n.finish();
        if (!naming.isEmpty()) {
            WriteTransaction tx(m_db);
            RunSql(m_db, QStringLiteral("update maincheck set ifrollback='true' where id=? and ifcheck='false'"), { local });
            tx.Commit();
            return what + QStringLiteral("本处未审核的“%1”已标为反冲，没有删除：本处的单据%2关联它。").arg(number, naming.join(QStringLiteral("、")));
        }
        const QString deleted = writecheckinfo(*session, { QString(), QStringLiteral("删除"), QString::number(local) });
        if (!deleted.startsWith(QLatin1String("true")))
            return what + QStringLiteral("本处未审核的“%1”没有删除（%2），请在本处删除。").arg(number, deleted);
        WriteTransaction tx(m_db);
        RunSql(m_db, QStringLiteral("delete from checkorigin where checkid=?"), { local });
        tx.Commit();
        return what + QStringLiteral("本处未审核的“%1”已删除。").arg(number);
    }
    const QString reply = session ? PostDocument(*session, djtype, local, ReverseAction, QStringLiteral("yes"), session->SessionUser, session->SessionDate)
                                  : FailedReply;
    if (reply == QLatin1String("true")) {
        TieCopyToSendersCopy(packageId, local);
        return what + QStringLiteral("本处已审核的“%1”已反冲。").arg(number);
    }
    return what + QStringLiteral("本处已审核的“%1”没有反冲（%2），请在本处反冲。").arg(number, reply);
}

void PackageLinks::TieCopyToSendersCopy(qint64 packageId, qint64 local)
{
    // The red copy just made here is the copy here of the sender's (the
    // package's tie names it): known by the sender's copy's origin, it is
    // never offered as this site's own, and the sender's never comes as a
    // second one.
    qint64 sendersCopy = 0;
    for (auto it = m_copyOf.constBegin(); it != m_copyOf.constEnd(); ++it)
        if (it.value() == packageId && (sendersCopy == 0 || it.key() > sendersCopy))
            sendersCopy = it.key();
    if (sendersCopy == 0)
        return;
    QSqlQuery q = RunSql(m_db, QStringLiteral("select max(checkid) from redcopy where originalid=?"), { local });
    const qint64 copy = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (copy == 0)
        return;
    const auto [site, source] = OriginOf(sendersCopy);
    WriteTransaction tx(m_db);
    RunSql(m_db, QStringLiteral("insert or replace into checkorigin (storeid, sourceid, checkid) values (?, ?, ?)"), { site, source, copy });
    tx.Commit();
}
