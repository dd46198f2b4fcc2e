// The computed reports of the subject tree, the reconciliations,
// attendance, follow-up calls and days of cover, registered by name.
#include "reports/computed/drillbranches.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"

namespace {
QString S(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

void RegisterLedgerReports()
{
    ReportActions::RegisterComputed(S("经营情况查询"), OperatingResultsReport);
    ReportActions::RegisterComputed(S("资产负债表(树形表)查询"), BalanceTreeReport);
    ReportActions::RegisterComputed(S("资产负债表(平衡表)查询"), BalancedSheetReport);
    ReportActions::RegisterComputed(S("迟到早退查询"), LatenessReport);
    ReportActions::RegisterComputed(S("回访客户查询"), FollowUpReport);
    ReportActions::RegisterComputed(S("平均可销天数查询"), DaysOfCoverReport);
    ReportActions::RegisterComputed(S("应收对帐"), ReconcileReport);
    ReportActions::RegisterComputed(S("应付对帐"), ReconcileReport);
}
