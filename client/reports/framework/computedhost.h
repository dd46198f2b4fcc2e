#pragma once
// What a computed report's run reads and fills of the window that shows it:
// the report and its conditions, the class filter, the two server data
// sets, the result columns and the grid. The report window (TFquery) is
// the one host; a run knows no more of it than this.
#include "reports/framework/standardquery.h"
#include "shell/metadata.h"
#include "wire.h"

#include <QList>
#include <QString>

class ClientDataSet;

// The report definitions and staged rows a run reads and writes (the report
// window's own, Uquery.cpp).
// Reads the rows of a report with their rowids, in stored order or by ord.
QList<DefinitionRow> ReadDefinition(const QString& rname, const QString& setname, bool inUseOnly, bool captionedOnly, bool byOrd);
// Writes one column of a definition row.
void WriteDefinition(qint64 rowid, const QString& column, const QString& value);
// The rows of a select on the staged tables (LocalStageDb), typed as the
// wire types them; throws LocalDbError.
Wire::RowSet LocalRows(const QString& sql);

class ComputedHost {
public:
    virtual QString HostReportName() const = 0;
    // The condition the class tree adds (empty: none).
    virtual QString HostClassFilter() const = 0;
    // The value of the first condition control whose tag is ord.
    virtual StandardQuery::ControlValue HostConditionValue(int ord) const = 0;
    // The data set of the result rows and the one of look-ups.
    virtual ClientDataSet& HostResultData() = 0;
    virtual ClientDataSet& HostLookUpData() = 0;
    // The result columns in use ("查询结果" rows, by ord); the grid's header
    // laid out from them.
    virtual QList<ReadsetRow>& HostResultRows() = 0;
    virtual void HostLayOutHeader() = 0;
    // The where part of the last run (for the drill-downs).
    virtual void HostSetLastWhere(const QString& where) = 0;
    // Empties the grid below its header.
    virtual void HostClearRows() = 0;
    // Fills the grid with the rows from its first row.
    virtual void HostShowRows(const Wire::RowSet& rows) = 0;
    // A progress text, painted now.
    virtual void HostProgress(const QString& text) = 0;

protected:
    ~ComputedHost() = default;
};
