#pragma once
#include "wire.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// The rows of a long answer, kept compactly: per cell a byte of kind and
// eight bytes of value, where a row of QVariants costs 32 bytes a cell and
// a list of its own per row. A text keeps pointing into the memory it was
// decoded into, and the rows hold a reference on each such block of text;
// the rare value that fits no cell (bytes, a very long text, a text of no
// block) is kept as it came. Reading gives back the values as they came:
// the same types, NULL as an invalid QVariant.
class PackedRows {
public:
    PackedRows() = default;
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;
    PackedRows(PackedRows&&) = default;
    PackedRows& operator=(PackedRows&&) = default;

    // Rows of any other width than columns are refused by Append.
    void SetColumns(const QList<Wire::Column>& columns);
    const QList<Wire::Column>& Columns() const { return m_columns; }
    int ColumnCount() const { return int(m_columns.size()); }
    qsizetype RowCount() const { return m_rowCount; }

    // Appends the rows; false, and nothing appended, when one is not as
    // wide as the columns.
    bool Append(const QList<QVariantList>& rows);
    QVariant Value(qsizetype row, int column) const;
    QVariantList Row(qsizetype row) const;
    // Every row as a row set of QVariant rows.
    Wire::RowSet ToRowSet() const;
    void Clear();

private:
    enum Kind : quint8 { Null, Integer, Real, Text, EmptyText, NullText, Other };
    struct Chunk {
        std::unique_ptr<quint64[]> values;
        std::unique_ptr<quint8[]> kinds;
    };
    // The chunk of a row and its place there: a first small chunk, so that
    // a short answer costs little, then chunks of equal size.
    static constexpr qsizetype kFirstChunkRows = 256;
    static constexpr qsizetype kChunkRows = 4096;
    static qsizetype ChunkOf(qsizetype row, qsizetype* at);
    void Pack(const QVariant& value, quint64* cell, quint8* kind);

    QList<Wire::Column> m_columns;
    std::vector<Chunk> m_chunks;
    qsizetype m_rowCount = 0;
    QList<QVariant> m_others;
    // One string per block of text the cells point into: the reference
    // that keeps the block.
    QList<QString> m_blocks;
    const void* m_lastBlock = nullptr;
};
