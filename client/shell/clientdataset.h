#pragma once
#include "packedrows.h"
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
    // all, packed (a long list's rows are held beside its grid's texts).
    void OpenStreamed(const WireClient::RowBatch& batch);
    // Holds rows that statement sql answers, read by other means, as if
    // Open had run it.
    void Keep(const QString& sql, Wire::RowSet rows)
    {
        Close();
        CommandText = sql;
        m_rows = std::move(rows);
        m_active = true;
    }
    // Runs CommandText (an UPDATE, DELETE or INSERT); keeps no rows.
    qint64 Execute();
    void Close();
    bool Active() const { return m_active; }

    // Every row as QVariant rows (packed rows are unpacked at the first
    // call, and held so while the data set stays open).
    const Wire::RowSet& Rows() const;
    const QList<Wire::Column>& Columns() const { return m_rows.columns; }
    int RecordCount() const { return int(m_packed ? m_packed->RowCount() : m_rows.rows.size()); }
    bool IsEmpty() const { return RecordCount() == 0; }
    // The value of field in row (NULL as an invalid QVariant, also for a
    // field or row that is not there).
    QVariant Value(int row, const QString& field) const;
    // The same as text; NULL reads as "".
    QString Text(int row, const QString& field) const;
    // The first row whose field equals value as text; -1 when none.
    int Locate(const QString& field, const QString& value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

private:
    // The value of the column'th field of row.
    QVariant Cell(int row, int column) const;

    WireClient* m_link;
    int m_provider;
    // The columns always, and the rows unless packed (or unpacked since).
    mutable Wire::RowSet m_rows;
    std::unique_ptr<PackedRows> m_packed;
    mutable bool m_unpacked = false;
    bool m_active = false;
};
