/*
 * Holds one provider query's rows on the client, either as QVariant rows in m_rows or, after a
 * streamed open, in a PackedRows store while the columns stay in m_rows. Every open and Execute
 * begins with Close, so rows of an earlier query never mix in. Readers go through Cell, which
 * reads the packed store while there is one; Rows unpacks it once on demand.
 */
#include "clientdataset.h"

#include "numtext.h"

void ClientDataSet::Open()
{
    Close();
    m_rows = m_link->open(m_provider, CommandText);
    m_active = true;
}

void ClientDataSet::OpenStreamed(const WireClient::RowBatch& batch)
{
    Close();
    m_packed = std::make_unique<PackedRows>();
    m_link->openStreamed(m_provider, CommandText, [&](const Wire::RowSet& part) {
        if (m_rows.columns.isEmpty()) {
            m_rows.columns = part.columns;
            // The columns come from the first part only; later parts are taken to share them.
            if (m_packed)
                m_packed->SetColumns(part.columns);
        }
        // Rows of another width than the columns (no server sends them)
        // are kept as they came.
        if (m_packed && !m_packed->Append(part.rows)) {
            // A part the packed store refuses ends packing: the rows packed so far move to m_rows,
            // and this part and later ones are appended unpacked.
            m_rows = m_packed->ToRowSet();
            m_packed.reset();
        }
        if (!m_packed)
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
    m_packed.reset();
    m_unpacked = false;
    m_active = false;
}

const Wire::RowSet& ClientDataSet::Rows() const
{
    // m_packed stays after unpacking, so Cell and RecordCount keep reading the packed store;
    // m_unpacked only stops a second copy.
    if (m_packed && !m_unpacked) {
        m_rows = m_packed->ToRowSet();
        m_unpacked = true;
    }
    return m_rows;
}

QVariant ClientDataSet::Cell(int row, int column) const
{
    if (m_packed)
        return m_packed->Value(row, column);
    if (column < 0 || row < 0 || row >= m_rows.rows.size())
        return QVariant();
    const QVariantList& cells = m_rows.rows.at(row);
    return column < cells.size() ? cells.at(column) : QVariant();
}

QVariant ClientDataSet::Value(int row, const QString& field) const { return Cell(row, m_rows.indexOf(field)); }

QString ClientDataSet::Text(int row, const QString& field) const
{
    return VariantText(Value(row, field));
}

int ClientDataSet::Locate(const QString& field, const QString& value, Qt::CaseSensitivity cs) const
{
    const int column = m_rows.indexOf(field);
    if (column < 0)
        return -1;
    const int rows = RecordCount();
    for (int i = 0; i < rows; ++i) {
        const QVariant cell = Cell(i, column);
        // A NULL cell never matches, not even an empty value.
        if (cell.isValid() && VariantText(cell).compare(value, cs) == 0)
            return i;
    }
    return -1;
}
