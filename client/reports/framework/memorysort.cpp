#include "memorysort.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    if (text.isEmpty())
        return QList<Term>();
    static const QRegularExpression head(QStringLiteral("^order\\s+by\\s"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch opened = head.match(text);
    if (!opened.hasMatch())
        return std::nullopt;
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
    const qint64 n = qint64(d);
    if (double(n) != d || n == std::numeric_limits<qint64>::min() || n == std::numeric_limits<qint64>::max())
        return false;
    *i = n;
    return true;
}

// The value as its staged column gives it back; false when the column
// would change it in a way not followed here.
bool Staged(QVariant& v, Wire::ColumnType type)
{
    if (v.isNull()) {
        v = QVariant();
        return true;
    }
    const int id = v.typeId();
    const bool integer = id == QMetaType::LongLong || id == QMetaType::Int;
    qint64 n = 0;
    switch (type) {
    case Wire::ColumnType::Float:
        if (integer) {
            v = QVariant(double(v.toLongLong()));
            return true;
        }
        if (id != QMetaType::Double)
            return false;
        if (std::isnan(v.toDouble()))
            v = QVariant();
        else if (Integral(v.toDouble(), &n))
            v = QVariant(double(n));
        return true;
    case Wire::ColumnType::Integer:
        if (integer) {
            v = QVariant(qlonglong(v.toLongLong()));
            return true;
        }
        if (id != QMetaType::Double)
            return false;
        if (std::isnan(v.toDouble()))
            v = QVariant();
        else if (Integral(v.toDouble(), &n))
            v = QVariant(qlonglong(n));
        return true;
    default:
        if (id == QMetaType::QString)
            return v.toString().isValidUtf16();
        return id == QMetaType::QByteArray;
    }
}

// A value in SQLite's order of its classes.
struct Key {
    int klass = 0; // null, number, text, blob
    bool integer = false;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;
};

Key KeyOf(const QVariant& v)
{
    Key k;
    if (v.isNull())
        return k;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        k.klass = 1;
        k.integer = true;
        k.i = v.toLongLong();
        break;
    case QMetaType::Double:
        k.klass = 1;
        k.d = v.toDouble();
        break;
    case QMetaType::QByteArray:
        k.klass = 3;
        k.bytes = v.toByteArray();
        break;
    default:
        k.klass = 2;
        k.bytes = v.toString().toUtf8();
    }
    return k;
}

int Compare(const Key& a, const Key& b)
{
    if (a.klass != b.klass)
        return a.klass < b.klass ? -1 : 1;
    if (a.klass == 0)
        return 0;
    if (a.klass == 1) {
        if (a.integer && b.integer)
            return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        const long double x = a.integer ? (long double)a.i : (long double)a.d;
        const long double y = b.integer ? (long double)b.i : (long double)b.d;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const qsizetype n = std::min(a.bytes.size(), b.bytes.size());
    const int c = n ? std::memcmp(a.bytes.constData(), b.bytes.constData(), size_t(n)) : 0;
    if (c)
        return c < 0 ? -1 : 1;
    return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
}

} // namespace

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
    for (const QVariantList& row : rows.rows) {
        QVariantList staged;
        staged.reserve(count);
        for (int c = 0; c < count; ++c) {
            QVariant v = row.value(c);
            if (!Staged(v, rows.columns[c].type))
                return std::nullopt;
            staged.append(std::move(v));
        }
        out.rows.append(std::move(staged));
    }
    if (terms->isEmpty())
        return out;
    QList<QList<Key>> keys(out.rows.size());
    for (qsizetype r = 0; r < out.rows.size(); ++r)
        for (const Term& t : *terms)
            keys[r].append(KeyOf(out.rows[r][t.column]));
    QList<qsizetype> index(out.rows.size());
    for (qsizetype r = 0; r < index.size(); ++r)
        index[r] = r;
    std::stable_sort(index.begin(), index.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < terms->size(); ++k)
            if (const int c = Compare(keys[a][k], keys[b][k]))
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
