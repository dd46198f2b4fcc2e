/*
 * Sets up the branch's import window for the head office archive entirely through ImportWindow's
 * settings: names, hints, server method dralldata, the success text and a false final flag.
 */
#include "Udralldata.h"

TFdralldata::TFdralldata(QWidget* parent)
    : ImportWindow(parent, { QStringLiteral("Fdralldata"), QStringLiteral("导入总部的数据"),
                             QStringLiteral("注意：如果数据在总部的电脑上，请先使用拨号连接接通线路。"),
                             QStringLiteral("线路已经连通，现在您可以导入数据了。【数据文件应在总部的电脑上。】"),
                             QStringLiteral("导入总部的数据"), QStringLiteral("导入公司数据"), QStringLiteral("dralldata"),
                             QStringLiteral("总部的数据已完全导入系统。"), false })
{
}
