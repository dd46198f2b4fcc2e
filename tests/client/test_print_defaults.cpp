// Print setups that lack their paper, their margins or their big title: the
// print window shows and stores the printer's default paper, margins of
// 10 mm and the report's title, and the preview prints with them; the
// layouts that ship with the program all print with a paper, margins and,
// for a list, a title.
#include "printfixture.h"
#include "printing/reportlayout.h"
#include "reports/framework/resultprint.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace PrintLayout;
using namespace Report;

namespace {

const QString kLayout = QStringLiteral("库存打印");

struct Seen {
    double width = 0, length = 0;
    bool printerPaper = false;
    double margins[4] = {}; // left, top, right, bottom
    QStringList titles;     // the labels of the title band
};

Seen Look(const TfmyReport& report)
{
    Seen s;
    s.width = report.PageWidth();
    s.length = report.PageLength();
    s.printerPaper = report.PrinterPaper;
    s.margins[0] = report.LeftMargin;
    s.margins[1] = report.TopMargin;
    s.margins[2] = report.RightMargin;
    s.margins[3] = report.BottomMargin;
    for (const Element& e : report.band(Report::Title).elements)
        if (e.kind == ElementKind::Label)
            s.titles << e.text;
    return s;
}

// The printer's default paper, portrait (short side first).
QSizeF DefaultSheet()
{
    const QSizeF size = DefaultPrinterPaper().size(QPageSize::Millimeter);
    return { qMin(size.width(), size.height()), qMax(size.width(), size.height()) };
}

class PrintDefaults : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        onJob = [this](TfmyReport& report, Report::Output) { seen << Look(report); };
    }
    void SeedColumns(const QString& pname)
    {
        Put(pname, Column(QStringLiteral("行号"), QStringLiteral("AB1"), 10, 1));
        Put(pname, Column(QStringLiteral("商品类别"), QStringLiteral("AB2"), 40, 2));
        Put(pname, Column(QStringLiteral("库存数量"), QStringLiteral("AB3"), 25, 3));
        Put(pname, Item(kFooter, QStringLiteral("页号"), kPageNo, 30, 1));
    }
    QVariant Stored(const QString& pname, const QString& setname, const QString& columns)
    {
        return One(QStringLiteral("select ") + columns + QStringLiteral(" from printset where pname=? and setname=?"), { pname, setname });
    }
    QList<Seen> seen;
};

PrintsetRow TitleRow(const QString& text)
{
    PrintsetRow r = SettingRow(QStringLiteral("大标题"));
    r.cfname = text;
    r.fontname = QStringLiteral("楷体_GB2312");
    r.fontsize = 16;
    return r;
}

TEST_F(PrintDefaults, ASetupWithoutPaperMarginsOrTitlePrintsOnThePrintersPaperWithMarginsAndTheReportsTitle)
{
    struct Case {
        const char* what;
        QList<PrintsetRow> settings;
        bool landscape;
    };
    const QList<Case> cases {
        { "nothing stored but the items a print path wrote", {}, false },
        { "stored by an earlier first print from an empty window",
          { PaperRow(QString(), 0, 0, QString()), MarginRow(0, 0, 0, 0), TitleRow(QString()) }, false },
        { "a custom paper without its sides, turned", { PaperRow(kCustomPaper, 0, 0, QStringLiteral("横向")), MarginRow(0, 0, 0, 0) }, true },
    };
    const QSizeF sheet = DefaultSheet();
    StageLines(4, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("delete from printset where pname=?"), { kLayout });
        SeedColumns(kLayout);
        for (const PrintsetRow& r : c.settings)
            Put(kLayout, r);
        seen.clear();
        TFprintset w;
        w.PrintName = kLayout;
        w.PrintTitle = QStringLiteral("库存查询");
        w.PrintTable = kPrintTemp;
        w.FormShow();
        // The window shows what the print will take.
        EXPECT_FALSE(w.ComboBox1->currentText().isEmpty());
        EXPECT_EQ(w.SpinEdit[5]->value(), qRound(sheet.height()));
        EXPECT_EQ(w.SpinEdit[6]->value(), qRound(sheet.width()));
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(w.SpinEdit[i]->value(), 10) << "margin " << i;
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("库存查询"));

        w.SpeedButton10Click();
        ASSERT_EQ(seen.size(), 1);
        const Seen& s = seen[0];
        EXPECT_FALSE(s.printerPaper) << "the whole sheet, not a page cut to the table";
        EXPECT_NEAR(s.width, c.landscape ? sheet.height() : sheet.width(), 0.5);
        EXPECT_NEAR(s.length, c.landscape ? sheet.width() : sheet.height(), 0.5);
        for (double m : s.margins)
            EXPECT_EQ(m, 10);
        EXPECT_TRUE(s.titles.contains(QStringLiteral("库存查询"))) << s.titles.join(QLatin1Char('|')).toStdString();

        // And the layout keeps them for the next print.
        EXPECT_EQ(Stored(kLayout, QStringLiteral("打印纸"), QStringLiteral("pagesize")).toString(), w.ComboBox1->currentText());
        EXPECT_EQ(Stored(kLayout, QStringLiteral("页边距"), QStringLiteral("lft||','||tp||','||width||','||height")).toString(),
                  QStringLiteral("10,10,10,10"));
        EXPECT_EQ(Stored(kLayout, QStringLiteral("大标题"), QStringLiteral("cfname")).toString(), QStringLiteral("库存查询"));
        w.FormClose();
    }
}

TEST_F(PrintDefaults, WhatASetupStoresIsKeptAndOnlyListsGetATitle)
{
    // A paper, margins and an empty big title of the shop's own: printed as
    // stored, the margins it gives as they are (a left margin of 0 too).
    SeedColumns(kLayout);
    Put(kLayout, PaperRow(QStringLiteral("A5"), 210, 148, QStringLiteral("横向")));
    Put(kLayout, MarginRow(0, 6, 8, 8));
    Put(kLayout, TitleRow(QStringLiteral("本店库存")));
    StageLines(2, 3);
    TFprintset w;
    w.PrintName = kLayout;
    w.PrintTitle = QStringLiteral("库存查询");
    w.PrintTable = kPrintTemp;
    w.FormShow();
    w.SpeedButton10Click();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_NEAR(seen[0].width, 210, 0.5);
    EXPECT_NEAR(seen[0].length, 148, 0.5);
    EXPECT_EQ(seen[0].margins[0], 0);
    EXPECT_EQ(seen[0].margins[1], 6);
    EXPECT_TRUE(seen[0].titles.contains(QStringLiteral("本店库存")));
    w.FormClose();

    // An envelope (no columns) keeps printing without a big title.
    const QString envelope = QStringLiteral("零售客户信封打印");
    ASSERT_GT(Count(QStringLiteral("select count(*) from printset where pname=?"), { envelope }), 0);
    TFprintset e;
    e.PrintName = envelope;
    e.FormShow();
    EXPECT_TRUE(e.Edit1->text().isEmpty());
    e.FormClose();
}

TEST_F(PrintDefaults, EveryShippedLayoutPrintsWithAPaperMarginsAndAListWithItsTitle)
{
    QStringList layouts;
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec(QStringLiteral("select distinct pname from printset order by pname")));
    while (q.next())
        layouts << q.value(0).toString();
    ASSERT_FALSE(layouts.isEmpty());
    // The stock report's result, ordinary and by class, prints with its own setup.
    EXPECT_TRUE(layouts.contains(ResultPrint::LayoutName(QStringLiteral("库存查询"))));
    for (const QString& pname : layouts) {
        SCOPED_TRACE(pname.toStdString());
        const bool list = Count(QStringLiteral("select count(*) from printset where pname=? and setname='表格'"), { pname }) > 0;
        TFprintset w;
        w.PrintName = pname;
        w.FormShow();
        ASSERT_TRUE(w.BuildReport());
        const Seen s = Look(*w.fmyReport);
        EXPECT_GT(s.width, 50);
        EXPECT_GT(s.length, 50);
        EXPECT_FALSE(s.printerPaper);
        for (double m : s.margins)
            EXPECT_GE(m, 3);
        if (list) {
            EXPECT_FALSE(w.Edit1->text().isEmpty());
            EXPECT_TRUE(s.titles.contains(w.Edit1->text())) << s.titles.join(QLatin1Char('|')).toStdString();
        }
        w.FormClose();
    }
}

} // namespace
