/*
 * Hands out QStrings whose characters sit in a shared block allocated as Qt's own string data.
 * room finds space for a text and its terminator, the public method writes the units there, and
 * take seals them as a string holding one reference on the block. The StringBlock holds one more
 * reference on its current block until it moves on. A block therefore lives while it is current or
 * while any string in it remains.
 */
#include "stringblock.h"

#include <cstring>

// The strings share a block the way Qt's own strings share their data: a
// pointer into the block and a reference on its header.
static_assert(QT_VERSION_MAJOR == 6, "StringBlock builds Qt 6 strings");

namespace {
using Block = QTypedArrayData<char16_t>;
}

// A block is at least 64 units, however small the requested size.
StringBlock::StringBlock(qsizetype blockUnits) : m_blockUnits(qMax<qsizetype>(blockUnits, 64)) { }

StringBlock::~StringBlock() { release(); }

void StringBlock::release()
{
    // Only the StringBlock's own reference is dropped here. Strings still pointing into the block
    // keep it alive.
    if (m_header && !m_header->deref())
        Block::deallocate(m_header);
    m_header = nullptr;
    m_data = nullptr;
    m_used = m_capacity = 0;
}

char16_t* StringBlock::room(qsizetype units)
{
    // The +1 is room for the '\0'. With 64-unit blocks and 60 units used, a 10-unit text does not
    // fit, so a fresh block is taken and the old block's last units stay unused.
    if (!m_header || m_capacity - m_used < units + 1) {
        release();
        const qsizetype capacity = qMax(m_blockUnits, units + 1);
        const auto [header, data] = Block::allocate(capacity);
        Q_CHECK_PTR(data);
        m_header = header; // the block's own reference, until the next one
        m_data = data;
        m_capacity = capacity;
    }
    return m_data + m_used;
}

QString StringBlock::take(qsizetype units)
{
    char16_t* text = m_data + m_used;
    text[units] = u'\0';
    m_used += units + 1;
    // Each string gets one reference of its own, which its release balances.
    m_header->ref();
    return QString(QString::DataPointer(static_cast<Block*>(m_header), text, units));
}

QString StringBlock::fromUtf8(QByteArrayView utf8, bool* valid)
{
    if (valid)
        *valid = true;
    // An empty text takes no room in a block.
    if (utf8.isEmpty())
        return QString::fromUtf8(utf8);
    // requiredSpace is the decoder's upper bound for the decoded text. take keeps only end - out,
    // the length actually written, so the unused rest goes to the next string.
    QChar* out = reinterpret_cast<QChar*>(room(m_decoder.requiredSpace(utf8.size())));
    m_decoder.resetState();
    const QChar* end = m_decoder.appendToBuffer(out, utf8);
    if (valid && m_decoder.hasError())
        *valid = false;
    return take(end - out);
}

QString StringBlock::copy(QStringView text)
{
    if (text.isEmpty())
        return text.toString();
    char16_t* out = room(text.size());
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return take(text.size());
}

QString StringBlock::fromLatin1(const char* text, qsizetype size)
{
    // An empty text, or a negative size that Qt reads as a '\0'-ended text, goes to Qt's own
    // conversion.
    if (size <= 0)
        return QString::fromLatin1(text, size);
    char16_t* out = room(size);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char16_t(uchar(text[i]));
    return take(size);
}
