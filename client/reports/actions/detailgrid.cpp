/*
 * Builds and fills the grids of detail reports. ReadDefinition loads a detail's conditions,
 * results, tables, grouping and order from form metadata, and ComposeStatement and RunsLocally
 * turn that into SQL and decide where it runs. BuildColumns lays out the grid: hidden columns for
 * the uncaptioned results, a row-number column, then one visible column per captioned result.
 * GridFill works on that layout; it takes the answer's columns through SetColumns and then records
 * through Add, possibly in several batches, with running totals carried across them. The remaining
 * functions map a detail's name to its caption, button group, double-click action and totals.
 */
#include "detailgrid.h"

#include "entry/doclines.h"
#include "numtext.h"
#include "reports/framework/reportconventions.h"
#include "stringblock.h"

#include <QSet>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Detail {

namespace {

QString FirstQstring(QSqlDatabase db, const QString& name, const QString& setname)
{
    const QList<ReadsetRow> rows = FormMetadata::Readset(db, name, setname);
    // Only the first row's qstring is used; a missing set gives an empty string, which leaves that
    // clause out of the statement.
    return rows.isEmpty() ? QString() : rows.first().qstring;
}

QList<ReadsetRow> Chosen(const QList<ReadsetRow>& rows)
{
    QList<ReadsetRow> chosen;
    // Keeps the rows whose ifr flag is on, in their stored order.
    for (const ReadsetRow& r : rows)
        if (FlagOn(r.ifr))
            chosen.append(r);
    return chosen;
}

// A field read by name as a number: NULL, missing and non-numbers read 0.
double Number(const Wire::RowSet& rows, const QVariantList& record, const QString& field)
{
    const int i = rows.indexOf(field);
    if (i < 0 || i >= record.size())
        return 0;
    const QVariant& v = record[i];
    if (!v.isValid() || v.isNull())
        return 0;
    // Text values are parsed with TextNumber rather than converted by QVariant.
    if (v.typeId() == QMetaType::QString)
        return TextNumber(v.toString());
    return v.toDouble();
}

QString RunningText(long double value) { return FloatCell(double(value)); }

// A zero denominator gives the text 0 instead of dividing. Otherwise the quotient times factor is
// worked out in long double and formatted like a grid amount; for example, 300 over 4 gives 75.
QString Ratio(double numerator, double denominator, double factor = 1)
{
    if (denominator == 0)
        return QStringLiteral("0");
    return RunningText(static_cast<long double>(numerator) / denominator * factor);
}

const QStringList& RunningQuantityCaptions()
{
    static const QStringList captions { QStringLiteral("累计进货量"), QStringLiteral("累计销售量"), QStringLiteral("累计调拨数量"),
                                        QStringLiteral("累计报损量"), QStringLiteral("累计报溢量"), QStringLiteral("累计赠送量"),
                                        QStringLiteral("累计获赠量"), QStringLiteral("累计借进量"), QStringLiteral("累计还出量"),
                                        QStringLiteral("累计调价数量") };
    return captions;
}

const QStringList& RunningAmountCaptions()
{
    static const QStringList captions { QStringLiteral("累计进货额"), QStringLiteral("累计销售额"), QStringLiteral("累计调拨金额"),
                                        QStringLiteral("累计报损额"), QStringLiteral("累计报溢额"), QStringLiteral("累计赠送额"),
                                        QStringLiteral("累计获赠额"), QStringLiteral("累计借进额"), QStringLiteral("累计调价金额") };
    return captions;
}

// Each balance caption counts as computed only in its own detail.
bool BalanceCaption(const QString& detailName, const QString& caption)
{
    return (caption == QStringLiteral("应收余额") && detailName == QStringLiteral("应收单据明细查询"))
        || (caption == QStringLiteral("应付余额") && detailName == QStringLiteral("应付单据明细查询"));
}

const QStringList& FamilyNames()
{
    // Built once from the stems, each followed by 明细查询; for example, 进货 gives 进货明细查询.
    static const QStringList names = [] {
        QStringList n;
        for (const char* stem : { "进货", "商品销售", "客户销售", "职员销售", "验光师销售", "配镜师销售", "加工师销售", "检验员销售", "仓库销售",
                                  "同价调拨", "变价调拨", "报损", "报溢", "赠送", "获赠", "商品调价", "借进商品", "借出商品", "费用支出",
                                  "其它收入", "固定资产", "职员回款", "客户回款", "供货商收款", "销售成本", "拆装/生产", "职员验光次数",
                                  "职员制镜数量", "客户介绍人数", "供货商销售", "应收单据", "应付单据" })
            n.append(QString::fromUtf8(stem) + QStringLiteral("明细查询"));
        return n;
    }();
    return names;
}

const QStringList& LedgerDocumentNames()
{
    static const QStringList names { QStringLiteral("库存明细查询"), QStringLiteral("品牌库存明细查询"), QStringLiteral("进销存变动表明细查询"),
                                     QStringLiteral("品牌进销存变动表明细查询"), QStringLiteral("现金银行明细查询"), QStringLiteral("经营情况明细查询"),
                                     QStringLiteral("资产负债表(树形表)明细查询"), QStringLiteral("应收明细查询"), QStringLiteral("应付明细查询"),
                                     QStringLiteral("应收对帐查询"), QStringLiteral("应付对帐查询"), QStringLiteral("应收对帐按类查询"),
                                     QStringLiteral("应付对帐按类查询") };
    return names;
}

const QStringList& ChartNames()
{
    static const QStringList names { QStringLiteral("商品销售每月比较查询"), QStringLiteral("现金银行每月比较查询"), QStringLiteral("费用支出每月比较查询"),
                                     QStringLiteral("其它收入每月比较查询"), QStringLiteral("固定资产每月比较查询"), QStringLiteral("经营情况每月比较查询"),
                                     QStringLiteral("资产负债表(树形表)每月比较查询"), QStringLiteral("资产负债表(平衡表)每月比较查询"), kDistribution };
    return names;
}

} // namespace

Definition ReadDefinition(QSqlDatabase db, const QString& name)
{
    Definition d;
    d.name = name;
    d.conditions = Chosen(FormMetadata::Readset(db, name, QStringLiteral("查询条件")));
    d.results = Chosen(FormMetadata::Readset(db, name, QStringLiteral("查询结果")));
    d.tables = FormMetadata::Readset(db, name, QStringLiteral("查询表名"));
    d.group = FirstQstring(db, name, QStringLiteral("分组"));
    d.order = FirstQstring(db, name, QStringLiteral("排序"));
    return d;
}

// ---- number text

QString CutTwoDecimals(const QString& text)
{
    // Only text with exactly one dot is cut, and the cut truncates: 3.14159 gives 3.14, 2.5 stays
    // 2.5, and 12 and 1.2.3 stay as they are.
    if (text.count(QLatin1Char('.')) != 1)
        return text;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return text.left(dot + 3);
}

QString FloatCell(double value)
{
    // Anything within 0.00001 of zero shows as 0, so tiny residues show no digits.
    if (value > -0.00001 && value < 0.00001)
        return QStringLiteral("0");
    return CutTwoDecimals(ReportConventions::GeneralNumber(value));
}

QString FieldCell(const QVariant& value, Wire::ColumnType type)
{
    const bool null = !value.isValid() || value.isNull();
    switch (type) {
    case Wire::ColumnType::Float:
        // A null amount and a null integer both show as 0, while a null text stays empty.
        return FloatCell(null ? 0.0 : value.toDouble());
    case Wire::ColumnType::Integer:
        return null ? QStringLiteral("0") : QString::number(value.toLongLong());
    case Wire::ColumnType::Text:
        // A text read back is shared as it is (a staged detail fills a
        // hundred thousand rows of them).
        if (value.typeId() == QMetaType::QString)
            return *static_cast<const QString*>(value.constData());
        return null ? QString() : value.toString();
    case Wire::ColumnType::Blob:
        break;
    }
    return QString();
}

QString CentsText(double price, double quantity) { return NumberText(DocLines::CutTo(price * quantity, 2)); }

// ---- the statement

bool IsComputedRow(const ReadsetRow& row) { return row.efname.contains(QStringLiteral("truth-")); }

QString ComposeStatement(const Definition& d, const QString& parentWhere)
{
    QStringList fields;
    for (const ReadsetRow& r : d.results)
        if (!IsComputedRow(r))
            fields.append(r.efname);
    // With no fetchable field there is no statement, and the caller gets an empty string.
    if (fields.isEmpty())
        return QString();
    QStringList tables;
    for (const ReadsetRow& r : d.tables)
        tables.append(r.etname);
    QStringList lines;
    // 商品销售单品分析查询 always selects every column; other details select only the non-computed result
    // fields, in result order.
    lines.append(d.name == QStringLiteral("商品销售单品分析查询") ? QStringLiteral("select * ") : QStringLiteral("select ") + fields.join(QLatin1Char(',')));
    lines.append(QStringLiteral(" from ") + tables.join(QLatin1Char(',')));
    // parentWhere is inserted exactly as given, so it must carry its own where keyword or be
    // empty.
    lines.append(QStringLiteral(" ") + parentWhere);
    if (!d.group.isEmpty())
        lines.append(QStringLiteral(" ") + d.group);
    if (!d.order.isEmpty())
        lines.append(QStringLiteral(" ") + d.order);
    return lines.join(QLatin1Char('\n'));
}

bool RunsLocally(const Definition& d)
{
    static const QStringList local { QStringLiteral("商品销售每月比较查询"), QStringLiteral("库存明细查询"), QStringLiteral("现金银行明细查询"),
                                     QStringLiteral("现金银行每月比较查询"), QStringLiteral("商品销售单品分析查询") };
    // A detail whose first table is readtemp, in any case, reads staged local data; the listed
    // names run locally whatever their tables are.
    return (!d.tables.isEmpty() && d.tables.first().etname.compare(QStringLiteral("readtemp"), Qt::CaseInsensitive) == 0)
        || local.contains(d.name);
}

// ---- the grid

bool BuildColumns(StringMatrix& m, const Definition& d)
{
    // k counts the results without a caption; these become the leading hidden columns.
    int k = 0;
    for (const ReadsetRow& r : d.results)
        if (r.cfname.isEmpty())
            ++k;
    m.FixedCols = 0;
    m.SetColCount(0);
    // Clearing the columns before setting the rows gives a fresh grid; the fill grows the row
    // count as records arrive.
    m.SetRowCount(17);
    m.SetColCount(k + 1);
    for (int c = 0; c < k; ++c) {
        m.SetColWidth(c, 0);
        m.SetColHidden(c, true);
    }
    m.SetColWidth(k, 37);
    m.SetCell(k, 0, kRowNumberCaption);
    // For example, results id (no caption), 商品 and 数量 give k = 1: column 0 hidden, column 1 row
    // numbers, columns 2 and 3 visible, and FixedCols 2.
    for (const ReadsetRow& r : d.results) {
        if (r.cfname.isEmpty())
            continue;
        const int c = m.ColCount();
        m.SetColCount(c + 1);
        m.SetColWidth(c, r.width);
        m.SetCell(c, 0, r.cfname);
    }
    // With no results at all, a hidden placeholder column is added. FixedCols stays 0, so
    // GridFill::Add then writes nothing.
    if (d.results.isEmpty()) {
        const int c = m.ColCount();
        m.SetColCount(c + 1);
        m.SetColWidth(c, 0);
        m.SetColHidden(c, true);
    }
    // The result is false when there are results but none of them has a caption.
    if (m.ColCount() > k + 1) {
        m.FixedCols = k + 1;
        return true;
    }
    return d.results.isEmpty();
}

bool IsCostCaption(const QString& caption)
{
    static const QSet<QString> cost { QStringLiteral("出库金额"), QStringLiteral("入库金额"), QStringLiteral("库存余额"), QStringLiteral("成本均价"),
                                      QStringLiteral("库存金额"), QStringLiteral("盘点金额"), QStringLiteral("实际金额"), QStringLiteral("盈亏金额"),
                                      QStringLiteral("进货金额"), QStringLiteral("销售成本"), QStringLiteral("零售盈亏金额"), QStringLiteral("盘点均价") };
    return cost.contains(caption);
}

bool IsComputedCaption(const QString& detailName, const QString& caption)
{
    // These captions are computed in every detail. kCostBasis is computed everywhere except
    // kDistribution, where it reads the answer and ApplyDistributionPrices may overwrite it.
    static const QSet<QString> always { QStringLiteral("平均进价"), QStringLiteral("盘点均价"), QStringLiteral("实际金额"), QStringLiteral("盈亏金额") };
    if (always.contains(caption) || RunningQuantityCaptions().contains(caption) || RunningAmountCaptions().contains(caption))
        return true;
    if (caption == kCostBasis)
        return detailName != kDistribution;
    return BalanceCaption(detailName, caption);
}

GridFill::GridFill(StringMatrix& m, const FillOptions& o) : m_m(m), m_balance(o.openingAmount), m_k(HiddenCount(m))
{
    // Rows below the caption row are cleared, so a refill starts again from row 1.
    for (int r = 1; r < m.RowCount(); ++r)
        m.ClearRow(r);
    // What each visible column is, decided once.
    for (int c = m_k + 1; c < m.ColCount(); ++c) {
        const QString caption = m.Cell(c, 0);
        const bool computed = IsComputedCaption(o.detailName, caption);
        const bool masked = !o.canSeeCost && IsCostCaption(caption);
        // A masked column stays masked even when it is computed; the caption is kept so that Add
        // can pick the formula.
        m_cols.append({ c, masked ? (computed ? MaskedComputed : Masked) : (computed ? Computed : Field), caption });
    }
}

GridFill::~GridFill() = default;

void GridFill::SetColumns(const QList<Wire::Column>& columns)
{
    m_columns.columns = columns;
    m_types.clear();
    for (const Wire::Column& col : columns)
        m_types.append(col.type);
    // The figures among the shown columns: the computed ones, the masked
    // ones (figures the user may not see) and the fields the answer holds as
    // numbers, in the order the rows read them.
    int position = m_k;
    // Field and Masked columns each use up one answer value, counting from position k, while
    // computed columns read their values by field name. The first such column reads answer column
    // k, the next k + 1, and so on.
    for (const Col& col : m_cols) {
        bool figure = col.kind != Field;
        if (col.kind == Field || col.kind == Masked) {
            const Wire::ColumnType type = m_types.value(position++, Wire::ColumnType::Text);
            figure = figure || Wire::IsFigure(type);
            // The totals add the answered amounts, not their cut texts.
            if (col.kind == Field && type == Wire::ColumnType::Float)
                m_m.HoldExact(col.index);
        }
        m_m.SetColFigure(col.index, figure);
    }
}

QString GridFill::FieldText(const QVariantList& rec, int i)
{
    // A record shorter than the answer gives an empty cell.
    if (i >= rec.size())
        return QString();
    const Wire::ColumnType type = m_types.value(i, Wire::ColumnType::Text);
    if (type == Wire::ColumnType::Float) {
        // A plain amount written straight into the block, cut as FloatCell cuts it.
        const QVariant& v = rec[i];
        const double value = !v.isValid() || v.isNull() ? 0.0 : v.toDouble();
        char digits[32];
        // Near zero the length stays 0, and the value falls through to FieldCell, which gives 0.
        // Otherwise the digits are cut two places after the dot, so a text of 12.3456 is written
        // as 12.34.
        int len = value > -0.00001 && value < 0.00001 ? 0 : ReportConventions::PlainDecimalText(value, digits);
        if (len > 0) {
            const char* dot = static_cast<const char*>(std::memchr(digits, '.', size_t(len)));
            if (dot && len > dot - digits + 3)
                len = int(dot - digits) + 3;
            return m_texts.fromLatin1(digits, len);
        }
    }
    // Text is returned as it was read back; floats and integers are copied into the block m_texts.
    return type == Wire::ColumnType::Text ? FieldCell(rec[i], type) : m_texts.copy(FieldCell(rec[i], type));
}

void GridFill::Add(const QList<QVariantList>& records)
{
    // Nothing is filled on a grid without visible columns, or once a fill has been skipped.
    if (records.isEmpty() || m_m.FixedCols == 0 || m_skipped)
        return;
    if (m_filled == 0) {
        // If the very first record of the fill is all null, the whole fill is dropped, and later
        // batches are ignored as well.
        bool allNull = true;
        for (const QVariant& v : records.first())
            allNull = allNull && (!v.isValid() || v.isNull());
        if (allNull) {
            m_skipped = true;
            return;
        }
    }
    StringMatrix& m = m_m;
    const int k = m_k;
    const int last = m_filled + int(records.size());
    // Row 0 holds the captions, so n filled records need n + 1 rows.
    if (m.RowCount() < last + 1)
        m.SetRowCount(last + 1);
    for (const QVariantList& rec : records) {
        const int row = ++m_filled;
        // Each record's first k values fill the hidden columns, in order.
        for (int c = 0; c < k; ++c)
            m.SetCell(c, row, FieldText(rec, c));
        char digits[16];
        // The visible row number starts at 1 and keeps counting across batches.
        m.SetCell(k, row, m_texts.fromLatin1(digits, std::snprintf(digits, sizeof digits, "%d", row)));
        int position = k;
        for (const Col& col : m_cols) {
            QString text;
            int field = -1;
            switch (col.kind) {
            case Field:
                field = position;
                text = FieldText(rec, position++);
                break;
            case Masked:
                ++position;
                text = kMask;
                break;
            case MaskedComputed:
                text = kMask;
                break;
            case Computed: {
                const QString& cap = col.caption;
                auto num = [&](const char* name) { return Number(m_columns, rec, QString::fromLatin1(name)); };
                // 平均进价 is jhje / jhsl, for example 300 / 4 = 75. 实际金额 is pdmoney / pdnumber ×
                // reallynumber, for example 100 / 10 × 3 = 30, and 盈亏金额 does the same with
                // yknumber.
                if (cap == QStringLiteral("平均进价"))
                    text = Ratio(num("jhje"), num("jhsl"));
                else if (cap == kCostBasis)
                    text = Ratio(num("kcmoney"), num("kcnumber"));
                else if (cap == QStringLiteral("盘点均价"))
                    text = Ratio(num("pdmoney"), num("pdnumber"));
                else if (cap == QStringLiteral("实际金额"))
                    text = Ratio(num("pdmoney"), num("pdnumber"), num("reallynumber"));
                else if (cap == QStringLiteral("盈亏金额"))
                    text = Ratio(num("pdmoney"), num("pdnumber"), num("yknumber"));
                else if (RunningQuantityCaptions().contains(cap)) {
                    // m_quantity, m_amount and m_balance are members, so running totals carry on
                    // across Add calls; for example, sl values 2 and 3 show 2 and then 5.
                    m_quantity += num("sl");
                    text = RunningText(m_quantity);
                } else if (RunningAmountCaptions().contains(cap)) {
                    m_amount += num("je");
                    text = RunningText(m_amount);
                } else {
                    // Any other computed caption is a balance: it starts at openingAmount and
                    // subtracts each row's sfmoney, so an opening of 500 with sfmoney 200 shows
                    // 300.
                    m_balance -= num("sfmoney");
                    text = RunningText(m_balance);
                }
                break;
            }
            }
            // Computed texts are copied into the block; field and mask texts are stored as they
            // are.
            m.SetCell(col.index, row, col.kind == Computed ? m_texts.copy(text) : text);
            // A non-null float field also stores its exact value next to its text.
            if (field >= 0 && field < rec.size() && m_types.value(field) == Wire::ColumnType::Float && rec[field].isValid()
                && !rec[field].isNull())
                m.SetExact(col.index, row, rec[field].toDouble());
        }
    }
}

void FillGrid(StringMatrix& m, const Wire::RowSet& rows, const FillOptions& o)
{
    // A one-shot fill: the whole row set goes in as one batch.
    GridFill fill(m, o);
    fill.SetColumns(rows.columns);
    fill.Add(rows.rows);
}

bool PriceModeColumn(const QString& mode, QString* column, bool* costOnly)
{
    static const QHash<QString, QPair<QString, bool>> modes {
        { QStringLiteral("进货价"), { QStringLiteral("jhprice"), true } },
        { QStringLiteral("零售价"), { QStringLiteral("lsprice"), false } },
        // The wholesale price is the goods' second price.
        { QStringLiteral("批发价"), { QStringLiteral("price2"), false } },
        { QStringLiteral("调拨价"), { QStringLiteral("dbprice"), true } },
    };
    // An unknown mode returns false and leaves column and costOnly untouched.
    if (!modes.contains(mode))
        return false;
    *column = modes.value(mode).first;
    *costOnly = modes.value(mode).second;
    return true;
}

void ApplyDistributionPrices(StringMatrix& m, const QString& mode, bool canSeeCost, const QHash<qint64, GoodsPrices>& goods)
{
    QString column;
    bool costOnly = false;
    if (!PriceModeColumn(mode, &column, &costOnly))
        return;
    const int priceCol = ColumnOf(m, kCostBasis);
    const int quantityCol = ColumnOf(m, QStringLiteral("库存数量"));
    const int amountCol = ColumnOf(m, QStringLiteral("库存金额"));
    // A cost-only price is not written for a user without cost rights, but the caption below still
    // changes to the mode.
    if (!costOnly || canSeeCost) {
        // Column 0 holds the goods id. The loop stops at the first row with an empty id, and goods
        // missing from the map keep their cells.
        for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r) {
            const auto it = goods.constFind(m.Cell(0, r).toLongLong());
            if (it == goods.constEnd())
                continue;
            const double price = column == QLatin1String("jhprice") ? it->jhprice
                : column == QLatin1String("lsprice")                ? it->lsprice
                : column == QLatin1String("price2")                 ? it->price2
                                                                    : it->dbprice;
            m.SetCell(priceCol, r, NumberText(price));
            const QString quantity = m.Cell(quantityCol, r);
            // The amount is price × quantity, cut to two decimals by CentsText; for example, 12.5
            // × 4 gives 50.
            if (quantityCol >= 0 && !quantity.isEmpty())
                m.SetCell(amountCol, r, CentsText(price, TextNumber(quantity)));
        }
    }
    if (priceCol >= 0)
        m.SetCell(priceCol, 0, mode);
}

int ColumnOf(const StringMatrix& m, const QString& caption)
{
    // Searching from the right returns the last column with the caption, or -1 when no column has
    // it.
    for (int c = m.ColCount() - 1; c >= 0; --c)
        if (m.Cell(c, 0) == caption)
            return c;
    return -1;
}

// ---- what the name decides

QString Caption(const QString& n)
{
    static const QHash<QString, QString> special {
        { QStringLiteral("职员回款详情"), QStringLiteral("职员回款详情") },
        { QStringLiteral("客户回款详情"), QStringLiteral("客户回款详情") },
        { kStocktake, kStocktake },
        { QStringLiteral("进销存变动表明细查询"), QStringLiteral("商品进销存变动明细") },
        { QStringLiteral("品牌进销存变动表明细查询"), QStringLiteral("品牌进销存变动明细") },
        { QStringLiteral("商品销售单品分析查询"), QStringLiteral("单品分析") },
        { QStringLiteral("应收对帐按类查询"), QStringLiteral("应收对帐") },
        { QStringLiteral("应付对帐按类查询"), QStringLiteral("应付对帐") },
    };
    if (special.contains(n))
        return special.value(n);
    // Other names drop their last two characters, so 库存明细查询 gives 库存明细; a name shorter than two
    // characters gives an empty caption.
    return n.left(qMax<qsizetype>(0, n.size() - 2));
}

QString ButtonGroup(const QString& n)
{
    // The checks run in order and the first match wins; a name in no list gets an empty group.
    if (FamilyNames().contains(n) || LedgerDocumentNames().contains(n))
        return QStringLiteral("documents");
    if (n == QStringLiteral("进货渠道查询"))
        return QStringLiteral("channel");
    if (n == QStringLiteral("职员签到明细查询") || n == QStringLiteral("储值卡明细查询") || n == QStringLiteral("商品销售单品分析查询"))
        return QStringLiteral("plain");
    if (ChartNames().contains(n))
        return QStringLiteral("chart");
    if (n == kStocktake)
        return QStringLiteral("stocktake");
    if (n == QStringLiteral("单仓库上下限设置"))
        return QStringLiteral("limits");
    if (n == QStringLiteral("职员回款详情") || n == QStringLiteral("客户回款详情"))
        return QStringLiteral("receipts");
    return QString();
}

QString DoubleClickAction(const QString& n)
{
    if (n == QStringLiteral("职员回款详情") || n == QStringLiteral("客户回款详情"))
        return QStringLiteral("DrillDetailFurther");
    if (n == QStringLiteral("职员签到明细查询") || n == kStocktake || n == QStringLiteral("储值卡明细查询") || n == kDistribution)
        return QString();
    if (n == QStringLiteral("单仓库上下限设置"))
        return QStringLiteral("SetDetailStoreLimits");
    if (n == QStringLiteral("进货渠道查询"))
        return QStringLiteral("OpenCustomerCard");
    // Every name not listed above, unknown ones included, opens the detail's document.
    return QStringLiteral("OpenDetailDocument");
}

bool HasTotals(const QString& n)
{
    static const QStringList names { QStringLiteral("应收明细查询"), QStringLiteral("应付明细查询"), QStringLiteral("库存明细查询"),
                                     QStringLiteral("品牌库存明细查询"), QStringLiteral("现金银行明细查询"), QStringLiteral("经营情况明细查询"),
                                     QStringLiteral("资产负债表(树形表)明细查询"), QStringLiteral("应收对帐查询"), QStringLiteral("应付对帐查询"),
                                     QStringLiteral("进销存变动表明细查询"), QStringLiteral("品牌进销存变动表明细查询"), kStocktake };
    return names.contains(n);
}

const QStringList& KnownDetailNames()
{
    static const QStringList names = [] {
        // The union of the lists and the single names, with duplicates removed.
        QStringList n = FamilyNames();
        n += LedgerDocumentNames();
        n += ChartNames();
        n += { QStringLiteral("职员签到明细查询"), kStocktake, QStringLiteral("商品销售单品分析查询"), QStringLiteral("单仓库上下限设置"),
               QStringLiteral("职员回款详情"), QStringLiteral("客户回款详情"), QStringLiteral("进货渠道查询"), QStringLiteral("储值卡明细查询") };
        n.removeDuplicates();
        return n;
    }();
    return names;
}

} // namespace Detail
