// What the base lists show in their columns, against a real server: a
// card's owner by its customer (not the holder's own name), before and
// after a query and after the editor saves it; a 13-digit goods number
// whole in every goods list.
#include "baselistfixture.h"
#include "baseinfo/baselist.h"
#include "showswhole.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class BaseListColumns : public BaseListFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BaseListFixture::SetUp());
        for (const char* t : { "card", "cardinout", "goods", "storegoods" })
            Exec(QStringLiteral("delete from ") + QLatin1String(t));
        Exec(U("delete from customer where id in (1, 2)"));
        Exec(U("insert into customer (id, number, name, class, ysmoney, yfmoney) values (1, 'K0001', '张三', '/零售客户', 0, 0), "
               "(2, 'K0002', '李四', '/零售客户', 0, 0)"));
    }
    static int ColumnOf(TFbaseinfo& w, const QString& caption)
    {
        for (int c = 1; c < w.Grid().ColCount(); ++c)
            if (w.Grid().Cell(c, 0) == caption)
                return c;
        return -1;
    }
};

} // namespace

TEST_F(BaseListColumns, ACardListsItsOwnerBesideItsHolder)
{
    Exec(U("insert into card (id, number, name, customerid, qcmoney, ljmoney) values (1, 'C001', '', 1, 0, 0), "
           "(2, 'C002', '王丽', 2, 0, 0), (3, 'C003', '赵六', NULL, 0, 0)"));
    TFbaseinfo w;
    Open(w, U("储值卡录入"));
    answers << Answer { U("储值卡查询"), { QString() } };
    w.SpeedButton8Click();
    EXPECT_EQ(Column(w, U("卡号")), (QStringList { U("C001"), U("C002"), U("C003") }));
    EXPECT_EQ(Column(w, U("所属客户")), (QStringList { U("张三"), U("李四"), QString() }));
    EXPECT_EQ(Column(w, U("持卡人")), (QStringList { QString(), U("王丽"), U("赵六") }));

    // A query by the card's number keeps the owner, and so does the row
    // written back after the editor saved the card.
    answers << Answer { U("储值卡查询"), { U("number like '%C002%'") } };
    w.SpeedButton8Click();
    ASSERT_EQ(Column(w, U("卡号")), QStringList { U("C002") });
    EXPECT_EQ(Column(w, U("所属客户")), QStringList { U("李四") });
    Exec(U("update card set customerid=1 where id=2"));
    w.SetCurrentRow(1);
    w.ReloadGridRow(2, U("修改"));
    EXPECT_EQ(Column(w, U("所属客户")), QStringList { U("张三") });
    EXPECT_EQ(Column(w, U("持卡人")), QStringList { U("王丽") });
    w.close();
}

// The select of a linked field: the linked record's shown field found by the
// stored key; a field that stores the shown value itself (a department) is
// read as it is.
TEST(BaseListColumn, LinkedFieldsShowTheLinkedRecord)
{
    const QStringList card { U("id"), U("number"), U("name"), U("customerid") };
    EXPECT_EQ(BaseList::ListColumn(U("name,customerid,id"), card, U("card"), U("customer")),
              U("(select customer.name from customer where customer.id=card.customerid)"));
    EXPECT_EQ(BaseList::ListColumn(U("name,bm,name"), { U("id"), U("bm"), U("employeename") }, U("pay"), U("store")), U("bm"));
    EXPECT_EQ(BaseList::ListColumn(U("number"), card, U("card"), QString()), U("number"));
}

TEST_F(BaseListColumns, EveryGoodsListShowsABarcodeWhole)
{
    Exec(U("insert into goods (id, number, name, class, unit) values (1, '6901234567890', '条码镜架', '/镜架', '副')"));
    for (const char* kind : { "商品录入", "镜片录入", "老花镜录入", "镜架录入", "太阳镜录入", "设备录入", "隐形眼镜录入", "其它商品录入",
                              "护理产品录入", "服务项目录入" }) {
        TFbaseinfo w;
        Open(w, U(kind));
        const int column = ColumnOf(w, U("商品编号"));
        ASSERT_GT(column, 0) << kind;
        EXPECT_TRUE(ShowsWhole(w.StringGrid1, column, U("6901234567890")))
            << kind << ": " << w.StringGrid1->columnWidth(column) << " px for "
            << w.StringGrid1->fontMetrics().horizontalAdvance(U("6901234567890")) << " px of text";
        w.close();
    }
}

// The eye records of a customer on a clerk's screen: every caption over its
// column whole, the narrow fields (轴向, 裸眼视力) included.
TEST_F(BaseListColumns, EveryCaptionOfTheEyeRecordsShowsWhole)
{
    TFbaseinfo w;
    Open(w, U("客户病历录入"), U("1:K0001:张三"));
    const StringMatrix& m = w.Grid();
    ASSERT_GT(m.ColCount(), 10);
    const QHeaderView* header = w.StringGrid1->horizontalHeader();
    const int chrome = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = m.FixedCols; c < m.ColCount(); ++c) {
        if (w.StringGrid1->isColumnHidden(c))
            continue;
        const QString caption = m.Cell(c, 0);
        EXPECT_GE(w.StringGrid1->columnWidth(c), header->fontMetrics().horizontalAdvance(caption) + chrome) << caption.toStdString();
    }
    w.close();
}
