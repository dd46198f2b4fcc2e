#pragma once
// The print of a report's result: the report's print layout in printset
// brought in step with what the window shows (the conditions in the header,
// the totals in the footer, one table item per grid column, operator, date
// and page in the tail) and the grid rows staged as text in printtemp.
// Whatever else the user set in the layout stays.
#include "browser/stringgrid.h"
#include "shell/metadata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace ResultPrint {

// The layout a report prints with: its name less the last two characters
// followed by "打印"; a few reports keep their whole name.
QString LayoutName(const QString& report);

// A selected block of grid cells (matrix columns and rows, inclusive).
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool SingleCell() const { return left == right && top == bottom; }
};

struct Input {
    QString report;
    bool custom = false;          // the custom tab's result shows
    QList<ReadsetRow> conditions; // the report's edit conditions, by ord
    bool totalsShown = false;
    QStringList panels;           // the totals bar's texts, in order
    const StringMatrix* grid = nullptr;
    std::optional<Area> area;     // a selection larger than one cell
    QString operatorName;
};

// The value a condition prints with: "全部" for none, "期初" and "今天"
// for the open ends of a period, nothing for the four working hours.
QString ConditionValue(const ReadsetRow& condition);

// Writes the layout and stages printtemp (fields AB1 … as text, AB1 the
// row-number column). False, with nothing written, when the result has no
// first row. Throws LocalDbError.
bool Prepare(QSqlDatabase db, const Input& in);

} // namespace ResultPrint
