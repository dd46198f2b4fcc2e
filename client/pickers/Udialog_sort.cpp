// The sort and ranking modes of the input dialog: which key a list is
// sorted or ranked by and in which direction. All of them are rows of one
// table; the value a button returns is not always its caption.
#include "shell/Udialog.h"
#include "radiomodes.h"

namespace {

// The names are converted from UTF-8 into a list. Every name in one call shares a single table
// row.
QStringList Modes(std::initializer_list<const char*> texts)
{
    QStringList modes;
    for (const char* t : texts)
        modes.append(QString::fromUtf8(t));
    return modes;
}

// Direction groups.
const char* const kRankPrompt = "请选择排行方式";
// Each direction group uses one of these two prompts; the key groups use the prompts declared in
// SortModes.
const char* const kSortPrompt = "请选择排序方式";

// The two buttons have no third member set. Exactly one is preset: downPreset picks the second,
// otherwise the first.
RadioGroup RankDirection(const char* up, const char* down, bool downPreset)
{
    return { kRankPrompt, { { up, "从小到大排行", nullptr, 0, !downPreset }, { down, "从大到小排行", nullptr, 0, downPreset } } };
}

// Shown as 排序, returned as 排行.
RadioGroup SortShownRankReturned(const char* up, const char* down, bool downPreset)
{
    // The third member is what the choice answers, so the captions say 排序 while the answers say
    // 排行.
    return { kSortPrompt,
             { { up, "从小到大排序", "从小到大排行", 0, !downPreset }, { down, "从大到小排序", "从大到小排行", 0, downPreset } } };
}

// Same as RankDirection with 排序 captions and no separate answers.
RadioGroup SortDirection(const char* up, const char* down, bool downPreset)
{
    return { kSortPrompt, { { up, "从小到大排序", nullptr, 0, !downPreset }, { down, "从大到小排序", nullptr, 0, downPreset } } };
}

// The names r5 and r6 are fixed here. Every key group paired with it leaves those two names free.
RadioGroup OrderDirection(bool downPreset)
{
    return { kSortPrompt, { { "r5", "升序排列", nullptr, 0, !downPreset }, { "r6", "降序排列", nullptr, 0, downPreset } } };
}

// The keys are r1 to r3, and the amount key r2 is preset. Callers name the direction r4/r5 and add
// further keys from r6 on, so no two buttons share a name.
QList<RadioChoice> SalesKeys()
{
    return { { "r1", "按销售数量排行", "xssl" }, { "r2", "按销售金额排行", "xsje", 0, true }, { "r3", "按销售毛利排行", "ml" } };
}

QList<RadioChoice> StockKeys(bool withSupplier)
{
    // The name key r2 is preset. Each value lists the ordering columns in turn: for r1, number
    // then name.
    QList<RadioChoice> keys { { "r1", "按商品编号排序", "goods.number,goods.name" },
                              { "r2", "按商品全名排序", "goods.name", 0, true } };
    // r4 and r5 are skipped because the stock modes name their direction buttons r4 and r5.
    if (withSupplier) {
        keys.append({ "r3", "按商品类别排序", "goods.class,goods.number,goods.name" });
        keys.append({ "r6", "按商品供货商排序", "goods.ghs,goods.number,goods.name" });
    }
    return keys;
}

// Each entry lists, in this order: mode names, an optional title, a key group, a width, a
// direction group, a height rule, a check box caption and an OK caption. Later members may be left
// out.
QList<RadioMode> SortModes()
{
    const char* const keyPrompt = "请选择按什么进行排序";
    const char* const rankPrompt = "请选择按什么进行排行";
    QList<RadioMode> t;

    // Only the third key is 200 wide and preset, and it orders by two columns, ifwc then rq. The
    // group is 220 wide, and the up direction is preset.
    t.append({ Modes({ "事务排序" }), nullptr,
               { keyPrompt, { { "r1", "按日期排序", "rq" }, { "r2", "按经手人排序", "jsr" }, { "r3", "按是否已处理+日期排序", "ifwc,rq", 200, true } } },
               220, RankDirection("r5", "r6", false), RadioGroupHeight::LastTop25, nullptr, "确定(&O)" });

    // These eight rank modes share one row: the sales keys with the amount key preset, and the
    // down direction preset.
    t.append({ Modes({ "客户销售排行", "职员销售排行", "仓库销售排行", "验光师销售排行", "配镜师销售排行", "加工师销售排行", "检验员销售排行",
                       "供货商销售排行" }),
               nullptr, { rankPrompt, SalesKeys() }, 170, RankDirection("r4", "r5", true) });

    // The number and name keys are named r6 and r7 because r4 and r5 are taken by the direction.
    QList<RadioChoice> goodsKeys = SalesKeys();
    goodsKeys.append({ "r6", "按商品编号排序", "number" });
    goodsKeys.append({ "r7", "按商品全名排序", "name" });
    t.append({ Modes({ "商品销售排行" }), nullptr, { rankPrompt, goodsKeys }, 170, RankDirection("r4", "r5", true) });

    QList<RadioChoice> brandKeys = SalesKeys();
    brandKeys.append({ "r6", "按商品品牌排序", "pm" });
    t.append({ Modes({ "品牌销售排行" }), nullptr, { rankPrompt, brandKeys }, 170, RankDirection("r4", "r5", true) });

    t.append({ Modes({ "客户备注排序" }), nullptr,
               { keyPrompt,
                 { { "r1", "按日期排序", "rq", 0, true }, { "r2", "按主题排序", "zt" }, { "r3", "按类别排序", "class" }, { "r4", "按经手人排序", "jsr" } } },
               170, RankDirection("r5", "r6", true) });

    t.append({ Modes({ "库存查询排序" }), nullptr, { keyPrompt, StockKeys(true) }, 170, SortShownRankReturned("r4", "r5", false) });
    // The class key comes back as r3 without the supplier key r6. Its name and value match what
    // StockKeys(true) gives.
    QList<RadioChoice> countKeys = StockKeys(false);
    countKeys.append({ "r3", "按商品类别排序", "goods.class,goods.number,goods.name" });
    t.append({ Modes({ "库存盘点排序" }), nullptr, { keyPrompt, countKeys }, 170, SortShownRankReturned("r4", "r5", false) });
    // Both alarm modes share one row; they differ from 库存盘点排序 only in having no class key and in
    // the LastTop35 height.
    t.append({ Modes({ "库存上限报警排序", "库存下限报警排序" }), nullptr, { keyPrompt, StockKeys(false) }, 170,
               SortShownRankReturned("r4", "r5", false), RadioGroupHeight::LastTop35 });

    // The two longer captions are 130 wide.
    t.append({ Modes({ "平均可销天数排序" }), nullptr,
               { keyPrompt,
                 { { "r1", "按库存数量排序", "kcnumber" }, { "r2", "按平均日销量排序", "pjxsnumber", 130 },
                   { "r3", "按平均可销天数排序", "kxdays", 130, true } } },
               170, SortDirection("r4", "r5", false) });

    // No key here gives a value. The names skip r5 and r6, which OrderDirection takes, and go on
    // to r7–r9. The consumption-amount key r4 and the down direction are preset.
    t.append({ Modes({ "往来客商排序" }), nullptr,
               { keyPrompt,
                 { { "r1", "按客商编号排序" }, { "r2", "按客商全名排序" }, { "r3", "按客商类别排序" }, { "r7", "按客户生日排序" },
                   { "r8", "按配镜日期排序" }, { "r4", "按消费金额排序", nullptr, 0, true }, { "r9", "按消费积分排序" } } },
               170, OrderDirection(true) });

    t.append({ Modes({ "物价管理排序" }), nullptr,
               { keyPrompt,
                 { { "r1", "按商品编号排序", nullptr, 0, true }, { "r2", "按商品全名排序" }, { "r3", "按零售价格排序" }, { "r7", "按批发价格排序" },
                   { "r4", "按最近进价排序" } } },
               170, OrderDirection(false) });

    // The keys use r1–r5, so the direction is named r6 and r7.
    t.append({ Modes({ "职员销售业绩排行", "客户销售统计" }), "排序条件",
               { keyPrompt,
                 { { "r1", "按销售收入排序", "xssr", 0, true }, { "r2", "按销售毛利排序", "xsml" }, { "r3", "按其它收入排序", "qtsr" },
                   { "r4", "按费用合计排序", "fyhj" }, { "r5", "按本期创利排序", "bqcl" } } },
               170, SortDirection("r6", "r7", true) });

    // Both debt modes share these keys: 职员应收应付款排行 names its direction r3/r4, while 应收应付排行 uses
    // r4/r5 with answers in 排行 form.
    const QList<RadioChoice> debtKeys { { "r1", "按应收款排序", "ysmoney", 0, true }, { "r2", "按应付款排序", "yfmoney" } };
    t.append({ Modes({ "职员应收应付款排行" }), "排序条件", { keyPrompt, debtKeys }, 170, SortDirection("r3", "r4", true) });
    t.append({ Modes({ "应收应付排行" }), "应收应付排行", { keyPrompt, debtKeys }, 170, SortShownRankReturned("r4", "r5", true) });

    // One group only.
    t.append({ Modes({ "借进商品排序", "借出商品排序" }), "选择",
               { kSortPrompt,
                 { { "r1", "按往来客商排序", "customer.name,goods.name", 0, true }, { "r2", "按商品全名排序", "goods.name,customer.name" } } } });
    // These two order modes sort by a single column each, unlike the two-column orders of the
    // lending modes above.
    t.append({ Modes({ "进货订单排序", "销售订单排序" }), "选择排序",
               { kSortPrompt, { { "r1", "按往来客商排序", "customer.name", 0, true }, { "r2", "按商品全名排序", "goods.name" } } } });
    // This mode has no direction group. Its extra member is the caption of a check box shown below
    // the four 200-wide keys.
    t.append({ Modes({ "单据排序" }), "选择",
               { kSortPrompt,
                 { { "r1", "按单据录入顺序排序", nullptr, 200, true }, { "r2", "按单据日期排序", nullptr, 200 },
                   { "r3", "按单据编号排序", nullptr, 200 }, { "r4", "按订单编号排序", nullptr, 200 } } },
               270, {}, RadioGroupHeight::CheckBottom5, "过滤掉红字反冲单据" });
    // The same keys as 单据排序 without the order-number key; there is no check box, and the height
    // rule is LastBottom10.
    t.append({ Modes({ "草稿排序" }), "选择",
               { kSortPrompt,
                 { { "r1", "按单据录入顺序排序", nullptr, 200, true }, { "r2", "按单据日期排序", nullptr, 200 },
                   { "r3", "按单据编号排序", nullptr, 200 } } },
               270, {}, RadioGroupHeight::LastBottom10 });
    // The direction alone, as item 0.
    t.append({ Modes({ "职员回款统计", "职员客户回款详情", "客户回款详情" }), "排序方式",
               { kSortPrompt,
                 { { "r1", "从小到大排序", "从小到大排行" }, { "r2", "从大到小排序", "从大到小排行", 0, true } } } });
    // All entries are read from the list in the order they were appended.
    return t;
}

} // namespace

// The whole table is handed over in one call.
void RegisterSortDialogModes() { RegisterRadioModes(SortModes()); }
