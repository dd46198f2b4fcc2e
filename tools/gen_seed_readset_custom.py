#!/usr/bin/env python3
"""Writes the custom and by-class definitions of the report window into
data/seed/local/79-readset-custom.tsv.

A custom definition (the report's name less its last two characters, then
"自定义查询") serves the report's custom tab:
- "查询表名": the from list; "查询条件" rows with a qstring: the fixed joins, the
  where part and the document filter, in order (negative ord, no caption);
- "查询条件" rows with a caption: the items a user writes conditions on. Text
  items are "字符型" (their values are quoted); choices are "combobox" items
  whose xzparam lists them split at "，"; choosers are named as on the panel.
  An item over a sum goes to the having part and needs the "分组" row;
- "查询结果", "分组" and "排序" as the report's own definition has them.
Items name columns of the tables of the statement only: the condition
translator reads no other table.

A by-class definition (the same stem, then "按类查询") holds the columns of
the by-class result: a category column (caption with "类别", efname "truth-",
filled with the category) and the sums of the report's figures under the
report's own captions, so that its totals apply.

The reports' tables, fixed pieces and columns come from
tools/gen_seed_readset_reports.py where it defines the report.

Run from the repository root:  python3 tools/gen_seed_readset_custom.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_seed_readset_reports as base  # noqa: E402
from gen_seed_readset_reports import PARTNER_TREE, col, computed, key, row, text  # noqa: E402

COLUMNS = ["rname", "setname", "ord", "etname", "efname", "cfname", "ftype", "width", "ifr", "wobject", "xzname",
           "xzparam", "def", "content", "qstring"]

TEXT = "字符型"
REAL = "实型"

EMPLOYEE_JOIN = " left join employee on employee.id=maincheck.agentid"
CUSTOMER_JOIN = " left join customer on customer.id=maincheck.customerid"
SALE_TYPES = ["零售单", "批发单", "销售退货单", "借转销售单"]
PURCHASE_TYPES = ["进货单", "进货退货单"]


def item(cf, ef, ftype=TEXT, xz="", width=90):
    return dict(cfname=cf, efname=ef, ftype=ftype, wobject="edit", xzname=xz, width=width, xzparam=base.chooser_condition(xz))


def choice(cf, ef, choices, width=90):
    return dict(cfname=cf, efname=ef, ftype=TEXT, wobject="combobox", xzname="", width=width,
                xzparam="，".join(choices))


def figure(cf, ef, width=70):
    return item(cf, ef, REAL, "", width)


DATE = item("日期", "maincheck.rq", TEXT, "日期选择", 80)
# The cash or bank account money came in to, picked among those accounts.
ACCOUNT_ITEM = dict(item("收款帐户", "subject.name", TEXT, "科目选择", 80),
                    xzparam="(name='现金' or class like '/资产类/银行存款%')")
DOC_NO = item("单据编号", "maincheck.number", TEXT, "", 100)
# The supplier item is named by its bare column (no other table has one):
# its chooser takes the supplier's name into a column of that name.
GOODS_ITEMS = [item("商品编号", "goods.number", TEXT, "商品选择"), item("商品全名", "goods.name", TEXT, "商品选择", 130),
               item("品名", "goods.pm", TEXT, "品名选择"), item("商品类别", "goods.class", TEXT, "商品类别", 120),
               item("供货商", "ghs", TEXT, "供货商选择", 120), item("拼音码", "goods.spelling"),
               item("型号", "goods.xh"), item("颜色", "goods.color", TEXT, "", 60)]
STORE_ITEM = item("分店仓库", "store.name", TEXT, "分店仓库选择")
AGENT_ITEM = item("经手人", "employee.name", TEXT, "员工选择", 70)
PARTNER_ITEM = item("往来单位", "customer.name", TEXT, "往来客商选择", 130)
RUNNER_ITEM = item("操作员", "maincheck.runner", TEXT, "操作员选择", 70)


def types_item(types):
    return choice("单据类型", "maincheck.djtype", types, 90)


def type_filter(types):
    if len(types) == 1:
        return " and maincheck.djtype='" + types[0] + "'"
    return " and maincheck.djtype in (" + ",".join("'" + t + "'" for t in types) + ")"


CUSTOM = {}


def custom(name, tables, fixed, items, cols, group="", order=""):
    CUSTOM[name] = dict(tables=tables, fixed=fixed, items=items, cols=cols, group=group, order=order)


def with_joins(report, joins, extra=""):
    """The report's fixed pieces with the joins its items need placed before
    the where part, and extra conditions at the end."""
    d = base.REPORTS[report]
    pieces = [c["qstring"] for c in d["conds"] if "qstring" in c]
    names = " ".join(d.get("tables", []) + pieces)
    add = "".join(j for j in joins if " " + j.split(" on ")[0].split()[-1] + " " not in " " + names.replace(".", " ") + " ")
    at = next((i for i, p in enumerate(pieces) if " where " in p), None)
    if at is None:
        pieces.append(add + extra)
    else:
        w = pieces[at].find(" where ")
        pieces[at] = pieces[at][:w] + add + pieces[at][w:]
        pieces[-1] += extra
    return pieces


def derived(report, items, joins=(), extra="", cols=None):
    d = base.REPORTS[report]
    custom(report, d["tables"], with_joins(report, joins, extra), items, cols or d["cols"], d["group"], d["order"])


# ---- purchases and sales

derived("进货查询", [DATE, DOC_NO, types_item(PURCHASE_TYPES)] + GOODS_ITEMS
        + [STORE_ITEM, PARTNER_ITEM, AGENT_ITEM,
           figure("进货数量", "sum(detailcheck.number)"), figure("进货金额", "sum(detailcheck.je)"),
           figure("进价", "detailcheck.price")],
        [CUSTOMER_JOIN, EMPLOYEE_JOIN], type_filter(PURCHASE_TYPES))

SALE_FIGURES = [figure("销售数量", "sum(detailcheck.number)"), figure("销售金额", "sum(detailcheck.je)"),
                figure("销售毛利", "sum(detailcheck.ml)"), figure("单价", "detailcheck.price"),
                figure("折扣", "detailcheck.zk", 50)]
SALE_DOC_ITEMS = [DATE, DOC_NO, types_item(SALE_TYPES)]

derived("商品销售查询", SALE_DOC_ITEMS + GOODS_ITEMS + [STORE_ITEM, PARTNER_ITEM, AGENT_ITEM] + SALE_FIGURES,
        [CUSTOMER_JOIN, EMPLOYEE_JOIN], type_filter(SALE_TYPES))
derived("客户销售查询", SALE_DOC_ITEMS
        + [item("客户编号", "customer.number", TEXT, "往来客商选择"), item("客户全名", "customer.name", TEXT, "往来客商选择", 120),
           item("客商类别", "customer.class", TEXT, PARTNER_TREE, 120), item("手机", "customer.bp"),
           item("会员级别", "customer.hyjb", TEXT, "", 60)]
        + GOODS_ITEMS[:4] + [STORE_ITEM, AGENT_ITEM] + SALE_FIGURES,
        [EMPLOYEE_JOIN], type_filter(SALE_TYPES))
derived("职员销售查询", SALE_DOC_ITEMS
        + [item("职员编号", "employee.number", TEXT, "员工选择"), item("职员名称", "employee.name", TEXT, "员工选择")]
        + GOODS_ITEMS[:4] + [STORE_ITEM, PARTNER_ITEM] + SALE_FIGURES,
        [CUSTOMER_JOIN], type_filter(SALE_TYPES))
derived("仓库销售查询", SALE_DOC_ITEMS + [STORE_ITEM] + GOODS_ITEMS[:4] + [PARTNER_ITEM, AGENT_ITEM] + SALE_FIGURES,
        [CUSTOMER_JOIN, EMPLOYEE_JOIN], type_filter(SALE_TYPES))
# The day book keeps its receipts: their money is the book's.
derived("销售流水帐查询", [DATE, DOC_NO, types_item(SALE_TYPES + ["收款单"]), PARTNER_ITEM] + GOODS_ITEMS[:4]
        + [STORE_ITEM, AGENT_ITEM, RUNNER_ITEM, figure("数量", "detailcheck.number", 50), figure("金额", "detailcheck.je"),
           figure("成交金额", "maincheck.cjmoney"), figure("收付金额", "maincheck.sfmoney"),
           ACCOUNT_ITEM],
        extra=type_filter(SALE_TYPES + ["收款单"]))
derived("销售成本查询", [DATE, DOC_NO, types_item(SALE_TYPES), PARTNER_ITEM, STORE_ITEM, AGENT_ITEM,
                        figure("成交金额", "maincheck.cjmoney"), figure("实收金额", "maincheck.sfmoney"),
                        figure("销售金额", "sum(detailcheck.je)"), figure("销售毛利", "sum(detailcheck.ml)")],
        [EMPLOYEE_JOIN], type_filter(SALE_TYPES))

# ---- stock

derived("库存查询", GOODS_ITEMS + [STORE_ITEM, figure("库存数量", "sum(storegoods.kcnumber)"),
                                  figure("库存金额", "sum(storegoods.kcmoney)"), figure("零售价", "goods.lsprice"),
                                  figure("最近进价", "goods.jhprice")])
derived("全部仓库上下限设置", [STORE_ITEM] + GOODS_ITEMS[:5]
        + [figure("库存数量", "sum(storegoods.kcnumber)"), figure("库存上限", "goods.uplimit"),
           figure("库存下限", "goods.downlimit")])

# ---- other goods movements: one row per goods


def moves(report, place, extra_items=(), joins=(EMPLOYEE_JOIN,)):
    d = base.REPORTS[report]
    figs = [c for c in d["cols"] if c["cfname"] and c["efname"].startswith("sum(")]
    sums = [figure(c["cfname"], c["efname"].split(" as ")[0]) for c in figs]
    derived(report, [DATE, DOC_NO] + list(extra_items) + GOODS_ITEMS[:5] + place + [AGENT_ITEM] + sums, joins)


TRANSFER_JOIN = " left join store fh on fh.id=maincheck.chstoreid left join store sh on sh.id=maincheck.jhstoreid"
TRANSFER_ITEMS = [item("发货仓库", "fh.name", TEXT, "分店仓库选择"), item("收货仓库", "sh.name", TEXT, "分店仓库选择")]
moves("同价调拨查询", TRANSFER_ITEMS, joins=(EMPLOYEE_JOIN, TRANSFER_JOIN))
moves("变价调拨查询", TRANSFER_ITEMS, joins=(EMPLOYEE_JOIN, TRANSFER_JOIN))
moves("报损查询", [STORE_ITEM])
moves("报溢查询", [STORE_ITEM])
moves("赠送查询", [STORE_ITEM], [PARTNER_ITEM], (EMPLOYEE_JOIN, CUSTOMER_JOIN))
moves("获赠查询", [STORE_ITEM], [PARTNER_ITEM], (EMPLOYEE_JOIN, CUSTOMER_JOIN))
moves("商品调价查询", [STORE_ITEM])
moves("拆装/生产查询", [item("原料仓库", "fh.name", TEXT, "分店仓库选择"), item("成品仓库", "sh.name", TEXT, "分店仓库选择")],
      joins=(EMPLOYEE_JOIN, TRANSFER_JOIN))


def open_loans(report, side, caption):
    derived(report, [item("客商全名", "customer.name", TEXT, "往来客商选择", 130)] + GOODS_ITEMS[:5]
            + [figure(caption + "数量", "goodsinout." + side + "number"),
               figure(caption + "金额", "goodsinout." + side + "money")])


open_loans("借进商品查询", "jj", "借进")
open_loans("借出商品查询", "jc", "借出")


def orders(report, store):
    derived(report, [DATE, item("订单编号", "maincheck.number", TEXT, "", 100),
                     item("客商全名", "customer.name", TEXT, "往来客商选择", 130)] + GOODS_ITEMS[:5]
            + [STORE_ITEM, figure("订货数量", "detailcheck.number"), figure("价格", "detailcheck.price")],
            [" left join store on store.id=maincheck." + store])


orders("进货订单统计", "jhstoreid")
orders("销售订单统计", "chstoreid")

# ---- documents: the browser's columns

DOC_COLS = [key("maincheck.id"), key("maincheck.ifrollback"),
            col("单据名称", "maincheck.djtype", 60), col("单据编号", "maincheck.number", 90), col("日期", "maincheck.rq", 82),
            col("往来单位", "customer.name as khname", 100), col("发货仓库", "(select name from store where store.id=maincheck.chstoreid) as fhck", 56),
            col("收货仓库", "(select name from store where store.id=maincheck.jhstoreid) as shck", 56),
            col("经手人", "employee.name as jsrname", 48), col("金额", "maincheck.cjmoney", 60),
            col("实收实付", "maincheck.sfmoney", 56), col("订单编号", "maincheck.ddbh", 60),
            col("眼镜状态", "maincheck.yjstate", 52), col("摘要", "maincheck.zy", 60), col("操作员", "maincheck.runner", 56)]
DOC_ITEMS = [DATE, item("单据类型", "maincheck.djtype", TEXT, "单据类型选择"), DOC_NO, PARTNER_ITEM, AGENT_ITEM,
             STORE_ITEM, item("摘要", "maincheck.zy", TEXT, "", 100), item("订单编号", "maincheck.ddbh", TEXT, "", 100),
             choice("眼镜状态", "maincheck.yjstate", ["等待加工", "等待配送", "等待取镜", "已取镜"]), RUNNER_ITEM,
             figure("金额", "maincheck.cjmoney"), figure("实收实付", "maincheck.sfmoney")]
for name, audited in (("经营历程查询", "true"), ("业务草稿查询", "false")):
    d = base.REPORTS[name]
    piece = [c["qstring"] for c in d["conds"] if "qstring" in c][0]
    at = piece.find(" where ")
    custom(name, ["maincheck"], [piece[:at] + CUSTOMER_JOIN + piece[at:]], DOC_ITEMS,
           DOC_COLS if audited == "true" else [c for c in DOC_COLS if c["efname"] != "maincheck.ifrollback"],
           "", "order by maincheck.rq,maincheck.id")

custom("商品价格查询", ["goods"], [], GOODS_ITEMS
       + [figure("零售价", "goods.lsprice"), figure("批发价", "goods.price2"), figure("调拨价", "goods.dbprice"),
          figure("最近进价", "goods.jhprice"), figure("建议零售价", "goods.jylsprice"), figure("默认折扣", "goods.lszk")],
       base.REPORTS["商品价格查询"]["cols"], "", "order by goods.number")

# ---- money, customers and affairs

custom("现金银行回款统计", ["maincheck", "subject"],
       [CUSTOMER_JOIN + EMPLOYEE_JOIN + " where maincheck.ifcheck='true' and maincheck.ifrollback='false'"
        " and subject.id=maincheck.subjectid and maincheck.sfmoney<>0"
        + type_filter(["零售单", "批发单", "收款单"])],
       [DATE, DOC_NO, types_item(["零售单", "批发单", "收款单"]), PARTNER_ITEM,
        ACCOUNT_ITEM, AGENT_ITEM, figure("收款金额", "maincheck.sfmoney")],
       [key("maincheck.id"), col("单据日期", "maincheck.rq", 80), col("单据编号", "maincheck.number", 100),
        col("单据名称", "maincheck.djtype", 70), col("客商全名", "customer.name as khname", 120),
        col("收款帐户", "subject.name as zhname", 80), col("收款金额", "maincheck.sfmoney", 80),
        col("经手人", "employee.name as jsrname", 60)],
       "", "order by maincheck.rq,maincheck.id")

RECEIVABLE_ITEMS = [item("客商编号", "customer.number", TEXT, "往来客商选择"),
                    item("客商全名", "customer.name", TEXT, "往来客商选择", 130),
                    item("客商类别", "customer.class", TEXT, PARTNER_TREE, 120),
                    figure("应收款", "customer.ysmoney"), figure("应付款", "customer.yfmoney"),
                    figure("应收上限", "customer.ysuplimit"), figure("应付上限", "customer.yfuplimit"),
                    item("应收期限", "customer.ystime", TEXT, "日期选择", 80),
                    item("应付期限", "customer.yftime", TEXT, "日期选择", 80),
                    item("电话", "customer.lxphone"), item("手机", "customer.bp")]
custom("应收应付查询", ["customer"], [], RECEIVABLE_ITEMS,
       [key("customer.id"), col("客商编号", "customer.number", 90), col("客商全名", "customer.name", 150),
        col("客商类别", "customer.class", 100), col("应收款", "customer.ysmoney", 80), col("应付款", "customer.yfmoney", 80),
        col("应收上限", "customer.ysuplimit", 70), col("应付上限", "customer.yfuplimit", 70),
        col("应收期限", "customer.ystime", 80), col("应付期限", "customer.yftime", 80), col("电话", "customer.lxphone", 100)],
       "", "order by customer.number")

custom("往来客商查询", ["customer"], [],
       [item("编号", "customer.number", TEXT, "往来客商选择"), item("全名", "customer.name", TEXT, "往来客商选择", 130),
        item("类别", "customer.class", TEXT, PARTNER_TREE, 120), item("拼音码", "customer.spelling"),
        item("手机", "customer.bp"), item("电话", "customer.lxphone"), item("生日", "customer.birthday", TEXT, "", 80),
        item("农历生日", "customer.nlsr", TEXT, "", 80), item("会员级别", "customer.hyjb", TEXT, "", 60),
        item("会员卡号", "customer.hykh"), choice("是否复查", "customer.iffc", ["是", "否"], 50),
        item("复查日期", "customer.fcrq", TEXT, "日期选择", 80), item("提醒日期", "customer.txrq", TEXT, "日期选择", 80),
        item("配镜日期", "customer.pjrq", TEXT, "日期选择", 80), choice("性别", "customer.sex", ["男", "女"], 50),
        item("职业", "customer.business"), item("通信地址", "customer.txaddress", TEXT, "", 150),
        figure("消费金额", "customer.xfmoney"), figure("积分", "customer.jf"),
        figure("应收款", "customer.ysmoney"), figure("应付款", "customer.yfmoney")],
       [key("customer.id"), col("编号", "customer.number", 80), col("全名", "customer.name", 100),
        col("类别", "customer.class", 80), col("手机", "customer.bp", 90), col("电话", "customer.lxphone", 90),
        col("邮编", "customer.yzbm", 60), col("通信地址", "customer.txaddress", 150),
        col("联系人", "customer.lxperzon", 60), col("生日", "customer.birthday", 80),
        col("农历生日", "customer.nlsr", 70), col("会员级别", "customer.hyjb", 60),
        col("消费金额", "customer.xfmoney", 70), col("积分", "customer.jf", 60), col("配镜日期", "customer.pjrq", 80),
        col("应收款", "customer.ysmoney", 70), col("应付款", "customer.yfmoney", 70)],
       "", "order by customer.number")

custom("事务查询", ["customersw", "customer"], [" where customer.id=customersw.customerid"],
       [item("日期", "customersw.rq", TEXT, "日期选择", 80), choice("是否已处理", "customersw.ifwc", ["是", "否"], 50),
        item("客户姓名", "customer.name", TEXT, "往来客商选择", 120), item("客户手机", "customer.bp"),
        item("提醒内容", "customersw.txnr", TEXT, "", 150), item("经手人", "customersw.jsr", TEXT, "员工选择", 70),
        item("事务类别", "customersw.class", TEXT, "", 80)],
       [key("customersw.id"), key("customersw.customerid"), col("日期", "customersw.rq", 80),
        col("客户姓名", "customer.name", 90), col("客户手机", "customer.bp", 90), col("提醒内容", "customersw.txnr", 200),
        col("是否已处理", "customersw.ifwc", 70), col("经手人", "customersw.jsr", 60), col("事务类别", "customersw.class", 70)],
       "", "order by customersw.rq")

CUSTOM_ORDER = ["进货查询", "商品销售查询", "客户销售查询", "职员销售查询", "仓库销售查询", "销售流水帐查询", "销售成本查询",
                "库存查询", "同价调拨查询", "变价调拨查询", "报损查询", "报溢查询", "赠送查询", "获赠查询", "商品调价查询",
                "拆装/生产查询", "借进商品查询", "借出商品查询", "现金银行回款统计", "进货订单统计", "销售订单统计",
                "经营历程查询", "业务草稿查询", "全部仓库上下限设置", "事务查询", "商品价格查询", "应收应付查询", "往来客商查询"]

# ---- by class: the category, then the report's sums under its captions

BY_CLASS_ORDER = ["进货查询", "商品销售查询", "客户销售查询", "库存查询", "同价调拨查询", "变价调拨查询", "报损查询", "报溢查询",
                  "赠送查询", "获赠查询", "商品调价查询", "拆装/生产查询"]


def by_class_cols(report):
    label = "客商类别" if report == "客户销售查询" else "商品类别"
    figs = [c for c in base.REPORTS[report]["cols"]
            if c["cfname"] and (c["efname"].startswith("sum(") or c["efname"].startswith("truth-"))]
    return [computed(label, "lb", 120)] + figs


def stem(report):
    return report[:-2]


def custom_rows(report):
    d = CUSTOM[report]
    name = stem(report) + "自定义查询"
    out = [row(name, "查询表名", 0, etname=t) for t in d["tables"]]
    for i, piece in enumerate(d["fixed"], start=1):
        out.append(row(name, "查询条件", -i, qstring=piece))
    for i, it in enumerate(d["items"], start=1):
        out.append(row(name, "查询条件", i, efname=it["efname"], cfname=it["cfname"], ftype=it["ftype"],
                       width=it["width"], wobject=it["wobject"], xzname=it["xzname"], xzparam=it["xzparam"]))
    keys = [c for c in d["cols"] if not c["cfname"]]
    for i, c in enumerate(keys):
        out.append(row(name, "查询结果", i - len(keys) + 1, etname=d["tables"][0], efname=c["efname"]))
    for i, c in enumerate([c for c in d["cols"] if c["cfname"]], start=1):
        out.append(row(name, "查询结果", i, etname=d["tables"][0], efname=c["efname"], cfname=c["cfname"], width=c["width"]))
    if d["group"]:
        out.append(row(name, "分组", 0, qstring=d["group"]))
    if d["order"]:
        out.append(row(name, "排序", 0, qstring=d["order"]))
    return out


def by_class_rows(report):
    name = stem(report) + "按类查询"
    table = base.REPORTS[report]["tables"][0]
    return [row(name, "查询结果", i, etname=table, efname=c["efname"], cfname=c["cfname"], width=c["width"])
            for i, c in enumerate(by_class_cols(report), start=1)]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if sorted(CUSTOM_ORDER) != sorted(CUSTOM) or len(CUSTOM_ORDER) != 28 or len(BY_CLASS_ORDER) != 12:
        raise SystemExit("report list out of step")
    lines = ["# The custom-tab and by-class definitions of the report window: items, fixed pieces and columns",
             "# (made by tools/gen_seed_readset_custom.py; edit the script, not this file).",
             "\t".join("def" if c == "default" else c for c in COLUMNS)]
    rows = [r for report in CUSTOM_ORDER for r in custom_rows(report)]
    rows += [r for report in BY_CLASS_ORDER for r in by_class_rows(report)]
    for r in rows:
        r.setdefault("ftype", "")
        r.setdefault("xzparam", "")
        lines.append("\t".join(text(r["default" if c == "def" else c]) for c in COLUMNS))
    path = os.path.join(root, "data", "seed", "local", "79-readset-custom.tsv")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
