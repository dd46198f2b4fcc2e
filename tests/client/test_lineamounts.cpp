// The audit's question about goods lines whose amount is not what their
// quantity, price and discount give: the product is rounded to the cent as
// the entry grid rounds it, a half cent up, so the figure the question names
// is the one the grid would have put in the line.
#include "entry/lineamounts.h"

#include <gtest/gtest.h>

TEST(LineAmounts, TheProductIsRoundedAsTheGridRoundsIt)
{
    // 149.9 × 0.85 is 127.415, held as 127.41499…: the grid fills 127.42.
    const struct {
        const char* what;
        double quantity, price, discount, amount;
        const char* named; // the line as the question names it, empty when not asked
    } cases[] = {
        { "the grid's own amount", 1, 149.9, 0.85, 127.42, "" },
        { "a cent under", 1, 149.9, 0.85, 127.41, "" },
        { "two cents under", 1, 149.9, 0.85, 127.40, "第1行【镜架A】金额 127.4，而 1 × 149.9 × 0.85 = 127.42" },
        { "typed over", 2, 1.005, 1, 3, "第1行【镜架A】金额 3，而 2 × 1.005 = 2.01" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString question = LineAmounts::QuestionOf(QStringLiteral("零售单"),
                                                          { { 1, QStringLiteral("镜架A"), c.quantity, c.price, c.discount, c.amount } });
        if (*c.named == 0)
            EXPECT_EQ(question, QString());
        else
            EXPECT_TRUE(question.contains(QString::fromUtf8(c.named))) << question.toStdString();
    }
}
