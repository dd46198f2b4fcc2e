// Every document kind through its window as a clerk uses it, against a
// fresh server: every chooser of its header used (the record pickers and
// trees through their windows, the dates through their pickers), its lines
// typed, saved and reopened with the same header; those that post audited
// from the reopened window and reversed, with the books exact: the audit's
// journal balances and every account equals its journal, the stock moves as
// the kind moves it, and the reversal gives back every figure the audit
// moved. The three orders stay drafts. One test (one process) per kind.
#include "choosershop.h"
#include "documentfixture.h"
#include "modalsteps.h"
#include "pickers/Ucchoose.h"
#include "pickers/Uchoose.h"
#include "pickers/treetext.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>

namespace {

using Ids = choosershop::Ids;

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The stock a kind moves: the frame G001 (goods 1) at the first and the
// second store, for the two pieces of the walk's line; the dismantling
// takes one frame and makes one lens in the second store.
struct WalkCase {
    const char* name;
    double store1 = 0, store2 = 0;
    bool posts = true;
};
const WalkCase kKinds[] = {
    { "进货单", 2 },        { "进货退货单", -2 },     { "零售单", -2 },         { "批发单", -2 },
    { "销售退货单", 2 },    { "同价调拨单", -2, 2 },  { "变价调拨单", -2, 2 },  { "报损单", -2 },
    { "赠送单", -2 },       { "获赠单", 2 },          { "商品调价单", 0 },      { "加工检测单", 0 },
    { "报溢单", 2 },        { "拆装/生产单", -1 },    { "现金费用单" },         { "一般费用单" },
    { "其它收入单" },       { "提现/存现/转帐单" },   { "收款单" },             { "付款单" },
    { "固定资产购置单" },   { "固定资产变卖单" },     { "固定资产折旧单" },     { "待摊费用发生单" },
    { "待摊费用摊销单" },   { "应收款减少单" },       { "应收款增加单" },       { "应付款增加单" },
    { "应付款减少单" },     { "资金减少单" },         { "资金增加单" },         { "收入转期初单" },
    { "费用转期初单" },     { "借出单", -2 },         { "借出还回单", 2 },      { "借转销售单", 0 },
    { "借进单", 2 },        { "借进还出单", -2 },     { "借进转进货单", 0 },    { "会计凭证" },
    { "进货订单", 0, 0, false }, { "销售订单", 0, 0, false }, { "零售订单", 0, 0, false },
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// The counterpart of a kind whose header names one of either kind: what
// is borrowed or owed comes from the supplier, the rest from a customer.
int PartnerOf(const QString& kind)
{
    static const QStringList fromSupplier = { S("获赠单"), S("应付款增加单"), S("应付款减少单"), S("借进单"), S("借进还出单"),
                                              S("借进转进货单") };
    return fromSupplier.contains(kind) ? Ids::supplier : Ids::wholesale;
}

// The account a subject line books, by the accounts its chooser offers.
QString SubjectNumberOf(const QString& kind, const QString& xzparam)
{
    if (xzparam.contains(S("费用合计")))
        return QStringLiteral("5101");
    if (xzparam.contains(S("其它收入")))
        return QStringLiteral("4101");
    if (xzparam.contains(S("固定资产")))
        return QStringLiteral("1501");
    // Money moves between the cash and the bank.
    return kind == S("提现/存现/转帐单") ? QStringLiteral("1006") : QStringLiteral("1001");
}

class DocumentWalk : public DocumentFixture, public ::testing::WithParamInterface<WalkCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        choosershop::MakeShop([this](const QString& sql) { Exec(sql); });
        // Goods lent to the wholesale customer and borrowed from the
        // supplier, for the kinds that give back or settle them.
        Exec(QStringLiteral("insert into goodsinout (id, customerid, goodsid, jcnumber, jcmoney, jjnumber, jjmoney) values "
                            "(1, 3, 1, 5, 300, 0, 0), (2, 4, 1, 0, 0, 5, 300)"));
        Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name='goodsinout'"));
        Exec(QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
        RegisterAllWindowOpeners();
        m_keptPicker = TFwcheck::SetRecordPicker({});
        TFwcheck::SetQuestioner([this](const QString& text, bool) {
            m_questions << text;
            return 1;
        });
    }
    void TearDown() override
    {
        TFwcheck::SetRecordPicker(m_keptPicker);
        DocumentFixture::TearDown();
    }

    // The walk of the kind: saved, reopened, audited and reversed.
    void Walk();

    QString Type() const { return QString::fromUtf8(GetParam().name); }
    QString Entry() const { return Type() + S("录入"); }

    // The figures posting moves, as text: stock, balances, points and
    // spending, borrowed and lent goods, accounts, what was paid of a
    // document and the state of a prescription.
    QStringList Books()
    {
        const char* queries[] = {
            "select 'stock', id, round(kcnumber,4), round(kcmoney,2) from storegoods order by id",
            "select 'customer', id, round(ysmoney,2), round(yfmoney,2), round(jf,2), round(xfmoney,2), gmcs from customer order by id",
            "select 'loan', customerid, goodsid, round(jcnumber,4), round(jcmoney,2), round(jjnumber,4), round(jjmoney,2) from goodsinout "
            "where jcnumber<>0 or jcmoney<>0 or jjnumber<>0 or jjmoney<>0 order by customerid, goodsid",
            "select 'account', id, round(ljmoney,2), round(bymoney,2) from subject order by id",
            "select 'document', id, round(skje,2), ifnull(yjstate,'') from maincheck where id<=3 order by id",
        };
        QStringList out;
        for (const char* sql : queries) {
            QSqlQuery q(m_business);
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
            while (q.next()) {
                QStringList cells;
                for (int c = 0; c < q.record().count(); ++c)
                    cells << q.value(c).toString();
                out << cells.join(QLatin1Char(' '));
            }
        }
        return out;
    }
    double Stock(int goods, int store)
    {
        return One(QStringLiteral("select kcnumber from storegoods where goodsid=%1 and storeid=%2").arg(goods).arg(store)).toDouble();
    }

    // The record a clerk picks in a chooser of the header, and the tree
    // node it is filed under.
    QString WantedId(const WritesetRow& r, const QList<WritesetRow>& header) const
    {
        const QString& x = r.xzname;
        if (x == S("零售客户选择"))
            return QString::number(r.efname.contains(QStringLiteral("jsrid")) ? Ids::introducer : Ids::retail);
        if (x == S("批发客户选择"))
            return QString::number(Ids::wholesale);
        if (x == S("供货商选择"))
            return QString::number(Ids::supplier);
        if (x == S("往来客商选择"))
            return QString::number(PartnerOf(Type()));
        if (x == S("分店仓库选择")) {
            bool both = false;
            for (const WritesetRow& h : header)
                both = both || h.efname.contains(QStringLiteral("chstoreid"));
            return QString::number(r.efname.contains(QStringLiteral("jhstoreid")) && both ? Ids::branch : Ids::store);
        }
        if (x == S("员工选择"))
            return QString::number(Ids::employee);
        if (x == S("科目选择"))
            return r.xzparam.contains(S("待摊费用")) ? QStringLiteral("25") : QStringLiteral("1");
        if (x == S("应收单据选择"))
            return QString::number(Ids::unpaidSale);
        if (x == S("应付单据选择"))
            return QString::number(Ids::unpaidPurchase);
        if (x == S("配镜单据选择"))
            return QString::number(Ids::retailDraft);
        return {};
    }

    // Picks the record of id in the picker that came up: through the tree
    // node that lists it when the list waits for one.
    static void PickId(TFchoose* p, const QString& id, QStringList* faults, const QString& where)
    {
        auto rowOf = [p, &id] {
            for (int r = 1; r <= p->RowCount(); ++r)
                if (p->Cell(r, 0) == id)
                    return r;
            return 0;
        };
        if (rowOf() == 0)
            for (QTreeWidgetItem* node : TreeItemsInOrder(p->TreeView1)) {
                p->TreeView1->setCurrentItem(node);
                QCoreApplication::processEvents();
                if (rowOf() > 0)
                    break;
            }
        const int row = rowOf();
        if (row == 0) {
            *faults << where + QStringLiteral(": the picker does not list ") + id;
            p->reject();
            return;
        }
        p->StringGrid1->setFocus();
        p->SetCurrentRow(row);
        QTest::keyClick(p->StringGrid1, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (!p->Picked) {
            *faults << where + QStringLiteral(": the pick did not close the picker");
            p->reject();
        }
    }

    // Uses every chooser of the header in order: the record pickers and
    // the trees through their windows, the dates through their pickers.
    QStringList UseHeaderChoosers(TFwcheck& w)
    {
        QStringList faults;
        const QList<WritesetRow> header = w.Qgetset;
        for (const WritesetRow& r : header) {
            if (r.wkind != S("选择") || r.ifw != S("true"))
                continue;
            const QString where = Type() + QStringLiteral(" ") + r.cfname;
            if (r.xzname == S("日期选择")) {
                QDateEdit* picker = nullptr;
                for (QDateEdit* d : w.findChildren<QDateEdit*>())
                    if (d->property("tag").toInt() == r.ord)
                        picker = d;
                if (!picker) {
                    faults << where + QStringLiteral(": no date picker");
                    continue;
                }
                const QDate day(2024, 3, 1);
                if (picker->date() == day)
                    picker->setDate(day.addDays(-1));
                picker->setDate(day);
                QCoreApplication::processEvents();
                if (qobject_cast<QLineEdit*>(w.ControlOfOrd(r.ord)) && qobject_cast<QLineEdit*>(w.ControlOfOrd(r.ord))->text() != S("2024-03-01"))
                    faults << where + QStringLiteral(": the date picked is not shown");
                continue;
            }
            // A read-only field keeps what the customer brought.
            if (r.readonly == S("true") && r.xzname != S("零售客户类别"))
                continue;
            QToolButton* button = nullptr;
            for (QToolButton* b : w.findChildren<QToolButton*>())
                if (b->property("tag").toInt() == r.ord && b->isVisible())
                    button = b;
            if (!button) {
                faults << where + QStringLiteral(": no chooser button");
                continue;
            }
            const QString id = WantedId(r, header);
            bool came = false;
            {
                ModalSteps steps;
                steps.On<QDialog>([&](QDialog* d) {
                    came = true;
                    if (auto* p = dynamic_cast<TFchoose*>(d)) {
                        PickId(p, id, &faults, where);
                    } else if (auto* t = dynamic_cast<TFcchoose*>(d)) {
                        for (QTreeWidgetItem* node : TreeItemsInOrder(t->TreeView1))
                            if (node->text(0) == S("零售客户"))
                                t->TreeView1->setCurrentItem(node);
                        t->SpeedButton4->click();
                        t->SpeedButton5->click();
                    } else {
                        faults << where + QStringLiteral(": opened ") + QString::fromLatin1(d->metaObject()->className());
                        d->reject();
                    }
                });
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::processEvents();
            }
            if (!came)
                faults << where + QStringLiteral(": no chooser came up");
            const QStringList parts = r.efname.split(QLatin1Char(','));
            if (parts.size() == 3 && !id.isEmpty() && w.Qmcheck.Text(parts.at(1)) != id)
                faults << where + QStringLiteral(": holds ") + w.Qmcheck.Text(parts.at(1)) + QStringLiteral(" for ") + id;
        }
        return faults;
    }

    // The lines: two frames, a lens in the dismantling's second grid, or
    // the accounts of a money document.
    void TypeLines(TFwcheck& w)
    {
        QTableWidget* grid = w.Grid();
        if (!grid || w.Qgetset1.isEmpty())
            return;
        const int code = Column(w, S("商品编号"));
        if (code >= 0) {
            TypeCell(grid, 1, code, QStringLiteral("G001"));
            const int qty = Column(w, S("数量"));
            TypeCell(grid, 1, qty, Type() == S("拆装/生产单") ? QStringLiteral("1") : QStringLiteral("2"));
            // A price where the kind asks for one; the cost adjustment
            // always changes it.
            for (const char* price : { "价格", "成本单价" }) {
                const int c = Column(w, S(price));
                if (c >= 0 && (Type() == S("商品调价单") || Cell(grid, 1, c).isEmpty() || Cell(grid, 1, c) == QStringLiteral("0")))
                    TypeCell(grid, 1, c, QStringLiteral("90"));
            }
            if (QTableWidget* second = Type() == S("拆装/生产单") ? w.Grid(true) : nullptr) {
                TypeCell(second, 1, Column(w, S("商品编号"), true), QStringLiteral("G002"));
                TypeCell(second, 1, Column(w, S("数量"), true), QStringLiteral("1"));
            }
            return;
        }
        const int subject = Column(w, S("科目编号"));
        ASSERT_GE(subject, 0) << "lines of " << Type().toStdString();
        if (Type() == S("会计凭证")) {
            TypeCell(grid, 1, subject, QStringLiteral("1001"));
            TypeCell(grid, 1, Column(w, S("借方")), QStringLiteral("100"));
            TypeCell(grid, 2, subject, QStringLiteral("4101"));
            TypeCell(grid, 2, Column(w, S("贷方")), QStringLiteral("100"));
            return;
        }
        QString xzparam;
        for (const WritesetRow& r : w.Qgetset1)
            if (r.cfname == S("科目编号"))
                xzparam = r.xzparam;
        TypeCell(grid, 1, subject, SubjectNumberOf(Type(), xzparam));
        TypeCell(grid, 1, Column(w, S("金额")), QStringLiteral("100"));
    }

    // The texts of the header's chooser editors.
    static QHash<int, QString> ChosenTexts(TFwcheck& w)
    {
        QHash<int, QString> out;
        for (const WritesetRow& r : w.Qgetset)
            if (r.wkind == S("选择") && r.ifw == S("true"))
                if (auto* e = qobject_cast<QLineEdit*>(w.ControlOfOrd(r.ord)))
                    out.insert(r.ord, e->text());
        return out;
    }

    TFwcheck::RecordPicker m_keptPicker;
};

std::string KindName(const ::testing::TestParamInfo<WalkCase>& info)
{
    static const char* const names[] = {
        "Purchase", "PurchaseReturn", "RetailSale", "WholesaleSale", "SaleReturn", "TransferAtPrice", "TransferNewPrice", "Loss",
        "GiftOut", "GiftIn", "CostAdjustment", "Inspection", "Gain", "Dismantling", "CashExpense", "Expense", "OtherIncome",
        "CashTransfer", "Receipt", "Payment", "AssetPurchase", "AssetSale", "Depreciation", "DeferredExpense", "DeferredAmortisation",
        "ReceivableDown", "ReceivableUp", "PayableUp", "PayableDown", "FundsDown", "FundsUp", "IncomeToOpening", "ExpenseToOpening",
        "LendOut", "LentBack", "LentSold", "Borrow", "BorrowedBack", "BorrowedBought", "Voucher", "PurchaseOrder", "SalesOrder",
        "RetailOrder",
    };
    return names[info.index];
}

} // namespace

// A counter clerk as the owner makes him in 用户信息: every right but the
// costs and the configuration, 去零头 up to 1 yuan, discounts down to 0.5.
// He reaches the end of every kind as the super user does.
class ClerkDocumentWalk : public DocumentWalk {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentWalk::SetUp());
        QStringList rights;
        QSqlQuery q(m_business);
        ASSERT_TRUE(q.exec(QStringLiteral("select name from rightinfo where name not in ('查看成本及毛利权限', '系统配置权限')")));
        while (q.next())
            rights << q.value(0).toString();
        ASSERT_NO_FATAL_FAILURE(UseUser(S("店员"), rights));
        Exec(QStringLiteral("update userright set f_param=case (select name from rightinfo r where r.id=userright.rightid) "
                            "when '收款去零头权限' then '1' when '销售打折权限' then '0.5' else f_param end "
                            "where userid=(select id from userinfo where name='店员')"));
    }
};

TEST_P(ClerkDocumentWalk, SavedReopenedAuditedAndReversedWithTheBooksExact)
{
    Walk();
}

TEST_P(DocumentWalk, SavedReopenedAuditedAndReversedWithTheBooksExact)
{
    Walk();
}

void DocumentWalk::Walk()
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, Entry()));
    const QStringList chooserFaults = UseHeaderChoosers(w);
    EXPECT_EQ(chooserFaults, QStringList());
    // Back in the window once the pickers have closed; from here on no
    // window comes up (one that does fails the test and is closed).
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ModalSteps none;
    TypeLines(w);
    const QHash<int, QString> chosen = ChosenTexts(w);
    m_captured->shown.clear();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.DocSaved) << ShownTexts().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ShownTexts(), QStringList());
    const qint64 id = w.DocId;
    ASSERT_GT(id, 3);
    EXPECT_EQ(One(QStringLiteral("select djtype from maincheck where id=%1").arg(id)).toString(), Type());
    const int lines = One(QStringLiteral("select count(*) from detailcheck where checkid=%1").arg(id)).toInt();
    EXPECT_EQ(lines > 0, !w.Qgetset1.isEmpty());

    // Reopened: the same choices in the header, the same lines.
    TFwcheck again;
    again.DocEntryName = Entry();
    again.DocAction = S("修改");
    again.DocId = id;
    again.show();
    QCoreApplication::processEvents();
    const QHash<int, QString> reopened = ChosenTexts(again);
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        EXPECT_EQ(reopened.value(it.key()), it.value()) << "field " << it.key();
    if (!GetParam().posts) {
        again.DocSaved = true;
        again.close();
        EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(id)).toString(), S("false"));
        return;
    }

    // Audited from the reopened window.
    const QStringList before = Books();
    const double store1 = Stock(1, 1), store2 = Stock(1, 2), lens2 = Stock(2, 2);
    m_captured->shown.clear();
    QTest::mouseClick(again.SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(id)).toString(), S("true"))
        << ShownTexts().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ShownTexts(), QStringList());
    EXPECT_EQ(JournalFaults(), QStringList());
    EXPECT_EQ(Stock(1, 1) - store1, GetParam().store1);
    EXPECT_EQ(Stock(1, 2) - store2, GetParam().store2);
    if (Type() == S("拆装/生产单"))
        EXPECT_EQ(Stock(2, 2) - lens2, 1);
    if (Type() != S("加工检测单"))
        EXPECT_NE(Books(), before) << "the audit moved nothing";

    // Reversed from the document viewed: every figure as it was.
    TFwcheck view;
    view.DocEntryName = S("录入");
    view.DocAction = S("查看");
    view.DocId = id;
    view.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.DocEntryName, Entry());
    QTest::mouseClick(view.SpeedButton9, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(One(QStringLiteral("select ifrollback from maincheck where id=%1").arg(id)).toString(), S("true"))
        << ShownTexts().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ShownTexts(), QStringList());
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(JournalFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DocumentWalk, ::testing::ValuesIn(kKinds), KindName);
INSTANTIATE_TEST_SUITE_P(EveryKind, ClerkDocumentWalk, ::testing::ValuesIn(kKinds), KindName);
