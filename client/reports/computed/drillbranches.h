#pragma once
#include <QString>

class TFquery;

// Computed reports of the subject tree, attendance, follow-up calls and
// days of cover; mode is "一般查询".
void OperatingResultsReport(TFquery& w, const QString& mode); // 经营情况查询
void BalanceTreeReport(TFquery& w, const QString& mode);      // 资产负债表(树形表)查询
void BalancedSheetReport(TFquery& w, const QString& mode);    // 资产负债表(平衡表)查询

void LatenessReport(TFquery& w, const QString& mode);         // 迟到早退查询
void FollowUpReport(TFquery& w, const QString& mode);         // 回访客户查询
void DaysOfCoverReport(TFquery& w, const QString& mode);      // 平均可销天数查询
void ReconcileReport(TFquery& w, const QString& mode);        // 应收对帐, 应付对帐

// Registers the computed reports above with the report window.
void RegisterLedgerReports();
