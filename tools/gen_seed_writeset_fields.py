#!/usr/bin/env python3
"""Writes the header and line fields ("主表字段", "细表字段") of the document
entry kinds into data/seed/local/60-writeset-fields.tsv: what a shop sees in
the document window of each type, in which order, with its choosers and
defaults. Visible fields of a part are numbered 1, 2, 3 ... without gaps;
fields a shop may switch on in the layout window follow them hidden.

Run from the repository root:  python3 tools/gen_seed_writeset_fields.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_seed_readset_reports import GOODS_NO_WIDTH  # noqa: E402

COLUMNS = ["wname", "setname", "ord", "etname", "cfname", "efname", "wkind", "width", "wobject",
           "xzname", "site", "height", "ifw", "readonly", "require", "def", "beg", "slist", "xzparam",
           "idstring"]


def F(cf, ef, kind="手填", obj="dbedit", et="", xz="", site="上", width=100, default="",
      ro=False, req=False, beg=False, slist="", height=0, show=True, xzparam=""):
    return dict(cfname=cf, efname=ef, wkind=kind, wobject=obj, etname=et, xzname=xz, site=site,
                width=width, default=default, readonly=ro, require=req, beg=beg, slist=slist,
                height=height, show=show, xzparam=xzparam)


def hidden(field):
    f = dict(field)
    f["show"] = False
    return f


def pick(cf, ef, et, xz, width=100, **kw):
    return F(cf, ef, "选择", "edit", et, xz, width=width, **kw)


# ---- header fields
NUM = F("单据编号", "number", width=110, default="自动编号")
DATE = F("日期", "rq", "选择", "dbedit", xz="日期选择", width=80, default="当前日期", req=True)
AGENT = pick("经手人", "name,agentid,id", "employee", "员工选择", 70, default="操作员")
STORE_OUT = pick("发货仓库", "name,chstoreid,id", "store", "分店仓库选择", 100, default="上一次的值", req=True)
STORE_IN = pick("收货仓库", "name,jhstoreid,id", "store", "分店仓库选择", 100, default="上一次的值", req=True)
SUPPLIER = pick("供货商", "name,customerid,id", "customer", "供货商选择", 170, req=True)
WHOLESALE = pick("客户全名", "name,customerid,id", "customer", "批发客户选择", 170, req=True)
# A counterpart of any kind: a customer or a supplier, picked from the one
# list of both (a receipt takes a customer, a payment a supplier).
PARTNER = pick("往来客商", "name,customerid,id", "customer", "往来客商选择", 170, req=True)
PARTNER_FREE = pick("往来客商", "name,customerid,id", "customer", "往来客商选择", 170)
ORDER_NO = F("订单编号", "ddbh", width=100)
POINTS_CHANGE = F("积分变化", "jfchange", width=60)
SENDER = pick("发货人", "name,kgyid,id", "employee", "员工选择", 70)
RECEIVER = pick("收货人", "name,llyid,id", "employee", "员工选择", 70)
SUMMARY = F("摘要", "zy", width=300)


EXPENSES = "class like '/费用成本类/费用合计%'"
INCOMES = "class like '/收入成果类/其它收入合计%'"
FUNDS = "(name='现金' or class like '/资产类/银行存款%')"
ASSETS = "class like '/资产类/固定资产合计%'"
DEFERRED = "class like '/资产类/待摊费用%'"


def lower(cf, ef, width=80):
    return F(cf, ef, site="下", width=width)


def account(cf, req=False):
    return F(cf, "name,subjectid,id", "选择", "edit", "subject", "科目选择", site="下", width=100, default="现金",
             req=req, xzparam=FUNDS)


DEAL = lower("成交金额", "cjmoney")
PAID = lower("实付金额", "sfmoney")
RECEIVED = lower("实收金额", "sfmoney")
DESC = F("说明", "description", obj="dbmemo", site="下", width=560, height=40)
TENDERED = hidden(lower("收款", "skmoney"))
CHANGE = hidden(lower("找零", "zbmoney"))

# The retail customer and the prescription of a sale at the counter.
RETAIL_CUSTOMER = [
    pick("客户编号", "number,customerid,id", "customer", "零售客户选择", 90, default="自动编号"),
    pick("客户全名", "name,customerid,id", "customer", "零售客户选择", 90, beg=True),
    F("会员卡号", "hykh", width=90),
    F("手机", "khsj", width=95),
    F("电话", "khdh", width=95),
    F("性别", "khxb", obj="dbcombobox", width=45, slist="男，女"),
    F("生日", "khsr", "选择", xz="日期选择", width=80),
    F("客户类别", "khlb", "选择", xz="零售客户类别", width=110, default="/零售客户"),
    F("地址", "khdz", width=220),
    pick("介绍人", "name,jsrid,id", "customer", "零售客户选择", 70),
    pick("介绍人卡号", "hykh,jsrid,id", "customer", "零售客户选择", 90),
]
# What the counter reads of a member once he is found: his points, level,
# spending and visits (shown, not typed).
MEMBER_FIGURES = [
    pick("积分", "jf,customerid,id", "customer", "零售客户选择", 60, ro=True),
    pick("会员级别", "hyjb,customerid,id", "customer", "零售客户选择", 70, ro=True),
    pick("消费金额", "xfmoney,customerid,id", "customer", "零售客户选择", 70, ro=True),
    pick("购买次数", "gmcs,customerid,id", "customer", "零售客户选择", 50, ro=True),
]
# A wholesale customer's number and how to reach him (shown, not typed).
WHOLESALE_NUMBER = pick("客商编号", "number,customerid,id", "customer", "批发客户选择", 90)
WHOLESALE_CONTACT = [
    pick("客商电话", "lxphone,customerid,id", "customer", "批发客户选择", 95, ro=True),
    pick("客商手机", "bp,customerid,id", "customer", "批发客户选择", 95, ro=True),
    pick("联系人", "lxperzon,customerid,id", "customer", "批发客户选择", 70, ro=True),
    pick("客商地址", "txaddress,customerid,id", "customer", "批发客户选择", 220, ro=True),
]
PRESCRIPTION = [
    F("球镜(右)", "ABC75", obj="dbcombobox", width=60),
    F("柱镜(右)", "ABC77", obj="dbcombobox", width=60),
    F("轴向(右)", "ABC79", width=40),
    F("配镜度数(右)", "rpjgd", width=80),
    F("球镜(左)", "ABC74", obj="dbcombobox", width=60),
    F("柱镜(左)", "ABC76", obj="dbcombobox", width=60),
    F("轴向(左)", "ABC78", width=40),
    F("配镜度数(左)", "lpjgd", width=80),
    F("下加光", "radd", width=50),
    F("瞳距", "ztj", width=50),
    F("用途", "yt", width=80),
    hidden(F("棱镜(右)", "ABC142", width=50)),
    hidden(F("基底(右)", "ABC144", width=50)),
    hidden(F("棱镜(左)", "ABC143", width=50)),
    hidden(F("基底(左)", "ABC145", width=50)),
    hidden(F("复查日期", "fcrq", "选择", xz="日期选择", width=80)),
]
OPTOMETRIST = pick("验光师", "name,ygsid,id", "employee", "员工选择", 70)
PICKUP = F("取镜日期", "qjrq", "选择", xz="日期选择", width=80, default="当前日期")

# ---- line fields


def D(cf, ef, kind="手填", et="", xz="", width=60, default="", ro=False, show=True, xzparam=""):
    return dict(cfname=cf, efname=ef, wkind=kind, wobject="", etname=et, xzname=xz, site="",
                width=width, default=default, readonly=ro, require=False, beg=False, slist="",
                height=0, show=show, xzparam=xzparam)


# A goods number is often a 13-digit barcode: the lines show it whole, as
# the lists and the goods picker do.
G_NUM = D("商品编号", "number,goodsid,id", "选择", "goods", "商品选择", GOODS_NO_WIDTH)
G_NAME = D("商品全名", "name,goodsid,id", "选择", "goods", "商品选择", 170)
G_UNIT = D("单位", "unit,goodsid,id", "选择", "goods", "", 40, ro=True)
GOODS = [G_NUM, G_NAME, G_UNIT]
QTY = D("数量", "number", width=50)
QTY1 = D("数量", "number", width=50, default="1")
PRICE = D("价格", "price", width=65)
ZK = D("折扣", "zk", width=45)
JE = D("金额", "je", width=75)
JF = D("积分", "jf", width=50)
STOCK = D("库存数量", "kcsl", width=60, ro=True)
RETAIL_PRICE = D("零售价", "lsj", width=60)
BATCH = D("批号", "spph", width=70)
EXPIRY = D("效期", "spxq", width=70)
TAXES = [D("税率", "taxrate", width=45), D("税额", "tax", width=60, ro=True),
         D("不含税单价", "untaxprice", width=70, ro=True), D("不含税金额", "untaxje", width=75, ro=True)]
NET_PRICE = D("折后单价", "zkprice", width=65, ro=True)


def hidden_all(fields):
    return [hidden(f) for f in fields]


def subject_lines(xzparam, caption="科目全名"):
    return [D("科目编号", "number,subjectid,id", "选择", "subject", "科目选择", 80, xzparam=xzparam),
            D(caption, "name,subjectid,id", "选择", "subject", "科目选择", 200, xzparam=xzparam),
            D("金额", "je", width=90)]




KINDS = {}

KINDS["进货单"] = (
    [NUM, DATE, SUPPLIER, STORE_IN, AGENT, ORDER_NO, DEAL, account("付款帐户"), PAID, DESC],
    GOODS + [STOCK, QTY, PRICE, JE, RETAIL_PRICE] + hidden_all([BATCH, EXPIRY] + TAXES))
KINDS["进货退货单"] = (
    [NUM, DATE, SUPPLIER, STORE_OUT, AGENT, DEAL, account("收款帐户"), RECEIVED, DESC],
    GOODS + [STOCK, QTY, PRICE, JE] + hidden_all(TAXES))
KINDS["零售单"] = (
    [NUM, DATE] + RETAIL_CUSTOMER + MEMBER_FIGURES + [STORE_OUT, OPTOMETRIST, AGENT, PICKUP] + PRESCRIPTION
    + [DEAL, account("收款帐户"), RECEIVED, TENDERED, CHANGE, DESC],
    GOODS + [QTY1, PRICE, ZK, JE, JF] + hidden_all([NET_PRICE] + TAXES))
KINDS["批发单"] = (
    [NUM, DATE, WHOLESALE_NUMBER, WHOLESALE] + WHOLESALE_CONTACT + [STORE_OUT, AGENT, ORDER_NO, DEAL, account("收款帐户"), RECEIVED, DESC],
    GOODS + [STOCK, QTY, PRICE, ZK, JE] + hidden_all([JF, NET_PRICE] + TAXES))
KINDS["销售退货单"] = (
    [NUM, DATE, PARTNER, STORE_IN, AGENT, POINTS_CHANGE, DEAL, account("付款帐户"), PAID, DESC],
    GOODS + [QTY, PRICE, ZK, JE] + hidden_all(TAXES))
KINDS["同价调拨单"] = (
    [NUM, DATE, STORE_OUT, STORE_IN, SENDER, RECEIVER, AGENT, DESC],
    GOODS + [QTY, RETAIL_PRICE])
KINDS["变价调拨单"] = (
    [NUM, DATE, STORE_OUT, STORE_IN, SENDER, RECEIVER, AGENT, DESC],
    GOODS + [QTY, D("价格", "price", width=65, default="调拨价"), JE])
KINDS["报损单"] = ([NUM, DATE, STORE_OUT, AGENT, DESC], GOODS + [QTY, PRICE, JE])
KINDS["赠送单"] = ([NUM, DATE, PARTNER, STORE_OUT, AGENT, POINTS_CHANGE, DESC], GOODS + [QTY])
KINDS["获赠单"] = ([NUM, DATE, PARTNER, STORE_IN, AGENT, DESC], GOODS + [QTY])
KINDS["商品调价单"] = (
    [NUM, DATE, pick("调价仓库", "name,jhstoreid,id", "store", "分店仓库选择", 100, default="上一次的值", req=True), AGENT, DESC],
    GOODS + [QTY, PRICE, JE])
KINDS["加工检测单"] = (
    [NUM, DATE, pick("配镜单号", "number,pjdid,id", "maincheck", "配镜单据选择", 110, req=True),
     pick("加工师", "name,jgsid,id", "employee", "员工选择", 70),
     pick("检验员", "name,jyyid,id", "employee", "员工选择", 70),
     pick("发货仓库", "name,chstoreid,id", "store", "分店仓库选择", 100),
     F("镜架", "jj", width=150), F("镜片", "jp", width=150)]
    + [f for f in PRESCRIPTION if f["efname"] not in ("rpjgd", "lpjgd")] + [DESC],
    [])
KINDS["报溢单"] = ([NUM, DATE, STORE_IN, AGENT, DESC], GOODS + [QTY, PRICE, JE])
KINDS["拆装/生产单"] = (
    [NUM, DATE, pick("原料仓库", "name,chstoreid,id", "store", "分店仓库选择", 100, default="上一次的值", req=True),
     pick("成品仓库", "name,jhstoreid,id", "store", "分店仓库选择", 100, default="上一次的值", req=True), AGENT, DESC],
    GOODS + [QTY, D("成本单价", "price", width=65), D("成本金额", "je", width=75)])
KINDS["现金费用单"] = ([NUM, DATE, AGENT, DESC], subject_lines(EXPENSES))
KINDS["一般费用单"] = ([NUM, DATE, PARTNER_FREE, AGENT, account("付款帐户"), PAID, DESC], subject_lines(EXPENSES))
KINDS["其它收入单"] = ([NUM, DATE, PARTNER_FREE, AGENT, account("收款帐户"), RECEIVED, DESC], subject_lines(INCOMES))
KINDS["提现/存现/转帐单"] = (
    [NUM, DATE, F("转出帐户", "name,subjectid,id", "选择", "edit", "subject", "科目选择", width=100, req=True, xzparam=FUNDS),
     AGENT, DESC],
    subject_lines(FUNDS))
KINDS["收款单"] = (
    [NUM, DATE, pick("客户全名", "name,customerid,id", "customer", "批发客户选择", 170, req=True),
     pick("应收单据", "number,ysdjid,id", "maincheck", "应收单据选择", 110), AGENT, DESC],
    subject_lines(FUNDS, "科目全名"))
KINDS["付款单"] = (
    [NUM, DATE, pick("供货商", "name,customerid,id", "customer", "供货商选择", 170, req=True),
     pick("应付单据", "number,ysdjid,id", "maincheck", "应付单据选择", 110), AGENT, DESC],
    subject_lines(FUNDS))
KINDS["固定资产购置单"] = ([NUM, DATE, PARTNER_FREE, AGENT, account("付款帐户"), PAID, DESC], subject_lines(ASSETS))
KINDS["固定资产变卖单"] = ([NUM, DATE, PARTNER_FREE, AGENT, account("收款帐户"), RECEIVED, DESC], subject_lines(ASSETS))
KINDS["固定资产折旧单"] = ([NUM, DATE, AGENT, DESC], subject_lines(ASSETS))
DEFERRED_HEADER = F("待摊费用", "name,subjectid,id", "选择", "edit", "subject", "科目选择", width=120, req=True, xzparam=DEFERRED)
KINDS["待摊费用发生单"] = ([NUM, DATE, DEFERRED_HEADER, AGENT, DESC], subject_lines(FUNDS))
KINDS["待摊费用摊销单"] = ([NUM, DATE, DEFERRED_HEADER, AGENT, DESC], subject_lines(EXPENSES))
for kind, lines in (("应收款减少单", EXPENSES), ("应收款增加单", INCOMES), ("应付款增加单", EXPENSES), ("应付款减少单", INCOMES)):
    KINDS[kind] = ([NUM, DATE, PARTNER, AGENT, DESC], subject_lines(lines))
# A fund adjustment books expense or income subjects against the one account
# of its header.
KINDS["资金减少单"] = ([NUM, DATE, AGENT, account("付款帐户", req=True), DESC], subject_lines(EXPENSES))
KINDS["资金增加单"] = ([NUM, DATE, AGENT, account("收款帐户", req=True), DESC], subject_lines(INCOMES))
KINDS["收入转期初单"] = ([NUM, DATE, AGENT, DESC], subject_lines(INCOMES))
KINDS["费用转期初单"] = ([NUM, DATE, AGENT, DESC], subject_lines(EXPENSES))
KINDS["借出单"] = ([NUM, DATE, PARTNER, STORE_OUT, AGENT, DESC], GOODS + [QTY])
KINDS["借出还回单"] = ([NUM, DATE, PARTNER, STORE_IN, AGENT, DESC], GOODS + [QTY])
KINDS["借转销售单"] = (
    [NUM, DATE, PARTNER, AGENT, DEAL, account("收款帐户"), RECEIVED, DESC], GOODS + [QTY, PRICE, ZK, JE])
KINDS["借进单"] = ([NUM, DATE, PARTNER, STORE_IN, AGENT, DESC], GOODS + [QTY])
KINDS["借进还出单"] = ([NUM, DATE, PARTNER, STORE_OUT, AGENT, DESC], GOODS + [QTY])
KINDS["借进转进货单"] = (
    [NUM, DATE, PARTNER, AGENT, DEAL, account("付款帐户"), PAID, DESC], GOODS + [QTY, PRICE, JE])
KINDS["会计凭证"] = (
    [NUM, DATE, SUMMARY, AGENT],
    [D("科目编号", "number,subjectid,id", "选择", "subject", "科目选择", 80),
     D("科目全名", "name,subjectid,id", "选择", "subject", "科目选择", 200),
     D("借方", "debit", width=90), D("贷方", "lender", width=90)])
KINDS["进货订单"] = (
    [NUM, DATE, SUPPLIER, STORE_IN, AGENT, DEAL, DESC],
    GOODS + [STOCK, QTY, PRICE, JE, D("收货数量", "sfnumber"), D("累计收货数量", "sfnumberhj", width=80, ro=True)])
KINDS["销售订单"] = (
    [NUM, DATE, WHOLESALE_NUMBER, WHOLESALE] + WHOLESALE_CONTACT + [STORE_OUT, AGENT, DEAL, DESC],
    GOODS + [STOCK, QTY, PRICE, ZK, JE, D("发货数量", "sfnumber"), D("累计发货数量", "sfnumberhj", width=80, ro=True)])
KINDS["零售订单"] = (
    [NUM, DATE] + RETAIL_CUSTOMER + MEMBER_FIGURES + [STORE_OUT, OPTOMETRIST, AGENT, PICKUP] + PRESCRIPTION + [DEAL, DESC],
    GOODS + [QTY1, PRICE, ZK, JE, JF, D("发货数量", "sfnumber"), D("累计发货数量", "sfnumberhj", width=80, ro=True)])


def text(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    return str(v)


def rows_of(wname, setname, fields):
    out = []
    shown = [f for f in fields if f["show"]]
    rest = [f for f in fields if not f["show"]]
    for ord_, f in enumerate(shown + rest, start=1):
        out.append({
            "wname": wname, "setname": setname, "ord": ord_, "etname": f["etname"], "cfname": f["cfname"],
            "efname": f["efname"], "wkind": f["wkind"], "width": f["width"], "wobject": f["wobject"],
            "xzname": f["xzname"], "site": f["site"], "height": f["height"], "ifw": f["show"],
            "readonly": f["readonly"], "require": f["require"], "def": f["default"], "beg": f["beg"],
            "slist": f["slist"], "xzparam": f["xzparam"],
            # the row's fixed identifier: its column, kept when the caption is renamed
            "idstring": f["efname"],
        })
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    sys.path.insert(0, os.path.join(root, "tools"))
    from gen_seed_writeset import DOCUMENT_TYPES
    missing = [t for t in DOCUMENT_TYPES if t not in KINDS]
    extra = [t for t in KINDS if t not in DOCUMENT_TYPES]
    if missing or extra:
        sys.exit("kinds out of step: missing %s, unknown %s" % (missing, extra))
    lines = ["# The header and line fields of the document entry kinds (made by",
             "# tools/gen_seed_writeset_fields.py; edit the script, not this file).",
             "\t".join(COLUMNS)]
    for t in DOCUMENT_TYPES:
        header, detail = KINDS[t]
        wname = t + "录入"
        for r in rows_of(wname, "主表字段", header) + rows_of(wname, "细表字段", detail):
            lines.append("\t".join(text(r[c]) for c in COLUMNS))
    path = os.path.join(root, "data", "seed", "local", "60-writeset-fields.tsv")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
