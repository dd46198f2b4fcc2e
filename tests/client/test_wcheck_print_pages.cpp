// Pages printed from the document window through the real print windows:
// a retail sale printed directly to PDF (its text read back with pdftotext)
// and a sheet of purchase labels whose barcodes zbarimg decodes. The page
// images are kept as pictures.
#include "baseinfo/listprint.h"
#include "documentfixture.h"
#include "printing/Utmprintset.h"
#include "printing/umyReport.h"
#include "shell/openers.h"

#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Converts a UTF-8 literal to QString, so the Chinese literals in these tests are decoded as
// UTF-8.
QString S(const char* t) { return QString::fromUtf8(t); }

// A tool counts as present only when it is found on the executable search path; each test below
// skips unless every tool it runs is found.
bool HaveTool(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

class DocumentPages : public DocumentFixture {
protected:
    void SetUp() override
    {
        // Stops SetUp here if the fixture's own SetUp failed, so no sink or questioner is
        // installed on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        // Each report sent to an output is written instead to pageN.pdf in the test directory,
        // with N one more than the count already captured (the first report becomes page1.pdf, the
        // second page2.pdf); the sink returned here is kept so TearDown can put it back.
        m_sink = Report::SetReportSink([this](TfmyReport& report, Report::Output) {
            const QString pdf = m_dir.filePath(QStringLiteral("page%1.pdf").arg(pdfs.size() + 1));
            EXPECT_TRUE(report.WritePdf(pdf));
            pdfs << pdf;
        });
        // Each question the document window asks gets the answer 1, the Yes the label test relies
        // on.
        TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
    }
    void TearDown() override
    {
        // Puts back the sink saved in SetUp before the fixture's own teardown, so reports outside
        // this fixture are no longer captured into its directory.
        Report::SetReportSink(m_sink);
        DocumentFixture::TearDown();
    }
    // The first page as a picture (kept) and its file.
    QString PageImage(const QString& pdf, const QString& name)
    {
        QProcess render;
        // Renders only page 1 (-f 1 -l 1) at 200 dpi as PNG; pdftoppm names the file after the
        // given prefix plus the page number, which is why "-1.png" is appended below.
        render.start(S("pdftoppm"), { S("-r"), S("200"), S("-png"), S("-f"), S("1"), S("-l"), S("1"), pdf, m_dir.filePath(name) });
        // The exit status is not checked; if no PNG appears, the QImage built from the path is
        // null.
        render.waitForFinished(60000);
        const QString png = m_dir.filePath(name + S("-1.png"));
        SaveShot(QImage(png), name + S(".png"), m_dir.path());
        return png;
    }
    static QString Text(const QString& pdf)
    {
        QProcess p;
        // -layout keeps the page's column arrangement and "-" writes the text to standard output,
        // which is read after waiting at most 30 seconds.
        p.start(S("pdftotext"), { S("-layout"), pdf, S("-") });
        p.waitForFinished(30000);
        QString out;
        // Code points from 0x2E80 to 0x2FDF (the CJK radical blocks) are rewritten so the expected
        // ideographs can be searched for; two are mapped by hand, the rest are NFKC-normalized,
        // and every other character is copied unchanged.
        for (QChar c : QString::fromUtf8(p.readAllStandardOutput())) {
            // Radicals the CJK font maps some ideographs to.
            if (c.unicode() == 0x2F3E)
                out += S("户"); // NFKC would give the traditional form
            else if (c.unicode() == 0x2EDA)
                out += S("页");
            else if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
                out += QString(c).normalized(QString::NormalizationForm_KC);
            else
                out += c;
        }
        return out;
    }

    // Paths of the PDFs captured by the sink, in print order; the tests count printed reports by
    // its size.
    QStringList pdfs;
    Report::ReportSink m_sink;
};

} // namespace

TEST_F(DocumentPages, RetailSalePrintedDirectlyToPdf)
{
    if (!HaveTool(S("pdftotext")) || !HaveTool(S("pdftoppm")))
        GTEST_SKIP() << "pdftotext or pdftoppm (poppler-utils) is not installed";
    // Turns on direct printing for retail documents, which DirectPrint must reflect once the
    // window is shown; the company full name set next is expected in the page text.
    Exec(S("update systemset set f_value='true' where mkey='单据打印配置' and name='零售单打印时直接打印'"));
    Exec(S("update systemset set f_value='明亮眼镜店' where mkey='本单位信息' and name='单位全名'"));
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("零售单录入")));
    EXPECT_TRUE(w.DirectPrint);
    w.NamedEdit(S("khname"))->setText(S("王五"));
    // These header values, the customer name and the business name are each searched for in the
    // extracted text below.
    w.SetHeaderText(S("ABC75"), S("-2.50"));
    w.SetHeaderText(S("ABC74"), S("-1.75"));
    w.SetHeaderText(S("ztj"), S("64"));
    TypeCell(w.Grid(), 1, Column(w, S("商品编号")), S("G001"));
    TypeCell(w.Grid(), 1, Column(w, S("数量")), S("2"));
    w.PrintDocument(false);
    ASSERT_EQ(pdfs.size(), 1) << "printed without the window showing";
    EXPECT_GT(w.DocId, 0) << "saved first";
    const QString text = Text(pdfs[0]);
    for (const char* expected : { "王五", "-2.50", "-1.75", "64", "镜架A", "300", "叁佰元整", "页号：", "明亮眼镜店", "超级用户" })
        EXPECT_TRUE(text.contains(S(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(Drawn(QImage(PageImage(pdfs[0], S("document-retail-print")))));
}

TEST_F(DocumentPages, PurchaseLabelSheetScans)
{
    if (!HaveTool(S("zbarimg")) || !HaveTool(S("pdftoppm")))
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    // Two goods whose numbers are 12 and 11 digits long; the label print rewrites them as EAN-13:
    // 400638133393 gets check digit 1, and 12345678901 is padded with a leading zero and gets
    // check digit 2.
    Exec(S("insert into goods (id, number, name, unit, class, jhprice, lsprice) values "
           "(2, '400638133393', '镜片甲', '片', '/镜片', 30, 88), (3, '12345678901', '镜片乙', '片', '/镜片', 30, 99)"));
    // Sets the 'goods' identifier row to 3, the largest id inserted above.
    Exec(S("update systemset set f_value='3' where mkey='标识' and name='goods'"));
    // The real label window, printing at once.
    const WindowOpener kept = FindWindowOpener(S("TFtmprintset"));
    RegisterWindowOpener(S("TFtmprintset"), [](WindowFields& f) {
        TFtmprintset w;
        w.LabelPrintName = f.value(S("LabelPrintName"));
        w.LabelDocSet = f.value(S("LabelDocSet"));
        w.LabelTitle = f.value(S("LabelTitle"));
        w.BarcodeLength = f.value(S("BarcodeLength")).toInt();
        w.FormShow();
        w.SpeedButton11Click();
        w.FormClose();
    });
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("进货单录入")));
    TypeCell(w.Grid(), 1, Column(w, S("商品编号")), S("400638133393"));
    TypeCell(w.Grid(), 1, Column(w, S("数量")), S("2"));
    TypeCell(w.Grid(), 2, Column(w, S("商品编号")), S("12345678901"));
    w.Grid()->setCurrentCell(0, 2);
    w.SpeedButton12Click(); // Yes to both questions: EAN-13 numbers
    RegisterWindowOpener(S("TFtmprintset"), kept);
    EXPECT_EQ(One(S("select number from goods where id=2")).toString(), S("4006381333931"));
    EXPECT_EQ(One(S("select number from goods where id=3")).toString(), S("0123456789012"));
    ASSERT_EQ(pdfs.size(), 1);
    QProcess scan;
    scan.start(S("zbarimg"), { S("--quiet"), PageImage(pdfs[0], S("document-purchase-labels")) });
    scan.waitForFinished(60000);
    // zbarimg writes one "TYPE:data" line per symbol it decodes; duplicates are removed and the
    // list sorted, so the check ignores how many labels carry each code and their order on the
    // sheet.
    QStringList found = QString::fromUtf8(scan.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    found.removeDuplicates();
    found.sort();
    EXPECT_EQ(found, (QStringList { S("EAN-13:0123456789012"), S("EAN-13:4006381333931") }));
}

TEST_F(DocumentPages, ContinuousEnvelopesPrintThroughTheirLayout)
{
    if (!HaveTool(S("pdftotext")) || !HaveTool(S("pdftoppm")))
        GTEST_SKIP() << "pdftotext or pdftoppm (poppler-utils) is not installed";
    // Turns on continuous envelope printing; the company name and address set next are expected as
    // the sender on the envelope.
    Exec(S("update systemset set f_value='true' where mkey='单据打印配置' and name='打印信封时使用连续打印'"));
    Exec(S("update systemset set f_value='明亮眼镜店' where mkey='本单位信息' and name='单位全名'"));
    Exec(S("update systemset set f_value='北京市东城区光明路8号' where mkey='本单位信息' and name='单位地址'"));
    ListPrint::ListGrid g;
    // The second customer has an empty address and is expected to get no envelope, so exactly one
    // PDF must result.
    g.captions = { S("id"), S("行号"), S("全名"), S("联系人"), S("联系电话"), S("通信地址"), S("邮编") };
    g.rows = { { S("1"), S("1"), S("东城眼镜店"), S("刘经理"), S("010-66668888"), S("上海市南京路100号"), S("200001") },
               { S("2"), S("2"), S("西城眼镜店"), S(""), S(""), S(""), S("100032") } };
    ListPrint::PrintEnvelopes(S("批发客户录入"), g, 1);
    ASSERT_EQ(pdfs.size(), 1) << "the customer without an address gets no envelope";
    // No message may be shown while the envelopes print.
    EXPECT_TRUE(m_captured->shown.isEmpty());
    const QString text = Text(pdfs[0]);
    for (const char* expected : { "上海市南京路100号", "东城眼镜店 刘经理", "收", "电话：010-66668888", "明亮眼镜店", "北京市东城区光明路8号" })
        EXPECT_TRUE(text.contains(S(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(Drawn(QImage(PageImage(pdfs[0], S("envelope-wholesale-customer")))));
}
