/*
 * Compares each field of a record buffer with the text it was loaded with. It collects the
 * lower-cased names of fields still holding their loaded text, and one separator-led item per
 * changed field carrying the loaded value. Fields left out, or not loaded, appear in neither.
 * Float and integer fields also count as unchanged when both texts read as the same number: "1.50"
 * against "1.5", or "" against "0", since an empty text keeps 0.
 */
#include "changedfields.h"

#include "encodings.h"
#include "entry/doclines.h"
#include "loadedvalues.h"

namespace BaseInfo {

ChangedFields FieldsChangedSinceLoad(const DocSave::RecordBuffer& buffer, const QHash<QString, QString>& loaded,
                                     const QSet<QString>& leftOut)
{
    ChangedFields out;
    for (const QString& name : buffer.Names()) {
        const QString key = name.toLower();
        if (leftOut.contains(key) || !loaded.contains(key))
            continue;
        const QString now = buffer.Text(name);
        const QString was = loaded.value(key);
        bool same = now == was;
        if (!same && (buffer.IsFloat(name) || buffer.IsInteger(name))) {
            double x = 0, y = 0;
            const QString a = now.trimmed(), b = was.trimmed();
            const bool nx = a.isEmpty() || DocLines::ReadNumber(a, &x);
            const bool ny = b.isEmpty() || DocLines::ReadNumber(b, &y);
            // A text that does not read as a number makes the field count as changed.
            same = nx && ny && x == y;
        }
        if (same)
            out.unchanged.insert(key);
        else
            out.loadedItems += RecordText::ItemSep + RecordText::Join({ { LoadedValues::ItemName(name), was } });
    }
    return out;
}

} // namespace BaseInfo
