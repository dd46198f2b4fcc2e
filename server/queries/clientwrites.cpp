/*
 * Builds, once per process, the lists of what client statements may write and of each table's
 * writers, and answers lookups on them. MakeWrites and MakeTables fill two plain lists. Index
 * pairs them with hashes that map a lowercased table name, or a lowercased "table.column", to a
 * position in those lists. TheIndex keeps one static Index, built on first use, and every exported
 * lookup reads it. Find, FindInsert and FindDelete share one key form, where "+" and "-" stand as
 * the column for an added or a deleted row.
 */
#include "queries/clientwrites.h"

#include <QHash>

namespace ClientWrites {

namespace {

// Lowercases both parts, so lookups ignore case: ("MainCheck", "YJState") and ("maincheck",
// "yjstate") both give "maincheck.yjstate".
QString Key(const QString& table, const QString& column) { return table.toLower() + QLatin1Char('.') + column.toLower(); }

// The writes of one window: each column (or "+", "-") of table.
void Add(QList<Write>& writes, const char* table, std::initializer_list<const char*> columns, const char* window,
         const char* right = "", Rows rows = Rows::Any)
{
    // Makes one Write per column, and every one of them shares the window, the right and the row
    // rule. The right defaults to empty and the rows to Rows::Any.
    for (const char* column : columns)
        writes.append(Write { QString::fromUtf8(table), QString::fromUtf8(column), QString::fromUtf8(window), QString::fromUtf8(right), rows });
}

QList<Write> MakeWrites()
{
    QList<Write> w;
    // Corrections of any document, audited or not: none of them is in the books.
    Add(w, "maincheck", { "number", "zy", "description" }, "单据浏览、经营历程：修改单据编号");
    Add(w, "maincheck", { "agentid" }, "单据浏览、经营历程：修改经手人");
    Add(w, "maincheck", { "yjstate" }, "单据浏览、经营历程、取镜查询：修改眼镜状态");
    Add(w, "maincheck", { "ysrq" }, "应收应付查询：单据应收期限、单据应付期限");
    Add(w, "maincheck", { "skje" }, "应收应付查询：单据结清");
    // Rows::Order limits this write of ifcheck to orders marked executed. The maincheck writes
    // declared just above keep Rows::Any.
    Add(w, "maincheck", { "ifcheck" }, "订单浏览：标记为已执行", "", Rows::Order);
    // A draft's header and lines, for a user who may enter its kind.
    Add(w, "maincheck",
        { "rq", "runner", "customerid", "ygsid", "pjsid", "jgsid", "jyyid", "llyid", "kgyid", "syyid", "jhstoreid", "chstoreid",
          "jpstoreid", "jjstoreid", "subjectid", "cjmoney", "sfmoney", "skmoney", "zbmoney", "yfye", "ddbh", "ysdjid", "pjdid",
          "hykh", "jsrid", "ldsj", "qjrq", "jj", "jp", "yt", "khdh", "khsj", "khsr", "nlsr", "khxb", "khdz", "khlb", "khnl", "khzy",
          "khldyy", "fcrq", "bj", "zxyd", "jc", "cc", "lxj", "rxj", "jytj", "radd", "ztj", "lpjgd", "rpjgd", "abc72", "abc73",
          "abc74", "abc75", "abc76", "abc77", "abc78", "abc79", "abc80", "abc81", "abc82", "abc83", "abc84", "abc85", "abc142",
          "abc143", "abc144", "abc145", "-" },
        "单据草稿（未审核）", "", Rows::Draft);
    // A draft's lines may be added ("+") as well as deleted ("-"). The header list above declares
    // only "-" for maincheck, so FindInsert("maincheck") finds nothing and a statement never
    // inserts a document row.
    Add(w, "detailcheck",
        { "+", "-", "goodsid", "subjectid", "number", "price", "zk", "je", "jf", "lsj", "sfnumber", "sptype", "debit", "lender",
          "tax", "untaxje", "untaxprice", "kcsl", "taxrate", "zkprice", "spph", "spxq" },
        "单据草稿（未审核）的明细", "", Rows::Draft);
    // Customers' terms and limits, their class.
    Add(w, "customer", { "class" }, "客商列表：客商批量修改");
    Add(w, "customer", { "ysuplimit", "yfuplimit" }, "往来客商查询：往来限额");
    Add(w, "customer", { "ystime", "yftime" }, "往来客商查询：往来期限");
    // Goods: numbers, pick counts, prices, discounts, limits, batch changes.
    Add(w, "goods", { "number" }, "商品条码打印：生成条码");
    Add(w, "goods", { "xzcs" }, "商品选择：勾选");
    Add(w, "goods", { "lsprice", "price2", "price3", "price4", "dbprice", "jhprice", "jylsprice" }, "物价管理：修改价格", "物价管理权限");
    Add(w, "goods", { "lszk", "lszk1", "lszk2", "lszk3", "lszk4", "lszk5", "lszk6", "lszk7" }, "物价管理：修改折扣", "物价管理权限");
    // Two rights joined by "|" mean that a user holding either one may make the write.
    Add(w, "goods", { "uplimit", "downlimit" }, "库存上下限设置、库存明细：商品的库存上下限", "库存上下限设置权限|库存查询权限");
    Add(w, "goods", { "unit", "ghs", "jfl", "tcl", "tcje", "ifdz", "class", "pm", "zsl", "mcqk", "name", "spelling" }, "商品列表：商品批量修改");
    // Stock limits and the stocktake's sheet (never the stock itself).
    Add(w, "storegoods", { "uplimit", "downlimit" }, "库存上下限设置、库存明细：仓库的库存上下限", "库存上下限设置权限|库存查询权限");
    Add(w, "storegoods", { "pdnumber", "pdmoney", "reallynumber", "ifcheck" }, "库存盘点", "库存盘点权限");
    // Lists whose rows a window deletes.
    Add(w, "systemparam", { "id", "-" }, "选择窗口的字典：排序、删除");
    Add(w, "timebook", { "-" }, "主窗口：删除考勤记录", "迟到早退查询权限");
    // Rows::Empty ties this deletion to the figures listed for goodsinout in MakeTables. A row may
    // go only when every one of those columns holds nothing.
    Add(w, "goodsinout", { "-" }, "期初借进商品录入、期初借出商品录入：删除", "期初借进商品录入权限|期初借出商品录入权限", Rows::Empty);
    Add(w, "noteinout", { "-" }, "短信收发记录查询：删除、清空");
    Add(w, "news", { "-" }, "消息查询：删除、清空", "消息删除权限");
    Add(w, "customerbz", { "-" }, "客户备注记录查询：删除", "客户备注删除权限");
    Add(w, "customersw", { "-" }, "事务查询：删除", "事务删除权限");
    Add(w, "pay", { "-" }, "工资录入：删除", "工资管理权限");
    // Users' scopes, as the user window saves them.
    Add(w, "userinfo", { "store", "sell", "customer", "subject" }, "用户管理：查询范围", "用户管理权限");
    return w;
}

QList<Table> MakeTables()
{
    // Turns a list of ASCII literals into a QStringList for the postingOwned and figures fields.
    const auto list = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names)
            out << QString::fromLatin1(n);
        return out;
    };
    // The fields of each entry are, in order: name, writers, baseRecords, postingOwned and
    // figures, where {} means none. Every table that a Write names is listed here, so FindTable
    // finds each of them.
    return {
        { "maincheck", "the document writer (writecheckinfo), the generators, posting", false,
          list({ "ifcheck", "ifrollback", "increase", "decrease", "skje", "jsrjfchange", "ddid" }), {} },
        { "detailcheck", "the document writer, the generators, posting", false,
          list({ "cknumber", "ckmoney", "rknumber", "rkmoney", "ml", "jsnumber", "jsmoney", "zjnumber", "zjmoney", "sfnumberhj", "ddhid" }),
          {} },
        { "customer", "the base writer (customer lists), the opening writer, posting", true,
          list({ "jf", "xfmoney", "gmcs", "ysmoney", "yfmoney", "qcjf", "qcxfmoney", "qcysmoney", "qcyfmoney" }), {} },
        { "goods", "the base writer (goods lists)", true, {}, {} },
        { "store", "the base writer (分店仓库录入)", true, {}, {} },
        { "storegoods", "the opening writer (期初库存商品录入), posting, the stocktake", false, {}, {} },
        { "subject", "the base writer's subject checks, the opening writer, posting", true, list({ "ljmoney", "bymoney" }), {} },
        { "subchange", "posting", false, {}, {} },
        { "submonth", "the month close", false, {}, {} },
        { "monthtable", "the month close", false, {}, {} },
        { "employee", "the base writer (员工录入)", true, {}, {} },
        { "timebook", "the attendance calls", false, {}, {} },
        { "userinfo", "the user calls (用户管理权限)", false, {}, {} },
        { "userright", "the user calls (用户管理权限)", false, {}, {} },
        { "rightinfo", "the set's making and upgrade", false, {}, {} },
        { "card", "the base writer (储值卡录入) and the card calls", true, list({ "ljmoney" }), {} },
        { "cardinout", "the card calls and posting", false, {}, {} },
        { "noteinout", "the SMS calls (短信管理权限)", false, {}, {} },
        { "customerbl", "the base writer (客户病历录入)", true, {}, {} },
        { "customerbz", "the base writer (客户备注录入)", true, {}, {} },
        { "customersw", "the base writer (事务录入)", true, {}, {} },
        { "customergoods", "posting (customer price tracking)", false, {}, {} },
        { "goodsinout", "the opening writer (期初借进商品录入, 期初借出商品录入) and posting", true, {},
          list({ "jcnumber", "jcmoney", "jjnumber", "jjmoney", "qcjcnumber", "qcjcmoney", "qcjjnumber", "qcjjmoney" }) },
        { "systemset", "xtpz and the settings calls (系统配置权限), the chain's calls", false, {}, {} },
        { "systemparam", "the base writer (型号录入, 颜色录入, 民族录入, 职业录入)", true, {}, {} },
        { "t_blob", "the picture calls", false, {}, {} },
        { "news", "the base writer (消息录入)", true, {}, {} },
        { "pay", "the base writer (工资录入)", true, {}, {} },
        { "note", "the base writer (短信录入)", true, {}, {} },
        { "workmb", "the base writer (事务模板录入)", true, {}, {} },
        { "checkorigin", "the chain's exchange", false, {}, {} },
        { "chainclosed", "the chain's exchange", false, {}, {} },
        { "chaindropped", "the chain's exchange", false, {}, {} },
        { "redcopy", "posting (red reversals)", false, {}, {} },
        { "customerorigin", "the chain's exchange", false, {}, {} },
        { "databaseset", "the set's making and upgrade", false, {}, {} },
    };
}

// The two lists are members declared before the hashes, so they are filled before the constructor
// body indexes them. Nothing changes after construction, so the positions stay valid and so do the
// pointers that the lookups hand out.
struct Index {
    QList<Table> tables = MakeTables();
    QList<Write> writes = MakeWrites();
    QHash<QString, qsizetype> table;
    QHash<QString, qsizetype> write;
    Index()
    {
        // QHash::insert replaces an entry on a repeated key, so a duplicate would keep the later
        // position. The names in MakeTables are distinct.
        for (qsizetype i = 0; i < tables.size(); ++i)
            table.insert(tables.at(i).name.toLower(), i);
        for (qsizetype i = 0; i < writes.size(); ++i)
            write.insert(Key(writes.at(i).table, writes.at(i).column), i);
    }
};

const Index& TheIndex()
{
    // This static is built on the first call from any lookup. The language guarantees that its
    // initialisation runs once, even when threads reach it together.
    static const Index index;
    return index;
}

} // namespace

const QList<Table>& Tables() { return TheIndex().tables; }

const Table* FindTable(const QString& name)
{
    const Index& index = TheIndex();
    const auto it = index.table.constFind(name.toLower());
    // Returns a pointer into the static list, or nullptr when the lowered name is absent.
    return it == index.table.constEnd() ? nullptr : &index.tables.at(*it);
}

const QList<Write>& Writes() { return TheIndex().writes; }

const Write* Find(const QString& table, const QString& column)
{
    const Index& index = TheIndex();
    const auto it = index.write.constFind(Key(table, column));
    // Key lowercases both parts, so Find("GOODS", "LSPRICE") finds the goods write that is
    // declared with "lsprice".
    return it == index.write.constEnd() ? nullptr : &index.writes.at(*it);
}

const Write* FindInsert(const QString& table) { return Find(table, QStringLiteral("+")); }

const Write* FindDelete(const QString& table) { return Find(table, QStringLiteral("-")); }

QStringList PostingOwned(const QString& table)
{
    const Table* t = FindTable(table);
    return t ? t->postingOwned : QStringList();
}

// Compares names exactly rather than through Key, and checks every write for each table. For
// example, timebook has a "-" write and is left out, while subchange has no write and is listed.
QStringList ServerOnlyTables()
{
    QStringList out;
    for (const Table& t : Tables()) {
        bool written = false;
        for (const Write& w : Writes())
            written = written || w.table == t.name;
        if (!written)
            out << t.name;
    }
    return out;
}

QString EntryRightOf(const QString& djtype)
{
    // Surrounding whitespace is ignored, and a blank or empty type gives an empty right.
    const QString type = djtype.trimmed();
    if (type.isEmpty())
        return QString();
    // The template test runs first, so a type ending in 模板 never takes the "录入权限" form. For
    // example, "零售单模板" gives "业务模板管理权限", not "销售单录入权限".
    if (type.endsWith(QStringLiteral("模板")))
        return QStringLiteral("业务模板管理权限");
    if (type == QStringLiteral("零售单") || type == QStringLiteral("批发单"))
        return QStringLiteral("销售单录入权限");
    return type + QStringLiteral("录入权限");
}

} // namespace ClientWrites
