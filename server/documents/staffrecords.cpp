#include "documents/staffrecords.h"

#include "documents/payrows.h"

#include <QSqlQuery>

namespace StaffRecords {

namespace {

const QString kEmployeeKind = QStringLiteral("员工录入");

} // namespace

QString EmployeeHeldElsewhere(QSqlDatabase& db, const QString& wname, const RecordRow& row, qint64 id)
{
    if (wname != kEmployeeKind)
        return QString();
    // Every swipe of a card is filed under the one employee who holds it,
    // and a document finds its salesperson by number: a second holder would
    // take the first one's days and sales.
    const struct {
        const char* column;
        const char* what;
    } held[] = { { "qdkh", "签到卡号" }, { "number", "职员编号" } };
    for (const auto& h : held) {
        const QString column = QLatin1String(h.column);
        if (!row.HasColumn(column))
            continue;
        const QString value = row.Text(column).trimmed();
        if (value.isEmpty())
            continue;
        QSqlQuery q = RunSql(db, QStringLiteral("select name, number from employee where id<>? and trim(%1)=? order by id limit 1").arg(column),
                             { id, value });
        if (q.next())
            return QStringLiteral("此") + QString::fromUtf8(h.what) + QStringLiteral("【") + value + QStringLiteral("】已经是职员【")
                + q.value(0).toString() + QStringLiteral("】的，请重新输入。");
    }
    return QString();
}

void NormalizePayRow(const QString& wname, RecordRow& row)
{
    if (wname != QStringLiteral("工资录入"))
        return;
    for (const char* c : { "nf", "yf" }) {
        const QString column = QLatin1String(c);
        if (row.HasColumn(column) && !row.IsNull(column))
            row.Set(column, PayRows::NumberText(row.Text(column)));
    }
}

void FollowEmployeeName(QSqlDatabase& db, const QString& wname, const QString& oldName, const RecordRow& row)
{
    if (wname != kEmployeeKind)
        return;
    PayRows::FollowRename(db, oldName, row.Text(QStringLiteral("name")));
}

} // namespace StaffRecords
