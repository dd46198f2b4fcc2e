// writebegininfo: the opening balances. Every opening amount that belongs to
// the books moves its subject at once, and "期初资本" is recomputed as the
// opening assets minus the opening liabilities and the opening of every other
// equity subject, so that the opening books balance.
#include "records/Urecord.h"
#include "writers/Uwriters.h"
#include "records/doclinerules.h"
#include "session/methods.h"
#include "numtext.h"
#include "posting/primitives.h"
#include "documents/postingowned.h"
#include "subjectclass.h"
#include "textfuncs.h"
#include "writers/openingstage.h"
#include "cents.h"

#include <cmath>

namespace {

const QString False = QStringLiteral("false");
const QString True = QStringLiteral("true");
const QString BorrowedIn = QStringLiteral("期初借进商品录入");
const QString LentOut = QStringLiteral("期初借出商品录入");

// A pstring item as a number; anything else throws, a number beyond what
// the books hold with FigureRangeError.
double ItemNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw RecordError(QStringLiteral("“%1”不是有效的数值。").arg(text));
    CheckFigure(v);
    return v;
}

// Conversions outside the guarded steps end the call with their text; a
// figure out of range is refused like one inside them.
double ItemNumberOrFail(const QString& text)
{
    try {
        return ItemNumber(text);
    } catch (const FigureRangeError&) {
        throw;
    } catch (const RecordError& e) {
        throw MethodError(e.text());
    }
}

// One guarded path of the writer: any failure answers "false", a figure out
// of range its refusal.
template <typename Path>
QString Guarded(Path&& path)
{
    try {
        return path();
    } catch (const FigureRangeError& e) {
        return e.text();
    } catch (const std::exception&) {
        return False;
    }
}

void AddToSubjectOpening(QSqlDatabase& db, const QString& name, double delta)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select id, qcmoney, ljmoney from subject where name=? order by id limit 1"), { name });
    if (!q.next())
        return;
    const qint64 id = q.value(0).toLongLong();
    const double qc = q.value(1).toDouble() + delta;
    const double lj = q.value(2).toDouble() + delta;
    q.finish();
    RunSql(db, QStringLiteral("update subject set qcmoney=?, ljmoney=? where id=?"), { qc, lj, id });
}

long double SumOpening(QSqlDatabase& db, const QString& root)
{
    long double sum = 0;
    QSqlQuery q = RunSql(db, QStringLiteral("select qcmoney from subject where ") + SubjectRootCondition(root));
    while (q.next())
        sum += static_cast<long double>(q.value(0).toDouble());
    return sum;
}

void RecomputeOpeningCapital(QSqlDatabase& db)
{
    const long double assets = SumOpening(db, QStringLiteral("资产类"));
    const long double liabilities = SumOpening(db, QStringLiteral("负债类"));
    long double otherEquity = 0;
    QSqlQuery e = RunSql(db, QStringLiteral("select qcmoney from subject where ") + SubjectRootCondition(QStringLiteral("所有者权益类"))
            + QStringLiteral(" and name<>'期初资本'"));
    while (e.next())
        otherEquity += static_cast<long double>(e.value(0).toDouble());
    // Every opening is whole cents, and so is what they leave for the capital.
    const double capital = HalfUpCents(static_cast<double>(assets - liabilities - otherEquity));
    QSqlQuery q = RunSql(db, QStringLiteral("select id, qcmoney, ljmoney from subject where name=? order by id limit 1"), { QStringLiteral("期初资本") });
    if (!q.next())
        return;
    const qint64 id = q.value(0).toLongLong();
    const double lj = q.value(2).toDouble() - q.value(1).toDouble() + capital;
    q.finish();
    RunSql(db, QStringLiteral("update subject set qcmoney=?, ljmoney=? where id=?"), { capital, lj, id });
}

// A loan row's opening values in whole cents.
void RoundLoanOpening(RecordRow& row)
{
    for (const char* column : { "qcjjmoney", "qcjcmoney" }) {
        const QString name = QLatin1String(column);
        if (row.HasColumn(name) && !row.IsNull(name))
            row.Set(name, HalfUpCents(row.Number(name)));
    }
}

QString AddOpening(Session& s, const QString& wname, const QString& data1)
{
    QSqlDatabase& db = s.db;
    WriteTransaction tx(db);
    const QString table = EntryTables(wname).main;
    if (IsPostingTable(table))
        return False; // documents and stock rows have writers of their own
    RecordRow row(db, table);
    const qint64 id = NextId(db, table);
    ApplyRecordText(row, data1, PostingOwnedColumns(table, wname));
    row.Set(QStringLiteral("id"), id);
    SetUnposted(row, wname);
    if (wname == BorrowedIn || wname == LentOut)
        RoundLoanOpening(row);
    if (wname == BorrowedIn) {
        AddToSubjectOpening(db, QStringLiteral("借进商品"), row.Number(QStringLiteral("qcjjmoney")));
        RecomputeOpeningCapital(db);
    } else if (wname == LentOut) {
        AddToSubjectOpening(db, QStringLiteral("借出商品"), row.Number(QStringLiteral("qcjcmoney")));
        RecomputeOpeningCapital(db);
    }
    row.Insert();
    tx.Commit();
    return QString::number(id);
}

bool NegativeStockAllowed(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey='其它配置' and name='允许负库存' order by id limit 1"));
    return q.next() && q.value(0).toString().trimmed() == True;
}

// A corrected opening moves the stock the documents left by the same
// difference: it may not take the row below zero (negative stock off) nor
// leave value on a row of no goods.
QString OpeningStockRefusal(QSqlDatabase& db, const RecordRow& row, double number, double value)
{
    const bool belowZero = number < 0 && !NegativeStockAllowed(db);
    const bool valueWithoutGoods = number == 0 && std::round(value * 100) != 0;
    if (!belowZero && !valueWithoutGoods)
        return QString();
    auto name = [&](const QString& table, const char* column) {
        QSqlQuery q = RunSql(db, QStringLiteral("select name from %1 where id=?").arg(table), { row.Value(QLatin1String(column)) });
        return q.next() ? q.value(0).toString() : QString();
    };
    const QString where = QStringLiteral("【") + name(QStringLiteral("goods"), "goodsid") + QStringLiteral("】在【")
        + name(QStringLiteral("store"), "storeid") + QStringLiteral("】");
    if (belowZero)
        return where + QStringLiteral("的期初库存这样修改后，库存数量将为【") + NumberText(number)
            + QStringLiteral("】，不允许负库存，不能修改。");
    return where + QStringLiteral("的期初库存这样修改后，库存数量为【0】而库存金额为【") + NumberText(value)
        + QStringLiteral("】，不能修改。");
}

QString OpeningStock(Session& s, const QString& key, const QString& pstring)
{
    QSqlDatabase& db = s.db;
    WriteTransaction tx(db);
    RecordRow row(db, QStringLiteral("storegoods"));
    if (!row.Load(KeyValue(key)))
        return False; // no stock row: nothing is entered, nothing recomputed
    const QStringList items = SplitString(pstring, QStringLiteral("|"));
    if (items.size() != 3)
        return False;
    const double q = items[0].isEmpty() ? row.Number(QStringLiteral("qckcnumber")) : ItemNumber(items[0]);
    const double v = ItemNumber(items[1]);
    // The opening value in whole cents, rounded as the document windows
    // round a line's amount.
    const double opening = HalfUpCents(items[2] == QLatin1String("false") ? q * v : v);
    const double oldQ = row.Number(QStringLiteral("qckcnumber"));
    const double oldV = row.Number(QStringLiteral("qckcmoney"));
    const double number = row.Number(QStringLiteral("kcnumber")) - oldQ + q;
    const double value = row.Number(QStringLiteral("kcmoney")) - oldV + opening;
    if (const QString refusal = OpeningStockRefusal(db, row, number, value); !refusal.isEmpty())
        return refusal;
    row.Set(QStringLiteral("kcnumber"), number);
    row.Set(QStringLiteral("kcmoney"), value);
    row.Set(QStringLiteral("qckcmoney"), opening);
    row.Set(QStringLiteral("qckcnumber"), q);
    row.Update();
    AddToSubjectOpening(db, QStringLiteral("库存商品"), opening - oldV);
    RecomputeOpeningCapital(db);
    tx.Commit();
    return True;
}

// One side of a counterpart's opening balance in its own transaction.
void OpeningBalanceSide(QSqlDatabase& db, qint64 id, const char* current, const char* opening, const QString& subject, double value)
{
    WriteTransaction tx(db);
    RecordRow row(db, QStringLiteral("customer"));
    if (!row.Load(id))
        throw RecordError(QStringLiteral("没有此客商"));
    const QString cur = QLatin1String(current);
    const QString qc = QLatin1String(opening);
    const double old = row.Number(qc);
    row.Set(cur, row.Number(cur) - old + value);
    row.Set(qc, value);
    row.Update();
    AddToSubjectOpening(db, subject, value - old);
    RecomputeOpeningCapital(db);
    tx.Commit();
}

QString OpeningReceivable(Session& s, const QString& key, const QString& pstring)
{
    QSqlDatabase& db = s.db;
    const QStringList items = SplitString(pstring, QStringLiteral("|"));
    if (items.size() != 2)
        return False;
    const double r = HalfUpCents(ItemNumberOrFail(items[0]));
    const double p = HalfUpCents(ItemNumberOrFail(items[1]));
    QString cls;
    qint64 id = 0;
    try {
        id = KeyValue(key);
        RecordRow row(db, QStringLiteral("customer"));
        if (!row.Load(id))
            return False;
        cls = row.Text(QStringLiteral("class"));
    } catch (const std::exception&) {
        return False;
    }
    return Guarded([&] {
        QString result;
        // The root of the class decides, as in posting.
        const CounterpartKind kind = KindOfClass(cls);
        if (kind == CounterpartKind::Supplier) {
            OpeningBalanceSide(db, id, "yfmoney", "qcyfmoney", QStringLiteral("应付款"), p - r);
            result = True;
        }
        if (kind == CounterpartKind::Customer) {
            OpeningBalanceSide(db, id, "ysmoney", "qcysmoney", QStringLiteral("应收款"), r - p);
            result = True;
        }
        return result;
    });
}

QString OpeningSpending(Session& s, const QString& key, const QString& pstring)
{
    QSqlDatabase& db = s.db;
    const QStringList items = SplitString(pstring, QStringLiteral("|"));
    if (items.size() != 2)
        return False;
    const double spent = HalfUpCents(ItemNumberOrFail(items[0]));
    const double points = ItemNumberOrFail(items[1]);
    return Guarded([&] {
        WriteTransaction tx(db);
        RecordRow row(db, QStringLiteral("customer"));
        if (!row.Load(KeyValue(key)))
            return False; // no such customer: nothing to enter
        row.Set(QStringLiteral("xfmoney"), row.Number(QStringLiteral("xfmoney")) - row.Number(QStringLiteral("qcxfmoney")) + spent);
        row.Set(QStringLiteral("qcxfmoney"), spent);
        row.Set(QStringLiteral("jf"), row.Number(QStringLiteral("jf")) - row.Number(QStringLiteral("qcjf")) + points);
        row.Set(QStringLiteral("qcjf"), points);
        row.Update();
        tx.Commit();
        return True;
    });
}

// The opening of cash, bank, fixed asset and deferred expense subjects never
// sets a subject that only goods or the counterparts' balances move: their
// openings come with the opening stock, loans and counterpart balances.
QString OpeningSubjectRefusal(const QString& name)
{
    const QString goods = GoodsValueSubjectRefusal(name, {}, GoodsValueSubjects());
    return goods.isEmpty() ? CounterpartSubjectRefusal(name, {}) : goods;
}

QString OpeningSubject(Session& s, const QString& key, const QString& pstring)
{
    QSqlDatabase& db = s.db;
    const double amount = HalfUpCents(ItemNumberOrFail(pstring));
    return Guarded([&] {
        WriteTransaction tx(db);
        RecordRow row(db, QStringLiteral("subject"));
        if (!row.Load(KeyValue(key)))
            return False; // no such subject: nothing to enter
        if (const QString refusal = OpeningSubjectRefusal(row.Text(QStringLiteral("name"))); !refusal.isEmpty())
            return refusal;
        row.Set(QStringLiteral("ljmoney"), row.Number(QStringLiteral("ljmoney")) - row.Number(QStringLiteral("qcmoney")) + amount);
        row.Set(QStringLiteral("qcmoney"), amount);
        row.Update();
        RecomputeOpeningCapital(db);
        tx.Commit();
        return True;
    });
}

QString OpeningLoan(Session& s, const QString& wname, const QString& key, const QString& data1)
{
    QSqlDatabase& db = s.db;
    const bool in = wname == BorrowedIn;
    const QString money = in ? QStringLiteral("qcjjmoney") : QStringLiteral("qcjcmoney");
    const QString quantity = in ? QStringLiteral("qcjjnumber") : QStringLiteral("qcjcnumber");
    WriteTransaction tx(db);
    const QString table = EntryTables(wname).main;
    RecordRow row(db, table);
    if (!row.Load(KeyValue(key)))
        return False;
    const double old = row.Number(money);
    ApplyRecordText(row, data1, PostingOwnedColumns(table, wname));
    RoundLoanOpening(row);
    if (!(row.Number(quantity) >= 0))
        return in ? QStringLiteral("借进数量不能小于零。") : QStringLiteral("借出数量不能小于零。");
    AddToSubjectOpening(db, in ? QStringLiteral("借进商品") : QStringLiteral("借出商品"), row.Number(money) - old);
    RecomputeOpeningCapital(db);
    row.Update();
    tx.Commit();
    return key;
}

QString WriteOpening(Session& s, const QString& wname, const QString& dotype, const QString& key, const QString& data1,
                     const QString& pstring)
{
    if (dotype == QStringLiteral("添加") || dotype == QStringLiteral("修改"))
        if (const QString refusal = OpeningStageOverRefusal(s.db, wname); !refusal.isEmpty())
            return refusal;
    if (dotype == QStringLiteral("添加")) {
        // Only a loan's opening is a row of its own; every other opening is
        // a figure of a record its own list adds, with that list's checks.
        if (wname != BorrowedIn && wname != LentOut)
            return QStringLiteral("“%1”不能添加记录：请在相应的基本信息中添加，在此录入其期初数据。").arg(wname);
        return Guarded([&] { return AddOpening(s, wname, data1); });
    }
    if (dotype != QStringLiteral("修改"))
        return QString();
    if (wname == QStringLiteral("期初库存商品录入"))
        return Guarded([&] { return OpeningStock(s, key, pstring); });
    if (wname == QStringLiteral("期初应收应付款录入"))
        return OpeningReceivable(s, key, pstring);
    if (wname == QStringLiteral("期初客户消费金额录入"))
        return OpeningSpending(s, key, pstring);
    if (wname == QStringLiteral("现金银行期初录入") || wname == QStringLiteral("固定资产期初录入")
        || wname == QStringLiteral("待摊费用期初录入"))
        return OpeningSubject(s, key, pstring);
    if (wname == BorrowedIn || wname == LentOut)
        return Guarded([&] { return OpeningLoan(s, wname, key, data1); });
    return QString();
}

} // namespace

QString writebegininfo(Session& s, const QStringList& args)
{
    try {
        return WriteOpening(s, Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Arg(args, 4));
    } catch (const FigureRangeError& e) {
        return e.text(); // a value of pstring beyond what the books hold
    }
}
