// The question a purchase audit asks before it changes retail prices.
#include "retailchanges.h"

#include "numtext.h"
#include "shell/clientdataset.h"

namespace RetailChanges {

// Only a purchase with a positive id is asked about. The query keeps lines whose lsj is above 0
// and differs from the goods' lsprice, with a missing lsprice counted as 0.
QString Question(ClientDataSet& ds, const QString& docType, qint64 docId)
{
    if (docType != QStringLiteral("进货单") || docId <= 0)
        return QString();
    ds.Close();
    ds.Open(QStringLiteral("select g.name as name, g.lsprice as lsprice, d.lsj as lsj from detailcheck d join goods g on g.id=d.goodsid"
                           " where d.checkid=%1 and d.lsj>0 and d.lsj<>coalesce(g.lsprice, 0) order by d.id")
                .arg(docId));
    QStringList lines;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        const QString line = QStringLiteral("【") + ds.Text(r, QStringLiteral("name")) + QStringLiteral("】")
            + NumberText(ds.Value(r, QStringLiteral("lsprice")).toDouble()) + QStringLiteral(" → ")
            + NumberText(ds.Value(r, QStringLiteral("lsj")).toDouble());
        // Two lines with the same goods, old price and new price are listed once. The same goods
        // with two different new prices gives two lines.
        if (!lines.contains(line))
            lines << line;
    }
    ds.Close();
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("审核后将改变以下商品的零售价：\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n是否继续审核？");
}

} // namespace RetailChanges
