// Which rows of the business history are red-letter copies, and the copy's
// figures as the books count them.
#include "browser/historyfigures.h"

#include <gtest/gtest.h>

using HistoryFigures::Reversed;

namespace {

// Converts UTF-8 literals so the Chinese document kinds reach HistoryFigures as text rather than
// as raw bytes.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Each case lists documents in id order, and the expected set holds the later id of each matched
// pair. In the second case 1 pairs with 3 and 2 with 4, even though 2 lies between 1 and its copy.
// In the third case the same number under two kinds pairs 1 with 3 and 2 with 4, never across
// kinds.
TEST(HistoryFigures, ACopyIsTheLaterOfADocumentAndItsTwin)
{
    const struct {
        const char* what;
        // Each Reversed is built from an id, a kind, a number, a date and two figures, in that
        // order.
        QList<Reversed> docs;
        // This set is empty when a reversed row has nothing to pair with, as in the last case.
        QSet<qint64> copies;
    } cases[] = {
        { "a sale and its copy", { { 7, S("零售单"), S("000001"), S("2024-03-01"), S("350"), S("350") },
                                   { 9, S("零售单"), S("000001"), S("2024-03-01"), S("350"), S("350") } }, { 9 } },
        { "two sales of one number, both reversed, the second before the first's copy",
          { { 1, S("零售单"), S("000001"), S("2024-03-01"), S("350"), S("350") }, { 2, S("零售单"), S("000001"), S("2024-03-01"), S("120"), S("120") },
            { 3, S("零售单"), S("000001"), S("2024-03-01"), S("350"), S("350") }, { 4, S("零售单"), S("000001"), S("2024-03-01"), S("120"), S("120") } },
          { 3, 4 } },
        { "a sale and a purchase of one number", { { 1, S("零售单"), S("000001"), S("2024-03-01"), S("350"), S("350") },
                                                   { 2, S("进货单"), S("000001"), S("2024-03-01"), S("350"), S("350") },
                                                   { 3, S("零售单"), S("000001"), S("2024-03-01"), S("350"), S("350") },
                                                   { 4, S("进货单"), S("000001"), S("2024-03-01"), S("350"), S("350") } },
          { 3, 4 } },
        { "a reversed document whose copy is not listed", { { 5, S("零售单"), S("000001"), S("2024-03-01"), S("350"), S("350") } }, {} },
    };
    // The case text is streamed into the failure message, so a mismatch names its case.
    for (const auto& c : cases)
        EXPECT_EQ(HistoryFigures::RedLetterCopies(c.docs), c.copies) << c.what;
}

// Only the sign flips: "350" becomes "-350" and "-12.5" loses its minus, while "0" and the empty
// string come back unchanged.
TEST(HistoryFigures, AFigureNegatedKeepsItsDigits)
{
    const struct {
        const char* figure;
        const char* negated;
    } cases[] = { { "350", "-350" }, { "-12.5", "12.5" }, { "0.01", "-0.01" }, { "0", "0" }, { "", "" } };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryFigures::Negated(S(c.figure)), S(c.negated)) << c.figure;
}
