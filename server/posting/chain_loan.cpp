#include "blocks.h"

// The posting blocks of lending and borrowing of goods.
QList<PostingBlock> LoanBlocks()
{
    return {};
}
