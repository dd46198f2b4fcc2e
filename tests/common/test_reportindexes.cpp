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
        q.exec(QStringLiteral("select name from sqlite_master where type='index' and sql is not null order by name"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    static QString NameOf(const QString& statement) { return statement.section(QLatin1Char(' '), 5, 5); }

    QTemporaryDir dir;
};

TEST_F(ReportIndexes, TheTemplateHasThemAndAnOlderSetGetsThem)
{
    QString error;
    const QStringList statements = ReportIndexStatements(&error);
    ASSERT_EQ(statements.size(), 6) << error.toStdString();
    ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
    const QString path = dir.filePath(QStringLiteral("old.db"));
    ASSERT_TRUE(QFile::copy(TemplatePath(), path));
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
    EXPECT_TRUE(EnsureReportIndexes(db, &error)) << error.toStdString();
    EXPECT_TRUE(EnsureReportIndexes(db, &error)) << "once more, with them there";
    for (const QString& s : statements)
        EXPECT_TRUE(Indexes(db).contains(NameOf(s))) << s.toStdString();
    // statistics only for a set with lines enough, and only once
    EXPECT_FALSE(EnsurePlannerStatistics(db, 3));
    QSqlQuery q(db);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(q.exec(QStringLiteral("insert into detailcheck (id, checkid, goodsid, number) values (%1, 1, 1, 1)").arg(i)));
    EXPECT_TRUE(EnsurePlannerStatistics(db, 3));
    EXPECT_FALSE(EnsurePlannerStatistics(db, 3));
    db.close();
}

} // namespace
