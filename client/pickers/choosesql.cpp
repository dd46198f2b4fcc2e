/*
 * Composes the SQL and grid texts of the generic chooser windows from the chooser mode name. The
 * mode decides the class tree, the order, whether the list waits for a condition, the query dialog
 * and how a pick is read back. ComposeChooseList builds the base statement (columns, table, scope)
 * and the list statement on top of it. The tree filter, the query and the pick statements are
 * later built from that base or list text through AppendCondition, which looks for the statement's
 * own where clause. The rest formats grid cells and prices, edits the systemparam dictionary and
 * stages a goods item's stock per store in readtemp.
 */
#include "choosesql.h"
#include "subjectpick.h"

#include "classpaths.h"

#include "shell/clientdataset.h"
#include "shell/localstage.h"

#include "numtext.h"
#include "sqltext.h"
#include "subjectclass.h"
#include "textfuncs.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const QString kGoods = QStringLiteral("商品选择");
const QString kQueryPick = QStringLiteral("查询选择");

// Compares the whole mode text against each name; a prefix or part of a name does not match.
bool OneOf(const QString& mode, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* n : names)
        if (mode == QString::fromUtf16(n))
            return true;
    return false;
}

// Whether the statement itself has a where clause: a "where" of a
// subselect in parentheses, or in a quoted text, is not its own.
bool HasWhere(const QString& sql)
{
    static const QString where = QStringLiteral("where");
    // Tracks the open quote character and the parenthesis depth, so only a "where" outside quotes
    // and at depth 0 counts: "select a from (select b from t where c=1)" gives false.
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // An unmatched ')' never takes the depth below zero.
            depth = qMax(0, depth - 1);
        } else if (depth == 0 && sql.mid(i, where.size()) == where) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsCustomerChooser(const QString& mode)
{
    return OneOf(mode, { u"零售客户选择", u"批发客户选择", u"供货商选择", u"往来客商选择" });
}

bool IsLensAttributeChooser(const QString& mode)
{
    return !LensAttributeColumn(mode).isEmpty();
}

QString LensAttributeColumn(const QString& mode)
{
    static const QList<QPair<QString, QString>> columns = {
        { QStringLiteral("品名选择"), QStringLiteral("pm") },     { QStringLiteral("膜层情况选择"), QStringLiteral("mcqk") },
        { QStringLiteral("折射率选择"), QStringLiteral("zsl") },  { QStringLiteral("下加光选择"), QStringLiteral("xjg") },
        { QStringLiteral("含水量选择"), QStringLiteral("hsl") }, { QStringLiteral("弧度选择"), QStringLiteral("hd") },
    };
    for (const auto& [name, column] : columns)
        if (name == mode)
            return column;
    return {};
}

QString ChooserTreeName(const QString& mode)
{
    if (mode == kGoods)
        return QStringLiteral("商品类别");
    if (IsCustomerChooser(mode))
        return QStringLiteral("客商类别");
    if (mode == QStringLiteral("员工选择"))
        return QStringLiteral("职员类别");
    if (mode == QStringLiteral("科目选择"))
        return QStringLiteral("科目类别");
    if (mode == QStringLiteral("短信选择"))
        return QStringLiteral("短信类别");
    if (mode == QStringLiteral("事务模板选择"))
        return QStringLiteral("事务类别");
    return {};
}

bool ChooserWaitsForCondition(const QString& mode)
{
    return IsCustomerChooser(mode) || OneOf(mode, { u"短信选择", u"商品选择", u"事务模板选择" });
}

QString ChooserNodeOrder(const QString& mode, bool pickCountOrder)
{
    if (mode == kGoods)
        return pickCountOrder ? QStringLiteral(" order by xzcs,number,name") : QStringLiteral(" order by number,name");
    if (IsCustomerChooser(mode) || OneOf(mode, { u"员工选择", u"分店仓库选择", u"科目选择" }))
        return QStringLiteral(" order by number,name");
    if (OneOf(mode, { u"短信选择", u"事务模板选择" }))
        return QStringLiteral(" order by number");
    return {};
}

QString ChooserKind(const QString& mode)
{
    // Strips the two trailing characters of "选择", e.g. "员工选择" gives "员工"; a mode without that
    // ending comes back as it is.
    return mode.endsWith(QStringLiteral("选择")) ? mode.left(mode.size() - 2) : mode;
}

QString AppendCondition(const QString& sql, const QString& condition)
{
    // The condition is always wrapped in parentheses: "select id from goods" with "class='x'"
    // gives "select id from goods where (class='x')", and a second call adds " and (...)".
    return sql + (HasWhere(sql) ? QStringLiteral(" and (") : QStringLiteral(" where (")) + condition + QLatin1Char(')');
}

QString SqlIdText(const QString& id)
{
    static const QRegularExpression whole(QStringLiteral("^-?\\d{1,18}$"));
    // An integer text of up to 18 digits, with an optional minus, goes into the SQL bare ("42"
    // stays 42); anything else, such as "4a" or "", goes through SqlQuote.
    return whole.match(id).hasMatch() ? id : SqlQuote(id);
}

QString CustomerScopeCondition(const QString& scope)
{
    // A class is in scope when it is a scope part or lies below one: the
    // customers of /零售客户/AB are not in /零售客户/A.
    return ClassScopeCondition(QStringLiteral("customer.class"), scope);
}

bool GoodsMultiPick(const QString& mode, const QString& pickStyle)
{
    return mode == kGoods && pickStyle != kQueryPick;
}

bool GoodsStockMode(const QString& mode, const QString& pickStyle, const QString& stockStoreId)
{
    return GoodsMultiPick(mode, pickStyle) && !stockStoreId.isEmpty() && stockStoreId != QStringLiteral("0");
}

QString SelectExpression(const QString& efname)
{
    const QStringList parts = efname.split(QLatin1Char(','));
    // An expression stored in three comma parts contributes only its first part; any other count
    // keeps the whole text.
    return parts.size() == 3 ? parts.first() : efname;
}

ChooseListSql ComposeChooseList(const ChooseListInput& in)
{
    ChooseListSql out;
    QString sql;
    if (GoodsStockMode(in.mode, in.pickStyle, in.stockStoreId)) {
        const QString store = SqlIdText(in.stockStoreId);
        // The list's own columns, the stock after them (the grid fills its
        // columns by position), the pick counter last.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        QStringList shown, counter;
        for (int i = 0; i < in.selectExpressions.size(); ++i) {
            QString e = SelectExpression(in.selectExpressions.at(i));
            // Bare column names get the goods prefix because storegoods is joined too; an
            // expression that is not a plain identifier is left as written.
            if (plain.match(e).hasMatch())
                e = QStringLiteral("goods.") + e;
            // The pick counter is found by its caption "选择次数"; an expression without a caption
            // counts only when it is goods.xzcs.
            const bool isCounter = i < in.selectCaptions.size() ? in.selectCaptions.at(i) == QStringLiteral("选择次数")
                                                                 : e == QStringLiteral("goods.xzcs");
            (isCounter ? counter : shown).append(e);
        }
        const QString columns = (shown + QStringList { QStringLiteral("storegoods.kcnumber") } + counter).join(QLatin1Char(','));
        // Hiding zero stock joins storegoods directly and keeps only rows with nonzero stock in
        // the store; otherwise the left join keeps goods with no row for that store, whose
        // kcnumber is then null.
        if (in.zeroStockHidden)
            sql = QStringLiteral("select ") + columns + QStringLiteral(" from goods,storegoods "
                                 "where goods.id=storegoods.goodsid and storegoods.kcnumber<>0 and storegoods.storeid=")
                + store;
        else
            sql = QStringLiteral("select ") + columns + QStringLiteral(" from goods "
                                 "left join storegoods on (goods.id=storegoods.goodsid and storegoods.storeid=")
                + store + QLatin1Char(')');
    } else {
        QStringList expressions;
        for (const QString& e : in.selectExpressions)
            expressions.append(SelectExpression(e));
        sql = QStringLiteral("select ") + expressions.join(QLatin1Char(',')) + QStringLiteral(" from ") + in.tableName;
    }

    // An empty scope condition adds nothing, so the whole customer table is listed.
    if (IsCustomerChooser(in.mode)) {
        const QString scope = CustomerScopeCondition(in.customerScope);
        if (!scope.isEmpty())
            sql = AppendCondition(sql, scope);
    }
    // A document line refused at the save is not offered: the same subjects
    // the server refuses, whatever node of the tree is open.
    if (in.mode == QStringLiteral("科目选择") && in.chooseParam == kBookableSubjects)
        sql = AppendCondition(sql, NotNamedCondition(GoodsValueSubjects() + CounterpartSubjects()));
    // The base is taken before the extra condition and the order, so the tree and query filters
    // start from the scope-limited list only.
    out.baseSql = sql;

    // An extra condition containing "itemindex=" is neither appended nor followed by an order, and
    // it also stops the list from being filled now.
    const bool itemIndex = in.extraCondition.contains(QStringLiteral("itemindex="));
    if (!in.extraCondition.isEmpty() && !itemIndex)
        sql = AppendCondition(sql, in.extraCondition);

    if (!itemIndex) {
        const QString& m = in.mode;
        if (m == kGoods) {
            // The goods list gets an order only with an extra condition; when pickCountOrder is
            // set the pick counter comes first.
            if (!in.extraCondition.isEmpty())
                sql += in.pickCountOrder ? QStringLiteral(" order by xzcs,name") : QStringLiteral(" order by name");
        } else if (IsCustomerChooser(m) || OneOf(m, { u"员工选择", u"分店仓库选择", u"科目选择" })) {
            sql += QStringLiteral(" order by number,name");
        } else if (OneOf(m, { u"短信选择", u"事务模板选择" })) {
            sql += QStringLiteral(" order by number");
        } else if (m == QStringLiteral("操作员选择")) {
            sql += QStringLiteral(" order by number,id");
        } else if (m == QStringLiteral("应收单据选择")) {
            // Receivable documents are the customer's checked, not rolled back sales documents
            // whose cjmoney is still above skje, oldest first.
            sql = AppendCondition(sql, QStringLiteral("customerid=") + SqlIdText(in.chooseParam)
                                      + QStringLiteral(" and (djtype='批发单' or djtype='零售单' or djtype='借转销售单')"
                                                       " and ifcheck='true' and ifrollback='false' and cjmoney>skje"))
                + QStringLiteral(" order by rq,id");
        } else if (m == QStringLiteral("应付单据选择")) {
            sql = AppendCondition(sql, QStringLiteral("customerid=") + SqlIdText(in.chooseParam)
                                      + QStringLiteral(" and (djtype='进货单' or djtype='借进转进货单')"
                                                       " and ifcheck='true' and ifrollback='false' and cjmoney>skje"))
                + QStringLiteral(" order by rq,id");
        } else if (m == QStringLiteral("配镜单据选择")) {
            sql = AppendCondition(sql, QStringLiteral("djtype='零售单' and ifcheck='false'")) + QStringLiteral(" order by rq,id");
        } else if (in.tableName == QStringLiteral("systemparam")) {
            sql += QStringLiteral(" order by id");
        }
    }
    out.sql = sql;
    // A chooser that waits for a condition is not filled while the extra condition is empty.
    out.fillNow = !itemIndex && !(ChooserWaitsForCondition(in.mode) && in.extraCondition.isEmpty());
    return out;
}

QString ChooseTreeFilterSql(const QString& baseSql, const QString& classPath, const QString& mode, bool pickCountOrder)
{
    // A tree node shows only the rows whose class equals the node's path exactly; rows in deeper
    // classes are not included.
    return AppendCondition(baseSql, QStringLiteral("class=") + SqlQuote(classPath)) + ChooserNodeOrder(mode, pickCountOrder);
}

QString ChooseQueryDialogMode(const QString& mode)
{
    if (IsCustomerChooser(mode))
        return QStringLiteral("客商查询");
    if (mode == kGoods)
        return QStringLiteral("商品查询");
    if (mode == QStringLiteral("短信选择"))
        return QStringLiteral("短信查询");
    if (mode == QStringLiteral("事务模板选择"))
        return QStringLiteral("事务模板查询");
    return {};
}

QString ChooseQuerySql(const QString& baseSql, const QStringList& conditions, const QString& mode)
{
    QString sql = baseSql;
    for (const QString& c : conditions)
        sql = AppendCondition(sql, c);
    // Goods found through the query dialog are ordered by number and name, unlike the goods list,
    // which is ordered by name.
    if (IsCustomerChooser(mode) || mode == kGoods)
        sql += QStringLiteral(" order by number,name");
    else if (OneOf(mode, { u"短信选择", u"事务模板选择" }))
        sql += QStringLiteral(" order by number");
    return sql;
}

QString ChoosePickSql(const QString& mode, const QString& tableName, const QString& pickStyle, const QString& id,
                      const QStringList& pickedIds, const QString& listSql, const QString& value)
{
    const QString column = LensAttributeColumn(mode);
    // A lens attribute pick rereads the list statement narrowed to the chosen value, e.g.
    // zsl='1.56'.
    if (!column.isEmpty())
        return AppendCondition(listSql, column + QLatin1Char('=') + SqlQuote(value));
    if (!GoodsMultiPick(mode, pickStyle))
        return QStringLiteral("select * from ") + tableName + QStringLiteral(" where id=") + SqlIdText(id);
    // A multi pick with nothing ticked gives an empty statement; otherwise each ticked id is
    // joined with "or".
    if (pickedIds.isEmpty())
        return {};
    QString sql = QStringLiteral("select * from ") + tableName + QStringLiteral(" where id=") + SqlIdText(pickedIds.first());
    for (qsizetype i = 1; i < pickedIds.size(); ++i)
        sql += QStringLiteral(" or id=") + SqlIdText(pickedIds.at(i));
    return sql + QStringLiteral(" order by goods.name");
}

QString PickCounterSql(const QString& id, bool ticked)
{
    // When ticked is true the pick counter goes down by one, otherwise it goes up by one.
    return QStringLiteral("update goods set xzcs=xzcs") + (ticked ? QStringLiteral("-1") : QStringLiteral("+1"))
        + QStringLiteral(" where id=") + SqlIdText(id);
}

QString GridText(const QVariant& value, Wire::ColumnType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A value counts as real when either the column type or the value itself is a double.
    const bool real = type == Wire::ColumnType::Float || value.typeId() == QMetaType::Double;
    if (!real)
        return value.toString();
    QString text = NumberText(value.toDouble());
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Plain decimal text is cut, not rounded, to two decimals ("3.14159" gives "3.14"); text in
    // exponent form or with more than one dot is left whole.
    if (dot >= 0 && text.count(QLatin1Char('.')) == 1 && !text.contains(QLatin1Char('e')) && text.size() > dot + 3)
        text.truncate(dot + 3);
    return text;
}

QList<QStringList> ChooseGridRows(const Wire::RowSet& rows, int hiddenCount, const QStringList& headers,
                                  const QStringList& pickedIds)
{
    QList<QStringList> out;
    const int columns = int(headers.size());
    const int ticks = int(headers.indexOf(QStringLiteral("选否")));
    for (qsizetype r = 0; r < rows.rows.size(); ++r) {
        const QVariantList& record = rows.rows.at(r);
        QStringList cells(columns);
        auto field = [&](int f) {
            return f < record.size() ? GridText(record.at(f), f < rows.columns.size() ? rows.columns.at(f).type : Wire::ColumnType::Text)
                                     : QString();
        };
        for (int c = 0; c < hiddenCount && c < columns; ++c)
            cells[c] = field(c);
        // Column hiddenCount holds the 1-based row number, so later columns read one field back:
        // with one hidden column and headers id, 序号, name, 选否, a record (7, "A", x) becomes 7,
        // "1", "A", then the tick.
        if (hiddenCount < columns)
            cells[hiddenCount] = QString::number(r + 1);
        for (int c = hiddenCount + 1, f = hiddenCount; c < columns; ++c, ++f)
            cells[c] = field(f);
        // The tick column is compared by the text of column 0, which is taken to be the id.
        if (ticks >= 0)
            cells[ticks] = pickedIds.contains(cells.value(0)) ? QStringLiteral("  √") : QString();
        out.append(cells);
    }
    // An empty result still gives one blank row, so the grid always has a row.
    if (out.isEmpty())
        out.append(QStringList(columns));
    return out;
}

QStringList PriceChoices(const Wire::RowSet& goods)
{
    QStringList prices;
    if (goods.rows.isEmpty())
        return prices;
    // Only the first goods record is read, in the order lsprice, price2, price3, price4; columns
    // that are missing or null are skipped.
    for (const char* name : { "lsprice", "price2", "price3", "price4" }) {
        const int c = goods.indexOf(QString::fromLatin1(name));
        if (c < 0)
            continue;
        // A price is listed whole: the one picked goes on into a document,
        // so it is not cut to two decimals as the list columns are.
        const QVariant v = goods.rows.first().value(c);
        if (!v.isValid() || v.isNull())
            continue;
        const bool real = goods.columns.at(c).type == Wire::ColumnType::Float || v.typeId() == QMetaType::Double;
        prices.append(real ? NumberText(v.toDouble()) : v.toString());
    }
    return prices;
}

QString CustomerKindOfClass(const QString& cls, bool withSlash)
{
    const QString slash = withSlash ? QStringLiteral("/") : QString();
    QString kind;
    // When several kinds appear in the class, the last one in this list wins; with withSlash set,
    // "/批发客户/A" gives "批发客户".
    for (const QString& k : { QStringLiteral("零售客户"), QStringLiteral("批发客户"), QStringLiteral("供货商") })
        if (cls.contains(slash + k))
            kind = k;
    return kind;
}

QString ChooseAddKind(const QString& mode, const QString& rootText, const QString& nodeText)
{
    if (IsCustomerChooser(mode))
        return rootText;
    static const QStringList goodsKinds = { QStringLiteral("镜片"), QStringLiteral("镜架"), QStringLiteral("隐形眼镜"),
                                            QStringLiteral("服务项目"), QStringLiteral("设备") };
    // Under a goods chooser, a node named after one of these kinds decides the kind; any other
    // node falls back to the mode's kind.
    if (goodsKinds.contains(nodeText))
        return nodeText;
    return ChooserKind(mode);
}

QString DictionaryDeleteSql(const QStringList& ids)
{
    if (ids.isEmpty())
        return {};
    QString sql = QStringLiteral("delete from systemparam where id=") + SqlIdText(ids.first());
    for (qsizetype i = 1; i < ids.size(); ++i)
        sql += QStringLiteral(" or id=") + SqlIdText(ids.at(i));
    return sql;
}

QStringList DictionaryMoveSql(const QString& a, const QString& b)
{
    const QString ia = SqlIdText(a), ib = SqlIdText(b);
    // Swaps two ids through -1, so the statements must run in this order and no row may already
    // hold -1: a is parked at -1, b takes a's id, and the parked row takes b's.
    return {
        QStringLiteral("update systemparam set id=-1 where id=") + ia,
        QStringLiteral("update systemparam set id=") + ia + QStringLiteral(" where id=") + ib,
        QStringLiteral("update systemparam set id=") + ib + QStringLiteral(" where id=-1"),
    };
}

double CutCost(double kcmoney, double kcnumber)
{
    // A small allowance keeps 0.29 * 100 = 28.999... from losing a cent.
    const double hundredths = kcmoney / kcnumber * 100.0;
    // The cost is truncated toward zero in both signs, e.g. 10 / 3 gives 3.33 and -10 / 3 gives
    // -3.33; kcnumber must not be zero.
    return std::trunc(hundredths + (hundredths >= 0 ? 1e-9 : -1e-9)) / 100.0;
}

QList<StockShare> StockDistribution(const Wire::RowSet& rows)
{
    QList<StockShare> out;
    const int cGoods = rows.indexOf(QStringLiteral("goodsid"));
    const int cStore = rows.indexOf(QStringLiteral("storename"));
    const int cNumber = rows.indexOf(QStringLiteral("kcnumber"));
    const int cMoney = rows.indexOf(QStringLiteral("kcmoney"));
    long double sumNumber = 0, sumMoney = 0;
    qint64 lastId = 0;
    for (const QVariantList& r : rows.rows) {
        StockShare s;
        s.goodsId = r.value(cGoods).toLongLong();
        s.storeName = r.value(cStore).toString();
        s.kcnumber = r.value(cNumber).toDouble();
        s.kcmoney = r.value(cMoney).toDouble();
        // The unit cost is left unset for a store with zero stock, so no division by zero happens.
        if (s.kcnumber != 0) {
            s.hasCbjj = true;
            s.cbjj = CutCost(s.kcmoney, s.kcnumber);
        }
        sumNumber += s.kcnumber;
        sumMoney += s.kcmoney;
        lastId = s.goodsId;
        out.append(s);
    }
    // The final total row carries the last row's goods id and the sums, built up in long double;
    // with no rows it holds goods id 0, zero amounts and no cost.
    StockShare total;
    total.goodsId = lastId;
    total.storeName = QStringLiteral("全部仓库合计：");
    total.kcnumber = double(sumNumber);
    total.kcmoney = double(sumMoney);
    if (total.kcnumber != 0) {
        total.hasCbjj = true;
        total.cbjj = CutCost(total.kcmoney, total.kcnumber);
    }
    out.append(total);
    return out;
}

void StageStockDistribution(ClientDataSet& ds, const QString& goodsId)
{
    ds.Open(QStringLiteral("select goodsid,store.name as storename,kcnumber,kcmoney from storegoods,store "
                           "where storegoods.storeid=store.id and goodsid=")
            + SqlIdText(goodsId));
    const QList<StockShare> shares = StockDistribution(ds.Rows());
    ds.Close();
    QList<QVariantList> rows;
    for (const StockShare& s : shares)
        rows.append({ s.goodsId, s.storeName, s.kcnumber, s.hasCbjj ? QVariant(s.cbjj) : QVariant(QMetaType(QMetaType::Double)), s.kcmoney });
    StageLocalTable(LocalStageDb(), QStringLiteral("readtemp"),
                    { QStringLiteral("id INTEGER"), QStringLiteral("storename TEXT"), QStringLiteral("kcnumber REAL"), QStringLiteral("cbjj REAL"),
                      QStringLiteral("kcmoney REAL") },
                    rows);
}
