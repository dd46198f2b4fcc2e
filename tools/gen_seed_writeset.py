#!/usr/bin/env python3
"""Writes the "主表名" / "细表名" rows of writeset: which business tables each
entry kind writes, as data/seed/local/35-writeset-tables.tsv. The server's
serverset.db takes the same rows from the local writeset files when it is
made, so the client and the server always agree on an entry kind's tables.

Run from the repository root:  python3 tools/gen_seed_writeset.py
"""
import os
import sys

# The document types; every document kind writes its header into maincheck
# and its lines into detailcheck.
DOCUMENT_TYPES = [
    "进货单", "进货退货单", "零售单", "批发单", "销售退货单", "同价调拨单",
    "变价调拨单", "报损单", "赠送单", "获赠单", "商品调价单", "加工检测单",
    "报溢单", "拆装/生产单", "现金费用单", "一般费用单", "其它收入单",
    "提现/存现/转帐单", "收款单", "付款单", "固定资产购置单", "固定资产变卖单",
    "固定资产折旧单", "待摊费用发生单", "待摊费用摊销单", "应收款减少单",
    "应收款增加单", "应付款增加单", "应付款减少单", "资金减少单", "资金增加单",
    "收入转期初单", "费用转期初单", "借出单", "借出还回单", "借转销售单",
    "借进单", "借进还出单", "借进转进货单", "会计凭证",
    "进货订单", "销售订单", "零售订单",
]

# Entry kinds of base records, opening balances and the data dictionary,
# with the one table each writes.
RECORD_KINDS = [
    ("零售客户录入", "customer"),
    ("批发客户录入", "customer"),
    ("供货商录入", "customer"),
    ("商品录入", "goods"),
    ("镜架录入", "goods"),
    ("镜片录入", "goods"),
    ("隐形眼镜录入", "goods"),
    ("护理产品录入", "goods"),
    ("太阳镜录入", "goods"),
    ("老花镜录入", "goods"),
    ("其它商品录入", "goods"),
    ("设备录入", "goods"),
    ("服务项目录入", "goods"),
    ("分店仓库录入", "store"),
    ("员工录入", "employee"),
    ("科目录入", "subject"),
    ("银行帐户录入", "subject"),
    ("费用类型录入", "subject"),
    ("其它收入录入", "subject"),
    ("固定资产录入", "subject"),
    ("待摊费用录入", "subject"),
    ("储值卡录入", "card"),
    ("客户病历录入", "customerbl"),
    ("客户备注录入", "customerbz"),
    ("事务录入", "customersw"),
    ("消息录入", "news"),
    ("工资录入", "pay"),
    ("短信录入", "note"),
    ("事务模板录入", "workmb"),
    ("用户信息录入", "userinfo"),
    # Opening balances.
    ("期初库存商品录入", "storegoods"),
    ("期初应收应付款录入", "customer"),
    ("期初客户消费金额录入", "customer"),
    ("现金银行期初录入", "subject"),
    ("固定资产期初录入", "subject"),
    ("待摊费用期初录入", "subject"),
    ("期初借进商品录入", "goodsinout"),
    ("期初借出商品录入", "goodsinout"),
    # Data-dictionary lists: the kind is the list's name + "录入".
    ("型号录入", "systemparam"),
    ("颜色录入", "systemparam"),
    ("民族录入", "systemparam"),
    ("职业录入", "systemparam"),
]

HEADER = "wname\tsetname\tord\tetname"


def rows():
    out = []
    for t in DOCUMENT_TYPES:
        out.append((t + "录入", "主表名", 0, "maincheck"))
        out.append((t + "录入", "细表名", 0, "detailcheck"))
    for kind, table in RECORD_KINDS:
        out.append((kind, "主表名", 0, table))
    return out


def main():
    assert len(DOCUMENT_TYPES) == 43 and len(set(DOCUMENT_TYPES)) == 43
    kinds = [k for k, _ in RECORD_KINDS]
    assert len(set(kinds)) == len(kinds)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    text = ["# The tables of each entry kind (made by tools/gen_seed_writeset.py; edit the script, not this file).",
            HEADER]
    text += ["\t".join(str(v) for v in r) for r in rows()]
    body = "\n".join(text) + "\n"
    d = os.path.join(root, "data", "seed", "local")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "35-writeset-tables.tsv"), "w", encoding="utf-8") as f:
        f.write(body)
    print(len(rows()), "rows", file=sys.stderr)


if __name__ == "__main__":
    main()
