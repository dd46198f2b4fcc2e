// A document of a closed month is not reversed: said at once, with what to
// do, instead of after the two questions the reversal asks.
#include "closedmonth.h"

#include "shell/Udata.h"
#include "shell/clientdataset.h"

namespace ClosedMonth {

QString ReversalRefusal(const QString& docId)
{
    bool number = false;
    const qint64 id = docId.toLongLong(&number);
    if (!number || !::data)
        return QString();
    ClientDataSet ds(&::data->SocketConnection1, 2);
    ds.Open(QStringLiteral("select t.qsdate as qsdate from maincheck m, monthtable t where m.id=%1 and t.yf='本月' and substr(ifnull(m.rq,''),1,10)<t.qsdate")
                .arg(id));
    if (ds.IsEmpty())
        return QString();
    return QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。本单据所在的月份已经月结存（本月从%1开始），确需反冲时，请先反月结。")
        .arg(ds.Text(0, QStringLiteral("qsdate")));
}

} // namespace ClosedMonth
