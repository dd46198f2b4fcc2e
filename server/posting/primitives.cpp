#include "primitives.h"

#include "cents.h"

#include "session/settingscache.h"

#include "books.h"

#include "records/wholetransaction.h"
#include "storage/statementcache.h"
#include "numtext.h"
#include "sqltext.h"

#include <QSqlField>

#include <array>
#include <cmath>

namespace {

// Every statement of a posting comes prepared from the connection's cache
// and is bound and read through SQLite itself; it is reset when the step
// that runs it has read what it needs.
void RunPosting(DirectQuery& q, const QString& sql, const QVariantList& values)
{
    CheckBoundFigures(sql, values);
    if (!q.exec(values))
        throw MethodError(q.lastError());
}

QString SetList(const QList<QPair<QString, QVariant>>& fields, QVariantList* values)
{
    QStringList parts;
    for (const auto& f : fields) {
        parts << SqlIdent(f.first) + QStringLiteral("=?");
        values->append(f.second);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

// ---- reading -------------------------------------------------------------------

QList<DirectRow> PostingRows(PostingContext& ctx, const QString& sql, const QVariantList& values)
{
    QList<DirectRow> rows;
    DirectQuery q(ctx.db, sql);
    RunPosting(q, sql, values);
    while (q.next())
        rows.append(q.row());
    // A read that failed part way is no shorter list of rows.
    if (q.failed())
        throw MethodError(q.lastError());
    return rows;
}

std::optional<DirectRow> PostingRow(PostingContext& ctx, const QString& sql, const QVariantList& values)
{
    DirectQuery q(ctx.db, sql);
    RunPosting(q, sql, values);
    if (!q.next()) {
        if (q.failed())
            throw MethodError(q.lastError());
        return std::nullopt;
    }
    return q.row();
}

void PostingExec(PostingContext& ctx, const QString& sql, const QVariantList& values)
{
    DirectQuery q(ctx.db, sql);
    RunPosting(q, sql, values);
}

bool AddToFigures(PostingContext& ctx, const QString& table, qint64 id, const QList<QPair<QString, double>>& deltas)
{
    QStringList columns;
    for (const auto& d : deltas)
        columns << SqlIdent(d.first);
    const auto row = PostingRow(ctx,
        QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + SqlIdent(table)
            + QStringLiteral(" where id=?"),
        { id });
    if (!row)
        return false;
    QList<QPair<QString, QVariant>> fields;
    for (const auto& d : deltas)
        fields.append({ d.first, Num(*row, d.first) + d.second });
    QVariantList values;
    const QString set = SetList(fields, &values);
    values.append(id);
    // The figures of a subject move; its name stays, and so do the ids
    // kept by name.
    std::optional<SettingsCache::FiguresOnly> figures;
    if (table.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0)
        figures.emplace();
    PostingExec(ctx, QStringLiteral("update ") + SqlIdent(table) + QStringLiteral(" set ") + set + QStringLiteral(" where id=?"), values);
    return true;
}

namespace {

// A column of a row found by its name. A posting reads the same few
// columns by the same names over and over: the place each name was last
// found at in a shape is remembered. The slot holds the name itself, so a
// name that meets its slot's text at the same address is that very text.
struct SeenField {
    QString name;
    quint64 shape = 0;
    int index = -1;
};

SeenField& SeenSlot(const QString& name, quint64 shape)
{
    thread_local std::array<SeenField, 256> seen {};
    return seen[((reinterpret_cast<quintptr>(name.constData()) >> 4) ^ quintptr(shape)) & 255];
}

} // namespace

QVariant Field(const DirectRow& r, const QString& name)
{
    const DirectShape* shape = r.shape();
    if (!shape)
        return QVariant();
    SeenField& s = SeenSlot(name, shape->serial());
    if (s.shape != shape->serial() || s.name.constData() != name.constData() || s.name.size() != name.size())
        s = { name, shape->serial(), shape->indexOf(name) };
    return r.value(s.index);
}

double Num(const DirectRow& r, const QString& name)
{
    const QVariant v = Field(r, name);
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return TextNumber(v.toString());
    return v.toDouble();
}

double ShopPoints(long double points)
{
    const long double cents = std::round(points * 100.0L * 1e6L) / 1e6L;
    return static_cast<double>(std::round(cents) / 100.0L);
}

qint64 Int(const DirectRow& r, const QString& name)
{
    const QVariant v = Field(r, name);
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

QString Txt(const DirectRow& r, const QString& name)
{
    const QVariant v = Field(r, name);
    if (v.isNull() || !v.isValid())
        return QString();
    return v.toString();
}

std::optional<DirectRow> StoredSettingRow(PostingContext& ctx, const QString& mkey, const QString& name)
{
    return PostingRow(ctx, QStringLiteral("select * from systemset where mkey=? and name=? order by id"), { mkey, name });
}

const QList<DirectRow>& SettingRows(PostingContext& ctx, const QString& mkey)
{
    auto it = ctx.settings.constFind(mkey);
    if (it == ctx.settings.constEnd())
        it = ctx.settings.insert(mkey, SettingsCache::Rows(ctx.db, mkey, [&] {
            return PostingRows(ctx, QStringLiteral("select * from systemset where mkey=? order by id"), { mkey });
        }));
    return *it;
}

std::optional<DirectRow> SettingRow(PostingContext& ctx, const QString& mkey, const QString& name)
{
    const QString key = mkey + QLatin1Char('\n') + name;
    auto it = ctx.setting.constFind(key);
    if (it == ctx.setting.constEnd())
        it = ctx.setting.insert(key, SettingsCache::Row(ctx.db, mkey, name, [&] { return StoredSettingRow(ctx, mkey, name); }));
    return *it;
}

bool SettingOn(PostingContext& ctx, const QString& mkey, const QString& name)
{
    const auto row = SettingRow(ctx, mkey, name);
    return row && Txt(*row, QStringLiteral("f_value")) == QLatin1String("true");
}

// ---- header and lines ------------------------------------------------------------

qint64 RequireHeaderId(const PostingContext& ctx, const QString& column, const QString& missingText)
{
    const qint64 id = Int(ctx.header, column);
    if (id == 0)
        throw PostingRefusal(missingText);
    return id;
}

bool LoadHeader(PostingContext& ctx)
{
    const auto row = PostingRow(ctx, QStringLiteral("select * from maincheck where id=?"), { ctx.id });
    ctx.headerLoaded = row.has_value();
    if (!row)
        return false;
    ctx.header = *row;
    return true;
}

void RequireHeader(PostingContext& ctx)
{
    // The frame read the header at the start of the call; the guard in the
    // block's transaction catches a document that another call posted since.
    if (!ctx.headerLoaded && !LoadHeader(ctx))
        throw MethodError(QStringLiteral("document header is gone"));
}

QList<DirectRow> LoadLines(PostingContext& ctx)
{
    return PostingRows(ctx, QStringLiteral("select * from detailcheck where checkid=? order by id"), { ctx.id });
}

QList<DirectRow> RequireLines(PostingContext& ctx, const QString& emptyText)
{
    QList<DirectRow> lines = LoadLines(ctx);
    if (lines.isEmpty())
        throw PostingRefusal(emptyText);
    return lines;
}

void UpdateLine(PostingContext& ctx, qint64 lineId, const QList<QPair<QString, QVariant>>& fields)
{
    QVariantList values;
    const QString set = SetList(fields, &values);
    values.append(lineId);
    PostingExec(ctx, QStringLiteral("update detailcheck set ") + set + QStringLiteral(" where id=?"), values);
}

void CheckHeaderGuard(PostingContext& ctx)
{
    // A header the call read inside the joined transaction of a document
    // saved and audited at once is the stored one: nobody else writes
    // until that transaction ends.
    if (ctx.headerLoaded && JoinedTransaction::Holds(ctx.db))
        return;
    const auto stored = PostingRow(ctx, QStringLiteral("select ifcheck, ifrollback from maincheck where id=?"), { ctx.id });
    if (!stored)
        throw MethodError(QStringLiteral("document header is gone"));
    if (ctx.dotype == AuditAction && Txt(*stored, QStringLiteral("ifcheck")) == QLatin1String("true"))
        throw MethodError(QStringLiteral("document already audited"));
    if (ctx.dotype == ReverseAction && Txt(*stored, QStringLiteral("ifrollback")) == QLatin1String("true"))
        throw MethodError(QStringLiteral("document already reversed"));
}

void EditHeader(PostingContext& ctx, const QList<QPair<QString, QVariant>>& fields)
{
    // Inside the block's transaction the guard was met when it began, and
    // nobody else writes until it ends.
    if (!ctx.tx)
        CheckHeaderGuard(ctx);
    QVariantList values;
    const QString set = SetList(fields, &values);
    values.append(ctx.id);
    PostingExec(ctx, QStringLiteral("update maincheck set ") + set + QStringLiteral(" where id=?"), values);
    for (const auto& f : fields)
        if (ctx.header.contains(f.first))
            ctx.header.setValue(f.first, f.second);
}

void CheckReversalMonth(PostingContext& ctx)
{
    const auto month = PostingRow(ctx, QStringLiteral("select qsdate from monthtable where yf='本月' order by id"));
    if (month && Txt(ctx.header, QStringLiteral("rq")) < Txt(*month, QStringLiteral("qsdate")))
        throw PostingRefusal(QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。"));
}

QString GoodsName(PostingContext& ctx, qint64 goodsid)
{
    const auto row = PostingRow(ctx, QStringLiteral("select name from goods where id=?"), { goodsid });
    return row ? Txt(*row, QStringLiteral("name")) : QString();
}

bool GoodsExists(PostingContext& ctx, qint64 goodsid)
{
    return PostingRow(ctx, QStringLiteral("select id from goods where id=?"), { goodsid }).has_value();
}

// ---- stock -----------------------------------------------------------------------

std::optional<StockRow> LookupStockRow(PostingContext& ctx, qint64 goodsid, qint64 storeid, bool manyLines)
{
    const QList<DirectRow> rows = PostingRows(ctx,
        QStringLiteral("select id, goodsid, storeid, kcnumber, kcmoney from storegoods "
                       "where goodsid=? and storeid=? order by id"),
        { goodsid, storeid });
    // A document of many lines searches the store's stock for the goods and
    // takes the first row; a short one takes the row only when it is alone.
    if (rows.isEmpty() || (!manyLines && rows.size() != 1))
        return std::nullopt;
    const DirectRow& r = rows.first();
    StockRow row;
    row.id = Int(r, QStringLiteral("id"));
    row.goodsid = goodsid;
    row.storeid = storeid;
    row.kcnumber = Num(r, QStringLiteral("kcnumber"));
    row.kcmoney = Num(r, QStringLiteral("kcmoney"));
    NoteStockRow(ctx, row.id, goodsid, row.kcnumber, row.kcmoney);
    return row;
}

StockRow FindStockRow(PostingContext& ctx, qint64 goodsid, qint64 storeid, bool manyLines)
{
    const auto row = LookupStockRow(ctx, goodsid, storeid, manyLines);
    if (!row)
        throw PostingRefusal(MissingStockText);
    return *row;
}

double UnitCost(PostingContext& ctx, const StockRow& row)
{
    if (row.kcnumber != 0)
        return row.kcmoney / row.kcnumber;
    const auto goods = PostingRow(ctx, QStringLiteral("select jhprice from goods where id=?"), { row.goodsid });
    const double jhprice = goods ? Num(*goods, QStringLiteral("jhprice")) : 0;
    return jhprice > 0 ? jhprice : 0;
}

bool NegativeCostBefore(PostingContext& ctx, const StockRow& row)
{
    return !ctx.AllowNegativeCost ? row.kcnumber * row.kcmoney < 0 : false;
}

StockProblem CheckAfterMove(PostingContext& ctx, const StockRow& row, bool fullForm)
{
    if (!ctx.AllowNegativeStock && (row.kcnumber < 0 || (fullForm && row.kcmoney < 0)))
        return StockProblem::NegativeStock;
    if (!ctx.AllowNegativeCost && row.kcnumber * row.kcmoney < 0)
        return StockProblem::NegativeCost;
    return StockProblem::None;
}

QString NegativeCostBeforeText(const QString& goodsName)
{
    return QStringLiteral("【") + goodsName
        + QStringLiteral("】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。");
}

QString StockProblemText(StockProblem problem, const QString& goodsName)
{
    switch (problem) {
    case StockProblem::NegativeStock:
        return QStringLiteral("此操作后【") + goodsName + QStringLiteral("】将会出现负库存，请先审核别的单据。");
    case StockProblem::NegativeCost:
        return QStringLiteral("此操作后【") + goodsName
            + QStringLiteral("】的成本单价将会变成负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。");
    case StockProblem::None:
        break;
    }
    return QString();
}

void RefuseNegativeCostBefore(PostingContext& ctx, const StockRow& row)
{
    if (NegativeCostBefore(ctx, row))
        throw PostingRefusal(NegativeCostBeforeText(GoodsName(ctx, row.goodsid)));
}

void SaveStockRow(PostingContext& ctx, const StockRow& row)
{
    // The net before the commit compares every row with what it held before
    // the block; a row the block did not look up is read as it is first.
    if (!ctx.trail.stock.contains(row.id)) {
        const auto stored = PostingRow(ctx, QStringLiteral("select goodsid, kcnumber, kcmoney from storegoods where id=?"), { row.id });
        if (stored)
            NoteStockRow(ctx, row.id, Int(*stored, QStringLiteral("goodsid")), Num(*stored, QStringLiteral("kcnumber")),
                Num(*stored, QStringLiteral("kcmoney")));
    }
    PostingExec(ctx, QStringLiteral("update storegoods set kcnumber=?, kcmoney=? where id=?"),
        { row.kcnumber, row.kcmoney, row.id });
}

namespace {

// A receipt, checked after the move when checked (fullForm: the checks of a
// receipt; else those of goods taken out).
void Receive(PostingContext& ctx, StockRow& row, double quantity, double amount, bool checked, bool fullForm)
{
    StockRow moved = row;
    moved.kcnumber = row.kcnumber + quantity;
    moved.kcmoney = row.kcmoney + amount;
    if (checked) {
        const StockProblem problem = CheckAfterMove(ctx, moved, fullForm);
        if (problem != StockProblem::None)
            throw PostingRefusal(StockProblemText(problem, GoodsName(ctx, row.goodsid)));
    }
    // A row the receipt empties keeps no value (a purchase into negative
    // stock, say): what is left goes to the cost of sales at the commit.
    if (moved.kcnumber == 0 && moved.kcmoney != 0) {
        ctx.trail.residue[row.goodsid] += moved.kcmoney;
        moved.kcmoney = 0;
    }
    SaveStockRow(ctx, moved);
    row = moved;
}

} // namespace

void StockIn(PostingContext& ctx, StockRow& row, double quantity, double amount)
{
    Receive(ctx, row, quantity, amount, true, true);
}

void StockInUnchecked(PostingContext& ctx, StockRow& row, double quantity, double amount)
{
    Receive(ctx, row, quantity, amount, quantity < 0, false);
}

double StockInAtCost(PostingContext& ctx, StockRow& row, double quantity)
{
    const double value = UnitCost(ctx, row) * quantity;
    StockIn(ctx, row, quantity, value);
    return value;
}

StockOutResult TryStockOut(PostingContext& ctx, StockRow& row, double quantity, std::optional<double> givenCost)
{
    StockOutResult result;
    result.cost = givenCost ? *givenCost : UnitCost(ctx, row) * quantity;
    StockRow moved = row;
    moved.kcnumber = row.kcnumber - quantity;
    moved.kcmoney = row.kcmoney - result.cost;
    result.problem = CheckAfterMove(ctx, moved, false);
    if (result.problem != StockProblem::None)
        return result;
    // An emptied row keeps no value: the rounding residue leaves with the goods.
    if (moved.kcnumber == 0) {
        result.cost += moved.kcmoney;
        moved.kcmoney = 0;
    }
    SaveStockRow(ctx, moved);
    row = moved;
    return result;
}

double StockOut(PostingContext& ctx, StockRow& row, double quantity, std::optional<double> givenCost)
{
    const StockOutResult r = TryStockOut(ctx, row, quantity, givenCost);
    if (r.problem != StockProblem::None)
        throw PostingRefusal(StockProblemText(r.problem, GoodsName(ctx, row.goodsid)));
    return r.cost;
}

// ---- prices, counterparts, orders ----------------------------------------------------

void UpdatePurchasePrices(PostingContext& ctx, qint64 goodsid, double price, double lsj)
{
    PostingExec(ctx, QStringLiteral("update goods set jhprice=? where id=?"), { price, goodsid });
    if (lsj > 0)
        PostingExec(ctx, QStringLiteral("update goods set lsprice=? where id=?"), { lsj, goodsid });
}

CounterpartKind KindOfClass(const QString& classPath)
{
    if (classPath.startsWith(QStringLiteral("/供货商")))
        return CounterpartKind::Supplier;
    if (classPath.startsWith(QStringLiteral("/零售客户")) || classPath.startsWith(QStringLiteral("/批发客户")))
        return CounterpartKind::Customer;
    return CounterpartKind::Other;
}

namespace {

// Moves a counterpart row's own balance; answers its kind.
CounterpartKind ShiftBalance(PostingContext& ctx, qint64 customerid, double payableDelta)
{
    const auto row = PostingRow(ctx, QStringLiteral("select class, ysmoney, yfmoney from customer where id=?"), { customerid });
    if (!row)
        throw MethodError(QStringLiteral("counterpart row is gone"));
    const CounterpartKind kind = KindOfClass(Txt(*row, QStringLiteral("class")));
    if (kind == CounterpartKind::Supplier) {
        const double yfmoney = Num(*row, QStringLiteral("yfmoney")) + payableDelta;
        PostingExec(ctx, QStringLiteral("update customer set yfmoney=? where id=?"), { yfmoney, customerid });
    } else if (kind == CounterpartKind::Customer) {
        const double ysmoney = Num(*row, QStringLiteral("ysmoney")) - payableDelta;
        PostingExec(ctx, QStringLiteral("update customer set ysmoney=? where id=?"), { ysmoney, customerid });
    }
    return kind;
}

} // namespace

void MoveCounterpartRow(PostingContext& ctx, qint64 customerid, double payableDelta)
{
    const CounterpartKind kind = ShiftBalance(ctx, customerid, payableDelta);
    if (kind == CounterpartKind::Supplier) {
        if (payableDelta > 0)
            EditHeader(ctx, { { QStringLiteral("increase"), payableDelta } });
        else
            EditHeader(ctx, { { QStringLiteral("decrease"), -payableDelta } });
    } else if (kind == CounterpartKind::Customer) {
        if (payableDelta < 0)
            EditHeader(ctx, { { QStringLiteral("increase"), -payableDelta } });
        else
            EditHeader(ctx, { { QStringLiteral("decrease"), payableDelta } });
    }
}

bool CounterpartExists(PostingContext& ctx, qint64 customerid)
{
    return PostingRow(ctx, QStringLiteral("select id from customer where id=?"), { customerid }).has_value();
}

void MoveCounterpartBalance(PostingContext& ctx, double payableDelta, const QString& missingText)
{
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    if (customerid == 0)
        throw PostingRefusal(MissingCounterpartText);
    if (!CounterpartExists(ctx, customerid))
        throw PostingRefusal(missingText);
    MoveCounterpartRow(ctx, customerid, payableDelta);
}

void ShiftCounterpartBalance(PostingContext& ctx, qint64 customerid, double payableDelta)
{
    ShiftBalance(ctx, customerid, payableDelta);
}

namespace {

QString KindMarks(const QStringList& orderTypes, QVariantList* values)
{
    QStringList marks;
    for (const QString& t : orderTypes) {
        marks << QStringLiteral("?");
        values->append(t);
    }
    return QStringLiteral("djtype in (") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
}

} // namespace

qint64 FindOrder(PostingContext& ctx, const QStringList& orderTypes)
{
    QVariantList values;
    const QString kinds = KindMarks(orderTypes, &values);
    if (const qint64 linked = Int(ctx.header, QStringLiteral("ddid")); linked != 0) {
        values.prepend(linked);
        const auto row = PostingRow(ctx, QStringLiteral("select id from maincheck where id=? and ") + kinds, values);
        return row ? Int(*row, QStringLiteral("id")) : 0;
    }
    // Only an audit looks an order up by its number: a reversal takes back
    // from the order its audit wrote down, or from none.
    if (ctx.dotype != AuditAction)
        return 0;
    const QString number = Txt(ctx.header, QStringLiteral("ddbh")).trimmed();
    if (number.isEmpty())
        return 0;
    // A number typed by the clerk names the counterpart's own order of that
    // number (or one made for no counterpart yet), the open one before an
    // executed one; two of them name none.
    values << number << Int(ctx.header, QStringLiteral("customerid"));
    const QList<DirectRow> rows = PostingRows(ctx,
        QStringLiteral("select id, ifcheck from maincheck where ") + kinds
            + QStringLiteral(" and number=? and ifnull(customerid,0) in (0,?) order by id"),
        values);
    QList<qint64> open, all;
    for (const DirectRow& r : rows) {
        all << Int(r, QStringLiteral("id"));
        if (Txt(r, QStringLiteral("ifcheck")) != QLatin1String("true"))
            open << Int(r, QStringLiteral("id"));
    }
    if (open.size() == 1)
        return open.first();
    return open.isEmpty() && all.size() == 1 ? all.first() : 0;
}

void LinkOrder(PostingContext& ctx, qint64 orderId)
{
    if (orderId != 0 && Int(ctx.header, QStringLiteral("ddid")) != orderId)
        EditHeader(ctx, { { QStringLiteral("ddid"), orderId } });
}

void AdvanceOrderLine(PostingContext& ctx, qint64 orderId, const DirectRow& line, double delta)
{
    if (orderId == 0)
        return;
    const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
    const qint64 key = Int(line, QStringLiteral("ddhid"));
    std::optional<DirectRow> target;
    if (key != 0)
        target = PostingRow(ctx,
            QStringLiteral("select id, sfnumberhj from detailcheck where checkid=? and coalesce(ddhid,id)=? and goodsid=? order by id"),
            { orderId, key, goodsid });
    // A reversal takes back exactly where its audit counted: a line whose
    // audit found no order line of its goods counted nowhere, whatever
    // lines the order has since.
    if (!target && ctx.dotype != AuditAction)
        return;
    if (!target) {
        // A line the clerk typed names no order line (nor does one whose
        // order line is not there, as an order taken in from another site
        // without its lines' identities): the audit gives it the first line
        // of the goods that still waits for some, else the first line of
        // the goods, and writes it down for the reversal.
        target = PostingRow(ctx,
            QStringLiteral("select id, sfnumberhj, coalesce(ddhid,id) as hkey from detailcheck where checkid=? and goodsid=? "
                           "order by case when ? then number>ifnull(sfnumberhj,0) else ifnull(sfnumberhj,0)>0 end desc, id"),
            { orderId, goodsid, ctx.dotype == AuditAction ? 1 : 0 });
        if (target && ctx.dotype == AuditAction)
            UpdateLine(ctx, Int(line, QStringLiteral("id")), { { QStringLiteral("ddhid"), Int(*target, QStringLiteral("hkey")) } });
    }
    if (!target)
        return;
    // Summed in the thousandths quantities are kept in: no binary residue
    // is left on the order line.
    const double done = ThousandthsQuantity(QuantityThousandths(Num(*target, QStringLiteral("sfnumberhj"))) + QuantityThousandths(delta));
    PostingExec(ctx, QStringLiteral("update detailcheck set sfnumberhj=? where id=?"), { done, Int(*target, QStringLiteral("id")) });
}

// ---- subjects and the journal ----------------------------------------------------------

qint64 SubjectByName(PostingContext& ctx, const QString& name)
{
    // Inside the block's transaction no other writer runs, and no posting
    // adds, renames or removes a subject: a name found once stands.
    if (ctx.tx)
        if (const auto it = ctx.subjectIds.constFind(name); it != ctx.subjectIds.constEnd())
            return *it;
    const qint64 id = SettingsCache::SubjectId(ctx.db, name, true, [&] {
        const auto row = PostingRow(ctx, QStringLiteral("select id from subject where name=? collate nocase order by id"), { name });
        return row ? Int(*row, QStringLiteral("id")) : qint64(0);
    });
    if (ctx.tx)
        ctx.subjectIds.insert(name, id);
    return id;
}

namespace {

// A subject's running figures (ljmoney, bymoney) moved by delta; false when
// the subject is not there. One statement writes them and gives back what
// it wrote, which must be figures the books hold; a row whose figures are
// not numbers, or a delta that is none, goes the way of AddToFigures.
bool MoveSubjectFigures(PostingContext& ctx, qint64 subjectid, double delta)
{
    if (std::isfinite(delta)) {
        SettingsCache::FiguresOnly figures;
        DirectQuery q(ctx.db, QStringLiteral("update subject set ljmoney=ljmoney+?, bymoney=bymoney+? "
                                             "where id=? and typeof(ljmoney)='real' and typeof(bymoney)='real' returning ljmoney, bymoney"));
        if (!q.exec({ delta, delta, subjectid }))
            throw MethodError(q.lastError());
        if (q.next()) {
            const double ljmoney = q.value(0).toDouble();
            const double bymoney = q.value(1).toDouble();
            // Beyond what the books hold: the block rolls back what was written.
            CheckFigure(ljmoney);
            CheckFigure(bymoney);
            return true;
        }
        if (q.failed())
            throw MethodError(q.lastError());
    }
    return AddToFigures(ctx, QStringLiteral("subject"), subjectid, { { QStringLiteral("ljmoney"), delta }, { QStringLiteral("bymoney"), delta } });
}

} // namespace

bool SubjectExists(PostingContext& ctx, qint64 subjectid)
{
    return PostingRow(ctx, QStringLiteral("select id from subject where id=?"), { subjectid }).has_value();
}

qint64 NewJournalId(PostingContext& ctx)
{
    PostingTrail& t = ctx.trail;
    if (t.lastJournalId == 0 && t.journalCounterRow != 0) {
        // The counter read as the block began: nobody else writes until it
        // ends, and the counter row is written once before the commit.
        t.lastJournalId = t.journalNextId;
        t.journalCounterBehind = true;
    } else if (t.lastJournalId == 0) {
        // The counter gives an id above every row of the journal, so the
        // ones after it are free as well.
        t.lastJournalId = NextId(ctx.db, JournalTable);
        t.journalCounterBehind = false;
    } else {
        ++t.lastJournalId;
        t.journalCounterBehind = true;
    }
    return t.lastJournalId;
}

void SettleJournalCounter(PostingContext& ctx)
{
    if (!ctx.trail.journalCounterBehind)
        return;
    if (ctx.trail.journalCounterRow != 0)
        PostingExec(ctx, QStringLiteral("update systemset set f_value=? where id=?"),
            { QString::number(ctx.trail.lastJournalId), ctx.trail.journalCounterRow });
    else
        SetCounter(ctx.db, JournalTable, ctx.trail.lastJournalId);
    ctx.trail.journalCounterBehind = false;
}

void PostSubject(PostingContext& ctx, qint64 subjectid, JournalColumn column, double amount)
{
    const double delta = column == JournalColumn::Increase ? amount : -amount;
    // A subject that is not there moves nothing and fails the posting.
    if (subjectid == 0
        || !MoveSubjectFigures(ctx, subjectid, delta))
        throw MethodError(QStringLiteral("subject %1 is missing").arg(subjectid));
    NoteSubjectMove(ctx, subjectid, delta);
    const qint64 id = NewJournalId(ctx);
    const QString col = column == JournalColumn::Increase ? QStringLiteral("zjmoney") : QStringLiteral("jsmoney");
    PostingExec(ctx,
        QStringLiteral("insert into subchange (id, checkid, subjectid, ") + col + QStringLiteral(") values (?,?,?,?)"),
        { id, ctx.id, subjectid, amount });
}

void PostSubjectByName(PostingContext& ctx, const QString& name, JournalColumn column, double amount)
{
    const qint64 id = SubjectByName(ctx, name);
    if (id == 0)
        throw MethodError(QStringLiteral("system subject missing: ") + name);
    PostSubject(ctx, id, column, amount);
}

void PostSubjectBySign(PostingContext& ctx, const QString& name, long double amount)
{
    if (amount > 0)
        PostSubjectByName(ctx, name, JournalColumn::Increase, static_cast<double>(amount));
    else if (amount < 0)
        PostSubjectByName(ctx, name, JournalColumn::Decrease, static_cast<double>(-amount));
}

void MoveSubject(PostingContext& ctx, qint64 subjectid, double delta)
{
    if (subjectid == 0)
        return;
    if (MoveSubjectFigures(ctx, subjectid, delta))
        NoteSubjectMove(ctx, subjectid, delta);
}

void MoveSubjectByName(PostingContext& ctx, const QString& name, double delta)
{
    MoveSubject(ctx, SubjectByName(ctx, name), delta);
}

// ---- completing the document ---------------------------------------------------------------

void MarkAudited(PostingContext& ctx, const QList<QPair<QString, QVariant>>& extra)
{
    QList<QPair<QString, QVariant>> fields {
        { QStringLiteral("runner"), ctx.username },
        { QStringLiteral("ifcheck"), QStringLiteral("true") },
    };
    fields += extra;
    EditHeader(ctx, fields);
}

void MarkReversed(PostingContext& ctx)
{
    EditHeader(ctx, {
                        { QStringLiteral("runner"), ctx.username },
                        { QStringLiteral("ifrollback"), QStringLiteral("true") },
                    });
}

void DeleteJournal(PostingContext& ctx)
{
    NoteDeletedJournal(ctx);
    PostingExec(ctx, QStringLiteral("delete from subchange where checkid=?"), { ctx.id });
}

namespace {

// insert into T (cols) select <col or ?>... from T where id=?: a copy of one
// row in column order with some columns replaced.
void CopyRow(PostingContext& ctx, const QString& table, qint64 sourceId, const QList<QPair<QString, QVariant>>& replaced)
{
    const QList<TableColumn> columns = TableColumns(ctx.db, table);
    QStringList names, exprs;
    QVariantList values;
    for (const TableColumn& c : columns) {
        names << SqlIdent(c.name);
        bool done = false;
        for (const auto& r : replaced) {
            if (r.first.compare(c.name, Qt::CaseInsensitive) == 0) {
                exprs << QStringLiteral("?");
                values << r.second;
                done = true;
                break;
            }
        }
        if (!done)
            exprs << SqlIdent(c.name);
    }
    values << sourceId;
    PostingExec(ctx,
        QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
            + QStringLiteral(") select ") + exprs.join(QLatin1Char(',')) + QStringLiteral(" from ") + table
            + QStringLiteral(" where id=?"),
        values);
}


// The red-letter copy of the header under a new id; answers that id.
qint64 CopyHeaderRedLetter(PostingContext& ctx, const QString& typeName)
{
    const auto stored = PostingRow(ctx, QStringLiteral("select rq, djtype from maincheck where id=?"), { ctx.id });
    if (!stored)
        throw MethodError(QStringLiteral("document header is gone"));
    const qint64 newId = NextId(ctx.db, QStringLiteral("maincheck"));
    const QString description = QStringLiteral("红字反冲【") + Txt(*stored, QStringLiteral("rq")) + QStringLiteral("】的【")
        + typeName + QStringLiteral("】");
    CopyRow(ctx, QStringLiteral("maincheck"), ctx.id,
        { { QStringLiteral("id"), newId }, { QStringLiteral("description"), description },
            { QStringLiteral("djtype"), Txt(*stored, QStringLiteral("djtype")) } });
    // The copy stays its original's whatever is later made of its number
    // and note (documents/redcopies.h).
    PostingExec(ctx, QStringLiteral("insert or replace into redcopy (checkid, originalid) values (?, ?)"), { newId, ctx.id });
    return newId;
}

} // namespace

void RedLetterCopy(PostingContext& ctx, const QString& typeName)
{
    const qint64 newId = CopyHeaderRedLetter(ctx, typeName);
    ctx.trail.redLetterId = newId;
    for (const DirectRow& line : LoadLines(ctx)) {
        const qint64 lineId = NextId(ctx.db, QStringLiteral("detailcheck"));
        CopyRow(ctx, QStringLiteral("detailcheck"), Int(line, QStringLiteral("id")),
            { { QStringLiteral("id"), lineId }, { QStringLiteral("checkid"), newId } });
    }
}

void RedLetterHeaderCopy(PostingContext& ctx, const QString& typeName)
{
    ctx.trail.redLetterId = CopyHeaderRedLetter(ctx, typeName);
}

void CompleteReversal(PostingContext& ctx, const QString& typeName)
{
    DeleteJournal(ctx);
    MarkReversed(ctx);
    RedLetterCopy(ctx, typeName);
}
