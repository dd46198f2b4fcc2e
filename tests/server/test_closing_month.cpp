// Month-end closing and its undoing over the protocol.
#include "closingfixture.h"

namespace {

// Replies are compared as exact text, so these must match what yjc and fyj return to the letter.
const QString Closed = QStringLiteral("月结存已完成,从现在开始进入下一个月。");
const QString Undone = QStringLiteral("反月结已完成。");
const QString UndoneToOpening = QStringLiteral("反月结完成，现在系统进入期初建帐阶段。");
const QString NoUndoInOpening = QStringLiteral("现在是期初建帐阶段，不允许反月结。");

class ClosingMonth : public ClosingFixture { };

struct CloseCase {
    const char* businessDate;
    const char* nextMonth; // nullptr: the close is refused
};

// Invalid business dates (29 February of a non-leap year, month 13, text that is not a date, the
// empty string) make yjc answer false and leave every table as it was.
TEST_F(ClosingMonth, CloseStartsTheNextMonthOnTheDayAfterTheBusinessDate)
{
    const CloseCase cases[] = {
        { "2024-03-01", "2024-03-02" },
        { "2012-12-31", "2013-01-01" },
        { "2024-02-29", "2024-03-01" },
        { "2023-02-29", nullptr },
        { "2024-13-01", nullptr },
        { "二〇二四年", nullptr },
        { "", nullptr },
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.businessDate);
        // Each case starts from no months and zero balances, so the closed month is row 1 and
        // exactly two rows follow the close.
        Sql(QStringLiteral("delete from monthtable"));
        Sql(QStringLiteral("delete from submonth"));
        Sql(QStringLiteral("update subject set qcmoney=0, ljmoney=0, bymoney=0"));
        FirstMonth(QStringLiteral("2012-01-01")); // a month open before every business date tried
        Trade();
        // Login sets the business date the close reads; the month name "2024-02" can repeat across
        // cases because monthtable is emptied first.
        Login(QString::fromUtf8(c.businessDate));
        const QStringList before = Snapshot();
        const QString reply = Call(QStringLiteral("yjc"), { QStringLiteral("2024-02") });
        if (!c.nextMonth) {
            EXPECT_EQ(reply, QStringLiteral("false"));
            EXPECT_EQ(Snapshot(), before);
            Sql(QStringLiteral("update subject set bymoney=0"));
            continue;
        }
        EXPECT_EQ(reply, Closed);
        // The closed row keeps the name given and ends on the business date; e.g. 2024-02-29
        // closes February and the next month opens 2024-03-01.
        EXPECT_EQ(Text(QStringLiteral("select yf||'/'||zzdate from monthtable where id=1")), QStringLiteral("2024-02/") + QString::fromUtf8(c.businessDate));
        EXPECT_EQ(Text(QStringLiteral("select qsdate from monthtable where yf='本月' and zzdate is null")), QString::fromUtf8(c.nextMonth));
        EXPECT_EQ(Count(QStringLiteral("select count(*) from monthtable")), 2);
        ExpectBooksAgree();
    }
}

TEST_F(ClosingMonth, CloseKeepsEachSubjectsMonthAndTheProfitAsIncomeLessExpense)
{
    FirstMonth();
    Trade(100, 60);
    Sql(QStringLiteral("update subject set bymoney=7 where name='利润'")); // what the profit subject holds is not its month
    // Moving 5 from 库存商品 to 商品报损 adds one more expense, so profit is 100 - 60 - 5 = 35 and stock
    // moves -60 - 5 = -65.
    Sql(QStringLiteral("update subject set ljmoney=ljmoney+5, bymoney=bymoney+5 where name='商品报损'"));
    Sql(QStringLiteral("update subject set ljmoney=ljmoney-5, bymoney=bymoney-5 where name='库存商品'"));
    EXPECT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-02") }), Closed);

    // Every subject, moved or not, gets a row in the closed month.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from submonth where monthid=1")), Count(QStringLiteral("select count(*) from subject")));
    const auto month = [](const char* subject) {
        return One(kDb, QStringLiteral("select m.bymoney from submonth m join subject s on s.id=m.subjectid where m.monthid=1 and s.name=?"),
            { QString::fromUtf8(subject) })
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(month("销售收入"), 100);
    EXPECT_DOUBLE_EQ(month("销售成本"), 60);
    EXPECT_DOUBLE_EQ(month("现金"), 100);
    EXPECT_DOUBLE_EQ(month("库存商品"), -65);
    // The 7 put into 利润 is ignored: its month is income less expense.
    EXPECT_DOUBLE_EQ(month("利润"), 35);
    // After the close no subject has any movement left in the open month.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from subject where bymoney<>0")), 0);
    // ids of the new rows come from the counters
    EXPECT_EQ(IdCounter(QStringLiteral("monthtable")), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("select max(id) from submonth")), IdCounter(QStringLiteral("submonth")).toLongLong());
}

TEST_F(ClosingMonth, ProfitIsZeroWithoutIncomeOrExpenseSubjects)
{
    FirstMonth();
    // With no income or expense subjects left only 现金 moves, and 利润's closed month must hold 0.
    Sql(QStringLiteral("delete from subject where class like '%/收入成果类%' or class like '%/费用成本类%'"));
    Sql(QStringLiteral("update subject set ljmoney=9, bymoney=9 where name='现金'"));
    EXPECT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-02") }), Closed);
    EXPECT_EQ(Count(QStringLiteral("select m.bymoney from submonth m join subject s on s.id=m.subjectid where s.name='利润'")), 0);
    ExpectBooksAgree();
}

TEST_F(ClosingMonth, CloseWithoutAnOpenMonthChangesNothing)
{
    // First with no monthtable row at all, then with only a closed month: neither has an open
    // month, so yjc answers false and nothing changes.
    Trade();
    const QStringList opening = Snapshot();
    EXPECT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-02") }), QStringLiteral("false"));
    EXPECT_EQ(Snapshot(), opening);

    FirstMonth();
    Sql(QStringLiteral("update monthtable set yf='2024-01', zzdate='2024-01-31'"));
    const QStringList closedOnly = Snapshot();
    EXPECT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-02") }), QStringLiteral("false"));
    EXPECT_EQ(Snapshot(), closedOnly);
}

TEST_F(ClosingMonth, TwoOwnersClosingAtOnceCloseTheMonthOnce)
{
    FirstMonth();
    Trade();
    auto second = Connect();
    second->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|") + kDate });
    ASSERT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-03") }), Closed);
    const QStringList closed = Snapshot();
    // The second owner's window was opened before the close: the server
    // itself refuses what the window would have.
    EXPECT_EQ(second->call(QStringLiteral("yjc"), { QStringLiteral("2024-03b") }), QStringLiteral("当前日期小于本月起始日期，不能进行月结存。"));
    // The new month starts the day after the close, so the closing session's own date is now
    // before it as well.
    EXPECT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-03") }), QStringLiteral("当前日期小于本月起始日期，不能进行月结存。"));
    EXPECT_EQ(Snapshot(), closed);
    // A later day, but a name a month already has.
    second->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-31") });
    // A date inside the new month passes the date check, but the name 2024-03 is taken and an
    // empty name is refused, both before anything is written.
    EXPECT_EQ(second->call(QStringLiteral("yjc"), { QStringLiteral("2024-03") }), QStringLiteral("不能使用和以前相同的月份名称进行结存。"));
    EXPECT_EQ(second->call(QStringLiteral("yjc"), { QString() }), QStringLiteral("请输入本月名称。"));
    EXPECT_EQ(Snapshot(), closed);
    // One closed month and one open month, the open one starting the day after the closed one's
    // end.
    EXPECT_EQ(Text(QStringLiteral("select group_concat(yf||'@'||qsdate||'@'||coalesce(zzdate,'-'), ';') from (select * from monthtable order by id)")),
        QStringLiteral("2024-03@2024-02-01@2024-03-01;本月@2024-03-02@-"));
    ExpectBooksAgree();
}

TEST_F(ClosingMonth, CloseThenUndoLeavesTheBooksAsTheyWereButTheProfitMonth)
{
    FirstMonth();
    Trade(100, 60);
    ASSERT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-02") }), Closed);
    Login(QStringLiteral("2024-03-31"));
    Trade(30, 10);
    const QStringList before = Snapshot();
    // The snapshot is taken after the second month's trade but before its close, so close plus
    // undo must give it back.
    ASSERT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-03") }), Closed);
    ExpectBooksAgree();
    ASSERT_EQ(Call(QStringLiteral("fyj")), Undone);
    ExpectBooksAgree();

    QStringList after = Snapshot();
    // "利润" takes back the month's result as its movement.
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("利润"), QStringLiteral("bymoney")), 20);
    // The month's result, 30 - 10 = 20, is zeroed so the rest of the snapshot can be compared with
    // the one taken before the close.
    Sql(QStringLiteral("update subject set bymoney=0 where name='利润'"));
    after = Snapshot();
    // the id counters moved on; nothing else did
    const auto counter = [](const QString& row) {
        return row.contains(QStringLiteral("|标识|submonth|")) || row.contains(QStringLiteral("|标识|monthtable|"));
    };
    after.removeIf(counter);
    QStringList expected = before;
    expected.removeIf(counter);
    EXPECT_EQ(after, expected);
}

TEST_F(ClosingMonth, UndoReopensTheMonthsClosedLastNewestFirst)
{
    FirstMonth();
    Trade(100, 60);
    // 一月 closes with 100 / 60, 二月 with 50 / 20, and 1 / 1 stays in the open month.
    ASSERT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("一月") }), Closed);
    Login(QStringLiteral("2024-03-31"));
    Trade(50, 20);
    ASSERT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("二月") }), Closed);
    Trade(1, 1);

    ASSERT_EQ(Call(QStringLiteral("fyj")), Undone);
    EXPECT_EQ(Text(QStringLiteral("select group_concat(yf||'@'||qsdate||'@'||coalesce(zzdate,'-'), ';') from (select * from monthtable order by id)")),
        QStringLiteral("一月@2024-02-01@2024-03-01;本月@2024-03-02@-"));
    // the reopened month's movement plus what the deleted open month held
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("销售收入"), QStringLiteral("bymoney")), 51);
    // 利润 gets 二月's result, 50 - 20 = 30; the open month's 1 - 1 adds nothing.
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("利润"), QStringLiteral("bymoney")), 30);
    ExpectBooksAgree();

    ASSERT_EQ(Call(QStringLiteral("fyj")), Undone);
    EXPECT_EQ(Text(QStringLiteral("select group_concat(yf||'@'||qsdate||'@'||coalesce(zzdate,'-'), ';') from monthtable")),
        QStringLiteral("本月@2024-02-01@-"));
    // Reopening 一月 adds its 100 to the 51 already open.
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("销售收入"), QStringLiteral("bymoney")), 151);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from submonth")), 0);
    ExpectBooksAgree();

    // With only the first month left, the undo returns to the opening stage, and a further undo is
    // refused.
    ASSERT_EQ(Call(QStringLiteral("fyj")), UndoneToOpening);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from monthtable")), 0);
    EXPECT_EQ(StageRows(), 0);
    EXPECT_EQ(Call(QStringLiteral("fyj")), NoUndoInOpening);
}

TEST_F(ClosingMonth, UndoTakesTheMonthWithTheHighestId)
{
    // Closed months whose rows were stored out of id order.
    FirstMonth();
    // The open month from FirstMonth becomes id 30 and two closed months are inserted with lower
    // ids, 20 before 10, so row order and id order differ.
    Sql(QStringLiteral("update monthtable set id=30 where id=1"));
    Sql(QStringLiteral("insert into monthtable (id, yf, qsdate, zzdate) values (20, '二月', '2024-02-01', '2024-02-29')"));
    Sql(QStringLiteral("insert into monthtable (id, yf, qsdate, zzdate) values (10, '一月', '2024-01-01', '2024-01-31')"));
    Sql(QStringLiteral("insert into submonth (id, monthid, subjectid, bymoney) values (1, 10, 1, 5), (2, 20, 1, 7)"));
    // The open month goes and the closed month with the highest id, 20 (二月), reopens; 10 stays
    // closed.
    ASSERT_EQ(Call(QStringLiteral("fyj")), Undone);
    EXPECT_EQ(Text(QStringLiteral("select yf from monthtable where id=20")), QStringLiteral("本月"));
    EXPECT_EQ(Text(QStringLiteral("select yf from monthtable where id=10")), QStringLiteral("一月"));
    // The 7 comes from month 20's submonth row for subject id 1, expected to be 现金; month 10's 5
    // is left alone.
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("现金"), QStringLiteral("bymoney")), 7);
}

TEST_F(ClosingMonth, UndoLeavesASubjectAddedAfterTheCloseAsItIs)
{
    FirstMonth();
    Trade();
    ASSERT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-02") }), Closed);
    // The new subject has no row in the closed month, so the undo has nothing to add and its 4
    // stays.
    Sql(QStringLiteral("insert into subject (id, number, name, class, qcmoney, ljmoney, bymoney) values (90, '1090', '新科目', '/资产类', 0, 4, 4)"));
    ASSERT_EQ(Call(QStringLiteral("fyj")), Undone);
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("新科目"), QStringLiteral("bymoney")), 4);
    ExpectBooksAgree();
}

TEST_F(ClosingMonth, UndoWithoutAnOpenMonthChangesNothing)
{
    FirstMonth();
    Sql(QStringLiteral("update monthtable set yf='一月', zzdate='2024-01-31'"));
    Sql(QStringLiteral("insert into monthtable (id, yf, qsdate, zzdate) values (2, '二月', '2024-02-01', '2024-02-29')"));
    const QStringList before = Snapshot();
    EXPECT_EQ(Call(QStringLiteral("fyj")), QStringLiteral("false"));
    EXPECT_EQ(Snapshot(), before);
}

struct ForcedFailure {
    const char* method;
    const char* argument;
    const char* trigger; // aborts one statement in the middle of the method
};

// Each trigger aborts one statement partway through, after earlier statements of the same method
// have run; a snapshot equal to the one before shows they were all undone together.
TEST_F(ClosingMonth, AFailureInTheMiddleLeavesEveryTableAsItWas)
{
    const ForcedFailure cases[] = {
        { "yjc", "2024-03", "before insert on monthtable" },
        { "yjc", "2024-03", "before update on subject" },
        { "fyj", "", "before delete on submonth" },
        { "fyj", "", "before update on subject" },
    };
    FirstMonth();
    Trade();
    ASSERT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("2024-02") }), Closed);
    Login(QStringLiteral("2024-03-31"));
    Trade(30, 10);
    for (const ForcedFailure& c : cases) {
        SCOPED_TRACE(c.method + std::string(" ") + c.trigger);
        // Named forced and dropped after each case, so only one trigger exists at a time.
        Sql(QStringLiteral("create trigger forced %1 begin select raise(abort, 'forced failure'); end").arg(QLatin1String(c.trigger)));
        const QStringList before = Snapshot();
        // fyj is called with no argument, yjc with a month name.
        const QStringList args = *c.argument ? QStringList { QString::fromUtf8(c.argument) } : QStringList {};
        EXPECT_EQ(Call(QString::fromUtf8(c.method), args), QStringLiteral("false"));
        EXPECT_EQ(Snapshot(), before);
        Sql(QStringLiteral("drop trigger forced"));
    }
}

TEST_F(ClosingMonth, TheOneRowUndoIsOneTransaction)
{
    FirstMonth();
    // With only the first month, fyj would delete it and return to the opening stage; aborting
    // that delete must keep the stage row too, so both changes share one transaction.
    Sql(QStringLiteral("create trigger forced before delete on monthtable begin select raise(abort, 'forced failure'); end"));
    const QStringList before = Snapshot();
    EXPECT_EQ(Call(QStringLiteral("fyj")), QStringLiteral("false"));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(StageRows(), 1);
}

} // namespace
