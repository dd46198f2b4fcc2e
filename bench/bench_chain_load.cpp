// A chain of six shops over a month, for the exchange's package sizes and
// import times: head office and five branches, each selling the day's
// documents (three lines each), then head office exports its new
// documents, every branch reads that package and exports its own new
// documents, and head office reads each branch's package. Each site is an
// account set of its own, called on a session's connection as the server
// runs the methods for a client; the packages are carried between the
// exchange folders as the windows carry them, and the export windows' marks
// move as they do.
//
// Per day it reports what a package holds (documents, lines, kilobytes of
// its files) and how long its import took, for head office's package and
// for the branches' (their mean and their largest), beside the number of
// documents head office holds: sizes and times follow the day's work, not
// the set's age.
//
//   bench_chain_load [days [documents a day per shop [branches]]]   (default 30 400 5)
#include "benchserver.h"
#include "session/methods.h"
#include "datadir.h"
#include "maintenance/maintenance.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString g_root;

QString Folder(const char* name) { return QDir(g_root).filePath(QLatin1String(name)); }

bool Run(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(sql));
        return false;
    }
    return true;
}

qint64 Value(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

struct Shop {
    QString name;
    int store = 1; // head office's own store 1; a branch its store
    std::unique_ptr<Session> session;
};

std::unique_ptr<Session> Open(const QString& db)
{
    auto s = std::make_unique<Session>();
    QString error;
    s->db = OpenDatabaseFile(BusinessDbPath(db), db, &error);
    s->SessionUser = QStringLiteral("超级用户");
    s->SessionDb = db;
    s->SessionDate = QStringLiteral("2024-03-01");
    return s;
}

// Stores of the chain, goods with head office's stock rows, past the
// opening stage.
bool Prepare(QSqlDatabase& db, int branches, bool office)
{
    QStringList stores { QStringLiteral("(1, '001', '总店')") };
    for (int b = 0; b < branches; ++b)
        stores << QStringLiteral("(%1, '%2', '分店%1')").arg(b + 2).arg(b + 2, 2, 10, QLatin1Char('0'));
    if (!Run(db, QStringLiteral("insert or replace into store (id, number, name) values ") + stores.join(QLatin1Char(',')))
        || !Run(db, QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"))
        || !Run(db, QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', '2024-01-01')")))
        return false;
    if (office) {
        if (!Run(db, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<200) "
                                    "insert into goods (id, number, name, class) select i, 'G'||i, '商品'||i, '/镜片' from n"))
            || !Run(db, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) "
                                       "select (s.id - 1) * 200 + g.id, s.id, g.id, 0, 0, 0, 0 from store s, goods g")))
            return false;
    }
    for (const char* table : { "store", "goods", "storegoods", "maincheck", "detailcheck" })
        if (!Run(db, QStringLiteral("update systemset set f_value=(select coalesce(max(id), 0) from %1) where mkey='标识' and name='%1'")
                         .arg(QLatin1String(table))))
            return false;
    return true;
}

// The day's documents of a shop: audited retail sales of its store, three
// lines each, under its own numbers.
bool Sell(QSqlDatabase& db, int store, int day, int documents)
{
    const qint64 first = Value(db, QStringLiteral("select coalesce(max(id), 0) + 1 from maincheck"));
    const qint64 line = Value(db, QStringLiteral("select coalesce(max(id), 0) + 1 from detailcheck"));
    const QString rq = QStringLiteral("2024-03-%1").arg(std::min(day, 28), 2, 10, QLatin1Char('0'));
    if (!Run(db, QStringLiteral("begin"))
        || !Run(db, QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<?-1) "
                                   "insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid, sfmoney, skje, description) "
                                   "select ?+i, 'S'||?||'-'||(?+i), '零售单', ?, 'true', 'false', ?, 30, 30, '日销' from n"),
                { documents, first, store, first, rq, store })
        || !Run(db, QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<?*3-1) "
                                   "insert into detailcheck (id, checkid, goodsid, number, price, je) "
                                   "select ?+i, ?+i/3, 1+(i*7)%200, 1, 10, 10 from n"),
                { documents, line, first })
        || !Run(db, QStringLiteral("update systemset set f_value=(select max(id) from maincheck) where mkey='标识' and name='maincheck'"))
        || !Run(db, QStringLiteral("update systemset set f_value=(select max(id) from detailcheck) where mkey='标识' and name='detailcheck'"))
        || !Run(db, QStringLiteral("commit")))
        return false;
    return true;
}

void Clear(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        dir.remove(name);
}

struct Size {
    qint64 documents = 0;
    qint64 lines = 0;
    double kilobytes = 0;
};

qint64 RowsOf(const QString& folder, const char* table)
{
    const QString path = QDir(folder).filePath(QLatin1String(table) + QStringLiteral(".db"));
    if (!QFileInfo::exists(path))
        return 0;
    qint64 rows = 0;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("load-count"));
        file.setDatabaseName(path);
        file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (file.open()) {
            QSqlQuery q(file);
            if (q.exec(QStringLiteral("select count(*) from ") + QLatin1String(table)) && q.next())
                rows = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("load-count"));
    return rows;
}

// What outtemp holds, moved into an emptied intemp as the client carries it.
Size Carry()
{
    Size size;
    const QString out = Folder("outtemp");
    size.documents = RowsOf(out, "maincheck");
    size.lines = RowsOf(out, "detailcheck");
    Clear(Folder("intemp"));
    QDir dir(out);
    for (const QString& name : dir.entryList(QDir::Files)) {
        size.kilobytes += QFileInfo(dir.filePath(name)).size() / 1024.0;
        QFile::rename(dir.filePath(name), QDir(Folder("intemp")).filePath(name));
    }
    return size;
}

// A copy of the files in intemp, so one package is read at every branch.
void Stash(const QString& into)
{
    Clear(into);
    QDir in(Folder("intemp"));
    for (const QString& name : in.entryList(QDir::Files))
        QFile::copy(in.filePath(name), QDir(into).filePath(name));
}

void Unstash(const QString& from)
{
    Clear(Folder("intemp"));
    QDir dir(from);
    for (const QString& name : dir.entryList(QDir::Files))
        QFile::copy(dir.filePath(name), QDir(Folder("intemp")).filePath(name));
}

QString Choices(const QStringList& keys, const QStringList& on)
{
    QStringList items { QString() };
    for (const QString& key : keys)
        items << key + (on.contains(key) ? QStringLiteral("=true") : QStringLiteral("=false"));
    items << QStringLiteral("edit1=2024-01-01|edit2=2024-12-31|edit3=2024-01-01|edit4=2024-12-31|edit5=2024-12-31");
    return items.join(QLatin1Char('|'));
}

const QStringList kOfficeKeys { "CheckBox1", "RadioButton1", "RadioButton2", "CheckBox2", "RadioButton3", "RadioButton4", "CheckBox3",
                                "RadioButton5", "RadioButton6", "CheckBox4", "RadioButton7", "RadioButton8", "CheckBox5", "CheckBox6",
                                "RadioButton12", "RadioButton13", "RadioButton14", "RadioButton9", "RadioButton10", "RadioButton11" };
const QStringList kBranchKeys { "CheckBox1", "RadioButton4", "RadioButton5", "CheckBox6", "RadioButton12", "RadioButton13", "RadioButton14",
                                "RadioButton1", "RadioButton2", "RadioButton3" };

// What the export windows do after a package of new documents.
void MoveMark(QSqlDatabase& db, const QString& group)
{
    Run(db, QStringLiteral("update systemset set f_value=(select coalesce(max(id), 0) + 1 from maincheck) where mkey=? and name='最后一张业务单据的标识'"),
        { group });
}

bool Taken(const QString& reply, const char* what)
{
    if (reply.startsWith(QLatin1String("true")))
        return true;
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(reply.left(300)));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int days = args.size() > 1 ? args.at(1).toInt() : 30;
    const int perDay = args.size() > 2 ? args.at(2).toInt() : 400;
    const int branches = args.size() > 3 ? std::clamp(args.at(3).toInt(), 1, 30) : 5;
    QTemporaryDir root;
    g_root = root.path();
    QString error;
    if (!PrepareMaintenanceRoot(root.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString stash = QDir(root.path()).filePath(QStringLiteral("office-package"));
    QDir().mkpath(stash);

    std::vector<Shop> shops;
    shops.push_back({ QStringLiteral("deroziv"), 1, nullptr });
    for (int b = 0; b < branches; ++b) {
        const QString name = QStringLiteral("branch%1").arg(b + 2);
        QFile::copy(TemplatePath(), BusinessDbPath(name));
        shops.push_back({ name, b + 2, nullptr });
    }
    for (std::size_t i = 0; i < shops.size(); ++i) {
        shops[i].session = Open(shops[i].name);
        if (!shops[i].session->db.isOpen() || !Prepare(shops[i].session->db, branches, i == 0)) {
            std::fprintf(stderr, "cannot prepare %s\n", qPrintable(shops[i].name));
            return 1;
        }
    }
    Session& office = *shops[0].session;

    // Day 0: head office's goods and stock go out; each branch reads them
    // and then names its store, as a new branch is set up.
    if (!Taken(dcalldata(office, { Choices(kOfficeKeys, { "CheckBox2", "RadioButton3" }) }), "head office's goods"))
        return 1;
    Carry();
    Stash(stash);
    for (int b = 1; b <= branches; ++b) {
        Unstash(stash);
        Session& branch = *shops[b].session;
        if (!Taken(dralldata(branch, {}), "a branch reading the goods"))
            return 1;
        Run(branch.db, QStringLiteral("insert into systemset (id, mkey, name, f_value) select max(id) + 1, '分店导出数据到总部', '本分店标识', ? from systemset"),
            { QString::number(shops[b].store) });
    }

    std::printf("day  office-docs  | head office's package: docs lines KB  written ms  read at a branch ms (mean/max) "
                "| a branch's package: docs lines KB (mean/max)  written ms (mean)  read at head office ms (mean/max)\n");
    for (int day = 1; day <= days; ++day) {
        for (const Shop& shop : shops)
            if (!Sell(shop.session->db, shop.store, day, perDay)) {
                std::fprintf(stderr, "day %d: %s cannot sell\n", day, qPrintable(shop.name));
                return 1;
            }
        // Head office's package of new documents, read at every branch.
        Clear(Folder("outtemp"));
        QElapsedTimer officeExport;
        officeExport.start();
        if (!Taken(dcalldata(office, { Choices(kOfficeKeys, { "RadioButton9" }) }), "head office's export"))
            return 1;
        const double officeExportMs = officeExport.nsecsElapsed() / 1e6;
        MoveMark(office.db, QStringLiteral("导出公司数据"));
        const Size officeSize = Carry();
        Stash(stash);
        double readMean = 0;
        double readMax = 0;
        for (int b = 1; b <= branches; ++b) {
            Unstash(stash);
            QElapsedTimer t;
            t.start();
            if (!Taken(dralldata(*shops[b].session, {}), "a branch reading head office's package"))
                return 1;
            const double ms = t.nsecsElapsed() / 1e6;
            readMean += ms / branches;
            readMax = std::max(readMax, ms);
        }
        // Each branch's package of new documents, read at head office.
        Size branchMean;
        Size branchMax;
        double takeMean = 0;
        double takeMax = 0;
        double exportMean = 0;
        for (int b = 1; b <= branches; ++b) {
            Session& branch = *shops[b].session;
            Clear(Folder("outtemp"));
            QElapsedTimer branchExport;
            branchExport.start();
            if (!Taken(fdtozb(branch, { Choices(kBranchKeys, { "RadioButton1" }) }), "a branch's export"))
                return 1;
            exportMean += branchExport.nsecsElapsed() / 1e6 / branches;
            MoveMark(branch.db, QStringLiteral("分店导出数据到总部"));
            const Size size = Carry();
            branchMean.documents += size.documents;
            branchMean.lines += size.lines;
            branchMean.kilobytes += size.kilobytes / branches;
            branchMax.documents = std::max(branchMax.documents, size.documents);
            branchMax.lines = std::max(branchMax.lines, size.lines);
            branchMax.kilobytes = std::max(branchMax.kilobytes, size.kilobytes);
            QElapsedTimer t;
            t.start();
            if (!Taken(drfddata(office, {}), "head office reading a branch's package"))
                return 1;
            const double ms = t.nsecsElapsed() / 1e6;
            takeMean += ms / branches;
            takeMax = std::max(takeMax, ms);
        }
        const qint64 held = Value(office.db, QStringLiteral("select count(*) from maincheck"));
        std::printf("%3d  %11lld  | %5lld %6lld %7.0f  %7.0f  %7.0f/%-7.0f | %5lld/%-5lld %6lld/%-6lld %6.0f/%-6.0f  %7.0f  %7.0f/%-7.0f\n", day,
                    static_cast<long long>(held), static_cast<long long>(officeSize.documents), static_cast<long long>(officeSize.lines),
                    officeSize.kilobytes, officeExportMs, readMean, readMax, static_cast<long long>(branchMean.documents / branches),
                    static_cast<long long>(branchMax.documents), static_cast<long long>(branchMean.lines / branches),
                    static_cast<long long>(branchMax.lines), branchMean.kilobytes, branchMax.kilobytes, exportMean, takeMean, takeMax);
        std::fflush(stdout);
    }
    // Every branch document is at head office exactly once.
    const qint64 branchDocuments = Value(office.db, QStringLiteral("select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid>0"));
    const qint64 twice = Value(office.db, QStringLiteral("select count(*) from (select storeid, sourceid from checkorigin where storeid>0 "
                                                          "group by storeid, sourceid having count(*)>1)"));
    std::printf("branch documents at head office: %lld (expected %lld), twice: %lld\n", static_cast<long long>(branchDocuments),
                static_cast<long long>(qint64(days) * perDay * branches), static_cast<long long>(twice));
    for (Shop& shop : shops)
        shop.session->db.close();
    return branchDocuments == qint64(days) * perDay * branches && twice == 0 ? 0 : 1;
}
