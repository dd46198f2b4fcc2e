// The wage reports as shipped, in the report window: a year, a month and a
// department match whole, so month 1 is not months 10 to 12 and 总店 is not
// 总店二部.
#include "reportfixture.h"

#include <QLineEdit>

namespace {

// Converts UTF-8 literals such as captions and department names to QString.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class WageConditions : public ReportFixture {
protected:
    // Replaces every pay row with six known rows, so the totals of each case can be worked out by
    // hand.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        Exec(S("delete from pay"));
        // Months 1, 10, 11 and 12 of 2013 at 总店 (6000 gross, 300 deducted
        // in January, 9000 gross in each later month); one January row at
        // 总店二部 and one of 2012.
        int id = 0;
        // Each call takes the next id. The net pay is gross minus deducted: 6000 − 300 = 5700 for
        // January at 总店.
        auto pay = [&](const char* year, const char* month, const char* store, const char* name, double gross, double deducted) {
            Insert("pay", { { "id", ++id }, { "nf", S(year) }, { "yf", S(month) }, { "bm", S(store) }, { "employeename", S(name) },
                            { "yfmoney", gross }, { "ykmoney", deducted }, { "sfmoney", gross - deducted } });
        };
        pay("2013", "1", "总店", "张三", 6000, 300);
        for (const char* month : { "10", "11", "12" })
            pay("2013", month, "总店", "张三", 9000, 0);
        pay("2013", "1", "总店二部", "李四", 4000, 100);
        pay("2012", "1", "总店", "张三", 5000, 0);
        // After the six inserts id is 6, and the pay row of 标识 is set to it.
        Exec(S("update systemset set f_value='%1' where mkey='标识' and name='pay'").arg(id));
    }
    // The report run with the conditions typed (caption, text).
    void Run(TFquery& w, const QList<QPair<const char*, const char*>>& typed)
    {
        w.ReportName = S(m_report);
        w.show();
        for (const char* caption : { "年份", "月份", "部门" })
            if (QLineEdit* e = w.EditAfterLabel(S(caption)))
                e->clear();
        for (const auto& [caption, text] : typed) {
            QLineEdit* e = w.EditAfterLabel(S(caption));
            ASSERT_NE(e, nullptr) << caption;
            e->setText(S(text));
        }
        w.SpeedButton1Click();
    }
    // Returns the first status-bar panel whose trimmed text begins with the label, or an empty
    // string when none does.
    QString Panel(TFquery& w, const char* label)
    {
        for (const QString& p : Panels(w.StatusBar1))
            if (p.trimmed().startsWith(S(label)))
                return p.trimmed();
        return QString();
    }
    // The report that Run opens. Each case sets it before calling Run.
    const char* m_report = "职员工资查询";
};

} // namespace

TEST_F(WageConditions, YearMonthAndDepartmentMatchWhole)
{
    // For 2013 with month 1: 总店 gives 6000 and 总店二部 gives 4000, so the gross is 10000 and the net
    // is 5700 + 3900 = 9600. Months 10 to 12 are left out, and "01" matches month 1 just as "1"
    // does. Adding 部门 总店 leaves only 6000/5700. 部门工资查询 with month 1 and no year adds 2012 to 2013
    // at 总店: 6000 + 5000 = 11000 gross and 5700 + 5000 = 10700 net.
    const struct {
        const char* report;
        QList<QPair<const char*, const char*>> typed;
        QStringList months;
        const char* gross;
        const char* net;
    } cases[] = {
        { "职员工资查询", { { "年份", "2013" }, { "月份", "1" } }, { "1", "1" }, "应发合计：10000", "实发合计：9600" },
        { "职员工资查询", { { "年份", "2013" }, { "月份", "01" } }, { "1", "1" }, "应发合计：10000", "实发合计：9600" },
        { "职员工资查询", { { "年份", "2013" }, { "月份", "1" }, { "部门", "总店" } }, { "1" }, "应发合计：6000", "实发合计：5700" },
        { "职员工资查询", { { "年份", "2012" } }, { "1" }, "应发合计：5000", "实发合计：5000" },
        { "职员工资查询", { { "年份", "2013" }, { "月份", "12" } }, { "12" }, "应发合计：9000", "实发合计：9000" },
        { "部门工资查询", { { "年份", "2013" }, { "月份", "1" }, { "部门", "总店" } }, { "1" }, "应发合计：6000", "实发合计：5700" },
        { "部门工资查询", { { "月份", "1" }, { "部门", "总店" } }, { "1", "1" }, "应发合计：11000", "实发合计：10700" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + std::to_string(c.typed.size()) + " conditions, " + c.gross);
        Captured boxes;
        m_report = c.report;
        TFquery w;
        Run(w, c.typed);
        EXPECT_EQ(Column(w, "月份"), c.months);
        // Where a department was typed, every listed 部门 must equal it exactly, so no 总店二部 row may
        // appear for 总店.
        for (const auto& [caption, text] : c.typed) {
            if (S(caption) != S("部门"))
                continue;
            for (const QString& store : Column(w, "部门")) {
                EXPECT_EQ(store, S(text));
            }
        }
        EXPECT_EQ(Panel(w, "应发合计："), S(c.gross));
        EXPECT_EQ(Panel(w, "实发合计："), S(c.net));
        w.close();
    }
}
