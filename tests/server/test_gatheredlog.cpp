// The log's frames that the writing connections' files gather into one
// write: what a transaction that did not commit left gathered never lands
// over frames another connection committed after it, and a commit one of
// whose writes fails is answered as failed, with the log whole behind it.
#include "storage/logframes.h"
#include "powercut.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
    ASSERT_TRUE(LogFrames::Register("gathered-log-test"));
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

// What one run of a large commit whose nth write into the log fails left.
struct FailedWrite {
    bool answered = false; // the commit was answered as done
    QString integrity;     // of the set as a kill right after the sales leaves it
    qint64 first = -1;     // the row committed before it
    qint64 imported = -1;  // its rows
    qint64 sales = -1;     // the small commits after it
};

constexpr int kImported = 200;
constexpr int kSales = 20;

FailedWrite ImportWithAFailingWrite(const QString& synchronous, int nth, QList<int>* writes)
{
    FailedWrite out;
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("set.db"));
    const QString name = QStringLiteral("gl-fail");
    QString error;
    {
        QSqlDatabase make = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gl-fail-make"));
        make.setDatabaseName(path);
        EXPECT_TRUE(make.open());
        Exec(make, QStringLiteral("create table t (id INTEGER PRIMARY KEY, who TEXT, body BLOB)"));
        make.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gl-fail-make"));
    {
        QSqlDatabase db = OpenDatabaseFile(path, name, &error, QStringLiteral("vfs=gathered-fault-test"));
        EXPECT_TRUE(db.isOpen()) << error.toStdString();
        // a cache so small that the import's pages go into the log before
        // its commit, and the commit writes their headers again
        Exec(db, QStringLiteral("PRAGMA synchronous=") + synchronous);
        Exec(db, QStringLiteral("PRAGMA cache_size=8"));
        Exec(db, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        Exec(db, QStringLiteral("insert into t (who, body) values ('first', zeroblob(10))"));

        PowerCut::FailLogWrite(nth);
        {
            QSqlQuery q(db);
            out.answered = q.exec(QStringLiteral("BEGIN IMMEDIATE"))
                && q.exec(QStringLiteral("insert into t (who, body) select 'import', randomblob(900) from (with recursive n(i) as "
                                         "(select 1 union all select i+1 from n where i<%1) select i from n)")
                              .arg(kImported))
                && q.exec(QStringLiteral("update t set body=randomblob(900) where who='import' and id % 7 = 0"))
                && q.exec(QStringLiteral("COMMIT"));
            if (!out.answered)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        *writes = PowerCut::LogWrites();
        PowerCut::FailLogWrite(0);
        for (int i = 0; i < kSales; ++i)
            Exec(db, QStringLiteral("insert into t (who, body) values ('sale', zeroblob(50))"));

        // killed now: the file and its log as written
        const QString killed = dir.filePath(QStringLiteral("killed"));
        EXPECT_TRUE(QDir().mkpath(killed));
        EXPECT_TRUE(QFile::copy(path, QDir(killed).filePath(QStringLiteral("set.db"))));
        EXPECT_TRUE(QFile::copy(path + QStringLiteral("-wal"), QDir(killed).filePath(QStringLiteral("set.db-wal"))));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    {
        QSqlDatabase check = OpenDatabaseFile(dir.filePath(QStringLiteral("killed/set.db")), QStringLiteral("gl-fail-check"), &error);
        EXPECT_TRUE(check.isOpen()) << error.toStdString();
        QSqlQuery q(check);
        if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
            out.integrity = q.value(0).toString();
        q.finish();
        out.first = Number(check, QStringLiteral("select count(*) from t where who='first'"));
        out.imported = Number(check, QStringLiteral("select count(*) from t where who='import'"));
        out.sales = Number(check, QStringLiteral("select count(*) from t where who='sale'"));
        check.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gl-fail-check"));
    return out;
}

// A write into the log as the point of the commit it is: the gathered
// frames, the one that ends with the commit frame, a frame's header
// written again.
QString PointOf(const QList<int>& writes, int nth)
{
    if (writes.value(nth - 1) == 24)
        return writes.lastIndexOf(24) == nth - 1 ? QStringLiteral("the commit frame's header written again")
                                                 : QStringLiteral("a frame's header written again");
    int lastFrames = 0;
    for (int i = 0; i < writes.size(); ++i)
        if (writes[i] > 24)
            lastFrames = i + 1;
    return nth == lastFrames ? QStringLiteral("the frames up to the commit frame") : QStringLiteral("gathered frames");
}

TEST(GatheredLog, ACommitOneOfWhoseWritesFailsIsAnsweredAsFailedAndTheLogStaysWhole)
{
    PowerCut disk; // the disk that fails, under the gathering files
    ASSERT_TRUE(LogFrames::Register("gathered-fault-test"));
    for (const QString& synchronous : { QStringLiteral("NORMAL"), QStringLiteral("FULL") }) {
        // every write the commit makes, counted on a disk that fails none
        QList<int> writes;
        const FailedWrite clean = ImportWithAFailingWrite(synchronous, 0, &writes);
        ASSERT_TRUE(clean.answered);
        ASSERT_EQ(clean.imported, kImported);
        ASSERT_EQ(clean.sales, kSales);
        // the commit writes headers again after its commit frame
        ASSERT_TRUE(writes.contains(24)) << synchronous.toStdString();
        const QList<int> all = writes;
        // one more than it makes: a write when the writer lets the log go
        for (int nth = 1; nth <= all.size() + 1; ++nth) {
            const QString point = nth <= all.size() ? PointOf(all, nth) : QStringLiteral("after the commit's writes");
            SCOPED_TRACE(synchronous.toStdString() + ", write " + std::to_string(nth) + " of " + std::to_string(all.size()) + ": "
                         + point.toStdString());
            const FailedWrite run = ImportWithAFailingWrite(synchronous, nth, &writes);
            EXPECT_EQ(run.integrity, QStringLiteral("ok"));
            EXPECT_EQ(run.first, 1);
            EXPECT_EQ(run.sales, kSales) << "a sale answered as stored is lost";
            if (nth <= all.size()) {
                EXPECT_FALSE(run.answered) << "a commit one of whose writes failed was answered as done";
                EXPECT_EQ(run.imported, 0);
            } else {
                EXPECT_TRUE(run.answered);
                EXPECT_EQ(run.imported, kImported);
            }
        }
    }
}

} // namespace
