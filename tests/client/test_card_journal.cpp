// The card journal report as a clerk reads it: the texts the server writes
// into the journal when a document is reversed, a draft deleted, or a
// window's moves given back as its connection ended read whole in the 说明
// column of 储值卡充值消费记录查询.
#include "reportfixture.h"
#include "showswhole.h"
#include "cardtext.h"
#include "wire.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class CardJournal : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        for (const char* t : { "card", "cardinout" })
            Exec(S("delete from ") + QLatin1String(t));
        Exec(S("insert into card (id, number, name, ljmoney) values (1, 'K001', '王丽', 20000)"));
        Exec(S("update systemset set f_value='1' where mkey='标识' and name='card'"));
        Local(S("update readset set content='2024-01-01' where rname='储值卡充值消费记录查询' and cfname='起始日期'"));
    }
    // A draft of the kind with the number, whose window moved the card:
    // spent from it (spend > 0) or put on it (spend < 0).
    qint64 Draft(const QString& type, const QString& number, double spend, const QList<QVariantMap>& lines)
    {
        const double amount = spend < 0 ? -spend : 150;
        const qint64 id = Insert("maincheck", { { "djtype", type }, { "number", number }, { "rq", S("2024-03-01") }, { "ifcheck", S("false") },
                                                { "ifrollback", S("false") }, { "chstoreid", 1 }, { "subjectid", m_cash }, { "cjmoney", amount },
                                                { "sfmoney", amount }, { "runner", S("超级用户") } });
        for (QVariantMap line : lines) {
            line.insert(QStringLiteral("checkid"), id);
            Insert("detailcheck", line);
        }
        Insert("cardinout", { { "cardid", 1 }, { "rq", S("2024-03-01") }, { "zjmoney", spend < 0 ? -spend : 0 }, { "jsmoney", spend > 0 ? spend : 0 },
                              { "description", spend > 0 ? S("储值卡消费。") : S("储值卡充值。") }, { "checkid", id } });
        for (const char* table : { "maincheck", "detailcheck", "cardinout" })
            Exec(S("update systemset set f_value=(select ifnull(max(id),0) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        return id;
    }
};

} // namespace

TEST_F(CardJournal, TheTextsOfAReversalAndADeletedDraftReadWhole)
{
    // A sale paid 100 from the card, reversed; an other income that put
    // 12345.67 on the card, deleted as a draft.
    const qint64 sale = Draft(S("零售单"), S("000001"), 100, { { { "goodsid", 1 }, { "number", 1 }, { "price", 150 }, { "je", 150 } } });
    ASSERT_EQ(m_module->Call(S("shcheck"), { S("零售单"), QString::number(sale), S("审核"), QString() }), S("true"));
    ASSERT_EQ(m_module->Call(S("shcheck"), { S("零售单"), QString::number(sale), S("反冲"), QString() }).left(4), S("true"));
    const qint64 income = Draft(S("其它收入单"), S("000002"), -12345.67, { { { "subjectid", m_cash }, { "je", 12345.67 } } });
    const QString deleted = m_module->Call(S("writecheckinfo"), { S("其它收入单录入"), S("删除"), QString::number(income), QString(), QString(), S("false"), S("false") });
    ASSERT_EQ(deleted.left(4), S("true"));

    TFquery w;
    w.ReportName = S("储值卡充值消费记录查询");
    w.show();
    w.SpeedButton1Click();
    const QStringList notes = Column(w, "说明");
    EXPECT_TRUE(notes.contains(S("红字反冲零售单【000001】，退回此单的储值卡消费：【100】。"))) << notes.join(S(" / ")).toStdString();
    EXPECT_TRUE(notes.contains(S("删除其它收入单草稿【000002】，扣回此单的储值卡充值：【12345.67】。"))) << notes.join(S(" / ")).toStdString();
    const int column = ColumnOf(w, S("说明"));
    for (const QString& note : notes)
        EXPECT_TRUE(ShowsWhole(w.StringGrid1, column, note)) << note.toStdString() << ": " << w.StringGrid1->fontMetrics().horizontalAdvance(note) << " px of text in "
                                                               << w.StringGrid1->columnWidth(column) << " px";
    w.close();
}

// The notes the server writes when the connection of a window with card moves
// ends unsaved, or at its next start after it was killed, read whole too.
TEST_F(CardJournal, TheNotesOfWindowsLeftUnsavedReadWhole)
{
    {
        // A counter whose windows put 12345.67 on the card twice and spent
        // 100 from it; the card spends most of it at this counter meanwhile,
        // and then the other counter's connection ends.
        WireClient counter;
        ASSERT_TRUE(ConnectLoggedIn(counter, s_server->port));
        counter.call(S("setparam"), { S("超级用户|2024-03-01") });
        auto move = [&](const char* op, const char* amount, qint64 mark) {
            return counter.call(S("cardinout"), { CardText::Join(S(op), S("K001"), S(amount), S("储值卡。"), mark) });
        };
        ASSERT_EQ(move("充值", "12345.67", -71), S("true"));
        ASSERT_EQ(move("消费", "100", -72), S("true"));
        ASSERT_EQ(move("充值", "12345.67", -73), S("true"));
        ASSERT_EQ(m_module->Call(S("cardinout"), { S("消费|K001|32195.67|储值卡消费。") }), S("true"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return One(S("select count(*) from cardinout where checkid=-73")).toInt() == 2; }, 10000));

    TFquery w;
    w.ReportName = S("储值卡充值消费记录查询");
    w.show();
    w.SpeedButton1Click();
    const QStringList notes = Column(w, "说明");
    for (const char* note : { "连接结束时此单未保存，扣回此单的储值卡充值：【12345.67】。", "连接结束时此单未保存，退回此单的储值卡消费：【100】。",
                              "连接结束时此单未保存，此单充值的【12345.67】已被消费，未能扣回。" })
        EXPECT_TRUE(notes.contains(S(note))) << notes.join(S(" / ")).toStdString();
    // The same after a restart, as the server's start writes them.
    const QStringList restart = { S("服务器重启时此单未保存，扣回此单的储值卡充值：【12345.67】。"),
                                  S("服务器重启时此单未保存，此单充值的【12345.67】已被消费，未能扣回。") };
    const int column = ColumnOf(w, S("说明"));
    for (const QString& note : notes + restart)
        EXPECT_TRUE(ShowsWhole(w.StringGrid1, column, note)) << note.toStdString() << ": " << w.StringGrid1->fontMetrics().horizontalAdvance(note)
                                                               << " px of text in " << w.StringGrid1->columnWidth(column) << " px";
    w.close();
}

// The totals keep top-ups, spends and the moves given back apart: the spend
// of a reversed sale and of a window left unsaved go back onto the card
// without being top-ups, an other income's top-up taken off its card again
// is no spend; a spend names the document it paid once that is saved.
TEST_F(CardJournal, TotalsKeepTopUpsSpendsAndGiveBacksApart)
{
    ASSERT_EQ(m_module->Call(S("cardinout"), { S("充值|K001|500|储值卡充值。") }), S("true"));
    const qint64 reversed = Draft(S("零售单"), S("000001"), 100, { { { "goodsid", 1 }, { "number", 1 }, { "price", 150 }, { "je", 150 } } });
    ASSERT_EQ(m_module->Call(S("shcheck"), { S("零售单"), QString::number(reversed), S("审核"), QString() }), S("true"));
    ASSERT_EQ(m_module->Call(S("shcheck"), { S("零售单"), QString::number(reversed), S("反冲"), QString() }).left(4), S("true"));
    const qint64 income = Draft(S("其它收入单"), S("000002"), -12345.67, { { { "subjectid", m_cash }, { "je", 12345.67 } } });
    const qint64 kept = Draft(S("零售单"), S("000003"), 30, { { { "goodsid", 1 }, { "number", 1 }, { "price", 150 }, { "je", 150 } } });
    ASSERT_EQ(m_module->Call(S("shcheck"), { S("零售单"), QString::number(kept), S("审核"), QString() }), S("true"));
    ASSERT_EQ(m_module->Call(S("writecheckinfo"), { S("其它收入单录入"), S("删除"), QString::number(income), QString(), QString(), S("false"), S("false") })
                  .left(4),
              S("true"));
    {
        // A counter spends 25 in a window and its connection ends unsaved.
        WireClient counter;
        ASSERT_TRUE(ConnectLoggedIn(counter, s_server->port));
        counter.call(S("setparam"), { S("超级用户|2024-03-01") });
        ASSERT_EQ(counter.call(S("cardinout"), { CardText::Join(S("消费"), S("K001"), S("25"), S("储值卡消费。"), -91) }), S("true"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return One(S("select count(*) from cardinout where checkid=-91")).toInt() == 2; }, 10000));

    TFquery w;
    w.ReportName = S("储值卡充值消费记录查询");
    w.show();
    w.EditAfterLabel(S("终止日期"))->setText(QString());
    w.SpeedButton1Click();
    const QStringList panels = Panels(w.StatusBar1);
    EXPECT_TRUE(panels.contains(S("     充值金额合计：12845.67"))) << panels.join(S(" / ")).toStdString();
    EXPECT_TRUE(panels.contains(S("     消费金额合计：155"))) << panels.join(S(" / ")).toStdString();
    EXPECT_TRUE(panels.contains(S("     退回消费合计：125"))) << panels.join(S(" / ")).toStdString();
    EXPECT_TRUE(panels.contains(S("     扣回充值合计：12345.67"))) << panels.join(S(" / ")).toStdString();
    // Row by row: each move in one column only; the spend of the kept sale
    // names it.
    const QStringList notes = Column(w, "说明");
    int keptRow = 0;
    for (int r = 1; r <= notes.size(); ++r)
        if (At(w, "单据", r) == S("零售单【000003】"))
            keptRow = r;
    ASSERT_GT(keptRow, 0) << "no row names the kept sale";
    struct Row {
        const char* note;
        const char* topUp;
        const char* spend;
        const char* spendBack;
        const char* topUpBack;
    };
    for (const Row& r : { Row { "储值卡充值。", "500", "0", "0", "0" },
                          Row { "红字反冲零售单【000001】，退回此单的储值卡消费：【100】。", "0", "0", "100", "0" },
                          Row { "删除其它收入单草稿【000002】，扣回此单的储值卡充值：【12345.67】。", "0", "0", "0", "12345.67" },
                          Row { "连接结束时此单未保存，退回此单的储值卡消费：【25】。", "0", "0", "25", "0" } }) {
        const int row = int(notes.indexOf(S(r.note))) + 1;
        ASSERT_GT(row, 0) << r.note;
        EXPECT_EQ(At(w, "充值金额", row), S(r.topUp)) << r.note;
        EXPECT_EQ(At(w, "消费金额", row), S(r.spend)) << r.note;
        EXPECT_EQ(At(w, "退回消费", row), S(r.spendBack)) << r.note;
        EXPECT_EQ(At(w, "扣回充值", row), S(r.topUpBack)) << r.note;
    }
    EXPECT_EQ(At(w, "消费金额", keptRow), S("30"));
    EXPECT_EQ(At(w, "说明", keptRow), S("储值卡消费。"));
    w.close();
}

// A top-up at the counter names the income document it made; a move of no
// document (an older set's top-up) leaves the document cell empty.
TEST_F(CardJournal, AMoveOfNoDocumentNamesNone)
{
    Insert("cardinout", { { "cardid", 1 }, { "rq", S("2024-02-01") }, { "zjmoney", 80 }, { "jsmoney", 0 }, { "description", S("旧充值。") }, { "checkid", 0 } });
    Exec(S("update systemset set f_value=(select ifnull(max(id),0) from cardinout) where mkey='标识' and name='cardinout'"));
    ASSERT_EQ(m_module->Call(S("cardinout"), { S("充值|K001|500|储值卡充值。") }), S("true"));
    TFquery w;
    w.ReportName = S("储值卡充值消费记录查询");
    w.show();
    w.EditAfterLabel(S("终止日期"))->setText(QString());
    w.SpeedButton1Click();
    const QStringList notes = Column(w, "说明");
    const int older = int(notes.indexOf(S("旧充值。"))) + 1;
    const int counter = int(notes.indexOf(S("储值卡充值。"))) + 1;
    ASSERT_GT(older, 0);
    ASSERT_GT(counter, 0);
    EXPECT_EQ(At(w, "单据", older), QString());
    EXPECT_EQ(At(w, "充值金额", older), S("80"));
    EXPECT_EQ(At(w, "单据", counter), S("其它收入单【000001】"));
    EXPECT_EQ(At(w, "充值金额", counter), S("500"));
    w.close();
}
