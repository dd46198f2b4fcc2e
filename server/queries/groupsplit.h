#pragma once
// A grouped select split into partial selects over key ranges of its first
// table, whose groups merge back into exactly the rows of the whole: each
// result column is a sum(), total() or count() of its group, or a value the
// group key decides (a group term, a column of a table whose integer key is a
// group term, or a constant or plain function of group terms, such as the
// month of a date that is a group term). Anything else is not split.
//
// The partial selects carry no more than the merge needs: the columns of a
// table that its integer key (a group term) decides are read from that table
// once per group instead of once per line; that table's inner join leaves
// them when nothing else reads it (the group then takes the joined column as
// its key and a key without a row drops out, as the join would drop its
// lines); and a left join on a table's integer key that nothing reads leaves
// them, as it neither adds nor drops a line.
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

// Columns of the result read from one table by the group key.
struct Fetch {
    QString table;          // as the statement names it
    int keyTerm = 0;        // the group term that holds the key
    QList<int> columns;     // the result columns read from the table (null in the partial selects)
    QString select;         // the key, then those columns, of every row of the table
    QString keyColumn;      // the table's key, qualified, for looking up one row
    bool dropMissing = false; // a key without a row drops its group (the join left the partials)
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
    // count(*)) under the column's name, null where the fetched table gives
    // it, then the group terms no plain column holds (lineKeys). Empty when
    // the statement has no such form.
    QString Lines(qint64 low, qint64 high) const;

    QString head;  // select list, group terms and from list
    QString where; // the where condition, empty when there is none
    QString group; // the group by clause
    QString linesHead; // select list of Lines and from list; empty when none
    // Per group term, the column of a Lines row that holds it: a plain
    // result column of the same expression, else one after the result
    // columns.
    QList<int> lineKeys;

    std::optional<Fetch> fetch;
};

// The integer primary key column of a table, empty when it has none.
using IntegerKeyOf = std::function<QString(const QString& table)>;
// The columns of a table with their declared types, nothing when unknown.
using ColumnsOf = std::function<QList<std::pair<QString, QString>>(const QString& table)>;

// The plan of a statement that splits, or nothing. Without columnsOf no join
// leaves the partial selects.
std::optional<Plan> Analyse(const QString& sql, const IntegerKeyOf& integerKeyOf, const ColumnsOf& columnsOf = {});

} // namespace GroupSplit
