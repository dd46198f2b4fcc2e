// The walk of the account statement over the period's document lines,
// without a window: line rows by side and sign, the discount and payment
// rows, the running balance, the hidden zero documents and the by-class form.
#include "reports/actions/accountstatement.h"
#include "reports/actions/statementstage.h"
#include "shell/localstage.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace AccountStatement;

namespace {

// Reads the source's UTF-8 literals, which hold the Chinese document types and captions.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// One line: document id, type, goods number, quantity, price, amount,
// document amount, paid at once, document increase and decrease.
QVariantMap Line(int id, const char* type, const char* goods, double number, double price, double je, double cj, double sf,
                 double zj = 1, double js = 0)
{
    // The date is built from the id as 2024-03-0<id>, so it is a real date only for ids 1 to 9,
    // the range the cases use; every line carries the same fifteen keys, which Answer needs.
    return { { "id", id }, { "rq", QStringLiteral("2024-03-0%1").arg(id) }, { "djtype", S(type) }, { "djnumber", QStringLiteral("N%1").arg(id) },
             { "ddbh", QString() }, { "goodsnumber", S(goods) }, { "goodsname", S(goods) }, { "goodsclass", S("/镜架") },
             { "number", number }, { "price", price }, { "je", je }, { "cjmoney", cj }, { "sfmoney", sf }, { "zjmoney", zj }, { "jsmoney", js } };
}

// The lines as the server answers them: one column a name.
Wire::RowSet Answer(const QList<QVariantMap>& lines)
{
    // Columns come from the first line's keys and each row from that line's values; a QVariantMap
    // iterates in key order, so keys() and values() line up, and an empty list gives a set with no
    // columns and no rows.
    Wire::RowSet set;
    for (const QString& name : lines.value(0).keys())
        set.columns.append({ name, Wire::ColumnType::Text });
    for (const QVariantMap& line : lines)
        set.rows.append(line.values());
    return set;
}

// "type number je +increase -decrease =balance" per row (type only on a
// document's first row and on the extra rows).
QStringList Render(const QList<QVariantList>& rows, const Kind& kind)
{
    // n is the quantity column: 7 in the by-class form, 8 otherwise, since that form has one
    // column fewer. Column 2 is the type, n+2 the amount, and n+3 to n+5 the increase, decrease
    // and balance; a null prints as _, as in the discount row "打折   +_ -10 =105".
    const int n = kind.byClass ? 7 : 8;
    QStringList out;
    for (const QVariantList& r : rows) {
        EXPECT_EQ(r.size(), Columns(kind).size());
        auto num = [](const QVariant& v) { return v.isNull() ? QStringLiteral("_") : QString::number(v.toDouble()); };
        out << QStringLiteral("%1 %2 %3 +%4 -%5 =%6")
                   .arg(r.at(2).toString(), r.at(n).toString(), r.at(n + 2).toString(), num(r.at(n + 3)), num(r.at(n + 4)),
                        num(r.at(n + 5)));
    }
    return out;
}

struct WalkCase {
    const char* name;
    Kind kind;
    double opening;
    bool showZero;
    QList<QVariantMap> lines;
    QStringList expected;
};

class StatementWalk : public ::testing::TestWithParam<int> { };

QList<WalkCase> Cases()
{
    // The first case traces as: opening 5, +60 gives 65, +50 gives 115, the lines' 110 less the
    // document's 100 is a discount of 10 giving 105, and 30 paid at once gives 75. The purchase
    // runs the same way for a supplier and ends at 50. In the other-income case the increase of
    // 200 counts on the first row only: 150+200 = 350, then the 80 decrease brings it to 270.
    const Kind receivable { true, false }, payable { false, false };
    return {
        { "retail sale, discount, paid at once", receivable, 5, true,
          { Line(1, "零售单", "G1", 1, 60, 60, 100, 30), Line(1, "零售单", "G2", 1, 50, 50, 100, 30) },
          { S("零售单 1 60 +60 -0 =65"), S(" 1 50 +50 -0 =115"), S("打折   +_ -10 =105"), S("收款   +_ -30 =75") } },
        { "sales return stored negative", receivable, 0, true,
          { Line(2, "销售退货单", "G1", -1, 50, -50, 50, 0) },
          { S("销售退货单 1 50 +0 -50 =-50") } },
        { "supplier's purchase", payable, 0, true,
          { Line(3, "进货单", "G1", 2, 20, 40, 70, 20), Line(3, "进货单", "G2", 1, 40, 40, 70, 20) },
          { S("进货单 2 40 +40 -0 =40"), S(" 1 40 +40 -0 =80"), S("打折   +_ -10 =70"), S("付款   +_ -20 =50") } },
        { "another type carries the document's amounts once", receivable, 0, true,
          { Line(4, "费用单", "", 0, 0, 0, 25, 0, 0, 25), Line(4, "费用单", "", 0, 0, 0, 25, 0, 0, 25) },
          { S("费用单   +0 -25 =-25"), S("   +0 -0 =-25") } },
        { "other income of two lines, part paid, counts its balance once", receivable, 150, true,
          { Line(8, "其它收入单", "", 0, 0, 200, 300, 100, 200, 0), Line(8, "其它收入单", "", 0, 0, 100, 300, 100, 200, 0),
            Line(9, "应付款增加单", "", 0, 0, 40, 80, 0, 0, 80), Line(9, "应付款增加单", "", 0, 0, 40, 80, 0, 0, 80) },
          { S("其它收入单   +200 -0 =350"), S("   +0 -0 =350"), S("应付款增加单   +0 -80 =270"), S("   +0 -0 =270") } },
        { "zero documents hidden", receivable, 1, false,
          { Line(5, "收款单", "", 0, 0, 0, 0, 0, 0, 0), Line(6, "应收款增加单", "", 0, 0, 0, 0, 0, 3, 0) },
          { S("应收款增加单 0 0 +0 -0 =1") } },
        { "zero documents shown", receivable, 1, true,
          { Line(5, "收款单", "", 0, 0, 0, 0, 0, 0, 0) },
          { S("收款单 0 0 +0 -0 =1") } },
        { "by class", Kind { true, true }, 0, true,
          { Line(7, "批发单", "", 3, 10, 30, 30, 0) },
          { S("批发单 3 30 +30 -0 =30") } },
    };
}

TEST_P(StatementWalk, RowsAndRunningBalance)
{
    // Each parameter is an index into Cases(), which is rebuilt per test; the case name is
    // streamed so a failure shows which walk broke.
    const WalkCase c = Cases().at(GetParam());
    EXPECT_EQ(Render(Walk(Answer(c.lines), c.kind, c.opening, c.showZero), c.kind), c.expected) << c.name;
}

// Every cell of a staged table as SQLite stores it (its type and literal),
// row by row.
QStringList StagedCells(QSqlDatabase db, const QString& table, const Kind& kind)
{
    // Each column entry is "name TYPE"; the first word is the column, and typeof with quote shows
    // the storage class as well as the value, so a NULL and an empty text, or 1 and 1.0, compare
    // unequal.
    QStringList cells;
    for (const QString& column : Columns(kind)) {
        const QString name = column.section(QLatin1Char(' '), 0, 0);
        cells << QStringLiteral("typeof(%1)||':'||quote(%1)").arg(name);
    }
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("select %1 from temp.%2 order by rowid").arg(cells.join(QStringLiteral("||' | '||")), table)));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

TEST_P(StatementWalk, StagedStraightAsTheValuesStage)
{
    // The rows bound straight from the walk make the table the value rows make.
    const WalkCase c = Cases().at(GetParam());
    // A named in-memory SQLite connection; the inner block destroys every query and the stage
    // before db is reset and the connection removed, which removeDatabase needs to drop it without
    // a still-in-use warning.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stage"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    {
        // The same answer is walked twice: once to a list staged by StageLocalTable, once through
        // the callback into StatementStage, whose Finish comes after the last Add and before the
        // table is read.
        const QList<QVariantList> values = Walk(Answer(c.lines), c.kind, c.opening, c.showZero);
        StageLocalTable(db, QStringLiteral("byvalues"), Columns(c.kind), values);
        StatementStage stage(db, QStringLiteral("straight"), c.kind);
        Walk(Answer(c.lines), c.kind, c.opening, c.showZero, [&stage](const StagedRow& row) { stage.Add(row); });
        stage.Finish();
        const QStringList expected = StagedCells(db, QStringLiteral("byvalues"), c.kind);
        EXPECT_EQ(expected.size(), values.size());
        EXPECT_EQ(StagedCells(db, QStringLiteral("straight"), c.kind), expected) << c.name;
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from temp.straight where typeof(description)='text'")));
        ASSERT_TRUE(q.next());
        EXPECT_GT(q.value(0).toInt(), 0) << "an empty description is a text, not NULL";
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("stage"));
}

// One instance per entry of Cases(), counted when the suite is instantiated.
INSTANTIATE_TEST_SUITE_P(Cases, StatementWalk, ::testing::Range(0, int(Cases().size())));

TEST(AccountStatementKind, ByClassPathAndSetting)
{
    struct Case {
        const char* path;
        bool byClass;
        const char* name;
    };
    // The path decides the side in these cases: the two customer paths give receivable names, /供货商
    // and the empty path payable ones; the second value picks the by-class name.
    for (const Case& c : { Case { "/零售客户/散客", false, "应收对帐查询" }, Case { "/批发客户", true, "应收对帐按类查询" },
                           Case { "/供货商", false, "应付对帐查询" }, Case { "", true, "应付对帐按类查询" } })
        EXPECT_EQ(KindOf(S(c.path), c.byClass).Name(), S(c.name)) << c.path;
    EXPECT_TRUE(Columns(Kind { true, true }).contains(QStringLiteral("goodsclass TEXT")));
    EXPECT_FALSE(Columns(Kind { true, true }).contains(QStringLiteral("goodsname TEXT")));
}

TEST(AccountStatementKind, LinesLeaveOutGiftsLoansAndOrders)
{
    const QString sql = LinesStatement(Kind { true, false }, QStringLiteral("7"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    for (const char* t : { "赠送单", "获赠单", "借进单", "借进还出单", "借出单", "借出还回单" })
        EXPECT_TRUE(sql.contains(QStringLiteral("djtype<>'%1'").arg(S(t)))) << t;
    EXPECT_TRUE(sql.contains(QStringLiteral("not like '%订单%'")));
    EXPECT_TRUE(sql.contains(QStringLiteral("maincheck.customerid=7 and maincheck.rq>='2024-01-01' and maincheck.rq<='2024-01-31'")));
    // Dates go into the statement as quoted literals: a' becomes 'a''' with its quote doubled.
    EXPECT_TRUE(LinesStatement(Kind { true, true }, QStringLiteral("7"), QStringLiteral("a'"), QStringLiteral("b")).contains(QStringLiteral(">='a'''")));
}

} // namespace
