#include "exchange.h"
#include "exchangeimport.h"
#include "checkorigins.h"
#include "exchangelinks.h"
#include "packagerows.h"
#include "exchangememory.h"
#include "exchangedropped.h"
#include "sqltext.h"
#include "maintenance/tablefiles.h"
#include "storage/statementcache.h"

#include <QSet>
#include <QSqlQuery>
#include <QtMath>

#include <optional>

namespace {
// The index the records' lookup by customer and examination date runs on
// while a large package is taken. The set's own index is by customer only,
// so each lookup reads every record of the customer: harmless for a day's
// records, quadratic for millions. Made inside the import's transaction and
// dropped before it commits (a refused import takes it away with the rest).
class RecordsLookupIndex {
public:
    explicit RecordsLookupIndex(QSqlDatabase& db) : m_db(db) {}
    ~RecordsLookupIndex()
    {
        if (!m_made)
            return;
        // A cached statement still stepping on the index would keep it.
        if (IsWriting(m_db)) {
            MarkWriting(m_db, false);
            MarkWriting(m_db, true);
        }
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DROP INDEX IF EXISTS main.customerbl_taking"));
    }
    void Make()
    {
        if (m_made)
            return;
        RunSql(m_db, QStringLiteral("CREATE INDEX IF NOT EXISTS main.customerbl_taking ON customerbl (customerid, lower(coalesce(jcrq, '')))"));
        m_made = true;
    }

private:
    QSqlDatabase& m_db;
    bool m_made = false;
};

// Records taken before the lookup index is worth its making.
constexpr qint64 kRecordsBeforeIndex = 2000;
}

void ImportRecords(QSqlDatabase& db, PackageFile& records, const QHash<qint64, qint64>& customers)
{
    // Read row by row, and what is here looked up by the indexes: a package
    // of millions of records holds one of them in memory at a time.
    LargeCache cache(db, 64);
    RecordsLookupIndex lookup(db);
    qint64 read = 0;
    for (PackageRows rows(records); rows.Next();) {
        if (++read == kRecordsBeforeIndex)
            lookup.Make();
        const QSqlRecord& record = rows.Row();
        const auto local = customers.constFind(record.value(QStringLiteral("customerid")).toLongLong());
        if (local == customers.constEnd())
            continue;
        QSqlQuery q = RunSql(db, QStringLiteral("select number, name from customer where id=?"), { *local });
        if (!q.next())
            continue;
        const QString number = q.value(0).toString();
        const QString name = q.value(1).toString();
        q.finish();
        q = RunSql(db, QStringLiteral("select 1 from customerbl where customerid=? and lower(coalesce(jcrq, ''))=lower(?) limit 1"),
                   { *local, record.value(QStringLiteral("jcrq")).toString() });
        const bool known = q.next();
        q.finish();
        if (known)
            continue;
        WriteTransaction tx(db);
        RecordRow row(db, QStringLiteral("customerbl"));
        CopyPackageRow(row, record, {}, false, false);
        row.Set(QStringLiteral("id"), NextId(db, QStringLiteral("customerbl")));
        row.Set(QStringLiteral("customerid"), *local);
        row.Set(QStringLiteral("number"), number);
        row.Set(QStringLiteral("name"), name);
        row.Insert();
        tx.Commit();
    }
}

namespace {
struct Origin {
    qint64 site = 0;
    qint64 id = 0;
};

// The origins of the documents taken in before whose copies are still here
// or were closed by a year end (a copy deleted since, or lost to a restore,
// comes again), read once.
QSet<QPair<qint64, qint64>> OriginsHere(QSqlDatabase& db)
{
    QSet<QPair<qint64, qint64>> here = ClosedOrigins(db);
    here.unite(DroppedOrigins(db));
    QSqlQuery q = RunSql(db, QStringLiteral("select o.storeid, o.sourceid from checkorigin o join maincheck m on m.id=o.checkid where o.storeid>=0"));
    while (q.next())
        here.insert({ q.value(0).toLongLong(), q.value(1).toLongLong() });
    return here;
}

// A document held before origins were kept, and not known as taken in.
struct EarlierDocument {
    qint64 id = 0;
    QString djtype;
    QString rq;
    double sfmoney = 0;
};

// Those documents by number: one of them may be the copy an earlier import
// made of a package document, which was then known by its figures.
QMultiHash<QString, EarlierDocument> EarlierDocuments(QSqlDatabase& db)
{
    QMultiHash<QString, EarlierDocument> earlier;
    QSqlQuery q = RunSql(db, QStringLiteral("select m.id, m.number, m.djtype, m.rq, m.sfmoney from maincheck m "
                                            "where m.id<=(select coalesce(max(checkid), 0) from checkorigin where storeid=-1) "
                                            "and not exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)"));
    while (q.next())
        earlier.insert(q.value(1).toString().toLower(), { q.value(0).toLongLong(), q.value(2).toString(), q.value(3).toString(), q.value(4).toDouble() });
    return earlier;
}

// The earlier copy of a package document, taken out of the list; 0 when
// there is none.
qint64 TakeEarlierCopy(QMultiHash<QString, EarlierDocument>& earlier, const QSqlRecord& header)
{
    const QString number = header.value(QStringLiteral("number")).toString().toLower();
    for (auto it = earlier.find(number); it != earlier.end() && it.key() == number; ++it) {
        if (it->djtype == header.value(QStringLiteral("djtype")).toString() && it->rq == header.value(QStringLiteral("rq")).toString()
            && qAbs(it->sfmoney - header.value(QStringLiteral("sfmoney")).toDouble()) < 0.005) {
            const qint64 id = it->id;
            earlier.erase(it);
            return id;
        }
    }
    return 0;
}

// Whether the document of that origin is here: one taken in before, or this
// site's own one still held.
bool AlreadyHere(QSqlDatabase& db, const Origin& origin, const DocumentImport& how, const QSet<QPair<qint64, qint64>>& taken)
{
    if (taken.contains({ origin.site, origin.id }))
        return true;
    if (origin.site != how.here)
        return false;
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from maincheck where id=?"), { origin.id });
    if (q.next())
        return true;
    q.finish();
    return ClosedOwnDocument(db, origin.id) || DroppedHere(db, origin.site, origin.id, how.here);
}

// A number no document here holds: the number itself, or with the suffix
// (and a count after that when even that is taken).
QString FreeNumber(const QString& number, const QString& suffix, const QSet<QString>& taken)
{
    if (number.isEmpty() || !taken.contains(number.toLower()))
        return number;
    const QString base = number + QStringLiteral("-") + suffix;
    QString candidate = base;
    for (int n = 2; taken.contains(candidate.toLower()); ++n)
        candidate = base + QStringLiteral("-") + QString::number(n);
    return candidate;
}
} // namespace

void ImportDocuments(QSqlDatabase& db, PackageFile& headers, PackageFile& lines, PackageFile& origins, DocumentImport& how)
{
    EnsureCheckOrigins(db);
    QSet<QPair<qint64, qint64>> taken = OriginsHere(db);
    QMultiHash<QString, EarlierDocument> earlier = EarlierDocuments(db);
    QSet<QString> numbers;
    QSqlQuery q = RunSql(db, QStringLiteral("select number from maincheck"));
    while (q.next())
        numbers.insert(q.value(0).toString().toLower());
    q.finish();
    // A document the sender itself took in from a third site keeps that
    // site's origin.
    QHash<qint64, Origin> carried;
    if (origins.IsOpen())
        for (const QSqlRecord& o : origins.Rows(QStringLiteral("storeid>=0")))
            carried.insert(o.value(QStringLiteral("checkid")).toLongLong(),
                           { o.value(QStringLiteral("storeid")).toLongLong(), o.value(QStringLiteral("sourceid")).toLongLong() });

    // The lines go over by one statement per document from the package file
    // attached read only, under new ids taken as one run from the counter.
    const QHash<qint64, QVariantList> linesOf = lines.RowidsBy(QStringLiteral("checkid"));
    std::optional<AttachedPackage> attached;
    QString lineColumns;
    if (lines.IsOpen()) {
        attached.emplace(db, lines.Path(), QStringLiteral("pklines"));
        QStringList columns = SharedColumns(db, QStringLiteral("pklines"), QStringLiteral("detailcheck")).split(QLatin1Char(','));
        columns.removeIf([](const QString& c) { return c.compare(SqlIdent(QStringLiteral("id")), Qt::CaseInsensitive) == 0
                                                   || c.compare(SqlIdent(QStringLiteral("checkid")), Qt::CaseInsensitive) == 0; });
        lineColumns = columns.join(QLatin1Char(','));
    }

    const RecordRow blankHeader(db, QStringLiteral("maincheck"));
    PackageLinks links(db, headers, origins, how);
    // The header and lines of the package's document under id and number
    // here, inside the caller's transaction.
    const auto write = [&](const QSqlRecord& header, qint64 id, const QString& number, const QVariantList& rowids, const QVariant& customer) {
        RecordRow row = blankHeader; // a copy shares the column index
        CopyPackageRow(row, header, { QStringLiteral("id") }, true, true);
        row.Set(QStringLiteral("id"), id);
        row.Set(QStringLiteral("number"), number);
        if (!header.value(QStringLiteral("djtype")).toString().contains(QStringLiteral("订单")))
            row.Set(QStringLiteral("ifcheck"), QStringLiteral("false"));
        if (customer.isValid())
            row.Set(QStringLiteral("customerid"), customer);
        // Its introducer likewise; one the package does not carry (a package
        // of an earlier version) is left out rather than name whoever holds
        // that id here.
        const QVariant introducer = header.value(QStringLiteral("jsrid"));
        if (!introducer.isNull() && !introducer.toString().isEmpty() && introducer.toLongLong() != 0) {
            const auto local = how.customers.constFind(introducer.toLongLong());
            row.Set(QStringLiteral("jsrid"), local == how.customers.constEnd() ? QVariant(0) : QVariant(*local));
        }
        links.Translate(row, header);
        for (const char* column : { "chstoreid", "jhstoreid", "jpstoreid", "jjstoreid" }) {
            const QVariant store = header.value(QLatin1String(column));
            if (!store.isNull() && how.stores.contains(store.toLongLong()))
                row.Set(QLatin1String(column), how.stores.value(store.toLongLong()));
        }
        row.Insert();
        if (!rowids.isEmpty()) {
            QStringList marks;
            marks.fill(QStringLiteral("?"), rowids.size());
            QVariantList binds { NextIdRun(db, QStringLiteral("detailcheck"), rowids.size()), id };
            binds << rowids;
            RunSql(db, QStringLiteral("insert into detailcheck (id, checkid, %1) select ? - 1 + row_number() over (order by rowid), ?, %1 "
                                      "from pklines.detailcheck where rowid in (%2)")
                           .arg(lineColumns, marks.join(QLatin1Char(','))),
                   binds);
        }
        links.LinesTaken(id, header);
    };
    // The customer a document of the package names, as it is here: the
    // sender's id must never reach a customer here of that id.
    const auto customerOf = [&](const QSqlRecord& header) {
        const QVariant named = header.value(QStringLiteral("customerid"));
        if (named.isNull() || named.toString().isEmpty() || named.toLongLong() == 0)
            return QVariant();
        const auto local = how.customers.constFind(named.toLongLong());
        if (local == how.customers.constEnd())
            throw ImportStop { how.packageFault };
        return QVariant(*local);
    };
    // What tells a changed document: its amount and date, and its lines'
    // goods, quantities, prices and amounts in order. (Not its note or save
    // time: a copy taken in before origins were kept may differ there.)
    const QString lineText = QStringLiteral("select group_concat(t, ';') from (select coalesce(goodsid, '') || ':' || round(coalesce(number, 0), 4) || ':' || "
                                            "round(coalesce(price, 0), 4) || ':' || round(coalesce(je, 0), 4) as t from %1 order by %2)");
    const auto headerText = [](const QVariant& money, const QVariant& date) {
        return QStringLiteral("%1|%2").arg(QString::number(money.toDouble(), 'f', 4), date.toString());
    };
    // A copy here of the sender's own document, which the sender offers
    // again: a draft here takes the sender's changes (same id and number
    // here); an audited one is never overwritten, and the reply says so.
    // False when there is no copy here (deleted, or closed by a year end).
    const auto RenewChangedCopy = [&](const QSqlRecord& header, const Origin& origin, const QVariantList& rowids) {
        QSqlQuery q = RunSql(db, QStringLiteral("select m.id, m.number, m.ifcheck, m.sfmoney, m.rq from checkorigin o "
                                                "join maincheck m on m.id=o.checkid where o.storeid=? and o.sourceid=?"),
                             { origin.site, origin.id });
        if (!q.next())
            return false;
        const qint64 local = q.value(0).toLongLong();
        const QString number = q.value(1).toString();
        const bool audited = q.value(2).toString() == QLatin1String("true");
        const QString here = headerText(q.value(3), q.value(4));
        q.finish();
        const QString there = headerText(header.value(QStringLiteral("sfmoney")), header.value(QStringLiteral("rq")));
        QString linesHere;
        QString linesThere;
        q = RunSql(db, lineText.arg(QStringLiteral("(select * from main.detailcheck where checkid=%1)").arg(local), QStringLiteral("id")));
        if (q.next())
            linesHere = q.value(0).toString();
        q.finish();
        QStringList rows;
        for (const QVariant& rowid : rowids)
            rows << QString::number(rowid.toLongLong());
        q = RunSql(db, lineText.arg(QStringLiteral("(select rowid as r, * from pklines.detailcheck where rowid in (%1))").arg(rows.isEmpty() ? QStringLiteral("-1") : rows.join(QLatin1Char(','))),
                                    QStringLiteral("r")));
        if (q.next())
            linesThere = q.value(0).toString();
        q.finish();
        if (here == there && linesHere == linesThere)
            return true;
        const QString label = DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype")));
        if (audited) {
            how.notTaken << QStringLiteral("单据%1在%2修改过，本处已审核，没有改变，请核对。")
                                .arg(label, how.sender == kHeadOfficeSite ? QStringLiteral("总部") : QStringLiteral("分店"));
            return true;
        }
        const QVariant customer = customerOf(header);
        WriteTransaction tx(db);
        RunSql(db, QStringLiteral("delete from detailcheck where checkid=?"), { local });
        RunSql(db, QStringLiteral("delete from maincheck where id=?"), { local });
        write(header, local, number, rowids, customer);
        tx.Commit();
        return true;
    };
    // A copy deleted here as a draft is a tombstone for the copy only: once
    // its maker has audited the document, it is taken again, and the reply
    // says so. Its draft stays deleted.
    const auto RetakeDroppedCopy = [&](const QSqlRecord& header, const Origin& origin) {
        if (header.value(QStringLiteral("ifcheck")).toString() != QLatin1String("true") || !DroppedHere(db, origin.site, origin.id, how.here))
            return false;
        if (ClosedOrigins(db).contains({ origin.site, origin.id }))
            return false;
        WriteTransaction tx(db);
        RunSql(db, QStringLiteral("delete from chaindropped where storeid=? and sourceid=?"), { origin.site, origin.id });
        tx.Commit();
        how.notTaken << QStringLiteral("单据%1在本处作为草稿删除过，%2已审核，已重新导入。")
                            .arg(DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))),
                                 how.sender == kHeadOfficeSite ? QStringLiteral("总部") : QStringLiteral("分店"));
        return true;
    };
    for (const QSqlRecord& header : links.Ordered()) {
        if (header.value(QStringLiteral("ifrollback")).toString() == QLatin1String("true")) {
            if (const QString undone = links.Reversed(how.session, header); !undone.isEmpty())
                how.notTaken << undone;
            continue;
        }
        const qint64 packageId = header.value(QStringLiteral("id")).toLongLong();
        const Origin origin = carried.value(packageId, Origin { how.sender, packageId });
        if (taken.contains({ origin.site, origin.id })) {
            // The sender's own document again: a draft it changed since, or
            // one whose draft copy was deleted here and that its maker has
            // audited since, which is taken again.
            const bool own = origin.site == how.sender && origin.site != how.here;
            if (own && lines.IsOpen() && !header.value(QStringLiteral("djtype")).toString().contains(QStringLiteral("订单"))
                && RenewChangedCopy(header, origin, linesOf.value(packageId)))
                continue;
            if (!own || !RetakeDroppedCopy(header, origin))
                continue;
        } else if (AlreadyHere(db, origin, how, taken)) {
            continue;
        }
        if (const qint64 copy = TakeEarlierCopy(earlier, header)) {
            // Known from now on by where it came from.
            WriteTransaction tx(db);
            RunSql(db, QStringLiteral("insert or replace into checkorigin (storeid, sourceid, checkid) values (?, ?, ?)"), { origin.site, origin.id, copy });
            tx.Commit();
            taken.insert({ origin.site, origin.id });
            continue;
        }
        if (how.held.contains(packageId)) {
            how.notTaken << how.held.value(packageId);
            continue;
        }
        if (const QString held = links.Held(header); !held.isEmpty()) {
            how.notTaken << held;
            how.linkHeld.insert(packageId);
            continue;
        }
        const QString given = header.value(QStringLiteral("number")).toString();
        const QString number = FreeNumber(given, how.suffix, numbers);
        const QVariant customer = customerOf(header);
        if (!lines.IsOpen())
            throw ImportStop { how.packageFault };
        WriteTransaction tx(db);
        const qint64 id = NextId(db, QStringLiteral("maincheck"));
        write(header, id, number, linesOf.value(packageId), customer);
        RunSql(db, QStringLiteral("insert or replace into checkorigin (storeid, sourceid, checkid) values (?, ?, ?)"),
               { origin.site, origin.id, id });
        tx.Commit();
        numbers.insert(number.toLower());
        taken.insert({ origin.site, origin.id });
        if (number != given)
            how.renumbered << given + QStringLiteral(" → ") + number;
    }
}
