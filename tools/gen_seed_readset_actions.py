#!/usr/bin/env python3
"""Writes the definitions of the details that the report actions on goods and
stock open from a row into data/seed/local/79-readset-actions.tsv, in the
source format of 78-readset-reports.tsv:

- 单仓库上下限设置: the limits of one goods item per store (handed
  "where storeid=store.id and goodsid=…");
- 职员回款详情, 客户回款详情: the documents behind a payment-return row;
- 商品分布查询: the stock of a goods item per store, staged in readtemp;
- 资产负债表(平衡表)每月比较查询: the owner's equity month by month, staged;
- 进货渠道查询: the purchases of a goods item or class per supplier, handed
  the where part (joins included) of 进货查询.

Run from the repository root:  python3 tools/gen_seed_readset_actions.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_seed_readset_details as details  # noqa: E402

col, key, shown, text, COLUMNS = details.col, details.key, details.shown, details.text, details.COLUMNS

ACTIONS = []


def detail(name, tables, conds, cols, group="", order=""):
    ACTIONS.append((name, dict(tables=tables, conds=conds, cols=cols, group=group, order=order)))


detail("单仓库上下限设置", ["storegoods", "store"], shown("商品编号", "商品全名", width=120),
       [key("storegoods.id"), key("storegoods.storeid"), key("storegoods.goodsid"),
        col("分店仓库", "store.name", 100), col("库存数量", "storegoods.kcnumber", 70),
        col("库存上限", "storegoods.uplimit", 70), col("库存下限", "storegoods.downlimit", 70)],
       "", "order by store.number")

RETURN_COLS = [key("maincheck.id"), key("maincheck.sfmoney as sfmoney")] + details.DOC_COLS + [
    col("往来单位", details.PARTNER, 120), col("分店仓库", details.OUT_STORE, 80),
    col("回款金额", "maincheck.sfmoney", 80), col("成交金额", "maincheck.cjmoney", 80),
    col("经手人", details.AGENT, 60), col("摘要", "maincheck.zy", 120)]
detail("职员回款详情", ["maincheck", "customer", "employee"], shown("起始日期", "终止日期", "分店仓库", "职员名称"),
       RETURN_COLS, "", "order by maincheck.rq,maincheck.id")
detail("客户回款详情", ["maincheck", "customer", "employee"], shown("起始日期", "终止日期", "分店仓库", "客户全名"),
       RETURN_COLS, "", "order by maincheck.rq,maincheck.id")

detail("商品分布查询", ["readtemp"], shown("价格方式", "商品全名", width=140),
       [key("id"), col("分店仓库", "storename", 140), col("库存数量", "kcnumber", 80), col("成本均价", "cbjj", 80),
        col("库存金额", "kcmoney", 100)])

detail("资产负债表(平衡表)每月比较查询", ["readtemp"], shown("科目类别", width=140),
       [key("id"), col("月份", "yf", 90), col("本期发生额", "bymoney", 100), col("期末余额", "ljmoney", 100)])

# The class captions are renamed by the action to the full names (and back
# for a by-class row), so they are stored under the full names.
detail("进货渠道查询", ["maincheck", "detailcheck", "goods", "store"],
       shown("起始日期", "终止日期", "商品编号", "商品全名", "品名", "分店仓库", "供货商", "经手人"),
       [key("maincheck.customerid"),
        col("供货商", "(select name from customer where customer.id=maincheck.customerid) as ghsname", 160),
        col("进货次数", "count(distinct maincheck.id) as jhcs", 70),
        col("进货数量", "sum(detailcheck.number) as jhsl", 70), col("进货金额", "sum(detailcheck.je) as jhje", 90),
        col("最近进货日期", "max(maincheck.rq) as zjrq", 90)],
       "group by maincheck.customerid", "order by jhje desc")


def main():
    details.write_tsv(
        "79-readset-actions.tsv",
        ["The details that the goods and stock report actions open from a row",
         "(made by tools/gen_seed_readset_actions.py; edit the script, not this file)."],
        ACTIONS)


if __name__ == "__main__":
    main()
