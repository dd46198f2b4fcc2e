/*
 * Builds quoted LIKE patterns from typed text, escaping its wildcards and adding the escape clause
 * only when the text holds one.
 */
#include "sqllike.h"
#include "sqltext.h"

namespace {
bool LikeSpecial(QChar c)
{
    return c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char('\\');
}
} // namespace

QString SqlLike(const QString& head, const QString& typed, const QString& tail)
{
    bool special = false;
    for (const QChar c : typed)
        special = special || LikeSpecial(c);
    if (!special)
        return SqlQuote(head + typed + tail);
    QString escaped;
    escaped.reserve(typed.size() * 2);
    // head and tail are not escaped, so their % stays a wildcard. For example, SqlContains("50%")
    // gives '%50\%%' escape '\'.
    for (const QChar c : typed) {
        if (LikeSpecial(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return SqlQuote(head + escaped + tail) + QStringLiteral(" escape '\\'");
}

QString SqlContains(const QString& typed)
{
    return SqlLike(QStringLiteral("%"), typed, QStringLiteral("%"));
}
