// The distributions, the account receipts, the sales statistics and the
// employee receivables against documents posted through the server, the
// engine's behaviour in the window (write-back, a control missing, an
// empty result) and every computed entry of the navigation table.
#include "computedfixture.h"

#include "reports/computed/computedrun.h"
#include "reports/framework/reportactions.h"
#include "reports/framework/reportnames.h"
#include "shell/navigation.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace {

// Turns a UTF-8 literal into a QString for the Chinese captions and names.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ComputedReports : public ComputedFixture {
protected:
    // Resets the line-by-line fold before the fixture's own teardown, so the setting a test chose
    // does not carry into the next test.
    void TearDown() override
    {
        SetLineByLineFold(false);
        ComputedFixture::TearDown();
    }
    // ReportName is set before show, and the date edits are looked for only afterwards. Each is
    // filled only where the report has it, so every run covers the whole of 2024. The returned
    // pointer owns the window.
    std::unique_ptr<TFquery> Open(const char* report)
    {
        auto w = std::make_unique<TFquery>();
        w->ReportName = S(report);
        w->show();
        if (w->EditAfterLabel(S("起始日期")))
            Type(*w, "起始日期", QStringLiteral("2024-01-01"));
        if (w->EditAfterLabel(S("终止日期")))
            Type(*w, "终止日期", QStringLiteral("2024-12-31"));
        return w;
    }
    qint64 Sale(const QString& type, int store, const QList<QVariantMap>& lines, const QVariantMap& more = {})
    {
        // The header amounts are the sum of the lines' je. A return whose sum is negative is
        // flipped positive, so cjmoney and sfmoney stay positive.
        double total = 0;
        for (const QVariantMap& l : lines)
            total += l.value(QStringLiteral("je")).toDouble();
        // A return's lines carry the quantity and amount negative, its header
        // the refund agreed and paid as positive amounts.
        if (type == QStringLiteral("销售退货单") && total < 0)
            total = -total;
        QVariantMap h { { "chstoreid", store }, { "subjectid", m_cash }, { "cjmoney", total }, { "sfmoney", total }, { "agentid", 1 } };
        // QVariantMap::insert replaces an existing key. For example, {chstoreid 0, jhstoreid 1}
        // turns a return into stock coming into store 1.
        for (auto it = more.begin(); it != more.end(); ++it)
            h.insert(it.key(), it.value());
        return Post(type, h, lines);
    }
    // Reads row 0, the header row, of each column that is not hidden. Hidden columns are thus
    // absent from the captions compared below.
    static QStringList Captions(TFquery& w)
    {
        QStringList c;
        for (int i = 0; i < w.Grid().ColCount(); ++i)
            if (!w.Grid().ColHidden(i))
                c << w.Grid().Cell(i, 0);
        return c;
    }
};

// ---- distributions

TEST_F(ComputedReports, SalesSpreadOverTheStores)
{
    // Collects any message box shown while the test runs. The test ends by requiring that none
    // was.
    Captured boxes;
    Sale(S("零售单"), 1, { Line(1, 2, 150), Line(2, 1, 80) });
    Sale(S("批发单"), 3, { Line(1, 1, 120) });
    Sale(S("零售单"), 2, { Line(2, 3, 80) });
    Sale(S("销售退货单"), 1, { Line(1, -1, 150) }, { { "chstoreid", 0 }, { "jhstoreid", 1 } });
    // Both the literal fold of every line and the fast path must give the same grid. TearDown
    // restores the fast path.
    for (bool literal : { true, false }) {
        SetLineByLineFold(literal);
        auto w = Open("商品销售分布查询");
        w->SpeedButton1Click();
        EXPECT_EQ(Captions(*w), QStringList({ S("行号"), S("商品编号"), S("商品全名"), S("合计数量"), S("总店"), S("分店"), S("总店二部") }));
        const int g1 = RowOf(*w, "商品编号", QStringLiteral("G001")), g2 = RowOf(*w, "商品编号", QStringLiteral("G002"));
        ASSERT_EQ(Rows(*w), 2);
        // Worked numbers for G001: 2 sold in store 1, less 1 returned into store 1, gives 1 in 总店;
        // 1 wholesale in store 3 gives 总店二部 1; 合计数量 is 2.
        EXPECT_EQ(At(*w, "总店", g1), QStringLiteral("1")) << "2 sold, 1 returned";
        EXPECT_EQ(At(*w, "总店二部", g1), QStringLiteral("1"));
        EXPECT_EQ(At(*w, "分店", g1), QString()) << "nothing sold there";
        EXPECT_EQ(At(*w, "合计数量", g1), QStringLiteral("2"));
        EXPECT_EQ(At(*w, "分店", g2), QStringLiteral("3"));
        EXPECT_EQ(At(*w, "总店", g2), QStringLiteral("1"));
        EXPECT_EQ(At(*w, "总店二部", g2), QString());
        EXPECT_EQ(At(*w, "合计数量", g2), QStringLiteral("4"));
    }
    // No box ticked: no document, the columns stay.
    auto w = Open("商品销售分布查询");
    for (const char* t : { "零售单", "批发单", "销售退货单", "借转销售单" })
        Tick(*w, t, false);
    w->SpeedButton1Click();
    EXPECT_EQ(Rows(*w), 0);
    EXPECT_EQ(ColumnOf(*w, S("总店二部")) > 0, true);
    // The unticked 零售单 box is written back as "false" into the etname of its readset row.
    EXPECT_EQ(LocalOne(S("select etname from readset where rname='商品销售分布查询' and cfname='零售单'")), QStringLiteral("false"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

TEST_F(ComputedReports, StoreColumnsFollowTheStoreTable)
{
    Captured boxes;
    Sale(S("零售单"), 2, { Line(2, 1, 80) });
    {
        auto w = Open("商品销售分布查询");
        // The first run sits in its own block, so that window is gone before the store table
        // changes.
        w->SpeedButton1Click();
    }
    // Names a column must take as they are: spaces, brackets, dashes, quotes.
    Exec(S("update store set name='分店(二部)' where id=2"));
    Exec(S("insert into store (id, number, name) values (4, '04', '东 店'), (5, '05', '南店-A'), (6, '06', 'O''Neil店')"));
    Exec(S("delete from store where id=3"));
    for (const char* report : { "商品销售分布查询", "商品库存分布查询", "品牌销售分布查询" }) {
        auto w = Open(report);
        w->SpeedButton1Click();
        const QStringList captions = Captions(*w);
        for (const char* store : { "总店", "分店(二部)", "东 店", "南店-A", "O'Neil店" })
            EXPECT_TRUE(captions.contains(S(store))) << report << " " << store;
        EXPECT_FALSE(captions.contains(S("分店"))) << report;
        EXPECT_FALSE(captions.contains(S("总店二部"))) << report;
    }
    auto w = Open("商品销售分布查询");
    w->SpeedButton1Click();
    EXPECT_EQ(At(*w, "分店(二部)", RowOf(*w, "商品编号", QStringLiteral("G002"))), QStringLiteral("1"));
    // The new store's result column is stored as 't' plus its name, exactly one row with ifr
    // 'true'.
    EXPECT_EQ(LocalOne(S("select count(*) from readset where rname='商品销售分布查询' and efname='t东 店' and ifr='true'")), QStringLiteral("1"));
    EXPECT_GT(w->Grid().ColWidth(ColumnOf(*w, S("东 店"))), 0) << "a new store's column shows at once";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

TEST_F(ComputedReports, StockSpreadOverTheStores)
{
    Captured boxes;
    Exec(S("update goods set pm='品牌甲'"));
    // With the zero filter off, a stock row of 0 shows as "0". With it on, that cell is empty.
    for (bool zeroOff : { false, true }) {
        auto w = Open("商品库存分布查询");
        Tick(*w, "不显示库存为零的商品", zeroOff);
        w->SpeedButton1Click();
        const int g1 = RowOf(*w, "商品编号", QStringLiteral("G001"));
        EXPECT_EQ(At(*w, "总店", g1), QStringLiteral("10"));
        EXPECT_EQ(At(*w, "分店", g1), zeroOff ? QString() : QStringLiteral("0")) << "a stock row of 0";
        EXPECT_EQ(At(*w, "总店二部", g1), QStringLiteral("4"));
        EXPECT_EQ(At(*w, "库存总量", g1), QStringLiteral("14"));
        // The status bar total, 39, is the stock of all goods, not of the row read.
        EXPECT_EQ(Panels(w->StatusBar1).value(0), S("     总库存量：39"));
    }
    // The update put every goods item under one brand, so the brand report has a single row whose
    // total matches the 39 above.
    auto brand = Open("品牌库存分布查询");
    brand->SpeedButton1Click();
    ASSERT_EQ(Rows(*brand), 1);
    EXPECT_EQ(At(*brand, "总店", 1), QStringLiteral("30"));
    EXPECT_EQ(At(*brand, "库存总量", 1), QStringLiteral("39"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

TEST_F(ComputedReports, DistributionsByClass)
{
    Captured boxes;
    Sale(S("零售单"), 1, { Line(2, 2, 80) });
    for (const char* report : { "商品销售分布查询", "商品库存分布查询" }) {
        auto w = Open(report);
        // The class tree is rebuilt with three top-level classes, and the report is run directly
        // in 按类查询 mode instead of through the button. Rows follow the tree's order, so 隐形眼镜 is row
        // 3 and shows 0 because it has neither sales nor stock.
        w->ClassTree->clear();
        for (const char* top : { "镜架", "镜片", "隐形眼镜" })
            new QTreeWidgetItem(w->ClassTree, { S(top) });
        w->QueryMode = S("常用按类查询");
        w->BuildComputedReport(S("按类查询"));
        ASSERT_EQ(Rows(*w), 3) << report;
        EXPECT_EQ(At(*w, "商品类别", 3), S("隐形眼镜"));
        const bool sales = S(report).contains(S("销售"));
        EXPECT_EQ(At(*w, sales ? "合计数量" : "库存总量", 3), QStringLiteral("0")) << "a class without " << report;
        EXPECT_EQ(At(*w, sales ? "合计数量" : "库存总量", 2), sales ? QStringLiteral("2") : QStringLiteral("23"));
        EXPECT_EQ(At(*w, sales ? "合计数量" : "库存总量", 1), sales ? QStringLiteral("0") : QStringLiteral("14"));
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// The server's sums per goods item (brand, class) and store fold into the
// grid the literal fold of every line gives, cell by cell: every sales type,
// in and out stores, a reversed sale, a store whose name begins like
// another's, a store without a name, a store since deleted, a line without a
// quantity, fractions, goods with and without a brand, a class with a child.
TEST_F(ComputedReports, SalesSumsFoldLikeEveryLine)
{
    Captured boxes;
    Exec(S("insert into goods (id, number, name, unit, class, pm) values (3, 'G003', '树脂片C', '片', '/镜片/树脂', '品牌乙')"));
    Exec(S("insert into store (id, number, name) values (4, '04', '')"));
    Exec(S("update goods set pm='品牌甲' where id=1"));
    // The 标识 counters in systemset are set to the largest ids now in goods, store and storegoods,
    // keeping them in step with the rows inserted by hand.
    Exec(S("update systemset set f_value='3' where mkey='标识' and name='goods'"));
    Exec(S("update systemset set f_value='4' where mkey='标识' and name='store'"));
    Exec(S("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (7, 1, 3, 20, 600), (8, 2, 3, 20, 600), (9, 3, 3, 20, 600)"));
    Exec(S("update systemset set f_value='9' where mkey='标识' and name='storegoods'"));
    Sale(S("零售单"), 1, { Line(1, 2, 150), Line(2, 1.5, 80), Line(1, 1, 140) });
    Sale(S("批发单"), 3, { Line(1, 1, 120), Line(3, 4, 30) });
    Sale(S("销售退货单"), 1, { Line(1, -1, 150) }, { { "chstoreid", 0 }, { "jhstoreid", 1 } });
    Sale(S("销售退货单"), 2, { Line(3, -2, 30) }, { { "chstoreid", 0 }, { "jhstoreid", 2 } });
    Reverse(S("零售单"), Sale(S("零售单"), 2, { Line(2, 5, 80) }));
    // Documents entered as stored: a loan turned sale, sales in a store
    // without a name and in one gone, a line of no quantity.
    const struct {
        const char* type;
        qint64 store;
        int goods;
        double number;
    } stored[] = { { "借转销售单", 2, 2, 3 }, { "零售单", 4, 2, 2 }, { "零售单", 9, 2, 2 }, { "零售单", 1, 3, 0 } };
    // These documents bypass posting. Store 4 has an empty name, store 9 has no store row, the
    // last line has quantity 0, and je is quantity × 80.
    for (const auto& d : stored) {
        const qint64 id = Insert("maincheck", { { "djtype", S(d.type) }, { "rq", "2024-03-02" }, { "ifcheck", "true" }, { "ifrollback", "false" },
                                                { "chstoreid", d.store } });
        Insert("detailcheck", { { "checkid", id }, { "goodsid", d.goods }, { "number", d.number }, { "je", d.number * 80 } });
    }
    // Each call types the store and class conditions, rebuilds the tree with 树脂 under 镜片, and
    // points ClassNode at the chosen top-level node, or null for -1. It then returns every cell of
    // the grid.
    auto grid = [&](const char* report, const QString& mode, const QString& store, const QString& goodsClass, int node) {
        auto w = Open(report);
        Type(*w, "分店仓库", store);
        Type(*w, "商品类别", goodsClass);
        w->ClassTree->clear();
        for (const char* top : { "镜架", "镜片", "隐形眼镜" }) {
            auto* item = new QTreeWidgetItem(w->ClassTree, { S(top) });
            if (S(top) == S("镜片"))
                new QTreeWidgetItem(item, { S("树脂") });
        }
        w->ClassNode = node < 0 ? nullptr : w->ClassTree->topLevelItem(node);
        w->BuildComputedReport(mode);
        return Cells(*w);
    };
    const struct {
        const char* report;
        const char* mode;
        int node;
    } forms[] = { { "商品销售分布查询", "一般查询", -1 }, { "品牌销售分布查询", "一般查询", -1 }, { "商品销售分布查询", "按类查询", -1 },
                  { "商品销售分布查询", "按类查询", 1 } };
    // A condition on goods restricts the lines through the goods ids.
    for (const auto& f : forms)
        for (const QString& store : { QString(), S("总店") })
            for (const QString& goodsClass : { QString(), S("镜片") }) {
                // The literal fold and the fast path run on identical input. The size floor keeps
                // two empty grids from counting as agreement.
                SetLineByLineFold(true);
                const QStringList literal = grid(f.report, S(f.mode), store, goodsClass, f.node);
                SetLineByLineFold(false);
                const QStringList fast = grid(f.report, S(f.mode), store, goodsClass, f.node);
                EXPECT_GT(literal.size(), 20) << f.report << " " << f.mode;
                EXPECT_EQ(literal, fast) << f.report << " " << f.mode << " " << f.node << " " << store.toStdString() << " "
                                         << goodsClass.toStdString();
            }
    // What the two agree on, read once: the fraction, the return and the
    // line of no quantity (the store without a name named now, whose empty
    // caption shifts the header).
    Exec(S("update store set name='东店' where id=4"));
    SetLineByLineFold(false);
    auto w = Open("商品销售分布查询");
    Type(*w, "分店仓库", QString());
    w->SpeedButton1Click();
    ASSERT_EQ(Rows(*w), 3);
    // Worked numbers: G002 in 总店 is the fractional line, 1.5. G001 is 2 + 1 − 1 = 2. G003 in 总店 is
    // only the zero-quantity line. G003's total is 4 wholesale in store 3 less 2 returned into
    // store 2, giving 2.
    EXPECT_EQ(At(*w, "总店", RowOf(*w, "商品编号", QStringLiteral("G002"))), QStringLiteral("1.5"));
    EXPECT_EQ(At(*w, "总店", RowOf(*w, "商品编号", QStringLiteral("G001"))), QStringLiteral("2"));
    EXPECT_EQ(At(*w, "总店", RowOf(*w, "商品编号", QStringLiteral("G003"))), QStringLiteral("0"));
    EXPECT_EQ(At(*w, "合计数量", RowOf(*w, "商品编号", QStringLiteral("G003"))), QStringLiteral("2"));
    EXPECT_EQ(At(*w, "东店", RowOf(*w, "商品编号", QStringLiteral("G002"))), QStringLiteral("2"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// ---- receipts

TEST_F(ComputedReports, ReceiptsPerAccount)
{
    Captured boxes;
    Exec(S("insert into subject (id, name, class) values (900, '银行存款-工行', '/资产类/银行存款合计'), (901, 'O''s 银行', '/资产类/银行存款合计')"));
    const qint64 sale = Sale(S("零售单"), 1, { Line(1, 1, 150) });
    Sale(S("批发单"), 2, { Line(2, 1, 80) }, { { "subjectid", 900 } });
    Sale(S("销售退货单"), 1, { Line(2, -1, 80) }, { { "chstoreid", 0 }, { "jhstoreid", 1 }, { "sfmoney", 80 } });
    QVariantMap cashLine { { "subjectid", m_cash }, { "je", 30 } }, bankLine { { "subjectid", 900 }, { "je", 20 } };
    const qint64 receipt = Post(S("收款单"), { { "chstoreid", 1 }, { "customerid", 1 } }, { cashLine, bankLine });

    auto w = Open("单据帐户收款情况查询");
    w->SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_TRUE(Captions(*w).contains(S("银行存款-工行")));
    // Account 901 has no receipts yet still gets a column.
    EXPECT_TRUE(Captions(*w).contains(S("O's 银行")));
    // Four documents and a totals row. Cash totals 150 + 30 − 80 = 100, and 银行存款-工行 totals 80 + 20
    // = 100, so 收款合计 is 200.
    ASSERT_EQ(Rows(*w), 5);
    const int s = RowOf(*w, "单据编号", One(QStringLiteral("select number from maincheck where id=%1").arg(sale)).toString());
    EXPECT_EQ(At(*w, "现金", s), QStringLiteral("150"));
    EXPECT_EQ(At(*w, "收款合计", s), QStringLiteral("150"));
    const int r = RowOf(*w, "单据编号", One(QStringLiteral("select number from maincheck where id=%1").arg(receipt)).toString());
    EXPECT_EQ(At(*w, "现金", r), QStringLiteral("30"));
    EXPECT_EQ(At(*w, "银行存款-工行", r), QStringLiteral("20"));
    EXPECT_EQ(At(*w, "收款合计", r), QStringLiteral("50"));
    const int ret = RowOf(*w, "单据名称", S("销售退货单"));
    EXPECT_EQ(At(*w, "现金", ret), QStringLiteral("-80"));
    EXPECT_EQ(At(*w, "单据日期", 5), S("合计："));
    EXPECT_EQ(At(*w, "现金", 5), QStringLiteral("100"));
    EXPECT_EQ(At(*w, "银行存款-工行", 5), QStringLiteral("100"));
    EXPECT_EQ(At(*w, "收款合计", 5), QStringLiteral("200"));

    auto perStore = Open("分店帐户收款情况查询");
    perStore->SpeedButton1Click();
    // One row each for 总店 and 分店, plus the 合计： row.
    ASSERT_EQ(Rows(*perStore), 3);
    const int main = RowOf(*perStore, "分店仓库", S("总店"));
    EXPECT_EQ(At(*perStore, "现金", main), QStringLiteral("100")) << "150 + 30 − 80";
    EXPECT_EQ(At(*perStore, "银行存款-工行", main), QStringLiteral("20"));
    EXPECT_EQ(At(*perStore, "收款合计", main), QStringLiteral("120"));
    EXPECT_EQ(At(*perStore, "银行存款-工行", RowOf(*perStore, "分店仓库", S("分店"))), QStringLiteral("80"));
    EXPECT_EQ(At(*perStore, "收款合计", RowOf(*perStore, "分店仓库", S("合计："))), QStringLiteral("200"));

    // Nothing in the period: the totals row alone.
    Type(*w, "起始日期", QStringLiteral("2025-01-01"));
    // With nothing in the period, only the totals row remains, at 0.
    w->SpeedButton1Click();
    ASSERT_EQ(Rows(*w), 1);
    EXPECT_EQ(At(*w, "单据日期", 1), S("合计："));
    EXPECT_EQ(At(*w, "收款合计", 1), QStringLiteral("0"));
    // An account gone loses its column.
    Exec(S("delete from subject where id=901"));
    // Columns are read from the subject table on each run, so the deleted account's column
    // disappears on rerun.
    w->SpeedButton1Click();
    EXPECT_FALSE(Captions(*w).contains(S("O's 银行")));
}

// ---- statistics and employee receivables

TEST_F(ComputedReports, SalesStatisticsPerPerson)
{
    Captured boxes;
    Sale(S("零售单"), 1, { Line(1, 2, 150) });
    Sale(S("销售退货单"), 1, { Line(1, -1, 150) }, { { "chstoreid", 0 }, { "jhstoreid", 1 } });
    Sale(S("批发单"), 1, { Line(2, 1, 80) }, { { "agentid", 2 }, { "customerid", 2 } });
    Post(S("其它收入单"), { { "agentid", 1 }, { "subjectid", m_cash } }, { { { "subjectid", One(S("select id from subject where name='利润'")) }, { "je", 40 } } });
    // The expected income and margin are summed straight from agent 1's retail and return lines.
    // The other income of 40 counts only in 其它收入 and 本期创利.
    const double xssr = Db(S("select total(je) from detailcheck d join maincheck m on m.id=d.checkid where m.agentid=1 and m.djtype in ('零售单','销售退货单')"));
    const double xsml = Db(S("select total(ml) from detailcheck d join maincheck m on m.id=d.checkid where m.agentid=1 and m.djtype in ('零售单','销售退货单')"));

    auto w = Open("职员销售统计");
    w->SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    ASSERT_EQ(Rows(*w), 2);
    const int zhang = RowOf(*w, "职员名称", S("张三"));
    EXPECT_NEAR(Num(*w, "销售收入", zhang), xssr, 0.01);
    EXPECT_NEAR(Num(*w, "销售毛利", zhang), xsml, 0.01);
    EXPECT_NEAR(Num(*w, "其它收入", zhang), 40, 0.01);
    EXPECT_NEAR(Num(*w, "本期创利", zhang), xsml + 40, 0.01);
    EXPECT_NEAR(Num(*w, "销售收入", RowOf(*w, "职员名称", S("李四"))), 80, 0.01);
    // The ranking's order row orders the staged rows.
    Local(S("insert into readset (rname, setname, qstring) values ('职员销售统计', '排序', 'order by xssr')"));
    // The 排序 row added to readset orders the staged rows by xssr on rerun, which puts 李四 first.
    w->Rerun();
    EXPECT_EQ(At(*w, "职员名称", 1), S("李四"));
    // No box ticked: the group is left alone, no rows.
    for (const char* t : { "零售单", "批发单", "销售退货单", "借转销售单", "其它收入单", "现金费用单", "一般费用单" })
        Tick(*w, t, false);
    w->SpeedButton1Click();
    EXPECT_EQ(Rows(*w), 0);
    // With every box unticked, the group keeps only its 'truth' term and no row matches.
    EXPECT_TRUE(w->LastWhere.contains(S("(maincheck.djtype='truth')")));

    // Per customer: two ticked boxes make one group after the name.
    auto c = Open("客户销售统计");
    for (const char* t : { "零售单", "批发单", "销售退货单", "借转销售单" })
        Tick(*c, t, false);
    c->SpeedButton1Click();
    EXPECT_EQ(Rows(*c), 2) << "no box, no filter";
    Tick(*c, "零售单", true);
    Tick(*c, "批发单", true);
    c->SpeedButton1Click();
    // The two ticked boxes appear in the where as one group after the customer condition, 零售单
    // before 批发单.
    EXPECT_TRUE(c->LastWhere.contains(S("and (maincheck.djtype='零售单' or maincheck.djtype='批发单')"))) << c->LastWhere.toStdString();
    ASSERT_EQ(Rows(*c), 2);
    EXPECT_NEAR(Num(*c, "销售收入", RowOf(*c, "客户全名", S("零售客户"))), 300, 0.01);
}

TEST_F(ComputedReports, EmployeeReceivablesAndPayables)
{
    Captured boxes;
    // 张三: a wholesale on credit (receivable 100) and a part payment (−30);
    // 李四: a purchase on credit only (payable 50).
    Sale(S("批发单"), 1, { Line(2, 2, 80) }, { { "sfmoney", 60 } });
    Post(S("收款单"), { { "agentid", 1 }, { "customerid", 1 } }, { { { "subjectid", m_cash }, { "je", 30 } } });
    Post(S("进货单"), { { "jhstoreid", 1 }, { "customerid", 2 }, { "agentid", 2 }, { "cjmoney", 100 }, { "sfmoney", 50 }, { "subjectid", m_cash } },
         { Line(1, 2, 50) });
    auto w = Open("职员应收应付款统计");
    w->SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    ASSERT_EQ(Rows(*w), 2);
    const int zhang = RowOf(*w, "职员名称", S("张三")), li = RowOf(*w, "职员名称", S("李四"));
    EXPECT_NEAR(Num(*w, "应收款", zhang), 100 - 30, 0.01);
    EXPECT_NEAR(Num(*w, "应付款", zhang), 0, 0.01);
    EXPECT_NEAR(Num(*w, "应收款", li), 0, 0.01);
    EXPECT_NEAR(Num(*w, "应付款", li), 50, 0.01);
    // The status bar sums the receivable column: 100 − 30 for 张三, plus 0 for 李四.
    EXPECT_EQ(Panels(w->StatusBar1).value(0), S("     合计应收款：70"));
}

// ---- the engine in the window

TEST_F(ComputedReports, ConditionsWrittenBackAndMissingControlsSkipped)
{
    Captured boxes;
    // A condition row no control carries keeps its content.
    auto w = Open("职员应收应付款统计");
    // The row is added after the window opened, so no control carries it.
    Local(S("insert into readset (rname, setname, ord, cfname, efname, wobject, ifr, content) values "
            "('职员应收应付款统计', '查询条件', 99, '隐藏', 'employee.name', 'edit', 'true', '旧值')"));
    Type(*w, "职员名称", S("张'三"));
    w->SpeedButton1Click();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    // The typed name matches nobody. The columns are still built.
    EXPECT_EQ(Rows(*w), 0) << "an empty server result";
    EXPECT_EQ(ColumnOf(*w, S("应收款")) > 0, true);
    // The typed value, quote included, is written back as typed.
    EXPECT_EQ(LocalOne(S("select content from readset where rname='职员应收应付款统计' and cfname='职员名称'")), S("张'三"));
    EXPECT_EQ(LocalOne(S("select content from readset where rname='职员应收应付款统计' and cfname='隐藏'")), S("旧值"));
    EXPECT_EQ(LocalOne(S("select content from readset where rname='职员应收应付款统计' and cfname='起始日期'")), QStringLiteral("2024-01-01"));
    // An emptied edit clears its content.
    Type(*w, "职员名称", QString());
    w->SpeedButton1Click();
    EXPECT_EQ(LocalOne(S("select content from readset where rname='职员应收应付款统计' and cfname='职员名称'")), QString());
}

// Every computed entry of the navigation table opens, runs on a small set,
// shows its header and fills its rows.
TEST_F(ComputedReports, EveryComputedEntryRuns)
{
    Captured boxes;
    // Partly on credit, so the employee has a receivable.
    Sale(S("零售单"), 1, { Line(1, 1, 150) }, { { "sfmoney", 100 } });
    Exec(S("update goods set pm='品牌甲'"));
    RegisterAllWindowOpeners();
    QStringList built;
    // Only navigation entries that open a TFquery on a computed report are run.
    for (const NavEntry& e : NavigationTable()) {
        const QString report = e.fields.value(QStringLiteral("ReportName"));
        if (e.target != QStringLiteral("TFquery") || !ReportNames::IsComputed(report))
            continue;
        // Cleared for each entry, so any message box is reported against the report that raised
        // it.
        boxes.shown.clear();
        TFquery w;
        w.ReportName = report;
        w.show();
        if (w.EditAfterLabel(S("起始日期")))
            Type(w, "起始日期", QStringLiteral("2024-01-01"));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        // Entries that FindComputed does not know are run but neither checked nor counted.
        if (!ReportActions::FindComputed(report))
            continue;
        built << report;
        EXPECT_TRUE(boxes.shown.isEmpty()) << report.toStdString() << ": " << boxes.shown.value(0).text.toStdString();
        EXPECT_GT(w.Grid().ColCount(), 2) << report.toStdString();
        // 回访客户查询 lists nobody until an interval is typed.
        if (report != S("回访客户查询")) {
            EXPECT_GT(Rows(w), 0) << report.toStdString();
        }
        w.close();
    }
    // All 19 names of the dispatch list must have been built through the navigation table.
    EXPECT_EQ(built.size(), 19) << built.join(QLatin1Char(',')).toStdString();
}

} // namespace
