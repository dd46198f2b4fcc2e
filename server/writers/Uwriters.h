#pragma once
#include <QString>
#include <QStringList>

struct Session;

// The record writers and small services of a client session. Each takes the
// method's text arguments (without returnstring) and answers its text.
QString writecheckinfo(Session& s, const QStringList& args);  // wname, dotype, key, data1, data2, ifautonumber, ifkhautonumber
// wname, dotype, key, data1, data2, ifautonumber, ifkhautonumber, djtype,
// pstring: the document saved (添加 or 修改) and audited in one transaction
// (SavedAndPostedText gives the reply).
QString writeshcheck(Session& s, const QStringList& args);
QString writeBaseinfo(Session& s, const QStringList& args);   // wname, dotype, key, data1, ifautonumber
QString writebegininfo(Session& s, const QStringList& args);  // wname, dotype, key, data1, pstring
QString writeuserinfo(Session& s, const QStringList& args);   // dotype, pstring
QString userright(Session& s, const QStringList& args);       // pstring1..pstring4
QString copyqx(Session& s, const QStringList& args);          // sname, dname
// userid, username, password: the user's name, and his password unless the
// text is empty.
QString userpassword(Session& s, const QStringList& args);
QString writeinfo(Session& s, const QStringList& args);       // wname, dotype, data1
QString cardinout(Session& s, const QStringList& args);       // data1
QString zyqd(Session& s, const QStringList& args);            // pstring
QString copygz(Session& s, const QStringList& args);          // pstring
QString errorcl(Session& s, const QStringList& args);         // (none)

// The columns of a document that name an employee in one of its staff roles.
const QStringList& StaffRoleColumns();
