// Statements bound and read through SQLite itself give the rows, the stored
// values and the error texts that the same statements give through Qt's
// driver: the record writers and the postings went over to them without a
// figure changing.
#include "records/Urecord.h"
#include "storage/statementcache.h"
#include "posting/primitives.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

class DirectQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("t.db"));
        {
            QSqlDatabase make = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("directquery-make"));
            make.setDatabaseName(path);
            ASSERT_TRUE(make.open());
            QSqlQuery q(make);
            ASSERT_TRUE(q.exec(QStringLiteral("create table t (id INTEGER primary key, i INTEGER, r REAL, s TEXT, b BLOB, "
                                              "n NUMERIC, x, flag BOOLEAN)")));
            ASSERT_TRUE(q.exec(QStringLiteral("create table v (k TEXT, v)")));
            make.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("directquery-make"));
        QString error;
        m_db = OpenDatabaseFile(path, QStringLiteral("directquery"), &error);
        ASSERT_TRUE(m_db.isOpen()) << error.toStdString();
    }

    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("directquery"));
    }

    void Exec(const QString& sql)
    {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

} // namespace

TEST_F(DirectQueries, RowsReadAsQtReadsThem)
{
    Exec(QStringLiteral("insert into t values (1, 7, 2.5, '镜架', x'00ff', 3, 'text', 1), "
                        "(2, 9007199254740993, 0.1, '', x'', 3.25, 4.5, 0), "
                        "(3, null, null, null, null, null, null, null), "
                        "(4, 'abc', 'x', 12, 1.5, '7', x'41', 'true')"));
    const QString sql = QStringLiteral("select t.*, i + 1 as plus, null as missing, \"s\" from t where id >= ? order by id");
    QSqlQuery qt(m_db);
    qt.setForwardOnly(true);
    ASSERT_TRUE(qt.prepare(sql)) << qt.lastError().text().toStdString();
    qt.addBindValue(1);
    ASSERT_TRUE(qt.exec());
    // Twice over the same statement: the second run comes from the cache.
    for (int run = 0; run < 2; ++run) {
        DirectQuery direct(m_db, sql);
        ASSERT_TRUE(direct.exec({ 1 })) << direct.lastError().toStdString();
        if (run == 1) {
            qt.finish();
            ASSERT_TRUE(qt.exec());
        }
        int rows = 0;
        while (qt.next()) {
            ASSERT_TRUE(direct.next()) << "row " << rows;
            const QSqlRecord want = qt.record();
            const DirectRow row = direct.row();
            const QSqlRecord got = row.record();
            ASSERT_EQ(got.count(), want.count());
            ASSERT_EQ(row.count(), want.count());
            for (int i = 0; i < want.count(); ++i) {
                SCOPED_TRACE(want.fieldName(i).toStdString() + " of row " + std::to_string(rows));
                EXPECT_EQ(got.fieldName(i), want.fieldName(i));
                EXPECT_EQ(direct.fieldName(i), want.fieldName(i));
                EXPECT_EQ(got.value(i).typeId(), want.value(i).typeId());
                EXPECT_EQ(got.value(i).isNull(), want.value(i).isNull());
                EXPECT_EQ(got.value(i), want.value(i));
                EXPECT_EQ(direct.value(i), qt.value(i));
                EXPECT_EQ(got.field(i).tableName(), want.field(i).tableName());
                EXPECT_EQ(row.fieldName(i), want.fieldName(i));
                EXPECT_EQ(row.value(i).typeId(), want.value(i).typeId());
                EXPECT_EQ(row.value(i).isNull(), want.value(i).isNull());
                EXPECT_EQ(row.value(i), want.value(i));
                EXPECT_EQ(row.value(want.fieldName(i)), want.value(want.fieldName(i)));
            }
            ++rows;
        }
        EXPECT_FALSE(direct.next());
        EXPECT_FALSE(direct.failed());
        EXPECT_EQ(rows, 4);
    }
}

TEST_F(DirectQueries, ValuesStoredAsQtBindsThem)
{
    const QList<QPair<QString, QVariant>> values {
        { "invalid", QVariant() },
        { "null text", QVariant(QString()) },
        { "typed null", QVariant(QMetaType::fromType<QString>()) },
        { "empty text", QVariant(QStringLiteral("")) },
        { "text", QVariant(QStringLiteral("红字反冲【2024-03-01】")) },
        { "int", QVariant(7) },
        { "bool", QVariant(true) },
        { "longlong", QVariant(qlonglong(9007199254740993)) },
        { "uint", QVariant(4000000000u) },
        { "double", QVariant(0.1 + 0.2) },
        { "negative zero", QVariant(-0.0) },
        { "bytes", QVariant(QByteArray("\0x", 2)) },
        { "null bytes", QVariant(QByteArray()) },
        { "date", QVariant(QDate(2024, 3, 1)) },
    };
    for (const auto& [key, value] : values) {
        QSqlQuery qt(m_db);
        ASSERT_TRUE(qt.prepare(QStringLiteral("insert into v (k, v) values (?, ?)")));
        qt.addBindValue(QStringLiteral("qt ") + key);
        qt.addBindValue(value);
        ASSERT_TRUE(qt.exec()) << key.toStdString();
        DirectQuery direct(m_db, QStringLiteral("insert into v (k, v) values (?, ?)"));
        ASSERT_TRUE(direct.exec({ QStringLiteral("direct ") + key, value })) << key.toStdString();
        EXPECT_EQ(direct.numRowsAffected(), 1);
    }
    QSqlQuery compare(m_db);
    ASSERT_TRUE(compare.exec(QStringLiteral("select a.k, typeof(a.v), quote(a.v), typeof(b.v), quote(b.v) from v a join v b "
                                            "on b.k = 'direct ' || substr(a.k, 4) where a.k like 'qt %'")));
    int compared = 0;
    while (compare.next()) {
        SCOPED_TRACE(compare.value(0).toString().toStdString());
        EXPECT_EQ(compare.value(3).toString(), compare.value(1).toString());
        EXPECT_EQ(compare.value(4).toString(), compare.value(2).toString());
        ++compared;
    }
    EXPECT_EQ(compared, values.size());
}

TEST_F(DirectQueries, ErrorsWordedAsQtWordsThem)
{
    Exec(QStringLiteral("insert into t (id, i) values (1, 1)"));
    const QString insert = QStringLiteral("insert into t (id, i) values (?, ?)");
    QSqlQuery qt(m_db);
    ASSERT_TRUE(qt.prepare(insert));
    qt.addBindValue(1);
    qt.addBindValue(2);
    EXPECT_FALSE(qt.exec());
    DirectQuery twice(m_db, insert);
    EXPECT_FALSE(twice.exec({ 1, 2 }));
    EXPECT_EQ(twice.lastError(), qt.lastError().text());
    // The statement is ready for its next run.
    EXPECT_TRUE(twice.exec({ 2, 2 })) << twice.lastError().toStdString();

    QSqlQuery bad(m_db);
    EXPECT_FALSE(bad.prepare(QStringLiteral("select nothing from nowhere")));
    DirectQuery missing(m_db, QStringLiteral("select nothing from nowhere"));
    EXPECT_FALSE(missing.isPrepared());
    EXPECT_FALSE(missing.exec());
    EXPECT_EQ(missing.lastError(), bad.lastError().text());

    DirectQuery count(m_db, insert);
    EXPECT_FALSE(count.exec({ 3 }));
    EXPECT_FALSE(count.lastError().isEmpty());
}

TEST_F(DirectQueries, AStatementInUseIsNotHandedOutTwice)
{
    Exec(QStringLiteral("insert into t (id, i) values (1, 10), (2, 20), (3, 30)"));
    const QString sql = QStringLiteral("select i from t where id >= ? order by id");
    DirectQuery outer(m_db, sql);
    ASSERT_TRUE(outer.exec({ 1 }));
    QList<qint64> seen;
    while (outer.next()) {
        DirectQuery inner(m_db, sql);
        ASSERT_TRUE(inner.exec({ 3 }));
        ASSERT_TRUE(inner.next());
        seen << outer.value(0).toLongLong() + inner.value(0).toLongLong();
    }
    EXPECT_EQ(seen, (QList<qint64> { 40, 50, 60 }));
}

TEST_F(DirectQueries, AConnectionOpenedAgainPreparesItsStatementsAnew)
{
    Exec(QStringLiteral("insert into t (id, i) values (1, 10)"));
    const QString sql = QStringLiteral("select i from t where id=?");
    {
        DirectQuery q(m_db, sql);
        ASSERT_TRUE(q.exec({ 1 }));
        ASSERT_TRUE(q.next());
    }
    // Closing finalizes every statement of the connection.
    m_db.close();
    ASSERT_TRUE(m_db.open());
    DirectQuery again(m_db, sql);
    ASSERT_TRUE(again.exec({ 1 })) << again.lastError().toStdString();
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toInt(), 10);
}

// Connections made and let go one after another on one thread, each on a
// file of its own, between statements of a connection that stays: each
// reads its own file through statements of its own, also when a new one's
// driver takes the place of one let go, and the one that stays keeps its
// own.
TEST_F(DirectQueries, ConnectionsMadeOneAfterAnotherEachReadTheirOwnFile)
{
    Exec(QStringLiteral("insert into t (id, i) values (1, 100)"));
    const QString sql = QStringLiteral("select i from t where id=1");
    auto read = [&sql](QSqlDatabase& db) {
        DirectQuery q(db, sql);
        EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const QString name = QStringLiteral("directquery-round-%1").arg(round % 2); // names come back too
        const QString path = m_dir.filePath(QStringLiteral("round%1.db").arg(round));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("create table t (id INTEGER primary key, i INTEGER)")));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into t values (1, %1)").arg(round)));
            EXPECT_EQ(read(db), round);
            EXPECT_EQ(read(m_db), 100);
            EXPECT_EQ(read(db), round);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        EXPECT_EQ(read(m_db), 100);
    }
}

// What a call reads before it writes comes from one snapshot, and the
// snapshot never holds a write: the first statement that writes, or the
// call's writing transaction, ends it, and what it writes is in the file
// for every other connection at once.
TEST_F(DirectQueries, AReadSnapshotHoldsReadsOnly)
{
    QString error;
    QSqlDatabase other = OpenDatabaseFile(m_dir.filePath(QStringLiteral("t.db")), QStringLiteral("directquery-other"), &error);
    ASSERT_TRUE(other.isOpen()) << error.toStdString();
    auto count = [](QSqlDatabase& db, const QString& table) {
        DirectQuery q(db, QStringLiteral("select count(*) from ") + table);
        EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    };
    auto run = [](QSqlDatabase& db, const QString& sql) {
        DirectQuery q(db, sql);
        EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
    };
    run(m_db, QStringLiteral("insert into t (id) values (1)"));
    {
        ReadSnapshot snapshot(m_db);
        EXPECT_EQ(count(m_db, QStringLiteral("t")), 1);
        run(other, QStringLiteral("insert into t (id) values (2)"));
        EXPECT_EQ(count(m_db, QStringLiteral("t")), 1); // the same snapshot
        run(m_db, QStringLiteral("insert into v values ('a', 1)"));
        EXPECT_EQ(count(other, QStringLiteral("v")), 1); // committed at once
        EXPECT_EQ(count(m_db, QStringLiteral("t")), 2);  // and the snapshot is over
    }
    {
        ReadSnapshot snapshot(m_db);
        EXPECT_EQ(count(m_db, QStringLiteral("v")), 1);
        WriteTransaction tx(m_db);
        RunSql(m_db, QStringLiteral("insert into v values ('b', 2)"));
        tx.Commit();
        EXPECT_EQ(count(other, QStringLiteral("v")), 2);
    }
    {
        // Inside a writing transaction a snapshot is nothing of its own.
        WriteTransaction tx(m_db);
        ReadSnapshot snapshot(m_db);
        RunSql(m_db, QStringLiteral("insert into v values ('c', 3)"));
    }
    EXPECT_EQ(count(other, QStringLiteral("v")), 2);
    EXPECT_EQ(count(m_db, QStringLiteral("v")), 2);
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("directquery-other"));
}

// A row finds a column by name where a QSqlRecord of the same statement
// finds it: the first of that name without regard to case, or the one of
// "table.column"; and a name found in one shape is not taken for its place
// in another.
TEST_F(DirectQueries, ARowFindsItsColumnsWhereARecordFindsThem)
{
    Exec(QStringLiteral("insert into t (id, i, s) values (1, 7, '镜架')"));
    Exec(QStringLiteral("insert into v values ('k1', 'v1')"));
    const QString sql = QStringLiteral("select t.id as ID, t.i as id, t.s, v.k, v.v as S from t, v");
    QSqlQuery qt(m_db);
    ASSERT_TRUE(qt.exec(sql)) << qt.lastError().text().toStdString();
    ASSERT_TRUE(qt.next());
    DirectQuery direct(m_db, sql);
    ASSERT_TRUE(direct.exec());
    ASSERT_TRUE(direct.next());
    const QSqlRecord want = qt.record();
    const DirectRow row = direct.row();
    for (const char* name : { "ID", "id", "Id", "s", "S", "k", "K", "v", "t.s", "T.S", "v.k", "t.k", "v.s", "missing", "" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(row.indexOf(QString::fromLatin1(name)), want.indexOf(QString::fromLatin1(name)));
        EXPECT_EQ(row.value(QString::fromLatin1(name)), want.value(QString::fromLatin1(name)));
        EXPECT_EQ(row.contains(QString::fromLatin1(name)), want.contains(QString::fromLatin1(name)));
    }
    // A statement whose columns are not all plain ASCII finds them the same
    // way too, and so does one whose are, for names that are not.
    for (const QString& named : { QStringLiteral("select t.s as 名称, t.i as Émis, t.id as émis, t.id as ID from t"),
                                  QStringLiteral("select t.s as mc, t.i as ID, t.id as id from t") }) {
        QSqlQuery qn(m_db);
        ASSERT_TRUE(qn.exec(named)) << qn.lastError().text().toStdString();
        ASSERT_TRUE(qn.next());
        DirectQuery dn(m_db, named);
        ASSERT_TRUE(dn.exec());
        ASSERT_TRUE(dn.next());
        const DirectRow r = dn.row();
        for (const char* name : { "名称", "名", "émis", "ÉMIS", "Émis", "emis", "id", "Id", "ID", "mc", "MC", "t.id", "t.mc", "missing", "" }) {
            SCOPED_TRACE(name);
            EXPECT_EQ(r.indexOf(QString::fromUtf8(name)), qn.record().indexOf(QString::fromUtf8(name)));
        }
    }
    // One name, two shapes that hold it at different places, read in turn.
    DirectQuery other(m_db, QStringLiteral("select v.v, v.k as s from v"));
    ASSERT_TRUE(other.exec());
    ASSERT_TRUE(other.next());
    const DirectRow second = other.row();
    const QString s = QStringLiteral("s");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Field(row, s).toString(), QStringLiteral("镜架"));
        EXPECT_EQ(Field(second, s).toString(), QStringLiteral("k1"));
    }
    EXPECT_FALSE(Field(row, QStringLiteral("missing")).isValid());
    EXPECT_FALSE(Field(DirectRow(), s).isValid());
}
