/*
 * Turns values into SQL literal text: quoted strings and quoted identifiers, numbers written
 * through NumberText, and a check on account-set database names.
 */
#include "sqltext.h"
#include "numtext.h"

QString SqlQuote(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : value) {
        out += c;
        if (c == QLatin1Char('\''))
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString SqlIdent(const QString& name)
{
    // Built in one piece: statements quote their every column this way.
    QString out;
    out.reserve(name.size() + 2);
    out += QLatin1Char('"');
    // A name with no quote in it is appended whole rather than copied one character at a time.
    if (!name.contains(QLatin1Char('"'))) {
        out += name;
    } else {
        for (const QChar c : name) {
            out += c;
            if (c == QLatin1Char('"'))
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString SqlNumber(double value)
{
    return NumberText(value);
}

bool IsSafeDbName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        const ushort u = c.unicode();
        // Only ASCII letters, digits and "_" pass, so "帐套1" and "a-b" are both refused.
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}
