// A clerk limited to one store and without the right to see costs, at the
// stock report against a real server: the documents it makes ask their own
// rights, carry the store whose stock they move and show no cost in the
// draft list; its detail ledger keeps to the clerk's stores as the report
// does.
#include "drillfixture.h"

#include "browser/Ucheckinfo.h"
#include "shell/rights.h"

#include <QTest>
#include <QToolButton>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class StockScope : public DrillFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DrillFixture::SetUp());
        m_question = SetQuestionPresenter([this](const QString& text, const QString&) {
            questions << text;
            return true;
        });
        Local(QStringLiteral("update readset set content='' where rname='库存查询' and cfname='分店仓库'"));
    }
    void TearDown() override
    {
        SetQuestionPresenter(m_question);
        DrillFixture::TearDown();
    }

    // 库存查询 queried as the operator logged in.
    static void Query(TFquery& w)
    {
        w.ReportName = S("库存查询");
        w.show();
        w.SpeedButton1Click();
    }
    static void Click(TFquery& w, const char* caption)
    {
        for (QToolButton* b : w.Panel2->findChildren<QToolButton*>())
            if (b->text() == S(caption)) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << caption;
    }
    // The draft list as the operator logged in sees it: 单据名称 → 金额 and
    // 发货仓库 of each row.
    static QMap<QString, QString> DraftList()
    {
        TFcheckinfo list;
        list.BrowseMode = S("业务草稿");
        list.FormShow();
        const StringMatrix& m = list.StringGrid1->GridModel()->Matrix();
        QMap<QString, QString> rows;
        for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r)
            rows.insert(m.Cell(list.ColumnOf(S("单据名称")), r), m.Cell(list.ColumnOf(S("金额")), r) + '|' + m.Cell(list.ColumnOf(S("发货仓库")), r));
        return rows;
    }
    QString Drafts() { return One(S("select group_concat(djtype||':'||ifnull(chstoreid,''), ' ') from (select * from maincheck where ifcheck='false' order by id)")).toString(); }
    QString LinesOf(const char* type)
    {
        return One(S("select group_concat(goodsid||'×'||number, ' ') from (select d.goodsid, d.number from detailcheck d join maincheck m on m.id=d.checkid "
                     "where m.djtype='%1' order by d.id)").arg(S(type))).toString();
    }

    QStringList questions;

private:
    QuestionPresenter m_question;
};

} // namespace

TEST_F(StockScope, DocumentsMadeFromTheStockAskTheirRightsCarryTheStoreAndHideTheCost)
{
    Captured boxes;
    // 库存查询 alone: neither document is made, nothing is asked.
    UseUser(S("店员甲"), { S("库存查询权限") }, S("总店"));
    {
        TFquery w;
        Query(w);
        boxes.shown.clear();
        for (const char* caption : { "生成退货单(&M)", "生成调拨单(&A)" }) {
            SCOPED_TRACE(caption);
            questions.clear();
            Click(w, caption);
            EXPECT_TRUE(questions.isEmpty());
            EXPECT_EQ(boxes.shown.value(0).text, kNoRightText);
            boxes.shown.clear();
        }
        EXPECT_EQ(Drafts(), QString());
        w.close();
    }

    // With the rights of the documents but not the cost's: the drafts take
    // 总店's stock from 总店 (store 1), and the list shows the return's
    // value at cost as "...".
    UseUser(S("店员乙"), { S("库存查询权限"), S("进货退货单录入权限"), S("同价调拨单录入权限") }, S("总店"));
    {
        TFquery w;
        Query(w);
        Click(w, "生成退货单(&M)");
        Click(w, "生成调拨单(&A)");
        w.close();
    }
    EXPECT_EQ(Drafts(), S("进货退货单:1 同价调拨单:1"));
    EXPECT_EQ(LinesOf("进货退货单"), S("1×-10.0 2×-20.0"));
    EXPECT_EQ(LinesOf("同价调拨单"), S("1×10.0 2×20.0"));
    EXPECT_DOUBLE_EQ(One(S("select cjmoney from maincheck where djtype='进货退货单'")).toDouble(), -1000);
    EXPECT_EQ(DraftList(), (QMap<QString, QString> { { S("进货退货单"), S("...|总店") }, { S("同价调拨单"), S("0|总店") } }));

    // A clerk of 分店 sees neither; the super user sees the cost.
    UseUser(S("店员丙"), { S("库存查询权限") }, S("分店"));
    EXPECT_EQ(DraftList(), (QMap<QString, QString> {}));
    m_main->OperatorName = S("超级用户");
    EXPECT_EQ(DraftList().value(S("进货退货单")), S("-1000|总店"));
}

TEST_F(StockScope, TheDetailLedgerOfTheStockKeepsToTheClerksStores)
{
    Captured boxes;
    Post("进货单", { { "jhstoreid", 1 }, { "chstoreid", 0 } }, { { 2, 10, 20 } }, "2024-02-01");
    // A sale of 分店, a transfer from 总店 to 分店, a sale of 总店.
    Post("零售单", { { "chstoreid", 2 }, { "jhstoreid", 0 } }, { { 2, 2, 80 } }, "2024-03-01");
    Post("同价调拨单", { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { { 2, 3, 20 } }, "2024-03-02");
    Post("零售单", { { "chstoreid", 1 }, { "jhstoreid", 0 } }, { { 2, 1, 80 } }, "2024-03-03");

    const struct {
        const char* user;
        const char* stores;
        QStringList moves; // 单据 and store of each line of the ledger
        int store;         // whose stock the ledger ends at; 0: all
    } cases[] = {
        { "店员丁", "总店", { S("进货单 总店"), S("同价调拨单 总店"), S("零售单 总店") }, 1 },
        { "店员戊", "总店|分店", { S("进货单 总店"), S("零售单 分店"), S("同价调拨单 总店"), S("同价调拨单 分店"), S("零售单 总店") }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Whatever store the report kept from the clerk before, none is chosen.
        Local(QStringLiteral("update readset set content='' where rname='库存查询' and cfname='分店仓库'"));
        UseUser(S(c.user), { S("库存查询权限") }, S(c.stores));
        TFquery w;
        Query(w);
        const int lens = Column(w, "商品全名").indexOf(S("镜片B")) + 1;
        ASSERT_GT(lens, 0);
        w.StringGrid1->SetRow(lens);
        opened.clear();
        {
            DialogScript script;
            script.Then(Period("2024-01-01", "2024-12-31"));
            Click(w, "明细帐(&D)");
        }
        ASSERT_EQ(opened.size(), 1);
        QStringList moves;
        for (const QString& line : opened.first().staged)
            moves << line.section('|', 2, 2) + ' ' + line.section('|', 5, 5);
        // A transfer is a line of each of its stores, in either order.
        moves.sort();
        QStringList expected = c.moves;
        expected.sort();
        EXPECT_EQ(moves, expected);
        // The opening and the running quantity are those of the clerk's stores.
        EXPECT_DOUBLE_EQ(opened.first().staged.last().section('|', 10, 10).toDouble(), StockOnHand(2, c.store));
        w.close();
    }
}
