#pragma once
// Statements the tests run on a database of their own, beside the code under
// test.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

// Prepares and runs sql with the values bound in order; a statement that
// fails fails the test (the query is answered all the same).
inline QSqlQuery RunTestSql(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    for (const QVariant& b : binds)
        q.addBindValue(b);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
}
