#include "textfuncs.h"

void SplitString(const QString& text, const QString& sep, QStringList& list)
{
    list.clear();
    if (text.isEmpty())
        return;
    if (sep.isEmpty()) {
        list.append(text);
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(sep, from, Qt::CaseSensitive);
        if (at < 0) {
            list.append(text.mid(from));
            return;
        }
        list.append(text.mid(from, at - from));
        from = at + sep.size();
    }
}

QStringList SplitString(const QString& text, const QString& sep)
{
    QStringList list;
    SplitString(text, sep, list);
    return list;
}
