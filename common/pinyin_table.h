#pragma once
#include <QtGlobal>

// The generated reading tables behind PinyinOf (see pinyin_table.cpp).
namespace pinyin_table {

// Distinct syllables in lower-case ASCII without tone marks, sorted.
extern const int kSyllableCount;
extern const char* const kSyllables[];

// Characters in ascending code point order; kCharSyllables[i] is the index
// into kSyllables of the reading of kCharCodes[i].
extern const int kCharCount;
extern const char32_t kCharCodes[];
extern const quint16 kCharSyllables[];

} // namespace pinyin_table
