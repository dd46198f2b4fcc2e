#include "storage/columnindex.h"

namespace {

// The name's characters in a hash, letters A–Z taken as a–z. Other
// characters are hashed as they are; a name holding any of them outside
// ASCII is lowered before it is looked up.
inline quint32 FoldedHash(QStringView name)
{
    quint32 h = 2166136261u;
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        h = (h ^ u) * 16777619u;
    }
    return h;
}

inline bool IsAscii(QStringView name)
{
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// True when name, its ASCII capitals taken as small letters, is lower.
inline bool FoldedEquals(QStringView name, const QString& lower)
{
    if (name.size() != lower.size())
        return false;
    const QChar* a = name.data();
    const QChar* b = lower.constData();
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t u = a[i].unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        if (u != b[i].unicode())
            return false;
    }
    return true;
}

} // namespace

void ColumnIndex::Add(const QString& name)
{
    const int position = m_count++;
    const QString lower = name.toLower();
    if (FindLower(lower, false) >= 0)
        return;
    if ((m_lower.size() + 1) * 2 > m_slots.size())
        Grow();
    m_lower.append(lower);
    m_columns.append(position);
    const int mask = int(m_slots.size()) - 1;
    int slot = int(FoldedHash(lower)) & mask;
    while (m_slots[slot] >= 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = int(m_lower.size()) - 1;
}

void ColumnIndex::Grow()
{
    const int size = m_slots.isEmpty() ? 16 : int(m_slots.size()) * 2;
    m_slots.fill(-1, size);
    const int mask = size - 1;
    for (int i = 0; i < m_lower.size(); ++i) {
        int slot = int(FoldedHash(m_lower[i])) & mask;
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = i;
    }
}

int ColumnIndex::FindLower(QStringView name, bool fold) const
{
    if (m_slots.isEmpty())
        return -1;
    const int mask = int(m_slots.size()) - 1;
    for (int slot = int(FoldedHash(name)) & mask; m_slots[slot] >= 0; slot = (slot + 1) & mask) {
        const int i = m_slots[slot];
        if (fold ? FoldedEquals(name, m_lower[i]) : name == m_lower[i])
            return m_columns[i];
    }
    return -1;
}

int ColumnIndex::Find(QStringView name) const
{
    // An ASCII name's lower case is its letters A–Z taken as a–z, which the
    // hash and the comparison do as they go; any other is lowered whole.
    if (IsAscii(name))
        return FindLower(name, true);
    return FindLower(name.toString().toLower(), false);
}
