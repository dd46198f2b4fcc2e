// The drill-downs of the report window against a real server: documents
// posted through it, the ledger staged over a scripted period, and a
// stand-in detail window that records what it is handed and what readtemp
// holds while it is open.
#include "drillfixture.h"

#include "reports/actions/Uqdetail.h"
#include "shell/navigation.h"

#include <QKeyEvent>
#include <QMenu>

namespace {

// Decodes a narrow literal as UTF-8, so the Chinese report names, captions and expected texts
// compare equal to the QStrings that the code under test builds.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// An empty subclass that gives these tests their own suite name over the shared fixture.
class DrillLedgers : public DrillFixture { };

} // namespace

// Trace for goods 2: ten are bought into store 1. A sale from store 1 sends its lens line of two
// out of store 2. Three move from store 1 to store 2, and store 1 sells one more. Store 1
// therefore sees three movements and store 2 sees two. All stores together see five, because the
// transfer counts on both sides.
TEST_F(DrillLedgers, StockLedgerFollowsTheStoreEachLineMovesAndEndsAtTheStockOnHand)
{
    // Collects every message box raised while the test runs. The checks at the end need it to stay
    // empty.
    Captured boxes;
    // The line tuple reads goods, quantity, price, as the later expected quantities bear out.
    Post("进货单", { { "jhstoreid", 1 }, { "chstoreid", 0 } }, { { 2, 10, 20 } }, "2024-02-01");
    // A sale from 总店 whose lenses leave from 分店.
    Post("零售单", { { "chstoreid", 1 }, { "jhstoreid", 0 }, { "jpstoreid", 2 } }, { { 1, 1, 150 }, { 2, 2, 80 } }, "2024-03-01");
    Post("同价调拨单", { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { { 2, 3, 20 } }, "2024-03-02");
    Post("零售单", { { "chstoreid", 1 }, { "jhstoreid", 1 } }, { { 2, 1, 80 } }, "2024-03-03");

    // The window is never shown. The drill works only from its fields and its grid.
    TFquery w;
    w.ReportName = S("库存查询");
    w.QueryMode = S("一般查询");
    w.CanSeeCost = true;
    // Column 0, under an empty header, holds the row key (goods id 2). The drill takes the goods
    // from there, not from the name column.
    FillGrid(w, { QString(), S("行号"), S("商品全名") }, { { "2", "1", S("镜片B") } }, 2);

    // Each case gives the store caption written into the saved condition, the store id used to
    // compute the expected stock on hand (0 for all stores), the expected line count and the type
    // of the first line.
    const struct {
        const char* store;
        int storeId;
        int lines;
        const char* firstType;
    } cases[] = {
        { "总店", 1, 3, "进货单" },  // purchase, transfer out, own sale; not the lens line
        { "分店", 2, 2, "零售单" },  // the lens line, transfer in
        { "", 0, 5, "进货单" },      // every movement, the transfer from both sides
    };
    for (const auto& c : cases) {
        // The ledger's store comes from the report's saved 分店仓库 condition in readset, not from the
        // window, so each case rewrites it before drilling. An empty content covers every store.
        Local(QStringLiteral("update readset set content='%1' where rname='库存查询' and cfname='分店仓库'").arg(S(c.store)));
        // The fixture records each detail window the drill opens in opened. Clearing it keeps each
        // case to its own window.
        opened.clear();
        // The scripted dialog answers the period prompt that OpenDetailLedger raises. The
        // cancelled case below shows that an empty script counts as a cancel.
        DialogScript script;
        script.Then(Period("2024-01-01", "2024-12-31"));
        OpenDetailLedger(w, nullptr);
        ASSERT_EQ(opened.size(), 1) << c.store;
        const Opened& o = opened.first();
        EXPECT_EQ(o.name, S("库存明细查询"));
        // The stock ledger is staged rather than filtered, so the detail gets no where part.
        EXPECT_EQ(o.where, QString());
        // Staged lines are '|'-separated texts. Field 2 holds the document type and field 10 the
        // running quantity.
        ASSERT_EQ(o.staged.size(), c.lines) << c.store << "\n" << o.staged.join('\n').toStdString();
        EXPECT_EQ(o.staged.first().section('|', 2, 2), S(c.firstType)) << c.store;
        // The last running quantity is the stock on hand.
        EXPECT_DOUBLE_EQ(o.staged.last().section('|', 10, 10).toDouble(), StockOnHand(2, c.storeId)) << c.store;
        // The period starts before every posted document, so the opening quantity is only the
        // stored opening, summed over one store or over all of them. QString::number turns a whole
        // double such as 20 into "20".
        EXPECT_EQ(o.conditions.value(S("此前库存余量")), QString::number(One(QStringLiteral("select coalesce(sum(qckcnumber),0) from storegoods where goodsid=2%1")
                                                                                   .arg(c.storeId ? QStringLiteral(" and storeid=%1").arg(c.storeId) : QString()))
                                                                              .toDouble()));
        EXPECT_EQ(o.conditions.value(S("起始日期")), QStringLiteral("2024-01-01"));
        EXPECT_EQ(o.conditions.value(S("终止日期")), QStringLiteral("2024-12-31"));
        // The store caption passes through unchanged, empty in the all-stores case.
        EXPECT_EQ(o.conditions.value(S("分店仓库")), S(c.store));
    }

    // A later start brings the earlier movements into the opening; without
    // the cost right the opening value is masked.
    w.CanSeeCost = false;
    // Back to store 1 alone for the later start.
    Local(QStringLiteral("update readset set content='总店' where rname='库存查询' and cfname='分店仓库'"));
    opened.clear();
    {
        // The block ends the script before the assertions, as in the cancelled case.
        DialogScript script;
        script.Then(Period("2024-03-02", "2024-12-31"));
        OpenDetailLedger(w, nullptr);
    }
    ASSERT_EQ(opened.size(), 1);
    // The lens line of the first March sale left from 分店, so it does not lower 总店's opening.
    EXPECT_EQ(opened[0].conditions.value(S("此前库存余量")), QStringLiteral("30")); // 20 + 10 bought
    // CanSeeCost is false here, so the opening value shows the mask text instead of an amount.
    EXPECT_EQ(opened[0].conditions.value(S("此前库存余额")), QStringLiteral("..."));
    // From the later start only the transfer out and store 1's own sale remain inside the period.
    ASSERT_EQ(opened[0].staged.size(), 2);
    // 30 brought forward less the 3 transferred out gives 27.
    EXPECT_EQ(opened[0].staged[0].section('|', 10, 10), QStringLiteral("27"));

    // A cancelled period opens nothing.
    opened.clear();
    {
        // No period is queued, so the prompt is cancelled.
        DialogScript script;
        OpenDetailLedger(w, nullptr);
    }
    EXPECT_TRUE(opened.isEmpty());
    // A cancelled period raises no message box either.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// Customer 2 starts at 50 owed with a limit of 1000, and supplier 3 starts owing 20. Five at 60
// stay unpaid in February, which puts 350 before March. In the period: one paid sale, a receipt of
// 100, and an unpaid sale of two that is then reversed.
TEST_F(DrillLedgers, AccountLedgerEndsAtTheBalanceAndHonoursTheRights)
{
    Captured boxes;
    Exec(QStringLiteral("insert into customer (id, number, name, class, qcysmoney, ysuplimit, qcyfmoney) values "
                        "(2, 'C002', '批发甲', '/批发客户', 50, 1000, 0), (3, 'S001', '供货乙', '/供货商', 0, 0, 20)"));
    // Current balances start equal to the openings, so postings move them from there. The ledger's
    // last balance is checked against ysmoney.
    Exec(QStringLiteral("update customer set ysmoney=qcysmoney, yfmoney=qcyfmoney"));
    Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='customer'"));
    Post("批发单", { { "customerid", 2 }, { "chstoreid", 1 }, { "sfmoney", 0 } }, { { 2, 5, 60 } }, "2024-02-10");
    Post("批发单", { { "customerid", 2 }, { "chstoreid", 1 } }, { { 2, 1, 60 } }, "2024-03-01");           // paid in full
    Post("收款单", { { "customerid", 2 } }, { { 0, 1, 100, m_cash } }, "2024-03-05");
    const qint64 reversed = Post("批发单", { { "customerid", 2 }, { "chstoreid", 1 }, { "sfmoney", 0 } }, { { 2, 2, 60 } }, "2024-03-06");
    // Reverses the last wholesale through the module's shcheck call, which answers with the text
    // true.
    ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { S("批发单"), QString::number(reversed), S("反冲"), QString() }), QStringLiteral("true"));

    TFquery w;
    w.ReportName = S("应收应付查询");
    w.QueryMode = S("一般查询");
    // Only the receivables right is granted. The supplier case later drops the payables right.
    w.CanSeeReceivables = true;
    FillGrid(w, { QString(), S("行号"), S("客商全名") }, { { "2", "1", S("批发甲") } }, 2);

    // Runs once skipping zero-balance documents and once keeping them. The closing must be the
    // same either way.
    for (bool zero : { false, true }) {
        w.ShowZeroBalance = zero;
        opened.clear();
        DialogScript script;
        script.Then(Period("2024-03-01", "2024-12-31"));
        OpenDetailLedger(w, nullptr);
        ASSERT_EQ(opened.size(), 1);
        // The partner's class /批发客户 routes the drill to the receivables detail.
        EXPECT_EQ(opened[0].name, S("应收明细查询"));
        EXPECT_EQ(opened[0].conditions.value(S("往来客商")), S("批发甲"));
        EXPECT_EQ(opened[0].conditions.value(S("此前应收余额")), QStringLiteral("350")); // 50 + 300 before March
        EXPECT_EQ(opened[0].conditions.value(S("应收上限")), QStringLiteral("1000"));
        const QString balance = One(QStringLiteral("select ysmoney from customer where id=2")).toString();
        // Field 9 of an account line is the running balance.
        EXPECT_DOUBLE_EQ(opened[0].staged.last().section('|', 9, 9).toDouble(), balance.toDouble()) << zero;
        // Only one or two lines appear for the period's documents, depending on the zero-balance
        // switch.
        EXPECT_EQ(opened[0].staged.size(), zero ? 2 : 1) << opened[0].staged.join('\n').toStdString();
    }

    // A supplier opens the payables, which this user may not see.
    w.CanSeePayables = false;
    FillGrid(w, { QString(), S("行号"), S("客商全名") }, { { "3", "1", S("供货乙") } }, 2);
    opened.clear();
    OpenDetailLedger(w, nullptr);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, S("对不起，您没有此项操作的权限。"));
}

// Checks the rows that must not open a detail, then the filtered detail of 进货查询 and the key and
// menu handlers.
TEST_F(DrillLedgers, GuardsAndTheFilteredDetail)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("经营情况查询");
    w.QueryMode = S("一般查询");
    // The first row's key 利润 names the computed subject. The second row has key 9 but no row
    // number.
    FillGrid(w, { QString(), S("行号"), S("科目名称") }, { { S("利润"), "1", S("利润") }, { "9", "", "" } }, 2);
    OpenDetailLedger(w, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    // The key 利润 is refused with this explanation rather than opening an empty ledger.
    EXPECT_EQ(boxes.shown[0].text, S("利润为自动计算科目，无明细可查，【利润=收入成果类-费用成本类】。"));
    w.StringGrid1->SetRow(2); // a row without a row number
    OpenDetailLedger(w, nullptr);
    // The row without a row number opens nothing.
    EXPECT_TRUE(opened.isEmpty());

    // A goods row of 进货查询: the parent's where part and the goods key;
    // the grid's value wins over the parent's condition.
    Local(QStringLiteral("delete from readset where rname='进货查询' and setname='查询条件' and cfname in ('商品全名','起始日期')"));
    // The parent's 商品全名 condition holds 镜. The copy must replace it with the row's 镜片B.
    Row(S("进货查询"), "查询条件", 90, "商品全名", "goods.name", { { "content", S("镜") } });
    Row(S("进货查询"), "查询条件", 91, "起始日期", "maincheck.rq", { { "content", QStringLiteral("2024-01-01") } });
    w.ReportName = S("进货查询");
    // LastWhere is the parent's last statement. The detail keeps it from "where" onward and
    // appends the goods key.
    w.LastWhere = QStringLiteral("select goods.id from maincheck,detailcheck,goods,store where maincheck.id=detailcheck.checkid");
    FillGrid(w, { QString(), S("行号"), S("商品全名") }, { { "2", "1", S("镜片B") } }, 2);
    // Enter acts like a double click.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key event is sent straight to the grid, which must route Return to the same drill as a
    // double click.
    QApplication::sendEvent(w.StringGrid1, &enter);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].name, S("进货明细查询"));
    // The selected columns and table list are dropped, and goods.id=2 comes from the row key in
    // column 0.
    EXPECT_EQ(opened[0].where, QStringLiteral("where maincheck.id=detailcheck.checkid and goods.id=2"));
    EXPECT_EQ(opened[0].conditions.value(S("商品全名")), S("镜片B"));
    EXPECT_EQ(opened[0].conditions.value(S("起始日期")), QStringLiteral("2024-01-01"));

    // Delete hides rows only; a report whose rows do nothing stays still.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delete only raises the fixture's hidden counter. It opens nothing.
    QApplication::sendEvent(w.StringGrid1, &del);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(opened.size(), 1);
    // 借进查询 has no row action in the dispatch table, so a double click leaves opened unchanged.
    w.ReportName = S("借进查询");
    RowDoubleClick(w, nullptr);
    EXPECT_EQ(opened.size(), 1);

    // The grid's pop-up "隐藏客户" exists on 往来客商查询 only and hides rows
    // through the same handler as Delete.
    EXPECT_EQ(RowPopupMenu(w), nullptr);
    w.ReportName = S("往来客商查询");
    QMenu* popup = RowPopupMenu(w);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 1);
    EXPECT_EQ(popup->actions()[0]->text(), S("隐藏客户"));
    // Triggering the one action hides a row exactly as Delete did.
    popup->actions()[0]->trigger();
    EXPECT_EQ(hidden, 2);
    // The test owns the returned menu and deletes it.
    delete popup;
}

// The expected opening, closing and line count are computed here from subchange with the same
// scope the detail must use. They hold whatever entries the two retail sales post.
TEST_F(DrillLedgers, SubjectLedgerTakesAClassWithItsSubclasses)
{
    Captured boxes;
    Exec(QStringLiteral("update subject set qcmoney=100 where name='现金'"));
    Sell(S("零售单"), { { 2, 1, 80 } }, QStringLiteral("2024-02-01"));
    Sell(S("零售单"), { { 2, 2, 80 } }, QStringLiteral("2024-03-02"));
    const QString cashClass = One(QStringLiteral("select class from subject where name='现金'")).toString();

    TFquery w;
    w.ReportName = S("现金银行查询");
    w.QueryMode = S("一般查询");
    // The class key takes every subject of the class and of its subclasses.
    for (const QString& key : { QString::number(m_cash), S("类别") + cashClass }) {
        const bool byClass = key.contains(S("类别"));
        // A class scope takes the class itself or any class that continues it after a '/'. An id
        // scope takes the single subject.
        const QString scope = byClass ? QStringLiteral("(subject.class='%1' or subject.class like '%%1/%')").arg(cashClass)
                                      : QStringLiteral("subject.id=%1").arg(m_cash);
        // Net movement is zjmoney less jsmoney.
        const QString moves = QStringLiteral("select coalesce(sum(zjmoney),0)-coalesce(sum(jsmoney),0) from subchange,maincheck,subject "
                                             "where maincheck.id=subchange.checkid and subject.id=subchange.subjectid and ")
                              + scope;
        // The opening is the subjects' stored opening plus every movement before the period start.
        const double opening = One(QStringLiteral("select sum(qcmoney) from subject where ") + scope).toDouble()
                               + One(moves + QStringLiteral(" and rq<'2024-03-01'")).toDouble();
        const double closing = opening + One(moves + QStringLiteral(" and rq>='2024-03-01'")).toDouble();
        // No upper date bound is needed, because nothing is posted after the period end that the
        // dialog gives.
        const int lines = One(QStringLiteral("select count(*) from subchange,maincheck,subject where maincheck.id=subchange.checkid and "
                                             "subject.id=subchange.subjectid and rq>='2024-03-01' and ")
                              + scope)
                              .toInt();
        FillGrid(w, { QString(), S("行号"), S("科目名称") }, { { key, "1", S("现金") } }, 2);
        opened.clear();
        DialogScript script;
        script.Then(Period("2024-03-01", "2024-03-31"));
        OpenDetailLedger(w, nullptr);
        ASSERT_EQ(opened.size(), 1) << key.toStdString();
        EXPECT_EQ(opened[0].name, S("现金银行明细查询"));
        EXPECT_DOUBLE_EQ(opened[0].conditions.value(S("此前余额")).toDouble(), opening) << key.toStdString();
        // A class key fills 科目类别 with the class, and an id key fills 科目全名 with the subject's name.
        EXPECT_EQ(opened[0].conditions.value(byClass ? S("科目类别") : S("科目全名")), byClass ? cashClass : S("现金"));
        ASSERT_EQ(opened[0].staged.size(), lines) << key.toStdString();
        // Field 8 of a subject line is the running balance.
        EXPECT_DOUBLE_EQ(opened[0].staged.last().section('|', 8, 8).toDouble(), closing);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(DrillLedgers, AttendanceLedgerHasOneLinePerDay)
{
    Exec(QStringLiteral("insert into employee (id, number, name) values (7, 'E7', '张三')"));
    // Three signings fall on one day, one on the next, and one outside the window's period.
    Exec(QStringLiteral("insert into timebook (id, rq, employeeid, qdtime, bsmc) values "
                        "(1, '2024-03-04', 7, '08:58:00', '早班上班'), (2, '2024-03-04', 7, '12:01:00', '早班下班'),"
                        "(3, '2024-03-04', 7, '13:30:00', '中班上班'), (4, '2024-03-05', 7, '09:10:00', '早班上班'),"
                        "(5, '2024-04-01', 7, '09:00:00', '早班上班')"));
    TFquery w;
    w.ReportName = S("迟到早退查询");
    w.QueryMode = S("一般查询");
    // No dialog is scripted, and the ledger still opens, so this drill takes its period from the
    // window's own fields.
    w.PeriodStart = QStringLiteral("2024-03-01");
    w.PeriodEnd = QStringLiteral("2024-03-31");
    FillGrid(w, { QString(), S("行号"), S("职员名称") }, { { "7", "1", S("张三") } }, 2);
    OpenDetailLedger(w, nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].name, S("职员签到明细查询"));
    // The leading field is empty, then come the date, the weekday and one slot per signing kind.
    // The April signing falls outside the period.
    EXPECT_EQ(opened[0].staged, (QStringList { S("|2024-03-04|星期一|08:58:00|12:01:00|13:30:00|||"), S("|2024-03-05|星期二|09:10:00|||||") }));
    EXPECT_EQ(opened[0].conditions.value(S("职员名称")), S("张三"));
}

TEST_F(DrillLedgers, StockLedgerInTheDetailWindow)
{
    Captured boxes;
    Post("进货单", { { "jhstoreid", 1 }, { "chstoreid", 0 } }, { { 2, 10, 20 } }, "2024-02-01");
    Post("零售单", { { "chstoreid", 1 }, { "jhstoreid", 0 } }, { { 2, 2, 80 } }, "2024-03-01");
    Post("同价调拨单", { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { { 2, 3, 20 } }, "2024-03-02");
    // The detail window itself over the staged ledger.
    QStringList shown;
    // Replaces the opening of TFqdetail with a real detail window built from the handed fields.
    // The window is shown and laid out, its status and condition texts are read, a screenshot is
    // saved, and the window is closed before the drill returns.
    RegisterWindowOpener(QStringLiteral("TFqdetail"), [&](WindowFields& f) {
        TFqdetail detail;
        detail.DetailName = f.value(QStringLiteral("DetailName"));
        detail.ParentWhere = f.value(QStringLiteral("ParentWhere"));
        detail.resize(1000, 600);
        detail.show();
        QCoreApplication::processEvents();
        shown = detail.StatusTexts() + detail.ConditionTexts();
        SaveShot(detail.grab().toImage(), QStringLiteral("detail-stock-ledger.png"));
        detail.close();
    });
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    // Runs the report's query, then picks the row whose key column holds goods 2.
    w.SpeedButton1Click();
    int row = 0;
    for (int r = 1; r < w.Grid().RowCount(); ++r)
        if (w.Grid().Cell(0, r) == QStringLiteral("2"))
            row = r;
    ASSERT_GT(row, 0);
    w.StringGrid1->SetRow(row);
    // Set after the query, so only the drill sees the cost right.
    w.CanSeeCost = true;
    // An empty store makes the opening the sum over every store.
    Local(QStringLiteral("update readset set content='' where rname='库存查询' and cfname='分店仓库'"));
    DialogScript script;
    script.Then(Period("2024-01-01", "2024-12-31"));
    RowDoubleClick(w, nullptr);
    // The expected 25 is the stored opening of goods 2 over all stores, since the period starts
    // before every document.
    EXPECT_TRUE(shown.contains(S("此前库存余量=25"))) << shown.join(' ').toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// Every report entry of the navigation table whose rows drill into a
// detail finds that detail shipped, and so do the comparisons.
TEST_F(DrillLedgers, EveryDetailADrillReachesIsShipped)
{
    QStringList missing;
    // A detail counts as shipped when readset holds any 查询结果 rows under its name, read over the
    // module's own settings connection.
    auto shipped = [&](const QString& name) {
        QSqlQuery q(m_module->Dbsetdata);
        q.prepare(QStringLiteral("select count(*) from readset where rname=? and setname='查询结果'"));
        q.addBindValue(name);
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    };
    // Only entries opening TFquery whose rows dispatch to OpenDetailLedger are checked.
    for (const NavEntry& e : NavigationTable()) {
        if (e.target != QStringLiteral("TFquery"))
            continue;
        const QString report = e.fields.value(QStringLiteral("ReportName"));
        if (Drill::DispatchFor(report).handler != QStringLiteral("OpenDetailLedger"))
            continue;
        QStringList names { Drill::DetailNameFor(report) };
        // An account report picks its detail per row from the partner's class, so both detail
        // names must exist.
        if (Drill::FamilyOf(report) == Drill::Family::Account)
            names = QStringList { S("应收明细查询"), S("应付明细查询") };
        for (const QString& name : names)
            if (!shipped(name))
                missing << report + QStringLiteral(" -> ") + name;
    }
    for (const char* r : { "商品销售查询", "现金银行查询", "费用支出查询", "其它收入查询", "固定资产查询", "经营情况查询", "资产负债表(树形表)查询" }) {
        // Drops the trailing two characters and adds 每月比较查询. For example, 现金银行查询 gives 现金银行每月比较查询.
        const QString name = S(r).left(S(r).size() - 2) + S("每月比较查询");
        if (!shipped(name))
            missing << name;
    }
    if (!shipped(S("商品销售单品分析查询")))
        missing << S("商品销售单品分析查询");
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

// A clerk kept to 总店 without the cost right: the ledger's header names
// his store, not "全部", and its money totals are masked as its cells are.
TEST_F(DrillLedgers, AScopedClerksStockLedgerNamesHisStoreAndMasksItsTotals)
{
    // Goods 2 moves in store 1 during the period, by a purchase and a transfer. Goods 1 does not
    // move.
    Captured boxes;
    Post("进货单", { { "jhstoreid", 1 }, { "chstoreid", 0 } }, { { 2, 10, 20 } }, "2024-02-01");
    Post("同价调拨单", { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { { 2, 3, 20 } }, "2024-03-02");
    // The user is kept to 总店 and gets no rights in the empty list.
    UseUser(S("店员甲"), {}, S("总店"));
    QStringList status, conditions, cells;
    RegisterWindowOpener(QStringLiteral("TFqdetail"), [&](WindowFields& f) {
        TFqdetail detail;
        detail.DetailName = f.value(QStringLiteral("DetailName"));
        detail.ParentWhere = f.value(QStringLiteral("ParentWhere"));
        detail.resize(1000, 600);
        detail.show();
        QCoreApplication::processEvents();
        status = detail.StatusTexts();
        conditions = detail.ConditionTexts();
        // Finds the 入库金额 column by its caption in row 0 and collects every data cell under it.
        const StringMatrix& m = detail.StringGrid1->Matrix();
        for (int c = 0; c < m.ColCount(); ++c)
            if (m.Cell(c, 0) == S("入库金额"))
                for (int r = 1; r < m.RowCount(); ++r)
                    cells << m.Cell(c, r);
        detail.close();
    });
    TFquery w;
    w.ReportName = S("库存查询");
    w.QueryMode = S("一般查询");
    w.CanSeeCost = false;
    FillGrid(w, { QString(), S("行号"), S("商品全名") }, { { "2", "1", S("镜片B") } }, 2);
    // The saved store is emptied, so the 总店 shown must come from the user's own store limit.
    Local(QStringLiteral("update readset set content='' where rname='库存查询' and cfname='分店仓库'"));
    // The lens moved in the period; the frame did not: its ledger is empty,
    // and its totals are masked all the same.
    for (const char* goods : { "2", "1" }) {
        SCOPED_TRACE(goods);
        // Rewrites the row key in column 0 to switch goods between runs.
        w.Grid().SetCell(0, 1, QString::fromLatin1(goods));
        cells.clear();
        DialogScript script;
        script.Then(Period("2024-01-01", "2024-12-31"));
        OpenDetailLedger(w, nullptr);
        EXPECT_TRUE(conditions.contains(S("分店仓库=总店"))) << conditions.join(' ').toStdString();
        // Only goods 2 has ledger lines, so only its 入库金额 cells can hold the mask.
        EXPECT_EQ(cells.contains(S("...")), QString::fromLatin1(goods) == QStringLiteral("2")) << cells.join(' ').toStdString();
        EXPECT_TRUE(status.contains(S("     入库金额合计：..."))) << status.join('|').toStdString();
        EXPECT_TRUE(status.contains(S("     出库金额合计：..."))) << status.join('|').toStdString();
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}
