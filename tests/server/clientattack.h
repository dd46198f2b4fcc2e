#pragma once
// The attacker's side of the tests of clients' statements sent to stop the
// counters, against the server program: its link, the clerks selling
// meanwhile, and what they saw.
#include "besideserver.h"
#include "salesclerk.h"
#include "schema.h"
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <thread>
#include <utility>

namespace ClientAttack {

// The statement bounds the server is given for the tests, in seconds.
constexpr int BoundSeconds = 1;

inline qint64 StatusBytes(qint64 pid, const char* field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

inline bool RunSqlOn(const QString& path, const QStringList& statements, QString* error)
{
    const QString name = QStringLiteral("attack_setup");
    bool ok = true;
    {
        QSqlDatabase d = OpenBesideServer(path, name, error);
        ok = d.isOpen();
        for (const QString& sql : statements) {
            QSqlQuery q(d);
            if (ok && !q.exec(sql)) {
                *error = sql + QStringLiteral(": ") + q.lastError().text();
                ok = false;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// One request of an attack and what it answers (empty: it goes through).
struct Step {
    QString op; // "open" or "exec"
    QString sql;
    QString answer;
};

// The attacker: its requests one after another on one link.
class Attacker {
public:
    explicit Attacker(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_connected = m_socket.waitForConnected(5000);
        if (m_connected) { // a clerk's login: the attack is on what a logged-in link may send
            m_socket.write(LoginFrame());
            bool came = false;
            m_connected = answer(&came).isEmpty() && came;
        }
    }
    bool connected() const { return m_connected; }

    void send(const Step& step)
    {
        const QCborMap request { { QStringLiteral("op"), step.op }, { QStringLiteral("provider"), 1 },
                                 { QStringLiteral("sql"), step.sql }, { QStringLiteral("batched"), true } };
        m_socket.write(Wire::EncodeFrame(request));
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(5000)) { }
    }
    // The error the answer ends with (empty when it went through); reads
    // every frame of it.
    QString answer(bool* came)
    {
        *came = false;
        for (;;) {
            QCborMap reply;
            while (Wire::TakeFrame(m_buffer, &reply, qsizetype(1) << 30) != Wire::FrameState::Complete) {
                if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(30000))
                    return QString();
                m_buffer.append(m_socket.readAll());
            }
            if (!reply.value(QStringLiteral("ok")).toBool()) {
                *came = true;
                return reply.value(QStringLiteral("error")).toString();
            }
            if (!reply.value(QStringLiteral("more")).toBool()) {
                *came = true;
                return QString();
            }
        }
    }
    void hangUp() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_connected = false;
};

// What the clerks saw while an attack ran: the longest sale (its save and
// its audit), and the longest of the calls, each of which waits for its turn
// at the write gate.
struct Counters {
    std::atomic<bool> stop { false };
    std::atomic<int> sales { 0 };
    std::atomic<qint64> longestMs { 0 };
    std::atomic<qint64> longestCallMs { 0 };
    QStringList faults[2];
};

inline void Longest(std::atomic<qint64>& longest, qint64 ms)
{
    qint64 now = longest;
    while (ms > now && !longest.compare_exchange_weak(now, ms)) { }
}

inline void Sell(quint16 port, int clerk, Counters& counters)
{
    SalesClerk c;
    if (!c.Open(port)) {
        counters.faults[clerk] << QStringLiteral("cannot log in");
        return;
    }
    for (int i = 0; !counters.stop; ++i) {
        QElapsedTimer took, call;
        took.start();
        try {
            call.start();
            const QString id = c.Save(1 + (i + clerk) % 3);
            Longest(counters.longestCallMs, call.restart());
            const QString audit = id.toLongLong() > 0 ? c.Audit(id) : id;
            Longest(counters.longestCallMs, call.elapsed());
            if (audit != QLatin1String("true"))
                counters.faults[clerk] << QStringLiteral("sale %1 answered %2").arg(i).arg(audit);
            else
                ++counters.sales;
        } catch (const std::exception& e) {
            counters.faults[clerk] << QString::fromUtf8(e.what());
            return;
        }
        Longest(counters.longestMs, took.elapsed());
    }
}

// The server program over the shop, its clients' statements bounded to
// readSeconds (those that change rows to writeSeconds); more: SQL run on
// the set before it starts.
inline bool StartBounded(ServerProcess& server, const QStringList& more, QString* error, int readSeconds = BoundSeconds,
    int writeSeconds = BoundSeconds)
{
    if (!server.Start(error))
        return false;
    server.Stop();
    if (!RunSqlOn(server.BusinessDb(), SalesShopSql() + more, error))
        return false;
    QStringList limits;
    for (const auto& [name, seconds] : { std::pair { "语句时限(秒)", readSeconds }, std::pair { "写语句时限(秒)", writeSeconds } })
        limits << QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) select max(id)+1, '连接限制', '%1', '%2', '' "
                                 "from systemset")
                      .arg(QString::fromUtf8(name))
                      .arg(seconds);
    return RunSqlOn(server.DataFolder() + QStringLiteral("/serverset.db"), limits, error) && server.Start(error);
}

// Two clerks selling on the server until stop is set; their threads end
// when the object goes.
class TwoClerks {
public:
    explicit TwoClerks(quint16 port, Counters& counters)
        : m_counters(counters), m_a(Sell, port, 0, std::ref(counters)), m_b(Sell, port, 1, std::ref(counters))
    {
    }
    ~TwoClerks() { Stop(); }
    void Stop()
    {
        m_counters.stop = true;
        if (m_a.joinable())
            m_a.join();
        if (m_b.joinable())
            m_b.join();
    }
    bool Faultless() const { return m_counters.faults[0].isEmpty() && m_counters.faults[1].isEmpty(); }
    // Waits until they sold count more sales (or one failed, or 30 s).
    void WaitForSales(int count)
    {
        const int from = m_counters.sales;
        QDeadlineTimer limit(30000);
        while (m_counters.sales < from + count && Faultless() && !limit.hasExpired())
            QThread::msleep(5);
    }

private:
    Counters& m_counters;
    std::thread m_a, m_b;
};

} // namespace ClientAttack
