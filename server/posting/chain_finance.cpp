#include "blocks.h"

// The posting blocks of expenses, income, funds, receipts, payments, assets, adjustments and vouchers.
QList<PostingBlock> FinanceBlocks()
{
    return {};
}
