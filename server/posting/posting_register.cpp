#include "session/methods.h"

#include "Uposting.h"
#include "blocks.h"
#include "points.h"

const QList<PostingBlock>& PostingChain()
{
    static const QList<PostingBlock> chain {
        { { QStringLiteral("进货单") }, AuditAction, PurchaseAudit },
        { { QStringLiteral("进货单") }, ReverseAction, PurchaseReversal },
        { { QStringLiteral("进货退货单") }, AuditAction, PurchaseReturnAudit },
        { { QStringLiteral("进货退货单") }, ReverseAction, PurchaseReturnReversal },
        { { QStringLiteral("零售单"), QStringLiteral("批发单") }, AuditAction, SaleAudit },
        { { QStringLiteral("零售单"), QStringLiteral("批发单") }, ReverseAction, SaleReversal },
        { { QStringLiteral("销售退货单") }, AuditAction, SalesReturnAudit },
        { { QStringLiteral("销售退货单") }, ReverseAction, SalesReturnReversal },
        // Made by the server only; it is not reversed (a later change is an adjustment of its own).
        { { QStringLiteral("积分调整") }, AuditAction, PointsAdjustmentAudit },
    };
    // The families of the other documents, each kept beside its blocks.
    static const QList<PostingBlock> all = chain + StockMoveBlocks() + FinanceBlocks() + LoanBlocks();
    return all;
}

void RegisterPostingMethods()
{
    RegisterWritingMethod(QStringLiteral("shcheck"), shcheck);
}
