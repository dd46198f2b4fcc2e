/*
 * Compares what a window loaded with what is stored now. StillAsLoaded judges one column,
 * RecordChangedRefusal stops at the first changed column, and DraftLinesChanged compares a draft's
 * line ids as sorted lists.
 */
#include "writers/loadedcheck.h"

#include "records/Urecord.h"
#include "encodings.h"
#include "loadedvalues.h"
#include "sqltext.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

bool SameNumber(double a, double b)
{
    // The tolerance is relative with a floor of 1. Near 1e6 it is 0.001, so 1000000 and
    // 1000000.0005 match. Near zero it is 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max({ 1.0, std::fabs(a), std::fabs(b) });
}

bool AsNumber(const QString& text, double* value)
{
    const QString t = text.trimmed();
    // Blank text counts as 0, so an empty loaded value matches a stored 0 or null.
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok;
}

} // namespace

bool StillAsLoaded(const RecordRow& row, const QString& column, const QString& loaded)
{
    if (!row.HasColumn(column))
        return true;
    const QVariant stored = row.Value(column);
    const ColumnKind kind = row.Kind(column);
    const bool numeric = kind == ColumnKind::Integer || kind == ColumnKind::Float || stored.typeId() == QMetaType::Double
        || stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int;
    if (numeric) {
        double was = 0;
        double now = 0;
        const QString storedText = stored.isNull() ? QString() : stored.toString();
        if (AsNumber(loaded, &was) && AsNumber(storedText, &now))
            return SameNumber(was, now);
    }
    const QString now = stored.isNull() ? QString() : stored.toString();
    // Either the Safe form or the raw stored text may equal the loaded text.
    return RecordText::Safe(now) == loaded || now == loaded;
}

QString RecordChangedRefusal(const RecordRow& row, const QHash<QString, QString>& loaded)
{
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        if (!StillAsLoaded(row, it.key(), it.value()))
            return LoadedValues::RecordChanged;
    return QString();
}

bool DraftLinesChanged(QSqlDatabase& db, const QString& detailTable, qint64 checkid, const QString& lineIds)
{
    QList<qint64> loaded;
    for (const QString& part : lineIds.split(QLatin1Char(','), Qt::SkipEmptyParts))
        loaded.append(part.trimmed().toLongLong());
    std::sort(loaded.begin(), loaded.end());
    QList<qint64> stored;
    QSqlQuery q = RunSql(db, QStringLiteral("select id from %1 where checkid=? order by id").arg(SqlIdent(detailTable)), { checkid });
    while (q.next())
        stored.append(q.value(0).toLongLong());
    return stored != loaded;
}
