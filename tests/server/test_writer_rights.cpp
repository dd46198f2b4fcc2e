// The writers of drafts, templates and base lists hold to the right of the
// window that calls them, for the kind of document or list of the call,
// whoever calls over the wire: a clerk without it is refused in words and
// nothing is written; once granted, the same call goes through.
#include "bookinvariants.h"
#include "maintenancefixture.h"

namespace {

class WriterRightsTest : public MaintenanceFixture {
protected:
    // Past the opening stage; goods 1 with 10 in store 1; a retail customer
    // (1), a wholesale customer (2), a supplier (3) and an unused retail
    // customer (4); drafts: a wholesale sale (10), a purchase (11), a sales
    // order (12), a retail template (13), a wholesale sale to delete (14)
    // and a template to delete (15); 店员 (id 5) holds no right.
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        PastOpeningStage(kDb);
        Exec(kDb, QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '护理液', '/护理产品', 4)"));
        Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 50)"));
        Exec(kDb, QStringLiteral("insert into customer (id, name, class) values (1, '王五', '/零售客户'), (2, '赵六', '/批发客户'), "
                                 "(3, '供货甲', '/供货商'), (4, '李四', '/零售客户')"));
        const struct {
            int id;
            const char* type;
            int customer;
        } drafts[] = { { 10, "批发单", 2 }, { 11, "进货单", 3 }, { 12, "销售订单", 2 }, { 13, "零售单模板", 1 }, { 14, "批发单", 2 }, { 15, "批发单模板", 2 } };
        for (const auto& d : drafts) {
            Exec(kDb, QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, jhstoreid, cjmoney) "
                                     "values (?, ?, ?, '2024-03-01', 'false', 'false', ?, 1, 1, 30)"),
                 { d.id, QStringLiteral("D%1").arg(d.id), QString::fromUtf8(d.type), d.customer });
            Exec(kDb, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je, sfnumber) values (?, ?, 1, 1, 30, 30, 1)"),
                 { d.id, d.id });
        }
        Exec(kDb, QStringLiteral("update systemset set f_value='20' where mkey='标识' and name in ('maincheck','detailcheck')"));
        Exec(kDb, QStringLiteral("update systemset set f_value='4' where mkey='标识' and name='customer'"));
        Exec(kDb, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('goods','storegoods')"));
        Exec(kDb, QStringLiteral("insert into userinfo (id, number, name) values (5, '05', '店员')"));
    }
    static QString Answer(const std::function<QString()>& send)
    {
        try {
            return send();
        } catch (const ServerError& e) {
            return e.text();
        }
    }
    static QString Lacking(const QString& right) { return QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(right); }
    static void Grant(const QStringList& rights)
    {
        Exec(kDb, QStringLiteral("delete from userright where userid=5"));
        int id = 900;
        for (const QString& right : rights)
            Exec(kDb, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select ?, 5, id, 'true' from rightinfo where name=?"),
                 { ++id, right });
    }
};

TEST_F(WriterRightsTest, EachWriterHoldsToTheRightOfItsKind)
{
    auto clerk = LoggedIn(QStringLiteral("店员"));
    const QString sale = QStringLiteral("djtype=^=批发单|^|rq=^=2024-03-01|^|customerid=^=2|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1");
    const QString saleLine = QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=30|^|je=^=30");
    const struct {
        const char* method;
        QStringList args;
        QStringList rights; // each needed, in the order they are asked
    } cases[] = {
        // drafts and templates saved or deleted by the document writer
        { "writecheckinfo", { QStringLiteral("批发单录入"), QStringLiteral("添加"), QString(), sale, saleLine, QStringLiteral("true"), QStringLiteral("false") },
          { QStringLiteral("销售单录入权限") } },
        { "writecheckinfo", { QStringLiteral("进货单录入"), QStringLiteral("修改"), QStringLiteral("11"),
                              QStringLiteral("djtype=^=进货单|^|rq=^=2024-03-01|^|customerid=^=3|^|jhstoreid=^=1|^|zy=^=改"),
                              QStringLiteral("goodsid=^=1|^|number=^=2|^|price=^=4|^|je=^=8"), QStringLiteral("false"), QStringLiteral("false") },
          { QStringLiteral("进货单录入权限") } },
        { "writecheckinfo", { QString(), QStringLiteral("删除"), QStringLiteral("14"), QString(), QString(), QString(), QString() },
          { QStringLiteral("销售单录入权限") } },
        { "writecheckinfo", { QString(), QStringLiteral("删除"), QStringLiteral("15"), QString(), QString(), QString(), QString() },
          { QStringLiteral("业务模板管理权限") } },
        // base lists: the list's right, and the action's own where its window asks one
        { "writeBaseinfo", { QStringLiteral("供货商录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=供货乙|^|class=^=/供货商"),
                             QStringLiteral("true") },
          { QStringLiteral("供货商录入权限") } },
        { "writeBaseinfo", { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=镜架甲|^|class=^=/镜架"),
                             QStringLiteral("true") },
          { QStringLiteral("商品录入权限") } },
        { "writeBaseinfo", { QStringLiteral("零售客户录入"), QStringLiteral("删除"), QStringLiteral("4"), QString(), QString() },
          { QStringLiteral("零售客户录入权限"), QStringLiteral("零售客户删除权限") } },
        // drafts made from a report, an order, a template or a document
        { "makexsdd_query", { QStringLiteral("select 2 as customerid, 1 as goodsid, 2 as wghsl, 15 as price2") },
          { QStringLiteral("销售订单录入权限") } },
        { "makejhdd_query", { QStringLiteral("select 3 as customerid, 1 as goodsid, 2 as wdhsl, 4 as price2") },
          { QStringLiteral("进货订单录入权限") } },
        { "makeskd_query", { QStringLiteral("10") }, { QStringLiteral("收款单录入权限") } },
        { "makefkd_query", { QStringLiteral("11") }, { QStringLiteral("付款单录入权限") } },
        { "pypk_qdetail",
          { QStringLiteral("select 1 as storeid, 1 as goodsid, 10 as pdnumber, 50 as pdmoney, 8 as reallynumber") },
          { QStringLiteral("报损单录入权限"), QStringLiteral("报溢单录入权限") } },
        { "makexsd_checkinfo", { QStringLiteral("12") }, { QStringLiteral("销售单录入权限") } },
        { "xsddtojhdd_checkinfo", { QStringLiteral("12") }, { QStringLiteral("进货订单录入权限") } },
        { "makeywdj_checkinfo", { QStringLiteral("13") }, { QStringLiteral("销售单录入权限") } },
        { "makemb_query", { QStringLiteral("10") }, { QStringLiteral("业务模板管理权限") } },
        { "copydj", { QStringLiteral("11"), QStringLiteral("变价调拨单") }, { QStringLiteral("变价调拨单录入权限") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.args.mid(0, 3).join(QLatin1Char(',')).toStdString());
        const QString method = QString::fromUtf8(c.method);
        // Without each right in turn (those before it held): refused, nothing written.
        for (qsizetype held = 0; held < c.rights.size(); ++held) {
            Grant(c.rights.mid(0, held));
            const QString before = SetText();
            EXPECT_EQ(Answer([&] { return clerk->call(method, c.args); }), Lacking(c.rights.at(held)));
            EXPECT_EQ(SetText(), before);
        }
        // With them: it goes through and writes.
        Grant(c.rights);
        const QString before = SetText();
        const QString reply = Answer([&] { return clerk->call(method, c.args); });
        EXPECT_FALSE(reply.startsWith(QStringLiteral("对不起")) || reply == QLatin1String("false") || reply.isEmpty()) << reply.toStdString();
        EXPECT_NE(SetText(), before);
    }
    Grant({});
    QStringList faults;
    Direct(kDb, [&](QSqlDatabase& d) { faults = books::SubjectFaults(d) + books::BalanceFaults(d); });
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The kind a document's header names, wherever the item stands in the text,
// however its name is written and however often, is one of its window's
// kinds: another is refused in words with nothing written, the window's own
// goes through.
TEST_F(WriterRightsTest, TheKindAHeaderNamesIsOneOfItsWindows)
{
    auto clerk = LoggedIn(QStringLiteral("店员"));
    Grant({ QStringLiteral("销售单录入权限") });
    const QString line = QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=30|^|je=^=30");
    const QString rest = QStringLiteral("rq=^=2024-03-01|^|customerid=^=2|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1");
    const QString refused = QStringLiteral("对不起，“批发单录入”窗口不能保存“进货单”单据。");
    const struct {
        QString header;
        bool taken;
    } cases[] = {
        { QStringLiteral("djtype=^=进货单|^|") + rest, false },
        { rest + QStringLiteral("|^|DJTYPE=^=进货单"), false },
        { rest + QStringLiteral("|^|DjType=^= 进货单 "), false },
        // Named twice: the last is the one stored.
        { QStringLiteral("djtype=^=批发单|^|") + rest + QStringLiteral("|^|djtype=^=进货单"), false },
        { QStringLiteral("djtype=^=进货单|^|") + rest + QStringLiteral("|^|djtype=^=批发单"), true },
        { rest + QStringLiteral("|^|djtype=^=批发单"), true },
        { QStringLiteral("djtype=^=|^|") + rest, true },
        { rest, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        const QString before = SetText();
        const QString reply = Answer([&] {
            return clerk->call(QStringLiteral("writecheckinfo"),
                { QStringLiteral("批发单录入"), QStringLiteral("添加"), QString(), c.header, line, QStringLiteral("true"), QStringLiteral("false") });
        });
        if (c.taken) {
            EXPECT_GT(reply.toLongLong(), 0) << reply.toStdString();
            EXPECT_NE(SetText(), before);
        } else {
            EXPECT_EQ(reply, refused);
            EXPECT_EQ(SetText(), before);
        }
    }
    Grant({});
}

} // namespace
