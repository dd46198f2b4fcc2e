// The declared list of what clients' statements may write covers every
// table of an account set, names only columns the tables have, and a
// connection whose guard cannot be installed runs no client's statement.
#include "builtdb.h"

#include "queries/clientsql.h"
#include "queries/clientwrites.h"
#include "posting/writerrights.h"
#include "sqlitehandle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The tables a script creates.
QStringList ScriptTables(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?\"?(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (auto it = create.globalMatch(text); it.hasNext();)
        tables << it.next().captured(1).toLower();
    return tables;
}

class ClientWritesList : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString built = BuiltDatabase(QStringLiteral("business"));
        m_file = m_dir.filePath(QStringLiteral("set.db"));
        ASSERT_TRUE(QFile::copy(built, m_file));
        QString error;
        m_db = OpenDatabaseFile(m_file, QStringLiteral("client-writes"), &error);
        ASSERT_TRUE(m_db.isOpen()) << error.toStdString();
    }
    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("client-writes"));
    }
    // The tables of the account set as the template holds them.
    QStringList SetTables()
    {
        QStringList tables;
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(QStringLiteral("select lower(name) from sqlite_master where type='table' and name not like 'sqlite_%'")));
        while (q.next())
            tables << q.value(0).toString();
        return tables;
    }
    QStringList Columns(const QString& table)
    {
        QStringList columns;
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(QStringLiteral("select lower(name) from pragma_table_info('%1')").arg(table)));
        while (q.next())
            columns << q.value(0).toString();
        return columns;
    }

    QTemporaryDir m_dir;
    QString m_file;
    QSqlDatabase m_db;
};

// A table added to the schema is refused to statements until someone puts
// it on the list, as written by statements or as the server's alone.
TEST_F(ClientWritesList, EveryTableOfTheSchemaIsDeclared)
{
    QStringList tables = SetTables() + ScriptTables(ScriptDir() + QStringLiteral("/schema/business.sql"));
    tables.removeDuplicates();
    ASSERT_GT(tables.size(), 20);
    for (const QString& table : tables) {
        const ClientWrites::Table* declared = ClientWrites::FindTable(table);
        EXPECT_TRUE(declared) << "table " << table.toStdString() << " is on neither the list of client writes nor the server's side";
        if (declared)
            EXPECT_FALSE(declared->writers.isEmpty()) << table.toStdString();
    }
    // And nothing is declared that the schema does not hold.
    for (const ClientWrites::Table& t : ClientWrites::Tables())
        EXPECT_TRUE(tables.contains(t.name)) << t.name.toStdString();
    // The server's side and the written side split the tables.
    const QStringList serverOnly = ClientWrites::ServerOnlyTables();
    for (const char* table : { "cardinout", "card", "subchange", "checkorigin", "chaindropped", "chainclosed", "customerorigin", "systemset",
                               "userright", "rightinfo", "subject", "redcopy" })
        EXPECT_TRUE(serverOnly.contains(QLatin1String(table))) << table;
}

// Every declared column, posting's own among them, is a column of its table.
TEST_F(ClientWritesList, EveryDeclaredColumnExists)
{
    for (const ClientWrites::Write& w : ClientWrites::Writes()) {
        EXPECT_FALSE(w.window.isEmpty()) << w.table.toStdString() << "." << w.column.toStdString();
        if (w.column == QLatin1String("+") || w.column == QLatin1String("-"))
            continue;
        EXPECT_TRUE(Columns(w.table).contains(w.column)) << w.table.toStdString() << "." << w.column.toStdString();
    }
    for (const ClientWrites::Table& t : ClientWrites::Tables())
        for (const QString& c : t.postingOwned + t.figures)
            EXPECT_TRUE(Columns(t.name).contains(c)) << t.name.toStdString() << "." << c.toStdString();
    // What only posting moves is no correction a statement makes, but for
    // the marks the windows set: a document settled, an order executed.
    for (const ClientWrites::Table& t : ClientWrites::Tables())
        for (const QString& c : t.postingOwned)
            if (ClientWrites::Find(t.name, c))
                EXPECT_TRUE(t.name == QLatin1String("maincheck") && (c == QLatin1String("skje") || c == QLatin1String("ifcheck")))
                    << t.name.toStdString() << "." << c.toStdString();
}

// A connection whose guard could not be installed refuses every client's
// statement, reads too, while the server's own statements go on.
TEST_F(ClientWritesList, AConnectionWithoutItsGuardRefuses)
{
    QSqlQuery q(m_db);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA query_only=1")));
    EXPECT_FALSE(ClientSql::PrepareConnection(m_db, true));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA query_only=0")));
    {
        const ClientSql::Scope checked(ClientSql::Scope::Kind::Write);
        QSqlQuery client(m_db);
        for (const char* sql : { "select count(*) from goods", "update goods set number='X'" }) {
            EXPECT_FALSE(client.exec(QString::fromLatin1(sql))) << sql;
            EXPECT_EQ(checked.failureText(client.lastError()), ClientSql::UnguardedText()) << sql;
        }
    }
    EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from goods")));
    q.finish();
    // The same connection with its guard whole reads again (its functions
    // of the first time stay).
    ClientSql::PrepareConnection(m_db, true);
    const ClientSql::Scope checked;
    QSqlQuery client(m_db);
    EXPECT_TRUE(client.exec(QStringLiteral("select count(*) from goods"))) << client.lastError().text().toStdString();
}

} // namespace

namespace {

// Every entry window the window definitions know has the right its writer
// asks: a document window the right to enter its kind, a list the right
// its list opens with, an opening window its opening right; the users'
// window is the user calls' alone.
TEST(WindowRights, EveryWindowOfTheDefinitionsHasItsRight)
{
    QString error;
    QSqlDatabase db = OpenDatabaseFile(BuiltDatabase(QStringLiteral("serverset")), QStringLiteral("window-rights"), &error);
    ASSERT_TRUE(db.isOpen()) << error.toStdString();
    QStringList rights;
    {
        QSqlDatabase set = OpenDatabaseFile(BuiltDatabase(QStringLiteral("business")), QStringLiteral("window-rights-set"), &error);
        ASSERT_TRUE(set.isOpen()) << error.toStdString();
        QSqlQuery q(set);
        ASSERT_TRUE(q.exec(QStringLiteral("select name from rightinfo")));
        while (q.next())
            rights << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("window-rights-set"));
    int windows = 0;
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select wname, etname from writeset where setname='主表名'")));
        while (q.next()) {
            ++windows;
            const QString wname = q.value(0).toString();
            const QString table = q.value(1).toString().trimmed();
            QStringList needed;
            if (table == QLatin1String("maincheck")) {
                QString kind = wname;
                ASSERT_TRUE(kind.endsWith(QStringLiteral("录入"))) << wname.toStdString();
                kind.chop(2);
                needed << WriterRights::EntryRightOf(kind);
            } else if (WriterRights::OpeningWindows().contains(wname)) {
                needed << WriterRights::OpeningWindows().value(wname);
            } else if (wname == QStringLiteral("用户信息录入")) {
                EXPECT_THROW(WriterRights::BaseListRights(wname, QStringLiteral("修改")), MethodError);
                continue;
            } else {
                EXPECT_TRUE(WriterRights::BaseLists().contains(wname)) << "no right for the window " << wname.toStdString();
                for (const char* action : { "添加", "修改", "删除" })
                    needed << WriterRights::BaseListRights(wname, QString::fromUtf8(action));
            }
            needed.removeAll(QString());
            EXPECT_FALSE(needed.isEmpty()) << wname.toStdString();
            for (const QString& right : needed)
                EXPECT_TRUE(rights.contains(right)) << wname.toStdString() << " asks " << right.toStdString() << ", which no user can hold";
            // Its table is one the declared list knows.
            EXPECT_TRUE(ClientWrites::FindTable(table)) << wname.toStdString() << " " << table.toStdString();
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("window-rights"));
    EXPECT_GT(windows, 60);
}

} // namespace
