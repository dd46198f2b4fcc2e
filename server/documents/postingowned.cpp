#include "documents/postingowned.h"

#include "records/Urecord.h"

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
    if (IsTable(table, "maincheck")) {
        // The audit state, how the counterpart's balance moved, the amount
        // settled and the introducer's points: the audit writes them and the
        // reversal takes them back. The order a document executes (by id)
        // is the generator's or the audit's to write.
        QStringList columns { QStringLiteral("ifcheck"), QStringLiteral("ifrollback"), QStringLiteral("increase"),
                              QStringLiteral("decrease"), QStringLiteral("skje"), QStringLiteral("jsrjfchange"),
                              QStringLiteral("ddid") };
        if (IsSaleWindow(wname))
            columns << QStringLiteral("jfchange");
        return columns;
    }
    if (IsTable(table, "detailcheck")) {
        // What a line moved in and out of stock, its margin, what it settled
        // of a loan, how much of an order line was delivered, and which
        // order line a line is (or delivers): the writer keeps it.
        return { QStringLiteral("cknumber"), QStringLiteral("ckmoney"), QStringLiteral("rknumber"), QStringLiteral("rkmoney"),
                 QStringLiteral("ml"),       QStringLiteral("jsnumber"), QStringLiteral("jsmoney"), QStringLiteral("zjnumber"),
                 QStringLiteral("zjmoney"),  QStringLiteral("sfnumberhj"), QStringLiteral("ddhid") };
    }
    if (IsTable(table, "customer")) {
        // The balances and the opening values, which the opening entry sets.
        return CustomerPointColumns()
            + QStringList { QStringLiteral("ysmoney"), QStringLiteral("yfmoney"), QStringLiteral("qcjf"), QStringLiteral("qcxfmoney"),
                            QStringLiteral("qcysmoney"), QStringLiteral("qcyfmoney") };
    }
    if (IsTable(table, "subject"))
        return { QStringLiteral("ljmoney"), QStringLiteral("bymoney") };
    if (IsTable(table, "card"))
        return { QStringLiteral("ljmoney") };
    return {};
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
    return IsTable(table, "maincheck") || IsTable(table, "detailcheck") || IsTable(table, "storegoods") || IsTable(table, "subchange");
}
