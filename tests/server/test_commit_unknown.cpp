// A save whose commit the disk fails in the log's sync: the log on the disk
// may hold the sale whole, and a server killed before its next write finds
// it there at its start. The save's answer does not say it failed: it says
// the outcome is unknown and where the clerk looks before entering the sale
// again. A save the disk refuses before its commit stores nothing (see the
// writers' replies).
#include "powercut.h"
#include "salesclerk.h"

#include <QDir>
#include <QFile>

namespace {

const QString kDb = QStringLiteral("deroziv");

class CommitUnknown : public SalesShopServer {
protected:
    // The sales in the set's file as a server killed now leaves it: its
    // file and its log as written, opened afresh.
    qint64 SalesAfterAKill()
    {
        const QString path = BusinessDbPath(kDb);
        const QString folder = m_dir.filePath(QStringLiteral("killed"));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString copy = QDir(folder).filePath(QStringLiteral("set.db"));
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        EXPECT_TRUE(QFile::copy(path, copy));
        EXPECT_TRUE(QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
        qint64 sales = -1;
        {
            QSqlDatabase d = OpenDatabaseFile(copy, QStringLiteral("killed_copy"));
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("select count(*) from maincheck")) && q.next())
                sales = q.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killed_copy"));
        return sales;
    }
};

} // namespace

TEST_F(CommitUnknown, ASaveWhoseLogSyncFailsSaysItsOutcomeIsUnknownAndWhereToLook)
{
    PowerCut disk;
    SalesClerk clerk;
    ASSERT_TRUE(clerk.Open(m_server.port()));
    const QString first = clerk.Save(1);
    ASSERT_GT(first.toLongLong(), 0) << first.toStdString();
    const qint64 before = One(kDb, QStringLiteral("select count(*) from maincheck")).toLongLong();

    PowerCut::FailLogSyncs(true);
    const QString reply = clerk.Save(2);
    PowerCut::FailLogSyncs(false);
    EXPECT_EQ(reply,
        QStringLiteral("应用服务器的磁盘出错（磁盘已满、损坏或不能写入），不能确定此单据是否已经保存，请先在【业务草稿】中查找此单据，找不到时再重新录入，"
                       "并请检查应用服务器的磁盘。"));
    // The server's view holds no such sale; a server killed now finds it
    // stored: either may be what the clerk meets next.
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from maincheck")).toLongLong(), before);
    EXPECT_EQ(SalesAfterAKill(), before + 1) << "the log holds the sale whose answer was not a plain failure";

    // The disk mended, the next save is stored and answered as such.
    const QString next = clerk.Save(3);
    EXPECT_GT(next.toLongLong(), 0) << next.toStdString();
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from maincheck")).toLongLong(), before + 1);
}
