#include "blocks.h"

// The posting blocks of transfers, losses, gifts, overflows, cost adjustment, inspection and dismantling.
QList<PostingBlock> StockMoveBlocks()
{
    return {};
}
