#pragma once
#include "Uposting.h"

// The net under every posting block, met before its commit. Whatever a block
// did, the books it leaves must agree with themselves:
// - an audit's journal rows name subjects that are there, every subject the
//   audit moved moved by exactly its journal, and the rows balance: the
//   increases of asset and expense subjects (debits) equal those of the
//   other subjects (credits), to the cent, summed in extended precision,
//   each subject's side read from the root of its class. No document of
//   any kind is spared;
// - a reversal leaves no journal row of the document, every subject its
//   journal named is still there, and what it moved back is out of balance
//   by exactly as much as the journal it deleted (so a balanced audit is
//   reversed balanced);
// - the stock rows the block moved agree with the document's lines: an
//   audit moves each goods item by what its lines record as taken in less
//   given out (rknumber − cknumber, rkmoney − ckmoney), a reversal moves the
//   goods it touches back by that quantity;
// - the value the stock rows moved is what the block moved "库存商品" by: an
//   audit of any kind, so one that moves no stock leaves the subject where
//   it is, and a reversal that moves stock.
// A block that fails the net is refused with a text that says so, and rolled
// back like any refusal.
void CheckBooks(PostingContext& ctx);

// Books what rows the block emptied held (the trail's residue) from the
// stock to the cost of sales: an audit under its own journal, a reversal
// under its red-letter copy, which also keeps what the reversed audit booked
// so. Met before the check, at the commit.
void BookEmptiedRows(PostingContext& ctx);

// A new trail for the block that has just begun its transaction.
void StartTrail(PostingContext& ctx);

// The trail's notes, made by the primitives as they move things.
// A stock row as it is before the block first moves it.
void NoteStockRow(PostingContext& ctx, qint64 id, qint64 goodsid, double kcnumber, double kcmoney);
// A subject moved by delta (ljmoney).
void NoteSubjectMove(PostingContext& ctx, qint64 subjectid, double delta);
// The journal of the document, as a reversal is about to delete it.
void NoteDeletedJournal(PostingContext& ctx);
