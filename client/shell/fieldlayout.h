#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// What the field layout window does to the rows of one part of a form
// (writeset, 主表字段 or 细表字段) or of a report (readset, 查询条件 or
// 查询结果), and to its working table settemp, without a window.
namespace FieldLayout {

// A kind that contains "录入" edits a form, any other a report.
bool IsForm(const QString& kind);
// The row kind edited: 主表字段/细表字段 for a form's 主表/细表, the
// report part itself otherwise.
QString RowKind(const QString& kind, const QString& tablePart, const QString& queryPart);

// A captioned row of the part, in ord order.
struct PartRow {
    QString cfname, efname, idstring, def, beg;
    int width = 0, lft = 0, tp = 0, height = 0;
    bool used = false;
    bool required = false; // require, and for forms ifkey too
    bool renamable = false; // ifcanw not empty
};
QList<PartRow> PartRows(QSqlDatabase db, const QString& kind, const QString& name, const QString& rowKind);

// Restores, in one transaction, the rows of every user-defined catalogue
// field ("ABC" in its column name) of the form part's table that the part
// lacks; a field chosen from a list brings the rows of its data-dictionary
// entry form and picker. False (and nothing written) when the transaction
// fails. Answers through *restored the number of fields restored.
bool RestoreUserFields(QSqlDatabase db, const QString& name, const QString& tablePart, int* restored = nullptr);

// The working rows in settemp.
struct WorkRow {
    int ord = 0, width = 0, height = 0, lft = 0, tp = 0;
    QString cfname, idstring, def, beg; // beg "是" or "否"
};
void ResetWork(QSqlDatabase db);
QList<WorkRow> Work(QSqlDatabase db);
// Appends the part row as the working row after the last one.
void AppendWork(QSqlDatabase db, const PartRow& row);
// Removes the working row of the identifier and closes the gap it leaves
// in the numbering.
void RemoveWork(QSqlDatabase db, const QString& idstring);

// The caption of the first required row of the part that is not among the
// working rows; empty when all are there.
QString MissingRequired(const QList<PartRow>& part, const QList<WorkRow>& work);

enum class SaveResult { Saved, DuplicateCaption, Failed };
// Writes the working rows back to the part in one transaction: every
// captioned row unused, then each working row's row in use with its order,
// sizes, position, default and cursor start, and its caption where the row
// may be renamed. A caption that another row of the part has rolls all of
// it back.
SaveResult Save(QSqlDatabase db, const QString& kind, const QString& name, const QString& rowKind);

} // namespace FieldLayout
