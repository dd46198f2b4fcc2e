#pragma once
// What the base list window decides without a widget: the kinds it lists
// with their captions, buttons and filters, the list statement with the
// operator's scope, the query and sort statements, the grid rules (fill,
// move-up after a delete, the row an added record goes to), the batch
// UPDATE statements with the new full names, and the parameters of the
// salary and SMS reports.
//
// Conditions are joined in brackets (" where (c)", " and (c)"), so that a
// condition holding an "or" never reaches past the scope or the kind filter,
// and every typed or read value reaches the SQL as a quoted literal.
#include "browser/stringgrid.h"
#include "wire.h"

#include <QString>
#include <QStringList>

namespace BaseList {

// ---- the kinds

// What SpeedButton7 is for a kind.
enum class SideButton {
    Disabled, // shown, not enabled
    Envelope, // "打印信封(&X)" (customer kinds)
    Label,    // "打印标签(&B)" (goods kinds)
    Sort,     // "排序(&X)" (notes and affairs)
    Hidden
};

struct KindInfo {
    QString caption;            // before the hint and the customer
    bool fillAtOpen = true;     // false: listed by the query only
    QString filter;             // joined by the where rule at opening
    QString order;              // appended as it stands after the filter
    SideButton side = SideButton::Disabled;
    bool queryShown = true;     // SpeedButton8
    bool groupSms = false;      // SpeedButton16
    bool smsAtSideButton = false; // SpeedButton16 moved to SpeedButton7's left
    bool batchModify = false;   // SpeedButton17
    bool multiRow = false;      // range selection
    QString hint;               // appended to the caption of the multi kinds
    QString queryMode;          // the input dialog's query mode; empty: none
    bool known = false;         // one of the 28 kinds
};

// The 28 kinds in the main window's order.
const QStringList& Kinds();
// A kind the table does not name: an open kind with the caption made from
// its name, no filter and the designed buttons.
KindInfo Kind(const QString& listKind);

// The class condition of the goods of a goods kind ("class like '/镜片%'");
// empty for 商品录入 (every goods) and the kinds that are no goods kind.
QString GoodsKindFilter(const QString& listKind);

// The ten goods kinds and 零售客户录入: the delete works on the selection.
bool MultiDeleteKind(const QString& listKind);
// The subject kinds whose system subjects may not be changed (six) and
// those whose new subject gets an editable name (the same six).
bool SubjectKind(const QString& listKind);
bool CustomerKind(const QString& listKind); // 零售客户, 批发客户, 供货商

// The 24 subjects the system keeps.
bool SystemSubject(const QString& name);

// The caption at opening: the kind's, completed with the customer of the
// notes and affairs and the month of the salary page, then the hint.
QString Caption(const QString& listKind, const QString& customerContext, const QString& payYear, const QString& payMonth);

// ---- statements

// " and (c)" after a statement holding "where", else " where (c)".
QString WhereRule(const QString& sql, const QString& condition);

struct ListInput {
    QString listKind;
    QStringList columns;      // select expressions of the field rows, by ord
    QString table;            // ListTable
    QString customerContext;
    QString operatorName;
    QString scope;            // userinfo.customer (customer kinds) or userinfo.store (salary)
    QString payYear, payMonth;
};
struct ListSql {
    QString base; // ListBaseSql: the select, the customer, the scope
    QString open; // base + the kind's filter and order
};
ListSql ComposeList(const ListInput& in);

// Whether the operator's scope column is read for the kind
// ("customer", "store" or empty).
QString ScopeColumn(const QString& listKind);
// The salary scope: pay.bm against every non-empty piece of the stores.
QString StoreScopeCondition(const QString& stores);

// The statement of the query button: ListBaseSql, the conditions and the
// kind's filter and order; empty for a kind without a query.
QString QuerySql(const QString& listKind, const QString& baseSql, const QStringList& conditions);
// The sort of notes and affairs; empty when the column is not one the kind
// offers or the kind has no sort.
QString SortDialogMode(const QString& listKind);
QString SortSql(const QString& listKind, const QString& baseSql, const QString& column, const QString& direction);

// The select expression of a field row. Of a three-part efname (shown
// field, stored field, key): the stored field where the key is the shown
// field itself; the shown field of the linked table's record whose key is
// the stored field, where table and linkTable are given and the table has
// the stored field; else the first part, or the stored field when the table
// has no column of the first part's name.
QString ListColumn(const QString& efname, const QStringList& tableColumns, const QString& table = QString(),
                   const QString& linkTable = QString());

// The one-record select of ReloadGridRow.
QString RecordSql(const QStringList& columns, const QString& table, const QString& id);

// ---- the grid (a StringMatrix: row 0 captions, column 0 the hidden id,
// column 1 the row number)

// The columns and captions: hidden id, "行号", then one per field row
// with ord above 0; at least 17 rows, every data row emptied.
struct FieldColumn {
    QString caption;
    int width = 0;
};
void LayOut(StringMatrix& m, const QList<FieldColumn>& columns);
// Every data row emptied; the row count stays.
void ClearRows(StringMatrix& m);
// The last data row in use (0 when none).
int LastUsedRow(const StringMatrix& m);
// One record into row: its id (field 0) into column 0, the row number into
// column 1, field i into column i + 1, floats cut to two decimals.
void FillRow(StringMatrix& m, int row, const QVariantList& values, const QList<bool>& floating);
// The columns of figures by the answer's columns (field i in column i + 1):
// the numbers, not the texts such as numbers, phones and barcodes.
void MarkFigureColumns(StringMatrix& m, const QList<Wire::Column>& columns);
// The rows below row move up by one after a delete and are renumbered; the
// last row is emptied; the row count stays.
void MoveRowsUp(StringMatrix& m, int row);
// The row a new record goes to: the first empty row, or a new last row when
// every row is in use. Its number is written.
int AddTargetRow(StringMatrix& m);
// The last column headed by one of the captions (column 0 never); -1 when
// none.
int ColumnOf(const StringMatrix& m, const QStringList& captions);

// ---- batch modify

// The goods batch's items (the dialog's Results): 品名, 折射率, 膜层情况,
// 计量单位, 供货商, points rate, commission rate, commission amount, 是否参与
// 打折, class.
QString GoodsBatchCommon(const QStringList& items);
struct GoodsRowChange {
    QString sql;      // empty: nothing to write for the row
    QString newName;  // the full name after the change
    bool pm = false, zsl = false, mcqk = false; // attributes replaced
};
// The statement of one goods row from the common part and its old values.
GoodsRowChange GoodsBatchRow(const QString& common, const QStringList& items, const QString& id, const QString& oldPm,
                             const QString& oldZsl, const QString& oldMcqk, const QString& oldName);
// The full name rewritten piece by piece at "：": the 品名 piece, and the
// pieces equal to the old 折射率 and 膜层情况; an empty new value removes
// the piece with its "：".
QString RenameFullName(const QString& name, const QString& oldPm, const QString& newPm, const QString& oldZsl,
                       const QString& newZsl, const QString& oldMcqk, const QString& newMcqk);
// The refusal of a new class for customers of the kind; empty: allowed.
QString CustomerBatchRefusal(const QString& listKind, const QString& cls);
QString CustomerBatchSql(const QString& cls, const QString& id);

// ---- the record editor's reports

// "yyyy-mm-01" and "yyyy-mm-31" of a salary row's year and month.
QString SalaryFirstDay(const QString& nf, const QString& yf);
QString SalaryLastDay(const QString& nf, const QString& yf);
// employee:first:last
QString SalaryReportParam(const QString& employee, const QString& nf, const QString& yf);
// The parameter of 短信记录.
QString SmsRecordParam(const QString& entryKind, const QString& number, const QString& name, const QString& bp);

} // namespace BaseList
