// The card journal report as a clerk reads it: the texts the server writes
// into the journal when a document is reversed or a draft deleted read whole
// in the 说明 column of 储值卡充值消费记录查询.
#include "reportfixture.h"
#include "showswhole.h"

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
