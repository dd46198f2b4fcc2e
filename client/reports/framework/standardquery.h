#pragma once
#include "shell/metadata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A definition row of readset with its rowid (write-backs locate it).
struct DefinitionRow {
    qint64 rowid = 0;
    ReadsetRow row;
};

// The composer of an ordinary report: the select list, the from list and
// the where part built from the report's definition rows and the values of
// its condition controls. Pure text work; the server is reached only
// through the look-up callbacks. Every typed or stored value goes into the
// text quoted, its "'" doubled.
namespace StandardQuery {

// The value of one condition's control (the first control of the window
// whose tag is the row's ord).
struct ControlValue {
    bool exists = false;
    bool isCheck = false; // a check box or radio button
    QString text;         // an edit's text
    bool checked = false;
    bool chosen = false;  // the edit holds what a chooser put there
};

// The operator's scopes (userinfo.store, sell, customer); loaded false for
// the super user or a user without a row.
struct UserScope {
    bool loaded = false;
    QString store, sell, customer;
};

// What a condition row leaves behind: its new content or etname.
struct RowWrite {
    int index = -1; // into the condition rows handed in
    QString column; // "content" or "etname"
    QString value;
};

struct Input {
    QString report;
    QString selectList;   // from the header: "a,b,c"
    QStringList tables;   // the "查询表名" etnames in stored order
    QList<ReadsetRow> conditions; // "查询条件" rows with ifr "true", stored order
    std::function<ControlValue(int ord)> value;
    // "select * from <table> where <a>='<v>'": the text of field c of the
    // first row; found false when no row.
    std::function<QString(const QString& table, const QString& a, const QString& v, const QString& c, bool* found)> lookUp;
    // How many customers the where part (over customer alone) matches.
    std::function<int(const QString& where)> countCustomers;
    QString classFilter;
    bool includeReversed = true;
    bool superUser = true;
    UserScope scope;
    bool todayOnlySales = false;
    bool singleCustomerOnly = false;
    QString businessDate;
    QString operatorName;
    QString databaseKind = QStringLiteral("interbase");
};

struct Result {
    QString statement;    // "select … from … where …": LastWhere
    QString message;      // a refusal; the statement is then not run
    QList<RowWrite> writes;
    QString commissionTarget, commissionRate;
    bool hasTarget = false, hasRate = false;
};

// Steps 1 to 13 of a run: select list, from list, conditions, class
// filter, scopes and the report's own restrictions.
Result Compose(const Input& in);

// A message's addressees (news.jsr) name the user: a name of the comma
// list equal to it (spaces around names ignored), or no addressee at all
// (a message to everybody). 王 is not 王芳.
QString MessageAddresseeCondition(const QString& userName);

// " and " when the statement contains "where", else " where ".
QString Joiner(const QString& statement);

// The group and order part of a "一般查询" run: the group qstring and the
// order qstring (already decided by the caller) appended as the report
// says; the stock alarms rebuild the statement around the store.
QString Finish(const QString& report, const QString& statement, const QString& groupPart, const QString& orderPart,
               const QString& alarmStore);

// The class column a by-class run of the report limits by ("goods.class",
// "customer.class"); empty when its categories are not limited.
QString ClassColumn(const QString& report);

// The statement of one class of a by-class run (path "/镜片/…"). outside:
// the paths of the categories beside it; given, the statement reads what
// lies under path (everything when path is empty; with blockOfNodeItself
// path's own records too) and under none of them: the records of classes
// the tree does not hold, a record without a class included.
QString ClassStatement(const QString& report, const QString& lastWhere, const QString& path, bool blockOfNodeItself,
                       const QStringList& outside = {});

// The user scopes of the report as one bracketed group per scope, each
// joined by the where joiner; empty pieces add nothing.
QString ScopeFragments(const QString& report, const QString& statement, const UserScope& scope);
// Whether the report keeps to the stores of the operator's scope
// (store.name of the stores listed); its detail ledgers keep to them too.
bool StoreScoped(const QString& report);
// The stores of a scope list ("总店|分店"), empty pieces left out.
QStringList ScopeStores(const QString& list);

} // namespace StandardQuery
