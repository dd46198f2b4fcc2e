#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

// Many short texts in shared blocks of memory: each QString made here points
// into a block and holds a reference on it, so the cells of a list of
// 100,000 rows take a few allocations instead of one each, and freeing them
// touches a few block headers instead of a million scattered ones. A block
// is freed with the last string in it; a string that is changed later
// copies itself out as any shared QString does. Each string is followed by
// a '\0' in its block, as every QString is.
class StringBlock {
public:
    // blockUnits: UTF-16 units of one block (a longer text gets a block of
    // its own size).
    explicit StringBlock(qsizetype blockUnits = 16 * 1024);
    ~StringBlock();
    StringBlock(const StringBlock&) = delete;
    StringBlock& operator=(const StringBlock&) = delete;

    // The text of UTF-8 bytes as QString::fromUtf8 gives it (a leading
    // byte order mark dropped); false in *valid when they are not UTF-8
    // (the text then holds replacement characters).
    QString fromUtf8(QByteArrayView utf8, bool* valid = nullptr);
    // A copy of the text.
    QString copy(QStringView text);
    // Latin-1 bytes (digits, signs, points) as text.
    QString fromLatin1(const char* text, qsizetype size);

private:
    // Room for units and the '\0' after them.
    char16_t* room(qsizetype units);
    // The string of the units just written at the start of the room.
    QString take(qsizetype units);
    void release();

    qsizetype m_blockUnits;
    QArrayData* m_header = nullptr;
    char16_t* m_data = nullptr;
    qsizetype m_used = 0;
    qsizetype m_capacity = 0;
    QStringDecoder m_decoder { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
};
