#pragma once
// What sets a report apart in the report window, read from one table keyed
// by the report's name (reporttraits.cpp) instead of comparisons of the name
// where the window does it. A report the table does not name has none of
// these traits. Traits the seed definitions carry (conditions, columns,
// sorting) stay there; ReportNames holds the families named by rule.
#include <QString>
#include <QStringList>

struct ReportTraits {
    // Opened on one customer: ReportParam is "number|^|name|^|mobile", the
    // customer.number condition is the edit "khbh" and its pick fills the
    // customer's name beside it.
    bool oneCustomer = false;
    // Printing the result asks the right "客商打印权限".
    bool customerPrintRight = false;
    // The columns 应收款 and 应付款 follow the rights "应收查询权限" and
    // "应付查询权限".
    bool receivablesRights = false;
    // The right "只能查询单个客户的配镜记录" holds the report to one customer.
    bool singleCustomerRight = false;
    // A row opens its record in the editor to change it (otherwise to view).
    bool rowRecordChanges = false;
};

namespace ReportTraitTable {

// The traits of the report (all false for a report the table leaves out).
const ReportTraits& Of(const QString& report);
// Every report the table names, in its order.
QStringList Reports();

} // namespace ReportTraitTable
