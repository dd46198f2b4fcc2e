/*
 * Gives gtest PrintTo overloads for Qt strings, byte arrays, string lists and variants, so a
 * failed assertion shows their text.
 */
#pragma once
// Readable failure messages for Qt values in every test.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    // The separator is skipped before the first item, so {a, b} prints as ["a", "b"].
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l.at(i).toStdString() << '"';
    *os << ']';
}
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    // A null variant prints NULL; any other prints its type and text, so 5 as an int gives int(5).
    if (v.isNull())
        *os << "NULL";
    else
        *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}
