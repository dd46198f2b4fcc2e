#include "classfold.h"

#include "sqllike.h"
#include "sqltext.h"
#include "standardquery.h"
#include "valuekinds.h"

#include <QHash>
#include <QSet>

namespace ClassFold {

namespace {

// A piece of the statement outside quotes: a word (lower case), a quoted
// text or one character, with the bracket depth it stands at.
struct Piece {
    QString text;
    int depth = 0;
    bool word = false;
};

// The pieces of sql; nothing for a comment, an unclosed quote or an
// unbalanced bracket.
std::optional<QList<Piece>> Pieces(const QString& sql)
{
    QList<Piece> out;
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n && !(sql[j] == close && !(close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close)))
                j += sql[j] == close ? 2 : 1;
            if (j >= n)
                return std::nullopt;
            out.append({ sql.mid(i, j + 1 - i), depth, false });
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127) {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j].unicode() > 127))
                ++j;
            out.append({ sql.mid(i, j - i).toLower(), depth, true });
            i = j;
        } else {
            if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < n && sql[i + 1] == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*')))
                return std::nullopt;
            if (c == QLatin1Char(')') && --depth < 0)
                return std::nullopt;
            out.append({ QString(c), depth, false });
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    if (depth != 0)
        return std::nullopt;
    return out;
}

bool IsNumber(const QString& word) { return !word.isEmpty() && word[0].isDigit(); }

// Whether the select item [from, to) reads its records only through
// aggregates: every word outside an aggregate's brackets a number, and the
// item's own name after "as".
bool AggregatesOnly(const QList<Piece>& p, qsizetype from, qsizetype to)
{
    static const QSet<QString> aggregates { QStringLiteral("sum"), QStringLiteral("total"), QStringLiteral("count"), QStringLiteral("avg"),
                                            QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("group_concat") };
    if (to - from >= 2 && p[to - 2].word && p[to - 2].text == QLatin1String("as") && p[to - 2].depth == p[from].depth)
        to -= 2;
    bool any = false;
    for (qsizetype i = from; i < to; ++i) {
        if (!p[i].word) {
            if (p[i].text.startsWith(QLatin1Char('"')) || p[i].text.startsWith(QLatin1Char('`')) || p[i].text.startsWith(QLatin1Char('[')))
                return false; // a quoted name
            continue;
        }
        if (IsNumber(p[i].text))
            continue;
        if (!aggregates.contains(p[i].text) || i + 1 >= to || p[i + 1].text != QLatin1String("("))
            return false;
        // The call's own brackets; min and max of several values are not
        // aggregates.
        const int inner = p[i + 1].depth + 1;
        qsizetype j = i + 2;
        bool several = false;
        while (j < to && !(p[j].text == QLatin1String(")") && p[j].depth == inner - 1)) {
            if (p[j].depth == inner && p[j].text == QLatin1String(","))
                several = true;
            ++j;
        }
        if (j >= to || (several && (p[i].text == QLatin1String("min") || p[i].text == QLatin1String("max"))))
            return false;
        any = true;
        i = j;
    }
    return any;
}

// Whether a category's path matches other classes than its own under
// SQL's like (its wildcards) or splits a name (a "/" inside a name).
bool PlainName(const QString& name) { return !name.isEmpty() && !name.contains(QLatin1Char('%')) && !name.contains(QLatin1Char('_')); }

// The key as like compares it: ASCII letters in one case.
QString Folded(const QString& key)
{
    QString out = key;
    for (QChar& c : out)
        if (c.unicode() < 128)
            c = c.toLower();
    return out;
}

} // namespace

QString KeyExpression(const QString& classColumn, const QString& nodePath)
{
    // The names before the category's own, with their "/", in characters
    // as SQL counts them.
    const QString skip = QString::number(nodePath.toUcs4().size() + 1);
    return QStringLiteral("substr(%1,1,%2+instr(substr(%1,%2+1)||'/','/')-1)").arg(classColumn, skip);
}

std::optional<QString> GroupedStatement(const QString& lastWhere, const QString& classColumn, const QString& nodePath,
                                        const QList<ClassWalk::Category>& categories, const QString& extraGroup, const QString& having)
{
    if (classColumn.isEmpty() || categories.isEmpty() || (!nodePath.isEmpty() && !PlainName(nodePath)))
        return std::nullopt;
    for (const ClassWalk::Category& c : categories) {
        if (!c.outside.isEmpty() && c.path.isEmpty())
            continue; // what lies under no root: placed by what is left
        const QString name = c.exact ? c.path : c.path.mid(nodePath.size() + 1);
        if (!PlainName(c.path) || (!c.exact && (name.isEmpty() || name.contains(QLatin1Char('/')))))
            return std::nullopt;
    }
    const std::optional<QList<Piece>> scanned = Pieces(lastWhere);
    if (!scanned || scanned->size() < 4)
        return std::nullopt;
    const QList<Piece>& p = *scanned;
    if (!p[0].word || p[0].text != QLatin1String("select"))
        return std::nullopt;
    qsizetype from = -1, where = -1;
    static const QSet<QString> refused { QStringLiteral("group"), QStringLiteral("having"), QStringLiteral("order"), QStringLiteral("limit"),
                                         QStringLiteral("union"), QStringLiteral("except"), QStringLiteral("intersect"), QStringLiteral("window"),
                                         QStringLiteral("distinct"), QStringLiteral("all"), QStringLiteral("with"), QStringLiteral("values") };
    for (qsizetype i = 1; i < p.size(); ++i) {
        if (!p[i].word || p[i].depth != 0)
            continue;
        if (refused.contains(p[i].text))
            return std::nullopt;
        if (p[i].text == QLatin1String("from") && from < 0)
            from = i;
        else if (p[i].text == QLatin1String("where") && from > 0 && where < 0)
            where = i;
        else if (p[i].text == QLatin1String("or") && where > 0)
            return std::nullopt; // the class condition would bind to its last term only
    }
    // The statements per category join their condition as the text reads.
    if (from < 0 || (where < 0) != (StandardQuery::Joiner(lastWhere) == QStringLiteral(" where ")))
        return std::nullopt;
    qsizetype start = 1;
    for (qsizetype i = 1; i <= from; ++i)
        if (i == from || (p[i].depth == 0 && p[i].text == QLatin1String(","))) {
            if (i == start || !AggregatesOnly(p, start, i))
                return std::nullopt;
            start = i + 1;
        }

    const QString key = KeyExpression(classColumn, nodePath);
    QString st = QStringLiteral("select ") + key + QStringLiteral(" as classkey,") + lastWhere.mid(lastWhere.indexOf(QLatin1String("select"), 0, Qt::CaseInsensitive) + 6);
    if (!nodePath.isEmpty())
        st += StandardQuery::Joiner(lastWhere) + QLatin1Char('(') + classColumn + QLatin1Char('=') + SqlQuote(nodePath) + QStringLiteral(" or ")
            + classColumn + QStringLiteral(" like ") + SqlLike(QString(), nodePath, QStringLiteral("/%")) + QLatin1Char(')');
    st += QStringLiteral(" group by ") + key;
    if (!extraGroup.isEmpty())
        st += QLatin1Char(',') + extraGroup;
    if (!having.isEmpty())
        st += QStringLiteral(" having ") + having;
    return st;
}

QString EmptyStatement(const QString& lastWhere, const QString& tail)
{
    return lastWhere + StandardQuery::Joiner(lastWhere) + QStringLiteral("1=0") + tail;
}

QList<Placement> Place(const Wire::RowSet& grouped, const QList<ClassWalk::Category>& categories)
{
    QHash<QString, QList<int>> byFolded;
    for (int r = 0; r < grouped.rows.size(); ++r) {
        const QVariant& k = grouped.rows[r].value(0);
        if (k.isValid() && !k.isNull())
            byFolded[Folded(k.toString())].append(r);
    }
    // The keys no category's path names: what lies outside the tree.
    QSet<QString> named;
    for (const ClassWalk::Category& c : categories)
        if (!c.path.isEmpty())
            named.insert(Folded(c.path));
    bool unnamed = false;
    for (int r = 0; r < grouped.rows.size(); ++r) {
        const QVariant& k = grouped.rows[r].value(0);
        if (!k.isValid() || k.isNull() || !named.contains(Folded(k.toString())))
            unnamed = true;
    }
    QList<Placement> out;
    for (const ClassWalk::Category& c : categories) {
        Placement place;
        if (!c.outside.isEmpty() && (c.path.isEmpty() || unnamed)) {
            // The records of several keys together: the category's own
            // statement adds them up.
            place.kind = unnamed ? Placement::Own : Placement::Empty;
            out.append(place);
            continue;
        }
        QSet<QString> keys;
        for (int r : byFolded.value(Folded(c.path))) {
            const QString k = grouped.rows[r].value(0).toString();
            // The node's own records: its class exactly.
            if (c.exact && k != c.path)
                continue;
            keys.insert(k);
            place.rows.append(r);
        }
        if (keys.isEmpty())
            place.kind = Placement::Empty;
        // Another spelling of the name in other letter case is the same
        // category under like but not under "=".
        else if (keys.size() > 1 || !keys.contains(c.path))
            place.kind = Placement::Own;
        else
            place.kind = Placement::Rows;
        out.append(place);
    }
    return out;
}

Wire::RowSet CategoryRows(const Wire::RowSet& grouped, const Placement& placement)
{
    Wire::RowSet out;
    QList<ValueKinds> kinds(qMax(0, int(grouped.columns.size()) - 1));
    for (int r : placement.rows) {
        QVariantList row = grouped.rows[r].mid(1);
        for (int c = 0; c < kinds.size() && c < row.size(); ++c)
            kinds[c].see(row[c]);
        out.rows.append(std::move(row));
    }
    for (int c = 0; c < kinds.size(); ++c)
        out.columns.append({ grouped.columns[c + 1].name, kinds[c].type() });
    return out;
}

bool NothingIn(const Wire::RowSet& rows)
{
    for (const QVariantList& row : rows.rows)
        for (const QVariant& v : row) {
            if (!v.isValid() || v.isNull())
                continue;
            bool number = false;
            const double d = v.toString().toDouble(&number);
            if (!number || d != 0)
                return false;
        }
    return true;
}

} // namespace ClassFold
