/*
 * Builds the statements and staged lines of the stock, subject, account and attendance ledgers.
 * Each ledger's opening comes from one or more statements whose answers are summed by field name.
 * The ledger statement's rows then become lines whose running balance starts from that opening.
 * Stock filtering by store relies on StoreOut and StoreTerms, which expect store and goods in the
 * statement's from list. Each Columns list names the staged table's columns in the order its
 * matching Lines function appends values.
 */
#include "reports/drill/ledgers.h"

#include "reports/framework/drillrules.h"
#include "reports/framework/reporttraits.h"
#include "sqltext.h"

#include <QDate>

namespace Ledger {
namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Keeps only audited documents that are not rolled back; it begins with " and " so it can follow a
// where part.
const QString kAudited = QStringLiteral(" and ifcheck='true' and ifrollback='false'");

// Answers null when taken is false, leaving the cell blank whatever v holds; a taken zero still
// shows as 0.
QVariant NullIfZero(double v, bool taken) { return taken ? QVariant(v) : QVariant(); }

// Both ends of the period are inclusive.
QString Period(const QString& start, const QString& end)
{
    return QStringLiteral(" and rq>=") + SqlQuote(start) + QStringLiteral(" and rq<=") + SqlQuote(end);
}

// Sum of a field over every answer that has it.
double SumOf(const QList<Rows>& answers, const char* field)
{
    double total = 0;
    // An answer that lacks the field adds nothing, because a missing map value is null and Num
    // turns null into 0.
    for (const Rows& rows : answers)
        total += Sum(rows, field);
    return total;
}

} // namespace

double Num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

double Sum(const Rows& rows, const char* field)
{
    double total = 0;
    for (const QVariantMap& r : rows)
        total += Num(r.value(QLatin1String(field)));
    return total;
}

// Twelve columns, in the order StockLines fills each line.
QStringList StockColumns()
{
    return { "id INTEGER", "rq TEXT", "djtype TEXT", "number TEXT", "description TEXT", "storename TEXT",
             "rknumber REAL", "rkmoney REAL", "cknumber REAL", "ckmoney REAL", "kcnumber REAL", "kcmoney REAL" };
}
// Nine columns, in the order SubjectLines fills each line.
QStringList SubjectColumns()
{
    return { "id INTEGER", "rq TEXT", "djtype TEXT", "number TEXT", "subjectname TEXT", "description TEXT",
             "zjmoney REAL", "jsmoney REAL", "ljmoney REAL" };
}
// Ten columns, in the order AccountLines fills each line.
QStringList AccountColumns()
{
    return { "id INTEGER", "rq TEXT", "djtype TEXT", "number TEXT", "ddbh TEXT", "description TEXT", "zy TEXT",
             "zjmoney REAL", "jsmoney REAL", "ljmoney REAL" };
}
// Nine columns: id, day, weekday name, then the six punch columns AttendanceLines fills.
QStringList AttendanceColumns()
{
    return { "id INTEGER", "rq TEXT", "xq TEXT", "swsb TEXT", "swxb TEXT", "xwsb TEXT", "xwxb TEXT", "wssb TEXT", "wsxb TEXT" };
}

QString StoreOut()
{
    // True for the store a line leaves from. That is normally chstoreid. When jpstoreid is set,
    // goods whose class starts with '/镜片' leave from it instead, and likewise jjstoreid for '/镜架';
    // all other goods still leave from chstoreid. It needs store and goods joined.
    return QStringLiteral("(chstoreid=store.id and (jpstoreid is null or jpstoreid=0) and (jjstoreid is null or jjstoreid=0))"
                          " or (chstoreid=store.id and (jpstoreid>0 and (jjstoreid is null or jjstoreid=0) and goods.class not like '/镜片%'))"
                          " or (chstoreid=store.id and (jjstoreid>0 and (jpstoreid is null or jpstoreid=0) and goods.class not like '/镜架%'))"
                          " or (chstoreid=store.id and (jpstoreid>0 and jjstoreid>0 and goods.class not like '/镜片%' and goods.class not like '/镜架%'))"
                          " or (jpstoreid=store.id and jpstoreid>0 and (goods.class like '/镜片%'))"
                          " or (jjstoreid=store.id and jjstoreid>0 and goods.class like '/镜架%')");
}

// ---------------------------------------------------------------------------
// Stock

QString GoodsRestriction(const StockKey& key, const QString& column)
{
    // The brand flag comes from the report's traits, looked up by report name.
    const bool brand = ReportTraitTable::Of(key.reportName).byBrand;
    // Outside general mode the class path is matched. In general mode a brand report matches
    // goods.pm against the row key, and any other report matches the given column against the row
    // key as an id.
    if (!key.generalMode)
        return QStringLiteral(" and ") + Drill::ClassMatch(QStringLiteral("goods.class"), key.classPath);
    if (brand)
        return QStringLiteral(" and goods.pm=") + SqlQuote(key.rowKey);
    return QStringLiteral(" and ") + column + QLatin1Char('=') + Drill::IdLiteral(key.rowKey);
}

namespace {
// The stores of the ledger, beginning " and ": the parent's store and the
// operator's; "" for every store.
QString StoreTerms(const StockKey& key)
{
    // Both filters can apply together. A parent store "A" with scope {A, B} adds a name match on A
    // and an in-list of A and B, so a parent store outside the scope gives no rows.
    QString terms = key.store.isEmpty() ? QString() : QStringLiteral(" and store.name=") + SqlQuote(key.store);
    if (!key.scope.isEmpty()) {
        QStringList quoted;
        for (const QString& name : key.scope)
            quoted << SqlQuote(name);
        terms += QStringLiteral(" and store.name in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return terms;
}
} // namespace

QStringList StockOpeningStatements(const StockKey& key)
{
    // Counts only documents dated strictly before the start, so no line counts both in the opening
    // and in the ledger.
    const QString before = QStringLiteral(" and rq<") + SqlQuote(key.start) + kAudited;
    const QString lines = GoodsRestriction(key, QStringLiteral("detailcheck.goodsid")) + before;
    const QString stores = StoreTerms(key);
    QStringList out;
    // The stored opening quantity and value, limited to the same goods and stores.
    out << QStringLiteral("select sum(qckcnumber) as qckcnumber,sum(qckcmoney) as qckcmoney from storegoods,store,goods"
                          " where storeid=store.id and goodsid=goods.id")
               + stores + GoodsRestriction(key, QStringLiteral("storegoods.goodsid"));
    if (!stores.isEmpty()) {
        // A line comes into one store and leaves one: per store it counts once.
        out << QStringLiteral("select sum(rknumber) as rknumber,sum(rkmoney) as rkmoney from maincheck,detailcheck,store,goods "
                              " where jhstoreid=store.id and maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id")
                   + stores + lines;
        // Out figures go to the store StoreOut picks, so a '/镜片' or '/镜架' line counts against its
        // jpstoreid or jjstoreid store.
        out << QStringLiteral("select sum(cknumber) as cknumber,sum(ckmoney) as ckmoney from maincheck,detailcheck,store,goods "
                              " where maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id and (")
                   + StoreOut() + QLatin1Char(')') + stores + lines;
    } else {
        // Every store at once: each line once, whichever stores it touches.
        out << QStringLiteral("select sum(rknumber) as rknumber,sum(rkmoney) as rkmoney,sum(cknumber) as cknumber,sum(ckmoney) as ckmoney"
                              " from maincheck,detailcheck,goods where maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id")
                   + lines;
    }
    // The order of the answers does not matter: StockOpening sums each field over all of them.
    return out;
}

Opening StockOpening(const QList<Rows>& answers)
{
    // The opening is the stored figure plus ins minus outs, for quantity and value alike; 10
    // stored, 5 in and 3 out give 12.
    return { SumOf(answers, "qckcnumber") + SumOf(answers, "rknumber") - SumOf(answers, "cknumber"),
             SumOf(answers, "qckcmoney") + SumOf(answers, "rkmoney") - SumOf(answers, "ckmoney") };
}

QString StockLedgerStatement(const StockKey& key)
{
    // A line appears once for each store it touches: as the out store through StoreOut, or as the
    // in store through jhstoreid. isout tells StockLines whether this row's store is the one the
    // line leaves from. Rows are ordered by date and then document id, so the running balance
    // follows the documents.
    return QStringLiteral("select jhstoreid,chstoreid,store.id as storeid,maincheck.id as id,rq,djtype,store.name as storename,"
                          "maincheck.number,maincheck.description,rknumber,rkmoney,cknumber,ckmoney,(case when ")
           + StoreOut() + QStringLiteral(" then 1 else 0 end) as isout from maincheck,detailcheck,store,goods"
                                         " where maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id and (")
           + StoreOut() + QStringLiteral(" or jhstoreid=store.id)")
           + StoreTerms(key) + GoodsRestriction(key, QStringLiteral("detailcheck.goodsid")) + Period(key.start, key.end) + kAudited
           + QStringLiteral(" order by maincheck.rq,maincheck.id");
}

QList<QVariantList> StockLines(const Rows& rows, Opening opening)
{
    QList<QVariantList> out;
    double quantity = opening.quantity, value = opening.value;
    for (const QVariantMap& r : rows) {
        const double rkn = Num(r.value("rknumber")), rkm = Num(r.value("rkmoney"));
        const double ckn = Num(r.value("cknumber")), ckm = Num(r.value("ckmoney"));
        // A line with no movement at all never shows.
        if (rkn == 0 && rkm == 0 && ckn == 0 && ckm == 0)
            continue;
        // A row stands for one store: the in figures belong to the in store,
        // the out figures to the store the line leaves from.
        const QString store = r.value("storeid").toString();
        const bool inHere = store == r.value("jhstoreid").toString();
        const bool outHere = r.value("isout").toInt() == 1;
        // A transfer of 4 from store X to store Y yields a row for X (isout 1, and storeid is not
        // jhstoreid) that takes the out 4, and a row for Y that takes the in 4. Across both stores
        // the net change is zero.
        const bool takeIn = inHere && (rkn != 0 || rkm != 0);
        const bool takeOut = outHere && (ckn != 0 || ckm != 0);
        // A row whose store matches neither side of its nonzero figures adds nothing.
        if (!takeIn && !takeOut)
            continue;
        quantity += (takeIn ? rkn : 0) - (takeOut ? ckn : 0);
        value += (takeIn ? rkm : 0) - (takeOut ? ckm : 0);
        out.append({ r.value("id"), r.value("rq"), r.value("djtype"), r.value("number"), r.value("description"), r.value("storename"),
                     NullIfZero(rkn, takeIn), NullIfZero(rkm, takeIn), NullIfZero(ckn, takeOut), NullIfZero(ckm, takeOut), quantity, value });
    }
    return out;
}

// ---------------------------------------------------------------------------
// Subjects

namespace {
QString SubjectRestriction(const QString& rowKey, bool first)
{
    // first is for a statement that has no where part yet. A key containing "类别" is a class key;
    // any other key is an id.
    const QString join = first ? QStringLiteral(" where ") : QStringLiteral(" and ");
    if (rowKey.contains(S("类别")))
        return join + Drill::ClassMatch(QStringLiteral("subject.class"), Drill::KeyClassPath(rowKey));
    return join + QStringLiteral("subject.id=") + Drill::IdLiteral(rowKey);
}
QString SubjectStore(const QString& store)
{
    // Ties a document to the store by either its out or its in store, except 变价调拨单 and 拆装/生产单,
    // which match only by their in store. It needs store in the from list, which both callers add
    // when a store is given.
    return QStringLiteral(" and (((maincheck.chstoreid=store.id or maincheck.jhstoreid=store.id)"
                          " and maincheck.djtype<>'变价调拨单' and maincheck.djtype<>'拆装/生产单') or ((maincheck.djtype='变价调拨单' or "
                          "maincheck.djtype='拆装/生产单') and maincheck.jhstoreid=store.id)) and store.name=")
           + SqlQuote(store);
}
} // namespace

QStringList SubjectOpeningStatements(const SubjectKey& key)
{
    QStringList out;
    // The stored opening of the subject, or of every subject in the class.
    out << QStringLiteral("select sum(qcmoney) as qcmoney from subject") + SubjectRestriction(key.rowKey, true);
    // Movements dated strictly before the start, limited to the operating store when one is set.
    QString moves = QStringLiteral("select sum(zjmoney) as zjmoney,sum(jsmoney) as jsmoney from subchange,maincheck,subject")
                    + (key.operatingStore.isEmpty() ? QString() : QStringLiteral(",store"))
                    + QStringLiteral(" where maincheck.id=subchange.checkid and subchange.subjectid=subject.id and rq<") + SqlQuote(key.start);
    if (!key.operatingStore.isEmpty())
        moves += SubjectStore(key.operatingStore);
    out << moves + SubjectRestriction(key.rowKey, false);
    return out;
}

double SubjectOpening(const QList<Rows>& answers)
{
    // The opening is the stored figure plus increases minus decreases before the start.
    return SumOf(answers, "qcmoney") + SumOf(answers, "zjmoney") - SumOf(answers, "jsmoney");
}

QString SubjectLedgerStatement(const SubjectKey& key)
{
    // Applies the same store and subject filters as the opening, over the inclusive period, oldest
    // first.
    return QStringLiteral("select maincheck.id as id,rq,djtype,subject.name as subjectname,maincheck.number,maincheck.description,zjmoney,jsmoney"
                          " from maincheck,subchange,subject")
           + (key.operatingStore.isEmpty() ? QString() : QStringLiteral(",store"))
           + QStringLiteral(" where maincheck.id=subchange.checkid and subchange.subjectid=subject.id") + Period(key.start, key.end)
           + (key.operatingStore.isEmpty() ? QString() : SubjectStore(key.operatingStore)) + SubjectRestriction(key.rowKey, false)
           + QStringLiteral(" order by maincheck.rq,maincheck.id");
}

QList<QVariantList> SubjectLines(const Wire::RowSet& rows, double opening)
{
    // The columns found once by name; a missing one reads as null.
    static const char* const kNames[] = { "id", "rq", "djtype", "number", "subjectname", "description", "zjmoney", "jsmoney" };
    // Holds the index of each of the eight fields in kNames order, or -1 for a column the answer
    // lacks.
    int at[8];
    for (int f = 0; f < 8; ++f)
        at[f] = rows.indexOf(QLatin1String(kNames[f]));
    QList<QVariantList> out;
    out.reserve(rows.rows.size());
    double running = opening;
    for (const QVariantList& r : rows.rows) {
        auto value = [&](int f) { return at[f] >= 0 ? r.value(at[f]) : QVariant(); };
        const QVariant zj = value(6), js = value(7);
        // Each balance is the previous one plus zjmoney minus jsmoney; an opening of 100 with 30
        // and 10 gives 120.
        running += Num(zj) - Num(js);
        out.append({ value(0), value(1), value(2), value(3), value(4), value(5), zj, js, running });
    }
    return out;
}

// ---------------------------------------------------------------------------
// Accounts

QString AccountBaseStatement(const AccountKey& key)
{
    // receivable picks the receivable opening and limit columns; otherwise the payable ones are
    // read.
    return (key.receivable ? QStringLiteral("select qcysmoney,ysuplimit from customer") : QStringLiteral("select qcyfmoney,yfuplimit from customer"))
           + QStringLiteral(" where id=") + Drill::IdLiteral(key.customerId);
}

QString AccountMovesBeforeStatement(const AccountKey& key)
{
    // Increase and decrease are aliased as zjmoney and jsmoney. Because of the group by, a
    // customer with no earlier documents gets no row at all rather than a row of nulls.
    return QStringLiteral("select sum(increase) as zjmoney,sum(decrease) as jsmoney from maincheck"
                          " where maincheck.ifcheck='true' and maincheck.ifrollback='false' and customerid=")
           + Drill::IdLiteral(key.customerId) + QStringLiteral(" and rq<") + SqlQuote(key.start) + QStringLiteral(" group by customerid");
}

QString AccountLedgerStatement(const AccountKey& key)
{
    // Leaves out the types named here and every type containing 订单. cjmoney and sfmoney are
    // fetched for the fallback in AccountLines.
    return QStringLiteral("select id,rq,djtype,number,ddbh,maincheck.description,increase,decrease,zy,cjmoney,sfmoney from maincheck"
                          " where djtype<>'赠送单' and djtype<>'获赠单' and djtype<>'借进单' and djtype<>'借进还出单' and djtype not like '%订单%'"
                          " and djtype<>'借出单' and djtype<>'借出还回单' and customerid=")
           + Drill::IdLiteral(key.customerId) + Period(key.start, key.end) + kAudited + QStringLiteral(" order by rq,id");
}

QList<QVariantList> AccountLines(const Rows& rows, double opening, bool showZeroBalance)
{
    QList<QVariantList> out;
    double running = opening;
    for (const QVariantMap& r : rows) {
        const double inc = Num(r.value("increase")), dec = Num(r.value("decrease"));
        double zj = inc, js = dec;
        // A document with neither increase nor decrease is dropped unless showZeroBalance is set.
        // Its amounts then come from cjmoney and sfmoney, swapped for types containing 退货, so such
        // a return with sfmoney 50 and cjmoney 0 adds 50.
        if (inc == 0 && dec == 0) {
            if (!showZeroBalance)
                continue;
            const bool back = r.value("djtype").toString().contains(S("退货"));
            zj = Num(r.value(back ? "sfmoney" : "cjmoney"));
            js = Num(r.value(back ? "cjmoney" : "sfmoney"));
        }
        running += zj - js;
        out.append({ r.value("id"), r.value("rq"), r.value("djtype"), r.value("number"), r.value("ddbh"), r.value("description"), r.value("zy"),
                     zj, js, running });
    }
    return out;
}

// ---------------------------------------------------------------------------
// Attendance

QString AttendanceStatement(const QString& employeeId, const QString& start, const QString& end)
{
    // Reads every timebook column, oldest day first; AttendanceLines needs this order to group
    // punches by day.
    return QStringLiteral("select * from timebook where rq>=") + SqlQuote(start) + QStringLiteral(" and rq<=") + SqlQuote(end)
           + QStringLiteral(" and employeeid=") + Drill::IdLiteral(employeeId) + QStringLiteral(" order by rq");
}

QString WeekdayName(const QString& isoDate)
{
    const QStringList parts = isoDate.split(QLatin1Char('-'));
    // Uses the year, the month and the first two characters of the day, so any text after the day
    // is ignored; a date that does not parse gives an empty name.
    const QDate d(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).left(2).toInt());
    static const char* names[] = { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one.
    return d.isValid() ? S(names[d.dayOfWeek() - 1]) : QString();
}

QList<QVariantList> AttendanceLines(const Rows& rows)
{
    // A mark's position in this list picks its column: index 0 goes to column 3, index 5 to column
    // 8.
    static const QStringList marks { S("早班上班"), S("早班下班"), S("中班上班"), S("中班下班"), S("晚班上班"), S("晚班下班") };
    QList<QVariantList> out;
    QString day;
    for (const QVariantMap& r : rows) {
        const QString rq = r.value("rq").toString();
        // A new line starts whenever rq differs from the previous row's, so rows must arrive
        // sorted by rq or one day splits over several lines.
        if (out.isEmpty() || rq != day) {
            day = rq;
            out.append({ QVariant(), rq, WeekdayName(rq), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant() });
        }
        // An unknown bsmc is ignored; a second punch with the same mark on one day overwrites the
        // first.
        const int at = marks.indexOf(r.value("bsmc").toString());
        if (at >= 0)
            out.last()[3 + at] = r.value("qdtime");
    }
    return out;
}

} // namespace Ledger
