/*
 * Maps a configuration row's group key to the right needed to write it, and turns a missing right
 * into the standard refusal text.
 */
#include "users/settingrights.h"

#include "session/methods.h"
#include "users/rights.h"

#include <QHash>

namespace SettingRights {

QString RightOf(const QString& mkey)
{
    static const QHash<QString, QString> rights {
        { QStringLiteral("启动显示"), QString() },
        { QStringLiteral("日期录入"), QString() },
        { QStringLiteral("短信管理"), QStringLiteral("短信管理权限") },
        { QStringLiteral("导出公司数据"), QStringLiteral("导出数据给分店") },
        { QStringLiteral("分店导出数据到总部"), QStringLiteral("导出数据给总部") },
        { QStringLiteral("导入公司数据"), QStringLiteral("导入总部的数据") },
        { QStringLiteral("导入分店数据"), QStringLiteral("导入分店的数据") },
    };
    // The key is trimmed before lookup, so padding does not matter; any group not listed falls
    // back to 系统配置权限.
    const auto found = rights.constFind(mkey.trimmed());
    return found != rights.constEnd() ? *found : QStringLiteral("系统配置权限");
}

QString Refusal(Session& s, const QString& mkey)
{
    const QString right = RightOf(mkey);
    // An empty right means every user may write, and no database lookup is made.
    if (right.isEmpty() || HasRight(s, right))
        return QString();
    return QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(right);
}

} // namespace SettingRights
