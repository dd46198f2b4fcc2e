// The list prints without the list window, against a real server: column
// items and staged rows of a list, salary sheets with their totals and salary
// slips, envelopes one by one and continuously, goods labels with the
// renumbering of their goods numbers.
#include "baseinfo/listprint.h"
#include "documentfixture.h"
#include "localrows.h"
#include "printing/Uprintset.h"
#include "printing/envelope.h"
#include "shell/metadata.h"
#include "shell/openers.h"

using ListPrint::Kind;
using ListPrint::ListGrid;

namespace {

// Builds a QString from a UTF-8 literal, so the Chinese literals in these tests keep their
// characters.
QString S(const char* t) { return QString::fromUtf8(t); }

// Replaces both print-set window openers and the question asker for each test, and records what
// the print code hands them instead of showing windows.
class ListPrints : public DocumentFixture {
protected:
    // The base fixture is set up first. The openers in place are then saved into m_kept before
    // they are replaced, so TearDown can register them again.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        for (const char* target : { "TFprintset", "TFtmprintset" })
            m_kept << qMakePair(S(target), FindWindowOpener(S(target)));
        // Records everything at the moment the window would open: the fields, the rows of
        // printtemp (an empty list when no PrintTable is named), the figure columns of that table,
        // and the 上部 envelope items of the named print. Reading here is needed because printtemp
        // no longer exists once PrintList returns.
        RegisterWindowOpener(S("TFprintset"), [this](WindowFields& f) {
            opened << f;
            staged << (f.value(S("PrintTable")).isEmpty() ? QStringList() : LocalRows(::data->Dbsetdata, S("select * from printtemp")));
            figures << PrintLayout::FigureFields(::data->Dbsetdata, f.value(S("PrintTable")));
            envelopes << LocalRows(::data->Dbsetdata, S("select cfname, content from printset where pname='") + f.value(S("PrintName"))
                                                          + S("' and setname='上部' order by rowid"));
        });
        // Only the fields are recorded, so staged, figures and envelopes line up with TFprintset
        // openings alone.
        RegisterWindowOpener(S("TFtmprintset"), [this](WindowFields& f) { opened << f; });
        // Each question is recorded. The answer comes from the front of answers, and once that
        // list is empty every further question is answered yes.
        m_asker = SetQuestionAsker([this](const QString& text) {
            questions << text;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    // Restores the asker and the saved openers before the base fixture tears down, in the reverse
    // order of SetUp.
    void TearDown() override
    {
        SetQuestionAsker(m_asker);
        for (const auto& [target, opener] : m_kept)
            RegisterWindowOpener(target, opener);
        DocumentFixture::TearDown();
    }
    // Returns the items of one print name and section in stored order, each as
    // "ord|cfname|efname|idstring|ifp|width".
    QStringList Items(const QString& pname, const QString& setname)
    {
        return LocalRows(::data->Dbsetdata, S("select ord, cfname, efname, idstring, ifp, width from printset where pname='") + pname
                                                + S("' and setname='") + setname + S("' order by rowid"));
    }
    // Returns the texts of all message boxes shown so far, in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const Shown& s : m_captured->shown)
            texts << s.text;
        return texts;
    }

    QList<WindowFields> opened;
    QList<QStringList> staged, envelopes;
    QList<QSet<QString>> figures;
    QStringList questions;
    QList<bool> answers;
    QList<QPair<QString, WindowOpener>> m_kept;
    QuestionAsker m_asker;
};

// A grid of 2 fixed columns (id, 行号) and the data columns.
ListGrid Grid(const QStringList& data, const QList<QStringList>& rows)
{
    // Each row holds its id in column 0, its row number in column 1, and then the data in the
    // order of the data captions.
    ListGrid g;
    g.captions = QStringList { S("id"), S("行号") } + data;
    g.rows = rows;
    g.fixedCols = 2;
    return g;
}

} // namespace

TEST_F(ListPrints, AListPrintsItsShownColumnsAndNumberedRows)
{
    // The middle row has an empty id and must not be staged. Staged rows hold the row number and
    // the data columns, without the id.
    ListGrid g = Grid({ S("编号"), S("全名"), S("手机"), S("地址"), S("备注") },
                      { { S("7"), S("1"), S("K1"), S("王五"), S("138"), S("北京"), S("") },
                        { S(""), S(""), S(""), S(""), S(""), S(""), S("") },
                        { S("9"), S("2"), S("K2"), S("赵六"), S("139"), S("上海"), S("x") } });
    // An item of a column the list no longer shows goes; a user's width stays.
    FormMetadata::RunLocal(::data->Dbsetdata, S("insert into printset (pname,setname,ord,cfname,efname,idstring,ifp,width) values "
                                                "('零售客户打印','表格',3,'全名','AB9','全名','false',44),('零售客户打印','表格',9,'生日','AB8','生日','true',20)"));
    ListPrint::PrintList(S("零售客户录入"), g, Kind::List);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value(S("PrintName")), S("零售客户打印"));
    EXPECT_EQ(staged[0], (QStringList { S("1|K1|王五|138|北京|"), S("2|K2|赵六|139|上海|x") }));
    EXPECT_TRUE(figures[0].isEmpty()) << "a grid that marks no figures stages texts";
    // The seeded 全名 item keeps ord 3, ifp false and width 44, but its efname follows its column
    // (AB3). 生日 matches no grid column and is removed. 行号 is added with width 10, and each new
    // data column with width 0.
    EXPECT_EQ(Items(S("零售客户打印"), S("表格")),
              (QStringList { S("3|全名|AB3|全名|false|44"), S("1|行号|AB1|行号|true|10"), S("2|编号|AB2|编号|true|0"), S("4|手机|AB4|手机|true|0"),
                             S("5|地址|AB5|地址|true|0"), S("6|备注|AB6|备注|true|0") }));
    EXPECT_EQ(Items(S("零售客户打印"), S("表尾")),
              (QStringList { S("1|操作员||操作员|true|50"), S("2|打印日期||打印日期|true|70"), S("3|页号||页号|true|30") }));
    // The staging table is dropped again by the time PrintList returns.
    EXPECT_FALSE(PrintLayout::TableExists(::data->Dbsetdata, PrintLayout::kPrintTemp));

    // A user without 客商打印权限 prints nothing; other kinds ask no right.
    m_main->OperatorName = S("张三");
    ListPrint::PrintList(S("零售客户录入"), g, Kind::List);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(Texts(), QStringList { S("对不起，您没有此项操作的权限。") });
    // The same operator still prints 商品录入 lists, which open 商品打印.
    ListPrint::PrintList(S("商品录入"), g, Kind::List);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].value(S("PrintName")), S("商品打印"));
    // No record row: nothing at all.
    ListPrint::PrintList(S("商品录入"), Grid({ S("编号") }, { { S(""), S(""), S("") } }), Kind::List);
    EXPECT_EQ(opened.size(), 2);
}

// The columns the list holds as figures are staged as figures, in the
// order they print; the numbers and telephones stay texts.
TEST_F(ListPrints, FigureColumnsAreStagedAsFigures)
{
    ListGrid g = Grid({ S("编号"), S("手机"), S("应收款") }, { { S("7"), S("1"), S("000123"), S("0571"), S("12.5") } });
    // The flags index all grid columns, including the two fixed ones, so index 4 marks 应收款. Staged
    // columns are ab1 for the row number and then ab2..ab4 for the data, which makes 应收款 ab4. The
    // leading zeros of 000123 survive as text.
    g.figures = { false, false, false, false, true };
    ListPrint::PrintList(S("批发客户录入"), g, Kind::List);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(staged[0], QStringList { S("1|000123|0571|12.5") });
    EXPECT_EQ(figures[0], QSet<QString> { S("ab4") });
}

TEST_F(ListPrints, SalarySheetTotalsAndSlips)
{
    Exec(S("delete from pay"));
    Exec(S("insert into pay (id, nf, yf, bm, employeename, yfmoney, ykmoney, sfmoney) values "
           "(1, '2024', '3', '总店', '甲', 3000.5, 200, 2800.5), (2, '2024', '3', '总店', '乙', 2000, 0.25, 1999.75),"
           "(4, '2024', '4', '总店', '甲', 1, 1, 0)"));
    Exec(S("insert into pay (id, nf, yf, bm, employeename) values (3, '2024', '3', '分店', '丙')"));
    const ListGrid g = Grid({ S("职员姓名"), S("应发工资"), S("实发工资") },
                            { { S("1"), S("1"), S("甲"), S("3000.5"), S("2800.5") },
                              { S("2"), S("2"), S("乙"), S("2000"), S("1999.75") },
                              { S("3"), S("3"), S("丙"), S(""), S("") } });
    // Month 3 sums ids 1 to 3; id 3's empty amounts add nothing and id 4 belongs to month 4. That
    // gives 3000.5+2000=5000.5 paid, 200+0.25=200.25 deducted and 2800.5+1999.75=4800.25 net.
    ListPrint::PrintList(S("工资录入"), g, Kind::SalarySheet, S("select pay.* from pay where nf='2024' and yf='3'"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value(S("PrintName")), S("工资表打印"));
    EXPECT_EQ(staged[0].size(), 3);
    EXPECT_EQ(LocalRows(::data->Dbsetdata, S("select cfname, content, ptype from printset where pname='工资表打印' and setname='下部' order by rowid")),
              (QStringList { S("应发合计|5000.5|名+值"), S("应扣合计|200.25|名+值"), S("实发合计|4800.25|名+值") }));
    // A month without rows prints totals of 0.
    ListPrint::PrintList(S("工资录入"), g, Kind::SalarySheet, S("select pay.* from pay where nf='2024' and yf='12'"));
    EXPECT_EQ(LocalRows(::data->Dbsetdata, S("select content from printset where pname='工资表打印' and setname='下部' order by rowid")),
              (QStringList { S("0"), S("0"), S("0") }));
    // Only the select list before the first " from " is replaced by *. The quoted 'from' later in
    // the statement stays as it is.
    EXPECT_EQ(ListPrint::SalaryTotalsSql(S("select a,b from pay where x='from'")), S("select * from pay where x='from'"));

    // Slips: a header row before every record but the first, 签字 last.
    ListPrint::PrintList(S("工资录入"), g, Kind::SalarySlip);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2].value(S("PrintName")), S("工资条打印"));
    // Each record row ends with an empty 签字 column; the repeated header row names every column, 签字
    // included.
    EXPECT_EQ(staged[2], (QStringList { S("1|甲|3000.5|2800.5|"), S("行号|职员姓名|应发工资|实发工资|签字"), S("2|乙|2000|1999.75|"),
                                        S("行号|职员姓名|应发工资|实发工资|签字"), S("3|丙|||") }));
    EXPECT_EQ(LocalRows(::data->Dbsetdata, S("select ord, efname, width from printset where pname='工资条打印' and cfname='签字'")),
              QStringList { S("16|AB177|20") }); // the seeded item keeps its place
}

TEST_F(ListPrints, EnvelopeItemsOfOneRow)
{
    // The receiver fields are postcode, address, name, an empty fourth field and phone. A
    // five-digit postcode fills no digit item, so all six stay empty.
    const Envelope::Receiver five { S("10001"), S("北京路1号"), S("王五"), QString(), S("138") };
    const auto items = Envelope::Items(five, { { S("单位全名"), S("明亮眼镜店") }, { S("邮编"), S("200000") } });
    QStringList texts;
    for (const Envelope::Item& i : items)
        texts << i.cfname + S("=") + i.content + S("@") + QString::number(i.ord);
    // The digit items take ord 1, the receiver's items ord 7 and the unit's own items ord 9. With
    // the fourth field empty, the name is followed by two blanks and 〈收〉, and the phone gets the
    // 电话： prefix.
    EXPECT_EQ(texts, (QStringList { S("第1位邮编=@1"), S("第2位邮编=@1"), S("第3位邮编=@1"), S("第4位邮编=@1"), S("第5位邮编=@1"),
                                    S("第6位邮编=@1"), S("通信地址=北京路1号@7"), S("收信人=王五  〈收〉@7"), S("收信人电话=电话：138@7"),
                                    S("本单位名称=明亮眼镜店@9"), S("本单位邮编=200000@9") }));
    const auto six = Envelope::Items({ S("100081"), S("a"), S("b"), S("c"), S("d") }, {});
    // 100081 puts '1' in both the first and the sixth digit item. The non-empty fourth field joins
    // the name with one blank: "b c 〈收〉".
    EXPECT_EQ(six.at(0).content + six.at(5).content, S("11"));
    EXPECT_EQ(six.at(7).content, S("b c 〈收〉"));
}

TEST_F(ListPrints, EnvelopesCheckTheirColumnsAndPrintContinuously)
{
    Exec(S("update systemset set f_value='明亮眼镜店' where mkey='本单位信息' and name='单位全名'"));
    Exec(S("delete from systemset where mkey='本单位信息' and name='单位电话'"));
    // Missing columns, in order.
    ListPrint::PrintEnvelopes(S("零售客户录入"), Grid({ S("全名"), S("通信地址") }, { { S("1"), S("1"), S("a"), S("b") } }), 1);
    ListPrint::PrintEnvelopes(S("零售客户录入"), Grid({ S("全名"), S("邮编") }, { { S("1"), S("1"), S("a"), S("b") } }), 1);
    ListPrint::PrintEnvelopes(S("零售客户录入"), Grid({ S("通信地址"), S("邮编") }, { { S("1"), S("1"), S("a"), S("b") } }), 1);
    // Each of the three grids lacks exactly one of 全名, 通信地址 and 邮编, and its message names the
    // missing column.
    EXPECT_EQ(Texts(), (QStringList { S("请点击设置按钮，然后选中邮编项目。"), S("请点击设置按钮，然后选中通信地址项目。"),
                                      S("请点击设置按钮，然后选中全名项目。") }));
    EXPECT_TRUE(opened.isEmpty());

    // One at a time: an empty address is named.
    m_captured->shown.clear();
    QList<QStringList> rows;
    // Rows 3 and 8 have no address. The postcode is 10008 followed by k%10, so row 10 gets 100080.
    for (int k = 1; k <= 10; ++k)
        rows << QStringList { QString::number(k), QString::number(k), S("客户") + QString::number(k),
                              k == 3 || k == 8 ? QString() : S("路") + QString::number(k), S("10008") + QString::number(k % 10),
                              S("联系人") };
    const ListGrid g = Grid({ S("全名"), S("通信地址"), S("邮编"), S("联系人") }, rows);
    // The third argument selects the row to print: row 3 has no address, so only the message
    // appears.
    ListPrint::PrintEnvelopes(S("批发客户录入"), g, 3);
    EXPECT_EQ(Texts(), QStringList { S("请先录入收信人的地址。") });
    EXPECT_TRUE(opened.isEmpty());
    ListPrint::PrintEnvelopes(S("批发客户录入"), g, 2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value(S("PrintName")), S("批发客户信封打印"));
    // A single envelope leaves DirectPrint empty.
    EXPECT_EQ(opened[0].value(S("DirectPrint")), QString());
    EXPECT_TRUE(envelopes[0].contains(S("收信人|客户2 联系人 〈收〉"))) << envelopes[0].join(S(" / ")).toStdString();
    EXPECT_TRUE(envelopes[0].contains(S("第6位邮编|2")));
    EXPECT_TRUE(envelopes[0].contains(S("本单位名称|明亮眼镜店")));
    EXPECT_TRUE(envelopes[0].contains(S("本单位电话|"))) << "no 单位电话 row: the item keeps its content";

    // Continuously: ten customers, two without an address, eight envelopes.
    Exec(S("update systemset set f_value='true' where mkey='单据打印配置' and name='打印信封时使用连续打印'"));
    opened.clear();
    envelopes.clear();
    m_captured->shown.clear();
    QList<int> walked;
    // Every one of the ten rows is passed to the callback. Rows 3 and 8 are skipped without a
    // message, and the eighth window, the last, belongs to row 10.
    ListPrint::PrintEnvelopes(S("供货商录入"), g, 1, [&](int row) { walked << row; });
    EXPECT_EQ(opened.size(), 8);
    EXPECT_TRUE(m_captured->shown.isEmpty());
    EXPECT_EQ(walked.size(), 10);
    for (const WindowFields& f : opened)
        EXPECT_EQ(f.value(S("DirectPrint")), S("true"));
    EXPECT_TRUE(envelopes[7].contains(S("通信地址|路10")));
}

TEST_F(ListPrints, GoodsLabelsRenumberTheListedGoods)
{
    for (const char* t : { "goods" })
        Exec(S("delete from ") + QLatin1String(t));
    Exec(S("insert into goods (id, number, name, class, lsprice) values (1, '123', '镜架A', '/镜架', 150), (2, '12345678901', '镜架B', '/镜架', 90),"
           "(3, '0000123', '镜架C', '/镜架', 80), (4, '96385075', '镜架D', '/镜架', 70)"));
    ListGrid g = Grid({ S("商品编号"), S("全名") }, { { S("1"), S("1"), S("123"), S("镜架A") },
                                                      { S("2"), S("2"), S("12345678901"), S("镜架B") },
                                                      { S("3"), S("3"), S("0000123"), S("镜架C") } });
    const QString query = S("select goods.id, goods.number from goods where class like '/镜架%'");

    // Before any query.
    ListPrint::PrintGoodsLabels(g, 1, QString());
    // Without a query, printing stops before any question is asked.
    EXPECT_EQ(Texts(), QStringList { S("请先查询出需要打印标签的商品后再进行此项操作。") });
    EXPECT_TRUE(questions.isEmpty());

    // No to the second question: nothing renumbered, labels printed.
    answers = { true, false, false };
    ListPrint::PrintGoodsLabels(g, 2, query);
    ASSERT_EQ(opened.size(), 1);
    // The label query is the list query with its select list replaced by *. BarcodeLength is the
    // length of row 2's number, 12345678901, which is 11.
    EXPECT_EQ(opened[0].value(S("LabelGoodsSet")), S("select * from goods where class like '/镜架%'"));
    EXPECT_EQ(opened[0].value(S("BarcodeLength")), S("11"));
    EXPECT_EQ(One(S("select number from goods where id=1")).toString(), S("123"));
    // The 22 items filled with the current goods; each keeps its own ifp.
    FormMetadata::RunLocal(::data->Dbsetdata, S("delete from printset where pname='商品标签打印' and efname='hd'"));
    FormMetadata::RunLocal(::data->Dbsetdata, S("update printset set ifp='true' where pname='商品标签打印' and efname='pm'"));
    // Printing again refills all 22 label items from row 2: the deleted hd item returns with empty
    // content and ifp true, and pm keeps its changed ifp true.
    ListPrint::PrintGoodsLabels(g, 2, query);
    EXPECT_EQ(LocalRows(::data->Dbsetdata, S("select cfname, content, ifp from printset where pname='商品标签打印' and efname in ('name','pm','hd','lsprice') order by efname")),
              (QStringList { S("弧度||true"), S("价格|90|true"), S("全名|镜架B|true"), S("品名||true") }));
    EXPECT_EQ(LocalRows(::data->Dbsetdata, S("select count(*) from printset where pname='商品标签打印' and setname='标签内容设置' and efname<>'jsr'")), QStringList { S("22") });
    EXPECT_EQ(LocalRows(::data->Dbsetdata, S("select content from printset where pname='商品标签打印' and setname='条码位置大小'")),
              QStringList { S("12345678901") });

    // Two label windows have opened by now; dropping the last one leaves a single entry.
    EXPECT_EQ(opened.size(), 2);
    opened.removeLast();
    // Yes twice: 123 and 12345678901 become EAN numbers; 0000123 would
    // repeat the first one's barcode, so the pass stops at its row.
    QList<int> selected;
    QStringList shown;
    // The first callback receives each renumbered row and its new number; the second receives the
    // row where the pass stops.
    ListPrint::PrintGoodsLabels(g, 2, query, [&](int row, const QString& n) { shown << QString::number(row) + S(":") + n; },
                                [&](int row) { selected << row; });
    EXPECT_EQ(opened.size(), 1);
    // 123 is padded to seven digits, 0000123, and the EAN-8 check digit (14 → 6) makes 00001236.
    // 12345678901 is padded to twelve digits, 012345678901, and the EAN-13 check digit (98 → 2)
    // makes 0123456789012.
    EXPECT_EQ(shown, (QStringList { S("1:00001236"), S("2:0123456789012") }));
    EXPECT_EQ(selected, QList<int> { 3 });
    EXPECT_EQ(m_captured->shown.last().text, S("商品编码只能输入7位或12位，最后一位由系统自动生成，请保证自己输入的前7位或前12位不重码。"));
    EXPECT_EQ(One(S("select number from goods where id=2")).toString(), S("0123456789012"));
    EXPECT_EQ(One(S("select number from goods where id=3")).toString(), S("0000123"));

    // An id quoted into the UPDATE cannot reach other rows.
    g.rows[2] = QStringList { S("3 or 1=1"), S("3"), S("1234567"), S("镜架C") };
    ListPrint::PrintGoodsLabels(g, 1, query);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(One(S("select count(*) from goods where number='12345670'")).toInt(), 0);
    EXPECT_EQ(One(S("select number from goods where id=1")).toString(), S("00001236"));
}
