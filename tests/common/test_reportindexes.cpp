/*
 * Checks that the report indexes are already in the account set template, that they can be put
 * back on a set that lacks them, and that planner statistics are gathered once a set holds enough
 * lines. Each test points the script folder at the source data and the data folder at a temporary
 * directory. It then copies the template there and opens the copy under the connection name
 * "report-indexes", which TearDown removes. Both folders are reset to empty strings afterwards.
 */
#include "datadir.h"
#include "reportindexes.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

class ReportIndexes : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        SetDataDir(dir.path());
    }
    void TearDown() override
    {
        QSqlDatabase::removeDatabase(QStringLiteral("report-indexes"));
        SetScriptDir(QString());
        SetDataDir(QString());
    }
    static QStringList Indexes(QSqlDatabase db)
    {
        QSqlQuery q(db);
        // Indexes that SQLite makes itself for unique or primary key constraints have a null sql
        // column, so this lists only indexes created by a statement, sorted by name.
        q.exec(QStringLiteral("select name from sqlite_master where type='index' and sql is not null order by name"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    // Takes the sixth space-separated word (index 5) of a statement as its index name; for "create
    // index if not exists x on t" that word is x.
    static QString NameOf(const QString& statement) { return statement.section(QLatin1Char(' '), 5, 5); }

    QTemporaryDir dir;
};

TEST_F(ReportIndexes, TheTemplateHasThemAndAnOlderSetGetsThem)
{
    QString error;
    const QStringList statements = ReportIndexStatements(&error);
    // Exactly six statements are expected, and the error text is printed if the list comes back
    // short.
    ASSERT_EQ(statements.size(), 6) << error.toStdString();
    ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
    const QString path = dir.filePath(QStringLiteral("old.db"));
    ASSERT_TRUE(QFile::copy(TemplatePath(), path));
    // The copy is made readable and writable by its owner so it can be opened for writing whatever
    // permissions the template file carries.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("report-indexes"), &error);
    ASSERT_TRUE(db.isOpen()) << error.toStdString();
    for (const QString& s : statements)
        EXPECT_TRUE(Indexes(db).contains(NameOf(s))) << s.toStdString();
    // a set made before them
    for (const QString& s : statements)
        QSqlQuery(db).exec(QStringLiteral("drop index ") + NameOf(s));
    for (const QString& s : statements)
        EXPECT_FALSE(Indexes(db).contains(NameOf(s)));
    // Running it a second time on the same set checks that it succeeds when every index already
    // exists.
    EXPECT_TRUE(EnsureReportIndexes(db, &error)) << error.toStdString();
    EXPECT_TRUE(EnsureReportIndexes(db, &error)) << "once more, with them there";
    for (const QString& s : statements)
        EXPECT_TRUE(Indexes(db).contains(NameOf(s))) << s.toStdString();
    // statistics only for a set with lines enough, and only once
    EXPECT_FALSE(EnsurePlannerStatistics(db, 3));
    QSqlQuery q(db);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(q.exec(QStringLiteral("insert into detailcheck (id, checkid, goodsid, number) values (%1, 1, 1, 1)").arg(i)));
    // Three lines now reach the threshold, so statistics are gathered; the next call returns false
    // because they are already there.
    EXPECT_TRUE(EnsurePlannerStatistics(db, 3));
    EXPECT_FALSE(EnsurePlannerStatistics(db, 3));
    db.close();
}

TEST_F(ReportIndexes, ALargeSetIsAnalysedFromSamples)
{
    QString error;
    ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
    const QString path = dir.filePath(QStringLiteral("large.db"));
    ASSERT_TRUE(QFile::copy(TemplatePath(), path));
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("report-indexes"), &error);
    ASSERT_TRUE(db.isOpen()) << error.toStdString();
    // Three times the rows a sample reads, on 100 goods.
    constexpr int Lines = 3 * PlannerSampleRows;
    QSqlQuery q(db);
    // The recursive query yields ids 1 to Lines; i / 3 + 1 puts about three lines on each
    // document, and i % 100 cycles goods ids 0 to 99.
    ASSERT_TRUE(q.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into detailcheck (id, checkid, goodsid, number) select i, i / 3 + 1, i % 100, 1 from n")
                           .arg(Lines)));
    EXPECT_TRUE(EnsurePlannerStatistics(db, Lines));
    // Every row read would have counted them exactly; a sample estimates.
    ASSERT_TRUE(q.exec(QStringLiteral("select stat from sqlite_stat1 where idx='detailcheck_goodsid'")));
    ASSERT_TRUE(q.next());
    // The first number in a sqlite_stat1 stat string is the row count recorded for that index.
    const qint64 counted = q.value(0).toString().section(QLatin1Char(' '), 0, 0).toLongLong();
    // A count above half of Lines but not equal to it shows that the count was estimated from a
    // sample rather than from a full scan.
    EXPECT_GT(counted, Lines / 2);
    EXPECT_NE(counted, Lines);
    // The query is released before the connection is closed, so no statement still refers to it.
    q = QSqlQuery();
    db.close();
}

} // namespace
