/*
 * Maps the Windows face names used by layouts and seed rows to a single CJK family. MapLayoutFont
 * converts one name on request, and InstallFontSubstitutions registers the same table with QFont
 * as substitutions.
 */
#include "shell/fontmap.h"

#include <QFont>
#include <QStringList>

namespace {

const QString kCjkFamily = QStringLiteral("Noto Sans CJK SC");

// Windows faces named by layouts and seeds, Chinese and Latin names alike.
const QStringList& WindowsFaces()
{
    // The list is a function-local static, so it is built once on first use, regardless of static
    // initialisation order.
    static const QStringList faces = {
        QStringLiteral("宋体"),     QStringLiteral("SimSun"),   QStringLiteral("新宋体"),
        QStringLiteral("NSimSun"),  QStringLiteral("黑体"),     QStringLiteral("SimHei"),
        QStringLiteral("楷体"),     QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"),
        QStringLiteral("仿宋"),     QStringLiteral("仿宋_GB2312"), QStringLiteral("FangSong"),
        QStringLiteral("隶书"),     QStringLiteral("LiSu"),     QStringLiteral("幼圆"),
        QStringLiteral("YouYuan"),
        QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("MS Sans Serif"), QStringLiteral("MS Shell Dlg"), QStringLiteral("MS Shell Dlg 2"),
        QStringLiteral("Tahoma"),
    };
    return faces;
}

} // namespace

QString MapLayoutFont(const QString& face)
{
    // The comparison ignores case and surrounding blanks, so " simsun " maps as well. An unknown
    // name is returned exactly as given, without trimming.
    for (const QString& known : WindowsFaces())
        if (known.compare(face.trimmed(), Qt::CaseInsensitive) == 0)
            return kCjkFamily;
    return face;
}

void InstallFontSubstitutions()
{
    for (const QString& face : WindowsFaces())
        QFont::insertSubstitution(face, kCjkFamily);
}
