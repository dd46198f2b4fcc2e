/*
 * Builds the table pairing each of the nine stock movement document kinds with its audit block and
 * its reversal block, eighteen entries in all.
 */
#include "blocks.h"
#include "stockmove.h"

// The posting blocks of transfers, losses, gifts, overflows, cost adjustment, inspection and dismantling.
QList<PostingBlock> StockMoveBlocks()
{
    // Takes u"" literals, which are UTF-16 in the program whatever the narrow execution charset,
    // and fromUtf16 turns each into a one-element list.
    const auto one = [](const char16_t* type) { return QStringList { QString::fromUtf16(type) }; };
    return {
        { one(u"同价调拨单"), AuditAction, SamePriceTransferAudit },
        { one(u"同价调拨单"), ReverseAction, SamePriceTransferReversal },
        { one(u"变价调拨单"), AuditAction, PriceChangeTransferAudit },
        { one(u"变价调拨单"), ReverseAction, PriceChangeTransferReversal },
        { one(u"报损单"), AuditAction, StockLossAudit },
        { one(u"报损单"), ReverseAction, StockLossReversal },
        { one(u"赠送单"), AuditAction, GiftAudit },
        { one(u"赠送单"), ReverseAction, GiftReversal },
        { one(u"获赠单"), AuditAction, ReceivedGiftAudit },
        { one(u"获赠单"), ReverseAction, ReceivedGiftReversal },
        { one(u"商品调价单"), AuditAction, CostAdjustmentAudit },
        { one(u"商品调价单"), ReverseAction, CostAdjustmentReversal },
        { one(u"加工检测单"), AuditAction, InspectionAudit },
        { one(u"加工检测单"), ReverseAction, InspectionReversal },
        { one(u"报溢单"), AuditAction, OverflowAudit },
        { one(u"报溢单"), ReverseAction, OverflowReversal },
        { one(u"拆装/生产单"), AuditAction, DismantlingAudit },
        { one(u"拆装/生产单"), ReverseAction, DismantlingReversal },
    };
}
