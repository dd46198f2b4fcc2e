// The deal amount at the counter against a real server: a figure the clerk
// typed or a card spend lowered is kept however its field is entered again,
// and the save stores it; new lines propose their total less the card
// spends; a reversal gives the card its spend back and says so.
#include "cardcounterfixture.h"
#include "localrows.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

class DealAmount : public CardCounterFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CardCounterFixture::SetUp());
        // Options earlier tests of the suite switched on.
        Exec(S("update systemset set f_value='false' where mkey='单据打印配置' or (mkey='短信配置' and name='零售单审核后是否自动发送')"));
        TFwcheck::SetQuestioner([this](const QString& text, bool) {
            m_questions << text;
            return 1;
        });
    }
    static QLineEdit* Edit(TFwcheck& w, const char* efname) { return qobject_cast<QLineEdit*>(FieldControl(w, S(efname))); }

    // A new retail sale of the frame at 277.20.
    bool NewSale(TFwcheck& w, bool supermarket = false)
    {
        if (!ShowNew(w, S("零售单录入"), supermarket))
            return false;
        TypeCell(w.Grid(), 1, Column(w, S("商品编号")), S("G001"));
        return w.TotalLabel(S("hjmoney"))->text() == S("277.20");
    }
    // 刷卡消费 of amount from C001, by mouse.
    void SpendFromCard(TFwcheck& w, const char* amount, const char* balance)
    {
        CardCounterFixture::SpendFromCard(w, S(amount), S(balance));
    }
    // The clerk types into a field he enters by Tab, replacing what it holds.
    static void TypeInto(QLineEdit* e, const QString& text)
    {
        e->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The next field of the chain after e, for walking back into it.
    static QWidget* NextField(QWidget* e)
    {
        QWidget* w = e->nextInFocusChain();
        while (w != e && !(w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->isEnabled()))
            w = w->nextInFocusChain();
        return w;
    }
    enum class How { Click, DoubleClick, Tab, Enter };
    // The clerk comes into the field again from the one after it.
    static void EnterAgain(TFwcheck& w, QLineEdit* e, How how)
    {
        switch (how) {
        case How::Click:
            QTest::mouseClick(e, Qt::LeftButton);
            break;
        case How::DoubleClick:
            QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, e->mapTo(&w, e->rect().center()));
            break;
        case How::Tab: {
            QWidget* next = NextField(e);
            next->setFocus(Qt::TabFocusReason);
            QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
            break;
        }
        case How::Enter:
            // Enter on the empty line after the scan, at a supermarket counter.
            TypeCell(w.Grid(), 2, Column(w, S("商品编号")), QString());
            break;
        }
        QCoreApplication::processEvents();
    }
    // The deal amount and the money paid of the saved document.
    QString Saved()
    {
        QSqlQuery q(m_business);
        if (!q.exec(S("select cjmoney, sfmoney from maincheck order by id desc limit 1")) || !q.next())
            return S("<none>");
        return QStringLiteral("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
    }
    QStringList Shown() const { return ShownTexts(); }

};

const char* const kHows[] = { "click", "double click", "tab", "enter" };

} // namespace

// 277.20 less a card spend of 100, or a figure of 80 the clerk typed: the
// clerk leaves the deal amount, comes back by mouse or by keys, types what
// the customer pays, and the save stores both as they stood.
TEST_F(DealAmount, AFigureOfTheDocumentsOwnIsKeptHoweverItsFieldIsEnteredAgain)
{
    for (const bool card : { true, false }) {
        for (const How how : { How::Click, How::DoubleClick, How::Tab, How::Enter }) {
            SCOPED_TRACE(std::string(card ? "card spend, " : "typed figure, ") + kHows[int(how)]);
            Exec(S("delete from maincheck"));
            Exec(S("update card set ljmoney=300"));
            TFwcheck w;
            ASSERT_TRUE(NewSale(w, how == How::Enter));
            QLineEdit* deal = Edit(w, "cjmoney");
            QLineEdit* paid = Edit(w, "sfmoney");
            ASSERT_TRUE(deal && paid);
            if (card) {
                SpendFromCard(w, "100", "200");
                EXPECT_EQ(Shown(), QStringList { S("此储值卡已消费：【100】，消费后此卡的余额为：【200】。\r\r此单的成交金额也同时减去【100】。") });
                EXPECT_EQ(Balance(), 200);
            } else {
                TypeInto(deal, S("80"));
                paid->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
            }
            const QString figure = card ? S("177.2") : S("80.00");
            ASSERT_EQ(deal->text(), figure);

            EnterAgain(w, deal, how);
            ASSERT_EQ(QApplication::focusWidget(), deal);
            EXPECT_EQ(deal->text(), figure) << "entering the field again keeps the figure";
            QTest::mouseClick(paid, Qt::LeftButton);
            paid->selectAll();
            QTest::keyClicks(paid, card ? S("177.2") : S("80"));
            m_captured->shown.clear();
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton); // 存入草稿
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Saved(), card ? S("177.2/177.2") : S("80/80"));
            EXPECT_EQ(Balance(), card ? 200 : 300) << "the saved sale keeps its spend";
        }
    }
}

// The proposal is for a field the clerk has not set, and for the lines as
// they stand: entered for the first time it proposes the total less the
// card spends; once the lines change, the new total less the spends.
TEST_F(DealAmount, NewLinesProposeTheirTotalLessTheCardSpends)
{
    TFwcheck w;
    ASSERT_TRUE(NewSale(w));
    QLineEdit* deal = Edit(w, "cjmoney");
    ASSERT_TRUE(deal);
    QTest::mouseClick(deal, Qt::LeftButton);
    EXPECT_EQ(deal->text(), S("277.20")) << "a field not set yet gets the total";
    EXPECT_EQ(deal->selectedText(), S("277.20"));
    TypeInto(deal, S("270"));

    // The spend lowers the clerk's figure; the frame scanned again (its line
    // takes 2) brings another total, and the deal amount follows it less the
    // spend.
    SpendFromCard(w, "100", "200");
    EXPECT_EQ(deal->text(), S("170"));
    TypeCell(w.Grid(), 2, Column(w, S("商品编号")), S("G001"));
    ASSERT_EQ(w.TotalLabel(S("hjmoney"))->text(), S("554.40"));
    EXPECT_EQ(deal->text(), S("454.40"));
    QTest::mouseClick(deal, Qt::LeftButton);
    EXPECT_EQ(deal->text(), S("454.40"));
    // Walking through the lines without changing them changes nothing.
    TypeInto(deal, S("450"));
    w.Grid()->setFocus();
    w.Grid()->setCurrentCell(0, Column(w, S("数量")));
    w.Grid()->setCurrentCell(1, Column(w, S("数量")));
    QCoreApplication::processEvents();
    EXPECT_EQ(deal->text(), S("450.00"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(Saved().section(QLatin1Char('/'), 0, 0), S("450"));

    // Opened again: the stored figure is kept, and new lines are proposed
    // less the spend the server recorded for the document.
    const qint64 id = w.DocId;
    TFwcheck again;
    again.DocEntryName = S("零售单录入");
    again.DocAction = S("修改");
    again.DocId = id;
    again.show();
    QCoreApplication::processEvents();
    QLineEdit* stored = Edit(again, "cjmoney");
    ASSERT_TRUE(stored);
    QTest::mouseClick(stored, Qt::LeftButton);
    EXPECT_EQ(stored->text(), S("450"));
    TypeCell(again.Grid(), 1, Column(again, S("数量")), S("3"));
    ASSERT_EQ(again.TotalLabel(S("hjmoney"))->text(), S("831.60"));
    EXPECT_EQ(stored->text(), S("731.60"));
    again.close();
}

// Sold with 100 from the card, audited, then reversed in the window: the
// card has its 100 back and the clerk is told. A sale saved before the
// server recorded card moves says what its note names and gives nothing.
TEST_F(DealAmount, TheReversalGivesTheCardBackAndSaysSo)
{
    TFwcheck w;
    ASSERT_TRUE(NewSale(w));
    SpendFromCard(w, "100", "200");
    QLineEdit* paid = Edit(w, "sfmoney");
    QTest::mouseClick(paid, Qt::LeftButton);
    paid->selectAll();
    QTest::keyClicks(paid, S("177.2"));
    QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); // 审核入帐
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.DocSaved);
    const qint64 id = w.DocId;
    ASSERT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(id)).toString(), S("true"));
    EXPECT_EQ(Saved(), S("177.2/177.2"));
    EXPECT_EQ(Balance(), 200);

    auto reverse = [this](qint64 doc) {
        TFwcheck view;
        view.DocEntryName = S("录入");
        view.DocAction = S("查看");
        view.DocId = doc;
        view.show();
        QCoreApplication::processEvents();
        m_captured->shown.clear();
        QTest::mouseClick(view.SpeedButton9, Qt::LeftButton); // 红字反冲
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.DocSaved);
        EXPECT_FALSE(view.isVisible());
        return Shown();
    };
    EXPECT_EQ(reverse(id), QStringList { S("卡号为：【C001】的储值卡已退回此单抵扣的：【100】，退回后此卡的余额为：【300】。") });
    EXPECT_EQ(Balance(), 300);
    EXPECT_EQ(LocalRows(m_business, S("select zjmoney, jsmoney, checkid from cardinout order by id")),
              (QStringList { S("0|100|%1").arg(id), S("100|0|%1").arg(id) }));

    // Saved before: only the note tells of the card.
    Exec(S("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid, cjmoney, sfmoney, subjectid, description) "
           "select 90, 'OLD', '零售单', '2024-03-01', 'false', 'false', 1, 177.2, 177.2, id, "
           "'此单客户用卡号为：【C001】的储值卡抵扣了：【100】。' from subject where name='现金'"));
    Exec(S("insert into detailcheck (id, checkid, goodsid, number, price, zk, je) values (90, 90, 1, 1, 177.2, 1, 177.2)"));
    Exec(S("update systemset set f_value='90' where mkey='标识' and name in ('maincheck','detailcheck')"));
    ASSERT_EQ(m_module->Call(S("shcheck"), { S("零售单"), S("90"), S("审核"), S("yes") }), S("true"));
    EXPECT_EQ(reverse(90), QStringList { S("此单保存时还不记录储值卡消费，备注中卡号为：【C001】的储值卡抵扣的【100】没有退回此卡，"
                                            "请核对后手工更正此卡的余额。") });
    EXPECT_EQ(Balance(), 300);
}
