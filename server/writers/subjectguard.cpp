#include "writers/subjectguard.h"

#include "records/Urecord.h"
#include "subjectclass.h"

namespace {

// The journal holds rows only of the documents that stand: a reversal
// deletes those of its document.
bool NamedByJournal(QSqlDatabase& db, qint64 id)
{
    return RunSql(db, QStringLiteral("select 1 from subchange where subjectid=? limit 1"), { id }).next();
}

} // namespace

QString SubjectClassChangeRefusal(QSqlDatabase& db, qint64 id, const QString& oldClass, const QString& newClass, double qcmoney, double ljmoney)
{
    const QString root = SubjectRoot(oldClass);
    if (SubjectRoot(newClass) == root)
        return QString();
    if (qcmoney == 0 && ljmoney == 0 && !NamedByJournal(db, id))
        return QString();
    return QStringLiteral("此科目已有金额或记帐的单据，不允许把它移出【%1】。").arg(root);
}

QString SubjectDeleteRefusal(QSqlDatabase& db, qint64 id)
{
    return NamedByJournal(db, id) ? QStringLiteral("此科目已有记帐的单据，不允许删除。") : QString();
}
