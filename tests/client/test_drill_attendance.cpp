// 迟到早退查询, 回访客户查询 and 平均可销天数查询: the checks and counts as
// tables, then each report run in the report window against a real server.
#include "reportfixture.h"

#include "reports/framework/attendance.h"

#include <QLineEdit>
#include <cmath>

namespace {
// Converts the UTF-8 literals of the expected captions and messages into QString so they compare
// equal with what the code under test returns.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }
// The six shift limits in the order CheckInput names them: index 0 is 早班上班, 3 is 中班下班, 4 is 晚班上班
// and 5 is 晚班下班.
const QStringList kLimits { "08:30:00", "12:00:00", "13:30:00", "17:30:00", "18:00:00", "21:00:00" };
} // namespace

// CheckInput returns only the first fault it finds: the start date, then the end date, then any
// blank limit, then any badly formed one. The case with a blank limit at index 3 and a bad limit
// at index 0 gets the blank message, so every limit is checked for blanks before any is checked
// for form.
TEST(AttendanceRules, ChecksComeInOrder)
{
    const struct {
        const char* start;
        const char* end;
        int blank;          // index of a limit left empty, -1 none
        int bad;            // index of a limit given as "8:00:00", -1 none
        // The expected text; empty when the input passes.
        const char* message;
    } cases[] = {
        { "", "", -1, -1, "请输入起始日期。" },
        { "2024-03-01", "", -1, -1, "请输入终止日期。" },
        { "2024-03-01", "2024-03-31", 0, -1, "请输入早班上班时间。" },
        { "2024-03-01", "2024-03-31", 3, 0, "请输入中班下班时间。" },
        { "2024-03-01", "2024-03-31", 5, -1, "请输入晚班下班时间。" },
        { "2024-03-01", "2024-03-31", -1, 0, "早班上班时间输入不正确，时间格式应为：【00:00:00】" },
        { "2024-03-01", "2024-03-31", -1, 4, "晚班上班时间输入不正确，时间格式应为：【00:00:00】" },
        { "2024-03-01", "2024-03-31", -1, -1, "" },
    };
    // Each case starts from a fresh copy of kLimits, so a blank or bad limit set by one case never
    // leaks into the next.
    for (const auto& c : cases) {
        QStringList limits = kLimits;
        if (c.blank >= 0)
            limits[c.blank].clear();
        // A one-digit hour fails CheckInput's format check, although OffTime still reads "8:31:00"
        // as a time.
        if (c.bad >= 0)
            limits[c.bad] = QStringLiteral("8:00:00");
        EXPECT_EQ(Attendance::CheckInput(QString::fromLatin1(c.start), QString::fromLatin1(c.end), limits), S(c.message)) << c.message;
    }
}

// Count returns counters keyed by caption, then by employee id as text. For employee 1, the three
// 早班上班 sign-ins count as 3. Only 08:30:01 is late, because a sign-in exactly on the limit is on
// time. Of the two 早班下班 sign-outs, only 11:59:59 is early.
TEST(AttendanceRules, CountsAtBeforeAndAfterTheLimits)
{
    auto sign = [](int id, const char* mark, const char* time) {
        return QVariantMap { { "employeeid", id }, { "bsmc", S(mark) }, { "qdtime", QString::fromLatin1(time) } };
    };
    const Attendance::Counters c = Attendance::Count({ sign(1, "早班上班", "08:30:00"), sign(1, "早班上班", "08:30:01"), sign(1, "早班上班", "08:29:59"),
                                                       sign(1, "早班下班", "11:59:59"), sign(1, "早班下班", "12:00:00"), sign(2, "晚班下班", "20:00:00"),
                                                       sign(2, "中班上班", "13:31:00"), sign(2, "加班", "23:00:00") },
                                                     kLimits);
    EXPECT_EQ(c.value(S("早班上班")).value("1"), QStringLiteral("3"));
    EXPECT_EQ(c.value(S("早班迟到")).value("1"), QStringLiteral("1"));
    EXPECT_EQ(c.value(S("早班下班")).value("1"), QStringLiteral("2"));
    EXPECT_EQ(c.value(S("早班早退")).value("1"), QStringLiteral("1"));
    EXPECT_EQ(c.value(S("晚班早退")).value("2"), QStringLiteral("1"));
    EXPECT_EQ(c.value(S("中班迟到")).value("2"), QStringLiteral("1"));
    // An employee with no sign-in under a caption gets no entry at all, rather than a zero.
    EXPECT_FALSE(c.value(S("早班上班")).contains("2"));
    // The counts sum to 3+1+2+1 for employee 1 plus 1+1+1+1 for employee 2, which is 11. The 加班
    // mark matches no caption, so it adds nothing.
    int total = 0;
    for (const auto& perCaption : c)
        for (const QString& n : perCaption)
            total += n.toInt();
    EXPECT_EQ(total, 11) << "the unknown mark is not counted";
    // Typed texts are quoted.
    EXPECT_TRUE(Attendance::SignStatement("a", "b", { S("E'1"), QString(), QString() }).contains(S("employee.number='E''1'")));
    // An empty field adds no condition. The class is matched with like and a wildcard on both
    // sides, so the employee's class only has to contain the given text.
    EXPECT_EQ(Attendance::EmployeeStatement({ QString(), S("张三"), S("/店员") }),
              S("select * from employee where employee.name='张三' and employee.class like '%/店员%'"));
}

// Times compare as times of day on a 24-hour circle: a shift that crosses
// midnight counts as it is worked, and a limit that is no time is refused.
TEST(AttendanceRules, TimesCompareAsTimesAcrossMidnight)
{
    // On the circle, the shorter way round decides. 00:10 against a 23:00 sign-in limit is 70
    // minutes after it, so it counts as late. 23:50 against 00:30 is 40 minutes before, so it is
    // on time.
    const struct {
        const char* time;
        const char* limit;
        bool signIn;
        bool off;
    } cases[] = {
        { "08:30:01", "08:30:00", true, true },
        { "08:30:00", "08:30:00", true, false },
        { "8:31:00", "08:30:00", true, true },   // an hour of one digit is still a time
        { "00:10:00", "23:00:00", true, true },   // late for the night shift
        { "23:50:00", "00:30:00", true, false },  // early for a shift that begins after midnight
        { "00:40:00", "00:30:00", true, true },
        { "00:30:00", "23:30:00", false, false }, // left after the night shift's end
        { "23:00:00", "23:30:00", false, true },
        { "23:50:00", "00:30:00", false, true },  // left before a shift that ends after midnight
        { "2026-03-06 23:59:00", "23:00:00", true, true },
        { "later", "23:00:00", true, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Attendance::OffTime(QString::fromLatin1(c.time), QString::fromLatin1(c.limit), c.signIn), c.off)
            << c.time << (c.signIn ? " in at " : " out at ") << c.limit;
    // 25:61:00 has the right shape but is out of range, so the check refuses it by the name of
    // limit 5.
    QStringList limits = kLimits;
    limits[5] = QStringLiteral("25:61:00");
    EXPECT_EQ(Attendance::CheckInput(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), limits),
              S("晚班下班时间输入不正确，时间格式应为：【00:00:00】"));
}

// DaysOfCover divides the stock by the daily sales and rounds up. 10 divided by 0.3 is 33.33,
// which gives 34, and -2.5 gives -2. No sales gives the cap of 365, and no stock gives 0.
TEST(AttendanceRules, DaysOfCoverAndTheRange)
{
    const struct {
        double stock, sold, days, cover;
    } cases[] = { { 10, 3, 30, 100 }, { 10, 4, 10, 25 }, { 10, 3, 10, 34 }, { 10, 0, 10, 365 }, { 0, 3, 10, 0 }, { -5, 20, 10, -2 } };
    for (const auto& c : cases)
        EXPECT_EQ(Cover::DaysOfCover(c.stock, c.sold / c.days), c.cover) << c.stock << " " << c.sold;
    const struct {
        double days;
        bool hasLower;
        double lower;
        bool hasUpper;
        double upper;
        bool passes;
    } ranges[] = { { 365, true, 400, false, 0, true }, { 100, true, 400, false, 0, false }, { 500, true, 400, false, 0, true },
                   { 365, false, 0, true, 100, false }, { 50, false, 0, true, 100, true }, { 365, true, 10, true, 100, false },
                   { 10, true, 10, true, 100, true }, { 7, false, 0, false, 0, true } };
    for (const auto& r : ranges)
        EXPECT_EQ(Cover::InRange(r.days, r.hasLower, r.lower, r.hasUpper, r.upper), r.passes) << r.days;
    // DayCount counts both ends, so March 1 to 30 is 30 days. A start after the end gives 0.
    EXPECT_EQ(Cover::DayCount("2024-03-01", "2024-03-30"), 30);
    EXPECT_EQ(Cover::DayCount("2024-03-02", "2024-03-01"), 0);
    double v = 0;
    EXPECT_FALSE(Cover::IsInteger(QStringLiteral("1.5"), &v));
    // Spaces around the number are ignored. On success, the parsed value is written to v.
    EXPECT_TRUE(Cover::IsInteger(QStringLiteral(" 40 "), &v));
    EXPECT_EQ(v, 40);
}

TEST(AttendanceRules, FollowUpIntervalsAndScope)
{
    QString date;
    // The interval is taken back from the given date: 30 days before 2012-08-28 is 2012-07-29. A
    // non-integer interval is refused.
    EXPECT_TRUE(FollowUp::IntervalDate(QStringLiteral("30"), QStringLiteral("2012-08-28"), &date));
    EXPECT_EQ(date, QStringLiteral("2012-07-29"));
    EXPECT_FALSE(FollowUp::IntervalDate(QStringLiteral("3a"), QStringLiteral("2012-08-28"), &date));
    EXPECT_EQ(FollowUp::Scope(S("零售"), QString()), S(" and class like '/零售客户%'"));
    // Each '|'-separated class gets a leading '/' if it lacks one. It matches either exactly or as
    // a subtree, by comparing the first characters with '/name/'. That text is 9 characters for
    // /零售客户/会员/ and 3 for /a/. Empty entries are dropped, so "|" adds no condition.
    EXPECT_EQ(FollowUp::Scope(QString(), S("/零售客户/会员|")), S(" and ((customer.class='/零售客户/会员' or substr(customer.class,1,9)='/零售客户/会员/'))"));
    EXPECT_EQ(FollowUp::Scope(QString(), S("a|b")), S(" and ((customer.class='/a' or substr(customer.class,1,3)='/a/') or (customer.class='/b' or substr(customer.class,1,3)='/b/'))"));
    EXPECT_EQ(FollowUp::Scope(QString(), S("|")), QString());
}

namespace {
class AttendanceReports : public ReportFixture {
protected:
    // The window is resized to a fixed 1000 by 700, and pending events run to let the layout
    // settle before the grab.
    void Shot(TFquery& w, const char* name)
    {
        w.resize(1000, 700);
        QCoreApplication::processEvents();
        SaveShot(w.grab().toImage(), QString::fromUtf8(name));
    }
    // The sum over every store lets the cover expectation follow the seeded stock instead of a
    // fixed number.
    double StockOnHandOf(int goods) { return One(QStringLiteral("select sum(kcnumber) from storegoods where goodsid=%1").arg(goods)).toDouble(); }
    // Scans rows 1 up to RowCount()-1 for the first row whose cell under caption equals value, and
    // returns -1 when none does.
    int RowOf(TFquery& w, const char* caption, const QString& value)
    {
        for (int r = 1; r < w.Grid().RowCount(); ++r)
            if (At(w, caption, r) == value)
                return r;
        return -1;
    }
};
} // namespace

TEST_F(AttendanceReports, LatenessFollowUpAndDaysOfCoverRunInTheWindow)
{
    // Every message box shown lands in boxes.shown in order. The indexes used below and the final
    // count of 4 depend on that order.
    Captured boxes;
    // Clearing the employees leaves only the two seeded here in the lateness rows.
    Exec(QStringLiteral("delete from employee"));
    Exec(QStringLiteral("insert into employee (id, number, name, spelling, class, qdkh, sex, birthday, bp, lxphone, txaddress, sfzh, rzrq) "
                        "values (7, 'E7', '张三', 'ZS', '/店员', '5301', '女', '1990-01-01', '139', '13900000000', '一路', '110', '2020-01-01'), "
                        "(8, 'E8', '李四', 'LS', '/店员', '5302', '男', '1991-01-01', '138', '13800000000', '二路', '120', '2021-01-01')"));
    // The April sign-in falls outside the March range. So 张三 has two 早班上班 sign-ins, one of them
    // late at 08:31, and one early 早班下班 at 11:00. 李四 signs nothing.
    Exec(QStringLiteral("insert into timebook (id, rq, employeeid, qdtime, bsmc) values (1, '2024-03-04', 7, '08:30:00', '早班上班'),"
                        "(2, '2024-03-05', 7, '08:31:00', '早班上班'), (3, '2024-03-05', 7, '11:00:00', '早班下班'), (4, '2024-04-01', 7, '09:00:00', '早班上班')"));
    TFquery late;
    late.ReportName = S("迟到早退查询");
    late.show();
    late.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-03-01"));
    late.EditAfterLabel(S("终止日期"))->setText(QStringLiteral("2024-03-31"));
    // The one-digit hour is refused before the report runs. After the correction, no second box
    // appears.
    late.EditAfterLabel(S("早班上班时间"))->setText(QStringLiteral("8:30:00"));
    late.SpeedButton1Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, S("早班上班时间输入不正确，时间格式应为：【00:00:00】"));
    late.EditAfterLabel(S("早班上班时间"))->setText(QStringLiteral("08:30:00"));
    late.SpeedButton1Click();
    EXPECT_EQ(boxes.shown.size(), 1);
    const int zhang = RowOf(late, "职员名称", S("张三")), li = RowOf(late, "职员名称", S("李四"));
    ASSERT_GT(zhang, 0);
    ASSERT_GT(li, 0);
    EXPECT_EQ(At(late, "职员编号", zhang), QStringLiteral("E7"));
    EXPECT_EQ(At(late, "早班上班", zhang), QStringLiteral("2"));
    EXPECT_EQ(At(late, "早班迟到", zhang), QStringLiteral("1"));
    EXPECT_EQ(At(late, "早班早退", zhang), QStringLiteral("1"));
    EXPECT_EQ(At(late, "早班上班", li), QString());
    // A count nobody was counted in is empty for everybody: no employee
    // field slides into it.
    for (const char* caption : { "中班上班", "中班迟到", "中班下班", "中班早退", "晚班上班", "晚班迟到", "晚班下班", "晚班早退" })
        for (const int row : { zhang, li })
            EXPECT_EQ(At(late, caption, row), QString()) << caption << " row " << row;
    EXPECT_EQ(late.PeriodStart, QStringLiteral("2024-03-01"));
    Shot(late, "query-lateness.png");
    late.close();

    // Follow-up: the fitting 30 days before the business date 2024-03-01.
    Exec(QStringLiteral("insert into customer (id, number, name, class, pjrq, ifhf) values (5, 'C5', '回访甲', '/零售客户', '2024-01-31', '是'),"
                        "(6, 'C6', '回访乙', '/零售客户', '2024-01-31', '否'), (9, 'C9', '回访丙', '/零售客户', '2024-01-30', '是')"));
    TFquery calls;
    calls.ReportName = S("回访客户查询");
    calls.show();
    calls.EditAfterLabel(S("第一次回访间隔(天)"))->setText(QStringLiteral("3a"));
    calls.SpeedButton1Click();
    // value() returns an empty entry when no second box was shown, so a missing message fails the
    // comparison instead of crashing.
    EXPECT_EQ(boxes.shown.value(1).text, S("回访间隔应为整数。"));
    calls.EditAfterLabel(S("第一次回访间隔(天)"))->setText(QStringLiteral("30"));
    calls.SpeedButton1Click();
    EXPECT_EQ(At(calls, "全名", 1), S("回访甲"));
    EXPECT_EQ(At(calls, "使用天数", 1), QStringLiteral("30"));
    EXPECT_EQ(At(calls, "行号", 2), QString());
    calls.close();

    // Days of cover over 30 days: 镜片B sold 3, 25 in stock.
    Sell(S("零售单"), { { 2, 3, 80 } }, QStringLiteral("2024-03-10"));
    TFquery cover;
    cover.ReportName = S("平均可销天数查询");
    cover.show();
    cover.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-03-01"));
    cover.EditAfterLabel(S("终止日期"))->setText(QStringLiteral("2024-03-30"));
    cover.EditAfterLabel(S("平均可销天数大于等于"))->setText(QStringLiteral("x"));
    cover.SpeedButton1Click();
    EXPECT_EQ(boxes.shown.value(2).text, S("请输入整数。"));
    // An empty lower bound is no filter, so the report runs.
    cover.EditAfterLabel(S("平均可销天数大于等于"))->setText(QString());
    cover.SpeedButton1Click();
    const int lens = RowOf(cover, "商品全名", S("镜片B")), frame = RowOf(cover, "商品全名", S("镜架A"));
    ASSERT_GT(lens, 0);
    ASSERT_GT(frame, 0);
    EXPECT_EQ(At(cover, "日均销量", lens), QStringLiteral("0.1"));
    EXPECT_EQ(At(cover, "可销天数", lens), QString::number(std::ceil(StockOnHandOf(2) / 0.1)));
    EXPECT_EQ(At(cover, "可销天数", frame), QStringLiteral("365"));
    // A start after the end is refused with the fourth message. The total of 4 shows that no other
    // box came up during the whole test.
    cover.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-04-01"));
    cover.SpeedButton1Click();
    EXPECT_EQ(boxes.shown.value(3).text, S("起始日期不能大于终止日期。"));
    EXPECT_EQ(boxes.shown.size(), 4);
}
