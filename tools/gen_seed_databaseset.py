#!/usr/bin/env python3
"""Writes the field catalogue (databaseset): one row per column of every
business table, in the column order of data/schema/business.sql, with the
column's Chinese caption and type. The same rows go to the client's local.db
(where the local twins of the business tables are made from them) and to the
business template.

Run from the repository root after every change of business.sql:
    python3 tools/gen_seed_databaseset.py
It stops with a list of the columns that have no caption below; add them and
run it again.
"""
import os
import re
import sys

# Tables left out of the catalogue: local.db has tables of these names of its
# own (the client's settings and the catalogue itself), so no local twin may
# take their place; and checkorigin and redcopy are the exchange's and the
# posting's own records that no window shows.
NOT_CATALOGUED = {"systemset", "databaseset", "checkorigin", "redcopy"}

# Captions used by every table unless the table's own map says otherwise.
COMMON = {
    "id": "标识",
    "number": "编号",
    "name": "名称",
    "spelling": "拼音码",
    "class": "类别",
    "description": "备注",
    "rq": "日期",
    "runner": "操作员",
    "customerid": "客户",
    "goodsid": "商品",
    "storeid": "分店仓库",
    "subjectid": "帐户",
    "checkid": "单据",
    "zjmoney": "增加金额",
    "jsmoney": "减少金额",
    "qcmoney": "期初金额",
    "ljmoney": "余额",
    "bymoney": "本月发生额",
    "lxphone": "联系电话",
    "lxperzon": "联系人",
    "txaddress": "通信地址",
    "bp": "手机",
    "sex": "性别",
    "birthday": "生日",
    "content": "内容",
    "jsr": "经手人",
    "hykh": "会员卡号",
    "uplimit": "库存上限",
    "downlimit": "库存下限",
    "price": "单价",
    "zk": "折扣",
    "jf": "积分",
    "spph": "批号",
    "spxq": "效期",
}

# Prescription and fitting columns shared by customers, their examination
# records and document headers. The left eye has the even numbers 72-85.
PRESCRIPTION = {
    "yt": "用途",
    "fcrq": "复查日期",
    "bj": "病史",
    "zxyd": "主视眼",
    "jc": "眼部检查",
    "cc": "镜架尺寸",
    "lxj": "左眼镜片",
    "rxj": "右眼镜片",
    "jytj": "验光建议",
    "radd": "下加光",
    "ztj": "总瞳距",
    "lpjgd": "左眼配镜光度",
    "rpjgd": "右眼配镜光度",
    "abc72": "左眼裸眼视力",
    "abc73": "右眼裸眼视力",
    "abc74": "左眼球镜",
    "abc75": "右眼球镜",
    "abc76": "左眼柱镜",
    "abc77": "右眼柱镜",
    "abc78": "左眼轴向",
    "abc79": "右眼轴向",
    "abc80": "左眼矫正视力",
    "abc81": "右眼矫正视力",
    "abc82": "左眼瞳高",
    "abc83": "右眼瞳高",
    "abc84": "左眼瞳距",
    "abc85": "右眼瞳距",
    "abc142": "右眼棱镜",
    "abc143": "左眼棱镜",
    "abc144": "右眼基底",
    "abc145": "左眼基底",
}

CAPTIONS = {
    "maincheck": dict(PRESCRIPTION, **{
        "number": "单号",
        "djtype": "单据类型",
        "ifcheck": "是否审核",
        "ifrollback": "是否冲帐",
        "description": "说明",
        "zy": "摘要",
        "customerid": "往来客商",
        "agentid": "经手人",
        "ygsid": "验光师",
        "pjsid": "配镜师",
        "jgsid": "加工师",
        "jyyid": "检验员",
        "llyid": "收货人",
        "kgyid": "发货人",
        "syyid": "收银员",
        "jhstoreid": "收货仓库",
        "chstoreid": "发货仓库",
        "jpstoreid": "镜片仓库",
        "jjstoreid": "镜架仓库",
        "subjectid": "收付款帐户",
        "cjmoney": "成交金额",
        "sfmoney": "实收实付金额",
        "skmoney": "收款",
        "zbmoney": "找补",
        "yfye": "尚欠金额",
        "skje": "已结算金额",
        "increase": "往来增加",
        "decrease": "往来减少",
        "ddbh": "订单编号",
        "ysdjid": "结算单据",
        "ddid": "订单",
        "pjdid": "配镜单据",
        "ysrq": "应收应付日期",
        "yjstate": "眼镜状态",
        "jfchange": "积分变化",
        "jsrjfchange": "介绍人积分",
        "jsrid": "介绍人",
        "ldsj": "录单时间",
        "qjrq": "取镜日期",
        "jj": "镜架品名",
        "jp": "镜片品名",
        "khdh": "客户电话",
        "khsj": "客户手机",
        "khsr": "客户生日",
        "nlsr": "农历生日",
        "khxb": "客户性别",
        "khdz": "客户地址",
        "khlb": "客户类别",
        "khnl": "客户年龄",
        "khzy": "客户职业",
        "khldyy": "来店原因",
    }),
    "detailcheck": {
        "checkid": "单据",
        "subjectid": "科目",
        "number": "数量",
        "je": "金额",
        "lsj": "零售价",
        "rknumber": "入库数量",
        "rkmoney": "入库金额",
        "cknumber": "出库数量",
        "ckmoney": "出库成本",
        "ml": "毛利",
        "sfnumber": "本次执行数量",
        "sfnumberhj": "已执行数量",
        "ddhid": "订单行",
        "sptype": "商品类型",
        "debit": "借方金额",
        "lender": "贷方金额",
        "zjnumber": "增加数量",
        "jsnumber": "减少数量",
        "tax": "税额",
        "untaxje": "不含税金额",
        "untaxprice": "不含税单价",
        "kcsl": "库存数量",
        "taxrate": "税率",
        "zkprice": "折后单价",
    },
    "customer": dict(PRESCRIPTION, **{
        "number": "客商编号",
        "name": "客商全名",
        "ysmoney": "应收款",
        "yfmoney": "应付款",
        "qcysmoney": "期初应收款",
        "qcyfmoney": "期初应付款",
        "xfmoney": "消费金额",
        "qcxfmoney": "期初消费金额",
        "qcjf": "期初积分",
        "gmcs": "购买次数",
        "hyjb": "会员级别",
        "ysuplimit": "应收上限",
        "yfuplimit": "应付上限",
        "ystime": "应收期限",
        "yftime": "应付期限",
        "pjrq": "配镜日期",
        "iffc": "是否复查",
        "ifhf": "是否回访",
        "yzbm": "邮编",
        "txrq": "提醒日期",
        "nlsr": "农历生日",
        "nl": "年龄",
        "business": "职业",
        "whycome": "来店原因",
    }),
    "goods": {
        "number": "商品编号",
        "name": "商品全名",
        "class": "商品类别",
        "pm": "品名",
        "xh": "型号",
        "gg": "规格",
        "color": "颜色",
        "mcqk": "膜层情况",
        "zsl": "折射率",
        "xjg": "下加光",
        "hsl": "含水量",
        "hd": "弧度",
        "jplx": "镜片类型",
        "qgd": "球镜度",
        "sgd": "柱镜度",
        "unit": "单位",
        "ghs": "供货商",
        "cd": "产地",
        "tc": "镜腿长度",
        "blkd": "鼻梁宽度",
        "jhprice": "最近进价",
        "lsprice": "零售价",
        "price2": "批发价",
        "price3": "售价3",
        "price4": "售价4",
        "dbprice": "调拨价",
        "jylsprice": "建议零售价",
        "lszk": "零售折扣",
        "lszk1": "一级会员折扣",
        "lszk2": "二级会员折扣",
        "lszk3": "三级会员折扣",
        "lszk4": "四级会员折扣",
        "lszk5": "五级会员折扣",
        "lszk6": "六级会员折扣",
        "lszk7": "七级会员折扣",
        "jfl": "积分率",
        "tcl": "提成比率",
        "tcje": "提成金额",
        "ifdz": "是否参与打折",
        "xzcs": "被选次数",
        "ifc": "选否",
    },
    "store": {
        "number": "分店仓库编号",
        "name": "分店仓库名称",
    },
    "storegoods": {
        "qckcnumber": "期初数量",
        "qckcmoney": "期初金额",
        "kcnumber": "库存数量",
        "kcmoney": "库存金额",
        "pdnumber": "帐面数量",
        "pdmoney": "帐面金额",
        "reallynumber": "实盘数量",
        "ifcheck": "是否已盘点",
    },
    "subject": {
        "number": "科目编号",
        "name": "科目名称",
        "class": "科目类别",
        "ljmoney": "当前余额",
    },
    "subchange": {
        "checkid": "单据",
        "subjectid": "科目",
    },
    "submonth": {
        "monthid": "月份",
        "subjectid": "科目",
    },
    "monthtable": {
        "yf": "月份",
        "qsdate": "起始日期",
        "zzdate": "终止日期",
    },
    "employee": {
        "number": "职员编号",
        "name": "姓名",
        "class": "职员类别",
        "qdkh": "签到卡号",
        "sfzh": "身份证号",
        "rzrq": "入职日期",
    },
    "timebook": {
        "rq": "签到日期",
        "employeeid": "职员",
        "qdtime": "签到时间",
        "bsmc": "班次",
    },
    "userinfo": {
        "number": "用户编号",
        "name": "用户名称",
        "f_password": "用户密码",
        "store": "分店权限范围",
        "sell": "销售权限范围",
        "customer": "客商权限范围",
        "subject": "帐户权限范围",
        "newsid": "已读消息标识",
    },
    "userright": {
        "userid": "用户",
        "rightid": "权限",
        "ifhave": "是否拥有",
        "f_param": "权限参数",
    },
    "rightinfo": {
        "name": "权限名称",
        "class": "权限类别",
        "ord": "顺序",
    },
    "card": {
        "number": "储值卡号",
        "name": "持卡人",
        "ljmoney": "储值卡余额",
        "mima": "储值卡密码",
        "rq": "发卡日期",
    },
    "cardinout": {
        "cardid": "储值卡",
        "zjmoney": "充值金额",
        "jsmoney": "消费金额",
        "markback": "退回标记",
    },
    "noteinout": {
        "sjnumber": "手机号码",
        "way": "收发方式",
        "content": "短信内容",
        "sj": "时间",
    },
    "customerbl": dict(PRESCRIPTION, **{
        "number": "客户编号",
        "name": "客户全名",
        "jcrq": "检查日期",
        "ygsid": "验光师",
    }),
    "customerbz": {
        "runner": "记录人",
        "zt": "主题",
        "class": "备注类别",
        "content": "备注内容",
    },
    "customersw": {
        "runner": "记录人",
        "rq": "到期日期",
        "txnr": "提醒内容",
        "ifwc": "是否已处理",
        "class": "事务类别",
    },
    "customergoods": {
        "price": "最近单价",
        "zk": "最近折扣",
    },
    "goodsinout": {
        "customerid": "往来客商",
        "jcnumber": "借出数量",
        "jcmoney": "借出金额",
        "jjnumber": "借进数量",
        "jjmoney": "借进金额",
        "qcjcnumber": "期初借出数量",
        "qcjcmoney": "期初借出金额",
        "qcjjnumber": "期初借进数量",
        "qcjjmoney": "期初借进金额",
    },
    "systemparam": {
        "mkey": "分组",
        "pname": "列表名称",
        "pvalue": "值",
    },
    "t_blob": {
        "f_name": "类别树名称",
        "f_value": "类别树",
    },
    "news": {
        "rq": "发布日期",
        "sj": "发布时间",
        "fsr": "发送人",
        "jsr": "接收人",
        "zt": "主题",
        "content": "消息内容",
    },
    "pay": {
        "nf": "年份",
        "yf": "月份",
        "bm": "部门",
        "employeename": "职员姓名",
        "yfmoney": "应发工资",
        "ykmoney": "应扣工资",
        "sfmoney": "实发工资",
        "ABCYF1": "基本工资",
        "ABCYF2": "提成",
        "ABCYF3": "奖金",
        "ABCYF4": "补贴",
        "ABCYK1": "扣款",
        "ABCYK2": "社保",
        "ABCYK3": "个税",
    },
    "note": {
        "number": "短信编号",
        "content": "短信内容",
        "class": "短信类别",
    },
    "workmb": {
        "number": "模板编号",
        "content": "模板内容",
        "class": "事务类别",
    },
}

# Keys: the column of a table that identifies its rows.
KEYS = {"t_blob": "f_name"}

# Lengths of text columns; others get DEFAULT_SIZE.
DEFAULT_SIZE = 50
SIZES = {
    "name": 200,
    "class": 220,
    "description": 250,
    "zy": 250,
    "bp": 100,
    "txaddress": 200,
    "ghs": 200,
    "cd": 200,
    "store": 250,
    "customer": 250,
    "subject": 250,
    "jsr": 250,
    "zt": 200,
    "content": 2000,
    "txnr": 2000,
    "f_value": 20000,
}

TYPES = {"INTEGER": "整型", "REAL": "实型", "TEXT": "字符型"}

HEADER = ["etname", "cfname", "efname", "ftype", "fsize", "wkind", "ifkey"]


def parse_schema(path):
    """[(table, [(column, sql type)])] in script order."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"--[^\n]*", "", text)
    tables = []
    for m in re.finditer(r"CREATE\s+TABLE\s+(\w+)\s*\((.*?)\)\s*;", text, re.S | re.I):
        cols = []
        for line in m.group(2).split(","):
            words = line.split()
            if not words or words[0].upper() in ("PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "CONSTRAINT"):
                continue
            cols.append((words[0], words[1].upper() if len(words) > 1 else "TEXT"))
        tables.append((m.group(1), cols))
    return tables


def escape(v):
    return str(v).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    tables = parse_schema(os.path.join(root, "data", "schema", "business.sql"))
    rows, missing, seen = [], [], {}
    for table, cols in tables:
        if table in NOT_CATALOGUED:
            continue
        own = CAPTIONS.get(table, {})
        key = KEYS.get(table, "id")
        for col, sqltype in cols:
            cap = own.get(col) or COMMON.get(col)
            if not cap:
                missing.append(f"{table}.{col}")
                continue
            if sqltype not in TYPES:
                sys.exit(f"{table}.{col}: unknown type {sqltype}")
            ftype = TYPES[sqltype]
            size = SIZES.get(col, DEFAULT_SIZE) if ftype == "字符型" else 0
            if cap in seen.setdefault(table, set()):
                sys.exit(f"{table}.{col}: caption {cap} used twice")
            seen[table].add(cap)
            rows.append([table, cap, col, ftype, size, "手填", "true" if col == key else "false"])
    if missing:
        sys.exit("no caption for: " + ", ".join(missing))
    body = "# The field catalogue of the business tables (made by tools/gen_seed_databaseset.py\n" \
           "# from data/schema/business.sql; edit the script, not this file).\n"
    body += "\t".join(HEADER) + "\n"
    body += "".join("\t".join(escape(v) for v in r) + "\n" for r in rows)
    for db in ("local", "business"):
        d = os.path.join(root, "data", "seed", db)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "30-databaseset.tsv"), "w", encoding="utf-8") as f:
            f.write(body)
    print(f"{len(rows)} rows", file=sys.stderr)


if __name__ == "__main__":
    main()
