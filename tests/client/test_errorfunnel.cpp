// The error handler: which boxes each kind of error shows and when the
// program ends.
#include "clientfixture.h"

#include <new>

namespace {

// Each row drives one parameterised run: raise throws the error, boxes is the exact ordered list
// of boxes the handler must show, and ends says whether the handler must mark the program as
// ending.
struct FunnelCase {
    const char* name;
    std::function<void()> raise;
    QList<Shown> boxes;
    bool ends;
};

// Every expected box in the table carries this title.
const QString kInfo = QStringLiteral("提示");

class ErrorFunnel : public ::testing::TestWithParam<int> { };

// Built fresh on each call, so the test body and the name generator index the same rows in the
// same order. Four rows end the program: link lost, connection refused, program fault and out of
// memory. The two ConnectError rows differ only in the second argument, and that alone switches
// the fixed refusal text with ending against the generic text without ending. Unrecognised
// messages are wrapped whole, e.g. "no such table: goodz" shows as 发生no such table: goodz错误; known
// phrases get fixed texts instead.
std::vector<FunnelCase> Cases()
{
    return {
        { "link lost", [] { throw LinkError(QStringLiteral("与应用服务器的连接已断开")); },
          { { QStringLiteral("服务器已关闭或已经和服务器断开，请重新连接。"), kInfo } }, true },
        { "connection refused", [] { throw ConnectError(QStringLiteral("Connection refused"), true); },
          { { QStringLiteral("请先运行服务器上的数据代理程序。"), kInfo } }, true },
        { "host not found", [] { throw ConnectError(QStringLiteral("Host not found"), false); },
          { { QStringLiteral("发生Host not found错误"), kInfo } }, false },
        { "server error", [] { throw ServerError(QStringLiteral("no such table: goodz")); },
          { { QStringLiteral("发生no such table: goodz错误"), kInfo } }, false },
        { "server record locked", [] { throw ServerError(QStringLiteral("database is locked Unable to fetch row")); },
          { { QStringLiteral("别的用户正在修改相同的数据，请稍候再进行修改。"), kInfo } }, false },
        { "row gone at save", [] { throw ServerError(QStringLiteral("记录未找到，或已被其他用户修改")); },
          { { QStringLiteral("本条数据已被别的用户删除。"), kInfo } }, false },
        { "order by not in result",
          [] { throw ServerError(QStringLiteral("1st ORDER BY term does not match any column in the result set")); },
          { { QStringLiteral("查询结果中必需包含用于排序的项目。"), kInfo } }, false },
        { "local tables damaged", [] { throw LocalDbError(QStringLiteral("database disk image is malformed")); },
          { { QStringLiteral("配置文件已损坏，请使用软件的【系统维护】 → 【恢复配置文件】功能恢复配置文件。"), kInfo } }, false },
        { "local error", [] { throw LocalDbError(QStringLiteral("no such column: xyz")); },
          { { QStringLiteral("发生no such column: xyz错误"), kInfo } }, false },
        { "other error", [] { throw std::runtime_error("不能建立文件夹/x/outtemp"); },
          { { QStringLiteral("发生不能建立文件夹/x/outtemp错误"), kInfo } }, false },
        { "program fault", [] { throw 42; },
          { { QStringLiteral("系统出错，系统将自动关闭。系统关闭后，您再重新运行既可恢复。"), kInfo } }, true },
        { "out of memory", [] { throw std::bad_alloc(); },
          { { QStringLiteral("系统出错，系统将自动关闭。系统关闭后，您再重新运行既可恢复。"), kInfo } }, true },
    };
}

TEST_P(ErrorFunnel, ShowsTheFixedTextAndEndsWhereTheStateIsLost)
{
    // at() throws rather than reading past the table if the range and the table ever disagree.
    const FunnelCase c = Cases().at(GetParam());
    SCOPED_TRACE(c.name);
    Captured captured;
    EXPECT_FALSE(Guarded(c.raise));
    EXPECT_EQ(captured.shown, c.boxes);
    // An ending error must record exactly one end, so an end requested twice fails here.
    EXPECT_EQ(captured.ends, c.ends ? 1 : 0);
    // The flag read back after Guarded must agree with the recorded end.
    EXPECT_EQ(ProgramEnding(), c.ends);
}

// gtest test names allow only letters, digits and underscores, so spaces become underscores, e.g.
// "link lost" → link_lost.
INSTANTIATE_TEST_SUITE_P(Kinds, ErrorFunnel, ::testing::Range(0, int(Cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = Cases().at(info.param).name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST(ErrorFunnelRun, NothingShownWhenNothingFails)
{
    Captured captured;
    EXPECT_TRUE(Guarded([] { }));
    EXPECT_TRUE(captured.shown.isEmpty());
    EXPECT_EQ(captured.ends, 0);
}

// One local message holding both the lock phrase and the damage phrase yields two boxes, lock text
// first; neither ends the program.
TEST(ErrorFunnelRun, LockAndDamageInOneLocalMessageShowBothBoxes)
{
    Captured captured;
    Guarded([] { throw LocalDbError(QStringLiteral("database is locked; database disk image is malformed")); });
    // ASSERT rather than EXPECT, so at(0) and at(1) below are never reached out of range.
    ASSERT_EQ(captured.shown.size(), 2);
    EXPECT_EQ(captured.shown.at(0).text, kRecordLockedText);
    EXPECT_EQ(captured.shown.at(1).text, kLocalTablesBrokenText);
    EXPECT_EQ(captured.ends, 0);
}

} // namespace
