// The server killed (SIGKILL) at random moments while two clients save,
// audit and reverse sales; after every restart each document is wholly
// posted or untouched and the database is sound.
#include "besideserver.h"
#include "bookinvariants.h"
#include "salesclerk.h"
#include "schema.h"
#include "serverprocess.h"
#include "threadrun.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSqlError>
#include <atomic>

namespace {

// Faults of the books in the server's database, read beside the server.
QStringList Faults(const QString& path)
{
    QStringList faults;
    const QString name = QStringLiteral("kill_check");
    {
        QString error;
        QSqlDatabase d = OpenBesideServer(path, name, &error);
        if (!d.isOpen())
            return { error };
        faults = books::AllFaults(d, 3);
    }
    QSqlDatabase::removeDatabase(name);
    return faults;
}

bool Seed(const QString& path, QString* error)
{
    bool ok = true;
    {
        QSqlDatabase d = OpenBesideServer(path, QStringLiteral("kill_seed"), error);
        ok = d.isOpen();
        for (const QString& sql : SalesShopSql()) {
            QSqlQuery q(d);
            if (ok && !q.exec(sql)) {
                *error = sql + QStringLiteral(": ") + q.lastError().text();
                ok = false;
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kill_seed"));
    return ok;
}

} // namespace

TEST(PostingKill, EveryDocumentIsWhollyPostedOrUntouchedAfterEachKill)
{
    constexpr int Kills = 30;
    ServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    ASSERT_TRUE(Seed(server.BusinessDb(), &error)) << error.toStdString();

    int posted = 0, reversed = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        std::atomic<int> calls { 0 };
        std::atomic<int> audits { 0 }, reversals { 0 };
        RunOnThreads(
            2,
            [&](int c) {
                SalesClerk clerk;
                QStringList standing;
                // Until the link breaks under the kill, which on a busy
                // machine may come before this clerk has logged in.
                try {
                    if (!clerk.Open(server.port))
                        return;
                    for (int i = 0;; ++i) {
                        const QString id = clerk.Save(1 + (c + i) % 4);
                        ++calls;
                        if (clerk.Audit(id) == QLatin1String("true")) {
                            standing << id;
                            ++audits;
                        }
                        ++calls;
                        if (i % 3 == 2 && !standing.isEmpty() && clerk.Reverse(standing.takeFirst()) == QLatin1String("true"))
                            ++reversals;
                    }
                } catch (const std::exception&) {
                }
            },
            [&] {
                // Posting has begun; the kill falls somewhere in the next
                // 20 to 250 ms.
                QDeadlineTimer started(20000);
                while (calls < 2 && !started.hasExpired())
                    QThread::msleep(1);
                QThread::msleep(20 + QRandomGenerator::global()->bounded(230));
                server.Kill();
            });
        posted += audits;
        reversed += reversals;
        ASSERT_TRUE(server.Start(&error)) << "restart after kill " << kill + 1 << ": " << error.toStdString();
        const QStringList faults = Faults(server.BusinessDb());
        ASSERT_TRUE(faults.isEmpty()) << "after kill " << kill + 1 << ":\n" << faults.mid(0, 20).join('\n').toStdString();
    }
    server.Stop();
    // The kills fell while posting went on.
    EXPECT_GT(posted, Kills);
    EXPECT_GT(reversed, 0);
    std::printf("%d kills; %d audits and %d reversals answered before them\n", Kills, posted, reversed);
}

// Sales saved and audited by one call: a kill anywhere in the call, between
// its save and its audit among others, leaves no draft behind and the
// books whole.
TEST(PostingKill, ASaleSavedAndAuditedInOneCallIsWhollyThereOrNotAtAllAfterEachKill)
{
    constexpr int Kills = 12;
    ServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    ASSERT_TRUE(Seed(server.BusinessDb(), &error)) << error.toStdString();
    const QString name = QStringLiteral("kill_drafts");
    auto drafts = [&]() {
        int n = -1;
        {
            QString openError;
            QSqlDatabase d = OpenBesideServer(server.BusinessDb(), name, &openError);
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("select count(*) from maincheck where ifcheck<>'true'")) && q.next())
                n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    };
    int posted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        std::atomic<int> calls { 0 };
        std::atomic<int> sales { 0 };
        RunOnThreads(
            2,
            [&](int c) {
                SalesClerk clerk;
                try {
                    if (!clerk.Open(server.port))
                        return;
                    for (int i = 0;; ++i) {
                        if (clerk.SaveAndAudit(1 + (c + i) % 4) == QLatin1String("true"))
                            ++sales;
                        ++calls;
                    }
                } catch (const std::exception&) {
                }
            },
            [&] {
                QDeadlineTimer started(20000);
                while (calls < 2 && !started.hasExpired())
                    QThread::msleep(1);
                QThread::msleep(5 + QRandomGenerator::global()->bounded(100));
                server.Kill();
            });
        posted += sales;
        ASSERT_TRUE(server.Start(&error)) << "restart after kill " << kill + 1 << ": " << error.toStdString();
        const QStringList faults = Faults(server.BusinessDb());
        ASSERT_TRUE(faults.isEmpty()) << "after kill " << kill + 1 << ":\n" << faults.mid(0, 20).join('\n').toStdString();
        EXPECT_EQ(drafts(), 0) << "after kill " << kill + 1;
    }
    server.Stop();
    EXPECT_GT(posted, Kills);
}
