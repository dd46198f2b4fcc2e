/*
 * Builds the main window's navigation table, one NavEntry per menu item, bar button, group-bar
 * page, content or page button and popup item. Each entry names the control, where it sits, its
 * caption, the rights rule, the target it opens and the fields handed to that target. Small
 * builders fill the common shapes, and Sep, Short and Needs adjust a built entry by copy.
 * NavigationTable builds the list once on first use; FindNavEntry indexes it by control name,
 * ResolveNavEntry follows a forward one step to the item it runs, and NavEntryAvailable decides
 * whether the resolved item can be opened.
 */
#include "navigation.h"

#include "shell/Udialog.h"

#include <QHash>

namespace {

// Shared value of DocAction and EntryAction for the entries that open a window in add mode.
const QString kAdd = QStringLiteral("添加");

using R = NavRights;
using P = NavPlace;

// The table's names and captions are UTF-8 literals, converted explicitly rather than through an
// implicit char* conversion.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Keeps the given order. List, Browse and Report call it only once they have checked the right for
// null.
QStringList Rights(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(S(name));
    return list;
}

// A new document of a kind.
NavEntry Doc(const char* control, P place, const char* where, const char* caption, const char* right, const char* entryName,
             NavScope scope = NavScope::None)
{
    // Each document entry targets TFwcheck under the Shown rule with exactly one right; the entry
    // name and the add action go along as fields, and scope defaults to None.
    NavEntry e;
    e.control = S(control);
    e.place = place;
    e.where = S(where);
    e.caption = S(caption);
    e.rule = R::Shown;
    e.rights = Rights({ right });
    e.target = QStringLiteral("TFwcheck");
    e.fields = { { QStringLiteral("DocEntryName"), S(entryName) }, { QStringLiteral("DocAction"), kAdd } };
    e.scope = scope;
    return e;
}

// The list window of a kind of base record.
NavEntry List(const char* control, const char* where, const char* caption, const char* right, const char* kind)
{
    NavEntry e;
    e.control = S(control);
    e.where = S(where);
    e.caption = S(caption);
    // A null right leaves the rights empty with rule None, so everyone sees the entry; place keeps
    // NavEntry's default.
    e.rule = right ? R::Shown : R::None;
    if (right)
        e.rights = Rights({ right });
    e.target = QStringLiteral("TFbaseinfo");
    e.fields = { { QStringLiteral("ListKind"), S(kind) } };
    return e;
}

NavEntry Opening(const char* control, const char* caption, const char* right, const char* mode)
{
    NavEntry e;
    e.control = S(control);
    // All opening entries share one menu path, so only control, caption, right and mode vary.
    e.where = S("基本信息/期初建帐");
    e.caption = S(caption);
    e.rule = R::Shown;
    e.rights = Rights({ right });
    e.target = QStringLiteral("TFbegininfo");
    e.fields = { { QStringLiteral("OpeningMode"), S(mode) } };
    return e;
}

NavEntry Browse(const char* control, const char* where, const char* caption, const char* right, const char* mode,
                NavFirstStep first = NavFirstStep::None, NavScope scope = NavScope::None)
{
    NavEntry e;
    e.control = S(control);
    e.where = S(where);
    e.caption = S(caption);
    // Same null-right handling as List; first step and scope pass through and default to None.
    e.rule = right ? R::Shown : R::None;
    if (right)
        e.rights = Rights({ right });
    e.target = QStringLiteral("TFcheckinfo");
    e.fields = { { QStringLiteral("BrowseMode"), S(mode) } };
    e.first = first;
    e.scope = scope;
    return e;
}

NavEntry Report(const char* control, const char* where, const char* caption, const char* right, const char* report)
{
    NavEntry e;
    e.control = S(control);
    e.where = S(where);
    e.caption = S(caption);
    e.rule = right ? R::Shown : R::None;
    if (right)
        e.rights = Rights({ right });
    // The report name is the only field handed to TFquery.
    e.target = QStringLiteral("TFquery");
    e.fields = { { QStringLiteral("ReportName"), S(report) } };
    return e;
}

// A report whose rights are asked silently: any one held opens it.
NavEntry SilentReport(const char* control, const char* where, const char* caption, std::initializer_list<const char*> rights,
                      const char* report)
{
    // Built through Report with no right, so the rule and rights set next replace the single-right
    // form instead of adding to it.
    NavEntry e = Report(control, where, caption, nullptr, report);
    e.rule = R::SilentAny;
    e.rights = Rights(rights);
    return e;
}

// A window opened with no fields, or a command of the main window.
NavEntry Window(const char* control, P place, const char* where, const char* caption, R rule, std::initializer_list<const char*> rights,
                const char* target, WindowFields fields = {})
{
    NavEntry e;
    e.control = S(control);
    e.place = place;
    e.where = S(where);
    e.caption = S(caption);
    e.rule = rule;
    e.rights = Rights(rights);
    // For commands the target is a handler name; for other entries it is a window or a target of
    // the main window.
    e.target = S(target);
    e.fields = std::move(fields);
    return e;
}

// A command of the main window whose handler does its own checks.
NavEntry Command(const char* control, const char* where, const char* caption, std::initializer_list<const char*> rights)
{
    // The target is the control name plus "Click", e.g. "N197Click", and each such name must also
    // appear in KnownNavTargets. The rule is InHandler only when rights are given; with none, as
    // for "Nxtcj", it is None.
    return Window(control, P::Menu, where, caption, rights.size() ? R::InHandler : R::None, rights,
                  (std::string(control) + "Click").c_str());
}

// A control that runs a menu item.
NavEntry Forward(const char* control, P place, const char* where, const char* caption, const char* item)
{
    NavEntry e;
    e.control = S(control);
    e.place = place;
    e.where = S(where);
    e.caption = S(caption);
    // Only the forward is set, not target or rule; ResolveNavEntry later substitutes the named
    // item, so the rights and window come from it.
    e.forward = S(item);
    return e;
}

NavEntry Page(const char* control, const char* caption, const char* page)
{
    // The page name travels as the Page field. The empty target is overwritten with
    // kPageSwitchTarget once the group-bar entries are appended.
    return Window(control, P::GroupBar, "", caption, R::None, {}, "", { { QStringLiteral("Page"), S(page) } });
}

// A control that leads on to other windows besides its target.
NavEntry Needs(NavEntry e, std::initializer_list<const char*> windows)
{
    // Each name appended here is checked with HasWindowOpener by NavEntryAvailable, besides the
    // entry's own target.
    for (const char* window : windows)
        e.needs.append(S(window));
    return e;
}

NavEntry Sep(NavEntry e)
{
    // Taking the entry by value and returning it lets Sep and Short wrap any builder call in
    // place.
    e.separatorBefore = true;
    return e;
}

NavEntry Short(NavEntry e, const char* shortcut)
{
    e.shortcut = S(shortcut);
    return e;
}

QList<NavEntry> BuildTable()
{
    using F = NavFirstStep;
    using Sc = NavScope;
    // Entries are appended in this order. Each control name is the key FindNavEntry looks up, and
    // if two entries share a name the later one wins there.
    QList<NavEntry> t;

    // ---- menu 基本信息
    t << List("N8", "基本信息/往来客商", "零售客户信息   【Alt+D】", "零售客户录入权限", "零售客户录入")
      << List("N9", "基本信息/往来客商", "批发客户信息", "批发客户录入权限", "批发客户录入")
      << List("N14", "基本信息/往来客商", "供货商信息", "供货商录入权限", "供货商录入");
    // A category tree rather than a list: the target is TFcchoose with a TreeKind field.
    t << Window("N119", P::Menu, "基本信息/商品信息", "类别信息", R::None, {}, "TFcchoose",
                { { QStringLiteral("TreeKind"), S("商品类别") } })
      << Sep(List("N162", "基本信息/商品信息", "镜架信息", "商品录入权限", "镜架录入"))
      << List("N163", "基本信息/商品信息", "镜片信息", "商品录入权限", "镜片录入")
      << List("N164", "基本信息/商品信息", "隐形眼镜信息", "商品录入权限", "隐形眼镜录入")
      << List("N281", "基本信息/商品信息", "护理产品信息", "商品录入权限", "护理产品录入")
      << Sep(List("N277", "基本信息/商品信息", "太阳镜信息", "商品录入权限", "太阳镜录入"))
      << List("N282", "基本信息/商品信息", "老花镜信息", "商品录入权限", "老花镜录入")
      << List("N186", "基本信息/商品信息", "其它商品信息", "商品录入权限", "其它商品录入")
      << Sep(List("N188", "基本信息/商品信息", "设备信息", "商品录入权限", "设备录入"))
      << List("N180", "基本信息/商品信息", "服务项目信息", "商品录入权限", "服务项目录入")
      << List("N166", "基本信息/商品信息", "全部商品信息", "商品录入权限", "商品录入");
    // Branches and staff, accounts and ledger items are list windows like the customer and goods
    // entries above.
    t << Sep(List("N12", "基本信息", "分店仓库", "分店仓库录入权限", "分店仓库录入"))
      << List("N13", "基本信息", "职员信息", "职员录入权限", "员工录入")
      << Sep(List("N81", "基本信息", "银行帐户", "银行帐户录入权限", "银行帐户录入"))
      << List("N82", "基本信息", "费用类型", "费用类型录入权限", "费用类型录入")
      << List("N83", "基本信息", "其它收入", "其它收入录入权限", "其它收入录入")
      << List("N84", "基本信息", "固定资产", "固定资产录入权限", "固定资产录入")
      << List("N230", "基本信息", "待摊费用", "待摊费用录入权限", "待摊费用录入")
      << List("N15", "基本信息", "会计科目", "会计科目录入权限", "科目录入");
    // Each opening balance opens TFbegininfo, and the mode field selects which balance.
    t << Sep(Opening("N29", "期初库存商品", "期初库存商品录入权限", "期初库存商品录入"))
      << Opening("N30", "期初应收应付", "期初应收应付录入权限", "期初应收应付款录入")
      << Opening("N3", "期初现金银行", "期初现金银行录入权限", "现金银行期初录入")
      << Opening("N86", "期初固定资产", "期初固定资产录入权限", "固定资产期初录入")
      << Opening("N87", "期初待摊费用", "期初待摊费用录入权限", "待摊费用期初录入")
      << Opening("N32", "期初借进商品", "期初借进商品录入权限", "期初借进商品录入")
      << Opening("N33", "期初借出商品", "期初借出商品录入权限", "期初借出商品录入")
      << Opening("N121", "期初客户消费金额消费积分", "期初客户消费金额录入权限", "期初客户消费金额录入");

    // ---- menu 业务录入
    t << Window("N11", P::Menu, "业务录入", "业务录入", R::None, {}, "TFworkinfo", { { QStringLiteral("NavMode"), S("业务录入") } });
    // No right is given, so everyone sees the draft entries; the second carries the DocKind first
    // step, and the third is a report.
    t << Short(Browse("N36", "业务录入/业务草稿", "全部草稿查询", nullptr, "业务草稿"), "Ctrl+Z")
      << Browse("N131", "业务录入/业务草稿", "某类草稿查询", nullptr, "业务草稿", F::DocKind)
      << Report("N133", "业务录入/业务草稿", "草稿自定义查询", nullptr, "业务草稿查询");
    // N197 is a main-window command whose handler does its own checks; only its right is recorded
    // here.
    t << Doc("N104", P::Menu, "业务录入/进货订货系统", "进货订货", "进货订货权限", "进货订单录入")
      << Browse("N105", "业务录入/进货订货系统", "进货订货收货", "进货订货收货权限", "未处理进货订单")
      << Browse("N108", "业务录入/进货订货系统", "已执行进货订单", "进货订单查询统计权限", "已处理进货订单", F::DateRange)
      << Sep(Report("N107", "业务录入/进货订货系统", "进货订单统计", "进货订单查询统计权限", "进货订单统计"))
      << Report("N218", "业务录入/进货订货系统", "镜片进货订单统计", "进货订单查询统计权限", "镜片进货订单统计")
      << Sep(Command("N197", "业务录入/进货订货系统", "用负库存商品生成进货订单", { "进货订货权限" }));
    // Retail and wholesale variants share one right and differ by entry name and scope.
    t << Doc("N191", P::Menu, "业务录入/销售订货系统", "零售订货", "销售订货权限", "零售订单录入", Sc::Retail)
      << Doc("N109", P::Menu, "业务录入/销售订货系统", "批发订货", "销售订货权限", "销售订单录入", Sc::Wholesale)
      << Browse("N192", "业务录入/销售订货系统", "零售订单发货", "销售订货发货权限", "未处理零售订单", F::None, Sc::Retail)
      << Browse("N110", "业务录入/销售订货系统", "批发订单发货", "销售订货发货权限", "未处理销售订单", F::None, Sc::Wholesale)
      << Browse("N113", "业务录入/销售订货系统", "已执行销售订单", "销售订单查询统计权限", "已处理销售订单", F::DateRange)
      << Sep(Report("N112", "业务录入/销售订货系统", "销售订单统计", "销售订单查询统计权限", "销售订单统计"))
      << Report("N217", "业务录入/销售订货系统", "镜片销售订单统计", "销售订单查询统计权限", "镜片销售订单统计");
    {
        NavEntry all = Browse("N37", "业务录入/经营历程", "全部单据查询", "经营历程查询权限", "经营历程", F::DateRange);
        // Only this entry sets repaintFirst; its sibling N38 uses DocKindThenDateRange instead of
        // DateRange.
        all.repaintFirst = true;
        t << all
          << Browse("N38", "业务录入/经营历程", "某类单据查询", "经营历程查询权限", "经营历程", F::DocKindThenDateRange)
          << Report("N115", "业务录入/经营历程", "单据自定义查询", "经营历程查询权限", "经营历程查询");
    }
    // The export windows are shown only with their right; the import windows carry none.
    t << Sep(Window("N144", P::Menu, "业务录入/分店数据接口", "导出数据到分店", R::Shown, { "导出数据给分店" }, "TFdcalldata"))
      << Window("N145", P::Menu, "业务录入/分店数据接口", "导入分店的数据", R::None, {}, "TFgetfddata")
      << Window("N149", P::Menu, "业务录入/总部数据接口", "导出数据到总部", R::Shown, { "导出数据给总部" }, "TFfdtozb")
      << Window("N148", P::Menu, "业务录入/总部数据接口", "导入总部的数据", R::None, {}, "TFdralldata");

    // ---- menu 业务查询
    const char* in = "业务查询/进货分析";
    // in, out, st and the like only share one menu path among the entries of a submenu.
    t << Report("N73", in, "进货查询", "进货查询权限", "进货查询")
      << Report("N117", in, "进货流水帐", "进货流水帐查询权限", "进货流水帐查询")
      << Report("N175", in, "镜片进货查询", "进货查询权限", "镜片进货查询")
      << Report("N176", in, "隐形眼镜进货查询", "进货查询权限", "隐形眼镜进货查询");
    // Several sales reports share the goods-sales right, while customer, staff and warehouse
    // reports each have their own.
    const char* out = "业务查询/销售分析";
    t << Report("N199", out, "销售日报查询", "商品销售查询权限", "销售日报查询")
      << Report("N201", out, "销售月报查询", "商品销售查询权限", "销售月报查询")
      << Report("N178", out, "品牌销售查询", "商品销售查询权限", "品牌销售查询")
      << Report("N172", out, "镜片销售查询", "商品销售查询权限", "镜片销售查询")
      << Report("N173", out, "隐形眼镜销售查询", "商品销售查询权限", "隐形眼镜销售查询")
      << Report("N20", out, "商品销售查询", "商品销售查询权限", "商品销售查询")
      << Report("N54", out, "客户销售查询", "客户销售查询权限", "客户销售查询")
      << Report("N55", out, "职员销售查询", "职员销售查询权限", "职员销售查询")
      << Report("N56", out, "仓库销售查询", "仓库销售查询权限", "仓库销售查询")
      << Report("N271", out, "供货商销售查询", "商品销售查询权限", "供货商销售查询")
      << Sep(Report("N116", out, "销售流水帐    【Alt+Q】", "销售流水帐查询权限", "销售流水帐查询"))
      << Report("N57", out, "销售成本查询", "销售成本查询权限", "销售成本查询")
      << Report("N58", out, "商品销售分布查询", "商品销售分布查询权限", "商品销售分布查询")
      << Report("N268", out, "品牌销售分布查询", "商品销售分布查询权限", "品牌销售分布查询")
      << Report("N265", out, "单据帐户收款情况", "销售流水帐查询权限", "单据帐户收款情况查询")
      << Report("N266", out, "分店帐户收款情况", "销售流水帐查询权限", "分店帐户收款情况查询")
      << Report("N127", out, "商品平均可销天数查询", "商品平均可销天数查询权限", "平均可销天数查询");
    // The upper and lower stock alarms carry the Alt+E and Alt+R hints that NavigationKeys maps.
    const char* st = "业务查询/库存分析";
    t << Report("N72", st, "库存查询   【Alt+W】", "库存查询权限", "库存查询")
      << Report("N98", st, "库存盘点", "库存盘点权限", "库存盘点")
      << Report("N263", st, "品牌库存查询", "库存查询权限", "品牌库存查询")
      << Report("N274", st, "商品批号跟踪", "商品批号跟踪查询权限", "商品批号跟踪查询")
      << Report("N190", st, "镜架库存查询", "库存查询权限", "镜架库存查询")
      << Report("N160", st, "镜片库存查询", "库存查询权限", "镜片库存查询")
      << Report("N169", st, "隐形眼镜库存查询", "库存查询权限", "隐形眼镜库存查询")
      << Sep(Report("N96", st, "库存上限报警   【Alt+E】", "库存上限报警权限", "库存上限报警"))
      << Report("N97", st, "库存下限报警   【Alt+R】", "库存下限报警权限", "库存下限报警")
      << Report("N95", st, "库存上下限设置", "库存上下限设置权限", "全部仓库上下限设置")
      << Report("N215", st, "成本异常报警", "查看成本及毛利权限", "成本异常报警");
    const char* ar = "业务查询/往来分析";
    {
        // Either right opens this report silently. Memo1 is added afterwards through fields.set as
        // a preset condition text, because the builders take no extra fields.
        NavEntry both = SilentReport("N48", ar, "应收应付", { "应收查询权限", "应付查询权限" }, "应收应付查询");
        both.fields.set(QStringLiteral("Memo1"), S("(应收款 [不等于] 0 [或者] 应付款 [不等于] 0)"));
        t << both;
    }
    // The N273 to N204 commands also need TFquery, which NavEntryAvailable checks besides their
    // handler targets.
    t << SilentReport("N254", ar, "应收对帐", { "应收查询权限" }, "应收对帐")
      << SilentReport("N256", ar, "应付对帐", { "应付查询权限" }, "应付对帐")
      << Report("N202", ar, "应收单据查询", "应收查询权限", "应收单据查询")
      << Report("N219", ar, "应付单据查询", "应付查询权限", "应付单据查询")
      << Sep(Report("N174", ar, "配镜记录查询", "客户销售查询权限", "配镜记录查询"))
      << Report("N198", ar, "积分变化查询", "客户销售查询权限", "积分变化查询")
      << Report("N241", ar, "备注记录查询", "客户备注记录查询权限", "客户备注记录查询")
      << Report("N161", ar, "回访客户查询   【Alt+C】", nullptr, "回访客户查询")
      << Needs(Command("N273", ar, "事务记录查询", { "事务查询权限" }), { "TFquery" })
      << Needs(Command("N183", ar, "需复查的客户   【Alt+X】", { "往来客商查询权限" }), { "TFquery" })
      << Needs(Command("N184", ar, "过生日的客户   【Alt+Z】", { "往来客商查询权限" }), { "TFquery" })
      << Needs(Command("N157", ar, "需提醒的供货商", { "往来客商查询权限" }), { "TFquery" })
      << Needs(Command("N204", ar, "需提醒的批发客户", { "往来客商查询权限" }), { "TFquery" })
      << Sep(Report("N120", ar, "客商查询   【Alt+F】", "往来客商查询权限", "往来客商查询"))
      << Report("N124", ar, "消费群查询", "消费群查询权限", "消费群查询")
      << Report("N122", ar, "客户职业统计", "客户职业统计权限", "客户职业统计")
      << Report("N213", ar, "供货商收款统计", "进货流水帐查询权限", "供货商收款统计")
      << Report("N123", ar, "客户来店原因统计", "客户来店原因统计权限", "客户来店原因统计")
      << Report("N92", ar, "往来客商销售统计", "往来客商销售统计权限", "客户销售统计")
      << Report("N93", ar, "往来客商回款统计", "往来客商回款统计权限", "客户回款统计")
      << Report("N237", ar, "客户介绍人数统计", "客户销售查询权限", "客户介绍人数查询");
    const char* ot = "业务查询/其它查询";
    t << Report("N24", ot, "报损查询", "报损查询权限", "报损查询")
      << Report("N25", ot, "报溢查询", "报溢查询权限", "报溢查询")
      << Report("N26", ot, "赠送查询", "赠送查询权限", "赠送查询")
      << Report("N27", ot, "获赠查询", "获赠查询权限", "获赠查询")
      << Report("N22", ot, "同价调拨查询", "同价调拨查询权限", "同价调拨查询")
      << Report("N23", ot, "变价调拨查询", "变价调拨查询权限", "变价调拨查询");
    {
        // Unlike SilentReport, this keeps the Shown rule while listing both transfer rights.
        NavEntry flow = Report("N249", ot, "调拨流水帐查询", nullptr, "调拨流水帐查询");
        flow.rule = R::Shown;
        flow.rights = Rights({ "同价调拨查询权限", "变价调拨查询权限" });
        t << flow;
    }
    t << Report("N46", ot, "商品调价查询", "商品调价查询权限", "商品调价查询")
      << Report("N59", ot, "拆装/生产查询", "拆装/生产查询权限", "拆装/生产查询")
      << Report("N158", ot, "加工检测记录查询", "加工检测记录查询权限", "加工检测记录查询");
    // Staff-performance reports; the optometrist to inspector entries share the staff sales right.
    const char* em = "业务查询/职员业绩分析";
    t << Report("N60", em, "职员销售统计", "职员销售统计权限", "职员销售统计")
      << Report("N91", em, "职员回款统计", "职员回款统计权限", "职员回款统计")
      << Report("N170", em, "职员提成查询", "职员销售统计权限", "职员提成查询")
      << Report("N61", em, "职员应收应付款统计", "职员应收应付款统计权限", "职员应收应付款统计")
      << Sep(Report("N244", em, "验光师销售查询", "职员销售查询权限", "验光师销售查询"))
      << Report("N250", em, "配镜师销售查询", "职员销售查询权限", "配镜师销售查询")
      << Report("N251", em, "加工师销售查询", "职员销售查询权限", "加工师销售查询")
      << Report("N252", em, "检验员销售查询", "职员销售查询权限", "检验员销售查询")
      << Report("N185", em, "职员验光次数查询", "职员验光次数查询权限", "职员验光次数查询")
      << Report("N196", em, "职员制镜数量查询", "职员制镜数量查询权限", "职员制镜数量查询");
    const char* bl = "业务查询/借进借出查询";
    t << Report("N49", bl, "借进商品查询", "借进商品查询权限", "借进商品查询")
      << Report("N50", bl, "借出商品查询", "借出商品查询权限", "借出商品查询")
      << Sep(Report("N40", bl, "借进查询", "借进查询权限", "借进查询"))
      << Report("N41", bl, "借进还出查询", "借进还出查询权限", "借进还出查询")
      << Report("N42", bl, "借进转进货查询", "借进转进货查询权限", "借进转进货查询")
      << Sep(Report("N43", bl, "借出查询", "借出查询权限", "借出查询"))
      << Report("N44", bl, "借出还回查询", "借出还回查询权限", "借出还回查询")
      << Report("N45", bl, "借转销售查询", "借转销售查询权限", "借转销售查询");
    // Finance reports, each with its own right.
    const char* fi = "业务查询/财务分析";
    t << Report("N47", fi, "现金银行", "现金银行查询权限", "现金银行查询")
      << Report("N51", fi, "费用支出", "费用支出查询权限", "费用支出查询")
      << Report("N52", fi, "其它收入情况", "其它收入查询权限", "其它收入查询")
      << Report("N53", fi, "固定资产情况", "固定资产查询权限", "固定资产查询")
      << Report("N94", fi, "现金银行回款统计", "现金银行回款统计权限", "现金银行回款统计");
    const char* co = "业务查询/综合分析";
    t << Report("N75", co, "商品库存分布表", "商品库存分布表查询权限", "商品库存分布查询")
      << Report("N269", co, "品牌库存分布表", "商品库存分布表查询权限", "品牌库存分布查询")
      << Report("N74", co, "商品进销存变动表", "商品进销存变动表查询权限", "进销存变动表")
      << Report("N267", co, "品牌进销存变动表", "商品进销存变动表查询权限", "品牌进销存变动表")
      << Sep(Report("N77", co, "经营情况表（损益表）", "经营情况表（损益表）查询权限", "经营情况查询"))
      << Report("N78", co, "资产负债表（平衡表）", "资产负债表（平衡表）查询权限", "资产负债表(平衡表)查询")
      << Report("N79", co, "资产负债表（树形表）", "资产负债表（树形表）查询权限", "资产负债表(树形表)查询");

    // ---- menu 辅助功能
    t << List("N272", "辅助功能", "事务模板", nullptr, "事务模板录入")
      << Browse("N100", "辅助功能", "业务模板", "业务模板管理权限", "业务模板")
      << Report("N99", "辅助功能", "物价管理", "物价管理权限", "商品价格查询")
      << Sep(Window("N138", P::Menu, "辅助功能", "标准流程", R::None, {}, "TFflow"))
      << Window("N245", P::Menu, "辅助功能", "简易流程", R::None, {}, "TFeasyflow");
    // The wage-entry command also needs TFbaseinfo; the two wage reports share its right.
    t << Needs(Command("N141", "辅助功能/工资管理", "工资录入", { "工资管理权限" }), { "TFbaseinfo" })
      << Report("N142", "辅助功能/工资管理", "职员工资查询", "工资管理权限", "职员工资查询")
      << Report("N143", "辅助功能/工资管理", "部门工资查询", "工资管理权限", "部门工资查询");
    // Staff sign-in opens TFdialog with a DialogMode field under shortcut F5. NavEntryAvailable
    // also requires DialogModeAvailable for that mode.
    t << Short(Window("N155", P::Menu, "辅助功能/考勤管理", "职员签到", R::None, {}, "TFdialog",
                      { { QStringLiteral("DialogMode"), S("职员签到") } }),
               "F5")
      << Report("N156", "辅助功能/考勤管理", "迟到早退", "迟到早退查询权限", "迟到早退查询")
      << Command("N236", "辅助功能/考勤管理", "删除考勤记录", { "迟到早退查询权限" });
    // Processing, delivery and pickup queries, each with its own right.
    t << Report("N227", "辅助功能/加工配送", "加工查询", "加工查询权限", "加工查询")
      << Report("N228", "辅助功能/加工配送", "配送查询", "配送查询权限", "配送查询")
      << Report("N229", "辅助功能/加工配送", "取镜查询", "取镜查询权限", "取镜查询");
    // The SMS template list and commands share one right; sending carries the F6 shortcut.
    t << List("N222", "辅助功能/短信管理", "短信模板", "短信管理权限", "短信录入")
      << Sep(Command("N208", "辅助功能/短信管理", "用户注册", { "短信管理权限" }))
      << Command("N209", "辅助功能/短信管理", "密码修改", { "短信管理权限" })
      << Command("N210", "辅助功能/短信管理", "余额查询", { "短信管理权限" })
      << Sep(Short(Command("N211", "辅助功能/短信管理", "发送短信", { "短信管理权限" }), "F6"))
      << Command("N223", "辅助功能/短信管理", "接收短信", { "短信管理权限" })
      << Report("N224", "辅助功能/短信管理", "短信收发记录查询", "短信管理权限", "短信收发记录查询");
    // Opens TFwbaseinfo in add mode for messages through the EntryKind and EntryAction fields.
    t << Window("N239", P::Menu, "辅助功能/消息管理", "发布消息", R::Shown, { "消息发布权限" }, "TFwbaseinfo",
                { { QStringLiteral("EntryKind"), S("消息录入") }, { QStringLiteral("EntryAction"), kAdd } })
      << Report("N240", "辅助功能/消息管理", "消息记录", "消息查询权限", "消息记录查询");
    // Top-up and spending take F7 and F8; the record report opens with either card right.
    t << List("N260", "辅助功能/储值卡管理", "储值卡信息", "储值卡充值权限", "储值卡录入")
      << Sep(Short(Command("N261", "辅助功能/储值卡管理", "储值卡充值", { "储值卡充值权限" }), "F7"))
      << Short(Command("N262", "辅助功能/储值卡管理", "储值卡消费", { "储值卡消费权限" }), "F8")
      << SilentReport("N275", "辅助功能/储值卡管理", "储值卡充值消费记录查询", { "储值卡充值权限", "储值卡消费权限" },
                      "储值卡充值消费记录查询");

    // ---- menu 系统维护
    const char* sm = "系统维护";
    // Nnjc passes no rights, so its command rule is None.
    t << Window("N34", P::Menu, sm, "月结存", R::Shown, { "月结存权限" }, "TFyjc")
      << Command("N234", sm, "反月结", { "月结存权限" })
      << Command("Nnjc", sm, "年结存", {})
      << Sep(Window("N89", P::Menu, sm, "系统配置", R::Shown, { "系统配置权限" }, "TFsystemconfig"))
      << Window("N130", P::Menu, sm, "用户管理", R::Shown, { "用户管理权限" }, "TFuserinfo");
    {
        // Present in the table, but with visible set to false.
        NavEntry hidden = Window("N6", P::Menu, sm, "系统设置", R::None, {}, "TFsystemset");
        hidden.visible = false;
        t << hidden;
    }
    // Commands built with no rights, such as restore and rebuild, get the None rule.
    t << Sep(Short(Command("N134", sm, "数据备份", { "数据备份权限" }), "F4"))
      << Command("N135", sm, "数据恢复", {})
      << Command("N232", sm, "备份配置文件", { "数据备份权限" })
      << Command("N233", sm, "恢复配置文件", {})
      << Sep(Command("Nxtcj", sm, "系统重建", {}))
      << Command("Ndrdbb", sm, "导入低版本数据", {})
      << Command("N171", sm, "客户清理", { "客户清理权限" })
      << Command("N243", sm, "误差处理", {})
      << Sep(Command("N153", sm, "重新登录", {}))
      << Short(Command("N212", sm, "更换帐套", {}), "F3")
      << Command("N216", sm, "修改密码", {})
      << Sep(Window("N136", P::Menu, sm, "退出系统", R::None, {}, "TFmain.Close"));

    // ---- menu 帮助
    t << Short(Window("N150", P::Menu, "帮助", "帮助      ", R::None, {}, "TFmain.Help"), "F1")
      << Short(Window("N151", P::Menu, "帮助", "关于...", R::None, {}, "TFabout"), "F2");

    // ---- first button bar
    t << Forward("SpeedButton1", P::FirstBar, "", "业务录入", "N11")
      << Forward("SpeedButton2", P::FirstBar, "", "业务草稿", "N36")
      << Forward("SpeedButton9", P::FirstBar, "", "经营历程", "N37")
      << Sep(Forward("SpeedButton3", P::FirstBar, "", "镜片库存", "N160"))
      << Forward("SpeedButton4", P::FirstBar, "", "镜片销售", "N172")
      << Forward("SpeedButton5", P::FirstBar, "", "镜片进货", "N175")
      << Forward("SpeedButton6", P::FirstBar, "", "应收应付", "N48")
      << Sep(Window("SpeedButton7", P::FirstBar, "", "期初建帐", R::None, {}, "TFworkinfo",
                    { { QStringLiteral("NavMode"), S("期初建帐") } }))
      << Forward("SpeedButton8", P::FirstBar, "", "退出系统", "N136");

    // ---- second button bar
    {
        // Report takes no place parameter, so the second-bar placement is set afterwards.
        NavEntry price = Report("SpeedButton10", "", "物价管理", "物价管理权限", "商品价格查询");
        price.place = P::SecondBar;
        t << price;
    }
    t << Sep(Forward("SpeedButton11", P::SecondBar, "", "事务提醒", "N273"))
      << Sep(Forward("SpeedButton13", P::SecondBar, "", "配镜记录", "N174"))
      << Sep(Forward("SpeedButton15", P::SecondBar, "", "客商查询", "N120"))
      << Sep(Needs(Window("SpeedButton14", P::SecondBar, "", "刷卡【Alt+S】", R::InHandler, { "零售客户录入权限" }, "SpeedButton14Click"), { "TFwbaseinfo" }))
      << Forward("SpeedButton16", P::SecondBar, "", "联系我们", "N151");

    // ---- group bar
    t << Page("Panel5", "进货管理", "jhgl") << Page("Panel6", "销售管理", "xsgl") << Page("Panel7", "库存管理", "kcgl")
      << Page("Panel8", "财务管理", "cwgl") << Page("Panel9", "系统维护", "xtwh");
    // Retargets exactly the last five entries, the Page entries just appended; adding or removing
    // a page means changing this count. Example: with 200 entries before the pages, indexes 200 to
    // 204 get kPageSwitchTarget.
    for (qsizetype i = t.size() - 5; i < t.size(); ++i)
        t[i].target = kPageSwitchTarget;

    // ---- content panel
    t << Forward("OutlookBtn1", P::ContentBar, "", "零售客户", "N8")
      << Forward("OutlookBtn2", P::ContentBar, "", "批发客户", "N9")
      << Forward("OutlookBtn3", P::ContentBar, "", "供货商", "N14")
      << Forward("OutlookBtn4", P::ContentBar, "", "职员信息", "N13")
      << Window("OutlookBtn5", P::ContentBar, "", "商品信息", R::None, {}, "PopupMenu1")
      << Forward("OutlookBtn6", P::ContentBar, "", "会计科目", "N15");

    // ---- page 进货管理
    t << Doc("OutlookBtn7", P::Page, "jhgl", "进货单", "进货单录入权限", "进货单录入")
      << Forward("OutlookBtn9", P::Page, "jhgl", "仓库", "N72")
      << Doc("OutlookBtn12", P::Page, "jhgl", "付款单", "付款单录入权限", "付款单录入")
      << Doc("OutlookBtn13", P::Page, "jhgl", "进货退货单", "进货退货单录入权限", "进货退货单录入")
      << Forward("TransparentButton1", P::Strip, "jhgl", "进货查询", "N73")
      << Forward("TransparentButton3", P::Strip, "jhgl", "镜片进货查询", "N175")
      << Forward("TransparentButton5", P::Strip, "jhgl", "进货流水帐", "N117")
      << Forward("TransparentButton2", P::Strip, "jhgl", "应付对帐", "N256")
      << Forward("TransparentButton6", P::Strip, "jhgl", "应付单据查询", "N219")
      << Forward("TransparentButton4", P::Strip, "jhgl", "付款统计", "N213");

    // ---- page 销售管理
    t << Doc("OutlookBtn14", P::Page, "xsgl", "零售单", "销售单录入权限", "零售单录入", Sc::Retail)
      << Doc("OutlookBtn62", P::Page, "xsgl", "批发单", "销售单录入权限", "批发单录入", Sc::Wholesale)
      << Forward("OutlookBtn16", P::Page, "xsgl", "仓库", "N72")
      << Doc("OutlookBtn19", P::Page, "xsgl", "收款单", "收款单录入权限", "收款单录入")
      << Doc("OutlookBtn20", P::Page, "xsgl", "销售退货单", "销售退货单录入权限", "销售退货单录入")
      << Forward("TransparentButton7", P::Strip, "xsgl", "商品销售排行", "N20")
      << Forward("TransparentButton8", P::Strip, "xsgl", "销售成本查询", "N57")
      << Forward("TransparentButton9", P::Strip, "xsgl", "销售流水帐", "N116")
      << Forward("TransparentButton10", P::Strip, "xsgl", "应收对帐", "N254")
      << Forward("TransparentButton11", P::Strip, "xsgl", "应收单据查询", "N202")
      << Forward("TransparentButton12", P::Strip, "xsgl", "客户回款统计", "N93");

    // ---- page 库存管理
    t << Doc("OutlookBtn21", P::Page, "kcgl", "同价调拨单", "同价调拨单录入权限", "同价调拨单录入")
      << Doc("OutlookBtn22", P::Page, "kcgl", "变价调拨单", "变价调拨单录入权限", "变价调拨单录入")
      << Doc("OutlookBtn23", P::Page, "kcgl", "商品调价单", "商品调价单录入权限", "商品调价单录入")
      << Doc("OutlookBtn24", P::Page, "kcgl", "拆装/生产单", "拆装/生产单录入权限", "拆装/生产单录入")
      << Doc("OutlookBtn25", P::Page, "kcgl", "报损单", "报损单录入权限", "报损单录入")
      << Doc("OutlookBtn26", P::Page, "kcgl", "报溢单", "报溢单录入权限", "报溢单录入")
      << Forward("TransparentButton13", P::Strip, "kcgl", "库存查询", "N72")
      << Forward("TransparentButton14", P::Strip, "kcgl", "库存盘点", "N98")
      << Forward("TransparentButton15", P::Strip, "kcgl", "库存上下限设置", "N95")
      << Forward("TransparentButton16", P::Strip, "kcgl", "库存下限报警", "N97")
      << Forward("TransparentButton17", P::Strip, "kcgl", "库存分布表", "N75")
      << Forward("TransparentButton18", P::Strip, "kcgl", "进销存变动表", "N74");

    // ---- page 财务管理
    t << Doc("OutlookBtn27", P::Page, "cwgl", "现金费用单", "现金费用单录入权限", "现金费用单录入")
      << Doc("OutlookBtn28", P::Page, "cwgl", "一般费用单", "一般费用单录入权限", "一般费用单录入")
      << Doc("OutlookBtn29", P::Page, "cwgl", "收款单", "收款单录入权限", "收款单录入")
      << Doc("OutlookBtn30", P::Page, "cwgl", "付款单", "付款单录入权限", "付款单录入")
      << Doc("OutlookBtn31", P::Page, "cwgl", "其它收入单", "其它收入单录入权限", "其它收入单录入")
      << Doc("OutlookBtn32", P::Page, "cwgl", "提现/存现/转帐单", "提现/存现/转帐单录入权限", "提现/存现/转帐单录入")
      << Forward("TransparentButton19", P::Strip, "cwgl", "现金银行", "N47")
      << Forward("TransparentButton21", P::Strip, "cwgl", "费用支出", "N51")
      << Forward("TransparentButton23", P::Strip, "cwgl", "其它收入", "N52")
      << Forward("TransparentButton20", P::Strip, "cwgl", "回款统计", "N94")
      << Forward("TransparentButton22", P::Strip, "cwgl", "经营情况", "N77")
      << Forward("TransparentButton24", P::Strip, "cwgl", "资产负债", "N79");

    // ---- page 系统维护
    t << Forward("OutlookBtn37", P::Page, "xtwh", "用户管理", "N130")
      << Forward("OutlookBtn38", P::Page, "xtwh", "系统配置", "N89")
      << Forward("OutlookBtn35", P::Page, "xtwh", "备份数据文件", "N134")
      << Forward("OutlookBtn36", P::Page, "xtwh", "恢复数据文件", "N135")
      << Forward("OutlookBtn33", P::Page, "xtwh", "备份配置文件", "N232")
      << Forward("OutlookBtn34", P::Page, "xtwh", "恢复配置文件", "N233");

    // ---- popup menu of goods kinds
    t << Forward("N152", P::Popup, "", "类别信息", "N119")
      << Sep(Forward("N159", P::Popup, "", "镜架信息", "N162"))
      << Forward("N165", P::Popup, "", "镜片信息", "N163")
      << Forward("N167", P::Popup, "", "隐形眼镜信息", "N164")
      << Forward("N284", P::Popup, "", "护理产品信息", "N281")
      << Sep(Forward("N286", P::Popup, "", "太阳镜信息", "N277"))
      << Forward("N287", P::Popup, "", "老花镜信息", "N282")
      << Forward("N187", P::Popup, "", "其它商品信息", "N186")
      << Sep(Forward("N189", P::Popup, "", "设备信息", "N188"))
      << Forward("N179", P::Popup, "", "服务项目信息", "N180")
      << Forward("N168", P::Popup, "", "全部商品信息", "N166");
    // Returned by value; NavigationTable keeps the one lasting copy in a static.
    return t;
}

} // namespace

// Pairs each top path segment used in where with its menu caption, which carries the & accelerator
// letter.
const QList<MenuGroup>& MainMenuGroups()
{
    static const QList<MenuGroup> groups {
        { S("基本信息"), S("基本信息(&B) ") }, { S("业务录入"), S("业务录入(&W) ") }, { S("业务查询"), S("业务查询(&R) ") },
        { S("辅助功能"), S("辅助功能(&O) ") }, { S("系统维护"), S("系统维护(&M) ") }, { S("帮助"), S("帮助(&H) ") },
    };
    return groups;
}

const QList<NavEntry>& NavigationTable()
{
    // Built on the first call; C++ initialises a function-local static once even with concurrent
    // callers, and the reference stays valid until exit.
    static const QList<NavEntry> table = BuildTable();
    return table;
}

const NavEntry* FindNavEntry(const QString& control)
{
    // Maps control name to position and is built once from the table; QHash::insert replaces, so a
    // repeated name keeps the later position.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> map;
        const QList<NavEntry>& table = NavigationTable();
        for (qsizetype i = 0; i < table.size(); ++i)
            map.insert(table[i].control, i);
        return map;
    }();
    const auto it = index.constFind(control);
    // The pointer points into the static table and stays valid for the program's life; an unknown
    // name gives null.
    return it == index.cend() ? nullptr : &NavigationTable()[*it];
}

const QList<NavKey>& NavigationKeys()
{
    // Maps a letter to the control it runs. Several match the 【Alt+…】 hint in captions, e.g. W
    // runs N72 and F runs N120, while A and V name page buttons.
    static const QList<NavKey> keys {
        { QLatin1Char('A'), QStringLiteral("OutlookBtn14") }, { QLatin1Char('S'), QStringLiteral("SpeedButton14") },
        { QLatin1Char('D'), QStringLiteral("OutlookBtn1") },  { QLatin1Char('F'), QStringLiteral("N120") },
        { QLatin1Char('Z'), QStringLiteral("N184") },         { QLatin1Char('X'), QStringLiteral("N183") },
        { QLatin1Char('C'), QStringLiteral("N161") },         { QLatin1Char('V'), QStringLiteral("OutlookBtn7") },
        { QLatin1Char('Q'), QStringLiteral("N116") },         { QLatin1Char('W'), QStringLiteral("N72") },
        { QLatin1Char('E'), QStringLiteral("N96") },          { QLatin1Char('R'), QStringLiteral("N97") },
    };
    return keys;
}

const QStringList& KnownNavTargets()
{
    static const QStringList targets = [] {
        // Window class names come first, then the main window's own targets, then handler names
        // built like Command's targets, control plus "Click". Every Command built in BuildTable
        // has its handler here, along with SpeedButton14.
        QStringList list {
            // windows
            QStringLiteral("TFwcheck"), QStringLiteral("TFbaseinfo"), QStringLiteral("TFwbaseinfo"), QStringLiteral("TFbegininfo"),
            QStringLiteral("TFcheckinfo"), QStringLiteral("TFworkinfo"), QStringLiteral("TFquery"), QStringLiteral("TFcchoose"),
            QStringLiteral("TFflow"), QStringLiteral("TFeasyflow"), QStringLiteral("TFdialog"), QStringLiteral("TFyjc"),
            QStringLiteral("TFsystemconfig"), QStringLiteral("TFuserinfo"), QStringLiteral("TFsystemset"), QStringLiteral("TFabout"),
            QStringLiteral("TFdcalldata"), QStringLiteral("TFgetfddata"), QStringLiteral("TFfdtozb"), QStringLiteral("TFdralldata"),
            // the main window's own
            kPageSwitchTarget, kPopupTarget, kCloseTarget, kHelpTarget,
        };
        // commands of the main window, by handler
        for (const char* handler : { "N197", "N273", "N183", "N184", "N157", "N204", "N141", "N236", "N208", "N209", "N210", "N211",
                                     "N223", "N261", "N262", "N234", "Nnjc", "N134", "N135", "N232", "N233", "Nxtcj", "Ndrdbb",
                                     "N171", "N243", "N153", "N212", "N216", "SpeedButton14" })
            list.append(QString::fromLatin1(handler) + QStringLiteral("Click"));
        return list;
    }();
    return targets;
}

const NavEntry& ResolveNavEntry(const NavEntry& entry)
{
    // Only one step is followed; an entry with no forward stands for itself.
    if (entry.forward.isEmpty())
        return entry;
    const NavEntry* item = FindNavEntry(entry.forward);
    // An unknown forward returns the entry itself, whose forward is still set, so
    // NavEntryAvailable reports it unavailable; a forward to another forward ends the same way.
    return item ? *item : entry;
}

bool NavEntryAvailable(const NavEntry& entry)
{
    const NavEntry& item = ResolveNavEntry(entry);
    if (!item.forward.isEmpty())
        return false; // a forward to nowhere
    // The main window's own targets need no opener.
    if (item.target == kPageSwitchTarget || item.target == kPopupTarget || item.target == kCloseTarget || item.target == kHelpTarget)
        return true;
    if (!HasWindowOpener(item.target))
        return false;
    // Every extra window listed through Needs must have an opener as well.
    for (const QString& window : item.needs)
        if (!HasWindowOpener(window))
            return false;
    // A dialog entry is available only when its DialogMode field names a mode that
    // DialogModeAvailable accepts.
    if (item.target == QLatin1String("TFdialog") && !DialogModeAvailable(item.fields.value(QStringLiteral("DialogMode"))))
        return false;
    // The first steps that pick a document kind also require an opener for TFworkinfo.
    if ((item.first == NavFirstStep::DocKind || item.first == NavFirstStep::DocKindThenDateRange) && !HasWindowOpener(QStringLiteral("TFworkinfo")))
        return false;
    return true;
}
