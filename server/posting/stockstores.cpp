#include "stockstores.h"

namespace {

bool MovesBetweenStores(const QString& djtype)
{
    return djtype == QStringLiteral("同价调拨单") || djtype == QStringLiteral("变价调拨单") || djtype == QStringLiteral("拆装/生产单");
}

bool IsSale(const QString& djtype) { return djtype == QStringLiteral("零售单") || djtype == QStringLiteral("批发单"); }

} // namespace

qint64 SaleLineStore(const DocumentStores& stores, const QString& goodsClass)
{
    if (stores.jpstoreid > 0 && goodsClass.startsWith(QStringLiteral("/镜片")))
        return stores.jpstoreid;
    if (stores.jjstoreid > 0 && goodsClass.startsWith(QStringLiteral("/镜架")))
        return stores.jjstoreid;
    return stores.chstoreid;
}

qint64 StoreIn(const QString& djtype, const DocumentStores& stores)
{
    if (MovesBetweenStores(djtype))
        return stores.jhstoreid;
    return stores.jhstoreid != 0 ? stores.jhstoreid : stores.chstoreid;
}

qint64 StoreOut(const QString& djtype, const DocumentStores& stores, const QString& goodsClass)
{
    if (MovesBetweenStores(djtype))
        return stores.chstoreid;
    if (IsSale(djtype))
        return SaleLineStore(stores, goodsClass);
    return stores.chstoreid != 0 ? stores.chstoreid : stores.jhstoreid;
}
