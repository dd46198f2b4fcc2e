// Head-office packages are applied in the order head office made them: a
// package older than the last one a branch applied would take the branch's
// records back, and is refused with nothing written; the same package again
// passes.
#include "exchangefixture.h"

namespace {
using namespace exchangetest;

class ExchangeOrderTest : public ExchangeTest {
protected:
    // Head office's customers as a package, kept in a folder of its own;
    // the time head office stamped on it.
    QString Export(const QString& keep)
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1" }) }), QStringLiteral("true"));
        const QString folder = m_dir.filePath(keep);
        EXPECT_TRUE(QDir().mkpath(folder));
        QDir out(Outtemp());
        for (const QString& name : out.entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(out.filePath(name), QDir(folder).filePath(name)));
        return One(kDb, "select f_param from systemset where mkey='导出公司数据' and name='数据包序号'").toString();
    }

    // A kept package into an emptied intemp, read at the branch.
    QString Apply(const QString& keep)
    {
        QDir in(Intemp());
        for (const QString& name : in.entryList(QDir::Files))
            in.remove(name);
        QDir folder(m_dir.filePath(keep));
        for (const QString& name : folder.entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(folder.filePath(name), in.filePath(name)));
        return Branch()->call(QStringLiteral("dralldata"));
    }

    static QString Older(const QString& package, const QString& applied)
    {
        return QStringLiteral("没有导入任何数据：此数据包%1，比本店已经导入的总部数据包（%2导出）旧，导入会把本店的数据改回以前的样子。"
                              "请导入总部最新导出的数据。")
            .arg(package, applied);
    }
};

TEST_F(ExchangeOrderTest, OlderPackageIsRefusedAndTheSameOnePasses)
{
    // P1 sets 张三's opening receivable to 100, P2 (later) to 150.
    const QString first = Export(QStringLiteral("p1"));
    Exec(kDb, "update customer set qcysmoney=150, ysmoney=230 where number='K001'");
    const QString second = Export(QStringLiteral("p2"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    ASSERT_EQ(Apply(QStringLiteral("p2")), QStringLiteral("true"));
    const QString applied = SetOf(kBranchDb);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select qcysmoney from customer where number='K001'").toDouble(), 150);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='应收款'").toDouble(), 150);

    EXPECT_EQ(Apply(QStringLiteral("p1")), Older(QStringLiteral("（%1导出）").arg(first), second));
    EXPECT_EQ(SetOf(kBranchDb), applied);
    // A package of an earlier version, without the stamp, is older too.
    QFile::remove(QDir(m_dir.filePath(QStringLiteral("p1"))).filePath(QStringLiteral("systemset.db")));
    EXPECT_EQ(Apply(QStringLiteral("p1")), Older(QStringLiteral("是旧版本导出的"), second));
    EXPECT_EQ(SetOf(kBranchDb), applied);

    // P2 again adds nothing; the receivable is the customers'.
    EXPECT_EQ(Apply(QStringLiteral("p2")), QStringLiteral("true"));
    EXPECT_EQ(SetOf(kBranchDb), applied);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='应收款'").toDouble(),
                     One(kBranchDb, "select sum(ysmoney) from customer").toDouble());
}

TEST_F(ExchangeOrderTest, PackagesInTheirOrderPass)
{
    Export(QStringLiteral("p1"));
    ASSERT_EQ(Apply(QStringLiteral("p1")), QStringLiteral("true"));
    Exec(kDb, "update customer set qcysmoney=150, ysmoney=230 where number='K001'");
    Export(QStringLiteral("p2"));
    EXPECT_EQ(Apply(QStringLiteral("p2")), QStringLiteral("true"));
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select qcysmoney from customer where number='K001'").toDouble(), 150);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='应收款'").toDouble(), 150);
}

} // namespace
