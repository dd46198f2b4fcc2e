// The prints of the list window against a real server, started from its
// buttons: which buttons a kind offers, the list of every kind, the salary
// sheet and slips of a month, envelopes one by one and continuously, goods
// labels before and after a query, and the pages of a list preview and a
// label sheet through the real print windows.
#include "baselistfixture.h"
#include "localrows.h"
#include "pageimage.h"
#include "printing/Uprintset.h"
#include "printing/Utmprintset.h"
#include "printing/goodslabels.h"
#include "printing/umyReport.h"
#include "shell/metadata.h"

#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>

namespace {

// Every literal in these tests goes through this so the Chinese kinds, captions and messages are
// read as UTF-8.
QString U(const char* s) { return QString::fromUtf8(s); }

// QStandardPaths::findExecutable searches PATH and returns an empty string when nothing is found,
// so this is false for a missing tool and the page tests skip their external checks.
bool HaveTool(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

// A print as the recorders of the two print windows saw it.
struct Printed {
    // The fields the opener was handed, copied when the window would have opened, so later changes
    // by the list window do not reach them.
    WindowFields fields;
    QStringList staged;   // the rows of printtemp while the window was open
    QStringList envelope; // cfname|content of the envelope's items
};

// Replaces the openers of the list print window and the label window with recorders, and answers
// every question from labelAnswers. TearDown puts back both openers and the asker, so later tests
// see the real windows again.
class BaseListPrints : public BaseListFixture {
protected:
    void SetUp() override
    {
        // A failing base setup stops here, before any recorder is registered over an opener that
        // was never kept.
        ASSERT_NO_FATAL_FAILURE(BaseListFixture::SetUp());
        // Each test's rows are then the only ones a list shows or a print stages.
        for (const char* t : { "customer", "goods", "storegoods", "pay" })
            Exec(QStringLiteral("delete from ") + QLatin1String(t));
        // Must run before the RegisterWindowOpener calls below, or the recorders themselves would
        // be kept and TearDown could not restore the real windows.
        for (const char* target : { "TFprintset", "TFtmprintset" })
            m_kept << qMakePair(U(target), FindWindowOpener(U(target)));
        // The recorder reads printtemp and the layout's items while the list window is still
        // inside the call, which is the only moment the staged rows exist; the list test expects
        // the table to be gone once the call returns.
        RegisterWindowOpener(U("TFprintset"), [this](WindowFields& f) {
            Printed p { f, {}, {} };
            // A print that names no table leaves staged empty instead of reading a printtemp that
            // may not exist.
            if (!f.value(U("PrintTable")).isEmpty())
                p.staged = LocalRows(::data->Dbsetdata, U("select * from printtemp"));
            // The '上部' items of the named layout are read for every print, in rowid order, so each
            // envelope's items come out as they were written.
            p.envelope = LocalRows(::data->Dbsetdata, U("select cfname, content from printset where pname=") + SqlQuote(f.value(U("PrintName")))
                                                          + U(" and setname='上部' order by rowid"));
            prints << p;
        });
        // The label window's recorder keeps only the fields; the label layout is read from
        // printset by the tests themselves.
        RegisterWindowOpener(U("TFtmprintset"), [this](WindowFields& f) { prints << Printed { f, {}, {} }; });
        // Records each question and answers from the front of labelAnswers, yes once it is empty;
        // e.g. { true, false } answers yes, then no, then yes to any later question.
        m_asker = SetQuestionAsker([this](const QString& text) {
            asked << text;
            return labelAnswers.isEmpty() ? true : labelAnswers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The asker and openers are restored before the base teardown, the reverse of SetUp.
        SetQuestionAsker(m_asker);
        for (const auto& [target, opener] : m_kept)
            RegisterWindowOpener(target, opener);
        BaseListFixture::TearDown();
    }

    // The number is K plus the id padded to four digits, e.g. 7 gives K0007; the default postcode,
    // contact and phone give every envelope something to print.
    void Customer(int id, const QString& cls, const QString& name, const QString& address, const QString& postcode = U("100081"),
                  const QString& contact = U("刘经理"), const QString& phone = U("010-66668888"))
    {
        // The first arg fills %1; the multi-argument arg then fills %2 to %8 in one pass, so a
        // quoted value containing % cannot be taken for a placeholder.
        Exec(QStringLiteral("insert into customer (id, number, name, class, lxperzon, lxphone, txaddress, yzbm, ysmoney, yfmoney) "
                            "values (%1, %2, %3, %4, %5, %6, %7, %8, 0, 0)")
                 .arg(id)
                 .arg(SqlQuote(QStringLiteral("K%1").arg(id, 4, 10, QLatin1Char('0'))), SqlQuote(name), SqlQuote(cls), SqlQuote(contact),
                      SqlQuote(phone), SqlQuote(address), SqlQuote(postcode)));
    }
    // Class '/镜架' puts the goods under the frame kind that 镜架录入 lists.
    void Goods(int id, const QString& number, const QString& name, double price)
    {
        Exec(QStringLiteral("insert into goods (id, number, name, class, pm, unit, lsprice) values (%1, %2, %3, '/镜架', '镜架', '副', %4)")
                 .arg(id)
                 .arg(SqlQuote(number), SqlQuote(name))
                 .arg(price));
    }
    // The answer has to be queued before the query handler runs, since the handler takes the next
    // answer for 商品查询; one empty condition queries every goods item of the kind.
    void QueryGoods(TFbaseinfo& w)
    {
        answers << Answer { U("商品查询"), { QString() } };
        w.SpeedButton8Click();
    }
    // Sets ifw to false for one main-table field of the kind; the change stays in the local
    // settings database until a test sets it back.
    void Hide(const QString& kind, const QString& field)
    {
        FormMetadata::RunLocal(::data->Dbsetdata, U("update writeset set ifw='false' where wname=? and setname='主表字段' and efname=?"),
                               { kind, field });
    }
    // The shown rows of the grid from the row-number column on, as staged.
    static QStringList ShownRows(TFbaseinfo& w)
    {
        // Column 0 holds the record id and is left out; column 1 is the row number, so each row is
        // joined as it is staged.
        QStringList rows;
        const StringMatrix& m = w.Grid();
        for (int r = 1; r < m.RowCount(); ++r) {
            // A blank row number marks one of the empty rows padding the grid; such rows are
            // skipped, not treated as the end.
            if (m.Cell(1, r).isEmpty())
                continue;
            QStringList cells;
            for (int c = 1; c < m.ColCount(); ++c)
                cells << m.Cell(c, r);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Row 0 holds the captions; the first one returned is the row-number column's.
    static QStringList Captions(TFbaseinfo& w)
    {
        QStringList captions;
        for (int c = 1; c < w.Grid().ColCount(); ++c)
            captions << w.Grid().Cell(c, 0);
        return captions;
    }
    // columns is a comma-separated select list, e.g. "cfname, efname", and each item comes back as
    // its values joined by '|'; ord then rowid fixes the order when two items share an ord.
    QStringList Items(const QString& pname, const QString& setname, const QString& columns)
    {
        return LocalRows(::data->Dbsetdata, U("select ") + columns + U(" from printset where pname=") + SqlQuote(pname) + U(" and setname=")
                                                + SqlQuote(setname) + U(" order by ord, rowid"));
    }

    // The print windows themselves instead of the recorders.
    void RealPrintWindows()
    {
        // m_kept still holds the same pairs afterwards, so TearDown can register them again
        // without harm.
        for (const auto& [target, opener] : m_kept)
            RegisterWindowOpener(target, opener);
    }
    // Reports go to a sink for the test's length.
    struct SinkScope {
        // SetReportSink returns the sink it replaced, which the destructor puts back even when an
        // ASSERT leaves the test early.
        explicit SinkScope(Report::ReportSink sink) : kept(Report::SetReportSink(std::move(sink))) {}
        ~SinkScope() { Report::SetReportSink(kept); }
        Report::ReportSink kept;
    };

    // One entry per print window opened, in the order they opened.
    QList<Printed> prints;
    QStringList asked;
    QList<bool> labelAnswers;

private:
    // Each print window's name with the opener it had before SetUp replaced it.
    QList<QPair<QString, WindowOpener>> m_kept;
    QuestionAsker m_asker;
};

} // namespace

TEST_F(BaseListPrints, ButtonsAreOfferedByKindWhileTheirPrintWindowIsThere)
{
    struct Case {
        const char* kind;
        // Only TFprintset and TFtmprintset are ever taken away here.
        const char* missing; // an opener taken away, or ""
        bool list, side, sheet, slip;
        const char* sideText;
    };
    // list is SpeedButton5, side is SpeedButton7, sheet and slip are SpeedButton14 and
    // SpeedButton15; e.g. frames without TFtmprintset keep the list print but lose labels, while
    // without TFprintset only the label button stays.
    const Case cases[] = {
        { "批发客户录入", "", true, true, false, false, "打印信封(&X)" },
        { "批发客户录入", "TFprintset", false, false, false, false, "打印信封(&X)" },
        { "镜架录入", "", true, true, false, false, "打印标签(&B)" },
        { "镜架录入", "TFtmprintset", true, false, false, false, "打印标签(&B)" },
        { "镜架录入", "TFprintset", false, true, false, false, "打印标签(&B)" },
        { "服务项目录入", "", true, false, false, false, "" },
        { "工资录入", "", false, false, true, true, "" },
        { "工资录入", "TFprintset", false, false, false, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " without " + c.missing);
        const QString missing = U(c.missing);
        // The kept opener is registered again at the end of each case; without that, every later
        // case would run without the window.
        const WindowOpener kept = missing.isEmpty() ? WindowOpener() : FindWindowOpener(missing);
        if (!missing.isEmpty())
            RegisterWindowOpener(missing, {});
        TFbaseinfo w;
        Open(w, U(c.kind), QString(), U("2024"), U("3"));
        // Page 1 is the salary page: the list buttons count as not offered there, and the salary
        // buttons count as not offered on the other page.
        const bool salary = w.Notebook1->currentIndex() == 1;
        EXPECT_EQ(!salary && w.SpeedButton5->isEnabled(), c.list);
        EXPECT_EQ(!salary && w.SpeedButton7->isEnabled(), c.side);
        EXPECT_EQ(salary && w.SpeedButton14->isEnabled(), c.sheet);
        EXPECT_EQ(salary && w.SpeedButton15->isEnabled(), c.slip);
        // An empty sideText skips the caption check.
        if (*c.sideText)
            EXPECT_EQ(w.SpeedButton7->text(), U(c.sideText));
        if (!missing.isEmpty())
            RegisterWindowOpener(missing, kept);
    }
}

TEST_F(BaseListPrints, EachListPrintsItsShownColumnsAndRows)
{
    Customer(1, U("/批发客户"), U("东城眼镜店"), U("上海市南京路100号"));
    Customer(2, U("/批发客户"), U("西城眼镜店"), QString());
    Customer(3, U("/供货商"), U("光明镜片厂"), U("丹阳市开发区1号"));
    Goods(1, U("G001"), U("镜架A"), 150);
    Goods(2, U("G002"), U("镜架B"), 90.5);
    // A column item the list no longer shows goes; a user's width stays.
    FormMetadata::RunLocal(::data->Dbsetdata, U("insert into printset (pname,setname,ord,cfname,efname,idstring,ifp,width) values "
                                                "('批发客户打印','表格',3,'全名','AB9','全名','false',44),"
                                                "('批发客户打印','表格',20,'生日','AB20','生日','true',20)"));
    struct Case {
        const char* kind;
        bool query;
        const char* layout;
        int records;
    };
    const Case cases[] = {
        { "批发客户录入", false, "批发客户打印", 2 },
        { "供货商录入", false, "供货商打印", 1 },
        { "镜架录入", true, "镜架打印", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared per case, so prints[0] is this case's print.
        prints.clear();
        TFbaseinfo w;
        Open(w, U(c.kind));
        if (c.query)
            QueryGoods(w);
        w.SpeedButton5->click();
        ASSERT_EQ(prints.size(), 1);
        EXPECT_EQ(prints[0].fields.value(U("PrintName")), U(c.layout));
        EXPECT_EQ(prints[0].fields.value(U("PrintTable")), U("printtemp"));
        EXPECT_EQ(prints[0].staged, ShownRows(w));
        EXPECT_EQ(prints[0].staged.size(), c.records);
        // One item per shown column, AB1 the row numbers, in grid order.
        QStringList expected;
        const QStringList captions = Captions(w);
        // The k-th caption becomes item ABk, except that the first one is named 行号; e.g. three
        // captions give 行号|AB1, then the second caption with AB2 and the third with AB3.
        for (int k = 1; k <= captions.size(); ++k)
            expected << (k == 1 ? U("行号") : captions[k - 1]) + U("|AB") + QString::number(k);
        QStringList items = Items(U(c.layout), U("表格"), U("cfname, efname"));
        // Both sides are sorted, so only the set of items is compared, not their order.
        items.sort();
        expected.sort();
        EXPECT_EQ(items, expected);
        // The operator shows as 超级用户 and the date and page items carry no content of their own.
        EXPECT_EQ(Items(U(c.layout), U("表尾"), U("cfname, content")),
                  (QStringList { U("操作员|超级用户"), U("打印日期|"), U("页号|") }));
        EXPECT_FALSE(PrintLayout::TableExists(::data->Dbsetdata, PrintLayout::kPrintTemp)) << "dropped when the window closed";
    }
    // Third item in ord, rowid order of the 表格 items.
    EXPECT_EQ(Items(U("批发客户打印"), U("表格"), U("ifp, width")).value(2), U("false|44")) << "the user's choices for 全名 stay";

    // An empty list prints nothing, without a message.
    prints.clear();
    // The customers are deleted before the window opens, so the list starts empty.
    Exec(U("delete from customer"));
    TFbaseinfo empty;
    Open(empty, U("批发客户录入"));
    empty.SpeedButton5->click();
    EXPECT_TRUE(prints.isEmpty());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(U(" ")).toStdString();
}

TEST_F(BaseListPrints, CustomerListsNeedThePrintRightOthersDoNot)
{
    Customer(1, U("/批发客户"), U("东城眼镜店"), U("上海市南京路100号"));
    Customer(2, U("/供货商"), U("光明镜片厂"), U("丹阳市开发区1号"));
    Goods(1, U("G001"), U("镜架A"), 150);
    // A restricted operator for the whole test.
    As(U("张三")); // holds no 客商打印权限
    struct Case {
        const char* kind;
        bool prints;
    };
    const Case cases[] = { { "批发客户录入", false }, { "供货商录入", false }, { "镜架录入", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        prints.clear();
        // Cleared so Texts() holds only this case's messages.
        m_captured->shown.clear();
        TFbaseinfo w;
        Open(w, U(c.kind));
        // The frame kind shows no rows until queried, so the print would have nothing to stage.
        if (QString(U(c.kind)) == U("镜架录入"))
            QueryGoods(w);
        // The handler is called directly, so its own right check decides, whatever the button's
        // state.
        w.SpeedButton5Click();
        EXPECT_EQ(prints.size(), c.prints ? 1 : 0);
        EXPECT_EQ(Texts(), c.prints ? QStringList() : QStringList { U("对不起，您没有此项操作的权限。") });
    }
}

TEST_F(BaseListPrints, SalarySheetAndSlipsOfTheMonthShown)
{
    // Sheet totals traced: March's 应发 3000.5+2000=5000.5, 应扣 200+0.25=200.25, 实发
    // 2800.5+1999.75=4800.25; the April row's 9999 must not count.
    Exec(U("insert into pay (id, nf, yf, bm, employeename, yfmoney, ykmoney, sfmoney) values "
           "(1, '2024', '3', '总店', '甲', 3000.5, 200, 2800.5), (2, '2024', '3', '总店', '乙', 2000, 0.25, 1999.75),"
           "(4, '2024', '4', '总店', '甲', 9999, 1, 9998)"));
    // 丙 has no money values, yet is one of the three shown rows and adds nothing to the totals.
    Exec(U("insert into pay (id, nf, yf, bm, employeename) values (3, '2024', '3', '分店', '丙')"));
    TFbaseinfo w;
    Open(w, U("工资录入"), QString(), U("2024"), U("3"));
    ASSERT_EQ(ShownRows(w).size(), 3);
    w.SpeedButton14->click();
    ASSERT_EQ(prints.size(), 1);
    EXPECT_EQ(prints[0].fields.value(U("PrintName")), U("工资表打印"));
    EXPECT_EQ(prints[0].staged, ShownRows(w));
    EXPECT_EQ(Items(U("工资表打印"), U("下部"), U("cfname, content, ptype")),
              (QStringList { U("应发合计|5000.5|名+值"), U("应扣合计|200.25|名+值"), U("实发合计|4800.25|名+值") }))
        << "the totals of March only";

    w.SpeedButton15->click();
    ASSERT_EQ(prints.size(), 2);
    EXPECT_EQ(prints[1].fields.value(U("PrintName")), U("工资条打印"));
    const QStringList rows = ShownRows(w);
    // Each slip's header is the captions plus a 签字 column.
    const QString header = Captions(w).join(QLatin1Char('|')) + U("|签字");
    // Three rows give five lines: each row with an empty 签字 cell, and a header line between rows
    // but not before the first.
    EXPECT_EQ(prints[1].staged, (QStringList { rows[0] + U("|"), header, rows[1] + U("|"), header, rows[2] + U("|") }));
    // Exactly one 签字 item under AB177 in the slip layout.
    EXPECT_EQ(LocalRows(::data->Dbsetdata, U("select count(*) from printset where pname='工资条打印' and cfname='签字' and efname='AB177'")),
              QStringList { U("1") });

    // A month without salaries has nothing to print.
    prints.clear();
    TFbaseinfo may;
    // May has no salaries, so both buttons find nothing.
    Open(may, U("工资录入"), QString(), U("2024"), U("5"));
    may.SpeedButton14->click();
    may.SpeedButton15->click();
    EXPECT_TRUE(prints.isEmpty());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(U(" ")).toStdString();
}

TEST_F(BaseListPrints, EnvelopesOfTheCurrentRowOrOfEveryRow)
{
    // The sender's name on every envelope comes from this setting.
    Exec(U("update systemset set f_value='明亮眼镜店' where mkey='本单位信息' and name='单位全名'"));
    struct Kind {
        const char* kind;
        const char* root;
        const char* layout;
    };
    const Kind kinds[] = {
        { "批发客户录入", "/批发客户", "批发客户信封打印" },
        { "供货商录入", "/供货商", "供货商信封打印" },
        { "零售客户录入", "/零售客户", "零售客户信封打印" },
    };
    // The ids keep rising across kinds although the customers are deleted each time.
    int id = 0;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        Exec(U("delete from customer"));
        Customer(++id, U(k.root), U("东城眼镜店"), U("上海市南京路100号"), U("200001"));
        // No address, a five-digit postcode and an empty contact: the case that must be refused.
        Customer(++id, U(k.root), U("西城眼镜店"), QString(), U("10003"), QString());
        prints.clear();
        m_captured->shown.clear();
        TFbaseinfo w;
        Open(w, U(k.kind));
        // 零售客户录入 shows no rows until queried.
        if (QString(U(k.kind)) == U("零售客户录入")) {
            answers << Answer { U("客商查询"), { QString() } };
            w.SpeedButton8Click();
        }
        ASSERT_EQ(ShownRows(w).size(), 2);
        w.SetCurrentRow(1);
        w.SpeedButton7->click();
        ASSERT_EQ(prints.size(), 1);
        EXPECT_EQ(prints[0].fields.value(U("PrintName")), U(k.layout));
        EXPECT_EQ(prints[0].fields.value(U("DirectPrint")), QString()) << "shown, not printed at once";
        // The postcode 200001 is split by position: 第1位 is 2, 第6位 is 1; the receiver joins name,
        // contact and 〈收〉, and the phone is prefixed with 电话：.
        for (const char* item : { "第1位邮编|2", "第6位邮编|1", "通信地址|上海市南京路100号", "收信人|东城眼镜店 刘经理 〈收〉",
                                  "收信人电话|电话：010-66668888", "本单位名称|明亮眼镜店" })
            EXPECT_TRUE(prints[0].envelope.contains(U(item))) << item << "\n" << prints[0].envelope.join(U("\n")).toStdString();
        // The second customer has no address.
        w.SetCurrentRow(2);
        w.SpeedButton7->click();
        // The refused envelope adds no print, so the count stays at one.
        EXPECT_EQ(prints.size(), 1);
        EXPECT_EQ(Texts(), QStringList { U("请先录入收信人的地址。") });
    }

    // Continuously: ten customers, two without an address, eight envelopes
    // printed at once and no message; the walk ends on the first empty row.
    Exec(U("delete from customer"));
    // Customers 3 and 8 get an empty address; the rest get 光明路<k>号.
    for (int k = 1; k <= 10; ++k)
        Customer(k, U("/批发客户"), QStringLiteral("客户%1").arg(k, 2, 10, QLatin1Char('0')),
                 k == 3 || k == 8 ? QString() : QStringLiteral("光明路%1号").arg(k));
    // This setting switches the envelope button to the continuous walk.
    Exec(U("update systemset set f_value='true' where mkey='单据打印配置' and name='打印信封时使用连续打印'"));
    prints.clear();
    m_captured->shown.clear();
    TFbaseinfo w;
    Open(w, U("批发客户录入"));
    // The walk still starts from the first row, as the expected addresses show, though row 5 is
    // current.
    w.SetCurrentRow(5);
    w.SpeedButton7->click();
    ASSERT_EQ(prints.size(), 8);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(U(" ")).toStdString();
    QStringList addresses;
    for (const Printed& p : prints) {
        EXPECT_EQ(p.fields.value(U("DirectPrint")), U("true"));
        for (const QString& item : p.envelope)
            if (item.startsWith(U("通信地址|")))
                addresses << item.mid(5);
    }
    EXPECT_EQ(addresses, (QStringList { U("光明路1号"), U("光明路2号"), U("光明路4号"), U("光明路5号"), U("光明路6号"), U("光明路7号"),
                                        U("光明路9号"), U("光明路10号") }));
    // Ten filled rows, so the first empty row, where the walk stops, is 11.
    EXPECT_EQ(w.CurrentRow(), 11);
}

TEST_F(BaseListPrints, EnvelopesNeedTheirColumnsShown)
{
    Customer(1, U("/批发客户"), U("东城眼镜店"), U("上海市南京路100号"));
    struct Case {
        const char* hidden;
        const char* message;
    };
    const Case cases[] = {
        { "yzbm", "请点击设置按钮，然后选中邮编项目。" },
        { "txaddress", "请点击设置按钮，然后选中通信地址项目。" },
        { "name", "请点击设置按钮，然后选中全名项目。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        m_captured->shown.clear();
        // Hide persists in the local settings, so every field is shown again before this case
        // hides its own.
        FormMetadata::RunLocal(::data->Dbsetdata, U("update writeset set ifw='true' where wname='批发客户录入' and setname='主表字段'"));
        Hide(U("批发客户录入"), U(c.hidden));
        TFbaseinfo w;
        Open(w, U("批发客户录入"));
        w.SpeedButton7->click();
        EXPECT_EQ(Texts(), QStringList { U(c.message) });
        EXPECT_TRUE(prints.isEmpty());
    }
}

TEST_F(BaseListPrints, GoodsLabelsAskForAQueryAndRenumberTheShownGoods)
{
    // A goods item added before any query: the labels ask for a query.
    ScopedOpener editor(U("TFwbaseinfo"), [this](WindowFields& f) {
        Goods(9, U("G009"), U("新镜架"), 10);
        f.set(U("RecordId"), U("9"));
        f.set(U("RecordSaved"), U("true"));
    });
    TFbaseinfo added;
    Open(added, U("镜架录入"));
    // Adding shows the new row without any query having run.
    added.SpeedButton1Click();
    ASSERT_EQ(ShownRows(added).size(), 1);
    added.SpeedButton7->click();
    EXPECT_EQ(Texts(), QStringList { U("请先查询出需要打印标签的商品后再进行此项操作。") });
    // The refusal comes before any question is asked.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(prints.isEmpty());
    // Emptied so the label passes below see only the three goods added next.
    Exec(U("delete from goods"));
    m_captured->shown.clear();

    // Lengths 3, 11 and 8; 96385074 already ends in a valid EAN-8 check digit, so it stays
    // unchanged below.
    Goods(1, U("123"), U("镜架A"), 150);
    Goods(2, U("12345678901"), U("镜架B"), 90.5);
    Goods(3, U("96385074"), U("镜架C"), 80);
    TFbaseinfo w;
    Open(w, U("镜架录入"));
    QueryGoods(w);
    ASSERT_EQ(Column(w, U("商品编号")), (QStringList { U("123"), U("12345678901"), U("96385074") }));

    // No to the second question: nothing renumbered, the labels open.
    w.SetCurrentRow(2);
    // Yes to kAskBarcode and no to kAskAgain: nothing is renumbered, but the labels still open.
    labelAnswers = { true, false };
    w.SpeedButton7->click();
    EXPECT_EQ(asked, (QStringList { GoodsLabels::kAskBarcode, GoodsLabels::kAskAgain }));
    ASSERT_EQ(prints.size(), 1);
    EXPECT_EQ(prints[0].fields.value(U("LabelPrintName")), U("商品标签打印"));
    // The current row's number 12345678901 has 11 digits.
    EXPECT_EQ(prints[0].fields.value(U("BarcodeLength")), U("11"));
    EXPECT_TRUE(prints[0].fields.value(U("LabelGoodsSet")).startsWith(U("select * from goods")))
        << prints[0].fields.value(U("LabelGoodsSet")).toStdString();
    EXPECT_EQ(One(U("select number from goods where id=1")), U("123"));
    // The label items take their values from the current row, here row 2, goods B.
    EXPECT_EQ(LocalRows(::data->Dbsetdata, U("select efname, content from printset where pname='商品标签打印' and efname in "
                                             "('number','name','lsprice') order by efname")),
              (QStringList { U("lsprice|90.5"), U("name|镜架B"), U("number|12345678901") }))
        << "the items carry the current goods";

    // Yes twice: the numbers become EAN numbers, stored and shown in the
    // grid; the labels carry the new number's length.
    w.SetCurrentRow(1);
    // labelAnswers is used up, so both questions get yes; e.g. 123 is padded to 0000123 and given
    // check digit 6, and 12345678901 becomes 012345678901 plus check digit 2.
    w.SpeedButton7->click();
    ASSERT_EQ(prints.size(), 2);
    EXPECT_EQ(Column(w, U("商品编号")), (QStringList { U("00001236"), U("0123456789012"), U("96385074") }));
    EXPECT_EQ(One(U("select group_concat(number, ',') from (select number from goods order by id)")), U("00001236,0123456789012,96385074"));
    // Row 1 is current, and its new number 00001236 has eight digits.
    EXPECT_EQ(prints[1].fields.value(U("BarcodeLength")), U("8"));
    const QString labelGoods = prints[1].fields.value(U("LabelGoodsSet"));
    // The label set is a query on goods that yields all three shown goods.
    EXPECT_EQ(One(U("select count(*) from (") + labelGoods + U(")")), U("3")) << labelGoods.toStdString();

    // A wrong check digit stops the pass at its row: no labels.
    Exec(U("update goods set number='96385075' where id=3"));
    QueryGoods(w);
    w.SetCurrentRow(1);
    w.SpeedButton7->click();
    EXPECT_EQ(prints.size(), 2);
    EXPECT_EQ(m_captured->shown.last().text, GoodsLabels::kLengthRefusal);
    // The pass stopped at row 3, the goods with the bad number, and no third print was made.
    EXPECT_EQ(w.CurrentRow(), 3);
}

// The pages a clerk sees: a wholesale customer list previewed through the
// real print window, and a sheet of goods labels printed through the real
// label window whose barcodes zbarimg reads.
TEST_F(BaseListPrints, PagesOfAListPreviewAndAGoodsLabelSheet)
{
    // Every print here goes through the real windows, whose output reaches the sink below.
    RealPrintWindows();
    QList<QImage> pages;
    QStringList pdfs;
    // A preview becomes a page image at 96 dpi; any other output is written to a numbered PDF,
    // e.g. labels1.pdf for the first.
    const SinkScope sink([&](TfmyReport& report, Report::Output output) {
        if (output == Report::Output::Preview) {
            pages << PageImage(report, 96);
            return;
        }
        const QString pdf = m_dir.filePath(QStringLiteral("labels%1.pdf").arg(pdfs.size() + 1));
        EXPECT_TRUE(report.WritePdf(pdf));
        pdfs << pdf;
    });

    // Twelve customers with postcodes 100001 to 100012.
    for (int k = 1; k <= 12; ++k)
        Customer(k, U("/批发客户"), QStringLiteral("客户%1眼镜店").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("北京市光明路%1号").arg(k),
                 QStringLiteral("1000%1").arg(k, 2, 10, QLatin1Char('0')));
    // The columns a shop keeps on its list print: all of them would not fit
    // the width of A4.
    for (const char* field : { "class", "bp", "ysuplimit", "description" })
        Hide(U("批发客户录入"), U(field));
    TFbaseinfo list;
    Open(list, U("批发客户录入"));
    // Drives the modal print window: types a title, calls SpeedButton10Click, then rejects so
    // click() below can return.
    WhenModal<TFprintset>([](TFprintset* p) {
        p->Edit1->setText(U("批发客户一览"));
        p->SpeedButton10Click();
        p->reject();
    });
    list.SpeedButton5->click();
    // One preview page from the list print.
    ASSERT_EQ(pages.size(), 1) << Texts().join(U(" / ")).toStdString();
    EXPECT_TRUE(Drawn(pages[0]));
    SaveShot(pages[0], U("baseinfo-list-preview.png"), m_dir.path());

    // The month's salary sheet and slips through their seeded layouts.
    for (int k = 1; k <= 6; ++k)
        Exec(QStringLiteral("insert into pay (id, nf, yf, bm, employeename, ABCYF1, yfmoney, ykmoney, sfmoney) "
                            "values (%1, '2024', '3', '总店', '员工%1', 3000, 3200, 300, 2900)")
                 .arg(k));
    TFbaseinfo pay;
    Open(pay, U("工资录入"), QString(), U("2024"), U("3"));
    // The modal handler is armed again for each button; each button adds one preview page, three
    // in all.
    for (QPushButton* button : { pay.SpeedButton14, pay.SpeedButton15 }) {
        WhenModal<TFprintset>([](TFprintset* p) {
            p->SpeedButton10Click();
            p->reject();
        });
        button->click();
    }
    ASSERT_EQ(pages.size(), 3) << Texts().join(U(" / ")).toStdString();
    SaveShot(pages[1], U("baseinfo-salary-sheet-preview.png"), m_dir.path());
    SaveShot(pages[2], U("baseinfo-salary-slips-preview.png"), m_dir.path());

    // Skips only the label-sheet part; the previews above have already run.
    if (!HaveTool(U("zbarimg")) || !HaveTool(U("pdftoppm")))
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    // The current row's number decides the kind of barcode: EAN-13 here.
    Goods(1, U("400638133393"), U("镜架A"), 150);
    Goods(2, U("5901234123457"), U("镜架B"), 90);
    Goods(3, U("12345678901"), U("镜架C"), 80);
    TFbaseinfo goods;
    Open(goods, U("镜架录入"));
    QueryGoods(goods);
    // The current row's 13-digit number makes the sheet EAN-13.
    goods.SetCurrentRow(2);
    WhenModal<TFtmprintset>([](TFtmprintset* t) {
        t->SpeedButton11Click();
        t->reject();
    });
    goods.SpeedButton7->click();
    ASSERT_EQ(pdfs.size(), 1);
    QProcess render;
    // pdftoppm writes page 1 at 200 dpi as labels-1.png next to the given prefix.
    render.start(U("pdftoppm"), { U("-r"), U("200"), U("-png"), U("-f"), U("1"), U("-l"), U("1"), pdfs[0], m_dir.filePath(U("labels")) });
    render.waitForFinished(60000);
    const QImage sheet(m_dir.filePath(U("labels-1.png")));
    SaveShot(sheet, U("baseinfo-goods-labels.png"), m_dir.path());
    QProcess scan;
    // zbarimg prints one "TYPE:data" line per symbol it decodes.
    scan.start(U("zbarimg"), { U("--quiet"), m_dir.filePath(U("labels-1.png")) });
    scan.waitForFinished(60000);
    QStringList found = QString::fromUtf8(scan.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Duplicates are removed, since one goods item may print several labels on the sheet.
    found.removeDuplicates();
    found.sort();
    EXPECT_EQ(found, (QStringList { U("EAN-13:0123456789012"), U("EAN-13:4006381333931"), U("EAN-13:5901234123457") }));
}

// A goods label prints its prices as the shop typed them: 100000 and 200000
// as plain decimals, never "1e+05", beside 1280.5.
TEST_F(BaseListPrints, LabelPricesPrintAsPlainDecimals)
{
    if (!HaveTool(U("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    RealPrintWindows();
    QStringList pdfs;
    // Every output, preview or not, is written to a PDF here.
    const SinkScope sink([&](TfmyReport& report, Report::Output) {
        const QString pdf = m_dir.filePath(QStringLiteral("prices%1.pdf").arg(pdfs.size() + 1));
        EXPECT_TRUE(report.WritePdf(pdf));
        pdfs << pdf;
    });
    Goods(1, U("6901234567892"), U("镜架甲"), 100000);
    Exec(U("update goods set price2=200000, dbprice=1280.5 where id=1"));
    TFbaseinfo goods;
    Open(goods, U("镜架录入"));
    QueryGoods(goods);
    goods.SetCurrentRow(1);
    // No to both questions, so the number 6901234567892 stays as it is.
    labelAnswers = { false, false };
    // The first open writes the label's items; the three prices alone are
    // printed, so that they fit the label.
    WhenModal<TFtmprintset>([](TFtmprintset* t) { t->reject(); });
    goods.SpeedButton7->click();
    FormMetadata::RunLocal(::data->Dbsetdata,
                           U("update printset set ifp=case when efname in ('lsprice','price2','dbprice') then 'true' else 'false' end "
                             "where pname=? and setname=?"),
                           { GoodsLabels::kLayout, PrintLayout::kLabelItems });
    // The first click used up the earlier answers, so they are queued again.
    labelAnswers = { false, false };
    WhenModal<TFtmprintset>([](TFtmprintset* t) {
        t->SpeedButton11Click();
        t->reject();
    });
    goods.SpeedButton7->click();
    ASSERT_EQ(pdfs.size(), 1);
    QProcess text;
    // -layout keeps the page's placement, and "-" sends the text to standard output.
    text.start(U("pdftotext"), { U("-layout"), pdfs[0], U("-") });
    text.waitForFinished(30000);
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(U("100000"))) << page.toStdString();
    EXPECT_TRUE(page.contains(U("200000"))) << page.toStdString();
    EXPECT_TRUE(page.contains(U("1280.5"))) << page.toStdString();
    // Any "e+0" would mean a price printed in exponent form, as 1e+05 for 100000.
    EXPECT_FALSE(page.contains(U("e+0"))) << page.toStdString();
}
