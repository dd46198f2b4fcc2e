/*
 * Builds and reads the "checkid=" mark that leads a card text. Join puts the mark in front only
 * when it is nonzero, and TakeMark strips it from the split items and validates it through
 * ReadMark.
 */
#include "cardtext.h"

namespace {

const QString kMarkLead = QStringLiteral("checkid=");

} // namespace

namespace CardText {

QString Join(const QString& op, const QString& card, const QString& amount, const QString& note, qint64 mark)
{
    const QString text = op + QLatin1Char('|') + card + QLatin1Char('|') + amount + QLatin1Char('|') + note;
    return mark == 0 ? text : kMarkLead + QString::number(mark) + QLatin1Char('|') + text;
}

bool ReadMark(const QString& text, qint64* mark)
{
    *mark = 0;
    // An empty text means no mark and is accepted, leaving *mark at 0.
    if (text.isEmpty())
        return true;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Zero and positive values are refused: " -5 " gives -5, while "0" and "5" give false.
    if (!ok || value >= 0)
        return false;
    *mark = value;
    return true;
}

bool TakeMark(QStringList& items, qint64* mark)
{
    *mark = 0;
    if (items.isEmpty() || !items.first().startsWith(kMarkLead))
        return true;
    const QString value = items.takeFirst().mid(kMarkLead.size());
    // "checkid=" with nothing after it fails, and the item stays removed from the list even when
    // the value is refused.
    return !value.isEmpty() && ReadMark(value, mark);
}

} // namespace CardText
