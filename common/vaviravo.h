#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The automation interface the client calls every server method through:
// each method by name, with its text arguments in order. Every method but
// Isactive, closedatabase and updatenewsid also answers one text (its out
// parameter, named in resultName).
namespace Vaviravo {

struct MethodInfo {
    int dispid = 0;
    QString name;
    QStringList params;  // the text arguments the caller passes
    QString resultName;  // the out parameter; empty when the method answers nothing
    bool hasResult() const { return !resultName.isEmpty(); }
    int argCount() const { return int(params.size()); }
};

// All methods, in declaration order.
const QList<MethodInfo>& Methods();
// A method by name, any case (the client binds late, by name); nullptr when
// the interface has no such method.
const MethodInfo* Find(const QString& name);

// Whether a session that has not logged in may call the method (any case):
// the login itself, the users it offers, the account sets and the choice of
// one, the keep-alive and the server's time. The server answers every other
// request of such a session with "请先登录。".
bool OpenBeforeLogin(const QString& name);

} // namespace Vaviravo
