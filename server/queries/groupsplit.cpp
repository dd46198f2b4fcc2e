/*
 * Recognises a narrow shape of grouped select and rewrites it into pieces that run over slices of
 * its first table's rowids. Tokens scans the text into words and single characters, each with its
 * bracket depth, and the helpers judge runs of those tokens. Analyse finds the clauses and checks
 * that every result column is a sum, total or count, or is decided by the group terms, then fills
 * a Plan. The Plan gives the grouped text for a rowid range (Partial) and an ungrouped text over
 * the same range (Lines). It may also carry a Fetch that reads key-decided columns in one separate
 * select, sometimes leaving a join out; any shape it does not recognise gives nullopt.
 */
#include "queries/groupsplit.h"

#include <algorithm>

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace GroupSplit {

namespace {

// A word or a single character of the statement outside quotes and
// brackets, with where it starts and ends.
struct Token {
    // Quoted strings and names keep their quotes and case; only words are lowered, so keywords
    // always compare in lower case.
    QString text; // lower case for words
    qsizetype start = 0, end = 0;
    // A bracket gets the depth outside it, and its contents get one more. In "sum(a)", sum and
    // both brackets are at depth 0 and a is at depth 1, which is how top-level clauses and commas
    // are told apart.
    int depth = 0;
    bool word = false;
};

// Every non-ASCII character counts as a word character, so a Chinese name is one word. A '.' does
// not count, so "1.5" becomes the three tokens 1, . and 5.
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
        // A quote doubled inside its own kind of quote stays inside the token, as in 'it''s'.
        // Square brackets have no such escape.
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
            // A closing bracket without an opener, or openers still open at the end, gives
            // nullopt.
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
    // A column that is merely named count is allowed: only a name from AggregateNames followed by
    // '(' counts as a call. The words select, distinct, filter, over and collate reject the run
    // wherever they occur, even inside brackets.
    for (qsizetype i = from; i < to; ++i) {
        if (!t[i].word)
            continue;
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
    // Only commas at the given depth split, so the commas in substr(a,1,2) stay inside their part.
    // At least one run is always returned, and runs may be empty: "a,,b" gives a, nothing, then b.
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
    // Copies the source from the first token's start to the last token's end, so spacing, case and
    // quotes stay as written.
    return from >= to ? QString() : sql.mid(t[from].start, t[to - 1].end - t[from].start);
}

QString Normal(const QList<Token>& t, qsizetype from, qsizetype to)
{
    QStringList parts;
    for (qsizetype i = from; i < to; ++i)
        parts.append(t[i].text);
    return parts.join(QLatin1Char(' '));
}

// Whether token i is a name of its own: not qualified, not qualifying, not a
// called function, not an alias being given.
bool Bare(const QList<Token>& t, qsizetype i)
{
    return t[i].word && !(i > 0 && t[i - 1].text == QLatin1String(".")) && !(i + 1 < t.size() && t[i + 1].text == QLatin1String("."))
        && !(i + 1 < t.size() && t[i + 1].text == QLatin1String("(")) && !(i > 0 && t[i - 1].text == QLatin1String("as"));
}

// How often a table's name occurs in [from, to), qualifying a column or on
// its own.
qsizetype Mentions(const QList<Token>& t, qsizetype from, qsizetype to, const QString& table)
{
    // Counts the from-list name and every "table." prefix, but not a column that shares the
    // table's name after a dot.
    qsizetype n = 0;
    for (qsizetype i = from; i < to; ++i)
        if (t[i].word && t[i].text == table && !(i > 0 && t[i - 1].text == QLatin1String(".")))
            ++n;
    return n;
}

// Whether one of the columns is named in [from, to) unqualified.
bool NamesColumnOf(const QList<Token>& t, qsizetype from, qsizetype to, const QSet<QString>& columns)
{
    for (qsizetype i = from; i < to; ++i)
        if (Bare(t, i) && columns.contains(t[i].text))
            return true;
    return false;
}

// Whether tokens [from, to) are "a . b".
bool Qualified(const QList<Token>& t, qsizetype from, qsizetype to)
{
    return to - from == 3 && t[from].word && t[from + 1].text == QLatin1String(".") && t[from + 2].word;
}

// Whether a run of tokens is one operand of a comparison: no comparison,
// logic or subquery of its own at its top level.
bool Operand(const QList<Token>& t, qsizetype from, qsizetype to)
{
    static const QSet<QString> words { QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"), QStringLiteral("is"),
                                       QStringLiteral("in"), QStringLiteral("like"), QStringLiteral("glob"), QStringLiteral("regexp"),
                                       QStringLiteral("match"), QStringLiteral("between"), QStringLiteral("collate"),
                                       QStringLiteral("escape"), QStringLiteral("select"), QStringLiteral("case") };
    // Since each character is its own token, '!', '<' and '>' also catch !=, <=, >= and <>. A
    // select at any depth disqualifies the run, while the other words count only at the run's top
    // depth.
    if (from >= to)
        return false;
    const int depth = t[from].depth;
    for (qsizetype i = from; i < to; ++i) {
        if (t[i].word && t[i].text == QLatin1String("select"))
            return false;
        if (t[i].depth != depth)
            continue;
        if ((t[i].word && words.contains(t[i].text)) || t[i].text == QLatin1String("=") || t[i].text == QLatin1String("<")
            || t[i].text == QLatin1String(">") || t[i].text == QLatin1String("!"))
            return false;
    }
    return true;
}

// Whether a run of tokens is a value each group decides by itself: made of
// its group terms (keyRuns, the token runs of the group by), literals, and
// operators and functions that give the same value for the same arguments in
// every statement. Any other name is a column the group does not decide.
bool DecidedByGroupTerms(const QList<Token>& t, qsizetype from, qsizetype to, const QList<std::pair<qsizetype, qsizetype>>& keyRuns)
{
    static const QSet<QString> functions { QStringLiteral("substr"), QStringLiteral("substring"), QStringLiteral("lower"),
                                           QStringLiteral("upper"), QStringLiteral("trim"), QStringLiteral("ltrim"),
                                           QStringLiteral("rtrim"), QStringLiteral("length"), QStringLiteral("abs"),
                                           QStringLiteral("round"), QStringLiteral("ifnull"), QStringLiteral("coalesce"),
                                           QStringLiteral("nullif"), QStringLiteral("replace"), QStringLiteral("instr"),
                                           QStringLiteral("iif"), QStringLiteral("cast"), QStringLiteral("typeof"),
                                           QStringLiteral("printf"), QStringLiteral("format"), QStringLiteral("hex"),
                                           QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("datetime"),
                                           QStringLiteral("julianday"), QStringLiteral("strftime") };
    static const QSet<QString> words { QStringLiteral("case"), QStringLiteral("when"), QStringLiteral("then"),
                                       QStringLiteral("else"), QStringLiteral("end"), QStringLiteral("and"), QStringLiteral("or"),
                                       QStringLiteral("not"), QStringLiteral("is"), QStringLiteral("null"), QStringLiteral("in"),
                                       QStringLiteral("like"), QStringLiteral("glob"), QStringLiteral("between"),
                                       QStringLiteral("escape"), QStringLiteral("true"), QStringLiteral("false") };
    // At each position, the longest group term whose tokens match is skipped. A match does not
    // count when it is part of a qualified name, or when a one-word term is followed by '(' and so
    // is a call of that name. For example, with group by t.kind, "upper(t.kind)" passes: upper is
    // a listed call, the brackets are punctuation, and t . kind matches the term.
    for (qsizetype i = from; i < to;) {
        // a group term as written there, not part of a longer name
        qsizetype matched = 0;
        for (const auto& [a, b] : keyRuns) {
            const qsizetype n = b - a;
            if (n <= matched || i + n > to)
                continue;
            bool same = true;
            for (qsizetype k = 0; k < n && same; ++k)
                same = t[i + k].text == t[a + k].text;
            if (same && !(i > 0 && t[i - 1].text == QLatin1String(".")) && !(i + n < t.size() && t[i + n].text == QLatin1String("."))
                && !(i + n < t.size() && n == 1 && t[i + n].text == QLatin1String("(")))
                matched = n;
        }
        if (matched > 0) {
            i += matched;
            continue;
        }
        const Token& k = t[i];
        if (!k.word) {
            const QChar c = k.text.at(0);
            // a quoted name, or a value bound from outside
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') || c == QLatin1Char('?')
                || c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$') || c == QLatin1Char('.'))
                return false;
            // the time of the statement is no value of the group
            if (c == QLatin1Char('\'') && k.text.contains(QLatin1String("now"), Qt::CaseInsensitive))
                return false;
            ++i;
            continue;
        }
        const bool call = i + 1 < to && t[i + 1].text == QLatin1String("(");
        // Numbers pass, as do listed functions when called, listed keywords when not called, and
        // the word after as, such as the type in cast(x as integer). Any other word is a column or
        // a call that the group does not decide.
        if (k.text.at(0).isDigit() || (call && functions.contains(k.text)) || (!call && words.contains(k.text))
            || (i > from && t[i - 1].word && t[i - 1].text == QLatin1String("as"))) {
            ++i;
            continue;
        }
        if (k.text == QLatin1String("as") && i > from) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

QSet<QString> ColumnNames(const ColumnsOf& columnsOf, const QString& table)
{
    // Lowers the names so that they match the lowered tokens.
    QSet<QString> names;
    for (const auto& [name, type] : columnsOf(table))
        names.insert(name.toLower());
    return names;
}

} // namespace

QString Plan::Partial(qint64 low, qint64 high) const
{
    // The range is written on rangeOwner, which is the first table's alias when it has one. For
    // example, Partial(100, 200) with where "a=1 or b=2" gives "... where (a=1 or b=2) and
    // m.rowid>=100 and m.rowid<200 group by ...". The brackets keep the or from swallowing the
    // range.
    const QString range = QStringLiteral("%1.rowid>=%2 and %1.rowid<%3").arg(rangeOwner).arg(low).arg(high);
    return head + QStringLiteral(" where ") + (where.isEmpty() ? range : QStringLiteral("(") + where + QStringLiteral(") and ") + range)
        + QLatin1Char(' ') + group;
}

QString Plan::Lines(qint64 low, qint64 high) const
{
    // Applies the same range and where part to the ungrouped select, with no group clause. It is
    // empty while linesHead is unset.
    if (linesHead.isEmpty())
        return QString();
    const QString range = QStringLiteral("%1.rowid>=%2 and %1.rowid<%3").arg(rangeOwner).arg(low).arg(high);
    return linesHead + QStringLiteral(" where ") + (where.isEmpty() ? range : QStringLiteral("(") + where + QStringLiteral(") and ") + range);
}

std::optional<Plan> Analyse(const QString& sql, const IntegerKeyOf& integerKeyOf, const ColumnsOf& columnsOfTable)
{
    // each table's columns asked once
    QHash<QString, QList<std::pair<QString, QString>>> columnsSeen;
    // Caches columnsOfTable per table for this one call. It stays an empty function when none is
    // given, and later steps test that to skip the checks that need column types.
    const ColumnsOf columnsOf = !columnsOfTable ? ColumnsOf() : ColumnsOf([&](const QString& table) {
        auto it = columnsSeen.constFind(table);
        if (it == columnsSeen.constEnd())
            it = columnsSeen.insert(table, columnsOfTable(table));
        return *it;
    });
    const std::optional<QList<Token>> scanned = Tokens(sql);
    if (!scanned || scanned->isEmpty())
        return std::nullopt;
    const QList<Token>& t = *scanned;
    if (t[0].text != QLatin1String("select"))
        return std::nullopt;
    // The clauses at the top level.
    qsizetype from = -1, where = -1, group = -1, order = -1;
    // Only depth-0 words count, so bracketed subqueries end no clause. Clauses are taken only in
    // the order from, where, group by, order by. having, limit, compound selects, with, values,
    // window and distinct give nullopt, as does an order by before group by or a where after it.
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
    // A from and a group by are required. from in second place would leave no result columns.
    if (from < 0 || group < 0 || from == 1)
        return std::nullopt;
    const qsizetype groupEnd = order > 0 ? order : t.size();

    Plan plan;
    // The first table of the from list and what qualifies its rowid.
    {
        const qsizetype i = from + 1;
        // The first from item must be a bare table name. A schema-qualified name, a subquery or a
        // quoted name gives nullopt.
        if (i >= t.size() || !t[i].word || (i + 1 < t.size() && t[i + 1].text == QLatin1String(".")))
            return std::nullopt;
        plan.table = t[i].text;
        plan.rangeOwner = plan.table;
        static const QSet<QString> after { QStringLiteral("left"), QStringLiteral("inner"), QStringLiteral("cross"),
                                           QStringLiteral("join"), QStringLiteral("natural"), QStringLiteral("where"),
                                           QStringLiteral("group"), QStringLiteral("indexed"), QStringLiteral("not") };
        // A following word that is not a join or clause keyword is the table's alias, with or
        // without as, and the rowid range is written against it. For example, "from maincheck m
        // left join ..." gives table maincheck and rangeOwner m.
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
    // Each group term must be non-empty and free of aggregates, windows and collations. keys holds
    // the terms in Normal form, for comparing them with columns and order terms.
    for (const auto& [a, b] : SplitAtCommas(t, group + 2, groupEnd, 0)) {
        if (a >= b || Unmergeable(t, a, b))
            return std::nullopt;
        keys.append(Normal(t, a, b));
    }

    // The result columns: aggregates of the group or values its key decides.
    struct Column {
        QString expr, alias;
        qsizetype start = 0, exprEnd = 0, end = 0; // tokens
        QString line; // the column in the ungrouped form
    };
    QList<Column> columns;
    for (const auto& [a, b] : SplitAtCommas(t, 1, from, 0)) {
        if (a >= b)
            return std::nullopt;
        qsizetype exprEnd = b;
        QString alias;
        // Only "expr as name" is taken as an alias, and the name must be the column's last token,
        // a word.
        if (b - a >= 3 && t[b - 2].depth == 0 && t[b - 2].text == QLatin1String("as") && t[b - 1].word) {
            exprEnd = b - 2;
            alias = t[b - 1].text;
        }
        const QString expr = Normal(t, a, exprEnd);
        Kind kind = Kind::Plain;
        // The call spans the whole column only when the first depth-0 ')' after its '(' is the
        // last token. "sum(a)+sum(b)" closes early, so it stays Plain, and Unmergeable then
        // rejects it.
        if (exprEnd - a >= 3 && t[a].word && t[a + 1].text == QLatin1String("(") && t[exprEnd - 1].text == QLatin1String(")")
            && t[exprEnd - 1].depth == 0) {
            // one call spanning the whole column: its closing bracket is the last token
            qsizetype close = a + 2;
            while (close < exprEnd && !(t[close].text == QLatin1String(")") && t[close].depth == 0))
                ++close;
            if (close == exprEnd - 1) {
                if (t[a].text == QLatin1String("sum"))
                    kind = Kind::Sum;
                else if (t[a].text == QLatin1String("total"))
                    kind = Kind::Total;
                else if (t[a].text == QLatin1String("count"))
                    kind = Kind::Count;
                // The argument may hold no aggregate, window or distinct of its own, so
                // count(distinct x) and sum(max(x)) are refused.
                if (kind != Kind::Plain && Unmergeable(t, a + 2, exprEnd - 1))
                    return std::nullopt;
            }
        }
        if (kind == Kind::Plain) {
            if (Unmergeable(t, a, exprEnd) || (exprEnd - a == 1 && t[a].text == QLatin1String("*")))
                return std::nullopt;
            // A plain column is kept only if it equals a group term, or is table.column with that
            // table's integer key grouped, or is built only from group terms and constants.
            // Anything else gives nullopt.
            bool decided = keys.contains(expr);
            // table.column, with the table's integer key among the group terms
            if (!decided && exprEnd - a == 3 && t[a].word && t[a + 1].text == QLatin1String(".") && t[a + 2].word) {
                const QString key = integerKeyOf ? integerKeyOf(t[a].text).toLower() : QString();
                decided = !key.isEmpty() && keys.contains(t[a].text + QStringLiteral(" . ") + key);
            }
            // a function of the group terms, or a constant
            if (!decided)
                decided = DecidedByGroupTerms(t, a, exprEnd, SplitAtCommas(t, group + 2, groupEnd, 0));
            if (!decided)
                return std::nullopt;
        }
        // For an aggregate, the ungrouped line is its argument under the name SQLite would give
        // the column. "sum(je) as s" gives "je as s", and "sum(je)" gives je as "sum(je)" with
        // inner double quotes doubled. count(*) and count() give 1, so every row counts.
        QString line = Text(sql, t, a, b);
        if (kind != Kind::Plain) {
            // The argument under the name SQLite gives the column: its
            // alias, else the text of the whole call.
            const QString argument = Text(sql, t, a + 2, exprEnd - 1);
            const QString name = alias.isEmpty() ? QLatin1Char('"') + Text(sql, t, a, exprEnd).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')
                                                 : Text(sql, t, b - 1, b);
            const bool everyRow = kind == Kind::Count && (argument.isEmpty() || argument == QLatin1String("*"));
            line = (everyRow ? QStringLiteral("1") : argument) + QStringLiteral(" as ") + name;
        }
        plan.kinds.append(kind);
        columns.append({ expr, alias, a, exprEnd, b, line });
    }
    // Two columns with the same alias are refused, since an order by that name could not tell them
    // apart.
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
            // A trailing asc or desc sets the direction, and "nulls" anywhere in a term is
            // refused.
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
            // A term resolves first as a 1-based column number, then as an alias, then as a
            // column's expression in Normal form. A number outside 1 to the column count falls
            // through to the later tests.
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
    // Holds the group terms again, both as token runs and as written text. One entry of keyTexts
    // may later be swapped for the joined column.
    QList<std::pair<qsizetype, qsizetype>> keyRuns = SplitAtCommas(t, group + 2, groupEnd, 0);
    QStringList keyTexts;
    for (const auto& [a, b] : keyRuns)
        keyTexts.append(Text(sql, t, a, b));
    const qsizetype fromEnd = where > 0 ? where : group;
    QList<std::pair<qsizetype, qsizetype>> dropped; // token runs of the from list the partials leave out
    QList<std::pair<qsizetype, qsizetype>> conjuncts;
    // The where part is split into conjuncts at depth-0 "and" only while it has no top-level or or
    // between, since between's own and would split it wrongly. Otherwise no join condition is
    // dropped.
    bool conjunctive = where > 0;
    if (where > 0) {
        qsizetype start = where + 1;
        for (qsizetype i = where + 1; i < group; ++i) {
            if (t[i].depth != 0 || !t[i].word)
                continue;
            if (t[i].text == QLatin1String("or") || t[i].text == QLatin1String("between"))
                conjunctive = false;
            else if (t[i].text == QLatin1String("and")) {
                conjuncts.append({ start, i });
                start = i + 1;
            }
        }
        conjuncts.append({ start, group });
    }
    qsizetype droppedConjunct = -1;

    // The columns one table's integer key decides, the table with the most.
    QHash<QString, QString> integerKeys;
    // Asks integerKeyOf once per name and lowers the answer. An empty answer means the table has
    // no integer key.
    auto keyOf = [&](const QString& table) {
        auto it = integerKeys.constFind(table);
        if (it == integerKeys.constEnd())
            it = integerKeys.insert(table, integerKeyOf ? integerKeyOf(table).toLower() : QString());
        return *it;
    };
    // decidedBy maps a table to its result columns of the form table.column whose integer key is a
    // group term. QMap orders the tables by name, and only a strictly longer list replaces the
    // choice, so on a tie the first name wins the fetch.
    QMap<QString, QList<int>> decidedBy;
    for (int c = 0; c < columns.size(); ++c) {
        const Column& col = columns[c];
        if (plan.kinds[c] != Kind::Plain || !Qualified(t, col.start, col.exprEnd))
            continue;
        const QString table = t[col.start].text;
        const QString key = keyOf(table);
        if (key.isEmpty() || !keys.contains(table + QStringLiteral(" . ") + key))
            continue;
        // A column without a declared type is typed by its first row, which
        // the table's own order would decide: it stays in the partials.
        if (columnsOf) {
            bool declared = false;
            for (const auto& [name, type] : columnsOf(table))
                if (name.toLower() == t[col.start + 2].text)
                    declared = !type.trimmed().isEmpty();
            if (!declared)
                continue;
        }
        decidedBy[table].append(c);
    }
    QString fetchTable;
    for (auto it = decidedBy.constBegin(); it != decidedBy.constEnd(); ++it)
        if (fetchTable.isEmpty() || it.value().size() > decidedBy.value(fetchTable).size())
            fetchTable = it.key();
    // It is named once in the from list, as itself.
    qsizetype named = -1;
    if (!fetchTable.isEmpty()) {
        // The fetch table must occur exactly once at depth 0, unqualified. A comma, from or join
        // must come before it, and a comma, a join keyword, on or the end of the list must come
        // after it. So an aliased item such as "goods g" gets no fetch.
        for (qsizetype i = from + 1; i < fromEnd; ++i)
            if (t[i].depth == 0 && t[i].word && t[i].text == fetchTable && !(t[i - 1].text == QLatin1String("."))) {
                if (named >= 0) {
                    named = -1;
                    break;
                }
                named = i;
            }
        static const QSet<QString> before { QStringLiteral(","), QStringLiteral("from"), QStringLiteral("join") };
        static const QSet<QString> after { QStringLiteral(","), QStringLiteral("left"), QStringLiteral("inner"), QStringLiteral("cross"),
                                           QStringLiteral("join"), QStringLiteral("natural"), QStringLiteral("on") };
        if (named >= 0 && (!before.contains(t[named - 1].text) || (named + 1 < fromEnd && !after.contains(t[named + 1].text))))
            named = -1;
    }
    if (named >= 0) {
        Fetch fetch;
        fetch.table = fetchTable;
        fetch.columns = decidedBy.value(fetchTable);
        const QString key = keyOf(fetchTable);
        // keyTerm is the position of table . key among the group terms, which the decidedBy test
        // already guaranteed is present. fetch.select reads that key and the decided columns, as
        // written and with their aliases, from the whole table.
        fetch.keyTerm = int(keys.indexOf(fetchTable + QStringLiteral(" . ") + key));
        fetch.keyColumn = keyTexts[fetch.keyTerm];
        QStringList texts { fetch.keyColumn };
        for (int c : fetch.columns)
            texts.append(Text(sql, t, columns[c].start, columns[c].end));
        fetch.select = QStringLiteral("select ") + texts.join(QLatin1Char(',')) + QStringLiteral(" from ") + fetchTable;

        // Its inner join leaves the partials when nothing else reads it: a
        // plain item of the list, joined by one condition "table.key =
        // other.column" on an integer column.
        if (columnsOf && conjunctive && named > from + 1 && t[named - 1].text == QLatin1String(",")
            && !(named + 1 < fromEnd && t[named + 1].text == QLatin1String("on"))) {
            qsizetype joinedAt = -1;
            QString joinedColumn;
            // A join condition is looked for among conjuncts of exactly seven tokens, "a . b = c .
            // d", in either order. joinedAt becomes -2 when more than one conjunct qualifies, so
            // the join is dropped only for a single match against an integer-typed column of
            // another table.
            for (qsizetype j = 0; j < conjuncts.size(); ++j) {
                const auto [a, b] = conjuncts[j];
                if (b - a != 7 || t[a + 3].text != QLatin1String("="))
                    continue;
                for (const auto& [mine, other] : { std::pair { a, a + 4 }, std::pair { a + 4, a } }) {
                    if (!Qualified(t, mine, mine + 3) || !Qualified(t, other, other + 3) || t[mine].text != fetchTable
                        || t[mine + 2].text != key || t[other].text == fetchTable)
                        continue;
                    bool integral = false;
                    for (const auto& [name, type] : columnsOf(t[other].text))
                        if (name.toLower() == t[other + 2].text)
                            integral = type.contains(QLatin1String("int"), Qt::CaseInsensitive);
                    if (!integral)
                        continue;
                    joinedColumn = Text(sql, t, other, other + 3);
                    joinedAt = joinedAt < 0 ? j : -2;
                }
            }
            const qsizetype readers = fetch.columns.size() + 2; // its columns, the group term, the join
            // Mentions must equal readers plus one for the name in the from list: with two fetched
            // columns that is 2 + 2 + 1 = 5, and no unqualified column of the table may appear.
            // The ", table" then leaves the from list and the condition leaves the where part. The
            // group term reads the condition's other side, which equals the key on every joined
            // row.
            if (joinedAt >= 0 && Mentions(t, 0, groupEnd, fetchTable) == readers + 1
                && !NamesColumnOf(t, 0, groupEnd, ColumnNames(columnsOf, fetchTable))) {
                dropped.append({ named - 1, named + 1 });
                droppedConjunct = joinedAt;
                keyTexts[fetch.keyTerm] = joinedColumn;
                fetch.dropMissing = true;
            }
        }
        plan.fetch = fetch;
    }

    // A left join on a table's integer key that nothing else reads.
    if (columnsOf) {
        static const QSet<QString> joinEnds { QStringLiteral(","), QStringLiteral("left"), QStringLiteral("inner"), QStringLiteral("cross"),
                                              QStringLiteral("join"), QStringLiteral("natural") };
        // Examines each depth-0 "left [outer] join T on ..." up to the next join boundary. The
        // condition must be T.key = operand, or operand = T.key, with T absent from the operand
        // and at least five tokens in all.
        for (qsizetype i = from + 1; i + 4 < fromEnd; ++i) {
            if (t[i].depth != 0 || t[i].text != QLatin1String("left"))
                continue;
            qsizetype j = i + 1;
            if (t[j].text == QLatin1String("outer"))
                ++j;
            if (j + 3 >= fromEnd || t[j].text != QLatin1String("join") || !t[j + 1].word || t[j + 2].text != QLatin1String("on"))
                continue;
            const QString table = t[j + 1].text;
            const qsizetype on = j + 3;
            qsizetype end = on;
            while (end < fromEnd && !(t[end].depth == 0 && joinEnds.contains(t[end].text)))
                ++end;
            const QString key = keyOf(table);
            if (key.isEmpty() || end - on < 5)
                continue;
            auto isKey = [&](qsizetype a) { return Qualified(t, a, a + 3) && t[a].text == table && t[a + 2].text == key; };
            bool single = false;
            if (isKey(on) && t[on + 3].text == QLatin1String("="))
                single = Operand(t, on + 4, end) && Mentions(t, on + 4, end, table) == 0;
            else if (isKey(end - 3) && t[end - 4].text == QLatin1String("="))
                single = Operand(t, on, end - 4) && Mentions(t, on, end - 4, table) == 0;
            // T may be mentioned only twice before order by: its name in the list and its key in
            // the condition. No bare column of T may appear. The whole join, from left to the
            // boundary, is then left out of both the partials and the lines.
            if (single && Mentions(t, 0, groupEnd, table) == 2 && !NamesColumnOf(t, 0, groupEnd, ColumnNames(columnsOf, table)))
                dropped.append({ i, end });
        }
    }

    // The partial selects: the result columns (null where the table gives
    // them), the group terms, the from list and the where part as narrowed.
    QStringList selectTexts;
    // Fetched columns are selected as null, because fetch.select supplies them. The group terms
    // follow the result columns as keyTexts, so each partial row ends with keyCount key values.
    for (int c = 0; c < columns.size(); ++c)
        selectTexts.append(plan.fetch && plan.fetch->columns.contains(c) ? QStringLiteral("null")
                                                                         : Text(sql, t, columns[c].start, columns[c].end));
    QStringList fromParts;
    // Rebuilds the from list, starting with the from keyword, as source spans between the dropped
    // runs, so everything kept keeps its original text.
    for (qsizetype i = from; i < fromEnd;) {
        bool skip = false;
        for (const auto& [a, b] : dropped)
            if (i == a) {
                i = b;
                skip = true;
            }
        if (skip)
            continue;
        qsizetype j = i + 1;
        while (j < fromEnd && std::none_of(dropped.begin(), dropped.end(), [j](const auto& d) { return d.first == j; }))
            ++j;
        fromParts.append(Text(sql, t, i, j));
        i = j;
    }
    plan.head = QStringLiteral("select ") + selectTexts.join(QLatin1Char(',')) + QLatin1Char(',') + keyTexts.join(QLatin1Char(','))
        + QLatin1Char(' ') + fromParts.join(QLatin1Char(' '));
    // Without the dropped conjunct, the rest are rejoined with " and ". When nothing was dropped,
    // the where text is copied whole.
    if (droppedConjunct >= 0) {
        QStringList kept;
        for (qsizetype j = 0; j < conjuncts.size(); ++j)
            if (j != droppedConjunct)
                kept.append(Text(sql, t, conjuncts[j].first, conjuncts[j].second));
        plan.where = kept.join(QStringLiteral(" and "));
    } else {
        plan.where = where > 0 ? Text(sql, t, where + 1, group) : QString();
    }
    plan.group = QStringLiteral("group by ") + keyTexts.join(QLatin1Char(','));

    // The ungrouped form over the same narrowed from list and where part.
    QStringList lines;
    for (int c = 0; c < columns.size(); ++c)
        lines.append(plan.fetch && plan.fetch->columns.contains(c) ? QStringLiteral("null") : columns[c].line);
    // lineKeys gives, for each group term, the position in the ungrouped row that holds it. A
    // plain result column equal to the term is reused; otherwise the term's text is appended. A
    // term swapped for the joined column is always appended, since the columns that match it as
    // written name the table left out.
    for (int k = 0; k < keys.size(); ++k) {
        const bool asWritten = !(plan.fetch && plan.fetch->dropMissing && plan.fetch->keyTerm == k);
        int held = -1;
        for (int c = 0; c < columns.size() && held < 0 && asWritten; ++c)
            if (plan.kinds[c] == Kind::Plain && columns[c].expr == keys[k] && !(plan.fetch && plan.fetch->columns.contains(c)))
                held = c;
        if (held < 0) {
            held = int(lines.size());
            lines.append(keyTexts[k]);
        }
        plan.lineKeys.append(held);
    }
    plan.linesHead = QStringLiteral("select ") + lines.join(QLatin1Char(',')) + QLatin1Char(' ') + fromParts.join(QLatin1Char(' '));
    return plan;
}

} // namespace GroupSplit
