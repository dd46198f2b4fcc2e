#include "Ukhclear.h"

TFkhclear::TFkhclear(QWidget* parent)
    : MaintenanceWindow({ QStringLiteral("零售客户清理"),
                          { QStringLiteral("零售客户清理将清除所有应收款和应付款都为零的零售客户。"),
                            QStringLiteral("（零售客户清理前请务必先进行数据备份。）"),
                            QStringLiteral("（零售客户清理需要一些时间，请耐心等待。）") },
                          QStringLiteral("清理(&E)"),
                          { QStringLiteral("零售客户清理将清除所有应收款和应付款都为零的零售客户，被请除的数据将不可以恢复，是否真的进行客户清理？"),
                            QStringLiteral("请再次确认，是否真的进行客户清理？") },
                          QStringLiteral("khclear"),
                          QStringLiteral("零售客户清理完成。"),
                          // customers still in business with the shop are
                          // kept, and the reply counts them
                          true },
                        parent)
{
    setObjectName(QStringLiteral("Fkhclear"));
}
