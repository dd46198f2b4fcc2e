// The header look-ups of the document window over 100,000 customers,
// through an in-process server on loopback: a member by card, by mobile and
// by customer number (one indexed row each), and a wholesale customer by a
// piece of his search code (a scan of every customer).
#include "testlogin.h"
#include "benchserver.h"
#include "wire/Userver.h"
#include "session/serverstate.h"
#include "entry/docheader.h"
#include "schema.h"
#include "wire.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

namespace {

quint16 g_port = 0;
constexpr int kCustomers = 100000;

// A search code of letters for customer i.
QString Spelling(int i)
{
    QString s;
    for (int n = i * 7919 + 13, k = 0; k < 4; ++k, n /= 26)
        s += QChar(u'A' + n % 26);
    return s;
}

bool Prepare(QString* error)
{
    if (!CopyTemplateToDefaultSet(error))
        return false;
    const QString db = QStringLiteral("deroziv");
    {
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(db), QStringLiteral("bench"), error);
        if (!d.isOpen())
            return false;
        QSqlQuery q(d);
        d.transaction();
        q.prepare(QStringLiteral("insert into customer (id, number, name, class, hykh, bp, spelling, jf, hyjb) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kCustomers; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("顾客%1").arg(i));
            q.addBindValue(i % 10 ? QStringLiteral("/零售客户") : QStringLiteral("/批发客户"));
            q.addBindValue(QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
            q.addBindValue(Spelling(i));
            q.addBindValue(i % 500);
            q.addBindValue(QStringLiteral("三级会员"));
            q.exec();
        }
        q.exec(QStringLiteral("update systemset set f_value='100000' where mkey='标识' and name='customer'"));
        d.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    ServerState::AddAccountSet(QStringLiteral("默认帐套"), db);
    ServerState::SetActiveSet(QStringLiteral("默认帐套"), db);
    return true;
}

// Looks up the typed texts through the statement the header composes for
// the field, on the window's provider; every look-up must find one row.
void Lookup(benchmark::State& state, const QString& efname, bool retail, const std::function<QString(int)>& typed)
{
    WireClient client;
    if (!ConnectLoggedIn(client, g_port)) {
        state.SkipWithError("cannot connect");
        return;
    }
    client.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    int i = 0;
    for (auto _ : state) {
        DocHeader::LookupInput in;
        in.efname = efname;
        in.retail = retail;
        in.typed = typed(1 + (i++ * 7307) % kCustomers);
        const Wire::RowSet rows = client.open(5, DocHeader::HeaderLookup(in).sql);
        if (rows.rows.isEmpty()) {
            state.SkipWithError("nobody found");
            return;
        }
    }
}

void BM_MemberByCard(benchmark::State& state)
{
    Lookup(state, QStringLiteral("hykh"), true, [](int i) { return QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')); });
}
BENCHMARK(BM_MemberByCard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

void BM_MemberByMobile(benchmark::State& state)
{
    Lookup(state, QStringLiteral("khsj"), true, [](int i) { return QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')); });
}
BENCHMARK(BM_MemberByMobile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

void BM_MemberByNumber(benchmark::State& state)
{
    Lookup(state, QStringLiteral("number,customerid,id"), true, [](int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')); });
}
BENCHMARK(BM_MemberByNumber)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

void BM_CustomerBySearchCode(benchmark::State& state)
{
    Lookup(state, QStringLiteral("name,customerid,id"), false, [](int i) { return Spelling(i).mid(1, 3); });
}
BENCHMARK(BM_CustomerBySearchCode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksAgainstServer(argc, argv, Prepare, &g_port); }
