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
    if (!reply.startsWith(kPosted + QLatin1Char('|')))
        return false;
    if (notes)
        *notes = reply.mid(kPosted.size() + 1);
    return true;
}

} // namespace PostingReplyText
