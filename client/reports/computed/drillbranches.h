#pragma once
#include <QString>

class TFquery;

// The computed reports along the subject tree; mode is "一般查询".
void OperatingResultsReport(TFquery& w, const QString& mode); // 经营情况查询
void BalanceTreeReport(TFquery& w, const QString& mode);      // 资产负债表(树形表)查询
void BalancedSheetReport(TFquery& w, const QString& mode);    // 资产负债表(平衡表)查询

// Registers the computed reports above with the report window.
void RegisterLedgerReports();
