#pragma once
#include "wire.h"

#include <QString>
#include <QVariant>

// The rows of one provider query held on the client: set CommandText, Open,
// read, Close. Errors travel as the link raises them (LinkError,
// ServerError) to the error handler.
class ClientDataSet {
public:
    ClientDataSet(WireClient* link, int provider) : m_link(link), m_provider(provider) { }

    int Provider() const { return m_provider; }
    QString CommandText;

    // Runs CommandText (a select) through the provider and keeps its rows.
    void Open();
    void Open(const QString& sql)
    {
        CommandText = sql;
        Open();
    }
    // Runs sql, handing the rows of each frame to batch as they arrive
    // while the server reads on; keeps no rows.
    void OpenInFrames(const QString& sql, const WireClient::RowBatch& batch)
    {
        Close();
        CommandText = sql;
        m_link->openInFrames(m_provider, sql, batch);
    }
    // Sends sql to the server now without waiting for it: the next Open of
    // sql, on this or a data set of the same provider, takes the answer
    // the server worked on meanwhile.
    void Ask(const QString& sql) { m_link->ask(m_provider, sql); }
    // The same, the rows arriving in frames: batch sees each frame's rows
    // as they come (the call blocks as Open does); the data set keeps them
    // all.
    void OpenStreamed(const WireClient::RowBatch& batch);
    // Holds rows that statement sql answers, read by other means, as if
    // Open had run it.
    void Keep(const QString& sql, Wire::RowSet rows)
    {
        CommandText = sql;
        m_rows = std::move(rows);
        m_active = true;
    }
    // Runs CommandText (an UPDATE, DELETE or INSERT); keeps no rows.
    qint64 Execute();
    void Close();
    bool Active() const { return m_active; }

    const Wire::RowSet& Rows() const { return m_rows; }
    int RecordCount() const { return int(m_rows.rows.size()); }
    bool IsEmpty() const { return m_rows.rows.isEmpty(); }
    // The value of field in row (NULL as an invalid QVariant, also for a
    // field or row that is not there).
    QVariant Value(int row, const QString& field) const;
    // The same as text; NULL reads as "".
    QString Text(int row, const QString& field) const;
    // The first row whose field equals value as text; -1 when none.
    int Locate(const QString& field, const QString& value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

private:
    WireClient* m_link;
    int m_provider;
    Wire::RowSet m_rows;
    bool m_active = false;
};
