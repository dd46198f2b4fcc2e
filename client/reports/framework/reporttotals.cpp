/*
 * Fills a result grid's total panels after a query, and for some reports the grid's own total and
 * share cells too. Compute picks one branch by report name. It uses dedicated routines for the
 * sales rankings, the frame and lens matrices and the order statistics, inline code for several
 * other reports, and a table of Row entries that maps names to summed columns, labels and a width
 * rule. Sums come from Sum, which adds each cell's exact stored value where the grid kept one,
 * otherwise parses the text, and skips empty and masked cells. Totals are cut to cents only after
 * the adding. The returned Bars records which of the two panel bars was set.
 */
#include "reporttotals.h"

#include "reportnames.h"
#include "reportnumbers.h"

#include <stdexcept>

using namespace ReportNumbers;

namespace ReportTotals {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// A linear scan comparing each UTF-8 literal exactly against v.
bool In(const QString& v, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (v == QString::fromUtf8(n))
            return true;
    return false;
}

// Shown in place of a value the user may not see. Sum and Frame's grand total skip it, and Sales
// writes it into the margin-share cells.
const QString kMask = QStringLiteral("...");

// The rightmost column of that caption; -1 when none.
int Col(const StringMatrix& m, const QString& caption)
{
    // Every column is scanned and the last match kept, so of two columns with one caption the
    // right-hand one is used. A result of -1 lets callers test whether the column is present.
    int found = -1;
    for (int c = 0; c < m.ColCount(); ++c)
        if (m.Cell(c, 0) == caption)
            found = c;
    return found;
}

long double CellValue(const QString& text)
{
    long double v = 0;
    if (!ReadNumber(text, &v))
        throw std::runtime_error(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return v;
}

// A summed cell: the value it was written from where the grid keeps one
// (its text may be cut to cents), else its text.
long double Value(const StringMatrix& m, int col, int r)
{
    double exact = 0;
    // A value the grid stored with the cell takes precedence over its shown text, so a cell
    // displayed cut to cents still adds its full amount.
    if (m.Exact(col, r, &exact))
        return exact;
    return CellValue(m.Cell(col, r));
}

// The column's cells added as they were answered, not as cut for the eye.
long double Sum(const StringMatrix& m, int col)
{
    long double sum = 0;
    // A missing column (col -1) sums to 0, so a panel for an absent caption shows 0 rather than
    // failing.
    if (col < 0)
        return 0;
    for (int r = 1; r < m.RowCount(); ++r) {
        const QString t = m.Cell(col, r);
        // Row 0 holds the captions and is skipped. Empty and masked cells add nothing, and any
        // other text that does not read as a number throws through Value.
        if (t.isEmpty() || t == kMask)
            continue;
        sum += Value(m, col, r);
    }
    return sum;
}

long double SumOf(const StringMatrix& m, const char* caption) { return Sum(m, Col(m, S(caption))); }

QString N(long double v) { return Shortest(v); }
// A total as the panels show it: cut to cents once, after the adding.
QString T(long double v) { return Shortest(CutCents(v)); }

// A number of the lens matrices: anything that does not read adds nothing.
long double Soft(const QString& text)
{
    long double v = 0;
    // Unlike CellValue this never throws: "x" or "" counts as 0.
    return ReadNumber(text, &v) ? v : 0;
}

struct Spec {
    const char* caption;
    const char* label;
    // When set, this text replaces the whole panel if the user lacks the cost right.
    const char* masked; // nullptr: never masked
};

// Panels of one width: each column summed, its label and sum.
QList<Panel> Panels(const StringMatrix& m, const QList<Spec>& specs, int width, bool canSeeCost)
{
    // All the sums are taken before the panels are built. A masked spec still has its column
    // summed but shows only its masked text when canSeeCost is false.
    QList<long double> sums;
    for (const Spec& s : specs)
        sums.append(SumOf(m, s.caption));
    QList<Panel> panels;
    for (int i = 0; i < specs.size(); ++i) {
        const Spec& s = specs[i];
        if (s.masked && !canSeeCost)
            panels.append({ S(s.masked), width });
        else
            panels.append({ S(s.label) + T(sums[i]), width });
    }
    return panels;
}

bool RowNumbered(const StringMatrix& m, int r)
{
    // The row-number column is the last fixed column when the grid has fixed columns, and
    // otherwise the column captioned 行号. Rows with an empty number there are left alone.
    const int rn = m.FixedCols > 0 ? m.FixedCols - 1 : Col(m, QStringLiteral("行号"));
    return rn >= 0 && !m.Cell(rn, r).isEmpty();
}

QString Share(long double part, long double whole)
{
    // The part as a percentage of the whole, cut to cents: 25 of 300 is 8.3333…, which gives
    // "8.33%". Callers check that whole is non-zero first.
    return N(CutCents(part / whole * 100)) + QLatin1Char('%');
}

void Lens(StringMatrix& m, const QString& report, int w, Bars* bars)
{
    // Columns 1–25 and rows 1–121 form the body, and column 26 and row 122 take the totals. A grid
    // lacking those cells is left untouched and bars is not set.
    const int last = 26, lastRow = 122;
    if (m.ColCount() <= last || m.RowCount() <= lastRow)
        return;
    long double body = 0;
    // Each body row's sum is written into column 26, and body accumulates those sums for the
    // quantity panel.
    for (int r = 1; r <= 121; ++r) {
        long double s = 0;
        for (int c = 1; c <= 25; ++c)
            s += Soft(m.Cell(c, r));
        body += s;
        m.SetCell(last, r, N(s));
    }
    long double grand = 0;
    // Each column's sum goes into row 122.
    for (int c = 1; c <= 25; ++c) {
        long double s = 0;
        for (int r = 1; r <= 121; ++r)
            s += Soft(m.Cell(c, r));
        m.SetCell(c, lastRow, N(s));
    }
    // The grand total re-reads the row-122 cells just written, so it matches the column totals as
    // displayed.
    for (int c = 1; c <= 25; ++c)
        grand += Soft(m.Cell(c, lastRow));
    // The lenses listed below the matrix (no cell of their own) count in
    // the totals all the same.
    for (int r = lastRow + 2; r < m.RowCount(); ++r) {
        // Reading starts two rows after the totals row, so row 123 is never read. Each row adds
        // its first cell up to the first backslash, into both grand and body.
        const long double s = Soft(m.Cell(1, r).section(QLatin1Char('\\'), 0, 0));
        grand += s;
        body += s;
    }
    m.SetCell(last, lastRow, N(grand));
    bars->touches1 = true;
    if (In(report, { "镜片销售订单统计", "镜片进货订单统计" })) {
        // Order-matrix cells hold "ordered\open", and only cells that split into exactly two parts
        // count. The totals row is skipped, and below it only column 1 is read.
        long double ordered = 0, open = 0;
        for (int r = 1; r < m.RowCount(); ++r)
            for (int c = 1; c <= 25; ++c) {
                if (r == lastRow || (r > lastRow && c > 1))
                    continue;
                const QString t = m.Cell(c, r);
                if (t.isEmpty())
                    continue;
                const QStringList parts = t.split(QLatin1Char('\\'));
                if (parts.size() != 2)
                    continue;
                ordered += Soft(parts[0]);
                open += Soft(parts[1]);
            }
        const bool sales = report == S("镜片销售订单统计");
        bars->bar1 = { { S("     合计订货数量：") + N(ordered), w / 2 },
                       { (sales ? S("     合计未给货数量：") : S("     合计未到货数量：")) + N(open), w / 2 } };
        return;
    }
    QString label = S("     合计进货数量：");
    if (In(report, { "镜片库存查询", "隐形眼镜库存查询" }))
        label = S("     合计库存数量：");
    else if (In(report, { "镜片销售查询", "隐形眼镜销售查询" }))
        label = S("     合计销售数量：");
    // Width -1 is the same width the table's kind-0 rows pass for a single panel.
    bars->bar1 = { { label + N(body), -1 } };
}

void Frame(StringMatrix& m, Bars* bars)
{
    const int cols = m.ColCount(), rows = m.RowCount();
    // The last column and last row take the totals, so a grid smaller than 2×2 is left as it is.
    if (cols < 2 || rows < 2)
        return;
    long double grand = 0;
    // Every non-empty, non-masked cell from row 1 and column 1 on is added, and a cell that does
    // not read as a number throws.
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c) {
            const QString t = m.Cell(c, r);
            if (!t.isEmpty() && t != kMask)
                grand += CellValue(t);
        }
    bars->touches1 = true;
    bars->bar1 = { { S("     合计数量：") + N(grand), -1 } };
    m.SetCell(cols - 1, rows - 1, N(grand));
    for (int r = 1; r <= rows - 2; ++r) {
        long double s = 0;
        for (int c = 1; c <= cols - 2; ++c)
            if (!m.Cell(c, r).isEmpty())
                s += CellValue(m.Cell(c, r));
        // Row sums cover columns 1 to cols-2 only. A zero sum leaves the cell empty instead of
        // writing "0"; the column loop below does the same.
        m.SetCell(cols - 1, r, s == 0 ? QString() : N(s));
    }
    for (int c = 1; c <= cols - 2; ++c) {
        long double s = 0;
        for (int r = 1; r <= rows - 2; ++r)
            if (!m.Cell(c, r).isEmpty())
                s += CellValue(m.Cell(c, r));
        m.SetCell(c, rows - 1, s == 0 ? QString() : N(s));
    }
}

void Sales(StringMatrix& m, bool canSeeCost, int w, Bars* bars)
{
    const int qty = Col(m, S("销售数量")), amount = Col(m, S("销售金额")), tax = Col(m, S("税额")),
              net = Col(m, S("不含税金额")), margin = Col(m, S("销售毛利"));
    const long double sq = Sum(m, qty), sa = Sum(m, amount), st = Sum(m, tax), sn = Sum(m, net), sm = Sum(m, margin);
    // p counts the panels shown: two fixed ones plus one for each column present. With tax and
    // margin but no net column, p is 4, and a width of 800 gives panels of 180, 200, 190 and 200.
    const int p = 2 + (tax >= 0) + (net >= 0) + (margin >= 0);
    bars->touches1 = true;
    bars->bar1 = { { S(" 合计数量：") + T(sq), w / p - 20 }, { S(" 合计金额：") + T(sa), w / p } };
    if (tax >= 0)
        bars->bar1.append({ S(" 总税额：") + T(st), w / p - 10 });
    if (net >= 0)
        bars->bar1.append({ S(" 总不含税金额：") + T(sn), w / p + 30 });
    if (margin >= 0)
        bars->bar1.append({ canSeeCost ? S(" 合计毛利：") + T(sm) : S("     合计毛利：..."), w / p });
    const int share = Col(m, S("销售比重")), marginShare = Col(m, S("毛利比重"));
    // Only numbered rows get shares, and a zero total skips the division. Without the cost right
    // every margin-share cell shows the mask, whatever its margin cell holds.
    for (int r = 1; r < m.RowCount(); ++r) {
        if (!RowNumbered(m, r))
            continue;
        if (share >= 0 && sa != 0 && amount >= 0 && !m.Cell(amount, r).isEmpty())
            m.SetCell(share, r, Share(Value(m, amount, r), sa));
        if (!canSeeCost) {
            if (marginShare >= 0)
                m.SetCell(marginShare, r, kMask);
        } else if (marginShare >= 0 && sm != 0 && margin >= 0 && !m.Cell(margin, r).isEmpty() && m.Cell(margin, r) != kMask) {
            m.SetCell(marginShare, r, Share(Value(m, margin, r), sm));
        }
    }
}

void Outstanding(StringMatrix& m, const char* target, const char* delivered)
{
    // For each numbered row the target column becomes ordered minus delivered. A missing column or
    // an empty cell counts as 0, so ordered 10 with delivered empty gives 10.
    const int t = Col(m, S(target)), o = Col(m, S("订货数量")), d = Col(m, S(delivered));
    if (t < 0)
        return;
    for (int r = 1; r < m.RowCount(); ++r) {
        if (!RowNumbered(m, r))
            continue;
        const QString ot = o >= 0 ? m.Cell(o, r) : QString(), dt = d >= 0 ? m.Cell(d, r) : QString();
        const long double ov = ot.isEmpty() ? 0 : Value(m, o, r), dv = dt.isEmpty() ? 0 : Value(m, d, r);
        m.SetCell(t, r, N(ov - dv));
    }
}

int CountIds(const StringMatrix& m)
{
    // Counts rows from 1 whose column-0 key is non-empty, that is, rows that carry a record id.
    int n = 0;
    for (int r = 1; r < m.RowCount(); ++r)
        if (!m.Cell(0, r).isEmpty())
            ++n;
    return n;
}

} // namespace

Bars Compute(StringMatrix& m, const QString& report, bool canSeeCost, int w1, int w2)
{
    Bars bars;
    // w2 is read only for the second bar of 进销存变动表; every other width comes from W.
    const int W = w1;
    // Sets the first bar from a spec list at one width and marks it as touched.
    auto one = [&](const QList<Spec>& specs, int width) {
        bars.bar1 = Panels(m, specs, width, canSeeCost);
        bars.touches1 = true;
    };
    // Branches are tested in order and the first name that matches decides; a report matching
    // none, here or in the table below, gets Bars as default-constructed.
    if (In(report, { "商品销售查询", "客户销售查询", "职员销售查询", "仓库销售查询", "验光师销售查询", "配镜师销售查询", "加工师销售查询",
                     "检验员销售查询", "供货商销售查询" })) {
        Sales(m, canSeeCost, W, &bars);
    } else if (report == ReportNames::kFrameMatrix) {
        Frame(m, &bars);
    } else if (ReportNames::IsLensMatrix(report)) {
        Lens(m, report, W, &bars);
    } else if (report == S("进货订单统计")) {
        Outstanding(m, "未到货数量", "到货数量");
    } else if (report == S("销售订单统计")) {
        Outstanding(m, "未给货数量", "给货数量");
    } else if (report == S("消息记录查询")) {
        bars.touches1 = true;
        bars.bar1 = { { S("     消息总数：") + N(CountIds(m)), -1 } };
    } else if (report == S("客户备注记录查询")) {
        bars.touches1 = true;
        bars.bar1 = { { S("     备注记录总数：") + N(CountIds(m)), -1 } };
    } else if (report == S("短信收发记录查询")) {
        const int c = Col(m, S("收发方式"));
        const char* ways[] = { "手动发送", "手动接收", "自动发送", "自动接收" };
        const char* labels[] = { "     手动发送条数：", "     手动接收条数：", "     自动发送条数：", "     自动接收条数：" };
        int counts[4] = { 0, 0, 0, 0 };
        // With the column missing, the c >= 0 test ends the loop at once and all counts stay 0.
        // Each cell matches one way at most.
        for (int r = 1; c >= 0 && r < m.RowCount(); ++r)
            for (int i = 0; i < 4; ++i)
                if (m.Cell(c, r) == S(ways[i]))
                    ++counts[i];
        bars.touches1 = true;
        // Five panels at W/5 each: the total of the four counts, then one panel per way.
        bars.bar1 = { { S("     合计收发条数：") + N(counts[0] + counts[1] + counts[2] + counts[3]), W / 5 } };
        for (int i = 0; i < 4; ++i)
            bars.bar1.append({ S(labels[i]) + N(counts[i]), W / 5 });
    } else if (In(report, { "应收对帐", "应付对帐" })) {
        const bool rec = report == S("应收对帐");
        // Each pair is a panel label and the column it sums. After a fixed 40-wide 合计 head, each
        // panel gets (W−45)/n; with W 845 and six columns that is 133.
        const QList<QPair<const char*, const char*>> cols = rec
            ? QList<QPair<const char*, const char*>> { { "本期零售：", "本期零售" }, { "本期批发：", "本期批发" }, { "本期退货：", "本期退货" },
                                                        { "本期回款：", "本期回款" }, { "本期付款：", "本期付款" }, { "本期应收：", "本期应收余额" } }
            : QList<QPair<const char*, const char*>> { { "本期进货：", "本期进货" }, { "本期退货：", "本期退货" }, { "本期付款：", "本期付款" },
                                                        { "本期收款：", "本期收款" }, { "本期应付：", "本期应付余额" } };
        QList<long double> sums;
        for (const auto& c : cols)
            sums.append(SumOf(m, c.second));
        const int n = int(cols.size());
        bars.touches1 = true;
        bars.bar1 = { { S(" 合计"), 40 } };
        for (int i = 0; i < n; ++i)
            bars.bar1.append({ S(cols[i].first) + T(sums[i]), (W - 45) / n });
    } else if (In(report, { "职员销售统计", "客户销售统计" })) {
        const int other = Col(m, S("其它收入")), fee = Col(m, S("费用合计")), profit = Col(m, S("本期创利"));
        const long double s1 = SumOf(m, "销售收入"), s2 = SumOf(m, "销售毛利"), s3 = Sum(m, other), s4 = Sum(m, fee), s5 = Sum(m, profit);
        // n counts the panels after the head: two always shown, plus one per optional column
        // present.
        const int n = 2 + (other >= 0) + (fee >= 0) + (profit >= 0);
        const int pw = (W - 45) / n;
        bars.touches1 = true;
        bars.bar1 = { { S(" 合计"), 40 }, { S(" 销售收入：") + T(s1), pw }, { canSeeCost ? S(" 销售毛利：") + T(s2) : S(" 销售毛利：..."), pw } };
        if (other >= 0)
            bars.bar1.append({ S(" 其它收入：") + T(s3), pw });
        if (fee >= 0)
            bars.bar1.append({ S(" 费用：") + T(s4), pw });
        if (profit >= 0)
            bars.bar1.append({ canSeeCost ? S(" 本期创利：") + T(s5) : S(" 本期创利：..."), pw });
    } else if (report == S("品牌销售查询")) {
        const int cost = Col(m, S("销售成本")), margin = Col(m, S("销售毛利"));
        const long double sq = SumOf(m, "销售数量"), sa = SumOf(m, "销售金额"), sc = Sum(m, cost), sm = Sum(m, margin);
        const int p = 2 + (cost >= 0) + (margin >= 0);
        bars.touches1 = true;
        bars.bar1 = { { S(" 合计数量：") + T(sq), W / p - 20 }, { S(" 合计金额：") + T(sa), W / p } };
        if (cost >= 0)
            bars.bar1.append({ canSeeCost ? S(" 合计成本：") + T(sc) : S(" 合计成本：..."), W / p - 10 });
        if (margin >= 0)
            bars.bar1.append({ canSeeCost ? S(" 合计毛利：") + T(sm) : S(" 合计毛利：..."), W / p });
    } else if (In(report, { "进销存变动表", "品牌进销存变动表" })) {
        one({ { "上期库存余量", " 上期库存余量合计：", nullptr }, { "本期合计入库数量", " 本期入库数量合计：", nullptr },
              { "本期合计出库数量", " 本期出库数量合计：", nullptr }, { "本期余量", " 本期库存余量合计：", nullptr } }, W / 4);
        // Only this report has the amount bar; it uses w2/4 and is flagged in touches2.
        if (report == S("进销存变动表")) {
            bars.bar2 = Panels(m, { { "上期库存余额", " 上期库存余额合计：", nullptr }, { "本期合计入库金额", " 本期入库金额合计：", nullptr },
                                    { "本期合计出库金额", " 本期出库金额合计：", nullptr }, { "本期余额", " 本期库存余额合计：", nullptr } },
                               w2 / 4, canSeeCost);
            bars.touches2 = true;
        }
    } else if (In(report, { "销售流水帐查询", "进货流水帐查询" })) {
        const bool sales = report == S("销售流水帐查询");
        int fourth = Col(m, S("应收金额"));
        if (fourth < 0)
            fourth = Col(m, S("应付金额"));
        // The fourth column is 应收金额, or 应付金额 when that is absent. A missing column shows its label
        // with no number.
        const int cols[4] = { Col(m, S("金额")), Col(m, S("成交金额")), Col(m, S("收付金额")), fourth };
        const QString labels[4] = { S("     金额合计："), S("     成交金额合计："), sales ? S("     实收金额合计：") : S("     实付金额合计："),
                                    sales ? S("     应收金额合计：") : S("     应付金额合计：") };
        long double sums[4];
        for (int i = 0; i < 4; ++i)
            sums[i] = Sum(m, cols[i]);
        bars.touches1 = true;
        for (int i = 0; i < 4; ++i)
            bars.bar1.append({ cols[i] >= 0 ? labels[i] + T(sums[i]) : labels[i], W / 4 });
    } else if (In(report, { "库存查询", "品牌库存查询" })) {
        const long double q = SumOf(m, "库存数量"), a = SumOf(m, "库存金额");
        bars.touches1 = true;
        // Without the cost right the amount panel shows only its masked text, though its sum was
        // already taken.
        bars.bar1 = { { S("     合计数量：") + T(q), W / 2 }, { canSeeCost ? S("     合计金额：") + T(a) : S("     合计金额：..."), W / 2 } };
    } else {
        struct Row {
            QList<const char*> reports;
            QList<Spec> specs;
            // kind 0 passes width -1, kind 1 W/2, and kind 2 W divided by the number of specs.
            int kind; // 0 default width, 1 W/2, 2 W/N
        };
        static const QList<Row> rows {
            { { "职员验光次数查询" }, { { "验光次数", "     验光次数合计：", nullptr } }, 0 },
            { { "职员制镜数量查询" }, { { "制镜数量", "     制镜数量合计：", nullptr } }, 0 },
            { { "商品库存分布查询" }, { { "库存总量", "     总库存量：", nullptr } }, 0 },
            { { "现金银行回款统计" }, { { "收款金额", "     合计收款金额：", nullptr } }, 0 },
            { { "职员回款统计" }, { { "回款总数", "     职员回款合计：", nullptr } }, 0 },
            { { "客户回款统计" }, { { "回款总数", "     客商回款合计：", nullptr } }, 0 },
            { { "供货商收款统计" }, { { "收款总数", "     供货商收款合计：", nullptr } }, 0 },
            { { "积分变化查询" }, { { "积分变化", "     积分变化合计：", nullptr } }, 1 },
            { { "客户职业统计", "客户来店原因统计" }, { { "人数", "     人数合计：", nullptr } }, 1 },
            { { "配镜记录查询" }, { { "消费金额", "     合计消费金额：", nullptr } }, 1 },
            { { "消费群查询" }, { { "消费金额", "    消费金额合计：", nullptr }, { "积分", "    积分合计：", nullptr } }, 1 },
            // Top-ups and spends apart from the moves given back: a spend put
            // back on the card is no top-up, a top-up taken off it no spend.
            { { "储值卡充值消费记录查询" }, { { "充值金额", "     充值金额合计：", nullptr }, { "消费金额", "     消费金额合计：", nullptr },
                                              { "退回消费", "     退回消费合计：", nullptr }, { "扣回充值", "     扣回充值合计：", nullptr } }, 2 },
            { { "职员提成查询" }, { { "销售金额", "     销售金额合计：", nullptr }, { "提成", "     提成合计：", nullptr } }, 1 },
            { { "进货查询" }, { { "进货数量", "     合计数量：", nullptr }, { "进货金额", "     合计金额：", "     合计金额：..." } }, 1 },
            { { "商品调价查询" }, { { "调价数量", "     合计调价数量：", nullptr }, { "调价金额", "     合计调价金额：", nullptr } }, 1 },
            { { "同价调拨查询" }, { { "调拨数量", "     调拨数量合计：", nullptr }, { "调拨金额", "     调拨金额合计：", "     调拨金额合计：..." } }, 1 },
            { { "报损查询" }, { { "报损数量", "     合计数量：", nullptr }, { "报损金额", "     合计金额：", nullptr } }, 1 },
            { { "报溢查询" }, { { "报溢数量", "     合计数量：", nullptr }, { "报溢金额", "     合计金额：", nullptr } }, 1 },
            { { "赠送查询" }, { { "赠送数量", "     合计数量：", nullptr }, { "赠送金额", "     合计金额：", nullptr } }, 1 },
            { { "获赠查询" }, { { "获赠数量", "     合计数量：", nullptr }, { "获赠金额", "     合计金额：", nullptr } }, 1 },
            { { "借进查询", "借进商品查询" }, { { "借进数量", "     合计借进数量：", nullptr }, { "借进金额", "     合计借进金额：", nullptr } }, 1 },
            { { "借进还出查询" }, { { "还出数量", "     合计还出数量：", nullptr }, { "还出金额", "     合计还出金额：", nullptr } }, 1 },
            { { "借进转进货查询" }, { { "进货数量", "     合计进货数量：", nullptr }, { "进货金额", "     合计进货金额：", nullptr } }, 1 },
            { { "借出查询", "借出商品查询" }, { { "借出数量", "     合计借出数量：", nullptr }, { "借出金额", "     合计借出金额：", nullptr } }, 1 },
            { { "借出还回查询" }, { { "还回数量", "     合计还回数量：", nullptr }, { "还回金额", "     合计还回金额：", nullptr } }, 1 },
            { { "借转销售查询", "借转商品销售查询" }, { { "销售数量", "     合计销售数量：", nullptr }, { "销售金额", "     合计销售金额：", nullptr } }, 1 },
            { { "现金银行查询", "费用支出查询", "其它收入查询", "固定资产查询" }, { { "本月发生额", "     本月发生额合计：", nullptr }, { "累计余额", "     累计余额合计：", nullptr } }, 1 },
            { { "应收应付查询" }, { { "应收款", "     合计应收余额：", nullptr }, { "应付款", "     合计应付余额：", nullptr } }, 1 },
            { { "职员应收应付款统计" }, { { "应收款", "     合计应收款：", nullptr }, { "应付款", "     合计应付款：", nullptr } }, 1 },
            { { "销售日报查询", "销售月报查询" }, { { "销售数量", " 合计销售量：", nullptr }, { "销售金额", " 合计销售额：", nullptr }, { "销售毛利", " 合计毛利：", "     合计毛利：..." } }, 2 },
            { { "应收单据查询" }, { { "成交金额", "     成交金额合计：", nullptr }, { "收款金额", "     收款金额合计：", nullptr }, { "应收金额", "     应收金额合计：", nullptr } }, 2 },
            { { "应付单据查询" }, { { "成交金额", "     成交金额合计：", nullptr }, { "付款金额", "     付款金额合计：", nullptr }, { "应付金额", "     应付金额合计：", nullptr } }, 2 },
            { { "客户介绍人数查询" }, { { "介绍人数合计", "     介绍人数总计：", nullptr }, { "成交金额合计", "     成交金额总计：", nullptr }, { "实收金额合计", "     实收金额总计：", nullptr } }, 2 },
            { { "职员工资查询", "部门工资查询" }, { { "应发工资", "     应发合计：", nullptr }, { "应扣工资", "     应扣合计：", nullptr }, { "实发工资", "     实发合计：", nullptr } }, 2 },
            { { "库存盘点" }, { { "库存数量", "     库存数量合计：", nullptr }, { "盘点数量", "     盘点数量合计：", nullptr }, { "实际数量", "     实际数量合计：", nullptr } }, 2 },
            { { "调拨流水帐查询" }, { { "数量", "     合计调拨数量：", nullptr }, { "金额", "     合计调拨金额：", nullptr }, { "出库金额", "     合计出库金额：", "     合计出库金额：..." } }, 2 },
            { { "拆装/生产查询" }, { { "入库数量", "     合计入库量：", nullptr }, { "入库金额", "     合计入库额：", "     合计入库额：..." }, { "出库数量", "     合计出库量：", nullptr }, { "出库金额", "     合计出库额：", "     合计出库额：..." } }, 2 },
            { { "变价调拨查询" }, { { "调拨数量", " 调拨数量合计：", nullptr }, { "出库金额", " 出库金额合计：", " 出库金额合计：..." }, { "调拨金额", " 调拨金额合计：", nullptr }, { "调拨毛利", " 调拨毛利合计：", " 调拨毛利合计：..." } }, 2 },
            { { "销售成本查询" }, { { "销售金额", " 销售金额合计：", nullptr }, { "成交金额", " 成交金额合计：", nullptr }, { "实收金额", " 实收金额合计：", nullptr }, { "销售成本", " 成本合计：", " 成本合计：..." }, { "销售毛利", " 毛利合计：", " 毛利合计：..." } }, 2 },
        };
        // Rows are searched in order and the first one naming the report wins, even where a later
        // row names it too.
        for (const Row& row : rows) {
            bool named = false;
            for (const char* r : row.reports)
                named = named || report == QString::fromUtf8(r);
            if (!named)
                continue;
            const int n = int(row.specs.size());
            // For kind 2, four specs on a W of 800 give 200 each; kind 1 gives W/2 whatever the
            // spec count.
            one(row.specs, row.kind == 0 ? -1 : row.kind == 1 ? W / 2 : W / n);
            break;
        }
    }
    return bars;
}

} // namespace ReportTotals
