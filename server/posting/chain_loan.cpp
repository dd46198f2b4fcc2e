/*
 * Builds the table pairing each of the six lending and borrowing document kinds with its audit
 * block and its reversal block.
 */
#include "blocks.h"
#include "loanblocks.h"

// The posting blocks of lending and borrowing of goods.
QList<PostingBlock> LoanBlocks()
{
    // These six kinds are the same names that LendingKinds() and BorrowingKinds() return in
    // loans.cpp.
    return {
        { { QStringLiteral("借出单") }, AuditAction, LendOutAudit },
        { { QStringLiteral("借出单") }, ReverseAction, LendOutReversal },
        { { QStringLiteral("借出还回单") }, AuditAction, LendReturnAudit },
        { { QStringLiteral("借出还回单") }, ReverseAction, LendReturnReversal },
        { { QStringLiteral("借转销售单") }, AuditAction, LendToSaleAudit },
        { { QStringLiteral("借转销售单") }, ReverseAction, LendToSaleReversal },
        { { QStringLiteral("借进单") }, AuditAction, BorrowInAudit },
        { { QStringLiteral("借进单") }, ReverseAction, BorrowInReversal },
        { { QStringLiteral("借进还出单") }, AuditAction, BorrowGiveBackAudit },
        { { QStringLiteral("借进还出单") }, ReverseAction, BorrowGiveBackReversal },
        { { QStringLiteral("借进转进货单") }, AuditAction, BorrowToPurchaseAudit },
        { { QStringLiteral("借进转进货单") }, ReverseAction, BorrowToPurchaseReversal },
    };
}
