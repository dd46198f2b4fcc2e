/*
 * Stores row values in chunks of two parallel arrays, an eight-byte value and a one-byte kind per
 * cell, row by row with the column count as stride. Append checks every row's width first, then
 * packs each value through Pack, which keeps numbers in place, points text cells into the string's
 * own buffer while a QString in m_blocks holds that buffer, and sends anything else to m_others by
 * index. Value reverses this by kind, and Row and ToRowSet rebuild QVariant rows from it.
 */
#include "packedrows.h"

#include <cstring>

namespace {

// A text cell: where its units start (a user-space address fits in 48
// bits) and how many there are.
constexpr int kLengthBits = 16;
// A text cell packs its start address in the upper 48 bits and its length in the lower 16, so a
// text of up to 65535 units fits; five units at address A give (A << 16) | 5.
constexpr qsizetype kMaxTextUnits = (qsizetype(1) << kLengthBits) - 1;
constexpr int kAddressBits = 64 - kLengthBits;

} // namespace

void PackedRows::SetColumns(const QList<Wire::Column>& columns)
{
    Clear();
    m_columns = columns;
}

void PackedRows::Clear()
{
    m_columns.clear();
    m_chunks.clear();
    m_rowCount = 0;
    m_others.clear();
    m_blocks.clear();
    m_lastBlock = nullptr;
}

qsizetype PackedRows::ChunkOf(qsizetype row, qsizetype* at)
{
    // Rows 0 to 255 fall in chunk 0; row 300 gives 300 - 256 = 44, so chunk 1 at 44, and row 4400
    // gives 4144, so chunk 2 at 48.
    if (row < kFirstChunkRows) {
        *at = row;
        return 0;
    }
    row -= kFirstChunkRows;
    *at = row % kChunkRows;
    return 1 + row / kChunkRows;
}

void PackedRows::Pack(const QVariant& value, quint64* cell, quint8* kind)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        *kind = Null;
        *cell = 0;
        return;
    case QMetaType::LongLong:
        *kind = Integer;
        *cell = quint64(*static_cast<const qlonglong*>(value.constData()));
        return;
    case QMetaType::Double:
        *kind = Real;
        std::memcpy(cell, value.constData(), sizeof(double));
        return;
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        if (text.isNull()) {
            *kind = NullText;
            *cell = 0;
            return;
        }
        if (text.isEmpty()) {
            *kind = EmptyText;
            *cell = 0;
            return;
        }
        // The reference is recorded only when the block differs from the previous text's, so
        // consecutive cells from one decoded buffer add a single entry.
        const void* block = const_cast<QString::DataPointer&>(text.data_ptr()).d_ptr();
        const quint64 address = quint64(quintptr(text.constData()));
        // A text with no block, one longer than the length field, or one above a 48-bit address
        // falls through to Other.
        if (block && text.size() <= kMaxTextUnits && (address >> kAddressBits) == 0) {
            if (block != m_lastBlock) {
                m_blocks.append(text);
                m_lastBlock = block;
            }
            *kind = Text;
            *cell = (address << kLengthBits) | quint64(text.size());
            return;
        }
        break;
    }
    default: break;
    }
    *kind = Other;
    *cell = quint64(m_others.size());
    m_others.append(value);
}

bool PackedRows::Append(const QList<QVariantList>& rows)
{
    const qsizetype width = m_columns.size();
    for (const QVariantList& row : rows)
        if (row.size() != width)
            return false;
    for (const QVariantList& row : rows) {
        qsizetype at = 0;
        const qsizetype chunk = ChunkOf(m_rowCount, &at);
        // Rows fill in order, so a new chunk is needed exactly when the row lands one past the
        // last chunk; its arrays stay uninitialised until Pack writes each cell.
        if (chunk == qsizetype(m_chunks.size())) {
            const qsizetype cells = (chunk == 0 ? kFirstChunkRows : kChunkRows) * width;
            m_chunks.push_back({ std::unique_ptr<quint64[]>(new quint64[size_t(cells)]), std::unique_ptr<quint8[]>(new quint8[size_t(cells)]) });
        }
        Chunk& c = m_chunks[size_t(chunk)];
        quint64* values = c.values.get() + at * width;
        quint8* kinds = c.kinds.get() + at * width;
        for (qsizetype col = 0; col < width; ++col)
            Pack(row.at(col), values + col, kinds + col);
        ++m_rowCount;
    }
    return true;
}

QVariant PackedRows::Value(qsizetype row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns.size())
        return QVariant();
    qsizetype at = 0;
    const Chunk& c = m_chunks[size_t(ChunkOf(row, &at))];
    const qsizetype i = at * m_columns.size() + column;
    const quint64 cell = c.values[size_t(i)];
    switch (c.kinds[size_t(i)]) {
    case Null: return QVariant();
    case Integer: return QVariant(qlonglong(cell));
    case Real: {
        double d;
        std::memcpy(&d, &cell, sizeof d);
        return QVariant(d);
    }
    case Text:
        return QVariant(QString(reinterpret_cast<const QChar*>(quintptr(cell >> kLengthBits)), qsizetype(cell & kMaxTextUnits)));
    case EmptyText: return QVariant(QString(QLatin1String("")));
    case NullText: return QVariant(QString());
    default: return m_others.at(qsizetype(cell));
    }
}

QVariantList PackedRows::Row(qsizetype row) const
{
    QVariantList out;
    if (row < 0 || row >= m_rowCount)
        return out;
    out.reserve(m_columns.size());
    for (int col = 0; col < m_columns.size(); ++col)
        out.append(Value(row, col));
    return out;
}

Wire::RowSet PackedRows::ToRowSet() const
{
    Wire::RowSet set;
    set.columns = m_columns;
    set.rows.reserve(m_rowCount);
    for (qsizetype r = 0; r < m_rowCount; ++r)
        set.rows.append(Row(r));
    return set;
}
