/*
 * Models a grid of lens powers. Row 0 and column 0 hold the sphere and cylinder labels of one sign
 * quadrant. Inner cells hold typed entries ("quantity" or "quantity*price") or stock texts
 * carrying kStockMark. A totals row and a totals column sum the quantities, and row r or column c
 * stands for the magnitude (r-1)*kStep. SQL builders read stock or replenishment per qgd/sgd, and
 * ApplyStock and ApplyReplenishment then fill only the cells without an entry. On OK, PlanOk
 * checks each entry for the mode and builds one goods query over the entered powers; PairGoods
 * maps the returned goods back to cells, and LotsAt and UnpairedCells name what could not be
 * matched.
 */
#include "jpmatrix.h"

#include "numtext.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <algorithm>
#include <cmath>

namespace Jp {

namespace {

// A quotient that is a whole number (within the noise of binary fractions).
bool WholeQuotient(double value, long long* whole)
{
    // Dividing by kStep and comparing with the nearest integer absorbs binary rounding, since
    // typed decimals rarely divide exactly.
    const double q = value / kStep;
    const double r = std::round(q);
    if (std::fabs(q - r) > 1e-6)
        return false;
    *whole = static_cast<long long>(r);
    return true;
}

// The grid index of a signed power: sign must fit, magnitude on the grid.
int PowerIndex(QChar sign, double power, int maxIndex)
{
    // Zero passes with either sign, so power 0 lands in row or column 1 of every quadrant; a
    // positive power in a '-' position gives -1.
    if ((power < 0 && sign != QLatin1Char('-')) || (power > 0 && sign != QLatin1Char('+')))
        return -1;
    long long whole = 0;
    if (!WholeQuotient(std::fabs(power), &whole) || whole > maxIndex)
        return -1;
    return int(whole);
}

QString Equal(const char* head, const QString& value)
{
    // The value reaches the SQL only through SqlQuote, as a literal.
    return QLatin1String(head) + SqlQuote(value);
}

QString Like(const char* head, const QString& value)
{
    // The value is wrapped in % on both sides before quoting, so it matches anywhere in the
    // column.
    return QLatin1String(head) + QStringLiteral(" like ") + SqlQuote(QLatin1Char('%') + value + QLatin1Char('%'));
}

QStringList Pieces(const QString& text)
{
    // The pieces are split on '*', so "3*120" gives quantity "3" and price "120", and "3" gives
    // one piece.
    return SplitString(text, QStringLiteral("*"));
}

} // namespace

const QStringList& Quadrants()
{
    static const QStringList quadrants { kPlusPlus, kMinusMinus, kPlusMinus, kMinusPlus };
    return quadrants;
}

QChar SphereSign(const QString& quadrant)
{
    // Character 0 of a quadrant is the sphere sign and character 2 is the cylinder sign; a missing
    // or too short quadrant falls back to '-'.
    return quadrant.isEmpty() ? QLatin1Char('-') : quadrant.at(0);
}

QChar CylinderSign(const QString& quadrant)
{
    return quadrant.size() < 3 ? QLatin1Char('-') : quadrant.at(2);
}

QString MagnitudeText(double magnitude)
{
    // The number text is padded to two decimals: "2" becomes "2.00" and "2.5" becomes "2.50".
    // Three or more decimals are left as they are.
    QString text = NumberText(magnitude);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        text += QStringLiteral(".00");
    else if (text.size() - point - 1 == 1)
        text += QLatin1Char('0');
    return text;
}

QString PowerLabel(QChar sign, double magnitude)
{
    return sign + MagnitudeText(magnitude);
}

QString LabelMagnitude(const QString& label)
{
    // Only one leading sign is dropped, giving the unsigned magnitude that PlanOk compares with
    // qgd and sgd.
    if (label.startsWith(QLatin1Char('+')) || label.startsWith(QLatin1Char('-')))
        return label.mid(1);
    return label;
}

Cell CellOfPower(const QString& quadrant, double sphere, double cylinder)
{
    // Both signs of the quadrant must agree with the powers. The cell is one past each index
    // because row and column 0 hold the labels.
    const int s = PowerIndex(SphereSign(quadrant), sphere, kMaxSphereIndex);
    const int c = PowerIndex(CylinderSign(quadrant), cylinder, kMaxCylinderIndex);
    if (s < 0 || c < 0)
        return {};
    return { s + 1, c + 1 };
}

Power PowerOfCell(const QString& quadrant, int row, int col)
{
    // This is the inverse of CellOfPower: row 1 is power 0, and in a '-' quadrant row 3 is
    // -2*kStep.
    const double s = (row - 1) * kStep;
    const double c = (col - 1) * kStep;
    return { SphereSign(quadrant) == QLatin1Char('-') ? -s : s, CylinderSign(quadrant) == QLatin1Char('-') ? -c : c };
}

QString CellKey(int row, int col)
{
    // Keys use zero-based indexes, so row 1 and column 1 give "0*0". PlanOk writes these keys and
    // PairGoods reads them back, so both depend on this format.
    return QString::number(row - 1) + QLatin1Char('*') + QString::number(col - 1);
}

int MagnitudeIndex(const QString& text, int maxIndex)
{
    if (!IsNumber(text))
        return -1;
    const double v = Number(text);
    long long whole = 0;
    // The goods columns hold unsigned magnitudes, so a negative, off-grid or too large value gives
    // -1.
    if (v < 0 || !WholeQuotient(v, &whole) || whole > maxIndex)
        return -1;
    return int(whole);
}

Cell CellOfGoods(const QString& qgd, const QString& sgd)
{
    const int s = MagnitudeIndex(qgd, kMaxSphereIndex);
    const int c = MagnitudeIndex(sgd, kMaxCylinderIndex);
    if (s < 0 || c < 0)
        return {};
    return { s + 1, c + 1 };
}

bool IsStockText(const QString& text)
{
    return text.contains(kStockMark);
}

bool IsEntry(const QString& text)
{
    // Empty cells and stock texts are not entries. Anything else is, including non-numbers, so
    // PlanOk gets to report the bad ones.
    return !text.isEmpty() && !IsStockText(text);
}

bool IsNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v);
}

double Number(const QString& text)
{
    // Callers check IsNumber first; text that does not parse gives 0.
    return text.trimmed().toDouble();
}

// ---------------------------------------------------------------- matrix

Matrix::Matrix() : m_cells(kRowCount * kColCount) { Label(kMinusMinus); }

void Matrix::Label(const QString& quadrant)
{
    // Only the labels and the three captions are rewritten, so inner cells and totals keep their
    // contents when the quadrant changes.
    m_quadrant = quadrant;
    set(0, 0, kCornerText);
    set(0, kTotalsCol, kTotalsText);
    set(kTotalsRow, 0, kTotalsText);
    for (int r = 1; r <= kLastSphereRow; ++r)
        set(r, 0, PowerLabel(SphereSign(quadrant), (r - 1) * kStep));
    for (int c = 1; c <= kLastCylinderCol; ++c)
        set(0, c, PowerLabel(CylinderSign(quadrant), (c - 1) * kStep));
}

bool Matrix::HasEntry() const
{
    for (int r = 1; r <= kLastSphereRow; ++r)
        for (int c = 1; c <= kLastCylinderCol; ++c)
            if (IsEntry(at(r, c)))
                return true;
    return false;
}

void RangeEntry(Matrix& m, const Block& block, const QString& quantity, const QString& price)
{
    for (int r = block.top; r <= block.bottom; ++r)
        for (int c = block.left; c <= block.right; ++c) {
            // The block may reach past the grid; label cells and cells outside it are skipped.
            if (r < 1 || r >= kRowCount || c < 1 || c >= kColCount)
                continue;
            const QString cell = m.at(r, c);
            // With both values given, the cell is overwritten. With only a price, an entry keeps
            // its quantity and takes the new price while an empty cell stays empty. Otherwise the
            // quantity replaces the cell, so an empty quantity clears it.
            if (!price.isEmpty() && !quantity.isEmpty())
                m.set(r, c, quantity + QLatin1Char('*') + price);
            else if (!price.isEmpty()) {
                // A stock text is no entry: it keeps what it shows.
                if (IsEntry(cell))
                    m.set(r, c, Pieces(cell).value(0) + QLatin1Char('*') + price);
            } else
                m.set(r, c, quantity);
        }
}

Totals RunningTotals(const Matrix& m)
{
    Totals t;
    for (int r = 1; r <= kLastSphereRow; ++r)
        for (int c = 1; c <= kLastCylinderCol; ++c) {
            const QString cell = m.at(r, c);
            if (!IsEntry(cell))
                continue;
            const QStringList p = Pieces(cell);
            // Any entry whose first piece is a number adds to the quantity. Only a two-piece entry
            // with both pieces numeric adds quantity times price, so "3*abc" counts 3 and no
            // amount.
            if (IsNumber(p.value(0)))
                t.quantity += Number(p.value(0));
            if (p.size() == 2 && IsNumber(p.at(0)) && IsNumber(p.at(1)))
                t.amount += Number(p.at(0)) * Number(p.at(1));
        }
    return t;
}

void FillTotals(Matrix& m)
{
    // FillTotals counts the same quantities as RunningTotals but writes them out as text: each row
    // sum, each column sum, and the grand total of the column sums.
    auto quantity = [&m](int r, int c) {
        const QString cell = m.at(r, c);
        if (!IsEntry(cell))
            return 0.0;
        const QString first = Pieces(cell).value(0);
        return IsNumber(first) ? Number(first) : 0.0;
    };
    for (int r = 1; r <= kLastSphereRow; ++r) {
        double sum = 0;
        for (int c = 1; c <= kLastCylinderCol; ++c)
            sum += quantity(r, c);
        m.set(r, kTotalsCol, NumberText(sum));
    }
    double all = 0;
    for (int c = 1; c <= kLastCylinderCol; ++c) {
        double sum = 0;
        for (int r = 1; r <= kLastSphereRow; ++r)
            sum += quantity(r, c);
        m.set(kTotalsRow, c, NumberText(sum));
        all += sum;
    }
    m.set(kTotalsRow, kTotalsCol, NumberText(all));
}

void ClearCells(Matrix& m)
{
    // Every cell outside row 0 and column 0 is emptied, the totals included.
    for (int r = 1; r < kRowCount; ++r)
        for (int c = 1; c < kColCount; ++c)
            m.set(r, c, QString());
}

DealAmount ComputeDealAmount(const Matrix& m)
{
    DealAmount d;
    for (int r = 1; r < kRowCount; ++r)
        for (int c = 1; c < kColCount; ++c) {
            // Only two-piece texts count, and a lone quantity adds nothing. The first pair that is
            // not two numbers stops the sum, clears ok and reports its cell.
            const QStringList p = Pieces(m.at(r, c));
            if (p.size() != 2)
                continue;
            if (!IsNumber(p.at(0)) || !IsNumber(p.at(1))) {
                d.ok = false;
                d.bad = { r, c };
                return d;
            }
            d.amount += Number(p.at(0)) * Number(p.at(1));
        }
    return d;
}

// ---------------------------------------------------------------- SQL

QString ProductCondition(const Attributes& a)
{
    struct Field {
        const QString& value;
        const char* equal;
        const char* empty;
    };
    // A filled attribute narrows the goods to its value. An empty one requires the column to be
    // empty or NULL, unless a class is given, in which case empty attributes add nothing. Class
    // and lot have no empty clause.
    const Field fields[] = {
        { a.pm, " and goods.pm=", " and (goods.pm='' or goods.pm is null)" },
        { a.mcqk, " and goods.mcqk=", " and (goods.mcqk='' or goods.mcqk is null)" },
        { a.zsl, " and goods.zsl=", " and (goods.zsl='' or goods.zsl is null)" },
        { a.hsl, " and goods.hsl=", " and (goods.hsl='' or goods.hsl is null)" },
        { a.hd, " and goods.hd=", " and (goods.hd='' or goods.hd is null)" },
        { a.cls, " and goods.class=", nullptr },
        { a.xjg, " and goods.xjg=", " and (goods.xjg='' or goods.xjg is null)" },
        // A lot narrows the product to it; no lot takes every lot.
        { a.lot, " and goods.spph=", nullptr },
    };
    const bool withClass = !a.cls.isEmpty();
    QString sql;
    for (const Field& f : fields) {
        if (!f.value.isEmpty())
            sql += Equal(f.equal, f.value);
        else if (!withClass && f.empty)
            sql += QLatin1String(f.empty);
    }
    return sql;
}

QString QuadrantClause(const QString& quadrant)
{
    return QStringLiteral(" and goods.jplx=") + SqlQuote(quadrant);
}

QString AttributePickCondition(const QString& chooseMode, const Attributes& a)
{
    enum Col { Pm, Zsl, Mcqk, Xjg, Hd, Hsl, Class };
    struct Picker {
        const char16_t* mode;
        const char* base;
        QList<Col> clauses;
    };
    // Each mode has a base condition and a list of the attributes it also matches, each matched
    // with like '%value%'.
    static const QList<Picker> pickers {
        { u"品名选择", "(class like '/镜片%' or class like '/隐形眼镜%') and pm<>''", { Pm } },
        { u"折射率选择", "class like '/镜片%' and zsl<>''", { Pm, Zsl, Class } },
        { u"膜层情况选择", "class like '/镜片%' and mcqk<>''", { Pm, Zsl, Mcqk, Class } },
        { u"下加光选择", "class like '/镜片%' and xjg<>''", { Pm, Zsl, Mcqk, Xjg, Class } },
        { u"弧度选择", "class like '/隐形眼镜%' and hd<>''", { Pm, Hd, Class } },
        { u"含水量选择", "class like '/隐形眼镜%' and hsl<>''", { Pm, Hsl, Class } },
    };
    for (const Picker& p : pickers) {
        if (chooseMode != QString::fromUtf16(p.mode))
            continue;
        QString sql = QString::fromUtf8(p.base);
        // Only 品名选择, whose sole clause is Pm, counts as the name picker.
        const bool namePicker = p.clauses == QList<Col> { Pm };
        for (Col col : p.clauses) {
            switch (col) {
            case Pm:
                if (a.pm.isEmpty())
                    break;
                // Latin letters typed into 品名 search the pinyin initials.
                if (namePicker && a.pm.at(0).unicode() < 128 && a.pm.at(0).isLetter())
                    sql += Like(" and goods.spelling", a.pm);
                else
                    sql += Like(" and pm", a.pm);
                break;
            case Zsl:
                if (!a.zsl.isEmpty())
                    sql += Like(" and zsl", a.zsl);
                break;
            case Mcqk:
                if (!a.mcqk.isEmpty())
                    sql += Like(" and mcqk", a.mcqk);
                break;
            case Xjg:
                if (!a.xjg.isEmpty())
                    sql += Like(" and xjg", a.xjg);
                break;
            case Hd:
                if (!a.hd.isEmpty())
                    sql += Like(" and hd", a.hd);
                break;
            case Hsl:
                if (!a.hsl.isEmpty())
                    sql += Like(" and hsl", a.hsl);
                break;
            case Class:
                if (!a.cls.isEmpty())
                    sql += Like(" and class", a.cls);
                break;
            }
        }
        return sql;
    }
    // A mode that is not listed gives an empty condition.
    return QString();
}

QString StockSql(const QString& storeName, const Attributes& a, const QString& quadrant)
{
    // Stock is summed per sphere/cylinder magnitude over all matching goods and lots and, without
    // a store name, over all stores.
    QString sql = QStringLiteral(
        "select qgd,sgd,sum(kcnumber) as kcnumber,sum(qckcnumber) as qckcnumber from store,goods,storegoods "
        "where storegoods.storeid=store.id and storegoods.goodsid=goods.id");
    if (!storeName.isEmpty())
        sql += QStringLiteral(" and store.name=") + SqlQuote(storeName);
    sql += ProductCondition(a) + QuadrantClause(quadrant) + QStringLiteral(" group by goods.qgd,goods.sgd");
    return sql;
}

QString StockColumn(const QString& mode)
{
    // The opening mode reads opening stock; every other mode reads current stock.
    return mode == kOpening ? QStringLiteral("qckcnumber") : QStringLiteral("kcnumber");
}

namespace {
bool ZeroOrEmpty(const QString& value)
{
    return value.trimmed().isEmpty() || (IsNumber(value) && Number(value) == 0);
}
} // namespace

void ApplyStock(Matrix& m, const QList<PowerValue>& rows)
{
    for (const PowerValue& row : rows) {
        const Cell cell = CellOfGoods(row.qgd, row.sgd);
        // A cell with an entry keeps it, but an earlier stock text is replaced.
        if (!cell.valid() || IsEntry(m.at(cell.row, cell.col)))
            continue;
        // Zero or blank stock leaves the cell empty. Otherwise the cell shows kStockMark before
        // the value, which IsEntry then does not count.
        m.set(cell.row, cell.col, ZeroOrEmpty(row.value) ? QString() : kStockMark + row.value);
    }
}

QString ReplenishSql(const Attributes& a, const QString& quadrant)
{
    // tznumber proposes filling up to the larger of uplimit and downlimit. The having clause
    // divides sum(goods.downlimit) by count(*) because the join repeats downlimit once per
    // storegoods row, which leaves the group's downlimit itself.
    return QStringLiteral(
               "select qgd,sgd,sum(storegoods.kcnumber) as kcnumber,"
               "(max(coalesce(goods.uplimit,0),goods.downlimit)-sum(kcnumber)) as tznumber "
               "from store,goods,storegoods where storegoods.storeid=store.id and storegoods.goodsid=goods.id "
               "and goods.downlimit is not null")
        + ProductCondition(a) + QuadrantClause(quadrant)
        + QStringLiteral(" group by goods.qgd,goods.sgd,goods.downlimit,goods.uplimit "
                         "having sum(storegoods.kcnumber)<sum(goods.downlimit)/count(*)");
}

void ApplyReplenishment(Matrix& m, const QList<PowerValue>& rows)
{
    for (const PowerValue& row : rows) {
        const Cell cell = CellOfGoods(row.qgd, row.sgd);
        // Only empty cells take a proposal; entries and stock texts both stay.
        if (!cell.valid() || !m.at(cell.row, cell.col).isEmpty())
            continue;
        // Nothing below zero is ever proposed.
        if (!ZeroOrEmpty(row.value) && IsNumber(row.value) && Number(row.value) > 0)
            m.set(cell.row, cell.col, row.value);
    }
}

// ---------------------------------------------------------------- OK

OkPlan PlanOk(const Matrix& m, const QString& mode, const QString& quadrant, const Attributes& a)
{
    OkPlan plan;
    // With no entry at all, the plan carries only the message and no SQL.
    if (!m.HasEntry()) {
        plan.message = kNoEntryText;
        return plan;
    }
    QString powers;
    for (int r = 1; r <= kLastSphereRow; ++r)
        for (int c = 1; c <= kLastCylinderCol; ++c) {
            QString entry = m.at(r, c);
            if (!IsEntry(entry))
                continue;
            const QStringList p = Pieces(entry);
            // stop names the cell and empties what was collected, so a failed plan holds no
            // partial cells.
            auto stop = [&](const QString& text) {
                plan.message = text;
                plan.bad = { r, c };
                plan.cellValues.clear();
                plan.cells.clear();
            };
            const bool numbers = std::all_of(p.begin(), p.end(), [](const QString& piece) { return IsNumber(piece); });
            // A stock count must be one non-negative number, so "3*10" fails as not a number.
            if (mode == kStockCount) {
                if (!IsNumber(entry)) {
                    stop(kNotNumberText);
                    return plan;
                }
                if (Number(entry) < 0) {
                    stop(kNegativeCountText);
                    return plan;
                }
            } else if (mode == kOpening) {
                if (p.size() > 2) {
                    stop(kOpeningFormatText);
                    return plan;
                }
                if (!numbers) {
                    stop(kNotNumberText);
                    return plan;
                }
                // An opening entry without a price gets "*0", so "5" is handed back as "5*0".
                if (p.size() == 1)
                    entry += QStringLiteral("*0");
            } else if (p.size() > 2 || !numbers) {
                // A quantity, or a quantity and a price: nothing else is
                // handed back.
                stop(kNotNumberText);
                return plan;
            }
            // The lines read "row*col=entry" with zero-based indexes, for example "2*0=5*0", and
            // PairGoods parses them back.
            plan.cellValues.append(CellKey(r, c) + QLatin1Char('=') + entry);
            plan.cells.append({ r, c });
            if (!powers.isEmpty())
                powers += QStringLiteral(" or ");
            // Labels go into the SQL without their sign, so a row label "-0.50" gives qgd='0.50'.
            // Goods must therefore keep magnitudes in this same two-decimal text to match.
            powers += QStringLiteral("(qgd=") + SqlQuote(LabelMagnitude(m.at(r, 0))) + QStringLiteral(" and sgd=")
                + SqlQuote(LabelMagnitude(m.at(0, c))) + QLatin1Char(')');
        }
    // This is reached only when every entry passed and at least one exists, so powers is never
    // empty here.
    plan.sql = QStringLiteral("select * from goods where jplx=") + SqlQuote(quadrant) + ProductCondition(a)
        + QStringLiteral(" and (") + powers + QStringLiteral(") order by number");
    return plan;
}

QString LotNotChosenText(const QStringList& lots)
{
    return QStringLiteral("所选条件下同一度数有多个批号（%1），请在【批号】中录入要选的批号。").arg(lots.join(QStringLiteral("，")));
}

QStringList LotsAt(const QList<QHash<QString, QString>>& goods, const Cell& cell)
{
    // Lots are named only when more than one goods record sits at the cell and each has its own
    // nonblank lot. A blank or repeated lot, or a single record, gives an empty list.
    QStringList lots;
    int records = 0;
    for (const auto& g : goods) {
        if (CellOfGoods(g.value(QStringLiteral("qgd")), g.value(QStringLiteral("sgd"))) != cell)
            continue;
        ++records;
        const QString lot = g.value(QStringLiteral("spph")).trimmed();
        if (lot.isEmpty() || lots.contains(lot))
            return {};
        lots << lot;
    }
    return records > 1 ? lots : QStringList();
}

QList<Pick> PairGoods(const QList<QHash<QString, QString>>& goods, const QStringList& cellValues, Cell* bad)
{
    QHash<QString, QString> entries;
    for (const QString& line : cellValues) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 drops lines with no key before the '='.
        if (eq > 0)
            entries.insert(line.left(eq), line.mid(eq + 1));
    }
    QList<Pick> picks;
    QHash<QString, int> seen;
    for (const auto& g : goods) {
        const Cell cell = CellOfGoods(g.value(QStringLiteral("qgd")), g.value(QStringLiteral("sgd")));
        if (!cell.valid())
            continue;
        const QString key = CellKey(cell.row, cell.col);
        if (!entries.contains(key))
            continue;
        // A second goods record at an entered cell makes the pairing ambiguous. The whole result
        // is then empty and *bad names that cell; goods at cells with no entry are ignored.
        if (seen.contains(key)) {
            if (bad)
                *bad = cell;
            return {};
        }
        seen.insert(key, 1);
        Pick pick;
        pick.goods = g;
        pick.sphereIndex = cell.row - 1;
        pick.cylinderIndex = cell.col - 1;
        pick.entry = entries.value(key);
        const QStringList p = Pieces(pick.entry);
        pick.quantity = p.value(0);
        pick.price = p.size() >= 2 ? p.at(1) : QString();
        picks.append(pick);
    }
    // *bad is cleared on success, so the caller can tell an ambiguity from an empty result.
    if (bad)
        *bad = {};
    return picks;
}

QList<Cell> UnpairedCells(const QList<Cell>& entered, const QList<Pick>& picks)
{
    QList<Cell> left;
    for (const Cell& c : entered) {
        // An entered cell counts as paired when a pick has its zero-based indexes.
        const bool paired = std::any_of(picks.begin(), picks.end(), [&c](const Pick& p) {
            return p.sphereIndex == c.row - 1 && p.cylinderIndex == c.col - 1;
        });
        if (!paired)
            left.append(c);
    }
    return left;
}

QString UnpairedPowersText(const Matrix& m, const QList<Cell>& cells)
{
    if (cells.isEmpty())
        return QString();
    // At most ten powers are named, each as sphere/cylinder with its entry; beyond that a count
    // line gives the total.
    constexpr int kNamed = 10;
    QStringList powers;
    for (int i = 0; i < cells.size() && i < kNamed; ++i) {
        const Cell& c = cells.at(i);
        powers << m.at(c.row, 0) + QLatin1Char('/') + m.at(0, c.col) + QStringLiteral("（") + m.at(c.row, c.col)
                + QStringLiteral("）");
    }
    QString text = QStringLiteral("以下度数没有对应的商品，其数量不能录入：\n") + powers.join(QLatin1Char('\n'));
    if (cells.size() > kNamed)
        text += QStringLiteral("\n……共%1个度数").arg(cells.size());
    return text + QStringLiteral("\n请先录入这些度数的商品，或清除这些单元格后再确定。");
}

QString CaptionOf(const QString& mode, const QString& storeName, const QString& openerCaption)
{
    // The opening mode keeps the opener's caption, and only the other captions get the print hint.
    if (mode == kOpening)
        return openerCaption;
    if (mode == kStockCount) {
        QString caption = QStringLiteral("镜片盘点");
        if (!storeName.isEmpty())
            caption += QStringLiteral("   →   【") + storeName + QStringLiteral("】");
        return caption + kPrintHint;
    }
    return kDesignCaption + kPrintHint;
}

QString LineValue(const QStringList& lines, const QString& key)
{
    // This returns the text after the first line starting with "key=", so key "0*0" and the line
    // "0*0=5*2" give "5*2". A missing key gives empty text.
    const QString head = key + QLatin1Char('=');
    for (const QString& line : lines)
        if (line.startsWith(head))
            return line.mid(head.size());
    return QString();
}

} // namespace Jp
