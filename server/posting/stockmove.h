#pragma once
#include "primitives.h"

// Steps shared by the blocks that move stock between stores or in and out
// of one store without a purchase or a sale: transfers, losses, gifts,
// overflows, cost adjustment and dismantling.

// The value of a quantity at the row's cost: number × kcmoney / kcnumber,
// multiplied first; with no quantity in the row number × the goods'
// jhprice, or 0 when jhprice is not above 0.
double ValueAtCost(PostingContext& ctx, const StockRow& row, double number);

// A reversal taking back what its audit put into a row: the row gives up
// the quantity and the amount; the after-move checks (full form: quantity
// and value; otherwise quantity only) refuse at once; when the row is left
// with no quantity its remaining value leaves too. Answers the amount taken.
double TakeBackStock(PostingContext& ctx, StockRow& row, double quantity, double amount, bool fullForm);

// Both subjects move by amount, in the column its sign chooses (zjmoney for
// a rise, jsmoney with the positive amount for a fall); nothing when 0.
void PostSubjectPairBySign(PostingContext& ctx, const QString& first, const QString& second, long double amount);

// The blocks of this family.
void SamePriceTransferAudit(PostingContext& ctx);
void SamePriceTransferReversal(PostingContext& ctx);
void PriceChangeTransferAudit(PostingContext& ctx);
void PriceChangeTransferReversal(PostingContext& ctx);
void StockLossAudit(PostingContext& ctx);
void StockLossReversal(PostingContext& ctx);
void GiftAudit(PostingContext& ctx);
void GiftReversal(PostingContext& ctx);
void ReceivedGiftAudit(PostingContext& ctx);
void ReceivedGiftReversal(PostingContext& ctx);
void OverflowAudit(PostingContext& ctx);
void OverflowReversal(PostingContext& ctx);
void CostAdjustmentAudit(PostingContext& ctx);
void CostAdjustmentReversal(PostingContext& ctx);
void InspectionAudit(PostingContext& ctx);
void InspectionReversal(PostingContext& ctx);
void DismantlingAudit(PostingContext& ctx);
void DismantlingReversal(PostingContext& ctx);
