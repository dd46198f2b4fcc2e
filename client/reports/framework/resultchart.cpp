/*
 * Holds the chart settings of the reports that have a chart and the function that shows one.
 * SpecOf reads a table built once on first use. Run calls the runner installed through SetRunner,
 * or ShowChart when none is set. HighlightColumns is separate arithmetic for the selected span of
 * the current row.
 */
#include "reports/framework/resultchart.h"

#include "reports/framework/Uchart.h"

#include <QHash>

namespace ResultChart {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

Runner& Current()
{
    static Runner runner;
    return runner;
}

} // namespace

std::optional<Spec> SpecOf(const QString& report)
{
    static const QHash<QString, Spec> specs = [] {
        QHash<QString, Spec> h;
        h.insert(U("客户职业统计"), { U("business"), U("number"), U("客户职业统计图"), U("人数") });
        h.insert(U("客户来店原因统计"), { U("whycome"), U("number"), U("客户来店原因统计图"), U("人数") });
        // The five staff roles share one shape: name plotted against xssl, with the role's name
        // prefixed to both the report and the chart title.
        for (const char* who : { "职员", "验光师", "配镜师", "加工师", "检验员" })
            h.insert(U(who) + U("销售查询"), { U("name"), U("xssl"), U(who) + U("销售数量统计图"), U("销售数量") });
        h.insert(U("职员回款统计"), { U("name"), U("sfmoney"), U("职员回款统计图"), U("回款总数") });
        h.insert(U("职员验光次数查询"), { U("name"), U("ygcs"), U("职员验光次数统计图"), U("验光次数") });
        h.insert(U("职员制镜数量查询"), { U("name"), U("zjsl"), U("职员制镜数量统计图"), U("制镜数量") });
        h.insert(U("商品销售查询"), { U("class"), U("xsje"), U("商品销售情况比较"), U("销售额") });
        return h;
    }();
    const auto it = specs.constFind(report);
    if (it == specs.constEnd())
        return std::nullopt;
    return *it;
}

// std::exchange installs the new runner and returns the old one, so a test can put it back
// afterwards.
Runner SetRunner(Runner runner) { return std::exchange(Current(), std::move(runner)); }

void Run(const ChartRequest& request, QWidget* parent)
{
    // An empty std::function tests false, which is how setting an empty runner brings back
    // ShowChart.
    if (Current())
        Current()(request, parent);
    else
        ShowChart(request, parent);
}

std::pair<int, int> HighlightColumns(int leftVisible, int fullyVisible, int colCount)
{
    // For example, leftVisible 3, fullyVisible 4 and colCount 10 give (3, 6), while fullyVisible 9
    // gives (3, 9); the end is clamped to the last column and never falls below leftVisible.
    const int last = fullyVisible == colCount - 1 ? colCount - 1 : leftVisible + fullyVisible - 1;
    return { leftVisible, qMax(leftVisible, qMin(last, colCount - 1)) };
}

} // namespace ResultChart
