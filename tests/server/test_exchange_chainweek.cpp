// A chain's week drawn from a seed: a head office and two branches, each an
// account set of a real server, record goods, rename them, sell, reverse
// sales, export and read packages (the newest, an older one, the same one
// twice, one mixed with another's file, packages of new documents lost on
// the way), renumber the red-letter copies of their reversals, and the
// branches back up and restore, and any site closes its month or its year
// (head office auditing its copies of the branches' documents first), a
// branch names another store, packages are carried through the other
// branch, a branch's range of goods ids comes to its end, head office
// backs up and restores any of its backups, and a branch is made from one
// of head office's backups (before or after its first export) and trades
// once with head office; the
// week closes with a round of packages
// after which every sale a branch holds is at head office. After every import the chain must hold: every site's books
// exact, a refused package changes nothing, a branch's goods are what the
// head-office package it applied says, no branch document comes twice to
// head office, and a sale a branch reversed before a package was made is
// never held unreversed at head office once that package is read. Now and
// then a site adds or renames a customer or a branch sells on account to
// one; every customer identity is then one customer at each site and head
// office's copy of a branch document names the branch's customer. Head
// office now and then takes on a clerk and opens a bank account, which a
// branch's sale on account names; head office's copy names the same ones,
// and holds them, whatever head office restored. Either site exports its
// documents by any choice of its window (new ones, all, a period's) and a
// package carries its sender's own only; a branch saves drafts, changes
// them after they went and audits them, and head office's draft copy is
// the branch's draft as changed when the week closes; head office deletes
// its draft copy of a branch's audited sale, which still reaches it once
// the week closes; a branch that names another branch's store before its
// first export is refused in words; a branch adds back rooms and expense
// types (ids of its range) and moves goods into the rooms and pays expenses
// on the types while head office adds stores, and no head-office package is
// refused as naming the branch's own records; a branch made from head
// office's backup picks another branch's store by mistake, is refused at
// head office, and corrects its store; one that picks the store of a branch
// not made yet reaches head office first, is moved by head office to its
// own store and follows, and the branch whose store it picked is taken in
// under it later as a branch of its own. A failing seed prints its steps.
//
// The suite runs a few seeds; PQ_CHAIN_WEEK_SEEDS (and PQ_CHAIN_WEEK_FIRST,
// PQ_CHAIN_WEEK_STEPS) run more, as bench/bench_chain_week.cpp does.
#include "chainfixture.h"

#include "records/siteranges.h"
#include "exchange/exchangememory.h"

#include <cstdio>
#include <functional>
#include <iterator>
#include <random>

namespace {
using namespace exchangetest;

// Steps of a week: 70 here, PQ_CHAIN_WEEK_STEPS when set.
int Steps()
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("PQ_CHAIN_WEEK_STEPS", &ok);
    return ok && steps > 0 ? steps : 70;
}

struct Site {
    QString set;
    QString db;
    int store = 0;
};

struct Package {
    QString folder;
    QHash<qint64, QString> goods; // head office's goods names when it was made
    int sequence = 0;             // the sender's count of exports
    bool onlyNew = false;         // a package of new documents (not of every one)
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ChainWeek : public ChainTest {
protected:
    // The range of a branch's own records: of its site number, or of its
    // store while it has none.
    static siteranges::Range OwnRange(const QString& db, int store)
    {
        const qint64 number = SiteNumber(db);
        return siteranges::OfSite(number >= 0 ? number : store);
    }

    void beforeStart() override
    {
        ChainTest::beforeStart();
        Exec(kDb, "insert or replace into store (id, number, name) values (3, '03', '西门分店')");
        // Head office's goods are kept in the west branch's store as well.
        for (int g = 1; g <= 3; ++g)
            Exec(kDb, "insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, 3, ?, 10, 100, 10, 100)",
                 { 3 + g, g });
        // And in the stores of the branches a week makes from head
        // office's backups (4 on), one store each.
        for (int store = kFirstMadeStore; store < kFirstMadeStore + kMadeStores; ++store) {
            Exec(kDb, "insert or replace into store (id, number, name) values (?, ?, ?)",
                 { store, QStringLiteral("0%1").arg(store), QStringLiteral("新开分店%1").arg(store) });
            for (int g = 1; g <= 3; ++g)
                Exec(kDb, "insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, ?, ?, 10, 100, 10, 100)",
                     { 3 * (store - 2) + g, store, g });
        }
        Exec(kDb, "update subject set qcmoney=qcmoney+?, ljmoney=ljmoney+? where name in ('库存商品', '期初资本')",
             { 300 * (1 + kMadeStores), 300 * (1 + kMadeStores) });
        RaiseCounters(kDb);
        Exec(kBranchDb, "insert or replace into store (id, number, name) values (3, '03', '西门分店')");
        Exec(kWestDb, "insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店'), (3, '03', '西门分店')");
        Exec(kWestDb, "insert into customer (id, number, name) values (2, 'K002', '李四')");
        Exec(kWestDb, "update customer set class='/批发客户' where number='K002'");
        Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '3')");
        KeepSiteNumber(kWestDb, 3);
        PastOpeningStage(kWestDb);
        RaiseCounters(kWestDb);
        // Head office's record of the documents its year ends closed, which
        // the week's checks read from the start.
        Direct(kDb, [](QSqlDatabase& d) { EnsureClosedDocuments(d); });
    }

    // A retail sale of one unit from a branch's store to a customer (2 by
    // default), paid in cash and audited; its id, or 0 when the store has
    // none left to sell (the sale stays a draft, which books nothing), the
    // branch has no such goods or its month is closed past the day.
    static qint64 SellAt(WireClient& client, int store, int goods, double amount, int customer = 2)
    {
        const QString id = Save(client, QStringLiteral("零售单"),
                                QStringLiteral("customerid=^=%3|^|chstoreid=^=%1|^|sfmoney=^=%2|^|skje=^=%2|^|subjectid=^=0").arg(store).arg(amount).arg(customer),
                                QStringLiteral("goodsid=^=%1|^|number=^=1|^|price=^=%2|^|je=^=%2").arg(goods).arg(amount));
        // A branch restored to before its first head-office package has
        // no goods to sell.
        if (id == QStringLiteral("此商品不存在，请重新选择商品。"))
            return 0;
        // (yes: the first audit after a year end opens the new year.)
        const QString posted = client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") });
        // Nor can it audit a sale of a day its month close has closed.
        if (posted.contains(QStringLiteral("负库存")) || posted.startsWith(QStringLiteral("本单据的日期小于本月的起始日期")))
            return 0;
        EXPECT_EQ(posted, QStringLiteral("true"));
        return id.toLongLong();
    }

    // Sales a branch reversed in any week so far, whatever a restore did
    // since (the weeks run on the sets the ones before left).
    QSet<qint64> reversedOnce[2];

    // What the export window does after a package of new documents.
    static void MoveDocumentMark(const QString& db)
    {
        Exec(db, "update systemset set f_value=(select coalesce(max(id), 0) + 1 from maincheck) "
                 "where mkey='分店导出数据到总部' and name='最后一张业务单据的标识'");
    }

    // Customers in the week, now and then a step of their own: a site adds
    // a customer under one of a few numbers (so that the sites' numbers
    // meet), renames one, or a branch sells on account to one. The step's
    // line; empty when nothing was done.
    QString CustomerStep(int step, std::mt19937& draw, const bool started[2])
    {
        const auto pick = [&](int n) { return static_cast<int>(draw() % static_cast<unsigned>(n)); };
        const int at = pick(3); // head office, the east branch, the west branch
        const QString db = at == 0 ? kDb : at == 1 ? kBranchDb : kWestDb;
        const auto site = [&]() { return at == 0 ? LoggedIn() : LoggedInOn(at == 1 ? kBranchSet : kWestSet); };
        const int customers = One(db, "select count(*) from customer").toInt();
        switch (pick(3)) {
        case 0: {
            const qint64 id = site()->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("批发客户录入"), QStringLiteral("添加"), QString(),
                                                                              QStringLiteral("name=^=客户%1|^|class=^=/批发客户").arg(step),
                                                                              QStringLiteral("true") })
                                  .toLongLong();
            const QString number = QStringLiteral("KH%1").arg(pick(3));
            Exec(db, "update customer set number=? where id=?", { number, id });
            if (at == 0) {
                // Head office takes on a clerk and opens a bank account with it,
                // which its next package gives the branches.
                const auto add = [&](const char* kind, const QString& fields) {
                    return LoggedIn()->call(QStringLiteral("writeBaseinfo"), { QString::fromUtf8(kind), QStringLiteral("添加"), QString(), fields, QStringLiteral("false") });
                };
                // Numbered by the id each will take (counters never go back, so
                // no earlier week's or restored record has the number).
                const auto next = [](const char* table) {
                    return One(kDb, "select cast(f_value as integer) + 1 from systemset where mkey='标识' and name=?", { QLatin1String(table) }).toLongLong();
                };
                const QString clerk = add("员工录入", QStringLiteral("number=^=ZB%1|^|name=^=总部店员%1").arg(next("employee")));
                const QString account = add("银行帐户录入", QStringLiteral("number=^=1002%1|^|name=^=总部帐户%1|^|class=^=/资产类/银行存款合计").arg(next("subject")));
                if (clerk.toLongLong() <= 0 || account.toLongLong() <= 0)
                    ADD_FAILURE() << "head office's clerk or bank account was refused: " << clerk.toStdString() << ", " << account.toStdString();
                return QStringLiteral("%1 %2 adds customer %3 as %4, clerk %5 and bank account %6").arg(step).arg(db).arg(id).arg(number, clerk, account);
            }
            return QStringLiteral("%1 %2 adds customer %3 as %4").arg(step).arg(db).arg(id).arg(number);
        }
        case 1: {
            if (customers == 0)
                return QString();
            const qint64 id = One(db, "select id from customer order by id limit 1 offset ?", { pick(customers) }).toLongLong();
            Exec(db, "update customer set name=? where id=?", { QStringLiteral("客户改%1").arg(step), id });
            return QStringLiteral("%1 %2 renames customer %3").arg(step).arg(db).arg(id);
        }
        default: {
            if (at == 0 || !started[at - 1])
                return QString();
            // Balances move only for customers of a class.
            const int classed = One(db, "select count(*) from customer where class like '/批发客户%'").toInt();
            if (classed == 0)
                return QString();
            const qint64 id = One(db, "select id from customer where class like '/批发客户%' order by id limit 1 offset ?", { pick(classed) }).toLongLong();
            const int store = at == 1 ? 2 : 3;
            const int amount = 10 + pick(90);
            // Handled by one of head office's clerks the branch holds, part
            // paid into one of head office's bank accounts, when it has some.
            const auto drawn = [&](const char* sql) {
                const QStringList ids = One(db, sql).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
                return ids.isEmpty() ? QStringLiteral("0") : ids.at(pick(ids.size()));
            };
            const QString clerk = drawn("select group_concat(id) from employee where id<1000000000");
            const QString account = drawn("select group_concat(id) from subject where class like '/资产类/银行存款合计%'");
            const int paid = account == QLatin1String("0") ? 0 : amount / 2;
            const QString sale = Save(*site(), QStringLiteral("批发单"),
                                      QStringLiteral("chstoreid=^=%1|^|customerid=^=%2|^|cjmoney=^=%3|^|sfmoney=^=%4|^|subjectid=^=%5|^|agentid=^=%6")
                                          .arg(store).arg(id).arg(amount).arg(paid).arg(paid == 0 ? QStringLiteral("1") : account, clerk),
                                      QStringLiteral("goodsid=^=%1|^|number=^=1|^|price=^=%2|^|je=^=%2|^|zk=^=1").arg(1 + pick(3)).arg(amount));
            const QString posted = Post(*site(), QStringLiteral("批发单"), sale);
            return QStringLiteral("%1 %2 sells on account to customer %3 (document %4, clerk %5, %6 paid into %7): %8")
                .arg(step).arg(db).arg(id).arg(sale, clerk).arg(paid).arg(account, posted.left(40));
        }
        }
    }

    // Every customer identity is one customer at each site, and head
    // office's copy of a branch document names the customer the branch's
    // names. Empty when that holds.
    static QString CustomerFaults()
    {
        using Identity = QPair<qint64, qint64>;
        struct Known {
            QHash<Identity, qint64> customers; // every identity row
            QHash<qint64, Identity> made;      // customer -> where it was made
        };
        const auto read = [](const QString& db, Known& known) -> QString {
            const QString rows = One(db, "select group_concat(siteid || ',' || sourceid || ',' || customerid || ',' || matched, ';') from customerorigin").toString();
            for (const QString& row : rows.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QStringList f = row.split(QLatin1Char(','));
                const Identity identity { f.at(0).toLongLong(), f.at(1).toLongLong() };
                known.customers.insert(identity, f.at(2).toLongLong());
                if (f.at(3) == QLatin1String("0")) {
                    if (known.made.contains(f.at(2).toLongLong()))
                        return QStringLiteral("customer %1 of %2 was made at two sites").arg(f.at(2), db);
                    known.made.insert(f.at(2).toLongLong(), identity);
                }
            }
            const int gone = One(db, "select count(*) from customerorigin o where not exists (select 1 from customer c where c.id=o.customerid)").toInt();
            if (gone != 0)
                return QStringLiteral("%1 identities of %2 name a customer that is gone").arg(gone).arg(db);
            return QString();
        };
        Known office;
        if (const QString fault = read(kDb, office); !fault.isEmpty())
            return fault;
        const QPair<QString, int> branches[] = { { kBranchDb, 2 }, { kWestDb, 3 } };
        for (const auto& [db, store] : branches) {
            Known branch;
            if (const QString fault = read(db, branch); !fault.isEmpty())
                return fault;
            QHash<qint64, qint64> named; // the branch's documents' customers
            const QString documents = One(db, "select group_concat(id || ',' || coalesce(customerid, 0), ';') from maincheck").toString();
            for (const QString& row : documents.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                named.insert(row.section(QLatin1Char(','), 0, 0).toLongLong(), row.section(QLatin1Char(','), 1, 1).toLongLong());
            const QString copies = One(kDb, "select group_concat(o.sourceid || ',' || coalesce(m.customerid, 0), ';') from checkorigin o "
                                            "join maincheck m on m.id=o.checkid where o.storeid=?", { store })
                                       .toString();
            for (const QString& row : copies.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const qint64 document = row.section(QLatin1Char(','), 0, 0).toLongLong();
                const qint64 atOffice = row.section(QLatin1Char(','), 1, 1).toLongLong();
                const qint64 atBranch = named.value(document);
                if (atBranch == 0)
                    continue; // none, or a document a restore took back
                const Identity identity = branch.made.value(atBranch, Identity { store, atBranch });
                const qint64 expected = office.customers.value(identity, identity.first == 0 ? identity.second : 0);
                if (expected != atOffice)
                    return QStringLiteral("head office's copy of %1's document %2 names customer %3, the branch's customer %4 is %5 there")
                        .arg(db).arg(document).arg(atOffice).arg(atBranch).arg(expected);
            }
        }
        return QString();
    }

    // Head office's copy of a branch document names the clerk and the cash
    // or bank account the branch's names, and head office holds them (the
    // clerks of head office's; a branch's own never travel). Empty when that
    // holds.
    static QString StaffAndAccountFaults()
    {
        const QPair<QString, int> branches[] = { { kBranchDb, 2 }, { kWestDb, 3 } };
        for (const auto& [db, store] : branches) {
            QHash<qint64, QPair<qint64, qint64>> named; // the branch's documents' clerk and account
            const QString documents
                = One(db, "select group_concat(id || ',' || coalesce(agentid, 0) || ',' || coalesce(subjectid, 0), ';') from maincheck").toString();
            for (const QString& row : documents.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                named.insert(row.section(QLatin1Char(','), 0, 0).toLongLong(),
                             { row.section(QLatin1Char(','), 1, 1).toLongLong(), row.section(QLatin1Char(','), 2, 2).toLongLong() });
            const QString copies = One(kDb, "select group_concat(o.sourceid || ',' || coalesce(m.agentid, 0) || ',' || coalesce(m.subjectid, 0) || ',' "
                                            "|| (select count(*) from employee e where e.id=m.agentid) || ',' "
                                            "|| (select count(*) from subject s where s.id=m.subjectid), ';') "
                                            "from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=?",
                                       { store })
                                       .toString();
            for (const QString& row : copies.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QStringList f = row.split(QLatin1Char(','));
                const qint64 document = f.at(0).toLongLong();
                if (!named.contains(document))
                    continue; // a document a restore took back
                const auto [clerk, account] = named.value(document);
                if (clerk > 0 && clerk < siteranges::kRangesFrom && (f.at(1).toLongLong() != clerk || f.at(3) != QLatin1String("1")))
                    return QStringLiteral("head office's copy of %1's document %2 names clerk %3 (held there: %4), the branch's names %5")
                        .arg(db).arg(document).arg(f.at(1), f.at(3)).arg(clerk);
                if (account > 0 && (f.at(2).toLongLong() != account || f.at(4) != QLatin1String("1")))
                    return QStringLiteral("head office's copy of %1's document %2 names account %3 (held there: %4), the branch's names %5")
                        .arg(db).arg(document).arg(f.at(2), f.at(4)).arg(account);
            }
        }
        return QString();
    }

    // A branch's step on goods of its own (it knows its site once it read a
    // head-office package): it adds an item (an id of its own range), renames
    // one, or buys 2 of one into its store; what it did, for the steps.
    QString OwnGoodsStep(const QString& set, const QString& db, int store, int roll, int step)
    {
        const siteranges::Range own = OwnRange(db, store);
        const QString ids = One(db, "select group_concat(id) from goods where id between ? and ?", { own.low, own.high }).toString();
        const QStringList items = ids.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (items.isEmpty() || roll % 3 == 0) {
            const QString id = LoggedInOn(set)->call(QStringLiteral("writeBaseinfo"),
                                                     { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(),
                                                       QStringLiteral("name=^=%1自己的商品%2").arg(db).arg(step), QStringLiteral("true") });
            if (id.contains(QStringLiteral("已经用完")))
                return QStringLiteral("adds its own goods: refused, its range is full");
            if (!own.Holds(id.toLongLong()))
                ADD_FAILURE() << db.toStdString() << "'s own goods item took id " << id.toStdString();
            return QStringLiteral("adds its own goods %1").arg(id);
        }
        const QString item = items.at((roll / 3) % items.size());
        if (roll % 3 == 1) {
            Exec(db, "update goods set name=? where id=?", { QStringLiteral("%1自己的商品%2改%3").arg(db, item).arg(step), item });
            return QStringLiteral("renames its own goods %1").arg(item);
        }
        const QString bought = Save(*LoggedInOn(set), QStringLiteral("进货单"),
                                    QStringLiteral("jhstoreid=^=%1|^|customerid=^=2|^|cjmoney=^=100|^|sfmoney=^=100|^|subjectid=^=1").arg(store),
                                    QStringLiteral("goodsid=^=%1|^|number=^=2|^|price=^=50|^|je=^=100|^|zk=^=1").arg(item));
        const QString posted = bought.toLongLong() > 0 ? Post(*LoggedInOn(set), QStringLiteral("进货单"), bought) : bought;
        return QStringLiteral("buys 2 of its own goods %1 (document %2): %3").arg(item, bought, posted.left(40));
    }

    // After head office read a branch package: head office holds the
    // branch's own goods the package carried as the package has them, and
    // counts its own goods below every branch's range.
    static QString OwnGoodsAtHeadOffice(const QString& folder, int store)
    {
        const qint64 kept = One(kDb, "select coalesce((select f_value from systemset where mkey='导入分店的数据' and name=?), -1)",
                                { QStringLiteral("分店%1的标识段").arg(store) }).toLongLong();
        const siteranges::Range own = siteranges::OfSite(kept >= 0 ? kept : store);
        const QString carried = FileOne(QDir(folder).filePath(QStringLiteral("goods.db")),
                                        QStringLiteral("select group_concat(id || ':' || name) from (select id, name from goods where id between %1 and %2 order by id)")
                                            .arg(own.low).arg(own.high));
        if (!carried.isEmpty()) {
            const QString here = One(kDb, "select group_concat(id || ':' || name) from (select id, name from goods where id between ? and ? order by id)",
                                     { own.low, own.high }).toString();
            for (const QString& item : carried.split(QLatin1Char(',')))
                if (!here.split(QLatin1Char(',')).contains(item))
                    return QStringLiteral("head office does not hold the branch's goods %1 (it holds %2)").arg(item, here);
        }
        for (const char* table : { "goods", "storegoods" })
            if (One(kDb, "select cast(f_value as integer) from systemset where mkey='标识' and name=?", { QLatin1String(table) }).toLongLong()
                >= siteranges::kRangesFrom)
                return QStringLiteral("head office's counter of %1 moved into a branch's range").arg(QLatin1String(table));
        return QString();
    }

    // A branch names another store as its own (a clerk's wrong pick in the
    // export window): a store head office's package says another set sends
    // under is refused in words, and so is any other once it has exported
    // under its store, and nothing changes; before that it is taken, and the
    // clerk names the right store again. The step's line; a broken rule as fault.
    QString StoreChangeStep(const Site& site, int step, QString* fault)
    {
        const QString other = site.store == 2 ? QStringLiteral("3") : QStringLiteral("2");
        const auto name = [&](const QString& store) {
            return LoggedInOn(site.set)->call(QStringLiteral("writeinfo"), { QStringLiteral("系统配置信息录入"), QString(),
                                                                             QStringLiteral("分店导出数据到总部|本分店标识|") + store });
        };
        const bool exported = One(site.db, "select count(*) from systemset where mkey='分店导出数据到总部' and name='数据包序号'").toInt() > 0;
        // A store head office's packages say another set sends under.
        const bool othersStore = One(site.db, "select count(*) from systemset t where t.mkey='导入总部的数据' and t.name=? and t.f_value<>"
                                              "coalesce((select f_value from systemset o where o.mkey='连锁' and o.name='本分店标识码'), '')",
                                     { QStringLiteral("分店%1的标识码").arg(other) })
                                     .toInt() > 0;
        const QString before = SetOf(site.db);
        const QString reply = name(other);
        if (othersStore) {
            if (!reply.contains(QStringLiteral("是另一个分店向总部导出数据时用的仓库")))
                *fault = QStringLiteral("%1 named store %2, which another branch sends under: %3").arg(site.db, other, reply);
            else if (SetOf(site.db) != before)
                *fault = QStringLiteral("a refused store change changed %1").arg(site.db);
        } else if (exported) {
            if (!reply.startsWith(QStringLiteral("本分店已经以")))
                *fault = QStringLiteral("%1 named store %2 after exporting: %3").arg(site.db, other, reply);
            else if (SetOf(site.db) != before)
                *fault = QStringLiteral("a refused store change changed %1").arg(site.db);
        } else if (reply != QLatin1String("true") || name(QString::number(site.store)) != QLatin1String("true")) {
            *fault = QStringLiteral("%1 could not name a store before its first export: %2").arg(site.db, reply);
        }
        return QStringLiteral("%1 %2 names store %3: %4").arg(step).arg(site.db, other, reply.left(40));
    }

    // Documents relayed through other sites: another branch's package read
    // at this branch is refused and changes nothing; this branch's newest
    // package of new documents carries its own documents only, and head
    // office's newest
    // carries none of a branch's but those its own documents name. The
    // step's line; a broken rule as fault.
    QString RelayStep(const Site& site, const Site& other, const QList<Package>& otherSent, const QList<Package>& ownSent,
                      const QList<Package>& office, int step, const std::function<void(const QString&)>& bring, QString* fault)
    {
        QStringList done;
        if (!otherSent.isEmpty()) {
            bring(otherSent.last().folder);
            const QString before = SetOf(site.db);
            const QString reply = LoggedInOn(site.set)->call(QStringLiteral("dralldata"));
            if (reply.startsWith(QStringLiteral("true")) || SetOf(site.db) != before)
                *fault = QStringLiteral("%1 took %2's package: %3").arg(site.db, other.db, reply);
            done << QStringLiteral("reads %1's package: %2").arg(other.db, reply.left(40));
        }
        const auto idsIn = [](const QString& folder, const char* column) {
            return FileOne(QDir(folder).filePath(QStringLiteral("maincheck.db")),
                           QStringLiteral("select group_concat(%1) from maincheck where coalesce(%1, 0)<>0").arg(QLatin1String(column)))
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
        };
        // (Whichever documents it chose: new ones, all, a period's.)
        if (!ownSent.isEmpty()) {
            const QString taken = One(site.db, "select group_concat(checkid) from checkorigin where storeid>=0").toString();
            const QStringList others = taken.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString& id : idsIn(ownSent.last().folder, "id"))
                if (others.contains(id) && fault->isEmpty())
                    *fault = QStringLiteral("%1's package carries document %2 it took in from another site").arg(site.db, id);
        }
        if (!office.isEmpty()) {
            const QString folder = office.last().folder;
            const QStringList named = idsIn(folder, "ysdjid") + idsIn(folder, "pjdid");
            const QStringList branches = One(kDb, "select group_concat(checkid) from checkorigin where storeid>=0 "
                                                  "and checkid not in (select originalid from redcopy)").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString& id : idsIn(folder, "id"))
                if (branches.contains(id) && !named.contains(id) && fault->isEmpty())
                    *fault = QStringLiteral("head office's package relays branch document %1").arg(id);
        }
        return QStringLiteral("%1 %2 relays: %3").arg(step).arg(site.db, done.join(QStringLiteral("; ")));
    }

    // A branch's range near its end: its goods counter is moved to the
    // last id but one; the next own item takes the last id and the one
    // after is refused in words, the goods unchanged. The step's line.
    QString RangeEndStep(const Site& site, int step, QString* fault)
    {
        const siteranges::Range own = OwnRange(site.db, site.store);
        const qint64 highest = One(site.db, "select coalesce(max(id), 0) from goods where id between ? and ?", { own.low, own.high }).toLongLong();
        if (highest >= own.high - 1)
            return QStringLiteral("%1 %2's range is at its end already").arg(step).arg(site.db);
        Exec(site.db, "update systemset set f_value=? where mkey='标识' and name='goods'", { QString::number(own.high - 1) });
        const auto add = [&](int n) {
            return LoggedInOn(site.set)->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(),
                                                                                 QStringLiteral("name=^=%1末尾的商品%2-%3").arg(site.db).arg(step).arg(n),
                                                                                 QStringLiteral("true") });
        };
        const QString last = add(1);
        const QString goods = One(site.db, "select group_concat(id || ':' || name) from goods").toString();
        const QString refused = add(2);
        if (last.toLongLong() != own.high)
            *fault = QStringLiteral("%1's last own goods item took %2, not %3").arg(site.db, last).arg(own.high);
        else if (!refused.contains(QStringLiteral("本分店的商品标识已经用完")))
            *fault = QStringLiteral("%1's full range answered %2").arg(site.db, refused);
        else if (One(site.db, "select group_concat(id || ':' || name) from goods").toString() != goods)
            *fault = QStringLiteral("a refused goods item changed %1's goods").arg(site.db);
        return QStringLiteral("%1 %2 fills its range: %3, then %4").arg(step).arg(site.db, last, refused.left(30));
    }

    // Head office backs up (roll 0, or when it has no backup yet) or
    // restores the backup drawn (the last one when which is past them);
    // what it did, for the steps. A restore answers "true" (or that the
    // data were restored, with the drafts deleted since the backup it left
    // out) and takes back nothing the exchange knows.
    template <typename Keep, typename Fail>
    QString OfficeBackupStep(QList<QPair<QString, bool>>& saved, int roll, int which, const Keep& keep, const Fail& fail)
    {
        if (saved.isEmpty() || roll == 0) {
            const QString reply = LoggedIn()->call(QStringLiteral("backup"));
            if (reply == QLatin1String("true"))
                saved << qMakePair(QString(keep("backup")), m_officeExported);
            return QStringLiteral("backs up: %1").arg(reply);
        }
        const int chosen = which < saved.size() ? which : saved.size() - 1;
        const int dropped = One(kDb, "select count(*) from chaindropped").toInt();
        const QString reply = LoggedIn()->call(QStringLiteral("restore"), { saved.at(chosen).first });
        if (reply != QLatin1String("true") && !reply.startsWith(QStringLiteral("数据已恢复。备份中的以下草稿在备份之后已被删除，没有恢复：")))
            fail(QStringLiteral("head office's restore answered %1").arg(reply));
        if (One(kDb, "select count(*) from chaindropped").toInt() < dropped)
            fail(QStringLiteral("head office's restore took back drafts deleted in the chain"));
        return QStringLiteral("restores its backup %1: %2").arg(chosen + 1).arg(reply);
    }

    // Whether head office has ever exported (the weeks run on the sets the
    // ones before left), and the branches made so far.
    bool m_officeExported = false;
    int m_made = 0;
    static constexpr int kFirstMadeStore = 4;
    static constexpr int kMadeStores = 6;

    // A branch made from one of head office's backups (one of before its
    // first export, now and then, when there is one): a new set restored
    // from it names the north store, sells, and sends every document (or
    // the new ones) to head office, then reads head office's next package.
    // Each such branch has a store of its own; a run makes kMadeStores.
    // Head office takes only the branch's own sales, never its own documents
    // of the backup; each site's books hold. What it did, for the steps.
    template <typename Keep, typename Bring, typename Fail>
    QString MadeBranchStep(const QList<QPair<QString, bool>>& saved, int roll, const Keep& keep, const Bring& bring, const Fail& fail)
    {
        if (saved.isEmpty() || m_made >= kMadeStores)
            return QString();
        int chosen = static_cast<int>(saved.size()) - 1;
        if (roll % 2 == 0)
            for (int i = 0; i < saved.size(); ++i)
                if (!saved.at(i).second) {
                    chosen = i;
                    break;
                }
        const int store = kFirstMadeStore + m_made++;
        const QString set = QStringLiteral("新开分店帐套%1").arg(store);
        const QString db = QStringLiteral("branch%1").arg(store);
        AddSet(set, db);
        const QString restored = LoggedInOn(set)->call(QStringLiteral("restore"), { saved.at(chosen).first });
        QString done = QStringLiteral("a branch is made from head office's backup %1 (%2 its first export): %3")
                           .arg(chosen + 1)
                           .arg(saved.at(chosen).second ? QStringLiteral("after") : QStringLiteral("before"), restored.left(40));
        if (!restored.startsWith(QStringLiteral("true")) && !restored.startsWith(QStringLiteral("数据已恢复"))) {
            fail(QStringLiteral("a set made from head office's backup answered %1").arg(restored));
            return done;
        }
        // Now and then its clerk first picks the east branch's store by
        // mistake (once head office takes the east branch's set under it),
        // enters goods of its own and exports: head office refuses in words
        // and changes nothing; the branch reads head office's next package,
        // names its own store and its goods come under their ids.
        const bool wrongPick = roll % 5 == 4
            && One(kDb, "select count(*) from systemset where mkey='导入分店的数据' and name='分店2的标识码'").toInt() > 0;
        // Now and then it picks the store of a branch not made yet, and its
        // package reaches head office first: head office takes it under that
        // store, then moves it to its own; the branch follows with head
        // office's next package, and the branch whose store it picked is
        // later taken in under it as a branch of its own.
        const int later = store + 1;
        const bool takenWrong = !wrongPick && (roll % 5 == 1 || roll % 5 == 3) && later < kFirstMadeStore + kMadeStores
            && One(kDb, "select count(*) from systemset where mkey='导入分店的数据' and name like ?", { QStringLiteral("分店%1%").arg(later) }).toInt() == 0;
        Exec(db, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '分店导出数据到总部', '本分店标识', ? from systemset",
             { QString::number(wrongPick ? 2 : takenWrong ? later : store) });
        int moved = 0;
        if (takenWrong) {
            const QString item = LoggedInOn(set)->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(),
                                                                                        QStringLiteral("name=^=%1先用错仓库的镜架").arg(db), QStringLiteral("true") });
            const qint64 sold = SellAt(*LoggedInOn(set), later, 1 + roll % 3, 35, 6);
            if (LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }) != QLatin1String("true"))
                fail(QStringLiteral("the made branch's export under the store of a later branch failed"));
            bring(keep("week"));
            const QString first = LoggedIn()->call(QStringLiteral("drfddata"));
            done += QStringLiteral("; it picks store %1 by mistake, adds goods %2, sells %3 and reaches head office first: %4")
                        .arg(later)
                        .arg(item)
                        .arg(sold)
                        .arg(first.left(40));
            if (!first.startsWith(QStringLiteral("true")))
                fail(QStringLiteral("head office refused the first package of a branch under a store no branch sent under: %1").arg(first));
            const QString officeBooks = Gaps(kDb);
            const QString move = LoggedIn()->call(QStringLiteral("fdgck"), { QString::number(later), QString::number(store), QString() });
            done += QStringLiteral("; head office moves it to store %1: %2").arg(store).arg(move.left(60));
            if (!move.startsWith(QStringLiteral("true")))
                fail(QStringLiteral("head office could not move the branch from store %1 to %2: %3").arg(later).arg(store).arg(move));
            if (Gaps(kDb) != officeBooks)
                fail(QStringLiteral("head office's books moved with the move: %1").arg(Gaps(kDb)));
            if (One(kDb, "select count(*) from checkorigin where storeid=?", { later }).toInt() != 0
                || One(kDb, "select count(*) from systemset where mkey='导入分店的数据' and name like ?", { QStringLiteral("分店%1%").arg(later) }).toInt() != 0)
                fail(QStringLiteral("head office still holds something of the moved branch under store %1").arg(later));
            moved = One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=?", { store }).toInt();
            const QString sent = LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) });
            m_officeExported = m_officeExported || sent == QLatin1String("true");
            bring(keep("week"));
            const QString read = LoggedInOn(set)->call(QStringLiteral("dralldata"));
            const QString named = One(db, "select f_value from systemset where mkey='分店导出数据到总部' and name='本分店标识'").toString();
            done += QStringLiteral("; it reads head office's package (%1) and is on store %2").arg(read.left(30), named);
            if (!read.startsWith(QStringLiteral("true")) || named != QString::number(store))
                fail(QStringLiteral("the moved branch did not follow head office: %1, store %2").arg(read, named));
            if (sold != 0 && One(db, "select chstoreid from maincheck where id=?", { sold }).toInt() != store)
                fail(QStringLiteral("the moved branch's sale %1 stayed in store %2").arg(sold).arg(later));
        }
        QString ownGoods;
        if (wrongPick) {
            ownGoods = LoggedInOn(set)->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(),
                                                                               QStringLiteral("name=^=%1自己的镜架").arg(db), QStringLiteral("true") });
            if (!OwnRange(db, store).Holds(ownGoods.toLongLong()))
                fail(QStringLiteral("the made branch's own goods took %1, outside its range").arg(ownGoods));
            if (LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }) != QLatin1String("true"))
                fail(QStringLiteral("the made branch's export under the wrong store failed"));
            bring(keep("week"));
            const QString office = SetOf(kDb);
            const QString refused = LoggedIn()->call(QStringLiteral("drfddata"));
            done += QStringLiteral("; it picks the east store by mistake, adds goods %1 and exports: %2").arg(ownGoods, refused.left(60));
            if (!refused.startsWith(QStringLiteral("没有导入任何数据：此数据包是以分店“东门分店”的名义导出的")))
                fail(QStringLiteral("head office took the package of a branch under another's store: %1").arg(refused));
            else if (SetOf(kDb) != office)
                fail(QStringLiteral("a refused package under another's store changed head office"));
            const QString sent = LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) });
            m_officeExported = m_officeExported || sent == QLatin1String("true");
            bring(keep("week"));
            const QString read = LoggedInOn(set)->call(QStringLiteral("dralldata"));
            const QString corrected = LoggedInOn(set)->call(QStringLiteral("writeinfo"), { QStringLiteral("系统配置信息录入"), QString(),
                                                                                           QStringLiteral("分店导出数据到总部|本分店标识|%1").arg(store) });
            done += QStringLiteral("; it reads head office's package (%1) and names its own store: %2").arg(read.left(30), corrected.left(60));
            if (!read.startsWith(QStringLiteral("true")) || corrected != QLatin1String("true"))
                fail(QStringLiteral("the made branch could not correct its store: %1 / %2").arg(read, corrected));
        }
        const QString booksHere = Gaps(db);
        QList<qint64> own;
        for (int sale = 0; sale <= roll % 3; ++sale)
            if (const qint64 id = SellAt(*LoggedInOn(set), store, 1 + (roll + sale) % 3, 20 + 10 * sale, 6))
                own << id;
        if (Gaps(db) != booksHere)
            fail(QStringLiteral("the books of the made branch %1 moved: %2").arg(db, Gaps(db)));
        const bool every = roll % 4 < 2;
        const QString exported = LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ every ? "RadioButton2" : "RadioButton1" }) });
        if (exported != QLatin1String("true")) {
            fail(QStringLiteral("the made branch's export answered %1").arg(exported));
            return done;
        }
        bring(keep("week"));
        const char* fromStore = "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=?";
        const int before = One(kDb, fromStore, { store }).toInt();
        QString taken = LoggedIn()->call(QStringLiteral("drfddata"));
        done += QStringLiteral("; it sells %1 and sends %2 documents: %3").arg(own.size()).arg(every ? QStringLiteral("every") : QStringLiteral("its new"), taken.left(80));
        // It drew the number of a branch made from an older backup: it reads
        // head office's next package, draws again, and sends every document.
        if (taken.startsWith(QStringLiteral("没有导入任何数据：分店")) && taken.contains(QStringLiteral("标识段"))) {
            const QString sent = LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) });
            m_officeExported = m_officeExported || sent == QLatin1String("true");
            bring(keep("week"));
            const QString read = LoggedInOn(set)->call(QStringLiteral("dralldata"));
            if (LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }) != QLatin1String("true"))
                fail(QStringLiteral("the made branch's export after drawing again failed"));
            bring(keep("week"));
            taken = LoggedIn()->call(QStringLiteral("drfddata"));
            done += QStringLiteral("; its number was another's: it reads head office's package (%1) and sends again: %2").arg(read.left(30), taken.left(60));
        }
        if (!taken.startsWith(QStringLiteral("true")))
            fail(QStringLiteral("head office refused the made branch's package: %1").arg(taken));
        // Only the branch's own documents came (its sales, and a sale it
        // could not audit as a draft), each once.
        const int made = One(db, "select count(*) from maincheck m where not exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)")
                             .toInt();
        const int added = One(kDb, fromStore, { store }).toInt() - before;
        if (added + moved != made)
            fail(QStringLiteral("head office took %1 documents from the made branch (and moved %2), which made %3").arg(added).arg(moved).arg(made));
        if (!ownGoods.isEmpty() && One(kDb, "select name from goods where id=?", { ownGoods }).toString() != QStringLiteral("%1自己的镜架").arg(db))
            fail(QStringLiteral("head office's goods %1 is not the made branch's own item").arg(ownGoods));
        const QString from = One(kDb, "select group_concat(o.sourceid) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=?", { store })
                                 .toString();
        for (const QString& id : from.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (One(db, "select count(*) from maincheck m where m.id=? and not exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)",
                    { id }).toInt() != 1)
                fail(QStringLiteral("head office holds document %1 of %2 that is not the branch's own").arg(id, db));
        // Head office's next package goes through at the made branch.
        const QString sent = LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) });
        m_officeExported = m_officeExported || sent == QLatin1String("true");
        bring(keep("week"));
        const QString read = LoggedInOn(set)->call(QStringLiteral("dralldata"));
        done += QStringLiteral("; it reads head office's next package: %1").arg(read.left(60));
        if (!read.startsWith(QStringLiteral("true")))
            fail(QStringLiteral("the made branch refused head office's package: %1").arg(read));
        if (Gaps(db) != booksHere)
            fail(QStringLiteral("the books of the made branch %1 moved: %2").arg(db, Gaps(db)));
        return done;
    }

    // Runs one week; a broken invariant fails with the seed and its steps.
    void Week(unsigned seed)
    {
        std::mt19937 draw(seed);
        const auto pick = [&](int n) { return static_cast<int>(draw() % static_cast<unsigned>(n)); };
        QStringList steps;
        const Site branches[] = { { kBranchSet, kBranchDb, 2 }, { kWestSet, kWestDb, 3 } };
        QList<Package> office;              // head-office packages made
        QList<Package> sent[2];             // each branch's packages made
        QList<qint64> sales[2];             // audited, unreversed sales
        QList<QPair<qint64, int>> undone[2]; // (sale, the branch's export count when reversed)
        int exports[2] = { 0, 0 };
        bool started[2] = { false, false };
        QStringList saved[2];   // each branch's backups, oldest first
        QList<QPair<QString, bool>> officeSaved; // head office's, and whether it had exported then
        QList<qint64> drafts[2];            // each branch's draft sales
        QSet<qint64> changed[2];            // drafts changed since their branch's last restore
        QHash<QString, QString> books;
        for (const QString& db : { kDb, kBranchDb, kWestDb })
            books.insert(db, Gaps(db));
        int folders = 0;
        const auto fail = [&](const QString& what) {
            ADD_FAILURE() << "seed " << seed << ": " << what.toStdString() << "\nsteps:\n" << steps.join(QLatin1Char('\n')).toStdString();
        };
        // Packages anywhere; backups in the server's backup folder.
        const auto keep = [&](const char* under = "week") {
            const QString folder = m_dir.filePath(QStringLiteral("%1/week%2-%3").arg(QLatin1String(under)).arg(seed).arg(++folders));
            QDir().mkpath(folder);
            QDir out(Outtemp());
            for (const QString& file : out.entryList(QDir::Files))
                QFile::rename(out.filePath(file), QDir(folder).filePath(file));
            return folder;
        };
        const auto bring = [&](const QString& folder) {
            QDir in(Intemp());
            for (const QString& file : in.entryList(QDir::Files))
                in.remove(file);
            QDir from(folder);
            for (const QString& file : from.entryList(QDir::Files))
                QFile::copy(from.filePath(file), in.filePath(file));
        };
        const auto goodsOf = [](const QString& db) {
            QHash<qint64, QString> names;
            const QString all = One(db, "select group_concat(id || char(31) || name, char(30)) from goods").toString();
            for (const QString& row : all.split(QChar(30), Qt::SkipEmptyParts))
                names.insert(row.section(QChar(31), 0, 0).toLongLong(), row.section(QChar(31), 1));
            return names;
        };
        const auto booksHold = [&](const QString& db) {
            if (Gaps(db) != books.value(db))
                fail(QStringLiteral("the books of %1 moved: %2 (were %3)").arg(db, Gaps(db), books.value(db)));
        };

        const int weekSteps = Steps();
        for (int step = 0; step < weekSteps && !HasFailure(); ++step) {
            const int b = pick(2);
            const Site& site = branches[b];
            // The kinds of step, weighted: reading packages and selling come
            // most often, a backup or a restore least.
            static const int kKinds[] = { 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 7, 8, 8, 9, 9, 9, 9, 10, 11, 12, 13, 14, 15, 16, 16, 17, 18, 19, 20, 20, 21, 22, 23 };
            const int kind = kKinds[pick(static_cast<int>(std::size(kKinds)))];
            if (pick(5) == 0)
                if (const QString done = CustomerStep(step, draw, started); !done.isEmpty())
                    steps << done;
            switch (kind) {
            case 0: { // head office adds a goods item
                const QString id = LoggedIn()->call(QStringLiteral("writeBaseinfo"),
                                                    { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(),
                                                      QStringLiteral("name=^=总部商品%1").arg(step), QStringLiteral("true") });
                steps << QStringLiteral("%1 head office adds goods %2").arg(step).arg(id);
                break;
            }
            case 1: { // head office renames one
                const int goods = 1 + pick(3);
                Exec(kDb, "update goods set name=? where id=?", { QStringLiteral("商品%1改%2").arg(goods).arg(step), goods });
                steps << QStringLiteral("%1 head office renames goods %2").arg(step).arg(goods);
                break;
            }
            case 2: { // head office exports its goods and customers, now and then its new documents too
                const bool documents = pick(3) == 0;
                QStringList choices { "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox3", "RadioButton5", "CheckBox4", "RadioButton7" };
                // Its new documents mostly, now and then all or a period's.
                static const char* const kOfficeModes[] = { "RadioButton9", "RadioButton9", "RadioButton10", "RadioButton11" };
                const char* const mode = kOfficeModes[pick(4)];
                if (documents)
                    choices << QLatin1String(mode);
                const QString reply = LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices(choices) });
                if (reply != QLatin1String("true"))
                    fail(QStringLiteral("head office's export answered %1").arg(reply));
                if (documents)
                    Exec(kDb, "update systemset set f_value=(select coalesce(max(id), 0) + 1 from maincheck) "
                              "where mkey='导出公司数据' and name='最后一张业务单据的标识'");
                m_officeExported = true;
                office.append({ keep(), goodsOf(kDb), static_cast<int>(office.size()) + 1 });
                steps << QStringLiteral("%1 head office exports package %2%3").arg(step).arg(office.size())
                             .arg(documents ? QStringLiteral(" with its documents (%1)").arg(QLatin1String(mode)) : QString());
                break;
            }
            case 3:
            case 4: { // a branch reads a head-office package
                if (office.isEmpty())
                    break;
                const int roll = pick(10);
                int which = office.size() - 1;
                if (roll < 2)
                    which = pick(office.size());
                bring(office[which].folder);
                bool mixed = false;
                if (roll == 2 && office.size() > 1 && which > 0) {
                    // a file of an older package among the newest's
                    const QString older = QDir(office[pick(which)].folder).filePath(QStringLiteral("goods.db"));
                    QFile::remove(QDir(Intemp()).filePath(QStringLiteral("goods.db")));
                    QFile::copy(older, QDir(Intemp()).filePath(QStringLiteral("goods.db")));
                    mixed = true;
                }
                const QString before = SetOf(site.db);
                const QString reply = LoggedInOn(site.set)->call(QStringLiteral("dralldata"));
                // Head office's records never take the ids of the branch's own.
                if (reply.contains(QStringLiteral("用了同一个标识")))
                    fail(QStringLiteral("%1 refused head office's records as its own: %2").arg(site.db, reply));
                steps << QStringLiteral("%1 %2 reads head-office package %3%4: %5")
                             .arg(step).arg(site.db).arg(which + 1).arg(mixed ? QStringLiteral(" mixed") : QString(), reply.left(60));
                const bool sameBytes = !mixed || FileBytes(QDir(Intemp()).filePath(QStringLiteral("goods.db")))
                        == FileBytes(QDir(office[which].folder).filePath(QStringLiteral("goods.db")));
                if (reply.startsWith(QStringLiteral("true"))) { // (with the customers given numbers of their own)
                    if (!sameBytes)
                        fail(QStringLiteral("a package mixed with an older one's goods file was taken"));
                    started[b] = true;
                    const QHash<qint64, QString> here = goodsOf(site.db);
                    const Package& p = office[which];
                    // (the branch's own goods are the branch's: head office
                    // never changes them)
                    for (auto it = p.goods.constBegin(); it != p.goods.constEnd(); ++it)
                        if (!OwnRange(site.db, site.store).Holds(it.key()) && here.value(it.key()) != it.value())
                            fail(QStringLiteral("%1's goods %2 is “%3”, the package says “%4”").arg(site.db).arg(it.key()).arg(here.value(it.key()), it.value()));
                } else if (!reply.startsWith(QStringLiteral("总部导出的商品信息不连续")) && SetOf(site.db) != before) {
                    // (a stock gap keeps the goods taken before it, as it always did)
                    fail(QStringLiteral("a refused package changed %1").arg(site.db));
                } else if (!sameBytes && !reply.contains(QStringLiteral("“goods.db”"))) {
                    fail(QStringLiteral("a mixed package was refused without naming its file: %1").arg(reply));
                }
                booksHold(site.db);
                break;
            }
            case 5:
            case 6: { // a branch sells
                if (!started[b])
                    break;
                const qint64 sale = SellAt(*LoggedInOn(site.set), site.store, 1 + pick(3), 10 + pick(90));
                if (sale != 0)
                    sales[b] << sale;
                steps << QStringLiteral("%1 %2 sells (document %3)").arg(step).arg(site.db).arg(sale);
                booksHold(site.db);
                break;
            }
            case 7: { // a branch reverses a sale
                if (sales[b].isEmpty())
                    break;
                const qint64 sale = sales[b].takeAt(pick(sales[b].size()));
                const QString reply = Post(*LoggedInOn(site.set), QStringLiteral("零售单"), sale, QStringLiteral("反冲"));
                steps << QStringLiteral("%1 %2 reverses %3: %4").arg(step).arg(site.db).arg(sale).arg(reply);
                if (reply == QLatin1String("true")) {
                    undone[b] << qMakePair(sale, exports[b]);
                    reversedOnce[b].insert(sale);
                }
                booksHold(site.db);
                break;
            }
            case 8: { // a branch exports every document
                if (!started[b])
                    break;
                // Every document, or the new ones (the window then moves
                // its mark); a package of new ones may be lost on the way.
                const int mode = pick(5);
                const bool onlyNew = mode < 2;
                const char* const key = onlyNew ? "RadioButton1" : mode < 4 ? "RadioButton2" : "RadioButton3";
                const QString reply = LoggedInOn(site.set)->call(QStringLiteral("fdtozb"), { BranchChoices({ key }) });
                if (reply != QLatin1String("true"))
                    fail(QStringLiteral("%1's export answered %2").arg(site.db, reply));
                if (onlyNew)
                    MoveDocumentMark(site.db);
                const bool lost = onlyNew && pick(3) == 0;
                const QString folder = keep();
                ++exports[b];
                if (!lost)
                    sent[b].append({ folder, {}, exports[b], onlyNew });
                steps << QStringLiteral("%1 %2 exports package %3%4%5").arg(step).arg(site.db).arg(exports[b])
                             .arg(onlyNew ? QStringLiteral(" of new documents") : mode == 4 ? QStringLiteral(" of a period") : QString(),
                                  lost ? QStringLiteral(", lost") : QString());
                break;
            }
            case 15: { // a branch names another store
                if (!started[b])
                    break;
                QString fault;
                steps << StoreChangeStep(site, step, &fault);
                if (!fault.isEmpty())
                    fail(fault);
                break;
            }
            case 16: { // documents relayed through another branch
                QString fault;
                steps << RelayStep(site, branches[1 - b], sent[1 - b], sent[b], office, step, bring, &fault);
                if (!fault.isEmpty())
                    fail(fault);
                booksHold(site.db);
                break;
            }
            case 17: { // a branch's range near its end
                if (!started[b] || pick(4) != 0)
                    break;
                QString fault;
                steps << RangeEndStep(site, step, &fault);
                if (!fault.isEmpty())
                    fail(fault);
                booksHold(site.db);
                break;
            }
            case 12: { // a branch adds, renames or buys goods of its own
                if (!started[b])
                    break;
                steps << QStringLiteral("%1 %2 %3").arg(step).arg(site.db, OwnGoodsStep(site.set, site.db, site.store, pick(30), step));
                booksHold(site.db);
                break;
            }
            case 13: { // a site closes its year; head office audits its copies of the branches' documents first
                const bool atOffice = pick(2) == 0;
                const QString db = atOffice ? kDb : site.db;
                auto client = atOffice ? LoggedIn() : LoggedInOn(site.set);
                if (atOffice) {
                    const QString drafts = One(kDb, "select group_concat(m.id || ':' || m.djtype) from maincheck m join checkorigin o on o.checkid=m.id "
                                                    "where o.storeid>=0 and m.ifcheck<>'true' and m.ifrollback<>'true'").toString();
                    for (const QString& draft : drafts.split(QLatin1Char(','), Qt::SkipEmptyParts))
                        Post(*client, draft.section(QLatin1Char(':'), 1), draft.section(QLatin1Char(':'), 0, 0));
                }
                const QString before = SetOf(db);
                const QString reply = client->call(QStringLiteral("njc"));
                steps << QStringLiteral("%1 %2 closes its year: %3").arg(step).arg(db, reply.left(60));
                // Refused in words: a site with documents not yet confirmed,
                // or a second close on the day a year already closed.
                if (reply.startsWith(QStringLiteral("没有年结存")) || reply == QStringLiteral("当前日期小于本月起始日期，不能进行年结存。")) {
                    if (SetOf(db) != before)
                        fail(QStringLiteral("a refused year end changed %1").arg(db));
                } else if (reply != QStringLiteral("年结存完成，现在系统进入期初建帐阶段。")) {
                    fail(QStringLiteral("%1's year end answered %2").arg(db, reply));
                } else if (!atOffice) {
                    // Its sales are in the openings now.
                    sales[b].clear();
                }
                booksHold(db);
                break;
            }
            case 14: { // a site closes its month
                const bool atOffice = pick(2) == 0;
                const QString db = atOffice ? kDb : site.db;
                const QString reply = (atOffice ? LoggedIn() : LoggedInOn(site.set))->call(QStringLiteral("yjc"), { QStringLiteral("月%1").arg(step) });
                steps << QStringLiteral("%1 %2 closes its month: %3").arg(step).arg(db, reply.left(60));
                booksHold(db);
                break;
            }
            case 18: { // head office backs up, or restores one of its backups
                const int roll = pick(3);
                const int which = pick(static_cast<int>(officeSaved.size()) + 1);
                steps << QStringLiteral("%1 head office %2").arg(step).arg(OfficeBackupStep(officeSaved, roll, which, keep, fail));
                if (!steps.last().contains(QStringLiteral("restores")))
                    break;
                // Its books are the backup's; a reversal it had taken may
                // wait for the branch's next package after it heard how
                // little head office holds now (the closing round sees to it).
                books[kDb] = Gaps(kDb);
                undone[0].clear();
                undone[1].clear();
                // (A copy head office held before its backup keeps what it
                // was then; the branch's changes since are not offered again.)
                changed[0].clear();
                changed[1].clear();
                break;
            }
            case 19: { // a branch is made from head office's backup
                if (const QString done = MadeBranchStep(officeSaved, pick(12), keep, bring, fail); !done.isEmpty())
                    steps << QStringLiteral("%1 %2").arg(step).arg(done);
                booksHold(kDb);
                break;
            }
            case 20: { // a branch saves a draft sale, changes one of its drafts, or audits one
                if (!started[b])
                    break;
                auto client = LoggedInOn(site.set);
                const int roll = pick(3);
                const int count = 1 + pick(3);
                const int price = 10 + pick(90);
                const QString header = QStringLiteral("customerid=^=2|^|chstoreid=^=%1|^|sfmoney=^=%2|^|skje=^=%2|^|subjectid=^=%3");
                const QString lines = QStringLiteral("goodsid=^=%1|^|number=^=%2|^|price=^=%3|^|je=^=%4").arg(1 + pick(3)).arg(count).arg(price).arg(count * price);
                if (drafts[b].isEmpty() || roll == 0) {
                    const QString id = Save(*client, QStringLiteral("零售单"), header.arg(site.store).arg(count * price).arg(0), lines);
                    if (id.toLongLong() > 0)
                        drafts[b] << id.toLongLong();
                    steps << QStringLiteral("%1 %2 saves draft %3").arg(step).arg(site.db, id.left(40));
                    break;
                }
                const qint64 draft = drafts[b].at(pick(drafts[b].size()));
                const QString account = One(site.db, "select subjectid from maincheck where id=? and ifcheck='false'", { draft }).toString();
                if (One(site.db, "select count(*) from maincheck where id=? and ifcheck='false'", { draft }).toInt() == 0) {
                    drafts[b].removeAll(draft);
                    break;
                }
                if (roll == 1) {
                    const QString reply = client->call(QStringLiteral("writecheckinfo"),
                                                       { QStringLiteral("零售单录入"), QStringLiteral("修改"), QString::number(draft),
                                                         QStringLiteral("djtype=^=零售单|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|")
                                                             + header.arg(site.store).arg(count * price).arg(account.isEmpty() ? QStringLiteral("0") : account),
                                                         lines, QStringLiteral("false"), QStringLiteral("false") });
                    if (reply == QString::number(draft))
                        changed[b].insert(draft);
                    steps << QStringLiteral("%1 %2 changes draft %3 to %4: %5").arg(step).arg(site.db).arg(draft).arg(count * price).arg(reply.left(40));
                } else {
                    const QString reply = client->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QString::number(draft), QStringLiteral("审核"),
                                                                                    QStringLiteral("yes") });
                    if (reply == QLatin1String("true")) {
                        drafts[b].removeAll(draft);
                        sales[b] << draft;
                    }
                    steps << QStringLiteral("%1 %2 audits draft %3: %4").arg(step).arg(site.db).arg(draft).arg(reply.left(40));
                }
                booksHold(site.db);
                break;
            }
            case 21: { // head office deletes its draft copy of a branch's audited sale
                if (sales[b].isEmpty())
                    break;
                const qint64 sale = sales[b].at(pick(sales[b].size()));
                const QString copy = One(kDb, "select m.id from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=? and o.sourceid=? "
                                              "and m.ifcheck<>'true'",
                                         { site.store, sale })
                                         .toString();
                if (copy.isEmpty())
                    break;
                const QString reply = LoggedIn()->call(QStringLiteral("writecheckinfo"), { QStringLiteral("零售单录入"), QStringLiteral("删除"), copy, QString(),
                                                                                           QString(), QStringLiteral("false"), QStringLiteral("false") });
                steps << QStringLiteral("%1 head office deletes its copy %2 of %3's sale %4: %5").arg(step).arg(copy, site.db).arg(sale).arg(reply.left(40));
                booksHold(kDb);
                break;
            }
            case 22: { // a branch adds a back room and moves a unit of goods into it
                if (!started[b])
                    break;
                auto client = LoggedInOn(site.set);
                const QString room = client->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(),
                                                                                    QStringLiteral("number=^=R%1|^|name=^=后仓%1").arg(step), QStringLiteral("true") });
                if (room.toLongLong() > 0 && !OwnRange(site.db, site.store).Holds(room.toLongLong()))
                    fail(QStringLiteral("%1's back room took id %2, outside its range").arg(site.db, room));
                QString reply;
                if (room.toLongLong() > 0) {
                    const QString moved = Save(*client, QStringLiteral("同价调拨单"), QStringLiteral("chstoreid=^=%1|^|jhstoreid=^=%2").arg(site.store).arg(room),
                                               QStringLiteral("goodsid=^=%1|^|number=^=1").arg(1 + pick(3)));
                    reply = client->call(QStringLiteral("shcheck"), { QStringLiteral("同价调拨单"), moved, QStringLiteral("审核"), QStringLiteral("yes") });
                }
                steps << QStringLiteral("%1 %2 adds back room %3 and moves a unit in: %4").arg(step).arg(site.db, room.left(40), reply.left(40));
                booksHold(site.db);
                // Every other time it adds an expense type of its own too
                // (an id of its range) and books 10 of cash expense on it.
                if (step % 2 == 0) {
                    const QString expense = client->call(QStringLiteral("writeBaseinfo"),
                                                         { QStringLiteral("费用类型录入"), QStringLiteral("添加"), QString(),
                                                           QStringLiteral("name=^=%1费用%2|^|class=^=/费用成本类/费用合计").arg(site.db).arg(step),
                                                           QStringLiteral("true") });
                    if (!OwnRange(site.db, site.store).Holds(expense.toLongLong()))
                        fail(QStringLiteral("%1's expense type took id %2, outside its range").arg(site.db, expense));
                    const QString paid = Save(*client, QStringLiteral("现金费用单"), QStringLiteral("sfmoney=^=10"),
                                              QStringLiteral("subjectid=^=%1|^|je=^=10").arg(expense));
                    const QString posted = paid.toLongLong() > 0 ? Post(*client, QStringLiteral("现金费用单"), paid) : paid;
                    steps << QStringLiteral("%1 %2 adds expense type %3 and pays 10 on it: %4").arg(step).arg(site.db, expense.left(40), posted.left(40));
                    booksHold(site.db);
                }
                break;
            }
            case 23: { // head office adds a store
                const QString store = LoggedIn()->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(),
                                                                                         QStringLiteral("number=^=Z%1|^|name=^=总部仓库%1").arg(step),
                                                                                         QStringLiteral("true") });
                steps << QStringLiteral("%1 head office adds store %2").arg(step).arg(store.left(40));
                booksHold(kDb);
                break;
            }
            case 11: { // a branch renumbers the red-letter copy of a reversal (修改单据编号)
                if (undone[b].isEmpty())
                    break;
                const qint64 sale = undone[b].at(pick(undone[b].size())).first;
                Exec(site.db, "update maincheck set number=?, zy='', description=? where id=(select checkid from redcopy where originalid=?)",
                     { QStringLiteral("TH%1-%2").arg(step).arg(sale), QStringLiteral("退货%1").arg(step), sale });
                steps << QStringLiteral("%1 %2 renumbers the red copy of %3").arg(step).arg(site.db).arg(sale);
                break;
            }
            case 9:
            case 10: { // head office reads a branch package, or a branch backs up / restores
                if (kind == 10) {
                    if (saved[b].isEmpty() || pick(2) == 0) {
                        auto client = LoggedInOn(site.set);
                        if (client->call(QStringLiteral("backup")) == QLatin1String("true"))
                            saved[b] << keep("backup");
                        steps << QStringLiteral("%1 %2 backs up").arg(step).arg(site.db);
                    } else {
                        // Its last backup, or now and then an older one.
                        const int which = pick(3) == 0 ? pick(saved[b].size()) : saved[b].size() - 1;
                        const QString reply = LoggedInOn(site.set)->call(QStringLiteral("restore"), { saved[b].at(which) });
                        steps << QStringLiteral("%1 %2 restores its backup %3: %4").arg(step).arg(site.db).arg(which + 1).arg(reply);
                        // What it had sold since is gone; its reversals too,
                        // and the changes of its drafts.
                        sales[b].clear();
                        changed[b].clear();
                        const QString sold = One(site.db, "select group_concat(id) from maincheck where djtype='零售单' and ifcheck='true' "
                                                          "and ifrollback='false' and coalesce(description, '') not like '红字反冲%'").toString();
                        for (const QString& id : sold.split(QLatin1Char(','), Qt::SkipEmptyParts))
                            sales[b] << id.toLongLong();
                        // A reversal the restore took back is no reversal.
                        undone[b].removeIf([&](const QPair<qint64, int>& u) {
                            return One(site.db, "select count(*) from maincheck where id=? and ifrollback='true'", { u.first }).toInt() == 0;
                        });
                        books[site.db] = Gaps(site.db);
                    }
                    break;
                }
                if (sent[b].isEmpty())
                    break;
                const int which = pick(3) == 0 ? pick(sent[b].size()) : sent[b].size() - 1;
                bring(sent[b][which].folder);
                const QString before = SetOf(kDb);
                const QString reply = LoggedIn()->call(QStringLiteral("drfddata"));
                steps << QStringLiteral("%1 head office reads %2's package %3: %4").arg(step).arg(site.db).arg(which + 1).arg(reply.left(120));
                if (!reply.startsWith(QStringLiteral("true"))) {
                    if (SetOf(kDb) != before)
                        fail(QStringLiteral("a refused branch package changed head office"));
                } else {
                    if (const QString wrong = OwnGoodsAtHeadOffice(sent[b][which].folder, site.store); !wrong.isEmpty())
                        fail(wrong);
                    // Every sale the branch reversed before the package was
                    // made is nowhere unreversed at head office.
                    for (const auto& [sale, at] : undone[b]) {
                        if (at >= sent[b][which].sequence)
                            continue;
                        const int kept = One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid "
                                                  "where o.storeid=? and o.sourceid=? and m.ifrollback='false'",
                                             { site.store, sale })
                                             .toInt();
                        if (kept != 0)
                            fail(QStringLiteral("sale %1 reversed at %2 is held unreversed at head office").arg(sale).arg(site.db));
                    }
                }
                // No branch document twice.
                const int twice = One(kDb, "select count(*) from (select storeid, sourceid from (select o.storeid, o.sourceid from checkorigin o "
                                           "join maincheck m on m.id=o.checkid where o.storeid>=0 union all select storeid, sourceid from chainclosed "
                                           "where storeid>=0 and checkid not in (select id from maincheck)) group by storeid, sourceid having count(*)>1)")
                                      .toInt();
                if (twice != 0)
                    fail(QStringLiteral("a branch document is twice at head office"));
                // No document names a settled document or sale that is gone.
                const int nowhere = One(kDb, "select count(*) from maincheck r where (coalesce(r.ysdjid, 0)<>0 and not exists "
                                             "(select 1 from maincheck m where m.id=r.ysdjid)) or (coalesce(r.pjdid, 0)<>0 and not exists "
                                             "(select 1 from maincheck m where m.id=r.pjdid))")
                                        .toInt();
                if (nowhere != 0)
                    fail(QStringLiteral("a document at head office names one that is gone"));
                booksHold(kDb);
                break;
            }
            }
            if (const QString fault = CustomerFaults(); !fault.isEmpty())
                fail(fault);
            if (const QString fault = StaffAndAccountFaults(); !fault.isEmpty())
                fail(fault);
        }
        // The week closes: head office exports, each branch reads it and
        // sends its new documents, head office reads them. Every sale a
        // branch holds audited and unreversed is then at head office, lost
        // packages or not.
        if (!HasFailure()) {
            const QString reply = LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) });
            m_officeExported = m_officeExported || reply == QLatin1String("true");
            const QString closing = keep();
            for (int b = 0; b < 2 && reply == QLatin1String("true"); ++b) {
                const Site& site = branches[b];
                bring(closing);
                const QString read = LoggedInOn(site.set)->call(QStringLiteral("dralldata"));
                if (!read.startsWith(QStringLiteral("true")))
                    continue; // a branch that cannot take it (a restore's gap) is told so
                if (LoggedInOn(site.set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }) != QLatin1String("true"))
                    continue;
                MoveDocumentMark(site.db);
                bring(keep());
                const QString taken = LoggedIn()->call(QStringLiteral("drfddata"));
                steps << QStringLiteral("close: %1 reads head office: %2; head office reads its new documents: %3").arg(site.db, read.left(40), taken.left(60));
                const QString held = One(site.db, "select group_concat(id) from maincheck where djtype='零售单' and ifcheck='true' and ifrollback='false' "
                                                  "and coalesce(description, '') not like '红字反冲%'").toString();
                // (A sale reversed and then given back by a restore of the
                // branch stays as head office took its reversal.)
                for (const QString& sale : held.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    if (!reversedOnce[b].contains(sale.toLongLong())
                        && One(kDb, "select (select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=? and o.sourceid=?) + "
                                    "(select count(*) from chainclosed where storeid=? and sourceid=? and checkid not in (select id from maincheck))",
                               { site.store, sale, site.store, sale }).toInt() != 1)
                        fail(QStringLiteral("sale %1 of %2 never reached head office").arg(sale, site.db));
                // A draft changed after it went is at head office as changed,
                // unless head office audited its copy first.
                for (const qint64 draft : std::as_const(changed[b])) {
                    const QString there = One(kDb, "select m.sfmoney from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=? and o.sourceid=? "
                                                   "and m.ifcheck<>'true'",
                                              { site.store, draft })
                                              .toString();
                    const QString here = One(site.db, "select sfmoney from maincheck where id=?", { draft }).toString();
                    if (!there.isEmpty() && !here.isEmpty() && there.toDouble() != here.toDouble())
                        fail(QStringLiteral("draft %1 of %2 is %3 there and %4 at head office").arg(draft).arg(site.db, here, there));
                }
                booksHold(kDb);
            }
        }
        if (qEnvironmentVariableIsSet("PQ_CHAIN_WEEK_VERBOSE"))
            std::printf("seed %u:\n%s\n", seed, qPrintable(steps.join(QLatin1Char('\n'))));
    }
};

TEST_F(ChainWeek, SeededWeeksKeepTheChainWhole)
{
    bool ok = false;
    const int seeds = qEnvironmentVariableIntValue("PQ_CHAIN_WEEK_SEEDS", &ok);
    const int first = qEnvironmentVariableIntValue("PQ_CHAIN_WEEK_FIRST");
    // A few seeds here; one week runs on the sets the ones before left.
    for (int seed = first; seed < first + (ok && seeds > 0 ? seeds : 3) && !HasFailure(); ++seed)
        Week(static_cast<unsigned>(seed));
}

} // namespace
