#include "exchangegaps.h"
#include "records/exchangemarks.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
using namespace exchangemarks;

// A settings row's whole number here; -1 when there is none.
qint64 HeldHere(QSqlDatabase& db, const QString& group, const QString& name)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id"), { group, name });
    bool ok = false;
    const qint64 value = q.next() ? q.value(0).toString().trimmed().toLongLong(&ok) : -1;
    return ok && value >= 0 ? value : -1;
}

// From which id the package offers every document; -1: a period's, or a
// package that does not say.
qint64 FirstOffered(PackageFile& settings, const QString& group)
{
    if (!settings.IsOpen())
        return -1;
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { group, kFirstOffered });
    bool ok = false;
    const qint64 value = rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

// What the receiver holds of the sender's documents, in words.
QString HeldWords(qint64 held)
{
    return held > 0 ? QStringLiteral("只收到了单据标识%1及以前的").arg(held) : QStringLiteral("还一张也没有收到");
}
} // namespace

QString BranchGapNote(QSqlDatabase& db, qint64 branch, PackageFile& settings)
{
    const qint64 first = FirstOffered(settings, kBranchExport);
    const qint64 held = std::max<qint64>(HeldHere(db, kBranchesTakenIn, HeldOfBranchName(branch)), 0);
    if (first < 0 || first <= held + 1)
        return QString();
    QSqlQuery q = RunSql(db, QStringLiteral("select name from store where id=?"), { branch });
    const QString name = q.next() ? q.value(0).toString().trimmed() : QString::number(branch);
    return QStringLiteral("注意：分店“%1”的单据，总部%2，此数据包却从单据标识%3起，中间的单据总部没有收到。"
                          "请分店先导入总部最新的数据包，再导出新增单据：分店会重新导出总部还没有收到的单据。")
        .arg(name, HeldWords(held))
        .arg(first);
}

QString HeadOfficeGapNote(QSqlDatabase& db, PackageFile& stamp)
{
    const qint64 first = FirstOffered(stamp, kOfficeExport);
    const qint64 held = HeldHere(db, kTakenIn, kHeldOfHeadOffice);
    // A branch that has told nothing yet starts at the package.
    if (first < 0 || held < 0 || first <= held + 1)
        return QString();
    return QStringLiteral("注意：总部的单据，本店%1，此数据包却从总部的单据标识%2起，中间的单据本店没有收到。"
                          "请把本店的数据导出给总部：总部读到以后，它的下一个数据包会重新带来这些单据。")
        .arg(HeldWords(held))
        .arg(first);
}
