#pragma once
#include "Uposting.h"

// The store a sale line leaves from (SaleLineStore, stockstores.h).
qint64 LineStore(PostingContext& ctx, qint64 goodsid);

// The member level for a customer's points: one step for every ladder row
// of "打折配置" whose threshold the points reach. Above seven steps the
// current level stays.
QString MemberLevel(PostingContext& ctx, double jf, const QString& current);
