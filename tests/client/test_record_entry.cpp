// Which record editor a report row opens, and in which mode.
#include "reports/actions/documentaccountactions.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(RecordEntry, KindByReportClassCellsAndCustomerClass)
{
    // A nullptr customerClass stands for a class not read yet and becomes a null QString; an empty
    // text is a class that was read and is empty.
    struct Case {
        const char* report;
        QStringList cells;
        const char* customerClass; // nullptr: not read yet
        const char* kind;
    };
    // The root of the class path picks the editor: with a retail and a supplier cell the supplier
    // editor is chosen, and with no cells and no class the customer report gets no editor.
    const QList<Case> cases {
        { "往来客商查询", { S("/批发客户/华东") }, nullptr, "批发客户录入" },
        { "往来客商查询", { S("/零售客户"), S("/供货商") }, nullptr, "供货商录入" },
        { "往来客商查询", {}, nullptr, "" },
        { "往来客商查询", {}, "/零售客户/散客", "零售客户录入" },
        { "消费群查询", {}, "/供货商", "供货商录入" },
        // The root decides, not a word further down the path.
        { "往来客商查询", { S("/零售客户/供货商员工") }, nullptr, "零售客户录入" },
        { "往来客商查询", {}, "/零售客户/供货商员工", "零售客户录入" },
        { "往来客商查询", {}, "/批发客户/零售客户转来", "批发客户录入" },
        { "事务查询", {}, "/供货商/批发客户兼", "供货商录入" },
        { "事务查询", {}, "", "零售客户录入" },
        { "职员工资查询", { S("/批发客户") }, nullptr, "工资录入" },
        { "短信收发记录查询", {}, nullptr, "短信收发记录录入" },
        { "消息记录查询", {}, nullptr, "消息录入" },
        { "客户备注记录查询", {}, nullptr, "客户备注录入" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordEntryKind(S(c.report), c.cells, c.customerClass ? S(c.customerClass) : QString()), S(c.kind)) << c.report;
}

// Each report below opens its record for change or for view by name alone, except that the wage
// report opened with the re-examination preset opens for change.
TEST(RecordEntry, ChangeOrViewByReportAndPreset)
{
    EXPECT_EQ(RecordEntryAction(S("回访客户查询"), QString()), S("修改"));
    EXPECT_EQ(RecordEntryAction(S("客户备注记录查询"), QString()), S("修改"));
    EXPECT_EQ(RecordEntryAction(S("消息记录查询"), QString()), S("查看"));
    EXPECT_EQ(RecordEntryAction(S("职员工资查询"), QString()), S("查看"));
    EXPECT_EQ(RecordEntryAction(S("职员工资查询"), S("查询今天需复查的客户")), S("修改"));
}

} // namespace
