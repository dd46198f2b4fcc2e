// The page model of a print layout: where the builder puts columns, cells,
// items, titles and bands, case by case. Lengths in mm; a few tenths of a
// millimetre of tolerance only where the width of a text enters.
#include "printfixture.h"
#include "printing/reportlayout.h"

using namespace PrintLayout;
using namespace Report;

namespace {

// Checks where the layout builder places each column, cell, item, title and band on the page.
// Input builds a ReportLayoutInput whose first two rows are an A4 paper and margins of 10, 3, 10,
// 10, with one default font and a fixed business date and time. Build passes it to
// LayoutPrintReport and keeps the report, the success flag and any refusal message and caption
// together in a Built. Built's helpers pick out a band's elements by kind or a label by its text.
// The last test also fills the report with lines and prepares it to check how pages break.
const double kExact = 1e-6;
const double kText = 0.3;

// Rows go after the paper and margin rows, so rows[0] is always the paper and rows[1] the margins;
// tests swap those two by index.
ReportLayoutInput Input(QList<PrintsetRow> rows)
{
    ReportLayoutInput in;
    in.rows = { PaperRow(QStringLiteral("A4")), MarginRow(10, 3, 10, 10) };
    in.rows << rows;
    const QFont font = LayoutFont(kDefaultFace, kDefaultSize);
    in.titleFont = in.subtitleFont = in.tableFont = in.footerFont = in.otherFont = font;
    in.businessDate = QStringLiteral("2012-08-28");
    in.time = QStringLiteral("10:30");
    return in;
}

// The report is created up front so the builder has a target even when it refuses the layout.
struct Built {
    std::unique_ptr<TfmyReport> report = std::make_unique<TfmyReport>();
    bool ok = false;
    QString message, caption;
    const Band& band(BandKind k) const { return report->band(k); }
    // Returns copies in band order, so index i matches the i-th element of that kind the builder
    // added.
    QList<Element> of(BandKind k, ElementKind kind) const
    {
        QList<Element> out;
        for (const Element& e : band(k).elements)
            if (e.kind == kind)
                out << e;
        return out;
    }
    // The pointer is into the report's band, so it stays valid only while this Built and its
    // report live; it is null when no label has that exact text.
    const Element* label(BandKind k, const QString& text) const
    {
        for (const Element& e : band(k).elements)
            if (e.kind == ElementKind::Label && e.text == text)
                return &e;
        return nullptr;
    }
};

Built Build(const ReportLayoutInput& in)
{
    Built b;
    b.ok = LayoutPrintReport(*b.report, in, &b.message, &b.caption);
    return b;
}

class PrintGeometry : public ClientFixture { };

TEST_F(PrintGeometry, ColumnCellsShareTheirBordersAndTheLastReachesTheTablesRightEdge)
{
    // Each case gives the expected left edges of the cells and where the last cell ends.
    struct Case {
        const char* name;
        QList<int> widths;
        int tableLeft; // "表格左间距"
        bool frames;
        QList<double> lefts;
        double right;  // where the last cell ends
    };
    // A4 is 210 wide, so the band is 190 after margins of 10 and 10. Centred, 30+40+50 = 120
    // leaves (190-120)/2 = 35 on the left. Each later cell starts 0.3 before the previous one ends
    // (35+30-0.3 = 64.7, 64.7+40-0.3 = 104.4), yet the last still ends at 35+120 = 155.
    const Case cases[] = {
        { "centred", { 30, 40, 50 }, 0, true, { 35, 64.7, 104.4 }, 155 },
        { "table left 20", { 30, 40, 50 }, 20, true, { 20, 49.7, 89.4 }, 140 },
        { "no frames", { 30, 40, 50 }, 0, false, { 35, 64.7, 104.4 }, 0 },
        { "one column", { 100 }, 0, true, { 45 }, 145 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PrintsetRow> rows;
        for (int i = 0; i < c.widths.size(); ++i)
            rows << Column(QStringLiteral("列%1").arg(i + 1), QStringLiteral("AB%1").arg(i + 1), c.widths[i], i + 1);
        ReportLayoutInput in = Input(rows);
        // Spin 10 is the table's left spacing, which replaces centring: 20, then 49.7 and 89.4,
        // ending at 140.
        in.spin[10] = c.tableLeft;
        // Check 2 turns the frames off, so the value texts stay but no cell rectangles or closing
        // rule are built.
        in.check[2] = !c.frames;
        const Built b = Build(in);
        ASSERT_TRUE(b.ok) << b.message.toStdString();
        EXPECT_NEAR(b.report->BandWidth(), 190, kExact);
        const QList<Element> values = b.of(Detail, ElementKind::DataText);
        ASSERT_EQ(values.size(), c.widths.size());
        const QList<Element> cells = b.of(Detail, ElementKind::Rect);
        const QList<Element> heads = b.of(ColumnHeader, ElementKind::Rect);
        for (int i = 0; i < c.widths.size(); ++i) {
            // A value's text sits 1.8 inside its cell and is 3 narrower than its column.
            EXPECT_NEAR(values[i].left, c.lefts[i] + 1.8, kExact);
            EXPECT_NEAR(values[i].width, c.widths[i] - 3, kExact);
            EXPECT_EQ(values[i].field, QStringLiteral("AB%1").arg(i + 1));
            if (c.frames) {
                EXPECT_NEAR(cells[i].left, c.lefts[i], kExact);
                EXPECT_NEAR(heads[i].left, c.lefts[i], kExact);
                // The cell height is the line height 6.6 plus the 0.3 overlap with the next row.
                EXPECT_NEAR(cells[i].height, 6.6 + 0.3, kExact);
            }
        }
        if (c.frames) {
            EXPECT_NEAR(cells.last().right(), c.right, kExact);
            EXPECT_NEAR(heads.last().right(), c.right, kExact);
        } else {
            EXPECT_TRUE(cells.isEmpty());
            EXPECT_TRUE(heads.isEmpty());
        }
        // The rule that closes the table spans the table, from its left edge.
        const QList<Element> rules = b.of(Summary, ElementKind::Rule);
        ASSERT_EQ(rules.size(), c.frames ? 1 : 0);
        if (c.frames) {
            EXPECT_NEAR(rules[0].left, c.lefts[0], kExact);
            EXPECT_NEAR(rules[0].right(), c.right, kExact);
        }
    }
}

TEST_F(PrintGeometry, ATableWiderThanThePaperIsRefusedUnlessThePrintersPaperWidensThePage)
{
    const QList<PrintsetRow> columns = { Column(QStringLiteral("行号"), QStringLiteral("AB1"), 100, 1),
                                         Column(QStringLiteral("名称"), QStringLiteral("AB2"), 115, 2) };
    ReportLayoutInput in = Input(columns);
    Built b = Build(in);
    // 100+115 = 215 is wider than the 190 between the margins, so the build fails with the widths
    // in the message.
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.message, QStringLiteral("表格的宽度已经超过打印纸的可打印宽度，请调整后再打印。【表格宽度：215毫米】【打印纸可打印宽度：190毫米】"));
    EXPECT_EQ(b.caption, QStringLiteral("确认"));

    in.rows[0] = PaperRow(kPrinterPaper);
    b = Build(in);
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.report->PrinterPaper);
    // The printer's paper widens the page to fit the table: 10 + 5 + 215 + 5 + 10 = 245, with the
    // first cell 5 into the band.
    EXPECT_NEAR(b.report->PageWidth(), 245, kExact);
    EXPECT_NEAR(b.of(Detail, ElementKind::Rect).first().left, 5, kExact);
    // The printer's paper is always portrait.
    in.rows[0] = PaperRow(kPrinterPaper, 297, 210, QStringLiteral("横向"));
    EXPECT_FALSE(Build(in).report->Landscape);
}

TEST_F(PrintGeometry, PaperSizesAreTheLayoutsOwnAndMarginsThePageCannotTakeAreRefused)
{
    struct Case {
        QString size;
        QString way;
        double width, length;
    };
    // The named sizes ignore the stored sides of 150 by 100; only the custom paper takes them,
    // giving 100 wide and 150 long in portrait, and A5 turned gives 210 by 148.
    const Case cases[] = { { QStringLiteral("A3"), QStringLiteral("纵向"), 297, 420 },
                           { QStringLiteral("A5"), QStringLiteral("横向"), 210, 148 },
                           { QStringLiteral("B4"), QStringLiteral("纵向"), 250, 354 },
                           { QStringLiteral("B5"), QStringLiteral("纵向"), 182, 257 },
                           { QStringLiteral("A4Small"), QStringLiteral("纵向"), 210, 297 },
                           { kCustomPaper, QStringLiteral("纵向"), 100, 150 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.toStdString());
        ReportLayoutInput in = Input({});
        in.rows[0] = PaperRow(c.size, 150, 100, c.way);
        const Built b = Build(in);
        ASSERT_TRUE(b.ok);
        EXPECT_NEAR(b.report->PageWidth(), c.width, 0.01);
        EXPECT_NEAR(b.report->PageLength(), c.length, 0.01);
    }
    ReportLayoutInput in = Input({});
    // Margins of 110 and 100 on a 210 wide sheet leave no width to print, so the build is refused.
    in.rows[1] = MarginRow(110, 3, 100, 10);
    const Built b = Build(in);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.message, QStringLiteral("页边距设置不正确，请重新设置。"));
    EXPECT_EQ(b.caption, QStringLiteral("提示"));
}

TEST_F(PrintGeometry, ARowWithoutAPaperOrMarginsTakesThePrintersPaperAndMarginsOfTen)
{
    const QSizeF size = DefaultPrinterPaper().size(QPageSize::Millimeter);
    // The default paper is reduced to its short and long sides so that the orientation of each
    // case decides which is the width.
    const double shortSide = qMin(size.width(), size.height()), longSide = qMax(size.width(), size.height());
    struct Case {
        const char* what;
        QList<PrintsetRow> settings;
        bool landscape;
    };
    const QList<Case> cases {
        { "no paper and no margin rows", {}, false },
        { "a blank paper, all margins 0", { PaperRow(QString(), 0, 0, QString()), MarginRow(0, 0, 0, 0) }, false },
        { "a custom paper of 0 by 0, landscape", { PaperRow(kCustomPaper, 0, 0, QStringLiteral("横向")), MarginRow(0, 0, 0, 0) }, true },
    };
    const QList<PrintsetRow> columns = { Column(QStringLiteral("行号"), QStringLiteral("AB1"), 10, 1),
                                         Column(QStringLiteral("名称"), QStringLiteral("AB2"), 60, 2) };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportLayoutInput in = Input(columns);
        // This replaces Input's A4 and margin rows, so the paper and margins come only from the
        // case's settings.
        in.rows = c.settings + columns;
        const Built b = Build(in);
        ASSERT_TRUE(b.ok) << b.message.toStdString();
        EXPECT_FALSE(b.report->PrinterPaper);
        EXPECT_NEAR(b.report->PageWidth(), c.landscape ? longSide : shortSide, 0.01);
        EXPECT_NEAR(b.report->PageLength(), c.landscape ? shortSide : longSide, 0.01);
        for (double m : { b.report->LeftMargin, b.report->TopMargin, b.report->RightMargin, b.report->BottomMargin })
            EXPECT_EQ(m, 10);
        // The table is centred on the sheet, not on a page cut to it.
        EXPECT_NEAR(b.of(Detail, ElementKind::Rect).first().left, (b.report->BandWidth() - 70) / 2, kExact);
    }
}

TEST_F(PrintGeometry, TheTitleBandTakesTableTopSpacingOnlyWhenItIsMoreThanItsContentsLessEight)
{
    // A logo 22 high at the top: the band's contents end at 22 + 3 = 25.
    struct Case {
        int spacing;
        double height;
    };
    // The logo's contents end at 25, and 25 - 8 = 17. A spacing of 30 or 20 is above 17 and
    // becomes the band's height; 10 and 0 are not, so the band keeps 25.
    for (const Case& c : { Case { 30, 30 }, Case { 10, 25 }, Case { 20, 20 }, Case { 0, 25 } }) {
        SCOPED_TRACE(c.spacing);
        ReportLayoutInput in = Input({ Column(QStringLiteral("行号"), QStringLiteral("AB1"), 20, 1) });
        // The path does not exist, so the picture element is still added but holds a null image.
        in.logo = { QStringLiteral("/no/such/logo.jpg"), 170, 0, 12, 22 };
        in.spin[8] = c.spacing;
        const Built b = Build(in);
        ASSERT_TRUE(b.ok);
        EXPECT_NEAR(b.band(Report::Title).height, c.height, kExact);
        // A picture that cannot be loaded prints nothing.
        ASSERT_EQ(b.of(Report::Title, ElementKind::Picture).size(), 1);
        EXPECT_TRUE(b.of(Report::Title, ElementKind::Picture).first().picture.isNull());
    }
}

TEST_F(PrintGeometry, TitlesAreCentredUnlessTheirLeftSpacingIsSet)
{
    ReportLayoutInput in = Input({});
    in.titleText = QStringLiteral("销售单");
    in.subtitleText = QStringLiteral("门店");
    // Spin 15 is the subtitle's left spacing; the big title has none and is centred.
    in.spin[15] = 40;
    const Built b = Build(in);
    const Element* big = b.label(Report::Title, QStringLiteral("销售单"));
    const Element* small = b.label(Report::Title, QStringLiteral("门店"));
    ASSERT_TRUE(big && small);
    // Centred on the 190 band means its middle is at 95.
    EXPECT_NEAR(big->left + big->width / 2, 95, kExact);
    EXPECT_NEAR(big->top, 0, kExact);
    EXPECT_NEAR(small->left, 40, kExact);
    // The subtitle starts right under the big title.
    EXPECT_NEAR(small->top, big->height, kExact);
}

TEST_F(PrintGeometry, ItemsFollowOnTheirLineWrapAndTakeTheirOwnPlace)
{
    // No columns: L = 5. Item 1 at lft 90 ends at 150; item 2 (60 wide) no
    // longer fits in 190 and starts the next line at L, 5.4 lower; item 3
    // at lft 40 follows from there, item 4 after it.
    PrintsetRow first = Item(kUpper, QStringLiteral("客户"), kNameValue, 60, 1, QStringLiteral("张三"));
    // Item 1 starts at 90 and, being 60 wide, ends at 150, so item 2 (also 60) would end at 210,
    // past 190, and wraps.
    first.lft = 90;
    PrintsetRow third = Item(kUpper, QStringLiteral("电话"), kNameValue, 50, 3, QStringLiteral("123"));
    third.lft = 40;
    ReportLayoutInput in = Input({ first, Item(kUpper, QStringLiteral("地址"), kNameValue, 60, 2, QStringLiteral("北京")), third,
                                   Item(kUpper, QStringLiteral("备注"), kNameValue, 50, 4, QStringLiteral("无")) });
    const Built b = Build(in);
    const Element* a = b.label(Report::Title, QStringLiteral("客户："));
    const Element* w = b.label(Report::Title, QStringLiteral("地址："));
    const Element* t = b.label(Report::Title, QStringLiteral("电话："));
    const Element* n = b.label(Report::Title, QStringLiteral("备注："));
    ASSERT_TRUE(a && w && t && n);
    EXPECT_NEAR(a->left, 90, kExact);
    EXPECT_NEAR(a->top, 3, kExact);
    // The wrapped item starts at L = 5, which is the band's left when there are no columns, one
    // line of 5.4 lower.
    EXPECT_NEAR(w->left, 5, kExact);
    EXPECT_NEAR(w->top, 3 + 5.4, kExact);
    // An item with its own lft takes that place on the current line instead of following the last
    // one.
    EXPECT_NEAR(t->left, 40, kExact);
    EXPECT_NEAR(t->top, w->top, kExact);
    // Item 4 follows item 3: 40 + 50 = 90.
    EXPECT_NEAR(n->left, 90, kExact);
    // The value follows the name 2 further on.
    const Element* v = b.label(Report::Title, QStringLiteral("张三"));
    ASSERT_TRUE(v);
    // The value starts 2 after the end of its name label.
    EXPECT_NEAR(v->left, 90 + a->width + 2, kExact);
    // The band ends 5 below the last line (its last item did not end at L).
    // (3 more: there is no table and nothing below it)
    EXPECT_NEAR(b.band(Report::Title).height, 3 + 5.4 + 5 + 3, kExact);
}

TEST_F(PrintGeometry, WithoutItemNamesOnlyValuesPrintAndThePageNumberIsBare)
{
    ReportLayoutInput in = Input({ Item(kUpper, QStringLiteral("客户"), kNameValue, 60, 1, QStringLiteral("张三")),
                                   Item(kUpper, QStringLiteral("地址"), kNameValue, 60, 2, QStringLiteral("北京")),
                                   Item(kFooter, QStringLiteral("页号"), kPageNo, 30, 1) });
    // Check 1 hides item names, so each value takes its item's start plus 2: 7 and 5 + 60 + 2 =
    // 67.
    in.check[1] = true;
    const Built b = Build(in);
    EXPECT_EQ(b.label(Report::Title, QStringLiteral("客户：")), nullptr);
    const Element* v1 = b.label(Report::Title, QStringLiteral("张三"));
    const Element* v2 = b.label(Report::Title, QStringLiteral("北京"));
    ASSERT_TRUE(v1 && v2);
    EXPECT_NEAR(v1->left, 5 + 2, kExact);
    EXPECT_NEAR(v2->left, 5 + 60 + 2, kExact);
    EXPECT_EQ(b.label(PageFooter, QStringLiteral("页号：")), nullptr);
    ASSERT_EQ(b.of(PageFooter, ElementKind::PageNumber).size(), 1);
    // The page number element is still built, but with empty text because no name goes before it.
    EXPECT_EQ(b.of(PageFooter, ElementKind::PageNumber).first().text, QString());
}

TEST_F(PrintGeometry, TableFormCellsAroundANameAndValue)
{
    // One 100 mm column: L = 45, right edge 145.
    ReportLayoutInput in = Input({ Column(QStringLiteral("名称"), QStringLiteral("AB2"), 100, 1),
                                   Item(kUpper, QStringLiteral("客户名称"), kNameValue, 60, 1, QStringLiteral("张三")),
                                   Item(kUpper, QStringLiteral("电话"), kNameValue, 40, 2, QStringLiteral("123")) });
    // Check 8 draws table-form cells around each item's name and value.
    in.check[8] = true;
    const Built b = Build(in);
    const double start = 45, y = 3;
    const Element* name = b.label(Report::Title, QStringLiteral("客户名称"));
    const Element* value = b.label(Report::Title, QStringLiteral("张三"));
    ASSERT_TRUE(name && value);
    const double nameWidth = name->width;
    EXPECT_NEAR(name->left, start + 2, kExact);
    const QList<Element> cells = b.of(Report::Title, ElementKind::Rect);
    ASSERT_GE(cells.size(), 2);
    EXPECT_NEAR(cells[0].left, start, kExact);
    // The cells start 2.2 above the item's line at 3.
    EXPECT_NEAR(cells[0].top, y - 2.2, kExact);
    EXPECT_NEAR(cells[0].width, nameWidth + 3.6, kExact);
    // The value cell starts 0.3 before the name cell ends (3.6 wide), so the two share a border,
    // and the value's text sits 2 inside it.
    EXPECT_NEAR(cells[1].left, start + nameWidth + 3.3, kExact);
    EXPECT_NEAR(value->left, start + nameWidth + 5.3, kExact);
    EXPECT_NEAR(cells[1].right(), 145, kExact);
    // The next item starts at start + width + 3.2.
    const Element* next = b.label(Report::Title, QStringLiteral("电话"));
    ASSERT_TRUE(next);
    // The second item starts 3.2 after the first item's 60 mm, then its text is 2 further in.
    EXPECT_NEAR(next->left, start + 60 + 3.2 + 2, kExact);
}

TEST_F(PrintGeometry, NoColumnsCollapseTheTableBandsAndCellsReachTheBandLessFive)
{
    ReportLayoutInput in = Input({ Item(kLower, QStringLiteral("合计"), kNameValue, 60, 1, QStringLiteral("100")) });
    // Without columns the table bands are 0 high, and the table-form cells end 5 short of the 190
    // band.
    in.check[8] = true;
    const Built b = Build(in);
    EXPECT_EQ(b.band(ColumnHeader).height, 0);
    EXPECT_EQ(b.band(Detail).height, 0);
    const QList<Element> cells = b.of(Summary, ElementKind::Rect);
    ASSERT_EQ(cells.size(), 2);
    EXPECT_NEAR(cells[1].right(), 190 - 5, kExact);
    // No header printed: the header band keeps its height and stays empty.
    ReportLayoutInput shown = Input({ Column(QStringLiteral("行号"), QStringLiteral("AB1"), 20, 1) });
    shown.check[3] = true;
    // Check 3 hides the column headers; spin 11 is the header height, which the band still keeps.
    shown.spin[11] = 9;
    const Built h = Build(shown);
    EXPECT_EQ(h.band(ColumnHeader).height, 9);
    EXPECT_TRUE(h.band(ColumnHeader).elements.isEmpty());
}

TEST_F(PrintGeometry, NameInABoxAndRulesUnderTheirText)
{
    PrintsetRow box = Item(kUpper, QStringLiteral("合格"), kNameBox, 30, 1);
    box.height = 10;
    // A box item uses its own lft, tp and height, so the rectangle spans 20 to 20 + 30 = 50 from
    // 12 down.
    box.lft = 20;
    box.tp = 12;
    PrintsetRow rule = Item(kLower, QStringLiteral("签字"), kNameValueRule, 60, 1, QStringLiteral("李四"));
    const Built b = Build(Input({ box, rule, Item(kLower, QStringLiteral("经手"), kNameRule, 40, 2) }));
    const QList<Element> rects = b.of(Report::Title, ElementKind::Rect);
    ASSERT_EQ(rects.size(), 1);
    EXPECT_NEAR(rects[0].left, 20, kExact);
    EXPECT_NEAR(rects[0].right(), 50, kExact);
    EXPECT_NEAR(rects[0].top, 12, kExact);
    const Element* name = b.label(Report::Title, QStringLiteral("合格"));
    ASSERT_TRUE(name);
    // The name is centred in its box: 20 + 30 / 2 = 35.
    EXPECT_NEAR(name->left + name->width / 2, 35, kExact);
    // Each rule runs right under its item's text, not 14 mm further down.
    const QList<Element> rules = b.of(Summary, ElementKind::Rule);
    ASSERT_EQ(rules.size(), 2);
    const Element* sign = b.label(Summary, QStringLiteral("签字："));
    ASSERT_TRUE(sign);
    // The rule's middle line must fall between 2.5 and 6 below the label's top, just under the
    // text.
    const double lineY = rules[0].top + rules[0].height / 2;
    EXPECT_GT(lineY, sign->top + 2.5);
    EXPECT_LT(lineY, sign->top + 6);
    EXPECT_NEAR(rules[0].left, sign->left + sign->width, kExact);
    // A name-value rule starts where the name ends and runs to the item's left plus its width of
    // 60.
    EXPECT_NEAR(rules[0].right(), sign->left + 60, kExact);
    // A rule without a value spans the whole item width of 40.
    EXPECT_NEAR(rules[1].width, 40, kExact);
}

TEST_F(PrintGeometry, LensPowersPrintEachGoodsNameOnceFollowedByItsPowers)
{
    ReportLayoutInput in = Input({ Column(QStringLiteral("行号"), QStringLiteral("AB1"), 180, 1),
                                   Item(kLower, QStringLiteral("度数"), kNameLines, 180, 1) });
    in.lenses = { { QStringLiteral("镜片A"), QStringLiteral("-1.00") }, { QStringLiteral("镜片A"), QStringLiteral("-2.00") },
                  { QStringLiteral("镜片B"), QStringLiteral("+0.50") } };
    const Built b = Build(in);
    QStringList texts;
    for (const Element& e : b.band(Summary).elements)
        if (e.kind == ElementKind::Label)
            texts << e.text;
    // Consecutive powers of the same goods share one name label, so 镜片A is named once for its two
    // powers.
    EXPECT_EQ(texts, (QStringList { QStringLiteral("镜片A："), QStringLiteral("-1.00"), QStringLiteral("-2.00"),
                                    QStringLiteral("镜片B："), QStringLiteral("+0.50") }));
    const Element* p1 = b.label(Summary, QStringLiteral("-1.00"));
    const Element* p2 = b.label(Summary, QStringLiteral("-2.00"));
    // Each power follows the previous one with a gap of 3.
    EXPECT_NEAR(p2->left, p1->right() + 3, kExact);
    // No powers staged: the item is skipped.
    in.lenses.clear();
    EXPECT_EQ(Build(in).of(Summary, ElementKind::Label).size(), 0);
}

TEST_F(PrintGeometry, AnEmptyFooterPrintsNothingNotEvenTheQualityMark)
{
    ReportLayoutInput in = Input({});
    in.mark = { QStringLiteral("/no/mark.bmp"), 170, 0, 12, 12 };
    Built b = Build(in);
    // A mark alone does not make the footer print; it needs at least one item.
    EXPECT_FALSE(b.band(PageFooter).prints());
    in.rows << Item(kFooter, QStringLiteral("操作员"), kNameValue, 50, 1, QStringLiteral("王五"))
            << Item(kFooter, QStringLiteral("打印日期"), kPrintDate, 70, 2);
    b = Build(in);
    EXPECT_TRUE(b.band(PageFooter).prints());
    // The footer ends 7 below the mark's bottom at 12.
    EXPECT_NEAR(b.band(PageFooter).height, 12 + 7, kExact); // the mark ends at 12
    EXPECT_TRUE(b.label(PageFooter, QStringLiteral("2012-08-28")));
    const QList<Element> rules = b.of(PageFooter, ElementKind::Rule);
    ASSERT_EQ(rules.size(), 1);
    // One rule spans the full band width of 190.
    EXPECT_NEAR(rules[0].width, 190, kExact);
}

TEST_F(PrintGeometry, LinesFlowOverPagesUnderTheHeaderWithTheFooterAtTheBottom)
{
    ReportLayoutInput in = Input({ Column(QStringLiteral("行号"), QStringLiteral("AB1"), 20, 1),
                                   Item(kFooter, QStringLiteral("页号"), kPageNo, 30, 1) });
    // Spin 12 is the line height, set to 10 so the count per page is easy to work out.
    in.spin[12] = 10; // 10 mm lines
    Built b = Build(in);
    struct Lines : RowSource {
        int n;
        int Count() const override { return n; }
        QString Value(int row, const QString&) const override { return QString::number(row + 1); }
        QStringList Fields() const override { return { QStringLiteral("AB1") }; }
    };
    auto lines = std::make_shared<Lines>();
    lines->n = 60;
    b.report->DataSet = lines;
    b.report->Prepare();
    // 297 - 3 - 10 - footer (5 + 7) = 272 for title, header and lines.
    const double room = 297 - 3 - 10 - 12;
    const double firstRoom = room - b.band(Report::Title).height - 6.6;
    // The first page also holds the title band and one 6.6 header; the tiny epsilon keeps the
    // whole-line count from dropping one by rounding error.
    const int first = int(firstRoom / 10 + 1e-9);
    // Later pages repeat only the header: (272 - 6.6) / 10 gives 26 lines.
    const int other = int((room - 6.6) / 10 + 1e-9);
    ASSERT_GE(b.report->Pages.size(), 3);
    EXPECT_EQ(b.report->Pages[0].rows().size(), first);
    EXPECT_EQ(b.report->Pages[1].rows().size(), other);
    EXPECT_EQ(b.report->Pages[0].bands.last().band, PageFooter);
    // The footer is placed at the page's bottom, 297 - 10 - 12 = 275, however many lines the page
    // holds.
    EXPECT_NEAR(b.report->Pages[0].bands.last().top, 297 - 10 - 12, kExact);
    EXPECT_EQ(b.report->Pages[1].bands.first().band, ColumnHeader);
    // Pages are numbered from 1, so the last page's number equals the page count.
    EXPECT_EQ(b.report->Pages.last().number, b.report->Pages.size());
}

} // namespace
