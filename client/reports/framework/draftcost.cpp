#include "draftcost.h"

#include "shell/Umain.h"

#include <QRegularExpression>

namespace DraftCost {

QString Select(const QString& report, const QString& selectList)
{
    if (report != QStringLiteral("业务草稿查询") || !Fmain || Fmain->CheckRight(QStringLiteral("查看成本及毛利权限"), false))
        return selectList;
    // The kinds whose amount is at cost, as the drafts list masks them.
    static const QRegularExpression amount(QStringLiteral("\\bmaincheck\\.cjmoney\\b"), QRegularExpression::CaseInsensitiveOption);
    QString out = selectList;
    out.replace(amount, QStringLiteral("(case when maincheck.djtype in ('进货单','进货退货单','借进转进货单','进货订单') then '...' "
                                       "else maincheck.cjmoney end)"));
    return out;
}

} // namespace DraftCost
