/*
 * Maps a report's name and query mode to how its result is sorted. PlanOf gives the dialog to ask,
 * the name the chosen order is kept under and what runs afterwards. OrderClause turns the dialog's
 * two answers into an order by clause, and ColumnOrder gives the column renumbering some reports
 * need first. Reports are matched by their exact names. Three reports answer from fixed choices
 * that are mapped here to columns; for the others, answer 1 is used as the column text as it
 * stands.
 */
#include "reports/framework/resultsort.h"

#include "reports/framework/reportnames.h"

#include <QHash>

namespace ResultSort {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Exact, case-sensitive comparison; each name is converted on every call.
bool In(const QString& report, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (report == U(n))
            return true;
    return false;
}

// ReportName, or the custom definition's name while the custom tab's
// result shows.
QString ByMode(const QString& report, const QString& queryMode)
{
    return queryMode.contains(U("自定义")) ? ReportNames::CustomReportName(report) : report;
}

// The choices of the fixed-choice dialogs and their columns.
const QHash<QString, QString>& FixedChoices(const QString& report)
{
    static const QHash<QString, QString> history {
        { U("按单据录入顺序排序"), U("maincheck.id") },
        { U("按单据日期排序"), U("maincheck.rq") },
        { U("按单据编号排序"), U("maincheck.number") },
        { U("按订单编号排序"), U("maincheck.ddbh") },
    };
    static const QHash<QString, QString> traders {
        { U("按客商编号排序"), U("customer.number") },  { U("按客商全名排序"), U("customer.name") },
        { U("按客商类别排序"), U("customer.class") },   { U("按客户生日排序"), U("customer.birthday") },
        { U("按配镜日期排序"), U("customer.pjrq") },    { U("按消费金额排序"), U("customer.xfmoney") },
        { U("按消费积分排序"), U("customer.jf") },
    };
    static const QHash<QString, QString> prices {
        { U("按商品编号排序"), U("goods.number") }, { U("按商品全名排序"), U("goods.name") },
        { U("按零售价格排序"), U("lsprice") },      { U("按批发价格排序"), U("goods.price2") },
        { U("按最近进价排序"), U("goods.jhprice") },
    };
    static const QHash<QString, QString> none;
    if (report == U("经营历程查询"))
        return history;
    if (In(report, { "往来客商查询", "消费群查询" }))
        return traders;
    if (report == U("商品价格查询"))
        return prices;
    return none;
}

} // namespace

// The sort name defaults to ByMode and the run-after to RerunByMode; the branches below override
// these. 事务查询 and 客户备注记录查询 keep the report's own name in every mode, and 应收应付查询 always uses one
// fixed name.
std::optional<Plan> PlanOf(const QString& report, const QString& queryMode)
{
    const QString stem = ReportNames::Stem(report);
    Plan p;
    p.sortName = ByMode(report, queryMode);
    if (In(report, { "商品销售查询", "客户销售查询", "职员销售查询", "仓库销售查询", "品牌销售查询", "验光师销售查询", "配镜师销售查询",
                     "加工师销售查询", "检验员销售查询", "供货商销售查询" }))
        p.dialogMode = stem + U("排行");
    else if (report == U("事务查询")) {
        p.dialogMode = U("事务排序");
        p.sortName = report;
    } else if (In(report, { "库存查询", "库存盘点", "库存上限报警", "库存下限报警" }))
        p.dialogMode = report + U("排序");
    else if (report == U("客户备注记录查询")) {
        p.dialogMode = U("客户备注排序");
        p.sortName = report;
    } else if (report == U("平均可销天数查询")) {
        p.dialogMode = stem + U("排序");
        p.after = After::Computed;
    } else if (report == U("经营历程查询")) {
        p.dialogMode = U("单据排序");
        p.existingRowOnly = true;
    } else if (In(report, { "往来客商查询", "消费群查询" })) {
        p.dialogMode = U("往来客商排序");
        p.existingRowOnly = true;
    } else if (report == U("商品价格查询")) {
        p.dialogMode = U("物价管理排序");
        p.existingRowOnly = true;
    } else if (In(report, { "借进商品查询", "借出商品查询" }))
        p.dialogMode = stem + U("排序");
    else if (In(report, { "进货订单统计", "销售订单统计" })) {
        p.dialogMode = stem + U("排序");
        // Unlike ByMode, only this exact mode switches to the custom name.
        p.sortName = queryMode == U("自定义一般查询") ? ReportNames::CustomReportName(report) : report;
    } else if (report == U("职员销售统计")) {
        p.dialogMode = U("职员销售业绩排行");
        p.after = After::ForcedComputed;
    } else if (report == U("客户销售统计")) {
        p.dialogMode = U("客户销售统计");
        p.after = After::ForcedComputedBare;
    } else if (report == U("职员应收应付款统计")) {
        p.dialogMode = U("职员应收应付款排行");
        p.after = After::ForcedComputed;
    } else if (report == U("应收应付查询")) {
        p.dialogMode = U("应收应付排行");
        p.sortName = U("应收应付自定义查询");
    } else if (In(report, { "职员回款统计", "客户回款统计", "供货商收款统计" }))
        p.dialogMode = U("职员回款统计");
    else
        return std::nullopt;
    return p;
}

QString OrderClause(const QString& report, const QStringList& answers)
{
    const QString a1 = answers.value(0);
    const QString a2 = answers.value(1);
    // Answer 2 is ignored here; only answer 1 chooses the direction.
    if (In(report, { "职员回款统计", "客户回款统计", "供货商收款统计" }))
        return U("order by sfmoney") + (a1 == U("从大到小排行") ? U(" desc") : QString());
    const QHash<QString, QString>& fixed = FixedChoices(report);
    if (!fixed.isEmpty()) {
        const QString column = fixed.value(a1);
        if (column.isEmpty())
            return QString();
        // An unknown choice gives no clause. 经营历程查询 always sorts ascending; answer 2 there is read
        // by IncludesReversed instead.
        const bool desc = report != U("经营历程查询") && a2 == U("降序排列");
        return U("order by ") + column + (desc ? U(" desc") : QString());
    }
    if (a1.isEmpty())
        return QString();
    // The descending word differs by report. For the borrowing and order reports it stays empty,
    // so they never sort descending. For example, answers ("goods.name", "从大到小排序") give "order by
    // goods.name desc" for 平均可销天数查询 but no desc for 商品销售查询, whose word is 从大到小排行.
    QString descending;
    if (In(report, { "平均可销天数查询", "职员销售统计", "客户销售统计", "职员应收应付款统计" }))
        descending = U("从大到小排序");
    else if (!In(report, { "借进商品查询", "借出商品查询", "进货订单统计", "销售订单统计" }))
        descending = U("从大到小排行");
    return U("order by ") + a1 + (!descending.isEmpty() && a2 == descending ? U(" desc") : QString());
}

// Only the exact text "false" leaves them out; a missing second answer reads as empty and keeps
// them.
bool IncludesReversed(const QStringList& answers) { return answers.value(1) != QLatin1String("false"); }

// Answer 1 is compared with the column list the dialog returns; any other answer, or any other
// report, renumbers nothing.
QList<QPair<QString, int>> ColumnOrder(const QString& report, const QString& answer1)
{
    const QString goods = U("商品编号"), name = U("商品全名"), trader = U("客商全名");
    if (In(report, { "进货订单统计", "销售订单统计" })) {
        if (answer1 == QLatin1String("goods.name"))
            return { { goods, 1 }, { name, 2 }, { trader, 3 } };
        if (answer1 == QLatin1String("customer.name"))
            return { { goods, 2 }, { name, 3 }, { trader, 1 } };
    }
    if (In(report, { "借进商品查询", "借出商品查询" })) {
        if (answer1 == QLatin1String("goods.name,customer.name"))
            return { { name, 1 }, { trader, 2 } };
        if (answer1 == QLatin1String("customer.name,goods.name"))
            return { { name, 2 }, { trader, 1 } };
    }
    return {};
}

} // namespace ResultSort
