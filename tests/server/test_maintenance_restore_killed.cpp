// The server program killed (SIGKILL) while it restores a backup of 3,000
// drafts, 300 of which were deleted since the backup: as soon as anything of
// the restore shows, right after its answer, and at moments along the way.
// After each restart the set opens and is sound and is either wholly as it
// was or wholly restored: never restored with the deleted drafts back.
#include "besideserver.h"
#include "killedcall.h"
#include "bookinvariants.h"
#include "salesclerk.h"
#include "schema.h"
#include "serverprocess.h"
#include "testlogin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QThread>

namespace {

constexpr int kDrafts = 3000;
constexpr int kDeleted = 300;
// Drafts made after the backup, which a restore takes away; their ids lie
// apart from the backup's.
constexpr int kMadeSince = 50;
constexpr qint64 kMadeSinceFrom = 500000;

// Drafts of two lines each, ids from..from+count-1.
bool AddDrafts(QSqlDatabase& d, qint64 from, int count, QString* error)
{
    const QString n = QStringLiteral("with recursive n(i) as (select %1 union all select i + 1 from n where i < %2) ").arg(from).arg(from + count - 1);
    return RunSqlText(d, n + QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid, sfmoney) "
                                     "select i, 'LS' || i, '零售单', '2024-03-01', 'false', 'false', 1, 10 from n"), error)
        && RunSqlText(d, n + QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je) "
                                     "select 2 * i, i, 1, 1, 4, 4 from n union all select 2 * i + 1, i, 2, 1, 6, 6 from n"), error);
}

// What the set holds, as the test judges a kill: faults, and the counts of
// the backup's drafts that stay, of those deleted since and back, and of
// those made since.
struct SetState {
    QStringList faults;
    int kept = 0;
    int revived = 0;
    int madeSince = 0;
};

SetState StateOf(QSqlDatabase& d)
{
    SetState state;
    state.faults = books::IntegrityFaults(d);
    if (!state.faults.isEmpty())
        return state;
    state.faults = books::StockFaults(d) + books::NumberingFaults(d) + books::WholeDocumentFaults(d, 2);
    state.kept = books::Rows(d, QStringLiteral("select count(*) from maincheck where id<%1").arg(kMadeSinceFrom)).value(0).toInt();
    state.revived = books::Rows(d, QStringLiteral("select count(*) from maincheck m where exists "
                                                  "(select 1 from chaindropped t where t.sourceid=m.id and t.storeid in (0, -2))"))
                        .value(0)
                        .toInt();
    state.madeSince = books::Rows(d, QStringLiteral("select count(*) from maincheck where id>=%1").arg(kMadeSinceFrom)).value(0).toInt();
    return state;
}

class RestoreKilledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.Start(&error)) << error.toStdString();
        ASSERT_TRUE(OnFileBesideServer(
            m_server.BusinessDb(),
            [](QSqlDatabase& d, QString* why) {
                return RunSqlTexts(d, SalesShopSql(), why) && AddDrafts(d, 1, kDrafts, why)
                    && RunSqlText(d, QStringLiteral("update systemset set f_value='%1' where mkey='标识' and name='maincheck'").arg(kDrafts), why)
                    && RunSqlText(d, QStringLiteral("update systemset set f_value='%1' where mkey='标识' and name='detailcheck'").arg(2 * kDrafts + 1), why);
            },
            &error))
            << error.toStdString();
        // The backup, kept in a folder of the server's backup folder.
        auto clerk = Clerk();
        ASSERT_EQ(clerk->call(QStringLiteral("backup")), QStringLiteral("true"));
        const QString root = QDir::cleanPath(m_server.DataFolder() + QStringLiteral("/.."));
        m_backup = root + QStringLiteral("/backup/before");
        ASSERT_TRUE(QDir().mkpath(m_backup));
        QDir out(root + QStringLiteral("/outtemp"));
        for (const QString& file : out.entryList(QDir::Files))
            ASSERT_TRUE(QFile::rename(out.filePath(file), QDir(m_backup).filePath(file)));
        // Every tenth draft deleted since, each by the clerk's window.
        for (int id = 10; id <= kDrafts; id += kDrafts / kDeleted)
            ASSERT_EQ(clerk->call(QStringLiteral("writecheckinfo"), { QStringLiteral("零售单录入"), QStringLiteral("删除"), QString::number(id), QString(),
                                                                      QString(), QStringLiteral("false"), QStringLiteral("false") }),
                      QStringLiteral("true"));
        MakeSince();
    }

    std::unique_ptr<WireClient> Clerk()
    {
        auto c = std::make_unique<WireClient>();
        EXPECT_TRUE(c->connectTo(QStringLiteral("127.0.0.1"), m_server.port, 5000));
        LogIn(*c);
        c->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
        return c;
    }

    // Drafts made since the backup, unless the set holds them.
    void MakeSince()
    {
        QString error;
        ASSERT_TRUE(OnFileBesideServer(
            m_server.BusinessDb(),
            [&](QSqlDatabase& d, QString* why) {
                if (StateOf(d).madeSince > 0)
                    return true;
                m_round += 1;
                return AddDrafts(d, kMadeSinceFrom + m_round * 1000, kMadeSince, why);
            },
            &error))
            << error.toStdString();
    }

    SetState Now()
    {
        QString error;
        const SetState state = ReadBesideServer(m_server.BusinessDb(), StateOf, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return state;
    }

    // The restore runs on a thread of its own; kill() decides when the
    // server is killed, told whether the restore has answered. The answer,
    // or "<none>" when the kill came first.
    QString RestoreKilled(const std::function<void(const std::atomic<bool>&)>& kill)
    {
        return CallKilled(m_server, QStringLiteral("restore"), { m_backup }, kill);
    }

    // After a restart: the set as it was, or as restored, never between.
    void CheckAfterRestart(const std::string& when, const QString& answer)
    {
        QString error;
        ASSERT_TRUE(m_server.Start(&error)) << when << ": " << error.toStdString();
        const SetState state = Now();
        ASSERT_TRUE(state.faults.isEmpty()) << when << ":\n" << state.faults.mid(0, 20).join('\n').toStdString();
        EXPECT_EQ(state.kept, kDrafts - kDeleted) << when;
        EXPECT_EQ(state.revived, 0) << when << ": drafts deleted since the backup are back";
        EXPECT_TRUE(state.madeSince == 0 || state.madeSince == kMadeSince) << when << ": " << state.madeSince;
        // (Restored, the answer names the drafts deleted since that it left out.)
        if (answer.startsWith(QStringLiteral("true")) || answer.startsWith(QStringLiteral("数据已恢复。")))
            EXPECT_EQ(state.madeSince, 0) << when << ": answered " << answer.toStdString() << " but not restored";
        // The next kill finds drafts made since the backup again.
        MakeSince();
    }

    ServerProcess m_server;
    QString m_backup;
    int m_round = 0;
};

TEST_F(RestoreKilledTest, AKillAtAnyMomentLeavesTheSetAsItWasOrWhollyRestored)
{
    // As soon as another connection sees anything of the restore: the
    // drafts made since gone, or a deleted one back.
    const QString answer = RestoreKilled([&](const std::atomic<bool>& answered) {
        QString error;
        OnFileBesideServer(
            m_server.BusinessDb(),
            [&](QSqlDatabase& d, QString*) {
                QDeadlineTimer deadline(120000);
                while (!answered && !deadline.hasExpired()) {
                    const SetState seen = StateOf(d);
                    if (seen.madeSince == 0 || seen.revived > 0)
                        break;
                    QThread::usleep(200);
                }
                return true;
            },
            &error);
    });
    CheckAfterRestart("killed as soon as the restore showed", answer);

    // Right after the answer.
    const QString whole = RestoreKilled([](const std::atomic<bool>& answered) {
        while (!answered)
            QThread::usleep(200);
    });
    ASSERT_TRUE(whole.startsWith(QStringLiteral("数据已恢复。备份中的以下草稿在备份之后已被删除，没有恢复："))) << whole.toStdString();
    CheckAfterRestart("killed right after the answer", whole);

    // At moments along the restore, from its start.
    for (const int ms : { 0, 5, 15, 30, 60, 100, 150, 250, 400, 700 }) {
        const QString at = RestoreKilled([ms](const std::atomic<bool>& answered) {
            QDeadlineTimer wait(ms);
            while (!answered && !wait.hasExpired())
                QThread::usleep(200);
        });
        CheckAfterRestart("killed " + std::to_string(ms) + " ms into the restore", at);
    }
}

} // namespace
