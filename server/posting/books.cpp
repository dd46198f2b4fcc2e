#include "books.h"

#include "primitives.h"

#include "subjectclass.h"

#include <QSet>
#include <cfloat>
#include <cmath>

namespace {

const QString StockSubject = QStringLiteral("库存商品");

// Two sums agree to the cent. Far up the range a double holds fewer places
// than that, so there the sums may part by what rounding each figure to a
// double can do.
bool SameToTheCent(long double a, long double b, long double magnitude = 0)
{
    const long double slack = 0.005L + magnitude * 8 * DBL_EPSILON;
    return std::fabs(static_cast<double>(a - b)) < static_cast<double>(slack);
}

// +1 or −1 for what an increase of the subject is on the debit side, from
// the root of its class.
int Nature(const QString& classPath) { return SubjectNature(classPath); }

QString Marks(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// The nature of each subject of ids that is there.
QHash<qint64, int> Natures(PostingContext& ctx, const QSet<qint64>& ids)
{
    QHash<qint64, int> natures;
    if (ids.isEmpty())
        return natures;
    QVariantList values;
    for (qint64 id : ids)
        values << id;
    for (const DirectRow& r : PostingRows(ctx,
             QStringLiteral("select id, class from subject where id in (") + Marks(values.size()) + QStringLiteral(")"), values))
        natures.insert(Int(r, QStringLiteral("id")), Nature(Txt(r, QStringLiteral("class"))));
    return natures;
}

bool AuditJournalAgrees(PostingContext& ctx)
{
    QHash<qint64, long double> journal;
    long double imbalance = 0, magnitude = 0;
    for (const DirectRow& r : PostingRows(ctx,
             QStringLiteral("select j.subjectid, j.zjmoney, j.jsmoney, s.id as found, s.class from subchange j "
                            "left join subject s on s.id=j.subjectid where j.checkid=? and j.id>? order by j.id"),
             { ctx.id, ctx.trail.journalFloor })) {
        // A row on a subject that is not there is on neither side of the books.
        if (r.value(QStringLiteral("found")).isNull())
            return false;
        const long double moved = static_cast<long double>(Num(r, QStringLiteral("zjmoney"))) - Num(r, QStringLiteral("jsmoney"));
        journal[Int(r, QStringLiteral("subjectid"))] += moved;
        imbalance += Nature(Txt(r, QStringLiteral("class"))) * moved;
        magnitude += std::fabs(static_cast<double>(moved));
    }
    QSet<qint64> subjects(journal.keyBegin(), journal.keyEnd());
    for (auto it = ctx.trail.subjects.cbegin(); it != ctx.trail.subjects.cend(); ++it)
        subjects.insert(it.key());
    for (qint64 id : subjects) {
        const long double moved = ctx.trail.subjects.value(id);
        if (!SameToTheCent(moved, journal.value(id), std::fabs(static_cast<double>(moved))))
            return false;
    }
    return SameToTheCent(imbalance, 0, magnitude);
}

bool ReversalJournalAgrees(PostingContext& ctx)
{
    if (PostingRow(ctx, QStringLiteral("select id from subchange where checkid=?"), { ctx.id }))
        return false;
    QSet<qint64> ids;
    for (auto it = ctx.trail.subjects.cbegin(); it != ctx.trail.subjects.cend(); ++it)
        ids.insert(it.key());
    for (auto it = ctx.trail.deletedJournal.cbegin(); it != ctx.trail.deletedJournal.cend(); ++it)
        ids.insert(it.key());
    const QHash<qint64, int> natures = Natures(ctx, ids);
    long double imbalance = 0, magnitude = 0;
    for (auto it = natures.cbegin(); it != natures.cend(); ++it) {
        const long double net = ctx.trail.subjects.value(it.key()) + ctx.trail.deletedJournal.value(it.key());
        imbalance += it.value() * net;
        magnitude += std::fabs(static_cast<double>(ctx.trail.subjects.value(it.key())))
            + std::fabs(static_cast<double>(ctx.trail.deletedJournal.value(it.key())));
    }
    return SameToTheCent(imbalance, 0, magnitude);
}

// A reversal deleted a journal row of a subject that is gone: what the row
// booked cannot be taken back, and the other side of it would move alone.
bool JournalNamesGoneSubject(PostingContext& ctx)
{
    QSet<qint64> ids;
    for (auto it = ctx.trail.deletedJournal.cbegin(); it != ctx.trail.deletedJournal.cend(); ++it)
        ids.insert(it.key());
    return Natures(ctx, ids).size() != ids.size();
}

struct GoodsMove {
    long double number = 0;
    long double money = 0;
    long double magnitude = 0;
};

bool StockAgreesWithLines(PostingContext& ctx, bool audit, long double* valueMoved, long double* valueMagnitude)
{
    // What the block moved, per goods item, from the rows as they were.
    QHash<qint64, GoodsMove> moved;
    if (!ctx.trail.stock.isEmpty()) {
        QVariantList ids;
        for (auto it = ctx.trail.stock.cbegin(); it != ctx.trail.stock.cend(); ++it)
            ids << it.key();
        for (const DirectRow& r : PostingRows(ctx,
                 QStringLiteral("select id, kcnumber, kcmoney from storegoods where id in (") + Marks(ids.size()) + QStringLiteral(")"),
                 ids)) {
            const PostingTrail::StockBefore before = ctx.trail.stock.value(Int(r, QStringLiteral("id")));
            GoodsMove& m = moved[before.goodsid];
            const long double number = static_cast<long double>(Num(r, QStringLiteral("kcnumber"))) - before.kcnumber;
            const long double money = static_cast<long double>(Num(r, QStringLiteral("kcmoney"))) - before.kcmoney;
            const long double magnitude = std::fabs(before.kcmoney) + std::fabs(Num(r, QStringLiteral("kcmoney")));
            m.number += number;
            m.money += money;
            m.magnitude += magnitude;
            *valueMoved += money;
            *valueMagnitude += magnitude;
        }
    }

    // What the lines record, per goods item: taken in less given out.
    QHash<qint64, GoodsMove> recorded;
    for (const DirectRow& r : PostingRows(ctx,
             QStringLiteral("select goodsid, rknumber, rkmoney, cknumber, ckmoney from detailcheck where checkid=?"), { ctx.id })) {
        GoodsMove& m = recorded[Int(r, QStringLiteral("goodsid"))];
        m.number += static_cast<long double>(Num(r, QStringLiteral("rknumber"))) - Num(r, QStringLiteral("cknumber"));
        m.money += static_cast<long double>(Num(r, QStringLiteral("rkmoney"))) - Num(r, QStringLiteral("ckmoney"));
        m.magnitude += std::fabs(Num(r, QStringLiteral("rkmoney"))) + std::fabs(Num(r, QStringLiteral("ckmoney")));
    }

    if (audit) {
        // Every goods item moved by what its lines record, and nothing else moved.
        QSet<qint64> goods(moved.keyBegin(), moved.keyEnd());
        for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
            goods.insert(it.key());
        for (qint64 g : goods) {
            const GoodsMove m = moved.value(g), l = recorded.value(g);
            // An emptied row gave what it held to the cost of sales.
            const long double money = m.money + ctx.trail.residue.value(g);
            if (!SameToTheCent(m.number, l.number) || !SameToTheCent(money, l.money, m.magnitude + l.magnitude))
                return false;
        }
    } else {
        // A reversal gives back the quantities its lines record of the goods
        // it moves; their value may take a row's rounding residue along, so
        // it is held to the stock subject below.
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            if (!SameToTheCent(it->number, -recorded.value(it.key()).number))
                return false;
    }
    return true;
}

// The value the stock rows moved is what the block moved "库存商品" by. An
// audit is held to it whatever its kind: one that moves no stock moves the
// subject by nothing. A reversal that moves no stock is not: it moves back
// what a journal booked before the audits were held to it.
bool StockSubjectAgrees(PostingContext& ctx, bool audit, long double valueMoved, long double valueMagnitude)
{
    if (!audit && ctx.trail.stock.isEmpty())
        return true;
    const qint64 stockSubject = SubjectByName(ctx, StockSubject);
    const long double booked = stockSubject ? ctx.trail.subjects.value(stockSubject) : 0;
    return SameToTheCent(valueMoved, booked, valueMagnitude + std::fabs(static_cast<double>(booked)));
}

} // namespace

void NoteStockRow(PostingContext& ctx, qint64 id, qint64 goodsid, double kcnumber, double kcmoney)
{
    if (!ctx.trail.stock.contains(id))
        ctx.trail.stock.insert(id, { goodsid, kcnumber, kcmoney });
}

void NoteSubjectMove(PostingContext& ctx, qint64 subjectid, double delta) { ctx.trail.subjects[subjectid] += delta; }

void NoteDeletedJournal(PostingContext& ctx)
{
    long double stockBooked = 0;
    const qint64 stockSubject = SubjectByName(ctx, StockSubject);
    for (const DirectRow& r :
        PostingRows(ctx, QStringLiteral("select subjectid, zjmoney, jsmoney from subchange where checkid=?"), { ctx.id })) {
        const long double moved = static_cast<long double>(Num(r, QStringLiteral("zjmoney"))) - Num(r, QStringLiteral("jsmoney"));
        ctx.trail.deletedJournal[Int(r, QStringLiteral("subjectid"))] += moved;
        if (Int(r, QStringLiteral("subjectid")) == stockSubject)
            stockBooked += moved;
    }
    // The audit booked to the stock subject what its goods lines took in
    // less gave out, less what rows it emptied gave to the cost of sales.
    const auto lines = PostingRow(ctx,
        QStringLiteral("select count(*) as n, total(rkmoney) - total(ckmoney) as v from detailcheck where checkid=? and ifnull(goodsid,0)<>0"),
        { ctx.id });
    if (lines && lines->value(0).toLongLong() > 0) {
        const long double residue = static_cast<long double>(lines->value(1).toDouble()) - stockBooked;
        if (std::fabs(static_cast<double>(residue)) >= 0.005)
            ctx.trail.auditResidue += residue;
    }
}

void BookEmptiedRows(PostingContext& ctx)
{
    long double residue = 0;
    for (auto it = ctx.trail.residue.cbegin(); it != ctx.trail.residue.cend(); ++it)
        residue += it.value();
    const bool reversal = ctx.dotype != AuditAction;
    const qint64 home = reversal ? ctx.trail.redLetterId : ctx.id;
    if ((residue == 0 && ctx.trail.auditResidue == 0) || home == 0)
        return;
    const qint64 document = ctx.id;
    ctx.id = home;
    try {
        // Value out of the stock, into the cost of sales (a negative value
        // the other way round).
        // A binary residue far below a cent is no value to book.
        if (std::fabs(static_cast<double>(residue)) >= 1e-9) {
            PostSubjectBySign(ctx, StockSubject, -residue);
            PostSubjectBySign(ctx, QStringLiteral("销售成本"), residue);
        }
        // What the reversed audit gave to the cost of sales stays there: its
        // rows are kept under the red-letter copy.
        if (reversal && ctx.trail.auditResidue != 0) {
            const long double kept = ctx.trail.auditResidue;
            auto row = [&](const QString& name, long double amount) {
                const qint64 id = NewJournalId(ctx);
                const QString column = amount > 0 ? QStringLiteral("zjmoney") : QStringLiteral("jsmoney");
                PostingExec(ctx, QStringLiteral("insert into subchange (id, checkid, subjectid, ") + column + QStringLiteral(") values (?,?,?,?)"),
                    { id, home, SubjectByName(ctx, name), static_cast<double>(std::fabs(static_cast<double>(amount))) });
            };
            row(StockSubject, -kept);
            row(QStringLiteral("销售成本"), kept);
        }
    } catch (...) {
        ctx.id = document;
        throw;
    }
    ctx.id = document;
}

void StartTrail(PostingContext& ctx)
{
    ctx.trail = PostingTrail();
    // The floor and the journal's counter in one read: the first journal
    // id of the block is the one after the higher of the two, as the
    // counter gives it (Urecord.h).
    const auto top = PostingRow(ctx,
        QStringLiteral("select coalesce((select max(id) from subchange), 0), "
                       "(select id from systemset where mkey=? and name=? order by id limit 1), "
                       "(select f_value from systemset where mkey=? and name=? order by id limit 1)"),
        { JournalCounterKey, JournalTable, JournalCounterKey, JournalTable });
    ctx.trail.journalFloor = top ? top->value(0).toLongLong() : 0;
    bool whole = false;
    const qint64 counter = top ? top->value(2).toString().trimmed().toLongLong(&whole) : 0;
    if (top && whole && !top->value(1).isNull()) {
        ctx.trail.journalCounterRow = top->value(1).toLongLong();
        ctx.trail.journalNextId = std::max(counter, ctx.trail.journalFloor) + 1;
    }
}

void CheckBooks(PostingContext& ctx)
{
    const bool audit = ctx.dotype == AuditAction;
    const QString action = audit ? QStringLiteral("审核") : QStringLiteral("反冲");
    if (!audit && JournalNamesGoneSubject(ctx))
        throw PostingRefusal(QStringLiteral("此单据记帐的科目已经删除，不能反冲。"));
    if (!(audit ? AuditJournalAgrees(ctx) : ReversalJournalAgrees(ctx)))
        throw PostingRefusal(QStringLiteral("此单据记帐的借方合计与贷方合计不等，不能") + action + QStringLiteral("。"));
    long double valueMoved = 0, valueMagnitude = 0;
    if (!StockAgreesWithLines(ctx, audit, &valueMoved, &valueMagnitude))
        throw PostingRefusal(QStringLiteral("此单据的库存变动与单据明细不符，不能") + action + QStringLiteral("。"));
    if (!StockSubjectAgrees(ctx, audit, valueMoved, valueMagnitude))
        throw PostingRefusal(QStringLiteral("此单据记入库存商品的金额与库存金额的变动不符，不能") + action + QStringLiteral("。"));
}
