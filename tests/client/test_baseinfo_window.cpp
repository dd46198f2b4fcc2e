// The base list window against a real server: lists with and without a
// restricted operator, fill, delete and multi-delete, ReloadGridRow, the
// modify refusals, query and sort, batch modify, the salary page and the
// pictures a clerk looks at.
#include "baselistfixture.h"
#include "pickers/queryconditions.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>

namespace {

// Every literal goes through this so the Chinese text is read as UTF-8.
QString U(const char* s) { return QString::fromUtf8(s); }

// Empties the books' tables and user 9200 before each test, and adds customer and goods rows and
// an unconditional goods query on top of the base list fixture.
class BaseListWindow : public BaseListFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BaseListFixture::SetUp());
        // Rows holding stock or balances are the books': emptied on the file.
        for (const char* t : { "customer", "goods", "storegoods", "card", "cardinout", "pay", "customersw" })
            OnSet(QStringLiteral("delete from ") + QLatin1String(t));
        // User 9200 is the restricted operator the first test inserts.
        OnSet(U("delete from userinfo where id=9200"));
    }
    void Customer(int id, const QString& name, const QString& cls, const QString& bp = QString())
    {
        // The number is K plus the id padded to four digits, so customer 12 is K0012.
        Exec(QStringLiteral("insert into customer (id, number, name, class, bp, ysmoney, yfmoney) values (%1, %2, %3, %4, %5, 0, 0)")
                 .arg(id)
                 .arg(SqlQuote(QStringLiteral("K%1").arg(id, 4, 10, QLatin1Char('0'))), SqlQuote(name), SqlQuote(cls), SqlQuote(bp)));
    }
    // The name joins the non-empty pieces with '：', e.g. 优视, 1.56, 优视膜 give 优视：1.56：优视膜; with no
    // pieces it is 商品<id>; the number is G plus four digits.
    void Goods(int id, const QString& cls, const QString& pm = QString(), const QString& zsl = QString(), const QString& mcqk = QString())
    {
        QStringList pieces;
        for (const QString& p : { pm, zsl, mcqk })
            if (!p.isEmpty())
                pieces << p;
        const QString name = pieces.isEmpty() ? QStringLiteral("商品%1").arg(id) : pieces.join(U("："));
        Exec(QStringLiteral("insert into goods (id, number, name, class, pm, zsl, mcqk, unit) values (%1, %2, %3, %4, %5, %6, %7, '个')")
                 .arg(id)
                 .arg(SqlQuote(QStringLiteral("G%1").arg(id, 4, 10, QLatin1Char('0'))), SqlQuote(name), SqlQuote(cls), SqlQuote(pm),
                      SqlQuote(zsl), SqlQuote(mcqk)));
    }
    // The goods of the kind queried with no condition.
    void QueryAll(TFbaseinfo& w)
    {
        // One empty condition, so every goods item of the kind is queried.
        answers << Answer { U("商品查询"), { QString() } };
        w.SpeedButton8Click();
    }
};

} // namespace

TEST_F(BaseListWindow, ARestrictedUserListsOnlyHisClassesAndATypedQuoteCannotWidenIt)
{
    Customer(1, U("甲"), U("/批发客户/A"));
    Customer(2, U("乙"), U("/批发客户/B"));
    Customer(3, U("丙"), U("/批发客户/C"));
    Customer(4, U("丁"), U("/零售客户/A"));
    Customer(5, U("戊"), U("/供货商/A"));
    Exec(U("update customer set spelling='AB' where id=1"));
    Exec(U("update customer set spelling='ab' where id=3"));
    struct Case {
        const char* scope;
        QStringList names;
    };
    // The scope lists classes separated by '|'; an empty scope lists every wholesale customer, and
    // the empty piece before /批发客户/C adds nothing; retail and supplier customers never show.
    const Case cases[] = {
        { "/批发客户/A|/批发客户/B", { U("甲"), U("乙") } },
        { "", { U("甲"), U("乙"), U("丙") } },
        { "|/批发客户/C", { U("丙") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        // Deleting first leaves exactly one row for id 9200 in each case.
        OnSet(U("delete from userinfo where id=9200"));
        OnSet(QStringLiteral("insert into userinfo (id, number, name, customer, newsid) values (9200, '', '钱七', %1, 0)").arg(SqlQuote(U(c.scope))));
        // The window judges the operator by this name.
        m_main->OperatorName = U("钱七");
        TFbaseinfo w;
        Open(w, U("批发客户录入"));
        EXPECT_EQ(Column(w, U("全名")), c.names);
    }
    // A typed quote stays inside its literal; the pinyin condition's "or"
    // stays inside its brackets.
    Exec(U("update userinfo set customer='/批发客户/A|/批发客户/B' where id=9200"));
    TFbaseinfo w;
    Open(w, U("批发客户录入"));
    // The quote typed into edit2 must match no customer rather than every one.
    answers << Answer { U("客商查询"), QueryConditions(U("客商查询"), { { U("edit2"), U("x' or '1'='1") } }) };
    w.SpeedButton8Click();
    EXPECT_TRUE(Column(w, U("全名")).isEmpty());
    // 丙's spelling 'ab' would match too, but 丙 lies outside the scope, so only 甲 shows.
    answers << Answer { U("客商查询"), QueryConditions(U("客商查询"), { { U("edit9"), U("ab") } }) };
    w.SpeedButton8Click();
    EXPECT_EQ(Column(w, U("全名")), QStringList { U("甲") });
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(U(" ")).toStdString();
}

TEST_F(BaseListWindow, OpenKindsFillTheGridAndQueryKindsWait)
{
    TFbaseinfo empty;
    Open(empty, U("批发客户录入"));
    // With no customers the grid is still the caption row and 16 empty rows.
    EXPECT_EQ(empty.Grid().RowCount(), 17);
    EXPECT_EQ(empty.windowTitle(), U("批发客户信息       【提示：可以按住Shift键后，用鼠标选择多行客商进行批量修改。】"));
    EXPECT_EQ(empty.Grid().Cell(1, 0), U("行号"));
    // Column 0 holds the record id and is hidden.
    EXPECT_TRUE(empty.StringGrid1->isColumnHidden(0));
    for (int i = 1; i <= 40; ++i)
        Customer(i, QStringLiteral("客%1").arg(i), U("/批发客户"));
    TFbaseinfo full;
    Open(full, U("批发客户录入"));
    // 40 customers need 41 rows, more than the 17 of an empty grid.
    EXPECT_EQ(full.Grid().RowCount(), 41);
    EXPECT_EQ(full.Grid().Cell(1, 40), U("40"));
    // The list holds its columns as the answer does: numbers and telephones
    // as text, the balances as figures (a print stages them so).
    auto column = [&full](const QString& caption) {
        for (int c = 0; c < full.Grid().ColCount(); ++c)
            if (full.Grid().Cell(c, 0) == caption)
                return c;
        return -1;
    };
    for (const char* text : { "编号", "全名", "手机" })
        EXPECT_FALSE(full.Grid().ColFigure(column(U(text)))) << text;
    EXPECT_TRUE(full.Grid().ColFigure(column(U("应收款"))));
    TFbaseinfo retail;
    Open(retail, U("零售客户录入"));
    // A query kind shows nothing until queried.
    EXPECT_EQ(retail.Grid().Cell(0, 1), QString());
    EXPECT_EQ(retail.StringGrid1->selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_TRUE(full.SpeedButton5->isEnabled());
}

TEST_F(BaseListWindow, DeleteMovesUpAndMultiDeleteNamesTheRowsRefused)
{
    for (int i = 1; i <= 8; ++i)
        Goods(i, U("/镜架"));
    // Goods 4 holds stock, so its delete is refused.
    OnSet(U("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 4, 2, 20)"));
    // Two frames on the lines of a draft.
    Exec(U("delete from detailcheck"));
    // Goods 5 and 6 are on lines of a draft, so their deletes are refused too.
    Exec(U("insert into detailcheck (id, checkid, goodsid) values (9001, 9001, 5), (9002, 9001, 6)"));
    TFbaseinfo w;
    Open(w, U("镜架录入"));
    QueryAll(w);
    ASSERT_EQ(w.Grid().Cell(0, 8), U("8"));
    // Rows 3 to 7 are G0003 to G0007; only 3 and 7 go.
    Select(w, 3, 7);
    w.SpeedButton3Click();
    EXPECT_EQ(questions, QStringList { U("数据删除后，将不可恢复，是否真的删除？") });
    EXPECT_EQ(Column(w, U("商品编号")), (QStringList { U("G0001"), U("G0002"), U("G0004"), U("G0005"), U("G0006"), U("G0008") }));
    // The rows left are numbered again from 1.
    EXPECT_EQ(Column(w, U("行号")), (QStringList { U("1"), U("2"), U("3"), U("4"), U("5"), U("6") }));
    // Each refusal once, with the rows it kept.
    EXPECT_EQ(Texts(), QStringList { U("此商品的库存不为零，不允许删除。\n未删除：G0004 商品4\n"
                                       "此商品已有单据或业务草稿，不允许删除。\n未删除：G0005 商品5、G0006 商品6") });
    // One row selected: its refusal is told too.
    m_captured->shown.clear();
    // Row 3 now holds G0004.
    Select(w, 3, 3);
    w.SpeedButton3Click();
    EXPECT_EQ(Texts(), QStringList { U("此商品的库存不为零，不允许删除。\n未删除：G0004 商品4") });
    Exec(U("delete from detailcheck where checkid=9001"));
    m_captured->shown.clear();

    // One row at a time: the server's refusal is shown, the rows stay.
    TFbaseinfo one;
    Customer(1, U("甲"), U("/批发客户"));
    Customer(2, U("乙"), U("/批发客户"));
    // A non-zero receivable makes the server refuse.
    OnSet(U("update customer set ysmoney=5 where id=1"));
    Open(one, U("批发客户录入"));
    one.SetCurrentRow(1);
    one.SpeedButton3Click();
    EXPECT_EQ(Texts(), QStringList { U("此往来客商的应收应付款不为零，不允许删除。") });
    EXPECT_EQ(Column(one, U("全名")).size(), 2);
    one.SetCurrentRow(2);
    one.SpeedButton3Click();
    EXPECT_EQ(Column(one, U("全名")), QStringList { U("甲") });
    // An empty row does nothing.
    one.SetCurrentRow(5);
    questions.clear();
    one.SpeedButton3Click();
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(BaseListWindow, ReloadGridRowAddsIntoAFreeRowOrAFullGridAndRewritesInPlace)
{
    // Sixteen customers fill every data row of the 17-row grid.
    for (int i = 1; i <= 16; ++i)
        Customer(i, QStringLiteral("客%1").arg(i), U("/批发客户"));
    TFbaseinfo w;
    Open(w, U("批发客户录入"));
    ASSERT_EQ(w.Grid().RowCount(), 17);
    Customer(17, U("新客"), U("/批发客户"));
    // A full grid grows by one row, which becomes current.
    w.ReloadGridRow(17, U("添加"));
    EXPECT_EQ(w.Grid().RowCount(), 18);
    EXPECT_EQ(w.Grid().Cell(0, 17), U("17"));
    EXPECT_EQ(w.CurrentRow(), 17);
    Exec(U("update customer set name='改名' where id=3"));
    w.SetCurrentRow(3);
    // Modify rewrites row 3 where it stands.
    w.ReloadGridRow(3, U("修改"));
    EXPECT_EQ(Column(w, U("全名")).value(2), U("改名"));

    // Two customers left leave free rows in the next window.
    Exec(U("delete from customer where id>2"));
    TFbaseinfo few;
    Open(few, U("批发客户录入"));
    Customer(30, U("又一"), U("/批发客户"));
    // The new record takes the first free row, 3, and the grid keeps 17 rows.
    few.ReloadGridRow(30, U("添加"));
    EXPECT_EQ(few.Grid().RowCount(), 17);
    EXPECT_EQ(few.Grid().Cell(0, 3), U("30"));
    EXPECT_EQ(few.Grid().Cell(1, 3), U("3"));
}

TEST_F(BaseListWindow, CardsWithABalanceAndSystemSubjectsAreNotChanged)
{
    // Records each opening of the entry window.
    ScopedOpener editor(U("TFwbaseinfo"));
    const struct {
        double balance;
        bool opens;
    } cards[] = { { 0.01, false }, { 0, true }, { -5, true } };
    int id = 0;
    for (const auto& c : cards) {
        ++id;
        OnSet(QStringLiteral("insert into card (id, number, ljmoney, qcmoney) values (%1, 'C%1', %2, 0)").arg(id).arg(c.balance));
    }
    // Once the shop trades; while the books are set up every card opens, so
    // the owner can correct its opening money.
    for (const bool stage : { false, true }) {
        // The delete keeps exactly one row for the setting before each stage.
        OnSet(U("delete from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'"));
        OnSet(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (9901, '期初建帐', '是否为期初建帐阶段', '%1')")
                  .arg(stage ? U("true") : U("false")));
        TFbaseinfo w;
        Open(w, U("储值卡录入"));
        answers << Answer { U("储值卡查询"), { QString() } };
        w.SpeedButton8Click();
        for (int r = 1; r <= 3; ++r) {
            m_captured->shown.clear();
            const qsizetype before = editor.opened.size();
            w.SetCurrentRow(r);
            w.SpeedButton2Click();
            // A card opens exactly when the stage is set up or its balance allows, and a refusal
            // always leaves a message.
            EXPECT_EQ(editor.opened.size() > before, stage || cards[r - 1].opens) << r;
            EXPECT_EQ(Texts().isEmpty(), stage || cards[r - 1].opens) << r;
        }
        // Every opening here is a modify.
        EXPECT_EQ(editor.opened.last().value(U("EntryAction")), U("修改"));
    }

    const QString receivable = One(U("select id from subject where name='应收款'"));
    ASSERT_FALSE(receivable.isEmpty());
    Exec(U("delete from subject where name='应收款2'"));
    // 9300 is an ordinary subject beside the system subject 应收款.
    Exec(U("insert into subject (id, number, name, class, qcmoney, ljmoney) values (9300, '9300', '应收款2', '/资产', 0, 0)"));
    for (const char* kind : { "科目录入", "待摊费用录入" }) {
        SCOPED_TRACE(kind);
        TFbaseinfo s;
        Open(s, U(kind));
        // The walk ends at the first row without an id; rows other than the two subjects are
        // skipped.
        for (int r = 1; r < s.Grid().RowCount() && !s.Grid().Cell(0, r).isEmpty(); ++r) {
            const QString rowId = s.Grid().Cell(0, r);
            if (rowId != receivable && rowId != U("9300"))
                continue;
            m_captured->shown.clear();
            const qsizetype before = editor.opened.size();
            s.SetCurrentRow(r);
            s.SpeedButton2Click();
            EXPECT_EQ(editor.opened.size() > before, rowId == U("9300"));
            EXPECT_EQ(Texts(), rowId == U("9300") ? QStringList() : QStringList { U("此科目为系统科目，不允许修改。") });
        }
    }
}

TEST_F(BaseListWindow, QueriesKeepTheKindAndSortsTheirDirection)
{
    Goods(1, U("/镜片"), U("优视"));
    Goods(2, U("/护理产品"), U("护理液"));
    Goods(3, U("/其它"), U("镜布"));
    Goods(4, U("/镜架"), U("框"));
    TFbaseinfo other;
    Open(other, U("其它商品录入"));
    QueryAll(other);
    EXPECT_EQ(Column(other, U("商品编号")), QStringList { U("G0003") });
    // The query ends with its fixed order, number then name.
    EXPECT_TRUE(other.LastGoodsQuery.endsWith(U(" order by number,name")));
    TFbaseinfo lens;
    Open(lens, U("镜片录入"));
    QueryAll(lens);
    EXPECT_EQ(Column(lens, U("商品编号")), QStringList { U("G0001") });
    // A condition the database rejects reaches the error funnel; the rows stay.
    answers << Answer { U("商品查询"), { U("nosuchcolumn=1") } };
    lens.SpeedButton8->click();
    EXPECT_EQ(Column(lens, U("商品编号")), QStringList { U("G0001") });
    EXPECT_EQ(Texts().size(), 1);
    // A cancelled query changes nothing.
    answers << Answer { U("商品查询"), {} };
    lens.SpeedButton8Click();
    EXPECT_EQ(Column(lens, U("商品编号")), QStringList { U("G0001") });

    Customer(12, U("张三"), U("/零售客户"), U("139"));
    Exec(U("insert into customersw (id, customerid, rq, ifwc, jsr, txnr) values (1, 12, '2024-01-01', '否', 'a', 'x')"));
    Exec(U("insert into customersw (id, customerid, rq, ifwc, jsr, txnr) values (2, 12, '2024-02-01', '否', 'b', 'y')"));
    Exec(U("insert into customersw (id, customerid, rq, ifwc, jsr, txnr) values (3, 13, '2024-03-01', '否', 'c', 'z')"));
    TFbaseinfo affairs;
    // The argument reads id:number:name:phone; only customer 12's affairs show, not the one of
    // customer 13.
    Open(affairs, U("事务录入"), U("12:K0012:张三:139"));
    EXPECT_EQ(affairs.windowTitle(), U("事务信息   【客户编号：K0012   客户全名：张三】"));
    EXPECT_EQ(Column(affairs, U("提醒日期")), (QStringList { U("2024-01-01"), U("2024-02-01") }));
    // The affairs list has no query button; button 7 sorts instead.
    EXPECT_FALSE(affairs.SpeedButton8->isVisible());
    EXPECT_EQ(affairs.SpeedButton7->text(), U("排序(&X)"));
    // Sort fields ifwc,rq and descending: desc is appended to the order, and since both ifwc are 否
    // the dates decide.
    answers << Answer { U("事务排序"), { U("ifwc,rq"), U("从大到小排行") } };
    affairs.SpeedButton7Click();
    EXPECT_TRUE(affairs.Qbaseinfo.endsWith(U(" order by ifwc,rq desc")));
    EXPECT_EQ(Column(affairs, U("提醒日期")), (QStringList { U("2024-02-01"), U("2024-01-01") }));
}

TEST_F(BaseListWindow, GoodsBatchChangesOnlyWhatTheGoodsHaveAndRenamesPieceByPiece)
{
    Goods(1, U("/镜片"), U("优视"), U("1.56"), U("优视膜"));
    Goods(2, U("/镜片"), QString(), U("1.60"), U("加硬"));
    Goods(3, U("/镜片"), U("优视"), U("1.67"), QString());
    TFbaseinfo w;
    Open(w, U("镜片录入"));
    QueryAll(w);
    // One row selected: refused before the dialog.
    Select(w, 1, 1);
    // A single selected row is refused before any batch dialog is asked for.
    w.SpeedButton17Click();
    EXPECT_EQ(Texts(), QStringList { U("请先按住Shift键，用鼠标选择多行商品后再进行此项操作。") });
    EXPECT_TRUE(modes.endsWith(U("商品查询")));

    // Ten answer fields; 0 is 品名, 1 is 折射率, 3 the unit, and empty ones are left as they are.
    QStringList items(10);
    items[0] = U("明视");
    items[1] = U(" ");
    items[3] = U("副'");
    Select(w, 1, 3);
    answers << Answer { U("商品批量修改"), items };
    w.SpeedButton17Click();
    // 品名 changes only on goods that had one, so goods 2 keeps an empty 品名; each name is rebuilt
    // piece by piece, e.g. goods 1 becomes 明视：优视膜.
    EXPECT_EQ(One(U("select group_concat(pm||'/'||zsl||'/'||name||'/'||unit, ';') from (select * from goods order by id)")),
              U("明视//明视：优视膜/副';//加硬/副';明视//明视/副'"));
    // The spelling follows the new name: the initials of 明视优视膜.
    EXPECT_EQ(One(U("select spelling from goods where id=1")), U("MSYSM"));
    EXPECT_EQ(Column(w, U("品名")), (QStringList { U("明视"), QString(), U("明视") }));
    EXPECT_EQ(Column(w, U("折射率")), (QStringList { U(" "), U(" "), U(" ") }));
    // The unit with its quote is stored and shown as typed.
    EXPECT_EQ(Column(w, U("计量单位")), (QStringList { U("副'"), U("副'"), U("副'") }));
    EXPECT_EQ(Column(w, U("商品全名")), (QStringList { U("明视：优视膜"), U("加硬"), U("明视") }));
}

TEST_F(BaseListWindow, CustomerBatchMovesOnlyUnderTheKindsRoots)
{
    Customer(1, U("甲"), U("/供货商/A"));
    Customer(2, U("乙"), U("/供货商/B"));
    TFbaseinfo w;
    Open(w, U("供货商录入"));
    Select(w, 1, 2);
    // A class outside /供货商 is refused and nothing moves.
    answers << Answer { U("客商批量修改"), { U("/批发客户/X") } };
    w.SpeedButton17Click();
    EXPECT_EQ(Texts(), QStringList { U("类别必需包含[/供货商]") });
    EXPECT_EQ(One(U("select count(*) from customer where class like '/供货商%'")), U("2"));
    answers << Answer { U("客商批量修改"), { U("/供货商/x' where 1=1 --") } };
    w.SpeedButton17Click();
    // The quoted class is stored as a literal on both customers.
    EXPECT_EQ(One(U("select group_concat(class, ';') from customer")), U("/供货商/x' where 1=1 --;/供货商/x' where 1=1 --"));
    EXPECT_EQ(Column(w, U("类别")).value(1), U("/供货商/x' where 1=1 --"));
}

TEST_F(BaseListWindow, SalaryPageAddsModifiesAndDeletesTheLastOfFortyRows)
{
    for (int i = 1; i <= 40; ++i)
        Exec(QStringLiteral("insert into pay (id, nf, yf, bm, employeename, ABCYF1) values (%1, '2024', '3', '总店', '员工%1', %2)").arg(i).arg(1000.567 + i, 0, 'f', 3));
    // An April row that the March page must not show.
    Exec(U("insert into pay (id, nf, yf, bm, employeename) values (99, '2024', '4', '总店', '别月')"));
    int added = 100;
    ScopedOpener editor(U("TFwbaseinfo"), [this, &added](WindowFields& f) {
        if (f.value(U("EntryAction")) == U("添加")) {
            Exec(QStringLiteral("insert into pay (id, nf, yf, bm, employeename) values (%1, '2024', '3', '总店', '新人')").arg(++added));
            f.set(U("RecordId"), QString::number(added));
        } else {
            Exec(QStringLiteral("update pay set employeename='改过' where id=%1").arg(f.value(U("RecordId"))));
            f.set(U("RecordId"), f.value(U("RecordId")));
        }
        f.set(U("RecordSaved"), U("true"));
    });
    TFbaseinfo w;
    Open(w, U("工资录入"), QString(), U("2024"), U("3"));
    EXPECT_EQ(w.windowTitle(), U("录入【2024年3月份的工资】"));
    EXPECT_EQ(w.Notebook1->currentIndex(), 1);
    ASSERT_EQ(w.Grid().RowCount(), 41);
    EXPECT_EQ(Column(w, U("基本工资")).value(0), U("1001.56"));
    EXPECT_EQ(Column(w, U("部门")).value(0), U("总店"));

    // Modify by double-click, as 修改 does.
    const QModelIndex second = w.StringGrid1->model()->index(1, 2);
    w.StringGrid1->setCurrentIndex(second);
    // Grid row 1 is record 2.
    emit w.StringGrid1->doubleClicked(second);
    EXPECT_EQ(editor.opened.last().value(U("EntryAction")), U("修改"));
    EXPECT_EQ(editor.opened.last().value(U("RecordId")), U("2"));
    // A modify carries no year of its own.
    EXPECT_FALSE(editor.opened.last().contains(U("PayYear")));
    EXPECT_EQ(Column(w, U("职员姓名")).value(1), U("改过"));

    w.SpeedButton9Click();
    EXPECT_EQ(editor.opened.last().value(U("PayMonth")), U("3"));
    // The new employee adds a 42nd row.
    EXPECT_EQ(w.Grid().RowCount(), 42);
    EXPECT_TRUE(Column(w, U("职员姓名")).contains(U("新人")));

    // Removed so the next window lists the forty rows again.
    Exec(U("delete from pay where id=101"));
    TFbaseinfo forty;
    Open(forty, U("工资录入"), QString(), U("2024"), U("3"));
    forty.SetCurrentRow(40);
    // Deletes the current row, the last of the forty.
    forty.SpeedButton11Click();
    EXPECT_EQ(One(U("select count(*) from pay where nf='2024' and yf='3'")), U("39"));
    EXPECT_EQ(forty.Grid().RowCount(), 40);
    // The grid shrinks by one row and the row above becomes current.
    EXPECT_EQ(forty.CurrentRow(), 39);
}

TEST_F(BaseListWindow, ShotsOfAGoodsQueryAndTheSalaryPage)
{
    for (int i = 1; i <= 12; ++i)
        Goods(i, U("/镜片"), U("优视"), i % 2 ? U("1.56") : U("1.60"), U("加硬"));
    TFbaseinfo goods;
    Open(goods, U("镜片录入"));
    QueryAll(goods);
    Select(goods, 3, 6);
    // Pending events are processed so the selection is painted before the grab.
    QCoreApplication::processEvents();
    const QImage shot = goods.grab().toImage();
    EXPECT_TRUE(Drawn(shot));
    SaveShot(shot, U("baseinfo-goods-query.png"));

    for (int i = 1; i <= 8; ++i)
        Exec(QStringLiteral("insert into pay (id, nf, yf, bm, employeename, ABCYF1, yfmoney, sfmoney) values (%1, '2024', '3', '总店', '员工%1', 3000, 3000, 2800)")
                 .arg(i));
    TFbaseinfo pay;
    Open(pay, U("工资录入"), QString(), U("2024"), U("3"));
    QCoreApplication::processEvents();
    const QImage payShot = pay.grab().toImage();
    EXPECT_TRUE(Drawn(payShot));
    SaveShot(payShot, U("baseinfo-salary.png"));
}

// A new account's name is typed in every subject kind, 待摊费用 included.
TEST_F(BaseListWindow, AddingASubjectMakesItsNameEditable)
{
    ScopedOpener editor(U("TFwbaseinfo"));
    for (const char* kind : { "科目录入", "银行帐户录入", "待摊费用录入" }) {
        SCOPED_TRACE(kind);
        QSqlQuery q(m_module->Dbsetdata);
        // The name is made read-only first, so the add must be what makes it editable.
        ASSERT_TRUE(q.exec(QStringLiteral("update writeset set readonly='true' where wname='%1' and setname='主表字段' and efname='name'").arg(U(kind))));
        TFbaseinfo w;
        Open(w, U(kind));
        w.SpeedButton1Click();
        ASSERT_TRUE(q.exec(QStringLiteral("select readonly from writeset where wname='%1' and setname='主表字段' and efname='name'").arg(U(kind))));
        ASSERT_TRUE(q.next());
        // After the add, the setting reads false again.
        EXPECT_EQ(q.value(0).toString(), U("false"));
        EXPECT_EQ(editor.opened.last().value(U("EntryAction")), U("添加"));
    }
}
