#pragma once
#include "Uposting.h"

// The reversal of a sale paid partly from stored-value cards gives each card
// back what the document's moves took from it, in the block's transaction:
// the balance goes up and the card journal gets a row naming the document.
// The reversal of a document that topped a card up (其它收入单) takes the
// top-up back the same way; a top-up the card has spent since refuses the
// reversal.
// The moves are those the server recorded for the document (never its note,
// which a clerk can edit). A document saved before moves were recorded has
// none; what its note says was taken from a card is named in the reply as
// not given back. The reply tells the clerk either way.
void GiveBackCardSpends(PostingContext& ctx);

// What stored-value cards paid of the document: the spends its recorded
// moves took less what they gave back; 0 for a set whose card journal does
// not name documents. A sale counts it in the buyer's amount spent, and the
// reversal, reading the same moves before it gives them back, takes the same
// figure back.
double DocumentCardSpend(PostingContext& ctx);
