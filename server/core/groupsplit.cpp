/*
 * Decides whether a grouped select can run as partial selects over rowid ranges of its first table
 * and be merged afterwards. Tokens scans the statement into words and single characters, each with
 * its bracket depth. Analyse walks the top-level clauses, the group terms, the result columns and
 * the order by, refusing anything it cannot prove mergeable, and records a Plan. From the original
 * text, the Plan then rebuilds two forms. Partial is the grouped select limited to a range, with
 * the group terms appended. Lines is the same rows ungrouped.
 */
#include "groupsplit.h"

#include <QRegularExpression>
#include <QSet>

namespace GroupSplit {

namespace {

// A word or a single character of the statement outside quotes and
// brackets, with where it starts and ends.
struct Token {
    QString text; // lower case for words
    qsizetype start = 0, end = 0;
    // The bracket depth around the token: an opening bracket takes the depth before it and a
    // closing one the depth after it, so both brackets of a call sit at the depth of its name.
    int depth = 0;
    // True only for runs of word characters; quoted names and strings are not words, so they never
    // match a keyword.
    bool word = false;
};

// Any character above ASCII counts as a word character, so names in other scripts stay one word.
bool WordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127; }

// Tokens of sql; nothing when it holds a comment or an unclosed quote or
// bracket (such a statement is not split).
std::optional<QList<Token>> Tokens(const QString& sql)
{
    QList<Token> out;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Quoted text and bracketed names become one token; a doubled quote inside, as in 'it''s',
        // continues the quote, while ] has no such escape.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    return std::nullopt;
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.append({ sql.mid(i, j + 1 - i), i, j + 1, depth, false });
            i = j + 1;
            continue;
        }
        // Comments are refused outright rather than skipped.
        if ((c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-'))
            || (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')))
            return std::nullopt;
        if (WordChar(c)) {
            qsizetype j = i;
            while (j < n && WordChar(sql[j]))
                ++j;
            out.append({ sql.mid(i, j - i).toLower(), i, j, depth, true });
            i = j;
            continue;
        }
        if (c == QLatin1Char('('))
            out.append({ QString(c), i, i + 1, depth++, false });
        else if (c == QLatin1Char(')')) {
            // A closing bracket with none open refuses at once; one left open at the end refuses
            // below.
            if (--depth < 0)
                return std::nullopt;
            out.append({ QString(c), i, i + 1, depth, false });
        } else
            out.append({ QString(c), i, i + 1, depth, false });
        ++i;
    }
    if (depth != 0)
        return std::nullopt;
    return out;
}

const QSet<QString>& AggregateNames()
{
    static const QSet<QString> names { QStringLiteral("sum"), QStringLiteral("total"), QStringLiteral("count"),
                                       QStringLiteral("avg"), QStringLiteral("min"), QStringLiteral("max"),
                                       QStringLiteral("group_concat"), QStringLiteral("string_agg") };
    return names;
}

// Whether a run of tokens calls an aggregate (or a window function, or
// names a collation: all of which the merge cannot follow).
bool Unmergeable(const QList<Token>& t, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!t[i].word)
            continue;
        // A nested select, distinct, filter, over or collate anywhere in the run refuses; an
        // aggregate name counts only when a bracket follows it, so a column called count passes.
        if (t[i].text == QLatin1String("collate") || t[i].text == QLatin1String("over") || t[i].text == QLatin1String("select")
            || t[i].text == QLatin1String("distinct") || t[i].text == QLatin1String("filter"))
            return true;
        if (AggregateNames().contains(t[i].text) && i + 1 < to && t[i + 1].text == QLatin1String("("))
            return true;
    }
    return false;
}

// Runs of tokens [from, to) split at the commas of the given depth.
QList<std::pair<qsizetype, qsizetype>> SplitAtCommas(const QList<Token>& t, qsizetype from, qsizetype to, int depth)
{
    // Always answers at least one part; a leading comma or two in a row give an empty part, which
    // every caller refuses.
    QList<std::pair<qsizetype, qsizetype>> parts;
    qsizetype start = from;
    for (qsizetype i = from; i < to; ++i)
        if (t[i].depth == depth && t[i].text == QLatin1String(",")) {
            parts.append({ start, i });
            start = i + 1;
        }
    parts.append({ start, to });
    return parts;
}

// The text of a run of tokens with its spacing, and a form for comparing
// (lower case outside quotes, single spaces).
QString Text(const QString& sql, const QList<Token>& t, qsizetype from, qsizetype to)
{
    // The original characters from the first token's start to the last token's end, so spacing and
    // case inside are kept.
    return from >= to ? QString() : sql.mid(t[from].start, t[to - 1].end - t[from].start);
}

QString Normal(const QList<Token>& t, qsizetype from, qsizetype to)
{
    // Tokens joined by single spaces, so d.money becomes d . money and matches only a term written
    // with the same tokens.
    QStringList parts;
    for (qsizetype i = from; i < to; ++i)
        parts.append(t[i].text);
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString Plan::Partial(qint64 low, qint64 high) const
{
    // Example: rangeOwner d, low 100, high 200 and where x=1 give head, then where (x=1) and
    // d.rowid>=100 and d.rowid<200, then the group by; the brackets keep an or inside the where
    // from escaping the range.
    const QString range = QStringLiteral("%1.rowid>=%2 and %1.rowid<%3").arg(rangeOwner).arg(low).arg(high);
    return head + QStringLiteral(" where ") + (where.isEmpty() ? range : QStringLiteral("(") + where + QStringLiteral(") and ") + range)
        + QLatin1Char(' ') + group;
}

QString Plan::Lines(qint64 low, qint64 high) const
{
    if (linesHead.isEmpty())
        return QString();
    const QString range = QStringLiteral("%1.rowid>=%2 and %1.rowid<%3").arg(rangeOwner).arg(low).arg(high);
    return linesHead + QStringLiteral(" where ") + (where.isEmpty() ? range : QStringLiteral("(") + where + QStringLiteral(") and ") + range);
}

std::optional<Plan> Analyse(const QString& sql, const IntegerKeyOf& integerKeyOf)
{
    const std::optional<QList<Token>> scanned = Tokens(sql);
    if (!scanned || scanned->isEmpty())
        return std::nullopt;
    const QList<Token>& t = *scanned;
    if (t[0].text != QLatin1String("select"))
        return std::nullopt;
    // The clauses at the top level.
    qsizetype from = -1, where = -1, group = -1, order = -1;
    // Only depth-0 words count, so keywords inside subqueries and calls are ignored here. A where
    // is accepted only after from and before group by, and an order by only after group by. A
    // top-level having, limit, compound, window, distinct, values or with refuses the split.
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (t[i].depth != 0 || !t[i].word)
            continue;
        const QString& w = t[i].text;
        const bool by = i + 1 < t.size() && t[i + 1].text == QLatin1String("by");
        if (w == QLatin1String("from") && from < 0)
            from = i;
        else if (w == QLatin1String("where") && from > 0 && where < 0 && group < 0)
            where = i;
        else if (w == QLatin1String("group") && by && from > 0 && group < 0)
            group = i;
        else if (w == QLatin1String("order") && by && group > 0 && order < 0)
            order = i;
        else if (w == QLatin1String("having") || w == QLatin1String("limit") || w == QLatin1String("union")
                 || w == QLatin1String("except") || w == QLatin1String("intersect") || w == QLatin1String("window")
                 || w == QLatin1String("distinct") || w == QLatin1String("values") || w == QLatin1String("with")
                 || (w == QLatin1String("order") && group < 0) || (w == QLatin1String("where") && group > 0))
            return std::nullopt;
    }
    // from at position 1 means an empty select list.
    if (from < 0 || group < 0 || from == 1)
        return std::nullopt;
    const qsizetype groupEnd = order > 0 ? order : t.size();

    Plan plan;
    // The first table of the from list and what qualifies its rowid.
    {
        const qsizetype i = from + 1;
        // The first table must be a plain word not followed by a dot; a schema-qualified or quoted
        // name, or a subquery, refuses.
        if (i >= t.size() || !t[i].word || (i + 1 < t.size() && t[i + 1].text == QLatin1String(".")))
            return std::nullopt;
        plan.table = t[i].text;
        plan.rangeOwner = plan.table;
        static const QSet<QString> after { QStringLiteral("left"), QStringLiteral("inner"), QStringLiteral("cross"),
                                           QStringLiteral("join"), QStringLiteral("natural"), QStringLiteral("where"),
                                           QStringLiteral("group"), QStringLiteral("indexed"), QStringLiteral("not") };
        // A word after the table that is not one of the listed keywords is taken as its alias,
        // with or without as; rowid ranges are then written against the alias.
        if (i + 1 < t.size() && t[i + 1].word && !after.contains(t[i + 1].text)) {
            qsizetype a = i + 1;
            if (t[a].text == QLatin1String("as"))
                ++a;
            if (a >= t.size() || !t[a].word || after.contains(t[a].text))
                return std::nullopt;
            plan.rangeOwner = t[a].text;
        }
    }

    // The group terms.
    QList<QString> keys;
    // group+2 skips group and by; each term must be non-empty and free of aggregates.
    for (const auto& [a, b] : SplitAtCommas(t, group + 2, groupEnd, 0)) {
        if (a >= b || Unmergeable(t, a, b))
            return std::nullopt;
        keys.append(Normal(t, a, b));
    }

    // The result columns: aggregates of the group or values its key decides.
    struct Column {
        QString expr, alias;
        QString line; // the column in the ungrouped form
    };
    QList<Column> columns;
    for (const auto& [a, b] : SplitAtCommas(t, 1, from, 0)) {
        if (a >= b)
            return std::nullopt;
        qsizetype exprEnd = b;
        QString alias;
        // An alias is taken only as a trailing as name; a bare alias stays inside the expression,
        // which then matches no group term and is refused.
        if (b - a >= 3 && t[b - 2].depth == 0 && t[b - 2].text == QLatin1String("as") && t[b - 1].word) {
            exprEnd = b - 2;
            alias = t[b - 1].text;
        }
        const QString expr = Normal(t, a, exprEnd);
        Kind kind = Kind::Plain;
        if (exprEnd - a >= 3 && t[a].word && t[a + 1].text == QLatin1String("(") && t[exprEnd - 1].text == QLatin1String(")")
            && t[exprEnd - 1].depth == 0) {
            // one call spanning the whole column: its closing bracket is the last token
            qsizetype close = a + 2;
            while (close < exprEnd && !(t[close].text == QLatin1String(")") && t[close].depth == 0))
                ++close;
            // Only when the first depth-0 closing bracket is the last token is the whole column
            // one call; sum(a)+sum(b) closes earlier, stays Plain and is then refused as an
            // aggregate.
            if (close == exprEnd - 1) {
                if (t[a].text == QLatin1String("sum"))
                    kind = Kind::Sum;
                else if (t[a].text == QLatin1String("total"))
                    kind = Kind::Total;
                else if (t[a].text == QLatin1String("count"))
                    kind = Kind::Count;
                // The argument itself may hold no aggregate, distinct or subquery, so sum(distinct
                // x) or sum(count(x)) refuses.
                if (kind != Kind::Plain && Unmergeable(t, a + 2, exprEnd - 1))
                    return std::nullopt;
            }
        }
        if (kind == Kind::Plain) {
            if (Unmergeable(t, a, exprEnd) || (exprEnd - a == 1 && t[a].text == QLatin1String("*")))
                return std::nullopt;
            // A plain column passes only when the group key decides it: either it equals a group
            // term, or it is table.column with that table's integer key among the terms, e.g.
            // c.name with group by c.id when integerKeyOf answers id for c.
            bool decided = keys.contains(expr);
            // table.column, with the table's integer key among the group terms
            if (!decided && exprEnd - a == 3 && t[a].word && t[a + 1].text == QLatin1String(".") && t[a + 2].word) {
                const QString key = integerKeyOf ? integerKeyOf(t[a].text).toLower() : QString();
                decided = !key.isEmpty() && keys.contains(t[a].text + QStringLiteral(" . ") + key);
            }
            if (!decided)
                return std::nullopt;
        }
        QString line = Text(sql, t, a, b);
        if (kind != Kind::Plain) {
            // The argument under the name SQLite gives the column: its
            // alias, else the text of the whole call.
            const QString argument = Text(sql, t, a + 2, exprEnd - 1);
            // Without an alias SQLite names the column by the call's text, so the ungrouped form
            // keeps that name in double quotes with any quote inside doubled: total(d.money)
            // becomes d.money as "total(d.money)".
            const QString name = alias.isEmpty() ? QLatin1Char('"') + Text(sql, t, a, exprEnd).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')
                                                 : Text(sql, t, b - 1, b);
            // count(*) and count() count every row, so each line gives 1; count(x) keeps x as its
            // value.
            const bool everyRow = kind == Kind::Count && (argument.isEmpty() || argument == QLatin1String("*"));
            line = (everyRow ? QStringLiteral("1") : argument) + QStringLiteral(" as ") + name;
        }
        plan.kinds.append(kind);
        columns.append({ expr, alias, line });
    }
    // Duplicate aliases refuse the split.
    for (qsizetype i = 0; i < columns.size(); ++i)
        for (qsizetype j = i + 1; j < columns.size(); ++j)
            if (!columns[i].alias.isEmpty() && columns[i].alias == columns[j].alias)
                return std::nullopt;

    // The order, on result columns: by name, by the column's expression, or
    // by its number.
    if (order > 0) {
        for (const auto& [a, b0] : SplitAtCommas(t, order + 2, t.size(), 0)) {
            qsizetype b = b0;
            OrderTerm term;
            // asc or desc is peeled off the end before the term is matched.
            if (b - a >= 2 && (t[b - 1].text == QLatin1String("desc") || t[b - 1].text == QLatin1String("asc"))) {
                term.descending = t[b - 1].text == QLatin1String("desc");
                --b;
            }
            if (a >= b || Unmergeable(t, a, b))
                return std::nullopt;
            for (qsizetype i = a; i < b; ++i)
                if (t[i].word && t[i].text == QLatin1String("nulls"))
                    return std::nullopt;
            const QString expr = Normal(t, a, b);
            int found = -1;
            static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
            // A term is matched first as a column number (1-based, out of range matches nothing),
            // then as an alias, then as a column's expression; order by 2 desc points at the
            // second result column.
            if (number.match(expr).hasMatch()) {
                const int k = expr.toInt();
                if (k >= 1 && k <= columns.size())
                    found = k - 1;
            }
            for (int i = 0; found < 0 && i < columns.size(); ++i)
                if (!columns[i].alias.isEmpty() && columns[i].alias == expr)
                    found = i;
            for (int i = 0; found < 0 && i < columns.size(); ++i)
                if (columns[i].expr == expr)
                    found = i;
            // A descending group term may turn the walk of the groups around.
            if (found < 0 || (term.descending && keys.contains(columns[found].expr)))
                return std::nullopt;
            term.column = found;
            plan.order.append(term);
        }
    }

    plan.keyCount = int(keys.size());
    QStringList keyTexts;
    for (const auto& [a, b] : SplitAtCommas(t, group + 2, groupEnd, 0))
        keyTexts.append(Text(sql, t, a, b));
    // The partial select keeps the original select list and appends the group terms, keyCount of
    // them, so merged rows can be matched on their keys even when a key is no result column.
    plan.head = QStringLiteral("select ") + Text(sql, t, 1, from) + QLatin1Char(',') + keyTexts.join(QLatin1Char(',')) + QLatin1Char(' ')
        + Text(sql, t, from, where > 0 ? where : group);
    plan.where = where > 0 ? Text(sql, t, where + 1, group) : QString();
    QStringList lines;
    for (const Column& c : columns)
        lines.append(c.line);
    // Each group term reuses a plain column of the same expression when there is one, else it is
    // appended after the result columns; lineKeys records which column of a Lines row holds it.
    for (int k = 0; k < keys.size(); ++k) {
        int held = -1;
        for (int c = 0; c < columns.size() && held < 0; ++c)
            if (plan.kinds[c] == Kind::Plain && columns[c].expr == keys[k])
                held = c;
        if (held < 0) {
            held = int(lines.size());
            lines.append(keyTexts[k]);
        }
        plan.lineKeys.append(held);
    }
    plan.linesHead = QStringLiteral("select ") + lines.join(QLatin1Char(',')) + QLatin1Char(' ') + Text(sql, t, from, where > 0 ? where : group);
    plan.group = Text(sql, t, group, groupEnd);
    return plan;
}

} // namespace GroupSplit
