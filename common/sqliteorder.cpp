/*
 * Turns Qt values into comparable keys and orders them as SQLite's BINARY collation does. Of sorts
 * each value into class 0 for null, 1 for number, 2 for text or 3 for blob. Compare orders by
 * class first and then within the class.
 */
#include "sqliteorder.h"

#include <algorithm>
#include <cstring>

namespace SqliteOrder {

Value Of(const QVariant& v)
{
    Value s;
    if (v.isNull())
        return s;
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        s.klass = 1;
        s.integer = true;
        s.i = v.toLongLong();
        break;
    case QMetaType::Double:
        s.klass = 1;
        s.d = v.toDouble();
        break;
    case QMetaType::QByteArray:
        s.klass = 3;
        s.bytes = v.toByteArray();
        break;
    default:
        s.klass = 2;
        // Any other type, dates and booleans included, is compared as its text in UTF-8.
        s.bytes = v.toString().toUtf8();
    }
    return s;
}

int Compare(const Value& a, const Value& b)
{
    if (a.klass != b.klass)
        return a.klass < b.klass ? -1 : 1;
    switch (a.klass) {
    case 0:
        return 0;
    // Two integers compare exactly. A mixed pair is widened instead, so integer 3 against real 2.5
    // gives 1.
    case 1: {
        if (a.integer && b.integer)
            return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        // long double holds every 64-bit integer exactly
        const long double x = a.integer ? (long double)a.i : (long double)a.d;
        const long double y = b.integer ? (long double)b.i : (long double)b.d;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default: {
        // Text and blobs compare by their bytes and then by length: "ab" sorts before "abc", and
        // "b" sorts after "abc".
        const qsizetype n = std::min(a.bytes.size(), b.bytes.size());
        // memcmp is skipped when either side is empty, so the data of an empty value is never
        // read.
        const int c = n ? std::memcmp(a.bytes.constData(), b.bytes.constData(), size_t(n)) : 0;
        if (c)
            return c < 0 ? -1 : 1;
        return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
    }
    }
}

} // namespace SqliteOrder
