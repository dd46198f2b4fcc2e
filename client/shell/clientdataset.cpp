#include "clientdataset.h"

void ClientDataSet::Open()
{
    Close();
    m_rows = m_link->open(m_provider, CommandText);
    m_active = true;
}

void ClientDataSet::OpenStreamed(const WireClient::RowBatch& batch)
{
    Close();
    m_link->openStreamed(m_provider, CommandText, [&](const Wire::RowSet& part) {
        if (m_rows.columns.isEmpty())
            m_rows.columns = part.columns;
        m_rows.rows.append(part.rows);
        if (batch)
            batch(part);
    });
    m_active = true;
}

qint64 ClientDataSet::Execute()
{
    Close();
    return m_link->exec(m_provider, CommandText);
}

void ClientDataSet::Close()
{
    m_rows = Wire::RowSet();
    m_active = false;
}

QVariant ClientDataSet::Value(int row, const QString& field) const
{
    const int column = m_rows.indexOf(field);
    if (column < 0 || row < 0 || row >= m_rows.rows.size())
        return QVariant();
    const QVariantList& cells = m_rows.rows.at(row);
    return column < cells.size() ? cells.at(column) : QVariant();
}

QString ClientDataSet::Text(int row, const QString& field) const
{
    const QVariant value = Value(row, field);
    return value.isValid() ? value.toString() : QString();
}

int ClientDataSet::Locate(const QString& field, const QString& value, Qt::CaseSensitivity cs) const
{
    const int column = m_rows.indexOf(field);
    if (column < 0)
        return -1;
    for (int i = 0; i < m_rows.rows.size(); ++i) {
        const QVariantList& cells = m_rows.rows.at(i);
        if (column < cells.size() && cells.at(column).isValid() && cells.at(column).toString().compare(value, cs) == 0)
            return i;
    }
    return -1;
}
