#pragma once
#include "Uposting.h"

// The posting blocks, one audit and one reversal per document family.
void PurchaseAudit(PostingContext& ctx);
void PurchaseReversal(PostingContext& ctx);
void PurchaseReturnAudit(PostingContext& ctx);
void PurchaseReturnReversal(PostingContext& ctx);
void SaleAudit(PostingContext& ctx);
void SaleReversal(PostingContext& ctx);
void SalesReturnAudit(PostingContext& ctx);
void SalesReturnReversal(PostingContext& ctx);

// The chains of the other document families, in their own files.
QList<PostingBlock> StockMoveBlocks(); // transfers, losses, gifts, overflows, cost adjustment, inspection, dismantling
QList<PostingBlock> FinanceBlocks();   // expenses, income, funds, receipts and payments, assets, adjustments, vouchers
QList<PostingBlock> LoanBlocks();      // lending and borrowing of goods
