#!/usr/bin/env python3
"""Writes the definitions of the computed reports of the report window into
data/seed/local/79-readset-computed.tsv: the stock movement tables, the sales
and stock distributions, the account receipts, the sales statistics per
employee and customer and the employee receivables.

These reports fold the server's rows on the client, so their result columns
name the staged columns (and, for the statistics, aggregates over them), not
server columns. The conditions are read as in the ordinary reports: a row
with a qstring is a fixed piece of SQL (joins, the where part, the audited
documents filter) with a negative ord; shown conditions are numbered from 1.

The store and account columns of the distributions and receipts are not
seeded: every run adds a column per store (account) and drops the columns of
names that are gone.

Run from the repository root:  python3 tools/gen_seed_readset_computed.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_seed_readset_reports import (AUDITED, COLUMNS, DATES, GOODS_CLASS, GOODS_NAME, GOODS_NO, GOODS_NO_WIDTH, LINES, SALE_BOXES, SALE_JOIN,
                                      SALE_STORE, SALE_WHERE, STOCK_JOIN, STORE, BRAND, GHS, box, col, cond, key, rows_of, sql, text,
                                      type_boxes)

# A line counts in the store posting moves it from or to: the in store, or
# the out store, which is the lens store for a sale's lenses and the frame
# store for its frames when the document names them. One store row per line
# and store; the database reaches both by key.
LINE_OUT_STORE = ("case when maincheck.jpstoreid>0 and goods.class like '/镜片%' then maincheck.jpstoreid"
                  " when maincheck.jjstoreid>0 and goods.class like '/镜架%' then maincheck.jjstoreid"
                  " else maincheck.chstoreid end")
MOVE_WHERE = (" where " + AUDITED + " and " + LINES
              + " and store.id in (maincheck.jhstoreid," + LINE_OUT_STORE + ")")

# Every type whose posting writes stock figures, in the menu's order; the
# transfers and the dismantling documents follow their stores.
STOCK_TYPES = ["进货单", "进货退货单", "零售单", "批发单", "销售退货单", "报损单", "报溢单", "赠送单", "获赠单", "商品调价单",
               "借出单", "借出还回单", "借进单", "借进还出单"]
STORE_TYPES = ["同价调拨单", "变价调拨单", "拆装单"]


def figure(name, width=70):
    # The staged column is its own caption.
    return col(name, name, width)


def movement_figures():
    cols = [col("上期库存余量", "sqnumber", 80), col("上期库存余额", "sqmoney", 80)]
    for t in STOCK_TYPES + STORE_TYPES:
        for part in ("入库数量", "入库金额", "出库数量", "出库金额"):
            cols.append(figure(t + part, 15 * len(t + part) // 2 + 20))
    cols += [col("本期合计入库数量", "本期入库数量", 100), col("本期合计入库金额", "本期入库金额", 100),
             col("本期合计出库数量", "本期出库数量", 100), col("本期合计出库金额", "本期出库金额", 100),
             col("本期余量", "bqnumber", 70), col("本期余额", "bqmoney", 80)]
    return cols


MOVE_CONDS = ([sql(MOVE_WHERE)] + DATES
              + [STORE, GOODS_NO, GOODS_NAME, GOODS_CLASS, cond("拼音码", "goods.spelling", "", 70), GHS, BRAND,
                 box("不显示库存为零且库存无变化的商品", "storegoods.kcnumber", "", ticked=False, width=230)])
MOVE_TABLES = ["maincheck", "detailcheck", "goods", "store"]

REPORTS = []
# The by-class layouts read their columns from the staged rows; their
# conditions and tables are the report's.
STAGED = ["readtemp"]


def report(name, tables, conds, cols, group="", order=""):
    REPORTS.append((name, dict(tables=tables, conds=conds, cols=cols, group=group, order=order)))


# ---- stock movement tables

report("进销存变动表", MOVE_TABLES, MOVE_CONDS,
       [key("goodsid"), col("商品编号", "goodsnumber", GOODS_NO_WIDTH), col("商品全名", "goodsname", 150), col("单位", "unit", 40),
        col("供货商", "ghs", 100), col("产地", "cd", 70), col("零售价", "lsprice", 60)] + movement_figures())
report("进销存变动表按类查询", STAGED, [], [col("商品类别", "goodsclass", 120)] + movement_figures())
report("品牌进销存变动表", MOVE_TABLES, MOVE_CONDS,
       [key("goodspm"), col("品牌", "goodspm", 120)] + movement_figures())

# ---- distributions

SALE_DIST_CONDS = ([sql(SALE_JOIN + SALE_WHERE)] + DATES + [STORE, GOODS_NO, GOODS_NAME, GOODS_CLASS, BRAND] + SALE_BOXES)
SALE_DIST_TABLES = ["maincheck", "detailcheck", "goods"]
report("商品销售分布查询", SALE_DIST_TABLES, SALE_DIST_CONDS,
       [key("id"), col("商品编号", "goodsnumber", GOODS_NO_WIDTH), col("商品全名", "goodsname", 150), col("合计数量", "hjnumber", 70)],
       "", "order by goods.number,goods.id")
report("商品销售分布按类查询", STAGED, [], [key("id"), col("商品类别", "class", 120), col("合计数量", "hjnumber", 70)])
report("品牌销售分布查询", SALE_DIST_TABLES, SALE_DIST_CONDS,
       [key("goodspm"), col("品牌", "goodspm", 120), col("合计数量", "hjnumber", 70)], "", "order by goods.pm")

STOCK_DIST_CONDS = ([sql(" where " + STOCK_JOIN), STORE, GOODS_NO, GOODS_NAME, GOODS_CLASS, BRAND,
                     box("不显示库存为零的商品", "storegoods.kcnumber", "0", ticked=False, width=150)])
STOCK_DIST_TABLES = ["storegoods", "goods", "store"]
report("商品库存分布查询", STOCK_DIST_TABLES, STOCK_DIST_CONDS,
       [key("id"), col("商品编号", "goodsnumber", GOODS_NO_WIDTH), col("商品全名", "goodsname", 150), col("库存总量", "kcnumber", 70)],
       "", "order by goods.number,goods.id")
report("商品库存分布按类查询", STAGED, [], [key("id"), col("商品类别", "goodsclass", 120), col("库存总量", "kcnumber", 70)])
report("品牌库存分布查询", STOCK_DIST_TABLES, STOCK_DIST_CONDS,
       [key("goodspm"), col("品牌", "goodspm", 120), col("库存总量", "kcnumber", 70)],
       "group by goods.pm,store.name", "order by goods.pm")

# ---- account receipts

RECEIPT_TYPES = ["零售单", "批发单", "借转销售单", "收款单", "销售退货单"]
# A receipt's lines name its accounts; any other document comes once, on its
# own account. Only the cash and bank accounts count.
RECEIPT_JOIN = (" left join detailcheck on detailcheck.checkid=maincheck.id and maincheck.djtype='收款单'"
                " join subject on subject.id=(case when maincheck.djtype='收款单' then detailcheck.subjectid else maincheck.subjectid end)"
                " left join store on " + SALE_STORE
                + " where " + AUDITED
                + " and maincheck.djtype in (" + ",".join("'" + t + "'" for t in RECEIPT_TYPES) + ")"
                + " and (subject.name='现金' or subject.class like '%银行存款合计%')")
RECEIPT_CONDS = [sql(RECEIPT_JOIN)] + DATES + [STORE] + type_boxes(*RECEIPT_TYPES)
report("单据帐户收款情况查询", ["maincheck"], RECEIPT_CONDS + [cond("单据编号", "maincheck.number", "", 100)],
       [key("djid"), col("单据日期", "djrq", 80), col("单据编号", "djbh", 100), col("单据名称", "djlx", 80),
        col("分店仓库", "fdck", 80), col("收款合计", "skhj", 80)],
       "", "order by maincheck.id")
report("分店帐户收款情况查询", ["maincheck"], RECEIPT_CONDS,
       [key("storeid"), col("分店仓库", "fdck", 100), col("收款合计", "skhj", 80)],
       "group by store.id,store.name,maincheck.djtype,subject.name", "order by store.id")

# ---- sales statistics and employee receivables

PERSON_FIGURES = [col("销售收入", "sum(xssr) as xssr", 80), col("销售毛利", "sum(xsml) as xsml", 80),
                  col("其它收入", "sum(qtsr) as qtsr", 80), col("费用合计", "sum(fyhj) as fyhj", 80),
                  col("本期创利", "total(xsml)+total(qtsr)-total(fyhj) as bqcl", 80)]
report("职员销售统计", ["maincheck", "detailcheck", "employee"],
       [sql(" where maincheck.id=detailcheck.checkid and employee.id=maincheck.agentid and " + AUDITED)] + DATES
       + [cond("职员编号", "employee.number", "员工选择", 80), cond("职员名称", "employee.name", "员工选择", 80)]
       + type_boxes("零售单", "批发单", "销售退货单", "借转销售单", "其它收入单", "现金费用单", "一般费用单"),
       [key("id"), col("职员编号", "employeenumber", 80), col("职员名称", "employeename", 80)] + PERSON_FIGURES,
       "group by employee.id,employee.number,employee.name,maincheck.djtype")
# The type boxes follow the customer's name, which ends with a quote: the
# first ticked box opens a group of its own and the others join it.
report("客户销售统计", ["maincheck", "detailcheck", "customer"],
       [sql(" where maincheck.id=detailcheck.checkid and customer.id=maincheck.customerid and " + AUDITED)] + DATES
       + [cond("客户编号", "customer.number", "往来客商选择", 90), cond("客户全名", "customer.name", "往来客商选择", 130)]
       + type_boxes("零售单", "批发单", "销售退货单", "借转销售单"),
       [key("id"), col("客户编号", "customernumber", 90), col("客户全名", "customername", 130)] + PERSON_FIGURES,
       "group by customer.id,customer.number,customer.name,maincheck.djtype")
report("职员应收应付款统计", ["maincheck", "subchange", "subject", "employee"],
       [sql(" where subchange.checkid=maincheck.id and subject.id=subchange.subjectid and employee.id=maincheck.agentid and "
            + AUDITED + " and subject.name in ('应收款','应付款')")] + DATES
       + [cond("职员编号", "employee.number", "员工选择", 80), cond("职员名称", "employee.name", "员工选择", 80)],
       [col("职员编号", "employeenumber", 80), col("职员名称", "employeename", 80), col("应收款", "ysmoney", 90),
        col("应付款", "yfmoney", 90)],
       # the pivot needs one employee's rows together
       "group by employee.id,employee.number,employee.name,subject.name order by employee.id")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(REPORTS) != 14:
        raise SystemExit("report list out of step")
    lines = ["# The computed reports of the report window: tables, conditions, staged columns, group and order",
             "# (made by tools/gen_seed_readset_computed.py; edit the script, not this file).",
             "\t".join("def" if c == "default" else c for c in COLUMNS)]
    for name, d in REPORTS:
        for r in rows_of(name, d):
            lines.append("\t".join(text(r["default" if c == "def" else c]) for c in COLUMNS))
    path = os.path.join(root, "data", "seed", "local", "79-readset-computed.tsv")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
