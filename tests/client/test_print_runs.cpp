// Preview and print runs: one job per page when the layout fixes the lines
// of a page, the filler lines, the preview's question, the run guard, and
// what the printed pages say (read back with pdftotext).
#include "printfixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>

using namespace PrintLayout;

namespace {

// Drives TFprintset's preview and print buttons over a staged printtemp table and records each
// report job the fixture captures. SeedLayout writes three columns with upper, lower and footer
// items, and optionally the fixed-lines-per-page setting. Open sets the window's fields before
// FormShow loads the layout. The SetUp hook keeps each job's AB1 and AB2 values so runs can be
// compared page by page. With fixed lines ticked, a run gives one job per page of that many lines,
// padded with empty lines, and the page numbers carry on from job to job.
const QString kLayout = QStringLiteral("商品列表打印");

class PrintRuns : public PrintFixture {
protected:
    // A negative linesPerPage leaves out the 固定打印行数 row entirely; zero or more writes it ticked
    // (efname 'true') with the count held in height.
    void SeedLayout(int linesPerPage)
    {
        Put(kLayout, Column(QStringLiteral("行号"), QStringLiteral("AB1"), 12, 1));
        Put(kLayout, Column(QStringLiteral("商品名称"), QStringLiteral("AB2"), 50, 2));
        Put(kLayout, Column(QStringLiteral("数量"), QStringLiteral("AB3"), 20, 3));
        Put(kLayout, Item(kUpper, QStringLiteral("客户"), kNameValue, 60, 1, QStringLiteral("张三")));
        Put(kLayout, Item(kLower, QStringLiteral("合计"), kNameValue, 60, 1, QStringLiteral("999")));
        Put(kLayout, Item(kFooter, QStringLiteral("打印日期"), kPrintDate, 70, 1));
        Put(kLayout, Item(kFooter, QStringLiteral("页号"), kPageNo, 30, 2));
        if (linesPerPage >= 0) {
            PrintsetRow fixed = SettingRow(QStringLiteral("固定打印行数"));
            fixed.efname = QStringLiteral("true");
            fixed.height = linesPerPage;
            Put(kLayout, fixed);
        }
    }
    // PrintName, PrintTable and BusinessDate must be set before FormShow, which loads the layout;
    // BusinessDate is what the footer's print-date item later shows. The caller owns the window
    // and ends with FormClose.
    std::unique_ptr<TFprintset> Open()
    {
        auto w = std::make_unique<TFprintset>();
        w->PrintName = kLayout;
        w->PrintTable = QStringLiteral("printtemp");
        w->BusinessDate = QStringLiteral("2012-08-28");
        w->Edit1->setText(QStringLiteral("商品清单"));
        w->FormShow();
        return w;
    }
    void SetUp() override
    {
        PrintFixture::SetUp();
        // Replaces the fixture's job hook with one that appends, per job, the comma-joined AB1
        // values and AB2 values of its data set; a job without a data set adds an empty string to
        // each list.
        onJob = [this](TfmyReport& report, Report::Output) {
            QStringList numbers, names;
            for (int r = 0; report.DataSet && r < report.DataSet->Count(); ++r) {
                numbers << report.DataSet->Value(r, QStringLiteral("AB1"));
                names << report.DataSet->Value(r, QStringLiteral("AB2"));
            }
            pageNumbers << numbers.join(QLatin1Char(','));
            pageNames << names.join(QLatin1Char(','));
        };
    }
    QStringList pageNumbers, pageNames;
};

// Comma-joined integers from "from" to "to" inclusive; for example Seq(1, 3) is "1,2,3", and the
// result is empty when to is below from.
QString Seq(int from, int to)
{
    QStringList s;
    for (int i = from; i <= to; ++i)
        s << QString::number(i);
    return s.join(QLatin1Char(','));
}

TEST_F(PrintRuns, PagesOfAFixedNumberOfLinesWithFillers)
{
    struct Case {
        const char* name;
        int lines, perPage;
        bool ticked;
        QStringList numbers; // AB1 of each job
        QString lastNames;   // AB2 of the last job
    };
    const Case cases[] = {
        { "25 lines by 10", 25, 10, true, { Seq(1, 10), Seq(1, 10), Seq(1, 10) }, QStringLiteral("L21C2,L22C2,L23C2,L24C2,L25C2,,,,,") },
        { "20 lines by 10", 20, 10, true, { Seq(1, 10), Seq(1, 10) }, QStringLiteral("L11C2,L12C2,L13C2,L14C2,L15C2,L16C2,L17C2,L18C2,L19C2,L20C2") },
        { "no lines by 10", 0, 10, true, { Seq(1, 10) }, QStringLiteral(",,,,,,,,,") },
        { "no lines by 1", 0, 1, true, { QString() }, QString() },
        { "0 lines a page", 5, 0, true, { Seq(1, 5) }, QStringLiteral("L1C2,L2C2,L3C2,L4C2,L5C2") },
        { "not ticked", 12, 10, false, { Seq(1, 12) }, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobs.clear();
        pageNumbers.clear();
        pageNames.clear();
        // Each case starts from an empty printset so the previous case's fixed-lines row does not
        // carry over.
        Exec(QStringLiteral("delete from printset"));
        SeedLayout(c.perPage);
        StageLines(c.lines, 3);
        auto w = Open();
        // Loading any layout that has the fixed-lines row ticks CheckBox[7], even with 0 lines a
        // page; the case then sets the tick it wants.
        EXPECT_EQ(w->CheckBox[7]->isChecked(), true);
        w->CheckBox[7]->setChecked(c.ticked);
        w->SpeedButton11Click();
        EXPECT_EQ(pageNumbers, c.numbers);
        // A null lastNames means the last job's names are not compared.
        if (!c.lastNames.isNull()) {
            EXPECT_EQ(pageNames.value(pageNames.size() - 1), c.lastNames);
        }
        EXPECT_TRUE(questions.isEmpty());
        // The run leaves Printed at 'true' and PrintTable unchanged.
        EXPECT_EQ(w->Printed, QStringLiteral("true"));
        EXPECT_EQ(w->PrintTable, QStringLiteral("printtemp"));
        for (const Job& job : jobs)
            EXPECT_EQ(job.output, Report::Output::Print);
        w->FormClose();
    }
}

TEST_F(PrintRuns, PagesTakeTheLinesInTableOrderWhateverTheirNumbers)
{
    SeedLayout(2);
    // A hand-made printtemp with text AB1 values, one empty and one not a number, takes the place
    // of StageLines.
    Exec(QStringLiteral("create table printtemp (AB1 TEXT, AB2 TEXT, AB3 TEXT)"));
    for (const auto& [n, name] : QList<QPair<QString, QString>> { { QStringLiteral("3"), QStringLiteral("丙") },
                                                                  { QString(), QStringLiteral("无号") },
                                                                  { QStringLiteral("x"), QStringLiteral("乱号") },
                                                                  { QStringLiteral("1"), QStringLiteral("甲") } })
        Exec(QStringLiteral("insert into printtemp values (?, ?, '1')"), { n, name });
    auto w = Open();
    w->SpeedButton11Click();
    // Paging follows the stored row order, not the AB1 values: the four rows go two to a page as
    // inserted, and each page's AB1 is renumbered 1, 2.
    EXPECT_EQ(pageNames, (QStringList { QStringLiteral("丙,无号"), QStringLiteral("乱号,甲") }));
    EXPECT_EQ(pageNumbers, (QStringList { Seq(1, 2), Seq(1, 2) }));
    w->FormClose();
}

TEST_F(PrintRuns, ThePreviewAsksBeforeEachFurtherPageAndNoEndsTheRun)
{
    SeedLayout(10);
    StageLines(25, 3);
    auto w = Open();
    // The fixture's yes/no queue answers yes after the first page and no after the second, so only
    // two of the three pages are previewed.
    answers = { true, false };
    w->SpeedButton10Click();
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_EQ(questions, (QStringList { QStringLiteral("是否继续预览下一页？"), QStringLiteral("是否继续预览下一页？") }));
    for (const Job& job : jobs)
        EXPECT_EQ(job.output, Report::Output::Preview);
    EXPECT_EQ(w->Printed, QStringLiteral("true"));
    // Afterwards the window runs again: three print jobs, no question.
    questions.clear();
    jobs.clear();
    // Printing asks nothing, so all three pages of 25 lines by 10 go out.
    w->SpeedButton11Click();
    EXPECT_EQ(jobs.size(), 3);
    EXPECT_TRUE(questions.isEmpty());
    w->FormClose();
}

TEST_F(PrintRuns, AClickDuringARunIsIgnoredAndAnErrorInThePreviewIsSwallowed)
{
    SeedLayout(10);
    StageLines(15, 3);
    auto w = Open();
    int nested = 0;
    // While a preview job runs, the hook clicks both buttons and then throws. The run guard makes
    // the nested clicks do nothing, and the exception shows no message. Each of the two pages
    // reaches the hook once.
    onJob = [&](TfmyReport&, Report::Output) {
        ++nested;
        w->SpeedButton10Click();
        w->SpeedButton11Click();
        throw std::runtime_error("preview failed");
    };
    w->SpeedButton10Click();
    EXPECT_EQ(nested, 2); // both pages previewed; the clicks inside did nothing
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_EQ(w->Printed, QStringLiteral("true"));
    EXPECT_TRUE(m_captured->shown.isEmpty());
    w->FormClose();
}

TEST_F(PrintRuns, ARefusedPageIsSkippedAndTheRunGoesOn)
{
    SeedLayout(10);
    Put(kLayout, Column(QStringLiteral("备注"), QStringLiteral("AB4"), 150, 4)); // 232 mm on A4
    StageLines(15, 4);
    auto w = Open();
    // Both pages are refused with a width message and never become jobs. The one question between
    // them continues the run, which is why two messages are shown.
    w->SpeedButton10Click();
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(questions.size(), 1);
    ASSERT_EQ(m_captured->shown.size(), 2);
    EXPECT_TRUE(m_captured->shown[0].text.startsWith(QStringLiteral("表格的宽度已经超过打印纸的可打印宽度")));
    // The settings were stored all the same.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where pname='商品列表打印' and setname='打印纸'")), 1);
    w->FormClose();
}

TEST_F(PrintRuns, ALayoutWithoutRowsPrintsWithTheDefaultsAndAMissingTableReachesTheErrorFunnel)
{
    // A layout without printset rows loads empty section lists and still prints one job.
    TFprintset w;
    w.PrintName = QStringLiteral("无此布局");
    w.FormShow();
    for (const StagedSection& section : w.Sections)
        EXPECT_EQ(section.list->count(), 0);
    w.SpeedButton11Click();
    ASSERT_EQ(jobs.size(), 1);
    // The run stores the default paper: A4 in portrait.
    EXPECT_EQ(One(QStringLiteral("select pagesize || way from printset where pname='无此布局' and setname='打印纸'")).toString(),
              QStringLiteral("A4纵向"));
    // Margins are stored as 10 on each side, so lft, tp, width and height concatenate to
    // "10101010".
    EXPECT_EQ(One(QStringLiteral("select lft || tp || width || height from printset where pname='无此布局' and setname='页边距'")).toString(),
              QStringLiteral("10101010"));
    // The logo picked in the picture dialog goes into its box.
    const PictureChooser chooser = SetPictureChooser([](QWidget*) { return QStringLiteral("/srv/logo.jpg"); });
    w.ChoosePicture(w.Edit3);
    SetPictureChooser(chooser);
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("/srv/logo.jpg"));

    w.PrintTable = QStringLiteral("nosuchtable");
    jobs.clear();
    // With a table that does not exist, the run throws through to Guarded, which returns false; no
    // job is made and an error message is shown.
    EXPECT_FALSE(Guarded([&] { w.SpeedButton11Click(); }));
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_FALSE(m_captured->shown.isEmpty());
    EXPECT_EQ(w.Printed, QStringLiteral("true")); // the window can run again
    EXPECT_EQ(w.PrintTable, QStringLiteral("nosuchtable"));
    w.FormClose();
}

TEST_F(PrintRuns, PrintedPagesShowCaptionsValuesPageNumbersAndTheBusinessDate)
{
    // The page text is read back from each job's PDF, so the test is skipped where pdftotext is
    // missing.
    if (!HaveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    SeedLayout(10);
    StageLines(12, 3);
    auto w = Open();
    w->SpeedButton11Click();
    ASSERT_EQ(jobs.size(), 2);
    const QString first = PdfText(jobs[0].pdf);
    const QString second = PdfText(jobs[1].pdf);
    for (const char* text : { "商品清单", "客户：", "张三", "行号", "商品名称", "数量", "L1C2", "L10C3", "打印日期：", "2012-08-28" })
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(first.contains(QStringLiteral("L11C2")));
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("页号：\\s*1"))));
    EXPECT_TRUE(second.contains(QStringLiteral("L12C2")));
    EXPECT_TRUE(second.contains(QStringLiteral("合计：")));
    EXPECT_TRUE(second.contains(QStringLiteral("999")));
    EXPECT_TRUE(second.contains(QRegularExpression(QStringLiteral("页号：\\s*2")))) << "the page numbers run on from page to page";
    w->FormClose();
    // One long list without paging: the page numbers run on.
    Exec(QStringLiteral("update printset set efname='' where setname='固定打印行数'"));
    StageLines(80, 3);
    jobs.clear();
    auto whole = Open();
    whole->SpeedButton11Click();
    ASSERT_EQ(jobs.size(), 1);
    ASSERT_GE(jobs[0].pages, 2);
    EXPECT_TRUE(PdfText(jobs[0].pdf, 2).contains(QRegularExpression(QStringLiteral("页号：\\s*2"))));
    EXPECT_TRUE(PdfText(jobs[0].pdf).contains(QStringLiteral("L80C3")));
    whole->FormClose();
}

// Pages of a fixed number of lines are numbered on: four pages say 1 to 4,
// not 1 on each.
TEST_F(PrintRuns, FixedPagesNumberOnFromPageToPage)
{
    SeedLayout(4);
    StageLines(13, 3);
    QStringList numbers;
    // Collects, from every page of every job, the text that follows each text starting with 页号,
    // which is the printed page number.
    onJob = [&numbers](TfmyReport& report, Report::Output) {
        for (int p = 0; p < report.Pages.size(); ++p) {
            const QStringList texts = report.PageTexts(p);
            for (int i = 0; i + 1 < texts.size(); ++i)
                if (texts.at(i).startsWith(QStringLiteral("页号")))
                    numbers << texts.at(i + 1);
        }
    };
    auto w = Open();
    w->SpeedButton11Click();
    // Thirteen lines at four a page make four jobs (4 + 4 + 4 + 1).
    EXPECT_EQ(jobs.size(), 4);
    EXPECT_EQ(numbers, (QStringList { "1", "2", "3", "4" }));
    // The preview numbers the same way.
    numbers.clear();
    w->SpeedButton10Click();
    EXPECT_EQ(numbers, (QStringList { "1", "2", "3", "4" }));
    w->FormClose();
}

// A matrix carries its powers (or frame names) and the total's caption in
// the first field: pages print them as staged, and fill up with empty lines.
TEST_F(PrintRuns, MatrixPagesKeepTheirFirstColumn)
{
    // The run is done once with a power caption and once with a frame-name caption in the first
    // column, and both must give the same pages.
    for (const char* first : { "球镜", "镜架名称" }) {
        SCOPED_TRACE(first);
        jobs.clear();
        pageNumbers.clear();
        pageNames.clear();
        Exec(QStringLiteral("delete from printset"));
        // The matrix uses its own two-column printtemp, so the previous round's table is dropped
        // first.
        Exec(QStringLiteral("drop table if exists printtemp"));
        Put(kLayout, Column(QString::fromUtf8(first), QStringLiteral("AB1"), 15, 1));
        Put(kLayout, Column(QStringLiteral("-0.25"), QStringLiteral("AB2"), 15, 2));
        PrintsetRow fixed = SettingRow(QStringLiteral("固定打印行数"));
        fixed.efname = QStringLiteral("true");
        fixed.height = 2;
        Put(kLayout, fixed);
        Exec(QStringLiteral("create table printtemp (AB1 TEXT, AB2 TEXT)"));
        for (const auto& [power, count] : QList<QPair<QString, QString>> { { QStringLiteral("-0.50"), QStringLiteral("3") },
                                                                          { QStringLiteral("-1.00"), QStringLiteral("1") },
                                                                          { QStringLiteral("-2.00"), QStringLiteral("4") },
                                                                          { QStringLiteral("-3.00"), QStringLiteral("2") },
                                                                          { QStringLiteral("合计："), QStringLiteral("10") } })
            Exec(QStringLiteral("insert into printtemp values (?, ?)"), { power, count });
        auto w = Open();
        w->SpeedButton11Click();
        // At two lines a page, the five rows give three pages. AB1 keeps the staged powers and the
        // total caption instead of being renumbered, and the last page is filled up with one empty
        // line.
        EXPECT_EQ(pageNumbers, (QStringList { QStringLiteral("-0.50,-1.00"), QStringLiteral("-2.00,-3.00"), QStringLiteral("合计：,") }));
        EXPECT_EQ(pageNames, (QStringList { QStringLiteral("3,1"), QStringLiteral("4,2"), QStringLiteral("10,") }));
        w->FormClose();
    }
}

} // namespace
