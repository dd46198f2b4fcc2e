/*
 * Builds the lens-matrix print and writes it into the layout tables. PlanPrint reads only the
 * matrix and the window's input. From them it gathers the name-value items of the upper and lower
 * sections, one table column per staged field with its printed flag taken from the selection, the
 * footer with the company settings set after the first standard footer item, and the matrix rows
 * to stage. WritePrintPlan is the one step that touches the database: it writes each section with
 * Vanished::Keep and stages the lines.
 */
#include "jpprint.h"

namespace Jp {

namespace {

using PrintLayout::PrintItem;

// An item of "上部" or "下部": a name and its value, printed when appended.
PrintItem NameValue(const char* caption, const char* id, const QString& value)
{
    PrintItem item;
    item.cfname = QString::fromUtf8(caption);
    item.idstring = QString::fromLatin1(id);
    item.content = value;
    // Every item starts as a printed name-value item with ord 1 and width 50; the company items
    // below override idstring, ord and width.
    item.ptype = PrintLayout::kNameValue;
    item.ord = 1;
    item.width = 50;
    return item;
}

// The text a cell prints: a stock text prints nothing.
QString Printed(const QString& text) { return IsStockText(text) ? QString() : text; }

// Index 0 is the sphere label and the totals text at index 26 is not looked at, so a row whose
// cylinder cells are all empty is dropped even when it has a total. Stock texts are already
// blanked by Printed, so a row showing only stock is dropped too.
bool HasCylinderValue(const QStringList& line)
{
    for (int c = 1; c <= kLastCylinderCol; ++c)
        if (!line.value(c).isEmpty())
            return true;
    return false;
}

// Only entries count, not stock texts, so without a block a row that only shows stock is not
// staged.
bool RowHasEntry(const Matrix& m, int row)
{
    for (int c = 1; c <= kLastCylinderCol; ++c)
        if (IsEntry(m.at(row, c)))
            return true;
    return false;
}

} // namespace

QString PrintNameOf(const QString& mode)
{
    if (mode == kPurchase)
        return QStringLiteral("镜片进货订货打印");
    if (mode == kWholesale)
        return QStringLiteral("镜片批发订货打印");
    // Every other mode, including opening and stock count, prints on the general layout.
    return QStringLiteral("镜片批量选择打印");
}

PrintPlan PlanPrint(const Matrix& m, const PrintInput& in)
{
    PrintPlan plan;
    plan.pname = PrintNameOf(in.mode);
    // A key missing from fields gives an empty value, so its item still prints, blank.
    const auto field = [&](const char* key) { return in.fields.value(QString::fromLatin1(key)); };

    if (in.withHeader) {
        plan.upper << NameValue("日期", "rq", field("rq")) << NameValue("单据编号", "djbh", field("djbh"))
                   << NameValue("客商全名", "ksqm", field("ksqm")) << NameValue("电话", "lxdh", field("lxdh"))
                   << NameValue("经手人", "jsr", field("jsr")) << NameValue("分店仓库", "fdck", field("fdck"))
                   << NameValue("说明", "sm", field("sm"));
    }
    plan.upper << NameValue("品名", "pm", field("pm")) << NameValue("膜层情况", "mcqk", field("mcqk"))
               << NameValue("折射率", "zsl", field("zsl")) << NameValue("下加光", "xjg", field("xjg"))
               << NameValue("含水量", "hsl", field("hsl")) << NameValue("弧度", "hd", field("hd"))
               << NameValue("类别", "class", field("class"));

    // Only purchase and wholesale have an account and amount paid; the other modes have no such
    // items in the lower section.
    if (in.mode == kPurchase)
        plan.lower << NameValue("付款帐户", "fkzh", field("account")) << NameValue("实付金额", "sfje", field("paid"));
    else if (in.mode == kWholesale)
        plan.lower << NameValue("收款帐户", "skzh", field("account")) << NameValue("实收金额", "ssje", field("paid"));
    if (in.withHeader)
        plan.lower << NameValue("成交金额", "cjje", field("cjje")) << NameValue("合计数量", "hjsl", field("hjsl"))
                   << NameValue("合计金额", "hjje", field("hjje"));

    // The columns: AB<n> shows matrix column n - 1 under its header.
    const bool block = !in.singleCell;
    // n runs from 1 to 26, and column n takes its header from row 0, column n - 1. Example: a
    // block with left 2 and right 4 prints AB3 to AB5 (matrix columns 2 to 4), plus AB1, the
    // sphere labels, which is always printed.
    for (int n = 1; n < kPrintFields; ++n) {
        PrintItem column;
        column.efname = QStringLiteral("AB") + QString::number(n);
        column.idstring = column.efname;
        column.cfname = m.at(0, n - 1);
        column.ord = n;
        column.byField = true;
        const int col = n - 1;
        column.printed = !block || n == 1 || (col >= in.selection.left && col <= in.selection.right);
        plan.table << column;
    }

    const QList<PrintItem> standard = PrintLayout::StandardFooter(in.operatorName);
    // The first standard footer item comes before the company items and the rest come after them,
    // so the company lines sit between them.
    plan.footer << standard.first();
    struct Company {
        const char* caption;
        const char* setting;
        bool printed;
    };
    static const Company company[] = {
        { "公司全称", "单位全名", true }, { "公司地址", "单位地址", true }, { "公司电话", "单位电话", true },
        { "税务登记号", "税号", false },  { "开户银行", "开户银行", false }, { "帐号", "帐号", false },
        { "网址", "网址", false },        { "电子邮件", "电子邮件", false },
    };
    // The company items follow this fixed order, not the order of in.company. Only settings that
    // are present become items, and the first match is taken. The first three are printed; the
    // others are added but not printed.
    for (const Company& c : company) {
        const QString setting = QString::fromUtf8(c.setting);
        for (const auto& [name, value] : in.company) {
            if (name != setting)
                continue;
            PrintItem item = NameValue(c.caption, "", value);
            item.idstring = item.cfname;
            item.ord = 2;
            item.width = -1;
            item.appendPrinted = c.printed;
            plan.footer << item;
            break;
        }
    }
    plan.footer << standard.mid(1);

    // The staged rows: a block's rows, or every sphere row holding an
    // entry; rows without a cylinder value are left out.
    int top = 1, bottom = kLastSphereRow;
    if (block) {
        top = qBound(1, in.selection.top, kRowCount - 1);
        bottom = qBound(0, in.selection.bottom, kRowCount - 1);
    }
    for (int r = top; r <= bottom; ++r) {
        if (!block && !RowHasEntry(m, r))
            continue;
        QStringList line;
        line << m.at(r, 0);
        for (int c = 1; c < kColCount; ++c)
            line << Printed(m.at(r, c));
        if (HasCylinderValue(line))
            plan.lines << line;
    }
    return plan;
}

// The sections are written in this order, and the lines are staged before the footer. Keep leaves
// layout rows that are not in the plan untouched.
void WritePrintPlan(QSqlDatabase db, const PrintPlan& plan)
{
    using PrintLayout::Vanished;
    PrintLayout::UpdatePrintSection(db, plan.pname, PrintLayout::kUpper, plan.upper, Vanished::Keep);
    PrintLayout::UpdatePrintSection(db, plan.pname, PrintLayout::kLower, plan.lower, Vanished::Keep);
    PrintLayout::UpdatePrintSection(db, plan.pname, PrintLayout::kTable, plan.table, Vanished::Keep);
    PrintLayout::StagePrintLines(db, plan.lines, 50, PrintLayout::kPrintTemp, PrintLayout::LineLabels::Given, kPrintFields);
    PrintLayout::UpdatePrintSection(db, plan.pname, PrintLayout::kFooter, plan.footer, Vanished::Keep);
}

} // namespace Jp
