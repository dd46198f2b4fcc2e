/*
 * Builds and reads the wire texts declared beside it. Each Join makes its values safe before
 * joining. Each Parse splits on the item separator and then at the first name separator. Value and
 * Has share FindItem, so lookups in both RecordText and ControlValueText ignore case, and when
 * names repeat they see the first item. DetailRowsText is RecordText applied row by row.
 */
#include "encodings.h"
#include "textfuncs.h"

namespace {

// The first item of a name, compared without regard to case; null when none.
const QPair<QString, QString>* FindItem(const QList<QPair<QString, QString>>& items, const QString& name)
{
    for (const auto& item : items)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    // The pointer refers into items, so it is valid only while that list lives unchanged.
    return nullptr;
}

} // namespace

namespace RecordText {

QString Safe(const QString& value)
{
    if (!value.contains(QLatin1Char('^')))
        return value;
    // A "^" is replaced only when it sits beside a joining character. In "a^|b" the "^" comes
    // before "|" and becomes "＾", giving "a＾|b", while the "^" in "x^y" stays. Text with no "^" at
    // all returns unchanged without a copy.
    auto joins = [](QChar c) { return c == QLatin1Char('|') || c == QLatin1Char('=') || c == QLatin1Char('&'); };
    QString out = value;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (out[i] == QLatin1Char('^') && ((i > 0 && joins(out[i - 1])) || (i + 1 < out.size() && joins(out[i + 1]))))
            out[i] = QChar(0xFF3E);
    return out;
}

QString Join(const Items& items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const auto& item : items)
        parts.append(item.first + NameSep + Safe(item.second));
    return parts.join(ItemSep);
}

Items Parse(const QString& text)
{
    Items items;
    for (const QString& part : SplitString(text, ItemSep)) {
        // Only the first "=^=" splits, so everything after it stays in the value. A part without
        // one becomes a field with an empty value rather than an error.
        const qsizetype at = part.indexOf(NameSep);
        if (at < 0)
            items.append({part, QString()});
        else
            items.append({part.left(at), part.mid(at + NameSep.size())});
    }
    return items;
}

QString Value(const Items& items, const QString& field, const QString& def)
{
    const auto* item = FindItem(items, field);
    return item ? item->second : def;
}

bool Has(const Items& items, const QString& field)
{
    return FindItem(items, field) != nullptr;
}

} // namespace RecordText

namespace DetailRowsText {

QString Join(const QList<RecordText::Items>& rows)
{
    QStringList parts;
    parts.reserve(rows.size());
    for (const auto& row : rows)
        parts.append(RecordText::Join(row));
    return parts.join(RowSep);
}

QList<RecordText::Items> Parse(const QString& text)
{
    QList<RecordText::Items> rows;
    for (const QString& part : SplitString(text, RowSep))
        rows.append(RecordText::Parse(part));
    return rows;
}

} // namespace DetailRowsText

namespace PipeText {

QString Safe(const QString& item)
{
    QString out = item;
    // Every "|" is replaced regardless of its neighbours, because a single "|" would already split
    // the item and shift the positions.
    out.replace(QLatin1Char('|'), QChar(0xFF5C));
    return out;
}

QString Join(const QStringList& items)
{
    QStringList safe;
    safe.reserve(items.size());
    for (const QString& item : items)
        safe.append(Safe(item));
    return safe.join(QLatin1Char('|'));
}

QStringList Parse(const QString& text)
{
    return SplitString(text, QStringLiteral("|"));
}

QString At(const QStringList& items, int index)
{
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

} // namespace PipeText

namespace ControlValueText {

QString Join(const Items& items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const auto& item : items)
        parts.append(item.first + QLatin1Char('=') + PipeText::Safe(item.second));
    return parts.join(QLatin1Char('|'));
}

Items Parse(const QString& text)
{
    Items items;
    for (const QString& part : SplitString(text, QStringLiteral("|"))) {
        // Splitting at the first "=" lets a value hold "=". Join has already turned any "|" in a
        // value into "｜", so splitting on "|" keeps the items whole.
        const qsizetype at = part.indexOf(QLatin1Char('='));
        if (at < 0)
            items.append({part, QString()});
        else
            items.append({part.left(at), part.mid(at + 1)});
    }
    return items;
}

QString Value(const Items& items, const QString& name, const QString& def)
{
    const auto* item = FindItem(items, name);
    return item ? item->second : def;
}

bool Has(const Items& items, const QString& name)
{
    return FindItem(items, name) != nullptr;
}

} // namespace ControlValueText
