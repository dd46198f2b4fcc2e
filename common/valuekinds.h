#pragma once
#include "wire.h"

#include <QVariant>

// What a column of a query's result holds, learnt from its values when the
// column is an expression rather than a table column with a declared type.
// The server types an answer's columns so; a client that takes rows apart
// types its pieces the same way.
struct ValueKinds {
    bool integer = false, real = false, text = false, blob = false;
    void see(const QVariant& v);
    // The same from SQLite's storage class of a value.
    void seeStorage(int storageClass);
    Wire::ColumnType type() const;
};
