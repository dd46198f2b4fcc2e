#pragma once
// The rules every kind that sells goods posts by: 零售单, 批发单 and
// 借转销售单, whichever way they come to be audited (the document window,
// its print-then-audit, the drafts browser, a document made from an order or
// a template). Each rule is one function; the audits call them and nothing
// else decides the same question.
#include "Uposting.h"

#include <QString>
#include <QVariant>

// A selling line's discount below 1 asks for "销售打折权限" and no less
// than the user's lowest factor; whether the factor lies in (0, 1] at all
// is the document rules' (LineDiscountRefusal, records/doclinerules.h), met
// when the document is saved and again when it is audited. An empty text
// when the line may be posted.
QString DiscountRightRefusal(Session& session, double zk);

// A line sold below its cost (margin < 0): a user who may see costs
// ("查看成本及毛利权限") is asked and goes on with "yes"; anybody else is
// refused without learning the cost. Throws PostingRefusal.
void CheckBelowCost(PostingContext& ctx, qint64 goodsid, double margin);

// What a sale was paid with. The deal (成交金额) is what is left to pay
// after the cards paid their part: the lines' total less the deal less
// the cards' part is what the clerk took off (去零头).
struct SalePayment {
    long double goods = 0; // the lines' amounts
    double deal = 0;       // 成交金额
    double paid = 0;       // 实收金额
    double cards = 0;      // what stored-value cards paid of it
};

// In cents, what was taken off the lines' total beyond the cards' part.
long long RoundedOffCents(const SalePayment& p);

// The refusal of the amount taken off: it needs "收款去零头权限", and no
// more than the limit the right carries (0 for none). Empty when the
// payment may be posted.
QString SalePaymentRefusal(Session& session, const SalePayment& p);

// The payment of the document in ctx with the lines' total; the cards'
// part as the card journal records it for the document.
SalePayment DocumentPayment(PostingContext& ctx, long double goods);

// A sale's money as its journal takes it: the lines' total, or what was
// taken off it, in whole cents (the lines' amounts are whole cents; their
// sum keeps no binary residue).
double SaleCents(long double amount);

// What the buyer spent on the sale: the cash received and what the cards
// paid. The audit adds it to the customer's 累计消费, the reversal and the
// year end take the same figure back.
double CountedSpending(double paid, double cards);

// What an audited document of kind djtype moved its customer's 累计消费 by
// as a sale or a sales return (0 for every other kind): a sale its counted
// spending, a return what it paid back.
double SaleSpending(const QString& djtype, double paid, double cards);
