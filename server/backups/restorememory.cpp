#include "restorememory.h"
#include "exchange/chainidentity.h"
#include "exchange/exchangedropped.h"
#include "exchange/exchangeimport.h"
#include "records/exchangemarks.h"
#include "exchange/exchangememory.h"

#include "records/Urecord.h"
#include "writers/Uwriters.h"
#include "session/methods.h"

#include <QSqlQuery>

namespace {
// The memory a restore keeps, and the name it is set aside under.
const QStringList& KeptTables()
{
    static const QStringList tables { kCheckOrigins, kDroppedDocuments };
    return tables;
}

QString Aside(const QString& table) { return QStringLiteral("kept_") + table; }

// The chain's settings rows: the chain key, a branch's key and site
// number, and at head office the branches that have sent a package with
// the key, and each branch's key and site number.
const QString kChainSettings = QStringLiteral("kept_chainsettings");
QString ChainSettingsWhere()
{
    return QStringLiteral("(mkey='%1' and name in ('%2', '%4', '%5')) or (mkey='%3' and (name like '分店%%用连锁标识' or name like '分店%%的标识码' "
                          "or name like '分店%%的标识段'))")
        .arg(kChainGroup, kChainKey, exchangemarks::kBranchesTakenIn, exchangemarks::kBranchKey, exchangemarks::kBranchSite);
}

bool HasTable(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from main.sqlite_master where type='table' and name=?"), { table });
    return q.next();
}
} // namespace

KeptExchangeMemory::KeptExchangeMemory(QSqlDatabase& db)
    : m_db(db)
{
    for (const QString& table : KeptTables()) {
        if (!HasTable(db, table))
            continue;
        RunSql(db, QStringLiteral("drop table if exists temp.%1").arg(Aside(table)));
        RunSql(db, QStringLiteral("create temp table %1 as select * from main.%2").arg(Aside(table), table));
        m_kept << table;
    }
    RunSql(db, QStringLiteral("drop table if exists temp.%1").arg(kChainSettings));
    RunSql(db, QStringLiteral("create temp table %1 as select mkey, name, f_value from main.systemset where %2").arg(kChainSettings, ChainSettingsWhere()));
    m_kept << QStringLiteral("chainsettings");
}

KeptExchangeMemory::~KeptExchangeMemory()
{
    for (const QString& table : m_kept) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("drop table if exists temp.%1").arg(Aside(table)));
    }
}

void KeptExchangeMemory::Merge()
{
    // The chain key the set holds now stays its key (a set that has none
    // yet takes the backup's); so does every branch known to send it.
    QList<QVariantList> chain;
    {
        QSqlQuery q = RunSql(m_db, QStringLiteral("select mkey, name, f_value from temp.%1").arg(kChainSettings));
        while (q.next())
            chain << QVariantList { q.value(0), q.value(1), q.value(2) };
    }
    for (const QVariantList& row : chain) {
        if (row.at(0).toString() == kChainGroup)
            RunSql(m_db, QStringLiteral("delete from main.systemset where mkey=? and name=?"), { row.at(0), row.at(1) });
        QSqlQuery q = RunSql(m_db, QStringLiteral("select 1 from main.systemset where mkey=? and name=?"), { row.at(0), row.at(1) });
        const bool there = q.next();
        q.finish();
        if (!there)
            RunSql(m_db, QStringLiteral("insert into main.systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
                   { NewSystemsetId(m_db), row.at(0), row.at(1), row.at(2) });
    }
    if (m_kept.contains(kDroppedDocuments)) {
        EnsureDroppedDocuments(m_db);
        RunSql(m_db, QStringLiteral("insert or ignore into main.chaindropped (storeid, sourceid) select storeid, sourceid from temp.%1")
                         .arg(Aside(kDroppedDocuments)));
    }
    if (m_kept.contains(kCheckOrigins) && HasTable(m_db, kCheckOrigins)) {
        const QString kept = QStringLiteral("temp.") + Aside(kCheckOrigins);
        // An origin the backup holds for a document it did not give back
        // yields to the one known now.
        RunSql(m_db, QStringLiteral("delete from main.checkorigin where storeid>=0 and checkid not in (select id from main.maincheck) "
                                    "and exists (select 1 from %1 k where k.storeid=checkorigin.storeid and k.sourceid=checkorigin.sourceid)")
                         .arg(kept));
        RunSql(m_db, QStringLiteral("insert or ignore into main.checkorigin (storeid, sourceid, checkid) select storeid, sourceid, checkid from %1 "
                                    "where storeid>=0")
                         .arg(kept));
        // The documents held before origins were kept: the higher count.
        RunSql(m_db, QStringLiteral("insert or ignore into main.checkorigin (storeid, sourceid, checkid) select storeid, sourceid, checkid from %1 "
                                    "where storeid=-1")
                         .arg(kept));
        RunSql(m_db, QStringLiteral("update main.checkorigin set checkid=max(checkid, coalesce((select max(k.checkid) from %1 k where k.storeid=-1), 0)) "
                                    "where storeid=-1")
                         .arg(kept));
    }
}

QStringList DropRevivedDrafts(Session& s)
{
    QSqlDatabase& db = s.db;
    if (!HasTable(db, kDroppedDocuments))
        return {};
    const bool origins = HasTable(db, kCheckOrigins);
    const qint64 store = exchangemarks::BranchStore(db);
    const qint64 site = store >= 0 ? store : exchangemarks::IsBranch(db) ? kOwnSite : kHeadOfficeSite;
    const QString copy = QStringLiteral("exists (select 1 from checkorigin o join chaindropped d on d.storeid=o.storeid and d.sourceid=o.sourceid "
                                        "where o.checkid=m.id and o.storeid>=0)");
    const QString own = QStringLiteral("exists (select 1 from chaindropped d where d.storeid in (?, ?) and d.sourceid=m.id)");
    const QString taken = QStringLiteral("exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)");
    const QString where = origins ? QStringLiteral("(%1 or (not %2 and %3))").arg(copy, taken, own) : own;
    QList<QPair<qint64, QString>> drafts;
    QSqlQuery q = RunSql(db,
        QStringLiteral("select m.id, ifnull(m.djtype, ''), ifnull(m.number, '') from maincheck m where ifnull(m.ifcheck, '')<>'true' and ") + where
            + QStringLiteral(" order by m.id"),
        { site, kOwnSite });
    while (q.next())
        drafts.append({ q.value(0).toLongLong(), q.value(1).toString() + QStringLiteral("【") + q.value(2).toString() + QStringLiteral("】") });
    q.finish();
    // A draft that cannot go now (another document names it) stays; its
    // tombstone keeps it from going anywhere else.
    QStringList gone;
    for (const auto& [id, label] : drafts)
        if (writecheckinfo(s, { QString(), QStringLiteral("删除"), QString::number(id) }) == QLatin1String("true"))
            gone << label;
    return gone;
}
