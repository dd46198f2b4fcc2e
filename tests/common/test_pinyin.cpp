#include "pinyin.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

namespace {

struct InitialsCase {
    const char* text;     // UTF-8
    const char* initials; // UTF-8
};

// Test names carry the text, quoted, with control characters escaped.
void PrintTo(const InitialsCase& c, std::ostream* os)
{
    *os << '"';
    for (const char* p = c.text; *p; ++p) {
        if (*p == '\t')
            *os << "\\t";
        else if (*p == '\n')
            *os << "\\n";
        else
            *os << *p;
    }
    *os << '"';
}

class PinyinInitialsTest : public ::testing::TestWithParam<InitialsCase> {};

TEST_P(PinyinInitialsTest, GivesInitials)
{
    const InitialsCase& c = GetParam();
    EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials));
}

INSTANTIATE_TEST_SUITE_P(ShopWords, PinyinInitialsTest, ::testing::Values(
    InitialsCase{"眼镜", "yj"},
    InitialsCase{"镜片", "jp"},
    InitialsCase{"隐形眼镜", "yxyj"},
    InitialsCase{"太阳镜", "tyj"},
    InitialsCase{"护理液", "hly"},
    InitialsCase{"零售客户", "lskh"},
    InitialsCase{"老花镜", "lhj"},
    InitialsCase{"张三", "zs"},
    InitialsCase{"白色眼镜", "bsyj"},
    InitialsCase{"金属框", "jsk"}));

INSTANTIATE_TEST_SUITE_P(MixedText, PinyinInitialsTest, ::testing::Values(
    InitialsCase{"ABC镜架123", "ABCjj123"},
    InitialsCase{"树脂1.56镜片", "sz1.56jp"},
    InitialsCase{"AB-1 5号", "AB-15h"},
    InitialsCase{"+2.50/-1.25", "+2.50/-1.25"},
    InitialsCase{"(近视) 镜片", "jsjp"},
    InitialsCase{"a_b c", "abc"},
    InitialsCase{"", ""}));

// Full-width signs and letters, emoji (outside the BMP) and other symbols have
// no reading and are not among the kept signs.
INSTANTIATE_TEST_SUITE_P(Dropped, PinyinInitialsTest, ::testing::Values(
    InitialsCase{"镜，片", "jp"},
    InitialsCase{"Ａ镜", "j"},
    InitialsCase{"镜😀片", "jp"},
    InitialsCase{"😀", ""},
    InitialsCase{"镜\t片\n", "jp"},
    InitialsCase{"¥100", "100"},
    InitialsCase{"é", ""},
    InitialsCase{"【镜】", "j"}));

// A character with several readings takes its first (most common) one.
INSTANTIATE_TEST_SUITE_P(Heteronyms, PinyinInitialsTest, ::testing::Values(
    InitialsCase{"行", "x"},
    InitialsCase{"长", "z"},
    InitialsCase{"银行", "yx"}));

// Characters beyond GB2312: the GBK extension, extension A and (as surrogate
// pairs) extension B.
INSTANTIATE_TEST_SUITE_P(BeyondGb2312, PinyinInitialsTest, ::testing::Values(
    InitialsCase{"㐀", "q"},          // U+3400 qiū, the first table entry
    InitialsCase{"\xF0\xA0\x80\x80", "h"}, // U+20000 hē
    InitialsCase{"镕", "r"},          // U+9555 róng (GBK)
    InitialsCase{"\xF0\xA0\x80\x80镜", "hj"}));

TEST(PinyinOf, GivesSyllableOrTheCharacterItself)
{
    EXPECT_EQ(PinyinOf(U'白'), "bai");
    EXPECT_EQ(PinyinOf(U'绿'), "lv");  // lǜ: ü as v
    EXPECT_EQ(PinyinOf(U'行'), "xing");
    EXPECT_EQ(PinyinOf(U'长'), "zhang");
    EXPECT_EQ(PinyinOf(U'嗯'), "n");   // ń: a syllable without a vowel
    EXPECT_EQ(PinyinOf(U'A'), "A");
    EXPECT_EQ(PinyinOf(U'，'), QString::fromUtf8("，"));
    EXPECT_EQ(PinyinOf(U'\U0001F600'), QString::fromUtf8("😀"));
}

TEST(PinyinOf, ReadingsArePlainLowerCaseAscii)
{
    for (char32_t ch = 0x4E00; ch <= 0x9FFF; ++ch) {
        const QString s = PinyinOf(ch);
        if (s.size() == 1 && s.at(0).unicode() == ch)
            continue;
        for (QChar c : s)
            ASSERT_TRUE(c >= u'a' && c <= u'z') << std::hex << uint(ch) << " " << s.toStdString();
    }
}

// Every Chinese character of GB2312 (rows 16-87, bytes B0A1-F7FE, of which
// D7FA-D7FE are unassigned) has a reading.
TEST(PinyinInitials, EveryGb2312HanziGivesALetter)
{
    int count = 0;
    QString missing;
    for (int hi = 0xB0; hi <= 0xF7; ++hi) {
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            if (hi == 0xD7 && lo >= 0xFA)
                continue;
            const char bytes[2] = {char(hi), char(lo)};
            QStringDecoder decode("GB18030");
            ASSERT_TRUE(decode.isValid());
            const QString ch = decode(QByteArray(bytes, 2));
            ASSERT_FALSE(decode.hasError()) << std::hex << hi << lo;
            ASSERT_EQ(ch.size(), 1);
            ++count;
            const QString initial = PinyinInitials(ch);
            if (initial.size() != 1 || initial.at(0) < u'a' || initial.at(0) > u'z')
                missing += ch;
        }
    }
    EXPECT_EQ(count, 6763);
    EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
}

} // namespace
