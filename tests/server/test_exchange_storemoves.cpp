// Head office moves a branch it took in under the wrong store to the store
// it should have had. The east branch names the west branch's store by
// mistake, buys and exports first, and is taken in under it; the west
// branch is refused. Head office moves the east branch to the north store:
// its documents, their stock and the exchange's memory of it go there, what
// head office made itself naming the west store stays; the east branch
// follows with head office's next package, and the west branch is then
// taken in under its own store. Nothing of the two is ever merged, and
// every site's books hold after every step.
#include "sitenumbersfixture.h"

namespace {
using namespace exchangetest;

class StoreMoves : public SiteNumbers {
protected:
    QString Move(WireClient& site, const QString& from, const QString& to)
    {
        return site.call(QStringLiteral("fdgck"), { from, to, QString() });
    }

    // A sale of one unit from store, audited; its id.
    static QString SellFrom(WireClient& site, const QString& goods, const QString& store, int amount)
    {
        const QString id = Save(site, QStringLiteral("零售单"),
                                QStringLiteral("customerid=^=2|^|chstoreid=^=%1|^|sfmoney=^=%2|^|skje=^=%2|^|subjectid=^=0").arg(store).arg(amount),
                                QStringLiteral("goodsid=^=%1|^|number=^=1|^|price=^=%2|^|je=^=%2").arg(goods).arg(amount));
        EXPECT_EQ(Post(site, QStringLiteral("零售单"), id), QStringLiteral("true"));
        return id;
    }

    // Stock of goods per store at a site: "store:quantity:value" for each of
    // stores, in their order.
    static QString StockOf(const QString& db, const QString& goods, const QStringList& stores)
    {
        QStringList out;
        for (const QString& store : stores)
            out << store + QLatin1Char(':')
                    + One(db, "select coalesce((select cast(kcnumber as integer) || ':' || cast(round(kcmoney) as integer) from storegoods "
                              "where storeid=? and goodsid=?), 'none')",
                          { store, goods })
                          .toString();
        return out.join(QLatin1Char(' '));
    }

    // The stock rows of a site that differ from their opening and what the
    // documents filed under their store moved (the sets' seeds may start
    // some apart): no document's stock is left in another store.
    static QString StoreGaps(const QString& db)
    {
        return One(db, "with moves(storeid, goodsid, n) as ("
                       " select case when m.djtype like '%调拨%' then m.jhstoreid else coalesce(nullif(m.jhstoreid,0), m.chstoreid) end, d.goodsid, d.rknumber "
                       "  from detailcheck d join maincheck m on m.id=d.checkid where m.ifcheck='true' and m.ifrollback='false' and ifnull(d.rknumber,0)<>0"
                       " union all select case when m.djtype like '%调拨%' then m.chstoreid else coalesce(nullif(m.chstoreid,0), m.jhstoreid) end, d.goodsid, "
                       "  -d.cknumber from detailcheck d join maincheck m on m.id=d.checkid where m.ifcheck='true' and m.ifrollback='false' "
                       "  and ifnull(d.cknumber,0)<>0) "
                       "select coalesce(group_concat(s.storeid || '/' || s.goodsid), '') from storegoods s where round(s.kcnumber - s.qckcnumber - "
                       "(select total(n) from moves v where v.storeid=s.storeid and v.goodsid=s.goodsid), 4)<>0")
            .toString();
    }

    // Head office audits the copies it holds of a branch's documents (sent
    // under store), as its clerk does.
    static void AuditCopies(WireClient& office, int store)
    {
        const QStringList drafts = One(kDb, "select group_concat(m.djtype || ':' || m.id) from maincheck m join checkorigin o on o.checkid=m.id "
                                            "where o.storeid=? and m.ifcheck<>'true'",
                                       { store })
                                       .toString()
                                       .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& draft : drafts)
            EXPECT_EQ(Post(office, draft.section(QLatin1Char(':'), 0, 0), draft.section(QLatin1Char(':'), 1)), QStringLiteral("true")) << draft.toStdString();
    }

    // A kept package without one of its documents (as a package made before
    // documents travelled with those they name).
    void WithoutDocument(const QString& keep, int id)
    {
        const QString folder = m_dir.filePath(keep);
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alter"));
            d.setDatabaseName(QDir(folder).filePath(QStringLiteral("maincheck.db")));
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("delete from maincheck where id=%1").arg(id)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("alter"));
        Unseal(folder);
    }

    // The fixture's west store at head office with a stock row of every
    // goods item, as the store's entry window gives it.
    static void StockRowsOfWestStore()
    {
        Exec(kDb, "insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) select "
                  "(select max(id) from storegoods) + g.id, 3, g.id, 0, 0, 0, 0 from goods g "
                  "where not exists (select 1 from storegoods s where s.storeid=3 and s.goodsid=g.id)");
        Exec(kDb, "update systemset set f_value=(select max(id) from storegoods) where mkey='标识' and name='storegoods'");
    }

    // Head office sends its goods to both branches, then a lens of its own
    // into the west store (a transfer, audited); the transfer's id.
    QString GoodsToBothAndALensIntoTheWestStore(WireClient& office)
    {
        SendGoods();
        OfficeExport(QStringLiteral("h0"));
        EXPECT_TRUE(ReadAt(kWestSet, kWestDb, QStringLiteral("h0")).startsWith(QStringLiteral("true")));
        EXPECT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h0")).startsWith(QStringLiteral("true")));
        const QString sent = Save(office, QStringLiteral("同价调拨单"), QStringLiteral("chstoreid=^=2|^|jhstoreid=^=3"), QStringLiteral("goodsid=^=1|^|number=^=1"));
        EXPECT_EQ(office.call(QStringLiteral("shcheck"), { QStringLiteral("同价调拨单"), sent, QStringLiteral("审核"), QStringLiteral("yes") }),
                  QStringLiteral("true"));
        return sent;
    }
};

} // namespace

TEST_F(StoreMoves, HeadOfficeMovesTheBranchItTookUnderTheWrongStoreAndTheBranchFollows)
{
    StockRowsOfWestStore();
    auto office = LoggedIn();
    const QString officeStores = StoreGaps(kDb), eastStores = StoreGaps(kBranchDb);
    const QString north = Add(*office, QStringLiteral("分店仓库录入"), QStringLiteral("number=^=04|^|name=^=北门分店"));
    ASSERT_GT(north.toLongLong(), 3) << north.toStdString();
    // Head office sends a lens into the west store itself.
    const QString sent = GoodsToBothAndALensIntoTheWestStore(*office);
    ASSERT_FALSE(HasFailure());
    const QString officeStock = StockOf(kDb, QStringLiteral("1"), { QStringLiteral("2"), QStringLiteral("3"), north });
    BooksHold();

    auto east = Branch();
    auto west = LoggedInOn(kWestSet);
    ASSERT_EQ(NameStore(*east, QStringLiteral("3")), QStringLiteral("true"));
    DrawApart();
    const QString eastGoods = AddGoods(*east, QStringLiteral("东门自己的镜架"));
    const QString bought = Buy(*east, eastGoods, 3, 2, 50);
    const QString returned = Buy(*east, eastGoods, 3, 1, 50);
    ExportAt(kBranchSet, QStringLiteral("e1"));
    const QString westGoods = AddGoods(*west, QStringLiteral("西门自己的镜架"));
    Buy(*west, westGoods, 3, 3, 60);
    ExportAt(kWestSet, QStringLiteral("w1"));

    EXPECT_TRUE(ReadAt(QString(), kDb, QStringLiteral("e1")).startsWith(QStringLiteral("true")));
    AuditCopies(*office, 3);
    // The east branch reverses its second purchase: head office reverses its
    // audited copy, with a red-letter copy of its own.
    ASSERT_EQ(Post(*east, QStringLiteral("进货单"), returned, QStringLiteral("反冲")), QStringLiteral("true"));
    ExportAt(kBranchSet, QStringLiteral("e1b"));
    EXPECT_TRUE(ReadAt(QString(), kDb, QStringLiteral("e1b")).startsWith(QStringLiteral("true")));
    ASSERT_EQ(One(kDb, "select count(*) from redcopy").toInt(), 1);
    EXPECT_EQ(StockOf(kDb, eastGoods, { QStringLiteral("3"), north }), QStringLiteral("3:2:100 %1:0:0").arg(north));
    const int eastCopies = CopiesOf(3);
    const QString refused = ReadAt(QString(), kDb, QStringLiteral("w1"));
    EXPECT_TRUE(refused.contains(QStringLiteral("请总部在【导入分店的数据】窗口中用“改分店的仓库”"))) << refused.toStdString();
    const QString stuck = NameStore(*east, north);
    EXPECT_TRUE(stuck.contains(QStringLiteral("请总部在【导入分店的数据】窗口中用“改分店的仓库”把本店从“西门分店”改到“北门分店”"))) << stuck.toStdString();
    // The east branch exports again before head office moves it.
    const QString sale = SellFrom(*east, eastGoods, QStringLiteral("3"), 70);
    ExportAt(kBranchSet, QStringLiteral("e2"));
    BooksHold();

    // Head office moves it: its purchase, the stock it bought and the
    // exchange's memory of it go to the north store; head office's own
    // transfer stays in the west store.
    const QString moved = Move(*office, QStringLiteral("3"), north);
    ASSERT_TRUE(moved.startsWith(QStringLiteral("true\n已把以“西门分店”的名义收到的分店数据（单据%1张").arg(eastCopies))) << moved.toStdString();
    BooksHold();
    EXPECT_EQ(StoreGaps(kDb), officeStores);
    EXPECT_EQ(CopiesOf(3), 0);
    EXPECT_EQ(CopiesOf(north.toInt()), eastCopies);
    EXPECT_EQ(One(kDb, "select group_concat(m.jhstoreid) from redcopy r join maincheck m on m.id in (r.checkid, r.originalid)").toString(),
              north + QLatin1Char(',') + north);
    EXPECT_EQ(One(kDb, "select m.jhstoreid from maincheck m join checkorigin o on o.checkid=m.id where o.sourceid=?", { bought }).toString(), north);
    EXPECT_EQ(StockOf(kDb, eastGoods, { QStringLiteral("3"), north }), QStringLiteral("3:0:0 %1:2:100").arg(north));
    EXPECT_EQ(StockOf(kDb, QStringLiteral("1"), { QStringLiteral("2"), QStringLiteral("3"), north }), officeStock);
    EXPECT_EQ(One(kDb, "select jhstoreid from maincheck where id=?", { sent }).toInt(), 3);
    EXPECT_EQ(One(kDb, "select group_concat(name, ',') from (select name from systemset where mkey='导入分店的数据' and name like '分店3%' order by name)")
                  .toString(),
              QString());
    for (const char* name : { "分店%1的标识码", "分店%1的标识段", "分店%1的数据包序号", "分店%1已收到的单据" })
        EXPECT_EQ(One(kDb, "select count(*) from systemset where mkey='导入分店的数据' and name=?", { QString::fromUtf8(name).arg(north) }).toInt(), 1)
            << name;

    // The package the east branch made before is refused in words.
    const QString before = SetOf(kDb);
    const QString stale = ReadAt(QString(), kDb, QStringLiteral("e2"));
    EXPECT_TRUE(stale.startsWith(QStringLiteral("没有导入任何数据：导出此数据包的分店，总部已把它从“西门分店”改到了“北门分店”名下"))) << stale.toStdString();
    EXPECT_EQ(SetOf(kDb), before);

    // The east branch follows with head office's next package: its store,
    // its documents and their stock are the north store's.
    OfficeExport(QStringLiteral("h1"));
    ASSERT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kBranchDb, "select f_value from systemset where mkey='分店导出数据到总部' and name='本分店标识'").toString(), north);
    EXPECT_EQ(One(kBranchDb, "select jhstoreid from maincheck where id=?", { bought }).toString(), north);
    EXPECT_EQ(One(kBranchDb, "select chstoreid from maincheck where id=?", { sale }).toString(), north);
    EXPECT_EQ(StockOf(kBranchDb, eastGoods, { QStringLiteral("3"), north }), QStringLiteral("3:0:0 %1:1:50").arg(north));
    EXPECT_EQ(StoreGaps(kBranchDb), eastStores);
    const QString eastNumber = QString::number(SiteNumber(kBranchDb));

    // Its sales reach head office under the north store.
    SellFrom(*east, eastGoods, north, 80);
    ExportAt(kBranchSet, QStringLiteral("e3"));
    const QString taken = ReadAt(QString(), kDb, QStringLiteral("e3"));
    EXPECT_TRUE(taken.startsWith(QStringLiteral("true"))) << taken.toStdString();
    EXPECT_EQ(CopiesOf(north.toInt()), eastCopies + 2);
    AuditCopies(*office, north.toInt());
    EXPECT_EQ(StockOf(kDb, eastGoods, { QStringLiteral("3"), north }), QStringLiteral("3:0:0 %1:0:0").arg(north));
    EXPECT_EQ(QString::number(SiteNumber(kBranchDb)), eastNumber);

    // The west branch is taken in under its own store, as a branch of its own.
    ASSERT_TRUE(ReadAt(kWestSet, kWestDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    ExportAt(kWestSet, QStringLiteral("w2"));
    const QString westTaken = ReadAt(QString(), kDb, QStringLiteral("w2"));
    EXPECT_TRUE(westTaken.startsWith(QStringLiteral("true"))) << westTaken.toStdString();
    EXPECT_EQ(CopiesOf(3), 1);
    AuditCopies(*office, 3);
    EXPECT_EQ(NameAt(kDb, eastGoods), QStringLiteral("东门自己的镜架"));
    EXPECT_EQ(NameAt(kDb, westGoods), QStringLiteral("西门自己的镜架"));
    EXPECT_EQ(One(kDb, "select group_concat(line) from (select o.storeid || ':' || d.goodsid || 'x' || cast(d.number as integer) as line "
                       "from checkorigin o join detailcheck d on d.checkid=o.checkid join maincheck m on m.id=o.checkid "
                       "where m.ifrollback='false' order by o.storeid, o.sourceid)")
                  .toString(),
              QStringLiteral("3:%1x3,%2:%3x2,%2:%3x1,%2:%3x1").arg(westGoods, north, eastGoods));
    EXPECT_EQ(StockOf(kDb, westGoods, { QStringLiteral("3"), north }), QStringLiteral("3:3:180 %1:0:0").arg(north));
    EXPECT_NE(One(kDb, "select f_value from systemset where name='分店3的标识码'").toString(),
              One(kDb, "select f_value from systemset where name=?", { QStringLiteral("分店%1的标识码").arg(north) }).toString());
    EXPECT_EQ(StoreGaps(kDb), officeStores);

    // Both branches go on taking head office's packages.
    OfficeExport(QStringLiteral("h2"));
    EXPECT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h2")).startsWith(QStringLiteral("true")));
    EXPECT_TRUE(ReadAt(kWestSet, kWestDb, QStringLiteral("h2")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kBranchDb, "select f_value from systemset where mkey='分店导出数据到总部' and name='本分店标识'").toString(), north);
    EXPECT_EQ(One(kWestDb, "select f_value from systemset where mkey='分店导出数据到总部' and name='本分店标识'").toString(), QStringLiteral("3"));
    BooksHold();
}

// Every move head office may not make is refused in words and writes
// nothing: at a branch, onto the same store, from a store no branch was
// taken in under (one of head office's, or a branch's back room), to a store
// that is not there, that is a branch's back room, that another branch
// sends under, or that head office's documents name.
TEST_F(StoreMoves, AMoveThatMayNotBeIsRefusedInWordsAndWritesNothing)
{
    StockRowsOfWestStore();
    auto office = LoggedIn();
    const QString north = Add(*office, QStringLiteral("分店仓库录入"), QStringLiteral("number=^=04|^|name=^=北门分店"));
    const QString south = Add(*office, QStringLiteral("分店仓库录入"), QStringLiteral("number=^=05|^|name=^=南门分店"));
    GoodsToBothAndALensIntoTheWestStore(*office);
    ASSERT_FALSE(HasFailure());

    // The east branch, on the west store by mistake, with a back room of
    // its own; the west branch, on the south store by mistake, both taken in.
    auto east = Branch();
    auto west = LoggedInOn(kWestSet);
    ASSERT_EQ(NameStore(*east, QStringLiteral("3")), QStringLiteral("true"));
    DrawApart();
    ASSERT_EQ(NameStore(*west, south), QStringLiteral("true"));
    Add(*east, QStringLiteral("分店仓库录入"), QStringLiteral("number=^=R1|^|name=^=东门后仓"));
    Buy(*east, AddGoods(*east, QStringLiteral("东门自己的镜架")), 3, 2, 50);
    Buy(*west, AddGoods(*west, QStringLiteral("西门自己的镜架")), south.toInt(), 3, 60);
    ExportAt(kBranchSet, QStringLiteral("e1"));
    ExportAt(kWestSet, QStringLiteral("w1"));
    ASSERT_TRUE(ReadAt(QString(), kDb, QStringLiteral("e1")).startsWith(QStringLiteral("true")));
    ASSERT_TRUE(ReadAt(QString(), kDb, QStringLiteral("w1")).startsWith(QStringLiteral("true")));
    const QString room = One(kDb, "select id from store where name='东门后仓'").toString();
    ASSERT_FALSE(room.isEmpty());

    struct Case {
        const char* what;
        bool atBranch;
        QString from, to, reply;
    };
    const QList<Case> cases = {
        { "at a branch", true, "3", north, "没有改动：本帐套是分店的帐套。" },
        { "onto the same store", false, "3", "3", "没有改动：改前和改后是同一个仓库" },
        { "from a store no branch was taken in under", false, "2", north, "没有改动：总部没有以“东门分店”的名义收过任何分店的数据" },
        { "from a branch's back room", false, room, north, "没有改动：总部没有以“东门后仓”的名义收过任何分店的数据" },
        { "to a store not there", false, "3", "99", "没有改动：要改到的仓库（标识99）在总部不存在" },
        { "to a branch's back room", false, "3", room, "没有改动：“东门后仓”是分店自己的仓库" },
        { "to another branch's store", false, "3", south, "没有改动：总部已经以“南门分店”的名义收过另一个分店的数据" },
        { "to a store head office's documents name", false, "3", "2", "没有改动：总部已有单据用到“东门分店”" },
        { "without stores", false, "", north, "没有改动：请选择总部收这个分店时用的仓库" },
    };
    for (const Case& c : cases) {
        const QString db = c.atBranch ? kBranchDb : kDb;
        const QString before = SetOf(db);
        const QString reply = Move(c.atBranch ? *east : *office, c.from, c.to);
        EXPECT_TRUE(reply.startsWith(c.reply)) << c.what << ": " << reply.toStdString();
        EXPECT_EQ(SetOf(db), before) << c.what;
    }
    BooksHold();
    // The move that may be still goes through.
    EXPECT_TRUE(Move(*office, QStringLiteral("3"), north).startsWith(QStringLiteral("true"))) << "after the refusals";
    BooksHold();
}

// A document of the branch head office holds back, waiting for the order it
// names, moves with the branch: once the order comes under the new store,
// the held sale comes in under it too, never under the old one.
TEST_F(StoreMoves, ADocumentHeldBackMovesWithTheBranch)
{
    auto office = LoggedIn();
    const QString north = Add(*office, QStringLiteral("分店仓库录入"), QStringLiteral("number=^=04|^|name=^=北门分店"));
    SendGoods();
    OfficeExport(QStringLiteral("h0"));
    ASSERT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h0")).startsWith(QStringLiteral("true")));
    auto east = Branch();
    // The east branch's order and a sale of it, both in its store 2; head
    // office first reads a package without the order (as an older one).
    AddDocument(kBranchDb, 10, "000001", "销售订单", 2, "true", "false", 60);
    RaiseCounters(kBranchDb);
    const QString sale = Save(*east, QStringLiteral("批发单"),
                              QStringLiteral("chstoreid=^=2|^|customerid=^=2|^|cjmoney=^=60|^|sfmoney=^=60|^|subjectid=^=1|^|ddbh=^=000001"),
                              QStringLiteral("goodsid=^=1|^|number=^=2|^|price=^=30|^|je=^=60|^|zk=^=1"));
    ASSERT_EQ(Post(*east, QStringLiteral("批发单"), sale), QStringLiteral("true"));
    ExportAt(kBranchSet, QStringLiteral("e1"));
    WithoutDocument(QStringLiteral("e1"), 10);
    ASSERT_TRUE(ReadAt(QString(), kDb, QStringLiteral("e1")).contains(QStringLiteral("它关联的单据“000001”（订单）不在本处")));

    ASSERT_TRUE(Move(*office, QStringLiteral("2"), north).startsWith(QStringLiteral("true")));
    BooksHold();
    OfficeExport(QStringLiteral("h1"));
    ASSERT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kBranchDb, "select group_concat(chstoreid) from maincheck where id in (10, ?)", { sale }).toString(), north + QLatin1Char(',') + north);

    // The next package brings the order, not the sale.
    ExportAt(kBranchSet, QStringLiteral("e2"));
    WithoutDocument(QStringLiteral("e2"), sale.toInt());
    const QString reply = ReadAt(QString(), kDb, QStringLiteral("e2"));
    EXPECT_TRUE(reply.contains(QStringLiteral("此前没有导入，它关联的单据现已在本处，已导入。"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select group_concat(o.storeid || ':' || m.chstoreid) from checkorigin o join maincheck m on m.id=o.checkid "
                       "where o.sourceid in (10, ?) order by o.sourceid", { sale })
                  .toString(),
              QStringLiteral("%1:%1,%1:%1").arg(north));
    EXPECT_EQ(CopiesOf(2), 0);
    BooksHold();
}
