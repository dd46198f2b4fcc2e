/*
 * Builds the table that pairs each money document type and action with the block that posts it.
 * Every type has one audit entry and one reversal entry. The depreciation and adjustment type
 * lists both map to CounterSubjectAudit and CounterSubjectReversal, so inside those blocks the
 * document type alone picks the variant.
 */
#include "blocks.h"
#include "finance_blocks.h"

// The posting blocks of expenses, income, funds, receipts, payments, assets, adjustments and vouchers.
QList<PostingBlock> FinanceBlocks()
{
    // Wraps one type name in a one-element list; the narrow literal's bytes are read as UTF-8, so
    // the names come out right only when the literals are encoded as UTF-8.
    auto one = [](const char* type) { return QStringList { QString::fromUtf8(type) }; };
    return {
        { one("现金费用单"), AuditAction, CashExpenseAudit },
        { one("现金费用单"), ReverseAction, CashExpenseReversal },
        { one("一般费用单"), AuditAction, GeneralExpenseAudit },
        { one("一般费用单"), ReverseAction, GeneralExpenseReversal },
        { one("其它收入单"), AuditAction, OtherIncomeAudit },
        { one("其它收入单"), ReverseAction, OtherIncomeReversal },
        { one("提现/存现/转帐单"), AuditAction, FundTransferAudit },
        { one("提现/存现/转帐单"), ReverseAction, FundTransferReversal },
        { one("收款单"), AuditAction, ReceiptAudit },
        { one("收款单"), ReverseAction, ReceiptReversal },
        { one("付款单"), AuditAction, PaymentAudit },
        { one("付款单"), ReverseAction, PaymentReversal },
        { one("固定资产购置单"), AuditAction, AssetPurchaseAudit },
        { one("固定资产购置单"), ReverseAction, AssetPurchaseReversal },
        { one("固定资产变卖单"), AuditAction, AssetSaleAudit },
        { one("固定资产变卖单"), ReverseAction, AssetSaleReversal },
        { DepreciationTypes(), AuditAction, CounterSubjectAudit },
        { DepreciationTypes(), ReverseAction, CounterSubjectReversal },
        { AdjustmentTypes(), AuditAction, CounterSubjectAudit },
        { AdjustmentTypes(), ReverseAction, CounterSubjectReversal },
        { one("会计凭证"), AuditAction, VoucherAudit },
        { one("会计凭证"), ReverseAction, VoucherReversal },
    };
}
