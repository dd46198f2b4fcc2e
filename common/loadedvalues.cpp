/*
 * Strips the check items out of a record text, so the writer gets the plain record plus the loaded
 * values and line ids kept separately.
 */
#include "loadedvalues.h"

#include "encodings.h"
#include "textfuncs.h"

#include <QStringList>

namespace LoadedValues {

Split Take(const QString& recordText)
{
    Split out;
    // If neither marker appears anywhere, the text comes back as is. Otherwise
    // "a=^=1|^|loaded:Name=^=x|^|loadedlines=^=3,4" yields the text "a=^=1", loaded name→x and
    // lineIds "3,4", and empty parts are dropped.
    if (!recordText.contains(Prefix) && !recordText.contains(LineIdsItem)) {
        out.text = recordText;
        return out;
    }
    QStringList kept;
    for (const QString& part : SplitString(recordText, RecordText::ItemSep)) {
        const qsizetype at = part.indexOf(RecordText::NameSep);
        const QString name = at < 0 ? part : part.left(at);
        const QString value = at < 0 ? QString() : part.mid(at + RecordText::NameSep.size());
        if (name.startsWith(Prefix)) {
            out.loaded.insert(name.mid(Prefix.size()).toLower(), value);
        } else if (name == LineIdsItem) {
            out.hasLineIds = true;
            out.lineIds = value;
        } else if (!part.isEmpty()) {
            kept.append(part);
        }
    }
    out.text = kept.join(RecordText::ItemSep);
    return out;
}

} // namespace LoadedValues
