// The action bar of the report window: for every report of the bar's
// table, in the ordinary and the by-class browsing, the buttons' captions,
// handlers, widths and places; no bar for an unknown name; a disabled
// button where no handler is built; rebuilding the bar from its own click.
#include "reportfixture.h"

#include "reports/framework/actionbar.h"
#include "reports/framework/reportactions.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QTimer>
#include <QToolButton>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese report names and captions of the table
// compare with what ActionBar gives back.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// A bar written as "caption[width]=handler" items joined by ";"; "tail" is
// 显示设置, 打印, 退出 at 77; a trailing "*" marks a button the by-class
// browsing drops.
struct BarCase {
    // Names are split on ',' in the table test, so a name cannot hold a comma; 拆装/生产查询 keeps its
    // '/' whole.
    const char* reports; // joined by ","
    // Adjacent string literals are joined by the compiler, so each literal but the last of a bar
    // ends in ';' to keep its last item apart from the next literal's first.
    const char* buttons;
};

const QList<BarCase>& Cases()
{
    // Forty-five rows naming 108 reports in all; the table test counts them, so a lost or doubled
    // comma shows up as a changed total.
    static const QList<BarCase> cases {
        { "消息记录查询", "消息内容(&S)=OpenRowRecord;回复(&H)=ReplyMessage;删除消息(&D)=DeleteMessage;清空消息(&E)=ClearMessages;tail" },
        { "事务查询", "短信群发(&F)=SendBulkSms;添加(&I)=AddAffair;修改(&E)=ModifyAffair;删除(&D)=DeleteAffair;排序(&V)=SortResults;"
                      "客户资料(&K)=OpenRowRecord;tail" },
        { "客户备注记录查询", "详细资料(&S)=OpenRowRecord;删除记录(&D)=DeleteCustomerNote;排序(&V)=SortResults;tail" },
        { "镜架库存查询,镜片库存查询,隐形眼镜库存查询,镜片销售查询,隐形眼镜销售查询,镜片进货查询,隐形眼镜进货查询,职员提成查询,销售月报查询,"
          "镜片销售订单统计,镜片进货订单统计",
          "打印(&P)=PrintResult;退出(&C)=CloseWindow" },
        { "配镜记录查询,积分变化查询,加工检测记录查询,商品批号跟踪查询", "查看单据(&S)=OpenRowDocument;tail" },
        { "加工查询,配送查询,取镜查询", "查看单据(&D)=OpenRowDocument;修改状态(&T)=SevEruduziState;批量修改状态(&L)[100]=SevEruduziStateForAll;"
                                        "短信群发(&F)=SendBulkSms;tail" },
        { "短信收发记录查询", "详细资料(&S)=OpenRowRecord;客户资料(&K)=OpenSmsCustomer;短信回复(&H)=ReplySms;短信群发(&F)=SendBulkSms;"
                              "删除记录(&D)=DeleteSmsRecord;清空记录(&E)=ClearSmsRecords;tail" },
        { "储值卡充值消费记录查询,部门工资查询,销售日报查询,借进查询,借进还出查询,借进转进货查询,借出查询,借出还回查询,借转销售查询,"
          "商品销售分布查询,商品库存分布查询,分店帐户收款情况查询,品牌销售分布查询,品牌库存分布查询",
          "tail" },
        { "应收单据查询", "查看单据(&A)=OpenRowDocument;明细帐(&M)=OpenDetailLedger;修改应收期限(&E)[99]=SetReceivableDueDate;"
                          "标记为已收款(&B)[99]=MarkReceivableReceived;生成收款单(&D)[99]=MakeReceiptFromDocument;tail" },
        { "应付单据查询", "查看单据(&A)=OpenRowDocument;明细帐(&M)=OpenDetailLedger;修改应付期限(&E)[99]=SetPayableDueDate;"
                          "标记为已付款(&B)[99]=MarkPayablePaid;生成付款单(&D)[99]=MakePaymentFromDocument;tail" },
        { "同价调拨查询,变价调拨查询,报损查询,报溢查询,赠送查询,获赠查询,商品调价查询,进销存变动表,拆装/生产查询,客户介绍人数查询,"
          "品牌进销存变动表,品牌库存查询",
          "明细帐(&D)=OpenDetailLedger;tail" },
        { "职员验光次数查询,职员制镜数量查询", "明细帐(&D)=OpenDetailLedger;图形表示(&L)=ShowResultChart;tail" },
        { "回访客户查询", "详细资料(&D)=OpenRowRecord;短信群发(&F)=SendBulkSms;显示设置(&X)=ShowResultColumnSettings;打印(&P)=PrintResult;"
                          "打印信封(&M)=PrintResultEnvelopes;退出(&C)=CloseWindow" },
        { "迟到早退查询", "签到明细(&D)=OpenDetailLedger;tail" },
        { "职员工资查询", "工资详情(&D)=OpenRowRecord;tail" },
        { "平均可销天数查询,职员销售统计,职员应收应付款统计,客户销售统计,品牌销售查询,屈光度销售查询,散光度销售查询", "排序(&V)=SortResults;tail" },
        { "客户职业统计,客户来店原因统计", "图形表示(&T)=ShowResultChart;tail" },
        { "成本异常报警", "生成商品调价单(&S)[120]=MakePriceAdjustFromQuery;tail" },
        { "进货查询", "明细帐(&D)=OpenDetailLedger;进货渠道(&F)=ShowPurchaseChannels;tail" },
        { "商品价格查询", "排序(&V)=SortResults;修改价格(&E)=EditGoodsPrices;统一价格(&A)=SetGoodsPrices;统一打折(&D)=ScaleGoodsPrices;"
                          "修改会员折扣(&Z)[100]=EditMemberDiscounts;统一会员折扣(&K)[100]=SetMemberDiscounts;tail" },
        { "经营历程查询", "查看凭证(&L)[76]=OpenRowDocument;红字反冲(&F)[76]=ReverseDocument;修改单据(&E)[76]=EditDocumentHeader;"
                          "生成模板(&M)[76]=MakeTemplateFromDocument;排序(&V)[76]=SortResults;显示设置(&X)[76]=ShowResultColumnSettings;"
                          "打印(&P)[76]=PrintResult;退出(&C)[76]=CloseWindow" },
        { "业务草稿查询", "修改(&E)[76]=ModifyRowDocument;删除(&D)[76]=DeleteDraft;全部审核(&A)[76]=ApproveAllDrafts;"
                          "显示设置(&X)[76]=ShowResultColumnSettings;打印(&P)[76]=PrintResult;退出(&C)[76]=CloseWindow" },
        { "借进商品查询,借出商品查询", "排序(&V)=SortResults;明细帐(&D)=OpenDetailLedger;tail" },
        { "销售订单统计", "生成销售订单(&M)[110]=MakeSalesOrderFromQuery;排序(&V)=SortResults;tail" },
        { "进货订单统计", "生成进货订单(&M)[110]=MakePurchaseOrderFromQuery;排序(&V)=SortResults;tail" },
        { "库存盘点", "生成盘点表(&M)[87]=CreateStocktakeTable;清空盘点表(&E)[87]=ClearStocktakeTable;实际数量(&N)=ShowCountedQuantityMenu;"
                      "盘盈盘亏(&K)=OpenDetailLedger;条码盘点(&T)=BarcodeStocktake;镜片盘点(&J)=LensStocktake;"
                      "显示设置(&X)=ShowResultColumnSettings;排序(&V)[57]=SortResults;打印(&P)[57]=PrintResult;退出(&C)[57]=CloseWindow" },
        { "库存查询", "价格方式(&J)=ChangeStockPriceBasis*;商品分布(&F)=ShowGoodsDistribution;明细帐(&D)=OpenDetailLedger;排序(&V)=SortResults;"
                      "生成退货单(&M)[90]=MakeReturnFromQuery*;生成调拨单(&A)[90]=MakeTransferFromQuery*;tail" },
        { "库存上限报警", "商品分布(&F)=ShowGoodsDistribution;生成调拨单(&D)[87]=MakeTransferFromQuery;排序(&V)=SortResults;tail" },
        { "库存下限报警", "生成进货单(&M)[87]=MakePurchaseFromQuery;生成调拨单(&D)[87]=MakeTransferFromQuery;商品分布(&F)=ShowGoodsDistribution;"
                          "排序(&V)=SortResults;tail" },
        { "全部仓库上下限设置", "每个仓库上下限(&M)[125]=SetStoreStockLimits;仓库合计上下限(&D)[125]=SetTotalStockLimits;"
                                "批量仓库合计上下限(&A)[135]=BatchTotalStockLimits;批量单个仓库上下限(&W)[135]=BatchStoreStockLimits;tail" },
        { "应收对帐,应付对帐", "明细帐(&M)=OpenDetailLedger;往来对帐(&D)=BuildAccountStatement;tail" },
        { "客户销售查询,仓库销售查询,供货商销售查询", "明细帐(&D)=OpenDetailLedger;排序(&V)=SortResults*;tail" },
        { "职员销售查询,验光师销售查询,配镜师销售查询,加工师销售查询,检验员销售查询",
          "明细帐(&D)=OpenDetailLedger;排序(&V)=SortResults*;图形表示(&L)=ShowResultChart;tail" },
        { "现金银行回款统计,销售流水帐查询,进货流水帐查询,调拨流水帐查询,单据帐户收款情况查询", "查看凭证(&L)=OpenRowDocument;tail" },
        { "销售成本查询", "毛利方式(&J)=ChangeProfitBasis;查看凭证(&L)=OpenRowDocument;明细帐(&D)=OpenDetailLedger;tail" },
        { "商品销售查询", "排序(&V)[57]=SortResults*;每月比较(&B)=OpenMonthlyComparison;单品分析(&F)=OpenSingleGoodsAnalysis*;"
                          "明细帐(&D)=OpenDetailLedger;生成进货单(&M)[87]=MakePurchaseFromQuery*;生成调拨单(&A)[87]=MakeTransferFromQuery*;"
                          "图形表示(&L)=ShowResultChart;显示设置(&X)=ShowResultColumnSettings;打印(&P)[57]=PrintResult;退出(&C)[57]=CloseWindow" },
        { "现金银行查询,费用支出查询,其它收入查询,固定资产查询",
          "每月比较(&B)=OpenMonthlyComparison;明细帐(&D)=OpenDetailLedger;查询(&Q)=FilterSubjectQuery;tail" },
        { "经营情况查询,资产负债表(树形表)查询", "每月比较(&B)=OpenMonthlyComparison;明细帐(&D)=OpenDetailLedger;tail" },
        { "应收应付查询", "往来限额(&E)[76]=SetCustomerLimits;往来期限(&T)[76]=SetCustomerTerms;排序(&V)[76]=SortResults;"
                          "往来对帐(&D)[76]=BuildAccountStatement;明细帐(&M)[76]=OpenDetailLedger;显示设置(&X)[76]=ShowResultColumnSettings;"
                          "打印(&P)[76]=PrintResult;退出(&C)[76]=CloseWindow" },
        { "资产负债表(平衡表)查询", "权益每月比较(&B)[110]=CompareEquityMonthly;tail" },
        { "客户回款统计", "回款详情(&X)=ShowPaymentReturnDetail;排序(&V)=SortResults;明细帐(&D)=OpenDetailLedger;tail" },
        { "职员回款统计", "回款详情(&X)=ShowPaymentReturnDetail;排序(&V)=SortResults;明细帐(&D)=OpenDetailLedger;图形表示(&L)=ShowResultChart;tail" },
        { "供货商收款统计", "排序(&V)=SortResults;明细帐(&D)=OpenDetailLedger;tail" },
        { "往来客商查询", "排序(&V)=SortResults;详细资料(&S)=OpenRowRecord;短信群发(&F)=SendBulkSms;积分清零(&E)=ResetCustomerPoints;"
                          "显示设置(&X)=ShowResultColumnSettings;打印(&P)=PrintResult;打印信封(&M)=PrintResultEnvelopes;退出(&C)=CloseWindow" },
        { "消费群查询", "排序(&V)=SortResults;详细资料(&S)=OpenRowRecord;短信群发(&F)=SendBulkSms;tail" },
    };
    return cases;
}

// One expected button: caption, handler and width, plus whether the by-class browsing leaves it
// out.
struct Expected {
    ActionBar::Button button;
    // Set only by a trailing '*' on the handler; such a button is skipped whenever the table test
    // runs a non-empty mode.
    bool dropped = false;
};

// Splits a bar string into its buttons in order; "tail" expands to the three closing buttons, each
// given width 77 explicitly.
QList<Expected> Parse(const char* text)
{
    QList<Expected> out;
    for (const QString& item : S(text).split(QLatin1Char(';'))) {
        if (item == QLatin1String("tail")) {
            out.append(Expected { { S("显示设置(&X)"), QStringLiteral("ShowResultColumnSettings"), 77 } });
            out.append(Expected { { S("打印(&P)"), QStringLiteral("PrintResult"), 77 } });
            out.append(Expected { { S("退出(&C)"), QStringLiteral("CloseWindow"), 77 } });
            continue;
        }
        Expected e;
        // Everything before the first '=' is caption plus optional width; everything after it is
        // the handler, with any '*' still on it until chopped below.
        QString caption = item.section(QLatin1Char('='), 0, 0);
        e.button.handler = item.section(QLatin1Char('='), 1);
        if (e.button.handler.endsWith(QLatin1Char('*'))) {
            e.dropped = true;
            e.button.handler.chop(1);
        }
        // A width is given only as a bracketed suffix; without one the width keeps Button's
        // default, which the panel test's sums count as 77.
        if (caption.endsWith(QLatin1Char(']'))) {
            // For "批量修改状态(&L)[100]", open is the index of '[', mid takes the size-open-2
            // characters between '[' and ']', giving "100", and the caption keeps everything
            // before '['.
            const qsizetype open = caption.lastIndexOf(QLatin1Char('['));
            e.button.width = caption.mid(open + 1, caption.size() - open - 2).toInt();
            caption = caption.left(open);
        }
        e.button.caption = caption;
        out.append(e);
    }
    return out;
}

class QueryActionBar : public ReportFixture {
protected:
    void SetUp() override
    {
        // ASSERT_NO_FATAL_FAILURE ends SetUp here if the base fixture failed, so nothing is
        // registered on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        // The enabled checks compare each button against ReportActions::Find, so the handlers must
        // be registered before any window builds its bar.
        RegisterReportHandlers();
        // Another test may have left the print window without its opener.
        m_print = FindWindowOpener(QStringLiteral("TFprintset"));
        // A do-nothing opener is added only when none exists, so print buttons come up enabled;
        // m_print stays empty to tell TearDown it was added here.
        if (!m_print)
            RegisterWindowOpener(QStringLiteral("TFprintset"), [](WindowFields&) { });
    }
    void TearDown() override
    {
        // Removes only the opener SetUp added; one that was already registered is left for other
        // tests.
        if (!m_print)
            RegisterWindowOpener(QStringLiteral("TFprintset"), {});
        ReportFixture::TearDown();
    }
    WindowOpener m_print;
    // Direct children only, so the count ignores tool buttons nested deeper inside Panel2.
    static QList<QToolButton*> Bar(TFquery& w) { return w.Panel2->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly); }
};

TEST(ActionBarTable, EveryReportInBothModes)
{
    int reports = 0;
    for (const BarCase& c : Cases()) {
        const QList<Expected> expected = Parse(c.buttons);
        for (const QString& report : S(c.reports).split(QLatin1Char(','))) {
            SCOPED_TRACE(report.toStdString());
            ++reports;
            // An empty mode is the ordinary browsing; "按类" is the by-class one, which drops the
            // starred buttons.
            for (const QString& mode : { QString(), S("按类") }) {
                // Placed with top 5 and left 40, each button must start where the one before it
                // ended: 商品销售查询 in ordinary mode gives 40, 97 (40+57) and 174 (97+77).
                const QList<ActionBar::Placed> bar = ActionBar::Layout(report, mode, 5, 40);
                int left = 40;
                int i = 0;
                for (const Expected& e : expected) {
                    // A dropped button takes no room because left is not advanced for it, so in
                    // by-class mode 商品销售查询's bar starts with 每月比较 at 40.
                    if (!mode.isEmpty() && e.dropped)
                        continue;
                    // ASSERT so a bar shorter than expected ends the test before bar[i] reads past
                    // its end.
                    ASSERT_LT(i, bar.size()) << mode.toStdString();
                    const ActionBar::Placed& p = bar[i++];
                    EXPECT_EQ(p.button.caption, e.button.caption);
                    EXPECT_EQ(p.button.handler, e.button.handler) << e.button.caption.toStdString();
                    EXPECT_EQ(p.button.width, e.button.width) << e.button.caption.toStdString();
                    EXPECT_EQ(p.left, left) << e.button.caption.toStdString();
                    EXPECT_EQ(p.top, 5);
                    left += e.button.width;
                }
                // Also catches buttons placed beyond the expected ones.
                EXPECT_EQ(i, bar.size()) << mode.toStdString();
            }
        }
    }
    // 108 is the number of comma-separated names over all rows of the table.
    EXPECT_EQ(reports, 108);
    // A name that matches no row exactly gets nothing, not even 退出.
    EXPECT_TRUE(ActionBar::ButtonsOf(S("商品销售查询 "), QString()).isEmpty());
    EXPECT_TRUE(ActionBar::ButtonsOf(S("没有的报表"), QString()).isEmpty());
    EXPECT_TRUE(ActionBar::ButtonsOf(QString(), QString()).isEmpty());
    // 库存查询 drops on any mode naming the by-class browsing, the others
    // only on "按类" itself.
    EXPECT_EQ(ActionBar::ButtonsOf(S("库存查询"), S("常用按类")).size(), 6);
    EXPECT_EQ(ActionBar::ButtonsOf(S("商品销售查询"), S("常用按类")).size(), 10);
}

TEST_F(QueryActionBar, ButtonsOnThePanel)
{
    // Captured gathers the message boxes shown during the test; the last check wants none.
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    // The panel builder made the bar: Top 5, Left 5.
    QList<QToolButton*> bar = Bar(w);
    ASSERT_EQ(bar.size(), 10);
    // Each button is 22 high; 排序 is 57 wide at (5,5), so 每月比较 starts at 62.
    EXPECT_EQ(bar[0]->geometry(), QRect(5, 5, 57, 22));
    EXPECT_EQ(bar[1]->geometry(), QRect(62, 5, 77, 22));
    EXPECT_EQ(bar[9]->text(), S("退出(&C)"));
    // QRect::right() is x+width-1, hence the +1; the sum is the left 5 plus all ten widths, 735 in
    // all.
    EXPECT_EQ(bar[9]->geometry().right() + 1, 5 + 57 + 77 + 77 + 77 + 87 + 87 + 77 + 77 + 57 + 57);
    for (QToolButton* b : bar) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_TRUE(b->isVisible());
        // Wired where a handler is registered, disabled where none is yet.
        EXPECT_EQ(b->isEnabled(), ReportActions::Find(b->property("handler").toString()) != nullptr);
    }
    // 排序 must resolve, so at least one button of this bar is wired.
    EXPECT_TRUE(bar[0]->isEnabled()) << "排序";
    // Printing waits for its print window too.
    const WindowOpener print = FindWindowOpener(QStringLiteral("TFprintset"));
    // An empty opener takes TFprintset away; the bar is then cleared and rebuilt so the buttons
    // read the new state.
    RegisterWindowOpener(QStringLiteral("TFprintset"), {});
    w.ClearActionBar();
    w.BuildActionBar(5, 5, QString());
    // Index 8 is 打印, which needs the print window; index 7 is 显示设置, which does not.
    EXPECT_FALSE(Bar(w)[8]->isEnabled()) << Bar(w)[8]->text().toStdString();
    EXPECT_TRUE(Bar(w)[7]->isEnabled()) << Bar(w)[7]->text().toStdString();
    // Puts the saved opener back so TearDown finds what SetUp left.
    RegisterWindowOpener(QStringLiteral("TFprintset"), print);
    // By class, after two browsing buttons of the caller's.
    w.ClearActionBar();
    // Left 155 leaves room for the two walking buttons of the by-class walk, 75 wide each from 5
    // (5+75+75).
    w.BuildActionBar(5, 155, S("按类"));
    bar = Bar(w);
    QStringList captions;
    for (QToolButton* b : bar)
        captions << b->text();
    // Six of ten: the four starred buttons of 商品销售查询 go in by-class mode.
    EXPECT_EQ(captions, (QStringList { S("每月比较(&B)"), S("明细帐(&D)"), S("图形表示(&L)"), S("显示设置(&X)"), S("打印(&P)"), S("退出(&C)") }));
    EXPECT_EQ(bar[0]->x(), 155);
    // 退出 keeps its table width of 57 here too.
    EXPECT_EQ(bar[5]->width(), 57);

    // A handler that is not registered leaves its button disabled.
    w.ReportName = S("库存盘点");
    // ClearActionBar before each BuildActionBar so the old buttons do not stay beside the new
    // ones.
    w.ClearActionBar();
    w.BuildActionBar(5, 5, QString());
    // Whichever way LensStocktake's registration stands, the button's enabled state must follow
    // it.
    for (QToolButton* b : Bar(w))
        if (b->text() == S("镜片盘点(&J)"))
            EXPECT_EQ(b->isEnabled(), ReportActions::Find(QStringLiteral("LensStocktake")) != nullptr);
    // 退出 closes the window.
    QToolButton* close = Bar(w).last();
    EXPECT_EQ(close->text(), S("退出(&C)"));
    // The click runs CloseWindow, which hides the window.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    // QList::value gives an empty entry when nothing was shown, so the failure message can be
    // built either way.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

TEST_F(QueryActionBar, UnknownReportGetsNoBar)
{
    Captured boxes;
    TFquery w;
    // The trailing space matches no table row, so show() places no buttons at all.
    w.ReportName = S("商品销售查询 ");
    w.show();
    EXPECT_TRUE(Bar(w).isEmpty());
    w.close();
}

TEST_F(QueryActionBar, RebuiltFromItsOwnClick)
{
    // A handler of the bar that runs the query (and so rebuilds the bar)
    // while its own button's click is still on the stack.
    Captured boxes;
    // Counts handler runs; five clicks must give exactly five, so each rebuilt bar wires its new
    // button once.
    int runs = 0;
    // Replaces the handler by name for this test only; the empty registration at the end takes it
    // away again.
    ReportActions::Register(QStringLiteral("OpenMonthlyComparison"), [&](TFquery& w, QWidget* sender) {
        ++runs;
        // Each SpeedButton1Click reruns the query and rebuilds the bar, twice over while the
        // clicked button's click is still running.
        w.SpeedButton1Click();
        w.SpeedButton1Click();
        // The button that was clicked is off the panel but alive.
        ASSERT_TRUE(sender);
        // The rebuild unparents and hides the old buttons; their deletion waits for the
        // deferred-delete events, so sender can still be read here.
        EXPECT_EQ(sender->parent(), nullptr);
        EXPECT_FALSE(sender->isVisible());
    });
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    for (int i = 0; i < 5; ++i) {
        QToolButton* monthly = nullptr;
        for (QToolButton* b : Bar(w))
            if (b->text() == S("每月比较(&B)"))
                monthly = b;
        ASSERT_TRUE(monthly);
        // The button is looked up afresh each round since the last round's buttons were replaced.
        QTest::mouseClick(monthly, Qt::LeftButton);
        // A further rebuild from outside any bar click.
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        // Old buttons are freed once the events run; one bar stays.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Bar(w).size(), 10);
    }
    EXPECT_EQ(runs, 5);
    // An empty function takes the test's handler away for later tests.
    ReportActions::Register(QStringLiteral("OpenMonthlyComparison"), {});
    w.close();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

TEST_F(QueryActionBar, ShotOfTheStockReport)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    // Runs the ordinary query first so the grid holds rows for the picture.
    w.SpeedButton1Click();
    w.resize(1000, 700);
    // Lets the resize and the layout settle before the grab.
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    EXPECT_TRUE(Drawn(image));
    // The bar sits whole inside the window at a clerk's width.
    const QList<QToolButton*> bar = Bar(w);
    // 库存查询 in ordinary mode shows all nine of its buttons, starred ones included.
    ASSERT_EQ(bar.size(), 9);
    // Maps the last button's top-right corner from Panel2 into window coordinates; at 1000 wide it
    // must not pass the right edge.
    EXPECT_LE(w.Panel2->mapTo(&w, bar.last()->geometry().topRight()).x(), 1000);
    SaveShot(image, QStringLiteral("query-stock-action-bar.png"));
    w.close();
}

} // namespace
