#pragma once
// The rows of a detail, read once: from the server through a client data
// set, or from local.db (the staged readtemp and kin). The handlers, the
// print and the chart read the set that ran the detail; as a row source it
// serves the chart window like any client data set.
#include "printing/rowsource.h"
#include "wire.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class ClientDataSet;

// The rows of a local statement with the column types the fill reads:
// REAL and floating values as floats, INTEGER as integers, the rest as
// text. Throws LocalDbError.
Wire::RowSet LocalRowSet(QSqlDatabase db, const QString& sql);

class DetailDataSet : public RowSource {
public:
    DetailDataSet(ClientDataSet* server, QSqlDatabase local) : m_server(server), m_local(local) { }
    // Runs the statement where the detail lives; errors travel up and the
    // set keeps what it had.
    void Open(const QString& sql, bool local);
    // The same, the rows handed to batch as they arrive (a local detail's
    // in one part); the set keeps them all.
    void OpenStreamed(const QString& sql, bool local, const std::function<void(const Wire::RowSet& batch)>& batch);
    bool Local() const { return m_isLocal; }
    const QString& CommandText() const { return m_sql; }

    int Count() const override;
    QString Value(int row, const QString& field) const override;
    QStringList Fields() const override;

private:
    ClientDataSet* m_server;
    QSqlDatabase m_local;
    Wire::RowSet m_localRows;
    QString m_sql;
    bool m_isLocal = false;
};

// The rows of any result set as a row source.
class RowSetRows : public RowSource {
public:
    explicit RowSetRows(const Wire::RowSet* rows) : m_rows(rows) { }
    int Count() const override { return int(m_rows->rows.size()); }
    QString Value(int row, const QString& field) const override;
    QStringList Fields() const override;

private:
    const Wire::RowSet* m_rows;
};
