#pragma once
#include <QString>
#include <QStringList>

// Who ships this system and how its users reach them: the about box of both
// programs shows these, and nothing else should spell them out.
namespace Shipper {

inline const QString kProductLine = QStringLiteral("Ovrin---Brivant");

inline const QStringList& Lines()
{
    static const QStringList lines {
        QStringLiteral("眼镜店管理系统由 Zeqa 工作室开发"),
        QStringLiteral("安装、升级与培训请与我们联系"),
        QStringLiteral("技术支持：周一至周六 9:00-18:00"),
        QStringLiteral("来信请写明门店名称和软件版本"),
    };
    return lines;
}

inline const QString kMail = QStringLiteral("support@zeqa.example");
inline const QString kWeb = QStringLiteral("https://www.zeqa.example");
inline const QString kHelpWeb = QStringLiteral("https://help.zeqa.example");

} // namespace Shipper
