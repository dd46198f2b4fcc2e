// The document window prints, prints after an audit, labels its goods and
// takes stored-value cards, against a real server; the print windows are
// replaced by recorders that read the staged lines while they are open.
#include "dialogscript.h"
#include "documentfixture.h"
#include "localrows.h"
#include "../server/ledgerinvariants.h"
#include "printing/Uprintset.h"
#include "printing/printlayout.h"
#include "printing/xlsxbook.h"
#include "savedialog.h"
#include "sheetcells.h"
#include "shell/openers.h"

#include <QPushButton>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// What a print window was opened with, and what it found staged.
struct Opened {
    // The fields the print window was opened with.
    WindowFields fields;
    // Rows of the print table as read at the moment of opening, each columns joined by '|'.
    QStringList staged;
    // Rows of printtemp2, read only when that table exists at opening time; empty otherwise.
    QStringList lens;
};

// Fixture for printing, labels and cards. It seeds two lenses whose numbers differ only by leading
// zeros, turns off print and SMS options, replaces both print windows with recorders and queues
// answers for the window's questions.
class DocumentPrint : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        // '123' and '0000123' differ only in leading zeros; the workbook test checks that 0000123
        // stays text, and the renumbering test that the two never end with one barcode.
        Exec(S("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) values "
               "(2, '123', '镜片：某品牌：1.56：-1.00/-0.50', '片', '/镜片', 30, 100, '是', 0),"
               "(3, '0000123', '镜片：某品牌：1.56：-2.00/-0.50', '片', '/镜片', 30, 100, '是', 0)"));
        // Each lens starts with 10 on hand, which the refused-audit tests exceed by asking for 20.
        Exec(S("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (2, 1, 2, 10, 300), (3, 1, 3, 10, 300)"));
        Exec(S("update systemset set f_value='3' where mkey='标识' and name in ('goods','storegoods')"));
        // Options earlier tests of the suite switched on.
        Exec(S("update systemset set f_value='false' where mkey='单据打印配置' or (mkey='短信配置' and name='零售单审核后是否自动发送')"));
        // Employee 5 is deleted and inserted again so its name is certain; the label test sets
        // agentid 5 and expects that name in the label layout.
        Exec(S("delete from employee where id=5"));
        Exec(S("insert into employee (id, number, name) values (5, 'E5', '李四')"));
        Exec(S("update systemset set f_value='明亮眼镜店' where mkey='本单位信息' and name='单位全名'"));
        // The openers in place before the test are kept so TearDown can put them back after the
        // recorders replace them.
        for (const char* target : { "TFprintset", "TFtmprintset" })
            m_kept << qMakePair(S(target), FindWindowOpener(S(target)));
        Record(S("TFprintset"), S("select * from printtemp"), &printed);
        Record(S("TFtmprintset"), S("select number, sl from printtemp"), &labels);
        // Questions are recorded in order; each takes the next queued answer, and once the queue
        // is empty every question is answered 1.
        TFwcheck::SetQuestioner([this](const QString& text, bool) {
            m_questions << text;
            return answers.isEmpty() ? 1 : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The recorders capture the fixture's lists by pointer, so the kept openers must be
        // restored before the fixture is gone.
        for (const auto& [target, opener] : m_kept)
            RegisterWindowOpener(target, opener);
        DocumentFixture::TearDown();
    }
    // The opener runs while the print window would be open; reading the table then is the only
    // chance, since the window drops it after the print.
    void Record(const QString& target, const QString& select, QList<Opened>* into)
    {
        RegisterWindowOpener(target, [select, into](WindowFields& f) {
            Opened o { f, LocalRows(::data->Dbsetdata, select), {} };
            // The lens table exists only for prints that group lenses, so it is read only when
            // present.
            if (PrintLayout::TableExists(::data->Dbsetdata, PrintLayout::kLensTemp))
                o.lens = LocalRows(::data->Dbsetdata, S("select * from printtemp2"));
            *into << o;
        });
    }
    void Option(const char* mkey, const char* name, bool on)
    {
        // Writes 'true' or 'false' into the one systemset row named by mkey and name; no row
        // changes if none matches.
        Exec(S("update systemset set f_value='") + (on ? S("true") : S("false")) + S("' where mkey='") + S(mkey) + S("' and name='")
             + S(name) + S("'"));
    }
    // Types a line's goods code and, when given, its quantity.
    void Line(TFwcheck& w, int row, const char* code, const char* qty = nullptr)
    {
        TypeCell(w.Grid(), row, Column(w, S("商品编号")), S(code));
        if (qty)
            TypeCell(w.Grid(), row, Column(w, S("数量")), S(qty));
    }
    QStringList Layout(const QString& pname, const QString& where)
    {
        // Rows of the layout's printset items, as cfname|content|ifp, in rowid order, so the
        // expected lists follow the layout's own order rather than the order of the in clause.
        return LocalRows(::data->Dbsetdata, S("select cfname, content, ifp from printset where pname='") + pname + S("' and ") + where + S(" order by rowid"));
    }
    QStringList Shown() const
    {
        // The texts of all messages captured so far, in the order they were shown.
        QStringList texts;
        for (const ::Shown& s : m_captured->shown)
            texts << s.text;
        return texts;
    }

    // printed records the document print window, labels the label window; a test clears them to
    // count one step's opens.
    QList<Opened> printed, labels;
    // Queued answers for the window's questions, taken from the front.
    QList<int> answers;
    QList<QPair<QString, WindowOpener>> m_kept;
};

} // namespace

TEST_F(DocumentPrint, RetailDocumentStagesItsLinesAndFillsItsLayout)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("零售单录入")));
    ASSERT_TRUE(w.SpeedButton3->isEnabled());
    w.NamedEdit(S("khname"))->setText(S("王五"));
    Line(w, 1, "G001", "2");
    Line(w, 2, "123");
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].fields.value(S("PrintName")), S("零售单打印"));
    EXPECT_EQ(printed[0].fields.value(S("PrintTable")), S("printtemp"));
    EXPECT_EQ(printed[0].fields.value(S("DirectPrint")), QString());
    ASSERT_EQ(printed[0].staged.size(), 2);
    EXPECT_TRUE(printed[0].staged[0].startsWith(S("1|G001|镜架A|副|2|150|1|300|"))) << printed[0].staged[0].toStdString();
    EXPECT_TRUE(printed[0].staged[1].startsWith(S("2|123|镜片：某品牌：1.56：-1.00/-0.50|片|1|100|1|100|"))) << printed[0].staged[1].toStdString();
    // The total 400 is 300 + 100; the customer, company and operator are filled into the layout as
    // well.
    EXPECT_EQ(Layout(S("零售单打印"), S("cfname in ('客户全名','合计金额','合计金额大写','公司全称','操作员')")),
              (QStringList { S("客户全名|王五|true"), S("合计金额|400|true"), S("合计金额大写|肆佰元整|true"), S("操作员|超级用户|true"),
                             S("公司全称|明亮眼镜店|true") }));
    // The staging table exists only while the print window is open; the recorder saw it, and after
    // the print it is gone.
    EXPECT_FALSE(PrintLayout::TableExists(::data->Dbsetdata, PrintLayout::kPrintTemp)) << "dropped after the print";
    EXPECT_EQ(One(S("select count(*) from maincheck")).toInt(), 0) << "printing alone saves nothing";

    // With the print-type choice the menu offers 特殊打印.
    w.ChoosePrintType = true;
    w.PrintSpecialClick();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[1].fields.value(S("PrintName")), S("零售单特殊打印"));
    EXPECT_EQ(w.PopupMenu4->actions().size(), 2);
    EXPECT_EQ(w.N6->text(), S("普通打印"));
}

// The print window's spreadsheet of a retail sale: the document number, the
// mobile number and the goods number stay as typed, the quantities, amounts
// and totals are numbers.
TEST_F(DocumentPrint, TheWorkbookKeepsNumbersAsTypedAndWritesAmountsAsNumbers)
{
    // The real print window is registered, so the workbook comes from its export rather than from
    // a recorder.
    RegisterPrintingOpeners(); // the real print window
    QStringList written;
    const WorkbookOpener keptOpener = SetWorkbookOpener([&written](const QString& path) {
        written << path;
        return true;
    });
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("零售单录入")));
    auto* number = qobject_cast<QLineEdit*>(FieldControl(w, S("number")));
    auto* mobile = qobject_cast<QLineEdit*>(FieldControl(w, S("khsj")));
    ASSERT_TRUE(number && mobile);
    number->setText(S("000005"));
    mobile->setText(S("013800138000"));
    Line(w, 1, "0000123", "2");
    const QString path = m_dir.filePath(S("零售单.xlsx"));
    // When the print window goes modal, the save dialog is primed with the path, button 5 writes
    // the workbook, and the window is rejected so the test continues.
    WhenModal<TFprintset>([path](TFprintset* print) {
        WhenSaveDialog(path);
        print->SpeedButton5Click();
        print->reject();
    });
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    SetWorkbookOpener(keptOpener);
    ASSERT_EQ(written, QStringList { path });
    const QHash<QString, SheetCell> cells = ReadSheet(path);
    // An item's value is right of its name; a column's lines are under its
    // header.
    auto find = [&cells](const QString& text) {
        // Returns the first cell whose value equals the text, in hash order; the names searched
        // for appear once on the sheet.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.value().value == text)
                return it.key();
        return QString();
    };
    // The next column is made by bumping the first character of the reference, which holds for
    // single-letter columns only; B7 becomes C7.
    auto right = [](const QString& ref) { return QString(QChar(ref.at(0).unicode() + 1)) + ref.mid(1); };
    // The row below keeps the first character as the column, so it too holds for single-letter
    // columns only; B7 becomes B8.
    auto below = [](const QString& ref) { return ref.left(1) + QString::number(ref.mid(1).toInt() + 1); };
    const struct {
        const char* name;
        bool item; // an item (value right of it) or a column (line below it)
        const char* value;
        // Whether the sheet stores the cell as a number; leading zeros such as 000005 survive only
        // as text.
        bool number;
    } expected[] = {
        { "单据编号：", true, "000005", false }, { "手机：", true, "013800138000", false }, { "合计数量：", true, "2", true },
        { "合计金额：", true, "200", true },     { "商品编号", false, "0000123", false },  { "数量", false, "2", true },
        { "金额", false, "200", true },          { "合计金额大写：", true, "贰佰元整", false },
    };
    for (const auto& e : expected) {
        const QString at = find(S(e.name));
        ASSERT_FALSE(at.isEmpty()) << e.name;
        const SheetCell cell = cells.value(e.item ? right(at) : below(at));
        EXPECT_EQ(cell.value, S(e.value)) << e.name;
        EXPECT_EQ(cell.number, e.number) << e.name;
    }
}

// With grouping by stem and price, power ranges and sorting by full name switched on, the
// wholesale print stages one row per group and a lens table listing each power.
TEST_F(DocumentPrint, WholesaleGroupsByStemAndPriceWithPowerRanges)
{
    Option("单据打印配置", "批发单打印时将商品按品名和价格进行统计", true);
    Option("单据打印配置", "商品统计打印时同时打印光度的范围", true);
    Option("单据打印配置", "批发单打印时按商品全名进行排序", true);
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("批发单录入")));
    // The window reads the grouping option when it opens.
    EXPECT_TRUE(w.PrintGroupByNamePrice);
    Line(w, 1, "123", "1");
    Line(w, 2, "0000123", "2");
    Line(w, 3, "G001", "1");
    // Both lenses are priced 100 so they share a stem and a price and fall into one group; the
    // frame stays a group of its own.
    for (int row : { 1, 2 })
        TypeCell(w.Grid(), row, Column(w, S("价格")), S("100"));
    w.PrintDocument(false);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].fields.value(S("PrintName")), S("批发单打印"));
    // Three lines make two staged rows.
    ASSERT_EQ(printed[0].staged.size(), 2);
    // Sorted by full name, each keeping the number it was staged with.
    EXPECT_TRUE(printed[0].staged[0].startsWith(S("2|G001|镜架A|"))) << printed[0].staged[0].toStdString();
    // The lens group is named by its stem with the powers as ranges, −1.00 to −2.00 and −0.50 to
    // −0.50, and keeps the staged number 1 while the frame, sorted first, keeps 2.
    EXPECT_TRUE(printed[0].staged[1].startsWith(S("1|123|镜片：某品牌：1.56(-1.00至-2.00/-0.50至-0.50)|片|"))) << printed[0].staged[1].toStdString();
    // The group adds the quantities, 1 + 2 = 3, at the shared price 100, for 300.
    EXPECT_TRUE(printed[0].staged[1].contains(S("|3|100|")) && printed[0].staged[1].endsWith(S("|300"))) << printed[0].staged[1].toStdString();
    // One lens row per goods with its quantity in brackets, the frame included.
    EXPECT_EQ(printed[0].lens, (QStringList { S("镜片：某品牌：1.56|-1.00/-0.50(1)"), S("镜片：某品牌：1.56|-2.00/-0.50(2)"), S("镜架A|镜架A(1)") }));
    EXPECT_EQ(Layout(S("批发单打印"), S("cfname='光度明细'")).size(), 1);
    // The lens table is dropped once the print is done.
    EXPECT_FALSE(PrintLayout::TableExists(::data->Dbsetdata, PrintLayout::kLensTemp));
}

// With print-then-audit on, a retail print first saves and audits. On success it prints and
// closes; a stock refusal, a missing right or a failing SMS send each stop the print.
TEST_F(DocumentPrint, PrintThenAuditAuditsThenPrintsOrPrintsNothing)
{
    Option("单据打印配置", "零售单打印后审核入帐", true);

    // Audited and printed; the window closes.
    {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        EXPECT_TRUE(w.AuditAfterPrint);
        w.NamedEdit(S("khname"))->setText(S("王五"));
        Line(w, 1, "G001");
        w.PrintDocument(false);
        EXPECT_EQ(printed.size(), 1);
        // A successful audit and print hides the window.
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(One(S("select ifcheck from maincheck where id=") + QString::number(w.DocId)).toString(), S("true"));
        // The frame's stock 10 falls to 9 after selling one.
        EXPECT_EQ(One(S("select kcnumber from storegoods where goodsid=1")).toDouble(), 9);
    }
    // Refused by a stock problem: shown, nothing stored (the save and the
    // audit go together), the sale left in the window, nothing printed.
    {
        const QVariant sales = One(S("select count(*) from maincheck"));
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        w.NamedEdit(S("khname"))->setText(S("赵六"));
        // 20 is more than the 9 left, so the audit refuses the sale.
        Line(w, 1, "G001", "20");
        w.PrintDocument(false);
        // Still one print: the refused sale printed nothing.
        EXPECT_EQ(printed.size(), 1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.DocAction, S("添加"));
        EXPECT_EQ(w.DocId, 0);
        // The save and the audit go together, so the refusal leaves the count of documents where
        // it was.
        EXPECT_EQ(One(S("select count(*) from maincheck")), sales);
        ASSERT_FALSE(m_captured->shown.isEmpty());
        EXPECT_TRUE(m_captured->shown.last().text.contains(S("将会出现负库存"))) << m_captured->shown.last().text.toStdString();
        w.DocSaved = true;
    }
    // Without the audit right nothing is audited or printed.
    {
        m_captured->shown.clear();
        // An operator without the audit right gets the sale saved, the window switched to 修改 with
        // an id, but not audited and not printed.
        m_main->OperatorName = S("张三");
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        w.NamedEdit(S("khname"))->setText(S("钱七"));
        Line(w, 1, "G001");
        w.PrintDocument(false);
        EXPECT_EQ(printed.size(), 1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.DocAction, S("修改"));
        ASSERT_GT(w.DocId, 0);
        EXPECT_EQ(One(S("select ifcheck from maincheck where id=") + QString::number(w.DocId)).toString(), S("false"));
        EXPECT_TRUE(Shown().contains(S("对不起，您没有此项操作的权限。"))) << Shown().join(S(" / ")).toStdString();
        m_main->OperatorName = S("超级用户");
    }
    // SMS after the audit without an SMS account: audited, closed, nothing printed.
    {
        m_captured->shown.clear();
        // With SMS after the audit on and no SMS account, the sale is audited and the window
        // closes, but the SMS message stops the print.
        Option("短信配置", "零售单审核后是否自动发送", true);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        w.NamedEdit(S("khname"))->setText(S("孙八"));
        Line(w, 1, "G001");
        w.PrintDocument(false);
        EXPECT_EQ(printed.size(), 1);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(One(S("select ifcheck from maincheck where id=") + QString::number(w.DocId)).toString(), S("true"));
        EXPECT_TRUE(Shown().contains(S("请先注册短信用户。"))) << Shown().join(S(" / ")).toStdString();
    }
}

// What a print that audits puts on paper is the stored, audited sale: the
// deal amount the save fills, what was received as the save recomputes it
// from the money tendered and the change, and the amount in capitals.
TEST_F(DocumentPrint, PrintThenAuditPrintsTheStoredAmounts)
{
    Option("单据打印配置", "零售单打印后审核入帐", true);
    const struct {
        const char* customer;
        const char* tendered;
        const char* change;
        const char* received;
    } cases[] = { { "王五", "", "", "300" }, { "赵六", "500", "200", "250" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received);
        printed.clear();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        ASSERT_TRUE(w.AuditAfterPrint);
        w.NamedEdit(S("khname"))->setText(S(c.customer));
        // Two at 150 gives the deal amount 300, which the save fills in.
        Line(w, 1, "G001", "2"); // 2 x 150
        w.Qmcheck.SetText(S("skmoney"), S(c.tendered));
        w.Qmcheck.SetText(S("zbmoney"), S(c.change));
        w.Qmcheck.SetText(S("sfmoney"), S(c.received));
        w.PrintDocument(false);
        ASSERT_EQ(printed.size(), 1) << Shown().join(S(" / ")).toStdString();
        const QString id = QString::number(w.DocId);
        EXPECT_EQ(One(S("select ifcheck from maincheck where id=") + id).toString(), S("true"));
        EXPECT_EQ(One(S("select cjmoney from maincheck where id=") + id).toDouble(), 300);
        EXPECT_EQ(One(S("select sfmoney from maincheck where id=") + id).toDouble(), 300);
        EXPECT_EQ(Layout(S("零售单打印"), S("cfname in ('成交金额','实收金额','成交金额大写')")),
                  (QStringList { S("成交金额|300|true"), S("实收金额|300|true"), S("成交金额大写|叁佰元整|true") }));
    }
    // The ledger checks run over the whole business database after both sales.
    const QStringList faults = books::SubjectFaults(m_business) + books::BalanceFaults(m_business) + books::CounterpartFaults(m_business);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(S("\n")).toStdString();
}

TEST_F(DocumentPrint, SupermarketModePrintsDirectlyAfterSaving)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("零售单录入"), true));
    w.NamedEdit(S("khname"))->setText(S("王五"));
    Line(w, 1, "G001");
    w.PrintDocument(false);
    // On failure the message shows the shown texts, the window's action and its id, to tell where
    // the save or audit stopped.
    ASSERT_EQ(printed.size(), 1) << Shown().join(S(" / ")).toStdString() << " action " << w.DocAction.toStdString() << " id " << w.DocId;
    // Supermarket mode prints directly and audits after printing without any option being set.
    EXPECT_EQ(printed[0].fields.value(S("DirectPrint")), S("true"));
    EXPECT_TRUE(w.DirectPrint && w.AuditAfterPrint);
    EXPECT_EQ(One(S("select count(*) from maincheck where ifcheck='true'")).toInt(), 1);
}

// Label printing on a purchase document needs a chosen line and stages every line with its
// quantity. Renumbering follows only when both questions are answered Yes, and a code holding a
// letter stops the pass.
TEST_F(DocumentPrint, PurchaseLabelsStageEveryLineAndRenumberOnlyWhenAskedTwice)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("进货单录入")));
    ASSERT_TRUE(w.SpeedButton12->isVisible());
    EXPECT_EQ(w.SpeedButton12->text(), S("打印标签(&X)"));
    // No line chosen yet.
    w.Grid()->setCurrentCell(0, 0);
    w.SpeedButton12Click();
    EXPECT_TRUE(Shown().contains(S("请先选中一行商品。")));
    EXPECT_TRUE(labels.isEmpty());

    w.SetHeaderText(S("agentid"), S("5"));
    Line(w, 1, "G001", "2");
    Line(w, 2, "123");
    TypeCell(w.Grid(), 2, Column(w, S("数量")), S(""));
    Line(w, 3, "0000123", "5");
    w.Grid()->setCurrentCell(0, Column(w, S("数量")));
    // The first question answered No skips renumbering, so goods 2 keeps its number.
    answers = { 0 }; // no barcodes
    w.SpeedButton12Click();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].staged, (QStringList { S("G001|2"), S("123|1"), S("0000123|5") }));
    EXPECT_EQ(labels[0].fields.value(S("LabelTitle")), S("进货标签打印"));
    EXPECT_EQ(labels[0].fields.value(S("BarcodeLength")), S("4"));
    EXPECT_EQ(One(S("select number from goods where id=2")).toString(), S("123"));
    EXPECT_EQ(LocalRows(::data->Dbsetdata, S("select cfname, content, ptype from printset where pname='商品标签打印' and efname='jsr'")),
              QStringList { S("经手人：李四|李四|名") });
    EXPECT_EQ(LocalRows(::data->Dbsetdata, S("select content from printset where pname='商品标签打印' and efname in ('name','number') order by efname")),
              (QStringList { S("镜架A"), S("G001") }));

    // Yes twice: G001 holds a letter, so the pass stops at once.
    answers = { 1, 1 };
    w.SpeedButton12Click();
    EXPECT_EQ(labels.size(), 1);
    EXPECT_EQ(m_captured->shown.last().text, S("请使用数字进行编码。"));
    EXPECT_EQ(w.Grid()->currentRow(), 0);
}

// '123' and '0000123' share one stem once padded to seven digits. Renumbering turns goods 2 into
// 00001236 and leaves goods 3 as 0000123, then stops with the digits message before any label
// window opens.
TEST_F(DocumentPrint, RenumberingNeverGivesTwoGoodsOneBarcode)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("进货单录入")));
    Line(w, 1, "123");
    Line(w, 2, "0000123");
    answers = { 1, 1 };
    w.SpeedButton12Click();
    EXPECT_TRUE(labels.isEmpty());
    EXPECT_EQ(m_captured->shown.last().text,
              S("商品编码只能输入7位或12位，最后一位由系统自动生成，请保证自己输入的前7位或前12位不重码。"));
    EXPECT_EQ(One(S("select number from goods where id=2")).toString(), S("00001236"));
    EXPECT_EQ(One(S("select number from goods where id=3")).toString(), S("0000123"));
    EXPECT_EQ(Cell(w.Grid(), 1, Column(w, S("商品编号"))), S("00001236"));
    EXPECT_EQ(w.Grid()->currentRow(), 1);
}

// ---------------------------------------------------------------- card

namespace {

// Adds a card with balance 300 and replaces the card dialog: each run records its mode and, while
// replies are queued, takes the next reply as its results and counts as accepted; with none left
// the dialog is not accepted.
class CounterCard : public DocumentPrint {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentPrint::SetUp());
        for (const char* table : { "card", "cardinout" })
            Exec(S("delete from ") + QLatin1String(table));
        // Card K001 starts at 300; the tests trace its balance from there.
        Exec(S("insert into card (id, number, name, ljmoney, qcmoney, mima) values (1, 'K001', '王丽', 300, 0, '123')"));
        Exec(S("update systemset set f_value='1' where mkey='标识' and name='card'"));
        // The dialog's answers, as the card modes give them.
        m_runner = SetDialogRunner([this](TFdialog& d) {
            modes << d.DialogMode;
            if (!replies.isEmpty()) {
                d.Results = replies.takeFirst();
                d.Accepted = true;
            }
        });
    }
    void TearDown() override
    {
        SetDialogRunner(m_runner);
        DocumentPrint::TearDown();
    }
    double Balance() { return One(S("select ljmoney from card where id=1")).toDouble(); }

    QList<QStringList> replies;
    QStringList modes;
    DialogRunner m_runner;
};

} // namespace

// A card spend on a retail sale takes the spent amount off the deal amount and notes it in the
// description; saving keeps the spend on the card.
TEST_F(CounterCard, RetailSpendLowersTheDealAmount)
{
    const struct {
        const char* deal; // "" leaves the deal amount 0
        const char* after;
    } cases[] = { { "200", "150" }, { "", "70" } };
    for (const auto& c : cases) {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        ASSERT_TRUE(w.SpeedButton12->isVisible() && w.SpeedButton12->isEnabled());
        EXPECT_EQ(w.SpeedButton12->text(), S("刷卡消费(&W)"));
        Line(w, 1, "G001");
        TypeCell(w.Grid(), 1, Column(w, S("价格")), S("120"));
        w.SetHeaderText(S("cjmoney"), *c.deal ? S(c.deal) : S("0"));
        // The reply gives the card number, the amount, the description and the balance after.
        replies = { { S("K001"), S("50"), S("储值卡消费。"), S("250") } };
        m_captured->shown.clear();
        w.SpeedButton12Click();
        EXPECT_EQ(w.Qmcheck.Text(S("cjmoney")), S(c.after)) << c.deal;
        EXPECT_EQ(w.Qmcheck.Text(S("description")), S("此单客户用卡号为：【K001】的储值卡抵扣了：【50】。"));
        EXPECT_EQ(Shown(), QStringList { S("此储值卡已消费：【50】，消费后此卡的余额为：【250】。\r\r此单的成交金额也同时减去【50】。") });
        ASSERT_TRUE(w.SaveDocument()); // a saved document keeps the spend
        w.DocSaved = true;
        w.close();
    }
    // Two saved sales of 50 each take the card from 300 to 200.
    EXPECT_EQ(Balance(), 200);
    EXPECT_EQ(modes, (QStringList { S("储值卡消费"), S("储值卡消费") }));
    EXPECT_EQ(LocalRows(m_business, S("select cardid, rq, runner, jsmoney from cardinout order by id")),
              (QStringList { S("1|2024-03-01|超级用户|50"), S("1|2024-03-01|超级用户|50") }));
}

// An unknown card changes neither the deal amount nor the description; a spend on an abandoned
// sale is given back and logged.
TEST_F(CounterCard, RefusalsChangeNothingAndAnAbandonedSaleGivesTheMoneyBack)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("零售单录入")));
    Line(w, 1, "G001");
    w.SetHeaderText(S("cjmoney"), S("150"));
    replies = { { S("K999"), S("50"), S("储值卡消费。"), S("0") } };
    w.SpeedButton12Click();
    EXPECT_EQ(Shown(), QStringList { S("此储值卡不存在，请先在储值卡信息里添加此卡的信息。") });
    EXPECT_EQ(w.Qmcheck.Text(S("cjmoney")), S("150"));
    EXPECT_EQ(w.Qmcheck.Text(S("description")), QString());

    // Spent, then the sale is abandoned: the amount goes back.
    replies = { { S("K001"), S("80"), S("储值卡消费。"), S("220") } };
    w.SpeedButton12Click();
    EXPECT_EQ(Balance(), 220);
    m_captured->shown.clear();
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton); // 放弃退出
    EXPECT_FALSE(w.isVisible());
    // Abandoning the unsaved sale puts the 80 back, to 300, and adds a cardinout row saying so.
    EXPECT_EQ(Balance(), 300);
    EXPECT_EQ(Shown(), QStringList { S("此单未保存，卡号为：【K001】的储值卡消费的【80】已退回此卡。") });
    EXPECT_EQ(One(S("select description from cardinout order by id desc limit 1")).toString(), S("退回未保存零售单的储值卡消费：【80】。"));

    // Without the right nothing is asked.
    m_main->OperatorName = S("张三");
    TFwcheck other;
    ASSERT_TRUE(ShowNew(other, S("零售单录入")));
    other.SpeedButton12Click();
    EXPECT_EQ(modes.size(), 2);
    m_main->OperatorName = S("超级用户");
}

// The retail slip has a line for what stored-value cards paid: nothing on a
// sale without a card, the spend on one paid partly by card, before the
// save and once it is stored and opened again.
TEST_F(CounterCard, TheSlipSaysWhatTheCardsPaid)
{
    const QString item = S("cfname in ('储值卡抵扣','成交金额')");
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("零售单录入")));
    Line(w, 1, "G001");
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1);
    // Without a card the slip's card item is 0.
    EXPECT_EQ(Layout(S("零售单打印"), S("cfname='储值卡抵扣'")), QStringList { S("储值卡抵扣|0|true") });

    replies = { { S("K001"), S("50"), S("储值卡消费。"), S("250") } };
    w.SpeedButton12Click();
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(printed.size(), 2);
    // After spending 50 on the 150 sale the deal amount is 100 and the card item 50; the print
    // names it among its figure items.
    EXPECT_EQ(Layout(S("零售单打印"), item), (QStringList { S("成交金额|100|true"), S("储值卡抵扣|50|true") }));
    EXPECT_TRUE(printed[1].fields.value(S("FigureItems")).split(QLatin1Char('\n')).contains(S("储值卡抵扣")));

    ASSERT_TRUE(w.SaveDocument());
    w.DocSaved = true;
    const qint64 id = w.DocId;
    w.close();
    // Reopened from the stored document, the slip shows the same two figures.
    TFwcheck again;
    again.DocEntryName = S("零售单录入");
    again.DocAction = S("修改");
    again.DocId = id;
    again.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(again.SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(printed.size(), 3);
    EXPECT_EQ(Layout(S("零售单打印"), item), (QStringList { S("成交金额|100|true"), S("储值卡抵扣|50|true") }));
}

// A top-up on an income document changes the card balance but leaves the deal amount as it was.
TEST_F(CounterCard, TopUpLeavesTheDealAmount)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("其它收入单录入")));
    EXPECT_EQ(w.SpeedButton12->text(), S("储值卡充值(&W)"));
    const QString deal = w.Qmcheck.Text(S("cjmoney"));
    replies = { { S("K001"), S("100"), S("储值卡充值。"), S("400") } };
    w.SpeedButton12Click();
    EXPECT_EQ(modes, QStringList { S("储值卡充值") });
    EXPECT_EQ(Balance(), 400);
    EXPECT_EQ(w.Qmcheck.Text(S("cjmoney")), deal);
    EXPECT_EQ(w.Qmcheck.Text(S("description")), S("客户给储值卡充值：【100】。"));
    EXPECT_EQ(Shown(), QStringList { S("此储值卡已充值：【100】，充值后此卡的余额为：【400】。") });
    ASSERT_TRUE(w.SaveDocument()); // the saved income document keeps the top-up
    w.DocSaved = true;
    w.close();
    EXPECT_EQ(Balance(), 400);
}

// An abandoned top-up is taken off the card again and logged; when the balance has since fallen
// too low to take it off, the balance is left alone and the clerk is told.
TEST_F(CounterCard, AnAbandonedTopUpIsTakenOffTheCardAgain)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("其它收入单录入")));
    replies = { { S("K001"), S("100"), S("储值卡充值。"), S("400") } };
    QTest::mouseClick(w.SpeedButton12, Qt::LeftButton); // 储值卡充值
    ASSERT_EQ(Balance(), 400);
    m_captured->shown.clear();
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton); // 放弃退出
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Balance(), 300);
    EXPECT_EQ(Shown(), QStringList { S("此单未保存，卡号为：【K001】的储值卡充值的【100】已从此卡扣回。") });
    // One row for the top-up of 100 and one for taking it back, each with its own description.
    EXPECT_EQ(LocalRows(m_business, S("select zjmoney, jsmoney, description from cardinout order by id")),
              (QStringList { S("100|0|储值卡充值。"), S("0|100|扣回未保存其它收入单的储值卡充值：【100】。") }));

    // Spent elsewhere meanwhile: what cannot be taken off is said, not hidden.
    TFwcheck other;
    ASSERT_TRUE(ShowNew(other, S("其它收入单录入")));
    replies = { { S("K001"), S("100"), S("储值卡充值。"), S("400") } };
    QTest::mouseClick(other.SpeedButton12, Qt::LeftButton);
    // The balance is forced to 50 after the top-up, so the 100 can no longer be taken off.
    Exec(S("update card set ljmoney=50 where id=1"));
    m_captured->shown.clear();
    QTest::mouseClick(other.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(Balance(), 50);
    EXPECT_EQ(Shown(), QStringList { S("此单未保存，卡号为：【K001】的储值卡充值的【100】未能从此卡扣回，请手工更正此卡的余额。") });
}

// A sale the audit refuses when it is saved and audited at once (审核入帐,
// or a print that audits) leaves nothing stored: the window keeps the sale
// as typed, to be put right and sent again.
TEST_F(DocumentPrint, ASaleItsAuditRefusesIsNotStoredAndStaysInTheWindow)
{
    // Counts are taken before and after, since earlier tests of the suite leave sales in the set.
    const auto sales = [this] { return One(S("select count(*) from maincheck where djtype='零售单'")).toInt(); };
    const auto lines = [this] { return One(S("select count(*) from detailcheck")).toInt(); };
    const int salesBefore = sales(), linesBefore = lines();
    // The same refusal is tried through a print that audits and through 审核入帐.
    for (const bool printing : { false, true }) {
        SCOPED_TRACE(printing ? "print that audits" : "审核入帐");
        Option("单据打印配置", "零售单打印后审核入帐", printing);
        printed.clear();
        m_captured->shown.clear();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        // 20 asked against 10 in stock, so the audit refuses.
        Line(w, 1, "123", "20"); // 10 in stock
        if (printing)
            w.PrintDocument(false);
        else
            w.AuditClick();
        EXPECT_FALSE(Shown().isEmpty());
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(sales(), salesBefore);
        EXPECT_EQ(lines(), linesBefore);
        EXPECT_EQ(w.DocId, 0);
        EXPECT_EQ(w.DocAction, S("添加"));
        // The quantity stays as typed, ready to be corrected in the same window.
        EXPECT_EQ(Cell(w.Grid(), 1, Column(w, S("数量"))).toDouble(), 20);
    }
    // Put right, the same window's sale is saved and audited together.
    Option("单据打印配置", "零售单打印后审核入帐", false);
    m_captured->shown.clear();
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("零售单录入")));
    w.NamedEdit(S("khname"))->setText(S("周九"));
    Line(w, 1, "123", "2");
    w.AuditClick();
    EXPECT_EQ(sales(), salesBefore + 1) << Shown().join(S(" / ")).toStdString();
    EXPECT_EQ(One(S("select count(*) from maincheck where djtype='零售单' and ifcheck='true'")).toInt(), salesBefore + 1);
    // Storegoods id 2 falls from 10 to 10 − 2 = 8.
    EXPECT_EQ(One(S("select kcnumber from storegoods where id=2")).toDouble(), 8);
    // The books of the one call are checked by the server's tests; this
    // suite's earlier sales share the set.
    EXPECT_TRUE(books::SubjectFaults(m_business).isEmpty());
}
