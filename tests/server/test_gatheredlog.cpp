// The log's frames that the writing connections' files gather into one
// write: what a transaction that did not commit left gathered never lands
// over frames another connection committed after it.
#include "core/boundedwrites.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

bool Exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    const bool ok = q.exec(sql);
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return ok;
}

qint64 Number(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.value(0).toLongLong();
}

TEST(GatheredLog, FramesOfARolledBackTransactionNeverLandOverLaterCommits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.db"));
    {
        QSqlDatabase make = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gl-make"));
        make.setDatabaseName(path);
        ASSERT_TRUE(make.open());
        Exec(make, QStringLiteral("create table t (id INTEGER PRIMARY KEY, who TEXT, body BLOB)"));
        make.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gl-make"));
    ASSERT_TRUE(BoundedWrites::Register("gathered-log-test"));
    QString error;
    {
        // the writer through the gathering files, with a cache so small
        // that a large transaction spills its pages into the log before it
        // ends; the other through SQLite's own files
        QSqlDatabase gathering = OpenDatabaseFile(path, QStringLiteral("gl-a"), &error, QStringLiteral("vfs=gathered-log-test"));
        QSqlDatabase other = OpenDatabaseFile(path, QStringLiteral("gl-b"), &error);
        ASSERT_TRUE(gathering.isOpen() && other.isOpen()) << error.toStdString();
        Exec(gathering, QStringLiteral("PRAGMA cache_size=8"));
        // the log keeps every frame, so what lands in it is what is read
        Exec(gathering, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        Exec(other, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        Exec(gathering, QStringLiteral("insert into t values (1, 'first', zeroblob(100))"));

        Exec(gathering, QStringLiteral("BEGIN IMMEDIATE"));
        Exec(gathering, QStringLiteral("insert into t (who, body) select 'dropped', randomblob(900) from "
                                       "(with recursive n(i) as (select 1 union all select i+1 from n where i<2000) select i from n)"));
        Exec(gathering, QStringLiteral("ROLLBACK"));

        // the other connection's commit takes the place in the log where
        // the dropped pages went
        Exec(other, QStringLiteral("insert into t (who, body) select 'kept', randomblob(900) from "
                                   "(with recursive n(i) as (select 1 union all select i+1 from n where i<2000) select i from n)"));
        // the gathering connection reads and writes again
        EXPECT_EQ(Number(gathering, QStringLiteral("select count(*) from t where who='kept'")), 2000);
        Exec(gathering, QStringLiteral("insert into t (who, body) values ('last', zeroblob(10))"));
        gathering.close();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gl-a"));
    QSqlDatabase::removeDatabase(QStringLiteral("gl-b"));

    QSqlDatabase check = OpenDatabaseFile(path, QStringLiteral("gl-check"), &error);
    ASSERT_TRUE(check.isOpen()) << error.toStdString();
    {
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
    }
    EXPECT_EQ(Number(check, QStringLiteral("select count(*) from t where who='kept'")), 2000);
    EXPECT_EQ(Number(check, QStringLiteral("select count(*) from t where who='dropped'")), 0);
    EXPECT_EQ(Number(check, QStringLiteral("select count(*) from t where length(body)=900 and who='kept'")), 2000);
    EXPECT_EQ(Number(check, QStringLiteral("select count(*) from t where who in ('first','last')")), 2);
    check.close();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("gl-check"));
}

} // namespace
