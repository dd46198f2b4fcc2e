/*
 * Helpers for report windows over a StringMatrix addressed as Cell(column,row), whose row 0 holds
 * captions and column 0 each row's key. They find rows and columns, build where parts from the
 * last statement or the selected rows, write numbers as text, choose how a report reruns, and copy
 * a parent's conditions into a detail. Data rows run from row 1 up to the first row whose key is
 * empty.
 */
#include "reports/framework/reportconventions.h"

#include "numtext.h"
#include "sqltext.h"

#include <QRegularExpression>
#include <cmath>

namespace ReportConventions {

// ---------------------------------------------------------------------------
// Rows and columns

QString RowKey(const StringMatrix& m, int row)
{
    // The caption row, rows outside the grid and a grid without columns all give an empty key.
    if (row < 1 || row >= m.RowCount() || m.ColCount() == 0)
        return QString();
    return m.Cell(0, row);
}

int FindResultColumn(const StringMatrix& m, const QString& caption, bool firstMatch)
{
    // 0 means not found, since column 0 is never searched. Without firstMatch the last match wins:
    // a caption at columns 3 and 7 gives 7.
    int found = 0;
    for (int c = 1; c < m.ColCount(); ++c)
        if (m.Cell(c, 0) == caption) {
            found = c;
            if (firstMatch)
                break;
        }
    return found;
}

QList<int> ColumnsCaptioned(const StringMatrix& m, const QString& caption)
{
    QList<int> cols;
    for (int c = 1; c < m.ColCount(); ++c)
        if (m.Cell(c, 0) == caption)
            cols.append(c);
    return cols;
}

QList<int> DataRows(const StringMatrix& m, int first, int last)
{
    QList<int> rows;
    // first is raised to 1 and last is clipped to the grid. An empty key ends the list even before
    // last.
    for (int r = qMax(1, first); r <= last && r < m.RowCount(); ++r) {
        if (RowKey(m, r).isEmpty())
            break;
        rows.append(r);
    }
    return rows;
}

QList<int> AllDataRows(const StringMatrix& m) { return DataRows(m, 1, m.RowCount() - 1); }

int FindRowByCell(const StringMatrix& m, int col, const QString& text)
{
    if (col <= 0)
        return 0;
    for (int r = 1; r < m.RowCount() && !RowKey(m, r).isEmpty(); ++r)
        if (m.Cell(col, r).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    return 0;
}

void SetCellIf(StringMatrix& m, int col, int row, const QString& text)
{
    if (col > 0 && col < m.ColCount())
        m.SetCell(col, row, text);
}

// ---------------------------------------------------------------------------
// Statements

QString WherePart(const QString& lastWhere)
{
    // The search is case-sensitive, so a statement with only "WHERE" gives "".
    const int at = lastWhere.indexOf(QStringLiteral("where"));
    return at < 0 ? QString() : lastWhere.mid(at);
}

namespace {
int FromAt(const QString& select)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(select);
    return match.hasMatch() ? match.capturedStart() : -1;
}
} // namespace

QStringList FromTables(const QString& select)
{
    const int at = FromAt(select);
    if (at < 0)
        return {};
    QString part = select.mid(at + 4);
    const int where = part.indexOf(QStringLiteral("where"));
    if (where >= 0)
        part.truncate(where);
    // Joins name their table after "join"; their "on" conditions name none.
    static const QRegularExpression join(QStringLiteral("\\b(?:left|right|inner|outer|cross)?\\s*(?:outer\\s+)?join\\s+(\\w+)[^,]*"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (QRegularExpressionMatchIterator it = join.globalMatch(part); it.hasNext();)
        tables << it.next().captured(1).toLower();
    part.remove(join);
    // With the joins removed, the first word of each comma piece is a table and any alias after it
    // is dropped. These go in front of the joined tables, in reverse order: "from a x, b join c on
    // c.id=a.id" gives b, a, c.
    for (const QString& piece : part.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
        if (!name.isEmpty())
            tables.prepend(name);
    }
    tables.removeDuplicates();
    return tables;
}

QString KeyLiteral(const QString& key)
{
    bool ok = false;
    // A key that trims to a whole number goes in unquoted (" 42 " gives 42); any other key goes
    // through SqlQuote untrimmed.
    const qlonglong id = key.trimmed().toLongLong(&ok);
    return ok ? QString::number(id) : SqlQuote(key);
}

QString SelectionWhere(const StringMatrix& m, const RowRange& range, const QString& lastWhere, const QString& table)
{
    if (range.Single()) {
        const QString where = WherePart(lastWhere);
        if (where.isEmpty())
            return QString();
        const QStringList tables = FromTables(lastWhere);
        // With one table the parent's where part stands as it is. With several, it is wrapped as a
        // subselect on table.id so it can apply to that one table.
        if (tables.size() <= 1)
            return QLatin1Char(' ') + where;
        return QStringLiteral(" where %1.id in (select %1.id %2)").arg(table, lastWhere.mid(FromAt(lastWhere)));
    }
    QString where;
    // Each data row of the range adds its key: keys 5 and 8 give " where id=5 or id=8". No data
    // rows give "".
    for (int r : DataRows(m, range.first, range.last))
        where += (where.isEmpty() ? QStringLiteral(" where id=") : QStringLiteral(" or id=")) + KeyLiteral(RowKey(m, r));
    return where;
}

QStringList KeyedStatements(const QString& head, const QStringList& keys, int chunk, const QString& keyColumn)
{
    // The key test opens with "and" when head already holds " where ", else with " where ". Keys
    // are split into statements of at most chunk keys: 5 keys with chunk 2 give statements of 2, 2
    // and 1 keys, and no keys give none.
    const QString join = (head.contains(QStringLiteral(" where ")) ? QStringLiteral(" and ") : QStringLiteral(" where ")) + keyColumn;
    QStringList statements;
    for (int i = 0; i < keys.size(); i += chunk) {
        QStringList literals;
        for (int k = i; k < qMin<int>(keys.size(), i + chunk); ++k)
            literals << KeyLiteral(keys.at(k));
        statements << head + join + QStringLiteral(" in (") + literals.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return statements;
}

// ---------------------------------------------------------------------------
// Numbers

// The digits of a value that is the double of a decimal with at most 15
// significant digits and 4 decimals, written straight: that decimal is the
// value's 15-digit general text, so the general formatting (slow on the
// common amounts of a ledger) is not needed.
int PlainDecimalText(double value, char* out)
{
    static constexpr double kScale[] = { 1, 10, 100, 1000, 10000 };
    const double mag = std::fabs(value);
    // Zero, NaN and magnitudes outside [1e-4, 1e15) answer 0, and GeneralNumber then falls back to
    // NumberText.
    if (!(mag >= 1e-4 && mag < 1e15))
        return 0;
    // Decimals are tried from 0 upward. For 12.5, the scaled value 12.5 is not whole, but 125 is
    // and 125/10 == 12.5, so one decimal is written.
    for (int decimals = 0; decimals < 5; ++decimals) {
        const double scaled = mag * kScale[decimals];
        if (scaled >= 1e15)
            return 0;
        const double whole = std::trunc(scaled);
        // The quotient of two exact doubles rounds once, as reading the
        // decimal text back would: equal means the text is exact.
        if (whole != scaled || whole / kScale[decimals] != mag)
            continue;
        char digits[24];
        int n = 0;
        // Digits are collected lowest first, at least decimals+1 of them, so that 0.05 keeps its
        // leading zero: whole 5 at 2 decimals gives 5, 0, 0.
        for (auto w = static_cast<unsigned long long>(whole); w != 0 || n <= decimals; w /= 10)
            digits[n++] = char('0' + w % 10);
        int first = 0; // trailing zeros of the decimals dropped
        int kept = decimals;
        while (kept > 0 && digits[first] == '0') {
            ++first;
            --kept;
        }
        int len = 0;
        if (value < 0)
            out[len++] = '-';
        for (int i = n - 1; i >= first; --i) {
            if (i == first + kept - 1)
                out[len++] = '.';
            out[len++] = digits[i];
        }
        return len;
    }
    return 0;
}

QString GeneralNumber(double value)
{
    char text[32];
    const int len = PlainDecimalText(value, text);
    return len > 0 ? QString::fromLatin1(text, len) : NumberText(value);
}

double CutCentsValue(double value)
{
    // The shortest text first: 1.15 * 2 is 2.2999999999999998 in binary and
    // "2.3" as the shortest text that reads back the same.
    const double clean = NumberText(value).toDouble();
    const double cents = clean * 100;
    const double nearest = std::round(cents);
    // A value within 1e-6 of a whole number of cents counts as that number; otherwise the cents
    // are cut toward zero. So 1.239 gives 123.9, then 123, then 1.23, and -1.239 gives -1.23.
    const double whole = std::abs(cents - nearest) < 1e-6 ? nearest : std::trunc(cents);
    return whole / 100;
}

QString CutCents(double value) { return NumberText(CutCentsValue(value)); }

QString StatementNumber(const QString& typed)
{
    bool ok = false;
    const double value = TextNumber(typed, &ok);
    // Text that TextNumber cannot read becomes the text of 0, so the statement always gets a
    // number.
    return NumberText(ok ? value : 0.0);
}

// ---------------------------------------------------------------------------
// Rerun

namespace {
// The reports built by the client that an action reruns through their own
// build.
bool RerunsComputed(const QString& reportName)
{
    static const QStringList names = { QStringLiteral("商品销售分布查询"), QStringLiteral("职员销售统计"), QStringLiteral("职员应收应付款统计"),
                                       QStringLiteral("客户销售统计"), QStringLiteral("进销存变动表"), QStringLiteral("商品库存分布查询"),
                                       QStringLiteral("经营情况查询"), QStringLiteral("资产负债表(树形表)查询"), QStringLiteral("资产负债表(平衡表)查询") };
    return names.contains(reportName);
}
} // namespace

RerunKind RerunChoice(RerunVariant variant, const QString& queryMode, const QString& reportName, bool withComputed)
{
    const bool general = queryMode.contains(QStringLiteral("一般"));
    const bool custom = queryMode.startsWith(QStringLiteral("自定义"));
    // ForcedStandard always answers StandardGeneral, StandardOnly accepts only 常用一般查询, and
    // GeneralModes refuses by-class modes. After that, custom modes split by general, other
    // non-general modes rerun by class, and a general mode of a listed report uses its computed
    // build when withComputed is set.
    switch (variant) {
    case RerunVariant::ForcedStandard:
        return RerunKind::StandardGeneral;
    case RerunVariant::StandardOnly:
        return queryMode == QStringLiteral("常用一般查询") ? RerunKind::StandardGeneral : RerunKind::None;
    case RerunVariant::GeneralModes:
        if (!general)
            return RerunKind::None;
        break;
    case RerunVariant::AllModes:
        break;
    }
    if (custom)
        return general ? RerunKind::CustomGeneral : RerunKind::CustomByClass;
    if (!general)
        return RerunKind::StandardByClass;
    return withComputed && RerunsComputed(reportName) ? RerunKind::ComputedGeneral : RerunKind::StandardGeneral;
}

// ---------------------------------------------------------------------------
// Conditions of a detail report

bool CarryConditionsToDetail(QList<DetailCondition>& rows, const CarryInput& in, int flags)
{
    // For each row, in order: an optional clear, then the parent's content for the same caption
    // (case ignored, first match), then exact-caption presets (last wins), then the cells under
    // columns of that caption.
    for (DetailCondition& row : rows) {
        if (flags & CarryClear)
            row.content.clear();
        if (flags & CarryCopy)
            for (const auto& [cfname, content] : in.parentRows)
                if (cfname.compare(row.cfname, Qt::CaseInsensitive) == 0) {
                    row.content = content;
                    break;
                }
        for (const auto& [cfname, content] : in.presets)
            if (cfname == row.cfname)
                row.content = content;
        for (int c = 0; c < in.headers.size(); ++c) {
            if (in.headers.at(c) != row.cfname)
                continue;
            const QString cell = in.cells.value(c);
            // With CarryStop, an empty cell aborts with false, and rows handled before it keep
            // their changes. Without CarryFirstOnly, the last matching column wins.
            if ((flags & CarryStop) && cell.isEmpty())
                return false;
            row.content = cell;
            if (flags & CarryFirstOnly)
                break;
        }
    }
    return true;
}

} // namespace ReportConventions
