// The lens matrix print: the layout of each mode brought up to date, the
// columns and rows of a selected block or of the whole matrix staged, the
// company rows that exist, a user's own rows kept; then the picker's
// "打印(&P)" against a real server, with a recording stand-in for the print
// window and through the real print window to a PDF and a picture.
#include "documentfixture.h"
#include "localrows.h"
#include "pageimage.h"
#include "pickers/Ujpchoose.h"
#include "pickers/jpprint.h"
#include "printing/Uprintset.h"
#include "printing/umyReport.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <tuple>

namespace {

// Converts a UTF-8 literal to QString; every Chinese literal in these tests goes through it.
QString S(const char* text) { return QString::fromUtf8(text); }

// kCount is the print name that both the stock-count and the opening modes map to (the third and
// fourth cases below), so those two modes share one layout.
const QString kCount = S("镜片批量选择打印");
// kPurchaseSheet is the name the purchase mode maps to; tests that edit that layout's rows
// directly use it.
const QString kPurchaseSheet = S("镜片进货订货打印");

// A "-/-" matrix with entries.
Jp::Matrix Lenses(std::initializer_list<std::tuple<int, int, const char*>> cells)
{
    Jp::Matrix m;
    // Every matrix built here carries the same label, so the sphere captions and staged first
    // fields the tests expect, such as "-2.75", come from that one label's layout.
    m.Label(Jp::kMinusMinus);
    // Each tuple is row, column and cell text, in that order, matching the block comment in the
    // second test.
    for (const auto& [row, col, text] : cells)
        m.set(row, col, S(text));
    return m;
}

// Reads the module's settings database back as text rows, so each expectation compares layout or
// staged rows as strings with their fields joined by '|'.
class LensPrintPlan : public ClientFixture {
protected:
    QSqlDatabase Db() { return m_module->Dbsetdata; }
    // Rows of one section of one layout, in the order they were inserted (rowid), with the chosen
    // columns joined, e.g. "付款帐户|v-account|true" for cfname, content and ifp.
    QStringList Section(const QString& pname, const char* setname, const char* columns = "cfname, content, ifp")
    {
        return LocalRows(Db(), QStringLiteral("select %1 from printset where pname='%2' and setname='%3' order by rowid")
                                   .arg(QLatin1String(columns), pname, S(setname)));
    }
    QStringList Flags(const QString& pname)
    {
        // Lists the table section in ord order as "efname=ifp", i.e. which of the columns
        // AB1..AB26 the last plan marked for printing.
        return LocalRows(Db(), QStringLiteral("select efname || '=' || ifp from printset where pname='%1' and setname='表格' order by ord")
                                   .arg(pname));
    }
    // Every row the plan staged into printtemp, fields joined by '|'; an expected count of rows
    // pins down which matrix rows qualified.
    QStringList Staged() { return LocalRows(Db(), QStringLiteral("select * from printtemp")); }
    // Plans from the matrix and the input, then writes that plan into the settings database; the
    // tests only read back what this wrote.
    void Print(const Jp::Matrix& m, Jp::PrintInput in) { Jp::WritePrintPlan(Db(), Jp::PlanPrint(m, in)); }

    static Jp::PrintInput Input(const QString& mode, bool header)
    {
        Jp::PrintInput in;
        in.mode = mode;
        in.withHeader = header;
        // Every header field gets the content "v-" plus its key, so each written row can be traced
        // to its source field: the key account shows up as "v-account".
        const char* keys[] = { "rq", "djbh", "ksqm", "lxdh", "jsr", "fdck", "sm", "pm", "mcqk", "zsl", "xjg",
                               "hsl", "hd", "class", "account", "paid", "cjje", "hjsl", "hjje" };
        for (const char* k : keys)
            in.fields.insert(QString::fromLatin1(k), QStringLiteral("v-") + QString::fromLatin1(k));
        in.operatorName = S("张三");
        // The tail section renames these: 单位全名 becomes 公司全称, 单位电话 becomes 公司电话 and 税号 becomes
        // 税务登记号, the last written with ifp false.
        in.company = { { S("单位全名"), S("明亮眼镜") }, { S("单位电话"), S("0571-1") }, { S("税号"), S("T1") } };
        return in;
    }
};

TEST_F(LensPrintPlan, EachModeWritesItsOwnRows)
{
    // lower is the whole expected lower section; for the upper section only the row count is
    // given, and its first and last rows are checked separately.
    struct Case {
        QString mode;
        bool header;
        QString pname;
        QStringList lower;
        int upper;
    };
    // Purchase and wholesale differ only in the account captions (付款 against 收款); without a
    // header, purchase keeps only the account and paid rows below and half the upper rows (7 of
    // 14).
    const Case cases[] = {
        { Jp::kPurchase, true, S("镜片进货订货打印"),
          { S("付款帐户|v-account|true"), S("实付金额|v-paid|true"), S("成交金额|v-cjje|true"), S("合计数量|v-hjsl|true"),
            S("合计金额|v-hjje|true") },
          14 },
        { Jp::kWholesale, true, S("镜片批发订货打印"),
          { S("收款帐户|v-account|true"), S("实收金额|v-paid|true"), S("成交金额|v-cjje|true"), S("合计数量|v-hjsl|true"),
            S("合计金额|v-hjje|true") },
          14 },
        // A count or opening sheet: no header, no account and no amounts.
        { Jp::kStockCount, false, kCount, {}, 7 },
        { Jp::kOpening, false, kCount, {}, 7 },
        { Jp::kPurchase, false, S("镜片进货订货打印"), { S("付款帐户|v-account|true"), S("实付金额|v-paid|true") }, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString() + (c.header ? " with header" : ""));
        // The upper, lower and tail sections are wiped before each case so every Print writes them
        // fresh; the table section is left, and the two modes sharing kCount each start with no
        // rows in those sections.
        FormMetadata::RunLocal(Db(), QStringLiteral("delete from printset where setname in ('上部','下部','表尾')"));
        EXPECT_EQ(Jp::PrintNameOf(c.mode), c.pname);
        // The matrix content is irrelevant here; only the sections derived from the mode, header
        // flag and fields are checked.
        Print(Lenses({ { 5, 3, "2" } }), Input(c.mode, c.header));
        EXPECT_EQ(Section(c.pname, "下部"), c.lower);
        // The columns are cfname, idstring, content, ptype, ifp, ord, width, so
        // "类别|class|v-class|名+值|true|1|50" is the class field with content taken from its key.
        const QStringList upper = Section(c.pname, "上部", "cfname, idstring, content, ptype, ifp, ord, width");
        ASSERT_EQ(upper.size(), c.upper);
        // The class row ends the upper section in every case; only with a header does the date row
        // open it.
        EXPECT_EQ(upper.last(), S("类别|class|v-class|名+值|true|1|50"));
        if (c.header)
            EXPECT_EQ(upper.first(), S("日期|rq|v-rq|名+值|true|1|50"));
        // The tail is identical in every case because Input gives the same operator and company;
        // the print-date and page-number rows have empty content and their kind in ptype.
        EXPECT_EQ(Section(c.pname, "表尾", "cfname, content, ptype, ifp, ord, width"),
                  (QStringList { S("操作员|张三|名+值|true|1|50"), S("公司全称|明亮眼镜|名+值|true|2|0"),
                                 S("公司电话|0571-1|名+值|true|2|0"), S("税务登记号|T1|名+值|false|2|0"),
                                 S("打印日期||打印日期|true|2|70"), S("页号||页号|true|3|30") }));
    }
}

TEST_F(LensPrintPlan, ABlockPrintsItsColumnsAndItsRowsWithAValue)
{
    // Rows 10..20 and columns 3..5 (cylinders 0.50 to 1.00) selected; row 12
    // has a value inside the block, row 15 only outside its columns, row 18
    // only a stock text, row 25 lies below the block.
    const Jp::Matrix m = Lenses({ { 12, 4, "2*85" }, { 15, 8, "1" }, { 18, 3, "：5" }, { 25, 2, "3" }, { 12, 26, "2" } });
    // A stock count without a header; selection reads top row, left column, bottom row, right
    // column, and singleCell false makes the plan honour that block.
    Jp::PrintInput in = Input(Jp::kStockCount, false);
    in.selection = { 10, 3, 20, 5 };
    in.singleCell = false;
    Print(m, in);
    QStringList flags;
    for (int n = 1; n <= 26; ++n)
        flags << QStringLiteral("AB%1=%2").arg(n).arg(n == 1 || (n >= 4 && n <= 6) ? "true" : "false");
    EXPECT_EQ(Flags(kCount), flags);
    const QStringList captions = Section(kCount, "表格", "cfname");
    EXPECT_EQ(captions.first(), S("球/柱"));
    EXPECT_EQ(captions.at(3), S("-0.50")); // AB4: cylinder column 3
    const QStringList staged = Staged();
    // Only rows 12 and 18 qualify: row 12 has "2*85" in column 4 and row 18 has a stock text in
    // column 3, while row 15's only entry lies outside the columns and row 25 below the block.
    ASSERT_EQ(staged.size(), 2);
    // "-2.75||||2*85|": AB1 holds the sphere, AB2..AB4 are empty, and column 4's entry sits in
    // AB5; columns outside the block are kept as empty fields rather than removed.
    EXPECT_TRUE(staged[0].startsWith(S("-2.75||||2*85|")));
    // Row 12's entry at column 26 lands in the last field, AB27.
    EXPECT_TRUE(staged[0].endsWith(S("|2")));
    EXPECT_TRUE(staged[1].startsWith(S("-3.50|")));
    // 26 separators give 27 fields, one more than the layout's 26 columns AB1..AB26.
    EXPECT_EQ(staged[0].count(QLatin1Char('|')), 26); // AB1..AB27

    // A later single cell prints the whole matrix: every column, every row
    // with an entry, the stock text empty.
    in.singleCell = true;
    // With singleCell true this selection, which lies outside every entry, is ignored and the
    // whole matrix is printed.
    in.selection = { 30, 9, 30, 9 };
    Print(m, in);
    flags.clear();
    for (int n = 1; n <= 26; ++n)
        flags << QStringLiteral("AB%1=true").arg(n);
    EXPECT_EQ(Flags(kCount), flags);
    const QStringList whole = Staged();
    // Row 18 holds only a stock text, which this print leaves empty, so the three rows are 12, 15
    // and 25; the last has column 2's "3" in AB3.
    ASSERT_EQ(whole.size(), 3);
    EXPECT_TRUE(whole[2].startsWith(S("-6.00||3|")));
    // After two prints the table still has 26 columns: the second plan updates the existing column
    // rows instead of appending new ones.
    EXPECT_EQ(Section(kCount, "表格", "cfname").size(), 26); // found by field, never doubled
}

TEST_F(LensPrintPlan, TheUsersLayoutKeepsItsRowsAndChoices)
{
    // The shipped layout with a row the user added and a column caption
    // the user changed; the header item 品名 switched off by the user.
    FormMetadata::RunLocal(Db(), QStringLiteral("insert into printset (pname, setname, ord, cfname, idstring, content, ptype, ifp) values "
                                                 "(?, '上部', 9, '备注', '备注', '加急', '名+值', 'true')"),
                           { kPurchaseSheet });
    FormMetadata::RunLocal(Db(), QStringLiteral("update printset set cfname='度数' where pname=? and setname='表格' and efname='AB1'"),
                           { kPurchaseSheet });
    // A first print with a header fills the date with "v-rq"; the user then switches 品名 off and
    // widens it.
    Print(Lenses({ { 5, 3, "2" } }), Input(Jp::kPurchase, true));
    FormMetadata::RunLocal(Db(), QStringLiteral("update printset set ifp='false', width=80 where pname=? and cfname='品名'"), { kPurchaseSheet });
    Jp::PrintInput in = Input(Jp::kPurchase, false);
    in.fields[QStringLiteral("pm")] = S("超薄");
    in.fields[QStringLiteral("rq")] = S("2013-01-01");
    in.company.append({ S("网址"), S("www.example.com") });
    // The second print has no header but a new 品名 value, a new date and a 网址 company entry.
    Print(Lenses({ { 5, 3, "2" } }), in);
    const QStringList upper = Section(kPurchaseSheet, "上部", "cfname, content, ifp, width");
    // The user's own row survives with its content, and shows width 0 since the insert gave none.
    EXPECT_TRUE(upper.contains(S("备注|加急|true|0"))) << upper.join(QLatin1Char(' ')).toStdString();
    // The content is refreshed while the user's ifp and width are kept.
    EXPECT_TRUE(upper.contains(S("品名|超薄|false|80")));
    // The date keeps "v-rq" from the header print instead of taking "2013-01-01".
    EXPECT_TRUE(upper.contains(S("日期|v-rq|true|50"))); // without a header the date keeps its value
    EXPECT_EQ(Section(kPurchaseSheet, "表格", "cfname").first(), S("球/柱"));
    // The 网址 entry is appended to the tail with ifp false.
    EXPECT_TRUE(Section(kPurchaseSheet, "表尾").contains(S("网址|www.example.com|false")));
    // Without a "网址" setting no such row is appended.
    EXPECT_TRUE(Section(kCount, "表尾").filter(S("网址")).isEmpty());
}

// ---------------------------------------------------------------- the picker

class LensPrintWindow : public DocumentFixture {
protected:
    // Saves the registered TFprintset opener so TearDown can put it back after tests replace it.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        m_kept = FindWindowOpener(QStringLiteral("TFprintset"));
        // A company full name and no 网址 setting, so the tail shows that name and no website row.
        Exec(S("update systemset set f_value='明亮眼镜有限公司' where mkey='本单位信息' and name='单位全名'"));
        Exec(S("delete from systemset where mkey='本单位信息' and name='网址'"));
    }
    void TearDown() override
    {
        // Resets the company name to empty and re-adds an empty 网址 row before restoring the saved
        // opener.
        Exec(S("update systemset set f_value='' where mkey='本单位信息' and name='单位全名'"));
        Exec(S("insert into systemset (mkey, name, f_value) values ('本单位信息', '网址', '')"));
        RegisterWindowOpener(QStringLiteral("TFprintset"), m_kept);
        DocumentFixture::TearDown();
    }
    QSqlDatabase Db() { return m_module->Dbsetdata; }

    // A purchase matrix of "-/-" with three entries and a stock text.
    void Fill(TFjpchoose& w)
    {
        // Mode and header values are set before show, and processEvents lets the show-time work
        // run before the edits below.
        w.JpMode = Jp::kPurchase;
        w.HeaderValues = { S("rq=2024-03-01"), S("djbh=JH0009"), S("ksqm=明亮供货商"), S("jsr=王明"), S("fdck=总店"), S("sfzh=现金") };
        w.show();
        QCoreApplication::processEvents();
        w.EditPm->setText(S("超薄"));
        w.EditZsl->setText(S("1.56"));
        w.SetCellText(3, 2, S("2*85"));
        w.SetCellText(5, 4, S("4"));
        w.SetCellText(9, 1, S("1*120"));
        w.SetCellText(7, 7, S("：6"));
        // A single current cell, so a print without SelectBlock covers the whole matrix, as the
        // single-cell plan does.
        w.SetCurrentCell(1, 1);
        w.StringGrid1SelectCell();
    }
    WindowOpener m_kept;
};

TEST_F(LensPrintWindow, PrintOpensThePrintWindowOnTheStagedMatrixAndDropsItAfter)
{
    struct Seen {
        WindowFields fields;
        QStringList staged;
    };
    QList<Seen> seen;
    RegisterWindowOpener(QStringLiteral("TFprintset"), [&](WindowFields& fields) {
        seen << Seen { fields, LocalRows(Db(), QStringLiteral("select AB1, AB27 from printtemp")) };
    });
    TFjpchoose w;
    Fill(w);
    ASSERT_TRUE(w.PrintButton->isEnabled());
    w.PrintButton->click();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].fields.value(QStringLiteral("PrintName")), kPurchaseSheet);
    EXPECT_EQ(seen[0].fields.value(QStringLiteral("PrintTable")), QStringLiteral("printtemp"));
    // One staged row per entry with a value; AB27 is empty in each of them.
    EXPECT_EQ(seen[0].staged, (QStringList { S("-0.50|"), S("-1.00|"), S("-2.00|") }));
    EXPECT_FALSE(PrintLayout::TableExists(Db(), QStringLiteral("printtemp")));
    const QStringList upper = LocalRows(Db(), S("select cfname || '=' || content from printset where pname='镜片进货订货打印' and setname='上部'"));
    EXPECT_TRUE(upper.contains(S("单据编号=JH0009")));
    EXPECT_TRUE(upper.contains(S("品名=超薄")));
    const QStringList tail = LocalRows(Db(), S("select cfname || '=' || content from printset where pname='镜片进货订货打印' and setname='表尾'"));
    EXPECT_TRUE(tail.contains(S("操作员=超级用户")));
    EXPECT_TRUE(tail.contains(S("公司全称=明亮眼镜有限公司")));
    EXPECT_TRUE(tail.filter(S("网址")).isEmpty());
    // Nothing was recorded as shown during the print.
    EXPECT_TRUE(m_captured->shown.isEmpty());

    // A block of the columns 1..3 of the rows 3..5.
    w.SelectBlock({ 3, 1, 5, 3 });
    w.PrintButton->click();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].staged, (QStringList { S("-0.50|"), S("-1.00|") }));
    // Four table columns print: AB1 plus the three selected columns.
    EXPECT_EQ(LocalRows(Db(), S("select count(*) from printset where pname='镜片进货订货打印' and setname='表格' and ifp='true'")),
              QStringList { QStringLiteral("4") });

    // Without a print window the button offers nothing.
    RegisterWindowOpener(QStringLiteral("TFprintset"), {});
    TFjpchoose other;
    Fill(other);
    EXPECT_FALSE(other.PrintButton->isEnabled());
}

TEST_F(LensPrintWindow, ThroughThePrintWindowToAPdfAndAPicture)
{
    // Real openers this time, so the modal TFprintset is the real print window.
    RegisterAllWindowOpeners();
    QString pdf = m_dir.filePath(QStringLiteral("lens-order.pdf"));
    int jobs = 0;
    // Every report job is written to the PDF instead of printed; the previous sink is returned for
    // restoring.
    const Report::ReportSink sink = Report::SetReportSink([&](TfmyReport& report, Report::Output) {
        EXPECT_TRUE(report.WritePdf(pdf));
        ++jobs;
    });
    bool staged = false;
    // Runs inside the modal print window: printtemp must exist there, and the built page is
    // rendered, checked for drawing and saved as a picture.
    WhenModal<TFprintset>([&](TFprintset* p) {
        staged = PrintLayout::TableExists(Db(), QStringLiteral("printtemp"));
        if (p->BuildReport()) {
            const QImage image = PageImage(*p->fmyReport, 110);
            EXPECT_TRUE(Drawn(image));
            SaveShot(image, QStringLiteral("lens-order-sheet.png"), m_dir.path());
        }
        p->SpeedButton11Click();
        p->close();
    });
    TFjpchoose w;
    Fill(w);
    // Calls the handler directly; it returns once the modal window is closed by the callback.
    w.PrintButtonClick();
    // The sink is restored before any assertion, so an early ASSERT return cannot leave later
    // tests writing PDFs.
    Report::SetReportSink(sink);
    EXPECT_TRUE(staged);
    // Exactly one report reached the sink during the modal run.
    ASSERT_EQ(jobs, 1);
    EXPECT_FALSE(PrintLayout::TableExists(Db(), QStringLiteral("printtemp")));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Texts the printed page must contain: the sheet number, two entries and sphere texts.
    for (const char* seenText : { "JH0009", "2*85", "1*120", "-0.50", "-2.00", "-0.75" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(seenText))) << seenText;
}

} // namespace
