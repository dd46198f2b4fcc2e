/*
 * Declares the audit and reversal block of each of the six lending and borrowing document kinds,
 * which LoanBlocks() pairs with their kinds.
 */
#pragma once
#include "Uposting.h"

// The posting blocks of lending and borrowing of goods.
void LendOutAudit(PostingContext& ctx);
void LendOutReversal(PostingContext& ctx);
void LendReturnAudit(PostingContext& ctx);
void LendReturnReversal(PostingContext& ctx);
void LendToSaleAudit(PostingContext& ctx);
void LendToSaleReversal(PostingContext& ctx);
void BorrowInAudit(PostingContext& ctx);
void BorrowInReversal(PostingContext& ctx);
void BorrowGiveBackAudit(PostingContext& ctx);
void BorrowGiveBackReversal(PostingContext& ctx);
void BorrowToPurchaseAudit(PostingContext& ctx);
void BorrowToPurchaseReversal(PostingContext& ctx);
