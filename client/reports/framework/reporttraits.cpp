/*
 * Maps a report's name to its ReportTraits through one static table of rows. On first use the
 * table is copied into a hash keyed by the UTF-8-decoded name. Of answers the row's traits, or a
 * shared default ReportTraits whose flags are all false and whose pointers are null. Reports lists
 * the names in the table's order. Both read the same function-local list, so the lookup and the
 * listing come from one source.
 */
#include "reports/framework/reporttraits.h"

#include <QHash>
#include <QList>

namespace {

// A table row holds the report's name as UTF-8 bytes and its traits given by designated
// initializers. Any field a row leaves out keeps its default from ReportTraits.
struct Row {
    const char* report;
    ReportTraits traits;
};

// One row per report with something special, naming only the traits it has.
const QList<Row>& Rows()
{
    // The list is built once, on the first call, and kept for the program's life; returning a
    // reference spares a copy on each lookup. Its order matters only to Reports. A name listed
    // twice would be inserted into the hash twice, and QHash::insert keeps the later row.
    static const QList<Row> rows = {
        { "配镜记录查询",
          { .oneCustomer = true,
            .singleCustomerRight = true,
            .singleCustomerRefusal = "对不起，您只能查询单个客户的配镜记录。",
            .paymentColumn = true } },
        { "积分变化查询", { .oneCustomer = true, .pointsColumn = true } },
        { "短信收发记录查询", { .oneCustomer = true } },
        { "客户销售查询",
          { .singleCustomerRight = true,
            .singleCustomerByName = true,
            .singleCustomerRefusal = "对不起，您只能查询单个客户的消费情况。",
            .byCustomerClass = true } },
        { "往来客商查询", { .customerPrintRight = true,
                             .rowRecordChanges = true,
                             .findCaption = "手机",
                             .customPanel = "往来客商自定义查询",
                             .customPanelOnParam = true,
                             .spellingEitherCase = true } },
        { "回访客户查询", { .customerPrintRight = true, .rowRecordChanges = true, .daysUsedColumn = true } },
        { "消费群查询", { .customerPrintRight = true, .rowRecordChanges = true } },
        { "事务查询", { .rowRecordChanges = true, .affairRows = true } },
        { "客户备注记录查询", { .rowRecordChanges = true, .customerNoteRows = true } },
        { "应收应付查询", { .receivablesRights = true, .oneTraderRight = true, .findCaption = "客商全名", .customPanel = "应收应付自定义查询" } },
        { "应收对帐", { .receivablesRights = true } },
        { "应付对帐", { .receivablesRights = true } },
        { "库存查询", { .repricedByPriceMode = true, .zeroStockOption = true, .stockRows = true } },
        { "经营历程查询", { .reversedOnRequest = true } },
        { "品牌库存查询", { .byBrand = true, .zeroStockOption = true } },
        { "品牌进销存变动表", { .byBrand = true } },
        { "加工查询", { .documentRows = true } },
        { "配送查询", { .documentRows = true } },
        { "取镜查询", { .documentRows = true } },
        { "销售流水帐查询", { .goodsBook = true, .salesBook = true } },
        { "进货流水帐查询", { .goodsBook = true } },
        { "调拨流水帐查询", { .transferBook = true } },
        { "客户介绍人数查询", { .rowKeyColumn = "customer.id", .paramCaptions = { "介绍人编号", "介绍人姓名" } } },
        { "职员提成查询", { .paramCaptions = { "职员姓名", "起始日期", "终止日期" }, .commissionColumn = true } },
        { "职员验光次数查询", { .paramCaptions = { "职员姓名", "起始日期", "终止日期" }, .keylessRowIsEmpty = true } },
        { "职员制镜数量查询", { .paramCaptions = { "职员姓名", "起始日期", "终止日期" }, .keylessRowIsEmpty = true } },
        { "业务草稿查询", { .withoutTemplates = true } },
        { "消息记录查询", { .ownMessagesOnly = true } },
        { "商品价格查询", { .priceSpreadColumn = true } },
        { "商品批号跟踪查询", { .batchMoveColumns = true } },
        { "销售成本查询", { .rowKeyColumn = "maincheck.id", .returnAmountsNegated = true } },
        { "迟到早退查询", { .attendance = true } },
        { "应收明细查询", { .receivableLines = true } },
        { "应收单据查询", { .overdueDaysColumn = true } },
        { "应付单据查询", { .overdueDaysColumn = true } },
        { "赠送查询", { .blankRowsListed = true } },
        { "仓库销售查询", { .rowKeyColumn = "store.id" } },
        { "库存盘点", { .zeroStockOption = true } },
        { "库存上限报警", { .stockAlarm = true } },
        { "库存下限报警", { .stockAlarm = true } },
        { "销售月报查询", { .summedByMonth = true } },
        { "应付明细查询", { .payableLines = true } },
    };
    return rows;
}

} // namespace

namespace ReportTraitTable {

// Matches the name exactly and case-sensitively, so a report spelled any other way gets the empty
// traits.
const ReportTraits& Of(const QString& report)
{
    // A static local is initialized once even when threads race to the first call, so the hash is
    // filled on the first lookup only.
    static const QHash<QString, ReportTraits> byName = [] {
        QHash<QString, ReportTraits> out;
        for (const Row& row : Rows())
            out.insert(QString::fromUtf8(row.report), row.traits);
        return out;
    }();
    // Every unlisted report shares this fallback, and returning a reference to a static keeps the
    // result valid after the call.
    static const ReportTraits none;
    const auto it = byName.constFind(report);
    return it == byName.constEnd() ? none : it.value();
}

// Decodes each name anew on every call, so each caller gets its own list in table order.
QStringList Reports()
{
    QStringList out;
    for (const Row& row : Rows())
        out << QString::fromUtf8(row.report);
    return out;
}

} // namespace ReportTraitTable
