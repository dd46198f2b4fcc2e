#include "maintenance/maintenance.h"
#include "maintenance/tablefiles.h"
#include "storemove.h"

// Head office's import window: what it took in of a branch under one store
// goes under another (storemove.h). args: the store it was taken in under,
// the store it moves to, and "check" to hear only whether it may ("true")
// or why not, before the clerk is asked.
QString fdgck(Session& s, const QStringList& args)
{
    bool fromOk = false, toOk = false;
    const qint64 from = Arg(args, 0).trimmed().toLongLong(&fromOk);
    const qint64 to = Arg(args, 1).trimmed().toLongLong(&toOk);
    if (!fromOk || !toOk)
        return QStringLiteral("没有改动：请选择总部收这个分店时用的仓库，和这个分店本来应该用的仓库。");
    ExchangeFolderLock hold;
    try {
        FinishHeldMove(s.db);
        if (const QString refusal = BranchMoveRefusal(s.db, from, to); !refusal.isEmpty())
            return refusal;
        if (Arg(args, 2) == QLatin1String("check"))
            return QStringLiteral("true");
        return QStringLiteral("true\n") + MoveBranch(s.db, from, to);
    } catch (const std::exception& e) {
        return QStringLiteral("没有改动：改分店的仓库时出错（%1）。").arg(QString::fromUtf8(e.what()));
    }
}
