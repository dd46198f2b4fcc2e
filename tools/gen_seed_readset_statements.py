#!/usr/bin/env python3
"""Writes the four account statements that the button 往来对帐 of the
receivable and payable reports stages in readtemp into
data/seed/local/79-readset-statements.tsv, in the source format of
78-readset-reports.tsv:

- 应收对帐查询 / 应付对帐查询: every line of the period's documents with its
  goods, the discount and payment rows and the running balance;
- 应收对帐按类查询 / 应付对帐按类查询: the same with the lines summed by goods
  class and price.

The condition rows only show what produced the statement: the action
writes the customer, the opening balance, the limit and the period.

Run from the repository root:  python3 tools/gen_seed_readset_statements.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_seed_readset_details as details  # noqa: E402

col, key, shown, text, COLUMNS = details.col, details.key, details.shown, details.text, details.COLUMNS

STATEMENTS = []


def statement(side, by_class):
    name = side + "对帐" + ("按类查询" if by_class else "查询")
    conds = shown("往来客商", width=140) + shown("此前" + side + "余额", side + "上限", "起始日期", "终止日期")
    # Narrow enough that the balance shows at 1024 x 768.
    goods = [col("商品类别", "goodsclass", 150)] if by_class else [col("商品编号", "goodsnumber", details.GOODS_NO_WIDTH), col("商品全名", "goodsname", 100)]
    cols = ([key("id"), col("单据日期", "rq", 84), col("单据名称", "djtype", 70), col("单据编号", "djnumber", 74),
             col("订单编号", "ddbh", 60), col("说明", "description", 60)] + goods
            + [col("数量", "number", 40), col("单价", "price", 55), col("金额", "je", 60),
               col(side + "增加", "zjmoney", 66), col(side + "减少", "jsmoney", 66), col(side + "余额", "ljmoney", 76)])
    STATEMENTS.append((name, dict(tables=["readtemp"], conds=conds, cols=cols, group="", order="")))


for side in ("应收", "应付"):
    for by_class in (False, True):
        statement(side, by_class)


def main():
    details.write_tsv(
        "79-readset-statements.tsv",
        ["The account statements staged by the receivable and payable reports",
         "(made by tools/gen_seed_readset_statements.py; edit the script, not this file)."],
        STATEMENTS)


if __name__ == "__main__":
    main()
