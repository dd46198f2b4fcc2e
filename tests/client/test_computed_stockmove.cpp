// 进销存变动表 and 品牌进销存变动表 against documents posted through the
// server: every stock-moving type in its columns, transfers and
// dismantling by store, the opening, the closing against the stock on hand,
// the zero-row switch, the by-class modes and the hand-over of a leaf
// class, the brand table, and the server's sums against the literal fold.
#include "computedfixture.h"

#include "reports/computed/computedrun.h"

#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

const char* kReport = "进销存变动表";

class StockMove : public ComputedFixture {
protected:
    void TearDown() override
    {
        SetLineByLineFold(false);
        ComputedFixture::TearDown();
    }
    std::unique_ptr<TFquery> Open(const char* report = kReport, const QString& from = QString(), const QString& to = QString(),
                                  const QString& store = QString())
    {
        auto w = std::make_unique<TFquery>();
        w->ReportName = S(report);
        w->show();
        Type(*w, "起始日期", from);
        Type(*w, "终止日期", to);
        Type(*w, "分店仓库", store);
        return w;
    }
    // Every stock-moving type once, all dated 2024-03-01.
    void PostEveryType()
    {
        const QVariantMap cash { { "subjectid", m_cash } };
        auto sale = [&](int store) { return QVariantMap { { "chstoreid", store }, { "subjectid", m_cash } }; };
        Post(S("进货单"), { { "jhstoreid", 1 }, { "customerid", 2 } }, { Line(1, 3, 50) });
        Post(S("进货退货单"), { { "chstoreid", 1 }, { "customerid", 2 } }, { Line(1, -1, 50) });
        Post(S("零售单"), sale(1), { Line(1, 2, 150), Line(2, 1, 80) });
        Post(S("批发单"), sale(3), { Line(1, 1, 120) });
        Post(S("销售退货单"), { { "jhstoreid", 1 }, { "subjectid", m_cash } }, { Line(1, -1, 150) });
        Post(S("报损单"), { { "chstoreid", 1 } }, { Line(2, 1, 20) });
        Post(S("报溢单"), { { "jhstoreid", 2 } }, { Line(2, 2, 20) });
        Post(S("赠送单"), { { "chstoreid", 1 } }, { Line(1, 1, 60) });
        Post(S("获赠单"), { { "jhstoreid", 1 } }, { Line(1, 1, 60) });
        Post(S("商品调价单"), { { "jhstoreid", 1 } }, { Line(2, 10, 25) });
        Post(S("借出单"), { { "chstoreid", 1 } }, { Line(2, 2, 20) });
        Post(S("借出还回单"), { { "jhstoreid", 1 } }, { Line(2, 1, 20) });
        Post(S("借进单"), { { "jhstoreid", 2 }, { "customerid", 2 } }, { Line(1, 2, 55) });
        Post(S("借进还出单"), { { "chstoreid", 2 }, { "customerid", 2 } }, { Line(1, 1, 55) });
        Post(S("同价调拨单"), { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { Line(1, 2, 60) });
        Post(S("变价调拨单"), { { "chstoreid", 1 }, { "jhstoreid", 3 } }, { Line(2, 1, 30) });
        QVariantMap part = Line(2, 1, 20), product = Line(1, 1, 60);
        part.insert(QStringLiteral("sptype"), S("原材料"));
        product.insert(QStringLiteral("sptype"), S("成品"));
        Post(S("拆装/生产单"), { { "chstoreid", 1 }, { "jhstoreid", 1 } }, { part, product });
        // The lens of a sale leaves the lens store, the frame the out store.
        Post(S("零售单"), { { "chstoreid", 1 }, { "jpstoreid", 2 }, { "subjectid", m_cash } }, { Line(2, 1, 80), Line(1, 1, 150) });
        // A sale reversed: neither it nor its red copy counts.
        Reverse(S("零售单"), Post(S("零售单"), sale(1), { Line(1, 1, 150) }));
    }
    // The sums of the type's lines of goods g, as posted.
    double Sum(const char* column, const QString& type, int goods)
    {
        return Db(QStringLiteral("select total(d.%1) from detailcheck d join maincheck m on m.id=d.checkid where m.djtype='%2' and d.goodsid=%3 "
                                 "and m.ifrollback='false'")
                      .arg(QLatin1String(column), type)
                      .arg(goods));
    }
};

TEST_F(StockMove, EveryStockTypeFillsItsColumns)
{
    Captured boxes;
    PostEveryType();
    auto w = Open(kReport, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"));
    w->SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const QStringList types { S("进货单"), S("进货退货单"), S("零售单"), S("批发单"), S("销售退货单"), S("报损单"), S("报溢单"), S("赠送单"),
                              S("获赠单"), S("商品调价单"), S("借出单"), S("借出还回单"), S("借进单"), S("借进还出单"), S("同价调拨单"),
                              S("变价调拨单"), S("拆装/生产单") };
    for (int goods : { 1, 2 }) {
        const int row = RowOf(*w, "商品编号", goods == 1 ? QStringLiteral("G001") : QStringLiteral("G002"));
        ASSERT_GT(row, 0);
        EXPECT_EQ(At(*w, "供货商", row), QString()) << "a text column without a value";
        double in = 0, out = 0;
        for (const QString& type : types) {
            const QByteArray prefix = (type == S("拆装/生产单") ? S("拆装单") : type).toUtf8();
            const struct {
                const char* part;
                const char* column;
            } parts[] = { { "入库数量", "rknumber" }, { "入库金额", "rkmoney" }, { "出库数量", "cknumber" }, { "出库金额", "ckmoney" } };
            for (const auto& p : parts)
                EXPECT_NEAR(Num(*w, (prefix + p.part).constData(), row), Sum(p.column, type, goods), 0.01)
                    << prefix.constData() << p.part << " goods " << goods;
            in += Sum("rknumber", type, goods);
            out += Sum("cknumber", type, goods);
        }
        EXPECT_NEAR(Num(*w, "本期合计入库数量", row), in, 1e-9);
        EXPECT_NEAR(Num(*w, "本期合计出库数量", row), out, 1e-9);
        // No movement before the period: the opening is the set-up stock.
        EXPECT_NEAR(Num(*w, "上期库存余量", row), Db(QStringLiteral("select total(qckcnumber) from storegoods where goodsid=%1").arg(goods)), 1e-9);
        EXPECT_NEAR(Num(*w, "本期余量", row), Db(QStringLiteral("select total(kcnumber) from storegoods where goodsid=%1").arg(goods)), 1e-9);
        EXPECT_NEAR(Num(*w, "本期余额", row), Db(QStringLiteral("select total(kcmoney) from storegoods where goodsid=%1").arg(goods)), 0.01);
    }
    // The totals read the captions of the shipped definition.
    const QStringList panels = Panels(w->StatusBar1);
    ASSERT_EQ(panels.size(), 4);
    EXPECT_TRUE(panels[3].startsWith(S(" 本期库存余量合计：")));
    EXPECT_EQ(Panels(w->StatusBar2).size(), 4);
}

// With no dates the closing of every goods item is its stock on hand, per
// store when one is chosen (总店 takes nothing of 总店二部) and summed over
// the stores when not; a start date after the documents moves them all into
// the opening.
TEST_F(StockMove, ClosingIsTheStockOnHand)
{
    Captured boxes;
    PostEveryType();
    const struct {
        const char* store;
        const char* where;
    } cases[] = { { "", "" }, { "总店", " and storeid=1" }, { "分店", " and storeid=2" }, { "总店二部", " and storeid=3" } };
    for (const auto& c : cases) {
        for (const QString& from : { QString(), QStringLiteral("2024-06-01") }) {
            auto w = Open(kReport, from, QString(), S(c.store));
            w->SpeedButton1Click();
            for (int goods : { 1, 2 }) {
                const int row = RowOf(*w, "商品编号", QStringLiteral("G00%1").arg(goods));
                ASSERT_GT(row, 0) << c.store;
                const QString stock = QStringLiteral(" from storegoods where goodsid=%1").arg(goods) + QLatin1String(c.where);
                const double number = Db(QStringLiteral("select total(kcnumber)") + stock), money = Db(QStringLiteral("select total(kcmoney)") + stock);
                EXPECT_NEAR(Num(*w, "本期余量", row), number, 1e-9) << c.store << " goods " << goods << " from " << from.toStdString();
                EXPECT_NEAR(Num(*w, "本期余额", row), money, 0.01) << c.store << " goods " << goods;
                if (!from.isEmpty()) {
                    EXPECT_NEAR(Num(*w, "上期库存余量", row), number, 1e-9) << c.store;
                    EXPECT_EQ(Num(*w, "本期合计入库数量", row) + Num(*w, "本期合计出库数量", row), 0.0);
                }
                // The staged opening and result, written while the run went
                // on, hold what the grid shows once the run is over.
                const QString where = QStringLiteral(" where goodsnumber='G00%1'").arg(goods);
                EXPECT_NEAR(LocalOne(QStringLiteral("select bqnumber from readtemp") + where).toDouble(), number, 1e-9) << c.store;
                EXPECT_NEAR(LocalOne(QStringLiteral("select sqnumber from temptable") + where).toDouble(), Num(*w, "上期库存余量", row), 1e-9)
                    << c.store;
            }
            EXPECT_EQ(LocalOne(QStringLiteral("select count(*) from readtemp")).toInt(), Rows(*w)) << c.store;
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(LocalOne(S("select content from readset where rname='进销存变动表' and cfname='分店仓库'")), S("总店二部")) << "written back";
}

TEST_F(StockMove, TransfersAndDismantlingFollowTheStore)
{
    Post(S("同价调拨单"), { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { Line(1, 2, 60) });
    Post(S("变价调拨单"), { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { Line(2, 1, 30) });
    Post(S("变价调拨单"), { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { Line(2, 3, 30) });
    QVariantMap part = Line(2, 2, 20), product = Line(1, 1, 60);
    part.insert(QStringLiteral("sptype"), S("原材料"));
    product.insert(QStringLiteral("sptype"), S("成品"));
    Post(S("拆装/生产单"), { { "chstoreid", 1 }, { "jhstoreid", 1 } }, { part, product });
    const struct {
        const char* store;
        int goods;
        const char* column;
        double value;
    } cases[] = {
        { "总店", 1, "同价调拨单出库数量", 2 }, { "总店", 1, "同价调拨单入库数量", 0 }, { "总店", 1, "本期余量", 10 - 2 + 1 },
        { "分店", 1, "同价调拨单入库数量", 2 }, { "分店", 1, "同价调拨单出库数量", 0 }, { "分店", 1, "本期余量", 2 },
        { "", 1, "同价调拨单出库数量", 2 },     { "", 1, "同价调拨单入库数量", 2 },     { "", 1, "本期余量", 14 + 1 },
        { "", 2, "变价调拨单出库数量", 4 },     { "", 2, "变价调拨单入库数量", 4 },     { "", 2, "同价调拨单出库数量", 0 },
        { "总店", 2, "变价调拨单出库数量", 4 }, { "分店", 2, "变价调拨单入库数量", 4 }, { "总店二部", 2, "变价调拨单入库数量", 0 },
        // One store both ways: the parts out, the product in.
        { "总店", 2, "拆装单出库数量", 2 },     { "总店", 1, "拆装单入库数量", 1 },     { "总店", 2, "拆装单入库数量", 0 },
    };
    for (const auto& c : cases) {
        auto w = Open(kReport, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), S(c.store));
        w->SpeedButton1Click();
        const int row = RowOf(*w, "商品编号", QStringLiteral("G00%1").arg(c.goods));
        ASSERT_GT(row, 0);
        EXPECT_NEAR(Num(*w, c.column, row), c.value, 1e-9) << c.store << " G00" << c.goods << " " << c.column;
    }
    // Before the start date the same documents move the opening alike.
    auto w = Open(kReport, QStringLiteral("2024-06-01"), QString(), S("总店"));
    w->SpeedButton1Click();
    EXPECT_NEAR(Num(*w, "上期库存余量", RowOf(*w, "商品编号", QStringLiteral("G001"))), 9, 1e-9);
    EXPECT_NEAR(Num(*w, "上期库存余量", RowOf(*w, "商品编号", QStringLiteral("G002"))), 20 - 4 - 2, 1e-9);
}

TEST_F(StockMove, ZeroRowSwitch)
{
    // G003: nothing; G004: opening 5, no movement; G005: opening 5, all sold;
    // G006: a cost change alone with closing 0.
    for (int g = 3; g <= 6; ++g) {
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class) values (%1, 'G00%1', '商品%1', '副', '/镜架')").arg(g));
        const int qty = g == 4 || g == 5 ? 5 : 0;
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, qckcnumber, qckcmoney) values (%1, 1, %2, %3, %4, %3, %4)")
                 .arg(10 + g)
                 .arg(g)
                 .arg(qty)
                 .arg(qty * 10));
    }
    Exec(QStringLiteral("update systemset set f_value='20' where mkey='标识' and name='storegoods'"));
    Exec(QStringLiteral("update systemset set f_value='6' where mkey='标识' and name='goods'"));
    Post(S("零售单"), { { "chstoreid", 1 }, { "subjectid", m_cash } }, { Line(5, 5, 20) });
    Post(S("商品调价单"), { { "jhstoreid", 1 } }, { Line(6, 0, 0) });
    for (bool ticked : { false, true }) {
        auto w = Open(kReport, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"));
        Tick(*w, "不显示库存为零且库存无变化的商品", ticked);
        w->SpeedButton1Click();
        EXPECT_EQ(RowOf(*w, "商品编号", QStringLiteral("G003")) > 0, !ticked);
        EXPECT_GT(RowOf(*w, "商品编号", QStringLiteral("G004")), 0);
        EXPECT_GT(RowOf(*w, "商品编号", QStringLiteral("G005")), 0);
        EXPECT_EQ(RowOf(*w, "商品编号", QStringLiteral("G006")) > 0, !ticked);
        EXPECT_EQ(LocalOne(S("select etname from readset where rname='进销存变动表' and cfname='不显示库存为零且库存无变化的商品'")),
                  ticked ? QStringLiteral("true") : QStringLiteral("false"));
    }
}

// A type that moves stock without its columns stops the run with the error
// that names the column; the grid keeps its header and no rows.
TEST_F(StockMove, MissingTypeColumnIsAnError)
{
    Captured boxes;
    Post(S("零售单"), { { "chstoreid", 1 }, { "subjectid", m_cash } }, { Line(1, 1, 150) });
    Local(S("delete from readset where rname='进销存变动表' and efname='零售单出库数量'"));
    auto w = Open(kReport, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"));
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(S("零售单出库数量"))) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(At(*w, "商品编号", 0), S("商品编号"));
    EXPECT_EQ(Rows(*w), 0);
    EXPECT_TRUE(w->isEnabled());
}

class StockMoveByClass : public StockMove {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StockMove::SetUp());
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class) values (3, 'G003', '树脂片', '片', '/镜片/树脂')"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, qckcnumber, qckcmoney) values (7, 1, 3, 6, 60, 6, 60)"));
        Exec(QStringLiteral("update systemset set f_value='7' where mkey='标识' and name='storegoods'"));
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='goods'"));
        Post(S("零售单"), { { "chstoreid", 1 }, { "subjectid", m_cash } }, { Line(3, 2, 40), Line(1, 1, 150) });
    }
    // The tree 镜架, 镜片 (树脂), 隐形眼镜 in the window.
    static void Tree(TFquery& w)
    {
        w.ClassTree->clear();
        for (const char* top : { "镜架", "镜片", "隐形眼镜" }) {
            auto* item = new QTreeWidgetItem(w.ClassTree, { S(top) });
            if (S(top) == S("镜片"))
                new QTreeWidgetItem(item, { S("树脂") });
        }
    }
};

TEST_F(StockMoveByClass, TopLevelChildrenAndLeaf)
{
    Captured boxes;
    auto w = Open(kReport, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"));
    Tree(*w);
    w->QueryMode = S("常用按类查询");
    w->BuildComputedReport(S("按类查询"));
    ASSERT_EQ(Rows(*w), 3);
    EXPECT_EQ(At(*w, "商品类别", 1), S("镜架"));
    EXPECT_NEAR(Num(*w, "上期库存余量", 1), 14, 1e-9);
    EXPECT_NEAR(Num(*w, "零售单出库数量", 1), 1, 1e-9);
    EXPECT_EQ(At(*w, "商品类别", 2), S("镜片"));
    EXPECT_NEAR(Num(*w, "上期库存余量", 2), 25 + 6, 1e-9);
    EXPECT_NEAR(Num(*w, "本期余量", 2), 25 + 4, 1e-9);
    EXPECT_EQ(At(*w, "商品类别", 3), S("隐形眼镜"));
    EXPECT_NEAR(Num(*w, "本期余量", 3), 0, 1e-9);

    // Under 镜片: its child, then its own goods labelled with the path.
    w->ClassNode = w->ClassTree->topLevelItem(1);
    w->BuildComputedReport(S("按类查询"));
    ASSERT_EQ(Rows(*w), 2);
    EXPECT_EQ(At(*w, "商品类别", 1), S("树脂"));
    EXPECT_NEAR(Num(*w, "本期余量", 1), 4, 1e-9);
    EXPECT_EQ(At(*w, "商品类别", 2), S("/镜片"));
    EXPECT_NEAR(Num(*w, "本期余量", 2), 25, 1e-9);

    // A leaf hands over to the goods of its class.
    w->ClassNode = w->ClassTree->topLevelItem(1)->child(0);
    w->BuildComputedReport(S("按类查询"));
    EXPECT_EQ(w->QueryMode, S("常用一般查询"));
    EXPECT_TRUE(w->ClassFilter.isEmpty());
    ASSERT_EQ(Rows(*w), 1);
    EXPECT_EQ(At(*w, "商品编号", 1), QStringLiteral("G003"));
    EXPECT_NEAR(Num(*w, "零售单出库数量", 1), 2, 1e-9);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The brand table is the goods table summed per brand; goods without a
// brand are absent.
TEST_F(StockMove, BrandTableSumsTheGoodsTable)
{
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, pm) values (3, 'G003', '镜架C', '副', '/镜架', '品牌甲')"));
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, qckcnumber, qckcmoney) values (7, 1, 3, 6, 60, 6, 60)"));
    Exec(QStringLiteral("update goods set pm='品牌甲' where id=1"));
    Exec(QStringLiteral("update goods set pm='' where id=2"));
    PostEveryType();
    Post(S("零售单"), { { "chstoreid", 1 }, { "subjectid", m_cash } }, { Line(3, 2, 40) });
    auto goods = Open(kReport, QStringLiteral("2024-03-01"), QString());
    goods->SpeedButton1Click();
    auto brand = Open("品牌进销存变动表", QStringLiteral("2024-03-01"), QString());
    brand->SpeedButton1Click();
    ASSERT_EQ(Rows(*brand), 1);
    EXPECT_EQ(At(*brand, "品牌", 1), S("品牌甲"));
    const int g1 = RowOf(*goods, "商品编号", QStringLiteral("G001")), g3 = RowOf(*goods, "商品编号", QStringLiteral("G003"));
    const StringMatrix& m = brand->Grid();
    for (int c = 0; c < m.ColCount(); ++c) {
        const QByteArray caption = m.Cell(c, 0).toUtf8();
        if (caption.isEmpty() || caption == "品牌" || caption == S("行号").toUtf8())
            continue;
        EXPECT_NEAR(Num(*brand, caption.constData(), 1), Num(*goods, caption.constData(), g1) + Num(*goods, caption.constData(), g3), 0.01)
            << caption.constData();
    }
    EXPECT_TRUE(brand->ClassFilter.isEmpty());
}

// Brands that differ only in letter case are two brands, each with its own
// movements.
TEST_F(StockMove, BrandsDifferingInCaseKeepTheirOwnMovements)
{
    Exec(QStringLiteral("update goods set pm='Zeiss' where id=1"));
    Exec(QStringLiteral("update goods set pm='ZEISS' where id=2"));
    Post(S("零售单"), { { "chstoreid", 1 }, { "subjectid", m_cash } }, { Line(1, 1, 150), Line(2, 3, 80) });
    auto w = Open("品牌进销存变动表", QStringLiteral("2024-01-01"), QString());
    w->SpeedButton1Click();
    ASSERT_EQ(Rows(*w), 2);
    EXPECT_NEAR(Num(*w, "零售单出库数量", RowOf(*w, "品牌", QStringLiteral("Zeiss"))), 1, 1e-9);
    EXPECT_NEAR(Num(*w, "零售单出库数量", RowOf(*w, "品牌", QStringLiteral("ZEISS"))), 3, 1e-9);
}

// The server's sums per goods, type and store case fold to exactly the
// figures of the literal fold of every line: added up in one pass over the
// lines where the definition joins as shipped, grouped by the statement
// where it joins otherwise.
TEST_F(StockMove, ServerSumsFoldLikeEveryLine)
{
    PostEveryType();
    // The frame of a sale leaves the frame store, the lens the out store.
    Post(S("零售单"), { { "chstoreid", 1 }, { "jjstoreid", 2 }, { "subjectid", m_cash } }, { Line(1, 1, 150), Line(2, 1, 80) });
    Exec(QStringLiteral("update goods set pm='品牌甲'"));
    enum Path { Literal, OnePass, Grouped };
    auto grid = [&](const char* report, const QString& from, const QString& to, const QString& store, const QString& mode, Path path) {
        SetLineByLineFold(path == Literal);
        // A join of the same meaning written otherwise takes the grouped statements.
        const QString joins = QStringLiteral("update readset set qstring=%1 where setname='查询条件' and qstring<>'' and rname in "
                                             "('进销存变动表','品牌进销存变动表')");
        if (path == Grouped)
            Local(joins.arg(QStringLiteral("qstring||' and 1=1'")));
        auto w = Open(report, from, to, store);
        if (mode == S("按类查询")) {
            w->ClassTree->clear();
            for (const char* top : { "镜架", "镜片" })
                new QTreeWidgetItem(w->ClassTree, { S(top) });
        }
        w->BuildComputedReport(mode);
        if (path == Grouped)
            Local(joins.arg(QStringLiteral("substr(qstring,1,length(qstring)-8)")));
        if (path != Literal) {
            EXPECT_EQ(w->ClientDataSet1.CommandText.contains(QStringLiteral("stocklines(")), path == OnePass) << report;
        }
        QStringList cells;
        for (int r = 0; r < w->Grid().RowCount(); ++r)
            for (int c = 0; c < w->Grid().ColCount(); ++c)
                cells << w->Grid().Cell(c, r);
        return cells;
    };
    // Every document in the period, then every one before it, then a period
    // that ends before the documents.
    const struct {
        QString from, to;
    } periods[] = { { QStringLiteral("2024-03-01"), QString() }, { QStringLiteral("2024-03-02"), QString() },
                    { QString(), QStringLiteral("2024-02-01") } };
    for (const auto& period : periods)
        for (const char* report : { "进销存变动表", "品牌进销存变动表" })
            for (const QString& store : { QString(), S("总店"), S("分店") })
                for (const QString& mode : { S("一般查询"), S("按类查询") }) {
                    if (S(report) != S(kReport) && mode == S("按类查询"))
                        continue;
                    const QStringList literal = grid(report, period.from, period.to, store, mode, Literal);
                    const QStringList onePass = grid(report, period.from, period.to, store, mode, OnePass);
                    const QStringList grouped = grid(report, period.from, period.to, store, mode, Grouped);
                    EXPECT_GT(literal.size(), 40);
                    const std::string what = std::string(report) + " " + period.from.toStdString() + " " + period.to.toStdString() + " "
                        + store.toStdString() + " " + mode.toStdString();
                    EXPECT_EQ(literal, onePass) << what;
                    EXPECT_EQ(literal, grouped) << what;
                }
}

} // namespace

namespace {

// The by-class sums per goods class add up to the per-class statements of
// the literal fold, at the top and under a class with children.
TEST_F(StockMoveByClass, ClassSumsFoldLikeEveryLine)
{
    Post(S("同价调拨单"), { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { Line(2, 2, 20) });
    Post(S("进货单"), { { "jhstoreid", 1 }, { "customerid", 2 } }, { Line(3, 5, 9) });
    for (const QString& from : { QStringLiteral("2024-03-01"), QStringLiteral("2024-03-02") })
        for (int node : { -1, 1 })
            for (const QString& store : { QString(), S("分店") }) {
                QStringList grids[2];
                for (bool literal : { true, false }) {
                    SetLineByLineFold(literal);
                    auto w = Open(kReport, from, QString(), store);
                    Tree(*w);
                    w->ClassNode = node < 0 ? nullptr : w->ClassTree->topLevelItem(node);
                    w->BuildComputedReport(S("按类查询"));
                    for (int r = 0; r < w->Grid().RowCount(); ++r)
                        for (int c = 0; c < w->Grid().ColCount(); ++c)
                            grids[literal].append(w->Grid().Cell(c, r));
                }
                EXPECT_EQ(grids[0], grids[1]) << from.toStdString() << " " << node << " " << store.toStdString();
                EXPECT_GT(grids[0].size(), 40);
            }
}

} // namespace
