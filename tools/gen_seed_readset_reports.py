#!/usr/bin/env python3
"""Writes the definitions of the standard reports of the report window (goods
and documents, receivables and customers, staff, finance, salaries,
spectacles, messages, cards and affairs) into
data/seed/local/78-readset-reports.tsv: for each report its tables
("查询表名"), its conditions ("查询条件"), its columns ("查询结果") and its
group and order parts ("分组", "排序").

How a definition is read:
- Columns: the caption-less (hidden) columns come first with ord <= 0 and feed
  the grid's key columns; the shown columns are numbered from 1. A column the
  window computes has "truth-" in its efname and is never selected; the figures
  it reads are selected under the names it reads (jhsl/jhje, xssl/xsje,
  kcsl/kcje, dbsl/dbje, xsml, lsprice/jhprice).
- Conditions run in stored order. A row with a qstring is a fixed piece of SQL
  (joins, the where part, the audited-documents filter); it carries a negative
  ord and no caption, so it never shows in the panel. Shown conditions are
  numbered from 1. A piece of SQL that holds an "or" keeps it inside brackets,
  so the user scopes that follow with "and" apply to the whole statement.
- The statement never holds the word "where" before its real where part, except
  in the two document lists whose shared columns use subqueries: there the first
  condition opens the where part before any condition that depends on it.

Run from the repository root:  python3 tools/gen_seed_readset_reports.py
"""
import os

COLUMNS = ["rname", "setname", "ord", "etname", "efname", "cfname", "width", "ifr", "wobject", "xzname",
           "xzparam", "def", "content", "qstring"]

# The lens attribute choosers list the values the goods have; their
# condition leaves out the empty one (and a typed or lens filter is joined
# to it with "and").
ATTRIBUTE_CHOOSERS = {"品名选择": "pm", "折射率选择": "zsl", "膜层情况选择": "mcqk", "下加光选择": "xjg", "含水量选择": "hsl",
                      "弧度选择": "hd"}


def chooser_condition(xz):
    column = ATTRIBUTE_CHOOSERS.get(xz)
    return column + "<>''" if column else ""

AUDITED = "maincheck.ifcheck='true' and maincheck.ifrollback='false'"
LINES = "detailcheck.checkid=maincheck.id and goods.id=detailcheck.goodsid"
SALE_STORE = "store.id=ifnull(nullif(maincheck.chstoreid,0),maincheck.jhstoreid)"
PURCHASE_STORE = "store.id=ifnull(nullif(maincheck.jhstoreid,0),maincheck.chstoreid)"
SALE_TYPES = "maincheck.djtype in ('零售单','批发单','销售退货单','借转销售单')"
STOCK_JOIN = "storegoods.goodsid=goods.id and store.id=storegoods.storeid"


# ---- columns


def col(cf, ef, width=70):
    return dict(cfname=cf, efname=ef, width=width)


def key(ef):
    return dict(cfname="", efname=ef, width=0)


def computed(cf, name, width=60):
    return dict(cfname=cf, efname="truth-" + name, width=width)


# A goods number is often a 13-digit barcode: its column shows one whole.
GOODS_NO_WIDTH = 108

GOODS_COLS = [col("商品编号", "goods.number", GOODS_NO_WIDTH), col("商品全名", "goods.name", 160),
              col("商品类别", "goods.class", 110), col("单位", "goods.unit", 40)]

SALES_FIGS = [col("销售数量", "sum(detailcheck.number) as xssl", 60),
              col("销售金额", "sum(detailcheck.je) as xsje", 80),
              computed("销售均价", "xsjj", 60),
              col("税额", "sum(detailcheck.tax) as tax", 60),
              col("不含税金额", "sum(detailcheck.untaxje) as untaxje", 80),
              col("销售成本", "sum(detailcheck.je-detailcheck.ml) as xscb", 80),
              col("销售毛利", "sum(detailcheck.ml) as xsml", 80),
              computed("毛利率(%)", "mll", 60),
              computed("销售比重", "xsbz", 60),
              computed("毛利比重", "mlbz", 60)]
# the rankings sort the staged result by ml as well as xssl and xsje
RANK_KEY = key("sum(detailcheck.ml) as ml")

STOCK_FIGS = [col("库存数量", "sum(storegoods.kcnumber) as kcsl", 60),
              computed("成本均价", "cbjj", 60),
              col("库存金额", "sum(storegoods.kcmoney) as kcje", 80)]

LENS_POWERS = [col("球镜", "goods.qgd", 45), col("柱镜", "goods.sgd", 45)]


# ---- conditions


def cond(cf, ef, xz="", width=90, et="", default=""):
    return dict(cfname=cf, efname=ef, wobject="edit", xzname=xz, width=width, etname=et, default=default,
                xzparam=chooser_condition(xz))


def box(cf, ef, value, ticked=True, width=70):
    return dict(cfname=cf, efname=ef, wobject="checkbox", xzname="", width=width,
                etname="true" if ticked else "false", default="上一次的值", content=value)


def radio(cf, width=45):
    return dict(cfname=cf, efname="goods.jplx", wobject="radiobutton", xzname="", width=width,
                etname="true" if cf == "-/-" else "false", default="上一次的值", content=cf)


def sql(text):
    return dict(qstring=text)


def dates_of(column, last="当前日期"):
    """The period of a report: from the last value given, to the business date."""
    return [cond("起始日期", column, "日期选择", 80, default="上一次的值"),
            cond("终止日期", column, "日期选择", 80, default=last)]


DATES = dates_of("maincheck.rq")
GOODS_NO = cond("商品编号", "goods.number", "商品选择")
GOODS_NAME = cond("商品全名", "goods.name", "商品选择", 130)
BRAND = cond("品名", "goods.pm", "品名选择")
GOODS_CLASS = cond("商品类别", "goods.class", "商品类别", 120)
# The class of a customer or supplier comes from the one tree of the three
# kinds, which the customer kinds of the tree picker open.
PARTNER_TREE = "零售客户类别"
GHS = cond("供货商", "goods.ghs", "供货商选择", 120)
GOODS_CONDS = [GOODS_NO, GOODS_NAME, BRAND, GOODS_CLASS, GHS]
STORE = cond("分店仓库", "store.name", "分店仓库选择")
AGENT = cond("经手人", "name,maincheck.agentid,id", "员工选择", 70, "employee")
PARTNER = cond("往来单位", "name,maincheck.customerid,id", "往来客商选择", 130, "customer")
SUPPLIER = cond("供货商", "name,maincheck.customerid,id", "供货商选择", 130, "customer")
LENS_CONDS = [cond("品名", "goods.pm", "品名选择"), cond("折射率", "goods.zsl", "折射率选择", 60),
              cond("膜层情况", "goods.mcqk", "膜层情况选择", 80)]
CONTACT_CONDS = [cond("品名", "goods.pm", "品名选择"), cond("含水量", "goods.hsl", "含水量选择", 60),
                 cond("弧度", "goods.hd", "弧度选择", 60)]
SIGNS = [radio("+/+"), radio("+/-"), radio("-/+"), radio("-/-")]
NO_ZERO_STOCK = box("不显示库存为零的商品", "storegoods.kcnumber", "0", ticked=False, width=150)


def type_boxes(*types):
    return [box(t, "maincheck.djtype", t, width=15 * len(t) + 20) for t in types]


SALE_BOXES = type_boxes("零售单", "批发单", "销售退货单", "借转销售单")
PURCHASE_BOXES = type_boxes("进货单", "进货退货单")

REPORTS = {}


def report(name, tables, conds, cols, group="", order=""):
    REPORTS[name] = dict(tables=tables, conds=conds, cols=cols, group=group, order=order)


# Groups name the key alone: the other columns of its row follow from it, and
# the database sorts the integer key rather than the texts beside it.
def goods_group():
    return "group by goods.id"


# ---- purchases

PURCHASE_WHERE = sql(" where " + AUDITED + " and " + LINES + " and " + PURCHASE_STORE)
PURCHASE_TABLES = ["maincheck", "detailcheck", "goods", "store"]

report("进货查询", PURCHASE_TABLES,
       [PURCHASE_WHERE] + DATES + GOODS_CONDS[:4] + [STORE, SUPPLIER, AGENT] + PURCHASE_BOXES,
       [key("goods.id")] + GOODS_COLS + [col("进货数量", "sum(detailcheck.number) as jhsl", 60),
                                         computed("平均进价", "pjjj"),
                                         col("进货金额", "sum(detailcheck.je) as jhje", 80)],
       goods_group(), "order by goods.number")


def ledger(name, boxes, money_cols, partner_caption):
    report(name, ["maincheck"],
           [sql(" left join detailcheck on detailcheck.checkid=maincheck.id"
                " left join goods on goods.id=detailcheck.goodsid"
                " left join customer on customer.id=maincheck.customerid"
                " left join employee on employee.id=maincheck.agentid"
                " left join subject on subject.id=maincheck.subjectid"
                " left join store on " + (SALE_STORE if name.startswith("销售") else PURCHASE_STORE)),
            sql(" where " + AUDITED)]
           + DATES + [cond("单据编号", "maincheck.number", "", 100), cond(partner_caption, "customer.name", "往来客商选择", 130),
                      GOODS_NO, GOODS_NAME, STORE, cond("经手人", "employee.name", "员工选择", 70)] + boxes,
           [key("maincheck.id"),
            col("单据日期", "maincheck.rq", 80), col("单据编号", "maincheck.number", 100),
            col("单据名称", "maincheck.djtype", 70), col(partner_caption, "customer.name as khname", 120),
            col("分店仓库", "store.name as storename", 70),
            col("商品编号", "goods.number", GOODS_NO_WIDTH), col("商品全名", "goods.name as spname", 140),
            col("数量", "detailcheck.number", 50), col("价格", "detailcheck.price", 60)]
           + money_cols
           + [col("经手人", "employee.name as jsrname", 60), col("操作员", "maincheck.runner", 60)],
           "", "order by maincheck.rq,maincheck.id,detailcheck.id")


ledger("进货流水帐查询", PURCHASE_BOXES + type_boxes("付款单"),
       [col("金额", "detailcheck.je", 70), col("成交金额", "maincheck.cjmoney", 70),
        col("收付金额", "maincheck.sfmoney", 70),
        col("应付金额", "(maincheck.cjmoney-maincheck.sfmoney) as yfje", 70)],
       "客商全名")


def lens_report(name, tables, where, conds, figure, group="group by goods.qgd,goods.sgd"):
    report(name, tables, [where] + conds + SIGNS, LENS_POWERS + figure, group, "order by goods.qgd,goods.sgd")


LENS = " and goods.class like '/镜片%'"
CONTACT = " and goods.class like '/隐形眼镜%'"
lens_report("镜片进货查询", PURCHASE_TABLES, sql(PURCHASE_WHERE["qstring"] + LENS),
            DATES + LENS_CONDS + [STORE] + PURCHASE_BOXES, [col("进货数量", "sum(detailcheck.number) as jhsl", 60)])
lens_report("隐形眼镜进货查询", PURCHASE_TABLES, sql(PURCHASE_WHERE["qstring"] + CONTACT),
            DATES + CONTACT_CONDS + [STORE] + PURCHASE_BOXES, [col("进货数量", "sum(detailcheck.number) as jhsl", 60)])

# ---- sales

SALE_TABLES = ["maincheck", "detailcheck", "goods"]
SALE_JOIN = " left join store on " + SALE_STORE
SALE_WHERE = " where " + AUDITED + " and " + LINES


def sales_where(extra="", boxed=True, join=SALE_JOIN):
    return sql(join + SALE_WHERE + extra + ("" if boxed else " and " + SALE_TYPES))


RANKED = "order by xsje desc"

report("销售日报查询", SALE_TABLES, [sales_where(boxed=False)] + DATES + [STORE, GOODS_CLASS, AGENT],
       [key("maincheck.rq"), col("日期", "maincheck.rq as xsrq", 80)] + [
           c for c in SALES_FIGS if c["cfname"] in ("销售数量", "销售金额", "销售成本", "销售毛利", "毛利率(%)")],
       "group by maincheck.rq", "order by maincheck.rq")
# The month fold copies rq, xsnumber, xsje, xscb and xsml by name; its local
# select gives yf, yf and the four sums, which the columns mirror.
report("销售月报查询", SALE_TABLES, [sales_where(boxed=False)] + DATES + [STORE, GOODS_CLASS, AGENT],
       [key("maincheck.rq"), col("月份", "substr(maincheck.rq,1,7) as yf", 70),
        col("销售数量", "sum(detailcheck.number) as xsnumber", 70),
        col("销售金额", "sum(detailcheck.je) as xsje", 90),
        col("销售成本", "sum(detailcheck.je-detailcheck.ml) as xscb", 90),
        col("销售毛利", "sum(detailcheck.ml) as xsml", 90)],
       "group by maincheck.rq", "order by maincheck.rq")
report("品牌销售查询", SALE_TABLES, [sales_where()] + DATES + [BRAND, GOODS_CLASS, GHS, STORE, AGENT] + SALE_BOXES,
       [key("goods.pm as brand"), RANK_KEY, col("商品品牌", "goods.pm", 100)]
       + [c for c in SALES_FIGS if c["cfname"] not in ("税额", "不含税金额")],
       "group by goods.pm", RANKED)
lens_report("镜片销售查询", SALE_TABLES, sales_where(LENS), DATES + LENS_CONDS + [STORE] + SALE_BOXES,
            [col("销售数量", "sum(detailcheck.number) as xssl", 60)])
lens_report("隐形眼镜销售查询", SALE_TABLES, sales_where(CONTACT), DATES + CONTACT_CONDS + [STORE] + SALE_BOXES,
            [col("销售数量", "sum(detailcheck.number) as xssl", 60)])
report("商品销售查询", SALE_TABLES, [sales_where()] + DATES + GOODS_CONDS + [STORE, AGENT] + SALE_BOXES,
       [key("goods.id"), RANK_KEY] + GOODS_COLS + SALES_FIGS, goods_group(), RANKED)
report("客户销售查询", SALE_TABLES + ["customer"],
       [sales_where(" and customer.id=maincheck.customerid")] + DATES
       + [cond("客户编号", "customer.number", "往来客商选择"), cond("客户全名", "customer.name", "往来客商选择", 120),
          cond("客商类别", "customer.class", PARTNER_TREE, 120), GOODS_CLASS, STORE, AGENT] + SALE_BOXES,
       [key("customer.id"), RANK_KEY, col("客商编号", "customer.number", 90), col("客商全名", "customer.name", 150),
        col("客商类别", "customer.class", 100)] + SALES_FIGS,
       "group by customer.id", RANKED)


def employee_sales(name, idcol, boxed):
    report(name, SALE_TABLES + ["employee"],
           [sales_where(" and employee.id=maincheck." + idcol, boxed)] + DATES
           + [cond("职员编号", "employee.number", "员工选择"), cond("职员名称", "employee.name", "员工选择"),
              GOODS_CLASS, STORE] + (SALE_BOXES if boxed else []),
           [key("employee.id"), RANK_KEY, col("职员编号", "employee.number", 80), col("职员名称", "employee.name", 90)]
           + SALES_FIGS,
           "group by employee.id", RANKED)


employee_sales("职员销售查询", "agentid", True)
report("仓库销售查询", SALE_TABLES + ["store"], [sales_where(" and " + SALE_STORE, join="")] + DATES
       + [STORE, GOODS_CLASS, AGENT] + SALE_BOXES,
       [key("store.id"), RANK_KEY, col("仓库编号", "store.number", 70), col("仓库名称", "store.name", 100)] + SALES_FIGS,
       "group by store.id", RANKED)
report("供货商销售查询", SALE_TABLES, [sales_where(boxed=False)] + DATES + [GHS, BRAND, GOODS_CLASS, STORE, AGENT],
       [key("goods.ghs as supplier"), RANK_KEY, col("供货商", "goods.ghs", 150)] + SALES_FIGS,
       "group by goods.ghs", RANKED)
employee_sales("验光师销售查询", "ygsid", False)
employee_sales("配镜师销售查询", "pjsid", False)
employee_sales("加工师销售查询", "jgsid", False)
employee_sales("检验员销售查询", "jyyid", False)

ledger("销售流水帐查询", SALE_BOXES + type_boxes("收款单"),
       [col("零售价", "detailcheck.lsj", 60), col("折扣", "detailcheck.zk", 45),
        col("金额", "detailcheck.je", 70), col("成交金额", "maincheck.cjmoney", 70),
        col("收付金额", "maincheck.sfmoney", 70),
        col("应收金额", "(maincheck.cjmoney-maincheck.sfmoney) as ysje", 70),
        col("收款帐户", "subject.name as zhname", 80)],
       "往来单位")
report("销售成本查询", ["maincheck", "detailcheck"],
       [sql(" left join customer on customer.id=maincheck.customerid left join store on " + SALE_STORE
            + " where " + AUDITED + " and detailcheck.checkid=maincheck.id")] + DATES
       + [cond("单据编号", "maincheck.number", "", 100), cond("往来单位", "customer.name", "往来客商选择", 130), STORE, AGENT]
       + SALE_BOXES,
       [key("maincheck.id"), col("单据日期", "maincheck.rq", 80), col("单据编号", "maincheck.number", 100),
        col("单据名称", "maincheck.djtype", 70), col("往来单位", "customer.name", 120),
        col("分店仓库", "store.name", 70),
        col("销售金额", "sum(detailcheck.je) as xsje", 80), col("成交金额", "maincheck.cjmoney", 80),
        col("实收金额", "maincheck.sfmoney", 80),
        col("销售成本", "sum(detailcheck.je-detailcheck.ml) as xscb", 80),
        col("销售毛利", "sum(detailcheck.ml) as xsml", 80), computed("毛利率(%)", "mll")],
       "group by maincheck.id",
       "order by maincheck.rq,maincheck.id")

# ---- stock

STOCK_TABLES = ["goods", "storegoods", "store"]
STOCK_WHERE = sql(" where " + STOCK_JOIN)

# The price basis of 库存查询 reads the purchase, retail, wholesale and
# transfer prices from the hidden columns 1 to 4. Its full names are as wide
# as a lens named with its powers ("树脂1.56：加硬：-12.00/-2.00"): the
# columns still fit a 1024-pixel screen.
report("库存查询", STOCK_TABLES, [STOCK_WHERE] + GOODS_CONDS + [STORE, NO_ZERO_STOCK],
       [key("goods.id"), key("goods.jhprice"), key("goods.lsprice"), key("goods.price2"), key("goods.dbprice")]
       + [GOODS_COLS[0], col("商品全名", "goods.name", 250)] + GOODS_COLS[2:] + STOCK_FIGS,
       goods_group(), "order by goods.name")
report("库存盘点", STOCK_TABLES, [STOCK_WHERE, STORE] + [GOODS_NO, GOODS_NAME, BRAND, GOODS_CLASS]
       + [box("已盘点", "storegoods.ifcheck", "√"), box("未盘点", "storegoods.ifcheck", " "), NO_ZERO_STOCK],
       [key("storegoods.id"), key("storegoods.storeid"), key("storegoods.goodsid"), key("storegoods.pdmoney")]
       + GOODS_COLS + [col("库存数量", "storegoods.kcnumber", 60), col("盘点数量", "storegoods.pdnumber", 60),
                       col("实际数量", "storegoods.reallynumber", 60), col("已盘点", "storegoods.ifcheck", 50)],
       "", "order by goods.name")
report("品牌库存查询", STOCK_TABLES, [STOCK_WHERE, BRAND, GOODS_CLASS, GHS, STORE, NO_ZERO_STOCK],
       [key("goods.pm as brand"), col("商品品牌", "goods.pm", 120)] + STOCK_FIGS,
       "group by goods.pm", "order by goods.pm")
report("商品批号跟踪查询", ["maincheck", "detailcheck", "goods", "store"],
       [sql(" where " + AUDITED + " and " + LINES
            + " and store.id in (maincheck.jhstoreid,maincheck.chstoreid) and ifnull(detailcheck.spph,'')<>''")]
       + DATES + [cond("批号", "detailcheck.spph", "", 90), GOODS_NO, GOODS_NAME, STORE,
                  cond("到期天数大于", "goods.spxq", "", 50), cond("到期天数小于", "goods.spxq", "", 50)],
       [key("detailcheck.id"), key("maincheck.jhstoreid"), key("maincheck.chstoreid"), key("store.id as storeid"),
        col("单据日期", "maincheck.rq", 80), col("单据编号", "maincheck.number", 100),
        col("单据名称", "maincheck.djtype", 70), col("分店仓库", "store.name", 70)]
       + GOODS_COLS[:2] + [col("批号", "detailcheck.spph", 80), col("效期", "detailcheck.spxq", 80),
                           col("入库数量", "detailcheck.rknumber", 60), col("出库数量", "detailcheck.cknumber", 60)],
       "", "order by maincheck.rq,maincheck.id,detailcheck.id")
report("镜架库存查询", STOCK_TABLES, [sql(STOCK_WHERE["qstring"] + " and goods.class like '/镜架%'"),
                                   cond("品名", "goods.pm", "品名选择"), STORE],
       [col("型号", "goods.xh", 80), col("颜色", "goods.color", 60), col("库存数量", "sum(storegoods.kcnumber) as kcnumber", 60)],
       "group by goods.xh,goods.color", "")
lens_report("镜片库存查询", STOCK_TABLES, sql(STOCK_WHERE["qstring"] + LENS), LENS_CONDS + [STORE],
            [col("库存数量", "sum(storegoods.kcnumber) as kcnumber", 60)])
lens_report("隐形眼镜库存查询", STOCK_TABLES, sql(STOCK_WHERE["qstring"] + CONTACT), CONTACT_CONDS + [STORE],
            [col("库存数量", "sum(storegoods.kcnumber) as kcnumber", 60)])
# The alarms replace the select list by their own; the columns mirror it.
report("库存上限报警", STOCK_TABLES, [STOCK_WHERE, STORE, GOODS_NO, GOODS_NAME, GOODS_CLASS],
       [key("goods.id"), col("商品编号", "goods.number", GOODS_NO_WIDTH), col("商品全名", "goods.name", 160),
        col("库存数量", "storegoods.kcnumber", 60), col("库存上限", "goods.uplimit", 60),
        col("超出数量", "storegoods.kcnumber-goods.uplimit as tznumber", 60)],
       "", "order by goods.name")
report("库存下限报警", STOCK_TABLES, [STOCK_WHERE, STORE, GOODS_NO, GOODS_NAME, GOODS_CLASS],
       [key("goods.id"), col("商品编号", "goods.number", GOODS_NO_WIDTH), col("商品全名", "goods.name", 160),
        col("库存数量", "storegoods.kcnumber", 60), col("库存下限", "goods.downlimit", 60),
        col("库存上限", "goods.uplimit", 60), col("需补数量", "goods.uplimit-storegoods.kcnumber as tznumber", 60)],
       "", "order by goods.name")
# One row per goods item with the limits over all stores (goods); the limits
# of each store open from a row in 单仓库上下限设置.
report("全部仓库上下限设置", STOCK_TABLES, [STOCK_WHERE, STORE, GOODS_NO, GOODS_NAME, GOODS_CLASS],
       [key("goods.id")] + GOODS_COLS
       + [col("库存数量", "sum(storegoods.kcnumber) as kcsl", 60), col("库存上限", "goods.uplimit", 60),
          col("库存下限", "goods.downlimit", 60)],
       goods_group(), "order by goods.number")
report("成本异常报警", STOCK_TABLES,
       [sql(" where " + STOCK_JOIN + " and ((storegoods.kcnumber<>0 and storegoods.kcmoney=0)"
            " or (storegoods.kcnumber=0 and storegoods.kcmoney<>0) or storegoods.kcmoney<0)"),
        STORE, GOODS_NO, GOODS_NAME, GOODS_CLASS],
       [key("storegoods.id"), key("storegoods.storeid"), key("storegoods.goodsid"), key("goods.jhprice"),
        col("分店仓库", "store.name", 80)] + GOODS_COLS
       + [col("库存数量", "storegoods.kcnumber", 60), col("库存金额", "storegoods.kcmoney", 80),
          col("异常情况", "(case when storegoods.kcmoney<0 then '金额为负' when storegoods.kcnumber=0 "
                      "then '有金额无库存' else '有库存无金额' end) as ycqk", 90)],
       "", "order by store.name,goods.number")

# ---- other stock movements and loans: one row per goods


def goods_moves(name, types, store, figs, conds=None):
    where = " where " + AUDITED + " and " + LINES
    if len(types) == 1:
        where += " and maincheck.djtype='" + types[0] + "'"
    else:
        where += " and maincheck.djtype in (" + ",".join("'" + t + "'" for t in types) + ")"
    tables = ["maincheck", "detailcheck", "goods"]
    if store:
        tables.append("store")
        where += " and store.id=maincheck." + store
        place = [STORE]
    else:
        place = []
    report(name, tables, [sql(where)] + DATES + (conds or []) + GOODS_CONDS[:4] + place + [AGENT],
           [key("goods.id")] + GOODS_COLS + figs, goods_group(), "order by goods.number")


def figs(*pairs):
    return [col(cf, ef, 70) if not ef.startswith("truth-") else computed(cf, ef[6:]) for cf, ef in pairs]


goods_moves("报损查询", ["报损单"], "chstoreid",
            figs(("报损数量", "sum(detailcheck.number) as bssl"), ("报损金额", "sum(detailcheck.je) as bsje")))
goods_moves("报溢查询", ["报溢单"], "jhstoreid",
            figs(("报溢数量", "sum(detailcheck.number) as bysl"), ("报溢金额", "sum(detailcheck.je) as byje")))
goods_moves("赠送查询", ["赠送单"], "chstoreid",
            figs(("赠送数量", "sum(detailcheck.number) as zssl"), ("赠送金额", "sum(detailcheck.ckmoney) as zsje")),
            [PARTNER])
goods_moves("获赠查询", ["获赠单"], "jhstoreid",
            figs(("获赠数量", "sum(detailcheck.number) as hzsl"), ("获赠金额", "sum(detailcheck.rkmoney) as hzje")),
            [PARTNER])
TRANSFER_STORES = [cond("发货仓库", "name,maincheck.chstoreid,id", "分店仓库选择", 90, "store"),
                   cond("收货仓库", "name,maincheck.jhstoreid,id", "分店仓库选择", 90, "store")]
goods_moves("同价调拨查询", ["同价调拨单"], "",
            figs(("调拨数量", "sum(detailcheck.number) as dbsl"), ("调拨均价", "truth-dbjj"),
                 ("调拨金额", "sum(detailcheck.ckmoney) as dbje")), TRANSFER_STORES)
goods_moves("变价调拨查询", ["变价调拨单"], "",
            figs(("调拨数量", "sum(detailcheck.number) as dbsl"), ("出库金额", "sum(detailcheck.ckmoney) as ckje"),
                 ("调拨均价", "truth-dbjj"), ("调拨金额", "sum(detailcheck.je) as dbje"),
                 ("调拨毛利", "sum(detailcheck.ml) as dbml")), TRANSFER_STORES)
goods_moves("商品调价查询", ["商品调价单"], "jhstoreid",
            figs(("调价数量", "sum(detailcheck.number) as tjsl"), ("调价金额", "sum(detailcheck.je) as tjje")))
goods_moves("拆装/生产查询", ["拆装/生产单"], "",
            figs(("入库数量", "sum(detailcheck.rknumber) as rksl"), ("入库金额", "sum(detailcheck.rkmoney) as rkje"),
                 ("出库数量", "sum(detailcheck.cknumber) as cksl"), ("出库金额", "sum(detailcheck.ckmoney) as ckje")),
            [cond("原料仓库", "name,maincheck.chstoreid,id", "分店仓库选择", 90, "store"),
             cond("成品仓库", "name,maincheck.jhstoreid,id", "分店仓库选择", 90, "store")])

report("调拨流水帐查询", ["maincheck", "detailcheck", "goods"],
       [sql(" left join employee on employee.id=maincheck.agentid where " + AUDITED + " and " + LINES)]
       + DATES + TRANSFER_STORES + [GOODS_NO, GOODS_NAME, AGENT] + type_boxes("同价调拨单", "变价调拨单"),
       [key("maincheck.id"), col("单据日期", "maincheck.rq", 80), col("单据编号", "maincheck.number", 100),
        col("单据名称", "maincheck.djtype", 70),
        col("发货仓库", "maincheck.chstoreid", 70), col("收货仓库", "maincheck.jhstoreid", 70)]
       + GOODS_COLS[:2] + [col("数量", "detailcheck.number", 50), col("价格", "detailcheck.price", 60),
                           col("金额", "detailcheck.je", 70), col("出库金额", "detailcheck.ckmoney", 70),
                           col("经手人", "employee.name as jsrname", 60)],
       "", "order by maincheck.rq,maincheck.id,detailcheck.id")
report("加工检测记录查询", ["maincheck"],
       [sql(" left join maincheck pjd on pjd.id=maincheck.pjdid"
            " left join employee jgs on jgs.id=maincheck.jgsid left join employee jyy on jyy.id=maincheck.jyyid"
            " where " + AUDITED + " and maincheck.djtype='加工检测单'")]
       + DATES + [cond("单据编号", "maincheck.number", "", 100), cond("配镜单号", "pjd.number", "", 100),
                  cond("加工师", "name,maincheck.jgsid,id", "员工选择", 70, "employee"),
                  cond("检验员", "name,maincheck.jyyid,id", "员工选择", 70, "employee")],
       [key("maincheck.id"), col("单据日期", "maincheck.rq", 80), col("单据编号", "maincheck.number", 100),
        col("配镜单号", "pjd.number as pjdh", 100), col("加工师", "jgs.name as jgsname", 60),
        col("检验员", "jyy.name as jyyname", 60), col("镜架", "maincheck.jj", 120), col("镜片", "maincheck.jp", 120),
        col("说明", "maincheck.description", 150)],
       "", "order by maincheck.rq,maincheck.id")


def open_loans(name, side, caption):
    report(name, ["goodsinout", "customer", "goods"],
           [sql(" where customer.id=goodsinout.customerid and goods.id=goodsinout.goodsid and goodsinout."
                + side + "number<>0"),
            cond("客商全名", "customer.name", "往来客商选择", 130), GOODS_NO, GOODS_NAME, BRAND, GOODS_CLASS],
           [key("goodsinout.goodsid"), key("goodsinout.customerid"),
            col("客商全名", "customer.name as khname", 150), col("商品编号", "goods.number", GOODS_NO_WIDTH),
            col("商品全名", "goods.name", 160), col("商品品牌", "goods.pm", 90),
            col(caption + "数量", "goodsinout." + side + "number", 60),
            col(caption + "金额", "goodsinout." + side + "money", 80)],
           "", "order by customer.name,goods.name")


open_loans("借进商品查询", "jj", "借进")
open_loans("借出商品查询", "jc", "借出")
goods_moves("借进查询", ["借进单"], "jhstoreid",
            figs(("借进数量", "sum(detailcheck.number) as jjsl"), ("借进金额", "sum(detailcheck.rkmoney) as jjje")),
            [PARTNER])
goods_moves("借进还出查询", ["借进还出单"], "chstoreid",
            figs(("还出数量", "sum(detailcheck.number) as hcsl"), ("还出金额", "sum(detailcheck.ckmoney) as hcje")),
            [PARTNER])
goods_moves("借进转进货查询", ["借进转进货单"], "",
            figs(("进货数量", "sum(detailcheck.number) as jhsl"), ("平均进价", "truth-pjjj"),
                 ("进货金额", "sum(detailcheck.je) as jhje")), [PARTNER])
goods_moves("借出查询", ["借出单"], "chstoreid",
            figs(("借出数量", "sum(detailcheck.number) as jcsl"), ("借出金额", "sum(detailcheck.ckmoney) as jcje")),
            [PARTNER])
goods_moves("借出还回查询", ["借出还回单"], "jhstoreid",
            figs(("还回数量", "sum(detailcheck.number) as hhsl"), ("还回金额", "sum(detailcheck.rkmoney) as hhje")),
            [PARTNER])
goods_moves("借转销售查询", ["借转销售单"], "",
            figs(("销售数量", "sum(detailcheck.number) as xssl"), ("销售均价", "truth-xsjj"),
                 ("销售金额", "sum(detailcheck.je) as xsje")), [PARTNER])

# ---- orders and documents


def order_stats(name, types, store, delivered, outstanding, partner_xz):
    kinds = " and maincheck.djtype in (" + ",".join("'" + t + "'" for t in types) + ")"
    report(name, ["maincheck", "detailcheck", "goods", "customer"],
           [sql(" where " + AUDITED + kinds + " and " + LINES + " and customer.id=maincheck.customerid"
                " and detailcheck.number>ifnull(detailcheck.sfnumberhj,0)")]
           + DATES + [cond("客商全名", "customer.name", partner_xz, 130), GOODS_NO, GOODS_NAME,
                      cond("分店仓库", "name,maincheck." + store + ",id", "分店仓库选择", 90, "store"),
                      cond("订单编号", "maincheck.number", "", 100)],
           # The draft made from the result is priced at the order's own
           # price, the 价格 the grid shows (the server reads it as price2).
           [key("detailcheck.id"), key("maincheck.customerid"), key("detailcheck.goodsid"),
            key("detailcheck.price as price2"),
            col("商品编号", "goods.number", GOODS_NO_WIDTH), col("商品全名", "goods.name", 160),
            col("客商全名", "customer.name as khname", 150), col("订单编号", "maincheck.number", 100),
            col("订货日期", "maincheck.rq", 80), col("订货数量", "detailcheck.number", 60),
            col(delivered, "detailcheck.sfnumberhj", 60),
            col(outstanding[0], "(detailcheck.number-ifnull(detailcheck.sfnumberhj,0)) as " + outstanding[1], 70),
            col("价格", "detailcheck.price", 60)],
           "", "order by customer.name")


order_stats("进货订单统计", ["进货订单"], "jhstoreid", "到货数量", ("未到货数量", "wdhsl"), "供货商选择")
order_stats("销售订单统计", ["销售订单", "零售订单"], "chstoreid", "给货数量", ("未给货数量", "wghsl"), "往来客商选择")


def lens_orders(name, types, outstanding):
    kinds = " and maincheck.djtype in (" + ",".join("'" + t + "'" for t in types) + ")"
    lens_report(name, ["maincheck", "detailcheck", "goods"],
                sql(" where " + AUDITED + kinds + " and " + LINES + LENS),
                DATES + LENS_CONDS + [PARTNER],
                [col("订货数量", "sum(detailcheck.number) as dhsl", 60),
                 col(outstanding[0], "sum(detailcheck.number-ifnull(detailcheck.sfnumberhj,0)) as " + outstanding[1], 60)])


lens_orders("镜片进货订单统计", ["进货订单"], ("未到货数量", "wshsl"))
lens_orders("镜片销售订单统计", ["销售订单", "零售订单"], ("未给货数量", "wghsl"))

# The two document lists share their tables, columns and order with the
# document browser; only their conditions are kept here. The from list is
# maincheck alone: the joins the conditions and the store scope need come
# first, with the where part.
DOC_JOIN = (" left join employee on employee.id=maincheck.agentid"
            " left join store on " + SALE_STORE)
DOC_CONDS = DATES + [cond("单据类型", "maincheck.djtype", "单据类型选择", 90),
                     cond("单据编号", "maincheck.number", "", 100), PARTNER,
                     cond("经手人", "employee.name", "员工选择", 70), STORE, cond("摘要", "maincheck.zy", "", 100)]
REPORTS["经营历程查询"] = dict(conds=[sql(DOC_JOIN + " where maincheck.ifcheck='true'")] + DOC_CONDS
                          + [cond("订单编号", "maincheck.ddbh", "", 100)], shared=True)
REPORTS["业务草稿查询"] = dict(conds=[sql(DOC_JOIN + " where maincheck.ifcheck='false'")] + DOC_CONDS, shared=True)

# ---- prices

report("商品价格查询", ["goods"], GOODS_CONDS,
       [key("goods.id")] + GOODS_COLS
       + [col("零售价", "goods.lsprice", 60), col("批发价", "goods.price2", 60), col("售价3", "goods.price3", 60),
          col("售价4", "goods.price4", 60), col("调拨价", "goods.dbprice", 60), col("最近进价", "goods.jhprice", 60),
          col("建议零售价", "goods.jylsprice", 70), computed("进销差价", "jxcj")]
       + [col("默认折扣", "goods.lszk", 60)]
       + [col(level + "级会员折扣", "goods.lszk%d" % n, 80) for n, level in enumerate("一二三四五六七", start=1)],
       "", "order by goods.number")

# ---- receivables and customers

PARTNER_NO = cond("客商编号", "customer.number", "往来客商选择")
PARTNER_NAME = cond("客商全名", "customer.name", "往来客商选择", 130)
PARTNER_CLASS = cond("客商类别", "customer.class", PARTNER_TREE, 120)
CUSTOMER_KEYS = [cond("客户编号", "customer.number", "零售客户选择"), cond("客户全名", "customer.name", "零售客户选择", 120),
                 cond("手机号码", "customer.bp", "", 100)]
DOC_COLS = [col("单据日期", "maincheck.rq", 80), col("单据编号", "maincheck.number", 100),
            col("单据名称", "maincheck.djtype", 70)]
# Header amounts of a sales return are stored positive: sums over documents
# turn them round.
RETURN_TYPES = "('销售退货单','进货退货单')"


def signed(column):
    return "(case when maincheck.djtype in " + RETURN_TYPES + " then -" + column + " else " + column + " end)"


def quoted_list(types):
    return "(" + ",".join("'" + t + "'" for t in types) + ")"


report("应收应付查询", ["customer"], [PARTNER_NO, PARTNER_NAME, PARTNER_CLASS],
       [key("customer.id"), col("客商编号", "customer.number", 90), col("客商全名", "customer.name", 150),
        col("客商类别", "customer.class", 110), col("应收款", "customer.ysmoney", 80), col("应付款", "customer.yfmoney", 80),
        col("应收上限", "customer.ysuplimit", 70), col("应付上限", "customer.yfuplimit", 70),
        col("应收期限", "customer.ystime", 80), col("应付期限", "customer.yftime", 80), col("电话", "customer.lxphone", 100)],
       "", "order by customer.number")

RECEIVABLE_TYPES = ["零售单", "批发单", "借转销售单"]
PAYABLE_TYPES = ["进货单", "借进转进货单"]


def open_documents(name, types, side, settled, due):
    # One row per audited document not yet settled; the mark actions read the
    # document id from the last hidden column, the due-date actions from the first.
    report(name, ["maincheck", "customer"],
           [sql(" where customer.id=maincheck.customerid and " + AUDITED + " and maincheck.djtype in "
                + quoted_list(types) + " and maincheck.skje<maincheck.cjmoney")]
           + DATES + [cond("单据编号", "maincheck.number", "", 100), PARTNER_NO, PARTNER_NAME,
                      box("只显示超期" + side + "单据", "maincheck.ysrq", "", ticked=False, width=150)],
           [key("maincheck.id"), key("maincheck.id as djid")] + DOC_COLS
           + [col("客商编号", "customer.number", 90), col("客商全名", "customer.name", 140),
              col("成交金额", "maincheck.cjmoney", 80), col(settled, "maincheck.skje", 80),
              col(side + "金额", "(maincheck.cjmoney-maincheck.skje) as " + ("ysje" if side == "应收" else "yfje"), 80),
              col(due, "maincheck.ysrq", 80), computed("超期天数", "cqts"), col("联系电话", "customer.lxphone", 100)],
           "", "order by maincheck.ysrq,maincheck.rq,maincheck.id")


open_documents("应收单据查询", RECEIVABLE_TYPES, "应收", "收款金额", "应收期限")
open_documents("应付单据查询", PAYABLE_TYPES, "应付", "付款金额", "应付期限")

# The prescription the retail window saves with the sale.
PRESCRIPTION = [col("球镜(右)", "maincheck.abc75", 55), col("柱镜(右)", "maincheck.abc77", 55),
                col("轴向(右)", "maincheck.abc79", 55), col("球镜(左)", "maincheck.abc74", 55),
                col("柱镜(左)", "maincheck.abc76", 55), col("轴向(左)", "maincheck.abc78", 55),
                col("下加光", "maincheck.radd", 55), col("瞳距", "maincheck.ztj", 50),
                col("配镜度数(右)", "maincheck.rpjgd", 80), col("配镜度数(左)", "maincheck.lpjgd", 80)]
CUSTOMER_COLS = [col("客户编号", "customer.number", 90), col("客户全名", "customer.name", 100),
                 col("手机号码", "customer.bp", 100)]

# What a sale's customer spent, as his 消费 counts it: the cash received and
# what his stored-value cards paid for the document (less what went back to
# them). The card part is joined on the document, so the statement holds no
# "where" before its own.
SPENT = ("(maincheck.sfmoney+(select total(c.jsmoney)-total(c.zjmoney) from cardinout c inner join customer k"
         " on k.id=maincheck.customerid and c.checkid=maincheck.id)) as xfje")
# The record editor fills the first three conditions by caption.
report("配镜记录查询", ["maincheck", "customer"],
       [sql(" where customer.id=maincheck.customerid and " + AUDITED)] + CUSTOMER_KEYS + DATES
       + type_boxes("零售单", "销售退货单"),
       [key("maincheck.id"), key("maincheck.djtype"), key("maincheck.sfmoney")] + DOC_COLS[:2] + CUSTOMER_COLS
       + PRESCRIPTION + [col("收付金额", "maincheck.sfmoney", 80), col("消费金额", SPENT, 80)],
       "", "order by maincheck.rq,maincheck.id")
# A row per document and customer: the buyer with his points, the introducer
# with the points he was given.
report("积分变化查询", ["maincheck", "customer"],
       [sql(" where (customer.id=maincheck.customerid or customer.id=maincheck.jsrid) and " + AUDITED
            + " and (maincheck.jfchange<>0 or maincheck.jsrjfchange<>0)")] + CUSTOMER_KEYS + DATES,
       [key("maincheck.id"), key("customer.id as khid"), key("maincheck.customerid"), key("maincheck.jsrjfchange")]
       + DOC_COLS + CUSTOMER_COLS + [col("积分变化", "maincheck.jfchange", 70)],
       "", "order by maincheck.rq,maincheck.id")
# The sort keys rq, zt, class and jsr are names of the result; class is the
# note's, under its own name, though the customer has one too.
report("客户备注记录查询", ["customerbz"],
       [sql(" left join customer on customer.id=customerbz.customerid"),
        *dates_of("customerbz.rq"),
        cond("客户全名", "customer.name", "零售客户选择", 120), cond("主题", "customerbz.zt", "", 100),
        cond("类别", "customerbz.class", "", 90), cond("经手人", "customerbz.jsr", "员工选择", 70)],
       [key("customerbz.id"), col("日期", "customerbz.rq", 80), col("客户编号", "customer.number", 90),
        col("客户全名", "customer.name", 100), col("主题", "customerbz.zt", 120),
        col("类别", "customerbz.class as class", 90), col("内容", "customerbz.content", 200),
        col("经手人", "customerbz.jsr", 60), col("录入人", "customerbz.runner", 60)],
       "", "order by rq desc")

CUSTOMER_LIST = [col("编号", "customer.number", 80), col("全名", "customer.name", 100),
                 col("类别", "customer.class", 100), col("手机", "customer.bp", 100), col("电话", "customer.lxphone", 90)]
report("往来客商查询", ["customer"],
       [cond("编号", "customer.number", "", 80), cond("全名", "customer.name", "", 100),
        cond("拼音码", "spelling", "", 60), PARTNER_CLASS, cond("手机", "customer.bp", "", 100),
        cond("会员级别", "customer.hyjb", "", 70)],
       [key("customer.id")] + CUSTOMER_LIST
       + [col("邮编", "customer.yzbm", 60), col("通信地址", "customer.txaddress", 150),
          col("联系人", "customer.lxperzon", 60), col("联系电话", "customer.lxphone", 90),
          col("生日", "customer.birthday", 80), col("农历生日", "customer.nlsr", 80), col("会员级别", "customer.hyjb", 70),
          col("消费金额", "customer.xfmoney", 70), col("积分", "customer.jf", 60), col("配镜日期", "customer.pjrq", 80),
          col("应收款", "customer.ysmoney", 70), col("应付款", "customer.yfmoney", 70)],
       "", "order by customer.xfmoney desc")
# Customers whose audited sales in the period hold the goods asked for. The
# goods conditions go into the bracket the definition opens; the window closes
# it when the statement does not name the reversal flag in lower case (which is
# why the flag is spelled ifRollback here), and the store and sales-kind scopes
# after it apply to the outer store and maincheck.
report("消费群查询", ["customer", "maincheck", "store"],
       [sql(" where maincheck.customerid=customer.id and " + SALE_STORE
            + " and maincheck.ifcheck='true' and maincheck.ifRollback='false' and maincheck.djtype in "
            + quoted_list(["零售单", "批发单", "借转销售单"]))]
       + DATES + [PARTNER_CLASS, STORE, AGENT]
       + [sql(" and maincheck.id in (select detailcheck.checkid from detailcheck,goods"
              " where goods.id=detailcheck.goodsid")] + GOODS_CONDS[:4],
       [key("customer.id")] + CUSTOMER_LIST
       + [col("消费金额", "customer.xfmoney", 70), col("积分", "customer.jf", 60), col("配镜日期", "customer.pjrq", 80)],
       "group by customer.id", "order by customer.xfmoney desc")


def customer_count(name, column):
    # The chart reads the fields named after the column and "number".
    value = "ifnull(nullif(customer." + column + ",''),'未填写')"
    report(name, ["customer"],
           [sql(" where customer.class like '/零售客户%'"), PARTNER_CLASS, cond("会员级别", "customer.hyjb", "", 70),
            *dates_of("customer.pjrq")],
           [key(value + " as k" + column), col("客户" + ("职业" if column == "business" else "来店原因"),
                                               value + " as " + column, 150),
            col("人数", "count(customer.id) as number", 60)],
           "group by " + value, "order by number desc")


customer_count("客户职业统计", "business")
customer_count("客户来店原因统计", "whycome")


def receipts(name, who, types, money_caption, extra_where, conds, key_cols):
    report(name, ["maincheck", who],
           [sql(" where " + who + ".id=maincheck." + ("agentid" if who == "employee" else "customerid") + " and "
                + AUDITED + " and maincheck.djtype in " + quoted_list(types) + extra_where)] + DATES + conds,
           key_cols + [col(money_caption, "sum(" + signed("maincheck.sfmoney") + ") as sfmoney", 90)],
           "group by " + who + ".id", "order by sfmoney desc")


SALE_RECEIPTS = ["零售单", "批发单", "借转销售单", "销售退货单", "收款单"]
receipts("供货商收款统计", "customer", ["进货单", "借进转进货单", "进货退货单", "付款单"], "收款总数",
         " and customer.class like '/供货商%'", [cond("供货商", "customer.name", "供货商选择", 130)],
         [key("customer.id"), col("供货商编号", "customer.number", 90), col("供货商名称", "customer.name", 150)])
receipts("客户回款统计", "customer", SALE_RECEIPTS, "回款总数", " and customer.class not like '/供货商%'",
         [PARTNER_NO, PARTNER_NAME, PARTNER_CLASS],
         [key("customer.id"), col("客户编号", "customer.number", 90), col("客户名称", "customer.name", 150),
          col("客户类别", "customer.class", 110)])
report("客户介绍人数查询", ["maincheck", "customer"],
       [sql(" where customer.id=maincheck.jsrid and " + AUDITED + " and maincheck.djtype in "
            + quoted_list(["零售单", "批发单", "销售退货单"])),
        cond("介绍人编号", "customer.number", "零售客户选择"), cond("介绍人姓名", "customer.name", "零售客户选择", 100)] + DATES,
       [key("customer.id"), col("介绍人编号", "customer.number", 90), col("介绍人姓名", "customer.name", 100),
        col("介绍人数合计", "count(distinct maincheck.customerid) as jsrs", 90),
        col("成交金额合计", "sum(" + signed("maincheck.cjmoney") + ") as cjje", 90),
        col("实收金额合计", "sum(" + signed("maincheck.sfmoney") + ") as ssje", 90)],
       "group by customer.id", "order by customer.number")

# ---- staff: the charts read the employee's name as the field name

STAFF_NAME = cond("职员姓名", "employee.name", "员工选择", 80)
STAFF_COLS = [key("employee.id"), col("职员编号", "employee.number", 80), col("职员名称", "employee.name", 90)]

receipts("职员回款统计", "employee", SALE_RECEIPTS, "回款总数", "",
         [cond("职员编号", "employee.number", "员工选择"), cond("职员名称", "employee.name", "员工选择")], STAFF_COLS)
report("职员提成查询", ["maincheck", "detailcheck", "employee"],
       [sql(" where " + AUDITED + " and detailcheck.checkid=maincheck.id and employee.id=maincheck.agentid"),
        STAFF_NAME] + DATES
       + [cond("提成计算公式：（营业员销售额－任务额", "rwe", "", 60), cond("）*提成比例(%)", "tcbl", "", 50)] + SALE_BOXES,
       STAFF_COLS + [col("销售金额", "sum(detailcheck.je) as xsje", 90), computed("提成", "tc", 80)],
       "group by employee.id", "order by xsje desc")


def staff_count(name, idcol, types, caption, field, counted):
    report(name, ["maincheck", "employee"],
           [sql(" where employee.id=maincheck." + idcol + " and " + AUDITED + " and maincheck.djtype in "
                + quoted_list(types)), STAFF_NAME] + DATES,
           STAFF_COLS + [col(caption, counted + " as " + field, 70)],
           "group by employee.id", "order by " + field + " desc")


staff_count("职员验光次数查询", "ygsid", ["零售单"], "验光次数", "ygcs", "count(maincheck.id)")
# A processing and inspection slip is one pair of spectacles made.
staff_count("职员制镜数量查询", "jgsid", ["加工检测单"], "制镜数量", "zjsl", "count(maincheck.id)")

# ---- finance: the subjects of one kind, with the month's movement and the balance


def subjects(name, where):
    report(name, ["subject"], [sql(" where " + where)],
           [key("subject.id"), col("科目编号", "subject.number", 90), col("科目名称", "subject.name", 150),
            col("本月发生额", "subject.bymoney", 90), col("累计余额", "subject.ljmoney", 90)],
           "", "order by subject.number,subject.id")


subjects("现金银行查询", "(subject.name='现金' or subject.class like '%银行存款合计%')")
subjects("费用支出查询", "subject.class like '%费用合计%'")
subjects("其它收入查询", "subject.class like '%其它收入合计%'")
subjects("固定资产查询", "subject.class like '%固定资产合计%'")
report("现金银行回款统计", ["maincheck"],
       [sql(" left join customer on customer.id=maincheck.customerid"
            " left join subject on subject.id=maincheck.subjectid"
            " where " + AUDITED + " and maincheck.sfmoney<>0 and maincheck.djtype in " + quoted_list(SALE_RECEIPTS))]
       + DATES + [cond("单据编号", "maincheck.number", "", 100), cond("客商全名", "customer.name", "往来客商选择", 130),
                  cond("收款帐户", "subject.name", "科目选择", 100)],
       [key("maincheck.id")] + DOC_COLS + [col("客商全名", "customer.name", 130), col("收款帐户", "subject.name", 90),
                                           col("收款金额", signed("maincheck.sfmoney") + " as skhj", 90)],
       "", "order by maincheck.rq,maincheck.id")

# ---- salaries, spectacles, messages, cards and affairs

PAY_CONDS = [cond("年份", "pay.nf", "", 50), cond("月份", "pay.yf", "", 40), cond("部门", "pay.bm", "", 80)]
PAY_FIGS = [("应发工资", "yfmoney"), ("应扣工资", "ykmoney"), ("实发工资", "sfmoney")]
report("职员工资查询", ["pay"], PAY_CONDS + [cond("职员姓名", "pay.employeename", "员工选择", 80)],
       [key("pay.id"), col("年份", "pay.nf", 50), col("月份", "pay.yf", 40), col("部门", "pay.bm", 80),
        col("职员姓名", "pay.employeename", 80)] + [col(c, "pay." + f, 80) for c, f in PAY_FIGS],
       "", "order by pay.nf,cast(pay.yf as integer),pay.bm,pay.employeename")
report("部门工资查询", ["pay"], PAY_CONDS,
       [key("pay.bm as bmid"), col("年份", "pay.nf", 50), col("月份", "pay.yf", 40), col("部门", "pay.bm", 100),
        col("人数", "count(pay.id) as rs", 50)] + [col(c, "sum(pay." + f + ") as " + f, 90) for c, f in PAY_FIGS],
       "group by pay.nf,pay.yf,pay.bm", "order by pay.nf,cast(pay.yf as integer),pay.bm")


def spectacles(name, state):
    # The state actions read the document id from the last hidden column
    # (one row) and from the first (all rows); the SMS action the customer's
    # name and mobile.
    report(name, ["maincheck"],
           [sql(" left join customer on customer.id=maincheck.customerid where " + AUDITED
                + " and maincheck.yjstate='" + state + "'")]
           + DATES + [cond("单据编号", "maincheck.number", "", 100), cond("客户姓名", "customer.name", "零售客户选择", 100),
                      cond("客户手机", "customer.bp", "", 100)],
           [key("maincheck.id"), key("maincheck.id as djid")] + DOC_COLS[:2]
           + [col("客户编号", "customer.number", 90), col("客户姓名", "customer.name", 90),
              col("客户手机", "customer.bp", 100), col("镜架", "maincheck.jj", 100), col("镜片", "maincheck.jp", 100),
              col("取镜日期", "maincheck.qjrq", 80), col("状态", "maincheck.yjstate", 70),
              col("说明", "maincheck.description", 150)],
           "", "order by maincheck.rq,maincheck.id")


spectacles("加工查询", "等待加工")
spectacles("配送查询", "等待配送")
spectacles("取镜查询", "等待取镜")

SMS_WAYS = ["手动发送", "手动接收", "自动发送", "自动接收"]
report("短信收发记录查询", ["noteinout"],
       [sql(" left join customer on customer.id=noteinout.customerid"),
        cond("客户编号", "customer.number", "零售客户选择"), cond("客户全名", "customer.name", "零售客户选择", 120),
        cond("手机号码", "noteinout.sjnumber", "", 100),
        *dates_of("noteinout.rq")]
       + [box(w, "noteinout.way", w, width=80) for w in SMS_WAYS],
       [key("noteinout.id"), key("noteinout.customerid"), col("日期", "noteinout.rq", 80), col("时间", "noteinout.sj", 70),
        col("收发方式", "noteinout.way", 70), col("手机号码", "noteinout.sjnumber", 100),
        col("客户姓名", "customer.name", 90), col("内容", "noteinout.content", 260), col("操作员", "noteinout.runner", 60)],
       "", "order by noteinout.rq,noteinout.sj,noteinout.id")
report("消息记录查询", ["news"],
       [*dates_of("news.rq"),
        cond("发送人", "news.fsr", "操作员选择", 80), cond("主题", "news.zt", "", 120)],
       [key("news.id"), col("日期", "news.rq", 80), col("时间", "news.sj", 70), col("发送人", "news.fsr", 70),
        col("接收人", "news.jsr", 120), col("主题", "news.zt", 120), col("内容", "news.content", 260)],
       "", "order by news.rq desc,news.sj desc")
# The journal's note: the longest the server writes, the undoing of a top-up
# ("删除其它收入单草稿【000002】，扣回此单的储值卡充值：【12345.67】。"), reads
# whole; at 1024x768 the list scrolls sideways to it rather than cut it.
CARD_NOTE_WIDTH = 430
# A row that gives a move back: one under the mark or document of the moves
# (checkid) going the other way than the first move there. A window, a
# document and its reversal only ever move one way of their own (a sale
# spends, an other income tops up), so the other way is always the undoing
# of theirs: a spend put back on the card, or a top-up taken off it again.
CARD_FIRST_MOVE = ("(select f.zjmoney>0 from cardinout f where f.id=(select min(g.id) from cardinout g "
                   "where g.checkid=cardinout.checkid and g.cardid=cardinout.cardid and (g.zjmoney>0 or g.jsmoney>0)))")
CARD_GIVEN_BACK = "cardinout.checkid<>0 and (cardinout.zjmoney>0)<>" + CARD_FIRST_MOVE


def card_amount(column, given_back, alias):
    picked = ("case when %s then cardinout.%s else 0.0 end" if given_back
              else "case when %s then 0.0 else cardinout.%s end") % (CARD_GIVEN_BACK, column)
    return picked + " as " + alias


report("储值卡充值消费记录查询", ["cardinout", "card"],
       [sql(" where card.id=cardinout.cardid"),
        *dates_of("cardinout.rq"),
        cond("卡号", "card.number", "", 100), cond("持卡人", "card.name", "", 90)],
       [key("cardinout.id"), col("日期", "cardinout.rq", 80), col("卡号", "card.number", 100),
        col("持卡人", "card.name", 90), col("充值金额", card_amount("zjmoney", False, "zjmoney"), 80),
        col("消费金额", card_amount("jsmoney", False, "jsmoney"), 80),
        col("退回消费", card_amount("zjmoney", True, "thmoney"), 70),
        col("扣回充值", card_amount("jsmoney", True, "khmoney"), 70),
        # The document the move paid or topped up, once saved; a text always,
        # so that a list of moves without one shows empty cells, not 0.
        col("单据", "case when exists (select 1 from maincheck m where m.id=cardinout.checkid) "
                    "then (select m.djtype||'【'||m.number||'】' from maincheck m where m.id=cardinout.checkid) "
                    "else '' end as djname", 150),
        col("说明", "cardinout.description", CARD_NOTE_WIDTH), col("操作员", "cardinout.runner", 60)],
       "", "order by cardinout.rq,cardinout.id")
# Column 1 holds the affair's customer (none for an affair of nobody); the
# sort keys rq, jsr and ifwc are names of the result. Affairs are due ahead:
# both dates keep the last value, so the list shows the days to come.
report("事务查询", ["customersw"],
       [sql(" left join customer on customer.id=customersw.customerid"),
        *dates_of("customersw.rq", "上一次的值"),
        cond("客户姓名", "customer.name", "零售客户选择", 100), cond("是否已处理", "customersw.ifwc", "", 40),
        cond("经手人", "customersw.jsr", "员工选择", 70)],
       [key("customersw.id"), key("customersw.customerid"), col("日期", "customersw.rq", 80),
        col("提醒内容", "customersw.txnr", 220), col("客户姓名", "customer.name", 90), col("客户手机", "customer.bp", 100),
        col("是否已处理", "customersw.ifwc", 70), col("经手人", "customersw.jsr", 60),
        col("事务类别", "customersw.class", 80), col("录入人", "customersw.runner", 60)],
       "", "order by ifwc,rq")

ORDER = ["进货查询", "进货流水帐查询", "镜片进货查询", "隐形眼镜进货查询",
         "销售日报查询", "销售月报查询", "品牌销售查询", "镜片销售查询", "隐形眼镜销售查询", "商品销售查询",
         "客户销售查询", "职员销售查询", "仓库销售查询", "供货商销售查询", "验光师销售查询", "配镜师销售查询",
         "加工师销售查询", "检验员销售查询", "销售流水帐查询", "销售成本查询",
         "库存查询", "库存盘点", "品牌库存查询", "商品批号跟踪查询", "镜架库存查询", "镜片库存查询", "隐形眼镜库存查询",
         "库存上限报警", "库存下限报警", "全部仓库上下限设置", "成本异常报警",
         "报损查询", "报溢查询", "赠送查询", "获赠查询", "同价调拨查询", "变价调拨查询", "调拨流水帐查询", "商品调价查询",
         "拆装/生产查询", "加工检测记录查询",
         "借进商品查询", "借出商品查询", "借进查询", "借进还出查询", "借进转进货查询", "借出查询", "借出还回查询",
         "借转销售查询",
         "进货订单统计", "销售订单统计", "镜片进货订单统计", "镜片销售订单统计", "经营历程查询", "业务草稿查询",
         "商品价格查询",
         "应收应付查询", "应收单据查询", "应付单据查询", "配镜记录查询", "积分变化查询", "客户备注记录查询", "往来客商查询",
         "消费群查询", "客户职业统计", "客户来店原因统计", "供货商收款统计", "客户回款统计", "客户介绍人数查询",
         "职员回款统计", "职员提成查询", "职员验光次数查询", "职员制镜数量查询",
         "现金银行查询", "费用支出查询", "其它收入查询", "固定资产查询", "现金银行回款统计",
         "职员工资查询", "部门工资查询", "加工查询", "配送查询", "取镜查询", "短信收发记录查询", "消息记录查询",
         "储值卡充值消费记录查询", "事务查询"]


def row(rname, setname, ord_, **kw):
    r = dict(rname=rname, setname=setname, ord=ord_, etname="", efname="", cfname="", width=0, ifr="true",
             wobject="", xzname="", xzparam="", default="", content="", qstring="")
    r.update(kw)
    return r


def rows_of(name, d):
    out = []
    if not d.get("shared"):
        for t in d["tables"]:
            out.append(row(name, "查询表名", 0, etname=t))
    hidden_sql = 0
    shown = 0
    for c in d["conds"]:
        if "qstring" in c:
            hidden_sql -= 1
            out.append(row(name, "查询条件", hidden_sql, qstring=c["qstring"]))
            continue
        shown += 1
        out.append(row(name, "查询条件", shown, etname=c["etname"], efname=c["efname"], cfname=c["cfname"],
                       width=c["width"], wobject=c["wobject"], xzname=c["xzname"], xzparam=c.get("xzparam", ""),
                       default=c["default"], content=c.get("content", "")))
    if d.get("shared"):
        return out
    keys = [c for c in d["cols"] if not c["cfname"]]
    shown_cols = [c for c in d["cols"] if c["cfname"]]
    for i, c in enumerate(keys):
        out.append(row(name, "查询结果", i - len(keys) + 1, etname=d["tables"][0], efname=c["efname"]))
    for i, c in enumerate(shown_cols, start=1):
        out.append(row(name, "查询结果", i, etname=d["tables"][0], efname=c["efname"], cfname=c["cfname"],
                       width=c["width"]))
    if d["group"]:
        out.append(row(name, "分组", 0, qstring=d["group"]))
    if d["order"]:
        out.append(row(name, "排序", 0, qstring=d["order"]))
    return out


def text(v):
    return str(v).replace("\\", "\\\\")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if sorted(ORDER) != sorted(REPORTS) or len(ORDER) != 87:
        raise SystemExit("report list out of step")
    lines = ["# The standard reports of the report window: tables, conditions, columns, group and order",
             "# (made by tools/gen_seed_readset_reports.py; edit the script, not this file).",
             "\t".join("def" if c == "default" else c for c in COLUMNS)]
    for name in ORDER:
        for r in rows_of(name, REPORTS[name]):
            lines.append("\t".join(text(r["default" if c == "def" else c]) for c in COLUMNS))
    path = os.path.join(root, "data", "seed", "local", "78-readset-reports.tsv")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
