#pragma once
#include "clientdataset.h"

#include <QString>

inline const QString kSuperUser = QStringLiteral("超级用户");
inline const QString kNoRightText = QStringLiteral("对不起，您没有此项操作的权限。");
// The one right whose refusal is never shown.
inline const QString kCostRight = QStringLiteral("查看成本及毛利权限");

// The select that finds the user's row for a right (both names quoted).
QString RightCheckSql(const QString& operatorName, const QString& right);

// Whether the operator holds the right. The super user holds every right
// without a read. Otherwise one read through ds: no row or ifhave "false"
// refuses with the box kNoRightText when message is true (never for
// kCostRight); any other ifhave but "true" refuses without a box.
bool CheckRightOn(ClientDataSet& ds, const QString& operatorName, const QString& right, bool message);
