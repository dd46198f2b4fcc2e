#include "valuekinds.h"

#include <sqlite3.h>

void ValueKinds::see(const QVariant& v)
{
    if (v.isNull())
        return;
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        integer = true;
        break;
    case QMetaType::Double:
        real = true;
        break;
    case QMetaType::QByteArray:
        blob = true;
        break;
    default:
        text = true;
    }
}

void ValueKinds::seeStorage(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER: integer = true; break;
    case SQLITE_FLOAT: real = true; break;
    case SQLITE_BLOB: blob = true; break;
    case SQLITE_NULL: break;
    default: text = true;
    }
}

Wire::ColumnType ValueKinds::type() const
{
    if (text)
        return Wire::ColumnType::Text;
    if (blob)
        return (integer || real) ? Wire::ColumnType::Text : Wire::ColumnType::Blob;
    if (real)
        return Wire::ColumnType::Float;
    if (integer)
        return Wire::ColumnType::Integer;
    // Nothing but NULL (or no row at all): an aggregate over an empty
    // or all-NULL set of amounts, which is what such columns hold here.
    return Wire::ColumnType::Float;
}
