/*
 * Runs the same-name check for a new retail customer. Condition builds one filter, and both the
 * existence query and the picker use it, so the question and the pick list cover the same
 * customers. Ask queries through the caller's ds and closes it again before any dialog opens. Only
 * when a match exists does it ask and, on Yes, open the picker.
 */
#include "samenamecustomer.h"

#include "Uwcheck.h"
#include "shell/clientdataset.h"
#include "sqltext.h"

namespace SameNameCustomer {

QString Condition(const QString& name)
{
    return QStringLiteral("name=") + SqlQuote(name) + QStringLiteral(" and class like ") + SqlQuote(QStringLiteral("/零售客户%"));
}

QString Sql(const QString& name) { return QStringLiteral("select id from customer where ") + Condition(name); }

QString QuestionText(const QString& name)
{
    return QStringLiteral("已存在名叫【") + name + QStringLiteral("】的客户。是否需要选择一个同名客户用于保存当前的客户资料？");
}

Answer Ask(ClientDataSet& ds, const QString& name)
{
    Answer out;
    ds.Close();
    ds.Open(Sql(name));
    const bool exists = !ds.IsEmpty();
    ds.Close();
    if (!exists)
        return out;
    // A negative answer is Cancel and refuses. 0 is No and returns an empty answer, so a new
    // customer is saved. Any other value goes on to the picker.
    const int answer = TFwcheck::Ask(QuestionText(name), true);
    if (answer < 0) {
        out.refused = true;
        return out;
    }
    if (answer == 0)
        return out;
    TFwcheck::PickRequest req;
    req.mode = QStringLiteral("相同客户选择");
    req.pickStyle = QStringLiteral("查询选择");
    req.extraCondition = Condition(name);
    const TFwcheck::PickResult res = TFwcheck::PickRecord(req);
    // A picker closed without a choice, or one returning no rows, refuses rather than falling back
    // to saving a new customer.
    if (!res.picked || res.rows.isEmpty()) {
        out.refused = true;
        return out;
    }
    out.picked = res.rows.first();
    return out;
}

} // namespace SameNameCustomer
