#!/usr/bin/env python3
"""Writes the record forms ("主表字段") of the base entry kinds into
data/seed/local/62-writeset-basefields.tsv: what a shop fills in the record
editor for a customer, a goods item, a supplier, an employee, a store, an
account, a card, a note, a message, a salary row or a dictionary value, in
the order a clerk fills it, with its choosers, defaults and save checks.

Every list kind starts with an ord 0 row for id (no caption, shown): the list
window reads it as its hidden key column; the editor skips it.

Run from the repository root:  python3 tools/gen_seed_writeset_basefields.py
"""
import os

COLUMNS = ["wname", "setname", "ord", "etname", "cfname", "efname", "wkind", "width", "wobject",
           "xzname", "height", "ifw", "readonly", "require", "def", "beg", "slist", "xzparam",
           "ifkey", "ifonly"]


def F(cf, ef, kind="手填", obj="dbedit", et="", xz="", width=100, default="", ro=False, req=False,
      beg=False, slist="", height=0, key=False, only=False, xzparam="", ifw=True):
    return dict(cfname=cf, efname=ef, wkind=kind, wobject=obj, etname=et, xzname=xz, width=width,
                default=default, readonly=ro, require=req, beg=beg, slist=slist, height=height,
                ifkey=key, ifonly=only, xzparam=xzparam, ifw=ifw)


def combo(cf, ef, slist, width=60, **kw):
    return F(cf, ef, obj="dbcombobox", slist=slist, width=width, **kw)


def memo(cf, ef, width=560, height=40, **kw):
    return F(cf, ef, obj="dbmemo", width=width, height=height, **kw)


def date(cf, ef, default="", **kw):
    return F(cf, ef, "选择", "dbedit", xz="日期选择", width=80, default=default, **kw)


def tree(cf, ef, kind, width=160, **kw):
    return F(cf, ef, "选择", "dbedit", xz=kind, width=width, **kw)


def value(cf, ef, picker, column, width=100, **kw):
    """A chosen text: the picked record's column copied into the field."""
    return F(cf, ef, "选择", "dbedit", et=column, xz=picker, width=width, **kw)


def dictionary(cf, ef, width=100, **kw):
    """A value of the data dictionary: the chooser of the list named by the
    caption, which lists that list's values only."""
    return value(cf, ef, cf + "选择", "pvalue", width, xzparam="mkey='数据字典' and pname='%s'" % cf, **kw)


def attribute(cf, ef, width=100, **kw):
    """A lens attribute: the values the goods already have, the empty one left out."""
    return value(cf, ef, cf + "选择", ef, width, xzparam="%s<>''" % ef, **kw)


def link(cf, ef, table, picker, width=120, **kw):
    """A chosen record: display, stored and key field of the linked table."""
    return F(cf, ef, "选择", "edit", et=table, xz=picker, width=width, **kw)


LEVELS = "一级会员，二级会员，三级会员，四级会员，五级会员，六级会员，七级会员"
SEXES = "男，女"
YESNO = "是，否"
LENS_TYPES = "+/+，-/-，+/-，-/+"
EYES = "左眼，右眼"


def examination(use=True):
    """The eye examination and prescription a shop keeps, right eye first
    (a visit's record has no purpose of its own)."""
    rows = [
        combo("球镜(右)", "ABC75", "", 60),
        combo("柱镜(右)", "ABC77", "", 60),
        F("轴向(右)", "ABC79", width=40),
        F("棱镜(右)", "ABC142", width=50),
        F("基底(右)", "ABC144", width=50),
        F("裸眼视力(右)", "ABC73", width=40),
        F("矫正视力(右)", "ABC81", width=40),
        F("瞳高(右)", "ABC83", width=40),
        F("单眼瞳距(右)", "ABC85", width=40),
        F("配镜度数(右)", "rpjgd", width=80),
        combo("球镜(左)", "ABC74", "", 60),
        combo("柱镜(左)", "ABC76", "", 60),
        F("轴向(左)", "ABC78", width=40),
        F("棱镜(左)", "ABC143", width=50),
        F("基底(左)", "ABC145", width=50),
        F("裸眼视力(左)", "ABC72", width=40),
        F("矫正视力(左)", "ABC80", width=40),
        F("瞳高(左)", "ABC82", width=40),
        F("单眼瞳距(左)", "ABC84", width=40),
        F("配镜度数(左)", "lpjgd", width=80),
        F("下加光", "radd", width=50),
        F("瞳距", "ztj", width=50),
        combo("主视眼", "zxyd", EYES, 60),
        F("用途", "yt", width=80),
        F("镜架尺寸", "cc", width=80),
        F("右眼镜片", "rxj", width=120),
        F("左眼镜片", "lxj", width=120),
        F("眼部检查", "jc", width=250),
        F("病史", "bj", width=250),
        F("验光建议", "jytj", width=520),
    ]
    return [r for r in rows if use or r["efname"] != "yt"]


RETAIL = [
    F("客户编号", "number", width=90, default="自动编号"),
    F("全名", "name", width=100, req=True, beg=True),
    F("会员卡号", "hykh", width=90, only=True),
    combo("会员级别", "hyjb", LEVELS, 80),
    tree("类别", "class", "零售客户类别", default="/零售客户"),
    F("手机", "bp", width=95),
    F("联系电话", "lxphone", width=95),
    combo("性别", "sex", SEXES, 45),
    F("年龄", "nl", width=40),
    date("生日", "birthday"),
    date("农历生日", "nlsr"),
    dictionary("职业", "business", 90),
    F("来店原因", "whycome", width=120),
    F("联系人", "lxperzon", width=70),
    F("通信地址", "txaddress", width=260),
    F("邮编", "yzbm", width=60),
    F("积分", "jf", width=60),
    F("消费金额", "xfmoney", width=70),
    F("购买次数", "gmcs", width=50),
    F("应收上限", "ysuplimit", width=70),
    F("应收款", "ysmoney", width=70, ro=True),
] + examination() + [
    date("配镜日期", "pjrq", "当前日期"),
    date("复查日期", "fcrq"),
    memo("备注", "description"),
]


def partner(kind, tree_kind, receivable):
    rows = [
        F("编号", "number", width=90, default="自动编号"),
        F("全名", "name", width=200, req=True, beg=True, only=kind == "供货商录入"),
        tree("类别", "class", tree_kind, default="/" + kind[:-2]),
        F("联系人", "lxperzon", width=70),
        F("联系电话", "lxphone", width=95),
        F("手机", "bp", width=95),
        F("通信地址", "txaddress", width=260),
        F("邮编", "yzbm", width=60),
    ]
    if receivable:
        rows += [F("应收上限", "ysuplimit", width=70), F("应收款", "ysmoney", width=70, ro=True)]
    else:
        rows += [F("应付上限", "yfuplimit", width=70), F("应付款", "yfmoney", width=70, ro=True)]
    return rows + [memo("备注", "description")]


EMPLOYEE = [
    F("编号", "number", width=80),
    F("全名", "name", width=90, req=True, beg=True),
    tree("类别", "class", "员工类别"),
    combo("性别", "sex", SEXES, 45),
    date("生日", "birthday"),
    F("考勤卡号", "qdkh", width=80),
    F("手机", "bp", width=95),
    F("联系电话", "lxphone", width=95),
    F("身份证号", "sfzh", width=150),
    date("入职日期", "rzrq"),
    F("通信地址", "txaddress", width=260),
    memo("备注", "description"),
]

MEDICAL = [
    date("验光日期", "jcrq", "当前日期", req=True),
    link("验光师", "name,ygsid,id", "employee", "员工选择", 80, beg=True),
] + examination(False) + [memo("备注", "description")]

NOTE = [
    date("日期", "rq", "当前日期", req=True),
    F("主题", "zt", width=250, req=True, beg=True),
    tree("类别", "class", "客户备注类别"),
    value("经手人", "jsr", "员工选择", "name", 120),
    memo("内容", "content", height=120),
]

AFFAIR = [
    date("提醒日期", "rq", "当前日期", req=True),
    combo("是否已处理", "ifwc", YESNO, 50, default="否", req=True),
    tree("类别", "class", "事务类别"),
    value("经手人", "jsr", "员工选择", "name", 120),
    memo("提醒内容", "txnr", height=120, req=True, beg=True),
]

TEMPLATE = [
    F("模板编号", "number", width=80, only=True),
    tree("类别", "class", "事务类别"),
    memo("模板内容", "content", height=120, req=True, beg=True),
]

SMS = [
    F("短信编号", "number", width=80, only=True),
    tree("类别", "class", "短信类别"),
    memo("短信内容", "content", height=120, req=True, beg=True),
]

CARD = [
    F("卡号", "number", width=120, req=True, beg=True, only=True),
    F("持卡人", "name", width=100),
    link("所属客户", "name,customerid,id", "customer", "零售客户选择", 120),
    F("期初金额", "qcmoney", width=80),
    F("余额", "ljmoney", width=80, ro=True),
    F("密码", "mima", width=80),
    date("发卡日期", "rq", "当前日期"),
    memo("备注", "description"),
]

STORE = [
    F("分店仓库编号", "number", width=80, only=True),
    F("分店仓库名称", "name", width=160, req=True, beg=True, only=True),
    F("联系人", "lxperzon", width=70),
    F("联系电话", "lxphone", width=95),
    F("地址", "txaddress", width=260),
    memo("备注", "description"),
]


def subject(kind, path):
    rows = [
        F("科目编号", "number", width=80),
        F("科目名称", "name", width=160, req=True, beg=True, only=True),
        tree("类别", "class", "科目类别", 220, default=path),
    ]
    if kind == "科目录入":
        rows += [F("期初金额", "qcmoney", width=80), F("累计金额", "ljmoney", width=80, ro=True)]
    else:
        rows += [F("期初金额", "qcmoney", width=80)]
    return rows


SALARY = [
    F("年份", "nf", width=50, ro=True),
    F("月份", "yf", width=40, ro=True),
    link("部门", "name,bm,name", "store", "分店仓库选择", 120, req=True),
    value("职员姓名", "employeename", "员工选择", "name", 90, req=True, beg=True),
    F("基本工资", "ABCYF1", width=70),
    F("提成", "ABCYF2", width=70),
    F("奖金", "ABCYF3", width=70),
    F("补贴", "ABCYF4", width=70),
    F("扣款", "ABCYK1", width=70),
    F("社保", "ABCYK2", width=70),
    F("个税", "ABCYK3", width=70),
    F("应发工资", "yfmoney", width=80, ro=True),
    F("应扣工资", "ykmoney", width=80, ro=True),
    F("实发工资", "sfmoney", width=80, ro=True),
]

MESSAGE = [
    date("日期", "rq", "当前日期", ro=True),
    F("时间", "sj", width=70, ro=True),
    F("发送人", "fsr", width=90, ro=True),
    value("接收人", "jsr", "操作员选择", "name", 300),
    F("主题", "zt", width=300, req=True, beg=True),
    memo("消息内容", "content", height=160, req=True),
]


# ---- goods
# A goods number is often a 13-digit barcode: the list column and the field
# show one whole.
GOODS_NO_WIDTH = 108


def goods_head(kind, with_class_default):
    return [
        F("商品编号", "number", width=GOODS_NO_WIDTH, default="自动编号", only=True),
        tree("类别", "class", "商品类别", default="上一次的值" if with_class_default else ""),
    ]


def goods_tail(full_name="商品全名"):
    return [
        F(full_name, "name", width=320, req=True, only=True),
        F("计量单位", "unit", width=50, default="上一次的值"),
        value("供货商", "ghs", "供货商选择", "name", 180, default="上一次的值"),
        F("最近进价", "jhprice", width=70, default="上一次的值"),
        F("零售价", "lsprice", width=70, default="上一次的值"),
        F("批发价", "price2", width=70, default="上一次的值"),
        F("调拨价", "dbprice", width=70, default="上一次的值"),
        F("建议零售价", "jylsprice", width=70, default="上一次的值"),
        F("每消费100所对应的积分", "jfl", width=50),
        F("提成比率(0.00)", "tcl", width=50),
        F("提成金额", "tcje", width=60),
        combo("是否参与打折", "ifdz", YESNO, 45, default="是"),
        F("库存上限", "uplimit", width=60),
        F("库存下限", "downlimit", width=60),
        memo("说明", "description"),
    ]


PM = attribute("品名", "pm", 120, req=True, beg=True)


def lens(extra):
    return goods_head("镜片", True) + [
        PM,
        attribute("折射率", "zsl", 60),
        attribute("膜层情况", "mcqk", 100),
    ] + extra + [
        combo("镜片类型", "jplx", LENS_TYPES, 55),
        F("球镜度", "qgd", width=50),
        F("柱镜度", "sgd", width=50),
    ] + goods_tail()


LENS = lens([attribute("下加光", "xjg", 50)])
READING = lens([F("下加光", "xjg", width=50)])

CONTACT = goods_head("隐形眼镜", True) + [
    PM,
    attribute("含水量", "hsl", 60),
    attribute("弧度", "hd", 60),
    combo("镜片类型", "jplx", LENS_TYPES, 55),
    F("球镜度", "qgd", width=50),
    F("柱镜度", "sgd", width=50),
    F("批号", "spph", width=90),
    date("效期", "spxq"),
] + goods_tail()


def frame():
    return goods_head("镜架", True) + [
        PM,
        dictionary("型号", "xh", 90),
        F("规格", "gg", width=70),
        dictionary("颜色", "color", 70),
        F("镜腿长度", "tc", width=50),
        F("鼻梁宽度", "blkd", width=50),
        F("产地", "cd", width=90),
    ] + goods_tail()


def simple_goods(batch):
    rows = goods_head("", True) + [PM, F("型号", "xh", width=90), F("规格", "gg", width=90), F("产地", "cd", width=90)]
    if batch:
        rows += [F("批号", "spph", width=90), date("效期", "spxq")]
    return rows + goods_tail()


SERVICE = [
    F("商品编号", "number", width=GOODS_NO_WIDTH, default="自动编号", only=True),
    tree("类别", "class", "商品类别", default="/服务项目"),
    F("服务项目全名", "name", width=260, req=True, beg=True, only=True),
    F("品名", "pm", width=120),
    F("计量单位", "unit", width=50, default="次"),
    F("零售价", "lsprice", width=70),
    F("每消费100所对应的积分", "jfl", width=50),
    F("提成比率(0.00)", "tcl", width=50),
    F("提成金额", "tcje", width=60),
    combo("是否参与打折", "ifdz", YESNO, 45, default="是"),
    memo("说明", "description"),
]


# The borrowed goods: the same rows lay out the record editor (rows with
# ifw and a caption; it adds its own cost-price edit) and the columns of the
# opening-balances list, which selects goodsinout.id, the partner, the
# goods, the quantity and the money in this order and computes 成本单价.
def loan(kind, partner_caption, picker, qty, money, side):
    return [
        F("", "id", ifw=False),
        link(partner_caption, "name,customerid,id", "customer", picker, 200, req=True, beg=True, key=True),
        link("商品全名", "name,goodsid,id", "goods", "商品选择", 220, req=True, key=True),
        F(side + "数量", qty, width=70),
        F(side + "金额", money, width=80, ro=True),
        F("成本单价", "", width=70, ifw=False),
    ]


LIST_KINDS = [
    ("零售客户录入", RETAIL),
    ("批发客户录入", partner("批发客户录入", "批发客户类别", True)),
    ("供货商录入", partner("供货商录入", "供货商类别", False)),
    ("员工录入", EMPLOYEE),
    ("客户病历录入", MEDICAL),
    ("客户备注录入", NOTE),
    ("事务录入", AFFAIR),
    ("事务模板录入", TEMPLATE),
    ("短信录入", SMS),
    ("储值卡录入", CARD),
    ("分店仓库录入", STORE),
    ("科目录入", subject("科目录入", "")),
    ("银行帐户录入", subject("银行帐户录入", "/资产类/银行存款合计")),
    ("费用类型录入", subject("费用类型录入", "/费用成本类/费用合计")),
    ("其它收入录入", subject("其它收入录入", "/收入成果类/其它收入合计")),
    ("固定资产录入", subject("固定资产录入", "/资产类/固定资产合计")),
    ("待摊费用录入", subject("待摊费用录入", "/资产类/待摊费用合计")),
    ("工资录入", SALARY),
    ("商品录入", simple_goods(True)),
    ("镜片录入", LENS),
    ("老花镜录入", READING),
    ("镜架录入", frame()),
    ("太阳镜录入", frame()),
    ("设备录入", simple_goods(False)),
    ("隐形眼镜录入", CONTACT),
    ("其它商品录入", simple_goods(True)),
    ("护理产品录入", simple_goods(False)),
    ("服务项目录入", SERVICE),
]

OTHER_KINDS = [
    ("消息录入", MESSAGE),
    ("型号录入", [F("型号", "pvalue", width=160, req=True, beg=True)]),
    ("颜色录入", [F("颜色", "pvalue", width=160, req=True, beg=True)]),
    ("民族录入", [F("民族", "pvalue", width=160, req=True, beg=True)]),
    ("职业录入", [F("职业", "pvalue", width=160, req=True, beg=True)]),
    ("期初借进商品录入", loan("期初借进商品录入", "供货商", "供货商选择", "qcjjnumber", "qcjjmoney", "借进")),
    ("期初借出商品录入", loan("期初借出商品录入", "客户全名", "批发客户选择", "qcjcnumber", "qcjcmoney", "借出")),
]

ID_ROW = F("", "id")


def text(v):
    if v is True:
        return "true"
    if v is False:
        return "false"
    return str(v).replace("\\", "\\\\").replace("\t", "\\t")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "data", "seed", "local", "62-writeset-basefields.tsv")
    lines = ["# The record forms of the base entry kinds (made by tools/gen_seed_writeset_basefields.py;",
             "# edit the script, not this file).", "\t".join(COLUMNS)]
    for kinds, with_id in ((LIST_KINDS, True), (OTHER_KINDS, False)):
        for wname, fields in kinds:
            if fields and fields[0]["efname"] == "id" and not fields[0]["ifw"]:
                rows = [(0, fields[0])] + list(enumerate(fields[1:], 1))
            else:
                rows = ([(0, ID_ROW)] if with_id else []) + list(enumerate(fields, 1))
            for ord_, f in rows:
                rec = dict(wname=wname, setname="主表字段", ord=ord_, ifw=f["ifw"], **{
                    k: f[k] for k in ("etname", "cfname", "efname", "wkind", "width", "wobject", "xzname",
                                      "height", "slist", "xzparam")})
                rec.update(readonly=f["readonly"], require=f["require"], beg=f["beg"], ifkey=f["ifkey"],
                           ifonly=f["ifonly"])
                rec["def"] = f["default"]
                lines.append("\t".join(text(rec[c]) for c in COLUMNS))
    with open(out, "w", encoding="utf-8") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
