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
