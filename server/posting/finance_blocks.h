#pragma once
#include "Uposting.h"

// Blocks of the money documents; FinanceBlocks() puts them in the chain.
void CashExpenseAudit(PostingContext& ctx);
void CashExpenseReversal(PostingContext& ctx);
void GeneralExpenseAudit(PostingContext& ctx);
void GeneralExpenseReversal(PostingContext& ctx);
void OtherIncomeAudit(PostingContext& ctx);
void OtherIncomeReversal(PostingContext& ctx);
void FundTransferAudit(PostingContext& ctx);
void FundTransferReversal(PostingContext& ctx);

void ReceiptAudit(PostingContext& ctx);
void ReceiptReversal(PostingContext& ctx);
void PaymentAudit(PostingContext& ctx);
void PaymentReversal(PostingContext& ctx);

void AssetPurchaseAudit(PostingContext& ctx);
void AssetPurchaseReversal(PostingContext& ctx);
void AssetSaleAudit(PostingContext& ctx);
void AssetSaleReversal(PostingContext& ctx);

// Depreciation, deferred expenses, receivable, payable and fund adjustments
// and carry-overs to the opening capital: lines move their own subjects and
// the total moves one counter subject. One pair of blocks serves every type
// below; the document type picks the variant.
void CounterSubjectAudit(PostingContext& ctx);
void CounterSubjectReversal(PostingContext& ctx);
QStringList DepreciationTypes(); // depreciation and deferred expenses
QStringList AdjustmentTypes();   // receivable, payable and fund adjustments, carry-overs

void VoucherAudit(PostingContext& ctx);
void VoucherReversal(PostingContext& ctx);
