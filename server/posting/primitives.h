#pragma once
#include "Uposting.h"
#include "storage/directrow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

// The steps every posting block is built from. They run inside the block's
// transaction on the session's database; none of them commits. A refusal
// throws PostingRefusal (the frame rolls back and answers its text); any
// database failure throws and becomes "操作失败。".

// Above this many lines a document finds its stock rows the way a whole
// store's stock is searched: the first row of the goods in the store. Up to
// it a line's stock row counts as found only when it is the only one.
constexpr int StockPreloadLimit = 37;

inline const QString MissingStockText =
    QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。");
inline const QString MissingCounterpartText = QStringLiteral("请录入往来客商。");

// ---- reading ---------------------------------------------------------------

// Rows of a statement with bound values, read out completely.
QList<DirectRow> PostingRows(PostingContext& ctx, const QString& sql, const QVariantList& values = {});
// The first row, or none.
std::optional<DirectRow> PostingRow(PostingContext& ctx, const QString& sql, const QVariantList& values = {});
// A statement that changes rows. The figures it binds are checked first: one
// beyond what the books hold ends the posting with FigureRangeError.
void PostingExec(PostingContext& ctx, const QString& sql, const QVariantList& values = {});
// Moves figures of one row by the deltas: they are read inside the
// transaction and written back as their sums, so that a running balance
// passes the same check as any figure written. A row that is not there is
// passed over (the answer is false).
bool AddToFigures(PostingContext& ctx, const QString& table, qint64 id, const QList<QPair<QString, double>>& deltas);

// The value of a record's column as it is stored (invalid when there is no
// such column).
QVariant Field(const DirectRow& r, const QString& name);
// Field values of a record; NULL (or a missing column) reads as 0 or "".
double Num(const DirectRow& r, const QString& name);
qint64 Int(const DirectRow& r, const QString& name);
QString Txt(const DirectRow& r, const QString& name);

// Points as the shop sees and keeps them: two decimals, rounded half away
// from zero after the binary residue of a rate (100 × 0.29 is
// 28.999999999999996 in binary) is snapped off, so that a member step of 29
// is reached by 29 points.
double ShopPoints(long double points);

// A business setting row (mkey, name), the first when there are several,
// read once per call at its first use.
std::optional<DirectRow> SettingRow(PostingContext& ctx, const QString& mkey, const QString& name);
// All setting rows of a key in id order, read once per call.
const QList<DirectRow>& SettingRows(PostingContext& ctx, const QString& mkey);
// The setting row as stored now, for a step that must see it inside its
// own transaction.
std::optional<DirectRow> StoredSettingRow(PostingContext& ctx, const QString& mkey, const QString& name);
// True when the setting row exists with f_value "true".
bool SettingOn(PostingContext& ctx, const QString& mkey, const QString& name);

// ---- header and lines --------------------------------------------------------

// An id in the header, refusing the document with missingText when it is 0.
qint64 RequireHeaderId(const PostingContext& ctx, const QString& column, const QString& missingText);

// Reads the document's header into ctx.header; false when it is gone.
bool LoadHeader(PostingContext& ctx);
// The same for the blocks, unless the call has read it already: a header
// that vanished fails the posting.
void RequireHeader(PostingContext& ctx);
// The document's lines in their stored order.
QList<DirectRow> LoadLines(PostingContext& ctx);
// The same, refusing a document without lines with emptyText.
QList<DirectRow> RequireLines(PostingContext& ctx, const QString& emptyText);
// Writes fields of one line.
void UpdateLine(PostingContext& ctx, qint64 lineId, const QList<QPair<QString, QVariant>>& fields);
// Fails the posting when the stored header is already audited (for an
// audit) or already reversed (for a reversal).
void CheckHeaderGuard(PostingContext& ctx);
// Writes fields of the header. Outside a block's transaction the stored row
// is read again first: an audit of a header already audited, or a reversal
// of one already reversed, fails the posting (another client got there
// first); inside one, BeginBlock checked that.
void EditHeader(PostingContext& ctx, const QList<QPair<QString, QVariant>>& fields);

// The reversal blocks' period check, before any transaction.
void CheckReversalMonth(PostingContext& ctx);

// The name of a goods item for messages ("" when it is gone).
QString GoodsName(PostingContext& ctx, qint64 goodsid);
bool GoodsExists(PostingContext& ctx, qint64 goodsid);

// ---- stock -------------------------------------------------------------------

struct StockRow {
    qint64 id = 0;
    qint64 goodsid = 0;
    qint64 storeid = 0;
    double kcnumber = 0;
    double kcmoney = 0;
};

// The stock row of the goods in the store, read inside the transaction.
// manyLines is true for documents above StockPreloadLimit lines.
std::optional<StockRow> LookupStockRow(PostingContext& ctx, qint64 goodsid, qint64 storeid, bool manyLines);
// The same, refusing the document when there is none.
StockRow FindStockRow(PostingContext& ctx, qint64 goodsid, qint64 storeid, bool manyLines);

// kcmoney / kcnumber; with no quantity the goods' jhprice when above 0, else 0.
double UnitCost(PostingContext& ctx, const StockRow& row);

enum class StockProblem { None, NegativeStock, NegativeCost };
// Check before a move: the row's unit cost is negative (and that is not allowed).
bool NegativeCostBefore(PostingContext& ctx, const StockRow& row);
// Checks after a move on the row's new values: negative stock (quantity, and
// in the full form also value), then negative unit cost.
StockProblem CheckAfterMove(PostingContext& ctx, const StockRow& row, bool fullForm);
// The texts of the stock checks (without a leading "|").
QString NegativeCostBeforeText(const QString& goodsName);
QString StockProblemText(StockProblem problem, const QString& goodsName);
// Refuses when the unit cost is negative before a move.
void RefuseNegativeCostBefore(PostingContext& ctx, const StockRow& row);

// Writes the row's quantity and value.
void SaveStockRow(PostingContext& ctx, const StockRow& row);
// Receipt at a given value, full after-move checks (refusing).
void StockIn(PostingContext& ctx, StockRow& row, double quantity, double amount);
// A receipt without the after-move checks, where a block takes goods in
// whatever the row held before. A quantity below 0 takes goods out instead:
// the row that loses them meets the checks of goods taken out (quantity
// only) and refuses at once.
void StockInUnchecked(PostingContext& ctx, StockRow& row, double quantity, double amount);
// Receipt at the current unit cost, taken before the move; answers the value.
double StockInAtCost(PostingContext& ctx, StockRow& row, double quantity);

struct StockOutResult {
    StockProblem problem = StockProblem::None;
    double cost = 0;
};
// Issue: cost at the unit cost unless given; quantity-only checks; when the
// quantity reaches exactly 0 the remaining value leaves with it. The row is
// written only when no check failed.
StockOutResult TryStockOut(PostingContext& ctx, StockRow& row, double quantity, std::optional<double> givenCost = {});
// The same, refusing on a failed check; answers the cost.
double StockOut(PostingContext& ctx, StockRow& row, double quantity, std::optional<double> givenCost = {});

// ---- prices, counterparts, orders -------------------------------------------

void UpdatePurchasePrices(PostingContext& ctx, qint64 goodsid, double price, double lsj);

enum class CounterpartKind { Supplier, Customer, Other };

// The counterpart row exists.
bool CounterpartExists(PostingContext& ctx, qint64 customerid);
CounterpartKind KindOfClass(const QString& classPath);

// Moves the balance of a counterpart row by payableDelta (> 0: the shop owes
// it more or is owed less) and records the move in the header's increase or
// decrease. The row must exist.
void MoveCounterpartRow(PostingContext& ctx, qint64 customerid, double payableDelta);
// The whole step: refuses a missing customerid ("请录入往来客商。") and a
// missing row (missingText), then MoveCounterpartRow.
void MoveCounterpartBalance(PostingContext& ctx, double payableDelta, const QString& missingText);
// Reversal side: moves the row's balance only, the header keeps its values.
void ShiftCounterpartBalance(PostingContext& ctx, qint64 customerid, double payableDelta);

// The order a delivery executes, of one of the kinds: the order its header
// names by id (ddid). An audit of a document that names only a number
// (ddbh, typed by the clerk or saved before documents named their order by
// id) takes the counterpart's open order of that number (or one made for no
// counterpart yet), or its only one.
// 0 for none.
qint64 FindOrder(PostingContext& ctx, const QStringList& orderTypes);
// Writes down on the header the order the audit counted on.
void LinkOrder(PostingContext& ctx, qint64 orderId);
// The order line the delivery line was made from (the line's ddhid names
// it) gets sfnumberhj += delta. A line that names none, or none the order
// has, is given by the audit the first line of its goods that still waits
// for some (else the first of its goods) and keeps it for the reversal.
void AdvanceOrderLine(PostingContext& ctx, qint64 orderId, const DirectRow& line, double delta);

// ---- subjects and the journal -------------------------------------------------

enum class JournalColumn { Increase, Decrease }; // zjmoney, jsmoney

// The id of a system subject by name (case ignored); 0 when missing.
qint64 SubjectByName(PostingContext& ctx, const QString& name);
bool SubjectExists(PostingContext& ctx, qint64 subjectid);
// The id of a new journal row (subchange) of the open block. Every journal
// row a block writes takes its id here: the first from the counter, the
// next ones following on from it, and the counter is brought up to the last
// by SettleJournalCounter before the commit (in the block's transaction, so
// a rollback takes back both).
qint64 NewJournalId(PostingContext& ctx);
void SettleJournalCounter(PostingContext& ctx);
// The journal's table and the key of the counter rows in systemset.
inline const QString JournalTable = QStringLiteral("subchange");
inline const QString JournalCounterKey = QStringLiteral("标识");
// Moves the subject (zjmoney: balance grows by amount, jsmoney: shrinks) and
// appends its journal row. A subject that is not there refuses the posting
// with "操作失败。": its movement must not land on another subject.
void PostSubject(PostingContext& ctx, qint64 subjectid, JournalColumn column, double amount);
void PostSubjectByName(PostingContext& ctx, const QString& name, JournalColumn column, double amount);
// Posts the system subject by the size of amount: in zjmoney when it is above
// 0, in jsmoney when below; nothing when 0.
void PostSubjectBySign(PostingContext& ctx, const QString& name, long double amount);
// Reversal side: moves ljmoney and bymoney by delta, no journal row; a
// subject that is not there is passed over.
void MoveSubject(PostingContext& ctx, qint64 subjectid, double delta);
void MoveSubjectByName(PostingContext& ctx, const QString& name, double delta);

// ---- completing the document ---------------------------------------------------

void MarkAudited(PostingContext& ctx, const QList<QPair<QString, QVariant>>& extra = {});
void MarkReversed(PostingContext& ctx);
void DeleteJournal(PostingContext& ctx);
void RedLetterCopy(PostingContext& ctx, const QString& typeName);
// A reversal's closing steps: the journal rows go, the header is marked
// reversed and gets its red-letter copy named typeName.
void CompleteReversal(PostingContext& ctx, const QString& typeName);
// The red-letter copy of the header alone, for documents without lines.
void RedLetterHeaderCopy(PostingContext& ctx, const QString& typeName);
