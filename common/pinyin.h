#pragma once
#include <QString>

// Pinyin search codes: the pinyin initials of a name, so a record can be
// found by typing a few letters instead of the Chinese characters.

// The Mandarin syllable of one character (a Unicode code point) in lower-case
// ASCII without tone marks, e.g. 白 gives "bai". A character with several
// readings gives its most common one. A character without a reading gives
// the character itself.
QString PinyinOf(char32_t ch);

// The initials text of text: for each character the first letter of its
// syllable, or the character itself when it has none; that first character is
// kept when it is a-z, A-Z, 0-9, "+", "-", "." or "/", and anything else adds
// nothing. So Chinese characters give lower-case letters, Latin letters and
// digits keep their case, and spaces, other punctuation and characters without
// a reading are dropped: "树脂1.56镜片" gives "sz1.56jp". A character outside
// the Basic Multilingual Plane counts as one character.
QString PinyinInitials(const QString& text);

// The search code as records keep it: the initials in upper case, so that
// "王A" is kept as "WA" and found by wa, Wa and WA alike.
QString SearchCode(const QString& name);
// A typed or stored search code in that one case.
QString SearchCodeCase(const QString& code);
