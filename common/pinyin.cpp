/*
 * Looks up each character's pinyin by binary search of the generated tables, and builds search
 * codes from the first letter of each reading. PinyinInitials walks the text by code point,
 * joining surrogate pairs, and SearchCode upper-cases what it gives through SearchCodeCase.
 */
#include "pinyin.h"

#include "pinyin_table.h"

#include <algorithm>

namespace {

// The reading of ch, or nullptr when the table has none.
const char* SyllableOf(char32_t ch)
{
    const char32_t* begin = pinyin_table::kCharCodes;
    const char32_t* end = begin + pinyin_table::kCharCount;
    // lower_bound needs kCharCodes in ascending order; a miss lands on a larger code or on end,
    // and both are turned away below.
    const char32_t* it = std::lower_bound(begin, end, ch);
    if (it == end || *it != ch)
        return nullptr;
    return pinyin_table::kSyllables[pinyin_table::kCharSyllables[it - begin]];
}

bool IsKeptInitial(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '+' || c == '-' || c == '.' || c == '/';
}

} // namespace

QString PinyinOf(char32_t ch)
{
    if (const char* syllable = SyllableOf(ch))
        return QString::fromLatin1(syllable);
    return QString::fromUcs4(&ch, 1);
}

QString PinyinInitials(const QString& text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t ch = text.at(i).unicode();
        // An unpaired surrogate stays one unit on its own, and IsKeptInitial then drops it.
        if (QChar::isHighSurrogate(ch) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        char32_t first = ch;
        if (const char* syllable = SyllableOf(ch))
            first = static_cast<unsigned char>(syllable[0]);
        if (IsKeptInitial(first))
            result.append(QChar(static_cast<char16_t>(first)));
    }
    return result;
}

QString SearchCodeCase(const QString& code)
{
    QString out = code;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString SearchCode(const QString& name) { return SearchCodeCase(PinyinInitials(name)); }
