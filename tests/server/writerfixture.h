/*
 * Builds a fresh account set for each test by copying the built business database into a temporary
 * data folder as set.db, next to a copy of serverset.db. It then opens set.db on its own named
 * connection and puts it in a Session filled by hand with user, date, set name and database. The
 * helpers run SQL on that connection, add rows with ids from a high range, read and write the
 * systemset counters and numbering rows, and dump whole tables for comparison. TearDown closes the
 * connection before removing it and clears both folders.
 */
#pragma once
// The record writers in-process against a fresh account set: the template
// copied into a temporary data folder (which also holds serverset.db for the
// entry-window tables) and a session filled by hand.
#include "builtdb.h"
#include "testsql.h"
#include "records/Urecord.h"
#include "writers/Uwriters.h"
#include "session/methods.h"
#include "datadir.h"
#include "qtprint.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariantMap>

using Fields = QVariantMap;

class WriterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data folder is set before serverset.db is copied, since the copy goes into it.
        ASSERT_TRUE(m_dir.isValid());
        SetDataDir(m_dir.path());
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        QString error;
        ASSERT_TRUE(QFile::copy(BuiltDatabase(QStringLiteral("business")), m_dir.filePath(QStringLiteral("set.db"))));
        ASSERT_TRUE(QFile::copy(BuiltDatabase(QStringLiteral("serverset")), ServerSetDbPath()));
        // Both copies are made readable and writable by the owner, whatever permissions the copy
        // carried, so the writers can change them.
        for (const QString& f : { m_dir.filePath(QStringLiteral("set.db")), ServerSetDbPath() })
            QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
        m_session.db = Open(m_connection);
        ASSERT_TRUE(m_session.db.isOpen());
        m_session.SessionUser = QStringLiteral("超级用户");
        m_session.SessionDate = QStringLiteral("2024-03-01");
        m_session.SessionSetName = QStringLiteral("默认帐套");
        m_session.SessionDb = QStringLiteral("deroziv");
    }

    void TearDown() override
    {
        // The handle is closed and released before removeDatabase; Qt warns about removing a
        // connection that is still in use.
        m_session.db.close();
        m_session.db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        // Both folders are cleared because m_dir and its files go away with the fixture.
        SetScriptDir(QString());
        SetDataDir(QString());
    }

    QSqlDatabase Open(const QString& connection)
    {
        QString error;
        QSqlDatabase db = OpenDatabaseFile(m_dir.filePath(QStringLiteral("set.db")), connection, &error);
        EXPECT_TRUE(db.isOpen()) << error.toStdString();
        return db;
    }

    // Run and every helper built on it use the session's database; a failed prepare or exec fails
    // the test.
    QSqlQuery Run(const QString& sql, const QVariantList& binds = {}) { return RunTestSql(m_session.db, sql, binds); }
    void Exec(const QString& sql, const QVariantList& binds = {}) { Run(sql, binds); }
    QVariant Value(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = Run(sql, binds);
        // Reads the first column of the first row, or an invalid value when there is no row, which
        // Text turns into empty text and Number and Count turn into 0.
        return q.next() ? q.value(0) : QVariant();
    }
    QString Text(const QString& sql, const QVariantList& binds = {}) { return Value(sql, binds).toString(); }
    double Number(const QString& sql, const QVariantList& binds = {}) { return Value(sql, binds).toDouble(); }
    qint64 Count(const QString& sql, const QVariantList& binds = {}) { return Value(sql, binds).toLongLong(); }

    // A row put in directly, with an id above anything the writers give.
    qint64 Insert(const QString& table, Fields fields)
    {
        // Rows without an id get 900001, 900002 and so on, counting per fixture.
        if (!fields.contains(QStringLiteral("id")))
            fields.insert(QStringLiteral("id"), ++m_directId);
        QStringList names, marks;
        QVariantList values;
        // The loop walks the map in key order, so each column name and its value stay in the same
        // position.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        Exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), marks.join(',')), values);
        return fields.value(QStringLiteral("id")).toLongLong();
    }

    // systemset rows of the counters and numbers.
    QString SetValue(const QString& mkey, const QString& name)
    {
        return Text(QStringLiteral("select f_value from systemset where mkey=? and name=?"), { mkey, name });
    }
    void PutSetValue(const QString& mkey, const QString& name, const QString& value)
    {
        // The row is updated if it exists, otherwise inserted, and a new row takes a direct id.
        if (Count(QStringLiteral("select count(*) from systemset where mkey=? and name=?"), { mkey, name }) > 0)
            Exec(QStringLiteral("update systemset set f_value=? where mkey=? and name=?"), { value, mkey, name });
        else
            Insert(QStringLiteral("systemset"), { { "mkey", mkey }, { "name", name }, { "f_value", value } });
    }
    QString Counter(const QString& table) { return SetValue(QStringLiteral("标识"), table); }
    void PutCounter(const QString& table, qint64 value) { PutSetValue(QStringLiteral("标识"), table, QString::number(value)); }
    // The number the next automatic number of a kind will have.
    QString NextNumber(const QString& kind)
    {
        const QString prefix = SetValue(QStringLiteral("自动编号配置"), kind + QStringLiteral("自动编号前缀"));
        // A prefix of LS and a current number of 7 give LS000008; a number above six digits is
        // kept whole, not cut.
        const qint64 n = SetValue(QStringLiteral("自动编号配置"), kind + QStringLiteral("自动编号当前号码")).toLongLong() + 1;
        return prefix + QString::number(n).rightJustified(6, QLatin1Char('0'));
    }

    qint64 SubjectId(const QString& name) { return Value(QStringLiteral("select id from subject where name=?"), { name }).toLongLong(); }
    double SubjectQc(const QString& name) { return Number(QStringLiteral("select qcmoney from subject where name=?"), { name }); }
    double SubjectLj(const QString& name) { return Number(QStringLiteral("select ljmoney from subject where name=?"), { name }); }

    // A whole table as text, to see that a refused call changed nothing.
    QString Dump(const QString& table)
    {
        QStringList rows;
        // Rows are ordered by the first column so two dumps compare equal whatever the storage
        // order, and NULL is written as <null> so it differs from empty text.
        QSqlQuery q = Run(QStringLiteral("select * from %1 order by 1").arg(table));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join('|');
        }
        return rows.join('\n');
    }

    Session m_session;
    QTemporaryDir m_dir;
    QString m_connection = QStringLiteral("writer_test");
    // The direct ids start above this value, and Insert increments it before use.
    qint64 m_directId = 900000;
};
