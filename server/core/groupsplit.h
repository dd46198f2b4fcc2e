#pragma once
// A grouped select split into partial selects over key ranges of its first
// table, whose groups merge back into exactly the rows of the whole: each
// result column is a sum(), total() or count() of its group, or a value the
// group key decides (a group term, or a column of a table whose integer key
// is a group term). Anything else is not split.
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace GroupSplit {

enum class Kind { Plain, Sum, Total, Count };

struct OrderTerm {
    int column = 0; // of the result
    bool descending = false;
};

struct Plan {
    QList<Kind> kinds;        // one per result column
    int keyCount = 0;         // group terms appended after the result columns of a partial
    QList<OrderTerm> order;   // the statement's order by, on result columns
    QString table;            // the first table of the from list, as the statement names it
    QString rangeOwner;       // what its rowid is qualified with (the alias when it has one)

    // The partial select of the rows whose first-table rowid lies in [low, high).
    QString Partial(qint64 low, qint64 high) const;
    // The same rows ungrouped, for adding up outside SQLite: per result
    // column its value (a sum's, total's or count's argument, 1 for
    // count(*)) under the column's name, then the group terms no plain
    // column holds (lineKeys). Empty when the statement has no such form.
    QString Lines(qint64 low, qint64 high) const;

    QString head;  // select list, group terms and from list
    QString where; // the where condition, empty when there is none
    QString group; // the group by clause
    QString linesHead; // select list of Lines and from list; empty when none
    // Per group term, the column of a Lines row that holds it: a plain
    // result column of the same expression, else one after the result
    // columns.
    QList<int> lineKeys;
};

// The integer primary key column of a table, empty when it has none.
using IntegerKeyOf = std::function<QString(const QString& table)>;

// The plan of a statement that splits, or nothing.
std::optional<Plan> Analyse(const QString& sql, const IntegerKeyOf& integerKeyOf);

} // namespace GroupSplit
