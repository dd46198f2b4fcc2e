// The operating results and the balance sheets: the tree order and indents,
// the balanced layout with either side longer, the equity and the totals,
// and, against a real server, the profit line and the store scope; the
// class sums are held against the class statements of the subject tree.
#include "reportfixture.h"

#include "reports/computed/balance.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using namespace Balance;

QList<Subject> Chart()
{
    return { { "1", "101", S("现金"), S("/资产类"), 500, 100 },
             { "2", "102", S("银行一"), S("/资产类/银行存款合计"), 300, 0 },
             { "3", "201", S("应付款"), S("/负债类"), 200, 0 },
             { "4", "301", S("实收资本"), S("/所有者权益类"), 0, 0 },
             { "5", "302", S("利润"), S("/所有者权益类"), 0, 0 },
             { "6", "401", S("销售收入"), S("/收入成果类"), 900, 0 },
             { "7", "501", S("销售成本"), S("/费用成本类"), 400, 0 },
             { "8", "103", S("银行二"), S("/资产类/银行存款合计二"), 7, 0 } };
}

Node Tree(const char* root, std::initializer_list<const char*> children = {})
{
    Node n { S(root), {} };
    for (const char* c : children)
        n.children.append({ S(c), {} });
    return n;
}

} // namespace

TEST(BalanceFold, TreeLinesComeClassSubjectsThenSubclasses)
{
    const QHash<QString, Move> moves { { "1", { 50, 20 } }, { "2", { 10, 0 } } };
    QList<Line> lines;
    TreeLines(Tree("资产类", { "银行存款合计" }), QString(), 0, Chart(), moves, lines);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].id, S("类别/资产类"));
    EXPECT_EQ(lines[0].name, S("【资产类】"));
    EXPECT_DOUBLE_EQ(lines[0].bq, 40);
    EXPECT_DOUBLE_EQ(lines[0].lj, 807);
    EXPECT_DOUBLE_EQ(lines[0].qc, 100);
    EXPECT_EQ(lines[1].name, S("    现金"));
    EXPECT_DOUBLE_EQ(lines[1].bq, 30);
    EXPECT_EQ(lines[2].name, S("   『银行存款合计』"));
    EXPECT_DOUBLE_EQ(lines[2].lj, 300); // not the sibling 银行存款合计二
    EXPECT_EQ(lines[3].name, S("       银行一"));
    EXPECT_DOUBLE_EQ(lines[3].bq, 10);
}

TEST(BalanceFold, BalancedSheetFillsTheRightFromTheTop)
{
    // Left longer (4 lines: class, 现金, subclass, 银行一) than the right.
    QList<Row> rows;
    const QList<Subject> chart = Chart();
    BalancedLines(Tree("资产类", { "银行存款合计" }), QString(), 0, 1, chart, rows);
    BalancedLines(Tree("负债类"), QString(), 0, 3, chart, rows);
    BalancedLines(Tree("所有者权益类"), QString(), 0, 3, chart, rows);
    // 4 left lines; right: 负债类, 应付款, 所有者权益类, 实收资本, 利润 (5): one row more.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[4].name1, QString());
    EXPECT_EQ(rows[4].name2, S("    利润"));
    FinishBalanced(rows, 500);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_DOUBLE_EQ(rows[2].lj2.toDouble(), 500); // the equity class line: the sum of its lines
    EXPECT_DOUBLE_EQ(rows[3].lj2.toDouble(), 0);   // 实收资本: under 所有者权益类, not named so
    EXPECT_DOUBLE_EQ(rows[4].lj2.toDouble(), 500); // the profit line, recomputed
    EXPECT_EQ(rows[5].name1, S("资产合计："));
    EXPECT_DOUBLE_EQ(rows[5].lj1.toDouble(), 807);
    // This chart is 107 out of balance: the right total shows it, not the asset total.
    EXPECT_DOUBLE_EQ(rows[5].lj2.toDouble(), 200 + 500);

    // The owner drew 1000 of profit (利润 debit, cash credit): the 利润 line
    // keeps the drawing, and the equity lines still add to their class.
    QList<Subject> drawn = Chart();
    drawn[0].lj = 393;  // cash after the drawing: assets 700
    drawn[3].lj = 1000; // 实收资本
    drawn[4].lj = -1000;
    QList<Row> after;
    BalancedLines(Tree("资产类", { "银行存款合计" }), QString(), 0, 1, drawn, after);
    BalancedLines(Tree("负债类"), QString(), 0, 3, drawn, after);
    BalancedLines(Tree("所有者权益类"), QString(), 0, 3, drawn, after);
    FinishBalanced(after, 500);
    EXPECT_DOUBLE_EQ(after[4].lj2.toDouble(), -1000 + 500);
    EXPECT_DOUBLE_EQ(after[2].lj2.toDouble(), after[3].lj2.toDouble() + after[4].lj2.toDouble());
    EXPECT_DOUBLE_EQ(after[5].lj1.toDouble(), after[5].lj2.toDouble());

    // Right shorter: only 负债类 on the right.
    QList<Row> shorter;
    BalancedLines(Tree("资产类", { "银行存款合计" }), QString(), 0, 1, chart, shorter);
    BalancedLines(Tree("负债类"), QString(), 0, 3, chart, shorter);
    ASSERT_EQ(shorter.size(), 4);
    EXPECT_EQ(shorter[1].name2, S("    应付款"));
    EXPECT_TRUE(shorter[2].name2.isEmpty());
    EXPECT_TRUE(shorter[2].lj2.isNull());

    // The liabilities first: their lines go first, the assets below.
    QList<Row> swapped;
    BalancedLines(Tree("负债类"), QString(), 0, 3, chart, swapped);
    BalancedLines(Tree("资产类"), QString(), 0, 1, chart, swapped);
    ASSERT_EQ(swapped.size(), 4);
    EXPECT_TRUE(swapped[0].name1.isEmpty());
    EXPECT_EQ(swapped[2].name1, S("【资产类】"));

    // Equity within a hundred-thousandth of zero shows 0.
    QList<Row> near { { QVariant(), S("【资产类】"), S("【负债类】"), 100.000004, 100 }, { QVariant(), QString(), S("【所有者权益类】"), QVariant(), 0 } };
    FinishBalanced(near, 0);
    EXPECT_EQ(near[1].lj2.toDouble(), 0);
}

TEST(BalanceFold, StoreScope)
{
    EXPECT_EQ(ScopedStore(S("分店"), S("总店|分店")), S("分店"));
    EXPECT_EQ(ScopedStore(QString(), S("总店|分店")), S("总店"));
    EXPECT_EQ(ScopedStore(S("三店"), S("总店|分店")), S("总店"));
    EXPECT_EQ(ScopedStore(S("三店"), QString()), S("三店"));
    EXPECT_EQ(ScopedStore(QString(), S("分店|")), S("分店"));
}

namespace {
class BalanceReports : public ReportFixture {
protected:
    void Shot(TFquery& w, const char* name)
    {
        w.resize(1000, 700);
        QCoreApplication::processEvents();
        SaveShot(w.grab().toImage(), QString::fromUtf8(name));
    }
};
} // namespace

TEST_F(BalanceReports, OperatingResultsAndBalanceSheetsAgreeWithTheSubjects)
{
    Captured boxes;
    Sell(S("零售单"), { { 1, 2, 150 }, { 2, 3, 80 } });
    Sell(S("零售单"), { { 2, 1, 80 } }, QStringLiteral("2024-03-05"));

    TFquery results;
    results.ReportName = S("经营情况查询");
    results.show();
    results.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-03-01"));
    results.EditAfterLabel(S("终止日期"))->setText(QStringLiteral("2024-03-31"));
    results.SpeedButton1Click();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const StringMatrix& m = results.Grid();
    int profit = -1, income = -1, expense = -1;
    for (int r = 1; r < m.RowCount(); ++r) {
        const QString name = At(results, "科目名称", r);
        if (name == S("【利润】"))
            profit = r;
        if (name == S("【收入成果类】"))
            income = r;
        if (name == S("【费用成本类】"))
            expense = r;
    }
    ASSERT_GT(profit, 0);
    ASSERT_GT(income, 0);
    ASSERT_GT(expense, 0);
    EXPECT_EQ(m.Cell(0, profit), S("利润"));
    EXPECT_DOUBLE_EQ(At(results, "本期发生额", profit).toDouble(),
                     At(results, "本期发生额", income).toDouble() - At(results, "本期发生额", expense).toDouble());
    // Each class line holds the class statement's sums, cell by cell.
    for (int r = 1; r < m.RowCount() && r != profit; ++r) {
        const QString key = m.Cell(0, r);
        if (!key.startsWith(S("类别")))
            continue;
        const QString p = key.mid(2);
        const QVariant sums = One(QStringLiteral("select coalesce(sum(subchange.zjmoney),0)-coalesce(sum(subchange.jsmoney),0) from maincheck,subchange,subject "
                                                 "where maincheck.id=subchange.checkid and subchange.subjectid=subject.id and "
                                                 "(subject.class='%1' or subject.class like '%%1/%') and maincheck.rq>='2024-03-01' and maincheck.rq<='2024-03-31'")
                                      .arg(p));
        EXPECT_DOUBLE_EQ(At(results, "本期发生额", r).toDouble(), QString::number(sums.toDouble(), 'f', 2).toDouble()) << p.toStdString();
        const QVariant lj = One(QStringLiteral("select coalesce(sum(ljmoney),0) from subject where class='%1' or class like '%%1/%'").arg(p));
        EXPECT_DOUBLE_EQ(At(results, "累计发生额", r).toDouble(), QString::number(lj.toDouble(), 'f', 2).toDouble()) << p.toStdString();
    }
    Shot(results, "query-operating-results.png");

    // The shop's rent, paid in cash: a document of no store.
    const qint64 rent = Insert("subject", { { "number", QStringLiteral("5090") }, { "name", S("房租") }, { "class", S("/费用成本类") },
                                            { "qcmoney", 0 }, { "ljmoney", 0 }, { "bymoney", 0 } });
    const qint64 paid = Insert("maincheck", { { "djtype", S("现金费用单") }, { "rq", QStringLiteral("2024-03-20") }, { "ifcheck", QStringLiteral("false") },
                                              { "ifrollback", QStringLiteral("false") }, { "sfmoney", 700 }, { "subjectid", m_cash },
                                              { "runner", S("超级用户") }, { "number", QStringLiteral("R1") } });
    Insert("detailcheck", { { "checkid", paid }, { "subjectid", rent }, { "je", 700 } });
    for (const char* table : { "subject", "maincheck", "detailcheck" })
        Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
    ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { S("现金费用单"), QString::number(paid), QStringLiteral("审核"), QString() }), QStringLiteral("true"));

    // A user whose scope lists two stores gets the first and no cumulative
    // column; the shop's costs of no store are in a store's profit too.
    UseUser(S("两店员"), {}, S("分店|总店"));
    results.EditAfterLabel(S("分店仓库"))->setText(QString());
    results.SpeedButton1Click();
    EXPECT_EQ(results.OperatingStore, S("分店"));
    EXPECT_EQ(ColumnOf(results, S("累计发生额")), -1);
    EXPECT_EQ(At(results, "本期发生额", 1).toDouble(), 0) << "nothing sold from 分店";
    for (int r = 1; r < results.Grid().RowCount(); ++r)
        if (At(results, "科目名称", r) == S("【利润】"))
            EXPECT_DOUBLE_EQ(At(results, "本期发生额", r).toDouble(), -700) << "the rent counts against the store's result";
    results.close();
    m_main->OperatorName = S("超级用户");

    TFquery sheet;
    sheet.ReportName = S("资产负债表(平衡表)查询");
    sheet.show();
    sheet.SpeedButton1Click();
    const StringMatrix& s = sheet.Grid();
    int last = 0;
    for (int r = 1; r < s.RowCount(); ++r)
        if (!s.Cell(s.FixedCols - 1, r).isEmpty())
            last = r;
    ASSERT_GT(last, 1);
    EXPECT_EQ(s.Cell(ColumnOf(sheet, S("资产")), last), S("资产合计："));
    const int amountLeft = ColumnOf(sheet, S("资产")) + 1;
    EXPECT_EQ(s.Cell(amountLeft, last), s.Cell(s.ColCount() - 1, last)) << "the equity lines balance the assets";
    const double assets = One(QStringLiteral("select sum(ljmoney) from subject where class like '/资产类%'")).toDouble();
    EXPECT_DOUBLE_EQ(s.Cell(amountLeft, last).toDouble(), QString::number(assets, 'f', 2).toDouble());
    Shot(sheet, "query-balance-sheet.png");
    sheet.close();

    TFquery tree;
    tree.ReportName = S("资产负债表(树形表)查询");
    tree.show();
    tree.SpeedButton1Click();
    EXPECT_EQ(At(tree, "科目名称", 1), S("【资产类】"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}
