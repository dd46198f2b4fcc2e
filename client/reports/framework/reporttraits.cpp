#include "reports/framework/reporttraits.h"

#include <QHash>
#include <QList>

namespace {

struct Row {
    const char* report;
    ReportTraits traits;
};

// One row per report with something special; the columns in the order of
// ReportTraits: oneCustomer, customerPrintRight, receivablesRights,
// singleCustomerRight, rowRecordChanges.
const QList<Row>& Rows()
{
    static const QList<Row> rows = {
        { "配镜记录查询", { true, false, false, true, false } },
        { "积分变化查询", { true, false, false, false, false } },
        { "短信收发记录查询", { true, false, false, false, false } },
        { "客户销售查询", { false, false, false, true, false } },
        { "往来客商查询", { false, true, false, false, true } },
        { "回访客户查询", { false, true, false, false, true } },
        { "消费群查询", { false, true, false, false, true } },
        { "事务查询", { false, false, false, false, true } },
        { "客户备注记录查询", { false, false, false, false, true } },
        { "应收应付查询", { false, false, true, false, false } },
        { "应收对帐", { false, false, true, false, false } },
        { "应付对帐", { false, false, true, false, false } },
    };
    return rows;
}

} // namespace

namespace ReportTraitTable {

const ReportTraits& Of(const QString& report)
{
    static const QHash<QString, ReportTraits> byName = [] {
        QHash<QString, ReportTraits> out;
        for (const Row& row : Rows())
            out.insert(QString::fromUtf8(row.report), row.traits);
        return out;
    }();
    static const ReportTraits none;
    const auto it = byName.constFind(report);
    return it == byName.constEnd() ? none : it.value();
}

QStringList Reports()
{
    QStringList out;
    for (const Row& row : Rows())
        out << QString::fromUtf8(row.report);
    return out;
}

} // namespace ReportTraitTable
