// Drafts the server makes, completed and audited in the document window: a
// purchase from a report raises the stock, a loss from the stocktaking
// lowers it, a template's document carries its lines, and the negative-stock
// order opens from the main window for a change.
#include "documentfixture.h"
#include "shell/navigation.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class GeneratedDrafts : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        for (const char* table : { "store", "goods", "storegoods", "maincheck", "detailcheck", "customer" })
            Exec(QStringLiteral("delete from ") + QLatin1String(table));
        Exec(QStringLiteral("insert into store (id, number, name) values (1, '01', '总店')"));
        Exec(QStringLiteral("insert into customer (id, number, name, class) values (1, 'GH000001', '明光镜架厂', '/供货商')"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice) values (1, 'G001', '镜架A', '副', '/镜架', 60, 150)"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice) values (2, 'G002', '镜片B', '片', '/镜片', 30, 80)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 600)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, pdnumber, pdmoney, reallynumber) "
                            "values (2, 1, 2, 5, 150, 5, 150, 3)"));
        for (const char* table : { "store", "goods", "storegoods", "customer" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        // Every question of the audit is answered Yes.
        TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
    }

    qint64 LastDraft(const QString& djtype)
    {
        return One(QStringLiteral("select max(id) from maincheck where djtype='%1' and ifcheck='false'").arg(djtype)).toLongLong();
    }

    // Opens a draft for a change as the browser and the report actions do,
    // and answers the quantities of its lines as the grid shows them.
    static QStringList OpenForChange(TFwcheck& w, const QString& entry, qint64 id)
    {
        w.DocEntryName = entry;
        w.DocAction = QStringLiteral("修改");
        w.DocId = id;
        w.show();
        QCoreApplication::processEvents();
        QStringList quantities;
        const int qty = Column(w, QStringLiteral("数量"));
        for (int row = 1; row <= w.Grid()->rowCount(); ++row)
            if (!Cell(w.Grid(), row, qty).isEmpty())
                quantities << Cell(w.Grid(), row, qty);
        return quantities;
    }
};

TEST_F(GeneratedDrafts, DraftsOfEachFamilyOpenForAChangeAndAudit)
{
    // A purchase from the lower-limit alarm: completed with its supplier
    // and store, then audited; the stock goes up.
    ASSERT_EQ(m_module->Call(QStringLiteral("makejhd_query"), { QStringLiteral("select 1 as id, 3 as tznumber"), QStringLiteral("库存下限报警") }),
              QStringLiteral("系统自动生成的进货单已放入业务草稿中。"));
    const qint64 purchase = LastDraft(QStringLiteral("进货单"));
    {
        TFwcheck w;
        EXPECT_EQ(OpenForChange(w, QStringLiteral("进货单录入"), purchase), QStringList { QStringLiteral("3") });
        w.Qmcheck.SetText(QStringLiteral("customerid"), QStringLiteral("1"));
        w.Qmcheck.SetText(QStringLiteral("jhstoreid"), QStringLiteral("1"));
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
    }
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(purchase)).toString(), QStringLiteral("true"));
    EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where goodsid=1 and storeid=1")).toDouble(), 13);

    // A loss from the stocktaking carries its store already; audited, the
    // stock goes down by the missing two.
    ASSERT_EQ(m_module->Call(QStringLiteral("pypk_qdetail"), { QStringLiteral("select storeid, goodsid, pdnumber, pdmoney, reallynumber from storegoods") }),
              QStringLiteral("自动盘盈盘亏已完成，所生成的盘盈，盘亏单已放入业务草稿。"));
    const qint64 loss = LastDraft(QStringLiteral("报损单"));
    {
        TFwcheck w;
        EXPECT_EQ(OpenForChange(w, QStringLiteral("报损单录入"), loss), QStringList { QStringLiteral("2") });
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
    }
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(loss)).toString(), QStringLiteral("true"));
    EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where goodsid=2 and storeid=1")).toDouble(), 3);

    // A template of the audited purchase, and a document from it: an
    // unaudited purchase with the template's line, saved from the window.
    ASSERT_EQ(m_module->Call(QStringLiteral("makemb_query"), { QString::number(purchase) }),
              QStringLiteral("当前单据的业务模板已经生成，您可以到业务模板里查看。"));
    const qint64 tmpl = One(QStringLiteral("select max(id) from maincheck where djtype='进货单模板'")).toLongLong();
    const QString fromTemplate = m_module->Call(QStringLiteral("makeywdj_checkinfo"), { QString::number(tmpl) });
    {
        TFwcheck w;
        EXPECT_EQ(OpenForChange(w, QStringLiteral("进货单录入"), fromTemplate.toLongLong()), QStringList { QStringLiteral("3") });
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("1"));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.DocSaved);
    }
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=") + fromTemplate).toString(), QStringLiteral("false"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck where checkid=") + fromTemplate).toInt(), 1);

    // A receipt for a document opens for its amounts.
    const QString receipt = m_module->Call(QStringLiteral("makeskd_query"), { QString::number(purchase) });
    {
        TFwcheck w;
        OpenForChange(w, QStringLiteral("收款单录入"), receipt.toLongLong());
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("ysdjid")), QString::number(purchase));
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("djtype")), QStringLiteral("收款单"));
    }
}

TEST_F(GeneratedDrafts, ThePaymentDraftOfAPurchaseCarriesItsSupplierAndSettlesForNoOther)
{
    // The suite's earlier documents may have left journal rows of these ids.
    const QString journalFrom = One(QStringLiteral("select coalesce(max(id), 0) from subchange")).toString();
    // A purchase of 40 on credit from 明光镜架厂, audited, and another supplier.
    Exec(QStringLiteral("insert into customer (id, number, name, class) values (2, 'GH000002', '远东镜片厂', '/供货商')"));
    Exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, jhstoreid, cjmoney, sfmoney) "
                        "values (1, 'J0001', '进货单', '2024-03-01', 'false', 'false', 1, 1, 40, 0)"));
    Exec(QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je) values (1, 1, 2, 2, 20, 40)"));
    Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name='customer'"));
    Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('maincheck', 'detailcheck')"));
    ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { QStringLiteral("进货单"), QStringLiteral("1"), QStringLiteral("审核"), QStringLiteral("yes") }),
              QStringLiteral("true"));
    const QString payment = m_module->Call(QStringLiteral("makefkd_query"), { QStringLiteral("1") });
    ASSERT_GT(payment.toLongLong(), 0) << payment.toStdString();
    // The clerk pays 40 in cash against it.
    Exec(QStringLiteral("insert into detailcheck (id, checkid, subjectid, je) values (2, %1, 1, 40)").arg(payment));
    Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name='detailcheck'"));

    TFwcheck w;
    OpenForChange(w, QStringLiteral("付款单录入"), payment.toLongLong());
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("1"));
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("ysdjid")), QStringLiteral("1"));

    // Another supplier chosen, the save is refused naming the purchase, and
    // the draft stays as it was.
    w.Qmcheck.SetText(QStringLiteral("customerid"), QStringLiteral("2"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.DocSaved);
    EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("所结算的进货单【J0001】不是本单往来客商的单据，请重新选择。") });
    EXPECT_EQ(One(QStringLiteral("select customerid from maincheck where id=") + payment).toString(), QStringLiteral("1"));

    // Its own supplier again, it saves and audits; the purchase is paid.
    m_captured->shown.clear();
    w.Qmcheck.SetText(QStringLiteral("customerid"), QStringLiteral("1"));
    QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(' ').toStdString();
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=") + payment).toString(), QStringLiteral("true"));
    EXPECT_EQ(One(QStringLiteral("select skje from maincheck where id=1")).toDouble(), 40);
    // The books: the supplier is paid, and the journals of the purchase
    // and the payment move the payable in and out again.
    EXPECT_EQ(One(QStringLiteral("select group_concat(yfmoney, '/') from (select yfmoney from customer order by id)")).toString(), QStringLiteral("0.0/0.0"));
    const auto journal = [&](const QString& doc) {
        return One(QStringLiteral("select group_concat(name || ' ' || ifnull(zjmoney,0) || '/' || ifnull(jsmoney,0), ', ') from "
                                  "(select s.name, j.zjmoney, j.jsmoney from subchange j join subject s on s.id=j.subjectid "
                                  "where j.checkid=%1 and j.id>%2 order by j.id)")
                       .arg(doc, journalFrom))
            .toString();
    };
    EXPECT_EQ(journal(QStringLiteral("1")), QStringLiteral("应付款 40.0/0, 库存商品 40.0/0"));
    EXPECT_EQ(journal(payment), QStringLiteral("现金 0/40.0, 应付款 0/40.0"));
}

TEST_F(GeneratedDrafts, TheNegativeStockOrderOpensFromTheMainWindow)
{
    RegisterAllWindowOpeners();
    const NavEntry* command = FindNavEntry(QStringLiteral("N197"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(NavEntryAvailable(*command));

    // No stock below zero: the message, no order.
    m_main->RunControl(QStringLiteral("N197"));
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_EQ(m_captured->shown.at(0).text, QStringLiteral("对不起，没有负库存的商品。"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 0);

    // Goods 1 short by 4: the order opens for a change with that line.
    Exec(QStringLiteral("update storegoods set kcnumber=-4 where id=1"));
    QString entry, action;
    QStringList quantities;
    WhenModal<TFwcheck>([&](TFwcheck* w) {
        entry = w->DocEntryName;
        action = w->DocAction;
        const int qty = Column(*w, QStringLiteral("数量"));
        quantities << Cell(w->Grid(), 1, qty);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    m_main->RunControl(QStringLiteral("N197"));
    EXPECT_EQ(entry, QStringLiteral("进货订单录入"));
    EXPECT_EQ(action, QStringLiteral("修改"));
    EXPECT_EQ(quantities, QStringList { QStringLiteral("4") });
    EXPECT_EQ(One(QStringLiteral("select djtype from maincheck")).toString(), QStringLiteral("进货订单"));
}

} // namespace
