// The header of the document window against a real server: a member found
// by picker, card, mobile or number brings his prescription, figures and
// discount; an introducer's card; a wholesale customer by search code;
// employees typed by code; a text typed over a choice looked up afresh;
// Enter walking to the draft; the links of 查看; the remembered tree node;
// the lens condition of Ctrl+Enter.
#include "documentfixture.h"
#include "shell/openers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Each test gets one shop and a fixed set of customers and employees, and the record picker is
// swapped for a recorder. The recorder keeps every request it gets and hands back whatever
// m_answer holds at that moment.
class DocumentHeader : public DocumentFixture {
protected:
    void SetUp() override
    {
        // A failed base SetUp stops here, so none of the inserts below run on a half-built
        // fixture.
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        // The employee table is emptied first, so these three rows are the only employees. Two of
        // them share the code 0013, which makes that code ambiguous in the employee and typed-over
        // tests.
        Exec(QStringLiteral("delete from employee"));
        // Customer 1 is a third-level member with prescription figures in ABC75/ABC77/ABC74.
        // Customer 2 is a first-level member who serves as the introducer. Customer 3 is
        // wholesale, and his ysmoney of 1200 is over his ysuplimit of 1000, which gives the limit
        // warning. Customer 4 is a supplier. The spelling column is what a search code like hdyj
        // is matched against.
        Exec(QStringLiteral(
            "insert into customer (id, number, name, class, hykh, bp, lxphone, jf, hyjb, xfmoney, gmcs, spelling, ABC75, ABC77, ABC74, "
            "txaddress, lxperzon, ysmoney, ysuplimit, bj) values "
            "(1, 'C0001', '张三', '/零售客户', 'K001', '13900000001', '021-1', 120, '三级会员', 880, 4, 'ZS', '-2.50', '-0.75', '-2.00', "
            "'北京路1号', '', 0, 0, '近视'),"
            "(2, 'C0002', '李四', '/零售客户', 'K002', '13900000002', '', 10, '一级会员', 50, 1, 'LS', '', '', '', '', '', 0, 0, ''),"
            "(3, 'W001', '华东眼镜批发', '/批发客户', '', '13700000003', '021-5550001', 0, '', 0, 0, 'HDYJPF', '', '', '', '上海市南京路8号', "
            "'王经理', 1200, 1000, ''),"
            "(4, 'G001', '明光镜片厂', '/供货商', '', '', '', 0, '', 0, 0, 'MGJPC', '', '', '', '', '', 0, 0, '')"));
        // The employees' numbers are text with leading zeros: 0012 is unique, and 0013 is held by
        // both 小李 and 小赵.
        Exec(QStringLiteral("insert into employee (id, number, name) values (1, '0012', '小王'), (2, '0013', '小李'), (3, '0013', '小赵')"));
        // The 标识 rows of customer and employee are set to the highest id inserted, 4 and 3.
        Exec(QStringLiteral("update systemset set f_value='4' where mkey='标识' and name='customer'"));
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='employee'"));
        // The introducer option starts on; the introducer test rewrites it on each round.
        Discounts(true);
        // SetRecordPicker hands back the picker it replaces; that picker is kept in m_picker so
        // TearDown can put it back.
        m_picker = TFwcheck::SetRecordPicker([this](const TFwcheck::PickRequest& req) {
            m_requests << req;
            return m_answer;
        });
    }
    // The real picker is restored before the base TearDown, so no later fixture inherits this
    // recorder, which captures this fixture.
    void TearDown() override
    {
        // m_picker holds the picker that was in place before SetUp.
        TFwcheck::SetRecordPicker(m_picker);
        DocumentFixture::TearDown();
    }

    // The member ladder 0.95/0.9/0.85/0.8 by level; the introducer's
    // membership counts when introducer is true.
    void Discounts(bool introducer)
    {
        // The old 打折配置 rows are deleted first, so calling this twice in one test does not collide
        // on the fixed ids 9001 to 9007.
        Exec(QStringLiteral("delete from systemset where mkey='打折配置'"));
        // The factors are keyed 100 to 400. The tests expect customer 1 (三级会员) to get 0.85 and
        // customer 2 (一级会员) to get 0.95. The third option takes the literal true or false.
        Exec(QStringLiteral("insert into systemset (id, mkey, name, f_value) values "
                            "(9001, '打折配置', '自动打折', 'true'), (9002, '打折配置', '打折依据', '按会员级别打折'), "
                            "(9003, '打折配置', '可按介绍人打折', '%1'), (9004, '打折配置', '100', '0.95'), "
                            "(9005, '打折配置', '200', '0.9'), (9006, '打折配置', '300', '0.85'), (9007, '打折配置', '400', '0.8')")
                 .arg(introducer ? QStringLiteral("true") : QStringLiteral("false")));
    }

    // A record as the picker hands it over.
    QHash<QString, QString> PickedRow(const QString& table, int id)
    {
        // The query runs on the business connection that the window itself reads, so rows changed
        // by Exec are seen here.
        QSqlQuery q(m_business);
        // The table and id are formatted straight into the text; they only ever come from the
        // tests' own constants.
        q.exec(QStringLiteral("select * from %1 where id=%2").arg(table).arg(id));
        // Field names are lowercased as keys, so callers look up "name" or "abc75" and never the
        // stored case.
        QHash<QString, QString> row;
        if (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                row.insert(q.record().fieldName(c).toLower(), q.value(c).toString());
        // No row found gives an empty hash, and the picker then answers with a row that has no
        // fields.
        return row;
    }
    // This is the customer row as the picker would hand it over, looked up by id.
    QHash<QString, QString> CustomerRow(int id) { return PickedRow(QStringLiteral("customer"), id); }
    // m_answer is rebuilt from scratch, so an extraCondition left by an earlier Answer does not
    // carry into the next pick.
    void Answer(const QHash<QString, QString>& row, const QString& extra = QString())
    {
        // Only the fields set below differ from a default PickResult.
        m_answer = TFwcheck::PickResult {};
        m_answer.picked = true;
        m_answer.rows = { row };
        // extra is what the tree-node test passes as the remembered node, e.g. itemindex=4.
        m_answer.extraCondition = extra;
    }

    // FieldControl finds the control bound to an efname such as hykh or name,customerid,id.
    static QWidget* Field(TFwcheck& w, const QString& efname) { return FieldControl(w, efname); }
    // This gives null when the control is not a line edit; the description memo, for one, is a
    // QPlainTextEdit.
    static QLineEdit* Edit(TFwcheck& w, const QString& efname) { return qobject_cast<QLineEdit*>(Field(w, efname)); }
    // The editor made after the label of the caption.
    static QString After(TFwcheck& w, const QString& caption)
    {
        // The Qgetset row whose cfname is the caption gives an ord. The control with that ord is
        // the editor beside the label, and the first such line edit found wins.
        for (const WritesetRow& r : w.Qgetset)
            if (r.cfname == caption)
                if (auto* e = qobject_cast<QLineEdit*>(w.ControlOfOrd(r.ord)))
                    return e->text();
        return QStringLiteral("<none>");
    }
    static QToolButton* ButtonOf(TFwcheck& w, const QString& efname)
    {
        // A chooser's button carries the ord of its row in the property "tag". That is how the
        // button of an efname is told apart from the buttons of the other fields.
        for (const WritesetRow& r : w.Qgetset)
            if (r.efname == efname)
                for (QToolButton* b : w.findChildren<QToolButton*>())
                    if (b->property("tag").toInt() == r.ord)
                        return b;
        // Callers assert on the result or click it straight away, so no match means no such button
        // in this window.
        return nullptr;
    }
    // The field takes the focus first so the keys land in it. Only a line edit is cleared, so in
    // any other widget the text is appended.
    static void TypeAndEnter(QWidget* field, const QString& text)
    {
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->clear();
        QTest::keyClicks(field, text);
        // Return is what sets the lookup off; the field's own handler decides whether to search,
        // open the picker or walk on.
        QTest::keyClick(field, Qt::Key_Return);
        // Events queued by Enter, such as a focus move or a message, are run before the caller
        // asserts.
        QCoreApplication::processEvents();
    }
    // This is the picker in place before SetUp, restored in TearDown.
    TFwcheck::RecordPicker m_picker;
    // These are the requests in arrival order; tests clear the list before each step they count.
    QList<TFwcheck::PickRequest> m_requests;
    // This is the reply to the next request. Tests that leave it untouched get the default
    // PickResult.
    TFwcheck::PickResult m_answer;
};

} // namespace

// A third-level member found four ways: his prescription and mobile come
// into the header, his figures beside their labels, and a new line of a
// discountable goods takes his level's 0.85.
TEST_F(DocumentHeader, AMemberFoundInARetailSaleBringsHisPrescriptionFiguresAndDiscount)
{
    // Each way opens a fresh window, so nothing found one way leaks into the next.
    const char* const ways[] = { "picker", "card", "mobile", "number" };
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        // Requests from the round before are dropped, so the size checks count only this window.
        m_requests.clear();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        const QString how = QString::fromUtf8(way);
        if (how == QStringLiteral("picker")) {
            // The answer must be set before the click, because the recorder reads m_answer when
            // the picker is asked.
            Answer(CustomerRow(1));
            // The picker is reached through the button of the customer name field, not by typing.
            QToolButton* button = ButtonOf(w, QStringLiteral("name,customerid,id"));
            ASSERT_TRUE(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_EQ(m_requests.size(), 1);
            // A retail sale asks for 零售客户选择, which is the retail customer list.
            EXPECT_EQ(m_requests.at(0).mode, QStringLiteral("零售客户选择"));
        } else if (how == QStringLiteral("card")) {
            // The card K001 belongs to customer 1 only.
            TypeAndEnter(Field(w, QStringLiteral("hykh")), QStringLiteral("K001"));
        } else if (how == QStringLiteral("mobile")) {
            TypeAndEnter(Field(w, QStringLiteral("khsj")), QStringLiteral("13900000001"));
        } else {
            // khnumber is a named edit and not a writeset field, so it is reached through
            // NamedEdit.
            TypeAndEnter(w.NamedEdit(QStringLiteral("khnumber")), QStringLiteral("C0001"));
        }
        if (how != QStringLiteral("picker"))
            EXPECT_TRUE(m_requests.isEmpty()); // found at once, no picker
        // An empty list means no message box came up while the member was found.
        EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("1"));
        EXPECT_EQ(w.MemberLevel, QStringLiteral("三级会员"));
        // 0.85 is the 300 rung of the ladder that Discounts set, the level of 三级会员.
        EXPECT_DOUBLE_EQ(w.MemberDiscount, 0.85);
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("ABC75")), QStringLiteral("-2.50"));
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("ABC77")), QStringLiteral("-0.75"));
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("khsj")), QStringLiteral("13900000001"));
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("khdz")), QStringLiteral("北京路1号"));
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("bj")), QString()); // only a typed customer number copies it
        EXPECT_EQ(w.NamedEdit(QStringLiteral("khname"))->text(), QStringLiteral("张三"));
        EXPECT_EQ(w.NamedEdit(QStringLiteral("khnumber"))->text(), QStringLiteral("C0001"));
        // The four figures come from customer 1's jf, hyjb, xfmoney and gmcs.
        EXPECT_EQ(After(w, QStringLiteral("积分")), QStringLiteral("120"));
        EXPECT_EQ(After(w, QStringLiteral("会员级别")), QStringLiteral("三级会员"));
        EXPECT_EQ(After(w, QStringLiteral("消费金额")), QStringLiteral("880"));
        EXPECT_EQ(After(w, QStringLiteral("购买次数")), QStringLiteral("4"));
        EXPECT_EQ(After(w, QStringLiteral("介绍人")), QString()); // the introducer's editors are kept apart
        // A new line with G001 takes the member's discount as its 折扣 cell.
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        EXPECT_EQ(Cell(w.Grid(), 1, Column(w, QStringLiteral("折扣"))), QStringLiteral("0.85"));

        // Emptied and left, the name gives up the key but not the discount.
        QLineEdit* name = w.NamedEdit(QStringLiteral("khname"));
        name->setFocus();
        name->clear();
        // Moving the focus to the card field is the leaving. The name is emptied, so customerid
        // goes, but the discount and prescription found before stay.
        Field(w, QStringLiteral("hykh"))->setFocus();
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QString());
        EXPECT_DOUBLE_EQ(w.MemberDiscount, 0.85);
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("ABC75")), QStringLiteral("-2.50"));
        w.close();
    }
}

// A card or mobile that finds nobody, or one typed while a customer is
// shown, walks on: no picker, no message, no false match.
TEST_F(DocumentHeader, ACardOrMobileThatFindsNobodyWalksOn)
{
    // One window serves every step, so what each step leaves in the header is what the next step
    // meets.
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    QWidget* card = Field(w, QStringLiteral("hykh"));
    QWidget* mobile = Field(w, QStringLiteral("khsj"));
    // The quote in K9'9 matches no card. The expectations below want no message, no picker and the
    // focus moved on.
    TypeAndEnter(card, QStringLiteral("K9'9"));
    EXPECT_NE(QApplication::focusWidget(), card);
    // A one-digit mobile matches no customer.
    TypeAndEnter(mobile, QStringLiteral("1"));
    // NOBODY is no customer's number.
    TypeAndEnter(w.NamedEdit(QStringLiteral("khnumber")), QStringLiteral("NOBODY"));
    EXPECT_TRUE(m_requests.isEmpty());
    EXPECT_TRUE(ShownTexts().isEmpty());
    // None of the three lookups stored a key.
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QString());
    // The name typed for a new customer: no search.
    TypeAndEnter(w.NamedEdit(QStringLiteral("khname")), QStringLiteral("ZS"));
    EXPECT_TRUE(m_requests.isEmpty());
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QString());
    // With a name shown the card is not searched.
    TypeAndEnter(card, QStringLiteral("K001"));
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QString());
    // The number proposed for a new customer searches nothing.
    w.NamedEdit(QStringLiteral("khname"))->clear();
    // Customer 2 is given the number the window proposes for a new customer. If typing that number
    // searched, it would find him, so an empty customerid shows that no search ran.
    Exec(QStringLiteral("update customer set number='") + w.NewCustomerNumber + QStringLiteral("' where id=2"));
    TypeAndEnter(w.NamedEdit(QStringLiteral("khnumber")), w.NewCustomerNumber);
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QString());
}

// For each setting the discount options are rewritten before the window opens. Customer 1 is found
// by card, then customer 2 is typed in as his introducer.
TEST_F(DocumentHeader, AnIntroducersMembershipPricesTheSaleOnlyWhenTheOptionIsOn)
{
    for (bool counts : { true, false }) {
        SCOPED_TRACE(counts ? "可按介绍人打折" : "without");
        m_requests.clear();
        // This runs before the window is built, so each round's window reads the option as set for
        // that round.
        Discounts(counts);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        TypeAndEnter(Field(w, QStringLiteral("hykh")), QStringLiteral("K001"));
        // This is the starting point that the introducer changes or leaves: customer 1's own 0.85.
        ASSERT_DOUBLE_EQ(w.MemberDiscount, 0.85);
        // hykh,jsrid,id is the introducer's card field; K002 is customer 2.
        TypeAndEnter(Field(w, QStringLiteral("hykh,jsrid,id")), QStringLiteral("K002"));
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("jsrid")), QStringLiteral("2"));
        // The introducer goes into jsrid; the customer key and name stay customer 1's.
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("1"));
        EXPECT_EQ(After(w, QStringLiteral("介绍人")), QStringLiteral("李四"));
        EXPECT_EQ(w.NamedEdit(QStringLiteral("khname"))->text(), QStringLiteral("张三"));
        // With the option on, the sale is priced by the introducer's first level, 0.95; with it
        // off it stays 0.85.
        EXPECT_EQ(w.MemberLevel, counts ? QStringLiteral("一级会员") : QStringLiteral("三级会员"));
        EXPECT_DOUBLE_EQ(w.MemberDiscount, counts ? 0.95 : 0.85);
        EXPECT_TRUE(m_requests.isEmpty());

        // Picked through the introducer's name the same way.
        Answer(CustomerRow(2));
        QTest::mouseClick(ButtonOf(w, QStringLiteral("name,jsrid,id")), Qt::LeftButton);
        EXPECT_EQ(w.NamedEdit(QStringLiteral("khname"))->text(), QStringLiteral("张三"));
        EXPECT_EQ(After(w, QStringLiteral("积分")), QStringLiteral("120")); // the customer's, not the introducer's
        EXPECT_DOUBLE_EQ(w.MemberDiscount, counts ? 0.95 : 0.85);
        w.close();
    }
}

// In a wholesale sale the customer is found by search code: his contact
// editors are filled and the limit warning shown; a code that finds
// nobody opens the picker on the typed text.
TEST_F(DocumentHeader, AWholesaleCustomerBySearchCodeFillsHisContactAndWarnsOfHisLimit)
{
    // Customer 3's spelling HDYJPF is the search code; the lowercase hdyj is expected to find him
    // with no picker.
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("批发单录入")));
    QWidget* name = Field(w, QStringLiteral("name,customerid,id"));
    ASSERT_TRUE(name);
    // Enter on the wholesale name field looks the typed text up by name or spelling.
    TypeAndEnter(name, QStringLiteral("hdyj"));
    EXPECT_TRUE(m_requests.isEmpty());
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("3"));
    EXPECT_EQ(Edit(w, QStringLiteral("name,customerid,id"))->text(), QStringLiteral("华东眼镜批发"));
    EXPECT_EQ(After(w, QStringLiteral("客商电话")), QStringLiteral("021-5550001"));
    EXPECT_EQ(After(w, QStringLiteral("客商地址")), QStringLiteral("上海市南京路8号"));
    EXPECT_EQ(After(w, QStringLiteral("客商手机")), QStringLiteral("13700000003"));
    EXPECT_EQ(After(w, QStringLiteral("联系人")), QStringLiteral("王经理"));
    // Customer 3's ysmoney of 1200 is over his ysuplimit of 1000, so this single message is
    // expected.
    EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("请注意，此客户的应收款已经超过其应收上限了。") });
    EXPECT_NE(QApplication::focusWidget(), name);

    // A customer number typed: found at once.
    TFwcheck n;
    ASSERT_TRUE(ShowNew(n, QStringLiteral("批发单录入")));
    TypeAndEnter(Field(n, QStringLiteral("number,customerid,id")), QStringLiteral("W001"));
    EXPECT_EQ(n.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("3"));
    EXPECT_EQ(Edit(n, QStringLiteral("name,customerid,id"))->text(), QStringLiteral("华东眼镜批发"));
    EXPECT_TRUE(m_requests.isEmpty());

    // Nobody: the picker on the typed text, a quote kept inside its literal.
    TFwcheck x;
    ASSERT_TRUE(ShowNew(x, QStringLiteral("批发单录入")));
    TypeAndEnter(Field(x, QStringLiteral("name,customerid,id")), QStringLiteral("z'x"));
    ASSERT_EQ(m_requests.size(), 1);
    EXPECT_EQ(m_requests.at(0).mode, QStringLiteral("批发客户选择"));
    // The quote is doubled inside each literal. Spelling is tried both upper-cased (Z''X) and as
    // typed.
    EXPECT_EQ(m_requests.at(0).extraCondition,
        QStringLiteral("\"name\" like '%z''x%' or (spelling like '%Z''X%' or spelling like '%z''x%')"));
    EXPECT_EQ(x.Qmcheck.Text(QStringLiteral("customerid")), QString());
}

// The four codes: 0012 is unique and stored at once as agent 1. 0013 is shared by two employees,
// 0099 is nobody's, and empty is empty, so these three open the employee picker.
TEST_F(DocumentHeader, AnEmployeeCodeUniqueAmbiguousOrAbsent)
{
    struct Case {
        const char* typed;
        // An empty agent string marks the cases where the picker is expected.
        const char* agent; // the stored key; empty: the picker opened
    };
    const Case cases[] = { { "0012", "1" }, { "0013", "" }, { "0099", "" }, { "", "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_requests.clear();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        QLineEdit* agent = Edit(w, QStringLiteral("name,agentid,id"));
        ASSERT_TRUE(agent);
        // agentid is cleared first, so whatever key is seen afterwards comes only from the typing.
        w.Qmcheck.SetText(QStringLiteral("agentid"), QString());
        TypeAndEnter(agent, QString::fromUtf8(c.typed));
        // Only 0012 has an agent, so only it takes this branch.
        if (*c.agent) {
            EXPECT_TRUE(m_requests.isEmpty());
            EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("agentid")), QString::fromUtf8(c.agent));
            EXPECT_EQ(agent->text(), QStringLiteral("小王"));
            EXPECT_NE(QApplication::focusWidget(), agent);
        } else {
            ASSERT_EQ(m_requests.size(), 1);
            EXPECT_EQ(m_requests.at(0).mode, QStringLiteral("员工选择"));
            const QString t = QString::fromUtf8(c.typed);
            EXPECT_EQ(m_requests.at(0).extraCondition,
                t.isEmpty() ? QString() : QStringLiteral("\"name\" like '%") + t + QStringLiteral("%' or number='") + t + QStringLiteral("'"));
            EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("agentid")), QString());
        }
        w.close();
    }
}

// A chooser field that holds a choice takes what the clerk types over it:
// the choice goes with the first key, and Enter looks the text up as in an
// empty field: one match by its code is taken, anything else opens the
// picker on the text.
TEST_F(DocumentHeader, TextTypedOverAChoiceIsLookedUpAfresh)
{
    // Stores 2 and 3 join the shop, and the store counter is set to 3 to match.
    Exec(QStringLiteral("insert into store (id, number, name) values (2, '02', '城东'), (3, '03', '城西')"));
    Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='store'"));
    // Supplier 5 is what the purchase case types its way to, away from supplier 4.
    Exec(QStringLiteral("insert into customer (id, number, name, class, spelling) values (5, 'G002', '远方光学', '/供货商', 'YFGX')"));
    struct Case {
        const char* entry;
        const char* efname;
        int holds;          // the record chosen first, by the button
        bool afterClick;    // typed after a click at the end of the text, else over a cleared field
        const char* typed;
        const char* filter; // the picker's filter; empty: no picker
        int ends;           // the key afterwards (the picker answers with this record)
    };
    // In the first two rows store 1 is chosen, then 城东 is typed and matches no number, so the
    // picker opens and answers with store 2. In the third row 02 is store 2's number, so it is
    // taken with no picker. The last row types 0013, which two employees share, so the picker
    // opens and answers with employee 3.
    const Case cases[] = {
        { "同价调拨单录入", "name,jhstoreid,id", 1, true, "城东", "\"name\" like '%城东%' or number='城东'", 2 },
        { "同价调拨单录入", "name,jhstoreid,id", 1, false, "城东", "\"name\" like '%城东%' or number='城东'", 2 },
        { "同价调拨单录入", "name,jhstoreid,id", 1, false, "02", "", 2 },
        { "批发单录入", "name,customerid,id", 3, false, "明光", "\"name\" like '%明光%' or (spelling like '%明光%' or spelling like '%明光%')", 4 },
        { "进货单录入", "name,customerid,id", 4, false, "远方", "\"name\" like '%远方%' or (spelling like '%远方%' or spelling like '%远方%')", 5 },
        { "零售单录入", "name,agentid,id", 1, false, "小李", "\"name\" like '%小李%' or number='小李'", 2 },
        { "零售单录入", "name,agentid,id", 1, false, "0013", "\"name\" like '%0013%' or number='0013'", 3 },
    };
    for (const Case& c : cases) {
        const QString efname = QString::fromUtf8(c.efname), typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(std::string(c.entry) + " " + c.efname + " " + c.typed + (c.afterClick ? " after a click" : ""));
        // The table the picker answers from follows from the field's name.
        const QString table = efname.contains(QStringLiteral("store")) ? QStringLiteral("store")
            : efname.contains(QStringLiteral("agent"))                 ? QStringLiteral("employee")
                                                                       : QStringLiteral("customer");
        // This is the header column that holds the chosen id; it is checked against holds and ends
        // below.
        const QString key = FormBinding::Triple(efname).at(1);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QString::fromUtf8(c.entry)));
        QLineEdit* e = Edit(w, efname);
        ASSERT_TRUE(e);
        Answer(PickedRow(table, c.holds));
        // The first choice is made through the button, so the field holds a real choice before the
        // typing.
        QTest::mouseClick(ButtonOf(w, efname), Qt::LeftButton);
        ASSERT_EQ(w.Qmcheck.Text(key), QString::number(c.holds));
        m_requests.clear();
        // This answer is used only if the typed text opens the picker.
        Answer(PickedRow(table, c.ends));
        if (c.afterClick) {
            // A click near the right edge; the clerk then types after whatever the click leaves in
            // the field.
            QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, e->height() / 2));
        } else {
            e->setFocus();
            e->selectAll();
            // Select all and Delete empty the field without moving the focus.
            QTest::keyClick(e, Qt::Key_Delete);
        }
        TypeText(e, typed);
        // The key is gone before Enter, so the old choice cannot outlive the text typed over it.
        EXPECT_EQ(w.Qmcheck.Text(key), QString()) << "the choice went with the typing";
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (*c.filter) {
            ASSERT_EQ(m_requests.size(), 1);
            EXPECT_EQ(m_requests.at(0).extraCondition, QString::fromUtf8(c.filter));
        } else {
            EXPECT_TRUE(m_requests.isEmpty());
        }
        EXPECT_EQ(w.Qmcheck.Text(key), QString::number(c.ends));
        // Whichever way the record was found, the field ends showing its name.
        EXPECT_EQ(e->text(), PickedRow(table, c.ends).value(QStringLiteral("name")));
        w.close();
    }
}

// A transfer opened on the store of the last one, the receiving store typed
// over and picked: the audit moves the goods into the store typed, and one
// whose typed store was not picked is not saved.
TEST_F(DocumentHeader, ATransferGoesIntoTheStoreTypedOverTheProposedOne)
{
    // Store 3 (城西) holds 5 units worth 300 and store 2 (城东) holds none.
    Exec(QStringLiteral("insert into store (id, number, name) values (2, '02', '城东'), (3, '03', '城西')"));
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (2, 2, 1, 0, 0), (3, 3, 1, 5, 300)"));
    Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name in ('store', 'storegoods')"));
    // The last transfer went from 城西 (3) into store 1, so a new transfer proposes those two
    // stores.
    Exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid, jhstoreid) "
                        "values (1, 'T1', '同价调拨单', '2024-03-01', 'true', 'false', 3, 1)"));
    Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='maincheck'"));
    // The audit's question of the opening date is answered Yes.
    TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
    // Not picked, m_answer keeps the default result, so 城东 stays as typed and is never taken as a
    // store.
    for (const bool picked : { false, true }) {
        SCOPED_TRACE(picked ? "picked" : "not picked");
        m_answer = TFwcheck::PickResult {};
        if (picked)
            Answer(PickedRow(QStringLiteral("store"), 2));
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("同价调拨单录入")));
        QLineEdit* into = Edit(w, QStringLiteral("name,jhstoreid,id"));
        // 总店 is the proposed receiving store, the one the clerk types over.
        ASSERT_EQ(into->text(), QStringLiteral("总店"));
        ASSERT_EQ(Edit(w, QStringLiteral("name,chstoreid,id"))->text(), QStringLiteral("城西"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("数量")), QStringLiteral("2"));
        into->setFocus();
        into->selectAll();
        TypeText(into, QStringLiteral("城东"));
        QTest::keyClick(into, Qt::Key_Return);
        QCoreApplication::processEvents();
        // The checks below judge this click by what was saved and how the stock moved.
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        QCoreApplication::processEvents();
        // This gives storeid:count pairs in store order. Picked, the 2 units leave store 3 for
        // store 2: 5 - 2 = 3 and 0 + 2 = 2, with store 1 at 10 untouched.
        const QString stock = QStringLiteral("select group_concat(storeid || ':' || cast(kcnumber as integer), ' ') from (select * from storegoods order by storeid)");
        if (picked) {
            EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(One(QStringLiteral("select jhstoreid from maincheck where id>1")).toInt(), 2);
            EXPECT_EQ(One(stock).toString(), QStringLiteral("1:10 2:2 3:3"));
        } else {
            // The typed text was never picked, so the receiving store counts as unset, no document
            // is added and every count stays.
            EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("请输入收货仓库") });
            EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 1);
            EXPECT_EQ(One(stock).toString(), QStringLiteral("1:10 2:0 3:5"));
        }
        // The messages are cleared so the second round's ShownTexts sees only its own.
        m_captured->shown.clear();
        w.close();
    }
}

// Every store field of every kind opens on the store of the last document;
// a click into it selects that store whole, so the number the clerk types
// replaces it and Enter finds the store of that number, with no picker.
TEST_F(DocumentHeader, AStoreNumberTypedOverTheProposedStoreFindsThatStore)
{
    // There are just two stores, and the last document moved from store 1 to store 1, so every
    // store field should propose 总店.
    Exec(QStringLiteral("insert into store (id, number, name) values (2, '02', '城东')"));
    Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name='store'"));
    Exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid, jhstoreid) "
                        "values (1, 'T1', '同价调拨单', '2024-03-01', 'true', 'false', 1, 1)"));
    Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='maincheck'"));
    // Every edit of a store in any window's header that defaults to its last value and is shown is
    // tried in turn.
    QSqlQuery fields(m_module->Dbsetdata);
    ASSERT_TRUE(fields.exec(QStringLiteral("select wname, efname, cfname from writeset where setname='主表字段' and etname='store' "
                                           "and wobject='edit' and def='上一次的值' and ifw='true' order by wname, ord")));
    // Faults are collected, not asserted one by one, so a single run names every window that goes
    // wrong.
    QStringList faults;
    int tried = 0;
    while (fields.next()) {
        ++tried;
        const QString entry = fields.value(0).toString(), efname = fields.value(1).toString();
        const QString where = entry + QLatin1Char(' ') + fields.value(2).toString() + QStringLiteral(": ");
        const QString key = FormBinding::Triple(efname).at(1);
        TFwcheck w;
        if (!ShowNew(w, entry)) {
            faults << where + QStringLiteral("the window did not open");
            continue;
        }
        QLineEdit* e = Edit(w, efname);
        if (!e || e->text() != QStringLiteral("总店")) {
            faults << where + QStringLiteral("proposes ") + (e ? e->text() : QStringLiteral("no field"));
            w.DocSaved = true;
            w.close();
            continue;
        }
        m_requests.clear();
        // Per the test's comment, this click selects the whole proposed name, so the 02 typed next
        // replaces it.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, e->height() / 2));
        QTest::keyClicks(e, QStringLiteral("02"));
        const QString typed = e->text();
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Any text other than 02 means the click did not select the proposed name and the keys
        // were added to it.
        if (typed != QStringLiteral("02"))
            faults << where + QStringLiteral("typed into ") + typed;
        if (!m_requests.isEmpty())
            faults << where + QStringLiteral("a picker came up on ") + m_requests.at(0).extraCondition;
        if (w.Qmcheck.Text(key) != QStringLiteral("2") || e->text() != QStringLiteral("城东"))
            faults << where + QStringLiteral("holds ") + w.Qmcheck.Text(key) + QLatin1Char(' ') + e->text();
        w.DocSaved = true;
        w.close();
    }
    // At least 20 fields must have been tried, so an empty or shrunken query cannot pass by
    // testing nothing.
    EXPECT_GE(tried, 20);
    EXPECT_EQ(faults, QStringList());
    EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
}

// Enter walks the header to the layout button: after a hand-typed last
// field the draft is stored and the window closes; after a chooser field
// the focus stays in it.
TEST_F(DocumentHeader, EnterOnTheLastFieldStoresTheDraft)
{
    {
        // The braces end this window before the second part changes the writeset.
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        auto* memo = qobject_cast<QPlainTextEdit*>(Field(w, QStringLiteral("description")));
        ASSERT_TRUE(memo);
        // The toolbar buttons never take the focus, so Enter's walk cannot stop on them.
        for (QPushButton* b : { w.SpeedButton1, w.SpeedButton2, w.SpeedButton4, w.SpeedButton5, w.SpeedButton13 })
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("x"));
        // Enter in the memo, the last typed field, stores the draft and closes the window.
        QTest::keyClick(memo, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(w.DocSaved);
        EXPECT_FALSE(w.isVisible());
        // A draft is saved with ifcheck 'false', so it is not an audited document.
        EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where ifcheck='false'")).toInt(), 1);
        EXPECT_EQ(One(QStringLiteral("select description from maincheck")).toString(), QStringLiteral("x"));
    }
    // The account as the last field: a chooser keeps the focus.
    QSqlQuery q(m_module->Dbsetdata);
    // With these four fields hidden, the account chooser is the last field of the retail header.
    ASSERT_TRUE(q.exec(QStringLiteral("update writeset set ifw='false' where wname='零售单录入' and setname='主表字段' "
                                      "and efname in ('sfmoney','description','skmoney','zbmoney')")));
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    QLineEdit* account = Edit(w, QStringLiteral("name,subjectid,id"));
    ASSERT_TRUE(account);
    // The account leads straight to BitBtn1 in the focus chain.
    EXPECT_EQ(account->nextInFocusChain(), w.BitBtn1);
    // Enter on a chooser keeps the focus, so the draft is not stored here.
    account->setFocus();
    QTest::keyClick(account, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), account);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 1);
}

// In 查看 a linked field opens its record or document read-only.
TEST_F(DocumentHeader, InViewALinkedFieldOpensItsRecordOrDocument)
{
    // The recorder stands in for both openers and keeps the fields each would have opened.
    QList<WindowFields> opened;
    auto recorder = [&opened](WindowFields& f) { opened << f; };
    // The real openers are saved here and put back at the end of the test.
    const WindowOpener editor = FindWindowOpener(QStringLiteral("TFwbaseinfo"));
    const WindowOpener document = FindWindowOpener(QStringLiteral("TFwcheck"));
    RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), recorder);
    RegisterWindowOpener(QStringLiteral("TFwcheck"), recorder);
    // Receipt 3 will be linked to wholesale sale 2 through ysdjid, and purchase 1 names supplier
    // 4.
    Exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, jhstoreid) "
                        "values (1, 'P1', '进货单', '2024-03-01', 'true', 'false', 4, 1), "
                        "(2, 'S1', '批发单', '2024-03-01', 'true', 'false', 3, 0), "
                        "(3, 'R1', '收款单', '2024-03-01', 'true', 'false', 3, 0)"));
    Exec(QStringLiteral("update maincheck set ysdjid=2 where id=3"));
    struct Case {
        qint64 id;
        const char* efname;
        WindowFields expected;
    };
    // The supplier field of purchase 1 opens supplier 4 in 供货商录入. The ysdjid field of receipt 3
    // opens document 2 in 批发单录入, both in 查看.
    const Case cases[] = {
        { 1, "name,customerid,id",
            { { QStringLiteral("EntryKind"), QStringLiteral("供货商录入") }, { QStringLiteral("EntryAction"), QStringLiteral("查看") },
                { QStringLiteral("RecordId"), QStringLiteral("4") } } },
        { 3, "number,ysdjid,id",
            { { QStringLiteral("DocEntryName"), QStringLiteral("批发单录入") }, { QStringLiteral("DocAction"), QStringLiteral("查看") },
                { QStringLiteral("DocId"), QStringLiteral("2") } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.efname);
        opened.clear();
        TFwcheck w;
        // The window is opened directly in 查看 on document c.id, not through ShowNew.
        w.DocEntryName = QStringLiteral("录入");
        w.DocAction = QStringLiteral("查看");
        w.DocId = c.id;
        w.show();
        QCoreApplication::processEvents();
        QToolButton* button = ButtonOf(w, QString::fromUtf8(c.efname));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.at(0), c.expected);
        // No picker is opened in 查看; only the opener fires.
        EXPECT_TRUE(m_requests.isEmpty());
        w.close();
    }
    // The saved openers go back, so later tests open real windows.
    RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), editor);
    RegisterWindowOpener(QStringLiteral("TFwcheck"), document);
}

// The receivable document picker asks for a customer first, then passes that customer's id as
// chooseParam.
TEST_F(DocumentHeader, TheReceivableDocumentChooserNeedsACustomer)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("收款单录入")));
    QToolButton* button = ButtonOf(w, QStringLiteral("number,ysdjid,id"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("请先选择付款单位。") });
    EXPECT_TRUE(m_requests.isEmpty());
    // Customer 3 is set directly as the payer.
    w.SetHeaderText(QStringLiteral("customerid"), QStringLiteral("3"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(m_requests.size(), 1);
    EXPECT_EQ(m_requests.at(0).mode, QStringLiteral("应收单据选择"));
    // The customer's id reaches the picker as chooseParam.
    EXPECT_EQ(m_requests.at(0).chooseParam, QStringLiteral("3"));
}

// The tree node of a pick is remembered in the field's row; a pick without
// a node leaves it.
TEST_F(DocumentHeader, TheCategoryNodeOfAPickIsRemembered)
{
    auto xzparam = [this] {
        QSqlQuery q(m_module->Dbsetdata);
        q.exec(QStringLiteral("select xzparam from writeset where wname='零售单录入' and setname='主表字段' and efname='name,customerid,id'"));
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    };
    {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        // The first pick comes with the node itemindex=4, and it is stored in the field's row.
        Answer(CustomerRow(1), QStringLiteral("itemindex=4"));
        QTest::mouseClick(ButtonOf(w, QStringLiteral("name,customerid,id")), Qt::LeftButton);
        EXPECT_EQ(xzparam(), QStringLiteral("itemindex=4"));
        // The second pick has no node; the stored node stays while the customer changes to 2.
        Answer(CustomerRow(2));
        QTest::mouseClick(ButtonOf(w, QStringLiteral("name,customerid,id")), Qt::LeftButton);
        EXPECT_EQ(xzparam(), QStringLiteral("itemindex=4"));
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("2"));
    }
    // The next window opens the picker there.
    m_requests.clear();
    // A new window's button asks the picker for the remembered node.
    TFwcheck next;
    ASSERT_TRUE(ShowNew(next, QStringLiteral("零售单录入")));
    QTest::mouseClick(ButtonOf(next, QStringLiteral("name,customerid,id")), Qt::LeftButton);
    ASSERT_EQ(m_requests.size(), 1);
    EXPECT_EQ(m_requests.at(0).extraCondition, QStringLiteral("itemindex=4"));
}

// Ctrl+Enter in the goods column of a retail sale opens the picker on the
// lenses of the prescription; cancelled, it clears the cell.
TEST_F(DocumentHeader, CtrlEnterPicksTheLensesOfThePrescription)
{
    // A tree node remembered for the column gives way to the lenses.
    QSqlQuery q(m_module->Dbsetdata);
    // A node remembered for the goods column, itemindex=2, is stored before the window opens.
    ASSERT_TRUE(q.exec(QStringLiteral("update writeset set xzparam='itemindex=2' where wname='零售单录入' and setname='细表字段' "
                                      "and efname='name,goodsid,id'")));
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    QTableWidget* grid = w.Grid();
    const int name = Column(w, QStringLiteral("商品全名"));
    grid->setCurrentCell(0, name);
    // No member has been found yet, so there are no lenses; the expected filter is empty, not the
    // stored node.
    w.DetailGridKeyDown(grid, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(m_requests.size(), 1);
    EXPECT_EQ(m_requests.at(0).extraCondition, QString()); // no prescription yet, no tree node

    TypeAndEnter(Field(w, QStringLiteral("hykh")), QStringLiteral("K001"));
    // The expected string turns customer 1's -2.50 and -0.75 into 2.50/0.75 and his -2.00 into
    // 2.00 with 0.00, each with jplx '-/-'.
    const QString lenses = QStringLiteral("((qgd='2.50' and sgd='0.75' and jplx='-/-') or (qgd='2.00' and sgd='0.00' and jplx='-/-'))");
    EXPECT_EQ(w.PrescriptionLensCondition(), lenses);
    m_requests.clear();
    grid->setCurrentCell(0, name);
    w.DetailGridKeyDown(grid, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(m_requests.size(), 1);
    EXPECT_EQ(m_requests.at(0).extraCondition, lenses);

    // A typed text and the lenses; the cancelled pick clears the text.
    m_requests.clear();
    grid->setItem(0, name, new QTableWidgetItem(QStringLiteral("镜")));
    grid->setCurrentCell(0, name);
    // The cell's text is put in front of the lenses and joined with "and".
    w.DetailGridKeyDown(grid, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(m_requests.size(), 1);
    EXPECT_EQ(m_requests.at(0).extraCondition, QStringLiteral("\"name\" like '%镜%' and ") + lenses);
    // No answer was set in this test, so the recorder returns the default result and the pick is
    // cancelled.
    EXPECT_EQ(Cell(grid, 1, name), QString());
    // Without Ctrl the text stays.
    grid->item(0, name)->setText(QStringLiteral("镜"));
    // Plain Enter opens no lens picker, and the text in the cell stays.
    w.DetailGridKeyDown(grid, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(Cell(grid, 1, name), QStringLiteral("镜"));
}

// A clerk restricted to one shop's customers finds none of the others by
// card, mobile, number or search code.
TEST_F(DocumentHeader, ARestrictedClerkFindsOnlyTheCustomersOfHisScope)
{
    // The clerk's scope is two class paths joined by |: the retail A店 branch and the wholesale 华东
    // branch.
    Exec(QStringLiteral("insert into userinfo (id, number, name, customer) values (99, '99', '小周', '/零售客户/A店|/批发客户/华东')"));
    // The window reads the scope of this operator.
    m_main->OperatorName = QStringLiteral("小周");
    struct Case {
        const char* entry;
        const char* efname;
        const char* typed;
    };
    const Case cases[] = {
        { "零售单录入", "hykh", "K001" },
        { "零售单录入", "khsj", "13900000001" },
        { "零售单录入", "number,customerid,id", "C0001" },
        { "批发单录入", "name,customerid,id", "hdyj" },
    };
    for (bool inside : { false, true }) {
        // Inside, customer 1's class becomes /零售客户/A店; outside it is reset to /零售客户.
        Exec(inside ? QStringLiteral("update customer set class=class||'/A店' where id=1")
                    : QStringLiteral("update customer set class='/零售客户' where id=1"));
        // Customer 3 is moved in and out of /批发客户/华东 the same way.
        Exec(inside ? QStringLiteral("update customer set class='/批发客户/华东' where id=3")
                    : QStringLiteral("update customer set class='/批发客户' where id=3"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.efname) + (inside ? " inside" : " outside"));
            TFwcheck w;
            ASSERT_TRUE(ShowNew(w, QString::fromUtf8(c.entry)));
            // The customer number field is the khnumber edit, found by name; the others are found
            // by efname.
            QWidget* field = QString::fromUtf8(c.efname) == QStringLiteral("number,customerid,id") ? w.NamedEdit(QStringLiteral("khnumber"))
                                                                                                  : Field(w, QString::fromUtf8(c.efname));
            ASSERT_TRUE(field);
            TypeAndEnter(field, QString::fromUtf8(c.typed));
            // A customer must be found exactly when his class falls within the clerk's scope.
            EXPECT_EQ(!w.Qmcheck.Text(QStringLiteral("customerid")).isEmpty(), inside);
            w.close();
        }
    }
}

// A store field proposes the store of the last document; its button still
// offers every store. Only what the clerk typed filters the list.
TEST_F(DocumentHeader, AStoreChooserOpenedByItsButtonOffersEveryStoreUnlessTheClerkTyped)
{
    Exec(QStringLiteral("insert into store (id, number, name) values (2, '02', '分店')"));
    Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name='store'"));
    // The last document uses store 1 both ways, so the new 变价调拨单 proposes 总店 for jhstoreid.
    Exec(QStringLiteral("insert into maincheck (id, djtype, rq, jhstoreid, chstoreid, ifcheck) values (1, '商品调价单', '2024-03-01', 1, 1, 'true')"));
    Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='maincheck'"));
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("变价调拨单录入")));
    ASSERT_EQ(w.Qmcheck.Text(QStringLiteral("jhstoreid")), QStringLiteral("1"));
    QLineEdit* field = Edit(w, QStringLiteral("name,jhstoreid,id"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("总店"));
    QToolButton* button = ButtonOf(w, QStringLiteral("name,jhstoreid,id"));
    ASSERT_TRUE(button);
    // The default answer takes nothing, so this click only shows the filter the picker gets.
    m_answer = TFwcheck::PickResult {};
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(m_requests.size(), 1);
    // The proposed name is not a filter; the button offers every store.
    EXPECT_FALSE(m_requests.at(0).extraCondition.contains(QStringLiteral("总店"))) << m_requests.at(0).extraCondition.toStdString();

    // Typed over, the text is a filter.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("02"));
    QCoreApplication::processEvents();
    // Typing over the proposed store clears its key straight away.
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("jhstoreid")), QString());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(m_requests.size(), 2);
    // The typed 02 becomes a like filter on the second request.
    EXPECT_TRUE(m_requests.at(1).extraCondition.contains(QStringLiteral("'%02%'"))) << m_requests.at(1).extraCondition.toStdString();

    // The pick of 分店 is taken, and the transfer goes from 总店 to 分店.
    Answer(PickedRow(QStringLiteral("store"), 2));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("jhstoreid")), QStringLiteral("2"));
    EXPECT_EQ(field->text(), QStringLiteral("分店"));
    w.close();
}
