/*
 * Decides which action buttons a report window shows, and where they go. A static table groups
 * report names that share one list of button specs; each spec holds a caption, the name of a
 * handler, a width, and whether by-class mode hides it. Index builds a name-to-row hash once.
 * ButtonsOf filters a row's specs for the mode, and Layout places the filtered buttons left to
 * right on one line. A report name that is not in the table gets no buttons.
 */
#include "reports/framework/actionbar.h"

#include <QHash>
#include <QStringList>

namespace ActionBar {
namespace {

// handler is kept as text and copied into each Button. width defaults to 77 pixels of bar space. A
// notByClass button is dropped whenever ButtonsOf decides the mode is by-class.
struct Spec {
    const char* caption;
    const char* handler;
    int width = 77;
    bool notByClass = false;
};

// Every report in reports shares the same buttons, in the order they are listed.
struct Row {
    QStringList reports;
    QList<Spec> buttons;
};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Turns UTF-8 literals into the QStrings that the index is keyed on.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << U(n);
    return list;
}

// 显示设置, 打印, 退出, each `width` wide unless given.
QList<Spec> Tail(int settings = 77, int print = 77, int close = 77)
{
    // The three closing buttons shared by most rows; each width can be set on its own, as in
    // Tail(77, 57, 57), which narrows print and close.
    return { { "显示设置(&X)", "ShowResultColumnSettings", settings }, { "打印(&P)", "PrintResult", print },
             { "退出(&C)", "CloseWindow", close } };
}

// a is taken by value, so the left list is copied and the right one appended, which lets brace
// lists be joined with Tail() inside the table.
QList<Spec> operator+(QList<Spec> a, const QList<Spec>& b)
{
    a += b;
    return a;
}

// Every button of the list made `width` wide.
QList<Spec> AllWide(QList<Spec> buttons, int width)
{
    // Also overrides the widths of any Tail buttons already appended, so a row built this way has
    // one width throughout.
    for (Spec& s : buttons)
        s.width = width;
    return buttons;
}

// Built once, on first use. Several rows spell out their closing buttons instead of using Tail:
// the stock-take row puts "排序(&V)" before print at 57 pixels, the envelope rows add a
// print-envelope button, and the stock reports end with print and close alone.
const QList<Row>& Rows()
{
    static const QList<Row> rows {
        { Names({ "消息记录查询" }),
          QList<Spec> { { "消息内容(&S)", "OpenRowRecord" }, { "回复(&H)", "ReplyMessage" }, { "删除消息(&D)", "DeleteMessage" },
                        { "清空消息(&E)", "ClearMessages" } } + Tail() },
        { Names({ "事务查询" }),
          QList<Spec> { { "短信群发(&F)", "SendBulkSms" }, { "添加(&I)", "AddAffair" }, { "修改(&E)", "ModifyAffair" },
                        { "删除(&D)", "DeleteAffair" }, { "排序(&V)", "SortResults" }, { "客户资料(&K)", "OpenRowRecord" } } + Tail() },
        { Names({ "客户备注记录查询" }),
          QList<Spec> { { "详细资料(&S)", "OpenRowRecord" }, { "删除记录(&D)", "DeleteCustomerNote" }, { "排序(&V)", "SortResults" } } + Tail() },
        { Names({ "镜架库存查询", "镜片库存查询", "隐形眼镜库存查询", "镜片销售查询", "隐形眼镜销售查询", "镜片进货查询", "隐形眼镜进货查询",
                  "职员提成查询", "销售月报查询", "镜片销售订单统计", "镜片进货订单统计" }),
          { { "打印(&P)", "PrintResult" }, { "退出(&C)", "CloseWindow" } } },
        { Names({ "配镜记录查询", "积分变化查询", "加工检测记录查询", "商品批号跟踪查询" }),
          QList<Spec> { { "查看单据(&S)", "OpenRowDocument" } } + Tail() },
        { Names({ "加工查询", "配送查询", "取镜查询" }),
          QList<Spec> { { "查看单据(&D)", "OpenRowDocument" }, { "修改状态(&T)", "SevEruduziState" },
                        { "批量修改状态(&L)", "SevEruduziStateForAll", 100 }, { "短信群发(&F)", "SendBulkSms" } } + Tail() },
        { Names({ "短信收发记录查询" }),
          QList<Spec> { { "详细资料(&S)", "OpenRowRecord" }, { "客户资料(&K)", "OpenSmsCustomer" }, { "短信回复(&H)", "ReplySms" },
                        { "短信群发(&F)", "SendBulkSms" }, { "删除记录(&D)", "DeleteSmsRecord" }, { "清空记录(&E)", "ClearSmsRecords" } } + Tail() },
        { Names({ "储值卡充值消费记录查询" }), Tail() },
        { Names({ "应收单据查询" }),
          QList<Spec> { { "查看单据(&A)", "OpenRowDocument" }, { "明细帐(&M)", "OpenDetailLedger" },
                        { "修改应收期限(&E)", "SetReceivableDueDate", 99 }, { "标记为已收款(&B)", "MarkReceivableReceived", 99 },
                        { "生成收款单(&D)", "MakeReceiptFromDocument", 99 } } + Tail() },
        { Names({ "应付单据查询" }),
          QList<Spec> { { "查看单据(&A)", "OpenRowDocument" }, { "明细帐(&M)", "OpenDetailLedger" },
                        { "修改应付期限(&E)", "SetPayableDueDate", 99 }, { "标记为已付款(&B)", "MarkPayablePaid", 99 },
                        { "生成付款单(&D)", "MakePaymentFromDocument", 99 } } + Tail() },
        { Names({ "同价调拨查询", "变价调拨查询", "报损查询", "报溢查询", "赠送查询", "获赠查询", "商品调价查询", "进销存变动表",
                  "拆装/生产查询", "客户介绍人数查询", "品牌进销存变动表", "品牌库存查询" }),
          QList<Spec> { { "明细帐(&D)", "OpenDetailLedger" } } + Tail() },
        { Names({ "职员验光次数查询", "职员制镜数量查询" }),
          QList<Spec> { { "明细帐(&D)", "OpenDetailLedger" }, { "图形表示(&L)", "ShowResultChart" } } + Tail() },
        { Names({ "回访客户查询" }),
          { { "详细资料(&D)", "OpenRowRecord" }, { "短信群发(&F)", "SendBulkSms" }, { "显示设置(&X)", "ShowResultColumnSettings" },
            { "打印(&P)", "PrintResult" }, { "打印信封(&M)", "PrintResultEnvelopes" }, { "退出(&C)", "CloseWindow" } } },
        { Names({ "迟到早退查询" }), QList<Spec> { { "签到明细(&D)", "OpenDetailLedger" } } + Tail() },
        { Names({ "职员工资查询" }), QList<Spec> { { "工资详情(&D)", "OpenRowRecord" } } + Tail() },
        { Names({ "部门工资查询", "销售日报查询" }), Tail() },
        { Names({ "平均可销天数查询" }), QList<Spec> { { "排序(&V)", "SortResults" } } + Tail() },
        { Names({ "客户职业统计", "客户来店原因统计" }), QList<Spec> { { "图形表示(&T)", "ShowResultChart" } } + Tail() },
        { Names({ "借进查询", "借进还出查询", "借进转进货查询", "借出查询", "借出还回查询", "借转销售查询" }), Tail() },
        { Names({ "成本异常报警" }), QList<Spec> { { "生成商品调价单(&S)", "MakePriceAdjustFromQuery", 120 } } + Tail() },
        { Names({ "进货查询" }),
          QList<Spec> { { "明细帐(&D)", "OpenDetailLedger" }, { "进货渠道(&F)", "ShowPurchaseChannels" } } + Tail() },
        { Names({ "商品价格查询" }),
          QList<Spec> { { "排序(&V)", "SortResults" }, { "修改价格(&E)", "EditGoodsPrices" }, { "统一价格(&A)", "SetGoodsPrices" },
                        { "统一打折(&D)", "ScaleGoodsPrices" }, { "修改会员折扣(&Z)", "EditMemberDiscounts", 100 },
                        { "统一会员折扣(&K)", "SetMemberDiscounts", 100 } } + Tail() },
        { Names({ "经营历程查询" }),
          AllWide(QList<Spec> { { "查看凭证(&L)", "OpenRowDocument" }, { "红字反冲(&F)", "ReverseDocument" },
                                { "修改单据(&E)", "EditDocumentHeader" }, { "生成模板(&M)", "MakeTemplateFromDocument" },
                                { "排序(&V)", "SortResults" } } + Tail(), 76) },
        { Names({ "业务草稿查询" }),
          AllWide(QList<Spec> { { "修改(&E)", "ModifyRowDocument" }, { "删除(&D)", "DeleteDraft" }, { "全部审核(&A)", "ApproveAllDrafts" } }
                      + Tail(), 76) },
        { Names({ "借进商品查询", "借出商品查询" }),
          QList<Spec> { { "排序(&V)", "SortResults" }, { "明细帐(&D)", "OpenDetailLedger" } } + Tail() },
        { Names({ "销售订单统计" }),
          QList<Spec> { { "生成销售订单(&M)", "MakeSalesOrderFromQuery", 110 }, { "排序(&V)", "SortResults" } } + Tail() },
        { Names({ "进货订单统计" }),
          QList<Spec> { { "生成进货订单(&M)", "MakePurchaseOrderFromQuery", 110 }, { "排序(&V)", "SortResults" } } + Tail() },
        { Names({ "库存盘点" }),
          QList<Spec> { { "生成盘点表(&M)", "CreateStocktakeTable", 87 }, { "清空盘点表(&E)", "ClearStocktakeTable", 87 },
                        { "实际数量(&N)", "ShowCountedQuantityMenu" }, { "盘盈盘亏(&K)", "OpenDetailLedger" },
                        { "条码盘点(&T)", "BarcodeStocktake" }, { "镜片盘点(&J)", "LensStocktake" },
                        { "显示设置(&X)", "ShowResultColumnSettings" }, { "排序(&V)", "SortResults", 57 },
                        { "打印(&P)", "PrintResult", 57 }, { "退出(&C)", "CloseWindow", 57 } } },
        { Names({ "库存查询" }),
          QList<Spec> { { "价格方式(&J)", "ChangeStockPriceBasis", 77, true }, { "商品分布(&F)", "ShowGoodsDistribution" },
                        { "明细帐(&D)", "OpenDetailLedger" }, { "排序(&V)", "SortResults" },
                        { "生成退货单(&M)", "MakeReturnFromQuery", 90, true }, { "生成调拨单(&A)", "MakeTransferFromQuery", 90, true } }
              + Tail() },
        { Names({ "库存上限报警" }),
          QList<Spec> { { "商品分布(&F)", "ShowGoodsDistribution" }, { "生成调拨单(&D)", "MakeTransferFromQuery", 87 },
                        { "排序(&V)", "SortResults" } } + Tail() },
        { Names({ "库存下限报警" }),
          QList<Spec> { { "生成进货单(&M)", "MakePurchaseFromQuery", 87 }, { "生成调拨单(&D)", "MakeTransferFromQuery", 87 },
                        { "商品分布(&F)", "ShowGoodsDistribution" }, { "排序(&V)", "SortResults" } } + Tail() },
        { Names({ "全部仓库上下限设置" }),
          QList<Spec> { { "每个仓库上下限(&M)", "SetStoreStockLimits", 125 }, { "仓库合计上下限(&D)", "SetTotalStockLimits", 125 },
                        { "批量仓库合计上下限(&A)", "BatchTotalStockLimits", 135 },
                        { "批量单个仓库上下限(&W)", "BatchStoreStockLimits", 135 } } + Tail() },
        { Names({ "职员销售统计", "职员应收应付款统计", "客户销售统计" }), QList<Spec> { { "排序(&V)", "SortResults" } } + Tail() },
        { Names({ "应收对帐", "应付对帐" }),
          QList<Spec> { { "明细帐(&M)", "OpenDetailLedger" }, { "往来对帐(&D)", "BuildAccountStatement" } } + Tail() },
        { Names({ "客户销售查询", "仓库销售查询", "供货商销售查询" }),
          QList<Spec> { { "明细帐(&D)", "OpenDetailLedger" }, { "排序(&V)", "SortResults", 77, true } } + Tail() },
        { Names({ "职员销售查询", "验光师销售查询", "配镜师销售查询", "加工师销售查询", "检验员销售查询" }),
          QList<Spec> { { "明细帐(&D)", "OpenDetailLedger" }, { "排序(&V)", "SortResults", 77, true },
                        { "图形表示(&L)", "ShowResultChart" } } + Tail() },
        { Names({ "现金银行回款统计", "销售流水帐查询", "进货流水帐查询", "调拨流水帐查询", "单据帐户收款情况查询" }),
          QList<Spec> { { "查看凭证(&L)", "OpenRowDocument" } } + Tail() },
        { Names({ "销售成本查询" }),
          QList<Spec> { { "毛利方式(&J)", "ChangeProfitBasis" }, { "查看凭证(&L)", "OpenRowDocument" }, { "明细帐(&D)", "OpenDetailLedger" } }
              + Tail() },
        { Names({ "商品销售查询" }),
          QList<Spec> { { "排序(&V)", "SortResults", 57, true }, { "每月比较(&B)", "OpenMonthlyComparison" },
                        { "单品分析(&F)", "OpenSingleGoodsAnalysis", 77, true }, { "明细帐(&D)", "OpenDetailLedger" },
                        { "生成进货单(&M)", "MakePurchaseFromQuery", 87, true }, { "生成调拨单(&A)", "MakeTransferFromQuery", 87, true },
                        { "图形表示(&L)", "ShowResultChart" } } + Tail(77, 57, 57) },
        { Names({ "品牌销售查询", "屈光度销售查询", "散光度销售查询" }), QList<Spec> { { "排序(&V)", "SortResults" } } + Tail() },
        { Names({ "现金银行查询", "费用支出查询", "其它收入查询", "固定资产查询" }),
          QList<Spec> { { "每月比较(&B)", "OpenMonthlyComparison" }, { "明细帐(&D)", "OpenDetailLedger" },
                        { "查询(&Q)", "FilterSubjectQuery" } } + Tail() },
        { Names({ "经营情况查询", "资产负债表(树形表)查询" }),
          QList<Spec> { { "每月比较(&B)", "OpenMonthlyComparison" }, { "明细帐(&D)", "OpenDetailLedger" } } + Tail() },
        { Names({ "应收应付查询" }),
          AllWide(QList<Spec> { { "往来限额(&E)", "SetCustomerLimits" }, { "往来期限(&T)", "SetCustomerTerms" },
                                { "排序(&V)", "SortResults" }, { "往来对帐(&D)", "BuildAccountStatement" },
                                { "明细帐(&M)", "OpenDetailLedger" } } + Tail(), 76) },
        { Names({ "商品销售分布查询", "商品库存分布查询", "分店帐户收款情况查询", "品牌销售分布查询", "品牌库存分布查询" }), Tail() },
        { Names({ "资产负债表(平衡表)查询" }), QList<Spec> { { "权益每月比较(&B)", "CompareEquityMonthly", 110 } } + Tail() },
        { Names({ "客户回款统计" }),
          QList<Spec> { { "回款详情(&X)", "ShowPaymentReturnDetail" }, { "排序(&V)", "SortResults" }, { "明细帐(&D)", "OpenDetailLedger" } }
              + Tail() },
        { Names({ "职员回款统计" }),
          QList<Spec> { { "回款详情(&X)", "ShowPaymentReturnDetail" }, { "排序(&V)", "SortResults" }, { "明细帐(&D)", "OpenDetailLedger" },
                        { "图形表示(&L)", "ShowResultChart" } } + Tail() },
        { Names({ "供货商收款统计" }), QList<Spec> { { "排序(&V)", "SortResults" }, { "明细帐(&D)", "OpenDetailLedger" } } + Tail() },
        { Names({ "往来客商查询" }),
          { { "排序(&V)", "SortResults" }, { "详细资料(&S)", "OpenRowRecord" }, { "短信群发(&F)", "SendBulkSms" },
            { "积分清零(&E)", "ResetCustomerPoints" }, { "显示设置(&X)", "ShowResultColumnSettings" }, { "打印(&P)", "PrintResult" },
            { "打印信封(&M)", "PrintResultEnvelopes" }, { "退出(&C)", "CloseWindow" } } },
        { Names({ "消费群查询" }),
          QList<Spec> { { "排序(&V)", "SortResults" }, { "详细资料(&S)", "OpenRowRecord" }, { "短信群发(&F)", "SendBulkSms" } } + Tail() },
    };
    return rows;
}

// Report name -> its row.
const QHash<QString, const Row*>& Index()
{
    // Stores pointers into the static list, which stays valid and unchanged for the life of the
    // program. A name listed under two rows would keep the later row, because insert overwrites.
    static const QHash<QString, const Row*> index = [] {
        QHash<QString, const Row*> h;
        for (const Row& r : Rows())
            for (const QString& name : r.reports)
                h.insert(name, &r);
        return h;
    }();
    return index;
}

} // namespace

QList<Button> ButtonsOf(const QString& report, const QString& mode)
{
    QList<Button> buttons;
    // value() gives a null pointer for an unknown report, which yields an empty button list.
    const Row* row = Index().value(report);
    if (!row)
        return buttons;
    // 库存查询 drops its buttons whenever the mode mentions the by-class
    // browsing; the others on the exact mode.
    const bool byClass = report == U("库存查询") ? mode.contains(kByClass) : mode == kByClass;
    // Buttons keep their table order; skipped ones leave no gap, because Layout only adds up the
    // widths of the buttons it is given.
    for (const Spec& s : row->buttons) {
        if (byClass && s.notByClass)
            continue;
        buttons.append({ U(s.caption), U(s.handler), s.width });
    }
    return buttons;
}

// Each button is placed at the sum of the widths before it. Three buttons 77 wide starting at left
// 10 land at x 10, 87 and 164, all at the same top.
QList<Placed> Layout(const QString& report, const QString& mode, int top, int left)
{
    QList<Placed> placed;
    int x = left;
    for (const Button& b : ButtonsOf(report, mode)) {
        placed.append({ b, x, top });
        x += b.width;
    }
    return placed;
}

} // namespace ActionBar
