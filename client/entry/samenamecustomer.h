#pragma once
// The same-name question of a new retail customer, one rule for the
// document window's save (a retail sale naming a customer not on file) and
// the record editor's (a retail customer added): when retail customers of
// that name are on file, the clerk is asked whether the new data belong to
// one of them, and picks which. The question looks for the very customers
// the picker lists, so a wholesale customer or a supplier of that name asks
// nothing.
#include <QHash>
#include <QString>

class ClientDataSet;

namespace SameNameCustomer {

// The customers of the question and of the picker: retail customers (class
// under /零售客户) of that name.
QString Condition(const QString& name);
// Their ids.
QString Sql(const QString& name);
// "已存在名叫【name】的客户。是否需要选择一个同名客户用于保存当前的客户资料？"
QString QuestionText(const QString& name);

struct Answer {
    bool refused = false;          // Cancel, or Yes and nothing picked: the save stops
    QHash<QString, QString> picked; // Yes and a pick: the customer's columns; empty: save a new one
};
// Looks for them through ds; when there are, asks (Yes, No, Cancel) and on
// Yes opens the picker "相同客户选择" on them.
Answer Ask(ClientDataSet& ds, const QString& name);

} // namespace SameNameCustomer
