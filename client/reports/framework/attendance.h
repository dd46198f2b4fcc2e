#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// 迟到早退查询, 回访客户查询 and 平均可销天数查询 without widgets: the checks,
// the statements (every typed text quoted) and the counts.
namespace Attendance {

// The six shift marks, in the order of their limits.
const QStringList& ShiftMarks();
// The twelve count captions.
const QStringList& CountCaptions();

// The first failing check's message ("" when all pass): the dates, then
// each limit given, then each limit's form (":" third and sixth).
QString CheckInput(const QString& start, const QString& end, const QStringList& limits);

struct EmployeeFilter {
    QString number, name, cls;
};
QString SignStatement(const QString& start, const QString& end, const EmployeeFilter& f);
QString EmployeeStatement(const EmployeeFilter& f);

// The second of the day of a time ("8:05:00", "08:05", a date before it
// allowed); -1 when it is no time of day.
int SecondOfDay(const QString& text);
// Whether a sign-in (signIn) is late or a sign-out early against its limit,
// both read as times of day on a 24-hour circle: up to half a day after a
// sign-in's limit is late; up to half a day before a sign-out's limit is
// early, so a shift that crosses midnight counts as it is worked. A time
// that cannot be read counts as neither.
bool OffTime(const QString& time, const QString& limit, bool signIn);

// caption -> (employee id -> count). A sign-in later than its limit is
// late, a sign-out earlier than its limit early (OffTime).
using Counters = QHash<QString, QHash<QString, QString>>;
Counters Count(const QList<QVariantMap>& signs, const QStringList& limits);

} // namespace Attendance

namespace FollowUp {
// The fitting date N days before the business date; false when the
// interval is no integer.
bool IntervalDate(const QString& interval, const QString& businessDate, QString* date);
// The operator's scope: retail or wholesale customers, and the customer
// classes (an empty piece adds nothing).
QString Scope(const QString& sell, const QString& customerClasses);
} // namespace FollowUp

namespace Cover {
struct Input {
    QString start, end, store;
};
QString SalesStatement(const Input& in);
QString StockStatement(const Input& in);
// end − start + 1, in days.
qint64 DayCount(const QString& start, const QString& end);
// Days the stock lasts at the rate: rounded up; 365 without sales; 0
// without stock.
double DaysOfCover(double stock, double perDay);
bool InRange(double days, bool hasLower, double lower, bool hasUpper, double upper);
bool IsInteger(const QString& text, double* value);
} // namespace Cover
