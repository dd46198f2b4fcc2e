/*
 * Moves a branch's records from one store id to another, at head office and at the branch.
 * BranchMoveRefusal runs first and writes nothing. MoveBranch renames the branch's settings rows,
 * repoints the site tables and moves its documents and stock inside one WholeTransaction, leaving
 * a pending row when a held folder exists. FinishHeldMove then renames that folder and rewrites
 * its headers. FollowStoreMove does the branch's side through the same MoveDocumentsToStore.
 */
#include "storemove.h"

#include "posting/stockstores.h"
#include "records/exchangemarks.h"
#include "records/siteranges.h"
#include "records/wholetransaction.h"
#include "maintenance/tablefiles.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>

namespace {
using namespace exchangemarks;

// Under kBranchesTakenIn: a move whose held documents' folder has still to
// follow ("from,to").
const QString kHeldMovePending = QStringLiteral("暂存单据待改仓库");

// The site tables are optional, so each use of one is guarded by this lookup in sqlite_master.
bool HasTable(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), { table });
    return q.next();
}

// A store without a row, or with a blank name, is shown by its id, so a refusal still names
// something.
QString StoreName(QSqlDatabase& db, qint64 store)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select name from store where id=?"), { store });
    const QString name = q.next() ? q.value(0).toString().trimmed() : QString();
    return name.isEmpty() ? QString::number(store) : name;
}

// The settings rows head office keeps of the branch under store, by id and
// name: under kBranchesTakenIn and kOfficeExport, named "分店<store>…" (the
// store's digits not followed by another digit).
QList<QPair<qint64, QString>> RowsOfStore(QSqlDatabase& db, qint64 store)
{
    // Example: store 1 gives prefix 分店1. Then 分店1的标识码 is kept, 分店12的标识码 is dropped because a digit
    // follows the prefix, and a name that is just 分店1 is dropped because it is no longer than the
    // prefix.
    const QString prefix = QStringLiteral("分店%1").arg(store);
    QList<QPair<qint64, QString>> rows;
    QSqlQuery q = RunSql(db, QStringLiteral("select id, name from systemset where mkey in (?, ?) and substr(name, 1, ?)=?"),
                         { kBranchesTakenIn, kOfficeExport, prefix.size(), prefix });
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (name.size() > prefix.size() && !name.at(prefix.size()).isDigit())
            rows.append({ q.value(0).toLongLong(), name });
    }
    return rows;
}

// The tables of the exchange's memory that know a site by its store, and
// the column.
const QList<QPair<QString, QString>>& SiteTables()
{
    static const QList<QPair<QString, QString>> tables = {
        { QStringLiteral("checkorigin"), QStringLiteral("storeid") },
        { QStringLiteral("chaindropped"), QStringLiteral("storeid") },
        { QStringLiteral("chainclosed"), QStringLiteral("storeid") },
        { QStringLiteral("customerorigin"), QStringLiteral("siteid") },
    };
    return tables;
}

// Whether head office took anything in under store (a branch sends under
// it, or did).
bool TakenUnder(QSqlDatabase& db, qint64 store)
{
    // Either a settings row of the branch or any site-table row with the store counts. One hit is
    // enough, so each table is probed with limit 1.
    if (!RowsOfStore(db, store).isEmpty())
        return true;
    for (const auto& [table, column] : SiteTables()) {
        if (!HasTable(db, table))
            continue;
        QSqlQuery q = RunSql(db, QStringLiteral("select 1 from %1 where %2=? limit 1").arg(table, column), { store });
        if (q.next())
            return true;
    }
    return false;
}

// Held documents live beside the database in one folder per store id, so moving a branch means
// renaming that folder.
QString HeldFolder(QSqlDatabase& db, qint64 store) { return HeldDocumentsFolder(db.databaseName()) + QStringLiteral("/") + QString::number(store); }

void MoveSiteRows(QSqlDatabase& db, qint64 from, qint64 to)
{
    for (const auto& [table, column] : SiteTables())
        if (HasTable(db, table))
            RunSql(db, QStringLiteral("update %1 set %2=? where %2=?").arg(table, column), { to, from });
}
} // namespace

void MoveDocumentsToStore(QSqlDatabase& db, const QString& where, qint64 from, qint64 to)
{
    // The audited documents' lines that moved goods in or out of from.
    QMap<qint64, StockMoved> moved; // by goods
    // Only documents that match where, are audited and not rolled back, and name from in any of
    // their four store columns feed the stock totals.
    const auto byStore = StockMovedByLines(db,
        QStringLiteral("(%1) and m.ifcheck='true' and m.ifrollback='false' and ? in (ifnull(m.jhstoreid,0), ifnull(m.chstoreid,0), "
                       "ifnull(m.jpstoreid,0), ifnull(m.jjstoreid,0))").arg(where),
        { from });
    // The totals come keyed by goods and store. Only the entries that touched from are kept,
    // re-keyed by goods.
    for (auto it = byStore.cbegin(); it != byStore.cend(); ++it)
        if (it.key().second == from)
            moved[it.key().first] = *it;
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        const double number = static_cast<double>(it->number), value = static_cast<double>(it->value);
        // Goods whose lines net to nothing in both number and value leave both stores untouched.
        if (number == 0 && value == 0)
            continue;
        RunSql(db, QStringLiteral("update storegoods set kcnumber=ifnull(kcnumber,0)-?, kcmoney=ifnull(kcmoney,0)-? where storeid=? and goodsid=?"),
               { number, value, from, it.key() });
        // The target store may have no row for these goods yet. The select is finished before the
        // insert, so the reading statement is done first.
        QSqlQuery row = RunSql(db, QStringLiteral("select id from storegoods where storeid=? and goodsid=? order by id limit 1"), { to, it.key() });
        const bool there = row.next();
        row.finish();
        if (!there)
            RunSql(db, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney, ifcheck) "
                                      "values (?, ?, ?, 0, 0, 0, 0, ' ')"),
                   { NextId(db, QStringLiteral("storegoods")), to, it.key() });
        RunSql(db, QStringLiteral("update storegoods set kcnumber=ifnull(kcnumber,0)+?, kcmoney=ifnull(kcmoney,0)+? where storeid=? and goodsid=?"),
               { number, value, to, it.key() });
    }
    // The store columns are rewritten only after the stock has moved, because the stock query
    // above finds its documents by from. Rewriting them first would make it find none.
    for (const char* column : { "jhstoreid", "chstoreid", "jpstoreid", "jjstoreid" })
        RunSql(db, QStringLiteral("update maincheck set %1=? where %1=? and id in (select m.id from maincheck m where %2)").arg(QLatin1String(column), where),
               { to, from });
}

// The checks run in order and the first failing one answers. Nothing is written, so this can run
// before MoveBranch.
QString BranchMoveRefusal(QSqlDatabase& db, qint64 from, qint64 to)
{
    if (IsBranch(db))
        return QStringLiteral("没有改动：本帐套是分店的帐套。分店收在哪个仓库名下由总部决定，请在总部的【导入分店的数据】窗口中改。");
    if (from == to)
        return QStringLiteral("没有改动：改前和改后是同一个仓库，请选择分店本来应该用的仓库。");
    // A negative from is refused before any table is read.
    if (from < 0 || !TakenUnder(db, from))
        return QStringLiteral("没有改动：总部没有以“%1”的名义收过任何分店的数据，没有要改的分店。请选择总部收选错了仓库的分店时用的仓库。")
            .arg(StoreName(db, from));
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from store where id=?"), { to });
    if (to <= 0 || !q.next())
        return QStringLiteral("没有改动：要改到的仓库（标识%1）在总部不存在。请先在【分店仓库录入】中录入这个分店的仓库，再改。").arg(to);
    q.finish();
    // A back room a branch made itself is that branch's, never a store a
    // branch sends under.
    q = RunSql(db, QStringLiteral("select 1 from systemset where mkey=? and substr(name, 1, 2)='分店' and instr(name, '的仓库')>0 "
                                  "and cast(f_value as integer)=? limit 1"),
               { kBranchesTakenIn, to });
    // Ids from siteranges::kRangesFrom up get the same refusal as a store that a branch's
    // back-room row names.
    if (to >= siteranges::kRangesFrom || q.next())
        return QStringLiteral("没有改动：“%1”是分店自己的仓库，不是总部给分店的仓库，不能把分店改到这里。请选择这个分店本来应该用的仓库。")
            .arg(StoreName(db, to));
    q.finish();
    // A store already used for another branch is refused, so two branches never share one site.
    if (TakenUnder(db, to))
        return QStringLiteral("没有改动：总部已经以“%1”的名义收过另一个分店的数据，改过去两个分店的数据会混在一起。"
                              "请选择这个分店本来应该用的、还没有分店用过的仓库。")
            .arg(StoreName(db, to));
    // Any document naming to in any store column, audited or not, refuses the move. The first such
    // document by id is quoted as the example.
    q = RunSql(db, QStringLiteral("select number, djtype from maincheck where ? in (ifnull(jhstoreid,0), ifnull(chstoreid,0), ifnull(jpstoreid,0), "
                                  "ifnull(jjstoreid,0)) order by id limit 1"),
               { to });
    if (q.next())
        return QStringLiteral("没有改动：总部已有单据用到“%1”（如%2“%3”），改过去会把分店的单据和这些单据混在一个仓库里。"
                              "只能改到总部还没有任何单据用到的仓库。")
            .arg(StoreName(db, to), q.value(1).toString(), q.value(0).toString());
    q.finish();
    // A year closed with the branch's documents in it keeps their stock in
    // the store's opening amounts, which no document tells apart any more.
    if (HasTable(db, QStringLiteral("chainclosed"))) {
        q = RunSql(db, QStringLiteral("select 1 from chainclosed where storeid=? limit 1"), { from });
        if (q.next())
            return QStringLiteral("没有改动：总部已结转过含有以“%1”的名义收到的单据的年度，这些单据的库存已并入“%1”的期初库存，不能再分开。")
                .arg(StoreName(db, from));
    }
    return QString();
}

// Everything up to the commit runs in one WholeTransaction. The held folder is renamed only after
// that scope has closed.
QString MoveBranch(QSqlDatabase& db, qint64 from, qint64 to)
{
    int documents = 0;
    {
        WholeTransaction whole(db);
        const QString prefix = QStringLiteral("分店%1").arg(from);
        // The set's packages made under the old store are refused from now on.
        QSqlQuery key = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kBranchesTakenIn, BranchKeyName(from) });
        // The set's key is the branch's key row under from. Without one, no moved-branch record is
        // written.
        const QString set = key.next() ? key.value(0).toString().trimmed() : QString();
        key.finish();
        if (!set.isEmpty()) {
            // (Moved back to a store it left, its packages there are its own again.)
            RunSql(db, QStringLiteral("delete from systemset where mkey=? and name in (?, ?)"),
                   { kBranchesTakenIn, MovedBranchName(from, set), MovedBranchName(to, set) });
            RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
                   { NewSystemsetId(db), kBranchesTakenIn, MovedBranchName(from, set), QString::number(to) });
        }
        for (const auto& [id, name] : RowsOfStore(db, from))
            RunSql(db, QStringLiteral("update systemset set name=? where id=?"), { QStringLiteral("分店%1").arg(to) + name.mid(prefix.size()), id });
        MoveSiteRows(db, from, to);
        if (HasTable(db, QStringLiteral("checkorigin"))) {
            // MoveSiteRows has already rewritten checkorigin, so the branch's documents are now
            // found and counted by to, not by from.
            QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=?"), { to });
            documents = q.next() ? q.value(0).toInt() : 0;
            q.finish();
            // Its documents, and the red-letter copies head office made of
            // them (an original and its copy stay in one store).
            QString where = QStringLiteral("m.id in (select checkid from checkorigin where storeid=%1)").arg(to);
            if (HasTable(db, QStringLiteral("redcopy")))
                where += QStringLiteral(" or m.id in (select r.checkid from redcopy r join checkorigin o on o.checkid=r.originalid where o.storeid=%1)").arg(to);
            MoveDocumentsToStore(db, where, from, to);
        }
        // The pending row is inserted inside the transaction, so it commits with the move and
        // outlives a stop before FinishHeldMove runs.
        if (QFileInfo::exists(HeldFolder(db, from)))
            RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
                   { NewSystemsetId(db), kBranchesTakenIn, kHeldMovePending, QStringLiteral("%1,%2").arg(from).arg(to) });
        whole.Commit();
    }
    FinishHeldMove(db);
    return QStringLiteral("已把以“%1”的名义收到的分店数据（单据%2张及其库存、分店的标识和数据交换的记录）改到“%3”名下。"
                          "该分店导入总部下一个数据包后即改用“%3”。")
        .arg(StoreName(db, from))
        .arg(documents)
        .arg(StoreName(db, to));
}

void FinishHeldMove(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id limit 1"), { kBranchesTakenIn, kHeldMovePending });
    if (!q.next())
        return;
    const qint64 row = q.value(0).toLongLong();
    // The value is "from,to"; a missing part reads as 0.
    const QStringList pair = q.value(1).toString().split(QLatin1Char(','));
    q.finish();
    const qint64 from = pair.value(0).toLongLong(), to = pair.value(1).toLongLong();
    const QString source = HeldFolder(db, from), target = HeldFolder(db, to);
    // The folder is renamed only when the target is absent, so an existing target is never
    // overwritten.
    if (QFileInfo::exists(source) && !QFileInfo::exists(target))
        QDir().rename(source, target);
    // The held documents name the store the branch named when it sent them.
    const QString headers = QDir(target).filePath(TableFileName(QStringLiteral("maincheck")));
    if (QFileInfo::exists(headers)) {
        const QString alias = QStringLiteral("heldmove");
        AttachedPackage attached(db, headers, alias, false);
        for (const char* column : { "jhstoreid", "chstoreid", "jpstoreid", "jjstoreid" }) {
            QSqlQuery has = RunSql(db, QStringLiteral("select 1 from pragma_table_info('maincheck', '%1') where name=?").arg(alias), { QLatin1String(column) });
            const bool present = has.next();
            has.finish();
            if (present)
                RunSql(db, QStringLiteral("update %1.maincheck set %2=? where %2=?").arg(alias, QLatin1String(column)), { to, from });
        }
    }
    // The pending row is deleted last, so a stop before this point leaves it for the next call.
    RunSql(db, QStringLiteral("delete from systemset where id=?"), { row });
}

void FollowStoreMove(QSqlDatabase& db, const QList<QSqlRecord>& keys)
{
    // A set that names no store, or keeps no key of its own, has nothing to follow.
    const qint64 named = BranchStore(db);
    if (named < 0)
        return;
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kKeysGroup, kBranchKey });
    const QString ownKey = q.next() ? q.value(0).toString().trimmed() : QString();
    q.finish();
    if (ownKey.isEmpty())
        return;
    const QString head = QStringLiteral("分店"), tail = QStringLiteral("的标识码");
    qint64 store = -1;
    for (const QSqlRecord& row : keys) {
        const QString name = row.value(QStringLiteral("name")).toString();
        bool ok = false;
        // The store is read from between 分店 and 的标识码: 分店12的标识码 gives 12. A middle that is no
        // integer leaves ok false and the row is skipped.
        const qint64 at = name.startsWith(head) && name.endsWith(tail) ? name.mid(head.size(), name.size() - head.size() - tail.size()).toLongLong(&ok) : -1;
        // If two rows hold this set's key, the later one in keys wins.
        if (ok && at >= 0 && row.value(QStringLiteral("f_value")).toString().trimmed() == ownKey)
            store = at;
    }
    if (store < 0 || store == named)
        return;
    // Its own documents: those no other site sent (a document of its own
    // that came back is known by its old store), and its red-letter copies
    // of them (not those of another site's documents).
    QString own = QStringLiteral("1=1");
    if (HasTable(db, QStringLiteral("checkorigin"))) {
        // A document is not the branch's own when it has an origin row naming a store id that is
        // nonnegative and other than named. Without the origin table, every document counts as its
        // own.
        own = QStringLiteral("not exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0 and o.storeid<>%1)").arg(named);
        if (HasTable(db, QStringLiteral("redcopy")))
            own += QStringLiteral(" and not exists (select 1 from redcopy r join checkorigin o on o.checkid=r.originalid where r.checkid=m.id "
                                  "and o.storeid>=0 and o.storeid<>%1)")
                       .arg(named);
    }
    // Documents and their stock move first, then the site rows, then the store this set names, all
    // inside the caller's transaction.
    MoveDocumentsToStore(db, own, named, store);
    MoveSiteRows(db, named, store);
    RunSql(db, QStringLiteral("update systemset set f_value=? where mkey=? and name=?"), { QString::number(store), kBranchExport, kBranchStore });
}
