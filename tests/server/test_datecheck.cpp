// A document date is a real "yyyy-MM-dd" date: every text of that length is
// judged as the format reads it, the common ones without going through it.
#include "records/datecheck.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

TEST(DateCheck, ADocumentDateIsJudgedAsTheFormatReadsIt)
{
    const char* texts[] = { "2024-02-29", "2023-02-29", "2026-02-30", "2024-12-31", "9999-12-31", "0001-01-01", "0000-01-01",
        "2024-00-10", "2024-13-01", "2024-01-00", "2024-01-32", "2024-1-011", "2024-011-1", "+024-01-01", "-024-01-01",
        "2024-01-1a", "2024/01/01", "20240101xx", " 024-01-01", "2024-01- 1", "２０２４-01-01", "2024-01-01" };
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        const bool format = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
        EXPECT_EQ(IsAcceptableDate(QStringLiteral("rq"), text), format);
        EXPECT_EQ(IsAcceptableDate(QStringLiteral("KHSR"), text), format);
    }
    EXPECT_TRUE(IsAcceptableDate(QStringLiteral("rq"), QStringLiteral("2024-02-29")));
    EXPECT_FALSE(IsAcceptableDate(QStringLiteral("rq"), QStringLiteral("2023-02-29")));
}

} // namespace
