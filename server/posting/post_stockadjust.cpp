// Stock that leaves or enters one store without a purchase or a sale: losses
// and gifts leave the sending store at cost, received gifts and overflows
// enter the receiving store at its current unit cost. Each books its total
// between the stock subject and its own expense or income subject.

#include "documents/stocktakesheet.h"
#include "stockmove.h"

namespace {

// Every kind books its total against this subject, looked up by name on each audit and each
// reversal.
const QString StockSubject = QStringLiteral("库存商品");

// Parameterises OutgoingAudit and OutgoingReversal. typeName goes into the red-letter copy through
// CompleteReversal, and expenseSubject takes the other side of the stock total. gift switches on
// the customer check, the pass over goods the store does not keep, and the points move.
struct OutgoingKind {
    QString typeName;
    QString expenseSubject;
    bool gift = false;
};

// A loss refuses an empty line list. A gift instead refuses a header without a customer, and a
// gift with no lines passes with a zero total.
const OutgoingKind LossKind { QStringLiteral("报损单"), QStringLiteral("商品报损"), false };
const OutgoingKind GiftKind { QStringLiteral("赠送单"), QStringLiteral("商品赠出"), true };

// Carries its own refusal texts because RequireHeaderId and RequireLines take the text to throw.
struct IncomingKind {
    QString typeName;
    QString incomeSubject;
    QString noStoreText;
    QString noLinesText;
    bool gift = false;
};

// Only the received gift (gift true) demands a customer.
const IncomingKind OverflowKind { QStringLiteral("报溢单"), QStringLiteral("商品报溢收入"), QStringLiteral("请录入分店仓库。"),
    QStringLiteral("请录入报溢的商品。"), false };
const IncomingKind ReceivedGiftKind { QStringLiteral("获赠单"), QStringLiteral("商品获赠收入"), QStringLiteral("请录入收货仓库。"),
    QStringLiteral("请录入获赠的商品。"), true };

// A gift moves the customer's points by the header's jfchange (sign +1 on
// audit, -1 on reversal) when there is a change, a customer and its row.
void MoveGiftPoints(PostingContext& ctx, double sign)
{
    // The new points go through ShopPoints in long double. For example, jf 100 plus jfchange
    // 12.345 is snapped to 11234.5 cents, rounded half away from zero to 11235, and stored as
    // 112.35.
    const double change = Num(ctx.header, QStringLiteral("jfchange"));
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    if (change == 0 || customerid == 0)
        return;
    const auto row = PostingRow(ctx, QStringLiteral("select jf from customer where id=?"), { customerid });
    // A customer row that is gone moves nothing and refuses nothing.
    if (!row)
        return;
    PostingExec(ctx, QStringLiteral("update customer set jf=? where id=?"),
        { ShopPoints(static_cast<long double>(Num(*row, QStringLiteral("jf"))) + sign * change), customerid });
}

void OutgoingAudit(PostingContext& ctx, const OutgoingKind& kind)
{
    RequireHeader(ctx);
    // A zero sending store is refused before the block begins.
    const qint64 from = RequireHeaderId(ctx, QStringLiteral("chstoreid"), QStringLiteral("请录入发货仓库。"));

    BeginBlock(ctx);
    // The lines are read inside the block, so the same lines move stock and decide the refusals
    // below.
    const QList<DirectRow> lines = LoadLines(ctx);
    if (kind.gift) {
        if (Int(ctx.header, QStringLiteral("customerid")) == 0)
            throw PostingRefusal(QStringLiteral("请输入往来客商。"));
    } else if (lines.isEmpty()) {
        throw PostingRefusal(QStringLiteral("请录入报损的商品。"));
    }
    // Above StockPreloadLimit lines, LookupStockRow takes the first of several stock rows for the
    // goods. At or below it, goods with two rows in the store count as missing.
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 lineId = Int(line, QStringLiteral("id"));
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        // LookupStockRow rather than FindStockRow, so that a gift can pass a missing row instead
        // of being refused at once.
        std::optional<StockRow> row = LookupStockRow(ctx, goodsid, from, manyLines);
        if (!row) {
            if (!kind.gift || !GoodsExists(ctx, goodsid))
                throw PostingRefusal(MissingStockText);
            // A gift passes over goods the store does not keep; the line
            // records that nothing left, so its reversal passes over it too.
            UpdateLine(ctx, lineId, { { QStringLiteral("cknumber"), 0.0 }, { QStringLiteral("ckmoney"), 0.0 } });
            continue;
        }
        // This refuses goods whose kcnumber times kcmoney is already negative, unless the context
        // allows negative cost, before anything leaves.
        RefuseNegativeCostBefore(ctx, *row);
        // With no given cost, StockOut takes the unit cost times number, and an emptied row hands
        // its leftover money to the cost. For example, 4 units worth 10 and 1 taken give cost 2.5,
        // leaving 3 units worth 7.5.
        const double cost = StockOut(ctx, *row, number);
        // These figures are what the reversal puts back, so it never recomputes a cost.
        UpdateLine(ctx, lineId, { { QStringLiteral("cknumber"), number }, { QStringLiteral("ckmoney"), cost } });
        total += cost;
    }
    // Points move only once every line has left.
    if (kind.gift)
        MoveGiftPoints(ctx, 1);

    // The columns are fixed: a negative total is written as it is.
    if (total != 0) {
        // Both postings write a subchange row and move the subject's running figures. A missing
        // subject fails the posting.
        PostSubjectByName(ctx, StockSubject, JournalColumn::Decrease, static_cast<double>(total));
        PostSubjectByName(ctx, kind.expenseSubject, JournalColumn::Increase, static_cast<double>(total));
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

// No store check here: the reversal trusts the sending store the audit used.
void OutgoingReversal(PostingContext& ctx, const OutgoingKind& kind)
{
    RequireHeader(ctx);
    // Refuses documents dated before the start of the current month.
    CheckReversalMonth(ctx);
    const qint64 from = Int(ctx.header, QStringLiteral("chstoreid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0;
    for (const DirectRow& line : lines) {
        const double cknumber = Num(line, QStringLiteral("cknumber"));
        const double ckmoney = Num(line, QStringLiteral("ckmoney"));
        // Nothing left with this gift line: nothing comes back.
        if (kind.gift && cknumber == 0 && ckmoney == 0)
            continue;
        // A stock row removed since the audit is refused here, for losses and for gifts that did
        // leave.
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), from, manyLines);
        // This puts back the recorded ckmoney rather than the current unit cost. The after-move
        // check runs only when cknumber is negative.
        StockInUnchecked(ctx, row, cknumber, ckmoney);
        total += ckmoney;
    }
    if (kind.gift)
        MoveGiftPoints(ctx, -1);

    if (total != 0) {
        // MoveSubjectByName moves figures without journal rows, because CompleteReversal deletes
        // the audit's rows. Stock goes up and the expense subject down by the same total.
        MoveSubjectByName(ctx, StockSubject, static_cast<double>(total));
        MoveSubjectByName(ctx, kind.expenseSubject, -static_cast<double>(total));
    }
    StocktakeSheet::PutBackDifference(ctx.db, ctx.id); // a stocktaking difference is booked no more
    // Deletes the journal rows, marks the header reversed, and copies header and lines under a new
    // id with typeName in its description.
    CompleteReversal(ctx, kind.typeName);
    CommitBlock(ctx, FailedReply);
}

void IncomingAudit(PostingContext& ctx, const IncomingKind& kind)
{
    RequireHeader(ctx);
    const qint64 into = RequireHeaderId(ctx, QStringLiteral("jhstoreid"), kind.noStoreText);

    BeginBlock(ctx);
    // Both incoming kinds refuse an empty line list, each with its own text, before a received
    // gift's customer is checked.
    const QList<DirectRow> lines = RequireLines(ctx, kind.noLinesText);
    if (kind.gift && Int(ctx.header, QStringLiteral("customerid")) == 0)
        throw PostingRefusal(MissingCounterpartText);
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double total = 0;
    for (const DirectRow& line : lines) {
        const double number = Num(line, QStringLiteral("number"));
        // The receiving store must already hold a stock row for the goods, or the audit is
        // refused.
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), into, manyLines);
        RefuseNegativeCostBefore(ctx, row);
        // The value is taken before the receipt, so it reflects the row as it stood.
        const double value = ValueAtCost(ctx, row, number);
        // A positive number runs no after-move check; a negative one is checked as goods taken
        // out.
        StockInUnchecked(ctx, row, number, value);
        // The reversal takes back exactly these figures.
        UpdateLine(ctx, Int(line, QStringLiteral("id")), { { QStringLiteral("rknumber"), number }, { QStringLiteral("rkmoney"), value } });
        total += value;
    }

    if (total != 0) {
        // Both sides go in the Increase column: stock grows and so does the income subject.
        PostSubjectByName(ctx, StockSubject, JournalColumn::Increase, static_cast<double>(total));
        PostSubjectByName(ctx, kind.incomeSubject, JournalColumn::Increase, static_cast<double>(total));
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void IncomingReversal(PostingContext& ctx, const IncomingKind& kind)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 into = Int(ctx.header, QStringLiteral("jhstoreid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0;
    for (const DirectRow& line : lines) {
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), into, manyLines);
        // The subjects move by the sum of what TakeBackStock answers per line, not by the stored
        // rkmoney directly.
        total += TakeBackStock(ctx, row, Num(line, QStringLiteral("rknumber")), Num(line, QStringLiteral("rkmoney")), false);
    }

    if (total != 0) {
        // Both subjects fall by the total, without journal rows, mirroring the audit's two
        // increases.
        MoveSubjectByName(ctx, StockSubject, -static_cast<double>(total));
        MoveSubjectByName(ctx, kind.incomeSubject, -static_cast<double>(total));
    }
    StocktakeSheet::PutBackDifference(ctx.db, ctx.id); // a stocktaking difference is booked no more
    CompleteReversal(ctx, kind.typeName);
    CommitBlock(ctx, FailedReply);
}

} // namespace

// Each public entry point pairs one kind's table with the shared audit or reversal.
void StockLossAudit(PostingContext& ctx) { OutgoingAudit(ctx, LossKind); }
void StockLossReversal(PostingContext& ctx) { OutgoingReversal(ctx, LossKind); }
void GiftAudit(PostingContext& ctx) { OutgoingAudit(ctx, GiftKind); }
void GiftReversal(PostingContext& ctx) { OutgoingReversal(ctx, GiftKind); }
void ReceivedGiftAudit(PostingContext& ctx) { IncomingAudit(ctx, ReceivedGiftKind); }
void ReceivedGiftReversal(PostingContext& ctx) { IncomingReversal(ctx, ReceivedGiftKind); }
void OverflowAudit(PostingContext& ctx) { IncomingAudit(ctx, OverflowKind); }
void OverflowReversal(PostingContext& ctx) { IncomingReversal(ctx, OverflowKind); }
