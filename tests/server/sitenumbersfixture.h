#pragma once
// Three real sites whose branches draw their site numbers as new branches
// do, with the steps the site-number and store tests take: naming a store,
// entering and buying goods, packages kept and read, and how far each
// site's books stand from what they hold when a case starts.
#include "chainfixture.h"

#include "records/siteranges.h"

namespace exchangetest {

class SiteNumbers : public ThreeSiteChainTest {
protected:
    void beforeStart() override
    {
        ThreeSiteChainTest::beforeStart();
        // New branches: neither has a site number yet.
        for (const QString& db : { kBranchDb, kWestDb })
            Exec(db, "delete from systemset where mkey='连锁' and name='本分店标识段'");
    }

    static QString NameStore(WireClient& branch, const QString& store)
    {
        return branch.call(QStringLiteral("writeinfo"),
                           { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("分店导出数据到总部|本分店标识|") + store });
    }

    static QString Add(WireClient& site, const QString& kind, const QString& fields)
    {
        return site.call(QStringLiteral("writeBaseinfo"), { kind, QStringLiteral("添加"), QString(), fields, QStringLiteral("true") });
    }

    // A purchase of goods into store, audited; its id.
    static QString Buy(WireClient& site, const QString& goods, int store, int count, int price)
    {
        const int amount = count * price;
        const QString id = Save(site, QStringLiteral("进货单"),
                                QStringLiteral("jhstoreid=^=%1|^|customerid=^=2|^|cjmoney=^=%2|^|sfmoney=^=%2|^|subjectid=^=1").arg(store).arg(amount),
                                QStringLiteral("goodsid=^=%1|^|number=^=%2|^|price=^=%3|^|je=^=%4|^|zk=^=1").arg(goods).arg(count).arg(price).arg(amount));
        EXPECT_EQ(Post(site, QStringLiteral("进货单"), id), QStringLiteral("true"));
        return id;
    }

    // A branch's package of every document, kept under a name.
    void ExportAt(const QString& set, const QString& keep)
    {
        ASSERT_EQ(LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
        Keep(keep);
    }
    // Head office's package of goods, employees and stores, kept.
    void OfficeExport(const QString& keep)
    {
        ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"),
                                   { HeadOfficeChoices({ "CheckBox2", "RadioButton3", "CheckBox3", "RadioButton5", "CheckBox4", "RadioButton7" }) }),
                  QStringLiteral("true"));
        Keep(keep);
    }
    // A kept package read at a site; its reply. The site's books hold.
    QString ReadAt(const QString& set, const QString& db, const QString& keep)
    {
        Bring(keep);
        const QString reply = set.isEmpty() ? LoggedIn()->call(QStringLiteral("drfddata")) : LoggedInOn(set)->call(QStringLiteral("dralldata"));
        EXPECT_EQ(Gaps(db), m_books.value(db)) << db.toStdString() << " after " << keep.toStdString();
        return reply;
    }

    // Both branches draw their numbers (naming the store they named draws
    // it); the west branch draws again while it drew the east one's, which
    // one time in a thousand it does (two branches with one number are the
    // case further down).
    void DrawApart()
    {
        auto east = Branch();
        auto west = LoggedInOn(kWestSet);
        ASSERT_EQ(NameStore(*east, One(kBranchDb, "select f_value from systemset where name='本分店标识'").toString()), QStringLiteral("true"));
        do {
            Exec(kWestDb, "delete from systemset where mkey='连锁' and name='本分店标识段'");
            ASSERT_EQ(NameStore(*west, QStringLiteral("3")), QStringLiteral("true"));
        } while (SiteNumber(kWestDb) == SiteNumber(kBranchDb));
    }

    static siteranges::Range Own(const QString& db)
    {
        const qint64 number = SiteNumber(db);
        EXPECT_GE(number, 0) << db.toStdString();
        return siteranges::OfSite(number);
    }

    static QString NameAt(const QString& db, const QVariant& id)
    {
        return One(db, "select name from goods where id=?", { id }).toString();
    }

    static int CopiesOf(int store)
    {
        return One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=?", { store }).toInt();
    }

    // How far each site's books stand from what they hold when a case
    // starts; every step keeps them there.
    void SetUp() override
    {
        ThreeSiteChainTest::SetUp();
        for (const QString& db : { kDb, kBranchDb, kWestDb })
            m_books.insert(db, Gaps(db));
    }
    void BooksHold()
    {
        for (const QString& db : { kDb, kBranchDb, kWestDb })
            EXPECT_EQ(Gaps(db), m_books.value(db)) << db.toStdString();
    }
    QHash<QString, QString> m_books;
};

} // namespace exchangetest
