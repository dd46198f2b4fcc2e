#include "documents/postingowned.h"

#include "queries/clientwrites.h"
#include "records/Urecord.h"

#include <QHash>

namespace {

bool IsTable(const QString& table, const char* name) { return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

bool IsSaleWindow(const QString& wname)
{
    return wname == QStringLiteral("零售单录入") || wname == QStringLiteral("批发单录入");
}

} // namespace

const QStringList& CustomerPointColumns()
{
    static const QStringList columns { QStringLiteral("jf"), QStringLiteral("xfmoney"), QStringLiteral("gmcs") };
    return columns;
}

QStringList PostingOwnedColumns(const QString& table, const QString& wname)
{
    // The declared list holds them (clientwrites.h): the audit state, how
    // a counterpart's balance moved, the amount settled, the introducer's
    // points and the order executed of a header; what a line moved in and
    // out of stock, its margin, loans settled, an order line delivered and
    // which order line a line is; balances, opening values and points.
    // A sale's audit writes the points it gave, while the windows of a
    // sales return and a gift type them.
    const bool sale = IsTable(table, "maincheck") && IsSaleWindow(wname);
    // Asked for every row a document's save writes; the declared list
    // stays as it is while the server runs, so each answer is kept.
    thread_local QHash<QString, QStringList> kept;
    const QString key = table + (sale ? QLatin1String("\n1") : QLatin1String("\n0"));
    if (const auto it = kept.constFind(key); it != kept.constEnd())
        return *it;
    QStringList columns = ClientWrites::PostingOwned(table);
    if (sale)
        columns << QStringLiteral("jfchange");
    kept.insert(key, columns);
    return columns;
}

void SetUnposted(RecordRow& row, const QString& wname)
{
    const bool runsFromOpening = IsTable(row.Table(), "subject") || IsTable(row.Table(), "card");
    for (const QString& column : PostingOwnedColumns(row.Table(), wname)) {
        if (!row.HasColumn(column) || !row.IsNull(column) || row.Kind(column) != ColumnKind::Float)
            continue;
        if (runsFromOpening && column.compare(QLatin1String("ljmoney"), Qt::CaseInsensitive) == 0
                 && row.HasColumn(QStringLiteral("qcmoney")))
            row.Set(column, row.Number(QStringLiteral("qcmoney")));
        else
            row.Set(column, 0.0);
    }
}

void SetDraft(RecordRow& header)
{
    header.SetIfColumn(QStringLiteral("ifcheck"), QStringLiteral("false"));
    header.SetIfColumn(QStringLiteral("ifrollback"), QStringLiteral("false"));
}

bool IsPostingTable(const QString& table)
{
    // A table no window names is no table at all: its writer fails on it.
    const ClientWrites::Table* declared = ClientWrites::FindTable(table);
    return declared && !declared->baseRecords;
}
