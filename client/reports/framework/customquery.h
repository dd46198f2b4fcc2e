#pragma once
#include "reports/framework/standardquery.h"

#include <QString>
#include <QStringList>

// The custom tab of the report window without its widgets: the condition
// text the add button writes into the memo, the statement of a custom run
// and the statements of its by-class categories, and the condition files.
namespace CustomQuery {

// The operators of the tab's operator list, in their order.
const QStringList& Operators();
// "为空" and "不为空" compare with nothing.
bool TakesNoValue(const QString& op);

// One condition as the add button writes it.
struct Condition {
    bool first = true;      // no condition yet: no connector
    bool orConnector = false; // "或者" ticked rather than "并且"
    bool open = false;      // "(" ticked
    bool close = false;     // ")" ticked
    QString caption;        // the item
    QString op;             // the operator
    QString ftype;          // the item's ftype: "字符型" values are quoted
    QString value;          // the value control's text ("" without one)
};
// The text appended to the memo, e.g. " [并且] (商品全名 [包含] '镜架'".
QString ConditionText(const Condition& c);

// What a custom run is composed from.
struct Input {
    QString report;
    QString selectList;
    QStringList tables;       // the "查询表名" etnames in stored order
    QStringList fixedPieces;  // the qstrings of the "查询条件" rows, stored order
    QString where, having;    // the translated condition text
    QString classFilter;
    bool includeReversed = true;
    bool superUser = true;
    StandardQuery::UserScope scope;
    bool todayOnlySales = false;
    QString businessDate;
    QString groupPart;        // qstring of the first "分组" row
    QString orderPart;        // qstring of the first "排序" row
};

struct Result {
    QString lastWhere;  // up to the conditions: what actions act on
    QString statement;  // with group, having and (unless staged) order
};

Result Compose(const Input& in);

// The statement of one category of a custom by-class run: the category's
// condition on lastWhere, the report's group part and the having part.
// exact: the category's own records (the node itself) rather than the
// category with everything below it.
QString ClassStatement(const QString& report, const QString& lastWhere, const QString& path, bool exact, const QString& having,
                       const QStringList& outside = {});

// The group part of a category statement of the custom tab.
QString ClassGroupPart(const QString& report, const QString& lastWhere, bool exact);

// Condition files: the memo text exactly, in the double-byte code page of
// the older installations; ".sql" added to a name without it.
QString ConditionFileName(const QString& chosen);
bool WriteConditionFile(const QString& path, const QString& text);
// False when the file cannot be read.
bool ReadConditionFile(const QString& path, QString* text);

} // namespace CustomQuery
