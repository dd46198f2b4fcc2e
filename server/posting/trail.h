#pragma once
#include <QHash>

// What a posting block has moved so far, kept for the check of the books
// before its commit (books.h): the stock rows it touched as they were before
// the block, how far it moved each subject, and the journal a reversal
// deleted. It lives for one block.
struct PostingTrail {
    struct StockBefore {
        qint64 goodsid = 0;
        double kcnumber = 0;
        double kcmoney = 0;
    };
    QHash<qint64, StockBefore> stock;          // by storegoods id
    QHash<qint64, long double> subjects;       // by subject id: the change of ljmoney
    QHash<qint64, long double> deletedJournal; // by subject id: zjmoney − jsmoney of the rows deleted
    // The highest journal id when the block began: the rows above it are the
    // block's own (a row of an earlier document that had the same id is not).
    qint64 journalFloor = 0;
    // The value left in rows the block emptied, by goods id: a row of no
    // goods keeps no value, so what it held goes to the cost of sales.
    QHash<qint64, long double> residue;
    // What an audit booked from emptied rows, found as its reversal deleted
    // the journal: it stays booked, under the reversal's red-letter copy.
    long double auditResidue = 0;
    // The red-letter copy the reversal made (0: none yet).
    qint64 redLetterId = 0;
    // The last journal id the block took (0: none yet), and whether the
    // counter row still stands below it: the ids after the first follow on
    // from it, and the counter is written once before the commit.
    qint64 lastJournalId = 0;
    bool journalCounterBehind = false;
    // The journal counter's row and the first id it gives, read with the
    // floor as the block began (0: no counter row, or one that is no whole
    // number: the first id is taken from the counter itself).
    qint64 journalCounterRow = 0;
    qint64 journalNextId = 0;
};
