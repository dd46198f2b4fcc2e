// xtpz: the configuration rows written in one transaction, the counters
// left alone unless sent, and the discount ladder made anew.
#include "writerfixture.h"

#include "configcontrolmap.h"
#include "maintenance/maintenance.h"

namespace {

// Saves text through xtpz on the fixture's session and reads systemset back. Row returns <null>
// for a null value and <missing> for an absent row. Ladder keeps only the discount rows whose
// names are not fixed, as name>value in id order.
class XtpzTest : public WriterFixture {
protected:
    QString Save(const QString& text) { return xtpz(m_session, { text }); }
    QString Row(const QString& mkey, const QString& name)
    {
        QSqlQuery q = Run(QStringLiteral("select coalesce(f_value,'<null>') from systemset where mkey=? and name=?"), { mkey, name });
        return q.next() ? q.value(0).toString() : QStringLiteral("<missing>");
    }
    QStringList Ladder()
    {
        QStringList rows;
        QStringList fixed;
        QSqlQuery q = Run(QStringLiteral("select name, coalesce(f_value,'') from systemset where mkey='打折配置' order by id"));
        while (q.next())
            if (!DiscountFixedNames().contains(q.value(0).toString()))
                rows << q.value(0).toString() + QLatin1Char('>') + q.value(1).toString();
        return rows;
    }
};

TEST_F(XtpzTest, TheMapHasItsHundredAndFourRows)
{
    // The map is indexed from 0, so entry 103 is the last of its 104 entries.
    ASSERT_EQ(ConfigControlMap().size(), 104);
    EXPECT_EQ(ConfigControlMap().at(10).key, QStringLiteral("SpinEdit1"));
    EXPECT_EQ(ConfigControlMap().at(99).kind, ConfigKind::SwitchWithParam);
    EXPECT_EQ(ConfigControlMap().at(103).key, QStringLiteral("RadioButton1"));
}

TEST_F(XtpzTest, EmptyTextLeavesDefaultsAndKeepsCounters)
{
    PutSetValue(QStringLiteral("自动编号配置"), QStringLiteral("零售客户自动编号当前号码"), QStringLiteral("41"));
    // A ladder row with id 990 is put in first, so the empty Ladder below shows that a save drops
    // the old rows.
    Exec(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (990, '打折配置', '100', '0.9')"));
    EXPECT_EQ(Save(QString()), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("本单位信息"), QStringLiteral("单位全名")), QString());
    EXPECT_EQ(Row(QStringLiteral("启动配置"), QStringLiteral("是否显示库存上限报警")), QStringLiteral("false"));
    EXPECT_EQ(Row(QStringLiteral("打折配置"), QStringLiteral("打折依据")), QStringLiteral("按会员级别打折"));
    // The counter set to 41 keeps its value because the empty text sends no value for it.
    EXPECT_EQ(Row(QStringLiteral("自动编号配置"), QStringLiteral("零售客户自动编号当前号码")), QStringLiteral("41"))
        << "a counter the window did not send keeps the numbers issued meanwhile";
    EXPECT_TRUE(Ladder().isEmpty());
}

TEST_F(XtpzTest, KeysValuesAndSwitches)
{
    struct Case {
        const char* text;
        const char* mkey;
        const char* name;
        const char* stored;
    };
    // Keys match in any case. Pairs split on |, and the value is everything after the first =, so
    // a=b=c stays whole and 前|后 keeps only 前. A key without = sets nothing, and when a key repeats
    // the first pair with a value wins. A switch stores true only for the exact text true.
    const Case cases[] = {
        { "EDIT1=眼镜店", "本单位信息", "单位全名", "眼镜店" },
        { "edit1=a=b=c", "本单位信息", "单位全名", "a=b=c" },
        { "edit1|edit1=second", "本单位信息", "单位全名", "second" },
        { "edit1=first|edit1=second", "本单位信息", "单位全名", "first" },
        { "edit1=前|后", "本单位信息", "单位全名", "前" },
        { "CHECKBOX1=true", "启动配置", "是否显示库存上限报警", "true" },
        { "checkbox1=True", "启动配置", "是否显示库存上限报警", "false" },
        { "RadioButton1=true", "打折配置", "打折依据", "按消费积分打折" },
        { "radiobutton1=yes", "打折配置", "打折依据", "按会员级别打折" },
        { "SpinEdit6=7", "启动配置", "客户生日提前提醒天数", "7" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Save(QString::fromUtf8(c.text)), QStringLiteral("true")) << c.text;
        EXPECT_EQ(Row(QString::fromUtf8(c.mkey), QString::fromUtf8(c.name)), QString::fromUtf8(c.stored)) << c.text;
    }
}

TEST_F(XtpzTest, RowParamAndMissingRowsCreated)
{
    Exec(QStringLiteral("delete from systemset where mkey='本单位信息' and name='网址'"));
    Exec(QStringLiteral("delete from systemset where mkey='自动编号配置' and name='商品自动编号当前号码'"));
    const qint64 counter = Counter(QStringLiteral("systemset")).toLongLong();
    // Both deleted rows are made again. The missing 商品 counter comes back at 0. checkbox41 with
    // edit19 writes true into f_value and 0.05 into f_param of the same row.
    EXPECT_EQ(Save(QStringLiteral("edit13=www|SpinEdit4=55|checkbox41=true|edit19=0.05")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("本单位信息"), QStringLiteral("网址")), QStringLiteral("www"));
    EXPECT_EQ(Row(QStringLiteral("自动编号配置"), QStringLiteral("商品自动编号当前号码")), QStringLiteral("0")) << "a new counter starts at 0";
    EXPECT_EQ(Text(QStringLiteral("select f_value||'/'||f_param from systemset where name='销售时按成交金额积分'")), QStringLiteral("true/0.05"));
    // The two new rows take counter+1 and counter+2 in turn, and the 网址 row takes the first of
    // them.
    EXPECT_EQ(Count(QStringLiteral("select id from systemset where name='网址'")), counter + 1);
    EXPECT_EQ(Counter(QStringLiteral("systemset")).toLongLong(), counter + 2);
}

TEST_F(XtpzTest, CountersSentChangedAndAbsent)
{
    PutSetValue(QStringLiteral("自动编号配置"), QStringLiteral("单据自动编号当前号码"), QStringLiteral("300"));
    PutSetValue(QStringLiteral("自动编号配置"), QStringLiteral("商品自动编号当前号码"), QStringLiteral("20"));
    // Only the counter that is sent moves: 300 becomes 310, while the 商品 counter, not sent, stays
    // at 20.
    EXPECT_EQ(Save(QStringLiteral("SpinEdit5=310")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("自动编号配置"), QStringLiteral("单据自动编号当前号码")), QStringLiteral("310"));
    EXPECT_EQ(Row(QStringLiteral("自动编号配置"), QStringLiteral("商品自动编号当前号码")), QStringLiteral("20"));
    const QString before = Dump(QStringLiteral("systemset"));
    // A non-numeric counter fails the whole save, so edit1=x from the same text is not kept
    // either.
    EXPECT_EQ(Save(QStringLiteral("edit1=x|SpinEdit5=abc")), QStringLiteral("false"));
    EXPECT_EQ(Dump(QStringLiteral("systemset")), before) << "nothing of a failed save remains";
}

TEST_F(XtpzTest, SystemsetCounterMissingOrBroken)
{
    // A lost counter is made again above every row there, not at 1.
    Exec(QStringLiteral("delete from systemset where mkey='标识' and name='systemset'"));
    // With its counter row gone, the save first makes that row again at top+1, and 邮编 then takes
    // top+2. For example, with a top of 500 the counter row is 501, 邮编 is 502 and the counter
    // holds 502.
    Exec(QStringLiteral("delete from systemset where mkey='本单位信息' and name='邮编'"));
    const qint64 top = Count(QStringLiteral("select max(id) from systemset"));
    EXPECT_EQ(Save(QStringLiteral("edit12=100000")), QStringLiteral("true"));
    EXPECT_EQ(Count(QStringLiteral("select id from systemset where name='邮编'")), top + 2);
    EXPECT_EQ(Text(QStringLiteral("select id||'/'||f_value from systemset where mkey='标识' and name='systemset'")),
              QStringLiteral("%1/%2").arg(top + 1).arg(top + 2));

    // A counter that is not a number makes the save fail before any row changes, the ladder rows
    // included.
    Exec(QStringLiteral("update systemset set f_value='x' where mkey='标识' and name='systemset'"));
    Exec(QStringLiteral("delete from systemset where mkey='本单位信息' and name='税号'"));
    const QString before = Dump(QStringLiteral("systemset"));
    EXPECT_EQ(Save(QStringLiteral("edit1=changed|je1=100|zk1=0.9")), QStringLiteral("false"));
    EXPECT_EQ(Dump(QStringLiteral("systemset")), before);
}

TEST_F(XtpzTest, Ladders)
{
    struct Case {
        const char* text;
        QStringList ladder;
    };
    // Levels are read as jeN and zkN from 1 upward and stop at the first gap, so je4 after a
    // missing je3 is dropped. An empty je1 ends the ladder at once, and a missing zk leaves an
    // empty value. The 旧的 row put in before each case must be gone after every save.
    const Case cases[] = {
        { "je1=100|zk1=0.95|je2=500|zk2=0.9", { "100>0.95", "500>0.9" } },
        { "je1=100|zk1=0.95|je2=500|zk2=0.9|je4=900|zk4=0.8", { "100>0.95", "500>0.9" } },
        { "je1=|zk1=0.95|je2=500|zk2=0.9", {} },
        { "je1=100", { "100>" } },
        { "", {} },
    };
    for (const Case& c : cases) {
        Exec(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (990, '打折配置', '旧的', '1')"));
        EXPECT_EQ(Save(QString::fromUtf8(c.text)), QStringLiteral("true")) << c.text;
        EXPECT_EQ(Ladder(), c.ladder) << c.text;
    }
    Save(QStringLiteral("je1=100|zk1=0.95|je2=500|zk2=0.9"));
    EXPECT_LT(Count(QStringLiteral("select id from systemset where mkey='打折配置' and name='100'")),
              Count(QStringLiteral("select id from systemset where mkey='打折配置' and name='500'")))
        << "ids rise with the level";
    // The last save's two levels plus the fixed rows make 9.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from systemset where mkey='打折配置'")), 9) << "the seven fixed rows stay";
}

} // namespace
