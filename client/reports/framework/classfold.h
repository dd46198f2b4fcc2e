#pragma once
#include "classwalk.h"
#include "wire.h"

#include <QList>
#include <QString>
#include <optional>

// One statement for a whole level of a by-class run in place of one per
// category: the level's where part grouped by the category each record's
// class falls in, the groups then placed under the categories. A group is
// the same records the category's own statement reads, so its figures are
// the server's own for that category, whatever the aggregate. Widget-free.
namespace ClassFold {

// The group term naming the category a record's class falls in below
// nodePath ("" at the top): the class up to the "/" after the next name.
QString KeyExpression(const QString& classColumn, const QString& nodePath);

// The grouped statement of a level, or nothing where one statement cannot
// give what the statements per category give: a where part with an "or" of
// its own, a select list with anything but aggregates, group, order or
// compound parts, names the class conditions would read as patterns.
// extraGroup: a group term the statements per category already have (the
// custom tab's), placed after the category's; having: their having part.
std::optional<QString> GroupedStatement(const QString& lastWhere, const QString& classColumn, const QString& nodePath,
                                        const QList<ClassWalk::Category>& categories, const QString& extraGroup = QString(),
                                        const QString& having = QString());

// lastWhere limited to no records, then tail (the group and having parts of
// the statements per category): what a category without records answers.
QString EmptyStatement(const QString& lastWhere, const QString& tail = QString());

// Where a category's rows come from.
struct Placement {
    enum Kind { Rows, Empty, Own } kind = Empty; // Own: the category needs its own statement
    QList<int> rows; // of the grouped result, in its order
};

// The rows of the grouped result (its first column the key) that belong to
// each category, in the categories' order.
QList<Placement> Place(const Wire::RowSet& grouped, const QList<ClassWalk::Category>& categories);

// A category's rows as its own statement answers them: the key column
// dropped, each column typed by the values it holds as the server types a
// result.
Wire::RowSet CategoryRows(const Wire::RowSet& grouped, const Placement& placement);

// Whether a result holds nothing: no row, or only empty values and zeros
// (what aggregates give over no records).
bool NothingIn(const Wire::RowSet& rows);

} // namespace ClassFold
