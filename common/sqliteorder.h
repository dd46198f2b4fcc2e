#pragma once
// Values in the order SQLite sorts them with its BINARY collation: NULL,
// then numbers (integers and reals compared by value), then text by its
// UTF-8 bytes, then blobs by their bytes.
#include <QByteArray>
#include <QVariant>

namespace SqliteOrder {

// A value ready for comparing: its class (null, number, text, blob) and
// its number or bytes.
struct Value {
    int klass = 0;
    bool integer = false;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;
};

Value Of(const QVariant& v);

// Negative, zero or positive as a sorts before, with or after b.
int Compare(const Value& a, const Value& b);

} // namespace SqliteOrder
