/*
 * Sorts a ranking's rows in memory the way staging them in an SQLite table and selecting them back
 * would. Sorted checks that there is one name per column and that Terms can read the order clause,
 * then converts every cell with AsStaged and stable-sorts row indices on SqliteOrder keys built
 * once per row. Any failure answers nothing, and the caller stages the rows instead.
 */
#include "memorysort.h"

#include "sqliteorder.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace MemorySort {

namespace {

struct Term {
    int column = 0;
    bool descending = false;
};

// SQLite matches names without regard to the case of ASCII letters alone.
bool SameName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

// The terms of "order by a desc, b"; nothing for any other clause.
std::optional<QList<Term>> Terms(const QString& order, const QStringList& names)
{
    const QString text = order.trimmed();
    // A blank clause gives no terms, and Sorted then keeps the converted rows in their input
    // order.
    if (text.isEmpty())
        return QList<Term>();
    static const QRegularExpression head(QStringLiteral("^order\\s+by\\s"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch opened = head.match(text);
    if (!opened.hasMatch())
        return std::nullopt;
    // Each comma piece must be a single name (double-quoted, bracketed, backquoted or bare) with
    // an optional asc or desc. An expression, a collate or a nulls clause fails the match and
    // refuses the whole clause.
    static const QRegularExpression termPattern(
        QStringLiteral("^\\s*(?:\"([^\"]+)\"|\\[([^\\]]+)\\]|`([^`]+)`|([A-Za-z_][A-Za-z0-9_]*))(?:\\s+(asc|desc))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Term> terms;
    for (const QString& piece : text.mid(opened.capturedLength()).split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = termPattern.match(piece);
        if (!m.hasMatch())
            return std::nullopt;
        QString name;
        for (int g = 1; g <= 4 && name.isEmpty(); ++g)
            name = m.captured(g);
        Term term;
        term.column = -1;
        // The first column with that name wins. A name that no column has refuses the clause.
        for (int c = 0; c < names.size() && term.column < 0; ++c)
            if (SameName(names[c], name))
                term.column = c;
        if (term.column < 0)
            return std::nullopt;
        term.descending = m.captured(5).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        terms.append(term);
    }
    return terms;
}

bool Integral(double d, qint64* i)
{
    // as SQLite keeps a real as an integer: exact, and neither end of the range
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
        return false;
    // The range test comes first because casting an out-of-range double to qint64 is undefined
    // behaviour. With it, 3.0 gives 3, while 3.5 and 1e19 give false.
    const qint64 n = qint64(d);
    if (double(n) != d || n == std::numeric_limits<qint64>::min() || n == std::numeric_limits<qint64>::max())
        return false;
    *i = n;
    return true;
}

} // namespace

bool AsStaged(QVariant& v, Wire::ColumnType type)
{
    if (v.isNull()) {
        v = QVariant();
        return true;
    }
    const int id = v.typeId();
    // Only Int and LongLong count as integers. Any other non-Double type in a numeric column, a
    // string for one, answers false.
    const bool integer = id == QMetaType::LongLong || id == QMetaType::Int;
    qint64 n = 0;
    const bool real = type == Wire::ColumnType::Float;
    // Puts an integer into the column's kind: 5 becomes 5.0 in a Float column and stays 5 in an
    // Integer column.
    auto number = [real](qint64 i) { return real ? QVariant(double(i)) : QVariant(qlonglong(i)); };
    switch (type) {
    case Wire::ColumnType::Float:
    case Wire::ColumnType::Integer:
        if (integer) {
            v = number(v.toLongLong());
            return true;
        }
        if (id != QMetaType::Double)
            return false;
        // NaN reads back as NULL. 2.0 becomes 2 in an Integer column and stays 2.0 in a Float
        // column, and 2.5 stays a double in both.
        if (std::isnan(v.toDouble()))
            v = QVariant();
        else if (Integral(v.toDouble(), &n))
            v = number(n);
        return true;
    default:
        // Text passes only when it is valid UTF-16; blobs pass, and every other type refuses.
        if (id == QMetaType::QString)
            return v.toString().isValidUtf16();
        return id == QMetaType::QByteArray;
    }
}

std::optional<Wire::RowSet> Sorted(const Wire::RowSet& rows, const QStringList& names, const QString& order)
{
    if (names.size() != rows.columns.size())
        return std::nullopt;
    const std::optional<QList<Term>> terms = Terms(order, names);
    if (!terms)
        return std::nullopt;
    const int count = int(rows.columns.size());
    Wire::RowSet out;
    out.columns = rows.columns;
    out.rows.reserve(rows.rows.size());
    // Every row is converted even when no term sorts it. A row shorter than the columns reads
    // nulls from value(c).
    for (const QVariantList& row : rows.rows) {
        QVariantList staged;
        staged.reserve(count);
        for (int c = 0; c < count; ++c) {
            QVariant v = row.value(c);
            if (!AsStaged(v, rows.columns[c].type))
                return std::nullopt;
            staged.append(std::move(v));
        }
        out.rows.append(std::move(staged));
    }
    if (terms->isEmpty())
        return out;
    QList<QList<SqliteOrder::Value>> keys(out.rows.size());
    for (qsizetype r = 0; r < out.rows.size(); ++r)
        for (const Term& t : *terms)
            keys[r].append(SqliteOrder::Of(out.rows[r][t.column]));
    QList<qsizetype> index(out.rows.size());
    for (qsizetype r = 0; r < index.size(); ++r)
        index[r] = r;
    // Sorting indices with stable_sort keeps rows of equal keys in input order, as SQLite's sorter
    // does. A descending term flips only the sign test, so ties stay in input order there too.
    std::stable_sort(index.begin(), index.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < terms->size(); ++k)
            if (const int c = SqliteOrder::Compare(keys[a][k], keys[b][k]))
                return terms->at(k).descending ? c > 0 : c < 0;
        return false;
    });
    QList<QVariantList> sorted;
    sorted.reserve(index.size());
    for (qsizetype r : index)
        sorted.append(std::move(out.rows[r]));
    out.rows = std::move(sorted);
    return out;
}

} // namespace MemorySort
