#pragma once
// What a year end keeps of the open business with counterparts, so that each
// counterpart's balance stays the sum of its open items: every audited,
// standing sale and purchase not settled in full on the closing day stays
// in the documents, with its lines, its number, date and amount and what was
// settled of it, and so do the receipts and payments that settled part of
// it; a receipt or payment with a part no document took (money paid ahead)
// stays too, with the document it names. The receivable and payable
// document queries still list the open documents, their detail still adds
// up to what remains of them, and a later receipt or payment settles them.
#include "session/methods.h"

// The condition (on maincheck as alias) of a document that is an open item
// on day: a sale (零售单, 批发单, 借转销售单) or purchase (进货单, 借进转进货单)
// of a counterpart, audited and standing, whose amount (cjmoney) exceeds by
// a cent or more what was settled of it (skje) by the day: what receipts
// and payments dated after it settled does not count.
QString OpenItemCondition(const QString& alias, const QString& day);

// The condition (on maincheck as m) of what the year end closing on day
// keeps of the open business.
QString OpenBusinessCondition(const QString& day);

// Readies the open business dated up to the closing day for the new year:
// its effect on the counterparts' balances is in the balances they open at,
// so it carries no movement any more (increase and decrease are emptied and
// the ledgers do not count it again after the opening).
void CarryOpenBusiness(Session& s, const QString& day);
