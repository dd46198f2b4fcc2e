/*
 * Builds and reads the posting replies: "true" alone or followed by a bar and newline-joined
 * notes, and the saved-and-posted form that puts a positive id and a bar before it.
 */
#include "postingreply.h"

namespace {

const QString kPosted = QStringLiteral("true");

} // namespace

namespace PostingReplyText {

QString Posted(const QStringList& notes)
{
    return notes.isEmpty() ? kPosted : kPosted + QLatin1Char('|') + notes.join(QLatin1Char('\n'));
}

bool IsPosted(const QString& reply, QString* notes)
{
    if (notes)
        notes->clear();
    if (reply == kPosted)
        return true;
    // "trueish" or "true," is not posted: only the exact text, or that text followed by a bar,
    // counts.
    if (!reply.startsWith(kPosted + QLatin1Char('|')))
        return false;
    if (notes)
        *notes = reply.mid(kPosted.size() + 1);
    return true;
}

} // namespace PostingReplyText

namespace SavedAndPostedText {

QString Reply(qint64 id, const QString& posted)
{
    return QString::number(id) + QLatin1Char('|') + posted;
}

bool Read(const QString& reply, qint64* id, QString* posted)
{
    const qsizetype bar = reply.indexOf(QLatin1Char('|'));
    // bar <= 0 turns away a reply without a bar and one that starts with it; "42|true|note" gives
    // id 42 and posted "true|note".
    if (bar <= 0)
        return false;
    bool ok = false;
    const qint64 value = QStringView(reply).left(bar).toLongLong(&ok);
    const QString rest = reply.mid(bar + 1);
    if (!ok || value <= 0 || !PostingReplyText::IsPosted(rest))
        return false;
    if (id)
        *id = value;
    if (posted)
        *posted = rest;
    return true;
}

} // namespace SavedAndPostedText
