/*
 * Refuses a goods delete when any detailcheck line names the goods.
 */
#include "writers/goodsinuse.h"

#include "records/Urecord.h"

QString GoodsInDocumentsRefusal(QSqlDatabase& db, qint64 goodsId)
{
    if (RunSql(db, QStringLiteral("select 1 from detailcheck where goodsid=? limit 1"), { goodsId }).next())
        return QStringLiteral("此商品已有单据或业务草稿，不允许删除。");
    return QString();
}
