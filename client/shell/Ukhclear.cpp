/*
 * Gives the retail-customer clean-up window all of its behaviour through one MaintenanceWindow
 * description: the caption, four explanation lines, the button text, two confirmation questions,
 * the server method khclear and the completion text.
 */
#include "Ukhclear.h"

// The confirmations are listed in order: the first explains what goes and warns that it cannot
// come back, and the second only asks again.
TFkhclear::TFkhclear(QWidget* parent)
    : MaintenanceWindow({ QStringLiteral("零售客户清理"),
                          { QStringLiteral("零售客户清理将清除应收款和应付款都为零，且没有单据或草稿、积分、储值卡、"),
                            QStringLiteral("借进借出商品，也不是单据中的介绍人的零售客户，连同他们的病历、备注和商品记录。"),
                            QStringLiteral("（零售客户清理前请务必先进行数据备份。）"),
                            QStringLiteral("（零售客户清理需要一些时间，请耐心等待。）") },
                          QStringLiteral("清理(&E)"),
                          { QStringLiteral("零售客户清理将清除应收款和应付款都为零，且没有单据或草稿、积分、储值卡、借进借出商品，"
                                           "也不是单据中的介绍人的零售客户，被清除的数据将不可以恢复，是否真的进行客户清理？"),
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
