#!/usr/bin/env python3
"""Writes the definitions of the details that the report window's result rows
drill into (the detail ledgers, the staged stock, money, account and
attendance ledgers, the monthly comparisons and the single-goods analysis)
into data/seed/local/79-readset-details.tsv, in the source format of
78-readset-reports.tsv.

How a detail is read:
- A filtered detail is handed the where part of its parent report's own
  statement narrowed to the row, so it names the parent's tables ("查询表名")
  under the same names; its columns name nothing else (the partner and the
  store are read through subqueries). The document id comes first among the
  hidden columns: the detail window opens the document from it. The running
  columns ("累计进货量" and their kin) are computed by the window from the
  fields sl and je.
- A staged detail reads readtemp, which the drill-down fills; its columns are
  the staged fields.
- Condition rows only show what produced the detail: the drill-down writes
  their contents, the detail window shows them read only.

Run from the repository root:  python3 tools/gen_seed_readset_details.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_seed_readset_reports as base  # noqa: E402

row = base.row
text = base.text
COLUMNS = base.COLUMNS

DETAILS = {}
ORDER = []


def detail(name, tables, conds, cols, group="", order=""):
    DETAILS[name] = dict(tables=tables, conds=conds, cols=cols, group=group, order=order)
    ORDER.append(name)


col = base.col
GOODS_NO_WIDTH = base.GOODS_NO_WIDTH
key = base.key
computed = base.computed


def shown(*captions, width=90):
    return [base.cond(c, "", "", width) for c in captions]


# ---- filtered details: the document lines behind a row

PARTNER = "(select name from customer where customer.id=maincheck.customerid) as khname"
OUT_STORE = "(select name from store where store.id=ifnull(nullif(maincheck.chstoreid,0),maincheck.jhstoreid)) as storename"
IN_STORE = "(select name from store where store.id=ifnull(nullif(maincheck.jhstoreid,0),maincheck.chstoreid)) as storename"
AGENT = "(select name from employee where employee.id=maincheck.agentid) as jsrname"
LINE_KEYS = [key("maincheck.id"), key("detailcheck.number as sl"), key("detailcheck.je as je")]
DOC_COLS = [col("单据日期", "maincheck.rq", 80), col("单据编号", "maincheck.number", 100), col("单据名称", "maincheck.djtype", 80)]

# Captions of the parent's conditions that a detail does not show: the type
# boxes, and the class captions (a class row shows its path under the
# 商品全名 or 客商全名 caption renamed).
SKIPPED = {"商品类别", "客商类别"}


def parent_conditions(parent, extra=()):
    caps = []
    rep = base.REPORTS.get(parent)
    if rep:
        for c in rep["conds"]:
            if "qstring" in c or c.get("wobject") != "edit" or c["cfname"] in SKIPPED:
                continue
            caps.append(c["cfname"])
    for c in extra:
        if c not in caps:
            caps.append(c)
    return shown(*caps)


def goods_name(tables):
    if "goods" in tables:
        return [col("商品编号", "goods.number", GOODS_NO_WIDTH), col("商品全名", "goods.name", 140)]
    return [col("商品编号", "(select number from goods where goods.id=detailcheck.goodsid) as spbh", GOODS_NO_WIDTH),
            col("商品全名", "(select name from goods where goods.id=detailcheck.goodsid) as spname", 140)]


def lines(name, parent, running, store=OUT_STORE, partner="往来单位", tables=None, extra_conds=(), price="价格"):
    tables = tables or base.REPORTS[parent]["tables"]
    figures = [col("数量", "detailcheck.number", 50), col(price, "detailcheck.price", 60), col("金额", "detailcheck.je", 70)]
    if running:
        figures += [computed(running[0], "ljsl", 80), computed(running[1], "ljje", 80)]
    detail(name, tables, parent_conditions(parent, extra_conds),
           LINE_KEYS + DOC_COLS + [col(partner, PARTNER, 120), col("分店仓库", store, 80)] + goods_name(tables) + figures
           + [col("经手人", AGENT, 60)],
           "", "order by maincheck.rq,maincheck.id,detailcheck.id")


SALES = ("累计销售量", "累计销售额")
lines("进货明细查询", "进货查询", ("累计进货量", "累计进货额"), IN_STORE, "供货商", extra_conds=("商品全名",))
lines("商品销售明细查询", "商品销售查询", SALES, extra_conds=("商品全名",))
lines("客户销售明细查询", "客户销售查询", SALES, extra_conds=("客商全名",))
for who in ("职员", "验光师", "配镜师", "加工师", "检验员"):
    lines(who + "销售明细查询", who + "销售查询", SALES, extra_conds=("职员名称",))
lines("仓库销售明细查询", "仓库销售查询", SALES, extra_conds=("仓库名称",))
lines("供货商销售明细查询", "供货商销售查询", SALES)
lines("销售成本明细查询", "销售成本查询", None, extra_conds=("单据编号",), price="价格")
TRANSFER = ("累计调拨数量", "累计调拨金额")
lines("同价调拨明细查询", "同价调拨查询", TRANSFER, IN_STORE, extra_conds=("商品全名",))
lines("变价调拨明细查询", "变价调拨查询", TRANSFER, IN_STORE, extra_conds=("商品全名",))
lines("报损明细查询", "报损查询", ("累计报损量", "累计报损额"), extra_conds=("商品全名",))
lines("报溢明细查询", "报溢查询", ("累计报溢量", "累计报溢额"), IN_STORE, extra_conds=("商品全名",))
lines("赠送明细查询", "赠送查询", ("累计赠送量", "累计赠送额"), extra_conds=("商品全名",))
lines("获赠明细查询", "获赠查询", ("累计获赠量", "累计获赠额"), IN_STORE, extra_conds=("商品全名",))
lines("商品调价明细查询", "商品调价查询", ("累计调价数量", "累计调价金额"), IN_STORE, extra_conds=("商品全名",))
lines("拆装/生产明细查询", "拆装/生产查询", None, IN_STORE, extra_conds=("商品全名",))

# The loans are handed a where part of their own over these tables.
LOAN_TABLES = ["maincheck", "detailcheck", "goods", "customer"]
lines("借进商品明细查询", "借进商品查询", ("累计借进量", "累计借进额"), IN_STORE, "客商全名", LOAN_TABLES,
      ("起始日期", "终止日期", "商品品牌"))
lines("借出商品明细查询", "借出商品查询", None, OUT_STORE, "客商全名", LOAN_TABLES, ("起始日期", "终止日期", "商品品牌"))
lines("职员制镜数量明细查询", "职员制镜数量查询", None, tables=["maincheck", "detailcheck", "goods", "employee"],
      extra_conds=("起始日期", "终止日期", "分店仓库", "职员名称"))

DATES = ("起始日期", "终止日期")


def documents(name, tables, conds, money):
    detail(name, tables, shown(*conds),
           [key("maincheck.id")] + DOC_COLS + [col("往来单位", PARTNER, 120), col("分店仓库", OUT_STORE, 80)] + money
           + [col("经手人", AGENT, 60), col("摘要", "maincheck.zy", 120)],
           "", "order by maincheck.rq,maincheck.id")


DEAL = [col("成交金额", "maincheck.cjmoney", 80), col("收付金额", "maincheck.sfmoney", 80)]
documents("客户介绍人数明细查询", ["maincheck", "customer"], DATES + ("客户全名", "分店仓库"), DEAL)
documents("职员验光次数明细查询", ["maincheck", "employee"], DATES + ("职员名称", "分店仓库"), DEAL)
documents("职员回款明细查询", ["maincheck", "customer", "employee"], DATES + ("职员名称", "分店仓库"),
          [col("回款金额", "maincheck.sfmoney", 80), col("成交金额", "maincheck.cjmoney", 80)])
documents("客户回款明细查询", ["maincheck", "customer"], DATES + ("客户全名", "分店仓库"),
          [col("回款金额", "maincheck.sfmoney", 80), col("成交金额", "maincheck.cjmoney", 80)])
documents("供货商收款明细查询", ["maincheck", "customer"], DATES + ("客户全名", "分店仓库"),
          [col("收款金额", "maincheck.sfmoney", 80), col("成交金额", "maincheck.cjmoney", 80)])
# The receivable and payable documents: the document and its receipts, the
# balance running down from the deal amount (condition 成交金额).
for side, paid in (("应收", "回款金额"), ("应付", "付款金额")):
    documents(side + "单据明细查询", ["maincheck"], ("单据编号", "单据名称", "成交金额"),
              [col(paid, "maincheck.sfmoney", 80), computed(side + "余额", "ye", 80)])

# The counted differences of a stocktake; the drill appends its own order.
detail("盘盈盘亏", ["goods", "storegoods", "store"], shown("分店仓库", "商品编号", "商品全名", "品名"),
       [key("storegoods.id"), key("storegoods.storeid"), key("storegoods.goodsid"), key("storegoods.pdmoney"),
        col("商品编号", "goods.number", GOODS_NO_WIDTH), col("商品全名", "goods.name", 140), col("仓库名称", "store.name", 80),
        col("盘点数量", "storegoods.pdnumber", 60), col("实际数量", "storegoods.reallynumber", 60),
        col("盈亏数量", "storegoods.reallynumber-storegoods.pdnumber as yknumber", 60),
        computed("盘点均价", "pdjj", 60), computed("实际金额", "sjje", 80), computed("盈亏金额", "ykje", 80),
        col("零售盈亏金额", "(storegoods.reallynumber-storegoods.pdnumber)*goods.lsprice as lsykje", 90)])

# ---- staged ledgers (readtemp)

STAGED_DOC = [key("id"), col("单据日期", "rq", 80), col("单据名称", "djtype", 80), col("单据编号", "number", 100)]
for name, conds in (("库存明细查询", ("商品全名", "分店仓库")), ("品牌库存明细查询", ("商品品牌", "分店仓库")),
                    ("进销存变动表明细查询", ("商品全名", "分店仓库")), ("品牌进销存变动表明细查询", ("商品品牌", "分店仓库"))):
    detail(name, ["readtemp"], shown(*(conds + DATES + ("此前库存余量", "此前库存余额"))),
           STAGED_DOC + [col("分店仓库", "storename", 80),
                         col("入库数量", "rknumber", 60), col("入库金额", "rkmoney", 80),
                         col("出库数量", "cknumber", 60), col("出库金额", "ckmoney", 80),
                         col("库存余量", "kcnumber", 60), col("库存余额", "kcmoney", 80), col("说明", "description", 160)])

for name, conds in (("现金银行明细查询", ("科目全名",)), ("费用支出明细查询", ("费用名称",)), ("其它收入明细查询", ("其它收入名称",)),
                    ("固定资产明细查询", ("固定资产名称",)), ("经营情况明细查询", ("科目全名", "分店仓库")),
                    ("资产负债表(树形表)明细查询", ("科目全名",))):
    detail(name, ["readtemp"], shown(*(conds + DATES + ("此前余额",))),
           STAGED_DOC + [col("科目名称", "subjectname", 100), col("增加金额", "zjmoney", 80), col("减少金额", "jsmoney", 80),
                         col("余额", "ljmoney", 90), col("说明", "description", 160)])

for side in ("应收", "应付"):
    detail(side + "明细查询", ["readtemp"], shown("往来客商", "起始日期", "终止日期", "此前" + side + "余额", side + "上限"),
           STAGED_DOC + [col("订单编号", "ddbh", 100), col(side + "增加", "zjmoney", 80), col(side + "减少", "jsmoney", 80),
                         col(side + "余额", "ljmoney", 90), col("摘要", "zy", 120), col("说明", "description", 160)])

detail("职员签到明细查询", ["readtemp"], shown("职员编号", "职员名称", "起始日期", "终止日期"),
       [key("id"), col("日期", "rq", 80), col("星期", "xq", 60), col("早班上班", "swsb", 70), col("早班下班", "swxb", 70),
        col("中班上班", "xwsb", 70), col("中班下班", "xwxb", 70), col("晚班上班", "wssb", 70), col("晚班下班", "wsxb", 70)],
       "", "order by rq")

# ---- monthly comparisons and the single-goods analysis (readtemp)

for stem in ("现金银行", "费用支出", "其它收入", "固定资产", "经营情况", "资产负债表(树形表)"):
    detail(stem + "每月比较查询", ["readtemp"], shown("科目全名", width=140),
           [key("id"), col("月份", "yf", 90), col("本期发生额", "bymoney", 100), col("期末余额", "ljmoney", 100)])
detail("商品销售每月比较查询", ["readtemp"], shown("商品全名", "商品编号", width=120),
       [key("id"), col("月份", "yf", 90), col("起始日期", "qsdate", 80), col("终止日期", "zzdate", 80),
        col("本月销售数量", "byxsnumber", 90), col("累计销售数量", "ljxsnumber", 90),
        col("本月销售金额", "byxsmoney", 90), col("累计销售金额", "ljxsmoney", 90)])
# The period columns ("t" + period, one per accounting period) are kept in
# step with monthtable by the analysis itself.
detail("商品销售单品分析查询", ["readtemp"], shown("商品全名", width=140),
       [key("id"), col("分析项目", "fxxm", 260), col("全期合计", "qnhj", 90)])


# ---- computed reports: their columns name the staged fields

COMPUTED = {}
COMPUTED_ORDER = []


def computed_report(name, conds, cols):
    COMPUTED[name] = dict(tables=["readtemp"], conds=conds, cols=cols, group="", order="")
    COMPUTED_ORDER.append(name)


SUBJECT_COLS = [key("id"), col("科目编号", "number", 80), col("科目名称", "name", 220), col("本期发生额", "bqmoney", 100),
                col("累计发生额", "ljmoney", 100)]
computed_report("经营情况查询", list(base.DATES) + [base.STORE], SUBJECT_COLS)
computed_report("资产负债表(树形表)查询", list(base.DATES), SUBJECT_COLS + [col("期初余额", "qcmoney", 100)])
computed_report("资产负债表(平衡表)查询", [],
                [key("id"), col("资产", "name1", 220), col("金额", "ljmoney1", 100), col("负债及所有者权益", "name2", 220),
                 col("金额", "ljmoney2", 100)])



def clock(caption, default):
    c = base.cond(caption, "", "", 100, default="上一次的值")
    c["content"] = default
    return c


SHIFTS = [("早班上班", "08:30:00", "zbsb"), ("早班下班", "12:00:00", "zbxb"), ("中班上班", "13:30:00", "xwsb"),
          ("中班下班", "17:30:00", "xwxb"), ("晚班上班", "18:00:00", "wssb"), ("晚班下班", "21:00:00", "wsxb")]
COUNTS = []
for mark, _, field in SHIFTS:
    COUNTS.append(computed(mark, field + "cs", 60))
    COUNTS.append(computed(mark[:2] + ("迟到" if mark.endswith("上班") else "早退"), field + "yc", 60))
# The rows come from "select * from employee": its id, number and name lead.
computed_report("迟到早退查询",
                list(base.DATES) + [base.cond("职员编号", "employee.number", "员工选择", 80), base.cond("职员姓名", "employee.name", "员工选择", 80),
                                    base.cond("职员类别", "employee.class", "员工类别", 100)]
                + [clock(mark + "时间", default) for mark, default, _ in SHIFTS],
                [key("id"), col("职员编号", "number", 80), col("职员名称", "name", 90)] + COUNTS)
COMPUTED["迟到早退查询"]["tables"] = ["employee"]
computed_report("回访客户查询",
                [base.cond(n + "回访间隔(天)", "", "", 120) for n in ("第一次", "第二次", "第三次", "第四次", "第五次")]
                + [base.cond("客商类别", "customer.class", base.PARTNER_TREE, 120)],
                [key("customer.id"), col("客户编号", "customer.number", 90), col("全名", "customer.name", 100),
                 col("类别", "customer.class", 100), col("手机", "customer.bp", 100),
                 col("配镜日期", "customer.pjrq", 80), computed("使用天数", "syts", 60), col("邮编", "customer.yzbm", 60),
                 col("通信地址", "customer.txaddress", 180), col("联系人", "customer.lxperzon", 60),
                 col("联系电话", "customer.lxphone", 100)])
COMPUTED["回访客户查询"]["tables"] = ["customer"]
computed_report("平均可销天数查询",
                list(base.DATES) + [base.STORE, base.cond("平均可销天数大于等于", "", "", 60), base.cond("平均可销天数小于等于", "", "", 60)],
                [key("goodsid"), col("商品编号", "goodsnumber", GOODS_NO_WIDTH), col("商品全名", "goodsname", 160), col("库存数量", "kcnumber", 70),
                 col("库存金额", "kcmoney", 80), col("日均销量", "pjxsnumber", 70), col("可销天数", "kxdays", 70)])
COMPUTED["平均可销天数查询"]["order"] = "order by kxdays"

# The reconciliations: the from text leaves the documents' join condition
# open (the dates go inside it); the report closes it with a fixed tail.
# Grouped per partner and per document, so two documents alike stay two.
OPEN_JOIN = ("customer left outer join maincheck on (maincheck.customerid=customer.id and maincheck.ifcheck='true'"
             " and maincheck.ifrollback='false'")
PARTNER_CONDS = [base.cond("客户编号", "customer.number", "往来客商选择"), base.cond("客户全名", "customer.name", "往来客商选择", 120),
                 base.cond("客户类别", "customer.class", base.PARTNER_TREE, 120), base.cond("拼音码", "customer.spelling", "", 70)]
DOC_GROUP = "group by customer.id,customer.number,customer.name,{limit}maincheck.id,maincheck.djtype,maincheck.cjmoney,maincheck.sfmoney"


def sums(*pairs):
    return [col(c, "sum(%s) as %s" % (f, f), 80) for c, f in pairs]


computed_report("应收对帐", list(base.DATES) + PARTNER_CONDS,
                [key("id"), col("客户编号", "customernumber", 90), col("客户全名", "customername", 130), col("应收上限", "ysuplimit", 80),
                 col("上期应收余额", "max(cqysye) as cqysye", 90)]
                + sums(("本期零售", "bqls"), ("本期批发", "bqpf"), ("借转销售", "jzxs"), ("本期退货", "bqth"), ("本期回款", "bqhk"),
                       ("本期付款", "bqfk"), ("调整增加", "tzzj"), ("调整减少", "tzjs"))
                + [col("本期应收余额", "max(cqysye)+sum(bqls)+sum(bqpf)+sum(jzxs)-sum(bqth)-sum(bqhk)+sum(bqfk)+sum(tzzj)-sum(tzjs)"
                                      " as bqysye", 90)])
computed_report("应付对帐", list(base.DATES) + PARTNER_CONDS,
                [key("id"), col("供货商编号", "customernumber", 90), col("供货商全名", "customername", 130),
                 col("上期应付余额", "max(cqyfye) as cqyfye", 90)]
                + sums(("本期进货", "bqjh"), ("借进转进货", "jzjh"), ("本期退货", "bqth"), ("本期付款", "bqfk"), ("本期收款", "bqsk"),
                       ("调整增加", "tzzj"), ("调整减少", "tzjs"))
                + [col("本期应付余额", "max(cqyfye)+sum(bqjh)+sum(jzjh)-sum(bqth)-sum(bqfk)+sum(bqsk)+sum(tzzj)-sum(tzjs) as bqyfye", 90)])
for name, limit in (("应收对帐", "customer.ysuplimit,"), ("应付对帐", "")):
    COMPUTED[name]["tables"] = [OPEN_JOIN]
    COMPUTED[name]["result_table"] = "readtemp"
    COMPUTED[name]["group"] = DOC_GROUP.format(limit=limit)
    COMPUTED[name]["order"] = "order by customernumber"


def rows_of(name, d):
    out = base.rows_of(name, d)
    for r in out:
        if r["setname"] == "查询结果" and "result_table" in d:
            r["etname"] = d["result_table"]
    return out


def write_tsv(file_name, comment, definitions):
    """Writes the rows of (name, definition) pairs into data/seed/local/file_name,
    under the comment lines and the column header."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    lines_out = ["# " + line for line in comment] + ["\t".join("def" if c == "default" else c for c in COLUMNS)]
    for name, d in definitions:
        for r in rows_of(name, d):
            lines_out.append("\t".join(text(r["default" if c == "def" else c]) for c in COLUMNS))
    with open(os.path.join(root, "data", "seed", "local", file_name), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines_out) + "\n")


def main():
    if len(set(ORDER)) != len(ORDER) or len(ORDER) != 51 or len(COMPUTED_ORDER) != 8:
        raise SystemExit("definition list out of step: %d details, %d computed" % (len(ORDER), len(COMPUTED_ORDER)))
    write_tsv("79-readset-details.tsv",
              ["The subject-tree computed reports and the details that result rows drill into: document lines, staged",
               "ledgers, comparisons and the analysis",
               "(made by tools/gen_seed_readset_details.py; edit the script, not this file)."],
              [(n, COMPUTED[n]) for n in COMPUTED_ORDER] + [(n, DETAILS[n]) for n in ORDER])


if __name__ == "__main__":
    main()
