// A value typed into a report's condition is matched as it was typed: %, _,
// quotes, backslashes and brackets are the characters of the goods' names,
// never wildcards, in the standard panel and in the custom tab alike. The
// rows and totals are checked against the lines read by SQL with instr(),
// which knows no wildcards.
#include "reportfixture.h"

#include "../server/ledgerinvariants.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class TypedConditionValues : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        // Goods whose names differ only where a wildcard would hide it.
        const QStringList names { S("五六50%架"), S("五六500架"), S("五六50架"), S("镜_片"), S("镜X片"), S("O'Neil 架"),
                                  S("反\\斜架"), S("反斜架"), S("括[号]架"), S("括号架") };
        for (int i = 0; i < names.size(); ++i) {
            const int id = 10 + i;
            Insert("goods", { { "id", id }, { "number", QStringLiteral("T%1").arg(id) }, { "name", names[i] }, { "unit", S("副") },
                              { "class", S("/镜架") }, { "jhprice", 10 }, { "lsprice", 30 } });
            Insert("storegoods", { { "id", id }, { "storeid", 1 }, { "goodsid", id }, { "kcnumber", 20 }, { "kcmoney", 200 } });
        }
        Exec(QStringLiteral("update systemset set f_value='30' where mkey='标识' and name in ('goods','storegoods')"));
        // Each sold in its own quantity, so a wrong row shows in the totals.
        QList<std::tuple<int, double, double>> lines;
        for (int i = 0; i < names.size(); ++i)
            lines.append({ 10 + i, double(i + 1), 10 });
        Sell(S("零售单"), lines);
        const QStringList faults = books::SubjectFaults(m_business) + books::BalanceFaults(m_business);
        ASSERT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        Local(QStringLiteral("update readset set content='2024-01-01' where rname='商品销售查询' and cfname='起始日期'"));
        Local(QStringLiteral("update readset set content='2024-12-31' where rname='商品销售查询' and cfname='终止日期'"));
    }

    // The names of the goods sold whose name holds the text, and the
    // amount sold of them, read from the lines.
    QStringList NamesHolding(const QString& text)
    {
        QStringList names;
        QSqlQuery q(m_business);
        q.prepare(QStringLiteral("select goods.name from detailcheck, goods where detailcheck.goodsid=goods.id and instr(goods.name, ?)>0 "
                                 "group by goods.name order by goods.name"));
        q.addBindValue(text);
        EXPECT_TRUE(q.exec());
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    QString AmountHolding(const QString& text)
    {
        QSqlQuery q(m_business);
        q.prepare(QStringLiteral("select total(detailcheck.je) from detailcheck, goods where detailcheck.goodsid=goods.id and instr(goods.name, ?)>0"));
        q.addBindValue(text);
        EXPECT_TRUE(q.exec() && q.next());
        return QString::number(q.value(0).toDouble());
    }
    static QStringList Sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    static QString AmountPanel(TFquery& w)
    {
        for (const QString& p : Panels(w.StatusBar1))
            if (p.startsWith(S(" 合计金额：")))
                return p.mid(QString(S(" 合计金额：")).size());
        return QString();
    }
};

TEST_F(TypedConditionValues, PercentUnderscoreQuoteBackslashAndBracketAreTakenAsTyped)
{
    Captured boxes;
    struct Case {
        const char* typed;
        bool custom; // the custom tab's language keeps [ and ] for its operators
    };
    const Case cases[] = {
        { "50%", true }, { "五六50%架", true }, { "%", true }, { "镜_片", true }, { "_", true },    { "O'Neil", true },
        { "'", true },   { "反\\斜", true },    { "\\", true }, { "[号]", false },  { "括[", false }, { "五六50", true },
    };
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    for (const Case& c : cases) {
        const QString typed = S(c.typed);
        SCOPED_TRACE(typed.toStdString());
        const QStringList wanted = NamesHolding(typed);
        ASSERT_FALSE(wanted.isEmpty());

        QLineEdit* name = w.EditAfterLabel(S("商品全名"));
        ASSERT_TRUE(name);
        name->setText(typed);
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(Sorted(Column(w, "商品全名")), wanted) << w.LastWhere.toStdString();
        EXPECT_EQ(AmountPanel(w), AmountHolding(typed));
        name->clear();

        if (c.custom) {
            w.Memo1->setPlainText(S("商品全名 [包含] '") + typed + QLatin1Char('\''));
            w.SpeedButton6Click();
            EXPECT_EQ(Sorted(Column(w, "商品全名")), wanted) << w.LastWhere.toStdString();
            w.Memo1->setPlainText(S("商品全名 [不包含] '") + typed + QLatin1Char('\''));
            w.SpeedButton6Click();
            EXPECT_EQ(Column(w, "商品全名").size(), 10 - wanted.size()) << "the other goods sold";
        }
    }
    w.close();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

} // namespace
