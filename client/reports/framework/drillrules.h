#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rules of the report window's drill-downs, free of widgets: which
// detail a report opens, which action a result row runs, how the detail's
// conditions are filled from the parent, and the where part it is handed.
namespace Drill {

// ---- row dispatch

// The handler a double click (or Enter) on a result row of the report runs,
// and whether it is handed the sender; "" when the row does nothing.
struct RowAction {
    QString handler;
    bool withSender = false;
};
RowAction DispatchFor(const QString& reportName);
// The handler the Delete key runs on the selected rows.
inline const QString kHideRowsHandler = QStringLiteral("MenuItem2Click");

// ---- what a report drills into

enum class Family { Filtered, Loans, Stock, Subject, Account, Attendance, Stocktake };
Family FamilyOf(const QString& reportName);

// The detail a report opens (the account reports are settled by the
// customer's class: AccountDetailName).
QString DetailNameFor(const QString& reportName);
// "应收明细查询" for a retail or wholesale customer, else "应付明细查询".
QString AccountDetailName(const QString& customerClass);

// The condition set of the parent report.
QString ParentConditionSet(const QString& reportName, const QString& queryMode);

// The full class path of a by-class row: the captions of the tree from the
// root down to the node, then the class cell.
QString ClassPath(const QStringList& nodeCaptionsFromRoot, const QString& classCell);
// The class path a key "类别/…" carries ("" for other keys).
QString KeyClassPath(const QString& rowKey);
// Itself and its subclasses: " (col='P' or col like '%P/%')" without "and".
QString ClassMatch(const QString& column, const QString& path);

// ---- condition rows

struct ConditionRow {
    QString cfname;
    QString content;
    bool changed = false; // cfname or content differs from the stored row
    QString storedCfname;
    QString storedContent;
    qint64 rowid = 0;
};
struct RowValues {
    QStringList headers; // row 0 of the grid
    QStringList cells;   // the current row
    // The value under the last column headed caption; "" when none. found
    // tells whether one exists.
    QString Last(const QString& caption, bool* found = nullptr) const;
    QString First(const QString& caption, bool* found = nullptr) const;
};
// Locates a condition row by caption, regardless of case; null when none.
ConditionRow* FindCondition(QList<ConditionRow>& rows, const QString& cfname);
// Sets the content of the row with that caption (when there is one).
void SetCondition(QList<ConditionRow>& rows, const QString& cfname, const QString& content);
void RenameCondition(QList<ConditionRow>& rows, const QString& from, const QString& to);

// The copy into the detail's condition rows: the renames, then each row
// cleared, given the parent's content of the same caption and then the
// row's value under a column of that caption; the class paths last.
// Answers the store filter (the parent's 分店仓库).
struct CopyInput {
    QList<QPair<QString, QString>> parentRows; // cfname, content
    RowValues row;
    bool classMode = false;
    QString classHeader; // header of the class column (class mode)
    QString classPath;   // of the class row (class mode)
    QString rowKey;
};
QString CopyConditions(QList<ConditionRow>& rows, const CopyInput& in);

// ---- where parts

// The part of a statement from its first "where" ("" when none).
QString FromWhere(const QString& statement);
// The inputs of the detail's where part.
struct WhereInput {
    QString reportName;
    QString lastWhere;
    bool generalMode = true;
    QString rowKey;
    QString classPath;
    QString customerName; // loans: the row's 客商全名
    QString goodsName;    // loans: the row's 商品全名
    QString start, end;   // loans: the period
    QString documentId;   // receivable and payable documents
};
// ParentWhere for a filtered detail (the staged ledgers hand ""). Every
// typed text is quoted.
QString DetailWhere(const WhereInput& in);
// The key restriction of a report ("" when it has none).
QString KeyRestriction(const QString& reportName, bool generalMode, bool hasWhere, const QString& rowKey,
                       const QString& classPath);

// An id typed into a statement: the number, or the text quoted when the
// key is no number.
QString IdLiteral(const QString& key);

// ---- numbers

// The amount cut (toward zero) to two decimals, as the shortest text.
QString CutTwo(double value);
// The shortest text of a number (up to 15 significant digits).
QString ShortFloat(double value);

} // namespace Drill
