#pragma once
// What the report actions read from a shipped report definition: the row
// keys, the captions they find, the conditions they copy and the columns
// the server reads from the result statement. A check lists every need a
// shipped definition misses, one line each.
#include "detailcheck.h"
#include "shell/Udata.h"

#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

struct ReportNeeds {
    const char* report;
    QStringList hidden;     // efnames of the first hidden columns, in order
    QStringList captions;   // shown result captions
    QStringList conditions; // condition captions
    QStringList selected = {};   // column names of the select list
    QStringList onlyTables = {}; // the report's tables, when they are fixed
};

inline QStringList ShippedLacks(const ReportNeeds& n)
{
    const QString rname = QString::fromUtf8(n.report);
    const QString results = QString::fromUtf8("查询结果"), conditionSet = QString::fromUtf8("查询条件"), tableSet = QString::fromUtf8("查询表名");
    QSqlQuery q(::data->Dbsetdata);
    q.prepare(QStringLiteral("select setname, efname, cfname, etname from readset where rname=? and ifr='true' order by setname, ord, rowid"));
    q.addBindValue(rname);
    if (!q.exec())
        return { rname + QStringLiteral(": unreadable") };
    QStringList hidden, captions, conditions, selected, tables;
    while (q.next()) {
        const QString set = q.value(0).toString(), ef = q.value(1).toString(), cf = q.value(2).toString();
        if (set == results) {
            (cf.isEmpty() ? hidden : captions) << (cf.isEmpty() ? ef : cf);
            selected << DetailCheck::ColumnName(ef);
        } else if (set == conditionSet && !cf.isEmpty()) {
            conditions << cf;
        } else if (set == tableSet) {
            tables << q.value(3).toString();
        }
    }
    if (hidden.isEmpty() && captions.isEmpty())
        return { rname + QStringLiteral(": not shipped") };
    QStringList lacks;
    for (int i = 0; i < n.hidden.size(); ++i)
        if (hidden.value(i) != n.hidden.at(i))
            lacks << QStringLiteral("%1: hidden column %2 is \"%3\", not \"%4\"").arg(rname).arg(i).arg(hidden.value(i), n.hidden.at(i));
    for (const QString& c : n.captions)
        if (!captions.contains(c))
            lacks << rname + QStringLiteral(": no column \"") + c + QLatin1Char('"');
    for (const QString& c : n.conditions)
        if (!conditions.contains(c))
            lacks << rname + QStringLiteral(": no condition \"") + c + QLatin1Char('"');
    for (const QString& c : n.selected)
        if (!selected.contains(c))
            lacks << rname + QStringLiteral(": does not select ") + c;
    if (!n.onlyTables.isEmpty() && tables != n.onlyTables)
        lacks << rname + QStringLiteral(": reads ") + tables.join(QLatin1Char(','));
    return lacks;
}

inline void ExpectShipped(const QList<ReportNeeds>& needs)
{
    QStringList lacks;
    for (const ReportNeeds& n : needs)
        lacks += ShippedLacks(n);
    EXPECT_TRUE(lacks.isEmpty()) << lacks.join(QLatin1Char('\n')).toStdString();
}
