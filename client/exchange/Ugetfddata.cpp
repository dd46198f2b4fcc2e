#include "Ugetfddata.h"

TFgetfddata::TFgetfddata(QWidget* parent)
    : ImportWindow(parent, { QStringLiteral("Fgetfddata"), QStringLiteral("导入分店的数据"),
                             QStringLiteral("注意：如果数据在分店的电脑上，请先使用拨号连接接通线路。"),
                             QStringLiteral("线路已经连通，现在您可以导入数据了。【数据文件应在分店的电脑上。】"),
                             QStringLiteral("导入分店的数据"), QStringLiteral("导入分店数据"), QStringLiteral("drfddata"),
                             QStringLiteral("分店的数据已完全导入系统。"), true })
{
}
