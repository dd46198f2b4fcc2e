/*
 * Builds the checks, statements and counts of three reports: attendance (late and early signs
 * against six shift limits), follow-up (a date some days back and the operator's customer scope)
 * and cover (sales, stock and days the stock lasts). Typed text reaches a statement only through
 * SqlQuote, or through Like, which builds on it. Count reads the rows of SignStatement, pairs each
 * shift mark with two captions and judges each time with OffTime, which reads times through
 * SecondOfDay.
 */
#include "reports/framework/attendance.h"

#include "classpaths.h"
#include "sqltext.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace {
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Reads year-month-day split on "-", keeping only the day's first two characters so a time after
// it is ignored; a missing or unreadable part gives 0, and so an invalid date.
QDate Day(const QString& text)
{
    const QStringList p = text.split(QLatin1Char('-'));
    return QDate(p.value(0).toInt(), p.value(1).toInt(), p.value(2).left(2).toInt());
}

// The first and last characters of the quoted text are dropped and replaced by '% and %', so the
// value is matched anywhere inside the column.
QString Like(const QString& value)
{
    const QString q = SqlQuote(value);
    return QStringLiteral("'%") + q.mid(1, q.size() - 2) + QStringLiteral("%'");
}
} // namespace

namespace Attendance {

const QStringList& ShiftMarks()
{
    static const QStringList marks { S("早班上班"), S("早班下班"), S("中班上班"), S("中班下班"), S("晚班上班"), S("晚班下班") };
    return marks;
}

const QStringList& CountCaptions()
{
    // Two captions per shift mark, in ShiftMarks order: index 2*i counts every sign of mark i, and
    // 2*i+1 counts its late or early ones. Count relies on this layout.
    static const QStringList captions { S("早班上班"), S("早班迟到"), S("早班下班"), S("早班早退"), S("中班上班"), S("中班迟到"),
                                        S("中班下班"), S("中班早退"), S("晚班上班"), S("晚班迟到"), S("晚班下班"), S("晚班早退") };
    return captions;
}

QString CheckInput(const QString& start, const QString& end, const QStringList& limits)
{
    if (start.isEmpty())
        return S("请输入起始日期。");
    if (end.isEmpty())
        return S("请输入终止日期。");
    // value() gives an empty text for a missing entry, so a short list reports its first absent
    // limit instead of failing.
    for (int i = 0; i < ShiftMarks().size(); ++i)
        if (limits.value(i).isEmpty())
            return S("请输入") + ShiftMarks().at(i) + S("时间。");
    // at() is safe here because the first loop proved every index exists. "08:05:00" passes;
    // "8:05:00" fails because its ":" is not third, though SecondOfDay would read it.
    for (int i = 0; i < ShiftMarks().size(); ++i) {
        const QString& t = limits.at(i);
        if (t.size() < 6 || t.at(2) != QLatin1Char(':') || t.at(5) != QLatin1Char(':') || SecondOfDay(t) < 0)
            return ShiftMarks().at(i) + S("时间输入不正确，时间格式应为：【00:00:00】");
    }
    return QString();
}

int SecondOfDay(const QString& text)
{
    // A sign-in's time may come with its date ("2026-03-06 23:59:00").
    const QString t = text.trimmed().section(QLatin1Char(' '), -1);
    // Seconds are tried before minutes: "08:05" fails H:mm:ss, then H:mm reads it as 29100.
    for (const char* form : { "H:mm:ss", "H:mm" }) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(form));
        if (time.isValid())
            return time.msecsSinceStartOfDay() / 1000;
    }
    return -1;
}

bool OffTime(const QString& time, const QString& limit, bool signIn)
{
    const int at = SecondOfDay(time), due = SecondOfDay(limit);
    if (at < 0 || due < 0)
        return false;
    constexpr int day = 24 * 3600;
    // The clock is a circle: a sign-in up to half a day after its limit is
    // late, one before it is early (23:50 for a shift that begins at 00:30);
    // a sign-out up to half a day before its limit leaves early, one after it
    // does not (00:30 after a shift that ends at 23:30).
    const int after = ((at - due) % day + day) % day;
    // The double modulo is needed because C++ % keeps a negative sign. Sign-out limit 17:00
    // (61200), out at 16:50 (60600): after = 85800 ≥ 43200, early. At the limit itself, after is
    // 0, neither late nor early.
    return signIn ? after > 0 && after < day / 2 : after >= day / 2;
}

namespace {
// hasWhere tells whether the statement already has a where part. The lambda sets it after the
// first condition, so later ones join with "and".
QString Filters(const EmployeeFilter& f, bool hasWhere)
{
    QString out;
    auto add = [&](const QString& condition) {
        out += (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) + condition;
        hasWhere = true;
    };
    if (!f.number.isEmpty())
        add(QStringLiteral("employee.number=") + SqlQuote(f.number));
    if (!f.name.isEmpty())
        add(QStringLiteral("employee.name=") + SqlQuote(f.name));
    if (!f.cls.isEmpty())
        add(QStringLiteral("employee.class like ") + Like(f.cls));
    return out;
}
} // namespace

QString SignStatement(const QString& start, const QString& end, const EmployeeFilter& f)
{
    // This statement always has a where part, so Filters joins with "and".
    return QStringLiteral("select timebook.employeeid,timebook.bsmc,timebook.qdtime from employee,timebook where employee.id=timebook.employeeid"
                          " and rq>=")
           + SqlQuote(start) + QStringLiteral(" and rq<=") + SqlQuote(end) + Filters(f, true);
}

QString EmployeeStatement(const EmployeeFilter& f) { return QStringLiteral("select * from employee") + Filters(f, false); }

// Counts are kept as decimal texts: each add parses the current one (empty reads as 0) and stores
// one more. A row whose mark is not a shift mark is skipped.
Counters Count(const QList<QVariantMap>& signs, const QStringList& limits)
{
    Counters c;
    auto add = [&c](const QString& caption, const QString& id) {
        QString& v = c[caption][id];
        v = QString::number(v.toLongLong() + 1);
    };
    for (const QVariantMap& s : signs) {
        const int at = ShiftMarks().indexOf(s.value("bsmc").toString());
        if (at < 0)
            continue;
        const QString id = s.value("employeeid").toString();
        const QString time = s.value("qdtime").toString();
        add(CountCaptions().at(2 * at), id);
        // Even indexes are sign-ins. Mark 中班下班 (index 3) adds to captions 6 and 7, its early-leave
        // count.
        const bool signIn = at % 2 == 0;
        // A missing limit reads as an empty text, so SecondOfDay gives -1 and the sign is never
        // counted as late or early.
        if (OffTime(time, limits.value(at), signIn))
            add(CountCaptions().at(2 * at + 1), id);
    }
    return c;
}

} // namespace Attendance

namespace FollowUp {

// *date is left as it was when the interval is not an integer. A negative interval gives a date
// after the business date.
bool IntervalDate(const QString& interval, const QString& businessDate, QString* date)
{
    bool ok = false;
    const int days = interval.trimmed().toInt(&ok);
    if (!ok)
        return false;
    *date = Day(businessDate).addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

// Each piece begins with " and ", so the statement it is added to must already have a where part.
QString Scope(const QString& sell, const QString& customerClasses)
{
    QString out;
    if (!sell.isEmpty())
        out += QStringLiteral(" and class like ") + SqlQuote(QLatin1Char('/') + sell + S("客户%"));
    const QString classes = ClassScopeCondition(QStringLiteral("customer.class"), customerClasses);
    if (!classes.isEmpty())
        out += QStringLiteral(" and (") + classes + QLatin1Char(')');
    return out;
}

} // namespace FollowUp

namespace Cover {

QString SalesStatement(const Input& in)
{
    QString sql = QStringLiteral("select detailcheck.goodsid as id,sum(detailcheck.number) as xsnumber from maincheck,detailcheck");
    // The store table is joined only when a store is named, so its rows never multiply the sums
    // otherwise.
    if (!in.store.isEmpty())
        sql += QStringLiteral(",store");
    sql += QStringLiteral(" where maincheck.id=detailcheck.checkid and maincheck.djtype in ('零售单','批发单','销售退货单','借转销售单')");
    if (!in.start.isEmpty())
        sql += QStringLiteral(" and maincheck.rq>=") + SqlQuote(in.start);
    if (!in.end.isEmpty())
        sql += QStringLiteral(" and maincheck.rq<=") + SqlQuote(in.end);
    // A bill counts for the store when either its in-store or its out-store is that store.
    if (!in.store.isEmpty())
        sql += QStringLiteral(" and (maincheck.jhstoreid=store.id or maincheck.chstoreid=store.id) and store.name=") + SqlQuote(in.store);
    return sql + QStringLiteral(" and maincheck.ifcheck='true' and maincheck.ifrollback='false' group by detailcheck.goodsid");
}

QString StockStatement(const Input& in)
{
    return QStringLiteral("select goods.id,goods.number,goods.name,sum(kcnumber) as kcnumber,sum(kcmoney) as kcmoney from storegoods,goods,store"
                          " where storegoods.goodsid=goods.id and storegoods.storeid=store.id")
           + (in.store.isEmpty() ? QString() : QStringLiteral(" and store.name=") + SqlQuote(in.store))
           + QStringLiteral(" group by goods.id,goods.number,goods.name order by goods.id");
}

// Both ends count, so the same day twice gives 1.
qint64 DayCount(const QString& start, const QString& end) { return Day(start).daysTo(Day(end)) + 1; }

// Zero stock is checked first, so it gives 0 even without sales. Stock 10 at 3 a day gives 3.33,
// rounded up to 4; 9 at 3 stays 3.
double DaysOfCover(double stock, double perDay)
{
    if (stock == 0)
        return 0;
    if (perDay <= 0)
        return 365;
    const double q = stock / perDay;
    const double whole = std::trunc(q);
    return q - whole > 0 ? whole + 1 : whole;
}

// With only a lower bound, 365 (no sales) always passes, even when the bound is above 365.
bool InRange(double days, bool hasLower, double lower, bool hasUpper, double upper)
{
    if (hasLower && hasUpper)
        return lower <= days && days <= upper;
    if (hasLower)
        return days == 365 || lower <= days;
    if (hasUpper)
        return days <= upper;
    return true;
}

// *value is left as it was on failure; "1.5" is not an integer here.
bool IsInteger(const QString& text, double* value)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (ok)
        *value = double(v);
    return ok;
}

} // namespace Cover
