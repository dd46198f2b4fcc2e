/*
 * Builds the two SQL queries behind a balance report and lays subjects out as report lines. The
 * report is either a class tree with per-class totals of movement, running and opening balances,
 * or a two-column sheet with assets on the left and liabilities and equity on the right. Classes
 * are matched by slash-joined paths built from tree node texts, so a subject's class string
 * decides which totals include it and where it is listed. For the two-column sheet the left side
 * must be laid out first, since right-side entries fill existing rows; FinishBalanced then adds
 * profit and appends a totals row.
 */
#include "reports/computed/balance.h"

#include "sqltext.h"

namespace Balance {
namespace {
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// With an empty parentPath a top node's path is "/" plus its text, e.g. "/资产类"; each child appends
// "/" and its own text.
QString Path(const QString& parentPath, const Node& node) { return parentPath + QLatin1Char('/') + node.text; }
} // namespace

QString SubjectsStatement() { return QStringLiteral("select id,number,name,class,ljmoney,qcmoney from subject order by id"); }

// An empty start or end leaves that side of the date range open; the dates and the store name are
// quoted with SqlQuote.
QString MovesStatement(const QString& start, const QString& end, const QString& store)
{
    QString sql = QStringLiteral("select subchange.subjectid as subjectid,sum(subchange.zjmoney) as zjmoney,sum(subchange.jsmoney) as jsmoney"
                                 " from maincheck,subchange");
    // The shop's own money documents (rent, depreciation, other income) name
    // no store: a store's result carries them, so that its 利润 is never its
    // sales margin alone.
    if (!store.isEmpty())
        sql += QStringLiteral(" where maincheck.id=subchange.checkid and (exists (select 1 from store where store.name=") + SqlQuote(store)
               + QStringLiteral(" and (((maincheck.chstoreid=store.id or maincheck.jhstoreid=store.id)"
                                " and maincheck.djtype<>'变价调拨单' and maincheck.djtype<>'拆装/生产单') or ((maincheck.djtype='变价调拨单' or "
                                "maincheck.djtype='拆装/生产单') and maincheck.jhstoreid=store.id)))"
                                " or (coalesce(maincheck.chstoreid,0) in (0,'') and coalesce(maincheck.jhstoreid,0) in (0,'')))");
    else
        sql += QStringLiteral(" where maincheck.id=subchange.checkid");
    if (!start.isEmpty())
        sql += QStringLiteral(" and maincheck.rq>=") + SqlQuote(start);
    if (!end.isEmpty())
        sql += QStringLiteral(" and maincheck.rq<=") + SqlQuote(end);
    return sql + QStringLiteral(" group by subchange.subjectid");
}

bool InClass(const QString& subjectClass, const QString& path)
{
    // Matches the class itself or any class string holding path followed by '/', so "/资产类" takes
    // "/资产类/现金" but not "/资产类二".
    return subjectClass == path || subjectClass.contains(path + QLatin1Char('/'));
}

QString ClassText(const QString& text, int indent)
{
    const QString pad(indent, QLatin1Char(' '));
    // Top-level classes (indent 0) get 【】 and deeper ones 『』, after indent spaces.
    return indent == 0 ? pad + S("【") + text + S("】") : pad + S("『") + text + S("』");
}

void TreeLines(const Node& node, const QString& parentPath, int indent, const QList<Subject>& subjects, const QHash<QString, Move>& moves,
               QList<Line>& out)
{
    const QString p = Path(parentPath, node);
    // The class line's totals cover every subject in this class or below it, while only subjects
    // filed directly under p are listed after it.
    Line cls { S("类别") + p, QString(), ClassText(node.text, indent) };
    QList<Line> own;
    for (const Subject& s : subjects) {
        if (!InClass(s.cls, p))
            continue;
        const Move m = moves.value(s.id);
        // bq is the period movement zj minus js; a subject missing from moves gets a
        // default-constructed Move.
        cls.bq += m.zj - m.js;
        cls.lj += s.lj;
        cls.qc += s.qc;
        if (s.cls == p)
            own.append({ s.id, s.number, QString(indent + 4, QLatin1Char(' ')) + s.name, m.zj - m.js, s.lj, s.qc });
    }
    out.append(cls);
    out += own;
    // Children follow this class's own subjects, each level indented three more spaces.
    for (const Node& child : node.children)
        TreeLines(child, p, indent + 3, subjects, moves, out);
}

namespace {
// Returns the first row whose right name is still empty, appending a blank row when all are taken,
// so the right column fills top-down beside the left.
Row& RightSlot(QList<Row>& rows)
{
    for (Row& r : rows)
        if (r.name2.isEmpty())
            return r;
    rows.append(Row {});
    return rows.last();
}
} // namespace

void BalancedLines(const Node& node, const QString& parentPath, int indent, int side, const QList<Subject>& subjects, QList<Row>& rows)
{
    const QString p = Path(parentPath, node);
    double total = 0;
    for (const Subject& s : subjects)
        if (InClass(s.cls, p))
            total += s.lj;
    auto put = [&](const QVariant& id, const QString& name, double amount) {
        if (side == 1) {
            rows.append({ id, name, QString(), amount, QVariant() });
        } else {
            Row& r = RightSlot(rows);
            // Class lines pass an invalid id, so they never overwrite the id that a left-side
            // subject already put in the shared row.
            if (id.isValid())
                r.id = id;
            r.name2 = name;
            r.lj2 = amount;
        }
    };
    put(QVariant(), ClassText(node.text, indent), total);
    for (const Subject& s : subjects)
        if (s.cls == p)
            put(s.id.toLongLong(), QString(indent + 4, QLatin1Char(' ')) + s.name, s.lj);
    for (const Node& child : node.children)
        BalancedLines(child, p, indent + 3, side, subjects, rows);
}

void FinishBalanced(QList<Row>& rows, double profit)
{
    // The 利润 line is the 利润 subject's own balance (what the owner drew, say)
    // and the year's income less expense; the equity class is the sum of its
    // lines, so the sheet shows a gap in the books instead of hiding it under
    // the asset total.
    double assets = 0, liabilities = 0;
    bool a = false, l = false;
    int equityRow = -1;
    double equity = 0;
    for (int i = 0; i < rows.size(); ++i) {
        Row& r = rows[i];
        // Only the first match is taken, which is the class line, because class lines are appended
        // before their subjects.
        if (!a && r.name1.contains(S("资产类"))) {
            assets = r.lj1.toDouble();
            a = true;
        }
        if (!l && r.name2.contains(S("负债类"))) {
            liabilities = r.lj2.toDouble();
            l = true;
        }
        if (equityRow < 0 && r.name2.contains(S("所有者权益"))) {
            equityRow = i;
            equity = r.lj2.toDouble();
        }
        // Subjects directly under a top-level class carry exactly four spaces of indent, so only
        // the 利润 subject at that level gets the profit.
        if (r.name2 == S("    利润"))
            r.lj2 = r.lj2.toDouble() + profit;
    }
    if (equityRow >= 0) {
        equity += profit;
        // Snaps rounding residue to zero so the sheet shows 0 rather than a tiny negative.
        if (equity > -0.00001 && equity < 0.00001)
            equity = 0;
        rows[equityRow].lj2 = equity;
    }
    // Example: equity lines summing to 500 with profit 120 make the equity row 620, and with
    // liabilities at 300 the right-hand total is 920; without an equity row only the liabilities
    // count.
    rows.append({ QVariant(), S("资产合计："), S("负债及权益合计："), assets, liabilities + equity });
}

QString ScopedStore(const QString& chosen, const QString& userScope)
{
    if (userScope.isEmpty())
        return chosen;
    const QStringList pieces = userScope.split(QLatin1Char('|'));
    // A store outside the user's '|'-separated list, or no store at all, falls back to the first
    // allowed one: scope "A|B" with chosen "C" gives "A".
    return pieces.contains(chosen) && !chosen.isEmpty() ? chosen : pieces.first();
}

} // namespace Balance
