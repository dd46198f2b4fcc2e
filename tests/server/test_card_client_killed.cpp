// A counter killed with a card spend in an open sale, and the server killed
// under open sales: once the counter's session has ended, and once the
// server has started again, every card is whole but for what saved sales
// spent. The counter is a process of its own (this test program run again)
// and the server the server program.
#include "besideserver.h"
#include "cardwindow.h"
#include "salesclerk.h"
#include "schema.h"
#include "onetestprocess.h"
#include "serverprocess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>

namespace {

const char* kPortVariable = "PQ_CARD_COUNTER_PORT";
const char* kMarkVariable = "PQ_CARD_COUNTER_MARK";
const char* kSavesVariable = "PQ_CARD_COUNTER_SAVES";
const QByteArray kReady = "CARD-COUNTER-READY";
const QString kTest = QStringLiteral("CardClientKilled.TheCardIsWholeAfterTheSessionEndsAndAfterTheServerRestarts");

// What the server's database holds, read beside the server.
QStringList Rows(const QString& path, const QString& sql, const QVariantList& binds = {})
{
    QStringList rows;
    const QString name = QStringLiteral("card_killed_read");
    {
        QString error;
        QSqlDatabase d = OpenBesideServer(path, name, &error);
        if (!d.isOpen())
            return { error };
        QSqlQuery q(d);
        q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        if (!q.exec())
            return { q.lastError().text() };
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).metaType().id() == QMetaType::Double ? QString::number(q.value(i).toDouble()) : q.value(i).toString());
            rows << cells.join(QLatin1Char('/'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

double Balance(const QString& path, const char* card)
{
    const QStringList rows = Rows(path, QStringLiteral("select ljmoney from card where number=?"), { QString::fromUtf8(card) });
    return rows.isEmpty() ? -1 : rows.first().toDouble();
}

// The moves under a mark or a document: out/in/description.
QString Moves(const QString& path, qint64 checkid)
{
    return Rows(path, QStringLiteral("select jsmoney, zjmoney, description from cardinout where checkid=? order by id"), { checkid }).join(QLatin1Char(' '));
}

bool Seed(const QString& path, QString* error)
{
    QStringList sql = SalesShopSql();
    for (const char* card : { "C001", "C002", "C003", "C004" })
        sql << QStringLiteral("insert into card (number, ljmoney) values ('%1', 300)").arg(QLatin1String(card));
    bool ok = true;
    {
        QSqlDatabase d = OpenBesideServer(path, QStringLiteral("card_killed_seed"), error);
        ok = d.isOpen();
        for (const QString& s : sql) {
            QSqlQuery q(d);
            if (ok && !q.exec(s)) {
                *error = s + QStringLiteral(": ") + q.lastError().text();
                ok = false;
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("card_killed_seed"));
    return ok;
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The counter: this test run again in a process of its own, which logs in,
// optionally saves a draft and an audited sale each paid in part by a card,
// then spends 25 from C001 in a sale it leaves open, says so and waits to be
// killed.
void RunCounter()
{
    WireClient link;
    QString error;
    ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.1"), quint16(qEnvironmentVariableIntValue(kPortVariable)), 5000, &error))
        << error.toStdString();
    LogIn(link);
    ASSERT_TRUE(link.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }).startsWith(QStringLiteral("deroziv")));
    const qint64 mark = qEnvironmentVariable(kMarkVariable).toLongLong();
    if (qEnvironmentVariableIntValue(kSavesVariable) == 1) {
        CardWindow draft(link, mark - 1);
        ASSERT_EQ(draft.Spend(QStringLiteral("C003"), 30), QStringLiteral("true"));
        ASSERT_GT(draft.Save(30).toLongLong(), 0);
        CardWindow audited(link, mark - 2);
        ASSERT_EQ(audited.Spend(QStringLiteral("C004"), 40), QStringLiteral("true"));
        const QString id = audited.Save(40);
        ASSERT_EQ(audited.Audit(id), QStringLiteral("true"));
    }
    ASSERT_EQ(CardWindow(link, mark).Spend(QStringLiteral("C001"), 25), QStringLiteral("true"));
    std::printf("%s\n", kReady.constData());
    std::fflush(stdout);
    QThread::sleep(120); // killed long before
}

class Counter {
public:
    bool Start(quint16 port, qint64 mark, bool saves)
    {
        QProcessEnvironment env = OneTestEnvironment();
        env.insert(QString::fromLatin1(kPortVariable), QString::number(port));
        env.insert(QString::fromLatin1(kMarkVariable), QString::number(mark));
        env.insert(QString::fromLatin1(kSavesVariable), saves ? QStringLiteral("1") : QStringLiteral("0"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + kTest });
        QDeadlineTimer deadline(60000);
        while (!m_output.contains(kReady)) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
            m_output += m_process.readAll();
        }
        return true;
    }
    // SIGKILL: the socket goes with the process, nothing of the client says
    // goodbye.
    void Kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    QString Output() const { return QString::fromUtf8(m_output); }

private:
    QProcess m_process;
    QByteArray m_output;
};

const QString kSessionEnded = QStringLiteral("连接结束时此单未保存，退回此单的储值卡消费：");
const QString kRestarted = QStringLiteral("服务器重启时此单未保存，退回此单的储值卡消费：");

} // namespace

TEST(CardClientKilled, TheCardIsWholeAfterTheSessionEndsAndAfterTheServerRestarts)
{
    if (qEnvironmentVariableIsSet(kPortVariable)) {
        RunCounter();
        return;
    }
    ServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const QString db = server.BusinessDb();
    ASSERT_TRUE(Seed(db, &error)) << error.toStdString();

    // This test's own counter has a sale open with 10 spent from C002.
    WireClient mine;
    ASSERT_TRUE(mine.connectTo(QStringLiteral("127.0.0.1"), server.port, 5000));
    LogIn(mine);
    mine.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    ASSERT_EQ(CardWindow(mine, -100).Spend(QStringLiteral("C002"), 10), QStringLiteral("true"));

    // Another counter saves a draft and an audited sale, spends 25 from
    // C001 in the sale on its screen, and is killed.
    {
        Counter counter;
        ASSERT_TRUE(counter.Start(server.port, -200, true)) << counter.Output().toStdString();
        EXPECT_EQ(Balance(db, "C001"), 275);
        EXPECT_EQ(Balance(db, "C003"), 270);
        EXPECT_EQ(Balance(db, "C004"), 260);
        counter.Kill();
    }
    EXPECT_TRUE(WaitUntil([&] { return Balance(db, "C001") == 300; })) << Balance(db, "C001");
    EXPECT_EQ(Moves(db, -200), QStringLiteral("25/0/储值卡消费。 0/25/") + kSessionEnded + QStringLiteral("【25】。"));
    EXPECT_EQ(Balance(db, "C002"), 290) << "this counter's open sale is not touched";
    EXPECT_EQ(Balance(db, "C003"), 270) << "a draft keeps what it spent";
    EXPECT_EQ(Balance(db, "C004"), 260) << "an audited sale keeps what it spent";

    // A counter spends again, and the server is killed under both open
    // sales: its next start gives both back before anyone connects.
    {
        Counter counter;
        ASSERT_TRUE(counter.Start(server.port, -300, false)) << counter.Output().toStdString();
        EXPECT_EQ(Balance(db, "C001"), 275);
        server.Kill();
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        EXPECT_EQ(Balance(db, "C001"), 300);
        EXPECT_EQ(Balance(db, "C002"), 300);
        counter.Kill();
    }
    EXPECT_EQ(Moves(db, -300), QStringLiteral("25/0/储值卡消费。 0/25/") + kRestarted + QStringLiteral("【25】。"));
    EXPECT_EQ(Moves(db, -100), QStringLiteral("10/0/储值卡消费。 0/10/") + kRestarted + QStringLiteral("【10】。"));
    EXPECT_EQ(Balance(db, "C003"), 270);
    EXPECT_EQ(Balance(db, "C004"), 260);

    // What went back goes back once: another kill and start add nothing.
    const QStringList journal = Rows(db, QStringLiteral("select id, cardid, jsmoney, zjmoney, checkid from cardinout order by id"));
    server.Kill();
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    EXPECT_EQ(Rows(db, QStringLiteral("select id, cardid, jsmoney, zjmoney, checkid from cardinout order by id")), journal);
    for (const char* card : { "C001", "C002" })
        EXPECT_EQ(Balance(db, card), 300) << card;
}
