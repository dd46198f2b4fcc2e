#pragma once
// An in-memory database holding the readset table, for tests of the
// condition translator and of the texts written in its language.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

class ReadsetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_name = QUuid::createUuid().toString();
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table readset (rname text, setname text, cfname text, efname text, etname text, content text)")));
    }
    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A "查询条件" row of a report: the caption, its SQL expression, the
    // table of a looked-up value and the last value given.
    void AddCondition(const QString& report, const char* caption, const char* expression, const char* table = "", const char* content = "")
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("insert into readset values (?, '查询条件', ?, ?, ?, ?)"));
        for (const QString& value : { report, QString::fromUtf8(caption), QString::fromUtf8(expression), QString::fromUtf8(table), QString::fromUtf8(content) })
            q.addBindValue(value);
        ASSERT_TRUE(q.exec());
    }

    QString m_name;
    QSqlDatabase m_db;
};
