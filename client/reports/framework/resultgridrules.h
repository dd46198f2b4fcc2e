#pragma once
// What the files of the result grid's fill share: the literals of the rules
// converted once, the look-up of a caption among several, the day count and
// a field read as a number.
#include "reportnumbers.h"
#include "stringblock.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <stdexcept>

namespace ResultGrid::Rules {

// The literals of the rules, converted once: the fill runs them for every
// cell of results of a hundred thousand rows. A literal written in place
// keeps its text beside it; one passed along is looked up.
inline const QString& Literal(const char* utf8)
{
    static thread_local QHash<const void*, QString> texts;
    auto it = texts.constFind(utf8);
    if (it == texts.constEnd())
        it = texts.insert(utf8, QString::fromUtf8(utf8));
    return *it;
}
#define S(literal) ([]() -> const QString& { static const QString text = QString::fromUtf8(literal); return text; }())

inline bool In(const QString& v, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (v == Literal(n))
            return true;
    return false;
}

// Whole days between two "yyyy-MM-dd" texts; throws when one is no date.
inline qint64 DaysBetween(const QString& from, const QString& to)
{
    const QDate a = QDate::fromString(from.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate b = QDate::fromString(to.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!a.isValid() || !b.isValid())
        throw std::runtime_error(QStringLiteral("'%1' is not a valid date").arg(a.isValid() ? to : from).toStdString());
    return a.daysTo(b);
}

// The number of field i (0 when empty, no number or no such field).
inline long double NumberAt(const QVariantList& rec, int i)
{
    if (i < 0 || i >= rec.size())
        return 0;
    const QVariant& v = rec[i];
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// Money's text of value, kept in texts.
inline QString MoneyText(long double value, StringBlock& texts)
{
    char digits[64];
    const int size = ReportNumbers::MoneyDigits(value, digits);
    if (size == 1 && digits[0] == '0')
        return QStringLiteral("0");
    return size > 0 ? texts.fromLatin1(digits, size) : ReportNumbers::Money(value);
}

} // namespace ResultGrid::Rules
