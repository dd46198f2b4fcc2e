// The monthly comparison, the single-goods analysis and the row document
// against a real server, through the stand-in detail and document windows.
#include "drillfixture.h"

#include "reports/drill/comparison.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Swaps in a periods table whose names sort against the calendar. It also catches each
// document-window opening in `documents` instead of showing a window, and puts the earlier opener
// back after the test.
class DrillCompare : public DrillFixture {
protected:
    void SetUp() override
    {
        // Stops here if the base setup failed, so the period rows below are never written over a
        // broken fixture.
        ASSERT_NO_FATAL_FAILURE(DrillFixture::SetUp());
        // Closed periods whose names sort against the calendar; the open
        // period has no end.
        Exec(QStringLiteral("delete from monthtable"));
        // b期 is January and a期 is February, so name order and date order differ. The expectations
        // below list b期 first, which shows the periods follow their dates.
        Exec(QStringLiteral("insert into monthtable (id, yf, qsdate, zzdate) values (1, 'b期', '2024-01-01', '2024-01-31'),"
                            "(2, 'a期', '2024-02-01', '2024-02-29'), (3, '本月', '2024-03-01', NULL)"));
        // The previous opener is saved because the one registered next captures this fixture, and
        // it must not outlive the test.
        m_previousDoc = FindWindowOpener(QStringLiteral("TFwcheck"));
        RegisterWindowOpener(QStringLiteral("TFwcheck"), [this](WindowFields& f) { documents.append(f); });
    }
    void TearDown() override
    {
        // The opener is restored before the base teardown, while the captured fixture still
        // exists.
        RegisterWindowOpener(QStringLiteral("TFwcheck"), m_previousDoc);
        DrillFixture::TearDown();
    }
    // Holds the fields of each TFwcheck opening; each drill clears it first.
    QList<WindowFields> documents;

private:
    WindowOpener m_previousDoc;
};

} // namespace

TEST_F(DrillCompare, SubjectMonthsInCalendarOrder)
{
    Captured boxes;
    // The cash subject gets opening 100, this period 7 and cumulative 122.
    Exec(QStringLiteral("update subject set qcmoney=100, bymoney=7, ljmoney=122 where id=%1").arg(m_cash));
    Exec(QStringLiteral("delete from submonth"));
    // The row ids run against the month ids, so the row order can't be what orders the periods. b期
    // (month 1) gets 10 and a期 (month 2) gets 5.
    Exec(QStringLiteral("insert into submonth (id, monthid, subjectid, bymoney) values (1, 2, %1, 5), (2, 1, %1, 10)").arg(m_cash));
    TFquery w;
    w.ReportName = S("现金银行查询");
    w.QueryMode = S("一般查询");
    FillGrid(w, { QString(), S("行号"), S("科目名称") }, { { QString::number(m_cash), "1", S("现金") } }, 2);
    OpenMonthlyComparison(w, nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].name, S("现金银行每月比较查询"));
    // Each row is "|name|change|running". From the opening 100: b期 adds 10 for 110, a期 adds 5 for
    // 115, and 本月 adds 7 for 122, which matches ljmoney.
    EXPECT_EQ(opened[0].staged, (QStringList { S("|期初||100"), S("|b期|10|110"), S("|a期|5|115"), S("|本月|7|122") }));
    EXPECT_EQ(opened[0].conditions.value(S("科目全名")), S("现金"));

    // The profit row: this period's income less expenses.
    const double income = One(QStringLiteral("select coalesce(sum(bymoney),0) from subject where class like '%/收入成果类%'")).toDouble();
    const double expense = One(QStringLiteral("select coalesce(sum(bymoney),0) from subject where class like '%/费用成本类%'")).toDouble();
    // The income and expense sums were read before this update, so the expected profit adds this
    // 40 to the earlier income.
    Exec(QStringLiteral("update subject set bymoney=40 where name='销售收入'"));
    FillGrid(w, { QString(), S("行号"), S("科目名称") }, { { S("利润"), "1", S("利润") } }, 2);
    opened.clear();
    OpenMonthlyComparison(w, nullptr);
    ASSERT_EQ(opened.size(), 1);
    // Field 0 is empty and field 1 is the name, so field 2 is the period's change.
    EXPECT_DOUBLE_EQ(opened[0].staged.last().section('|', 2, 2).toDouble(), income + 40 - expense);

    // A user who may only see today's sales compares nothing.
    w.TodayOnlySales = true;
    opened.clear();
    OpenMonthlyComparison(w, nullptr);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, S("对不起，您没有此项操作的权限。"));
}

TEST_F(DrillCompare, GoodsSalesCountOnlySalesAndAnalysisRows)
{
    Captured boxes;
    // Period 3 starts in January only while the documents are posted; it starts in March again
    // after the posts.
    Exec(QStringLiteral("update monthtable set qsdate='2024-01-01' where id=3")); // open while the documents are posted
    Post("零售单", {}, { { 2, 2, 80 } }, "2024-01-10");
    Post("批发单", {}, { { 2, 3, 60 } }, "2024-02-10");
    Post("零售单", {}, { { 1, 1, 150 } }, "2024-02-11");
    Post("零售单", {}, { { 2, 1, 80 } }, "2024-03-01");
    Exec(QStringLiteral("update monthtable set qsdate='2024-03-01' where id=3"));
    // A processed sales order is no sale.
    const qint64 order = Insert("maincheck", { { "djtype", S("销售订单") }, { "rq", "2024-02-12" }, { "ifcheck", "true" }, { "ifrollback", "false" } });
    Insert("detailcheck", { { "checkid", order }, { "goodsid", 2 }, { "number", 50 }, { "je", 4000 } });

    TFquery w;
    w.ReportName = S("商品销售查询");
    w.QueryMode = S("一般查询");
    FillGrid(w, { QString(), S("行号"), S("商品全名") }, { { "2", "1", S("镜片B") } }, 2);
    OpenMonthlyComparison(w, nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].name, S("商品销售每月比较查询"));
    // Fields are name, start, end, quantity, running quantity, amount and running amount. The
    // trace is 2×80=160 in b期, then 3×60=180 in a期 (5 and 340), then 1×80 in 本月 (6 and 420). Goods
    // 1's 150 is another item and is left out.
    EXPECT_EQ(opened[0].staged, (QStringList { S("|b期|2024-01-01|2024-01-31|2|2|160|160"), S("|a期|2024-02-01|2024-02-29|3|5|180|340"),
                                               S("|本月|2024-03-01|2024-03-01|1|6|80|420") }));
    EXPECT_EQ(opened[0].conditions.value(S("商品全名")), S("镜片B"));

    // The analysis: the item against all goods and its class, per period.
    opened.clear();
    // Without the cost right, the margin row (row 2) shows 0.
    w.CanSeeCost = false;
    OpenSingleGoodsAnalysis(w, nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].name, S("商品销售单品分析查询"));
    ASSERT_EQ(opened[0].staged.size(), 13);
    // Fields after the label are the total, then one per period: 2+3+1=6.
    EXPECT_EQ(opened[0].staged[0], S("|销售数量|6|2|3|1"));
    EXPECT_EQ(opened[0].staged[1], S("|销售金额|420|160|180|80"));
    EXPECT_EQ(opened[0].staged[2].section('|', 2, 2), QStringLiteral("0")) << "no cost right";
    // The first period's quantity as a share of the total: 2 of 6.
    EXPECT_DOUBLE_EQ(opened[0].staged[4].section('|', 3, 3).toDouble(), 2.0 / 6 * 100);
    // The total column against all goods: 420 of 420+150=570. In a期 it is 180 of 180+150=330.
    EXPECT_DOUBLE_EQ(opened[0].staged[11].section('|', 2, 2).toDouble(), 420.0 / 570 * 100); // of all goods' amount
    EXPECT_DOUBLE_EQ(opened[0].staged[11].section('|', 4, 4).toDouble(), 180.0 / 330 * 100);
    EXPECT_DOUBLE_EQ(opened[0].staged[8].section('|', 2, 2).toDouble(), 100); // the only goods of its class
    EXPECT_EQ(opened[0].conditions.value(S("商品全名")), S("镜片B"));
    // The day sums folded into the periods give what each period's own
    // statement gives, cell by cell.
    const QStringList quantities = opened[0].staged[0].split('|'), allShares = opened[0].staged[10].split('|'),
                      classShares = opened[0].staged[7].split('|');
    const QList<QPair<QString, QString>> periods { { "2024-01-01", "2024-01-31" }, { "2024-02-01", "2024-02-29" }, { "2024-03-01", "2024-03-01" } };
    for (int i = 0; i < periods.size(); ++i) {
        auto sum = [&](const char* scope) {
            QSqlQuery own(m_business);
            // Each period's own statement runs per scope, and its first column gives the quantity.
            own.exec(Compare::AnalysisStatement(S(scope), QStringLiteral("2"), S("/镜片"), periods[i].first, periods[i].second));
            own.next();
            return own.value(0).toDouble();
        };
        EXPECT_DOUBLE_EQ(quantities.value(3 + i).toDouble(), sum("本商品")) << i;
        EXPECT_DOUBLE_EQ(allShares.value(3 + i).toDouble(), Compare::Share(sum("本商品"), sum("全部商品"))) << i;
        EXPECT_DOUBLE_EQ(classShares.value(3 + i).toDouble(), Compare::Share(sum("本商品"), sum("本类商品"))) << i;
    }
    QStringList columns;
    QSqlQuery q(m_module->Dbsetdata);
    // The result columns, minus the label, total and id fields, must be the period names in date
    // order.
    q.exec(QStringLiteral("select cfname from readset where rname='商品销售单品分析查询' and setname='查询结果' and efname like '%t%' "
                          "and efname not in ('fxxm','qnhj','id') order by ord"));
    while (q.next())
        columns << q.value(0).toString();
    EXPECT_EQ(columns, (QStringList { S("b期"), S("a期"), S("本月") }));

    // A goods item without class: its class shares are 100.
    Exec(QStringLiteral("update goods set class='' where id=2"));
    opened.clear();
    OpenSingleGoodsAnalysis(w, nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].staged[7], S("|销售数量占本类商品的百分比(%)|100|100|100|100"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The day sums of the item, of all goods and of the item's class, folded
// into the periods, give every figure the periods' own statements give:
// every sales type, a reversed sale, a sales order, a goods item of the same
// class, one of a class below it and one of another class.
TEST_F(DrillCompare, AnalysisDaySumsAgreeWithEachPeriodsStatements)
{
    Captured boxes;
    // Goods 3 shares the /镜片 class. Goods 4 sits in the class below it, which must not count as
    // the item's class.
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, lsprice) values (3, 'G003', '镜片C', '片', '/镜片', 90),"
                        " (4, 'G004', '树脂片D', '片', '/镜片/树脂', 70)"));
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (4, 1, 3, 50, 1000), (5, 1, 4, 50, 1000)"));
    // Sets the stored identity counters to the highest goods and storegoods ids just inserted.
    Exec(QStringLiteral("update systemset set f_value='4' where mkey='标识' and name='goods'"));
    Exec(QStringLiteral("update systemset set f_value='5' where mkey='标识' and name='storegoods'"));
    Exec(QStringLiteral("update monthtable set qsdate='2024-01-01' where id=3"));
    Post("零售单", {}, { { 2, 2, 80.5 }, { 3, 1, 90 } }, "2024-01-10");
    Post("零售单", {}, { { 4, 3, 70 }, { 1, 1, 150 } }, "2024-01-20");
    Post("批发单", {}, { { 2, 3, 60.25 }, { 3, 2, 85 } }, "2024-02-10");
    // A sales return of one unit, counted as -1.
    Post("销售退货单", { { "chstoreid", 0 } }, { { 2, -1, 80.5 } }, "2024-02-12");
    // The trailing true marks this sale as reversed; its 4 units must not appear in February.
    Post("零售单", {}, { { 2, 4, 80 } }, "2024-02-20", true);
    Post("零售单", {}, { { 2, 1, 79 }, { 3, 1, 90 } }, "2024-03-01");
    Exec(QStringLiteral("update monthtable set qsdate='2024-03-01' where id=3"));
    // A loan turned sale and a processed order, entered as stored.
    for (const char* type : { "借转销售单", "销售订单" }) {
        const qint64 id = Insert("maincheck", { { "djtype", S(type) }, { "rq", "2024-02-15" }, { "ifcheck", "true" }, { "ifrollback", "false" } });
        Insert("detailcheck", { { "checkid", id }, { "goodsid", 2 }, { "number", 2 }, { "je", 150 }, { "ml", 40 } });
        Insert("detailcheck", { { "checkid", id }, { "goodsid", 3 }, { "number", 1 }, { "je", 88 }, { "ml", 20 } });
    }

    TFquery w;
    w.ReportName = S("商品销售查询");
    w.QueryMode = S("一般查询");
    w.CanSeeCost = true;
    FillGrid(w, { QString(), S("行号"), S("商品全名") }, { { "2", "1", S("镜片B") } }, 2);
    OpenSingleGoodsAnalysis(w, nullptr);
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(opened[0].staged.size(), 13);
    // Field 3+period holds period `period`, as above.
    auto cell = [&](int row, int period) { return opened[0].staged[row].section('|', 3 + period, 3 + period).toDouble(); };
    const QList<QPair<QString, QString>> periods { { "2024-01-01", "2024-01-31" }, { "2024-02-01", "2024-02-29" }, { "2024-03-01", "2024-03-01" } };
    for (int i = 0; i < periods.size(); ++i) {
        auto sums = [&](const char* scope) {
            QSqlQuery own(m_business);
            own.exec(Compare::AnalysisStatement(S(scope), QStringLiteral("2"), S("/镜片"), periods[i].first, periods[i].second));
            own.next();
            return Compare::Figures { own.value(0).toDouble(), own.value(1).toDouble(), own.value(2).toDouble() };
        };
        const Compare::Figures item = sums("本商品"), cls = sums("本类商品"), all = sums("全部商品");
        // Rows 0–2 are the item's quantity, amount and margin. Rows 7–9 are shares of its class
        // and rows 10–12 are shares of all goods, in the same order.
        const struct {
            int row;
            double value;
        } expected[] = { { 0, item.number },
                         { 1, item.money },
                         { 2, item.margin },
                         { 7, Compare::Share(item.number, cls.number) },
                         { 8, Compare::Share(item.money, cls.money) },
                         { 9, Compare::Share(item.margin, cls.margin) },
                         { 10, Compare::Share(item.number, all.number) },
                         { 11, Compare::Share(item.money, all.money) },
                         { 12, Compare::Share(item.margin, all.margin) } };
        for (const auto& e : expected)
            EXPECT_DOUBLE_EQ(cell(e.row, i), e.value) << "period " << i << " row " << e.row;
    }
    // February quantity is wholesale 3, return -1 and loan turned sale 2, which gives 4.
    EXPECT_DOUBLE_EQ(cell(0, 1), 3 - 1 + 2) << "the return and the loan turned sale count, the order and the reversed sale do not";
    // January amounts: 2×80.5=161 and 90 in one sale, then 3×70=210 and 150 in the other.
    EXPECT_DOUBLE_EQ(cell(11, 0), 161.0 / (161 + 90 + 210 + 150) * 100) << "all goods, other classes too";
    // Only goods 3's 90 joins the class; goods 4 under /镜片/树脂 and goods 1 stay out.
    EXPECT_DOUBLE_EQ(cell(8, 0), 161.0 / (161 + 90) * 100) << "its own class, not the one below";
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(DrillCompare, RowDocumentRightsScopeAndOwnDocuments)
{
    const qint64 retail = Post("零售单", { { "runner", S("别人") } }, { { 2, 1, 80 } }, "2024-03-01");
    const qint64 wholesale = Post("批发单", {}, { { 2, 1, 60 } }, "2024-03-01");
    // Sets the stored runner to 别人 whatever Post wrote, so the retail sale is someone else's
    // document.
    Exec(QStringLiteral("update maincheck set runner='别人' where id=%1").arg(retail));
    TFquery w;
    w.ReportName = S("销售流水帐查询");
    // Puts the document id and kind in one grid row, clears the captured openings and
    // double-clicks that row.
    auto open = [&](qint64 id, const QString& kindCell) {
        FillGrid(w, { QString(), S("行号"), S("单据名称") }, { { QString::number(id), "1", kindCell } }, 2);
        documents.clear();
        RowDoubleClick(w, nullptr);
    };
    {
        Captured boxes;
        open(retail, S("零售单"));
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents[0].value(QStringLiteral("DocEntryName")), S("零售单录入"));
        EXPECT_EQ(documents[0].value(QStringLiteral("DocAction")), S("查看"));
        EXPECT_EQ(documents[0].value(QStringLiteral("DocId")), QString::number(retail));
        // An empty kind cell makes the kind come from the stored document, which gives 批发单录入.
        open(wholesale, QString()); // the kind from the stored document
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents[0].value(QStringLiteral("DocEntryName")), S("批发单录入"));
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
    // Each case pairs a user's rights and sell field with a document. An empty message means the
    // document must open with no box shown.
    const struct {
        const char* user;
        QStringList rights;
        const char* sell;
        qint64 doc;
        const char* message;
    } cases[] = {
        { "无权者", {}, "", retail, "对不起，您没有此项操作的权限。" },
        { "批发员", { S("销售单录入权限") }, "批发", retail, "对不起，您没有零售的权限。" },
        { "零售员", { S("销售单录入权限") }, "零售", wholesale, "对不起，您没有批发的权限。" },
        { "自看员", { S("销售单录入权限"), S("只能查看自己录入的单据") }, "", retail, "对不起，您只能查看自己录入的单据。" },
        { "全看员", { S("销售单录入权限") }, "", retail, "" },
    };
    for (const auto& c : cases) {
        Captured boxes;
        UseUser(S(c.user), c.rights);
        Exec(QStringLiteral("update userinfo set sell='%1' where name='%2'").arg(S(c.sell), S(c.user)));
        open(c.doc, QString());
        // A non-empty message means the refusal opens no document.
        EXPECT_EQ(documents.size(), *c.message ? 0 : 1) << c.user;
        EXPECT_EQ(boxes.shown.value(0).text, S(c.message)) << c.user;
    }
}
