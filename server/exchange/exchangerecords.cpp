// Account subjects and stores, and goods and employees a branch added before
// it had a range of its own (records/siteranges.h), keep the head office's ids
// at a branch, so such a record a branch adds itself takes an id that head
// office gives to another record sooner or later. Merging by id would turn the
// branch's record, with everything that names it (stock, loans, document
// lines, the journal), into that other record; such a package is refused
// before anything is written, naming the records.
//
// A branch tells its copies of head-office records from the ones it added
// by the highest id of each table it has taken in from head office (the
// mark): every id a branch gives among the shared ids lies above all the
// shared ids it holds, so a record above the mark is the branch's own. A record of its own that a package
// passed over while the mark rose beyond it stays listed as the branch's.
// Numbers tell nothing there: both sites count numbers from the same shipped
// counter. A new account set starts with the marks of its shipped records;
// the head office's export and its backup raise its own marks, so a branch
// made from the head office's backup knows the head office's records too.
//
// Marks are the rule of records made before ranges only: a goods item,
// stock row or employee a branch that knows its site adds takes an id of its
// own range (records/siteranges.h), always its own, and an id of another
// site's range is never its own. So the marks, the lists under them and the
// refusal look at the shared range (ids below siteranges::kRangesFrom)
// alone.
#include "exchange.h"
#include "exchangerecords.h"
#include "records/exchangemarks.h"
#include "records/siteranges.h"
#include "records/branchstorechange.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace {
using namespace exchangemarks;
const QString& kGroup = kTakenIn;

struct Kind {
    QString table;
    QString label;
    QString mark; // the highest id taken in
    QString own;  // the branch's own ids under the mark
};

const QList<Kind>& Kinds()
{
    static const QList<Kind> kinds {
        { QStringLiteral("goods"), QStringLiteral("商品"), kLastGoods, OwnRecordsName(QStringLiteral("商品")) },
        { QStringLiteral("employee"), QStringLiteral("职员"), kLastEmployee, OwnRecordsName(QStringLiteral("职员")) },
        { QStringLiteral("subject"), QStringLiteral("会计科目"), kLastSubject, OwnRecordsName(QStringLiteral("科目")) },
        { QStringLiteral("store"), QStringLiteral("仓库"), kLastStore, OwnRecordsName(QStringLiteral("仓库")) },
    };
    return kinds;
}

const Kind& KindOf(const QString& table)
{
    for (const Kind& kind : Kinds())
        if (kind.table.compare(table, Qt::CaseInsensitive) == 0)
            return kind;
    throw RecordError(QStringLiteral("没有表：%1").arg(table));
}

// A systemset row of the group: its id (0 when there is none) and value.
struct SetRow {
    qint64 id = 0;
    QString value;
};

SetRow ReadRow(QSqlDatabase& db, const QString& name)
{
    SetRow row;
    QSqlQuery q = RunSql(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id"), { kGroup, name });
    if (q.next())
        row = { q.value(0).toLongLong(), q.value(1).toString() };
    return row;
}

void WriteRow(QSqlDatabase& db, const SetRow& row, const QString& name, const QString& value)
{
    if (row.id == 0)
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"), { NewSystemsetId(db), kGroup, name, value });
    else if (row.value != value)
        RunSql(db, QStringLiteral("update systemset set f_value=? where id=?"), { value, row.id });
}

// The mark of a table: -1 when the set has not kept one (made before marks
// were kept) or it is no whole number; with the branch's own ids under it.
struct Mark {
    qint64 value = -1;
    QSet<qint64> own;
};

Mark ReadMark(QSqlDatabase& db, const Kind& kind)
{
    Mark mark;
    bool ok = false;
    const qint64 value = ReadRow(db, kind.mark).value.trimmed().toLongLong(&ok);
    if (ok && value >= 0)
        mark.value = value;
    for (const QString& id : ReadRow(db, kind.own).value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qint64 n = id.trimmed().toLongLong(&ok);
        if (ok)
            mark.own.insert(n);
    }
    return mark;
}

QString OwnText(const QSet<qint64>& own)
{
    QList<qint64> ids(own.begin(), own.end());
    std::sort(ids.begin(), ids.end());
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// The records of one table that the package would turn into others, named.
QStringList OtherRecords(QSqlDatabase& db, const Kind& kind, PackageFile& rows, int* count)
{
    const Mark mark = ReadMark(db, kind);
    const bool marked = mark.value >= 0;
    // A record of the branch's own is the package's row only when head
    // office entered it under the same number and name. Without a mark a
    // copy keeps its number or its name, whichever head office did not
    // change.
    const QString numbers = QStringLiteral("lower(trim(coalesce(p.number, '')))=lower(trim(coalesce(g.number, '')))");
    const QString names = QStringLiteral("trim(coalesce(p.name, ''))=trim(coalesce(g.name, ''))");
    const QString same = numbers + (marked ? QStringLiteral(" and ") : QStringLiteral(" or ")) + names;
    const QString own = marked ? QStringLiteral("(g.id>? or instr(',' || ? || ',', ',' || g.id || ',')>0)") : QStringLiteral("1=1");
    const QVariantList binds = marked ? QVariantList { mark.value, OwnText(mark.own) } : QVariantList {};
    AttachedPackage attached(db, rows.Path(), QStringLiteral("pkowned"));
    QSqlQuery q = RunSql(db,
                         QStringLiteral("select g.number, g.name, p.number, p.name from pkowned.%1 p join main.%1 g on g.id=p.id "
                                        "where g.id<? and %2 and not (%3) order by g.id")
                             .arg(kind.table, own, same),
                         QVariantList { siteranges::kRangesFrom } + binds);
    QStringList named;
    while (q.next())
        if (++*count <= kRefusalNamesAtMost)
            named << QStringLiteral("%1：本分店的“%2”，总部的“%3”").arg(kind.label, RecordLabel(q.value(0), q.value(1)), RecordLabel(q.value(2), q.value(3)));
    return named;
}
} // namespace

QString RecordsOfTheBranch(QSqlDatabase& db, const QList<QPair<QString, PackageFile*>>& packages)
{
    QStringList named;
    int count = 0;
    for (const auto& [table, rows] : packages)
        if (rows && rows->IsOpen())
            named << OtherRecords(db, KindOf(table), *rows, &count);
    return PackageRefusal(QStringLiteral("没有导入任何数据：总部数据包中的记录与本分店自己录入的记录用了同一个标识，"
            "导入会把本分店的记录变成总部的另一条记录："),
        named, count, QStringLiteral("条记录"),
        QStringLiteral("这些记录是本分店在有自己的标识段之前录入的，用了总部的标识。"
            "本分店还没有用过的记录可以删除后重新录入（会用本分店自己的标识），再导入；已经用过的，请与总部联系处理这些标识相同的记录。"));
}

QList<qint64> OwnRecordIds(QSqlDatabase& db, const QString& table)
{
    const Kind& kind = KindOf(table);
    const Mark mark = ReadMark(db, kind);
    QList<qint64> ids;
    const qint64 site = siteranges::KeptSite(db);
    const siteranges::Range range = site >= 0 && siteranges::IsRanged(kind.table) ? siteranges::OfSite(site) : siteranges::Range { -1, -1 };
    if (mark.value < 0 && range.low < 0)
        return ids;
    QSqlQuery q = RunSql(db, QStringLiteral("select id from main.%1 where (id<? and ?>=0 and (id>? or instr(',' || ? || ',', ',' || id || ',')>0)) "
                                            "or id between ? and ? order by id")
                                 .arg(kind.table),
                         { siteranges::kRangesFrom, mark.value, mark.value, OwnText(mark.own), range.low, range.high });
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

void MarkRecordsTakenIn(QSqlDatabase& db, const QString& alias, const QString& table)
{
    const Kind& kind = KindOf(table);
    QSqlQuery q = RunSql(db, QStringLiteral("select min(id), max(id) from %1.%2 where id<?").arg(alias, kind.table), { siteranges::kRangesFrom });
    const bool any = q.next() && !q.isNull(1);
    const qint64 lowest = any ? q.value(0).toLongLong() : 0;
    const qint64 highest = any ? q.value(1).toLongLong() : 0;
    q.finish();
    if (!any)
        return;
    Mark mark = ReadMark(db, kind);
    // The records here that the package passed over, up to its highest id,
    // are the branch's own (in a set without a mark: from its lowest id on,
    // since a package of new records only starts there).
    const qint64 from = mark.value >= 0 ? mark.value : lowest - 1;
    q = RunSql(db, QStringLiteral("select id from main.%1 where id>? and id<=? and id not in (select id from %2.%1)").arg(kind.table, alias),
               { from, highest });
    while (q.next())
        mark.own.insert(q.value(0).toLongLong());
    q.finish();
    // A record the package carried is head office's from now on; one the
    // branch deleted is nothing to keep.
    QSet<qint64> kept;
    for (qint64 id : std::as_const(mark.own)) {
        q = RunSql(db, QStringLiteral("select (select count(*) from main.%1 where id=?), (select count(*) from %2.%1 where id=?)").arg(kind.table, alias),
                   { id, id });
        if (q.next() && q.value(0).toLongLong() > 0 && q.value(1).toLongLong() == 0)
            kept.insert(id);
        q.finish();
    }
    WriteRow(db, ReadRow(db, kind.mark), kind.mark, QString::number(std::max(mark.value, highest)));
    const SetRow ownRow = ReadRow(db, kind.own);
    if (ownRow.id != 0 || !kept.isEmpty())
        WriteRow(db, ownRow, kind.own, OwnText(kept));
}

void TakeOwnSite(QSqlDatabase& db)
{
    if (!IsBranch(db))
        return;
    WriteTransaction tx(db);
    siteranges::OwnSite(db);
    siteranges::TakeSite(db, DrawSiteAgain(db));
    tx.Commit();
}

void MarkHeadOfficeRecords(QSqlDatabase& db, const QStringList& tables)
{
    WriteTransaction tx(db);
    for (const QString& table : tables) {
        const Kind& kind = KindOf(table);
        QSqlQuery q = RunSql(db, QStringLiteral("select max(id) from main.%1 where id<?").arg(kind.table), { siteranges::kRangesFrom });
        const bool any = q.next() && !q.isNull(0);
        const qint64 highest = any ? q.value(0).toLongLong() : 0;
        q.finish();
        const Mark mark = ReadMark(db, kind);
        if (any && highest > mark.value)
            WriteRow(db, ReadRow(db, kind.mark), kind.mark, QString::number(highest));
    }
    tx.Commit();
}
