/*
 * Runs a head office and a branch as two real servers and lets one client move between them. SetUp
 * starts both servers, makes each site's outtemp and intemp folders, installs a main window, swaps
 * in save and open choosers that log what they were offered and answer with savePath and openPath,
 * then seeds both business databases. At repoints the client at one site. Exec, One, Tables,
 * Setting and Counter read or write a site's business database directly through a short-lived
 * connection. TearDown puts the earlier choosers back before the main window and the client are
 * torn down.
 */
#pragma once
// A head office and a branch, each a real server with its own data folder
// (so each has its own outtemp and intemp beside it), and one client that
// works at either site as the site's own client would: its data folder is
// the server's, its link the server's. The exchange windows are driven
// offscreen with the save and open dialogs answered by the test.
#include "besideserver.h"
#include "clientfixture.h"
#include "exchange/exchangewindow.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "shell/prompts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace exchangewindows {

const QString kDate = QStringLiteral("2024-03-01");

// One site: its server and its business database opened beside it.
struct Site {
    std::unique_ptr<ServerProcess> server = std::make_unique<ServerProcess>();
    // The name is resolved beside the data folder through "../", which is why Outtemp and Intemp
    // clean the path: a data folder /x/data gives /x/data/../outtemp, cleaned to /x/outtemp.
    QString Folder(const QString& name) const { return QDir(server->DataFolder()).absoluteFilePath(QStringLiteral("../") + name); }
    QString Outtemp() const { return QDir::cleanPath(Folder(QStringLiteral("outtemp"))); }
    QString Intemp() const { return QDir::cleanPath(Folder(QStringLiteral("intemp"))); }
};

class ExchangeWindowFixture : public ClientFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientFixture::SetUp());
        // The assertions return from SetUp at the first failure, so the branch is never started
        // when the head office fails to start.
        for (Site* site : { &m_head, &m_branch }) {
            QString error;
            ASSERT_TRUE(site->server->Start(&error)) << error.toStdString();
            ASSERT_TRUE(QDir().mkpath(site->Outtemp()) && QDir().mkpath(site->Intemp()));
        }
        m_main = std::make_unique<TFmain>();
        // Fmain points at the window owned here; TearDown clears it right after the reset so no
        // dangling pointer is left.
        Fmain = m_main.get();
        m_main->OperatorName = QStringLiteral("超级用户");
        m_main->BusinessDate = kDate;
        // The lambdas read savePath and openPath through this at each call, so a test can change
        // the answer between dialogs; each offered name or start folder is appended in order.
        m_previousSave = SetSavePathChooser([this](const QString& suggested) {
            suggestedNames.append(suggested);
            return savePath;
        });
        m_previousOpen = SetArchiveOpenChooser([this](const QString& start) {
            openStarts.append(start);
            return openPath;
        });
        m_archives = m_dir.filePath(QStringLiteral("archives"));
        QDir().mkpath(m_archives);
        SeedHeadOffice();
        SeedBranch();
    }
    void TearDown() override
    {
        // The earlier choosers go back before the window is destroyed, so no chooser is left
        // holding a pointer to this fixture.
        SetSavePathChooser(m_previousSave);
        SetArchiveOpenChooser(m_previousOpen);
        m_main.reset();
        Fmain = nullptr;
        ClientFixture::TearDown();
    }

    // The client works at a site from now on.
    void At(Site& site)
    {
        // The old link is closed first; the data folder is switched before OpenLocalDatabases so
        // the local databases opened are the new site's.
        m_module->SocketConnection1.close();
        SetDataDir(site.server->DataFolder());
        QString error;
        ASSERT_TRUE(m_module->OpenLocalDatabases(&error)) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(ConnectLoggedIn(*m_module, site.server->port, m_main->OperatorName));
        // setparam with the operator and kDate must answer exactly this text, or the test stops
        // here.
        ASSERT_EQ(m_module->Call(QStringLiteral("setparam"), { m_main->OperatorName + QLatin1Char('|') + kDate }),
                  QStringLiteral("deroziv|默认帐套"));
    }

    // Statements and reads on a site's business database, beside its server.
    static void Exec(Site& site, const QString& sql, const QVariantList& binds = {})
    {
        // A failing statement records a failure with its SQL and error text, but the test goes on.
        WithDb(site, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& v : binds)
                q.addBindValue(v);
            EXPECT_TRUE(q.exec()) << sql.toStdString() << " " << q.lastError().text().toStdString();
        });
    }
    static QString One(Site& site, const QString& sql, const QVariantList& binds = {})
    {
        QString out;
        WithDb(site, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& v : binds)
                q.addBindValue(v);
            // The result is empty both when the query fails and when it returns no row, so an
            // empty value cannot be told apart from a missing one.
            if (q.exec() && q.next())
                out = q.value(0).toString();
        });
        return out;
    }
    // The rows of the business tables an exchange reaches, as text.
    static QString Tables(Site& site)
    {
        QString out;
        WithDb(site, [&](QSqlDatabase& db) {
            for (const char* table : { "customer", "customerbl", "maincheck", "detailcheck", "goods", "storegoods", "store", "employee",
                                       "subject", "userinfo", "userright", "t_blob" }) {
                QSqlQuery q(db);
                // Rows are sorted by the first column so that dumps from the two sites compare
                // line by line; query errors are not checked, and a failing table shows only its
                // name line.
                q.exec(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table)));
                out += QLatin1String(table) + QLatin1Char('\n');
                while (q.next()) {
                    QStringList cells;
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << q.value(i).toString();
                    out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
                }
            }
        });
        return out;
    }
    static QString Setting(Site& site, const QString& group, const QString& name)
    {
        // systemset rows are keyed by mkey and name; Counter is the '标识' group, which holds one id
        // counter per table.
        return One(site, QStringLiteral("select f_value from systemset where mkey=? and name=?"), { group, name });
    }
    static QString Counter(Site& site, const QString& table)
    {
        return One(site, QStringLiteral("select f_value from systemset where mkey='标识' and name=?"), { table });
    }
    // Hidden files are included and the list is sorted by name.
    static QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    static void AddDocument(Site& site, int id, const QString& number, const QString& type, int customer, const QString& audited,
                            double amount, const QString& reversed = QStringLiteral("false"))
    {
        // Every document gets store 2 in chstoreid and the same description; the audited and
        // reversed flags are stored as text.
        Exec(site, QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney, description) "
                                  "values (?, ?, ?, ?, ?, ?, ?, 2, ?, '单据备注')"),
             { id, number, type, kDate, audited, reversed, customer, amount });
        // Two detail lines, for goods 1 and 2, each with half the amount: id 3 with amount 20
        // gives rows 31 and 32, each with price 10 and je 10.
        for (int line = 1; line <= 2; ++line)
            Exec(site, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je) values (?, ?, ?, 1, ?, ?)"),
                 { id * 10 + line, id, line, amount / 2, amount / 2 });
    }
    static void RaiseCounters(Site& site)
    {
        // Each table's counter is set to its current highest id, or 0 when the table is empty, so
        // the counters agree with the seeded rows.
        for (const char* table : { "store", "goods", "storegoods", "customer", "maincheck", "detailcheck", "customerbl", "employee", "subject" })
            Exec(site, QStringLiteral("update systemset set f_value=(select coalesce(max(id),0) from %1) where mkey='标识' and name='%1'")
                           .arg(QLatin1String(table)));
    }

    // Head office: two stores, three goods with stock at the branch's
    // store, two customers, and audited documents (one of them reversed).
    void SeedHeadOffice()
    {
        // insert or replace overwrites any store rows already holding ids 1 and 2.
        Exec(m_head, QStringLiteral("insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店')"));
        for (int g = 1; g <= 3; ++g) {
            Exec(m_head, QStringLiteral("insert into goods (id, number, name, class) values (?, ?, ?, '/镜片')"),
                 { g, QStringLiteral("G%1").arg(g), QStringLiteral("商品%1").arg(g) });
            // The storegoods id equals the goods id; opening and current stock are both 10 units
            // worth 100.
            Exec(m_head, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, 2, ?, 10, 100, 10, 100)"),
                 { g, g });
        }
        Exec(m_head, QStringLiteral("insert into customer (id, number, name, pjrq) values (5, 'K001', '张三', '2024-02-01'), (6, 'K002', '李四', '2024-02-01')"));
        AddDocument(m_head, 1, QStringLiteral("HX1"), QStringLiteral("零售单"), 5, QStringLiteral("true"), 80);
        AddDocument(m_head, 2, QStringLiteral("HX2"), QStringLiteral("销售订单"), 6, QStringLiteral("true"), 50);
        AddDocument(m_head, 3, QStringLiteral("HX3"), QStringLiteral("零售单"), 5, QStringLiteral("true"), 20, QStringLiteral("true"));
        RaiseCounters(m_head);
    }
    // Branch: the same stores (store ids are shared), a customer of its own.
    void SeedBranch()
    {
        Exec(m_branch, QStringLiteral("insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店')"));
        Exec(m_branch, QStringLiteral("insert into customer (id, number, name, pjrq) values (1, 'B900', '王五', '2024-02-01')"));
        RaiseCounters(m_branch);
    }

    // A window's control by object name.
    template <class T>
    static T* Find(QWidget& window, const char* name)
    {
        T* control = window.findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(control) << name;
        return control;
    }

    // Returns a copy, so prompts shown later do not change a list the test has already taken.
    QList<Shown> Boxes() const { return m_captured->shown; }

    Site m_head;
    Site m_branch;
    std::unique_ptr<TFmain> m_main;
    QString m_archives;
    QString savePath;  // what the save dialog answers (empty: cancelled)
    QString openPath;  // what the open dialog answers
    // Filled by the choosers in call order.
    QStringList suggestedNames;
    QStringList openStarts;

private:
    // A fresh connection is opened for each piece of work and closed inside the inner block before
    // removeDatabase, because Qt warns when a connection is removed while a QSqlDatabase handle to
    // it is still alive.
    static void WithDb(Site& site, const std::function<void(QSqlDatabase&)>& work)
    {
        // A UUID name keeps repeated or nested opens from colliding with any existing connection
        // name.
        const QString name = QUuid::createUuid().toString();
        {
            QString error;
            QSqlDatabase db = OpenBesideServer(site.server->BusinessDb(), name, &error);
            EXPECT_TRUE(db.isOpen()) << error.toStdString();
            if (db.isOpen())
                work(db);
        }
        QSqlDatabase::removeDatabase(name);
    }

    SavePathChooser m_previousSave;
    ArchiveOpenChooser m_previousOpen;
};

} // namespace exchangewindows
