// A document reopened in its window against a real server shows its lines
// in the order they were entered, whatever order the database would answer
// them in, and the audit from that window stores them in that order.
#include "documentfixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class DocumentLineOrder : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
        OneFrameShop();
        Exec(S("insert into store (id, number, name) values (2, '02', '分店')"));
        Exec(S("insert into goods (id, number, name, unit, class, jhprice, lsprice, price2, ifdz, jfl) values "
               "(3, 'G003', '镜片C', '片', '/镜片', 20, 80, 60, '是', 0), (4, 'G004', '护理液D', '瓶', '/护理用品', 10, 30, 25, '是', 0)"));
        Exec(S("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values "
               "(2, 1, 3, 10, 200), (3, 1, 4, 10, 100), (4, 2, 1, 0, 0), (5, 2, 3, 0, 0), (6, 2, 4, 0, 0)"));
        Exec(S("insert into customer (id, number, name, class) values (7, 'GH000001', '明月光学', '/供货商'), (8, 'PF000001', '眼镜批发行', '/批发客户')"));
        Exec(S("update systemset set f_value='4' where mkey='标识' and name='goods'"));
        Exec(S("update systemset set f_value='6' where mkey='标识' and name='storegoods'"));
        Exec(S("update systemset set f_value='2' where mkey='标识' and name='store'"));
        Exec(S("update systemset set f_value='8' where mkey='标识' and name='customer'"));
    }

    // The goods codes of the grid's lines, from the first down to the first
    // empty one.
    static QStringList Codes(TFwcheck& w)
    {
        QStringList codes;
        const int code = Column(w, S("商品编号"));
        for (int row = 1; row <= w.Grid()->rowCount() && !Cell(w.Grid(), row, code).isEmpty(); ++row)
            codes << Cell(w.Grid(), row, code);
        return codes;
    }
    QString StoredCodes(qint64 id)
    {
        return One(S("select group_concat(number, ',') from (select g.number from detailcheck d join goods g on g.id=d.goodsid "
                     "where d.checkid=%1 order by d.id)").arg(id)).toString();
    }
};

} // namespace

TEST_F(DocumentLineOrder, AReopenedDocumentShowsAndAuditsItsLinesInTheOrderEntered)
{
    // Goods out of the order of their ids, one twice; the counter adds a
    // goods item entered again to its line, so a sale takes each once.
    const QStringList twice { S("G001"), S("G003"), S("G004"), S("G001") };
    const QStringList once { S("G004"), S("G001"), S("G003") };
    const QStringList quantities { S("2"), S("2"), S("3"), S("6") };
    const struct {
        const char* entry;
        QList<QPair<QString, QString>> header;
        const QStringList& entered;
    } kinds[] = {
        { "进货单录入", { { S("customerid"), S("7") }, { S("jhstoreid"), S("1") } }, twice },
        { "批发单录入", { { S("customerid"), S("8") }, { S("chstoreid"), S("1") } }, twice },
        { "同价调拨单录入", { { S("chstoreid"), S("1") }, { S("jhstoreid"), S("2") } }, twice },
        { "零售单录入", { { S("chstoreid"), S("1") } }, once },
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.entry);
        const QStringList& entered = kind.entered;
        m_captured->shown.clear();
        qint64 id = 0;
        {
            TFwcheck w;
            ASSERT_TRUE(ShowNew(w, S(kind.entry)));
            for (const auto& [field, value] : kind.header)
                w.SetHeaderText(field, value);
            for (int line = 0; line < entered.size(); ++line) {
                TypeCell(w.Grid(), line + 1, Column(w, S("商品编号")), entered.at(line));
                TypeCell(w.Grid(), line + 1, Column(w, S("数量")), quantities.at(line));
            }
            ASSERT_EQ(Codes(w), entered);
            // Paid in full: a sale owes nothing.
            w.SetHeaderText(S("sfmoney"), w.TotalLabel(S("hjmoney"))->text());
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton); // 存入草稿
            QCoreApplication::processEvents();
            ASSERT_TRUE(w.DocSaved) << ShownTexts().join('\n').toStdString();
            id = w.DocId;
        }
        ASSERT_EQ(StoredCodes(id), entered.join(','));

        TFwcheck reopened;
        reopened.DocEntryName = S(kind.entry);
        reopened.DocAction = S("修改");
        reopened.DocId = id;
        reopened.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(Codes(reopened), entered);
        QTest::mouseClick(reopened.SpeedButton4, Qt::LeftButton); // 审核入帐
        QCoreApplication::processEvents();
        EXPECT_EQ(One(S("select ifcheck from maincheck where id=%1").arg(id)).toString(), S("true")) << ShownTexts().join('\n').toStdString();
        EXPECT_EQ(StoredCodes(id), entered.join(','));
        EXPECT_EQ(JournalFaults(), QStringList());
    }
}
