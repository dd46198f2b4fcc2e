/*
 * Turns what the document window holds into records ready to save, and gives the refusals for what
 * the user typed. RecordBuffer keeps one record's values by case-insensitive field name together
 * with their database types. ComposeLines reuses one buffer for each grid line: it fills it from
 * the detail writeset rows, negates the amounts of return documents, checks prices, discounts and
 * order quantities, normalises the numbers and serialises each line through RecordText. The
 * smaller helpers give the refusal texts for number and date fields, the shown value of a stored
 * return amount, the automatic description built from per-entry patterns, the list of powers and
 * an SQL name condition.
 */
#include "docsave.h"

#include "encodings.h"
#include "sqltext.h"

namespace DocSave {

using DocLines::NumText;
using DocLines::ReadNumber;

namespace {

// The wkind of a detail row filled by a chooser: its stored value is the line key in grid column
// 0, not the cell text.
const QString kChoice = QStringLiteral("选择");

// 实型 and 货币型 count as float types and 整型 as the integer type; any other type name is neither, so
// NormaliseNumbers leaves that field alone.
bool IsFloatType(const QString& t) { return t == QStringLiteral("实型") || t == QStringLiteral("货币型"); }
bool IsIntType(const QString& t) { return t == QStringLiteral("整型"); }

// The stored field of a detail row: the middle item of a triple.
QString StoredField(const WritesetRow& row)
{
    // "a,b,c" gives "b" trimmed; an efname without a comma is returned whole.
    const QStringList parts = row.efname.split(QLatin1Char(','));
    return parts.size() >= 2 ? parts.at(1).trimmed() : row.efname;
}

// Returns false only when the field holds text that is not a number; an absent field or an empty
// text counts as done and stays untouched. "12.5" becomes NumText(-12.5).
bool Negate(RecordBuffer& rec, const QString& field)
{
    if (!rec.Has(field))
        return true;
    const QString text = rec.Text(field);
    if (text.isEmpty())
        return true;
    double v = 0;
    if (!ReadNumber(text, &v))
        return false;
    rec.SetText(field, NumText(-v));
    return true;
}

} // namespace

// Fields are keyed by their lowercased name, so a name repeated in another case keeps the first
// one's spelling and type. The names, types and values lists stay aligned by the index stored in
// m_index.
void RecordBuffer::Reset(const QList<DatabasesetRow>& fields)
{
    m_names.clear();
    m_index.clear();
    m_types.clear();
    m_values.clear();
    for (const DatabasesetRow& f : fields) {
        const QString key = f.efname.toLower();
        if (m_index.contains(key))
            continue;
        m_index.insert(key, int(m_names.size()));
        m_names.append(f.efname);
        m_types.append(f.ftype);
        m_values.append(QString());
    }
}

bool RecordBuffer::Has(const QString& field) const { return m_index.contains(field.toLower()); }

QString RecordBuffer::Text(const QString& field) const
{
    // An unknown field reads as an empty text, and SetText on an unknown field does nothing, so
    // records tolerate fields the table lacks.
    const int i = m_index.value(field.toLower(), -1);
    return i < 0 ? QString() : m_values.at(i);
}

void RecordBuffer::SetText(const QString& field, const QString& text)
{
    const int i = m_index.value(field.toLower(), -1);
    if (i >= 0)
        m_values[i] = text;
}

double RecordBuffer::Number(const QString& field) const
{
    double v = 0;
    // Empty or unreadable text reads as 0.
    return ReadNumber(Text(field), &v) ? v : 0;
}

// Truncates toward zero: "3.9" gives 3 and "-3.9" gives -3.
qint64 RecordBuffer::Int(const QString& field) const { return qint64(Number(field)); }

bool RecordBuffer::IsFloat(const QString& field) const
{
    const int i = m_index.value(field.toLower(), -1);
    return i >= 0 && IsFloatType(m_types.at(i));
}

bool RecordBuffer::IsInteger(const QString& field) const
{
    const int i = m_index.value(field.toLower(), -1);
    return i >= 0 && IsIntType(m_types.at(i));
}

// Keeps the fields and their types and only empties the values, so one buffer can serve every grid
// line.
void RecordBuffer::Clear()
{
    for (QString& v : m_values)
        v.clear();
}

// Only fields of a number type are touched. An empty one becomes "0", or "1" for zk when zkAsOne
// is set. Integer fields are truncated, so "2.7" becomes "2". It stops at the first unreadable
// field and names it in badField when one is given; fields before it are already rewritten by
// then.
bool NormaliseNumbers(RecordBuffer& rec, bool zkAsOne, QString* badField)
{
    for (const QString& name : rec.Names()) {
        if (!rec.IsFloat(name) && !rec.IsInteger(name))
            continue;
        const QString text = rec.Text(name).trimmed();
        if (text.isEmpty()) {
            rec.SetText(name, zkAsOne && name.compare(QStringLiteral("zk"), Qt::CaseInsensitive) == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            continue;
        }
        double v = 0;
        if (!ReadNumber(text, &v)) {
            if (badField)
                *badField = name;
            return false;
        }
        rec.SetText(name, rec.IsInteger(name) ? QString::number(qint64(v)) : NumText(v));
    }
    return true;
}

// Items follow the order the fields had in Reset.
QString RecordTextOf(const RecordBuffer& rec)
{
    RecordText::Items items;
    for (const QString& name : rec.Names())
        items.append({ name, rec.Text(name) });
    return RecordText::Join(items);
}

// Grid row 0 holds the captions, so lines start at row 1. The first refusal or conversion error
// returns with ok false, and rows composed before it stay in out.rows.
LinesResult ComposeLines(const DocLines::CellGrid& grid, const LinesInput& in)
{
    LinesResult out;
    const bool returnKind = in.entryName.contains(QStringLiteral("退货"));
    const bool orderKind = in.entryName.contains(QStringLiteral("销售订单")) || in.entryName.contains(QStringLiteral("零售订单"));
    RecordBuffer rec;
    rec.Reset(in.lineFields);
    struct OrderGoods {
        double number = 0, shipping = 0;
        int lastRow = 0;
    };
    QHash<QString, OrderGoods> ordered;
    for (int r = 1; r < grid.RowCount(); ++r) {
        // A line with no key in column 0 that still has text in a chooser column means the typed
        // item was never matched, so the save is refused at that row and at column ord + 1, since
        // column 0 is the key. A keyless line with no such text is skipped.
        if (grid.Cell(0, r).isEmpty()) {
            for (const WritesetRow& row : in.detailRows) {
                const QString text = grid.Cell(row.ord + 1, r).trimmed();
                if (row.wkind != kChoice || text.isEmpty())
                    continue;
                const QString what = row.etname == QStringLiteral("subject") ? QStringLiteral("科目") : QStringLiteral("商品");
                out.ok = false;
                out.refusal = { QStringLiteral("第%1行没有找到%2“%3”，请重新选择%2。").arg(r).arg(what, text), r, row.ord + 1 };
                return out;
            }
            continue;
        }
        if (in.productGrid) {
            double v = 0;
            const int q = in.roles.QtyCol;
            if (q > 0 && !grid.Cell(q, r).isEmpty() && ReadNumber(grid.Cell(q, r), &v) && v < 0) {
                out.ok = false;
                out.refusal = { QStringLiteral("数量不允许为负数。"), r, q, true };
                return out;
            }
        }
        // No goods line is priced below zero: it would take value out of the
        // stock, or off the customer's debt, for goods that move the other way.
        if (const int p = in.roles.PriceCol; p > 0 && !grid.Cell(p, r).isEmpty()) {
            double v = 0;
            if (ReadNumber(grid.Cell(p, r), &v) && v < 0) {
                out.ok = false;
                out.refusal = { QStringLiteral("价格不允许为负数。"), r, p, true };
                return out;
            }
        }
        // Clearing first keeps values of the previous line out of this one. id and checkid take
        // the grid row number.
        rec.Clear();
        rec.SetText(QStringLiteral("id"), QString::number(r));
        rec.SetText(QStringLiteral("checkid"), QString::number(r));
        for (const WritesetRow& row : in.detailRows) {
            if (row.wkind == kChoice) {
                double key = 0;
                // The key is stored truncated to an integer; an unreadable key gives "0".
                ReadNumber(grid.Cell(0, r), &key);
                rec.SetText(StoredField(row), QString::number(qint64(key)));
            } else {
                rec.SetText(row.efname, grid.Cell(row.ord + 1, r));
            }
        }
        if (!in.sptype.isEmpty())
            rec.SetText(QStringLiteral("sptype"), in.sptype);
        // Return documents store number, je, untaxje and tax negated; ShownStoredValue turns them
        // back for display.
        if (returnKind) {
            for (const char* f : { "number", "je", "untaxje", "tax" }) {
                if (!Negate(rec, QLatin1String(f))) {
                    out.ok = false;
                    out.conversionError = true;
                    return out;
                }
            }
        }
        if (!in.productGrid && in.checkLowestDiscount && in.roles.DiscountCol > 0) {
            const QString zk = rec.Text(QStringLiteral("zk"));
            double z = 1;
            if (!ReadNumber(zk, &z))
                z = 1;
            if (z != 1 && z < 0) {
                out.ok = false;
                out.refusal = { QStringLiteral("对不起，您所能打的最低折扣是：") + QStringLiteral("0") + QStringLiteral("。"), r, 0 };
                return out;
            }
        }
        // A line's discount is a factor above 0 and up to 1 (八五折 is 0.85):
        // 85 or 1.5 would sell for many times the price.
        if (!in.productGrid && in.roles.DiscountCol > 0) {
            const QString zk = rec.Text(QStringLiteral("zk")).trimmed();
            double z = 1;
            // An empty zk passes here and NormaliseNumbers turns it into 1; an unreadable zk
            // passes here and fails in NormaliseNumbers as a conversion error.
            if (!zk.isEmpty() && ReadNumber(zk, &z) && !(z > 0 && z <= 1)) {
                out.ok = false;
                out.refusal = { QStringLiteral("第%1行的折扣【%2】不正确，折扣必须大于0且不大于1（八五折录入0.85）。").arg(r).arg(zk), r,
                    in.roles.DiscountCol };
                return out;
            }
        }
        QString bad;
        // zkAsOne is false for the product grid, so an empty zk there becomes 0.
        if (!NormaliseNumbers(rec, !in.productGrid, &bad)) {
            out.ok = false;
            out.conversionError = true;
            return out;
        }
        if (orderKind && !in.productGrid) {
            // A goods on several lines: what was delivered of it and what
            // ships now, against all it is ordered in.
            OrderGoods& g = ordered[grid.Cell(0, r)];
            // Sums run over every line with the same text in column 0, after normalisation, so
            // empty cells add 0.
            g.number += rec.Number(QStringLiteral("number"));
            g.shipping += rec.Number(QStringLiteral("sfnumber"));
            g.lastRow = r;
        }
        const double number = rec.Number(QStringLiteral("number"));
        // With je 113, tax 13 and number 2, untaxje is 100 and untaxprice is 50. A return line has
        // these values already negated, so -100 / -2 still gives 50. A number of 0 gives a price
        // of 0 instead of a division by zero.
        const double untaxje = rec.Number(QStringLiteral("je")) - rec.Number(QStringLiteral("tax"));
        rec.SetText(QStringLiteral("untaxje"), NumText(untaxje));
        rec.SetText(QStringLiteral("untaxprice"), NumText(number != 0 ? untaxje / number : 0));
        out.rows.append(RecordTextOf(rec));
        // lineSubjects only grows when the line fields include subjectid.
        if (rec.Has(QStringLiteral("subjectid")))
            out.lineSubjects.append(rec.Text(QStringLiteral("subjectid")));
    }
    // A goods is refused when its recorded balance plus what ships now exceeds what it is ordered
    // in: ordered 10, balance 6 and shipping 5 gives 11 > 10. A missing or unreadable balance
    // counts as 0. Of all goods refused, the smallest last row is kept, so the result does not
    // depend on hash order.
    int refusedRow = 0;
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it) {
        double delivered = 0;
        ReadNumber(in.orderLineBalances.value(it.key()), &delivered);
        if (delivered + it->shipping > it->number && (refusedRow == 0 || it->lastRow < refusedRow))
            refusedRow = it->lastRow;
    }
    if (refusedRow > 0) {
        out.ok = false;
        out.refusal = { QStringLiteral("合计发货数量不能大于订货数量。"), refusedRow, 0 };
    }
    return out;
}

namespace {

// The refusal of a text in a field of the caption; numeric: the field is
// stored in a number column.
QString NotNumberRefusal(const QString& caption, bool numeric, const QString& text)
{
    // Only a non-empty, non-numeric text in a numeric field is refused; surrounding spaces are
    // ignored.
    double v = 0;
    if (!numeric || text.trimmed().isEmpty() || ReadNumber(text.trimmed(), &v))
        return {};
    return caption + QStringLiteral("请输入数字。");
}

} // namespace

// Chooser cells are never checked. The field's type is looked up case-insensitively in lineFields,
// and a field not found there gives no refusal.
QString NumberCellRefusal(const WritesetRow& row, const QList<DatabasesetRow>& lineFields, const QString& text)
{
    if (row.wkind == kChoice)
        return {};
    for (const DatabasesetRow& f : lineFields)
        if (f.efname.compare(row.efname, Qt::CaseInsensitive) == 0)
            return NotNumberRefusal(row.cfname, IsFloatType(f.ftype) || IsIntType(f.ftype), text);
    return {};
}

QString HeaderNumberRefusal(const WritesetRow& row, const RecordBuffer& header)
{
    // A chooser's key is set by the choice, never typed.
    if (row.efname.contains(QLatin1Char(',')) || !header.Has(row.efname))
        return {};
    // A field missing from the header record gives no refusal.
    return NotNumberRefusal(row.cfname, header.IsFloat(row.efname) || header.IsInteger(row.efname), header.Text(row.efname));
}

// Undoes the negation ComposeLines applies to return lines, but only for those four fields and
// only when the stored text is a number; otherwise the stored text is shown unchanged.
QString ShownStoredValue(const QString& entryName, const QString& field, const QString& stored)
{
    static const QStringList negated { QStringLiteral("number"), QStringLiteral("je"), QStringLiteral("tax"), QStringLiteral("untaxje") };
    if (!entryName.contains(QStringLiteral("退货")) || !negated.contains(field.toLower()))
        return stored;
    double v = 0;
    if (!ReadNumber(stored, &v))
        return stored;
    return NumText(-v);
}

QString BuildDocumentDescription(const QString& entryName, const DescriptionParts& p)
{
    // Patterns of the automatic description; the letters stand for the parts.
    static const QList<QPair<QString, QString>> patterns {
        { QStringLiteral("进货单录入"), QStringLiteral("从【C】购进【G】等：合计数量：N：A") },
        { QStringLiteral("加工检测单录入"), QStringLiteral("对单据编号为【R】的配镜单进行加工检测。") },
        { QStringLiteral("进货订单录入"), QStringLiteral("从【C】订购【G】等：A") },
        { QStringLiteral("进货退货单录入"), QStringLiteral("进货退货【G】等给【C】：A") },
        { QStringLiteral("零售单录入"), QStringLiteral("销售【G】等给【C】：A") },
        { QStringLiteral("批发单录入"), QStringLiteral("销售【G】等给【C】：合计数量：N：A") },
        { QStringLiteral("销售订单录入"), QStringLiteral("【C】预订了【G】等：A") },
        { QStringLiteral("零售订单录入"), QStringLiteral("【C】预订了【G】等：A") },
        { QStringLiteral("销售退货单录入"), QStringLiteral("【C】销售退货【G】等：A") },
        { QStringLiteral("同价调拨单录入"), QStringLiteral("同价调拨【G】等商品从【S1】到【S2】：A") },
        { QStringLiteral("变价调拨单录入"), QStringLiteral("变价调拨【G】等商品从【S1】到【S2】：A") },
        { QStringLiteral("报损单录入"), QStringLiteral("报损【G】等：A") },
        { QStringLiteral("赠送单录入"), QStringLiteral("赠送【G】等：A") },
        { QStringLiteral("获赠单录入"), QStringLiteral("获赠【G】等：A") },
        { QStringLiteral("商品调价单录入"), QStringLiteral("部分调整【G】等的成本单价：A") },
        { QStringLiteral("报溢单录入"), QStringLiteral("报溢【G】等：A") },
        { QStringLiteral("拆装/生产单录入"), QStringLiteral("用【G】等原材料进行拆装/生产：A") },
        { QStringLiteral("现金费用单录入"), QStringLiteral("现金付【G】等费用M元：A") },
        { QStringLiteral("一般费用单录入"), QStringLiteral("【G】等费用共M元：A") },
        { QStringLiteral("其它收入单录入"), QStringLiteral("【G】等收入共M元：A") },
        { QStringLiteral("提现/存现/转帐单录入"), QStringLiteral("从【K】转款到【G】共M元：A") },
        { QStringLiteral("收款单录入"), QStringLiteral("【G】收到【C】的款M元：A") },
        { QStringLiteral("付款单录入"), QStringLiteral("【G】付款给【C】M元：A") },
        { QStringLiteral("固定资产购置单录入"), QStringLiteral("购置【G】等固定资产：A") },
        { QStringLiteral("固定资产变卖单录入"), QStringLiteral("变卖【G】等固定资产：A") },
        { QStringLiteral("固定资产折旧单录入"), QStringLiteral("折旧【G】等固定资产A") },
        { QStringLiteral("待摊费用发生单录入"), QStringLiteral("待摊费用发生M元：A") },
        { QStringLiteral("待摊费用摊销单录入"), QStringLiteral("待摊费用摊销M元：A") },
        { QStringLiteral("应收款减少单录入"), QStringLiteral("调帐：对【C】的应收款减少了M元：A") },
        { QStringLiteral("应收款增加单录入"), QStringLiteral("调帐：对【C】的应收款增加了M元：A") },
        { QStringLiteral("应付款增加单录入"), QStringLiteral("调帐：对【C】的应付款增加了M元：A") },
        { QStringLiteral("应付款减少单录入"), QStringLiteral("调帐：对【C】的应付款减少了M元：A") },
        { QStringLiteral("资金减少单录入"), QStringLiteral("调帐：【G】减少了M元：A") },
        { QStringLiteral("资金增加单录入"), QStringLiteral("调帐：【G】增加了M元：A") },
        { QStringLiteral("收入转期初单录入"), QStringLiteral("调帐：M元【G】收入转入期初资本：A") },
        { QStringLiteral("费用转期初单录入"), QStringLiteral("调帐：M元【G】费用转入期初资本：A") },
        { QStringLiteral("借出单录入"), QStringLiteral("【C】借出【G】等：A") },
        { QStringLiteral("借出还回单录入"), QStringLiteral("【C】借出还回【G】等商品：A") },
        { QStringLiteral("借转销售单录入"), QStringLiteral("与【C】结算【G】等商品：A") },
        { QStringLiteral("借进单录入"), QStringLiteral("从【C】借进【G】等：A") },
        { QStringLiteral("借进还出单录入"), QStringLiteral("借进还出【G】等给【C】：A") },
        { QStringLiteral("借进转进货单录入"), QStringLiteral("与【C】结算【G】等借进商品：A") },
    };
    // The last pattern with an equal entry name wins; an entry name without a pattern gives an
    // empty description.
    QString pattern;
    for (const auto& entry : patterns)
        if (entry.first == entryName)
            pattern = entry.second;
    if (pattern.isEmpty())
        return QString();
    // The letters are replaced in one pass, so a part's own text is never
    // read as a letter again.
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        // "S1" and "S2" are two-character letters for the stores; an S not followed by 1 or 2 is
        // copied as it is.
        if (ch == QLatin1Char('S') && i + 1 < pattern.size() && (pattern.at(i + 1) == QLatin1Char('1') || pattern.at(i + 1) == QLatin1Char('2'))) {
            out += pattern.at(i + 1) == QLatin1Char('1') ? p.S1 : p.S2;
            ++i;
            continue;
        }
        switch (ch.unicode()) {
        case 'C': out += p.C; break;
        case 'A': out += p.A; break;
        case 'K': out += p.K; break;
        case 'R': out += p.R; break;
        case 'G': out += p.G; break;
        case 'N': out += p.N; break;
        case 'M': out += p.M; break;
        default: out += ch;
        }
    }
    return out;
}

// An empty text is accepted. Only the length and the positions of the dashes are checked, not the
// digits.
QString DateFieldRefusal(const QString& field, const QString& text)
{
    if (text.isEmpty())
        return QString();
    const QString f = field.toLower();
    // For birthday fields any 10 characters pass, and so do 5 characters with a dash at index 2,
    // such as "01-01".
    if (f == QStringLiteral("khsr") || f == QStringLiteral("nlsr") || f == QStringLiteral("birthday")) {
        if (text.size() == 10 || (text.size() == 5 && text.at(2) == QLatin1Char('-')))
            return QString();
        return QStringLiteral("生日的格式应为'xxxx-xx-xx'或'xx-xx',例如：'2000-01-01'或'01-01'。");
    }
    if (text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-'))
        return QString();
    return QStringLiteral("日期的格式应为'xxxx-xx-xx',例如：'2000-01-01'。");
}

// 41 values from "-0.00" to "-10.00" in steps of 0.25, then 32 from "+0.25" to "+8.00", 73 values
// in all.
QStringList PowerList()
{
    QStringList out;
    for (int q = 0; q <= 40; ++q)
        out << QStringLiteral("-") + QString::number(q * 0.25, 'f', 2);
    for (int q = 1; q <= 32; ++q)
        out << QStringLiteral("+") + QString::number(q * 0.25, 'f', 2);
    return out;
}

// Each name is passed through SqlQuote and joined with " or name="; the text starts with a space,
// and an empty list gives an empty condition.
QString NameCondition(const QStringList& names)
{
    QString cond;
    for (int i = 0; i < names.size(); ++i)
        cond += (i == 0 ? QStringLiteral(" name=") : QStringLiteral(" or name=")) + SqlQuote(names.at(i));
    return cond;
}

} // namespace DocSave
