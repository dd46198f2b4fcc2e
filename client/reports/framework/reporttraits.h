#pragma once
// What sets a report apart in the report window, read from one table keyed
// by the report's name (reporttraits.cpp) instead of comparisons of the name
// where the window does it. A report the table does not name has none of
// these traits. Traits the seed definitions carry (conditions, columns,
// sorting) stay there; ReportNames holds the families named by rule.
#include <QString>
#include <QStringList>

struct ReportTraits {
    // Opened on one customer: ReportParam is "number|^|name|^|mobile", the
    // customer.number condition is the edit "khbh" and its pick fills the
    // customer's name beside it.
    bool oneCustomer = false;
    // Printing the result asks the right "客商打印权限".
    bool customerPrintRight = false;
    // The columns 应收款 and 应付款 follow the rights "应收查询权限" and
    // "应付查询权限".
    bool receivablesRights = false;
    // The right "只能查询单个客户的配镜记录" holds the report to one customer:
    // a run needs a condition on customer.number (or, with
    // singleCustomerByName, on customer.name) singling one out, and is
    // otherwise refused with singleCustomerRefusal.
    bool singleCustomerRight = false;
    bool singleCustomerByName = false;
    const char* singleCustomerRefusal = nullptr;
    // A row opens its record in the editor to change it (otherwise to view).
    bool rowRecordChanges = false;
    // Stock valued at the price mode the clerk chose: unless it is "成本均价"
    // the result is repriced after each run.
    bool repricedByPriceMode = false;
    // Reversed documents are left out unless the sort dialog asks for them.
    bool reversedOnRequest = false;
    // The right "一次只能查询一个客商的应收应付" holds a run to one trader.
    bool oneTraderRight = false;
    // Rows are brands: a row's drill-down matches goods.pm, not a goods id.
    bool byBrand = false;
    // Rows are affairs: the customer is in the second column, and a bulk
    // SMS carries each row's "提醒内容".
    bool affairRows = false;
    // Rows are customer notes: opening one asks "客户备注修改权限" and hands
    // the editor the customer's name.
    bool customerNoteRows = false;
    // Rows are documents: a bulk SMS goes to each document's customer.
    bool documentRows = false;
    // Rows are customers: a row drills by customer.id, and the category
    // tree is the customers' (customer.class), not the goods'.
    bool byCustomerClass = false;
    // The column a row's key matches when the row drills into its details.
    const char* rowKeyColumn = nullptr;
    // The ticked condition "不显示库存为零的商品" leaves out goods without stock.
    bool zeroStockOption = false;
    // Goods past a stock limit in the chosen store: the store condition
    // goes into the statement's finish.
    bool stockAlarm = false;
    // The day's rows read are summed by month before they are shown.
    bool summedByMonth = false;
    // The lines of sales or purchase documents, each document's lines
    // together; salesBook marks the sales one.
    bool goodsBook = false;
    bool salesBook = false;
    // The lines of transfers: store ids shown as store names, a document's
    // own columns on its first line only.
    bool transferBook = false;
    // A caption the quick-find box prefers besides 商品全名 and 全名.
    const char* findCaption = nullptr;
    // The definition of its custom conditions, the panel it opens on (in
    // "自定义一般查询"); with customPanelOnParam only when opened with a
    // ReportParam, otherwise on its own conditions in "常用一般查询".
    const char* customPanel = nullptr;
    bool customPanelOnParam = false;
    // Opened with a ReportParam of these conditions separated by ':', each
    // filling the edit after its caption.
    QList<const char*> paramCaptions;
    // The condition on spelling matches the text in either case.
    bool spellingEitherCase = false;
    // Leaves out the document templates (the unaudited "…模板" types).
    bool withoutTemplates = false;
    // Lists only the operator's own messages, sent or addressed to them.
    bool ownMessagesOnly = false;
    // Columns the result grid computes for the report itself:
    // 进销差价, the retail price less the purchase price;
    bool priceSpreadColumn = false;
    // 提成, the commission on the sales over the target at the rate;
    bool commissionColumn = false;
    // 积分变化, the customer's own change or the introducer's;
    bool pointsColumn = false;
    // 收付金额, negative on a 销售退货单;
    bool paymentColumn = false;
    // 使用天数, the days from the 配镜 date to the business date;
    bool daysUsedColumn = false;
    // 出库数量 and 入库数量, the batch's moves out of and into the row's store;
    bool batchMoveColumns = false;
    // 成交金额 and 实收金额, negative on a 销售退货单;
    bool returnAmountsNegated = false;
    // 超期天数, the days from the due date to the business date.
    bool overdueDaysColumn = false;
    // A count over no records comes back as one row without a key: such a
    // result lists nothing.
    bool keylessRowIsEmpty = false;
    // A result whose first row is all blank is listed all the same.
    bool blankRowsListed = false;
    // Rows are employees' attendance: the count columns come from the
    // sign-in records, and a row drills into 职员签到明细查询.
    bool attendance = false;
    // Rows are stock, no document's lines: a category's sums need no group
    // part.
    bool stockRows = false;
    // A trader's account lines of receivables or payables, shown only
    // with the right "应收查询权限" or "应付查询权限".
    bool receivableLines = false;
    bool payableLines = false;
};

namespace ReportTraitTable {

// The traits of the report (all false for a report the table leaves out).
const ReportTraits& Of(const QString& report);
// Every report the table names, in its order.
QStringList Reports();

} // namespace ReportTraitTable
