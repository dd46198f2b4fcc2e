#pragma once
// Who may write a configuration row of the business systemset through the
// single-row call (writeinfo "系统配置信息录入"): the row's group decides
// the right of the window that writes it. The start page's flag and the
// date entry's rows are every user's; the SMS account rows need
// 短信管理权限; the rows of an exchange window the right of that window;
// every other group (the numbering, the id counters, the system
// configuration) 系统配置权限, as the system configuration's own save.
#include <QString>

struct Session;

namespace SettingRights {

// The right a row of group mkey needs; empty when every user may write it.
QString RightOf(const QString& mkey);

// The refusal of the session's user writing a row of group mkey; empty when
// he may.
QString Refusal(Session& s, const QString& mkey);

} // namespace SettingRights
