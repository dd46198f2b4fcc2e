#pragma once
#include "reports/framework/drillrules.h"
#include "reports/drill/ledgers.h"

#include <QString>
#include <QStringList>

class ClientDataSet;
class QWidget;
class TFquery;

// The drill-downs of the report window's result rows: the detail ledger,
// the monthly comparison, the single-goods analysis and the row document.
// The row dispatch of double click, Enter and Delete is the framework's
// (reportactions.h).

// Registers OpenDetailLedger, OpenMonthlyComparison,
// OpenSingleGoodsAnalysis, OpenRowDocument and StringGrid1DblClick.
void RegisterDrillDowns();

void OpenDetailLedger(TFquery& window, QWidget* sender);
void OpenMonthlyComparison(TFquery& window, QWidget* sender);
void OpenSingleGoodsAnalysis(TFquery& window, QWidget* sender);
void OpenRowDocument(TFquery& window, QWidget* sender);

namespace Drill {
// The rows of an open data set, field names in lower case.
Ledger::Rows RowsOf(const ClientDataSet& ds);
Ledger::Rows Read(ClientDataSet& ds, const QString& sql);
// The captions from the class tree's root down to the report's ClassNode.
QStringList NodeCaptions(const TFquery& window);
// The grid's headers and the current row's cells.
RowValues CurrentRow(TFquery& window);
// Reads and writes the "查询条件" rows in use of a local definition.
QList<ConditionRow> ReadConditions(const QString& rname);
void WriteConditions(const QString& rname, const QList<ConditionRow>& rows);
// Opens the detail window on the detail with that where part.
void ShowDetail(const QString& detailName, const QString& parentWhere);
} // namespace Drill
