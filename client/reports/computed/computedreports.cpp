/*
 * Registers each computed report name with the branch function that runs it; several names share
 * one branch, which then serves every name mapped to it.
 */
#include "reports/computed/computedbranches.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/computedrun.h"
#include "reports/framework/reportactions.h"

void RegisterComputedReports()
{
    const QList<QPair<const char*, ComputedFamilyBranch>> branches {
        { "进销存变动表", &StockMoveReport },
        { "品牌进销存变动表", &BrandStockMoveReport },
        { "商品销售分布查询", &SalesDistributionReport },
        { "品牌销售分布查询", &SalesDistributionReport },
        { "商品库存分布查询", &StockDistributionReport },
        { "品牌库存分布查询", &StockDistributionReport },
        { "单据帐户收款情况查询", &ReceiptsReport },
        { "分店帐户收款情况查询", &ReceiptsReport },
        { "职员销售统计", &SalesStatisticsReport },
        { "客户销售统计", &SalesStatisticsReport },
        { "职员应收应付款统计", &EmployeeDueReport },
    };
    for (const auto& [name, branch] : branches)
        ReportActions::RegisterComputed(QString::fromUtf8(name), branch);
}
