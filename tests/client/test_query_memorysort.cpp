// A ranking's result sorted in memory: the same rows, values and types, in
// the same order, as staging it in spxscx and selecting it back with the
// order clause; any other clause still goes through the staged table.
#include "reportfixture.h"

#include "reports/framework/memorysort.h"

#include <cmath>
#include <limits>

namespace {

// Turns a UTF-8 literal into a QString, so the CJK and emoji names below keep their characters.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Ties, NULLs, integers and integral reals in REAL and INTEGER columns,
// -0, huge and NaN reals, texts whose UTF-8 and UTF-16 orders differ, a
// blob, a duplicated column name.
Wire::RowSet Ranking()
{
    // Column types are declared per column, but later rows put integers in REAL columns and reals
    // in INTEGER ones.
    Wire::RowSet set;
    // XSJE repeats xsje apart from case, and the plain-order test refers to it as "XSJE_".
    for (const auto& [name, type] : { std::pair { "id", Wire::ColumnType::Integer }, { "ml", Wire::ColumnType::Float },
                                      { "name", Wire::ColumnType::Text }, { "xsje", Wire::ColumnType::Float },
                                      { "xssl", Wire::ColumnType::Float }, { "n", Wire::ColumnType::Integer },
                                      { "XSJE", Wire::ColumnType::Float }, { "pic", Wire::ColumnType::Blob } })
        set.columns.append({ QString::fromUtf8(name), type });
    // The null QString becomes a NULL name cell; abc and ABC differ only by case; the emoji lies
    // outside the BMP.
    const QStringList names { S("镜片A"), S("～号"), S("😀框"), QStringLiteral("abc"), QStringLiteral("ABC"), QString(), S("镜架") };
    quint32 seed = 11;
    // A deterministic generator seeded with 11 returns a value in 0..below-1, so every run builds
    // the same 300 rows.
    auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(below));
    };
    for (int i = 1; i <= 300; ++i) {
        QVariant je;
        // xsje is sometimes NULL, sometimes an integer in a REAL column, -0.0, 1e300, or a
        // multiple of 12.5, so that ties come up.
        switch (next(8)) {
        case 0: je = QVariant(); break;
        case 1: je = QVariant(qlonglong(next(5) * 10)); break;
        case 2: je = QVariant(-0.0); break;
        case 3: je = QVariant(1e300); break;
        default: je = QVariant(next(6) * 12.5);
        }
        QVariant n;
        // n is declared INTEGER but also gets integral and half reals, NaN and NULL.
        switch (next(5)) {
        case 0: n = QVariant(); break;
        case 1: n = QVariant(double(next(4))); break;
        case 2: n = QVariant(next(4) + 0.5); break;
        case 3: n = QVariant(std::numeric_limits<double>::quiet_NaN()); break;
        default: n = QVariant(qlonglong(next(3)));
        }
        const QString name = names[next(names.size())];
        // The braced list evaluates its next() calls left to right, which keeps the rows the same
        // on every compiler; ml is two times in three a real multiple of 1.25, otherwise an
        // integer.
        set.rows.append({ QVariant(qlonglong(i)), next(3) ? QVariant(next(7) * 1.25) : QVariant(qlonglong(next(7))),
                          name.isNull() ? QVariant() : QVariant(name), je, QVariant(qlonglong(next(4))), n,
                          QVariant(next(3) * 0.1), next(2) ? QVariant(QByteArray("\x01\x02", 2)) : QVariant() });
    }
    return set;
}

void ExpectSameCells(const Wire::RowSet& a, const Wire::RowSet& b, const QString& order)
{
    ASSERT_EQ(a.rows.size(), b.rows.size()) << order.toStdString();
    ASSERT_EQ(a.columns.size(), b.columns.size());
    for (qsizetype r = 0; r < a.rows.size(); ++r)
        for (qsizetype c = 0; c < a.columns.size(); ++c) {
            const QVariant& x = a.rows[r].value(c);
            const QVariant& y = b.rows[r].value(c);
            // Nullness is compared first, and two NULLs need no further check.
            ASSERT_EQ(x.isNull(), y.isNull()) << order.toStdString() << " row " << r << " column " << c;
            if (y.isNull())
                continue;
            // The exact type must match, so an integer 20 and a real 20.0 count as different
            // cells.
            ASSERT_EQ(x.metaType(), y.metaType()) << order.toStdString() << " row " << r << " column " << c;
            // -0.0 equals 0.0 when compared, so the sign bit is checked on its own.
            if (y.typeId() == QMetaType::Double)
                ASSERT_EQ(std::signbit(x.toDouble()), std::signbit(y.toDouble())) << order.toStdString() << " row " << r;
            ASSERT_EQ(x, y) << order.toStdString() << " row " << r << " column " << c;
        }
}

// Adds nothing and only supplies ReportFixture's staging helpers.
class QueryMemorySort : public ReportFixture { };

TEST_F(QueryMemorySort, PlainOrdersSortAsTheStagedTable)
{
    const Wire::RowSet rows = Ranking();
    // Case-insensitive keywords, quoted and bracketed names, the blob column and an empty clause
    // must all be sorted in memory and match staging exactly.
    for (const char* order : { "order by xsje desc", "order by xsje", "ORDER BY xssl DESC, ml asc", "order by name, xsje desc",
                               "order by \"XSJE_\" desc,id", "order by [n]", "order by pic desc, name desc", "" }) {
        const QString clause = QString::fromUtf8(order);
        const std::optional<Wire::RowSet> fast = MemorySort::Sorted(rows, StagedNames(rows), clause);
        ASSERT_TRUE(fast.has_value()) << order;
        ExpectSameCells(*fast, SortedByStaging(rows, clause), clause);
    }
}

TEST_F(QueryMemorySort, OtherClausesGoThroughTheStagedTable)
{
    const Wire::RowSet rows = Ranking();
    // An expression, an ordinal, a collation, NULLS LAST, an unknown column and a WHERE clause
    // each make Sorted return nothing.
    for (const char* order : { "order by abs(xsje) desc", "order by 4", "order by name collate nocase", "order by xsje desc nulls last",
                               "order by nothere", "where id>3 order by id" }) {
        const QString clause = QString::fromUtf8(order);
        EXPECT_FALSE(MemorySort::Sorted(rows, StagedNames(rows), clause).has_value()) << order;
    }
    // SortedLocally gives the staged table's order for a clause the memory sort declines.
    ExpectSameCells(SortedLocally(rows, QStringLiteral("order by abs(xsje) desc")),
                    SortedByStaging(rows, QStringLiteral("order by abs(xsje) desc")), QStringLiteral("abs"));
    // a text among the figures of a REAL column
    Wire::RowSet mixed = rows;
    // Column 3 is xsje, and a text value there makes the memory sort decline.
    mixed.rows[5][3] = QVariant(QStringLiteral("12"));
    EXPECT_FALSE(MemorySort::Sorted(mixed, StagedNames(mixed), QStringLiteral("order by xsje desc")).has_value());
    ExpectSameCells(SortedLocally(mixed, QStringLiteral("order by xsje desc")), SortedByStaging(mixed, QStringLiteral("order by xsje desc")),
                    QStringLiteral("mixed"));
}

} // namespace
