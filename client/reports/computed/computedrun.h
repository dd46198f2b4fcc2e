#pragma once
#include "reports/computed/computedengine.h"
#include "reports/framework/computedhost.h"
#include "reports/framework/standardquery.h"
#include "shell/clientdataset.h"

#include <functional>
#include <thread>

class TFquery;

// One run of a computed report in the report window: the definition rows
// it reads, the values of its condition controls with their write-back, the
// server statements, the staging tables in the window's private staging
// connection, and the display of the staged rows through the grid filler.
// The run never touches the cursor, the window's enabling, the action bar,
// the query mode or the totals: the callers do.
class ComputedRun {
public:
    ComputedRun(ComputedHost& host, const QString& mode);
    ~ComputedRun();
    ComputedRun(const ComputedRun&) = delete;
    ComputedRun& operator=(const ComputedRun&) = delete;

    ComputedHost& host;
    const QString mode;
    bool ByClass() const { return mode == Computed::kByClass; }
    // The definition of the result columns for this mode.
    QString ResultName() const { return Computed::DefinitionName(host.HostReportName(), mode); }

    // The shown result rows of rname (ifr "true", by ord) become the
    // window's result rows and lay out the grid header.
    void Header(const QString& rname);
    // " from " and the tables of rname's "查询表名" rows, joined by ",".
    QString FromList(const QString& rname) const;
    // The condition rows of rname in use, in stored order.
    static QList<DefinitionRow> Conditions(const QString& rname);
    // The qstring of rname's first row of setname ("分组", "排序"); empty
    // when there is none.
    static QString FirstQstring(const QString& rname, const QString& setname);

    // The value of the first control whose tag is ord (exists false when
    // the window has none).
    StandardQuery::ControlValue Value(int ord) const;
    static void Write(const DefinitionRow& row, const QString& column, const QString& value);
    // The condition rule with the three-part look-up on the server; with
    // exactStore a store.name row matches the whole name.
    void Rule(QString& statement, const ReadsetRow& row, const QString& value);
    // The condition the rule adds.
    QString RuleText(const ReadsetRow& row, const QString& value);
    bool exactStore = false;
    Computed::LookUp LookUp();

    // A check box or radio button of the walk below; answers false to have
    // it taken as an edit holding its caption.
    using BoxRule = std::function<bool(QString& statement, const DefinitionRow& row, const StandardQuery::ControlValue& value)>;
    // The condition walk the composed reports share: a row with a qstring
    // appends it; a row without a control is skipped; boxes go to boxRule;
    // an empty value clears content; 起始日期 and 终止日期 bound efname; any
    // other value follows the condition rule. Values entered are written
    // back to content.
    void Compose(QString& statement, const QString& rname, const BoxRule& boxRule);
    // ClassFilter, when set, as one more condition.
    void AddClassFilter(QString& statement) const;

    // Runs a select on the server through the data set and answers its rows.
    const Wire::RowSet& Fetch(ClientDataSet& ds, const QString& sql);
    // Makes the staging table anew with the rows (throws LocalDbError).
    static void Stage(const QString& table, const Computed::StagedTable& staged);
    // The same, the rows written on another thread while this one goes on
    // in memory. Until JoinStaging the local database is the writer's: the
    // run calls nothing that reads or writes it (StageMeanwhile, Show and
    // ShowStaged join first or last; Stage and LocalRows come after a
    // JoinStaging). JoinStaging waits for the rows and throws LocalDbError
    // when they failed.
    void StageMeanwhile(const QString& table, const Computed::StagedTable& staged);
    // Several tables so, written one after the other on that thread.
    void StageMeanwhile(const QList<std::pair<QString, const Computed::StagedTable*>>& tables);
    void JoinStaging();
    // Empties the grid below its header and fills it from the rows of the
    // local select, from row 1. A column of the staged table keeps its
    // staged type (a text column with no value is no figure).
    void Show(const QString& localSelect, const Computed::StagedTable* staged = nullptr);
    // The staged table shown through the window's result rows, as
    // Show(ShownSelect(...)) shows it from readtemp, from memory where the
    // rows read back the same.
    void ShowStaged(const Computed::StagedTable& staged);
    void ClearGrid();
    // "正在查询……" with the step, painted now.
    void Progress(const QString& step);

private:
    std::thread m_staging;
    QString m_stagingError;
};

// A branch of a computed report (registered by report name).
using ComputedFamilyBranch = void (*)(TFquery& window, const QString& mode);

// Turns the test-only literal fold on: the stock movement tables then fold
// every line on the client instead of the server's sums per key.
void SetLineByLineFold(bool on);
bool LineByLineFold();

// Registers the computed reports that are built.
void RegisterComputedReports();
