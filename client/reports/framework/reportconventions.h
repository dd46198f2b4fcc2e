#pragma once
#include "browser/stringgrid.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What every action of the report window shares, over the grid's text
// only: the row key, columns by caption, the selected rows, the where part
// and the statements of a batch, the rerun after a change and the copy of
// conditions into a detail report. Widget-free, so tested without a window.
namespace ReportConventions {

// ---- rows and columns

// The key of a row: its cell in column 0 ("" for row 0 and rows past the data).
QString RowKey(const StringMatrix& m, int row);
// The column whose row-0 text equals caption; the last match unless
// firstMatch. 0 when none (column 0 never carries a caption).
int FindResultColumn(const StringMatrix& m, const QString& caption, bool firstMatch = false);
// Every column with that caption, in order.
QList<int> ColumnsCaptioned(const StringMatrix& m, const QString& caption);
// The data rows from first to last, ending before the first row whose key
// is empty.
QList<int> DataRows(const StringMatrix& m, int first, int last);
// Every data row from row 1 on.
QList<int> AllDataRows(const StringMatrix& m);
// The first data row whose cell in col equals text without regard to case;
// 0 when none.
int FindRowByCell(const StringMatrix& m, int col, const QString& text);
// Writes text into the cell when col is a column (col > 0).
void SetCellIf(StringMatrix& m, int col, int row, const QString& text);

struct RowRange {
    int first = 0;
    int last = 0;
    bool Single() const { return first == last; }
};

// ---- statements

// The part of LastWhere from its first "where" ("" when it holds none).
QString WherePart(const QString& lastWhere);
// The tables of the from part of a select ("a,b left join c on …" gives
// a, b and c), in lower case.
QStringList FromTables(const QString& select);
// The where part of a batch statement on table: several rows give
// " where id=K1 or id=K2 …" over the data rows of the range; one row the
// records of the last query: its where part, or, when its from part names
// other tables too, " where table.id in (select table.id from … where …)"
// so that the UPDATE touches the same rows. "" when LastWhere has no where
// part (the statement covers the whole table).
QString SelectionWhere(const StringMatrix& m, const RowRange& range, const QString& lastWhere, const QString& table);
// Statements "<head> where id in (k1,k2,…)" over the keys, at most chunk
// keys each ("<head> and id in (…)" when head has a where part already);
// the keys go in as integers (a key that is no integer quoted).
QStringList KeyedStatements(const QString& head, const QStringList& keys, int chunk = 300, const QString& keyColumn = QStringLiteral("id"));
// A key as it goes into a statement.
QString KeyLiteral(const QString& key);

// ---- numbers

// The shortest text of a number (general number, up to 15 digits).
QString GeneralNumber(double value);
// The same text written into out (room for 32 characters) for the common
// amounts: a value that is a decimal of at most 15 digits and 4 decimals.
// Answers the length, 0 for any other value (GeneralNumber writes those).
int PlainDecimalText(double value, char* out);
// The amount cut toward zero to cents without losing a cent to binary noise
// (1.15 * 2 is "2.3").
QString CutCents(double value);
double CutCentsValue(double value);
// A typed number as a statement takes it (the dialog has checked it).
QString StatementNumber(const QString& typed);

// ---- rerun after a change

enum class RerunVariant { AllModes, GeneralModes, StandardOnly, ForcedStandard };
enum class RerunKind { None, StandardGeneral, StandardByClass, CustomGeneral, CustomByClass, ComputedGeneral };
// What a rerun runs for the variant and the mode the result was made in;
// withComputed: a computed report reruns through its own build in the
// general modes.
RerunKind RerunChoice(RerunVariant variant, const QString& queryMode, const QString& reportName, bool withComputed);

// ---- conditions of a detail report

struct DetailCondition {
    QString cfname;
    QString content;
};
enum CarryFlags {
    CarryNone = 0,
    CarryClear = 1,     // every value emptied first
    CarryCopy = 2,      // the parent's value of the same caption (any case)
    CarryStop = 4,      // an empty cell in a matching column ends the copy
    CarryFirstOnly = 8, // only the first matching column gives the value
};
struct CarryInput {
    QList<QPair<QString, QString>> parentRows; // cfname, content
    QStringList headers;                       // row 0 of the grid
    QStringList cells;                         // the current row
    // Conditions set by name after clearing and copying, before the cells.
    QList<QPair<QString, QString>> presets;
};
// Fills the detail's conditions in table order: clear, copy, presets, then
// the current row's cell of each column captioned as the condition. False
// when an empty cell stopped it (the rows before keep their new values,
// the stopping row as it was before its cells were read).
bool CarryConditionsToDetail(QList<DetailCondition>& rows, const CarryInput& in, int flags);

} // namespace ReportConventions
