// The rules of the fill decided once per column: what a report's own rule
// makes of the column, the general rule behind it and whether the cell reads
// a field. A record then costs a few comparisons of small numbers per cell
// instead of the chain of captions compared as texts.
#include "reports/framework/attendance.h"
#include "reports/framework/reporttraits.h"
#include "resultgrid.h"
#include "netsales.h"

#include "reportnames.h"
#include "resultgridrules.h"

#include <cstdio>

using namespace ReportNumbers;

namespace ResultGrid {

using namespace Rules;

namespace {

// Read by PlanRules when a Filler plans its columns, so switching it changes only fills that have
// not planned yet.
bool g_columnPlans = true;

} // namespace

void SetColumnPlans(bool on) { g_columnPlans = on; }

// Builds one Rule per entry of m_visible, in that order, so m_rules[i] belongs to grid column
// m_keys + 1 + i. For matrix reports, or with plans off, it returns with m_usePlans false and
// leaves m_rules as it was. The records are then filled by the other path.
void Filler::PlanRules()
{
    m_planned = true;
    const QString& report = m_ctx.report;
    m_usePlans = g_columnPlans && !ReportNames::IsMatrix(report);
    if (!m_usePlans)
        return;
    const ReportTraits& traits = ReportTraitTable::Of(report);
    m_salesBook = traits.salesBook;
    const bool ledger = traits.goodsBook;
    const bool transfer = traits.transferBook;
    // The day books and the transfer book compare each line's key with the row above, so the
    // further lines of one document can leave their document columns empty.
    m_sameDocument = ledger || transfer;
    m_readsDoc = ledger || In(report, { "配镜记录查询", "销售成本查询" });
    m_docField = m_readsDoc ? IndexOf("djtype") : -1;
    // The commission target and rate are parsed once here instead of once per record.
    if (traits.commissionColumn) {
        ReadNumber(m_ctx.commissionTarget, &m_target);
        ReadNumber(m_ctx.commissionRate, &m_rate);
    }
    m_rules.clear();
    m_fixedFields = true;
    for (const ReadsetRow& visible : m_visible) {
        const QString& V = visible.cfname;
        Rule r;
        // Fills r.fields in the order given, with at most four names; a name the answer lacks
        // leaves -1.
        auto reads = [&](std::initializer_list<const char*> names) {
            int i = 0;
            for (const char* n : names)
                r.fields[i++] = IndexOf(n);
        };
        // ---- the reports' own rules
        if (traits.priceSpreadColumn && V == S("进销差价")) {
            // ownConsumes false marks a computed column: its cell comes from fields found by name,
            // so the field cursor does not move past it.
            r.own = Own::PriceSpread;
            r.ownConsumes = false;
            reads({ "lsprice", "jhprice" });
        } else if (traits.commissionColumn && V == S("提成")) {
            r.own = Own::Commission;
            r.ownConsumes = false;
            reads({ "xsje" });
        } else if (traits.pointsColumn && V == S("积分变化")) {
            r.own = Own::Points;
            reads({ "khid", "customerid", "jfchange", "jsrjfchange" });
        } else if (traits.paymentColumn && V == S("收付金额")) {
            r.own = Own::Payment;
            reads({ "sfmoney" });
        } else if (traits.daysUsedColumn && V == S("使用天数")) {
            r.own = Own::DaysUsed;
            r.ownConsumes = false;
            reads({ "pjrq" });
        } else if (traits.attendance && Attendance::CountCaptions().contains(V)) {
            // A count column nobody was counted in stays empty: it never
            // takes an employee field.
            static const QHash<QString, QString> none;
            r.own = Own::Attendance;
            r.ownConsumes = false;
            const auto counts = m_ctx.attendance.constFind(V);
            r.counts = counts == m_ctx.attendance.constEnd() ? &none : &*counts;
            reads({ "id" });
        } else if (transfer) {
            r.documentColumn = !In(V, { "商品编号", "商品全名", "数量", "价格", "金额", "出库金额" });
            r.own = In(V, { "发货仓库", "收货仓库" }) ? Own::StoreName : Own::Transfer;
        } else if (traits.batchMoveColumns && V == S("出库数量")) {
            r.own = Own::BatchOut;
            reads({ "chstoreid", "storeid", "cknumber" });
        } else if (traits.batchMoveColumns && V == S("入库数量")) {
            r.own = Own::BatchIn;
            reads({ "jhstoreid", "storeid", "rknumber" });
        } else if (traits.returnAmountsNegated && In(V, { "成交金额", "实收金额" })) {
            r.own = Own::ReturnNegated;
        } else if (ledger) {
            r.own = Own::Ledger;
            r.documentColumn = !In(V, { "商品编号", "商品全名", "数量", "价格", "金额", "零售价", "折扣" });
            // The role tells OwnCell which day-book rule applies; a caption not listed gets
            // Role::Other and only the document-column blanking.
            r.role = V == S("收付金额") ? Role::Paid
                : V == S("应收金额")    ? Role::Receivable
                : V == S("收款帐户")    ? Role::Account
                : V == S("金额")        ? Role::Amount
                : V == S("成交金额")    ? Role::Deal
                : V == S("应付金额")    ? Role::Payable
                                        : Role::Other;
            reads({ "cjmoney", "je" });
        }

        // ---- the general rules
        r.skipName = (V == S("商品全名") && !ledger && report != S("商品批号跟踪查询")) || (V == S("客商全名") && report != S("现金银行回款统计"))
            || V == S("职员名称") || V == S("仓库名称");
        // A ratio is computed from two fields found by name, so the column reads no field at the
        // cursor.
        auto ratio = [&](const char* num, const char* den) {
            r.kind = Rule::Ratio;
            r.num = IndexOf(num);
            r.den = IndexOf(den);
            r.consumes = false;
        };
        // On a by-class fill (m_class not empty), any caption containing 类别 shows the class name.
        if (V.contains(S("类别")) && !m_class.isEmpty()) {
            r.kind = Rule::Class;
            r.consumes = false;
        } else if (!m_ctx.canSeeCost && In(V, { "成本均价", "库存金额", "销售毛利", "毛利比重", "销售成本", "本期创利", "调拨毛利", "借进金额",
                                               "借出金额", "还出金额", "还回金额", "平均进价", "进货金额", "出库金额", "入库金额" })) {
            r.kind = Rule::Mask;
            // Of the masked captions, 成本均价, 毛利比重, 本期创利 and 平均进价 are computed columns with no field
            // of their own; the others still step past their field.
            r.consumes = !In(V, { "成本均价", "毛利比重", "本期创利", "平均进价" });
        } else if (report == S("进销存变动表") && V.contains(S("额")) && !m_ctx.canSeeCost) {
            r.kind = Rule::Mask;
        } else if (report == S("应收应付查询") && ((V == S("应收款") && !m_ctx.canSeeReceivables) || (V == S("应付款") && !m_ctx.canSeePayables))) {
            r.kind = Rule::Mask;
        } else if (V == S("成本均价")) {
            ratio("kcje", "kcsl");
        } else if (V == S("平均进价")) {
            ratio("jhje", "jhsl");
        } else if (V == S("销售均价")) {
            ratio("xsje", "xssl");
        } else if (V == S("调拨均价")) {
            ratio("dbje", "dbsl");
        } else if (V == S("不含税均价")) {
            ratio("bhsje", "bhssl");
        } else if (V == S("毛利率(%)")) {
            // Whether masked or computed, the margin reads no field at the cursor; consumes is
            // false in both cases.
            r.kind = m_ctx.canSeeCost ? Rule::Margin : Rule::Mask;
            r.num = IndexOf("xsml");
            r.den = IndexOf("xsje");
            r.consumes = false;
        } else if (V == S("超期天数") && traits.overdueDaysColumn) {
            r.kind = Rule::Overdue;
            r.num = IndexOf("ysrq");
            r.consumes = false;
        } else if (In(V, { "销售比重", "毛利比重" })) {
            r.kind = Rule::Blank;
            r.consumes = false;
        }
        // An own rule that decides a cell only for some records reads a
        // field; the general rule behind it may read none.
        const bool sometimesOwn = r.own == Own::Transfer || r.own == Own::ReturnNegated || r.own == Own::Ledger;
        // These own rules decide only for some records, and their fallback may not step the cursor
        // while the own rule does. The field a later column reads then depends on the record, and
        // AddInParallel declines such fills.
        if (sometimesOwn && !r.consumes)
            m_fixedFields = false;
        m_rules.append(r);
    }
}

// Compares the whole djtype text; any other document type, an empty one included, is Doc::Other.
Filler::Doc Filler::DocOf(const QVariantList& rec) const
{
    const QString djtype = RawText(rec, m_docField);
    if (djtype == S("收款单"))
        return Doc::Receipt;
    if (djtype == S("付款单"))
        return Doc::Payout;
    if (djtype == S("销售退货单"))
        return Doc::SalesReturn;
    if (djtype == S("进货退货单"))
        return Doc::PurchaseReturn;
    return Doc::Other;
}

// Row 0 is the header and row 1 the first record, so only rows from 2 on can continue the document
// of the row above. The key is field 0 as written to column 0.
bool Filler::SameDocument(const QVariantList& rec, int row) const { return row > 1 && m_m.Cell(0, row - 1) == FieldText(rec, 0); }

// Predicts, without reading the record, where OwnCell surely decides the cell; Skipped uses it to
// leave out the name checks of those columns. ReturnNegated decides only on sales returns, which
// Skipped cannot know in advance.
bool Filler::AlwaysOwn(const Rule& r, bool sameDocument)
{
    switch (r.own) {
    case Own::None:
    case Own::ReturnNegated:
        return false;
    case Own::Transfer:
    case Own::Ledger:
        // The further lines of a document leave its columns empty; the
        // day books' other rules take figure columns, never a name.
        return sameDocument && r.documentColumn;
    default:
        return true;
    }
}

// Returns true with *cell set, or false so that PlannedRow applies the column's general rule.
bool Filler::OwnCell(const Rule& r, const QVariantList& rec, int field, bool sameDocument, Doc doc, StringBlock& texts, QString* cell) const
{
    auto number = [&rec](int i) { return NumberAt(rec, i); };
    auto negatedField = [&] {
        long double v = 0;
        ReadNumber(FieldText(rec, field), &v);
        return MoneyText(-v, texts);
    };
    switch (r.own) {
    case Own::None:
        return false;
    case Own::PriceSpread: {
        const long double ls = number(r.fields[0]), jh = number(r.fields[1]);
        *cell = ls != 0 && jh != 0 ? MoneyText(ls - jh, texts) : QStringLiteral("0");
        return true;
    }
    case Own::Commission:
        *cell = MoneyText(NetSales::Commission(number(r.fields[0]), m_target, m_rate), texts);
        return true;
    case Own::Points: {
        // When khid equals customerid the cell shows jfchange, else jsrjfchange.
        const bool own = RawText(rec, r.fields[0]) == RawText(rec, r.fields[1]);
        *cell = MoneyText(number(own ? r.fields[2] : r.fields[3]), texts);
        return true;
    }
    case Own::Payment: {
        const long double v = number(r.fields[0]);
        *cell = MoneyText(doc == Doc::SalesReturn ? -v : v, texts);
        return true;
    }
    case Own::DaysUsed:
        *cell = QString::number(DaysBetween(RawText(rec, r.fields[0]), m_ctx.businessDate));
        return true;
    case Own::Attendance:
        *cell = r.counts->value(RawText(rec, r.fields[0]));
        return true;
    case Own::Transfer:
        if (!(sameDocument && r.documentColumn))
            return false;
        cell->clear();
        return true;
    case Own::StoreName:
        if (sameDocument && r.documentColumn)
            cell->clear();
        else
            *cell = m_ctx.storeNames.value(FieldText(rec, field));
        return true;
    case Own::BatchOut:
    case Own::BatchIn:
        *cell = RawText(rec, r.fields[0]) == RawText(rec, r.fields[1]) ? Shortest(number(r.fields[2])) : QStringLiteral("0");
        return true;
    case Own::ReturnNegated:
        if (doc != Doc::SalesReturn)
            return false;
        *cell = negatedField();
        return true;
    case Own::Ledger:
        break;
    }
    // The day books, rule by rule.
    const Role role = r.role;
    // The branch order matters. On a sales-book receipt, the paid, receivable and account columns
    // are filled even on further lines of a document, and only then are document columns blanked.
    // Example with cjmoney 300: on a payout, 应收金额 shows 300 and 应付金额 shows -300; on a receipt,
    // 应付金额 shows 300.
    const bool money = doc == Doc::Receipt || doc == Doc::Payout;
    const long double cj = number(r.fields[0]);
    if (m_salesBook && doc == Doc::Receipt && (role == Role::Paid || role == Role::Receivable || role == Role::Account)) {
        if (role == Role::Paid)
            *cell = MoneyText(number(r.fields[1]), texts);
        else if (role == Role::Receivable)
            *cell = MoneyText(-number(r.fields[1]), texts);
        else
            *cell = FieldText(rec, field, &texts);
    } else if (sameDocument && r.documentColumn) {
        cell->clear();
    } else if ((role == Role::Amount || role == Role::Deal) && money) {
        *cell = QStringLiteral("0");
    } else if (role == Role::Paid && money) {
        *cell = MoneyText(cj, texts);
    } else if ((role == Role::Receivable && doc == Doc::Payout) || (role == Role::Payable && doc == Doc::Receipt)) {
        *cell = MoneyText(cj, texts);
    } else if (role == Role::Payable && doc == Doc::Payout) {
        *cell = MoneyText(-cj, texts);
    } else if ((doc == Doc::SalesReturn && (role == Role::Deal || role == Role::Paid || role == Role::Receivable))
               || (doc == Doc::PurchaseReturn && (role == Role::Deal || role == Role::Paid || role == Role::Payable))) {
        *cell = negatedField();
    } else {
        // Any other case goes to the general rules, usually the column's own field.
        return false;
    }
    return true;
}

// Fields 0..k-1 are the hidden keys, column k the row number, then one column per rule. The field
// cursor starts at k and moves as each column consumes. Returns false after emptying the row when
// the record is skipped.
bool Filler::PlannedRow(const QVariantList& rec, int row, bool sameDocument, StringBlock& texts)
{
    const int k = m_keys;
    // Where the keys, the row number and the rules write every column, a
    // row need not be emptied first.
    if (m_m.ColCount() > k + 1 + int(m_rules.size()))
        m_m.ClearRow(row);
    char digits[16];
    // The row index itself is the row number: row 7 shows "7". The text is built in texts instead
    // of a fresh allocation.
    m_m.SetCell(k, row, texts.fromLatin1(digits, std::snprintf(digits, sizeof digits, "%d", row)));
    for (int c = 0; c < k; ++c)
        m_m.SetCell(c, row, FieldText(rec, c, &texts));
    // The document type is read only where some rule looks at it.
    const Doc doc = m_readsDoc ? DocOf(rec) : Doc::Other;
    auto number = [&rec](int i) { return NumberAt(rec, i); };
    int field = k;
    for (int i = 0; i < m_rules.size(); ++i) {
        const int col = k + 1 + i;
        if (col >= m_m.ColCount())
            break;
        const Rule& r = m_rules[i];
        QString cell;
        bool consumes = r.ownConsumes;
        bool fromField = false;
        if (r.own == Own::None || !OwnCell(r, rec, field, sameDocument, doc, texts, &cell)) {
            // Earlier cells of this row are already written, so the whole row is emptied. Skipped
            // must reach the same decision for the parallel fill's row plan to hold.
            if (r.skipName && RawText(rec, field).isEmpty()) {
                // A skipped record leaves nothing in the row it would have used.
                m_m.ClearRow(row);
                return false;
            }
            consumes = r.consumes;
            switch (r.kind) {
            case Rule::Field:
                cell = FieldText(rec, field, &texts);
                fromField = true;
                break;
            case Rule::Class:
                cell = m_class;
                break;
            case Rule::Mask:
                cell = kMask;
                break;
            case Rule::Ratio: {
                const long double d = number(r.den);
                // Example: kcje 100 and kcsl 4 give 25; a zero denominator shows "0".
                cell = d == 0 ? QStringLiteral("0") : MoneyText(number(r.num) / d, texts);
                break;
            }
            case Rule::Margin: {
                const long double je = number(r.den);
                // Example: xsml 30 and xsje 120 give 25 (percent).
                cell = je == 0 ? QStringLiteral("0") : MoneyText(number(r.num) / je * 100, texts);
                break;
            }
            case Rule::Overdue: {
                // With no ysrq field, or an empty date, the cell stays empty.
                const QString ysrq = r.num < 0 ? QString() : RawText(rec, r.num);
                cell = ysrq.isEmpty() ? QString() : QString::number(DaysBetween(ysrq, m_ctx.businessDate));
                break;
            }
            case Rule::Blank:
                break;
            }
        }
        // Written even when empty, which is what clears a reused row that was not emptied above.
        m_m.SetCell(col, row, cell);
        if (fromField)
            KeepExact(col, row, rec, field);
        if (consumes)
            ++field;
    }
    return true;
}

// Walks the columns with the same field cursor as PlannedRow, without writing, so AddInParallel
// can assign rows before the threads start. Any change to the skipping or consuming in PlannedRow
// must be mirrored here.
bool Filler::Skipped(const QVariantList& rec, bool sameDocument) const
{
    int field = m_keys;
    for (int i = 0; i < m_rules.size(); ++i) {
        if (m_keys + 1 + i >= m_m.ColCount())
            break;
        const Rule& r = m_rules[i];
        const bool own = AlwaysOwn(r, sameDocument);
        if (!own && r.skipName && RawText(rec, field).isEmpty())
            return true;
        // Where the own rule surely decides, its consuming applies, as it would in PlannedRow.
        if (own ? r.ownConsumes : r.consumes)
            ++field;
    }
    return false;
}

} // namespace ResultGrid
