#pragma once
#include "session/methods.h"

#include <QString>

// Rights of the session's user. The super user "超级用户" holds every right
// without rows in userright; any other user holds a right when its grant row
// says ifhave "true".
bool HasRight(Session& session, const QString& rightName);
// Same, and the grant's parameter (for example the lowest discount rate of
// "销售打折权限"): "0" for the super user, "" when there is no grant row,
// otherwise the row's f_param whether or not the right is held.
bool HasRightParam(Session& session, const QString& rightName, QString& param);

// A method that changes or removes much of a set runs only for a user who
// holds the right its window asks for; anyone else's call fails with
// "对不起，您没有此项操作的权限（" + the right + "）。" and changes nothing.
// An empty right: the super user only ("只有超级用户才有此项操作的权限。").
MethodFn NeedingRight(const QString& rightName, MethodFn fn);

// The right of the windows that audit documents of type djtype: the type
// followed by "审核权限", where 零售单 and 批发单 both use "销售单审核权限".
QString AuditRightName(const QString& djtype);

// Why the session's user may not audit (dotype "审核") or reverse ("反冲")
// a document of type djtype: an audit needs the type's audit right, a
// reversal that and "红字反冲权限" too. Empty when he may.
QString PostingRightRefusal(Session& session, const QString& djtype, const QString& dotype);
