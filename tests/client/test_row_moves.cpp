// Rows taken out of a report grid: the rows below move up, the row numbers
// go into the "行号" column only, and the rows left over are emptied.
#include "reports/actions/rowmoves.h"

#include <gtest/gtest.h>

namespace {

// Columns: key, customer id (hidden), 行号, 名称; n data rows and two empty.
StringMatrix Grid(int n)
{
    StringMatrix m;
    m.SetColCount(4);
    m.SetRowCount(n + 3);
    m.FixedCols = 3;
    m.SetCell(2, 0, QStringLiteral("行号"));
    m.SetCell(3, 0, QStringLiteral("名称"));
    for (int r = 1; r <= n; ++r) {
        m.SetCell(0, r, QString::number(100 + r));
        m.SetCell(1, r, QString::number(900 + r));
        m.SetCell(2, r, QString::number(r));
        m.SetCell(3, r, QStringLiteral("N%1").arg(r));
    }
    return m;
}

// "key/customer/number" of every row from 1, "-" for an empty row.
QString Rows(const StringMatrix& m)
{
    QStringList out;
    for (int r = 1; r < m.RowCount(); ++r)
        out << (m.Cell(0, r).isEmpty() && m.Cell(3, r).isEmpty() ? QStringLiteral("-")
                                                                 : m.Cell(0, r) + '/' + m.Cell(1, r) + '/' + m.Cell(2, r));
    return out.join(' ');
}

TEST(RowMoves, RemoveRowsTable)
{
    struct Case {
        const char* name;
        int rows, first, last;
        const char* expected;
    };
    const Case cases[] = {
        { "first of three", 3, 1, 1, "102/902/1 103/903/2 - - -" },
        { "last of three: emptied, the others stay", 3, 3, 3, "101/901/1 102/902/2 - - -" },
        { "the only row", 1, 1, 1, "- - -" },
        { "3 to 5 of 10", 10, 3, 5,
          "101/901/1 102/902/2 106/906/3 107/907/4 108/908/5 109/909/6 110/910/7 - - - - -" },
        { "a range past the data does nothing", 3, 2, 4, "101/901/1 102/902/2 103/903/3 - -" },
    };
    for (const Case& c : cases) {
        StringMatrix m = Grid(c.rows);
        RowMoves::RemoveRows(m, c.first, c.last);
        EXPECT_EQ(Rows(m), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(RowMoves, CustomerIdColumnKeepsItsIds)
{
    // The row numbers never land in column 1, which holds the customer id
    // of an SMS record.
    StringMatrix m = Grid(4);
    RowMoves::CloseGridGap(m, 2);
    EXPECT_EQ(m.Cell(1, 2), QStringLiteral("903"));
    EXPECT_EQ(m.Cell(2, 2), QStringLiteral("2"));
    EXPECT_EQ(m.Cell(1, 3), QStringLiteral("904"));
}

} // namespace
