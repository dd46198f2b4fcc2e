// The report window as the host of a computed report's run.
#include "Uquery.h"

QString TFquery::HostReportName() const { return ReportName; }

QString TFquery::HostClassFilter() const { return ClassFilter; }

StandardQuery::ControlValue TFquery::HostConditionValue(int ord) const { return ConditionValue(ord); }

ClientDataSet& TFquery::HostResultData() { return ClientDataSet1; }

ClientDataSet& TFquery::HostLookUpData() { return ClientDataSet2; }

QList<ReadsetRow>& TFquery::HostResultRows() { return ResultRows; }

void TFquery::HostLayOutHeader() { BuildGridHeader(); }

void TFquery::HostSetLastWhere(const QString& where) { LastWhere = where; }

void TFquery::HostClearRows()
{
    // Clearing happens inside a model reset, so the view refreshes once.
    StringGrid1->GridModel()->BeginReset();
    ResultGrid::ClearRows(Grid(), ReportName);
    StringGrid1->GridModel()->EndReset();
}

void TFquery::HostShowRows(const Wire::RowSet& rows)
{
    // Row 0 of the grid holds captions, so filling restarts at row 1.
    FillRow = 1;
    FillResultRows(rows, QString());
}

void TFquery::HostProgress(const QString& text) { ShowProgress(text); }
