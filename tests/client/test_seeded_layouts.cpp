// The print layouts a shop gets on the first day: every one with line
// columns lays them out on its own paper between its own margins, and so
// does each document's layout after its first print has matched its items
// to the document's columns, so that a first print is not refused for its
// width. A document of every layout, filled as a shop fills it (a member
// customer, a 13-digit barcode, a lens named with its powers), previews
// through the real print window with no text over another and none cut.
#include "documentfixture.h"
#include "loginfixture.h"
#include "printing/Uprintset.h"
#include "printing/printlayout.h"
#include "printing/reportlayout.h"
#include "shell/metadata.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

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

// The document layouts and the entries that print them.
struct DocumentLayout {
    const char* entry;
    bool special;
    const char* layout;
};
const DocumentLayout kDocumentLayouts[] = {
    { "零售单录入", false, "零售单打印" },       { "零售单录入", true, "零售单特殊打印" },
    { "批发单录入", false, "批发单打印" },       { "进货单录入", false, "进货单打印" },
    { "进货退货单录入", false, "进货退货单打印" }, { "销售退货单录入", false, "销售退货单打印" },
    { "同价调拨单录入", false, "同价调拨单打印" }, { "变价调拨单录入", false, "变价调拨单打印" },
};

using SeededLayouts = ClientFixture;
using FirstDocumentPrints = DocumentFixture;

// What is wrong with a report as laid out: a text that runs over another
// or off the printable width, a column caption or line value wider than its
// column (a value is cut at the column's edge). Texts are measured with the
// font they print with.
QStringList LayoutFaults(const TfmyReport& r)
{
    using namespace Report;
    constexpr double eps = 0.01;
    QStringList faults;
    const double width = r.BandWidth();
    const auto textOf = [](const Element& e) { return e.kind == ElementKind::PageNumber ? QStringLiteral("999") : e.text; };
    const auto name = [&](const Element& e) { return QLatin1Char('"') + textOf(e) + QLatin1Char('"'); };
    for (BandKind b : { Title, ColumnHeader, Summary, PageFooter }) {
        const Band& band = r.band(b);
        if (!band.prints())
            continue;
        QList<const Element*> texts;
        for (const Element& e : band.elements)
            if ((e.kind == ElementKind::Label || e.kind == ElementKind::Memo || e.kind == ElementKind::PageNumber) && !textOf(e).isEmpty())
                texts << &e;
        for (const Element* e : texts) {
            const double right = e->left + qMax(e->width, TextSizeMm(e->font, textOf(*e)).width());
            if (e->left < -eps || (e->kind != ElementKind::Memo && right > width + eps))
                faults << QStringLiteral("band %1: %2 leaves the paper (%3 to %4 of %5 mm)").arg(b).arg(name(*e)).arg(e->left).arg(right).arg(width);
        }
        for (qsizetype i = 0; i < texts.size(); ++i)
            for (qsizetype j = i + 1; j < texts.size(); ++j) {
                const Element &a = *texts[i], &c = *texts[j];
                if (a.left < c.right() - eps && c.left < a.right() - eps && a.top < c.bottom() - eps && c.top < a.bottom() - eps)
                    faults << QStringLiteral("band %1: %2 runs into %3").arg(b).arg(name(a), name(c));
            }
    }
    // Columns: the caption and every line's value within the column.
    QList<const Element*> values, captions;
    for (const Element& e : r.band(Detail).elements)
        if (e.kind == ElementKind::DataText)
            values << &e;
    for (const Element& e : r.band(ColumnHeader).elements)
        if (e.kind == ElementKind::Label)
            captions << &e;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Element& v = *values[i];
        if (i < captions.size() && captions[i]->left + TextSizeMm(captions[i]->font, captions[i]->text).width() > v.right() + eps)
            faults << QStringLiteral("column %1: its caption is wider than the column").arg(captions[i]->text);
        for (int row = 0; r.DataSet && row < r.DataSet->Count(); ++row) {
            const QString text = r.DataSet->Value(row, v.field);
            const double w = TextSizeMm(v.font, text).width();
            if (w > v.width + eps)
                faults << QStringLiteral("column %1: \"%2\" is %3 mm in %4 mm").arg(i < captions.size() ? captions[i]->text : v.field, text).arg(w).arg(v.width);
        }
    }
    return faults;
}

// A shop's day: a member customer, a wholesale customer, a supplier, two
// stores, a frame with a 13-digit barcode and a lens named with its powers.
class ShippedDocumentPrints : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        for (const char* t : { "store", "goods", "storegoods", "maincheck", "detailcheck", "customer" })
            Exec(QStringLiteral("delete from ") + QLatin1String(t));
        Exec(S("insert into store (id, number, name) values (1, '001', '总店'), (2, '002', '城东分店')"));
        Exec(S("insert into goods (id, number, name, unit, class, jhprice, lsprice, price2, dbprice, ifdz, jfl) values "
               "(1, '6901234567892', '明月金属全框：M8012：52-18：黑色', '副', '/镜架', 260, 1280, 680, 500, '是', 0), "
               "(2, '6923456789013', '明月：1.56：加膜：非球面：-12.00/-2.25', '片', '/镜片', 95, 388, 198, 150, '是', 0)"));
        Exec(S("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values "
               "(1, 1, 1, 120, 31200), (2, 1, 2, 240, 22800), (3, 2, 1, 0, 0), (4, 2, 2, 0, 0)"));
        Exec(S("insert into customer (id, number, name, class, hykh, hyjb, jf, xfmoney, gmcs, bp, lxphone) values "
               "(1, 'LS000123', '欧阳明月', '/零售客户', '8800012345', '一级会员', 1250, 12580.5, 12, '13812345678', '010-66668888'), "
               "(2, 'PF000123', '东城区明亮眼镜有限公司', '/批发客户', '', '', 0, 0, 0, '13912345678', '010-66669999')"));
        for (const char* t : { "store", "goods", "storegoods", "customer" })
            Exec(S("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(t)));
        Exec(S("update systemset set f_value='false' where mkey='单据打印配置'"));
        Exec(S("update systemset set f_value='北京明亮眼镜有限公司' where mkey='本单位信息' and name='单位全名'"));
        Exec(S("update systemset set f_value='北京市东城区光明路8号' where mkey='本单位信息' and name='单位地址'"));
        Exec(S("update systemset set f_value='010-66668888' where mkey='本单位信息' and name='单位电话'"));
    }

    // What a clerk fills into a header field of that caption.
    static QString HeaderValue(const QString& entry, const QString& caption)
    {
        const bool retail = entry.startsWith(S("零售"));
        static const QHash<QString, QString> values = {
            { S("客户编号"), S("LS000123") }, { S("客商编号"), S("PF000123") }, { S("会员卡号"), S("8800012345") },
            { S("手机"), S("13812345678") }, { S("电话"), S("010-66668888") }, { S("性别"), S("女") }, { S("生日"), S("1985-06-18") },
            { S("客户类别"), S("/零售客户/2024年03月") }, { S("地址"), S("北京市东城区光明路8号") }, { S("介绍人"), S("司马光明") },
            { S("介绍人卡号"), S("8800012300") }, { S("积分"), S("1250") }, { S("会员级别"), S("一级会员") }, { S("消费金额"), S("12580.5") },
            { S("购买次数"), S("12") }, { S("发货仓库"), S("总店") }, { S("收货仓库"), S("城东分店") }, { S("验光师"), S("欧阳明") },
            { S("取镜日期"), S("2024-03-05") }, { S("球镜(右)"), S("-12.00") }, { S("柱镜(右)"), S("-2.25") }, { S("轴向(右)"), S("180") },
            { S("配镜度数(右)"), S("-12.00/-2.25×180") }, { S("球镜(左)"), S("-11.75") }, { S("柱镜(左)"), S("-2.00") },
            { S("轴向(左)"), S("175") }, { S("配镜度数(左)"), S("-11.75/-2.00×175") }, { S("下加光"), S("+2.50") }, { S("瞳距"), S("64/62") },
            { S("用途"), S("远用") }, { S("收款帐户"), S("现金") }, { S("成交金额"), S("12680.5") }, { S("实收金额"), S("12680.5") },
            { S("订单编号"), S("000123") }, { S("客商电话"), S("010-66669999") }, { S("客商手机"), S("13912345678") },
            { S("联系人"), S("欧阳明亮") }, { S("客商地址"), S("北京市东城区光明路108号") }, { S("说明"), S("顾客要求加急，周五取镜。") },
        };
        if (caption == S("客户全名") || caption == S("往来客商") || caption == S("供货商"))
            return retail ? S("欧阳明月") : S("东城区明亮眼镜有限公司");
        return values.value(caption);
    }
    // The header filled as a clerk fills it, field by field.
    static void FillHeader(TFwcheck& w)
    {
        for (const WritesetRow& r : w.Qgetset) {
            const QString value = HeaderValue(w.DocEntryName, r.cfname);
            QWidget* control = w.ControlOfOrd(r.ord);
            if (value.isEmpty() || !control)
                continue;
            if (auto* e = qobject_cast<QLineEdit*>(control))
                e->setText(value);
            else if (auto* c = qobject_cast<QComboBox*>(control))
                c->setCurrentText(value);
            else if (auto* m = qobject_cast<QPlainTextEdit*>(control))
                m->setPlainText(value);
        }
    }
};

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
    for (const DocumentLayout& c : kDocumentLayouts) {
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

TEST_F(ShippedDocumentPrints, EveryLayoutPrintsWithoutOverlapOrCut)
{
    // The shipped document layouts (those with a document number) are all here.
    QSqlQuery q(m_module->Dbsetdata);
    ASSERT_TRUE(q.exec(S("select distinct pname from printset where setname='上部' and cfname='单据编号'")));
    QStringList shipped, tested;
    while (q.next())
        shipped << q.value(0).toString();
    for (const DocumentLayout& c : kDocumentLayouts)
        tested << S(c.layout);
    shipped.sort();
    tested.sort();
    ASSERT_EQ(shipped, tested);

    QStringList faults;
    QString previewed;
    struct Sink {
        Report::ReportSink kept;
        ~Sink() { Report::SetReportSink(kept); }
    } sink { Report::SetReportSink([&](TfmyReport& report, Report::Output) {
        previewed = report.Title;
        faults << LayoutFaults(report);
    }) };
    // The real print window: shown, 预览 clicked, closed.
    ScopedOpener print(S("TFprintset"), [](WindowFields& f) {
        TFprintset window;
        window.PrintName = f.value(S("PrintName"));
        window.PrintTable = f.value(S("PrintTable"));
        if (f.contains(S("PrintMemo")))
            window.PrintMemo = f.value(S("PrintMemo")).split(QLatin1Char('\n'));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.SpeedButton10, Qt::LeftButton);
        window.close();
    });
    for (const DocumentLayout& c : kDocumentLayouts) {
        SCOPED_TRACE(c.layout);
        faults.clear();
        previewed.clear();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S(c.entry)));
        FillHeader(w);
        for (int row = 1; row <= 2; ++row) {
            TypeCell(w.Grid(), row, Column(w, S("商品编号")), row == 1 ? S("6901234567892") : S("6923456789013"));
            TypeCell(w.Grid(), row, Column(w, S("数量")), row == 1 ? S("2") : S("12"));
        }
        ASSERT_EQ(Cell(w.Grid(), 2, Column(w, S("商品全名"))), S("明月：1.56：加膜：非球面：-12.00/-2.25"));
        if (c.special)
            w.PrintSpecialClick();
        else
            QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        ASSERT_EQ(print.opened.size() > 0 ? print.opened.last().value(S("PrintName")) : QString(), S(c.layout));
        EXPECT_FALSE(previewed.isEmpty()) << "previewed";
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << ShownTexts().join(QLatin1Char(' ')).toStdString();
        w.DocSaved = true;
        w.close();
    }
}
