#pragma once
#include "stringblock.h"
#include "wire.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QList>
#include <QString>
#include <QVariant>

// The rows of an open travel in bulk: a list of 100,000 documents is a
// frame of megabytes. Both ends code them here straight between values and
// bytes, without a CBOR tree in between; what goes over the link is the
// same CBOR map as any other frame.
namespace Wire {

// One reply frame to an open, written as the rows come: the frame's length,
// the map with ok true, then "rows" (an array of arrays of cells), then the
// entries finish() is given.
class RowFrame {
public:
    RowFrame();

    // A row of that many cells; the cells follow.
    void beginRow(int cells);
    void addNull();
    void addInteger(qint64 value);
    void addReal(double value);
    // utf8 must be valid UTF-8.
    void addText(const char* utf8, qsizetype size);
    void addText(const QString& text);
    void addBytes(const char* data, qsizetype size);
    // Any value, coded as ValueToCbor codes it.
    void addValue(const QVariant& value);

    qsizetype rowCount() const { return m_rows; }
    // Bytes written so far.
    qsizetype byteSize() const { return m_size; }

    // The whole frame, ending with the entries of tail; the writer starts
    // over with no rows.
    QByteArray finish(const QCborMap& tail = {});

private:
    void start();
    char* room(qsizetype bytes);
    void head(quint8 major, quint64 value);
    QByteArray m_data;
    qsizetype m_size = 0;
    qsizetype m_rows = 0;
};

// What a reply frame to an open says besides its rows.
struct RowsReply {
    bool ok = false;
    QString error;
    bool more = false;
    bool hasColumns = false;
    QList<Column> columns;
};

// Reads one reply frame of an open (its body, without the length) and
// appends its rows to rows, their texts in blocks of texts. False, with
// rows as they were, when the body is not one CBOR map and nothing after it.
bool ReadRowsReply(QByteArrayView body, RowsReply* reply, QList<QVariantList>* rows, StringBlock* texts);

// True when the bytes are valid UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF).
bool IsValidUtf8(const char* data, qsizetype size);

} // namespace Wire
