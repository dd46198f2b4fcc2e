/*
 * Sets up the shared maintenance window for 误差处理 with its caption, notes, action button,
 * confirmation question, server method name "errorcl" and completion message.
 */
#include "Uerrorcl.h"

TFerrorcl::TFerrorcl(QWidget* parent)
    : MaintenanceWindow({ QStringLiteral("误差处理"),
                          { QStringLiteral("误差处理将对存在误差的数据值进行处理。"), QStringLiteral("（误差处理前请先进行数据备份。）"),
                            QStringLiteral("（误差处理需要一些时间，请耐心等待。）") },
                          QStringLiteral("误差处理(&E)"),
                          { QStringLiteral("误差处理将对存在误差的数据值进行处理，是否真的进行误差处理？") },
                          QStringLiteral("errorcl"),
                          QStringLiteral("误差处理完成。") },
                        parent)
{
    setObjectName(QStringLiteral("Ferrorcl"));
}
