#pragma once
// A head office and its branches on one real server with documents saved
// and posted through the wire as their windows do: packages carried both
// ways, and how far each site's books stand from what they hold.
#include "bookinvariants.h"
#include "exchangefixture.h"

namespace exchangetest {

class ChainTest : public ExchangeTest {
protected:
    void beforeStart() override
    {
        ExchangeTest::beforeStart();
        PastOpeningStage(kDb);
        PastOpeningStage(kBranchDb);
        Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
        // The branches' site numbers are the numbers of their stores, as a
        // chain that counted in its stores' ranges keeps them.
        KeepSiteNumber(kBranchDb, 2);
        AddSet(kWestSet, kWestDb);
        // Balances move only for counterparts of a class.
        for (const QString& db : { kDb, kBranchDb })
            Exec(db, "update customer set class=case number when 'K001' then '/零售客户' when 'K002' then '/批发客户' else '/供货商' end");
    }

    // A branch's site number (the range its own records' ids come from).
    static void KeepSiteNumber(const QString& db, qint64 number)
    {
        Exec(db, "delete from systemset where mkey='连锁' and name='本分店标识段'");
        Exec(db, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '连锁', '本分店标识段', ? from systemset", { QString::number(number) });
    }
    static qint64 SiteNumber(const QString& db)
    {
        return One(db, "select coalesce((select f_value from systemset where mkey='连锁' and name='本分店标识段'), -1)").toLongLong();
    }

    static inline const QString kWestSet = QStringLiteral("西门分店帐套");
    static inline const QString kWestDb = QStringLiteral("branch3");

    // Head office's customers and goods with their stock, taken in at the
    // branch (which then counts goods 1-3 as head office's).
    void SendGoods()
    {
        ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
                  QStringLiteral("true"));
        Carry();
        ASSERT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    }

    // The branch's package of every document (or of the new ones), carried
    // to head office and read there; head office's reply.
    QString BranchToHeadOffice(const char* which = "RadioButton2")
    {
        EXPECT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ which }) }), QStringLiteral("true"));
        Carry();
        return LoggedIn()->call(QStringLiteral("drfddata"));
    }

    // A document saved as its entry window saves it; its id.
    static QString Save(WireClient& client, const QString& type, const QString& header, const QString& lines, const QString& date = "2024-03-01")
    {
        return client.call(QStringLiteral("writecheckinfo"),
                           { type + QStringLiteral("录入"), QStringLiteral("添加"), QString(),
                             QStringLiteral("djtype=^=%1|^|rq=^=%2|^|ifcheck=^=false|^|ifrollback=^=false|^|").arg(type, date) + header, lines,
                             QStringLiteral("true"), QStringLiteral("false") });
    }
    static QString Post(WireClient& client, const QString& type, const QVariant& id, const QString& action = QStringLiteral("审核"))
    {
        return client.call(QStringLiteral("shcheck"), { type, id.toString(), action, QString() });
    }
    // A retail sale of one unit of goods, paid in cash, audited; its id.
    static QString Sell(WireClient& client, int goods, double amount)
    {
        const QString id = Save(client, QStringLiteral("零售单"),
                                QStringLiteral("customerid=^=2|^|chstoreid=^=2|^|sfmoney=^=%1|^|skje=^=%1|^|subjectid=^=0").arg(amount),
                                QStringLiteral("goodsid=^=%1|^|number=^=1|^|price=^=%2|^|je=^=%2").arg(goods).arg(amount));
        EXPECT_EQ(Post(client, QStringLiteral("零售单"), id), QStringLiteral("true"));
        return id;
    }
    static QString NumberOf(const QString& db, const QVariant& id)
    {
        return One(db, "select number from maincheck where id=?", { id }).toString();
    }

    // What a site's export left in outtemp, kept in a folder of its own.
    void Keep(const QString& name)
    {
        const QString folder = m_dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        QDir out(Outtemp());
        for (const QString& file : out.entryList(QDir::Files)) {
            QFile::remove(QDir(folder).filePath(file));
            ASSERT_TRUE(QFile::rename(out.filePath(file), QDir(folder).filePath(file)));
        }
    }

    // A kept package into an emptied intemp.
    void Bring(const QString& name)
    {
        QDir in(Intemp());
        for (const QString& file : in.entryList(QDir::Files))
            in.remove(file);
        QDir folder(m_dir.filePath(name));
        for (const QString& file : folder.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(folder.filePath(file), in.filePath(file)));
    }

    // The kept package read again at head office takes nothing twice: it
    // answers plain "true" and head office's set stays as it was.
    void ExpectReadAgainChangesNothing(WireClient& office, const QString& name)
    {
        const QString before = SetOf(kDb);
        Bring(name);
        EXPECT_EQ(office.call(QStringLiteral("drfddata")), QStringLiteral("true"));
        EXPECT_EQ(SetOf(kDb), before);
    }

    void BranchExport(const QString& keep)
    {
        ASSERT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("true"));
        Keep(keep);
    }

    // The site's backup in a folder of the server's.
    QString BackUp(WireClient& site, const QString& name)
    {
        EXPECT_EQ(site.call(QStringLiteral("backup")), QStringLiteral("true"));
        Keep(QStringLiteral("backup/") + name);
        return m_dir.filePath(QStringLiteral("backup/") + name);
    }

    static QString Goods(const QString& db)
    {
        return One(db, "select group_concat(id || ':' || name, ',') from (select * from goods order by id)").toString();
    }

    static QString AddGoods(WireClient& site, const QString& name)
    {
        return site.call(QStringLiteral("writeBaseinfo"),
                         { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=") + name, QStringLiteral("true") });
    }

    // A goods item the branch added itself before it gave ids of a range of
    // its own (a set from before ranges, which had not named its store nor
    // kept a site number then): an id among head office's; its id.
    static QString LegacyBranchGoods(WireClient& branch, const QString& name)
    {
        return AsOlderBranch(kBranchDb, [&] { return AddGoods(branch, name); });
    }

    // How far the books stand from what they hold, per site: the stock
    // subject from the stock value, the receivable and payable subjects from
    // the counterparts' balances, each subject from its opening and its
    // journal; and any document whose journal does not balance. Posting and
    // importing keep every figure where it was.
    static QString Gaps(const QString& db)
    {
        QStringList out;
        out << One(db, "select round(((select ljmoney from subject where name='库存商品') - (select total(kcmoney) from storegoods)) * 100)").toString()
            << One(db, "select round(((select ljmoney from subject where name='应收款') - (select total(ysmoney) from customer)) * 100)").toString()
            << One(db, "select round(((select ljmoney from subject where name='应付款') - (select total(yfmoney) from customer)) * 100)").toString()
            << One(db, "select coalesce(group_concat(name || ':' || gap), '') from (select s.name, round((s.ljmoney - s.qcmoney - "
                       "(select total(j.zjmoney) - total(j.jsmoney) from subchange j where j.subjectid=s.id)) * 100) as gap from subject s) where gap<>0")
                   .toString();
        Direct(db, [&](QSqlDatabase& d) { out += books::BalanceFaults(d); });
        return out.join(QLatin1Char('|'));
    }
};

// Three sites: head office, the east branch and the west branch (store 3),
// the west branch past its opening stage with its own customer.
class ThreeSiteChainTest : public ChainTest {
protected:
    void beforeStart() override
    {
        ChainTest::beforeStart();
        Exec(kDb, "insert or replace into store (id, number, name) values (3, '03', '西门分店')");
        Exec(kBranchDb, "insert or replace into store (id, number, name) values (3, '03', '西门分店')");
        Exec(kWestDb, "insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店'), (3, '03', '西门分店')");
        Exec(kWestDb, "insert into customer (id, number, name, class) values (2, 'K002', '李四', '/批发客户')");
        Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '3')");
        KeepSiteNumber(kWestDb, 3);
        PastOpeningStage(kWestDb);
        RaiseCounters(kWestDb);
    }

    // Head office's package of new documents, kept under a name; the export
    // window then moves its mark past what the package held.
    void OfficeExportsNew(const QString& keep)
    {
        ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton9" }) }), QStringLiteral("true"));
        Keep(keep);
        Exec(kDb, "update systemset set f_value=(select max(id) + 1 from maincheck) where mkey='导出公司数据' and name='最后一张业务单据的标识'");
    }
};

} // namespace exchangetest
