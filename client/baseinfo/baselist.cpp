/*
 * Builds the base-information lists: the settings of each entry kind, the SQL that opens, queries,
 * sorts and reloads a list, the grid that shows the rows, the batch update statements for goods
 * and customers, and the parameter texts of salary and SMS reports. Kind() builds a fresh KindInfo
 * on every call, and ComposeList, QuerySql and Caption all start from it. In the grid, hidden
 * column 0 holds a row's first value, and a non-empty cell there is what marks a row as used.
 * Column 1 holds the row number, and the fields start at column 2.
 */
#include "baselist.h"
#include "baseinfologic.h"
#include "pickers/choosesql.h"

#include "sqltext.h"
#include "textfuncs.h"

#include <QHash>

namespace BaseList {

namespace {

// Turns a UTF-16 literal into a QString; every Chinese literal of the file goes through it.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Order suffixes appended to a statement as they stand, so each begins with a space.
const QString kNumberName = QStringLiteral(" order by number,name");
const QString kNumber = QStringLiteral(" order by number");
// Hints that Caption appends to multi-row kinds: kH1 for goods, kH2 for retail customers (batch
// delete), kH3 for wholesale customers and suppliers (batch modify).
const QString kH1 = QStringLiteral("       【提示：可以按住Shift键后，用鼠标选择多行商品进行批量修改或删除。】");
const QString kH2 = QStringLiteral("       【提示：可以按住Shift键后，用鼠标选择多行零售客户进行批量删除。】");
const QString kH3 = QStringLiteral("       【提示：可以按住Shift键后，用鼠标选择多行客商进行批量修改。】");

// The class a goods kind's records begin with; empty for 商品录入 and 其它商品录入.
QString GoodsRoot(const QString& k)
{
    // Kinds without an entry, including any non-goods kind, get an empty QString from value(), so
    // no class filter is applied.
    static const QHash<QString, QString> roots {
        { S(u"镜片录入"), S(u"/镜片") },     { S(u"老花镜录入"), S(u"/老花镜") }, { S(u"镜架录入"), S(u"/镜架") },
        { S(u"太阳镜录入"), S(u"/太阳镜") }, { S(u"护理产品录入"), S(u"/护理产品") }, { S(u"设备录入"), S(u"/设备") },
        { S(u"隐形眼镜录入"), S(u"/隐形眼镜") }, { S(u"服务项目录入"), S(u"/服务项目") },
    };
    return roots.value(k);
}

// The classes of "其它商品录入": none of the eight roots.
QString OtherGoodsFilter()
{
    // Joins one "class not like" term per root with " and ", so a goods item shows here only when
    // its class begins with none of the eight roots.
    QStringList parts;
    for (const char16_t* root : { u"/镜片", u"/镜架", u"/护理产品", u"/老花镜", u"/太阳镜", u"/设备", u"/隐形眼镜", u"/服务项目" })
        parts << QStringLiteral("class not like ") + SqlQuote(S(root) + QLatin1Char('%'));
    return parts.join(QStringLiteral(" and "));
}

// For example, root "/镜架" gives "class like " followed by the quoted pattern "/镜架%".
QString ClassBegins(const QString& root) { return QStringLiteral("class like ") + SqlQuote(root + QLatin1Char('%')); }

// The class filter of the subject kinds that list one group of accounts.
QString SubjectGroup(const QString& k)
{
    // The group name is matched anywhere in the class (see the "%…%" filter in MakeKind), not only
    // as a prefix.
    static const QHash<QString, QString> groups {
        { S(u"银行帐户录入"), S(u"银行存款合计") }, { S(u"费用类型录入"), S(u"费用合计") },   { S(u"其它收入录入"), S(u"其它收入合计") },
        { S(u"固定资产录入"), S(u"固定资产合计") }, { S(u"待摊费用录入"), S(u"待摊费用合计") },
    };
    return groups.value(k);
}

// Only the three customer kinds have a root; CustomerKind is true exactly when this is non-empty.
QString CustomerRoot(const QString& k)
{
    if (k == S(u"零售客户录入"))
        return S(u"/零售客户");
    if (k == S(u"批发客户录入"))
        return S(u"/批发客户");
    if (k == S(u"供货商录入"))
        return S(u"/供货商");
    return QString();
}

// Fields a branch leaves alone keep KindInfo's defaults; an unknown kind gets only its caption,
// for example "零售客户录入" gives "零售客户信息".
KindInfo MakeKind(const QString& k)
{
    KindInfo i;
    i.known = Kinds().contains(k);
    i.caption = BaseInfo::KindName(k) + S(u"信息");
    if (!i.known)
        return i;
    if (CustomerKind(k)) {
        // Retail customers are not loaded on open and have no filter or order; wholesale customers
        // and suppliers are loaded on open, limited to their class root and ordered by number and
        // name.
        i.fillAtOpen = k != S(u"零售客户录入");
        i.filter = i.fillAtOpen ? ClassBegins(CustomerRoot(k)) : QString();
        i.order = i.fillAtOpen ? kNumberName : QString();
        i.side = SideButton::Envelope;
        i.groupSms = true;
        i.batchModify = true;
        i.multiRow = true;
        i.hint = k == S(u"零售客户录入") ? kH2 : kH3;
        i.queryMode = S(u"客商查询");
    } else if (k == S(u"员工录入")) {
        i.caption = S(u"职员信息");
        i.order = kNumberName;
        i.side = SideButton::Hidden;
        i.groupSms = true;
        i.smsAtSideButton = true;
        i.queryMode = S(u"员工查询");
    } else if (k == S(u"客户病历录入")) {
        i.order = QStringLiteral(" order by jcrq");
        i.side = SideButton::Hidden;
    } else if (k == S(u"客户备注录入") || k == S(u"事务录入")) {
        i.order = k == S(u"事务录入") ? QStringLiteral(" order by ifwc,rq") : QStringLiteral(" order by rq desc");
        i.side = SideButton::Sort;
        i.queryShown = false;
    } else if (k == S(u"事务模板录入")) {
        i.order = kNumber;
        i.queryMode = S(u"事务模板查询");
    } else if (k == S(u"短信录入")) {
        i.caption = S(u"短信模板");
        i.order = kNumber;
        i.side = SideButton::Hidden;
        i.queryMode = S(u"短信查询");
    } else if (k == S(u"储值卡录入")) {
        i.fillAtOpen = false;
        // This order serves QuerySql, which falls through to info.order for this kind because the
        // list is not filled on open.
        i.order = kNumber; // of the query
        i.side = SideButton::Hidden;
        i.queryMode = S(u"储值卡查询");
    } else if (k == S(u"分店仓库录入")) {
        i.order = kNumber;
        i.side = SideButton::Hidden;
    } else if (k == S(u"科目录入")) {
        i.order = QStringLiteral(" order by number,class");
        i.side = SideButton::Hidden;
        i.queryMode = S(u"科目查询");
    } else if (!SubjectGroup(k).isEmpty()) {
        i.filter = QStringLiteral("class like ") + SqlQuote(QLatin1Char('%') + SubjectGroup(k) + QLatin1Char('%'));
        i.order = kNumberName;
        i.side = SideButton::Hidden;
        i.queryMode = S(u"科目查询");
    } else if (k == S(u"工资录入")) {
        i.side = SideButton::Hidden;
        i.queryShown = false;
    } else if (BaseInfo::IsGoodsKind(k)) {
        if (k == S(u"商品录入"))
            i.caption = S(u"全部商品信息");
        i.fillAtOpen = false;
        i.side = k == S(u"服务项目录入") ? SideButton::Disabled : SideButton::Label;
        i.batchModify = true;
        i.multiRow = true;
        i.hint = kH1;
        i.queryMode = S(u"商品查询");
    }
    return i;
}

} // namespace

const QStringList& Kinds()
{
    // Twenty-eight kinds; membership in this list is what makes a kind "known" in MakeKind.
    static const QStringList kinds {
        S(u"零售客户录入"), S(u"批发客户录入"), S(u"供货商录入"), S(u"员工录入"),     S(u"客户病历录入"), S(u"客户备注录入"),
        S(u"事务录入"),     S(u"事务模板录入"), S(u"短信录入"),   S(u"储值卡录入"),   S(u"分店仓库录入"), S(u"科目录入"),
        S(u"银行帐户录入"), S(u"费用类型录入"), S(u"其它收入录入"), S(u"固定资产录入"), S(u"待摊费用录入"), S(u"工资录入"),
        S(u"商品录入"),     S(u"镜片录入"),     S(u"老花镜录入"), S(u"镜架录入"),     S(u"设备录入"),     S(u"隐形眼镜录入"),
        S(u"其它商品录入"), S(u"太阳镜录入"),   S(u"护理产品录入"), S(u"服务项目录入"),
    };
    return kinds;
}

KindInfo Kind(const QString& listKind) { return MakeKind(listKind); }

// These are the kinds whose hints (kH1, kH2) offer multi-row deletion.
bool MultiDeleteKind(const QString& k) { return BaseInfo::IsGoodsKind(k) || k == S(u"零售客户录入"); }

bool SubjectKind(const QString& k) { return k == S(u"科目录入") || !SubjectGroup(k).isEmpty(); }

bool CustomerKind(const QString& k) { return !CustomerRoot(k).isEmpty(); }

// An exact match against this fixed list of account names.
bool SystemSubject(const QString& name)
{
    static const QStringList subjects {
        S(u"现金"),         S(u"应收款"),       S(u"借出商品"),       S(u"应付款"),         S(u"借进商品"),   S(u"库存商品"),
        S(u"销售收入"),     S(u"商品报溢收入"), S(u"商品获赠收入"),   S(u"成本调价收入"),   S(u"变价调拨差价"), S(u"商品拆装/生产差价"),
        S(u"借转进货结算与成本差"), S(u"销售成本"), S(u"商品报损"), S(u"商品赠出"), S(u"进货打折收入"), S(u"进货退货打折亏损"),
        S(u"进货退货差价"), S(u"销售打折亏损"), S(u"销售退货打折收入"), S(u"期初资本"), S(u"利润"), S(u"固定资产折旧"),
    };
    return subjects.contains(name);
}

// The context is split on ":" with part 0 the customer id (used by ComposeList); 客户备注录入 shows part
// 1, and 事务录入 shows parts 1 and 2 as number and full name.
QString Caption(const QString& k, const QString& context, const QString& payYear, const QString& payMonth)
{
    const KindInfo info = Kind(k);
    QString caption = info.caption;
    const QStringList parts = SplitString(context, QStringLiteral(":"));
    // The salary caption replaces the kind caption entirely and is built from the year and month
    // texts as given.
    if (k == S(u"工资录入"))
        caption = S(u"录入【") + payYear + S(u"年") + payMonth + S(u"月份的工资】");
    if (k == S(u"客户备注录入"))
        caption += S(u"   【") + parts.value(1) + S(u"】");
    if (k == S(u"事务录入") && !context.isEmpty())
        caption += S(u"   【客户编号：") + parts.value(1) + S(u"   客户全名：") + parts.value(2) + S(u"】");
    if (info.multiRow)
        caption += info.hint;
    return caption;
}

QString WhereRule(const QString& sql, const QString& condition) { return AppendCondition(sql, condition); }

// Customer kinds are limited by the customer scope and salary by the store; every other kind has
// no scope column, so the scope is ignored.
QString ScopeColumn(const QString& k)
{
    if (CustomerKind(k))
        return QStringLiteral("customer");
    if (k == S(u"工资录入"))
        return QStringLiteral("store");
    return QString();
}

// For example, "A|B|" gives pay.bm equal to the quoted A, or pay.bm equal to the quoted B; empty
// parts are skipped, and an empty input gives no condition, so no scope is added.
QString StoreScopeCondition(const QString& stores)
{
    QStringList terms;
    for (const QString& part : SplitString(stores, QStringLiteral("|")))
        if (!part.isEmpty())
            terms << QStringLiteral("pay.bm=") + SqlQuote(part);
    return terms.join(QStringLiteral(" or "));
}

// The order of the steps matters. out.base takes the customer-id and scope conditions only, while
// the open statement adds the patient-record customer id or the pay year and month, then the kind
// filter, then the order.
ListSql ComposeList(const ListInput& in)
{
    const QString& k = in.listKind;
    QString sql = QStringLiteral("select ") + in.columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + in.table;
    const QStringList context = SplitString(in.customerContext, QStringLiteral(":"));
    if (k == S(u"客户备注录入") || k == S(u"事务录入"))
        sql = WhereRule(sql, QStringLiteral("customerid=") + SqlIdText(context.value(0)));
    // The operator named "超级用户" sees every row; for everyone else the scope text is turned into a
    // condition on the kind's scope column.
    if (in.operatorName != S(u"超级用户")) {
        const QString column = ScopeColumn(k);
        const QString scope = column == QLatin1String("customer") ? CustomerScopeCondition(in.scope)
            : column == QLatin1String("store")                    ? StoreScopeCondition(in.scope)
                                                                  : QString();
        if (!scope.isEmpty())
            sql = WhereRule(sql, scope);
    }
    ListSql out;
    out.base = sql;
    const KindInfo info = Kind(k);
    if (k == S(u"客户病历录入"))
        sql = WhereRule(sql, QStringLiteral("customerid=") + SqlIdText(context.value(0)));
    else if (k == S(u"工资录入"))
        sql = WhereRule(sql, QStringLiteral("nf=") + SqlQuote(in.payYear) + QStringLiteral(" and yf=") + SqlQuote(in.payMonth));
    if (!info.filter.isEmpty())
        sql = WhereRule(sql, info.filter);
    out.open = sql + info.order;
    return out;
}

// 其它商品录入 excludes all eight roots; 商品录入 and non-goods kinds return empty, so every goods item or
// no filter at all.
QString GoodsKindFilter(const QString& k)
{
    if (k == S(u"其它商品录入"))
        return OtherGoodsFilter();
    const QString root = GoodsRoot(k);
    return root.isEmpty() ? QString() : ClassBegins(root);
}

// Returns empty for kinds without a query mode. Otherwise the kind's own class rule is added to
// baseSql, and blank conditions are skipped.
QString QuerySql(const QString& k, const QString& baseSql, const QStringList& conditions)
{
    const KindInfo info = Kind(k);
    if (info.queryMode.isEmpty())
        return QString();
    QString sql = baseSql;
    auto addConditions = [&sql, &conditions] {
        for (const QString& c : conditions)
            if (!c.trimmed().isEmpty())
                sql = WhereRule(sql, c);
    };
    // Customer kinds add their root before the user's conditions and always order by number and
    // name.
    if (CustomerKind(k)) {
        sql = WhereRule(sql, ClassBegins(CustomerRoot(k)));
        addConditions();
        return sql + kNumberName;
    }
    if (!SubjectGroup(k).isEmpty())
        sql = WhereRule(sql, info.filter);
    addConditions();
    // Goods kinds add the class rule after the conditions and order by number and name, whatever
    // info.order holds.
    if (BaseInfo::IsGoodsKind(k)) {
        if (k == S(u"其它商品录入"))
            sql = WhereRule(sql, OtherGoodsFilter());
        else if (!GoodsRoot(k).isEmpty())
            sql = WhereRule(sql, ClassBegins(GoodsRoot(k)));
        return sql + kNumberName;
    }
    return sql + info.order;
}

QString SortDialogMode(const QString& k)
{
    if (k == S(u"客户备注录入"))
        return S(u"客户备注排序");
    if (k == S(u"事务录入"))
        return S(u"事务排序");
    return QString();
}

// The column must be one of the kind's listed sort columns, otherwise the answer is empty; only
// the text "从大到小排行" adds " desc".
QString SortSql(const QString& k, const QString& baseSql, const QString& column, const QString& direction)
{
    const QStringList allowed = k == S(u"客户备注录入") ? QStringList { QStringLiteral("rq"), QStringLiteral("zt"), QStringLiteral("class"), QStringLiteral("jsr") }
        : k == S(u"事务录入") ? QStringList { QStringLiteral("rq"), QStringLiteral("jsr"), QStringLiteral("ifwc,rq") }
                             : QStringList();
    if (!allowed.contains(column))
        return QString();
    return baseSql + QStringLiteral(" order by ") + column + (direction == S(u"从大到小排行") ? QStringLiteral(" desc") : QString());
}

// efname "shown,stored,key" describes a link; any other form is returned unchanged. Column names
// are compared without case.
QString ListColumn(const QString& efname, const QStringList& tableColumns, const QString& table, const QString& linkTable)
{
    const QStringList parts = efname.split(QLatin1Char(','));
    if (parts.size() != 3)
        return efname;
    const QString shown = parts[0].trimmed(), stored = parts[1].trimmed(), key = parts[2].trimmed();
    auto has = [&tableColumns](const QString& column) {
        for (const QString& c : tableColumns)
            if (c.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The stored field holds the shown value itself (a department's name).
    if (shown.compare(key, Qt::CaseInsensitive) == 0 && has(stored))
        return stored;
    // The linked record's field, found by the key the list's record keeps:
    // a card's customer by its customerid, not the card's own name.
    if (!table.isEmpty() && !linkTable.isEmpty() && has(stored))
        return QStringLiteral("(select %1.%2 from %1 where %1.%3=%4.%5)").arg(linkTable, shown, key, table, stored);
    // Without a table or link: the shown column when this table has it, else the stored one.
    return has(shown) ? shown : stored;
}

QString RecordSql(const QStringList& columns, const QString& table, const QString& id)
{
    return QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table + QStringLiteral(" where id=")
        + SqlIdText(id);
}

// ---------------------------------------------------------------- grid

void LayOut(StringMatrix& m, const QList<FieldColumn>& columns)
{
    // Setting the count to 0 first drops the columns of any earlier layout before the new ones are
    // made.
    m.SetColCount(0);
    m.SetColCount(2 + int(columns.size()));
    // Row 0 is the header, which leaves 16 data rows until AddTargetRow grows the grid.
    m.SetRowCount(17);
    m.FixedCols = 2;
    m.SetColHidden(0, true);
    m.SetColWidth(0, 0);
    m.SetColWidth(1, 43);
    m.SetCell(1, 0, S(u"行号"));
    for (int c = 0; c < columns.size(); ++c) {
        m.SetCell(c + 2, 0, columns[c].caption);
        m.SetColWidth(c + 2, columns[c].width);
    }
    ClearRows(m);
}

void ClearRows(StringMatrix& m)
{
    // Starts at 1 so the header row survives.
    for (int r = 1; r < m.RowCount(); ++r)
        m.ClearRow(r);
}

// Used rows are contiguous from row 1, so this counts filled column-0 cells: rows 1 to 3 filled
// give 3, and an empty grid gives 0.
int LastUsedRow(const StringMatrix& m)
{
    int r = 1;
    while (r < m.RowCount() && !m.Cell(0, r).isEmpty())
        ++r;
    return r - 1;
}

void FillRow(StringMatrix& m, int row, const QVariantList& values, const QList<bool>& floating)
{
    m.SetCell(1, row, QString::number(row));
    for (int i = 0; i < values.size(); ++i) {
        // values[0] goes to hidden column 0 and values[i] to column i+1, which skips the
        // row-number column; values beyond the last column are dropped.
        const int col = i == 0 ? 0 : i + 1;
        if (col >= m.ColCount())
            break;
        m.SetCell(col, row, CellText(values[i], floating.value(i)));
    }
}

void MarkFigureColumns(StringMatrix& m, const QList<Wire::Column>& columns)
{
    // Uses the same mapping as FillRow (column i to grid column i+1) and skips column 0, the
    // hidden first value.
    for (int i = 1; i < columns.size(); ++i)
        m.SetColFigure(i + 1, Wire::IsFigure(columns[i].type));
}

// Deletes a row by copying each following row up and renumbering it, until an empty follower is
// reached; that row is then cleared.
void MoveRowsUp(StringMatrix& m, int row)
{
    for (int r = row; r < m.RowCount() - 1; ++r) {
        if (m.Cell(0, r + 1).isEmpty()) {
            m.ClearRow(r);
            break;
        }
        m.CopyRow(r + 1, r);
        m.SetCell(1, r, QString::number(r));
    }
    // When the rows are filled to the end, the loop copies the last row up without clearing it, so
    // it is cleared here.
    m.ClearRow(m.RowCount() - 1);
}

// When the last row is used, the grid grows by one row; otherwise the first row with an empty
// column 0 is taken. Its number is written into column 1.
int AddTargetRow(StringMatrix& m)
{
    int row = 0;
    if (!m.Cell(0, m.RowCount() - 1).isEmpty()) {
        m.SetRowCount(m.RowCount() + 1);
        row = m.RowCount() - 1;
    } else {
        row = 1;
        while (!m.Cell(0, row).isEmpty())
            ++row;
    }
    m.SetCell(1, row, QString::number(row));
    return row;
}

// Returns the last column, counting from 1, whose header is one of the captions, so hidden column
// 0 is never matched; -1 when none matches.
int ColumnOf(const StringMatrix& m, const QStringList& captions)
{
    int found = -1;
    for (int c = 1; c < m.ColCount(); ++c)
        if (captions.contains(m.Cell(c, 0)))
            found = c;
    return found;
}

// ---------------------------------------------------------------- batch

namespace {

const QString kGoodsUpdate = QStringLiteral("update goods ");

// The set list: " set " before the first assignment, "," before the others
// (a value holding the word "set" does not count).
bool HasSetList(const QString& sql) { return sql != kGoodsUpdate; }

// Each value is quoted; the first assignment opens the set list and later ones are joined with
// ",".
void Assign(QString& sql, const QString& column, const QString& value)
{
    sql += (HasSetList(sql) ? QStringLiteral(",") : QStringLiteral(" set ")) + column + QLatin1Char('=') + SqlQuote(value);
}

} // namespace

// Items 3 to 9 map in order to unit, ghs, jfl, tcl, tcje, ifdz and class; empty items are left
// out. Items 0 to 2 are handled per row by GoodsBatchRow, and with nothing set the answer is the
// bare prefix.
QString GoodsBatchCommon(const QStringList& items)
{
    static const char* const columns[] = { "unit", "ghs", "jfl", "tcl", "tcje", "ifdz", "class" };
    QString sql = kGoodsUpdate;
    for (int i = 3; i <= 9; ++i)
        if (!items.value(i).isEmpty())
            Assign(sql, QLatin1String(columns[i - 3]), items.value(i));
    return sql;
}

// The name is split on the full-width colon. Each attribute replaces the first untaken piece equal
// to its old value, and an empty new value drops that piece. For example, "A：B：C" with old zsl "B"
// and new "" gives "A：C".
QString RenameFullName(const QString& name, const QString& oldPm, const QString& newPm, const QString& oldZsl,
                       const QString& newZsl, const QString& oldMcqk, const QString& newMcqk)
{
    const QString colon = S(u"：");
    QStringList pieces = name.split(colon);
    QList<bool> dropped(pieces.size(), false);
    QList<bool> taken(pieces.size(), false);
    // Each attribute stands in the full name as a whole piece: the name
    // piece first, the others where their old value stands alone.
    auto replace = [&](const QString& oldValue, const QString& newValue, int from) {
        // A null new value means the attribute is unchanged, and an empty old value has no piece
        // to find.
        if (oldValue.isEmpty() || newValue.isNull())
            return;
        for (int i = from; i < pieces.size(); ++i)
            if (!taken[i] && pieces[i] == oldValue) {
                taken[i] = true;
                if (newValue.isEmpty())
                    dropped[i] = true;
                else
                    pieces[i] = newValue;
                return;
            }
    };
    replace(oldPm, newPm, 0);
    replace(oldZsl, newZsl, 0);
    replace(oldMcqk, newMcqk, 0);
    QStringList kept;
    for (int i = 0; i < pieces.size(); ++i)
        if (!dropped[i])
            kept << pieces[i];
    return kept.join(colon);
}

// Starts from the common set list. pm, zsl and mcqk are changed only for rows that already hold a
// value in them, and a single space as the item clears the column.
GoodsRowChange GoodsBatchRow(const QString& common, const QStringList& items, const QString& id, const QString& oldPm,
                             const QString& oldZsl, const QString& oldMcqk, const QString& oldName)
{
    GoodsRowChange change;
    QString sql = common;
    const QString blank = QStringLiteral(" ");
    QString newPm, newZsl, newMcqk; // null: not changed
    if (!items.value(0).isEmpty() && !oldPm.isEmpty()) {
        Assign(sql, QStringLiteral("pm"), items.value(0));
        newPm = items.value(0);
        change.pm = true;
    }
    auto attribute = [&](const QString& item, const QString& old, const QString& column, QString& target, bool& flag) {
        if (item.isEmpty() || old.isEmpty())
            return;
        flag = true;
        if (item == blank) {
            Assign(sql, column, QString());
            // An empty, non-null text, which RenameFullName treats as "drop the piece" rather than
            // the null "unchanged".
            target = QLatin1String("");
        } else {
            Assign(sql, column, item);
            target = item;
        }
    };
    attribute(items.value(1), oldZsl, QStringLiteral("zsl"), newZsl, change.zsl);
    attribute(items.value(2), oldMcqk, QStringLiteral("mcqk"), newMcqk, change.mcqk);
    change.newName = oldName;
    // The name and its search code are rewritten only when renaming really changed the full name.
    if (change.pm || change.zsl || change.mcqk)
        change.newName = RenameFullName(oldName, oldPm, newPm, oldZsl, newZsl, oldMcqk, newMcqk);
    if (change.newName != oldName) {
        Assign(sql, QStringLiteral("name"), change.newName);
        Assign(sql, QStringLiteral("spelling"), BaseInfo::SearchCode(change.newName));
    }
    // With no assignment at all, change.sql keeps its default, and the row is not updated.
    if (HasSetList(sql))
        change.sql = sql + QStringLiteral(" where id=") + SqlIdText(id);
    return change;
}

QString CustomerBatchRefusal(const QString& k, const QString& cls)
{
    // Suppliers need a class under "/供货商"; every other kind accepts either customer root, so
    // "/批发客户/…" passes for retail customers too.
    if (k == S(u"供货商录入"))
        return cls.startsWith(S(u"/供货商")) ? QString() : S(u"类别必需包含[/供货商]");
    if (cls.startsWith(S(u"/零售客户")) || cls.startsWith(S(u"/批发客户")))
        return QString();
    return S(u"类别必需包含[/零售客户]或[/批发客户]");
}

QString CustomerBatchSql(const QString& cls, const QString& id)
{
    return QStringLiteral("update customer  set class=") + SqlQuote(cls) + QStringLiteral(" where id=") + SqlIdText(id);
}

// ---------------------------------------------------------------- reports

namespace {
// Pads a one-character month, so "3" becomes "03".
QString Month(const QString& yf) { return yf.size() == 1 ? QLatin1Char('0') + yf : yf; }
} // namespace

QString SalaryFirstDay(const QString& nf, const QString& yf) { return nf + QLatin1Char('-') + Month(yf) + QStringLiteral("-01"); }
// Every month's range ends at "-31".
QString SalaryLastDay(const QString& nf, const QString& yf) { return nf + QLatin1Char('-') + Month(yf) + QStringLiteral("-31"); }

// Gives "employee:first day:last day".
QString SalaryReportParam(const QString& employee, const QString& nf, const QString& yf)
{
    return employee + QLatin1Char(':') + SalaryFirstDay(nf, yf) + QLatin1Char(':') + SalaryLastDay(nf, yf);
}

// Three fields joined by "|^|": with bp set they are empty, empty and bp; for employees without bp
// all three are empty; otherwise number, name and empty.
QString SmsRecordParam(const QString& k, const QString& number, const QString& name, const QString& bp)
{
    const QString sep = QStringLiteral("|^|");
    if (!bp.isEmpty())
        return sep + sep + bp;
    if (k == S(u"员工录入"))
        return sep + sep;
    return number + sep + name + sep;
}

} // namespace BaseList
