// The print layouts a shop gets on the first day: every one with line
// columns lays them out on its own paper between its own margins, and so
// does each document's layout after its first print has matched its items
// to the document's columns, so that a first print is not refused for its
// width.
#include "documentfixture.h"
#include "loginfixture.h"
#include "printing/printlayout.h"
#include "printing/reportlayout.h"
#include "shell/metadata.h"

#include <QSqlQuery>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Empty when the layout's rows build a page; otherwise the refusal.
QString LayoutRefusal(QSqlDatabase db, const QString& pname)
{
    ReportLayoutInput in;
    in.rows = FormMetadata::PrintLayout(db, pname);
    const QFont font = PrintLayout::LayoutFont(PrintLayout::kDefaultFace, PrintLayout::kDefaultSize);
    in.titleFont = in.subtitleFont = in.tableFont = in.footerFont = in.otherFont = font;
    in.businessDate = S("2012-08-28");
    TfmyReport report;
    QString message, caption;
    return LayoutPrintReport(report, in, &message, &caption) ? QString() : message;
}

using SeededLayouts = ClientFixture;
using FirstDocumentPrints = DocumentFixture;

} // namespace

TEST_F(SeededLayouts, EachFitsItsColumnsOnItsPaper)
{
    QSqlDatabase db = m_module->Dbsetdata;
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(S("select distinct pname from printset where setname='表格' order by pname")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    ASSERT_TRUE(names.contains(S("工资条打印")));
    for (const QString& name : names)
        EXPECT_EQ(LayoutRefusal(db, name), QString()) << name.toStdString();
}

TEST_F(FirstDocumentPrints, EachDocumentFitsItsPaperAfterItsFirstPrint)
{
    OneFrameShop();
    ScopedOpener print(S("TFprintset"));
    struct Case {
        const char* entry;
        bool special;
        const char* layout;
    };
    const Case cases[] = {
        { "零售单录入", false, "零售单打印" },       { "零售单录入", true, "零售单特殊打印" },
        { "批发单录入", false, "批发单打印" },       { "进货单录入", false, "进货单打印" },
        { "进货退货单录入", false, "进货退货单打印" }, { "销售退货单录入", false, "销售退货单打印" },
        { "同价调拨单录入", false, "同价调拨单打印" }, { "变价调拨单录入", false, "变价调拨单打印" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const qsizetype before = print.opened.size();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S(c.entry)));
        w.PrintDocument(c.special);
        ASSERT_EQ(print.opened.size(), before + 1);
        EXPECT_EQ(print.opened.last().value(S("PrintName")), S(c.layout));
        EXPECT_EQ(LayoutRefusal(m_module->Dbsetdata, S(c.layout)), QString());
        w.DocSaved = true;
        w.close();
    }
}
