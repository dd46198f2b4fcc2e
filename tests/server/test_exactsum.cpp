// sum() and total() of the server's connections add exactly: the figures a
// report cuts to two decimals show the cents of the lines, however many
// lines there are, and everything else about the functions is SQLite's.
#include "queries/exactsum.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Each test gets a fresh in-memory SQLite database under the fixed connection name "exactsum",
// with InstallExactSums applied before any query, and one table t whose columns hold a group key
// k, integers i, reals r and text s.
class ExactSumTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("exactsum"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        ASSERT_TRUE(InstallExactSums(m_db));
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table t (k INTEGER, i INTEGER, r REAL, s TEXT)")));
    }
    // The handle is closed and emptied before removeDatabase, because Qt keeps the connection and
    // warns while a QSqlDatabase copy still refers to it.
    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("exactsum"));
    }
    // Gives the first column of the first row; a failed query or an empty result records a
    // non-fatal failure and yields an invalid QVariant.
    QVariant One(const QString& sql)
    {
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.value(0);
    }
    // The argument is appended to the SQL text as it stands, so callers pass complete
    // parenthesised row lists.
    void Insert(const QString& values)
    {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into t values ") + values)) << q.lastError().text().toStdString();
    }
    QSqlDatabase m_db;
};

TEST_F(ExactSumTest, ManyCentAmountsSumToTheirCents)
{
    // 0.1 ten times is 0.9999999999999999 when added one by one.
    for (int i = 0; i < 10; ++i)
        Insert(QStringLiteral("(1, null, 0.1, null)"));
    EXPECT_EQ(One(QStringLiteral("select sum(r) from t")).toDouble(), 1.0);
    EXPECT_EQ(One(QStringLiteral("select total(r) from t")).toDouble(), 1.0);
    // Twenty thousand lines of 1234.57 and -0.01: the running double drifts
    // by more than the fifteen digits a report shows.
    QSqlQuery q(m_db);
    // One transaction keeps the twenty thousand inserts to a single commit.
    m_db.transaction();
    q.prepare(QStringLiteral("insert into t values (2, null, ?, null)"));
    for (int i = 0; i < 20000; ++i) {
        q.addBindValue(i % 2 ? -0.01 : 1234.57);
        ASSERT_TRUE(q.exec());
    }
    m_db.commit();
    // The lines pair up as 1234.57 - 0.01 = 1234.56, and 10000 pairs make exactly 12345600;
    // printing 15 significant digits exposes any drift.
    EXPECT_EQ(QString::number(One(QStringLiteral("select sum(r) from t where k=2")).toDouble(), 'g', 15), QStringLiteral("12345600"));
}

TEST_F(ExactSumTest, TypesEmptySetsOverflowAndWindowsBehaveAsSqlitesOwn)
{
    // Over no rows, sum is null while total is 0.0.
    EXPECT_TRUE(One(QStringLiteral("select sum(r) from t")).isNull()) << "no rows";
    EXPECT_EQ(One(QStringLiteral("select total(r) from t")).toDouble(), 0.0);
    // Row 3 holds the largest 64-bit integer, so summing i over k=2 overflows, while i+r there is
    // real and sums to that value plus 0.5, 1 and 0.25.
    Insert(QStringLiteral("(1, 3, null, '2'), (1, 4, null, 'x'), (2, 9223372036854775807, 0.5, '1.5'), (2, 1, 0.25, null)"));
    const QVariant ints = One(QStringLiteral("select sum(i) from t where k=1"));
    EXPECT_EQ(ints.metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(ints.toLongLong(), 7);
    EXPECT_TRUE(One(QStringLiteral("select sum(r) from t where k=1")).isNull()) << "only empty amounts";
    // '2' counts as 2 and 'x' as 0; over all rows, '1.5' brings it to 3.5 and the null is skipped.
    EXPECT_EQ(One(QStringLiteral("select sum(s) from t where k=1")).toDouble(), 2.0) << "text that is not a number counts 0";
    EXPECT_EQ(One(QStringLiteral("select sum(s) from t")).toDouble(), 3.5);
    EXPECT_EQ(One(QStringLiteral("select sum(i+r) from t where k=2")).toDouble(), 9223372036854775807.0 + 1.75);
    QSqlQuery q(m_db);
    // The overflow shows up as a failed exec or step whose error text names integer overflow.
    EXPECT_FALSE(q.exec(QStringLiteral("select sum(i) from t where k=2")) && q.next());
    EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("integer overflow"))) << q.lastError().text().toStdString();
    // a moving frame takes values back out
    ASSERT_TRUE(q.exec(QStringLiteral("select sum(x) over (order by n rows between 1 preceding and current row) from "
                                      "(select 1 as n, 0.1 as x union all select 2, 0.2 union all select 3, 1e16 "
                                      "union all select 4, 0.3) order by n")));
    QList<double> sums;
    while (q.next())
        sums.append(q.value(0).toDouble());
    // Each frame holds the current row and the one before, so the fourth sum is 1e16 + 0.3 only if
    // the 0.1 and 0.2 leaving the frame are taken back out exactly.
    EXPECT_EQ(sums, (QList<double> { 0.1, 0.1 + 0.2, 1e16 + 0.2, 1e16 + 0.3 }));
}

} // namespace
