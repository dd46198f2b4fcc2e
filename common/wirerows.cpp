/*
 * Writes and reads the reply frames of an open. RowFrame appends CBOR bytes straight into one
 * growing buffer. start() lays down a 4-byte length placeholder, a map head, "ok": true and an
 * open indefinite "rows" array. beginRow and the add calls then append rows and cells. finish()
 * closes the array, appends the tail entries, patches the map head and length, hands the buffer
 * over and starts again. ReadRowsReply first tries FastReader, which walks the bytes by pointer
 * and gives up on anything unexpected; it then rolls rows and the reply back and parses the body
 * with QCborValue in ReadGenerally.
 */
#include "wirerows.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QFloat16>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace Wire {

namespace {

// CBOR major types and the bytes the frames use.
constexpr quint8 kUnsigned = 0, kNegative = 1, kBytes = 2, kText = 3, kArray = 4, kMap = 5;
constexpr uchar kFalse = 0xf4, kTrue = 0xf5, kNull = 0xf6, kUndefined = 0xf7;
constexpr uchar kHalf = 0xf9, kSingle = 0xfa, kDouble = 0xfb, kBreak = 0xff;
constexpr uchar kIndefiniteArray = 0x9f, kIndefiniteMap = 0xbf;
// Where the map's head sits: after the 4-byte length.
constexpr qsizetype kMapHead = 4;

} // namespace

// Starting here means a new frame already holds the opening bytes, so rows can be added at once.
RowFrame::RowFrame() { start(); }

void RowFrame::start()
{
    // The array's size is its capacity, while m_size counts the bytes written. The buffer
    // therefore starts at 64 KiB with nothing in it, and finish() cuts it to m_size.
    m_data = QByteArray();
    m_data.resize(64 * 1024);
    m_size = 0;
    m_rows = 0;
    // In CBOR, 0xa0 is a map of zero entries and finish() rewrites it; 0x62 and 0x64 head text
    // strings of 2 and 4 bytes. The map head sits at offset 4, which is kMapHead.
    static const char opening[] = {
        0, 0, 0, 0,                                   // length, set by finish()
        char(0xa0),                                   // map head, set by finish()
        0x62, 'o', 'k', char(kTrue),                  // "ok": true
        0x64, 'r', 'o', 'w', 's', char(kIndefiniteArray), // "rows": [ ...
    };
    std::memcpy(room(sizeof opening), opening, sizeof opening);
    m_size += sizeof opening;
}

// Returns the write position with at least bytes free, doubling the capacity when short: with
// 65536 bytes, m_size 65530 and bytes 9, it grows to 131072. A later call may reallocate, so a
// pointer from room() is good only until the next one. Callers advance m_size themselves after
// writing.
char* RowFrame::room(qsizetype bytes)
{
    if (m_size + bytes > m_data.size())
        m_data.resize(qMax(m_data.size() * 2, m_size + bytes));
    return m_data.data() + m_size;
}

// Writes a CBOR initial byte, with the major type in the top three bits, in the shortest argument
// form. For example, value 300 is above 0xff, so it becomes m|25 followed by 0x01 0x2c, three
// bytes. Nine bytes are reserved because that is the longest form.
void RowFrame::head(quint8 major, quint64 value)
{
    uchar* p = reinterpret_cast<uchar*>(room(9));
    const uchar m = uchar(major << 5);
    if (value < 24) {
        p[0] = m | uchar(value);
        m_size += 1;
    } else if (value <= 0xff) {
        p[0] = m | 24;
        p[1] = uchar(value);
        m_size += 2;
    } else if (value <= 0xffff) {
        p[0] = m | 25;
        qToBigEndian<quint16>(quint16(value), p + 1);
        m_size += 3;
    } else if (value <= 0xffffffffu) {
        p[0] = m | 26;
        qToBigEndian<quint32>(quint32(value), p + 1);
        m_size += 5;
    } else {
        p[0] = m | 27;
        qToBigEndian<quint64>(value, p + 1);
        m_size += 9;
    }
}

void RowFrame::beginRow(int cells)
{
    // A negative count is written as zero. The caller must add exactly as many cells as the head
    // announces, because the count is fixed in the bytes.
    head(kArray, quint64(qMax(0, cells)));
    ++m_rows;
}

void RowFrame::addNull()
{
    *room(1) = char(kNull);
    ++m_size;
}

void RowFrame::addInteger(qint64 value)
{
    // CBOR stores a negative n as -1 - n, and the bitwise complement of the two's-complement value
    // gives exactly that without overflow. For example, -1 gives 0, -500 gives 499, and the
    // smallest qint64 gives 0x7fffffffffffffff.
    if (value >= 0)
        head(kUnsigned, quint64(value));
    else
        head(kNegative, ~quint64(value)); // -1 - value
}

// Always nine bytes, 0xfb and the big-endian bits; a real is never shortened to half or single
// precision.
void RowFrame::addReal(double value)
{
    uchar* p = reinterpret_cast<uchar*>(room(9));
    p[0] = kDouble;
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToBigEndian<quint64>(bits, p + 1);
    m_size += 9;
}

void RowFrame::addText(const char* utf8, qsizetype size)
{
    head(kText, quint64(size));
    // An empty string is just its head byte (0x60 for text), and memcpy is never called with size
    // 0.
    if (size > 0) {
        std::memcpy(room(size), utf8, size_t(size));
        m_size += size;
    }
}

void RowFrame::addText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    addText(utf8.constData(), utf8.size());
}

void RowFrame::addBytes(const char* data, qsizetype size)
{
    head(kBytes, quint64(size));
    if (size > 0) {
        std::memcpy(room(size), data, size_t(size));
        m_size += size;
    }
}

void RowFrame::addValue(const QVariant& value)
{
    switch (ClassOf(value)) {
    case ValueClass::Null:
        addNull();
        return;
    case ValueClass::Integer:
        // Bools go out as the integers 0 or 1, not as CBOR true or false.
        addInteger(value.typeId() == QMetaType::Bool ? (value.toBool() ? 1 : 0) : value.toLongLong());
        return;
    case ValueClass::Real:
        addReal(value.toDouble());
        return;
    case ValueClass::Bytes: {
        const QByteArray bytes = value.toByteArray();
        addBytes(bytes.constData(), bytes.size());
        return;
    }
    case ValueClass::Text:
        addText(value.toString());
        return;
    }
}

QByteArray RowFrame::finish(const QCborMap& tail)
{
    // The map head must stay a single byte, whose count must be below 24. With the two fixed
    // entries "ok" and "rows", 21 tail entries give 0xa0 + 23 = 0xb7.
    Q_ASSERT(tail.size() <= 21);
    *room(1) = char(kBreak);
    ++m_size;
    for (auto it = tail.constBegin(); it != tail.constEnd(); ++it) {
        // Key and value are each encoded separately by QCborValue and copied in map order.
        for (const QByteArray& part : { it.key().toCbor(), it.value().toCbor() }) {
            std::memcpy(room(part.size()), part.constData(), size_t(part.size()));
            m_size += part.size();
        }
    }
    // For example, one tail entry makes the head 0xa3: ok, rows and that entry.
    m_data[kMapHead] = char(0xa0 + 2 + tail.size());
    // The length counts the body only, leaving out its own four bytes.
    qToBigEndian<quint32>(quint32(m_size - 4), m_data.data());
    m_data.resize(m_size);
    // Moving the buffer out and then calling start() leaves the writer empty with a fresh 64 KiB
    // buffer, and the returned frame holds exactly m_size bytes.
    QByteArray frame = std::move(m_data);
    start();
    return frame;
}

// ---------------------------------------------------------------------------

namespace {

// Reads the frames the server writes, straight into values. Anything it
// does not expect (tags, strings in chunks, integers beyond 64 bits, other
// keys) ends it with false, and the frame is read the general way instead.
class FastReader {
public:
    // Walks body by raw pointer; m_texts receives the text of every text cell.
    FastReader(QByteArrayView body, StringBlock* texts)
        : m_p(reinterpret_cast<const uchar*>(body.data())), m_end(m_p + body.size()), m_texts(texts)
    {
    }

    // The top map may be definite or indefinite, and its keys may come in any order. An unknown
    // key fails. reply and rows may be partly filled when it returns false, and ReadRowsReply
    // undoes that.
    bool reply(RowsReply* reply, QList<QVariantList>* rows)
    {
        qint64 entries = 0;
        if (!containerHead(kMap, &entries))
            return false;
        for (qint64 i = 0; entries < 0 || i < entries; ++i) {
            if (entries < 0 && atBreak())
                break;
            QByteArrayView key;
            if (!textBytes(&key))
                return false;
            bool ok = true;
            if (key == "rows")
                ok = readRows(rows);
            else if (key == "ok")
                ok = readBool(&reply->ok);
            else if (key == "more")
                ok = readBool(&reply->more);
            else if (key == "error")
                ok = readText(&reply->error);
            else if (key == "columns") {
                ok = readColumns(&reply->columns);
                reply->hasColumns = true;
            }
            else
                ok = false;
            if (!ok)
                return false;
        }
        // Trailing bytes after the map fail here. ReadGenerally refuses them too, by checking the
        // reader's offset.
        return m_p == m_end;
    }

private:
    // The head of an item: its major type and argument; indefinite for a
    // container or string of unknown length.
    bool itemHead(quint8* major, quint64* arg, bool* indefinite)
    {
        if (m_p >= m_end)
            return false;
        const uchar ib = *m_p++;
        *major = ib >> 5;
        *indefinite = false;
        const uchar ai = ib & 31;
        // Additional info 28 to 30 is not valid CBOR and falls to the default, which fails. For
        // example, 0x19 0x01 0x2c reads as major 0, arg 300.
        if (ai < 24) {
            *arg = ai;
            return true;
        }
        int bytes = 0;
        switch (ai) {
        case 24: bytes = 1; break;
        case 25: bytes = 2; break;
        case 26: bytes = 4; break;
        case 27: bytes = 8; break;
        case 31:
            *indefinite = true;
            *arg = 0;
            return true;
        default: return false;
        }
        // The argument bytes must lie inside the body before they are read.
        if (m_end - m_p < bytes)
            return false;
        switch (bytes) {
        case 1: *arg = *m_p; break;
        case 2: *arg = qFromBigEndian<quint16>(m_p); break;
        case 4: *arg = qFromBigEndian<quint32>(m_p); break;
        default: *arg = qFromBigEndian<quint64>(m_p); break;
        }
        m_p += bytes;
        return true;
    }

    // An array or map: its count, -1 when indefinite.
    bool containerHead(quint8 wanted, qint64* count)
    {
        quint8 major;
        quint64 arg;
        bool indefinite;
        // Every item takes at least one byte, so a count above the bytes left cannot be genuine.
        // Refusing it also keeps the reserve() calls in readRows bounded by the body size.
        if (!itemHead(&major, &arg, &indefinite) || major != wanted || arg > quint64(m_end - m_p))
            return false;
        *count = indefinite ? -1 : qint64(arg);
        return true;
    }

    bool atBreak()
    {
        // Consumes the break only when it is there, so a non-break byte is left for the item
        // reader.
        if (m_p < m_end && *m_p == kBreak) {
            ++m_p;
            return true;
        }
        return false;
    }

    // A text or byte string of known length, in place.
    bool stringBytes(quint8 wanted, QByteArrayView* out)
    {
        quint8 major;
        quint64 arg;
        bool indefinite;
        // The view points into body without copying, so it is only valid while body is.
        if (!itemHead(&major, &arg, &indefinite) || major != wanted || indefinite || arg > quint64(m_end - m_p))
            return false;
        *out = QByteArrayView(m_p, qsizetype(arg));
        m_p += arg;
        return true;
    }
    bool textBytes(QByteArrayView* out) { return stringBytes(kText, out); }

    // The decoder is stateless and reset each time, so one bad string cannot taint the next.
    // hasError() flags invalid UTF-8.
    bool toString(QByteArrayView utf8, QString* out)
    {
        m_decoder.resetState();
        *out = m_decoder(utf8);
        return !m_decoder.hasError();
    }

    bool readText(QString* out)
    {
        QByteArrayView utf8;
        return textBytes(&utf8) && toString(utf8, out);
    }

    bool readBool(bool* out)
    {
        // Only the true and false bytes are accepted; a null "ok" sends the frame to the general
        // reader.
        if (m_p >= m_end || (*m_p != kTrue && *m_p != kFalse))
            return false;
        *out = *m_p++ == kTrue;
        return true;
    }

    bool readColumns(QList<Column>* columns)
    {
        qint64 count = 0;
        if (!containerHead(kArray, &count))
            return false;
        // The list is cleared first, so a second "columns" key replaces the first.
        columns->clear();
        for (qint64 i = 0; count < 0 || i < count; ++i) {
            if (count < 0 && atBreak())
                break;
            qint64 entries = 0;
            if (!containerHead(kMap, &entries))
                return false;
            Column c;
            for (qint64 e = 0; entries < 0 || e < entries; ++e) {
                if (entries < 0 && atBreak())
                    break;
                QByteArrayView key;
                QString value;
                if (!textBytes(&key) || !readText(&value))
                    return false;
                if (key == "name")
                    c.name = value;
                else if (key == "type")
                    c.type = ColumnTypeFromName(value);
                else
                    return false;
            }
            columns->append(c);
        }
        return true;
    }

    // One cell as ValueFromCbor gives it.
    bool readCell(QVariant* out)
    {
        if (m_p >= m_end)
            return false;
        const uchar ib = *m_p;
        // Simple values are matched by their whole initial byte before itemHead. Undefined becomes
        // a null QVariant, true and false become 1 and 0, and half and single precision are
        // widened to double.
        switch (ib) {
        case kNull:
        case kUndefined:
            ++m_p;
            *out = QVariant();
            return true;
        case kFalse:
        case kTrue:
            ++m_p;
            *out = QVariant(qlonglong(ib == kTrue ? 1 : 0));
            return true;
        case kDouble: {
            if (m_end - m_p < 9)
                return false;
            const quint64 bits = qFromBigEndian<quint64>(m_p + 1);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            m_p += 9;
            *out = QVariant(d);
            return true;
        }
        case kSingle: {
            if (m_end - m_p < 5)
                return false;
            const quint32 bits = qFromBigEndian<quint32>(m_p + 1);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            m_p += 5;
            *out = QVariant(double(f));
            return true;
        }
        case kHalf: {
            if (m_end - m_p < 3)
                return false;
            const quint16 bits = qFromBigEndian<quint16>(m_p + 1);
            qfloat16 h;
            std::memcpy(static_cast<void*>(&h), &bits, sizeof h);
            m_p += 3;
            *out = QVariant(double(float(h)));
            return true;
        }
        default: break;
        }
        quint8 major;
        quint64 arg;
        bool indefinite;
        if (!itemHead(&major, &arg, &indefinite) || indefinite)
            return false;
        switch (major) {
        case kUnsigned:
            // A value above the largest qint64 cannot be held, so the general reader takes over.
            // For negatives the largest allowed arg, 0x7fffffffffffffff, gives -1 - that = the
            // smallest qint64.
            if (arg > quint64(std::numeric_limits<qint64>::max()))
                return false;
            *out = QVariant(qlonglong(arg));
            return true;
        case kNegative:
            if (arg > quint64(std::numeric_limits<qint64>::max()))
                return false;
            *out = QVariant(qlonglong(-1 - qint64(arg)));
            return true;
        case kText: {
            if (arg > quint64(m_end - m_p))
                return false;
            bool valid = true;
            *out = QVariant(m_texts->fromUtf8(QByteArrayView(m_p, qsizetype(arg)), &valid));
            m_p += arg;
            return valid;
        }
        case kBytes:
            if (arg > quint64(m_end - m_p))
                return false;
            *out = QVariant(QByteArray(reinterpret_cast<const char*>(m_p), qsizetype(arg)));
            m_p += arg;
            return true;
        default: return false;
        }
    }

    bool readRows(QList<QVariantList>* rows)
    {
        qint64 count = 0;
        if (!containerHead(kArray, &count))
            return false;
        // Reserves space only for a definite count, which containerHead has already bounded by the
        // bytes left.
        if (count > 0)
            rows->reserve(rows->size() + count);
        for (qint64 r = 0; count < 0 || r < count; ++r) {
            if (count < 0 && atBreak())
                break;
            qint64 cells = 0;
            if (!containerHead(kArray, &cells))
                return false;
            QVariantList row;
            if (cells > 0)
                row.reserve(cells);
            for (qint64 c = 0; cells < 0 || c < cells; ++c) {
                if (cells < 0 && atBreak())
                    break;
                QVariant v;
                if (!readCell(&v))
                    return false;
                row.append(std::move(v));
            }
            rows->append(std::move(row));
        }
        return true;
    }

    const uchar* m_p;
    const uchar* m_end;
    StringBlock* m_texts;
    QStringDecoder m_decoder { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
};

// The same frame read the general way: any CBOR map whatever its coding.
bool ReadGenerally(QByteArrayView body, RowsReply* reply, QList<QVariantList>* rows)
{
    // fromRawData wraps body without copying, so body must outlive bytes and the reader.
    const QByteArray bytes = QByteArray::fromRawData(body.data(), body.size());
    QCborStreamReader reader(bytes);
    const QCborValue value = QCborValue::fromCbor(reader);
    // Fails on any CBOR error, on a top item that is not a map, or on bytes left after it.
    if (reader.lastError() != QCborError::NoError || !value.isMap() || reader.currentOffset() != bytes.size())
        return false;
    const QCborMap map = value.toMap();
    // Missing keys leave ok and more false, error empty and columns empty. A row that is not an
    // array becomes an empty row, because toArray() gives an empty array then.
    reply->ok = map.value(QStringLiteral("ok")).toBool();
    reply->error = map.value(QStringLiteral("error")).toString();
    reply->more = map.value(QStringLiteral("more")).toBool();
    reply->hasColumns = map.contains(QStringLiteral("columns"));
    reply->columns = ColumnsFromCbor(map.value(QStringLiteral("columns")).toArray());
    const QCborArray list = map.value(QStringLiteral("rows")).toArray();
    rows->reserve(rows->size() + list.size());
    for (const QCborValue& r : list) {
        const QCborArray cells = r.toArray();
        QVariantList row;
        row.reserve(cells.size());
        for (const QCborValue& c : cells)
            row.append(ValueFromCbor(c));
        rows->append(row);
    }
    return true;
}

} // namespace

bool ReadRowsReply(QByteArrayView body, RowsReply* reply, QList<QVariantList>* rows, StringBlock* texts)
{
    // Remembering the count lets a failed fast read drop exactly the rows it appended.
    const qsizetype before = rows->size();
    if (FastReader(body, texts).reply(reply, rows))
        return true;
    rows->resize(before);
    *reply = RowsReply();
    return ReadGenerally(body, reply, rows);
}

// Rejects overlong forms and out-of-range values. For example, C0 80 decodes to 0, which is below
// 0x80; ED A0 80 decodes to 0xD800, a surrogate; and F4 90 80 80 decodes to 0x110000, which is
// above the limit.
bool IsValidUtf8(const char* data, qsizetype size)
{
    const uchar* p = reinterpret_cast<const uchar*>(data);
    const uchar* end = p + size;
    while (p < end) {
        // Plain ASCII eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            // A word with any high bit set stops the fast path, and the bytes are then checked one
            // at a time from p.
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint lowest;
        uint cp;
        if ((b & 0xe0) == 0xc0) {
            extra = 1;
            lowest = 0x80;
            cp = b & 0x1f;
        } else if ((b & 0xf0) == 0xe0) {
            extra = 2;
            lowest = 0x800;
            cp = b & 0x0f;
        } else if ((b & 0xf8) == 0xf0) {
            extra = 3;
            lowest = 0x10000;
            cp = b & 0x07;
        } else {
            return false;
        }
        // Fewer than extra bytes follow the lead byte, so the sequence is cut short.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        if (cp < lowest || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        p += extra + 1;
    }
    return true;
}

} // namespace Wire
