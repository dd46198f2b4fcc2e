/*
 * Builds a selling shop and times posting retail sales against it. PrepareShop copies the template
 * into the data folder's default set, stocks one store with three goods and registers the set as
 * active; it must run before a server is started on that folder. Each Counter is one logged-in
 * client that posts a fixed 3-line sale, in one call or two, and can reverse it. ReadSales then
 * reads back the rows the server wrote, and WriteRaw replays them with plain SQLite into a copy,
 * giving the floor the server's time is compared with. CpuSeconds and Percentile turn runs into
 * figures.
 */
#pragma once
// The shop the posting benchmarks sell from: a temporary data folder with the
// default account set, one store holding three goods in plenty, the opening
// stage over and the month open; a real server on loopback; and clients that
// save and audit a 3-line retail sale the way the sales window does.
#include "testlogin.h"
#include "wire/Userver.h"
#include "session/serverstate.h"
#include "datadir.h"
#include "schema.h"
#include "wire.h"
#include "postingreply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace salebench {

// The account set's file name; Counter::Open checks that the server's reply to setparam starts
// with it.
inline const QString Db = QStringLiteral("deroziv");
inline const QString SaleDate = QStringLiteral("2026-03-02");

// Runs one statement on d; on failure *error holds the statement and the driver's message.
inline bool Run(QSqlDatabase& d, const QString& sql, QString* error)
{
    QSqlQuery q(d);
    if (q.exec(sql))
        return true;
    *error = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Makes the data folder's set: the template plus the shop's goods.
inline bool PrepareShop(QString* error)
{
    if (!EnsureTemplate(error) || !EnsureServerSetDb(error))
        return false;
    // QFile::copy does not overwrite an existing file, so any earlier set is removed first.
    QFile::remove(BusinessDbPath(Db));
    if (!QFile::copy(TemplatePath(), BusinessDbPath(Db))) {
        *error = QStringLiteral("cannot copy the template");
        return false;
    }
    // The copy is made readable and writable by its owner so the script and the server can write
    // to it.
    QFile::setPermissions(BusinessDbPath(Db), QFile::ReadOwner | QFile::WriteOwner);
    // ok is declared outside the block so the result survives the connection's scope.
    bool ok = true;
    {
        // The database handle lives only in this block, so no handle is left when removeDatabase
        // runs below.
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(Db), QStringLiteral("salebench"), error);
        if (!d.isOpen())
            return false;
        // Each stock value is the count times the goods' jhprice (1000000 × 40 = 40000000). The
        // systemset id counters are set to the highest ids inserted: 3 goods and storegoods rows,
        // 1 store, 1 month.
        const QStringList script {
            QStringLiteral("insert or replace into store (id, name) values (1, '门店')"),
            QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '镜架A', '/镜架', 40), "
                           "(2, '镜片B', '/镜片', 25), (3, '护理液C', '/护理产品', 8)"),
            QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values "
                           "(1, 1, 1, 1000000, 40000000), (2, 1, 2, 1000000, 25000000), (3, 1, 3, 1000000, 8000000)"),
            QStringLiteral("update systemset set f_value='3' where mkey='标识' and name in ('goods','storegoods')"),
            QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='store'"),
            QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"),
            QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', '2026-01-01')"),
            QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='monthtable'"),
        };
        // Stops at the first failing statement, leaving ok false and *error set by Run.
        for (const QString& sql : script)
            if (!(ok = Run(d, sql, error)))
                break;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("salebench"));
    if (!ok)
        return false;
    // Registers the set under its display name and makes it the active one.
    ServerState::AddAccountSet(QStringLiteral("默认帐套"), Db);
    ServerState::SetActiveSet(QStringLiteral("默认帐套"), Db);
    return true;
}

// One clerk at a counter.
class Counter {
public:
    // Logs in, then sets the operator and SaleDate for the session.
    bool Open(quint16 port, QString* error)
    {
        if (!ConnectLoggedIn(m_client, port, 5000, error))
            return false;
        return m_client.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|") + SaleDate }).startsWith(Db);
    }

    // The counter's sale confirmed as it is entered: saved and audited in
    // one call, as the sales window sends it; or, with twoSteps, saved and
    // then audited by a call each, as a draft audited later is. Answers
    // "true" when the sale was posted, else the reply (the save's when it
    // failed). *id gets the document, *auditMs the time the audit took:
    // the one call's whole, or the second call alone.
    QString Sell(qint64* id = nullptr, double* auditMs = nullptr)
    {
        // Fields are written as key=^=value and joined by |^|. cjmoney and sfmoney, 143, equal the
        // three lines' je: 98 + 35 + 10.
        const QString head = QStringLiteral("djtype=^=零售单|^|rq=^=") + SaleDate
            + QStringLiteral("|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1|^|customerid=^=0"
                             "|^|cjmoney=^=143|^|sfmoney=^=143|^|subjectid=^=0");
        // Lines are joined by &^&; each sells one unit.
        const QString lines = QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=98|^|je=^=98|^|zk=^=1&^&"
                                             "goodsid=^=2|^|number=^=1|^|price=^=35|^|je=^=35|^|zk=^=1&^&"
                                             "goodsid=^=3|^|number=^=1|^|price=^=10|^|je=^=10|^|zk=^=1");
        const QStringList save { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), head, lines, QStringLiteral("true"),
            QStringLiteral("false") };
        QElapsedTimer clock;
        if (!twoSteps) {
            clock.start();
            // The single call appends the document kind and "yes" to the save's arguments.
            const QString reply = m_client.call(QStringLiteral("writeshcheck"), save + QStringList { QStringLiteral("零售单"), QStringLiteral("yes") });
            if (auditMs)
                *auditMs = clock.nsecsElapsed() / 1e6;
            qint64 doc = 0;
            QString posted;
            // When the reply does not parse as saved-and-posted, the raw reply is returned as the
            // failure.
            if (!SavedAndPostedText::Read(reply, &doc, &posted))
                return reply;
            if (id)
                *id = doc;
            return posted;
        }
        // In two steps the save's reply must be the new document's id; anything else is reported
        // prefixed with "save: ".
        const QString saved = m_client.call(QStringLiteral("writecheckinfo"), save);
        bool ok = false;
        const qint64 doc = saved.toLongLong(&ok);
        if (!ok)
            return QStringLiteral("save: ") + saved;
        if (id)
            *id = doc;
        // The clock starts only after the save, so *auditMs covers the audit call alone.
        clock.start();
        const QString reply = m_client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), saved, QStringLiteral("审核"), QStringLiteral("yes") });
        if (auditMs)
            *auditMs = clock.nsecsElapsed() / 1e6;
        return reply;
    }

    // Calls to the server a sale takes.
    int RoundTrips() const { return twoSteps ? 2 : 1; }

    bool twoSteps = false;

    // Sends the reversing action for document id and returns the server's reply unchanged.
    QString Reverse(qint64 id)
    {
        return m_client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QString::number(id), QStringLiteral("反冲"), QString() });
    }

private:
    WireClient m_client;
};

// ---- the same rows written by SQLite alone --------------------------------
struct SaleRows {
    // One sale's rows as the server stored them: its maincheck header, its detailcheck lines and
    // its subchange journal rows.
    QSqlRecord header;
    QList<QSqlRecord> lines;
    QList<QSqlRecord> journal;
};

// Runs sql with id bound as its only parameter and collects every record in the order the query
// returns them.
inline QList<QSqlRecord> Rows(QSqlDatabase& d, const QString& sql, qint64 id)
{
    QSqlQuery q(d);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(id);
    q.exec();
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    return rows;
}

// Builds an insert from the record's own columns, one placeholder each. A record with id and name
// gives "insert into t (id,name) values (?,?)".
inline QString Insert(const QSqlRecord& r, const QString& table)
{
    QStringList names, marks;
    for (int i = 0; i < r.count(); ++i) {
        names << r.fieldName(i);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), marks.join(','));
}

// Binds by position, matching the column order Insert used for the same kind of record.
inline void Bind(QSqlQuery& q, const QSqlRecord& r)
{
    for (int i = 0; i < r.count(); ++i)
        q.bindValue(i, r.value(i));
}

inline bool Exec(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    *error = q.lastQuery() + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Writes the rows the server wrote for each sale into the raw copy, one
// transaction per sale: counters, header, lines, stock, subjects, journal.
// Answers the seconds taken, or -1.
// The floor is SQLite on its own files, as the server writes.
inline double WriteRaw(const QString& rawPath, const QList<SaleRows>& sales, QString* error)
{
    double seconds = -1;
    {
        QSqlDatabase d = OpenDatabaseFile(rawPath, QStringLiteral("raw"), error);
        if (!d.isOpen())
            return -1;
        // Every statement is prepared once and rebound for each sale.
        QSqlQuery begin(d), commit(d), counter(d), header(d), line(d), stock(d), subject(d), journal(d);
        begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
        commit.prepare(QStringLiteral("COMMIT"));
        counter.prepare(QStringLiteral("update systemset set f_value=? where mkey=? and name=?"));
        // The first sale's records fix the column lists. ReadSales only returns sales with three
        // lines and four journal rows, so first() has something to read.
        header.prepare(Insert(sales.first().header, QStringLiteral("maincheck")));
        line.prepare(Insert(sales.first().lines.first(), QStringLiteral("detailcheck")));
        stock.prepare(QStringLiteral("update storegoods set kcnumber=kcnumber-?, kcmoney=kcmoney-? where goodsid=? and storeid=?"));
        subject.prepare(QStringLiteral("update subject set ljmoney=ljmoney+?, bymoney=bymoney+? where id=?"));
        journal.prepare(Insert(sales.first().journal.first(), QStringLiteral("subchange")));
        // The counter's value is bound as text, as systemset stores it.
        auto setCounter = [&](const QString& mkey, const QString& name, const QVariant& value) {
            counter.bindValue(0, value.toString());
            counter.bindValue(1, mkey);
            counter.bindValue(2, name);
            return Exec(counter, error);
        };
        QElapsedTimer clock;
        // The clock starts after preparing, so only the writes are timed.
        clock.start();
        for (const SaleRows& s : sales) {
            bool ok = Exec(begin, error);
            // The counters take the sale's highest ids, as the server left them after that sale.
            ok = ok && setCounter(QStringLiteral("自动编号配置"), QStringLiteral("单据自动编号当前号码"), s.header.value(QStringLiteral("id")));
            ok = ok && setCounter(QStringLiteral("标识"), QStringLiteral("maincheck"), s.header.value(QStringLiteral("id")));
            ok = ok && setCounter(QStringLiteral("标识"), QStringLiteral("detailcheck"), s.lines.last().value(QStringLiteral("id")));
            ok = ok && setCounter(QStringLiteral("标识"), QStringLiteral("subchange"), s.journal.last().value(QStringLiteral("id")));
            Bind(header, s.header);
            ok = ok && Exec(header, error);
            for (const QSqlRecord& l : s.lines) {
                Bind(line, l);
                ok = ok && Exec(line, error);
                // Stock at the header's store falls by the line's cknumber and ckmoney.
                stock.bindValue(0, l.value(QStringLiteral("cknumber")));
                stock.bindValue(1, l.value(QStringLiteral("ckmoney")));
                stock.bindValue(2, l.value(QStringLiteral("goodsid")));
                stock.bindValue(3, s.header.value(QStringLiteral("chstoreid")));
                ok = ok && Exec(stock, error);
            }
            for (const QSqlRecord& j : s.journal) {
                // The subject grows by zjmoney minus jsmoney on both running totals; zjmoney 143
                // and jsmoney 0 add 143.
                const double delta = j.value(QStringLiteral("zjmoney")).toDouble() - j.value(QStringLiteral("jsmoney")).toDouble();
                subject.bindValue(0, delta);
                subject.bindValue(1, delta);
                subject.bindValue(2, j.value(QStringLiteral("subjectid")));
                ok = ok && Exec(subject, error);
                Bind(journal, j);
                ok = ok && Exec(journal, error);
            }
            // After the first failure, the && chains skip every later Exec, so *error keeps the
            // first fault.
            ok = ok && Exec(commit, error);
            if (!ok)
                return -1;
        }
        seconds = clock.nsecsElapsed() / 1e9;
    }
    // Runs after the handle's scope ends, so the connection is no longer in use.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return seconds;
}

inline QList<SaleRows> ReadSales(const QList<qint64>& ids, QString* error)
{
    QList<SaleRows> sales;
    {
        // Reads the server's own set file under a separate connection name.
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(Db), QStringLiteral("read"), error);
        if (!d.isOpen())
            return {};
        for (qint64 id : ids) {
            SaleRows s;
            s.header = Rows(d, QStringLiteral("select * from maincheck where id=?"), id).value(0);
            s.lines = Rows(d, QStringLiteral("select * from detailcheck where checkid=? order by id"), id);
            s.journal = Rows(d, QStringLiteral("select * from subchange where checkid=? order by id"), id);
            // Every sale must have exactly 3 lines and 4 journal rows; one that does not fails the
            // whole read with an empty list.
            if (s.lines.size() != 3 || s.journal.size() != 4) {
                *error = QStringLiteral("sale %1 has %2 lines and %3 journal rows").arg(id).arg(s.lines.size()).arg(s.journal.size());
                return {};
            }
            sales << s;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
    return sales;
}

// Processor time of this process so far, in seconds.
inline double CpuSeconds()
{
    rusage r {};
    getrusage(RUSAGE_SELF, &r);
    // Adds user and system time, seconds plus microseconds. For example, 1 s 600000 µs of user
    // time and 0 s 500000 µs of system time give 2.1.
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Percentile of sorted milliseconds.
inline double Percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    // The index is p × (size − 1) rounded to nearest. With 5 values, p = 0.9 gives 4.1, so index
    // 4; p = 0.5 gives 2.5, so index 2.
    const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5));
    return sorted[i];
}

} // namespace salebench
