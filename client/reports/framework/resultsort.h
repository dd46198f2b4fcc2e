#pragma once
// How each report sorts and ranks its result: the dialog it asks, under
// which report name the chosen order is kept (the readset "排序" row), the
// order clause the answers give and what runs afterwards. Plain data; the
// window asks, writes and reruns.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace ResultSort {

enum class After {
    RerunByMode,        // the composer of the current query mode, then the totals
    Computed,           // the computed report again, no totals
    ForcedComputed,     // back to the common tab's query, the computed report, totals
    ForcedComputedBare, // the same without totals
};

struct Plan {
    QString dialogMode;
    QString sortName;         // readset rname of the "排序" row
    bool existingRowOnly = false;
    After after = After::RerunByMode;
};

// The plan of a report in a query mode; nothing for a report that does not
// sort.
std::optional<Plan> PlanOf(const QString& report, const QString& queryMode);

// The order clause of the dialog's answers (answer 1, answer 2); empty when
// the answer is none the report knows.
QString OrderClause(const QString& report, const QStringList& answers);

// 经营历程查询: whether reversed documents stay listed after the answers.
bool IncludesReversed(const QStringList& answers);

// The result columns to renumber before the sort row is written: caption
// -> new ord. Empty for the reports that keep their columns.
QList<QPair<QString, int>> ColumnOrder(const QString& report, const QString& answer1);

} // namespace ResultSort
