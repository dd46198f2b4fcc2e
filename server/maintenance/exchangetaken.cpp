/*
 * Keeps the systemset values through which head office and a branch track how far head office
 * holds the branch's documents. ReadValue and WriteValue read and upsert one settings row. Head
 * office records its progress per branch with KeepTakenOfBranch and ships every branch's row
 * through TakenWhere. A branch stores head office's answer with KeepTakenByHeadOffice and starts
 * its next package at FirstNewDocument. It records that start with KeepFirstOffered and
 * FirstOfferedWhere.
 */
#include "exchangetaken.h"

#include "chainidentity.h"
#include "exchangemarks.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {
using namespace exchangemarks;
const QString kHeldHere = QStringLiteral("总部已收到的单据");
const QString kFirstOffered = QStringLiteral("本数据包起始单据");

// Per-branch row name with the store id inside; TakenWhere matches the shared text by instr, so it
// selects every branch's row at once.
QString TakenName(qint64 branch) { return QStringLiteral("分店%1已收到的单据").arg(branch); }

// A settings row: its id (0: none) and whole-number value (-1: none).
QPair<qint64, qint64> ReadValue(QSqlDatabase& db, const QString& group, const QString& name)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id"), { group, name });
    if (!q.next())
        return { 0, -1 };
    bool ok = false;
    const qint64 value = q.value(1).toString().trimmed().toLongLong(&ok);
    return { q.value(0).toLongLong(), ok ? value : -1 };
}

// Inserts when no row exists and updates only when the value differs. A row holding non-numeric
// text reads as -1, so it is overwritten unless -1 is written. The caller owns the transaction.
void WriteValue(QSqlDatabase& db, const QString& group, const QString& name, qint64 value)
{
    const auto [row, old] = ReadValue(db, group, name);
    if (row == 0)
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), group, name, QString::number(value) });
    else if (old != value)
        RunSql(db, QStringLiteral("update systemset set f_value=? where id=?"), { QString::number(value), row });
}
} // namespace

void KeepFirstOffered(QSqlDatabase& db, qint64 first)
{
    WriteTransaction tx(db);
    WriteValue(db, kBranchExport, kFirstOffered, first);
    tx.Commit();
}

// Appends to binds rather than replacing them, so the result can be combined with other selections
// in one list.
QString FirstOfferedWhere(QVariantList* binds)
{
    *binds << kBranchExport << kFirstOffered;
    return QStringLiteral("(mkey=? and name=?)");
}

void KeepTakenOfBranch(QSqlDatabase& db, qint64 branch, PackageFile& settings, PackageFile& headers, PackageFile& origins,
                       const DocumentImport& how)
{
    if (!headers.IsOpen() || !settings.IsOpen())
        return;
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { kBranchExport, kFirstOffered });
    bool ok = false;
    const qint64 first = rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    // A missing or negative start leaves head office's record untouched.
    if (!ok || first < 0)
        return; // a period's documents, or a package made before
    // A missing or negative stored value is treated as 0.
    const qint64 before = std::max<qint64>(ReadValue(db, kBranchesTakenIn, TakenName(branch)).second, 0);
    QSet<qint64> carried;
    if (origins.IsOpen())
        for (const QSqlRecord& o : origins.Rows(QStringLiteral("storeid>=0")))
            carried.insert(o.value(QStringLiteral("checkid")).toLongLong());
    qint64 highest = -1;
    qint64 firstMissing = -1;
    for (const QSqlRecord& header : headers.Rows()) {
        const qint64 id = header.value(QStringLiteral("id")).toLongLong();
        if (carried.contains(id))
            continue;
        highest = std::max(highest, id);
        if ((how.held.contains(id) || how.linkHeld.contains(id)) && (firstMissing < 0 || id < firstMissing))
            firstMissing = id;
    }
    qint64 held = before;
    // Only on from what it held: documents between were in a package that
    // never came.
    if (first <= before + 1)
        held = firstMissing >= 0 ? std::max(before, firstMissing - 1) : std::max(before, highest);
    WriteTransaction tx(db);
    WriteValue(db, kBranchesTakenIn, TakenName(branch), held);
    tx.Commit();
}

QString TakenWhere(QVariantList* binds)
{
    *binds << kBranchesTakenIn << QStringLiteral("已收到的单据");
    return QStringLiteral("(mkey=? and instr(name, ?)>0)");
}

void KeepTakenByHeadOffice(QSqlDatabase& db, PackageFile& stamp)
{
    const qint64 store = BranchStore(db);
    // Without a branch store, or without head office's settings file, the stored value is left as
    // it was.
    if (!stamp.IsOpen() || store < 0)
        return;
    const QList<QSqlRecord> rows = stamp.Rows(QStringLiteral("mkey=? and name=?"), { kBranchesTakenIn, TakenName(store) });
    if (rows.isEmpty()) {
        // A head office that tells what it holds (its packages carry the
        // chain key) and names nothing of this branch holds none of it.
        if (!stamp.Rows(QStringLiteral("mkey=? and name=?"), { kChainGroup, kChainKey }).isEmpty())
            WriteValue(db, kBranchExport, kHeldHere, 0);
        return;
    }
    bool ok = false;
    const qint64 held = rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    if (ok && held >= 0)
        WriteValue(db, kBranchExport, kHeldHere, held);
}

// Example with mark 300: held 120 gives 121, held 500 gives 300, and no stored value gives 300. A
// stored 0 gives 1, offering every document from the start.
qint64 FirstNewDocument(QSqlDatabase& db, qint64 mark)
{
    const qint64 held = ReadValue(db, kBranchExport, kHeldHere).second;
    return held < 0 ? mark : std::min(mark, held + 1);
}
